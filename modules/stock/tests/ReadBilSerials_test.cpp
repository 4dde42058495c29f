// The serial picker over a firm database: typing restarts one 300 ms wait
// (one reload after the last key), the check box reloads at once and is kept
// as the user option "PositiveSerial", OK gives the current serial and
// Cancel a cleared one; pictured in both directions.
#include "modules/stock/forms/ReadBilSerials.h"

#include "modules/stock/tests/stcPickersTesting.h"
#include "modules/stock/tests/stcSerialsFirm.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Adds a scratch directory for the pictures to the firm with serials. One test drives a form that
// is not run and fires its timer by hand; another goes through DoLookupBilSerial and answers the
// dialog in a handler.
class TReadBilSerialsTest : public stcserialstest::TstcSerialsTest {
public:
    kvtest::TempDir Dir;
};

} // namespace

TEST_F(TReadBilSerialsTest, TypingReloadsOnceAfterTheLastKey) {
    auto* form = TprmForm::CreateModal<TReadBilSerialsForm>();
    EXPECT_EQ(form->Caption(), prmLangs::_("تحديد الارقام التسلسلية"));
    EXPECT_FALSE(form->ReloadTimer.Enabled()) << "off at start";
    EXPECT_EQ(form->ReloadTimer.Interval(), ReadBilSerials::ReloadDelay);
    // Taken as the base, so reloads made while the form was built do not matter.
    const Integer before = form->ReloadCount();
    for (const char* typed : {"I", "IM", "IMEI", "IMEI-3569"}) {
        form->SerialsEdit.SetText(typed);
        EXPECT_TRUE(form->ReloadTimer.Enabled());
    }
    EXPECT_EQ(form->ReloadCount(), before) << "no reload while typing";
    // Fired by hand, so the test neither waits nor depends on the speed of the machine.
    form->ReloadTimer.Tick();
    EXPECT_EQ(form->ReloadCount(), before + 1);
    EXPECT_FALSE(form->ReloadTimer.Enabled()) << "the wait is over";
    EXPECT_EQ(form->SerialsGrid().RowCount(), 1);

    // The check box reloads at once.
    form->PositiveSerialChk.SetChecked(!form->PositiveSerialChk.Checked());
    EXPECT_EQ(form->ReloadCount(), before + 2);
}

TEST_F(TReadBilSerialsTest, OKGivesTheCurrentSerialAndCancelAClearedOne) {
    vqetest::OnDialog<TReadBilSerialsForm>([](TReadBilSerialsForm& Form) {
        // "3569" stands in the middle of IMEI-356938035643809, so a part of a serial is enough to
        // find it.
        EXPECT_EQ(Form.SerialsEdit.Text(), "3569");
        EXPECT_FALSE(Form.PositiveSerialChk.Checked());
        ASSERT_EQ(Form.SerialsGrid().RowCount(), 1);
        Form.OKBtn.Click();
    });
    const TMatSerialInfo found = ReadBilSerials::DoLookupBilSerial(10, "3569");
    EXPECT_EQ(found.Serial, "IMEI-356938035643809");
    EXPECT_EQ(found.ElmID, 10);

    vqetest::OnDialog<TReadBilSerialsForm>([](TReadBilSerialsForm& Form) {
        // Cancel throws away the serial but not this choice, which the next opening has to show
        // again.
        Form.PositiveSerialChk.SetChecked(true);
        Form.CancelBtn.Click();
    });
    EXPECT_EQ(ReadBilSerials::DoLookupBilSerial(0, "IMEI").Serial, "");
    EXPECT_TRUE(Session->UserOptions().GetAsBoolean("PositiveSerial")) << "kept from the check box";
    vqetest::OnDialog<TReadBilSerialsForm>([](TReadBilSerialsForm& Form) {
        EXPECT_TRUE(Form.PositiveSerialChk.Checked()) << "the option comes back";
        Form.CancelBtn.Click();
    });
    (void)ReadBilSerials::DoLookupBilSerial(0, "IMEI");
}

TEST_F(TReadBilSerialsTest, ThePickerIsPicturedInBothDirections) {
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        auto* form = TprmForm::CreateModal<TReadBilSerialsForm>();
        form->SetElement(0);
        form->SerialsEdit.SetText("IMEI");
        // Called directly, since setting the text only starts the wait and the picture would be
        // taken before the list follows it.
        form->Reload();
        stcpickerstest::PictureAsBuilt(*form, Dir, "readbilserials", "تحديد الارقام التسلسلية");
        Application()->FreeForm(form);
    }
}
