// The shell's start-up object: it survives scene changes, runs the framework's one-time
// start-up, shows the loading screen while the shop catalogue is asked for, signs the last user
// in on its first frame, and runs the two rating guides (after a number of finished runs, and
// after a stretch of play time).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/scene.h"

namespace dd::account {

enum class GuideConfigKey : int { LevelGuideOpen = 0, GameDurationOpen = 1, LevelGuideData = 2, GameDurationData = 3 };

struct LevelGuideConfigData {
  std::int32_t IntervalLevel = 0;
  std::int32_t num = -1;
  std::int32_t FirstLevelOpen = 0;
  std::int32_t JumpToClose = 0;
};
struct GameDurationGuideConfigData {
  std::int32_t IntervalDuration = 0;
  std::int32_t num = -1;
  std::int32_t JumpToClose = 0;
};

class UserLoginObj : public platform::Component {
 public:
  static UserLoginObj* Instance();

  // What the bootstrap asks of the payment client, when there is one: the catalogue (its
  // answer closes the loading screen through `done`) and the guide switches.
  static inline std::function<void(std::function<void()> done)> requestShopConfig;
  static inline std::function<void(GuideConfigKey)> requestGuideOpenData;

  // The guide documents as the payment client delivered them.
  std::optional<LevelGuideConfigData> levelGuide;
  std::optional<GameDurationGuideConfigData> durationGuide;

  void OpenGuide(GuideConfigKey key, bool firstLevelOpen);
  void OpenGameDurationGuideConTime();
  // The rating screen's store button.
  void OnStoreButton();

  bool isEnterMainScene = false;
  int guideIntervalLevel() const { return guideIntervalLevel_; }
  int openLevelGuideNum() const { return openLevelGuideNum_; }
  int guideIntervalGameDurationGuide() const { return guideIntervalGameDurationGuide_; }
  // Fired when a rating screen was scheduled (tests).
  int scheduledGuides = 0;
  // Reports whether the automatic sign-in succeeded.
  std::function<void(bool)> onAutoLogin;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OpenRatingLater();
  bool firstFrame_ = true;
  int guideIntervalLevel_ = 0;
  int openLevelGuideNum_ = 0;
  int guideIntervalGameDurationGuide_ = 0;
  GuideConfigKey curGuideConfigKey_ = GuideConfigKey::LevelGuideOpen;
};

}  // namespace dd::account
