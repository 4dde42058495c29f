#include "base/commons/kvDrivers.h"

#include "platform/rtl/rtlStrings.h"

#include <gtest/gtest.h>

namespace {

class TPgDriver : public TObject {
public:
    std::string ClassName() const override { return "TPgDriver"; }
    void Created() override { WasCreated = true; }
    bool WasCreated = false;
};

class TDrawerDriver : public TObject {
public:
    std::string ClassName() const override { return "TDrawerDriver"; }
};

// Two categories; the name "PG" registered twice, in two categories.
struct Registry {
    Registry() {
        Pg = Drivers.Add("Database", "PG", "PostgreSQL", kvDrivers::ClassOf<TPgDriver>());
        Drawer = Drivers.Add("Drawer", "RJ1", "Drawer RJ1", kvDrivers::ClassOf<TDrawerDriver>());
        Lite = Drivers.Add("Database", "SQLite", "SQLite file", kvDrivers::ClassOf<TDrawerDriver>());
        Second = Drivers.Add("Drawer", "pg", "Another PG", kvDrivers::ClassOf<TDrawerDriver>());
    }

    TkvDriversClasses Drivers;
    TkvDriverItem* Pg = nullptr;
    TkvDriverItem* Drawer = nullptr;
    TkvDriverItem* Lite = nullptr;
    TkvDriverItem* Second = nullptr;
};

} // namespace

TEST(kvDrivers, FindsByNameIgnoringCaseFirstWins) {
    Registry r;
    TkvDriversClasses& drivers = r.Drivers;
    EXPECT_EQ(drivers.Find("pg"), r.Pg);
    EXPECT_EQ(drivers.Find("sqlite"), r.Lite);
    EXPECT_EQ(drivers.Find("nothing"), nullptr);
    EXPECT_EQ(drivers.Find("drawer", "PG"), r.Second);
    EXPECT_EQ(drivers.Find("database", "rj1"), nullptr);
    EXPECT_EQ(drivers.IndexOf("Pg"), 0);
    EXPECT_EQ(drivers.IndexOf("rj1"), 1);
    EXPECT_EQ(drivers.IndexOf("nothing"), -1);
}

TEST(kvDrivers, FindClassMakesTheDriver) {
    Registry r;
    TkvDriversClasses& drivers = r.Drivers;
    const TkvDriverClass driverClass = drivers.FindClass("PG");
    ASSERT_TRUE(driverClass);
    auto driver = driverClass();
    auto* pg = dynamic_cast<TPgDriver*>(driver.get());
    ASSERT_NE(pg, nullptr);
    EXPECT_TRUE(pg->WasCreated);
    EXPECT_FALSE(drivers.FindClass("unregistered"));
}

TEST(kvDrivers, EnumListsTitlesWithTheirItems) {
    Registry r;
    TkvDriversClasses& drivers = r.Drivers;
    TStringList all;
    drivers.Enum(all);
    ASSERT_EQ(all.Count(), 4);
    EXPECT_EQ(all[0], "PostgreSQL");
    EXPECT_EQ(all.Objects(0), r.Pg);
    EXPECT_EQ(all[3], "Another PG");

    TStringList drawers;
    drivers.EnumCategory("DRAWER", drawers);
    ASSERT_EQ(drawers.Count(), 2);
    EXPECT_EQ(drawers.Objects(0), r.Drawer);
    EXPECT_EQ(drawers.Objects(1), r.Second);

    TStringList none;
    drivers.EnumCategory("Scanner", none);
    EXPECT_EQ(none.Count(), 0);
}

TEST(kvDrivers, CategoryListBorrowsTheItems) {
    Registry r;
    TkvDriversClasses& drivers = r.Drivers;
    {
        auto databases = drivers.EnumCategory("database");
        EXPECT_FALSE(databases->OwnsObjects());
        ASSERT_EQ(databases->Count(), 2);
        EXPECT_EQ(databases->Items(0), r.Pg);
        EXPECT_EQ(databases->Items(1), r.Lite);
        EXPECT_EQ(databases->Find("sqlite"), r.Lite);
    }
    // Freeing the list left the items registered.
    EXPECT_EQ(drivers.Find("SQLite"), r.Lite);
    EXPECT_EQ(drivers.EnumCategory("unknown")->Count(), 0);
}

TEST(kvDrivers, ProcessRegistryIsOne) {
    TkvDriversClasses& registry = kvDrivers::kvDriversClasses();
    EXPECT_EQ(&registry, &kvDrivers::kvDriversClasses());
    EXPECT_TRUE(registry.OwnsObjects());
}
