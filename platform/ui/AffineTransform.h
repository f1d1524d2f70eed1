/*
 * Holds a 2D affine matrix as six numbers, with builders for simple cases and a way to map a
 * point.
 */
#pragma once

#include "platform/base/Export.h"
#include "platform/base/Geometry.h"

namespace quor::platform {

// The view transforms the screens use: scale and translation.
struct QUOR_EXPORT AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform makeTranslation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  bool isIdentity() const { return *this == AffineTransform{}; }
  // With a = d = 2 and tx = 10, the point (3, 4) becomes (16, 8).
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  bool operator==(const AffineTransform&) const = default;
};

}  // namespace quor::platform
