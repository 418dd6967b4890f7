/*
 * Builds an AnimatorController from JSON text, turning the state and parameter names in it into
 * list indexes as it goes. Control runs from read_animator_controller through one Reader, which
 * walks the document top down and appends each finished item to its list. The order matters:
 * parameters come before layers, and a layer's states before its default state and transitions,
 * because later items look up earlier ones. The first problem ends the read with an error, and
 * since the controller is returned only at the end, a caller does not receive a half-filled one.
 */
#include "engine/anim/animator_controller.h"

#include <cmath>

#include "engine/io/json_document.h"

namespace engine {
namespace {

// Applies to each list separately through list(): 4096 entries pass, 4097 are refused.
constexpr std::size_t kMaxItems = 4096;  // states, transitions, conditions or parameters of one list

// Reads one document. The helpers that look up or store parameters and layers go through
// controller_, so read() must set it before they run.
class Reader {
 public:
  Reader(std::string_view name, const ClipLookup& clips, const BehaviourCheck& behaviours)
      : name_(name), clips_(clips), behaviours_(behaviours) {}

  LoadResult<std::shared_ptr<AnimatorController>> read(const nlohmann::json& json) {
    if (!json.is_object()) return fail("the document is not a JSON object");
    auto controller = std::make_shared<AnimatorController>();
    controller->set_name(std::string(name_));
    // Borrowed from the local shared pointer, which keeps ownership; the helpers below need it set
    // first.
    controller_ = controller.get();
    // Only the top level is checked for unknown members. Extra members of layers, states,
    // transitions and conditions are passed over without an error.
    for (const auto& [key, value] : json.items())
      if (key != "parameters" && key != "layers") return fail("unknown member \"" + key + "\"");
    // Parameters are read before layers whatever their order in the text, because a condition is
    // stored as an index into the finished parameter list. The member may be absent, which leaves
    // the controller without parameters.
    if (auto parameters = json.find("parameters"); parameters != json.end()) {
      if (!list(*parameters)) return fail("\"parameters\" is not a list");
      for (const auto& parameter : *parameters)
        if (auto result = read_parameter(parameter); !result) return result.error();
    }
    const auto layers = json.find("layers");
    // The end test must come first, since the iterator cannot be dereferenced when the member is
    // missing.
    if (layers == json.end() || !list(*layers) || layers->empty())
      return fail("\"layers\" must list at least one layer");
    for (const auto& layer : *layers)
      if (auto result = read_layer(layer); !result) return result.error();
    return controller;
  }

 private:
  // Every failure built here carries kBadFormat and the controller's name, so callers pass only
  // the part after it, such as "layer 0: ...".
  LoadError fail(const std::string& what) const {
    return load_error(LoadErrorCode::kBadFormat, "animator controller \"" + std::string(name_) + "\": " + what);
  }
  static bool list(const nlohmann::json& value) { return value.is_array() && value.size() <= kMaxItems; }
  // A string member, or an error naming it.
  LoadResult<std::string> text(const nlohmann::json& object, const char* member, const std::string& where) const {
    const auto found = object.find(member);
    // The type test has to precede get_ref, which throws on a value that is not a string. get_ref
    // looks at the text without copying it.
    if (found == object.end() || !found->is_string() || found->get_ref<const std::string&>().empty())
      return fail(where + ": \"" + member + "\" must be a non-empty string");
    return found->get<std::string>();
  }

  LoadResult<void> read_parameter(const nlohmann::json& json) {
    if (!json.is_object()) return fail("a parameter is not an object");
    auto name = text(json, "name", "a parameter");
    if (!name) return name.error();
    // Lookups by name return the first match, so a second parameter of the same name could not be
    // reached.
    if (controller_->find_parameter(name.value()) >= 0)
      return fail("parameter \"" + name.value() + "\" is listed twice");
    AnimatorParameter parameter;
    parameter.name = name.value();
    auto type = text(json, "type", "parameter \"" + name.value() + "\"");
    if (!type) return type.error();
    const std::string& t = type.value();
    if (t == "bool")
      parameter.type = ParameterType::boolean;
    else if (t == "int")
      parameter.type = ParameterType::integer;
    else if (t == "float")
      parameter.type = ParameterType::floating;
    else if (t == "trigger")
      parameter.type = ParameterType::trigger;
    else
      return fail("parameter \"" + name.value() + "\": type \"" + t + "\" is not bool, int, float or trigger");
    // The value's form is not tied to the parameter's type: true on a float parameter is stored as
    // 1. Without a default the struct's 0 stays.
    if (auto value = json.find("default"); value != json.end()) {
      if (value->is_boolean())
        parameter.default_value = value->get<bool>() ? 1.0f : 0.0f;
      else if (is_finite_number(*value))
        parameter.default_value = value->get<float>();
      else
        return fail("parameter \"" + name.value() + "\": \"default\" is not a finite number or true/false");
      // Halves round away from zero, so an int default of 2.5 becomes 3 and -2.5 becomes -3.
      if (parameter.type == ParameterType::integer) parameter.default_value = std::round(parameter.default_value);
    }
    // The position in this list is the index that conditions store, so the list must keep document
    // order once layers are read.
    controller_->parameters.push_back(std::move(parameter));
    return {};
  }

  LoadResult<void> read_layer(const nlohmann::json& json) {
    // The layer is appended only after it has been read in full, so the current size is its own
    // index: the first layer reports as "layer 0".
    const std::string where = "layer " + std::to_string(controller_->layers.size());
    if (!json.is_object()) return fail(where + " is not an object");
    AnimatorLayer layer;
    // The name is optional, and a missing or non-string one leaves it empty. Messages identify a
    // layer by its index instead.
    if (auto name = json.find("name"); name != json.end() && name->is_string()) layer.name = name->get<std::string>();
    if (auto ik = json.find("ik_pass"); ik != json.end()) {
      if (!ik->is_boolean()) return fail(where + ": \"ik_pass\" is not true or false");
      layer.ik_pass = ik->get<bool>();
    }
    // States are complete before default_state and transitions are read, because both are resolved
    // with find_state on this layer.
    const auto states = json.find("states");
    if (states == json.end() || !list(*states) || states->empty())
      return fail(where + ": \"states\" must list at least one state");
    for (const auto& state : *states)
      if (auto result = read_state(state, layer, where); !result) return result.error();
    // Required even when the layer has a single state; there is no fallback to the first one.
    auto default_state = text(json, "default_state", where);
    if (!default_state) return default_state.error();
    layer.default_state = layer.find_state(default_state.value());
    if (layer.default_state < 0)
      return fail(where + ": default state \"" + default_state.value() + "\" is not one of its states");
    if (auto transitions = json.find("transitions"); transitions != json.end()) {
      if (!list(*transitions)) return fail(where + ": \"transitions\" is not a list");
      for (const auto& transition : *transitions)
        if (auto result = read_transition(transition, layer, where); !result) return result.error();
    }
    controller_->layers.push_back(std::move(layer));
    return {};
  }

  // Appends to the layer passed in, not through controller_, because the layer is not part of the
  // controller yet.
  LoadResult<void> read_state(const nlohmann::json& json, AnimatorLayer& layer, const std::string& where) {
    if (!json.is_object()) return fail(where + ": a state is not an object");
    auto name = text(json, "name", where + ": a state");
    if (!name) return name.error();
    const std::string state_where = where + ", state \"" + name.value() + "\"";
    // Checked before the state is added, so a match can only be an earlier state. Unique names
    // keep each name tied to one index.
    if (layer.find_state(name.value()) >= 0) return fail(state_where + " is listed twice");
    AnimatorStateData state;
    state.name = name.value();
    // A missing clip and an explicit null mean the same: the state has no clip. Any other value
    // must be a name that the lookup can load.
    if (auto clip = json.find("clip"); clip != json.end() && !clip->is_null()) {
      if (!clip->is_string()) return fail(state_where + ": \"clip\" is not a clip name");
      // Calling an empty std::function throws, so without a lookup a "no clips" error takes its
      // place and follows the same failure path.
      auto loaded = clips_ ? clips_(clip->get<std::string>())
                           : LoadResult<std::shared_ptr<AnimClip>>(load_error(LoadErrorCode::kNotFound, "no clips"));
      // The lookup's message is kept inside the new one, but its error code is replaced by
      // kBadFormat.
      if (!loaded) return fail(state_where + ": clip \"" + clip->get<std::string>() + "\": " + loaded.error().message);
      state.clip = std::move(loaded.value());
    }
    if (auto speed = json.find("speed"); speed != json.end()) {
      // Only finiteness is required, so zero and negative speeds are accepted.
      if (!is_finite_number(*speed)) return fail(state_where + ": \"speed\" is not a finite number");
      state.speed = speed->get<float>();
    }
    if (auto behaviours = json.find("behaviours"); behaviours != json.end()) {
      if (!list(*behaviours)) return fail(state_where + ": \"behaviours\" is not a list");
      for (const auto& behaviour : *behaviours) {
        if (!behaviour.is_string()) return fail(state_where + ": a behaviour is not a type name");
        const std::string type = behaviour.get<std::string>();
        // With an empty check function no type counts as registered, so any named behaviour is
        // refused. Only the type name is stored; no behaviour object is created here.
        if (!behaviours_ || !behaviours_(type))
          return fail(state_where + ": no state behaviour type \"" + type + "\" is registered");
        state.behaviours.push_back(type);
      }
    }
    layer.states.push_back(std::move(state));
    return {};
  }

  // Resolves both ends to state indexes within the same layer, so a transition cannot lead to
  // another layer. Its number in messages is its position in the list, counted from 0.
  LoadResult<void> read_transition(const nlohmann::json& json, AnimatorLayer& layer, const std::string& where) {
    const std::string transition_where = where + ", transition " + std::to_string(layer.transitions.size());
    if (!json.is_object()) return fail(transition_where + " is not an object");
    AnimatorTransition transition;
    auto from = text(json, "from", transition_where);
    if (!from) return from.error();
    // "*" leaves from at kAnyState, which is -1, the same value find_state gives for an absent
    // name. Handling it before the lookup keeps "any state" apart from a misspelt one. "*" has no
    // such meaning in "to".
    if (from.value() != "*") {
      transition.from = layer.find_state(from.value());
      if (transition.from < 0) return fail(transition_where + ": no state \"" + from.value() + "\" to leave");
    }
    auto to = text(json, "to", transition_where);
    if (!to) return to.error();
    transition.to = layer.find_state(to.value());
    if (transition.to < 0) return fail(transition_where + ": no state \"" + to.value() + "\" to go to");
    if (auto exit = json.find("has_exit_time"); exit != json.end()) {
      if (!exit->is_boolean()) return fail(transition_where + ": \"has_exit_time\" is not true or false");
      transition.has_exit_time = exit->get<bool>();
    }
    if (auto exit_time = json.find("exit_time"); exit_time != json.end()) {
      // Values above 1 are accepted: 2.5 stands for two and a half lengths of the source state.
      // The number is checked and stored even when has_exit_time is false.
      if (!is_finite_number(*exit_time) || exit_time->get<double>() < 0)
        return fail(transition_where + ": \"exit_time\" must be 0 or more");
      transition.exit_time = exit_time->get<float>();
    }
    // Without this member the condition list stays empty.
    if (auto conditions = json.find("conditions"); conditions != json.end()) {
      if (!list(*conditions)) return fail(transition_where + ": \"conditions\" is not a list");
      for (const auto& condition : *conditions) {
        auto read = read_condition(condition, transition_where);
        if (!read) return read.error();
        transition.conditions.push_back(read.value());
      }
    }
    layer.transitions.push_back(std::move(transition));
    return {};
  }

  // Returns the condition by value and changes nothing in the controller; the caller appends it to
  // its transition.
  LoadResult<TransitionCondition> read_condition(const nlohmann::json& json, const std::string& where) const {
    if (!json.is_object()) return fail(where + ": a condition is not an object");
    auto parameter = text(json, "parameter", where + ": a condition");
    if (!parameter) return parameter.error();
    TransitionCondition condition;
    // Stores the index, not the name, so reordering or removing controller parameters later would
    // make conditions test the wrong one.
    condition.parameter = controller_->find_parameter(parameter.value());
    if (condition.parameter < 0) return fail(where + ": no parameter \"" + parameter.value() + "\"");
    auto mode = text(json, "mode", where + ": a condition");
    if (!mode) return mode.error();
    static constexpr std::pair<std::string_view, ConditionMode> kModes[] = {
        {"if", ConditionMode::if_true}, {"if_not", ConditionMode::if_not}, {"greater", ConditionMode::greater},
        {"less", ConditionMode::less},  {"equals", ConditionMode::equals}, {"not_equal", ConditionMode::not_equal}};
    bool known = false;
    // The comma joins both assignments under the one if. Labels are distinct, so at most one entry
    // matches.
    for (const auto& [label, value] : kModes)
      if (label == mode.value()) condition.mode = value, known = true;
    if (!known)
      return fail(where + ": condition mode \"" + mode.value() +
                  "\" is not if, if_not, greater, less, equals or not_equal");
    // Optional, with 0 as the default. It is accepted with any mode, including if and if_not.
    if (auto threshold = json.find("threshold"); threshold != json.end()) {
      if (!is_finite_number(*threshold)) return fail(where + ": \"threshold\" is not a finite number");
      condition.threshold = threshold->get<float>();
    }
    return condition;
  }

  // The name and both lookups are borrowed, so the caller's arguments must outlive the reader.
  std::string_view name_;
  const ClipLookup& clips_;
  const BehaviourCheck& behaviours_;
  AnimatorController* controller_ = nullptr;
};

}  // namespace

// Scans in order and compares exactly, including case. An index stays valid only while the states
// before it are neither removed nor reordered.
int AnimatorLayer::find_state(std::string_view state_name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == state_name) return static_cast<int>(i);
  return -1;
}

// The same scan over parameters. The reader also calls it while the list is still growing, when it
// sees just the parameters added so far.
int AnimatorController::find_parameter(std::string_view parameter_name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameter_name) return static_cast<int>(i);
  return -1;
}

LoadResult<std::shared_ptr<AnimatorController>> read_animator_controller(std::string_view json_text,
                                                                         std::string_view name, const ClipLookup& clips,
                                                                         const BehaviourCheck& behaviours) {
  auto document = parse_json_document(json_text, "animator controller");
  if (!document) return document.error();
  // The reader is a temporary that ends with this statement; the returned shared pointer keeps the
  // controller alive.
  return Reader(name, clips, behaviours).read(document.value());
}

}  // namespace engine
