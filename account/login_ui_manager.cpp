// Validation and the purchase gate.
#include "account/login_ui_manager.h"

#include "account/login_dialogs.h"
#include "account/login_net_manager.h"
#include "account/remembered_user.h"
#include "framework/dialog_widgets.h"

#include <locale.h>
#include <wctype.h>

#include <optional>

namespace dd::account {

namespace {

bool IsWordChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The next code point of well-formed UTF-8 at `at` (advanced past it); none for a malformed,
// overlong or surrogate sequence.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& at) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(at);
  int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || at + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const unsigned char c = b(at + static_cast<std::size_t>(k));
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  at += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// A letter of any script (the C library's Unicode tables), a space, an apostrophe or a hyphen.
bool IsNameChar(char32_t c) {
  if (c < 0x80)
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '\'' || c == '-';
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return utf8 != static_cast<locale_t>(0) && iswalpha_l(static_cast<wint_t>(c), utf8) != 0;
}

}  // namespace

bool LoginUIManager::VerifyName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  for (std::size_t at = 0; at < name.size();) {
    auto cp = NextCodePoint(name, at);
    if (!cp || !IsNameChar(*cp)) return false;
  }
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
