#include "base/net/kvOpenSSL3API.h"
#include "base/net/kvOpenSSL.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace api = kvOpenSSL3API;

namespace {

// A failing BIO_new_file queues a system error and a BIO error.
void QueueTwoErrors() {
    EXPECT_EQ(api::BIO_new_file("/nonexistent-dir/missing.pem", "rb"), nullptr);
}

bool EveryEntryPointBound() {
    bool bound = true;
#define KV_CHECK_BOUND(name) bound = bound && api::name != nullptr;
    KV_OPENSSL_SSL_ENTRY_POINTS(KV_CHECK_BOUND)
    KV_OPENSSL_CRYPTO_ENTRY_POINTS(KV_CHECK_BOUND)
#undef KV_CHECK_BOUND
    return bound;
}

} // namespace

TEST(kvOpenSSL3API, FirstStartIsSharedByConcurrentCallersAndBindsEveryEntryPoint) {
    // In a process of its own, so that this start is the first one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::vector<std::thread> threads;
            for (int i = 0; i < 8; ++i)
                threads.emplace_back([] { kvOpenSSL::InitOpenSSL(); });
            for (std::thread& thread : threads)
                thread.join();
            const bool bound = EveryEntryPointBound();
            // One load of each library: the later callers waited and went.
            const bool once = api::OpenSSLLib().RefCount() == 1 && api::CryptoLib().RefCount() == 1;
            std::exit(bound && once ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(kvOpenSSL3API, LaterStartsLoadNothingAgain) {
    kvOpenSSL::InitOpenSSL();
    const Integer ssl = api::OpenSSLLib().RefCount(), crypto = api::CryptoLib().RefCount();
    kvOpenSSL::InitOpenSSL(false);
    kvOpenSSL::InitOpenSSLLibrary(true);
    EXPECT_EQ(api::OpenSSLLib().RefCount(), ssl);
    EXPECT_EQ(api::CryptoLib().RefCount(), crypto);
}

TEST(kvOpenSSL3API, CreateLastErrorListsTheQueuedErrorsAndEmptiesTheQueue) {
    kvOpenSSL::InitOpenSSL();
    QueueTwoErrors();
    std::vector<unsigned long> codes;
    while (const unsigned long code = api::ERR_get_error())
        codes.push_back(code);
    ASSERT_EQ(codes.size(), 2u);

    QueueTwoErrors();
    const EkvOpenSSLException error = EkvOpenSSLException::CreateLastError("load 100% of C:\\x failed");
    EXPECT_EQ(error.Message(), "load 100% of C:\\x failed [\r\n" + kvOpenSSL::ErrorText(codes[0]) + "\r\n" +
                                   kvOpenSSL::ErrorText(codes[1]) + "]");
    EXPECT_EQ(api::ERR_peek_error(), 0u);
    EXPECT_EQ(EkvOpenSSLException::CreateLastError("nothing queued").Message(), "nothing queued []");
}

TEST(kvOpenSSL3API, RaiseLastSSLErrorTakesTheOldestError) {
    kvOpenSSL::InitOpenSSL();
    QueueTwoErrors();
    const unsigned long oldest = api::ERR_peek_error();
    try {
        kvOpenSSL::RaiseLastSSLError();
        FAIL() << "no exception";
    } catch (const EkvOpenSSLException& error) {
        EXPECT_EQ(error.Message(), kvOpenSSL::ErrorText(oldest));
        EXPECT_NE(error.Message().find("system library"), std::string::npos) << error.Message();
    }
    EXPECT_NE(api::ERR_get_error(), 0u) << "the second error stays queued";
    EXPECT_EQ(api::ERR_get_error(), 0u);
}

TEST(kvOpenSSL3API, ReceiveTimeoutIsSplitIntoSecondsAndMicroseconds) {
    kvOpenSSL::InitOpenSSL();
    // A datagram BIO over a UDP socket applies the time-out to the socket.
    auto datagramMethod = reinterpret_cast<const BIO_METHOD* (*)()>(api::CryptoLib().GetAddress("BIO_s_datagram"));
    ASSERT_NE(datagramMethod, nullptr);
    int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socket, 0);
    api::TOpenSSLPtr<BIO, api::BIO_free> bio(api::BIO_new(datagramMethod()));
    api::BIO_ctrl(bio.get(), BIO_C_SET_FD, BIO_NOCLOSE, &socket);

    api::BIO_set_recv_timeout(bio.get(), 2500);
    timeval value{};
    socklen_t length = sizeof(value);
    ASSERT_EQ(::getsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &value, &length), 0);
    EXPECT_EQ(value.tv_sec, 2);
    EXPECT_EQ(value.tv_usec, 500000);
    ::close(socket);
}

TEST(kvOpenSSL3API, MemoryBioDataIsReadThroughTheMacroRoutine) {
    kvOpenSSL::InitOpenSSL();
    api::TOpenSSLPtr<BIO, api::BIO_free> bio(api::BIO_new(api::BIO_s_mem()));
    api::BIO_puts(bio.get(), "PEM text");
    char* data = nullptr;
    const long length = api::BIO_get_mem_data(bio.get(), &data);
    EXPECT_EQ(std::string(data, static_cast<size_t>(length)), "PEM text");
}

TEST(kvOpenSSL3API, KeyGeneratorsAnswerAKeyOrNothing) {
    kvOpenSSL::InitOpenSSL();
    struct Case {
        const char* Name;
        EVP_PKEY* (*Generate)();
        int Size; // EVP_PKEY_get_size of the key, 0 for none
    };
    const Case cases[] = {
        {"RSA 1024", [] { return api::GenerateRSAKey(1024); }, 128},
        {"RSA size refused", [] { return api::GenerateRSAKey(100); }, 0},
        {"RSA with exponent 3",
         [] {
             api::TOpenSSLPtr<BIGNUM, api::BN_free> exponent(api::BN_new());
             api::BN_set_word(exponent.get(), 3);
             return api::GenerateRSAKey(1024, exponent.get());
         },
         128},
        {"EC secp256k1", [] { return api::GenerateECKey(714); }, 72},
        {"EC unknown curve", [] { return api::GenerateECKey(0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        api::TOpenSSLPtr<EVP_PKEY, api::EVP_PKEY_free> key(c.Generate());
        EXPECT_EQ(key ? api::EVP_PKEY_get_size(key.get()) : 0, c.Size);
    }
    while (api::ERR_get_error() != 0) {
    }
}

TEST(kvOpenSSL3API, PasswordCallbackNeverGivesAPassword) {
    kvOpenSSL::InitOpenSSL();
    char buffer[64] = "unchanged";
    EXPECT_LT(api::NoPasswordCallback(buffer, sizeof(buffer), 0, nullptr), 1);
    EXPECT_STREQ(buffer, "unchanged");
}
