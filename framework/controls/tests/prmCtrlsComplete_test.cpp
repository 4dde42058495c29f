/*
 * Checks how a data edit turns typed, pasted or assigned text into a record id, and which events,
 * browses and drop-down refreshes that causes. TRecordEdit supplies the records by overriding the
 * lookup, browse and completion hooks, and logs the calls so that tests can assert on silence as
 * well as on activity. Keys run through the edit to completion, which binds a unique match and
 * turns to browsing for an ambiguous one. TRecordingDroopy takes the place of an open drop-down,
 * and a manual clock makes its delayed refresh exact.
 */
#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

#include <vector>

namespace {

class PrmCtrlsComplete : public ::testing::Test {
protected:
    // Controls are built on Qt widgets, which need the application object to exist first.
    void SetUp() override { tkForms::EnsureApplication(); }
};

using namespace prmCtrlsTest;

// A drop-down that counts its refreshes and closings.
class TRecordingDroopy : public IDroopyControl {
public:
    void DropperKeyDown(Word&, TShiftState) override {}
    bool DropperMouseWheel(Integer, TShiftState, TPoint) override { return true; }
    bool IsDropped(const TControl*) override { return false; }
    // Keeps the accept flag of each closing, so a test can tell a confirmed one from a cancelled
    // one.
    void CloseUp(bool Accept) override { CloseUps.push_back(Accept); }
    void Release() override {}
    void DropperChanged() override { ++Changes; }
    QWidget* GetHandle() const override { return nullptr; }
    TSize GetSize() const override { return {300, 160}; }
    int Changes = 0;
    std::vector<bool> CloseUps;
};

// A data edit over a few records, counting its browses and data events; the
// paint info is read out as the frame would get it.
class TRecordEdit : public TprmDataEdit {
public:
    // The position in this vector is the record id. Slot 0 is blank because id 0 means unbound,
    // which leaves ids 1 to 3.
    std::vector<std::string> Names{"", "Apple", "Apricot", "Banana"};
    int Browses = 0;
    std::vector<Integer> DataChanges;

    TNCBorderInfo PaintInfo() {
        // Works on a copy of the border info, so reading the colours changes nothing in the
        // control.
        TNCBorderInfo info = BorderInfo();
        DoUpdateNCPaintInfo(info);
        return info;
    }

protected:
    void DoLookup(Int64 Data, std::string& Text) override {
        // An id outside 1 to 3 leaves Text untouched, which is why assigning such an id keeps the
        // old text on show.
        if (Data > 0 && Data < Int64(Names.size())) Text = Names[size_t(Data)];
    }
    void DoBrowse(bool /*Smart*/, bool& Handled) override {
        ++Browses;
        // Reports the browse as not confirmed, so the edit has to keep what was typed.
        Handled = false;
    }
    // Records the id without calling the base; OnDataChanged still reaches its handlers in the
    // tests below.
    void DoDataChanged(Integer Data) override { DataChanges.push_back(Data); }
    // Completes a unique prefix of the names, the tail selected.
    void DoCompleteText(bool Full, std::string& Text, Integer& Data, Integer& Len, bool& Resume, bool& More) override {
        // The base goes first, and its results stand when no name matches.
        TprmDataEdit::DoCompleteText(Full, Text, Data, Len, Resume, More);
        int matches = 0;
        // A copy is needed because Text is overwritten by the first match. For ap, Text becomes
        // Apple, yet Apricot still has to be compared with ap to be counted.
        const QString typed = QString::fromStdString(Text);
        for (size_t i = 1; i < Names.size(); ++i) {
            if (QString::fromStdString(Names[i]).startsWith(typed, Qt::CaseInsensitive)) {
                // Only the first match is written; later ones just raise the count, which makes ap
                // end with Apple, id 1 and two matches.
                if (matches++ == 0) {
                    Data = Integer(i);
                    Text = Names[i];
                }
            }
        }
        if (matches == 0) return;
        Resume = true;
        // A second match marks the completion as ambiguous, and the edit then browses instead of
        // keeping the first name.
        More = matches > 1;
    }
};

// The star stands for id -1 and the dash for -2, with blanks around them ignored. If the matching
// result is not in the set, the character stays plain text with id 0.
TEST_F(PrmCtrlsComplete, StarAndDashBecomeAnyAndNoneOnlyWhenAdmitted) {
    struct TCase {
        const char* Typed;
        TprmDataResults Results;
        const char* Text;
        Int64 Data;
    };
    const TCase cases[] = {
        {"*", {allowAny, allowNone}, "* (Any)", -1},
        {"-", {allowAny, allowNone}, "- (None)", -2},
        {" * ", {allowAny}, "* (Any)", -1},
        {"*", {}, "*", 0},
        {"-", {allowAny}, "-", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        TRecordEdit edit;
        edit.SetDataResults(c.Results);
        TypeText(edit, c.Typed);
        PressEnter(edit);
        EXPECT_EQ(edit.Text(), c.Text);
        EXPECT_EQ(edit.Data(), c.Data);
    }
}

// Leaving the edit completes the entry too, with no Enter pressed.
TEST_F(PrmCtrlsComplete, ABareStarOrDashCompletesOnExit) {
    TRecordEdit edit;
    edit.SetDataResults({allowNone});
    edit.DoEnter();
    TypeText(edit, "-");
    edit.DoExit();
    EXPECT_EQ(edit.Text(), "- (None)");
    EXPECT_EQ(edit.Data(), -2);
}

TEST_F(PrmCtrlsComplete, SetDataShowsTheSpecialEntriesOrLeavesTheTextToTheLookup) {
    TRecordEdit edit;
    edit.SetDataResults({allowAny});
    edit.SetData(-1);
    EXPECT_EQ(edit.Text(), "* (Any)");
    edit.SetData(3);
    EXPECT_EQ(edit.Text(), "Banana");
    edit.SetData(-2); // not admitted: the lookup has no record, the text stays
    EXPECT_EQ(edit.Text(), "Banana");
    // The id -2 is reported although the text did not follow, so the data event depends on the id
    // and not on a successful lookup.
    EXPECT_EQ(edit.DataChanges, (std::vector<Integer>{-1, 3, -2}));
}

TEST_F(PrmCtrlsComplete, AUniqueCompletionSelectsTheTailAndAnAmbiguousOneBrowses) {
    TRecordEdit edit;
    TypeText(edit, "ba");
    PressEnter(edit);
    EXPECT_EQ(edit.Text(), "Banana");
    EXPECT_EQ(edit.Data(), 3);
    EXPECT_EQ(edit.SelText(), "nana");
    EXPECT_EQ(edit.Browses, 0);

    TRecordEdit ambiguous;
    TypeText(ambiguous, "ap");
    PressEnter(ambiguous);
    // The browse was not confirmed: the text stays as typed.
    EXPECT_EQ(ambiguous.Text(), "ap");
    EXPECT_EQ(ambiguous.Browses, 1);
}

TEST_F(PrmCtrlsComplete, AKeyAfterACompletionClearsTheIdAndReddensTheLabel) {
    TRecordEdit edit;
    TypeText(edit, "ba");
    PressEnter(edit);
    ASSERT_EQ(edit.Data(), 3);
    EXPECT_FALSE(edit.IsError());
    EXPECT_EQ(edit.PaintInfo().LabelTextColor, edit.LabelTextColor());
    // Drops the selection of nana, so the next key is added at the end; otherwise it would replace
    // the completed tail.
    edit.Deselect();
    TypeText(edit, "s");
    EXPECT_EQ(edit.Text(), "Bananas");
    // Editing a bound text releases the id at once, and a text without an id counts as an error.
    EXPECT_EQ(edit.Data(), 0);
    EXPECT_TRUE(edit.IsError());
    EXPECT_EQ(edit.PaintInfo().LabelTextColor, TColor(0x0000FF));
    // Only the completion itself was a data change.
    EXPECT_EQ(edit.DataChanges, std::vector<Integer>{3});
}

// Emptying the text is reported as a change to id 0, unlike typing on after a completion, and an
// empty edit is not an error.
TEST_F(PrmCtrlsComplete, ClearingABoundEditFiresOnDataChangedOnceWithZero) {
    TRecordEdit edit;
    edit.SetData(2);
    std::vector<Int64> seen;
    edit.OnDataChanged = [&] { seen.push_back(edit.Data()); };
    // With everything selected, one Backspace empties the edit, so a single event is expected.
    edit.SelectAll();
    PressKey(edit, Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(edit.Text(), "");
    EXPECT_EQ(seen, std::vector<Int64>{0});
    EXPECT_FALSE(edit.IsError());
}

TEST_F(PrmCtrlsComplete, SetInfoFiresNoDataEvents) {
    TRecordEdit edit;
    int changes = 0;
    edit.OnDataChanged = [&] { ++changes; };
    // Id 5 has no record here and is kept as given, together with the supplied text.
    edit.SetInfo("Banana", 5);
    EXPECT_EQ(edit.Data(), 5);
    EXPECT_EQ(edit.Text(), "Banana");
    edit.SetInfo("C-100", "شركة الأفق", 9);
    // The three-argument form shows code and name joined by a spaced en dash.
    EXPECT_EQ(edit.Text(), "C-100 \u2013 شركة الأفق");
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(edit.DataChanges.empty());
    EXPECT_EQ(edit.DataInfo().ID, 9);
}

// Uses the plain base edit, which has no records. The part in front of the en dash is dropped, the
// name remains and the id stays 0.
TEST_F(PrmCtrlsComplete, AMergedTextReducesToItsNameWhenNothingCompletes) {
    TprmDataEdit edit;
    edit.SetText("C-100 \u2013 شركة الأفق");
    edit.Complete(true);
    EXPECT_EQ(edit.Text(), "شركة الأفق");
    EXPECT_EQ(edit.Data(), 0);
}

TEST_F(PrmCtrlsComplete, IDsAreEmptyUntilTheListIsMade) {
    TprmDataEdit edit;
    EXPECT_EQ(edit.IDs(), "");
    // Calling IDList creates the list, so the result changes from an empty string to a pair of
    // braces even before an id is added.
    edit.IDList();
    EXPECT_EQ(edit.IDs(), "{}");
    edit.IDList().Add(7);
    edit.IDList().Add(12);
    EXPECT_EQ(edit.IDs(), "{7,12}");
}

TEST_F(PrmCtrlsComplete, F4AndTheButtonBrowseUnderTheInplaceLock) {
    class TLockProbe : public TRecordEdit {
    public:
        std::vector<bool> LockedDuringBrowse;

    protected:
        void DoBrowse(bool Smart, bool& Handled) override {
            TRecordEdit::DoBrowse(Smart, Handled);
            // Sampled inside the browse, because the lock is released again by the time the call
            // returns.
            LockedDuringBrowse.push_back(GetLockInplace());
        }
    };
    TLockProbe edit;
    PressKey(edit, Qt::Key_F4);
    edit.SetButtonStyle(ebsEllipsis);
    edit.DropDown(); // the ellipsis shows the popup: a browse
    EXPECT_EQ(edit.LockedDuringBrowse, (std::vector<bool>{true, true}));
    EXPECT_FALSE(edit.GetLockInplace());
    edit.SetReadOnly(true);
    EXPECT_FALSE(edit.Browse(true));
    // The read-only edit refuses before reaching the hook, so the count stays at the two earlier
    // browses.
    EXPECT_EQ(edit.Browses, 2);
}

TEST_F(PrmCtrlsComplete, TypingRestartsTheDropDownRefreshOnlyWhileItIsOpen) {
    // The drop-down and the clock are declared before the edit, so they outlive the pointers it
    // holds to them.
    TRecordingDroopy droopy;
    TManualTimerClock clock;
    TRecordEdit edit;
    edit.SetClock(&clock);
    edit.SetButtonStyle(ebsArrow);
    TypeText(edit, "b");
    // No drop-down is attached yet, so the first key starts no timer.
    EXPECT_FALSE(edit.InDroopyTimer());
    edit.SetDroopyControl(&droopy);
    TypeText(edit, "a");
    clock.Advance(200);
    TypeText(edit, "n");
    // The delay is 360 and starts again with the n. Had it run on from the a, it would have ended
    // 160 after the n, and the count would already be 1 here.
    clock.Advance(359);
    EXPECT_EQ(droopy.Changes, 0);
    clock.Advance(1);
    EXPECT_EQ(droopy.Changes, 1);
    EXPECT_FALSE(edit.InDroopyTimer());
    edit.SetDroopyControl(nullptr);
}

TEST_F(PrmCtrlsComplete, GatherParamsHoldsTheIdUnderTheName) {
    TRecordEdit edit;
    edit.SetName("ItemEdit");
    edit.SetData(3);
    auto params = prmClasses::MakeParams();
    edit.GatherParams(params);
    EXPECT_EQ(params->GetParam("ItemEdit")->GetAsString(), "3");
    // The shown text travels beside the id under the same name with _Text appended.
    EXPECT_EQ(params->GetParam("ItemEdit_Text")->GetAsString(), "Banana");
}

TEST_F(PrmCtrlsComplete, AnExitWithAnotherIdCountsAsChanged) {
    TRecordEdit edit;
    edit.SetInfo("Banana", 3);
    int exits = 0;
    edit.OnExitChanged = [&] { ++exits; };
    edit.DoEnter();
    // Changes the id between entering and leaving. The second round changes nothing, so the count
    // stays at 1.
    edit.SetInternalData(2);
    edit.DoExit();
    EXPECT_EQ(exits, 1);
    edit.DoEnter();
    edit.DoExit();
    EXPECT_EQ(exits, 1);
}

// An open drop-down refilters when a key moves the selection, and Enter goes
// to the edit, not to the form's default button, while the edit wants it.
TEST_F(PrmCtrlsComplete, AnOpenDropDownFollowsTheSelectionAndKeepsEnterFromTheDefaultButton) {
    TRecordingDroopy droopy;
    TCustomForm form;
    TButton ok;
    ok.SetParent(&form);
    ok.SetDefault(true);
    int presses = 0;
    ok.OnClick = [&] { ++presses; };
    TRecordEdit edit;
    edit.SetParent(&form);
    edit.SetButtonStyle(ebsArrow);
    form.Show();
    edit.SetFocus();
    edit.SetText("Banana");
    // Puts the caret behind the last letter of Banana, so Shift+Left selects one character and End
    // then removes that selection; both count as a move of the selection.
    edit.SetSelStart(6);
    edit.SetDroopyControl(&droopy);
    PressKey(edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(droopy.Changes, 1);
    PressKey(edit, Qt::Key_End);
    EXPECT_EQ(droopy.Changes, 2);
    PressKey(edit, Qt::Key_End); // nothing selected before or after
    EXPECT_EQ(droopy.Changes, 2);

    PressKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
    // SetText gave no id, so the edit claims Enter for itself, closes the drop-down with
    // acceptance and leaves the default button alone.
    EXPECT_EQ(droopy.CloseUps, std::vector<bool>{true});
    EXPECT_EQ(presses, 0);
    // Bound and closed: Enter is the form's again.
    edit.SetInfo("Banana", 3);
    PressKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(presses, 1);
    // The controls are locals and not the form's to free, so they are taken off it before they are
    // destroyed.
    edit.SetParent(nullptr);
    ok.SetParent(nullptr);
}

TEST_F(PrmCtrlsComplete, TheUsersPasteCompletesThePastedText) {
    TRecordEdit edit;
    QGuiApplication::clipboard()->setText("ba");
    // Pasting triggers the completion without Enter, and the id is reported once.
    PressKey(edit, Qt::Key_V, Qt::ControlModifier, "\x16");
    EXPECT_EQ(edit.Text(), "Banana");
    EXPECT_EQ(edit.Data(), 3);
    EXPECT_EQ(edit.DataChanges, std::vector<Integer>{3});
}

} // namespace
