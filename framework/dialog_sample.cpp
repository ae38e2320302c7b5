// The sample sign-in dialog and its opener.
#include "framework/dialog_sample.h"

#include "framework/dialog_widgets.h"
#include "framework/load_manager.h"
#include "platform/log.h"
#include "platform/ui/ui_root.h"

namespace dd::framework {

void SampleLoginDialog::OnInit() { SetContentWith(kPackage, kResource); }

void SampleLoginDialog::OnEnter() {
  names()["frame"]["title"].text("Account");
  SWidgetExtend::ApplyControllerPage(contentPane(), "tab", "login");
  if (platform::ui::List* recent = names()["loginGroup"]["accountList"].asList()) {
    // Captures nothing, so the list may keep the renderer without depending on the dialog's
    // lifetime.
    recent->itemRenderer = [](int index, platform::GameObject& item) {
      if (auto* t = item.FindChild("accountText")) {
        if (auto* text = t->GetComponent<platform::ui::Text>())
          text->SetText(index == 0 ? "miner@example.com" : "+1 555 0100");
      }
    };
    recent->Refresh();
  }
}

// Channels are bytes divided by 255, so 0x3b (59) becomes about 0.231. A name without a button is
// skipped.
void SampleLoginDialog::MarkTab(const std::string& name, bool on) {
  // The tab colours of the package's "tab" and "tabOn" styles.
  const platform::ui::Color fill = on ? platform::ui::Color{0x3b / 255.0f, 0x5b / 255.0f, 0x92 / 255.0f, 1}
                                      : platform::ui::Color{0xc9 / 255.0f, 0xcf / 255.0f, 0xdb / 255.0f, 1};
  const platform::ui::Color ink = on ? platform::ui::Color::White()
                                     : platform::ui::Color{0x27 / 255.0f, 0x30 / 255.0f, 0x3f / 255.0f, 1};
  if (auto* tab = names()[name].asButton()) {
    tab->style.fill = fill;
    tab->style.gradient = fill;
    tab->style.textColor = ink;
  }
}

void SampleLoginDialog::InitTouchListener() {
  // Builds one click handler per page. The handler keeps the bare pointer, so `name` must outlive
  // the dialog, as string literals do.
  auto page = [this](const char* name) {
    return [this, name] {
      SWidgetExtend::ApplyControllerPage(contentPane(), "tab", name);
      // Reads the page back from the controller, so the colours follow what is selected; exactly
      // one tab is marked on.
      bool login = SWidgetExtend::IsControllerPage(contentPane(), "tab", "login");
      MarkTab("loginTab", login);
      MarkTab("registerTab", !login);
    };
  };
  AddButtonClick("loginTab", page("login"));
  AddButtonClick("registerTab", page("register"));
  AddButtonClick("loginGroup.loginButton", [this] { Close(); }, 0.5);
  AddButtonClick("registerGroup.registerButton", [this] { Close(); }, 0.5);
  AddButtonClick("visitorButton", [this] { Close(); }, 0.5);
}

SampleLoginDialog* OpenSampleDialog(platform::World& world, const std::string& uiRootName) {
  SDialogManager& manager = SDialogManager::instance();
  // `uiRootName` matters only while the manager has no root.
  if (manager.root() == nullptr) {
    platform::GameObject* root = world.FindAny(uiRootName);
    if (root == nullptr || root->GetComponent<platform::ui::UiRoot>() == nullptr) {
      platform::Logger::Get().Warning("dialog", "no UI root named " + uiRootName + " for the sample dialog");
      return nullptr;
    }
    manager.SetRoot(*root);
  }
  LoadManager& loader = LoadManager::instance();
  if (!loader.hasPackageReader()) loader.ConnectToolkit();
  // Null here means the dialog was closed, not that opening failed.
  if (SampleLoginDialog* open = manager.GetDialog<SampleLoginDialog>()) {
    open->Close();
    return nullptr;
  }
  return manager.OpenDialog<SampleLoginDialog>();
}

}  // namespace dd::framework
