// Loading of built-in resources by name: UI packages from the asset folder's "ui" directory
// (one layout file "<name>.json" per package) and text resources by path.
//
// What a package's layout file holds is the UI toolkit's business: a UiPackageReader turns the
// file into the toolkit's form. Without a reader a package is still registered by name, with
// its file's text at hand.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dd::platform::ui {
class Package;
class PackageLibrary;
}  // namespace dd::platform::ui

namespace dd::framework {

// The toolkit's form of a loaded package.
class UiPackageContent {
 public:
  virtual ~UiPackageContent() = default;
};

class UiPackageReader {
 public:
  virtual ~UiPackageReader() = default;
  // Null when the text is not a package of the toolkit (the reader says why in the log).
  virtual std::unique_ptr<UiPackageContent> Read(const std::string& pkgName, const std::filesystem::path& file,
                                                 const std::string& text) = 0;
};

// The retained UI toolkit's package, as loaded into its package library.
class ToolkitUiPackage : public UiPackageContent {
 public:
  explicit ToolkitUiPackage(const platform::ui::Package& package) : package_(&package) {}
  const platform::ui::Package& package() const { return *package_; }

 private:
  const platform::ui::Package* package_;
};

// Reads layout files into a package library of the toolkit. A package the library already holds
// is taken as it is (it is never replaced, so components made from it stay valid).
class ToolkitPackageReader : public UiPackageReader {
 public:
  explicit ToolkitPackageReader(platform::ui::PackageLibrary& library) : library_(library) {}
  std::unique_ptr<UiPackageContent> Read(const std::string& pkgName, const std::filesystem::path& file,
                                         const std::string& text) override;

 private:
  platform::ui::PackageLibrary& library_;
};

class UiPackage {
 public:
  const std::string& name() const { return name_; }
  // Where its layout file is looked for.
  const std::filesystem::path& file() const { return file_; }
  // Whether the layout file existed when the package was added.
  bool hasFile() const { return hasFile_; }
  const std::string& text() const { return text_; }
  // The reader's form of the file; null without a file, a reader, or when it was unreadable.
  const UiPackageContent* content() const { return content_.get(); }
  template <typename T>
  const T* contentAs() const {
    return dynamic_cast<const T*>(content_.get());
  }

 private:
  friend class LoadManager;
  std::string name_;
  std::filesystem::path file_;
  bool hasFile_ = false;
  std::string text_;
  std::unique_ptr<UiPackageContent> content_;
};

class LoadManager {
 public:
  static constexpr std::string_view kUiFolder = "ui";
  static constexpr std::string_view kUiFileExtension = ".json";

  // The process-wide loader; its asset folder is "assets" under the working directory until
  // the app sets it.
  static LoadManager& instance();

  explicit LoadManager(std::filesystem::path assetRoot = "assets") : assetRoot_(std::move(assetRoot)) {}
  LoadManager(const LoadManager&) = delete;
  LoadManager& operator=(const LoadManager&) = delete;

  void SetAssetRoot(std::filesystem::path root) { assetRoot_ = std::move(root); }
  const std::filesystem::path& assetRoot() const { return assetRoot_; }
  // The UI toolkit's reader of layout files; packages added later are read with it.
  void SetPackageReader(UiPackageReader* reader) { reader_ = reader; }
  bool hasPackageReader() const { return reader_ != nullptr; }
  // Reads packages into the toolkit's library (the shared one by default) from now on, and
  // points that library at this loader's UI folder, so that packages it loads by itself (nested
  // components of other packages) come from the same files.
  void ConnectToolkit();
  void ConnectToolkit(platform::ui::PackageLibrary& library);
  std::filesystem::path uiFolder() const { return assetRoot_ / kUiFolder; }

  // The package of that name, added (and its file loaded) first when it is not loaded yet.
  // Null for a name that cannot be a file name (empty, a path, "." or "..").
  std::shared_ptr<const UiPackage> AddUiPackage(const std::string& pkgName);
  // The same; the bundle name is not used (resources are built in).
  std::shared_ptr<const UiPackage> AddUiPackage(const std::string& abName, const std::string& pkgName);
  std::shared_ptr<const UiPackage> GetUiPackage(const std::string& pkgName) const;
  bool HasUiPackage(const std::string& pkgName) const { return packages_.contains(pkgName); }

  // The text resource at a relative path under the asset folder; nothing when it is missing
  // or the path leaves the folder.
  std::optional<std::string> LoadJsonMetaText(const std::string& fileName) const;

 private:
  std::filesystem::path assetRoot_;
  UiPackageReader* reader_ = nullptr;
  std::unique_ptr<ToolkitPackageReader> toolkitReader_;
  std::map<std::string, std::shared_ptr<UiPackage>, std::less<>> packages_;
};

}  // namespace dd::framework
