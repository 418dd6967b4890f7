/*
 * Enters the updater component in the type registry and ties each editor field name to the member
 * it fills. The references to screen objects, the tip range and the text asset thus get their
 * values from outside the class.
 */
#include "shell/updater/version_updater.h"

#include "engine/io/type_registry.h"

namespace Coldfix {

// The strings are keys of their own, so renaming a member does not rename its field. The limits
// and the access key are not listed, since ReadSettings takes them from the device settings.
void RegisterUpdaterTypes(engine::TypeRegistry& types) {
  types.add_component<VersionUpdater>("VersionUpdater")
      .field("descText", &VersionUpdater::descText)
      .field("imageSpiner", &VersionUpdater::imageSpiner)
      .field("MessageBox", &VersionUpdater::MessageBox)
      .field("msgBox", &VersionUpdater::msgBox)
      .field("msgBoxDescText", &VersionUpdater::msgBoxDescText)
      .field("msgBoxTitleText", &VersionUpdater::msgBoxTitleText)
      .field("msgBoxBtnText0", &VersionUpdater::msgBoxBtnText0)
      .field("msgBoxBtnText1", &VersionUpdater::msgBoxBtnText1)
      .field("warnningText0", &VersionUpdater::warnningText0)
      .field("warnningText1", &VersionUpdater::warnningText1)
      .field("progressBox", &VersionUpdater::progressBox)
      .field("progressBoxSlider", &VersionUpdater::progressBoxSlider)
      .field("progressBoxText", &VersionUpdater::progressBoxText)
      .field("progressBoxDescText", &VersionUpdater::progressBoxDescText)
      .field("tipInterval", &VersionUpdater::tipInterval)
      .field("startTipId", &VersionUpdater::startTipId)
      .field("endTipId", &VersionUpdater::endTipId)
      .field("appLanTextAsset", &VersionUpdater::appLanTextAsset);
}

}  // namespace Coldfix
