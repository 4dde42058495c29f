/*
 * Builds a shell main form with a toolbar and checks what its seeds turn into: menu entries, log
 * lines, Qt menus, clicks and drawn images. Tests put seeds into the form's own list, call
 * Register and then read the toolbar's item tree, where seed "Sales" appears as "_SalesMnu". Log
 * lines and seed runs may arrive later than the call that caused them, so tests pump pending work
 * before looking. The popup class, menu holder, logger and languages are shared by the process, so
 * the fixture or the test that changes them resets them at its end.
 */
#include "framework/dbcontrols/prmTBXMainForm.h"

#include "framework/controls/tests/prmCtrlsTestIcons.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkImgList.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <fstream>
#include <mutex>

namespace {

// Both write calls end in Add, so a text written in two LogWrite calls becomes two elements and is
// not found as a whole. The lock lets a test poll Has while another thread is writing.
class TLogLines : public ILogger {
public:
    void LogWrite(const std::string& S, Integer) override { Add(S); }
    void LogWriteLn(const std::string& S, Integer) override { Add(S); }
    // Matches a substring, so anything the log puts before or after the message does not matter.
    bool Has(const std::string& Text) const {
        std::lock_guard<std::mutex> lock(FLock);
        return std::any_of(FLines.begin(), FLines.end(),
                           [&](const std::string& Line) { return Line.find(Text) != std::string::npos; });
    }

private:
    void Add(const std::string& S) {
        std::lock_guard<std::mutex> lock(FLock);
        FLines.push_back(S);
    }
    mutable std::mutex FLock;
    std::vector<std::string> FLines;
};

// Looks only at the menu's own actions, not inside submenus, and compares names exactly. Gives
// nullptr when nothing matches, so callers assert before they use the result.
QAction* ActionOf(const QMenu& Menu, const QString& Name) {
    for (QAction* action : Menu.actions())
        if (action->objectName() == Name) return action;
    return nullptr;
}

class TShellForm : public TprmTBXMainForm {
public:
    std::string ClassName() const override { return "TShellForm"; }
    TSeedItems* GetSeedItems() override { return &Seeds; }
    // Passes the seeds on in the order they were added. That order counts: a seed finds its parent
    // entry only if the parent's seed came earlier.
    void Register() {
        TSeedsList list;
        for (Int64 i = 0; i < Seeds.Count(); ++i)
            list.Add(Seeds.Items(static_cast<Integer>(i)));
        DoRegisterSeedList(&list);
    }
    TSeedItems Seeds;
};

// Inside the test bodies the plain name means this class, so functions of the namespace with the
// same name are called with a leading "::".
class prmTBXMainForm : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        // Read before the form is made, because a living form has its own popup class in place;
        // reading it later would make TearDown restore the wrong one.
        SavedPopupClass = prmEngines::PopupMenuClass;
        // The file names equal the seed names "Invoice" and "Customers", which is how the entries
        // find their icons. Both files must exist before LoadIcons reads the folder.
        prmCtrlsTest::WriteIcon(Icons.File("Invoice.ico"), Qt::darkGreen);
        prmCtrlsTest::WriteIcon(Icons.File("Customers.ico"), Qt::darkBlue);
        prmEngines::AppRes()->LoadIcons(Icons.Path().string());
        Form = TprmForm::CreateAs<TShellForm>();
        Form->SetBounds(0, 0, 640, 360);
        Toolbar = std::make_unique<TTBXToolbar>();
        // The name becomes the prefix of the saved position keys, as in "MainMenuBar_Height".
        Toolbar->SetName("MainMenuBar");
        Toolbar->SetParent(Form);
        Toolbar->SetAlign(alTop);
        // The form gets a plain pointer; the fixture stays the owner of the toolbar.
        Form->SetMainToolbar(Toolbar.get());
    }
    // The toolbar goes before the form that is its parent, and the popup class is put back only
    // after the form is gone. Form must point to a living form here, while a toolbar already reset
    // does no harm. Clearing the holder keeps popup entries out of the next test.
    void TearDown() override {
        Toolbar.reset();
        Application()->FreeForm(Form);
        prmEngines::PopupMenuClass = SavedPopupClass;
        prmEngines::MenuHolder()->Clear();
    }

    // Parent is the plain seed name, such as "Sales", not the entry name "_SalesMnu"; an empty one
    // puts the submenu on the toolbar itself.
    TSeedItem* SubMenu(const std::string& Name, const std::string& Caption, const std::string& Parent = {},
                       TSeedOptions Options = {}) {
        Options.Include(doSubMenu);
        return TSeedItem::Create<TSubMenuSeed>(&Form->Seeds, Name, Caption, Parent, Options);
    }
    // Running the seed appends its name to Ran, so Ran shows which seeds ran and in what order.
    // The callback holds its own copy of Name because it runs long after this call has returned.
    TSeedItem* Command(const std::string& Name, const std::string& Caption, const std::string& Parent,
                       TSeedOptions Options = {}) {
        TSeedItem* seed = TSeedItem::Create<TProcSeed>(
            &Form->Seeds, Name, [this, Name](TSeedItem*, const std::shared_ptr<IMiscParams>&) { Ran.push_back(Name); });
        seed->SetCaption(Caption);
        seed->SetParent(Parent);
        seed->SetOptions(Options);
        return seed;
    }
    // The names of the entries under Item, in order ("-" for a separator).
    static std::vector<std::string> Entries(TTBCustomItem& Item) {
        // Lists direct children only; an item without children gives an empty vector.
        std::vector<std::string> names;
        for (Integer i = 0; i < Item.Count(); ++i)
            names.push_back(Item.Items(i)->IsSeparator() ? "-" : Item.Items(i)->Name());
        return names;
    }
    // A shell menu: sales with a nested reports submenu, a lines-only and an empty submenu.
    void BuildShellSeeds() {
        // Each parent is added before its children. Of the nine seeds only Sales, Invoice,
        // SalesReports and Customers become entries.
        SubMenu("Sales", "المبيعات");
        Command("Invoice", "فاتورة مبيعات", "Sales", {doSeparatorBefore, doSeparatorAfter});
        SubMenu("SalesReports", "تقارير المبيعات", "Sales");
        Command("Customers", "كشف حساب العملاء", "SalesReports");
        SubMenu("Lines", "خطوط فقط");
        // Without a caption these two count as separators, which leaves Lines with nothing to
        // choose.
        Command("Line1", "", "Lines");
        Command("Line2", "", "Lines");
        SubMenu("Empty", "فارغة");
        SubMenu("EmptyInner", "فارغة داخلية", "Sales");
    }

    kvtest::TempDir Icons;
    TShellForm* Form = nullptr;
    std::unique_ptr<TTBXToolbar> Toolbar;
    std::vector<std::string> Ran;
    TPopupMenuClass SavedPopupClass;
};

} // namespace

TEST_F(prmTBXMainForm, SeparatorOnlyAndEmptySubmenusVanish) {
    BuildShellSeeds();
    Form->Register();
    // The root outlives a rebuild, so this reference is still good after the second Register; the
    // entries below it, such as sales, must be looked up again.
    TTBRootItem& root = Toolbar->Items();
    EXPECT_EQ(Entries(root), (std::vector<std::string>{"_SalesMnu"}));
    TTBCustomItem* sales = root.Find("_SalesMnu");
    ASSERT_NE(sales, nullptr);
    // Framed by the separators its options ask for; the empty inner submenu is gone.
    EXPECT_EQ(Entries(*sales), (std::vector<std::string>{"-", "_InvoiceMnu", "-", "_SalesReportsMnu"}));
    EXPECT_EQ(sales->MinHeight(), 24);
    EXPECT_EQ(sales->MinWidth(), 56);
    // The rebuild must close its update bracket, or the toolbar would stay in its updating state.
    EXPECT_FALSE(Toolbar->Updating());
    // Registering again rebuilds from nothing.
    Form->Register();
    EXPECT_EQ(Entries(root), (std::vector<std::string>{"_SalesMnu"}));
}

TEST_F(prmTBXMainForm, EntriesShowTheirSeedsCaptionsInTheCurrentLanguage) {
    // Seeds a session adds after the main form read its language keep the
    // text their code wrote; the menu shows it in the current language.
    kvtest::TempDir store;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the provider reads it.
    std::ofstream(store.File("langs.json"))
        << R"({"langs": [{"ID": 1025, "Code": "ar", "Name": "Arabic", "RightToLeft": true, "Default": true},)"
           R"( {"ID": 1033, "Code": "en", "Name": "English"}], "items": []})";
    prmLangs::FinalizeLanguages();
    auto params = prmClasses::MakeParams();
    params->GetParam("RootPath")->SetAsString(store.Path().string());
    prmLangs::InitprmLanguages("TJsonLangProvider", params);
    TprmLangs* langs = prmLangs::Langs();
    // Arabic is the default in the file, so the test switches to English before it adds
    // translations and registers.
    langs->SetLanguage("English");
    // The key is the caption exactly as the seed carries it; SalesReports gets no translation on
    // purpose.
    langs->UpdateTranslate("المبيعات", "Sales", langs->Current());
    langs->UpdateTranslate("فاتورة مبيعات", "Sales invoice", langs->Current());
    BuildShellSeeds();
    Form->Register();
    TTBCustomItem* sales = Toolbar->Items().Find("_SalesMnu");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->Caption(), "Sales");
    EXPECT_EQ(sales->Find("_InvoiceMnu")->Caption(), "Sales invoice");
    EXPECT_EQ(sales->Find("_SalesReportsMnu")->Caption(), "تقارير المبيعات") << "no translation: the seed's text";
    prmLangs::FinalizeLanguages();
}

TEST_F(prmTBXMainForm, TopLevelEntriesShowTextAndNestedOnesTheir24PixelIcon) {
    BuildShellSeeds();
    Form->Register();
    // Find searches the whole tree: Customers sits two levels below the root, under Sales and
    // SalesReports.
    TTBCustomItem* invoice = Toolbar->Items().Find("_InvoiceMnu");
    TTBCustomItem* customers = Toolbar->Items().Find("_CustomersMnu");
    ASSERT_TRUE(invoice && customers);
    EXPECT_EQ(invoice->ImageIndex(), prmEngines::AppRes()->GetIconIndex("Invoice"));
    // Without this the comparison above would also hold if the icon were missing and both sides
    // were -1.
    EXPECT_GE(invoice->ImageIndex(), 0);
    EXPECT_EQ(invoice->EffectiveImages(), prmEngines::AppRes()->Icons24());
    EXPECT_EQ(invoice->EffectiveImages()->Width(), 24);
    EXPECT_EQ(Toolbar->Items().Find("_SalesMnu")->ImageIndex(), -1);
    // The built menu carries the icon at 24 pixels.
    QMenu* menu = Toolbar->MenuOf(Toolbar->Items().Find("_SalesMnu"));
    ASSERT_NE(menu, nullptr);
    QAction* invoiceAction = ActionOf(*menu, "_InvoiceMnu");
    ASSERT_NE(invoiceAction, nullptr);
    EXPECT_FALSE(invoiceAction->icon().isNull());
    // Qt sizes menu icons by this metric of the menu's style, so the style has to report 24 for
    // the icon to be drawn at that size.
    EXPECT_EQ(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu), 24);
}

TEST_F(prmTBXMainForm, ASeedBeforeItsParentLandsOnTopWithALogLine) {
    const auto lines = std::make_shared<TLogLines>();
    prmClasses::Log()->SetLogger(lines);
    // Reports does not exist yet when this seed's turn comes, whereas Daily, added after it, is
    // nested as asked.
    Command("Customers", "كشف حساب العملاء", "Reports");
    SubMenu("Reports", "التقارير");
    Command("Daily", "اليومية", "Reports");
    Form->Register();
    // Keeps pumping until the line arrives, and only then is the logger taken away; removing it
    // earlier could lose the line.
    EXPECT_TRUE(rtl::ProcessPendingUntil(
        [&] { return lines->Has("Invalid parent menu : _ReportsMnu for كشف حساب العملاء"); }, 20000));
    prmClasses::Log()->SetLogger(nullptr);
    TTBRootItem& root = Toolbar->Items();
    EXPECT_EQ(Entries(root), (std::vector<std::string>{"_CustomersMnu", "_ReportsMnu"}));
    // Customers has an icon file, yet shows none here because it ended up at the top level.
    EXPECT_EQ(root.Find("_CustomersMnu")->ImageIndex(), -1);
    EXPECT_EQ(Entries(*root.Find("_ReportsMnu")), (std::vector<std::string>{"_DailyMnu"}));
}

TEST_F(prmTBXMainForm, ASeedNamingItselfAsParentStopsTheRebuild) {
    SubMenu("Sales", "المبيعات");
    Command("Invoice", "فاتورة", "Sales");
    Command("Loop", "حلقة", "Loop");
    Command("After", "بعد", "Sales");
    try {
        Form->Register();
        // Reached only if Register returns normally; FAIL then leaves the test.
        FAIL() << "no exception";
    } catch (const EprmException& e) {
        EXPECT_STREQ(e.what(), "can not be parent my self :_LoopMnu  _LoopMnu");
    }
    // The exception must not leave the toolbar stuck in its updating state.
    EXPECT_FALSE(Toolbar->Updating());
    // What came before stays; nothing after the faulty seed was registered.
    EXPECT_NE(Toolbar->Items().Find("_InvoiceMnu"), nullptr);
    EXPECT_EQ(Toolbar->Items().Find("_AfterMnu"), nullptr);
}

TEST_F(prmTBXMainForm, AClickRunsTheSeedOnlyAfterItsHandlerReturned) {
    BuildShellSeeds();
    Form->Register();
    QMenu* menu = Toolbar->MenuOf(Toolbar->Items().Find("_SalesMnu"));
    ASSERT_NE(menu, nullptr);
    QAction* invoiceAction = ActionOf(*menu, "_InvoiceMnu");
    ASSERT_NE(invoiceAction, nullptr);
    invoiceAction->trigger();
    EXPECT_TRUE(Ran.empty()) << "the seed ran inside the click";
    // Runs what the click posted; until then Ran stays empty.
    rtl::CheckSynchronize();
    EXPECT_EQ(Ran, (std::vector<std::string>{"Invoice"}));

    // A seed freed before its posted run does not run.
    Toolbar->Items().Find("_CustomersMnu")->Click();
    (void)Form->Seeds.Remove(Form->Seeds.Find("Customers"));
    // By now the Customers click has posted its run but the seed has left the list, so Ran keeps
    // only the earlier "Invoice".
    rtl::CheckSynchronize();
    EXPECT_EQ(Ran, (std::vector<std::string>{"Invoice"}));
}

TEST_F(prmTBXMainForm, PopupEntriesGoUnderTheirParentAndShowIt) {
    // The living form supplies this popup class; SetUp has already made one.
    EXPECT_NE(dynamic_cast<TprmTBXPopupMenu*>(prmEngines::PopupMenuClass().get()), nullptr);
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->Clear();
    auto* popup = dynamic_cast<TprmTBXPopupMenu*>(holder->PopupMenu());
    ASSERT_NE(popup, nullptr);
    const auto lines = std::make_shared<TLogLines>();
    prmClasses::Log()->SetLogger(lines);
    // Holder submenus are named without the leading underscore: "Sort" becomes "SortMnu", where a
    // seed would give "_SortMnu".
    holder->AddSubMenuItem("ترتيب", "Sort", "");
    holder->AddSubMenuItem("متقدم", "Advanced", "Sort");
    Integer clicks = 0;
    holder->AddMenuItem(
        "حسب التاريخ", [&](TObject*) { ++clicks; }, "ByDate", "Advanced", false, 7, 0);
    // Unlike a seed with an unknown parent, which lands on top, this entry is logged and left out.
    holder->AddMenuItem(
        "يتيم", [&](TObject*) { ++clicks; }, "Orphan", "Missing", false, 0, 0);
    holder->AddSubMenuItem("مخفية", "Hidden", "");
    EXPECT_TRUE(
        rtl::ProcessPendingUntil([&] { return lines->Has("Invalid parent menu : MissingMnu for يتيم"); }, 20000));
    prmClasses::Log()->SetLogger(nullptr);

    TTBRootItem& root = popup->Items();
    EXPECT_EQ(Entries(root), (std::vector<std::string>{"SortMnu", "HiddenMnu"}));
    // ByDate went into Advanced, and that one entry makes both Advanced and the Sort above it
    // visible.
    EXPECT_TRUE(root.Find("SortMnu")->Visible());
    EXPECT_TRUE(root.Find("AdvancedMnu")->Visible());
    EXPECT_FALSE(root.Find("HiddenMnu")->Visible()) << "no entry arrived";
    EXPECT_EQ(root.Find("Orphan"), nullptr);
    TTBCustomItem* byDate = root.Find("AdvancedMnu")->Items(0);
    EXPECT_EQ(byDate->Tag(), 7);
    EXPECT_EQ(byDate->Layout(), tbxlGlyphLeft);
    byDate->Click();
    EXPECT_EQ(clicks, 1);

    TTBMenuHelper helper(*popup);
    EXPECT_FALSE(helper.GetChecked("SortMnu"));
    helper.SetChecked("SortMnu", true);
    EXPECT_TRUE(helper.GetChecked("SortMnu"));
    EXPECT_FALSE(helper.GetChecked("sortmnu")) << "names compare exactly";
    // Setting a nested name is ignored without an error, since the helper reaches top-level
    // entries only.
    helper.SetChecked("AdvancedMnu", true); // not a top-level entry
    EXPECT_FALSE(root.Find("AdvancedMnu")->Checked());

    TPopupMenu toolkitMenu;
    TMenuItem* wrap = toolkitMenu.Items().Add(std::make_unique<TMenuItem>());
    wrap->SetName("WrapText");
    TMenuHelper toolkitHelper(toolkitMenu);
    toolkitHelper.SetChecked("WrapText", true);
    EXPECT_TRUE(toolkitHelper.GetChecked("WrapText"));
    EXPECT_FALSE(toolkitHelper.GetChecked("Missing"));
}

TEST_F(prmTBXMainForm, TheFormStopsBuildingPopupsWhenItGoes) {
    TMenuItemWrapper item;
    item.Caption = "نسخ";
    TTBXPopupMenu menu;
    prmEngines::MenuHolder()->AddMenuItem(&menu, &item, true);
    EXPECT_EQ(menu.Items().Count(), 1);
    Toolbar.reset();
    // Freeing the form also withdraws the builder that fills popups, so the next AddMenuItem
    // leaves the count at 1.
    Application()->FreeForm(Form);
    prmEngines::MenuHolder()->AddMenuItem(&menu, &item, true);
    EXPECT_EQ(menu.Items().Count(), 1) << "no builder after the form went";
    // TearDown passes Form to FreeForm, and the old pointer no longer refers to a living form.
    Form = TprmForm::CreateAs<TShellForm>(); // for TearDown
}

TEST_F(prmTBXMainForm, ToolbarPositionsComeBackFromTheirText) {
    Toolbar->SetBounds(0, 0, 640, 30);
    const std::string text = ::prmTBXMainForm::prmTBSavePositions(Form);
    EXPECT_NE(text.find("MainMenuBar_Height"), std::string::npos);
    // Hidden after saving, so the load has to bring the visibility back from the text.
    Toolbar->SetVisible(false);
    ::prmTBXMainForm::prmTBLoadPositions(Form, text);
    EXPECT_EQ(Toolbar->Height(), 30);
    EXPECT_TRUE(Toolbar->Visible());
    // Missing keys keep the toolbar's own values.
    Toolbar->SetBounds(0, 0, 640, 44);
    ::prmTBXMainForm::prmTBLoadPositions(Form, "");
    // The empty text has no height key, so 44 stays and the 30 saved earlier does not return.
    EXPECT_EQ(Toolbar->Height(), 44);
}

TEST_F(prmTBXMainForm, TheMainFormIsDrawnWithItsMenuInBothDirections) {
    BuildShellSeeds();
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        Toolbar->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        // Registers afresh for each direction, so the menu is fetched again below rather than kept
        // from the previous pass.
        Form->Register();
        Form->Show();
        QMenu* menu = Toolbar->MenuOf(Toolbar->Items().Find("_SalesMnu"));
        ASSERT_NE(menu, nullptr);
        // The menu is given its direction by hand, apart from the form and toolbar.
        menu->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // The menu is never opened, so it is sized here before it is grabbed.
        menu->adjustSize();
        Application()->ProcessMessages();
        const QImage window = Form->Widget()->grab().toImage();
        const QImage open = menu->grab().toImage();
        kvtest::ExpectNotBlank(window, "the main form");
        kvtest::ExpectNotBlank(open, "its open menu");
        kvtest::ExpectLaidOut(*Toolbar->Widget(), rtl);
        const QList<QAction*> entries = menu->actions();
        // The Sales menu starts with the separator before Invoice, so the first real entry has to
        // be searched for.
        const auto entry = std::find_if(entries.begin(), entries.end(), [](QAction* a) { return !a->isSeparator(); });
        ASSERT_NE(entry, entries.end()) << "the open menu shows entries";
        kvtest::ExpectShownText((*entry)->text(), "the open menu's first entry");
        QImage page(window.width(), window.height(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels until it is filled.
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.drawImage(0, 0, window);
        // Places the menu 4 pixels from the side where reading starts. With a window 640 wide and
        // a menu 200 wide, right to left gives 640 - 200 - 4 = 436, left to right gives 4.
        const int x = rtl ? window.width() - open.width() - 4 : 4;
        painter.drawImage(x, Toolbar->Height() + 2, open);
        painter.end();
        // The direction is part of the name, so the second pass does not overwrite the first
        // picture.
        const std::string file = ::testing::TempDir() + "prmTBXMainForm_" + (rtl ? "rtl" : "ltr") + ".png";
        ASSERT_TRUE(page.save(QString::fromStdString(file)));
        EXPECT_GT(open.width(), 100);
        EXPECT_GT(Toolbar->Height(), 10);
    }
}
