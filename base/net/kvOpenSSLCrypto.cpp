// kvOpenSSL: hashes, keys and certificate requests.

#include "base/net/kvOpenSSL.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvLogs.h"
#include "platform/rtl/rtlScope.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>

namespace api = kvOpenSSL3API;

// Records and their array helpers

TDirName::TDirName(std::string AFieldName, std::string AValue)
    : FieldName(std::move(AFieldName)), Value(std::move(AValue)) {}

int32_t TDirNames::Add(const std::string& FieldName, const std::string& Value) {
    emplace_back(FieldName, Value);
    return static_cast<int32_t>(size());
}

TAltName::TAltName(int32_t ANameType, std::string AValue) : NameType(ANameType), Value(std::move(AValue)) {}

TAltName::TAltName(int32_t ANameType, TDirNames ADirNames) : NameType(ANameType), DirNames(std::move(ADirNames)) {}

int32_t TAltNameEntries::Add(int32_t ANameType, const std::string& AValue) {
    emplace_back(ANameType, AValue);
    return static_cast<int32_t>(size());
}

int32_t TAltNameEntries::Add(int32_t ANameType, const TDirNames& ADirs) {
    emplace_back(ANameType, ADirs);
    return static_cast<int32_t>(size());
}

TReqExtension::TReqExtension(int32_t ANid, std::string AValue) : Nid(ANid), Value(std::move(AValue)) {}

TReqExtension::TReqExtension(std::string AName, std::string AValue)
    : Name(std::move(AName)), Value(std::move(AValue)) {}

int32_t TReqExtensions::Add(int32_t ANid, const std::string& AValue) {
    emplace_back(ANid, AValue);
    return static_cast<int32_t>(size());
}

int32_t TReqExtensions::Add(const std::string& AName, const std::string& AValue) {
    emplace_back(AName, AValue);
    return static_cast<int32_t>(size());
}

namespace {

using api::TBIOPtr;
using api::TCertPtr;
using api::TKeyPtr;
using api::TReqPtr;
using TNamePtr = api::TOpenSSLPtr<X509_NAME, api::X509_NAME_free>;
using TGeneralNamePtr = api::TOpenSSLPtr<GENERAL_NAME, api::GENERAL_NAME_free>;
using TTimePtr = api::TOpenSSLPtr<ASN1_TIME, api::ASN1_TIME_free>;

using kvOpenSSL::TExtensionsPtr;
using kvOpenSSL::TGeneralNamesPtr;

// A plain EkvOpenSSLException; the errors OpenSSL queued for the failure are
// dropped, so that they do not show up in the thread's next error.
[[noreturn]] void RaisePlain(const std::string& Msg) {
    api::ERR_clear_error();
    kvOpenSSL::RaiseSSLError(Msg);
}

// Digests

enum TDigestKind : int { dkSHA256, dkSHA1, dkMD5 };

struct TDigestAlgorithm {
    const char* Name; // in messages, and the name OpenSSL fetches by
    size_t Size;
};

const TDigestAlgorithm DigestAlgorithms[] = {
    {"SHA256", 32},
    {"SHA1", 20},
    {"MD5", 16},
};

// The digests of one thread: per algorithm the fetched digest and one context
// that every digest of the algorithm on this thread reuses. Fetching once
// matters: a digest named through EVP_sha256() and the like is looked up in
// the provider tables again at every EVP_DigestInit_ex. Both go when the
// thread ends.
class TThreadDigests {
public:
    struct TItem {
        EVP_MD* Digest = nullptr;
        EVP_MD_CTX* Context = nullptr;
    };

    TThreadDigests() = default;
    TThreadDigests(const TThreadDigests&) = delete;
    TThreadDigests& operator=(const TThreadDigests&) = delete;
    ~TThreadDigests() {
        for (TItem& item : FItems) {
            if (item.Context != nullptr) api::EVP_MD_CTX_free(item.Context);
            if (item.Digest != nullptr) api::EVP_MD_free(item.Digest);
        }
    }

    TItem& Item(TDigestKind Kind) {
        TItem& item = FItems[Kind];
        if (item.Context != nullptr) return item;
        const TDigestAlgorithm& algorithm = DigestAlgorithms[Kind];
        if (item.Digest == nullptr) item.Digest = api::EVP_MD_fetch(nullptr, algorithm.Name, nullptr);
        if (item.Digest == nullptr)
            throw EkvOpenSSLException::CreateLastError(std::string("Error get digest ") + algorithm.Name);
        item.Context = api::EVP_MD_CTX_new();
        if (item.Context == nullptr) throw EkvOpenSSLException::CreateLastError("Error EVP_MD_CTX_new");
        return item;
    }

private:
    TItem FItems[std::size(DigestAlgorithms)];
};

thread_local TThreadDigests ThreadDigests;

[[noreturn, gnu::cold]] void RaiseDigestError(const char* Step, TDigestKind Kind) {
    throw EkvOpenSSLException::CreateLastError(std::string("Error ") + Step + " " + DigestAlgorithms[Kind].Name);
}

TBytes Digest(TDigestKind Kind, const void* Data, uint64_t Size) {
    kvOpenSSL::InitOpenSSL();
    TThreadDigests::TItem& item = ThreadDigests.Item(Kind);
    TBytes result(DigestAlgorithms[Kind].Size);
    if (api::EVP_DigestInit_ex(item.Context, item.Digest, nullptr) != 1) RaiseDigestError("EVP_DigestInit_ex", Kind);
    if (Data != nullptr && Size > 0 && api::EVP_DigestUpdate(item.Context, Data, Size) != 1)
        RaiseDigestError("EVP_DigestUpdate", Kind);
    unsigned int length = 0;
    if (api::EVP_DigestFinal_ex(item.Context, result.data(), &length) != 1)
        RaiseDigestError("EVP_DigestFinal_ex", Kind);
    return result;
}

// HMAC-SHA-256 of one thread: the fetched MAC and one context, kept for the
// thread's life. Most MACs a thread computes use the key of the one before
// (a token signer, a webhook check), so the context keeps its key schedule
// and a copy of the key: the same key again only restarts the context, which
// saves hashing the padded key twice per message. A different key is set
// afresh; the digest is named once, at the first key, since naming it fetches
// the digest again.
class TThreadHmac {
public:
    TThreadHmac() = default;
    TThreadHmac(const TThreadHmac&) = delete;
    TThreadHmac& operator=(const TThreadHmac&) = delete;
    ~TThreadHmac() {
        Reset();
        if (FMac != nullptr) api::EVP_MAC_free(FMac);
    }

    void Compute(const unsigned char* Key, size_t KeySize, const unsigned char* Data, uint64_t DataSize,
                 TBytes& Result) {
        // A context in an unknown state is never reused.
        const rtl::TScopeFail reset([this]() noexcept { Reset(); });
        Start(Key, KeySize);
        if (DataSize > 0 && api::EVP_MAC_update(FContext, Data, DataSize) != 1)
            throw EkvOpenSSLException::CreateLastError("Error EVP_MAC_update");
        size_t length = 0;
        if (api::EVP_MAC_final(FContext, Result.data(), &length, Result.size()) != 1)
            throw EkvOpenSSLException::CreateLastError("Error EVP_MAC_final");
        Result.resize(length);
    }

private:
    static constexpr size_t KeptKeySize = 128;

    // Compares every byte whatever the first difference, so that the time
    // taken tells nothing of how much of a key matched the kept one.
    // (CRYPTO_memcmp does the same a byte at a time, slower by far than this
    // loop, which the compiler widens.)
    static bool SameBytes(const unsigned char* A, const unsigned char* B, size_t Size) {
        unsigned char difference = 0;
        for (size_t i = 0; i < Size; ++i)
            difference |= A[i] ^ B[i];
        return difference == 0;
    }

    void Start(const unsigned char* Key, size_t KeySize) {
        if (FContext == nullptr) Create();
        if (FKeyed && KeySize == FKeySize && SameBytes(Key, FKey, KeySize)) {
            // A nil key keeps the key set before.
            if (api::EVP_MAC_init(FContext, nullptr, 0, nullptr) != 1)
                throw EkvOpenSSLException::CreateLastError("Error EVP_MAC_init");
            return;
        }
        ForgetKey();
        char digest[] = "SHA256";
        const OSSL_PARAM parameters[] = {
            {"digest", OSSL_PARAM_UTF8_STRING, digest, sizeof(digest), 0},
            {nullptr, 0, nullptr, 0, 0},
        };
        if (api::EVP_MAC_init(FContext, Key, KeySize, FDigestSet ? nullptr : parameters) != 1)
            throw EkvOpenSSLException::CreateLastError("Error EVP_MAC_init");
        FDigestSet = true;
        if (KeySize <= KeptKeySize) {
            std::copy_n(Key, KeySize, FKey);
            FKeySize = KeySize;
            FKeyed = true;
        }
    }

    void Create() {
        if (FMac == nullptr) FMac = api::EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        if (FMac == nullptr) throw EkvOpenSSLException::CreateLastError("Error EVP_MAC_fetch");
        FContext = api::EVP_MAC_CTX_new(FMac);
        if (FContext == nullptr) throw EkvOpenSSLException::CreateLastError("Error EVP_MAC_CTX_new");
        FDigestSet = false;
    }

    void ForgetKey() {
        if (FKeySize > 0) api::OPENSSL_cleanse(FKey, FKeySize);
        FKeySize = 0;
        FKeyed = false;
    }

    void Reset() {
        ForgetKey();
        if (FContext != nullptr) api::EVP_MAC_CTX_free(FContext);
        FContext = nullptr;
        FDigestSet = false;
    }

    EVP_MAC* FMac = nullptr; // kept across resets: fetching is the costly part
    EVP_MAC_CTX* FContext = nullptr;
    bool FDigestSet = false;
    bool FKeyed = false;
    size_t FKeySize = 0;
    unsigned char FKey[KeptKeySize] = {};
};

thread_local TThreadHmac ThreadHmac;

// Files

bool FileExists(const std::string& FileName) {
    std::error_code error;
    return std::filesystem::is_regular_file(FileName, error);
}

// Runs Proc on a file BIO that it frees; a nil BIO raises.
void WriteFileBIO(BIO* File, const TBIOWriteProc& Proc) {
    TBIOPtr file(File);
    if (!file) RaisePlain("Error BIO_new_file");
    Proc(file.get());
}

// The file name with its extension replaced (or added).
std::string ChangeFileExt(const std::string& FileName, const std::string& Extension) {
    return std::filesystem::path(FileName).replace_extension(Extension).string();
}

// Certificate requests

// A directory name of the attributes; nil when OpenSSL refuses one of them.
TNamePtr BuildDirName(const TDirNames& DirNames) {
    TNamePtr name(api::X509_NAME_new());
    if (!name) return nullptr;
    for (const TDirName& entry : DirNames)
        if (api::X509_NAME_add_entry_by_txt(name.get(), entry.FieldName.c_str(), MBSTRING_UTF8,
                                            reinterpret_cast<const unsigned char*>(entry.Value.c_str()), -1, -1,
                                            0) != 1) {
            api::ERR_clear_error();
            return nullptr;
        }
    return name;
}

// The general name of one entry; nil when it cannot be built.
GENERAL_NAME* BuildGeneralName(const TAltName& AltName) {
    TGeneralNamePtr gen(api::GENERAL_NAME_new());
    if (!gen) {
        kvLogs::WriteLn(lglInfo, "Error GENERAL_NAME_new");
        return nullptr;
    }
    if (AltName.NameType == GEN_DIRNAME) {
        TNamePtr name = BuildDirName(AltName.DirNames);
        if (!name) return nullptr;
        api::GENERAL_NAME_set0_value(gen.get(), GEN_DIRNAME, name.release());
        return gen.release();
    }
    if (!kvOpenSSL::IsTextNameType(AltName.NameType) || AltName.Value.empty()) return nullptr;
    api::TOpenSSLPtr<ASN1_IA5STRING, api::ASN1_IA5STRING_free> text(api::ASN1_IA5STRING_new());
    if (!text) return nullptr;
    std::string value = AltName.Value;
    if (AltName.NameType == GEN_IPADD) {
        const TBytes address = kvUtils::IPToBytes(value);
        value.assign(address.begin(), address.end());
    }
    if (api::ASN1_STRING_set(text.get(), value.data(), static_cast<int>(value.size())) != 1) return nullptr;
    api::GENERAL_NAME_set0_value(gen.get(), AltName.NameType, text.release());
    return gen.release();
}

// Appends the names as one subjectAltName extension (not critical) to the
// list, which is made when nil.
void AddSanExtension(TExtensionsPtr& Extensions, STACK_OF(GENERAL_NAME) * Names) {
    STACK_OF(X509_EXTENSION)* list = Extensions.release();
    const int result = api::X509V3_add1_i2d(&list, NID_subject_alt_name, Names, 0, X509V3_ADD_APPEND);
    Extensions.reset(list);
    if (result != 1) RaisePlain("Error X509V3_add1_i2d failed for SAN");
}

void AddExtensionsToReq(X509_REQ* Req, STACK_OF(X509_EXTENSION) * Extensions) {
    if (api::X509_REQ_add_extensions(Req, Extensions) != 1) RaisePlain("Error X509_REQ_add_extensions");
}

// The extension of one entry, made for the request.
X509_EXTENSION* MakeReqExtension(X509V3_CTX& Context, const TReqExtension& Extension) {
    if (!Extension.Name.empty()) {
        X509_EXTENSION* made =
            api::X509V3_EXT_nconf(nullptr, &Context, Extension.Name.c_str(), Extension.Value.c_str());
        if (made == nullptr) throw EkvOpenSSLException::CreateLastError("Error X509V3_EXT_nconf for " + Extension.Name);
        return made;
    }
    // A number OpenSSL has no name for is refused before it reaches nconf.
    const char* name = api::OBJ_nid2sn(Extension.Nid);
    X509_EXTENSION* made =
        name != nullptr ? api::X509V3_EXT_nconf(nullptr, &Context, name, Extension.Value.c_str()) : nullptr;
    if (made == nullptr)
        throw EkvOpenSSLException::CreateLastError("Error X509V3_EXT_nconf for NID " + std::to_string(Extension.Nid));
    return made;
}

// Self-signed certificates

const std::vector<TCertExtension>& SelfSignedExtensions() {
    static const std::vector<TCertExtension> extensions = {
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,cRLSign,digitalSignature,keyCertSign"},
        {NID_subject_key_identifier, "hash"},
        {NID_authority_key_identifier, "keyid:always"},
    };
    return extensions;
}

// A new RSA key of Bits bits with the public exponent 65537; nil on failure.
EVP_PKEY* NewRSAKey(int32_t Bits) {
    api::TOpenSSLPtr<BIGNUM, api::BN_free> exponent(api::BN_new());
    if (!exponent || api::BN_set_word(exponent.get(), RSA_F4) != 1) return nullptr;
    return api::GenerateRSAKey(Bits, exponent.get());
}

// Validity from now for Days days.
bool SetValidity(X509* Certificate, int32_t Days) {
    TTimePtr notBefore(api::X509_time_adj_ex(nullptr, 0, 0, nullptr));
    TTimePtr notAfter(api::X509_time_adj_ex(nullptr, Days, 0, nullptr));
    return notBefore && notAfter && api::X509_set1_notBefore(Certificate, notBefore.get()) == 1 &&
           api::X509_set1_notAfter(Certificate, notAfter.get()) == 1;
}

} // namespace

namespace kvOpenSSL {

// Digests

TBytes HashSHA256(const void* Data, uint64_t Size) {
    return Digest(dkSHA256, Data, Size);
}

TBytes HashSHA256(std::string_view S) {
    return Digest(dkSHA256, S.data(), S.size());
}

TBytes HashSHA1(const void* Data, uint64_t Size) {
    return Digest(dkSHA1, Data, Size);
}

TBytes HashSHA1(std::string_view S) {
    return Digest(dkSHA1, S.data(), S.size());
}

TBytes HashMD5(const void* Data, uint64_t Size) {
    return Digest(dkMD5, Data, Size);
}

TBytes HashMD5(std::string_view S) {
    return Digest(dkMD5, S.data(), S.size());
}

// HMAC and Base64

TBytes HmacSHA256(const void* Key, size_t KeySize, const void* Data, uint64_t DataSize) {
    InitOpenSSL();
    // OpenSSL takes a nil key as "keep the key set before": an empty key is
    // passed as a key of no bytes.
    static const unsigned char NoKey = 0;
    TBytes result(32);
    ThreadHmac.Compute(Key != nullptr ? static_cast<const unsigned char*>(Key) : &NoKey, KeySize,
                       static_cast<const unsigned char*>(Data), DataSize, result);
    return result;
}

TBytes HmacSHA256(const TBytes& Key, const TBytes& Data) {
    return HmacSHA256(Key.empty() ? nullptr : Key.data(), Key.size(), Data.empty() ? nullptr : Data.data(),
                      Data.size());
}

TBytes HmacSHA256(std::string_view Key, std::string_view Data) {
    return HmacSHA256(Key.data(), Key.size(), Data.data(), Data.size());
}

std::string HmacSHA256Base64(const TBytes& Key, const TBytes& Data) {
    const TBytes mac = HmacSHA256(Key, Data);
    return mac.empty() ? std::string() : BioBase64Encode(mac.data(), static_cast<int32_t>(mac.size()));
}

std::string HmacSHA256Base64(std::string_view Key, std::string_view Data) {
    const TBytes mac = HmacSHA256(Key, Data);
    return mac.empty() ? std::string() : BioBase64Encode(mac.data(), static_cast<int32_t>(mac.size()));
}

std::string BioBase64Encode(const void* Data, int32_t Len) {
    InitOpenSSL();
    if (Data == nullptr || Len <= 0) return {};
    // Four characters per started group of three bytes, and OpenSSL's NUL.
    std::string text(4 * ((static_cast<size_t>(Len) + 2) / 3) + 1, '\0');
    const int length = api::EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                            static_cast<const unsigned char*>(Data), Len);
    text.resize(static_cast<size_t>(std::max(length, 0)));
    return text;
}

// ECDSA

TBytes ECDSASign(std::string_view Data, const std::string& PrivateKey) {
    InitOpenSSL();
    if (PrivateKey.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
    TBIOPtr bio(api::BIO_new_mem_buf(PrivateKey.data(), static_cast<int>(PrivateKey.size())));
    if (!bio) return {};
    TKeyPtr key(api::PEM_read_bio_PrivateKey(bio.get(), nullptr, api::NoPasswordCallback, nullptr));
    TBytes result;
    if (key) {
        result.resize(static_cast<size_t>(std::max(api::EVP_PKEY_get_size(key.get()), 0)));
        size_t length = result.size();
        api::TOpenSSLPtr<EVP_PKEY_CTX, api::EVP_PKEY_CTX_free> pctx(api::EVP_PKEY_CTX_new(key.get(), nullptr));
        if (pctx && api::EVP_PKEY_sign_init(pctx.get()) == 1 &&
            api::EVP_PKEY_sign(pctx.get(), result.data(), &length, reinterpret_cast<const unsigned char*>(Data.data()),
                               Data.size()) == 1)
            result.resize(length);
        else
            result.clear();
    }
    // An empty result is the whole report of a failure.
    if (result.empty()) api::ERR_clear_error();
    return result;
}

std::string ECDSASignBase64(std::string_view Data, const std::string& PrivateKey) {
    const TBytes signature = ECDSASign(Data, PrivateKey);
    return BioBase64Encode(signature.data(), static_cast<int32_t>(signature.size()));
}

// BIO output

std::string MemBIOText(BIO* bio) {
    char* data = nullptr;
    const long length = api::BIO_get_mem_data(bio, &data);
    if (length <= 0 || data == nullptr) return {};
    return kvUtils::StringOf(data, length, kvUtils::SystemAnsiCodePage);
}

namespace {

// Runs Proc on a new memory BIO and hands its content to Take; raises when
// the BIO is not made or Proc wrote nothing.
template <typename Take> void WithMemoryBIO(const TBIOWriteProc& Proc, Take take) {
    InitOpenSSL();
    TBIOPtr mem(api::BIO_new(api::BIO_s_mem()));
    if (!mem) RaisePlain("Error BIO_new mem");
    Proc(mem.get());
    char* data = nullptr;
    const long length = api::BIO_get_mem_data(mem.get(), &data);
    if (length <= 0 || data == nullptr) RaisePlain("Error BIO_get_mem_data");
    take(mem.get(), data, length);
}

} // namespace

std::string BIOToString(const TBIOWriteProc& Proc) {
    std::string text;
    WithMemoryBIO(Proc, [&](BIO* bio, const char*, long) { text = MemBIOText(bio); });
    return text;
}

void BIOToStream(const TBIOWriteProc& Proc, TStream& Stream) {
    WithMemoryBIO(Proc, [&](BIO*, const char* data, long length) { Stream.WriteBuffer(data, length); });
}

void BIOToFile(const TBIOWriteProc& Proc, const std::string& FileName) {
    InitOpenSSL();
    WriteFileBIO(api::BIO_new_file(FileName.c_str(), "wb"), Proc);
}

BIO* NewPrivateFileBIO(const std::string& FileName) {
    InitOpenSSL();
    const int fd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return nullptr;
    // A file that was there keeps its mode on open: it is narrowed before a
    // byte of the key is written.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        ::close(fd);
        return nullptr;
    }
    BIO* bio = api::BIO_new_fd(fd, BIO_CLOSE);
    if (bio == nullptr) ::close(fd);
    return bio;
}

namespace {

void WritePrivateKey(BIO* bio, EVP_PKEY* Key) {
    api::PEM_write_bio_PrivateKey(bio, Key, nullptr, nullptr, 0, nullptr, nullptr);
}

} // namespace

std::string CsrToString(X509_REQ* Req) {
    return BIOToString([&](BIO* bio) { api::PEM_write_bio_X509_REQ(bio, Req); });
}

std::string KeyToString(EVP_PKEY* Key) {
    return BIOToString([&](BIO* bio) { WritePrivateKey(bio, Key); });
}

std::string PublicKeyToString(EVP_PKEY* Key) {
    return BIOToString([&](BIO* bio) { api::PEM_write_bio_PUBKEY(bio, Key); });
}

void CsrToFile(X509_REQ* Req, const std::string& FileName) {
    BIOToFile([&](BIO* bio) { api::PEM_write_bio_X509_REQ(bio, Req); }, FileName);
}

void KeyToFile(EVP_PKEY* Key, const std::string& FileName) {
    WriteFileBIO(NewPrivateFileBIO(FileName), [&](BIO* bio) { WritePrivateKey(bio, Key); });
}

void PublicKeyToFile(EVP_PKEY* Key, const std::string& FileName) {
    BIOToFile([&](BIO* bio) { api::PEM_write_bio_PUBKEY(bio, Key); }, FileName);
}

void X509SaveToFile(X509* Certificate, const std::string& FileName) {
    InitOpenSSL();
    TBIOPtr file(api::BIO_new_file(FileName.c_str(), "wb"));
    if (file) api::PEM_write_bio_X509(file.get(), Certificate);
    api::ERR_clear_error();
}

// Keys

EVP_PKEY* GenerateEckey(int32_t CurveNid) {
    InitOpenSSL();
    EVP_PKEY* key = api::GenerateECKey(CurveNid);
    if (key == nullptr) RaisePlain("Error EC_KEY_new_by_curve_name");
    return key;
}

EVP_PKEY* LoadEckey(const std::string& FileName) {
    InitOpenSSL();
    if (!FileExists(FileName)) RaisePlain("Key file not exist:" + FileName);
    TBIOPtr file(api::BIO_new_file(FileName.c_str(), "rb"));
    if (!file) throw EkvOpenSSLException::CreateLastError("Error reading file by BIO_new_file");
    // Never a prompt: an encrypted key fails here.
    EVP_PKEY* key = api::PEM_read_bio_PrivateKey(file.get(), nullptr, api::NoPasswordCallback, nullptr);
    if (key == nullptr) throw EkvOpenSSLException::CreateLastError("Error PEM_read_bio_PrivateKey:" + FileName);
    return key;
}

// Certificate requests

void AddNameEntry(X509_NAME* Name, const std::string& Field, const std::string& Value) {
    if (Name == nullptr || Value.empty()) return;
    if (api::X509_NAME_add_entry_by_txt(Name, Field.c_str(), MBSTRING_UTF8,
                                        reinterpret_cast<const unsigned char*>(Value.c_str()), -1, -1, 0) != 1) {
        api::ERR_clear_error();
        throw Exception("X509_NAME_add_entry_by_txt failed for " + Field);
    }
}

bool IsTextNameType(int32_t NameType) {
    return NameType == GEN_EMAIL || NameType == GEN_DNS || NameType == GEN_URI || NameType == GEN_IPADD;
}

STACK_OF(GENERAL_NAME) * BuildSanStack(const TAltNameEntries& AltNames) {
    if (AltNames.empty()) return nullptr;
    InitOpenSSL();
    TGeneralNamesPtr names(api::sk_GENERAL_NAME_new_null());
    if (!names) RaisePlain("Error sk_GENERAL_NAME_new_null");
    for (const TAltName& altName : AltNames) {
        TGeneralNamePtr gen(BuildGeneralName(altName));
        if (gen && api::sk_GENERAL_NAME_push(names.get(), gen.get()) > 0) gen.release();
    }
    return names.release();
}

bool AddSanToReq(X509_REQ* Req, const TAltNameEntries& AltNames) {
    if (Req == nullptr) return false;
    TGeneralNamesPtr names(BuildSanStack(AltNames));
    if (!names) return false;
    TExtensionsPtr extensions;
    AddSanExtension(extensions, names.get());
    AddExtensionsToReq(Req, extensions.get());
    return true;
}

bool AddReqExtensions(X509_REQ* Req, const TAltNameEntries& AltNames, const TReqExtensions& Extensions) {
    if (Req == nullptr || (AltNames.empty() && Extensions.empty())) return false;
    InitOpenSSL();
    TExtensionsPtr extensions(api::sk_X509_EXTENSION_new_null());
    if (!extensions) RaisePlain("Error sk_X509_EXTENSION_new_null");

    if (!Extensions.empty()) {
        X509V3_CTX context{};
        api::X509V3_set_ctx_nodb(&context);
        api::X509V3_set_ctx(&context, nullptr, nullptr, Req, nullptr, 0);
        for (const TReqExtension& extension : Extensions) {
            X509_EXTENSION* made = MakeReqExtension(context, extension);
            if (api::sk_X509_EXTENSION_push(extensions.get(), made) <= 0) {
                api::X509_EXTENSION_free(made);
                RaisePlain("Error sk_X509_EXTENSION_push");
            }
        }
    }
    if (!AltNames.empty()) {
        TGeneralNamesPtr names(BuildSanStack(AltNames));
        if (!names) RaisePlain("Error BuildSanStack");
        AddSanExtension(extensions, names.get());
    }
    AddExtensionsToReq(Req, extensions.get());
    return true;
}

X509_REQ* CreateECCsr(const TDNInfo& DNInfo, const TAltNameEntries& AltNames, const TReqExtensions& Extensions,
                      EVP_PKEY* Key) {
    InitOpenSSL();
    TReqPtr req(api::X509_REQ_new());
    if (!req) throw Exception("X509_REQ_new failed");
    api::X509_REQ_set_version(req.get(), 0);

    X509_NAME* subject = api::X509_REQ_get_subject_name(req.get());
    const std::pair<const char*, const std::string*> fields[] = {
        {"C", &DNInfo.C},
        {"OU", &DNInfo.Ou},
        {"O", &DNInfo.O},
        {"CN", &DNInfo.Cn},
        {"ST", &DNInfo.State},
        {"L", &DNInfo.City},
        {"emailAddress", &DNInfo.Email},
    };
    for (const auto& [field, value] : fields)
        AddNameEntry(subject, field, *value);

    if ((!AltNames.empty() || !Extensions.empty()) && !AddReqExtensions(req.get(), AltNames, Extensions))
        throw Exception("AddReqExtensions failed");
    if (api::X509_REQ_set_pubkey(req.get(), Key) != 1) {
        api::ERR_clear_error();
        throw Exception("X509_REQ_set_pubkey failed");
    }
    if (api::X509_REQ_sign(req.get(), Key, api::EVP_sha256()) == 0) {
        api::ERR_clear_error();
        throw Exception("X509_REQ_sign failed");
    }
    return req.release();
}

X509_REQ* CreateECCsr(const TDNInfo& DNInfo, const TAltNameEntries& AltNames, EVP_PKEY* Key) {
    return CreateECCsr(DNInfo, AltNames, TReqExtensions{}, Key);
}

// Self-signed certificates

bool AddCertExtension(X509* Certificate, int32_t Nid, const std::string& Value) {
    X509V3_CTX context{};
    api::X509V3_set_ctx_nodb(&context);
    api::X509V3_set_ctx(&context, Certificate, Certificate, nullptr, nullptr, 0);
    const char* name = api::OBJ_nid2sn(Nid);
    if (name == nullptr) return false;
    api::TOpenSSLPtr<X509_EXTENSION, api::X509_EXTENSION_free> made(
        api::X509V3_EXT_nconf(nullptr, &context, name, Value.c_str()));
    return made && api::X509_add_ext(Certificate, made.get(), -1) == 1;
}

bool BuildSelfSignedCert(X509*& Certificate, EVP_PKEY*& Key, const std::string& CN, const std::string& O,
                         const std::string& C, const std::string& OU, int32_t Bits, int32_t Serial, int32_t Days,
                         const std::vector<TCertExtension>& Extensions, bool CheckSteps) {
    InitOpenSSL();
    // What the routine makes itself; what the caller gave stays the caller's.
    TCertPtr ownCertificate;
    TKeyPtr ownKey;
    X509* certificate = Certificate;
    EVP_PKEY* key = Key;
    const auto fail = [] {
        api::ERR_clear_error();
        return false;
    };
    // A step that must succeed when the steps are checked.
    const auto holds = [&](bool done) { return done || !CheckSteps; };

    if (certificate == nullptr) {
        ownCertificate.reset(api::X509_new());
        certificate = ownCertificate.get();
        if (certificate == nullptr) return fail();
    }
    if (key == nullptr) {
        ownKey.reset(NewRSAKey(Bits));
        key = ownKey.get();
        if (key == nullptr) return fail();
    }

    api::X509_set_version(certificate, 2);
    api::ASN1_INTEGER_set(api::X509_get_serialNumber(certificate), Serial);
    if (!holds(SetValidity(certificate, Days))) return fail();
    if (!holds(api::X509_set_pubkey(certificate, key) == 1)) return fail();

    X509_NAME* subject = api::X509_get_subject_name(certificate);
    const std::pair<const char*, const std::string*> fields[] = {{"CN", &CN}, {"O", &O}, {"C", &C}, {"OU", &OU}};
    for (const auto& [field, value] : fields)
        if (!value->empty() && !holds(api::X509_NAME_add_entry_by_txt(
                                          subject, field, MBSTRING_UTF8,
                                          reinterpret_cast<const unsigned char*>(value->c_str()), -1, -1, 0) == 1))
            return fail();
    if (!holds(api::X509_set_issuer_name(certificate, subject) == 1)) return fail();

    for (const TCertExtension& extension : Extensions)
        if (!holds(AddCertExtension(certificate, extension.Nid, extension.Value))) return fail();

    if (api::X509_sign(certificate, key, api::EVP_sha256()) == 0) return fail();

    // Failures of unchecked steps are dropped with their errors.
    api::ERR_clear_error();
    if (ownCertificate) Certificate = ownCertificate.release();
    if (ownKey) Key = ownKey.release();
    return true;
}

bool SelfSignedCert(X509*& Certificate, EVP_PKEY*& Key, const std::string& CN, const std::string& O,
                    const std::string& C, const std::string& OU, int32_t Bits, int32_t Serial, int32_t Days) {
    return BuildSelfSignedCert(Certificate, Key, CN, O, C, OU, Bits, Serial, Days, SelfSignedExtensions(), true);
}

bool SelfSignedCert(const std::string& CertificateFile, const std::string& KeyFile, const std::string& CN,
                    const std::string& O, const std::string& C, const std::string& OU, int32_t Bits, int32_t Serial,
                    int32_t Days) {
    X509* madeCertificate = nullptr;
    EVP_PKEY* madeKey = nullptr;
    if (!SelfSignedCert(madeCertificate, madeKey, CN, O, C, OU, Bits, Serial, Days)) return false;
    TCertPtr certificate(madeCertificate);
    TKeyPtr key(madeKey);
    const auto fail = [] {
        api::ERR_clear_error();
        return false;
    };

    TBIOPtr keyFile(NewPrivateFileBIO(KeyFile));
    if (!keyFile || api::PEM_write_bio_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return fail();
    keyFile.reset();

    TBIOPtr certificateFile(api::BIO_new_file(CertificateFile.c_str(), "w"));
    if (!certificateFile || api::PEM_write_bio_X509(certificateFile.get(), certificate.get()) != 1) return fail();
    certificateFile.reset();

    // The request is a by-product: its failure is not reported.
    TReqPtr request(api::X509_to_X509_REQ(certificate.get(), key.get(), api::EVP_sha256()));
    if (request) {
        TBIOPtr requestFile(api::BIO_new_file(ChangeFileExt(CertificateFile, ".csr").c_str(), "w"));
        if (requestFile) api::PEM_write_bio_X509_REQ(requestFile.get(), request.get());
    }
    api::ERR_clear_error();
    return true;
}

} // namespace kvOpenSSL
