// The favourite folders box: the empty first item, then the session user's
// folders in list order, and nothing more without folders or a session.
#include "core/shell/vqmCtrls.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TItems = std::vector<std::pair<std::string, std::string>>;

// Turns the box into pairs of text and name that can be compared in one go. Tag and Data are
// checked on the way, so each comparison also proves that the items carry nothing besides their
// text and name.
TItems ItemsOf(const TvqeBookFavoritesBox& vBox) {
    TItems items;
    for (Integer i = 0; i < vBox.Items()->Count(); ++i) {
        const TprmListItem* item = vBox.Items()->Items(i);
        items.emplace_back(item->Text(), item->Name());
        EXPECT_EQ(item->Tag(), 0);
        EXPECT_EQ(item->Data(), nullptr);
    }
    return items;
}

class vqmCtrlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        prmEngines::Core()->Sessions()->Add(rtl::New<TvqeSession>());
        ASSERT_NE(vqeSession(), nullptr);
    }
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }
    // The session is looked up at each call, so after a new log-in this returns the new session's
    // list. It dereferences the session and must not be called while there is none.
    TprmFavoriteItems& Favorites() { return *vqeSession()->GetFavorites(); }
};

} // namespace

TEST_F(vqmCtrlsTest, WithoutFavouriteFoldersOnlyTheEmptyItemIsListed) {
    // Both entries are made with RegisterItem and not RegisterBookItem, so they are plain
    // favourites and the box must leave them out.
    Favorites().RegisterItem("MaterialsMnu", "بطاقة المواد", "");
    Favorites().RegisterItem("AccountsMnu", "دليل الحسابات", "");
    TvqeBookFavoritesBox box;
    box.CreateRuntimeItems();
    EXPECT_EQ(ItemsOf(box), (TItems{{"", ""}}));
}

TEST_F(vqmCtrlsTest, TheFoldersFollowTheEmptyItemInListOrder) {
    TprmFavoriteItem* sales = Favorites().RegisterBookItem("المبيعات اليومية");
    // The name is set to a fixed value so the expected pairs can be written down. It has to be set
    // before the next statement, which uses it as the parent of an entry.
    sales->SetName("Fav_260101090000");
    Favorites().RegisterItem("MaterialsMnu", "بطاقة المواد", "")->SetParent(sales->Name());
    TprmFavoriteItem* reports = Favorites().RegisterBookItem("تقارير نهاية الشهر - فرع حلب الرئيسي");
    reports->SetName("Fav_260131235959");
    TvqeBookFavoritesBox box;
    box.CreateRuntimeItems();
    const TItems expected{{"", ""},
                          {"المبيعات اليومية", "Fav_260101090000"},
                          {"تقارير نهاية الشهر - فرع حلب الرئيسي", "Fav_260131235959"}};
    EXPECT_EQ(ItemsOf(box), expected);
    // Made again, the items are not doubled.
    box.CreateRuntimeItems();
    EXPECT_EQ(ItemsOf(box), expected);
}

TEST_F(vqmCtrlsTest, WithoutASessionOnlyTheEmptyItemIsListed) {
    prmEngines::Core()->Sessions()->Clear();
    TvqeBookFavoritesBox box;
    box.CreateRuntimeItems();
    EXPECT_EQ(ItemsOf(box), (TItems{{"", ""}}));
}

TEST_F(vqmCtrlsTest, TheFoldersAreTheLoggedInUsersStoredOnes) {
    KV_REQUIRE_PG();
    vqetest::TFirmDatabase firm;
    std::unique_ptr<TprmPGConnection> admin = vqetest::MakeFirmWithAdministrator(firm);
    // Replaces the current session with a fresh one and connects it as the administrator. What the
    // favourites hold afterwards comes from the database and not from the objects of the session
    // before.
    auto logIn = [&firm] {
        prmEngines::Core()->Sessions()->Clear();
        prmEngines::Core()->Sessions()->Add(rtl::New<TvqeSession>());
        EXPECT_TRUE(vqeSession()->Connect(vqetest::AdministratorParams(firm)));
    };
    logIn();
    {
        TvqeBookFavoritesBox box;
        box.CreateRuntimeItems();
        EXPECT_EQ(ItemsOf(box), (TItems{{"", ""}})) << "a new user has no folders";
    }
    TprmFavoriteItem* folder = Favorites().RegisterBookItem("فواتير الموردين - الربع الأول 2026");
    folder->SetName("Fav_260331120000");
    Favorites().RegisterItem("BillsMnu", "فواتير الشراء", "")->SetParent(folder->Name());
    // Saving has to come before the second log-in, which drops the session that holds the folder.
    // The bill entry inside the folder is saved too and must still not be listed by the box.
    Favorites().Save();
    logIn();
    TvqeBookFavoritesBox box;
    box.CreateRuntimeItems();
    EXPECT_EQ(ItemsOf(box), (TItems{{"", ""}, {"فواتير الموردين - الربع الأول 2026", "Fav_260331120000"}}));
    prmEngines::Core()->Sessions()->Clear();
    prmEngines::RecentItems()->Clear();
}
