/*
 * Follows menu items from the holder's add calls through a replaceable handler into a popup menu.
 * The fixture's handler only records what it receives, so texts and flags can be checked without
 * any toolkit menu. PopupMenuClass decides which object serves as the menu, and the tests swap it
 * to count creations or to catch the popup call. The last test uses the toolkit's own handler and
 * menu and triggers the resulting Qt actions.
 */
#include "framework/engines/prmEngines.h"

#include <gtest/gtest.h>

namespace {

// Holds copies of the fields, because the wrapper passed to the handler is freed once the call is
// over.
struct TAdded {
    std::string Caption, Name, Parent;
    bool Flat, SubMenu;
    Int64 Tag;
};

class prmEnginesMenus : public ::testing::Test {
protected:
    void SetUp() override {
        prmEngines::MenuHolder()->SetOnAddMenuItem([this](TObject* Root, TMenuItemWrapper* Item, bool Flat) {
            EXPECT_EQ(Root, prmEngines::MenuHolder()->PopupMenu());
            Added.push_back({Item->Caption, Item->Name, Item->ParentName, Flat, Item->SubMenu, Item->Tag});
        });
    }
    void TearDown() override {
        // PopupMenuClass is shared by all tests, so a factory set by one must not reach the next.
        prmEngines::PopupMenuClass = prmEngines::ToolkitPopupMenuClass();
        prmEngines::Finalize();
    }
    std::vector<TAdded> Added;
};

TEST_F(prmEnginesMenus, ItemsReachTheHandlerTranslated) {
    TMenuHolder* holder = prmEngines::MenuHolder();
    // The short form takes no name or parent and adds a flat item; the long form below passes
    // false for that flag.
    holder->AddMenuItem("msgCopy", "");
    holder->AddSubMenuItem("msgExport", "Export", "");
    holder->AddMenuItem("msgAs text", nullptr, "AsText", "Export", false, 7, 0);
    ASSERT_EQ(Added.size(), 3u);
    EXPECT_EQ(Added[0].Caption, "Copy");
    EXPECT_TRUE(Added[0].Flat);
    EXPECT_TRUE(Added[1].SubMenu);
    EXPECT_EQ(Added[1].Name, "Export");
    EXPECT_EQ(Added[2].Caption, "As text");
    EXPECT_FALSE(Added[2].Flat);
    EXPECT_EQ(Added[2].Parent, "Export");
    EXPECT_EQ(Added[2].Tag, 7);
}

TEST_F(prmEnginesMenus, AHandlerThatRaisesStillFreesTheDescription) {
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->SetOnAddMenuItem([](TObject*, TMenuItemWrapper*, bool) { throw EprmException("menu failed"); });
    EXPECT_THROW(holder->AddMenuItem("Copy", ""), EprmException); // the sanitizer reports a leak
    holder->SetOnAddMenuItem(nullptr);
    holder->AddMenuItem("Copy", ""); // without a handler: nothing
}

TEST_F(prmEnginesMenus, ClearMakesAFreshPopupMenu) {
    int made = 0;
    prmEngines::PopupMenuClass = [&made] {
        ++made;
        return std::make_unique<TObject>();
    };
    TMenuHolder* holder = prmEngines::MenuHolder();
    // The menu is made on first use and then kept, so two calls run the factory once. Clear drops
    // it, and the next call makes another.
    holder->PopupMenu();
    holder->PopupMenu();
    EXPECT_EQ(made, 1);
    holder->Clear();
    holder->PopupMenu();
    EXPECT_EQ(made, 2);
}

class TPopup : public TObject, public IMenuPopup {
public:
    // Static because the holder creates the object through the factory and the test never holds it
    // itself.
    static inline std::vector<std::string> Calls;
    void PopupAt(TControl*, Integer X, Integer Y) override {
        Calls.push_back(std::to_string(X) + "," + std::to_string(Y));
    }
};

TEST_F(prmEnginesMenus, PopupOnlyForAMenuThatCanPopUp) {
    TPopup::Calls.clear();
    TMenuHolder* holder = prmEngines::MenuHolder();
    prmEngines::PopupMenuClass = [] { return std::make_unique<TObject>(); };
    holder->Popup(nullptr, 1, 2); // a plain object: nothing
    prmEngines::PopupMenuClass = [] { return std::make_unique<TPopup>(); };
    // Without this the holder would keep the plain object, and the new factory would not be asked.
    holder->Clear();
    holder->Popup(nullptr, 10, 20);
    EXPECT_EQ(TPopup::Calls, std::vector<std::string>{"10,20"});
}

} // namespace

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkForms.h"

#include <QAction>
#include <QMenu>

namespace {

TEST_F(prmEnginesMenus, ItemsGoIntoTheToolkitPopupBySubmenuName) {
    tkForms::EnsureApplication();
    TMenuHolder* holder = prmEngines::MenuHolder();
    // Replaces the fixture's recording handler, so Added stays empty in this test.
    holder->SetOnAddMenuItem(prmEngines::AddToolkitMenuItem);
    std::vector<std::string> clicked;
    const TNotifyEvent onClick = [&](TObject* Sender) {
        clicked.push_back(static_cast<TMenuItem*>(Sender)->Caption());
    };
    // The last argument is the shortcut: 0x43 is the letter C and 0x4000 stands for Ctrl, which Qt
    // shows as Ctrl+C.
    holder->AddMenuItem("Copy", onClick, "Copy", "", false, 7, 0x4043);
    holder->AddMenuItem("-", "");
    holder->AddSubMenuItem("Export", "ExportMenu", "");
    // The parent is found by the submenu's name, ExportMenu, not by its caption, Export.
    holder->AddMenuItem("As CSV", onClick, "Csv", "ExportMenu", false, 0, 0);
    holder->AddMenuItem("Orphan", onClick, "Orphan", "NoSuchMenu", false, 0, 0);

    auto* popup = dynamic_cast<TprmPopupMenu*>(holder->PopupMenu());
    ASSERT_NE(popup, nullptr);
    TMenuItem& root = popup->Items();
    // Copy, the line, Export and Orphan; As CSV is counted under Export.
    ASSERT_EQ(root.Count(), 4);
    EXPECT_EQ(root.Items(0)->Tag(), 7);
    EXPECT_TRUE(root.Items(1)->IsLine());
    ASSERT_EQ(root.Items(2)->Count(), 1);
    EXPECT_EQ(root.Items(2)->Items(0)->Caption(), "As CSV");
    EXPECT_EQ(root.Items(3)->Caption(), "Orphan"); // an unknown parent: at the top

    TPanel control;
    // The position handed to Popup is relative to this control, and the menu must receive it in
    // screen coordinates.
    control.SetBounds(40, 30, 200, 100);
    control.Widget()->show();
    holder->Popup(&control, 5, 6);
    EXPECT_EQ(popup->PopupComponent(), &control);
    const QPoint expected = control.Widget()->mapToGlobal(QPoint(5, 6));
    EXPECT_EQ(popup->PopupX(), expected.x());
    EXPECT_EQ(popup->PopupY(), expected.y());
    ASSERT_NE(popup->Menu(), nullptr);
    const QList<QAction*> actions = popup->Menu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text().toStdString(), "Copy");
    EXPECT_EQ(actions[0]->shortcut().toString().toStdString(), "Ctrl+C");
    EXPECT_TRUE(actions[1]->isSeparator());
    ASSERT_NE(actions[2]->menu(), nullptr);
    // Triggered in the reverse of menu order, so the recorded captions also show which action
    // called the handler.
    actions[2]->menu()->actions()[0]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(clicked, (std::vector<std::string>{"As CSV", "Copy"}));
    popup->Menu()->close();
}

} // namespace
