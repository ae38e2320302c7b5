// Making, storing and using the receipt key on OpenSSL 3.
#include "services/receipt_signer.h"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/net/crypto.h"
#include "services/envelope_keys.h"

namespace dd::services {

namespace crypto = platform::crypto;

// Keeps one RSA key for the life of the signer and uses it to sign text and to publish its public
// half. LoadOrCreate reads the private key or makes and stores one, then writes the public half
// from that same key. Sign and the two public key writers only read the key held here. The helpers
// turn OpenSSL objects into strings and byte vectors and free them before returning. They report
// failure as an empty result or null, which LoadOrCreate turns into an error text for the private
// key.
struct ReceiptSigner::Key {
  EVP_PKEY* pkey = nullptr;
  ~Key() { EVP_PKEY_free(pkey); }
};

namespace {

std::string BioText(BIO* bio) {
  char* data = nullptr;
  // The pointer refers to the BIO's own buffer, so the bytes are copied out here, before the
  // caller frees the BIO.
  long n = BIO_get_mem_data(bio, &data);
  return n > 0 ? std::string(data, static_cast<std::size_t>(n)) : std::string();
}

std::string PrivatePem(EVP_PKEY* pkey) {
  BIO* bio = BIO_new(BIO_s_mem());
  std::string out;
  // No cipher or passphrase is given, so ReadPrivatePem can read the text back without asking for
  // one.
  if (bio && PEM_write_bio_PrivateKey(bio, pkey, nullptr, nullptr, 0, nullptr, nullptr) == 1) out = BioText(bio);
  BIO_free(bio);
  return out;
}

EVP_PKEY* ReadPrivatePem(const std::string& text) {
  // The BIO reads straight from the string without copying it, so text must outlive the BIO.
  BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  EVP_PKEY* pkey = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  // A PEM file can hold other kinds of key, such as EC. Those are refused here because Sign sets
  // RSA padding and PublicKeyXml needs a modulus and an exponent.
  if (pkey && EVP_PKEY_get_base_id(pkey) != EVP_PKEY_RSA) {
    EVP_PKEY_free(pkey);
    return nullptr;
  }
  return pkey;
}

crypto::Bytes BigNumber(EVP_PKEY* pkey, const char* name) {
  BIGNUM* bn = nullptr;
  crypto::Bytes out;
  // OpenSSL allocates the number because bn starts out null, so it must be freed below. BN_free
  // accepts null when the lookup failed.
  if (EVP_PKEY_get_bn_param(pkey, name, &bn) == 1) {
    // Big-endian with no leading zero bytes: an exponent of 65537 gives the three bytes 01 00 01,
    // "AQAB" in base64.
    out.resize(static_cast<std::size_t>(BN_num_bytes(bn)));
    BN_bn2bin(bn, out.data());
  }
  BN_free(bn);
  return out;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::unique_ptr<ReceiptSigner> ReceiptSigner::LoadOrCreate(const DataLayout& layout, int bits, std::string& error) {
  auto key = std::make_unique<Key>();
  std::error_code ec;
  if (std::filesystem::exists(layout.ReceiptKey(), ec)) {
    key->pkey = ReadPrivatePem(ReadText(layout.ReceiptKey()));
    if (!key->pkey) {
      error = "the receipt key " + layout.ReceiptKey().string() + " is unreadable";
      return nullptr;
    }
  } else {
    key->pkey = EVP_RSA_gen(static_cast<unsigned>(bits));
    std::string pem = key->pkey ? PrivatePem(key->pkey) : std::string();
    if (pem.empty()) {
      error = "cannot make the receipt key";
      return nullptr;
    }
    if (!WritePrivateFile(layout.ReceiptKey(), pem, error)) return nullptr;
  }
  std::unique_ptr<ReceiptSigner> signer(new ReceiptSigner(std::move(key)));
  if (!signer->Proven()) {
    error = "the receipt key " + layout.ReceiptKey().string() + " does not sign and verify; restore it from a backup";
    return nullptr;
  }
  nlohmann::json pub{{"algorithm", kReceiptAlgorithm},
                     {"public_key_pem", signer->PublicKeyPem()},
                     {"public_key_rsa_xml", signer->PublicKeyXml()}};
  if (!WritePrivateFile(layout.ReceiptPublicKey(), pub.dump(2), error)) return nullptr;
  return signer;
}

ReceiptSigner::ReceiptSigner(std::unique_ptr<Key> key) : key_(std::move(key)) {}

bool ReceiptSigner::Proven() const {
  const std::string text = "receipt key check";
  auto signature = platform::crypto::Base64Decode(Sign(text));
  if (!signature || signature->empty()) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key_->pkey) == 1 &&
            EVP_DigestVerify(ctx, signature->data(), signature->size(), reinterpret_cast<const unsigned char*>(text.data()),
                             text.size()) == 1;
  EVP_MD_CTX_free(ctx);
  return ok;
}
ReceiptSigner::~ReceiptSigner() = default;

std::string ReceiptSigner::Sign(const std::string& text) const {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::string out;
  EVP_PKEY_CTX* pctx = nullptr;
  std::size_t length = 0;
  auto data = reinterpret_cast<const unsigned char*>(text.data());
  // The context owns pctx, so only ctx is freed at the end.
  if (ctx && EVP_DigestSignInit(ctx, &pctx, EVP_sha256(), nullptr, key_->pkey) == 1 &&
      EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) == 1 &&
      EVP_DigestSign(ctx, nullptr, &length, data, text.size()) == 1) {
    crypto::Bytes signature(length);
    // The call above, with a null buffer, only asks for the size; this one signs. A 2048-bit key
    // gives 256 bytes.
    if (EVP_DigestSign(ctx, signature.data(), &length, data, text.size()) == 1) {
      signature.resize(length);
      out = crypto::Base64Encode(signature);
    }
  }
  EVP_MD_CTX_free(ctx);
  return out;
}

std::string ReceiptSigner::PublicKeyPem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  std::string out;
  if (bio && PEM_write_bio_PUBKEY(bio, key_->pkey) == 1) out = BioText(bio);
  BIO_free(bio);
  return out;
}

std::string ReceiptSigner::PublicKeyXml() const {
  return "<RSAKeyValue><Modulus>" + crypto::Base64Encode(BigNumber(key_->pkey, OSSL_PKEY_PARAM_RSA_N)) +
         "</Modulus><Exponent>" + crypto::Base64Encode(BigNumber(key_->pkey, OSSL_PKEY_PARAM_RSA_E)) +
         "</Exponent></RSAKeyValue>";
}

}  // namespace dd::services
