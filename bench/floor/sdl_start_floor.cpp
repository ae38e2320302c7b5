// The floor beside the game's start: an SDL program that does nothing but open a window of the
// game's size with a renderer chosen as the game chooses it here (the software renderer drawing
// straight into the display's images when there is no graphics device), clear it, present it
// once, say "presented" on stderr and wait to be stopped.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {
bool HasGpuDevice() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
    std::string n = e.path().filename().string();
    if (n.starts_with("renderD") || n.starts_with("card")) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", ec);
}
}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "no video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (w == nullptr) return 1;
  bool gpu = HasGpuDevice();
  if (!gpu) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, gpu ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
  if (r == nullptr) return 1;
  SDL_SetRenderDrawColor(r, 23, 26, 36, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  std::fprintf(stderr, "presented\n");
  SDL_Event e;
  while (SDL_WaitEvent(&e))
    if (e.type == SDL_QUIT) break;
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
