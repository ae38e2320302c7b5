// Process-wide localisation lookup, swapped in by the localisation manager.
#include "game/localize_hook.h"

#include <atomic>

namespace dd::game {

namespace {

std::string KeyAsText(const std::string& key) { return key; }

std::atomic<LocalizeFn> g_localize{&KeyAsText};

}  // namespace

LocalizeFn SetLocalizeFn(LocalizeFn fn) { return g_localize.exchange(fn ? fn : &KeyAsText); }

std::string Localize(const std::string& key) { return g_localize.load()(key); }

}  // namespace dd::game
