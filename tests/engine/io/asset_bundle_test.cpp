/*
 * Builds small bundles with BundleWriter, opens them through AssetBundle from a file or from
 * memory, and loads their assets by name. The fixture holds the loaders and the registered
 * component types that an open needs, and a world in which prefabs are instantiated. The tests
 * cover the start offset within a file, the error code for each kind of failure, and how long
 * loaded assets live once their bundle is unloaded or destroyed.
 */
#include "engine/io/asset_bundle.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/io/prefab.h"
#include "test_files.h"
#include "test_types.h"

namespace engine {
namespace {

using testing::bytes_of;

// Holds two kinds of link: "label" names another asset of the same bundle, and the "ref" 1 points
// to the object with id 1, which is the root itself.
constexpr const char* kLauncher = R"({"root": {"id": 1, "name": "Launcher",
  "components": [{"type": "Health", "fields": {"hp": 3, "label": "texts/tip", "target": {"ref": 1}}}]}})";

class AssetBundleTest : public ::testing::Test {
 protected:
  AssetBundleTest() { testing::register_components(types_); }

  // Puts `leading_bytes` bytes before the container, so the bundle opens at that same offset. The
  // writer accepts the kind "hologram" although no loader knows it; the failure comes when that
  // asset is loaded.
  std::filesystem::path write_bundle(std::uint64_t leading_bytes) {
    BundleWriter writer;
    EXPECT_TRUE(writer.add("Launcher", "prefab", bytes_of(kLauncher)));
    EXPECT_TRUE(writer.add("texts/tip", "text", bytes_of("Loading...")));
    EXPECT_TRUE(writer.add("raw", "bytes", {0, 1, 2, 255}));
    EXPECT_TRUE(writer.add("future", "hologram", bytes_of("?")));
    const std::filesystem::path path = folder_.path() / "launcher.ab";
    EXPECT_TRUE(writer.write_file(path, leading_bytes));
    return path;
  }

  LoadResult<std::unique_ptr<AssetBundle>> open(const std::filesystem::path& path, std::uint64_t offset) {
    return AssetBundle::load_from_file(path, offset, loaders_, types_);
  }

  // Members are destroyed in reverse order, so the world and its objects go before the loaders,
  // the types and the folder.
  testing::TempFolder folder_;
  TypeRegistry types_;
  AssetLoaders loaders_;
  World world_;
};

TEST_F(AssetBundleTest, LoadsAtItsOffsetAndIgnoresTheBytesBefore) {
  // Offsets 1 and 1507 are odd, so the reader cannot count on aligned numbers in the file.
  for (std::uint64_t offset : {0u, 1u, 1507u}) {
    const auto path = write_bundle(offset);
    auto bundle = open(path, offset);
    ASSERT_TRUE(bundle) << "offset " << offset << ": " << bundle.error().message;
    // Names come back in the order they were added, not sorted.
    EXPECT_EQ(bundle.value()->asset_names(), (std::vector<std::string>{"Launcher", "texts/tip", "raw", "future"}));
    auto tip = bundle.value()->load<TextAsset>("texts/tip");
    ASSERT_TRUE(tip) << tip.error().message;
    EXPECT_EQ(tip.value()->text(), "Loading...");
    EXPECT_EQ(tip.value()->name(), "texts/tip");
    auto raw = bundle.value()->load<TextAsset>("raw");
    ASSERT_TRUE(raw);
    // Kind "bytes" also loads as a TextAsset, and its zero byte does not cut the data short: index
    // 3 is still there.
    EXPECT_EQ(raw.value()->bytes()[3], 255);
  }
}

TEST_F(AssetBundleTest, FileErrorsAreResultsNotCrashes) {
  const auto path = write_bundle(64);
  const std::uint64_t size = std::filesystem::file_size(path);
  struct Case {
    std::uint64_t offset;
    LoadErrorCode expected;
  };
  // The container starts at 64. At 0, 63 and 65 there are bytes but no valid start, hence
  // kBadFormat; at or beyond the end of the file nothing is left to read, hence kTruncated.
  for (const Case& c :
       {Case{0, LoadErrorCode::kBadFormat}, Case{63, LoadErrorCode::kBadFormat}, Case{65, LoadErrorCode::kBadFormat},
        Case{size, LoadErrorCode::kTruncated}, Case{size + 1000, LoadErrorCode::kTruncated}}) {
    auto bundle = open(path, c.offset);
    ASSERT_FALSE(bundle) << "offset " << c.offset;
    EXPECT_EQ(bundle.error().code, c.expected) << "offset " << c.offset << ": " << bundle.error().message;
  }
  EXPECT_EQ(open(folder_.path() / "none.ab", 0).error().code, LoadErrorCode::kNotFound);
  // With one byte gone from the end the header at 64 is still whole, so the error must come from
  // comparing the sizes it states with what is there.
  std::filesystem::resize_file(path, size - 1);
  auto truncated = open(path, 64);
  ASSERT_FALSE(truncated);
  EXPECT_EQ(truncated.error().code, LoadErrorCode::kTruncated) << truncated.error().message;
}

TEST_F(AssetBundleTest, AssetErrorsNameTheAsset) {
  auto bundle = open(write_bundle(0), 0);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle.value()->load_asset("missing").error().code, LoadErrorCode::kNotFound);
  EXPECT_EQ(bundle.value()->load_asset("future").error().code, LoadErrorCode::kUnknownKind);
  // The asset exists as "bytes"; asking for it as "text" is a wrong type, not a missing asset. The
  // typed load below fails the same way.
  EXPECT_EQ(bundle.value()->load_asset("raw", "text").error().code, LoadErrorCode::kWrongType);
  EXPECT_EQ(bundle.value()->load<PrefabAsset>("texts/tip").error().code, LoadErrorCode::kWrongType);
}

TEST_F(AssetBundleTest, PrefabResolvesItsAssetsInTheBundleAndOutlivesUnload) {
  auto bundle = open(write_bundle(9), 9);
  ASSERT_TRUE(bundle);
  auto prefab = bundle.value()->load<PrefabAsset>("Launcher");
  ASSERT_TRUE(prefab) << prefab.error().message;
  auto before = instantiate(*prefab.value(), world_);
  ASSERT_TRUE(before);

  bundle.value()->unload();
  EXPECT_FALSE(bundle.value()->is_loaded());
  EXPECT_TRUE(bundle.value()->asset_names().empty());
  EXPECT_EQ(bundle.value()->load_asset("Launcher").error().code, LoadErrorCode::kNotFound);

  // Instantiating after the unload works because the prefab keeps the assets it resolved when it
  // was loaded.
  auto after = instantiate(*prefab.value(), world_);
  ASSERT_TRUE(after);
  for (SceneObject* root : {before.value(), after.value()}) {
    auto* health = root->get_component<testing::Health>();
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->hp, 3);
    // Each instance must point to its own root; a reference shared through the prefab would fail
    // for one of the two.
    EXPECT_EQ(health->target.get(), root);
    ASSERT_NE(health->label, nullptr);
    EXPECT_EQ(health->label->text(), "Loading...");
  }
  // Goes further than unload() and destroys the bundle object. The label's text must still be
  // readable after a step of the world.
  bundle.value().reset();
  world_.step(0.02);
  EXPECT_EQ(before.value()->get_component<testing::Health>()->label->text(), "Loading...");
}

TEST_F(AssetBundleTest, PrefabThatRefersToItselfFails) {
  BundleWriter writer;
  ASSERT_TRUE(writer.add("Loop", "prefab", bytes_of(R"({"root": {"components": [{"type": "Nested",
      "fields": {"inner": "Loop"}}]}})")));
  // The field has to be an asset pointer of type PrefabAsset: resolving "inner" then asks for
  // "Loop" while "Loop" is still loading. Unless that is detected, the loading would recurse
  // without end.
  struct Nested : Component {
    std::shared_ptr<PrefabAsset> inner;
  };
  types_.add_component<Nested>("Nested").field("inner", &Nested::inner);
  auto bundle = AssetBundle::load_from_memory(writer.build(), 0, loaders_, types_);
  ASSERT_TRUE(bundle);
  auto loop = bundle.value()->load_asset("Loop");
  ASSERT_FALSE(loop);
  EXPECT_NE(loop.error().message.find("refers to itself"), std::string::npos) << loop.error().message;
}

}  // namespace
}  // namespace engine
