#pragma once

// The statements behind a code-and-name lookup: completing typed text to a
// record, showing the text of a stored key, one page of the drop-down list and
// one page of the browse list with a words search.
//
// A record shows as "code – name" (the name alone without a code field). What
// the user typed reaches SQL only as a bound parameter: like patterns escape
// "%", "_" and "\" and compare under "escape '\'", so a typed wildcard or
// quote finds exactly the rows that hold it. Main thread only.

#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlSet.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Which records a lookup offers.
enum TLeachData : int { lchCustom, lchAll, lchParents, lchChilds, lchRoot };
enum TprmCompleteOption : int { coFull, coUseCodeOnly, coNameFirst };
using TprmCompleteOptions = TSet<TprmCompleteOption>;

// A select text with the values its "?Name" parameters take.
struct TprmLookupStatement {
    TSQLText SQL;
    std::vector<std::pair<std::string, std::string>> Params; // parameter name, text value

    // Sets every parameter of the command that the statement names.
    void Bind(TkvcSQLCommand& vCommand) const;
    // A new command on vTransaction holding SQL, bound.
    std::unique_ptr<TkvcSQLCommand> Open(TkvcSQLTransaction& vTransaction) const;
};

namespace prmDBSQLHelper {
// The words of the text split at blanks, each trimmed, in their order; empty ones dropped.
std::vector<std::string> SplitWords(std::string_view vText);
// The text as a like pattern that matches itself: "\" before "%", "_" and "\".
std::string EscapeLike(std::string_view vText);
// " escape '\'" in the gather's dialect.
TSQLText EscapeClause(const TSQLGather& vGather);
// Runs vWork inside one level of the transaction: committed after it,
// rolled back when it raised.
void Reading(TkvcSQLTransaction& vTransaction, const std::function<void()>& vWork);
// The text shown for one fetched record.
std::string RecordText(TkvcSQLCommand& vCommand, const std::string& vCodeField, const std::string& vNameField);
} // namespace prmDBSQLHelper

class TprmDBSQLHelper : public TObject {
public:
    TprmDBSQLHelper() = default;
    ~TprmDBSQLHelper() override;
    std::string ClassName() const override { return "TprmDBSQLHelper"; }
    // DoInit, once the whole helper is built (made with rtl::New).
    void Created() override { DoInit(); }

    std::string TableName;
    std::string KeyField;
    std::string NameField;
    std::string CodeField;
    std::string ParentField;
    std::string IsBookField;
    std::string LevelField; // not used by these statements
    std::string FindField;
    // A plain SQL function name ("lower") put around both sides of every like
    // comparison of the browse and drop-down searches.
    std::string MatchFunction;
    bool ExactFind = false;

    TkvcSQLTransaction* Transaction() { return DoGetTransaction(); }
    TLeachData Leach() { return DoGetLeach(); }

    // The common description: key, name, code, parent and book fields, the
    // leach conditions, then DoGatherSQL.
    void GatherSQL(TSQLGather& vGather);
    // The completion statement on vField: at most two rows ordered by it,
    // "vField like ?Value escape '\'" (or "= ?Value" under ExactFind).
    TSQLText GetFindSQL(const std::string& vField);
    // One drop-down page: the words condition for the whole text on both
    // sides, ordered by name, vCount rows after vOffset.
    TprmLookupStatement GetDroopySQL(const std::string& vText, Integer vOffset, Integer vCount);
    // One browse page: every word in the name or the code (or FindField),
    // the parent's name as "PrntName"; vCount 0 gives every row.
    TprmLookupStatement GetBrowseSQL(const std::string& vText, Integer vOffset, Integer vCount);

    // Made on first use on Transaction; nullptr without a transaction.
    TkvcSQLCommand* LookupCMD();
    TkvcSQLCommand* CompleteCodeCMD();
    TkvcSQLCommand* CompleteNameCMD();

    // The text of a stored key: "***************" for a key not in the table.
    // False, with an empty text, for key 0 or without a transaction.
    bool Lookup(Int64 vData, std::string& vText);
    // Completes the typed text; the key is 64-bit. vLen: where the typed part
    // ends in the completed text (UTF-16 units); vMore: another record matches.
    bool CompleteText(std::string& vText, Int64& vData, Integer& vLen, TprmCompleteOptions vOptions, bool& vMore);

    static constexpr std::string_view MissingText = "***************";

    // While a drop-down or browse statement is being built (inside its
    // DoUpdate... hook): binds vValue to the statement's "?vName", so that a
    // hook that writes its own conditions never pastes a value. Outside a
    // build it raises.
    void AddParam(const std::string& vName, const std::string& vValue);

protected:
    virtual void DoInit() {}
    virtual void DoUpdateBrowseSQL(const std::string& /*vText*/, Integer /*vOffset*/, Integer /*vCount*/,
                                   TSQLGather& /*vGather*/) {}
    virtual void DoUpdateDroopySQL(const std::string& /*vText*/, Integer /*vOffset*/, Integer /*vCount*/,
                                   TSQLGather& /*vGather*/) {}
    virtual void DoUpdateFindSQL(const std::string& /*vField*/, TSQLGather& /*vGather*/) {}
    virtual void DoGatherSQL(TSQLGather& /*vGather*/) {}
    virtual TLeachData DoGetLeach() { return lchAll; }
    virtual TkvcSQLTransaction* DoGetTransaction() { return nullptr; }

private:
    // "(name like ?P escape '\' or code like ?P escape '\')" for one piece of
    // text, its pattern bound as vParam; nothing for an empty text.
    void AddWordsCondition(TSQLGather& vGather, TprmLookupStatement& vStatement, const std::string& vParam,
                           std::string_view vText, bool vBothSides);
    TSQLText LikeOf(const TSQLGather& vGather, const std::string& vField, const std::string& vParam) const;
    std::unique_ptr<TkvcSQLCommand> MakeCompleteCMD(const std::string& vField);
    bool CompleteByCode(const std::string& s, std::string& vText, Int64& vData, Integer& vLen,
                        TprmCompleteOptions vOptions, bool& vMore);
    bool CompleteByName(const std::string& s, std::string& vText, Int64& vData, Integer& vLen,
                        TprmCompleteOptions vOptions, bool& vMore);
    // Runs the command with "Value" := s lowered; fills the record's code,
    // name and key and whether a second row follows.
    bool RunComplete(TkvcSQLCommand* vCommand, const std::string& s, std::string& vCode, std::string& vName,
                     Int64& vData, bool& vMore);

    // The statement GetDroopySQL or GetBrowseSQL is building; nullptr otherwise.
    TprmLookupStatement* FBuilding = nullptr;
    std::unique_ptr<TkvcSQLCommand> FCompleteCodeCMD;
    std::unique_ptr<TkvcSQLCommand> FCompleteNameCMD;
    std::unique_ptr<TkvcSQLCommand> FLookupCMD;
};
