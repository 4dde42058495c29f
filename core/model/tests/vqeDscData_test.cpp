// Descriptor criteria and the DscData writer on a firm database of the test
// PostgreSQL.
#include "core/model/vqeDscData.h"

#include "core/model/tests/vqeFirmDatabase.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

// A contact id past the doubles' exact integers.
constexpr Int64 cAhmad = 9007199254740993;
const std::string cAhmadText = "9007199254740993";
const std::string cLongName = "الرقم الوطني الموحد للعميل الرئيسي في السجل التجاري";

class TvqeDscDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        ASSERT_TRUE(Firm.Create());
        Connection = Firm.Connect();
        Connection->Execute(
            "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\", \"DscSize\", \"DscNotEmpty\", \"DscNoDuplicate\") "
            "values "
            "(2, 'Name', 'N', 0, 'Text', '', 1, '{Contacts}', 0, false, false), "
            "(3, 'Count', 'C', 2, 'Number', '', 2, '{Contacts,Materials}', 0, false, false), "
            "(4, 'Color', 'L', 100, 'List', '', 3, '{Contacts}', 0, false, false), "
            "(6, 'Tags', 'T', 200, 'Multi', '', 4, '{Contacts}', 0, false, false), "
            "(7, 'Active', 'A', 1, 'Boolean', '', 5, '{Contacts}', 0, false, false), "
            "(8, 'Due', 'D', 3, 'Date', '', 6, '{Contacts}', 0, false, false), "
            "(9, '" +
            cLongName +
            "', 'U', 0, 'Text', '', 7, '{Contacts}', 5, true, true)");
        Connection->Execute("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", "
                            "\"DclNumber\") values (10, 'أحمر', 4, 0, 1), (11, 'Dark red', 4, 10, 2), "
                            "(12, 'Darker', 4, 11, 3), (13, 'Blue', 4, 0, 4)");
        Connection->Execute(
            "insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
            "values "
            "('Contacts', " +
            cAhmadText + ", 0, 2, 'أحمد O''Brien'), ('Contacts', " + cAhmadText +
            ", 1, 3, '7'), ('Contacts', " + cAhmadText + ", 2, 4, '12'), ('Contacts', " + cAhmadText +
            ", 3, 6, '{3,7}'), ('Contacts', " + cAhmadText + ", 4, 7, 'true'), ('Contacts', " + cAhmadText +
            ", 5, 8, '2024-02-29'), "
            "('Contacts', 101, 0, 2, 'Sara'), ('Contacts', 101, 1, 3, '3'), ('Contacts', 101, 2, 4, '13'), "
            "('Contacts', 101, 3, 6, '{3}'), ('Contacts', 101, 4, 8, '2023-01-01'), "
            "('Contacts', 102, 0, 2, 'Omar'), ('Contacts', 102, 1, 3, '12'), ('Contacts', 102, 2, 4, '10'), "
            "('Contacts', 102, 3, 6, 'junk'), ('Contacts', 102, 4, 7, 'false'), "
            "('Materials', 103, 0, 3, '7'), "
            "('Contacts', 500, 2, 2, 'Line'), ('Contacts', 9, 0, 9, 'ABCDE')");
        Transaction = Connection->CreateTransaction();
        List.ReLoad(*Transaction);
    }
    std::string Sql(const std::string& SQL) { return Scalar(*Connection, SQL); }

    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    TvqeDescriptorsList List;
};

// An integer array text with its elements sorted ("{-1}" and "" as they are).
std::string Sorted(const std::string& Array) {
    if (Array.size() < 2 || Array == "{-1}") return Array;
    std::vector<Int64> ids;
    for (size_t pos = 1; pos < Array.size() - 1;) {
        size_t end = Array.find(',', pos);
        if (end == std::string::npos) end = Array.size() - 1;
        ids.push_back(std::stoll(Array.substr(pos, end - pos)));
        pos = end + 1;
    }
    std::sort(ids.begin(), ids.end());
    std::string text = "{";
    for (size_t i = 0; i < ids.size(); ++i) text += (i ? "," : "") + std::to_string(ids[i]);
    return text + "}";
}

struct TCriterion {
    Integer ID;
    std::string Value;
    std::string ValueData;
    Integer Compare;
    Integer Tag;
};

TEST_F(TvqeDscDataTest, EnumIDsJoinsCriteria) {
    const std::string ahmad = cAhmadText;
    const struct {
        const char* Name;
        std::vector<TCriterion> Criteria;
        Integer FilterID;
        std::string Expected;
    } cases[] = {
        {"two equal values of one descriptor: or", {{2, "Sara", "", 0, 0}, {2, "Omar", "", 0, 0}}, 0, "{101,102}"},
        {"greater than 5 and less than 10: and", {{3, "5", "", 1, 0}, {3, "10", "", 3, 0}}, 0,
         "{" + ahmad + "}"},
        {"two descriptors: intersect", {{3, "2", "", 1, 0}, {4, "أحمر", "10", 0, 0}}, 0, "{102," + ahmad + "}"},
        {"a list item matches its subtree", {{4, "Dark red", "11", 0, 0}}, 0, "{" + ahmad + "}"},
        {"a list item's outside with <>", {{4, "أحمر", "10", 5, 0}}, 0, "{101}"},
        {"multi: shares an id", {{6, "3", "{3}", 0, 0}}, 0, "{101," + ahmad + "}"},
        {"multi: holds every id", {{6, "3, 7", "{3,7}", 1, 0}}, 0, "{" + ahmad + "}"},
        {"multi: lies within (junk is the empty set)", {{6, "3, 7", "{3,7}", 4, 0}}, 0,
         "{101,102," + ahmad + "}"},
        {"multi: differs", {{6, "3", "{3}", 5, 0}}, 0, "{102," + ahmad + "}"},
        {"multi without an id adds nothing", {{6, "x", "", 0, 0}}, 0, ""},
        {"an empty value is ignored", {{4, "", "10", 0, 0}}, 0, ""},
        {"no criterion", {}, 0, ""},
        {"unknown descriptor", {{77, "x", "", 0, 0}}, 0, ""},
        {"no match", {{2, "zzz", "", 0, 0}}, 0, "{-1}"},
        {"a quote in a LIKE word", {{2, "O'Brien", "", 0, 0}}, 0, "{" + ahmad + "}"},
        {"a LIKE word in Arabic", {{2, "أحمد", "", 0, 0}}, 0, "{" + ahmad + "}"},
        {"a SQL-looking word stays a word", {{2, "' or 1=1 --", "", 0, 0}}, 0, "{-1}"},
        {"boolean", {{7, "true", "", 0, 0}}, 0, "{" + ahmad + "}"},
        {"date equal", {{8, "2024-02-29", "", 0, 0}}, 0, "{" + ahmad + "}"},
        {"date before", {{8, "2024-01-01", "", 3, 0}}, 0, "{101}"},
        {"only the filter's rows", {{2, "Sara", "", 0, 15}, {2, "Omar", "", 0, 16}}, 15, "{101}"},
        {"all rows without a filter", {{2, "Sara", "", 0, 15}, {2, "Omar", "", 0, 16}}, 0, "{101,102}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TvqlDSCDataList criteria;
        for (const TCriterion& item : c.Criteria)
            criteria.Add(item.ID, item.Value, item.ValueData, item.Compare, item.Tag);
        EXPECT_EQ(Sorted(criteria.EnumIDs(*Transaction, List, List.EnumClasses(std::vector<std::string>{"Contacts"}),
                                          c.FilterID, false, "Contacts")),
                  c.Expected);
    }
}

TEST_F(TvqeDscDataTest, EnumIDsClassesAndLineKeys) {
    TvqlDSCDataList criteria;
    criteria.Add(3, "7");
    // Any class: the material's value counts too.
    EXPECT_EQ(Sorted(criteria.EnumIDs(*Transaction, std::vector<std::string>{"Contacts", "Materials"}, 0, false, "")),
              "{103," + cAhmadText + "}");
    EXPECT_EQ(criteria.EnumIDs(*Transaction, std::vector<std::string>{"Materials"}, 0, false, "Materials"), "{103}");

    TvqlDSCDataList lines;
    lines.Add(2, "Line");
    EXPECT_EQ(lines.EnumIDs(*Transaction, std::vector<std::string>{"Contacts"}, 0, true, "Contacts"),
              "{" + Sql("select fnJoinMasterNumber(500, 2)") + "}");
}

TEST_F(TvqeDscDataTest, CriteriaSelectShape) {
    TvqlDSCDataList criteria;
    criteria.Add(2, "Sara");
    criteria.Add(3, "5", "", 1);
    const TvqeDscCriteriaSQL sql =
        criteria.GetSQL(List, {"DscdID"}, std::vector<std::string>{"Contacts"}, 0, "Contacts");
    const std::string text = sql.SQL.str();
    EXPECT_NE(text.find("\rgroup by \"DscdID\"\rintersect\r"), std::string::npos) << text;
    // The typed word and the class travel as parameters, never in the text.
    EXPECT_EQ(text.find("Sara"), std::string::npos) << text;
    EXPECT_EQ(text.find("'Contacts'"), std::string::npos) << text;
    ASSERT_EQ(sql.Params.size(), 3u);
    EXPECT_EQ(sql.Params[0].second, "%Sara%");
}

TEST_F(TvqeDscDataTest, DatesAndTimesAreValidated) {
    for (const char* bad : {"2024-02-30", "29/02/2024", "2024-02-29'; drop table x; --", ""}) {
        SCOPED_TRACE(bad);
        TvqlDSCDataList criteria;
        criteria.Add(8, bad);
        if (*bad == 0)
            EXPECT_EQ(criteria.EnumIDs(*Transaction, List, std::vector<Integer>{}, 0, false, ""), "");
        else
            EXPECT_THROW((void)criteria.EnumIDs(*Transaction, List, List.EnumClasses(std::vector<std::string>{
                                                                        "Contacts"}),
                                                0, false, "Contacts"),
                         EConvertError);
    }
}

TEST_F(TvqeDscDataTest, ObjectTextRoundTrip) {
    TvqlDSCDataList criteria;
    criteria.Add(4, "أحمر", "10", 5, 16);
    EXPECT_EQ(criteria.Add(0, "x"), nullptr);
    EXPECT_EQ(criteria.Add(std::string(), 3, "x"), nullptr);
    criteria.Add("Key", 3, "O'Brien \"x\"");
    const std::string text = criteria.GetAsString();
    TvqlDSCDataList back;
    back.SetAsString(text);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Items(0)->ID(), 4);
    EXPECT_EQ(back.Items(0)->Value(), "أحمر");
    EXPECT_EQ(back.Items(0)->AsData(), 10);
    EXPECT_EQ(back.Items(0)->Compare(), 5);
    EXPECT_EQ(back.Items(0)->Tag(), 16);
    EXPECT_EQ(back.Find("Key")->Value(), "O'Brien \"x\"");
    EXPECT_EQ(back.Find(3), back.Find("Key"));
    EXPECT_EQ(back.GetAsString(), text);
}

TEST_F(TvqeDscDataTest, WriterNumbersWrittenRowsOnly) {
    TvqeDscDataWriter writer(*Transaction, List, "Contacts");
    if (!Transaction->Active()) Transaction->Start();
    const std::vector<TvqeDscValueRow> rows{
        {2, "", ""}, {0, "stray", ""}, {3, "42", ""}, {4, "أحمر", "10"}, {6, "", ""}, {6, "{3}", "{3}"}};
    writer.DeleteItems(cAhmad, rows, false, {"Contacts"});
    EXPECT_EQ(writer.WriteDescriptors(cAhmad, 2, rows), 3);
    Transaction->Commit();
    EXPECT_EQ(Sql("select string_agg(\"DscdNumber\" || ':' || \"DscdDescriptor\" || '=' || \"DscdValue\" || '/' || "
                  "\"DscdVersion\", ' ' order by \"DscdNumber\") from \"DscData\" where \"DscdID\" = " +
                  cAhmadText),
              "0:3=42/2 1:4=10/2 2:6={3}/2");

    // A record with only empty values keeps no rows, but its old ones go.
    if (!Transaction->Active()) Transaction->Start();
    writer.DeleteItems(101, {{2, "", ""}}, false, {"Contacts"});
    EXPECT_EQ(writer.WriteDescriptors(101, 0, {{2, "", ""}, {3, "", ""}}), 0);
    Transaction->Commit();
    EXPECT_EQ(Sql("select count(*) from \"DscData\" where \"DscdID\" = 101"), "0");

    // Saving empty values too.
    if (!Transaction->Active()) Transaction->Start();
    writer.SetSaveEmptyDescriptors(true);
    EXPECT_EQ(writer.WriteDescriptors(101, 0, {{2, "", ""}, {0, "x", ""}, {3, "", ""}}), 2);
    Transaction->Commit();
    EXPECT_EQ(Sql("select string_agg(\"DscdNumber\"::text, ',' order by \"DscdNumber\") from \"DscData\" "
                  "where \"DscdID\" = 101"),
              "0,1");
    EXPECT_EQ(Sql("select count(*) from \"DscData\" where \"DscdGuid\" = 'Materials'"), "1");
}

TEST_F(TvqeDscDataTest, WriterDeletesVisibleDescriptorsOnly) {
    TvqeDscDataWriter writer(*Transaction, List, "Contacts");
    if (!Transaction->Active()) Transaction->Start();
    writer.DeleteItems(102, {{2, "x", ""}, {0, "", ""}, {3, "", ""}}, true, {"Contacts"});
    Transaction->Commit();
    EXPECT_EQ(Sql("select string_agg(\"DscdDescriptor\"::text, ',' order by \"DscdDescriptor\") from \"DscData\" "
                  "where \"DscdID\" = 102"),
              "4,6,7");
}

TEST_F(TvqeDscDataTest, ValidatorsRequiredSizeUnique) {
    TvqeDscDataWriter writer(*Transaction, List, "Contacts");
    TprmValidator* validator = prmEngines::Validator();
    validator->Clear();
    const struct {
        const char* Name;
        Int64 Own;
        std::string Value;
        std::vector<std::string> Failing; // message keys
    } cases[] = {
        {"empty", 1, "", {"msgErrorEmpty"}},
        {"size", 1, "ABCD", {"msgErrorSizeNotMatch"}},
        {"five Arabic letters fit", 1, "أبجده", {}},
        {"duplicate of another record", 1, "ABCDE", {"msgDuplicateValue"}},
        {"the record's own value", 9, "ABCDE", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        writer.InitPostValidators(c.Own, {{9, c.Value, ""}, {0, "", ""}, {2, "", ""}}, {cLongName});
        std::vector<std::string> failing;
        for (Int64 i = 0; i < validator->Count(); ++i) {
            const TprmValidateItem* item = validator->Items(i);
            if (item->Kind() != vkError) continue;
            EXPECT_EQ(item->Msg().rfind(cLongName + ": ", 0), 0u) << item->Msg();
            EXPECT_TRUE(item->Msg().ends_with("{$t-}")) << item->Msg();
            for (const char* key : {"msgErrorEmpty", "msgErrorSizeNotMatch", "msgDuplicateValue"})
                if (item->Msg().find(key) != std::string::npos) failing.push_back(key);
        }
        EXPECT_EQ(failing, c.Failing);
        validator->Clear();
    }
}

} // namespace

namespace {

TEST(vqeDscData, CoreTypesHaveEditors) {
    const struct {
        Integer Type;
        const char* SubType;
        const char* Guid;
        const char* EditClass;
        TprmColDataType DataType;
    } cases[] = {
        {0, "", "Text", "TprmEdit", cdtText},
        {0, "Phone", "Text.Phone", "TprmEdit", cdtText},
        {0, "Email", "Text.Email", "TprmEdit", cdtText},
        {1, "", "Boolean", "TprmCheckBox", cdtBoolean},
        {2, "", "Number", "TprmNumberEdit", cdtNumber},
        {3, "", "Date", "TprmDateEdit", cdtDate},
        {4, "", "Time", "TprmTimeEdit", cdtTime},
        {100, "", "List", "TvqeDscListEdit", cdtCustom},
        {200, "", "Multi", "TvqeDscListMultiEdit", cdtCustom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Guid);
        const TvqeDscTypeItem* item = vqeDscTypes().FindType(c.Guid);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->DscType, c.Type);
        EXPECT_EQ(item->SubTypeName, c.SubType);
        EXPECT_EQ(vqeDscTypes().EditClass(c.Type, c.SubType), c.EditClass);
        EXPECT_EQ(item->ColDataType(), c.DataType);
    }
}

} // namespace
