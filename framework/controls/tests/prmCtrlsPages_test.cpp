/*
 * Exercises a tabbed page control through its items, page methods, keys and mouse presses, then
 * reads back the page index, the active page, the tab rectangles and the painted pixels. Each test
 * starts with four pages the control made itself; some also hand it an edit to adopt as a page.
 * Positions in Items() count every page, but PageIndex counts the visible ones only, so the two
 * differ once a page is hidden. Changes counts the page change events.
 */
#include "framework/controls/prmCtrlsPages.h"
#include "framework/controls/tests/prmCtrlsPictures.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

using namespace tkKeys;

namespace {

class PrmCtrlsPages : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        Pages = rtl::New<TprmPageControl>();
        // The name comes before the pages are added, because their names are built from it, as in
        // "Pages1Page3".
        Pages->SetName("Pages1");
        for (int i = 0; i < 4; ++i)
            Pages->Items().Add();
        // Connected last, so adding the four pages does not count as a change.
        Pages->OnPageChanged = [this](TprmPageControl*, TWinControl*, TWinControl*) { ++Changes; };
    }
    std::unique_ptr<TprmPageControl> Pages;
    int Changes = 0;
};

TEST_F(PrmCtrlsPages, ItemsAreNamedAndCaptionedByTheirIndex) {
    ASSERT_EQ(Pages->Items().Count(), 4);
    TprmPageItem* item = Pages->Items().Items(3);
    EXPECT_EQ(item->Caption(), "Page [3]");
    EXPECT_EQ(item->Name(), "Pages1Page3");
    EXPECT_EQ(item->Page()->Name(), "Pages1Page3");
    EXPECT_EQ(item->Page()->ClassName(), "TprmPage");
    EXPECT_EQ(item->ImageIndex(), -1);
    EXPECT_EQ(Pages->PageIndex(), 0);
    EXPECT_EQ(Pages->Items().Find("Pages1Page2"), Pages->Items().Items(2));
    // The search by name is case-sensitive, and a name that is not found gives null.
    EXPECT_EQ(Pages->Items().Find("pages1page2"), nullptr);
    // Only the shown page is visible.
    EXPECT_TRUE(Pages->PageFromIndex(0)->Visible());
    EXPECT_FALSE(Pages->PageFromIndex(1)->Visible());
}

TEST_F(PrmCtrlsPages, HidingTheShownPageShowsTheOneNowAtItsIndex) {
    Pages->SetPageIndex(1);
    Pages->SetPageVisible("Pages1Page1", false);
    EXPECT_EQ(Pages->PageIndex(), 1);
    // With item 1 hidden, the visible pages are items 0, 2 and 3, so index 1 now means item 2.
    EXPECT_EQ(Pages->ActivePage(), Pages->Items().Items(2)->Page());
    EXPECT_FALSE(Pages->GetPageVisible("Pages1Page1"));
    // The last page hidden: the new last one is shown.
    Pages->SetPageIndex(2);
    EXPECT_EQ(Pages->ActivePage(), Pages->Items().Items(3)->Page());
    Pages->SetPageVisible("Pages1Page3", false);
    // Items 0 and 2 are left, so index 2 no longer exists and the control falls back to 1, the new
    // last one.
    EXPECT_EQ(Pages->PageIndex(), 1);
    EXPECT_EQ(Pages->ActivePage(), Pages->Items().Items(2)->Page());
    // An unknown name reads as not visible.
    EXPECT_FALSE(Pages->GetPageVisible("no such page"));
}

TEST_F(PrmCtrlsPages, PriorAndNextStopAtTheEndsCtrlTabWraps) {
    Pages->PriorPage();
    EXPECT_EQ(Pages->PageIndex(), 0);
    Pages->SetPageIndex(3);
    // Taken after the move to page 3, so the later comparison shows that NextPage on the last page
    // fires no event.
    const int changes = Changes;
    Pages->NextPage();
    EXPECT_EQ(Pages->PageIndex(), 3);
    EXPECT_EQ(Changes, changes);
    Word tab = VkTab;
    Pages->KeyDown(tab, {ssCtrl});
    EXPECT_EQ(Pages->PageIndex(), 0);
    // KeyDown takes the key by reference and sets it to 0 once it has used it, which is why tab is
    // filled again before the second press.
    EXPECT_EQ(tab, 0);
    tab = VkTab;
    Pages->KeyDown(tab, {ssCtrl, ssShift});
    EXPECT_EQ(Pages->PageIndex(), 3);
    // Beyond the items: reduced to the last item first.
    Pages->SetPageIndex(1);
    // Starting from page 1 makes the result telling: an ignored call would leave 1, while 99 is
    // reduced to 3.
    Pages->SetPageIndex(99);
    EXPECT_EQ(Pages->PageIndex(), 3);
}

TEST_F(PrmCtrlsPages, AVetoKeepsThePageAndSetActivePageIsSilent) {
    int asked = 0;
    Pages->OnSelectPage = [&](TprmPageControl*, TWinControl* OldPage, TWinControl* NewPage, bool& CanSelect) {
        ++asked;
        EXPECT_EQ(OldPage, Pages->PageFromIndex(0));
        EXPECT_EQ(NewPage, Pages->PageFromIndex(2));
        CanSelect = false;
    };
    const int changes = Changes;
    // The handler refuses, so the call returns false, the index stays 0 and no change event
    // follows.
    EXPECT_FALSE(Pages->SelectPage(2, false));
    EXPECT_EQ(Pages->PageIndex(), 0);
    EXPECT_EQ(Changes, changes);
    EXPECT_EQ(asked, 1);
    Pages->SetActivePage(Pages->PageFromIndex(2));
    // SetActivePage does not ask OnSelectPage, so even a handler that refuses cannot stop it.
    // OnPageChanged still fires, once.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Pages->PageIndex(), 2);
    EXPECT_EQ(Changes, changes + 1);
}

TEST_F(PrmCtrlsPages, ClearFreesEveryPageAdoptedOrNot) {
    auto edit = std::make_unique<TEdit>();
    edit->SetName("Notes");
    edit->SetText("ملاحظات");
    // A QPointer turns null when its widget is destroyed. It is taken before the move, because
    // edit is empty afterwards.
    QPointer<QWidget> adopted = edit->Widget();
    TprmPageItem* item = Pages->Items().AddControl(std::move(edit));
    ASSERT_NE(item, nullptr);
    // An adopted control names its item "Page_" plus its own name, and its text becomes the
    // caption.
    EXPECT_EQ(item->Name(), "Page_Notes");
    EXPECT_EQ(item->Caption(), "ملاحظات");
    EXPECT_EQ(Pages->Items().AddControl(nullptr), nullptr);
    QPointer<QWidget> own = Pages->Items().Items(0)->Page()->Widget();
    Pages->Clear();
    EXPECT_EQ(Pages->Items().Count(), 0);
    EXPECT_TRUE(adopted.isNull());
    EXPECT_TRUE(own.isNull());
    EXPECT_EQ(Pages->ActivePage(), nullptr);
}

TEST_F(PrmCtrlsPages, ExtractControlHandsThePageBack) {
    auto edit = std::make_unique<TEdit>();
    edit->SetName("Extra");
    // Kept as a plain pointer because the control goes to the page list, which owns it until
    // ExtractControl.
    TWinControl* raw = edit.get();
    Pages->Items().AddControl(std::move(edit));
    Pages->SetActivePage(raw);
    EXPECT_EQ(Pages->PageIndex(), 4);
    // Ownership returns to the caller and the control is not freed. The shown page was the last,
    // at index 4, so the index drops to 3.
    std::unique_ptr<TWinControl> back = Pages->Items().ExtractControl(raw);
    EXPECT_EQ(back.get(), raw);
    EXPECT_EQ(Pages->Items().Count(), 4);
    EXPECT_EQ(Pages->PageIndex(), 3);
    // The control is still alive in back, but it is no longer one of the pages, so a second call
    // gives null.
    EXPECT_EQ(Pages->Items().ExtractControl(raw), nullptr);
}

TEST_F(PrmCtrlsPages, AFarTabScrollsInShortOfTheButtons) {
    Pages->SetBounds(0, 0, 250, 150);
    for (int i = 0; i < 4; ++i)
        Pages->Items().Items(i)->SetCaption("صفحة طويلة جدا " + std::to_string(i));
    // Four tabs of at least 90 need 360 pixels, more than the 250 available, so the strip has to
    // scroll.
    Pages->SetMinPageWidth(90);
    EXPECT_TRUE(Pages->CanScrollNext());
    Pages->SetPageIndex(3);
    EXPECT_GT(Pages->FirstPage(), 0);
    const TRect tab = Pages->GetTabRect(3);
    // Choosing page 3 scrolls the strip until its tab ends before the last 40 pixels, which are
    // left to the buttons.
    EXPECT_LE(tab.Right, Pages->ClientWidth() - 40);
    // One tab fewer would not do.
    Pages->SetFirstPage(Pages->FirstPage() - 1);
    // One step back pushes the tab into those 40 pixels, so the scroll went no further than
    // needed.
    EXPECT_GT(Pages->GetTabRect(3).Right, Pages->ClientWidth() - 40);

    // Right to left the strip is mirrored: tab 0 at the right edge.
    Pages->SetPageIndex(0);
    Pages->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(Pages->GetTabRect(0).Right, Pages->TabsRect().Right);
    EXPECT_EQ(Pages->GetControlTabRect().Left, Pages->TabsRect().Left);
}

TEST_F(PrmCtrlsPages, TabsAndArrowsAnswerPresses) {
    const TRect tab2 = Pages->GetTabRect(2);
    Pages->MouseDown(mbLeft, {ssLeft}, tab2.Left + 4, tab2.Top + 4);
    EXPECT_EQ(Pages->PageIndex(), 2);
    const TRect next = Pages->NextArrowRect();
    // One pixel inside the arrow's corner is enough for the hit test to report the arrow and not a
    // tab.
    EXPECT_EQ(Pages->TabHitTest(next.Left + 1, next.Top + 1), PageNextHitCode);
    Pages->MouseDown(mbLeft, {ssLeft}, next.Left + 1, next.Top + 1);
    // A press on an arrow moves the shown page by one, here from 2 to 3.
    EXPECT_EQ(Pages->PageIndex(), 3);
    const TRect prior = Pages->PriorArrowRect();
    Pages->MouseDown(mbLeft, {ssLeft}, prior.Left + 1, prior.Top + 1);
    EXPECT_EQ(Pages->PageIndex(), 2);

    // The shown tab's edge is $EB6325 (R 25, G 63, B EB).
    const QImage image = Pages->Grab().convertToFormat(QImage::Format_RGB32);
    const TRect c = Pages->ClientRectInWindow();
    const TRect shown = Pages->GetTabRect(2);
    // Tab rectangles are relative to the client area while the picture shows the whole window, so
    // the client origin is added.
    EXPECT_EQ(image.pixel(c.Left + shown.Left + 1, c.Top + shown.Top + 4), qRgb(0x25, 0x63, 0xEB));
}

TEST_F(PrmCtrlsPages, UpdatingHoldsTheShownPageBack) {
    Pages->SetPageIndex(2);
    // The page is remembered by pointer, because moving its item from position 2 to 0 changes the
    // index but must not change the page shown.
    TWinControl* shown = Pages->ActivePage();
    // The item of the shown page moves first: its page stays shown.
    Pages->Items().Items(2)->SetIndex(0);
    EXPECT_EQ(Pages->PageIndex(), 0);
    EXPECT_EQ(Pages->ActivePage(), shown);
    Pages->BeginUpdate();
    TprmPageItem* added = Pages->Items().Add();
    EXPECT_FALSE(added->Page()->Visible());
    // Chosen while updates are held; the new page has to be the visible one, and the old one
    // hidden, once EndUpdate has run.
    Pages->SetPageIndex(4);
    Pages->EndUpdate();
    EXPECT_EQ(Pages->Items().Count(), 5);
    EXPECT_EQ(Pages->ActivePage(), added->Page());
    EXPECT_TRUE(added->Page()->Visible());
    EXPECT_FALSE(shown->Visible());
    EXPECT_EQ(added->Caption(), "Page [4]");
}

TEST_F(PrmCtrlsPages, PagesRoundTripThroughObjectText) {
    auto notes = std::make_unique<TEdit>();
    notes->SetName("Notes");
    Pages->Items().AddControl(std::move(notes));
    const std::string text = Pages->PagesText();
    EXPECT_NE(text.find("Page = 'Pages1Page2';"), std::string::npos) << text;
    EXPECT_NE(text.find("Page = 'Notes';"), std::string::npos) << text;

    // A second control whose items hold the same pages in another order.
    auto other = rtl::New<TprmPageControl>();
    // The same name as the first control gives its pages the same names, and the text refers to
    // pages by name.
    other->SetName("Pages1");
    for (int i = 0; i < 4; ++i)
        other->Items().Add();
    auto back = std::make_unique<TEdit>();
    back->SetName("Notes");
    other->Items().AddControl(std::move(back));
    // These two calls swap the names of the first and last page, so the order differs from the
    // saved one and must be put right by the load.
    other->Items().Items(0)->Page()->SetName("Notes");
    other->Items().Items(4)->Page()->SetName("Pages1Page0");
    other->SetPagesText(text);
    // SetPagesText only stores the five entries in the wrapper. Loaded then applies them, which
    // restores the order, and empties the wrapper.
    EXPECT_EQ(other->Wrapper().Count(), 5);
    other->Loaded();
    EXPECT_EQ(other->Wrapper().Count(), 0);
    for (Integer i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(other->Items().Items(i)->Page()->Name(), Pages->Items().Items(i)->Page()->Name());
    }
    EXPECT_EQ(other->PageIndex(), 0);
}

TEST_F(PrmCtrlsPages, PicturesInBothDirections) {
    const char* captions[] = {"العميل", "الفواتير", "المدفوعات", "ملاحظات"};
    for (int i = 0; i < 4; ++i)
        Pages->Items().Items(i)->SetCaption(captions[i]);
    Pages->SetBounds(0, 0, 320, 150);
    Pages->SetPageIndex(1);
    const QImage ltr = Pages->Grab();
    Pages->SetBiDiMode(bdRightToLeft);
    const QImage rtl = Pages->Grab();
    kvtest::ExpectLaidOut(*Pages->Widget(), true);
    kvtest::ExpectShownText(QString::fromStdString(Pages->Items().Items(Pages->PageIndex())->Caption()), "the shown tab");
    prmCtrlsPictures::Save("pages", prmCtrlsPictures::Stack({ltr, rtl}));
    // Mirrored: the shown tab's edge sits where the mirrored rectangle says.
    const TRect c = Pages->ClientRectInWindow();
    const TRect shown = Pages->GetTabRect(1);
    // The mirror image of a point at Left + 1: Right lies one pixel past the tab, so Right - 2 is
    // the second pixel from that edge.
    EXPECT_EQ(rtl.convertToFormat(QImage::Format_RGB32).pixel(c.Left + shown.Right - 2, c.Top + shown.Top + 4),
              qRgb(0x25, 0x63, 0xEB));
}

} // namespace
