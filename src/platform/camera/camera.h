#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;  // the plane holds every p with dot(normal, p) + distance = 0

  Plane() = default;
  Plane(const Vec3& inNormal, const Vec3& inPoint);
  // Distance along the ray to the plane; false when the ray is parallel or points away (enter
  // is then 0 for a parallel ray, or the negative distance behind the origin).
  bool Raycast(const Ray& ray, float& enter) const;
};

// A perspective camera. Its pose is its object's; screen points are pixels from the bottom-left
// corner, their z the distance in front of the camera. Headless, every camera renders to the
// fixed screen size.
class Camera : public Component {
 public:
  float FieldOfView = 60.0f;  // vertical, degrees
  float NearClipPlane = 0.3f;
  float FarClipPlane = 1000.0f;
  float Depth = 0.0f;  // the stack is drawn from low to high depth
  // The part of the screen drawn into, in viewport units (x, y, width, height).
  Vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
  // A replacement shader for the objects whose shader carries the tag; empty draws as is.
  std::string replacementShader;
  std::string replacementTag;
  // Overlay cameras drawn on top of this one (the interface camera on the main camera).
  std::vector<Ref<Camera>> CameraStack;

  // Appends an overlay once; none, itself or a camera already stacked is ignored.
  void AddToStack(Camera* overlay);

  ~Camera() override;

  // The first live camera tagged "MainCamera" in stack order; null when there is none.
  static Camera* Main();
  // Live cameras in stack order (depth, then activation order).
  static std::vector<Camera*> AllCameras();
  static void SetScreenSize(int width, int height);
  static int ScreenWidth();
  static int ScreenHeight();

  // The camera's part of the screen (its rect) in pixels: screen points are measured from the
  // screen's corner, the camera's picture fills only its part.
  int PixelWidth() const;
  int PixelHeight() const;
  Vec2 PixelOrigin() const;
  float Aspect() const;

  // World to camera space (x right, y up, z forward) and camera space to clip space (depth
  // -1 at the near plane, 1 at the far one), for drawing.
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;

  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
  Ray ScreenPointToRay(const Vec3& screen) const;
  Ray ScreenPointToRay(const Vec2& screen) const { return ScreenPointToRay(Vec3(screen, 0.0f)); }

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  // Camera-space direction (x right, y up, z forward) through a screen point, at z = 1.
  Vec3 ScreenDirection(const Vec2& screen) const;
  // Drawing order: depth, then activation order.
  static bool DrawsBefore(const Camera* a, const Camera* b);
  int order_ = 0;
};

}  // namespace engine
