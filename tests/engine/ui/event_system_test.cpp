/*
 * Checks which objects receive pointer events, in which order and with what data. The fixture's
 * move, press and release go through the current event system, which raycasts the canvases and
 * calls the handlers of the target or of an ancestor. A recorder component turns those calls into
 * "object:event" strings in a shared log and keeps the latest event data. Tests empty the log with
 * take(), so an expected list covers what happened since the previous take().
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "ui_fixture.h"

namespace engine {
namespace {

using testing::UiWorld;

// Writes every event it receives, with the objects the event data names.
class Recorder : public Component,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler {
 public:
  // note() dereferences this unchecked, so it has to be set before the first event arrives;
  // recorder() does so.
  std::vector<std::string>* log = nullptr;
  // A copy of the latest event data, so tests can inspect it after the handler has returned.
  PointerEventData last;

  void on_pointer_enter(PointerEventData& e) override { note("enter", e); }
  void on_pointer_exit(PointerEventData& e) override { note("exit", e); }
  void on_pointer_down(PointerEventData& e) override { note("down", e); }
  void on_pointer_up(PointerEventData& e) override { note("up", e); }
  void on_pointer_click(PointerEventData& e) override { note("click", e); }
  void on_begin_drag(PointerEventData& e) override { note("begin", e); }
  void on_drag(PointerEventData& e) override { note("drag", e); }
  void on_end_drag(PointerEventData& e) override { note("end", e); }

 private:
  // All eight handlers end up here, which keeps their relative order in one list even when several
  // recorders share the log.
  void note(const char* what, PointerEventData& e) {
    log->push_back(name() + ":" + what);
    last = e;
  }
};

class Events : public UiWorld {
 protected:
  Recorder* recorder(SceneObject& object) {
    auto* r = object.add_component<Recorder>();
    r->log = &log;
    return r;
  }
  // Hands over the entries so far and leaves the log empty. Calling it without using the result
  // discards the events of a set-up phase.
  std::vector<std::string> take() { return std::exchange(log, {}); }

  std::vector<std::string> log;
};

TEST_F(Events, RaycastPicksTheTopMostTargetAndSkipsOthers) {
  Image* back = image("Back", Rect(0, 0, 200, 200), Color::red());
  Image* front = image("Front", Rect(50, 50, 100, 100), Color::blue());
  Image* ghost = image("Ghost", Rect(50, 50, 100, 100), Color::green());
  ghost->set_raycast_target(false);
  SceneObject& group_object = widget("Group", Rect(0, 0, 400, 300));
  auto* group = group_object.add_component<CanvasGroup>();
  group->blocks_raycasts = false;
  image("Glass", Rect(0, 0, 400, 300), Color::white(), &group_object.transform());
  frame();

  // Hits are ordered from the top down. Front was created after Back under the same parent, so it
  // lies above it and comes first.
  auto hits = events->raycast_all({100, 100});
  ASSERT_EQ(hits.size(), 2u) << "the non-target and the non-blocking group are skipped";
  EXPECT_EQ(hits[0].game_object.get(), &front->object());
  EXPECT_EQ(hits[1].game_object.get(), &back->object());
  EXPECT_EQ(events->raycast_all({10, 10}).front().game_object.get(), &back->object());
  // The point (300, 250) is outside Back and Front. Glass covers it, but its group lets rays
  // through, so nothing is hit until blocks_raycasts is switched on below.
  EXPECT_TRUE(events->raycast_all({300, 250}).empty());

  // A second canvas with a higher sorting order is on top of the first.
  auto* overlay = world.create_object("Overlay").add_component<Canvas>();
  overlay->set_sorting_order(5);
  image("Popup", Rect(90, 90, 20, 20), Color::white(), &overlay->transform());
  EXPECT_EQ(events->raycast_all({100, 100}).front().game_object.get()->name(), "Popup");

  group->blocks_raycasts = true;
  EXPECT_EQ(events->raycast_all({300, 250}).front().game_object.get()->name(), "Glass");

  move(300, 250);
  EXPECT_TRUE(events->is_pointer_over_game_object());
  // No frame runs between hiding the group and asking again, so the answer must not come from a
  // stale hit on the hidden Glass.
  group_object.set_active(false);
  EXPECT_FALSE(events->is_pointer_over_game_object());
}

TEST_F(Events, EnterDownUpClickArriveInOrder) {
  Image* button = image("Button", Rect(100, 100, 100, 50), Color::white());
  Recorder* r = recorder(button->object());
  move(10, 10);
  move(150, 120);
  press();
  release();
  move(10, 10);
  EXPECT_EQ(take(),
            (std::vector<std::string>{"Button:enter", "Button:down", "Button:up", "Button:click", "Button:exit"}));
  // The event data still holds the old object while the exit handler runs; it must not be cleared
  // or replaced before the call.
  EXPECT_EQ(r->last.pointer_enter.get(), &button->object()) << "exit names the object being left";

  // Pressed inside, released outside: up but no click.
  move(150, 120);
  press();
  // This move leaves the button and also goes far past the drag threshold, so exit comes first,
  // then the start of the drag and its first step. The release is still sent to the pressed object
  // although the pointer is elsewhere.
  move(10, 10);
  release();
  EXPECT_EQ(take(), (std::vector<std::string>{"Button:enter", "Button:down", "Button:exit", "Button:begin",
                                              "Button:drag", "Button:up", "Button:end"}));
}

TEST_F(Events, DragEventsCarryThePressedObjectAndTheDropTarget) {
  Image* source = image("Source", Rect(0, 0, 100, 100), Color::white());
  Image* cell = image("Cell", Rect(200, 0, 100, 100), Color::white());
  Recorder* r = recorder(source->object());
  move(50, 50);
  press();
  // Drops the enter and down events, so the checks below see the drag alone.
  take();
  // The distance from the press is about 5.4 pixels. The next move, 30 pixels from the press,
  // starts the drag and delivers its first drag event together with the begin.
  move(55, 52);  // under the drag threshold: nothing yet
  EXPECT_TRUE(take().empty());
  move(80, 50);
  EXPECT_EQ(take(), (std::vector<std::string>{"Source:begin", "Source:drag"}));
  EXPECT_EQ(r->last.pointer_press.get(), &source->object());
  // Stays at the point of the press, not at the point where the threshold was crossed.
  EXPECT_EQ(r->last.press_position.x, 50);
  // The pointer is now over Cell, but drag events keep going to Source, the object that was
  // pressed.
  move(250, 50);
  EXPECT_EQ(take(), (std::vector<std::string>{"Source:exit", "Source:drag"}));
  release();
  EXPECT_EQ(take(), (std::vector<std::string>{"Source:up", "Source:end"}));
  EXPECT_EQ(r->last.pointer_current_raycast.game_object.get(), &cell->object())
      << "the end of the drag names the object under the pointer";
  EXPECT_FALSE(r->last.enter_event_camera) << "screen-space canvases have no event camera";
}

TEST_F(Events, HandlersOnAParentReceiveEventsOfChildren) {
  SceneObject& row = widget("Row", Rect(0, 0, 300, 100));
  // The icon and label have no handlers of their own, so events on them climb to the row. Enter
  // and exit are judged by the row's whole subtree, which is why moving between its children logs
  // neither.
  recorder(row);
  image("Icon", Rect(10, 10, 50, 50), Color::white(), &row.transform());
  image("Label", Rect(100, 10, 50, 50), Color::white(), &row.transform());
  move(30, 30);
  press();
  release();
  move(120, 30);  // from one child to its sibling: still inside the row
  EXPECT_EQ(take(), (std::vector<std::string>{"Row:enter", "Row:down", "Row:up", "Row:click"}));
}

TEST_F(Events, ClickCountsOnlyQuickClicksOnTheSameObjectAsInARow) {
  Image* left = image("Left", Rect(0, 0, 100, 100), Color::white());
  Image* right = image("Right", Rect(200, 0, 100, 100), Color::white());
  Recorder* on_left = recorder(left->object());
  Recorder* on_right = recorder(right->object());
  move(50, 50);
  press();
  release();
  EXPECT_EQ(on_left->last.click_count, 1);
  // Comes right after the first click on the same object, so it counts as its continuation.
  press();
  release();
  EXPECT_EQ(on_left->last.click_count, 2) << "a double click";
  for (int i = 0; i < 30; ++i) frame();  // half a second
  press();
  release();
  EXPECT_EQ(on_left->last.click_count, 1) << "after a pause the count starts again";
  // The count restarts because the target differs, even though hardly any time has passed since
  // the last click on Left.
  move(250, 50);
  press();
  release();
  EXPECT_EQ(on_right->last.click_count, 1) << "a quick click elsewhere is not a second click";
}

TEST_F(Events, OnlyTheCurrentEventSystemDeliversEvents) {
  Image* button = image("Button", Rect(100, 100, 100, 50), Color::white());
  recorder(button->object());
  // Becomes current as soon as it is added, and the fixture's own system stops delivering although
  // it is still enabled.
  auto* second = world.create_object("SecondEventSystem").add_component<EventSystem>();
  EXPECT_EQ(EventSystem::current(), second) << "the last enabled one";
  move(150, 120);
  press();
  release();
  EXPECT_EQ(take(), (std::vector<std::string>{"Button:enter", "Button:down", "Button:up", "Button:click"}))
      << "each event once, not once per event system";
  second->set_enabled(false);
  EXPECT_EQ(EventSystem::current(), events) << "the remaining one takes over";
  press();
  release();
  // Enter arrives again although the mouse has not moved: the system taking over had not yet
  // entered the button. Disabling the other one sent no exit.
  EXPECT_EQ(take(), (std::vector<std::string>{"Button:enter", "Button:down", "Button:up", "Button:click"}));
}

}  // namespace
}  // namespace engine
