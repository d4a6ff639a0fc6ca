/*
 * Numbers property names in order of first request and supplies the clear colour for unset ones.
 */
#include "platform/render/material.h"

#include <string>
#include <unordered_map>

namespace engine {

int ShaderProperty::PropertyToID(std::string_view name) {
  static std::unordered_map<std::string, int> ids;
  const std::string key(name);
  if (auto it = ids.find(key); it != ids.end()) return it->second;
  // Ids start at 1, so 0 is never handed out.
  const int id = static_cast<int>(ids.size()) + 1;
  ids.emplace(key, id);
  return id;
}

engine::Color ColorProperties::GetColor(int id) const {
  const engine::Color* c = Find(colors_, id);
  return c != nullptr ? *c : engine::Color::Clear();
}

}  // namespace engine
