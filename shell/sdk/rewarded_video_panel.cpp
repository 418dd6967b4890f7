/*
 * Builds a hidden canvas once, then on each frame copies the ad SDK's playing state onto it and
 * refreshes the countdown. The canvas and the text are held through handles that are checked
 * before use, so the frame step and the visibility query both cope with their objects being gone.
 */
#include "shell/sdk/rewarded_video_panel.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/device/rewarded_video_ads.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Coldfix {
namespace {

// A child of `parent` stretched over it, inset by `inset` canvas units at top and bottom.
engine::SceneObject& stretched(engine::World& world, const char* name, engine::Transform& parent, float top,
                               float bottom) {
  engine::SceneObject& object = world.create_object(name, &parent);
  // The anchors span the parent, so the size is a difference from the parent's and the position
  // moves the centre. With top 40 and bottom 10 in a parent 800 high, the child is 750 high and
  // sits 15 below the centre, leaving gaps of 40 and 10. The callers here pass 0 for both.
  object.add_component<engine::RectTransform>()->set_layout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, (bottom - top) / 2},
                                                            {0, -(top + bottom)});
  return object;
}

}  // namespace

void RewardedVideoPanel::on_create() {
  engine::World& w = world();
  engine::SceneObject& root = w.create_object("RewardedVideo", &transform());
  auto* canvas = root.add_component<engine::Canvas>();
  canvas->set_sorting_order(kSortingOrder);
  canvas_ = canvas;

  stretched(w, "Backdrop", root.transform(), 0, 0).add_component<engine::Image>()->set_color({0.05f, 0.07f, 0.12f, 1});
  auto* screen = stretched(w, "Screen", root.transform(), 0, 0).add_component<engine::Image>();
  screen->set_color({0.16f, 0.35f, 0.55f, 1});
  // Replaces the full stretch: the anchors alone now give 80% of the width and 40% of the height,
  // so 800 by 800 on a canvas of 1000 by 2000.
  screen->rect_transform().set_layout({0.1f, 0.3f}, {0.9f, 0.7f}, {0.5f, 0.5f}, {0, 0}, {0, 0});

  auto* title = stretched(w, "Title", root.transform(), 0, 0).add_component<engine::Text>();
  title->set_text("Rewarded video");
  title->font_size = 40;
  title->alignment = engine::TextAnchor::kMiddleCenter;
  title->set_color(engine::Color::white());

  auto* countdown = stretched(w, "Countdown", root.transform(), 0, 0).add_component<engine::Text>();
  countdown->font_size = 24;
  countdown->alignment = engine::TextAnchor::kLowerCenter;
  countdown->set_color(engine::Color::white());
  // A band from 10% to 25% of the height, which stays below the screen's lower edge at 30%.
  countdown->rect_transform().set_layout({0, 0.1f}, {1, 0.25f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  countdown_ = countdown;
  // Only the child canvas is switched off. This component sits on the parent object, so its frame
  // step can still switch the canvas on.
  root.set_active(false);
}

void RewardedVideoPanel::on_frame() {
  engine::Canvas* canvas = canvas_.get();
  if (canvas == nullptr) return;
  const engine::RewardedVideoAds& ads = engine::rewarded_video_ads();
  const bool playing = ads.playing();
  // Written only on a change, so the canvas is not switched again on every frame.
  if (canvas->object().active_self() != playing) canvas->object().set_active(playing);
  if (engine::Text* countdown = countdown_.get(); playing && countdown != nullptr) {
    // Rounded up so that the count reaches 0 only when the time is used up: 15 seconds with 14.2
    // played shows 1. The maximum keeps an overrun from showing a negative number.
    const int left = static_cast<int>(std::ceil(std::max(0.0, ads.video_seconds() - ads.played_seconds())));
    countdown->set_text("Reward in " + std::to_string(left) + " s");
  }
}

bool RewardedVideoPanel::showing() const {
  // Asks about the whole hierarchy, so the answer is also false when a parent of the canvas is
  // inactive.
  const engine::Canvas* canvas = canvas_.get();
  return canvas != nullptr && canvas->object().active_in_hierarchy();
}

}  // namespace Coldfix
