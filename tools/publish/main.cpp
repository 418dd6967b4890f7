// shell-publish: writes the install package and the server's release folder from
// a content folder, and checks written folders.
#include <iostream>
#include <string>

#include "tools/publish/bundle.h"
#include "tools/publish/check.h"
#include "tools/publish/content.h"
#include "tools/publish/publish.h"

namespace {

constexpr const char* kHelp =
    R"(usage: shell-publish build --content DIR --settings FILE [--package DIR] [--release ROOT]
       shell-publish bundle --assets DIR --out FILE
       shell-publish check DIR
       shell-publish --help

build   reads the content folder and writes
          --package DIR   the install package's streaming-assets folder: every
                          content file (hotfix.dll as hotfix.ab), the launcher
                          bundle versionupdater.ab and the file list ablist.txt
          --release ROOT  the release folder the server serves, under
                          ROOT/<server_version>/<branch>/<channel>/android/ver<app_version>,
                          with every file and the manifest manifest.txt
        Content folder: content files at the top (asset bundles, hotfix.dll,
        hotfix.pdb, ...; plain lower-case names "name.ext", no two that differ
        only by extension) and launcher/ with VersionUpdater.prefab and the
        assets it uses.
        Settings file ("key = value"): server_version, branch, channel, app_version.
bundle  packs every file below the assets folder into one asset bundle FILE: each
        named by its path there without the extension (beacon/001.jpg is the
        sprite "beacon/001"), its kind from the extension (.prefab, .asset, .png,
        .jpg, .anim, .controller, .txt, ...); prefabs and data assets must be JSON
check   verifies a release folder (manifest.txt) or a package (ablist.txt):
        every listed file present with its digest and size, nothing unlisted.
        Exit status 1 when a problem is found.
)";

// Status 2 marks a wrong command line, while fail() gives 1 for a command that was understood but
// did not succeed.
int usage_error(const std::string& message) {
  std::cerr << "shell-publish: " << message << "\n(see shell-publish --help)\n";
  return 2;
}

int fail(const std::string& message) {
  std::cerr << "shell-publish: " << message << "\n";
  return 1;
}

// Progress goes to stderr like the errors, which leaves stdout to the help text.
void progress(std::string_view line) { std::cerr << "shell-publish: " << line << "\n"; }

// Reads option and value pairs from argv[2] on, then runs settings, content scan and publish in
// that order. Settings and content are both checked before publish touches an output folder, so a
// bad input costs no writing.
int run_build(int argc, char** argv) {
  std::filesystem::path content_dir;
  std::filesystem::path settings_path;
  tools::PublishTargets targets;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // This test runs before the option name is looked at, so an unknown option in last place is
    // reported as missing its value.
    if (i + 1 >= argc) return usage_error("missing value after " + arg);
    // Advancing i here consumes the value, and the loop's own ++i then lands on the next option.
    // An option given twice keeps its last value.
    const std::string value = argv[++i];
    if (arg == "--content")
      content_dir = value;
    else if (arg == "--settings")
      settings_path = value;
    else if (arg == "--package")
      targets.package = value;
    else if (arg == "--release")
      targets.release_root = value;
    else
      return usage_error("unknown option " + arg);
  }
  if (content_dir.empty() || settings_path.empty()) return usage_error("build needs --content and --settings");
  if (!targets.package && !targets.release_root) return usage_error("build needs --package, --release or both");
  const auto settings = tools::load_publish_settings(settings_path);
  if (!settings) return fail(settings.error());
  progress("reading " + content_dir.string());
  const auto content = tools::scan_content(content_dir);
  if (!content) return fail(content.error());
  const auto report = tools::publish(content.value(), settings.value(), targets, progress);
  if (!report) return fail(report.error());
  // The count is of manifest entries, even when just a package is written: hotfix.dll, hotfix.pdb
  // and ui.ab give 3, namely hotfix, ui and the launcher bundle, because the debug file is left
  // out.
  progress("done: " + std::to_string(report->entries.size()) + " files listed");
  return 0;
}

// Parses its options the same way as run_build, but needs both of them. It collects the assets
// first and writes the bundle in a single call, without the offset argument that publish passes
// for the launcher bundle.
int run_bundle(int argc, char** argv) {
  std::filesystem::path assets_dir;
  std::filesystem::path out;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return usage_error("missing value after " + arg);
    const std::string value = argv[++i];
    if (arg == "--assets")
      assets_dir = value;
    else if (arg == "--out")
      out = value;
    else
      return usage_error("unknown option " + arg);
  }
  if (assets_dir.empty() || out.empty()) return usage_error("bundle needs --assets and --out");
  const auto assets = tools::scan_asset_folder(assets_dir);
  if (!assets) return fail(assets.error());
  // An empty folder scans without error, so it is refused here rather than written out as a bundle
  // with no assets.
  if (assets->empty()) return fail("no asset files in " + assets_dir.string());
  if (auto written = tools::write_bundle(assets.value(), out); !written) return fail(written.error());
  progress("wrote " + out.string() + " with " + std::to_string(assets->size()) + " assets");
  return 0;
}

// Separates two kinds of failure: a list that cannot be read or parsed ends in fail(), while
// problems in a readable folder are all printed before the summary. Both give status 1, and a
// wrong argument count gives 2.
int run_check(int argc, char** argv) {
  if (argc != 3) return usage_error("check needs exactly one folder");
  const auto report = tools::check_folder(argv[2], progress);
  if (!report) return fail(report.error());
  for (const auto& problem : report->problems) std::cerr << "shell-publish: problem: " << problem << "\n";
  progress(std::to_string(report->checked) + " entries of " + report->list + " checked, " +
           std::to_string(report->problems.size()) + " problems");
  return report->ok() ? 0 : 1;
}

}  // namespace

// Picks the command from argv[1] and passes argc and argv on unshifted, which is why the option
// loops start at index 2. With no argument the command is empty and ends in the usage error at the
// bottom.
int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kHelp;
    return 0;
  }
  if (command == "build") return run_build(argc, argv);
  if (command == "bundle") return run_bundle(argc, argv);
  if (command == "check") return run_check(argc, argv);
  return usage_error(command.empty() ? "give a command: build, bundle or check" : "unknown command " + command);
}
