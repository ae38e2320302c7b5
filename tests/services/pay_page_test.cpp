// The hosted pay page: what it shows, how the client's "uniwebview" suffix reaches it, its
// token, and paying and cancelling through its own forms, once.
#include "tests/services/payment_fixture.h"

namespace dd::services::testing {
namespace {

using PayPageTest = PaymentTest;

bool Has(const std::string& html, const std::string& text) { return html.find(text) != std::string::npos; }

TEST_F(PayPageTest, ThePageShowsTheGoodTheAmountTheCurrencyAndThatNoMoneyMoves) {
  std::string id = SignedIn("page@example.com");
  auto order = NewOrder(id, "10.00", 1000);
  // The client appends "?uniwebview=1"; one that finds a query appends "&uniwebview=1".
  for (std::string suffix : {"?uniwebview=1", "&uniwebview=1", ""}) {
    auto page = GetPage(order.path + suffix);
    ASSERT_TRUE(page) << suffix;
    ASSERT_EQ(page->status, 200) << suffix;
    const std::string& html = page->body;
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_TRUE(Has(html, "Gem Pack 5")) << suffix;
    EXPECT_TRUE(Has(html, "1000 gems"));
    EXPECT_TRUE(Has(html, "$10.00"));
    EXPECT_TRUE(Has(html, "USD (US dollar)"));
    EXPECT_TRUE(Has(html, "no real money moves"));
    EXPECT_TRUE(Has(html, "PayPal"));
    EXPECT_TRUE(Has(html, "name=\"token\" value=\"" + order.token + "\""));
    EXPECT_TRUE(Has(html, "value=\"pay\"") && Has(html, "value=\"cancel\""));
    // The form posts to "/hpay/pay/<order id>", relative to the page (a proxy may add a prefix).
    EXPECT_TRUE(Has(html, "<form method=\"post\" action=\"../" + order.orderId + "\">"));
    // Self-contained: no scripts, nothing fetched from elsewhere.
    EXPECT_FALSE(Has(html, "<script"));
    EXPECT_FALSE(Has(html, "src=") || Has(html, "http://") || Has(html, "https://") || Has(html, "<link"));
    EXPECT_TRUE(Has(page->get_header_value("Content-Security-Policy"), "default-src 'none'"));
    EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");
  }

  // Roubles stay roubles.
  auto rub = PayLink(id, "1000", 1000, "RUB");
  ASSERT_TRUE(rub);
  auto html = GetPage(Address(*rub).path + "?uniwebview=1")->body;
  EXPECT_TRUE(Has(html, "1000 \u20BD"));
  EXPECT_TRUE(Has(html, "RUB (Russian rouble)"));
  EXPECT_FALSE(Has(html, "$"));
}

TEST_F(PayPageTest, AnOrderIdWithoutItsTokenOpensNothing) {
  std::string id = SignedIn("token@example.com");
  auto order = NewOrder(id);
  std::string wrong = order.token;
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  for (const std::string& path :
       {std::string(paths::kPayPage) + order.orderId + "/" + wrong, std::string(paths::kPayPage) + order.orderId,
        std::string(paths::kPayPage) + order.orderId + "/", std::string(paths::kPayPage) + "ord_nosuch/" + order.token}) {
    auto r = GetPage(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
    EXPECT_FALSE(Has(r->body, "Gem Pack")) << path;
  }
  for (const std::string& token : {wrong, std::string(), std::string(200, 'a')})
    EXPECT_EQ(PostPage(order.orderId, token, "pay")->status, 404);
  EXPECT_EQ(PostPage(order.orderId, order.token, "refund")->status, 400);
  EXPECT_TRUE(Has(GetPage(order.path)->body, "Waiting for payment"));
}

TEST_F(PayPageTest, PayingAndCancellingThroughThePageSettleAnOrderOnce) {
  std::string id = SignedIn("settle@example.com");
  auto paid = NewOrder(id);
  auto r = PostPage(paid.orderId, paid.token, "pay");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 303);
  // Relative to the post's address, so that a path prefix of a proxy is kept.
  EXPECT_EQ(r->get_header_value("Location"), paid.orderId + "/" + paid.token);
  auto page = GetPage(paid.path + "?uniwebview=1")->body;
  EXPECT_TRUE(Has(page, "Paid"));
  EXPECT_FALSE(Has(page, "<form")) << "a settled order offers no buttons";
  // Posting again, or cancelling afterwards, keeps it paid; it is listed once.
  EXPECT_EQ(PostPage(paid.orderId, paid.token, "pay")->status, 303);
  EXPECT_EQ(PostPage(paid.orderId, paid.token, "cancel")->status, 303);
  EXPECT_TRUE(Has(GetPage(paid.path)->body, "Paid"));
  EXPECT_EQ(OrderIds(RewardList(id).dataObject->at("rewards")), std::vector<std::string>{paid.orderId});

  auto cancelled = NewOrder(id);
  EXPECT_EQ(PostPage(cancelled.orderId, cancelled.token, "cancel")->status, 303);
  EXPECT_EQ(PostPage(cancelled.orderId, cancelled.token, "pay")->status, 303);
  EXPECT_TRUE(Has(GetPage(cancelled.path)->body, "Cancelled"));
  EXPECT_EQ(OrderIds(RewardList(id).dataObject->at("rewards")), std::vector<std::string>{paid.orderId});
  EXPECT_EQ(Claim(id, {cancelled.orderId}).code, Code(ResultCode::OrderNotPaid));
}

}  // namespace
}  // namespace dd::services::testing
