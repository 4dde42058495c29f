// Connection record and QR payload (unit prmClasses).

#include "framework/objects/prmClasses.h"
#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlUnicode.h"

namespace {

// The Booleans of the JSON form are read as text, so "true", "1", "Y" ... all count.
bool JsonBoolean(const TJSONValue* Json, std::string_view Key, bool Default) {
    return prmStrings::StrToBoolEx(TJSONValueHelper::GetAsString(Json, Key), Default);
}

// Turns one item of the bag into text. Load calls it for an empty bag too, so an item that is
// absent has to come out as empty text.
std::string ParamText(const IMiscParams* Params, std::string_view Name) {
    return prmClasses::ParamAsString(Params->ItemOfName(Name));
}

} // namespace

// --- TprmConnectionInfo ------------------------------------------------------------------------

std::string TprmConnectionInfo::GeJsonData() const {
    auto json = rtl::New<TJSONObject>(nullptr);
    // A borrowed pointer: json keeps ownership and frees the object on return, after Formated has
    // built the text.
    TJSONObject* self = json.get();
    // The key names must match those in SetJsonData letter for letter, or a field is silently lost
    // on the way across.
    TJSONObjectHelper::AddData(self, "DBName", std::string_view(DBName));
    TJSONObjectHelper::AddData(self, "DBHost", std::string_view(DBHost));
    TJSONObjectHelper::AddData(self, "DBPort", std::string_view(DBPort));
    TJSONObjectHelper::AddData(self, "DBUserName", std::string_view(DBUserName));
    // Enciphered under the process-wide key, so the reader needs that same key installed. A fresh
    // nonce goes into each encipherment, so two calls on the same record with a password give
    // different JSON; don't compare the texts to detect a change.
    TJSONObjectHelper::AddData(self, "DBPassword", std::string_view(prmClasses::prmTextEncrypt(DBPassword)));
    TJSONObjectHelper::AddData(self, "UserName", std::string_view(UserName));
    TJSONObjectHelper::AddData(self, "UseSSL", UseSSL);
    TJSONObjectHelper::AddData(self, "SimpleConnection", SimpleConnection);
    TJSONObjectHelper::AddData(self, "AppGuid", std::string_view(AppGuid));
    TJSONObjectHelper::AddData(self, "Language", std::string_view(Language));
    TJSONObjectHelper::AddData(self, "DBService", DBService);
    TJSONObjectHelper::AddData(self, "DBServicePort", std::string_view(DBServicePort));
    return TJSONValueHelper::Formated(self);
}

std::string TprmConnectionInfo::GeAsBase64() const {
    // Each ASCII character takes two bytes before Base64: a lone "{" becomes 7B 00 and then
    // "ewA=".
    return prmClasses::prmBase64EncodeText(GeJsonData());
}

void TprmConnectionInfo::SetJsonData(std::string_view Text) {
    const std::unique_ptr<TJSONObject> json = TJSONObjectHelper::ParseJSONObject(Text, true, false);
    if (!json) return;
    const TJSONValue* self = json.get();
    // Filled in a copy: a password that cannot be deciphered raises and leaves the record whole.
    TprmConnectionInfo read = *this;
    // This replaces and does not merge: a key missing from the JSON wipes the old field.
    // IgnoreVersion has no key and survives because the copy started from the current record.
    read.DBName = TJSONValueHelper::GetAsString(self, "DBName");
    read.DBHost = TJSONValueHelper::GetAsString(self, "DBHost");
    read.DBPort = TJSONValueHelper::GetAsString(self, "DBPort");
    read.DBUserName = TJSONValueHelper::GetAsString(self, "DBUserName");
    // Takes both the sealed form that GeJsonData writes and the older hexadecimal form. An absent
    // password stays empty without raising.
    read.DBPassword = prmClasses::prmTextDecrypt(TJSONValueHelper::GetAsString(self, "DBPassword"));
    read.UserName = TJSONValueHelper::GetAsString(self, "UserName");
    read.UseSSL = JsonBoolean(self, "UseSSL", false);
    read.SimpleConnection = JsonBoolean(self, "SimpleConnection", false);
    read.AppGuid = TJSONValueHelper::GetAsString(self, "AppGuid");
    read.Language = TJSONValueHelper::GetAsString(self, "Language");
    read.DBService = JsonBoolean(self, "DBService", true);
    read.DBServicePort = TJSONValueHelper::GetAsString(self, "DBServicePort");
    *this = std::move(read);
}

void TprmConnectionInfo::SetAsBase64(std::string_view Text) {
    // The Base64 reader skips foreign characters and does not raise, so damaged input is normally
    // noticed when the result is no JSON object, and the record then stays as it was.
    SetJsonData(prmClasses::prmBase64DecodeText(Text));
}

void TprmConnectionInfo::Load(std::string_view Text) {
    // Only empty text clears. Text that is present but unreadable goes to SetAsBase64, which can
    // leave the old values standing.
    if (Text.empty())
        Clear();
    else
        SetAsBase64(Text);
}

void TprmConnectionInfo::Load(const IMiscParams* Params) {
    // Lives to the end of the method because Params may point into it. With an empty bag in place
    // of null, the assignments below also serve as the reset that Clear relies on.
    const std::shared_ptr<IMiscParams> empty = prmClasses::MakeParams();
    if (Params == nullptr) Params = empty.get();
    DBName = ParamText(Params, "DBName");
    DBHost = ParamText(Params, "DBHost");
    DBPort = ParamText(Params, "DBPort");
    DBUserName = ParamText(Params, "DBUserName");
    DBPassword = ParamText(Params, "DBPassword");
    UserName = ParamText(Params, "UserName");
    UseSSL = prmClasses::ParamAsBoolean(Params->ItemOfName("UseSSL"));
    // Read as text so that an absent item can count as true. The JSON form gives false for the
    // same gap, so the two ways of loading differ here.
    SimpleConnection = prmStrings::StrToBoolEx(ParamText(Params, "SimpleConnection"), true);
    AppGuid = ParamText(Params, "AppGuid");
    Language = ParamText(Params, "Language");
    DBService = prmStrings::StrToBoolEx(ParamText(Params, "DBService"), true);
    DBServicePort = ParamText(Params, "DBServicePort");
}

void TprmConnectionInfo::Save(IMiscParams* Params) const {
    // A record without a database name counts as nothing to save: the bag keeps whatever it held
    // before, including items of an earlier Save.
    if (DBName.empty()) return;
    Params->AddValue("DBName", TValue::From(DBName));
    Params->AddValue("DBHost", TValue::From(DBHost));
    Params->AddValue("DBPort", TValue::From(DBPort));
    Params->AddValue("DBUserName", TValue::From(DBUserName));
    Params->AddValue("DBPassword", TValue::From(DBPassword));
    Params->AddValue("UserName", TValue::From(UserName));
    Params->AddValue("UseSSL", TValue::From(UseSSL));
    Params->AddValue("SimpleConnection", TValue::From(SimpleConnection));
    Params->AddValue("AppGuid", TValue::From(AppGuid));
    Params->AddValue("Language", TValue::From(Language));
    Params->AddValue("DBService", TValue::From(DBService));
    Params->AddValue("DBServicePort", TValue::From(DBServicePort));
}

void TprmConnectionInfo::Clear() {
    // The cast spells out the bag overload. Going through Load with empty text would call Clear
    // again without end.
    Load(static_cast<const IMiscParams*>(nullptr));
}

// --- the QR payload ----------------------------------------------------------------------------

namespace prmClasses {

std::string prmBytesTLV(const std::vector<std::string>& Values) {
    // Tag and length are one byte each: anything larger cannot be written.
    constexpr size_t kFieldMax = 255;
    // The limit applies to the whole list, empty values included, because the last tag equals the
    // list's size.
    if (Values.size() > kFieldMax)
        throw EprmException(rtl::Format("QR payload: %d values, at most 255 fit", {static_cast<Int64>(Values.size())}));
    TBytes payload;
    for (size_t i = 0; i < Values.size(); ++i) {
        const std::string& value = Values[i];
        // A skipped value still uses up its position. For "AB", "", "C" the payload is 01 02 41 42
        // 03 01 43: tags 1 and 3, no tag 2.
        if (value.empty()) continue;
        if (value.size() > kFieldMax)
            throw EprmException(rtl::Format("QR payload: value %d is %d bytes long, at most 255 fit",
                                            {static_cast<Int64>(i + 1), static_cast<Int64>(value.size())}));
        payload.push_back(static_cast<Byte>(i + 1));
        payload.push_back(static_cast<Byte>(value.size()));
        payload.insert(payload.end(), value.begin(), value.end());
    }
    return prmBase64Encode(payload);
}

std::vector<std::pair<int, std::string>> prmReadTLV(std::string_view Base64) {
    TBytes payload;
    try {
        // This decoder raises on malformed text, unlike prmBase64Decode, which skips what it
        // doesn't know. The error is rethrown as EprmException so that callers have one type to
        // catch.
        payload = rtl::Base64Decode(Base64);
    } catch (const Exception& E) {
        throw EprmException("Cannot read \"QR payload\": " + E.Message());
    }
    std::vector<std::pair<int, std::string>> fields;
    for (size_t at = 0; at < payload.size();) {
        const int tag = payload[at];
        // The first test must stay in front: it proves that the length byte exists before the
        // second one reads it. For 01 05 41 the field would end at 0 + 2 + 5 = 7, past the 3 bytes
        // present, so it raises.
        if (at + 2 > payload.size() || at + 2 + payload[at + 1] > payload.size())
            throw EprmException(rtl::Format("Cannot read \"QR payload\": field %d is cut short", {Int64(tag)}));
        const size_t length = payload[at + 1];
        fields.emplace_back(tag, std::string(payload.begin() + at + 2, payload.begin() + at + 2 + length));
        // Steps over tag, length and value to the next tag. A length of 0 still advances by 2, so
        // the loop always ends.
        at += 2 + length;
    }
    return fields;
}

std::string prmTextTLV(const std::vector<std::string>& Values) {
    std::vector<std::string> trimmed;
    trimmed.reserve(Values.size());
    // Trimming comes before the length check, and a value of blanks only becomes empty: it is left
    // out but keeps its place in the numbering.
    for (const std::string& value : Values)
        trimmed.push_back(rtl::Trim(value));
    return prmBytesTLV(trimmed);
}

std::string prmTextTLV(std::string_view Text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // An empty line yields an empty value, so the lines after it keep their tags: "A", a blank
    // line and "B" give tags 1 and 3. A line break at the very end adds no value.
    while (start < Text.size()) {
        size_t end = Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = Text.size();
        lines.emplace_back(Text.substr(start, end - start));
        // CR LF has to count as one break. Otherwise an extra empty value would appear after each
        // such line and shift all later tags.
        if (end < Text.size() && Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return prmTextTLV(lines);
}

} // namespace prmClasses
