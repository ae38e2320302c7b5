// The payment routes under injected faults, their log lines, and a soak of recharge polls with
// claims, payments through the page and faults, in which every paid order is granted exactly
// once and no other order at all.
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "tests/services/payment_fixture.h"

namespace dd::services::testing {
namespace {

using PaymentServiceTest = PaymentTest;

// Each fault is armed for a single request, so a route's first call must fail and its second must
// succeed. That pairing shows both that the client notices the fault and that nothing lingers
// after it.
TEST_F(PaymentServiceTest, FaultsAtEveryPaymentRouteFailAsTheClientSeesThemAndChangeNothing) {
  std::string id = SignedIn("faults@example.com");
  auto order = NewOrder(id);
  auto paidOrder = NewOrder(id);
  ASSERT_TRUE(Pay(paidOrder));
  // Bought before any fault is armed, so the consume route has a real transaction. Its good call
  // runs once per fault kind with this same id, so consuming it again must still answer 200.
  std::string tx = Plain(paths::kSandboxPurchase, json{{"userId", id}, {"productId", "deepdelve.gems.1"}}).dataObject->at("transactionId");

  struct Route {
    const char* name;
    std::function<bool()> call;  // true when the route answered as usual
  };
  // The body must begin with the doctype, because a status of 200 alone would let a garbage answer
  // pass as a page.
  auto page = [&](const std::string& path) {
    auto r = GetPage(path);
    return r && r->status == 200 && r->body.find("<!DOCTYPE html>") == 0;
  };
  const std::vector<Route> routes{
      {"config get", [&] { return ConfigGet("Shop", -1).code == 200; }},
      {"reward list", [&] { return RewardList(id).code == 200; }},
      {"history", [&] { return History(id).code == 200; }},
      {"payment configuration", [&] { return PayConfig(id, "US").has_value(); }},
      {"pay link", [&] { return PayLink(id, "2.00", 200).has_value(); }},
      {"page", [&] { return page(order.path + "?uniwebview=1"); }},
      {"icon", [&] { auto r = GetPage("/hpay/icon/PayPal.png"); return r && r->status == 200 && r->body.rfind("\x89PNG", 0) == 0; }},
      {"sandbox purchase", [&] { return Plain(paths::kSandboxPurchase, json{{"userId", id}, {"productId", "deepdelve.gems.1"}}).code == 200; }},
      {"sandbox consume", [&] { return Plain(paths::kSandboxConsume, json{{"userId", id}, {"transactionId", tx}}).code == 200; }},
  };
  // Timeout is left out here and tried after the loop, with a claim of its own.
  for (Fault fault : {Fault::ServerError, Fault::Garbage, Fault::EmptyAnswer}) {
    for (const auto& route : routes) {
      SCOPED_TRACE(std::string(route.name) + " fault " + std::to_string(static_cast<int>(fault)));
      service->InjectFault(fault, 1);
      EXPECT_FALSE(route.call());
      EXPECT_TRUE(route.call());
    }
    // A faulted claim grants nothing, a faulted post settles nothing.
    service->InjectFault(fault, 1);
    // The same paid order is claimed under every fault kind and stays unclaimed throughout, which
    // is what lets the last claim of this test still receive its 200 gems.
    EXPECT_EQ(Claim(id, {paidOrder.orderId}).code, -1);
    EXPECT_EQ(Gems(id), 0);
    service->InjectFault(fault, 1);
    // The post may bring no response at all, so null counts as failure too; 303 is the redirect of
    // a settled payment. The post has used up the fault, so the page read after it can be
    // dereferenced directly.
    auto post = PostPage(order.orderId, order.token, "pay");
    EXPECT_TRUE(!post || post->status != 303);
    EXPECT_NE(GetPage(order.path)->body.find("Waiting for payment"), std::string::npos);
  }
  // A late answer is a lost one for the client.
  service->InjectFault(Fault::Timeout, 1);
  EXPECT_EQ(Plain(paths::kClaim, json{{"rewardOrderIds", {paidOrder.orderId}}, {"userId", Number(id)}}, "", 0.5).code, -1);
  EXPECT_EQ(Gems(id), 0);
  // The lost claim left the order claimable, so the repeat returns exactly one reward and the
  // balance goes from 0 to 200.
  EXPECT_EQ(Claim(id, {paidOrder.orderId}).dataObject->at("claim_rewards").size(), 1u);
  EXPECT_EQ(Gems(id), 200);
}

TEST_F(PaymentServiceTest, TheLogHasAddressesStatusesAndLengthsButNoTokensOrDocuments) {
  std::string id = SignedIn("log@example.com");
  auto order = NewOrder(id);
  ASSERT_EQ(GetPage(order.path + "?uniwebview=1")->status, 200);
  ASSERT_TRUE(Pay(order));
  ASSERT_EQ(Claim(id, {order.orderId}).code, 200);
  auto bought = Plain(paths::kSandboxPurchase, json{{"userId", id}, {"productId", "deepdelve.gems.1"}});
  ASSERT_EQ(bought.code, 200);
  std::string log = ReadFile(service->Layout().Log());
  // The token, signature and receipt are values from this run, while the last three strings are
  // fragments of answer bodies. A failure prints at most 40 characters of the one found.
  for (const std::string& secret : {order.token, bought.dataObject->at("signature").get<std::string>(),
                                    bought.dataObject->at("receipt").get<std::string>(), std::string("Gem Pack"),
                                    std::string("claim_rewards"), std::string("\"amount\"")})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret.substr(0, 40);
  // The page was fetched with a query, yet the status must follow the order id directly, so the
  // query has to be absent from the log line.
  for (const std::string& line : {"GET /hpay/pay/" + order.orderId + " status 200 ",
                                  "POST /hpay/pay/" + order.orderId + " status 303 0 bytes",
                                  std::string(paths::kPayLink) + " code 200 ", std::string(paths::kClaim) + " code 200 "})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

// One poller of the recharge loop on its own connection: list, then claim what is listed.
class Poller {
 public:
  // The two second limits turn a stalled request into a failed poll, so a thread can still see the
  // stop flag and be joined.
  Poller(int port, std::int64_t account) : client_("127.0.0.1", port), account_(account) {
    client_.set_read_timeout(2, 0);
    client_.set_connection_timeout(2, 0);
  }
  // The claimed orders with their gem counts; the polls made.
  std::vector<std::pair<std::string, std::int64_t>> Poll() {
    // Counted before the request, so polls that fail are included.
    ++polls;
    std::vector<std::pair<std::string, std::int64_t>> granted;
    auto list = Post(paths::kRewardList, json{{"uuid", "soak"}, {"userId", account_}});
    // A failed list and an empty one both return nothing, so a caller can't take an empty result
    // as proof that no reward is left.
    if (!list || !list->contains("rewards") || (*list)["rewards"].empty()) return granted;
    std::vector<std::string> ids;
    for (const auto& r : (*list)["rewards"]) ids.push_back(r["orderId"]);
    auto claim = Post(paths::kClaim, json{{"rewardOrderIds", ids}, {"userId", account_}});
    if (!claim) return granted;
    // Only what the answer names is counted, not what was asked for: a rival poller may have sent
    // the same ids and won them.
    for (const auto& r : (*claim)["claim_rewards"]) granted.emplace_back(r["orderId"], r["itemCount"].get<std::int64_t>());
    return granted;
  }
  int polls = 0;

 private:
  std::optional<json> Post(const char* path, json record) {
    record["basic"] = {{"product_id", kProductId}};
    record["user_id"] = "";
    json body{{"requestData", record}, {"request_data", ""}, {"sign", ""}, {"timestamp", 0}};
    auto res = client_.Post(path, body.dump(), "application/json");
    if (!res || res->status != 200) return std::nullopt;
    // Parsing without exceptions yields a discarded value for garbage. The object check must come
    // first, since value() throws on anything else; a missing "data" reads as null and is refused
    // as well.
    auto answer = json::parse(res->body, nullptr, false);
    if (!answer.is_object() || answer.value("code", 0) != 200 || !answer["data"].is_object()) return std::nullopt;
    return answer["data"];
  }
  httplib::Client client_;
  std::int64_t account_;
};

TEST_F(PaymentServiceTest, SoakOfPollsClaimsAndFaultsGrantsEveryPaidOrderExactlyOnce) {
  auto options = Options();
  options.faultDelay = std::chrono::milliseconds(30);
  options.threads = 8;
  Restart(options);
  std::vector<std::string> accounts;
  for (int i = 0; i < 3; ++i) accounts.push_back(SignedIn("soak" + std::to_string(i) + "@example.com"));

  std::mutex mutex;
  std::map<std::string, int> grants;               // order -> times granted
  std::map<std::int64_t, std::int64_t> gemsSeen;   // account -> gems in claim answers
  std::atomic<bool> stop{false};
  std::atomic<int> polls{0}, faults{0};
  // Called from all poller threads, hence the lock. The maps are read without it only after the
  // threads are joined.
  auto record = [&](std::int64_t account, const std::vector<std::pair<std::string, std::int64_t>>& granted) {
    std::lock_guard lock(mutex);
    for (const auto& [order, gems] : granted) {
      ++grants[order];
      gemsSeen[account] += gems;
    }
  };
  // Two pollers per account, so that claims of one account race each other.
  std::vector<std::thread> threads;
  // The account number is copied into each closure because the thread outlives the loop step. Each
  // poller is built inside its thread, so no connection or counter is shared.
  for (const auto& a : accounts)
    for (int k = 0; k < 2; ++k)
      threads.emplace_back([&, account = Number(a)] {
        Poller poller(service->Port(), account);
        // The cap is only a backstop: 100000 rounds with 2 ms sleeps take at least 200 seconds, so
        // the stop flag normally ends the loop.
        for (int i = 0; i < 100000 && !stop; ++i) {
          record(account, poller.Poll());
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        polls += poller.polls;
      });
  threads.emplace_back([&] {
    std::mt19937 random(7);
    const Fault kinds[] = {Fault::ServerError, Fault::Garbage, Fault::EmptyAnswer, Fault::Timeout};
    for (int i = 0; i < 100000 && !stop; ++i) {
      // The fault strikes whichever request comes next, be it a list, a claim, a pay link or a
      // page post. The fixed seed repeats the sequence of kinds, not where they land.
      service->InjectFault(kinds[random() % 4], 1);
      ++faults;
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  });

  // Orders: most paid, some cancelled, some left pending; the page's answers may be faults.
  struct Made {
    PageAddress address;
    std::int64_t account;
    std::int64_t gems;
  };
  std::vector<Made> made;
  std::mt19937 random(11);
  // Gems aren't a fixed multiple of the price (55.00 gives 5610, not 5500), so each order carries
  // its own count.
  const std::pair<const char*, std::int64_t> goods[] = {{"2.00", 200}, {"10.00", 1000}, {"55.00", 5610}};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  for (int i = 0; i < 10000 && std::chrono::steady_clock::now() < deadline; ++i) {
    const auto& account = accounts[i % accounts.size()];
    auto [amount, gems] = goods[random() % 3];
    auto link = PayLink(account, amount, gems);
    if (!link) continue;
    Made m{Address(*link), Number(account), gems};
    // Rolls 0 to 7 pay, 8 cancels and 9 leaves the order pending.
    unsigned roll = random() % 10;
    if (roll < 8 || roll == 8) {
      const char* action = roll < 8 ? "pay" : "cancel";
      // A fault can spoil a post, so it is tried up to three times until the redirect comes. If
      // none comes, the order's state is unknown here, which is why the page is asked at the end.
      for (int attempt = 0; attempt < 3; ++attempt) {
        auto r = PostPage(m.address.orderId, m.address.token, action);
        if (r && r->status == 303) break;
      }
    }
    made.push_back(m);
  }
  // The threads are joined before the fault is cleared, or the injector could arm another one and
  // spoil the checks below.
  stop = true;
  for (auto& t : threads) t.join();
  service->InjectFault(Fault::None);

  // What the pages say now is the truth of each order; drain what is left to claim.
  for (const auto& a : accounts) {
    Poller poller(service->Port(), Number(a));
    for (int i = 0; i < 50; ++i) {
      auto granted = poller.Poll();
      record(Number(a), granted);
      // An empty poll is confirmed by a separate list request before the draining stops.
      if (granted.empty() && RewardList(a).dataObject->at("rewards").empty()) break;
    }
  }
  int paid = 0, unpaid = 0;
  std::map<std::int64_t, std::int64_t> gemsPaid;
  for (const auto& m : made) {
    auto page = GetPage(m.address.path)->body;
    bool isPaid = page.find("class=\"state paid\"") != std::string::npos;
    SCOPED_TRACE(m.address.orderId);
    if (isPaid) {
      ++paid;
      gemsPaid[m.account] += m.gems;
      // Indexing adds a zero entry for an order never granted, which fails here but leaves the
      // total below unchanged. The unpaid branch uses count() so that it adds none.
      EXPECT_EQ(grants[m.address.orderId], 1) << "a paid order is granted exactly once";
    } else {
      ++unpaid;
      EXPECT_EQ(grants.count(m.address.orderId), 0u) << "an unpaid order is never granted";
    }
  }
  std::int64_t grantsTotal = 0;
  for (const auto& [order, n] : grants) grantsTotal += n;
  // Catches grants for orders missing from the made list, which the loop over known orders can't
  // notice.
  EXPECT_EQ(grantsTotal, paid);
  for (const auto& a : accounts) {
    // The service's balance and the gems named in claim answers must both match the paid orders.
    // Paid orders of 200 and 5610 gems, for instance, require 5810 in each.
    EXPECT_EQ(Gems(a), gemsPaid[Number(a)]) << a;
    EXPECT_EQ(gemsSeen[Number(a)], gemsPaid[Number(a)]) << a;
  }
  // These floors keep the soak from passing when hardly anything was paid or few faults were
  // armed. Six seconds at one fault per 15 ms allow about 400.
  EXPECT_GT(paid, 20);
  EXPECT_GT(faults.load(), 50);
  std::cout << "soak: " << made.size() << " orders, " << paid << " paid and each granted once, " << unpaid
            << " unpaid and never granted, " << polls.load() << " polls, " << faults.load() << " faults injected\n";
  RecordProperty("paid_orders", paid);
  RecordProperty("polls", polls.load());
}

}  // namespace
}  // namespace dd::services::testing
