// web_address.h — which kind of place a request's address names.
//
//   WebAddressKind    http, https, a local file, or something else
//   classify_address  the kind, and the file path of a local address
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class WebAddressKind {
  kHttp,         // "http://", any case
  kHttps,        // "https://", any case
  kFile,         // "file://" or a plain path; `path` holds the file
  kUnsupported,  // another scheme
};

struct WebAddress {
  WebAddressKind kind = WebAddressKind::kUnsupported;
  std::string path;  // for kFile: the file path, percent-escapes of a "file://" address decoded
};

WebAddress classify_address(std::string_view url);

}  // namespace engine
