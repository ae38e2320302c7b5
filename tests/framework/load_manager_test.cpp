// UI packages by name from the asset folder, and text resources by path.
#include "framework/load_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "platform/log.h"

namespace dd::framework {
namespace {

namespace fs = std::filesystem;

// An asset folder with an empty "ui" folder in it, unique to each instance and deleted with it, so
// tests cannot see each other's files.
class TempAssets {
 public:
  TempAssets() {
    // mkdtemp replaces the six X in place, so it needs a writable string. The finished name is
    // read back from the same string.
    std::string pattern = (fs::temp_directory_path() / "dd-assets-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(root_ / "ui");
  }
  ~TempAssets() {
    // With an error code remove_all reports failure without throwing, which would end the program
    // from a destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a loader reads it. The target folder must already exist.
  void Write(const fs::path& rel, const std::string& text) const { std::ofstream(root_ / rel) << text; }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

struct TextContent : UiPackageContent {
  std::string text;
};

// Keeps the text as it was handed over and counts the calls, which shows whether a package was
// read again or taken from the cache.
class CountingReader : public UiPackageReader {
 public:
  std::unique_ptr<UiPackageContent> Read(const std::string&, const fs::path&, const std::string& text) override {
    ++reads;
    auto c = std::make_unique<TextContent>();
    c->text = text;
    return c;
  }
  int reads = 0;
};

TEST(LoadManager, PackagesAreLoadedOnceByNameFromTheUiFolder) {
  TempAssets assets;
  assets.Write("ui/UserLogin.json", R"({"components":[]})");
  LoadManager lm(assets.Root());
  CountingReader reader;
  lm.SetPackageReader(&reader);

  auto pkg = lm.AddUiPackage("UserLogin");
  ASSERT_NE(pkg, nullptr);
  EXPECT_TRUE(pkg->hasFile());
  EXPECT_EQ(pkg->file(), assets.Root() / "ui" / "UserLogin.json");
  ASSERT_NE(pkg->contentAs<TextContent>(), nullptr);
  EXPECT_EQ(pkg->contentAs<TextContent>()->text, R"({"components":[]})");
  // The package name alone is the key, so this returns the package already loaded. The single read
  // counted below confirms it.
  EXPECT_EQ(lm.AddUiPackage("bundle", "UserLogin"), pkg) << "the bundle name is not used";
  EXPECT_EQ(lm.GetUiPackage("UserLogin"), pkg);
  EXPECT_EQ(reader.reads, 1);

  // No layout file: registered by name without content, with a warning.
  platform::LogCapture capture(platform::LogLevel::Warning);
  // A missing file is not a failure: the package is still returned, but has neither file nor
  // content. An unknown name passed to GetUiPackage gives null instead.
  auto common = lm.AddUiPackage("Common");
  ASSERT_NE(common, nullptr);
  EXPECT_FALSE(common->hasFile());
  EXPECT_EQ(common->content(), nullptr);
  EXPECT_TRUE(capture.Contains("Common"));
  EXPECT_EQ(lm.GetUiPackage("Nope"), nullptr);
}

TEST(LoadManager, NamesAndPathsStayInsideTheAssetFolder) {
  TempAssets assets;
  assets.Write("meta.json", "{}");
  LoadManager lm(assets.Root());
  platform::LogCapture capture(platform::LogLevel::Error);
  // A package name must be a single plain name: empty names, dot names and names with either kind
  // of slash are refused.
  for (const char* bad : {"", ".", "..", "../secret", "a/b", "a\\b"}) EXPECT_EQ(lm.AddUiPackage(bad), nullptr) << bad;
  EXPECT_EQ(lm.LoadJsonMetaText("meta.json"), "{}");
  EXPECT_EQ(lm.LoadJsonMetaText("missing.json"), std::nullopt);
  // Paths may have folders but must not leave the root: "ui/../../meta.json" goes down one level
  // and up two. An absolute path needs its own check, because joining it to the root with the path
  // operator would discard the root.
  for (const char* bad : {"", "../meta.json", "ui/../../meta.json", "/etc/hostname"})
    EXPECT_EQ(lm.LoadJsonMetaText(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace dd::framework
