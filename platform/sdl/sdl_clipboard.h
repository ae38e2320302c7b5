// SDL's clipboard as the platform clipboard, installed while the window app runs.
#pragma once

#include "platform/clipboard.h"

namespace dd::platform::sdl {

class SdlClipboard final : public Clipboard {
 public:
  // SDL's video must be up for as long as the clipboard is used.
  SdlClipboard();
  ~SdlClipboard() override;
  SdlClipboard(const SdlClipboard&) = delete;
  SdlClipboard& operator=(const SdlClipboard&) = delete;

  bool Available() const override { return true; }
  bool SetText(const std::string& text) override;
  std::optional<std::string> GetText() const override;

 private:
  Clipboard* previous_ = nullptr;
};

}  // namespace dd::platform::sdl
