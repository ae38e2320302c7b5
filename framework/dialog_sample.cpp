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
    recent->itemRenderer = [](int index, platform::GameObject& item) {
      if (auto* t = item.FindChild("accountText")) {
        if (auto* text = t->GetComponent<platform::ui::Text>())
          text->SetText(index == 0 ? "miner@example.com" : "+1 555 0100");
      }
    };
    recent->Refresh();
  }
}

void SampleLoginDialog::InitTouchListener() {
  auto page = [this](const char* name) {
    return [this, name] {
      SWidgetExtend::ApplyControllerPage(contentPane(), "tab", name);
      bool login = SWidgetExtend::IsControllerPage(contentPane(), "tab", "login");
      if (auto* on = names()["loginTab"].asButton()) on->style.fill = login ? platform::ui::Color{0.23f, 0.36f, 0.57f, 1} : platform::ui::Color{0.79f, 0.81f, 0.86f, 1};
      if (auto* off = names()["registerTab"].asButton()) off->style.fill = login ? platform::ui::Color{0.79f, 0.81f, 0.86f, 1} : platform::ui::Color{0.23f, 0.36f, 0.57f, 1};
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
  if (SampleLoginDialog* open = manager.GetDialog<SampleLoginDialog>()) {
    open->Close();
    return nullptr;
  }
  return manager.OpenDialog<SampleLoginDialog>();
}

}  // namespace dd::framework
