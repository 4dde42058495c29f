#include "base/net/kvOpenSSL3API.h"

#include <sys/time.h>

namespace kvOpenSSL3API {

#define KV_OPENSSL_DEFINE_ENTRY_POINT(name) decltype(&::name) name = nullptr;
KV_OPENSSL_SSL_ENTRY_POINTS(KV_OPENSSL_DEFINE_ENTRY_POINT)
KV_OPENSSL_CRYPTO_ENTRY_POINTS(KV_OPENSSL_DEFINE_ENTRY_POINT)
#undef KV_OPENSSL_DEFINE_ENTRY_POINT

TkvOpenSSLLib& OpenSSLLib() {
    static TkvOpenSSLLib library;
    return library;
}

TkvCryptoLib& CryptoLib() {
    static TkvCryptoLib library;
    return library;
}

int NoPasswordCallback(char* /*buf*/, int /*size*/, int /*rwflag*/, void* /*userdata*/) {
    return -1;
}

namespace {

timeval MillisecondsToTimeval(int32_t milliseconds) {
    timeval value{};
    value.tv_sec = milliseconds / 1000;
    value.tv_usec = (milliseconds % 1000) * 1000;
    return value;
}

// Generates a key of the algorithm type after prepare has set the context up;
// the context is freed in every case. nullptr when any step fails.
template <typename Prepare> EVP_PKEY* GenerateKey(int type, Prepare prepare) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(type, nullptr);
    if (ctx == nullptr) return nullptr;
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_keygen_init(ctx) != 1 || !prepare(ctx) || EVP_PKEY_keygen(ctx, &key) != 1) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    EVP_PKEY_CTX_free(ctx);
    return key;
}

} // namespace

long BIO_set_recv_timeout(BIO* bio, int32_t milliseconds) {
    timeval value = MillisecondsToTimeval(milliseconds);
    return BIO_ctrl(bio, BIO_CTRL_DGRAM_SET_RECV_TIMEOUT, 0, &value);
}

long BIO_set_send_timeout(BIO* bio, int32_t milliseconds) {
    timeval value = MillisecondsToTimeval(milliseconds);
    return BIO_ctrl(bio, BIO_CTRL_DGRAM_SET_SEND_TIMEOUT, 0, &value);
}

EVP_PKEY* GenerateRSAKey(int32_t Bits, BIGNUM* PublicExponent) {
    return GenerateKey(EVP_PKEY_RSA, [&](EVP_PKEY_CTX* ctx) {
        if (EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, Bits) != 1) return false;
        return PublicExponent == nullptr || EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx, PublicExponent) == 1;
    });
}

EVP_PKEY* GenerateECKey(int32_t CurveNid) {
    return GenerateKey(EVP_PKEY_EC,
                       [&](EVP_PKEY_CTX* ctx) { return EVP_PKEY_CTX_set_ec_paramgen_curve_nid(ctx, CurveNid) == 1; });
}

} // namespace kvOpenSSL3API

// A binder may be linked again after a failed load: its variables are cleared
// first, since GetAddress refuses a variable that is set.
#define KV_OPENSSL_CLEAR_ENTRY_POINT(name) kvOpenSSL3API::name = nullptr;
#define KV_OPENSSL_LINK_ENTRY_POINT(name) GetAddress(kvOpenSSL3API::name, #name);

void TkvOpenSSLLib::Link() {
    RaiseError = true;
    KV_OPENSSL_SSL_ENTRY_POINTS(KV_OPENSSL_CLEAR_ENTRY_POINT)
    KV_OPENSSL_SSL_ENTRY_POINTS(KV_OPENSSL_LINK_ENTRY_POINT)
}

void TkvCryptoLib::Link() {
    RaiseError = true;
    KV_OPENSSL_CRYPTO_ENTRY_POINTS(KV_OPENSSL_CLEAR_ENTRY_POINT)
    KV_OPENSSL_CRYPTO_ENTRY_POINTS(KV_OPENSSL_LINK_ENTRY_POINT)
}
