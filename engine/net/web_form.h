// web_form.h — a URL-encoded form body ("application/x-www-form-urlencoded").
//
//   WebForm       fields by name and value, kept in the order added
//   form_escape   one name or value in the form's escaping
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class WebForm {
 public:
  // Adds a field; the same name may appear more than once.
  void add_field(std::string_view name, std::string_view value);

  // "name=value&name=value", every name and value escaped.
  std::string encoded() const;

  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }  // as added

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// Letters, digits and "*-._" stay; a space becomes "+"; every other byte becomes "%XX".
std::string form_escape(std::string_view text);

}  // namespace engine
