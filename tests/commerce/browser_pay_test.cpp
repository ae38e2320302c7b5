// The hosted pay page in a real browser: the game asks for a pay link and opens it (the
// opener is caught), headless Chromium opens that address through chromium-driver and presses
// pay, and the game's poll grants the gems once. Skipped when Chromium, its driver or
// python3-selenium is missing (tools/install-deps installs them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "commerce/commerce_dialogs.h"
#include "tests/commerce/payment_client_fixture.h"

namespace dd::commerce::testing {
namespace {

// A desktop where no browser starts: the player is told, with the address to copy.
TEST_F(PaymentClientTest, APayPageNoBrowserOpensIsOfferedToCopy) {
  std::optional<std::string> offered;
  pay->hooks.browserFailed = [&](const std::string& link) { offered = link; };
  PaymentComponentDialog::openUrl = [](const std::string&) { return false; };
  PaymentComponentDialog::OpenPayPage("https://pay.example/page?uniwebview=1");
  EXPECT_EQ(offered, "https://pay.example/page?uniwebview=1");
  offered.reset();
  PaymentComponentDialog::openUrl = [](const std::string&) { return true; };
  PaymentComponentDialog::OpenPayPage("https://pay.example/page?uniwebview=1");
  EXPECT_FALSE(offered.has_value()) << "an opened page needs no offer";
  PaymentComponentDialog::openUrl = {};
}

TEST_F(PaymentClientTest, BrowserPaysOnTheHostedPageAndThePollGrants) {
  LoadCatalogue();
  // The payment page dialog's own request for the pay link of a chosen application.
  std::optional<std::string> opened;
  PaymentComponentDialog::openUrl = [&](const std::string& url) {
    opened = url;
    return true;
  };
  const ShopGoodItem* good = pay->GetGoodsItem(0);
  ASSERT_NE(good, nullptr);
  std::optional<PaymentComponentData> page;
  pay->hooks.checkValidBuy = [] { return true; };
  pay->hooks.openPaymentDialog = [&](const PaymentComponentData& d) { page = d; };
  pay->RequestPay(0);
  ASSERT_TRUE(world.StepUntil([&] { return page.has_value(); }, 20));
  bool linked = false;
  PayManager::GetPayLink(*page, page->priceTxt, "RECHARGE", page->payList.attributions.at(0).channel_infos.at(0).channel_code,
                         page->payList, [&](bool ok, PayLinkResp r) {
                           if (ok) {
                             auto url = PayPageAddress(r.link);
                             if (url) PaymentComponentDialog::openUrl(*url);
                           }
                           linked = true;
                         });
  ASSERT_TRUE(world.StepUntil([&] { return linked; }, 20));
  PaymentComponentDialog::openUrl = {};
  ASSERT_TRUE(opened.has_value());
  EXPECT_NE(opened->find("?uniwebview=1"), std::string::npos);

  const char* shotEnv = std::getenv("DD_PAY_PAGE_SCREENSHOT");
  const std::filesystem::path shot = shotEnv && *shotEnv ? std::filesystem::path(shotEnv) : dir.path / "pay_page.png";
  // Debian's interpreter, which python3-selenium installs into (another python3 may come first
  // on the path).
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string cmd = python + " '" DD_TEST_DATA_DIR "/commerce/browser_pay.py' '" + *opened + "' '" + shot.string() + "'";
  const int rc = std::system(cmd.c_str());
  const int status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  if (status == 2) GTEST_SKIP() << "Chromium, chromium-driver or python3-selenium is not installed";
  ASSERT_EQ(status, 0) << "the browser did not pay on the page";
  EXPECT_TRUE(std::filesystem::exists(shot));

  Poll();
  EXPECT_EQ(grants, 1);
  EXPECT_EQ(SaveGems(), good->rewardCount);
  Poll();
  EXPECT_EQ(grants, 1);
}

}  // namespace
}  // namespace dd::commerce::testing
