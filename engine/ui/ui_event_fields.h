// ui_event_fields.h — events as editable fields, for types that register their own events.
//
//   FieldCodec<UiEvent<Args...>>  an event in editor data is its list of persistent calls:
//                                 [{"target": {"ref": 7}, "method": "OnOk"}]; code
//                                 listeners are not copied
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/io/field_codec.h"
#include "engine/io/type_registry.h"
#include "engine/ui/ui_event.h"

namespace engine {

template <class... Args>
struct FieldCodec<UiEvent<Args...>> {
  using Calls = std::vector<PersistentCall>;
  static constexpr FieldKind kKind = FieldKind::kList;
  static LoadResult<void> read(const nlohmann::json& json, UiEvent<Args...>& out, FieldContext& context,
                               const std::string& path) {
    Calls calls;
    auto status = FieldCodec<Calls>::read(json, calls, context, path);
    if (status) out.set_persistent_calls(std::move(calls));
    return status;
  }
  static void copy(const UiEvent<Args...>& from, UiEvent<Args...>& to, FieldContext& context) {
    Calls calls;
    FieldCodec<Calls>::copy(from.persistent_calls(), calls, context);
    to.set_persistent_calls(std::move(calls));
  }
};

}  // namespace engine
