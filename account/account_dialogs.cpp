// The account and rating screens.
#include "account/account_dialogs.h"

#include "account/game_config.h"
#include "account/login_dialogs.h"
#include "account/login_net_manager.h"
#include "account/login_ui_manager.h"
#include "account/player_prefs_mgr.h"
#include "account/user_login_obj.h"
#include "bridge/sdk.h"
#include "framework/dialog_widgets.h"
#include "platform/open_url.h"
#include "platform/ui/widgets.h"

namespace dd::account {

using framework::SWidgetExtend;

// ---- Account screen -------------------------------------------------------------------------

void AccountDialog::OnInit() { SetContentWith(kUserLoginPackage, "用户账号"); }

// Chooses between two pages of the "state" controller, signed in or signed out; a missing manager
// counts as signed out. The text shown is the phone number if there is one, else the account, else
// "Visitor", so a session with neither still shows a name.
void AccountDialog::ShowState() {
  LoginNetManager* m = LoginNetManager::Instance();
  if (m != nullptr && m->isLogin()) {
    SWidgetExtend::ApplyControllerPage(contentPane(), "state", "登出");
    std::string shown = !m->phono().empty() ? m->phono() : m->account();
    if (shown.empty()) shown = "Visitor";
    names()["email"].text(shown);
  } else {
    SWidgetExtend::ApplyControllerPage(contentPane(), "state", "登录注册");
  }
}

void AccountDialog::OnEnter() {
  ShowState();
  // The login state can change while another dialog is in front, so it is read again when a dialog
  // closes. The handle makes the call do nothing once this dialog is gone, and `this` is the key
  // under which OnExit removes the listener.
  framework::SDialogManager::listener().OnDialogClose(this, [h = HandleAs<AccountDialog>()](std::type_index) {
    if (AccountDialog* d = h.Get()) d->ShowState();
  });
}

void AccountDialog::OnExit() { framework::SDialogManager::listener().Remove(this); }

void AccountDialog::InitTouchListener() {
  AddButtonClick("closeButton", [this] { Close(); });
  AddButtonClick("signIn", [this] {
    Close();
    LoginDialog::OpenDialog();
  });
  AddButtonClick("regist", [this] {
    Close();
    RegisterDialog::OpenDialog();
  });
  AddButtonClick("TAC", [] { bridge::Sdk::Jump2TermsUse(""); });
  AddButtonClick("PP", [] { bridge::Sdk::Jump2PrivacyCenter(""); });
  AddButtonClick("CU", [] { platform::OpenUrl(GameConfig::Current().contactUsUrl); });
  AddButtonClick("logout", [this] { Logout(); });
  AddButtonClick("Cancelaccount", [this] { Delete(); });
}

// The dialog closes before the request goes out, so the reply handler captures nothing from it. A
// failed reply with an empty message is treated as a lost connection; one with text is shown as a
// tip.
void AccountDialog::Logout() {
  Close();
  LoginNetManager* m = LoginNetManager::Instance();
  if (m == nullptr) return;
  m->SendLogout([](const LoginNetManager::Response<LoginEmpty>& r) {
    if (r.isSuccess()) {
      ShowTips("Logout Successful");
      LoginDialog::OpenDialog();
    } else if (r.message.empty()) {
      NoNetWorkDialog::OpenDialog();
    } else {
      ShowTips("Logout Error:" + r.message);
    }
  });
}

// Works in two steps: the question dialog opens first, and only a yes sends the request. Until a
// successful reply arrives, nothing is erased.
void AccountDialog::Delete() {
  AccountDeletionDialog* ask = AccountDeletionDialog::OpenDialog();
  if (ask == nullptr) return;
  ask->SetCallBack([h = HandleAs<AccountDialog>()](bool yes) {
    if (!yes) return;
    LoginNetManager* m = LoginNetManager::Instance();
    if (m == nullptr) return;
    // Copied before sending, so the cleanup after the reply uses the account that the request was
    // made for.
    const std::string email = m->account();
    m->SendDeleteAccount([h, email](const LoginNetManager::Response<LoginEmpty>& r) {
      // The screen may have closed while the request ran. Only the Close() calls depend on it; the
      // tips and the cleanup run either way.
      AccountDialog* self = h.Get();
      if (r.isSuccess()) {
        ShowTips("Cancel Account Successful");
        if (self) self->Close();
        // Erases the whole store (the save too) and quits; nothing writes the old save again.
        PlayerPrefsMgr::DeleteAccount(email);
      } else if (r.message.empty()) {
        if (self) self->Close();
        NoNetWorkDialog::OpenDialog();
      } else {
        ShowTips("Logout Error:" + r.message);
      }
    });
  });
}

// ---- Deletion question, loading -------------------------------------------------------------

void AccountDeletionDialog::OnInit() { SetContentWith(kUserLoginPackage, "ErTips"); }

// Moves the callback into a local and resets the member, because a moved-from std::function has no
// defined content. A second press then finds nothing to call, and the callback runs after Close()
// without using the dialog.
void AccountDeletionDialog::Answer(bool yes) {
  auto cb = std::move(onCallBack);
  onCallBack = {};
  Close();
  if (cb) cb(yes);
}

void AccountDeletionDialog::InitTouchListener() {
  AddButtonClick("Cancel", [this] { Answer(false); });
  AddButtonClick("closeButton", [this] { Answer(false); });
  AddButtonClick("DELETE", [this] { Answer(true); });
}

void NetLoadingDialog::OnInit() { SetContentWith(kUserLoginPackage, "NetLoading"); }
void NetLoadingDialog::InitTouchListener() { AddButtonClick("closeButton", [this] { Close(); }); }

// ---- Rating guide ---------------------------------------------------------------------------

void GuideView::OnInit() { SetContentFullWith(kUserLoginPackage, "GuideView"); }

// Acts as a toggle, with the controller page as the only record of the choice. Pressing 4 sets
// "star" to "4" and "coll" to "2"; pressing 4 again sets both to "0"; pressing 5 sets "coll" to
// "1".
void GuideView::ChooseStar(int star) {
  platform::GameObject* c = contentPane();
  if (SWidgetExtend::IsControllerPage(c, "star", std::to_string(star))) {
    SWidgetExtend::ApplyControllerPage(c, "star", "0");
    SWidgetExtend::ApplyControllerPage(c, "coll", "0");
    return;
  }
  SWidgetExtend::ApplyControllerPage(c, "star", std::to_string(star));
  SWidgetExtend::ApplyControllerPage(c, "coll", star == 5 ? "1" : "2");
}

void GuideView::InitTouchListener() {
  // `i` is captured by value, so each button keeps its own number after the loop ends.
  for (int i = 1; i <= 5; ++i) AddButtonClick("star" + std::to_string(i), [this, i] { ChooseStar(i); });
  AddButtonClick("GO", [] {
    if (UserLoginObj* boot = UserLoginObj::Instance()) boot->OnStoreButton();
  });
  AddButtonClick("CONTACTUS", [] { platform::OpenUrl(GameConfig::Current().contactUsUrl); });
  AddButtonClick("Close", [this] { Close(); });
}

// ---- Scene components -----------------------------------------------------------------------

void AccountButton::Start() {
  if (auto* b = gameObject().GetComponent<platform::ui::Button>()) b->onClick.Add([] { AccountDialog::OpenDialog(); });
}

void ToProtocol::ToTermsUse() { bridge::Sdk::Jump2TermsUse(""); }
void ToProtocol::ToPrivacyCenter() { bridge::Sdk::Jump2PrivacyCenter(""); }

void OpenMail::Open() {
  // CheckValidBuy() runs first, even when no screen is connected. The second test is needed
  // because calling an empty std::function throws.
  if (LoginUIManager::CheckValidBuy() && openMailDialog) openMailDialog();
}

}  // namespace dd::account
