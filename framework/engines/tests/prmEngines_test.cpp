/*
 * Checks a list that maps names to shortcut codes, ignoring case, through lookup, replacement and
 * a round trip through its VQL text.
 */
#include "framework/engines/prmEngines.h"

#include <gtest/gtest.h>

namespace {

TEST(prmEngines, ShortCutsIgnoreCaseAndAppendOnce) {
    auto list = rtl::New<TprmShortCutItems>();
    list->CreateShortCut("OpenBill", 0x4042);
    EXPECT_EQ(list->GetShortCut("openbill"), 0x4042);
    EXPECT_EQ(list->GetShortCut("unknown"), 0);
    list->SetShortCut("NewSale", 0x2070);
    EXPECT_EQ(list->Count(), 2);
    // The name matches in another case, so 0x2071 replaces 0x2070 and the count stays 2. Setting 0
    // below keeps the entry too, which makes GetShortCut answer 0 both for it and for an unknown
    // name.
    list->SetShortCut("NEWSALE", 0x2071);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetShortCut("NewSale"), 0x2071);
    list->SetShortCut("NewSale", 0);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Find("newsale")->ShortCut(), 0);
}

TEST(prmEngines, ShortCutsRoundTripInOrder) {
    auto list = rtl::New<TprmShortCutItems>();
    // The names are added out of alphabetical order, so a list that sorted itself would fail
    // below.
    list->CreateShortCut("Zeta", 0x4041);
    list->CreateShortCut("Alpha", 0);
    list->CreateShortCut("Mid", 0x2070);
    const std::string text = list->VQLString();
    // A shortcut of 0 is still written: it has no declared default.
    EXPECT_NE(text.find("      Name = 'Alpha';\n      ShortCut = 0;\n"), std::string::npos);
    auto back = rtl::New<TprmShortCutItems>();
    back->SetVQLString(text);
    ASSERT_EQ(back->Count(), 3);
    const char* names[] = {"Zeta", "Alpha", "Mid"};
    const TShortCut keys[] = {0x4041, 0, 0x2070};
    for (Integer i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(back->Items(i)->Name(), names[i]);
        EXPECT_EQ(back->Items(i)->ShortCut(), keys[i]);
    }
}

} // namespace
