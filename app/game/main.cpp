#include "content/content.h"
#include "platform/world.h"

int main() {
  content::RegisterAll();
  engine::World world;
  world.Frame(0.016f);
  return 0;
}
