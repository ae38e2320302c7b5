// Finding the asset folder and reading files from it.
#include "game/assets.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/log.h"

#ifndef DD_ASSET_DIR
// A build that sets no folder falls back to a relative path, which resolves against the working
// directory.
#define DD_ASSET_DIR "assets"
#endif

namespace dd::game {

namespace {

bool IsDir(const std::filesystem::path& p) {
  // The error_code overload does not throw on a failed lookup, so such a path simply counts as no
  // folder.
  std::error_code ec;
  return !p.empty() && std::filesystem::is_directory(p, ec);
}

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  // Where this link cannot be read the result is empty, and AssetDir skips both places beside the
  // executable.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path{} : exe.parent_path();
}

}  // namespace

std::filesystem::path AssetDir() {
  if (const char* env = std::getenv(kAssetDirEnvVar); env != nullptr && *env != '\0') {
    if (IsDir(env)) return env;
    platform::Logger::Get().Warning("assets", std::string(kAssetDirEnvVar) + " names no folder: " + env);
  }
  if (std::filesystem::path exeDir = ExecutableDir(); !exeDir.empty()) {
    if (IsDir(exeDir / "assets")) return exeDir / "assets";
    // For /opt/x/bin/deepdelve this tests /opt/x/bin/../share/deepdelve/assets and returns it
    // without the "bin/..".
    if (IsDir(exeDir / ".." / "share" / "deepdelve" / "assets"))
      return (exeDir / ".." / "share" / "deepdelve" / "assets").lexically_normal();
  }
  return DD_ASSET_DIR;
}

std::filesystem::path AssetPath(std::string_view relative) { return AssetDir() / std::filesystem::path(relative); }

std::optional<std::string> ReadTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the fail bit on the output stream, not on this one, so it yields an empty
  // text rather than nothing.
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace dd::game
