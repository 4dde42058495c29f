// The data-sync records over a firm database with the data-sync tables: each
// record reads one row of its table alike from a command, a JSON
// object, a bag and its key; its fields are its table's columns in order; key
// 0 sends no statement; and the columns whose database type differs from the
// record's, the doubles from JSON and the 64-bit keys read as the Parts of
// the sync tables ask.
#include "modules/datasync/records/dasConsts.h"
#include "modules/datasync/records/dasElements.h"
#include "modules/datasync/tests/dasFirmDatabase.h"

#include "core/model/tests/vqeRecordRows.h"

#include "framework/params/pmpClasses.h"
#include "framework/params/pmpClassesJson.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

namespace dasElementsTests {

using dastest::TSyncFirm;
using vqetest::Exec;
using vqetest::Scalar;

using TAllRecords =
    std::tuple<TDasSessionsRec, TDasBarcodesRec, TTrvPosesRec, TTrvPointsRec, TTrvSessionsRec, TTrvBillsRec,
               TShbItemsRec, TShbPaymentsRec, TVqePosesRec, TVqposRulesRec, TVqposUsersRec, TVqposSessionsRec,
               TVqposTablesRec, TCtblGroupsRec, TVqposPayMunimentsRec, TCpmnGroupsRec, TVqposBillsRec, TCpblItemsRec,
               TVqposPaymentsRec, TVqposAccDeliversRec, TVqposBookingsRec, TCbokResourcesRec, TAldPosesRec,
               TAldBillsRec, TAdbItemsRec, TAldCashiersRec, TCasPosesRec, TCspPaymentsRec, TCasFilesRec, TCasBillsRec,
               TCasPaymentsRec, TVqposAccInfoRec, TVqposAccMatPricesRec, TVqposOffersRec, TCmatGroupsRec,
               TVqposMatPrintersRec, TVqposModifiersRec, TTrvSubMaterialsRec, TTrvGroupsColorsRec, TTrvUsersRec,
               TTrvBanksRec, TTrvOffersRec, TShofItemsRec, TTrvAccountsRec, TMobileDevicesRec, TMobileDataRec>;

// Calls Visit with a std::type_identity of every record.
template <typename TVisit> void ForEachSyncRecord(TVisit&& Visit) {
    // The tuple serves as a list of types: a null pointer to it is enough to deduce the pack, and
    // no record is built. The comma fold calls Visit from left to right, so the records come in
    // the order of TAllRecords, on which the column list test depends.
    [&]<typename... TRec>(std::tuple<TRec...>*) {
        (Visit(std::type_identity<TRec>()), ...);
    }(static_cast<TAllRecords*>(nullptr));
}

// A keyed record can be read by a 64-bit key through a transaction and can tell its key as UID.
// The concept tests both by whether they compile, so the assertions below fail the build and not a
// run.
template <typename T>
concept KeyedRecord = requires(TkvcSQLTransaction& Transaction, const T& Record) {
    T::Create(Transaction, Int64(1));
    Record.UID();
};
static_assert(KeyedRecord<TVqposBillsRec> && KeyedRecord<TTrvSessionsRec> && KeyedRecord<TCbokResourcesRec> &&
              KeyedRecord<TCasFilesRec> && KeyedRecord<TDasSessionsRec> && KeyedRecord<TVqposOffersRec> &&
              KeyedRecord<TCmatGroupsRec>);
// The negative assertions matter as much as the positive ones: a record that gained a key reader
// by accident would stop the build here.
static_assert(!KeyedRecord<TVqposAccInfoRec> && !KeyedRecord<TVqposAccMatPricesRec> &&
              !KeyedRecord<TTrvSubMaterialsRec>);
static_assert(KeyedRecord<TTrvGroupsColorsRec> && KeyedRecord<TTrvUsersRec> && KeyedRecord<TTrvBanksRec> &&
              KeyedRecord<TTrvOffersRec> && KeyedRecord<TShofItemsRec> && KeyedRecord<TTrvAccountsRec> &&
              KeyedRecord<TMobileDevicesRec> && KeyedRecord<TMobileDataRec>);
static_assert(!KeyedRecord<TCpblItemsRec> && !KeyedRecord<TVqposPaymentsRec> && !KeyedRecord<TVqposAccDeliversRec> &&
              !KeyedRecord<TShbItemsRec> && !KeyedRecord<TShbPaymentsRec> && !KeyedRecord<TAdbItemsRec> &&
              !KeyedRecord<TCspPaymentsRec>);
// These types decide what survives a read. Muniment and Kind are text over numeric columns, Paid
// is exact money while Equ stays a double, and the session and mobile data keys need 64 bits.
// Items carries an SQL array as its text.
static_assert(std::is_same_v<decltype(TVqposBillsRec::Muniment), std::string> &&
              std::is_same_v<decltype(TTrvBillsRec::Kind), std::string> &&
              std::is_same_v<decltype(TVqposBillsRec::Paid), Currency> &&
              std::is_same_v<decltype(TVqposBillsRec::Equ), double> &&
              std::is_same_v<decltype(TVqposBillsRec::Total), Currency> &&
              std::is_same_v<decltype(TTrvSessionsRec::ID), Int64> &&
              std::is_same_v<decltype(TMobileDataRec::ID), Int64> && std::is_same_v<decltype(TMobileDataRec::Journal), Int64> &&
              std::is_same_v<decltype(TCtblGroupsRec::Items), std::string>);

// The literals of the text fields whose columns hold numbers.
struct TSyncRecordValues : vqetest::TPlainRecordValues {
    // A text field would otherwise get words that a numeric column refuses. 4294967295 is the
    // largest unsigned 32-bit value, so reading that column through a signed 32-bit integer would
    // show. Columns not named here give no literal of their own.
    std::optional<std::string> TextLiteral(const std::string& Column) const {
        if (Column == "CpblMuniment") return "10";
        if (Column == "ShbKind") return "13";
        if (Column == "CsflOID") return "4294967295";
        return std::nullopt;
    }
};

// The firm's connection writing past the triggers and foreign keys, and a
// reader of its own.
struct TSyncRecordDatabase {
    // When the database could not be made the constructor returns quietly, so a test must check
    // Firm.Made before it uses the connection.
    TSyncRecordDatabase() : Firm(false) {
        if (!Firm.Made) return;
        // In PostgreSQL this role keeps ordinary triggers and foreign key checks from firing, so a
        // single row can be written without the rows it refers to. The setting belongs to the
        // session and therefore covers this connection alone.
        Exec(*Firm.Connection, "set session_replication_role = replica");
    }
    TSyncFirm Firm;
};

// The names are joined by a comma without a space, exactly as string_agg joins them in the catalog
// query, so the two texts can be compared directly.
std::string Joined(const std::vector<std::string>& Names) {
    std::string text;
    for (const std::string& name : Names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

// The column lists are copied into one common vector type, which lets lists of different lengths
// stand together in a single table.
template <typename TArray> std::vector<std::string> Names(const TArray& Columns) {
    return std::vector<std::string>(Columns.begin(), Columns.end());
}

// A text that does not parse is reported as a failure but still returned as null. The caller owns
// the value; those below pass it on with get() inside one expression, which keeps the temporary
// alive until the record has been read.
std::unique_ptr<TJSONValue> Json(const std::string& vText) {
    std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(vText);
    EXPECT_NE(json, nullptr) << vText;
    return json;
}

} // namespace dasElementsTests

using namespace dasElementsTests;

TEST(dasElements, EveryRecordReadsItsRowAlikeFromEverySource) {
    KV_REQUIRE_PG();
    TSyncRecordDatabase db;
    ASSERT_TRUE(db.Firm.Made);
    ForEachSyncRecord([&]<typename TRec>(std::type_identity<TRec>) {
        vqetest::ExpectLoadersAgree<TRec>(*db.Firm.Connection, db.Firm.Reader(), TSyncRecordValues());
    });

    // With the tables gone every statement fails: key 0 still answers, so it sends none.
    std::string tables;
    // The table names come from the records themselves, quoted and joined by commas, so a record
    // added to the list is covered without a change here.
    ForEachSyncRecord([&]<typename TRec>(std::type_identity<TRec>) {
        tables += std::string(tables.empty() ? "" : ",") + "\"" + TRec::Table().TableName + "\"";
    });
    // This has to come after the loaders have been compared, since they need the tables. Cascade
    // also removes what depends on them, such as views, which would otherwise block the drop.
    Exec(*db.Firm.Connection, "drop table " + tables + " cascade");
    ForEachSyncRecord([&]<typename TRec>(std::type_identity<TRec>) {
        // Records without a key have no reader by key, so the branch must be discarded at compile
        // time; a plain if would not build for them.
        if constexpr (TRec::IsKeyed) {
            SCOPED_TRACE(TRec::Table().TableName);
            const TRec empty = TRec::Create(db.Firm.Reader(), 0);
            EXPECT_EQ(empty, TRec());
            EXPECT_EQ(empty.UID(), "0");
        }
    });
    // This is the counterpart to the key 0 check: it shows that a statement really does fail now.
    // Without it, the empty records above would prove nothing.
    EXPECT_THROW((void)TVqposBillsRec::Create(db.Firm.Reader(), 1), Exception)
        << "a real key queries, and its error propagates";
}

// The records, the column lists and the tables name the same columns in the same order.
TEST(dasElements, EveryRecordReadsTheColumnsOfItsTableInOrder) {
    KV_REQUIRE_PG();
    TSyncFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // The order must match TAllRecords entry by entry, because the loop below pairs them by
    // position. A new record needs its list at the same place in both.
    const std::vector<std::vector<std::string>> lists = {
        Names(sDasSessionsFields),   Names(sDasBarcodesFields),      Names(sTrvPosesFields),
        Names(sTrvPointsFields),     Names(sTrvSessionsFields),      Names(sTrvBillsFields),
        Names(sShbItemsFields),      Names(sShbPaymentsFields),      Names(sVqePosesFields),
        Names(sVqposRulesFields),    Names(sVqposUsersFields),       Names(sVqposSessionsFields),
        Names(sVqposTablesFields),   Names(sCtblGroupsFields),       Names(sVqposPayMunimentsFields),
        Names(sCpmnGroupsFields),    Names(sVqposBillsFields),       Names(sCpblItemsFields),
        Names(sVqposPaymentsFields), Names(sVqposAccDeliversFields), Names(sVqposBookingsFields),
        Names(sCbokResourcesFields), Names(sAldPosesFields),         Names(sAldBillsFields),
        Names(sAdbItemsFields),      Names(sAldCashiersFields),      Names(sCasPosesFields),
        Names(sCspPaymentsFields),   Names(sCasFilesFields),         Names(sCasBillsFields),
        Names(sCasPaymentsFields),   Names(sVqposAccInfoFields),     Names(sVqposAccMatPricesFields),
        Names(sVqposOffersFields),   Names(sCmatGroupsFields),       Names(sVqposMatPrintersFields),
        Names(sVqposModifiersFields),   Names(sTrvSubMaterialsFields), Names(sTrvGroupsColorsFields),
        Names(sTrvUsersFields),         Names(sTrvBanksFields),        Names(sTrvOffersFields),
        Names(sShofItemsFields),        Names(sTrvAccountsFields),     Names(sMobileDevicesFields),
        Names(sMobileDataFields)};
    size_t index = 0;
    ForEachSyncRecord([&]<typename TRec>(std::type_identity<TRec>) {
        const std::string table = TRec::Table().TableName;
        SCOPED_TRACE(table);
        const std::string columns = Joined(TRec::Table().ColumnNames());
        // The database's own catalog, sorted by column position, is compared with the record's
        // names, so a missing, extra or moved column shows up as a difference in one text.
        EXPECT_EQ(firm.Sql("select string_agg(column_name, ',' order by ordinal_position) from "
                           "information_schema.columns where table_name = '" +
                           table + "'"),
                  columns);
        // The assertion returns from the lambda alone, which keeps the next line from reading past
        // the end; the remaining records are still visited.
        ASSERT_LT(index, lists.size());
        EXPECT_EQ(Joined(lists[index++]), columns) << "s" << table << "Fields";
        // A link to another row must be able to be absent, so each referring column has to accept
        // null. A column declared not null would fail here by name.
        for (const std::string& reference : TRec::References())
            EXPECT_EQ(firm.Sql("select is_nullable from information_schema.columns where table_name = '" + table +
                               "' and column_name = '" + reference + "'"),
                      "YES")
                << reference << " names another row; none is held as null";
    });
    // The check inside the loop finds too few lists, and this one finds lists left over without a
    // record.
    EXPECT_EQ(index, lists.size());
    struct TCountCase {
        const char* Table;
        size_t Count;
        size_t Listed;
    };
    // The comparison above would still pass if a table, its record and its list all gained the
    // same column. The written counts make such a change visible, and they are to be raised on
    // purpose together with it.
    const TCountCase counts[] = {
        {"TrvPoses", 40, sTrvPosesFields.size()},       {"TrvPoints", 4, sTrvPointsFields.size()},
        {"TrvSessions", 3, sTrvSessionsFields.size()},  {"TrvBills", 48, sTrvBillsFields.size()},
        {"ShbItems", 25, sShbItemsFields.size()},       {"ShbPayments", 9, sShbPaymentsFields.size()},
        {"AldPoses", 25, sAldPosesFields.size()},       {"AldBills", 19, sAldBillsFields.size()},
        {"AdbItems", 13, sAdbItemsFields.size()},       {"AldCashiers", 16, sAldCashiersFields.size()},
        {"CasPoses", 10, sCasPosesFields.size()},       {"CspPayments", 4, sCspPaymentsFields.size()},
        {"CasFiles", 8, sCasFilesFields.size()},        {"CasBills", 20, sCasBillsFields.size()},
        {"CasPayments", 11, sCasPaymentsFields.size()}, {"TrvSubMaterials", 4, sTrvSubMaterialsFields.size()},
        {"TrvGroupsColors", 3, sTrvGroupsColorsFields.size()}, {"TrvUsers", 9, sTrvUsersFields.size()},
        {"TrvBanks", 17, sTrvBanksFields.size()},       {"TrvOffers", 7, sTrvOffersFields.size()},
        {"ShofItems", 21, sShofItemsFields.size()},     {"TrvAccounts", 2, sTrvAccountsFields.size()},
        {"MobileDevices", 8, sMobileDevicesFields.size()}, {"MobileData", 22, sMobileDataFields.size()},
    };
    for (const TCountCase& count : counts) {
        SCOPED_TRACE(count.Table);
        EXPECT_EQ(count.Listed, count.Count);
    }
}

// A staged bill's paid amount is money from every source (four decimals, as
// its column keeps it); its rate and the other doubles keep every digit from a
// row or a bag and four decimals from JSON.
TEST(dasElements, TheDoublesKeepFourDecimalsFromJsonAndEveryDigitFromARowOrABag) {
    KV_REQUIRE_PG();
    TSyncFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // The key 1099511627777 is 2^40 + 1, past 32 bits. The paid amount and the rate both have more
    // than four decimals, so it shows which of them is rounded on the way.
    firm.Run("insert into \"VqposBills\" (\"CpblID\", \"CpblPos\", \"CpblRefID\", \"CpblPaid\", \"CpblEqu\", "
             "\"CpblMuniment\") values (1099511627777, 3, 1, 12.34567, 3.750049, 10)");
    std::unique_ptr<TkvcSQLCommand> command = firm.Reader().CreateCommand("select * from \"VqposBills\"");
    ASSERT_TRUE(command->Execute(true));
    const TVqposBillsRec fromRow = TVqposBillsRec::Create(*command);
    EXPECT_EQ(fromRow.Paid, rtl::StrToCurr("12.3457")) << "the column keeps four decimals";
    // The double is compared exactly, since the literal and the stored value are the same number
    // and nothing may be rounded between them.
    EXPECT_EQ(fromRow.Equ, 3.750049);
    EXPECT_EQ(fromRow.Muniment, "10") << "the entry kind as its decimal text";
    EXPECT_EQ(TVqposBillsRec::Create(firm.Reader(), 1099511627777LL), fromRow);

    // The same figures give 12.3457 as before, but the rate 3.750049 is cut to 3.75 here, because
    // its first four decimals are 7500 and the fifth rounds down.
    const TVqposBillsRec fromJson = TVqposBillsRec::Create(
        Json(R"({"CpblID": 1099511627777, "CpblPaid": 12.34567, "CpblEqu": 3.750049, "CpblMuniment": 10})").get());
    EXPECT_EQ(fromJson.Paid, rtl::StrToCurr("12.3457"));
    EXPECT_EQ(fromJson.Equ, 3.75);
    EXPECT_EQ(fromJson.Muniment, "10");
    EXPECT_EQ(fromJson.UID(), "1099511627777");

    struct TSizeCase {
        const char* Name;
        const char* Json;
        double Expected;
    };
    // 1.23456 becomes 1.2346, and the negative size mirrors it instead of rounding towards zero.
    // The last case has exactly four decimals and must stay unchanged.
    const TSizeCase sizes[] = {
        {"outside POS line", R"({"SbtmMaster": 1, "SbtmSize": 1.23456})", 1.2346},
        {"outside POS line, negative", R"({"SbtmMaster": 1, "SbtmSize": -1.23456})", -1.2346},
        {"outside POS line, four decimals", R"({"SbtmSize": 0.0001})", 0.0001},
    };
    for (const TSizeCase& size : sizes) {
        SCOPED_TRACE(size.Name);
        EXPECT_EQ(TShbItemsRec::Create(Json(size.Json).get()).Size, size.Expected);
    }
    // The size columns of three other records follow the same rule, so the rounding is not special
    // to one table.
    EXPECT_EQ(TAdbItemsRec::Create(Json(R"({"AdtmSize": 1.23456})").get()).Size, 1.2346);
    EXPECT_EQ(TCasBillsRec::Create(Json(R"({"CsblSize": 1.23456})").get()).Size, 1.2346);
    EXPECT_EQ(TCpblItemsRec::Create(Json(R"({"CbltmSize": 1.23456})").get()).Size, 1.2346);

    // One bag feeds two record types, and each picks the value under its own column name. Values
    // absent from the bag do not stop the read.
    TManagedParams bag;
    bag.AppendPair("SbtmSize", "1.23456");
    bag.AppendPair("SbptEqu", "3.750049");
    EXPECT_EQ(TShbItemsRec::Create(bag).Size, 1.23456);
    EXPECT_EQ(TShbPaymentsRec::Create(bag).Equ, 3.750049);
    TManagedParams paid;
    paid.AppendPair("CpblPaid", "12.34567");
    EXPECT_EQ(TVqposBillsRec::Create(paid).Paid, rtl::StrToCurr("12.3457"));
    // Near 24000000000000 neighbouring doubles lie about 0.004 apart, so a value read through a
    // double would lose the 0.0003. Equality here needs a direct path from text to money.
    TManagedParams top;
    top.AppendPair("CpblPaid", "24000000000000.0003");
    EXPECT_EQ(TVqposBillsRec::Create(top).Paid, rtl::StrToCurr("24000000000000.0003")) << "no double between";
}

TEST(dasElements, KeysPastThirtyTwoBitsAndArraysReadAsTheDatabaseHoldsThem) {
    KV_REQUIRE_PG();
    TSyncFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so a reader going
    // through a double would return a neighbour.
    firm.Run("insert into \"TrvSessions\" (\"ShsID\", \"ShsSession\") values (1099511627777, 9007199254740993)");
    firm.Run("insert into \"CtblGroups\" (\"CtbgID\", \"CtbgName\", \"CtbgItems\") values (1, 'الصالة', "
             "'{1,2,3}'), (2, 'الحديقة', '{9,4,7}'), (3, 'فارغة', '{}'), (4, 'بلا بنود', null)");
    // 4294967297 is 2^32 + 1, which becomes 1 when cut to 32 bits. That is why key 1 is asked for
    // below: it must find no row and give the empty record with UID 0.
    firm.Run(
        "insert into \"TrvBills\" (\"ShbID\", \"ShbPos\", \"ShbRefID\", \"ShbKind\") values (4294967297, 2, 1, 5)");

    const TTrvSessionsRec session = TTrvSessionsRec::Create(firm.Reader(), 1099511627777LL);
    EXPECT_EQ(session.UID(), "1099511627777");
    EXPECT_EQ(session.Session, 9007199254740993LL);
    const TTrvBillsRec bill = TTrvBillsRec::Create(firm.Reader(), 4294967297LL);
    EXPECT_EQ(bill.UID(), "4294967297");
    EXPECT_EQ(bill.Kind, "5");
    EXPECT_EQ(TTrvBillsRec::Create(firm.Reader(), 1).UID(), "0") << "4294967297 is not 1";

    struct TItemsCase {
        Int64 Group;
        const char* Items;
    };
    // A list written as null is stored empty.
    const TItemsCase groups[] = {{1, "{1,2,3}"}, {2, "{9,4,7}"}, {3, "{}"}, {4, "{}"}};
    // Group 2 is stored as 9, 4, 7, so a reader that sorted the members would be noticed.
    for (const TItemsCase& group : groups) {
        SCOPED_TRACE(group.Group);
        EXPECT_EQ(TCtblGroupsRec::Create(firm.Reader(), group.Group).Items, group.Items) << "members in stored order";
    }
    // Of the four groups only the first has 2 as a member, and the empty ones do not match. This
    // shows that the column is a real array for SQL, although the record holds it as text.
    EXPECT_EQ(firm.Sql("select count(*) from \"CtblGroups\" where 2 = any(\"CtbgItems\")"), "1")
        << "the members answer SQL array membership";
}
