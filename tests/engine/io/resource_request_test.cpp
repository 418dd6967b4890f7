/*
 * Drives asynchronous resource loads by stepping a World by hand. A request returned by
 * load_resource_async stays pending until the next step, which runs the load and then the
 * completion callbacks. Results and errors are both read from the request, so a failed load also
 * counts as done. The fixture redirects the process-wide resources folder, because
 * load_resource_async takes a world and a name but no folder.
 */
#include "engine/io/resource_request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/core/world.h"
#include "engine/io/resources.h"
#include "test_files.h"

namespace engine {
namespace {

// Loads from the process's resources folder, pointed at a temporary one for the test.
class ResourceRequestTest : public ::testing::Test {
 protected:
  // The old root is saved in the initialiser list, before the body replaces it.
  ResourceRequestTest() : old_root_(shared_resources().root()) { shared_resources().set_root(folder_.path()); }
  // Runs before folder_ is destroyed, so the shared resources no longer point at the folder when
  // it is deleted.
  ~ResourceRequestTest() override { shared_resources().set_root(old_root_); }

  testing::TempFolder folder_;
  std::filesystem::path old_root_;
  World world_;
};

TEST_F(ResourceRequestTest, LoadRunsAtTheNextFrameStartAndCompletesInThatFrame) {
  folder_.write("configs/tips.txt", "hello");
  auto request = load_resource_async(world_, "configs/tips");
  std::vector<std::uint64_t> completed_in;
  // Collecting frame numbers in a list checks both the time and the count: a second call would add
  // another entry.
  request->add_completed([&](OperationHandle& op) {
    EXPECT_EQ(&op, request.get());
    completed_in.push_back(world_.time().frame_count());
  });
  EXPECT_FALSE(request->is_done());
  EXPECT_EQ(request->progress(), 0.0f);
  world_.step(1.0 / 30);
  ASSERT_TRUE(request->is_done());
  EXPECT_EQ(completed_in, std::vector<std::uint64_t>{1});
  EXPECT_EQ(request->progress(), 1.0f);
  auto* text = dynamic_cast<TextAsset*>(request->asset().get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "hello");
  EXPECT_FALSE(request->error());
}

TEST_F(ResourceRequestTest, MissingOrForbiddenNamesCompleteWithTheError) {
  struct Case {
    const char* name;
    LoadErrorCode code;
  };
  for (const Case& c : {Case{"nothing/here", LoadErrorCode::kNotFound}, Case{"../outside", LoadErrorCode::kBadName}}) {
    auto request = load_resource_async(world_, c.name);
    world_.step(1.0 / 30);
    EXPECT_TRUE(request->is_done()) << c.name;
    EXPECT_EQ(request->asset(), nullptr) << c.name;
    // ASSERT is needed here because the error is dereferenced on the next line.
    ASSERT_TRUE(request->error()) << c.name;
    EXPECT_EQ(request->error()->code, c.code) << c.name;
  }
}

// The callback runs inside the first step, and the load it starts must wait for the second.
// Otherwise a chain of callbacks could load without end within one frame.
TEST_F(ResourceRequestTest, LoadStartedByACompletionCallbackRunsAFrameLater) {
  folder_.write("a.txt", "a");
  std::shared_ptr<ResourceRequest> second;
  auto first = load_resource_async(world_, "a");
  first->add_completed([&](OperationHandle&) { second = load_resource_async(world_, "a"); });
  world_.step(1.0 / 30);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->is_done());
  world_.step(1.0 / 30);
  EXPECT_TRUE(second->is_done());
  EXPECT_EQ(second->asset(), first->asset()) << "the folder's cache answers the same name with the same asset";
}

TEST(ResourceRequestWorld, AWorldThatEndsFirstDropsThePendingCallbacksUnrun) {
  std::shared_ptr<ResourceRequest> request;
  auto kept = std::make_shared<int>(0);
  {
    World world;
    request = load_resource_async(world, "anything");
    request->add_completed([kept](OperationHandle&) { ++*kept; });
    // One owner is the local variable, the other the callback's captured copy.
    EXPECT_EQ(kept.use_count(), 2);
  }
  // The request outlives its world and stays unfinished for good, so code that waits on it cannot
  // rely on is_done alone.
  EXPECT_FALSE(request->is_done());
  EXPECT_EQ(kept.use_count(), 1) << "the callback and what it held are gone";
  EXPECT_EQ(*kept, 0);
}

}  // namespace
}  // namespace engine
