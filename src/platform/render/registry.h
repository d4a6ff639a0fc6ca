#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class MeshRenderer;
class SceneObject;
class LineRenderer;
class TrailRenderer;
class WorldTextLabel;

// The live renderers (and world texts) of the current world, in activation order, for the
// visibility pass and the drawing backend. Renderers add themselves when they become live and leave
// when they stop.
class RenderRegistry {
 public:
  // The current world's registry, created on first use (with its visibility pass); null
  // without a world.
  static RenderRegistry* Get();
  static RenderRegistry* Find();

  void Add(MeshRenderer* r);
  void Remove(MeshRenderer* r);
  void Add(LineRenderer* r);
  void Remove(LineRenderer* r);
  void Add(TrailRenderer* r);
  void Remove(TrailRenderer* r);
  void Add(WorldTextLabel* t);
  void Remove(WorldTextLabel* t);

  // Entries may be null while a pass runs (a renderer left during it).
  const std::vector<MeshRenderer*>& Meshes() const { return meshes_; }
  const std::vector<LineRenderer*>& Lines() const { return lines_; }
  const std::vector<TrailRenderer*>& Trails() const { return trails_; }
  const std::vector<WorldTextLabel*>& WorldTexts() const { return texts_; }

  // Tests each mesh renderer against the main camera's view volume and tells the objects that
  // came into view or went out of it. Runs after the late updates of every frame. Until a
  // backend draws the world, only renderers whose objects hear of it are tested (the others
  // read as not visible).
  void UpdateVisibility();
  // Called by a backend that draws this world (it reads every renderer's visibility): from
  // now on every renderer is tested; those left out so far are brought up to date at once.
  void MarkDrawn();

 private:
  template <class T>
  void AddTo(std::vector<T*>& list, T* r);
  template <class T>
  void RemoveFrom(std::vector<T*>& list, T* r);
  void Compact();
  void Pass(bool unheardOnly);

  std::vector<MeshRenderer*> meshes_;
  std::vector<LineRenderer*> lines_;
  std::vector<TrailRenderer*> trails_;
  std::vector<WorldTextLabel*> texts_;
  // Until the world is drawn, a pass tests only the renderers whose objects hear of it (the
  // rest stay not visible): their places in meshes_ are kept while no renderer comes or goes
  // and no object's listeners do.
  std::vector<std::size_t> heard_;
  std::uint64_t heardFor_ = 0;
  bool heardStale_ = true;
  bool passing_ = false;
  bool holes_ = false;
  bool hooked_ = false;
  bool drawn_ = false;
};

}  // namespace engine
