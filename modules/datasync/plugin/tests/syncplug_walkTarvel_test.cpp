// The outside points on a new firm in the client, as its first
// administrator meets them, in Arabic right to left and English left to
// right: the reference data of a first sale typed into the stock cards (the
// material "101" with its barcode), the point's cash, differences and
// cashier accounts; one Tarvel point "data" on 127.0.0.6 (a Firebird
// database of the outside product's tables behind a data server there)
// defined on the points card with its host, warehouse, accounts, sale kind
// and price kind; "تزامن العناصر" sends it the materials; the point then
// sells two of the material yesterday, and "تزامن" brings the day in and
// posts it: the session summary opens on the new session with its bill, the
// bills' report prints it. The Aldelo and Casio cards and sync screens open
// from their menus. Every screen is pictured and shows no key.

#include "modules/datasync/reports/dasReports.h"
#include "modules/datasync/plugin/TrvPosesCard.h"
#include "modules/datasync/plugin/TrvSessionSummary.h"
#include "modules/datasync/plugin/ViewTrvBills.h"
#include "modules/datasync/plugin/trvSync.h"
#include "modules/datasync/tests/trvPointTesting.h"
#include "modules/datasync/syncers/trvSyncUtils.h"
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

#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture puts a Firebird database behind a data server, and the tests drive the client's main
// window against it inside RunClient. Two side channels go round the screens: Point, a direct
// connection that writes the outside program's rows and reads what was sent to it, and Psql, which
// reads the client's own tables. Both tests keep one order: DefinePoint, the materials sent, sales
// inserted at the point, then SyncAndClose with a handler already waiting for the modal summary.
// Most of what the screens show is copied into locals declared outside the lambda and compared
// after RunClient returns.
constexpr const char* cStwHost = "127.0.0.6";

// Each test gets a fresh fixture for each language case, so the point's database and the data
// server start anew every time and fixed keys such as parcel 10 or entry 100 cannot collide
// between runs.
class TsyncplugTarvelWalkTest : public ::testing::TestWithParam<spwtest::TLanguageCase>,
                                protected stpwtest::TStockplugWalk {
protected:
    // The order matters: the point's database and tables come first, then the data server that
    // needs the Firebird port, then the login and port the syncers use, and the client walk last.
    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        KV_REQUIRE_PG();
        // Only the first test reads a PDF, yet the check sits in SetUp, so without the tool both
        // tests are skipped.
        for (const char* tool : {"pdftotext"})
            if (!kvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        if (!Server.Ready()) GTEST_SKIP() << "no Firebird server could be started";
        Point = rtl::New<TkvcFBConnection>();
        Point->SetHost("127.0.0.1");
        Point->SetPort(Server.Port());
        Point->SetUserName("SYSDBA");
        Point->SetPassword(Server.Password);
        // The file has to be created before SetResource and Connect can open it; its name must
        // stay the one given to Server below.
        Point->CreateDatabase(Server.DatabasePath("data.fdb"), false);
        Point->SetResource(Server.DatabasePath("data.fdb"));
        Point->Connect();
        for (const char* sql : trvtest::sTrvPointSchema)
            Point->Execute(sql);
        // These tables get a lone ID column. A statement that names another of their columns would
        // fail, so a table whose contents start to matter has to move to the full schema.
        for (const char* table : trvtest::sTrvClearedOnly)
            Point->Execute(std::string("create table \"") + table + "\" (\"ID\" integer)");
        // The data server listens on the address that is later typed into the point's card, and
        // reaches Firebird through its host/port form. Its own port is known only once it has
        // started, which is why Host->Port is read afterwards.
        Host = std::make_unique<vqdstest::THost>("Bind=" + std::string(cStwHost) + "\nFBHost=127.0.0.1/" +
                                                 Server.Port() + "\n");
        ASSERT_GT(Host->Port, 0) << "the data server did not start";
        vqdsClients::SetSecret(vqdstest::Secret);
        // The login and port are given to the syncers as a whole and not to one point; the card
        // holds only the host. They must be in place before a sync link is clicked.
        vqfxSyncClasses::SetFBLogin("SYSDBA", Server.Password);
        vqfxSyncClasses::SetDataServerPort(std::to_string(Host->Port));
        StartStockplugWalk();
    }
    void TearDown() override {
        EndStockplugWalk();
        // Host is still null when SetUp stopped early. The pooled stream is found by the same host
        // and port that the client used, and is freed while the server still exists, since members
        // are destroyed only after TearDown.
        if (Host) ClientStreamPooling().FreeClientStream(cStwHost, std::to_string(Host->Port));
    }
    // The accounts the point's card names and the point itself.
    struct TPointAccounts {
        // Zero means not made. The differences account has no field because the rows inserted at
        // the point never refer to it.
        Integer Cash = 0, Cashier = 0;
        Int64 Point = 0;
        // DefinePoint fills these fields only after its early returns, so a card that did not open
        // leaves all three at 0 and the calling test stops at its assertion.
        bool Complete() const { return Cash != 0 && Cashier != 0 && Point != 0; }
    };
    // The first sale's reference data typed, the point's accounts made and
    // the point "نقطة العليا" on 127.0.0.6 defined on its card, pictured.
    TPointAccounts DefinePoint(TvqeMainForm& main, std::vector<spwtest::TScreen>& screens) {
        TPointAccounts made;
        const stpwtest::TFirstSaleData data = stpwtest::TypeFirstSaleData(main);
        // gtest's ASSERT macros need a function returning void, so this one records the failure
        // with EXPECT and returns the unfilled struct.
        EXPECT_TRUE(data.Complete());
        if (!data.Complete()) return made;
        TAccAgent* accounts = vqaClasses::AccAgent();
        EXPECT_NE(accounts, nullptr);
        if (accounts == nullptr) return made;
        // The names typed here are the very texts ChooseIn looks for on the card below, so the two
        // must be changed together. The cashier account is not chosen on the card; its number goes
        // into the point's rows as the user.
        const Integer cash = vqaClasses::SpeedInsertAccount(*accounts, "نقدية نقطة العليا", "1101", 0, 0, false);
        const Integer diff = vqaClasses::SpeedInsertAccount(*accounts, "فروقات نقطة العليا", "4901", 0, 0, false);
        const Integer cashier = vqaClasses::SpeedInsertAccount(*accounts, "كاشير المدخل", "2301", 0, 0, false);
        // A zero here does not stop the walk. The failure is recorded, and a missing cash or
        // cashier account also makes Complete false at the end.
        EXPECT_TRUE(cash != 0 && diff != 0 && cashier != 0);
        // The card chooses the sale kind by name, so the name is read from the new firm's own data
        // and not assumed. Psql's text ends in a line break, which Trim removes; otherwise the
        // choice would not match.
        const std::string saleKind = rtl::Trim(Psql("select \"MunName\" from \"Muniments\" where \"MunGuid\" = "
                                                    "'SaleBill' order by \"MunID\" limit 1"));
        EXPECT_FALSE(saleKind.empty()) << "the new firm's sale kind";

        // The point on the card: name, host, warehouse, accounts, sale kind, price kind.
        TprmDBForm* card = stpwtest::OpenCard(main, "shpPosesCard", "TtrvPosesCardForm");
        EXPECT_NE(card, nullptr) << "the points card opened from the menu";
        if (card == nullptr) return made;
        stpwtest::NewCard(*card, "نقطة العليا");
        stpwtest::TypeInto(*card, "HostEdit", cStwHost);
        stpwtest::ChooseIn(*card, "WarehouseEdit", "المستودع الرئيسي");
        stpwtest::ChooseIn(*card, "AccCashEdit", "نقدية نقطة العليا");
        stpwtest::ChooseIn(*card, "AccDiffEdit", "فروقات نقطة العليا");
        // Only the sale kind is chosen and no kind for returns. The second test rests on this gap:
        // filling it in here would let its return be posted instead of set aside.
        stpwtest::ChooseIn(*card, "SaleMunimentEdit", saleKind);
        stpwtest::ChooseIn(*card, "SalePriceEdit", "سعر التجزئة");
        // The card is saved before its ID is read, because that ID is what the sync screen's rows
        // and the tests compare with.
        EXPECT_TRUE(stpwtest::SaveCard(*card)) << "the point saved";
        made.Point = card->ID();
        screens.push_back(Shot(*card, "card"));
        stpwtest::CloseCard(*card);

        made.Cash = cash;
        made.Cashier = cashier;
        return made;
    }
    // "تزامن" clicked on the sync screen, which is closed after: the run's log.
    static std::string SyncAndClose(TtrvSyncForm& vSync) {
        // The link is looked up by its Arabic text in every language case, not by the text of the
        // current language.
        TToolLink* syncLink = spwtest::Link(vSync, "تزامن");
        EXPECT_NE(syncLink, nullptr);
        if (syncLink == nullptr) return {};
        // The log's size is taken before the click, so the returned text starts with this run. It
        // is cut before the screen closes, so nothing logged by the closing gets in.
        const size_t logged = vqetest::LogSize();
        vqetest::ClickOn(*syncLink);
        vqetest::WalkSettle();
        std::string log = vqetest::LogFrom(logged);
        vSync.Close();
        vqetest::WalkSettle();
        return log;
    }
    spwtest::TScreen Shot(TCustomForm& vForm, const std::string& vName) {
        return spwtest::Shot(vForm, "syncplug-tarvel", vName, GetParam());
    }
    // The first column of the point's first row as text.
    std::string AtPoint(const std::string& vSQL) {
        // Each call opens its own transaction, so it sees what the data server has committed up to
        // that moment. An older open transaction could go on showing the rows as they were before
        // the sync.
        auto transaction = Point->CreateTransaction();
        transaction->Start();
        auto command = transaction->CreateCommand(vSQL);
        // No row gives an empty text, the same as a blank value, so callers that need a row must
        // check for empty.
        const std::string value = command->Execute(true) ? rtl::Trim(command->Fields()->Items(0)->GetAsString()) : "";
        // The value is already copied into a string, so the command can be released before the
        // transaction it came from is committed.
        command.reset();
        transaction->Commit();
        return value;
    }

    // Declared first so that it is destroyed last: the data server and the direct connection go
    // away before the Firebird server they depend on.
    kvctest::TFBServer Server{{{"data", "data.fdb"}}};
    std::unique_ptr<TkvcFBConnection> Point;
    std::unique_ptr<vqdstest::THost> Host;
};

} // namespace

// The locals below start at values that fail the later checks, so a walk that stops halfway cannot
// pass. An ASSERT inside the lambda leaves only the lambda, and the checks after RunClient still
// run.
TEST_P(TsyncplugTarvelWalkTest, APointOnLoopbackGetsItsMaterialsAndItsDayComesInAsABillShownAndPrinted) {
    const spwtest::TLanguageCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    // The folder is declared outside the walk so that the PDF stays on disk until its text has
    // been read.
    const kvtest::TempDir folder;
    std::vector<spwtest::TScreen> screens;
    Int64 point = 0;
    std::vector<Int64> listed;
    std::string exported, runLog, printed;
    std::vector<Int64> sessions;
    Integer sessionBills = 0, erpBills = 0;
    std::vector<std::string> summaryNames;
    Currency allSales;
    bool summaryShown = false, reportPrinted = false;
    std::vector<std::string> opened;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const TPointAccounts accounts = DefinePoint(main, screens);
        ASSERT_TRUE(accounts.Complete());
        point = accounts.Point;
        const Integer cash = accounts.Cash, cashier = accounts.Cashier;

        auto* sync = dynamic_cast<TtrvSyncForm*>(vqetest::OpenScreen(main, "shpSync", "TtrvSyncForm"));
        ASSERT_NE(sync, nullptr) << "the sync screen opened from the menu";
        // The row tags hold the points' IDs. They are compared later with the ID from the card,
        // which shows that the screen lists this point and no other.
        for (Integer row = 0; row < sync->DataGrid.RowCount(); ++row)
            listed.push_back(sync->DataGrid.Columns()->GetRowsTag(row));
        screens.push_back(Shot(*sync, "sync"));
        TToolLink* elements = spwtest::Link(*sync, "تزامن العناصر");
        ASSERT_NE(elements, nullptr);
        vqetest::ClickOn(*elements);
        vqetest::WalkSettle();
        exported = AtPoint("select \"MatName\" || '|' || \"MatPrice\" from \"posMaterials\"");

        // The point's own program sells two of the material yesterday, cash.
        const std::string material = AtPoint("select \"MatID\" from \"posMaterials\"");
        Point->Execute("insert into \"posPoints\" values (1, 'كاشير المدخل')");
        // This insert names no columns and so depends on their order in sTrvPointSchema. Parcel 10
        // must exist for the entry below, which names it in EntParcel.
        Point->Execute("insert into \"posParcels\" values (10, current_date - 1, 1, " + std::to_string(cashier) +
                       ", 0, 0)");
        // Two at the exported price of 115 make 230. EntCash and EntPaid equal EntTotal and
        // EntDebt is 0, so the sale is paid in full. EntUser and EntAccount carry the client's own
        // account numbers for the cashier and the cash.
        Point->Execute("insert into \"posEntries\" (\"EntID\", \"EntParcel\", \"EntNumber\", \"EntUser\", "
                       "\"EntKind\", \"EntWarehouse\", \"EntAccount\", \"EntDate\", \"EntIsCash\", \"EntTotal\", "
                       "\"EntCash\", \"EntPaid\", \"EntDebt\", \"EntRebate\", \"EntAddition\", \"EntNote\") values "
                       "(100, 10, 1, " +
                       std::to_string(cashier) + ", 1, 0, " + std::to_string(cash) +
                       ", current_date - 1, 1, 230, 230, 230, 0, 0, 0, 'بيع نقدي')");
        // The item hangs on entry 100 through EntmMaster. If no material arrived, 0 stands in its
        // place to keep the SQL valid, and the failure then shows at the check of the exported
        // text.
        Point->Execute("insert into \"posEntryItems\" (\"EntmID\", \"EntmMaster\", \"EntmMaterial\", \"EntmBarcode\", "
                       "\"EntmQnt\", \"EntmTotal\") values (1, 100, " +
                       (material.empty() ? std::string("0") : material) + ", '6281000000019', 2, 230)");

        // The handler has to be registered before the sync is clicked, because the summary opens
        // as a modal window inside that click and would otherwise wait for an answer.
        stpwtest::OnModal<TtrvSessionSummaryForm>("the session summary", [&](TtrvSessionSummaryForm& vSummary) {
            summaryShown = true;
            for (Integer row = 0; row < vSummary.trvSessionGrid.RowCount(); ++row)
                sessions.push_back(vSummary.trvSessionGrid.Columns()->GetRowsTag(row));
            if (vSummary.trvSessionGrid.RowCount() > 0) {
                // The count column is read from the active row, so the first session is made
                // active first. That is the row expected to hold the one bill.
                vSummary.trvSessionGrid.SetActiveRow(0);
                sessionBills = vSummary.trvSessionGrid.ShsCountCol->AsInteger();
            }
            // GetText takes a row number, but AsCurrency reads the active row, so each row is
            // activated before its total is read. Row 0 is the line for all points. The loop ends
            // on the last row, and the bills grid is counted in that state.
            for (Integer row = 0; row < vSummary.SummaryGrid.RowCount(); ++row) {
                summaryNames.push_back(vSummary.SummaryGrid.NameCol->GetText(row));
                vSummary.SummaryGrid.SetActiveRow(row);
                if (row == 0) allSales = vSummary.SummaryGrid.SaleCol->AsCurrency();
            }
            erpBills = vSummary.BillsGrid.RowCount();
            screens.push_back(Shot(vSummary, "session-summary"));
            // Setting the result ends the modal window, which lets the sync click return and
            // SyncAndClose go on.
            vSummary.SetModalResult(mrOk);
        });
        runLog = SyncAndClose(*sync);

        // The bills' movement through its form, printed with the shipped design.
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), "reptrvEntiers");
        ASSERT_NE(entry, nullptr) << "on the data-sync menu";
        entry->Click();
        vqetest::WalkSettle();
        auto* form = vqetest::WalkShown<TvqeReportForm>();
        ASSERT_NE(form, nullptr) << "the report's form opened";
        screens.push_back(Shot(*form, "entries"));
        // The form's parameters are taken over and the report is run from them here, so that its
        // output can be sent to a file whose text can be checked.
        std::shared_ptr<IMiscParams> params = form->GatherReportParams();
        ASSERT_NE(params, nullptr);
        const std::string pdf = folder.File("entries.pdf");
        params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
        params->GetParam("PDFExportFileName")->SetAsString(pdf);
        // The shipped design is asked for explicitly, so the printed text does not depend on which
        // design would otherwise be picked.
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        std::unique_ptr<TpmrCustomReport> report(rtl::New<TreptrvEntiers>(params));
        report->Prepare();
        reportPrinted = report->Show();
        int status = 0;
        // The last argument sends the text to standard output. If the conversion gives nothing,
        // the search for 230 below fails.
        printed = kvtest::RunTool({"pdftotext", "-layout", pdf, "-"}, status);
        form->Close();
        vqetest::WalkSettle();

        // The Aldelo and Casio screens from their menus.
        for (const auto& [seed, kind] :
             {std::pair{"aldPosesCard", "TaldPosesCardForm"}, std::pair{"aldSync", "TaldSyncForm"},
              std::pair{"casPosesCard", "TcasPosesCardForm"}, std::pair{"casSync", "TcasSyncForm"}}) {
            // The trace names the menu entry in any failure inside the loop. An assertion here
            // ends the walk, so the later screens are not opened and the final count stays below
            // four.
            SCOPED_TRACE(seed);
            TCustomForm* screen = vqetest::OpenScreen(main, seed, kind);
            ASSERT_NE(screen, nullptr) << "opened from the menu";
            opened.push_back(seed);
            screens.push_back(Shot(*screen, seed));
            screen->Close();
            vqetest::WalkSettle();
        }
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(listed, std::vector<Int64>{point});
    // The price arrives with four decimals, and the exact text proves both the name and the price
    // in one comparison.
    EXPECT_EQ(exported, "أرز بسمتي هندي طويل الحبة فاخر معبأ في أكياس|115.0000") << "the material sent to the point";
    // This is read at the point and not in the client: it shows that the import also wrote back to
    // the outside database.
    EXPECT_EQ(AtPoint("select \"PrclIsArchived\" from \"posParcels\" where \"PrclID\" = 10"), "1")
        << "the day archived at the point\n"
        << runLog;
    EXPECT_TRUE(summaryShown) << runLog;
    // Sending the materials opened a session of its own, so two are listed although only one of
    // them has a bill.
    ASSERT_EQ(sessions.size(), 2u) << "the export's session and the import's, shown without bills too";
    EXPECT_EQ(sessionBills, 1);
    EXPECT_EQ(summaryNames, (std::vector<std::string>{prmLangs::_(vqposSync::AllText), "نقطة العليا"}));
    // The raw value counts ten-thousandths: 2300000 / 10000 = 230.
    EXPECT_EQ(allSales, Currency::FromRaw(2300000));
    EXPECT_EQ(erpBills, 1) << "the day's bill written";
    // The join gives one row for each bill line, so the bills are counted as distinct. The point
    // stored 2 and 230 as positive numbers, while the posted sale holds -2 and -230 because the
    // goods go out. The closing line break is psql's own.
    EXPECT_EQ(Psql("select count(distinct \"BilID\") || '|' || sum(\"BtmQnt\") || '|' || sum(\"BtmTotal\") from "
                   "\"Bills\" join \"BilItems\" on \"BtmMaster\" = \"BilID\" join \"Muniments\" on \"MunID\" = "
                   "\"BilMuniment\" where \"MunGuid\" = 'SaleBill'"),
              "1|-2.0000|-230.0000\n")
        << "the day's two of the material on one sale bill, going out";
    EXPECT_TRUE(reportPrinted);
    EXPECT_NE(printed.find("230"), std::string::npos) << printed;
    // Raw design text such as this must not reach the paper; its place belongs to the values.
    EXPECT_EQ(printed.find("fields->"), std::string::npos) << printed;
    EXPECT_EQ(opened.size(), 4u);
    spwtest::ExpectScreensShown(screens, c);
}

// A day of the point whose return its card gives no kind for, beside two
// sales of two days: the sales post, each day's on its bill, and the return
// is set aside; the outside points' bills viewer, from the points' tools
// menu, shows it with its reason, and the user drops it there. Read back
// with psql: the entries' states, the set-aside row dropped, the bills'
// lines.
TEST_P(TsyncplugTarvelWalkTest, AnEntryThePostingCannotPostIsSetAsideShownWithItsReasonAndDroppedFromTheViewer) {
    const spwtest::TLanguageCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    std::vector<spwtest::TScreen> screens;
    std::string runLog, reasonShown, reasonLabel, droppedLabel;
    // The last flag starts as true because it is expected to end as false; a walk that stops
    // before the drop then fails instead of passing by default.
    bool releaseEnabled = false, dropEnabled = false, dropEnabledAfter = true;
    Int64 shownEntry = 0;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const TPointAccounts accounts = DefinePoint(main, screens);
        ASSERT_TRUE(accounts.Complete());
        auto* sync = dynamic_cast<TtrvSyncForm*>(vqetest::OpenScreen(main, "shpSync", "TtrvSyncForm"));
        ASSERT_NE(sync, nullptr) << "the sync screen opened from the menu";
        TToolLink* elements = spwtest::Link(*sync, "تزامن العناصر");
        ASSERT_NE(elements, nullptr);
        vqetest::ClickOn(*elements);
        vqetest::WalkSettle();

        // Yesterday two sold and one given back; the day before one sold.
        const std::string material = AtPoint("select \"MatID\" from \"posMaterials\"");
        // Unlike the first test this one stops here, since all three entries below need a real
        // material key.
        ASSERT_FALSE(material.empty()) << "the material sent to the point";
        const std::string cashier = std::to_string(accounts.Cashier), cash = std::to_string(accounts.Cash);
        Point->Execute("insert into \"posPoints\" values (1, 'كاشير المدخل')");
        // Two parcels stand for two days. The day passed for each entry below has to match its
        // parcel: 1 for parcel 10 and 2 for parcel 11.
        Point->Execute("insert into \"posParcels\" values (10, current_date - 1, 1, " + cashier + ", 0, 0)");
        Point->Execute("insert into \"posParcels\" values (11, current_date - 2, 1, " + cashier + ", 0, 0)");
        // One call writes an entry with a single item and uses vID as the entry's key, its number
        // and the item's key. vTotal fills the total, the cash and the paid amount, so every entry
        // is settled in cash. The note goes between single quotes and must contain none.
        const auto entry = [&](const char* vID, const char* vParcel, const char* vKind, const char* vDay,
                               const char* vTotal, const char* vQnt, const char* vNote) {
            Point->Execute(std::string("insert into \"posEntries\" (\"EntID\", \"EntParcel\", \"EntNumber\", "
                                       "\"EntUser\", \"EntKind\", \"EntWarehouse\", \"EntAccount\", \"EntDate\", "
                                       "\"EntIsCash\", \"EntTotal\", \"EntCash\", \"EntPaid\", \"EntDebt\", "
                                       "\"EntRebate\", \"EntAddition\", \"EntNote\") values (") +
                           vID + ", " + vParcel + ", " + vID + ", " + cashier + ", " + vKind + ", 0, " + cash +
                           ", current_date - " + vDay + ", 1, " + vTotal + ", " + vTotal + ", " + vTotal +
                           ", 0, 0, 0, '" + vNote + "')");
            Point->Execute(std::string("insert into \"posEntryItems\" (\"EntmID\", \"EntmMaster\", \"EntmMaterial\", "
                                       "\"EntmBarcode\", \"EntmQnt\", \"EntmTotal\") values (") +
                           vID + ", " + vID + ", " + material + ", '6281000000019', " + vQnt + ", " + vTotal + ")");
        };
        entry("100", "10", "1", "1", "230", "2", "بيع نقدي");
        // The return has kind 2 with a negative quantity and total. It shares parcel 10 with a
        // sale that can be posted, which shows that one held entry does not hold back the rest of
        // its day.
        entry("101", "10", "2", "1", "-115", "-1", "مرتجع نقدي");
        entry("102", "11", "1", "2", "115", "1", "بيع نقدي");

        // Nothing is read from the summary here, but it still has to be answered or the sync click
        // would not return.
        stpwtest::OnModal<TtrvSessionSummaryForm>(
            "the session summary", [&](TtrvSessionSummaryForm& vSummary) { vSummary.SetModalResult(mrOk); });
        runLog = SyncAndClose(*sync);

        // The viewer from the menu, gone through from the last entry back to the one set aside.
        auto* viewer = dynamic_cast<TViewTrvBillsForm*>(vqetest::OpenScreen(main, "ViewTrvBills", "TViewTrvBillsForm"));
        ASSERT_NE(viewer, nullptr) << "the viewer opened from the menu";
        viewer->Last();
        vqetest::WalkSettle();
        // Of the three entries, one has a reason, and at most two steps back from the last reach
        // it. The limit of three keeps the loop from running on if none was set aside; the checks
        // on the reason then fail.
        for (Integer step = 0; step < 3 && viewer->SetAsideBar.Reason.empty(); ++step) {
            viewer->Prior();
            vqetest::WalkSettle();
        }
        shownEntry = viewer->ID();
        // Caption holds the reason itself and LabelText the state shown beside it. Both are copied
        // now, together with the buttons' states, because the drop below changes the bar.
        reasonShown = viewer->SetAsideBar.ReasonLabel.Caption();
        reasonLabel = viewer->SetAsideBar.ReasonLabel.LabelText();
        releaseEnabled = viewer->SetAsideBar.ReleaseBtn.Enabled();
        dropEnabled = viewer->SetAsideBar.DropBtn.Enabled();
        screens.push_back(Shot(*viewer, "setaside"));
        vqetest::ClickOn(viewer->SetAsideBar.DropBtn);
        vqetest::WalkSettle();
        droppedLabel = viewer->SetAsideBar.ReasonLabel.LabelText();
        dropEnabledAfter = viewer->SetAsideBar.DropBtn.Enabled();
        screens.push_back(Shot(*viewer, "dropped"));
        viewer->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_NE(runLog.find("set aside: "), std::string::npos) << runLog;
    // ShbBilID is filled once an entry has its bill, so entries 100 and 102 read true and the
    // return 101 reads false.
    EXPECT_EQ(Psql("select string_agg(\"ShbRefID\" || ':' || (\"ShbBilID\" is not null)::text, ',' order by "
                   "\"ShbRefID\") from \"TrvBills\""),
              "100:true,101:false,102:true\n")
        << "the sales posted, the return held back\n"
        << runLog;
    EXPECT_EQ(Psql("select \"ShbRefID\" from \"TrvBills\" where \"ShbID\" = " + std::to_string(shownEntry)), "101\n")
        << "the viewer shows the entry set aside";
    // rfind from position 0 can match only at the start, so 0 means that the reason begins with
    // this message; the point's name is looked for separately.
    EXPECT_EQ(reasonShown.rfind(prmLangs::_("syncplug->msgTrvNoBillKind"), 0), 0u) << reasonShown;
    EXPECT_NE(reasonShown.find("نقطة العليا"), std::string::npos) << "the reason names the point: " << reasonShown;
    EXPECT_EQ(reasonLabel, prmLangs::_("موقوف عن الترحيل"));
    EXPECT_TRUE(releaseEnabled);
    EXPECT_TRUE(dropEnabled);
    EXPECT_EQ(droppedLabel, prmLangs::_("سند مسقط"));
    EXPECT_FALSE(dropEnabledAfter);
    // Dropping marks the row and does not delete it: exactly one row remains, still tied to entry
    // 101.
    EXPECT_EQ(Psql("select \"DsaKind\" || '|' || \"DsaDropped\" || '|' || \"ShbRefID\" from \"DasSetAsides\" join "
                   "\"TrvBills\" on \"ShbID\" = \"DsaStaged\""),
              "trv|true|101\n")
        << "dropped, it stays aside";
    // Subtracting dates gives whole days, so the bill of two days ago reads -2 and sorts before
    // yesterday's -1. Had the return been posted as a sale, a third line would stand here.
    EXPECT_EQ(Psql("select string_agg(cast(\"BilDate\" as date) - current_date || '|' || \"BtmQnt\" || '|' || "
                   "\"BtmTotal\", ',' order by \"BilDate\") from \"Bills\" join \"BilItems\" on \"BtmMaster\" = "
                   "\"BilID\" join \"Muniments\" on \"MunID\" = \"BilMuniment\" where \"MunGuid\" = 'SaleBill'"),
              "-2|-1.0000|-115.0000,-1|-2.0000|-230.0000\n")
        << "each day's sale on its bill, going out";
    spwtest::ExpectScreensShown(screens, c);
}

// Both tests run once for each language, and the language is part of the test's name.
INSTANTIATE_TEST_SUITE_P(Languages, TsyncplugTarvelWalkTest, spwtest::Languages(), spwtest::LanguageName);
