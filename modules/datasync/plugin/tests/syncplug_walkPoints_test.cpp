// The own points of sale on a new firm in the client, as its first
// administrator meets them, in Arabic right to left and English left to
// right: two points "vqtill" on loopback (127.0.0.2 and 127.0.0.3, each a
// Firebird database of its own behind a data server on one port) hold the
// sales of yesterday; the user defines both points and a third one on a host
// no name service knows on the points card (name, code, host), opens
// "تزامن نقاط فيلكور", where all three are listed and ticked, and clicks
// "تزامن": the third is logged "Data Not Found", the session summary opens
// on the new session with the two others' bills and their amounts; the bills review and the bills print then
// print those bills with the design shipped for the direction, every screen
// pictured and showing no key.

#include "modules/datasync/reports/dasReports.h"
#include "modules/datasync/plugin/VqePosesCard.h"
#include "modules/datasync/plugin/VqposSessionSummary.h"
#include "modules/datasync/plugin/vqposSync.h"
#include "modules/datasync/tests/vqposPointTesting.h"
#include "modules/datasync/syncers/vqfxSyncClasses.h"
#include "modules/datasync/plugin/tests/syncplugWalkScreens.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "core/dataserver/tests/vqdsServerTesting.h"
#include "core/dataserver/vqdsClients.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeReportForm.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/tests/vqeWalkTyping.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// One point: its Firebird server and database, and the data server in front of it.
struct TspwPoint {
    // Members are destroyed in reverse order, so the data server stops first, then the direct
    // connection closes, and the Firebird server they both use goes last. Keep Server declared
    // first.
    std::unique_ptr<kvctest::TFBServer> Server;
    std::unique_ptr<TkvcFBConnection> Direct;
    std::unique_ptr<vqdstest::THost> Host;
    std::string Address;
};

// vBills sales of yesterday at the point of code vCode, one line and one
// cash payment each, bill n of n * 11.5000.
void SpwOpen(TspwPoint& vPoint, const std::string& vAddress, const std::string& vCode, int vBills,
             const std::string& vPassword, const std::string& vPort) {
    // An empty vPassword keeps the login the Firebird server came up with, and an empty vPort
    // leaves the data server's port unset in its settings. The asserts in here return only from
    // this function, so a caller has to look at HasFatalFailure() before using the point.
    vPoint.Address = vAddress;
    vPoint.Server = std::make_unique<kvctest::TFBServer>(std::vector<kvctest::TFBAlias>{{"vqtill", "vqtill.fdb"}});
    ASSERT_TRUE(vPoint.Server->Ready());
    vPoint.Direct = rtl::New<TkvcFBConnection>();
    vPoint.Direct->SetHost("127.0.0.1");
    vPoint.Direct->SetPort(vPoint.Server->Port());
    vPoint.Direct->SetUserName("SYSDBA");
    vPoint.Direct->SetPassword(vPoint.Server->Password);
    // Host, port and login are set before this call because creating the database already needs
    // them. The resource is set afterwards, so that Connect() attaches to the file just made.
    vPoint.Direct->CreateDatabase(vPoint.Server->DatabasePath("vqtill.fdb"), false);
    vPoint.Direct->SetResource(vPoint.Server->DatabasePath("vqtill.fdb"));
    vPoint.Direct->Connect();
    for (const char* sql : vqpostest::PointSchema)
        vPoint.Direct->Execute(sql);
    // One Firebird block loops over the bills, and the names with a colon are its own variable n,
    // not parameters to bind. Bill 3 is dated 603 minutes before today's midnight, so 13:57
    // yesterday, and holds 3 pieces at 10.0000 with 4.5000 tax, 34.5000 in all. Numbers start at 1
    // in each database, so both points own a bill 1 and a bill 2 and the client has to keep them
    // apart by point.
    vPoint.Direct->Execute(
        "execute block as declare n integer = 1; begin while (n <= " + std::to_string(vBills) +
        ") do begin insert into \"Bills\" values (:n, dateadd(-(600 + :n) minute to cast('TODAY' as timestamp)), "
        "null, 1, 7, 1, 0, 0, 0, 0, 0, 1, :n * 10.0000, :n * 1.5000, :n * 11.5000, 0, 0, 0, 0, :n * 11.5000, "
        ":n * 11.5000, 0, :n * 11.5000, 0, 0, 0, 'بيع ' || :n); insert into \"BilItems\" values (100 + :n, :n, 41, "
        "'TEA-07', :n, 10.0000, :n * 11.5000, 0, 15.0000, :n * 1.5000, '', ''); insert into \"BilPayments\" values "
        "(100 + :n, :n, 0, false, :n * 11.5000, 0); n = n + 1; end end");
    // The second text is wrapped in std::string so that both list elements have one type; with a
    // bare literal the loop's list would not compile.
    for (const std::string& sql : {"insert into \"Registry\" values ('System', 0, 'PosCode', '" + vCode + "')",
                                   std::string("insert into \"Registry\" values ('System', 0, 'Currency', '0')")})
        vPoint.Direct->Execute(sql);
    // The client is given a single Firebird login for all points, so a later point takes over the
    // password of the first. The field is updated along with the user, to keep it equal to the
    // password in force.
    if (!vPassword.empty()) {
        // The points share one login.
        vPoint.Direct->Execute("alter user SYSDBA password '" + vPassword + "'");
        vPoint.Server->Password = vPassword;
    }
    // Each data server binds its own loopback address, which is what lets two of them listen on
    // the same port number. FBHost leads it to this point's Firebird server, written as host/port.
    vPoint.Host = std::make_unique<vqdstest::THost>("Bind=" + vAddress + (vPort.empty() ? "" : "\nPort=" + vPort) +
                                                    "\nFBHost=127.0.0.1/" + vPoint.Server->Port() + "\n");
    ASSERT_GT(vPoint.Host->Port, 0) << "the data server did not start";
}

class TsyncplugPointsWalkTest : public ::testing::TestWithParam<spwtest::TLanguageCase>,
                                protected stpwtest::TStockplugWalk {
protected:
    // A skip or a fatal failure here keeps the test body from running, but TearDown() still runs,
    // possibly with points that were never opened.
    void SetUp() override {
        KV_REQUIRE_PG();
        // The PDF checks read the text through this tool, so the test is skipped without it before
        // any server starts. The tool that makes page images is optional and looked for later.
        for (const char* tool : {"pdftotext"})
            if (!kvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        // The first point is opened with no password and no port given; the second then receives
        // the first one's actual values, so this order matters.
        SpwOpen(First, "127.0.0.2", "101", 3, {}, {});
        if (HasFatalFailure()) return;
        SpwOpen(Second, "127.0.0.3", "102", 2, First.Server->Password, std::to_string(First.Host->Port));
        if (HasFatalFailure()) return;
        // SetDataServerPort() below takes one port for all points, so a second server on another
        // port could not be reached by the sync.
        ASSERT_EQ(Second.Host->Port, First.Host->Port) << "the second data server did not start on the first one's port";
        vqdsClients::SetSecret(vqdstest::Secret);
        vqfxSyncClasses::SetFBLogin("SYSDBA", First.Server->Password);
        vqfxSyncClasses::SetDataServerPort(std::to_string(First.Host->Port));
        StartStockplugWalk();
    }
    // The client's pooled streams to each point are released while the data servers still exist,
    // since the points are destroyed only after this method. The Host check covers a SetUp() that
    // stopped early. Reading First's port is fine for either point, because Second is opened only
    // after First succeeded.
    void TearDown() override {
        EndStockplugWalk();
        for (const TspwPoint* point : {&First, &Second})
            if (point->Host) ClientStreamPooling().FreeClientStream(point->Address, std::to_string(First.Host->Port));
    }
    spwtest::TScreen Shot(TCustomForm& vForm, const std::string& vName) {
        return spwtest::Shot(vForm, "syncplug-points", vName, GetParam());
    }
    TspwPoint First, Second;
};

} // namespace

// The walk inside RunClient only collects what it sees, and the checks follow once it has
// returned. An ASSERT inside the lambda leaves just the lambda, so the checks below still run and
// report how far the walk came.
TEST_P(TsyncplugPointsWalkTest, TwoPointsDefinedOnLoopbackAreSyncedAndTheirBillsShownAndPrinted) {
    const spwtest::TLanguageCase& c = GetParam();
    // Lives until the end of the test, because the checks after the walk also call prmLangs::_ for
    // the captions they expect.
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const kvtest::TempDir folder;
    std::vector<spwtest::TScreen> screens;
    std::string menuCaption;
    std::vector<Int64> listed;
    std::string activePoses;
    std::string runLog;
    std::vector<Int64> sessions;
    Integer sessionBills = 0;
    std::vector<std::string> summaryNames;
    Currency allSales;
    struct TPrint {
        std::string Seed, Text;
        bool Printed = false;
    };
    std::vector<TPrint> prints;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        if (TTBCustomItem* menu = vqetest::WalkEntry(main.MenuBar()->Items(), "Syncplug")) menuCaption = menu->Caption();
        // The points card: two points, each its name, code and host.
        auto* card = dynamic_cast<TVqePosesCardForm*>(vqetest::OpenScreen(main, "VqePosesCard", "TVqePosesCardForm"));
        ASSERT_NE(card, nullptr) << "the points card opened from the menu";
        const struct {
            const char* Name;
            const char* Code;
            const TspwPoint* Point;
        } points[] = {{"فرع الملز", "101", &First}, {"فرع العليا", "102", &Second}};
        // The number written into the point's bills is read from the card after the save, so it
        // belongs to the record just stored. The update needs no where clause, as the database
        // holds this point's sales alone, and it has to happen before the sync reads them.
        for (const auto& point : points) {
            SCOPED_TRACE(point.Name);
            stpwtest::NewCard(*card, point.Name);
            stpwtest::TypeInto(*card, "CodeEdit", point.Code);
            stpwtest::TypeInto(*card, "HostEdit", point.Point->Address);
            ASSERT_TRUE(stpwtest::SaveCard(*card)) << "the point saved";
            // The point's own program learns its number with the master data; its sales carry it.
            point.Point->Direct->Execute("update \"Bills\" set \"SesPoint\" = " + std::to_string(card->ID()));
        }
        // A third point whose host no name service knows.
        stpwtest::NewCard(*card, "فرع النسيم");
        stpwtest::TypeInto(*card, "CodeEdit", "109");
        // The top-level domain "invalid" is reserved and never resolves, so this point fails on
        // any machine without waiting for a real host.
        stpwtest::TypeInto(*card, "HostEdit", "pos-9.invalid");
        ASSERT_TRUE(stpwtest::SaveCard(*card)) << "the third point saved";
        screens.push_back(Shot(*card, "card"));
        card->Close();
        vqetest::WalkSettle();

        // The sync screen lists both, ticked; "تزامن" brings their bills in.
        auto* sync = dynamic_cast<TvqposSyncForm*>(vqetest::OpenScreen(main, "vqposSync", "TvqposSyncForm"));
        ASSERT_NE(sync, nullptr) << "the sync screen opened from the menu";
        // The row tags are kept to be compared with ActivePoses(): rows tagged 4, 5 and 6 must
        // give "{4,5,6}", which shows that every listed point is ticked.
        for (Integer row = 0; row < sync->DataGrid.RowCount(); ++row)
            listed.push_back(sync->DataGrid.Columns()->GetRowsTag(row));
        activePoses = sync->ActivePoses();
        screens.push_back(Shot(*sync, "sync"));
        TToolLink* syncLink = spwtest::Link(*sync, "تزامن");
        ASSERT_NE(syncLink, nullptr);
        // Taken before the click, so that runLog holds the lines of this run alone. The log is
        // read before the summary is asserted, and is therefore available to the later checks even
        // when no summary opens.
        const size_t logged = vqetest::LogSize();
        vqetest::ClickOn(*syncLink);
        vqetest::WalkSettle();
        auto* summary = dynamic_cast<TVqposSessionSummaryForm*>(vqetest::WaitForm("TVqposSessionSummaryForm"));
        runLog = vqetest::LogFrom(logged);
        ASSERT_NE(summary, nullptr) << "the session summary opened after the run";
        for (Integer row = 0; row < summary->vqeSessionGrid.RowCount(); ++row)
            sessions.push_back(summary->vqeSessionGrid.Columns()->GetRowsTag(row));
        // ShsCountCol is read from the active row, so the row is chosen first. With an empty grid
        // sessionBills stays 0 and the checks below fail instead of the read.
        if (summary->vqeSessionGrid.RowCount() > 0) {
            summary->vqeSessionGrid.SetActiveRow(0);
            sessionBills = summary->vqeSessionGrid.ShsCountCol->AsInteger();
        }
        // NameCol is asked by row number, while SaleCol gives the value of the active row, hence
        // SetActiveRow() before it. Row 0 is the total over all points.
        for (Integer row = 0; row < summary->SummaryGrid.RowCount(); ++row) {
            summaryNames.push_back(summary->SummaryGrid.NameCol->GetText(row));
            summary->SummaryGrid.SetActiveRow(row);
            if (row == 0) allSales = summary->SummaryGrid.SaleCol->AsCurrency();
        }
        screens.push_back(Shot(*summary, "session-summary"));
        summary->Close();
        sync->Close();
        vqetest::WalkSettle();

        // The bills review and the bills print, through their forms, with the shipped design.
        for (const char* seed : {"repvqposBills", "repvqposPrintBills"}) {
            SCOPED_TRACE(seed);
            TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), seed);
            ASSERT_NE(entry, nullptr) << "on the data-sync menu";
            entry->Click();
            vqetest::WalkSettle();
            auto* form = vqetest::WalkShown<TvqeReportForm>();
            ASSERT_NE(form, nullptr) << "the report's form opened";
            screens.push_back(Shot(*form, seed));
            std::shared_ptr<IMiscParams> params = form->GatherReportParams();
            ASSERT_NE(params, nullptr);
            // The reference is good for this round only, as the next emplace_back may move the
            // elements.
            TPrint& print = prints.emplace_back();
            print.Seed = seed;
            const std::string pdf = folder.File(std::string(seed) + ".pdf");
            // The parameters come from the form as the user would leave it; these then send the
            // output to a PDF in the temporary folder and choose the shipped design, so the text
            // can be read back.
            params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
            params->GetParam("PDFExportFileName")->SetAsString(pdf);
            params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
            // The seed is turned into a std::string to compare its characters and not its address.
            // Both branches are brought to the base pointer type, since the conditional needs a
            // common one.
            std::unique_ptr<TpmrCustomReport> report =
                std::string(seed) == "repvqposBills" ? std::unique_ptr<TpmrCustomReport>(rtl::New<TrepvqposBills>(params))
                                                     : std::unique_ptr<TpmrCustomReport>(rtl::New<TrepvqposPrintBills>(params));
            report->Prepare();
            print.Printed = report->Show();
            int status = 0;
            print.Text = kvtest::RunTool({"pdftotext", "-layout", pdf, "-"}, status);
            // The page image is for people to look at and no check depends on it. It goes to
            // KV_PNG_DIR, or to the system's temporary directory when that is unset or empty, and
            // so outlasts the test's own folder.
            if (kvtest::HaveTool("pdftoppm")) {
                const char* keep = std::getenv("KV_PNG_DIR");
                const std::string page = (keep != nullptr && *keep != '\0' ? std::string(keep)
                                                                           : std::filesystem::temp_directory_path().string()) +
                                         "/syncplug-points-" + seed + "-print-" + c.Suffix;
                (void)kvtest::RunTool({"pdftoppm", "-r", "60", "-singlefile", "-png", pdf, page}, status);
            }
            // Closed before the next round, so that WalkShown() does not find this form in place
            // of the next report's.
            form->Close();
            vqetest::WalkSettle();
        }
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(menuCaption, prmLangs::_("تبادل البيانات"));
    EXPECT_EQ(Psql("select string_agg(\"VqposName\" || '|' || \"VqposCode\" || '|' || \"VqposHost\", ',' order by "
                   "\"VqposID\") from \"VqePoses\""),
              "فرع الملز|101|127.0.0.2,فرع العليا|102|127.0.0.3,فرع النسيم|109|pos-9.invalid\n");
    // Fatal, because the next check indexes the three rows.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(activePoses, "{" + std::to_string(listed[0]) + "," + std::to_string(listed[1]) + "," +
                               std::to_string(listed[2]) + "}");
    EXPECT_NE(runLog.find("Data Not Found: data@pos-9.invalid"), std::string::npos) << "the others synced:\n" << runLog;
    // The first point brings 11.5 + 23 + 34.5 = 69 and the second 11.5 + 23 = 34.5, together 103.5
    // over 5 bills. Bills with equal numbers overwriting each other would lower both figures.
    EXPECT_EQ(Psql("select count(*) || '|' || sum(\"CpblTotal\") from \"VqposBills\""), "5|103.5000\n")
        << "3 bills of the first point and 2 of the second";
    ASSERT_EQ(sessions.size(), 1u) << "the run's session";
    EXPECT_EQ(sessionBills, 5);
    // The unreachable point has no row here, since it brought no bills.
    EXPECT_EQ(summaryNames, (std::vector<std::string>{prmLangs::_(vqposSync::AllText), "فرع الملز", "فرع العليا"}));
    // The raw value counts ten-thousandths: 103.5000 is 1035000.
    EXPECT_EQ(allSales, Currency::FromRaw(1035000));
    spwtest::ExpectScreensShown(screens, c);
    // Without this count an empty list would pass the loop below unchecked.
    ASSERT_EQ(prints.size(), 2u);
    for (const TPrint& print : prints) {
        SCOPED_TRACE(print.Seed);
        EXPECT_TRUE(print.Printed);
        // These two texts would appear where a design printed a field expression or a message key
        // in place of its value.
        EXPECT_EQ(print.Text.find("fields->"), std::string::npos) << print.Text;
        EXPECT_EQ(print.Text.find("msg"), std::string::npos) << print.Text;
        // The search stops at one decimal, so it matches however many zeros the design prints
        // after it.
        EXPECT_NE(print.Text.find("34.5"), std::string::npos) << "the third bill's total\n" << print.Text;
        // Only this report is expected to print the lines of a bill, so the goods code is looked
        // for in it alone.
        if (print.Seed == "repvqposPrintBills") {
            EXPECT_NE(print.Text.find("TEA-07"), std::string::npos) << "a line";
        }
    }
}

// Each language is a test of its own with a new fixture, so it starts its own points and shares no
// bills with the other.
INSTANTIATE_TEST_SUITE_P(Languages, TsyncplugPointsWalkTest, spwtest::Languages(), spwtest::LanguageName);
