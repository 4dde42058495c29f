/*
 * Checks how prmEngines names and groups privileges, and how TGrants turns stored decisions into a
 * yes or no. The privilege tests work on the one list that prmEngines hands out, so their fixture
 * ends with prmEngines::Finalize. The grant tests work on a list held by the fixture: SetSecurity,
 * JSON or stored text puts decisions in, and IsAllow weighs them against a seed's level and
 * privilege. Grants are found whatever the letter case of their names, privileges are not. A
 * missing right is denied, except for a privilege asked about without a seed.
 */
#include "framework/engines/prmEngines.h"

#include <gtest/gtest.h>

namespace {

// A store that records the ids it is told have no translation.
class TRecordingLangs : public TprmLangs {
public:
    // The language must be in the list and current before a translation can be looked up. It is
    // moved into the list, so the later lines reach it through Items(0). A single entry is added,
    // which gives "grants->Export" a translation and leaves other ids without one.
    TRecordingLangs() : TprmLangs(prmClasses::MakeParams()) {
        auto english = rtl::New<TprmLanguage>();
        english->SetLangID(1033);
        english->SetLangName("English");
        LangItems().Add(std::move(english));
        SetCurrent(LangItems().Items(0));
        UpdateTranslate("grants->Export", "Export data", LangItems().Items(0));
    }
    std::vector<std::string> Written;
    // Keeps "id=text" in call order instead of calling the inherited method, so a test can check
    // both what was recorded and how often.
    void WriteTranslate(const std::string& vMsgID, const std::string& vTrans) override {
        Written.push_back(vMsgID + "=" + vTrans);
    }
};

class prmEnginesPrivileges : public ::testing::Test {
protected:
    // The privilege list outlives a test body. Without this, entries of an earlier test would
    // still be there and exact counts, such as the 4 in GroupsCollectTheirMembers, would depend on
    // the order of the tests.
    void TearDown() override { prmEngines::Finalize(); }
};

TEST_F(prmEnginesPrivileges, GrantTitleRecordsAnUntranslatedName) {
    auto store = rtl::New<TRecordingLangs>();
    EXPECT_EQ(prmEngines::GrantTitle("LockJournal", store.get()), "LockJournal");
    // The id is "grants->" plus the name, and the name itself is recorded as its own translation.
    EXPECT_EQ(store->Written, std::vector<std::string>{"grants->LockJournal=LockJournal"});
    EXPECT_EQ(prmEngines::GrantTitle("Export", store.get()), "Export data");
    // Export had a translation, so looking it up must not add a second record.
    EXPECT_EQ(store->Written.size(), 1u);
    EXPECT_EQ(prmEngines::GrantTitle("NoStore", nullptr), "NoStore");
}

TEST_F(prmEnginesPrivileges, GroupsCollectTheirMembers) {
    TPrivileges* list = prmEngines::Privileges();
    // Naming a group that does not exist yet creates it as well: after this line the list holds
    // both BilDate and Bills.
    TPrivilege* date = TPrivilege::Create("BilDate", "Bills");
    TPrivilege* bills = list->Find("Bills");
    ASSERT_NE(bills, nullptr);
    EXPECT_TRUE(bills->IsGroup());
    EXPECT_FALSE(date->IsGroup());
    list->Add("Bills"); // already there
    list->Add("Reports");
    list->Join("Bills", "Reports");
    // Branch was never added, so joining it to the group has to create it. The group then has
    // BilDate, Reports and Branch, 3 members, and the whole list has those plus Bills, 4 entries.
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
    // A clone keeps the title it was given but not its group, so it stands alone in the list it
    // was copied to.
    EXPECT_EQ(copies.Items(0)->Group(), "");
    copies.CreateItems({"Print", "Export"});
    EXPECT_EQ(copies.Count(), 3);
    // The clone of BilDate is at 0, so Print is at 1 and Export at 2. Comparing pointers shows
    // that ForceName returns the entry already there rather than a second one of that name.
    EXPECT_EQ(copies.ForceName("Print"), copies.Items(1));
}

// --- grants

// Grants whose admin flag the test sets.
class TUserGrants : public TGrants {
public:
    using TGrants::TGrants;
    // This name heads the text form, as the expected text in StoredTextInEitherForm shows.
    std::string ClassName() const override { return "TUserGrants"; }
    bool Admin = false;

protected:
    // Reads the flag on each call, so a test can set Admin after the grants are filled and see the
    // same list answer differently.
    bool DoGetIsAdmin() const override { return Admin; }
};

// The caller owns the seed and passes a raw pointer to IsAllow, so the result must be held for as
// long as it is checked. An empty Privilege leaves the decision to the level and the seed's own
// grant.
std::unique_ptr<TProcSeed> MakeSeed(const std::string& Name, TSecurityLevel Level, const std::string& Privilege = "") {
    auto seed = rtl::New<TProcSeed>(Name);
    seed->SetSecurityLevel(Level);
    seed->SetPrivilege(Privilege);
    return seed;
}

class prmEnginesGrants : public ::testing::Test {
protected:
    void TearDown() override { prmEngines::Finalize(); }
    TUserGrants Grants;
};

TEST_F(prmEnginesGrants, MissingAndUnsetRightsAreDenied) {
    EXPECT_EQ(Grants.Security("Sales"), gsDeny);
    Grants.SetSecurity("sales", gsAllow);
    EXPECT_EQ(Grants.Security("Sales"), gsAllow);
    // The look-up ignores letter case, but the item keeps the spelling it was set with.
    EXPECT_EQ(Grants.Find("SALES")->Name(), "sales");
    Grants.SetSecurity("Stock", gsNone);
    EXPECT_FALSE(Grants.IsAllow("Stock"));
    EXPECT_FALSE(Grants.IsAllow("Unknown"));
    EXPECT_TRUE(Grants.IsAllow("SALES"));
    // Asking about "Sales" before it was set and about "Unknown" must not add items: the two are
    // sales and Stock.
    EXPECT_EQ(Grants.Count(), 2);
}

TEST_F(prmEnginesGrants, AdminIsAllowedEverything) {
    Grants.SetSecurity("Sales", gsDeny);
    Grants.Admin = true;
    const auto seed = MakeSeed("Bills", slAdmin);
    // The stored decision is still gsDeny; the admin flag is answered before it and does not
    // rewrite it.
    EXPECT_EQ(Grants.Security("Sales"), gsAllow);
    EXPECT_TRUE(Grants.IsAllow("Sales"));
    EXPECT_TRUE(Grants.IsAllow("Bills", "BilDate"));
    EXPECT_TRUE(Grants.IsAllow(seed.get()));
    EXPECT_TRUE(Grants.IsAllow(nullptr, "Export"));
    EXPECT_EQ(Grants.Enum("")->Count(), 0);
}

TEST_F(prmEnginesGrants, SeedsByTheirSecurityLevel) {
    struct TCase {
        const char* Title;
        TSecurityLevel Level;
        const char* Privilege;
        TGrantSecurity SeedGrant;
        TGrantSecurity PrivilegeGrant;
        bool Allowed;
    };
    const TCase cases[] = {
        {"no level", slNone, "", gsDeny, gsDeny, true},
        {"user level, allowed", slUser, "", gsAllow, gsDeny, true},
        {"user level, unset", slUser, "", gsNone, gsDeny, false},
        {"user level, its privilege denied", slUser, "Sales", gsAllow, gsDeny, false},
        {"user level, its privilege unset", slUser, "Sales", gsAllow, gsNone, false},
        {"user level, both allowed", slUser, "Sales", gsAllow, gsAllow, true},
        {"admin level", slAdmin, "", gsAllow, gsAllow, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        // A new list for each row keeps the decisions of one row out of the next.
        TUserGrants grants;
        grants.SetSecurity("Bills", c.SeedGrant);
        // Set even in rows whose seed names no privilege. The row "user level, allowed" denies
        // Sales and still passes, which shows that a grant the seed does not name is left alone.
        grants.SetSecurity("Sales", c.PrivilegeGrant);
        const auto seed = MakeSeed("Bills", c.Level, c.Privilege);
        EXPECT_EQ(grants.IsAllow(seed.get()), c.Allowed);
    }
    // The cast picks the overload that takes a seed. A null seed with no privilege is denied,
    // whereas a null seed with a privilege is judged by that privilege.
    EXPECT_FALSE(Grants.IsAllow(static_cast<const TSeedItem*>(nullptr)));
}

TEST_F(prmEnginesGrants, PrivilegeWithoutASeed) {
    // Without a seed a privilege starts out allowed, the reverse of IsAllow("Unknown"). An item
    // that is present but gsNone already denies, so here a missing item and an unset one differ.
    EXPECT_TRUE(Grants.IsAllow(nullptr, "Export"));
    Grants.SetSecurity("Export", gsNone);
    EXPECT_FALSE(Grants.IsAllow(nullptr, "Export"));
    Grants.SetSecurity("Export", gsAllow);
    EXPECT_TRUE(Grants.IsAllow(nullptr, "Export"));
}

TEST_F(prmEnginesGrants, PrivilegeInsideASeed) {
    const auto bills = MakeSeed("Bills", slUser);
    EXPECT_FALSE(Grants.IsAllow("Bills", "BilDate"));
    EXPECT_FALSE(Grants.IsAllow(bills.get(), "BilDate"));
    // Inside a seed the right is stored under "Bills.BilDate". "Bills" itself has no grant here
    // and the seed is of user level, yet the privilege passes: this form of the question does not
    // ask for the seed's own right.
    Grants.SetSecurity("Bills.BilDate", gsAllow);
    EXPECT_TRUE(Grants.IsAllow("Bills", "BilDate"));
    EXPECT_TRUE(Grants.IsAllow(bills.get(), "BilDate"));
    // A plain "BilDate" item overrules the one inside the seed: gsAllow on "Bills.BilDate" no
    // longer helps once the plain name is gsDeny.
    Grants.SetSecurity("BilDate", gsDeny);
    EXPECT_FALSE(Grants.IsAllow("Bills", "BilDate"));
    EXPECT_FALSE(Grants.IsAllow(bills.get(), "BilDate"));
}

TEST_F(prmEnginesGrants, JsonLeavesOutDeniedRightsInsideSeeds) {
    Grants.SetSecurity("Bills", gsNone);
    Grants.SetSecurity("Bills.BilDate", gsDeny);
    // A denied name with a dot is dropped, because a missing right inside a seed is denied anyway.
    // gsNone is written as 1, gsDeny as 0 and gsAllow as 2.
    EXPECT_EQ(Grants.JsonStr(), R"([{"Name":"Bills","Security":1}])");
    Grants.SetSecurity("Stock", gsDeny);
    Grants.SetSecurity("Bills.Branch", gsAllow);
    Grants.SetSecurity("", gsAllow);
    // Stock has no dot, so its denial is written. The item with an empty name is kept too, but
    // without a "Name" member.
    EXPECT_EQ(Grants.JsonStr(), R"([{"Name":"Bills","Security":1},{"Name":"Stock","Security":0},)"
                                R"({"Name":"Bills.Branch","Security":2},{"Security":2}])");
    TUserGrants empty;
    EXPECT_EQ(empty.JsonStr(), "");
}

TEST_F(prmEnginesGrants, JsonReadReplacesTheItems) {
    Grants.SetSecurity("Old", gsAllow);
    Integer changes = 0;
    Grants.SetOnChanged([&](TObject* Sender) {
        EXPECT_EQ(Sender, &Grants);
        ++changes;
    });
    Grants.SetJsonStr(R"([{"Name":"Bills","Security":2},{"Name":"bills","Security":1},{"Name":"Stock"}])");
    // Three entries give three calls, although "Bills" and "bills" end up as one item.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(Grants.Count(), 2);
    EXPECT_EQ(Grants.Find("Old"), nullptr);
    EXPECT_EQ(Grants.Security("BILLS"), gsNone); // the last decision wins
    EXPECT_EQ(Grants.Find("Stock")->Security(), gsDeny);

    // Between BeginUpdate and EndUpdate the calls are held back and come as one, so the count goes
    // from 3 to 4 for two new items.
    Grants.BeginUpdate();
    Grants.SetJsonStr(R"([{"Name":"A","Security":2},{"Name":"B","Security":2}])");
    Grants.EndUpdate();
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(Grants.IsAllow("b"));

    // An object instead of an array holds no grants, and it still empties the list, so the earlier
    // rights do not survive.
    Grants.SetJsonStr("{}");
    EXPECT_EQ(Grants.Count(), 0);
    EXPECT_FALSE(Grants.IsAllow("A"));
}

// Stored text is outside input: a decision that is no TGrantSecurity denies.
TEST_F(prmEnginesGrants, SecurityOutsideTheEnumerationDenies) {
    // 3 and -1 lie outside the values 0 to 2, and 1.5 is not whole. The items are still made, with
    // gsDeny, and D after them is read normally.
    Grants.SetJsonStr(R"([{"Name":"A","Security":3},{"Name":"B","Security":-1},{"Name":"C","Security":1.5},)"
                      R"({"Name":"D","Security":2}])");
    ASSERT_EQ(Grants.Count(), 4);
    for (const char* name : {"A", "B", "C"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Grants.Find(name)->Security(), gsDeny);
        EXPECT_FALSE(Grants.IsAllow(name));
    }
    EXPECT_TRUE(Grants.IsAllow("D"));
    Grants.SetSecurity("E", static_cast<TGrantSecurity>(7));
    EXPECT_EQ(Grants.Find("E")->Security(), gsDeny);
    Grants.SetJsonStr(R"([{"Name":"A","Security":"7"}])");
    EXPECT_EQ(Grants.Find("A")->Security(), gsDeny);
}

TEST_F(prmEnginesGrants, StoredTextInEitherForm) {
    TUserGrants written;
    written.SetSecurity("Bills", gsAllow);
    written.SetSecurity("Bills.BilDate", gsNone);
    const std::string vql = written.GetAsString();
    EXPECT_EQ(vql, "TUserGrants {\n  Items = {\n"
                   "    TGrantItem {\n      Name = 'Bills';\n      Security = gsAllow;\n    }\n"
                   "    TGrantItem {\n      Name = 'Bills.BilDate';\n      Security = gsNone;\n    }\n  }\n}\n");

    Grants.SetSecurity("Old", gsAllow);
    Grants.SetStoredText(vql);
    EXPECT_EQ(Grants.Count(), 2);
    EXPECT_EQ(Grants.Find("Old"), nullptr);
    EXPECT_TRUE(Grants.IsAllow("bills"));
    EXPECT_EQ(Grants.Security("Bills.BilDate"), gsNone);

    // The leading blanks show that the choice between JSON and the other text form does not hang
    // on the very first character.
    Grants.SetStoredText("  " + written.JsonStr());
    EXPECT_EQ(Grants.Count(), 2);
    EXPECT_TRUE(Grants.IsAllow("Bills"));

    // Only grant items are made; an unknown decision name leaves the right unset.
    Grants.SetStoredText("TUserGrants {\n  Items = {\n"
                         "    TOther {\n      Name = 'Bills';\n      Security = gsAllow;\n    }\n"
                         "    TGrantItem {\n      Name = 'Stock';\n      Security = gsEverything;\n    }\n"
                         "    TGrantItem {\n      Name = 'Sales';\n      Security = gsAllow;\n    }\n  }\n}\n");
    EXPECT_EQ(Grants.Count(), 2);
    EXPECT_EQ(Grants.Find("Bills"), nullptr);
    EXPECT_FALSE(Grants.IsAllow("Bills"));
    EXPECT_EQ(Grants.Security("Stock"), gsNone);
    EXPECT_FALSE(Grants.IsAllow("Stock"));
    EXPECT_TRUE(Grants.IsAllow("Sales"));

    Grants.SetStoredText("");
    EXPECT_EQ(Grants.Count(), 0);
}

TEST_F(prmEnginesGrants, EnumSharesTheItemsOfAPrefix) {
    Grants.SetSecurity("Bills", gsAllow);
    Grants.SetSecurity("Bills.BilDate", gsNone);
    Grants.SetSecurity("bills.Branch", gsAllow);
    Grants.SetSecurity("Stock", gsAllow);
    const std::unique_ptr<TBaseGrants> list = Grants.Enum("Bills");
    EXPECT_EQ(list->ClassName(), "TGrants");
    EXPECT_FALSE(list->OwnsObjects());
    // Matching a prefix counts letter case, so "bills.Branch" is left out, although the look-up in
    // the resulting list ignores case.
    ASSERT_EQ(list->Count(), 2);
    // The list points at the items of Grants and does not own them, so Grants must keep them for
    // as long as the list is used. This is also why adding a new right through it throws.
    EXPECT_EQ(list->Items(0), Grants.Find("Bills"));
    EXPECT_EQ(list->Items(1), Grants.Find("Bills.BilDate"));
    EXPECT_EQ(list->Security("bills.bildate"), gsNone);
    EXPECT_THROW(list->SetSecurity("Bills.New", gsAllow), EprmException);
    EXPECT_EQ(Grants.EnumText("Stock"), "TGrants {\n  Items = {\n"
                                        "    TGrantItem {\n      Name = 'Stock';\n      Security = gsAllow;\n"
                                        "    }\n  }\n}\n");
}

TEST_F(prmEnginesGrants, RemovedItemsLeaveTheLookUp) {
    Grants.SetSecurity("Bills", gsAllow);
    Grants.SetSecurity("Stock", gsAllow);
    Grants.Delete(Grants.Find("bills"));
    EXPECT_EQ(Grants.Find("Bills"), nullptr);
    EXPECT_FALSE(Grants.IsAllow("Bills"));
    // Extract hands the item to the caller: it leaves the look-up but stays alive in stock, unlike
    // the deleted one.
    std::unique_ptr<TGrantItem> stock = Grants.Extract(Grants.Find("Stock"));
    EXPECT_EQ(Grants.Find("Stock"), nullptr);
    EXPECT_EQ(stock->Name(), "Stock");
}

} // namespace
