// Making a deployment's keys once: `deepdelve-services --init-keys DIR` writes the envelope key
// file and the receipt key (0600) with the clients' copies of their public halves into DIR,
// which every service process of the deployment then reads (`key_dir`).
#pragma once

#include <filesystem>
#include <string>

namespace dd::services {

// False, with the reason, when DIR already holds keys (never overwritten) or cannot be written.
bool InitKeys(const std::filesystem::path& dir, int rsaBits, std::string& error);

}  // namespace dd::services
