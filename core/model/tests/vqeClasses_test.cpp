// Descriptor classes, types and the firm's descriptors list over a firm
// database made from the core schema.
#include "core/model/vqeClasses.h"

#include "core/model/tests/vqeFirmDatabase.h"

#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqetest::TFirmDatabase;

TEST(vqeClasses, RegisterDscGuidKeepsOrderNotId) {
    vqeDscGuids().Clear();
    vqeClasses::RegisterDscGuid(900, "Elements", dckElement);
    vqeClasses::RegisterDscGuid(3, "Workflow", dckEntry, 7);
    vqeClasses::RegisterDscGuid(2147483647, "Contacts", dckElement);
    ASSERT_EQ(vqeDscGuids().Count(), 3);
    const char* order[] = {"Elements", "Workflow", "Contacts"};
    for (Integer i = 0; i < 3; ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(vqeDscGuids().Items(i).Number, i);
        EXPECT_EQ(vqeDscGuids().Items(i).Guid, order[i]);
        EXPECT_EQ(vqeDscGuids().Items(i).Title(), prmLangs::_(std::string("msg") + order[i]));
    }
    EXPECT_EQ(vqeDscGuids().Items(1).Kind, dckEntry);
    EXPECT_EQ(vqeDscGuids().Items(1).Feature, 7);
    EXPECT_EQ(vqeDscGuids().Find("workflow"), &vqeDscGuids().Items(1));
    EXPECT_EQ(vqeDscGuids().Find("Bills"), nullptr);
    vqeDscGuids().Clear();
}

TEST(vqeClasses, FilterAndField) {
    EXPECT_EQ(vqeClasses::DscFilter(""), "");
    EXPECT_EQ(vqeClasses::DscFilter("Contacts"), "?Class = any(\"DscGuids\")");
    EXPECT_EQ(vqeClasses::DscField(7, "Workflow", true), "\"Dcv7Workflow\"");
    EXPECT_EQ(vqeClasses::DscField(7, "Workflow", false), "Dcv7Workflow");
    for (const char* guid : {"Work\"flow", "a b", "x;drop", "عقود"}) {
        SCOPED_TRACE(guid);
        EXPECT_THROW((void)vqeClasses::DscField(7, guid, true), ESQLTextError);
    }
    EXPECT_THROW((void)vqeClasses::DscField(-1, "Workflow", true), ESQLTextError);
}

TEST(vqeClasses, CoreTypes) {
    struct {
        Integer Type;
        const char* SubType;
        const char* Guid;
        TprmColDataType Col;
        TvqeDscLayoutClass Layout;
        const char* EditClass; // registered by the screens' value editors
    } cases[] = {
        {0, "", "Text", cdtText, dlcText, "TprmEdit"},
        {0, "Phone", "Text.Phone", cdtText, dlcText, "TprmEdit"},
        {0, "Email", "Text.Email", cdtText, dlcText, "TprmEdit"},
        {1, "", "Boolean", cdtBoolean, dlcBoolean, "TprmCheckBox"},
        {2, "", "Number", cdtNumber, dlcCurrency, "TprmNumberEdit"},
        {3, "", "Date", cdtDate, dlcDateTime, "TprmDateEdit"},
        {4, "", "Time", cdtTime, dlcDateTime, "TprmTimeEdit"},
        {100, "", "List", cdtCustom, dlcText, "TvqeDscListEdit"},
        {200, "", "Multi", cdtCustom, dlcText, "TvqeDscListMultiEdit"},
    };
    EXPECT_EQ(vqeDscTypes().Count(), 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Guid);
        const TvqeDscTypeItem* item = vqeDscTypes().FindType(c.Type, c.SubType);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Guid(), c.Guid);
        EXPECT_EQ(vqeDscTypes().Guid(c.Type, c.SubType), c.Guid);
        EXPECT_EQ(vqeDscTypes().FindType(c.Guid), item);
        EXPECT_EQ(item->ColDataType(), c.Col);
        EXPECT_EQ(item->EditClass, c.EditClass);
        EXPECT_EQ(vqeClasses::DscLayoutClass(c.Type), c.Layout);
    }
    EXPECT_EQ(vqeDscTypes().FindType(0, "Phone")->Title(),
              prmLangs::_("msgDscTypeText") + " \u2013 " + prmLangs::_("msgDscSubTypePhone"));
    EXPECT_EQ(vqeDscTypes().Guid(5), "");
    EXPECT_EQ(vqeDscTypes().FindType(5), nullptr);
}

TEST(vqeClasses, KnownTypeKeepsItsFirstName) {
    TvqeDscTypes types;
    types.RegisterItem(300, "Element", {"Contacts"});
    types.RegisterItem(300, "Other", {"Accounts"}, "TvqDscAccountEdit");
    types.RegisterItem(300, "Element", {"Contacts"}, "TvqDscContactEdit");
    ASSERT_EQ(types.Count(), 3);
    EXPECT_EQ(types.Guid(300, "Accounts"), "Element.Accounts");
    EXPECT_EQ(types.FindType("Element.Accounts")->EditClass, "TvqDscAccountEdit");
    EXPECT_EQ(types.EditClass(300, "Contacts"), "TvqDscContactEdit");
    EXPECT_EQ(types.EditClass(300), "");
    EXPECT_EQ(types.FindType(300)->ColDataType(), cdtCustom);
}

TEST(vqeClasses, ParseTextArray) {
    EXPECT_EQ(vqeClasses::ParseTextArray("{}"), std::vector<std::string>{});
    EXPECT_EQ(vqeClasses::ParseTextArray(""), std::vector<std::string>{});
    EXPECT_EQ(vqeClasses::ParseTextArray("{Elements,\"Sub Accounts\",\"a\\\"b\",NULL}"),
              (std::vector<std::string>{"Elements", "Sub Accounts", "a\"b"}));
}

class TvqeDescriptorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        ASSERT_TRUE(Firm.Create());
        Connection = Firm.Connect();
        Connection->Execute(
            "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\", \"DscClass\", \"DscSize\", \"DscNotEmpty\", "
            "\"DscNoDuplicate\", \"DscElmParent\", \"DscDefault\") values "
            "(2, 'رقم الهاتف المحمول للعميل الرئيسي', 'M', 0, 'Text', 'Phone', 1, '{Contacts,Elements}', 0, 20, "
            "true, true, 0, ''), "
            "(5, 'Color', 'C', 100, 'List', '', 2, '{Materials}', 3, 0, false, false, 0, ''), "
            "(2147483000, 'Due', 'D', 3, 'Date', '', 3, '{Contacts}', 0, 0, false, false, 0, '')");
        Connection->Execute("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", "
                            "\"DclNumber\") values (10, 'أحمر', 5, 0, 1), (11, 'Dark red', 5, 10, 2), "
                            "(12, 'Darker', 5, 11, 3), (13, 'Blue', 5, 0, 4)");
        Connection->Execute("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values "
                            "(4, 'Customers', 'Contacts', '{2,2147483000,99}')");
        Transaction = Connection->CreateTransaction();
        List.ReLoad(*Transaction);
    }
    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    TvqeDescriptorsList List;
};

// The positions whose Hit is set.
std::vector<Integer> Hits(const TKeyArray& Keys) {
    std::vector<Integer> hits;
    for (size_t i = 0; i < Keys.size(); ++i)
        if (Keys[i].HasHit()) hits.push_back(static_cast<Integer>(i));
    return hits;
}

TEST_F(TvqeDescriptorsTest, ReLoadReadsTheView) {
    ASSERT_EQ(List.Count(), 3);
    EXPECT_EQ(List.MaxID(), 2147483000);
    const TvqeDscItem* phone = List.Find(2);
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->DscName, "رقم الهاتف المحمول للعميل الرئيسي");
    EXPECT_EQ(phone->DscGuids, (std::vector<std::string>{"Contacts", "Elements"}));
    EXPECT_EQ(phone->DscSize, 20);
    EXPECT_TRUE(phone->DscNotEmpty);
    EXPECT_EQ(phone->DscTypeItem(), vqeDscTypes().FindType(0, "Phone"));
    EXPECT_EQ(List.DscType(5), 100);
    EXPECT_EQ(List.DscType(2147483000), 3);
    EXPECT_EQ(List.DscType(3), -1);
    EXPECT_EQ(List.Lists().Lookup(10), "أحمر");
    EXPECT_EQ(List.Lists().Lookup(0), "");
    EXPECT_EQ(List.Lists().Lookup(99), "");
}

TEST_F(TvqeDescriptorsTest, EnumClassesMarksSharedClasses) {
    // A small MaxID keeps the arrays small.
    Connection->Execute("delete from \"Descriptors\" where \"DscID\" = 2147483000");
    List.ReLoad(*Transaction);
    const TKeyArray keys = List.EnumClasses(std::vector<std::string>{"contacts"});
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(Hits(keys), std::vector<Integer>{2});
    EXPECT_EQ(keys[2].Name, "رقم الهاتف المحمول للعميل الرئيسي");
    EXPECT_EQ(keys[2].Code, "{Contacts,Elements}");
    EXPECT_EQ(keys[2].Tag, 0);
    EXPECT_EQ(Hits(List.EnumClasses(std::vector<std::string>{"Materials", "Elements"})), (std::vector<Integer>{2, 5}));
    EXPECT_EQ(Hits(List.EnumClasses(std::vector<std::string>{"Bills"})), std::vector<Integer>{});
    EXPECT_EQ(Hits(List.EnumClasses(std::vector<Integer>{3})), std::vector<Integer>{5});
}

TEST_F(TvqeDescriptorsTest, GroupItemsAndListTrees) {
    Connection->Execute("delete from \"Descriptors\" where \"DscID\" = 2147483000");
    Connection->Execute("update \"DscGroups\" set \"DcgItems\" = '{2,99}'");
    List.ReLoad(*Transaction);
    const TKeyArray keys = List.EnumDscGroupItems(*Transaction, 4);
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(Hits(keys), std::vector<Integer>{2});
    EXPECT_EQ(keys[2].Code, "Phone");
    EXPECT_EQ(keys[2].Data, 2);
    EXPECT_EQ(keys[2].Hit, 1);
    EXPECT_EQ(Hits(List.EnumDscGroupItems(*Transaction, 0)), std::vector<Integer>{});
    EXPECT_EQ(List.DclTreeItems(10), "{10,11,12}");
    EXPECT_EQ(List.DclTreeItems(13), "{13}");
    EXPECT_EQ(List.DclTreeItems(0), "{-1}");
    EXPECT_EQ(List.DclTreeItems(77), "{-1}");
}

} // namespace
