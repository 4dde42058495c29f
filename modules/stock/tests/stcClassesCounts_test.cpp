// Stock counts on a firm database of the test PostgreSQL: the header and
// its sheets as the agent writes them, the reconciled lines built from the
// sheets and the books at the cut-off, their prices, the save that posts the
// adjustment bill and voucher in one transaction, and the reset of a posted
// count with its right and lock checks.
#include "modules/stock/agent/stcClassesCounts.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <string>

using stctest::TstcWriterFirmTest;
using stctest::WriterDay;
using stctest::WriterMoney;

namespace {

// The reconcilement kind.
constexpr Integer cCountsKind = 40;
// The account the differences are posted against.
constexpr Integer cCountsAccount = stctest::accExpense;

// Flattens the lines into one string so that a whole result is compared at once, order included. A
// line reads element/category:counted-books=difference x price=total@unit, so 7 counted against 10
// at 2.5 in unit 1 gives "4/0:7-10=-3x2.5=-7.5@1". Difference and total come from the line's own
// methods, which puts their arithmetic under test too.
std::string CountsLinesText(const stcClasses::TSrecLines& vLines) {
    std::string text;
    for (const stcClasses::TSrecLine& line : vLines) {
        if (!text.empty()) text += ";";
        text += std::to_string(line.Element) + "/" + std::to_string(line.Category) + ":" +
                rtl::CurrToStr(line.Qnt) + "-" + rtl::CurrToStr(line.InvQnt) + "=" + rtl::CurrToStr(line.DiffQnt()) +
                "x" + rtl::CurrToStr(line.Price) + "=" + rtl::CurrToStr(line.Total()) + "@" +
                std::to_string(line.Unity);
    }
    return text;
}

} // namespace

// Adds to the stock firm of the base fixture what a count needs: its kind, units and a price list.
// The count header goes through stcClasses, while counted lines and purchases are put in by plain
// SQL, so a test decides exactly what the builder finds. The usual path is NewCount, Count,
// BuildReconcilementLines, then SaveReconcilement or ResetReconcilement on the same id.
class TstcCountsTest : public TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        // A fatal failure or a skip in the base SetUp ends that function and not this one. Without
        // this check the lines below would go on with a firm or session that was never set up.
        if (HasFatalFailure() || IsSkipped()) return;
        AddKind<TstcReconcilementMuniment>(cCountsKind, "جرد المستودع الرئيسي", "stcReconcilement",
                                           [](TstcReconcilementMuniment& vKind) {
                                               vKind.SetAccMaterial(stctest::accStock);
                                               vKind.SetAccRaw(stctest::accRaw);
                                               // Price list 1 is the row put into Prices below. The
                                               // tests still hand the list to
                                               // BuildReconcilementLines themselves, 1 for these
                                               // prices and 0 for none.
                                               vKind.SetPrice(1);
                                               vKind.SetWarehouse(101);
                                               vKind.SetAccount(cCountsAccount);
                                               // The kind carries a branch, yet a header written
                                               // with branch 0 keeps a null one, as the first test
                                               // checks.
                                               vKind.SetBranch(71);
                                           });
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (1, 'حبة'), (2, 'كرتون')");
        // Material 4 has the carton, unit 2, as its number 0 with 12 pieces in it, and the piece,
        // unit 1, as number 1. The two roles are apart on purpose here: the built lines are in the
        // unit of exchange 1, while DefUnity is the unit of number 0.
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (4, 0, 2, "
            "12), (4, 1, 1, 1), (3, 0, 1, 1), (6, 0, 1, 1)");
        Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (1, 'سعر الجرد')");
        // Prices are per piece: 2.5 for material 4 and 4 for material 3. Expected totals
        // throughout the tests follow from these two numbers.
        Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (4, 1, 1, "
            "2.5), (3, 1, 1, 4)");
        // The kind is held by the session as well as by the database, so the kinds are read again
        // once the rows are in.
        Session->ReloadMuniments();
    }

    // A count of warehouse 101 dated vDay of March 2024.
    Int64 NewCount(bool vFull, int vDay = 5) {
        // Id 0 asks for an insert, and the new key is returned. The account, warehouse, date,
        // currency 1 and rate 1 are fixed, so tests differ just in the full flag and the day.
        return stcClasses::WriteReconcilement(*Agent, 0, cCountsKind, cCountsAccount, 0, 0, 0, 101, WriterDay(vDay),
                                              1, 1, vFull, "جرد نهاية الربع الأول", "", "");
    }
    // A counted line of sheet vSheet.
    void Count(Int64 vID, Integer vSheet, Integer vIndex, Integer vElement, const char* vQnt, const char* vSize = "1",
               Integer vUnit = 1) {
        // The sheet is made on first use. A second line on the same sheet meets the existing row
        // and leaves it alone, so callers need not create sheets beforehand.
        Run("insert into \"ScrItems\" (\"SrtmMaster\", \"SrtmNumber\") values (" + std::to_string(vID) + ", " +
            std::to_string(vSheet) + ") on conflict do nothing");
        // Quantity and size go into the statement as text, so they must be valid SQL numbers. The
        // counted amount is their product: quantity "1" with size "12" counts as 12 pieces. The
        // category is not set here; a test that needs one writes its own insert.
        Run("insert into \"SrtmMaterials\" (\"StmatMaster\", \"StmatNumber\", \"StmatIndex\", \"StmatElement\", "
            "\"StmatUnity\", \"StmatQnt\", \"StmatSize\") values (" +
            std::to_string(vID) + ", " + std::to_string(vSheet) + ", " + std::to_string(vIndex) + ", " +
            std::to_string(vElement) + ", " + std::to_string(vUnit) + ", " + vQnt + ", " + vSize + ")");
    }
    // A purchase of vQnt of material vElement in warehouse 101 on vDay.
    void Buy(Int64 vBill, Integer vElement, const char* vQnt, int vDay) {
        // The day is padded to two digits, so 5 gives '2024-03-05'. The same date goes to the bill
        // and to its line.
        const std::string date = "'2024-03-" + std::string(vDay < 10 ? "0" : "") + std::to_string(vDay) + "'";
        // No journal is named, so the bill has the one the database gives it. The cut-off test
        // relies on this: a bill bought before the count has a lower journal than the count, one
        // bought after it does not.
        Run("insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilDate\") values (" + std::to_string(vBill) +
            ", 31, " + date + ")");
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (" +
            std::to_string(vBill) + ", 0, " + date + ", 101, " + std::to_string(vElement) + ", " + vQnt + ", 0, 0, 0, 1)");
    }
    // concat_ws leaves out null columns altogether, separator included, so a null would shift the
    // fields after it. Callers therefore ask for "is null" or wrap the column in coalesce where a
    // null may occur. Booleans come out as t and f.
    std::string Header(Int64 vID, const std::string& vColumns) {
        return Sql("select concat_ws('|', " + vColumns + ") from \"StcReconcilement\" where \"ScrID\" = " +
                   std::to_string(vID));
    }
};

// The same call inserts for id 0 and updates for a known id. The update passes kind 31 along with
// new values for the other fields; the row must take those and still say 40, since a count does
// not change its kind.
TEST_F(TstcCountsTest, TheHeaderIsInsertedThenUpdatedKeepingItsKind) {
    const Int64 first = NewCount(false);
    const Int64 second = NewCount(true);
    ASSERT_NE(first, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(Header(first, "\"ScrMuniment\", \"ScrWarehouse\", \"ScrAccount\", \"ScrBranch\" is null, \"ScrIsFull\", "
                            "\"ScrJournal\" is not null"),
              "40|101|550|t|f|t");
    EXPECT_EQ(stcClasses::WriteReconcilement(*Agent, first, 31, stctest::accStock, 71, 0, stctest::accDealer, 102,
                                             WriterDay(6), 2, 3.75, true, "جرد O'Hara \"الثاني\"", "ملاحظة", "وثيقة 7"),
              first);
    EXPECT_EQ(Header(first, "\"ScrMuniment\", \"ScrName\", \"ScrWarehouse\", \"ScrAccount\", \"ScrBranch\", "
                            "\"ScrAccDealer\", \"ScrCur\", \"ScrEqu\", \"ScrDate\"::date, \"ScrNote\", \"ScrDoc\", "
                            "\"ScrIsFull\""),
              "40|جرد O'Hara \"الثاني\"|102|511|71|533|2|3.75|2024-03-06|ملاحظة|وثيقة 7|t");
    const TStcReconcilementRec rec = stcClasses::LookupStcReconcilementInfo(*Agent, first);
    EXPECT_EQ(rec.ID, first);
    EXPECT_EQ(rec.AccDealer, stctest::accDealer);
    // An unknown id gives an empty record with ID 0 instead of an exception, so callers have to
    // check the ID.
    EXPECT_EQ(stcClasses::LookupStcReconcilementInfo(*Agent, 987654321012LL).ID, 0);
}

// Moves the key's sequence to 6000000000, past the range of signed and unsigned 32-bit numbers, so
// the next id is 6000000001. Cut to 32 bits anywhere on the way, that id would become 1705032705
// and the lookups below would miss. The sequence name is cut out of the column's nextval default.
TEST_F(TstcCountsTest, IdsBeyondThirtyTwoBitsRoundTrip) {
    // The key's sequence, whatever the schema names it.
    Run("select setval(substring(column_default from 'nextval[(]''([^'']+)''')::regclass, 6000000000) from "
        "information_schema.columns where table_name = 'StcReconcilement' and column_name = 'ScrID' and "
        "column_default like 'nextval%'");
    // If the default were no nextval, the statement above would match no row and change nothing
    // without an error. This check makes such a case fail here and not later at the id.
    ASSERT_EQ(Sql("select count(*) from information_schema.columns where table_name = 'StcReconcilement' and "
                  "column_name = 'ScrID' and column_default like 'nextval%'"),
              "1");
    const Int64 id = NewCount(false);
    EXPECT_GT(id, 6000000000LL);
    Count(id, 0, 0, 4, "7");
    stcClasses::SaveReconcilement(*Agent, id, stcClasses::BuildReconcilementLines(*Agent, id, 1));
    EXPECT_EQ(stcClasses::LookupStcReconcilementInfo(*Agent, id).ID, id);
    EXPECT_EQ(Sql("select count(*) from \"SrecMaterials\" where \"ScmatMaster\" = " + std::to_string(id)), "1");
    // Follows the link both ways: the header names its bill in ScrBilID, and the bill must name
    // the header in BilRefID with the full 64-bit id.
    EXPECT_EQ(Sql("select \"BilRefID\" from \"Bills\" b join \"StcReconcilement\" r on r.\"ScrBilID\" = b.\"BilID\""),
              std::to_string(id));
}

// A sheet is identified by its count and number. Three writes on numbers 0, 0 and 1 must leave two
// rows, with sheet 0 holding the name, note and date of its second write.
TEST_F(TstcCountsTest, ASheetIsStoredOnceAndSavedAgainInPlace) {
    const Int64 id = NewCount(false);
    EXPECT_TRUE(stcClasses::WriteScrItems(*Agent, id, 0, WriterDay(5), "الورقة الأولى", ""));
    EXPECT_TRUE(stcClasses::WriteScrItems(*Agent, id, 0, WriterDay(6), "الورقة الأولى - مراجعة", "عدها سالم"));
    EXPECT_TRUE(stcClasses::WriteScrItems(*Agent, id, 1, WriterDay(6), "الورقة الثانية", ""));
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"SrtmNumber\", \"SrtmName\", coalesce(\"SrtmNote\", ''), "
                  "\"SrtmDate\"::date), "
                  "';' order by \"SrtmNumber\") from \"ScrItems\" where \"SrtmMaster\" = " +
                  std::to_string(id)),
              "0|الورقة الأولى - مراجعة|عدها سالم|2024-03-06;1|الورقة الثانية||2024-03-06");
}

// Material 4 is counted on two sheets, 3 and 4 pieces, and must come out as one line of 7, not as
// a line for each sheet.
TEST_F(TstcCountsTest, SheetsAddUpAgainstTheBooksAndPricesComeFromTheKind) {
    const Int64 id = NewCount(false);
    Count(id, 0, 0, 4, "3");
    Count(id, 1, 0, 4, "4");
    const stcClasses::TSrecLines lines = stcClasses::BuildReconcilementLines(*Agent, id, 1);
    // Counted 7, ten on the books, 2.5 a piece.
    EXPECT_EQ(CountsLinesText(lines), "4/0:7-10=-3x2.5=-7.5@1");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].DefUnity, 2);
    // The same difference expressed in the default unit: three missing pieces out of a carton of
    // 12 are -3 / 12 = -0.25 cartons.
    EXPECT_EQ(lines[0].DefDiffQnt(), WriterMoney("-0.25"));
}

// Tests the cut-off of the books. Bills of earlier days count by date alone; bills of the count's
// own day count if their journal is lower. The order of the calls matters: bill 910 is made before
// the header and bill 911 after it, so the 100 of 911 must stay out.
TEST_F(TstcCountsTest, ALineOfTheCountDateCountsOnlyFromALowerJournal) {
    Buy(910, 3, "5", 5);
    const Int64 id = NewCount(false);
    Buy(911, 3, "100", 5);
    Buy(912, 3, "1000", 4);
    // Bill 912 is a day older than the count. Without a journal it can qualify by its date alone,
    // so a comparison of journals applied to all days would lose its 1000.
    Run("update \"Bills\" set \"BilJournal\" = null where \"BilID\" = 912");
    Count(id, 0, 0, 3, "30");
    // 30 from bill 900, 5 from bill 910 of an earlier journal, 1000 of an earlier day.
    EXPECT_EQ(CountsLinesText(stcClasses::BuildReconcilementLines(*Agent, id, 0)), "3/0:30-1035=-1005x0=0@1");
}

// The full flag decides whether materials with stock but no counted line are added as counted
// zero. With it, material 3 shows 0 - 30 = -30 at 4, a loss of 120. A full count with no counted
// line at all gives no lines, so an untouched count does not write off the warehouse.
TEST_F(TstcCountsTest, AFullCountAddsWhatWasNotCountedOnlyWhenSomethingWas) {
    struct TFullCase {
        bool Full;
        bool Counted;
        const char* Lines;
    };
    for (const TFullCase& c : {TFullCase{false, true, "4/0:12-10=2x2.5=5@1"},
                               TFullCase{true, true, "4/0:12-10=2x2.5=5@1;3/0:0-30=-30x4=-120@1"},
                               TFullCase{true, false, ""}}) {
        SCOPED_TRACE(std::to_string(c.Full) + std::to_string(c.Counted));
        const Int64 id = NewCount(c.Full);
        // One carton of size 12 counts as 12 pieces. Although the count was entered in unit 2, the
        // line comes out in unit 1, where 2.5 is the price: (12 - 10) x 2.5 = 5.
        if (c.Counted) Count(id, 0, 0, 4, "1", "12", 2);
        EXPECT_EQ(CountsLinesText(stcClasses::BuildReconcilementLines(*Agent, id, 1)), c.Lines);
    }
}

// Checks the order of the lines and the grouping by category. The name of material 7 would sort
// before those of the counted materials, so its place after them shows that uncounted lines form a
// tail of their own.
TEST_F(TstcCountsTest, CountedLinesComeByNameThenTheUncountedByMaterialAndCategory) {
    Run("insert into \"Categories\" (\"ElmID\", \"ElmName\") values (2, 'مقاس كبير')");
    Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") values (7, 'بطاطس', 4), (9, 'موز', 4)");
    // Material 9 has a single unit, number 2, with exchange 1. Its line must therefore end in @2,
    // which shows that the unit is looked up and not taken to be 1.
    Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (7, 0, 1, "
        "1), (9, 0, 2, 1)");
    // Not counted: 7 in two categories, 9; and 6, bought and sold to nothing.
    Buy(913, 9, "4", 2);
    Buy(914, 7, "3", 2);
    Buy(915, 6, "2", 2);
    // Gives material 7 a second category with 5 pieces, and sells the 2 pieces of material 6
    // bought above. Material 6 is then at 2 - 2 = 0, and a full count adds no line for it.
    Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
        "\"BtmCategory\", \"BtmDebit\", \"BtmCredit\") values (914, 1, '2024-03-02', 101, 7, 2, 5, 0), (915, 1, "
        "'2024-03-02', 101, 6, null, 0, 2)");
    const Int64 id = NewCount(true);
    // Material 3 is entered before material 4, against their order by name, so a result in order
    // of entry would fail.
    Count(id, 0, 0, 3, "31");
    Count(id, 0, 1, 4, "2");
    // Category 2 of material 4 is counted but was never bought. It must appear with 0 on the
    // books, a surplus of 1, and not be merged into the line of category 0.
    Run("insert into \"SrtmMaterials\" (\"StmatMaster\", \"StmatNumber\", \"StmatIndex\", \"StmatElement\", "
        "\"StmatCategory\", \"StmatUnity\", \"StmatQnt\", \"StmatSize\") values (" +
        std::to_string(id) + ", 0, 2, 4, 2, 1, 1, 1)");
    // By name (ثلاجة before سكر), a material's categories in order; then 7 and 9, not 6.
    EXPECT_EQ(CountsLinesText(stcClasses::BuildReconcilementLines(*Agent, id, 0)),
              "4/0:2-10=-8x0=0@1;4/2:1-0=1x0=0@1;3/0:31-30=1x0=0@1;7/0:0-3=-3x0=0@1;7/2:0-5=-5x0=0@1;9/0:0-4=-4x0=0@"
              "2");
}

// Follows one full count through the save: its lines, the bill, the voucher, and the ids written
// back into the header. It then saves again with other lines, to show that a repeated save
// replaces the earlier posting and does not add to it.
TEST_F(TstcCountsTest, SavingPostsLinesBillVoucherAndIdsAndASecondSaveRewritesThem) {
    const Int64 id = NewCount(true);
    Count(id, 0, 0, 4, "7");
    stcClasses::TSrecLines lines = stcClasses::BuildReconcilementLines(*Agent, id, 1);
    ASSERT_EQ(lines.size(), 2u);
    lines[0].Note = "تالف \"كرتون\"";
    stcClasses::SaveReconcilement(*Agent, id, lines);
    const std::string ids = Header(id, "\"ScrBilID\", \"ScrVouID\"");
    // The second line has no note, and concat_ws drops the null, so its text ends at the total.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"ScmatNumber\", \"ScmatElement\", \"ScmatQnt\", \"ScmatInvQnt\", "
                  "\"ScmatDiffQnt\", \"ScmatPrice\", \"ScmatTotal\", \"ScmatNote\"), ';' order by \"ScmatNumber\") "
                  "from \"SrecMaterials\""),
              "0|4|7.0000|10.0000|-3.0000|2.5000|-7.5000|تالف \"كرتون\";1|3|0.0000|30.0000|-30.0000|4.0000|-120.0000");
    const std::string bill = Header(id, "\"ScrBilID\"");
    // The bill carries the differences, not the counted quantities. A shortage has a negative
    // quantity and goes to the credit side as a positive amount: -3 gives debit 0 and credit 3.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"BtmElement\", \"BtmQnt\", \"BtmDebit\", \"BtmCredit\", "
                  "\"BtmWarehouse\"), ';' order by \"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " +
                  bill),
              "4|-3.0000|0.0000|3.0000|101;3|-30.0000|0.0000|30.0000|101");
    // Both shortages are posted as one amount, 7.5 + 120 = 127.5, on account 550 with the opposite
    // sign on 580.
    EXPECT_EQ(Voucher(cCountsKind, id), "0:550+127.5 0:580-127.5");

    // A second save with a surplus rewrites the same bill and voucher.
    lines[0].Qnt = Currency(13);
    // Dropping material 3 leaves one line, counted 13 against the unchanged 10: a surplus of 3
    // worth 7.5. The rows of material 3 from the first save must disappear from the bill.
    lines.pop_back();
    stcClasses::SaveReconcilement(*Agent, id, lines);
    EXPECT_EQ(Header(id, "\"ScrBilID\", \"ScrVouID\""), ids);
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"BtmElement\", \"BtmQnt\", \"BtmDebit\"), ';') from \"BilItems\" "
                  "where \"BtmMaster\" = " +
                  bill),
              "4|3.0000|3.0000");
    // A surplus turns the sides round: account 550 now has -7.5 where the shortage gave it +127.5,
    // and the other side goes to 511.
    EXPECT_EQ(Voucher(cCountsKind, id), "0:511+7.5 0:550-7.5");
    EXPECT_EQ(Sql("select count(*) from \"Bills\" where \"BilMuniment\" = 40"), "1");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 40"), "1");
}

// The voucher is removed behind the header's back, so the second save cannot simply rewrite it. It
// must make a new one and store the new id in the header.
TEST_F(TstcCountsTest, AVoucherDeletedMeanwhileIsWrittenAnew) {
    const Int64 id = NewCount(false);
    Count(id, 0, 0, 4, "7");
    const stcClasses::TSrecLines lines = stcClasses::BuildReconcilementLines(*Agent, id, 1);
    stcClasses::SaveReconcilement(*Agent, id, lines);
    Run("delete from \"Vouchers\" where \"VouMuniment\" = 40");
    stcClasses::SaveReconcilement(*Agent, id, lines);
    // The comparison gives t only if the header names the existing voucher. A null id would give
    // an empty text, and a second voucher of the kind would make the subquery fail.
    EXPECT_EQ(Header(id, "\"ScrVouID\" = (select \"VouID\" from \"Vouchers\" where \"VouMuniment\" = 40)"), "t");
    EXPECT_EQ(Voucher(cCountsKind, id), "0:550+7.5 0:580-7.5");
}

// Each case spoils one field of the second line and leaves the first line good. A save that wrote
// lines while checking them would leave the first one behind, and the count of rows below would
// show it.
TEST_F(TstcCountsTest, ANegativePriceOrAnEmptyLineIsRefusedAndNothingIsWritten) {
    const Int64 id = NewCount(false);
    Count(id, 0, 0, 4, "7");
    const stcClasses::TSrecLines built = stcClasses::BuildReconcilementLines(*Agent, id, 1);
    struct TRefusal {
        const char* Name;
        void (*Spoil)(stcClasses::TSrecLine&);
        const char* Message;
    };
    for (const TRefusal& c :
         {TRefusal{"price", [](stcClasses::TSrecLine& vLine) { vLine.Price = -Currency(2); }, "stocks->msgNegativePrice"},
          TRefusal{"material", [](stcClasses::TSrecLine& vLine) { vLine.Element = 0; }, "stocks->msgEmptyElemnt"},
          TRefusal{"unit", [](stcClasses::TSrecLine& vLine) { vLine.Unity = 0; }, "stocks->msgEmptyUnity"},
          TRefusal{"size", [](stcClasses::TSrecLine& vLine) { vLine.Size = Currency(); }, "stocks->msgEmptySize"}}) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a fresh copy of the built lines, so the damage of one does not
        // reach the next.
        stcClasses::TSrecLines lines = built;
        lines.push_back(lines[0]);
        c.Spoil(lines[1]);
        try {
            stcClasses::SaveReconcilement(*Agent, id, lines);
            ADD_FAILURE() << "saved";
        } catch (const EprmException& error) {
            // The message ends in the position of the bad line counted from 1: index 1 is reported
            // as 2. The key goes through the same translation as in the code, so the check does
            // not depend on the language.
            EXPECT_EQ(std::string(error.what()), prmLangs::_(c.Message) + ": 2");
        }
        EXPECT_EQ(Sql("select count(*) from \"SrecMaterials\""), "0");
        EXPECT_EQ(Header(id, "coalesce(\"ScrBilID\", 0)"), "0");
    }
}

// The lines are built with price list 0 and so have price 0; ApplyCostPrices then fills the price
// in place. The average cost of 6 turns the shortage of 3 into -18, since the total is worked out
// from the current price.
TEST_F(TstcCountsTest, CostPricesComeFromTheAverageCostBeforeTheCount) {
    const Int64 id = NewCount(false);
    Count(id, 0, 0, 4, "7");
    stcClasses::TSrecLines lines = stcClasses::BuildReconcilementLines(*Agent, id, 0);
    stcClasses::ApplyCostPrices(*Agent, id, lines);
    EXPECT_EQ(CountsLinesText(lines), "4/0:7-10=-3x6=-18@1");
}

// A count with nothing posted is no error for a reset, which just returns false. With the voucher
// already gone, the bill alone is enough for the reset to do its work and return true.
TEST_F(TstcCountsTest, AResetOfABillWithoutVoucherDeletesBillAndLines) {
    const Int64 id = NewCount(false);
    Count(id, 0, 0, 4, "7");
    EXPECT_FALSE(stcClasses::ResetReconcilement(*Agent, id)) << "nothing posted";
    EXPECT_FALSE(stcClasses::ResetReconcilement(*Agent, 0));
    stcClasses::SaveReconcilement(*Agent, id, stcClasses::BuildReconcilementLines(*Agent, id, 1));
    Run("delete from \"Vouchers\" where \"VouMuniment\" = 40");
    EXPECT_TRUE(stcClasses::ResetReconcilement(*Agent, id));
    EXPECT_EQ(Header(id, "coalesce(\"ScrBilID\", 0), coalesce(\"ScrVouID\", 0)"), "0|0");
    EXPECT_EQ(Sql("select count(*) from \"Bills\" where \"BilMuniment\" = 40"), "0");
    EXPECT_EQ(Sql("select count(*) from \"SrecMaterials\""), "0");
    EXPECT_EQ(Sql("select count(*) from \"SrtmMaterials\""), "1") << "the counted lines stay";
    const TStcReconcilementRec rec = stcClasses::LookupStcReconcilementInfo(*Agent, id);
    EXPECT_EQ(rec.BilID, 0);
    EXPECT_EQ(rec.VouID, 0);
}

// Two refusals on one posted count: first the locked journal, for the fixture's own agent, then
// the missing right, for a new user. After both, the header must still name the same bill and
// voucher.
TEST_F(TstcCountsTest, AResetNeedsTheRightAndAnOpenJournal) {
    const Int64 id = NewCount(false);
    Count(id, 0, 0, 4, "7");
    stcClasses::SaveReconcilement(*Agent, id, stcClasses::BuildReconcilementLines(*Agent, id, 1));
    const std::string posted = Header(id, "\"ScrBilID\", \"ScrVouID\"");

    // Locks the journal that the header itself names, the one the reset has to respect.
    Run("update \"Journals\" set \"JurIsLocked\" = true where \"JurID\" = (select \"ScrJournal\" from "
        "\"StcReconcilement\" where \"ScrID\" = " +
        std::to_string(id) + ")");
    try {
        (void)stcClasses::ResetReconcilement(*Agent, id);
        ADD_FAILURE() << "reset";
    } catch (const EprmException& error) {
        EXPECT_EQ(std::string(error.what()), prmLangs::_("The bill's journal is locked"));
    }
    EXPECT_EQ(Header(id, "\"ScrBilID\", \"ScrVouID\""), posted);
    Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", \"UsrRules\") "
        "values ('أمين المستودع', 'keeper', false, '" +
        vqeSessions::HashPassword("pw") + "', '[]')");
    // Takes over the connection settings of the administrator and replaces just the name and
    // password, so the second session opens the same firm.
    std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
    params->GetParam("UserName")->SetAsString("keeper");
    params->GetParam("Password")->SetAsString("pw");
    std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
    // The plain pointer is taken before the move, because owned is empty afterwards and the
    // session list holds the object from then on.
    TvqeSession* keeper = owned.get();
    prmEngines::Core()->Sessions()->Add(std::move(owned));
    ASSERT_TRUE(keeper->Connect(params));
    TstcAgent* agent = keeper->Agents().Find<TstcAgent>();
    ASSERT_NE(agent, nullptr);
    // The journal is still locked at this point, yet the expected message is about the right. The
    // right is thus checked before the lock.
    try {
        (void)stcClasses::ResetReconcilement(*agent, id);
        ADD_FAILURE() << "reset by a user without the right";
    } catch (const EprmException& error) {
        EXPECT_EQ(std::string(error.what()), prmLangs::_("stocks->msgNoDeleteRight"));
    }
    EXPECT_EQ(Header(id, "\"ScrBilID\", \"ScrVouID\""), posted);

    EXPECT_EQ(Sql("select count(*) from \"SrecMaterials\""), "1");
}
