// A collision shape: a circle with an offset or a convex polygon, given in
// the frame of the body that carries it. A shape belongs to at most one body
// and is in a space exactly while that body is.
#pragma once

#include <memory>

#include "physics/material.h"
#include "physics/polygon.h"
#include "physics/types.h"

namespace phys {

class Body;
namespace detail { struct ShapeImpl; }

enum class ShapeKind { Circle, Polygon };

class Shape : public std::enable_shared_from_this<Shape> {
 public:
  // Throws rt::Error for a negative or non-finite radius or offset.
  static std::shared_ptr<Shape> circle(double radius, Vec2 offset = {});
  // A convex polygon of any number of corners, in either winding (it is
  // stored clockwise on screen, straight corners dropped). Throws rt::Error
  // "polygon is not convex" for anything else, including fewer than three
  // distinct points, no area and non-finite coordinates.
  static std::shared_ptr<Shape> polygon(const Polygon& points);
  static std::shared_ptr<Shape> box(double width, double height, Vec2 centre = {});
  ~Shape();
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;

  ShapeKind kind() const;
  double radius() const;        // circles; 0 for polygons
  Vec2 offset() const;          // a circle's centre in the body's frame
  Polygon vertices() const;     // a polygon's corners in the body's frame

  // The carrying body, or nullptr.
  std::shared_ptr<Body> body() const;

  // nullptr means the engine's default material (defaults.h).
  const std::shared_ptr<Material>& material() const;
  void setMaterial(std::shared_ptr<Material> material);
  Filter filter() const;
  void setFilter(const Filter& filter);
  bool isSensor() const;
  void setSensor(bool sensor);

  // Moves or turns the shape within its body's frame (about the body's
  // origin); the body's mass properties follow.
  void translate(Vec2 offset);
  void rotate(double radians);

  double area() const;
  double mass() const;  // area x density of its material
  // World bounds on its body, or bounds in its own frame without one.
  Bounds bounds() const;
  // Signed distance from the shape's outline to a world point: negative inside.
  double distanceToPoint(Vec2 worldPoint) const;

  detail::ShapeImpl& impl() const { return *impl_; }

 private:
  Shape();
  std::unique_ptr<detail::ShapeImpl> impl_;
};

// Signed shortest distance between two shapes in the world: negative by the
// depth of their overlap. Shapes without a body are taken in their own frame.
double distanceBetween(const Shape& a, const Shape& b);

}  // namespace phys
