/*
 * Builds and runs the queries behind a lookup control: lists for the drop-down and the browser,
 * completion of typed text, and the text of a record by its key. GatherSQL lays the common base
 * for the list and completion statements; each builder adds its conditions, lets its DoUpdate hook
 * change the gather and then makes the text. List statements leave here together with their
 * parameter values, for the caller to open. Completion and lookup commands are instead created on
 * first use, kept, and executed inside Reading. CompleteText is the entry for typed text and
 * decides whether code or name is searched, and in which order.
 */
#include "framework/dbcontrols/prmDBSQLHelper.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <functional>

namespace {

// Stands between code and name in a merged text; finding it tells CompleteText that the input has
// both parts.
constexpr std::string_view NameCodeSeparator = "\xE2\x80\x93"; // U+2013

// Trailing blanks stay, as they belong to the prefix being searched: "new " should not match
// "newer".
std::string LeftTrimmed(std::string_view vText) {
    size_t start = 0;
    while (start < vText.size() && (vText[start] == ' ' || vText[start] == '\t'))
        ++start;
    return std::string(vText.substr(start));
}

// Completion lengths are counted in UTF-16 units, not in the bytes of the UTF-8 string: "é" counts
// 1, not 2.
Integer Utf16Len(std::string_view vText) {
    return Integer(rtl::Utf16Length(vText));
}

// The words of the text split at blanks, sorted, each once.
std::vector<std::string> SortedWords(std::string_view vText) {
    std::vector<std::string> words = prmDBSQLHelper::SplitWords(vText);
    // unique removes only equal neighbours, so the sort has to come first. The comparison is by
    // bytes, so "New" and "new" stay two words.
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

} // namespace

// ---------------------------------------------------------------- statements

void TprmLookupStatement::Bind(TkvcSQLCommand& vCommand) const {
    // A parameter that the command does not know is skipped, so a statement may carry values its
    // final SQL no longer mentions.
    for (const auto& [name, value] : Params)
        if (TkvcParam* param = vCommand.Param(name)) param->SetAsString(value);
}

// The command is returned with its values bound but not yet executed.
std::unique_ptr<TkvcSQLCommand> TprmLookupStatement::Open(TkvcSQLTransaction& vTransaction) const {
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(SQL.str());
    Bind(*command);
    return command;
}

namespace prmDBSQLHelper {

std::vector<std::string> SplitWords(std::string_view vText) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < vText.size()) {
        while (i < vText.size() && vText[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < vText.size() && vText[i] != ' ')
            ++i;
        std::string word = rtl::Trim(vText.substr(start, i - start));
        // Trailing blanks end in an empty piece: for "a " the second pass starts at the end of the
        // text, and this test drops it.
        if (!word.empty()) words.push_back(std::move(word));
    }
    return words;
}

std::string EscapeLike(std::string_view vText) {
    std::string result;
    result.reserve(vText.size());
    for (char c : vText) {
        // The escape character itself is escaped too, or a typed backslash would swallow the
        // character after it. "5%_a" becomes "5\%\_a". The result is only right in a like
        // condition that carries EscapeClause.
        if (c == '%' || c == '_' || c == '\\') result += '\\';
        result += c;
    }
    return result;
}

TSQLText EscapeClause(const TSQLGather& vGather) {
    // Quoted for the gather's engine, since SQL engines differ in how they read a backslash inside
    // a literal.
    return " escape " + prmSQL::SQLStr("\\", *vGather.SQLEngine());
}

// Runs the work in a transaction of its own, which is over when the call returns. The work
// therefore has to copy the field values it needs, as Lookup and RunComplete do.
void Reading(TkvcSQLTransaction& vTransaction, const std::function<void()>& vWork) {
    vTransaction.Start();
    try {
        vWork();
    } catch (...) {
        // The work may have ended the transaction before it threw, so it is rolled back only while
        // active; the exception then goes on to the caller.
        if (vTransaction.Active()) vTransaction.Rollback();
        throw;
    }
    if (vTransaction.Failed())
        vTransaction.Rollback();
    else
        vTransaction.Commit();
}

std::string RecordText(TkvcSQLCommand& vCommand, const std::string& vCodeField, const std::string& vNameField) {
    TkvcField* name = vCommand.Field(vNameField);
    const std::string nameText = name ? name->GetAsString() : std::string();
    // A table without a code column shows the bare name; otherwise a field missing from the result
    // counts as empty text.
    if (vCodeField.empty()) return nameText;
    TkvcField* code = vCommand.Field(vCodeField);
    return prmStrings::MergeCode(code ? code->GetAsString() : std::string(), nameText);
}

} // namespace prmDBSQLHelper

// ---------------------------------------------------------------- the helper

TprmDBSQLHelper::~TprmDBSQLHelper() = default;

void TprmDBSQLHelper::GatherSQL(TSQLGather& vGather) {
    vGather.Create(TSQLName(TableName));
    vGather.RegisterField(TSQLName(KeyField), true);
    // An empty field name means that the table has no such column; registering it would put a
    // nameless field into the select.
    for (const std::string* field : {&NameField, &CodeField, &ParentField, &IsBookField})
        if (!field->empty()) vGather.RegisterField(TSQLName(*field));
    // Leach narrows the rows: lchParents keeps those whose IsBookField is true, lchChilds those
    // where it is false, and lchRoot those whose ParentField is 0. Where the column needed is not
    // set, the filter is left out and the rows stay unrestricted.
    const TLeachData leach = Leach();
    if (!IsBookField.empty()) {
        if (leach == lchParents) vGather.FilterBool(TSQLName(IsBookField), true, "and");
        if (leach == lchChilds) vGather.FilterBool(TSQLName(IsBookField), false, "and");
    }
    if (!ParentField.empty() && leach == lchRoot) vGather.FilterNumber(TSQLName(ParentField), Int64(0));
    DoGatherSQL(vGather);
}

TSQLText TprmDBSQLHelper::LikeOf(const TSQLGather& vGather, const std::string& vField,
                                 const std::string& vParam) const {
    const TSQLText field = vGather.DBName(TSQLName(vField));
    const TSQLText param = TSQLText::Trusted("?" + TSQLName(vParam).ParamName());
    // The function, if set, wraps both sides, so field and pattern are folded alike: f(field) like
    // f(?Words). Wrapping just one would compare folded with unfolded text.
    if (MatchFunction.empty()) return field + " like " + param + prmDBSQLHelper::EscapeClause(vGather);
    const TSQLText function = TSQLName(MatchFunction).Identifier();
    return function + "(" + field + ") like " + function + "(" + param + ")" + prmDBSQLHelper::EscapeClause(vGather);
}

void TprmDBSQLHelper::AddWordsCondition(TSQLGather& vGather, TprmLookupStatement& vStatement, const std::string& vParam,
                                        std::string_view vText, bool vBothSides) {
    // No text means no condition and no parameter. A pattern of "%%" would not do the same, as
    // like never matches a null name.
    if (vText.empty()) return;
    // "ab" gives "%ab%" for both sides, else "ab%". The outer wildcards are added after escaping,
    // so they alone act as wildcards.
    const std::string pattern = (vBothSides ? "%" : "") + prmDBSQLHelper::EscapeLike(vText) + "%";
    vStatement.Params.emplace_back(vParam, pattern);
    TSQLText condition = LikeOf(vGather, NameField, vParam);
    // Both comparisons use the same parameter name, so one entry in Params serves them.
    if (!CodeField.empty()) condition = condition + " or " + LikeOf(vGather, CodeField, vParam);
    // The parentheses keep the "or" together; without them the "and" of the other filters would
    // bind to one half of it.
    vGather.FilterCustom("(" + condition + ")", "and");
}

TSQLText TprmDBSQLHelper::GetFindSQL(const std::string& vField) {
    TSQLGather gather;
    GatherSQL(gather);
    gather.RegisterOrder(TSQLName(vField));
    // The first row is the completion; the second is fetched only so that RunComplete can tell
    // whether there are more matches.
    gather.RegisterLimit(2);
    const TSQLText field = gather.DBName(TSQLName(vField));
    // The form of this condition and the value RunComplete binds belong together: the plain value
    // for "=", an escaped prefix ending in "%" for like. Change both or neither.
    if (ExactFind)
        gather.FilterCustom(field + " = ?Value", "and");
    else
        // The typed value is bound lowered: the match function folds the field as the drop-down does.
        gather.FilterCustom(LikeOf(gather, vField, "Value"), "and");
    DoUpdateFindSQL(vField, gather);
    return gather.MakeSelectSQL();
}

void TprmDBSQLHelper::AddParam(const std::string& vName, const std::string& vValue) {
    // Works only while GetDroopySQL or GetBrowseSQL is building, which in practice means from
    // their hooks. GetFindSQL sets no target of its own, and its one value is bound later by
    // RunComplete.
    if (FBuilding == nullptr) throw EprmException("Cannot bind \"" + vName + "\": no statement is being built");
    FBuilding->Params.emplace_back(vName, vValue);
}

namespace {
// Points the helper's FBuilding at a statement for one scope.
struct TBuildingScope {
    TprmLookupStatement*& Slot;
    TprmLookupStatement* Saved;
    TBuildingScope(TprmLookupStatement*& vSlot, TprmLookupStatement& vStatement) : Slot(vSlot), Saved(vSlot) {
        Slot = &vStatement;
    }
    // Puts back the previous pointer instead of null, so a build nested in another returns to the
    // outer statement. As a destructor it also runs on an exception, so FBuilding never keeps
    // pointing at a local statement that is gone.
    ~TBuildingScope() { Slot = Saved; }
};
} // namespace

TprmLookupStatement TprmDBSQLHelper::GetDroopySQL(const std::string& vText, Integer vOffset, Integer vCount) {
    TprmLookupStatement statement;
    TBuildingScope building(FBuilding, statement);
    TSQLGather gather;
    GatherSQL(gather);
    // The whole text is one pattern here: "a b" looks for "%a b%", blank included, whereas
    // GetBrowseSQL looks for each word by itself.
    AddWordsCondition(gather, statement, "Words", vText, true);
    // Limit and skip cut pages out of this order; without one the engine could return rows in a
    // different sequence for each page.
    gather.RegisterOrder(TSQLName(NameField), false);
    DoUpdateDroopySQL(vText, vOffset, vCount, gather);
    gather.RegisterLimit(vCount);
    gather.RegisterSkip(vOffset);
    statement.SQL = gather.MakeSelectSQL();
    return statement;
}

TprmLookupStatement TprmDBSQLHelper::GetBrowseSQL(const std::string& vText, Integer vOffset, Integer vCount) {
    TprmLookupStatement statement;
    TBuildingScope building(FBuilding, statement);
    TSQLGather gather;
    GatherSQL(gather);
    // Quotes stay: the words are bound, so a name holding one is found.
    const std::string& text = vText;
    // Each word becomes a condition of its own joined by "and", so the order typed does not
    // matter: "smith john" binds Word1 to "%john%" and Word2 to "%smith%", and both must occur.
    const std::vector<std::string> words = SortedWords(text);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string param = "Word" + std::to_string(i + 1);
        // With a FindField the words are searched in that field alone; otherwise a word may match
        // in the name or in the code.
        if (FindField.empty()) {
            AddWordsCondition(gather, statement, param, words[i], true);
        } else {
            statement.Params.emplace_back(param, "%" + prmDBSQLHelper::EscapeLike(words[i]) + "%");
            gather.FilterCustom(LikeOf(gather, FindField, param), "and");
        }
    }
    if (!ParentField.empty()) {
        // The table is joined to itself to fetch the parent's name. The renamed columns PrntID and
        // PrntName keep the parent's key and name apart from the row's own.
        gather.RegisterWithStatement("\"ParentsCTE\"(\"PrntID\", \"PrntName\") as (select " +
                                     gather.DBName(TSQLName(KeyField)) + ", " + gather.DBName(TSQLName(NameField)) +
                                     " from " + gather.DBName(TSQLName(TableName)) + ")");
        gather.RegisterField(TSQLName("\"PrntName\""));
        // A left join, so that rows without a parent stay in the list with a null PrntName.
        gather.RegisterJoin("left join \"ParentsCTE\" on \"PrntID\" = " + gather.DBName(TSQLName(ParentField)));
    }
    DoUpdateBrowseSQL(text, vOffset, vCount, gather);
    // A count of 0 asks for all rows, and vOffset is then ignored.
    if (vCount != 0) {
        gather.RegisterLimit(vCount);
        gather.RegisterSkip(vOffset);
    }
    gather.RegisterOrder(TSQLName(NameField), false);
    statement.SQL = gather.MakeSelectSQL();
    return statement;
}

// ---------------------------------------------------------------- commands

std::unique_ptr<TkvcSQLCommand> TprmDBSQLHelper::MakeCompleteCMD(const std::string& vField) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return nullptr;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(GetFindSQL(vField).str());
    command->Prepare();
    return command;
}

TkvcSQLCommand* TprmDBSQLHelper::CompleteCodeCMD() {
    // A null result, from having no transaction, is not final: the next call tries again. Once
    // made, the command keeps the SQL of that moment and does not follow later changes to fields
    // or filters.
    if (!FCompleteCodeCMD) FCompleteCodeCMD = MakeCompleteCMD(CodeField);
    return FCompleteCodeCMD.get();
}

TkvcSQLCommand* TprmDBSQLHelper::CompleteNameCMD() {
    if (!FCompleteNameCMD) FCompleteNameCMD = MakeCompleteCMD(NameField);
    return FCompleteNameCMD.get();
}

TkvcSQLCommand* TprmDBSQLHelper::LookupCMD() {
    TkvcSQLTransaction* transaction = Transaction();
    // Tested before the kept command is used, because Lookup dereferences the transaction as soon
    // as it gets a command.
    if (transaction == nullptr) return nullptr;
    if (!FLookupCMD) {
        // Does not go through GatherSQL, so the Leach filters are not applied: a record that the
        // lists leave out can still show its text. The DoGatherSQL hook does apply.
        TSQLGather gather{TSQLName(TableName)};
        gather.RegisterField(TSQLName(KeyField), true);
        if (!CodeField.empty()) gather.RegisterField(TSQLName(CodeField));
        if (!NameField.empty()) gather.RegisterField(TSQLName(NameField));
        DoGatherSQL(gather);
        FLookupCMD = transaction->CreateCommand(gather.MakeSelectSQL(true, false).str());
    }
    return FLookupCMD.get();
}

bool TprmDBSQLHelper::Lookup(Int64 vData, std::string& vText) {
    // Key 0 stands for no record: the text is cleared and the database is not asked.
    TkvcSQLCommand* command = vData != 0 ? LookupCMD() : nullptr;
    if (command == nullptr) {
        vText.clear();
        return false;
    }
    // Executed again without a close: a close would drop the prepared statement.
    prmDBSQLHelper::Reading(*Transaction(), [&] {
        command->Param(TSQLName(KeyField).ParamName())->SetAsInt64(vData);
        if (command->Execute(true))
            vText = prmDBSQLHelper::RecordText(*command, CodeField, NameField);
        else
            vText = std::string(MissingText);
    });
    // True means that the query ran, not that the record exists; for an unknown key vText holds
    // MissingText.
    return true;
}

// ---------------------------------------------------------------- completion

bool TprmDBSQLHelper::RunComplete(TkvcSQLCommand* vCommand, const std::string& s, std::string& vCode,
                                  std::string& vName, Int64& vData, bool& vMore) {
    if (vCommand == nullptr) return false;
    bool found = false;
    // Executed again without a close: a close would drop the prepared statement.
    prmDBSQLHelper::Reading(*Transaction(), [&] {
        // Lowered only for a match function that folds the field as well.
        const std::string value = MatchFunction.empty() ? s : rtl::LowerCase(s);
        // A typed "50%" is bound as "50\%%": the first percent sign is literal, the last one the
        // wildcard.
        vCommand->Param("Value")->SetAsString(ExactFind ? value : prmDBSQLHelper::EscapeLike(value) + "%");
        found = vCommand->Execute(true);
        if (found) {
            // The fields are read before Next, which moves the command off the first row.
            if (!CodeField.empty()) vCode = vCommand->Field(CodeField)->GetAsString();
            vName = vCommand->Field(NameField)->GetAsString();
            vData = vCommand->Field(KeyField)->GetAsInt64();
            vMore = vCommand->Next();
        }
    });
    return found;
}

bool TprmDBSQLHelper::CompleteByCode(const std::string& s, std::string& vText, Int64& vData, Integer& vLen,
                                     TprmCompleteOptions vOptions, bool& vMore) {
    std::string code, name;
    Int64 data = 0;
    bool more = false;
    // Results go to locals first, so a miss leaves the caller's variables untouched and
    // CompleteText can go on to try the other field.
    if (!RunComplete(CompleteCodeCMD(), s, code, name, data, more)) return false;
    vText = vOptions.Contains(coUseCodeOnly) ? code : prmStrings::MergeCode(code, name);
    vData = data;
    vMore = more;
    // The length of the typed part, not of the completed text: for "12" it is 2, however long the
    // merged text is.
    vLen = Utf16Len(s);
    return true;
}

bool TprmDBSQLHelper::CompleteByName(const std::string& s, std::string& vText, Int64& vData, Integer& vLen,
                                     TprmCompleteOptions vOptions, bool& vMore) {
    if (vOptions.Contains(coUseCodeOnly)) return CompleteByCode(s, vText, vData, vLen, vOptions, vMore);
    std::string code, name;
    Int64 data = 0;
    bool more = false;
    if (!RunComplete(CompleteNameCMD(), s, code, name, data, more)) return false;
    if (!CodeField.empty()) {
        // The typed text matches inside the name, which follows the code in the merged text, so
        // the value MergeCode returns is added to the typed length. If it returns 5 and "Smi" was
        // typed, vLen is 8.
        vLen = prmStrings::MergeCode(code, name, vText) + Utf16Len(s);
    } else {
        vText = name;
        vLen = Utf16Len(s);
    }
    vData = data;
    vMore = more;
    return true;
}

bool TprmDBSQLHelper::CompleteText(std::string& vText, Int64& vData, Integer& vLen, TprmCompleteOptions vOptions,
                                   bool& vMore) {
    // Searches run on this copy; vText is overwritten only on a hit and otherwise stays as typed.
    std::string s = LeftTrimmed(vText);
    if (s.empty()) {
        vData = 0;
        return false;
    }
    bool found = false;
    const bool hasSeparator = s.find(NameCodeSeparator) != std::string::npos;
    if (!CodeField.empty() && !hasSeparator) {
        // The option only decides which field is tried first; the second search runs only if the
        // first finds nothing.
        if (vOptions.Contains(coNameFirst)) {
            found = CompleteByName(s, vText, vData, vLen, vOptions, vMore) ||
                    CompleteByCode(s, vText, vData, vLen, vOptions, vMore);
        } else {
            found = CompleteByCode(s, vText, vData, vLen, vOptions, vMore) ||
                    CompleteByName(s, vText, vData, vLen, vOptions, vMore);
        }
    } else if (!CodeField.empty() && vOptions.Contains(coFull)) {
        // The input is already a merged text and coFull is set, so its code part alone identifies
        // the record and the name part is not searched.
        found = CompleteByCode(prmDBCtrls::ExtractCodePart(s), vText, vData, vLen, vOptions, vMore);
    } else if (CodeField.empty()) {
        // Without a code column the separator has no special meaning and is searched as part of
        // the name.
        found = CompleteByName(s, vText, vData, vLen, vOptions, vMore);
    } else {
        // The blank that may follow the separator is removed, or it would become part of the
        // prefix and no name would match.
        found = CompleteByName(LeftTrimmed(prmDBCtrls::ExtractNamePart(s)), vText, vData, vLen, vOptions, vMore);
    }
    // Clears the key on a miss, so that the key of an earlier record is not left standing beside
    // the new text.
    if (!found) vData = 0;
    return found;
}
