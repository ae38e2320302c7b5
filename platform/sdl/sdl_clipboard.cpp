// The clipboard through SDL: its text functions, with SDL's copy freed at once.
#include "platform/sdl/sdl_clipboard.h"

#include <SDL.h>

namespace dd::platform::sdl {

SdlClipboard::SdlClipboard() : previous_(SetClipboard(this)) {}

SdlClipboard::~SdlClipboard() {
  if (&CurrentClipboard() == this) SetClipboard(previous_);
}

bool SdlClipboard::SetText(const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }

std::optional<std::string> SdlClipboard::GetText() const {
  if (SDL_HasClipboardText() != SDL_TRUE) return std::nullopt;
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return std::nullopt;
  std::string out(text);
  SDL_free(text);
  return out;
}

}  // namespace dd::platform::sdl
