// The account screen, the deletion question, the loading screen, the rating guide and the small
// scene components around them.
#pragma once

#include <functional>

#include "framework/dialog.h"

namespace dd::account {

class AccountDialog : public framework::SDialogX<AccountDialog> {
 protected:
  void OnInit() override;
  void OnEnter() override;
  void OnExit() override;
  void InitTouchListener() override;

 private:
  void ShowState();
  void Logout();
  void Delete();
};

class AccountDeletionDialog : public framework::SDialogX<AccountDeletionDialog> {
 public:
  // The answer callback; it runs at most once.
  std::function<void(bool)> onCallBack;
  void SetCallBack(std::function<void(bool)> cb) { onCallBack = std::move(cb); }

 protected:
  void OnInit() override;
  void OnEnter() override {}
  void InitTouchListener() override;

 private:
  void Answer(bool yes);
};

class NetLoadingDialog : public framework::SDialogX<NetLoadingDialog> {
 protected:
  void OnInit() override;
  void OnEnter() override {}
  void InitTouchListener() override;
};

class GuideView : public framework::SDialogX<GuideView> {
 protected:
  void OnInit() override;
  void OnEnter() override {}
  void InitTouchListener() override;

 private:
  void ChooseStar(int star);
};

// On a scene button: a click opens the account screen.
class AccountButton : public platform::Component {
 protected:
  void Start() override;
};

struct ToProtocol {
  static void ToTermsUse();
  static void ToPrivacyCenter();
};

struct OpenMail {
  // The mail screen, connected when commerce is there.
  static inline std::function<void()> openMailDialog;
  static void Open();
};

}  // namespace dd::account
