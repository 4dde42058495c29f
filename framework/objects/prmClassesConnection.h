#pragma once

// Connection record and QR payload: part of the unit prmClasses; include "framework/objects/prmClasses.h".

#include "framework/objects/prmClassesRoot.h"

// ============================================================================
// Connection record and QR payload
// ============================================================================

// What the client needs to connect and log in. It crosses from the launcher to
// the client as the Base64 text (of UTF-16LE) of its JSON form, the password
// enciphered with the framework's text cipher; in memory the password is plain.
struct TprmConnectionInfo {
    std::string DBName;
    std::string DBHost;
    std::string DBPort;
    std::string DBUserName;
    std::string DBPassword;
    std::string UserName;
    bool UseSSL = false;
    bool SimpleConnection = false;
    std::string AppGuid;
    std::string Language;
    bool IgnoreVersion = false; // in memory only
    bool DBService = false;
    std::string DBServicePort;

    // The JSON object indented by 2: empty texts left out, the three Booleans
    // always written, "DBPassword" enciphered, IgnoreVersion never written.
    std::string GeJsonData() const;
    // The Base64 of the JSON text's UTF-16LE bytes.
    std::string GeAsBase64() const;
    // Text that is no JSON object changes nothing. Otherwise every field comes
    // from its key (missing: empty), the password deciphered, and the
    // Booleans read as text with the defaults UseSSL false,
    // SimpleConnection false and DBService true. A password that is no
    // enciphered text raises ECipherException and changes nothing.
    void SetJsonData(std::string_view Text);
    void SetAsBase64(std::string_view Text);
    // Empty text clears the record, any other is the Base64 form.
    void Load(std::string_view Text);
    // Every field from the bag (password plain); UseSSL as the item's Boolean,
    // SimpleConnection and DBService read as text with the default true.
    void Load(const IMiscParams* Params);
    // Writes the twelve items (password plain), unless DBName is empty.
    void Save(IMiscParams* Params) const;
    // Text fields empty, UseSSL false, SimpleConnection and DBService true;
    // IgnoreVersion stays.
    void Clear();
};

namespace prmClasses {

// The QR payload of a simplified tax invoice: for each value, trimmed of
// blanks and control characters, that is not empty, the byte of its 1-based
// position, the byte of its UTF-8 length and its UTF-8 bytes; all of it in
// Base64. Empty for no values. A value longer than 255 bytes or a list of more
// than 255 values does not fit the one-byte fields and raises EprmException.
std::string prmTextTLV(const std::vector<std::string>& Values);
// The lines of the text (ended by CR, LF or CR LF) as the values.
std::string prmTextTLV(std::string_view Text);
// The same for values that are bytes (keys, signatures): kept as they are,
// only empty ones left out.
std::string prmBytesTLV(const std::vector<std::string>& Values);
// The fields of such a payload, read back: each tag with its bytes, in the
// order they stand. Text that is not Base64, or a field cut short, raises
// EprmException.
std::vector<std::pair<int, std::string>> prmReadTLV(std::string_view Base64);

} // namespace prmClasses
