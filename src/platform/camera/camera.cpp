/*
 * Converts between world space, camera space and screen pixels for perspective cameras, and keeps
 * a list of the live cameras in each world. Activation adds a camera to the list and stamps it
 * with a rising number, which settles equal depths when Main and AllCameras order the list. The
 * conversions rest on the tangent of half the vertical field of view and on the camera's pixel
 * rectangle, which is the shared screen size scaled by rect.
 */
#include "platform/camera/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/log.h"
#include "platform/scene_object.h"
#include "platform/world_state.h"

namespace engine {
namespace {

struct Screen {
  int width = 1080;
  int height = 1920;
};

Screen& TheScreen() {
  static Screen s;
  return s;
}

// The live cameras of one world, in activation order.
struct Cameras {
  std::vector<Camera*> live;
  int order = 0;
};

std::vector<Camera*>& Live() {
  return CurrentState<Cameras>().live;
}

// Half the height of the view at distance 1: a field of view of 90 degrees gives 1. The clamp
// keeps the tangent finite and above zero, since callers divide by it.
float TanHalf(float fovDegrees) {
  return std::tan(glm::radians(Clamp(fovDegrees, 1e-3f, 179.0f)) * 0.5f);
}

}  // namespace

// The normal (0, 1, 0) through the point (0, 5, 0) gives distance -5: the sign is opposite to the
// plane's offset along its normal.
Plane::Plane(const Vec3& inNormal, const Vec3& inPoint)
    : normal(Normalized(inNormal)), distance(-glm::dot(Normalized(inNormal), inPoint)) {}

bool Plane::Raycast(const Ray& ray, float& enter) const {
  const float vdot = glm::dot(ray.direction, normal);
  const float ndot = -glm::dot(ray.origin, normal) - distance;
  if (std::abs(vdot) < kEpsilon) {
    enter = 0.0f;
    return false;
  }
  // From origin (0, 10, 0) along (0, -1, 0) to the plane y = 0, vdot is -1, ndot is -10 and enter
  // is 10.
  enter = ndot / vdot;
  return enter > 0.0f;
}

void Camera::AddToStack(Camera* overlay) {
  if (overlay == nullptr || overlay == this) return;
  for (const auto& c : CameraStack) {
    if (c.Get() == overlay) return;
  }
  CameraStack.emplace_back(overlay);
}

Camera::~Camera() {
  std::erase(Live(), this);
}

void Camera::OnActivate() {
  // Renewed on each activation, so a camera switched off and on again is drawn after the others of
  // its depth.
  order_ = ++CurrentState<Cameras>().order;
  if (std::find(Live().begin(), Live().end(), this) == Live().end()) Live().push_back(this);
}

void Camera::OnDeactivate() {
  std::erase(Live(), this);
}

bool Camera::DrawsBefore(const Camera* a, const Camera* b) {
  return a->Depth != b->Depth ? a->Depth < b->Depth : a->order_ < b->order_;
}

std::vector<Camera*> Camera::AllCameras() {
  std::vector<Camera*> out = Live();
  std::stable_sort(out.begin(), out.end(), DrawsBefore);
  return out;
}

// The first tagged camera in drawing order, found without sorting (once a frame or more).
Camera* Camera::Main() {
  Camera* main = nullptr;
  for (Camera* c : Live()) {
    if (c->Owner().CompareTag("MainCamera") && (main == nullptr || DrawsBefore(c, main))) main = c;
  }
  return main;
}

void Camera::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::Error("screen size must be positive");
    return;
  }
  TheScreen() = Screen{width, height};
}

int Camera::ScreenWidth() {
  return TheScreen().width;
}

int Camera::ScreenHeight() {
  return TheScreen().height;
}

int Camera::PixelWidth() const {
  // At least 1, because the aspect ratio and the screen conversions divide by the pixel size.
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(ScreenWidth()) * rect.z)));
}

int Camera::PixelHeight() const {
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(ScreenHeight()) * rect.w)));
}

Vec2 Camera::PixelOrigin() const {
  return Vec2(static_cast<float>(ScreenWidth()) * rect.x,
              static_cast<float>(ScreenHeight()) * rect.y);
}

float Camera::Aspect() const {
  return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

Vec3 Camera::ScreenDirection(const Vec2& screen) const {
  const float t = TanHalf(FieldOfView);
  const Vec2 o = PixelOrigin();
  // Maps the camera's picture to -1..1: on a 1080 pixel wide screen with a full rect, x = 810
  // gives 0.75 * 2 - 1 = 0.5. Points outside the picture go beyond that range.
  const float nx = (screen.x - o.x) / static_cast<float>(PixelWidth()) * 2.0f - 1.0f;
  const float ny = (screen.y - o.y) / static_cast<float>(PixelHeight()) * 2.0f - 1.0f;
  return Vec3(nx * t * Aspect(), ny * t, 1.0f);
}

Mat4 Camera::ViewMatrix() const {
  // Built from position and rotation alone, so the object's scale does not distort the view.
  const Mat4 pose =
      glm::translate(Mat4(1.0f), Owner().Position()) * glm::mat4_cast(Owner().Rotation());
  return glm::inverse(pose);
}

Mat4 Camera::ProjectionMatrix() const {
  // Left-handed: camera space looks along +z.
  const float t = TanHalf(FieldOfView);
  const float n = NearClipPlane;
  // A far plane at or before the near one is moved just past it, since the depth terms divide by f
  // - n.
  const float f = std::max(FarClipPlane, n + 1e-3f);
  Mat4 p(0.0f);
  p[0][0] = 1.0f / (t * Aspect());
  p[1][1] = 1.0f / t;
  p[2][2] = (f + n) / (f - n);
  // Puts the camera-space z into clip w, so the perspective divide is by the distance ahead. At z
  // = n the depth row yields -n, which divided by n is -1.
  p[2][3] = 1.0f;
  p[3][2] = -2.0f * f * n / (f - n);
  return p;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  // The direction has z = 1, so scaling it gives a point at depth screen.z along the forward axis,
  // not at that straight-line distance. A screen.z of 0 returns the camera's own position for
  // every pixel.
  const Vec3 local = ScreenDirection(Vec2(screen)) * screen.z;
  return Owner().Position() + Owner().Rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 local = glm::inverse(Owner().Rotation()) * (world - Owner().Position());
  // A point level with the camera has no projection and reports pixel (0, 0). One behind it is
  // still projected, mirrored, so callers must look at the sign of z.
  if (std::abs(local.z) < kEpsilon) return Vec3(0.0f, 0.0f, local.z);
  const float t = TanHalf(FieldOfView);
  const float nx = local.x / (local.z * t * Aspect());
  const float ny = local.y / (local.z * t);
  const Vec2 o = PixelOrigin();
  return Vec3(o.x + (nx + 1.0f) * 0.5f * static_cast<float>(PixelWidth()),
              o.y + (ny + 1.0f) * 0.5f * static_cast<float>(PixelHeight()), local.z);
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& screen) const {
  const Vec2 o = PixelOrigin();
  return Vec3((screen.x - o.x) / static_cast<float>(PixelWidth()),
              (screen.y - o.y) / static_cast<float>(PixelHeight()), screen.z);
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& viewport) const {
  const Vec2 o = PixelOrigin();
  return Vec3(o.x + viewport.x * static_cast<float>(PixelWidth()),
              o.y + viewport.y * static_cast<float>(PixelHeight()), viewport.z);
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const {
  const Vec3 local = ScreenDirection(Vec2(screen));
  const Quat rot = Owner().Rotation();
  // The ray starts on the near plane: local has z = 1, so multiplying by NearClipPlane gives that
  // depth.
  return Ray{Owner().Position() + rot * (local * NearClipPlane), Normalized(rot * local)};
}

}  // namespace engine
