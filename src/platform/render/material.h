#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/math.h"

namespace engine {

// Integer ids for shader property names; the same name gives the same id for the life of the
// process.
class ShaderProperty {
 public:
  static int PropertyToID(std::string_view name);
};

// Colours by property id.
class ColorProperties {
 public:
  bool HasColor(int id) const { return colors_.contains(id); }
  // (0, 0, 0, 0) when the property is not set.
  engine::Color GetColor(int id) const;
  void SetColor(int id, const engine::Color& c) { colors_[id] = c; }
  bool Empty() const { return colors_.empty() && floats_.empty(); }
  void Clear() {
    colors_.clear();
    floats_.clear();
  }
  // Scalar properties ("_Dissolve", "_Glossiness"): 0 when not set.
  bool HasFloat(int id) const { return floats_.contains(id); }
  float GetFloat(int id) const {
    const auto it = floats_.find(id);
    return it != floats_.end() ? it->second : 0.0f;
  }
  void SetFloat(int id, float v) { floats_[id] = v; }

 private:
  std::unordered_map<int, engine::Color> colors_;
  std::unordered_map<int, float> floats_;
};

// A material asset, shared by every renderer that uses it: a change shows on all of them.
class Material : public ColorProperties {
 public:
  explicit Material(std::string name = {}) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(std::string name) {
  return std::make_shared<Material>(std::move(name));
}

// A renderer's overrides for one material slot: read with Renderer::GetPropertyBlock, change,
// write back with Renderer::SetPropertyBlock.
class PropertyBlock : public ColorProperties {};

}  // namespace engine
