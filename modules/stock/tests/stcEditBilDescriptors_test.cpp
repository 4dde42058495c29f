// The bill's descriptor values and audit log on a firm database of the test
// PostgreSQL: the descriptors dialog lists every descriptor of the kind's
// group in the group's order with the bill's value or empty, writes them on
// OK and keeps a user without the rights in it while a required one is
// listed; the audit dialog shows each recorded action with the bill's
// header as it stood then.

#include "modules/stock/forms/stcBilAudis.h"
#include "modules/stock/forms/stcBillDialogs.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/forms/stcEditBilDescriptors.h"
#include "modules/stock/grids/stcGridsBilAudits.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both ids are larger than 32 bits can hold (4294967295), so an id cut short anywhere on the way
// would miss its bill.
constexpr Int64 cEbdBill = 7000000501;
constexpr Int64 cEbdEmptyBill = 7000000502;

// Descriptors of bills 701 "purchase order" (required), 702 the delivery
// date, 703 a long text, 704 outside the group; group 9 lists 703, 701, 702
// in that order and the sale kind names it. Bill cEbdBill of the sale kind
// holds a value of 701 and 704; cEbdEmptyBill holds none.
class TstcEditBilDescriptorsTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        // The fourth column marks a descriptor as required, and 701 alone has it set. All four are
        // meant for bills, so being one is not enough to be listed: 704 has to stay out because
        // the group lacks it.
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscNotEmpty\", \"DscGuids\") values "
            "(701, 'رقم أمر الشراء', 0, true, '{Bills}'), (702, 'تاريخ التسليم', 0, false, '{Bills}'), "
            "(703, 'تعليمات الشحن والتغليف الخاصة بالعميل حسب العقد السنوي', 0, false, '{Bills}'), "
            "(704, 'خارج المجموعة', 0, false, '{Bills}')");
        // The order in the array differs from the order of the ids, so a list sorted by id would
        // fail the tests.
        Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgItems\") values (9, 'واصفات المبيعات', "
            "'{703,701,702}')");
        // The code 1201 and warehouse 102 serve the audit test, which expects the account's code
        // beside its name and a second warehouse as target.
        Run("update \"Accounts\" set \"ElmCode\" = '1201' where \"ElmID\" = 501");
        Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (102, 'مستودع جدة')");
        for (const Int64 bill : {cEbdBill, cEbdEmptyBill})
            Run("insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilDate\", \"BilAccount\", \"BilWarehouse\", "
                "\"BilDebit\", \"BilCount\", \"BilDoc\", \"BilNote\") values (" +
                std::to_string(bill) + ", 41, '2024-03-05', 501, 101, 299, 2, 'PO-42', 'فاتورة نقدية – عميل 7')");
        // The value of 704 lies outside the group and is there to show that saving the group's
        // values leaves it alone.
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
            "values ('Bills', " +
            std::to_string(cEbdBill) + ", 0, 701, 'PO-2024-0042'), ('Bills', " + std::to_string(cEbdBill) +
            ", 1, 704, 'يبقى')");
    }
    void SetUp() override {
        stctest::TstcBgFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The group is set on the kind held by the current session, so a new session needs it set
        // again.
        Kind(stctest::bgSale)->SetBilDscGroup(9);
        prmEngines::Validator()->Clear();
        // Fills stcDBForms::Dialogs(), through which one test opens the dialog. TearDown puts an
        // empty TFormDialogs back, so the next test does not inherit these entries.
        stcBillDialogs::InstallBillDialogs();
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        stcDBForms::Dialogs() = stcDBForms::TFormDialogs();
        prmEngines::Validator()->Clear();
        stctest::TstcBgFirmTest::TearDown();
    }
    // Keeps the grid's own order and writes an empty value as "703=", so one comparison covers
    // order, presence and text.
    static std::vector<std::string> Rows(TstcBilDescriptorsGrid& vGrid) {
        std::vector<std::string> rows;
        for (const TvqeDscValueRow& row : vGrid.ValueRows())
            rows.push_back(std::to_string(row.Descriptor) + "=" + row.Text);
        return rows;
    }
    // Reads the saved values ordered by descriptor id, not in the group's order. string_agg gives
    // null when there are no rows, which coalesce turns into an empty text.
    std::string Values(Int64 vBill) {
        return Sql("select coalesce(string_agg(\"DscdDescriptor\" || '=' || \"DscdValue\", ' ' order by "
                   "\"DscdDescriptor\"), '') from \"DscData\" where \"DscdGuid\" = 'Bills' and \"DscdID\" = " +
                   std::to_string(vBill));
    }
    std::string Seed() { return Session->FindSeedName(stctest::bgSale); }
    // Logs in again as a clerk holding no rights of the kind's screen.
    void LogInAsClerk() {
        // The clerk is added while the administrator's session still stands. The empty rules list
        // grants no rights.
        Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", \"UsrRules\") "
            "values ('clerk', 'clerk', false, '" +
            vqeSessions::HashPassword("pw") + "', '[]')");
        // Clearing the sessions ends the one Session points to, so Session must not be used again
        // until it is set below.
        prmEngines::Core()->Sessions()->Clear();
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString("clerk");
        params->GetParam("Password")->SetAsString("pw");
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The plain pointer is taken before the move, since owned is empty afterwards and the
        // session list owns the object.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(params));
        ASSERT_FALSE(Session->LoginUser()->IsAdmin);
        // The kinds came anew with this session, without the group that SetUp gave the earlier
        // one.
        Kind(stctest::bgSale)->SetBilDscGroup(9);
    }
};

} // namespace

// ---------------------------------------------------------------- descriptors

TEST_F(TstcEditBilDescriptorsTest, EveryDescriptorOfTheGroupIsListedInItsOrderWithTheBillsValueOrEmpty) {
    const struct {
        Int64 Bill;
        std::vector<std::string> Rows;
    } cases[] = {{cEbdBill, {"703=", "701=PO-2024-0042", "702="}}, {cEbdEmptyBill, {"703=", "701=", "702="}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bill);
        auto* form = TprmForm::CreateModal<TEditBilDescriptorsForm>();
        form->Init(c.Bill, Seed(), 9);
        EXPECT_EQ(Rows(form->BilDescriptorsGrid()), c.Rows);
        EXPECT_EQ(form->BilDescriptorsGrid().CurCol(), 1) << "the value column";
        // True for both bills, although cEbdBill already has its 701: it tells that a required
        // descriptor is listed, not that one is still empty.
        EXPECT_TRUE(form->BilDescriptorsGrid().HasDscNotEmpty());
        Application()->FreeForm(form);
    }
}

TEST_F(TstcEditBilDescriptorsTest, OKWritesTheGroupsValuesAndKeepsTheOthers) {
    vqetest::OnDialog<TEditBilDescriptorsForm>([](TEditBilDescriptorsForm& Form) {
        EXPECT_TRUE(Form.CanEdit() && Form.CanCancel()) << "the administrator";
        TstcBilDescriptorsGrid& grid = Form.BilDescriptorsGrid();
        // Rows follow the group's order, so row 0 is 703 and row 2 is 702. Row 1, the purchase
        // order, is left as it was.
        grid.SetActiveRow(0);
        grid.ValueCol()->SetAsString("مبردة – لا تقلب");
        grid.SetActiveRow(2);
        grid.ValueCol()->SetAsString("2024-03-09");
        Form.SetModalResult(mrOk);
    });
    ASSERT_TRUE(stcDBForms::Dialogs().EditBilDescriptors(stctest::bgSale, cEbdBill));
    // 702 and 703 are new, 701 keeps its text, and 704 is still there because only the group's
    // descriptors are written.
    EXPECT_EQ(Values(cEbdBill), "701=PO-2024-0042 702=2024-03-09 703=مبردة – لا تقلب 704=يبقى");
}

TEST_F(TstcEditBilDescriptorsTest, NothingIsShownForABillOrKindWithoutAGroup) {
    // Bill 0, a kind without a group and an unknown kind each return false. No handler is
    // registered yet, so a window opened by one of them would still be there for the check below.
    EXPECT_FALSE(stcEditBilDescriptors::DoEditBilDescriptors(0, Seed(), stctest::bgSale));
    EXPECT_FALSE(stcEditBilDescriptors::DoEditBilDescriptors(cEbdBill, Seed(), stctest::bgBuy)) << "no group";
    EXPECT_FALSE(stcEditBilDescriptors::DoEditBilDescriptors(cEbdBill, Seed(), 999)) << "no kind";
    EXPECT_EQ(vqetest::ShownDialog<TEditBilDescriptorsForm>(), nullptr);
    bool shown = false;
    vqetest::OnDialog<TEditBilDescriptorsForm>([&shown](TEditBilDescriptorsForm& Form) {
        shown = true;
        Form.SetModalResult(mrCancel);
    });
    // A cancelled dialog returns false just like the refusals above; the shown flag is what tells
    // the two apart.
    EXPECT_FALSE(stcEditBilDescriptors::DoEditBilDescriptors(cEbdBill)) << "the kind looked up from the bill";
    EXPECT_TRUE(shown);
    EXPECT_EQ(Values(cEbdBill), "701=PO-2024-0042 704=يبقى") << "a cancel leaves the values";
}

TEST_F(TstcEditBilDescriptorsTest, AUserWithoutTheRightsCannotLeaveWhileARequiredOneIsListed) {
    LogInAsClerk();
    auto* form = TprmForm::CreateModal<TEditBilDescriptorsForm>();
    form->Init(cEbdBill, Seed(), 9);
    EXPECT_FALSE(form->CanEdit());
    // Even Cancel is barred, though the bill has a value for 701, because a required descriptor in
    // the list is enough.
    EXPECT_FALSE(form->CanCancel());
    ASSERT_NE(form->OKBtn(), nullptr);
    EXPECT_FALSE(form->OKBtn()->Enabled());
    // Cleared so that the message searched for below can only come from this attempt to close.
    Messages->Shown.clear();
    EXPECT_FALSE(form->ValidateClose(mrCancel));
    EXPECT_NE(std::find(Messages->Shown.begin(), Messages->Shown.end(),
                        prmLangs::_(std::string(stcEditBilDescriptors::MsgErrDscEmpty))),
              Messages->Shown.end());
    // Called directly, past the disabled OK button; the bill must still hold just the two values
    // it started with.
    form->Save();
    EXPECT_EQ(Values(cEbdBill), "701=PO-2024-0042 704=يبقى") << "nothing written without the right";
    Application()->FreeForm(form);
}

// ---------------------------------------------------------------- audits

TEST_F(TstcEditBilDescriptorsTest, AnAuditRowShowsTheHeaderAsItStoodWithTheAccountsCodeAndName) {
    // The change is made by SQL alone, with no form involved, and still has to give an audit row
    // of its own beside the insert's. Hence at least two rows are expected below.
    Run("update \"Bills\" set \"BilToWarehouse\" = 102, \"BilNote\" = 'معدلة', \"BilDiscount\" = 9.5 where \"BilID\" "
        "= " +
        std::to_string(cEbdBill));
    bool seen = false;
    vqetest::OnDialog<TstcBilAudisForm>([&seen](TstcBilAudisForm& Form) {
        seen = true;
        TstcBilAuditsGrid& grid = Form.BilAuditsGrid();
        ASSERT_GE(grid.RowCount(), 2);
        const Integer last = grid.RowCount() - 1;
        const std::string account = prmStrings::MergeCode("1201", "شركة النور للتجارة");
        // The update did not touch these four columns, so the oldest row, 0, and the newest must
        // agree on them.
        for (Integer row : {0, last}) {
            SCOPED_TRACE(row);
            EXPECT_EQ(grid.AccountCol->ReadRowValue<std::string>(row), account) << "code and name joined";
            EXPECT_EQ(grid.WarehouseCol->ReadRowValue<std::string>(row), "المستودع الرئيسي") << "the name only";
            EXPECT_EQ(grid.CountCol->ReadRowValue<std::string>(row), "2");
            EXPECT_EQ(grid.DocCol->ReadRowValue<std::string>(row), "PO-42");
        }
        // Row 0 is the bill before the update, with no target warehouse and the first note; the
        // last row has warehouse 102 by name and the new note.
        EXPECT_EQ(grid.ToWarehouseCol->ReadRowValue<std::string>(0), "") << "no target warehouse at the insert";
        EXPECT_EQ(grid.NoteCol->ReadRowValue<std::string>(0), "فاتورة نقدية – عميل 7");
        EXPECT_EQ(grid.ToWarehouseCol->ReadRowValue<std::string>(last), "مستودع جدة");
        EXPECT_EQ(grid.NoteCol->ReadRowValue<std::string>(last), "معدلة");
        EXPECT_TRUE(grid.IsReadOnly());
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(stcBilAudis::DoShowBilAudits(cEbdBill));
    EXPECT_TRUE(seen);
    auto* other = TprmForm::CreateModal<TstcBilAudisForm>();
    // The id comes to 7000001502, which none of the bills inserted here has.
    other->Init(cEbdEmptyBill + 1000);
    // Allows for one blank row in an empty grid; the next line makes sure that row 0 shows no
    // account.
    EXPECT_EQ(other->BilAuditsGrid().RowCount() <= 1, true) << "a bill without audit rows lists none";
    EXPECT_EQ(other->BilAuditsGrid().AccountCol->ReadRowValue<std::string>(0), "");
    Application()->FreeForm(other);
}
