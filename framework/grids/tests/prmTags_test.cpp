#include "framework/grids/prmTags.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const Names[] = {"مواد غذائية", "مشروبات", "منظفات", "أدوات مكتبية", "إلكترونيات",
                             "ملابس",       "أحذية",   "ألعاب",  "عطور",         "قطع غيار"};

// Loads Count tags with ids 1.. on every reload.
class TTestTags : public TCustomTags {
public:
    Integer Count = 10;

protected:
    void DoReload() override {
        for (Integer i = 0; i < Count; ++i) {
            TCustomTag* tag = AddTag();
            tag->SetID(i + 1);
            tag->SetCode("G" + std::to_string(i + 1));
            tag->SetName(Names[i % 10]);
        }
    }
};

class TTestTagsControl : public TTagsControl {
public:
    std::vector<Integer> Selected, Clicked, Over;

    TTestTagsControl() {
        OnSelectTag = [this](TCustomTagsControl*, TCustomTag* T) { Selected.push_back(T ? T->ID() : 0); };
        OnTagClick = [this](TCustomTagsControl*, TCustomTag* T) { Clicked.push_back(T->ID()); };
        OnOverTag = [this](TCustomTagsControl*, TCustomTag* T) { Over.push_back(T ? T->ID() : 0); };
    }

protected:
    std::unique_ptr<TCustomTags> DoCreateTags() override { return rtl::New<TTestTags>(); }
};

// The client size, once the scroll bar has followed the new size.
void Resize(TCustomTagsControl& Tags, Integer Width, Integer Height) {
    for (int pass = 0; pass < 2; ++pass) {
        Tags.SetClientSize(Width, Height);
        Tags.UpdateScrollBars();
    }
}

// A control whose tags area is Width pixels wide (buttons shown) and tall
// enough for four rows.
std::unique_ptr<TTestTagsControl> MakeTags(Integer Width = 368, TBiDiMode Mode = bdLeftToRight) {
    tkForms::EnsureApplication();
    auto tags = rtl::New<TTestTagsControl>();
    tags->SetName("Tags");
    tags->SetBiDiMode(Mode);
    Resize(*tags, Width + TCustomTagsControl::ButtonSize, 4 * 96 + 10);
    return tags;
}

TPoint Centre(const TRect& R) {
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

} // namespace

TEST(prmTags, TilesFlowRowByRow) {
    auto tags = MakeTags();
    EXPECT_EQ(tags->TagSize(), 96);
    EXPECT_EQ(tags->TagsRect().Width(), 368);
    EXPECT_EQ(tags->Cols(), 3);
    EXPECT_EQ(tags->Items()->Count(), 10);
    EXPECT_EQ(tags->GetVCount(), 4);
    EXPECT_EQ(tags->Rows(), 4);
    EXPECT_EQ(tags->TagRectByID(5), (TRect{96, 96, 192, 192}));
    EXPECT_EQ(tags->TagRectByCode("G10"), (TRect{0, 288, 96, 384}));
    EXPECT_EQ(tags->TagRectByID(99), TRect{});
    EXPECT_EQ(tags->TagAt(100, 100)->ID(), 5);
    EXPECT_EQ(tags->TagAt(300, 5), nullptr);   // beyond the last column
    EXPECT_EQ(tags->TagAt(100, 300), nullptr); // beyond the last tag
    auto narrow = MakeTags(50);
    EXPECT_EQ(narrow->Cols(), 1);
    EXPECT_EQ(narrow->GetVCount(), 10);
}

TEST(prmTags, SelectionMovesByTagAndByRow) {
    auto tags = MakeTags();
    tags->SelectDown(); // none selected: the first
    EXPECT_EQ(tags->SelectedItemID(), 1);
    tags->SelectUp(); // first row: nothing
    EXPECT_EQ(tags->SelectedItemID(), 1);
    tags->SelectDown();
    EXPECT_EQ(tags->SelectedItemID(), 4);
    tags->SelectCode("G10");
    tags->SelectDown(); // last row: nothing
    EXPECT_EQ(tags->SelectedItemID(), 10);
    tags->SelectNext(); // past the end: nothing
    EXPECT_EQ(tags->SelectedItemID(), 10);
    tags->SelectPrior();
    EXPECT_EQ(tags->SelectedItemName(), Names[8]);
    tags->SelectCode("g2"); // exact case only
    EXPECT_EQ(tags->SelectedItemCode(), "G9");
    tags->SelectName(Names[1]);
    EXPECT_EQ(tags->SelectedItemID(), 2);
    Word key = TCustomTagsControl::VkLeft; // the same in both directions: the next tag
    tags->KeyDown(key, {});
    EXPECT_EQ(tags->SelectedItemID(), 3);
    EXPECT_EQ(tags->Selected, (std::vector<Integer>{1, 4, 10, 9, 2, 3}));
}

// Tags taken out of the list, one or all, leave nothing selected or hovered
// that points at them; a tag that stays keeps its selection.
TEST(prmTags, ATagLeavingTheListIsNoLongerSelected) {
    auto tags = MakeTags();
    tags->SelectCode("G3");
    tags->Items()->Delete(tags->Items()->IndexOf(tags->Items()->Find(7)));
    EXPECT_EQ(tags->SelectedItemID(), 3);
    tags->Items()->Delete(tags->Items()->IndexOf(tags->SelectedItem()));
    EXPECT_EQ(tags->SelectedItem(), nullptr);
    tags->SelectCode("G5");
    tags->Items()->Clear();
    EXPECT_EQ(tags->SelectedItem(), nullptr);
    EXPECT_EQ(tags->OverItem(), nullptr);
}

TEST(prmTags, TagClickOnlyOnReleaseOverTheSelectedTile) {
    auto tags = MakeTags();
    const TPoint first = Centre(tags->TagRectByID(1));
    const TPoint second = Centre(tags->TagRectByID(2));
    tags->MouseDown(mbLeft, {ssLeft}, first.X, first.Y);
    tags->MouseUp(mbLeft, {}, second.X, second.Y); // released elsewhere
    EXPECT_TRUE(tags->Clicked.empty());
    EXPECT_EQ(tags->SelectedItemID(), 1);
    tags->MouseDown(mbLeft, {ssLeft}, second.X, second.Y);
    tags->MouseUp(mbLeft, {}, second.X, second.Y);
    EXPECT_EQ(tags->Clicked, (std::vector<Integer>{2}));
    Word enter = TCustomTagsControl::VkReturn;
    tags->KeyDown(enter, {});
    EXPECT_EQ(tags->Clicked, (std::vector<Integer>{2, 2}));
    // Empty space keeps the selection unless SelectNull.
    tags->MouseDown(mbLeft, {ssLeft}, 300, 5);
    EXPECT_EQ(tags->SelectedItemID(), 2);
    tags->SetSelectNull(true);
    tags->MouseDown(mbLeft, {ssLeft}, 300, 5);
    EXPECT_EQ(tags->SelectedItem(), nullptr);
    // Hover follows the pointer.
    tags->MouseMove({}, first.X, first.Y);
    tags->MouseMove({}, 300, 5);
    EXPECT_EQ(tags->Over, (std::vector<Integer>{1, 0}));
    // After a reload nothing is selected and no event fires.
    tags->SelectID(4);
    tags->Selected.clear();
    tags->Reload();
    EXPECT_EQ(tags->SelectedItem(), nullptr);
    EXPECT_EQ(tags->OverItem(), nullptr);
    EXPECT_TRUE(tags->Selected.empty());
    EXPECT_EQ(tags->Items()->Count(), 10);
}

TEST(prmTags, ButtonsScrollByRows) {
    auto tags = MakeTags();
    tags->SetScrollBars(TprmCustomScrollControl::ssNone);
    Resize(*tags, 368 + 32, 2 * 96 + 10); // two rows shown of four
    EXPECT_EQ(tags->ButtonRect(tcbUp), (TRect{368, 0, 400, 32}));
    EXPECT_EQ(tags->ButtonRect(tcbDown), (TRect{368, 32, 400, 64}));
    const TPoint down = Centre(tags->ButtonRect(tcbDown));
    tags->MouseMove({}, down.X, down.Y);
    EXPECT_EQ(tags->OverButton(), tcbDown);
    tags->MouseDown(mbLeft, {ssLeft}, down.X, down.Y);
    tags->MouseUp(mbLeft, {}, down.X, down.Y);
    EXPECT_EQ(tags->TopIndex(), 1);
    EXPECT_EQ(tags->SelectedItem(), nullptr); // a press on the strip selects nothing
    tags->MouseUp(mbLeft, {}, down.X, down.Y);
    EXPECT_EQ(tags->TopIndex(), 2);
    tags->MouseUp(mbLeft, {}, down.X, down.Y); // the last page: stays
    EXPECT_EQ(tags->TopIndex(), 2);
    EXPECT_EQ(tags->TagRectByID(1).Top, -192);
    // Selecting a tag above the view makes its row the top row.
    tags->SelectID(2);
    EXPECT_EQ(tags->TopIndex(), 0);
    tags->SelectID(10); // row 3: the last complete row
    EXPECT_EQ(tags->TopIndex(), 2);
    tags->SetButtonsLocation(tblTop);
    EXPECT_EQ(tags->ButtonRect(tcbDown), (TRect{32, 0, 64, 32}));
    tags->SetShowButtons(false);
    EXPECT_EQ(tags->ButtonAt(40, 10), tcbNone);
}

TEST(prmTags, ATagsOwnColourServesBothStates) {
    auto tags = MakeTags();
    TCustomTag* plain = tags->FindID(1);
    TCustomTag* own = tags->FindID(2);
    own->SetColor(clLime);
    EXPECT_EQ(plain->ColorTag(), tkGraphics::RGB(241, 245, 249));
    EXPECT_EQ(plain->ColorSelected(), tkGraphics::RGB(255, 140, 0));
    EXPECT_EQ(plain->ColorInfo(), tkGraphics::RGB(181, 212, 244));
    EXPECT_EQ(own->ColorTag(), clLime);
    EXPECT_EQ(own->ColorSelected(), clLime);
    EXPECT_EQ(own->ColorInfo(), clInfoBk);
    tags->SelectID(1);
    EXPECT_EQ(plain->PaintColor(), tkGraphics::RGB(255, 140, 0));
    TCustomTag loose;
    EXPECT_EQ(loose.ColorSelected(), tkGraphics::RGB(255, 69, 0));
    EXPECT_EQ(loose.ColorOuter(), clWindow);
    EXPECT_TRUE(loose.ShowInfo());
}

TEST(prmTags, RightToLeftPutsTheFirstTagTopRightAndTheButtonsLeft) {
    kvtest::TempDir dir;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        auto tags = MakeTags(368, rtl ? bdRightToLeft : bdLeftToRight);
        tags->FindID(3)->SetColor(tkGraphics::RGB(187, 247, 208));
        tags->SelectID(5);
        const TRect area = tags->TagsRect();
        const TRect first = tags->TagRectByID(1);
        if (rtl) {
            EXPECT_EQ(first.Right, area.Right);
            EXPECT_EQ(tags->ButtonsRect().Left, 0);
            EXPECT_EQ(area.Left, 32);
            EXPECT_EQ(tags->TagAt(area.Right - 10, 10)->ID(), 1);
        } else {
            EXPECT_EQ(first.Left, 0);
            EXPECT_EQ(tags->ButtonsRect().Right, tags->ClientRect().Right);
        }
        const QImage image = tags->Grab();
        const char* env = std::getenv("KV_TREES_PNG_DIR");
        const std::string name = rtl ? "tags_rtl.png" : "tags_ltr.png";
        ASSERT_TRUE(image.save(QString::fromStdString(env ? std::string(env) + "/" + name : dir.File(name)), "PNG"));
        const TRect client = tags->ClientRectInWindow();
        auto colour = [&](const TRect& R, int Dx, int Dy) {
            return QColor(image.pixel(client.Left + R.Left + Dx, client.Top + R.Top + Dy));
        };
        // Inside the margin and edge: the tile colour; the selected tile orange.
        EXPECT_EQ(colour(tags->TagRectByID(2), 80, 20), QColor(241, 245, 249));
        EXPECT_EQ(colour(tags->TagRectByID(3), 80, 20), QColor(187, 247, 208));
        EXPECT_EQ(colour(tags->TagRectByID(5), 80, 20), QColor(255, 140, 0));
        // The information strip at the bottom of a tile.
        EXPECT_EQ(colour(tags->TagRectByID(2), 6, 90), QColor(181, 212, 244));
    }
}

TEST(prmTags, AFormDesignerSeesSampleTags) {
    auto tags = MakeTags();
    tags->SetDesigning(true);
    tags->Reload(); // nothing in the designer
    EXPECT_EQ(tags->Items()->Count(), 10);
    tags->Items()->Clear();
    const QImage image = tags->Grab();
    const TRect client = tags->ClientRectInWindow();
    // The first sample tile is painted (its information strip), though the list is empty.
    EXPECT_EQ(QColor(image.pixel(client.Left + 6, client.Top + 90)), QColor(181, 212, 244));
}

TEST(prmTags, WithoutTheInformationStripTheTileIsAllName) {
    auto tags = MakeTags();
    tags->SetShowTagInfo(false);
    const QImage image = tags->Grab();
    const TRect client = tags->ClientRectInWindow();
    const TRect tile = tags->TagRectByID(2);
    EXPECT_EQ(QColor(image.pixel(client.Left + tile.Left + 6, client.Top + tile.Top + 90)), QColor(241, 245, 249));
}
