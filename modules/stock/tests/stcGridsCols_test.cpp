// The materials and sale-kind look-up columns and the sum of a line's tax
// columns, on the bill-lines grid's firm: the editors the columns open list
// what the database holds for them, and a line's rates and taxes add up over
// the taxes that have columns.

#include "modules/stock/grids/stcGridsCols.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/dbcontrols/prmLookupEdit.h"

#include "base/commons/kvFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The columns' editors opened to the test.
class TgcMaterialsCol : public TMaterialsCol {
public:
    using TMaterialsCol::CreateDataEdit;
};
class TgcSaleMunimentCol : public TstcSaleMunimentCol {
public:
    using TstcSaleMunimentCol::CreateDataEdit;
};

// The test grid with its tax columns opened.
class TgcGrid : public stctest::TstcBgGrid {
public:
    using TstcBaseGrid::ActiveSumTaxes;
    using TstcBaseGrid::ActiveSumTaxRates;
    using TstcBaseGrid::FTaxCols;
};

enum : Integer { gcAutoSale = 45, gcGroup = 30, gcChild = 31 };

// The shared firm with a material group 30 holding material 31, a second
// output tax 10 (5 %) on class 4 and a kind of sales with automatic
// production.
class TstcGridsColsTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\", \"ElmIsBook\", "
            "\"ElmParent\") values (30, 'مجموعة المشروبات الساخنة والباردة', '30', 4, true, 0), (31, 'شاي أخضر "
            "معطر بالنعناع', '31', 4, false, 30)");
        Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
            "\"MtxAccount\") values (10, -1, 'SEL-O', 'ضريبة انتقائية', 5, 520)");
        Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (4, 10, 0)");
        AddKind<TSaleAutoProdBillMuniment>(gcAutoSale, "مبيعات بالإنتاج", "SaleAutoProdBill",
                                           [](TSaleAutoProdBillMuniment& vKind) { vKind.SetAccTax(520); });
    }
    // The keys the edit's drop-down lists for the typed text, in its order.
    std::vector<Int64> Keys(TprmLookupEdit& vEdit, const std::string& vText) {
        const TprmLookupStatement statement = vEdit.DBSQLHelper().GetDroopySQL(vText, 0, 200);
        std::vector<Int64> keys;
        TkvcSQLTransaction& transaction = *Session->GetTransaction();
        prmDBSQLHelper::Reading(transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command = statement.Open(transaction);
            for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
                keys.push_back(kvFields::ReadAsInt64(command->Fields()->Items(0)));
        });
        return keys;
    }
    static bool Has(const std::vector<Int64>& vKeys, Int64 vKey) {
        return std::find(vKeys.begin(), vKeys.end(), vKey) != vKeys.end();
    }
};

} // namespace

TEST_F(TstcGridsColsTest, TheMaterialsColumnOffersMaterialsOfItsLeachAndChainsToMaterials) {
    TgcMaterialsCol column;
    EXPECT_EQ(column.Leach(), lchChilds);
    EXPECT_EQ(column.ChainGuid(), "Materials");
    const struct {
        const char* Trace;
        TLeachData Leach;
        bool Group;
        bool Child;
    } cases[] = {
        {"materials, not their groups", lchChilds, false, true},
        {"the groups only", lchParents, true, false},
        {"both", lchAll, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        column.SetLeach(c.Leach);
        std::unique_ptr<TprmCustomEdit> made = column.CreateDataEdit();
        auto* edit = dynamic_cast<TMaterialsEdit*>(made.get());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->Leach(), c.Leach);
        const std::vector<Int64> keys = Keys(*edit, "");
        EXPECT_EQ(Has(keys, gcGroup), c.Group);
        EXPECT_EQ(Has(keys, gcChild), c.Child);
        EXPECT_EQ(Has(keys, 3), c.Child) << "a plain material";
    }
    column.SetLeach(lchChilds);
    std::unique_ptr<TprmCustomEdit> made = column.CreateDataEdit();
    EXPECT_EQ(Keys(dynamic_cast<TprmLookupEdit&>(*made), "شاي"), std::vector<Int64>{gcChild})
        << "the words search of the materials";
}

TEST_F(TstcGridsColsTest, TheSaleKindColumnOffersTheSaleKindsOnly) {
    TgcSaleMunimentCol column;
    std::unique_ptr<TprmCustomEdit> made = column.CreateDataEdit();
    auto* edit = dynamic_cast<TstcSaleMunimentsEdit*>(made.get());
    ASSERT_NE(edit, nullptr);
    std::vector<Int64> keys = Keys(*edit, "");
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<Int64>{stctest::bgSale, gcAutoSale})) << "no purchase, no transfer";
}

TEST_F(TstcGridsColsTest, ALinesTaxColumnsAddUpOverTheTaxesThatHaveColumns) {
    auto owned = rtl::New<TgcGrid>();
    TgcGrid& grid = *owned;
    TCurrencyInfo currency;
    currency.ID = 1;
    currency.Equ = 1;
    grid.SetFCurInfo(currency);
    grid.SetBilWarehouse(101);
    grid.SetMuniment(stctest::bgSale);
    ASSERT_EQ(grid.FTaxCols[0].size(), grid.FTaxCols[1].size());
    EXPECT_EQ(grid.TaxRateColOf(9), nullptr) << "the input tax has no column in a sale";
    ASSERT_NE(grid.TaxRateColOf(8), nullptr);
    ASSERT_NE(grid.TaxRateColOf(10), nullptr);

    // 2 boxes of sugar at 120: 240 before tax, 15 % and 5 % of it.
    Pick(grid, grid.BtmElementCol, 0, 3);
    Type(grid, grid.QntCol, 0, "2");
    grid.SetActiveRow(0);
    EXPECT_EQ(TTaxColsHelper(grid.FTaxCols[0]).Value(), Currency(20));
    EXPECT_EQ(TTaxColsHelper(grid.FTaxCols[1]).Value(), Currency(48));
    EXPECT_EQ(grid.TaxCol->AsCurrency(), Currency(48)) << "the line's tax is the sum of its parts";
    EXPECT_EQ(grid.ActiveSumTaxRates(), Currency(20));
    EXPECT_EQ(grid.ActiveSumTaxes(), Currency(48));

    // A price of 0.3333: the parts 0.05 and 0.0167, each rounded, add up to
    // the line's 0.0667.
    Pick(grid, grid.BtmElementCol, 1, 5);
    Type(grid, grid.QntCol, 1, "1");
    Type(grid, grid.PriceCol, 1, "0.3333");
    grid.SetActiveRow(1);
    EXPECT_EQ(grid.TaxCol->AsCurrency(), Currency::FromRaw(667));
    EXPECT_EQ(TTaxColsHelper(grid.FTaxCols[1]).Value(), Currency::FromRaw(667));
    // An empty row adds up to nothing.
    grid.SetActiveRow(2);
    EXPECT_EQ(TTaxColsHelper(grid.FTaxCols[0]).Value(), Currency());
    EXPECT_EQ(TTaxColsHelper(grid.FTaxCols[1]).Value(), Currency());
    // No columns at all: a kind without taxes.
    const TTaxCols none(12, nullptr);
    EXPECT_EQ(TTaxColsHelper(none).Value(), Currency());
}
