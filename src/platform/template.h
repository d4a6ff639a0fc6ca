#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace engine {

class SceneObject;

// A recipe for an object tree: the build function fills a fresh root with its children,
// components and tuned values. Callbacks are held back while it runs.
struct ObjectTemplate {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  std::function<void(SceneObject& root)> build;
};

using TemplatePtr = std::shared_ptr<const ObjectTemplate>;

TemplatePtr MakeTemplate(std::string name, std::function<void(SceneObject&)> build,
                         std::string tag = "Untagged", int layer = 0, bool active = true);

// The content's templates by name.
class TemplateLibrary {
 public:
  static void Register(TemplatePtr t);
  static TemplatePtr Find(std::string_view name);
  static std::vector<std::string> Names();
  static void Clear();
};

struct InstantiateOptions {
  SceneObject* parent = nullptr;
  std::optional<Vec3> position;  // world position unless `local`
  std::optional<Quat> rotation;
  bool local = false;
  std::optional<std::string> name;  // default: template name + "(Clone)"
  bool inactive = false;            // pools take inactive copies
};

SceneObject* Instantiate(const ObjectTemplate& t, const InstantiateOptions& options = {});
inline SceneObject* Instantiate(const TemplatePtr& t, const InstantiateOptions& options = {}) {
  return t ? Instantiate(*t, options) : nullptr;
}

}  // namespace engine
