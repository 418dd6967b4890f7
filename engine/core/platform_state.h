// platform_state.h — process-wide state (the screen, input, GUI labels, ...) of which the
// running app owns its own instance.
//
//   platform_state(own)         the installed PlatformStates' instance, else the process's own
//   platform_state(own, adopt)  the same, with adopt(own) making the app's instance
//   PlatformStates              the instances one app owns; installed while it lives
//
// An app's instance of each kind is made on first use from the process's own as it stood
// (what was set up before the app: a screen size, a resources folder), by copy unless the
// kind says otherwise. Nothing the app changes outlives it, so every app in a process starts
// from the same platform. Main thread only, like everything the app drives.
//
// The app keeps one instance per type T: give each piece of state a type of its own (a struct
// in the layer's source file), never a shared one such as std::string.
#pragma once

#include <memory>
#include <vector>

namespace engine {

class PlatformStates {
 public:
  PlatformStates();   // installs this set; only one is installed at a time
  ~PlatformStates();  // uninstalls, then destroys its instances, last made first
  PlatformStates(const PlatformStates&) = delete;
  PlatformStates& operator=(const PlatformStates&) = delete;

  static PlatformStates* installed();

  // Takes ownership of the app's instance of T; `slot` points at it until this set ends.
  template <class T>
  T& hold(T*& slot, std::unique_ptr<T> instance) {
    slot = instance.get();
    held_.push_back(std::make_unique<Held<T>>(slot, std::move(instance)));
    return *slot;
  }

 private:
  struct HeldBase {
    virtual ~HeldBase() = default;
  };
  template <class T>
  struct Held final : HeldBase {
    Held(T*& slot, std::unique_ptr<T> instance) : slot_(slot), instance_(std::move(instance)) {}
    ~Held() override { slot_ = nullptr; }
    T*& slot_;
    std::unique_ptr<T> instance_;
  };

  std::vector<std::unique_ptr<HeldBase>> held_;
};

template <class T>
struct PlatformSlot {
  static inline T* current = nullptr;  // the installed app's instance, once made
};

template <class T, class Adopt>
T& platform_state(T& process_own, Adopt adopt) {
  T*& slot = PlatformSlot<T>::current;
  if (slot != nullptr) return *slot;
  PlatformStates* states = PlatformStates::installed();
  if (states == nullptr) return process_own;
  return states->hold(slot, adopt(process_own));
}

template <class T>
T& platform_state(T& process_own) {
  return platform_state(process_own, [](const T& own) { return std::make_unique<T>(own); });
}

}  // namespace engine
