#include "tools/server/update_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "tools/server/exchange.h"
#include "tools/release/release_paths.h"

namespace tools {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
constexpr const char* kTextType = "text/plain; charset=utf-8";

// Streams a body in blocks so memory stays flat for any file size, and applies
// the planned faults to it.
void serve_stream(httplib::Response& response, std::shared_ptr<std::istream> in, std::size_t length,
                  const FaultPlan& plan, const char* type) {
  if (length == 0) {
    response.set_content("", type);
    return;
  }
  const std::size_t limit = plan.cut ? length / 2 : length;
  const bool wrong = plan.wrong_bytes;
  response.set_content_provider(length, type, [in, limit, wrong](std::size_t offset, std::size_t wanted,
                                                                  httplib::DataSink& sink) {
    if (offset >= limit) return false;  // a cut body: the connection closes early
    // Never more than asked: for a range request the rest would reach the
    // connection as the start of the next reply.
    std::string block(std::min({kBlockSize, wanted, limit - offset}), '\0');
    in->seekg(static_cast<std::streamoff>(offset));
    in->read(block.data(), static_cast<std::streamsize>(block.size()));
    if (in->gcount() != static_cast<std::streamsize>(block.size())) return false;
    if (wrong && offset == 0) block[0] = static_cast<char>(block[0] ^ 0x5A);
    sink.write(block.data(), block.size());
    return true;
  });
}

void serve_text(httplib::Response& response, std::string text, const FaultPlan& plan) {
  const auto length = text.size();
  serve_stream(response, std::make_shared<std::istringstream>(std::move(text)), length, plan, kTextType);
}

// Applies a planned delay and status; true when the request is answered.
bool answer_fault(const FaultPlan& plan, httplib::Response& response) {
  if (plan.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(plan.delay_ms));
  if (plan.status == 0) return false;
  response.status = plan.status;
  return true;
}

std::string last_segment(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Everything under the release folder may be served (nginx serves it too), so
// the access key and the TLS key must live elsewhere.
bool inside(const std::filesystem::path& root, const std::filesystem::path& file) {
  std::error_code error;
  const auto real = std::filesystem::canonical(file, error);
  if (error) return false;
  return std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first == root.end();
}

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

Result<std::unique_ptr<UpdateServer>> UpdateServer::create(ServerOptions options) {
  std::error_code error;
  const auto root = std::filesystem::canonical(options.root, error);
  if (error || !std::filesystem::is_directory(root)) {
    return Error{"release folder " + options.root.string() + " is not a folder"};
  }
  options.root = root;
  if (options.threads < 1 || options.threads > 1024) return Error{"--threads must be from 1 to 1024"};
  for (const auto& secret : {options.settings, options.private_key}) {
    if (inside(root, secret)) return Error{secret.string() + " is inside the release folder, which is served; move it out"};
  }
  std::unique_ptr<UpdateServer> server(new UpdateServer(std::move(options)));
  auto loaded = server->reload();
  if (!loaded) return Error{loaded.error()};
  const auto& o = server->options_;
  auto tls = std::make_unique<httplib::SSLServer>(o.certificate.c_str(), o.private_key.c_str());
  if (!tls->is_valid()) {
    return Error{"cannot load certificate " + o.certificate.string() + " with key " + o.private_key.string()};
  }
  SSL_CTX_set_min_proto_version(tls->ssl_context(), TLS1_2_VERSION);
  server->http_ = std::move(tls);
  auto& http = *server->http_;
  const int threads = o.threads;
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http.set_payload_max_length(64 * 1024);
  http.set_tcp_nodelay(true);  // headers and a short reply go out as separate TLS records
  http.set_read_timeout(10);
  http.set_write_timeout(10);
  UpdateServer* self = server.get();
  http.set_socket_options([self](int socket) {
    httplib::default_socket_options(socket);
    self->listen_socket_ = socket;  // the last one made is the one that binds
  });
  http.Post(R"(/[^/]+/php/(checkserver|getablist)\.php)",
            [self](const httplib::Request& request, httplib::Response& response) { self->handle_script(request, response); });
  http.Get(R"(/.*)", [self](const httplib::Request& request, httplib::Response& response) { self->handle_get(request, response); });
  http.set_logger([self](const httplib::Request& request, const httplib::Response& response) {
    self->log(request.method + " " + request.path + " " + std::to_string(response.status));
  });
  return server;
}

UpdateServer::UpdateServer(ServerOptions options) : options_(std::move(options)) {}

UpdateServer::~UpdateServer() = default;

Result<int> UpdateServer::bind(const std::string& host, int port) {
  const int bound = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
  if (bound <= 0) return Error{"cannot listen on " + host + (port == 0 ? "" : ":" + std::to_string(port))};
  // The library listens with a backlog of 5: a burst of new connections (a
  // proxy opening many at once) overflows it and waits a second for the SYN
  // to be sent again. Listening again on the bound socket raises the backlog.
  if (::listen(listen_socket_, SOMAXCONN) != 0) return Error{"cannot listen on " + host + ": " + std::strerror(errno)};
  return bound;
}

void UpdateServer::run() { http_->listen_after_bind(); }

void UpdateServer::stop() { http_->stop(); }

Result<Done> UpdateServer::reload() {
  auto loaded = load_server_settings(options_.settings, options_.faults_enabled);
  if (!loaded) return Error{loaded.error()};
  if (loaded->access_key == kDefaultAccessKey) log("warning: access_key is the launcher's built-in default; set your own");
  faults_.reset(loaded->faults);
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

void UpdateServer::handle_script(const httplib::Request& request, httplib::Response& response) {
  const auto script = last_segment(request.path);
  const auto server_version = request.path.substr(1, request.path.find('/', 1) - 1);
  const auto plan = faults_.plan(script);
  if (answer_fault(plan, response)) return;
  // Form fields, the key among them, travel in the body only, never in a URL
  // that proxies and logs keep.
  if (request.target.find('?') != std::string::npos) {
    response.status = 400;
    log("refused " + request.path + ": form fields in the address");
    return;
  }
  const auto current = settings();
  const bool check = script == "checkserver.php";
  const auto form_check = check_form(request.params, current->access_key, check);
  if (!form_check.form) {
    response.status = form_check.status;
    log("refused " + request.path + ": " + form_check.reason);
    return;
  }
  const auto& form = *form_check.form;
  const auto channel_folder = options_.root / server_version / form.branch / form.channel;
  std::error_code error;
  if (!plain_segment(server_version) || !std::filesystem::is_directory(channel_folder, error)) {
    response.status = 404;
    log("refused " + request.path + ": unknown server version, branch or channel");
    return;
  }
  if (check) {
    serve_text(response, build_check_reply(*current, *form.userver, now_seconds()), plan);
    return;
  }
  const auto manifest =
      release_folder(options_.root, server_version, form.branch, form.channel, form.app_version) / kManifestFile;
  auto in = std::make_shared<std::ifstream>(manifest, std::ios::binary);
  const auto size = std::filesystem::file_size(manifest, error);
  if (!*in || error) {
    response.status = 404;
    log("refused " + request.path + ": no release for app version " + std::to_string(form.app_version));
    return;
  }
  serve_stream(response, std::move(in), static_cast<std::size_t>(size), plan, kTextType);
}

void UpdateServer::handle_get(const httplib::Request& request, httplib::Response& response) {
  const auto file = resolve_content_file(options_.root, request.path);
  if (!file) {
    response.status = 404;
    return;
  }
  const auto plan = faults_.plan(file->filename().string());
  if (answer_fault(plan, response)) return;
  std::error_code error;
  const auto size = std::filesystem::file_size(*file, error);
  auto in = std::make_shared<std::ifstream>(*file, std::ios::binary);
  if (error || !*in) {
    response.status = 404;
    return;
  }
  serve_stream(response, std::move(in), static_cast<std::size_t>(size), plan, "application/octet-stream");
}

}  // namespace tools
