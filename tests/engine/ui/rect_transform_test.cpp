/*
 * Checks where rectangles end up on the screen for given anchors, pivots, sizes and parents, and
 * how canvas groups and the canvas scaler build on that tree. Most tests lay out a few objects
 * under the fixture's canvas and compare world corners with a rectangle worked out by hand. A
 * frame is run after the screen size changes; changes to a rectangle itself are read back at once.
 * The group and scaler tests mostly check plain factors.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace engine {
namespace {

using testing::UiWorld;

class RectTransforms : public UiWorld {};

// Corner 0 is the bottom left and corner 2 the top right, so these two fix the whole rectangle.
// The values are in screen pixels, also when the canvas is scaled.
void expect_rect(const RectTransform& rect, Rect want, const std::string& what) {
  const auto corners = rect.world_corners();
  EXPECT_NEAR(corners[0].x, want.x, 0.01f) << what;
  EXPECT_NEAR(corners[0].y, want.y, 0.01f) << what;
  EXPECT_NEAR(corners[2].x, want.x + want.width, 0.01f) << what;
  EXPECT_NEAR(corners[2].y, want.y + want.height, 0.01f) << what;
}

TEST_F(RectTransforms, AnchorsAndPivotsPlaceRectanglesAtTwoScreenSizes) {
  struct Case {
    const char* what;
    Vector2 anchor_min, anchor_max, pivot, position, size;
    // Expected screen rectangle as a function of the screen size.
    Rect (*want)(float w, float h);
  };
  // The position is the offset of the pivot from its anchor point. The size is added to the span
  // between the anchors, so it is the full size when the anchors coincide and a difference when
  // they are apart.
  const Case cases[] = {
      {"centre",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 50},
       [](float w, float h) {
         return Rect{w / 2 - 50, h / 2 - 25, 100, 50};
       }},
      {"top-right corner, pivot at top-right",
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -10},
       {100, 50},
       [](float w, float h) {
         // The pivot sits 10 in from the corner, at (w - 10, h - 10). Taking off the full 100 by
         // 50 gives the left edge w - 110 and the bottom edge h - 60.
         return Rect{w - 110, h - 60, 100, 50};
       }},
      {"bottom-left, pivot at centre",
       {0, 0},
       {0, 0},
       {0.5f, 0.5f},
       {60, 40},
       {100, 50},
       [](float, float) {
         // The centre is at (60, 40), so half the size, 50 by 25, leads back to (10, 15).
         return Rect{10, 15, 100, 50};
       }},
      {"stretched with a margin",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-20, -40},
       [](float w, float h) {
         // A negative size shrinks the stretched rectangle: 20 less in width leaves 10 on either
         // side, and 40 less in height leaves 20 above and below.
         return Rect{10, 20, w - 20, h - 40};
       }},
      {"top strip",
       {0, 1},
       {1, 1},
       {0.5f, 1},
       {0, 0},
       {0, 80},
       [](float w, float h) {
         // The anchors span the top edge, so the width follows the screen while the height is a
         // fixed 80. With the pivot at the top, the strip hangs down from that edge.
         return Rect{0, h - 80, w, 80};
       }},
  };
  std::vector<RectTransform*> rects;
  for (const Case& c : cases) {
    auto* r = world.create_object(c.what, &canvas->transform()).add_component<RectTransform>();
    r->set_layout(c.anchor_min, c.anchor_max, c.pivot, c.position, c.size);
    rects.push_back(r);
  }
  // The same rectangles are kept and the screen is turned from landscape to portrait, which shows
  // that they are laid out again and not merely placed once.
  for (auto [w, h] : {std::pair{400, 300}, std::pair{300, 400}}) {
    Screen::set_size(w, h);
    frame();
    for (std::size_t i = 0; i < rects.size(); ++i) {
      expect_rect(*rects[i], cases[i].want(static_cast<float>(w), static_cast<float>(h)),
                  std::string(cases[i].what) + " at " + std::to_string(w) + "x" + std::to_string(h));
    }
  }
}

TEST_F(RectTransforms, ChildrenFollowTheirParentsRectangle) {
  SceneObject& panel = widget("Panel", Rect(100, 100, 200, 100));
  auto* child = world.create_object("Child", &panel.transform()).add_component<RectTransform>();
  child->set_layout({1, 0}, {1, 0}, {1, 0}, {0, 0}, {50, 20});  // bottom-right corner of the panel
  frame();
  // The panel's right edge is at 300 and the child's pivot is its own right edge, so it starts at
  // 300 - 50 = 250. Widening the panel by 100 shifts it to 350 with no frame in between.
  expect_rect(*child, Rect(250, 100, 50, 20), "in the panel");
  static_cast<RectTransform&>(panel.transform()).set_size_delta({300, 100});
  expect_rect(*child, Rect(350, 100, 50, 20), "after the panel grew");
  EXPECT_FLOAT_EQ(child->rect().width, 50);
  EXPECT_FLOAT_EQ(child->rect().x, -50) << "rect is relative to the pivot";
}

TEST_F(RectTransforms, LocalPositionAndReparentingKeepAnchoredPositionInStep) {
  SceneObject& slot = widget("Slot", Rect(50, 50, 100, 100));
  SceneObject& layer = widget("Layer", Rect(0, 0, 400, 300));
  auto* item = world.create_object("Item", &slot.transform()).add_component<RectTransform>();
  item->set_layout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {20, 20});
  frame();
  const Vector3 before = item->position();
  // Passing true keeps the place on the screen. The item is at x = 110, the slot's centre at 100
  // plus 10; measured from the layer's centre at 200, that is -90.
  item->set_parent(&layer.transform(), true);
  EXPECT_NEAR(item->position().x, before.x, 0.01f);
  EXPECT_NEAR(item->anchored_position().x, before.x - 200, 0.01f) << "anchored to the layer's centre now";
  item->set_parent(&slot.transform(), true);
  item->set_local_position({0, 0, 0});  // the slot's pivot, its bottom-left corner
  // The local position counts from the slot's pivot at x = 50, the anchored one from the slot's
  // centre at x = 100. The same place is therefore 0 in one and -50 in the other.
  EXPECT_NEAR(item->anchored_position().x, -50, 0.01f);
  EXPECT_NEAR(item->position().x, 50, 0.01f);
  item->set_anchored_position({0, 0});
  EXPECT_NEAR(item->position().x, 100, 0.01f);
}

TEST_F(RectTransforms, ScreenPointsAgainstRectangles) {
  SceneObject& panel = widget("Panel", Rect(100, 50, 200, 100));
  frame();
  const auto& rect = static_cast<const RectTransform&>(panel.transform());
  struct Case {
    Vector2 point;
    bool inside;
  };
  // Both the bottom-left and the top-right corner count as inside; one pixel beyond an edge does
  // not.
  for (const Case& c : {Case{{100, 50}, true}, Case{{300, 150}, true}, Case{{200, 100}, true}, Case{{99, 100}, false},
                        Case{{200, 151}, false}}) {
    EXPECT_EQ(RectTransformUtility::rectangle_contains_screen_point(rect, c.point), c.inside)
        << c.point.x << "," << c.point.y;
  }
  const Vector3 world_point = RectTransformUtility::screen_point_to_world_point_in_rectangle(rect, {120, 60});
  EXPECT_FLOAT_EQ(world_point.x, 120);
  EXPECT_FLOAT_EQ(world_point.y, 60);
}

TEST_F(RectTransforms, CanvasGroupsCombineDownTheTreeUnlessIgnoringParents) {
  SceneObject& outer = widget("Outer", Rect(0, 0, 100, 100));
  SceneObject& inner = widget("Inner", Rect(0, 0, 50, 50), &outer.transform());
  SceneObject& leaf = widget("Leaf", Rect(0, 0, 10, 10), &inner.transform());
  auto* outer_group = outer.add_component<CanvasGroup>();
  outer_group->alpha = 0.5f;
  outer_group->interactable = false;
  auto* inner_group = inner.add_component<CanvasGroup>();
  inner_group->alpha = 0.5f;
  // Alphas multiply on the way up, 0.5 * 0.5 = 0.25, while one group that is not interactable is
  // enough to block the leaf.
  EXPECT_FLOAT_EQ(CanvasGroup::alpha_at(leaf.transform()), 0.25f);
  EXPECT_FALSE(CanvasGroup::interactable_at(leaf.transform()));
  inner_group->ignore_parent_groups = true;
  EXPECT_FLOAT_EQ(CanvasGroup::alpha_at(leaf.transform()), 0.5f);
  EXPECT_TRUE(CanvasGroup::interactable_at(leaf.transform()));
  // The disabled group's ignore flag goes with it, so the outer group applies again. The alpha is
  // 0.5 either way; it is the interactable check that tells this case from the one before.
  inner_group->set_enabled(false);
  EXPECT_FLOAT_EQ(CanvasGroup::alpha_at(leaf.transform()), 0.5f) << "a disabled group does not count";
  EXPECT_FALSE(CanvasGroup::interactable_at(leaf.transform()));
}

TEST_F(RectTransforms, ScalerMatchesTheReferenceWidth) {
  auto* scaler = canvas->object().add_component<CanvasScaler>();
  scaler->ui_scale_mode = CanvasScaler::ScaleMode::scale_with_screen_size;
  scaler->reference_resolution = {1080, 1920};
  // Zero matches the width alone: 540 / 1080 gives 0.5 and 1080 / 1080 gives 1, whatever the
  // height.
  scaler->match_width_or_height = 0;
  auto* full = world.create_object("Full", &canvas->transform()).add_component<RectTransform>();
  full->set_layout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  for (auto [w, h, scale] : {std::tuple{540, 960, 0.5f}, std::tuple{1080, 2160, 1.0f}}) {
    Screen::set_size(w, h);
    frame();
    EXPECT_FLOAT_EQ(canvas->scale_factor(), scale);
    EXPECT_NEAR(full->rect().width, 1080, 0.01f) << "canvas units match the reference width";
    expect_rect(*full, Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), "covers the screen");
  }
  scaler->match_width_or_height = 1;
  // Matching the height alone gives 3840 / 1920 = 2. scale_for() takes the size as arguments, so
  // neither a resize nor a frame is needed.
  EXPECT_NEAR(scaler->scale_for(1080, 3840), 2.0f, 1e-4f);
  scaler->match_width_or_height = 0.5f;
  // The width ratio is 2 and the height ratio 0.5. Their logarithms cancel out and give 1, where a
  // plain average would give 1.25.
  EXPECT_NEAR(scaler->scale_for(2160, 960), 1.0f, 1e-4f) << "log-space blend of 2x and 0.5x";
}

}  // namespace
}  // namespace engine
