#pragma once

// The documents import (part of the unit vqrClasses; include
// "modules/documents/vqrClasses.h"): TDocumentsParser, kind 1 of the
// framework's text import, its layouts kept in "Parsers".
//
// Each line is one document: its "DocCode" (else its "DocName") finds it
// among the documents of the target kind (the parameter "Muniment") that the
// user may see (levels and departments); a found document is updated, its
// kind, parent, element and type left as they were; another one is made in
// the target kind under "Document", with "Element" and "DocType" (0 stored
// as none). Its "Dsc<id>" columns become its values of those descriptors at
// its current version: a value already stored keeps its number and is
// overwritten, a new one is numbered by its column's position. Documents of
// other kinds or out of the user's sight are never touched. The import runs
// in one transaction: a failing line rolls the whole file back.

#include "core/model/vqeClasses.h"

#include <memory>
#include <string>

class TkvcSQLCommand;
class TvqeDescriptorsList;

class TDocumentsParser : public TvqeCustomParser {
public:
    TDocumentsParser();
    ~TDocumentsParser() override;
    std::string ClassName() const override { return "TDocumentsParser"; }
    static const TPropTable Table;

    // The kind's number in the saved layouts.
    static constexpr Integer sClassing = 1;

protected:
    // The key item is that of "DocCode", else of "DocName"; without either
    // the import does not run (false) and nothing is started. Then the
    // inherited step starts the transaction and the commands are prepared.
    bool DoBeginChops() override;
    Integer DoGetClassing() const override { return sClassing; }
    // "DocName", "DocCode" (tag 1) and "Dsc<id>" (tag 2, id the
    // descriptor's) for each descriptor of archives, in ascending id.
    void DoInitFields() override;
    // The inherited step (commit or roll back), then the commands go.
    void DoEndChops(bool vCompleted) override;
    void HandleChops(const std::string& vStr) override;

private:
    void WriteDescriptors(Int64 vID, Int64 vVersion, bool vIsNew);
    void FreeCommands();

    TprmParserItem* FKeyItem = nullptr;
    std::unique_ptr<TkvcSQLCommand> FFindCMD, FInsertCMD, FUpdateCMD;
    std::unique_ptr<TkvcSQLCommand> FFindDscCMD, FInsertDscCMD, FUpdateDscCMD;
    std::unique_ptr<TkvcSQLCommand> FNewIDCMD;
    std::unique_ptr<TvqeDescriptorsList> FDscList;
    // The session's "plan_cache_mode" before the import, put back at its end.
    std::string FPlanCacheMode;
};

namespace vqrClasses {
// Registers TDocumentsParser with the framework's parsers (the library's registrar calls it once).
void RegisterParsers();
} // namespace vqrClasses
