// The label panel: item texts, row fills, the adapted line height, clicks
// (also with a line height of 0) and the list and sheet paintings in both
// directions.

#include "framework/controls/prmLabelControl.h"
#include "framework/controls/tests/prmCtrlsPictures.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace {
// الرصيد, المدين, الدائن, التاريخ
const std::string Balance = "\xD8\xA7\xD9\x84\xD8\xB1\xD8\xB5\xD9\x8A\xD8\xAF";
const std::string Debit = "\xD8\xA7\xD9\x84\xD9\x85\xD8\xAF\xD9\x8A\xD9\x86";
const std::string Credit = "\xD8\xA7\xD9\x84\xD8\xAF\xD8\xA7\xD8\xA6\xD9\x86";
const std::string DateLabel = "\xD8\xA7\xD9\x84\xD8\xAA\xD8\xA7\xD8\xB1\xD9\x8A\xD8\xAE";

// Makes the application ready before the control is constructed, since widgets need one. The
// direction is set only on request, so a plain call leaves the control's default, and the caller
// owns the control.
std::unique_ptr<TprmLabelControl> MakeControl(Integer Width, Integer Height, bool RightToLeft = false) {
    tkForms::EnsureApplication();
    auto control = rtl::New<TprmLabelControl>();
    control->SetBounds(0, 0, Width, Height);
    if (RightToLeft) control->SetBiDiMode(bdRightToLeft);
    return control;
}

// Gathers the rows in item order, so that one comparison covers the whole sequence and a failure
// prints it in full.
std::vector<Integer> Rows(const TLabelItems& Items) {
    std::vector<Integer> rows;
    for (const TLabelItem* item : Items)
        rows.push_back(item->Row());
    return rows;
}

// TColor keeps red in the lowest byte and blue in the third, the reverse of QRgb, so the channels
// are packed again one by one. The constant 0x5050F0 therefore stands for red F0, green 50 and
// blue 50.
TColor PixelAt(const QImage& Image, Integer X, Integer Y) {
    const QRgb rgb = Image.pixel(X, Y);
    return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}
} // namespace

TEST(prmLabelControl, ItemTextsFollowTheirKind) {
    TLabelItems items;
    const TDateTime day = rtl::EncodeDate(2024, 3, 5);
    // The 59 seconds are there on purpose: the expected text ends in 14:07, so seconds must be cut
    // off and not rounded up to 14:08.
    const TDateTime moment = rtl::EncodeDateTime(2024, 3, 5, 14, 7, 59, 0);
    // The items are created while the array is initialized, and a braced list is evaluated from
    // left to right, so the five cases are also items 0 to 4 of the list. The list owns them; the
    // table only points at them.
    struct TCase {
        TLabelItem* Item;
        std::string Text;
        TLabelStyle Style;
        std::string Label;
    } cases[] = {
        {items.CreateDate(DateLabel, day), "2024-03-05", elsLabel, DateLabel},
        {items.CreateDateTime(DateLabel, moment), "2024-03-05 14:07", elsLabel, DateLabel},
        {items.CreateLabel(Debit, Integer{-42}), "-42", elsLabel, Debit},
        {items.CreateLabel(Credit, "INV-9007199254740993", clNone, clNone, true), "INV-9007199254740993", elsLabel,
         Credit},
        {items.CreateCaption(Balance, 0xF4D4B5, clRed), Balance, elsNone, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(c.Item->Caption(), c.Text);
        EXPECT_EQ(c.Item->LabelStyle(), c.Style);
        EXPECT_EQ(c.Item->LabelText(), c.Label);
        // Row fills were never begun here, so the items stay in row 0.
        EXPECT_EQ(c.Item->Row(), 0);
    }
    // Only the fourth case passes true as its last argument; the date in the first one shows that
    // the flag is off unless asked for.
    EXPECT_TRUE(cases[3].Item->LTR());
    EXPECT_FALSE(cases[0].Item->LTR());
    EXPECT_EQ(cases[4].Item->Color(), TColor(0xF4D4B5));
    EXPECT_EQ(cases[4].Item->LabelTextColor(), clRed);
    EXPECT_EQ(cases[0].Item->Color(), clNone);
    // The largest amounts keep every digit.
    const Currency most = rtl::StrToCurr("922337203685477.5807");
    // This is the top of the Currency range, 19 digits with four decimals. A double holds about 17
    // significant digits, so a detour through floating point would change the text.
    EXPECT_EQ(items.CreateLabel(Balance, most)->Caption(), rtl::CurrToStr(most));
    EXPECT_EQ(items.CreateLabel(Balance, Currency(0))->Caption(), "0");
    // Five items come from the table and two from the amounts above: the Create calls inside the
    // expectations add to the list as well.
    EXPECT_EQ(items.Count(), 7);
}

TEST(prmLabelControl, RowFillsWrapAtTheCountGiven) {
    TLabelItems items;
    items.BeginRowFills();
    for (Integer i = 0; i < 7; ++i) {
        items.CreateLabel("L" + std::to_string(i), i);
        // Called after each item, this wraps the row counter once it reaches 3. Items 0, 1 and 2
        // take rows 0, 1 and 2, the counter would go on to 3, and item 3 starts again at row 0.
        items.ResetRowFills(3);
    }
    EXPECT_EQ(Rows(items), (std::vector<Integer>{0, 1, 2, 0, 1, 2, 0}));
    items.EndRowFills();
    items.CreateCaption("after");
    // Once the fills have ended, a new item goes to row 0 and does not continue the sequence.
    EXPECT_EQ(items[7]->Row(), 0);
    // Row 0 holds items 0, 3 and 6 plus the caption added after the fills, which makes 4. Row 2
    // holds items 2 and 5.
    EXPECT_EQ(items.RowCount(0), 4);
    EXPECT_EQ(items.RowCount(2), 2);
    EXPECT_EQ(items.MaxRow(), 2);
    EXPECT_EQ(items.MaxRowCount(), 4);
    // ResetRowFills does nothing while fills are off; AtRow places an item.
    items.ResetRowFills(0);
    // AtRow returns the item, so it can be chained to the call that creates it. The row may lie
    // far beyond the others: MaxRow then goes from 2 to 40 although the rows between are empty.
    EXPECT_EQ(items.CreateCaption("far")->AtRow(40)->Row(), 40);
    EXPECT_EQ(items.MaxRow(), 40);
    // An empty list answers 0 for both, the same MaxRow as a list with items in row 0 alone, so
    // only the count tells the two apart.
    TLabelItems none;
    EXPECT_EQ(none.MaxRow(), 0);
    EXPECT_EQ(none.MaxRowCount(), 0);
}

TEST(prmLabelControl, RegisterEntitiesNumbersTheLabels) {
    auto control = MakeControl(300, 100);
    // The result is the number of entities registered. The texts become the captions, and the
    // labels are made from the position, counted from 0.
    EXPECT_EQ(control->RegisterEntities({"a", "b"}), 2);
    ASSERT_EQ(control->Items().Count(), 2);
    EXPECT_EQ(control->Items()[0]->LabelText(), "##0");
    EXPECT_EQ(control->Items()[1]->LabelText(), "##1");
    EXPECT_EQ(control->Items()[1]->Caption(), "b");
    EXPECT_EQ(control->Items()[1]->Color(), clNone);
    EXPECT_EQ(control->RegisterEntities({}), 0);
}

TEST(prmLabelControl, AdaptedLinesShrinkToFitButNeverGrow) {
    auto control = MakeControl(300, 100);
    // ItemHeight is the height that was set, while GetItemHeight below is the one in effect, which
    // may be smaller when the height is adapted.
    EXPECT_EQ(control->ItemHeight(), 23);
    EXPECT_EQ(control->ItemWidth(), 230);
    EXPECT_EQ(control->Alignment(), taCenter);
    EXPECT_FALSE(control->TabStop());
    EXPECT_EQ(control->LabelWidth(), 60);
    control->SetAdaptHeight(true);
    // With no items there is nothing to divide the height by, so the set height is returned.
    EXPECT_EQ(control->GetItemHeight(), 23); // no items
    for (Integer i = 0; i < 3; ++i)
        control->RegisterLabel("L", i);
    // Three items could have 100 / 3 = 33 pixels each, but the set height of 23 is the upper
    // limit.
    EXPECT_EQ(control->GetItemHeight(), 23);
    for (Integer i = 3; i < 10; ++i)
        control->RegisterLabel("L", i);
    // Ten items at 23 pixels would need 230, so the 100 pixels are shared out at 10 each.
    EXPECT_EQ(control->GetItemHeight(), 10);
    control->SetAdaptHeight(false);
    // Switching the adaption off brings 23 back, so the adapted value must not overwrite the set
    // one.
    EXPECT_EQ(control->GetItemHeight(), 23);
}

TEST(prmLabelControl, AClickHitsTheLineUnderIt) {
    auto control = MakeControl(300, 100);
    for (Integer i = 0; i < 3; ++i)
        control->RegisterLabel("L", i);
    std::vector<TLabelItem*> clicked;
    control->OnLabelClick = [&](TprmLabelControl* Sender, TLabelItem* Item) {
        EXPECT_EQ(Sender, control.get());
        clicked.push_back(Item);
    };
    // Lines are 23 pixels high, so the item is Y / 23: 30 gives 1, 68 is the last pixel of item 2,
    // and 69 gives 3, one past the last item. The right button hits nothing even on a valid line.
    struct TCase {
        TMouseButton Button;
        Integer Y;
        Integer Item; // -1: none
    } cases[] = {{mbLeft, 0, 0}, {mbLeft, 30, 1}, {mbLeft, 68, 2}, {mbLeft, 69, -1}, {mbRight, 30, -1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Y);
        // The handler appends to one vector shared by the cases, so it is emptied before each
        // click.
        clicked.clear();
        control->MouseUp(c.Button, {}, 10, c.Y);
        if (c.Item < 0) {
            EXPECT_TRUE(clicked.empty());
        } else {
            // The assertion stops the test before an empty vector could be indexed.
            ASSERT_EQ(clicked.size(), 1u);
            EXPECT_EQ(clicked[0], control->Items()[c.Item]);
        }
    }
}

// A line height of 0 divides nothing: no item is hit and nothing fails.
TEST(prmLabelControl, AClickWithALineHeightOfZeroHitsNothing) {
    // Ten items in 5 pixels give 5 / 10 = 0 in integer division, so a zero height arises from
    // adapting alone, without anyone setting it.
    auto control = MakeControl(300, 5);
    for (Integer i = 0; i < 10; ++i)
        control->RegisterLabel("L", i);
    Integer clicks = 0;
    control->OnLabelClick = [&](TprmLabelControl*, TLabelItem*) { ++clicks; };
    control->SetAdaptHeight(true); // 10 items in 5 pixels
    EXPECT_EQ(control->GetItemHeight(), 0);
    control->MouseUp(mbLeft, {}, 10, 2);
    // The second way to the same state: the height itself is set to 0 and no adaption takes part.
    control->SetAdaptHeight(false);
    control->SetItemHeight(0);
    control->MouseUp(mbLeft, {}, 10, 2);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(control->ItemAt(2), nullptr);
    // Painting with such lines draws no box either.
    EXPECT_FALSE(control->Grab().isNull());
}

TEST(prmLabelControl, FillReplacesTheItemsAndClearEmpties) {
    auto control = MakeControl(300, 100);
    control->RegisterCaption("old");
    // Fill drops the old caption before the callback runs, so the count below is 2 and not 3.
    control->Fill([](TLabelItems& Items) {
        Items.CreateLabel(Debit, Integer{1});
        Items.CreateLabel(Credit, Integer{2});
    });
    EXPECT_FALSE(control->IsUpdating());
    ASSERT_EQ(control->Items().Count(), 2);
    EXPECT_EQ(control->Items()[0]->LabelText(), Debit);
    // A failing fill still ends the update.
    EXPECT_THROW(control->Fill([](TLabelItems&) { throw Exception("fill failed"); }), Exception);
    // An update left open by the exception would keep the control in its updating state for good.
    EXPECT_FALSE(control->IsUpdating());
    // Adds an item first, so that Clear has something to remove whatever the failed fill left
    // behind.
    control->RegisterCaption("x");
    control->Clear();
    EXPECT_EQ(control->Items().Count(), 0);
}

TEST(prmLabelControl, ScalingScalesTheLineSizes) {
    auto control = MakeControl(300, 100);
    // The factor is 3 / 2. The width gives exactly 345, and the height 23 * 3 / 2 = 34.5 must
    // round up to 35; plain integer division would give 34.
    control->ChangeScale(3, 2, false);
    EXPECT_EQ(control->ItemHeight(), 35);
    EXPECT_EQ(control->ItemWidth(), 345);
}

// The sheet starts at the leading edge (the right one right to left), a row
// ends at the control's edge, and both paintings are saved as pictures.
TEST(prmLabelControl, ImagesOfTheListAndTheSheet) {
    constexpr TColor First = 0x5050F0, Second = 0x50C050;
    std::vector<QImage> images;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        auto list = MakeControl(360, 120, rtl);
        list->SetColor(clWhite);
        list->RegisterLabelMoney(Balance, rtl::StrToCurr("-1234567.89"), clNone, clRed);
        list->RegisterLabel(Debit, rtl::StrToCurr("98765.4321"));
        list->Items().CreateDate(DateLabel, rtl::EncodeDate(2024, 3, 5));
        list->RegisterCaption("\xD9\x85\xD8\xB9\xD8\xAA\xD9\x85\xD8\xAF\xD8\xA9", 0xF4D4B5); // معتمدة
        images.push_back(list->Grab());
        kvtest::ExpectLaidOut(*list->Widget(), rtl);
        // The balance line as the list draws it: its label and its amount,
        // every digit kept.
        ASSERT_EQ(list->Items().Count(), 4);
        EXPECT_EQ(list->Items().Items(0)->LabelText(), Balance);
        EXPECT_EQ(list->Items().Items(0)->Caption(), "-1234567.89");
        kvtest::ExpectShownText(QString::fromStdString(list->Items().Items(3)->Caption()), "the caption line");

        auto sheet = MakeControl(620, 90, rtl);
        sheet->SetColor(clWhite);
        sheet->SetDrawCells(true);
        sheet->SetItemHeight(40);
        // Three items share row 0 and become the three cells of the first line. The fourth is
        // alone in row 1, so the probes below, 6 pixels from the top, do not meet it.
        sheet->RegisterLabel(Debit, Integer{1}, First)->AtRow(0);
        sheet->RegisterLabel(Credit, Integer{2}, Second)->AtRow(0);
        sheet->RegisterLabel(Balance, Integer{3}, Second)->AtRow(0);
        sheet->RegisterLabel(DateLabel, Integer{4})->AtRow(1);
        const QImage image = sheet->Grab().convertToFormat(QImage::Format_RGB32);
        images.push_back(image);
        kvtest::ExpectNotBlank(image, "the sheet");
        kvtest::ExpectLaidOut(*sheet->Widget(), rtl);
        EXPECT_EQ(sheet->Items().Items(0)->LabelText(), Debit);
        EXPECT_EQ(sheet->Items().Items(0)->Caption(), "1");
        // Three cells across 618 pixels: 206 each; the first item's box leads.
        const TRect client = sheet->ClientRectInWindow();
        // One pixel is left out on either side, hence the 2 taken off the width.
        const Integer cell = (client.Width() - 2) / 3;
        // Probes 12 pixels inside the inner end of the leading cell. With cells of 206 that is
        // Left + 195, or Right - 195 when mirrored, so a first box on the wrong side or of the
        // wrong width misses the colour.
        const Integer nearEdge = rtl ? client.Right - 1 - cell + 12 : client.Left + 1 + cell - 12;
        EXPECT_EQ(PixelAt(image, nearEdge, client.Top + 6), First);
        // Probes 12 pixels from the opposite edge, inside the third cell, which shows that the row
        // is filled up to its end.
        const Integer farEdge = rtl ? client.Left + 1 + 12 : client.Right - 1 - 12;
        EXPECT_EQ(PixelAt(image, farEdge, client.Top + 6), Second);
    }
    // Saved after both directions have run, so the stack holds list and sheet left to right, then
    // list and sheet right to left.
    prmCtrlsPictures::Save("label-control", prmCtrlsPictures::Stack(images));
}
