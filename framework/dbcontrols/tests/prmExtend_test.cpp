/*
 * Checks the forms with a side column: first the plain form with its links and buttons, then the
 * panels that stack and scroll them, last the data form whose record buttons follow the record's
 * state. Two fixtures build a form and free it again. They create it without arguments, so their
 * choices go into static settings beforehand. Direction, message boxer and form transaction are
 * shared by the whole process, so the fixtures set them before the form is made and reset them in
 * their destructors.
 */
#include "framework/dbcontrols/prmExtend.h"

#include "framework/controls/tests/prmCtrlsTestIcons.h"
#include "testing/kvPictureChecks.h"
#include "testing/kvTempDir.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/dbcontrols/prmLookupEdit.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/rtl/rtlClasses.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkMenus.h"

#include <QApplication>
#include <QMenu>

#include <filesystem>

#include <gtest/gtest.h>

using prmdbformtest::Drain;
using prmdbformtest::TAnsweringBoxer;
using prmdbformtest::TItemsDB;
using prmdbformtest::TTestField;

namespace {

constexpr Word VK_F3 = 0x72;

// The application's icons of the side column, each in its own colour,
// written once for the program and loaded again whenever the application's
// icons lack them (a test that finalises the engine frees them with it).
void LoadSideIcons() {
    // A folder of this process: test processes run side by side, and one
    // reading a file another is still writing loads a broken icon list.
    static const kvtest::TempDir dir;
    // A static local is initialised once, so the icon files are written on the first call only and
    // later calls go straight to the check below. The hue grows by 45 for each name, from 45 for
    // New to 315 for OK, so no two of the seven icons share a colour.
    static const bool written = [] {
        int hue = 0;
        for (const char* name : {"New", "Edit", "Save", "Delete", "Close", "Cancel", "OK"})
            prmCtrlsTest::WriteIcon(dir.File(std::string(name) + ".ico"), QColor::fromHsv((hue += 45) % 360, 200, 200));
        return true;
    }();
    (void)written;
    // Close is looked up on behalf of the whole set, since the icons are loaded together. While it
    // is found nothing is loaded again.
    if (prmEngines::AppRes()->GetIconIndex("Close") < 0) prmEngines::AppRes()->LoadIcons(dir.Path().string());
}

// ============================================================================
// Translations: the record buttons' message ids in English and Arabic
// ============================================================================

struct TTrans {
    Cardinal LangID;
    std::string Key, Value;
};

const std::vector<TTrans>& Translations() {
    static const std::vector<TTrans> rows = {
        {1033, "msgDBNew", "New"},       {1025, "msgDBNew", "جديد"},      {1033, "msgDBEdit", "Edit"},
        {1025, "msgDBEdit", "تعديل"},    {1033, "msgDBPost", "Save"},     {1025, "msgDBPost", "حفظ"},
        {1033, "msgDBDelete", "Delete"}, {1025, "msgDBDelete", "حذف"},    {1033, "msgClose", "Close"},
        {1025, "msgClose", "اغلاق"},     {1033, "msgDBCancel", "Cancel"}, {1025, "msgDBCancel", "الغاء"},
    };
    return rows;
}

// The name serves as both the language name and the local name. The pointer is taken before the
// move, because the list owns the language afterwards.
TprmLanguage* AddLanguage(TprmLanguageItems& vLangs, Cardinal vID, const std::string& vName, const std::string& vCode,
                          bool vRTL, bool vDefault) {
    auto lang = rtl::New<TprmLanguage>();
    lang->SetLangID(vID);
    lang->SetLangName(vName);
    lang->SetLangCode(vCode);
    lang->SetLocalName(vName);
    lang->SetIsRightToLeft(vRTL);
    lang->SetIsDefault(vDefault);
    TprmLanguage* added = lang.get();
    vLangs.Add(std::move(lang));
    return added;
}

class TExTestLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TExTestLangProvider"; }

protected:
    // The languages must be added before the translations: each row finds its language by number
    // in vLangs, and that lookup needs 1025 and 1033 to be there already. Arabic is the default,
    // so a test that wants English has to select it.
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override {
        AddLanguage(vLangs, 1025, "Arabic", "ar", true, true);
        AddLanguage(vLangs, 1033, "English", "en", false, false);
        for (const TTrans& row : Translations())
            vTrans.AddTrans(vLangs.Find(row.LangID), "prim", row.Key, row.Value, 0);
    }
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};

// The registration runs before main, and TLanguages asks for the provider by this same string. The
// two spellings must stay equal.
TClassRegistrar<TCustomLangProvider, TExTestLangProvider> gProvider("TExTestLangProvider");

// The store with Arabic and English for the length of a test.
struct TLanguages {
    // The store has to exist before a language can be chosen in it. Tests declare this object
    // ahead of their form fixture, so the form is destroyed first and never outlives the store it
    // takes its captions from.
    explicit TLanguages(const std::string& vCurrent) {
        prmLangs::InitprmLanguages("TExTestLangProvider", prmClasses::MakeParams());
        prmLangs::Langs()->SetLanguage(vCurrent);
    }
    ~TLanguages() { prmLangs::FinalizeLanguages(); }
};

// ============================================================================
// The form with side links
// ============================================================================

// A form of the given style whose links are what Captions holds when built.
class TLinksForm : public TprmExForm {
public:
    TLinksForm() { SetBiDiMode(Application()->BiDiMode()); }
    std::string ClassName() const override { return "TLinksForm"; }
    // Holds the style for the next form to be made. FStyle copies it during construction, so a
    // later change affects new forms but not one that already exists.
    static TExFormSideControlsStyle& NextStyle() {
        static TExFormSideControlsStyle style = scsNormal;
        return style;
    }
    std::vector<std::string> Captions;
    int Builds = 0;
    std::vector<Int64> Clicked;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return FStyle; }
    // Makes one label and then one link per caption, so a page built from two captions holds three
    // controls. Tags start at 1 and follow the captions' order, which lets Clicked tell which link
    // was pressed.
    void DoBuildLinks() override {
        ++Builds;
        RegisterToolLabel("التقارير");
        for (size_t i = 0; i < Captions.size(); ++i)
            RegisterToolLink(
                Captions[i], [this](TToolLink* Sender) { Clicked.push_back(Sender->Tag()); }, Int64(i + 1), true, {},
                "-");
    }

private:
    TExFormSideControlsStyle FStyle = NextStyle();
};

struct TLinksCase {
    // The order matters: the application must exist before its direction is set, and direction and
    // style must both be in place before CreateAs, because the form reads them in its constructor.
    explicit TLinksCase(TExFormSideControlsStyle vStyle = scsNormal, TBiDiMode vMode = bdLeftToRight) {
        tkForms::EnsureApplication();
        LoadSideIcons();
        Application()->SetBiDiMode(vMode);
        TLinksForm::NextStyle() = vStyle;
        Form = TprmForm::CreateAs<TLinksForm>();
    }
    // The form is freed through the application, not by delete, and the direction goes back to
    // left to right so that the next test does not inherit it.
    ~TLinksCase() {
        Application()->FreeForm(Form);
        Application()->SetBiDiMode(bdLeftToRight);
    }
    TLinksForm* Form = nullptr;
};

// Labels share the page with the links, so the cast filters them out while keeping the page's
// order. The pointers stop being valid once the form builds its links again, so callers fetch them
// afresh after a rebuild.
std::vector<TToolLink*> LinksIn(const TWinControl* vParent) {
    std::vector<TToolLink*> links;
    for (int i = 0; i < vParent->ControlCount(); ++i)
        if (auto* link = dynamic_cast<TToolLink*>(vParent->Controls(i))) links.push_back(link);
    return links;
}

} // namespace

TEST(TprmExForm, WithoutAStyleThereIsNoSideColumn) {
    TLinksCase c(scsNone);
    EXPECT_EQ(c.Form->SideControlsPanel(), nullptr);
    EXPECT_EQ(c.Form->LinksPage(), nullptr);
    EXPECT_EQ(c.Form->CloseBtn(), nullptr);
    c.Form->Captions = {"طباعة"};
    c.Form->BuildLinks();
    EXPECT_EQ(c.Form->Builds, 0) << "no container: the links are not built";
    // Registering a link directly still returns an object when the form has no column, so callers
    // need not test for null. It merely has no parent and is not shown.
    TToolLink* stray = c.Form->RegisterToolLink("نسخ", TLinkClick());
    EXPECT_EQ(stray->Parent(), nullptr);
    EXPECT_FALSE(stray->Visible()) << "a link without a container stays invisible";
}

TEST(TprmExForm, TheSideColumnHoldsTheLinksAndTheButtons) {
    for (const TExFormSideControlsStyle style : {scsNormal, scsModal}) {
        SCOPED_TRACE(style);
        TLinksCase c(style);
        TprmPanel* panel = c.Form->SideControlsPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Width(), prmUtils::PointsToPixels(120));
        EXPECT_EQ(c.Form->AlignmentPanel()->Name(), "FAlignmentPanel");
        EXPECT_EQ(c.Form->LinksPage()->Name(), "LinksPage");
        EXPECT_EQ(c.Form->LinksPage()->Align(), alClient);
        EXPECT_TRUE(c.Form->LinksPage()->AutoRange());
        TprmCloseBtn* close = c.Form->CloseBtn();
        EXPECT_EQ(close->Name(), "CloseBtn");
        EXPECT_EQ(close->ImageIndex(), prmEngines::AppRes()->GetIconIndex("Close"));
        EXPECT_GE(close->ImageIndex(), 0);
        EXPECT_EQ(close->Align(), alBottom);
        EXPECT_EQ(c.Form->CancelButton(), close) << "Escape presses Close";
        // Only the modal style has an OK button. The else branch makes sure the normal style
        // returns null and not a hidden button.
        if (style == scsModal) {
            ASSERT_NE(c.Form->OKBtn(), nullptr);
            EXPECT_EQ(c.Form->OKBtn()->ModalResult(), mrOk);
            EXPECT_EQ(c.Form->DefaultButton(), c.Form->OKBtn()) << "Enter presses OK";
            EXPECT_EQ(c.Form->OKBtn()->ImageIndex(), prmEngines::AppRes()->GetIconIndex("OK"));
        } else {
            EXPECT_EQ(c.Form->OKBtn(), nullptr);
        }
    }
}

TEST(TprmExForm, CloseClosesTheForm) {
    TLinksCase c;
    // Answering caHide keeps the form object alive after closing. Both the check below and
    // FreeForm in the fixture's destructor still use it.
    c.Form->OnClose = [](TCloseAction& Action) { Action = caHide; };
    c.Form->Show();
    ASSERT_TRUE(c.Form->Visible());
    c.Form->CloseBtn()->Click();
    EXPECT_FALSE(c.Form->Visible());
}

TEST(TprmExForm, LinksTakeTheirHintsColoursAndTags) {
    TLinksCase c;
    const std::string forty(40, 'x');
    const TColor hot = prmGraphics::LightenColor(tkGraphics::ColorToRGB(clHotLight), 20);
    struct TCase {
        std::string Caption, Hint;
        TColor Color;
        std::string WantHint;
        TColor WantColor;
    };
    // A hint of "-" means the caption doubles as the hint. A long caption wins over the hint
    // given: 40 characters replace "short hint", while 30 leave "kept" alone. A colour of clNone
    // falls back to the lightened hot colour, and any other colour is used as it is.
    const TCase cases[] = {
        {"طباعة الفاتورة", "-", clNone, "طباعة الفاتورة", hot},
        {"نسخ", "انسخ السجل", 0x0000FF, "انسخ السجل", 0x0000FF},
        {forty, "short hint", clNone, forty, hot},
        {std::string(30, 'y'), "kept", clNone, "kept", hot},
    };
    // The value is above 4294967295, so a tag squeezed into 32 bits anywhere on its way would come
    // back changed.
    Int64 tag = 5000000000LL;
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Caption);
        TToolLink* link = c.Form->RegisterToolLink(k.Caption, TLinkClick(), tag, false, {}, k.Hint, k.Color);
        EXPECT_EQ(link->Caption(), k.Caption);
        EXPECT_EQ(link->Hint(), k.WantHint);
        EXPECT_EQ(link->FontColor(), k.WantColor);
        EXPECT_EQ(link->Tag(), tag) << "64-bit data";
        EXPECT_FALSE(link->Enabled());
        EXPECT_EQ(link->TextMargins(), (TTBXMargins{4, 4, 4, 4}));
        EXPECT_EQ(link->Parent(), c.Form->LinksPage());
        EXPECT_EQ(c.Form->LinksPage()->Dock(link), alTop);
        ++tag;
    }
    // This overload takes an object in place of a number. The link keeps only the address,
    // readable both as an object and as the numeric tag.
    TObject data;
    TToolLink* objectLink = c.Form->RegisterToolLink("بيانات", TLinkClick(), &data);
    EXPECT_EQ(objectLink->TagObject(), &data);
    EXPECT_EQ(objectLink->Tag(), Int64(reinterpret_cast<std::intptr_t>(&data)));
}

TEST(TprmExForm, LabelsAreBoldAndUnderlinedWhenCaptioned) {
    TLinksCase c;
    TTBXLabel* titled = c.Form->RegisterToolLabel("التقارير");
    EXPECT_EQ(titled->Caption(), "التقارير");
    EXPECT_TRUE(titled->Font().Style().Contains(fsBold));
    EXPECT_TRUE(titled->Underline());
    EXPECT_EQ(titled->UnderlineColor(), prmExtend::LabelUnderlineColor);
    EXPECT_EQ(titled->FontColor(), prmExtend::LabelDefaultColor);
    EXPECT_EQ(titled->TextMargins().Top, 5);
    EXPECT_EQ(titled->TextMargins().Bottom, 5);
    TTBXLabel* plain = c.Form->RegisterToolLabel("", 0x0000FF);
    EXPECT_FALSE(plain->Underline());
    EXPECT_EQ(plain->FontColor(), TColor(0x0000FF));
    // False as the last argument means no label is made at all, so a caller that passes a
    // condition must expect null.
    EXPECT_EQ(c.Form->RegisterToolLabel("x", clNone, false), nullptr);
}

TEST(TprmExForm, BuildingTwiceLeavesOnlyTheSecondLinks) {
    TLinksCase c;
    c.Form->Captions = {"أ", "ب", "ج"};
    c.Form->BuildLinks();
    c.Form->Captions = {"طباعة", "نسخ"};
    c.Form->BuildLinks();
    // Pending work is run before counting. If the first build were still there, the page would
    // hold seven controls, four from three captions and three from two, instead of three.
    Drain();
    EXPECT_EQ(c.Form->Builds, 2);
    TTBXPageScroller* page = c.Form->LinksPage();
    ASSERT_EQ(page->ControlCount(), 3) << "one label and two links";
    const std::vector<TToolLink*> links = LinksIn(page);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->Caption(), "طباعة");
    EXPECT_EQ(links[1]->Caption(), "نسخ");
    EXPECT_LT(links[0]->Top(), links[1]->Top()) << "links stack downwards in the order made";
    // Links() counts the label too, hence three entries for two links.
    EXPECT_EQ(c.Form->Links().size(), 3u) << "the first links are freed";
    EXPECT_FALSE(page->Updating());
    // The range is the exact sum of the three heights, with no gap between the controls and
    // nothing left over from the first build.
    EXPECT_EQ(page->Range(), page->Controls(0)->Height() + links[0]->Height() + links[1]->Height());
}

TEST(TprmExForm, AClickFocusesTheLinkThenRunsItsHandler) {
    TLinksCase c;
    c.Form->Captions = {"طباعة"};
    c.Form->Show();
    c.Form->BuildLinks();
    TToolLink* link = LinksIn(c.Form->LinksPage()).at(0);
    bool focusedFirst = false;
    // Replaces the handler DoBuildLinks installed, so that focus can be sampled at the moment the
    // click arrives. Checking it after the click could not tell which of the two came first.
    link->OnClick = [&](TToolLink* Sender) {
        focusedFirst = Sender->Focused();
        c.Form->Clicked.push_back(Sender->Tag());
    };
    // Qt gives keyboard focus only to widgets in the active window, so without this line Focused()
    // could be false however the link behaves.
    QApplication::setActiveWindow(c.Form->Widget());
    link->MouseDown(mbLeft, {}, 2, 2);
    link->MouseUp(mbLeft, {}, 2, 2);
    EXPECT_EQ(c.Form->Clicked, (std::vector<Int64>{1}));
    EXPECT_TRUE(focusedFirst);
    link->MouseDown(mbLeft, {}, 2, 2);
    // The press is inside but the release is at x = -5, left of the link, so the count must stay
    // at one.
    link->MouseUp(mbLeft, {}, -5, 2);
    EXPECT_EQ(c.Form->Clicked.size(), 1u) << "a release outside the link is no click";
}

TEST(TprmExForm, TheMouseOverALinkPaintsItInItsColour) {
    TLinksCase c;
    TToolLink* link = c.Form->RegisterToolLink("طباعة", TLinkClick(), Int64(0), true, {}, {}, TColor(0x00008B));
    link->SetBounds(0, 0, 120, link->Height());
    // Calls the enter and leave methods directly, so the result does not depend on where the real
    // pointer is. The sampled pixel, two from the right edge and one from the top, lies inside the
    // four-pixel text margin, where no letter can cover the background.
    const auto pixelAt = [&](bool vInside) {
        if (vInside)
            link->DoMouseEnter();
        else
            link->DoMouseLeave();
        const QImage image = link->Grab().convertToFormat(QImage::Format_RGB32);
        return QColor(image.pixel(image.width() - 2, 1));
    };
    // TColor keeps red in its lowest byte, so 0x00008B is a dark red and matches QColor(0x8B, 0,
    // 0).
    EXPECT_EQ(pixelAt(true), QColor(0x8B, 0, 0)) << "the background takes the link colour";
    EXPECT_NE(pixelAt(false), QColor(0x8B, 0, 0)) << "and gives it back when the mouse leaves";
}

TEST(TprmExForm, APopupLinkOpensUnderItsEndOnTheReadingSide) {
    for (const TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        SCOPED_TRACE(mode);
        TLinksCase c(scsNormal, mode);
        TPopupMenu menu;
        auto item = std::make_unique<TMenuItem>();
        item->SetCaption("نسخ السجل");
        menu.Items().Add(std::move(item));
        TToolLink* link = c.Form->RegisterToolLink("المزيد", &menu);
        link->SetBiDiMode(mode);
        link->SetBounds(0, 0, 100, link->Height());
        EXPECT_EQ(menu.PopupComponent(), link);
        link->Click();
        // The menu hangs from the link's lower corner where reading starts: x = 0 from left to
        // right, x = 100 from right to left. Both are turned into screen coordinates, as the popup
        // position is given in those.
        const QPoint corner =
            link->Widget()->mapToGlobal(QPoint(mode == bdRightToLeft ? link->Width() : 0, link->Height()));
        EXPECT_EQ(menu.PopupX(), corner.x());
        EXPECT_EQ(menu.PopupY(), corner.y());
        // An open popup would stay in the way of the next direction, so it is closed before the
        // fixture goes.
        if (QMenu* shown = menu.Menu()) shown->close();
    }
}

TEST(TprmExForm, AToolButtonIsNamedAndCaptionedAfterItsMessage) {
    TLinksCase c;
    int clicks = 0;
    TprmButton* top = c.Form->RegisterToolButton(
        "Print", [&] { ++clicks; }, true);
    // A button may be registered without a handler. The last argument picks the end of the column:
    // true docks at the top, false at the bottom.
    TprmButton* bottom = c.Form->RegisterToolButton("Copy", nullptr, false);
    EXPECT_EQ(top->Name(), "_Print");
    EXPECT_EQ(top->Caption(), "Print") << "the translation of msgPrint";
    EXPECT_EQ(top->Align(), alTop);
    EXPECT_EQ(bottom->Align(), alBottom);
    EXPECT_EQ(top->Parent(), c.Form->SideControlsPanel());
    top->Click();
    EXPECT_EQ(clicks, 1);
}

TEST(TTBXStackPanel, StacksItsControlsInsideTheirMargins) {
    tkForms::EnsureApplication();
    TTBXAlignmentPanel panel;
    panel.SetBounds(0, 0, 120, 10);
    panel.SetAutoSize(true);
    TprmButton first, second, bottom;
    for (TprmButton* b : {&first, &second, &bottom})
        b->SetBounds(0, 0, 50, 26);
    // Margins read left, top, right, bottom. The first button is widened from 50 to fill 120 less
    // 2 and 20, so it spans 2 to 100, and it runs from 1 to 27 downwards. Its bottom margin of 1
    // and the next top margin of 1 add up, putting the second at 29 to 55. One more pixel below
    // gives the height of 56.
    panel.AddControl(&first, alTop, {2, 1, 20, 1});
    panel.AddControl(&second, alTop, {2, 1, 2, 1});
    EXPECT_EQ(first.BoundsRect(), (TRect{2, 1, 100, 27}));
    EXPECT_EQ(second.BoundsRect(), (TRect{2, 29, 118, 55}));
    EXPECT_EQ(panel.Height(), 56) << "the panel's height follows what it holds";
    panel.FreeControls();
    EXPECT_EQ(first.Parent(), nullptr) << "controls the panel does not own leave it";
    EXPECT_EQ(panel.ControlCount(), 0);
}

TEST(TTBXPageScroller, TheRangeFollowsTheLinksAndThePositionStaysInIt) {
    tkForms::EnsureApplication();
    TTBXPageScroller page;
    page.SetBounds(0, 0, 120, 50);
    std::vector<std::unique_ptr<TToolLink>> links;
    for (int i = 0; i < 6; ++i) {
        links.push_back(std::make_unique<TToolLink>());
        links.back()->SetBounds(0, 0, 10, 20);
        page.AddControl(links.back().get(), alTop);
    }
    // Six links of 20 make 120. The page shows 50 of it, so 70 is the furthest position: the first
    // link then starts at -70 and the last one ends exactly at the page's lower edge.
    EXPECT_EQ(page.Range(), 120);
    page.SetPosition(1000);
    EXPECT_EQ(page.Position(), 70) << "no further than the last link";
    EXPECT_EQ(links.front()->Top(), -70);
    EXPECT_EQ(links.back()->Top() + links.back()->Height(), 50);
    EXPECT_TRUE(page.DoMouseWheel({}, 120, 0, 0)) << "the wheel scrolls a page longer than it is high";
    EXPECT_LT(page.Position(), 70);
    page.SetPosition(-5);
    EXPECT_EQ(page.Position(), 0);
    // Destroys five links behind the page's back. Layout must run afterwards for the range to drop
    // to 20, which is less than the page's 50, so the wheel has nothing to scroll and reports
    // false.
    links.erase(links.begin() + 1, links.end());
    page.Layout();
    EXPECT_EQ(page.Range(), 20) << "links freed elsewhere leave the range";
    EXPECT_FALSE(page.DoMouseWheel({}, 120, 0, 0));
}

TEST(prmExtend, RecordButtonMarginsKeepTheButtonsAbout100PointsWide) {
    const Integer hundred = prmUtils::PointsToPixels(100);
    struct TCase {
        Integer Width;
        bool RTL;
        TTBXMargins Margins;
    };
    // Up to 100 points the side margins stay at 2. Beyond that the surplus itself becomes the
    // margin, even when it is smaller than 2: one pixel over gives 1, and 300 over gives 300.
    // Reading from right to left moves the surplus to the left margin.
    const TCase cases[] = {
        {prmUtils::PointsToPixels(90), false, {2, 1, 2, 1}},
        {prmUtils::PointsToPixels(90), true, {2, 1, 2, 1}},
        {hundred, false, {2, 1, 2, 1}},
        {hundred + 1, false, {2, 1, 1, 1}},
        {hundred + 300, false, {2, 1, 300, 1}},
        {hundred + 300, true, {300, 1, 2, 1}},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.Width) + (k.RTL ? " rtl" : " ltr"));
        EXPECT_EQ(prmExtend::RecordButtonMargins(k.Width, k.RTL), k.Margins);
    }
}

// ============================================================================
// The data form with side column and record buttons
// ============================================================================

namespace {

// Stands for a lookup class: the form only asks whether one is named.
TprmLookupEditClass FakeFindClass() {
    // The factory yields a null edit, which is enough because TItemsExForm overrides DoFind and
    // answers with an id of its own, without needing a lookup control.
    return [] { return std::unique_ptr<TprmLookupEdit>(); };
}

class TItemsExForm : public prmdbformtest::TItemsFormOf<TExDBForm> {
public:
    // Forms take the application's direction when they are made.
    TItemsExForm() { SetBiDiMode(Application()->BiDiMode()); }
    std::string ClassName() const override { return "TItemsExForm"; }
    // Every TExFormCase assigns this before creating its form, so a value left by an earlier test
    // has no effect.
    static bool& NextFindClass() {
        static bool find = false;
        return find;
    }
    std::vector<std::string> StateLinks;
    Int64 FindAnswer = 0;
    int Finds = 0;

protected:
    void InitDBInfo(TprmDBInfo& Info) override {
        // The inherited settings come first, and the find class is then added to them.
        TItemsFormOf<TExDBForm>::InitDBInfo(Info);
        if (NextFindClass()) Info.FindEditClass = FakeFindClass();
    }
    Int64 DoFind() override {
        ++Finds;
        return FindAnswer;
    }
    // Runs on each rebuild with the state the links are for. The form's own links can be used only
    // in browse, and StateLinks keeps every state seen, so a test can tell what the latest rebuild
    // was for.
    void DoBuildLinks(TprmDBState State) override {
        RegisterToolLabel("التقارير");
        RegisterToolLink("طباعة السجل", TLinkClick(), Int64(0), State == dbsBrowse, {}, "-");
        RegisterToolLink("نسخ إلى الحافظة", TLinkClick(), Int64(1), State == dbsBrowse);
        StateLinks.push_back(std::to_string(State));
    }
};

class TReadOnlyExForm : public TItemsExForm {
protected:
    bool DoGetReadOnly() override { return true; }
};

template <class TForm = TItemsExForm> struct TExFormCase {
    // The transaction, the boxer and the find setting must be in place before the form is created.
    // The field joins the form before UpdateParams, so it is already there when the form starts
    // up. The links appear only after the idle call and the drain, which is why the tests can look
    // for them straight away.
    explicit TExFormCase(bool vFindClass = false, TBiDiMode vMode = bdLeftToRight) {
        LoadSideIcons();
        Application()->SetBiDiMode(vMode);
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmdbformtest::FormTransaction() = Db.Transaction.get();
        TItemsExForm::NextFindClass() = vFindClass;
        Form = TprmForm::CreateAs<TForm>();
        Name.Field = "name";
        Name.SetParent(Form);
        Form->UpdateParams(std::vector<std::string>{}, std::vector<TValue>{});
        tkAppEvents::Idle(); // the start-up
        Drain();
    }
    // Name is a member of this fixture and not the form's to free, so it is detached first. The
    // form then goes while Db and its transaction are still alive, since members are destroyed
    // only after this body has run.
    ~TExFormCase() {
        Name.SetParent(nullptr);
        Application()->FreeForm(Form);
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        prmdbformtest::FormTransaction() = nullptr;
        Application()->SetBiDiMode(bdLeftToRight);
    }
    void Click(TprmButton* vButton) {
        vButton->Click();
        Drain();
    }
    std::vector<std::string> LinkCaptions() const {
        std::vector<std::string> captions;
        for (TToolLink* link : LinksIn(Form->LinksPage()))
            captions.push_back(link->Caption());
        return captions;
    }
    // Returns null when no link has the caption, which is how tests prove a link absent. Ask again
    // after each state change and do not keep the pointer, because a rebuild replaces the links.
    TToolLink* Link(std::string_view vCaption) const {
        for (TToolLink* link : LinksIn(Form->LinksPage()))
            if (link->Caption() == vCaption) return link;
        return nullptr;
    }
    // The form's own heading is a label as well, so finding a label is not enough and the caption
    // must match.
    bool HasOptionsLabel() const {
        for (int i = 0; i < Form->LinksPage()->ControlCount(); ++i)
            if (auto* label = dynamic_cast<TTBXLabel*>(Form->LinksPage()->Controls(i)))
                if (label->Caption() == TExDBForm::OptionsLabelCaption) return true;
        return false;
    }

    // Members are built in the order they are declared, so App has to stay first: it makes sure
    // the application exists before Name, a control, is constructed.
    struct TApp {
        TApp() { tkForms::EnsureApplication(); }
    } App;
    TItemsDB Db;
    std::shared_ptr<TAnsweringBoxer> Boxer = std::make_shared<TAnsweringBoxer>();
    TForm* Form = nullptr;
    TTestField Name;
};

// Gives -1 both when there are no resources and when the name is unknown, so two missing icons
// would compare as equal.
Integer IconIndex(const std::string& vName) {
    TprmAppResources* res = prmEngines::AppRes();
    return res ? res->GetIconIndex(vName) : -1;
}

} // namespace

TEST(TExDBForm, TheSideColumnHoldsTheNavigatorAndTheRecordButtons) {
    KV_REQUIRE_PG();
    TExFormCase c;
    TExDBForm& f = *c.Form;
    EXPECT_EQ(f.SideControlsPanel()->Width(), prmUtils::PointsToPixels(90));
    EXPECT_EQ(f.DBNavigator()->Name(), "DBNavigator");
    EXPECT_EQ(f.DBNavigator()->Parent(), f.AlignmentPanel());
    EXPECT_EQ(f.AlignmentPanel()->Margins(f.DBNavigator()), (TTBXMargins{1, 1, 1, 5}));
    const TprmButton* buttons[] = {f.NewBtn(), f.EditBtn(), f.DeleteBtn()};
    const char* names[] = {"_NewBtn", "_EditBtn", "_DeleteBtn"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(buttons[i]->Name(), names[i]);
        EXPECT_EQ(buttons[i]->Height(), 26);
        EXPECT_EQ(buttons[i]->TabOrder(), i + 1);
        EXPECT_EQ(f.AlignmentPanel()->Dock(buttons[i]), alTop);
        // At 90 points the column is under the 100 at which RecordButtonMargins starts to widen a
        // side, so the plain margins apply.
        EXPECT_EQ(f.AlignmentPanel()->Margins(buttons[i]), (TTBXMargins{2, 1, 2, 1}));
        EXPECT_TRUE(buttons[i]->Visible());
    }
    EXPECT_LT(f.NewBtn()->Top(), f.EditBtn()->Top());
    EXPECT_LT(f.EditBtn()->Top(), f.DeleteBtn()->Top());
    EXPECT_EQ(f.CloseBtn()->Name(), "_CloseBtn");
    EXPECT_EQ(f.CloseBtn()->Align(), alBottom);
    EXPECT_GT(f.CloseBtn()->TabOrder(), f.LinksPage()->TabOrder()) << "after the alignment panel and the links";
    EXPECT_EQ(f.LinksPage()->Align(), alClient);
    EXPECT_EQ(c.LinkCaptions(), (std::vector<std::string>{"طباعة السجل", "نسخ إلى الحافظة"}))
        << "the form's links after start-up";
    EXPECT_TRUE(f.DBNavigator()->Enabled());
    c.Form->Navigable = false;
    // Setting Navigable alone is not what disables the navigator here; UpdateSecurity is called to
    // apply it.
    f.UpdateSecurity();
    EXPECT_FALSE(f.DBNavigator()->Enabled()) << "a form that may not move disables its navigator";
    EXPECT_EQ(f.RegisterToolLabel("x", false), nullptr);
}

TEST(TExDBForm, TheButtonsFollowTheRecordState) {
    KV_REQUIRE_PG();
    TLanguages langs("English");
    TExFormCase c(true);
    TExDBForm& f = *c.Form;
    struct TLook {
        bool NewOn, EditOn, DeleteOn, FindOn;
        std::string Edit, Close;
        std::string EditIcon, CloseIcon;
    };
    // Looks the find link up anew on each call, because a state change may have rebuilt it. A
    // failed ASSERT_NE leaves only this lambda, so the test itself carries on with the next state.
    const auto check = [&](const TLook& k) {
        EXPECT_EQ(f.NewBtn()->Enabled(), k.NewOn);
        EXPECT_EQ(f.EditBtn()->Enabled(), k.EditOn);
        EXPECT_EQ(f.DeleteBtn()->Enabled(), k.DeleteOn);
        EXPECT_EQ(f.EditBtn()->Caption(), k.Edit);
        EXPECT_EQ(f.CloseBtn()->Caption(), k.Close);
        EXPECT_EQ(f.EditBtn()->ImageIndex(), IconIndex(k.EditIcon));
        EXPECT_EQ(f.CloseBtn()->ImageIndex(), IconIndex(k.CloseIcon));
        ASSERT_NE(c.Link(TExDBForm::FindLinkCaption), nullptr);
        EXPECT_EQ(c.Link(TExDBForm::FindLinkCaption)->Enabled(), k.FindOn);
        EXPECT_TRUE(c.HasOptionsLabel());
    };
    EXPECT_EQ(f.NewBtn()->Caption(), "New");
    EXPECT_EQ(f.DeleteBtn()->Caption(), "Delete");
    EXPECT_EQ(f.NewBtn()->ImageIndex(), IconIndex("New"));
    EXPECT_EQ(f.DeleteBtn()->ImageIndex(), IconIndex("Delete"));
    // Without these two checks a failed icon load would go unnoticed: each index would be -1, and
    // the comparisons in check would hold whatever picture the button had.
    ASSERT_NE(IconIndex("Save"), IconIndex("Edit"));
    ASSERT_NE(IconIndex("Cancel"), IconIndex("Close"));
    {
        SCOPED_TRACE("browse");
        check({true, false, true, true, "Edit", "Close", "Edit", "Close"});
    }
    c.Click(f.NewBtn());
    ASSERT_EQ(f.DBState(), dbsNew);
    EXPECT_EQ(f.ID(), 3000000001LL);
    {
        SCOPED_TRACE("new");
        check({false, true, false, false, "Save", "Cancel", "Save", "Cancel"});
    }
    c.Name.Text = "مؤسسة النور";
    // In the new state the same button reads Save, so clicking it writes the record. The name is
    // then read back by a query, not from the form.
    c.Click(f.EditBtn()); // posts
    EXPECT_EQ(f.DBState(), dbsBrowse);
    EXPECT_EQ(c.Db.Value("select name from items where id = 3000000001"), "مؤسسة النور");
    EXPECT_EQ(f.DBNavigator()->Text(), "3000000001");
    f.Edit();
    Drain();
    ASSERT_EQ(f.DBState(), dbsEdit);
    {
        SCOPED_TRACE("edit");
        // Nothing has been typed since Edit(), and the button still shows Edit, not Save. Close
        // has already turned into Cancel.
        check({false, true, false, false, "Edit", "Cancel", "Edit", "Cancel"});
    }
    // The button cancels here instead of closing, so the form stays open, returns to browse and
    // can go on to delete the record.
    c.Click(f.CloseBtn()); // cancels
    EXPECT_EQ(f.DBState(), dbsBrowse);
    c.Click(f.DeleteBtn());
    EXPECT_EQ(c.Db.Count(), 0);
    EXPECT_EQ(f.ID(), 0);
    EXPECT_EQ(f.DBNavigator()->Text(), "") << "id 0 empties the navigator";
    EXPECT_EQ(c.Form->StateLinks.back(), std::to_string(dbsBrowse));
}

TEST(TExDBForm, FindRunsFromTheLinkAndF3OnlyWithAFindClass) {
    KV_REQUIRE_PG();
    {
        // The inner block ends before the second fixture is made. Its destructor clears the shared
        // transaction and boxer, which would otherwise take them away from the form that follows.
        TExFormCase c(false);
        EXPECT_FALSE(c.HasOptionsLabel());
        EXPECT_EQ(c.Link(TExDBForm::FindLinkCaption), nullptr);
        Word key = VK_F3;
        // KeyDown takes the key by reference and sets it to 0 when it has used it. An unchanged
        // value means the key is left for others to handle.
        c.Form->KeyDown(key, {});
        EXPECT_EQ(key, VK_F3) << "F3 does nothing";
        EXPECT_EQ(c.Form->Finds, 0);
    }
    TExFormCase c(true);
    c.Db.Exec("insert into items (id, name) values (4000000000, 'a'), (4000000001, 'b')");
    c.Form->FindAnswer = 4000000000LL;
    Word key = VK_F3;
    c.Form->KeyDown(key, {});
    Drain();
    EXPECT_EQ(key, 0) << "F3 is consumed";
    EXPECT_EQ(c.Form->ID(), 4000000000LL);
    EXPECT_EQ(c.Form->DBNavigator()->Text(), "4000000000");
    c.Form->FindAnswer = 4000000001LL;
    c.Link(TExDBForm::FindLinkCaption)->Click();
    EXPECT_EQ(c.Form->ID(), 4000000001LL);
    // An answer of 0 stands for a search that was given up. DoFind still runs, which brings the
    // count to three: one by key and two by link.
    c.Form->FindAnswer = 0;
    c.Link(TExDBForm::FindLinkCaption)->Click();
    EXPECT_EQ(c.Form->ID(), 4000000001LL) << "no find result keeps the record";
    EXPECT_EQ(c.Form->Finds, 3);
}

TEST(TExDBForm, CloseInBrowseEndsAModalFormWithCancelAndClosesAnother) {
    KV_REQUIRE_PG();
    TExFormCase c;
    // Puts the form in the modal condition without running a modal loop, so the result can be read
    // right after the click.
    c.Form->SetModalMark(true);
    c.Click(c.Form->CloseBtn());
    EXPECT_EQ(c.Form->ModalResult(), mrCancel);
    // The mark and the mrCancel from the first half are cleared, so the second half starts as an
    // ordinary form.
    c.Form->SetModalMark(false);
    c.Form->SetModalResult(mrNone);
    c.Form->SetCloseAction(caHide);
    c.Form->OnClose = [](TCloseAction& Action) { Action = caHide; };
    c.Form->Show();
    ASSERT_TRUE(c.Form->Visible());
    c.Click(c.Form->CloseBtn());
    EXPECT_FALSE(c.Form->Visible()) << "a form shown without a loop closes";
}

TEST(TExDBForm, AReadOnlyFormHasNoRecordButtons) {
    KV_REQUIRE_PG();
    TExFormCase<TReadOnlyExForm> c;
    for (TprmButton* button : std::initializer_list<TprmButton*>{c.Form->NewBtn(), c.Form->EditBtn(),
                                                                 c.Form->DeleteBtn(), c.Form->CloseBtn()}) {
        SCOPED_TRACE(button->Name());
        EXPECT_FALSE(button->Visible());
    }
    // Showing buttons is part of following the record state, so a later change to browse could
    // bring them back unless the read-only rule is applied again.
    c.Form->HitDBControlsState(dbsBrowse);
    EXPECT_FALSE(c.Form->NewBtn()->Visible()) << "a state change shows none of them";
}

TEST(TExDBForm, ALanguageSwitchTranslatesTheButtonsAgain) {
    KV_REQUIRE_PG();
    TLanguages langs("English");
    TExFormCase c;
    EXPECT_EQ(c.Form->NewBtn()->Caption(), "New");
    EXPECT_EQ(c.Form->CloseBtn()->Caption(), "Close");
    // The form is already built, and no drain follows, so the new captions must be there when
    // SetLanguage returns. Two links, not four, show that the old ones were replaced.
    prmLangs::Langs()->SetLanguage("Arabic");
    EXPECT_EQ(c.Form->DBState(), dbsBrowse);
    EXPECT_EQ(c.Form->NewBtn()->Caption(), "جديد");
    EXPECT_EQ(c.Form->EditBtn()->Caption(), "تعديل");
    EXPECT_EQ(c.Form->DeleteBtn()->Caption(), "حذف");
    EXPECT_EQ(c.Form->CloseBtn()->Caption(), "اغلاق");
    EXPECT_EQ(c.LinkCaptions().size(), 2u) << "the links are built again";
}

TEST(TExDBForm, PicturesInBothDirections) {
    KV_REQUIRE_PG();
    for (const TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        const bool rtl = mode == bdRightToLeft;
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        // A shown form reads the way its language does.
        TLanguages langs(rtl ? "Arabic" : "English");
        // Declared after langs, so the form is made under the chosen language and is gone before
        // the language store is closed.
        TExFormCase c(true, mode);
        c.Db.Exec("insert into items (id, name) values (3000000123, 'مؤسسة النور')");
        TprmDBEdit name;
        name.SetFieldText("name");
        name.SetLabelText("اسم الصنف");
        name.SetBiDiMode(mode);
        name.SetParent(c.Form);
        // The column takes the left side from left to right, so the edit starts 20 pixels beyond
        // it. From right to left the column is on the other side and 20 from the edge is enough.
        name.SetBounds(rtl ? 20 : c.Form->SideControlsPanel()->Width() + 20, 20, 260, 23);
        // The row was inserted above, so moving to its id fills the edit. The id is above
        // 2147483647, which also shows that it survives beyond the signed 32-bit range.
        c.Form->SetID(3000000123LL);
        c.Form->SetClientSize(420, 300);
        c.Form->SetCaption("بطاقة الصنف");
        c.Form->Show();
        Drain();
        const QImage image = c.Form->Widget()->grab().toImage();
        kvtest::ExpectNotBlank(image);
        EXPECT_EQ(c.Form->Widget()->windowTitle().toStdString(), "بطاقة الصنف") << "the caption its title bar shows";
        const std::string file = ::testing::TempDir() + "prmExDBForm_" + (rtl ? "rtl" : "ltr") + ".png";
        ASSERT_TRUE(image.save(QString::fromStdString(file)));
        const TprmPanel* panel = c.Form->SideControlsPanel();
        EXPECT_EQ(panel->Left() > c.Form->ClientWidth() / 2, rtl) << "the column on the reading side";
        EXPECT_EQ(c.Form->DBNavigator()->Text(), "3000000123");
        EXPECT_EQ(c.Form->NewBtn()->Caption(), rtl ? "جديد" : "New");
        EXPECT_EQ(name.Text(), "مؤسسة النور");
        c.Form->Hide();
        // The edit is a local of this loop and not owned by the form, so it leaves the form before
        // either of them is destroyed.
        name.SetParent(nullptr);
    }
}
