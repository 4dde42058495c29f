#pragma once

// Encodings, properties by name, arguments: part of the unit prmClasses; include "framework/objects/prmClasses.h".

#include "framework/objects/prmClassesRoot.h"

// ============================================================================
// Encodings, properties by name, arguments
// ============================================================================

using TprmCipherKey = std::array<uint8_t, 16>;

// The framework's text cipher: SNOW 2.0 with a 128-bit key (the process-wide
// setting prmClasses::TextCipherKey) and zero IVs. Every new stream starts at
// the start of the key stream.
class TprmSnowCiphr : public TSnow2CipherStream {
public:
    using TSnow2CipherStream::TSnow2CipherStream;
    std::string ClassName() const override { return "TprmSnowCiphr"; }
    void Prepare() override;
};

struct TprmHeaderItem {
    std::string Name;
    std::string Value;
};

// The attributes of an enciphered text's header.
struct TprmHeaders {
    TprmHeaders() = default;
    // Parts split at blanks (" and ' quote), each split at its first "=" into
    // name and value (value dequoted); a part without "=" has an empty value.
    explicit TprmHeaders(std::string_view Text);
    void Add(const std::string& Name, const std::string& Value) { FItems.push_back({Name, Value}); }
    // The value of the first attribute of that name (exact), empty when none.
    std::string GetValues(std::string_view Name) const;

    std::vector<TprmHeaderItem> FItems;
};

namespace prmClasses {

// --- Base64 (RFC 4648, "=" padding, no line breaks)
std::string prmBase64Encode(const void* Data, Integer Count);
std::string prmBase64Encode(const TBytes& Bytes);
// Of the text's UTF-16LE bytes ("A" gives "QQA=").
std::string prmBase64EncodeText(std::string_view Text);
// Lenient: characters outside the alphabet are skipped, "=" counts as a
// character of value 0 and shortens its group by one byte; a final short group
// gives the bytes it holds. Never raises.
TBytes prmBase64Decode(std::string_view Text);
// A new stream of the decoded bytes at position 0.
std::unique_ptr<TMemoryStream> prmBase64DecodeStream(std::string_view Text);
// The decoded bytes read as UTF-16LE text.
std::string prmBase64DecodeText(std::string_view Text);
// The decoded bytes as UTF-8 text; empty when they are not valid UTF-8.
std::string prmBase64DecodeUTF8(std::string_view Text);

// --- the text cipher
// The header of texts enciphered now: AES-256-GCM with a fresh 96-bit nonce
// per text and a 128-bit tag over the header and the cipher text.
inline constexpr std::string_view prmEncryptHeader = R"(<encrypt type="aes-256-gcm" version="2.0" encoding="utf-8">)";
// The header of the older form (SNOW 2.0 under the key alone, no nonce and no
// tag), still read (50 characters).
inline constexpr std::string_view prmLegacyEncryptHeader = R"(<encrypt type="hs" version="1.0" encoding="utf-8">)";
// True when Text begins with either header.
bool prmIsEncryptedText(std::string_view Text);
// The key shipped with the system: what every text of the older form was
// written with.
TprmCipherKey DefaultTextCipherKey();
// The key in force (the default until set), process-wide. The older form uses
// it as its SNOW 2.0 key; the AES-256 key of the new form is derived from it
// (HKDF-SHA-256).
TprmCipherKey TextCipherKey();
void SetTextCipherKey(const TprmCipherKey& Key);
// Sets the key from a deployment file holding 32 hexadecimal digits (blanks and
// line breaks around them allowed). The file must be a regular file that only
// its owner may read or write; anything else raises EprmException and keeps the
// key in force.
void LoadTextCipherKeyFile(const std::string& FileName);
// The key of such a file, with the same checks; the key in force stays.
TprmCipherKey ReadCipherKeyFile(const std::string& FileName);

// Empty for empty text; else prmEncryptHeader and the upper-case hexadecimal
// digits of the nonce, the cipher text of the text's UTF-8 bytes and the tag.
// Equal texts give different results.
std::string prmTextEncrypt(std::string_view Text);
// The same form under Key instead of the key in force.
std::string prmTextEncrypt(std::string_view Text, const TprmCipherKey& Key);
// The hexadecimal cipher text of the older form (no header, no nonce, no tag)
// of the stream's remaining bytes; for pictures kept as text, not secrets.
std::string prmTextEncrypt(TStream& Stream);
// Splits header and body, parses the header, deciphers the body into Bytes. A
// header of type "aes-256-gcm" names the new form: a body that was changed, or
// was enciphered under another key, raises ECipherException. Any other text is
// the older form: a text without a leading "<" is all body, a "<" without ">"
// has no body, and a body that is not hexadecimal raises ECipherException
// "Invalid hex text".
void prmTextDecrypt(std::string_view Text, TprmHeaders& Headers, TBytes& Bytes);
// Deciphers and writes the plain bytes to Stream.
void prmTextDecrypt(std::string_view Text, TStream& Stream);
// The plain text: UTF-8, or the system ANSI code page when the bytes are no UTF-8.
std::string prmTextDecrypt(std::string_view Text);
// The plain bytes of a text of the new form enciphered under Key; empty for
// empty text. Any other text, or one changed or enciphered under another key,
// raises ECipherException.
std::string prmTextDecrypt(std::string_view Text, const TprmCipherKey& Key);

// --- published properties by name (exact, case-sensitive names)
bool prmFindProp(std::string_view ClassName, std::string_view Name);
bool prmFindProp(const TObject* Object, std::string_view Name);
// Assigns the text to the first property of that name: a text property takes
// it as it is, numbers, Booleans and enumerations (by name) are read from it.
// False when the property is missing or read-only, or the text does not read.
bool prmSetPropValue(TObject* Object, std::string_view Name, std::string_view Text);
// The value as text (numbers in decimal, enumerations by name); empty when the
// property is missing or cannot be read.
std::string prmGetPropValue(const TObject* Object, std::string_view Name);

// --- arguments
// One element of an argument array as text: integers in decimal, Booleans
// "True"/"False", floats and currency in the default text form, texts as
// they are; anything else (characters, objects ...) empty.
std::string ConstToString(const TValue& Value);

// Splits Content into arguments and calls Proc per argument with (Sender,
// Index, Name, Value, IsSwitch, Resume). Names end at a separator or a value
// separator outside quotes; a value follows a value separator. A name that
// starts with one of Switches (the canonical one first) is a switch: with
// pargKeepSwitch its (possibly doubled) switch character becomes the canonical
// one, otherwise it is removed. pargDeqoute removes quote pairs from names and
// values; with pargValues a bare word that is no switch is passed as a value
// without name. Returns the number of arguments passed with Resume left set.
// Without Proc raises Exception "ParseArguments: CallBackProc is nil".
Integer ParseArgumentsCallbackEx(std::string_view Content, const TArgumentsCallbackProc& Proc, TObject* Sender,
                                 std::string_view Switches, TParseArgumentsOptions Options, const TCharSet& Separators,
                                 const TCharSet& WhiteSpaces, const TCharSet& Quotes, const TCharSet& ValueSeparators);

} // namespace prmClasses
