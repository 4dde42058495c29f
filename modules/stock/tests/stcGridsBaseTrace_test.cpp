// The bill-lines grid's track-and-trace commands on a firm database of the
// test PostgreSQL against the loopback stand-in of the service, which keeps
// every request: an upload is sent once and its transfer id kept, a cancel
// needs the bill's own report first, a downloaded package replaces the lines
// each found by its GTIN, and every refusal reaches the caller with nothing
// stored.

#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsBase.h"
#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/grids/stcGridsItems.h"
#include "modules/stock/grids/stcGridsTrace.h"

#include "modules/stock/sfda/sfdaClasses.h"
#include "modules/stock/sfda/sfdaSettings.h"
#include "modules/stock/tests/sfdaStandIn.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"
#include "modules/stock/tests/stcLogLines.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr Int64 cTrcBill = 7000000601;
constexpr Int64 cTrcNoGLNBill = 7000000602;
constexpr Int64 cTrcNoCodesBill = 7000000603;
// The insert in BeforeLogIn writes these two descriptor ids again as the literals 801 and 802, so
// a change here needs the same change there. SetUp hands both to the settings, which tells the
// grid's commands where to look for location numbers and GTINs.
constexpr Integer cTrcDscGLN = 801;
constexpr Integer cTrcDscGTIN = 802;
constexpr const char* cTrcWhrGLN = "6281100000101";
constexpr const char* cTrcAccGLN = "6281100000501";

// A pack's code: GTIN, expiry, batch, the group separator, serial.
std::string TrcCode(const std::string& vGTIN, const std::string& vSerial) {
    // The batch has no fixed length, so the separator must end it before the serial begins; the
    // serial stands last and needs none. GTIN 06281100000010 with serial S1 gives 01
    // 06281100000010, 17 271231, 10 BN-S1, the separator, then 21 S1, written without the spaces.
    return "01" + vGTIN + "17271231" + "10BN-" + vSerial + std::string(1, gs1GroupSeparator) + "21" + vSerial;
}

// A bill form cut down to two bound edits and the lines grid. The edits are plain members and the
// grid is held by a unique_ptr, so the form's C++ members own all three, while the parent links
// set in the constructor own nothing.
class TtrcBillForm : public TstcBilMunimentForm {
public:
    TtrcBillForm() {
        for (auto [edit, name, field] : {std::tuple{&AccEdit, "AccEdit", "BilAccount"},
                                         std::tuple{&WarehouseEdit, "WarehouseEdit", "BilWarehouse"}}) {
            edit->SetName(name);
            edit->SetParent(this);
            edit->SetFieldText(field);
        }
        Grid = rtl::New<TstcBilItemsGrid>();
        Grid->SetName("BilItemsGrid");
        Grid->SetParent(this);
        // The base form gets a bare pointer; Grid stays the owner, so the pointer is good only as
        // long as this form's members live.
        SetItemsGrid(Grid.get());
    }
    // The members are destroyed after this body and before the base form. Each control is
    // therefore taken off its parent here, so that the base part does not still list a destroyed
    // child. BeforeDestruction comes first, while the controls are alive and attached.
    ~TtrcBillForm() override {
        BeforeDestruction();
        Grid->SetParent(nullptr);
        AccEdit.SetParent(nullptr);
        WarehouseEdit.SetParent(nullptr);
    }
    std::string ClassName() const override { return "TtrcBillForm"; }
    TvqeDBNumberEdit AccEdit;
    TvqeDBNumberEdit WarehouseEdit;
    std::unique_ptr<TstcBilItemsGrid> Grid;
};

// Warehouse 101 logs in to the service; 103 has no login. Account 501
// holds its location number, 502 none. Materials 3, 4 and 5 hold their
// GTINs. Bill cTrcBill (of 501 from 101) has three drug lines and a line
// without a drug code; cTrcNoGLNBill is of 502; cTrcNoCodesBill has no drug
// codes.
class TstcGridsTraceTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        // The logins saved in SetUp name warehouse 101 alone, so a bill moved to 103 has a valid
        // warehouse but nobody to log in as.
        Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (103, 'مستودع بلا دخول')");
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values (801, 'GLN', 0, "
            "'{Elements}'), (802, 'GTIN', 0, '{Elements}')");
        Dsc(cTrcDscGLN, 501, cTrcAccGLN);
        Dsc(cTrcDscGTIN, 3, "06281100000010");
        Dsc(cTrcDscGTIN, 4, "06281100000027");
        Dsc(cTrcDscGTIN, 5, "06281100000034");
        // The fourth code is the first GTIN as a bare 13-digit barcode, without the leading 01 and
        // the other parts. It counts as a line of the bill but not as a drug line: the cancel test
        // expects 3 products out of these 4 lines.
        Bill(cTrcBill, 501, 101,
             {TrcCode("06281100000010", "S1"), TrcCode("06281100000027", "S2"), TrcCode("06281100000034", "S3"),
              "6281100000010"});
        Bill(cTrcNoGLNBill, 502, 101, {TrcCode("06281100000010", "S9")});
        Bill(cTrcNoCodesBill, 501, 101, {"6281100000010"});
    }
    void SetUp() override {
        stctest::TstcBgFirmTest::SetUp();
        // A skip or a failed assertion in the base SetUp returns from that function alone, so it
        // has to be asked for here before anything uses the session.
        if (IsSkipped() || HasFatalFailure()) return;
        Log = std::make_shared<stctest::TstcLogLines>();
        prmClasses::Log()->SetLogger(Log);
        if (!StandIn.Usable()) GTEST_SKIP() << StandIn.Why();
        ASSERT_TRUE(StandIn.Started());
        StandIn.AddLogin("pharm-101", "سر-١٠١", cTrcWhrGLN);
        std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
        settings->SetDscGLN(cTrcDscGLN);
        settings->SetDscGTIN(cTrcDscGTIN);
        settings->SetLogins(std::string(R"([{"Warehouse": 101, "GLN": ")") + cTrcWhrGLN +
                            R"(", "User": "pharm-101", "Pass": "سر-١٠١"}])");
        settings->Save();
        // The tests count requests from zero, so whatever the set-up sent is dropped as its last
        // step.
        StandIn.ClearRequests();
    }
    void TearDown() override {
        // FreeForm shortens the list, so the loop frees the first form until none is left instead
        // of stepping an index. Forms go before the drain and the base TearDown because they were
        // opened on the fixture's session.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        prmClasses::Log()->SetLogger(nullptr);
        stctest::TstcBgFirmTest::TearDown();
    }
    // Accounts and materials share the guid 'Elements', so vID may be either: 501 is an account
    // and 3 a material. SQLStr quotes the value; the numbers are joined in as they are.
    void Dsc(Integer vDescriptor, Int64 vID, const std::string& vValue) {
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdDescriptor\", \"DscdID\", \"DscdNumber\", \"DscdValue\") "
            "values ('Elements', " +
            std::to_string(vDescriptor) + ", " + std::to_string(vID) + ", 0, " + prmSQL::SQLStr(vValue).str() + ")");
    }
    // Each line is stored with material 3, unit 50 and quantity 1, whatever its code says. A later
    // result of materials 3, 4 and 5 can therefore come only from the codes. BilCount is taken
    // from the number of codes so that header and lines agree.
    void Bill(Int64 vID, Integer vAccount, Integer vWarehouse, const std::vector<std::string>& vCodes) {
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\", \"BilWarehouse\", \"BilAccount\", "
            "\"BilCount\") values (" +
            std::to_string(vID) + ", '2024-03-05', 41, " + std::to_string(vWarehouse) + ", " +
            std::to_string(vAccount) + ", " + std::to_string(vCodes.size()) + ")");
        Integer number = 0;
        for (const std::string& code : vCodes)
            Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", "
                "\"BtmElement\", \"BtmUnity\", \"BtmQnt\", \"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", "
                "\"BtmEqu\", \"BtmBarcode\") values (" +
                std::to_string(vID) + ", " + std::to_string(number++) + ", '2024-03-05', " +
                std::to_string(vWarehouse) + ", 3, 50, 1, 0, 1, 10, 0, 1, " + prmSQL::SQLStr(code).str() + ")");
    }
    // An id of 0 opens the form without a bill, and the caller then starts a new one. The pointer
    // is not the caller's to delete: FreeForm or TearDown ends the form.
    TtrcBillForm* Open(Int64 vID) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(Integer{stctest::bgSale}));
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        TtrcBillForm* form = vqetest::OpenForm<TtrcBillForm>(params);
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        if (vID != 0) EXPECT_EQ(form->ID(), vID);
        return form;
    }
    // Reads the stored value through the session and not through the grid, so a test sees what was
    // really kept. A bond that was not written reads as an empty text.
    std::string Bond(const std::string& vName, Int64 vID) { return Session->ReadBond("SFDA", vName, vID); }
    size_t Sent(const std::string& vService) { return StandIn.Requests(vService).size(); }
    // The message the command raised; "" when it raised none.
    template <class TCall> static std::string Refusal(TCall&& vCall) {
        // Only the framework's Exception becomes a text. Any other exception passes through and
        // fails the test, so it cannot be mistaken for a refusal.
        try {
            vCall();
        } catch (const Exception& e) {
            return e.what();
        }
        return {};
    }

    sfdaTest::TsfdaStandIn StandIn;
    std::shared_ptr<stctest::TstcLogLines> Log;
};

} // namespace

TEST_F(TstcGridsTraceTest, UploadingTwiceCallsTheServiceOnceAndAnswersTheKeptTransfer) {
    TtrcBillForm* form = Open(cTrcBill);
    ASSERT_EQ(form->Grid->RowCount() >= 4, true);
    const std::string transfer = form->Grid->sfdaUploadPackage();
    ASSERT_FALSE(transfer.empty());
    const std::vector<sfdaTest::TsfdaStandInRequest> sent = StandIn.Requests("PackageUploadService");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].Valid) << sent[0].Errors;
    EXPECT_EQ(sent[0].User, "pharm-101") << "the warehouse's login";
    EXPECT_EQ(sent[0].Value("request.TOGLN"), cTrcAccGLN) << "to the account's location";
    EXPECT_EQ(Bond("PTS", cTrcBill), transfer);
    EXPECT_EQ(form->Grid->sfdaUploadPackage(), transfer);
    EXPECT_EQ(Sent("PackageUploadService"), 1u) << "the kept transfer, no second call";
    // The password is taken from the requests as received, so the check is made against what was
    // actually sent. The single request asserted above keeps this loop from passing on an empty
    // list.
    for (const sfdaTest::TsfdaStandInRequest& request : StandIn.Requests())
        for (const std::string& line : Log->Lines)
            EXPECT_EQ(line.find(request.Password), std::string::npos);
}

TEST_F(TstcGridsTraceTest, CancellingABillNeverReportedAnswersNotSyncedWithoutACall) {
    TtrcBillForm* form = Open(cTrcBill);
    // A bill not yet reported is answered by a return value, not by an exception as the refusals
    // of an upload are.
    EXPECT_EQ(form->Grid->sfdaTransferCancel(), stcGridsTrace::NotSyncedYet);
    EXPECT_TRUE(StandIn.Requests().empty());
    // An empty item list is enough: the bond only has to exist, since the three products sent
    // below cannot have come from it.
    Session->WriteBond("SFDA", "BILL", cTrcBill, R"({"Items": []})");
    const std::string notification = form->Grid->sfdaTransferCancel();
    ASSERT_FALSE(notification.empty());
    const std::vector<sfdaTest::TsfdaStandInRequest> sent = StandIn.Requests("TransferCancelService");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Count("request.PRODUCTLIST"), 3) << "the three drug lines, not the plain barcode";
    EXPECT_EQ(Bond("TransferCancel", cTrcBill), notification);
    EXPECT_EQ(form->Grid->sfdaTransferCancel(), notification);
    EXPECT_EQ(Sent("TransferCancelService"), 1u);
}

TEST_F(TstcGridsTraceTest, ADownloadedPackageReplacesTheLinesEachFoundByItsGTIN) {
    const std::string transfer = Open(cTrcBill)->Grid->sfdaUploadPackage();
    ASSERT_FALSE(transfer.empty());
    TtrcBillForm* form = Open(0);
    // The package goes into a new bill, so nothing of the uploaded bill's own lines can be taken
    // for downloaded ones.
    form->New();
    prmdbformtest::Drain();
    TstcBilItemsGrid& grid = *form->Grid;
    // The login is found by the warehouse, and a new bill has to be given one before the download.
    grid.SetBilWarehouse(101);
    // Material 6 has no GTIN in this fixture, so a line left over from before the download would
    // show up as a 6 in the materials.
    Pick(grid, grid.BtmElementCol, 0, 6);
    Pick(grid, grid.BtmElementCol, 1, 6);
    // The blanks around the id are part of the test: they must not make it an invalid number.
    grid.sfdaDownloadPackage(" " + transfer + " ");
    EXPECT_EQ(Sent("PackageDownloadService"), 1u);
    std::vector<Integer> materials;
    std::vector<std::string> codes;
    for (Integer row = 0; row < grid.RowCount(); ++row) {
        const std::string code = grid.BarcodeCol->ReadRowValue<std::string>(row);
        // Rows without a code, such as an empty entry row, are passed over, so the lists below
        // hold the downloaded lines alone.
        if (code.empty()) continue;
        codes.push_back(code);
        // ReadRowValue takes a row, but AsData reads the active one, so the row is made active
        // first.
        grid.SetActiveRow(row);
        materials.push_back(static_cast<Integer>(grid.BtmElementCol->AsData()));
    }
    EXPECT_EQ(codes, (std::vector<std::string>{TrcCode("06281100000010", "S1"), TrcCode("06281100000027", "S2"),
                                               TrcCode("06281100000034", "S3")}));
    EXPECT_EQ(materials, (std::vector<Integer>{3, 4, 5})) << "each line by its GTIN, the old lines gone";
    EXPECT_TRUE(grid.Modified());
}

TEST_F(TstcGridsTraceTest, ATransferIdThatIsNoNumberDownloadsNothing) {
    TtrcBillForm* form = Open(cTrcBill);
    const Integer rows = form->Grid->RowCount();
    // Letters, nothing, a number with a letter behind it, a negative number and zero: what is left
    // as valid is a positive whole number. The comparison with rfind at position 0 means "starts
    // with", so details may follow the message.
    for (const char* id : {"ABC", "", "12x", "-5", "0"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Refusal([&] {
                      form->Grid->sfdaDownloadPackage(id);
                  }).rfind(prmLangs::_(std::string(stcGridsTrace::MsgInvalidTransferID)), 0),
                  0u);
    }
    EXPECT_TRUE(StandIn.Requests().empty());
    EXPECT_EQ(form->Grid->RowCount(), rows);
    EXPECT_EQ(form->Grid->BarcodeCol->ReadRowValue<std::string>(0), TrcCode("06281100000010", "S1"));
}

TEST_F(TstcGridsTraceTest, EveryRefusalIsToldAndNothingIsKept) {
    const struct {
        const char* Name;
        Int64 Bill;
        std::function<void(TstcGridsTraceTest&)> Arrange;
        std::string_view Message;
        // A text the log must hold exactly once; null where the log is not checked.
        const char* Logged;
    } cases[] = {
        {"no location number", cTrcNoGLNBill, nullptr, stcGridsTrace::MsgMissingGLN, "missing GLN for Account[502]"},
        {"no drug code", cTrcNoCodesBill, nullptr, stcGridsTrace::MsgNoBarcode, "No Barcode Found"},
        {"a refused upload", cTrcBill, [](TstcGridsTraceTest& t) { t.StandIn.Fault("PackageUploadService", "21002"); },
         stcGridsTrace::MsgFailed, nullptr},
        {"no login", cTrcBill, [](TstcGridsTraceTest& t) { t.Run("update \"Bills\" set \"BilWarehouse\" = 103"); },
         stcGridsTrace::MsgMissingLogin, "missing warehouse [103]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Done before the form opens, so that the form reads the changed bill.
        if (c.Arrange) c.Arrange(*this);
        TtrcBillForm* form = Open(c.Bill);
        // Cleared after opening, so the count below covers the command alone.
        Log->Lines.clear();
        const std::string refusal = Refusal([&] { (void)form->Grid->sfdaUploadPackage(); });
        EXPECT_EQ(refusal.rfind(prmLangs::_(std::string(c.Message)), 0), 0u) << refusal;
        if (c.Logged != nullptr) EXPECT_EQ(Log->CountOf(c.Logged), 1) << c.Logged;
        EXPECT_EQ(Bond("PTS", c.Bill), "") << "nothing kept";
        Application()->FreeForm(form);
        prmdbformtest::Drain();
    }
    // Both the stored warehouse and the grid's own are emptied, which also undoes the 103 of the
    // last case. The query then stops at the missing warehouse, a check that comes before any
    // search for a login.
    Run("update \"Bills\" set \"BilWarehouse\" = null where \"BilID\" = " + std::to_string(cTrcBill));
    TtrcBillForm* form = Open(cTrcBill);
    form->Grid->SetBilWarehouse(0);
    EXPECT_EQ(Refusal([&] {
                  (void)form->Grid->sfdaQueryPackage();
              }).rfind(prmLangs::_(std::string(stcGridsTrace::MsgMissingWarehouse)), 0),
              0u);
}
