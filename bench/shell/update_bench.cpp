// The update flow's heavy parts, each beside a standard tool on the same data in the same run:
//   manifest comparison: 200 installed files, 500 MB in all, hashed by the flow's comparison
//                        (GetUpdateFileListed) against sha1sum over the same files
//   download:            one 200 MB file through the whole flow from shell-server over TLS on
//                        loopback (digest on the way, temp file, rename) against curl, with
//                        the peak resident memory of this process; once in this process on
//                        the virtual clock, once as the `shell` program with its 60 Hz frame
//                        loop (start to hand-off, so it includes the flow's one-second
//                        "check passed" wait), with the program's peak resident memory
// Run by hand (writes 700 MB under the temp folder): build-x/bench/shell/shell_update_bench;
// SHELL_BENCH_PROGRAM=path runs that `shell` build instead of this tree's, to compare two.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "shell/boot/sha1_digest.h"
#include "shell/updater/version_updater.h"
#include "tests/shell/support/shell_run.h"
#include "tests/tools/test_support.h"

namespace {

namespace fs = std::filesystem;
using shell_test::ShellFolders;
using shell_test::ShellRun;

constexpr int kFiles = 200;
constexpr std::size_t kFileBytes = 500u * 1024 * 1024 / kFiles;
constexpr std::size_t kDownloadBytes = 200u * 1024 * 1024;

void write_random(const fs::path& path, std::size_t bytes, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> block(1 << 16);
  std::ofstream out(path, std::ios::binary);
  for (std::size_t written = 0; written < bytes;) {
    for (auto& word : block) word = static_cast<std::uint32_t>(random());
    const std::size_t n = std::min(bytes - written, block.size() * sizeof(std::uint32_t));
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    written += n;
  }
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// 200 installed files and a manifest naming each with its digest.
struct InstalledFiles {
  ShellFolders folders;
  std::string manifest;
  InstalledFiles() {
    fs::create_directories(folders.persistent);
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "bundle" + std::to_string(i);
      const fs::path file = folders.persistent / (name + ".ab");
      write_random(file, kFileBytes, static_cast<std::uint32_t>(i));
      manifest += name + "|" + Coldfix::Sha1OfFile(file.string()).value() + "|2.5|ab@\r\n";
    }
  }
};

InstalledFiles& installed() {
  static InstalledFiles files;
  return files;
}

void BM_ManifestComparison(benchmark::State& state) {
  auto& files = installed();
  shell_test::write_config(files.folders.resources, 0);
  ShellRun run(files.folders);
  auto& updater = *run.world().create_object("VersionUpdater").add_component<Coldfix::VersionUpdater>();
  for (auto _ : state) benchmark::DoNotOptimize(updater.GetUpdateFileListed(files.manifest));
  if (updater.totalSizeMb() != 0) state.SkipWithError("a file was queued");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles *
                          static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(BM_ManifestComparison)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Sha1sumSameFiles(benchmark::State& state) {
  auto& files = installed();
  const std::string command = "sha1sum " + (files.folders.persistent / "*.ab").string() + " > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("sha1sum failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles *
                          static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(BM_Sha1sumSameFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A release with one 200 MB file, served by shell-server in a child process.
struct BigRelease {
  ShellFolders folders;
  std::unique_ptr<tools::test::ChildProcess> server;
  int port = 0;
  BigRelease() {
    shell_test::write_content(folders.root / "package-content", {});
    shell_test::publish(folders.root / "package-content", folders.package, {});
    shell_test::write_content(folders.root / "release-content", {});
    write_random(folders.root / "release-content" / "big_pack.ab", kDownloadBytes, 7);
    shell_test::publish(folders.root / "release-content", {}, folders.release);
    shell_test::write_file(folders.root / "server.settings", "");
    const fs::path certs = shell_test::test_ca_file().parent_path();
    server = std::make_unique<tools::test::ChildProcess>(
        SHELL_SERVER_PROGRAM,
        std::vector<std::string>{"--root", folders.release.string(), "--settings",
                                 (folders.root / "server.settings").string(), "--cert", (certs / "server.pem").string(),
                                 "--key", (certs / "server.key").string(), "--port", "0", "--threads", "4"});
    const std::string line = server->wait_for("listening on");
    const auto colon = line.rfind(':', line.find(", serving"));
    port = std::atoi(line.c_str() + colon + 1);
    shell_test::write_config(folders.resources, port);
  }
};

BigRelease& big_release() {
  static BigRelease release;
  return release;
}

void BM_DownloadThroughTheFlow(benchmark::State& state) {
  auto& release = big_release();
  const double before = peak_rss_mb();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(release.folders.persistent);
    ShellRun run(release.folders);
    run.start();
    state.ResumeTiming();
    if (!run.step_until([&] { return run.handed_off(); }, 600, 0.001)) state.SkipWithError("no hand-off");
  }
  state.counters["peak_rss_mb"] = peak_rss_mb();
  state.counters["peak_rss_before_mb"] = before;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kDownloadBytes));
}
BENCHMARK(BM_DownloadThroughTheFlow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DownloadThroughTheShellProgram(benchmark::State& state) {
  auto& release = big_release();
  const auto& folders = release.folders;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folders.persistent);
    state.ResumeTiming();
    const char* program = std::getenv("SHELL_BENCH_PROGRAM");
    tools::test::ChildProcess shell(
        program != nullptr ? program : SHELL_PROGRAM,
        {"--resources", folders.resources.string(), "--stop-after-handoff", "--seconds", "600",
         "--persistent-data-path=" + folders.persistent.string(), "--streaming-assets-path=" + folders.package.string(),
         "--app-version=12", "--platform=android", "--setting=trusted_ca_file=" + shell_test::test_ca_file().string()});
    while (!shell.wait_for("").empty()) {
    }
    if (shell.wait_exit() != 0) state.SkipWithError("the shell stopped before the hand-off");
  }
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  state.counters["shell_peak_rss_mb"] = static_cast<double>(children.ru_maxrss) / 1024.0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kDownloadBytes));
}
BENCHMARK(BM_DownloadThroughTheShellProgram)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_CurlSameFile(benchmark::State& state) {
  auto& release = big_release();
  const std::string command = "curl -s --cacert " + shell_test::test_ca_file().string() +
                              " -o /dev/null https://127.0.0.1:" + std::to_string(release.port) +
                              "/falcon0704/release/def/android/ver12/big_pack.ab";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kDownloadBytes));
}
BENCHMARK(BM_CurlSameFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
