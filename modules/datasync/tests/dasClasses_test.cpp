// The point information of a synchronisation run: names of the entry kinds,
// the run's items, the point predicates and kind mappings, the summary's
// derived amounts.

#include "modules/datasync/records/dasClasses.h"

#include "framework/engines/tests/prmShippedLanguage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Amounts are parsed from text rather than written as floating literals, because the largest
// amount below, 922337203685477.5807, has more digits than a double holds.
Currency Money(const char* vText) {
    return rtl::StrToCurr(vText);
}

} // namespace

TEST(dasClasses, EachFamilyNamesOnlyItsOwnEntryKinds) {
    prmlangtest::TShippedLanguage language("Arabic");
    struct Case {
        Integer Kind;
        bool Own;
        bool Outside;
    };
    // The two families overlap without either holding the other: 5, 31 and 32 have a name only
    // outside, 10 only in the own family. The kinds 6, 99, -1 and 255 belong to neither and must
    // come back as an empty string, not as an error or a made-up name.
    const Case cases[] = {{0, true, true},    {1, true, true},    {2, true, true},   {3, true, true},
                          {4, true, true},    {5, false, true},   {10, true, false}, {11, true, true},
                          {12, true, true},   {13, true, true},   {21, true, true},  {22, true, true},
                          {31, false, true},  {32, false, true},  {6, false, false}, {99, false, false},
                          {-1, false, false}, {255, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        const std::string own = dasClasses::vqposKindStr(c.Kind);
        const std::string outside = dasClasses::trvKindStr(c.Kind);
        // Emptiness is how a caller learns that a family does not have a kind, so it is compared
        // with the flag, and the name is printed when the two disagree.
        EXPECT_EQ(!own.empty(), c.Own) << own;
        EXPECT_EQ(!outside.empty(), c.Outside) << outside;
        for (const std::string& name : {own, outside}) {
            EXPECT_EQ(name.find("msg"), std::string::npos) << "no message key: " << name;
            EXPECT_EQ(name.find("->"), std::string::npos) << name;
        }
        // A kind known to both families must read the same in both, so that one entry is not shown
        // under two names.
        if (c.Own && c.Outside) {
            EXPECT_EQ(own, outside);
        }
    }
    EXPECT_EQ(dasClasses::trvKindStr(5), "تحويل");
    EXPECT_EQ(dasClasses::vqposKindStr(5), "");
    EXPECT_EQ(dasClasses::vqposKindStr(10), "توصيل");
    // The Arabic object is still in scope here, yet the next calls answer in English. The names
    // must therefore be looked up at each call, and one kept from an earlier language would fail
    // here.
    prmlangtest::TShippedLanguage english("English");
    EXPECT_EQ(dasClasses::trvKindStr(5), "Transfer");
    EXPECT_EQ(dasClasses::vqposKindStr(2), "Sale return");
}

TEST(dasClasses, TheRunsItemsAreOneByteOfTheirBits) {
    EXPECT_EQ(dasClasses::SyncItemsToByte({}), 0);
    EXPECT_EQ(dasClasses::SyncItemsToByte({csiElements}), 1);
    // 18 is 16 + 2, so these two items set two separate bits. All five together give 31, which is
    // 1 + 2 + 4 + 8 + 16, with no gap and no shared bit.
    EXPECT_EQ(dasClasses::SyncItemsToByte({csiData, csiCheck}), 18);
    EXPECT_EQ(dasClasses::SyncItemsToByte({csiElements, csiData, csiImages, csiDelivers, csiCheck}), 31);
    // The values 0 to 31 are every combination of the five bits, so the two conversions are shown
    // to undo each other for each possible set.
    for (int value = 0; value < 32; ++value) {
        SCOPED_TRACE(value);
        EXPECT_EQ(dasClasses::SyncItemsToByte(dasClasses::SyncItemsOfByte(static_cast<Byte>(value))), value);
    }
    // 0xE0 is 128 + 64 + 32, the three bits above the items. They are dropped on reading, so a
    // byte with unknown bits gives the empty set.
    EXPECT_EQ(dasClasses::SyncItemsOfByte(0xE0), TvqposSyncItems());
}

TEST(dasClasses, DataAndCheckAreNeverRunOnAnExportOnlyPoint) {
    struct Case {
        TvqposSyncItems Items;
        bool ExportOnly;
        bool Elements, Data, Images, Delivers, Check;
    };
    // The export-only flag switches off data and check even when they were asked for, as the first
    // two rows show with the same items. It leaves elements, images and delivers alone, and it
    // adds nothing to an empty set.
    const Case cases[] = {
        {{csiData, csiCheck}, true, false, false, false, false, false},
        {{csiData, csiCheck}, false, false, true, false, false, true},
        {{}, false, false, false, false, false, false},
        {{}, true, false, false, false, false, false},
        {{csiElements, csiImages, csiDelivers}, true, true, false, true, true, false},
        {{csiElements, csiData, csiImages, csiDelivers, csiCheck}, false, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(dasClasses::SyncItemsToByte(c.Items)) + (c.ExportOnly ? " export only" : ""));
        TVqePosesInfo point;
        point.SyncItems = c.Items;
        point.Data.ExportOnly = c.ExportOnly;
        EXPECT_EQ(point.SyncElements(), c.Elements);
        EXPECT_EQ(point.SyncData(), c.Data);
        EXPECT_EQ(point.SyncImages(), c.Images);
        EXPECT_EQ(point.SyncDelivers(), c.Delivers);
        EXPECT_EQ(point.CheckData(), c.Check);
    }
}

TEST(dasClasses, EachEntryKindTakesItsBillKindAndPaymentColumns) {
    TVqePosesInfo point;
    // The two ids differ so that a swapped receipt and payment shows up in the table below.
    point.Data.ReceiptMuniment = 41;
    point.Data.PayMuniment = 42;
    // Distinct stand-in addresses: the records only refer to kinds.
    auto* sale = reinterpret_cast<TstcBaseBillMuniment*>(0x10);
    auto* retSale = reinterpret_cast<TstcBaseBillMuniment*>(0x20);
    auto* buy = reinterpret_cast<TstcBaseBillMuniment*>(0x30);
    auto* retBuy = reinterpret_cast<TstcBaseBillMuniment*>(0x40);
    auto* deliver = reinterpret_cast<TstcBaseBillMuniment*>(0x50);
    point.munSale = sale;
    point.munRetSale = retSale;
    point.munBuy = buy;
    point.munRetBuy = retBuy;
    point.munDeliver = deliver;
    struct Case {
        Integer Kind;
        TstcBaseBillMuniment* Bill;
        Integer Pay;
        Integer RetPay;
    };
    // The return column is the opposite of the pay column for kinds 1 to 4 and 10: a sale takes 41
    // and its return 42, a buy 42 and then 41. Kinds 11 to 13 have a payment id but neither a bill
    // nor a return id. Other kinds, negative ones included, give null and 0.
    const Case cases[] = {{1, sale, 41, 42},       {2, retSale, 42, 41}, {3, buy, 42, 41},     {4, retBuy, 41, 42},
                          {10, deliver, 41, 42},   {11, nullptr, 41, 0}, {12, nullptr, 42, 0}, {13, nullptr, 42, 0},
                          {5, nullptr, 0, 0},      {0, nullptr, 0, 0},   {21, nullptr, 0, 0},  {-7, nullptr, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        EXPECT_EQ(point.MunItem(c.Kind), c.Bill);
        EXPECT_EQ(point.PayMunID(c.Kind), c.Pay);
        EXPECT_EQ(point.RetPayMunID(c.Kind), c.RetPay);
    }
}

TEST(dasClasses, NameHostIsTheNameThenTheHostInBrackets) {
    TVqePosesInfo own;
    own.Data.Name = "فرع الملز";
    own.Data.Host = "127.0.0.2";
    EXPECT_EQ(own.NameHost(), "فرع الملز [127.0.0.2]");
    TtrvPosesInfo outside;
    outside.Data.Name = "Branch 1";
    outside.Data.Host = "10.0.0.5";
    EXPECT_EQ(outside.NameHost(), "Branch 1 [10.0.0.5]");
}

TEST(dasClasses, SaleNetAndOthersCompareAbsoluteAmountsExactly) {
    struct Case {
        const char *Sale, *RejectSale, *Cash, *SaleCash, *SaleNet, *Others;
    };
    // Signs are dropped before subtracting: |100| - |-30| is 70 and |150| - |-100| is 50,
    // whichever side is negative. The result itself may be negative, as 0.0001 - 0.0002 shows. The
    // third row sits at the top of the Currency range, where a detour through a double would lose
    // the last 0.0001.
    const Case cases[] = {
        {"100", "-30", "150", "-100", "70", "50"},
        {"100", "30", "-150", "100", "70", "50"},
        {"922337203685477.5807", "0.0001", "0", "0", "922337203685477.5806", "0"},
        {"0.0001", "0.0002", "12.3456", "12.3457", "-0.0001", "-0.0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Sale);
        TposSummaryInfo summary;
        summary.Sale = Money(c.Sale);
        summary.RejectSale = Money(c.RejectSale);
        summary.Cash = Money(c.Cash);
        summary.SaleCash = Money(c.SaleCash);
        EXPECT_EQ(summary.SaleNet(), Money(c.SaleNet));
        EXPECT_EQ(summary.Others(), Money(c.Others));
    }
}
