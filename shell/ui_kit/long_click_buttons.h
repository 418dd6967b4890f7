#pragma once
// Press-and-hold buttons: pressing raises the long-press event at once, holding raises it
// again after firstInterval and then clickPerSec times a second, each repeat on the first
// physics step after it falls due. Release, leaving the button and disabling it end the hold.
//
//   LongClickButton    a standard button carrying the long and short press events and a
//                      hold time; no press-and-hold behaviour of its own
//   LongClickRepeat    the hold logic over a styled button (below)
//   LongClickCTButton  with the colour-tint look; never plays the pressed effect
//   LongClickSSButton  with the sprite-swap look; plays the pressed effect on the press and
//                      on every repeat (throttled by the effect itself)
//
// A normal click still raises the base click event but plays no pressed effect. An empty
// long-press event (no listeners, persistent or in code) makes a press a plain press.

#include <cstdint>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_event.h"
#include "shell/ui_kit/button_looks.h"

namespace Coldfix {

class LongClickButton : public engine::Button {
 public:
  using ButtonClickedEvent = engine::Button::ButtonClickedEvent;

  ButtonClickedEvent& onLongClick() { return _onLongClick; }
  void set_onLongClick(ButtonClickedEvent event) { _onLongClick = std::move(event); }
  ButtonClickedEvent& onShortClick() { return _onShortClick; }
  void set_onShortClick(ButtonClickedEvent event) { _onShortClick = std::move(event); }

  ButtonClickedEvent _onLongClick;   // long-press event (editor)
  ButtonClickedEvent _onShortClick;  // short-press event (editor)
  float longClickTime = 0.5f;        // hold time setting (editor, 0.5 to 1)

 protected:
  void on_create() override {
    AddButtonParts(*this);
    Button::on_create();
  }
};

template <class Base>
class LongClickRepeat : public Base {
 public:
  using ButtonClickedEvent = engine::Button::ButtonClickedEvent;

  ButtonClickedEvent& onLongClick() { return _onLongClick; }
  void set_onLongClick(ButtonClickedEvent event) { _onLongClick = std::move(event); }

  ButtonClickedEvent _onLongClick;  // long-press event (editor)
  float firstInterval = 0.5f;       // seconds from the press to the first repeat (editor)
  int32_t clickPerSec = 10;         // repeats per second while held (editor, 1 to 20)
  float nextPressTime = 0;          // game time after which the next repeat is due
  bool isPointerDown = false;       // a press with a long-press handler is held

  void on_pointer_down(engine::PointerEventData& event) override {
    Base::on_pointer_down(event);
    if (_onLongClick.empty()) return;
    isPointerDown = true;
    nextPressTime = Now() + firstInterval;
    _onLongClick.invoke();
    OnLongPressRaised();
  }
  void on_pointer_up(engine::PointerEventData& event) override {
    Base::on_pointer_up(event);
    isPointerDown = false;
  }
  void on_pointer_exit(engine::PointerEventData& event) override {
    Base::on_pointer_exit(event);
    isPointerDown = false;
  }

 protected:
  // Hook for the sprite-swap variant's pressed effect, after each raise.
  virtual void OnLongPressRaised() {}

  void on_create() override {
    Base::on_create();
    this->playDefaultPressedEffect = false;
  }
  void on_disable() override {
    Base::on_disable();
    isPointerDown = false;
  }
  void on_physics_step() override {
    if (!isPointerDown) return;
    const float now = Now();
    if (!(now > nextPressTime)) return;
    nextPressTime = now + intervalTime();
    if (!_onLongClick.empty()) _onLongClick.invoke();
    OnLongPressRaised();
  }

 private:
  float intervalTime() const { return 1.0f / static_cast<float>(clickPerSec); }
  float Now() const {
    const engine::Time& clock = this->world().time();
    return clock.in_physics_step() ? clock.fixed_time() : clock.time();
  }
};

class LongClickCTButton : public LongClickRepeat<ColorTintButton> {};

class LongClickSSButton : public LongClickRepeat<SpriteSwapButton> {
 protected:
  void OnLongPressRaised() override { PlayPressedEffect(); }
};

}  // namespace Coldfix
