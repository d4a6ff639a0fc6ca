#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace engine {

// Integer ids for shader property names; the same name gives the same id for the life of the
// process.
class ShaderProperty {
 public:
  static int PropertyToID(std::string_view name);
};

// Colours by property id. A material or block holds a few properties, so they sit in short
// lists searched in order: one allocation per kind, none for an empty block.
class ColorProperties {
 public:
  bool HasColor(int id) const { return Find(colors_, id) != nullptr; }
  // (0, 0, 0, 0) when the property is not set.
  engine::Color GetColor(int id) const;
  void SetColor(int id, const engine::Color& c) { Set(colors_, id, c); }
  bool Empty() const { return colors_.empty() && floats_.empty(); }
  void Clear() {
    colors_.clear();
    floats_.clear();
  }
  // Scalar properties ("_Dissolve", "_Glossiness"): 0 when not set.
  bool HasFloat(int id) const { return Find(floats_, id) != nullptr; }
  float GetFloat(int id) const {
    const float* v = Find(floats_, id);
    return v != nullptr ? *v : 0.0f;
  }
  void SetFloat(int id, float v) { Set(floats_, id, v); }

 private:
  template <class V>
  static const V* Find(const std::vector<std::pair<int, V>>& list, int id) {
    for (const auto& [key, value] : list) {
      if (key == id) return &value;
    }
    return nullptr;
  }
  template <class V>
  static void Set(std::vector<std::pair<int, V>>& list, int id, const V& v) {
    for (auto& [key, value] : list) {
      if (key == id) {
        value = v;
        return;
      }
    }
    list.emplace_back(id, v);
  }

  std::vector<std::pair<int, engine::Color>> colors_;
  std::vector<std::pair<int, float>> floats_;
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
