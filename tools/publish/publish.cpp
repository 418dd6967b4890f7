/*
 * Writes the install package, the release folder or both from a scanned Content. publish stages
 * each requested folder as a StagedFolder, builds the launcher bundle once, then hashes and copies
 * the content files while collecting the entries for the two lists. The list file goes in last,
 * and commit() then swaps the staged folder into its final place. Any error before that returns
 * early, and the StagedFolder destructor removes the partial folder. Settings are loaded
 * separately and decide just the release path.
 */
#include "tools/publish/publish.h"

#include <charconv>
#include <fstream>

#include "shell/boot/bundle_offset.h"
#include "tools/release/digest.h"
#include "tools/release/settings_file.h"
#include "tools/release/release_paths.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// A folder written as "<final>.partial" and renamed into place by commit().
// The folder it replaces must be empty or one written before (it holds `list`):
// the swap deletes the old folder whole, whatever else it holds.
class StagedFolder {
 public:
  // Accepts a final path that does not exist, an empty folder, or a folder that holds the list
  // file; a plain file or any other filled folder is refused before anything is created.
  static Result<StagedFolder> create(const fs::path& final_path, std::string_view list) {
    std::error_code error;
    if (fs::exists(final_path, error) &&
        (!fs::is_directory(final_path, error) ||
         (!fs::is_empty(final_path, error) && !fs::exists(final_path / list, error)))) {
      return Error{final_path.string() + " is neither empty nor a folder shell-publish wrote (no " + std::string(list) +
                   "); it would be replaced whole, so give a new or empty folder"};
    }
    StagedFolder staged;
    staged.final_ = final_path;
    // The suffix is appended to the path text, so "out" is staged as "out.partial" in the same
    // parent, where a rename can put it in place without copying.
    staged.partial_ = fs::path(final_path.string() + ".partial");
    // An interrupted run may have left a partial folder behind; its stale files would otherwise
    // end up in the new output.
    fs::remove_all(staged.partial_, error);
    fs::create_directories(staged.partial_, error);
    if (error) return Error{"cannot create " + staged.partial_.string() + ": " + error.message()};
    return staged;
  }
  // Exactly one object may own the partial folder. Marking the source as done keeps its destructor
  // from deleting the folder on the way out of create() and into the optional in publish.
  StagedFolder(StagedFolder&& other) noexcept
      : final_(std::move(other.final_)), partial_(std::move(other.partial_)), done_(other.done_) {
    other.done_ = true;
  }
  // Assigning over a live object would lose the path of a partial folder it still has to remove.
  StagedFolder& operator=(StagedFolder&&) = delete;
  // Cleans up after every early return; a committed or moved-from object has done_ set and leaves
  // the disk alone.
  ~StagedFolder() {
    std::error_code ignored;
    if (!done_) fs::remove_all(partial_, ignored);
  }

  const fs::path& path() const { return partial_; }

  // Swaps in three steps: the current folder moves to "<final>.old", the partial one takes its
  // place, and the old one is deleted last. Until that delete, the previous output still exists
  // and can be put back.
  Result<Done> commit() {
    const fs::path old(final_.string() + ".old");
    std::error_code error;
    fs::remove_all(old, error);
    if (fs::exists(final_)) fs::rename(final_, old, error);
    // Any earlier ".old" was removed above, so one that exists now without an error is the folder
    // just moved aside.
    const bool moved_old = !error && fs::exists(old);
    if (!error) fs::rename(partial_, final_, error);
    if (error) {
      std::error_code ignored;
      // The rollback uses its own error code so that the message below still reports why the swap
      // failed.
      if (moved_old) fs::rename(old, final_, ignored);
      return Error{"cannot move " + partial_.string() + " to " + final_.string() + ": " + error.message()};
    }
    // The new folder is in place from here on, so trouble deleting the old one no longer fails the
    // commit.
    done_ = true;
    fs::remove_all(old, error);
    return Done{};
  }

 private:
  StagedFolder() = default;
  fs::path final_;
  fs::path partial_;
  bool done_ = false;
};

// Builds a list entry from the file's bytes on disk. Name and extension come from the caller, so
// the result does not depend on what the file is called at path.
Result<ManifestEntry> entry_for(const fs::path& path, const SplitName& split) {
  auto digest = sha1_file_hex(path);
  if (!digest) return Error{digest.error()};
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) return Error{"cannot size " + path.string()};
  return ManifestEntry{split.name, digest.value(), format_size_mb(size), split.ext};
}

Result<Done> write_launcher_bundle(const Content& content, const fs::path& path) {
  // A launcher that cannot be parsed stops every start before any screen shows.
  const auto offset = Coldfix::OffsetEncyptLength(std::string_view(kLauncherPrefab));
  // The offset is computed from the prefab name with the shell's own function, so changing
  // kLauncherPrefab can change the bundle's layout too. No result means offset 0.
  return write_bundle(content.launcher, path, offset.value_or(0));
}

// Binary mode keeps the "\r\n" in the lists as written on every platform. Closing before the test
// matters, because buffered text may fail to reach the disk only at that point.
Result<Done> write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) return Error{"cannot write " + path.string()};
  return Done{};
}

Result<Done> copy_into(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) return Error{"cannot copy " + from.string() + " to " + to.string() + ": " + error.message()};
  return Done{};
}

std::string step(std::size_t at, std::size_t total) {
  return "[" + std::to_string(at) + "/" + std::to_string(total) + "] ";
}

}  // namespace

Result<PublishSettings> load_publish_settings(const fs::path& path) {
  auto file = read_settings_file(path);
  if (!file) return Error{file.error()};
  const auto where = path.string() + ": ";
  // Unknown keys are refused, so a misspelled setting gives an error instead of being ignored.
  if (auto known = file->only({"server_version", "branch", "channel", "app_version"}); !known) {
    return Error{where + known.error()};
  }
  PublishSettings settings;
  // These three become folder names in the release path, so a missing value or one that is not a
  // plain segment is refused.
  for (auto [key, field] : {std::pair{"server_version", &settings.server_version},
                            std::pair{"branch", &settings.branch}, std::pair{"channel", &settings.channel}}) {
    const auto value = file->get(key);
    if (!value || !plain_segment(*value)) {
      return Error{where + "setting " + key + " must be a plain folder name (letters, digits, '_', '-', '.')"};
    }
    *field = *value;
  }
  const auto version = file->get("app_version").value_or("");
  // The whole text must be consumed: "12a" stops at the "a" and fails, a missing setting is parsed
  // as "" and fails, and a number too large for 32 bits sets code.
  const auto [end, code] = std::from_chars(version.data(), version.data() + version.size(), settings.app_version);
  if (code != std::errc{} || end != version.data() + version.size() || settings.app_version < 0) {
    return Error{where + "setting app_version must be a whole number >= 0"};
  }
  return settings;
}

fs::path release_folder_of(const fs::path& root, const PublishSettings& settings) {
  return release_folder(root, settings.server_version, settings.branch, settings.channel, settings.app_version);
}

Result<PublishReport> publish(const Content& content, const PublishSettings& settings, const PublishTargets& targets,
                              const Progress& progress) {
  if (!targets.package && !targets.release_root) return Error{"nothing to write: give a package or release folder"};
  std::optional<StagedFolder> package;
  std::optional<StagedFolder> release;
  PublishReport report;
  // Both folders are staged before any hashing or copying, so a refused target is reported before
  // the slow work begins.
  if (targets.package) {
    auto staged = StagedFolder::create(*targets.package, kPackageFileList);
    if (!staged) return Error{staged.error()};
    package.emplace(std::move(staged.value()));
  }
  if (targets.release_root) {
    report.release = release_folder_of(*targets.release_root, settings);
    auto staged = StagedFolder::create(*report.release, kManifestFile);
    if (!staged) return Error{staged.error()};
    release.emplace(std::move(staged.value()));
  }
  // The check at the top guarantees at least one staged folder. With both, the bundle is built in
  // the package and copied to the release, so the two hold identical bytes.
  const auto& first = package ? package->path() : release->path();

  progress("building " + std::string(kLauncherBundle) + " from " + std::to_string(content.launcher.size()) +
           " launcher assets");
  const auto bundle_path = first / kLauncherBundle;
  if (auto built = write_launcher_bundle(content, bundle_path); !built) return Error{built.error()};
  auto bundle_entry = entry_for(bundle_path, SplitName{"versionupdater", "ab"});
  if (!bundle_entry) return Error{bundle_entry.error()};
  if (package && release) {
    if (auto copied = copy_into(bundle_path, release->path() / kLauncherBundle); !copied) return Error{copied.error()};
  }

  std::vector<ManifestEntry> package_entries;
  const auto total = content.files.size();
  for (std::size_t i = 0; i < total; ++i) {
    const auto& file = content.files[i];
    progress(step(i + 1, total) + file.file_name() + " (" + format_size_mb(file.size) + " MB)");
    // The entry keeps the source name even where the package renames the file: hotfix.dll is
    // stored as hotfix.ab but listed as hotfix with extension dll.
    auto entry = entry_for(file.path, file.split);
    if (!entry) return Error{entry.error()};
    // This copy must come before the move on the next line, which empties the entry. The debug
    // file skips it and reaches the package list alone.
    if (file.in_release) report.entries.push_back(entry.value());
    package_entries.push_back(std::move(entry.value()));
    if (package) {
      if (auto copied = copy_into(file.path, package->path() / package_name(file.file_name())); !copied) {
        return Error{copied.error()};
      }
    }
    if (release && file.in_release) {
      if (auto copied = copy_into(file.path, release->path() / file.file_name()); !copied) return Error{copied.error()};
    }
  }
  // The bundle is not part of content.files, so its entry is added by hand and comes last in both
  // lists.
  report.entries.push_back(bundle_entry.value());
  package_entries.push_back(bundle_entry.value());

  if (package) {
    // Written after all copies, so a folder that holds its list was filled completely; create()
    // looks for this same file on the next run.
    if (auto written = write_text(package->path() / kPackageFileList, format_file_list(package_entries)); !written) {
      return Error{written.error()};
    }
    if (auto committed = package->commit(); !committed) return Error{committed.error()};
    progress("wrote the install package " + targets.package->string());
  }
  if (release) {
    if (auto written = write_text(release->path() / kManifestFile, format_manifest(report.entries)); !written) {
      return Error{written.error()};
    }
    if (auto committed = release->commit(); !committed) return Error{committed.error()};
    progress("wrote the release " + report.release->string());
  }
  return report;
}

}  // namespace tools
