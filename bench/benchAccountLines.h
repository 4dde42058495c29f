#pragma once

// The voucher lines of one account that the statement and ledger benchmarks
// read: the journal voucher kind (30), the customers' book (1) with the
// account 11 under it and 50 other accounts (100 .. 149), and vLines vouchers
// over 2025 and 2026 (64-bit voucher and journal ids, Arabic notes), each
// with a line of account 11 (a debit of every third voucher, else a credit)
// and one of the 50 others.

#include "bench/benchPostgre.h"

#include <string>

namespace benchAccountLines {

inline void Fill(const std::string& vFirm, int vLines) {
    const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(vFirm, {"-c", vSQL}); };
    run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, 'سند قيد', 0, "
        "'{\"Options\": {}}')");
    run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
        "(1, 'العملاء', '1', true, 0), (11, 'شركة النور للتجارة والمقاولات العامة', '11', false, 1)");
    run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select a, "
        "'حساب مقابل رقم ' || a, '2' || a, false, 0 from generate_series(100, 149) a");
    run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
        "select 7000000000 + v, 30, 9000000000 + v, date '2025-01-01' + (v % 730), v from generate_series(1, " +
        std::to_string(vLines) + ") v");
    run("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\", "
        "\"VouRefID\") select 9000000000 + v, 7000000000 + v, 30, date '2025-01-01' + (v % 730), 'سند رقم ' || v, "
        "v from generate_series(1, " +
        std::to_string(vLines) + ") v");
    // Line 1 on the account (a debit of every third voucher, else a
    // credit), line 2 on one of the 50 others.
    run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
        "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
        "\"ItmNote\", \"ItmDoc\", \"ItmIsAuto\") select v.\"VouID\", n, 30, case when n = 1 then 11 else 100 + "
        "(v.\"VouID\" % 50)::integer end, v.\"VouJournal\", v.\"VouDate\", 1, 1, a.d, a.c, a.d, a.c, 'قيد تسوية', "
        "'مستند ' || (v.\"VouID\" % 1000), false from \"Vouchers\" v cross join generate_series(1, 2) n cross "
        "join lateral (select case when (v.\"VouID\" % 3 = 0) = (n = 1) then 10 + v.\"VouID\" % 97 else 0 end d, "
        "case when (v.\"VouID\" % 3 = 0) = (n = 1) then 0 else 10 + v.\"VouID\" % 97 end c) a");
}

} // namespace benchAccountLines
