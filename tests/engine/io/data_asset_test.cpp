/*
 * Feeds JSON documents to parse_data_asset and checks the typed object or the error message that
 * comes out. A document names a registered type and gives values for some of its fields; a field
 * that refers to an asset is looked up through Resources, which reads from the temporary folder.
 * The good cases cover value conversion, defaults and inheritance, and a table of bad documents
 * checks that the message points to the faulty part.
 */
#include "engine/io/data_asset.h"

#include <gtest/gtest.h>

#include "engine/io/resources.h"
#include "engine/io/type_registry.h"
#include "test_files.h"
#include "test_types.h"

namespace engine {
namespace {

using testing::Channel;
using testing::DerivedSettings;
using testing::Settings;

class DataAssetTest : public ::testing::Test {
 protected:
  // `resources_` is built from the folder, the loaders and the types. Members are constructed in
  // the order of their declaration, so it has to stay declared after those three.
  DataAssetTest() : resources_(folder_.path(), loaders_, types_) { testing::register_settings(types_); }

  // Pastes `fields` unescaped into the document, so it must be a complete JSON value: {"count": 5}
  // becomes {"type": "Settings", "fields": {"count": 5}}.
  LoadResult<std::shared_ptr<DataAsset>> parse(const std::string& fields, const std::string& type = "Settings") {
    return parse_data_asset(R"({"type": ")" + type + R"(", "fields": )" + fields + "}", types_, &resources_);
  }

  testing::TempFolder folder_;
  TypeRegistry types_;
  AssetLoaders loaders_;
  Resources resources_;
};

TEST_F(DataAssetTest, FieldsOfEveryKindAreSet) {
  // Has to exist before the parse, which loads the asset at once. The document names it without
  // its extension.
  folder_.write("docs/notes.txt", "remember");
  // "volume" is given as an integer on purpose: a float field takes it as 2.0.
  auto asset = parse(R"({"count": -3, "volume": 2, "enabled": false, "title": "cfg",
                         "servers": ["https://one", "https://two", "https://three"], "channel": "Store",
                         "offset": [1, 2, 3], "tint": "#FF000080", "notes": "docs/notes"})");
  ASSERT_TRUE(asset) << asset.error().message;
  auto settings = std::dynamic_pointer_cast<Settings>(asset.value());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->count, -3);
  EXPECT_FLOAT_EQ(settings->volume, 2.0f);
  EXPECT_FALSE(settings->enabled);
  EXPECT_EQ(settings->title, "cfg");
  // The list from the document replaces the initial {"a", "b"} instead of adding to it.
  EXPECT_EQ(settings->servers, (std::vector<std::string>{"https://one", "https://two", "https://three"}));
  EXPECT_EQ(settings->channel, Channel::kStore);
  EXPECT_EQ(settings->offset, Vector3(1, 2, 3));
  EXPECT_FLOAT_EQ(settings->tint.r, 1.0f);
  // The last two hex digits are the alpha: 0x80 is 128, so 128 / 255, about 0.502.
  EXPECT_NEAR(settings->tint.a, 128 / 255.0, 1e-6);
  ASSERT_NE(settings->notes, nullptr);
  EXPECT_EQ(settings->notes->text(), "remember");
}

TEST_F(DataAssetTest, UnnamedFieldsKeepInitialValues) {
  auto asset = parse(R"({"count": 5})");
  ASSERT_TRUE(asset) << asset.error().message;
  // A cast to a reference throws on the wrong type, which fails the test without a separate null
  // check.
  auto& settings = dynamic_cast<Settings&>(*asset.value());
  EXPECT_EQ(settings.count, 5);
  EXPECT_EQ(settings.title, "untitled");
  EXPECT_EQ(settings.servers, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(settings.notes, nullptr);
}

TEST_F(DataAssetTest, InheritedFieldsAreSetOnTheDerivedType) {
  // 9000000000 does not fit in 32 bits, so "extra" must be read as a wider integer. The channel is
  // given by number here and by name in the first test; both lead to kStore.
  auto asset = parse(R"({"title": "base part", "extra": 9000000000, "channel": 7})", "DerivedSettings");
  ASSERT_TRUE(asset) << asset.error().message;
  auto& settings = dynamic_cast<DerivedSettings&>(*asset.value());
  EXPECT_EQ(settings.title, "base part");
  EXPECT_EQ(settings.extra, 9000000000);
  EXPECT_EQ(settings.channel, Channel::kStore);
}

TEST_F(DataAssetTest, BadDocumentsFailNamingTheProblem) {
  struct Case {
    const char* document;
    const char* message_part;
  };
  // The number cases sit at different limits. 3000000000 is above 2147483647 and fails the integer
  // range. 1e300 fits a double but not a float, whose largest value is about 3.4e38, so the field
  // is refused by name; 1e999 does not even fit a double and fails as JSON before any field is
  // seen. List positions count from 0, so the 2 in "servers" is reported as [1].
  const Case cases[] = {
      {R"({"type": "Settings", "fields": {"count": "7"}})", "Settings.count: expected an integer"},
      {R"({"type": "Settings", "fields": {"count": 1.5}})", "Settings.count"},
      {R"({"type": "Settings", "fields": {"count": 3000000000}})", "in range"},
      {R"({"type": "Settings", "fields": {"colour": 1}})", "has no field \"colour\""},
      {R"({"type": "Settings", "fields": {"servers": ["a", 2]}})", "Settings.servers[1]"},
      {R"({"type": "Settings", "fields": {"channel": "Nope"}})", "enum"},
      {R"({"type": "Settings", "fields": {"offset": [1, 2]}})", "Settings.offset"},
      {R"({"type": "Settings", "fields": {"offset": {"x": 1, "q": 2}}})", "Settings.offset"},
      {R"({"type": "Settings", "fields": {"tint": "#GG0000"}})", "colour"},
      {R"({"type": "Settings", "fields": {"notes": "docs/missing"}})", "no resource \"docs/missing\""},
      {R"({"type": "Settings", "fields": {"notes": "../outside"}})", "invalid resource name"},
      {R"({"type": "Settings", "fields": []})", "Settings.fields"},
      {R"({"type": "Unknown"})", "no data-asset type \"Unknown\""},
      {R"({"fields": {}})", "needs a \"type\""},
      {"{\"type\": \"Settings\",\n \"fields\": {,}}", "not valid JSON (line 2)"},
      {R"({"type": "Settings", "fields": {"volume": 1e999}})", "not valid JSON"},
      {R"({"type": "Settings", "fields": {"volume": 1e300}})", "Settings.volume: expected a number in range"},
      {R"({"type": "Settings", "fields": {"offset": [1, -1e300, 3]}})", "Settings.offset: expected numbers in range"},
      {R"({"type": "Settings", "fields": {"tint": {"r": 1, "g": 1, "b": 1e39}}})", "Settings.tint"},
  };
  for (const Case& c : cases) {
    // Calls the parser directly, because several cases break the outer document that the fixture's
    // parse() would always write correctly.
    auto asset = parse_data_asset(c.document, types_, &resources_);
    ASSERT_FALSE(asset) << c.document;
    // Looks for a part of the message, so the wording around it may change but the field path or
    // the named problem may not.
    EXPECT_NE(asset.error().message.find(c.message_part), std::string::npos)
        << c.document << " gave: " << asset.error().message;
  }
}

}  // namespace
}  // namespace engine
