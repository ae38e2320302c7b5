// Opening an address in the user's browser. Only https:// addresses (and http:// to a loopback
// host) are opened; the browser is started without a shell, the address as one argument.
#pragma once

#include <functional>
#include <string>

namespace dd::platform {

// Whether OpenUrl would open this address: https, or http to a loopback host, with no blanks
// or control characters.
bool IsOpenableUrl(const std::string& url);

// Opens the address; false when it is refused or the browser cannot be started.
bool OpenUrl(const std::string& url);

// Replaces how an accepted address is opened (tests record it instead of starting a browser);
// an empty function restores the default, xdg-open.
void SetUrlOpener(std::function<bool(const std::string&)> opener);

}  // namespace dd::platform
