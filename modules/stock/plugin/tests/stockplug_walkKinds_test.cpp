// The document kinds of a new firm in the client, in this process, as a new
// administrator meets them: the firm database its first start makes, the
// client's whole start-up with every plug-in beside the program, and the main
// window in the language of the local option (Arabic right to left, English
// left to right). The first log-in made the day's kinds of both modules; the
// reference data of a first sale is typed into the stock menu's cards. The
// stock kinds screen opens from the stock menu's tools group: a sale return,
// a transfer, a stocktaking kind and a bills' payment kind are added there by
// typing in its dialog, the last one renamed, its settings page pictured, and
// deleted; the sale kind's settings dialog shows its pages, where the price
// list is chosen and "prices include tax" is ticked by a click, and OK saves
// them. The sale kind's entry then opens a new bill whose typed line takes
// that price with the tax inside it; once saved, the sale kind cannot be
// deleted, and the screen says why in the user's language. The services and
// accounting kinds screens open from their menus. psql reads the kinds back.
#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/screens/vqeManageMuniments.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMuniments.h"

#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>

#include <set>
#include <string>
#include <vector>

namespace {

struct TSkwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

// Answers every question with Yes, keeping what it was asked.
class TSkwYesBoxer : public IMsgBoxer {
public:
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Messages.push_back(Msg);
        return mrYes;
    }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::vector<std::string> Messages;
};

// Whether a picture holds more than a plain background.
bool SkwNotBlank(const QImage& vImage) {
    if (vImage.isNull()) return false;
    std::set<QRgb> colours;
    for (int y = 0; y < vImage.height(); y += 4)
        for (int x = 0; x < vImage.width(); x += 4)
            colours.insert(vImage.pixel(x, y));
    return colours.size() > 8;
}

// Whether a shown text is a message key that was never translated.
bool SkwIsKey(const std::string& vText) {
    return vText.find("Muniment.") != std::string::npos || vText.rfind("msg", 0) == 0 ||
           vText.find("ID_") != std::string::npos;
}

class TstockplugKindsWalkTest : public ::testing::TestWithParam<TSkwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    // The kinds screen of the menu entry vSeed, opened by the entry's click.
    TvqeKindsForm* OpenKinds(TvqeMainForm& vMain, const std::string& vSeed) {
        TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), vSeed);
        EXPECT_NE(entry, nullptr) << vSeed << " is on the menu";
        if (entry == nullptr) return nullptr;
        entry->Click();
        vqetest::WalkSettle();
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TvqeKindsForm*>(Application()->Forms(i));
                form != nullptr && form->Visible() && form->GetSeedItem() != nullptr &&
                form->GetSeedItem()->Name() == vSeed)
                return form;
        ADD_FAILURE() << vSeed << " opened no kinds screen";
        return nullptr;
    }

    // A kind added in the screen's dialog; with vPicture, the dialog is
    // pictured and its direction and caption checked before its OK.
    void AddKind(TvqeKindsForm& vKinds, const std::string& vGuid, const std::string& vName, const std::string& vNumber,
                 const std::string& vPicture = {}) {
        const auto look = [&](TvqeKindEditForm& Dialog) {
            EXPECT_TRUE(SkwNotBlank(QImage(QString::fromStdString(stpwtest::Picture(Dialog, vPicture)))));
            EXPECT_EQ(Dialog.UseRightToLeftAlignment(), GetParam().RightToLeft);
            EXPECT_EQ(Dialog.Caption(), prmLangs::_("نوع المستند"));
        };
        const bool shown = vPicture.empty() ? stpwtest::AddKindInDialog(vKinds, vGuid, vName, vNumber)
                                            : stpwtest::AddKindInDialog(vKinds, vGuid, vName, vNumber, look);
        EXPECT_TRUE(shown) << "the new kind's dialog showed";
    }

    // What the kind's settings dialog showed; vAct works its pages before OK
    // (or Cancel when it is empty).
    struct TShownProps {
        bool Shown = false;
        std::vector<std::string> Pages, Tabs;
        bool RightToLeft = false;
    };
    TShownProps WorkProperties(TvqeKindsForm& vKinds, const std::string& vPicture,
                               const std::function<void(TvqeMunPropsForm&)>& vAct) {
        TShownProps shown;
        QElapsedTimer waiting;
        waiting.start();
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<TvqeMunPropsForm*>(TCustomForm::FormOfWidget(QApplication::activeModalWidget()));
            if (dialog == nullptr) {
                if (waiting.elapsed() > 20000) answer.stop();
                return;
            }
            answer.stop();
            shown.Shown = true;
            shown.RightToLeft = dialog->UseRightToLeftAlignment();
            TprmPageControl* pages = dialog->PageControl();
            for (TCustomMunForm* page : dialog->Pages())
                shown.Pages.push_back(page->ClassName());
            for (Integer i = 0; i < pages->Items().Count(); ++i) {
                shown.Tabs.push_back(pages->Items().Items(i)->Caption());
                pages->SetPageIndex(i);
                vqetest::WalkSettle();
                const std::string file = stpwtest::Picture(*dialog, vPicture + std::to_string(i));
                EXPECT_TRUE(SkwNotBlank(QImage(QString::fromStdString(file)))) << shown.Tabs.back();
            }
            if (vAct) vAct(*dialog);
            dialog->SetModalResult(vAct ? mrOk : mrCancel);
        });
        answer.start(20);
        vKinds.PropsBtn.Click();
        while (answer.isActive())
            vqetest::WalkSettle();
        vqetest::WalkSettle();
        return shown;
    }

    // The page of the dialog of that class.
    static TCustomMunForm* Page(TvqeMunPropsForm& vDialog, const std::string& vClass) {
        for (TCustomMunForm* page : vDialog.Pages())
            if (page->ClassName() == vClass) return page;
        return nullptr;
    }

    // The screen's looks: direction, its seed's caption in the user's language, a
    // picture that is not blank and no untranslated key.
    void LookAt(TvqeKindsForm& vKinds, const std::string& vPicture, const std::string& vCaption) {
        SCOPED_TRACE(vPicture);
        EXPECT_EQ(vKinds.UseRightToLeftAlignment(), GetParam().RightToLeft);
        EXPECT_EQ(vKinds.Caption(), prmLangs::_(vCaption));
        if (!GetParam().RightToLeft) {
            EXPECT_NE(vKinds.Caption(), vCaption) << "shown in English";
        }
        EXPECT_TRUE(SkwNotBlank(QImage(QString::fromStdString(stpwtest::Picture(vKinds, vPicture)))));
        for (TButton* button : {&vKinds.NewBtn, &vKinds.PropsBtn, &vKinds.EditBtn, &vKinds.DeleteBtn, &vKinds.CloseBtn})
            EXPECT_FALSE(SkwIsKey(button->Caption()) || button->Caption().empty()) << button->Name();
        for (Integer i = 0; i < vKinds.KindsList.Items()->Count(); ++i)
            EXPECT_FALSE(SkwIsKey(vKinds.KindsList.Items()->Items(i)->Text())) << vKinds.KindsList.Items()->Items(i)->Text();
    }

    std::string MunID(const std::string& vGuid) {
        return Sql("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = '" + vGuid + "'");
    }
};

TEST_P(TstockplugKindsWalkTest, KindsAreAddedSetUpRenamedAndDeletedFromTheirScreensAndTheNextBillTakesTheSettings) {
    const TSkwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    stpwtest::TFirstSaleData data;
    TShownProps saleProps, payProps;
    std::vector<std::string> refusal;
    Int64 bill = 0;
    double linePrice = 0;
    std::string renamed;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        // The reference data a firm keeps before its first bill, typed into its cards.
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        const std::string sale = MunID("SaleBill");
        ASSERT_FALSE(sale.empty()) << "the first log-in made the sale kind";
        TvqeKindsForm* kinds = OpenKinds(main, "StcKinds");
        ASSERT_NE(kinds, nullptr);
        LookAt(*kinds, std::string("stockplug-kinds-") + c.Suffix, "انواع مستندات المخزون");

        // A sale return, a transfer and a stocktaking kind beside the first ones, and a bills' payment kind.
        AddKind(*kinds, "RetSaleBill", "مرتجع مبيعات فرع جدة", "7", std::string("stockplug-kind-new-") + c.Suffix);
        AddKind(*kinds, "TransBill", "مناقلة الى فرع جدة", "8");
        AddKind(*kinds, "stcReconcilement", "جرد نهاية السنة", "9");
        AddKind(*kinds, "BillPay", "تسديد", "10");
        // The one typed in: the firm's first log-in made one already.
        const std::string pay = Sql("select max(\"MunID\") from \"Muniments\" where \"MunGuid\" = 'BillPay'");
        ASSERT_FALSE(pay.empty());
        kinds->KindsList.SetSelectedTag(std::stoi(pay));
        vqetest::OnDialog<TvqeKindEditForm>([](TvqeKindEditForm& Dialog) {
            EXPECT_FALSE(Dialog.ClassBox.Enabled()) << "a kind keeps its class";
            Dialog.NameEdit.SetText("");
            prmCtrlsTest::TypeText(Dialog.NameEdit, QString::fromStdString("تسديد فواتير الموردين"));
            Dialog.OKBtn.Click();
            if (Dialog.Visible() && Dialog.ModalResult() != mrOk) {
                ADD_FAILURE() << "the kind's dialog refused its OK";
                Dialog.SetModalResult(mrCancel);
            }
        });
        kinds->EditBtn.Click();
        vqetest::WalkSettle();
        renamed = Sql("select \"MunName\" || '|' || \"MunNumber\" from \"Muniments\" where \"MunID\" = " + pay);
        kinds->KindsList.SetSelectedTag(std::stoi(pay));
        payProps = WorkProperties(*kinds, std::string("stockplug-kind-pay-page-") + c.Suffix, nullptr);

        // The sale kind's pages: the price list chosen, prices with tax inside them ticked.
        kinds->KindsList.SetSelectedTag(std::stoi(sale));
        saleProps = WorkProperties(*kinds, std::string("stockplug-kind-sale-page-") + c.Suffix,
                                   [&data](TvqeMunPropsForm& Dialog) {
                                       TCustomMunForm* bills = Page(Dialog, "TBillsMunPropsForm");
                                       ASSERT_NE(bills, nullptr);
                                       Dialog.PageControl()->SetPageIndex(0);
                                       vqetest::WalkSettle();
                                       auto* price = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*bills, "PriceEdit"));
                                       auto* taxPrice = stpwtest::Named(*bills, "TaxPriceChk");
                                       ASSERT_TRUE(price != nullptr && taxPrice != nullptr);
                                       price->SetData(data.Retail);
                                       vqetest::ClickOn(*taxPrice);
                                       auto* accounts = Page(Dialog, "TBillAccountsMunPropsForm");
                                       ASSERT_NE(accounts, nullptr);
                                       auto* tax = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*accounts, "AccTaxEdit"));
                                       ASSERT_NE(tax, nullptr);
                                       tax->SetData(data.TaxAccount);
                                   });

        // The next sale bill takes the price list and the tax inside the price.
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        const Integer customer = vqaClasses::SpeedInsertAccount(*accounts, "مؤسسة النخيل للتجارة", "1201", 0, 0, false);
        ASSERT_NE(customer, 0);
        TstcBilMunimentForm* form = stpwtest::OpenBillScreen(main, "SaleBill");
        ASSERT_NE(form, nullptr);
        form->New();
        vqetest::WalkSettle();
        auto* account = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "AccEdit"));
        auto* warehouse = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "WarehouseEdit"));
        ASSERT_TRUE(account != nullptr && warehouse != nullptr);
        account->SetData(customer);
        warehouse->SetData(data.Warehouse);
        vqetest::WalkSettle();
        TstcBilItemsGrid& grid = *form->ItemsGrid();
        grid.SetBilWarehouse(static_cast<Integer>(data.Warehouse));
        stpwtest::TypeCell(grid, 0, *grid.BtmElementCol, "101");
        stpwtest::TypeCell(grid, 0, *grid.QntCol, "2");
        grid.SetActiveRow(0);
        linePrice = grid.PriceCol != nullptr ? grid.PriceCol->AsDouble() : 0;
        form->PostDBMessage(TprmDBForm::CM_DBPOST);
        vqetest::WalkSettle();
        bill = form->DBState() == dbsBrowse ? form->ID() : 0;
        if (form->DBState() != dbsBrowse) (void)form->Cancel();
        form->Close();
        vqetest::WalkSettle();

        // The sale kind has a document now: its deletion is refused, with the reason.
        kinds = OpenKinds(main, "StcKinds");
        ASSERT_NE(kinds, nullptr);
        const size_t before = Boxer.Boxer->Messages.size();
        kinds->KindsList.SetSelectedTag(std::stoi(sale));
        kinds->DeleteBtn.Click();
        vqetest::WalkSettle();
        refusal.assign(Boxer.Boxer->Messages.begin() + static_cast<std::ptrdiff_t>(before),
                       Boxer.Boxer->Messages.end());
        // The bills' payment kind has none: asked, and deleted.
        auto yes = std::make_shared<TSkwYesBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(yes);
        kinds->KindsList.SetSelectedTag(std::stoi(pay));
        kinds->DeleteBtn.Click();
        vqetest::WalkSettle();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer.Boxer);
        EXPECT_EQ(yes->Messages.size(), 1u) << "the deletion was asked once";
        kinds->Close();
        vqetest::WalkSettle();

        // The services and accounting kinds screens.
        const struct {
            const char* Seed;
            const char* Picture;
            const char* Caption;
        } others[] = {{"SrvKinds", "stockplug-kinds-services-", "انواع مستندات الخدمات"},
                      {"AccKinds", "stockplug-kinds-accounting-", "انواع المستندات المحاسبية"}};
        for (const auto& other : others) {
            TvqeKindsForm* screen = OpenKinds(main, other.Seed);
            ASSERT_NE(screen, nullptr);
            LookAt(*screen, std::string(other.Picture) + c.Suffix, other.Caption);
            screen->Close();
            vqetest::WalkSettle();
        }
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";

    // The first kinds of both modules, each once, named in the client's language.
    EXPECT_EQ(Psql("select string_agg(g, ',' order by g) from (select \"MunGuid\" as g from \"Muniments\" where "
                   "\"MunName\" <> '' and \"MunGuid\" in ('SaleBill', 'BuyBill', 'OpenBill', 'RetBuyBill', 'ProdBill', "
                   "'SaleDebitNote', 'SaleCreditNote', 'Vouchers', 'DebitPayments', 'CreditPayments', 'CashVouchers', "
                   "'CurExchanges', 'CurDiffVouchers', 'BranchVoucher') group by 1 having count(*) = 1) as once"),
              "BranchVoucher,BuyBill,CashVouchers,CreditPayments,CurDiffVouchers,CurExchanges,DebitPayments,OpenBill,"
              "ProdBill,RetBuyBill,SaleBill,SaleCreditNote,SaleDebitNote,Vouchers\n");
    EXPECT_EQ(Psql("select \"MunName\" from \"Muniments\" where \"MunGuid\" = 'SaleBill'"),
              prmLangs::_("msgMuniment.SaleBill") + "\n");
    // Two of each added class: the first one and the one typed in.
    EXPECT_EQ(Psql("select \"MunGuid\" || '|' || \"MunName\" || '|' || \"MunNumber\" from \"Muniments\" where "
                   "\"MunNumber\" in (7, 8, 9) order by \"MunNumber\""),
              "RetSaleBill|مرتجع مبيعات فرع جدة|7\nTransBill|مناقلة الى فرع جدة|8\nstcReconcilement|جرد نهاية السنة|9\n");
    EXPECT_EQ(Psql("select count(*) from \"Muniments\" where \"MunGuid\" in ('RetSaleBill', 'TransBill', "
                   "'stcReconcilement')"),
              "6\n");
    // The bills' payment kind: renamed, its page shown, then deleted.
    EXPECT_EQ(renamed, "تسديد فواتير الموردين|10");
    EXPECT_EQ(payProps.Pages, (std::vector<std::string>{"TBillsPayMunPropsForm", "TvqePrintMunPropsForm"}));
    EXPECT_EQ(Psql("select count(*), count(*) filter (where \"MunNumber\" = 10) from \"Muniments\" where "
                   "\"MunGuid\" = 'BillPay'"),
              "1|0\n")
        << "the one typed in is gone, the first log-in's one is left";
    // The sale kind's pages, in the dialog's direction, with translated tabs.
    EXPECT_TRUE(saleProps.Shown);
    EXPECT_EQ(saleProps.RightToLeft, c.RightToLeft);
    EXPECT_EQ(saleProps.Pages, (std::vector<std::string>{"TBillsMunPropsForm", "TBillAccountsMunPropsForm",
                                                         "TBillPaymentsMunPropsForm", "TvqePrintMunPropsForm"}));
    for (const std::string& tab : saleProps.Tabs)
        EXPECT_FALSE(tab.empty() || SkwIsKey(tab)) << tab;
    // Saved with the kind, and taken by the next bill.
    EXPECT_EQ(Psql("select position('TaxPrice = True' in \"MunOptions\") > 0, position('Price = " +
                   std::to_string(data.Retail) + "' in \"MunOptions\") > 0, position('AccTax = " +
                   std::to_string(data.TaxAccount) +
                   "' in \"MunOptions\") > 0 from \"Muniments\" where \"MunGuid\" = 'SaleBill'"),
              "t|t|t\n");
    ASSERT_NE(bill, 0) << "the bill was saved";
    // 115 of the price list with 15 % inside it: 100 before the tax, 15 of tax a piece.
    EXPECT_DOUBLE_EQ(linePrice, 100) << "the line took the kind's price list, tax inside";
    EXPECT_EQ(Psql("select \"BtmPrice\", abs(\"BtmTax\") from \"BilItems\" where \"BtmMaster\" = " +
                   std::to_string(bill)),
              "100|30.0000\n");
    // The refusal, in the user's language, naming the kind.
    ASSERT_EQ(refusal.size(), 1u) << ::testing::PrintToString(refusal);
    EXPECT_EQ(refusal[0].rfind(prmLangs::_(vqeManageMuniments::MsgHasDocuments), 0), 0u) << refusal[0];
    EXPECT_NE(refusal[0].find(prmLangs::_("msgMuniment.SaleBill")), std::string::npos) << refusal[0];
    EXPECT_FALSE(SkwIsKey(refusal[0])) << refusal[0];
    EXPECT_EQ(Psql("select count(*) from \"Muniments\" where \"MunGuid\" = 'SaleBill'"), "1\n") << "still there";
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugKindsWalkTest,
                         ::testing::Values(TSkwCase{"", true, "rtl"}, TSkwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TSkwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
