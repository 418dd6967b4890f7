#include "engine/net/web_service.h"

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "test_server.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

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
  EXPECT_EQ((*created)->client().in_flight(), 1U);

  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!routine.is_done() && std::chrono::steady_clock::now() < give_up) {
    world.step(0.016);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(outcome, "Success:hello world");
  EXPECT_EQ((*created)->client().in_flight(), 0U);
}

TEST(WebServiceTest, DestroyedServiceStopsPumpingAndAbortsItsRequests) {
  World world;
  WebServiceCreated created = WebService::create(world, {});
  ASSERT_TRUE(created) << created.error();
  WebRequest request = WebRequest::get("http://127.0.0.1:9/never");
  (*created)->send(request);
  created->reset();
  world.step(0.016);
  EXPECT_TRUE(request.is_done());
  EXPECT_EQ(request.error(), "Request aborted");

  EXPECT_FALSE(WebService::create(world, {"/no/such/ca.pem"}));
}

}  // namespace
}  // namespace engine
