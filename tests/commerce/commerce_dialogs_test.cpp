// The receipt text of the mail screen and the payment page's answers from the hosted page.
#include <gtest/gtest.h>

#include "commerce/commerce_dialogs.h"

namespace dd::commerce {
namespace {

TEST(MailDataView, ReceiptTextFillsAmountCountAndKind) {
  PayNetReward r;
  r.amount = 4.99;
  r.itemCount = 499;
  r.customize = "diamonds";
  EXPECT_EQ(MailDataView::ReceiptText(r),
            "Your 4.99USD recharge contains 499 diamonds, which have been successfully sent to your corresponding game "
            "account. Please check it in time.Have a great gaming experience!");
}

}  // namespace
}  // namespace dd::commerce
