// The account screens in a headless UI against the real service: registration through the
// e-mail confirmation, the checks that stop a form before anything is sent, sign-in, the
// account screen and the deletion that erases the device's data.
#include <gtest/gtest.h>

#include "account/account_dialogs.h"
#include "account/login_dialogs.h"
#include "account/login_net_manager.h"
#include "account/login_ui_manager.h"
#include "account/remembered_user.h"
#include "services/service.h"
#include "framework/dialog_widgets.h"
#include "framework/load_manager.h"
#include "framework/player.h"
#include "platform/ui/controller.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui_root.h"
#include "tests/account/account_service_fixture.h"

namespace dd::account::testing {
namespace {

namespace ui = platform::ui;
using framework::SDialogManager;

// Joins the headless world and the running service to a UI root, a dialog manager, a player and
// the shared login client that the screens act through. A test opens a dialog, types and clicks by
// widget name, then steps frames until the client reaches the state it waits for. Accounts that
// must exist beforehand are registered through the inherited `client`, with no screen involved.
class AccountScreens : public AccountServiceTest {
 protected:
  // The base constructor has run by now, so the service is listening and the settings gateway is
  // bound. Both are needed here, for the base URL and for the player's preferences.
  AccountScreens() {
    framework::LoadManager::instance().SetAssetRoot(DD_ASSET_DIR);
    framework::LoadManager::instance().ConnectToolkit();
    rootObj = &world.world.CreateObject("UIRoot");
    rootObj->AddComponent<ui::UiRoot>();
    manager.SetRoot(*rootObj);
    player.SetPrefs(&PlayerPrefsMgr::Gateway());
    player.CheckInit(world.world);
    shell = &LoginNetManager::Instance(world.world);
    shell->SetBaseUrl(service->BaseUrl());
    shell->hooks.showWaiting = [] { LoginUIManager::ShowRequestingTips(); };
    shell->hooks.hideWaiting = [] { LoginUIManager::HideRequestingTips(); };
    // Answers 5 within the call itself, so a sign-in in these tests leaves no wallet load pending
    // that could take up an injected fault.
    shell->hooks.loadWallet = [](std::int64_t, std::function<void(std::optional<std::int64_t>)> done) { done(5); };
  }

  template <typename D>
  D* Open() {
    return manager.GetDialog<D>();
  }
  // The text input is a child with the same name as the component around it, hence the double
  // lookup. A failed assertion here returns from this helper only, and the test goes on.
  static void Type(framework::SDialog& d, const std::string& field, const std::string& text) {
    auto* in = d.names()[field][field].asTextInput();
    ASSERT_NE(in, nullptr) << field;
    in->SetText(text);
  }
  // False means the button is missing or did not take the click. True does not mean the form was
  // accepted; that has to be read from the dialogs.
  static bool Click(framework::SDialog& d, const std::string& name) {
    auto* b = d.names()[name].asButton();
    return b != nullptr && b->Click();
  }
  // A missing object or controller gives an empty string, so a comparison with a page name fails
  // instead of dereferencing null.
  static std::string State(framework::SDialog& d, const std::string& field) {
    auto* obj = d.names()[field].asObject();
    auto* c = obj ? ui::FindController(*obj, "state") : nullptr;
    return c ? c->SelectedPage() : "";
  }
  void Frames(int n) { world.loop.RunFrames(n); }

  framework::SPlayer player;
  // Takes the address of `player`, which is therefore declared first and destroyed last of the
  // two.
  SDialogManager manager{&player};
  platform::GameObject* rootObj = nullptr;
  LoginNetManager* shell = nullptr;
};

// Takes one form through bad input, missing consent and a declined confirmation, then lets it
// through. The confirmation dialog is the gate before sending, so its absence shows that a form
// was stopped.
TEST_F(AccountScreens, RegistrationStopsOnBadInputAndSignsInAfterTheConfirmation) {
  RegisterDialog* reg = RegisterDialog::OpenDialog();
  ASSERT_NE(reg, nullptr);
  // A space is allowed by the sign-in rule but not by the registration rule, and five characters
  // are one short of the shortest password, so both fields fail in the same click.
  Type(*reg, "emailInput", "my name@example.com");
  Type(*reg, "pwdInput", "12345");
  Type(*reg, "pwdConfirmInput", "12345");
  ASSERT_TRUE(Click(*reg, "signUpBtn"));
  EXPECT_EQ(State(*reg, "emailInput"), "no");
  EXPECT_EQ(State(*reg, "pwdInput"), "no");
  EXPECT_EQ(reg->names()["emailErrorTips"].text(), "Invalid email format. No spaces allowed.");
  EXPECT_TRUE(reg->names()["pwdErrorTips"].visible());
  EXPECT_FALSE(manager.HasDialog<RegisterEmailConfirmDialog>());

  // Consent switched off: marked, shaken, nothing sent.
  Type(*reg, "emailInput", "ivy@example.com");
  Type(*reg, "pwdInput", "secret-1");
  Type(*reg, "pwdConfirmInput", "secret-1");
  // The button toggles and consent starts switched on: this click takes it away and the later one
  // gives it back. The fields are valid by now, so only consent can stop the form.
  ASSERT_TRUE(Click(*reg, "agreeBtn"));
  ASSERT_TRUE(Click(*reg, "signUpBtn"));
  EXPECT_FALSE(manager.HasDialog<RegisterEmailConfirmDialog>());
  ASSERT_TRUE(Click(*reg, "agreeBtn"));

  // "Change it" sends nothing and leaves the form open.
  ASSERT_TRUE(Click(*reg, "signUpBtn"));
  auto* confirm = manager.GetDialog<RegisterEmailConfirmDialog>();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->names()["email"].text(), "ivy@example.com");
  ASSERT_TRUE(Click(*confirm, "modify"));
  EXPECT_FALSE(shell->isRequesting());
  EXPECT_TRUE(reg->isOpen());
  // Gives the dismissed confirmation time to close before the same form opens another one.
  Frames(70);

  ASSERT_TRUE(Click(*reg, "signUpBtn"));
  // Looked up again, because the earlier pointer belongs to the confirmation that was dismissed.
  confirm = manager.GetDialog<RegisterEmailConfirmDialog>();
  ASSERT_NE(confirm, nullptr);
  ASSERT_TRUE(Click(*confirm, "confirm"));
  // No frame has run since the click, so the request and its waiting dialog must both have started
  // inside the click handler.
  EXPECT_TRUE(shell->isRequesting());
  EXPECT_TRUE(manager.HasDialog<LoginRequesting>());
  // Nobody fills in a sign-in form here: confirming the registration has to lead on to a sign-in
  // by itself.
  ASSERT_TRUE(world.StepUntil([&] { return shell->isLogin(); }, 20.0));
  // The dialog may have been dropped by the manager or kept but closed; either counts as gone.
  ASSERT_TRUE(world.StepUntil([&] { return !manager.HasDialog<LoginDialog>() || !manager.GetDialog<LoginDialog>()->isOpen(); }, 5.0));
  EXPECT_EQ(shell->account(), "ivy@example.com");
  EXPECT_EQ(RememberedUser::Account(), "ivy@example.com");
  EXPECT_EQ(RememberedPassword(), "secret-1");
}

TEST_F(AccountScreens, SignInMarksWrongInputsAndTheAccountScreenDeletes) {
  ASSERT_EQ(Register(*client, "jo@example.com", "secret-1").code, 200);
  LoginDialog* login = LoginDialog::OpenDialog();
  ASSERT_NE(login, nullptr);
  Type(*login, "emailInput", "jo@example.com");
  // Long enough to pass the length check, so the refusal has to come from the service.
  Type(*login, "pwdInput", "wrong-pass");
  ASSERT_TRUE(Click(*login, "loginBtn"));
  // Waits for the request to end and not for a sign-in, since this attempt is meant to fail.
  ASSERT_TRUE(world.StepUntil([&] { return !shell->isRequesting(); }, 20.0));
  EXPECT_FALSE(shell->isLogin());
  EXPECT_EQ(State(*login, "emailInput"), "no");
  EXPECT_EQ(State(*login, "pwdInput"), "no");
  // Past the toast, one lasting line says what is wrong; the format tips (the address and the
  // password's length are fine) do not show.
  Frames(40);
  EXPECT_FALSE(login->names()["emailErrorTips"].visible());
  EXPECT_TRUE(login->names()["pwdErrorTips"].visible());
  EXPECT_EQ(login->names()["pwdErrorTips"].text(), "Wrong e-mail, phone or password");

  // Only the password is typed again; the address must have stayed in the form after the failure.
  Type(*login, "pwdInput", "secret-1");
  ASSERT_TRUE(Click(*login, "loginBtn"));
  ASSERT_TRUE(world.StepUntil([&] { return shell->isLogin(); }, 20.0));
  EXPECT_FALSE(login->isOpen());
  Frames(30);

  AccountDialog* account = AccountDialog::OpenDialog();
  ASSERT_NE(account, nullptr);
  // The page name is Chinese for "log out" and is the one expected while an account is signed in.
  EXPECT_TRUE(framework::SWidgetExtend::IsControllerPage(account->contentPane(), "state", "登出"));
  EXPECT_EQ(account->names()["email"].text(), "jo@example.com");
  // Plants a save so that its absence after the deletion proves the erasure.
  store.SetString("DB", "{}");
  ASSERT_TRUE(Click(*account, "Cancelaccount"));
  auto* ask = manager.GetDialog<AccountDeletionDialog>();
  ASSERT_NE(ask, nullptr);
  ASSERT_TRUE(Click(*ask, "DELETE"));
  // `quits` is raised by the callback the fixture bound to the settings gateway.
  ASSERT_TRUE(world.StepUntil([&] { return quits > 0; }, 20.0));
  EXPECT_FALSE(shell->isLogin());
  // The whole store is gone, the save too, and the app quits.
  EXPECT_FALSE(store.HasKey("DB"));
  // A deleted account gets the same code as a wrong password.
  EXPECT_EQ(Login(*client, "jo@example.com", "secret-1").code, 1002206);
}

// Each fault must end in the same notice, with nobody signed in and no password remembered, and
// must leave the form usable for the next round.
TEST_F(AccountScreens, EveryServiceFaultShowsTheNoConnectionNotice) {
  ASSERT_EQ(Register(*client, "kim@example.com", "secret-1").code, 200);
  for (services::Fault fault : {services::Fault::Timeout, services::Fault::ServerError, services::Fault::Garbage,
                                services::Fault::EmptyAnswer}) {
    SCOPED_TRACE(static_cast<int>(fault));
    // The count of 1 limits the fault to the next request, so every round injects its own and the
    // final sign-in meets none.
    service->InjectFault(fault, 1);
    LoginDialog* login = LoginDialog::OpenDialog();
    ASSERT_NE(login, nullptr);
    Type(*login, "emailInput", "kim@example.com");
    Type(*login, "pwdInput", "secret-1");
    ASSERT_TRUE(Click(*login, "loginBtn"));
    // The limit is well above the fixture's fault delay of 2.5 seconds, so the delayed case can
    // finish too.
    ASSERT_TRUE(world.StepUntil([&] { return !shell->isRequesting(); }, 20.0));
    auto* notice = manager.GetDialog<NoNetWorkDialog>();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->names()["text"].text().empty());
    EXPECT_FALSE(shell->isLogin());
    EXPECT_FALSE(RememberedPassword());
    ASSERT_TRUE(Click(*notice, "ok"));
    Frames(40);
  }
  // Nothing was lost: the account signs in.
  LoginDialog* login = LoginDialog::OpenDialog();
  Type(*login, "emailInput", "kim@example.com");
  Type(*login, "pwdInput", "secret-1");
  ASSERT_TRUE(Click(*login, "loginBtn"));
  ASSERT_TRUE(world.StepUntil([&] { return shell->isLogin(); }, 20.0));
}

// Checks the form rules on their own, without a service or a UI.
TEST(LoginValidation, Rules) {
  struct Case {
    const char* email;
    bool signIn, reg;
  };
  // The two columns differ only for the address with a space. A leading underscore passes where a
  // leading dot does not, a domain needs a dot, and a line break is refused even for sign-in.
  for (const Case& c : std::initializer_list<Case>{{"a@b.c", true, true},
                                                   {"my name@example.com", true, false},
                                                   {"ann@example", false, false},
                                                   {"@example.com", false, false},
                                                   {".ann@example.com", false, false},
                                                   {"_x@y.z", true, true},
                                                   {"", false, false},
                                                   {"a@b\n.c", false, false}}) {
    EXPECT_EQ(LoginUIManager::VerifyEmail(c.email, false), c.signIn) << c.email;
    EXPECT_EQ(LoginUIManager::VerifyEmail(c.email, true), c.reg) << c.email;
  }
  std::string message;
  EXPECT_FALSE(LoginUIManager::VerifyEmail("a b@c.d", true, message));
  EXPECT_EQ(message, "Invalid email format. No spaces allowed.");
  // A very long address is refused at once, without deep recursion.
  std::string huge = "a" + std::string(1 << 20, 'b') + "@c.d";
  EXPECT_FALSE(LoginUIManager::VerifyEmail(huge, false, message));
  EXPECT_EQ(message, "Invalid email address.");

  EXPECT_TRUE(LoginUIManager::VerifyName("Mary-Jane O'Neil"));
  EXPECT_FALSE(LoginUIManager::VerifyName("R2D2"));
  EXPECT_FALSE(LoginUIManager::VerifyName(""));
  // Letters of any script count; other characters beyond ASCII and broken UTF-8 do not.
  for (const char* name : {"Zoë Ærø", "Łukasz", "Анна", "李 小龙"}) EXPECT_TRUE(LoginUIManager::VerifyName(name)) << name;
  // Two literals are split because a hex escape takes in every hex digit after it: unsplit, the A
  // of "Ann" and the final B would become part of the escape.
  for (const char* name : {"Ann \xe2\x82\xac", "\xf0\x9f\x98\x80", "Ann\xc3", "\xc0\xa0" "Ann", "\xed\xa0\x80", "Ann\xe2\x80\xaf" "B"})
    EXPECT_FALSE(LoginUIManager::VerifyName(name)) << name;
  // Five characters are refused and six accepted, which pins the minimum from both sides; the
  // secure code below does the same with three and four.
  EXPECT_FALSE(LoginUIManager::VerifyPassword("12345"));
  EXPECT_TRUE(LoginUIManager::VerifyPassword("123456"));
  EXPECT_FALSE(LoginUIManager::VerifySecureCode("123"));
  EXPECT_TRUE(LoginUIManager::VerifySecureCode("1234"));
  // Two empty passwords are equal as text but still do not count as a match.
  EXPECT_FALSE(LoginUIManager::IsSamePassword("", ""));
  // The leading zero shows that the code is judged as text and not as a number.
  EXPECT_TRUE(LoginUIManager::VerifyZipCode("01234"));
  EXPECT_FALSE(LoginUIManager::VerifyZipCode("1234a"));
}

}  // namespace
}  // namespace dd::account::testing
