// The accounting records over a firm database: how each record names its
// fields; what a source lacks stays empty; the conversions of doubles, dates
// and 64-bit ids; the text key of the exchanges; and the account users'
// secrets, kept only as hashes. (Reading a row alike from every source and
// the columns in their order: vqaElementsRows_test.cpp.)
#include "modules/accounting/records/vqaConsts.h"
#include "modules/accounting/records/vqaElements.h"
#include "modules/accounting/tests/vqaAccountingRecords.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/model/tests/vqeRecordRows.h"
#include "core/session/vqeSessions.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace vqaElementsTests {

using vqetest::Exec;
using vqetest::TFirmDatabase;
using vqatest::ForEachAccountingRecord;

using vqetest::JsonQuoted;
using vqetest::OpenQuery;
using vqetest::SqlQuoted;
using vqetest::TimestampText;
using vqetest::TRecordDatabase;
using vqatest::StoredPassword;
using vqatest::StoredToken;

// Every field is its column's name without the table's prefix, but for the
// element columns (prefix Elm), TypeFld for a "<prefix>Type" column and the
// trailing underscore kept; a record's key is its first field.
TEST(vqaElements, EveryFieldIsNamedAfterItsColumnWithoutThePrefix) {
    // One table's expected naming: Prefix is cut from each column to give its field. An empty
    // Prefix cuts nothing, so a column of such a table must either start with Elm or be named
    // exactly like its field.
    struct TCase {
        const char* Table;
        const char* Prefix;
        std::vector<std::pair<std::string, std::string>> Columns; // (column, field)
    };
#define VQA_TEST_COLUMN_FIELD(Column, Field, Type) {#Column, #Field},
    // The order matters: the loop below compares row t with the t-th record that
    // ForEachAccountingRecord visits. A record added there needs its row here at the same place.
    const TCase cases[] = {
        {"Currencies", "Cur", {VQA_CURRENCIES_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"CurHistory", "Crh", {VQA_CURHISTORY_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"Memberships", "Mshp", {VQA_MEMBERSHIPS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"Regions", "Rgn", {VQA_REGIONS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"Accounts", "Acc", {VQA_ACCOUNTS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"DraftAccounts", "", {VQA_DRAFTACCOUNTS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"SubAccounts", "Sba", {VQA_SUBACCOUNTS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AccTotals", "Act", {VQA_ACCTOTALS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AccProcs", "Acps", {VQA_ACCPROCS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"Branches", "Brn", {VQA_BRANCHES_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"Batches", "Bat", {VQA_BATCHES_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"Vouchers", "Vou", {VQA_VOUCHERS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"VouHolds", "Vuh", {VQA_VOUHOLDS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"VouInfo", "Vonf", {VQA_VOUINFO_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"VouItems", "Itm", {VQA_VOUITEMS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"Installments", "Inst", {VQA_INSTALLMENTS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"InstItems", "Intm", {VQA_INSTITEMS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AccPays", "Accp", {VQA_ACCPAYS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AccpItems", "Aptm", {VQA_ACCPITEMS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"Payments", "Pay", {VQA_PAYMENTS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"CurExchanges", "Cexg", {VQA_CUREXCHANGES_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AccSheets", "Acsh", {VQA_ACCSHEETS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AccOperations", "Acop", {VQA_ACCOPERATIONS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AcopItems", "Acptm", {VQA_ACOPITEMS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AcopVouchers", "Apvu", {VQA_ACOPVOUCHERS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"ApvuItems", "Autm", {VQA_APVUITEMS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AcopPayments", "Appy", {VQA_ACOPPAYMENTS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AccReconcilement", "Accr", {VQA_ACCRECONCILEMENT_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AcrcItems", "Acrtm", {VQA_ACRCITEMS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"PointData", "Pntd", {VQA_POINTDATA_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AccMemberships", "Acmp", {VQA_ACCMEMBERSHIPS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AccCycles", "Accy", {VQA_ACCCYCLES_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AccyLocks", "Aylc", {VQA_ACCYLOCKS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"MunPays", "Mnpy", {VQA_MUNPAYS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
        {"AccUsers", "Ausr", {VQA_ACCUSERS_COLUMNS(VQA_TEST_COLUMN_FIELD)}},
    };
#undef VQA_TEST_COLUMN_FIELD
    std::vector<std::string> tables;
    ForEachAccountingRecord(
        [&]<typename TRec>(std::type_identity<TRec>) { tables.emplace_back(TRec::Table().TableName); });
    // Fatal on purpose: the loop reads tables[t] for each index of cases, so a shorter list would
    // be read past its end.
    ASSERT_EQ(tables.size(), std::size(cases));
    std::vector<std::string> typeFields, underscored;
    for (size_t t = 0; t < std::size(cases); ++t) {
        const TCase& c = cases[t];
        SCOPED_TRACE(c.Table);
        EXPECT_EQ(tables[t], c.Table);
        for (const auto& [column, field] : c.Columns) {
            SCOPED_TRACE(column);
            // Elm wins over the table's own prefix, since one table can mix both. In Accounts,
            // ElmID loses Elm and leaves ID, while AccType loses Acc and leaves Type.
            const std::string prefix = column.rfind("Elm", 0) == 0 ? "Elm" : c.Prefix;
            // Also fatal, because the next step cuts at prefix.size(): only a column known to
            // start with the prefix is sure to be long enough for that.
            ASSERT_EQ(column.substr(0, prefix.size()), prefix);
            const std::string rest = column.substr(prefix.size());
            // The one renaming: for RgnType the rest is Type, and the field must be TypeFld
            // instead. Every other rest must equal the field letter for letter, a trailing
            // underscore included.
            if (rest == "Type") {
                EXPECT_EQ(field, "TypeFld");
                typeFields.push_back(column);
            } else {
                EXPECT_EQ(field, rest);
                if (rest.back() == '_') underscored.push_back(column);
            }
        }
    }
    // Both lists are exact and in the order of cases, so a new column ending up as Type, or one
    // with a trailing underscore, fails here until it is listed.
    EXPECT_EQ(typeFields, (std::vector<std::string>{"RgnType", "AccType", "SbaType"}));
    EXPECT_EQ(underscored, (std::vector<std::string>{"AccCreateDate_", "BatCreateDate_"}));
}

// Document ids, journals, sessions and the references to document rows are
// 64-bit in every record; the ids of master rows stay 32-bit.
TEST(vqaElements, DocumentIdsAndJournalsAreSixtyFourBit) {
    // The exchanges differ from the other records used here: their UID is a data field that holds
    // the text key, where TAccCyclesRec or TVouchersRec compute it with a method UID().
    static_assert(std::is_same_v<decltype(TCurExchangesRec::UID), std::string>);
    static_assert(std::is_same_v<decltype(TAccountsRec::ID), Integer>);
    static_assert(std::is_same_v<decltype(TAcopItemsRec::Master), Integer>, "the master is an AcopID");
    // The tables whose own key is a document's id.
    const std::vector<std::string> documents = {"AccProcs",         "Vouchers",       "Installments", "AccPays",
                                                "Payments",         "AccSheets",      "AcopVouchers", "AcopPayments",
                                                "AccReconcilement", "AccMemberships", "MunPays"};
    // Columns that hold such ids (ending so), journals and sessions.
    const std::vector<std::string> suffixes = {"Journal",   "Session", "RefID",  "Link",   "GroupID",
                                               "RefMaster", "PayID",   "Master", "CexgID", "PntdID"};
    // Gathers the names that the rule below picks as 64-bit. Without it, a misspelt suffix or
    // table name would pick nothing and the test would still pass; the list of names at the end
    // guards against that.
    std::vector<std::string> wide;
    ForEachAccountingRecord([&]<typename TRec>(std::type_identity<TRec>) {
        const auto& table = TRec::Table();
        const bool document = std::find(documents.begin(), documents.end(), table.TableName) != documents.end();
        // Taken by reference because the key is recognised by its address: a copied column would
        // never have the address of Columns.front().
        for (const auto& column : table.Columns)
            std::visit(
                [&](auto Member) {
                    using T = std::decay_t<decltype(TRec().*Member)>;
                    const std::string name = column.Name;
                    // The first column is the record's key, and it is wide only in the document
                    // tables. VouID is picked this way, as no suffix covers it.
                    bool isWide = document && &column == &table.Columns.front();
                    // Compares the end of the name with each suffix. For ItmMaster and Master the
                    // sizes are 9 and 6, so the comparison starts at 3. The size test must come
                    // first: for a name shorter than the suffix the unsigned subtraction would
                    // wrap round and compare would throw.
                    for (const std::string& suffix : suffixes)
                        isWide = isWide || (name.size() >= suffix.size() &&
                                            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
                    // These two end in RefID and Master and so were picked above, yet they refer
                    // to rows with 32-bit keys. This must stay after the suffix loop, or the loop
                    // would set isWide again.
                    if (name == "ElmRefID" || name == "AcptmMaster") isWide = false; // master rows' ids
                    if (isWide) {
                        EXPECT_TRUE((std::is_same_v<T, Int64>)) << table.TableName << "." << name;
                        // The name is recorded even if the type check before it failed, so the
                        // final list proves only that the rule covers a column; the width itself
                        // is proved by that check.
                        wide.push_back(name);
                    } else if (name.ends_with("ID") && std::is_integral_v<T> && !std::is_same_v<T, Int64>) {
                        // For the remaining ID columns with an integral type other than Int64,
                        // only Integer will do, so a narrower type fails as well.
                        EXPECT_TRUE((std::is_same_v<T, Integer>)) << table.TableName << "." << name;
                    }
                },
                column.Member);
    });
    // The document keys and journals of the voucher writers and their readers are among them.
    for (const char* name : {"VouID",       "VouJournal",  "VouRefID",
                             "ItmMaster",   "ItmJournal",  "InstID",
                             "InstJournal", "IntmMaster",  "IntmParentJournal",
                             "IntmJournal", "AccpID",      "AccpJournal",
                             "AptmMaster",  "PayID",       "PayJournal",
                             "PayRefID",    "PayLink",     "PayGroupID",
                             "CexgJournal", "CexgID",      "AcpsID",
                             "VuhMaster",   "VonfMaster",  "VonfJournal",
                             "ApvuID",      "ApvuJournal", "AutmMaster",
                             "AppyID",      "AppyJournal", "AccrID",
                             "AccrJournal", "AcrtmMaster", "AcrtmRefMaster",
                             "MnpyID",      "AcmpID",      "AcshID",
                             "PntdID",      "CrhSession",  "MnpySession"})
        EXPECT_NE(std::find(wide.begin(), wide.end(), name), wide.end()) << name;
}

// What the JSON and bag loaders make of doubles, dates and 64-bit keys.
TEST(vqaElements, JsonAndBagsConvertDoublesDatesAndKeysAsTheRecordsSay) {
    // Json is pasted into the object as it stands, so a case with its own quotes tests a number
    // sent as a string.
    struct TDoubleCase {
        const char* Json;
        double Expected;
    };
    // JSON doubles are rounded to four decimals, to the nearest and alike on both sides of zero:
    // 1.23456 becomes 1.2346, 1.23454 becomes 1.2345 and -1.23456 becomes -1.2346. Numbers with
    // fewer decimals come through unchanged.
    const TDoubleCase doubles[] = {
        {"1.23456", 1.2346}, {"1.23454", 1.2345}, {"-1.23456", -1.2346}, {"\"3.75\"", 3.75}, {"2.5", 2.5},
    };
    for (const TDoubleCase& c : doubles) {
        SCOPED_TRACE(c.Json);
        // One object carries the value under the column names of three tables. Each record picks
        // out its own column and passes over the others.
        const std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(
            std::string("{\"CurEqu\": ") + c.Json + ", \"ItmDebit\": " + c.Json + ", \"PntdDebit\": " + c.Json + "}");
        EXPECT_DOUBLE_EQ(TCurrenciesRec::Create(json.get()).Equ, c.Expected);
        EXPECT_DOUBLE_EQ(TVouItemsRec::Create(json.get()).Debit, c.Expected);
        EXPECT_DOUBLE_EQ(TPointDataRec::Create(json.get()).Debit, c.Expected);
    }
    const std::unique_ptr<TJSONValue> line =
        pmpClasses::ParseJSONValue(R"({"ItmDebit": 12.34567, "ItmCredit": 0.00005, "PntdCredit": 2.34567})");
    // Exact equality this time: 12.34567 must become the very double written 12.3457, not just one
    // close to it.
    EXPECT_EQ(TVouItemsRec::Create(line.get()).Debit, 12.3457) << "from JSON through money";
    EXPECT_EQ(TPointDataRec::Create(line.get()).Credit, 2.3457);
    // The same digits through a bag take another path: the text is read as a double with no
    // rounding to four decimals, so the two sources differ here by design of the expected values.
    TManagedParams bag;
    bag.AppendPair("ItmDebit", "12.34567");
    EXPECT_EQ(TVouItemsRec::Create(bag).Debit, 12.34567) << "a bag keeps every digit";

    // The same moment as JSON text and as a bag's text; both must give Expected.
    struct TDateCase {
        const char* Json; // the member's JSON text
        const char* Param;
        const char* Expected;
    };
    // A number's form decides how it is read. Whole numbers count seconds from 1970: 45000 is 12.5
    // hours, so 12:30 on the first day. With a fraction it counts days from 1899-12-30: 45000.5 is
    // noon on 2023-03-15. A JSON null and an empty bag text both give the zero date, 1899-12-30.
    const TDateCase dates[] = {
        {"1700000000", "1700000000", "2023-11-14 22:13:20"},
        {"45000.5", "45000.5", "2023-03-15 12:00:00"},
        {"45000", "45000", "1970-01-01 12:30:00"},
        {"\"2023-03-15\"", "2023-03-15", "2023-03-15 00:00:00"},
        {"null", "", "1899-12-30 00:00:00"},
    };
    for (const TDateCase& c : dates) {
        SCOPED_TRACE(c.Json);
        const std::unique_ptr<TJSONValue> json =
            pmpClasses::ParseJSONValue(std::string("{\"VouDate\": ") + c.Json + "}");
        EXPECT_EQ(TimestampText(TVouchersRec::Create(json.get()).Date), c.Expected);
        TManagedParams params;
        params.AppendPair("voudate", c.Param);
        EXPECT_EQ(TimestampText(TVouchersRec::Create(params).Date), c.Expected) << "names without regard to case";
    }

    // 2^40 + 1 = 1099511627777. Its low 32 bits are just 1, so a loader that passed the key
    // through a 32-bit integer would show up at once.
    const Int64 key = (Int64(1) << 40) + 1;
    // VouID is quoted and the other two are plain numbers: a 64-bit key has to be read exactly
    // from either form.
    const std::unique_ptr<TJSONValue> keys =
        pmpClasses::ParseJSONValue(R"({"AcpsID": 1099511627777, "VouID": "1099511627777", "CexgID": 1099511627777})");
    EXPECT_EQ(TAccProcsRec::Create(keys.get()).ID, key);
    EXPECT_EQ(TAccProcsRec::Create(keys.get()).UID(), "1099511627777");
    EXPECT_EQ(TVouchersRec::Create(keys.get()).ID, key);
    EXPECT_EQ(TCurExchangesRec::Create(keys.get()).ID, key);
    TManagedParams keyBag;
    keyBag.AppendPair("ACPSID", "1099511627777");
    EXPECT_EQ(TAccProcsRec::Create(keyBag).ID, key);

    // UID() follows the key field as it is at the time of the call: 0 before a key is set, then 7,
    // and a negative key keeps its sign.
    TAccCyclesRec year;
    EXPECT_EQ(year.UID(), "0");
    year.ID = 7;
    EXPECT_EQ(year.UID(), "7");
    TVouchersRec voucher;
    voucher.ID = -1;
    EXPECT_EQ(voucher.UID(), "-1");
}

// A row keeps a double's every digit, a 64-bit key exactly, and a select of
// some columns fills just those.
TEST(vqaElements, RowsKeepEveryDigitAndFillOnlyTheColumnsSelected) {
    KV_REQUIRE_PG();
    TRecordDatabase db;
    ASSERT_TRUE(db.Made);
    // One row holds columns of two tables. Create on a command reads the current row by column
    // name and does not move on, so both records below can be filled from the same row.
    std::unique_ptr<TkvcSQLCommand> command = OpenQuery(
        *db.Transaction, "select 12.34567::float8 as \"ItmDebit\", 1099511627777::bigint as \"ItmMaster\", "
                         "1099511627777::bigint as \"AcpsID\", '2023-03-15 12:00'::timestamp as \"AcpsDate\"");
    const TVouItemsRec line = TVouItemsRec::Create(*command);
    // Exact, with all five decimals: a row does not go through the rounding that turns the same
    // number from JSON into 12.3457.
    EXPECT_EQ(line.Debit, 12.34567);
    EXPECT_EQ(line.Master, (Int64(1) << 40) + 1);
    const TAccProcsRec process = TAccProcsRec::Create(*command);
    EXPECT_EQ(process.ID, (Int64(1) << 40) + 1);
    EXPECT_EQ(TimestampText(process.Date), "2023-03-15 12:00:00");

    // Overriding system value lets the insert choose the key of an identity column, which the test
    // needs in order to ask for row 7 later. The other columns get values that differ from empty,
    // so that a partial select can be told from a full one.
    Exec(*db.Writer,
         "insert into \"AccCycles\" (\"AccyID\", \"AccyName\", \"AccyCode\", \"AccyBranch\", \"AccyDebit\", "
         "\"AccyVouchers\", \"AccyDate\") overriding system value values "
         "(7, 'السنة المالية 2025', '2025', 3, 1500.25, '{12,13,20}', '2025-12-31')");
    command = OpenQuery(*db.Transaction, "select \"AccyID\", \"AccyVouchers\" from \"AccCycles\"");
    // Only the selected fields are set. Comparing whole records then shows that the name, the
    // debit and the rest stayed empty although the row has values for them.
    TAccCyclesRec expected;
    expected.ID = 7;
    expected.Vouchers = "{12,13,20}";
    EXPECT_EQ(TAccCyclesRec::Create(*command), expected) << "only the two columns selected";
    const TAccCyclesRec full = TAccCyclesRec::Create(*db.Transaction, 7);
    EXPECT_EQ(full.Name, "السنة المالية 2025");
    // A Currency's raw value counts ten-thousandths: 1500.25 * 10000 = 15002500.
    EXPECT_EQ(full.Debit, Currency::FromRaw(15002500));
    EXPECT_EQ(full.UID(), "7");

    // Two neighbouring keys, 2^40 + 1 and 2^40, with different debits. The debit read back, 100
    // and not 50, tells which of the rows the key selected.
    Exec(*db.Writer, "insert into \"AccProcs\" (\"AcpsID\", \"AcpsAccount\", \"AcpsDebit\") overriding system value "
                     "values (1099511627777, 3, 100), (1099511627776, 3, 50)");
    const TAccProcsRec byKey = TAccProcsRec::Create(*db.Transaction, (Int64(1) << 40) + 1);
    EXPECT_EQ(byKey.ID, (Int64(1) << 40) + 1) << "the key next to it is another row";
    EXPECT_EQ(byKey.Debit, Currency(100));
    EXPECT_EQ(byKey.UID(), "1099511627777");

    // A 64-bit id past a 32-bit key's range matches no row of its table.
    Exec(*db.Writer, "insert into \"Accounts\" (\"ElmID\", \"ElmClassName\", \"ElmName\") overriding system value "
                     "values (2147483647, 'Accounts', 'حساب الحد الأعلى')");
    EXPECT_EQ(TAccountsRec::Create(*db.Transaction, 2147483647).Name, "حساب الحد الأعلى");
    // 2^32 + 2147483647 = 6442450943 has 2147483647 as its low 32 bits. A key cut to 32 bits would
    // therefore find the account just read; the right answer is an empty record.
    EXPECT_EQ(TAccountsRec::Create(*db.Transaction, (Int64(1) << 32) + 2147483647), TAccountsRec());
}

// The exchanges select by their whole text key, quotes and all, and a select
// that lacks CexgID keeps ID 0 beside the text key.
TEST(vqaElements, ExchangesSelectByTheirWholeTextKey) {
    KV_REQUIRE_PG();
    TRecordDatabase db;
    ASSERT_TRUE(db.Made);
    // In an SQL literal two single quotes stand for one, so the stored keys are ab'c, ab and x' or
    // '1'='1.
    Exec(*db.Writer, "insert into \"CurExchanges\" (\"CexgUID\", \"CexgID\", \"CexgNote\", \"CexgBuyValue\") "
                     "overriding system value values "
                     "('ab''c', 1099511627777, 'مع الاقتباس', 10), ('ab', 2, 'بدونه', 20), "
                     "('x'' or ''1''=''1', 3, 'يشبه الحقن', 30)");
    // Key is the text as the caller has it, without SQL quoting; the empty Note and ID 0 describe
    // the record returned when no row matches.
    struct TCase {
        std::string Key;
        std::string Note; // "" for no row
        Int64 ID;
    };
    // The keys tell a whole match from a partial one. If the fourth were placed between quotes as
    // it is, it would read 'ab' or ''='' and be true for every row; as a key it matches none. AB
    // finds nothing either, as case counts.
    const TCase cases[] = {
        {"ab'c", "مع الاقتباس", (Int64(1) << 40) + 1},
        {"ab", "بدونه", 2},
        {"x' or '1'='1", "يشبه الحقن", 3},
        {"ab' or ''='", "", 0},
        {"AB", "", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        // Filled with old values first, so that a key without a row shows that the result replaces
        // the whole record and nothing of the former one remains.
        TCurExchangesRec exchange;
        exchange.UID = "old";
        exchange.Note = "old";
        exchange = TCurExchangesRec::Create(*db.Transaction, c.Key);
        EXPECT_EQ(exchange.Note, c.Note);
        EXPECT_EQ(exchange.ID, c.ID);
        // UID comes from the row found and not from the argument: when there is no row it is
        // empty, not the key asked for.
        EXPECT_EQ(exchange.UID, c.Note.empty() ? std::string() : c.Key);
    }
    std::unique_ptr<TkvcSQLCommand> command = OpenQuery(
        *db.Transaction, "select \"CexgUID\", \"CexgNote\" from \"CurExchanges\" where \"CexgID\" = 1099511627777");
    const TCurExchangesRec partial = TCurExchangesRec::Create(*command);
    EXPECT_EQ(partial.UID, "ab'c");
    EXPECT_EQ(partial.ID, 0);
    EXPECT_EQ(partial.Note, "مع الاقتباس");
}

// An account user's password is kept as the core's salted slow hash and the
// token as its SHA-256, from every source that may hand them in the clear;
// a row is read as stored.
TEST(vqaElements, AccountUsersKeepOnlyTheHashesOfTheirSecrets) {
    // Non-ASCII letters, a space and single quotes, so that the whole text has to survive hashing
    // and, further down, JSON quoting.
    const std::string password = "كلمة السر 'الأولى'";
    const std::string token = "رمز-الدخول-1";

    TAccUsersRec user;
    user.SetPassword(password);
    user.SetToken(token);
    EXPECT_TRUE(user.Password.starts_with("pbkdf2$")) << user.Password;
    EXPECT_EQ(user.Password.find(password), std::string::npos);
    EXPECT_TRUE(user.CheckPassword(password));
    EXPECT_FALSE(user.CheckPassword("كلمة السر"));
    EXPECT_FALSE(user.CheckPassword(""));
    // The token's hash has no salt: the same token gives the same text each time, so it can be
    // compared for equality.
    EXPECT_EQ(user.Token, vqaElements::HashAccUserToken(token));
    EXPECT_TRUE(user.Token.starts_with("sha256:")) << user.Token;
    // Seven characters for the prefix sha256: and 64 for the 32 bytes of the hash in hexadecimal.
    EXPECT_EQ(user.Token.size(), 7u + 64u);
    EXPECT_TRUE(user.CheckToken(token));
    EXPECT_FALSE(user.CheckToken(token + " "));
    EXPECT_FALSE(user.CheckToken(""));
    TAccUsersRec other;
    other.SetPassword(password);
    // Because of the salt, equal passwords give different stored texts. A password can only be
    // tested with CheckPassword, never by comparing two stored values.
    EXPECT_NE(other.Password, user.Password) << "a salt of its own";
    EXPECT_TRUE(other.CheckPassword(password));
    // An empty secret is stored as empty text, not as the hash of an empty text, and it means that
    // there is no secret: an empty attempt does not match it.
    TAccUsersRec none;
    none.SetPassword("");
    none.SetToken("");
    EXPECT_EQ(none.Password, "");
    EXPECT_EQ(none.Token, "");
    EXPECT_FALSE(none.CheckPassword(""));
    EXPECT_FALSE(none.CheckToken(""));

    // A form's bag and a request's JSON with the secrets in the clear.
    TManagedParams bag;
    bag.AppendPair("AusrUsername", "سالم");
    bag.AppendPair("AusrPassword", password);
    bag.AppendPair("AusrToken", token);
    const TAccUsersRec fromBag = TAccUsersRec::Create(bag);
    const std::unique_ptr<TJSONValue> json =
        pmpClasses::ParseJSONValue("{\"AusrUsername\": \"سالم\", \"AusrPassword\": " + JsonQuoted(password) +
                                   ", \"AusrToken\": " + JsonQuoted(token) + "}");
    const TAccUsersRec fromJson = TAccUsersRec::Create(json.get());
    // The token is compared with its hash directly, but the password is checked through
    // CheckPassword, since each load salts it anew and no fixed text can be expected.
    for (const TAccUsersRec* loaded : {&fromBag, &fromJson}) {
        EXPECT_EQ(loaded->Username, "سالم");
        EXPECT_TRUE(vqaElements::IsStoredPassword(loaded->Password)) << loaded->Password;
        EXPECT_TRUE(loaded->CheckPassword(password));
        EXPECT_EQ(loaded->Token, vqaElements::HashAccUserToken(token));
        EXPECT_TRUE(loaded->CheckToken(token));
    }
    // LoadData fills a record that already exists, so it has to hash the secrets just as Create
    // does.
    TAccUsersRec reloaded;
    reloaded.LoadData(bag);
    EXPECT_TRUE(reloaded.CheckPassword(password)) << "LoadData too";

    // The stored forms pass through unchanged.
    TManagedParams stored;
    // A value already in its stored form must be recognised and kept. Hashing it a second time
    // would leave a hash of the hash, and the user's real password and token would no longer
    // check.
    stored.AppendPair("AusrPassword", user.Password);
    stored.AppendPair("AusrToken", user.Token);
    EXPECT_EQ(TAccUsersRec::Create(stored).Password, user.Password);
    EXPECT_EQ(TAccUsersRec::Create(stored).Token, user.Token);

    // Malformed stored texts are no hashes.
    for (const char* text :
         {"pbkdf2$", "pbkdf2$x$y", "sha256:abc", "sha256:", "plain", "$2a$10$UvxD5eWyrOuB50/TJNViNOgblhMBfgb4e9fkAev",
          "$2q$10$UvxD5eWyrOuB50/TJNViNOgblhMBfgb4e9fkAevLjrtan/5Uz7hR.",
          "sha256:E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(vqaElements::IsStoredToken(text));
        EXPECT_FALSE(vqaElements::IsStoredPassword(text));
        TAccUsersRec forged;
        // The fields are set directly, past SetPassword and SetToken, so the text stays as it is.
        // Offering that same text must still fail: a mere comparison with the field would accept
        // it. The last text has the right prefix and length but capital digits, so the form is
        // strict about case too.
        forged.Password = text;
        forged.Token = text;
        EXPECT_FALSE(forged.CheckPassword(text));
        EXPECT_FALSE(forged.CheckToken(text));
    }
}

// A row of "AccUsers" is read as the table holds it.
TEST(vqaElements, AccountUsersReadTheirRowAsStored) {
    KV_REQUIRE_PG();
    TRecordDatabase db;
    ASSERT_TRUE(db.Made);
    // The columns left out take the table's defaults. The two stored values come from the shared
    // helpers, and the checks at the end show which clear texts they must belong to.
    Exec(*db.Writer, "insert into \"AccUsers\" (\"AusrAccount\", \"AusrUsername\", \"AusrPassword\", \"AusrToken\") "
                     "values (3, 'سالم', " +
                         SqlQuoted(StoredPassword()) + ", " + SqlQuoted(StoredToken()) + ")");
    std::unique_ptr<TkvcSQLCommand> command = OpenQuery(*db.Transaction, "select * from \"AccUsers\"");
    const TAccUsersRec user = TAccUsersRec::Create(*command);
    EXPECT_EQ(user.Account, 3);
    EXPECT_EQ(user.Password, StoredPassword());
    EXPECT_EQ(user.Token, StoredToken());
    EXPECT_TRUE(user.CheckPassword("كلمة السر 'الأولى'"));
    EXPECT_TRUE(user.CheckToken("رمز-الدخول-1"));
}

// Through the accounting schema: the record's password and token hashes are
// stored as they are, a token the database hashed checks in the record, and
// a password in the clear is refused.
TEST(vqaElements, AccountUsersAgreeWithTheSchemasHashes) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    // The accounts the users belong to, written past the triggers and foreign keys.
    std::unique_ptr<TprmPGConnection> writer = firm.Connect();
    // This PostgreSQL setting stops ordinary triggers, and with them the foreign key checks, for
    // its own session only. That is why there are two connections: the users go in through the
    // other one, where the triggers still run.
    Exec(*writer, "set session_replication_role = replica");
    Exec(*writer, "insert into \"Accounts\" (\"ElmID\", \"ElmClassName\", \"ElmName\") overriding system value "
                  "values (3, 'Accounts', 'سالم'), (4, 'Accounts', 'عميل')");
    TAccUsersRec user;
    user.SetPassword("كلمة-سر");
    user.SetToken("رمز-الدخول-1");
    // The first user brings values the record has hashed, which must be stored unchanged. The
    // second has no password and a token in the clear, which the database has to hash itself.
    Exec(*connection, "insert into \"AccUsers\" (\"AusrAccount\", \"AusrUsername\", \"AusrPassword\", \"AusrToken\") "
                      "values (3, 'سالم', " +
                          SqlQuoted(user.Password) + ", " + SqlQuoted(user.Token) +
                          "), (4, 'عميل', null, 'token-4')");
    EXPECT_THROW(Exec(*connection, "insert into \"AccUsers\" (\"AusrAccount\", \"AusrPassword\") values (4, 'كلمة')"),
                 Exception)
        << "a password in the clear";
    // Begun only after the refused insert: in PostgreSQL an error inside a transaction makes its
    // later statements fail until it is rolled back.
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    // The order makes account 3 the first row and account 4 the second; without it the two could
    // come in either order.
    std::unique_ptr<TkvcSQLCommand> command =
        OpenQuery(*transaction, "select * from \"AccUsers\" order by \"AusrAccount\"");
    const TAccUsersRec first = TAccUsersRec::Create(*command);
    EXPECT_EQ(first.Password, user.Password);
    EXPECT_EQ(first.Token, user.Token);
    EXPECT_TRUE(first.CheckPassword("كلمة-سر"));
    EXPECT_TRUE(first.CheckToken("رمز-الدخول-1"));
    // Create read the first row without leaving it, so the command must be moved on here. The step
    // is fatal, as there would be no second row to read from.
    ASSERT_TRUE(command->Next() && !command->Done());
    const TAccUsersRec second = TAccUsersRec::Create(*command);
    EXPECT_EQ(second.Token, vqaElements::HashAccUserToken("token-4")) << "the database's hash is the record's";
    EXPECT_TRUE(second.CheckToken("token-4"));
    EXPECT_FALSE(command->Next() && !command->Done()) << "the refused row is not there";
}

// Clear empties every field without freeing what _Data points at; copies are independent.
TEST(vqaElements, ClearEmptiesEveryFieldAndCopiesAreIndependent) {
    // Lives on the stack and is declared before the records, so it outlasts them. A record that
    // deleted what _Data points at would be freeing memory that was never allocated.
    TObject held;
    TAccountsRec account;
    account.ID = 17;
    account.Name = "الصندوق الرئيسي";
    account.IsBook = true;
    account.MinBalance = Currency::MinValue();
    // 5000000000 does not fit in 32 bits, so the copy and the comparison work on a value that
    // needs the full width.
    account.xxxDepartment = 5000000000LL;
    account.CreateDate_ = rtl::EncodeDate(2024, 2, 29);
    account._Hit = 2;
    account._Tag = 5000000000LL;
    account._Data = &held;
    TAccountsRec copy = account;
    copy.Name += " - فرع";
    EXPECT_EQ(account.Name, "الصندوق الرئيسي");
    account.Clear();
    EXPECT_EQ(account, TAccountsRec());
    // Checked on their own besides the comparison of whole records, so these two results do not
    // depend on which fields that comparison covers.
    EXPECT_EQ(account._Data, nullptr);
    EXPECT_EQ(account.MinBalance, Currency());
    EXPECT_EQ(copy.Name, "الصندوق الرئيسي - فرع");
    // The copy takes the pointer, not the object: both records pointed at the same object, and
    // clearing one leaves the other's pointer alone.
    EXPECT_EQ(copy._Data, &held);
    EXPECT_EQ(TAccountsRec::Create(), TAccountsRec());
    // The cast selects the overload that takes a JSON value; a null pointer there gives an empty
    // record.
    EXPECT_EQ(TAccountsRec::Create(static_cast<const TJSONValue*>(nullptr)), TAccountsRec()) << "no JSON value";
    const std::unique_ptr<TJSONValue> array = pmpClasses::ParseJSONValue(R"([{"ElmID": 3}])");
    EXPECT_EQ(TAccountsRec::Create(array.get()), TAccountsRec()) << "a value that is no object has no members";
    const std::unique_ptr<TJSONValue> nested =
        pmpClasses::ParseJSONValue(R"({"AcshData": {"items": [1, 2]}, "AcshName": null, "AcshID": 4})");
    const TAccSheetsRec sheet = TAccSheetsRec::Create(nested.get());
    // The expected text is made by the same writer from the same object, so the test does not
    // depend on how JsonText spaces its output.
    EXPECT_EQ(sheet.Data, pmpClasses::JsonText(pmpClasses::ParseJSONValue(R"({"items": [1, 2]})").get()))
        << "an object member as its JSON text";
    // A JSON null leaves a text field empty and does not stop the members beside it from being
    // read.
    EXPECT_EQ(sheet.Name, "");
    EXPECT_EQ(sheet.ID, 4);
}

} // namespace vqaElementsTests
