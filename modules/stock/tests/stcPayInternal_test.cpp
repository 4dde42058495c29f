// The bill form's payment dialogs on a firm database of the test PostgreSQL:
// the internal payment of a new bill (the amount due, the change, the chips
// of the kind's payment kinds, the cash count over the kind's denominations
// typed as the cashier types it, its edges refused by name), the change
// dialog, the payment-kind choice,
// the pay-amount dialog and the simple cash payment; a new bill saved
// through the form with the internal payment shown writes the dialog's
// payment in its save and logs it once committed; the payment dialog
// pictured in both reading directions.

#include "modules/stock/forms/stcBillDialogs.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/forms/stcGetBilPay.h"
#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/grids/stcGridsItems.h"
#include "modules/stock/grids/stcGridsLimits.h"
#include "modules/stock/forms/stcPayBack.h"
#include "modules/stock/forms/stcPayInternal.h"
#include "modules/stock/forms/stcSelectMunPayment.h"
#include "modules/stock/forms/stcSimplePayInternal.h"

#include "modules/stock/tests/stcBillFormTesting.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeDBCtrls.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Amounts are written as text, so a value such as 922337203685477.5807 never stands in the tests
// as a floating-point literal.
Currency PinMoney(const char* vText) {
    return stctest::WriterMoney(vText);
}

// The notes and coins of the riyal, largest first.
constexpr const char* cPinRiyal = "500,200,100,50,20,10,5,1,0.5,0.25";

// A count typed as the cashier types it: the count cell of row vRow chosen,
// its first character opening the editor, the others typed into it, Enter.
void CountNotes(TstcCurCategoriesGrid& vGrid, Integer vRow, const std::string& vCount) {
    // The cell is chosen before the key is sent, because KeyPress goes to the grid as a whole and
    // names no cell. The row and column stay chosen afterwards.
    vGrid.SetCurRow(vRow);
    vGrid.SetCurCol(vGrid.CountCol->VisibleIndex());
    // vCount must hold at least one character: for an empty text the substr(1) below would throw
    // std::out_of_range. For "-1" the sign opens the editor and the 1 is typed into it; for "7"
    // nothing is left for the loop.
    std::string first = vCount.substr(0, 1);
    vGrid.KeyPress(first);
    TprmCustomEdit* edit = vGrid.CountCol->EditControl();
    // In a helper a fatal assertion returns from the helper only. The test that called it goes on,
    // so its own checks on the amount then fail as well.
    ASSERT_NE(edit, nullptr) << "a character opens the count's editor";
    for (const QChar c : QString::fromStdString(vCount.substr(1))) {
        // A line edit inserts the text an event carries, so the unknown key code does not matter.
        // sendEvent delivers before it returns, which lets the event live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit->LineEdit(), &press);
    }
    // The text is read before Enter, while the editor is still open. It shows that the opening
    // character was kept and not replaced by those that followed.
    EXPECT_EQ(edit->Text(), vCount);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(edit->LineEdit(), &enter);
    // The count must have left the editor here, as the callers read the amount worked out from the
    // grid right after this returns.
    EXPECT_FALSE(vGrid.Editing()) << "Enter takes the count";
}

// A bill screen as the concrete ones are: the header edits under the names
// the form looks for, bound to their "Bills" columns, and the lines grid.
class TpinBillForm : public stctest::TstcTestBillForm {
public:
    TpinBillForm() { Place(DiscountEdit, "DiscountEdit", "BilDiscount"); }
    ~TpinBillForm() override {
        // This runs in the most derived destructor, while DiscountEdit and the overrides of this
        // class still exist. The base destructor would come too late for both.
        BeforeDestruction();
        // DiscountEdit is a member and is destroyed after this body but before the base class. It
        // leaves its parent first, so the parent is not left holding a control that is gone.
        DiscountEdit.SetParent(nullptr);
    }
    std::string ClassName() const override { return "TpinBillForm"; }

    TvqeDBNumberEdit DiscountEdit;

protected:
    // Left empty so that a bill posted in a test prints no payment.
    void DoPrintPayment(Int64 /*vPayID*/, Integer /*vPayMun*/) override {}
};

// Kinds of payment: 13 a receipt (direction 1), 14 a payment (direction -1)
// driving a cash drawer, 15 the stock payment (-1), 16 a receipt the sale
// kind does not take, 17 the points payment (either direction), which pays
// through a document of its own. The sale kind takes 13, 14, 15 and 17; the
// purchase kind none.
class TstcPayInternalTest : public stctest::TstcBgFirmTest {
public:
    // Stores account 540 and five payment kinds. Each kind is built as an object, told to move
    // through 540, and written with its options as the text VQLString gives, so the rows hold what
    // the classes themselves produce.
    void BeforeLogIn() override {
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (540, 'الصندوق الرئيسي')");
        std::unique_ptr<TDebitPaymentMuniment> receipt = rtl::New<TDebitPaymentMuniment>();
        receipt->SetAccMove(540);
        AddMun(13, "سند قبض نقدي", "DebitPayments", receipt->VQLString());
        std::unique_ptr<TCreditPaymentMuniment> payment = rtl::New<TCreditPaymentMuniment>();
        payment->SetAccMove(540);
        // This is the only kind here with a drawer. The test of the change dialog relies on it: 14
        // shows the reminder, and 13 does not.
        payment->SetCashDrawer("/dev/ttyS0");
        AddMun(14, "سند صرف", "CreditPayments", payment->VQLString());
        std::unique_ptr<TstcPaymentMuniment> stock = rtl::New<TstcPaymentMuniment>();
        stock->SetAccMove(540);
        AddMun(15, "تسديد بالشبكة – مدى", "stcPayments", stock->VQLString());
        // Kind 16 has the options of 13 and differs in its ID and name. If it appears among the
        // chips, the sale kind's list was not applied.
        AddMun(16, "سند قبض آخر", "DebitPayments", receipt->VQLString());
        std::unique_ptr<TstcPointPaymentMuniment> points = rtl::New<TstcPointPaymentMuniment>();
        points->SetAccMove(540);
        AddMun(17, "تسديد بالنقاط", "PointPayments", points->VQLString());
    }
    void SetUp() override {
        stctest::TstcBgFirmTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function only. Without
        // this line the code below would go on with a firm that was never set up.
        if (IsSkipped() || HasFatalFailure()) return;
        Kind(stctest::bgSale)->SetTaxPrice(true);
        // The list is the IDs in brackets. It leaves out 16, and it contains 17, which the payment
        // dialog must drop by itself while the kind choice still offers it.
        Kind(stctest::bgSale)->SetPayments("[13][14][15][17]");
        // The validator is shared by the whole process, so it is cleared before and after each
        // test. A refusal recorded by one test could otherwise count in the next.
        prmEngines::Validator()->Clear();
        stcBillDialogs::InstallBillDialogs();
    }
    void TearDown() override {
        // Form 0 is freed again and again, since the list shrinks with each one. This also takes
        // the forms of a test that ended early at a fatal assertion.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        // The table of dialogs outlives a test. A PayBack handler set by a test captures a vector
        // local to that test by reference, so it must not stay in the table for the next one.
        stcDBForms::Dialogs() = stcDBForms::TFormDialogs();
        prmEngines::Validator()->Clear();
        stctest::TstcBgFirmTest::TearDown();
    }
    // vOptions passes through SQLStr and may hold quotes. vName and vGuid are put between quotes
    // as they are, so a name given here must contain no apostrophe.
    void AddMun(Integer vID, const std::string& vName, const std::string& vGuid, const std::string& vOptions) {
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (" +
            std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
            prmSQL::SQLStr(vOptions).str() + ")");
    }
    // Only the kind and the amount due are set. Whatever else a test needs, such as Partial or
    // Paid, it sets on the record it gets back.
    static TInternalPayData Due(Integer vKind, const char* vRequire) {
        TInternalPayData data = TInternalPayData::Create(vKind);
        data.Require = PinMoney(vRequire);
        return data;
    }
    // The IDs keep the order of the chips, so comparing them with a vector checks the order as
    // well as the set.
    static std::vector<Integer> ChipIDs(TCustomTagsControl& vTags) {
        std::vector<Integer> ids;
        for (Int64 i = 0; i < vTags.Items()->Count(); ++i)
            ids.push_back(vTags.Items()->Items(i)->ID());
        return ids;
    }
    // A new sale to customer 501 from warehouse 101: 2 x 115.00 and 3 x
    // 10.00, 260.00 with its tax in the prices; the form's id once posted, else 0.
    Int64 PostSale(TpinBillForm& vForm, const std::function<void()>& vBeforePost) {
        vForm.New();
        prmdbformtest::Drain();
        EXPECT_EQ(vForm.DBState(), dbsNew);
        vForm.AccEdit.SetText("501");
        vForm.WarehouseEdit.SetText("101");
        vForm.DateEdit.SetAsDate(stctest::WriterDay(5));
        TstcBilItemsGrid& grid = *vForm.Grid;
        // The grid is given the warehouse and the date directly, besides the header edits, and
        // before the first line is entered.
        grid.SetBilWarehouse(101);
        grid.SetBilDate(stctest::WriterDay(5));
        // Each line is material, quantity, price: 2 x 115 = 230 and 3 x 10 = 30, together 260.
        // With the tax taken out these are 200 and 26.0870, the 226.0870 that the discount test
        // starts from.
        const std::tuple<Integer, const char*, const char*> lines[] = {{4, "2", "115"}, {3, "3", "10"}};
        Integer row = 0;
        for (const auto& [material, qnt, price] : lines) {
            Pick(grid, grid.BtmElementCol, row, material);
            Pick(grid, grid.UnityCol, row, 50, "Piece");
            Type(grid, grid.QntCol, row, qnt);
            // The price is typed after the material and the unit are picked, so the posted price
            // is the one in the table whatever the picks put in the cell.
            Type(grid, grid.PriceCol, row, price);
            ++row;
        }
        // The last point before the save. The payment dialog opens while Post runs, so its answer
        // must be registered here; anything that changes the amount due, such as a header
        // discount, must be typed here too.
        vBeforePost();
        vForm.Post();
        prmdbformtest::Drain();
        // A form that is not back in browse state was not saved. The 0 lets the caller stop at its
        // ASSERT_NE instead of querying for a bill that does not exist.
        return vForm.DBState() == dbsBrowse ? vForm.ID() : 0;
    }
    // The form takes its session and its bill kind from the parameters, so both are set before it
    // is opened.
    TpinBillForm* Open(Integer vKind) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(vKind));
        return vqetest::OpenForm<TpinBillForm>(params);
    }
};

} // namespace

// ---------------------------------------------------------------- internal payment

TEST_F(TstcPayInternalTest, LessThanDueIsRefusedAndMoreShowsTheChange) {
    // The dialog is made and filled directly, without DoPayInternal, so it stays open and
    // ValidateClose can be asked many times over on the same form.
    auto* form = TprmForm::CreateModal<TstcPayInternalForm>();
    form->Init(Due(stctest::bgSale, "100"));
    EXPECT_EQ(form->RequireValueLbl.Caption(), "100");
    EXPECT_EQ(form->RemainValueLbl.Caption(), "");
    // An amount that is short shows an empty change and an exact one shows "0", so the two can be
    // told apart. 99.9999 is short of 100 by the smallest step of four decimals; the last case
    // must lose exactly 100 and keep all its digits.
    const struct {
        const char* Typed;
        const char* Change;
        bool Accepted;
    } cases[] = {{"80", "", false},
                 {"99.9999", "", false},
                 {"100", "0", true},
                 {"120", "20", true},
                 {"922337203685477.5807", "922337203685377.5807", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        form->PayValueEdit.SetText(c.Typed);
        EXPECT_EQ(form->RemainValueLbl.Caption(), c.Change);
        // Cleared before each close, so that a refusal left by the case before does not decide
        // this one.
        prmEngines::Validator()->Clear();
        EXPECT_EQ(form->ValidateClose(mrOk), c.Accepted);
    }
    // The loop ended on an accepted amount, so a short one is typed again to bring up the message
    // looked for below. The cancel is then tried with that same short amount.
    form->PayValueEdit.SetText("80");
    EXPECT_FALSE(form->ValidateClose(mrOk));
    EXPECT_NE(std::find(Messages->Shown.begin(), Messages->Shown.end(), prmLangs::_("accounts->msgInvalidPayment")),
              Messages->Shown.end())
        << "the refusal names the amount";
    EXPECT_TRUE(form->ValidateClose(mrCancel)) << "a cancel is never refused";
}

// The callback given to OnDialog runs once the dialog is shown. It sets no modal result, so
// DoPayInternal can only answer true here because the click on the chip closed the dialog itself.
TEST_F(TstcPayInternalTest, AChipPaysTheWholeAmountByItsKindWhateverWasTyped) {
    vqetest::OnDialog<TstcPayInternalForm>([](TstcPayInternalForm& Form) {
        EXPECT_EQ(ChipIDs(Form.PayTagsControl()), (std::vector<Integer>{13, 14, 15}))
            << "the sale kind's kinds but the one paying through a document of its own";
        EXPECT_TRUE(Form.PaymentsLbl.Visible());
        EXPECT_EQ(Form.PayTagsControl().Items()->Find(15)->Name(), "تسديد بالشبكة – مدى");
        Form.PayValueEdit.SetText("50");
        // The 50 typed before must be dropped: a chip stands for the whole amount due, 299, under
        // its own kind 15.
        Form.PayTagClick(Form.PayTagsControl().Items()->Find(15));
    });
    TInternalPayData data = Due(stctest::bgSale, "299");
    ASSERT_TRUE(stcPayInternal::DoPayInternal(data));
    EXPECT_EQ(data.PayMun, 15);
    EXPECT_EQ(data.Paid, PinMoney("299"));
    EXPECT_EQ(data.BillMun, stctest::bgSale);
}

// The purchase kind has neither payment kinds nor denominations, so only the typed amount is left.
// The 120 typed would cover the 100 due, which shows that it is the cancel, and not a refusal,
// that empties the record.
TEST_F(TstcPayInternalTest, AKindWithoutPaymentKindsShowsNoChipsAndCancelClearsTheRecord) {
    vqetest::OnDialog<TstcPayInternalForm>([](TstcPayInternalForm& Form) {
        EXPECT_EQ(Form.PayTagsControl().Items()->Count(), 0);
        EXPECT_FALSE(Form.PaymentsLbl.Visible());
        EXPECT_FALSE(Form.PayTagsControl().Visible());
        EXPECT_EQ(Form.CurCatGrid().RowCount(), 0) << "no denominations: nothing to count";
        Form.PayValueEdit.SetText("120");
        Form.SetModalResult(mrCancel);
    });
    TInternalPayData data = Due(stctest::bgBuy, "100");
    // Set to true so that the check after the cancel can see it cleared.
    data.Partial = true;
    EXPECT_FALSE(stcPayInternal::DoPayInternal(data));
    EXPECT_EQ(data.BillMun, 0);
    EXPECT_EQ(data.Require, Currency());
    EXPECT_EQ(data.Paid, Currency());
    EXPECT_FALSE(data.Partial);
}

TEST_F(TstcPayInternalTest, EnterInTheAmountConfirmsATypedPaymentWithNoKind) {
    vqetest::OnDialog<TstcPayInternalForm>([](TstcPayInternalForm& Form) {
        Form.PayValueEdit.SetText("120.5");
        Form.Widget()->activateWindow();
        Form.PayValueEdit.SetFocus();
        // The focus request takes effect through events, so they are run before the edit is asked
        // whether it has the focus.
        prmdbformtest::Drain();
        // The code of the Enter key. KeyDown takes it by reference and sets it to 0 when the form
        // has used the key.
        Word key = 0x0D;
        // Read before KeyDown, because handling the key may close the dialog and change the focus.
        const bool focused = Form.PayValueEdit.Focused();
        Form.KeyDown(key, {});
        if (focused) {
            EXPECT_EQ(key, 0) << "Enter in the amount closes with OK";
        } else {
            EXPECT_EQ(key, 0x0D) << "Enter elsewhere is not taken";
            std::cout << "[ note     ] the amount edit takes no focus offscreen\n";
            // Some platforms give no focus to an offscreen window. The dialog is then closed by
            // hand, so the checks on the record still run: 120.5 paid, and kind 0 because no chip
            // was tapped.
            Form.SetModalResult(mrOk);
        }
    });
    TInternalPayData data = Due(stctest::bgSale, "100");
    ASSERT_TRUE(stcPayInternal::DoPayInternal(data));
    EXPECT_EQ(data.PayMun, 0);
    EXPECT_EQ(data.Paid, PinMoney("120.5"));
}

TEST_F(TstcPayInternalTest, TheCashCountIsTheAmountReceived) {
    // The denominations are set before the dialog is made, since its count grid takes its rows
    // from the kind, in the order of the list: row 0 is the 500 and row 9 the 0.25.
    Kind(stctest::bgSale)->SetCurCategories(cPinRiyal);
    vqetest::OnDialog<TstcPayInternalForm>([](TstcPayInternalForm& Form) {
        TstcCurCategoriesGrid& count = Form.CurCatGrid();
        // Fatal inside the callback: the counts below address rows up to 9.
        ASSERT_EQ(count.RowCount(), 10) << "one row per denomination of the kind";
        EXPECT_EQ(count.CurCatCol->GetCells(0)->GetAsCurrency(), Currency(500));
        EXPECT_EQ(count.CurCatCol->GetCells(9)->GetAsCurrency(), PinMoney("0.25"));
        EXPECT_EQ(count.Hint(), prmLangs::_("فئات العمله"));
        // 200 + 2 x 50 + 3 x 0.25: short of 299.
        CountNotes(count, 1, "1");
        CountNotes(count, 3, "2");
        CountNotes(count, 9, "3");
        // Row 1 is the 200, row 3 the 50 and row 9 the 0.25, so 200 + 100 + 0.75 = 300.75, which
        // is 1.75 over the 299 due.
        EXPECT_EQ(Form.PayValueEdit.AsCurrency(), PinMoney("300.75"));
        EXPECT_EQ(Form.RemainValueLbl.Caption(), "1.75");
        EXPECT_TRUE(count.CountCol->FooterInfo());
        // 1 + 2 + 3 pieces. The footer adds up the counts and not their value, which is 300.75.
        EXPECT_EQ(count.CountCol->Total(), Currency(6)) << "the footer counts the pieces";
        // A count typed again replaces the old one and is not added to it. One 50 fewer gives
        // 250.75, which is 48.25 short.
        CountNotes(count, 3, "1");
        EXPECT_EQ(Form.PayValueEdit.AsCurrency(), PinMoney("250.75"));
        EXPECT_EQ(Form.RemainValueLbl.Caption(), "") << "short: no change";
        prmEngines::Validator()->Clear();
        EXPECT_FALSE(Form.ValidateClose(mrOk)) << "a short count is a short payment";
        // A 50 more: 300.75 for 299.
        CountNotes(count, 3, "2");
        prmEngines::Validator()->Clear();
        EXPECT_TRUE(Form.ValidateClose(mrOk));
        Form.SetModalResult(mrOk);
    });
    TInternalPayData data = Due(stctest::bgSale, "299");
    ASSERT_TRUE(stcPayInternal::DoPayInternal(data));
    EXPECT_EQ(data.Paid, PinMoney("300.75"));
    // Cash that is counted names no payment kind, just like an amount that is typed.
    EXPECT_EQ(data.PayMun, 0);
}

TEST_F(TstcPayInternalTest, ACountAtTheRangesEdgeIsExactAndOneBeyondItIsRefusedByName) {
    // The largest amount, 922337203685477.5807, in coins down to the
    // smallest part: a product in floating point would lose its last places.
    Kind(stctest::bgSale)->SetCurCategories("922337203685477,0.5,0.05,0.01,0.0001");
    auto* form = TprmForm::CreateModal<TstcPayInternalForm>();
    // Only 100 is due, so no accepted step comes near being short. A refusal below can come from
    // the count alone.
    form->Init(Due(stctest::bgSale, "100"));
    TstcCurCategoriesGrid& count = form->CurCatGrid();
    ASSERT_EQ(count.RowCount(), 5);
    // The steps build on each other, since the grid keeps the counts between them. The first five
    // add up to 922337203685477 + 0.5 + 0.05 + 0.03 + 0.0007, the largest Currency; an eighth
    // 0.0001 passes it by one step. With -1 of the 0.5 the sum would still fit, at
    // 922337203685476.5807, so that step is refused for its sign and not for its range.
    const struct {
        const char* Name;
        Integer Row;
        const char* Count;
        const char* Paid; // "": no amount
        std::string_view Refusal;
    } steps[] = {
        {"one of the largest note", 0, "1", "922337203685477", {}},
        {"and 0.5", 1, "1", "922337203685477.5", {}},
        {"and 0.05", 2, "1", "922337203685477.55", {}},
        {"and 3 x 0.01", 3, "3", "922337203685477.58", {}},
        {"and 7 x 0.0001: the largest amount", 4, "7", "922337203685477.5807", {}},
        {"one 0.0001 more", 4, "8", "", stcPayInternal::MsgCashCountOutOfRange},
        {"the last coin taken back", 4, "7", "922337203685477.5807", {}},
        {"two of the largest note", 0, "2", "", stcPayInternal::MsgCashCountOutOfRange},
        {"back to one", 0, "1", "922337203685477.5807", {}},
        {"a count below zero", 1, "-1", "", stcPayInternal::MsgNegativeCashCount},
        {"mended", 1, "1", "922337203685477.5807", {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.Name) + " " + step.Count);
        CountNotes(count, step.Row, step.Count);
        // Both are cleared after the count is typed, so the messages examined below are those of
        // this ValidateClose and not of the typing or of an earlier step.
        prmEngines::Validator()->Clear();
        Messages->Shown.clear();
        if (step.Refusal.empty()) {
            EXPECT_EQ(form->PayValueEdit.AsCurrency(), PinMoney(step.Paid));
            EXPECT_TRUE(form->ValidateClose(mrOk));
            // An accepted step has no message to look for; the rest of the loop is for refused
            // counts.
            continue;
        }
        EXPECT_EQ(form->PayValueEdit.Text(), "") << "a count that gives no amount leaves none";
        EXPECT_EQ(form->RemainValueLbl.Caption(), "");
        EXPECT_FALSE(form->ValidateClose(mrOk));
        // Messages are shown in the current language, so the constant is translated before it is
        // looked for.
        EXPECT_NE(std::find(Messages->Shown.begin(), Messages->Shown.end(), prmLangs::_(std::string(step.Refusal))),
                  Messages->Shown.end())
            << "the refusal says what is wrong with the count";
        // The amount is empty here, which is also less than the 100 due. The count's own message
        // must come in place of the one for a short payment.
        EXPECT_EQ(std::find(Messages->Shown.begin(), Messages->Shown.end(),
                            prmLangs::_(std::string(stcPayInternal::MsgInvalidPayment))),
                  Messages->Shown.end())
            << "not told as a short payment";
        EXPECT_TRUE(form->ValidateClose(mrCancel));
    }
    // After the last step the count stands exactly at the upper limit of Currency, without a
    // rounding on the way.
    EXPECT_EQ(count.CurValue(), Currency::MaxValue());
    // An amount typed over a refused count is what is paid.
    CountNotes(count, 4, "8");
    // The grid still holds the count that is out of range. The typed 150 takes its place, and the
    // change is 150 - 100 = 50.
    form->PayValueEdit.SetText("150");
    prmEngines::Validator()->Clear();
    EXPECT_TRUE(form->ValidateClose(mrOk));
    EXPECT_EQ(form->RemainValueLbl.Caption(), "50");
    Application()->FreeForm(form);
}

// ---------------------------------------------------------------- change and kind choice

TEST_F(TstcPayInternalTest, TheChangeDialogRemindsOfTheDrawerOnlyForAKindThatDrivesOne) {
    // 0 stands for no payment kind, and 999 is a kind this fixture does not add. Both must still
    // show the change, without the reminder and without failing.
    const struct {
        Integer Kind;
        bool Drawer;
    } cases[] = {{14, true}, {13, false}, {0, false}, {999, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        // Without this flag the test would pass even if DoPayBack answered true and never showed
        // the dialog, since the checks are inside the callback.
        bool seen = false;
        vqetest::OnDialog<TstcPayBackForm>([&](TstcPayBackForm& Form) {
            seen = true;
            EXPECT_EQ(Form.RemainValueLbl.Caption(), "20.75");
            EXPECT_EQ(Form.CloseCashdrawerLbl.Visible(), c.Drawer);
            Form.SetModalResult(mrOk);
        });
        EXPECT_TRUE(stcPayBack::DoPayBack(PinMoney("20.75"), c.Kind));
        EXPECT_TRUE(seen);
    }
}

TEST_F(TstcPayInternalTest, TheKindChoiceListsTheKindsOfADirectionAndAnswersTheTappedOne) {
    // Starts at -1, so that the 0 expected after the call can only have been written by it.
    Integer payMun = -1;
    EXPECT_FALSE(stcSelectMunPayment::DoSelectMunPayment(0, 0, payMun)) << "no bill kind: no dialog";
    EXPECT_EQ(payMun, 0);
    // Direction 0 takes every kind of the sale's list. Kind 17 appears there alone: it is offered
    // neither under 1 nor under -1.
    const struct {
        Integer Direction;
        std::vector<Integer> Kinds;
    } cases[] = {{0, {13, 14, 15, 17}}, {1, {13}}, {-1, {14, 15}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Direction);
        vqetest::OnDialog<TstcSelectMunPaymentForm>([&](TstcSelectMunPaymentForm& Form) {
            EXPECT_EQ(ChipIDs(Form.PaymentsTagControl()), c.Kinds);
            EXPECT_EQ(Form.PaymentsTagControl().SelectedItemID(), c.Kinds.front()) << "the first selected";
            // The last chip is tapped while the first is preselected, so for the directions 0 and
            // -1 the answer cannot be the preselected chip by accident.
            Form.PaymentTagClick(Form.PaymentsTagControl().Items()->Find(c.Kinds.back()));
        });
        ASSERT_TRUE(stcSelectMunPayment::DoSelectMunPayment(stctest::bgSale, c.Direction, payMun));
        EXPECT_EQ(payMun, c.Kinds.back());
    }
    // The preselected chip alone is no answer: OK without a tap returns false and sets payMun,
    // which still holds 15 from the loop, back to 0.
    vqetest::OnDialog<TstcSelectMunPaymentForm>([](TstcSelectMunPaymentForm& Form) { Form.SetModalResult(mrOk); });
    EXPECT_FALSE(stcSelectMunPayment::DoSelectMunPayment(stctest::bgSale, 0, payMun)) << "OK without a chip";
    EXPECT_EQ(payMun, 0);
}

TEST_F(TstcPayInternalTest, ThePayAmountDialogShowsWhatRemainsAndAnswersTheTypedAmount) {
    vqetest::OnDialog<TGetBilPayForm>([](TGetBilPayForm& Form) {
        EXPECT_EQ(Form.AccEdit.Data(), 501);
        EXPECT_EQ(Form.AccCashEdit.Data(), 540);
        // The dialog starts with the whole 299 as the payment, so nothing remains. Each change of
        // the payment updates the rest: 299 - 200 = 99.
        EXPECT_EQ(Form.PayValueEdit.AsCurrency(), PinMoney("299"));
        EXPECT_EQ(Form.RequireValueEdit.AsCurrency(), PinMoney("299"));
        EXPECT_EQ(Form.RemainValueEdit.AsCurrency(), Currency());
        Form.PayValueEdit.SetAsCurrency(PinMoney("200"));
        EXPECT_EQ(Form.RemainValueEdit.AsCurrency(), PinMoney("99"));
        Form.SetModalResult(mrOk);
    });
    Currency value = PinMoney("299");
    // The value goes both ways: it brings in the amount due and takes back the amount typed.
    ASSERT_TRUE(stcGetBilPay::DoGetBilPay(501, 540, 7000000001, 0, value));
    EXPECT_EQ(value, PinMoney("200"));
    vqetest::OnDialog<TGetBilPayForm>([](TGetBilPayForm& Form) {
        Form.PayValueEdit.SetAsCurrency(PinMoney("1"));
        Form.SetModalResult(mrCancel);
    });
    // The value now holds 200 from the call before. The 1 typed before the cancel must not reach
    // it.
    EXPECT_FALSE(stcGetBilPay::DoGetBilPay(501, 540, 0, 0, value));
    EXPECT_EQ(value, PinMoney("200")) << "a cancel keeps the amount";
}

// ---------------------------------------------------------------- simple cash payment

TEST_F(TstcPayInternalTest, TheSimpleCashDialogAsksNothingWhenNothingIsDue) {
    // No callback is registered, because no dialog may open. With nothing due the call answers
    // true at once, and the 5 in Paid shows that the record was left alone.
    TInternalPayData data = Due(90, "0");
    data.Paid = PinMoney("5");
    EXPECT_TRUE(stcSimplePayInternal::DoSimplePayInternal(data));
    EXPECT_EQ(vqetest::ShownDialog<TstcSimplePayInternal>(), nullptr);
    EXPECT_EQ(data.BillMun, 90);
    EXPECT_EQ(data.Paid, PinMoney("5")) << "unchanged";
}

TEST_F(TstcPayInternalTest, TheSimpleCashDialogRefusesLessUnlessTheRecordAllowsIt) {
    // Partial changes what is accepted and not what is shown: 100 of 150 has an empty change
    // either way. With Partial even 0 is taken, while without it one hundredth less than the
    // amount due is refused.
    const struct {
        const char* Typed;
        bool Partial;
        const char* Change;
        bool Accepted;
    } cases[] = {{"150", false, "0", true},
                 {"200", false, "50", true},
                 {"149.99", false, "", false},
                 {"100", true, "", true},
                 {"0", true, "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + (c.Partial ? " partial" : ""));
        // A new record for each case, since a cancel empties the one it was given.
        TInternalPayData data = Due(90, "150");
        data.Partial = c.Partial;
        vqetest::OnDialog<TstcSimplePayInternal>([&](TstcSimplePayInternal& Form) {
            EXPECT_EQ(Form.RequireValueLbl.Caption(), "150");
            Form.PayValueEdit.SetText(c.Typed);
            EXPECT_EQ(Form.RemainValueLbl.Caption(), c.Change);
            prmEngines::Validator()->Clear();
            EXPECT_EQ(Form.ValidateClose(mrOk), c.Accepted);
            // A refused case is closed by a cancel, so the outer call returns false and the record
            // can be checked as cleared.
            Form.SetModalResult(c.Accepted ? mrOk : mrCancel);
        });
        EXPECT_EQ(stcSimplePayInternal::DoSimplePayInternal(data), c.Accepted);
        if (c.Accepted) {
            EXPECT_EQ(data.Paid, PinMoney(c.Typed));
            EXPECT_EQ(data.Require, PinMoney("150"));
            EXPECT_EQ(data.BillMun, 90);
        } else {
            EXPECT_EQ(data.BillMun, 0) << "a cancel clears the whole record";
            EXPECT_EQ(data.Require, Currency());
            EXPECT_FALSE(data.Partial);
        }
    }
}

// ---------------------------------------------------------------- through the bill form

TEST_F(TstcPayInternalTest, ANewBillWritesTheDialogsPaymentInItsSaveAndLogsItAfterTheCommit) {
    TstcBaseBillMuniment* kind = Kind(stctest::bgSale);
    // The kind written when the cashier names none: the typed and the counted case both expect 13
    // in the payment and in the log. A chip overrides it, as the 15 of the last case shows.
    kind->SetCashPayMuniment(13);
    kind->SetInternalPay(true);
    kind->SetShowInternalPay(true);
    kind->SetCurCategories(cPinRiyal);
    // The bill is 260 in each case. Typed or counted, 300 is received and 40 goes back; the chip
    // pays exactly 260, so no change is due.
    const struct {
        const char* Name;
        Integer Chip; // 0: typed, or counted when Typed is empty
        const char* Typed;
        Integer PayMun;
        const char* Paid;
        bool PayBack;
    } cases[] = {{"typed with change", 0, "300", 13, "300", true},
                 {"counted: a 200 and two 50s", 0, "", 13, "300", true},
                 {"by a chip", 15, "", 15, "260", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Run("delete from \"BilInternalPayLog\"");
        TpinBillForm* form = Open(stctest::bgSale);
        Currency due;
        // Called by PostSale just before it posts. It only registers the callback; the dialog
        // itself opens during the save, and the amount it asks for is kept in due for the check
        // afterwards.
        const auto answer = [&] {
            vqetest::OnDialog<TstcPayInternalForm>([&](TstcPayInternalForm& Form) {
                due = Form.RequireValue();
                if (c.Chip != 0) {
                    Form.PayTagClick(Form.PayTagsControl().Items()->Find(c.Chip));
                    // The chip has already closed the dialog, so no modal result is set.
                    return;
                }
                if (*c.Typed != 0) {
                    Form.PayValueEdit.SetText(c.Typed);
                } else {
                    CountNotes(Form.CurCatGrid(), 1, "1");
                    CountNotes(Form.CurCatGrid(), 3, "2");
                }
                Form.SetModalResult(mrOk);
            });
        };
        // The change dialog itself is pictured above; here what it is told.
        std::vector<std::pair<Integer, Currency>> changes;
        // Set before the bill is posted, in place of the handler in the table. It writes down each
        // call, so the test sees both the amounts and how often the change was told.
        stcDBForms::Dialogs().PayBack = [&changes](Integer vPayMun, Currency vChange) {
            changes.emplace_back(vPayMun, vChange);
        };
        const Int64 bill = PostSale(*form, answer);
        ASSERT_NE(bill, 0);
        EXPECT_EQ(due, PinMoney("260"));
        const std::string id = std::to_string(bill);
        // The payment holds the 260 due and never the 300 received. A second payment would appear
        // after a space, and trim_scale drops the trailing zeros so that the text compares.
        EXPECT_EQ(Sql("select string_agg(concat_ws(':', \"PayMuniment\", trim_scale(\"PayValue\")), ' ') from "
                      "\"Payments\" where \"PayRefID\" = " +
                      id),
                  std::to_string(c.PayMun) + ":260")
            << "one payment of the amount due, by the kind chosen";
        // The log keeps both amounts side by side: the kind, 260 due, 300 received and payment
        // kind 13 for the first two cases, or 260, 260 and 15 for the chip.
        EXPECT_EQ(Sql("select concat_ws(':', \"BiplMuniment\", trim_scale(\"BiplValue\"), trim_scale(\"BiplPay\"), "
                      "\"BiplPayMuniment\") from \"BilInternalPayLog\" where \"BiplBill\" = " +
                      id),
                  std::to_string(stctest::bgSale) + ":260:" + c.Paid + ":" + std::to_string(c.PayMun));
        if (c.PayBack) {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0], std::make_pair(Integer{13}, PinMoney("40"))) << "300 paid for 260";
        } else {
            EXPECT_TRUE(changes.empty()) << "a chip pays the amount due: no change";
        }
        // The form goes before the next case opens its own, and its pending events are run while
        // the variables of this pass still exist.
        Application()->FreeForm(form);
        prmdbformtest::Drain();
    }
}

// A header discount of 10 on the sale of 260.00 with its tax in the prices:
// the dialog, opened before the save, asks the net the bill stores, its VAT
// on the discounted lines (226.0870 less 10, VAT 28.6731 + 3.7400), 248.5001
// and not 250.00; the payment and the stored bill say the same.
TEST_F(TstcPayInternalTest, TheDialogOfADiscountedBillAsksTheNetTheBillStores) {
    TstcBaseBillMuniment* kind = Kind(stctest::bgSale);
    kind->SetCashPayMuniment(13);
    kind->SetInternalPay(true);
    kind->SetShowInternalPay(true);
    TpinBillForm* form = Open(stctest::bgSale);
    Currency due;
    const Int64 bill = PostSale(*form, [&] {
        form->DiscountEdit.SetText("10");
        vqetest::OnDialog<TstcPayInternalForm>([&](TstcPayInternalForm& Form) {
            due = Form.RequireValue();
            Form.PayTagClick(Form.PayTagsControl().Items()->Find(15));
        });
    });
    ASSERT_NE(bill, 0);
    EXPECT_EQ(due, PinMoney("248.5001"));
    const std::string id = std::to_string(bill);
    // The stored signs matter here: the discount is kept as -10, so adding it to the credit lowers
    // it, and the tax of the lines is negative, hence the minus before its sum. The last figure is
    // the total of the payments, which must equal the net of the bill.
    EXPECT_EQ(Sql("select concat_ws(' ', trim_scale(\"BilCurCredit\" + \"BilDiscount\"), trim_scale(\"BilDiscount\"), "
                  "(select trim_scale(-sum(\"BtmTax\")) from \"BilItems\" where \"BtmMaster\" = \"BilID\"), (select "
                  "trim_scale(sum(\"PayValue\")) from \"Payments\" where \"PayRefID\" = \"BilID\")) from \"Bills\" where "
                  "\"BilID\" = " + id),
              "248.5001 -10 32.4131 248.5001");
}

// ---------------------------------------------------------------- pictures

TEST_F(TstcPayInternalTest, ThePaymentDialogInBothReadingDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        TBiDiMode Mode;
        const char* Picture;
    } cases[] = {{"Arabic", bdRightToLeft, "stc-pay-internal-rtl.png"},
                 {"English", bdLeftToRight, "stc-pay-internal-ltr.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // Holds for one pass. The language is set and loaded before any dialog is made, and the
        // reading direction is checked at once, since a picture in the wrong direction would prove
        // nothing.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        ASSERT_EQ(Application()->BiDiMode(), c.Mode);
        auto* form = TprmForm::CreateModal<TstcPayInternalForm>();
        // Set before Init, as the rows counted below come from these denominations.
        Kind(stctest::bgSale)->SetCurCategories(cPinRiyal);
        form->Init(Due(stctest::bgSale, "299"));
        // A 200, two 50s and a 20 handed over.
        CountNotes(form->CurCatGrid(), 1, "1");
        CountNotes(form->CurCatGrid(), 3, "2");
        CountNotes(form->CurCatGrid(), 4, "1");
        // 200 + 2 x 50 + 20 = 320, and 320 - 299 = 21 in change.
        EXPECT_EQ(form->PayValueEdit.AsCurrency(), Currency(320));
        EXPECT_EQ(form->RemainValueLbl.Caption(), "21");
        vqetest::SaveShownPicture(*form, pictures, c.Picture);
        Application()->FreeForm(form);
        auto* simple = TprmForm::CreateModal<TstcSimplePayInternal>();
        simple->Init(Due(90, "150"));
        simple->PayValueEdit.SetText("200");
        vqetest::SaveShownPicture(*simple, pictures,
                                  std::string("stc-simple-pay-") + (c.Mode == bdRightToLeft ? "rtl" : "ltr") + ".png");
        Application()->FreeForm(simple);
    }
}
