/*
 * Text helpers behind the data bindings: they split code-and-name texts, join and split "@" field
 * lists, build a prefix condition and log a command with its secrets masked. They keep no state of
 * their own, and both Extract functions rest on CodeOf, so they agree on where the separator
 * stands.
 */
#include "framework/dbcontrols/prmDBCtrls.h"

#include "framework/database/prmDBProcessed.h"
#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

namespace prmDBCtrls {

namespace {

// The name-code separator as UTF-8 (U+2013, EN DASH).
constexpr std::string_view NameCodeSeparator = "\xE2\x80\x93";
// The splitter searches for the character constant while ExtractNamePart skips the UTF-8 bytes;
// this ties the two spellings together.
static_assert(NAME_CODE_CHAR == u'\u2013');

// The text before the first separator outside quotes, and whether there is one.
std::pair<std::string_view, bool> CodeOf(std::string_view vText) {
    TStrSplitter splitter(vText, NAME_CODE_CHAR, u'"');
    if (splitter.Count() < 2) return {vText, false};
    // The raw part must stay a view into vText, because ExtractNamePart computes an offset from
    // its address.
    return {splitter.RawParts(0), true};
}

} // namespace

std::string ExtractNamePart(std::string_view vText) {
    auto [code, found] = CodeOf(vText);
    if (!found) return std::string(vText);
    // Counted in bytes: in "12 – Cash" the code "12 " takes 3 and the separator 3, so the name
    // starts at 6 and trims to "Cash". Later separators stay in the name.
    const size_t rest = static_cast<size_t>(code.data() - vText.data()) + code.size() + NameCodeSeparator.size();
    return rtl::Trim(vText.substr(rest));
}

std::string ExtractCodePart(std::string_view vText) {
    auto [code, found] = CodeOf(vText);
    return found ? rtl::Trim(code) : std::string();
}

bool IsMaskedName(std::string_view vName) {
    if (prmDB::IsSecretName(vName)) return true;
    const std::string lower = rtl::LowerCase(vName);
    // A substring test that prefers masking too much: "MonkeyID" is hidden as well.
    return lower.find("key") != std::string::npos || lower.find("cipher") != std::string::npos;
}

void RecentSQL(TkvcSQLCommand& vCommand) {
    prmSQL::RecentSQL(vCommand.SQL().Text());
    TStringList list;
    if (vCommand.Params().Count() > 0) {
        list.Add("*** Params ***");
        for (TkvcParam* param : vCommand.Params())
            list.Add(param->Name() + "=" + (IsMaskedName(param->Name()) ? std::string("***") : param->GetAsText()));
    }
    prmSQL::RecentSQL(list);
}

std::string ConcatFields(const std::vector<std::string>& vNames) {
    std::string result;
    for (const std::string& name : vNames) {
        // Tests the result, not the name, so only leading empties vanish: "", "A", "", "B" gives
        // "A@@B".
        if (!result.empty()) result += '@';
        result += name;
    }
    return result;
}

TSQLText UserLikeWords(const TSQLName& vField, const TSQLName& vParam) {
    return TSQLText::Trusted("upper(" + prmSQL::GDBName(vField).str() + ") like coalesce(upper(?" + vParam.ParamName() +
                             "), '') || '%'");
}

// FieldData comes before IDField here, the reverse of the struct; both are strings, so swapped
// arguments still compile.
TprmDBInfo MakeDBInfo(const std::string& TableName, const std::string& FieldData, const std::string& IDField,
                      const std::string& SubIDFld, const std::string& Alias, Int64 IDValue) {
    TprmDBInfo info;
    info.TableName = TableName;
    info.FieldData = FieldData;
    info.IDField = IDField;
    info.SubIDFld = SubIDFld;
    info.Alias = Alias;
    info.IDValue = IDValue;
    return info;
}

std::vector<std::string> SplitFields(std::string_view vFieldText) {
    std::vector<std::string> result;
    TStrSplitter splitter(vFieldText, u'@', u'"');
    for (Integer i = 0; i < splitter.Count(); ++i)
        result.push_back(splitter.Parts(i));
    return result;
}

} // namespace prmDBCtrls
