// Bodies of the skeletal player and its track entries in the host API.
#include <array>

#include "engine/anim/skeleton_player.h"
#include "shell/hotfix_host/callback_field.h"
#include "shell/hotfix_host/value_bindings.h"

namespace Coldfix {
namespace {

using K = HostMemberKind;

// Used by both entry() and field_entry(), so methods and callback fields report a released entry
// in the same words.
constexpr std::string_view kEntryGone = "the track entry is gone: its player has let it go";

// Receiver check for the player's bodies; an object of another class raises like a destroyed
// player. On nullptr the exception is already raised and the body must do nothing more.
engine::SkeletonPlayer* player(HostCall& call) {
  auto* found = dynamic_cast<engine::SkeletonPlayer*>(call.engine_object(0));
  if (found == nullptr) call.raise("System.NullReferenceException", "the skeleton player is missing or destroyed");
  return found;
}

// Returns shared ownership, so the caller's local keeps the entry alive until its body ends even
// if the player drops it meanwhile. An empty result means an exception has been raised.
std::shared_ptr<engine::TrackEntry> entry(HostCall& call) {
  return value_receiver<engine::TrackEntry>(call, kEntryGone);
}

// timeScale is bound as a pair of accessor methods, not as a field, so it takes two rows with one
// body each instead of one row with a getter and a setter.
void player_time_scale(HostCall& call) {
  if (auto* p = player(call)) call.return_single(p->time_scale);
}
void player_set_time_scale(HostCall& call) {
  if (auto* p = player(call)) p->time_scale = call.single(1);
}
// Arguments 1 to 3 follow the row's Int32, String, Boolean. The new entry is no engine::Object, so
// it crosses through engine_value, and entry() turns it back when the module calls a member on it.
void player_set_animation(HostCall& call) {
  if (auto* p = player(call))
    call.return_value(engine_value(p->set_animation(call.int32(1), call.text(2), call.boolean(3))));
}
// Wraps its result as SetAnimation does, so entries from either call work as receivers of the
// entry bodies below.
void player_current(HostCall& call) {
  if (auto* p = player(call)) call.return_value(engine_value(p->current(call.int32(1))));
}
void player_clear_track(HostCall& call) {
  if (auto* p = player(call)) p->clear_track(call.int32(1));
}

// The entry bodies are read-only and take no arguments beyond the receiver. An entry the module
// has kept too long raises here instead of returning old values.
void entry_track_index(HostCall& call) {
  if (auto e = entry(call)) call.return_int32(e->track_index());
}
void entry_animation_name(HostCall& call) {
  if (auto e = entry(call)) call.return_text(e->animation().name);
}
void entry_track_time(HostCall& call) {
  if (auto e = entry(call)) call.return_single(e->track_time());
}
void entry_is_complete(HostCall& call) {
  if (auto e = entry(call)) call.return_bool(e->is_complete());
}

// Used by the table and by register_skeleton_callbacks alike, which keeps the type names of both
// in step.
constexpr std::string_view kPlayer = "Engine.SkeletonPlayer";
constexpr std::string_view kEntry = "Engine.TrackEntry";
constexpr std::string_view kCallback = "Engine.TrackEntryCallback";

// The callback fields are the interpreter host's (register_skeleton_callbacks).
const std::array kSkeletonMembers{
    HostMemberBinding{kPlayer, "onStart", "", kCallback, K::instance_field},
    HostMemberBinding{kPlayer, "onComplete", "", kCallback, K::instance_field},
    HostMemberBinding{kPlayer, "onEnd", "", kCallback, K::instance_field},
    HostMemberBinding{kPlayer, "get_timeScale", "", "System.Single", K::instance_method, player_time_scale},
    HostMemberBinding{kPlayer, "set_timeScale", "System.Single", "System.Void", K::instance_method,
                      player_set_time_scale},
    HostMemberBinding{kPlayer, "SetAnimation", "System.Int32,System.String,System.Boolean", kEntry, K::instance_method,
                      player_set_animation},
    HostMemberBinding{kPlayer, "GetCurrent", "System.Int32", kEntry, K::instance_method, player_current},
    HostMemberBinding{kPlayer, "ClearTrack", "System.Int32", "System.Void", K::instance_method, player_clear_track},
    HostMemberBinding{kEntry, "start", "", kCallback, K::instance_field},
    HostMemberBinding{kEntry, "complete", "", kCallback, K::instance_field},
    HostMemberBinding{kEntry, "end", "", kCallback, K::instance_field},
    HostMemberBinding{kEntry, "get_trackIndex", "", "System.Int32", K::instance_method, entry_track_index},
    HostMemberBinding{kEntry, "get_animationName", "", "System.String", K::instance_method, entry_animation_name},
    HostMemberBinding{kEntry, "get_trackTime", "", "System.Single", K::instance_method, entry_track_time},
    HostMemberBinding{kEntry, "get_isComplete", "", "System.Boolean", K::instance_method, entry_is_complete},
};

// Counterpart of player() for callback fields, which arrive with the interpreter's CallContext
// instead of a HostCall: the tag is turned into an object first, then cast and reported the same
// way. The host parameter is unused, but it keeps the signature equal to field_entry's, which
// needs it.
engine::SkeletonPlayer* field_player(IlvmHost&, ilvm::CallContext& call) {
  auto* found = dynamic_cast<engine::SkeletonPlayer*>(IlvmHost::object_of(call.host_tag(0)));
  if (found == nullptr) call.raise("System.NullReferenceException", "the skeleton player is missing or destroyed");
  return found;
}

// Its player, or the call that is ending it, holds the entry through the field access.
engine::TrackEntry* field_entry(IlvmHost& host, ilvm::CallContext& call) {
  // Unlike entry(), this has no separate test for a zero tag: any tag without a live entry raises
  // the same exception.
  const std::shared_ptr<engine::TrackEntry> found = host.value_of<engine::TrackEntry>(call.host_tag(0));
  if (!found) call.raise("System.InvalidOperationException", kEntryGone);
  return found.get();
}

}  // namespace

std::span<const HostMemberBinding> skeleton_members() { return kSkeletonMembers; }

// Supplies the six callback fields whose table rows have no body. Each call ties a type and field
// name to the native member that holds the callback and to the function that finds its owner. The
// names must equal those in the rows, so rename both together.
void register_skeleton_callbacks(const std::shared_ptr<IlvmHost>& host) {
  callback_field(host, kPlayer, "onStart", &engine::SkeletonPlayer::on_start, field_player);
  callback_field(host, kPlayer, "onComplete", &engine::SkeletonPlayer::on_complete, field_player);
  callback_field(host, kPlayer, "onEnd", &engine::SkeletonPlayer::on_end, field_player);
  callback_field(host, kEntry, "start", &engine::TrackEntry::start, field_entry);
  callback_field(host, kEntry, "complete", &engine::TrackEntry::complete, field_entry);
  callback_field(host, kEntry, "end", &engine::TrackEntry::end, field_entry);
}

}  // namespace Coldfix
