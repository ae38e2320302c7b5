// UI packages: layout files under assets/ui/<Package>.json, each holding named components
// (resources) that are trees of widget nodes with rects, styles, texts, controllers with
// named pages and named transitions. A package is loaded once by name; a component is created
// by package and resource name into scene objects carrying the widgets of widgets.h, with the
// node names as object names, so code finds its widgets by name. The file format is described
// in assets/ui/README.md.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace dd::platform::ui {

class Package {
 public:
  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  const std::string& Name() const { return name_; }
  bool HasComponent(std::string_view resource) const;
  std::vector<std::string> ComponentNames() const;

 private:
  friend class PackageLibrary;
  struct Impl;
  Package(std::string name, std::unique_ptr<Impl> impl);
  std::string name_;
  std::unique_ptr<Impl> impl_;
};

class PackageLibrary {
 public:
  // Packages are read from `directory` (the assets/ui folder).
  explicit PackageLibrary(std::filesystem::path directory = {});
  ~PackageLibrary();
  PackageLibrary(const PackageLibrary&) = delete;
  PackageLibrary& operator=(const PackageLibrary&) = delete;

  // The process-wide library behind LoadPackage and CreateComponent; the app sets its folder.
  static PackageLibrary& Shared();

  void SetDirectory(std::filesystem::path directory) { directory_ = std::move(directory); }
  const std::filesystem::path& Directory() const { return directory_; }

  // Reads <directory>/<name>.json the first time; later calls return the loaded package. On a
  // missing or malformed file logs the reason and returns null (LastError() keeps it).
  const Package* Load(const std::string& name);
  // Loads a package from text (tests, generated layouts); replaces one of the same name.
  const Package* LoadFromText(const std::string& name, std::string_view json);
  const Package* Find(std::string_view name) const;
  bool IsLoaded(std::string_view name) const { return Find(name) != nullptr; }
  void Unload(std::string_view name);
  const std::string& LastError() const { return lastError_; }
  // Loads every package of the folder; on the first refused one answers its error (which names
  // the file and the place in it), otherwise an empty text.
  std::string LoadFolder();

  // Creates the component `resource` of `package` (loading the package when needed) under
  // `parent` (null: a root object of the scene). Returns its root object, or null with an error
  // logged for an unknown package or resource.
  GameObject* CreateComponent(World& world, const std::string& package, const std::string& resource,
                              GameObject* parent = nullptr);
  // The same by address: "Package/Resource" or "ui://Package/Resource".
  GameObject* CreateFromUrl(World& world, std::string_view url, GameObject* parent = nullptr);

  // The names of every node of a component, depth first, the names inside nested components
  // included (packages they come from are loaded as needed).
  std::vector<std::string> NodeNames(const std::string& package, const std::string& resource);

 private:
  struct BuildContext;
  GameObject* Build(World& world, const Package& pkg, const std::string& resource, GameObject* parent, int depth,
                    const void* overrides);
  void CheckReferences(const std::string& name, const Package::Impl& impl) const;
  std::filesystem::path directory_;
  std::map<std::string, std::unique_ptr<Package>, std::less<>> packages_;
  // The components being built, outermost first.
  std::vector<std::string> building_;
  std::string lastError_;
};

// Shorthands on PackageLibrary::Shared().
const Package* LoadPackage(const std::string& name);
GameObject* CreateComponent(World& world, const std::string& package, const std::string& resource,
                            GameObject* parent = nullptr);

}  // namespace dd::platform::ui
