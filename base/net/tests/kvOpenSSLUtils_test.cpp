#include "base/net/kvOpenSSLUtils.h"

#include "base/net/tests/kvTlsTesting.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace api = kvOpenSSL3API;
using kvtest::ReadFile;
using kvtest::RunOpenSSL;
using kvtest::WriteFile;

namespace {

using api::TCertPtr;
using api::TKeyPtr;
using api::TReqPtr;

const char* const FullConfiguration = "[req]\n"
                                      "Serial=4660\n"
                                      "Days=30\n"
                                      "emailAddress=pki@example.com\n"
                                      "distinguished_name=dn\n"
                                      "req_extensions=v3_ca\n"
                                      "[dn]\n"
                                      "CN=TST-0001\n"
                                      "O=Example Trading\n"
                                      "C=SA\n"
                                      "OU=Main Branch\n"
                                      "[v3_ca]\n"
                                      "basicConstraints=critical,CA:FALSE\n"
                                      "keyUsage=digitalSignature\n"
                                      "[v3_req]\n"
                                      "keyUsage=nonRepudiation,digitalSignature,keyEncipherment\n"
                                      "[alt_names]\n"
                                      "SN=1-ERP|2-1.0|3-0001\n"
                                      "UID=310000000000003\n"
                                      "title=1100\n"
                                      "registeredAddress=Main Street\n"
                                      "businessCategory=Retail\n";

void Configure(TsslConfig& config, const std::string& text) {
    TStringList lines;
    lines.SetText(text);
    config.SetStrings(lines);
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
    const size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first);
}

mode_t FileMode(const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// The results of MakeCertReq in files of the temp dir.
struct ResultFiles {
    std::string Cer, Csr, PrvKey, PubKey;
};

ResultFiles WriteResults(const kvtest::TempDir& dir, const TsslConfig& config) {
    ResultFiles files{dir.File("r.cer"), dir.File("r.csr"), dir.File("r.key"), dir.File("r.pub")};
    WriteFile(files.Cer, config.ReadString("Result", "Cer", ""));
    WriteFile(files.Csr, config.ReadString("Result", "Csr", ""));
    WriteFile(files.PrvKey, config.ReadString("Result", "PrvKey", ""));
    WriteFile(files.PubKey, config.ReadString("Result", "PubKey", ""));
    return files;
}

std::string RequestText(const std::string& file) {
    return RunOpenSSL({"req", "-in", file, "-verify", "-noout", "-text"});
}

std::string CertificateText(const std::string& file) {
    return RunOpenSSL({"x509", "-in", file, "-noout", "-text"});
}

// Exit code of `openssl x509 -checkend` for the given days from now.
int CheckEnd(const std::string& certificate, int days) {
    kvtest::OpenSSLProcess tool({"x509", "-in", certificate, "-noout", "-checkend", std::to_string(days * 86400)});
    tool.CloseInput();
    return tool.Wait(30000);
}

std::string AsHex(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Upper-case hex bytes joined by colons, as openssl prints key identifiers.
std::string KeyIdText(const TBytes& bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        if (!text.empty()) text += ':';
        text += AsHex(std::string(1, static_cast<char>(byte)));
    }
    return text;
}

int StackCount(const void* stack) {
    return api::OPENSSL_sk_num(static_cast<const OPENSSL_STACK*>(stack));
}

} // namespace

TEST(kvOpenSSLUtils, RequestCarriesTheConfiguredNamesAndTheTemplate) {
    kvtest::TempDir dir;
    TsslConfig config;
    Configure(config, FullConfiguration);
    ASSERT_TRUE(kvOpenSSLUtils::MakeCertReq(config));
    const ResultFiles files = WriteResults(dir, config);

    const std::string request = RequestText(files.Csr);
    for (const char* part : {
             "verify OK",
             "Subject: CN = TST-0001, O = Example Trading, C = SA, OU = Main Branch, emailAddress = pki@example.com\n",
             "ASN1 OID: secp256k1",
             "Digital Signature, Non Repudiation, Key Encipherment",
             "Signature Algorithm: ecdsa-with-SHA256",
         }) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(Contains(request, part)) << request;
    }
    // The lines of alt_names are the attributes of one directory name.
    EXPECT_EQ(LineAfter(request, "X509v3 Subject Alternative Name:"),
              "DirName:/SN=1-ERP|2-1.0|3-0001/UID=310000000000003/title=1100/registeredAddress=Main "
              "Street/businessCategory=Retail");
    EXPECT_EQ(LineAfter(request, "1.3.6.1.4.1.311.20.2:"), "..TSTZATCACodeSigning");
    EXPECT_TRUE(
        Contains(RunOpenSSL({"asn1parse", "-in", files.Csr}), "[HEX DUMP]:1313" + AsHex("TSTZATCACodeSigning")));

    const std::string publicKey = ReadFile(files.PubKey);
    EXPECT_EQ(RunOpenSSL({"req", "-in", files.Csr, "-noout", "-pubkey"}), publicKey);
    EXPECT_EQ(RunOpenSSL({"x509", "-in", files.Cer, "-noout", "-pubkey"}), publicKey);
    EXPECT_EQ(RunOpenSSL({"pkey", "-in", files.PrvKey, "-pubout"}), publicKey);
    EXPECT_EQ(ReadFile(files.PrvKey).rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);
}

TEST(kvOpenSSLUtils, CertificateCarriesSerialValidityAndExtensions) {
    kvtest::TempDir dir;
    TsslConfig config;
    Configure(config, FullConfiguration);
    ASSERT_TRUE(kvOpenSSLUtils::MakeCertReq(config));
    const ResultFiles files = WriteResults(dir, config);

    const std::string text = CertificateText(files.Cer);
    for (const char* part : {
             "Version: 3 (0x2)",
             "Serial Number: 4660 (0x1234)",
             "Subject: emailAddress = pki@example.com, CN = TST-0001, O = Example Trading, C = SA, OU = Main Branch\n",
             "Issuer: emailAddress = pki@example.com, CN = TST-0001, O = Example Trading, C = SA, OU = Main Branch\n",
             "ASN1 OID: secp256k1",
             "X509v3 Basic Constraints: critical\n                CA:FALSE\n",
             "X509v3 Key Usage: \n                Digital Signature\n",
             "Signature Algorithm: ecdsa-with-SHA256",
         }) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(Contains(text, part)) << text;
    }
    // The key identifier is the SHA-1 of the public key's bits (the last 65
    // bytes of the SubjectPublicKeyInfo: the uncompressed point).
    RunOpenSSL({"pkey", "-pubin", "-in", files.PubKey, "-outform", "DER", "-out", dir.File("r.der")});
    const std::string der = ReadFile(dir.File("r.der"));
    ASSERT_GT(der.size(), 65u);
    EXPECT_EQ(LineAfter(text, "X509v3 Subject Key Identifier:"),
              KeyIdText(kvOpenSSL::HashSHA1(der.substr(der.size() - 65))));
    EXPECT_EQ(CheckEnd(files.Cer, 29), 0);
    EXPECT_EQ(CheckEnd(files.Cer, 31), 1);
    EXPECT_TRUE(
        Contains(RunOpenSSL({"verify", "-no_check_time", "-partial_chain", "-CAfile", files.Cer, files.Cer}), ": OK"));
}

TEST(kvOpenSSLUtils, AConfigurationOfDaysAloneGivesEmptySubjects) {
    kvtest::TempDir dir;
    TsslConfig config;
    Configure(config, "[req]\nDays=30\n");
    ASSERT_TRUE(kvOpenSSLUtils::MakeCertReq(config));
    const ResultFiles files = WriteResults(dir, config);

    const std::string certificate = CertificateText(files.Cer);
    EXPECT_TRUE(Contains(certificate, "Serial Number: 0 (0x0)")) << certificate;
    EXPECT_TRUE(Contains(certificate, "Subject: \n")) << certificate;
    EXPECT_FALSE(Contains(certificate, "X509v3 extensions"));
    EXPECT_EQ(CheckEnd(files.Cer, 29), 0);
    EXPECT_EQ(CheckEnd(files.Cer, 31), 1);

    const std::string request = RequestText(files.Csr);
    EXPECT_TRUE(Contains(request, "Subject: \n")) << request;
    EXPECT_FALSE(Contains(request, "Key Usage"));
    EXPECT_FALSE(Contains(request, "Subject Alternative Name"));
    EXPECT_EQ(LineAfter(request, "1.3.6.1.4.1.311.20.2:"), "..TSTZATCACodeSigning");
}

TEST(kvOpenSSLUtils, SubjectComesFromTheNamedSection) {
    kvtest::TempDir dir;
    TsslConfig config;
    Configure(config, "[REQ]\ndistinguished_name=dn\n[Dn]\ncn=x\nO=y\n");
    ASSERT_TRUE(kvOpenSSLUtils::MakeCertReq(config));
    const ResultFiles files = WriteResults(dir, config);
    EXPECT_TRUE(Contains(CertificateText(files.Cer), "Subject: CN = x, O = y\n"));
    EXPECT_TRUE(Contains(RequestText(files.Csr), "Subject: CN = x, O = y\n"));
}

TEST(kvOpenSSLUtils, FileFormWritesFourFilesTheKeyPrivate) {
    kvtest::TempDir dir;
    const std::string base = dir.File("device");
    WriteFile(base + ".private.pem", std::string(4000, 'x'));
    ::chmod((base + ".private.pem").c_str(), 0644);
    TsslConfig config;
    Configure(config, FullConfiguration);
    ASSERT_TRUE(kvOpenSSLUtils::MakeCertReq(base, config));

    EXPECT_FALSE(std::filesystem::exists(base));
    const struct {
        const char* Extension;
        const char* Key;
    } files[] = {{".cer", "Cer"}, {".csr", "Csr"}, {".private.pem", "PrvKey"}, {".public.pem", "PubKey"}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.Extension);
        EXPECT_EQ(ReadFile(base + file.Extension), config.ReadString("Result", file.Key, "?"));
    }
    EXPECT_EQ(FileMode(base + ".private.pem"), 0600u);
    RunOpenSSL({"pkey", "-in", base + ".private.pem", "-check", "-noout"});

    TsslConfig unwritable;
    Configure(unwritable, "[req]\nDays=1\n");
    EXPECT_THROW(kvOpenSSLUtils::MakeCertReq(dir.File("none/device"), unwritable), EFCreateError);
}

TEST(kvOpenSSLUtils, EveryRequestGetsANewKeyAndTheTemplate) {
    TsslConfig first, second;
    Configure(first, FullConfiguration);
    Configure(second, FullConfiguration);
    ASSERT_TRUE(kvOpenSSLUtils::MakeCertReq(first));
    ASSERT_TRUE(kvOpenSSLUtils::MakeCertReq(second));
    EXPECT_NE(first.ReadString("Result", "PubKey", ""), second.ReadString("Result", "PubKey", ""));
    kvtest::TempDir dir;
    for (const TsslConfig* config : {&first, &second}) {
        const ResultFiles files = WriteResults(dir, *config);
        EXPECT_EQ(LineAfter(RequestText(files.Csr), "1.3.6.1.4.1.311.20.2:"), "..TSTZATCACodeSigning");
    }
}

TEST(kvOpenSSLUtils, AltNamesOfADirectoryNameLeaveUnknownAttributesOut) {
    TStringList lines;
    lines.SetText("CN=kept\nNoSuchAttribute=x\nno equals sign\n=no name\nO=also kept\n");
    std::vector<TSSLStackData> data{{"stale", nullptr, nullptr}};
    kvOpenSSL::TGeneralNamesPtr names(kvOpenSSLUtils::BuildAltStack(GEN_DIRNAME, lines, data));
    ASSERT_TRUE(names);
    ASSERT_EQ(StackCount(names.get()), 1);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].Name, "CN=kept");
    EXPECT_EQ(data[1].Name, "O=also kept");
    EXPECT_EQ(data[0].Gen, data[1].Gen);
    EXPECT_EQ(data[0].Gen->type, GEN_DIRNAME);
    EXPECT_EQ(data[0].ASN, nullptr);
}

TEST(kvOpenSSLUtils, AltNamesOfTextTypesHoldTheLines) {
    TStringList lines;
    lines.SetText("a.example\nb.example\n");
    std::vector<TSSLStackData> data;
    kvOpenSSL::TGeneralNamesPtr names(kvOpenSSLUtils::BuildAltStack(GEN_DNS, lines, data));
    ASSERT_EQ(StackCount(names.get()), 2);
    ASSERT_EQ(data.size(), 2u);
    for (size_t i = 0; i < data.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(data[i].Name, lines[static_cast<int32_t>(i)]);
        EXPECT_EQ(data[i].Gen->type, GEN_DNS);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data[i].ASN->data), data[i].ASN->length), data[i].Name);
    }
    // A type whose value is an object takes no lines.
    names.reset(kvOpenSSLUtils::BuildAltStack(GEN_RID, lines, data));
    EXPECT_EQ(StackCount(names.get()), 0);
    EXPECT_TRUE(data.empty());
}

TEST(kvOpenSSLUtils, SetStackReplacesTheAlternativeNames) {
    kvOpenSSL::InitOpenSSL();
    kvOpenSSL::TExtensionsPtr extensions(api::sk_X509_EXTENSION_new_null());
    TSSLStackHelper stack{extensions.get()};
    TStringList first, second;
    first.SetText("a.example\n");
    second.SetText("b.example\n");
    EXPECT_EQ(stack.SetStack(GEN_DNS, first), 1);
    EXPECT_EQ(stack.SetStack(GEN_DNS, second), 1);
    EXPECT_EQ(StackCount(stack.Self), 1);
    EXPECT_TRUE(stack.SetExt(NID_key_usage, "digitalSignature"));
    EXPECT_FALSE(stack.SetExt(NID_key_usage, ""));
    EXPECT_FALSE(stack.SetExt(NID_key_usage, "noSuchUsage"));
    EXPECT_EQ(StackCount(stack.Self), 2);
}

TEST(kvOpenSSLUtils, AddDirNameSANAddsOneDirectoryName) {
    kvtest::TempDir dir;
    TKeyPtr key(kvOpenSSL::GenerateEckey(714));
    struct Case {
        const char* What;
        std::vector<std::pair<int32_t, std::string>> Attributes;
        const char* Expected;
    } cases[] = {
        {"attributes",
         {{NID_surname, "1-ERP|2-1.0|3-0001"},
          {NID_userId, "310000000000003"},
          {NID_title, ""},
          {NID_businessCategory, "Retail"}},
         "DirName:/SN=1-ERP|2-1.0|3-0001/UID=310000000000003/businessCategory=Retail"},
        {"none", {}, "DirName:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TReqPtr request(api::X509_REQ_new());
        api::X509_REQ_set_pubkey(request.get(), key.get());
        kvOpenSSLUtils::AddDirNameSAN(request.get(), [&](const TBuildAltNamesProc& report) {
            for (const auto& [nid, value] : c.Attributes)
                report(nid, value);
        });
        ASSERT_GT(api::X509_REQ_sign(request.get(), key.get(), api::EVP_sha256()), 0);
        kvOpenSSL::CsrToFile(request.get(), dir.File("san.csr"));
        EXPECT_EQ(LineAfter(RequestText(dir.File("san.csr")), "X509v3 Subject Alternative Name:"), c.Expected);
    }

    TReqPtr request(api::X509_REQ_new());
    try {
        kvOpenSSLUtils::AddDirNameSAN(request.get(), [](const TBuildAltNamesProc& report) { report(99999, "x"); });
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "X509_NAME_add_entry_by_NID failed for NID 99999");
    }
}

TEST(kvOpenSSLUtils, MakeCertificateIsTheOlderSelfSignedCertificate) {
    kvtest::TempDir dir;
    const std::string certificate = dir.File("old.pem"), key = dir.File("old.key");
    ASSERT_TRUE(kvOpenSSLUtils::MakeCertificate(certificate, key, "Old Root", "Example", "SA", "", 2048, 9, 10));
    const std::string text = CertificateText(certificate);
    for (const char* part : {
             "Serial Number: 9 (0x9)",
             "Subject: CN = Old Root, O = Example, C = SA\n",
             "X509v3 Basic Constraints: critical\n                CA:TRUE\n",
             "X509v3 Key Usage: critical\n                Digital Signature, Certificate Sign, CRL Sign\n",
             "X509v3 Subject Key Identifier:",
         }) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(Contains(text, part)) << text;
    }
    EXPECT_FALSE(Contains(text, "Authority Key Identifier"));
    EXPECT_EQ(FileMode(key), 0600u);
    EXPECT_FALSE(std::filesystem::exists(dir.File("old.csr")));
    EXPECT_EQ(CheckEnd(certificate, 9), 0);
    EXPECT_EQ(CheckEnd(certificate, 11), 1);

    // Steps other than key, certificate and signature are not examined: a
    // country OpenSSL refuses is left out, a key file that cannot be opened
    // is skipped.
    ASSERT_TRUE(
        kvOpenSSLUtils::MakeCertificate(certificate, dir.File("none/k.pem"), "Other", "", "Saudi", "", 2048, 1, 1));
    EXPECT_TRUE(Contains(CertificateText(certificate), "Subject: CN = Other\n"));
    X509* made = nullptr;
    EVP_PKEY* madeKey = nullptr;
    EXPECT_FALSE(kvOpenSSLUtils::MakeCertificate(made, madeKey, "x", "", "", "", 100, 1, 1));
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(madeKey, nullptr);
}

TEST(kvOpenSSLUtils, MakeCertificateNamesItsHostsForTLSClients) {
    kvtest::TempDir dir;
    const std::string certificate = dir.File("host.pem"), key = dir.File("host.key");
    ASSERT_TRUE(kvOpenSSLUtils::MakeCertificate(certificate, key, "Host", "", "", "", 2048, 1, 10,
                                                {"files.example.org", "127.0.0.1", "::1"}));
    const std::string text = CertificateText(certificate);
    EXPECT_TRUE(Contains(text,
                         "X509v3 Subject Alternative Name: \n"
                         "                DNS:files.example.org, IP Address:127.0.0.1, IP Address:0:0:0:0:0:0:0:1\n"))
        << text;
    // openssl's own host check, as a TLS client makes it.
    const auto verified = [&](const std::string& Host) {
        kvtest::OpenSSLProcess tool({"verify", "-CAfile", certificate, "-verify_hostname", Host, certificate});
        tool.CloseInput();
        return tool.Wait(30000);
    };
    EXPECT_EQ(verified("files.example.org"), 0);
    EXPECT_NE(verified("other.example.org"), 0);
}

TEST(kvOpenSSLUtils, SubjectAltNameText) {
    const struct {
        std::vector<std::string> Names;
        std::string Text;
    } cases[] = {
        {{}, ""},
        {{"localhost", "127.0.0.1"}, "DNS:localhost,IP:127.0.0.1"},
        {{"::1", "fe80::1"}, "IP:::1,IP:fe80::1"},
        {{"", "a b", "x,IP:1.2.3.4", "host\n", "ok.example"}, "DNS:ok.example"},
        {{"999.1.1.1"}, "DNS:999.1.1.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(kvOpenSSLUtils::SubjectAltNameText(c.Names), c.Text);
    }
}

TEST(kvOpenSSLUtils, ConfigurationListsItsAlternativeNames) {
    TsslConfig config;
    Configure(config, "[Alt_Names]\nCN=a\nO=b\n");
    const std::unique_ptr<TStringList> names = config.AltNames();
    ASSERT_TRUE(names);
    EXPECT_EQ(names->ToStringArray(), (std::vector<std::string>{"CN=a", "O=b"}));
    TsslConfig empty;
    ASSERT_TRUE(empty.AltNames());
    EXPECT_EQ(empty.AltNames()->Count(), 0);
    EXPECT_TRUE(empty.FileName().empty());
    empty.UpdateFile();
}
