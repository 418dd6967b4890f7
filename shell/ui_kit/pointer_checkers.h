#pragma once
// Where the pointer is, for the game module: crossings of a widget's rectangle.
//
//   PointerChecker        pointer enter / exit events of its object -> two callbacks
//   PointerRegionChecker  polls every frame whether the mouse lies inside its rectangle
//                         (edges count as inside) and reports each crossing with the state
//                         it left: 1 the pointer just left, 2 it just entered; the first
//                         frame only learns the side
//   UGUIBounder           OnPointerEnter / OnPointerExit raise callbacks; bound by editor
//                         event triggers or called from code, not hooked to events itself
//
// A PointerRegionChecker on a plain transform, or whose rectangle has no area or a NaN
// size, logs one error line and reports nothing.

#include <cstdint>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"

namespace Coldfix {

class PointerChecker : public engine::Component, public engine::PointerEnterHandler, public engine::PointerExitHandler {
 public:
  using _OnPointerEnterCall = std::function<void()>;
  using _OnPointerExitCall = std::function<void()>;

  _OnPointerEnterCall OnPointerEnterCall;
  _OnPointerExitCall OnPointerExitCall;

  void on_pointer_enter(engine::PointerEventData& event) override;
  void on_pointer_exit(engine::PointerEventData& event) override;
};

class PointerRegionChecker : public engine::Component {
 public:
  using _OnRegionCall = std::function<void(int32_t s)>;

  static constexpr int32_t kUnknown = 0;  // the side is not known yet
  static constexpr int32_t kInside = 1;
  static constexpr int32_t kOutside = 2;

  _OnRegionCall OnRegionCall;  // argument: the state that was left

 protected:
  void on_create() override;
  void on_frame() override;

 private:
  bool HasArea() const;

  int32_t state = kUnknown;
  engine::Handle<engine::RectTransform> targetPanel;  // the rectangle on this object
  bool reported_ = false;                             // the bad-rectangle error was logged
};

class UGUIBounder : public engine::Component {
 public:
  using _OnPointerEnterCall = std::function<void()>;
  using _OnPointerExitCall = std::function<void()>;

  _OnPointerEnterCall OnPointerEnterCall;
  _OnPointerExitCall OnPointerExitCall;
  int32_t state = 0;  // for the game module; not read here

  void OnPointerEnter(const engine::PointerEventData& eventData);
  void OnPointerExit(const engine::PointerEventData& eventData);

  const engine::MethodTable* method_table() const override;
};

}  // namespace Coldfix
