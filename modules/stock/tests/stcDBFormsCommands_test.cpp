// The stock document form's commands on a firm database of the test
// PostgreSQL: the e-signature of a saved bill (stored, kept on Cancel,
// cleared for this bill only), the payments of the bill's journal (made
// through the payment kind's own dialog, listed, opened in their screen,
// chosen), and the information labels.

#include "modules/stock/forms/stcDBForms.h"

#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/stock/tests/stcBillFormTesting.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "modules/accounting/dialogs/PayJournal.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"

#include "modules/documents/vqrESign.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeDBCtrls.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/controls/prmLabelControl.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpClassesJson.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkKeys.h"
#include "platform/toolkit/tkMenus.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A bill screen as the concrete ones are: header edits under the names the
// form looks for, bound to their "Bills" columns, and the lines grid.
class TbcBillForm : public stctest::TstcTestBillForm {
public:
    // Called here and not left to the base destructor, because virtual calls made once this
    // destructor has ended no longer reach the overrides of this class, DoPaymentsChanged among
    // them.
    ~TbcBillForm() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TbcBillForm"; }

    // Counts the calls of DoPaymentsChanged, so that a test can tell a command that made a payment
    // from one that was refused or cancelled.
    Integer PaymentsChanged = 0;

protected:
    void DoPaymentsChanged() override { ++PaymentsChanged; }
};

// With the branch and the destination branch of a transfer.
class TbcBranchBillForm : public TbcBillForm {
public:
    // Both edits are bound to their columns at construction, so a text set before Post is saved
    // with the bill and GoToID reads it back.
    TbcBranchBillForm() {
        Place(BranchEdit, "BranchEdit", "BilBranch");
        Place(ToBranchEdit, "ToBranchEdit", "BilToBranch");
    }
    // The edits are members of this class and are destroyed right after this body, before the base
    // destructor runs BeforeDestruction. Taking them off the form first keeps it from meeting
    // controls that no longer exist.
    ~TbcBranchBillForm() override {
        BranchEdit.SetParent(nullptr);
        ToBranchEdit.SetParent(nullptr);
    }
    std::string ClassName() const override { return "TbcBranchBillForm"; }

    TvqeDBNumberEdit BranchEdit;
    TvqeDBNumberEdit ToBranchEdit;
};

// A payment opened in its kind's screen: the kind and the id.
struct TbcRun {
    Integer Muniment = 0;
    Int64 ID = 0;
};

// Closes whatever modal dialog shows within its lifetime and says so: a
// command that must open nothing never blocks the test.
class TbcNoDialog {
public:
    // The timer fires inside the nested event loop of a modal dialog, which is what lets it close
    // a dialog the test itself is blocked on. Shown counts closing attempts, not dialogs: one
    // dialog may be counted twice, so tests compare it with zero.
    TbcNoDialog() {
        Timer.setInterval(300);
        // The connection ends with Timer, a member of this object, so the captured this is not
        // used after the guard is gone.
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++Shown;
                modal->close();
            }
            // The toolkit's own forms are looked for as well as Qt's modal widget. Going from the
            // highest index down keeps the remaining indexes valid should a form leave the list.
            for (int i = Application()->FormCount() - 1; i >= 0; --i)
                if (TCustomForm* form = Application()->Forms(i); form->Visible() && form->Modal()) {
                    ++Shown;
                    form->SetModalResult(mrCancel);
                }
        });
        Timer.start();
    }
    int Shown = 0;

private:
    QTimer Timer;
};

// Sends one left-button mouse event to the pad, with vX and vY in the coordinates of its client
// widget.
void bcMouse(TSignImage& vPad, QEvent::Type vType, int vX, int vY) {
    QWidget* widget = vPad.ClientWidget();
    const QPointF local(vX, vY);
    // Follows Qt's convention for the two button arguments: a press has the left button in both, a
    // move has none as its cause but the left one held, a release names the left one as its cause
    // with none held. A move without a held button would not look like drawing.
    QMouseEvent event(
        vType, local, widget->mapToGlobal(local), vType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        vType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton), Qt::NoModifier);
    // sendEvent returns after the event has been handled, so the event may live on the stack and
    // the points of a stroke arrive in order.
    QApplication::sendEvent(widget, &event);
}

// A stroke across the pad, as a user signs.
void bcSign(TSignImage& vPad) {
    // One press, four moves and a release at the last point, (420, 120), so the release adds no
    // further segment to the line.
    bcMouse(vPad, QEvent::MouseButtonPress, 40, 150);
    for (const auto& [x, y] : {std::pair{120, 60}, std::pair{200, 140}, std::pair{300, 50}, std::pair{420, 120}})
        bcMouse(vPad, QEvent::MouseMove, x, y);
    bcMouse(vPad, QEvent::MouseButtonRelease, 420, 120);
}

// How many pixels of the pad's picture are not white.
int bcInk(const TSignImage& vPad) {
    // A missing or empty picture counts as no ink, the same as an all-white one, so a result above
    // zero means that something is drawn.
    const TBitmap* picture = vPad.PictureBitmap();
    if (picture == nullptr || picture->Empty()) return 0;
    // A known 32-bit format makes pixel() comparable whatever the bitmap's own format is. The mask
    // below drops the alpha byte and leaves the three colour bytes, which are all 0xFF for white.
    const QImage image = picture->ToImage().convertToFormat(QImage::Format_RGB32);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++ink;
    return ink;
}

// The helpers here build on each other: Open makes a screen, Enter fills a new bill in it, Saved
// posts that bill and gives its ID, and Bond and Payments read back from the database what the
// commands stored.
class TstcDBFormsCommandsTest : public stctest::TstcBgFirmTest {
public:
    // Sets up what the tests count on: SAR as the code of currency 1, which ends the balance
    // label, account 540 as the counter account of both payment kinds, and a screen named Payment
    // that records how it was called.
    void BeforeLogIn() override {
        Run("update \"Currencies\" set \"CurCode\" = 'SAR' where \"CurID\" = 1");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (540, 'الصندوق الرئيسي')");
        // The options are written by the kind object itself through VQLString, so the row holds
        // the form in which such an object describes itself. Its account 540 comes back later in
        // the payment dialog and in PayAccMove.
        std::unique_ptr<TDebitPaymentMuniment> receipt = rtl::New<TDebitPaymentMuniment>();
        receipt->SetAccMove(540);
        AddMun(13, "سند قبض", "DebitPayments", receipt->VQLString());
        // Kind 15 shares the counter account of kind 13 but has another MunGuid and options class.
        // In the tests kind 13 leads to TPayJournalForm and kind 15 to the StcPayments hook.
        std::unique_ptr<TstcPaymentMuniment> stock = rtl::New<TstcPaymentMuniment>();
        stock->SetAccMove(540);
        AddMun(15, "تسديد مخزني", "stcPayments", stock->VQLString());
        // The payments' screen, as the accounting plug-in registers it.
        auto* screen = TSeedItem::Create<TProcSeed>(
            prmEngines::SeedList(), "Payment", [this](TSeedItem*, const std::shared_ptr<IMiscParams>& Params) {
                // Keeps the two parameters in call order and opens nothing, so a test can check
                // which payment would have been shown.
                Runs.push_back({prmClasses::ParamAsInteger(Params->GetParam("Muniment")),
                                prmClasses::ParamAsInt64(Params->GetParam("ID"))});
            });
        (void)screen;
    }
    // Forms go first, while the session they work on still exists; the base class, which owns the
    // firm database's teardown, comes last.
    void TearDown() override {
        // Takes the first form each time because the list shrinks with every FreeForm. This also
        // frees the forms that Open returned, which the tests do not delete.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        // These hooks are reached through global accessors and outlive a test, while the lambdas
        // put there may capture a test's local variables by reference. Resetting them keeps the
        // next test from calling into a finished one.
        stcDBForms::Dialogs() = stcDBForms::TFormDialogs();
        stcClasses::Dialogs() = TstcDialogs();
        prmEngines::Validator()->Clear();
        // The seed's lambda captures this fixture, so it has to leave the global seed list before
        // the fixture is destroyed.
        if (TSeedItem* seed = prmEngines::SeedList()->Find("Payment")) (void)prmEngines::SeedList()->Remove(seed);
        stctest::TstcBgFirmTest::TearDown();
    }
    // vName and vGuid are put between quotes as they are, so they must not contain a single quote.
    // Only vOptions, which is generated text, goes through SQLStr.
    void AddMun(Integer vID, const std::string& vName, const std::string& vGuid, const std::string& vOptions) {
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (" +
            std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
            prmSQL::SQLStr(vOptions).str() + ")");
    }

    // The form gets its session and bill kind as parameters. The pointer is not the caller's to
    // delete: the form stays open until TearDown, also when a test opens a second one.
    template <class TForm = TbcBillForm> TForm* Open(Integer vKind = stctest::bgSale) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(vKind));
        return vqetest::OpenForm<TForm>(params);
    }
    // A new sale to customer 501 from warehouse 101 of the lines given as
    // (material, quantity, price) in the Piece unit.
    void Enter(TbcBillForm& vForm, const std::vector<std::tuple<Integer, const char*, const char*>>& vLines) {
        vForm.New();
        prmdbformtest::Drain();
        // A failed ASSERT leaves only this helper, not the test that called it. Saved then reports
        // the failure through its own state check.
        ASSERT_EQ(vForm.DBState(), dbsNew);
        vForm.AccEdit.SetText("501");
        vForm.WarehouseEdit.SetText("101");
        vForm.DateEdit.SetAsDate(stctest::WriterDay(5));
        TstcBilItemsGrid& grid = *vForm.Grid;
        // The grid is given the same warehouse and day as the header edits, and before the first
        // row is entered. Change both places together.
        grid.SetBilWarehouse(101);
        grid.SetBilDate(stctest::WriterDay(5));
        for (size_t i = 0; i < vLines.size(); ++i) {
            const Integer row = static_cast<Integer>(i);
            Pick(grid, grid.BtmElementCol, row, std::get<0>(vLines[i]));
            // The unit is picked explicitly because a material's default may differ: for material
            // 3 it is a box of 12, so a quantity of 3 would otherwise mean 36 pieces.
            Pick(grid, grid.UnityCol, row, 50, "Piece");
            Type(grid, grid.QntCol, row, std::get<1>(vLines[i]));
            Type(grid, grid.PriceCol, row, std::get<2>(vLines[i]));
        }
    }
    // A saved sale of 2 x 115.00 and 3 x 10.00: 260.00 and 39.00 VAT, 299.00.
    Int64 Saved(TbcBillForm& vForm, const std::function<void()>& vBeforePost = {}) {
        Enter(vForm, {{4, "2", "115"}, {3, "3", "10"}});
        // The hook runs when header and lines are entered but not yet posted, the moment to fill
        // fields that Enter does not know, such as the branches.
        if (vBeforePost) vBeforePost();
        vForm.Post();
        prmdbformtest::Drain();
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // The result 0 tells the caller that the bill was not saved, hence the ASSERT_NE after
        // each use.
        EXPECT_EQ(vForm.DBState(), dbsBrowse);
        return vForm.DBState() == dbsBrowse ? vForm.ID() : 0;
    }
    std::string Bond(Int64 vID) {
        return Sql("select coalesce(string_agg(\"BndData\", ''), '<none>') from \"Bonds\" where \"BndGuid\" = "
                   "'BilESign' and \"BndName\" = 'Data' and \"BndID\" = " +
                   std::to_string(vID));
    }
    // Gives each payment as kind:account:counter account:value:bill, in PayID order and parted by
    // spaces, for example 13:501:540:299 and the bill's ID. trim_scale makes 299.0000 read 299,
    // concat_ws leaves out null columns, and an empty table gives an empty text.
    std::string Payments() {
        return Sql("select coalesce(string_agg(concat_ws(':', \"PayMuniment\", \"PayAccount\", \"PayAccMove\", "
                   "trim_scale(\"PayValue\"), \"PayRefID\"), ' ' order by \"PayID\"), '') from \"Payments\"");
    }
    // Filled by the Payment screen registered in BeforeLogIn, one entry for each opening.
    std::vector<TbcRun> Runs;
};

// ---------------------------------------------------------------- e-signature

TEST_F(TstcDBFormsCommandsTest, TheSignatureOfABillIsStoredKeptOnCancelAndClearedForThisBillOnly) {
    TbcBillForm* form = Open();
    // A first bill gets its own signature so that the end of the test can show that clearing the
    // second one's leaves it alone.
    const Int64 other = Saved(*form);
    ASSERT_NE(other, 0);
    const std::string otherHash = Agent->LookupBilEsignHash(other);
    // The handler must be in place before ProcessESign opens the dialog, as it is what signs and
    // closes it.
    vqetest::OnDialog<TvqrESignForm>([](TvqrESignForm& Form) {
        bcSign(Form.SignImage);
        Form.OKBtn.Click();
    });
    form->ProcessESign("BilESign", otherHash);
    prmdbformtest::Drain();
    const std::string otherBond = Bond(other);
    ASSERT_NE(otherBond, "<none>");

    // This bill has the same customer, day and lines as the first, so the checks on the two hashes
    // also show that equal content alone does not make two bills interchangeable.
    const Int64 bill = Saved(*form);
    ASSERT_NE(bill, 0);
    const std::string hash = Agent->LookupBilEsignHash(bill);
    ASSERT_EQ(hash.size(), 32u);
    // Starts at -1 so that a dialog that did not open is not mistaken for an empty pad, which
    // gives 0.
    int blank = -1;
    vqetest::OnDialog<TvqrESignForm>([&](TvqrESignForm& Form) {
        blank = bcInk(Form.SignImage);
        bcSign(Form.SignImage);
        Form.OKBtn.Click();
    });
    form->ProcessESign("BilESign", hash);
    prmdbformtest::Drain();
    EXPECT_EQ(blank, 0) << "no signature of this bill to start from";
    const std::string stored = Bond(bill);
    ASSERT_NE(stored, "<none>");
    const std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(stored);
    // The cast gives null both for text that could not be parsed and for JSON that is not an
    // object; either way the message shows the stored text.
    ASSERT_NE(dynamic_cast<TJSONObject*>(json.get()), nullptr) << stored;
    const std::string data = TJSONValueHelper::GetAsString(json.get(), "Data");
    const std::string check = TJSONValueHelper::GetAsString(json.get(), "Hash");
    EXPECT_TRUE(TvqrESignEx(hash, data, check).IsValide()) << "bound to this bill's content";
    // Data and check value are the same as in the line before and only the bill's hash differs, so
    // it is the hash that makes the signature invalid.
    EXPECT_FALSE(TvqrESignEx(otherHash, data, check).IsValide()) << "not to the other bill's";

    // One way of leaving the dialog: the hash it is opened with, whether the stored picture should
    // be on the pad at the start, what the user does, and whether the stored text should survive.
    struct TbcCloseCase {
        const char* Why;
        std::string Hash;
        bool Shown; // the stored picture starts the dialog
        std::function<void(TvqrESignForm&)> Act;
        bool Kept;
    };
    // The order matters: each case expects the signature stored above to be there still, so Clear,
    // which removes it, has to stay last.
    const TbcCloseCase cases[] = {
        {"Cancel after drawing over it", hash, true,
         [](TvqrESignForm& Form) {
             bcSign(Form.SignImage);
             Form.CancelBtn.Click();
         },
         true},
        {"closed by its window", hash, true, [](TvqrESignForm& Form) { Form.Close(); }, true},
        // The bill changed since it was signed: its signature no longer shows,
        // and cancelling the empty pad keeps what is stored.
        {"Cancel on a changed bill", otherHash, false, [](TvqrESignForm& Form) { Form.CancelBtn.Click(); }, true},
        {"Clear", hash, true, [](TvqrESignForm& Form) { Form.ClearBtn.Click(); }, false},
    };
    for (const TbcCloseCase& c : cases) {
        SCOPED_TRACE(c.Why);
        int ink = -1;
        vqetest::OnDialog<TvqrESignForm>([&](TvqrESignForm& Form) {
            // The ink is measured before Act, because Act may draw on the pad or empty it.
            ink = bcInk(Form.SignImage);
            c.Act(Form);
        });
        form->ProcessESign("BilESign", c.Hash);
        prmdbformtest::Drain();
        EXPECT_EQ(ink > 0, c.Shown) << ink;
        // The whole stored text is compared, so a signature replaced by the new drawing would be
        // noticed as well as a lost one.
        EXPECT_EQ(Bond(bill), c.Kept ? stored : std::string("<none>"));
    }
    EXPECT_EQ(Bond(other), otherBond) << "the other bill's signature is untouched";
}

TEST_F(TstcDBFormsCommandsTest, ANewBillOrAnEmptyBondNameOpensNoSignature) {
    TbcBillForm* form = Open();
    Enter(*form, {{4, "1", "115"}});
    TbcNoDialog guard;
    // The bill is still new here and has no ID to look a hash up with. The made-up one has the
    // usual 32 characters, so it is the bill's state and not an odd hash that is put to the test.
    form->ProcessESign("BilESign", "0123456789abcdef0123456789abcdef");
    (void)form->Cancel();
    prmdbformtest::Drain();
    const Int64 bill = Saved(*form);
    ASSERT_NE(bill, 0);
    // The opposite case: the bill is saved and the hash is its own, and only the bond name is
    // empty.
    form->ProcessESign("", Agent->LookupBilEsignHash(bill));
    prmdbformtest::Drain();
    EXPECT_EQ(guard.Shown, 0);
    // Counts the whole table, since the unsaved bill has no ID by which its row could be looked
    // for.
    EXPECT_EQ(Sql("select count(*) from \"Bonds\""), "0");
}

TEST_F(TstcDBFormsCommandsTest, TheSignatureDialogOverASavedBillInBothReadingDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        TBiDiMode Mode;
        const char* Caption;
        const char* Picture;
    } cases[] = {{"Arabic", bdRightToLeft, "التوقيع الالكترني", "stc-bill-esign-rtl.png"},
                 {"English", bdLeftToRight, "Electronic signature", "stc-bill-esign-ltr.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // Language first, then its texts, then the form: the direction is checked before Open, so
        // no bill is entered and no picture taken in the wrong one. The start language is scoped
        // to one round of the loop.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        ASSERT_EQ(Application()->BiDiMode(), c.Mode);
        TbcBillForm* form = Open();
        const Int64 bill = Saved(*form);
        ASSERT_NE(bill, 0);
        vqetest::OnDialog<TvqrESignForm>([&](TvqrESignForm& Form) {
            // Signed before the picture is taken, so that the picture shows a stroke on the pad
            // and not just an empty dialog.
            bcSign(Form.SignImage);
            prmdbformtest::Drain();
            EXPECT_EQ(Form.Caption(), c.Caption);
            EXPECT_EQ(Form.UseRightToLeftAlignment(), c.Mode == bdRightToLeft);
            vqetest::SavePicture(Form.Widget()->grab().toImage(), pictures, c.Picture);
            vqetest::ExpectShownCaption(Form);
            Form.OKBtn.Click();
        });
        form->ProcessESign("BilESign", Agent->LookupBilEsignHash(bill));
        prmdbformtest::Drain();
        EXPECT_NE(Bond(bill), "<none>");
    }
}

// ---------------------------------------------------------------- payments

TEST_F(TstcDBFormsCommandsTest, APaymentKindsLinkPaysTheSavedBillThroughItsDialogAndOpensThePayment) {
    TbcBillForm* form = Open();
    const Int64 bill = Saved(*form);
    ASSERT_NE(bill, 0);
    EXPECT_TRUE(form->JurPayments().empty());
    // The expectations in the handler run only if the dialog opens; this flag turns a dialog that
    // did not come into a failure.
    bool seen = false;
    vqetest::OnDialog<TPayJournalForm>([&](TPayJournalForm& Form) {
        seen = true;
        // The three values come from three places: 501 from the bill's header, 540 from the
        // options of kind 13, and 299 from the bill's total of 260.00 plus 39.00 VAT.
        EXPECT_EQ(Form.AccEdit.Data(), 501) << "the bill's account";
        EXPECT_EQ(Form.AccCashEdit.Data(), 540) << "the receipt kind's counter account";
        EXPECT_EQ(Form.RequireValueEdit.AsCurrency(), stctest::WriterMoney("299"));
        // A variable and not a constant, because the key is handed over by reference. Ctrl+Enter
        // both takes the full amount and closes the dialog, so no button is clicked here.
        Word key = tkKeys::VkReturn;
        EXPECT_TRUE(Form.PreviewKeyDown(key, {ssCtrl})) << "pays in full";
    });
    form->PaymentsClick(13);
    prmdbformtest::Drain();
    ASSERT_TRUE(seen);
    EXPECT_EQ(Payments(), "13:501:540:299:" + std::to_string(bill));
    // The payment is tied to the bill twice: by PayRefID, checked above, and by the bill's
    // journal, from which the form lists its payments.
    EXPECT_EQ(Sql("select \"PayJournal\" from \"Payments\""), std::to_string(form->Journal()));
    EXPECT_EQ(form->PaymentsChanged, 1);
    EXPECT_EQ(form->DBState(), dbsBrowse);
    EXPECT_EQ(form->ID(), bill) << "the bill read again";
    ASSERT_EQ(form->JurPayments().size(), 1u) << "the links list the new payment";
    // In this list Data holds the payment kind and Tag the payment's ID. ViewPaymentClick below
    // takes neither of them but the position in the list.
    EXPECT_EQ(form->JurPayments()[0].Data, 13);
    const Int64 payment = std::stoll(Sql("select \"PayID\" from \"Payments\""));
    EXPECT_EQ(form->JurPayments()[0].Tag, payment);

    // With one payment listed, 1 is the first index past the end and -1 lies before the start. The
    // low 32 bits of 1 << 40 are all zero, so cutting it down to 32 bits would turn it into the
    // valid index 0.
    for (const Int64 tag : {Int64{1}, Int64{-1}, Int64{1} << 40})
        form->ViewPaymentClick(tag);
    EXPECT_TRUE(Runs.empty()) << "an index outside the list opens nothing";
    form->ViewPaymentClick(0);
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0].Muniment, 13);
    EXPECT_EQ(Runs[0].ID, payment);
}

// Two payments in turn: after each the form lists the journal's stored
// payments, their amounts read back as typed.
TEST_F(TstcDBFormsCommandsTest, ThePaymentsListedAfterEachPaymentAreTheStoredOnes) {
    TbcBillForm* form = Open();
    const Int64 bill = Saved(*form);
    ASSERT_NE(bill, 0);
    const std::string journal = std::to_string(form->Journal());
    // Paid is what this round enters, Stored what the journal should hold afterwards. The two sum
    // to 298.5125, less than the 299 due, so the second payment is still a partial one, and its
    // four decimals must survive unrounded.
    const struct {
        const char* Paid;
        const char* Stored;
    } rounds[] = {{"120.5", "120.5"}, {"178.0125", "120.5 178.0125"}};
    Integer made = 0;
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.Stored);
        vqetest::OnDialog<TPayJournalForm>([&](TPayJournalForm& Form) {
            Form.PayValueEdit.SetAsCurrency(stctest::WriterMoney(round.Paid));
            prmdbformtest::Drain();
            Form.OKBtn.Click();
        });
        form->PaymentsClick(13);
        prmdbformtest::Drain();
        EXPECT_EQ(form->PaymentsChanged, ++made);
        std::string listed;
        std::string ids;
        // Builds the same "ID:kind" text as the query below, in the form's own order, so a wrong
        // order fails too. ids collects the IDs for an SQL in-list.
        for (const TDataKeyArrayRec& pay : form->JurPayments()) {
            listed += (listed.empty() ? "" : " ") + std::to_string(pay.Tag) + ":" + std::to_string(pay.Data);
            ids += (ids.empty() ? "" : ", ") + std::to_string(pay.Tag);
        }
        EXPECT_EQ(listed, Sql("select string_agg(\"PayID\" || ':' || \"PayMuniment\", ' ' order by \"PayID\") from "
                              "\"Payments\" where \"PayJournal\" = " + journal));
        // With no IDs the next query would contain "in ()", which PostgreSQL rejects as a syntax
        // error.
        ASSERT_FALSE(ids.empty());
        // The amounts are looked up by the IDs the form listed and not by the journal, so they are
        // those of the payments a user would see.
        EXPECT_EQ(Sql("select string_agg(trim_scale(\"PayValue\")::text, ' ' order by \"PayID\") from \"Payments\" "
                      "where \"PayID\" in (" + ids + ")"),
                  round.Stored);
    }
    EXPECT_EQ(form->JurPayments().size(), 2u);
    EXPECT_EQ(form->ID(), bill);
}

TEST_F(TstcDBFormsCommandsTest, APaymentNeedsASavedBillInBrowseStateAndAPaymentKind) {
    TbcBillForm* form = Open();
    TbcNoDialog guard;
    Enter(*form, {{4, "1", "115"}});
    // Kind 13 is a valid payment kind, so only the unsaved state of the bill can refuse it. Both
    // ways in are tried, the link's click and the direct run.
    form->PaymentsClick(13);
    form->RunPayments(13);
    (void)form->Cancel();
    prmdbformtest::Drain();
    ASSERT_NE(Saved(*form), 0);
    // The bill is saved and in browse state from here on, so each of these can fail only on its
    // kind. 1 << 40 would become 0 if cut to 32 bits, and -13 is the valid kind with its sign
    // turned.
    const struct {
        const char* Why;
        Int64 Tag;
    } kinds[] = {{"no kind", 0},
                 {"an unknown kind", 99},
                 {"a bill kind", stctest::bgSale},
                 {"a tag beyond the kinds' range", Int64{1} << 40},
                 {"a negative tag", -13}};
    for (const auto& each : kinds) {
        SCOPED_TRACE(each.Why);
        form->PaymentsClick(each.Tag);
    }
    // The typed null selects the overload that takes a kind object instead of a kind number.
    form->RunPayments(static_cast<TPaymentMuniment*>(nullptr));
    // Now bill and kind are both valid and only the edit state is left to refuse the payment.
    form->Edit();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsEdit);
    form->PaymentsClick(13);
    prmdbformtest::Drain();
    EXPECT_EQ(guard.Shown, 0) << "no payment dialog opened";
    EXPECT_EQ(Payments(), "");
    EXPECT_EQ(form->PaymentsChanged, 0);
}

// A stock payment kind opens the stock payment dialog, which gets the bill's
// journal and header; a transfer's payment belongs to its destination branch.
TEST_F(TstcDBFormsCommandsTest, AStockPaymentKindGetsTheBillsHeaderAndTheDestinationBranch) {
    Run("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (7, 'فرع جدة'), (8, 'فرع الدمام')");
    TbcBranchBillForm* form = Open<TbcBranchBillForm>();
    // The branches are set between Enter and Post, so the bill is first saved with both. The cases
    // below then overwrite the two columns by SQL.
    const Int64 bill = Saved(*form, [form] {
        form->BranchEdit.SetText("7");
        form->ToBranchEdit.SetText("8");
    });
    ASSERT_NE(bill, 0);
    std::vector<TstcPaymentRequest> asked;
    bool inTransaction = false;
    // Takes the place of the stock payment dialog: it records the request and writes a payment of
    // 100 from it, as a confirmed dialog would. It captures locals by reference and is dropped in
    // TearDown.
    stcClasses::Dialogs().StcPayments = [&](const TstcPaymentRequest& vRequest, Int64& vID) {
        asked.push_back(vRequest);
        // Has to be looked at inside the hook, since what counts is whether a transaction level is
        // open during the call. A session without a transaction object counts as none.
        TkvcSQLTransaction* transaction = Session->GetTransaction();
        inTransaction = transaction != nullptr && transaction->StartCount() > 0;
        TPaymentInfo payment = TPaymentInfo::Create(vRequest.PaymentKind);
        payment.Jur = vRequest.Journal;
        payment.RefID = vRequest.RefID;
        payment.AccBenefit = vRequest.Account;
        payment.AccMove = 540;
        payment.Branch = vRequest.Branch;
        payment.Date = stctest::WriterDay(5);
        payment.Cur = vRequest.Cur;
        payment.Equ = vRequest.Equ;
        payment.Value = stctest::WriterMoney("100");
        vID = payment.WritePayment();
        // An ID of 0 means that nothing was written, and the hook then answers as a cancelled
        // dialog does.
        return vID != 0;
    };
    // The payment goes to the destination branch if there is one and else to the bill's own: 7
    // with none gives 7, 7 with 8 gives 8.
    const struct {
        const char* Why;
        const char* Branch;
        const char* ToBranch;
        Integer Expected;
    } cases[] = {{"no destination", "7", "", 7}, {"to another branch", "7", "8", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // An empty ToBranch has the terminating zero as its first character, so the column is set
        // to null and the statement stays valid SQL.
        Run(std::string("update \"Bills\" set \"BilBranch\" = ") + c.Branch + ", \"BilToBranch\" = " +
            (*c.ToBranch != 0 ? c.ToBranch : "null") + " where \"BilID\" = " + std::to_string(bill));
        // The update went past the form, so the bill has to be read again before the form can know
        // its new branches.
        form->GoToID(iwCurrent);
        prmdbformtest::Drain();
        asked.clear();
        form->PaymentsClick(15);
        prmdbformtest::Drain();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Journal, form->Journal());
        EXPECT_EQ(asked[0].RefID, bill);
        EXPECT_EQ(asked[0].Account, 501);
        EXPECT_EQ(asked[0].Branch, c.Expected);
        EXPECT_EQ(asked[0].Cur, 1);
        EXPECT_EQ(asked[0].Equ, 1.0);
        EXPECT_EQ(asked[0].PaymentKind, 15);
        EXPECT_TRUE(inTransaction) << "written in a level of the session's transaction";
    }
    // Confirms the branches in the stored rows and not just in the requests: one payment of 100
    // for branch 7, then one for branch 8.
    EXPECT_EQ(Sql("select string_agg(concat_ws(':', \"PayMuniment\", \"PayBranch\", trim_scale(\"PayValue\")), ' ' "
                  "order by \"PayID\") from \"Payments\""),
              "15:7:100 15:8:100");
    EXPECT_EQ(form->PaymentsChanged, 2);
    EXPECT_EQ(form->JurPayments().size(), 2u);
}

TEST_F(TstcDBFormsCommandsTest, TheChosenPaymentKindIsRunAndNoChoiceRunsNothing) {
    TbcBillForm* form = Open();
    ASSERT_NE(Saved(*form), 0);
    {
        // The guard is confined to this block. Were it still alive further down, its timer could
        // close the payment dialog that is expected there.
        TbcNoDialog guard;
        // Clicked before the test has installed a chooser; it is not in asked, whose expected size
        // of 1 belongs to the second click.
        form->SelectPaymentsClick(nullptr);
        std::vector<std::pair<Integer, Integer>> asked;
        stcDBForms::Dialogs().SelectMunPayment = [&asked](Integer vKind, Integer vDirection, Integer& vPayMun) {
            asked.emplace_back(vKind, vDirection);
            // A valid kind is filled in although the answer is false, which shows that the answer
            // decides and not the number left behind.
            vPayMun = 13;
            return false;
        };
        form->SelectPaymentsClick(nullptr);
        prmdbformtest::Drain();
        EXPECT_EQ(guard.Shown, 0) << "a cancelled choice runs no kind";
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], std::make_pair(Integer{stctest::bgSale}, Integer{0})) << "the bill's kind, all directions";
    }
    // Replaces the chooser above before the next click; that one refers to asked, which ended with
    // its block.
    stcDBForms::Dialogs().SelectMunPayment = [](Integer, Integer, Integer& vPayMun) {
        vPayMun = 13;
        return true;
    };
    bool seen = false;
    vqetest::OnDialog<TPayJournalForm>([&seen](TPayJournalForm& Form) {
        seen = true;
        // Cancelled on purpose: that the dialog opened proves the choice was run, and the checks
        // below show that a cancelled one stores nothing and reports no change.
        Form.SetModalResult(mrCancel);
    });
    form->SelectPaymentsClick(nullptr);
    prmdbformtest::Drain();
    EXPECT_TRUE(seen) << "the chosen kind's dialog";
    EXPECT_EQ(Payments(), "") << "cancelled";
    EXPECT_EQ(form->PaymentsChanged, 0);
}

TEST_F(TstcDBFormsCommandsTest, ThePaymentDialogOfABillInBothReadingDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        TBiDiMode Mode;
        const char* Picture;
    } cases[] = {{"Arabic", bdRightToLeft, "stc-bill-payment-rtl.png"},
                 {"English", bdLeftToRight, "stc-bill-payment-ltr.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        ASSERT_EQ(Application()->BiDiMode(), c.Mode);
        TbcBillForm* form = Open();
        ASSERT_NE(Saved(*form), 0);
        vqetest::OnDialog<TPayJournalForm>([&](TPayJournalForm& Form) {
            Form.PayValueEdit.SetAsCurrency(stctest::WriterMoney("200"));
            prmdbformtest::Drain();
            EXPECT_EQ(Form.UseRightToLeftAlignment(), c.Mode == bdRightToLeft);
            // The remainder follows the typed amount: 299 due less 200 paid leaves 99.
            EXPECT_EQ(Form.RemainValueEdit.AsCurrency(), stctest::WriterMoney("99"));
            vqetest::SavePicture(Form.Widget()->grab().toImage(), pictures, c.Picture);
            vqetest::ExpectShownCaption(Form);
            Form.SetModalResult(mrCancel);
        });
        form->PaymentsClick(13);
        prmdbformtest::Drain();
    }
}

// ---------------------------------------------------------------- labels

std::string bcRows(const TLabelItems& vItems) {
    // One line for each label, as row|label text|caption, so a single comparison covers the
    // number, the order and the wording of the labels.
    std::string rows;
    for (const TLabelItem* item : vItems)
        rows += std::to_string(item->Row()) + "|" + item->LabelText() + "|" + item->Caption() + "\n";
    return rows;
}

TEST_F(TstcDBFormsCommandsTest, TheInformationLabelsOfASavedBill) {
    TbcBillForm* form = Open();
    const Int64 bill = Saved(*form);
    ASSERT_NE(bill, 0);
    const TDateTime created = rtl::EncodeDateTime(2025, 1, 15, 9, 5, 7, 0);
    TLabelItems items;
    // The ID is 2^53 + 1, the first whole number a double cannot hold: passed through one it would
    // read 9007199254740992. It is independent of the bill's real ID.
    form->BuildLabelItems(items, Int64{9007199254740993}, created);
    ASSERT_EQ(items.Count(), 6);
    // The bytes E2 80 93 are an en dash in UTF-8. The literal is broken after each one because a
    // following digit, as in 01, would be read as part of the hexadecimal escape. Rows 4 and 5 are
    // present but blank.
    EXPECT_EQ(bcRows(items), "0|" + prmLangs::_("JurMunNumber") + "|" + std::to_string(form->JurMunNumber()) + "\n1|" +
                                 prmLangs::_("RefID") + "|9007199254740993\n2|" + prmLangs::_("UserName") + "|" +
                                 form->UserName() + "\n3|" + prmLangs::_("CreateDate") +
                                 "|2025\xE2\x80\x93"
                                 "01\xE2\x80\x93"
                                 "15 09:05:07\n4||\n5||\n");
    EXPECT_EQ(items.Items(3)->LabelTextColor(), TColor(7346457));

    // Lines hidden from the user.
    Run("update \"Bills\" set \"BilCount\" = 3 where \"BilID\" = " + std::to_string(bill));
    form->GoToID(iwCurrent);
    prmdbformtest::Drain();
    ASSERT_TRUE(form->IsHiddenItems());
    TLabelItems hidden;
    form->BuildLabelItems(hidden, 0, created);
    // The number of labels stays at 6: the message fills row 4, which was blank above, and adds no
    // row.
    ASSERT_EQ(hidden.Count(), 6);
    EXPECT_EQ(hidden.Items(4)->Caption(), prmLangs::_("stocks->msgHiddenItems"));
    EXPECT_EQ(hidden.Items(4)->Color(), TColor(255));
    EXPECT_EQ(hidden.Items(4)->LabelTextColor(), TColor(16777215));
}

TEST_F(TstcDBFormsCommandsTest, TheAccountAndStockLabelsShowTheBalancesInTheirUnits) {
    TbcBillForm* form = Open();
    ASSERT_NE(Saved(*form), 0);
    // Material 3's default unit is the box of 12: 3 pieces sold are a quarter box.
    std::unique_ptr<TMatData> sugar = TMatData::Create(*Agent, Integer{3}, Integer{1});
    ASSERT_EQ(sugar->UntSize(), 12.0);
    std::unique_ptr<TMatData> salt = TMatData::Create(*Agent, Integer{5}, Integer{1});
    TLabelItems items;
    // The last argument is the first row to use: the account takes 2 and the material 3. The
    // second call would start at 4 but has no account to show and no stock of material 5, so the
    // list keeps two labels.
    form->BuildAccMatLabelItems(items, 501, sugar.get(), 101, 2);
    form->BuildAccMatLabelItems(items, 0, salt.get(), 101, 4);
    EXPECT_EQ(bcRows(items), "2|" + prmLangs::_("AccBalance") + "|" +
                                 prmUtils::MoneyToStr(stctest::WriterMoney("299")) + " SAR\n3|" +
                                 prmLangs::_("MatBalance") + "|[ -0.25 ] " + sugar->UntName() + "\n")
        << "no account and a material without stock add nothing";
    // The second call passed account 0 and left the cached balance of 501 in place.
    EXPECT_EQ(form->ActBalanceCache().ID, 501);

    // A service keeps no stock.
    TMatInfo serviceInfo = sugar->Info;
    serviceInfo.IsService = true;
    // The copy takes over this flag from sugar along with the rest; cleared, the missing label
    // cannot be put down to a balance already loaded.
    serviceInfo.BalanceLoaded = false;
    const std::unique_ptr<TMatData> service = std::make_unique<TMatData>(serviceInfo);
    TLabelItems none;
    form->BuildAccMatLabelItems(none, 0, service.get(), 101, 0);
    EXPECT_EQ(none.Count(), 0);
}

TEST(stcDBFormsCommands, AnEInvoiceLabelTakesItsStateColourAndTheOppositeTextColour) {
    // In the data the third value tells standard from simplified and the seventh says whether it
    // was reported. The rows vary these to reach each colour pair; no database is needed, so this
    // test does without the fixture.
    const struct {
        const char* Why;
        TEinvData Data;
        Integer Count;
        TColor Back, Text;
    } cases[] = {
        {"no e-invoice", TEinvData{}, 0, clNone, clNone},
        {"reported standard", TEinvData{7, "INV-7", true, "", 0, false, true, 0}, 1, TColor(9498256), TColor(2894890)},
        {"reported simplified", TEinvData{8, "INV-8", false, "", 0, false, true, 0}, 1, TColor(16777184),
         TColor(2894890)},
        {"not reported", TEinvData{9, "INV-9", true, "", 0, false, false, 0}, 1, TColor(128), TColor(15855592)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TLabelItems items;
        c.Data.RegisterLabel(items, 3);
        ASSERT_EQ(items.Count(), c.Count);
        // Without an e-invoice no label is registered, so there is no item 0 to look at.
        if (c.Count == 0) continue;
        EXPECT_EQ(items.Items(0)->Row(), 3);
        EXPECT_EQ(items.Items(0)->LabelText(), c.Data.Caption());
        EXPECT_EQ(items.Items(0)->Caption(), c.Data.Text());
        EXPECT_EQ(items.Items(0)->Color(), c.Back);
        EXPECT_EQ(items.Items(0)->LabelTextColor(), c.Text);
    }
}

// The labels as a bill screen's information panel shows them.
TEST_F(TstcDBFormsCommandsTest, TheInformationPanelOfABillInBothReadingDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        TBiDiMode Mode;
        const char* Picture;
    } cases[] = {{"Arabic", bdRightToLeft, "stc-bill-labels-rtl.png"},
                 {"English", bdLeftToRight, "stc-bill-labels-ltr.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        ASSERT_EQ(Application()->BiDiMode(), c.Mode);
        TbcBillForm* form = Open();
        const Int64 bill = Saved(*form);
        ASSERT_NE(bill, 0);
        // Makes the hidden-lines message appear, so the picture shows that row filled.
        Run("update \"Bills\" set \"BilCount\" = 3 where \"BilID\" = " + std::to_string(bill));
        form->GoToID(iwCurrent);
        prmdbformtest::Drain();
        std::unique_ptr<TMatData> sugar = TMatData::Create(*Agent, Integer{3}, Integer{1});
        TprmLabelControl panel;
        panel.SetName("LabelControl");
        panel.SetParent(form);
        panel.SetBiDiMode(c.Mode);
        panel.SetDrawCells(true);
        // Height for six rows and 2 pixels more; six is the number of labels BuildLabelItems
        // makes.
        panel.SetBounds(10, 10, 760, panel.ItemHeight() * 6 + 2);
        panel.Fill([&](TLabelItems& vItems) {
            form->BuildLabelItems(vItems, bill, form->BilCreateDate());
            // These labels start again at row 0 and the e-invoice goes to row 2, so they share
            // rows with the ones before and the six rows still suffice.
            form->BuildAccMatLabelItems(vItems, 501, sugar.get(), 101, 0);
            TEinvData einv{11, "INV-11", true, "", rtl::EncodeDateTime(2025, 1, 15, 9, 5, 7, 0), true, true, 0};
            einv.RegisterLabel(vItems, 2);
        });
        // The form leaves 10 pixels on each side of the panel: 760 + 20 is 780 in width, and the
        // height is reckoned the same way.
        form->SetBounds(0, 0, 780, panel.Height() + 20);
        vqetest::SaveShownPicture(*form, pictures, c.Picture);
        // Message keys such as stocks->msgHiddenItems contain "->", so finding it in a label's
        // text means that a key was shown untranslated.
        for (const TLabelItem* item : panel.Items())
            EXPECT_EQ(item->LabelText().find("->"), std::string::npos) << "no message key on screen";
        // The panel is a local variable and ends with this round, while the form lives on until
        // TearDown, so it has to be detached first.
        panel.SetParent(nullptr);
    }
}

// ---------------------------------------------------------------- reports menu

TEST_F(TstcDBFormsCommandsTest, TheReportsMenuOffersItsFiveCommandsInBrowseStateOnly) {
    TbcBillForm* form = Open();
    ASSERT_NE(Saved(*form), 0);
    // The reference is kept across the change of state below, so the same menu items are checked
    // as enabled in browse state and as disabled in edit state.
    TMenuItem& root = form->ReportPopupMenu()->Items();
    ASSERT_EQ(root.Count(), 5);
    for (int i = 0; i < root.Count(); ++i) {
        SCOPED_TRACE(root.Items(i)->Caption());
        EXPECT_TRUE(root.Items(i)->Enabled());
        EXPECT_TRUE(root.Items(i)->OnClick) << "wired to its command";
    }
    // Edit alone has to disable the commands; the test does not open the menu in between.
    form->Edit();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsEdit);
    for (int i = 0; i < root.Count(); ++i)
        EXPECT_FALSE(root.Items(i)->Enabled());
}

} // namespace
