// UI packages that would make the loader or the builder run away: reference loops (direct,
// through other components, through list items, across packages), lists and fan-outs too large,
// and refused files that must leave the colour names alone; and a folder with one bad layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui/colors.h"
#include "platform/ui/package.h"
#include "platform/wall_clock.h"

using namespace dd::platform;
using namespace dd::platform::ui;

namespace {

const std::filesystem::path kAssetUi = std::filesystem::path(DD_TEST_DATA_DIR) / "../assets/ui";

struct Faults : ::testing::Test {
  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};
  PackageLibrary lib{kAssetUi};
  LogCapture log{LogLevel::Error};
};

}  // namespace

TEST_F(Faults, ReferenceLoopsAndRunawaySizesAreRefusedWithTheirPlace) {
  // A fan-out of ten references over five levels: 10^5 nodes from a few hundred bytes.
  std::string fan = R"({"components": {"L0": {"type": "text"})";
  for (int i = 1; i <= 5; ++i) {
    fan += ", \"L" + std::to_string(i) + "\": {\"type\": \"panel\", \"children\": [";
    for (int k = 0; k < 10; ++k) fan += std::string(k ? ", " : "") + "{\"ref\": \"L" + std::to_string(i - 1) + "\"}";
    fan += "]}";
  }
  fan += "}}";
  struct Case {
    std::string text;
    const char* expected;
  };
  for (const Case& c : {
           Case{R"({"components": {"A": {"type": "panel", "children": [{"ref": "A"}, {"ref": "A"}]}}})",
                "components.A.children[0]: a reference loop: Bad/A -> Bad/A"},
           Case{R"({"components": {"A": {"type": "panel", "children": [{"ref": "A"}, {"ref": "A"}, {"ref": "A"}]}}})",
                "a reference loop"},
           Case{R"({"components": {"A": {"ref": "B"}, "B": {"type": "panel", "children": [{"ref": "ui://Bad/A"}]}}})",
                "a reference loop: Bad/A -> Bad/B -> Bad/A"},
           Case{R"({"components": {"A": {"type": "list", "item": "A", "count": 1}}})", "components.A.item: a reference loop"},
           Case{R"({"components": {"A": {"type": "list", "item": "B", "count": 2000000000}, "B": {"type": "text"}}})",
                "components.A.count: must be between 0 and 1000"},
           Case{R"({"components": {"A": {"type": "list", "item": "B", "count": 99999999999}, "B": {"type": "text"}}})",
                "components.A.count: is out of range"},
           Case{R"({"components": {"A": {"type": "list", "columns": 0}}})", "components.A.columns: must be between 1 and 64"},
           Case{R"({"components": {"A": {"type": "text", "alpha": 1e300}}})", "components.A.alpha: is out of range"},
           Case{fan, "expands to more than 20000 nodes"},
       }) {
    EXPECT_EQ(lib.LoadFromText("Bad", c.text), nullptr) << c.text;
    EXPECT_NE(lib.LastError().find(c.expected), std::string::npos) << lib.LastError();
  }
  EXPECT_FALSE(lib.IsLoaded("Bad"));
}

TEST_F(Faults, ALoopAcrossPackagesIsRefusedWhenItCloses) {
  ASSERT_NE(lib.LoadFromText("First", R"({"components": {"A": {"type": "panel", "children": [{"ref": "Second/B"}]}}})"), nullptr)
      << "Second is not loaded yet: nothing to check against";
  EXPECT_EQ(lib.LoadFromText("Second", R"({"components": {"B": {"type": "panel", "children": [{"ref": "First/A"}]}}})"), nullptr);
  EXPECT_NE(lib.LastError().find("a reference loop: Second/B -> First/A -> Second/B"), std::string::npos) << lib.LastError();
  // A loop formed behind the checks (a package replaced from elsewhere) stops at build time.
  PackageLibrary other{kAssetUi};
  ASSERT_NE(other.LoadFromText("Second", R"({"components": {"B": {"type": "panel", "children": [{"ref": "First/A"}]}}})"), nullptr);
  ASSERT_NE(other.LoadFromText("First", R"({"components": {"A": {"type": "panel"}}})"), nullptr);
  ASSERT_NE(other.LoadFromText("First", R"({"components": {"A": {"type": "panel"}}})"), nullptr);
  // Swap First for one that points back: the load check sees Second and refuses it too.
  EXPECT_EQ(other.LoadFromText("First", R"({"components": {"A": {"type": "panel", "children": [{"ref": "Second/B"}]}}})"), nullptr);
  EXPECT_NE(other.LastError().find("a reference loop"), std::string::npos) << other.LastError();
}

TEST_F(Faults, ARefusedPackageRegistersNoColour) {
  ResetColorNames();
  EXPECT_EQ(lib.LoadFromText("Bad", R"({"colors": {"faultInk": "#123456", "white": "#000000"},
                                       "components": {"A": {"type": "panel", "style": {"fill": "blu"}}}})"),
            nullptr);
  EXPECT_FALSE(ParseColor("faultInk")) << "a refused file changes no global colour";
  EXPECT_EQ(ColorToHex(*ParseColor("white")), "#ffffffff");
  // Accepted whole, its names are used inside the file and registered after.
  EXPECT_NE(lib.LoadFromText("Good", R"({"colors": {"faultInk": "#123456"},
                                        "components": {"A": {"type": "panel", "style": {"fill": "faultink"}}}})"),
            nullptr)
      << lib.LastError();
  ASSERT_TRUE(ParseColor("faultInk"));
  EXPECT_EQ(ColorToHex(*ParseColor("faultInk")), "#123456ff");
  ResetColorNames();
}

TEST_F(Faults, AFolderWithOneBadLayoutNamesItsFileAndPlace) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("dd-ui-faults-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::copy(kAssetUi, dir);
  PackageLibrary shipped{dir};
  EXPECT_EQ(shipped.LoadFolder(), "") << "every shipped layout loads";
  // The home layout patched with a loop, as a person editing it might.
  std::string home;
  {
    std::ifstream in(dir / "Home.json");
    home.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string components = "\"components\": {";
  home.insert(home.find(components) + components.size(), R"("Loop": {"type": "panel", "children": [{"ref": "Loop"}]}, )");
  std::ofstream(dir / "Home.json") << home;
  PackageLibrary patched{dir};
  const std::string error = patched.LoadFolder();
  EXPECT_NE(error.find("Home.json: components.Loop.children[0]: a reference loop"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}
