// The session's descriptor groups and values on a firm database of the test
// PostgreSQL.
#include "core/session/vqeSessions.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/objects/prmClassesParams.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

// A contact id past the doubles' exact integers.
constexpr const char* cContact = "9007199254740993";
// The name goes unescaped into the SQL insert of SetUp and into the expected JSON of
// DocumentValuesAsJson, so it must hold no apostrophe, double quote or backslash.
const std::string cMobileName = "رقم الهاتف المحمول للعميل الرئيسي";

// Each test gets a fresh firm database with two connections to it: Admin prepares and inspects
// rows with plain SQL, while Session is the object under test. Members are destroyed in reverse
// order, so both connections are gone before Firm is.
class TvqeDescriptorsSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        // The IDs leave gaps and end at 7, so an array addressed by ID has 8 entries. DscIndex
        // puts Mail first, Color second and the phone third, which is not the order of the IDs, so
        // a test can tell which of the two orders a result follows.
        Admin->Execute(
            "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
            "(2, '" +
            cMobileName +
            "', 'M', 0, 'Text', 'Phone', 3, '{Contacts}'), "
            "(3, 'Mail', 'E', 0, 'Text', 'Email', 1, '{Contacts}'), "
            "(5, 'Color', 'C', 100, 'List', '', 2, '{Contacts}'), "
            "(7, 'Unused', 'U', 1, 'Boolean', '', 4, '{Contacts}')");
        // A value of the list descriptor 5 stores the entry's DclID as text: '10' stands for the
        // Arabic entry and '11' for Blue.
        Admin->Execute("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", "
                       "\"DclNumber\") values (10, 'أحمر', 5, 0, 1), (11, 'Blue', 5, 0, 2)");
        // The items {5,2,3} are stored in neither ID order nor DscIndex order, so a result that
        // merely copies the array is noticed. Group 6 belongs to another guid and must not be
        // reported for Contacts.
        Admin->Execute("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values "
                       "(4, 'عملاء', 'Contacts', '{5,2,3}'), (6, 'Other', 'Materials', '{7}')");
        // Six rows: the contact has a phone, two mails numbered 1 and 2, an older mail under
        // version 1 and the list value '10'; element 44 has only the list value '11'. The version
        // 1 row is there to show which calls look at version 0 alone.
        Admin->Execute(std::string("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", "
                                   "\"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") values "
                                   "('Contacts', 0, ") +
                       cContact + ", 1, 2, '+966500000001'), ('Contacts', 0, " + cContact +
                       ", 1, 3, 'a@example.com'), ('Contacts', 0, " + cContact +
                       ", 2, 3, 'b@example.com'), ('Contacts', 1, " + cContact +
                       ", 1, 3, 'old@example.com'), ('Contacts', 0, " + cContact +
                       ", 1, 5, '10'), ('Contacts', 0, 44, 1, 5, '11')");
        Session = rtl::New<TvqeSession>();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a session
        // that never connected.
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
    }
    std::string Sql(const std::string& SQL) { return Scalar(*Admin, SQL); }

    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::unique_ptr<TvqeSession> Session;
};

// Gives the indexes of the entries with a hit, in ascending order. The arrays tested here are
// addressed by ID, so the result compares directly with a list of IDs.
std::vector<Integer> Hits(const TKeyArray& Keys) {
    std::vector<Integer> hits;
    for (size_t i = 0; i < Keys.size(); ++i)
        if (Keys[i].HasHit()) hits.push_back(static_cast<Integer>(i));
    return hits;
}

TEST_F(TvqeDescriptorsSessionTest, GroupItemsMarkExactlyTheMembers) {
    const TKeyArray keys = Session->EnumDscGroupItems(4);
    // Slots 0 to 7 make 8 entries. The check is fatal because the lines below index the array
    // without a check of their own.
    ASSERT_EQ(keys.size(), 8u);
    EXPECT_EQ(Hits(keys), (std::vector<Integer>{2, 3, 5}));
    EXPECT_EQ(keys[2].Name, cMobileName);
    // Code comes from DscSubTypeName; the row's DscCode is 'M'.
    EXPECT_EQ(keys[2].Code, "Phone");
    EXPECT_EQ(keys[5].Tag, 100);
    EXPECT_EQ(keys[3].Data, 3);
    EXPECT_EQ(keys[3].Hit, 1);
    // Group 0 still gives an entry for every slot, only without hits. An unknown group such as 99
    // raises nothing and has no hits either.
    EXPECT_EQ(Hits(Session->EnumDscGroupItems(0)), std::vector<Integer>{});
    EXPECT_EQ(Session->EnumDscGroupItems(0).size(), 8u);
    EXPECT_EQ(Hits(Session->EnumDscGroupItems(99)), std::vector<Integer>{});

    const TKeyArray groups = Session->EnumDscGroups("Contacts");
    // Groups are addressed by DcgID in the same way, so the only hit is slot 4.
    EXPECT_EQ(Hits(groups), std::vector<Integer>{4});
    EXPECT_EQ(groups[4].Name, "عملاء");
    // An empty guid gives an array without entries, unlike group 0 above, which keeps its 8.
    EXPECT_TRUE(Session->EnumDscGroups("").empty());
    // The pairs follow DscIndex: Mail 1, Color 2, phone 3. Neither the IDs nor the stored {5,2,3}
    // would give the order 3, 5, 2.
    EXPECT_EQ(Session->BuildDscGroupItems(4),
              (std::vector<std::pair<Integer, std::string>>{{3, "Mail"}, {5, "Color"}, {2, cMobileName}}));
    EXPECT_TRUE(Session->BuildDscGroupItems(0).empty());
}

TEST_F(TvqeDescriptorsSessionTest, MoveAndDeleteValues) {
    // A value numbered 0: raised by the target's highest number alone it
    // would land on the contact's value number 2 of descriptor 3.
    Admin->Execute(std::string("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                               "\"DscdDescriptor\", \"DscdValue\") values ('Contacts', 0, ") +
                   cContact + ", 0, 2, '+966500000009')");
    // Descriptor 2 now has the numbers 0 and 1, and both rise by 3, the target's highest number 2
    // plus one, to become 3 and 4. The steps from here on build on the rows the step before left,
    // so their order matters.
    Session->MoveDscData(2, 3);
    EXPECT_EQ(Sql("select count(*) from \"DscData\" where \"DscdDescriptor\" = 2"), "0");
    // Descriptor 3's highest number was 2: the moved values follow it.
    EXPECT_EQ(Sql("select \"DscdNumber\" from \"DscData\" where \"DscdValue\" = '+966500000009'"), "3");
    EXPECT_EQ(Sql("select \"DscdNumber\" from \"DscData\" where \"DscdValue\" = '+966500000001'"), "4");
    EXPECT_EQ(Sql("select \"DscdDescriptor\" from \"DscData\" where \"DscdValue\" = '+966500000001'"), "3");
    EXPECT_EQ(Sql("select string_agg(\"DscdNumber\"::text, ',' order by \"DscdNumber\") from \"DscData\" "
                  "where \"DscdDescriptor\" = 3 and \"DscdVersion\" = 0"),
              "1,2,3,4")
        << "every value of the record keeps a number of its own";
    // A target without values keeps the moved numbers.
    Session->MoveDscData(3, 7);
    // The version is read with the number because numbering runs within a version: version 1 has
    // its own number 1 beside the 1 to 4 of version 0.
    EXPECT_EQ(Sql("select string_agg(\"DscdVersion\" || ':' || \"DscdNumber\", ',' order by \"DscdVersion\", "
                  "\"DscdNumber\") from \"DscData\" where \"DscdDescriptor\" = 7"),
              "0:1,0:2,0:3,0:4,1:1");
    // Descriptor 3 was emptied by the move before, so the numbers come back unchanged here too.
    Session->MoveDscData(7, 3);
    EXPECT_EQ(Sql("select string_agg(\"DscdNumber\"::text, ',' order by \"DscdNumber\") from \"DscData\" "
                  "where \"DscdDescriptor\" = 3 and \"DscdVersion\" = 0"),
              "1,2,3,4");
    // A descriptor of 0 on either side, or a move onto itself, changes nothing: the five rows
    // stay, four of version 0 and one of version 1.
    Session->MoveDscData(0, 3);
    Session->MoveDscData(3, 0);
    Session->MoveDscData(3, 3);
    EXPECT_EQ(Sql("select count(*) from \"DscData\" where \"DscdDescriptor\" = 3"), "5");
    Session->DeleteDscData(3);
    EXPECT_EQ(Sql("select count(*) from \"DscData\" where \"DscdDescriptor\" = 3"), "0");
    // Seven rows less the five deleted leave the two Color values, so the delete touched no other
    // descriptor.
    EXPECT_EQ(Sql("select count(*) from \"DscData\""), "2");
}

TEST_F(TvqeDescriptorsSessionTest, LookupsBindTheirValues) {
    // The row stores '10', yet the lookup finds it by the entry's shown name. The ID must come
    // back as a 64-bit integer: passing through a double it would turn into 9007199254740992.
    EXPECT_EQ(Session->LookupDscdID("Contacts", 5, "أحمر"), 9007199254740993LL);
    EXPECT_EQ(Session->LookupDscdID("Contacts", 5, "Blue"), 44);
    // Bound as a value, the quotes are ordinary characters and match no row, which gives 0. Pasted
    // into the statement they would make the condition true for other rows.
    EXPECT_EQ(Session->LookupDscdID("Contacts", 5, "x' or '1'='1"), 0);
    EXPECT_EQ(Session->LookupDscdText("Contacts", 5, 44), "Blue");
    EXPECT_EQ(Session->LookupDscdText("Contacts", 2, 9007199254740993LL), "+966500000001");
    TDscDataRec rec;
    rec.Guid = "Contacts";
    rec.ID = 45;
    rec.Number = 1;
    rec.Descriptor = 2;
    // The apostrophe would end a quoted literal early, so the insert and both lookups have to
    // carry the value outside the SQL text.
    rec.Value = "O'Brien";
    Session->InsertDscData(rec);
    EXPECT_EQ(Session->LookupDscdText("Contacts", 2, 45), "O'Brien");
    EXPECT_EQ(Session->LookupDscdID("Contacts", 2, "O'Brien"), 45);
}

TEST_F(TvqeDescriptorsSessionTest, EmptyArgumentsRunNoQuery) {
    // Without the view any query fails: the empty cases must not reach it. The
    // modules' views over it (the agenda's contact e-mails and phones) go too.
    Admin->Execute("drop view \"viewDscData\" cascade");
    // Each case blanks one argument of a lookup that is otherwise valid, so each of the three
    // checks is tried alone.
    struct {
        const char* Guid;
        Integer Descriptor;
        const char* Text;
    } cases[] = {{"", 5, "Blue"}, {"Contacts", 0, "Blue"}, {"Contacts", 5, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Guid) + "/" + std::to_string(c.Descriptor) + "/" + c.Text);
        EXPECT_EQ(Session->LookupDscdID(c.Guid, c.Descriptor, c.Text), 0);
    }
    // Kind 0 gives an empty JSON array and not an empty string, so the result can still be parsed.
    EXPECT_EQ(Session->LookupMunDescriptors(0, 44), "[]");
    EXPECT_TRUE(Session->LookupElementEmails("", 44).empty());
    // This is the counter-check: with all arguments filled, the same lookup does reach the dropped
    // view and raises. Without it the cases above would prove nothing.
    EXPECT_ANY_THROW((void)Session->LookupDscdID("Contacts", 5, "Blue"));
}

TEST_F(TvqeDescriptorsSessionTest, DocumentValuesAsJson) {
    // The DscGuid in a kind's MunData says whose descriptor values its documents show. The first
    // ID is the highest 32-bit integer, and kind 12 has no DscGuid at all.
    Admin->Execute("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunData\") values "
                   "(2147483647, 'Sale', 'SaleBill', '{\"DscGuid\": \"Contacts\"}'), "
                   "(12, 'Plain', 'Plain', '{}')");
    const std::string json = Session->LookupMunDescriptors(2147483647, 9007199254740993LL);
    // PostgreSQL compares the two as jsonb, so spacing and the order of keys don't count, while
    // the order of the array's elements does. The mail of version 1 must be absent, and Color
    // shows both the stored '10' and its entry's name. The result is pasted between single quotes,
    // which works only while no value holds an apostrophe.
    EXPECT_EQ(Sql("select '" + json + "'::jsonb = '[" + "{\"Descriptor\": 2, \"Name\": \"" + cMobileName +
                  "\", \"Value\": \"+966500000001\", \"Text\": \"+966500000001\"}, "
                  "{\"Descriptor\": 3, \"Name\": \"Mail\", \"Value\": \"a@example.com\", \"Text\": \"a@example.com\"}, "
                  "{\"Descriptor\": 3, \"Name\": \"Mail\", \"Value\": \"b@example.com\", \"Text\": \"b@example.com\"}, "
                  "{\"Descriptor\": 5, \"Name\": \"Color\", \"Value\": \"10\", \"Text\": \"أحمر\"}]'::jsonb"),
              "t")
        << json;
    // A kind without a DscGuid and an element without values both give the empty array.
    EXPECT_EQ(Session->LookupMunDescriptors(12, 9007199254740993LL), "[]");
    EXPECT_EQ(Session->LookupMunDescriptors(2147483647, 1), "[]");
}

TEST_F(TvqeDescriptorsSessionTest, ElementEmails) {
    const auto emails = Session->LookupElementEmails("Contacts", 9007199254740993LL);
    // The contact has three mails, but the one of version 1 is left out. The check is fatal
    // because both entries are dereferenced below.
    ASSERT_EQ(emails.size(), 2u);
    EXPECT_EQ(emails[0]->GetParam("DscdID")->GetAsInt64(), 9007199254740993LL);
    EXPECT_EQ(emails[0]->GetParam("DscdValue")->GetAsString(), "a@example.com");
    EXPECT_EQ(emails[1]->GetParam("DscdValue")->GetAsString(), "b@example.com");
    EXPECT_TRUE(Session->LookupElementEmails("Contacts", 44).empty());
}

TEST_F(TvqeDescriptorsSessionTest, ElementGroupFromRegistry) {
    // The entry's name is the element's ID written as text and its value is the group. An element
    // without an entry, such as 77, gives group 0, as the element 0 does.
    Session->WriteRegistry("ElmDscGroups", 0, "2147483000", Variant(4));
    EXPECT_EQ(Session->LookupElmDscGroup(2147483000), 4);
    EXPECT_EQ(Session->LookupElmDscGroup(77), 0);
    EXPECT_EQ(Session->LookupElmDscGroup(0), 0);
}

} // namespace
