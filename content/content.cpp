#include "content/content.h"

namespace content {

void RegisterAll() {}

}  // namespace content
