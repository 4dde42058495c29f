#pragma once

// The log-in of the stock benchmarks (header only): the administrator's
// session with the stock agent and, beside it, the accounting agent the stock
// reports read.

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/stock/agent/stcClasses.h"

#include "framework/sql/prmSQL.h"

#include "bench/benchPostgre.h"
#include "bench/benchSession.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace benchStock {

// The reference data every sale of the writer benchmarks needs, through psql
// on vFirm: the customer 501, the sales 510 and output-tax 520 accounts, the
// warehouse 101, the riyal, 15 % VAT (tax 8) and the food class 4 that bears it.
inline void InsertSaleBasics(const std::string& vFirm) {
    for (const char* sql :
         {"insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (501, 'شركة النور للتجارة'), (510, "
          "'المبيعات'), (520, 'ضريبة المخرجات')",
          "insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي')",
          "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1)",
          "insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
          "\"MtxAccount\") values (8, -1, 'VAT', 'ضريبة القيمة المضافة', 15, 520)",
          "insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\", \"MtcsAccSale\") values (4, 'مواد غذائية', 510)",
          "insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (4, 8, 0)"})
        benchPostgre::Psql(vFirm, {"-c", sql});
}

// The reference data of the bill reports' benchmarks, through vRun (one
// statement of psql on the firm): the sale bill kind 32, 500 customers
// 1001-1500 of long Arabic names, the warehouses 101 and 102, the riyal and
// the dollar at 3.75 (a warehouse or currency there already, as
// InsertSaleBasics makes them, is kept).
template <class TRun> void InsertBillReportBasics(const TRun& vRun) {
    vRun("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
         "\"MunCategory\") values (32, 'فاتورة مبيعات', 'SaleBill', false, 0, '')");
    vRun("insert into \"Accounts\" (\"ElmID\", \"ElmName\") select 1000 + a, 'عميل رقم ' || a || ' للتجارة "
         "والمقاولات' from generate_series(1, 500) a");
    vRun("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي'), (102, 'مستودع "
         "الفرع') on conflict do nothing");
    vRun("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, 'دولار', "
         "3.75) on conflict do nothing");
}

// The session, handed to the core's list of sessions where reports find it.
inline TvqeSession& StockSession(const std::string& Database, const std::string& UserName,
                                 const std::string& Password) {
    RegisterAgents<TAccAgent>("TAccAgent");
    return benchSession::Registered(benchSession::LogInWithAgent<TstcAgent>("TstcAgent", Database, UserName, Password));
}

// The gathered statement with the values it binds written in as literals, for
// psql. Longer names go first, so that "?Kind" never eats the start of
// "?KindList".
inline std::string LiteralSQL(const TvqaGather& Gather) {
    std::string sql = Gather.MakeSelectSQL().str();
    std::vector<std::pair<std::string, std::string>> binds = Gather.Binds();
    std::sort(binds.begin(), binds.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [name, value] : binds) {
        const std::string mark = "?" + name;
        const std::string literal = prmSQL::SQLStr(value).str();
        for (size_t at = sql.find(mark); at != std::string::npos; at = sql.find(mark, at + literal.size()))
            sql.replace(at, mark.size(), literal);
    }
    return sql;
}

} // namespace benchStock
