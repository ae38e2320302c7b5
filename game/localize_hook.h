// The lookup from a localisation key to the player's text. The localisation manager installs
// its table lookup here when it starts; until then every key reads as itself.
#pragma once

#include <string>

namespace dd::game {

using LocalizeFn = std::string (*)(const std::string& key);

// Installs `fn` as the lookup (nullptr restores the default, which returns the key) and returns
// the previous one, so a caller can put it back.
LocalizeFn SetLocalizeFn(LocalizeFn fn);

// Looks `key` up through the installed lookup.
std::string Localize(const std::string& key);

}  // namespace dd::game
