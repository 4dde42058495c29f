#include "modules/orders/forms/ordDialogs.h"

#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The accounts of the user's departments (all of them for a user limited to
// none), as the body of a common table "ElmCTE".
std::string odgAccountsCTE(const TvqeSession& vSession) {
    TSQLGather gather(TSQLName("Elements"));
    for (const char* field : {"ElmID", "ElmName", "ElmCode"})
        gather.RegisterField(TSQLName(field));
    vSession.FilterDepartments(gather, TSQLName("ElmDepartment"));
    return "\"ElmCTE\" as (" + gather.MakeSelectSQL().str() + ")";
}

// Per order the number of its lines and their materials' names, each in
// square brackets, in line order.
constexpr const char* cOdgLinesCTE =
    "\"OtmCTE\" as (select \"OtmMaster\", count(*) \"ElmCount\", string_agg('[' || coalesce(m.\"ElmName\", '') || "
    "']', '' order by \"OtmNumber\") \"Elements\" from \"OrdItems\" left join \"Elements\" m on m.\"ElmID\" = "
    "\"OtmElement\" group by \"OtmMaster\")";

// The orders some order refers to.
constexpr const char* cOdgUsedCTE = "\"OdfCTE\" as (select \"OrdRefID\" \"OdfID\", count(*) \"OdfCount\" from "
                                    "\"Orders\" where \"OrdRefID\" is not null group by \"OrdRefID\")";

ordDialogs::TOrdPickRow odgRow(TkvcSQLCommand& vCommand) {
    const auto text = [&](std::string_view vName) { return kvFields::ReadAsString(vCommand.Field(vName)); };
    ordDialogs::TOrdPickRow row;
    row.ID = kvFields::ReadAsForeign(vCommand.Field("OrdID"));
    row.MunName = text("MunName");
    row.AccName = text("AccName");
    row.Date = kvFields::ReadAsDateTime(vCommand.Field("OrdDate"));
    row.Note = text("OrdNote");
    row.Count = kvFields::ReadAsInteger(vCommand.Field("ElmCount"));
    row.Elements = text("Elements");
    row.Used = kvFields::ReadAsForeign(vCommand.Field("OdfID")) != 0;
    if (TkvCustomField* field = vCommand.Field("OdtDebit")) row.DebitQnt = kvFields::ReadAsCurrency(field);
    if (TkvCustomField* field = vCommand.Field("OdtCredit")) row.CreditQnt = kvFields::ReadAsCurrency(field);
    return row;
}

} // namespace

namespace ordDialogs {

std::vector<TOrdPickRow> QuotationRows(TvqeSession& vSession, const std::string& vGuid, Integer vAccount,
                                       Integer vWarehouse, bool vHideUsed) {
    std::vector<TOrdPickRow> rows;
    TkvcSQLTransaction* transaction = vSession.Transaction();
    if (transaction == nullptr) return rows;
    std::string sql = std::string("with ") + cOdgUsedCTE + ",\r\n" + odgAccountsCTE(vSession) + ",\r\n" +
                      cOdgLinesCTE +
                      "\r\nselect o.\"OrdID\", o.\"OrdNote\", o.\"OrdDate\", k.\"MunName\", l.\"ElmCount\", "
                      "l.\"Elements\", e.\"ElmName\" \"AccName\", f.\"OdfID\"\r\n"
                      "from \"Orders\" o\r\n"
                      "inner join \"Muniments\" k on k.\"MunID\" = o.\"OrdMuniment\" and k.\"MunGuid\" = ?Guid\r\n"
                      "left join \"OdfCTE\" f on f.\"OdfID\" = o.\"OrdID\"\r\n"
                      "left join \"OtmCTE\" l on l.\"OtmMaster\" = o.\"OrdID\"\r\n"
                      "inner join \"ElmCTE\" e on e.\"ElmID\" = o.\"OrdAccount\"\r\n"
                      "where (o.\"OrdEndDate\" is null or o.\"OrdEndDate\" >= current_date)";
    if (vAccount != 0) sql += " and o.\"OrdAccount\" = ?Account";
    if (vWarehouse != 0) sql += " and o.\"OrdWarehouse\" = ?Warehouse";
    if (vHideUsed) sql += " and f.\"OdfID\" is null";
    sql += "\r\norder by o.\"OrdDate\" desc, o.\"OrdID\" desc";
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
        kvFields::WriteAsString(command->Param("Guid"), vGuid);
        if (vAccount != 0) kvFields::WriteAsInteger(command->Param("Account"), vAccount);
        if (vWarehouse != 0) kvFields::WriteAsInteger(command->Param("Warehouse"), vWarehouse);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            rows.push_back(odgRow(*command));
    });
    return rows;
}

std::vector<TOrdPickRow> OrderRows(TvqeSession& vSession, const TOrdPickFilter& vFilter) {
    std::vector<TOrdPickRow> rows;
    TkvcSQLTransaction* transaction = vSession.Transaction();
    if (transaction == nullptr || vFilter.Text.empty()) return rows;
    // The user's kinds, as the session restricts them for every user who
    // is no administrator.
    TSQLGather kinds(TSQLName("Orders"));
    vSession.FilterUserMuniments(TSQLName("OrdMuniment"), kinds, true);
    std::string sql =
        std::string("with ") + cOdgUsedCTE + ",\r\n" + odgAccountsCTE(vSession) + ",\r\n" + cOdgLinesCTE +
        ",\r\n\"OdtCTE\" as (select \"OdtMaster\", sum(\"OdtDebit\") \"OdtDebit\", sum(\"OdtCredit\") \"OdtCredit\" "
        "from \"OrdTotals\" group by \"OdtMaster\")\r\n"
        "select o.\"OrdID\", o.\"OrdNote\", o.\"OrdDate\", k.\"MunName\", l.\"ElmCount\", l.\"Elements\", "
        "e.\"ElmName\" \"AccName\", f.\"OdfID\", t.\"OdtDebit\", t.\"OdtCredit\"\r\n"
        "from \"Orders\" o\r\n"
        "inner join \"Muniments\" k on k.\"MunID\" = o.\"OrdMuniment\"\r\n"
        "left join \"ElmCTE\" e on e.\"ElmID\" = o.\"OrdAccount\"\r\n"
        "left join \"OdfCTE\" f on f.\"OdfID\" = o.\"OrdID\"\r\n"
        "left join \"OtmCTE\" l on l.\"OtmMaster\" = o.\"OrdID\"\r\n"
        "left join \"OdtCTE\" t on t.\"OdtMaster\" = o.\"OrdID\"\r\n"
        // An account outside the user's departments hides its orders.
        "where (o.\"OrdAccount\" is null or e.\"ElmID\" is not null)";
    if (vFilter.Muniment == 0) sql += " and (o.\"OrdEndDate\" is null or o.\"OrdEndDate\" >= current_date)";
    if (!vFilter.MunGuid.empty()) sql += " and k.\"MunGuid\" = ?MunGuid";
    if (vFilter.OrdMuniment != 0) sql += " and o.\"OrdMuniment\" = ?OrdMuniment";
    if (vFilter.Muniment != 0) sql += " and o.\"OrdMuniment\" = ?Muniment";
    if (vFilter.Account != 0) sql += " and o.\"OrdAccount\" = ?Account";
    if (vFilter.Warehouse != 0) sql += " and o.\"OrdWarehouse\" = ?Warehouse";
    // The filter text is a bound value: it is never part of the statement.
    sql += " and strpos(concat_ws(' ', o.\"OrdID\", o.\"OrdNote\", k.\"MunName\", e.\"ElmName\"), ?Filter) > 0";
    if (!kinds.Where.empty()) sql += " and " + kinds.Where.str();
    if (vFilter.Delivered) sql += " and t.\"OdtDebit\" = t.\"OdtCredit\"";
    sql += "\r\norder by o.\"OrdDate\" desc, o.\"OrdID\" desc";
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
        if (!vFilter.MunGuid.empty()) kvFields::WriteAsString(command->Param("MunGuid"), vFilter.MunGuid);
        if (vFilter.OrdMuniment != 0) kvFields::WriteAsInteger(command->Param("OrdMuniment"), vFilter.OrdMuniment);
        if (vFilter.Muniment != 0) kvFields::WriteAsInteger(command->Param("Muniment"), vFilter.Muniment);
        if (vFilter.Account != 0) kvFields::WriteAsInteger(command->Param("Account"), vFilter.Account);
        if (vFilter.Warehouse != 0) kvFields::WriteAsInteger(command->Param("Warehouse"), vFilter.Warehouse);
        kvFields::WriteAsString(command->Param("Filter"), vFilter.Text);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            rows.push_back(odgRow(*command));
    });
    return rows;
}

} // namespace ordDialogs
