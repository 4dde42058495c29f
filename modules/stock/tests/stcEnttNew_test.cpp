// The new-entitlement dialog on a firm database of the test PostgreSQL with
// the stock and accounting agents open: a way that does not exist shows
// nothing; a document's plan keeps its value, currency, rate and accounts and
// starts today when it has no date; a manual way's dues follow the user's
// edits, the first due taking up the difference, and are refused when they
// miss the value or go below 0; a plan written through the dialog; and the
// dialog with the plans and dues grids pictured in Arabic (right to left)
// and English (left to right).
#include "modules/stock/forms/stcEnttNew.h"
#include "modules/stock/grids/stcGridsEntitlements.h"

#include "modules/stock/tests/stcWriterFirm.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using stctest::WriterMoney;

namespace {

// These values are the ids of the two rows that SetUp inserts into EnttWays and must stay equal to
// them.
enum : Integer { wayManual = 1, wayEqual = 2 };
// The number is larger than 32 bits can hold, so a document id cut short anywhere on its way
// through the dialog or into the table would show.
constexpr Int64 cEnDocument = 7000000321;

// Sets up the firm with two ways of payment and a scripted message box, and gives the tests
// helpers to open the dialog, type into its dues and read them back. The forms belong to the
// Application, so the tests keep plain pointers to them and leave freeing them to TearDown.
class TstcEnttNewTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        TstcWriterFirmTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that method alone, so it has to
        // be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // Both ways have three dues a month apart and differ in being manual or not, so
        // differences between the tests come from that flag, the note and the name.
        Run("insert into \"EnttWays\" (\"EntwID\", \"EntwName\", \"EntwInterval\", \"EntwCount\", \"EntwIsManual\", "
            "\"EntwNote\") values (1, 'أقساط يدوية', '1 mon', 3, true, 'قسط ##1 من ##2'), (2, 'ثلاثة أشهر متساوية', "
            "'1 mon', 3, false, 'شهري')");
        // The scripted box takes the place of real message windows and collects their texts, which
        // the tests print when a check fails.
        Boxer = std::make_shared<vqetest::TScriptedBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmEngines::Validator()->Clear();
    }
    void TearDown() override {
        // Freeing a form takes it off the list, so the first one is freed until none is left;
        // counting an index up would skip forms. This comes before the base TearDown because the
        // forms were filled from the firm's data.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmEngines::Validator()->Clear();
        prmClasses::FinalizeMsgBox();
        TstcWriterFirmTest::TearDown();
    }
    // A sale's plan of 900 in riyals for the customer, without a date.
    static TEntitlementsRec Document(Integer vWay) {
        // The date is left unset on purpose, so that the dialog has to choose one. Tests that need
        // a fixed date set it on their copy.
        TEntitlementsRec data;
        data.Way = vWay;
        data.RefID = cEnDocument;
        data.RefMuniment = stctest::kindSale;
        data.Account = stctest::accCustomer;
        data.Branch = 71;
        data.CurDebit = WriterMoney("900");
        data.Cur = 1;
        data.Equ = 1;
        data.Doc = "عقد بيع 2025/44";
        // The mark ##3 stays in the dialog's text and becomes the document's number when the dues
        // are written.
        data.Note = "فاتورة ##3";
        return data;
    }
    // The dialog as DoNewEntt fills it, not shown.
    TEnttNewForm* Open(const TEntitlementsRec& vData) {
        // The way is read from the database by its id and set before the data, and the parameters
        // come last with ID 0. The caller must not delete the form returned.
        auto* form = TprmForm::CreateModal<TEnttNewForm>();
        form->SetEntw(TEnttWaysRec::Create(Transaction(), vData.Way));
        form->SetData(vData);
        form->UpdateParams(std::vector<std::string>{"ID"}, std::vector<TValue>{TValue::From(Int64(0))});
        return form;
    }
    static std::vector<Currency> Dues(TEnttNewForm& vForm) {
        std::vector<Currency> values;
        for (const TEnttData& due : vForm.EntiGrid.GetEnttDataArr())
            values.push_back(due.Value);
        return values;
    }
    // A value typed into due vRow of the dialog's grid: the cell's change
    // reaches the grid as an edit's does.
    static void Type(TEnttNewForm& vForm, Integer vRow, const char* vValue) {
        // The row is made active first because the column writes into the active row.
        vForm.EntiGrid.SetActiveRow(vRow);
        vForm.EntiGrid.ValueCol->SetAsCurrency(WriterMoney(vValue));
    }
    // Taken from the server's date, not from the clock of this machine, so the two may disagree
    // without failing the tests.
    std::string Today() { return rtl::FormatDateTime("yyyy-mm-dd", Session->ServerDate()); }

    std::shared_ptr<vqetest::TScriptedBoxer> Boxer;
};

// Amounts are given as text, so that a value such as 299.9999 does not pass through a double.
std::vector<Currency> EnMoney(std::initializer_list<const char*> vValues) {
    std::vector<Currency> values;
    for (const char* value : vValues)
        values.push_back(WriterMoney(value));
    return values;
}

} // namespace

// Tries an unknown id and 0. Besides the result, it checks that no dialog was left open and that
// no plan was written.
TEST_F(TstcEnttNewTest, AWayThatDoesNotExistShowsNothing) {
    EXPECT_FALSE(DoNewEntt(99));
    EXPECT_FALSE(DoNewEntt(0));
    EXPECT_EQ(vqetest::ShownDialog<TEnttNewForm>(), nullptr);
    EXPECT_EQ(Sql("select count(*) from \"Entitlements\""), "0");
}

TEST_F(TstcEnttNewTest, ADocumentsPlanKeepsTheDocumentsAmountsAndStartsToday) {
    TEnttNewForm& form = *Open(Document(wayEqual));
    // The caption is the name of the way followed, in brackets, by the kind and number of the
    // document; a plan without a document shows the name alone.
    EXPECT_EQ(form.EntwLabel.Caption(), "ثلاثة أشهر متساوية [فاتورة مبيعات - 7000000321]");
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", form.DateEdit.AsDate()), Today()) << "no date: today";
    EXPECT_EQ(form.ValueEdit.AsCurrency(), WriterMoney("900"));
    EXPECT_EQ(form.AccEdit.Data(), stctest::accCustomer);
    // The document's note comes first and the note of the way follows in brackets.
    EXPECT_EQ(form.NoteEdit.Text(), "فاتورة ##3[شهري]");
    EXPECT_EQ(form.DocEdit.Text(), "عقد بيع 2025/44");
    // What the document decides is locked, while the date, the texts and the down payment in the
    // next list stay open to the user.
    for (TControl* control : std::vector<TControl*>{&form.ValueEdit, &form.CurEdit, &form.EquEdit, &form.AccEdit,
                                                    &form.BranchEdit, &form.SubAccountEdit, &form.DealerEdit})
        EXPECT_FALSE(control->Enabled()) << control->Name();
    for (TControl* control : std::vector<TControl*>{&form.DateEdit, &form.DocEdit, &form.NoteEdit, &form.FirstPayEdit})
        EXPECT_TRUE(control->Enabled()) << control->Name();
    EXPECT_TRUE(form.EntiGrid.ReadOnly()) << "only a manual way's dues are edited";
    EXPECT_EQ(Dues(form), EnMoney({"300", "300", "300"}));

    // A down payment of 300 and a date of its own.
    TEntitlementsRec dated = Document(wayEqual);
    dated.Date = rtl::EncodeDate(2025, 1, 31);
    TEnttNewForm& other = *Open(dated);
    other.FirstPayEdit.SetAsCurrency(WriterMoney("450"));
    other.UpdateEnti();
    // The first due is the down payment of 450, and the remaining 450 is shared by the other two,
    // 225 each.
    EXPECT_EQ(Dues(other), EnMoney({"450", "225", "225"}));
    const TEnttDataArr dues = other.EntiGrid.GetEnttDataArr();
    // One month after 31 January would be 31 February, so the date falls back to the last day of
    // the month, the 28th in 2025.
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", dues[1].Date), "2025-02-28");
    // Paid down in full: no dues; the way decodes them itself, so the dialog
    // may close, but nothing is written.
    other.FirstPayEdit.SetAsCurrency(WriterMoney("900"));
    other.UpdateEnti();
    EXPECT_EQ(other.EntiGrid.RowCount(), 0);
    EXPECT_TRUE(other.ValidateClose(mrOk)) << ::testing::PrintToString(Boxer->Messages);
    // With no dues left, WriteData returns 0 instead of the id of a plan, and the count below
    // confirms that no row was added.
    EXPECT_EQ(other.WriteData(), 0);
    EXPECT_EQ(Sql("select count(*) from \"Entitlements\""), "0");
}

// With just the way given, nothing is locked and the defaults come from elsewhere: the date from
// the server, the currency and its rate from the accounting agent.
TEST_F(TstcEnttNewTest, APlanWithoutADocumentStartsTodayInTheBaseCurrency) {
    TEntitlementsRec data;
    data.Way = wayEqual;
    TEnttNewForm& form = *Open(data);
    EXPECT_EQ(form.EntwLabel.Caption(), "ثلاثة أشهر متساوية");
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", form.DateEdit.AsDate()), Today());
    TAccAgent* accounts = vqaClasses::AccAgent();
    ASSERT_NE(accounts, nullptr);
    EXPECT_EQ(form.CurEdit.Data(), accounts->BaseCur().ID);
    EXPECT_EQ(form.EquEdit.AsDouble(), accounts->BaseCur().Equ);
    EXPECT_EQ(form.NoteEdit.Text(), "شهري");
    EXPECT_TRUE(form.ValueEdit.Enabled() && form.AccEdit.Enabled() && form.CurEdit.Enabled());
    EXPECT_EQ(form.EntiGrid.RowCount(), 0) << "no value, no dues";
    // Closing with OK is refused, in contrast to the fully paid document plan above, which has an
    // account and a value.
    EXPECT_FALSE(form.ValidateClose(mrOk)) << "no account, no value";
}

TEST_F(TstcEnttNewTest, AManualWaysDuesFollowTheEditsAndMustAddUpWithoutNegatives) {
    TEnttNewForm& form = *Open(Document(wayManual));
    EXPECT_FALSE(form.EntiGrid.ReadOnly());
    ASSERT_EQ(Dues(form), EnMoney({"300", "300", "300"}));
    struct TEdit {
        const char* Name;
        Integer Row;
        const char* Value;
        std::vector<Currency> Dues;
    };
    // The edits build on one another, so their order matters. From 300, 300, 300 a third due of
    // 250 leaves 50 to the first. Asking 700 for the third then gets 600, its 250 and the 350 the
    // first held. Lowering the second to 200 gives the first 100. Setting the first to 300 shares
    // the remaining 600 equally.
    const TEdit edits[] = {
        {"the first due takes up a smaller third one", 2, "250", EnMoney({"350", "300", "250"})},
        {"a third due above what the first holds is capped", 2, "700", EnMoney({"0", "300", "600"})},
        {"the first due takes up a smaller second one", 1, "200", EnMoney({"100", "200", "600"})},
        {"the first due is a down payment of the rest", 0, "300", EnMoney({"300", "300", "300"})},
    };
    for (const TEdit& e : edits) {
        SCOPED_TRACE(e.Name);
        Type(form, e.Row, e.Value);
        EXPECT_EQ(Dues(form), e.Dues);
    }
    EXPECT_TRUE(form.ValidateClose(mrOk)) << ::testing::PrintToString(Boxer->Messages);
    // A due typed below 0 is kept as typed, and the dialog refuses it.
    Type(form, 1, "-50");
    // The first due takes up the 350 by which the second fell, from 300 to -50, so the sum is
    // still 900 and the refusal below can only come from the negative due.
    EXPECT_EQ(Dues(form), EnMoney({"650", "-50", "300"}));
    EXPECT_FALSE(form.ValidateClose(mrOk)) << "the dues add up, one is below 0";

    // Dues that miss the value, or add up with one below 0, are refused.
    struct TShown {
        const char* Name;
        std::vector<const char*> Dues;
        bool Accepted;
    };
    // The sums are 899.9999, 900 and 900: one ten-thousandth short is already refused, a right sum
    // does not excuse a negative due, and a due of 0 is allowed. The accepted case must stay last,
    // because the plan written after the loop uses its dues.
    const TShown shown[] = {
        {"short of the value", {"300", "300", "299.9999"}, false},
        {"a negative due", {"475", "-50", "475"}, false},
        {"a due of 0", {"450", "0", "450"}, true},
    };
    for (const TShown& s : shown) {
        SCOPED_TRACE(s.Name);
        {
            // While this object lives, setting a cell does not move the difference to the first
            // due, so the three values stay as given. The inner block ends it before ValidateClose
            // is asked.
            const prmGrids::TUpdateScope update(form.EntiGrid); // as shown, not as typed
            for (Integer row = 0; row < 3; ++row) {
                form.EntiGrid.SetActiveRow(row);
                form.EntiGrid.ValueCol->SetAsCurrency(WriterMoney(s.Dues[static_cast<size_t>(row)]));
            }
        }
        // Emptied for each case, so that a failure prints just the messages of its own case.
        Boxer->Messages.clear();
        EXPECT_EQ(form.ValidateClose(mrOk), s.Accepted) << ::testing::PrintToString(Boxer->Messages);
    }
    const Int64 plan = form.WriteData();
    ASSERT_NE(plan, 0);
    // The due of 0 gets no row, yet the third keeps its place two months after today and does not
    // move up to the next month. The function trim_scale drops the trailing zeros, so that
    // 450.0000 compares as 450.
    EXPECT_EQ(Sql("select string_agg(trim_scale(\"EnttCurDebit\")::text || '@' || \"EnttDate\"::date, ' ' order by "
                  "\"EnttID\") from \"Entitlements\" where \"EnttParent\" = " +
                  std::to_string(plan)),
              "450@" + Today() + " 450@" + rtl::FormatDateTime("yyyy-mm-dd", rtl::IncMonth(Session->ServerDate(), 2)))
        << "the dues as shown, the empty one left out";

    // Paid down in full, a manual way has no dues to add up.
    TEnttNewForm& paid = *Open(Document(wayManual));
    paid.FirstPayEdit.SetAsCurrency(WriterMoney("900"));
    paid.UpdateEnti();
    // The equal way accepts a full down payment, as the test of the document's plan shows; a
    // manual way refuses it.
    EXPECT_FALSE(paid.ValidateClose(mrOk));
}

TEST_F(TstcEnttNewTest, ThePlanIsWrittenWhenTheDialogIsAcceptedAndNotWhenItIsCancelled) {
    // The action is registered before DoNewEntt because the dialog is modal: it runs while the
    // dialog is open and sets the result that closes it.
    vqetest::OnDialog<TEnttNewForm>([](TEnttNewForm& Form) { Form.SetModalResult(mrCancel); });
    EXPECT_FALSE(DoNewEntt(Document(wayEqual)));
    EXPECT_EQ(Sql("select count(*) from \"Entitlements\""), "0");

    // Shows that the dialog really appeared and the action ran; a plan written without asking the
    // user would otherwise pass.
    bool seen = false;
    vqetest::OnDialog<TEnttNewForm>([&](TEnttNewForm& Form) {
        seen = true;
        Form.DateEdit.SetAsDate(rtl::EncodeDate(2031, 1, 31));
        // Called after the date is changed, so that the dues are worked out again from the new
        // start before the dialog closes.
        Form.UpdateEnti();
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(DoNewEntt(Document(wayEqual)));
    EXPECT_TRUE(seen);
    // One row for the plan and three for its dues. The last is due on 31 March, so each date is
    // counted from the start of the plan; counted from the February due it would be the 28th. The
    // note needs coalesce because concat_ws leaves out a null together with its separator, and the
    // plan's row would lose its last slash.
    EXPECT_EQ(Sql("select string_agg(concat_ws('/', \"EnttParent\" = 0, \"EnttRefID\", \"EnttCount\", "
                  "trim_scale(\"EnttCurDebit\"), \"EnttDate\"::date, coalesce(\"EnttNote\", '')), ' ' order by \"EnttID\") from "
                  "\"Entitlements\""),
              "t/7000000321/3/900/2031-01-31/ f/7000000321/1/300/2031-01-31/فاتورة 7000000321[شهري] "
              "f/7000000321/1/300/2031-02-28/فاتورة 7000000321[شهري] "
              "f/7000000321/1/300/2031-03-31/فاتورة 7000000321[شهري]");
    vqetest::OnDialog<TEnttNewForm>([](TEnttNewForm& Form) { Form.SetModalResult(mrOk); });
    EXPECT_FALSE(DoNewEntt(Document(wayEqual))) << "one live plan a document";
    // Still the plan and its three dues of the first acceptance, so the refused second one left no
    // part of itself behind.
    EXPECT_EQ(Sql("select count(*) from \"Entitlements\""), "4");
}

// Loads the grids and opens the dialog once in each language, checks the captions and the order of
// columns and buttons, and saves pictures of them.
TEST_F(TstcEnttNewTest, TheDialogAndTheGridsInBothReadingDirections) {
    // Two plans of the customer, one of them with a due collected.
    Run("insert into \"Entitlements\" (\"EnttID\", \"EnttParent\", \"EnttWay\", \"EnttAccount\", \"EnttDate\", "
        "\"EnttRefID\", \"EnttRefMuniment\", \"EnttCount\", \"EnttCurDebit\", \"EnttCur\", \"EnttEqu\", \"EnttDoc\", "
        "\"EnttNote\", \"EnttBranch\") values (9000000001, 0, 1, 501, '2025-01-01', 7000000123, 32, 3, 900, 1, 1, "
        "'عقد 17', 'أقساط ثلاجة بابين مع التوصيل والتركيب', 71), (9000000002, 0, 2, 501, '2025-02-01', null, null, "
        "2, 99999999999999.9999, 2, 3.75, '', 'O''Hara', 72)");
    // These three dues belong to the first plan; the second has none, which lets the number of
    // dues shown below tell which plan is current.
    Run("insert into \"Entitlements\" (\"EnttID\", \"EnttParent\", \"EnttWay\", \"EnttAccount\", \"EnttDate\", "
        "\"EnttCount\", \"EnttCurDebit\", \"EnttCur\", \"EnttEqu\") values (900000000111, 9000000001, 1, 501, "
        "'2025-01-01', 1, 300, 1, 1), (900000000112, 9000000001, 1, 501, '2025-02-01', 1, 300, 1, 1), "
        "(900000000113, 9000000001, 1, 501, '2025-03-01', 1, 300, 1, 1)");
    // Marks the first of the three dues as collected, by its own id and that of its plan.
    Run("insert into \"EnttDues\" (\"EntdID\", \"EntdParent\", \"EntdDueID\", \"EntdDueMuniment\") values "
        "(900000000111, 9000000001, 5000000001, 32)");
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        TBiDiMode Mode;
        const char* Suffix;
    } cases[] = {{"Arabic", bdRightToLeft, "rtl"}, {"English", bdLeftToRight, "ltr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // The language is set for one round of the loop. The grids and the dialog are created
        // after it is loaded, so they take their captions from it.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        ASSERT_EQ(Application()->BiDiMode(), c.Mode) << "the language sets the reading direction";

        std::unique_ptr<TEntitlemnetsGrid> plans = rtl::New<TEntitlemnetsGrid>();
        std::unique_ptr<TEnttItemsGrid> dues = rtl::New<TEnttItemsGrid>();
        plans->SetItemsGrid(dues.get());
        plans->SetBiDiMode(Application()->BiDiMode());
        dues->SetBiDiMode(Application()->BiDiMode());
        TManagedParams params;
        params.Force("ShowDone").SetAsBoolean(true);
        plans->Load(params);
        ASSERT_EQ(plans->RowCount(), 2);
        plans->SetCurCell(1, 0, false, false);
        // The dues grid is filled from the current row of the plans grid, so the cell has to be
        // set first. Three rows show that row 1 is the plan with the dues.
        plans->UpdateItemsGrid(false);
        ASSERT_EQ(dues->RowCount(), 3);
        EXPECT_EQ(plans->AccNameCol->DisplayText(), c.Mode == bdLeftToRight ? "Account" : "الحساب");
        EXPECT_EQ(dues->ValueCol->DisplayText(), c.Mode == bdLeftToRight ? "Value" : "القيمه");
        plans->NoteCol->SetWidth(260);
        plans->ValueCol->SetWidth(170);
        plans->SetBounds(0, 0, 1500, 110);
        dues->SetBounds(0, 0, 260, 110);
        vqetest::SavePicture(plans->Grab().convertToFormat(QImage::Format_RGB32), pictures,
                             std::string("stc-entitlements-") + c.Suffix + ".png");
        vqetest::SavePicture(dues->Grab().convertToFormat(QImage::Format_RGB32), pictures,
                             std::string("stc-entitlement-dues-") + c.Suffix + ".png");
        const TRect date = plans->GetCellRect(0, plans->DateCol->VisibleIndex());
        const TRect account = plans->GetCellRect(0, plans->AccNameCol->VisibleIndex());
        // Comparing two truth values covers both directions in one line: in English the date must
        // lie left of the account, in Arabic it must not.
        EXPECT_EQ(date.Left < account.Left, c.Mode == bdLeftToRight) << "the columns follow the reading direction";

        TEnttNewForm& form = *Open(Document(wayManual));
        EXPECT_EQ(form.UseRightToLeftAlignment(), c.Mode == bdRightToLeft);
        EXPECT_EQ(form.Caption(), c.Mode == bdLeftToRight ? "New" : "جديد");
        // In Arabic OK lies to the right of Cancel, in English to its left.
        EXPECT_EQ(form.OKBtn.Left() > form.CancelBtn.Left(), c.Mode == bdRightToLeft) << "OK on the reading side";
        vqetest::SaveShownPicture(form, pictures, std::string("stc-entt-new-") + c.Suffix + ".png");
        // Freed within the round, so the next language starts without a dialog built in the
        // previous one.
        Application()->FreeForm(&form);
    }
}
