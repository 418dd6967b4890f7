#pragma once
// Turns a model's skinned meshes and animator off while no camera sees the renderer of the
// object it sits on, and on again when one does.
//
//   AutoDisableSkinnedMesh  main: root of the model; the meshes and the animator are those
//                           active under it at start (without main: an error line, inert)

#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/scene/mesh_renderer.h"

namespace Coldfix {

class AutoDisableSkinnedMesh : public engine::Component {
 public:
  engine::Handle<engine::Transform> main;  // root of the model to switch

 protected:
  void on_first_frame() override;
  void on_became_visible() override { Switch(true); }
  void on_became_invisible() override { Switch(false); }

 private:
  void Switch(bool on);

  std::vector<engine::Handle<engine::SkinnedMeshRenderer>> skinnedMeshs;
  engine::Handle<engine::Animator> animator;
};

}  // namespace Coldfix
