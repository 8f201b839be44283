// 3x3 symmetric eigen solves per second: the library's Jacobi solver beside Eigen's
// closed-form computeDirect and its iterative solver, on the same matrices.
//
// The Jacobi solver runs about 3 times as long as computeDirect and as long as Eigen's
// iterative solver. The gap is the method's: a random 3x3 matrix takes close to five
// sweeps with about nine rotations, each with two square roots and four divisions in
// a dependent chain, where computeDirect evaluates one closed-form trigonometric
// solution of the characteristic cubic. The Jacobi rotations keep the eigenvectors
// orthogonal to working precision also for close eigenvalues (about 1e-15 off where
// computeDirect's vectors are 1e-8 off for eigenvalues 1e-9 apart), and the callers
// build rotations of moment tensors and fitted ellipsoids from those vectors.
#include "FacetMath/numeric/EigenSolvers.h"

#include <Eigen/Eigenvalues>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// A fixed pool of random symmetric matrices (moment tensors are of this kind).
const std::vector<Eigen::Matrix3d>& pool()
{
    static const std::vector<Eigen::Matrix3d> matrices = [] {
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> u(-1, 1);
        std::vector<Eigen::Matrix3d> v(1024);
        for (auto& m : v) {
            Eigen::Matrix3d a;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    a(r, c) = u(gen);
            m = a + a.transpose();
        }
        return v;
    }();
    return matrices;
}

void BM_EigenSym3(benchmark::State& state)
{
    const auto& mats = pool();
    size_t i = 0;
    double a[3][3], v[3][3], d[3];
    double* rowsA[3] = {a[0], a[1], a[2]};
    double* rowsV[3] = {v[0], v[1], v[2]};
    for (auto _ : state) {
        const Eigen::Matrix3d& m = mats[i++ & 1023];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                a[r][c] = m(r, c);
        vel::eigenSym(3, rowsA, d, rowsV);
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EigenSym3);

void BM_EigenComputeDirect3(benchmark::State& state)
{
    const auto& mats = pool();
    size_t i = 0;
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver;
    for (auto _ : state) {
        solver.computeDirect(mats[i++ & 1023]);
        benchmark::DoNotOptimize(solver.eigenvalues().data());
        benchmark::DoNotOptimize(solver.eigenvectors().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EigenComputeDirect3);

void BM_EigenIterative3(benchmark::State& state)
{
    const auto& mats = pool();
    size_t i = 0;
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver;
    for (auto _ : state) {
        solver.compute(mats[i++ & 1023]);
        benchmark::DoNotOptimize(solver.eigenvalues().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EigenIterative3);

}  // namespace
