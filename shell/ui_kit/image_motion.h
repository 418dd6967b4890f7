#pragma once
// Self-running motion for interface images; none needs calls from code.
//
//   ImageScroller       a slide show: every `interval` seconds fade out (0.5 s), next sprite,
//                       fade in (0.5 s); the schedule counts from the frame of each change
//   ImageSpiner         turns about the screen axis by `speed` degrees per second
//   ImageAutofitScreen  once, sizes its rectangle to cover the screen without distortion
//                       (full height when the picture is wider than the screen, else full width)
//   UGUIFloatAnim       bobs on a sine wave around its starting anchored position, each
//                       instance with its own random phase
//
// Bad editor data (no image, no sprites, no canvas scaler above, a sprite without height,
// a NaN or infinite setting, no rectangle transform) logs one error line and the component
// then does nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Coldfix {

class ImageScroller : public engine::Component {
 public:
  std::vector<std::shared_ptr<engine::Sprite>> sprites;  // the slides, in order (editor)
  float interval = 2;                                    // seconds between two changes (editor, 1 to 10)

 protected:
  void on_first_frame() override;
  void on_frame() override;

 private:
  void ShowNext();

  float next = 0;                       // game time of the next change
  int32_t index = 0;                    // the slide shown
  engine::Handle<engine::Image> image;  // the image on this object
  bool working_ = false;                // the editor data was usable
};

class ImageSpiner : public engine::Component {
 public:
  float speed = -200;  // degrees per second added to the z angle (editor)

 protected:
  void on_first_frame() override;
  void on_frame() override;

 private:
  bool working_ = false;  // speed is a number
};

class ImageAutofitScreen : public engine::Component {
 protected:
  void on_first_frame() override;
};

class UGUIFloatAnim : public engine::Component {
 public:
  float height = 6;  // amplitude in anchored-position units (editor)
  float period = 3;  // radians of phase per second (editor)

 protected:
  void on_create() override;
  void on_frame() override;

 private:
  engine::Vector2 initialPosition;                      // anchored position when created
  float offset = 0;                                     // random time offset in [-1, 1]
  engine::Handle<engine::RectTransform> rectTransform;  // this object's rectangle
};

}  // namespace Coldfix
