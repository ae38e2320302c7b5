// The form logic behind every account screen with text inputs: finds the fields by name in the
// screen's content, checks them as they are edited and committed, marks wrong ones ("state"
// "no") with their error labels, flips password masking and the consent switch. Any field may
// be missing from a screen; every rule skips what is missing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/handle.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::account {

enum class InputFormatErrorTag : std::uint32_t {
  None = 0,
  FirstName = 1,
  LastName = 2,
  Email = 4,
  Phone = 5,
  Pwd = 8,
  PwdConfirm = 16,
  Agree = 32,
  SecureCode = 64,
  ZipCode = 128,
};
constexpr std::uint32_t operator|(InputFormatErrorTag a, InputFormatErrorTag b) {
  return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b);
}
constexpr bool HasTag(std::uint32_t tags, InputFormatErrorTag t) { return (tags & static_cast<std::uint32_t>(t)) != 0; }

class LoginInputItem {
 public:
  void Init(platform::GameObject* container);
  // Focus-out is seen by polling: the screen calls this every frame.
  void Poll();

  std::string firstName() const { return Text(firstName_); }
  std::string lastName() const { return Text(lastName_); }
  std::string email() const { return Text(email_); }
  std::string password() const { return Text(pwd_); }
  std::string secureCode() const { return Text(code_); }
  std::string pwdConfirm() const { return Text(pwdConfirm_); }
  void SetText(const std::string& field, const std::string& text);

  bool displayAsPassword() const;
  void displayAsPassword(bool masked);

  std::uint32_t GetInputFormatErrorTag();
  // Marks and returns the flags.
  std::uint32_t CheckInputTextFormat();
  void UpdateTagErrorState(std::uint32_t tags);
  void ShowTagErrorState(std::uint32_t tags) { UpdateTagErrorState(tags); }
  // Every field back to "ok".
  void ClearMarks();
  // The service refused the e-mail (or phone) and password together: both fields are marked,
  // and one lasting line under them says so in place of the format tips (the format was right).
  // It stays until either field is edited again.
  void MarkWrongCredentials(const std::string& message);
  void RefreshInputChangeState();
  void RefreshInputCommitState();
  void RefreshErrorTips();

  bool isRegister = false;
  bool isAgree() const { return isAgree_; }

 private:
  struct Field {
    platform::Handle<platform::GameObject> com;
    platform::Handle<platform::ui::TextInput> input;
    bool wasFocused = false;
  };
  static std::string Text(const Field& f);
  void Find(Field& f, const char* name);
  bool Check(Field& f);
  void Commit(Field& f);
  void Change(Field& f);
  void SetState(Field& f, bool ok);
  static bool IsNo(const Field& f);
  void ApplyAgree();

  void ForgetWrongCredentials();

  platform::Handle<platform::GameObject> container_;
  bool credentialsWrong_ = false;
  std::string credentialsMessage_;
  std::string pwdTip_;  // the password's format tip, while the line above stands in its place
  Field firstName_, lastName_, email_, pwd_, pwdConfirm_, code_;
  bool isAgree_ = true;
};

}  // namespace dd::account
