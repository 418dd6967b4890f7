/*
 * Builds a canvas of widgets whose callbacks write their results into text labels, then plays a
 * fixed pointer script over them. Gallery's constructor creates the objects and hooks up the
 * callbacks; Script changes the global mouse state and steps the world, so the callbacks fire
 * inside those steps. The script's pointer targets are literal coordinates taken from the widget
 * rectangles, so moving a widget means moving its target too. The label texts are logged but not
 * checked: the exit status reflects setup and whether the pictures were saved.
 */
#include "app/kit_gallery.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/media/audio_clip.h"
#include "engine/render/render_target.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/text.h"
#include "shell/diagnostics/debug_tool.h"
#include "shell/diagnostics/screen_capturer.h"
#include "shell/diagnostics/screen_log_printer.h"
#include "shell/diagnostics/version_screen_log_printer.h"
#include "shell/ui_kit/button_looks.h"
#include "shell/ui_kit/gold_num_tool.h"
#include "shell/ui_kit/image_drager.h"
#include "shell/ui_kit/image_motion.h"
#include "shell/ui_kit/long_click_buttons.h"
#include "shell/ui_kit/pointer_checkers.h"
#include "shell/updater/process_statics.h"

namespace app {
namespace {

using engine::Color;
using engine::Rect;

// Widget rectangles and pointer positions share this 540 by 960 space, with y growing upwards.
constexpr int kWidth = 540;
constexpr int kHeight = 960;
// Each step advances the clock by this fixed amount, so frame counts in the script are durations:
// 60 frames make one second.
constexpr double kFrame = 1.0 / 60;

std::shared_ptr<engine::Sprite> solid(Color colour, int width = 8, int height = 8) {
  auto texture = std::make_shared<engine::Texture2D>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) texture->set_pixel(x, y, engine::to_rgba8(colour));
  // The pixels are applied once, after the whole texture is filled and before the sprite is made
  // from it.
  texture->apply();
  return engine::Sprite::from_texture(texture);
}

// The gallery's objects and the few widgets the script reads back.
class Gallery {
 public:
  // The canvas has to exist first, because widget() falls back to it as the parent. The sections
  // that follow are laid out from the top of the screen down.
  explicit Gallery(engine::World& world) : world_(world) {
    canvas_ = world.create_object("MainCanvas").add_component<engine::Canvas>();
    world.create_object("EventSystem").add_component<engine::EventSystem>();
    engine::Image* back = image("Background", Rect(0, 0, kWidth, kHeight), Color{0.12f, 0.13f, 0.17f, 1});
    // The background covers the whole screen, so it is kept out of pointer hits.
    back->set_raycast_target(false);
    buttons();
    drag_cells();
    pointer_checks();
    motion();
    numbers();
    tools();
    // This has to follow all the sections: each adds more children to the canvas, and those would
    // otherwise come after the layer.
    drag_layer_->transform().set_as_last_sibling();
  }

  // Filled in by the section methods during construction and not owned here. They are read after
  // the script has run its steps.
  engine::Text* counter = nullptr;      // long-press count
  engine::Text* drop_text = nullptr;    // last drop
  engine::Text* region_text = nullptr;  // last region crossing
  engine::Text* enter_text = nullptr;   // pointer checker state
  Coldfix::ScreenCapturer* capturer = nullptr;

 private:
  // The zero anchors and pivot make the rectangle an offset from the parent's lower left corner.
  // Rect(360, 780, 160, 60) on the canvas therefore spans x 360 to 520 and y 780 to 840, with its
  // centre at (440, 810), where the script presses. Inside a parent, the same numbers count from
  // that parent's corner.
  engine::SceneObject& widget(const std::string& name, Rect rect, engine::Transform* parent = nullptr) {
    engine::SceneObject& object = world_.create_object(name, parent != nullptr ? parent : &canvas_->transform());
    object.add_component<engine::RectTransform>()->set_layout({0, 0}, {0, 0}, {0, 0}, {rect.x, rect.y},
                                                              {rect.width, rect.height});
    return object;
  }
  engine::Image* image(const std::string& name, Rect rect, Color colour, engine::Transform* parent = nullptr) {
    engine::Image* picture = widget(name, rect, parent).add_component<engine::Image>();
    picture->set_color(colour);
    return picture;
  }
  engine::Text* label(const std::string& name, Rect rect, const std::string& text, int size = 20,
                      engine::Transform* parent = nullptr) {
    engine::Text* widget_text = widget(name, rect, parent).add_component<engine::Text>();
    widget_text->set_text(text);
    widget_text->font_size = size;
    widget_text->set_color(Color::white());
    // Text lies over buttons and boxes, so it must not take the pointer hits meant for them.
    widget_text->set_raycast_target(false);
    return widget_text;
  }
  // A button of kind T; `sprites` are in place before its creation hook, as editor data is.
  template <class T>
  T* button(const std::string& name, Rect rect, Color colour, const std::string& caption,
            const engine::SpriteState* sprites = nullptr) {
    engine::SceneObject& object = widget(name, rect);
    object.add_component<engine::Image>()->set_color(colour);
    // The lambda receives the new component as its base type; the cast down is valid because the
    // factory was made for T.
    T* made =
        static_cast<T*>(object.add_component(engine::ComponentFactory::of<T>(name), [sprites](engine::Component& c) {
          if (sprites != nullptr) static_cast<T&>(c).set_sprite_state(*sprites);
        }));
    // The caption is a child inset by 8 on each side, so a 150 by 60 button gets a 134 by 44 text
    // area.
    engine::Text* text =
        label(name + "Label", Rect(8, 8, rect.width - 16, rect.height - 16), caption, 20, &object.transform());
    text->set_color(Color::black());
    text->alignment = engine::TextAnchor::kMiddleCenter;
    return made;
  }

  void buttons() {
    label("ButtonsCaption", Rect(20, 850, 500, 30), "Buttons: tint, sprite swap, press and hold", 18);
    auto* tint = button<Coldfix::ColorTintButton>("TintButton", Rect(20, 780, 150, 60), Color::white(), "Tint");
    tint->object().add_component<Coldfix::ButtonSound>();
    tint->interactableColor(false);
    engine::SpriteState sprites;
    sprites.pressed_sprite = solid(Color{0.9f, 0.6f, 0.2f, 1});
    sprites.disabled_sprite = solid(Color{0.4f, 0.4f, 0.4f, 1});
    auto* swap =
        button<Coldfix::SpriteSwapButton>("SwapButton", Rect(190, 780, 150, 60), Color::white(), "Swap", &sprites);
    swap->image()->set_sprite(solid(Color{0.3f, 0.8f, 0.9f, 1}));
    auto* hold =
        button<Coldfix::LongClickCTButton>("HoldButton", Rect(360, 780, 160, 60), Color{0.6f, 0.9f, 0.5f, 1}, "Hold +");
    counter = label("HoldCount", Rect(360, 745, 160, 30), "held: 0", 18);
    // The listener captures this, so the Gallery has to stay alive while frames are being stepped.
    // The count goes up before it is shown, so the first long press reads "held: 1".
    hold->onLongClick().add_listener([this] { counter->set_text("held: " + std::to_string(++held_)); });

    auto* sounds = world_.create_object("ButtonSoundPlayer").add_component<Coldfix::ButtonSoundPlayer>();
    Coldfix::ButtonSoundData click;
    // A short click made in code: 2205 samples at 44100 Hz last 0.05 s. The sign flips every 20
    // samples, which gives a square wave of about 1100 Hz.
    std::vector<float> samples(2205);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 20) % 2 == 0 ? 0.2f : -0.2f;
    click.clip = std::make_shared<engine::AudioClip>(std::move(samples), 1, 44100);
    sounds->soundDatas = {click};
  }

  void drag_cells() {
    label("DragCaption", Rect(20, 700, 500, 30), "Drag between cells (drag layer, Cell and Recovery tags)", 18);
    // The drag layer comes last among the canvas's children, so a dragged item is drawn on top.
    auto* layer = widget("DragLayer", Rect(0, 440, kWidth, 260)).get_component<engine::RectTransform>();
    drag_layer_ = layer;
    const Color colours[] = {Color{0.95f, 0.75f, 0.2f, 1}, Color{0.4f, 0.6f, 1, 1}};
    // The two slots start at x 40 and 220 and are 120 wide, so their centres are (100, 580) and
    // (280, 580), the start and end points of the scripted drag.
    for (int i = 0; i < 2; ++i) {
      engine::Image* cell =
          image("Cell" + std::to_string(i), Rect(40.0f + 180.0f * static_cast<float>(i), 520, 120, 120),
                Color{0.25f, 0.27f, 0.33f, 1});
      engine::Image* item = image("Item" + std::to_string(i), Rect(10, 10, 100, 100), colours[i], &cell->transform());
      // The tag sits on the item, not on the slot image behind it.
      item->object().set_tag("Cell");
      item->object().add_component<engine::CanvasGroup>();
      auto* drager = item->object().add_component<Coldfix::ImageDrager>();
      drager->parentPanel = layer;
      drager->cellId = i;
      // An exchange swaps the two images' colours; the items keep their cellId and their parent
      // slot. drop_text is created further down, which works because the lambda reads it through
      // this at the time of the drop. A missing target or image leaves everything as it was.
      drager->OnExchangeCellCall = [this](Coldfix::ImageDrager* self, Coldfix::ImageDrager* target) {
        auto* mine = self->get_component<engine::Image>();
        auto* theirs = target != nullptr ? target->get_component<engine::Image>() : nullptr;
        if (mine == nullptr || theirs == nullptr) return;
        const Color swapped = mine->color();
        mine->set_color(theirs->color());
        theirs->set_color(swapped);
        drop_text->set_text("exchanged cell " + std::to_string(self->cellId) + " with cell " +
                            std::to_string(target->cellId));
      };
      drager->OnRecoveryCall = [this](Coldfix::ImageDrager*) { drop_text->set_text("dropped on the bin"); };
      // The drag puts an item back at its slot's origin; the gallery's slots hold it inset.
      drager->OnEndDragCall = [](Coldfix::ImageDrager* self) {
        // Must match the x and y of the item rectangle above, or an item would shift within its
        // slot after its first drag.
        self->get_component<engine::RectTransform>()->set_anchored_position({10, 10});
      };
    }
    engine::Image* bin = image("Bin", Rect(400, 540, 100, 80), Color{0.8f, 0.3f, 0.3f, 1});
    bin->object().set_tag("Recovery");
    label("BinLabel", Rect(8, 8, 84, 64), "bin", 18, &bin->transform());
    drop_text = label("DropText", Rect(20, 470, 500, 30), "drop: none yet", 18);
  }

  void pointer_checks() {
    label("PointerCaption", Rect(20, 410, 500, 30), "Pointer checker and region checker", 18);
    engine::Image* enter_box = image("PointerBox", Rect(20, 300, 200, 100), Color{0.5f, 0.5f, 0.6f, 1});
    auto* checker = enter_box->object().add_component<Coldfix::PointerChecker>();
    enter_text = label("EnterText", Rect(10, 10, 180, 80), "pointer: outside", 18, &enter_box->transform());
    // enter_box is a local pointer and is captured by value, while the label is reached through
    // this. The colour set on exit repeats the box's starting colour, so leaving restores the
    // first look.
    checker->OnPointerEnterCall = [this, enter_box] {
      enter_box->set_color(Color{0.3f, 0.8f, 0.4f, 1});
      enter_text->set_text("pointer: inside");
    };
    checker->OnPointerExitCall = [this, enter_box] {
      enter_box->set_color(Color{0.5f, 0.5f, 0.6f, 1});
      enter_text->set_text("pointer: outside");
    };
    engine::Image* region = image("RegionBox", Rect(260, 300, 260, 100), Color{0.35f, 0.3f, 0.55f, 1});
    // Unlike the pointer box above, this box takes no pointer hits.
    region->set_raycast_target(false);
    auto* region_checker = region->object().add_component<Coldfix::PointerRegionChecker>();
    region_text = label("RegionText", Rect(10, 10, 240, 80), "region: waiting", 18, &region->transform());
    // Code 1 is shown as left; any other value is shown as entered.
    region_checker->OnRegionCall = [this](int32_t left) {
      region_text->set_text(left == 1 ? "region: left (1)" : "region: entered (2)");
    };
  }

  void motion() {
    label("MotionCaption", Rect(20, 260, 500, 30), "Slide show, spinner, bobbing", 18);
    engine::Image* slides = image("Slides", Rect(20, 150, 100, 100), Color::white());
    auto* scroller = slides->object().add_component<Coldfix::ImageScroller>();
    scroller->sprites = {solid(Color{1, 0.4f, 0.4f, 1}), solid(Color{0.4f, 1, 0.4f, 1}),
                         solid(Color{0.4f, 0.4f, 1, 1})};
    scroller->interval = 1;
    engine::SceneObject& spin = widget("Spinner", Rect(200, 200, 60, 60));
    // widget() puts the pivot in the corner; moving it to the centre lets the square turn in
    // place.
    spin.get_component<engine::RectTransform>()->set_pivot({0.5f, 0.5f});
    spin.add_component<engine::Image>()->set_color(Color{1, 0.8f, 0.3f, 1});
    spin.add_component<Coldfix::ImageSpiner>();
    engine::Image* bob = image("Bobbing", Rect(320, 180, 60, 40), Color{0.6f, 0.9f, 1, 1});
    bob->object().add_component<Coldfix::UGUIFloatAnim>();
  }

  void numbers() {
    std::string text = "Amounts:";
    // The amounts run from below a thousand up to 1e93 and include a negative one, so one line
    // shows how the formatter treats small, very large and signed values.
    for (const double amount : {999.0, 1500.0, 2500000.0, 1234567890.0, 1e93, -5000.0})
      text += "  " + Coldfix::GoldNumTool::NumUnit(amount);
    label("Amounts", Rect(20, 125, 500, 30), text, 18);
  }

  void tools() {
    engine::SceneObject& overlay = widget("DebugTool", Rect(20, 5, 260, 115));
    label("FPS", Rect(0, 0, 260, 115), "", 12, &overlay.transform());
    overlay.add_component<Coldfix::DebugTool>();
    engine::SceneObject& panel = widget("CapturePanel", Rect(300, 50, 220, 60));
    panel.add_component<engine::Image>()->set_color(Color{0.2f, 0.2f, 0.25f, 1});
    // Kept in a member because the script triggers the capture directly, without a pointer click.
    capturer = panel.add_component<Coldfix::ScreenCapturer>();
    capturer->main = &panel;
    capturer->swh = label("Resolution", Rect(10, 10, 200, 40), "", 18, &panel.transform());
    world_.create_object("LogPrinter").add_component<DEVPLOPING::VersionScreenLogPrinter>();
    engine::Text* history = label("History", Rect(300, 10, 220, 30), "", 14);
    world_.create_object("HistoryPrinter").add_component<Coldfix::ScreenLogPrinter>()->textLog = history;
  }

  engine::World& world_;
  engine::Canvas* canvas_ = nullptr;
  // Remembered from drag_cells() so that the constructor can reorder the layer at the end.
  engine::RectTransform* drag_layer_ = nullptr;
  int held_ = 0;
};

// Plays input against the world synchronously. Each method changes the mouse state first and steps
// afterwards, so the frame that follows sees the change.
class Script {
 public:
  Script(engine::World& world, std::filesystem::path folder) : world_(world), folder_(std::move(folder)) {}

  void frames(int count) {
    for (int i = 0; i < count; ++i) world_.step(kFrame);
  }
  // Moves in a straight line from the current position, with one frame per step, so drag and hover
  // code sees the points in between. From (100, 580) to (200, 600) in 10 steps, each frame adds
  // (10, 2). The last step has t equal to 1 and lands on the target; a count of 0 moves nothing
  // and runs no frame.
  void move(float x, float y, int steps = 1) {
    const engine::Vector2 from = engine::Input::mouse_position();
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      engine::Input::move_mouse({from.x + (x - from.x) * t, from.y + (y - from.y) * t});
      frames(1);
    }
  }
  void press() {
    // The frame after the press keeps it apart from a release that follows at once; otherwise both
    // would fall into the same frame.
    engine::Input::press_mouse_button(0);
    frames(1);
  }
  void release() {
    engine::Input::release_mouse_button(0);
    frames(1);
  }
  // Saves the screen as the latest step left it, without stepping itself. A failure is logged and
  // returned, so the script can carry on with its later stages.
  bool shot(const std::string& name) {
    const std::filesystem::path path = folder_ / name;
    if (auto saved = engine::save_png(engine::Screen::frame(), path); !saved) {
      engine::log_error("kit gallery: cannot save " + path.string() + ": " + saved.error().message);
      return false;
    }
    engine::log_info("kit gallery: saved " + path.string());
    return true;
  }

 private:
  engine::World& world_;
  std::filesystem::path folder_;
};

}  // namespace

int run_kit_gallery(const std::filesystem::path& folder) {
  // The error_code overload reports a failure without throwing, and a folder that already exists
  // does not count as one.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    engine::log_error("kit gallery: cannot create " + folder.string() + ": " + error.message());
    return 1;
  }
  // Static state outlives an App, so it is reset before the new one is created, in case the
  // process has already run one.
  Coldfix::ResetProcessStatics();
  engine::AppSettings settings;
  settings.facts.persistent_data_path = (folder / "persistent").string();
  settings.attach_renderer = true;
  settings.attach_input = true;
  auto created = engine::App::create(std::move(settings));
  if (!created) {
    engine::log_error("kit gallery: " + created.error());
    return 1;
  }
  // The app owns the world that Gallery and Script refer to. Both are declared after it and so are
  // destroyed before it.
  std::unique_ptr<engine::App> app = std::move(created).value();
  // The screen takes the layout's size before the canvas is built on it.
  engine::Screen::set_size(kWidth, kHeight);
  // Stored before the gallery is built, so the setting is already there when DebugTool is added.
  app->preferences().set_int(Coldfix::DebugTool::PrefOpenGM, 1);
  Gallery gallery(app->world());
  Script script(app->world(), folder);
  bool saved = true;

  DEVPLOPING::VersionScreenLogPrinter::Log("kit gallery: scripted press, drag and region pass");
  Coldfix::ScreenLogPrinter::Log("history: gallery started");
  // Parks the pointer near the bottom edge, clear of the buttons, cells and checker boxes, so the
  // first picture shows them untouched.
  script.move(270, 20);
  script.frames(1);
  Coldfix::DebugTool::UpdateSetting();  // as an update run does
  // 70 frames are about 1.17 s, longer than the slide show's interval of 1.
  script.frames(70);
  // shot() stands on the left of && so that it still runs after an earlier picture has failed; the
  // failure stays recorded in saved.
  saved = script.shot("01-gallery.png") && saved;

  script.move(440, 810, 10);  // press and hold the "Hold +" button for 1.2 s
  script.press();
  script.frames(72);
  saved = script.shot("02-long-press.png") && saved;
  script.release();
  engine::log_info("kit gallery: " + gallery.counter->text());

  script.move(100, 580, 10);  // drag the first cell's item onto the second cell
  script.press();
  // x 200 lies in the gap between the slots, which end at 160 and begin at 220, so the picture
  // catches the item in mid-drag with the button still down.
  script.move(200, 600, 10);
  saved = script.shot("03-drag.png") && saved;
  script.move(280, 580, 10);
  script.release();
  engine::log_info("kit gallery: " + gallery.drop_text->text());

  script.move(100, 350, 12);  // into the pointer checker, then through the region checker
  // (390, 350) is the centre of the region box, and getting there takes the pointer out of the
  // first box. The next move ends at y 430, 30 above the region's top edge at 400, so the pointer
  // finishes outside both boxes.
  script.move(390, 350, 12);
  script.move(390, 430, 8);
  saved = script.shot("04-region.png") && saved;
  engine::log_info("kit gallery: " + gallery.enter_text->text() + ", " + gallery.region_text->text());

  gallery.capturer->OnCapture();
  script.frames(2);
  saved = script.shot("05-after-capture.png") && saved;
  // 0 means that all five PNGs were written; a single failed save gives 1.
  return saved ? 0 : 1;
}

}  // namespace app
