#pragma once

// The firm of the statement and processes tests: vouchers over 2025 and
// 2026, 64-bit voucher and journal ids, two currencies, account processes
// matched and not, and a clerk limited to one department.
//
// Accounts (department 1001 unless said):
//   10 book "العملاء" (parent NULL)
//     11 "شركة النور للتجارة والمقاولات العامة ذات المسؤولية المحدودة"
//     12 "مؤسسة الأمل" (no lines)
//   20 "الصندوق" (parent 0, department 1002)
// Vouchers (id, journal, date: account 11's lines; account 20 takes the other side):
//   V1 9000000001 7000000010 2025-03-10  debit 1000 (currency 1)
//   V2 9000000002 7000000020 2025-11-20  credit 375 (100 dollars at 3.75)
//   V3 9000000003 7000000040 2026-02-05  debit 120 "ف-1" and debit 80 "ف-2" (lines 1, 2)
//   V4 9000000004 7000000060 2026-04-01  debit 50
//   V5 9000000005 7000000050 2026-04-01  credit 30 (journal below V4's)
//   V6 9000000006 7000000080 2026-06-30  debit 10
// Processes (id, account, date, stated balance):
//   P1 7000000030 11 2025-12-31  625   matched
//   P2 7000000035 11 2026-01-15  600   not matched (625)
//   P3 7000000055 11 2026-04-01  795   matched (V5 counts, V4 does not)
//   P4 7000000070 11 2026-06-30 -100   not matched (845); the last of 11
//   P5 7000000036 12 2026-01-01    0   matched; the last of 12
//   P6 7000000037 20 2026-01-01    0   of department 1002

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/vqeSessions.h"

#include <memory>
#include <string>

namespace vqatest {

class TEntireFirmTest : public TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        Exec("insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (1001, 'الإدارة العامة', 0), "
             "(1002, 'فرع المستودعات', 0)");
        Exec("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (21, 'أقسام "
             "الإدارة', 'Departments', '{1001}')");
        Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
             "\"UsrDepartments\") values ('موظف الحسابات', 'clerk', false, '" +
             vqeSessions::HashPassword("pw") + "', 21)");
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
             "\"CurEqu\") values (1, 'ليرة', 'SYP', 'قرش', 2, 1), (2, 'دولار', 'USD', 'سنت', 2, 3.75)");
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, 'سند قيد', 0, "
             "'{\"Options\": {}}')");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", "
             "\"ElmDepartment\") values (10, 'العملاء', '1', true, null, 1001), "
             "(11, 'شركة النور للتجارة والمقاولات العامة ذات المسؤولية المحدودة', '11', false, 10, 1001), "
             "(12, 'مؤسسة الأمل', '12', false, 10, 1001), (20, 'الصندوق', '2', false, 0, 1002)");
        Voucher(1, 10, "2025-03-10", {{11, "1000", "0"}, {20, "0", "1000"}});
        Voucher(2, 20, "2025-11-20", {{11, "0", "375", 2, "0", "100"}, {20, "375", "0"}});
        Voucher(3, 40, "2026-02-05",
                {{11, "120", "0", 1, nullptr, nullptr, "ف-1"},
                 {11, "80", "0", 1, nullptr, nullptr, "ف-2"},
                 {20, "0", "200"}});
        Voucher(4, 60, "2026-04-01", {{11, "50", "0"}, {20, "0", "50"}});
        Voucher(5, 50, "2026-04-01", {{11, "0", "30"}, {20, "30", "0"}});
        Voucher(6, 80, "2026-06-30", {{11, "10", "0"}, {20, "0", "10"}});
        Process(30, 11, "2025-12-31", "625", "0", "مطابقة نهاية العام");
        Process(35, 11, "2026-01-15", "600", "0", "كشف العميل");
        Process(36, 12, "2026-01-01", "0", "0", "");
        Process(37, 20, "2026-01-01", "0", "0", "");
        Process(55, 11, "2026-04-01", "795", "0", "");
        Process(70, 11, "2026-06-30", "0", "100", "");
    }

    struct TEntireLine {
        Integer Account;
        const char* Debit;
        const char* Credit;
        Integer Cur = 1;
        const char* CurDebit = nullptr; // the base amounts when null
        const char* CurCredit = nullptr;
        const char* Doc = nullptr;
    };

    static std::string VouID(Integer vNumber) { return std::to_string(9000000000LL + vNumber); }
    static std::string JurID(Integer vNumber) { return std::to_string(7000000000LL + vNumber); }

    // Voucher 9000000000 + vNumber of journal 7000000000 + vJournal, kind 30.
    void Voucher(Integer vNumber, Integer vJournal, const std::string& vDate, const std::vector<TEntireLine>& vLines) {
        const std::string id = VouID(vNumber);
        const std::string journal = JurID(vJournal);
        Exec("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
             "values (" +
             journal + ", 30, " + id + ", '" + vDate + "', " + std::to_string(vNumber) + ")");
        Exec("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\", "
             "\"VouRefID\") values (" +
             id + ", " + journal + ", 30, '" + vDate + "', 'سند رقم " + std::to_string(vNumber) + "', " +
             std::to_string(500 + vNumber) + ")");
        Integer number = 0;
        // The lines in one statement: the voucher balances when it is stored.
        std::string values;
        for (const TEntireLine& line : vLines) {
            ++number;
            const std::string rate = line.Cur == 2 ? "3.75" : "1";
            values += std::string(values.empty() ? "" : ", ") + "(" + id + ", " + std::to_string(number) + ", 30, " +
                      std::to_string(line.Account) + ", " + journal + ", '" + vDate + "', " + std::to_string(line.Cur) +
                      ", " + rate + ", " + (line.CurDebit != nullptr ? line.CurDebit : line.Debit) + ", " +
                      (line.CurCredit != nullptr ? line.CurCredit : line.Credit) + ", " + line.Debit + ", " +
                      line.Credit + ", 'قيد السند', " +
                      (line.Doc != nullptr ? "'" + std::string(line.Doc) + "'" : "null") + ", false)";
        }
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
             "\"ItmJournal\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
             "\"ItmDebit\", \"ItmCredit\", \"ItmNote\", \"ItmDoc\", \"ItmIsAuto\") values " +
             values);
    }

    // Process 7000000000 + vNumber.
    void Process(Integer vNumber, Integer vAccount, const std::string& vDate, const char* vDebit, const char* vCredit,
                 const std::string& vNote) {
        Exec("insert into \"AccProcs\" (\"AcpsID\", \"AcpsAccount\", \"AcpsDate\", \"AcpsDebit\", \"AcpsCredit\", "
             "\"AcpsNote\", \"AcpsDoc\") values (" +
             JurID(vNumber) + ", " + std::to_string(vAccount) + ", '" + vDate + "', " + vDebit + ", " + vCredit +
             ", '" + vNote + "', 'م-" + std::to_string(vNumber) + "')");
    }

    // A session of the core's list for the clerk, logged in; its accounting agent.
    TAccAgent* LogInClerk() {
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->AddValue("UserName", TValue::From(std::string("clerk")));
        params->AddValue("Password", TValue::From(std::string("pw")));
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(Session->Connect(params));
        return Session->Agents().Find<TAccAgent>();
    }
};

} // namespace vqatest
