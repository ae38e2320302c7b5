// A sample of the dialog framework: the sign-in dialog of the "UserLogin" package with its
// show and hide animations and its modal layer, opened from a debug key of the window.
#pragma once

#include <string>

#include "framework/dialog.h"

namespace dd::framework {

// The sign-in layout without the account logic: the tabs switch the forms, the buttons and a
// tap on the modal layer close it.
class SampleLoginDialog : public SDialogX<SampleLoginDialog> {
 public:
  static constexpr const char* kPackage = "UserLogin";
  static constexpr const char* kResource = "LoginDialog";

 protected:
  void OnInit() override;
  void OnEnter() override;
  void InitTouchListener() override;
  void OnTouchModalLayer() override { Close(); }

 private:
  void MarkTab(const std::string& name, bool on);
};

// Opens the sample dialog on the UI root object named `uiRootName` (the dialog manager's root
// when it has one), connecting the package loader to the UI toolkit first when nothing else
// has. Closes it instead when it is already open. Null when there is no UI root.
SampleLoginDialog* OpenSampleDialog(platform::World& world, const std::string& uiRootName = "UIRoot");

}  // namespace dd::framework
