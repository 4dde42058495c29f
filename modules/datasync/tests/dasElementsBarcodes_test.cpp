// The barcode dictionary of the synchronisation over a firm database with
// the stock and data-sync tables: the refresh gives each barcode of a
// material (no group rows) one row with its unit, size, price and class
// taxes and keeps its id when it changes; the array and dictionary of the
// rows; the key dictionary of every or only the active barcodes with its ids
// ascending; and the materials' own codes given as barcodes once.
#include "modules/datasync/records/dasElements.h"
#include "modules/datasync/tests/dasFirmDatabase.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using dastest::TSyncFirm;

// A firm with the units Piece (50) and Box (51); a material class with a
// purchase tax at 5 %, a sale tax at 15 % and one at 2 % on both (the
// taxes' own rates, 99 %, are not the class's); the
// materials 3 "سكر" of that class (Piece, Box of 12) with two barcodes,
// 4 (its own rate 10 %, Piece) with one, the group row 5 and the inactive
// material 6, each with one.
class TdasBarcodesTest : public ::testing::Test {
public:
    // A failed assertion here ends the set-up, and the test framework then skips the test's body,
    // so the tests may rely on the connection and the transaction being there.
    void SetUp() override {
        KV_REQUIRE_PG();
        FirmOwned = std::make_unique<TSyncFirm>(false);
        ASSERT_TRUE(Firm().Made);
        Firm().Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة'), (51, 'كرتون')");
        Firm().Run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, "
                   "'دولار', 3.75)");
        Firm().Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\") values (1, 'خاضع')");
        // The direction tells which side a tax counts for: 1 is purchase, -1 is sale and 0 is
        // both. The rate of 99 is a marker, since any sum built from it would stand out in the
        // expected rows.
        Firm().Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxName\", \"MtxRate\") values (2, 1, "
                   "'مشتريات', 99), (3, 0, 'بلدية', 99), (4, -1, 'القيمة المضافة', 99)");
        // The class's rates give 5 + 2 = 7 for purchases and 2 + 15 = 17 for sales, with the tax
        // lists {2,3} and {3,4}.
        Firm().Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (1, 2, 5), (1, 3, 2), "
                   "(1, 4, 15)");
        Firm().Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmInactive\", "
                   "\"MatClass\", \"MatTaxRate\") values (3, 'سكر', '03', false, false, 1, 0), (4, 'أرز بسمتي', '04', "
                   "false, false, null, 10), (5, 'مواد غذائية', '05', true, false, null, 0), (6, 'ملح', '06', false, "
                   "true, null, 0)");
        // The base unit of material 3 is its second row, number 1, so taking the first unit by
        // number instead of the base one would give the box. Material 6 has no unit rows at all.
        Firm().Run(
            "insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\", \"MtuIsBase\") "
            "values (3, 0, 51, 12, false), (3, 1, 50, 1, true), (4, 0, 50, 1, true)");
        // The second barcode has no unit and must find its base unit, while the last one names a
        // unit its material does not list. The price 99999999999999.9999 has 18 digits, more than
        // a double can carry.
        Firm().Run(
            "insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", \"MbrCur\", "
            "\"MbrPrice\") values (3, 0, '6281000000017', 51, 1, 25.5), (3, 1, '6281000000024', null, 1, 2.25), "
            "(4, 0, '6281000000031', 50, 2, 99999999999999.9999), (5, 0, '6281000000048', null, null, 1), "
            "(6, 0, '6281000000055', 50, null, 3)");
        // The tests work on a connection of their own, and its transaction is created after the
        // rows above have been written through the firm.
        Connection = Firm().Firm.Connect();
        Transaction = Connection->CreateTransaction();
    }

    // A value read in the test's transaction.
    std::string Read(const std::string& vSQL) {
        // The answer is the first column of the first row as text. A query without rows gives an
        // empty string, so an expected value must not be empty if the row's presence matters.
        std::unique_ptr<TkvcSQLCommand> command = Transaction->CreateCommand(vSQL);
        if (!command->Execute(true) || command->Done()) return {};
        return kvFields::ReadAsString(command->Fields()->Items(0));
    }
    Integer IdOf(const std::string& vBarcode) {
        // A barcode that is not in the table gives an empty text, on which std::stoi throws. The
        // test then fails at once instead of going on with an id of 0.
        return std::stoi(Read("select \"DbarID\" from \"DasBarcodes\" where \"DbarBarcode\" = '" + vBarcode + "'"));
    }

    TSyncFirm& Firm() { return *FirmOwned; }

    // Members are destroyed in reverse order: the transaction goes first, then its connection,
    // then the firm. Reordering these fields would take the firm away while the connection is
    // still open.
    std::unique_ptr<TSyncFirm> FirmOwned;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

} // namespace

TEST_F(TdasBarcodesTest, TheRefreshGivesEveryBarcodeOfAMaterialOneRowAndKeepsItsIdWhenItChanges) {
    dasElements::UpdateDasBarcodes(*Transaction);
    // concat_ws skips nulls, so the row of 6281000000055, which has no currency, is one field
    // shorter than the others. Its unit size is 1 although its material has no unit rows. Material
    // 4 has no class, so its own rate of 10 stands on both sides with empty tax lists.
    EXPECT_EQ(Read("select string_agg(concat_ws(':', \"DbarBarcode\", \"DbarElement\", \"DbarUnity\", \"DbarUntSize\", "
                   "\"DbarCur\", \"DbarPrice\", \"DbarInTaxRate\", \"DbarOutTaxRate\", \"DbarInTaxes\", "
                   "\"DbarOutTaxes\"), ' ' order by \"DbarBarcode\") from \"DasBarcodes\""),
              "6281000000017:3:51:12.0000:1:25.5000:7.0000:17.0000:{2,3}:{3,4} "
              "6281000000024:3:50:1.0000:1:2.2500:7.0000:17.0000:{2,3}:{3,4} "
              "6281000000031:4:50:1.0000:2:99999999999999.9999:10.0000:10.0000:{}:{} "
              "6281000000055:6:50:1.0000:3.0000:0.0000:0.0000:{}:{}")
        << "a barcode without a unit takes the base unit; no group row";
    const Integer sugarBox = IdOf("6281000000017");
    // The procedure is called directly here because its result, the number of rows it touched, is
    // what shows that nothing was rewritten.
    EXPECT_EQ(Read("select procUpdateDasBarcodes()"), "0") << "a second refresh changes nothing";

    Transaction->Execute("update \"MatBarcodes\" set \"MbrPrice\" = 26 where \"MbrBarcode\" = '6281000000017'");
    Transaction->Execute("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\") values (4, 1, "
                         "'6281000000062')");
    // One changed price and one new barcode make 2; the rows that stayed the same are not counted.
    EXPECT_EQ(Read("select procUpdateDasBarcodes()"), "2");
    EXPECT_EQ(IdOf("6281000000017"), sugarBox) << "a changed barcode keeps its id";
    EXPECT_EQ(Read("select \"DbarPrice\" from \"DasBarcodes\" where \"DbarID\" = " + std::to_string(sugarBox)),
              "26.0000");
    EXPECT_GT(IdOf("6281000000062"), IdOf("6281000000055"));
    EXPECT_EQ(Read("select string_agg(\"Barcode\" || '=' || \"Active\", ' ' order by \"Barcode\") from "
                   "\"viewActiveBarcodes\""),
              "6281000000017=true 6281000000024=true 6281000000031=true 6281000000055=false 6281000000062=true")
        << "one row per barcode, active while its material is";
}

TEST_F(TdasBarcodesTest, TheArrayHoldsEachRowAtItsIdAndTheDictionaryByItsId) {
    // The array is indexed by id and has an element for 0 as well, so its size is the highest id
    // plus one and is 1 even without rows.
    const TdasBarcodesArr none = dasElements::BuildDasBarcodes(*Transaction);
    ASSERT_EQ(none.size(), 1u) << "an empty table gives the one element of id 0";
    EXPECT_EQ(none[0], TDasBarcodesRec());

    dasElements::UpdateDasBarcodes(*Transaction);
    // Moving one row to 1099 leaves a gap in the ids. The array must then grow to 1100 elements,
    // with default records of id 0 in the unused places.
    Transaction->Execute("update \"DasBarcodes\" set \"DbarID\" = 1099 where \"DbarBarcode\" = '6281000000031'");
    const TdasBarcodesArr barcodes = dasElements::BuildDasBarcodes(*Transaction);
    ASSERT_EQ(barcodes.size(), 1100u);
    EXPECT_EQ(barcodes[1099].Barcode, "6281000000031");
    // Currency counts in steps of 0.0001, so 99999999999999.9999 is held as 999999999999999999. In
    // the same way the box's size of 12 reads as 120000 below.
    EXPECT_EQ(barcodes[1099].Price.Raw(), 999999999999999999LL);
    EXPECT_EQ(barcodes[1099]._Hit, 0);
    // Whoever walks the array must skip elements whose id is 0: of the 1100 elements four are
    // rows.
    Integer filled = 0;
    for (const TDasBarcodesRec& barcode : barcodes)
        if (barcode.ID != 0) ++filled;
    EXPECT_EQ(filled, 4);

    const std::unique_ptr<TdasBarcodesDic> dictionary = dasElements::BuildDasBarcodesEx(*Transaction);
    EXPECT_EQ(dictionary->Count(), 4);
    EXPECT_EQ(dictionary->GetData(1099), barcodes[1099]);
    EXPECT_EQ(dictionary->GetData(IdOf("6281000000017")).UntSize.Raw(), 120000);
}

TEST_F(TdasBarcodesTest, TheKeyDictionaryHoldsEveryOrTheActiveBarcodesWithTheirIdsAscending) {
    dasElements::UpdateDasBarcodes(*Transaction);
    // This barcode comes first in text order but now has the highest id. It must end up last among
    // the keys, which tells ordering by id apart from ordering by barcode.
    Transaction->Execute("update \"DasBarcodes\" set \"DbarID\" = 70000 where \"DbarBarcode\" = '6281000000017'");
    const Integer inactive = IdOf("6281000000055");

    TdasBarcodeKeyDic every;
    every.Reload(*Transaction, false);
    EXPECT_EQ(every.KeyCount(), 4);
    EXPECT_EQ(every.MaxID(), 70000);
    // Each key is strictly greater than the one before it, so this also rules out duplicates.
    for (Integer i = 1; i < every.KeyCount(); ++i)
        EXPECT_LT(every.GetKeyID(i - 1), every.GetKeyID(i));
    EXPECT_EQ(every.GetKeyID(every.KeyCount() - 1), 70000);
    ASSERT_NE(every.Find(70000), nullptr);
    // The code of an entry is the barcode's text, not the material's code '03', while the name and
    // the element are those of the material.
    EXPECT_EQ(every.Find(70000)->ElmCode(), "6281000000017");
    EXPECT_EQ(every.Find(70000)->ElmName(), "سكر");
    EXPECT_EQ(every.Find(70000)->Element(), 3);
    EXPECT_NE(every.Find(inactive), nullptr);
    // With four keys the valid positions are 0 to 3, so 4 is the first one past the end and must
    // raise an error.
    EXPECT_THROW((void)every.GetKeyID(4), EListError);

    TdasBarcodeKeyDic active;
    active.Reload(*Transaction, true);
    EXPECT_EQ(active.KeyCount(), 3) << "the inactive material's barcode is left out";
    EXPECT_EQ(active.Find(inactive), nullptr);
    EXPECT_EQ(active.GetKeyID(0), every.GetKeyID(0));

    // Reload does not empty the dictionary first, so the ids it already holds collide with the
    // ones being read. Use a new dictionary for a fresh load.
    EXPECT_THROW(active.Reload(*Transaction, true), EListError) << "a reload over held ids refuses the duplicates";
}

TEST_F(TdasBarcodesTest, EveryMaterialWithoutABarcodeGetsItsCodeOnceAndGroupRowsNone) {
    // Material 7 is the one that qualifies. Material 8 has a code but is a group row, and 9 has an
    // empty code that could not serve as a barcode.
    Firm().Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values (7, 'شاي', "
               "'TEA-07', false), (8, 'مشروبات', '08', true), (9, 'قهوة', '', false)");
    // Both units have exchange 1, and the base flag is on the second. The expected unit 51 shows
    // that the lower number decides here, not the flag.
    Firm().Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\", \"MtuIsBase\") "
               "values (7, 0, 51, 1, false), (7, 1, 50, 1, true)");
    EXPECT_EQ(dasElements::FixMatCodeBarcodes(*Transaction), 1);
    EXPECT_EQ(Read("select string_agg(\"MbrElement\" || ':' || \"MbrNumber\" || ':' || \"MbrBarcode\" || ':' || "
                   "\"MbrUnity\", ' ' order by \"MbrElement\", \"MbrNumber\") from \"MatBarcodes\" where "
                   "\"MbrElement\" >= 7"),
              "7:0:TEA-07:51")
        << "number 0, the first of the two units of exchange 1; no group row, no empty code";
    EXPECT_EQ(dasElements::FixMatCodeBarcodes(*Transaction), 0) << "a second run adds nothing";
    // Five barcodes from the set-up and the one added for material 7 make 6.
    EXPECT_EQ(Read("select count(*) from \"MatBarcodes\""), "6") << "materials with barcodes are left as they are";
}
