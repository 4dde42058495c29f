// The fingers dialog of an element on a firm database of the test
// PostgreSQL: the ten fingers, the title, the stored picture of the chosen
// finger, and the enrolment dialog a double click opens.
#include "core/screens/vqeElmFingers.h"
#include "core/screens/vqeEditFinger.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "core/users/vqClasses.h"

#include "framework/objects/prmUtilsImages.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr Integer sElement = 2147483000;

class TvqeElmFingersTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        vqetest::TScreensDialogTest::SetUp();
        if (IsSkipped()) return;
        vqetest::Exec(*Admin, "insert into \"Elements\" (\"ElmID\", \"ElmCode\", \"ElmName\") values (" +
                                  std::to_string(sElement) + ", 'EMP-0042', 'نورة عبدالله القحطاني')");
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        QImage image(90, 120, QImage::Format_ARGB32);
        image.fill(Qt::darkGreen);
        Stored.Assign(image);
        Session->InsertElmFinger(sElement, 1, prmUtils::ImageToText(&Stored, "png"), "FMD-1");
        Session->InsertElmFinger(sElement, 7, prmUtils::ImageToText(&Stored, "png"), "FMD-7");
    }
    void TearDown() override {
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        vqetest::TScreensDialogTest::TearDown();
    }
    TvqeElmFingersForm* Open() {
        auto* form = Create<TvqeElmFingersForm>();
        form->SetElement(sElement);
        form->SetFinger(1);
        return form;
    }

    std::shared_ptr<vqetest::TScriptedBoxer> Boxer = std::make_shared<vqetest::TScriptedBoxer>();
    TPicture Stored;
};

TEST_F(TvqeElmFingersTest, ElementZeroShowsNothing) {
    EXPECT_FALSE(vqeElmFingers::DoEditElmFingers(0));
    EXPECT_EQ(Application()->FormCount(), 0);
}

TEST_F(TvqeElmFingersTest, TheTenFingersTheTitleAndThePictureOfTheChosenFinger) {
    TvqeElmFingersForm* form = Open();
    EXPECT_EQ(form->Caption(), "البصمات");
    ASSERT_EQ(form->FingersListBox.Count(), 10);
    for (Integer i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form->FingersListBox.Items()->Items(i)->Text(), vqClasses::FingerName(i + 1));
        EXPECT_EQ(form->FingersListBox.Items()->Items(i)->Tag(), i + 1);
    }
    EXPECT_EQ(form->ElmNameLbl.Caption(), Session->LookupElmCodeName(sElement));
    EXPECT_NE(form->ElmNameLbl.Caption().find("EMP-0042"), std::string::npos);
    EXPECT_EQ(form->FingersListBox.ItemIndex(), 0);
    EXPECT_FALSE(form->FingerImage.Picture().Empty()) << "finger 1 is stored";

    const struct {
        Integer Index;
        bool Stored;
    } cases[] = {{1, false}, {6, true}, {9, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        form->FingersListBox.SetItemIndex(c.Index);
        EXPECT_EQ(form->Finger(), c.Index + 1);
        EXPECT_EQ(!form->FingerImage.Picture().Empty(), c.Stored);
    }
    form->SetFinger(10);
    EXPECT_EQ(form->FingersListBox.ItemIndex(), 9);
}

TEST_F(TvqeElmFingersTest, ADoubleClickEnrolsTheChosenFingerAndThePictureFollows) {
    Boxer->Answer = true;
    vqetest::OnDialog<TvqeElmFingersForm>([](TvqeElmFingersForm& Form) {
        Form.FingersListBox.SetItemIndex(6);
        ASSERT_FALSE(Form.FingerImage.Picture().Empty());
        vqetest::OnDialog<TvqeEditFingerForm>([](TvqeEditFingerForm& Finger) {
            EXPECT_EQ(Finger.Element, sElement);
            EXPECT_EQ(Finger.Finger, 7);
            Finger.ClearBtn.Click();
        });
        Form.FingersListBox.DblClick();
        EXPECT_TRUE(Form.FingerImage.Picture().Empty()) << "the cleared finger shows nothing";
        Form.OKBtn.Click();
    });
    EXPECT_TRUE(vqeElmFingers::DoEditElmFingers(sElement));
    EXPECT_EQ(vqetest::Scalar(*Admin, "select string_agg(\"EmfFinger\"::text, ',') from \"ElmFingers\""), "1");
}

TEST_F(TvqeElmFingersTest, TheCardsFingerprintsEntryOpensTheDialogOfTheRecord) {
    ASSERT_TRUE(vqeDBCtrls::EditElmFingersProc());
    std::string title;
    vqetest::OnDialog<TvqeElmFingersForm>([&title](TvqeElmFingersForm& Form) {
        title = Form.ElmNameLbl.Caption();
        EXPECT_EQ(Form.Finger(), 1);
        Form.Close();
    });
    vqeDBCtrls::EditElmFingersProc()(*Session, sElement);
    EXPECT_EQ(title, Session->LookupElmCodeName(sElement));
    // A record id past the element keys' range is no element: nothing opens.
    vqeDBCtrls::EditElmFingersProc()(*Session, Int64(1) << 40);
}

TEST_F(TvqeElmFingersTest, TheDialogShowsLeftToRightAndRightToLeft) {
    for (const TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        const bool rtl = mode == bdRightToLeft;
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        Application()->SetBiDiMode(mode);
        TvqeElmFingersForm* form = Open();
        EXPECT_EQ(form->FingerImage.Left() < form->FingersListBox.Left(), rtl) << "the picture on the far side";
        vqetest::SaveShownPicture(*form, Dir, rtl ? "elm-fingers-rtl.png" : "elm-fingers-ltr.png");
    }
}

} // namespace
