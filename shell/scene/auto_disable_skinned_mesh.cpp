/*
 * Collects the skinned meshes and one animator under the model's root once, then switches them
 * together as visibility changes. They are held through handles that are resolved at every switch,
 * so one that no longer exists is skipped.
 */
#include "shell/scene/auto_disable_skinned_mesh.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace Coldfix {

void AutoDisableSkinnedMesh::on_first_frame() {
  const engine::Transform* root = main.get();
  if (root == nullptr) {
    engine::log_error(name() + ": main=null");
    return;
  }
  for (engine::SkinnedMeshRenderer* mesh : root->object().get_components_in_children<engine::SkinnedMeshRenderer>())
    skinnedMeshs.emplace_back(mesh);
  animator = root->object().get_component_in_children<engine::Animator>();
}

void AutoDisableSkinnedMesh::Switch(bool on) {
  if (engine::Animator* a = animator.get()) a->set_enabled(on);
  for (const auto& handle : skinnedMeshs)
    if (engine::SkinnedMeshRenderer* mesh = handle.get()) mesh->set_enabled(on);
}

}  // namespace Coldfix
