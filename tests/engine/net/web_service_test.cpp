/*
 * Checks how WebService ties web transfers to a World: requests move on when the world steps or
 * its frame loop waits, and a routine can await one. The first test steps the world by hand, the
 * second hands control to FrameLoop, and the third destroys the service while a request is
 * pending. In the first two, a server on its own threads answers, so timing decides what a frame
 * may see.
 */
#include "engine/net/web_service.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/frame_loop.h"
#include "test_server.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// The address is taken by value because the routine outlives the call that starts it. The service
// and `outcome` are references, so both must outlive the routine; the request itself lives in the
// routine's frame across the wait.
Routine fetch(WebService& web, std::string url, std::string& outcome) {
  WebRequest request = WebRequest::get(std::move(url));
  web.send(request);
  co_await request;
  outcome = std::string(to_string(request.result())) + ":" + std::string(request.text());
}

TEST(WebServiceTest, ARoutineAwaitsARequestPumpedByTheFrameLoop) {
  testing::TestServer server;
  ASSERT_TRUE(server.running());
  World world;
  WebServiceCreated created = WebService::create(world, {});
  ASSERT_TRUE(created) << created.error();

  std::string outcome;
  const RoutineHandle routine = world.start_routine(fetch(**created, server.url("/hello"), outcome));
  // Transfers only advance inside frames.
  std::this_thread::sleep_for(100ms);
  // The server had 100 ms to answer, yet the request is still open because no frame has run.
  EXPECT_EQ((*created)->client().in_flight(), 1U);

  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!routine.is_done() && std::chrono::steady_clock::now() < give_up) {
    world.step(0.016);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(outcome, "Success:hello world");
  EXPECT_EQ((*created)->client().in_flight(), 0U);
}

// Under the frame loop the wait for the next frame belongs to the web client: a transfer
// finishes while the loop waits, not at the next frame's pump.
TEST(WebServiceTest, TransfersAdvanceWhileTheFrameLoopWaits) {
  testing::TestServer server;
  ASSERT_TRUE(server.running());
  World world;
  // Two frames per second leave about 500 ms between frame starts, while /big needs roughly 120
  // ms. The request is therefore unfinished at the first start and must be done at the second,
  // which holds just if the wait itself moves data.
  world.time().set_target_frame_rate(2);
  std::vector<bool> done_at_frame_start;
  WebRequest request = WebRequest::get(server.url("/big"));
  // Added before the service, so it looks before the service's own pump.
  world.add_frame_service(FramePhase::frame_start, [&] {
    done_at_frame_start.push_back(request.is_done());
    if (done_at_frame_start.size() == 2) world.request_quit();
  });
  WebServiceCreated created = WebService::create(world, {});
  ASSERT_TRUE(created) << created.error();
  (*created)->send(request);
  FrameLoop::run(world, {10, 60});
  ASSERT_EQ(done_at_frame_start, (std::vector<bool>{false, true}));
  EXPECT_EQ(request.result(), WebResult::kSuccess) << request.error();
  EXPECT_EQ(request.downloaded_bytes(), testing::kBigSize);
}

TEST(WebServiceTest, DestroyedServiceStopsPumpingAndAbortsItsRequests) {
  World world;
  WebServiceCreated created = WebService::create(world, {});
  ASSERT_TRUE(created) << created.error();
  WebRequest request = WebRequest::get("http://127.0.0.1:9/never");
  (*created)->send(request);
  // No frame has run since the send, so the request is pending whatever the address. The step that
  // follows must cope with the service's pump being gone.
  created->reset();
  world.step(0.016);
  EXPECT_TRUE(request.is_done());
  EXPECT_EQ(request.error(), "Request aborted");

  EXPECT_FALSE(WebService::create(world, {"/no/such/ca.pem"}));
}

}  // namespace
}  // namespace engine
