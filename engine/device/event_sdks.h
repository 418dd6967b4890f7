// event_sdks.h — the event-analytics and install-attribution SDKs, as stand-ins.
//
//   TrackedEvent      one event: which SDK, instance, name and its properties in order
//   AnalyticsSdk      track an event with properties on an instance (empty id: the default)
//   AttributionSdk    send an event with its values
//   event_sdks()      the app's two SDKs
//
// Every event is handed to the forwarder when one is set (the upload queue) and the recent
// ones are kept in sent() for tools and tests; values cross as texts, exactly as given.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using EventProperties = std::vector<std::pair<std::string, std::string>>;

struct TrackedEvent {
  std::string sdk;       // "analytics" or "attribution"
  std::string instance;  // analytics: the app id ("" for the default instance)
  std::string name;
  EventProperties properties;
  bool operator==(const TrackedEvent&) const = default;
};

using EventForwarder = std::function<void(const TrackedEvent& event)>;

class AnalyticsSdk {
 public:
  explicit AnalyticsSdk(const EventForwarder& forward) : forward_(forward) {}
  void track(std::string app_id, std::string event_name, EventProperties properties);

 private:
  const EventForwarder& forward_;
};

class AttributionSdk {
 public:
  explicit AttributionSdk(const EventForwarder& forward) : forward_(forward) {}
  void send_event(std::string event_name, EventProperties values);

 private:
  const EventForwarder& forward_;
};

class EventSdks {
 public:
  EventSdks() = default;
  EventSdks(const EventSdks& other) : forward_(other.forward_), sent_(other.sent_) {}
  EventSdks& operator=(const EventSdks&) = delete;

  AnalyticsSdk& analytics() { return analytics_; }
  AttributionSdk& attribution() { return attribution_; }
  // Where every event goes besides sent(); empty: nowhere.
  void set_forwarder(EventForwarder forward) { forward_ = std::move(forward); }
  // The most recent events, oldest first: at least the last kRecentEvents / 2, at most kRecentEvents.
  static constexpr std::size_t kRecentEvents = 1024;
  const std::vector<TrackedEvent>& sent() const { return sent_; }

 private:
  friend class AnalyticsSdk;
  friend class AttributionSdk;
  EventForwarder record_then_forward_{[this](const TrackedEvent& e) {
    if (sent_.size() == kRecentEvents) sent_.erase(sent_.begin(), sent_.begin() + kRecentEvents / 2);
    sent_.push_back(e);
    if (forward_) forward_(e);
  }};
  EventForwarder forward_;
  std::vector<TrackedEvent> sent_;
  AnalyticsSdk analytics_{record_then_forward_};
  AttributionSdk attribution_{record_then_forward_};
};

EventSdks& event_sdks();

}  // namespace engine
