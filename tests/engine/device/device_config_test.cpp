/*
 * Checks how device facts are read from a JSON file and from command-line flags. Both routes fill
 * a DeviceFacts object owned by the caller and return a result that holds an error text on
 * failure, in which case the facts must stay as they were. The tests therefore mix valid and
 * invalid input and compare against a default-built object. The fixture provides a temporary
 * folder, which also serves as the base for relative paths in the file.
 */
#include "engine/device/device_config.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

class DeviceConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    // Tests within one process share the name, so TearDown has to empty it for the next.
    folder_ = std::filesystem::temp_directory_path() / ("device_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Each call overwrites the same device.json, so a path returned earlier then leads to the new
  // text. The temporary stream closes at the end of its statement, before the file is read.
  std::filesystem::path write(const std::string& json) const {
    const std::filesystem::path file = folder_ / "device.json";
    std::ofstream(file) << json;
    return file;
  }

  std::filesystem::path folder_;
};

TEST_F(DeviceConfigTest, FileSetsEveryFactAndResolvesFoldersFromItsOwnFolder) {
  // The language is given in lower case, so matching must ignore case. One path is relative and
  // one absolute, to show that only the relative one is joined to the file's folder.
  const std::filesystem::path file = write(R"({
    "reachability": "carrier", "language": "chinesetraditional", "app_version": "101",
    "persistent_data_path": "data", "streaming_assets_path": "/opt/package",
    "platform": "Android", "settings": {"trusted_ca_file": "ca.pem", "update_access_key": "k"}})");
  DeviceFacts facts;
  ASSERT_TRUE(read_device_file(file, facts));
  EXPECT_EQ(facts.reachability, NetworkReachability::kReachableViaCarrierDataNetwork);
  EXPECT_EQ(facts.language, SystemLanguage::kChineseTraditional);
  EXPECT_EQ(facts.app_version, "101");
  EXPECT_EQ(facts.persistent_data_path, (folder_ / "data").string());
  EXPECT_EQ(facts.streaming_assets_path, "/opt/package");
  EXPECT_EQ(facts.platform, Platform::kAndroid);
  // Settings are passed on as plain text: this relative name isn't joined to the folder, unlike
  // the data path above.
  EXPECT_EQ(facts.setting("trusted_ca_file"), "ca.pem");
  EXPECT_EQ(facts.setting("absent"), std::nullopt);
}

TEST_F(DeviceConfigTest, BadFileNamesTheFaultAndChangesNothing) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // The first row holds a valid app_version beside the misspelt key. Had the reader stored values
  // as it went, the 7 could show up in the facts after the failure.
  const Case cases[] = {
      {R"({"app_version": "7", "langauge": "Korean"})", "unknown key \"langauge\""},
      {R"({"language": "Klingon"})", "unknown value \"Klingon\""},
      {R"({"app_version": 101})", "\"app_version\" must be a text"},
      {R"({"settings": {"trusted_ca_file": 1}})", "setting \"trusted_ca_file\""},
      {R"([1, 2])", "top level must be an object"},
      {R"({"reachability": )", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    DeviceFacts facts;
    const DeviceFileRead read = read_device_file(write(c.json), facts);
    ASSERT_FALSE(read);
    const std::string& error = read.error();
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_NE(error.find("device.json"), std::string::npos) << error;
    EXPECT_EQ(facts.app_version, DeviceFacts{}.app_version);
  }
  DeviceFacts facts;
  EXPECT_FALSE(read_device_file(folder_ / "missing.json", facts));
  // A folder where the file should be is an error text, not an exception from the read.
  std::filesystem::create_directories(folder_ / "folder.json");
  const DeviceFileRead folder = read_device_file(folder_ / "folder.json", facts);
  ASSERT_FALSE(folder);
  EXPECT_NE(folder.error().find("is a folder"), std::string::npos) << folder.error();
}

TEST_F(DeviceConfigTest, FlagsApplyInOrderAndLeaveOtherArguments) {
  // args holds views, not copies, so this string must be a named variable that outlives both args
  // and the flags result.
  const std::string file_flag = "--device-file=" + write(R"({"language": "Korean", "app_version": "5"})").string();
  // The file sets app_version to 5 and the later flag makes it 6, while the language from the file
  // stays. The setting is split at the first = after its name, so the value keeps its own:
  // /a=b.pem.
  const std::vector<std::string_view> args = {
      "--frames=3",     file_flag,   "--app-version=6", "--reachability=none", "--setting=trusted_ca_file=/a=b.pem",
      "--platform=ios", "scene.json"};
  DeviceFacts facts;
  const DeviceFlags flags = apply_device_flags(args, facts);
  ASSERT_TRUE(flags) << flags.error();
  // Arguments that aren't device flags come back in their original order for the program to
  // handle.
  EXPECT_EQ(*flags, (std::vector<std::string_view>{"--frames=3", "scene.json"}));
  EXPECT_EQ(facts.language, SystemLanguage::kKorean);
  EXPECT_EQ(facts.app_version, "6");
  EXPECT_EQ(facts.reachability, NetworkReachability::kNotReachable);
  EXPECT_EQ(facts.setting("trusted_ca_file"), "/a=b.pem");
  EXPECT_EQ(facts.platform, Platform::kIos);
}

TEST_F(DeviceConfigTest, BadFlagIsReportedAndChangesNothing) {
  for (const std::string_view bad : {"--language=Elvish", "--setting=novalue", "--setting==x", "--device-file=/nope"}) {
    SCOPED_TRACE(bad);
    // The valid flag comes first, so applying flags one by one straight into the facts would leave
    // 9 behind when the second fails.
    const std::vector<std::string_view> args = {"--app-version=9", bad};
    DeviceFacts facts;
    const DeviceFlags flags = apply_device_flags(args, facts);
    ASSERT_FALSE(flags);
    EXPECT_EQ(facts.app_version, DeviceFacts{}.app_version);
  }
}

TEST(DeviceFactsTest, NamesRoundTripAndFactsChangeAtRunTime) {
  // Walks the enum by number, which needs its values to run without gaps from 0 and kUnknown to
  // stay last. A language added after kUnknown would not be covered.
  for (int i = 0; i <= static_cast<int>(SystemLanguage::kUnknown); ++i) {
    const auto language = static_cast<SystemLanguage>(i);
    EXPECT_EQ(parse_language(to_string(language)), language) << i;
  }
  for (const auto reachability :
       {NetworkReachability::kNotReachable, NetworkReachability::kReachableViaCarrierDataNetwork,
        NetworkReachability::kReachableViaLocalAreaNetwork}) {
    EXPECT_EQ(parse_reachability(to_string(reachability)), reachability);
  }
  for (const auto platform : {Platform::kAndroid, Platform::kIos, Platform::kEditor, Platform::kDesktop}) {
    EXPECT_EQ(parse_platform(to_string(platform)), platform);
  }
  // Text that matches no language gives no value at all, not kUnknown, so a caller can tell a
  // typing error from a stated unknown.
  EXPECT_EQ(parse_language("Chinese (Simplified)"), std::nullopt);

  DeviceFacts facts;
  facts.reachability = NetworkReachability::kNotReachable;
  EXPECT_EQ(facts.reachability, NetworkReachability::kNotReachable);
}

}  // namespace
}  // namespace engine
