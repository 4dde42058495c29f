// Links: socketry
//
// Digests and HMAC-SHA-256 of small messages, as token signing and webhook
// checks compute them. bench/hmac_speed.sh runs BM_HmacSHA256/64 beside
// `openssl speed -hmac sha256 -bytes 64` and prints the ratio.

#include "base/net/kvOpenSSL.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string Key = "a signing key of thirty-two byte";

std::string Message(int64_t size) {
    std::string text(static_cast<size_t>(size), '\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return text;
}

// One key for every message, as `openssl speed -hmac` measures it.
void BM_HmacSHA256(benchmark::State& state) {
    kvOpenSSL::InitOpenSSL();
    const std::string message = Message(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(kvOpenSSL::HmacSHA256(Key, message));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HmacSHA256)->Arg(64)->Arg(1024);

// The loop `openssl speed -hmac` times, on OpenSSL's own calls: one context
// keyed once, restarted for every message. What HmacSHA256 adds shows as the
// difference to BM_HmacSHA256/64.
void BM_OpenSSLMacLoop(benchmark::State& state) {
    namespace api = kvOpenSSL3API;
    kvOpenSSL::InitOpenSSL();
    const std::string message = Message(state.range(0));
    EVP_MAC* mac = api::EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* ctx = api::EVP_MAC_CTX_new(mac);
    char digest[] = "SHA256";
    const OSSL_PARAM parameters[] = {{"digest", OSSL_PARAM_UTF8_STRING, digest, sizeof(digest), 0},
                                     {nullptr, 0, nullptr, 0, 0}};
    api::EVP_MAC_init(ctx, reinterpret_cast<const unsigned char*>(Key.data()), Key.size(), parameters);
    unsigned char out[32];
    size_t length = 0;
    for (auto _ : state) {
        if (api::EVP_MAC_init(ctx, nullptr, 0, nullptr) != 1 ||
            api::EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1 ||
            api::EVP_MAC_final(ctx, out, &length, sizeof(out)) != 1)
            state.SkipWithError("EVP_MAC failed");
        benchmark::DoNotOptimize(out);
    }
    api::EVP_MAC_CTX_free(ctx);
    api::EVP_MAC_free(mac);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenSSLMacLoop)->Arg(64);

// Two keys taking turns: every message sets its key afresh.
void BM_HmacSHA256NewKey(benchmark::State& state) {
    kvOpenSSL::InitOpenSSL();
    const std::string message = Message(state.range(0));
    const std::string keys[] = {Key, Key + "!"};
    size_t turn = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(kvOpenSSL::HmacSHA256(keys[turn++ & 1], message));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HmacSHA256NewKey)->Arg(64);

template <TBytes (*Hash)(std::string_view)> void HashMessages(benchmark::State& state) {
    kvOpenSSL::InitOpenSSL();
    const std::string message = Message(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Hash(message));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_HashSHA256(benchmark::State& state) {
    HashMessages<&kvOpenSSL::HashSHA256>(state);
}
BENCHMARK(BM_HashSHA256)->Arg(64)->Arg(16384);

void BM_HashMD5(benchmark::State& state) {
    HashMessages<&kvOpenSSL::HashMD5>(state);
}
BENCHMARK(BM_HashMD5)->Arg(64);

} // namespace

BENCHMARK_MAIN();
