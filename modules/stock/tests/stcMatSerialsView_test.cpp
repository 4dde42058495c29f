// The view the serials look-up edit reads (viewMatSerials of
// resource/stock.psq): each serial the bill lines carry with its material's
// id and name, found by the edit on Enter and by a plain select, and made on
// a firm database of the stock project's previous version by its upgrade.
#include "modules/stock/controls/stcDBCtrls.h"

#include "modules/stock/tests/stcMaterialsFirm.h"

#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/database/PGScriptor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const std::string sMsvGS(1, '\x1D');
// A drug pack's serial as scanned with its GS1 tail: the serial, the group
// separator that ends it, the expiry.
const std::string sMsvPack = "21900000000123" + sMsvGS + "17271231";
constexpr const char* sMsvFridge = "ثلاجة منزلية بابين سعة خمسمائة لتر مع موزع ماء بارد وصانع ثلج تلقائي";

// The fridge (id near the top of the 32-bit range the element keys hold)
// bought with two serials on one line of a bill of a 64-bit id, one of them
// sold again on another bill; a line of the sugar with a serial one
// character longer than the fridge's first, a null serial and an empty one.
class TstcMatSerialsViewTest : public stctest::TstcMaterialsFirmTest {
public:
    static constexpr Int64 cFridge = 2147483601;
    void BeforeLogIn() override {
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (" + std::to_string(cFridge) +
            ", '" + sMsvFridge + "', 'F-1')");
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (5000000001, '2024-03-02'), (5000000002, "
            "'2024-03-04')");
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmElement\") values "
            "(5000000001, 0, '2024-03-02', " +
            std::to_string(cFridge) + "), (5000000001, 1, '2024-03-02', 3), (5000000002, 0, '2024-03-04', " +
            std::to_string(cFridge) + ")");
        Run("insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\") values "
            "(5000000001, 0, 0, '54001170001'), (5000000001, 0, 2147483647, '" +
            sMsvPack +
            "'), (5000000001, 1, 0, '540011700012'), (5000000001, 1, 1, null), (5000000001, 1, 2, ''), "
            "(5000000002, 0, 0, '54001170001')");
    }
};

} // namespace

TEST_F(TstcMatSerialsViewTest, TheViewHoldsEachSerialOnceWithItsMaterial) {
    EXPECT_EQ(Sql("select string_agg(column_name || ' ' || data_type, ', ' order by ordinal_position) from "
                  "information_schema.columns where table_name = 'viewMatSerials'"),
              "ElmID integer, ElmName character varying, BtsSerial character varying");
    EXPECT_EQ(Sql("select string_agg(\"ElmID\" || '|' || \"ElmName\" || '|' || replace(\"BtsSerial\", chr(29), "
                  "'<GS>'), E'\\n' order by \"ElmID\", \"BtsSerial\") from \"viewMatSerials\""),
              "3|سكر|540011700012\n" + std::to_string(cFridge) + "|" + sMsvFridge + "|21900000000123<GS>17271231\n" +
                  std::to_string(cFridge) + "|" + sMsvFridge + "|54001170001")
        << "the serial sold again is listed once; lines without a serial are left out";
    EXPECT_EQ(Sql("select is_updatable || ' ' || is_insertable_into from information_schema.views where table_name "
                  "= 'viewMatSerials'"),
              "NO NO")
        << "the serials are written with their bill lines only";
}

// The edit finds by the start of the serial (no exact find) and opens its
// browse window when Enter finds no single row: "54001170001", which begins
// "540011700012" too, and an unknown serial do, and are left out here.
TEST_F(TstcMatSerialsViewTest, EnterInTheEditFindsTheMaterialOfTheSerial) {
    const struct {
        const char* Trace;
        std::string Typed;
        Int64 Data;
        std::string Text;
    } cases[] = {
        {"the pack's serial with its group separator", sMsvPack, cFridge, sMsvPack},
        {"a serial that begins with another finds its own material", "540011700012", 3, "540011700012"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        auto edit = std::make_unique<TMatSerialsEdit>();
        edit->SetText(c.Typed);
        prmCtrlsTest::PressEnter(*edit);
        EXPECT_EQ(edit->Data(), c.Data);
        EXPECT_EQ(edit->Text(), c.Text) << "the edit shows the serial alone";
    }
}

TEST(StcMatSerialsView, AFirmDatabaseOfThePreviousStockVersionGetsTheViewKeepingItsSerials) {
    KV_REQUIRE_PG();
    stctest::TStockFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // What the previous version made: the barcodes view but no serials view,
    // the stock project at 2.
    firm.Run("drop view \"viewMatSerials\"");
    firm.Run("update \"Guids\" set \"GudVersion\" = 2 where \"GudClassGuid\" = 'Database' and \"GudName\" = "
             "'Stockwell'");
    (void)firm.Sql("select procLogin(7, 'stock')");
    firm.Run("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (2147483600, 'غسالة أطباق')");
    firm.Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (5000000009, '2024-05-01')");
    firm.Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmElement\") values "
             "(5000000009, 0, '2024-05-01', 2147483600)");
    firm.Run("insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\") values "
             "(5000000009, 0, 0, 'DW-1'), (5000000009, 0, 1, '21X" +
             sMsvGS + "10A')");
    firm.Connection.reset();

    std::unique_ptr<TPGScriptor> scriptor = firm.Firm.Scriptor(stctest::StockResourceFolder());
    EXPECT_EQ(scriptor->Check(firm.Firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(scriptor->AutoDB(firm.Firm.Name, true));
    EXPECT_TRUE(scriptor->Check(firm.Firm.Name)->State().Empty());

    firm.Connection = firm.Firm.Connect();
    EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"v", "viewMatSerials"}));
    EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"v", "viewMatBarcodes"}));
    EXPECT_EQ(firm.Sql("select string_agg(\"ElmID\" || '|' || \"ElmName\" || '|' || replace(\"BtsSerial\", "
                       "chr(29), '<GS>'), ' ' order by \"BtsSerial\") from \"viewMatSerials\""),
              "2147483600|غسالة أطباق|21X<GS>10A 2147483600|غسالة أطباق|DW-1");
}
