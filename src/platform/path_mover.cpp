#include "platform/path_mover.h"

#include "platform/scene_object.h"
#include "platform/world.h"

namespace engine {

void PathMover::OnUpdate() {
  float budget = Speed * World::Get().DeltaTime();
  SceneObject& o = Owner();
  // At most one round a frame: a loop of points in one place would go round for ever.
  for (std::size_t visited = 0; IsMoving() && budget > 0.0f && visited < Points.size(); ++visited) {
    const Vec3 from = o.Position();
    const Vec3 to = Points[next_];
    const float gap = Distance(from, to);
    if (gap > 1e-5f) o.SetRotation(LookRotation(to - from));
    o.SetPosition(MoveTowards(from, to, budget));
    if (gap > budget) return;
    budget -= gap;
    ++next_;
    if (Loop && next_ == Points.size()) next_ = 0;
  }
}

}  // namespace engine
