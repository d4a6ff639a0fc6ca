#include "content/level_flow.h"

namespace content {

void AddLevelFlowObjects(engine::World&, engine::Scene&) {}

void RegisterUiScene() {}

}  // namespace content
