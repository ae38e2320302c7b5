// The form rules.
#include "account/login_input_item.h"

#include <algorithm>

#include "account/login_ui_manager.h"
#include "framework/dialog_widgets.h"
#include "platform/ui/controller.h"
#include "platform/ui/tween.h"

namespace dd::account {

namespace ui = platform::ui;

namespace {

// Trimmed and without inner spaces: what counts as "typed something".
std::string Squeezed(const std::string& s) {
  // Drops each space and tab, so " a b " gives "ab". The result serves only to test for emptiness
  // and is never written back to an input.
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

// Searches direct children only and returns the first match that is not destroyed. A null parent
// gives null, so lookups can be chained without a test in between. The pointer does not own the
// object.
platform::GameObject* Child(platform::GameObject* o, const std::string& name) {
  if (o == nullptr) return nullptr;
  for (const auto& c : o->Children())
    if (!c->IsDestroyed() && c->Name() == name) return c.get();
  return nullptr;
}

void Show(platform::GameObject* container, const char* label, bool on) {
  // A screen without this label is simply skipped, which lets one form class serve screens with
  // different fields.
  if (auto* o = Child(container, label)) o->SetActive(on);
}

}  // namespace

void LoginInputItem::Find(Field& f, const char* name) {
  platform::GameObject* com = Child(container_.Get(), name);
  // A field the screen lacks keeps empty handles, and the methods below pass over it.
  if (com == nullptr) return;
  f.com = com->GetHandle();
  // The text input sits one level down, in a child with the same name as its component:
  // "emailInput" inside "emailInput".
  if (platform::GameObject* in = Child(com, name)) f.input = in->GetComponentHandle<ui::TextInput>();
}

std::string LoginInputItem::Text(const Field& f) {
  auto* in = f.input.Get();
  return in ? in->GetText() : "";
}

void LoginInputItem::SetText(const std::string& field, const std::string& text) {
  // The name is compared with that of the outer component. Names outside these six fields, such as
  // the phone input, match nothing.
  for (Field* f : {&firstName_, &lastName_, &email_, &pwd_, &pwdConfirm_, &code_})
    if (auto* c = f->com.Get(); c && c->Name() == field)
      if (auto* in = f->input.Get()) in->SetText(text);
}

// Must run before the other methods, and once for each set of widgets: a second run on the same
// ones would add the handlers again, and a click on the agree button would then flip it twice.
void LoginInputItem::Init(platform::GameObject* container) {
  if (container == nullptr) return;
  container_ = container->GetHandle();
  Find(firstName_, "firstNameInput");
  Find(lastName_, "lastNameInput");
  Find(email_, "emailInput");
  Find(pwd_, "pwdInput");
  Find(pwdConfirm_, "pwdConfirmInput");
  Find(code_, "secureCodeInput");
  for (const char* label : {"nameErrorTips", "emailErrorTips", "pwdErrorTips", "pwdConfirmErrorTips",
                            "secureCodeErrorTips", "zipCodeErrorTips"})
    Show(container, label, false);
  ApplyAgree();
  for (Field* f : {&firstName_, &lastName_, &email_, &pwd_, &pwdConfirm_, &code_}) {
    SetState(*f, true);
    Change(*f);
    auto* in = f->input.Get();
    if (in == nullptr) continue;
    // The handlers keep pointers to this form and to its field members, so the form must stay at
    // its address for as long as the inputs can fire.
    in->onChanged.Add([this, f](const std::string&) { Change(*f); });
    in->onSubmit.Add([this, f](const std::string&) { Commit(*f); });
    // The eye button of a password field flips its masking.
    if (auto* view = Child(f->com.Get(), "viewBtn")) {
      if (auto* b = view->GetComponent<ui::Button>()) {
        auto input = f->input;
        // The button's raw pointer is used only inside its own click handler, while the input is
        // reached through a handle. The label names what the next click does: "Show" while the
        // text is masked.
        b->onClick.Add([input, b] {
          if (auto* i = input.Get()) {
            i->password = !i->password;
            b->label = i->password ? "Show" : "Hide";
          }
        });
      }
    }
  }
  if (auto* agree = Child(container, "agreeBtn")) {
    if (auto* b = agree->GetComponent<ui::Button>()) b->onClick.Add([this] {
        isAgree_ = !isAgree_;
        ApplyAgree();
      });
  }
}

void LoginInputItem::ApplyAgree() {
  platform::GameObject* c = container_.Get();
  // The choice goes to two controllers: "switch" on the button itself and "agree" on the whole
  // form.
  if (auto* agree = Child(c, "agreeBtn")) framework::SWidgetExtend::ApplyControllerPage(agree, "switch", isAgree_ ? "on" : "off");
  framework::SWidgetExtend::ApplyControllerPage(c, "agree", isAgree_ ? "yes" : "no");
}

// Runs from the dialogs' Update and finds focus changes by comparing with the state of the
// previous call. Gaining focus clears the field's mark so the player can type in peace; losing it
// checks the field just as a submit does.
void LoginInputItem::Poll() {
  for (Field* f : {&firstName_, &lastName_, &email_, &pwd_, &pwdConfirm_, &code_}) {
    auto* in = f->input.Get();
    if (in == nullptr) continue;
    if (in->focused && !f->wasFocused) {
      // A rejected sign-in blames e-mail and password together, so entering either one ends that
      // message.
      if (f == &email_ || f == &pwd_) ForgetWrongCredentials();
      SetState(*f, true);
      RefreshErrorTips();
    } else if (!in->focused && f->wasFocused) {
      Commit(*f);
    }
    f->wasFocused = in->focused;
  }
}

void LoginInputItem::Change(Field& f) {
  auto* in = f.input.Get();
  if (in == nullptr) return;
  in->style.textColor = ui::Color{0x4C / 255.0f, 0x4F / 255.0f, 0x53 / 255.0f, 1.0f};
  // An input holding only blanks is dimmed like an empty one.
  in->alpha = Squeezed(in->GetText()).empty() ? LoginUIManager::GRAY_ALPHA : 1.0f;
}

bool LoginInputItem::Check(Field& f) {
  const std::string t = Text(f);
  if (&f == &firstName_ || &f == &lastName_) return LoginUIManager::VerifyName(t);
  if (&f == &email_) {
    std::string message;
    // Besides the verdict this yields the reason, which goes into the error label even if the
    // label is hidden. RefreshErrorTips decides later whether it is shown.
    bool ok = LoginUIManager::VerifyEmail(t, isRegister, message);
    if (auto* label = Child(container_.Get(), "emailErrorTips"))
      if (auto* text = label->GetComponent<ui::Text>()) text->SetText(message);
    return ok;
  }
  if (&f == &pwd_) return LoginUIManager::VerifyPassword(t);
  if (&f == &pwdConfirm_) return LoginUIManager::IsSamePassword(t, password());
  if (&f == &code_) return LoginUIManager::VerifySecureCode(t);
  return true;
}

void LoginInputItem::Commit(Field& f) {
  auto* in = f.input.Get();
  if (in == nullptr) return;
  // Turns a text of blanks only, such as "   ", into "". The second test avoids setting a text
  // that is already empty. Spaces between other characters are left alone.
  if (Squeezed(in->GetText()).empty() && !in->GetText().empty()) in->SetText("");
  Change(f);
  SetState(f, Check(f));
  RefreshErrorTips();
}

void LoginInputItem::SetState(Field& f, bool ok) {
  // The verdict lives only in the component's "state" page; IsNo reads it back from there.
  framework::SWidgetExtend::ApplyControllerPage(f.com.Get(), "state", ok ? "ok" : "no");
}

bool LoginInputItem::IsNo(const Field& f) {
  // A field the screen lacks does not count as wrong, so its error label stays hidden.
  return f.com.Get() != nullptr && framework::SWidgetExtend::IsControllerPage(f.com.Get(), "state", "no");
}

void LoginInputItem::MarkWrongCredentials(const std::string& message) {
  credentialsWrong_ = true;
  credentialsMessage_ = message;
  SetState(email_, false);
  SetState(pwd_, false);
  RefreshErrorTips();
}

void LoginInputItem::ForgetWrongCredentials() {
  if (!credentialsWrong_) return;
  credentialsWrong_ = false;
  // Puts back the label's own text saved by RefreshErrorTips. It does not change which labels are
  // visible, so callers run RefreshErrorTips afterwards.
  if (auto* label = Child(container_.Get(), "pwdErrorTips"))
    if (auto* text = label->GetComponent<ui::Text>()) text->SetText(pwdTip_);
}

void LoginInputItem::RefreshErrorTips() {
  platform::GameObject* c = container_.Get();
  Show(c, "nameErrorTips", IsNo(firstName_) || IsNo(lastName_));
  // While the sign-in counts as rejected, one message under the password speaks for both fields,
  // so the e-mail label stays hidden although its field is marked.
  if (credentialsWrong_) {
    Show(c, "emailErrorTips", false);
    if (auto* label = Child(c, "pwdErrorTips"))
      if (auto* text = label->GetComponent<ui::Text>()) {
        // The label's own text is saved only if the message is not there yet. Otherwise a second
        // refresh would save the message itself, and ForgetWrongCredentials would restore that.
        if (text->GetText() != credentialsMessage_) pwdTip_ = text->GetText();
        text->SetText(credentialsMessage_);
      }
    Show(c, "pwdErrorTips", true);
  } else {
    Show(c, "emailErrorTips", IsNo(email_));
    Show(c, "pwdErrorTips", IsNo(pwd_));
  }
  Show(c, "pwdConfirmErrorTips", IsNo(pwdConfirm_));
  Show(c, "secureCodeErrorTips", IsNo(code_));
}

void LoginInputItem::RefreshInputChangeState() {
  for (Field* f : {&firstName_, &lastName_, &email_, &pwd_, &pwdConfirm_, &code_}) Change(*f);
}

void LoginInputItem::RefreshInputCommitState() {
  for (Field* f : {&firstName_, &lastName_, &email_, &pwd_, &pwdConfirm_, &code_})
    if (f->input.Get()) Commit(*f);
}

// Collects the errors without marking fields, so a caller can drop some before showing them.
// Fields the screen lacks are skipped, and the agreement counts only where there is an agree
// button. 0 means the form can be sent.
std::uint32_t LoginInputItem::GetInputFormatErrorTag() {
  std::uint32_t tags = 0;
  auto add = [&](Field& f, InputFormatErrorTag t) {
    if (f.input.Get() && !Check(f)) tags |= static_cast<std::uint32_t>(t);
  };
  add(firstName_, InputFormatErrorTag::FirstName);
  add(lastName_, InputFormatErrorTag::LastName);
  add(email_, InputFormatErrorTag::Email);
  add(code_, InputFormatErrorTag::SecureCode);
  add(pwd_, InputFormatErrorTag::Pwd);
  add(pwdConfirm_, InputFormatErrorTag::PwdConfirm);
  if (Child(container_.Get(), "agreeBtn") != nullptr && !isAgree_) tags |= static_cast<std::uint32_t>(InputFormatErrorTag::Agree);
  return tags;
}

std::uint32_t LoginInputItem::CheckInputTextFormat() {
  std::uint32_t tags = GetInputFormatErrorTag();
  UpdateTagErrorState(tags);
  return tags;
}

// Only adds marks; a tag that is not set does not clear an older one. Marks go away on focus, on a
// passed check or through ClearMarks.
void LoginInputItem::UpdateTagErrorState(std::uint32_t tags) {
  if (HasTag(tags, InputFormatErrorTag::FirstName)) SetState(firstName_, false);
  if (HasTag(tags, InputFormatErrorTag::LastName)) SetState(lastName_, false);
  if (HasTag(tags, InputFormatErrorTag::Email)) SetState(email_, false);
  if (HasTag(tags, InputFormatErrorTag::Pwd)) SetState(pwd_, false);
  if (HasTag(tags, InputFormatErrorTag::PwdConfirm)) SetState(pwdConfirm_, false);
  if (HasTag(tags, InputFormatErrorTag::SecureCode)) SetState(code_, false);
  // The agreement has no error state or label, so the button shakes instead.
  if (HasTag(tags, InputFormatErrorTag::Agree))
    if (auto* agree = Child(container_.Get(), "agreeBtn"))
      if (auto* t = agree->GetComponent<ui::Transitions>()) t->Play("shake");
  RefreshErrorTips();
}

void LoginInputItem::ClearMarks() {
  // Has to come before RefreshErrorTips, which would otherwise still see the flag and show the
  // message again.
  ForgetWrongCredentials();
  for (Field* f : {&firstName_, &lastName_, &email_, &pwd_, &pwdConfirm_, &code_}) SetState(*f, true);
  RefreshErrorTips();
}

bool LoginInputItem::displayAsPassword() const {
  // Speaks for the main password field only; the confirmation has its own masking. Without a
  // password field the answer is false.
  auto* in = pwd_.input.Get();
  return in != nullptr && in->password;
}

void LoginInputItem::displayAsPassword(bool masked) {
  if (auto* in = pwd_.input.Get()) in->password = masked;
}

}  // namespace dd::account
