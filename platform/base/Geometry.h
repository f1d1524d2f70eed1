/*
 * Value types for laying out screens in doubles. A Rect stores just an origin and a size; its
 * edges, midpoints and hit tests are worked out from those two on each call, so a change to either
 * field shows at once.
 */
#pragma once

#include "platform/base/Export.h"

namespace quor::platform {

// Points, as the screens lay themselves out.
struct QUOR_EXPORT Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct QUOR_EXPORT Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct QUOR_EXPORT Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  // The left and top edges belong to the rectangle, the right and bottom ones do not: with x 0 and
  // width 10, 0 is inside and 10 is not, so a point on a shared edge falls in one neighbour.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  // Rectangles that merely touch do not intersect, and an empty one intersects nothing, even when
  // it lies inside the other.
  bool intersects(const Rect& o) const {
    return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() &&
           o.minY() < maxY();
  }
  bool operator==(const Rect&) const = default;
};

struct QUOR_EXPORT EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

}  // namespace quor::platform
