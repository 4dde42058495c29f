// The registry of database actions: registering, finding by key, running
// on a copy of the caller's bag, and an unknown key.
#include "core/shell/vqmClasses.h"

#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the actions saw, in order.
std::vector<std::string> gRuns;

// Changes every bag it is given, as a careless action would.
class TCreateDB : public TCustomDBSeed {
public:
    std::string ClassName() const override { return "TCreateDB"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams) override {
        // The value is recorded before the next step overwrites it, so gRuns shows what the
        // caller's bag held when the action started.
        gRuns.push_back("CreateDB:" + vParams->GetParam("DBName")->GetAsString());
        // The overwrite and the added value are the traces that would show up in the caller's bag
        // if the registry handed it over uncopied.
        vParams->GetParam("DBName")->SetAsString("changed");
        vParams->AddValue("Added", TValue::From(std::string("by the action")));
    }
};

class TRebuildDB : public TCustomDBSeed {
public:
    std::string ClassName() const override { return "TRebuildDB"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams) override {
        gRuns.push_back("RebuildDB:" + vParams->GetText());
    }
};

class vqmClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is shared by the tests of this program, so it is emptied before and after
        // each one. A leftover action would shift the counts and the indexes the tests expect.
        vqmClasses::DBSeeds()->Clear();
        gRuns.clear();
    }
    void TearDown() override { vqmClasses::DBSeeds()->Clear(); }
};

} // namespace

TEST_F(vqmClassesTest, TheKeyIsTheClassNameWithoutItsFirstLetterAndIgnoresCase) {
    vqmClasses::RegisterDBSeed({vqmClasses::DBSeedClassOf<TCreateDB>(), vqmClasses::DBSeedClassOf<TRebuildDB>()});
    TDBSeeds& seeds = *vqmClasses::DBSeeds();
    ASSERT_EQ(seeds.Count(), 2);
    EXPECT_EQ(seeds.Items(0)->ClassName(), "TCreateDB") << "in array order";
    EXPECT_EQ(seeds.Items(1)->Key(), "RebuildDB");
    struct TCase {
        const char* Key;
        Int64 Found;
    };
    // Found is the index of the expected action, and -1 stands for nullptr. "TCreateDB" misses
    // because the key has lost its T, and "Create" misses because the whole key must match, not
    // just its start.
    const TCase cases[] = {{"CreateDB", 0},   {"createdb", 0}, {"CREATEDB", 0}, {"rebuildDb", 1},
                           {"TCreateDB", -1}, {"", -1},        {"Create", -1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(seeds.Find(c.Key), c.Found < 0 ? nullptr : seeds.Items(c.Found));
    }
}

TEST_F(vqmClassesTest, TheSameClassTwiceGivesTwoActionsAndFindAnswersTheFirst) {
    TCreateDB* first = vqmClasses::RegisterDBSeed<TCreateDB>();
    TCreateDB* second = vqmClasses::RegisterDBSeed<TCreateDB>();
    EXPECT_NE(first, second);
    EXPECT_EQ(vqmClasses::DBSeeds()->Count(), 2);
    // The second action under the same key is stored and counted, yet a look-up by key does not
    // reach it.
    EXPECT_EQ(vqmClasses::DBSeeds()->Find("CreateDB"), first);
}

TEST_F(vqmClassesTest, AnActionNeverChangesItsCallersParams) {
    vqmClasses::RegisterDBSeed<TCreateDB>();
    std::shared_ptr<IMiscParams> params =
        prmClasses::MakeParams({"DBName", "DBHost"}, {TValue::From(std::string("شركة_النور_2026")),
                                                      TValue::From(std::string("db.example.test"))});
    // The text of the whole bag is kept, so the comparison after the run catches a changed value
    // as well as an added one.
    const std::string before = params->GetText();
    vqmClasses::DBSeeds()->ExecuteAction("createdb", params);
    EXPECT_EQ(gRuns, (std::vector<std::string>{"CreateDB:شركة_النور_2026"}));
    EXPECT_EQ(params->GetText(), before);
    EXPECT_FALSE(params->IsExist("Added"));
    // Without a bag the action gets an empty one of its own.
    vqmClasses::DBSeeds()->ExecuteAction("CreateDB", nullptr);
    // The empty bag has no DBName, and its missing value reads as an empty text, so nothing
    // follows the colon.
    EXPECT_EQ(gRuns.back(), "CreateDB:");
}

TEST_F(vqmClassesTest, AnUnknownKeyDoesNothing) {
    // An action is registered on purpose: the unknown keys must miss it while it is there, not
    // just miss in an empty registry.
    vqmClasses::RegisterDBSeed<TRebuildDB>();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams({"DBName"}, {TValue::From(std::string("Firm"))});
    EXPECT_NO_THROW(vqmClasses::DBSeeds()->ExecuteAction("DropDB", params));
    EXPECT_NO_THROW(vqmClasses::DBSeeds()->ExecuteAction("", params));
    EXPECT_TRUE(gRuns.empty());
    vqmClasses::DBSeeds()->Clear();
    EXPECT_NO_THROW(vqmClasses::DBSeeds()->ExecuteAction("RebuildDB", params)) << "an empty registry";
    EXPECT_TRUE(gRuns.empty());
}

TEST_F(vqmClassesTest, ABaseActionDoesNothingAndAnUnloadedPluginTakesItsActionsBack) {
    TCustomDBSeed* base = vqmClasses::RegisterDBSeed(vqmClasses::DBSeedClassOf<TCustomDBSeed>());
    EXPECT_EQ(base->Key(), "CustomDBSeed");
    EXPECT_NO_THROW(vqmClasses::DBSeeds()->ExecuteAction("customdbseed", prmClasses::MakeParams()));
    vqmClasses::RegisterDBSeed<TRebuildDB>();
    // The callback decides item by item through Remove. The cast matches TRebuildDB and not its
    // base, so two actions become one and the base action stays.
    vqmClasses::DBSeeds()->RemoveItems(
        [](TCustomDBSeed* Item, bool& Remove) { Remove = dynamic_cast<TRebuildDB*>(Item) != nullptr; });
    EXPECT_EQ(vqmClasses::DBSeeds()->Count(), 1);
    EXPECT_EQ(vqmClasses::DBSeeds()->Find("RebuildDB"), nullptr);
}
