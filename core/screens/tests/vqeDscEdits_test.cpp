// The descriptor look-ups on the session of a firm database.
#include "core/screens/vqeDscEdits.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using vqetest::Keys;
using vqetest::TScreensTest;

// Fills a firm database with descriptors, list items and groups, then lets each look-up build its
// own query. The tests compare the keys such a query returns, so no control has to be shown.
class TvqeDscEditsTest : public TScreensTest {
protected:
    void SetUp() override {
        TScreensTest::SetUp();
        // A skip in the inherited SetUp returns only from that function; without this check the
        // inserts would run with no database.
        if (IsSkipped()) return;
        // Descriptor 5 carries two guids, one with a space and therefore quoted inside the array
        // literal.
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
            "(2, 'اللون', 'L', 100, 'List', '', 1, '{Contacts}'), (3, 'Weight', 'W', 2, 'Number', '', 2, "
            "'{Materials}'), (5, 'Mobile', 'M', 0, 'Text', 'Phone', 3, '{Elements,\"Sub Accounts\"}')");
        Run("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", \"DclNumber\") "
            "values (10, 'أحمر', 2, 0, 1), (11, 'Blue', 2, 0, 2), (12, 'Other', 3, 0, 1)");
        Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values "
            "(4, 'عملاء', 'Contacts', '{2}'), (6, 'Items', 'Materials', '{3}')");
        LogInManager();
        Transaction = vqeSession()->GetTransaction();
    }
    // Sorted because only the set of offered keys is under test, not their order.
    template <typename T> std::vector<Int64> Offered(T& vEdit, const std::string& vKey) {
        std::vector<Int64> keys = Keys(*Transaction, vEdit.DBSQLHelper().GetDroopySQL("", 0, 10), vKey);
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    TkvcSQLTransaction* Transaction = nullptr;
};

TEST_F(TvqeDscEditsTest, RestrictionsOfEachLookup) {
    auto descriptors = std::make_unique<TvqeDescriptorsEdit>();
    EXPECT_EQ(Offered(*descriptors, "DscID"), (std::vector<Int64>{2, 3, 5}));
    descriptors->IncludeDscGuids({"Contacts"});
    EXPECT_EQ(Offered(*descriptors, "DscID"), (std::vector<Int64>{2}));
    // Guids add up over calls: "Contacts" alone offers 2, and adding "Sub Accounts" offers 2 and
    // 5.
    descriptors->IncludeDscGuids({"Sub Accounts"});
    EXPECT_EQ(Offered(*descriptors, "DscID"), (std::vector<Int64>{2, 5}));

    auto groups = std::make_unique<TvqeDscGroupsEdit>();
    EXPECT_EQ(Offered(*groups, "DcgID"), (std::vector<Int64>{4, 6}));
    groups->DcgGuid = "Materials";
    EXPECT_EQ(Offered(*groups, "DcgID"), (std::vector<Int64>{6}));

    auto items = std::make_unique<TvqeDscListEdit>();
    EXPECT_EQ(Offered(*items, "DclID"), (std::vector<Int64>{10, 11, 12}));
    // Descriptor 0, the state before this, restricts nothing; 2 removes item 12, which belongs to
    // descriptor 3.
    items->Descriptor = 2;
    EXPECT_EQ(Offered(*items, "DclID"), (std::vector<Int64>{10, 11}));
}

} // namespace
