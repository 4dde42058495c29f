// The view the barcode look-up edit reads (viewMatBarcodes of
// resource/stock.psq): each barcode of a material with the material's id and
// name, found by the edit on Enter and by a plain select, and made on a firm
// database of the stock project's previous version by its upgrade.
#include "modules/stock/controls/stcDBCtrls.h"

#include "modules/stock/tests/stcMaterialsFirm.h"

#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/database/PGScriptor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const std::string sMbvGS(1, '\x1D');
// A drug pack as scanned: GTIN, expiry, batch, the group separator that ends
// the batch, the serial.
const std::string sMbvPack = "0106285096000842"
                             "17271231"
                             "104711" +
                             sMbvGS + "21900000000123";
constexpr const char* sMbvMilk = "حليب طازج كامل الدسم من مزارع الوادي الأخضر عبوة لتر واحد";

// The milk (id near the top of the 32-bit range the element keys hold) with
// a retail barcode and a pack's GS1 code; the sugar of the shared firm with a
// barcode one digit longer than a prefix of the milk's; the long rice with a
// barcode row that holds no barcode and one that is empty.
class TstcMatBarcodesViewTest : public stctest::TstcMaterialsFirmTest {
public:
    static constexpr Int64 cMilk = 2147483601;
    void BeforeLogIn() override {
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (" + std::to_string(cMilk) + ", '" +
            sMbvMilk + "', 'M-1')");
        Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\") values (" +
            std::to_string(cMilk) + ", 0, '6281000000113', 50), (" + std::to_string(cMilk) + ", 2147483647, '" +
            sMbvPack + "', 51), (3, 0, '62810000001', 50), (4, 0, null, 50), (4, 1, '', 50)");
    }
};

} // namespace

TEST_F(TstcMatBarcodesViewTest, TheViewHoldsEachBarcodeWithItsMaterialAndNoMore) {
    EXPECT_EQ(Sql("select string_agg(column_name || ' ' || data_type, ', ' order by ordinal_position) from "
                  "information_schema.columns where table_name = 'viewMatBarcodes'"),
              "ElmdID integer, ElmdName character varying, MbrBarcode character varying");
    EXPECT_EQ(Sql("select string_agg(\"ElmdID\" || '|' || \"ElmdName\" || '|' || replace(\"MbrBarcode\", chr(29), "
                  "'<GS>'), E'\\n' order by \"ElmdID\", \"MbrBarcode\") from \"viewMatBarcodes\""),
              "3|سكر|62810000001\n" + std::to_string(cMilk) + "|" + sMbvMilk + "|0106285096000842172712311047" +
                  "11<GS>21900000000123\n" + std::to_string(cMilk) + "|" + sMbvMilk + "|6281000000113")
        << "the rows without a barcode are left out";
    // Each barcode selects its material, byte for byte.
    const struct {
        std::string Barcode;
        std::string Row;
    } finds[] = {
        {"6281000000113", std::to_string(cMilk) + "|" + sMbvMilk},
        {sMbvPack, std::to_string(cMilk) + "|" + sMbvMilk},
        {"62810000001", "3|سكر"},
        {"01062850960008421727123110471121900000000123", "<null>"},
    };
    for (const auto& f : finds) {
        SCOPED_TRACE(f.Barcode);
        std::string literal = f.Barcode;
        for (size_t at = literal.find('\x1D'); at != std::string::npos; at = literal.find('\x1D', at))
            literal.replace(at, 1, "' || chr(29) || '");
        EXPECT_EQ(Sql("select string_agg(\"ElmdID\" || '|' || \"ElmdName\", ',') from \"viewMatBarcodes\" where "
                      "\"MbrBarcode\" = '" +
                      literal + "'"),
                  f.Row);
    }
    EXPECT_EQ(Sql("select is_updatable || ' ' || is_insertable_into from information_schema.views where table_name "
                  "= 'viewMatBarcodes'"),
              "NO NO")
        << "the barcodes are written in their own table only";
}

TEST_F(TstcMatBarcodesViewTest, EnterInTheEditFindsTheMaterialOfTheWholeBarcode) {
    const struct {
        const char* Trace;
        std::string Typed;
        Int64 Data;
        std::string Text;
    } cases[] = {
        {"a retail barcode", "6281000000113", cMilk, "6281000000113"},
        {"the pack's code with its group separator", sMbvPack, cMilk, sMbvPack},
        {"blanks about the scan are no part of it", "  6281000000113 ", cMilk, "6281000000113"},
        {"a barcode that begins another finds its own material", "62810000001", 3, "62810000001"},
        {"a prefix of a barcode finds nothing", "628100000011", 0, "628100000011"},
        {"the pack's code without its separator finds nothing", "01062850960008421727123110471121900000000123", 0,
         "01062850960008421727123110471121900000000123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        auto edit = std::make_unique<TMatBarcodesEdit>();
        edit->SetText(c.Typed);
        prmCtrlsTest::PressEnter(*edit);
        EXPECT_EQ(edit->Data(), c.Data);
        EXPECT_EQ(edit->Text(), c.Text) << "the edit shows the barcode alone";
    }
    // A material given to the edit is looked up by its key: one of its
    // barcodes with its name.
    auto edit = std::make_unique<TMatBarcodesEdit>();
    edit->SetData(3);
    EXPECT_EQ(edit->Text(), "62810000001 \xE2\x80\x93 سكر");
}

TEST(StcMatBarcodesView, AFirmDatabaseOfThePreviousStockVersionGetsTheViewKeepingItsBarcodes) {
    KV_REQUIRE_PG();
    stctest::TStockFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // What the previous version made: no barcodes view, the stock project at 1.
    firm.Run("drop view \"viewMatBarcodes\"");
    firm.Run("update \"Guids\" set \"GudVersion\" = 1 where \"GudClassGuid\" = 'Database' and \"GudName\" = "
             "'Stockwell'");
    (void)firm.Sql("select procLogin(7, 'stock')");
    firm.Run("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (2147483600, 'لبن رائب')");
    firm.Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\") values (2147483600, 0, "
             "'6281000000212'), (2147483600, 1, '01062850960008591727063010A" +
             sMbvGS + "21X')");
    firm.Connection.reset();

    std::unique_ptr<TPGScriptor> scriptor = firm.Firm.Scriptor(stctest::StockResourceFolder());
    EXPECT_EQ(scriptor->Check(firm.Firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(scriptor->AutoDB(firm.Firm.Name, true));
    EXPECT_TRUE(scriptor->Check(firm.Firm.Name)->State().Empty());

    firm.Connection = firm.Firm.Connect();
    EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"v", "viewMatBarcodes"}));
    EXPECT_EQ(firm.Sql("select string_agg(\"ElmdID\" || '|' || \"ElmdName\" || '|' || replace(\"MbrBarcode\", "
                       "chr(29), '<GS>'), ' ' order by \"MbrBarcode\") from \"viewMatBarcodes\""),
              "2147483600|لبن رائب|01062850960008591727063010A<GS>21X 2147483600|لبن رائب|6281000000212");
}
