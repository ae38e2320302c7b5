// OpenSSL 3 behind the crypto primitives. Keys are built through the provider API (no
// deprecated RSA_* calls); every OpenSSL object is owned by a unique_ptr with its free function.
#include "platform/net/crypto.h"

#include "platform/base64.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <array>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace dd::platform::crypto {

namespace {

// Turns byte vectors into OpenSSL calls and back, so callers deal in plain bytes and never hold an
// OpenSSL handle. Both AES directions share one cipher routine. For RSA, big-endian components
// become big numbers, then a parameter list, then a key; encryption and signature checks build
// that key on every call, while decryption takes it from a one-entry cache guarded by a mutex. Key
// generation runs the other way and reads the components out of a finished key. Digests and random
// bytes throw on failure, whereas the cipher and RSA calls report it in their return value.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using Pkey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using ParamBld = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;
using Bignum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

// One routine for both directions, with the flag choosing which. The key is checked against the
// block size because in AES-128 both are 16 bytes; OpenSSL gets bare pointers and could not notice
// a short vector itself.
std::optional<Bytes> AesCbc(const Bytes& key, const Bytes& iv, const Bytes& in, bool encrypt) {
  if (key.size() != kAesBlockBytes || iv.size() != kAesBlockBytes) return std::nullopt;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
    return std::nullopt;
  // Padding adds 1 to 16 bytes, so one spare block is always enough: 5 bytes encrypt to 16, and 16
  // bytes encrypt to 32.
  Bytes out(in.size() + kAesBlockBytes);
  int written = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) != 1)
    return std::nullopt;
  int last = 0;
  // The final call writes behind what the update produced. When decrypting, the update holds back
  // the last block until the padding is checked here, so 32 bytes of ciphertext give 16 from the
  // update and 0 to 15 more from this call. Wrong padding fails here, and the partial output is
  // discarded.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) return std::nullopt;
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

Bignum ToBignum(const Bytes& b) { return Bignum(BN_bin2bn(b.data(), static_cast<int>(b.size()), nullptr)); }

// The builder stores a pointer to the number and reads it only when the parameter list is made.
// Each number therefore moves into `keep`, which has to outlive that step. An empty component is
// refused, which makes the whole key fail.
bool PushBn(OSSL_PARAM_BLD* bld, const char* name, const Bytes& value, std::vector<Bignum>& keep) {
  if (value.empty()) return false;
  Bignum bn = ToBignum(value);
  if (!bn || OSSL_PARAM_BLD_push_BN(bld, name, bn.get()) != 1) return false;
  keep.push_back(std::move(bn));
  return true;
}

// Must run while the caller's `keep` vector is still alive, since the first line is what copies
// the numbers out of the builder. `selection` tells OpenSSL whether to expect a public key or a
// full pair.
Pkey KeyFromParams(OSSL_PARAM_BLD* bld, int selection) {
  Params params(OSSL_PARAM_BLD_to_param(bld));
  if (!params) return nullptr;
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) return nullptr;
  EVP_PKEY* key = nullptr;
  if (EVP_PKEY_fromdata(ctx.get(), &key, selection, params.get()) != 1) return nullptr;
  return Pkey(key);
}

Pkey PublicKey(const RsaPublicKey& k) {
  ParamBld bld(OSSL_PARAM_BLD_new());
  std::vector<Bignum> keep;
  if (!bld || !PushBn(bld.get(), OSSL_PKEY_PARAM_RSA_N, k.modulus, keep) ||
      !PushBn(bld.get(), OSSL_PKEY_PARAM_RSA_E, k.exponent, keep))
    return nullptr;
  return KeyFromParams(bld.get(), EVP_PKEY_PUBLIC_KEY);
}

// All eight components are required: one empty field gives a null key, even though modulus,
// exponent and d would define the key mathematically.
Pkey PrivateKey(const RsaPrivateKey& k) {
  ParamBld bld(OSSL_PARAM_BLD_new());
  std::vector<Bignum> keep;
  if (!bld || !PushBn(bld.get(), OSSL_PKEY_PARAM_RSA_N, k.modulus, keep) ||
      !PushBn(bld.get(), OSSL_PKEY_PARAM_RSA_E, k.exponent, keep) ||
      !PushBn(bld.get(), OSSL_PKEY_PARAM_RSA_D, k.d, keep) ||
      !PushBn(bld.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, k.p, keep) ||
      !PushBn(bld.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, k.q, keep) ||
      !PushBn(bld.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, k.dp, keep) ||
      !PushBn(bld.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, k.dq, keep) ||
      !PushBn(bld.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, k.inverseQ, keep))
    return nullptr;
  return KeyFromParams(bld.get(), EVP_PKEY_KEYPAIR);
}

// Compares every component, so a key that shares the modulus but differs elsewhere is not answered
// with the cached one.
bool SameKey(const RsaPrivateKey& a, const RsaPrivateKey& b) {
  return a.modulus == b.modulus && a.exponent == b.exponent && a.d == b.d && a.p == b.p && a.q == b.q &&
         a.dp == b.dp && a.dq == b.dq && a.inverseQ == b.inverseQ;
}

// The last private key built, kept: a service decrypts every request under the same key, and
// building it from its numbers costs more than the decryption. A built key is only read, so
// threads may decrypt with it at once.
std::shared_ptr<EVP_PKEY> CachedPrivateKey(const RsaPrivateKey& k) {
  static std::mutex mutex;
  static RsaPrivateKey cachedKey;
  static std::shared_ptr<EVP_PKEY> cached;
  {
    std::lock_guard lock(mutex);
    if (cached && SameKey(cachedKey, k)) return cached;
  }
  // Built outside the lock so that a slow build doesn't hold up threads whose key is cached. Two
  // threads may build the same key at once; the later one replaces the entry and both results
  // work. A failed build leaves the previous entry in place.
  Pkey built = PrivateKey(k);
  if (!built) return nullptr;
  // Shared ownership keeps a key alive for a thread still decrypting with it after another key has
  // taken its place in the cache.
  std::shared_ptr<EVP_PKEY> shared(built.release(), EVP_PKEY_free);
  std::lock_guard lock(mutex);
  cachedKey = k;
  cached = shared;
  return shared;
}

std::optional<Bytes> ReadBn(EVP_PKEY* key, const char* name) {
  // Has to start as null: OpenSSL then allocates the number, and ownership passes to `bn` below.
  BIGNUM* raw = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &raw) != 1) return std::nullopt;
  Bignum bn(raw);
  // The shortest big-endian form, without leading zeros: 65537 becomes the three bytes 01 00 01.
  Bytes out(static_cast<std::size_t>(BN_num_bytes(bn.get())));
  BN_bn2bin(bn.get(), out.data());
  return out;
}

}  // namespace

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string ToString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Base64Encode(const Bytes& bytes) {
  // The qualifier is needed: a bare name would find this namespace's own function, which hides the
  // outer one.
  return platform::Base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<Bytes> Base64Decode(std::string_view text) {
  std::optional<std::string> plain = platform::Base64Decode(text);
  if (!plain) return std::nullopt;
  return ToBytes(*plain);
}

std::optional<Bytes> Aes128CbcEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plaintext) {
  return AesCbc(key, iv, plaintext, true);
}

std::optional<Bytes> Aes128CbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& ciphertext) {
  // Padded ciphertext is never empty, as even an empty plaintext encrypts to one full block.
  if (ciphertext.empty() || ciphertext.size() % kAesBlockBytes != 0) return std::nullopt;
  return AesCbc(key, iv, ciphertext, false);
}

std::optional<Bytes> RsaPkcs1Encrypt(const RsaPublicKey& key, const Bytes& data) {
  Pkey pkey = PublicKey(key);
  if (!pkey) return std::nullopt;
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr));
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    return std::nullopt;
  std::size_t outLen = 0;
  // Called with no output buffer, this only reports the size needed; the second call encrypts. A
  // 2048-bit key gives 256 bytes.
  if (EVP_PKEY_encrypt(ctx.get(), nullptr, &outLen, data.data(), data.size()) != 1) return std::nullopt;
  Bytes out(outLen);
  if (EVP_PKEY_encrypt(ctx.get(), out.data(), &outLen, data.data(), data.size()) != 1) return std::nullopt;
  out.resize(outLen);
  return out;
}

std::optional<Bytes> RsaPkcs1Decrypt(const RsaPrivateKey& key, const Bytes& data) {
  std::shared_ptr<EVP_PKEY> pkey = CachedPrivateKey(key);
  if (!pkey) return std::nullopt;
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr));
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    return std::nullopt;
  std::size_t outLen = 0;
  // The size reported here is an upper bound. The second call sets the real length, so with a
  // 2048-bit key a 5-byte message goes from a 256-byte buffer to 5 bytes.
  if (EVP_PKEY_decrypt(ctx.get(), nullptr, &outLen, data.data(), data.size()) != 1) return std::nullopt;
  Bytes out(outLen);
  if (EVP_PKEY_decrypt(ctx.get(), out.data(), &outLen, data.data(), data.size()) != 1) return std::nullopt;
  out.resize(outLen);
  return out;
}

std::optional<RsaPrivateKey> RsaGenerate(int bits) {
  if (bits < 512) return std::nullopt;
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1)
    return std::nullopt;
  EVP_PKEY* raw = nullptr;
  if (EVP_PKEY_generate(ctx.get(), &raw) != 1) return std::nullopt;
  Pkey key(raw);
  RsaPrivateKey out;
  auto n = ReadBn(key.get(), OSSL_PKEY_PARAM_RSA_N);
  auto e = ReadBn(key.get(), OSSL_PKEY_PARAM_RSA_E);
  auto d = ReadBn(key.get(), OSSL_PKEY_PARAM_RSA_D);
  auto p = ReadBn(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR1);
  auto q = ReadBn(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR2);
  auto dp = ReadBn(key.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1);
  auto dq = ReadBn(key.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2);
  auto qi = ReadBn(key.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1);
  if (!n || !e || !d || !p || !q || !dp || !dq || !qi) return std::nullopt;
  // The values must follow the field order of the struct. All are of the same type, so a swapped
  // pair would still compile.
  return RsaPrivateKey{*n, *e, *d, *p, *q, *dp, *dq, *qi};
}

Bytes Md5(const Bytes& data) {
  // Sized for the largest digest OpenSSL supports, then cut to the length actually written.
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 is not available from the OpenSSL providers");
  out.resize(len);
  return out;
}

Bytes RandomBytes(std::size_t count) {
  Bytes out(count);
  // RAND_bytes signals failure with 0 or -1, so anything but 1 counts as failure. A count of zero
  // returns an empty vector without asking the source.
  if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1)
    throw std::runtime_error("the secure random source failed");
  return out;
}

std::string HexUpper(const Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (auto b : bytes) {
    // High half first, always two digits per byte: 0x0F becomes "0F" and 0xA7 becomes "A7".
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

bool RsaSha256Verify(const RsaPublicKey& key, const Bytes& message, const Bytes& signature) {
  Pkey pkey = PublicKey(key);
  if (!pkey || signature.empty()) return false;
  using MdCtx = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
  MdCtx ctx(EVP_MD_CTX_new());
  // Set by the init call and owned by the digest context, so it must not be freed here.
  EVP_PKEY_CTX* pctx = nullptr;
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), &pctx, EVP_sha256(), nullptr, pkey.get()) != 1) return false;
  if (EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1) return false;
  // A mismatch gives 0 and some errors give a negative value, which would read as true if
  // converted to bool; comparing with 1 turns both into false.
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

}  // namespace dd::platform::crypto
