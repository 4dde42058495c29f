// Drug track and trace as a new firm sets it up, in this process: the firm
// database the client's first start makes, the reference data typed into the
// stock menu's cards and a GTIN and a GLN descriptor typed into the
// descriptors card of the general cards. The stock menu's tools
// open the track-and-trace settings, where the descriptors, the start date
// and the warehouse's login are chosen and typed and saved; psql reads the
// stored settings (the password enciphered), and the screen opened again
// shows them. A sale typed on its screen is then sent from the answers
// screen: it carries no drug barcode, so the link keeps it as a bill without
// barcodes, which the screen lists; its row opens the bill. Both screens are
// pictured in Arabic (right to left) and English (left to right).
#include "modules/stock/plugin/stockplugTrace.h"
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugDescriptorsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/grids/stcGridsBonds.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsList.h"

#include "platform/toolkit/tkCustomEdit.h"

#include <gtest/gtest.h>

#include <QImage>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct TTrcCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

constexpr const char* trcGLN = "6281100000101";
constexpr const char* trcPass = "sfda-sécret-7";

class TstockplugTraceWalkTest : public ::testing::TestWithParam<TTrcCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
};

// The window the menu entry of vSeed opened, known by its class name vClass;
// nullptr when none did.
TCustomForm* OpenFromMenu(TvqeMainForm& vMain, const char* vSeed, const std::string& vClass) {
    TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), vSeed);
    EXPECT_NE(entry, nullptr) << vSeed << " has no entry";
    if (entry == nullptr) return nullptr;
    entry->Click();
    vqetest::WalkSettle();
    for (Integer i = Application()->FormCount() - 1; i >= 0; --i)
        if (Application()->Forms(i)->Visible() && Application()->Forms(i)->ClassName() == vClass)
            return Application()->Forms(i);
    ADD_FAILURE() << vSeed << " opened no " << vClass;
    return nullptr;
}

// The control of that name and class on vForm; a failure when there is none.
template <class T> T& Control(TCustomForm& vForm, const char* vName) {
    auto* control = dynamic_cast<T*>(stpwtest::Named(vForm, vName));
    if (control == nullptr) throw std::runtime_error(std::string("no control ") + vName);
    return *control;
}

// A combo box's choice by item name, and its change told as a pick tells it.
void Choose(TCustomForm& vForm, const char* vBox, const std::string& vName) {
    auto& box = Control<TprmComboBox>(vForm, vBox);
    box.SetSelectedName(vName);
    if (box.OnChange) box.OnChange();
    vqetest::WalkSettle();
}

// The keys shown in place of texts among the form's labels and vOthers.
std::vector<std::string> KeysShown(const TWinControl& vForm, const std::vector<std::string>& vOthers) {
    std::vector<std::string> texts = vOthers;
    stpwtest::LabelTexts(vForm, texts);
    std::vector<std::string> keys;
    for (const std::string& text : texts)
        if (text.empty() || stpwtest::LooksLikeAKey(text)) keys.push_back(text);
    return keys;
}

TEST_P(TstockplugTraceWalkTest, TheSettingsAreTypedAndSavedAndASaleIsSentAndListedFromTheMenu) {
    const TTrcCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    std::vector<std::string> keys;
    std::vector<std::string> pictures;
    std::string reread, shownCaption;
    Integer bondRows = -1;
    Int64 bill = 0, rowBill = 0, gtin = 0, gln = 0;
    bool opened = false;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const stpwtest::TFirstSaleData data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        // The drugs' GTIN and the parties' GLN, typed into the descriptors card.
        gtin = stpwtest::TypeDescriptor(main, "GTIN", "Text", {"Materials"});
        gln = stpwtest::TypeDescriptor(main, "GLN", "Text", {"Accounts"});
        ASSERT_TRUE(gtin != 0 && gln != 0);

        TCustomForm* settings = OpenFromMenu(main, stockplugTrace::SettingsSeed, "TstockplugTraceSettingsForm");
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->UseRightToLeftAlignment(), c.RightToLeft);
        shownCaption = settings->Caption();
        Choose(*settings, "GTINBox", std::to_string(gtin));
        Choose(*settings, "GLNBox", std::to_string(gln));
        Control<TprmDateEdit>(*settings, "StartDateEdit").SetAsDate(rtl::EncodeDate(2026, 12, 1));
        Choose(*settings, "WarehouseBox", std::to_string(data.Warehouse));
        stpwtest::TypeKeys(Control<TWinControl>(*settings, "WhrGLNEdit"), trcGLN);
        stpwtest::TypeKeys(Control<TWinControl>(*settings, "UserEdit"), "pharmacy-1");
        stpwtest::TypeKeys(Control<TWinControl>(*settings, "PassEdit"), trcPass);
        Control<TButton>(*settings, "SetLoginBtn").Click();
        vqetest::WalkSettle();
        EXPECT_EQ(Control<TprmListBox>(*settings, "LoginsList").Count(), 1);
        Control<TButton>(*settings, "SaveBtn").Click();
        vqetest::WalkSettle();
        keys = KeysShown(*settings, {settings->Caption(), Control<TButton>(*settings, "SetLoginBtn").Caption(),
                                     Control<TButton>(*settings, "DeleteLoginBtn").Caption(),
                                     Control<TButton>(*settings, "SaveBtn").Caption()});
        pictures.push_back(stpwtest::Picture(*settings, std::string("stockplug-trace-settings-") + c.Suffix));
        settings->Close();
        vqetest::WalkSettle();

        // Opened again, the screen shows what was saved; a login saved again without its password keeps it.
        settings = OpenFromMenu(main, stockplugTrace::SettingsSeed, "TstockplugTraceSettingsForm");
        ASSERT_NE(settings, nullptr);
        Choose(*settings, "WarehouseBox", std::to_string(data.Warehouse));
        const auto text = [&](const char* vName) { return Control<TCustomEdit>(*settings, vName).Text(); };
        reread = Control<TprmComboBox>(*settings, "GTINBox").SelectedName() + "|" +
                 Control<TprmComboBox>(*settings, "GLNBox").SelectedName() + "|" +
                 rtl::FormatDateTime("yyyy-mm-dd", Control<TprmDateEdit>(*settings, "StartDateEdit").AsDate()) +
                 "|" + text("WhrGLNEdit") + "|" + text("UserEdit") + "|" + text("PassEdit") + "|" +
                 std::to_string(Control<TprmListBox>(*settings, "LoginsList").Count());
        Control<TButton>(*settings, "SetLoginBtn").Click();
        Control<TButton>(*settings, "SaveBtn").Click();
        vqetest::WalkSettle();
        settings->Close();
        vqetest::WalkSettle();

        // A sale in the warehouse, sent from the answers screen.
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        const Integer customer = vqaClasses::SpeedInsertAccount(*accounts, "صيدلية الشفاء", "1203", 0, 0, false);
        const Integer saleID = std::stoi(Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'SaleBill'"));
        ASSERT_NE(stpwtest::PrepareSaleKind(saleID, static_cast<Integer>(data.Retail), data.TaxAccount), nullptr);
        TstcBilMunimentForm* sale = stpwtest::TypeSale(main, customer, "101", "1", data.Warehouse);
        ASSERT_NE(sale, nullptr) << ::testing::PrintToString(Boxer.Boxer->Messages);
        bill = sale->ID();
        sale->Close();
        vqetest::WalkSettle();

        TCustomForm* bonds = OpenFromMenu(main, stockplugTrace::BondsSeed, "TstockplugTraceBondsForm");
        ASSERT_NE(bonds, nullptr);
        EXPECT_EQ(bonds->UseRightToLeftAlignment(), c.RightToLeft);
        Choose(*bonds, "NameBox", "BILL.NOBARCODES");
        Control<TButton>(*bonds, "SyncBtn").Click();
        vqetest::WalkSettle();
        auto& grid = Control<TsfdaBondsGrid>(*bonds, "Grid");
        bondRows = grid.RowCount();
        if (bondRows > 0) rowBill = grid.Columns()->GetRowsTag(0);
        for (const std::string& key :
             KeysShown(*bonds, {bonds->Caption(), Control<TButton>(*bonds, "LoadBtn").Caption(),
                                Control<TButton>(*bonds, "SyncBtn").Caption(),
                                Control<TprmComboBox>(*bonds, "NameBox").Text()}))
            keys.push_back(key);
        for (Integer i = 0; i < grid.Columns()->Count(); ++i)
            if (stpwtest::LooksLikeAKey(grid.Columns()->Column(i)->Title()))
                keys.push_back(grid.Columns()->Column(i)->Title());
        pictures.push_back(stpwtest::Picture(*bonds, std::string("stockplug-trace-bonds-") + c.Suffix));
        // The row's indicator, clicked, opens its bill.
        if (bondRows > 0) {
            const TRect indicator = grid.IndicatorRect();
            const TRect row = grid.GetRowRect(0);
            const Integer x = (indicator.Left + indicator.Right) / 2, y = (row.Top + row.Bottom) / 2;
            grid.MouseDown(mbLeft, TShiftState{}, x, y);
            grid.MouseUp(mbLeft, TShiftState{}, x, y);
            vqetest::WalkSettle();
            TstcBilMunimentForm* shown = stpwtest::BillScreen();
            opened = shown != nullptr && shown->ID() == bill;
            if (shown != nullptr) shown->Close();
        }
        bonds->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(shownCaption, c.RightToLeft ? "اعدادات التتبع الدوائي" : "Drug track-and-trace settings");
    EXPECT_EQ(keys, std::vector<std::string>{}) << "no key shows in place of its text";
    for (const std::string& picture : pictures)
        EXPECT_TRUE(stpwtest::ShowsSomething(QImage(QString::fromStdString(picture)))) << picture;
    EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{}) << "no message was shown";

    // Stored once, the password enciphered; the screen showed it all again but the password.
    const std::string stored = Sql("select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'UserOption' and "
                                   "\"RegData\" = 0 and \"RegName\" = 'SFDASettings'");
    EXPECT_NE(stored.find(trcGLN), std::string::npos) << stored;
    EXPECT_NE(stored.find("pharmacy-1"), std::string::npos) << stored;
    EXPECT_EQ(stored.find(trcPass), std::string::npos) << "no password in the clear: " << stored;
    EXPECT_EQ(Psql("select concat_ws('|', \"RegValue\"::json->>'DscGTIN', \"RegValue\"::json->>'DscGLN') from "
                   "\"Registry\" where \"RegName\" = 'SFDASettings'"),
              std::to_string(gtin) + "|" + std::to_string(gln) + "\n");
    EXPECT_EQ(reread, std::to_string(gtin) + "|" + std::to_string(gln) + "|2026-12-01|" + trcGLN + "|pharmacy-1||1");
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"DscName\", \"DscTypeName\", \"DscGuids\"), ' ' order by "
                   "\"DscID\") from \"Descriptors\" where \"DscID\" in (" + std::to_string(gtin) + ", " +
                   std::to_string(gln) + ")"),
              "GTIN|Text|{Materials} GLN|Text|{Accounts}\n")
        << "the descriptors the card saved";
    EXPECT_EQ(Psql("select count(*) from \"Registry\" where \"RegName\" = 'SFDASettings'"), "1\n");

    // The sale was kept as a bill without barcodes and listed with its id.
    ASSERT_NE(bill, 0);
    EXPECT_EQ(Psql("select \"BndName\", coalesce(\"BndData\", '') from \"Bonds\" where \"BndGuid\" = 'SFDA' and "
                   "\"BndID\" = " +
                   std::to_string(bill)),
              "BILL.NOBARCODES|\n");
    EXPECT_EQ(bondRows, 1);
    EXPECT_EQ(rowBill, bill);
    EXPECT_TRUE(opened) << "the row's indicator opened its bill";
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugTraceWalkTest,
                         ::testing::Values(TTrcCase{"", true, "rtl"}, TTrcCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TTrcCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
