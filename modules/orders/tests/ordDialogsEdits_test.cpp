// The order's descriptors and audit log on the order writer's firm: the
// descriptors dialog lists every descriptor of the kind's group in the
// group's order with the order's value or empty, writes them on OK and keeps
// a user without the rights in it while a required one is listed; the
// audits dialog shows each recorded change of the order with its header as
// it stood then.

#include "modules/orders/forms/ordDBForms.h"
#include "modules/orders/forms/ordDialogsForms.h"

#include "modules/orders/tests/ordWriterFirm.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A sale request kind whose orders have descriptor group 9.
constexpr Integer cOdeKind = 58;

// Descriptors 701 "purchase order" (required), 702 the delivery date, 703 a
// long text, 704 outside the group; group 9 lists 703, 701, 702 in that
// order.
class TordDialogsEditsTest : public ordtest::TordWriterFirmTest {
public:
    // The base's rows are inserted first. The descriptors and their group must exist before the
    // login, and the kind is tied to the group only by the 9 passed to SetBilDscGroup.
    void BeforeLogIn() override {
        ordtest::TordWriterFirmTest::BeforeLogIn();
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscNotEmpty\", \"DscGuids\") values "
            "(701, 'رقم أمر الشراء', 0, true, '{Orders}'), (702, 'تاريخ التسليم', 0, false, '{Orders}'), "
            "(703, 'تعليمات الشحن والتغليف الخاصة بالعميل حسب العقد السنوي', 0, false, '{Orders}'), "
            "(704, 'خارج المجموعة', 0, false, '{Orders}')");
        // The items run 703, 701, 702 so that a list sorted by id would give 701, 702, 703 and
        // fail the test.
        Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgItems\") values (9, 'واصفات الطلبيات', "
            "'{703,701,702}')");
        AddKind<TordSaleRequestsMuniment>(cOdeKind, "طلب بواصفات", "ordSaleRequest",
                                          [](TordSaleRequestsMuniment& vKind) { vKind.SetBilDscGroup(9); });
    }
    void SetUp() override {
        ordtest::TordWriterFirmTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked about here before the rest of the set-up relies on the firm.
        if (IsSkipped() || HasFatalFailure()) return;
        Boxer = std::make_shared<vqetest::TScriptedBoxer>();
        // The message box is shared by the whole program, so every test puts in its own boxer and
        // TearDown passes nullptr to take it out again.
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmEngines::Validator()->Clear();
        ordDialogs::InstallPickerDialogs();
    }
    void TearDown() override {
        // Takes the first form until none is left, so a form that a failed ASSERT kept from being
        // freed does not live on into the next test. The forms go before the dialogs, the boxer
        // and the base's firm they may still use.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        // A default-constructed set replaces the one the tests call through, which undoes
        // InstallPickerDialogs for the tests that follow.
        ordDBForms::Dialogs() = ordDBForms::TFormDialogs();
        prmEngines::Validator()->Clear();
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        ordtest::TordWriterFirmTest::TearDown();
    }
    // An order of the kind with a value of 701 and of 704.
    Int64 Order() {
        // The order itself goes through the writer, while its two descriptor values are inserted
        // by plain SQL, so the dialog under test is not needed to prepare its own data.
        std::unique_ptr<TOrdWriter> writer = OrdWriter(cOdeKind);
        (void)OrdLine(*writer, 3, "1", 10, "0");
        const Int64 order = SaveOrder(*writer, false);
        // Each text carries two columns, the descriptor and its quoted value. The first pair ends
        // the statement as 0, 701, 'PO-2024-0042'. The value of 704 lies outside group 9 and
        // serves to show that the dialog leaves such values alone.
        for (const auto& [number, value] : {std::pair{0, "701, 'PO-2024-0042'"}, std::pair{1, "704, 'يبقى'"}})
            Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
                "\"DscdValue\") values ('Orders', " +
                std::to_string(order) + ", " + std::to_string(number) + ", " + value + ")");
        return order;
    }
    // Gives the stored values as one text in the order of the descriptor ids, so it does not
    // depend on the rows' numbers or on the group's order. Without rows string_agg gives null,
    // which coalesce turns into an empty text.
    std::string Values(Int64 vOrder) {
        return Sql("select coalesce(string_agg(\"DscdDescriptor\" || '=' || \"DscdValue\", ' ' order by "
                   "\"DscdDescriptor\"), '') from \"DscData\" where \"DscdGuid\" = 'Orders' and \"DscdID\" = " +
                   std::to_string(vOrder));
    }
    // Keeps the grid's own order and shows a descriptor without a value as its id and a bare
    // equals sign, such as "703=".
    static std::vector<std::string> Rows(TordDescriptorsGrid& vGrid) {
        std::vector<std::string> rows;
        for (const TvqeDscValueRow& row : vGrid.ValueRows())
            rows.push_back(std::to_string(row.Descriptor) + "=" + row.Text);
        return rows;
    }
    // The name is looked up in the session, so this works only after the login. The rights test
    // also puts it in front of the name of a right.
    std::string Seed() { return Session->FindSeedName(cOdeKind); }

    std::shared_ptr<vqetest::TScriptedBoxer> Boxer;
};

} // namespace

// ---------------------------------------------------------------- descriptors

TEST_F(TordDialogsEditsTest, EveryDescriptorOfTheGroupIsListedInItsOrderAndOKWritesThem) {
    // This form is filled by Init but never shown, which lets the test read its rows directly. It
    // is then freed by hand, before the same dialog is opened in the ordinary way.
    const Int64 order = Order();
    auto* form = TprmForm::CreateModal<TEditOrdDescriptorsForm>();
    form->Init(order, Seed(), 9);
    // 704 has a value on this order and is still not listed, since the rows come from the group
    // and not from the stored values.
    EXPECT_EQ(Rows(form->OrdDescriptorsGrid()), (std::vector<std::string>{"703=", "701=PO-2024-0042", "702="}));
    EXPECT_EQ(form->OrdDescriptorsGrid().CurCol(), 1) << "the value column";
    EXPECT_TRUE(form->OrdDescriptorsGrid().HasDscNotEmpty());
    Application()->FreeForm(form);

    // The handler has to be in place before the dialog is opened below, because it is what fills
    // in the form and closes it.
    vqetest::OnDialog<TEditOrdDescriptorsForm>([](TEditOrdDescriptorsForm& Form) {
        EXPECT_TRUE(Form.CanEdit() && Form.CanCancel()) << "the administrator";
        TordDescriptorsGrid& grid = Form.OrdDescriptorsGrid();
        // The value column writes to the active row, so the row is chosen before each value. Rows
        // 0 and 2 are 703 and 702; row 1, which is 701, is left as it was read.
        grid.SetActiveRow(0);
        grid.ValueCol()->SetAsString("مبردة – لا تقلب");
        grid.SetActiveRow(2);
        grid.ValueCol()->SetAsString("2024-03-09");
        Form.SetModalResult(mrOk);
    });
    ASSERT_TRUE(ordDBForms::Dialogs().EditOrdDescriptors(order, Seed(), cOdeKind));
    // Two values are new, the untouched 701 is still there, and 704 has survived the save although
    // the dialog did not list it.
    EXPECT_EQ(Values(order), "701=PO-2024-0042 702=2024-03-09 703=مبردة – لا تقلب 704=يبقى");
}

TEST_F(TordDialogsEditsTest, NothingIsShownForAnOrderOrKindWithoutAGroup) {
    // A real order with real values, so that in each refusal below just one argument is at fault:
    // the order 0, a kind without a group, or a kind that does not exist.
    const Int64 order = Order();
    EXPECT_FALSE(ordDialogs::DoEditOrdDescriptors(0, Seed(), cOdeKind));
    EXPECT_FALSE(ordDialogs::DoEditOrdDescriptors(order, Seed(), ordtest::kindRequest)) << "no group";
    EXPECT_FALSE(ordDialogs::DoEditOrdDescriptors(order, Seed(), 999)) << "no kind";
    EXPECT_EQ(vqetest::ShownDialog<TEditOrdDescriptorsForm>(), nullptr);
    // A refusal and a cancel both answer false. The flag tells them apart: here the dialog must
    // have opened, so the false comes from mrCancel.
    bool shown = false;
    vqetest::OnDialog<TEditOrdDescriptorsForm>([&shown](TEditOrdDescriptorsForm& Form) {
        shown = true;
        Form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(ordDialogs::DoEditOrdDescriptors(order, Seed())) << "the kind looked up from the order";
    EXPECT_TRUE(shown);
    EXPECT_EQ(Values(order), "701=PO-2024-0042 704=يبقى") << "a cancel leaves the values";
}

TEST_F(TordDialogsEditsTest, AUserWithoutTheRightsCannotCancelWhileARequiredOneIsListed) {
    const Int64 order = Order();
    const std::string seed = Seed();
    AddUser("clerk", "[]");
    // The keeper's single right is the one to cancel, named by the kind's seed and a suffix.
    // Neither user may edit, so CanEdit is false for both and only CanCancel differs.
    AddUser("keeper", "[{\"Name\":\"" + seed + ".CancelOrdDescriptors\",\"Security\":2}]");
    const struct {
        const char* Login;
        bool MayCancel;
    } cases[] = {{"clerk", false}, {"keeper", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Login);
        // An ASSERT inside LogInAlone would return only from that function. The macro ends the
        // test here instead of going on under the former user.
        ASSERT_NO_FATAL_FAILURE(LogInAlone(c.Login));
        auto* form = TprmForm::CreateModal<TEditOrdDescriptorsForm>();
        form->Init(order, seed, 9);
        EXPECT_FALSE(form->CanEdit());
        // The rule asks whether a required descriptor is listed, not whether it is empty: 701
        // already has its value and the clerk still may not cancel.
        EXPECT_EQ(form->CanCancel(), c.MayCancel);
        ASSERT_NE(form->OKBtn(), nullptr);
        EXPECT_FALSE(form->OKBtn()->Enabled());
        // The clerk comes first and is shown the message. Without clearing, it would still be
        // found in the keeper's turn, where none is expected.
        Boxer->Messages.clear();
        EXPECT_EQ(form->ValidateClose(mrCancel), c.MayCancel);
        const bool told = std::find(Boxer->Messages.begin(), Boxer->Messages.end(),
                                    prmLangs::_(std::string(ordDialogs::MsgErrDscEmpty))) != Boxer->Messages.end();
        EXPECT_EQ(told, !c.MayCancel) << "\"msgErrDscEmpty\" is shown to the one who may not cancel";
        // Save is called directly, as the disabled OK button gives no way to it.
        form->Save();
        EXPECT_EQ(Values(order), "701=PO-2024-0042 704=يبقى") << "nothing written without the right";
        Application()->FreeForm(form);
    }
}

// ---------------------------------------------------------------- audits

TEST_F(TordDialogsEditsTest, EachChangeOfAnOrderIsListedWithItsHeaderAsItStoodThen) {
    // Gives the account a code, so that the audit's account column can be checked for code and
    // name merged into one text.
    Run("update \"Accounts\" set \"ElmCode\" = '1201' where \"ElmID\" = " + std::to_string(stctest::accCustomer));
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindRequest);
    writer->SetNote("طلب هاتفي");
    writer->SetDoc("PO-42");
    (void)OrdLine(*writer, 3, "1", 10, "0");
    const Int64 order = SaveOrder(*writer, false);
    // Passing the order's id opens the saved order again, so the second save is a change of it and
    // must return the same id.
    std::unique_ptr<TOrdWriter> again = OrdWriter(ordtest::kindRequest, order);
    again->SetNote("معدل – عميل 7");
    // The document number is the same in both saves, while the note and the target warehouse
    // differ. The audit rows are told apart by these two.
    again->SetDoc("PO-42");
    again->SetToWarehouse(102);
    (void)OrdLine(*again, 3, "2", 10, "0");
    ASSERT_EQ(SaveOrder(*again, false), order);
    // An order whose account is gone from the accounts shows no name.
    const Int64 stray = 1099511627900;
    // The row is written by SQL alone, yet the dialog further down lists one change for it, so the
    // recording does not depend on the writer.
    Run("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdDate\", \"OrdAccount\") values (" +
        std::to_string(stray) + ", 41, '2024-03-01', 999999)");

    bool seen = false;
    vqetest::OnDialog<TordAuditsForm>([&](TordAuditsForm& Form) {
        seen = true;
        TordAuditsGrid& grid = Form.OrdAuditsGrid();
        ASSERT_GE(grid.RowCount(), 2);
        // One save may leave more than one audit row, so the first and the last are compared, not
        // rows 0 and 1.
        const Integer last = grid.RowCount() - 1;
        const std::string account = Sql("select \"ElmName\" from \"Accounts\" where \"ElmID\" = " +
                                        std::to_string(stctest::accCustomer));
        for (Integer row : {0, last}) {
            SCOPED_TRACE(row);
            EXPECT_EQ(grid.AccountCol->ReadRowValue<std::string>(row), prmStrings::MergeCode("1201", account));
            EXPECT_EQ(grid.DocCol->ReadRowValue<std::string>(row), "PO-42");
            // The test sets no date of its own, so the last row is held against the first.
            EXPECT_EQ(grid.DateCol->ReadRowValue<std::string>(row), grid.DateCol->ReadRowValue<std::string>(0));
        }
        EXPECT_EQ(grid.NoteCol->ReadRowValue<std::string>(0), "طلب هاتفي") << "as inserted";
        EXPECT_EQ(grid.ToWarehouseCol->ReadRowValue<std::string>(0), "") << "no target warehouse at the insert";
        EXPECT_EQ(grid.NoteCol->ReadRowValue<std::string>(last), "معدل – عميل 7");
        EXPECT_NE(grid.ToWarehouseCol->ReadRowValue<std::string>(last), "");
        EXPECT_TRUE(grid.IsReadOnly());
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(ordDBForms::Dialogs().ShowOrdAudits(order));
    EXPECT_TRUE(seen);

    // Reset, or the flag left by the first dialog would let the second check pass without a form
    // being shown.
    seen = false;
    vqetest::OnDialog<TordAuditsForm>([&](TordAuditsForm& Form) {
        seen = true;
        TordAuditsGrid& grid = Form.OrdAuditsGrid();
        ASSERT_EQ(grid.RowCount(), 1);
        EXPECT_EQ(grid.AccountCol->ReadRowValue<std::string>(0), "") << "an account that is gone shows no name";
        Form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(ordDialogs::DoShowOrdAudits(stray));
    EXPECT_TRUE(seen);
}
