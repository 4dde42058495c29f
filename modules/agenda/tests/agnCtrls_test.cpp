// The compose form's attachment list: what it takes of the attachment lines,
// what it gives back, and the check box that removes an attachment.
#include "modules/agenda/agnCtrls.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "caption|value|id" of every item, in order.
std::vector<std::string> AgnCtrlsItems(const TagnAttathemtsList& vList) {
    // Flattening the list lets one comparison check the number of items, their order and all three
    // parts.
    std::vector<std::string> items;
    for (Integer i = 0; i < vList.Count(); ++i) {
        const TprmListItem& item = *vList.Items()->Items(i);
        items.push_back(item.Text() + "|" + TagnAttathemtsList::AttValue(item) + "|" +
                        std::to_string(TagnAttathemtsList::AttID(item)));
    }
    return items;
}

// A line is "id=value", and the caption is the value's file name without its extension:
// "7=/home/clerk/عروض/offer.pdf" gives id 7 and "offer". "abc" is no number and 0 is no valid id
// here, so the other two lines yield nothing.
TEST(agnCtrls, DataLinesWithoutANonZeroIdOrAValueAreSkipped) {
    tkForms::EnsureApplication();
    auto list = rtl::New<TagnAttathemtsList>();
    list->RegisterDataAttachments("7=/home/clerk/عروض/offer.pdf\nabc=/tmp/x.txt\n0=/tmp/y.txt");
    EXPECT_EQ(AgnCtrlsItems(*list), std::vector<std::string>{"offer|/home/clerk/عروض/offer.pdf|7"});

    // 5000000001 needs more than 32 bits, while the run of twenty nines exceeds even 64 and is
    // skipped. Only the last extension is cut, so ".v2.pdf" leaves ".v2", and
    // "<image001.png@01DA>" is cut at its dot. Spaces around an id are ignored, and a negative id
    // counts as non-zero.
    const struct {
        const char* Line;
        const char* Item; // "" when skipped
    } cases[] = {
        {"5000000001=C:\\Scans\\عقد الإيجار.v2.pdf", "عقد الإيجار.v2|C:\\Scans\\عقد الإيجار.v2.pdf|5000000001"},
        {"12=", ""},
        {"=/tmp/z.png", ""},
        {"no separator", ""},
        {" 9 =<image001.png@01DA>", "<image001|<image001.png@01DA>|9"},
        {"-3=README", "README|README|-3"},
        {"99999999999999999999=/tmp/big.bin", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        // Registering adds to what the list already holds, so each case has to start from an empty
        // one.
        list->Clear();
        list->RegisterDataAttachments(c.Line);
        EXPECT_EQ(AgnCtrlsItems(*list), std::string(c.Item).empty() ? std::vector<std::string>{}
                                                                    : std::vector<std::string>{c.Item});
    }
}

TEST(agnCtrls, InlineImagesAreTheLinesWhoseValueStartsWithAnAngle) {
    tkForms::EnsureApplication();
    auto list = rtl::New<TagnAttathemtsList>();
    TStringList lines;
    lines.Add("31=<logo.png@01DA>");
    lines.Add("32=invoice.pdf");
    // The angle alone is not enough: with id 0 the line is skipped as well.
    lines.Add("0=<cid-without-id>");
    list->RegisterInlineAttachments(lines);
    EXPECT_EQ(AgnCtrlsItems(*list), std::vector<std::string>{"<logo|<logo.png@01DA>|31"});
}

TEST(agnCtrls, EnumAttachmentsGivesBackTheLinesFilesWithIdZero) {
    tkForms::EnsureApplication();
    auto list = rtl::New<TagnAttathemtsList>();
    EXPECT_EQ(list->EnumAttachments(), "");
    const std::string stored = "7=offer.pdf\n5000000002=تقرير الربع الأول.xlsx";
    list->RegisterDataAttachments(stored);
    EXPECT_EQ(list->EnumAttachments(), stored);
    // The empty line between the two paths adds no item. Files come without an id, so they are
    // given back with 0 after the stored lines.
    list->RegisterFileAttachments("/home/clerk/Desktop/photo.jpg\n\n/home/clerk/notes");
    EXPECT_EQ(list->EnumAttachments(), stored + "\n0=/home/clerk/Desktop/photo.jpg\n0=/home/clerk/notes");
    EXPECT_EQ(list->Items()->Items(3)->Text(), "notes");

    // What it gives reads back the same.
    auto again = rtl::New<TagnAttathemtsList>();
    // Only the stored lines make the round trip: RegisterDataAttachments skips id 0, so the two
    // file lines would be lost here.
    again->RegisterDataAttachments(stored);
    EXPECT_EQ(again->EnumAttachments(), stored);
}

TEST(agnCtrls, TickingAnAttachmentsCheckBoxRemovesIt) {
    tkForms::EnsureApplication();
    auto list = rtl::New<TagnAttathemtsList>();
    // The row and check box rectangles used below need a list with a size.
    list->SetBounds(0, 0, 300, 120);
    list->RegisterDataAttachments("7=offer.pdf\n8=price-list.pdf\n9=terms.pdf");
    ASSERT_TRUE(list->ShowCheckBoxes());
    TRect row;
    ASSERT_TRUE(list->GetItemRect(1, row));
    const TRect check = list->Items()->Items(1)->GetCheckRect(row);
    ASSERT_GT(check.Width(), 0);
    // Clicks the middle of the second row's check box, which belongs to id 8. Idle runs before the
    // check, so a removal put off until then counts too.
    list->MouseDown(mbLeft, {}, (check.Left + check.Right) / 2, (check.Top + check.Bottom) / 2);
    list->MouseUp(mbLeft, {}, (check.Left + check.Right) / 2, (check.Top + check.Bottom) / 2);
    tkAppEvents::Idle();
    EXPECT_EQ(list->EnumAttachments(), "7=offer.pdf\n9=terms.pdf") << "removed at once, no unticked state";

    // A click beside the check box only selects.
    ASSERT_TRUE(list->GetItemRect(0, row));
    // The row rectangle was read again because the rows have moved up; its middle lies outside the
    // check box, so both remaining items stay.
    list->MouseDown(mbLeft, {}, (row.Left + row.Right) / 2, (row.Top + row.Bottom) / 2);
    list->MouseUp(mbLeft, {}, (row.Left + row.Right) / 2, (row.Top + row.Bottom) / 2);
    EXPECT_EQ(list->Count(), 2);
}

} // namespace
