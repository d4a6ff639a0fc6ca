#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/block_pool.h"
#include "platform/physics/physics.h"
#include "support/test_world.h"

using engine::BlockPool;

namespace {

TEST(BlockPool, BlocksOfEverySizeAreAlignedSeparateAndWholeAfterReuse) {
  // Sizes around the class edges, the largest class and past it.
  const std::vector<std::size_t> sizes = {0, 1, 16, 32, 33, 64, 100, 512, 2048, 4096, 4097, 70000};
  for (int round = 0; round < 2; ++round) {  // the second round takes blocks from the lists
    std::vector<unsigned char*> blocks;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      auto* p = static_cast<unsigned char*>(BlockPool::Allocate(sizes[i]));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << sizes[i];
      std::memset(p, static_cast<int>(i + 1), sizes[i]);
      blocks.push_back(p);
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      for (std::size_t k = 0; k < sizes[i]; ++k) {
        ASSERT_EQ(blocks[i][k], static_cast<unsigned char>(i + 1)) << sizes[i] << " at " << k;
      }
    }
    for (unsigned char* p : blocks)
      BlockPool::Free(p);
  }
  BlockPool::Free(nullptr);
}

TEST(BlockPool, AFreedBlockServesTheNextRequestOfItsClass) {
  if (!BlockPool::Recycles()) GTEST_SKIP() << "freed blocks go back to the C library here";
  void* a = BlockPool::Allocate(40);
  BlockPool::Free(a);
  const long long before = BlockPool::Reused();
  void* b = BlockPool::Allocate(60);  // same class (up to 64 bytes)
  EXPECT_EQ(b, a);
  EXPECT_EQ(BlockPool::Reused(), before + 1);
  void* c = BlockPool::Allocate(60);  // the list is empty again: a fresh block
  EXPECT_NE(c, b);
  BlockPool::Free(b);
  BlockPool::Free(c);
}

// A ball that comes and goes (a thrown weapon, a falling ragdoll part) gets its Bullet body,
// shape and broadphase proxy from blocks the last one gave back.
TEST(BlockPool, PhysicsObjectsMadeAgainReuseTheBlocksOfTheOldOnes) {
  if (!BlockPool::Recycles()) GTEST_SKIP() << "freed blocks go back to the C library here";
  TestWorld w(0.02f);
  engine::SceneObject* ground = w->CreateObject("Ground");
  ground->AddComponent<engine::BoxCollider>()->SetSize(engine::Vec3(10.0f, 1.0f, 10.0f));
  engine::SceneObject* ball = w->CreateObject("Ball");
  ball->SetPosition(engine::Vec3(0.0f, 2.0f, 0.0f));
  ball->AddComponent<engine::SphereCollider>();
  ball->AddComponent<engine::PhysicsBody>();
  w.Step(5);
  ball->SetActive(false);
  w.Step(1);
  const long long before = BlockPool::Reused();
  ball->SetActive(true);
  w.Step(1);
  EXPECT_GT(BlockPool::Reused(), before);
  EXPECT_LT(ball->Position().y, 2.0f);  // and it still falls
}

}  // namespace
