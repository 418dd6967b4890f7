/*
 * Exercises the encrypted credential store on real files: values that outlive a reopen, damaged
 * stores, unacceptable key files, failed writes and a writer killed midway. A typical test writes
 * sample values through one store object, alters the store or key file directly, then opens a
 * second object on the same folder to see what is really on disk. The two files play different
 * parts: a damaged store is set aside and replaced, while a key file that fails its checks blocks
 * writing and is left as it is. Log output is captured around the reopening, so error lines can be
 * counted for one case at a time.
 */
#include "engine/device/credential_store.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/device/folder_test.h"

namespace engine {
namespace {

// Returns an empty string when the file can't be opened, so an absent file reads the same as an
// empty one.
std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on to open it.
void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class CredentialStoreTest : public FolderTest {
 protected:
  // A store with a password and a token, written and closed.
  void write_sample() {
    // The store object goes out of scope when this helper returns, so callers alter files that no
    // live object holds. An ASSERT failing here ends the helper, not the test that called it.
    CredentialStore store(folder_);
    ASSERT_TRUE(store.set("_Password_", "hunter2-secret"));
    ASSERT_TRUE(store.set("_Token_", "0123456789abcdef0123456789abcdef"));
  }

  std::filesystem::path store_file() const { return folder_ / kCredentialStoreFileName; }
  std::filesystem::path key_file() const { return folder_ / kCredentialKeyFileName; }
};

TEST_F(CredentialStoreTest, ValuesSurviveARestartEncryptedUnderAnOwnerOnlyKey) {
  CredentialStore fresh(folder_);
  EXPECT_EQ(fresh.load().state, CredentialStoreState::kMissing);
  EXPECT_FALSE(fresh.get("_Password_"));
  EXPECT_FALSE(std::filesystem::exists(key_file())) << "reading alone makes no key";

  write_sample();
  CredentialStore back(folder_);
  EXPECT_EQ(back.load().state, CredentialStoreState::kLoaded);
  EXPECT_EQ(back.get("_Password_").value_or(""), "hunter2-secret");
  EXPECT_EQ(back.get("_Token_").value_or(""), "0123456789abcdef0123456789abcdef");

  const std::string at_rest = read_bytes(store_file());
  // Searches the raw file for a fragment of the plain text. Part of the value is enough to show
  // that it was written unsealed.
  EXPECT_EQ(at_rest.find("hunter2"), std::string::npos);
  EXPECT_EQ(at_rest.find("_Password_"), std::string::npos) << "names are sealed too";
  struct stat info {};
  ASSERT_EQ(::stat(key_file().c_str(), &info), 0);
  // The mask drops the file-type bits of st_mode and leaves the permissions: read and write for
  // the owner, nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600U);
  EXPECT_EQ(info.st_size, 52);

  // The same contents written again look different: a fresh nonce per write.
  ASSERT_TRUE(back.set("_Token_", "0123456789abcdef0123456789abcdef"));
  EXPECT_NE(read_bytes(store_file()), at_rest);

  ASSERT_TRUE(back.remove("_Password_"));
  // Removing a name that isn't there counts as success, so callers needn't check with has first.
  ASSERT_TRUE(back.remove("never stored"));
  CredentialStore after(folder_);
  EXPECT_FALSE(after.has("_Password_"));
  EXPECT_TRUE(after.has("_Token_"));

  // Nothing but the two files: no temporary file of the key's creation or the writes.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    ++files;
    EXPECT_TRUE(entry.path() == store_file() || entry.path() == key_file()) << entry.path();
  }
  EXPECT_EQ(files, 2);

  // What a write killed before its rename leaves behind goes at the next start.
  write_bytes(folder_ / "..credentials.Ab12Cd", "half");
  // The count of 1 also shows that the store and its key aren't taken for leftovers.
  EXPECT_EQ(CredentialStore(folder_).remove_write_leftovers(), 1);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "..credentials.Ab12Cd"));
}

// Every kind of bad store is reported once, moved aside and read as empty; the next write
// makes a good store again.
TEST_F(CredentialStoreTest, DamagedOrForeignStoresReadAsEmptyAndAreReportedOnce) {
  // A second install with its own key, kept in a subfolder so that the per-case clean-up of the
  // store and key files leaves it in place for the whole table.
  const std::filesystem::path other_install = folder_ / "other";
  std::filesystem::create_directories(other_install);
  {
    CredentialStore other(other_install);
    ASSERT_TRUE(other.set("_Password_", "someone else's"));
  }
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& store)> damage;
    const char* reported;
  };
  // Flips a bit of the byte at `at`, counted from the end when from_end.
  const auto flip = [](std::size_t at, bool from_end = false) {
    // Captures by value, because the returned function runs long after flip's own parameters are
    // gone. An index from the end counts from the last byte, so flip(0, true) alters the final
    // one. XOR with a single bit is certain to change the byte while the file size stays the same.
    return [at, from_end](const std::filesystem::path& store) {
      std::string bytes = read_bytes(store);
      const std::size_t index = from_end ? bytes.size() - 1 - at : at;
      bytes[index] = static_cast<char>(bytes[index] ^ 0x20);
      write_bytes(store, bytes);
    };
  };
  const auto cut_to = [](std::size_t size) {
    return [size](const std::filesystem::path& store) { std::filesystem::resize_file(store, size); };
  };
  // Each row pairs a kind of damage with the text it must be reported by, which also pins which
  // check wins. A changed install id is reported as another install, not as an integrity failure.
  // A file cut to 20 bytes is called truncated, but one that lost only its last byte is still long
  // enough to be checked and fails on integrity.
  const Case cases[] = {
      {"zero-length", cut_to(0), "is empty (0 bytes)"},
      {"cut inside the header", cut_to(20), "is truncated (20 bytes)"},
      {"cut before the tag ends",
       [](const std::filesystem::path& store) {
         std::filesystem::resize_file(store, std::filesystem::file_size(store) - 1);
       },
       "failed its integrity check"},
      {"bytes added", [](const std::filesystem::path& store) { std::ofstream(store, std::ios::app) << "xx"; },
       "failed its integrity check"},
      {"form changed", flip(0), "is not a credential store"},
      {"install id changed", flip(6), "belongs to another install"},
      {"nonce changed", flip(22), "failed its integrity check"},
      {"value changed", flip(40), "failed its integrity check"},
      {"tag changed", flip(0, true), "failed its integrity check"},
      {"from another install",
       [&](const std::filesystem::path& store) {
         std::filesystem::copy_file(other_install / kCredentialStoreFileName, store,
                                    std::filesystem::copy_options::overwrite_existing);
       },
       "belongs to another install"},
      {"its key lost", [&](const std::filesystem::path&) { std::filesystem::remove(key_file()); }, "is missing"},
      {"a folder in its place",
       [](const std::filesystem::path& store) {
         // A directory can't be created over an existing file, so the store file has to go first.
         std::filesystem::remove(store);
         std::filesystem::create_directory(store);
       },
       "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all copes with a file, a folder or nothing at the path, whatever the case before left
    // there. The key goes too, so every case starts from a newly made one.
    std::filesystem::remove_all(store_file());
    std::filesystem::remove_all(key_file());
    write_sample();
    c.damage(store_file());

    // Installed after the sample is written and before the store is reopened, so the count below
    // covers the reopening alone.
    const auto log = std::make_shared<CaptureSink>();
    const ScopedLogSink capture(log);
    CredentialStore store(folder_);
    EXPECT_FALSE(store.get("_Password_"));
    EXPECT_FALSE(store.get("_Token_"));
    EXPECT_FALSE(store.has("_Password_"));
    // By now several calls have met the damaged store. The single error line expected below means
    // the outcome is remembered and not reported again by each call.
    EXPECT_EQ(store.load().state, CredentialStoreState::kDamaged);
    EXPECT_NE(store.load().message.find(c.reported), std::string::npos) << store.load().message;
    EXPECT_EQ(log->count(LogLevel::error), 1U) << "reported once";
    EXPECT_TRUE(log->contains(LogLevel::error, c.reported));
    EXPECT_FALSE(log->contains(LogLevel::error, "hunter2"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / ".credentials.damaged"));

    // The damaged store must not block writing, even in the case where the key itself was lost.
    ASSERT_TRUE(store.set("_Token_", "fresh"));
    CredentialStore back(folder_);
    EXPECT_EQ(back.load().state, CredentialStoreState::kLoaded);
    EXPECT_EQ(back.get("_Token_").value_or(""), "fresh");
    EXPECT_FALSE(back.has("_Password_"));
    // Clears the set-aside copy, as otherwise the next case would find this one and pass its
    // existence check without having moved anything.
    std::filesystem::remove_all(folder_ / ".credentials.damaged");
  }
}

// A key file that someone else could read or swap is never used or replaced: the store reads
// as empty and refuses writes until the owner repairs it.
TEST_F(CredentialStoreTest, KeyFilesOthersCouldReachAreRefusedAndLeftAlone) {
  struct Case {
    const char* name;
    std::function<bool()> spoil;  // false when this machine cannot make the case
    const char* reported;
  };
  const Case cases[] = {
      {"readable by all", [&] { return ::chmod(key_file().c_str(), 0644) == 0; }, "mode 0644"},
      {"writable by the group", [&] { return ::chmod(key_file().c_str(), 0620) == 0; }, "mode 0620"},
      {"of another user", [&] { return ::geteuid() == 0 && ::chown(key_file().c_str(), 4321, 4321) == 0; },
       "belongs to another user"},
      {"a symbolic link",
       [&] {
         // The real key is moved, not copied, so the link leads to a file with the right content
         // and mode. Being a link is then the only thing wrong with it.
         std::filesystem::rename(key_file(), folder_ / "elsewhere");
         std::filesystem::create_symlink(folder_ / "elsewhere", key_file());
         return true;
       },
       "is a symbolic link"},
      {"of the wrong size",
       [&] {
         // One byte short of the 52 that a valid key file has.
         std::filesystem::resize_file(key_file(), 51);
         return true;
       },
       "is not an install key"},
  };
  // The second pass deletes the store but keeps the spoiled key. A first write must then check the
  // key it finds and not quietly make a new one.
  for (const bool store_present : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (store_present ? ", with a store" : ", before the first store"));
      // The whole folder is rebuilt for each case, since a spoiled key may have another owner,
      // another mode or a link to a second file.
      std::filesystem::remove_all(folder_);
      std::filesystem::create_directories(folder_);
      write_sample();
      if (!store_present) std::filesystem::remove(store_file());
      if (!c.spoil()) continue;
      const std::string key_before = read_bytes(key_file());
      const std::string store_before = store_present ? read_bytes(store_file()) : "";

      const auto log = std::make_shared<CaptureSink>();
      const ScopedLogSink capture(log);
      CredentialStore store(folder_);
      EXPECT_FALSE(store.get("_Password_"));
      const WriteResult written = store.set("_Password_", "new-secret");
      ASSERT_FALSE(written);
      EXPECT_NE(written.error().find(c.reported), std::string::npos) << written.error();
      // The error text may reach a log, so it must not quote the value that was being stored.
      EXPECT_EQ(written.error().find("new-secret"), std::string::npos);
      EXPECT_FALSE(store.set("_Token_", "x")) << "still refused";
      EXPECT_EQ(store.load().state, CredentialStoreState::kKeyRefused);
      EXPECT_EQ(log->count(LogLevel::error), 1U);
      EXPECT_EQ(read_bytes(key_file()), key_before);
      if (store_present) {
        EXPECT_EQ(read_bytes(store_file()), store_before);
      }
      // The store itself is intact and readable again once the key is repaired, so it must not be
      // moved aside as damaged.
      EXPECT_FALSE(std::filesystem::exists(folder_ / ".credentials.damaged"));
    }
  }
}

TEST_F(CredentialStoreTest, AFailedWriteChangesNothing) {
  write_sample();
  CredentialStore store(folder_);
  // Loads the values while the file is still good, so the checks below look at what the object
  // holds in memory after a write fails.
  ASSERT_EQ(store.load().state, CredentialStoreState::kLoaded);
  // A folder in the store's place makes the replacing rename fail.
  std::filesystem::remove(store_file());
  std::filesystem::create_directory(store_file());
  EXPECT_FALSE(store.set("_Password_", "changed"));
  // A failed set must leave the old value in memory, or the object would report something that
  // never reached the disk.
  EXPECT_EQ(store.get("_Password_").value_or(""), "hunter2-secret");
  EXPECT_FALSE(store.set("big", std::string(kMaxCredentialStoreBytes, 'b')));
  EXPECT_FALSE(store.has("big"));
}

// A child writes generation after generation; killed at an arbitrary moment, the store must
// open as one complete generation.
TEST_F(CredentialStoreTest, SurvivesAProcessKilledDuringWrites) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child loops until it is killed. It leaves by _exit on failure, which skips the exit
    // handlers and the rest of the test run it inherited from the parent.
    if (child == 0) {
      CredentialStore store(folder_);
      for (int generation = 1;; ++generation) {
        const std::string text = std::to_string(generation);
        // The token carries its own check: the generation number followed by generation % 997
        // filler letters, so generation 12 gives 2 + 12 = 14 characters. A mix of two generations
        // would show as a wrong length. It is written before the password, so the password can lag
        // behind but not lead.
        if (!store.set("_Token_", text + std::string(static_cast<std::size_t>(generation % 997), 't'))) ::_exit(3);
        if (!store.set("_Password_", text)) ::_exit(3);
      }
    }
    // Wait until a few writes have landed, then kill in the middle of the loop.
    for (int tries = 0; tries < 2000; ++tries) {
      // A new object on each try reads the current file, not values loaded earlier.
      CredentialStore probe(folder_);
      // The default of 0 covers the time before the first password is written. The wait ends above
      // generation 3, 8 and 13 in the three rounds.
      if (std::stoi(probe.get("_Password_").value_or("0")) > 3 + round * 5) break;
      ::usleep(1000);
    }
    // The value passed grows with the round, 500, 2200 and 3900, so the kills don't all fall at
    // the same point of the write loop.
    ASSERT_NO_FATAL_FAILURE(kill_writer(child, static_cast<useconds_t>(500 + round * 1700)));

    const auto log = std::make_shared<CaptureSink>();
    const ScopedLogSink capture(log);
    CredentialStore back(folder_);
    ASSERT_EQ(back.load().state, CredentialStoreState::kLoaded) << back.load().message;
    EXPECT_EQ(log->count(LogLevel::error), 0U);
    const std::string token = back.get("_Token_").value_or("");
    // stoi stops at the first character that isn't a digit, so it reads the number and ignores the
    // filler letters.
    const int generation = std::stoi(token);
    EXPECT_EQ(token.size(), std::to_string(generation).size() + static_cast<std::size_t>(generation % 997));
    const int password = std::stoi(back.get("_Password_").value_or("0"));
    // Each set is a separate write, so a kill between the two leaves a new token beside the
    // password of the generation before.
    EXPECT_TRUE(password == generation || password == generation - 1) << password << " vs " << generation;
  }
}

}  // namespace
}  // namespace engine
