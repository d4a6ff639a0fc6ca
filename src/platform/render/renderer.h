#pragma once

#include <cstddef>
#include <vector>

#include "platform/component.h"
#include "platform/render/material.h"

namespace engine {

// Draws its object with shared materials, one per slot; per-slot override blocks change what
// one renderer shows without touching the shared assets. State only when headless. Its
// component Enabled() flag is whether it draws.
class Renderer : public ScriptComponent {
 public:
  Renderer() = default;
  explicit Renderer(std::vector<MaterialPtr> materials) {
    SetSharedMaterials(std::move(materials));
  }

  const std::vector<MaterialPtr>& SharedMaterials() const { return materials_; }
  std::size_t MaterialCount() const { return materials_.size(); }
  // Overrides of slots that no longer exist are dropped.
  void SetSharedMaterials(std::vector<MaterialPtr> materials);
  // The material of slot 0, or null.
  Material* SharedMaterial() const;

  // Copies the overrides of `slot` into `block` (empty when there are none). A slot outside
  // the materials logs and gives an empty block.
  void GetPropertyBlock(PropertyBlock& block, std::size_t slot) const;
  // Replaces the overrides of `slot`. A slot outside the materials logs and does nothing.
  void SetPropertyBlock(const PropertyBlock& block, std::size_t slot);
  bool HasPropertyBlock(std::size_t slot) const;

  // What the slot shows for a property: its override, else its material's colour, else
  // (0, 0, 0, 0).
  engine::Color ShownColor(std::size_t slot, int propertyId) const;
  // Whether the slot's override or its material sets the property.
  bool HasColor(std::size_t slot, int propertyId) const;

 private:
  // The slot's overrides, or null while it has none.
  const PropertyBlock* Block(std::size_t slot) const;

  std::vector<MaterialPtr> materials_;
  // Made with the first override, one per material slot.
  std::vector<PropertyBlock> blocks_;
};

}  // namespace engine
