// What the order benchmarks share: a document kind's row as the kinds
// screen stores it, the hundred materials their lines name, and the
// administrator's session with the stock and orders agents open.
#pragma once

#include "modules/orders/records/ordClasses.h"

#include "modules/stock/agent/stcClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/sql/prmSQL.h"

#include "bench/benchPostgre.h"
#include "bench/benchSession.h"

#include <memory>
#include <string>

namespace benchOrders {

// The insert of kind vKind under id vID, its options as the kind writes them.
template <typename TKind>
std::string KindRow(Integer vID, const std::string& vName, const std::string& vGuid, TKind& vKind) {
    return "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
           "\"MunCategory\", \"MunOptions\") values (" +
           std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
           prmSQL::SQLStr(vKind.VQLString()).str() + ")";
}

// Materials 1000 to 1099 of the food class (4) into firm vFirm.
inline void InsertMaterials(const std::string& vFirm) {
    benchPostgre::Psql(vFirm, {"-c", "insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") select 1000 + m, "
                                     "'مادة غذائية رقم ' || m, 4 from generate_series(0, 99) m"});
}

// Where and when InsertRequests puts the sale requests: SQL expressions of the
// order's number o.
struct TRequestsShape {
    std::string JournalBase = "7000000000"; // the journals' ids: this + o
    std::string Account = "2001 + o % 500";
    std::string Date = "date '2024-01-01' + (o % 365)";
    std::string CreatedFrom = "timestamp '2024-01-01'";
    // The journals' debit and credit (a third settled, a third partly); none when empty.
    bool JournalTotals = true;
};

// vOrders sale requests of kind 41 of vLines lines each (materials 1000 to
// 1099, quantities 1 to vLines at 10), with their journals, into firm vFirm,
// shaped by vShape; the database keeps no totals for them.
inline void InsertRequests(const std::string& vFirm, int vOrders, int vLines, const TRequestsShape& vShape) {
    const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(vFirm, {"-c", vSQL}); };
    const std::string orders = std::to_string(vOrders);
    run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\"" +
        std::string(vShape.JournalTotals ? ", \"JurElmDebit\", \"JurElmCredit\"" : "") + ") select " +
        vShape.JournalBase + " + o, 41, 5000000000 + o, " + vShape.Date + ", o" +
        (vShape.JournalTotals ? ", 550, case o % 3 when 0 then 550 when 1 then 275 else 0 end" : "") +
        " from generate_series(1, " + orders + ") o");
    run("set session_replication_role = replica; insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", "
        "\"OrdJournal\", \"OrdDate\", \"OrdAccount\", \"OrdWarehouse\", \"OrdCur\", \"OrdEqu\", \"OrdDebit\", "
        "\"OrdCredit\", \"OrdNote\", \"OrdCreateDate\") select 5000000000 + o, 41, " + vShape.JournalBase + " + o, " +
        vShape.Date + ", " + vShape.Account + ", 101, 1, 1, 0, 550, 'طلب العميل رقم ' || o, " + vShape.CreatedFrom +
        " + o * interval '10 minutes' from generate_series(1, " + orders + ") o");
    run("set session_replication_role = replica; insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", "
        "\"OtmMuniment\", \"OtmElement\", \"OtmQnt\", \"OtmUntSize\", \"OtmDebit\", \"OtmCredit\", \"OtmPrice\", "
        "\"OtmTax\", \"OtmDiscount\", \"OtmIncrement\", \"OtmNote\") select 5000000000 + o, n, 41, 1000 + (o * 7 "
        "+ n) % 100, -(n + 1), 1, 0, n + 1, 10, 0, 0, 0, 'بند ' || n from generate_series(1, " +
        orders + ") o cross join generate_series(0, " + std::to_string(vLines - 1) + ") n");
    run("vacuum (analyze)");
}

// vOrders sale requests of 500 customers 2001 to 2500 (a third settled, a
// third partly, a third not at all, dated over 2024), as InsertRequests.
inline void InsertSaleRequests(const std::string& vFirm, int vOrders, int vLines) {
    benchPostgre::Psql(vFirm, {"-c", "insert into \"Accounts\" (\"ElmID\", \"ElmName\") select 2000 + a, 'عميل رقم ' || a "
                                     "|| ' للتجارة والمقاولات' from generate_series(1, 500) a"});
    InsertRequests(vFirm, vOrders, vLines, {});
}

// The administrator logged in to vDatabase with the stock and orders agents open.
inline std::unique_ptr<TvqeSession> LogIn(const char* vDatabase, const char* vAdmin, const char* vPassword) {
    RegisterAgents<TstcAgent>("TstcAgent");
    return benchSession::LogInWithAgent<TordAgent>("TordAgent", vDatabase, vAdmin, vPassword);
}

} // namespace benchOrders
