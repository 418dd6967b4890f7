#include "shell/boot/local_config.h"

#include "engine/app/app.h"
#include "engine/core/log.h"

namespace Coldfix {
namespace {

std::string Setting(std::string_view name, std::string_view fallback) {
  return engine::App::current().facts().setting(name).value_or(std::string(fallback));
}

// Drops a copy of a protected value from the plain preferences and saves them at once, so the
// copy leaves the file on the disk too.
void RemovePlainCopy(std::string_view key) {
  engine::Preferences& preferences = engine::App::current().preferences();
  if (!preferences.has_key(key)) return;
  preferences.delete_key(key);
  if (auto saved = preferences.save(); !saved)
    engine::log_error("stored preferences not saved after removing " + std::string(key) + ": " + saved.error());
}

// The credential store's value; else one that an earlier version left in the plain
// preferences, moved into the credential store; else the fallback.
std::string ReadProtected(std::string_view key, std::string_view fallback) {
  engine::App& app = engine::App::current();
  std::optional<std::string> stored = app.credentials().get(key);
  if (!app.preferences().has_key(key)) return stored ? *std::move(stored) : std::string(fallback);
  // With a value in the credential store, the plain one is what a move cut short left.
  if (stored) {
    RemovePlainCopy(key);
    return *std::move(stored);
  }
  std::string plain = app.preferences().get_string(key);
  if (auto moved = app.credentials().set(key, plain); !moved) {
    // The plain copy stays until a move succeeds, so nothing is lost.
    engine::log_error(std::string(key) + " not moved into the credential store: " + moved.error());
    return plain;
  }
  RemovePlainCopy(key);
  return plain;
}

void WriteProtected(std::string_view key, std::string_view value) {
  if (auto stored = engine::App::current().credentials().set(key, value); !stored)
    engine::log_error(std::string(key) + " not stored: " + stored.error());
  RemovePlainCopy(key);
}

}  // namespace

std::string LocalConfig::HttpHost() { return Setting(kHttpHostSetting, kDefaultHttpHost); }

std::string LocalConfig::HttpRequestUrl() { return Setting(kHttpRequestUrlSetting, HttpHost()); }

std::string LocalConfig::HttpHostABs() { return HttpHost() + "Abs"; }

std::string LocalConfig::HttpHostSceneABs() {
  std::string_view folder = engine::App::current().facts().streaming_assets_path;
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  return std::string(folder) + "/SceneABs";
}

const std::string& LocalConfig::StudentID() {
  if (!studentID) studentID = engine::App::current().preferences().get_string(StudentIDKey, "");
  return *studentID;
}

void LocalConfig::StudentID(std::string_view value) {
  studentID = std::string(value);
  engine::App::current().preferences().set_string(StudentIDKey, value);
}

const std::string& LocalConfig::Password() {
  if (!password) password = ReadProtected(PasswordKey, "");
  return *password;
}

void LocalConfig::Password(std::string_view value) {
  password = std::string(value);
  WriteProtected(PasswordKey, value);
}

const std::string& LocalConfig::Token() {
  if (!token) token = ReadProtected(TokenKey, Setting(kDefaultTokenSetting, kDefaultToken));
  return *token;
}

void LocalConfig::Token(std::string_view value) {
  token = std::string(value);
  WriteProtected(TokenKey, value);
}

void LocalConfig::ResetCache() {
  studentID.reset();
  password.reset();
  token.reset();
}

}  // namespace Coldfix
