// The marching cubes engine: the surface where a sampled function crosses an
// iso value, over a range of its slices, split into connected pieces. Stages 1
// to 3 run in parallel over rows of columns (or of cells) up through all the
// slices; every vertex gets the number its edge's rank among the crossed edges
// gives it and every triangle the place its cell's order gives it, so the
// result does not depend on the number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace MarchingCubes {

class IFunctionToPolygonize {
public:
    virtual int GetSize(int dimension) = 0;
    // Called from several threads at once for different samples.
    virtual double GetValue(int x, int y, int z) = 0;
    // Row y of slice z as bytes whose values GetValue gives, where the
    // function is such a table; null where it is not. The engine then reads
    // the row at once instead of sample by sample.
    virtual const std::uint8_t* GetByteRow(int y, int z)
    {
        (void)y;
        (void)z;
        return nullptr;
    }
    // The engine needs no more samples.
    virtual void ReleaseData() = 0;
    virtual ~IFunctionToPolygonize() = default;
};

// Leaves the numbers of a grown vector unset: the engine writes every one of
// them, on the threads that fill each part, so a large surface is not first
// zeroed (and its memory first touched) by one thread.
template <class T>
struct UnsetAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
template <class T>
using Numbers = std::vector<T, UnsetAllocator<T>>;

// One connected piece: three floats per vertex, three indices per triangle.
struct Mesh {
    Numbers<float> vertices;
    Numbers<std::int32_t> triangles;
};

// Told the progress (0 to 100) as a stage goes on; true asks to cancel. Given
// kOnlyAskCancelled it shows nothing and only answers whether to cancel.
using ProgressCallback = std::function<bool(int percent)>;
constexpr int kOnlyAskCancelled = -1;

class CMarchingCubes {
public:
    CMarchingCubes(IFunctionToPolygonize& function, int first, int last, ProgressCallback progress = {});

    // Added to every coordinate of every vertex once it is placed, in single
    // precision: the polygoniser takes its padding off this way instead of in
    // another pass over the pieces.
    void SetVertexOffset(float offset) { m_offset = offset; }

    // False when the pieces cannot be told apart; a cancelled run gives no
    // pieces and succeeds. Each triangle is listed corner order: counter-clockwise
    // seen from the side where the function is below the iso value.
    bool Polygonize(double iso, std::vector<Mesh>& pieces);

private:
    // Runs one stage in the scan arena while this thread reports
    // base + 25 * done() / total every intervalMs until done() reaches total;
    // false when the stage was cancelled.
    bool RunStage(const std::function<void(const std::function<bool()>& cancelled)>& work, int base,
                  const std::function<long()>& done, long total, int intervalMs = 100);

    IFunctionToPolygonize& m_function;
    int m_first, m_last;
    ProgressCallback m_progress;
    int m_x = 0, m_y = 0, m_z = 0;
    float m_offset = 0.0f;
    bool m_cancelled = false;
};

}  // namespace MarchingCubes
