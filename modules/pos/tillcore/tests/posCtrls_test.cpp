#include "modules/pos/tillcore/posCtrls.h"

#include "modules/pos/tillcore/tests/posTesting.h"
#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"
#include "platform/toolkit/tkSound.h"
#include "testing/kvPictureChecks.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life (the
// touch forms here are the program's first widgets that draw text).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

// Holds Ctrl down as far as the desktop's key state tells, until it goes.
struct THoldCtrl {
    THoldCtrl() {
        QWidget receiver;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(&receiver, &press);
    }
    ~THoldCtrl() { kvtest::LetGoOfModifiers(Qt::ControlModifier); }
};

// The click sound recorded from a sounds folder of the test's own.
struct TRecordClicks {
    kvtest::TempDir Dir;
    TRecordingSoundBackend* Recorder = new TRecordingSoundBackend;
    std::unique_ptr<TSoundBackend> Previous;
    std::string Folder;
    TRecordClicks() {
        std::ofstream(Dir.File("CLICK.wav")) << "RIFF";
        Folder = posThemes::Themes().SoundDirectory();
        posThemes::Themes().SetSoundDirectory(Dir.Path().string());
        Previous = tkSound::SetBackend(std::unique_ptr<TSoundBackend>(Recorder));
    }
    ~TRecordClicks() {
        tkSound::SetBackend(std::move(Previous));
        posThemes::Themes().SetSoundDirectory(Folder);
    }
    size_t Clicks() {
        Recorder->Finish();
        return Recorder->Started().size();
    }
};

class TApplyingForm : public TposForm {
public:
    TApplyingForm() {
        SetBounds(0, 0, 400, 300);
        SetModalMark(true);
        SetAllowFocus(true);
    }
};

} // namespace

TEST(posCtrls, EditsTypeLatinAndArabicAndTheClearingKeys) {
    tkForms::EnsureApplication();
    TposEdit edit;
    const struct {
        const char* Name;
        char16_t Key;
        const char* Before;
        bool Handled;
        const char* After;
    } cases[] = {
        {"space, the first typed character", u' ', "a", true, "a "},
        {"a Latin letter", u'Q', "", true, "Q"},
        {"an Arabic letter", u'\u0645', "", true, "م"},
        {"U+06D2, the last one taken", u'\u06D2', "", true, "\u06D2"},
        {"U+06D3 is refused", u'\u06D3', "x", false, "x"},
        {"a control character is refused", u'\x01', "x", false, "x"},
        {"8 deletes the last character", 8, "سلام", true, "سلا"},
        {"12 clears", 12, "سلام", true, ""},
        {"24 clears (the form's delete key)", 24, "123", true, ""},
        {"Enter alone is left to the form", 13, "123", false, "123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        edit.SetText(c.Before);
        char16_t key = c.Key;
        EXPECT_EQ(edit.KeyPress(key), c.Handled);
        EXPECT_EQ(edit.Text(), c.After);
    }
    int clicks = 0;
    edit.OnClick = [&clicks] { ++clicks; };
    {
        THoldCtrl ctrl;
        char16_t enter = 13;
        EXPECT_TRUE(edit.KeyPress(enter)) << "Ctrl+Enter clicks the edit";
    }
    EXPECT_EQ(clicks, 1);

    edit.SetText("12a");
    EXPECT_EQ(edit.AsInteger(), 0) << "not a number";
    edit.SetAsInteger(42);
    EXPECT_EQ(edit.Text(), "42");
    edit.SetAsInteger(0);
    EXPECT_EQ(edit.Text(), "") << "0 empties the edit";
    edit.AppendText("\f");
    edit.AppendText("ab");
    edit.AppendText("\b");
    EXPECT_EQ(edit.Text(), "a");
}

TEST(posCtrls, APasswordEditPaintsStarsAndNeverCopies) {
    tkForms::EnsureApplication();
    TposForm form;
    form.SetBounds(0, 0, 400, 100);
    TposEdit secret, stars;
    secret.SetParent(&form);
    stars.SetParent(&form);
    secret.SetBounds(0, 0, 200, 40);
    stars.SetBounds(200, 0, 200, 40);
    secret.SetPassword(true);
    secret.SetText("سر12");
    stars.SetText("****");
    form.Show();
    EXPECT_EQ(postest::Grab(secret), postest::Grab(stars)) << "one star per character";
    EXPECT_EQ(secret.Text(), "سر12") << "the real text is kept";

    osDesktop::Desktop().EmptyClipboard();
    EXPECT_FALSE(secret.CopyToClipboard()) << "a password is refused";
    EXPECT_EQ(osDesktop::Desktop().ClipboardText(), "");
    EXPECT_TRUE(stars.CopyToClipboard());
    EXPECT_EQ(osDesktop::Desktop().ClipboardText(), "****");
    form.Hide();
}

TEST(posCtrls, CheckBoxesAndButtons) {
    tkForms::EnsureApplication();
    TRecordClicks sounds;
    TposCheckBox box;
    int clicks = 0;
    box.OnClick = [&clicks] { ++clicks; };
    box.Click();
    sounds.Recorder->Finish();
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(box.ButtonShape(), shpCheck);
    box.SetReadOnly(true);
    box.Click();
    EXPECT_TRUE(box.Checked()) << "a read-only box keeps Checked";
    EXPECT_EQ(clicks, 2) << "but still raises OnClick";
    EXPECT_EQ(sounds.Clicks(), 2u) << "and still sounds";
    EXPECT_TRUE(box.GetInputs().Contains(fiReadOnly));
    EXPECT_FALSE(box.GetInputs().Contains(fiFocus));

    // Enter on a focused button clicks it and the form applies as well.
    TApplyingForm form;
    TposButton button;
    button.SetParent(&form);
    button.SetBounds(10, 10, 120, 40);
    button.SetCaption("دفع");
    button.SetTabStop(true);
    int pressed = 0;
    button.OnClick = [&pressed] { ++pressed; };
    postest::ShowActive(form);
    ASSERT_EQ(form.FocusedFrame(), &button);
    postest::Type(form, Qt::Key_Return, "\r");
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(form.ModalResult(), mrOk);
    form.SetModalResult(mrNone);

    // Enter with an edit focused reaches the form, which applies; the edit is not clicked.
    TposEdit edit;
    edit.SetParent(&form);
    edit.SetBounds(10, 60, 200, 40);
    int editClicks = 0;
    edit.OnClick = [&editClicks] { ++editClicks; };
    form.SetFocusedFrame(&edit);
    postest::Type(form, Qt::Key_Return, "\r");
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(editClicks, 0);
    form.Hide();
}

TEST(posCtrls, SpinAndSelectBoxesStep) {
    tkForms::EnsureApplication();
    TposSpinEdit spin;
    spin.SetAsInteger(100);
    spin.Next();
    EXPECT_EQ(spin.AsInteger(), 100) << "100 does not become 101";
    spin.Prior();
    EXPECT_EQ(spin.AsInteger(), 99);
    char16_t digit = u'7';
    EXPECT_FALSE(spin.KeyPress(digit));
    EXPECT_EQ(spin.AsInteger(), 99) << "typed digits change nothing";
    spin.Reset();
    EXPECT_EQ(spin.Text(), "");
    spin.Prior();
    EXPECT_EQ(spin.Text(), "") << "0 goes no lower";

    TposForm form;
    form.SetBounds(0, 0, 300, 100);
    TposSelectBox box;
    box.SetParent(&form);
    box.SetBounds(0, 0, 200, 40);
    form.Show();
    for (const char* item : {"نقد", "بطاقة", "آجل"})
        box.Items().Add(item);
    int changes = 0;
    box.OnChanged = [&changes] { ++changes; };
    box.SetItemIndex(1);
    EXPECT_EQ(box.Text(), "بطاقة");
    Word up = tkKeys::VkUp;
    EXPECT_TRUE(box.KeyDown(up, {}));
    EXPECT_EQ(box.ItemIndex(), 0) << "the up arrow key steps back";
    box.Measure(false);
    const TRect upButton = box.NextButton()->BoundRect();
    box.MouseDown(mbLeft, {}, upButton.Left + 2, upButton.Top + 2);
    box.MouseUp(mbLeft, {}, upButton.Left + 2, upButton.Top + 2);
    EXPECT_EQ(box.ItemIndex(), 1) << "the up button steps on";
    box.SetItemIndex(2);
    changes = 0;
    box.Next();
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Text(), "") << "past the last with AllowNull: cleared";
    box.Next();
    EXPECT_EQ(box.ItemIndex(), 0);
    EXPECT_EQ(box.Text(), "نقد") << "then item 0";
    EXPECT_EQ(changes, 2) << "one change per Next";
    try {
        box.SetItemIndex(3);
        ADD_FAILURE() << "an index past the items is refused";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "ItemIndex out of bounds");
    }
    EXPECT_EQ(box.ItemIndex(), 0) << "the index stays";
    box.SetItemText("شيك");
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Text(), "شيك") << "a text not in the list is shown";
    box.SetAllowNull(false);
    EXPECT_EQ(box.ItemIndex(), 0) << "without null the first item";
}

namespace {

// A paged frame of the sample form: a status text and the four buttons.
class TSamplePages : public TposNavigatedFrame {
public:
    std::string GetStatusText() override { return "2 / 5"; }
    void NextPage() override {}
    void PriorPage() override {}
    void FirstItem() override {}
    void LastItem() override {}
};

// Every control of the toolkit on one touch form.
class TSampleForm : public TposForm {
public:
    explicit TSampleForm(bool RightToLeft) {
        SetBounds(0, 0, 480, 400);
        SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
        SetAllowFocus(true);
        auto place = [RightToLeft](TposFrame& Frame, Integer X, Integer Y, Integer W, Integer H) {
            Frame.SetBounds(RightToLeft ? 474 - X - W : X, Y, W, H);
        };
        for (TposFrame* frame :
             std::initializer_list<TposFrame*>{&Name, &Secret, &Count, &Pay, &Member, &Ok, &Cancel, &Pin, &Pages})
            frame->SetParent(this);
        Name.SetLabelCaption("الاسم");
        Name.SetLabelWidth(90);
        Name.SetText("محمد عبد الله الحربي");
        Name.SetButtonShow(true);
        Name.SetButtonShape(shpEllipsis);
        Name.OnButtonClick = [] {};
        place(Name, 8, 8, 460, 44);
        Secret.SetLabelCaption("PIN");
        Secret.SetLabelWidth(90);
        Secret.SetPassword(true);
        Secret.SetText("1234");
        place(Secret, 8, 58, 460, 44);
        Count.SetLabelCaption("العدد");
        Count.SetLabelWidth(90);
        Count.SetAsInteger(12);
        place(Count, 8, 108, 300, 44);
        Pay.SetLabelCaption("الدفع");
        Pay.SetLabelWidth(90);
        for (const char* item : {"نقد", "Card"})
            Pay.Items().Add(item);
        Pay.SetItemIndex(0);
        Pay.SetButtonShow(true);
        place(Pay, 8, 158, 300, 44);
        Member.SetCaption("عضو مميز");
        Member.SetChecked(true);
        place(Member, 316, 108, 152, 44);
        Pin.SetShape(shpPin);
        place(Pin, 316, 158, 60, 44);
        Ok.SetCaption("موافق");
        Ok.SetThemeID("Ok");
        Ok.SetTabStop(true);
        place(Ok, 8, 208, 150, 48);
        Cancel.SetCaption("Cancel");
        Cancel.SetThemeID("Cancel");
        place(Cancel, 166, 208, 150, 48);
        Pages.SetNavButtonSize(36);
        Pages.SetNavButtons({btnPrevious, btnNext, btnLast, btnFirst, btnText});
        place(Pages, 8, 264, 460, 126);
        Name.SetTabOrder(0);
        Ok.SetTabOrder(1);
    }
    TposEdit Name, Secret;
    TposSpinEdit Count;
    TposSelectBox Pay;
    TposCheckBox Member;
    TposShape Pin;
    TposButton Ok, Cancel;
    TSamplePages Pages;
};

} // namespace

TEST(posCtrls, TheSampleFormInBothDirectionsUnderEveryTheme) {
    tkForms::EnsureApplication();
    for (TposTheme* theme : posThemes::Themes()) {
        for (bool rtl : {false, true}) {
            const std::string name = theme->Name() + (rtl ? "-rtl" : "-ltr");
            SCOPED_TRACE(name);
            postest::TUseTheme use(theme->Name());
            TSampleForm form(rtl);
            form.AfterConstruction();
            postest::ShowActive(form);
            const QImage picture = postest::Grab(form);
            postest::Keep(picture, "touch-sample-" + name + ".png");
            kvtest::ExpectNotBlank(picture, name);
            EXPECT_EQ(postest::Pixel(picture, 2, 2), theme->Background()->BackColor()) << "the theme's background";
            // The label strip sits on the reading side: at the left, or at the right in right to left.
            const TRect label = form.Name.LabelFrame()->BoundRect();
            if (rtl)
                EXPECT_GT(label.Left, form.Name.Width() / 2);
            else
                EXPECT_LT(label.Right, form.Name.Width() / 2);
            EXPECT_EQ(form.FocusedFrame(), &form.Name) << "the lowest tab order is focused on show";
            form.Hide();
        }
    }
}
