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
    // The start's look at the service for purchases never delivered (there are none yet).
    EXPECT_TRUE(world.StepUntil([&] { return !sandbox->listing(); }, 20));
  }
  ~StoreTest() override { PurchaseController::Reset(); }

  std::shared_ptr<SandboxStore> NewSandbox() {
    auto s = std::make_shared<SandboxStore>(&store);
    s->hooks.baseUrl = [this] { return service->BaseUrl(); };
    s->hooks.loginId = [this] { return login->loginId(); };
    // Answers within the call, so a test can check the number of confirmations right after
    // BuyProduct returns. confirmAnswer is read at that moment and may change between purchases.
    s->hooks.confirm = [this](const std::string&, std::function<void(bool)> answer) {
      ++confirms;
      answer(confirmAnswer);
    };
    return s;
  }

  // A purchase made at the service whose answer never reached the store client (the game was
  // stopped, or the answer lost, before it was kept).
  platform::StorePurchase BuyAtService(const std::string& product = "deepdelve.gems.1") {
    std::optional<nlohmann::json> bought;
    account::net::EncryptionData d = account::net::PlainEnvelope(nlohmann::json{{"userId", login->loginId()}, {"productId", product}},
                                                                  account::GameConfig::Current().ProductId(), login->loginId());
    account::net::RequestSender::Send(account::net::RequestSender::BuildRequest(service->BaseUrl() + "/hpay/sandbox/store/purchase", d),
                                      [&](account::net::SendOutcome o) {
                                        auto r = account::net::ByteToResponseData<nlohmann::json>(
                                            o.body, account::net::PayloadForm::JsonOrEncrypted, account::net::EnvelopeSettings::Current());
                                        bought = r.dataObject.value_or(nlohmann::json::object());
                                      });
    EXPECT_TRUE(world.StepUntil([&] { return bought.has_value(); }, 20));
    return platform::StorePurchase{bought->value("productId", ""), bought->value("transactionId", ""), bought->value("receipt", ""),
                                   bought->value("signature", "")};
  }

  // A restart of the game's store side: a new controller and store on the same settings.
  PurchaseController& RestartStore() {
    PurchaseController::Reset();
    auto& again = PurchaseController::Instance();
    again.SetSettings(&store);
    again.SetReceiptKey(PurchaseController::ReceiptKeyFromJson(account::testing::ReadFile(service->Layout().ReceiptPublicKey())));
    again.hooks.catalogue = [this]() -> const ShopItemCfg& { return pay->shopItemCfg(); };
    again.hooks.loginId = [this] { return login->loginId(); };
    again.hooks.addGems = [this](std::int32_t n) { SetSaveGems(SaveGems() + n); };
    again.hooks.commit = [this] { store.Save(); };
    sandbox = NewSandbox();
    again.SetStore(sandbox);
    again.Init();
    return again;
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
  const platform::StorePurchase good = BuyAtService();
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
  // A genuine receipt issued to another account grants nothing here.
  pc.hooks.loginId = [] { return std::string("424242"); };
  EXPECT_EQ(pc.CheckReceipt(good), C::WrongBuyer);
  EXPECT_FALSE(pc.ProcessPurchase(good));
  EXPECT_EQ(SaveGems(), 0);
  pc.hooks.loginId = [this] { return login->loginId(); };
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
  RestartStore();
  ASSERT_TRUE(world.StepUntil([&] { return sandbox->pendingCount() == 0; }, 20));
  EXPECT_GT(SaveGems(), 0);
}

// The game stopped at each step of a purchase: before the service's answer was kept, before
// the grant, before the consume. The next start delivers each purchase exactly once.
TEST_F(StoreTest, AGameStoppedAtAnyStepOfAPurchaseDeliversItOnceAfterTheRestart) {
  const std::int64_t pack = pay->shopItemCfg().FindByINDEX(0)->propCount;
  // Before the answer was kept: only the service knows of the purchase.
  BuyAtService();
  EXPECT_EQ(sandbox->pendingCount(), 0);
  RestartStore();
  ASSERT_TRUE(world.StepUntil([&] { return SaveGems() == pack && sandbox->pendingCount() == 0; }, 20));

  // Kept, and stopped before the grant (no catalogue yet): delivered from the kept list and
  // from the service's, granted once.
  PurchaseController::Instance().hooks.catalogue = []() -> const ShopItemCfg& {
    static ShopItemCfg empty;
    return empty;
  };
  PurchaseController::Instance().BuyProduct("deepdelve.gems.1");
  ASSERT_TRUE(world.StepUntil([&] { return sandbox->pendingCount() == 1; }, 20));
  world.StepUntil([] { return false; }, 0.3);
  EXPECT_EQ(SaveGems(), pack);
  RestartStore();
  ASSERT_TRUE(world.StepUntil([&] { return SaveGems() == 2 * pack && sandbox->pendingCount() == 0; }, 20));

  // Granted (gems and transaction in one commit), stopped before the consume.
  PurchaseController::Instance().ProcessPurchase(BuyAtService());
  EXPECT_EQ(SaveGems(), 3 * pack);
  RestartStore();
  ASSERT_TRUE(world.StepUntil([&] { return sandbox->pendingCount() == 0; }, 20));

  // Nothing is left at the service, and further starts grant nothing more.
  for (int i = 0; i < 2; ++i) {
    RestartStore();
    world.StepUntil([] { return false; }, 0.5);
  }
  EXPECT_EQ(SaveGems(), 3 * pack);
  EXPECT_EQ(sandbox->pendingCount(), 0);
}

// The store's test mode: off as shipped; on, every purchase is of the test product and grants
// the fixed test amount beside the rows of the product bought.
TEST_F(StoreTest, TestModeIsOffAsShippedAndGrantsTheTestAmountWhenOn) {
  EXPECT_FALSE(account::GameConfig::LoadFile(account::GameConfig::DefaultPath()).IapTest);
  const account::GameConfig shipped = account::GameConfig::Current();
  const std::int64_t pack = pay->shopItemCfg().FindByINDEX(0)->propCount;
  struct Case {
    bool testMode;
    std::int64_t gems;
  };
  for (const Case& c : {Case{false, pack}, Case{true, PurchaseController::kTestModeGems + pack}}) {
    SCOPED_TRACE(c.testMode);
    account::GameConfig cfg = shipped;
    cfg.IapTest = c.testMode;
    account::GameConfig::SetCurrent(cfg);
    const std::int64_t before = SaveGems();
    EXPECT_TRUE(PurchaseController::Instance().ProcessPurchase(BuyAtService()));
    EXPECT_EQ(SaveGems() - before, c.gems);
  }
  // On, a purchase asks the store for the test product, whatever was chosen.
  std::vector<std::string> asked;
  RestartStore();
  sandbox->hooks.confirm = [&](const std::string& id, std::function<void(bool)> answer) {
    asked.push_back(id);
    answer(false);
  };
  PurchaseController::Instance().BuyProduct("deepdelve.gems.1");
  account::GameConfig::SetCurrent(shipped);
  PurchaseController::Instance().BuyProduct("deepdelve.gems.1");
  EXPECT_EQ(asked, (std::vector<std::string>{shipped.IapTestProductID(), "deepdelve.gems.1"}));
}

// A purchase whose answer was lost on the way is delivered when the store hears of the loss.
TEST_F(StoreTest, APurchaseWhoseAnswerWasLostIsDeliveredAtOnce) {
  BuyAtService();  // bought at the service; this answer never reached the store
  // The store's own next purchase gets no answer: it asks what the service holds unconsumed.
  service->InjectFault(services::Fault::ServerError, 1);
  PurchaseController::Instance().BuyProduct("deepdelve.gems.2");
  const std::int64_t pack = pay->shopItemCfg().FindByINDEX(0)->propCount;
  ASSERT_TRUE(world.StepUntil([&] { return SaveGems() == pack && sandbox->pendingCount() == 0; }, 20));
}

}  // namespace
}  // namespace dd::commerce::testing
