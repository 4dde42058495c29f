// The salaries records over a firm database with the salaries tables: each
// reads one row of its table alike from a command, a bag, a JSON object and
// its key; a key of 0 sends no statement; 64-bit keys filter on their whole
// value; and each source converts its values as the tables' readers say.
#include "modules/salaries/salElements.h"
#include "modules/salaries/tests/salFirmDatabase.h"

#include "core/model/tests/vqeRecordRows.h"

#include "framework/params/pmpClassesJson.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <type_traits>

namespace {

using saltest::TSalariesFirm;
using vqetest::Exec;

// Every record but the shift items', whose time columns keep the time of day
// only (their own test below).
using TTableRecords = std::tuple<TAnxTypesRec, TAnnexesRec, TCalcWaysRec, TCcwAnnexesRec, TEmployeesRec,
                                 TEmpContractsRec, TShiftsRec, TEmpShiftsRec, TEshfItemsRec, TEmpTimesRec, TEptItemsRec,
                                 TFurKindsRec, TEmpFurloughsRec, TEpfItemsRec, TAttendClocksRec, TAttcItemsRec,
                                 TIncidentsRec, TIncdItemsRec, TPayrollsRec, TProlItemsRec, TProlAnnexesRec>;
// The number must be changed together with the list above, so a record cannot drop out of the
// tests below unnoticed.
static_assert(std::tuple_size_v<TTableRecords> == 21);

// Calls Visit once for each record type, in the order of the tuple. The null tuple pointer serves
// only to deduce the types and is not read through, and type_identity carries a type without
// building a record of it.
template <typename TVisit> void ForEachTableRecord(TVisit&& Visit) {
    [&]<typename... TRec>(std::tuple<TRec...>*) {
        (Visit(std::type_identity<TRec>()), ...);
    }(static_cast<TTableRecords*>(nullptr));
}

// Holds for a record that can be read by a 64-bit key and can give its UID. It is checked at
// compile time only; the calls in it are not run.
template <typename T>
concept Keyed = requires(TkvcSQLTransaction& Transaction, const T& Record) {
    T::Create(Transaction, Int64(1));
    Record.UID();
};
static_assert(Keyed<TAnxTypesRec> && Keyed<TEmpContractsRec> && Keyed<TFurKindsRec> && Keyed<TAttcItemsRec> &&
              Keyed<TPayrollsRec> && Keyed<TEmployeesRec>);
// The records listed here are lines of a master and must not offer a read by key. TAttcItemsRec is
// a line by its name too, but it has an id of its own and stands among the keyed ones above.
static_assert(!Keyed<TCcwAnnexesRec> && !Keyed<TShfItemsRec> && !Keyed<TProlItemsRec> && !Keyed<TProlAnnexesRec> &&
              !Keyed<TIncdItemsRec> && !Keyed<TEptItemsRec>);
// Fixes the field types other code relies on. An id narrowed to 32 bits or a salary turned into a
// double would still compile elsewhere, so the change is stopped here.
static_assert(std::is_same_v<decltype(TAnnexesRec::TypeFld), Integer> &&
              std::is_same_v<decltype(TAnnexesRec::ClassFld), Integer> &&
              std::is_same_v<decltype(TEmpContractsRec::ID), Int64> &&
              std::is_same_v<decltype(TEmpContractsRec::Salary), Currency> &&
              std::is_same_v<decltype(TFurKindsRec::ID), Int64> && std::is_same_v<decltype(TAttcItemsRec::ID), Int64> &&
              std::is_same_v<decltype(TProlItemsRec::HShift), double> &&
              std::is_same_v<decltype(TIncdItemsRec::Master), Int64> &&
              std::is_same_v<decltype(TShfItemsRec::FromTime), TDateTime> &&
              std::is_same_v<PAnxTypesRec, TAnxTypesRec*>);

// Hands the parsed tree to the caller. The calls below pass Json(...).get() straight into Create,
// which works because the temporary lives until the end of the full expression; the raw pointer
// must not be kept longer.
std::unique_ptr<TJSONValue> Json(const std::string& vText) {
    std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(vText);
    EXPECT_NE(json, nullptr) << vText;
    return json;
}

} // namespace

TEST(salElements, EveryTableRecordReadsItsRowAlikeFromEverySource) {
    KV_REQUIRE_PG();
    TSalariesFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // In this role PostgreSQL does not fire ordinary triggers or the foreign key checks built on
    // them. A row can then stand in one table without the rows it refers to.
    Exec(*firm.Connection, "set session_replication_role = replica");
    ForEachTableRecord([&]<typename TRec>(std::type_identity<TRec>) {
        vqetest::ExpectLoadersAgree<TRec>(*firm.Connection, firm.Reader());
        for (const auto& column : TRec::Table().Columns)
            EXPECT_NE(column.Name[0], '_') << "the bookkeeping fields hold no column";
    });
    // The names are the column lists of salConsts.h, in their order.
    const std::vector<std::string> names = TAnxTypesRec::Table().ColumnNames();
    EXPECT_EQ(names, (std::vector<std::string>{"AntID", "AntName", "AntDirection"}));
    EXPECT_EQ(TAnnexesRec::Table().ColumnNames(),
              std::vector<std::string>(sAnnexesFields.begin(), sAnnexesFields.end()));
    EXPECT_EQ(TProlItemsRec::Table().ColumnNames(),
              std::vector<std::string>(sProlItemsFields.begin(), sProlItemsFields.end()));
}

TEST(salElements, AReadByKeySelectsTheTablesColumnsAndAKeyOfZeroSendsNone) {
    KV_REQUIRE_PG();
    TSalariesFirm firm(false);
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"AnxTypes\" (\"AntID\", \"AntName\", \"AntDirection\") values (7, 'بدل سكن', 1)");
    const TAnxTypesRec type = TAnxTypesRec::Create(firm.Reader(), 7);
    EXPECT_EQ(type.ID, 7);
    EXPECT_EQ(type.Name, "بدل سكن");
    EXPECT_EQ(type.Direction, 1);
    EXPECT_EQ(type.UID(), "7");
    // A key that has no row gives a record equal to a default one, not an exception.
    EXPECT_EQ(TAnxTypesRec::Create(firm.Reader(), 8), TAnxTypesRec()) << "no row";

    // The select names its columns: without AntDirection it fails; with no
    // table at all a key of 0 still reads nothing and raises nothing.
    firm.Run("alter table \"AnxTypes\" rename column \"AntDirection\" to \"AntWay\"");
    EXPECT_THROW((void)TAnxTypesRec::Create(firm.Reader(), 7), Exception);
    firm.Run("drop table \"AnxTypes\" cascade");
    EXPECT_EQ(TAnxTypesRec::Create(firm.Reader(), 0), TAnxTypesRec());
    EXPECT_EQ(TAnxTypesRec::Create(firm.Reader(), 0).UID(), "0");
    // The same read with key 7 raises, which proves the table is really gone and that the reads
    // with key 0 above sent no statement.
    EXPECT_THROW((void)TAnxTypesRec::Create(firm.Reader(), 7), Exception);
}

TEST(salElements, A64BitKeyFiltersOnItsWholeValue) {
    KV_REQUIRE_PG();
    TSalariesFirm firm;
    ASSERT_TRUE(firm.Made);
    // 5000000000 and the 32 bits it would wrap to.
    firm.Run("insert into \"FurKinds\" (\"FurkID\", \"FurkName\") values (5000000000, 'إجازة سنوية'), "
             "(705032704, 'إجازة مرضية')");
    // 5000000000 less 4294967296 is 705032704, the id of the second row. A key cut to 32 bits
    // would therefore find a row, but the wrong one, and the name check below would show it.
    const TFurKindsRec kind = TFurKindsRec::Create(firm.Reader(), 5000000000LL);
    EXPECT_EQ(kind.ID, 5000000000LL);
    EXPECT_EQ(kind.Name, "إجازة سنوية");
    EXPECT_EQ(kind.UID(), "5000000000");
    firm.Run("insert into \"AttcItems\" (\"AtctmID\", \"AtctmSession\", \"AtctmDate\") values (2147483653, "
             "9007199254740993, '2024-05-01 08:15')");
    // The session number is 2 to the power 53 plus 1, which a double cannot hold. Reading it by
    // way of a double would give 9007199254740992.
    const TAttcItemsRec punch = TAttcItemsRec::Create(firm.Reader(), 2147483653LL);
    EXPECT_EQ(punch.ID, 2147483653LL);
    EXPECT_EQ(punch.Session, 9007199254740993LL);
    // 2147483653 is 2 to the power 31 plus 5, so key 5 is what would be left if the top bit were
    // lost. No row may answer to it.
    EXPECT_EQ(TAttcItemsRec::Create(firm.Reader(), 5).ID, 0);
}

TEST(salElements, EachSourceConvertsItsValuesAsTheTablesSay) {
    // JSON: the named members, every other field 0, empty or false.
    TCalcWaysRec way;
    way.ID = 3;
    // A Currency counts in ten-thousandths, so the raw 5000 is the 0.5 of the JSON text.
    way.Round = Currency::FromRaw(5000);
    way.IsMonthly = true;
    EXPECT_EQ(TCalcWaysRec::Create(Json(R"({"CcwID": 3, "CcwRound": 0.5, "CcwIsMonthly": true})").get()), way);

    TAttendClocksRec clock;
    clock.ID = 2;
    clock.Port = "COM3";
    clock.Suspend = true;
    EXPECT_EQ(TAttendClocksRec::Create(Json(R"({"AttcID": 2, "AttcPort": "COM3", "AttcSuspend": true})").get()), clock);

    const TAnnexesRec annex =
        TAnnexesRec::Create(Json(R"({"AnxID": 9, "AnxType": 4, "AnxClass": 100, "AnxName": "بدل نقل"})").get());
    EXPECT_EQ(annex.TypeFld, 4);
    EXPECT_EQ(annex.ClassFld, 100);
    EXPECT_EQ(annex.Name, "بدل نقل");

    // A time from JSON is Unix seconds; a double keeps four decimals.
    EXPECT_EQ(TShfItemsRec::Create(Json(R"({"ShtmFromTime": 28800})").get()).FromTime.Value,
              rtl::EncodeDateTime(1970, 1, 1, 8, 0, 0, 0).Value);
    struct TEquCase {
        const char* Json;
        double Equ;
    };
    const TEquCase rates[] = {{R"({"ProlEqu": 3.75})", 3.75}, {R"({"ProlEqu": 3.123456})", 3.1235}, {"{}", 0}};
    for (const TEquCase& c : rates) {
        SCOPED_TRACE(c.Json);
        EXPECT_DOUBLE_EQ(TPayrollsRec::Create(Json(c.Json).get()).Equ, c.Equ);
    }
    EXPECT_EQ(TPayrollsRec().UID(), "0");

    // A bag: numbers parse or give 0; a time keeps its time of day only.
    struct TBagCase {
        const char* Name;
        const char* Value;
        double HShift;
        Int64 SalaryRaw;
        Integer Kind;
    };
    const TBagCase bags[] = {
        {"PltmHShift", "7.5", 7.5, 0, 0}, {"PltmHShift", "", 0, 0, 0},
        {"EmpcSalary", "abc", 0, 0, 0},   {"EmpcSalary", "4750.1234", 0, 47501234, 0},
        {"EftmKind", "12", 0, 0, 12},
    };
    // Each bag holds a single pair and is read by three different records, so two of them meet a
    // bag without any field of theirs and must give 0. The text abc gives 0 and raises nothing.
    for (const TBagCase& c : bags) {
        SCOPED_TRACE(std::string(c.Name) + "=" + c.Value);
        TManagedParams params;
        params.AppendPair(c.Name, c.Value);
        EXPECT_DOUBLE_EQ(TProlItemsRec::Create(params).HShift, c.HShift);
        EXPECT_EQ(TEmpContractsRec::Create(params).Salary.Raw(), c.SalaryRaw);
        EXPECT_EQ(TEpfItemsRec::Create(params).Kind, c.Kind);
    }
    TManagedParams shift;
    shift.AppendPair("ShtmMaster", "4");
    shift.AppendPair("ShtmFromTime", "2024-05-01T08:30:00");
    shift.AppendPair("ShtmToTime", "1714590000"); // 2024-05-01 19:00:00 UTC
    TShfItemsRec item;
    // Set beforehand to show that LoadData also resets this field, which has no column, and does
    // not only fill the fields named in the bag.
    item._Hit = 2;
    item.LoadData(shift);
    EXPECT_EQ(item.Master, 4);
    // Times are fractions of a day, so 08:30 is 8.5 / 24. The tolerance of 1e-9 of a day is less
    // than a tenth of a millisecond.
    EXPECT_NEAR(item.FromTime.Value, 8.5 / 24, 1e-9);
    EXPECT_NEAR(item.ToTime.Value, 19.0 / 24, 1e-9);
    EXPECT_EQ(item._Hit, 0);
    EXPECT_NEAR(TShfItemsRec::Create(shift).FromTime.Value, 8.5 / 24, 1e-9);
}

TEST(salElements, AShiftItemReadFromItsRowKeepsItsTimes) {
    KV_REQUIRE_PG();
    TSalariesFirm firm;
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"Shifts\" (\"ShfID\", \"ShfName\", \"ShfUsePeriod\") values (1, 'الوردية الصباحية', true)");
    firm.Run("insert into \"ShfItems\" (\"ShtmMaster\", \"ShtmNumber\", \"ShtmKind\", \"ShtmDay\", \"ShtmFromTime\", "
             "\"ShtmToTime\", \"ShtmAnnex\") values (1, 0, 0, -1, '08:00', '16:30', 0)");
    std::unique_ptr<TkvcSQLCommand> command =
        vqetest::OpenQuery(firm.Reader(), "select * from \"ShfItems\" where \"ShtmMaster\" = 1");
    const TShfItemsRec item = TShfItemsRec::Create(*command);
    EXPECT_EQ(item.Master, 1);
    EXPECT_EQ(item.Day, -1);
    EXPECT_NEAR(item.FromTime.Value, 8.0 / 24, 1e-9);
    EXPECT_NEAR(item.ToTime.Value, 16.5 / 24, 1e-9);
    EXPECT_EQ(item.Annex, 0) << "a reference written as 0 is stored null and reads 0";
    EXPECT_EQ(firm.Sql("select count(*) from \"ShfItems\" where \"ShtmAnnex\" is null"), "1");
    // A narrower select fills only its own fields.
    command = vqetest::OpenQuery(firm.Reader(), "select \"ShtmMaster\", \"ShtmToTime\" from \"ShfItems\"");
    const TShfItemsRec narrow = TShfItemsRec::Create(*command);
    EXPECT_EQ(narrow.Master, 1);
    // The row holds 08:00, but the select did not ask for that column, so the field keeps its 0
    // and the read does not fail.
    EXPECT_EQ(narrow.FromTime.Value, 0);
    EXPECT_NEAR(narrow.ToTime.Value, 16.5 / 24, 1e-9);
}
