/*
 * Carries log lines from the calling thread to the screen in stages. Log queues text in a static
 * list under a mutex, on_frame takes the whole queue and stamps each line with an end time, and
 * on_gui draws what GetLogStrs still finds alive. The stamped lines belong to the printer and are
 * used here without the lock.
 */
#include "shell/diagnostics/version_screen_log_printer.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/render_target.h"

namespace DEVPLOPING {

void VersionScreenLogPrinter::Log(std::string_view txt) {
  std::string line(txt);  // built outside the lock, so the lock covers one append
  const std::lock_guard<std::mutex> lock(objectSync);
  logs.push_back(std::move(line));
}

void VersionScreenLogPrinter::on_first_frame() {
  style.border = engine::RectOffset{10, 10, 10, 10};
  style.font_size = 26;
  style.font_style = engine::FontStyle::kNormal;
  // A registered printer that is being destroyed does not block its successor.
  if (VersionScreenLogPrinter* registered = self.get();
      registered != nullptr && registered != this && !registered->is_destroying()) {
    world().destroy(*this);
    return;
  }
  self = this;
}

void VersionScreenLogPrinter::on_frame() {
  std::vector<std::string> taken;
  {
    const std::lock_guard<std::mutex> lock(objectSync);
    // Swapping with an empty vector empties the queue without copying text under the lock.
    taken.swap(logs);
  }
  // Time counts from the frame that takes the line, not from Log: taken at 12, it ends at 17.
  const float endtime = world().time().time() + lasttime;
  for (std::string& line : taken) logitems.push_back(LogItem{std::move(line), endtime});
}

void VersionScreenLogPrinter::on_gui() {
  if (logitems.empty()) return;
  style.normal.text_color = engine::Color{1, 1, 0, 1};
  const auto width = static_cast<float>(engine::Screen::width());
  const auto height = static_cast<float>(engine::Screen::height());
  engine::Gui::label(engine::Rect(20, 20, width, height), GetLogStrs(), style);
}

std::string VersionScreenLogPrinter::GetLogStrs() {
  const float now = world().time().time();
  std::string text;
  std::vector<LogItem> expired;
  for (const LogItem& item : logitems) {
    if (item.endtime > now) {
      text += item.txt;
      text += '\n';
    } else {
      expired.push_back(item);
    }
  }
  for (const LogItem& item : expired) {
    // Removal waits until the loop above is done, because erasing there would invalidate its
    // iterators. Equal items are interchangeable, and each expired copy removes one match.
    const auto found = std::find(logitems.begin(), logitems.end(), item);
    if (found != logitems.end()) logitems.erase(found);
  }
  return text;
}

void VersionScreenLogPrinter::ResetStatics() {
  {
    const std::lock_guard<std::mutex> lock(objectSync);
    logs.clear();
  }
  self = engine::Handle<VersionScreenLogPrinter>();
}

}  // namespace DEVPLOPING
