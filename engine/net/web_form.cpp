/*
 * Builds the form body by joining escaped pairs in the order they were added, so a repeated name
 * yields repeated pairs.
 */
#include "engine/net/web_form.h"

namespace engine {

void WebForm::add_field(std::string_view name, std::string_view value) {
  fields_.emplace_back(std::string(name), std::string(value));
}

std::string WebForm::encoded() const {
  std::string body;
  for (const auto& [name, value] : fields_) {
    // Each pair adds at least "=", so the body is empty only before the first one.
    if (!body.empty()) body += '&';
    body += form_escape(name);
    body += '=';
    body += form_escape(value);
  }
  return body;
}

std::string form_escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Unsigned, so a byte above 0x7F cannot become a negative index into kHex; 0xC3 gives "%C3".
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                      byte == '*' || byte == '-' || byte == '.' || byte == '_';
    if (kept) {
      out += c;
    } else if (byte == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace engine
