// The run dialog of the bill serials: OK gives the first serial and the
// count and answers whether the count is not 0; Cancel changes nothing;
// pictured in both directions.
#include "modules/stock/forms/EditSerialCoding.h"

#include "modules/stock/tests/stcPickersTesting.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Needs the application object but no database, since the dialog only takes and gives back a
// serial and a count. TearDown frees the forms a test left open and resets the direction, which
// all tests of the process share.
class TEditSerialCodingTest : public ::testing::Test {
public:
    void SetUp() override { tkForms::EnsureApplication(); }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        Application()->SetBiDiMode(bdLeftToRight);
    }
    kvtest::TempDir Dir;
};

} // namespace

TEST_F(TEditSerialCodingTest, OKGivesTheRunAndCancelChangesNothing) {
    struct TCase {
        const char* Count;
        bool Answer;
        Integer Taken;
    };
    // A text that is no number counts as 0, so the Arabic word for five is answered like "0":
    // false, with a count of 0.
    for (const TCase& c : {TCase{"25", true, 25}, TCase{"0", false, 0}, TCase{"خمسة", false, 0}}) {
        SCOPED_TRACE(c.Count);
        vqetest::OnDialog<TEditSerialCodingForm>([&](TEditSerialCodingForm& Form) {
            // The edits already hold the caller's serial and count when the handler runs.
            EXPECT_EQ(Form.SerialEdit.Text(), "SN-0001");
            EXPECT_EQ(Form.CountEdit.Text(), "1");
            Form.SerialEdit.SetText("AB-0099");
            Form.CountEdit.SetText(c.Count);
            Form.OKBtn.Click();
        });
        std::string serial = "SN-0001";
        Integer count = 1;
        EXPECT_EQ(EditSerialCoding::ShowCoding(serial, count), c.Answer);
        // OK writes the serial back even when a count of 0 makes the answer false. A false answer
        // alone therefore does not mean that the variables are untouched; that holds for Cancel.
        EXPECT_EQ(serial, "AB-0099");
        EXPECT_EQ(count, c.Taken);
    }
    vqetest::OnDialog<TEditSerialCodingForm>([](TEditSerialCodingForm& Form) {
        EXPECT_EQ(Form.Caption(), prmLangs::_("ترميز"));
        Form.SerialEdit.SetText("X");
        Form.CancelBtn.Click();
    });
    std::string serial = "SN-0001";
    Integer count = 5;
    EXPECT_FALSE(EditSerialCoding::ShowCoding(serial, count));
    EXPECT_EQ(serial, "SN-0001");
    EXPECT_EQ(count, 5);
}

TEST_F(TEditSerialCodingTest, TheDialogIsPicturedInBothDirections) {
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        // The form is built after the direction is set, since the picture is taken of it as built.
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        auto* form = TprmForm::CreateModal<TEditSerialCodingForm>();
        form->SerialEdit.SetText("IMEI-356938035643800");
        form->CountEdit.SetText("12");
        stcpickerstest::PictureAsBuilt(*form, Dir, "editserialcoding", "ترميز");
        Application()->FreeForm(form);
    }
}
