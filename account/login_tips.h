// The two toast kinds: LoginBigTips of the account shell and BigTips of the framework (used by
// the shop). A toast pops up near the middle of the screen, rises and fades within about 1.7 s;
// a third toast shown while two are live pushes the newest older one out at once.
#pragma once

#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/scene.h"

namespace dd::account {

struct TipsConst {
  static constexpr const char* TipsPackage = "Common";
  static constexpr const char* TipsComponent = "新通用提示";
  static constexpr const char* TipsPath = "ui://Common/新通用提示";
  static constexpr float TipsHeightPercent = 0.5f;
};

// One live toast: counted while `tag` is 1.
struct TipsData : platform::Component {
  int tag = 1;
};

class LoginBigTips {
 public:
  // Shows a toast of the account shell ("ui://UserLogin/新通用提示") on the top layer.
  static void ShowTips(const std::string& msg);
  // The toasts still counted as live, oldest first.
  static std::vector<platform::GameObject*> LiveTips();
  static std::size_t LiveCount() { return LiveTips().size(); }
};

class BigTips {
 public:
  // A framework toast from TipsConst's component; false (with an error logged) when the
  // "Common" package has no such component.
  static bool ShowTips(const std::string& msg);
};

}  // namespace dd::account
