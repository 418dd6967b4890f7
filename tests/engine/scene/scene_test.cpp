/*
 * Drives whole worlds through fixed steps and checks what cameras, renderers, materials and the
 * software frame report afterwards. The fixture places cameras and quads in an empty world; a step
 * runs the visibility pass, whose hooks append to a shared log that the tests compare and clear
 * between phases. Some checks skip the step on purpose, because disabling a renderer must take
 * effect at once. Drawing tests render into a pixel image and read back single pixels. The last
 * test uses no world and loads scene types from JSON through a type registry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/data_asset.h"
#include "engine/io/type_registry.h"
#include "engine/render/render_target.h"
#include "engine/scene/camera.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh_renderer.h"
#include "engine/scene/scene_drawing.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/sprite_renderer.h"

namespace engine {
namespace {

// Records the visibility hooks its object receives.
struct VisibilityLog : Component {
  // Must be set before the first step, since both hooks dereference it unchecked. box() does this
  // right after adding the component.
  std::vector<std::string>* log = nullptr;
  void on_became_visible() override { log->push_back(name() + " visible"); }
  void on_became_invisible() override { log->push_back(name() + " invisible"); }
};

// Shares one world and one log between the helpers and the test body. Objects made by box() write
// to that log in the order the pass reaches them, so the expected lists depend on creation order
// as well as on content.
class SceneWorld : public ::testing::Test {
 protected:
  // Fixes an aspect ratio of 2 and puts the screen centre at pixel (100, 50). The pixel numbers in
  // the conversion and drawing tests are derived from this size.
  void SetUp() override { Screen::set_size(200, 100); }

  // The default position looks along +z from z = -10, so an object at the origin is 10 units ahead
  // and one at z = -20 is behind the camera.
  Camera& camera(const char* name = "camera", Vector3 at = {0, 0, -10}) {
    SceneObject& object = world.create_object(name);
    object.transform().set_position(at);
    return *object.add_component<Camera>();
  }
  MeshRenderer& box(const char* name, Vector3 at) {
    SceneObject& object = world.create_object(name);
    object.transform().set_position(at);
    auto* renderer = object.add_component<MeshRenderer>();
    renderer->mesh = Mesh::quad();
    object.add_component<VisibilityLog>()->log = &log;
    return *renderer;
  }

  World world;
  std::vector<std::string> log;
};

TEST_F(SceneWorld, VisibilityFollowsTheCameraTurningAwayAndBack) {
  Camera& cam = camera();
  box("ahead", {0, 0, 0});
  MeshRenderer& behind = box("behind", {0, 0, -20});
  world.step(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"ahead visible"}));
  EXPECT_FALSE(behind.is_visible());

  log.clear();
  // Half a turn about y makes the camera face -z, which swaps the two boxes: z = -20 is now 10
  // units ahead and the origin is behind.
  cam.transform().set_euler_angles({0, 180, 0});
  world.step(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"ahead invisible", "behind visible"}));

  log.clear();
  cam.transform().set_euler_angles({0, 0, 0});
  world.step(0.02);
  world.step(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"ahead visible", "behind invisible"})) << "each change is reported once";

  // Layers the camera does not see, a disabled camera, a disabled renderer.
  log.clear();
  // Clears bit 8 of the mask and puts the rear box on layer 8. When the camera then turns towards
  // that box, the log gains the loss of "ahead" but no "behind visible".
  cam.culling_mask = ~(1 << 8);
  behind.object().set_layer(8);
  cam.transform().set_euler_angles({0, 180, 0});
  world.step(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"ahead invisible"}));
  log.clear();
  cam.transform().set_euler_angles({0, 0, 0});
  world.step(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"ahead visible"}));
  log.clear();
  cam.set_enabled(false);
  world.step(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"ahead invisible"})) << "no enabled camera sees anything";
  log.clear();
  Camera& second = camera("second");
  world.step(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"ahead visible"}));
  log.clear();
  // No step follows before the check, so the hook has to run inside set_enabled() rather than wait
  // for the next visibility pass.
  world.find("ahead")->get_component<MeshRenderer>()->set_enabled(false);
  EXPECT_EQ(log, (std::vector<std::string>{"ahead invisible"})) << "a disabled renderer leaves the view at once";
  // The second camera is enabled and sees the scene, yet it is not the main one until its object
  // carries the main camera tag.
  EXPECT_EQ(Camera::main(world), nullptr);
  second.object().set_tag(kMainCameraTag);
  EXPECT_EQ(Camera::main(world), &second);
}

// A hook that switches other renderers off while the pass walks them.
struct SwitchOthersOff : Component {
  // Raw pointers to renderers owned by the world's objects, which stay alive for the whole test;
  // they are disabled here, not destroyed.
  std::vector<Renderer*> others;
  void on_became_invisible() override {
    for (Renderer* r : others) r->set_enabled(false);
  }
};

// Guards the pass against changes to the renderer list while it is being walked. "main" is created
// first, so its hook can disable the three parts before the pass has dealt with them.
TEST_F(SceneWorld, HooksMayDisableRenderersDuringThePass) {
  Camera& cam = camera();
  MeshRenderer& main = box("main", {0, 0, 0});
  std::vector<MeshRenderer*> parts;
  for (int i = 0; i < 3; ++i) parts.push_back(&box("part", {0, 0, 1}));
  auto* switcher = main.object().add_component<SwitchOthersOff>();
  for (auto* p : parts) switcher->others.push_back(p);
  world.step(0.02);
  // At a distance of 10 the view reaches about 5.8 units above and below its centre, so moving up
  // by 100 puts all four boxes out of sight in one pass.
  cam.transform().set_position({0, 100, -10});
  world.step(0.02);
  for (auto* p : parts) EXPECT_FALSE(p->enabled());
  // Disabling takes a renderer out of the registry. Of the four boxes, "main" alone is left,
  // because its hook switched off the others but not itself.
  EXPECT_EQ(SceneRegistry::of(world).renderers().size(), 1u);
}

TEST_F(SceneWorld, ScreenConversionsRoundTripAndMeetPlanes) {
  Camera& cam = camera();
  const Vector3 centre = cam.world_to_screen_point({0, 0, 0});
  EXPECT_NEAR(centre.x, 100, 1e-3f);
  EXPECT_NEAR(centre.y, 50, 1e-3f);
  // The z of a screen point is the distance along the view direction, here from -10 to 0. The way
  // back needs it, since a pixel alone stands for a whole ray.
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  for (Vector3 p : {Vector3{1, 2, 3}, Vector3{-4, 0.5f, 20}}) {
    const Vector3 back = cam.screen_to_world_point(cam.world_to_screen_point(p));
    EXPECT_TRUE(approximately(back, p) || (back - p).magnitude() < 1e-3f) << back.x << " " << back.y << " " << back.z;
  }
  // The centre pixel's ray runs straight along +z at x = y = 0, so it meets the plane through z =
  // 5 there. The same ray is parallel to a floor at y = -1 and points away from a plane at z =
  // -50, and both give an empty result.
  const auto hit = cam.screen_point_to_plane({100, 50}, Plane(Vector3::back(), Vector3{0, 0, 5}));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->z, 5, 1e-3f);
  EXPECT_FALSE(cam.screen_point_to_plane({100, 50}, Plane(Vector3::up(), Vector3{0, -1, 0})))
      << "a plane the ray runs along";
  EXPECT_FALSE(cam.screen_point_to_plane({100, 50}, Plane(Vector3::back(), Vector3{0, 0, -50}))) << "behind";

  cam.orthographic = true;
  // The size is half the view height: 10 units cover 100 pixels, or 10 pixels per unit. The point
  // (10, 5) therefore lands 100 pixels right of the centre and 50 above it, in the corner (200,
  // 100).
  cam.orthographic_size = 5;
  const Vector3 corner = cam.world_to_screen_point({10, 5, 0});
  EXPECT_NEAR(corner.x, 200, 1e-3f);
  EXPECT_NEAR(corner.y, 100, 1e-3f);
  EXPECT_TRUE((cam.screen_to_world_point({200, 100, 10}) - Vector3{10, 5, 0}).magnitude() < 1e-3f);
}

TEST_F(SceneWorld, MaterialInstancesArePerRendererWithPropertiesByName) {
  auto shared = std::make_shared<Material>();
  shared->set_float("_ScanningOffsetY", 1);
  MeshRenderer& a = box("a", {});
  MeshRenderer& b = box("b", {});
  a.set_shared_material(shared);
  b.set_shared_material(shared);
  // The first call gives this renderer its own copy of the shared material. The writes below must
  // not reach the shared one, which "b" still uses because material() was never called on it.
  Material& own = a.material();
  own.set_float("_ScanningOffsetY", -0.5f);
  own.set_color({1, 0, 0, 1});
  own.set_main_texture_offset({0.25f, 0});
  EXPECT_EQ(&a.material(), &own) << "made once";
  EXPECT_EQ(shared->get_float("_ScanningOffsetY"), 1);
  EXPECT_EQ(b.active_material(), shared.get());
  EXPECT_EQ(own.get_float("_ScanningOffsetY"), -0.5f);
  EXPECT_EQ(own.get_float("ScrollSpeedX"), 0) << "unset floats read 0";
  EXPECT_FALSE(own.has_property("ScrollSpeedX"));
  EXPECT_EQ(own.main_texture_offset(), (Vector2{0.25f, 0}));
  EXPECT_EQ(shared->color(), Color::white());
}

TEST_F(SceneWorld, SpritesAndTexturedQuadsShowUpInTheFrame) {
  Camera& cam = camera();
  cam.background_color = Color::black();
  auto texture = std::make_shared<Texture2D>(2, 1);
  texture->set_pixel(0, 0, {255, 0, 0, 255});
  texture->set_pixel(1, 0, {0, 0, 255, 255});
  texture->apply();
  SceneObject& object = world.create_object("sprite");
  auto* sprite = object.add_component<SpriteRenderer>();
  sprite->sprite = Sprite::from_texture(texture);
  // Two texels across divided by 0.5 give 4 units, and one texel down gives 2.
  sprite->pixels_per_unit = 0.5f;  // 4 x 2 world units
  PixelImage frame(200, 100);
  EXPECT_EQ(draw_cameras(world, frame), 1);
  // At 10 units the 60-degree view is 11.5 units high: 4 units are about 35 pixels wide.
  EXPECT_EQ(frame.at(92, 50), (Rgba8{255, 0, 0, 255})) << "left half red";
  // The scale is about 8.7 pixels per unit, so the sprite spans roughly x = 83 to 117. Columns 92
  // and 108 lie well inside its two halves, away from the edges and the seam at 100.
  EXPECT_EQ(frame.at(108, 50), (Rgba8{0, 0, 255, 255})) << "right half blue";
  EXPECT_EQ(frame.at(10, 10), (Rgba8{0, 0, 0, 255})) << "cleared to the background";
  sprite->flip_x = true;
  draw_cameras(world, frame);
  EXPECT_EQ(frame.at(92, 50), (Rgba8{0, 0, 255, 255}));

  // A textured quad mesh in front of the sprite, scrolled by half its texture.
  SceneObject& quad = world.create_object("quad");
  quad.transform().set_position({0, 0, -1});
  quad.transform().set_local_scale({4, 2, 1});
  auto* mesh = quad.add_component<MeshRenderer>();
  mesh->mesh = Mesh::quad();
  mesh->material().set_main_texture(texture);
  // The left half now reads u from 0.5 to 1, the blue texel; the right half passes 1 and wraps
  // round to the red one.
  mesh->material().set_main_texture_offset({0.5f, 0});
  draw_cameras(world, frame);
  EXPECT_EQ(frame.at(92, 50), (Rgba8{0, 0, 255, 255})) << "offset by half: blue on the left";
  EXPECT_EQ(frame.at(108, 50), (Rgba8{255, 0, 0, 255}));

  quad.set_active(false);
  sprite->set_enabled(false);
  // The camera is still enabled, so the returned count is not a count of cameras: with nothing
  // left to draw it is 0.
  EXPECT_EQ(draw_cameras(world, frame), 0);
}

TEST_F(SceneWorld, NaNPositionsMakeOneErrorLineAndNothingVisible) {
  auto sink = std::make_shared<CaptureSink>();
  ScopedLogSink scoped(sink);
  Camera& cam = camera();
  MeshRenderer& lost = box("lost", {NAN, 0, 0});
  box("fine", {0, 0, 0});
  // Two steps with the same bad bounds must still leave one error line, so the report is not
  // repeated every frame. The healthy box next to it has to stay visible.
  world.step(0.02);
  world.step(0.02);
  EXPECT_FALSE(lost.is_visible());
  EXPECT_EQ(log, (std::vector<std::string>{"fine visible"}));
  EXPECT_EQ(sink->count(LogLevel::error), 1u);
  EXPECT_TRUE(sink->contains(LogLevel::error, "renderer on \"lost\": its bounds are not finite"));

  // A view that is not finite sees nothing, so "fine" drops out as well. This is a second cause
  // with a message of its own, which brings the total to two.
  cam.transform().set_position({0, NAN, -10});
  world.step(0.02);
  world.step(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"fine visible", "fine invisible"}));
  EXPECT_TRUE(sink->contains(LogLevel::error, "Camera on \"camera\": its view is not finite"));
  EXPECT_EQ(sink->count(LogLevel::error), 2u);
  PixelImage frame(200, 100);
  EXPECT_EQ(draw_cameras(world, frame), 0);
  cam.rect = {NAN, 0, 1, 1};
  EXPECT_EQ(draw_cameras(world, frame), 0);
}

TEST(SceneTypes, RenderersAndMaterialsLoadFromEditorData) {
  TypeRegistry types;
  // Registration has to come before parsing, because the "type" name in the JSON is looked up in
  // this registry.
  register_scene_types(types);
  auto material = parse_data_asset(
      R"({"type": "Material", "fields": {"shader": "scrolling", "floats": [{"name": "_ScrollX", "value": 0.5}],
          "colors": [{"name": "_Color", "value": "#FF000080"}],
          "textures": [{"name": "_MainTex", "offset": [0.5, 0], "scale": [2, 1]}]}})",
      types, nullptr);
  ASSERT_TRUE(material) << material.error().message;
  auto* m = dynamic_cast<Material*>(material.value().get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->get_float("_ScrollX"), 0.5f);
  // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502, hence the
  // tolerance.
  EXPECT_NEAR(m->color().a, 0.5f, 0.01f);
  EXPECT_EQ(m->main_texture_offset(), (Vector2{0.5f, 0}));
  EXPECT_EQ(m->get_texture_scale(kMainTextureProperty), (Vector2{2, 1}));
  const TypeInfo* skinned = types.find("SkinnedMeshRenderer");
  ASSERT_NE(skinned, nullptr);
  SkinnedMeshRenderer renderer;
  FieldContext context{types};
  EXPECT_TRUE(skinned->read_fields(
      &renderer, nlohmann::json::parse(R"({"local_bounds": {"center": [0, 1, 0], "size": [2, 2, 2]}})"), context,
      "renderer"));
  // Extents are half the size, so a size of 2 on each axis gives 1.
  EXPECT_EQ(renderer.local_bounds.extents, Vector3::one());
  // A negative size makes the read report failure instead of being stored as an inside-out box.
  EXPECT_FALSE(skinned->read_fields(&renderer, nlohmann::json::parse(R"({"local_bounds": {"size": [-1, 0, 0]}})"),
                                    context, "renderer"));
}

}  // namespace
}  // namespace engine
