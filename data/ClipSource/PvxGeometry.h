// Value comparisons of points and rectangles of the pvx helper set. A
// rectangle covers x <= X < x + width and y <= Y < y + height.
#pragma once

namespace pvx {

struct Point {
    int x = 0;
    int y = 0;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

inline Point MakePoint(int x, int y) { return Point{x, y}; }
inline Rect MakeRect(int x, int y, int width, int height) { return Rect{x, y, width, height}; }
inline Rect MakeRect(const Point& corner, const Point& size) { return Rect{corner.x, corner.y, size.x, size.y}; }

inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const Point& a, const Point& b) { return !(a == b); }
inline bool operator==(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

// The partial order of points: both coordinates at most (at least) the other's.
inline bool operator<=(const Point& a, const Point& b) { return a.x <= b.x && a.y <= b.y; }
inline bool operator>=(const Point& a, const Point& b) { return a.x >= b.x && a.y >= b.y; }
inline bool operator<(const Point& a, const Point& b) { return a <= b && a != b; }
inline bool operator>(const Point& a, const Point& b) { return a >= b && a != b; }

// r inside s (non-strict); the strict forms also ask for inequality.
inline bool operator<=(const Rect& r, const Rect& s)
{
    return s.x <= r.x && s.y <= r.y && r.x + r.width <= s.x + s.width && r.y + r.height <= s.y + s.height;
}
inline bool operator>=(const Rect& s, const Rect& r) { return r <= s; }
inline bool operator<(const Rect& r, const Rect& s) { return r <= s && r != s; }
inline bool operator>(const Rect& s, const Rect& r) { return r < s; }

inline bool Contains(const Rect& r, const Point& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

}  // namespace pvx
