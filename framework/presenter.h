// Presenters: logic singletons that the player loop creates at start-up from the presenter
// registry, starts in three passes and ticks every frame and every second.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "framework/event_dispatch.h"
#include "framework/util.h"

namespace dd::framework {

class SPresenter {
 public:
  SPresenter() = default;
  virtual ~SPresenter() = default;
  SPresenter(const SPresenter&) = delete;
  SPresenter& operator=(const SPresenter&) = delete;

  // Higher priorities come first in every pass.
  virtual int Priority() const { return 0; }
  // Every frame, with the frame's unscaled duration in seconds.
  virtual void Update(double dt) { (void)dt; }
  virtual void OnSecondTick() {}
  virtual const std::string& LogTag() const { return logTag; }
  // Start-up passes, each over all presenters before the next: awake, init, enter.
  virtual void OnAwake() {}
  virtual void OnInit() = 0;
  virtual void OnNewDay() {}
  // Seconds the app was away, when a trusted time shows a gap of more than 10 s.
  virtual void OnOfflineTimeTick(std::int64_t offlineTime) { (void)offlineTime; }
  virtual void OnEnter() {}
  virtual void OnEnterMainScene() {}
  virtual void OnExitMainScene() {}

  // The presenter's event dispatcher, when it publishes events; the player detaches owners
  // from it in RemoveAllListener.
  virtual ISRemoveAbleContainer* listener() { return nullptr; }

  // A debug line of the log tag and the values, in the utilities' log form; LogDebug writes
  // it while the shell's logging switch is on.
  template <typename... Values>
  std::string ToLogMessage(const Values&... values) const {
    return Util::ToLogMessage(LogTag(), values...);
  }
  template <typename... Values>
  void LogDebug(const Values&... values) const {
    Util::LogDebug(LogTag(), values...);
  }

  std::string logTag = "Presenter";
};

}  // namespace dd::framework
