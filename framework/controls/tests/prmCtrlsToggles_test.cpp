/*
 * Checks the controls that hold a state rather than free text: check boxes, radio buttons,
 * progress bars, and a type control that shows a value and opens an editor suited to its type.
 * Most tests call the mouse and key handlers directly and then read the state, so no window system
 * is needed. Painting is checked by grabbing the control into an image and looking at pixels. Real
 * focus can't be had that way, so the focus test skips itself outside X and a second test runs it
 * again under Xvfb.
 */
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/controls/tests/prmCtrlsPictures.h"
#include "framework/controls/tests/prmCtrlsWindowSystem.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>

#include <memory>

using namespace tkKeys;

namespace {

class PrmCtrlsToggles : public ::testing::Test {
protected:
    // The application object must exist before a test creates its first control, as Qt widgets
    // can't be built without one.
    void SetUp() override { tkForms::EnsureApplication(); }
};

// The columns of an image that hold a pixel darker than mid grey.
std::pair<int, int> DarkColumns(const QImage& Image) {
    // With no dark pixel the result is first = width and last = -1. The caller detects an empty
    // picture by first being greater than last, so these start values matter.
    int first = Image.width(), last = -1;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (qGray(Image.pixel(x, y)) < 0x80) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(PrmCtrlsToggles, AReadOnlyCheckBoxClicksWithoutChange) {
    TprmCheckBox box;
    int clicks = 0, changes = 0;
    box.OnClick = [&] { ++clicks; };
    box.OnChange = [&] { ++changes; };
    EXPECT_EQ(box.Width(), 180);
    EXPECT_EQ(box.Height(), 23);

    // Pressing only marks the box; the state changes on release. That leaves room to cancel by
    // moving away before letting go.
    box.MouseDown(mbLeft, {ssLeft}, 5, 5);
    EXPECT_TRUE(box.Marked());
    box.MouseUp(mbLeft, {}, 5, 5);
    EXPECT_FALSE(box.Marked());
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(changes, 1);

    box.SetReadOnly(true);
    box.MouseDown(mbLeft, {ssLeft}, 5, 5);
    box.MouseUp(mbLeft, {}, 5, 5);
    EXPECT_TRUE(box.Checked());
    // A read-only box still reports the click, so OnClick goes from 1 to 2, but the state and the
    // count of changes stay.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(changes, 1);

    // Space toggles too; a release outside the box does not.
    box.SetReadOnly(false);
    Word space = VkSpace;
    box.KeyDown(space, {});
    EXPECT_TRUE(box.Marked());
    box.KeyUp(space, {});
    EXPECT_FALSE(box.Checked());
    box.MouseDown(mbLeft, {ssLeft}, 5, 5);
    // The box is 180 wide, so x = 500 is well outside. The mark goes off while the button is still
    // held, and the release there toggles nothing.
    box.MouseMove({ssLeft}, 500, 5);
    EXPECT_FALSE(box.Marked());
    box.MouseUp(mbLeft, {}, 500, 5);
    EXPECT_FALSE(box.Checked());
    // The two changes are the first click and the space key; neither the read-only click nor the
    // cancelled one adds to them.
    EXPECT_EQ(changes, 2);
}

TEST_F(PrmCtrlsToggles, CheckBoxesGatherThreeValues) {
    TprmCheckBox box;
    box.SetName("Paid");
    box.SetCaption("مدفوع");
    box.SetChecked(true);
    auto params = prmClasses::MakeParams();
    // One call stores the state under the name, its text under the name with _Text, and the
    // caption with _Caption. The text is the English "True" even with an Arabic caption.
    box.GatherParams(params);
    EXPECT_TRUE(params->GetParam("Paid")->GetAsBoolean());
    EXPECT_EQ(params->GetParam("Paid_Text")->GetAsString(), "True");
    EXPECT_EQ(params->GetParam("Paid_Caption")->GetAsString(), "مدفوع");
}

TEST_F(PrmCtrlsToggles, RadioGroupsArePerParentAndGroup) {
    TprmCustomControl panelA, panelB;
    TprmRadioButton a1, a2, a3, b1;
    a1.SetParent(&panelA);
    a2.SetParent(&panelA);
    a3.SetParent(&panelA);
    a3.SetGroupIndex(2);
    b1.SetParent(&panelB);
    // Checking a2 unchecks a1, since they share a parent and group. a3 has the same parent but
    // group 2, and b1 the same group but another parent, so both stay checked through everything
    // that follows.
    for (auto* r : {&a1, &a2, &a3, &b1})
        r->SetChecked(true);
    a2.SetChecked(true);
    a1.MouseDown(mbLeft, {ssLeft}, 3, 3);
    a1.MouseUp(mbLeft, {}, 3, 3);
    EXPECT_TRUE(a1.Checked());
    EXPECT_FALSE(a2.Checked());
    EXPECT_TRUE(a3.Checked());
    EXPECT_TRUE(b1.Checked());
    // The tab stop moves with the check, so the Tab key reaches a group at its checked button.
    EXPECT_TRUE(a1.TabStop());
    EXPECT_FALSE(a2.TabStop());
    EXPECT_EQ(a1.Width(), 113);
    EXPECT_EQ(a1.Height(), 17);
    a1.SetParent(nullptr);
    a2.SetParent(nullptr);
    a3.SetParent(nullptr);
    b1.SetParent(nullptr);
}

TEST_F(PrmCtrlsToggles, BoxesStandAtTheLeadingEdge) {
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        SCOPED_TRACE(mode);
        TprmCheckBox box;
        box.SetBiDiMode(mode);
        // Without a caption only the box and its mark can supply dark pixels, so the columns found
        // are those of the box.
        box.SetCaption("");
        box.SetChecked(true);
        const auto [first, last] = DarkColumns(box.Grab().convertToFormat(QImage::Format_RGB32));
        ASSERT_LE(first, last);
        // The box must fit in the 17 columns at the leading side: 0 to 16 from left to right, and
        // 163 to 179 of a 180 wide control from right to left.
        if (mode == bdLeftToRight)
            EXPECT_LT(last, 17);
        else
            EXPECT_GT(first, box.Width() - 18);
    }
}

struct TProgressCase {
    Integer Max, Position;
    const char* Text;
};

TEST_F(PrmCtrlsToggles, ProgressShowsRoundedPercentages) {
    // Halves round to the even number: 1 of 8 is 12.5 and shows 12, while 3 of 8 is 37.5 and shows
    // 38. At position 0 there is no text at all, not "0 %".
    const TProgressCase cases[] = {{3, 1, "33 %"}, {3, 2, "67 %"}, {8, 1, "12 %"}, {8, 3, "38 %"}, {8, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        auto bar = rtl::New<TprmProgressBar>();
        bar->SetShowProgress(true);
        bar->SetMax(c.Max);
        bar->SetPosition(c.Position);
        EXPECT_EQ(bar->ProgressText(), c.Text);
    }
}

TEST_F(PrmCtrlsToggles, ProgressClampsAndRefusesAnEmptyRange) {
    auto bar = rtl::New<TprmProgressBar>();
    EXPECT_EQ(bar->Width(), 150);
    // The default range is 0 to 100, so 150 is cut to 100 rather than refused.
    bar->SetPosition(150);
    EXPECT_EQ(bar->Position(), 100);
    // Limits behave differently from positions: a maximum equal to the minimum, or a minimum equal
    // to the maximum, is ignored and the old limit stays. This keeps the range from becoming zero,
    // which the percentage and width divide by.
    bar->SetMax(0);
    EXPECT_EQ(bar->Max(), 100);
    bar->SetMin(100);
    EXPECT_EQ(bar->Min(), 0);
    bar->SetMin(10);
    bar->Reset();
    EXPECT_EQ(bar->Position(), 10);
    bar->SetPosition(55);
    // Position 55 in the range 10 to 100 is 45 of 90, so half of the client width is painted. The
    // minimum has to be subtracted from both numbers.
    EXPECT_EQ(bar->ProgressWidth(), tkGraphics::MulDiv(bar->ClientWidth(), 45, 90));
    bar->StepIt();
    EXPECT_EQ(bar->Position(), 56);
    // 56 less 100 would be -44, which is raised to the minimum of 10.
    bar->StepBy(-100);
    EXPECT_EQ(bar->Position(), 10);

    // Navy over the painted width, the control's grey after it, the
    // secondary bar red along the bottom.
    bar->SetPosition(55);
    // At the maximum the secondary bar spans the full width, so its red is found at the right edge
    // too, where the main bar at half width leaves grey above it.
    bar->SetSubPosition(100);
    const QImage image = bar->Grab().convertToFormat(QImage::Format_RGB32);
    const TRect c = bar->ClientRectInWindow();
    EXPECT_EQ(image.pixel(c.Left + 2, c.Top + 1), qRgb(0, 0, 0x80));
    EXPECT_EQ(image.pixel(c.Right - 2, c.Top + 1), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(image.pixel(c.Right - 2, c.Bottom - 1), qRgb(0xFF, 0, 0));
}

TEST_F(PrmCtrlsToggles, AnEmptyBooleanTypeControlIsUnchecked) {
    auto control = rtl::New<TprmTypeControl>();
    // Type 1 makes the control a Boolean one. Its value has not been set yet, and that must read
    // as false.
    control->SetprmType(1);
    EXPECT_FALSE(control->AsBoolean());
    const auto unchecked = control->Grab();
    control->SetAsBoolean(true);
    EXPECT_EQ(control->AsString(), "True");
    EXPECT_TRUE(control->AsBoolean());
    // The two pictures must differ, which shows that the new value is painted and not just stored.
    EXPECT_NE(unchecked, control->Grab());
    // Text that is no Boolean reads as false instead of raising an error.
    control->SetValue("not a Boolean");
    EXPECT_FALSE(control->AsBoolean());
}

TEST_F(PrmCtrlsToggles, TheTypeControlEditsThroughAnEditorItFrees) {
    struct TCase {
        Integer Type;
        const char* ClassName;
    };
    // Types 0 and 2 share the plain edit, and type 7 has no editor, so ShowEdit leaves the pointer
    // null for it.
    const TCase cases[] = {{0, "TprmEdit"}, {2, "TprmEdit"}, {3, "TprmDateEdit"}, {1, "TprmCheckBox"}, {7, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        auto control = rtl::New<TprmTypeControl>();
        control->SetprmType(c.Type);
        control->SetValue(c.Type == 1 ? "False" : "12-03-2026");
        control->ShowEdit();
        if (!*c.ClassName) {
            EXPECT_EQ(control->EditControl(), nullptr);
            continue;
        }
        ASSERT_NE(control->EditControl(), nullptr);
        EXPECT_EQ(control->EditControl()->ClassName(), c.ClassName);
        // The check box is tried first, and the cast to TEdit then covers both the plain and the
        // date edit.
        if (auto* box = dynamic_cast<TprmCheckBox*>(control->EditControl()))
            box->SetChecked(true);
        else if (auto* edit = dynamic_cast<TEdit*>(control->EditControl()))
            edit->SetText("15-03-2026");
        // FreeEdit first takes the editor's value into the control and then destroys the editor.
        // The new value differs from the one set at the start, so finding it below proves the
        // transfer. Pointers to the editor are dead from here on.
        control->FreeEdit();
        EXPECT_EQ(control->EditControl(), nullptr);
        EXPECT_EQ(control->AsString(), c.Type == 1 ? "True" : "15-03-2026");
    }
}

TEST_F(PrmCtrlsToggles, OnXTheTypeControlEditsOnlyWhileFocused) {
    // On other platforms the test skips rather than fails, as activation and focus are only relied
    // on under X.
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server (run by PrmCtrlsToggles.TypeControlFocusUnderXvfb)";
    TprmCustomControl window;
    window.SetBounds(40, 40, 300, 80);
    auto control = rtl::New<TprmTypeControl>();
    control->SetParent(&window);
    control->SetBounds(10, 10, 200, 23);
    control->SetValue("قديم");
    auto other = rtl::New<TprmTypeControl>();
    other->SetParent(&window);
    other->SetprmType(9); // no editor: it only takes the focus
    other->SetBounds(10, 40, 200, 23);
    window.SetVisible(true);
    window.Widget()->activateWindow();
    // Activation is granted by the window system some time after the request, so the focus must
    // not be set before it has arrived.
    ASSERT_TRUE(prmCtrlsWindowSystem::WaitFor([&] { return QApplication::activeWindow() == window.Widget(); }));
    control->SetFocus();
    // Focusing the control creates the editor and hands the focus on to it. The pointer is tested
    // first because the editor may not exist during the first rounds.
    ASSERT_TRUE(
        prmCtrlsWindowSystem::WaitFor([&] { return control->EditControl() && control->EditControl()->Focused(); }));
    auto* edit = dynamic_cast<TEdit*>(control->EditControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), "قديم");
    edit->SetText("جديد");
    // Losing the focus stores the text and frees the editor, so edit must not be used after this
    // line.
    other->SetFocus();
    ASSERT_TRUE(prmCtrlsWindowSystem::WaitFor([&] { return control->EditControl() == nullptr; }));
    EXPECT_EQ(control->AsString(), "جديد");
    other->SetParent(nullptr);
    control->SetParent(nullptr);
}

TEST_F(PrmCtrlsToggles, TypeControlFocusUnderXvfb) {
    // The name must match the test above exactly, so renaming that one means changing it here and
    // in its skip message. The helper demands one passed test and no skip, so a run that matched
    // nothing would fail.
    prmCtrlsWindowSystem::ExpectPassesUnderXvfb("PrmCtrlsToggles.OnXTheTypeControlEditsOnlyWhileFocused");
}

TEST_F(PrmCtrlsToggles, PicturesInBothDirections) {
    // Kept outside the loop so that one sheet collects five pictures for each direction, ten in
    // all.
    std::vector<QImage> images;
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        const bool arabic = mode == bdRightToLeft;
        TprmCheckBox box;
        box.SetBiDiMode(mode);
        box.SetCaption(arabic ? "مدفوع" : "Paid");
        box.SetChecked(true);
        TprmRadioButton radio;
        radio.SetBiDiMode(mode);
        radio.SetBounds(0, 0, 180, 17);
        radio.SetCaption(arabic ? "نقدا" : "&Cash");
        radio.SetChecked(true);
        // The bar is given no direction, so both passes picture it with the same settings: 2 of 3,
        // with its percentage shown.
        auto bar = rtl::New<TprmProgressBar>();
        bar->SetShowProgress(true);
        bar->SetMax(3);
        bar->SetPosition(2);
        bar->SetSubPosition(40);
        auto type = rtl::New<TprmTypeControl>();
        type->SetBiDiMode(mode);
        type->SetLabelText(arabic ? "الاسم" : "Name");
        type->SetValue(arabic ? "شركة النور للتجارة" : "Al Noor Trading");
        auto flag = rtl::New<TprmTypeControl>();
        flag->SetBiDiMode(mode);
        flag->SetprmType(1);
        flag->SetLabelText(arabic ? "نشط" : "Active");
        flag->SetAsBoolean(true);
        // The layout is checked on the live widgets, inside the loop, since box and radio are gone
        // when the pass ends and only their pictures remain.
        kvtest::ExpectLaidOut(*box.Widget(), arabic);
        kvtest::ExpectLaidOut(*radio.Widget(), arabic);
        kvtest::ExpectShownText(QString::fromStdString(box.Caption()), "the check box");
        for (const QImage& image : {box.Grab(), radio.Grab(), bar->Grab(), type->Grab(), flag->Grab()})
            images.push_back(image);
    }
    EXPECT_TRUE(!images.empty());
    prmCtrlsPictures::Save("toggles", prmCtrlsPictures::Stack(images));
}

} // namespace
