/*
 * Loads assets by name from a temporary folder through Resources and checks lookup, caching,
 * errors and name rules. Names carry no extension; the file found decides which loader reads it,
 * and load then also checks the asset's type against the one asked for. The tests write files
 * first and load afterwards, using the fixture's registry for data assets and its loaders for file
 * kinds.
 */
#include "engine/io/resources.h"

#include <gtest/gtest.h>

#include "test_files.h"
#include "test_types.h"

namespace engine {
namespace {

class ResourcesTest : public ::testing::Test {
 protected:
  // resources_ takes the loaders and registry declared before it. Types registered in this body,
  // and loaders added later by a test, are still seen by it.
  ResourcesTest() : resources_(folder_.path(), loaders_, types_) { testing::register_settings(types_); }

  testing::TempFolder folder_;
  TypeRegistry types_;
  AssetLoaders loaders_;
  Resources resources_;
};

TEST_F(ResourcesTest, DataAndTextAssetsLoadByName) {
  folder_.write("cfg.asset", R"({"type": "Settings", "fields": {"title": "shipped"}})");
  // The text starts with a three-byte UTF-8 byte order mark. text() leaves it out while bytes()
  // keeps it, so the ten characters of the line give 13 bytes.
  folder_.write("configs/xyz.txt", "\xEF\xBB\xBFkey=value\n");
  auto config = resources_.load<testing::Settings>("cfg");
  ASSERT_TRUE(config) << config.error().message;
  EXPECT_EQ(config.value()->title, "shipped");
  EXPECT_EQ(config.value()->name(), "cfg");
  auto text = resources_.load<TextAsset>("configs/xyz");
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(text.value()->text(), "key=value\n");
  EXPECT_EQ(text.value()->bytes().size(), 13u);
}

// Naming the kind explicitly reaches the same cached object. After set_root the same name must be
// read again from the new folder, or the old "one" would come back.
TEST_F(ResourcesTest, SameNameGivesTheSameObjectUntilTheRootChanges) {
  folder_.write("configs/a.txt", "one");
  auto first = resources_.load_asset("configs/a");
  auto second = resources_.load_asset("configs/a", "text");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first.value(), second.value());
  folder_.write("other/configs/a.txt", "two");
  resources_.set_root(folder_.path() / "other");
  auto third = resources_.load<TextAsset>("configs/a");
  ASSERT_TRUE(third);
  EXPECT_EQ(third.value()->text(), "two");
}

TEST_F(ResourcesTest, MissingAndWrongTypeAreReported) {
  folder_.write("configs/plain.txt", "x");
  EXPECT_EQ(resources_.load_asset("configs/none").error().code, LoadErrorCode::kNotFound);
  // The file exists and loads as text, so the failure is about type and not about a missing file.
  EXPECT_EQ(resources_.load<testing::Settings>("configs/plain").error().code, LoadErrorCode::kWrongType);
  folder_.write("broken.asset", "{");
  auto broken = resources_.load_asset("broken");
  ASSERT_FALSE(broken);
  // The caller asked for "broken", but the message gives the file name with its extension.
  EXPECT_NE(broken.error().message.find("broken.asset"), std::string::npos) << broken.error().message;
}

TEST_F(ResourcesTest, NamesThatCouldLeaveTheFolderAreRefused) {
  folder_.write("inside.txt", "x");
  // "./inside" would lead to a file that exists, so the refusal must come from the name itself,
  // before any lookup.
  for (const char* name :
       {"", "/etc/passwd", "../inside", "a/../inside", "./inside", "a//b", "a\\b", "c:x", "trailing/"}) {
    EXPECT_FALSE(is_valid_resource_name(name)) << name;
    EXPECT_EQ(resources_.load_asset(name).error().code, LoadErrorCode::kBadName) << name;
  }
  EXPECT_TRUE(is_valid_resource_name("configs/xyz"));
  // Only a whole path part of two dots is refused; a longer name may begin with them.
  EXPECT_TRUE(is_valid_resource_name("..hidden/x"));
}

TEST_F(ResourcesTest, KindsAddedByOtherLayersAreFoundByExtension) {
  struct Picture : Asset {
    std::string_view kind() const override { return "picture"; }
    std::size_t size = 0;
  };
  // A loader receives the file's raw bytes and returns the asset as its base type. The extension
  // list is what connects "ui/bg" with ui/bg.pic.
  loaders_.register_kind(
      "picture",
      [](std::span<const std::uint8_t> bytes, const AssetLoadContext&) -> LoadResult<std::shared_ptr<Asset>> {
        auto picture = std::make_shared<Picture>();
        picture->size = bytes.size();
        return std::shared_ptr<Asset>(picture);
      },
      {".pic"});
  folder_.write("ui/bg.pic", "12345");
  auto picture = resources_.load<Picture>("ui/bg");
  ASSERT_TRUE(picture) << picture.error().message;
  EXPECT_EQ(picture.value()->size, 5u);
  // Asking for a kind limits the search to that kind's extensions, so this is not found even
  // though the name was just loaded as a picture.
  EXPECT_EQ(resources_.load_asset("ui/bg", "text").error().code, LoadErrorCode::kNotFound);
}

}  // namespace
}  // namespace engine
