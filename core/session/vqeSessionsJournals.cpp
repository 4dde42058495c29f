// Part of the unit vqeSessions: the journal rows every document writes.
//
// Each member runs one statement on the session's transaction with its
// values bound and answers the empty value for journal 0 or no row.

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"

#include "base/commons/kvFields.h"

namespace {

const TkvCustomField* Column(TkvcSQLCommand& vCommand, std::string_view vName) {
    return vCommand.Fields()->Find(vName);
}

} // namespace

TJurInfo::TJurInfo(TkvcSQLCommand& vCommand) {
    if (const auto* field = Column(vCommand, "JurID")) ID = kvFields::ReadAsInt64(field);
    if (const auto* field = Column(vCommand, "JurRefID")) RefID = kvFields::ReadAsInt64(field);
    if (const auto* field = Column(vCommand, "JurElement")) Element = kvFields::ReadAsInteger(field);
    if (const auto* field = Column(vCommand, "JurDocName")) DocName = kvFields::ReadAsString(field);
    if (const auto* field = Column(vCommand, "JurMuniment")) Muniment = kvFields::ReadAsInteger(field);
    if (const auto* field = Column(vCommand, "JurMunName")) MunName = kvFields::ReadAsString(field);
    if (const auto* field = Column(vCommand, "JurUser")) User = kvFields::ReadAsInteger(field);
    if (const auto* field = Column(vCommand, "JurUserName")) UserName = kvFields::ReadAsString(field);
    if (const auto* field = Column(vCommand, "JurDebit")) Debit = kvFields::ReadAsCurrency(field);
    if (const auto* field = Column(vCommand, "JurCredit")) Credit = kvFields::ReadAsCurrency(field);
    if (const auto* field = Column(vCommand, "JurElmDebit")) ElmDebit = kvFields::ReadAsDouble(field);
    if (const auto* field = Column(vCommand, "JurElmCredit")) ElmCredit = kvFields::ReadAsDouble(field);
}

TJurInfo TvqeSession::LookupJurInfo(Int64 vJournal) {
    TJurInfo info;
    if (vJournal == 0 || !DBConnected()) return info;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select * from \"viewJurInfo\" where \"JurID\" = ?ID");
        kvFields::WriteAsInt64(Command.Param("ID"), vJournal);
        if (Command.Execute(true) && !Command.Done()) info = TJurInfo(Command);
    });
    return info;
}

bool TvqeSession::LookupJurIsLocked(Int64 vJournal) {
    bool locked = false;
    if (vJournal == 0 || !DBConnected()) return locked;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select coalesce(\"JurIsLocked\", false) from \"Journals\" where \"JurID\" = ?ID");
        kvFields::WriteAsInt64(Command.Param("ID"), vJournal);
        if (Command.Execute(true) && !Command.Done()) locked = kvFields::ReadAsBoolean(Command.Fields()->Items(0));
    });
    return locked;
}

void TvqeSession::LockJournal(Int64 vJournal, bool vFlag) {
    if (vJournal == 0) return;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("update \"Journals\" set \"JurIsLocked\" = ?Flag where \"JurID\" = ?ID");
        kvFields::WriteAsBoolean(Command.Param("Flag"), vFlag);
        kvFields::WriteAsInt64(Command.Param("ID"), vJournal);
        (void)Command.Execute(false);
    });
}

std::string TvqeSession::LookupJurIDs(Int64 vJournal) {
    if (vJournal == 0 || !DBConnected()) return {};
    std::string ids;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select coalesce(array_agg(\"JurID\" order by \"JurID\"), '{}')::text from \"Journals\" "
                           "where \"JurID\" = ?ID or \"JurParent\" = ?Parent");
        kvFields::WriteAsInt64(Command.Param("ID"), vJournal);
        kvFields::WriteAsInt64(Command.Param("Parent"), vJournal);
        if (Command.Execute(true) && !Command.Done()) ids = kvFields::ReadAsString(Command.Fields()->Items(0));
    });
    return ids;
}

void TvqeSession::UpdateJurParent(Int64 vJournal, Int64 vParent) {
    if (vJournal == 0) return;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("update \"Journals\" set \"JurParent\" = ?Parent where \"JurID\" = ?ID");
        kvFields::WriteAsInt64(Command.Param("Parent"), vParent);
        kvFields::WriteAsInt64(Command.Param("ID"), vJournal);
        (void)Command.Execute(false);
    });
}
