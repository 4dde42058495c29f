// The session's records and look-ups on a firm database of the test
// PostgreSQL, and the small services of unit vqe.
#include "core/session/vqe.h"
#include "core/session/vqeSessions.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/vqeElements.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "testing/kvRunTool.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using vqetest::Scalar;
using vqetest::Exec;
using vqetest::TFirmDatabase;

// Ids at the edge of the 32-bit range, as a long-lived firm reaches them.
constexpr Integer cBranch = 2147483000;
// A child of the branch that has a barcode; most look-ups below use this row as the one to be
// found.
constexpr Integer cSales = 2147483001;
// A child of the branch whose barcode is an empty text, as against the null barcode of the branch.
constexpr Integer cEmpty = 2147483002;
// Must stay out of the rows inserted by SetUp, because it stands for a valid id that no row has.
constexpr Integer cMissing = 2147483600;
// Long and multi-byte, and compared whole, so a look-up that cut the name short would fail.
const std::string cSalesName = "قسم المبيعات والتسويق الإقليمي للمنطقة الشرقية وفروعها";

class TvqeLookupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        ASSERT_TRUE(Firm.Create());
        Admin = Firm.Connect();
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        (void)vqeSessions::CreateFirstAdministrator(*transaction, "Manager", "Pa$$w0rd-١٢٣");
        // The branch is the root, with parent 0, and the other two hang below it both by parent
        // and by department. The three barcodes are null, filled and empty, one for each case a
        // look-up can meet.
        Exec(*Admin, "insert into \"Departments\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\", \"ElmParent\", "
                     "\"ElmBarcode\", \"ElmDepartment\") values "
                     "(2147483000, '01', 'الفرع الرئيسي', true, 0, null, 0), "
                     "(2147483001, '0101', '" +
                         cSalesName +
                         "', false, 2147483000, '6281000000017', 2147483000), "
                         "(2147483002, '0102', 'Empty', false, 2147483000, '', 2147483000)");
        Session = rtl::New<TvqeSession>();
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("DBName", TValue::From(Firm.Name));
        params->AddValue("DBHost", TValue::From(Firm.Db.Host()));
        params->AddValue("DBPort", TValue::From(std::to_string(Firm.Db.Port())));
        params->AddValue("DBUserName", TValue::From(Firm.Db.User()));
        params->AddValue("UserName", TValue::From(std::string("Manager")));
        params->AddValue("Password", TValue::From(std::string("Pa$$w0rd-١٢٣")));
        ASSERT_TRUE(Session->Connect(params));
    }
    std::string Sql(const std::string& SQL) { return Scalar(*Admin, SQL); }
    // psql on the firm database: the unaligned, tuples-only output.
    std::string Psql(const std::string& SQL) const {
        // A failed psql is reported with EXPECT, because ASSERT cannot be used in a function that
        // returns a value. The -X option keeps a personal psql start-up file from changing the
        // output.
        int status = 0;
        std::string out =
            kvtest::RunTool({"psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", Firm.Db.Host(), "-p",
                             std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name, "-c", SQL},
                            status);
        EXPECT_EQ(status, 0) << out;
        // psql ends its output with a line break, which is removed so that callers get the bare
        // value.
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::unique_ptr<TvqeSession> Session;
};

// Runs each look-up with 0, with an id that no row has and with a real one. For 0 the answer is
// the empty text throughout, even from those that answer an array for a missing row.
TEST_F(TvqeLookupsTest, EveryLookUpAnswersTheEmptyValueForZeroAndForAMissingRow) {
    struct TCase {
        const char* Name;
        std::function<std::string(Integer ID)> Lookup;
        std::string Missing; // for an id no row has ("" unless said)
        // The value is compared whole, so it also fixes the order and the separators of the parts.
        std::string Found;   // for cSales
    };
    TvqeSession& s = *Session;
    const TCase cases[] = {
        {"LookupText", [&](Integer ID) { return s.LookupText("Elements", "ElmID", "ElmName", ID); }, "", cSalesName},
        {"LookupFieldText",
         [&](Integer ID) { return vqe::LookupFieldText(*s.Transaction(), "ElmCode", "Elements", "ElmID", ID); }, "",
         "0101"},
        {"LookupElmName", [&](Integer ID) { return s.LookupElmName(ID); }, "", cSalesName},
        {"LookupElmCodeName", [&](Integer ID) { return s.LookupElmCodeName(ID); }, "", "0101 – " + cSalesName},
        {"LookupElmBarcode", [&](Integer ID) { return s.LookupElmBarcode(ID); }, "", "6281000000017"},
        {"LookupElement",
         [&](Integer ID) {
             TElementsRec rec;
             // Filled in advance to show that a failed look-up clears the record. Were the old
             // name left, the answer would be "not cleared" and the comparison would fail.
             rec.Name = "stale";
             if (s.LookupElement(ID, rec)) return rec.ClassName + "|" + rec.Name;
             return rec.Name.empty() && rec.ClassName.empty() ? std::string() : "not cleared";
         },
         "", "Departments|" + cSalesName},
        {"LookupElmInfo",
         [&](Integer ID) {
             // A missing row shows as an info with zero ids and an empty name, which is turned
             // into the empty text here.
             const TElmInfo info = s.LookupElmInfo(ID);
             if (info.ID == 0 && info.Name.empty() && info.Parent == 0) return std::string();
             return std::to_string(info.ID) + (info.IsBook ? " book " : " item ") + std::to_string(info.Parent) + " " +
                    info.Code + " " + std::to_string(info.Department) + " " + info.Name;
         },
         "", "2147483001 item 2147483000 0101 2147483000 " + cSalesName},
        {"LookupElmTree", [&](Integer ID) { return s.LookupElmTree(ID); }, "{-1}", "{2147483001}"},
        {"DptArrayAgg", [&](Integer ID) { return s.DptArrayAgg(ID); }, "{-1}", "{-1}"},
        {"StringArray", [&](Integer ID) { return vqe::StringArray(ID); }, "{2147483600}", "{2147483001}"},
    };
    // A missing row gives "{-1}" where an array is expected, a list that matches no real id. The
    // sales row gets the same from DptArrayAgg, as no element belongs to it as a department.
    // StringArray only formats its number, so it does not care whether the row exists.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Lookup(0), "");
        EXPECT_EQ(c.Lookup(cMissing), c.Missing);
        EXPECT_EQ(c.Lookup(cSales), c.Found);
    }
    // A whole subtree, and the elements of a department.
    EXPECT_EQ(s.LookupElmTree(cBranch), "{2147483000,2147483001,2147483002}");
    // For a missing id this one answers an empty array, while LookupElmTree answers "{-1}"; code
    // that uses them cannot treat the two alike.
    EXPECT_EQ(s.ElementsTreeArr(cMissing), "{}");
    // Goes by ElmDepartment and not by the tree, so the branch itself, whose department is 0, is
    // not in its own list.
    EXPECT_EQ(s.DptArrayAgg(cBranch), "{2147483001,2147483002}");
    // A barcode stored empty reads as empty, as does a missing one.
    EXPECT_EQ(s.LookupElmBarcode(cEmpty), "");
    EXPECT_EQ(s.LookupElmBarcode(cBranch), "");
    EXPECT_EQ(s.LookupElmCodeName(cEmpty), "0102 – Empty");
    // Without a connection every look-up is empty too.
    ASSERT_TRUE(s.Disconnect());
    // Without a connection the tree look-up answers the empty text and not the "{-1}" of a missing
    // row.
    EXPECT_EQ(s.LookupElmName(cSales), "");
    EXPECT_EQ(s.LookupElmTree(cSales), "");
    EXPECT_EQ(s.CountTable("Elements"), 0);
}

TEST_F(TvqeLookupsTest, NamesOutsidePlainIdentifiersAreRefusedBeforeAnyStatement) {
    TvqeSession& s = *Session;
    // Each routine gets the bad text in one position and proper names in the others, so the
    // exception can only be due to that position. Some also get id 0 or an empty name, which would
    // otherwise end the call early: the names must be checked before that shortcut.
    const std::vector<std::function<void(const std::string& Bad)>> routines = {
        [&](const std::string& Bad) { (void)s.CountTable(Bad); },
        [&](const std::string& Bad) { (void)s.LookupText(Bad, "ElmID", "ElmName", cSales); },
        [&](const std::string& Bad) { (void)s.LookupText("Elements", Bad, "ElmName", 0); },
        [&](const std::string& Bad) { (void)s.LookupText("Elements", "ElmID", Bad, cSales); },
        [&](const std::string& Bad) { (void)vqe::LookupFieldText(*s.Transaction(), Bad, "Elements", "ElmID", 0); },
        [&](const std::string& Bad) { (void)s.DeleteID(Bad, "ElmID", Int64(cSales)); },
        [&](const std::string& Bad) { (void)s.DeleteID("Elements", Bad, std::string("x")); },
        [&](const std::string& Bad) { (void)s.SpeedInsert("n", Bad, "ElmID", "ElmName"); },
        [&](const std::string& Bad) { (void)s.SpeedInsert("", "Departments", Bad, "ElmName"); },
        [&](const std::string& Bad) {
            (void)s.SpeedInsert("n", 0, "Departments", "ElmID", "ElmName", "ElmParent", {Bad}, {Variant(1)});
        },
        [&](const std::string& Bad) { (void)s.GetNextIDField(Bad); },
        [&](const std::string& Bad) { (void)s.NewCodeID("Registry", Bad); },
        [&](const std::string& Bad) { (void)s.GenerateCode(Bad, 0); },
    };
    // The list has a text that closes the quotes, a space, a leading digit, an empty name, a
    // hyphen, an accented letter, a dot, a bracket and Arabic. The dot means that a name qualified
    // by its table is refused too.
    const char* bad[] = {
        "Elements\" where false; drop table \"Registry\"; --",
        "Elm ID",
        "1Elements",
        "",
        "Elm-ID",
        "Élements",
        "Elements.ElmID",
        "ElmID)",
        "عناصر",
    };
    // Nine names in thirteen routines make 117 calls, and the trace names the pair that fails.
    for (const char* name : bad)
        for (size_t i = 0; i < routines.size(); ++i) {
            SCOPED_TRACE(std::string(name) + " in routine " + std::to_string(i));
            EXPECT_THROW(routines[i](name), ESQLTextError);
        }
    // The three departments and one further row are still there. to_regclass answers null for a
    // table that does not exist, so "t" means that Registry was not dropped.
    EXPECT_EQ(Sql("select count(*) from \"Elements\""), "4");
    EXPECT_EQ(Sql("select to_regclass('\"Registry\"') is not null"), "t");
    // The same names written plainly work.
    EXPECT_EQ(s.CountTable("Departments"), 3);
}

TEST_F(TvqeLookupsTest, DeleteIDDeletesExactlyTheRowsOfItsKey) {
    // The keys are chosen to be confused with one another: a name with a quote, the parts on
    // either side of that quote, and a text shaped like an SQL condition. The values a to e tell
    // which rows are left.
    Exec(*Admin, "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values "
                 "('T', 0, 'O''Brien', 'a'), ('T', 0, 'O', 'b'), ('T', 0, 'Brien', 'c'), "
                 "('T', 0, 'O''Brien'' or ''1''=''1', 'd'), ('T', 0, 'مفتاح \"مقتبس\"', 'e')");
    TvqeSession& s = *Session;
    // An empty or zero key answers false and runs no delete.
    EXPECT_FALSE(s.DeleteID("Registry", "RegName", std::string()));
    EXPECT_FALSE(s.DeleteID("Elements", "ElmID", Int64(0)));
    EXPECT_TRUE(s.DeleteID("Registry", "RegName", std::string("O'Brien")));
    // Row a alone is gone. Had the quote split the key, rows b or c would be missing as well.
    EXPECT_EQ(
        Sql("select string_agg(\"RegValue\", ',' order by \"RegValue\") from \"Registry\" where \"RegGuid\" = 'T'"),
        "b,c,d,e");
    EXPECT_TRUE(s.DeleteID("Registry", "RegName", std::string("مفتاح \"مقتبس\"")));
    // Row d holds exactly this text and is the one deleted with it; b and c remain below.
    EXPECT_TRUE(s.DeleteID("Registry", "RegName", std::string("O'Brien' or '1'='1")));
    EXPECT_EQ(
        Sql("select string_agg(\"RegValue\", ',' order by \"RegValue\") from \"Registry\" where \"RegGuid\" = 'T'"),
        "b,c");
    // An integer key, and a key no row holds (it ran: true).
    EXPECT_TRUE(s.DeleteID("Departments", "ElmID", Int64(cEmpty)));
    // True means that the statement ran, not that a row was deleted, so callers cannot use it to
    // learn whether the key existed.
    EXPECT_TRUE(s.DeleteID("Departments", "ElmID", Int64(cMissing)));
    EXPECT_EQ(Sql("select count(*) from \"Departments\""), "2");
}

TEST_F(TvqeLookupsTest, GetNextIDFieldTakesTheSequenceSeqAndTheField) {
    TvqeSession& s = *Session;
    const Integer first = s.GetNextIDField("AttID");
    EXPECT_GT(first, 0);
    // Reading last_value does not advance the sequence, so the next id is still first + 1. The
    // name is unquoted, and PostgreSQL folds it to lower case.
    EXPECT_EQ(Sql("select last_value from SeqAttID"), std::to_string(first));
    EXPECT_EQ(s.GetNextIDField("AttID"), first + 1);
    const Integer element = s.GetNextIDField("ElmID");
    EXPECT_EQ(Sql("select last_value from SeqElmID"), std::to_string(element));
    // A field without a sequence fails as the database says.
    EXPECT_ANY_THROW((void)s.GetNextIDField("NoSuchID"));
}

TEST_F(TvqeLookupsTest, SpeedInsertWritesANonEmptyNameWithItsParentAndExtras) {
    TvqeSession& s = *Session;
    // Taken before the calls and compared afterwards, so the test does not depend on how many rows
    // the set-up creates.
    const std::string count = Sql("select count(*) from \"Elements\"");
    // Both forms answer 0 for an empty name and write nothing, even with a parent and extra fields
    // given.
    EXPECT_EQ(s.SpeedInsert("", "Departments", "ElmID", "ElmName"), 0);
    EXPECT_EQ(s.SpeedInsert("", cBranch, "Departments", "ElmID", "ElmName", "ElmParent", {"ElmCode"}, {Variant("9")}),
              0);
    EXPECT_EQ(Sql("select count(*) from \"Elements\""), count);

    // The short form has no parent argument, and the row gets parent 0.
    const Integer plain = s.SpeedInsert("قسم 'جديد'", "Departments", "ElmID", "ElmName");
    ASSERT_GT(plain, 0);
    EXPECT_EQ(Sql("select \"ElmName\" || '|' || \"ElmParent\" from \"Departments\" where \"ElmID\" = " +
                  std::to_string(plain)),
              "قسم 'جديد'|0");
    // The extra fields pair with their values by position: ElmCode gets 0103 and ElmBarcode gets
    // the text with the quote.
    const Integer child = s.SpeedInsert("فرع الدمام", cBranch, "Departments", "ElmID", "ElmName", "ElmParent",
                                        {"ElmCode", "ElmBarcode"}, {Variant("0103"), Variant("x'y")});
    ASSERT_GT(child, plain);
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmName\", \"ElmParent\", \"ElmCode\", \"ElmBarcode\") from \"Departments\" "
                  "where \"ElmID\" = " +
                  std::to_string(child)),
              "فرع الدمام|2147483000|0103|x'y");
    // One extra field without a value: lists of different length raise an exception and are not
    // matched as far as they go.
    EXPECT_THROW((void)s.SpeedInsert("x", 0, "Departments", "ElmID", "ElmName", "", {"ElmCode"}, {}), Exception);
}

TEST_F(TvqeLookupsTest, NewCodeIDGivesHexCodesTheColumnDoesNotHold) {
    TvqeSession& s = *Session;
    std::set<std::string> codes;
    // Every code is inserted before the next is asked for, so the column fills up and the routine
    // has stored codes to avoid.
    for (int i = 0; i < 40; ++i) {
        const std::string code = s.NewCodeID("Registry", "RegName");
        ASSERT_EQ(code.size(), static_cast<size_t>(vqe::NewCodeLength));
        EXPECT_EQ(code.find_first_not_of("0123456789abcdef"), std::string::npos) << code;
        EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegName\" = '" + code + "'"), "0");
        Exec(*Admin,
             "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\") values ('C', 0, '" + code + "')");
        // insert answers false in second when the set already holds the code, which catches a
        // repeat independently of the database.
        EXPECT_TRUE(codes.insert(code).second) << code;
    }
}

// The next code is the parent's code plus a two-digit number. The branch 01 has children 0101 and
// 0102, so 0103 follows; sales has none and starts with 010101. Parent 0 and a missing parent give
// an empty code.
TEST_F(TvqeLookupsTest, GenerateCodeNumbersTheNextChildOfAParent) {
    TvqeSession& s = *Session;
    EXPECT_EQ(s.GenerateCode("Departments", 0), "");
    EXPECT_EQ(s.GenerateCode("Departments", cBranch), "0103");
    EXPECT_EQ(s.GenerateCode("Departments", cSales), "010101");
    EXPECT_EQ(s.GenerateCode("Departments", cMissing), "");
}

TEST_F(TvqeLookupsTest, RunSQLRunsFormattedAndBoundStatementsOnTheSessionsTransaction) {
    TvqeSession& s = *Session;
    // Emptied first, so the searches below see the statements of this test and not those of the
    // set-up.
    prmSQL::SQLRecent().ClearLog();
    // This form writes the numbers into the statement text, so they also appear in the log.
    s.RunSQL("update \"Departments\" set \"ElmLevel\" = %d where \"ElmID\" = %d", {7, cSales});
    // This form binds its values by name. The log shows the placeholder ?Info and not the value,
    // and the quote in the value needs no escaping.
    s.RunSQL("update \"Departments\" set \"ElmInfo\" = ?Info where \"ElmID\" = ?ID",
             {{"Info", Variant("{\"note\": \"it's\"}")}, {"ID", Variant(cEmpty)}});
    EXPECT_EQ(Sql("select \"ElmLevel\" from \"Departments\" where \"ElmID\" = 2147483001"), "7");
    EXPECT_EQ(Sql("select \"ElmInfo\" from \"Departments\" where \"ElmID\" = 2147483002"), "{\"note\": \"it's\"}");
    const std::string log = prmSQL::SQLRecent().GetAsString();
    EXPECT_NE(log.find("set \"ElmLevel\" = 7 where \"ElmID\" = 2147483001"), std::string::npos) << log;
    EXPECT_NE(log.find("?Info"), std::string::npos) << log;
    EXPECT_EQ(log.find("it's"), std::string::npos) << "values stay out of the log";
    // The parameter name is checked like a table or field name. The statement itself is harmless,
    // so the exception can only come from the name.
    EXPECT_THROW(s.RunSQL("select 1 where 1 = ?A", {{"A; drop", Variant(1)}}), ESQLTextError);
    ASSERT_TRUE(s.Disconnect());
    // Unlike the look-ups, which answer empty values, a statement without a connection raises an
    // exception: the caller must learn that nothing ran.
    EXPECT_THROW(s.RunSQL("select 1"), Exception);
}

TEST_F(TvqeLookupsTest, TheServerClockIsReadBetweenTwoReadingsOfPsql) {
    // The cast to timestamp drops the time zone, so the seconds are counted from the wall-clock
    // time, which is what ServerDatetime is compared with. Without it the two could differ by the
    // zone's offset.
    const auto psqlNow = [this] { return std::stod(Psql("select extract(epoch from now()::timestamp)")); };
    const double before = psqlNow();
    const double server = Session->ServerDatetime().Value;
    const double after = psqlNow();
    // The server time counts days, and 25569 is the day number of 1970-01-01 in that count. A
    // value of 25570.5 gives 1.5 days, or 129600 seconds.
    const double serverEpoch = (server - 25569.0) * 86400.0;
    // A second is allowed on either side for rounding between the two forms of the time.
    EXPECT_GE(serverEpoch, before - 1.0);
    EXPECT_LE(serverEpoch, after + 1.0);
    // The date is the same day count with the time of day cut off.
    EXPECT_EQ(Session->ServerDate().Value, static_cast<double>(static_cast<Int64>(server)));
    ASSERT_TRUE(Session->Disconnect());
    EXPECT_EQ(Session->ServerDatetime().Value, 0.0);
}

TEST_F(TvqeLookupsTest, AnAgentIsInProductionOnlyWithProductionCredentials) {
    // One row for each state of the column: filled, empty and null. The contents are no real
    // credentials, so the answer rests on the column being non-empty and not on deciphering it.
    Exec(*Admin, "insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgName\", \"EnvgProduction\") values "
                 "('a-1', 'الإنتاج', 'enciphered'), ('a-2', 'empty', ''), ('a-3', 'null', null), "
                 "('a''4', 'quoted', 'x')");
    TkvcSQLTransaction& tr = *Session->Transaction();
    // The id with a quote must be found, and the last text, shaped like a condition, must match no
    // row.
    const std::pair<const char*, bool> cases[] = {
        {"a-1", true}, {"a-2", false}, {"a-3", false}, {"a'4", true}, {"", false}, {"a-9", false}, {"' or ''='", false},
    };
    for (const auto& [uuid, production] : cases) {
        SCOPED_TRACE(uuid);
        EXPECT_EQ(vqe::ZatcaIsProduction(tr, uuid), production);
    }
}

TEST(vqe, HeldDocumentsAndSmallTexts) {
    EXPECT_EQ(vqe::HoldStr(true), "معلّق");
    EXPECT_EQ(vqe::HoldStr(false), "متاح");
    EXPECT_EQ(vqe::HoldColor(true), 128);
    EXPECT_EQ(vqe::HoldColor(false), 32768);
    // Zero gives an empty text and not an array that contains 0, in line with the look-ups above.
    EXPECT_EQ(vqe::StringArray(0), "");
    // The largest Int64, which must be written with all its digits.
    EXPECT_EQ(vqe::StringArray(9223372036854775807LL), "{9223372036854775807}");
    // These two numbers come back as plain digits, the negative one included.
    EXPECT_EQ(vqe::ChatActionStr(3), "3");
    EXPECT_EQ(vqe::ChatActionStr(-1), "-1");

    struct TCase {
        TvqeActivityData Data;
        bool Valid;
    };
    // Valid data needs a kind and a reference, either the id or the text. The third case has
    // neither, and the 2 in its fourth field does not count as one. The fields are filled by
    // position, so reordering them in the struct would change the cases.
    const TCase cases[] = {
        {{"Bills", 5, "", 0, "فاتورة"}, true},
        {{"Bills", 0, "u-1", 0, ""}, true},
        {{"Bills", 0, "", 2, "x"}, false},
        {{"", 5, "u-1", 0, "x"}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Data.Title());
        EXPECT_EQ(c.Data.IsValid(), c.Valid);
    }
    // The id stands in square brackets before the name.
    EXPECT_EQ(cases[0].Data.Title(), "[5] فاتورة");
}

} // namespace
