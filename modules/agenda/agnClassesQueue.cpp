// The agenda agent's queue operations: calling an item's next number,
// resetting the numbers, the waiting counts, an item's state, a number's text
// and the calls announced to the queue-calling display.

#include "modules/agenda/agnClasses.h"

#include "core/users/vqClasses.h"

#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include <string>

namespace {

constexpr const char* sAgnQueNumberSQL = "select \"QedNumber\" from \"QueData\" where \"QedID\" = ?ID";

constexpr const char* sAgnQueItemInfoSQL = "select * from \"viewQueItemInfo\" where \"Item\" = ?Item";

Int64 AgnQueFieldInt64(TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsInt64(vCommand.Fields()->FieldByName(vName));
}

} // namespace

Int64 TagnAgent::QueNext(Integer vItem) {
    TvqeSession* session = Session();
    if (session == nullptr || vItem == 0) return 0;
    Int64 call = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select * from \"procQueNext\"(" + std::to_string(vItem) + ")");
        if (Command.Execute(true) && !Command.Done()) call = kvFields::ReadAsInt64(Command.Fields()->Items(0));
    });
    return call;
}

void TagnAgent::ResetQueNumbers(Integer vItem) {
    TvqeSession* session = Session();
    if (session == nullptr) return;
    const std::string item = std::to_string(vItem);
    // One level: any failing statement rolls the three back together.
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("update \"QueNumbers\" set \"QenNumber\" = '' where \"QenClass\" = 0" +
                           (vItem != 0 ? " and \"QenItem\" = " + item : std::string()));
        (void)Command.Execute(false);
        Command.SetSQLText("delete from \"QueItemInfo\"" +
                           (vItem != 0 ? " where \"QinfItem\" = " + item : std::string()));
        (void)Command.Execute(false);
        // The latest number of each item is taken as called.
        Command.SetSQLText(
            "insert into \"QueCalls\" (\"QecData\") with \"ItemCTE\" as (select distinct on (\"QedItem\") "
            "\"QedID\" from \"QueData\"" +
            (vItem != 0 ? " where \"QedItem\" = " + item : std::string()) +
            " order by \"QedItem\", \"QedID\" desc) select \"QedID\" from \"ItemCTE\"");
        (void)Command.Execute(false);
    });
}

TKeyArray TagnAgent::CurrentQueWaitingCount() {
    TKeyArray counts;
    TvqeSession* session = Session();
    if (session == nullptr) return counts;
    TSQLGather gather("QueData");
    gather.RegisterFieldGroupBy("QedItem", false);
    gather.RegisterField(TSQLName(TSQLText("count(*)")), false, "QueCount");
    gather.RegisterJoin("QueCalls", "QecData", "QedID", jtLeft);
    gather.FilterCustom("\"QecID\" is null");
    session->TRExecute([&](TkvcSQLTransaction& Transaction) {
        (void)vqClasses::InitKeyArray(&Transaction, "QueItems", "QtmID", counts);
        std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(gather.MakeSelectSQL().str());
        for (bool row = command->Execute(true) && !command->Done(); row; row = command->Next() && !command->Done()) {
            const Int64 item = AgnQueFieldInt64(*command, "QedItem");
            // A number of an item that is not (or no longer) listed has no entry.
            if (item < 0 || item >= Int64(counts.size())) continue;
            counts[size_t(item)].Data = Integer(AgnQueFieldInt64(*command, "QueCount"));
            counts[size_t(item)].Tag = 1;
        }
    });
    return counts;
}

TQueItemsInfo TagnAgent::LookupQueItemsInfo(Integer vID) {
    TQueItemsInfo info;
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return info;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnQueItemInfoSQL);
        kvFields::WriteAsInteger(Command.Param("Item"), vID);
        if (!Command.Execute(true) || Command.Done()) return;
        TkvcFields* fields = Command.Fields();
        info.ID = kvFields::ReadAsInteger(fields->FieldByName("Item"));
        info.DataID = kvFields::ReadAsInt64(fields->FieldByName("Data"));
        info.CallID = kvFields::ReadAsInt64(fields->FieldByName("Call"));
        info.QedTerminal = kvFields::ReadAsInteger(fields->FieldByName("QedTerminal"));
        info.QedNumber = kvFields::ReadAsString(fields->FieldByName("QedNumber"));
        info.QecData = kvFields::ReadAsInt64(fields->FieldByName("QecData"));
        info.QecTerminal = kvFields::ReadAsInteger(fields->FieldByName("QecTerminal"));
        info.QecNumber = kvFields::ReadAsString(fields->FieldByName("QecNumber"));
    });
    return info;
}

std::string TagnAgent::LookupQueNumber(Int64 vID) {
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return {};
    std::string number;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnQueNumberSQL);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        if (Command.Execute(true) && !Command.Done()) number = kvFields::ReadAsString(Command.Fields()->Items(0));
    });
    return number;
}

Int64 TagnAgent::SendCall(const std::string& vGuid, const std::string& vName, const std::string& vText) {
    TvqeSession* session = Session();
    if (session == nullptr || vGuid.empty()) return 0;
    TSQLGather gather("CallData");
    gather.RegisterField({"CldGuid", "CldName", "CldText"});
    // The schema takes call keys one transaction at a time, so the display,
    // which reads the keys above the last it announced, skips none.
    const std::string sql = gather.MakeInsertSQL({}, {}, {"CldID"}).str();
    Int64 id = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsString(Command.Param("CldGuid"), vGuid);
        kvFields::WriteAsString(Command.Param("CldName"), vName);
        kvFields::WriteAsString(Command.Param("CldText"), vText);
        if (Command.Execute(true) && !Command.Done()) id = kvFields::ReadAsInt64(Command.Fields()->Items(0));
    });
    return id;
}

Int64 TagnAgent::SendCall(const std::string& vText) {
    return SendCall("Agenda", "Call", vText);
}
