/*
 * Drives simulated pointer input through small UI scenes and checks what ImageDrager,
 * PointerChecker, UGUIBounder and PointerRegionChecker report. The Dragging fixture builds a slot,
 * a layer and drop targets, and its callbacks append words to one shared list, so a test compares
 * both which calls came and their order. A finished drag is checked with expect_back_in_slot,
 * because the image changes parent during the drag and must return. The RegionChecks fixture
 * gathers state numbers in the same way as the pointer crosses a rectangle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "shell/ui_kit/image_drager.h"
#include "shell/ui_kit/pointer_checkers.h"
#include "tests/shell/support/kit_world.h"

namespace Coldfix {
namespace {

using engine::Rect;
using engine::Vector3;

// A slot holding a back plate, the draggable item and a corner badge (the item is its
// second child), a drag layer covering the left 300 pixels of the 400x300 screen, a cell,
// a recovery bin and a plain image.
class Dragging : public shell_test::KitWorld {
 protected:
  void SetUp() override {
    KitWorld::SetUp();
    layer = widget("Layer", Rect(0, 0, 300, 300)).get_component<engine::RectTransform>();
    bag = &widget("Slot", Rect(80, 20, 40, 40));
    image("Back", Rect(0, 0, 40, 40), &bag->transform());
    // Item is as large as the slot and starts at its corner, so its resting offset is zero;
    // expect_back_in_slot relies on that when it compares positions with 0, 0.
    engine::Image* item = image("Item", Rect(0, 0, 40, 40), &bag->transform());
    image("Badge", Rect(32, 32, 8, 8), &bag->transform());
    group = item->object().add_component<engine::CanvasGroup>();
    drager = item->object().add_component<ImageDrager>();
    drager->parentPanel = layer;
    // Back takes child index 0, Item 1 and Badge 2. The value must match this creation order,
    // since it is the place the image is put back to after a drag.
    drager->siblingIndex = 1;
    engine::Image* cell = image("Cell", Rect(200, 200, 50, 50));
    cell->object().set_tag("Cell");
    cell_drager = cell->object().add_component<ImageDrager>();
    engine::Image* bin = image("Bin", Rect(200, 100, 50, 50));
    bin->object().set_tag("Recovery");
    image("Plain", Rect(100, 200, 50, 50));

    drager->OnBeginDragCall = [this](ImageDrager* self) { note("begin", self); };
    drager->OnEndDragCall = [this](ImageDrager* self) { note("end", self); };
    drager->OnRecoveryCall = [this](ImageDrager* self) { note("recovery", self); };
    drager->OnPointerEnterCall = [this](ImageDrager* self) { note("enter", self); };
    drager->OnPointerExitCall = [this](ImageDrager* self) { note("exit", self); };
    drager->OnExchangeCellCall = [this](ImageDrager* self, ImageDrager* target) {
      note("exchange", self);
      EXPECT_EQ(target, cell_drager);
      EXPECT_EQ(self->transform().parent(), &layer->transform()) << "drops are reported from the layer";
    };
    drager->OnDragingCall = [this](ImageDrager* self) { note("draging", self); };
    frame();
  }

  void note(const std::string& what, ImageDrager* self) {
    EXPECT_EQ(self, drager);
    calls.push_back(what);
  }
  // Press on the item, move past the drag threshold, then through `points`.
  void drag_through(std::vector<engine::Vector2> points) {
    // This is the middle of the item: the slot starts at 80, 20 and is 40 wide and high. The move
    // comes before the press, so enter is already in the list when the drag starts.
    move(100, 40);
    press();
    for (engine::Vector2 p : points) move(p.x, p.y);
  }
  Vector3 item_position() const { return drager->transform().position(); }
  // A drag changes the parent, the position and the raycast setting, so all of them are checked.
  // Raycast blocking must be on again, or the pointer could not hit the item for a next drag.
  void expect_back_in_slot() {
    EXPECT_EQ(drager->transform().parent(), &bag->transform());
    EXPECT_EQ(drager->transform().sibling_index(), 1);
    EXPECT_EQ(drager->transform().local_position(), (Vector3{0, 0, 0}));
    EXPECT_EQ(drager->transform().get_component<engine::RectTransform>()->anchored_position(), (engine::Vector2{0, 0}));
    EXPECT_TRUE(group->blocks_raycasts);
  }

  engine::RectTransform* layer = nullptr;
  engine::SceneObject* bag = nullptr;
  engine::CanvasGroup* group = nullptr;
  ImageDrager* drager = nullptr;
  ImageDrager* cell_drager = nullptr;
  std::vector<std::string> calls;
};

TEST_F(Dragging, DropOnCellReportsExchangeThenEndAndRestoresTheSlot) {
  // The first point, 130, 60, lies right of the item, which ends at x 120, so exit is raised
  // before begin. The second is the middle of the cell, 200 to 250 on both axes.
  drag_through({{130, 60}, {225, 225}});
  EXPECT_EQ(drager->transform().parent(), &layer->transform());
  EXPECT_FALSE(group->blocks_raycasts) << "the pointer sees what lies under the image";
  EXPECT_EQ(item_position(), (Vector3{225, 225, 0})) << "follows the pointer inside the layer";
  release();
  EXPECT_EQ(calls, (std::vector<std::string>{"enter", "exit", "begin", "exchange", "end"}));
  expect_back_in_slot();
}

TEST_F(Dragging, DropTargetsDecideTheCallbacks) {
  struct Case {
    const char* label;
    engine::Vector2 drop;
    std::vector<std::string> calls;
  };
  // The drop point picks the target: 150, 150 hits none, 225, 125 lies in the bin (200 to 250 by
  // 100 to 150), and 125, 225 in the plain image. 350 is past the layer's right edge at 300. Only
  // the bin adds a call between begin and end.
  const Case cases[] = {
      {"empty space", {150, 150}, {"enter", "exit", "begin", "end"}},
      {"recovery", {225, 125}, {"enter", "exit", "begin", "recovery", "end"}},
      {"untagged", {125, 225}, {"enter", "exit", "begin", "end"}},
      {"outside the layer", {350, 150}, {"enter", "exit", "begin", "end"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    drag_through({{130, 60}, c.drop});
    release();
    EXPECT_EQ(calls, c.calls) << c.label;
    expect_back_in_slot();
    move(390, 290);  // leave the item before the next case
    calls.clear();
  }
}

TEST_F(Dragging, OutsideTheLayerTheImageIsParkedUntilThePointerReturns) {
  drag_through({{130, 60}, {350, 150}});
  EXPECT_EQ(item_position(), (Vector3{-1000, -1000, 0}));
  move(300, 150);  // the layer's right edge counts as inside
  EXPECT_EQ(item_position(), (Vector3{300, 150, 0}));
  move(300.5f, 150);
  EXPECT_EQ(item_position(), (Vector3{-1000, -1000, 0}));
  move(10, 10);
  EXPECT_EQ(item_position(), (Vector3{10, 10, 0}));
  release();
  expect_back_in_slot();
}

TEST_F(Dragging, ForcedOutStaysParkedForTheWholeDrag) {
  drager->isForceOutParentPanel = true;
  // All three points lie inside the layer, where the image would otherwise follow the pointer. The
  // exchange is still reported below, because the drop target is found under the pointer and not
  // under the parked image.
  drag_through({{130, 60}, {150, 150}, {225, 225}});
  EXPECT_EQ(item_position(), (Vector3{-1000, -1000, 0}));
  release();
  EXPECT_EQ(calls, (std::vector<std::string>{"enter", "exit", "begin", "exchange", "end"}));
  expect_back_in_slot();
}

TEST_F(Dragging, DisabledDragRaisesOnlyPointerCrossings) {
  drager->disableDrag = true;
  const Vector3 start = item_position();
  drag_through({{130, 60}, {225, 225}});
  release();
  EXPECT_EQ(item_position(), start);
  EXPECT_EQ(calls, (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(Dragging, MissingLayerOrCanvasGroupLogsAndMovesNothing) {
  drager->parentPanel = engine::Handle<engine::RectTransform>();
  const Vector3 start = item_position();
  drag_through({{130, 60}, {225, 225}});
  release();
  EXPECT_EQ(item_position(), start);
  EXPECT_EQ(calls, (std::vector<std::string>{"enter", "exit"}));
  EXPECT_TRUE(log->contains(engine::LogLevel::error, "the drag is ignored"));

  // No canvas group on the object: the same.
  engine::Image* bare = image("Bare", Rect(300, 0, 40, 40));
  auto* loose = bare->object().add_component<ImageDrager>();
  loose->parentPanel = layer;
  move(320, 20);
  press();
  move(330, 60);
  release();
  // One error for the first drag and one for this one. The first had two moves and still logged
  // once.
  EXPECT_EQ(log->count(engine::LogLevel::error), 2u);
  EXPECT_EQ(bare->transform().parent(), &canvas->transform());
}

TEST_F(Dragging, PointerCheckerReportsEnterAndExit) {
  engine::Image* area = image("Area", Rect(300, 200, 50, 50));
  auto* checker = area->object().add_component<PointerChecker>();
  std::vector<std::string> seen;
  checker->OnPointerEnterCall = [&] { seen.push_back("enter"); };
  checker->OnPointerExitCall = [&] { seen.push_back("exit"); };
  move(310, 210);
  move(320, 220);
  move(390, 290);
  EXPECT_EQ(seen, (std::vector<std::string>{"enter", "exit"}));
  checker->OnPointerEnterCall = nullptr;  // unset callbacks are skipped
  move(310, 210);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Dragging, UGUIBounderRaisesOnlyWhenCalled) {
  engine::Image* area = image("Bounded", Rect(300, 200, 50, 50));
  auto* bounder = area->object().add_component<UGUIBounder>();
  int enters = 0;
  int exits = 0;
  bounder->OnPointerEnterCall = [&] { ++enters; };
  bounder->OnPointerExitCall = [&] { ++exits; };
  move(310, 210);
  move(390, 290);
  EXPECT_EQ(enters + exits, 0) << "not hooked to pointer events";
  // The handlers work when called directly or by name, so the zero above comes from the missing
  // hook and not from callbacks that fail.
  bounder->OnPointerEnter(engine::PointerEventData{});
  EXPECT_EQ(bounder->call_method("OnPointerExit", {}), engine::CallStatus::called);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
}

class RegionChecks : public shell_test::KitWorld {
 protected:
  PointerRegionChecker* checker(Rect rect) {
    auto* c = widget("Region", rect).add_component<PointerRegionChecker>();
    // The checkers made in one test share this list: 1 means the pointer went out of the
    // rectangle, 2 that it came in.
    c->OnRegionCall = [this](int32_t s) { raised.push_back(s); };
    return c;
  }
  std::vector<int32_t> raised;
};

TEST_F(RegionChecks, CrossingsAtTheEdgesReportTheStateLeft) {
  checker(Rect(100, 100, 100, 50));
  struct Step {
    float x, y;
    std::vector<int32_t> raised;  // all raised so far
  };
  const Step steps[] = {
      {150, 120, {}},            // first frame inside: only learns the side
      {160, 130, {}},            // still inside
      {200, 150, {}},            // the top-right corner is inside
      {200.5f, 150, {1}},        // just past the right edge: left
      {300, 250, {1}},           // still outside
      {100, 100, {1, 2}},        // the bottom-left corner: entered
      {99.5f, 100, {1, 2, 1}},   // just past the left edge
      {150, 150.5f, {1, 2, 1}},  // above the top edge: still outside
      {150, 150, {1, 2, 1, 2}},  // on the top edge
  };
  // The steps depend on each other, as a crossing is a change from the side the pointer was on
  // before; reordering them changes the expected lists.
  for (const Step& s : steps) {
    move(s.x, s.y);
    EXPECT_EQ(raised, s.raised) << "at " << s.x << ", " << s.y;
  }
}

TEST_F(RegionChecks, StartingOutsideThenEnteringRaisesTwoOnce) {
  checker(Rect(100, 100, 100, 50));
  move(10, 10);
  move(20, 20);
  EXPECT_TRUE(raised.empty());
  move(150, 120);
  move(160, 120);
  EXPECT_EQ(raised, (std::vector<int32_t>{2}));
}

TEST_F(RegionChecks, RectanglesWithoutAreaLogAndReportNothing) {
  const Rect bad[] = {Rect(100, 100, 0, 50), Rect(100, 100, 100, 0), Rect(100, 100, std::nanf(""), 50)};
  for (const Rect& rect : bad) {
    // Checkers from earlier rounds stay alive and see the later moves too, yet three errors are
    // expected in total, so each logs once and not on every frame. The point 100, 100 is the
    // corner of these rectangles: with edges counted as inside, a zero-width one would otherwise
    // report crossings.
    checker(rect);
    move(100, 100);
    move(300, 300);
    move(100, 100);
  }
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(log->count(engine::LogLevel::error), 3u);

  // On a plain transform there is no rectangle at all.
  auto* plain = world().create_object("Plain").add_component<PointerRegionChecker>();
  plain->OnRegionCall = [this](int32_t s) { raised.push_back(s); };
  move(10, 10);
  move(150, 120);
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(log->count(engine::LogLevel::error), 4u);
}

}  // namespace
}  // namespace Coldfix
