// The Aldelo and Casio screens on the bill writer's firm with the data-sync
// project, driving the real synchronisers: the Aldelo sync screen opens with
// "تزامن العناصر فقط" ticked (a first run sends master data and imports
// nothing) and lists a suspended point unticked; the Aldelo card runs the
// outside card's three checks; the Casio card saves its payment codes with
// the point, and the Casio sync screen turns the two export workbooks of the
// point's folder into two bills with their payments; an empty row's
// indicator opens nothing, a point's the card on it.

#include "modules/datasync/syncers/aldSyncUtils.h"
#include "modules/datasync/syncers/casSyncUtils.h"
#include "modules/datasync/plugin/aldPosesCard.h"
#include "modules/datasync/plugin/aldSync.h"
#include "modules/datasync/plugin/casPosesCard.h"
#include "modules/datasync/plugin/casSync.h"
#include "modules/datasync/tests/dasPostingTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvUtils.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives the data-sync agent a class name of its own, the one BeforeLogIn registers it under.
class TAldCasDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TAldCasDasAgent"; }
};

// One header row as JSON, put at the top of each of the four row lists a workbook is made from.
const char* const sAcsHeader = R"(["الرقم", "", "", "", "الجهاز", "التاريخ", "العداد", "الرمز"])";

// One payment row, led by a comma because it is appended after the header inside the JSON array.
// Terminal, date and counter are fixed to T1, 20240131 and C7; just the code (8th column) and the
// value (13th) vary.
std::string AcsPayment(const char* vCode, const char* vValue) {
    return std::string(R"(, [null, null, null, null, "T1", 20240131, "C7", ")") + vCode +
           R"(", "نقدا", null, null, 1, )" + vValue + "]";
}
// One item row, led by a comma like a payment's. Date, quantity and total go in unquoted as JSON
// numbers, terminal and counter as strings.
std::string AcsItem(const char* vTerminal, const char* vDate, const char* vCounter, const char* vQnt,
                    const char* vTotal) {
    std::string row = std::string(R"(, [null, null, null, null, ")") + vTerminal + R"(", )" + vDate + R"(, ")" +
                      vCounter + R"(", "6281000000017")";
    // The barcode is the 8th column; sixteen nulls fill columns 9 to 24, which puts the quantity
    // in the 25th and the total in the 26th.
    for (int column = 9; column < 25; ++column)
        row += ", null";
    return row + ", " + vQnt + ", " + vTotal + "]";
}

// The tags of the grid's rows in the order shown; on the sync screens a row's tag is its point's
// id.
std::vector<Int64> AcsTags(TprmCustomGrid& vGrid) {
    std::vector<Int64> tags;
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        tags.push_back(vGrid.Columns()->GetRowsTag(row));
    return tags;
}

// The data-sync project and those it reads, from the plug-in's test folder.
const std::string& AcsResources() {
    // Both statics live until the process ends: the resources are filled once for all the tests,
    // and the folder, declared first, outlasts the path into it.
    static const kvtest::TempDir folder;
    static const std::string path =
        vqetest::FillModuleResources(folder, {kvtest::SourcePath("../resource/datasync.psq")},
                                     {kvtest::SourcePath("../../accounting/resource/accounting.psq"),
                                      kvtest::SourcePath("../../stock/resource/stock.psq")});
    return path;
}

// The firm both tests run on. Material 3, account 501, warehouse 101, branch 71 and kind 32 are
// used without being inserted here, so the base fixture's firm must hold them.
class TsyncplugAldCasScreensTest : public dastest::TPostingFirmTest {
public:
    std::string FirmResources() const override { return AcsResources(); }
    void BeforeLogIn() override {
        casSyncUtils::SetFilesRoot(Root.Path().string());
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TAldCasDasAgent>("TAldCasDasAgent");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (600, 'الصندوق'), (601, 'الفروقات')");
        // Payment kind 40 on account 600, inserted just above; the Casio test maps its code "01"
        // to it.
        AddPayKind<TDebitPaymentMuniment>(40, "قبض نقدي", "DebitPayments", 600);
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة')");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuUnity\", \"MtuNumber\", \"MtuExchange\") values (3, 50, 0, "
            "1)");
        // The same barcode AcsItem writes, which ties the workbooks' items to material 3.
        Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\") values (3, 0, "
            "'6281000000017', 50)");
        // Two Aldelo points, the second suspended. Names under ".invalid" never resolve, so a
        // visit reaches no machine, yet the log can still show which host was tried.
        Run("insert into \"AldPoses\" (\"AdpID\", \"AdpName\", \"AdpHost\", \"AdpSuspend\") values (2, 'مطعم الورود', "
            "'pos-2.invalid', false), (3, 'مطعم موقوف', 'pos-3.invalid', true)");
    }
    void SetUp() override {
        dastest::TPostingFirmTest::SetUp();
        // The base may have skipped or failed, and then there is no firm to go on with.
        if (IsSkipped() || HasFatalFailure()) return;
        // Collects error texts instead of showing them. One message can carry several lines parted
        // by '\r'; splitting it lets a test compare the failed checks one by one.
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind vKind, const std::string& vText, bool&) {
                if (vKind == vkError)
                    for (const std::string& line : kvUtils::SplitAt(vText, '\r'))
                        if (!line.empty()) Errors.push_back(line);
            });
    }
    void TearDown() override {
        // The handler holds this fixture, so it goes first, before closing forms could call it.
        // The forms are then freed and pending work drained while the base's firm still stands.
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        dastest::TPostingFirmTest::TearDown();
    }
    // Names and values pair up by index, so vValues must be at least as long as vNames. The
    // session is added to every set.
    std::shared_ptr<IMiscParams> Params(const std::vector<std::string>& vNames = {},
                                        const std::vector<TValue>& vValues = {}) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (size_t i = 0; i < vNames.size(); ++i)
            params->AddValue(vNames[i], vValues[i]);
        params->GetParam("Session")->SetAsObject(Session);
        return params;
    }
    std::string Folder() const { return Root.File("aziziya"); }
    // Writes a workbook into the point's folder through the Python tool: four row lists, the third
    // holding the payments and the fourth the items. The folder must exist already. The assertion
    // inside ends this helper alone, not the test that called it.
    void Workbook(const std::string& vName, const std::string& vPayments, const std::string& vItems) {
        const std::string spec = std::string("[[") + sAcsHeader + "], [" + sAcsHeader + "], [" + sAcsHeader +
                                 vPayments + "], [" + sAcsHeader + vItems + "]]";
        int status = 0;
        const std::string out = kvtest::RunTool(
            {"/usr/bin/python3", kvtest::SourcePath("../tests/casWorkbook.py"), Folder() + "/" + vName, spec}, status);
        ASSERT_EQ(status, 0) << out;
    }

    kvtest::ScopedUserFolders Folders;
    kvtest::TempDir Root;
    std::vector<std::string> Errors;
};

} // namespace

// Walks the sync screen first, then a new card that is refused with three errors and saved once
// these are answered.
TEST_F(TsyncplugAldCasScreensTest, TheAldeloScreenSendsMasterDataFirstAndItsCardNeedsBothAccountsAndAHost) {
    auto* form = vqetest::OpenForm<TaldSyncForm>(Params());
    EXPECT_TRUE(form->SyncElementsChk.Checked()) << "a first run sends the master data only";
    EXPECT_EQ(AcsTags(form->DataGrid), (std::vector<Int64>{2, 3}));
    std::vector<Integer> ticked;
    // The grid lists both points, but the accept list holds the ticked ones, here point 2 alone.
    form->UpdateAcceptList(ticked);
    EXPECT_EQ(ticked, std::vector<Integer>{2}) << "the suspended point unticked";
    {
        // Looks at the syncer the screen would run, without running it, to see that the tick and
        // the accept list reach it.
        const std::unique_ptr<TaldSyncer> syncer = form->CreateSyncer();
        EXPECT_TRUE(syncer->FSyncElements);
        EXPECT_EQ(syncer->FActiveList, std::vector<Integer>{2});
    }
    form->SyncDataClick();
    EXPECT_TRUE(Log->Holds("pos-2.invalid")) << "the ticked point visited";
    EXPECT_FALSE(Log->Holds("pos-3.invalid"));
    EXPECT_EQ(Psql("select count(*) from \"AldBills\""), "0") << "nothing imported";

    auto* card = vqetest::OpenForm<TaldPosesCardForm>(Params());
    card->New();
    prmdbformtest::Drain();
    card->NameEdit.SetText("مطعم النخيل");
    card->Post();
    prmdbformtest::Drain();
    // A refused Post leaves the card in its new state. The errors are compared in order: cash
    // account, difference account, host.
    EXPECT_EQ(card->DBState(), dbsNew);
    EXPECT_EQ(Errors, (std::vector<std::string>{TrvPosesCard::NoAccountText(TrvPosesCard::CashLabel),
                                                TrvPosesCard::NoAccountText(TrvPosesCard::DiffLabel),
                                                prmLangs::_(TrvPosesCard::NoHostMsg)}));
    // Fills the three fields just complained of; the hour shift was not among them and is set to
    // see it stored.
    card->AccCashEdit.SetData(600);
    card->AccDiffEdit.SetData(601);
    card->HostEdit.SetText("10.0.0.7");
    card->HourShiftEdit.SetText("3");
    card->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(card->DBState(), dbsBrowse);
    EXPECT_EQ(Psql("select \"AdpHost\" || '|' || \"AdpAccCash\" || '|' || \"AdpAccDiff\" || '|' || \"AdpHourShift\" "
                   "from \"AldPoses\" where \"AdpName\" = 'مطعم النخيل'"),
              "10.0.0.7|600|601|3");
}

// Saves a point with one payment code, then imports two workbooks from its folder, so the second
// half depends on the id and the code saved in the first.
TEST_F(TsyncplugAldCasScreensTest, ACasioPointKeepsItsPaymentCodesAndItsFoldersTwoWorkbooksBecomeBillsAndPayments) {
    std::filesystem::create_directories(Folder());
    auto* card = vqetest::OpenForm<TcasPosesCardForm>(Params());
    card->New();
    prmdbformtest::Drain();
    card->NameEdit.SetText("كاشير العزيزية");
    card->WorkDirEdit.SetText(Folder());
    // Picks the device by name, so the test does not hang on the list's order; the name is checked
    // again in the saved row.
    for (Integer i = 0; i < card->DeviceBox.Items()->Count(); ++i)
        if (card->DeviceBox.Items()->Items(i)->Name() == "CasioVR7000") card->DeviceBox.SetItemIndex(i);
    card->AccSaleEdit.SetData(501);
    card->WarehouseEdit.SetData(101);
    card->BranchEdit.SetData(71);
    card->SaleMunimentEdit.SetData(32);
    TcasPaymentsGrid& codes = card->PaymentsGrid;
    (void)codes.Columns()->GetForceRows(0);
    // The columns write to the active row, so row 0 is forced into being and made active before
    // its cells are set.
    codes.SetActiveRow(0);
    codes.CodeCol()->SetAsString("01");
    codes.MunimentsCol()->SetDataInfo(40, "قبض نقدي");
    codes.SetModified(true);
    card->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(card->DBState(), dbsBrowse) << ::testing::PrintToString(Errors);
    const Int64 point = card->ID();
    // Joins the point to its codes, so a point saved without them would give no row at all.
    EXPECT_EQ(Psql("select \"CspDevice\" || '|' || string_agg(\"CppyCode\" || ':' || \"CppyMuniment\", ',') from "
                   "\"CasPoses\" join \"CspPayments\" on \"CppyMaster\" = \"CspID\" group by \"CspDevice\""),
              "CasioVR7000|01:40")
        << "the payment codes saved with the point";

    // Two pieces for 23 against 22 paid: the amounts differ so that the payment checked below can
    // only come from the payment row, not from the items' total.
    Workbook("z1.xls", AcsPayment("01", "22"), AcsItem("T1", "20240131", "C7", "2", "23"));
    // Another terminal, counter and day for the item, while the payment row keeps the helper's
    // fixed T1, C7 and 31 January.
    Workbook("z2.xls", AcsPayment("01", "11.5"), AcsItem("T2", "20240201", "C9", "1", "11.5"));
    auto* sync = vqetest::OpenForm<TcasSyncForm>(Params());
    EXPECT_EQ(AcsTags(sync->DataGrid), std::vector<Int64>{point});
    sync->SyncDataClick();
    EXPECT_EQ(Bills(), "2") << "one bill a workbook";
    // Ordered by value, so the result is the same whichever workbook was read first.
    EXPECT_EQ(Psql("select string_agg(\"PayValue\"::text, ',' order by \"PayValue\") from \"Payments\" where "
                   "\"PayMuniment\" = 40"),
              "11.5000,22.0000");
    {
        SCOPED_TRACE("a row's indicator");
        // The probe notes the ids the card is opened on; it must stand before the clicks. Tag 0 is
        // that of an empty row.
        const vqetest::TCardSeedProbe cards("casPosesCard");
        sync->DataGridClickRowIndicator(0);
        EXPECT_TRUE(cards.Opened.empty()) << "an empty row opens nothing";
        sync->DataGridClickRowIndicator(point);
        EXPECT_EQ(cards.Opened, std::vector<Int64>{point});
    }
}
