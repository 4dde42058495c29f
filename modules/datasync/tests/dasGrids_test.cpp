// The data-sync screens' parts on the firm database the client's first start
// makes, logged in as its administrator with the data-sync agent: the
// look-ups and kind boxes, the detail grids' read and save cycle, the
// points' setting grids and the POS user options dialog, the dialog and a
// grid pictured in both reading directions with the language store loaded.

#include "modules/datasync/controls/dasCtrls.h"
#include "modules/datasync/controls/dasGrids.h"
#include "modules/datasync/controls/vqposUserOptions.h"

#include "modules/datasync/records/dasCasioDevices.h"
#include "modules/datasync/records/dasClasses.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/pos/vqposSyncClasses.h"
#include "modules/stock/agent/stcClassesAgent.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmUtilsDesktop.h"
#include "framework/sql/prmSQL.h"

#include "testing/kvScopedUserFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// SetUp registers this class under the same text that ClassName returns, so a change to one name
// has to be made to the other too.
class TPartsDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TPartsDasAgent"; }
};

// Ids past the first start's own rows.
constexpr Int64 cBase = 2147480000;

// The fixture works over two connections. Admin seeds rows and checks tables directly, while the
// grids and edits under test go through Session. A check made through Admin therefore sees what a
// grid wrote only after the session has committed it.
class TdasPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TPartsDasAgent>("TPartsDasAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        // The raw pointer is taken before ownership moves into the core's session list. From then
        // on the list owns the session, and Session stays usable until TearDown clears that list.
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        // A failed ASSERT here leaves SetUp at once, but gtest still runs TearDown, so TearDown
        // has to cope with a session that is null or was never connected.
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        ASSERT_NE(dasClasses::dasAgent(), nullptr);
        // The handler captures this and keeps the text of errors alone; messages of other kinds
        // are dropped. Since the validator outlives the fixture object, TearDown has to take the
        // handler off again.
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind vKind, const std::string& vText, bool&) {
                if (vKind == vkError) Errors.push_back(vText);
            });
    }
    void TearDown() override {
        // The handler goes first, so that nothing freed below can report into a fixture that is on
        // its way out.
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        // Freeing a form shortens the list, so the loop takes index 0 each time instead of
        // counting upwards. Forms a test made and left behind, such as the host of the users grid,
        // go here.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        // Session is null or unconnected when SetUp stopped early. The disconnect comes before
        // Clear because Clear destroys the object Session points to.
        if (Session != nullptr && Session->Connected()) (void)Session->Disconnect();
        prmEngines::Core()->Sessions()->Clear();
        // The reading direction belongs to the whole application, so a test that switched it would
        // otherwise pass it on to the next one.
        Application()->SetBiDiMode(bdLeftToRight);
    }
    // Seeds through the administrator's own connection, outside the session's transaction.
    void Run(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    // Gives the id as text for pasting into SQL: Id(31) is "2147480031". Offsets up to 3647 keep
    // the id within a signed 32-bit integer, which the casts to Integer in the tests rely on.
    static std::string Id(Int64 vOffset) { return std::to_string(cBase + vOffset); }
    // The session's transaction is committed, so that the firm sees what a grid wrote.
    static std::vector<Int64> Offered(TprmLookupEdit& vEdit, const std::string& vKey) {
        // Runs the statement the edit itself builds, with its current settings, in the session's
        // transaction. The keys come back in the statement's order, so a caller can check the
        // sorting as well as the contents.
        const TprmLookupStatement statement = vEdit.DBSQLHelper().GetDroopySQL("", 0, 500);
        return vqetest::Keys(*vqeSession()->GetTransaction(), statement, vKey);
    }
    // Tests for presence alone, since a table may also hold rows from the firm's first start.
    // Comparing whole lists is kept for look-ups where the exact result is known.
    static bool Holds(const std::vector<Int64>& vKeys, Int64 vKey) {
        return std::find(vKeys.begin(), vKeys.end(), vKey) != vKeys.end();
    }
    // Reads one column from top to bottom by row index, without moving the active row. The column
    // has to belong to vGrid, because the grid's row count drives the loop.
    static std::vector<std::string> Texts(TprmCustomGrid& vGrid, TprmCustomColumn* vColumn) {
        std::vector<std::string> texts;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            texts.push_back(vColumn->GetText(row));
        return texts;
    }
    // The first value of vSQL's first row as the session's command reads it.
    template <class TBox> void ReadBox(TBox& vBox, const std::string& vSQL) {
        std::unique_ptr<TkvcSQLCommand> command = vqeSession()->GetTransaction()->CreateCommand(vSQL);
        // An ASSERT in a helper leaves the helper and not the test: after a failure the caller
        // carries on with a box that was never filled.
        ASSERT_TRUE(command->Execute(true));
        vBox.ReadData(1, command.get(), command->Fields()->Items(0));
    }

    // Members are destroyed in reverse order: the temporary folder first, then the Admin
    // connection, then Firm, with TakenBack last. Keep Admin below Firm so that the connection is
    // closed before the database object it came from goes.
    vqetest::TRegisteredTakenBack TakenBack;
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    // Not owned: the core's session list holds the object.
    TvqeSession* Session = nullptr;
    std::vector<std::string> Errors;
    kvtest::TempDir Dir;
};

// Two materials (one inactive) with a barcode each, three accounts in
// element group +50 and one outside it.
void AddMaterialsAndAccounts(TdasPartsTest& vTest, const std::function<void(const std::string&)>& vRun) {
    // Id and Run are protected in the fixture and out of reach for a free function, hence this
    // local twin of Id and the vRun callback.
    const auto id = [](Int64 v) { return std::to_string(cBase + v); };
    vRun("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmInactive\") values (" + id(1) +
         ", 'قهوة عربية بالهيل', 'M1', false), (" + id(2) + ", 'شاي أخضر موقوف', 'M2', true)");
    // Barcode 11 belongs to the active material 1 and barcode 12 to the inactive material 2.
    // Barcode ids and material ids are different things, and several tests depend on telling them
    // apart.
    vRun("insert into \"DasBarcodes\" (\"DbarID\", \"DbarElement\", \"DbarBarcode\") values (" + id(11) + ", " + id(1) +
         ", '6281000000011'), (" + id(12) + ", " + id(2) + ", '6281000000028')");
    // The doubled quote is SQL's way of writing one apostrophe; the grid test expects the name
    // back with a single one.
    vRun("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (" + id(21) +
         ", 'محمد العتيبي', 'C21'), (" + id(22) + ", 'O''Neil Trading', 'C22'), (" + id(23) +
         ", 'مؤسسة النخيل', 'C23'), (" + id(24) + ", 'خارج المجموعة', 'C24')");
    // Membership is an array of account ids: group 50 holds 21 and 22, group 51 holds 23. Account
    // 24 is in neither, so it can show that saving a group leaves others alone.
    vRun("insert into \"ElmGroups\" (\"EmgID\", \"EmgItems\") values (" + id(50) + ", '{" + id(21) + "," + id(22) +
         "}'), (" + id(51) + ", '{" + id(23) + "}')");
    (void)vTest;
}

} // namespace

TEST_F(TdasPartsTest, TheLookUpsOfferTheirRowsAndTheKindBoxesTheirItems) {
    AddMaterialsAndAccounts(*this, [this](const std::string& s) { Run(s); });
    // Point 31 has parent 0 and is a main point; 32 names 31 as its parent and so is a sub-point.
    Run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposCode\", \"VqposParent\") values (" + Id(31) +
        ", 'فرع العليا', 'P1', 0), (" + Id(32) + ", 'كاشير 1', 'P1-1', " + Id(31) + ")");
    Run("insert into \"TrvPoses\" (\"ShpID\", \"ShpName\") values (" + Id(41) + ", 'Zulfi'), (" + Id(42) + ", 'Abha')");
    Run("insert into \"TrvPoints\" (\"ShptID\", \"ShptPos\", \"ShptPoint\", \"ShptName\") values (" + Id(43) + ", " +
        Id(41) + ", 1, 'T1'), (" + Id(44) + ", " + Id(42) + ", 1, 'T2'), (" + Id(45) + ", " + Id(41) + ", 2, 'T0')");
    Run("insert into \"MobileDevices\" (\"MbdvID\", \"MbdvGuid\", \"MbdvName\") values (" + Id(61) +
        ", 'BillDevice', 'هاتف المبيعات'), (" + Id(62) + ", 'QueryDevice', 'هاتف الاستعلام')");

    {
        SCOPED_TRACE("barcodes: their id, the inactive material's too unless hidden");
        TDasBarcodesEdit barcodes;
        const std::vector<Int64> all = Offered(barcodes, "DbarID");
        EXPECT_TRUE(Holds(all, cBase + 11));
        EXPECT_TRUE(Holds(all, cBase + 12));
        // The setting takes effect on the next statement the edit builds, so the same edit is
        // asked a second time.
        barcodes.HideInactive = true;
        const std::vector<Int64> active = Offered(barcodes, "DbarID");
        EXPECT_TRUE(Holds(active, cBase + 11));
        EXPECT_FALSE(Holds(active, cBase + 12));
        // A barcode's row shows its material's name.
        std::unique_ptr<TkvcSQLCommand> command =
            barcodes.DBSQLHelper().GetDroopySQL("", 0, 500).Open(*vqeSession()->GetTransaction());
        std::string name;
        // The loop runs over the offered rows, and name stays empty if barcode 11 is not among
        // them, which fails the comparison below.
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
            if (kvFields::ReadAsInt64(command->Field("DbarID")) == cBase + 11)
                name = kvFields::ReadAsString(command->Field("ElmName"));
        EXPECT_EQ(name, "قهوة عربية بالهيل");
    }
    {
        SCOPED_TRACE("own points: the books edit never a sub-point");
        TvqePosesEdit poses;
        TvqePosBooksEdit books;
        EXPECT_TRUE(Holds(Offered(poses, "VqposID"), cBase + 32));
        EXPECT_TRUE(Holds(Offered(books, "VqposID"), cBase + 31));
        EXPECT_FALSE(Holds(Offered(books, "VqposID"), cBase + 32));
    }
    {
        SCOPED_TRACE("tills point by point");
        TTrvPointsEdit points;
        // The order shows the sorting: by the place's name, then by the till's. Abha comes before
        // Zulfi, so 44 leads; within Zulfi, T0 (45) precedes T1 (43) although its point number is
        // 2 and T1's is 1.
        EXPECT_EQ(Offered(points, "ShptID"), (std::vector<Int64>{cBase + 44, cBase + 45, cBase + 43}));
    }
    {
        SCOPED_TRACE("mobile devices of one kind");
        TdasMobileDevicesEdit devices;
        EXPECT_TRUE(Holds(Offered(devices, "MbdvID"), cBase + 62));
        // Before this call device 62, of the other kind, is offered too. Afterwards the list is
        // compared whole, so a device of another kind slipping in would fail.
        devices.SetDeviceGuid("BillDevice");
        EXPECT_EQ(Offered(devices, "MbdvID"), (std::vector<Int64>{cBase + 61}));
    }
    {
        SCOPED_TRACE("the own points' tables");
        Run("insert into \"VqposRules\" (\"CprlID\", \"CprlName\") values (" + Id(71) + ", 'كاشير')");
        TVqposRulesEdit rules;
        EXPECT_TRUE(Holds(Offered(rules, "CprlID"), cBase + 71));
    }

    // Takes the common base of the combo boxes and returns caption and tag pairs in the order
    // shown.
    const auto items = [](TprmCustomComboBox& vBox) {
        std::vector<std::pair<std::string, Integer>> all;
        for (Integer i = 0; i < vBox.Count(); ++i)
            all.emplace_back(vBox.Items()->Items(i)->Text(), vBox.Items()->Items(i)->Tag());
        return all;
    };
    auto kinds = std::make_unique<TTrvKindsBox>();
    kinds->CreateRuntimeItems();
    const auto kindItems = items(*kinds);
    // This has to be an ASSERT, since the loop below indexes all fourteen items.
    ASSERT_EQ(kindItems.size(), 14u);
    // The first two items share tag 0, so a tag alone cannot tell the blank item from the "none"
    // item. Their captions are checked separately for that reason.
    const std::vector<Integer> tags = {0, 0, 1, 2, 3, 4, 5, 11, 12, 13, 21, 22, 31, 32};
    for (size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(kindItems[i].second, tags[i]) << i;
    EXPECT_TRUE(kindItems[0].first.empty());
    EXPECT_FALSE(kindItems[1].first.empty()) << "\"none\" has its caption";
    auto muniments = std::make_unique<TvqposMunimentsBox>();
    muniments->CreateRuntimeItems();
    EXPECT_EQ(muniments->Count(), 5);
    // The register kind a point names (its reader is another unit's).
    struct TCasioVR7000 : TCasioDevice {
        std::string ClassName() const override { return "TCasioVR7000"; }
    };
    // The list of devices is shared by the whole program, so the kind is added just when it is not
    // there yet. It is found as CasioVR7000, without the leading T of the class name.
    if (CasioDevices().Find("CasioVR7000") == nullptr) (void)CasioDevices().Add(std::make_unique<TCasioVR7000>());
    auto casio = std::make_unique<TCasioDevicesBox>();
    casio->CreateRuntimeItems();
    ASSERT_GE(casio->Count(), 1);
    EXPECT_EQ(casio->Items()->Items(0)->Name(), "CasioVR7000");
    ReadBox(*casio, "select 'casiovr7000'::text");
    EXPECT_EQ(casio->SelectedName(), "CasioVR7000") << "a stored kind matched without regard to case";

    // These two small classes open up SupportLangSource so the test can call it on each of the
    // module's form bases. Both have to name the same source.
    struct TLangSource : TdasDBForm {
        std::string Source() { return SupportLangSource(); }
    };
    struct TFormLangSource : TdasForm {
        std::string Source() { return SupportLangSource(); }
    };
    EXPECT_EQ(std::make_unique<TLangSource>()->Source(), "Syncplug");
    EXPECT_EQ(std::make_unique<TFormLangSource>()->Source(), "Syncplug");
}

TEST_F(TdasPartsTest, TheDetailGridsReadAndSaveTheirRowsByTheirIds) {
    AddMaterialsAndAccounts(*this, [this](const std::string& s) { Run(s); });
    // A stored row for an account outside both groups, with values unlike the defaults. It must
    // come through the saves below unchanged.
    Run("insert into \"TrvUsers\" (\"ShusID\", \"ShusPosition\", \"ShusIsAdmin\") values (" + Id(24) + ", 9, true)");
    // Each grid's read and save is a transaction of its own, committed.
    const auto commit = [] {};
    {
        SCOPED_TRACE("cashiers: A edited, switched to B, back to A");
        auto users = rtl::New<TtrvUsersGrid>();
        EXPECT_TRUE(users->IsReadOnly());
        users->SetGroup(static_cast<Integer>(cBase + 50));
        EXPECT_FALSE(users->IsReadOnly());
        ASSERT_EQ(users->RowCount(), 2);
        // The rows come from the group's accounts and not from stored settings: neither account
        // has a TrvUsers row yet, and both are listed.
        EXPECT_EQ(Texts(*users, users->AccountCol), (std::vector<std::string>{"محمد العتيبي", "O'Neil Trading"}));
        users->SetActiveRow(0);
        users->PositionCol->SetAsInteger(3);
        users->PasswordCol->SetAsString("1234");
        // This is the largest amount a 64-bit integer scaled by 10,000 can hold. A trip through a
        // double anywhere between the cell and the table would round it and fail the checks below.
        users->LimitDiscountCol->SetAsString("922337203685477.5807");
        users->IsAllowDiscountCol->SetAsBoolean(true);
        // The cells were set from code, so the grid is marked as changed by hand. The switch to
        // the other group below is what writes the rows.
        users->SetModified(true);
        EXPECT_EQ(users->PasswordCol->GetCells(0)->DisplayText(), "****") << "the password shows masked";
        users->CopyToClipbord(false, false);
        // Finding the account's name proves that the copy took place; without it, the password's
        // absence in the loop below would prove nothing.
        EXPECT_NE(prmUtils::GetClipboardText(osDesktop::CF_UNICODETEXT).find("محمد العتيبي"), std::string::npos);
        for (const osDesktop::TClipFormat format : {osDesktop::CF_UNICODETEXT, prmGrids::CF_VQL_GRID()})
            EXPECT_EQ(prmUtils::GetClipboardText(format).find("1234"), std::string::npos) << "and is never copied";
        // Changing the group first saves the rows of the old one under their own accounts and then
        // reads the new one. No separate save call is made.
        users->SetGroup(static_cast<Integer>(cBase + 51));
        commit();
        EXPECT_EQ(Texts(*users, users->AccountCol), (std::vector<std::string>{"مؤسسة النخيل"}));
        EXPECT_EQ(Sql("select count(*) from \"TrvUsers\" where \"ShusID\" in (" + Id(21) + ", " + Id(22) + ")"), "2")
            << "one row per account of A";
        EXPECT_EQ(Sql("select \"ShusPosition\" || ' ' || \"ShusIsAllowDiscount\" || ' ' || \"ShusLimitDiscount\" from "
                      "\"TrvUsers\" where \"ShusID\" = " +
                      Id(21)),
                  "3 true 922337203685477.5807");
        EXPECT_NE(Sql("select \"ShusPassword\" from \"TrvUsers\" where \"ShusID\" = " + Id(21)), "1234")
            << "kept enciphered";
        EXPECT_EQ(
            prmClasses::prmTextDecrypt(Sql("select \"ShusPassword\" from \"TrvUsers\" where \"ShusID\" = " + Id(21)),
                                       prmClasses::TextCipherKey()),
            "1234");
        // Account 22 was never edited but still gets a row. The coalesce calls keep a null from
        // turning the whole text null, and the empty password leaves the trailing space in the
        // expected text.
        EXPECT_EQ(Sql("select coalesce(\"ShusPosition\"::text, 'null') || ' ' || \"ShusIsAdmin\" || ' ' || "
                      "coalesce(\"ShusLimitDiscount\"::text, 'null') || ' ' || coalesce(\"ShusPassword\", '') from "
                      "\"TrvUsers\" where \"ShusID\" = " +
                      Id(22)),
                  "0 false null ")
            << "an account left empty gets the defaults";
        EXPECT_EQ(
            Sql("select \"ShusPosition\" || ' ' || \"ShusIsAdmin\" from \"TrvUsers\" where \"ShusID\" = " + Id(24)),
            "9 true")
            << "an account outside the group untouched";
        // The values now come back from the table, because the grid showed the other group in
        // between.
        users->SetGroup(static_cast<Integer>(cBase + 50));
        ASSERT_EQ(users->RowCount(), 2);
        users->SetActiveRow(0);
        EXPECT_EQ(users->PositionCol->AsInteger(), 3);
        EXPECT_EQ(users->PasswordCol->AsString(), "1234");
        EXPECT_EQ(users->LimitDiscountCol->AsCurrency(), rtl::StrToCurr("922337203685477.5807"));
        users->SetActiveRow(1);
        EXPECT_TRUE(users->LimitDiscountCol->AsString().empty()) << "a null limit stays empty";
        // Id 0 means no group: the grid locks itself but does not clear its rows.
        users->SetGroup(0);
        EXPECT_TRUE(users->IsReadOnly());
        EXPECT_EQ(users->RowCount(), 2) << "the rows last shown stay";
        commit();
    }
    {
        SCOPED_TRACE("a list item without colours shows empty cells");
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\") values (" + Id(80) + ", 'اللون')");
        Run("insert into \"DscLists\" (\"DclID\", \"DclDescriptor\", \"DclName\", \"DclNumber\") values (" + Id(81) +
            ", " + Id(80) + ", 'أحمر', 1), (" + Id(82) + ", " + Id(80) + ", 'أزرق', 2)");
        // Just list item 81 gets colours. Item 82 has no row in this table, yet it must still be
        // listed, with empty cells and not zeros.
        Run("insert into \"TrvGroupsColors\" (\"ShgcID\", \"ShgcBackColor\", \"ShgcFontColor\") values (" + Id(81) +
            ", 255, 16777215)");
        auto colors = rtl::New<TtrvGroupsColorsGrid>();
        colors->SetDescriptor(static_cast<Integer>(cBase + 80));
        ASSERT_EQ(colors->RowCount(), 2);
        EXPECT_EQ(Texts(*colors, colors->DscListCol), (std::vector<std::string>{"أحمر", "أزرق"}));
        colors->SetActiveRow(0);
        EXPECT_EQ(colors->BackColorCol->AsInteger(), 255);
        EXPECT_TRUE(colors->BackColorCol->GetText(1).empty());
        EXPECT_TRUE(colors->FontColorCol->GetText(1).empty());
        commit();
    }
    {
        SCOPED_TRACE("sub-materials: an empty barcode stores null, numbered over written rows");
        auto subs = rtl::New<TtrvSubMaterialsGrid>();
        EXPECT_TRUE(subs->IsReadOnly());
        // The id given is a barcode's (11) and not the material's (1); the saved rows carry it in
        // SsmatMaster.
        subs->SetMaterial(static_cast<Integer>(cBase + 11));
        EXPECT_FALSE(subs->IsReadOnly());
        subs->SetActiveRow(0);
        subs->BarcodeCol()->SetDataInfo(static_cast<Integer>(cBase + 12), "6281000000028");
        subs->QntCol()->SetAsCurrency(rtl::StrToCurr("2"));
        (void)subs->Columns()->GetForceRows(2);
        // Row 1 is left blank on purpose. The save skips it and numbers the written rows without a
        // gap, so grid row 2 is stored as number 1.
        subs->SetActiveRow(2);
        subs->QntCol()->SetAsCurrency(rtl::StrToCurr("0.5"));
        subs->SetModified(true);
        // Moving to id 0 saves the rows of barcode 11 and then locks the grid.
        subs->SetMaterial(0);
        commit();
        // The coalesce matters here: joining a null makes the whole piece null, and string_agg
        // leaves nulls out, so the row without a barcode would vanish from the result.
        EXPECT_EQ(Sql("select string_agg(\"SsmatNumber\" || ':' || coalesce(\"SsmatElement\"::text, 'null') || ':' || "
                      "\"SsmatQnt\", ' ' order by \"SsmatNumber\") from \"TrvSubMaterials\" where \"SsmatMaster\" = " +
                      Id(11)),
                  "0:" + Id(12) + ":2.0000 1:null:0.5000");
        EXPECT_TRUE(subs->IsReadOnly());
    }
    {
        SCOPED_TRACE("serials: A1, a1, A1 stop the save twice; the column reads left to right");
        auto serials = rtl::New<TdasSerialsGrid>();
        for (const char* serial : {"A1", "", "a1", "A1", "B7"}) {
            const Integer row = serials->RowCount();
            (void)serials->Columns()->GetForceRows(row);
            serials->SetActiveRow(row);
            serials->SerialsCol->SetAsString(serial);
        }
        // Five rows were filled, but the blank one does not count as a serial.
        EXPECT_EQ(serials->SerialsCount(), 4);
        prmEngines::Validator()->Clear();
        serials->InitPostValidators();
        Errors.clear();
        // The validator's items are read directly, so this check does not depend on the message
        // handler set in SetUp.
        for (const TprmValidateItem* item : *prmEngines::Validator())
            if (item->Kind() == vkError) Errors.push_back(item->Msg());
        prmEngines::Validator()->Clear();
        // The first A1 is accepted. Then a1, which differs in case alone, and the second A1 are
        // each reported in their own spelling; the blank row and B7 raise nothing.
        EXPECT_EQ(Errors, (std::vector<std::string>{"سيريال مكرر a1", "سيريال مكرر A1"}));
        Application()->SetBiDiMode(bdRightToLeft);
        serials->SetBiDiMode(bdRightToLeft);
        // Even with the application and the grid both set right to left, the serials stay
        // left-aligned in left-to-right order.
        const TTextFlags flags = serials->SerialsCol->TextFlags();
        EXPECT_TRUE(flags.Contains(txtLeft));
        EXPECT_FALSE(flags.Contains(txtRtlReading));
        EXPECT_FALSE(flags.Contains(txtRight));
        Application()->SetBiDiMode(bdLeftToRight);
    }
    {
        SCOPED_TRACE("a return's lines show positive amounts, pre-tax = quantity x price - discount");
        Run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposParent\") values (" + Id(31) + ", 'فرع', 0)");
        Run("insert into \"VqposBills\" (\"CpblID\", \"CpblPos\", \"CpblRefID\") values (" + Id(90) + ", " + Id(31) +
            ", 1)");
        // A return is stored with negative quantity, discount, tax and total, while the price and
        // the tax rate stay positive.
        Run("insert into \"CpblItems\" (\"CbltmMaster\", \"CbltmNumber\", \"CbltmElement\", \"CbltmBarcode\", "
            "\"CbltmQnt\", \"CbltmSize\", \"CbltmPrice\", \"CbltmDiscount\", \"CbltmTaxRate\", \"CbltmTax\", "
            "\"CbltmTotal\", \"CbltmNote\") values (" +
            Id(90) + ", 0, " + Id(1) + ", '6281000000011', -3, 1, 12.5, -2.5, 15, -5.25, -40.25, 'مرتجع')");
        auto lines = rtl::New<TVqposBilItemsGrid>();
        lines->ReadGrid(cBase + 90, prmClasses::MakeParams());
        ASSERT_EQ(lines->RowCount(), 1);
        lines->SetActiveRow(0);
        EXPECT_EQ(lines->QntCol->AsCurrency(), rtl::StrToCurr("3"));
        EXPECT_EQ(lines->DiscountCol->AsCurrency(), rtl::StrToCurr("2.5"));
        EXPECT_EQ(lines->TaxCol->AsCurrency(), rtl::StrToCurr("5.25"));
        EXPECT_EQ(lines->TotalCol->AsCurrency(), rtl::StrToCurr("40.25"));
        // Worked from the stored line: 3 x 12.5 = 37.5 before the discount, less 2.5 gives 35, and
        // 15 percent of that is the 5.25 tax, so the total is 40.25.
        EXPECT_EQ(lines->PreTotalCol->AsCurrency(), rtl::StrToCurr("37.5"));
        EXPECT_EQ(lines->PreTaxCol->AsCurrency(), rtl::StrToCurr("35"));
        EXPECT_EQ(lines->BtmElementCol->AsString(), "M1 \xE2\x80\x93 قهوة عربية بالهيل");
        EXPECT_TRUE(lines->IsReadOnly());
    }
}

TEST_F(TdasPartsTest, TheSettingGridsKeepTheirIdsAndSettingsAndTheUsersOptionsOpenTheDialog) {
    AddMaterialsAndAccounts(*this, [this](const std::string& s) { Run(s); });
    Run("insert into \"VqposPayMuniments\" (\"CpmnID\", \"CpmnName\", \"CpmnCode\") values (2, 'نقدي', 'C'), (5, "
        "'شبكة', 'N'), (7, 'آجل', 'D')");
    {
        SCOPED_TRACE("payment kinds {5,2}: 5 then 2 checked on top; none checked writes an empty text");
        auto kinds = rtl::New<TdasCpngGrid>();
        kinds->InitGridData();
        ASSERT_EQ(kinds->RowCount(), 3);
        // Listed kinds are checked and moved to the top in the order of the text, with kind 7 left
        // unchecked below them. AsTagArray reads the checked rows from the top, so the order
        // survives the round trip.
        kinds->SetAsTagArray("{5,2}");
        EXPECT_EQ(kinds->Columns()->GetRowsTag(0), 5);
        EXPECT_EQ(kinds->Columns()->GetRowsTag(1), 2);
        EXPECT_EQ(kinds->AsTagArray(), "{5,2}");
        for (Integer row = 0; row < kinds->RowCount(); ++row) {
            kinds->SetActiveRow(row);
            kinds->CheckedCol()->SetAsBoolean(false);
        }
        // With nothing checked the result is an empty text and not "{}".
        EXPECT_EQ(kinds->AsTagArray(), "");
        SCOPED_TRACE("a kind added after the grid was made is shown and kept");
        Run("insert into \"VqposPayMuniments\" (\"CpmnID\", \"CpmnName\", \"CpmnCode\") values (9, 'قسيمة', 'V')");
        // Calling it again reads the table afresh, which is how kind 9 gets into a grid that
        // already exists.
        kinds->InitGridData();
        ASSERT_EQ(kinds->RowCount(), 4);
        kinds->SetAsTagArray("{9,2}");
        EXPECT_EQ(kinds->AsTagArray(), "{9,2}");
    }
    {
        SCOPED_TRACE("account settings: a read and save keeps the hidden values; two rows of one account store one");
        Run("insert into \"VqposAccInfo\" (\"CanfAccount\", \"CanfNumber\", \"CanfDiscount\", \"CanfLimit\", "
            "\"CanfPriceRate\", \"CanfPriceRound\") values (" +
            Id(21) + ", 0, 5, 1000, 1.15, 0.25), (" + Id(22) + ", 1, 0, 0, 0.9, 0.05)");
        auto settings = rtl::New<TvqposAccInfoGrid>();
        settings->ReadData();
        ASSERT_EQ(settings->RowCount(), 2);
        EXPECT_EQ(settings->AccountCol->GetText(0), "C21 \xE2\x80\x93 محمد العتيبي");
        // Saved without any edit: the price rate and rounding must be written back as they were
        // read, or a plain open and save would lose them.
        settings->WriteData();
        EXPECT_EQ(Sql("select string_agg(\"CanfAccount\" || ':' || \"CanfPriceRate\" || ':' || \"CanfPriceRound\", ' ' "
                      "order by \"CanfNumber\") from \"VqposAccInfo\""),
                  Id(21) + ":1.1500:0.2500 " + Id(22) + ":0.9000:0.0500");
        (void)settings->Columns()->GetForceRows(2);
        settings->SetActiveRow(2);
        // The new third row names account 21, which row 0 already holds. One row per account is
        // stored and the later one wins, so number 2 and discount 7.5 replace 0 and 5.
        settings->AccountCol->SetDataInfo(static_cast<Integer>(cBase + 21), "C21");
        settings->DiscountCol->SetAsCurrency(rtl::StrToCurr("7.5"));
        settings->WriteData();
        EXPECT_EQ(Sql("select count(*) || ':' || max(\"CanfNumber\") || ':' || max(\"CanfDiscount\") from "
                      "\"VqposAccInfo\" where \"CanfAccount\" = " +
                      Id(21)),
                  "1:2:7.5000")
            << "the later row's values and number";
    }
    {
        SCOPED_TRACE("a user without options opens an empty dialog; OK creates his row");
        auto users = rtl::New<TvqposUsersGrid>();
        users->SetGroup(static_cast<Integer>(cBase + 50));
        ASSERT_EQ(users->RowCount(), 2);
        users->SetCurRow(1);
        // The checks inside the handler run just when a dialog opens; this flag makes the test
        // fail if none does.
        bool opened = false;
        // Letters no hexadecimal cipher text holds: a chance run of its
        // digits cannot pass for the password kept in the clear.
        const std::string password = "سر21";
        // The handler has to be in place before EditCurrent, because that call does not return
        // until the dialog has been closed.
        vqetest::OnDialog<TUserOptionsForm>([&](TUserOptionsForm& vForm) {
            opened = true;
            EXPECT_TRUE(vForm.PasswordEdit.Text().empty());
            EXPECT_FALSE(vForm.AdminChk.Checked());
            EXPECT_EQ(vForm.DefMunimentBox.ItemIndex(), 0);
            vForm.PasswordEdit.SetText(password);
            vForm.ModeratorChk.SetChecked(true);
            vForm.OKBtn.Click();
        });
        users->EditCurrent();
        EXPECT_TRUE(opened);
        // OK stores the options straight away; the test neither changes the group nor saves the
        // grid. Row 1 is account 22, hence the id.
        const std::string stored = Sql("select \"CpusOptions\" from \"VqposUsers\" where \"CpusID\" = " + Id(22));
        ASSERT_NE(stored, "<no row>");
        EXPECT_EQ(stored.find(password), std::string::npos) << "the password is stored enciphered";
        TvqposUserOptions options;
        options.SetAsString(stored);
        EXPECT_TRUE(options.Moderator);
        EXPECT_EQ(prmClasses::prmTextDecrypt(options.Password, prmClasses::TextCipherKey()), password);
        // The grid's own cells show the new options at once, without being read again.
        EXPECT_TRUE(users->IsModeratorCol->GetCells(1)->GetAsBoolean());
        EXPECT_EQ(users->PasswordCol->GetCells(1)->DisplayText(), "****");
    }
}

// ---------------------------------------------------------------- the dialog in both directions

namespace {

// Suffix goes into the picture file names and also names the test instance, so it has to be unique
// and made of characters gtest allows in a test name.
struct TDialogCase {
    const char* Language;
    bool RightToLeft;
    const char* Suffix;
};

class TdasPartsShownTest : public TdasPartsTest, public ::testing::WithParamInterface<TDialogCase> {
protected:
    // As a member it is in place before SetUp runs, and it is destroyed before the base fixture's
    // members.
    kvtest::ScopedUserFolders User;
};

} // namespace

TEST_P(TdasPartsShownTest, TheUserOptionsDialogKeepsWhatItHasNoControlForAndReadsInTheLanguagesDirection) {
    const TDialogCase& c = GetParam();
    // The start language is chosen before the languages are loaded, and the object has to live
    // until the test ends, so it must stay a named local.
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    Run("insert into \"VqposRules\" (\"CprlID\", \"CprlName\") values (" + Id(71) + ", 'كاشير')");

    // This text is no set of options, so any rewriting of it on Cancel would show.
    std::string text = "kept as it was";
    vqetest::OnDialog<TUserOptionsForm>([](TUserOptionsForm& vForm) { vForm.CancelBtn.Click(); });
    EXPECT_FALSE(vqposUserOptions::DoEditUserOptions(text));
    EXPECT_EQ(text, "kept as it was");

    TvqposUserOptions given;
    given.AllowReturns = true;
    given.AllowDiscount = true;
    given.Rule = static_cast<Integer>(cBase + 71);
    given.DefMuniment = 10;
    given.Password = prmClasses::prmTextEncrypt("9876", prmClasses::TextCipherKey());
    text = given.AsString();
    vqetest::OnDialog<TUserOptionsForm>([&](TUserOptionsForm& vForm) {
        EXPECT_EQ(vForm.ClientWidth(), 360);
        EXPECT_EQ(vForm.ClientHeight(), 500);
        EXPECT_EQ(vForm.UseRightToLeftAlignment(), c.RightToLeft);
        EXPECT_EQ(vForm.PasswordEdit.Text(), "9876");
        EXPECT_EQ(vForm.PasswordEdit.PasswordChar(), '*');
        EXPECT_EQ(vForm.RulesEdit.Data(), cBase + 71);
        EXPECT_EQ(vForm.DefMunimentBox.SelectedTag(), 10);
        EXPECT_EQ(vForm.DefMunimentBox.Count(), 6);
        // With the width of 360 checked above, the right side is 180 - 180 = 0, so this asks that
        // the password edit starts right of the form's left edge.
        EXPECT_EQ(vForm.PasswordEdit.Left() > vForm.ClientWidth() / 2 - 180, true);
        EXPECT_EQ(vForm.OKBtn.Left() > vForm.CancelBtn.Left(), c.RightToLeft) << "OK on the reading side";
        const std::string caption = vForm.Caption();
        // A caption still holding "ID_" would be a text key that the language store did not
        // resolve.
        EXPECT_EQ(caption.find("ID_"), std::string::npos);
        if (!c.RightToLeft) EXPECT_EQ(caption, "User options");
        vForm.LanguageEdit.SetText("en");
        vForm.DiscountRateEdit.SetAsCurrency(rtl::StrToCurr("12.5"));
        vForm.AdminChk.SetChecked(true);
        vForm.LeftHandedChk.SetChecked(true);
        vqetest::SaveShownPicture(vForm, Dir, std::string("datasync-user-options-") + c.Suffix + ".png");
        vForm.Show();
        vForm.OKBtn.Click();
    });
    // On OK the call returns true and replaces text with the new options, which are parsed again
    // below.
    ASSERT_TRUE(vqposUserOptions::DoEditUserOptions(text));
    TvqposUserOptions saved;
    saved.SetAsString(text);
    EXPECT_TRUE(saved.AllowReturns) << "kept: the dialog has no control for it";
    EXPECT_TRUE(saved.AllowDiscount);
    EXPECT_TRUE(saved.Admin);
    EXPECT_TRUE(saved.LeftHanded);
    EXPECT_FALSE(saved.Moderator);
    EXPECT_EQ(saved.Language, "en");
    EXPECT_EQ(saved.DiscountRate, rtl::StrToCurr("12.5"));
    EXPECT_EQ(saved.Rule, cBase + 71);
    EXPECT_EQ(saved.DefMuniment, 10);
    // The enciphered texts themselves are compared, so a password nobody touched has to come back
    // exactly as it was given.
    EXPECT_EQ(saved.Password, given.Password) << "an unchanged password as stored";

    // The users grid on a form of the module, its titles from the store.
    AddMaterialsAndAccounts(*this, [this](const std::string& s) { Run(s); });
    // The options text goes through SQLStr because it may hold characters that would end a plain
    // quoted literal.
    Run("insert into \"VqposUsers\" (\"CpusID\", \"CpusOptions\") values (" + Id(21) + ", " +
        prmSQL::SQLStr(text).str() + ")");
    // Nothing in the test frees this form; that is left to TearDown's loop over the application's
    // forms.
    auto* host = TprmForm::CreateAs<TdasForm>();
    host->SetClientSize(560, 160);
    auto users = rtl::New<TvqposUsersGrid>();
    users->SetParent(host);
    users->SetAlign(alClient);
    users->SetGroup(static_cast<Integer>(cBase + 50));
    for (Integer i = 0; i < users->Columns()->Count(); ++i) {
        const std::string title = users->GetColumn(i)->Title();
        // The table's columns start with "Cpus", so a title containing it would be a bare field
        // name without a translation.
        EXPECT_EQ(title.find("Cpus"), std::string::npos) << title;
    }
    vqetest::SaveShownPicture(*host, Dir, std::string("datasync-pos-users-") + c.Suffix + ".png");
    // The grid belongs to this test and is destroyed at its end, while the host lives on until
    // TearDown. Detaching it first keeps the host from holding a child that is gone.
    users->SetParent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, TdasPartsShownTest,
                         ::testing::Values(TDialogCase{"Arabic", true, "rtl"}, TDialogCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TDialogCase>& vInfo) { return vInfo.param.Suffix; });
