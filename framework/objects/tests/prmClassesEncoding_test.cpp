/*
 * Checks the Base64 functions, the text cipher and its key, properties reached by name, constants
 * turned into text, and the argument parser. The cipher tests set writers against readers through
 * round trips, a stored sample of the older form and an exchange with Python's cryptography
 * package. They all depend on one key in force, which the setter and the key file replace, so they
 * run on a fixture that puts the shipped key back. The property tests use a small class with its
 * own property table, and most parser tests gather the callback's arguments into a list and
 * compare that.
 */
#include "framework/objects/prmClasses.h"

#include "base/commons/kvUtils.h"
#include "framework/params/pmpPropTables.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

using namespace prmClasses;

namespace {

// Takes the bytes as they stand, without a terminator, so sizes count UTF-8 bytes and not letters:
// the five Arabic letters in the Base64 cases give ten bytes.
TBytes BytesOf(std::string_view text) {
    return TBytes(text.begin(), text.end());
}

std::string Text(const TBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Restores the shipped cipher key after a test that changes it.
class TextCipherKeyTest : public ::testing::Test {
protected:
    // GoogleTest runs this even when a fatal assertion has ended the test body early, so a failed
    // test cannot leave its own key in force for the next one.
    void TearDown() override { SetTextCipherKey(DefaultTextCipherKey()); }
};

// Written once with SNOW 2.0 under the shipped key and zero IVs, straight
// from the generator's key stream: the form every stored text has.
constexpr const char* StoredSample =
    R"(<encrypt type="hs" version="1.0" encoding="utf-8">B18B2DD03599F52FF8ABE4C07A81A3C12042F07CE4001DE15C14172FE2EA56D2)";
// Takes 32 bytes in UTF-8, which matches the 64 digits after the header above: the older form
// stores one byte, as two digits, for each plain byte. Changing this text means enciphering the
// sample anew.
constexpr const char* StoredPlain = "كلمة السر: Secret-42 ✓";

void WriteKeyFile(const std::string& name, const std::string& content, mode_t mode) {
    // The temporary stream closes at the end of this statement, so the content is on file before
    // the mode changes. An existing file is cut to nothing first but keeps its old mode, and the
    // umask affects new files, so the mode has to be set explicitly after each write.
    std::ofstream(name, std::ios::binary) << content;
    ::chmod(name.c_str(), mode);
}

} // namespace

// The sizes 0 to 6 pass through each padding case twice: a last group of one byte ends in "==",
// one of two bytes in "=", and a full one has no padding.
TEST(prmClassesEncoding, Base64EqualsTheBase64Tool) {
    struct Case {
        TBytes bytes;
        const char* base64; // printf ... | base64 -w0
    };
    // Holds each byte value once, so the expected text uses the whole alphabet, "+" and "/"
    // included. 256 bytes are 85 groups of three and one byte over, hence 344 characters ending in
    // "==".
    TBytes all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    const Case cases[] = {
        {BytesOf(""), ""},
        {BytesOf("f"), "Zg=="},
        {BytesOf("fo"), "Zm8="},
        {BytesOf("foo"), "Zm9v"},
        {BytesOf("foob"), "Zm9vYg=="},
        {BytesOf("fooba"), "Zm9vYmE="},
        {BytesOf("foobar"), "Zm9vYmFy"},
        {BytesOf("abc"), "YWJj"},
        {BytesOf("مرحبا"), "2YXYsdit2KjYpw=="},
        {all,
         "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xN"
         "Tk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2e"
         "n6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v"
         "8PHy8/T19vf4+fr7/P3+/w=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base64);
        EXPECT_EQ(prmBase64Encode(c.bytes), c.base64);
        // The overload taking a pointer and a length must agree with the one taking a vector. In
        // the empty case data() may be null, with a length of zero.
        EXPECT_EQ(prmBase64Encode(c.bytes.data(), static_cast<Integer>(c.bytes.size())), c.base64);
        EXPECT_EQ(prmBase64Decode(c.base64), c.bytes);
    }
    // printf A | iconv -t UTF-16LE | base64
    EXPECT_EQ(prmBase64EncodeText("A"), "QQA=");
    // The text forms work on UTF-16LE units, not on UTF-8 bytes: "A" becomes 41 00, two bytes, and
    // so "QQA=" with one padding sign.
    EXPECT_EQ(prmBase64DecodeText("QQA="), "A");
    // The emoji lies outside the 16-bit range and takes two UTF-16 units, so this also covers
    // surrogate pairs.
    EXPECT_EQ(prmBase64DecodeText(prmBase64EncodeText("مرحبا 😀")), "مرحبا 😀");
}

TEST(prmClassesEncoding, Base64DecodingIsLenient) {
    struct Case {
        const char* text;
        const char* bytes;
    };
    // Characters carry six bits each. "YQ" holds 12 bits and gives one byte, "YWI" holds 18 and
    // gives two, while a lone "Y" has too few for a byte and gives nothing. In "YQ==YWJj" the
    // first group gives "a", and decoding goes on with "abc".
    const Case cases[] = {
        {"YW\r\nJj", "abc"},                                   // line breaks skipped
        {" Y W J j ", "abc"},                                  // blanks too
        {"YW*J!j", "abc"},                                     // and any other character outside the alphabet
        {"YQ", "a"},                                           // a short last group gives what it holds
        {"YWI", "ab"},        {"Y", ""}, {"YQ==YWJj", "aabc"}, // "=" shortens its own group only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(prmBase64Decode(c.text)), c.bytes);
    }
    EXPECT_EQ(prmBase64DecodeUTF8("2YXYsdit2KjYpw=="), "مرحبا");
    // The single byte FF cannot occur in UTF-8. The UTF-8 form answers with an empty text here,
    // not with an exception.
    EXPECT_EQ(prmBase64DecodeUTF8("/w=="), ""); // not UTF-8

    auto stream = prmBase64DecodeStream("YWJj");
    ASSERT_NE(stream, nullptr);
    // The stream is handed over at its start, so a caller can read the three bytes without seeking
    // first.
    EXPECT_EQ(stream->Position(), 0);
    EXPECT_EQ(stream->Size(), 3);
    // Empty input still yields a stream object, one of size zero, so callers get something they
    // can ask for its size.
    EXPECT_EQ(prmBase64DecodeStream("")->Size(), 0);
}

TEST_F(TextCipherKeyTest, TextCipherRoundTrips) {
    // Guards the length of the older header, since texts already stored begin with exactly these
    // characters.
    EXPECT_EQ(prmLegacyEncryptHeader.size(), 50u);
    // Empty text stays empty in both directions: it gets no header, nonce or tag, so an empty
    // setting remains recognisable as empty.
    EXPECT_EQ(prmTextEncrypt(""), "");
    EXPECT_EQ(prmTextDecrypt(""), "");

    const std::string texts[] = {"a", "password", "كلمة السر", "emoji 😀 ✓", std::string(2000, 'x') + "end"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        const std::string enciphered = prmTextEncrypt(text);
        // Has to be fatal: the substr below throws std::out_of_range when the result is shorter
        // than the header.
        ASSERT_TRUE(enciphered.starts_with(prmEncryptHeader));
        EXPECT_TRUE(prmIsEncryptedText(enciphered));
        const std::string body = enciphered.substr(prmEncryptHeader.size());
        // Two digits for each byte: "a" gives 2 * (12 + 1 + 16) = 58 digits, and the text of 2003
        // bytes gives 4062. The cipher adds no padding to the text.
        EXPECT_EQ(body.size(), 2 * (12 + text.size() + 16)); // nonce, cipher text, tag
        EXPECT_EQ(body.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(prmTextDecrypt(enciphered), text);
        // Each text gets its own nonce: equal secrets are stored differently.
        const std::string again = prmTextEncrypt(text);
        EXPECT_NE(again, enciphered);
        // The first 24 digits are the 12 nonce bytes. Comparing them alone shows that the nonce
        // itself differs, and not just what follows from it.
        EXPECT_NE(again.substr(prmEncryptHeader.size(), 24), body.substr(0, 24));
        EXPECT_EQ(prmTextDecrypt(again), text);
    }
}

TEST_F(TextCipherKeyTest, AChangedTextIsRefused) {
    // 15 plain bytes make a body of 2 * (12 + 15 + 16) = 86 digits, so the loop below tries 86
    // changed texts.
    const std::string enciphered = prmTextEncrypt("s3cret password");
    const size_t header = prmEncryptHeader.size();
    // Every digit of the body: the nonce, the cipher text and the tag.
    for (size_t pos = header; pos < enciphered.size(); ++pos) {
        SCOPED_TRACE(pos);
        std::string changed = enciphered;
        // Writes a digit that always differs from the old one and is still hexadecimal, so the
        // refusal comes from the authentication tag and not from reading the digits.
        changed[pos] = changed[pos] == '0' ? '1' : '0';
        EXPECT_THROW(prmTextDecrypt(changed), ECipherException);
    }
    // The header is authenticated with them.
    std::string otherVersion = enciphered;
    // Keeps the length, so the body still starts at the same place and only the header's content
    // differs from what was authenticated.
    otherVersion.replace(otherVersion.find("2.0"), 3, "2.1");
    EXPECT_THROW(prmTextDecrypt(otherVersion), ECipherException);
    struct Case {
        const char* name;
        std::string text;
    };
    // Each entry breaks another condition on the body. 56 digits are 28 bytes, exactly a nonce and
    // a tag, but the last 16 are then cipher text and part of the old tag. The 60 letters "Z" are
    // even in number and long enough, which leaves only the digits themselves to be refused.
    const Case cut[] = {
        {"short by one pair", enciphered.substr(0, enciphered.size() - 2)},
        {"odd digits", enciphered.substr(0, enciphered.size() - 1)},
        {"nonce and tag only", enciphered.substr(0, header + 56)},
        {"shorter than a tag", enciphered.substr(0, header + 20)},
        {"no body", std::string(prmEncryptHeader)},
        {"not hexadecimal", std::string(prmEncryptHeader) + std::string(60, 'Z')},
    };
    for (const Case& c : cut) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(prmTextDecrypt(c.text), ECipherException);
    }
    // Another key opens nothing.
    TprmCipherKey other = DefaultTextCipherKey();
    // One flipped bit in the last byte is enough to make a different key.
    other[15] ^= 1;
    SetTextCipherKey(other);
    EXPECT_THROW(prmTextDecrypt(enciphered), ECipherException);
    // With the first key back the same text opens again, which shows that the refusal came from
    // the key and that the failed attempt changed nothing.
    SetTextCipherKey(DefaultTextCipherKey());
    EXPECT_EQ(prmTextDecrypt(enciphered), "s3cret password");
}

// Python's cryptography package, an independent AES-GCM and HKDF, opens what
// this writes and writes what this opens.
TEST_F(TextCipherKeyTest, NewTextsAgreeWithPythonCryptography) {
    // Starts at a value other than zero, so the test is skipped, not failed, unless the tool run
    // reports success.
    int status = -1;
    (void)kvtest::RunTool({"python3", "-c", "import cryptography"}, status);
    if (status != 0) GTEST_SKIP() << "python3 with the cryptography package is not installed";
    // With "-c" the script's own arguments start at argv[1]: the mode, the key in hexadecimal, the
    // header and the data. The 16-byte key is not used for AES directly; HKDF with SHA-256, no
    // salt and a fixed label derives 32 bytes from it. Both modes lay out the nonce, the cipher
    // text and the tag in that order and pass the header as associated data. The fixed nonce
    // serves this exchange only.
    const char* script = R"(
import sys
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
mode, key, header, data = sys.argv[1:5]
aes = AESGCM(HKDF(hashes.SHA256(), 32, None, b"text cipher aes-256-gcm").derive(bytes.fromhex(key)))
if mode == "open":
    sealed = bytes.fromhex(data[len(header):])
    sys.stdout.write(aes.decrypt(sealed[:12], sealed[12:], header.encode()).decode())
else:
    nonce = bytes(range(12))
    sys.stdout.write(header + (nonce + aes.encrypt(nonce, data.encode(), header.encode())).hex().upper())
)";
    TprmCipherKey key{};
    for (uint8_t i = 0; i < 16; ++i)
        key[i] = static_cast<uint8_t>(0xA0 + i);
    const std::string keyHex = "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF";
    for (const bool deployed : {false, true}) {
        SCOPED_TRACE(deployed ? "a deployment key" : "the shipped key");
        SetTextCipherKey(deployed ? key : DefaultTextCipherKey());
        const TprmCipherKey inForce = TextCipherKey();
        // Takes the key from the getter, so Python works with the key really in force and not with
        // the one the test meant to set.
        const std::string hex = kvUtils::BytesToHex(TBytes(inForce.begin(), inForce.end()));
        if (deployed) {
            // Pins the order and upper case of the digits, since a key handed over in another byte
            // order would make Python derive a different one.
            EXPECT_EQ(hex, keyHex);
        }
        const std::string header(prmEncryptHeader);
        EXPECT_EQ(kvtest::RunTool({"python3", "-c", script, "open", hex, header, prmTextEncrypt(StoredPlain)}, status),
                  StoredPlain);
        EXPECT_EQ(status, 0);
        const std::string written =
            kvtest::RunTool({"python3", "-c", script, "seal", hex, header, StoredPlain}, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(prmTextDecrypt(written), StoredPlain);
    }
}

TEST_F(TextCipherKeyTest, ReadsTextsWrittenBefore) {
    EXPECT_TRUE(std::string_view(StoredSample).starts_with(prmLegacyEncryptHeader));
    EXPECT_TRUE(prmIsEncryptedText(StoredSample));
    // Recognition goes by the header, so a caller can tell stored plain text from enciphered text
    // before trying to decipher it.
    EXPECT_FALSE(prmIsEncryptedText("plain password"));
    EXPECT_EQ(prmTextDecrypt(StoredSample), StoredPlain);
    // A body of the older form without its header reads the same.
    EXPECT_EQ(prmTextDecrypt(std::string(StoredSample).substr(prmLegacyEncryptHeader.size())), StoredPlain);

    TprmHeaders headers;
    TBytes bytes;
    // This overload also returns the parsed header and leaves the plain text as raw bytes.
    prmTextDecrypt(StoredSample, headers, bytes);
    EXPECT_EQ(Text(bytes), StoredPlain);
    // The tag name counts as an item of its own with an empty value, so three attributes make four
    // items.
    ASSERT_EQ(headers.FItems.size(), 4u);
    EXPECT_EQ(headers.FItems[0].Name, "encrypt");
    EXPECT_EQ(headers.FItems[0].Value, "");
    EXPECT_EQ(headers.GetValues("type"), "hs");
    EXPECT_EQ(headers.GetValues("version"), "1.0");
    EXPECT_EQ(headers.GetValues("encoding"), "utf-8");

    // The stream forms.
    TBytesStream plain(BytesOf(StoredPlain));
    // The stream form writes the older body without its header. The same key and plain bytes give
    // the same digits again, so the result can be compared with the stored ones.
    EXPECT_EQ(prmTextEncrypt(plain), std::string(StoredSample).substr(prmLegacyEncryptHeader.size()));
    TBytesStream out;
    prmTextDecrypt(StoredSample, out);
    EXPECT_EQ(Text(out.Bytes()), StoredPlain);
}

TEST_F(TextCipherKeyTest, HeadersAndBadBodies) {
    EXPECT_EQ(prmTextDecrypt("<encrypt type=\"hs\""), ""); // a header without ">" has no body
    // The header may have any name; what follows ">" is still read as hexadecimal digits, and "ZZ"
    // is refused.
    EXPECT_THROW(prmTextDecrypt("<x>ZZ"), ECipherException);

    // Plain bytes that are no UTF-8 read in the ANSI code page (Windows-1256).
    TBytesStream ansi(TBytes{0xC7});
    // C7 opens a two-byte sequence in UTF-8 but nothing follows it, so the bytes cannot be read as
    // UTF-8. In Windows-1256 the same byte is the letter alef.
    const std::string body = prmTextEncrypt(ansi);
    EXPECT_EQ(prmTextDecrypt(body), "ا");
}

TEST_F(TextCipherKeyTest, KeyIsASetting) {
    EXPECT_EQ(TextCipherKey(), DefaultTextCipherKey());
    TprmCipherKey other{};
    other[0] = 1;
    SetTextCipherKey(other);
    EXPECT_NE(prmTextEncrypt(StoredPlain), StoredSample);
    // Writing and reading both look up the key in force at the time of the call, so a round trip
    // works under whatever key is set.
    EXPECT_EQ(prmTextDecrypt(prmTextEncrypt(StoredPlain)), StoredPlain);
    // The stored sample opens only under the shipped key, so it must be back before the next line.
    SetTextCipherKey(DefaultTextCipherKey());
    EXPECT_EQ(prmTextDecrypt(StoredSample), StoredPlain);
}

// A text enciphered under a key of its own opens under that key only, never
// under the key in force, and the key in force stays as it was.
TEST_F(TextCipherKeyTest, AGivenKeyIsUsedInsteadOfTheKeyInForce) {
    TprmCipherKey own{};
    for (size_t i = 0; i < own.size(); ++i)
        own[i] = static_cast<uint8_t>(0xA0 + i);
    const std::string enciphered = prmTextEncrypt("كلمة السر 9007199254740993", own);
    ASSERT_TRUE(enciphered.starts_with(prmEncryptHeader));
    EXPECT_EQ(prmTextDecrypt(enciphered, own), "كلمة السر 9007199254740993");
    EXPECT_THROW(prmTextDecrypt(enciphered), ECipherException);
    // The reverse direction: a text written under the key in force does not open under the given
    // one, so there is no falling back from one key to the other.
    EXPECT_THROW(prmTextDecrypt(prmTextEncrypt("x"), own), ECipherException);
    EXPECT_EQ(prmTextDecrypt(prmTextEncrypt("x", TextCipherKey())), "x") << "the same form as the key in force's";
    EXPECT_EQ(TextCipherKey(), DefaultTextCipherKey());
    EXPECT_EQ(prmTextEncrypt("", own), "");
    EXPECT_EQ(prmTextDecrypt("", own), "");
    // Only the new form: the older one and plain text are refused.
    EXPECT_THROW(prmTextDecrypt(std::string(prmLegacyEncryptHeader) + "00", own), ECipherException);
    // Text without a header is refused here, although the form without a key argument reads it as
    // a body of the older kind.
    EXPECT_THROW(prmTextDecrypt("plain", own), ECipherException);
}

TEST_F(TextCipherKeyTest, KeyFromADeploymentFile) {
    kvtest::TempDir dir;
    const std::string name = dir.File("text.key");
    // Shows what a key file may look like: lower-case digits, a line break at the end, and access
    // for the owner alone.
    WriteKeyFile(name, "000102030405060708090a0b0c0d0e0f\n", 0600);
    LoadTextCipherKeyFile(name);
    TprmCipherKey expected;
    for (uint8_t i = 0; i < 16; ++i)
        expected[i] = i;
    EXPECT_EQ(TextCipherKey(), expected);

    struct Case {
        const char* content;
        mode_t mode;
        const char* reason;
    };
    // The first two entries hold a valid key and fail on their mode alone; 0620 gives the group no
    // right to read, only to write, and is refused too. The others have the right mode but 10
    // digits, 34 digits, or 32 characters of which two are not hexadecimal.
    const Case refused[] = {
        {"000102030405060708090a0b0c0d0e0f", 0644, "must be readable by its owner only"},
        {"000102030405060708090a0b0c0d0e0f", 0620, "must be readable by its owner only"},
        {"0001020304", 0600, "must hold 32 hexadecimal digits"},
        {"000102030405060708090a0b0c0d0e0fff", 0600, "must hold 32 hexadecimal digits"},
        {"zz0102030405060708090a0b0c0d0e0f", 0600, "must hold 32 hexadecimal digits"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.content);
        WriteKeyFile(name, c.content, c.mode);
        try {
            LoadTextCipherKeyFile(name);
            // Records the failure without leaving the test, so the remaining entries still run.
            ADD_FAILURE() << "no error";
        } catch (const EprmException& e) {
            EXPECT_NE(e.Message().find(c.reason), std::string::npos) << e.Message();
        }
        // The key loaded first must survive each refused file, so a load either replaces the whole
        // key or changes nothing.
        EXPECT_EQ(TextCipherKey(), expected); // the key in force stays
    }
    EXPECT_THROW(LoadTextCipherKeyFile(dir.File("missing")), EprmException);
}

namespace {

enum TShade : int { shLight, shDark };
const TTypeInfo* RttiEnumTypeInfo(TShade) {
    // The names stand in the order of the enumerators, so "shDark" at position 1 matches the value
    // 1. The static object keeps the returned address valid for the rest of the program.
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TShade", {"shLight", "shDark"});
    return &info;
}

class TPropBox : public TprmNameObject {
public:
    std::string ClassName() const override { return "TPropBox"; }
    Integer Count() const { return FCount; }
    void SetCount(Integer Value) { FCount = Value; }
    TShade Shade() const { return FShade; }
    void SetShade(TShade Value) { FShade = Value; }
    bool Flag() const { return FFlag; }
    void SetFlag(bool Value) { FFlag = Value; }
    std::string Caption() const { return "fixed"; }

    static const TPropTable Table;

private:
    Integer FCount = 0;
    TShade FShade = shLight;
    bool FFlag = false;
};

// Linking to the parent's table is what makes "Name" available on this class. "Caption" has a
// getter but no setter, which makes it read-only.
const TPropTable TPropBox::Table{"TPropBox",
                                 &TprmNameObject::Table,
                                 {pmpPropTables::MakeProp("Count", &TPropBox::Count, &TPropBox::SetCount),
                                  pmpPropTables::MakeProp("Shade", &TPropBox::Shade, &TPropBox::SetShade),
                                  pmpPropTables::MakeProp("Flag", &TPropBox::Flag, &TPropBox::SetFlag),
                                  pmpPropTables::MakeProp("Caption", &TPropBox::Caption)},
                                 {}};
// Registers the table under its class name, for look-ups that start from a name and have no
// object. It stands after the table so that the table is initialised first.
const TPropTableRegistrar PropBoxTable(&TPropBox::Table);

} // namespace

TEST(prmClassesEncoding, PropertiesByName) {
    EXPECT_TRUE(prmFindProp("TPropBox", "Count"));
    EXPECT_TRUE(prmFindProp("TPropBox", "Name"));   // inherited
    EXPECT_FALSE(prmFindProp("TPropBox", "count")); // names are exact
    EXPECT_FALSE(prmFindProp("TUnknown", "Count"));

    TPropBox box;
    EXPECT_TRUE(prmFindProp(&box, "Shade"));
    struct Case {
        const char* name;
        const char* text;
        bool set;
        const char* read;
    };
    // The entries run in order on one object, and a refused value leaves the earlier one in place:
    // "42" is stored, "x42" is refused, and reading still gives "42". Unknown names read as an
    // empty text and do not throw.
    const Case cases[] = {
        {"Name", "boxed", true, "boxed"},     {"Count", "42", true, "42"},
        {"Count", "x42", false, "42"},        {"Shade", "shDark", true, "shDark"},
        {"Shade", "shNone", false, "shDark"}, {"Flag", "True", true, "True"},
        {"Caption", "other", false, "fixed"}, // read-only
        {"Missing", "1", false, ""},          {"count", "7", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.text);
        EXPECT_EQ(prmSetPropValue(&box, c.name, c.text), c.set);
        EXPECT_EQ(prmGetPropValue(&box, c.name), c.read);
    }
    EXPECT_EQ(box.Count(), 42);
    EXPECT_EQ(box.Shade(), shDark);
}

TEST(prmClassesEncoding, ConstToString) {
    EXPECT_EQ(ConstToString(TValue::From(Integer{-12})), "-12");
    // Needs 41 bits, so a conversion through a 32-bit integer would show up here.
    EXPECT_EQ(ConstToString(TValue::From(Int64{1} << 40)), "1099511627776");
    EXPECT_EQ(ConstToString(TValue::From(true)), "True");
    EXPECT_EQ(ConstToString(TValue::From(false)), "False");
    EXPECT_EQ(ConstToString(TValue::From(2.5)), "2.5");
    EXPECT_EQ(ConstToString(TValue::From(Currency::FromDouble(1.25))), "1.25");
    EXPECT_EQ(ConstToString(TValue::From(std::string("text"))), "text");
    // A value that holds nothing gives an empty text, not an error.
    EXPECT_EQ(ConstToString(TValue()), "");
}

namespace {

struct Arg {
    Integer index;
    std::string name, value;
    bool isSwitch;
    bool operator==(const Arg&) const = default;
};

// GoogleTest finds this operator through the namespace of Arg and prints readable arguments when
// two lists differ.
std::ostream& operator<<(std::ostream& out, const Arg& arg) {
    return out << "(" << arg.index << ", " << arg.name << ", " << arg.value << ", " << arg.isSwitch << ")";
}

// Gathers each callback into a list. The callback leaves its last parameter alone, so the parse
// runs to the end. Blanks separate arguments, the double quote encloses text, "=" divides name
// from value, and "-" or "/" marks a switch.
std::vector<Arg> Parse(std::string_view content, TParseArgumentsOptions options, Integer* returned = nullptr) {
    std::vector<Arg> args;
    const Integer count = ParseArgumentsCallbackEx(
        content,
        [&](TObject*, int32_t index, const std::string& name, const std::string& value, bool isSwitch, bool&) {
            args.push_back({index, name, value, isSwitch});
        },
        nullptr, "-/", options, TCharSet{U' '}, TCharSet{U' '}, TCharSet{U'"'}, TCharSet{U'='});
    if (returned != nullptr) *returned = count;
    return args;
}

} // namespace

TEST(prmClassesEncoding, ArgumentParser) {
    struct Case {
        const char* content;
        TParseArgumentsOptions options;
        std::vector<Arg> args;
    };
    // With pargKeepSwitch one mark stays and reads "-" even where the text had "/", so "//verbose"
    // gives "-verbose". pargValues moves a bare word from the name to the value but leaves
    // switches as they are. In path="a b"=c the value ends at the closing quote, and "c" becomes
    // the name of a next argument.
    const Case cases[] = {
        {R"(-verbose name=Box "x y")",
         {},
         {{0, "verbose", "", true}, {1, "name", "Box", false}, {2, "\"x y\"", "", false}}},
        {R"(-verbose name=Box "x y")",
         {pargDeqoute},
         {{0, "verbose", "", true}, {1, "name", "Box", false}, {2, "x y", "", false}}},
        {"/verbose", {pargKeepSwitch}, {{0, "-verbose", "", true}}},
        {"//verbose --all", {pargKeepSwitch}, {{0, "-verbose", "", true}, {1, "-all", "", true}}},
        {"--all /x", {}, {{0, "all", "", true}, {1, "x", "", true}}},
        {"x", {pargValues}, {{0, "", "x", false}}},
        {"-x", {pargValues}, {{0, "x", "", true}}},
        // a blank ends the name, so "=" then starts an argument without a name
        {"-out = file.txt  next", {}, {{0, "out", "", true}, {1, "", "file.txt", false}, {2, "next", "", false}}},
        {"-out=file.txt", {}, {{0, "out", "file.txt", true}}},
        {R"(path="a b"=c)", {pargDeqoute}, {{0, "path", "a b", false}, {1, "c", "", false}}},
        {"   ", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // Starts at a count no parse returns, so a result that was never written would be noticed.
        Integer count = -1;
        EXPECT_EQ(Parse(c.content, c.options, &count), c.args);
        EXPECT_EQ(count, static_cast<Integer>(c.args.size()));
    }
    EXPECT_EQ(Parse("", {}).size(), 0u);
}

TEST(prmClassesEncoding, ArgumentParserStopsAndRefusesNoCallback) {
    int calls = 0;
    const Integer count = ParseArgumentsCallbackEx(
        "a b c",
        [&](TObject*, int32_t, const std::string&, const std::string&, bool, bool& resume) {
            ++calls;
            // Setting the flag to false ends the parse after this call, so "b" and "c" are never
            // reported.
            resume = false;
        },
        nullptr, "-", {}, TCharSet{U' '}, TCharSet{U' '}, {}, TCharSet{U'='});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(count, 0); // the argument that stopped the parse is not counted

    try {
        // A missing callback is an error even though the text holds an argument; it is not taken
        // as a request to count only.
        ParseArgumentsCallbackEx("a", nullptr, nullptr, "-", {}, {}, {}, {}, {});
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "ParseArguments: CallBackProc is nil");
    }
}
