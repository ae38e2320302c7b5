// The sign-in, registration and recovery screens.
#include "account/login_dialogs.h"

#include "account/country_are_code.h"
#include "account/game_config.h"
#include "account/login_net_manager.h"
#include "account/secret_store.h"
#include "account/login_tips.h"
#include "account/login_ui_manager.h"
#include "account/player_prefs_mgr.h"
#include "bridge/sdk.h"
#include "framework/dialog_widgets.h"
#include "framework/util.h"
#include "platform/random.h"
#include "platform/ui/widgets.h"

namespace dd::account {

namespace ui = platform::ui;
using framework::SDialog;
using framework::SWidgetExtend;

namespace {

// The manager test also covers the handlers that call this first: SignIn, SignInAsVisitor and the
// recovery screens' confirm buttons use LoginNetManager::Instance() without testing it again once
// this has returned true.
bool NetworkOk() { return LoginNetManager::Instance() != nullptr && bridge::Sdk::IsNetworkOk(); }

template <typename D>
void CloseAndOpen(D& self, auto open) {
  // The old screen goes before the new one opens. The open callbacks passed in this file capture
  // nothing, so none of them touches the closed dialog; keep it that way when adding one.
  self.Close();
  open();
}

}  // namespace

void ShowTips(const std::string& text) { LoginBigTips::ShowTips(text); }

// ---- Tabs -----------------------------------------------------------------------------------

void AccountFormDialog::SelectTab(SDialog& d, int type) {
  // The page number means different things on the content and on the tab buttons. On the content
  // it is the tab itself; on a button "0" means selected and "1" not selected. For type 1 the
  // content gets "1", Email gets "1" and Phone gets "0".
  const std::string page = std::to_string(type);
  SWidgetExtend::ApplyControllerPage(d.contentPane(), "type", page);
  if (auto* email = d.names()["Email"].asObject()) SWidgetExtend::ApplyControllerPage(email, "type", type == 0 ? "0" : "1");
  if (auto* phone = d.names()["Phone"].asObject()) SWidgetExtend::ApplyControllerPage(phone, "type", type == 1 ? "0" : "1");
  for (const char* name : {"Email", "Phone"}) {
    if (auto* b = d.names()[name].asButton()) {
      // True for the selected tab's button. With type 1, Email gives false == true, so off, and
      // Phone gives false == false, so on.
      const bool on = (type == 0) == (std::string(name) == "Email");
      b->style.fill = b->style.gradient = on ? ui::Color{0x3b / 255.f, 0x5b / 255.f, 0x92 / 255.f, 1} : ui::Color{0xc9 / 255.f, 0xcf / 255.f, 0xdb / 255.f, 1};
      b->style.textColor = on ? ui::Color::White() : ui::Color{0x27 / 255.f, 0x30 / 255.f, 0x3f / 255.f, 1};
    }
  }
}

// The selected tab is not kept in a member but read back from the content's "type" page, so
// SelectTab must have run before; both screens call it in OnEnter.
bool AccountFormDialog::IsPhoneTab(SDialog& d) { return SWidgetExtend::IsControllerPage(d.contentPane(), "type", "1"); }

// The name of the phone component differs between the screens, "phoneInput" on sign-in and
// "PhoneInput" on registration, so the caller passes it.
std::string AccountFormDialog::PhoneNumber(SDialog& d, const std::string& phoneCom) {
  auto* input = d.names()[phoneCom]["input"].asTextInput();
  // An empty input gives "" even though a region is selected. Without this the result would be the
  // bare calling code, and the callers' empty test could not tell that no number was typed.
  if (input == nullptr || input->GetText().empty()) return "";
  std::string code;
  if (auto* region = d.names()["region"].asComboBox()) code = region->SelectedText();
  return code + input->GetText();
}

void AccountFormDialog::FillRegions(SDialog& d) {
  if (auto* region = d.names()["region"].asComboBox()) {
    region->items.assign(CountryAreCode::List.begin(), CountryAreCode::List.end());
    // Selecting the first entry gives PhoneNumber a code to read before the player has touched the
    // list.
    region->SetSelectedIndex(0);
  }
}

// Used after a registration or a reset, where the caller has just opened the sign-in screen.
// Without a manager, a password, or at least one of e-mail and phone it returns without a word,
// and the player signs in by hand on that screen.
void SignInAgain(const std::string& email, const std::string& phone, const std::string& password) {
  LoginNetManager* m = LoginNetManager::Instance();
  if (m == nullptr || (email.empty() && phone.empty()) || password.empty()) return;
  LoginNetSendLogin d;
  d.email = email;
  d.phone = phone;
  d.password = password;
  m->SendLogin(
      d,
      [](const LoginNetManager::Response<LoginNetBackLogin>& r) {
        // A failed attempt shows no message of its own; the sign-in screen stays open for the
        // player to try.
        if (!r.isSuccess()) return;
        // The screen is closed by type through the manager because this function holds no handle
        // to it.
        framework::SDialogManager::instance().CloseDialog<LoginDialog>();
        ShowTips("Login Successful");
      },
      true);
}

// ---- Sign-in --------------------------------------------------------------------------------

void LoginDialog::OnInit() { SetContentWith(kUserLoginPackage, "登录界面"); }

void LoginDialog::OnEnter() {
  // Init has to come first: SetText, RefreshInputChangeState and the checks work on the fields it
  // looks up, and do nothing for a field that is not bound.
  form.Init(contentPane());
  FillRegions(*this);
  SelectTab(*this, 0);
  names()["phoneErrorTips"].visible(false);
  // The remembered account fills the form; never the password.
  form.SetText("emailInput", LoginUIManager::GetLastUserAccount());
  // Says where the password goes, as it really is: without a keyring it is not kept at all.
  if (auto* note = names()["note"].asLabel())
    note->SetText(SecretVault::Keeps() ? "Your password is kept only in your desktop's keyring."
                                       : "Your password is not kept on this computer: you sign in again at each start.");
  // Works out the dimming again for the text just filled in, without running the checks, so the
  // screen does not open with error marks.
  form.RefreshInputChangeState();
  if (auto* phone = names()["phoneInput"]["input"].asTextInput()) {
    auto tip = names()["phoneInput"]["tip"].asObject();
    auto tipHandle = tip ? tip->GetHandle() : platform::Handle<platform::GameObject>{};
    // The phone input is not one of the form's fields, so its hint and error label are handled
    // here. The callback holds handles, not pointers, and resolves them on each change, so it
    // skips whatever is gone by then. The hint shows only while the text is empty.
    phone->onChanged.Add([h = HandleAs<LoginDialog>(), tipHandle](const std::string& text) {
      if (auto* t = tipHandle.Get()) t->SetActive(text.empty());
      if (auto* d = h.Get()) d->names()["phoneErrorTips"].visible(false);
    });
  }
}

void LoginDialog::MarkInputs() { form.MarkWrongCredentials("Wrong e-mail, phone or password"); }

void LoginDialog::InitTouchListener() {
  AddButtonClick("closeBtn", [this] { Close(); }, 0.5);
  AddButtonClick("createBtn", [this] { CloseAndOpen(*this, [] { RegisterDialog::OpenDialog(); }); }, 0.5);
  AddButtonClick("forgotBtn", [this] { CloseAndOpen(*this, [] { ForgotPasswordDialog::OpenDialog(); }); }, 0.5);
  AddButtonClick("loginBtn", [this] { SignIn(); }, 0.5);
  AddButtonClick("visitorBtn", [this] { SignInAsVisitor(); }, 0.5);
  AddButtonClick("Email", [this] {
    SelectTab(*this, 0);
    // SelectTab leaves the phone error label alone, so a message from an earlier phone attempt has
    // to be hidden here.
    names()["phoneErrorTips"].visible(false);
  });
  AddButtonClick("Phone", [this] { SelectTab(*this, 1); });
}

// The input is checked first, then the network, then the request is sent, so a typing error is
// marked on the form even without a connection.
void LoginDialog::SignIn() {
  const bool phoneMode = IsPhoneTab(*this);
  std::string phone;
  if (phoneMode) {
    phone = PhoneNumber(*this, "phoneInput");
    if (phone.empty()) {
      names()["phoneErrorTips"].visible(true);
      return;
    }
    // Only the password is checked here. The full form check would also test the e-mail field,
    // which may well be empty in phone mode, and would block the sign-in.
    if (!LoginUIManager::VerifyPassword(form.password())) {
      form.UpdateTagErrorState(static_cast<std::uint32_t>(InputFormatErrorTag::Pwd));
      return;
    }
  } else if (form.CheckInputTextFormat() != 0) {
    // CheckInputTextFormat has already marked the wrong fields, so there is nothing left to show.
    return;
  }
  if (!NetworkOk()) {
    CloseAndOpen(*this, [] { NoNetWorkDialog::OpenDialog(); });
    return;
  }
  // Takes away the marks of an earlier failed attempt, so that any marks seen after the answer
  // belong to this one.
  form.ClearMarks();
  LoginNetSendLogin d;
  // The e-mail field may still hold the remembered account filled in by OnEnter. It is blanked in
  // phone mode so that the request names the player by phone alone.
  d.email = phoneMode ? "" : form.email();
  d.password = form.password();
  d.phone = phone;
  LoginNetManager::Instance()->SendLogin(
      d,
      [h = HandleAs<LoginDialog>()](const LoginNetManager::Response<LoginNetBackLogin>& r) {
        // The screen may have been closed while the request ran. The steps that need it test self;
        // the toast and the no-network screen work without it.
        LoginDialog* self = h.Get();
        if (r.isSuccess()) {
          ShowTips("Login Successful");
          if (self) self->Close();
          return;
        }
        // A failure without a message is treated as a lost connection, here and in the other
        // answers below. A failure with a message comes with text for the player and leads to a
        // toast instead.
        if (r.message.empty()) {
          if (self) self->Close();
          NoNetWorkDialog::OpenDialog();
          return;
        }
        ShowTips(r.message);
        // Marking comes before the possible Close in the next line, because it works on the fields
        // of the open screen.
        if (self && r.isEmailOrPwdError()) self->MarkInputs();
        if (self && r.isForceLogin()) self->Close();
      },
      true);
}

// No form check here: the visitor request carries nothing from the fields. Success closes the
// screen without a toast, unlike SignIn.
void LoginDialog::SignInAsVisitor() {
  if (!NetworkOk()) {
    CloseAndOpen(*this, [] { NoNetWorkDialog::OpenDialog(); });
    return;
  }
  LoginNetManager::Instance()->SendVisitorLogin(
      [h = HandleAs<LoginDialog>()](const LoginNetManager::Response<LoginNetBackVisitorLogin>& r) {
        LoginDialog* self = h.Get();
        if (r.isSuccess()) {
          if (self) self->Close();
          return;
        }
        if (r.message.empty()) {
          if (self) self->Close();
          NoNetWorkDialog::OpenDialog();
          return;
        }
        ShowTips("Error: " + r.message);
      });
}

// ---- Registration ---------------------------------------------------------------------------

void RegisterDialog::OnInit() {
  SetContentFullWith(kUserLoginPackage, "注册界面");
  // Passed to VerifyEmail by the form's e-mail check, so it has to be set before the first check
  // runs.
  form.isRegister = true;
}

void RegisterDialog::InitData(const framework::DialogArgs& args) {
  // The arguments go by position: 0 is the success callback, 1 the in-game flag. Opened without
  // arguments, as the sign-in screen does, there is no callback and the flag is false.
  onSuccess_ = TryGetArgs<std::function<void(std::map<std::string, std::string>)>>(args, 0, {});
  inGame_ = TryGetArgs<bool>(args, 1, false);
}

void RegisterDialog::OnEnter() {
  form.Init(contentPane());
  FillRegions(*this);
  SelectTab(*this, 0);
  names()["PhoneErrorTips"].visible(false);
  if (inGame_) names()["loginBtn"].visible(false);
  std::string appName = bridge::Sdk::GetAppName();
  if (appName.empty()) appName = "Deepdelve";
  if (auto* t = names()["privateText"].asLabel()) {
    std::string text = t->GetText();
    // Only the first "{name}" is replaced, and 6 is its length. A text without the placeholder
    // stays as it is.
    if (auto at = text.find("{name}"); at != std::string::npos) text.replace(at, 6, appName);
    t->SetText(text);
  }
  // The test-account button exists only in test mode, with the configured test password.
  const std::string& testPassword = GameConfig::Current().testPassword;
  names()["testBtn"].visible(framework::Util::IsTestMode && !testPassword.empty());
  if (auto* phone = names()["PhoneInput"]["input"].asTextInput()) {
    auto tip = names()["PhoneInput"]["tip"].asObject();
    auto tipHandle = tip ? tip->GetHandle() : platform::Handle<platform::GameObject>{};
    phone->onChanged.Add([h = HandleAs<RegisterDialog>(), tipHandle](const std::string& text) {
      if (auto* t = tipHandle.Get()) t->SetActive(text.empty());
      if (auto* d = h.Get()) d->names()["PhoneErrorTips"].visible(false);
    });
  }
}

void RegisterDialog::InitTouchListener() {
  AddButtonClick("closeBtn", [this] { Close(); });
  AddButtonClick("loginBtn", [this] { CloseAndOpen(*this, [] { LoginDialog::OpenDialog(); }); }, 0.5);
  AddButtonClick("signUpBtn", [this] { SignUp(); });
  AddButtonClick("Email", [this] { SelectTab(*this, 0); });
  AddButtonClick("Phone", [this] { SelectTab(*this, 1); });
  AddButtonClick("l1", [] { bridge::Sdk::Jump2TermsUse(""); });
  AddButtonClick("l2", [] { bridge::Sdk::Jump2PrivacyCenter(""); });
  AddButtonClick("l3", [] {
    // The refund page is a hook that may be unset; then the click does nothing.
    if (LoginUIManager::openRefundPage) LoginUIManager::openRefundPage();
  });
  AddButtonClick("testBtn", [this] {
    if (!framework::Util::IsTestMode) return;
    // Static, so it is seeded from the clock once, at the first click, and later clicks go on in
    // the same sequence instead of starting again.
    static platform::Random random(static_cast<std::uint64_t>(framework::Util::localTimeStampMill()));
    auto letters = [](int n) {
      std::string s;
      for (int i = 0; i < n; ++i) s += static_cast<char>('a' + random.Range(0, 26));
      return s;
    };
    form.SetText("emailInput", letters(10) + "@" + letters(5) + ".com");
    form.SetText("pwdInput", GameConfig::Current().testPassword);
    form.SetText("pwdConfirmInput", GameConfig::Current().testPassword);
    // Both password fields must be filled before this, because the check of the confirmation
    // compares it with the password.
    form.RefreshInputCommitState();
  });
}

void RegisterDialog::SignUp() {
  const bool phoneMode = IsPhoneTab(*this);
  std::string phone;
  if (phoneMode) {
    phone = PhoneNumber(*this, "PhoneInput");
    if (phone.empty()) {
      names()["PhoneErrorTips"].visible(true);
      return;
    }
  }
  // The tags are fetched without marking anything, unlike CheckInputTextFormat, so that the e-mail
  // error can be dropped first. In phone mode with no e-mail, Email | Pwd becomes Pwd and only the
  // password is marked. An e-mail that was typed but is wrong still stops the registration.
  std::uint32_t tags = form.GetInputFormatErrorTag();
  // In phone mode the e-mail is optional.
  if (phoneMode && form.email().empty()) tags &= ~static_cast<std::uint32_t>(InputFormatErrorTag::Email);
  if (tags != 0) {
    form.UpdateTagErrorState(tags);
    return;
  }
  if (!NetworkOk()) {
    CloseAndOpen(*this, [] { NoNetWorkDialog::OpenDialog(); });
    return;
  }
  // Copied now, so that the account the player confirms is the one that is sent, whatever happens
  // to the fields in between.
  std::string email = form.email(), password = form.password();
  // Declared as std::function<void(bool)> because that is the type the confirmation screen's
  // InitData asks for. A "no" does nothing here: the registration screen stays open with its input
  // for correction.
  std::function<void(bool)> confirmed = [h = HandleAs<RegisterDialog>(), email, phone, password](bool yes) {
    if (RegisterDialog* self = h.Get(); self && yes) self->Send(email, phone, password);
  };
  // Shows the e-mail if there is one, and the phone number only when phone mode was used without
  // an e-mail.
  RegisterEmailConfirmDialog::OpenDialog({phoneMode && email.empty() ? phone : email, confirmed});
}

void RegisterDialog::Send(std::string email, std::string phone, std::string password) {
  LoginNetSendRegister d;
  d.email = email;
  d.phone = phone;
  d.password = password;
  // Copied out of the dialog because the answer may come after the screen is gone, and the
  // callback still has to run then.
  auto onSuccess = onSuccess_;
  LoginNetManager::Instance()->SendRegisterAccount(
      d, [h = HandleAs<RegisterDialog>(), email, phone, password, onSuccess](const LoginNetManager::Response<nlohmann::json>& r) {
        RegisterDialog* self = h.Get();
        if (!r.isSuccess()) {
          if (r.message.empty()) {
            if (self) self->Close();
            NoNetWorkDialog::OpenDialog();
          } else {
            ShowTips("Register Error:" + r.message);
          }
          return;
        }
        // Stored before the sign-in screen opens, because its OnEnter fills the form from the
        // remembered account.
        LoginUIManager::SetLastUserAccount(email);
        LoginUIManager::SetLastUserPhone(phone);
        PlayerPrefsMgr::Save();
        ShowTips("Register Successful");
        if (self) self->Close();
        // The sign-in screen opens before the automatic sign-in starts. SignInAgain closes it on
        // success, and if that fails the player is already at the right place.
        LoginDialog::OpenDialog();
        SignInAgain(email, phone, password);
        if (onSuccess) {
          // The callback reports the registration, not the outcome of the sign-in just started.
          // "email" is present in the map even when empty; "phone" only when a number was given.
          std::map<std::string, std::string> result{{"email", email}};
          if (!phone.empty()) result["phone"] = phone;
          onSuccess(result);
        }
      });
}

// ---- E-mail confirmation and the invitation -------------------------------------------------

void RegisterEmailConfirmDialog::OnInit() { SetContentWith(kUserLoginPackage, "邮箱确认弹窗"); }

void RegisterEmailConfirmDialog::InitData(const framework::DialogArgs& args) {
  email_ = TryGetArgs<std::string>(args, 0, "");
  callback_ = TryGetArgs<std::function<void(bool)>>(args, 1, {});
}

void RegisterEmailConfirmDialog::OnEnter() { names()["email"].text(email_); }

void RegisterEmailConfirmDialog::Answer(bool yes) {
  // The callback is moved out and the member emptied before Close, so a second click finds nothing
  // to call. The local copy also lets the callback run after the close, when it may open or close
  // other screens.
  auto cb = std::move(callback_);
  callback_ = {};
  Close();
  if (cb) cb(yes);
}

void RegisterEmailConfirmDialog::InitTouchListener() {
  AddButtonClick("confirm", [this] { Answer(true); }, 1.0);
  // Modify and close give the same answer, so dismissing the question never registers the account.
  AddButtonClick("modify", [this] { Answer(false); }, 1.0);
  AddButtonClick("closeBtn", [this] { Answer(false); }, 1.0);
}

void RegisterGuideDialog::OnInit() { SetContentWith(kUserLoginPackage, "注册引导"); }

void RegisterGuideDialog::OnEnter() {
  std::string appName = bridge::Sdk::GetAppName();
  if (appName.empty()) appName = "Deepdelve";
  if (auto* t = names()["text"].asLabel()) {
    std::string text = t->GetText();
    // The same placeholder rule as in RegisterDialog::OnEnter; a change to one belongs in the
    // other too.
    if (auto at = text.find("{name}"); at != std::string::npos) text.replace(at, 6, appName);
    t->SetText(text);
  }
}

void RegisterGuideDialog::InitTouchListener() {
  AddButtonClick("closeBtn", [this] { Close(); });
  AddButtonClick("signUpBtn", [this] { CloseAndOpen(*this, [] { RegisterDialog::OpenDialog(); }); });
}

// ---- Recovery -------------------------------------------------------------------------------

void ForgotPasswordDialog::OnInit() { SetContentWith(kUserLoginPackage, "找回密码界面"); }

void ForgotPasswordDialog::InitTouchListener() {
  AddButtonClick("closeBtn", [this] { CloseAndOpen(*this, [] { LoginDialog::OpenDialog(); }); });
  AddButtonClick("confirmBtn", [this] {
    if (form.CheckInputTextFormat() != 0) return;
    if (!NetworkOk()) {
      CloseAndOpen(*this, [] { NoNetWorkDialog::OpenDialog(); });
      return;
    }
    // Copied into the callback because the reset screen needs the address after this screen has
    // closed.
    const std::string email = form.email();
    LoginNetManager::Instance()->SendGetSecureCode(
        {{}, email}, [h = HandleAs<ForgotPasswordDialog>(), email](const LoginNetManager::Response<LoginEmpty>& r) {
          ForgotPasswordDialog* self = h.Get();
          if (r.isSuccess()) {
            if (self) self->Close();
            ShowTips("Send Secure Code Successful");
            // The address goes along as argument 0, where ResetPasswordDialog::InitData reads it.
            // The reset request takes it from there and not from its own form.
            ResetPasswordDialog::OpenDialog({email});
          } else if (r.message.empty()) {
            if (self) self->Close();
            NoNetWorkDialog::OpenDialog();
          } else {
            ShowTips("Error:" + r.message);
          }
        });
  }, 0.5);
}

void ResetPasswordDialog::OnInit() { SetContentWith(kUserLoginPackage, "重置密码界面"); }

void ResetPasswordDialog::InitData(const framework::DialogArgs& args) { email_ = TryGetArgs<std::string>(args, 0, ""); }

void ResetPasswordDialog::InitTouchListener() {
  AddButtonClick("closeBtn", [this] { CloseAndOpen(*this, [] { LoginDialog::OpenDialog(); }); });
  AddButtonClick("confirmBtn", [this] {
    if (form.CheckInputTextFormat() != 0) return;
    if (!NetworkOk()) {
      CloseAndOpen(*this, [] { NoNetWorkDialog::OpenDialog(); });
      return;
    }
    LoginNetSendResetPwd d;
    d.email = email_;
    d.captcha = form.secureCode();
    d.newPassword = form.password();
    // The new password travels in the callback, since the form may be gone when the answer arrives
    // and the sign-in afterwards needs it.
    LoginNetManager::Instance()->SendResetPwd(
        d, [h = HandleAs<ResetPasswordDialog>(), email = email_, password = d.newPassword](
               const LoginNetManager::Response<LoginNetBackResetPwd>& r) {
          ResetPasswordDialog* self = h.Get();
          if (!r.isSuccess()) {
            if (r.message.empty()) {
              if (self) self->Close();
              NoNetWorkDialog::OpenDialog();
              return;
            }
            ShowTips("Error:" + r.message);
            // This code puts the mark on the secure code field. After other errors with a message
            // only the toast appears, and the screen stays open for another try.
            if (self && r.code == 1002201)
              self->form.UpdateTagErrorState(static_cast<std::uint32_t>(InputFormatErrorTag::SecureCode));
            return;
          }
          if (self) self->Close();
          // As after a registration, the account is remembered before the sign-in screen opens and
          // reads it. The phone is passed as "" because a reset goes by e-mail, which is enough
          // for SignInAgain.
          LoginUIManager::SetLastUserAccount(email);
          PlayerPrefsMgr::Save();
          LoginDialog::OpenDialog();
          SignInAgain(email, "", password);
        });
  }, 0.5);
}

// ---- No network and waiting -----------------------------------------------------------------

void NoNetWorkDialog::OnInit() { SetContentWith(kUserLoginPackage, "无网络界面"); }

void NoNetWorkDialog::InitData(const framework::DialogArgs& args) {
  callback_ = TryGetArgs<std::function<void()>>(args, 0, {});
}

void NoNetWorkDialog::InitTouchListener() {
  // Both buttons share this. As in RegisterEmailConfirmDialog::Answer, the callback is taken out
  // before Close and so runs at most once; without one the screen just closes.
  auto close = [this] {
    auto cb = std::move(callback_);
    callback_ = {};
    Close();
    if (cb) cb();
  };
  AddButtonClick("ok", close);
  AddButtonClick("closeButton", close);
}

void LoginRequesting::OnInit() { SetContentWith(kUserLoginPackage, "请求中提示"); }

// Closes this screen only; nothing here calls off the request being waited for.
void LoginRequesting::InitTouchListener() { AddButtonClick("closeButton", [this] { Close(); }); }

}  // namespace dd::account
