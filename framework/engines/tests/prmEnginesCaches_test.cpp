/*
 * Tests how long cache items stay valid and how the process-wide cache list drops them. Items are
 * made with a chosen group and tick, so no test has to wait for time to pass.
 */
#include "framework/engines/prmEngines.h"

#include <gtest/gtest.h>

namespace {

class TTestCacheItem : public TprmCacheItem {
public:
    TTestCacheItem(const std::string& vGroup, Cardinal vTick) {
        SetGroup(vGroup);
        SetTick(vTick);
    }
    std::string ClassName() const override { return "TTestCacheItem"; }
};

TEST(prmEnginesCaches, ValidForTenSecondsAcrossTheTickWrap) {
    struct Case {
        Cardinal Made, Now;
        bool Valid;
    } cases[] = {{1000, 1000, true},
                 {1000, 10999, true},
                 {1000, 11000, false},
                 {0xFFFFF000u, 0xFFFFF000u + 9999u, true},
                 {0xFFFFF000u, 0xFFFFF000u + 10000u, false},
                 {0xFFFFFFFFu, 9998u, true}};
    // Age is the unsigned difference and must stay below 10000: 11000 - 1000 is just too old,
    // while from 0xFFFFFFFF to 9998 only 9999 ticks pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Made << " " << c.Now);
        TTestCacheItem item("g", c.Made);
        EXPECT_EQ(item.IsValidAt(c.Now), c.Valid);
    }
    EXPECT_TRUE(rtl::New<TprmCacheItem>()->IsValid());
}

TEST(prmEnginesCaches, DeleteGroupAndInvalid) {
    TprmCaches* caches = prmEngines::prmCaches();
    const Cardinal now = TprmCacheItem::CurrentTick();
    caches->Add(rtl::New<TTestCacheItem>("Bills", now));
    caches->Add(rtl::New<TTestCacheItem>("bills", now));
    // Twice the allowed age; the subtraction may wrap without changing that difference.
    caches->Add(rtl::New<TTestCacheItem>("Orders", now - 20000));
    caches->Add(rtl::New<TTestCacheItem>("Orders", now));
    caches->DeleteGroup("Bills"); // letter case counts
    ASSERT_EQ(caches->Count(), 3);
    EXPECT_EQ(caches->Items(0)->Group(), "bills");
    caches->DeleteInvalid();
    ASSERT_EQ(caches->Count(), 2);
    EXPECT_EQ(caches->Items(1)->Group(), "Orders");
    // The list is shared by the process, so it is emptied for later tests and fetched anew.
    prmEngines::Finalize();
    EXPECT_EQ(prmEngines::prmCaches()->Count(), 0);
}

} // namespace
