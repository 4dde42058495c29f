/*
 * Turns text and bytes into Base64 and back, enciphers and deciphers text, reads and sets object
 * properties through text, and splits argument text into callbacks. Enciphered text has two forms:
 * a sealed one made by Seal and checked by Open, and an older hexadecimal one that passes through
 * TprmSnowCiphr; the header in angle brackets decides which way deciphering goes. Both draw on one
 * process-wide key behind a mutex, unless a caller passes its own key to the sealed form. Install
 * that key before the first text is enciphered, since text made under another key cannot be read
 * back.
 */
#include "framework/objects/prmClasses.h"

#include "base/commons/hexcipher.h"
#include "base/net/kvOpenSSL.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/pmpPropTables.h"
#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlUnicode.h"

#include <array>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// --- Base64 ---------------------------------------------------------------------------------

constexpr std::array<int8_t, 256> Base64Values() {
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::array<int8_t, 256> values{};
    // The array starts as zeros, and 0 is the value of "A", so characters outside the alphabet
    // need a mark of their own.
    for (auto& value : values)
        value = -1;
    for (int i = 0; i < 64; ++i)
        values[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
    values['='] = 64; // a character of value 0 that shortens its group
    return values;
}

// --- the text cipher key ----------------------------------------------------------------------

struct TKeySetting {
    // Guards Key, which is only copied in or out while the lock is held.
    std::mutex Lock;
    TprmCipherKey Key = prmClasses::DefaultTextCipherKey();
};

TKeySetting& KeySetting() {
    // Created on first use, which C++ makes thread-safe, so the key is ready even when other
    // static objects ask for it during start-up.
    static TKeySetting setting;
    return setting;
}

class TFileCloser {
public:
    explicit TFileCloser(int fd) : FFd(fd) {}
    ~TFileCloser() {
        // A failed open leaves -1 here, and there is nothing to close then.
        if (FFd >= 0) ::close(FFd);
    }
    // A copy would close the same descriptor twice, and by the second time the number may belong
    // to another file.
    TFileCloser(const TFileCloser&) = delete;
    TFileCloser& operator=(const TFileCloser&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

[[noreturn]] void KeyFileError(const std::string& fileName, const std::string& reason) {
    throw EprmException("Key file \"" + fileName + "\": " + reason);
}

// --- the text cipher ----------------------------------------------------------------------------

TBytes ReadAll(TStream& stream) {
    TBytes bytes;
    uint8_t buffer[512];
    // A short read is no end: the loop goes on until Read returns 0 or less, so a stream that
    // delivers in small pieces is still read whole.
    for (int32_t got; (got = stream.Read(buffer, sizeof buffer)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + got);
    return bytes;
}

TBytes Encipher(const void* data, size_t size) {
    TBytesStream sink;
    {
        // The inner block ends the cipher's life before the sink is read, so that nothing it may
        // still write on destruction is missed.
        auto cipher = rtl::New<TprmSnowCiphr>(&sink, cyEncrypt, cimWrite);
        cipher->WriteBuffer(data, static_cast<int64_t>(size));
    }
    return sink.Bytes();
}

// The plain bytes of a hexadecimal body: hex digits read into bytes, then
// deciphered from the start of the key stream.
TBytes DecipherBody(std::string_view body) {
    // A pull chain: reading from cipher draws from hex, which draws from source. Each stream
    // borrows the one before it, so the order of declaration matters; destruction runs backwards
    // and no stream outlives its source.
    TBytesStream source(TBytes(body.begin(), body.end()));
    auto hex = rtl::New<THexCipherStream>(&source, cyDecrypt, cimRead);
    auto cipher = rtl::New<TprmSnowCiphr>(hex.get(), cyDecrypt, cimRead);
    return ReadAll(*cipher);
}

// --- the new form: AES-256-GCM -------------------------------------------------------------

constexpr size_t NonceSize = 12;
// Each sealed text thus carries 12 + 16 = 28 bytes besides the cipher text, which is as long as
// the plain text.
constexpr size_t TagSize = 16;
constexpr std::string_view SealedType = "aes-256-gcm";

// HKDF-SHA-256 (RFC 5869) of the key, with no salt and the info
// "text cipher aes-256-gcm": one 32-byte block (the info, then the counter 1),
// kept apart from the SNOW 2.0 use of the same key by that label.
TBytes SealingKey(const TprmCipherKey& key) {
    // The extract step: 32 zero bytes stand for the absent salt, as the RFC lays down for SHA-256.
    const TBytes pseudoRandom = kvOpenSSL::HmacSHA256(TBytes(32, 0), TBytes(key.begin(), key.end()));
    // The final byte 01 is the block counter, not part of the name. Changing any byte of this
    // label changes the derived key and makes all texts sealed so far unreadable.
    constexpr std::string_view label = "text cipher aes-256-gcm\x01";
    return kvOpenSSL::HmacSHA256(pseudoRandom, TBytes(label.begin(), label.end()));
}

struct TCipherContextFree {
    void operator()(EVP_CIPHER_CTX* Context) const { kvOpenSSL3API::EVP_CIPHER_CTX_free(Context); }
};
using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, TCipherContextFree>;

TCipherContext NewCipherContext() {
    // Has to precede the first use of a kvOpenSSL3API entry, because the entries are bound here.
    kvOpenSSL::InitOpenSSL();
    TCipherContext context(kvOpenSSL3API::EVP_CIPHER_CTX_new());
    if (!context) throw EkvOpenSSLException::CreateLastError("EVP_CIPHER_CTX_new");
    return context;
}

void Check(int Result, const char* Step) {
    // OpenSSL reports success as exactly 1; both 0 and negative results are failures, so a plain
    // test for non-zero would let some through.
    if (Result != 1) throw EkvOpenSSLException::CreateLastError(Step);
}

int Length(size_t Size) {
    // The OpenSSL calls take an int, so a larger size would turn negative or be cut off in the
    // cast below.
    if (Size > 0x7FFFFFF0u) throw ECipherException("Cannot encipher \"text\": it is longer than 2 GB");
    return static_cast<int>(Size);
}

// A context set for one text, either way: AES-256-GCM under the derived key,
// the nonce, and the header as additional data that the tag covers.
TCipherContext KeyedContext(bool Encrypt, const uint8_t* Nonce, std::string_view Header, const TprmCipherKey& Key) {
    TCipherContext context = NewCipherContext(); // binds the entry points on first use
    const auto init = Encrypt ? kvOpenSSL3API::EVP_EncryptInit_ex : kvOpenSSL3API::EVP_DecryptInit_ex;
    const auto update = Encrypt ? kvOpenSSL3API::EVP_EncryptUpdate : kvOpenSSL3API::EVP_DecryptUpdate;
    EVP_CIPHER_CTX* ctx = context.get();
    // The order is fixed: choose the cipher, set the nonce length, then hand over key and nonce.
    // The nonce can only be read correctly once its length is known, hence two calls of init.
    Check(init(ctx, kvOpenSSL3API::EVP_aes_256_gcm(), nullptr, nullptr, nullptr), "EVP_CipherInit_ex");
    Check(kvOpenSSL3API::EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr), "EVP_CIPHER_CTX_ctrl");
    TBytes key = SealingKey(Key);
    Check(init(ctx, nullptr, nullptr, key.data(), Nonce), "EVP_CipherInit_ex");
    // The context has taken over the key by now, so the local copy is wiped and does not linger in
    // freed memory.
    kvOpenSSL3API::OPENSSL_cleanse(key.data(), key.size());
    int written = 0;
    // A null output marks these bytes as additional data: they are authenticated but not
    // enciphered. They must go in before the text, and deciphering must supply exactly the same
    // header or the tag will not match.
    Check(update(ctx, nullptr, &written, reinterpret_cast<const uint8_t*>(Header.data()), Length(Header.size())),
          "EVP_CipherUpdate");
    return context;
}

// Nonce, cipher text and tag of the plain bytes.
TBytes Seal(std::string_view Header, const void* Plain, size_t Size, const TprmCipherKey& Key) {
    // Sized in full at the start, so the pointers into it stay valid. Five plain bytes give 12 + 5
    // + 16 = 33 bytes, later written as 66 hexadecimal digits.
    TBytes sealed(NonceSize + Size + TagSize);
    // GCM needs a different nonce for each text under one key. It is no secret and is stored in
    // front, where Open finds it.
    rtl::FillRandom(sealed.data(), NonceSize);
    const TCipherContext context = KeyedContext(true, sealed.data(), Header, Key);
    uint8_t* out = sealed.data() + NonceSize;
    int written = 0;
    Check(kvOpenSSL3API::EVP_EncryptUpdate(context.get(), out, &written, static_cast<const uint8_t*>(Plain),
                                           Length(Size)),
          "EVP_EncryptUpdate");
    int last = 0;
    // The tag exists only after this final step. GCM adds no padding, so the cipher text is
    // exactly Size bytes long and the tag goes right behind it.
    Check(kvOpenSSL3API::EVP_EncryptFinal_ex(context.get(), out + written, &last), "EVP_EncryptFinal_ex");
    Check(kvOpenSSL3API::EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, out + Size),
          "EVP_CIPHER_CTX_ctrl");
    return sealed;
}

[[noreturn]] void Refused() {
    // One message serves for a bad length, bad digits and a failed tag. It must not return:
    // callers carry on below as if their check had passed.
    throw ECipherException("Cannot decipher \"enciphered text\": it was changed, or enciphered under another key");
}

// The plain bytes of a body of the new form, checked against its tag.
TBytes Open(std::string_view Header, std::string_view Body, const TprmCipherKey& Key) {
    // The least possible body is 2 * (12 + 16) = 56 digits, that of an empty text. Without this
    // test the subtraction that yields the plain size could wrap round to a huge number.
    if (Body.size() % 2 != 0 || Body.size() < 2 * (NonceSize + TagSize)) Refused();
    TBytes sealed;
    try {
        sealed = kvUtils::HexToBytes(Body);
    } catch (const EConvertError&) {
        Refused();
    }
    const size_t size = sealed.size() - NonceSize - TagSize;
    const TCipherContext context = KeyedContext(false, sealed.data(), Header, Key);
    TBytes plain(size);
    int written = 0;
    // The bytes written here are unverified until the final step succeeds, so they must not leave
    // this function before that.
    Check(kvOpenSSL3API::EVP_DecryptUpdate(context.get(), plain.data(), &written, sealed.data() + NonceSize,
                                           Length(size)),
          "EVP_DecryptUpdate");
    // The expected tag has to be in place before the final step, which makes the comparison.
    Check(kvOpenSSL3API::EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize,
                                             sealed.data() + NonceSize + size),
          "EVP_CIPHER_CTX_ctrl");
    int last = 0;
    if (kvOpenSSL3API::EVP_DecryptFinal_ex(context.get(), plain.data() + written, &last) != 1) {
        // Clears the error queue so that a later, unrelated failure does not report this one, then
        // wipes the unverified bytes before refusing.
        kvOpenSSL3API::ERR_clear_error();
        kvOpenSSL3API::OPENSSL_cleanse(plain.data(), plain.size());
        Refused();
    }
    return plain;
}

// --- arguments ------------------------------------------------------------------------------

// Removes quote pairs: a quote character opens, the same one closes, and all
// between them (other quote characters too) is kept.
std::u32string DequoteArgument(std::u32string_view text, const TCharSet& quotes) {
    std::u32string result;
    char32_t open = 0;
    // With both quote characters in the set, "it's" in double quotes gives it's: the apostrophe is
    // kept because another quote is open. A quote that is never closed is dropped and the rest of
    // the text kept.
    for (const char32_t c : text) {
        if (open == 0 && quotes.Contains(c)) {
            open = c;
        } else if (open != 0 && c == open) {
            open = 0;
        } else {
            result += c;
        }
    }
    return result;
}

std::string ToUtf8(std::u32string_view text) {
    std::string result;
    for (const char32_t c : text)
        rtl::Utf8Encode(c, result);
    return result;
}

std::u32string ToChars(std::string_view text) {
    std::u32string chars;
    // Utf8Decode moves pos past the character it reads, which is what drives the loop. Working on
    // whole characters lets the sets match non-ASCII separators and quotes as well.
    for (size_t pos = 0; pos < text.size();)
        chars += rtl::Utf8Decode(text, pos);
    return chars;
}

// --- properties -------------------------------------------------------------------------------

const TPropInfo* FindExactProp(const TPropTable* table, std::string_view name) {
    // The match is exact, including case.
    for (const TPropInfo* info : pmpPropTables::GetPropList(table))
        if (info->Name == name) return info;
    return nullptr;
}

// The text as a value of the property's type, or false when it does not read.
bool TextToValue(const TTypeInfo* type, std::string_view text, TValue& value) {
    if (type == nullptr) return false;
    switch (type->Kind) {
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
        value = TValue::From(std::string(text));
        return true;
    case tkInteger:
    case tkInt64: {
        Int64 number;
        if (!rtl::TryStrToInt64(text, number)) return false;
        value = TValue::FromOrdinal(type, number);
        return true;
    }
    case tkEnumeration: {
        // Boolean is an enumeration too, so it is tested first; otherwise its text would be looked
        // up as an enumeration name and not read by TryStrToBool.
        if (type == rtl::TypeInfo<bool>()) {
            bool flag;
            if (!rtl::TryStrToBool(text, flag)) return false;
            value = TValue::From(flag);
            return true;
        }
        const Int64 ordinal = rtl::GetEnumValue(type, text);
        // A negative ordinal means that the type has no such name.
        if (ordinal < 0) return false;
        value = TValue::FromOrdinal(type, ordinal);
        return true;
    }
    case tkFloat: {
        double number;
        if (!rtl::TryStrToFloat(text, number)) return false;
        value = TValue::FromFloat(type, number);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

namespace prmClasses {

// --- Base64 ---------------------------------------------------------------------------------

std::string prmBase64Encode(const void* Data, Integer Count) {
    // Count is signed: a negative one would become an enormous size_t in the cast.
    if (Count <= 0) return {};
    return rtl::Base64Encode(Data, static_cast<size_t>(Count));
}

std::string prmBase64Encode(const TBytes& Bytes) {
    return rtl::Base64Encode(Bytes);
}

std::string prmBase64EncodeText(std::string_view Text) {
    return rtl::Base64Encode(rtl::Utf8ToUtf16LEBytes(Text));
}

TBytes prmBase64Decode(std::string_view Text) {
    static constexpr std::array<int8_t, 256> values = Base64Values();
    TBytes bytes;
    // Only a capacity estimate, three bytes for four characters; skipped characters and padding
    // make the result shorter.
    bytes.reserve(Text.size() / 4 * 3);
    uint32_t group = 0;
    int count = 0;   // characters in the group
    int padding = 0; // "=" among them
    auto flush = [&] {
        // Brings a short group up to 24 bits so that its bytes can be taken from the top. "QUI="
        // has 4 characters and 1 padding, so 4 - 1 - 1 = 2 bytes, "AB"; "QUI" without padding is
        // shifted by 6 and gives 3 - 1 = 2, the same bytes. A single left-over character holds too
        // few bits and yields none.
        group <<= 6 * (4 - count);
        const int produced = std::max(0, count - 1 - padding);
        for (int i = 0; i < produced; ++i)
            bytes.push_back(static_cast<uint8_t>(group >> (16 - 8 * i)));
        group = 0;
        count = 0;
        padding = 0;
    };
    for (const char c : Text) {
        const int8_t value = values[static_cast<uint8_t>(c)];
        // Skipped characters don't count towards the group, so line breaks and blanks may stand
        // anywhere in the text.
        if (value < 0) continue;
        group = group << 6 | (value == 64 ? 0u : static_cast<uint32_t>(value));
        if (value == 64) ++padding;
        if (++count == 4) flush();
    }
    // Text may end without its padding; this writes out the unfinished group.
    if (count > 0) flush();
    return bytes;
}

std::unique_ptr<TMemoryStream> prmBase64DecodeStream(std::string_view Text) {
    const TBytes bytes = prmBase64Decode(Text);
    auto stream = std::make_unique<TMemoryStream>();
    if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing left the position at the end; the caller gets the stream ready to be read from its
    // start.
    stream->SetPosition(0);
    return stream;
}

std::string prmBase64DecodeText(std::string_view Text) {
    return rtl::Utf16LEBytesToUtf8(prmBase64Decode(Text));
}

std::string prmBase64DecodeUTF8(std::string_view Text) {
    const TBytes bytes = prmBase64Decode(Text);
    std::string text(bytes.begin(), bytes.end());
    // Bytes that are no UTF-8 give the same empty text as empty input, so the caller cannot tell
    // the two apart.
    return rtl::IsValidUtf8(text) ? text : std::string();
}

// --- the text cipher --------------------------------------------------------------------------

TprmCipherKey DefaultTextCipherKey() {
    // In force until SetTextCipherKey or LoadTextCipherKeyFile replaces it.
    return {0x5A, 0x1C, 0x93, 0xE4, 0x07, 0xB2, 0x6D, 0xF8, 0x31, 0xC6, 0x4E, 0x9A, 0x0B, 0x75, 0xD2, 0x68};
}

TprmCipherKey TextCipherKey() {
    TKeySetting& setting = KeySetting();
    std::lock_guard guard(setting.Lock);
    // Returns a copy made under the lock, so a change at the same moment cannot give a mix of two
    // keys.
    return setting.Key;
}

void SetTextCipherKey(const TprmCipherKey& Key) {
    TKeySetting& setting = KeySetting();
    std::lock_guard guard(setting.Lock);
    // Applies to later operations; texts already enciphered are not converted and still need the
    // old key.
    setting.Key = Key;
}

TprmCipherKey ReadCipherKeyFile(const std::string& FileName) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and
    // O_CLOEXEC keeps the descriptor from programs started later.
    const TFileCloser file(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.Get() < 0) KeyFileError(FileName, "cannot be opened");
    struct stat info {};
    // Asked of the open descriptor and not of the path, so the file examined is the very one that
    // is read, even if the name is pointed elsewhere meanwhile.
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) KeyFileError(FileName, "is not a regular file");
    // Any permission bit for group or others is refused: mode 0600 passes, 0640 does not.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) KeyFileError(FileName, "must be readable by its owner only");
    if (info.st_uid != ::geteuid()) KeyFileError(FileName, "belongs to another user");

    char buffer[256];
    const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    if (got < 0) KeyFileError(FileName, "cannot be read");
    // Trimmed because a text file usually ends with a line break, which is not part of the key.
    const std::string digits = rtl::Trim(std::string_view(buffer, static_cast<size_t>(got)));
    TprmCipherKey key;
    try {
        const TBytes bytes = kvUtils::HexToBytes(digits);
        // Raises the converter's own exception type, so a wrong length and a wrong character end
        // in the same message below.
        if (digits.size() != 2 * key.size() || bytes.size() != key.size()) throw EConvertError("length");
        std::copy(bytes.begin(), bytes.end(), key.begin());
    } catch (const EConvertError&) {
        KeyFileError(FileName, "must hold 32 hexadecimal digits");
    }
    return key;
}

void LoadTextCipherKeyFile(const std::string& FileName) {
    // The file is read and checked first; if that raises, the key in force stays.
    SetTextCipherKey(ReadCipherKeyFile(FileName));
}

bool prmIsEncryptedText(std::string_view Text) {
    // Looks at the beginning only. A true result does not promise that the rest can be deciphered.
    return Text.starts_with(prmEncryptHeader) || Text.starts_with(prmLegacyEncryptHeader);
}

std::string prmTextEncrypt(std::string_view Text) {
    if (Text.empty()) return {};
    return prmTextEncrypt(Text, prmClasses::TextCipherKey());
}

std::string prmTextEncrypt(std::string_view Text, const TprmCipherKey& Key) {
    if (Text.empty()) return {};
    // The header goes in twice: as readable prefix and as data under the tag, so an altered header
    // is refused just like an altered body.
    return std::string(prmEncryptHeader) + kvUtils::BytesToHex(Seal(prmEncryptHeader, Text.data(), Text.size(), Key));
}

std::string prmTextDecrypt(std::string_view Text, const TprmCipherKey& Key) {
    if (Text.empty()) return {};
    // With a key given by the caller only the sealed form is accepted; the older form is read by
    // the overloads that use the process-wide key.
    if (!Text.starts_with(prmEncryptHeader)) Refused();
    const TBytes bytes = Open(prmEncryptHeader, Text.substr(prmEncryptHeader.size()), Key);
    return std::string(bytes.begin(), bytes.end());
}

std::string prmTextEncrypt(TStream& Stream) {
    const TBytes plain = ReadAll(Stream);
    // Writes the older form: bare hexadecimal digits without a header or a tag, which
    // prmTextDecrypt sends to DecipherBody.
    return kvUtils::BytesToHex(Encipher(plain.data(), plain.size()));
}

void prmTextDecrypt(std::string_view Text, TprmHeaders& Headers, TBytes& Bytes) {
    // Both results are emptied first, so the early returns below, for empty text or a "<" without
    // ">", leave nothing from an earlier call.
    Headers = TprmHeaders();
    Bytes.clear();
    if (Text.empty()) return;
    std::string_view body = Text;
    if (Text.front() == '<') {
        const size_t close = Text.find('>');
        if (close == std::string_view::npos) return;
        Headers = TprmHeaders(Text.substr(1, close - 1));
        body = Text.substr(close + 1);
        if (Headers.GetValues("type") == SealedType) {
            // The header is passed with its angle brackets, since exactly these bytes went under
            // the tag when the text was sealed.
            Bytes = Open(Text.substr(0, close + 1), body, prmClasses::TextCipherKey());
            return;
        }
    }
    // Reached without a header or with one of another type: the body is taken as the older form,
    // which has no tag to check against.
    Bytes = DecipherBody(body);
}

void prmTextDecrypt(std::string_view Text, TStream& Stream) {
    TprmHeaders headers;
    TBytes bytes;
    prmTextDecrypt(Text, headers, bytes);
    if (!bytes.empty()) Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::string prmTextDecrypt(std::string_view Text) {
    TprmHeaders headers;
    TBytes bytes;
    prmTextDecrypt(Text, headers, bytes);
    std::string text(bytes.begin(), bytes.end());
    // Bytes that are not valid UTF-8 are taken as text in the ANSI code page and converted, so the
    // caller gets UTF-8 either way.
    if (rtl::IsValidUtf8(text)) return text;
    return rtl::AnsiToUtf8(text);
}

// --- properties -------------------------------------------------------------------------------

bool prmFindProp(std::string_view ClassName, std::string_view Name) {
    return FindExactProp(pmpPropTables::FindPropTable(ClassName), Name) != nullptr;
}

bool prmFindProp(const TObject* Object, std::string_view Name) {
    return FindExactProp(pmpPropTables::GetPropTable(Object), Name) != nullptr;
}

bool prmSetPropValue(TObject* Object, std::string_view Name, std::string_view Text) {
    const TPropInfo* info = FindExactProp(pmpPropTables::GetPropTable(Object), Name);
    // False covers an unknown property, one without a setter, text that does not fit the type and
    // a setter that raises; the caller learns only that nothing was reported as set.
    if (info == nullptr || !info->SetValue) return false;
    TValue value;
    if (!TextToValue(info->PropType, Text, value)) return false;
    try {
        info->SetValue(Object, value);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

std::string prmGetPropValue(const TObject* Object, std::string_view Name) {
    const TPropInfo* info = FindExactProp(pmpPropTables::GetPropTable(Object), Name);
    // An unknown property, one without a getter and a getter that raises all read as empty text,
    // like a property that is really empty.
    if (info == nullptr || !info->GetValue) return {};
    try {
        return info->GetValue(Object).ToString();
    } catch (const Exception&) {
        return {};
    }
}

// --- arguments ------------------------------------------------------------------------------

std::string ConstToString(const TValue& Value) {
    switch (Value.Kind()) {
    case tkInteger:
    case tkInt64:
        return rtl::IntToStr(Value.AsInt64());
    case tkEnumeration:
        // Other enumerations have no text form here and give an empty string.
        if (Value.TypeInfo() == rtl::TypeInfo<bool>()) return Value.AsBoolean() ? "True" : "False";
        return {};
    case tkFloat:
        // Currency also has the kind tkFloat, so it is picked out by its type before the general
        // floating-point case.
        if (Value.TypeInfo() == rtl::TypeInfo<Currency>()) return rtl::CurrToStr(Value.AsCurrency());
        return rtl::FloatToStr(Value.AsExtended());
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
        return Value.AsString();
    default:
        return {};
    }
}

Integer ParseArgumentsCallbackEx(std::string_view Content, const TArgumentsCallbackProc& Proc, TObject* Sender,
                                 std::string_view Switches, TParseArgumentsOptions Options, const TCharSet& Separators,
                                 const TCharSet& WhiteSpaces, const TCharSet& Quotes, const TCharSet& ValueSeparators) {
    // Tested before the empty content, so a missing callback raises even when there would be
    // nothing to report.
    if (!Proc) throw Exception("ParseArguments: CallBackProc is nil");
    if (Content.empty()) return 0;

    const std::u32string chars = ToChars(Content);
    const std::u32string switches = ToChars(Switches);
    const size_t length = chars.size();
    auto isSwitchChar = [&switches](char32_t c) { return switches.find(c) != std::u32string::npos; };
    auto skipWhite = [&](size_t& pos) {
        while (pos < length && WhiteSpaces.Contains(chars[pos]))
            ++pos;
    };
    // Moves pos to the character that ends a name or a value; true when that
    // is a value separator.
    auto scanItem = [&](size_t& pos) {
        // While quoted is set, separators of both kinds are ordinary characters. The quotes stay
        // in the item; finish removes them later if asked to.
        bool quoted = false;
        for (; pos < length; ++pos) {
            const char32_t c = chars[pos];
            if (Quotes.Contains(c)) {
                quoted = !quoted;
            } else if (!quoted && ValueSeparators.Contains(c)) {
                return true;
            } else if (!quoted && Separators.Contains(c)) {
                return false;
            }
        }
        // The end of the text closes an item just as a separator does.
        return false;
    };
    auto finish = [&](std::u32string text) {
        return ToUtf8(Options.Contains(pargDeqoute) ? DequoteArgument(text, Quotes) : text);
    };

    Integer index = 0;
    size_t pos = 0;
    while (true) {
        skipWhite(pos);
        // pos can be one past length, because the step over the closing character is also taken at
        // the end of the text; hence >= and not ==.
        if (pos >= length) break;
        const size_t nameStart = pos;
        // Take "-a=1 b" with "-" as switch, "=" as value separator and blank as separator: the
        // first round reports the switch "a" with value "1" at index 0, the second "b" at index 1,
        // and the result is 2.
        const bool hasValue = scanItem(pos);
        std::u32string name = chars.substr(nameStart, pos - nameStart);

        const bool isSwitch = !name.empty() && isSwitchChar(name[0]);
        if (isSwitch) {
            // Only the same character twice counts as doubled: "--x" does, "-/x" does not.
            const bool doubled = name.size() >= 2 && name[1] == name[0];
            if (Options.Contains(pargKeepSwitch)) {
                if (doubled) name.erase(0, 1);
                // All switches are brought to the first switch character: with "-/" both "/x" and
                // "--x" arrive as "-x". switches cannot be empty here, since name[0] was found in
                // it.
                name[0] = switches[0];
            } else {
                name.erase(0, doubled ? 2 : 1);
            }
        }

        bool resume = true;
        if (hasValue) {
            ++pos;
            skipWhite(pos);
            const size_t valueStart = pos;
            // The value runs to the next unquoted separator of either kind, so the returned flag
            // is of no interest.
            scanItem(pos);
            Proc(Sender, index, finish(name), finish(chars.substr(valueStart, pos - valueStart)), isSwitch, resume);
        } else if (!isSwitch && Options.Contains(pargValues)) {
            // With pargValues a bare word is a value without a name; otherwise it is reported as a
            // name without a value.
            Proc(Sender, index, std::string(), finish(name), false, resume);
        } else {
            Proc(Sender, index, finish(name), std::string(), isSwitch, resume);
        }
        // Leaves before index is raised, so after a stop the result is the index of the argument
        // at which the callback ended the run.
        if (!resume) break;
        ++index;
        ++pos; // past the character that ended the argument
    }
    return index;
}

} // namespace prmClasses

// --- TprmSnowCiphr, TprmHeaders -------------------------------------------------------------------

void TprmSnowCiphr::Prepare() {
    TSnow2CipherStream::Prepare();
    // Copied after the inherited step, so that step cannot overwrite it. The key is fetched at
    // each Prepare, so a stream prepared after a change uses the new one.
    const TprmCipherKey key = prmClasses::TextCipherKey();
    std::copy(key.begin(), key.end(), Key.begin());
}

TprmHeaders::TprmHeaders(std::string_view Text) {
    auto addPart = [this](TObject*, int32_t, std::string_view part, bool&) {
        Add(prmStrings::GetPartStr(part, u'=', 0, u'"'), prmStrings::GetPartStr(part, u'=', 1, u'"'));
    };
    const TCharSet blank{U' '};
    // Blanks part the items and are also skipped around them, while quotes protect blanks inside a
    // value. Each part then goes to addPart, which splits it at "=".
    kvUtils::StrToStringsCallback(Text, nullptr, addPart, blank, blank, TCharSet{U'"', U'\''}, {});
}

std::string TprmHeaders::GetValues(std::string_view Name) const {
    // The first of several equal names wins, and case matters. A missing name gives empty text,
    // which is why prmTextDecrypt treats a header without a type as the older form.
    for (const TprmHeaderItem& item : FItems)
        if (item.Name == Name) return item.Value;
    return {};
}
