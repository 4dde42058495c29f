/*
 * Checks the seeds that open forms, the mirroring of a frame's children and the text editing
 * dialog. A seed's privilege list joins the rights registered under its privilege name with those
 * its form class declares, either on the class or on an instance made just to be asked. The small
 * form classes here cover each of those ways, along with a form that declares nothing and one
 * whose constructor throws. The dialog tests queue their actions on a timer first, because the
 * call that opens the dialog returns only after it has closed.
 */
#include "framework/controls/prmCtrlsSeeds.h"

#include "framework/engines/prmEnginesPrivileges.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

class PrmCtrlsSeeds : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
};

// A framework form that declares a privilege of its own class.
class TInvoiceForm : public TprmForm {
public:
    std::string ClassName() const override { return "TInvoiceForm"; }
    // Static, so the seed can read the declaration without an instance. Its right must appear in
    // the list while Made stays the same.
    static void ClassEnumPrivileges(TSeedItem* /*vSeed*/, TCustomPrivileges* vPrivileges) {
        vPrivileges->ForceName("Invoices.Print");
    }
    // Counts the instances made, so a test can tell whether asking for rights built a form.
    static inline int Made = 0;
    TInvoiceForm() { ++Made; }
};

// Derives from TCustomForm and not from TprmForm, so it declares no rights of its own.
class TPlainForm : public TCustomForm {};

TEST_F(PrmCtrlsSeeds, AFormSeedAddsWhatItsFrameworkFormDeclaresWithoutMakingOne) {
    TPrivileges* global = prmEngines::Privileges();
    // The privileges are global and stay registered after the test, so the other test uses a group
    // name of its own.
    global->Join("SeedRights", "Invoices.Open");

    TSeedItems seeds;
    auto* framework = TSeedItem::Create<TprmFormSeed>(&seeds, "Invoices", TprmFormSeed::FormClassOf<TInvoiceForm>());
    framework->SetPrivilege("SeedRights");
    auto* plain = TSeedItem::Create<TprmFormSeed>(&seeds, "Plain", TprmFormSeed::FormClassOf<TPlainForm>());
    plain->SetPrivilege("SeedRights");
    // No form class is given at all, and the seed must still list the rights of its group.
    auto* unset = TSeedItem::Create<TprmFormSeed>(&seeds, "Unset");
    unset->SetPrivilege("SeedRights");

    // Compared with the count before the call and not with 0, so forms made earlier do not matter.
    const int made = TInvoiceForm::Made;
    TCustomPrivileges* own = framework->PrivilegeList();
    EXPECT_NE(own->Find("Invoices.Open"), nullptr);
    EXPECT_NE(own->Find("Invoices.Print"), nullptr);
    EXPECT_EQ(TInvoiceForm::Made, made);

    for (TprmFormSeed* seed : {plain, unset}) {
        SCOPED_TRACE(seed->Name());
        // EnumPrivilege hands over a list that the caller owns, while the pointer from
        // PrivilegeList above is not freed here.
        std::unique_ptr<TCustomPrivileges> list = seed->EnumPrivilege();
        EXPECT_NE(list->Find("Invoices.Open"), nullptr);
        EXPECT_EQ(list->Find("Invoices.Print"), nullptr);
    }
}

// A data screen whose rights are those of its base screen plus its own, as
// the instance operation lists them (no class-level declaration).
class TLedgerScreen : public TprmForm {
public:
    std::string ClassName() const override { return "TLedgerScreen"; }
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override {
        // The base is called first, so rights add up along the class chain.
        TprmForm::EnumPrivileges(vSeedItem, vPrivileges);
        for (const char* name : {"Insert", "Update", "Delete"})
            TPrivilege::Create(vPrivileges, name);
    }
};
// Adds one right to those of its base, giving Insert, Update, Delete and Reconcile.
class TBankLedgerScreen : public TLedgerScreen {
public:
    std::string ClassName() const override { return "TBankLedgerScreen"; }
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override {
        TLedgerScreen::EnumPrivileges(vSeedItem, vPrivileges);
        TPrivilege::Create(vPrivileges, "Reconcile");
    }
};
// A screen that cannot be made outside its module's session.
class TUnmadeScreen : public TLedgerScreen {
public:
    std::string ClassName() const override { return "TUnmadeScreen"; }
    // Throws once the base parts are built, as a screen would that needs more than the seed can
    // give it.
    TUnmadeScreen() { throw std::runtime_error("no session"); }
};

// These screens list their rights only through an instance, so the seed has to make one, ask it
// and destroy it again.
TEST_F(PrmCtrlsSeeds, AFormSeedListsTheRightsItsScreenAndItsBasesDeclareOnTheScreen) {
    TPrivileges* global = prmEngines::Privileges();
    global->Join("LedgerRights", "Ledger.Open");
    struct TCase {
        const char* Seed;
        TFormClass Class;
        std::vector<std::string> Offered, NotOffered;
    };
    // The throwing screen must not break the seed: it offers the group's right alone, and Insert,
    // which its base would have listed, is missing.
    const TCase cases[] = {
        {"Ledger", TprmFormSeed::FormClassOf<TLedgerScreen>(), {"Ledger.Open", "Insert", "Update", "Delete"}, {"Reconcile"}},
        {"BankLedger", TprmFormSeed::FormClassOf<TBankLedgerScreen>(),
         {"Ledger.Open", "Insert", "Update", "Delete", "Reconcile"}, {}},
        {"Unmade", TprmFormSeed::FormClassOf<TUnmadeScreen>(), {"Ledger.Open"}, {"Insert"}},
    };
    TSeedItems seeds;
    // Counted before the first seed is asked, so a screen left behind would show as an extra
    // window at the end.
    const qsizetype windows = QApplication::topLevelWidgets().size();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Seed);
        auto* seed = TSeedItem::Create<TprmFormSeed>(&seeds, c.Seed, c.Class);
        seed->SetPrivilege("LedgerRights");
        TCustomPrivileges* list = seed->PrivilegeList();
        for (const std::string& name : c.Offered)
            EXPECT_NE(list->Find(name), nullptr) << name;
        for (const std::string& name : c.NotOffered)
            EXPECT_EQ(list->Find(name), nullptr) << name;
    }
    // The screens made for the question are gone again.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
}

TEST_F(PrmCtrlsSeeds, ASingleFormSeedIsSingleAndNotModal) {
    TSeedItems seeds;
    auto* seed = TSeedItem::Create<TprmSingleFormSeed>(&seeds, "Customers");
    EXPECT_TRUE(seed->IsSingle());
    EXPECT_FALSE(seed->IsModal());
    EXPECT_EQ(seed->ClassName(), "TprmSingleFormSeed");
    // Called through the seed and returned as the base type; the copy must still be a
    // TprmSingleFormSeed.
    TSeedItem* copy = seed->CreateNew(&seeds);
    EXPECT_TRUE(dynamic_cast<TprmSingleFormSeed*>(copy)->IsSingle());
}

TEST_F(PrmCtrlsSeeds, AFrameMirrorsItsChildrenAndTheirAnchors) {
    TprmFrame frame;
    frame.SetCaption("إطار");
    frame.SetBounds(0, 0, 300, 100);
    TprmButton button;
    button.SetParent(&frame);
    button.SetBounds(10, 10, 90, 24);
    button.SetAnchors({akLeft, akTop});
    frame.FlipChildren(true);
    // The distance to the left edge becomes the distance to the right one: 300 - 10 - 90 = 200.
    // The left anchor turns into a right anchor in the same way.
    EXPECT_EQ(button.Left(), 200);
    EXPECT_TRUE(button.Anchors().Contains(akRight));
    EXPECT_FALSE(button.Anchors().Contains(akLeft));
    EXPECT_EQ(frame.Caption(), "إطار");
    // Both objects live on the stack, so the button is detached before either is destroyed.
    button.SetParent(nullptr);
}

// Runs Act on the text dialog once it shows.
void WhenDialogShows(std::function<void(TprmEditTextForm&)> Act) {
    // Must be called before the dialog is opened: the timer fires once, inside the dialog's own
    // event loop. Act has to close the dialog, or the call that opened it does not return.
    QTimer::singleShot(0, [Act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TprmEditTextForm*>(TCustomForm::FormOfWidget(w)))
                if (w->isVisible()) {
                    Act(*form);
                    // Stops at the first visible dialog, since Act may have closed it and the rest
                    // of the widget list may be out of date.
                    return;
                }
    });
}

// The memo is changed in every case, but the text passed in changes only after OK.
TEST_F(PrmCtrlsSeeds, DoEditTextReturnsTheMemoOnlyWhenConfirmed) {
    struct TCase {
        const char* Name;
        std::function<void(TprmEditTextForm&)> Close;
        bool Confirmed;
    };
    const TCase cases[] = {
        {"OK", [](TprmEditTextForm& f) { f.OkBtn.Button()->click(); }, true},
        {"Close", [](TprmEditTextForm& f) { f.CloseBtn.Button()->click(); }, false},
        {"Escape",
         [](TprmEditTextForm& f) {
             // Sent to the memo and not to a button, so the case passes only if the memo does not
             // keep Escape for itself.
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
             QApplication::sendEvent(f.Memo.Memo(), &escape);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string text;
        bool caretAtEnd = false;
        WhenDialogShows([&](TprmEditTextForm& f) {
            // The text is empty at this point, so its start and its end are both at 0.
            caretAtEnd = f.Memo.SelStart() == 0;
            f.Memo.SetText("سطر جديد\nوسطر ثان");
            c.Close(f);
        });
        EXPECT_EQ(prmEditText::DoEditText(text), c.Confirmed);
        EXPECT_EQ(text, c.Confirmed ? "سطر جديد\nوسطر ثان" : "");
        EXPECT_TRUE(caretAtEnd);
        QApplication::processEvents(); // the dialog frees itself
    }
}

// Here the dialog is opened by the edit's own button, and the result is read from the edit's text.
TEST_F(PrmCtrlsSeeds, TheCaretStartsAfterTheTextAndUseMemoWritesTheEditedText) {
    TprmEdit edit;
    edit.SetUseMemo(true);
    EXPECT_EQ(edit.ButtonStyle(), ebsEllipsis);
    edit.SetText("ملاحظة");
    // Stays at -1 if the action never ran, which no real caret position would give.
    Integer caret = -1;
    WhenDialogShows([&](TprmEditTextForm& f) {
        caret = f.Memo.SelStart();
        f.Memo.SetText("ملاحظة أطول");
        f.OkBtn.Button()->click();
    });
    edit.EditButtonClick();
    // The word has 6 letters but takes 12 bytes in UTF-8, so the caret is counted in characters.
    EXPECT_EQ(caret, 6);
    EXPECT_EQ(edit.Text(), "ملاحظة أطول");
    QApplication::processEvents();
}

TEST_F(PrmCtrlsSeeds, TheTextDialogKeepsItsDesignedLayout) {
    // Created without being shown. The pointer is given back through FreeForm at the end, so the
    // checks use EXPECT, which does not leave the test early.
    auto* form = TprmForm::CreateAs<TprmEditTextForm>(cfsModal);
    EXPECT_EQ(form->Caption(), "تعديل نص");
    EXPECT_EQ(form->ClientWidth(), 572);
    EXPECT_EQ(form->ClientHeight(), 373);
    EXPECT_EQ(form->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(form->OkBtn.ModalResult(), mrOk);
    EXPECT_TRUE(form->OkBtn.Default());
    EXPECT_EQ(form->CloseBtn.ModalResult(), mrCancel);
    EXPECT_TRUE(form->CloseBtn.Cancel());
    // The memo fills the full width of 572 and leaves 373 - 336 = 37 pixels below it.
    EXPECT_EQ(form->Memo.BoundsRect(), (TRect{0, 0, 572, 336}));
    Application()->FreeForm(form);
}

} // namespace
