// Space rotations as unit quaternions.
#include "FacetMath/Spin3.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

void setIdentity(Spin3& q)
{
    q.w = 1;
    q.x = q.y = q.z = 0;
}

}  // namespace

Spin3::Spin3(Vector3 axis, double angle)
{
    // A zero axis has no direction to scale, so it means no rotation whatever the angle.
    if (axis.x == 0 && axis.y == 0 && axis.z == 0) {
        setIdentity(*this);
        return;
    }
    // The argument is the length the axis gets, so the vector part becomes sin(angle/2) times the
    // unit axis. A quarter turn about z gives w = z = 0.7071.
    axis.normalize(std::sin(angle / 2));
    w = std::cos(angle / 2);
    x = axis.x;
    y = axis.y;
    z = axis.z;
}

Spin3::Spin3(Vector3 a, Vector3 b)
{
    a.normalize(1.0);
    b.normalize(1.0);
    double c = a * b;
    bool zero = (a.x == 0 && a.y == 0 && a.z == 0) || (b.x == 0 && b.y == 0 && b.z == 0);
    // Equal directions need no turn, and a zero vector defines none.
    if (zero || c >= 1) {
        setIdentity(*this);
        return;
    }
    // The pair (1 + cos, sin * axis) points along the half-angle quaternion and only needs
    // scaling. For a = (1,0,0), b = (0,1,0): v = (0,0,1), ww = 1, r = 2, so w = z = 0.7071.
    Vector3 v = a % b;
    double ww = 1 + c;
    double r = v.qmod() + ww * ww;
    // Near opposite directions both v and ww vanish, and scaling them up would only magnify
    // rounding noise.
    if (ww > 0 && r >= 1e-18) {
        // The half-way quaternion.
        double k = 1 / std::sqrt(r);
        w = ww * k;
        x = v.x * k;
        y = v.y * k;
        z = v.z * k;
        return;
    }
    // Opposite directions: a half turn about any axis perpendicular to a.
    Vector3 p = a.perpendicular();
    w = 0;
    x = p.x;
    y = p.y;
    z = p.z;
}

Spin3::Spin3(const Vector3& e1, const Vector3& e2, const Vector3& e3)
{
    double r11 = e1.x, r22 = e2.y, r33 = e3.z;
    // The diagonal yields the squares of the components; rounding can push one slightly below
    // zero, hence the clamp before the root.
    double ax = std::sqrt(std::max(0.0, (1 + r11 - r22 - r33) / 4));
    double ay = std::sqrt(std::max(0.0, (1 - r11 + r22 - r33) / 4));
    double az = std::sqrt(std::max(0.0, (1 - r11 - r22 + r33) / 4));
    double aw = std::sqrt(std::max(0.0, (1 + r11 + r22 + r33) / 4));
    auto sign = [](double mag, double expr) { return expr < 0 ? -mag : mag; };
    // The largest component is taken as positive, which is allowed because q and -q are the same
    // rotation. The other signs come from products with it, where rounding matters least.
    if (ax >= ay && ax >= az) {
        x = ax;
        y = sign(ay, e1.y + e2.x);
        z = sign(az, e1.z + e3.x);
        w = sign(aw, e2.z - e3.y);
    } else if (ay > az) {
        x = sign(ax, e1.y + e2.x);
        y = ay;
        z = sign(az, e2.z + e3.y);
        w = sign(aw, e3.x - e1.z);
    } else {
        x = sign(ax, e1.z + e3.x);
        y = sign(ay, e2.z + e3.y);
        z = az;
        w = sign(aw, e1.y - e2.x);
    }
}

Spin3::Spin3(const double& w_, const double& x_, const double& y_, const double& z_)
{
    double q = w_ * w_ + x_ * x_ + y_ * y_ + z_ * z_;
    if (q == 0) {
        setIdentity(*this);
        return;
    }
    // Any nonzero input is scaled to unit length: (2,0,0,0) becomes (1,0,0,0).
    double k = 1 / std::sqrt(q);
    w = w_ * k;
    x = x_ * k;
    y = y_ * k;
    z = z_ * k;
}

// The Hamilton product: a * b turns by b first, then by a.
Spin3 operator*(const Spin3& a, const Spin3& b)
{
    Spin3 r;
    r.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    r.x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    r.y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
    r.z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
    double q = r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z;
    if (std::fabs(q - 1) > 1e-14) {
        double k = 1 / std::sqrt(q);
        r.w *= k;
        r.x *= k;
        r.y *= k;
        r.z *= k;
    }
    return r;
}

Vector3 Spin3::getAxis() const
{
    // The identity has no axis, so an arbitrary unit one is returned.
    if (x == 0 && y == 0 && z == 0)
        return Vector3(1, 0, 0);
    return Vector3(x, y, z).normalize(1.0);
}

// Rounding can carry w past 1, where acos gives NaN. A negative w yields an angle above pi.
double Spin3::getAngle() const { return std::fabs(w) >= 1 ? 0.0 : 2 * std::acos(w); }

// Yields the rows of the rotation matrix. For w = z = 0.7071, e1 = (0,-1,0) and e2 = (1,0,0), so
// operator() takes (1,0,0) to (0,1,0).
void Spin3::getReper(Vector3& e1, Vector3& e2, Vector3& e3) const
{
    double ww = w * w, xx = x * x, yy = y * y, zz = z * z;
    e1 = Vector3(ww + xx - yy - zz, 2 * (x * y - w * z), 2 * (x * z + w * y));
    e2 = Vector3(2 * (x * y + w * z), ww - xx + yy - zz, 2 * (y * z - w * x));
    e3 = Vector3(2 * (x * z - w * y), 2 * (y * z + w * x), ww - xx - yy + zz);
}

Vector3 Spin3::operator()(const Vector3& p) const
{
    Vector3 e1, e2, e3;
    getReper(e1, e2, e3);
    return Vector3(e1 * p, e2 * p, e3 * p);
}

// The conjugate is the inverse only at unit length, which the constructors and the product
// maintain.
Spin3 Spin3::operator~() const
{
    Spin3 r;
    r.w = w;
    r.x = -x;
    r.y = -y;
    r.z = -z;
    return r;
}

}  // namespace vel
