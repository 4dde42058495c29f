// The salaries schema project (resource/salaries.psq) merged after the core
// and accounting projects into a firm database: its tables, views and the
// punches' sequence, a second run that changes nothing, every column list of
// salConsts.h selecting from its table, and the views' contract, shift and
// punch facts.
#include "modules/salaries/tests/salFirmDatabase.h"

#include "modules/salaries/salConsts.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using saltest::TSalariesFirm;

// The names are matched with their exact case, as the schema creates them quoted. A table added to
// the project is checked only once it is listed here.
const char* const kSalariesTables[] = {
    "AnxTypes",  "Annexes",   "CalcWays",  "CcwAnnexes", "Employees", "EmpContracts", "Shifts",   "ShfItems",
    "EmpShifts", "EshfItems", "EmpTimes",  "EptItems",   "FurKinds",  "EmpFurloughs", "EpfItems", "AttendClocks",
    "AttcItems", "Incidents", "IncdItems", "Payrolls",   "ProlItems", "ProlAnnexes"};

// The views are kept apart from the tables because the catalog lookup needs the right kind of
// object as well as the name.
const char* const kSalariesViews[] = {
    "viewEmployees",    "viewLastContracts", "viewEmpLastAttends", "viewEmpLastShifts", "viewEmpShiftDates",
    "viewEmpContracts", "viewEmpBarcodes",   "viewAttcItems",      "viewIncdAudits",    "viewProlAudits"};

// "a", "b" as the quoted list a select names.
template <typename TNames> std::string QuotedList(const TNames& vNames) {
    // The quotes are needed because PostgreSQL folds unquoted names to lower case and would not
    // find these columns. The names A and B give "A", "B", and an empty list gives an empty
    // string.
    std::string list;
    for (const auto& name : vNames)
        list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    return list;
}

} // namespace

TEST(salariesSchema, TheProjectIsMergedAfterTheAccountingAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    TSalariesFirm firm(false);
    ASSERT_TRUE(firm.Made);
    for (const char* table : kSalariesTables) {
        // The letter passed with each name is PostgreSQL's own code for the kind of relation: r
        // for a table, v for a view and S for a sequence. A view created under a table's name
        // would therefore fail here.
        SCOPED_TRACE(table);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"r", table}));
    }
    for (const char* view : kSalariesViews) {
        SCOPED_TRACE(view);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"v", view}));
    }
    // This name is in lower case, unlike the tables and views, and has to be looked up that way.
    EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"S", "seqatctmid"}));
    // Both projects must have left their mark in the firm. The names are sorted inside the
    // aggregate, so the result doesn't depend on the order in which the rows were written.
    EXPECT_EQ(firm.Sql("select string_agg(\"GudName\", ',' order by \"GudName\") from \"Guids\" where "
                       "\"GudClassGuid\" = 'Database' and \"GudName\" in ('Payrollix', 'Ledgerwise')"),
              "Ledgerwise,Payrollix");
    // Money is exact; 64-bit ids are 64-bit.
    EXPECT_EQ(firm.Sql("select string_agg(attname || ' ' || format_type(atttypid, atttypmod), ',' order by attname) "
                       "from pg_attribute where attrelid = '\"EmpContracts\"'::regclass and attname in "
                       "('EmpcID', 'EmpcSalary', 'EmpcEmployee')"),
              "EmpcEmployee integer,EmpcID bigint,EmpcSalary numeric(19,4)");
    // Comes last, after the objects are known to exist, so that a failure here speaks of the
    // second run and not of an incomplete first one.
    firm.ExpectCurrentAndASecondRunChangesNothing();
}

TEST(salariesSchema, EveryColumnListSelectsFromItsTable) {
    KV_REQUIRE_PG();
    TSalariesFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // Columns is an owned string because most of the lists are put together at run time from the
    // constants.
    struct TListCase {
        const char* Source;
        std::string Columns;
    };
    // The tables use the constants as they stand. Views that extend a table take the same list
    // plus the columns they add, so a column added to the constant must reach both the table and
    // its view.
    const TListCase lists[] = {
        {"AnxTypes", QuotedList(sAnxTypesFields)},
        {"Annexes", QuotedList(sAnnexesFields)},
        {"CalcWays", QuotedList(sCalcWaysFields)},
        {"CcwAnnexes", QuotedList(sCcwAnnexesFields)},
        {"Employees", QuotedList(sEmployeesFields)},
        {"EmpContracts", QuotedList(sEmpContractsFields)},
        {"Shifts", QuotedList(sShiftsFields)},
        {"ShfItems", QuotedList(sShfItemsFields)},
        {"EmpShifts", QuotedList(sEmpShiftsFields)},
        {"EshfItems", QuotedList(sEshfItemsFields)},
        {"EmpTimes", QuotedList(sEmpTimesFields)},
        {"EptItems", QuotedList(sEptItemsFields)},
        {"FurKinds", QuotedList(sFurKindsFields)},
        {"EmpFurloughs", QuotedList(sEmpFurloughsFields)},
        {"EpfItems", QuotedList(sEpfItemsFields)},
        {"AttendClocks", QuotedList(sAttendClocksFields)},
        {"AttcItems", QuotedList(sAttcItemsFields)},
        {"Incidents", QuotedList(sIncidentsFields)},
        {"IncdItems", QuotedList(sIncdItemsFields)},
        {"Payrolls", QuotedList(sPayrollsFields)},
        {"ProlItems", QuotedList(sProlItemsFields)},
        {"ProlAnnexes", QuotedList(sProlAnnexesFields)},
        {"viewAttcItems", QuotedList(sAttcItemsFields) + ", \"AtctmTime\", \"AtctmNumber\""},
        {"viewEmpContracts", QuotedList(sEmpContractsFields) + ", \"EmpcReleaseDate\", \"EmpcIsReleased\""},
        {"viewEmployees", "\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmBarcode\", \"EmpID\", \"EmpcID\", \"EmpcSalary\", "
                          "\"EmpcDate\", \"EmpcCalcWay\", \"EmpcBranch\", \"EmpcReleaseDate\", \"EmpcIsReleased\", "
                          "\"CcwName\", \"CcwDays\", \"CcwHours\", \"BrnName\", \"EshtmShift\", \"ShfName\", "
                          "\"AtctmDate\""},
        {"viewEmpShiftDates", "\"EshtmEmployee\", \"EshtmShift\", \"EshtmDate\", \"EshtmToDate\""},
        {"viewIncdAudits", "\"AdtID\", \"IncdDate\", \"IncdNote\""},
        {"viewProlAudits", "\"AdtID\", " + QuotedList(sPayrollsFields)},
    };
    for (const TListCase& c : lists) {
        SCOPED_TRACE(c.Source);
        // The inner select makes the server resolve every column, and a missing one raises an
        // error. The outer count reduces any list to a single value, which is 0 because no rows
        // have been written to the firm.
        EXPECT_EQ(firm.Sql("select count(*) from (select " + c.Columns + " from \"" + c.Source + "\") x"), "0");
    }
    // The sizes are pinned so that a column dropped from a constant is noticed, as a shorter list
    // would still select without error.
    EXPECT_EQ(sAnxTypesFields.size(), 3u);
    EXPECT_EQ(sProlItemsFields.size(), 26u);
}

// A contract releases its employee on the earlier of the end of its term and
// the day it was ended, null meaning not released; the employee view shows the
// newest contract, the current shift and the last punch that counts.
TEST(salariesSchema, TheViewsGiveEachEmployeeHisNewestContractShiftAndPunch) {
    KV_REQUIRE_PG();
    TSalariesFirm firm;
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmBarcode\") values "
             "(501, '501', 'محمد القحطاني', '10''02'), (502, '502', 'سارة الدوسري', '')");
    // The accounts come first, and the employees then reuse their ids.
    firm.Run("insert into \"Employees\" (\"EmpID\") values (501), (502)");
    firm.Run("insert into \"CalcWays\" (\"CcwID\", \"CcwName\", \"CcwDays\", \"CcwHours\") values (3, 'شهري', 30, 8)");
    // Employee 501: an old contract, then the newest one ended early.
    firm.Run("insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcCalcWay\", \"EmpcSalary\", \"EmpcDate\", "
             "\"EmpcToDate\", \"EmpcEndDate\") values "
             "(501, 3, 3000, '2020-01-01', '2030-12-31', null), "
             "(501, 3, 4750, '2023-01-01', '2030-12-31', '2024-06-30'), "
             "(502, 0, 922337203685477.5807, '2024-01-01', '1899-12-30', null)");
    // The salary and the dates are compared as text, so that all four decimals count and nothing
    // is rounded by a floating-point number.
    struct TReleaseCase {
        Integer Employee;
        const char* Salary;
        const char* ReleaseDate;
        const char* IsReleased;
    };
    // For 501 the newest contract has a term up to 2030-12-31 but was ended on 2024-06-30, and the
    // earlier date wins. For 502 the end of term is 1899-12-30, the zero of TDateTime, which
    // stands for no date and must come out as not released. That salary is the largest amount a
    // 64-bit integer holds with four decimals.
    const TReleaseCase releases[] = {
        {501, "4750.0000", "2024-06-30 00:00:00", "true"},
        {502, "922337203685477.5807", "<null>", "false"},
    };
    for (const TReleaseCase& c : releases) {
        SCOPED_TRACE(c.Employee);
        const std::string where = " from \"viewEmployees\" where \"ElmID\" = " + std::to_string(c.Employee);
        EXPECT_EQ(firm.Sql("select \"EmpcSalary\"::text" + where), c.Salary);
        // Null is replaced by a visible marker, so a missing date can't be confused with an empty
        // result.
        EXPECT_EQ(firm.Sql("select coalesce(\"EmpcReleaseDate\"::text, '<null>')" + where), c.ReleaseDate);
        EXPECT_EQ(firm.Sql("select \"EmpcIsReleased\"::text" + where), c.IsReleased);
    }
    EXPECT_EQ(firm.Sql("select (\"EmpcCalcWay\" is null)::text from \"EmpContracts\" where \"EmpcEmployee\" = 502"),
              "true")
        << "a reference written as 0 is stored null";
    // Of the three contracts only the one of 4750 counts: 501's older contract was never ended,
    // and 502's has no end.
    EXPECT_EQ(firm.Sql("select count(*) from \"viewEmpContracts\" where \"EmpcIsReleased\""), "1");

    // Shifts: the assignment of the latest date is the current one.
    firm.Run("insert into \"Shifts\" (\"ShfID\", \"ShfName\") values (1, 'صباحي'), (2, 'مسائي')");
    firm.Run("insert into \"EmpShifts\" (\"EshfID\", \"EshfDate\") values (1, '2024-01-01'), (2, '2024-03-01')");
    firm.Run("insert into \"EshfItems\" (\"EshtmMaster\", \"EshtmNumber\", \"EshtmEmployee\", \"EshtmShift\") values "
             "(1, 0, 501, 1), (2, 0, 501, 2)");
    // Both assignments belong to 501, and the one of 1 March replaces the one of 1 January.
    EXPECT_EQ(firm.Sql("select \"EshtmShift\" || ' ' || \"ShfName\" from \"viewEmployees\" where \"ElmID\" = 501"),
              "2 مسائي");
    // An assignment lasts until the date of the next one, so the first runs to 2024-03-01, the day
    // the second starts. The last has no successor and is given the far end 9999-12-31.
    EXPECT_EQ(firm.Sql("select string_agg(\"EshtmShift\" || ':' || \"EshtmDate\"::date || '..' || "
                       "\"EshtmToDate\"::date, ',' order by \"EshtmDate\") from \"viewEmpShiftDates\""),
              "1:2024-01-01..2024-03-01,2:2024-03-01..9999-12-31");

    // Punches: their places in the day, an ignored one left out.
    firm.Run("insert into \"AttcItems\" (\"AtctmEmployee\", \"AtctmDate\", \"AtctmIsIgnored\") values "
             "(501, '2024-05-01 08:15', false), (501, '2024-05-01 17:02', false), (501, '2024-05-01 12:00', true), "
             "(501, '2024-05-02 08:01', false)");
    // The numbers count the punches of one day and start again on the next. The ignored one at
    // 12:00 stays in the view without a number, shown as "-", so 17:02 is the second of its day
    // and not the third.
    EXPECT_EQ(firm.Sql("select string_agg(\"AtctmTime\"::text || '#' || coalesce(\"AtctmNumber\"::text, '-'), ',' "
                       "order by \"AtctmDate\") from \"viewAttcItems\""),
              "08:15:00#1,12:00:00#-,17:02:00#2,08:01:00#1");
    EXPECT_EQ(firm.Sql("select \"AtctmDate\"::text from \"viewEmployees\" where \"ElmID\" = 501"),
              "2024-05-02 08:01:00");
    // 502 has an empty barcode and is left out. The barcode of 501 contains a single quote,
    // doubled in the insert above, and still has its row.
    EXPECT_EQ(firm.Sql("select string_agg(\"ElmName\", ',') from \"viewEmpBarcodes\""), "محمد القحطاني");
}

// Incidents and payrolls keep an audit row per change with the document as it stood.
TEST(salariesSchema, AnIncidentAndAPayrollLeaveAuditRows) {
    KV_REQUIRE_PG();
    TSalariesFirm firm;
    ASSERT_TRUE(firm.Made);
    // The id is made by the database and returned as text, which is joined directly into the
    // statements that follow.
    const std::string incident = firm.Sql("insert into \"Incidents\" (\"IncdDate\", \"IncdNote\") values "
                                          "('2024-05-01', 'مكافأة رمضان') returning \"IncdID\"");
    firm.Run("update \"Incidents\" set \"IncdNote\" = 'مكافأة العيد' where \"IncdID\" = " + incident);
    // Each audit row holds the document as it was after its action, so the insert keeps the first
    // note and the update the second. Sorting by the audit id gives the order of the changes.
    EXPECT_EQ(firm.Sql("select string_agg(\"AdtAction\" || ' ' || \"IncdNote\", ',' order by \"AdtID\") from "
                       "\"viewIncdAudits\" where \"IncdID\" = " +
                       incident),
              "I مكافأة رمضان,U مكافأة العيد");
    const std::string payroll = firm.Sql("insert into \"Payrolls\" (\"ProlDate\", \"ProlCurDebit\") values "
                                         "('2024-05-31', 12345.6789) returning \"ProlID\"");
    firm.Run("delete from \"Payrolls\" where \"ProlID\" = " + payroll);
    // The payroll itself is gone by now, so its amount can only come from the audit rows. The
    // delete keeps the values the row had last, with all four decimals.
    EXPECT_EQ(firm.Sql("select string_agg(\"AdtAction\" || ' ' || \"ProlCurDebit\", ',' order by \"AdtID\") from "
                       "\"viewProlAudits\" where \"ProlID\" = " +
                       payroll),
              "I 12345.6789,D 12345.6789");
}
