/*
 * Stateless helpers for files, random picks, object paths and versions. Failures come back as
 * plain values such as -1, "" or 0 rather than as exceptions or optionals, so callers must test
 * for them.
 */
#include "shell/boot/utils.h"

#include <filesystem>
#include <system_error>

#include "engine/app/app.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "shell/boot/sha1_digest.h"

namespace Coldfix {

int64_t Utils::GetFileSize(const std::string& filefulloath) {
  std::error_code error;
  const auto size = std::filesystem::file_size(filefulloath, error);
  return error ? -1 : static_cast<int64_t>(size);
}

std::string Utils::GetFileHashString(const std::string& filefulloath) { return Sha1OfFile(filefulloath).value_or(""); }

std::vector<int32_t> Utils::GetRandomListIdxs(int32_t list_length, int32_t get_length) {
  // With five items, a request for 0 or 9 returns all five. A negative list_length gives an empty
  // result.
  const int32_t n = (get_length <= 0 || get_length > list_length) ? list_length : get_length;
  std::vector<int32_t> pool;
  for (int32_t i = 0; i < list_length; ++i) pool.push_back(i);
  std::vector<int32_t> picked;
  for (int32_t k = 0; k < n; ++k) {
    // Relies on range leaving out its upper bound, since r indexes pool. n never exceeds the
    // starting size, so pool is not empty here.
    const int r = engine::random().range(0, static_cast<int>(pool.size()));
    picked.push_back(pool[static_cast<size_t>(r)]);
    // Removing the picked entry rules out repeats, at the cost of shifting the rest.
    pool.erase(pool.begin() + r);
  }
  return picked;
}

std::string Utils::GetRoute(const engine::Transform& transform, std::string_view splitter) {
  std::string route = transform.object().name();
  // Each ancestor goes in front; a root object yields just its own name.
  for (const engine::Transform* t = transform.parent(); t != nullptr; t = t->parent())
    route = t->object().name() + std::string(splitter) + route;
  return route;
}

std::string Utils::GetFileStreamingAssetsPath(std::string_view _flie) {
  return engine::App::current().facts().streaming_assets_path + "/" + std::string(_flie);
}

// "0" and an empty text also give 0, so the result alone does not reveal a malformed version.
int32_t Utils::StringVersionToIntVersion(std::string_view sv) {
  return Coldfix::StringVersionToIntVersion(sv).value_or(0);
}

}  // namespace Coldfix
