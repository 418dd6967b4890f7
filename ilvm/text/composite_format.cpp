/*
 * Parses and fills composite format strings such as "{0,5:N2}". PieceScanner cuts the text into
 * pieces, each a run of literal text with at most one item after it, and passes the inside of the
 * braces to ItemReader, which reads the same text and reports where it stopped. parse_composite
 * collects the pieces, while format_composite renders each item as it is scanned and pads it with
 * align. The first fault ends either one with a failure.
 */
#include "ilvm/text/composite_format.h"

#include <utility>

#include "ilvm/text/utf16.h"

namespace ilvm::text {

namespace {

// Larger numbers in an item are refused as malformed.
constexpr std::size_t kIndexLimit = 1'000'000;
constexpr int kAlignmentLimit = 1'000'000;

constexpr const char* kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";

class ItemReader {
 public:
  explicit ItemReader(std::u16string_view text) : text_(text) {}

  // Reads the item whose '{' was at position `at - 1`; leaves `at` after its '}'. The index
  // is checked against `argument_count` as soon as it is read, before the rest of the item.
  TextResult<FormatItem> read(std::size_t& at, std::size_t argument_count) {
    pos_ = at;
    FormatItem item;
    // Text that ends right after the number is malformed whatever the index: with one argument,
    // "{5" reports a bad input string and "{5}" a bad index.
    if (!number(item.index, kIndexLimit) || pos_ >= text_.size()) return format_failure(kBadInputString);
    if (item.index >= argument_count) return format_failure(kBadIndex);
    skip_spaces();
    if (peek() == u',') {
      ++pos_;
      skip_spaces();
      const bool left = peek() == u'-';
      if (left) ++pos_;
      std::size_t width = 0;
      if (!number(width, kAlignmentLimit)) return format_failure(kBadInputString);
      item.alignment = left ? -static_cast<int>(width) : static_cast<int>(width);
      skip_spaces();
    }
    if (peek() == u':') {
      ++pos_;
      if (!format_text(item.format)) return format_failure(kBadInputString);
    }
    if (peek() != u'}') return format_failure(kBadInputString);
    at = pos_ + 1;
    return item;
  }

 private:
  // The zero returned past the end matches no syntax character, so callers stop there without
  // bounds checks of their own.
  char16_t peek() const { return pos_ < text_.size() ? text_[pos_] : u'\0'; }
  void skip_spaces() {
    while (peek() == u' ') ++pos_;
  }
  bool number(std::size_t& out, std::size_t limit) {
    if (!is_digit(peek())) return false;
    out = 0;
    while (is_digit(peek())) {
      out = out * 10 + static_cast<std::size_t>(text_[pos_++] - u'0');
      // Tested after every digit, so a long run of digits is refused before out can overflow.
      if (out > limit) return false;
    }
    return true;
  }
  // Up to the closing '}', with "{{" and "}}" standing for single braces.
  bool format_text(std::u16string& out) {
    // Braces pair up from the left: in "{0:N2}}}" the first two closing braces give one literal
    // brace and the third ends the item, so the format is "N2}". pos_ stays on that last brace for
    // read to check.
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

// Walks a format string piece by piece, failing at the first fault in reading order.
class PieceScanner {
 public:
  PieceScanner(std::u16string_view format, std::size_t argument_count)
      : format_(format), argument_count_(argument_count), reader_(format) {}

  [[nodiscard]] bool done() const { return pos_ >= format_.size(); }

  // Literal text up to and including the next item, or to the end.
  TextResult<CompositePiece> next() {
    CompositePiece piece;
    // "a{{b{0}c" gives the literal "a{b" with item 0, and on the next call the literal "c" without
    // an item.
    while (pos_ < format_.size()) {
      const char16_t c = format_[pos_];
      const bool doubled = pos_ + 1 < format_.size() && format_[pos_ + 1] == c;
      if ((c == u'{' || c == u'}') && doubled) {
        piece.literal.push_back(c);
        pos_ += 2;
      } else if (c == u'}') {
        return format_failure(kBadInputString);
      } else if (c == u'{') {
        std::size_t at = pos_ + 1;
        TextResult<FormatItem> item = reader_.read(at, argument_count_);
        if (!item.ok()) return item.failure();
        piece.item = std::move(item.value());
        pos_ = at;
        return piece;
      } else {
        piece.literal.push_back(c);
        ++pos_;
      }
    }
    return piece;
  }

 private:
  std::u16string_view format_;
  std::size_t argument_count_;
  ItemReader reader_;
  std::size_t pos_ = 0;
};

}  // namespace

TextResult<std::vector<CompositePiece>> parse_composite(std::u16string_view format) {
  std::vector<CompositePiece> pieces;
  // The real argument count is unknown here; one more than the largest readable index lets each
  // index that parses pass the range check.
  PieceScanner scanner(format, kIndexLimit + 1);
  // The body runs once even for an empty format, which gives one empty piece, so a successful
  // result is never empty.
  do {
    TextResult<CompositePiece> piece = scanner.next();
    if (!piece.ok()) return piece.failure();
    if (!piece.value().literal.empty() || piece.value().item || pieces.empty()) {
      pieces.push_back(std::move(piece.value()));
    }
  } while (!scanner.done());
  return pieces;
}

std::u16string align(std::u16string text, int alignment) {
  // Width counts UTF-16 units. With 5, "ab" gets three spaces in front; with -5, three behind.
  // Longer text is not cut.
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
  std::u16string out;
  PieceScanner scanner(format, argument_count);
  while (!scanner.done()) {
    TextResult<CompositePiece> piece = scanner.next();
    if (!piece.ok()) return piece.failure();
    out += piece.value().literal;
    const std::optional<FormatItem>& item = piece.value().item;
    if (!item) continue;
    // Earlier items have already been rendered when a later fault is found; the text built so far
    // is then dropped.
    TextResult<std::u16string> rendered = render(item->index, item->format);
    if (!rendered.ok()) return rendered.failure();
    out += align(std::move(rendered.value()), item->alignment);
  }
  return out;
}

}  // namespace ilvm::text
