// The launcher screen's operations: status line, message box, progress box and tips.
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "shell/sdk/unity_call_java.h"
#include "shell/updater/version_updater.h"

namespace Coldfix {
namespace {

constexpr float kMsgBoxExtraHeight = 430;  // frame height beyond the message's own

// The cast cuts off the fraction, so 0.999 shows as "99%".
std::string Percent(float per) { return std::to_string(static_cast<int32_t>(per * 100)) + "%"; }

}  // namespace

void VersionUpdater::SetDescText(const std::string& text, bool showimg) {
  if (descText) descText->set_text(text);
  if (imageSpiner) imageSpiner->set_active(showimg);
}

// An empty text closes the box. The state is stored in either case, and the two button handlers
// choose their action by it.
void VersionUpdater::ShowMsgBox(int32_t state, const std::string& desc) {
  msgBoxState = state;
  if (desc.empty()) {
    if (MessageBox) MessageBox->set_active(false);
    return;
  }
  if (MessageBox) MessageBox->set_active(true);
  if (!msgBoxDescText) return;
  msgBoxDescText->set_text(desc);
  if (msgBox) {
    // Measured after set_text so that it fits the new message: a preferred height of 70 gives a
    // frame of 500.
    const float height = msgBoxDescText->preferred_height() + kMsgBoxExtraHeight;
    msgBox->set_size_delta({msgBox->size_delta().x, height});
  }
}

void VersionUpdater::ShowProgressBox(bool show) {
  if (progressBox) progressBox->set_active(show);
  if (progressBoxSlider) progressBoxSlider->set_value(0);
  if (progressBoxText) progressBoxText->set_text("0%");
}

void VersionUpdater::UpdateProgressBox(float per) {
  if (progressBoxSlider) progressBoxSlider->set_value(per);
  if (progressBoxText) progressBoxText->set_text(Percent(per));
}

// Here per is the megabytes received of the current file, not a fraction. With 8 MB queued, 3
// stored and 1 received, the bar stands at CopyPer plus half of UpdatePer.
void VersionUpdater::UpdateProgressBoxMuch(float per) {
  // With nothing of any size queued the download share has no extent: the bar stays at
  // the end of extraction.
  const float p = allSizeMb > 0 ? (currSizeMb + per) / allSizeMb * UpdatePer + CopyPer : CopyPer;
  if (progressBoxSlider) progressBoxSlider->set_value(p);
  if (progressBoxText) progressBoxText->set_text(Percent(p));
}

std::string VersionUpdater::GenTipString() {
  // Tips are drawn without repeats until none are left, then the full set is copied back. The last
  // tip of one round may come first in the next.
  if (leftTipStrings.empty()) leftTipStrings = srcTipStrings;
  if (leftTipStrings.empty()) return "";
  const int index = engine::random().range(0, static_cast<int>(leftTipStrings.size()));
  std::string tip = std::move(leftTipStrings[static_cast<size_t>(index)]);
  leftTipStrings.erase(leftTipStrings.begin() + index);
  return tip;
}

engine::Routine VersionUpdater::TipRotation() {
  while (!srcTipStrings.empty()) {
    if (progressBoxDescText) progressBoxDescText->set_text(GenTipString());
    co_await engine::Seconds{tipInterval};
  }
}

void VersionUpdater::OnMsgBoxSure() {
  // State 2 hands the stored package to the installer; state 1 starts its download.
  if (msgBoxState == 2) {
    UnityCallJava::DoInstallApp(MainVersionItem.ToPackageFullFileName());
  } else if (msgBoxState == 1) {
    start_routine(GoColdUpdate(MainVersionItem));
  }
  // Must come after the branches, because it sets msgBoxState to 0 and the choice would be lost.
  ShowMsgBox(0, "");
}

void VersionUpdater::OnMsgBoxCancel() {
  // Declining the package in either state carries on with the installed app by extracting its
  // files; in other states the button only closes the box.
  if (msgBoxState == 1 || msgBoxState == 2) start_routine(StartExtractFiles());
  ShowMsgBox(0, "");
}

}  // namespace Coldfix
