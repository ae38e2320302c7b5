// The clipboard in use.
#include "platform/clipboard.h"

namespace dd::platform {

namespace {

NullClipboard& Null() {
  static NullClipboard none;
  return none;
}

// Returns a reference to the pointer itself, so SetClipboard can assign through it. Being a
// function-local static, it is ready whenever first called, even during static initialisation.
Clipboard*& Installed() {
  static Clipboard* installed = nullptr;
  return installed;
}

}  // namespace

Clipboard& CurrentClipboard() { return Installed() != nullptr ? *Installed() : Null(); }

Clipboard* SetClipboard(Clipboard* clipboard) {
  Clipboard* previous = Installed();
  Installed() = clipboard;
  return previous;
}

}  // namespace dd::platform
