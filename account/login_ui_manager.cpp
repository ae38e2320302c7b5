// Validation and the purchase gate.
#include "account/login_ui_manager.h"

#include "account/login_dialogs.h"
#include "account/login_net_manager.h"
#include "account/remembered_user.h"
#include "framework/dialog_widgets.h"

namespace dd::account {

namespace {

bool IsWordChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Bytes from 0x80 up are let through so that UTF-8 letters pass: "é" is the two bytes C3 A9. The
// sequences themselves are not checked.
bool IsNameChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '\'' || c == '-' || c >= 0x80;
}

}  // namespace

bool LoginUIManager::VerifyName(std::string_view name) {
  // The cap counts bytes, not letters: 64 ASCII letters fit, but only 32 two-byte ones.
  if (name.empty() || name.size() > kMaxNameLength) return false;
  // The unsigned type matters: where char is signed, a byte such as C3 would be negative and fail
  // the 0x80 test.
  for (unsigned char c : name)
    if (!IsNameChar(c)) return false;
  return true;
}

// One pass over the text: a word character first, an "@" after it, and a "." somewhere after
// the first such "@"; no line breaks anywhere (any other character may stand between).
bool LoginUIManager::VerifyEmail(std::string_view email, bool isRegister, std::string& message) {
  // Set before any check so that each refusal has a text. It stays set on success too, so callers
  // must go by the return value.
  message = "Invalid email address.";
  if (email.empty()) return false;
  if (isRegister && email.find(' ') != std::string_view::npos) {
    message = "Invalid email format. No spaces allowed.";
    return false;
  }
  if (email.size() > kMaxEmailLength) return false;
  if (!IsWordChar(static_cast<unsigned char>(email[0]))) return false;
  bool seenAt = false, dotAfterAt = false;
  for (std::size_t i = 0; i < email.size(); ++i) {
    const char c = email[i];
    if (c == '\n' || c == '\r') return false;
    if (c == '@' && i >= 1) seenAt = true;
    else if (c == '.' && seenAt) dotAfterAt = true;
  }
  return seenAt && dotAfterAt;
}

bool LoginUIManager::VerifyZipCode(std::string_view code) {
  // Exactly five ASCII digits, so "02134" passes and the longer form "02134-1234" does not.
  if (code.size() != 5) return false;
  for (char c : code)
    if (c < '0' || c > '9') return false;
  return true;
}

void LoginUIManager::SetLastUserAccount(const std::string& v) { RememberedUser::SetAccount(v); }
std::string LoginUIManager::GetLastUserAccount() { return RememberedUser::Account(); }
void LoginUIManager::SetLastUserPhone(const std::string& v) { RememberedUser::SetPhone(v); }
std::string LoginUIManager::GetLastUserPhone() { return RememberedUser::Phone(); }
// The visitor id is stored in parsed form, not as the given text; the getter turns it back into
// decimal text, or gives empty text when none is stored.
void LoginUIManager::SetLastVistorUserId(const std::string& v) { RememberedUser::SetVisitorId(ParseLoginId(v)); }
std::string LoginUIManager::GetLastVistorUserId() {
  auto id = RememberedUser::VisitorId();
  return id ? std::to_string(*id) : "";
}

void LoginUIManager::ShowRequestingTips() {
  // The check keeps repeated calls from stacking several waiting screens.
  if (!framework::SDialogManager::instance().HasDialog<LoginRequesting>()) OpenDialog<LoginRequesting>();
}

void LoginUIManager::HideRequestingTips() { framework::SDialogManager::instance().CloseDialog<LoginRequesting>(); }

bool LoginUIManager::isRequesting() {
  LoginNetManager* m = LoginNetManager::Instance();
  // With no net manager there can be no request running, so this reads as false.
  return m != nullptr && m->isRequesting();
}

bool LoginUIManager::CheckLogin() {
  LoginNetManager* m = LoginNetManager::Instance();
  return !GetLastUserAccount().empty() && m != nullptr && m->isLogin();
}

bool LoginUIManager::CheckValidBuy() {
  // This comes before the sign-in check: with neither an account nor a phone remembered, the
  // player gets the invitation even when signed in. Either value alone is enough to go on to the
  // sign-in check.
  if (GetLastUserAccount().empty() && GetLastUserPhone().empty()) {
    OpenDialog<RegisterGuideDialog>();
    return false;
  }
  LoginNetManager* m = LoginNetManager::Instance();
  // A missing manager counts as signed out and leads to the sign-in screen.
  if (m != nullptr && m->isLogin()) return true;
  OpenDialog<LoginDialog>();
  return false;
}

void LoginUIManager::GuideToOpenShopDialog() {
  // Calling an empty std::function throws, so the hook is tested first; without a shop connected
  // the rest still runs.
  if (openShop) openShop();
  LoginNetManager* m = LoginNetManager::Instance();
  if (GetLastUserAccount().empty()) OpenDialog<RegisterGuideDialog>();
  if (m == nullptr || !m->isLogin()) OpenDialog<LoginDialog>();
}

void LoginUIManager::ApplyControllerPage(platform::GameObject* target, const std::string& controller,
                                         const std::string& page) {
  framework::SWidgetExtend::ApplyControllerPage(target, controller, page);
}

bool LoginUIManager::IsControllerPage(const platform::GameObject* target, const std::string& controller,
                                      const std::string& page) {
  return framework::SWidgetExtend::IsControllerPage(target, controller, page);
}

}  // namespace dd::account
