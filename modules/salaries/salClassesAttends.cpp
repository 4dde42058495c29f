// Part of the unit salClasses: the punches a clock reports and their posting.

#include "modules/salaries/salClasses.h"

#include "framework/database/prmDBProcessed.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include <unordered_map>

TAttendItem& TAttendItem::Create(TAttendItems& vItems, Integer vClock, TDateTime vDate, Integer vMode,
                                 const std::string& vCode, const std::string& vData, Integer vElement) {
    return vItems.Add(std::make_unique<TAttendItem>(vClock, vDate, vMode, vCode, vData, vElement));
}

TAttendItem& TAttendItems::Add(std::unique_ptr<TAttendItem> vItem) {
    FItems.push_back(std::move(vItem));
    return *FItems.back();
}

namespace {

// Badge to account, the lower id kept where two accounts share one.
std::unordered_map<std::string, Integer> BadgeMap(TkvcSQLTransaction& vTransaction) {
    std::unordered_map<std::string, Integer> badges;
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select \"ElmID\", \"ElmBarcode\" from \"Accounts\" where coalesce(\"ElmBarcode\", '') <> '' order by "
        "\"ElmID\"");
    for (bool more = command->Execute(true) && !command->Done(); more; more = command->Next())
        badges.emplace(kvFields::ReadAsString(command->Fields()->Items(1)),
                       kvFields::ReadAsInteger(command->Fields()->Items(0)));
    return badges;
}

} // namespace

Integer TAttendItems::Post(TkvcSQLTransaction& vTransaction) const {
    if (FItems.empty()) return 0;
    const std::unordered_map<std::string, Integer> badges = BadgeMap(vTransaction);
    std::unique_ptr<TkvcSQLCommand> posted = vTransaction.CreateCommand(
        "select 1 from \"AttcItems\" where \"AtctmEmployee\" = ?AtctmEmployee and \"AtctmDate\" = ?AtctmDate and "
        "\"AtctmClock\" is not distinct from ?AtctmClock limit 1");
    std::unique_ptr<TkvcSQLCommand> insert = vTransaction.CreateCommand(
        prmSQL::ForInsert("AttcItems", {"AtctmClock", "AtctmDate", "AtctmCode", "AtctmMode", "AtctmIsManual",
                                        "AtctmData", "AtctmEmployee"})
            .str());
    Integer written = 0;
    for (const auto& item : FItems) {
        Integer employee = item->Element();
        if (employee == 0) {
            const auto badge = badges.find(item->Code());
            employee = badge == badges.end() ? -1 : badge->second;
        }
        if (employee < 1) {
            prmClasses::LogWriteln("missing element [%s - %d]", {item->Code(), employee});
            continue;
        }
        kvFields::WriteAsForeign(posted->Param("AtctmClock"), FData.ID);
        kvFields::WriteAsDateTime(posted->Param("AtctmDate"), item->Date());
        kvFields::WriteAsInteger(posted->Param("AtctmEmployee"), employee);
        if (posted->Execute(true) && !posted->Done()) continue;
        kvFields::WriteAsForeign(insert->Param("AtctmClock"), FData.ID);
        kvFields::WriteAsDateTime(insert->Param("AtctmDate"), item->Date());
        kvFields::WriteAsString(insert->Param("AtctmCode"), item->Code());
        kvFields::WriteAsInteger(insert->Param("AtctmMode"), item->Mode());
        kvFields::WriteAsBoolean(insert->Param("AtctmIsManual"), false);
        kvFields::WriteAsString(insert->Param("AtctmData"), item->Data());
        kvFields::WriteAsForeign(insert->Param("AtctmEmployee"), employee);
        try {
            (void)insert->Execute(false);
        } catch (...) {
            prmDB::LogQuery(*insert);
            prmClasses::LogWriteln("Error [%s]", {item->Code()});
            throw;
        }
        ++written;
    }
    return written;
}
