// Shared rules of the account screens: input validation (linear-time checks with length caps),
// the remembered-user values, the waiting screen, and the gate a purchase must pass.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "framework/dialog.h"

namespace dd::account {

class LoginUIManager {
 public:
  static constexpr float GRAY_ALPHA = 0.4f;
  // Longest e-mail address the checks accept (the longest a mail system delivers).
  static constexpr std::size_t kMaxEmailLength = 254;
  static constexpr std::size_t kMaxNameLength = 64;

  static bool VerifyName(std::string_view name);
  // `message` := the player's explanation when the address is refused.
  static bool VerifyEmail(std::string_view email, bool isRegister, std::string& message);
  static bool VerifyEmail(std::string_view email, bool isRegister) {
    std::string m;
    return VerifyEmail(email, isRegister, m);
  }
  static bool VerifySecureCode(std::string_view code) { return code.size() >= 4; }
  static bool VerifyPassword(std::string_view pwd) { return pwd.size() >= 6; }
  static bool IsSamePassword(std::string_view a, std::string_view b) { return !a.empty() && a == b; }
  static bool VerifyZipCode(std::string_view code);

  // The remembered user (the password is set only by a successful sign-in, in the secret store).
  static void SetLastUserAccount(const std::string& v);
  static std::string GetLastUserAccount();
  static void SetLastUserPhone(const std::string& v);
  static std::string GetLastUserPhone();
  static void SetLastVistorUserId(const std::string& v);
  static std::string GetLastVistorUserId();

  template <typename T>
  static T* OpenDialog(const framework::DialogArgs& args = {}) {
    return framework::SDialogManager::instance().OpenDialog<T>(args);
  }

  // The waiting screen above everything while a request runs.
  static void ShowRequestingTips();
  static void HideRequestingTips();
  static bool isRequesting();

  // A last account is remembered and the client is signed in.
  static bool CheckLogin();
  // Whether a purchase may go on; otherwise opens the invitation or the sign-in screen.
  static bool CheckValidBuy();
  // Opens the shop (when one is connected), then what CheckValidBuy would.
  static inline std::function<void()> openShop;
  // Opens the refund page of the payment settings (set by the app with the payment client).
  static inline std::function<void()> openRefundPage;
  static void GuideToOpenShopDialog();

  static void ApplyControllerPage(platform::GameObject* target, const std::string& controller, const std::string& page);
  static bool IsControllerPage(const platform::GameObject* target, const std::string& controller, const std::string& page);
};

}  // namespace dd::account
