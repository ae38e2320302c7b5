// The payment applications' icons: the bytes the services serve decode into sprites through
// the platform's image decoder; bytes that are no image, images too large, refused addresses,
// missing icons and downloads past the size cap leave the payment page's placeholder.
#include <gtest/gtest.h>

#include <httplib.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "commerce/commerce_dialogs.h"
#include "framework/dialog_widgets.h"
#include "framework/load_manager.h"
#include "platform/sdl/png.h"
#include "platform/ui/image_decoder.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_root.h"
#include "tests/commerce/payment_client_fixture.h"

namespace dd::commerce::testing {
namespace {

// Binary mode keeps the PNG bytes unchanged on every platform. A file that cannot be opened gives
// an empty string rather than an error, so callers must check the size.
std::string IconBytes(const std::string& app) {
  std::ifstream in(std::string(DD_TEST_DATA_DIR) + "/../services/data/icons/" + app + ".png", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Encodes a picture with every RGBA byte set to 200. The width is widened to size_t before
// multiplying, so the byte count is not computed in int; 8 by 8 pixels would need 256 bytes.
std::string PngOf(int width, int height) {
  platform::sdl::RgbaImage img{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 200)};
  std::vector<std::uint8_t> bytes = platform::sdl::EncodePng(img);
  return std::string(bytes.begin(), bytes.end());
}

TEST(PayIconDecode, ServedIconsDecodeAndEverythingElseIsRefused) {
  platform::sdl::InstallPngDecoder();
  const std::string icon = IconBytes("PayPal");
  // Stops here when the icon file was not found; otherwise the cut-short case below would be half
  // of nothing and repeat the empty one.
  ASSERT_GT(icon.size(), 8u);
  auto image = PayMono::DecodeIcon(icon);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 64);
  EXPECT_EQ(image->height, 64);
  EXPECT_TRUE(image->Valid());

  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case refused[] = {
      {"empty", ""},
      {"not an image", "<html>no such icon</html>"},
      {"cut short", icon.substr(0, icon.size() / 2)},
      {"wider than the cap", PngOf(PayMono::kMaxIconSide + 1, 8)},
      {"more bytes than the cap", std::string(PayMono::kMaxIconBytes + 1, '\0')},
  };
  for (const Case& c : refused) EXPECT_FALSE(PayMono::DecodeIcon(c.bytes).has_value()) << c.what;
  // The side limit is inclusive: kMaxIconSide pixels decode, while one more was refused above.
  EXPECT_TRUE(PayMono::DecodeIcon(PngOf(PayMono::kMaxIconSide, 8)).has_value()) << "at the cap";

  // Without a decoder nothing is decoded.
  platform::ui::SetImageDecoder({});
  EXPECT_FALSE(PayMono::DecodeIcon(icon).has_value());
  // The decoder is shared by the whole process, so it is put back for tests that run later.
  platform::sdl::InstallPngDecoder();
}

// The payment page dialog in a headless UI against the real services.
class PayIconDialogTest : public PaymentClientTest {
 protected:
  PayIconDialogTest() {
    platform::sdl::InstallPngDecoder();
    framework::LoadManager::instance().SetAssetRoot(DD_ASSET_DIR);
    framework::LoadManager::instance().ConnectToolkit();
    platform::GameObject& root = world.world.CreateObject("UIRoot");
    root.AddComponent<platform::ui::UiRoot>();
    manager.SetRoot(root);
  }

  // One application with a single channel. Host and icon path stay separate because the client
  // joins them and applies its address rules to the result; the code is also what the list item
  // shows as its title.
  static Attributions App(const std::string& host, const std::string& icon, const std::string& code) {
    Attributions a;
    a.icon = icon;
    ChannelInfo c;
    c.channel_code = code;
    c.initialize_key.h5_host = host;
    a.channel_infos.push_back(c);
    return a;
  }

  // Declared before the manager, which keeps a pointer to it: members are destroyed in reverse
  // order, so the player outlives the manager.
  framework::SPlayer player;
  framework::SDialogManager manager{&player};
};

TEST_F(PayIconDialogTest, EachApplicationShowsItsIconOrAPlaceholder) {
  // A loopback server whose icon is longer than the download cap.
  httplib::Server big;
  big.Get("/big.png", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(PayMono::kMaxIconBytes + 4096, 'x'), "image/png");
  });
  // Binding before the thread starts makes the port known for the address below. The listen call
  // then blocks until stop(), which is why it needs a thread of its own.
  const int bigPort = big.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { big.listen_after_bind(); });

  PaymentComponentData data;
  data.priceTxt = "2";
  data.goods = 200;
  const std::string base = service->BaseUrl();
  // The order matters, as the checks below go by index: 0 and 4 must get icons, while 1 (plain
  // http to a host that is not loopback), 2 (no such file) and 3 (too long) must keep the
  // placeholder.
  data.payList.attributions = {
      App(base, std::string(services::paths::kPayIcon) + "PayPal.png", "PayPal"),
      App("http://example.com", "/icon.png", "Refused"),
      App(base, std::string(services::paths::kPayIcon) + "NoSuchApp.png", "Missing"),
      App("http://127.0.0.1:" + std::to_string(bigPort), "/big.png", "Oversized"),
      App(base, std::string(services::paths::kPayIcon) + "CashApp.png", "CashApp"),
  };
  auto* dialog = PaymentComponentDialog::OpenDialog({std::optional<PaymentComponentData>(data)});
  ASSERT_NE(dialog, nullptr);
  // Waits for the two good icons only. The other three are expected to stay on the placeholder, so
  // they give no change to wait for.
  auto settled = [&] {
    return dialog->IconSpriteOf(0) != PayMono::kPlaceholderSprite && dialog->IconSpriteOf(4) != PayMono::kPlaceholderSprite;
  };
  EXPECT_TRUE(world.StepUntil(settled, 20));
  // The condition is never true, so this steps for the full half second, giving a wrongly accepted
  // icon time to show up before the checks.
  world.StepUntil([] { return false; }, 0.5);  // the failed downloads end too
  // Stop comes before join, because the thread's listen call returns only once the server is
  // stopped.
  big.stop();
  serving.join();

  // The sprite name is derived from the full icon address, so the test can work out the same key
  // the dialog used and look the picture up in the shared library.
  const std::string paypal = PayMono::SpriteNameFor(base + services::paths::kPayIcon + "PayPal.png");
  EXPECT_EQ(dialog->IconSpriteOf(0), paypal);
  const platform::ui::SpriteImage* shown = platform::ui::SpriteLibrary::Shared().Find(paypal);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->width, 64);
  EXPECT_NE(dialog->IconSpriteOf(4), dialog->IconSpriteOf(0)) << "each application its own icon";
  for (int i : {1, 2, 3}) EXPECT_EQ(dialog->IconSpriteOf(i), PayMono::kPlaceholderSprite) << dialog->channelInfos()[i].channel_code;

  // The items show what the dialog resolved, beside each application's name.
  platform::ui::List* list = dialog->names()["view"]["list"].asList();
  ASSERT_NE(list, nullptr);
  // Refused and failed icons still leave their application in the list, so all five have an item.
  ASSERT_EQ(list->NumItems(), 5);
  framework::SNameTree first(list->ItemAt(0));
  EXPECT_EQ(first["title"].text(), "PayPal");
  EXPECT_EQ(first["icon"].icon(), paypal);
  framework::SNameTree refused(list->ItemAt(1));
  EXPECT_EQ(refused["icon"].icon(), PayMono::kPlaceholderSprite);
}

}  // namespace
}  // namespace dd::commerce::testing
