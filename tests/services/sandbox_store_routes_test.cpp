// The sandbox store: receipts signed with the service's receipt key and verifiable from the
// public key file alone, consumption once and only by the buyer.
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>

#include "account/net/crypto_helpers.h"
#include "platform/net/crypto.h"
#include "tests/services/payment_fixture.h"

namespace dd::services::testing {
namespace {

using SandboxStoreTest = PaymentTest;

// Parses the public key from memory. The BIO reads the string's own bytes, so `pem` has to outlive
// it, which holds because the BIO is freed before the return. The caller owns the key and frees
// it. Text that does not parse gives null, which Verify answers with false.
EVP_PKEY* KeyFromPem(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return key;
}

// Returns what stands between the first `open` and the next `close` after it; both marks must be
// present. For "<Modulus>AQAB</Modulus>" the start is 9, the closing tag is found at 13, and the
// four characters AQAB come back.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  auto a = text.find(open) + open.size();
  return text.substr(a, text.find(close, a) - a);
}

// The key as a client holds it: modulus and exponent of the XML form.
EVP_PKEY* KeyFromXml(const std::string& xml) {
  // The decoded values are dereferenced unchecked, so both elements must hold valid Base64. Their
  // bytes are the numbers with the most significant byte first, the order BN_bin2bn reads.
  auto n = *platform::crypto::Base64Decode(Between(xml, "<Modulus>", "</Modulus>"));
  auto e = *platform::crypto::Base64Decode(Between(xml, "<Exponent>", "</Exponent>"));
  BIGNUM* bn = BN_bin2bn(n.data(), static_cast<int>(n.size()), nullptr);
  BIGNUM* be = BN_bin2bn(e.data(), static_cast<int>(e.size()), nullptr);
  // The two numbers have to stay alive until OSSL_PARAM_BLD_to_param has built the array, so they
  // are freed only at the end.
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, bn);
  OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, be);
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  // Starting from null lets EVP_PKEY_fromdata allocate the key. If it fails the pointer stays
  // null, and Verify then reports false.
  EVP_PKEY* key = nullptr;
  EVP_PKEY_fromdata_init(ctx);
  EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params);
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  BN_free(bn);
  BN_free(be);
  return key;
}

// True only for a valid signature over exactly these bytes; a null key or a signature that is not
// Base64 counts as a failed check. No padding is set, so an RSA key uses OpenSSL's default, PKCS#1
// v1.5, which matches the algorithm name the purchase answers. The key stays the caller's.
bool Verify(EVP_PKEY* key, const std::string& text, const std::string& signatureBase64) {
  auto signature = platform::crypto::Base64Decode(signatureBase64);
  if (!key || !signature) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Both calls can also return zero or a negative number on failure, hence the comparison with 1
  // instead of a plain truth test.
  bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
            EVP_DigestVerify(ctx, signature->data(), signature->size(),
                             reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
  EVP_MD_CTX_free(ctx);
  return ok;
}

TEST_F(SandboxStoreTest, APurchaseAnswersAReceiptSignedWithTheServicesReceiptKey) {
  std::string id = SignedIn("store@example.com");
  auto r = Plain(paths::kSandboxPurchase, json{{"userId", id}, {"productId", "deepdelve.gems.1"}});
  ASSERT_EQ(r.code, 200) << r.message;
  const json& d = *r.dataObject;
  EXPECT_EQ(d["signatureAlgorithm"], "RSASSA-PKCS1-v1_5-SHA256");
  // The receipt travels as a string inside the answer. The signature covers that exact text, so it
  // is kept for Verify; dumping the parsed object again could change its bytes.
  std::string receiptText = d["receipt"];
  auto receipt = json::parse(receiptText);
  EXPECT_EQ(receipt["kind"], "deepdelve-sandbox-receipt");
  EXPECT_EQ(receipt["transactionId"], d["transactionId"]);
  EXPECT_EQ(receipt["productId"], "deepdelve.gems.1");
  EXPECT_EQ(receipt["userId"], id);
  // The service runs on the fixture's clock, which moves only through Advance, so the time can be
  // compared exactly.
  EXPECT_EQ(receipt["purchaseTime"], now.load());
  EXPECT_EQ(receipt["environment"], "sandbox");

  auto keyFile = json::parse(ReadFile(service->Layout().ReceiptPublicKey()));
  // The file gives the key in two forms. Checking the same signature with both shows that they
  // describe one key.
  EVP_PKEY* pem = KeyFromPem(keyFile["public_key_pem"]);
  EVP_PKEY* xml = KeyFromXml(keyFile["public_key_rsa_xml"]);
  EXPECT_TRUE(Verify(pem, receiptText, d["signature"]));
  EXPECT_TRUE(Verify(xml, receiptText, d["signature"]));
  std::string forged = receiptText;
  // The pattern is 18 characters with its quotes and so is the replacement, so a single digit
  // differs. If the pattern were absent, replace would throw, so the forgery cannot silently equal
  // the real receipt.
  forged.replace(forged.find("\"deepdelve.gems.1\""), 18, "\"deepdelve.gems.2\"");
  EXPECT_FALSE(Verify(pem, forged, d["signature"]));
  // The envelope key does not verify it: receipts have a key of their own.
  auto envelopeXml = envelope.publicKeyXml;
  EVP_PKEY* envelopeKey = KeyFromXml(envelopeXml);
  EXPECT_FALSE(Verify(envelopeKey, receiptText, d["signature"]));
  EVP_PKEY_free(pem);
  EVP_PKEY_free(xml);
  EVP_PKEY_free(envelopeKey);

  // The key survives a restart.
  Restart();
  // Restart uses the same data folder, so an equal file means the key was kept and earlier
  // receipts can still be verified.
  EXPECT_EQ(json::parse(ReadFile(service->Layout().ReceiptPublicKey())), keyFile);
}

TEST_F(SandboxStoreTest, PurchasesAreConsumedOnceByTheirBuyerAndLeaveTheWalletAlone) {
  std::string buyer = SignedIn("buyer@example.com");
  std::string other = SignedIn("thief@example.com");
  auto bought = Plain(paths::kSandboxPurchase, json{{"userId", buyer}, {"productId", "deepdelve.gems.1"}});
  ASSERT_EQ(bought.code, 200);
  std::string tx = bought.dataObject->at("transactionId");
  EXPECT_EQ(Gems(buyer), 0) << "the client grants the gems of a store purchase";

  // The refused try by another signed-in account must leave the purchase untouched: the buyer's
  // own call right after it still succeeds.
  EXPECT_EQ(Plain(paths::kSandboxConsume, json{{"userId", other}, {"transactionId", tx}}).code,
            Code(ResultCode::NotYourOrder));
  auto first = Plain(paths::kSandboxConsume, json{{"userId", buyer}, {"transactionId", tx}});
  ASSERT_EQ(first.code, 200);
  EXPECT_EQ(first.dataObject->at("state"), "consumed");
  // The clock moves by 5000 ms, so a second consumption that wrote a new time would show in the
  // comparison below. Repeating the call is no error; it answers the first time again.
  Advance(5);
  auto second = Plain(paths::kSandboxConsume, json{{"userId", buyer}, {"transactionId", tx}});
  ASSERT_EQ(second.code, 200);
  EXPECT_EQ(second.dataObject->at("consumedTime"), first.dataObject->at("consumedTime"));

  struct Case {
    const char* path;
    json record;
    ResultCode code;
  };
  // These rows run while the buyer is still signed in, so each refusal comes from the one field
  // that is wrong and not from a missing session.
  for (const auto& c : {Case{paths::kSandboxPurchase, {{"userId", buyer}, {"productId", "gems.unknown"}}, ResultCode::UnknownProduct},
                        Case{paths::kSandboxPurchase, {{"userId", buyer}, {"productId", ""}}, ResultCode::InvalidInput},
                        Case{paths::kSandboxPurchase, {{"userId", "987654321"}, {"productId", "deepdelve.gems.1"}}, ResultCode::UnknownAccount},
                        Case{paths::kSandboxConsume, {{"userId", buyer}, {"transactionId", "sbx_nosuch"}}, ResultCode::NoSuchOrder}})
    EXPECT_EQ(Plain(c.path, c.record).code, Code(c.code)) << c.record.dump();

  // Logout takes the account from the envelope's login id, not from the record, which is empty
  // here. The account still exists afterwards, so the purchase is refused as NotSignedIn and not
  // as UnknownAccount.
  ASSERT_EQ(Plain(paths::kLogout, json::object(), buyer).code, 200);
  EXPECT_EQ(Plain(paths::kSandboxPurchase, json{{"userId", buyer}, {"productId", "deepdelve.gems.1"}}).code,
            Code(ResultCode::NotSignedIn));

  // Further products come from the configuration.
  auto options = Options();
  options.sandboxProductIds = {"gems.test.android"};
  Restart(options);
  // The restarted service works on the same folder, where the earlier addresses are already
  // registered, so SignedIn needs a new one.
  std::string id = SignedIn("more@example.com");
  EXPECT_EQ(Plain(paths::kSandboxPurchase, json{{"userId", id}, {"productId", "gems.test.android"}}).code, 200);
}

TEST_F(SandboxStoreTest, TheBuyersUnconsumedPurchasesAreListedWithTheirReceiptsUntilConsumed) {
  std::string buyer = SignedIn("buyer@example.com");
  std::string other = SignedIn("other@example.com");
  // Uses EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
  // lambda that returns one. An answer without data or without "purchases" reads as an empty list.
  auto unconsumed = [&](const std::string& id) {
    auto r = Plain(paths::kSandboxUnconsumed, json{{"userId", id}});
    EXPECT_EQ(r.code, 200);
    return r.dataObject ? r.dataObject->value("purchases", json::array()) : json::array();
  };
  EXPECT_TRUE(unconsumed(buyer).empty());
  auto first = Plain(paths::kSandboxPurchase, json{{"userId", buyer}, {"productId", "deepdelve.gems.1"}});
  // Gives the two purchases different times, so that oldest first is a definite order.
  Advance(1);
  auto second = Plain(paths::kSandboxPurchase, json{{"userId", buyer}, {"productId", "deepdelve.gems.2"}});
  ASSERT_EQ(first.code, 200);
  ASSERT_EQ(second.code, 200);
  // Oldest first, each exactly as its purchase answered it (the same signed receipt).
  json listed = unconsumed(buyer);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], *first.dataObject);
  EXPECT_EQ(listed[1], *second.dataObject);
  EXPECT_TRUE(unconsumed(other).empty()) << "another buyer's purchases are not listed";

  // Consuming the older purchase must take only that one off the list; the newer one stays.
  ASSERT_EQ(Plain(paths::kSandboxConsume, json{{"userId", buyer}, {"transactionId", first.dataObject->at("transactionId")}}).code, 200);
  listed = unconsumed(buyer);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].at("transactionId"), second.dataObject->at("transactionId"));

  EXPECT_EQ(Plain(paths::kSandboxUnconsumed, json{{"userId", "987654321"}}).code, Code(ResultCode::UnknownAccount));
  ASSERT_EQ(Plain(paths::kLogout, json::object(), buyer).code, 200);
  // The same id was answered with 200 while it had a session, so it is the logout that changes the
  // result.
  EXPECT_EQ(Plain(paths::kSandboxUnconsumed, json{{"userId", buyer}}).code, Code(ResultCode::NotSignedIn));
}

}  // namespace
}  // namespace dd::services::testing
