// The account screens of the "UserLogin" package: sign-in, registration, the e-mail
// confirmation, the registration invitation, password recovery and reset, the no-network notice
// and the waiting screen. Each closes with Esc (through the shell) and a visible control.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "account/login_input_item.h"
#include "framework/dialog.h"

namespace dd::account {

inline constexpr const char* kUserLoginPackage = "UserLogin";

// Tabs and the phone number of the sign-in and registration screens.
class AccountFormDialog {
 protected:
  // "type" 0 = e-mail, 1 = phone, on the content and the two tab buttons.
  static void SelectTab(framework::SDialog& d, int type);
  static bool IsPhoneTab(framework::SDialog& d);
  // The region's calling code followed by the phone input's text ("" when the input is empty).
  static std::string PhoneNumber(framework::SDialog& d, const std::string& phoneCom);
  static void FillRegions(framework::SDialog& d);
};

class LoginDialog : public framework::SDialogX<LoginDialog>, AccountFormDialog {
 public:
  // Marks e-mail and password as wrong (a failed sign-in).
  void MarkInputs();
  LoginInputItem form;

 protected:
  void OnInit() override;
  void OnEnter() override;
  void InitTouchListener() override;
  void Update() override { form.Poll(); }

 private:
  void SignIn();
  void SignInAsVisitor();
};

class RegisterDialog : public framework::SDialogX<RegisterDialog>, AccountFormDialog {
 public:
  LoginInputItem form;

 protected:
  void OnInit() override;
  void OnEnter() override;
  void InitTouchListener() override;
  void Update() override { form.Poll(); }

 private:
  void InitData(const framework::DialogArgs& args) override;
  void SignUp();
  void Send(std::string email, std::string phone, std::string password);
  std::function<void(std::map<std::string, std::string>)> onSuccess_;
  bool inGame_ = false;
};

class RegisterEmailConfirmDialog : public framework::SDialogX<RegisterEmailConfirmDialog> {
 protected:
  void OnInit() override;
  void OnEnter() override;
  void InitData(const framework::DialogArgs& args) override;
  void InitTouchListener() override;

 private:
  void Answer(bool yes);
  std::function<void(bool)> callback_;
  std::string email_;
};

class RegisterGuideDialog : public framework::SDialogX<RegisterGuideDialog> {
 protected:
  void OnInit() override;
  void OnEnter() override;
  void InitTouchListener() override;
};

class ForgotPasswordDialog : public framework::SDialogX<ForgotPasswordDialog> {
 public:
  LoginInputItem form;

 protected:
  void OnInit() override;
  void OnEnter() override { form.Init(contentPane()); }
  void InitTouchListener() override;
  void Update() override { form.Poll(); }
};

class ResetPasswordDialog : public framework::SDialogX<ResetPasswordDialog> {
 public:
  LoginInputItem form;

 protected:
  void OnInit() override;
  void OnEnter() override { form.Init(contentPane()); }
  void InitData(const framework::DialogArgs& args) override;
  void InitTouchListener() override;
  void Update() override { form.Poll(); }

 private:
  std::string email_;
};

class NoNetWorkDialog : public framework::SDialogX<NoNetWorkDialog> {
 protected:
  void OnInit() override;
  void OnEnter() override {}
  void InitData(const framework::DialogArgs& args) override;
  void InitTouchListener() override;

 private:
  std::function<void()> callback_;
};

class LoginRequesting : public framework::SDialogX<LoginRequesting> {
 protected:
  void OnInit() override;
  void OnEnter() override {}
  void InitTouchListener() override;
};

// Signs in with the remembered account and password after a registration or a reset, with the
// waiting screen; closes the sign-in screen and loads the wallet on success.
void SignInAgain(const std::string& email, const std::string& phone, const std::string& password);

// The account client's answer to a toast: "prefix" + the message.
void ShowTips(const std::string& text);

}  // namespace dd::account
