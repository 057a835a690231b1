/*
 * Does plane geometry on small float value types, with the transform mapping points directly and
 * rectangles through their corners. A rectangle stores its origin and size, and its edges are
 * worked out on each call, so there is no second copy to keep in step. Nothing normalises a
 * rectangle: the edge functions and tests expect a width and height of zero or more. Equality is
 * exact, float by float, so values reached by different arithmetic may compare unequal.
 */
#pragma once

#include <algorithm>
#include <cmath>

// Points, sizes, rectangles and 2D affine transforms in design points (origin bottom left,
// y up). Plain values; any thread.

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    constexpr Vec2 operator+(Vec2 other) const { return {x + other.x, y + other.y}; }
    constexpr Vec2 operator-(Vec2 other) const { return {x - other.x, y - other.y}; }
    constexpr Vec2 operator*(float factor) const { return {x * factor, y * factor}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    constexpr float minX() const { return origin.x; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width / 2; }
    constexpr float midY() const { return origin.y + size.height / 2; }
    // True when the point lies inside or on the edge.
    constexpr bool containsPoint(Vec2 p) const {
        // Both edges count, so a point on the shared edge of two adjacent rectangles is in both.
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // The overlap of two rectangles; an empty rectangle when they do not overlap.
    Rect intersection(const Rect& other) const {
        const float x0 = std::max(minX(), other.minX());
        const float y0 = std::max(minY(), other.minY());
        const float x1 = std::min(maxX(), other.maxX());
        const float y1 = std::min(maxY(), other.maxY());
        // Touching edges are no overlap: x from 0 to 10 and x from 10 to 20 give x0 = x1 = 10. The
        // empty result keeps x0, y0 as its origin, so test its size rather than comparing it with
        // Rect().
        if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    constexpr bool operator==(const Rect&) const = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // These defaults are the identity, which identity() returns through its empty braces.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The transform that applies `this` first, then `outer`.
    constexpr AffineTransform then(const AffineTransform& outer) const {
        // Order matters: scaling by 2 and then moving by 10 takes x = 3 to 16, while moving first
        // gives 26.
        return {outer.a * a + outer.c * b,
                outer.b * a + outer.d * b,
                outer.a * c + outer.c * d,
                outer.b * c + outer.d * d,
                outer.a * tx + outer.c * ty + outer.tx,
                outer.b * tx + outer.d * ty + outer.ty};
    }
    // Finds the transform that undoes apply(). A scale of 2 with tx = 10 has det 4 and gives a =
    // 0.5, tx = -5, so x = 10 goes back to 0.
    AffineTransform inverse() const {
        const float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0, has no inverse; the caller
        // gets the identity instead of a division by zero.
        if (det == 0.0f) return identity();
        const float inv = 1.0f / det;
        return {
            d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    // The axis-aligned box around a transformed rectangle.
    Rect applyToRect(const Rect& r) const {
        // All four corners are needed because a rotation can make any of them the extreme. A
        // quarter turn (a = 0, b = 1, c = -1, d = 0) of a 2 by 1 box at the origin gives x from -1
        // to 0 and y from 0 to 2.
        const Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                           apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Vec2& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
};

}  // namespace engine
