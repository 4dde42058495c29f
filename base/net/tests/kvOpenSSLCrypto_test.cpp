// Hashes, keys and certificate requests of kvOpenSSL, checked against the
// openssl command-line tool.

#include "base/net/kvOpenSSL.h"

#include "base/net/tests/kvTlsTesting.h"
#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace api = kvOpenSSL3API;
using kvtest::ReadFile;
using kvtest::RunOpenSSL;
using kvtest::WriteFile;

namespace {

using api::TCertPtr;
using api::TKeyPtr;
using api::TReqPtr;

std::string Hex(const TBytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string Text(const TBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The lower-case hex digest `openssl dgst` gives of the file.
std::string ToolDigest(const std::string& algorithm, const std::string& file) {
    const std::string output = RunOpenSSL({"dgst", "-" + algorithm, "-r", file});
    return output.substr(0, output.find(' '));
}

// Base64 of the file by `openssl base64`, on one line.
std::string ToolBase64(const std::string& file) {
    return Trimmed(RunOpenSSL({"base64", "-A", "-in", file}));
}

mode_t FileMode(const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The line after the line that holds label, trimmed.
std::string LineAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return {};
    const size_t start = text.find('\n', at) + 1;
    std::string line = text.substr(start, text.find('\n', start) - start);
    return line.substr(line.find_first_not_of(' '));
}

using THashFunction = TBytes (*)(std::string_view);
using THashOfPointer = TBytes (*)(const void*, uint64_t);

struct HashCase {
    const char* Tool;
    THashFunction Hash;
    THashOfPointer HashOfPointer;
    size_t Size;
};

const HashCase HashCases[] = {
    {"sha256", &kvOpenSSL::HashSHA256, &kvOpenSSL::HashSHA256, 32},
    {"sha1", &kvOpenSSL::HashSHA1, &kvOpenSSL::HashSHA1, 20},
    {"md5", &kvOpenSSL::HashMD5, &kvOpenSSL::HashMD5, 16},
};

std::string BinaryData(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7919 + 13) & 0xFF);
    return data;
}

// Fd 0 reads from a pipe holding a text while the object lives, so that a
// password prompt falling back to the standard input would take it.
class StdinFeed {
public:
    explicit StdinFeed(const std::string& text) {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        kvtest::Fd readEnd(pipe[0]);
        FWriteEnd.Reset(pipe[1]);
        if (::write(FWriteEnd.Get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("write");
        FSaved.Reset(::dup(0));
        ::dup2(readEnd.Get(), 0);
    }
    ~StdinFeed() { ::dup2(FSaved.Get(), 0); }
    // What nobody has read from the pipe.
    std::string Unread() {
        ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = ::read(0, buffer, sizeof(buffer))) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }

private:
    kvtest::Fd FWriteEnd, FSaved;
};

// Runs check on a thread; false when it does not end within the time (the
// thread is then left behind, blocked). A thread that ends is joined, so that
// OpenSSL frees its per-thread state before the process ends.
template <typename Check> bool EndsWithin(std::chrono::seconds time, Check check) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread thread([done, check] {
        check();
        done->set_value();
    });
    if (ended.wait_for(time) != std::future_status::ready) {
        thread.detach();
        return false;
    }
    thread.join();
    return true;
}

} // namespace

TEST(kvOpenSSLCrypto, DigestsMatchTheOpenSSLTool) {
    kvtest::TempDir dir;
    const std::string inputs[] = {"", "abc", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", BinaryData(100003)};
    for (const HashCase& hash : HashCases)
        for (const std::string& input : inputs) {
            SCOPED_TRACE(std::string(hash.Tool) + " of " + std::to_string(input.size()) + " bytes");
            const std::string file = dir.File("data");
            WriteFile(file, input);
            const TBytes digest = hash.Hash(input);
            EXPECT_EQ(digest.size(), hash.Size);
            EXPECT_EQ(Hex(digest), ToolDigest(hash.Tool, file));
            EXPECT_EQ(hash.HashOfPointer(input.data(), input.size()), digest);
        }
}

TEST(kvOpenSSLCrypto, DigestOfEmptyInputIsTheEmptyMessage) {
    EXPECT_EQ(Hex(kvOpenSSL::HashSHA256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(kvOpenSSL::HashSHA256(nullptr, 0)),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex(kvOpenSSL::HashMD5("")), "d41d8cd98f00b204e9800998ecf8427e");
    // A context left by one digest does not leak into the next.
    kvOpenSSL::HashSHA1("first");
    EXPECT_EQ(Hex(kvOpenSSL::HashSHA1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(kvOpenSSLCrypto, ThreadsDigestWithTheirOwnContexts) {
    std::vector<std::string> data;
    std::vector<TBytes> expected;
    for (int i = 0; i < 24; ++i) {
        data.push_back(BinaryData(1000 + i * 37));
        const HashCase& hash = HashCases[i % 3];
        expected.push_back(hash.Hash(data.back()));
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                const size_t i = static_cast<size_t>(t + round) % data.size();
                if (HashCases[i % 3].Hash(data[i]) != expected[i]) ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(kvOpenSSLCrypto, HmacMatchesTheOpenSSLTool) {
    kvtest::TempDir dir;
    struct Case {
        std::string Key, Data;
    } cases[] = {
        {"key", "The quick brown fox jumps over the lazy dog"},
        {"secret", ""},                            // the MAC of the empty message
        {"", "abc"},                               // an empty key is a key of no bytes
        {std::string(100, 'k'), BinaryData(5000)}, // a key longer than a block is hashed first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key of " + std::to_string(c.Key.size()) + " bytes, data of " + std::to_string(c.Data.size()));
        const std::string data = dir.File("data"), mac = dir.File("mac");
        WriteFile(data, c.Data);
        RunOpenSSL({"dgst", "-sha256", "-hmac", c.Key, "-binary", "-out", mac, data});
        const TBytes result = kvOpenSSL::HmacSHA256(c.Key, c.Data);
        EXPECT_EQ(Text(result), ReadFile(mac));
        const TBytes key(c.Key.begin(), c.Key.end()), bytes(c.Data.begin(), c.Data.end());
        EXPECT_EQ(kvOpenSSL::HmacSHA256(key, bytes), result);

        const std::string base64 = kvOpenSSL::HmacSHA256Base64(c.Key, c.Data);
        EXPECT_EQ(base64.size(), 44u);
        EXPECT_EQ(base64, ToolBase64(mac));
        EXPECT_EQ(kvOpenSSL::HmacSHA256Base64(key, bytes), base64);
    }
}

// RFC 4231's HMAC-SHA-256 vectors (cases 1-4, 6, 7) in an order that goes back
// to keys used before, switches between keys of one length, and repeats a key
// longer than a block: every MAC is that of its own key, whatever the thread
// computed before.
TEST(kvOpenSSLCrypto, HmacFollowsTheKeyOfEachCall) {
    std::string counting;
    for (char c = 1; c <= 25; ++c)
        counting += c;
    struct Vector {
        std::string Key, Data, Mac;
    };
    const Vector vectors[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {counting, std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
         "hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    const size_t order[] = {0, 0, 1, 0, 2, 0, 2, 3, 3, 1, 4, 5, 4, 5, 0};
    for (const size_t i : order) {
        SCOPED_TRACE("vector " + std::to_string(i));
        EXPECT_EQ(Hex(kvOpenSSL::HmacSHA256(vectors[i].Key, vectors[i].Data)), vectors[i].Mac);
    }
    // A key that the one before begins with, and the empty key after a long one.
    const TBytes jefe = kvOpenSSL::HmacSHA256("Jefe", "abc");
    EXPECT_NE(kvOpenSSL::HmacSHA256("Jef", "abc"), jefe);
    EXPECT_EQ(kvOpenSSL::HmacSHA256("Jefe", "abc"), jefe);
    const TBytes empty = kvOpenSSL::HmacSHA256("", "abc");
    (void)kvOpenSSL::HmacSHA256(std::string(200, 'k'), "abc");
    EXPECT_EQ(kvOpenSSL::HmacSHA256("", "abc"), empty);
    EXPECT_EQ(kvOpenSSL::HmacSHA256(TBytes{}, TBytes{'a', 'b', 'c'}), empty);
}

TEST(kvOpenSSLCrypto, ThreadsMacWithTheirOwnKeys) {
    std::vector<std::string> keys, data;
    std::vector<TBytes> expected;
    for (int i = 0; i < 12; ++i) {
        keys.push_back("key " + std::to_string(i % 5));
        data.push_back(BinaryData(40 + i * 13));
        expected.push_back(kvOpenSSL::HmacSHA256(keys.back(), data.back()));
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 300; ++round) {
                const size_t i = static_cast<size_t>(t * 7 + round / (t + 1)) % data.size();
                if (kvOpenSSL::HmacSHA256(keys[i], data[i]) != expected[i]) ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Digests of a generated file of a few MB, as sha256sum and md5sum give them.
TEST(kvOpenSSLCrypto, DigestsMatchSha256sumAndMd5sum) {
    kvtest::TempDir dir;
    const std::string content = BinaryData((size_t{3} << 20) + 12345);
    const std::string file = dir.File("data.bin");
    WriteFile(file, content);
    struct Tool {
        const char* Name;
        TBytes (*Hash)(std::string_view);
        size_t HexSize;
    };
    const Tool tools[] = {{"sha256sum", &kvOpenSSL::HashSHA256, 64}, {"md5sum", &kvOpenSSL::HashMD5, 32}};
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.Name);
        int status = -1;
        const std::string output = kvtest::RunTool({tool.Name, "-b", file}, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(Hex(tool.Hash(content)), output.substr(0, tool.HexSize));
    }
}

TEST(kvOpenSSLCrypto, Base64PadsEachGroupToFourCharacters) {
    const uint8_t bytes[] = {1, 2, 3};
    struct Case {
        int32_t Length;
        const char* Expected;
    } cases[] = {{0, ""}, {1, "AQ=="}, {2, "AQI="}, {3, "AQID"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Length);
        EXPECT_EQ(kvOpenSSL::BioBase64Encode(bytes, c.Length), c.Expected);
    }
    kvtest::TempDir dir;
    const std::string data = BinaryData(3001);
    WriteFile(dir.File("data"), data);
    EXPECT_EQ(kvOpenSSL::BioBase64Encode(data.data(), static_cast<int32_t>(data.size())), ToolBase64(dir.File("data")));
}

TEST(kvOpenSSLCrypto, EcKeysAreOnSecp256k1) {
    kvtest::TempDir dir;
    TKeyPtr key(kvOpenSSL::GenerateEckey(714));
    const std::string keyFile = dir.File("ec.key"), publicFile = dir.File("ec.pub");
    kvOpenSSL::KeyToFile(key.get(), keyFile);
    kvOpenSSL::PublicKeyToFile(key.get(), publicFile);

    EXPECT_TRUE(Contains(RunOpenSSL({"pkey", "-in", keyFile, "-noout", "-text"}), "ASN1 OID: secp256k1"));
    EXPECT_TRUE(Contains(RunOpenSSL({"pkey", "-pubin", "-in", publicFile, "-noout", "-text"}), "ASN1 OID: secp256k1"));
    EXPECT_EQ(kvOpenSSL::KeyToString(key.get()), ReadFile(keyFile));
    EXPECT_EQ(kvOpenSSL::KeyToString(key.get()).rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);
    EXPECT_EQ(kvOpenSSL::PublicKeyToString(key.get()), ReadFile(publicFile));
    EXPECT_EQ(kvOpenSSL::PublicKeyToString(key.get()).rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u);

    TKeyPtr loaded(kvOpenSSL::LoadEckey(keyFile));
    EXPECT_EQ(api::EVP_PKEY_eq(loaded.get(), key.get()), 1);
    EXPECT_THROW(kvOpenSSL::GenerateEckey(0), EkvOpenSSLException);
}

TEST(kvOpenSSLCrypto, RsaKeysOfSelfSignedCertificates) {
    kvtest::TempDir dir;
    X509* certificate = nullptr;
    EVP_PKEY* key = nullptr;
    ASSERT_TRUE(kvOpenSSL::SelfSignedCert(certificate, key, "rsa", "", "", "", 2048, 1, 1));
    TCertPtr certificateOwner(certificate);
    TKeyPtr keyOwner(key);
    kvOpenSSL::KeyToFile(key, dir.File("rsa.key"));
    const std::string text = RunOpenSSL({"pkey", "-in", dir.File("rsa.key"), "-check", "-noout", "-text"});
    EXPECT_TRUE(Contains(text, "Private-Key: (2048 bit, 2 primes)")) << text;
    EXPECT_TRUE(Contains(text, "publicExponent: 65537 (0x10001)"));
    EXPECT_TRUE(Contains(text, "Key is valid"));
    // Any PEM private key loads.
    TKeyPtr loaded(kvOpenSSL::LoadEckey(dir.File("rsa.key")));
    EXPECT_EQ(api::EVP_PKEY_eq(loaded.get(), key), 1);
}

TEST(kvOpenSSLCrypto, EcdsaSignaturesVerifyWithTheOpenSSLTool) {
    kvtest::TempDir dir;
    TKeyPtr key(kvOpenSSL::GenerateEckey(714));
    const std::string privateKey = kvOpenSSL::KeyToString(key.get());
    kvOpenSSL::PublicKeyToFile(key.get(), dir.File("pub.pem"));
    const std::string digest = Text(kvOpenSSL::HashSHA256("invoice 42"));
    WriteFile(dir.File("digest"), digest);

    const auto verifies = [&](const std::string& signatureFile, const std::string& digestFile) {
        kvtest::OpenSSLProcess tool({"pkeyutl", "-verify", "-pubin", "-inkey", dir.File("pub.pem"), "-in", digestFile,
                                     "-sigfile", signatureFile});
        tool.CloseInput();
        return tool.Wait(30000) == 0 && Contains(tool.Output(), "Signature Verified Successfully");
    };

    const TBytes signature = kvOpenSSL::ECDSASign(digest, privateKey);
    ASSERT_FALSE(signature.empty());
    EXPECT_EQ(signature[0], 0x30); // a DER sequence of r and s
    WriteFile(dir.File("sig.der"), Text(signature));
    EXPECT_TRUE(verifies(dir.File("sig.der"), dir.File("digest")));
    // The digest is signed as given: another digest does not verify.
    WriteFile(dir.File("other"), Text(kvOpenSSL::HashSHA256("invoice 43")));
    EXPECT_FALSE(verifies(dir.File("sig.der"), dir.File("other")));

    WriteFile(dir.File("sig.b64"), kvOpenSSL::ECDSASignBase64(digest, privateKey));
    RunOpenSSL({"base64", "-d", "-A", "-in", dir.File("sig.b64"), "-out", dir.File("sig2.der")});
    EXPECT_TRUE(verifies(dir.File("sig2.der"), dir.File("digest")));

    EXPECT_TRUE(kvOpenSSL::ECDSASign(digest, "not a key").empty());
    EXPECT_EQ(kvOpenSSL::ECDSASignBase64(digest, ""), "");
}

TEST(kvOpenSSLCrypto, EncryptedKeysAreRefusedWithoutReadingAPassword) {
    kvtest::TempDir dir;
    const std::string encrypted = dir.File("encrypted.key");
    RunOpenSSL({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:secp256k1", "-aes256", "-pass",
                "pass:secret", "-out", encrypted});
    {
        // The password on the standard input opens the key for the tool.
        kvtest::OpenSSLProcess tool({"pkey", "-in", encrypted, "-passin", "stdin", "-noout"});
        tool.Write("secret\n");
        tool.CloseInput();
        ASSERT_EQ(tool.Wait(30000), 0) << tool.Output();
    }

    StdinFeed stdinFeed("secret\n");
    // Shared with the thread, which may outlive the test when it blocks.
    struct Outcome {
        std::string LoadError;
        TBytes Signature{1};
    };
    auto outcome = std::make_shared<Outcome>();
    const std::string keyText = ReadFile(encrypted);
    const bool ended = EndsWithin(std::chrono::seconds(30), [outcome, encrypted, keyText] {
        try {
            TKeyPtr key(kvOpenSSL::LoadEckey(encrypted));
        } catch (const EkvOpenSSLException& e) {
            outcome->LoadError = e.Message();
        }
        outcome->Signature = kvOpenSSL::ECDSASign(Text(kvOpenSSL::HashSHA256("x")), keyText);
    });
    ASSERT_TRUE(ended) << "a key read waits for a password";
    EXPECT_EQ(outcome->LoadError.rfind("Error PEM_read_bio_PrivateKey:" + encrypted + " [", 0), 0u)
        << outcome->LoadError;
    EXPECT_TRUE(outcome->Signature.empty());
    EXPECT_EQ(stdinFeed.Unread(), "secret\n");
}

TEST(kvOpenSSLCrypto, PrivateKeyFilesAreTheOwnersAlone) {
    kvtest::TempDir dir;
    TKeyPtr key(kvOpenSSL::GenerateEckey(714));
    const std::string fresh = dir.File("fresh.key"), existing = dir.File("existing.key");
    WriteFile(existing, std::string(5000, 'x'));
    ::chmod(existing.c_str(), 0644);
    const mode_t oldMask = ::umask(0);
    kvOpenSSL::KeyToFile(key.get(), fresh);
    kvOpenSSL::KeyToFile(key.get(), existing);
    ASSERT_TRUE(kvOpenSSL::SelfSignedCert(dir.File("ca.pem"), dir.File("ca.key"), "ca", "", "", "", 2048, 1, 1));
    ::umask(oldMask);

    for (const std::string& file : {fresh, existing, dir.File("ca.key")}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(FileMode(file), 0600u);
        EXPECT_EQ(ReadFile(file).rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);
        // Nothing of what the file held before is left after the key's end
        // (a search for the filler's letters would also find them in the key's base64).
        const std::string text = ReadFile(file);
        const std::string end = "-----END PRIVATE KEY-----\n";
        EXPECT_TRUE(text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0)
            << text.substr(text.size() > 80 ? text.size() - 80 : 0);
    }
    // Only the keys: the certificate keeps the usual mode.
    EXPECT_EQ(FileMode(dir.File("ca.pem")), 0666u);
}

TEST(kvOpenSSLCrypto, LoadEckeyNamesTheFileItCannotRead) {
    kvtest::TempDir dir;
    const std::string missing = dir.File("missing.key"), garbage = dir.File("garbage.key");
    WriteFile(garbage, "no key here\n");
    try {
        kvOpenSSL::LoadEckey(missing);
        ADD_FAILURE();
    } catch (const EkvOpenSSLException& e) {
        EXPECT_EQ(e.Message(), "Key file not exist:" + missing);
    }
    try {
        kvOpenSSL::LoadEckey(garbage);
        ADD_FAILURE();
    } catch (const EkvOpenSSLException& e) {
        EXPECT_EQ(e.Message().rfind("Error PEM_read_bio_PrivateKey:" + garbage + " [", 0), 0u) << e.Message();
    }
}

TEST(kvOpenSSLCrypto, BioOutputGoesToTextStreamsAndFiles) {
    kvtest::TempDir dir;
    const TBIOWriteProc writeHello = [](BIO* bio) { api::BIO_write(bio, "hello\n", 6); };
    EXPECT_EQ(kvOpenSSL::BIOToString(writeHello), "hello\n");
    TBytesStream stream;
    kvOpenSSL::BIOToStream(writeHello, stream);
    EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().begin() + stream.Size()), "hello\n");
    kvOpenSSL::BIOToFile(writeHello, dir.File("hello.txt"));
    EXPECT_EQ(ReadFile(dir.File("hello.txt")), "hello\n");

    struct Case {
        const char* What;
        std::function<void()> Run;
        const char* Message;
    } cases[] = {
        {"nothing written", [] { kvOpenSSL::BIOToString([](BIO*) {}); }, "Error BIO_get_mem_data"},
        {"nothing streamed", [&] { kvOpenSSL::BIOToStream([](BIO*) {}, stream); }, "Error BIO_get_mem_data"},
        {"no folder", [&] { kvOpenSSL::BIOToFile(writeHello, dir.File("none/hello.txt")); }, "Error BIO_new_file"},
        {"no key folder", [&] { kvOpenSSL::KeyToFile(nullptr, dir.File("none/k.pem")); }, "Error BIO_new_file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            c.Run();
            ADD_FAILURE();
        } catch (const EkvOpenSSLException& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

namespace {

// A request of the given parts on a new secp256k1 key, in a PEM file.
std::string RequestFile(const kvtest::TempDir& dir, const TDNInfo& subject, const TAltNameEntries& names,
                        const TReqExtensions& extensions) {
    TKeyPtr key(kvOpenSSL::GenerateEckey(714));
    TReqPtr request(kvOpenSSL::CreateECCsr(subject, names, extensions, key.get()));
    const std::string file = dir.File("request.csr");
    kvOpenSSL::CsrToFile(request.get(), file);
    EXPECT_EQ(kvOpenSSL::CsrToString(request.get()), ReadFile(file));
    return file;
}

std::string AsHex(const std::string& text) {
    std::string hex = Hex(TBytes(text.begin(), text.end()));
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

} // namespace

TEST(kvOpenSSLCrypto, RequestCarriesDirectoryNameAndTemplateExtension) {
    kvtest::TempDir dir;
    const TDNInfo subject{.Cn = "TST-0001",
                          .O = "Example Trading",
                          .Ou = "Main Branch",
                          .C = "SA",
                          .State = "Riyadh",
                          .City = "Riyadh",
                          .Email = "pki@example.com"};
    TAltNameEntries names;
    names.Add(GEN_DIRNAME, TDirNames{{"SN", "1-ERP|2-1.0|3-0001"},
                                     {"UID", "310000000000003"},
                                     {"title", "1100"},
                                     {"registeredAddress", "Main Street"},
                                     {"businessCategory", "Retail"}});
    names.Add(GEN_DNS, "erp.example.com");
    names.Add(GEN_IPADD, "192.0.2.7");
    names.Add(GEN_EMAIL, "ops@example.com");
    TReqExtensions extensions;
    extensions.Add("1.3.6.1.4.1.311.20.2", "ASN1:PRINTABLESTRING:TSTZATCACodeSigning");
    extensions.Add(NID_key_usage, "digitalSignature, nonRepudiation");
    const std::string file = RequestFile(dir, subject, names, extensions);

    const std::string text = RunOpenSSL({"req", "-in", file, "-verify", "-noout", "-text"});
    for (const char* part : {
             "verify OK",
             "Version: 1 (0x0)",
             "Subject: C = SA, OU = Main Branch, O = Example Trading, CN = TST-0001, ST = Riyadh, L = Riyadh, "
             "emailAddress = pki@example.com",
             "ASN1 OID: secp256k1",
             "DirName:/SN=1-ERP|2-1.0|3-0001/UID=310000000000003/title=1100/registeredAddress=Main "
             "Street/businessCategory=Retail, DNS:erp.example.com, IP Address:192.0.2.7, email:ops@example.com",
             "Digital Signature, Non Repudiation",
             "Signature Algorithm: ecdsa-with-SHA256",
         }) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(Contains(text, part)) << text;
    }
    EXPECT_EQ(LineAfter(text, "1.3.6.1.4.1.311.20.2:"), "..TSTZATCACodeSigning");
    // The free extensions come before the names.
    EXPECT_LT(text.find("1.3.6.1.4.1.311.20.2:"), text.find("X509v3 Subject Alternative Name"));
    // The value is a PRINTABLESTRING (tag 0x13) of 19 characters.
    EXPECT_TRUE(Contains(RunOpenSSL({"asn1parse", "-in", file}), "[HEX DUMP]:1313" + AsHex("TSTZATCACodeSigning")));
}

TEST(kvOpenSSLCrypto, RequestSubjectLeavesEmptyFieldsOut) {
    kvtest::TempDir dir;
    TKeyPtr key(kvOpenSSL::GenerateEckey(714));
    TReqPtr request(kvOpenSSL::CreateECCsr({.Cn = "c", .O = "o", .Ou = "u", .State = "s", .City = "l"}, {}, key.get()));
    kvOpenSSL::CsrToFile(request.get(), dir.File("plain.csr"));
    const std::string text = RunOpenSSL({"req", "-in", dir.File("plain.csr"), "-verify", "-noout", "-text"});
    EXPECT_TRUE(Contains(text, "Subject: OU = u, O = o, CN = c, ST = s, L = l\n")) << text;
    EXPECT_TRUE(Contains(text, "Attributes:\n            (none)\n")) << text;
}

TEST(kvOpenSSLCrypto, AltNamesThatCannotBeBuiltAreLeftOut) {
    kvtest::TempDir dir;
    TAltNameEntries names;
    names.Add(GEN_DIRNAME, TDirNames{{"CN", "kept out"}, {"NoSuchAttribute", "x"}});
    names.Add(GEN_DNS, "");            // no value
    names.Add(GEN_RID, "1.2.3.4");     // a type that holds an object, not text
    names.Add(GEN_OTHERNAME, "other"); // likewise
    names.Add(GEN_DIRNAME, TDirNames{{"CN", "kept"}});
    names.Add(GEN_URI, "https://example.com/");
    const std::string file = RequestFile(dir, {.Cn = "n"}, names, {});
    const std::string text = RunOpenSSL({"req", "-in", file, "-verify", "-noout", "-text"});
    EXPECT_EQ(LineAfter(text, "X509v3 Subject Alternative Name:"), "DirName:/CN=kept, URI:https://example.com/")
        << text;
}

TEST(kvOpenSSLCrypto, RequestErrorsNameTheFailedStep) {
    TKeyPtr key(kvOpenSSL::GenerateEckey(714));
    TAltNameEntries badAddress;
    badAddress.Add(GEN_IPADD, "10.1.2");
    TReqExtensions unknownName, unknownNid;
    unknownName.Add("noSuchExtension", "x");
    unknownNid.Add(99999, "x");
    struct Case {
        const char* What;
        std::function<void()> Run;
        const char* Message;
    } cases[] = {
        {"country of three letters", [&] { kvOpenSSL::CreateECCsr({.C = "SAU"}, {}, key.get()); },
         "X509_NAME_add_entry_by_txt failed for C"},
        {"IP address not dotted IPv4", [&] { kvOpenSSL::CreateECCsr({.Cn = "n"}, badAddress, key.get()); },
         "Invalid IPv4 address format"},
        {"extension name", [&] { kvOpenSSL::CreateECCsr({}, {}, unknownName, key.get()); },
         "Error X509V3_EXT_nconf for noSuchExtension ["},
        {"extension number", [&] { kvOpenSSL::CreateECCsr({}, {}, unknownNid, key.get()); },
         "Error X509V3_EXT_nconf for NID 99999 ["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            c.Run();
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message().rfind(c.Message, 0), 0u) << e.Message();
        }
    }

    TReqPtr request(api::X509_REQ_new());
    TAltNameEntries names;
    names.Add(GEN_DNS, "a.example");
    EXPECT_FALSE(kvOpenSSL::AddSanToReq(nullptr, names));
    EXPECT_FALSE(kvOpenSSL::AddSanToReq(request.get(), {}));
    EXPECT_FALSE(kvOpenSSL::AddReqExtensions(request.get(), {}, {}));
    EXPECT_TRUE(kvOpenSSL::AddSanToReq(request.get(), names));
    EXPECT_EQ(kvOpenSSL::BuildSanStack({}), nullptr);
}

TEST(kvOpenSSLCrypto, SelfSignedCaCarriesTheCaExtensions) {
    kvtest::TempDir dir;
    const std::string certificate = dir.File("ca.pem"), key = dir.File("ca.key");
    ASSERT_TRUE(kvOpenSSL::SelfSignedCert(certificate, key, "Test Root", "Example", "SA", "PKI", 2048, 0x1234, 365));

    const std::string text = RunOpenSSL({"x509", "-in", certificate, "-noout", "-text"});
    for (const char* part : {
             "Version: 3 (0x2)",
             "Serial Number: 4660 (0x1234)",
             "Signature Algorithm: sha256WithRSAEncryption",
             "Issuer: CN = Test Root, O = Example, C = SA, OU = PKI\n",
             "Subject: CN = Test Root, O = Example, C = SA, OU = PKI\n",
             "Public-Key: (2048 bit)",
             "X509v3 Basic Constraints: critical\n                CA:TRUE\n",
             "X509v3 Key Usage: critical\n                Digital Signature, Certificate Sign, CRL Sign\n",
         }) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(Contains(text, part)) << text;
    }
    const std::string keyId = LineAfter(text, "X509v3 Subject Key Identifier:");
    EXPECT_EQ(keyId.size(), 59u); // 20 bytes: the SHA-1 of the public key
    EXPECT_EQ(LineAfter(text, "X509v3 Authority Key Identifier:"), keyId);

    EXPECT_TRUE(Contains(RunOpenSSL({"verify", "-CAfile", certificate, certificate}), ": OK"));
    // Valid for 365 days from now: still in 364 days, no longer in 366.
    RunOpenSSL({"x509", "-in", certificate, "-noout", "-checkend", std::to_string(364 * 86400)});
    kvtest::OpenSSLProcess expired({"x509", "-in", certificate, "-noout", "-checkend", std::to_string(366 * 86400)});
    expired.CloseInput();
    EXPECT_EQ(expired.Wait(30000), 1);

    // The request beside it: the certificate's subject and key.
    const std::string request =
        RunOpenSSL({"req", "-in", dir.File("ca.csr"), "-verify", "-noout", "-subject", "-pubkey"});
    EXPECT_TRUE(Contains(request, "subject=CN = Test Root, O = Example, C = SA, OU = PKI")) << request;
    EXPECT_TRUE(Contains(request, Trimmed(RunOpenSSL({"pkey", "-in", key, "-pubout"}))));
}

TEST(kvOpenSSLCrypto, SelfSignedCertLeavesTheCallersObjectsToTheCaller) {
    kvtest::TempDir dir;
    TKeyPtr given(kvOpenSSL::GenerateEckey(714));
    EVP_PKEY* key = given.get();
    X509* certificate = nullptr;
    ASSERT_TRUE(kvOpenSSL::SelfSignedCert(certificate, key, "ec", "", "", "", 0, 7, 2));
    TCertPtr made(certificate);
    EXPECT_EQ(key, given.get());
    api::TOpenSSLPtr<BIO, api::BIO_free> file(api::BIO_new_file(dir.File("ec.pem").c_str(), "w"));
    api::PEM_write_bio_X509(file.get(), certificate);
    file.reset();
    EXPECT_TRUE(Contains(RunOpenSSL({"x509", "-in", dir.File("ec.pem"), "-noout", "-text"}), "ASN1 OID: secp256k1"));

    // A step that fails frees only what the routine made.
    X509* none = nullptr;
    EXPECT_FALSE(kvOpenSSL::SelfSignedCert(none, key, "ec", "", "Saudi Arabia", "", 0, 7, 2));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(key, given.get());
    X509* givenCertificate = api::X509_new();
    TCertPtr givenOwner(givenCertificate);
    EVP_PKEY* noKey = nullptr;
    EXPECT_FALSE(kvOpenSSL::SelfSignedCert(givenCertificate, noKey, "rsa", "", "", "", 100, 1, 1)); // too short
    EXPECT_EQ(givenCertificate, givenOwner.get());
    EXPECT_EQ(noKey, nullptr);

    EXPECT_FALSE(kvOpenSSL::SelfSignedCert(dir.File("c.pem"), dir.File("none/k.pem"), "x", "", "", "", 2048, 1, 1));
    EXPECT_FALSE(kvOpenSSL::SelfSignedCert(dir.File("none/c.pem"), dir.File("k.pem"), "x", "", "", "", 2048, 1, 1));
}
