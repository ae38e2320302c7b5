// UI packages by name and text resources by path.
#include "framework/load_manager.h"

#include <exception>
#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "platform/ui/package.h"

namespace dd::framework {

namespace {

// Loads each UI package at most once and keeps the result by name, even when its file is missing
// or the reader throws a std::exception. AddUiPackage looks in the cache, checks the name, reads
// the file and hands its text to the current reader. LoadJsonMetaText shares the file reading but
// checks a path instead of a bare name, and caches nothing. Connect a reader before adding the
// packages that need it, because a cached package is not read again.
constexpr std::string_view kTag = "load";

bool ValidPackageName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

// A relative path that stays inside the folder it is resolved against.
bool ValidRelativePath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  std::filesystem::path p(path);
  // Joining any of these forms to the asset root can discard the root. On Windows "C:x" is
  // relative yet has a root name, and "/x" has a root directory but no drive, so is_absolute alone
  // would let both through.
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // Whole components are compared: "a..b/c" passes, while "a/../b" is refused although it would
  // end up inside the folder.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the fail bit on `text`, not the bad bit on `in`, so it yields an empty
  // string rather than nothing.
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace

std::unique_ptr<UiPackageContent> ToolkitPackageReader::Read(const std::string& pkgName,
                                                             const std::filesystem::path& file,
                                                             const std::string& text) {
  (void)file;
  const platform::ui::Package* pkg = library_.Find(pkgName);
  if (pkg == nullptr) pkg = library_.LoadFromText(pkgName, text);
  if (pkg == nullptr) return nullptr;  // the library logged the fault
  return std::make_unique<ToolkitUiPackage>(*pkg);
}

void LoadManager::ConnectToolkit() { ConnectToolkit(platform::ui::PackageLibrary::Shared()); }

void LoadManager::ConnectToolkit(platform::ui::PackageLibrary& library) {
  // The folder is computed here once, so set the asset root first; a later SetAssetRoot does not
  // reach the library.
  library.SetDirectory(uiFolder());
  toolkitReader_ = std::make_unique<ToolkitPackageReader>(library);
  reader_ = toolkitReader_.get();
}

LoadManager& LoadManager::instance() {
  static LoadManager process;
  return process;
}

std::shared_ptr<const UiPackage> LoadManager::AddUiPackage(const std::string& pkgName) {
  if (auto it = packages_.find(pkgName); it != packages_.end()) return it->second;
  if (!ValidPackageName(pkgName)) {
    platform::Logger::Get().Error(kTag, "not a UI package name: \"" + pkgName + "\"");
    return nullptr;
  }
  auto pkg = std::make_shared<UiPackage>();
  pkg->name_ = pkgName;
  pkg->file_ = assetRoot_ / kUiFolder / (pkgName + std::string(kUiFileExtension));
  if (std::optional<std::string> text = ReadFile(pkg->file_)) {
    pkg->hasFile_ = true;
    pkg->text_ = std::move(*text);
    if (reader_ != nullptr) {
      // After a throw the package is still stored, with its text but with null content.
      try {
        pkg->content_ = reader_->Read(pkgName, pkg->file_, pkg->text_);
      } catch (const std::exception& e) {
        platform::Logger::Get().Error(kTag, "UI package " + pkgName + " could not be read: " + e.what());
      }
    }
  } else {
    platform::Logger::Get().Warning(kTag, "UI package " + pkgName + " has no layout file at " + pkg->file_.string());
  }
  packages_.emplace(pkgName, pkg);
  return pkg;
}

std::shared_ptr<const UiPackage> LoadManager::AddUiPackage(const std::string& abName, const std::string& pkgName) {
  (void)abName;
  return AddUiPackage(pkgName);
}

std::shared_ptr<const UiPackage> LoadManager::GetUiPackage(const std::string& pkgName) const {
  auto it = packages_.find(pkgName);
  return it == packages_.end() ? nullptr : it->second;
}

std::optional<std::string> LoadManager::LoadJsonMetaText(const std::string& fileName) const {
  if (!ValidRelativePath(fileName)) {
    platform::Logger::Get().Error(kTag, "not a resource path: \"" + fileName + "\"");
    return std::nullopt;
  }
  return ReadFile(assetRoot_ / fileName);
}

}  // namespace dd::framework
