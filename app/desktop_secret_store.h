// The desktop's secret store (the Secret Service over D-Bus, through libsecret) for the account
// shell's remembered password, or the null store where none can run.
#pragma once

#include <memory>
#include <string>

#include "account/secret_store.h"

namespace dd::app {

// The Secret Service store when a desktop session bus is there and `allowed`; the null store
// otherwise (CI, headless and offscreen runs remember no password). `profile` tells data
// folders apart in the store.
std::shared_ptr<account::ISecretStore> MakeDesktopSecretStore(bool allowed, const std::string& profile);

}  // namespace dd::app
