#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// Layer names 0-31. 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI".
class Layers {
 public:
  static constexpr int kCount = 32;
  static int NameToLayer(std::string_view name);  // -1 when unknown
  static std::string LayerToName(int layer);      // "" when unnamed or out of range
  static void SetName(int layer, std::string name);
  static int GetMask(std::initializer_list<std::string_view> names);
  static void ResetNames();
};

}  // namespace engine
