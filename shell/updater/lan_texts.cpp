/*
 * Reads the text table into a map for one language, chosen when the object is constructed. Each
 * line is skipped as a marker or blank, or split into columns, checked and stored; a bad row adds
 * a message to errors_ and parsing goes on.
 */
#include "shell/updater/lan_texts.h"

#include "shell/boot/number_text.h"
#include "shell/boot/text_split.h"

namespace Coldfix {
namespace {

// Empty columns must survive so that later languages keep their position: "7", "A", "", "C" stays
// four columns. The result has at least one entry, which makes columns[0] valid.
std::vector<std::string_view> split_keeping_empty(std::string_view text, char separator) {
  std::vector<std::string_view> columns;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + 1) {
    columns.push_back(text.substr(start, end - start));
  }
  columns.push_back(text.substr(start));
  return columns;
}

bool is_marker_line(std::string_view line) {
  return line.starts_with(LanTexts::FLAG_COMMENT) || line.starts_with(LanTexts::FLAG_FIELD) ||
         line.starts_with(LanTexts::FLAG_DEFINE);
}

}  // namespace

LanTexts::LanTexts(std::string_view table_text, int32_t language_id) {
  for (std::string_view line : SplitLines(table_text)) {
    if (is_marker_line(line) || IsBlank(line)) continue;
    auto columns = split_keeping_empty(line, SPLIT_CHAR);
    auto key = ParseInt32(columns[0]);
    if (!key) {
      errors_.push_back("text row without an integer id: " + std::string(line));
      continue;
    }
    size_t column = static_cast<size_t>(language_id) + 1;
    // The sign test matters: an id of -1 would give column 0 and store the row's id as its text.
    if (language_id < 0 || column >= columns.size()) {
      errors_.push_back("text " + std::to_string(*key) + " has no column for language " + std::to_string(language_id));
      continue;
    }
    // emplace does not overwrite, so the first of two rows with the same id wins.
    if (!languages.emplace(*key, std::string(columns[column])).second) {
      errors_.push_back("text " + std::to_string(*key) + " is defined twice");
    }
  }
}

}  // namespace Coldfix
