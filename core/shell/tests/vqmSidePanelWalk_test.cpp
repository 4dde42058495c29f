// The side column of the screens a new user opens first, in the client as he
// meets it, in this process: the firm database made as the client's first
// start makes it, the client's whole start-up with the plug-ins beside the
// program, the log-in dialog and the main window, in Arabic (right to left)
// and in English (left to right). From the menu bar the receipt notice
// ("محاسبة" > "سندات القيد" > "اشعارات" > "سند قبض") and the users card
// ("عام" > "بطاقات" > "المستخدمين") open; on each, every control the side
// column shows (the record navigator, the record buttons, the group headings
// and the links, the Close button) lies wholly inside the part of the column
// the window shows, and each heading's text fits its width. The screens'
// pictures go to $KV_PNG_DIR when it is set.
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/controls/prmCtrls.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmTextUtils.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TSidePanelCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    std::vector<std::string> Voucher; // the receipt notice's entry, caption by caption
    std::vector<std::string> Users;   // the users card's
};

// The entry reached from the bar's items by the captions in order.
TTBCustomItem* EntryByCaptions(TTBCustomItem& vItems, const std::vector<std::string>& vCaptions) {
    TTBCustomItem* item = &vItems;
    for (const std::string& caption : vCaptions) {
        TTBCustomItem* next = nullptr;
        for (Integer i = 0; i < item->Count() && next == nullptr; ++i)
            if (prmTextUtils::CaptionText(item->Items(i)->Caption()) == caption) next = item->Items(i);
        if (next == nullptr) return nullptr;
        item = next;
    }
    return item;
}

// vWidget's rectangle on the screen.
QRect ScreenRect(const QWidget& vWidget) {
    return {vWidget.mapToGlobal(QPoint(0, 0)), vWidget.size()};
}

// The part of vWidget its window shows: its rectangle cut by each of its parents'.
QRect ShownRect(const QWidget& vWidget) {
    QRect shown = ScreenRect(vWidget);
    for (const QWidget* parent = vWidget.parentWidget(); parent != nullptr; parent = parent->parentWidget())
        shown &= ScreenRect(*parent);
    return shown;
}

std::string Describe(const QRect& vRect) {
    return "(" + std::to_string(vRect.left()) + ", " + std::to_string(vRect.top()) + ") to (" +
           std::to_string(vRect.right()) + ", " + std::to_string(vRect.bottom()) + ")";
}

// The first and last columns of vWidget's picture where its rows above
// vBelow differ from the background (its top left pixel); -1 when none.
struct TInkColumns {
    int First = -1, Last = -1;
};
TInkColumns InkColumns(QWidget& vWidget, int vBelow) {
    const QImage image = vWidget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    TInkColumns ink;
    if (image.isNull()) return ink;
    // The grab is in device pixels.
    const double scale = double(image.width()) / std::max(1, vWidget.width());
    const QRgb background = image.pixel(0, 0);
    const auto differs = [background](QRgb vPixel) {
        return std::abs(qRed(vPixel) - qRed(background)) + std::abs(qGreen(vPixel) - qGreen(background)) +
                   std::abs(qBlue(vPixel) - qBlue(background)) >
               60;
    };
    const int rows = std::min(image.height(), int(vBelow * scale));
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < rows; ++y)
            if (differs(image.pixel(x, y))) {
                if (ink.First < 0) ink.First = int(x / scale);
                ink.Last = int(x / scale);
                break;
            }
    return ink;
}

std::string NameOf(const TControl& vControl) {
    if (auto* link = dynamic_cast<const TToolLink*>(&vControl)) return "link \"" + link->Caption() + "\"";
    if (auto* label = dynamic_cast<const TTBXLabel*>(&vControl)) return "heading \"" + label->Caption() + "\"";
    if (auto* button = dynamic_cast<const TprmButton*>(&vControl)) return "button \"" + button->Caption() + "\"";
    return vControl.ClassName() + " " + vControl.Name();
}

// What the side column of vForm shows: each visible control in it lies across
// the column's shown part (a link the page scrolled out of its height aside,
// only its width is held), and each heading's text fits inside its margins.
void ExpectSideColumnWhole(TprmForm& vForm) {
    SCOPED_TRACE(vForm.ClassName());
    TprmPanel* panel = vForm.SideControlsPanel();
    ASSERT_NE(panel, nullptr) << "the screen has its side column";
    const QRect column = ShownRect(*panel->Widget());
    ASSERT_FALSE(column.isEmpty());
    size_t seen = 0, headings = 0;
    prmCtrls::WalkControlsPostOrder(panel, [&](TControl* Control) {
        if (Control == panel || Control->Widget() == nullptr || !Control->Widget()->isVisible()) return;
        const QRect rect = ScreenRect(*Control->Widget());
        if (rect.isEmpty()) return;
        ++seen;
        SCOPED_TRACE(NameOf(*Control) + " at " + Describe(rect) + ", the column shows " + Describe(column));
        EXPECT_GE(rect.left(), column.left()) << "its left side shows";
        EXPECT_LE(rect.right(), column.right()) << "its right side shows";
        if (dynamic_cast<TToolLink*>(Control) == nullptr) {
            EXPECT_GE(rect.top(), column.top()) << "its top shows";
            EXPECT_LE(rect.bottom(), column.bottom()) << "its bottom shows";
        }
        if (auto* label = dynamic_cast<TTBXLabel*>(Control); label != nullptr && !label->Caption().empty()) {
            ++headings;
            const QFontMetrics metrics(label->Font().ToQFont());
            const Integer text =
                metrics.horizontalAdvance(QString::fromStdString(prmTextUtils::CaptionText(label->Caption())));
            const TTBXMargins margins = label->TextMargins();
            EXPECT_LE(text + margins.Left + margins.Right, label->Width()) << "the heading's text fits";
            const TInkColumns ink = InkColumns(*label->Widget(), label->Height() - margins.Bottom);
            ASSERT_GE(ink.First, 0) << "the heading shows its text";
            // Text that touches the column's edge reads as cut off there.
            EXPECT_GE(ink.First, 2) << "the text keeps clear of the heading's left edge";
            EXPECT_LE(ink.Last, label->Width() - 3) << "the text keeps clear of the heading's right edge";
        }
    });
    EXPECT_GE(seen, 5u) << "the navigator, the record buttons, the links and Close";
    EXPECT_GE(headings, 1u) << "the column shows its group headings";
}

class TSidePanelWalkTest : public ::testing::TestWithParam<TSidePanelCase>, protected vqetest::TClientWalk {
public:
    // The plug-ins beside the program load once, as the client's start-up
    // loads them, and what they register (the log-in seed of the documents
    // plug-in among it, which this program does not link) stays for the
    // suite's walks; it is taken back after the last.
    static void SetUpTestSuite() {
        tkForms::EnsureApplication();
        Suite = std::make_unique<vqetest::TRegisteredTakenBack>();
        prmEngines::Core()->LoadPlugins();
    }
    static void TearDownTestSuite() { Suite.reset(); }

protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartWalk("admin");
    }
    void TearDown() override { EndWalk(); }

    // Opens the screen of the entry vCaptions names from the menu bar and
    // checks its side column; false when it did not open.
    bool CheckScreen(TvqeMainForm& vMain, const std::vector<std::string>& vCaptions, const std::string& vPicture) {
        TTBCustomItem* entry = EntryByCaptions(vMain.MenuBar()->Items(), vCaptions);
        EXPECT_NE(entry, nullptr) << ::testing::PrintToString(vCaptions);
        if (entry == nullptr) return false;
        const int before = Application()->FormCount();
        entry->Click();
        vqetest::WalkSettle();
        TprmForm* screen = nullptr;
        for (int i = Application()->FormCount() - 1; i >= before && screen == nullptr; --i)
            if (auto* form = dynamic_cast<TprmForm*>(Application()->Forms(i)); form != nullptr && form->Visible())
                screen = form;
        EXPECT_NE(screen, nullptr) << "the entry opened its screen";
        if (screen == nullptr) return false;
        EXPECT_EQ(screen->UseRightToLeftAlignment(), GetParam().RightToLeft);
        ExpectSideColumnWhole(*screen);
        vqetest::SavePicture(screen->Widget()->grab().toImage(), Pictures, vPicture);
        screen->Close();
        vqetest::WalkSettle();
        return true;
    }

    static inline std::unique_ptr<vqetest::TRegisteredTakenBack> Suite;
};

} // namespace

TEST_P(TSidePanelWalkTest, TheSideColumnOfTheFirstScreensShowsWhole) {
    const TSidePanelCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    bool voucher = false, users = false;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        voucher = CheckScreen(main, c.Voucher, std::string("side-voucher-") + c.Suffix + ".png");
        users = CheckScreen(main, c.Users, std::string("side-users-") + c.Suffix + ".png");
    });
    ASSERT_TRUE(ran) << "the main window showed its menu";
    EXPECT_TRUE(voucher);
    EXPECT_TRUE(users);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TSidePanelWalkTest,
    ::testing::Values(
        TSidePanelCase{
            "", true, "rtl", {"محاسبة", "سندات القيد", "اشعارات", "سند قبض"}, {"عام", "بطاقات", "المستخدمين"}},
        TSidePanelCase{"English",
                       false,
                       "ltr",
                       {"Accounting", "Journal vouchers", "Payment notices", "Receipt"},
                       {"General", "Cards", "Users"}}),
    [](const ::testing::TestParamInfo<TSidePanelCase>& vInfo) { return std::string(vInfo.param.Suffix); });
