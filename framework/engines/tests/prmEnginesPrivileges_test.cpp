#include "framework/engines/prmEngines.h"

#include <gtest/gtest.h>

namespace {

// A store that records the ids it is told have no translation.
class TRecordingLangs : public TprmLangs {
public:
    TRecordingLangs() : TprmLangs(prmClasses::MakeParams()) {
        auto english = rtl::New<TprmLanguage>();
        english->SetLangID(1033);
        english->SetLangName("English");
        LangItems().Add(std::move(english));
        SetCurrent(LangItems().Items(0));
        UpdateTranslate("grants->Export", "Export data", LangItems().Items(0));
    }
    std::vector<std::string> Written;
    void WriteTranslate(const std::string& vMsgID, const std::string& vTrans) override {
        Written.push_back(vMsgID + "=" + vTrans);
    }
};

class prmEnginesPrivileges : public ::testing::Test {
protected:
    void TearDown() override { prmEngines::Finalize(); }
};

TEST_F(prmEnginesPrivileges, GrantTitleRecordsAnUntranslatedName) {
    auto store = rtl::New<TRecordingLangs>();
    EXPECT_EQ(prmEngines::GrantTitle("LockJournal", store.get()), "LockJournal");
    EXPECT_EQ(store->Written, std::vector<std::string>{"grants->LockJournal=LockJournal"});
    EXPECT_EQ(prmEngines::GrantTitle("Export", store.get()), "Export data");
    EXPECT_EQ(store->Written.size(), 1u);
    EXPECT_EQ(prmEngines::GrantTitle("NoStore", nullptr), "NoStore");
}

TEST_F(prmEnginesPrivileges, GroupsCollectTheirMembers) {
    TPrivileges* list = prmEngines::Privileges();
    TPrivilege* date = TPrivilege::Create("BilDate", "Bills");
    TPrivilege* bills = list->Find("Bills");
    ASSERT_NE(bills, nullptr);
    EXPECT_TRUE(bills->IsGroup());
    EXPECT_FALSE(date->IsGroup());
    list->Add("Bills"); // already there
    list->Add("Reports");
    list->Join("Bills", "Reports");
    list->Join("Bills", "Branch");
    ASSERT_EQ(bills->Items()->Count(), 3);
    EXPECT_EQ(bills->Items()->Items(1)->Name(), "Reports");
    EXPECT_EQ(list->Find("Branch")->Group(), "Bills");
    EXPECT_EQ(list->Find("bills"), nullptr); // names count letter case
    EXPECT_EQ(list->Count(), 4);
}

TEST_F(prmEnginesPrivileges, TitlesAndCopies) {
    TPrivilege* titled = TPrivilege::Create("BilDate", "Bills", "Bill date");
    EXPECT_EQ(titled->Title(), "Bill date");
    EXPECT_EQ(TPrivilege::Create("Plain")->Title(), "Plain"); // no translation store
    auto own = rtl::New<TUserPrivilege>("Shift A", "", "");
    EXPECT_EQ(own->Title(), "Shift A");
    TCustomPrivileges copies;
    prmEngines::Privileges()->Find("Bills")->CloneItems(&copies);
    ASSERT_EQ(copies.Count(), 1);
    EXPECT_EQ(copies.Items(0)->OwnTitle(), "Bill date");
    EXPECT_EQ(copies.Items(0)->Group(), "");
    copies.CreateItems({"Print", "Export"});
    EXPECT_EQ(copies.Count(), 3);
    EXPECT_EQ(copies.ForceName("Print"), copies.Items(1));
}

} // namespace
