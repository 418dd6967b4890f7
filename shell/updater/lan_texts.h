#pragma once
// The launcher's language text table: tab-separated rows "id<TAB>cn<TAB>en<TAB>kr<TAB>tn".

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Coldfix {

class LanTexts {
 public:
  static constexpr std::string_view FLAG_COMMENT = "#";
  static constexpr std::string_view FLAG_FIELD = "$";
  static constexpr std::string_view FLAG_DEFINE = "@";
  static constexpr char SPLIT_CHAR = '\t';
  static constexpr char SPLIT_TOKEN = ',';

  LanTexts() = default;
  // Parses the whole table for the language column `language_id` + 1. Rows with an id that
  // is not an integer, a repeated id or no column for the language are left out and
  // described in errors().
  LanTexts(std::string_view table_text, int32_t language_id);

  uint32_t id = 0;
  std::map<int32_t, std::string> languages;  // text id -> text in the running language

  const std::vector<std::string>& errors() const { return errors_; }

 private:
  std::vector<std::string> errors_;
};

}  // namespace Coldfix
