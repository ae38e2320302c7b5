// Where the game's data files are: the folder named by DEEPDELVE_ASSETS, else an "assets"
// folder next to the executable (or share/deepdelve/assets beside its bin folder), else the
// source tree's assets folder the build was configured with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dd::game {

inline constexpr const char* kAssetDirEnvVar = "DEEPDELVE_ASSETS";

// The asset folder, looked up afresh on every call.
std::filesystem::path AssetDir();

// `relative` inside the asset folder.
std::filesystem::path AssetPath(std::string_view relative);

// The whole file as text, or nothing when it cannot be read.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path);

}  // namespace dd::game
