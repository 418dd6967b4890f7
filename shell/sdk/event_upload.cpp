/*
 * Carries tracked SDK events from a forwarder into a queue, and from the queue to a collector over
 * HTTP. Creation opens the queue first, because the forwarder and the upload routine both use it.
 * The routine has no exit of its own: it reads a batch, posts it, and moves on only after
 * acknowledging it.
 */
#include "shell/sdk/event_upload.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/net/web_request.h"

namespace Coldfix {

void EventUpload::on_create() {
  engine::App& app = engine::App::of(*this);
  engine::EventQueueOpened opened = engine::EventQueue::open({app.facts().persistent_data_path, queue_cap, 64});
  if (!opened) {
    engine::log_error("SDK events are not kept: " + opened.error());
    return;
  }
  queue_ = std::move(opened.value());
  // The forwarder captures a bare pointer to the queue, so it must not stay installed once the
  // queue is destroyed.
  engine::event_sdks().set_forwarder(
      [queue = queue_.get()](const engine::TrackedEvent& event) { queue->enqueue(event); });
  const auto address = app.facts().setting(kCollectorSetting);
  if (!address || address->empty()) {
    engine::log_info("SDK events stay queued: no " + std::string(kCollectorSetting) + " is set");
    return;
  }
  start_routine(Upload(*address));
}

void EventUpload::on_destroy() {
  // Removed before the queue goes, or an event tracked afterwards would reach a dangling pointer.
  engine::event_sdks().set_forwarder(nullptr);
  queue_.reset();  // writes what is pending
}

// The address is taken by value so that it lives in the coroutine's own frame; a reference to the
// caller's string would dangle after the first suspension.
engine::Routine EventUpload::Upload(std::string address) {
  float retry = first_retry_seconds;
  bool failing = false;
  for (;;) {
    // A batch_size of 0 or less is raised to 1, since a negative value would become huge as a
    // size_t.
    const std::vector<engine::QueuedEvent> batch = queue_->batch(static_cast<std::size_t>(std::max(batch_size, 1)));
    if (batch.empty()) {
      co_await engine::SecondsRealtime{0.5f};
      continue;
    }
    std::string lines;
    for (const engine::QueuedEvent& event : batch) {
      lines += event.line;
      lines += '\n';
    }
    engine::WebForm form;
    form.add_field("events", lines);
    engine::WebRequest request = engine::WebRequest::post(address, form);
    request.set_timeout(request_seconds);
    engine::App::of(*this).web().send(request);
    co_await request;
    if (request.result() == engine::WebResult::kSuccess && request.response_code() == 200) {
      // The last event's number stands for the whole batch.
      queue_->acknowledge(batch.back().number);
      ++batches_sent_;
      if (failing) engine::log_info("SDK event upload resumed");
      failing = false;
      retry = first_retry_seconds;
      continue;
    }
    if (!failing) {
      engine::log_info(
          "SDK event upload failed (" +
          (request.error().empty() ? "status " + std::to_string(request.response_code()) : request.error()) +
          "); retrying with back-off");
    }
    failing = true;
    // Real time: a frozen game must not stop the upload.
    co_await engine::SecondsRealtime{retry};
    // Doubles up to the cap: with 1 and 60 the waits are 1, 2, 4, 8, 16, 32, 60 and then 60 again
    // until a success resets them.
    retry = std::min(retry * 2, max_retry_seconds);
  }
}

}  // namespace Coldfix
