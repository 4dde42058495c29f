// A stock count in the client as a new user meets it: the firm database its
// first start makes, the reference data a firm keeps typed into the cards,
// an opening stock typed on its screen; then the count kind's entry in the
// stock menu's documents group opens the count screen, where the count is
// typed and saved, reconciled against the books and saved again, which
// posts the adjustment bill and its voucher; the count is deleted at last.
// psql reads what each step stored. Arabic (right to left) and English (left
// to right), each language's case starting the client again.
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"

#include "modules/stock/grids/stcGridsCounts.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TsdcCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    const char* CountedCaption; // the reconciled lines' columns
    const char* BookCaption;
};

class TstockplugDocumentsCountTest : public stpwtest::TDocumentsWalkTest<TsdcCase> {};

Currency SdcCell(TprmCustomColumn& vColumn, Integer vRow) {
    return vColumn.ReadRowValue<Currency>(vRow);
}

// 10 pieces come in as the opening stock; 7 are counted. The saved count
// reconciles to 7 counted against 10 on the books, 3 short at the kind's
// retail price of 115 (345). Its save posts the adjustment bill taking the 3
// out and the voucher charging the count's account 345 against the kind's
// raw account; the warehouse then holds 7. Deleting the count takes the bill,
// the voucher and the lines with it: the warehouse holds 10 again.
TEST_P(TstockplugDocumentsCountTest, ACountIsReconciledAgainstTheBooksAndPostsItsDifferenceTillItIsDeleted) {
    const TsdcCase& c = GetParam();

    stpwtest::TFirstSaleData data;
    Integer capital = 0;
    Integer differences = 0;
    Int64 opening = 0;
    Int64 count = 0;
    Int64 unit = 0;
    std::vector<std::string> firstSave;
    std::vector<std::string> secondSave;
    std::vector<Currency> reconciled;
    std::vector<Currency> reopened;
    std::string counted, book;
    std::string posted, header, adjustment, voucher, stockAfterPost, afterDelete;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        capital = vqaClasses::SpeedInsertAccount(*accounts, "رأس المال – أرصدة أول المدة", "3101", 0, 0, false);
        differences = vqaClasses::SpeedInsertAccount(*accounts, "فروقات الجرد", "5301", 0, 0, false);
        ASSERT_TRUE(capital != 0 && differences != 0);
        TstcBaseBillMuniment* openKind = stpwtest::FirstKind("OpenBill");
        ASSERT_NE(openKind, nullptr);
        openKind->SetAccMaterial(static_cast<Integer>(data.StockAccount));
        openKind->Save();
        TstcBaseBillMuniment* countKind = stpwtest::FirstKind("stcReconcilement");
        ASSERT_NE(countKind, nullptr) << "the first log-in made the count kind";
        countKind->SetAccMaterial(static_cast<Integer>(data.StockAccount));
        countKind->SetAccRaw(static_cast<Integer>(data.StockAccount));
        countKind->SetPrice(static_cast<Integer>(data.Retail));
        countKind->Save();
        opening = stpwtest::TypeBill(main, *Boxer.Boxer, "OpenBill", capital, data.Warehouse, "101", "10", "8");
        ASSERT_NE(opening, 0);

        auto* form = stpwtest::OpenNewDocument<TstcMunimentForm>(main, "stcReconcilement", "TstockplugCountForm");
        ASSERT_NE(form, nullptr);
        auto* sheetGrid = dynamic_cast<TSrtmMatGrid*>(stpwtest::Named(*form, "SheetGrid"));
        auto* resultGrid = dynamic_cast<TSrecMatGrid*>(stpwtest::Named(*form, "ResultGrid"));
        auto* reconcile = dynamic_cast<TButton*>(stpwtest::Named(*form, "ReconcileBtn"));
        ASSERT_TRUE(sheetGrid != nullptr && resultGrid != nullptr && reconcile != nullptr)
            << "the count's sheet, its reconciled lines and the button between them";
        stpwtest::TypeInto(*form, "NameEdit", "جرد المستودع الرئيسي آخر الشهر");
        stpwtest::DocumentEdit(*form, "AccEdit").SetData(differences);
        stpwtest::DocumentEdit(*form, "WarehouseEdit").SetData(data.Warehouse);
        vqetest::WalkSettle();
        TSrtmMatGrid& sheet = *sheetGrid;
        form->Widget()->activateWindow();
        sheet.SetFocus();
        vqetest::WalkSettle();
        stpwtest::TypeCell(sheet, 0, *sheet.BtmElementCol, "101");
        stpwtest::TypeCell(sheet, 0, *sheet.QntCol, "7");
        unit = sheet.UnityCol->GetData(0);
        firstSave = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        ASSERT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(firstSave);
        count = form->ID();

        reconcile->Click();
        vqetest::WalkSettle();
        TSrecMatGrid& result = *resultGrid;
        ASSERT_EQ(result.RowCount() > 0 && result.BtmElementCol->GetData(0) != 0, true) << "the counted material";
        counted = result.QntCol->Caption().empty() ? result.QntCol->Title() : result.QntCol->Caption();
        book = result.InvQntCol->Caption().empty() ? result.InvQntCol->Title() : result.InvQntCol->Caption();
        for (TprmCustomColumn* column : std::vector<TprmCustomColumn*>{
                 result.QntCol, result.InvQntCol, result.DiffQntCol, result.PriceCol, result.TotalCol})
            reconciled.push_back(SdcCell(*column, 0));
        (void)stpwtest::PictureDocument(*form, std::string("stockplug-count-") + c.Suffix, c.RightToLeft,
                                        form->Caption());
        secondSave = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        ASSERT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(secondSave);
        posted = Psql("select \"ScrBilID\" is not null, \"ScrVouID\" is not null from \"StcReconcilement\" where "
                      "\"ScrID\" = " +
                      std::to_string(count));
        const std::string id = std::to_string(count);
        header = Psql("select \"ScrName\", \"ScrAccount\", \"ScrWarehouse\", \"ScrJournal\" is not null, \"ScrMunNumber\" from "
                      "\"StcReconcilement\" where \"ScrID\" = " +
                      id);
        adjustment = Psql("select b.\"BilMuniment\", i.\"BtmElement\", i.\"BtmDebit\", i.\"BtmCredit\" from "
                          "\"StcReconcilement\" r join \"Bills\" b on b.\"BilID\" = r.\"ScrBilID\" join "
                          "\"BilItems\" i on i.\"BtmMaster\" = b.\"BilID\" where r.\"ScrID\" = " +
                          id);
        voucher = Psql("select i.\"ItmAccount\", i.\"ItmCurDebit\", i.\"ItmCurCredit\" from \"StcReconcilement\" r "
                       "join \"VouItems\" i on i.\"ItmMaster\" = r.\"ScrVouID\" where r.\"ScrID\" = " +
                       id + " order by i.\"ItmCurDebit\" desc");
        stockAfterPost = Psql("select sum(\"BtmDebit\" - \"BtmCredit\") from \"BilItems\" where \"BtmElement\" = " +
                              std::to_string(data.Material));
        form->GoToID(iwCurrent);
        vqetest::WalkSettle();
        reopened = {SdcCell(*sheet.QntCol, 0), SdcCell(*result.DiffQntCol, 0), SdcCell(*result.TotalCol, 0)};

        // Deleted once its question is answered yes.
        // The firm allows deleting documents, as its administrator sets it.
        const stpwtest::TFirmOption allowDelete("aoptMunAllowDelete", "True");
        auto yes = std::make_shared<stpwtest::TYesBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(yes);
        form->Delete();
        vqetest::WalkSettle();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer.Boxer);
        afterDelete = Psql("select (select count(*) from \"StcReconcilement\"), (select count(*) from "
                           "\"SrtmMaterials\"), (select count(*) from \"SrecMaterials\"), (select count(*) from "
                           "\"Bills\"), (select sum(\"BtmDebit\" - \"BtmCredit\") from \"BilItems\")");
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(firstSave, std::vector<std::string>{}) << "the count saved without a message";
    EXPECT_EQ(secondSave, std::vector<std::string>{}) << "the reconciled count saved without a message";
    EXPECT_EQ(unit, data.Unit) << "the material's unit came with it";
    EXPECT_EQ(counted, c.CountedCaption);
    EXPECT_EQ(book, c.BookCaption);
    EXPECT_EQ(reconciled,
              (std::vector<Currency>{Currency(7), Currency(10), Currency(-3), Currency(115), Currency(-345)}))
        << "counted, on the books, the difference, the retail price and its value";
    EXPECT_EQ(posted, "t|t\n") << "the bill and voucher ids on the count";
    EXPECT_EQ(stockAfterPost, "7.0000\n") << "the 3 short went out";
    EXPECT_EQ(reopened, (std::vector<Currency>{Currency(7), Currency(-3), Currency(-345)})) << "read back";
    ASSERT_NE(count, 0);

    const auto n = [](Int64 vID) { return std::to_string(vID); };
    const std::string kind = Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'stcReconcilement'");
    EXPECT_EQ(header, "جرد المستودع الرئيسي آخر الشهر|" + n(differences) + "|" + n(data.Warehouse) + "|t|1\n")
        << "the first count of its kind, numbered from its counter";
    EXPECT_EQ(adjustment, kind + "|" + n(data.Material) + "|0.0000|3.0000\n") << "one line taking the 3 out";
    EXPECT_EQ(voucher, n(differences) + "|345.0000|0.0000\n" + n(data.StockAccount) + "|0.0000|345.0000\n")
        << "the shortage charged to the count's account against the kind's raw account";
    EXPECT_EQ(afterDelete, "0|0|0|1|10.0000\n")
        << "the count, its lines, its bill and voucher gone; the opening stock alone";
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugDocumentsCountTest,
                         ::testing::Values(TsdcCase{"", true, "rtl", "الكمية المجرودة", "الكمية الدفترية"},
                                           TsdcCase{"English", false, "ltr", "Counted quantity", "Book quantity"}),
                         stpwtest::CaseSuffix<TsdcCase>);

} // namespace
