// Store purchases through the service's sandbox store: confirmed, bought, the signed receipt
// checked before granting, consumed once; forged or foreign receipts and unknown products
// grant nothing; a restart before the grant delivers the purchase again.
#include <gtest/gtest.h>

#include "account/game_config.h"
#include "account/net/envelope.h"
#include "account/net/envelope_settings.h"
#include "account/net/request_sender.h"
#include "account/net/response_reader.h"
#include "commerce/purchase_controller.h"
#include "commerce/sandbox_store.h"
#include "tests/commerce/payment_client_fixture.h"

namespace dd::commerce::testing {
namespace {

class StoreTest : public PaymentClientTest {
 protected:
  StoreTest() {
    LoadCatalogue();
    PurchaseController::Reset();
    auto& pc = PurchaseController::Instance();
    pc.SetSettings(&store);
    pc.SetReceiptKey(PurchaseController::ReceiptKeyFromJson(account::testing::ReadFile(service->Layout().ReceiptPublicKey())));
    pc.hooks.catalogue = [this]() -> const ShopItemCfg& { return pay->shopItemCfg(); };
    pc.hooks.loginId = [this] { return login->loginId(); };
    pc.hooks.addGems = [this](std::int32_t n) { SetSaveGems(SaveGems() + n); };
    pc.hooks.commit = [this] { store.Save(); };
    sandbox = NewSandbox();
    pc.SetStore(sandbox);
    pc.Init();
  }
  ~StoreTest() override { PurchaseController::Reset(); }

  std::shared_ptr<SandboxStore> NewSandbox() {
    auto s = std::make_shared<SandboxStore>(&store);
    s->hooks.baseUrl = [this] { return service->BaseUrl(); };
    s->hooks.loginId = [this] { return login->loginId(); };
    s->hooks.confirm = [this](const std::string&, std::function<void(bool)> answer) {
      ++confirms;
      answer(confirmAnswer);
    };
    return s;
  }

  bool confirmAnswer = true;
  int confirms = 0;
  std::shared_ptr<SandboxStore> sandbox;
};

TEST_F(StoreTest, ConfirmedPurchaseIsCheckedGrantedAndConsumedOnce) {
  auto& pc = PurchaseController::Instance();
  ASSERT_TRUE(pc.IsInitialized());
  // Each pack is a store product of its own: buying the first grants its row's gems.
  const std::int64_t first = pay->shopItemCfg().FindByINDEX(0)->propCount;
  pc.BuyProduct("deepdelve.gems.1");
  EXPECT_EQ(confirms, 1);
  ASSERT_TRUE(world.StepUntil([&] { return sandbox->pendingCount() == 0 && SaveGems() > 0; }, 20));
  EXPECT_EQ(SaveGems(), first);
  ASSERT_TRUE(world.StepUntil([&] { return !pay->uploadPending(); }, 20));
  EXPECT_EQ(ServiceWallet().value_or(-1), first);
  // Rows sharing one store product are all granted by one purchase of it.
  ShopItemCfg shared;
  ASSERT_TRUE(shared.Deserialize(R"([{"ProductId": 0, "IapProductId": "deepdelve.gems.1", "propCount": 5, "itemType": 1},
                                     {"ProductId": 1, "IapProductId": "deepdelve.gems.1", "propCount": 7, "itemType": 1}])"));
  pc.hooks.catalogue = [&shared]() -> const ShopItemCfg& { return shared; };
  pc.BuyProduct("deepdelve.gems.1");
  ASSERT_TRUE(world.StepUntil([&] { return sandbox->pendingCount() == 0 && SaveGems() == first + 12; }, 20));
  pc.hooks.catalogue = [this]() -> const ShopItemCfg& { return pay->shopItemCfg(); };
  const std::int64_t all = SaveGems();

  // Cancelled in the dialog: nothing bought.
  confirmAnswer = false;
  pc.BuyProduct("deepdelve.gems.1");
  world.StepUntil([] { return false; }, 0.2);
  EXPECT_EQ(SaveGems(), all);
  // Unknown products are not bought.
  confirmAnswer = true;
  pc.BuyProduct("no.such.product");
  EXPECT_EQ(confirms, 3);
}

TEST_F(StoreTest, ReceiptsAreCheckedBeforeAnyGrant) {
  auto& pc = PurchaseController::Instance();
  // A real purchase, held back from the controller.
  std::optional<nlohmann::json> bought;
  account::net::EncryptionData d = account::net::PlainEnvelope(nlohmann::json{{"userId", login->loginId()}, {"productId", "deepdelve.gems.1"}},
                                                      account::GameConfig::Current().ProductId(), login->loginId());
  account::net::RequestSender::Send(account::net::RequestSender::BuildRequest(service->BaseUrl() + "/hpay/sandbox/store/purchase", d),
                                    [&](account::net::SendOutcome o) {
                                      auto r = account::net::ByteToResponseData<nlohmann::json>(
                                          o.body, account::net::PayloadForm::JsonOrEncrypted, account::net::EnvelopeSettings::Current());
                                      bought = r.dataObject.value_or(nlohmann::json::object());
                                    });
  ASSERT_TRUE(world.StepUntil([&] { return bought.has_value(); }, 20));
  platform::StorePurchase good{bought->value("productId", ""), bought->value("transactionId", ""), bought->value("receipt", ""),
                               bought->value("signature", "")};
  using C = PurchaseController::ReceiptCheck;
  struct Case {
    const char* what;
    platform::StorePurchase p;
    C expect;
  };
  platform::StorePurchase forged = good;
  forged.receipt.replace(forged.receipt.find("\"quantity\":1"), 12, "\"quantity\":9");
  platform::StorePurchase otherProduct = good;
  otherProduct.productId = "other";
  platform::StorePurchase badSig = good;
  badSig.signature = "AAAA";
  for (const Case& c : {Case{"edited receipt", forged, C::BadSignature}, Case{"other product", otherProduct, C::WrongProduct},
                        Case{"bad signature", badSig, C::BadSignature}, Case{"genuine", good, C::Ok}}) {
    EXPECT_EQ(pc.CheckReceipt(c.p), c.expect) << c.what;
  }
  EXPECT_FALSE(pc.ProcessPurchase(forged));
  EXPECT_EQ(SaveGems(), 0);
  EXPECT_TRUE(pc.ProcessPurchase(good));
  const std::int64_t once = SaveGems();
  EXPECT_GT(once, 0);
  EXPECT_TRUE(pc.ProcessPurchase(good)) << "delivered again: consumed, not granted twice";
  EXPECT_EQ(SaveGems(), once);
  // Without the receipt key nothing is granted; a product no row sells stays pending.
  pc.SetReceiptKey(std::nullopt);
  EXPECT_EQ(pc.CheckReceipt(good), C::NoKey);
}

TEST_F(StoreTest, PurchaseInterruptedBeforeTheGrantIsDeliveredAgain) {
  auto& pc = PurchaseController::Instance();
  // The controller has no catalogue for the moment: the purchase stays pending.
  pc.hooks.catalogue = []() -> const ShopItemCfg& {
    static ShopItemCfg empty;
    return empty;
  };
  pc.BuyProduct("deepdelve.gems.1");
  ASSERT_TRUE(world.StepUntil([&] { return sandbox->pendingCount() == 1; }, 20));
  world.StepUntil([] { return false; }, 0.2);
  EXPECT_EQ(SaveGems(), 0);
  EXPECT_EQ(sandbox->pendingCount(), 1);
  // Restart: a new store and controller deliver it again, now with the catalogue.
  PurchaseController::Reset();
  auto& again = PurchaseController::Instance();
  again.SetSettings(&store);
  again.SetReceiptKey(PurchaseController::ReceiptKeyFromJson(account::testing::ReadFile(service->Layout().ReceiptPublicKey())));
  again.hooks.catalogue = [this]() -> const ShopItemCfg& { return pay->shopItemCfg(); };
  again.hooks.loginId = [this] { return login->loginId(); };
  again.hooks.addGems = [this](std::int32_t n) { SetSaveGems(SaveGems() + n); };
  sandbox = NewSandbox();
  again.SetStore(sandbox);
  again.Init();
  ASSERT_TRUE(world.StepUntil([&] { return sandbox->pendingCount() == 0; }, 20));
  EXPECT_GT(SaveGems(), 0);
}

}  // namespace
}  // namespace dd::commerce::testing
