#pragma once
// The app's Java class for package installation, reached through the Java bridge.
//
//   UnityCallJava::DoInstallApp   hands a downloaded package file to the system installer

#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace Coldfix {

class UnityCallJava : public engine::Component {
public:
    static constexpr std::string_view UnityCallJavaClass = "com.quillmarch.strategy.UnityCallJava";

    // New UnityCallJava object, then InstallApp(activity, url); url is a local file path,
    // passed unchanged. Nothing is checked or awaited.
    static void DoInstallApp(const std::string& url);
};

}  // namespace Coldfix
