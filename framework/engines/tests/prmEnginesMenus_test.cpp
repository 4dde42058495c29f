#include "framework/engines/prmEngines.h"

#include <gtest/gtest.h>

namespace {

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
        prmEngines::PopupMenuClass = [] { return std::make_unique<TObject>(); };
        prmEngines::Finalize();
    }
    std::vector<TAdded> Added;
};

TEST_F(prmEnginesMenus, ItemsReachTheHandlerTranslated) {
    TMenuHolder* holder = prmEngines::MenuHolder();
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
    holder->PopupMenu();
    holder->PopupMenu();
    EXPECT_EQ(made, 1);
    holder->Clear();
    holder->PopupMenu();
    EXPECT_EQ(made, 2);
}

class TPopup : public TObject, public IMenuPopup {
public:
    static inline std::vector<std::string> Calls;
    void PopupAt(TObject*, Integer X, Integer Y) override {
        Calls.push_back(std::to_string(X) + "," + std::to_string(Y));
    }
};

TEST_F(prmEnginesMenus, PopupOnlyForAMenuThatCanPopUp) {
    TPopup::Calls.clear();
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->Popup(nullptr, 1, 2); // a plain object: nothing
    prmEngines::PopupMenuClass = [] { return std::make_unique<TPopup>(); };
    holder->Clear();
    holder->Popup(nullptr, 10, 20);
    EXPECT_EQ(TPopup::Calls, std::vector<std::string>{"10,20"});
}

} // namespace
