// Pseudo-random and quasi-random generators.
#include "FacetMath/Random.h"

#include <cmath>

namespace vel {

namespace {
constexpr double cTwoPow32Inv = 2.3283064365386963e-10;
}  // namespace

double PseudoRand::operator()() {
  state = state * 1103515245u + 12345u;
  return state * cTwoPow32Inv;
}

double QuasiRand::operator()() {
  ++digits[0];
  for (unsigned k = 0; digits[k] >= base; ++k) {
    digits[k] = 0;
    if (k == 19) {
      // The counter wrapped: it starts again at 1.
      ++digits[0];
      break;
    }
    ++digits[k + 1];
  }
  double inv = 1.0 / base, r = 0;
  for (unsigned k = 20; k-- > 0;) r = (digits[k] + r) * inv;
  return r;
}

RandValue::~RandValue() = default;
RandVector2::~RandVector2() = default;
RandPoint2::~RandPoint2() = default;
RandVector3::~RandVector3() = default;
RandPoint3::~RandPoint3() = default;

// The second value of each Box-Muller pair stays with the object that drew it, so
// generators on different threads never share state.
double PseudoNormalRand::operator()() {
  if (hasCached) {
    hasCached = false;
    return cached;
  }
  double u = rand(), v = rand();
  double r = std::sqrt(-2 * std::log(1 - u)), t = c2Pi * v;
  cached = r * std::sin(t);
  hasCached = true;
  return r * std::cos(t);
}

double QuasiNormalRand::operator()() {
  if (hasCached) {
    hasCached = false;
    return cached;
  }
  double r = std::sqrt(-2 * std::log(radius()));
  double t = c2Pi * angle();
  cached = r * std::sin(t);
  hasCached = true;
  return r * std::cos(t);
}

Vector2 PseudoRandVector2::operator()() {
  double t = c2Pi * rand();
  return Vector2(std::cos(t), std::sin(t));
}

Vector2 QuasiRandVector2::operator()() {
  double t = c2Pi * rand();
  return Vector2(std::cos(t), std::sin(t));
}

Vector2 PseudoRandPoint2::operator()() {
  double px = 2 * x() - 1;
  return Vector2(px, 2 * y() - 1);
}

Vector2 QuasiRandPoint2::operator()() {
  double px = 2 * x() - 1;
  return Vector2(px, 2 * y() - 1);
}

Vector2 PseudoNormalRandPoint2::operator()() {
  double u = rand(), v = rand();
  double r = std::sqrt(-2 * std::log(1 - u)), t = c2Pi * v;
  return Vector2(r * std::sin(t), r * std::cos(t));
}

Vector2 QuasiNormalRandPoint2::operator()() {
  double r = std::sqrt(-2 * std::log(radius()));
  double t = c2Pi * angle();
  return Vector2(r * std::sin(t), r * std::cos(t));
}

Vector3 PseudoRandVector3::operator()() {
  double u = rand(), v = rand();
  double z = 2 * u - 1, t = c2Pi * v, rho = std::sqrt(1 - z * z);
  return Vector3(rho * std::cos(t), rho * std::sin(t), z);
}

Vector3 QuasiRandVector3::operator()() {
  double z = 2 * height() - 1, t = c2Pi * angle(), rho = std::sqrt(1 - z * z);
  return Vector3(rho * std::cos(t), rho * std::sin(t), z);
}

Vector3 PseudoRandPoint3::operator()() {
  double px = 2 * x() - 1, py = 2 * y() - 1;
  return Vector3(px, py, 2 * z() - 1);
}

Vector3 QuasiRandPoint3::operator()() {
  double px = 2 * x() - 1, py = 2 * y() - 1;
  return Vector3(px, py, 2 * z() - 1);
}

}  // namespace vel
