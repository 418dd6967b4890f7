// shell_run.h — one run of the app in a test: its own folders, an App on the virtual clock,
// the boot and main scenes, a captured log and the status texts as they appeared.
//
//   ShellFolders       persistent, install package and resources folders in a temp folder
//   publish_demo       the demo content published into a package and a release folder
//   ShellRun           an App with the launcher's types; start(), step_until(), what it saw
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "tests/tools/test_support.h"

namespace shell_test {

// ---- Folders and content ------------------------------------------------------------

struct ShellFolders {
  ShellFolders();

  tools::test::TempDir temp;         // removed at the end
  std::filesystem::path root;        // temp's folder
  std::filesystem::path persistent;  // the app's persistent data folder
  std::filesystem::path package;     // the install package (streaming assets)
  std::filesystem::path resources;   // built-in resources (cfg.asset)
  std::filesystem::path release;     // the release root the server serves
};

using tools::test::read_file;
using tools::test::write_file;

// A content folder: the example launcher (prefab and texts), hotfix.dll and .pdb and
// the given bundles ("name.ab" -> bytes).
void write_content(const std::filesystem::path& folder,
                   const std::vector<std::pair<std::string, std::string>>& bundles);
// shell-publish's work for app version 12 of falcon0704/release/def; empty path skips it.
void publish(const std::filesystem::path& content, const std::filesystem::path& package,
             const std::filesystem::path& release_root);
// Writes cfg.asset pointing at https://127.0.0.1:port (port 0: no server used).
void write_config(const std::filesystem::path& resources, int port);

// ---- A run of the app ------------------------------------------------------------------

class ShellRun {
 public:
  // Facts: the folders, app version 12, Android, the given language; the test CA trusted.
  // Without trust_test_ca only the system's CAs are trusted.
  explicit ShellRun(const ShellFolders& folders,
                    engine::SystemLanguage language = engine::SystemLanguage::kChineseSimplified,
                    bool trust_test_ca = true);
  ~ShellRun();

  engine::App& app() { return *app_; }
  engine::World& world() { return app_->world(); }
  engine::DeviceFacts& facts() { return app_->facts(); }
  engine::CaptureSink& log() { return *log_; }

  // Loads the main scene and the boot scene (whose Starter runs in the first frame).
  void start();
  // Steps frames of dt virtual seconds (letting real time pass for the network) until
  // done() holds; false when max_seconds of virtual time passed first.
  bool step_until(const std::function<bool()>& done, double max_seconds = 60, double dt = 0.05);
  void step_for(double seconds, double dt = 0.05);

  bool handed_off();
  std::string status();  // the status line now
  // The launcher is up and its status line shows this text (a bare comparison of status()
  // with text() also holds before the launcher exists, when both are empty).
  bool shows(int text_id);
  const std::vector<std::string>& statuses() const { return statuses_; }  // distinct, in order
  bool saw_status(const std::string& text) const;
  std::vector<std::string> banners() const;  // titles of the banner lines, in order
  // A launcher text in the run's language; before the controller exists, a marker that no
  // status line equals (the status is then empty), so waiting for a text never ends early.
  std::string text(int id) const;

 private:
  void record_status();

  std::shared_ptr<engine::CaptureSink> log_;
  std::unique_ptr<engine::ScopedLogSink> sink_;
  std::unique_ptr<engine::App> app_;
  std::vector<std::string> statuses_;
};

// The test CA of the release tool tests.
std::filesystem::path test_ca_file();

}  // namespace shell_test
