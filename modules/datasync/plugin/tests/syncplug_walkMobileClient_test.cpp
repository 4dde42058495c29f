// The mobile devices on a new firm in the client, as its first administrator
// meets them, in Arabic right to left and English left to right: two bill
// handsets and a query handset have registered themselves and the first has
// uploaded the day's bills (the handsets' own writing, done here by psql as
// they would); the user opens the four devices' cards under "جوال", edits
// the first bill device (two privileges and a fast bill), copies its
// settings and pastes them into the second, opens the connection data and
// the report settings from the card, then browses the day's mobile bills
// and clicks "تزامن"; every screen pictured and showing no key.

#include "modules/datasync/plugin/EditDeviceReport.h"
#include "modules/datasync/plugin/EditMobileDevice.h"
#include "modules/datasync/plugin/MobileDevicesCard.h"
#include "modules/datasync/plugin/dasMobileData.h"
#include "modules/datasync/plugin/vqssConnectionParams.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/tests/vqeWalkTyping.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One run of the walk. The language is what the client starts with, RightToLeft is what each
// recorded form must then report, and Suffix ends both the picture names and the test instance's
// name, so the two runs keep their results apart.
struct TmcwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

// What was read from a form while it was open. It holds plain copies and no reference to the form,
// because the checks on it come after RunClient has returned and the forms are closed.
struct TmcwScreen {
    std::string Name, Picture;
    std::vector<std::string> Keys;
    bool RightToLeft = false;
};

// Puts the scripted boxer in for the life of the object. The destructor sets null and not the
// boxer that was there before, so two of these scopes cannot be nested.
struct TmcwBoxerScope {
    explicit TmcwBoxerScope(std::shared_ptr<IMsgBoxer> vBoxer) { prmClasses::MsgBox()->SetMsgBoxer(std::move(vBoxer)); }
    ~TmcwBoxerScope() { prmClasses::MsgBox()->SetMsgBoxer(nullptr); }
};

class TsyncplugMobileWalkTest : public ::testing::TestWithParam<TmcwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
    // Takes alignment, visible keys and picture in one go, so the form must still be open. The
    // name "card" in the right-to-left run gives the picture name "syncplug-mobile-card-rtl".
    TmcwScreen Shot(TCustomForm& vForm, const std::string& vName) {
        TmcwScreen screen;
        screen.Name = vName;
        screen.RightToLeft = vForm.UseRightToLeftAlignment();
        screen.Keys = stpwtest::KeysShown(vForm);
        screen.Picture = stpwtest::Picture(vForm, "syncplug-mobile-" + vName + "-" + GetParam().Suffix);
        return screen;
    }
};

// Finds a link by its caption in the running language: the Arabic text goes through prmLangs::_
// first, so the same call serves both runs. The first match is returned, or null when no link
// carries the caption.
TToolLink* McwLink(TprmLinkOwner& vForm, const std::string& vCaption) {
    for (TControl* control : vForm.Links())
        if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Caption() == prmLangs::_(vCaption))
            return link;
    return nullptr;
}

} // namespace

// The walk inside RunClient mostly records, into locals caught by reference, and the expectations
// follow once the client has ended. An ASSERT inside the lambda leaves only the lambda, so the
// expectations below still run and report what is missing.
TEST_P(TsyncplugMobileWalkTest, BillDevicesAreConfiguredCopiedAndTheirDaysBillsBrowsedAndSynced) {
    const TmcwCase& c = GetParam();
    // Named objects, so that language and agents last until the test ends; as temporaries they
    // would be gone before the client starts.
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    std::vector<TmcwScreen> screens;
    std::vector<std::string> kinds;
    std::vector<Integer> listed;
    Integer browsed = 0, afterSync = 0;
    bool reportOpened = false, connectionOpened = false;
    std::string syncError;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        // The handsets register and upload as the mobile application does.
        Psql("insert into \"MobileDevices\" (\"MbdvID\", \"MbdvGuid\", \"MbdvName\", \"MbdvDeviceID\", \"MbdvDeviceInfo\", "
             "\"MbdvDeviceUserName\") values (2147483001, 'BillDevice', 'مندوب جدة', 'a1', 'SM-A52', 'salesman1'), "
             "(2147483002, 'BillDevice', 'مندوب مكة', 'a2', 'SM-A53', 'salesman2'), (2147483003, 'QueryDevice', "
             "'استعلام المخزون', 'q1', 'iPhone 15', 'stock')");
        // Three uploads of the first device, two sales and a return, dated by current_date so that
        // they count as today's whenever the test runs. They are the 3 rows expected in the
        // browser before and after the run.
        Psql("insert into \"MobileData\" (\"MbdtGuid\", \"MbdtDevice\", \"MbdtTotal\", \"MbdtCount\", \"MbdtDoc\", "
             "\"MbdtNumberID\", \"MbdtCreateDate\") values ('Sale', 2147483001, 1000.0000, 2, 'D-1', 'A-1', "
             "current_date + time '08:00'), ('Sale', 2147483001, 150.0000, 1, 'D-2', 'A-2', current_date + time "
             "'09:30'), ('RetSale', 2147483001, 115.0000, 1, 'D-3', 'A-3', current_date + time '10:00')");
        const TmcwBoxerScope boxing(boxer);
        // The order of the seeds fixes the order of the two result lists: one query device, two
        // bill devices, then no ERP and no web device, which gives 1, 2, 0, 0.
        for (const char* seed : {"QueryDevicesCard", "BillDevicesCard", "ERPDevicesCard", "WebDevicesCard"}) {
            SCOPED_TRACE(seed);
            auto* card =
                dynamic_cast<TMobileDevicesCardForm*>(vqetest::OpenScreen(main, seed, "TMobileDevicesCardForm"));
            ASSERT_NE(card, nullptr) << "the card opened from the menu";
            kinds.push_back(card->DeviceGuid());
            listed.push_back(card->DataGrid.RowCount());
            // Only the bill devices' card goes on to the editors; the other three are counted and
            // closed here.
            if (std::string(seed) != "BillDevicesCard") {
                card->Close();
                vqetest::WalkSettle();
                continue;
            }
            screens.push_back(Shot(*card, "card"));
            // The first device: Sale and RetSale, a fast bill; its settings copied.
            card->DataGrid.SetCurRow(0);
            // The handler is handed over before the click that opens the editor, since the editor
            // is answered from within it, by setting the modal result.
            stpwtest::OnModal<TEditBillDeviceForm>("the bill device editor", [&](TEditBillDeviceForm& vEditor) {
                vEditor.RulesList.Items()->SetChecked(std::string("Sale"), true);
                vEditor.RulesList.Items()->SetChecked(std::string("RetSale"), true);
                // The second page is turned up for the picture only; the first is brought back
                // before the check box and the copy link are clicked.
                vEditor.PageControl.SetPageIndex(1);
                screens.push_back(Shot(vEditor, "bill-editor"));
                vEditor.PageControl.SetPageIndex(0);
                // A click toggles the box. The device was inserted without settings, so one click
                // must leave the fast bill on, as the stored data is asked to show below.
                vqetest::ClickOn(vEditor.FastBillsChk);
                // Copied after the ticks and before the editor closes, so that the copy carries
                // them. Were the link not found, the comparison of the two devices' stored data
                // would show it.
                if (TToolLink* copy = McwLink(vEditor, "نسخ الاعدادات")) vqetest::ClickOn(*copy);
                vEditor.SetModalResult(mrOk);
            });
            vqetest::ClickOn(*McwLink(*card, "تعديل"));
            vqetest::WalkSettle();
            // The second device takes them.
            card->DataGrid.SetCurRow(1);
            stpwtest::OnModal<TEditBillDeviceForm>("the second device's editor", [&](TEditBillDeviceForm& vEditor) {
                if (TToolLink* paste = McwLink(vEditor, "لصق الاعدادات")) vqetest::ClickOn(*paste);
                vEditor.SetModalResult(mrOk);
            });
            vqetest::ClickOn(*McwLink(*card, "تعديل"));
            vqetest::WalkSettle();
            // Cancelled, as the dialog is only looked at. The flag is set inside the handler, so
            // it stays false if the link opens nothing.
            stpwtest::OnModal<TvqssConnectionParamsForm>("the connection data", [&](TvqssConnectionParamsForm& vForm) {
                connectionOpened = true;
                screens.push_back(Shot(vForm, "connection"));
                vForm.SetModalResult(mrCancel);
            });
            vqetest::ClickOn(*McwLink(*card, "بيانات الاتصال"));
            vqetest::WalkSettle();
            stpwtest::OnModal<TEditDeviceReportForm>("the report settings", [&](TEditDeviceReportForm& vForm) {
                reportOpened = true;
                screens.push_back(Shot(vForm, "report"));
                vForm.SetModalResult(mrCancel);
            });
            vqetest::ClickOn(*McwLink(*card, "خيارات التقرير"));
            vqetest::WalkSettle();
            card->Close();
            vqetest::WalkSettle();
        }
        auto* bills = dynamic_cast<TdasMobileDataForm*>(vqetest::OpenScreen(main, "MobileBills", "TdasMobileDataForm"));
        ASSERT_NE(bills, nullptr) << "the mobile bills opened from the menu";
        browsed = bills->vqfxDataGrid.RowCount();
        screens.push_back(Shot(*bills, "bills"));
        TToolLink* sync = McwLink(*bills, "تزامن");
        ASSERT_NE(sync, nullptr);
        // The devices were given no bill kinds: the run fails, and the user reads why.
        Application()->OnException = [&](std::exception_ptr vError) {
            // An exception_ptr gives no access to its text; throwing it again and catching it is
            // the way to read what().
            try {
                std::rethrow_exception(vError);
            } catch (const std::exception& E) {
                syncError = E.what();
            }
        };
        vqetest::ClickOn(*sync);
        vqetest::WalkSettle();
        // The handler writes to a local of this test, so it is taken off as soon as the click has
        // been dealt with.
        Application()->OnException = nullptr;
        afterSync = bills->vqfxDataGrid.RowCount();
        bills->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(kinds, (std::vector<std::string>{"QueryDevice", "BillDevice", "ERPDevice", "WEBDevice"}));
    EXPECT_EQ(listed, (std::vector<Integer>{1, 2, 0, 0}));
    const std::string first = Psql("select \"MbdvData\" from \"MobileDevices\" where \"MbdvID\" = 2147483001");
    TvqfxDeviceData settings;
    settings.SetJSONString(first);
    EXPECT_EQ(settings.Rules(), "Sale RetSale") << first;
    EXPECT_TRUE(settings.FastBills()) << first;
    EXPECT_EQ(Psql("select \"MbdvData\" from \"MobileDevices\" where \"MbdvID\" = 2147483002"), first)
        << "the pasted settings";
    // The text from psql ends with a newline, hence the one expected here. In the comparison of
    // the stored settings above both sides carry it.
    EXPECT_EQ(Psql("select \"MbdvName\" from \"MobileDevices\" where \"MbdvID\" = 2147483002"), "مندوب مكة\n");
    EXPECT_TRUE(connectionOpened);
    EXPECT_TRUE(reportOpened);
    EXPECT_EQ(browsed, 3) << "the day's uploads";
    EXPECT_EQ(afterSync, 3) << "listed again after the run";
    EXPECT_NE(syncError.find("names no bill kind for Sale"), std::string::npos) << syncError;
    for (const TmcwScreen& screen : screens) {
        SCOPED_TRACE(screen.Name);
        EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
        EXPECT_EQ(screen.Keys, std::vector<std::string>{});
        EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
    }
    // The loop above would pass on a walk that broke off early, so the number is checked too:
    // card, bill editor, connection, report and bills.
    EXPECT_EQ(screens.size(), 5u);
}

// GoogleTest takes the suffix as part of the test's name, so each must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, TsyncplugMobileWalkTest,
                         ::testing::Values(TmcwCase{"", true, "rtl"}, TmcwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TmcwCase>& Info) { return std::string(Info.param.Suffix); });
