/*
 * Checks the list of favourites and the menu seeds made from it. An entry is either a folder,
 * named after the time it was made, or an item whose Name is that of the seed it runs. Each item
 * also has a Guid, from which its own seed name is derived and which the text form leaves out.
 * CreateSeeds turns the entries into seeds of a given list, and running one of them runs the
 * target found by Name.
 */
#include "framework/engines/prmEngines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

// True for an empty text as well, so callers check the length separately.
bool AllDigits(const std::string& Text) {
    return std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
}

bool AllHexDigits(const std::string& Text) {
    // isxdigit is undefined for negative values, which a plain char can hold, hence the cast.
    return std::all_of(Text.begin(), Text.end(), [](char C) { return std::isxdigit(static_cast<unsigned char>(C)); });
}

class prmEnginesFavorites : public ::testing::Test {
protected:
    void TearDown() override { prmEngines::Finalize(); }
    TprmFavoriteItems Favorites;
};

// The name holds the time to the second, so the clock is read before and after: if the second
// changes during the call, one of the two still matches. "Fav_" and 12 digits make 16 characters.
TEST_F(prmEnginesFavorites, FoldersAndSeedNames) {
    const std::string before = "Fav_" + rtl::FormatDateTime("yymmddhhnnss", rtl::Now());
    TprmFavoriteItem* folder = Favorites.RegisterBookItem("Daily");
    const std::string after = "Fav_" + rtl::FormatDateTime("yymmddhhnnss", rtl::Now());
    EXPECT_TRUE(folder->Name() == before || folder->Name() == after) << folder->Name();
    EXPECT_TRUE(folder->Name().starts_with("Fav_") && folder->Name().size() == 16 &&
                AllDigits(folder->Name().substr(4)))
        << folder->Name();
    EXPECT_TRUE(folder->IsBook());
    EXPECT_EQ(folder->Data(), "");

    TprmFavoriteItem* item = Favorites.RegisterItem("Bills", "Sale bill", "defaults");
    EXPECT_FALSE(item->IsBook());
    // 38 characters are 32 hex digits, 4 hyphens and 2 braces. Stripping all but the digits gives
    // the tail of the seed name.
    EXPECT_TRUE(item->Guid().size() == 38 && item->Guid().front() == '{' && item->Guid().back() == '}') << item->Guid();
    std::string digits = item->Guid();
    std::erase_if(digits, [](char C) { return C == '{' || C == '}' || C == '-'; });
    EXPECT_EQ(item->SeedName(), "_Fav_" + digits);
    EXPECT_EQ(digits.size(), 32u);
    EXPECT_TRUE(AllHexDigits(digits)) << digits;
}

// Names and Guids are both found regardless of case, and an unknown Guid gives null.
TEST_F(prmEnginesFavorites, LookUps) {
    TprmFavoriteItem* item = Favorites.RegisterItem("Bills", "Sale bill", "");
    EXPECT_EQ(Favorites.Find("BILLS"), item);
    EXPECT_EQ(Favorites.FindByGuid(rtl::LowerCase(item->Guid())), item);
    EXPECT_EQ(Favorites.FindByGuid(rtl::UpperCase(item->Guid())), item);
    EXPECT_EQ(Favorites.FindByGuid("{0}"), nullptr);

    // Replacing an unknown name adds nothing and leaves the other entries alone. For a known one,
    // the caption and the data change in place, so the pointer taken earlier shows the new values.
    Favorites.ReplaceItem("Unknown", "x", "y");
    EXPECT_EQ(Favorites.Count(), 1);
    EXPECT_EQ(item->Caption(), "Sale bill");
    Favorites.ReplaceItem("bills", "Bill", "d");
    EXPECT_EQ(item->Caption(), "Bill");
    EXPECT_EQ(item->Data(), "d");
}

// Name and Parent survive the trip through text, but the entry read back isn't the same favourite:
// anything stored under the old Guid or seed name won't match it.
TEST_F(prmEnginesFavorites, TheTextFormLeavesTheGuidOut) {
    TprmFavoriteItem* item = Favorites.RegisterItem("Bills", "Sale bill", "x");
    item->SetParent("Fav_1");
    const std::string text = Favorites.GetAsString();
    EXPECT_EQ(text.find(item->Guid()), std::string::npos);
    TprmFavoriteItems back;
    back.SetAsString(text);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Items(0)->Name(), "Bills");
    EXPECT_EQ(back.Items(0)->Parent(), "Fav_1");
    EXPECT_NE(back.Items(0)->Guid(), item->Guid()); // a new identity, so a new seed name
    EXPECT_NE(back.Items(0)->SeedName(), item->SeedName());
}

TEST_F(prmEnginesFavorites, TheMenuRunsTargetsWithOnlyTheFavoritesGuid) {
    TSeedItems seeds;
    std::shared_ptr<IMiscParams> given;
    Integer runs = 0;
    // The favourite below is tied to this seed by the shared name "Bills". The lambda writes to
    // locals of the test, so the seed may run only while they exist.
    TSeedItem* target =
        TSeedItem::Create<TProcSeed>(&seeds, "Bills", [&](TSeedItem*, const std::shared_ptr<IMiscParams>& P) {
            given = P;
            ++runs;
        });
    target->SetIconName("BillIcon");
    TprmFavoriteItem* folder = Favorites.RegisterBookItem("Daily");
    TprmFavoriteItem* bill = Favorites.RegisterItem("Bills", "Sale bill", "");
    bill->SetParent(folder->Name());
    TprmFavoriteItem* lost = Favorites.RegisterItem("Gone", "Missing form", "");
    Favorites.CreateSeeds(&seeds, "Favorites");

    // One target and three favourites make 4 seeds. The target was there first, so the new ones
    // start at index 1 in the order of registration.
    ASSERT_EQ(seeds.Count(), 4);
    EXPECT_EQ(seeds.Items(1)->ClassName(), "TFavoriteFolderSeed");
    EXPECT_EQ(seeds.Items(1)->Name(), folder->Name());
    // An entry without a parent of its own hangs under the name passed to CreateSeeds; the bill
    // below keeps its folder.
    EXPECT_EQ(seeds.Items(1)->Parent(), "Favorites");
    EXPECT_EQ(seeds.Items(1)->IconName(), "FavoriteFolder");
    auto* billSeed = dynamic_cast<TprmFavoriteSeed*>(seeds.Find(bill->SeedName()));
    ASSERT_NE(billSeed, nullptr);
    EXPECT_EQ(billSeed->Parent(), folder->Name());
    EXPECT_EQ(billSeed->Caption(), "Sale bill");
    EXPECT_EQ(billSeed->Options(), TSeedOptions{doClone});
    EXPECT_EQ(billSeed->SeedItem(), target);
    // Taken from the target, which got its icon before the seeds were created.
    EXPECT_EQ(billSeed->IconName(), "BillIcon");

    // The caller's parameters aren't passed on. The target gets the favourite's Guid instead and
    // can tell from it which favourite started it.
    EXPECT_TRUE(billSeed->Execute(prmClasses::MakeParams("Mine=1\r\n")));
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(given->GetParam("Favorite.Guid")->GetAsString(), bill->Guid());
    EXPECT_FALSE(given->IsExist("Mine"));

    TSeedItem* lostSeed = seeds.Find(lost->SeedName());
    ASSERT_NE(lostSeed, nullptr);
    EXPECT_EQ(lostSeed->Parent(), "Favorites");
    // Answers true even though there is no seed named "Gone" to run, so the result doesn't tell
    // whether a target was found.
    EXPECT_TRUE(lostSeed->Execute());
    EXPECT_EQ(runs, 1); // a missing target does nothing

    TSeedItems copies;
    // The copy made in another list still refers to the same favourite entry, not to a duplicate
    // of it.
    auto* copy = static_cast<TprmFavoriteSeed*>(billSeed->CreateNew(&copies));
    EXPECT_EQ(copy->Item(), bill);
}

} // namespace
