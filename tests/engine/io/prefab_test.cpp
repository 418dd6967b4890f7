/*
 * Turns small JSON documents into prefab assets with parse_prefab, instantiates them into a World
 * and inspects the resulting object trees. The same instantiate name also copies a live object,
 * and the last tests hold that path to the same rules for references, values and hooks. Faults in
 * a document are expected from parsing, before anything is instantiated, so those tests compare
 * error text or codes and never reach the world. The fixture supplies the registry, loaders and
 * folder that parsing reads, and component types have to be registered before a document names
 * them.
 */
#include "engine/io/prefab.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/io/resources.h"
#include "test_files.h"
#include "test_types.h"

namespace engine {
namespace {

using testing::Health;
using testing::Mover;

// Root (1) with Health (10) pointing at Child (2), its Mover (20), Child's
// transform and both objects; Child's Mover points back at the root's Health.
constexpr const char* kPanel = R"({"root": {
  "id": 1, "name": "Panel", "tag": "Cell",
  "transform": {"position": [1, 2, 3], "euler": [0, 90, 0], "scale": [2, 2, 2]},
  "components": [{"id": 10, "type": "Health", "fields": {
      "hp": 42, "target": {"ref": 2}, "mover": {"ref": 20}, "anchor": {"ref": 2},
      "friends": [{"ref": 1}, null, {"ref": 2}], "label": "texts/title"}}],
  "children": [{
    "id": 2, "name": "Child", "active": false,
    "components": [{"id": 20, "type": "Mover", "enabled": false,
                    "fields": {"speed": 2.5, "health": {"ref": 1}}}]}]}})";

// The component types come from test_types.h. A test may register further types, and these stay
// within it because googletest builds a new fixture for each test.
class PrefabTest : public ::testing::Test {
 protected:
  PrefabTest() : resources_(folder_.path(), loaders_, types_) {
    testing::register_components(types_);
    folder_.write("texts/title.txt", "Welcome");
  }

  // Returns null after recording a failure instead of stopping, since ASSERT macros need a
  // function returning void. Callers therefore follow it with ASSERT_TRUE. The error is read only
  // when the expectation fails, because googletest evaluates the streamed text only then.
  std::shared_ptr<PrefabAsset> load(const char* document) {
    auto prefab = parse_prefab(document, types_, &resources_);
    EXPECT_TRUE(prefab) << prefab.error().message;
    return prefab ? prefab.value() : nullptr;
  }

  // Declaration order matters: resources_ is built from the folder's path, the loaders and the
  // registry, so these must come before it. Destruction runs in reverse, so the world and its
  // objects go first and the folder is deleted last.
  testing::TempFolder folder_;
  TypeRegistry types_;
  AssetLoaders loaders_;
  Resources resources_;
  World world_;
};

// Two instances of one asset must not share objects. The ids in the document are only names inside
// it, so ref 2 has to become a different child in each instance.
TEST_F(PrefabTest, ReferencesOfEachInstancePointIntoThatInstance) {
  auto prefab = load(kPanel);
  ASSERT_TRUE(prefab);
  auto first = instantiate(*prefab, world_);
  auto second = instantiate(*prefab, world_);
  ASSERT_TRUE(first && second);
  for (SceneObject* root : {first.value(), second.value()}) {
    SceneObject& child = root->transform().child(0)->object();
    auto* health = root->get_component<Health>();
    auto* mover = child.get_component<Mover>();
    ASSERT_NE(health, nullptr);
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(health->target.get(), &child);
    EXPECT_EQ(health->mover.get(), mover);
    // Ids 1 and 2 name objects, yet this field wants a Transform and Mover's health wants a
    // component. The object's matching part is looked up: ref 2 gives the child's transform, ref 1
    // gives the Health on the root.
    EXPECT_EQ(health->anchor.get(), &child.transform());
    // The null in the middle keeps its place as an empty handle, so the list has three entries and
    // not two.
    ASSERT_EQ(health->friends.size(), 3u);
    EXPECT_EQ(health->friends[0].get(), root);
    EXPECT_FALSE(health->friends[1]);
    EXPECT_EQ(health->friends[2].get(), &child);
    EXPECT_EQ(mover->health.get(), health);
  }
  // Guards against both calls returning the same tree, which would pass the loop above.
  EXPECT_NE(first.value()->get_component<Health>(), second.value()->get_component<Health>());
}

// The hook's records start at -1 and false, so 42 and true can only come from fields filled in
// before on_create ran. The target is the root's child, so the child must already exist when the
// root's hook runs.
TEST_F(PrefabTest, FieldsAndReferencesAreSetBeforeCreationHooks) {
  auto prefab = load(kPanel);
  ASSERT_TRUE(prefab);
  auto root = instantiate(*prefab, world_);
  ASSERT_TRUE(root);
  auto* health = root.value()->get_component<Health>();
  EXPECT_EQ(health->hp_on_create, 42);
  EXPECT_TRUE(health->had_target_on_create);
  ASSERT_NE(health->label, nullptr);
  // instantiate receives no Resources here; the text comes from the one given to parse_prefab.
  EXPECT_EQ(health->label->text(), "Welcome");
}

TEST_F(PrefabTest, ObjectValuesAndStatesAreCopied) {
  auto prefab = load(kPanel);
  ASSERT_TRUE(prefab);
  SceneObject& holder = world_.create_object("Holder");
  // The parent is moved away from the origin so that a position read as a world position would
  // show: the local position must stay (1, 2, 3).
  holder.transform().set_position({100, 0, 0});
  auto root = instantiate(*prefab, world_, &holder.transform());
  ASSERT_TRUE(root);
  SceneObject& panel = *root.value();
  EXPECT_EQ(panel.name(), "Panel");
  EXPECT_EQ(panel.tag(), "Cell");
  EXPECT_EQ(panel.transform().parent(), &holder.transform());
  EXPECT_EQ(panel.transform().local_position(), Vector3(1, 2, 3));
  EXPECT_EQ(panel.transform().local_scale(), Vector3(2, 2, 2));
  EXPECT_NEAR(panel.transform().local_euler_angles().y, 90.0f, 1e-3f);
  SceneObject& child = panel.transform().child(0)->object();
  EXPECT_FALSE(child.active_self());
  auto* mover = child.get_component<Mover>();
  EXPECT_FALSE(mover->enabled());
  EXPECT_FLOAT_EQ(mover->speed, 2.5f);
  // The mover is disabled and its object inactive from the start, so creation must not enable it
  // for a moment and then disable it. That would leave both counters at 1.
  EXPECT_EQ(mover->enables, 0);
  EXPECT_EQ(mover->disables, 0);
  // Both flags must be on before on_enable runs. Activating the child alone is not enough, as the
  // mover's own flag is still false, so the count reaches 1 with the second call.
  child.set_active(true);
  mover->set_enabled(true);
  EXPECT_EQ(mover->enables, 1);
  EXPECT_TRUE(panel.active_self());
}

// A component whose type derives from Transform becomes the object's transform instead of being
// added beside it. The position under "transform" must then land in the new one, and children and
// references must point at it.
TEST_F(PrefabTest, TransformKindReplacesThePlainTransformAndKeepsItsValues) {
  struct Frame : Transform {
    int depth = 0;
  };
  types_.add_component<Frame>("Frame").field("depth", &Frame::depth);
  auto prefab = load(R"({"root": {"id": 1, "transform": {"position": [5, 0, 0]},
      "components": [{"type": "Frame", "fields": {"depth": 3}},
                     {"type": "Health", "fields": {"anchor": {"ref": 1}}}],
      "children": [{"name": "Leaf"}]}})");
  ASSERT_TRUE(prefab);
  auto root = instantiate(*prefab, world_);
  ASSERT_TRUE(root);
  auto* frame = dynamic_cast<Frame*>(&root.value()->transform());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->depth, 3);
  EXPECT_EQ(frame->local_position(), Vector3(5, 0, 0));
  // Ref 1 names the object, so the anchor must resolve to the replacement and not to a plain
  // transform that is gone.
  EXPECT_EQ(root.value()->get_component<Health>()->anchor.get(), frame);
  ASSERT_EQ(frame->child_count(), 1);
  EXPECT_EQ(frame->child(0)->parent(), frame);
}

// Each document has one fault, and the message must contain enough to find it, such as the path
// A/B.active for a bad value in child B of root A.
TEST_F(PrefabTest, BadPrefabsFailOnLoadNamingTheProblem) {
  struct Frame : Transform {};
  types_.add_component<Frame>("Frame");
  struct Case {
    const char* document;
    const char* message_part;
  };
  // References are checked against the field's type as well as for existence: id 5 exists but is a
  // Mover, so it cannot fill an object field, and id 1 is an object without a Mover, so it cannot
  // fill a Mover field.
  const Case cases[] = {
      {R"({"root": {"components": [{"type": "Nope"}]}})", "no component type \"Nope\""},
      {R"({"root": {"components": [{"type": "Health", "fields": {"hq": 1}}]}})", "no field \"hq\""},
      {R"({"root": {"components": [{"type": "Health", "fields": {"hp": "x"}}]}})", "Health.hp"},
      {R"({"root": {"id": 1, "children": [{"id": 1}]}})", "id 1 is used twice"},
      {R"({"root": {"components": [{"type": "Health", "fields": {"target": {"ref": 9}}}]}})",
       "no object or component with id 9"},
      {R"({"root": {"components": [{"id": 5, "type": "Mover"}, {"type": "Health", "fields": {"target": {"ref": 5}}}]}})",
       "must name an object"},
      {R"({"root": {"id": 1, "components": [{"type": "Health", "fields": {"mover": {"ref": 1}}}]}})",
       "a component of the field's type"},
      {R"({"root": {"components": [{"type": "Health", "fields": {"target": 3}}]}})", "{\"ref\": id} or null"},
      {R"({"root": {"components": [{"type": "Health", "fields": {"label": "texts/none"}}]}})", "texts/none"},
      {R"({"root": {"transform": {"rotation": [0, 0, 0, 1], "euler": [0, 0, 0]}}})", "not both"},
      {R"({"root": {"transform": {"size": [1, 1]}}})", "unknown key \"size\""},
      {R"({"root": {"name": "A", "colour": 1}})", "A: unknown key \"colour\""},
      {R"({"root": {"name": "A", "children": [{"name": "B", "active": 1}]}})", "A/B.active"},
      {R"({"root": {"components": [{"type": "Frame"}, {"type": "Frame"}]}})", "more than one transform"},
      {R"({"objects": []})", "needs a \"root\""},
      {R"({"root": )", "not valid JSON"},
  };
  for (const Case& c : cases) {
    auto prefab = parse_prefab(c.document, types_, &resources_);
    ASSERT_FALSE(prefab) << c.document;
    EXPECT_NE(prefab.error().message.find(c.message_part), std::string::npos)
        << c.document << " gave: " << prefab.error().message;
  }
}

// The brackets are balanced for all 300 levels, so the document is valid JSON and only its depth
// can be the reason for refusal.
TEST_F(PrefabTest, TreesDeeperThanTheLimitAreRefused) {
  std::string open = R"({"root": )";
  std::string close = "}";
  for (int i = 0; i < 300; ++i) {
    open += R"({"name": "n", "children": [)";
    // Each closing pair goes in front, which keeps the root document's own brace last.
    close.insert(0, "]}");
  }
  open += R"({"name": "leaf"})";
  auto prefab = parse_prefab(open + close, types_, nullptr);
  ASSERT_FALSE(prefab);
  EXPECT_EQ(prefab.error().code, LoadErrorCode::kTooLarge) << prefab.error().message;

  // A deep field value is refused as a value, without walking it.
  const std::string deep_value = std::string(200000, '[') + std::string(200000, ']');
  auto deep_field = parse_prefab(
      R"({"root": {"components": [{"type": "Health", "fields": {"hp": )" + deep_value + "}}]}}", types_, nullptr);
  ASSERT_FALSE(deep_field);
  // The message names the field, which shows that the nesting was handled as a bad value for hp
  // and not as a tree that is too deep.
  EXPECT_NE(deep_field.error().message.find("Health.hp"), std::string::npos) << deep_field.error().message;
}

TEST_F(PrefabTest, LiveCopyRemapsInnerReferencesAndKeepsOuterOnes) {
  SceneObject& outside = world_.create_object("Outside");
  auto prefab = load(kPanel);
  ASSERT_TRUE(prefab);
  auto original = instantiate(*prefab, world_);
  ASSERT_TRUE(original);
  auto* original_health = original.value()->get_component<Health>();
  // This slot was null in the prefab. It now points outside the copied tree, so the copy must keep
  // the pointer as it is, while the slots beside it move to the copied objects.
  original_health->friends[1] = Handle<SceneObject>(&outside);

  auto copy = instantiate(*original.value(), nullptr, types_);
  ASSERT_TRUE(copy) << copy.error().message;
  SceneObject& copy_child = copy.value()->transform().child(0)->object();
  auto* health = copy.value()->get_component<Health>();
  EXPECT_EQ(health->hp, 42);
  // hp_on_create is not registered as a field, so the value shows that the copy's own hook ran
  // after hp was set.
  EXPECT_EQ(health->hp_on_create, 42);
  EXPECT_EQ(health->target.get(), &copy_child);
  EXPECT_EQ(health->mover.get(), copy_child.get_component<Mover>());
  EXPECT_EQ(health->anchor.get(), &copy_child.transform());
  EXPECT_EQ(health->friends[0].get(), copy.value());
  EXPECT_EQ(health->friends[1].get(), &outside);
  // Assets are shared: the copy holds the same pointer, not a second text.
  EXPECT_EQ(health->label, original_health->label);
  EXPECT_EQ(copy_child.get_component<Mover>()->health.get(), health);
  EXPECT_FALSE(copy_child.active_self());
  EXPECT_FALSE(copy_child.get_component<Mover>()->enabled());

  original_health->hp = 1;
  EXPECT_EQ(health->hp, 42);
}

// The unregistered component sits on the child, so the problem lies below the root. The copy must
// still leave no half-built objects, hence the equal object counts before and after.
TEST_F(PrefabTest, LiveCopyRefusesUnregisteredComponents) {
  SceneObject& object = world_.create_object("Odd");
  world_.create_object("Kid", &object.transform()).add_component<testing::Unregistered>();
  const std::size_t before = world_.object_count();
  auto copy = instantiate(object, nullptr, types_);
  ASSERT_FALSE(copy);
  EXPECT_EQ(copy.error().code, LoadErrorCode::kNotFound);
  EXPECT_EQ(world_.object_count(), before);
}

}  // namespace
}  // namespace engine
