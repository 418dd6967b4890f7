// Composite formatting: "{index[,alignment][:format]}" items in literal text, with
// "{{" and "}}" for literal braces, as String.Format and interpolation use it.
//
//   FormatItem         - one parsed item
//   CompositePiece     - literal text or an item
//   parse_composite    - split a format string into pieces
//   align              - pad a rendered item to its alignment
//   format_composite   - parse, render every item through a callback, align and join
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ilvm/text/text_result.h"

namespace ilvm::text {

// Parsed pieces.
struct FormatItem {
  std::size_t index = 0;  // argument number
  int alignment = 0;      // field width; negative pads on the right
  std::u16string format;  // after ':', braces unescaped; empty when absent
};

struct CompositePiece {
  std::u16string literal;          // text before the item, braces unescaped
  std::optional<FormatItem> item;  // absent for trailing text
};

// Fails with kFormat on unbalanced braces or a malformed item.
TextResult<std::vector<CompositePiece>> parse_composite(std::u16string_view format);

// Right-aligns for a positive alignment, left-aligns for a negative one.
std::u16string align(std::u16string text, int alignment);

// Renders argument `index` with its format; the runtime calls the argument's own
// ToString (IFormattable when it has one) and returns its failure to stop the whole call.
using ItemRenderer = std::function<TextResult<std::u16string>(std::size_t index, std::u16string_view format)>;

// Fails with kFormat at the first fault in reading order: a malformed item, an index at or
// past `argument_count` (checked as soon as the index is read), or a renderer failure.
TextResult<std::u16string> format_composite(std::u16string_view format, std::size_t argument_count,
                                            const ItemRenderer& render);

}  // namespace ilvm::text
