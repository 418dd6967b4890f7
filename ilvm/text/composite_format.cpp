#include "ilvm/text/composite_format.h"

#include <utility>

namespace ilvm::text {

namespace {

// Larger numbers in an item are refused as malformed.
constexpr std::size_t kIndexLimit = 1'000'000;
constexpr int kAlignmentLimit = 1'000'000;

constexpr const char* kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

class ItemReader {
 public:
  explicit ItemReader(std::u16string_view text) : text_(text) {}

  // Reads the item whose '{' was at position `at - 1`; leaves position after its '}'.
  std::optional<FormatItem> read(std::size_t& at) {
    pos_ = at;
    FormatItem item;
    if (!number(item.index, kIndexLimit)) return std::nullopt;
    skip_spaces();
    if (peek() == u',') {
      ++pos_;
      skip_spaces();
      const bool left = peek() == u'-';
      if (left) ++pos_;
      std::size_t width = 0;
      if (!number(width, kAlignmentLimit)) return std::nullopt;
      item.alignment = left ? -static_cast<int>(width) : static_cast<int>(width);
      skip_spaces();
    }
    if (peek() == u':') {
      ++pos_;
      if (!format_text(item.format)) return std::nullopt;
    }
    if (peek() != u'}') return std::nullopt;
    at = pos_ + 1;
    return item;
  }

 private:
  char16_t peek() const { return pos_ < text_.size() ? text_[pos_] : u'\0'; }
  void skip_spaces() {
    while (peek() == u' ') ++pos_;
  }
  bool number(std::size_t& out, std::size_t limit) {
    if (!is_digit(peek())) return false;
    out = 0;
    while (is_digit(peek())) {
      out = out * 10 + static_cast<std::size_t>(text_[pos_++] - u'0');
      if (out > limit) return false;
    }
    return true;
  }
  // Up to the closing '}', with "{{" and "}}" standing for single braces.
  bool format_text(std::u16string& out) {
    while (pos_ < text_.size()) {
      const char16_t c = text_[pos_];
      const bool doubled = pos_ + 1 < text_.size() && text_[pos_ + 1] == c;
      if (c == u'}' && !doubled) return true;
      if (c == u'{' && !doubled) return false;
      out.push_back(c);
      pos_ += (c == u'{' || c == u'}') ? 2 : 1;
    }
    return false;
  }

  std::u16string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

TextResult<std::vector<CompositePiece>> parse_composite(std::u16string_view format) {
  std::vector<CompositePiece> pieces;
  CompositePiece current;
  ItemReader reader(format);
  for (std::size_t i = 0; i < format.size();) {
    const char16_t c = format[i];
    const bool doubled = i + 1 < format.size() && format[i + 1] == c;
    if ((c == u'{' || c == u'}') && doubled) {
      current.literal.push_back(c);
      i += 2;
    } else if (c == u'}') {
      return format_failure(kBadInputString);
    } else if (c == u'{') {
      std::size_t at = i + 1;
      std::optional<FormatItem> item = reader.read(at);
      if (!item) return format_failure(kBadInputString);
      current.item = std::move(item);
      pieces.push_back(std::move(current));
      current = CompositePiece{};
      i = at;
    } else {
      current.literal.push_back(c);
      ++i;
    }
  }
  if (!current.literal.empty() || pieces.empty()) pieces.push_back(std::move(current));
  return pieces;
}

std::u16string align(std::u16string text, int alignment) {
  const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
  if (text.size() >= width) return text;
  const std::size_t pad = width - text.size();
  if (alignment > 0) {
    text.insert(0, pad, u' ');
  } else {
    text.append(pad, u' ');
  }
  return text;
}

TextResult<std::u16string> format_composite(std::u16string_view format, std::size_t argument_count,
                                            const ItemRenderer& render) {
  TextResult<std::vector<CompositePiece>> pieces = parse_composite(format);
  if (!pieces.ok()) return pieces.failure();
  std::u16string out;
  for (const CompositePiece& piece : pieces.value()) {
    out += piece.literal;
    if (!piece.item) continue;
    if (piece.item->index >= argument_count) return format_failure(kBadIndex);
    TextResult<std::u16string> rendered = render(piece.item->index, piece.item->format);
    if (!rendered.ok()) return rendered.failure();
    out += align(std::move(rendered.value()), piece.item->alignment);
  }
  return out;
}

}  // namespace ilvm::text
