// The chips of the sale screen over a firm database: the group list always
// ends with "all" (also for an empty table), a new items control shows
// nothing until a group is set, the same group does not reload, group 0
// lists each barcode once, and the chips pictured in both directions.
#include "modules/stock/controls/stcDBCtrlsTags.h"

#include "modules/stock/controls/stcCtrls.h"

#include "modules/stock/tests/stcPickersTesting.h"
#include "modules/stock/tests/stcSaleTagsFirm.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

namespace {

using stcsaletagstest::BoxBarcode;
using stcsaletagstest::LooseBarcode;
using stcsaletagstest::PieceBarcode;

// Codes are returned in the order in which the control holds its chips, so comparing with a list
// checks the order as well as the members.
std::vector<std::string> stgCodes(const TCustomTagsControl& vControl) {
    std::vector<std::string> codes;
    for (TCustomTag* tag : *vControl.Items())
        codes.push_back(tag->Code());
    return codes;
}

class TstcDBCtrlsTagsTest : public stcsaletagstest::TstcSaleTagsTest {
public:
    // A test gets its own fixture object, so the directory belongs to that one test and pictures
    // of other tests cannot be mistaken for its own.
    kvtest::TempDir Dir;
};

class TstcDBCtrlsTagsEmptyTest : public TstcDBCtrlsTagsTest {
public:
    void BeforeLogIn() override {
        // The flag has to be up before the inherited step runs, because that step is where the
        // firm's rows are prepared.
        EmptyGroups = true;
        TstcDBCtrlsTagsTest::BeforeLogIn();
    }
};

} // namespace

TEST_F(TstcDBCtrlsTagsEmptyTest, AnEmptyGroupTableStillGivesTheAllChip) {
    auto groups = rtl::New<TstcMatGroupsTags>();
    groups->Reload();
    // ASSERT rather than EXPECT: with no chip in the list the next line would index past its end.
    ASSERT_EQ(groups->Items()->Count(), 1);
    const TCustomTag* all = groups->Items()->Items(0);
    EXPECT_EQ(all->ID(), 0);
    EXPECT_EQ(all->Name(), prmLangs::_("stocks->msgAll"));
    EXPECT_EQ(all->Color(), TColor(13882323));
}

TEST_F(TstcDBCtrlsTagsTest, TheGroupsComeByIndexAndEndWithAll) {
    auto groups = rtl::New<TstcMatGroupsTags>();
    groups->Reload();
    // Two groups come from the firm, and the chip with ID 0 is added behind them, which makes
    // three.
    ASSERT_EQ(groups->Items()->Count(), 3);
    const auto* items = groups->Items();
    EXPECT_EQ(items->Items(0)->ID(), 1);
    EXPECT_EQ(items->Items(0)->Name(), "مشروبات ساخنة");
    EXPECT_EQ(items->Items(0)->Color(), TColor(15128749));
    EXPECT_EQ(items->Items(1)->ID(), 2);
    EXPECT_EQ(items->Items(2)->ID(), 0);
    EXPECT_EQ(items->Items(2)->Color(), TColor(stcDBCtrlsTags::AllColor));
}

TEST_F(TstcDBCtrlsTagsTest, TheItemsShowNothingUntilAGroupAndReloadOnlyOnAChange) {
    auto chips = rtl::New<TstcMatItemsTags>();
    // The start value -1 differs from 0 because 0 is a real choice: it asks for the barcodes of
    // all groups.
    EXPECT_EQ(chips->GroupID(), -1);
    chips->Reload();
    EXPECT_EQ(chips->Items()->Count(), 0) << "no group set";

    chips->SetGroupID(1);
    EXPECT_EQ(stgCodes(*chips), (std::vector<std::string>{BoxBarcode, PieceBarcode}));
    ASSERT_NE(chips->SelectedItem(), nullptr);
    EXPECT_EQ(chips->SelectedItemCode(), BoxBarcode) << "the first chip is selected";
    TstcMatTag* box = chips->FindMatTag(BoxBarcode);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ID(), 3);
    EXPECT_EQ(box->Name(), "سكر");
    EXPECT_EQ(box->Unity(), "Box");
    EXPECT_EQ(box->Category(), "فاخر");
    EXPECT_EQ(box->Variety(), "أحمر");
    EXPECT_EQ(box->Price(), stctest::WriterMoney("45.5"));
    EXPECT_EQ(box->Note(), "عبوة كرتون");
    EXPECT_EQ(box->Qnt(), Currency());

    // The same group again: the same chips, their quantities kept.
    box->SetQnt(Currency(3));
    chips->SetGroupID(1);
    // Comparing addresses shows that the very chip object survived. The quantity 3 lives on that
    // object and not in the database, so it would not come back with freshly read chips.
    EXPECT_EQ(chips->FindMatTag(BoxBarcode), box);
    EXPECT_EQ(box->Qnt(), Currency(3));

    // Group 2 holds one barcode that group 1 holds too. Groups 1 and 2 therefore give 2 + 1 = 3
    // entries but two different codes, and group 0 adds the loose barcode, which neither of them
    // lists.
    chips->SetGroupID(2);
    EXPECT_EQ(stgCodes(*chips), (std::vector<std::string>{PieceBarcode}));
    chips->SetGroupID(0);
    EXPECT_EQ(stgCodes(*chips), (std::vector<std::string>{BoxBarcode, PieceBarcode, LooseBarcode}))
        << "every barcode once, though one is in two groups";
}

TEST_F(TstcDBCtrlsTagsTest, TheChipsArePicturedInBothDirections) {
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        auto* form = TprmForm::CreateModal<TstcForm>();
        form->SetClientSize(560, 300);
        form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        auto owned = rtl::New<TstcMatItemsTags>();
        TstcMatItemsTags& chips = *owned;
        chips.SetParent(form);
        chips.SetBiDiMode(form->BiDiMode());
        // A margin of 8 is left on every side of the client area: 560 - 2 * 8 = 544 wide and 300 -
        // 2 * 8 = 284 high.
        chips.SetBounds(8, 8, 544, 284);
        chips.SetTagSize(128);
        // Setting the group loads the chips, so it must come before FindMatTag, whose result is
        // used without a null check.
        chips.SetGroupID(0);
        chips.FindMatTag(BoxBarcode)->SetQnt(Currency(2));
        form->Show();
        // Work queued by showing the form is run first, so that the picture and the layout check
        // see the finished control.
        prmdbformtest::Drain();
        const QImage image = chips.Widget()->grab().toImage();
        vqetest::SavePicture(image, Dir, std::string("stock-stcmatitemstags-") + (rtl ? "rtl" : "ltr") + ".png");
        // A chip's information area is painted over its background.
        EXPECT_FALSE(image.isNull());
        kvtest::ExpectLaidOut(*chips.Widget(), rtl);
        // The box's chip shows its category, read from the database.
        EXPECT_EQ(chips.FindMatTag(BoxBarcode)->Category(), "فاخر");
        // The handle in "owned" outlives the form within this pass of the loop. The control is
        // taken off the form first, so that freeing the form does not involve a child which that
        // handle still releases.
        chips.SetParent(nullptr);
        Application()->FreeForm(form);
    }
}
