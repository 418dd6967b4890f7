/*
 * Answers the launcher's HTTP requests from a release folder. create checks the paths, opens the
 * folder, loads the settings and only then builds the HttpServer, whose callback is handle; bind
 * and run follow. handle picks a branch by method and path, and the branch returns a Reply made of
 * a body in memory, an open file or a bare status, which a planned fault may alter. Requests and
 * reload share the settings through a pointer guarded by settings_mutex_, so a script request
 * works on one snapshot even if a reload comes in between.
 */
#include "tools/server/update_server.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "tools/release/release_paths.h"
#include "tools/server/exchange.h"

namespace tools {
namespace {

constexpr const char* kTextType = "text/plain; charset=utf-8";

Reply status_only(int status) {
  Reply reply;
  reply.status = status;
  return reply;
}

// The planned misbehaviour goes with the reply; a planned status is the whole answer.
Reply with_faults(Reply reply, const FaultPlan& plan) {
  reply.delay = std::chrono::milliseconds(plan.delay_ms);
  reply.wrong_first_byte = plan.wrong_bytes;
  reply.cut = plan.cut;
  return reply;
}

std::optional<Reply> planned_status(const FaultPlan& plan) {
  if (plan.status == 0) return std::nullopt;
  auto reply = status_only(plan.status);
  reply.delay = std::chrono::milliseconds(plan.delay_ms);
  return reply;
}

// A regular file opened for the reply, with its size; nothing when it is not
// one. Non-blocking, so a pipe put in the folder cannot hold the loop.
std::optional<Reply> reply_with_file(UniqueFd file, const char* type) {
  struct stat facts {};
  // Asks the open descriptor, not the path, so the type and size belong to the very file that is
  // sent. Folders and pipes can be opened with these flags and are turned away here.
  if (!file.open() || fstat(file.get(), &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  Reply reply;
  reply.type = type;
  reply.file = std::move(file);
  reply.length = static_cast<std::uint64_t>(facts.st_size);
  return reply;
}

constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// One call that follows symbolic links only as long as they stay under the
// root: no path outside it is ever opened, whatever the links say.
UniqueFd open_beneath(int root, const std::string& relative) {
  open_how how{};
  how.flags = kOpenFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  // On failure syscall returns -1 and sets errno; the descriptor then tests as not open, and
  // create reads errno to look for ENOSYS.
  return UniqueFd(static_cast<int>(syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how)));
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is returned;
// "a/b.bin" gives "b.bin".
std::string last_segment(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Everything under the release folder may be served (nginx serves it too), so
// the access key and the TLS key must live elsewhere.
bool inside(const std::filesystem::path& root, const std::filesystem::path& file) {
  std::error_code error;
  // Links are resolved before comparing, so a link elsewhere that leads into the root counts as
  // inside. root must be canonical already. A path that cannot be resolved counts as outside, such
  // as the empty one passed when no event store is set.
  const auto real = std::filesystem::canonical(file, error);
  if (error) return false;
  // mismatch compares whole path components: with root /srv/rel, /srv/rel/a is inside and
  // /srv/release/a is not.
  return std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first == root.end();
}

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// "/<server version>/php/checkserver.php" or ".../getablist.php"
bool script_path(std::string_view path) {
  // Finds the slash that ends the version: in "/1.0/php/getablist.php" it is at 4, and the rest
  // must equal one of the two script paths. A slash at 1 means an empty version, which is refused.
  const auto second = path.size() > 1 && path.front() == '/' ? path.find('/', 1) : std::string_view::npos;
  if (second == std::string_view::npos || second == 1) return false;
  const auto script = path.substr(second);
  return script == "/php/checkserver.php" || script == "/php/getablist.php";
}

}  // namespace

Result<std::unique_ptr<UpdateServer>> UpdateServer::create(ServerOptions options) {
  std::error_code error;
  const auto root = std::filesystem::canonical(options.root, error);
  if (error || !std::filesystem::is_directory(root)) {
    return Error{"release folder " + options.root.string() + " is not a folder"};
  }
  options.root = root;
  // The event store may not exist yet: its folder decides.
  const auto events_folder =
      options.events.empty() ? std::filesystem::path() : std::filesystem::absolute(options.events).parent_path();
  for (const auto& secret : {options.settings, options.private_key, events_folder}) {
    if (inside(root, secret))
      return Error{secret.string() + " is inside the release folder, which is served; move it out"};
  }
  UniqueFd root_folder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root_folder.open()) return Error{"cannot open the release folder " + root.string()};
  // Probed once here: without it no content file could be served.
  if (!open_beneath(root_folder.get(), ".").open() && errno == ENOSYS) {
    return Error{"this kernel cannot open files beneath a folder (openat2, Linux 5.6 and newer)"};
  }
  std::unique_ptr<UpdateServer> server(new UpdateServer(std::move(options)));
  server->root_folder_ = std::move(root_folder);
  if (!server->options_.events.empty()) {
    auto collector = EventCollector::open(server->options_.events);
    if (!collector) return Error{collector.error()};
    server->collector_ = std::move(collector.value());
  }
  // Must run before the HttpServer exists: handle_script dereferences the settings pointer without
  // a null test and relies on this first load.
  auto loaded = server->reload();
  if (!loaded) return Error{loaded.error()};
  const auto& o = server->options_;
  auto tls = create_tls_context(o.certificate.string(), o.private_key.string());
  if (!tls) return Error{tls.error()};
  // The callbacks hold this raw pointer. It stays valid when the unique_ptr is moved to the
  // caller, because the object itself does not move.
  UpdateServer* self = server.get();
  auto http = HttpServer::create(
      std::move(tls.value()), o.threads, o.connections,
      [self](const RequestHead& head, std::string_view body) { return self->handle(head, body); },
      [self](std::string_view line) { self->log(line); }, o.clock);
  if (!http) return Error{http.error()};
  server->http_ = std::move(http.value());
  return server;
}

UpdateServer::UpdateServer(ServerOptions options) : options_(std::move(options)) {}

UpdateServer::~UpdateServer() = default;

Result<int> UpdateServer::bind(const std::string& host, int port) { return http_->bind(host, port); }

void UpdateServer::run() { http_->run(); }

void UpdateServer::stop() { http_->stop(); }

// Loads into a local value first, so a bad file leaves the settings and faults in use untouched.
// create calls it for the first load, and main calls it on SIGHUP.
Result<Done> UpdateServer::reload() {
  auto loaded = load_server_settings(options_.settings, options_.faults_enabled);
  if (!loaded) return Error{loaded.error()};
  if (loaded->access_key == kDefaultAccessKey)
    log("warning: access_key is the launcher's built-in default; set your own");
  faults_.reset(loaded->faults);
  // The lock covers just the pointer swap, not the reading of the file, so requests hardly wait.
  // The old settings live on until the last request holding them lets go.
  std::lock_guard lock(settings_mutex_);
  settings_ = std::make_shared<const ServerSettings>(std::move(loaded.value()));
  return Done{};
}

std::shared_ptr<const ServerSettings> UpdateServer::settings() const {
  std::lock_guard lock(settings_mutex_);
  return settings_;
}

void UpdateServer::log(std::string_view line) const {
  if (options_.log) options_.log(line);
}

Reply UpdateServer::handle(const RequestHead& head, std::string_view body) {
  // /collect is tested first because the next line answers 404 to every POST that is not a script
  // path.
  if (head.method == "POST" && head.path == "/collect") return handle_collect(head, body);
  if (head.method == "POST") return script_path(head.path) ? handle_script(head, body) : status_only(404);
  if (head.method == "GET" || head.method == "HEAD") return handle_get(head);
  return status_only(405);
}

Reply UpdateServer::handle_script(const RequestHead& head, std::string_view body) {
  const auto script = last_segment(head.path);
  // script_path has already ensured a second slash with text before it: "/1.0/php/getablist.php"
  // has it at 4, so substr(1, 3) gives "1.0".
  const auto server_version = head.path.substr(1, head.path.find('/', 1) - 1);
  // The plan is asked for before the form is read, so a planned status answers malformed requests
  // too; the same plan is used again for the final reply.
  const auto plan = faults_.plan(script);
  if (auto fault = planned_status(plan)) return std::move(*fault);
  // Form fields, the key among them, travel in the body only, never in a URL
  // that proxies and logs keep.
  if (head.has_query) {
    log("refused " + head.path + ": form fields in the address");
    return status_only(400);
  }
  const auto fields = decode_form(body);
  if (!fields) {
    log("refused " + head.path + ": malformed form");
    return status_only(400);
  }
  const auto current = settings();
  const bool check = script == "checkserver.php";
  const auto form_check = check_form(*fields, current->access_key, check);
  if (!form_check.form) {
    log("refused " + head.path + ": " + form_check.reason);
    return status_only(form_check.status);
  }
  const auto& form = *form_check.form;
  const auto channel_folder = options_.root / server_version / form.branch / form.channel;
  std::error_code error;
  // server_version comes straight from the address, so plain_segment is tested first and, if it
  // fails, is_directory is not called.
  if (!plain_segment(server_version) || !std::filesystem::is_directory(channel_folder, error)) {
    log("refused " + head.path + ": unknown server version, branch or channel");
    return status_only(404);
  }
  if (check) {
    Reply reply;
    reply.type = kTextType;
    reply.body = build_check_reply(*current, *form.userver, now_seconds());
    return with_faults(std::move(reply), plan);
  }
  const auto manifest =
      release_folder(options_.root, server_version, form.branch, form.channel, form.app_version) / kManifestFile;
  auto reply = reply_with_file(UniqueFd(::open(manifest.c_str(), kOpenFlags)), kTextType);
  if (!reply) {
    log("refused " + head.path + ": no release for app version " + std::to_string(form.app_version));
    return status_only(404);
  }
  return with_faults(std::move(*reply), plan);
}

Reply UpdateServer::handle_collect(const RequestHead& head, std::string_view body) {
  // Without --events there is no collector, and the address answers 404 as if it did not exist.
  if (!collector_ || head.has_query) return status_only(404);
  const auto fields = decode_form(body);
  // Exactly one "events" field is required: a missing or repeated one is refused, and the find
  // below depends on there being one.
  if (!fields || fields->count("events") != 1) {
    log("refused /collect: malformed form");
    return status_only(400);
  }
  const auto stored = collector_->store(fields->find("events")->second);
  if (!stored) {
    log("event store: " + stored.error());
    return status_only(503);  // not acknowledged: the client keeps the batch
  }
  log("collected " + std::to_string(stored->stored) + " events (" + std::to_string(stored->duplicates) +
      " already stored, " + std::to_string(stored->refused) + " refused)");
  // A planned failure ("collect" in the fault settings) answers after the events are stored,
  // as a reply lost on its way back would: the client sends them again.
  const auto plan = faults_.plan("collect");
  if (auto fault = planned_status(plan)) return std::move(*fault);
  Reply reply;
  reply.type = kTextType;
  reply.body = "stored " + std::to_string(stored->stored);
  return with_faults(std::move(reply), plan);
}

Reply UpdateServer::handle_get(const RequestHead& head) {
  const auto relative = content_relative_path(head.path);
  if (!relative) return status_only(404);
  auto reply = reply_with_file(open_beneath(root_folder_.get(), *relative), "application/octet-stream");
  if (!reply) return status_only(404);
  // The plan is asked for after the file is opened, so a name that is not there gives 404 whatever
  // faults are set.
  const auto plan = faults_.plan(last_segment(*relative));
  if (auto fault = planned_status(plan)) return std::move(*fault);
  reply->ranges = true;
  // Kept apart because reply->length is overwritten for a partial reply, while the content range
  // still needs the full size.
  const auto size = reply->length;
  const auto range = choose_range(head.range, size);
  if (range.kind == RangeChoice::Kind::kUnsatisfiable) {
    auto refused = status_only(416);
    refused.content_range = "bytes */" + std::to_string(size);
    return refused;
  }
  if (range.kind == RangeChoice::Kind::kPart) {
    reply->status = 206;
    reply->offset = range.from;
    reply->length = range.count;
    // The last position is inclusive, hence the - 1: 300 bytes from offset 200 of a 1000-byte file
    // read "bytes 200-499/1000".
    reply->content_range = "bytes " + std::to_string(range.from) + "-" + std::to_string(range.from + range.count - 1) +
                           "/" + std::to_string(size);
  }
  return with_faults(std::move(*reply), plan);
}

}  // namespace tools
