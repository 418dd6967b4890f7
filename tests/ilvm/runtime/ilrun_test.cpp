/*
 * Runs the ilrun executable as a child process and checks what a shell user would see: the exit
 * status and the printed text. Each test passes a command line to run_ilrun and inspects the
 * Outcome it returns. The tests expect status 0 for help, 2 for bad usage or unreadable files, and
 * 1 when the program itself fails.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/ilvm/runtime/fixture.h"

namespace {

struct Outcome {
  // Stays -1 when the pipe cannot be opened or the child does not exit normally, for example when
  // a signal ends it.
  int status = -1;
  std::string output;  // standard output and error
};

Outcome run_ilrun(const std::string& args) {
  Outcome r;
  // The shell splits args into words, and 2>&1 folds the error stream into the one pipe that popen
  // reads.
  const std::string cmd = std::string(ILRUN_PATH) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  const int s = pclose(p);
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}

const std::string kFixtures = ILVM_FIXTURES;

TEST(Ilrun, HelpAndUsage) {
  Outcome r = run_ilrun("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("usage: ilrun"), std::string::npos);
  EXPECT_EQ(run_ilrun("").status, 2);
}

TEST(Ilrun, BadFilesExitNonZeroWithAMessage) {
  const std::string truncated = ::testing::TempDir() + "/truncated.exe";
  {
    std::vector<uint8_t> bytes = fixture_bytes("throws.exe");
    // The temporary stream closes at the end of this statement, so the 300 bytes are on disk
    // before ilrun opens the file.
    std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 300);
  }
  for (const std::string& path : {kFixtures + "/missing.exe", truncated, std::string("/dev/null")}) {
    Outcome r = run_ilrun(path);
    EXPECT_EQ(r.status, 2) << path << ": " << r.output;
    EXPECT_NE(r.output.find("ilrun: cannot"), std::string::npos) << r.output;
  }
}

TEST(Ilrun, UncaughtExceptionPrintsTypeMessageAndStack) {
  Outcome r = run_ilrun(kFixtures + "/throws.exe");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("System.ArgumentException: deep failure"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("at Throws.Deep"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("throws.cs:"), std::string::npos) << r.output;
}

TEST(Ilrun, UnboundMemberNamesItAndExitsNonZero) {
  Outcome r = run_ilrun(kFixtures + "/unbound.exe");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("before"), std::string::npos);
  EXPECT_NE(r.output.find("System.IO.File::Exists(System.String)"), std::string::npos) << r.output;
}

}  // namespace
