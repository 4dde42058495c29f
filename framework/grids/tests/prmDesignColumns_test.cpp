// The column property dialog: read from and written to the column, a width
// that is no number kept, and pictures in both directions.

#include "framework/grids/prmDesignColumns.h"
#include "framework/grids/tests/prmGridsTesting.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvPictureChecks.h"
#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>

TEST(prmDesignColumns, RevertAndApplyCarryEveryField) {
    auto grid = prmGridsTesting::MakeGrid(2);
    TprmCustomColumn* column = grid->GetColumn(1);
    column->SetCaption("\u0627\u0644\u0627\u0633\u0645"); // الاسم
    column->SetCellColor(clRed);
    column->SetFormatText("#,##0.00");
    TprmDesignColumnsForm form;
    EXPECT_EQ(form.Caption(), "\u062a\u0635\u0645\u064a\u0645 \u0639\u0645\u0648\u062f"); // تصميم عمود
    form.SetColumn(column);
    form.Revert();
    EXPECT_EQ(form.TitleEdit->Text(), "Name");
    EXPECT_TRUE(form.TitleEdit->ReadOnly());
    EXPECT_EQ(form.WidthEdit->Text(), "100");
    EXPECT_EQ(form.ColColorBox->SelectedColor(), clRed);
    EXPECT_TRUE(form.VisibleChk->GetChecked());
    form.CaptionEdit->SetText("Full name");
    form.WidthEdit->SetText("140");
    form.VisibleChk->SetChecked(false);
    form.AutoDropDownChk->SetChecked(true);
    form.FormatTextEdit->SetText("");
    form.Apply();
    EXPECT_EQ(column->Caption(), "Full name");
    EXPECT_EQ(column->Width(), 140);
    EXPECT_FALSE(column->Visible());
    EXPECT_TRUE(column->AutoDropDown());
    EXPECT_EQ(column->FormatText(), "");
    EXPECT_EQ(column->Title(), "Name");
}

TEST(prmDesignColumns, AWidthThatIsNoNumberKeepsTheWidth) {
    auto grid = prmGridsTesting::MakeGrid(1);
    TprmCustomColumn* column = grid->GetColumn(0);
    TprmDesignColumnsForm form;
    form.SetColumn(column);
    struct TCase {
        std::string Text;
        Integer Width;
    } cases[] = {{"", 100}, {"wide", 100}, {"12px", 100}, {" 90 ", 90}, {"0", 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        column->SetWidth(100);
        form.Revert();
        form.WidthEdit->SetText(c.Text);
        form.Apply();
        EXPECT_EQ(column->Width(), c.Width);
    }
}

TEST(prmDesignColumns, PicturesInBothDirections) {
    auto grid = prmGridsTesting::MakeGrid(1);
    grid->GetColumn(0)->SetTitle("\u0627\u0644\u0643\u0645\u064a\u0629"); // الكمية
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        TprmDesignColumnsForm form;
        form.SetColumn(grid->GetColumn(0));
        form.Revert();
        if (!rtl) form.SetBiDiMode(bdLeftToRight);
        form.Show();
        const QImage image = form.Grab();
        EXPECT_EQ(image.width(), 340);
        kvtest::ExpectNotBlank(image);
        EXPECT_EQ(form.Widget()->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        kvtest::ExpectShownCaption(*form.Widget());
        if (const char* folder = std::getenv("KV_GRID_IMAGES"); folder != nullptr && *folder != '\0') {
            EXPECT_TRUE(image.save(QDir(folder).filePath(rtl ? "column-designer-rtl.png" : "column-designer-ltr.png")));
        }
        form.Hide();
    }
}
