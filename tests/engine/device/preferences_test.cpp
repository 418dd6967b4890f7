/*
 * Checks the preferences store through its public calls against real files in a folder made for
 * the test. Values are set in one store object, written by save(), and read back by a second
 * object on the same path, so what is compared has gone through the disk. The later tests put
 * damaged bytes, a folder, a fifo or a locked file in the way, and the last one kills a writing
 * process. They share a pattern: a bad file is reported, the store starts empty, and the next save
 * works again.
 */
#include "engine/device/preferences.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/device/folder_test.h"

namespace engine {
namespace {

class PreferencesTest : public FolderTest {
 protected:
  std::filesystem::path file() const { return folder_ / "prefs.bin"; }

  // Opens a second store on the same path, so it sees what save() wrote and nothing that `prefs`
  // in the calling test still holds in memory. It uses EXPECT because the ASSERT macros return
  // without a value and need a void function. A file that is missing or corrupt therefore marks
  // the test failed but still hands back a store.
  Preferences reloaded() const {
    Preferences prefs(file());
    EXPECT_EQ(prefs.load().file, PreferencesFile::kLoaded);
    return prefs;
  }
};

TEST_F(PreferencesTest, TypedValuesSurviveSaveAndLoad) {
  Preferences prefs(file());
  EXPECT_EQ(prefs.load().file, PreferencesFile::kMissing);
  prefs.set_int("_LanguageId_", -7);
  prefs.set_int("max", std::numeric_limits<std::int32_t>::max());
  prefs.set_float("volume", 0.1F);
  prefs.set_float("nan", std::numeric_limits<float>::quiet_NaN());
  prefs.set_string("_ServerVersion_", "13.2.7");
  // The explicit length of 5 keeps the bytes after the NUL; built from the literal alone, the
  // string would end after "a". The 0xff byte is not valid UTF-8, so the format has to carry
  // strings as plain bytes.
  prefs.set_string("bytes", std::string("a\0\xff=\n", 5));
  prefs.set_string("", "empty key");
  ASSERT_TRUE(prefs.save());

  const Preferences back = reloaded();
  // Seven sets with seven different keys, the empty one included.
  EXPECT_EQ(back.size(), 7U);
  EXPECT_EQ(back.get_int("_LanguageId_", -1), -7);
  EXPECT_EQ(back.get_int("max"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(back.get_float("volume"), 0.1F);
  // NaN is unequal to itself, so EXPECT_EQ would fail here even after a perfect round trip.
  EXPECT_TRUE(std::isnan(back.get_float("nan")));
  EXPECT_EQ(back.get_string("_ServerVersion_"), "13.2.7");
  EXPECT_EQ(back.get_string("bytes"), std::string("a\0\xff=\n", 5));
  EXPECT_EQ(back.get_string(""), "empty key");
}

TEST_F(PreferencesTest, MissingOrOtherTypeGivesFallback) {
  Preferences prefs(file());
  EXPECT_EQ(prefs.get_int("_PrefVersion_0823"), 0);
  EXPECT_EQ(prefs.get_int("_LanguageId_", -1), -1);
  prefs.set_string("k", "5");
  // The string "5" is not converted to a number: a getter of another type returns its fallback,
  // here 9, just as for a missing key.
  EXPECT_EQ(prefs.get_int("k", 9), 9);
  EXPECT_EQ(prefs.get_float("k", 2.5F), 2.5F);
  prefs.set_int("k", 5);  // a set replaces the type too
  EXPECT_EQ(prefs.get_int("k", 9), 5);
  EXPECT_EQ(prefs.get_string("k", "none"), "none");
  EXPECT_TRUE(prefs.has_key("k"));
}

TEST_F(PreferencesTest, DeleteReachesTheFileOnlyAfterSave) {
  Preferences prefs(file());
  prefs.set_int("a", 1);
  prefs.set_int("b", 2);
  ASSERT_TRUE(prefs.save());

  prefs.delete_key("a");
  // Deleting a key that was never set has to be harmless; the save below must still succeed.
  prefs.delete_key("never-set");
  EXPECT_FALSE(prefs.has_key("a"));
  // The deletion has so far changed the memory of `prefs` alone, so a fresh load still finds "a"
  // from the first save.
  EXPECT_TRUE(reloaded().has_key("a"));
  ASSERT_TRUE(prefs.save());
  EXPECT_FALSE(reloaded().has_key("a"));
  EXPECT_TRUE(reloaded().has_key("b"));

  prefs.delete_all();
  ASSERT_TRUE(prefs.save());
  // An emptied store still writes a file: reloaded() expects kLoaded, so a save that removed the
  // file instead would fail here.
  EXPECT_EQ(reloaded().size(), 0U);
}

TEST_F(PreferencesTest, DamagedFileIsReportedOnceMovedAsideAndReplaced) {
  Preferences prefs(file());
  prefs.set_string("_Token_", "abc");
  ASSERT_TRUE(prefs.save());
  std::string good;
  {
    std::ifstream in(file(), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  struct Damage {
    const char* what;
    std::string bytes;
  };
  std::string flipped = good;
  // Flips one bit in the middle byte. The length stays right, so the damage can be noticed from
  // the content alone.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x20);
  const Damage cases[] = {
      {"empty", ""},
      {"text", "hello=world\n"},
      {"cut short", good.substr(0, good.size() - 3)},
      {"one bit flipped", flipped},
      {"trailing bytes", good + "x"},
  };
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.what);
    // Clears what the previous case moved aside; otherwise the exists() check below could pass on
    // an old file.
    std::filesystem::remove(folder_ / "prefs.bin.damaged");
    {
      // The inner block closes the stream, which flushes the bytes to disk before load() reads
      // them.
      std::ofstream out(file(), std::ios::binary | std::ios::trunc);
      out << damage.bytes;
    }
    Preferences damaged(file());
    // A value set before the load shows that a failed load also empties the store: size() must be
    // 0 afterwards, not 1.
    damaged.set_int("stale", 1);
    const auto log = std::make_shared<CaptureSink>();
    const ScopedLogSink capture(log);
    const PreferencesLoad load = damaged.load();
    EXPECT_EQ(load.file, PreferencesFile::kCorrupt);
    EXPECT_NE(load.message.find("prefs.bin"), std::string::npos) << load.message;
    EXPECT_EQ(damaged.size(), 0U);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "prefs.bin.damaged"));
    // A second load finds no file any more: the fault is reported once.
    EXPECT_EQ(damaged.load().file, PreferencesFile::kMissing);
    // Counted after both loads, so a second report for the same damage would give 2.
    EXPECT_EQ(log->count(LogLevel::error), 1U);
    EXPECT_TRUE(log->contains(LogLevel::error, load.message));
    damaged.set_int("fresh", 2);
    ASSERT_TRUE(damaged.save());
    EXPECT_EQ(reloaded().get_int("fresh"), 2);
  }
}

TEST_F(PreferencesTest, RefusedSaveReportsAndLeavesNoTemporaryFile) {
  // The parent folder does not exist and save() must not create it; the error has to name the path
  // so that a log reader can find the cause.
  Preferences missing_folder(folder_ / "no-such-folder" / "prefs.bin");
  missing_folder.set_int("k", 1);
  const WriteResult saved = missing_folder.save();
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().find("no-such-folder"), std::string::npos) << saved.error();

  // The final rename fails when a folder holds the name: the store's file is never half-made.
  std::filesystem::create_directories(file() / "occupied");
  Preferences blocked(file());
  blocked.set_int("k", 2);
  ASSERT_FALSE(blocked.save());
  // The one entry is the folder "prefs.bin" itself. A temporary file left by the refused save
  // would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
}

TEST_F(PreferencesTest, CleanUpRemovesOnlyTemporaryFilesOfSavesCutShortAndSavesListNothing) {
  const std::filesystem::path left = folder_ / ".prefs.bin.Ab12Cd";  // as a killed save leaves it
  // Near misses that must stay: a suffix of four characters where the leftover has six, the
  // temporary file of another store, and a file with an unrelated name.
  const std::filesystem::path others[] = {folder_ / ".prefs.bin.kept", folder_ / ".other.bin.Ab12Cd",
                                          folder_ / "notes.txt"};
  // Each unnamed stream creates its file, writes and closes it within the one statement.
  for (const auto& path : {left, others[0], others[1], others[2]}) std::ofstream(path) << "x";
  Preferences prefs(file());
  EXPECT_EQ(prefs.remove_save_leftovers(), 1);
  EXPECT_FALSE(std::filesystem::exists(left));
  for (const auto& path : others) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  // Saves leave the folder alone: the app cleans once per start.
  std::ofstream(left) << "x";
  prefs.set_int("k", 1);
  ASSERT_TRUE(prefs.save());
  EXPECT_TRUE(std::filesystem::exists(left));
  EXPECT_EQ(reloaded().get_int("k"), 1);
}

// Whatever stands where the file should be, or however its read fails, the store starts
// empty, the fault is logged once, and the next save succeeds.
TEST_F(PreferencesTest, UnreadableFileIsRecoveredAsADamagedOne) {
  struct Obstacle {
    const char* what;
    const char* message;
    void (*make)(const std::filesystem::path&);
  };
  const Obstacle cases[] = {
      {"folder", "is a folder",
       [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "inside"); }},
      {"fifo", "not a regular file", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const Obstacle& obstacle : cases) {
    SCOPED_TRACE(obstacle.what);
    // remove_all rather than remove, because an obstacle can be a folder with something inside.
    // The same holds for the copy moved aside by the case before.
    std::filesystem::remove_all(file());
    std::filesystem::remove_all(folder_ / "prefs.bin.damaged");
    obstacle.make(file());
    const auto log = std::make_shared<CaptureSink>();
    const ScopedLogSink capture(log);
    Preferences prefs(file());
    const PreferencesLoad load = prefs.load();
    EXPECT_EQ(load.file, PreferencesFile::kCorrupt);
    EXPECT_NE(load.message.find(obstacle.message), std::string::npos) << load.message;
    EXPECT_EQ(log->count(LogLevel::error), 1U);
    prefs.set_int("fresh", 3);
    ASSERT_TRUE(prefs.save());
    EXPECT_EQ(reloaded().get_int("fresh"), 3);
  }
  if (::geteuid() != 0) {  // the superuser reads any file
    std::filesystem::remove_all(file());
    std::ofstream(file()) << "x";
    // Without any permission the open itself fails, and that must count as corrupt, not as
    // missing.
    std::filesystem::permissions(file(), std::filesystem::perms::none);
    Preferences prefs(file());
    EXPECT_EQ(prefs.load().file, PreferencesFile::kCorrupt);
  }
}

// A child saves generation after generation of 200 keys; killed at an arbitrary moment, the
// file must hold one complete generation, never a mix or a torn write.
TEST_F(PreferencesTest, SurvivesAProcessKilledDuringSave) {
  constexpr int kKeys = 200;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Removes the file of the round before, so the wait below cannot be satisfied by an old
    // generation.
    std::filesystem::remove(file());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this loop normally. It ends by SIGKILL or by _exit(3), which skips
    // the test framework's cleanup in the copied process; after an _exit, kill_writer fails
    // because no signal ended the child.
    if (child == 0) {
      Preferences prefs(file());
      for (std::int32_t generation = 1;; ++generation) {
        for (int k = 0; k < kKeys; ++k) prefs.set_int("key" + std::to_string(k), generation);
        prefs.set_int("generation", generation);
        // The padding changes the file's length from save to save, so a mix of two generations
        // would also show in the size. Generation 5000 gives 5000 % 4096 = 904 characters.
        prefs.set_string("padding", std::string(static_cast<std::size_t>(generation % 4096), 'p'));
        if (!prefs.save()) ::_exit(3);
      }
    }
    // Wait until a few saves have landed, then kill in the middle of the loop.
    for (int tries = 0; tries < 2000; ++tries) {
      Preferences probe(file());
      // Rounds 0, 1 and 2 wait for a generation above 3, 8 and 13. The number of tries is bounded,
      // so a child that makes no progress cannot hang the test.
      if (probe.load().file == PreferencesFile::kLoaded && probe.get_int("generation") > 3 + round * 5) break;
      ::usleep(1000);
    }
    // The delays are 500, 2200 and 3900 microseconds, to hit different points of a save. The macro
    // is needed because a fatal failure inside a helper returns from the helper alone and would
    // let the test run on.
    ASSERT_NO_FATAL_FAILURE(kill_writer(child, static_cast<useconds_t>(500 + round * 1700)));

    const Preferences back = reloaded();
    const std::int32_t generation = back.get_int("generation");
    EXPECT_GT(generation, 0);
    // All 200 keys must carry the number stored under "generation"; a single older or newer value
    // would prove a mixed file.
    for (int k = 0; k < kKeys; ++k) ASSERT_EQ(back.get_int("key" + std::to_string(k)), generation) << k;
    EXPECT_EQ(back.get_string("padding").size(), static_cast<std::size_t>(generation % 4096));
  }
}

}  // namespace
}  // namespace engine
