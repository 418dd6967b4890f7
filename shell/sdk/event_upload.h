#pragma once
// The analytics and attribution SDKs' upload: every event they send goes to the on-disk
// queue in the persistent folder, and a routine posts the queue in batches to the collector
// address from the settings until it is empty, retrying with back-off when the collector is
// down, slow or refuses. Nothing here waits on the disk or the network inside a frame.
//
//   EventUpload            the component (set up beside the SDK hub)
//   kCollectorSetting      "event_collector_url": where batches go (no address: they stay queued)
//   batch_size / first_retry_seconds / max_retry_seconds   editor values
//   queue                  the queue while the component lives (tools and tests)
//
// A batch is a form POST with one field "events": its JSON lines, newline-separated. A 200
// answer acknowledges the whole batch; anything else (or no answer within request_seconds)
// keeps it, and the same lines go again after the back-off. The collector drops lines whose
// id it has stored, so a batch that was stored but not acknowledged is stored once.
// Log lines: the queue's errors; one information line per run of failures, one when uploads
// resume.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/device/event_queue.h"

namespace Coldfix {

class EventUpload : public engine::Component {
 public:
  static constexpr std::string_view kCollectorSetting = "event_collector_url";

  int batch_size = 200;
  float first_retry_seconds = 1;
  float max_retry_seconds = 60;
  int request_seconds = 15;
  std::size_t queue_cap = 10000;

  engine::EventQueue* queue() { return queue_.get(); }
  std::uint64_t batches_sent() const { return batches_sent_; }

 protected:
  void on_create() override;
  void on_destroy() override;

 private:
  engine::Routine Upload(std::string address);

  std::unique_ptr<engine::EventQueue> queue_;
  std::uint64_t batches_sent_ = 0;
};

}  // namespace Coldfix
