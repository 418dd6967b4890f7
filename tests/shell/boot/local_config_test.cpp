// Account settings: cached reads, writes to storage, the move out of the plain preferences,
// the web-service settings, and no secret in any log line.
#include "shell/boot/local_config.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/device/credential_store.h"
#include "engine/device/preferences.h"
#include "tests/shell/support/shell_run.h"

namespace shell_test {
namespace {

using Coldfix::LocalConfig;

// Long and distinctive values, so that finding one in a log line or a file cannot be a
// coincidence.
constexpr const char* kOldPassword = "old-plain-password-7";
constexpr const char* kOldToken = "0ld0ld0ld0ld0ld0ld0ld0ld0ld0ld00";

// Every line of the run's log, none holding any of the secrets.
void expect_no_secret_logged(ShellRun& run, std::initializer_list<std::string> secrets) {
  for (const auto& line : run.log().lines())
    for (const std::string& secret : secrets)
      EXPECT_EQ(line.text.find(secret), std::string::npos) << "logged: " << line.text;
}

// Preferences on the disk as an earlier version left them: password and token in the clear.
void write_earlier_preferences(const ShellFolders& folders) {
  // This runs before any ShellRun, so the folder may not exist yet.
  std::filesystem::create_directories(folders.persistent);
  engine::Preferences earlier(folders.persistent / engine::kPreferencesFileName);
  earlier.set_string("_Password_", kOldPassword);
  earlier.set_string("_Token_", kOldToken);
  // The student id is the control value: it is no credential and has to survive the move of the
  // other two.
  earlier.set_string("_StudentID_", "s-17");
  ASSERT_TRUE(earlier.save());
}

TEST(LocalConfig, TokenStartsAtTheConfiguredDefaultAndAWriteReplacesIt) {
  ShellFolders folders;
  {
    ShellRun run(folders);
    EXPECT_EQ(LocalConfig::Token(), "e91b7c05d3a86f2e4b10c79d5a3e68f2");
    // Reading a default must not store it; otherwise a later change of the configured default
    // would have no effect on this installation.
    EXPECT_FALSE(run.app().credentials().has("_Token_")) << "a default is not stored";
    LocalConfig::Token("fresh-token-1");
    EXPECT_EQ(LocalConfig::Token(), "fresh-token-1");
    EXPECT_EQ(run.app().credentials().get("_Token_").value_or(""), "fresh-token-1");
    EXPECT_FALSE(run.app().preferences().has_key("_Token_"));
    expect_no_secret_logged(run, {"fresh-token-1"});
  }
  {
    // A new run over the same folders has to fetch the token from storage, and the setting is
    // changed before the first read.
    ShellRun run(folders);
    run.facts().settings["DefaultToken"] = "another-default";
    EXPECT_EQ(LocalConfig::Token(), "fresh-token-1") << "stored beats the default";
  }
  // With separate folders nothing is stored, so the configured setting takes the place of the
  // built-in default. It also shows that a token cached in an earlier run does not carry over.
  ShellFolders fresh;
  ShellRun run(fresh);
  run.facts().settings["DefaultToken"] = "configured-default";
  EXPECT_EQ(LocalConfig::Token(), "configured-default");
}

TEST(LocalConfig, ValuesAreReadFromStorageOnceThenServedFromMemory) {
  ShellFolders folders;
  ShellRun run(folders);
  engine::Preferences& preferences = run.app().preferences();
  // An empty string is a real value here. The key must exist afterwards, and the fallback "unset"
  // tells a stored empty value from a missing one.
  LocalConfig::StudentID("");
  EXPECT_TRUE(preferences.has_key("_StudentID_"));
  EXPECT_EQ(preferences.get_string("_StudentID_", "unset"), "");
  // Storage is changed directly, past LocalConfig. Getting the old value back shows that the read
  // came from memory; the password below gets the same check against the credential store.
  preferences.set_string("_StudentID_", "changed behind its back");
  EXPECT_EQ(LocalConfig::StudentID(), "") << "an empty value is cached too";

  LocalConfig::Password("pw-1");
  ASSERT_TRUE(run.app().credentials().set("_Password_", "changed behind its back"));
  EXPECT_EQ(LocalConfig::Password(), "pw-1");
  expect_no_secret_logged(run, {"pw-1"});
}

TEST(LocalConfig, AnEarlierVersionsPlainValuesMoveIntoTheCredentialStoreAndLeaveNoCopy) {
  ShellFolders folders;
  write_earlier_preferences(folders);
  const std::filesystem::path on_disk = folders.persistent / engine::kPreferencesFileName;
  {
    ShellRun run(folders);
    EXPECT_EQ(LocalConfig::StudentID(), "s-17") << "the student id stays a plain preference";
    // This first read is what performs the move: the value goes into the credential store, then
    // the plain key is removed and the preferences file is rewritten. The token moves separately,
    // on its own first read.
    EXPECT_EQ(LocalConfig::Password(), kOldPassword);
    EXPECT_EQ(LocalConfig::Token(), kOldToken);
    EXPECT_EQ(run.app().credentials().get("_Password_").value_or(""), kOldPassword);
    EXPECT_EQ(run.app().credentials().get("_Token_").value_or(""), kOldToken);
    EXPECT_FALSE(run.app().preferences().has_key("_Password_"));
    EXPECT_FALSE(run.app().preferences().has_key("_Token_"));
    // Gone from the file at once, not only after the next save.
    EXPECT_EQ(read_file(on_disk).find(kOldPassword), std::string::npos);
    EXPECT_EQ(read_file(on_disk).find(kOldToken), std::string::npos);
    // Saving once more shows that the preferences in memory no longer hold the password and cannot
    // bring it back. The student id must still be there, so the file was not simply emptied.
    ASSERT_TRUE(run.app().preferences().save());
    EXPECT_EQ(read_file(on_disk).find(kOldPassword), std::string::npos);
    EXPECT_NE(read_file(on_disk).find("s-17"), std::string::npos);
    expect_no_secret_logged(run, {kOldPassword, kOldToken});
  }
  // The search covers every file in the folder, the credential store included, so the password may
  // not lie there in readable form either.
  for (const auto& entry : std::filesystem::directory_iterator(folders.persistent))
    EXPECT_EQ(read_file(entry.path()).find(kOldPassword), std::string::npos) << entry.path();
  // No plain copy is left, so this run can only get both values from the credential store.
  ShellRun run(folders);
  EXPECT_EQ(LocalConfig::Password(), kOldPassword);
  EXPECT_EQ(LocalConfig::Token(), kOldToken);
}

TEST(LocalConfig, APlainCopyBesideAStoredValueIsDroppedAndAWriteNeverMakesOne) {
  ShellFolders folders;
  write_earlier_preferences(folders);
  {
    // A move that stopped after the credential store took the value.
    engine::CredentialStore store(folders.persistent);
    // Now both places hold a password, with different values. The credential store wins, and the
    // stale plain copy is dropped on the read.
    ASSERT_TRUE(store.set("_Password_", "moved-already"));
  }
  ShellRun run(folders);
  EXPECT_EQ(LocalConfig::Password(), "moved-already");
  EXPECT_FALSE(run.app().preferences().has_key("_Password_"));

  // A write before any read also removes the earlier version's copy.
  EXPECT_TRUE(run.app().preferences().has_key("_Token_"));
  // The token has not been read in this run, so the write itself has to clear the plain copy, both
  // in memory and on the disk.
  LocalConfig::Token("written-first");
  EXPECT_FALSE(run.app().preferences().has_key("_Token_"));
  EXPECT_EQ(read_file(folders.persistent / engine::kPreferencesFileName).find(kOldToken), std::string::npos);
  expect_no_secret_logged(run, {"moved-already", "written-first", kOldToken, kOldPassword});
}

TEST(LocalConfig, AFailedMoveKeepsThePlainValueAndLogsNoSecret) {
  ShellFolders folders;
  write_earlier_preferences(folders);
  // An install key that others may read is refused, so nothing can be moved.
  write_file(folders.persistent / engine::kCredentialKeyFileName, std::string(52, 'k'));
  // Mode 0644 lets the group and others read the key file, which is enough for it to be refused.
  ASSERT_EQ(::chmod((folders.persistent / engine::kCredentialKeyFileName).c_str(), 0644), 0);
  ShellRun run(folders);
  EXPECT_EQ(LocalConfig::Password(), kOldPassword);
  EXPECT_TRUE(run.app().preferences().has_key("_Password_")) << "nothing lost";
  // The credential store cannot take this value and the plain store must not, so the new password
  // is served from memory. The old plain copy goes away even so, since it no longer matches what
  // the user entered.
  LocalConfig::Password("typed-after");
  EXPECT_EQ(LocalConfig::Password(), "typed-after");
  EXPECT_FALSE(run.app().preferences().has_key("_Password_")) << "a write never goes to the plain store";
  EXPECT_GE(run.log().count(engine::LogLevel::error), 2U);
  EXPECT_TRUE(run.log().contains(engine::LogLevel::error, "_Password_ not moved into the credential store"));
  expect_no_secret_logged(run, {kOldPassword, "typed-after"});
}

TEST(LocalConfig, ADamagedCredentialStoreReadsAsEmptyWithOneErrorLine) {
  ShellFolders folders;
  std::filesystem::create_directories(folders.persistent);
  {
    engine::CredentialStore store(folders.persistent);
    ASSERT_TRUE(store.set("_Password_", "sealed-secret"));
  }
  // Cutting the file to 30 bytes leaves a store that exists but cannot be read. The scope above
  // has already ended, so no open store can write it again.
  std::filesystem::resize_file(folders.persistent / engine::kCredentialStoreFileName, 30);
  {
    ShellRun run(folders);
    EXPECT_EQ(LocalConfig::Password(), "");
    // The token falls back to its default, while the password, which has none, reads as empty.
    // Both reads meet the same damage, but it is reported once.
    EXPECT_EQ(LocalConfig::Token(), LocalConfig::kDefaultToken);
    EXPECT_EQ(run.log().count(engine::LogLevel::error), 1U);
    // A write after the damage must produce a usable store again, which the next run confirms.
    LocalConfig::Password("after-damage");
  }
  ShellRun again(folders);
  EXPECT_EQ(LocalConfig::Password(), "after-damage");
}

TEST(LocalConfig, WebServiceSettingsAndTheSceneBundleFolder) {
  ShellFolders folders;
  ShellRun run(folders);
  EXPECT_EQ(LocalConfig::HttpHost(), LocalConfig::kDefaultHttpHost);
  // The trailing slash is part of the contract, because "Abs" is appended without a separator.
  EXPECT_TRUE(LocalConfig::HttpHost().ends_with("/"));
  EXPECT_EQ(LocalConfig::HttpRequestUrl(), LocalConfig::HttpHost());
  EXPECT_EQ(LocalConfig::HttpHostABs(), LocalConfig::HttpHost() + "Abs");
  // Unlike the account values, these settings are looked up on each call, so a change shows at
  // once, even after an earlier read.
  run.facts().settings["HttpHost"] = "http://10.1.2.3:9000/";
  EXPECT_EQ(LocalConfig::HttpRequestUrl(), "http://10.1.2.3:9000/") << "follows the host unless set";
  EXPECT_EQ(LocalConfig::HttpHostABs(), "http://10.1.2.3:9000/Abs");
  run.facts().settings["HttpRequestUrl"] = "http://10.1.2.4/";
  EXPECT_EQ(LocalConfig::HttpRequestUrl(), "http://10.1.2.4/");

  // Trailing slashes are removed before the folder name is joined, however many there are: "pkg//"
  // gives "pkg/SceneABs".
  for (const auto& [streaming, expected] :
       {std::pair<std::string, std::string>{"/data/app/pkg", "/data/app/pkg/SceneABs"},
        {"/data/app/pkg/", "/data/app/pkg/SceneABs"},
        {"pkg//", "pkg/SceneABs"}}) {
    run.facts().streaming_assets_path = streaming;
    EXPECT_EQ(LocalConfig::HttpHostSceneABs(), expected);
  }
}

}  // namespace
}  // namespace shell_test
