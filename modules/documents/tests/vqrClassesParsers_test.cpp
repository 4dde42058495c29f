// The documents import on a firm database of the test PostgreSQL, run on the
// logged-in user's session with the documents agent open: documents found by
// code or by name within the target kind and the user's sight, updated or
// made, their descriptor values numbered and typed, a failing line rolling
// the whole file back, the imported values shown by the documents
// descriptor grid, and a file whose later lines find what its earlier ones
// made, run inside a caller's transaction whose planner setting it keeps;
// a file of distinct keys and no descriptors written straight from its lines.
#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrGrids.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/tests/prmTestBoxer.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The override must answer the same text that SetUp gives RegisterAgents as the agent's name;
// changing one of them means changing both.
class TDocParserTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TDocParserTestAgent"; }
};

// Every test here starts from the rows SetUp inserts: four documents, four descriptors and two
// stored descriptor values. Several expectations are plain counts of those rows, so adding a row
// to SetUp changes the numbers expected further down. No session is opened here; each test logs in
// as the manager or as the clerk, before it asks for a parser.
class TDocParserTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        // A skip in the base SetUp leaves only that function, so it has to be asked about here;
        // otherwise the inserts below would run without the set-up they depend on.
        if (IsSkipped()) return;
        RegisterAgents<TDocParserTestAgent>("TDocParserTestAgent");
        prmClasses::MsgBox()->SetMsgBoxer(Boxes);
        // Kind 7 is the target that Parser sets by default. Kind 8 is there so that a document
        // with an equal code exists outside the target.
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\") values (7, 'المراسلات', 0), "
            "(8, 'العقود', 0)");
        // The clerk is given level 61 below and the letter 5000000004 carries level 62. That
        // difference is what puts the letter out of his sight in the tests that log in as him.
        Run("insert into \"Levels\" (\"LvlID\", \"LvlName\", \"LvlNumber\") values (61, 'عام', 1), (62, 'سري', 9)");
        Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\") values (30, 'محضر')");
        // Two letters of kind 7 (one at version 2), a contract of kind 8 with
        // the first letter's code, and a secret letter.
        Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocCode\", \"DocParent\", \"DocMuniment\", "
            "\"DocType\", \"DocVersion\", \"DocLevel\") values "
            "(5000000001, 'خطاب الوزارة', 'A-1', 0, 7, 30, 2, null), "
            "(5000000002, 'خطاب البلدية', 'A-2', 0, 7, null, 0, null), "
            "(5000000003, 'عقد التوريد', 'A-1', 0, 8, null, 0, null), "
            "(5000000004, 'خطاب سري', 'S-1', 0, 7, null, 0, 62)");
        // The first three descriptors belong to the archives and become the import fields Dsc21,
        // Dsc22 and Dsc23. The fourth is listed for elements, so a parser must not offer it. One
        // text, one Boolean and one currency descriptor let a single line exercise the three value
        // types.
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
            "(21, 'رقم الوارد', 'N', 0, 'Text', '', 1, '{Archives}'), "
            "(22, 'عاجل', 'U', 1, 'Boolean', '', 2, '{Archives}'), "
            "(23, 'المبلغ', 'M', 2, 'Currency', '', 3, '{Archives}'), "
            "(24, 'رقم الحساب', 'C', 0, 'Text', '', 4, '{Elements}')");
        // The first letter's number at its current version, stored as the second value.
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
            "\"DscdValue\") values ('Documents', 2, 5000000001, 5, 21, 'و-1'), "
            "('Documents', 1, 5000000001, 0, 21, 'قديم')");
        // The last two strings pair up by position: ElmLevel gets 61 and UsrLevelLimited gets
        // true.
        Clerk = AddUser("clerk", {}, ", \"ElmLevel\", \"UsrLevelLimited\"", ", 61, true");
    }
    // GoogleTest calls this after a skipped SetUp too, so it has to cope with a message boxer that
    // was never set.
    void TearDown() override {
        prmClasses::FinalizeMsgBox();
        vqetest::TScreensTest::TearDown();
    }
    // Makes a fresh parser of kind 1 whose columns follow vFields: the first name is column 0 of a
    // line, the second column 1, and so on. The order matters twice, for reading the text and for
    // the numbers given to new descriptor values. A name must be one the parser offers, such as
    // DocCode or Dsc21.
    std::unique_ptr<TprmCustomParser> Parser(const std::vector<std::string>& vFields) {
        std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(1);
        EXPECT_NE(parser, nullptr);
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // parser, hence an EXPECT followed by an explicit return.
        if (parser == nullptr) return parser;
        parser->SetDelimiter(u';');
        for (const std::string& name : vFields)
            parser->RegisterItem(name)->SetField(parser->Fields().Find(name));
        // Tests that import into another kind set this parameter again after the call.
        parser->Params()->GetParam("Muniment")->SetAsInteger(7);
        return parser;
    }
    // The size is in bytes, not letters: the Arabic text is UTF-8, where a letter takes two bytes.
    static void Import(TprmCustomParser& vParser, const std::string& vText) {
        vParser.Process(vText.data(), static_cast<Int64>(vText.size()), 65001);
    }
    // Writes a document's stored values as one text of version:number:descriptor=value items,
    // sorted by version and then number. For 5000000001 SetUp leaves "1:0:21=قديم 2:5:21=و-1".
    // Values of older versions are included, so a change to them shows as well. No rows give an
    // empty text, and a row with a null in one of these columns would drop out, since string_agg
    // passes over nulls. vID goes into the SQL as it is and must be a number.
    std::string Values(const std::string& vID) {
        return Sql("select coalesce(string_agg(\"DscdVersion\" || ':' || \"DscdNumber\" || ':' || \"DscdDescriptor\" "
                   "|| '=' || \"DscdValue\", ' ' order by \"DscdVersion\", \"DscdNumber\"), '') from \"DscData\" "
                   "where \"DscdGuid\" = 'Documents' and \"DscdID\" = " +
                   vID);
    }

    std::shared_ptr<prmtest::TRecordingBoxer> Boxes = std::make_shared<prmtest::TRecordingBoxer>();
    Integer Clerk = 0;

private:
    // The test's agent goes with it: a later test's session opens its own.
    vqetest::TRegisteredTakenBack FRegistered;
};

} // namespace

TEST_F(TDocParserTest, TheParserIsKindOneWithTheArchivesDescriptors) {
    ASSERT_NE(LogInManager(), nullptr);
    std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(1);
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->ClassName(), "TDocumentsParser");
    std::vector<std::string> fields;
    // Counting starts at 1, so the field at index 0 takes no part in the comparison.
    for (Integer i = 1; i < parser->Fields().Count(); ++i) {
        const TprmParserField* field = parser->Fields().Items(i);
        // Each field becomes name:ID:tag:caption. The document's own fields have ID 0 and tag 1,
        // while a descriptor's field has the descriptor's ID and tag 2. The caption is read just
        // for the descriptors, so "DocName:0:1:" ends in an empty part.
        fields.push_back(field->Name() + ":" + std::to_string(field->ID()) + ":" + std::to_string(field->Tag()) + ":" +
                         (field->ID() != 0 ? field->Caption() : std::string()));
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"DocName:0:1:", "DocCode:0:1:", "Dsc21:21:2:رقم الوارد",
                                                "Dsc22:22:2:عاجل", "Dsc23:23:2:المبلغ"}))
        << "an elements' descriptor is not offered";
}

TEST_F(TDocParserTest, ACodeLayoutFindsByCodeInTheTargetKindAndMakesTheRest) {
    ASSERT_NE(LogInManager(), nullptr);
    // With both DocCode and DocName in the layout the code is the key, which is why the first line
    // can rename the document it finds. The descriptors stand in columns 2, 3 and 4, and those
    // positions return below as value numbers.
    std::unique_ptr<TprmCustomParser> parser = Parser({"DocCode", "DocName", "Dsc21", "Dsc22", "Dsc23"});
    // These parameters go to documents the import makes. The found letter keeps parent 0 and type
    // 30 although the parameters say 5000000002 and 0.
    parser->Params()->GetParam("Document")->SetAsInt64(5000000002);
    parser->Params()->GetParam("Element")->SetAsInteger(0);
    parser->Params()->GetParam("DocType")->SetAsInteger(0);
    // The code A-1 exists in kinds 7 and 8, and B-7 in neither. The first line gives the Boolean
    // column the Arabic word for yes, which is stored as false; the second gives it "true", which
    // is stored as true.
    Import(*parser, "A-1;خطاب الوزارة المعدل;و-2;نعم;1250.5\n"
                    "B-7;خطاب جديد;و-3;true;0\n");
    // No transaction was open before the import, so it started one of its own and must have ended
    // it by now.
    EXPECT_FALSE(vqeSession()->Transaction()->Active()) << "committed";

    EXPECT_EQ(Sql("select \"DocName\" || '|' || \"DocMuniment\" || '|' || \"DocType\" || '|' || \"DocParent\" from "
                  "\"Documents\" where \"DocID\" = 5000000001"),
              "خطاب الوزارة المعدل|7|30|0")
        << "found by its code in the kind, its kind, type and parent left as they were";
    EXPECT_EQ(Sql("select \"DocName\" from \"Documents\" where \"DocID\" = 5000000003"), "عقد التوريد")
        << "the contract of another kind with the same code is left alone";
    // Descriptor 21 already had number 5 at version 2 and keeps it, while 22 and 23 are new there
    // and take 3 and 4. The value of version 1 stays as it was.
    EXPECT_EQ(Values("5000000001"), "1:0:21=قديم 2:3:22=false 2:4:23=1250.5 2:5:21=و-2")
        << "the stored value keeps its number, new ones take their column's, at the current version";
    const std::string made = Sql("select \"DocID\" from \"Documents\" where \"DocCode\" = 'B-7'");
    // concat_ws leaves nulls out together with their separator, so the nullable columns are turned
    // into the word "null"; otherwise a missing type could not be told from a missing element.
    EXPECT_EQ(Sql("select concat_ws('|', \"DocName\", \"DocMuniment\", \"DocParent\", coalesce(\"DocType\"::text, "
                  "'null'), coalesce(\"DocElement\"::text, 'null')) from \"Documents\" where \"DocID\" = " +
                  made),
              "خطاب جديد|7|5000000002|null|null")
        << "a new document in the target kind under the parent; type 0 is none";
    EXPECT_EQ(Values(made), "0:2:21=و-3 0:3:22=true 0:4:23=0") << "numbered by layout position; \"true\" is true";

    // The descriptor grid of the documents shows what came in.
    auto grid = rtl::New<TvqrDocDescriptorsGrid>();
    // The letter has four stored values, one of them at version 1. The grid is expected to show
    // three rows, those of the current version 2.
    grid->ReadGrid(5000000001, prmClasses::MakeParams());
    std::vector<std::string> shown;
    for (const TvqeDscValueRow& row : grid->ValueRows())
        shown.push_back(std::to_string(row.Descriptor) + "=" + row.Text);
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "21=و-2"), shown.end());
}

TEST_F(TDocParserTest, ANameLayoutFindsByNameAndASecretDocumentIsNotOverwritten) {
    ASSERT_NE(LogIn("clerk"), nullptr);
    // Without a DocCode column the name becomes the key. Dsc21 is now column 1, so its new value
    // is numbered 1, not 2 as in the code layout.
    std::unique_ptr<TprmCustomParser> parser = Parser({"DocName", "Dsc21"});
    // The first name belongs to a letter without a level, the second to the one at level 62. The
    // clerk has to update the former and must neither change the latter nor be stopped by it.
    Import(*parser, "خطاب البلدية;و-9\nخطاب سري;و-10\n");
    EXPECT_EQ(Values("5000000002"), "0:1:21=و-9") << "found by name";
    EXPECT_EQ(Values("5000000004"), "") << "the secret letter is out of the clerk's sight";
    EXPECT_EQ(Sql("select count(*) from \"Documents\" where \"DocName\" = 'خطاب سري'"), "2")
        << "a document of that name was made in his sight instead";
}

TEST_F(TDocParserTest, AFailingLineRollsTheFileBackAndNoKeyColumnRunsNothing) {
    ASSERT_NE(LogInManager(), nullptr);
    // The count is kept as text and compared as text, because Sql returns a string.
    const std::string before = Sql("select count(*) from \"Documents\"");
    {
        // A code past the column's length fails the second line.
        std::unique_ptr<TprmCustomParser> parser = Parser({"DocCode", "DocName"});
        // The first line is valid by itself, so an unchanged count proves that its document was
        // undone and not merely that the second one failed. The exception has to come out of
        // Process to the caller.
        EXPECT_ANY_THROW(Import(*parser, "C-1;خطاب أول\n" + std::string(100, 'C') + ";خطاب ثان\n"));
        EXPECT_FALSE(vqeSession()->Transaction()->Active());
        EXPECT_EQ(Sql("select count(*) from \"Documents\""), before) << "the first line is rolled back too";
    }
    // A descriptor alone gives the import nothing to find or name a document by. It returns
    // without an exception, starts no transaction and leaves the two values of SetUp as they are.
    std::unique_ptr<TprmCustomParser> parser = Parser({"Dsc21"});
    Import(*parser, "و-1\n");
    EXPECT_FALSE(vqeSession()->Transaction()->Active()) << "nothing started";
    EXPECT_EQ(Sql("select count(*) from \"DscData\""), "2");
}

TEST_F(TDocParserTest, LinesFindTheDocumentsOfEarlierLinesAndTheCallersPlanSettingIsKept) {
    ASSERT_NE(LogInManager(), nullptr);
    // This is the session's own transaction, the one the import works in, so a setting made
    // through it is in force while the file runs.
    TkvcSQLTransaction& transaction = *vqeSession()->Transaction();
    // Reads the planner setting as the session sees it at that moment. A failed or empty query
    // gives an empty text, which matches neither expected value, so the test fails instead of
    // passing by accident.
    const auto setting = [&transaction] {
        const std::unique_ptr<TkvcSQLCommand> command =
            transaction.CreateCommand("select current_setting('plan_cache_mode')");
        return command->Execute(true) && !command->Done() ? kvFields::ReadAsString(command->Fields()->Items(0))
                                                          : std::string();
    };
    // The file runs inside the caller's transaction, which has a setting of its own.
    transaction.Start();
    (void)transaction.CreateCommand("select set_config('plan_cache_mode', 'force_generic_plan', true)")->Execute(true);
    // 400 new codes, then each of them again with a new name: the table grows
    // from the kind's three letters under the file's own lines.
    std::string text;
    for (const char* round : {"مسودة", "نهائي"})
        for (int i = 1; i <= 400; ++i)
            text += "N-" + std::to_string(i) + ";خطاب " + round + " رقم " + std::to_string(i) + "\n";
    std::unique_ptr<TprmCustomParser> parser = Parser({"DocCode", "DocName"});
    Import(*parser, text);
    // The import may commit only a transaction it started itself. Had it committed this one, the
    // local setting would be gone before the next check.
    EXPECT_TRUE(transaction.Active()) << "the caller's transaction goes on";
    EXPECT_EQ(setting(), "force_generic_plan");
    transaction.Commit();
    EXPECT_EQ(setting(), "auto") << "a local setting ends with the transaction";
    // The smallest name tells whether a draft is left: the two name forms differ first at the
    // letters م and ن, and م sorts first, so one remaining draft would be the minimum.
    EXPECT_EQ(Sql("select count(*) || '|' || count(distinct \"DocCode\") || '|' || min(\"DocName\") from \"Documents\" "
                  "where \"DocCode\" like 'N-%' and \"DocMuniment\" = 7"),
              "400|400|خطاب نهائي رقم 1")
        << "the second round updated the first round's documents";
}

TEST_F(TDocParserTest, ARecurringKeyMakesOneDocumentWithItsLastLineAndLinesWithoutAKeyMakeOneEach) {
    ASSERT_NE(LogInManager(), nullptr);
    std::unique_ptr<TprmCustomParser> parser = Parser({"DocCode", "DocName", "Dsc21", "Dsc23"});
    Import(*parser, "R-1;مسودة أولى;و-1;10\n"
                    ";خطاب بلا رمز;و-2;20\n"
                    "A-2;خطاب البلدية المعدل;و-3;30.25\n"
                    "R-1;النسخة النهائية;و-4;40\n"
                    ";خطاب بلا رمز;و-5;50\n");
    EXPECT_FALSE(vqeSession()->Transaction()->Active()) << "committed";
    // The next check proves that just one row has this code, which makes the ID read here
    // unambiguous.
    const std::string made = Sql("select \"DocID\" from \"Documents\" where \"DocCode\" = 'R-1'");
    EXPECT_EQ(Sql("select count(*) || '|' || min(\"DocName\") from \"Documents\" where \"DocCode\" = 'R-1'"),
              "1|النسخة النهائية")
        << "one document with the last line's name";
    EXPECT_EQ(Values(made), "0:2:21=و-4 0:3:23=40") << "one value per column, the last line's";
    EXPECT_EQ(Values("5000000002"), "0:2:21=و-3 0:3:23=30.25") << "the found letter's values are new ones";
    // The counts cover rows, IDs and codes. A null is not counted by count(distinct), so the last
    // 2 also shows that both documents got a code and that the codes differ.
    EXPECT_EQ(Sql("select count(*) || '|' || count(distinct \"DocID\") || '|' || count(distinct \"DocCode\") from "
                  "\"Documents\" where \"DocName\" = 'خطاب بلا رمز' and \"DocMuniment\" = 7"),
              "2|2|2")
        << "each line without a code is a document of its own, coded as the kind numbers them";
    EXPECT_LT(std::stoll(made), std::stoll(Sql("select min(\"DocID\") from \"Documents\" where \"DocName\" = "
                                               "'خطاب بلا رمز'")))
        << "new documents are numbered in the order of their first lines";
}

// A file whose keys are all its own and that fills no descriptor is written
// straight from its staged lines: what it stores is what the gathered
// documents store.
TEST_F(TDocParserTest, DistinctKeysWithoutDescriptorsUpdateTheFoundAndMakeTheRestInLineOrder) {
    ASSERT_NE(LogInManager(), nullptr);
    std::unique_ptr<TprmCustomParser> parser = Parser({"DocCode", "DocName"});
    parser->Params()->GetParam("Document")->SetAsInt64(5000000002);
    // Z-3 stands before Z-1 on purpose: sorting by code would give another order than the lines
    // do, so the ID order checked below can come only from the line order.
    Import(*parser, "Z-3;الخطاب الثالث\n"
                    "A-1;خطاب الوزارة المعدل\n"
                    ";خطاب بلا رمز أول\n"
                    "Z-1;الخطاب الأول\n"
                    ";خطاب بلا رمز ثان\n");
    EXPECT_FALSE(vqeSession()->Transaction()->Active()) << "committed";
    EXPECT_EQ(Sql("select concat_ws('|', \"DocName\", \"DocCode\", \"DocMuniment\", \"DocType\", \"DocParent\", "
                  "\"DocVersion\") from \"Documents\" where \"DocID\" = 5000000001"),
              "خطاب الوزارة المعدل|A-1|7|30|0|2")
        << "found by its code, its kind, type, parent and version left as they were";
    EXPECT_EQ(Sql("select \"DocName\" from \"Documents\" where \"DocID\" = 5000000003"), "عقد التوريد")
        << "the contract of another kind with the same code is left alone";
    // The documents of SetUp start at ID 5000000001 and new ones are numbered below that, so the
    // condition picks out just what the import made. Inside concat_ws a Boolean is written as "t".
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"DocName\", \"DocMuniment\", \"DocParent\", \"DocVersion\", "
                  "coalesce(\"DocType\"::text, 'null'), coalesce(\"DocElement\"::text, 'null'), \"DocCode\" <> ''), "
                  "', ' order by \"DocID\") from \"Documents\" where \"DocID\" < 5000000001"),
              "الخطاب الثالث|7|5000000002|0|null|null|t, خطاب بلا رمز أول|7|5000000002|0|null|null|t, "
              "الخطاب الأول|7|5000000002|0|null|null|t, خطاب بلا رمز ثان|7|5000000002|0|null|null|t")
        << "the new documents numbered in the order of their lines, each line without a code one of its own, "
           "coded as the kind numbers them";
    EXPECT_EQ(Sql("select count(*) from \"Documents\" where \"DocCode\" in ('Z-1', 'Z-3')"), "2");
    EXPECT_EQ(Sql("select count(*) from \"DscData\""), "2") << "no descriptor value is written";
}

TEST_F(TDocParserTest, DistinctKeysThatFindNoneMakeEachLineInOrderAndTouchNoOther) {
    ASSERT_NE(LogInManager(), nullptr);
    // No condition is needed here, as the documents of SetUp are the only ones yet. The same query
    // after the import is limited to their ID range, so the two texts can be compared directly.
    const std::string before = Sql("select string_agg(concat_ws('|', \"DocID\", \"DocName\", \"DocCode\"), ' ' order by "
                                   "\"DocID\") from \"Documents\"");
    std::unique_ptr<TprmCustomParser> parser = Parser({"DocName", "DocCode"});
    Import(*parser, "خطاب التعميم;Y-2\n"
                    "خطاب الإحالة;\n"
                    "خطاب الرد;Y-1\n");
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"DocID\", \"DocName\", \"DocCode\"), ' ' order by \"DocID\") "
                  "from \"Documents\" where \"DocID\" >= 5000000001"),
              before)
        << "no document of the firm is touched";
    // Here the Boolean is joined with || and is therefore written as "true", not as the "t" that
    // concat_ws gives.
    EXPECT_EQ(Sql("select string_agg(\"DocName\" || '|' || \"DocMuniment\" || '|' || (\"DocCode\" <> ''), ', ' order by "
                  "\"DocID\") from \"Documents\" where \"DocID\" < 5000000001"),
              "خطاب التعميم|7|true, خطاب الإحالة|7|true, خطاب الرد|7|true")
        << "each line a new document of the kind, numbered in the order of the lines";
}

TEST_F(TDocParserTest, AKindWithoutDocumentsGetsEveryLineInItsOrderAndAnImportAgainFindsThem) {
    ASSERT_NE(LogInManager(), nullptr);
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\") values (9, 'المحاضر', 0)");
    // 3,000 lines over many pages of the staging table, the codes falling
    // as the lines go on, every 500th line without one.
    std::string text;
    for (int i = 1; i <= 3000; ++i)
        text += (i % 500 == 0 ? std::string() : "M-" + std::to_string(3001 - i)) + ";محضر الاجتماع رقم " +
                std::to_string(i) + "\n";
    const std::string kind = "from \"Documents\" where \"DocMuniment\" = 9";
    // Numbers the documents by ID and compares that rank with the line number at the end of the
    // name. "3000|true" means that no line is missing and that no two changed places.
    const std::string inOrder = "select count(*) || '|' || bool_and(n = rn) from (select substring(\"DocName\" from "
                                "'[0-9]+$')::integer as n, row_number() over (order by \"DocID\") as rn " +
                                kind + ") s";
    // Counts documents whose code is exactly the one their line had, worked out again as 3001
    // minus the line number. The six lines without a code do not count, which leaves 3000 - 6 =
    // 2994.
    const std::string typed = "select count(*) " + kind +
                              " and \"DocCode\" = 'M-' || (3001 - substring(\"DocName\" from '[0-9]+$')::integer)";
    // The second pass sends the same text through a new parser. The order is not checked again,
    // because its six new documents repeat line numbers that are already there and the ranks no
    // longer match.
    for (const bool again : {false, true}) {
        std::unique_ptr<TprmCustomParser> parser = Parser({"DocCode", "DocName"});
        parser->Params()->GetParam("Muniment")->SetAsInteger(9);
        Import(*parser, text);
        EXPECT_FALSE(vqeSession()->Transaction()->Active()) << "committed";
        if (!again) {
            EXPECT_EQ(Sql(inOrder), "3000|true") << "numbered in the order of the lines";
            EXPECT_EQ(Sql(typed), "2994") << "each code stored as the line has it";
            EXPECT_EQ(Sql("select count(*) " + kind + " and coalesce(\"DocCode\", '') <> ''"), "3000")
                << "a line without a code coded as the kind numbers them";
        } else {
            // 2994 lines find their document and the other six make a new one each: 3000 + 6 =
            // 3006.
            EXPECT_EQ(Sql("select count(*) " + kind), "3006")
                << "the coded lines find their documents, each line without a code makes one more";
            EXPECT_EQ(Sql(typed), "2994");
        }
    }
    EXPECT_EQ(Sql("select count(*) from \"Documents\" where \"DocMuniment\" <> 9"), "4") << "no other kind touched";
}

TEST_F(TDocParserTest, DistinctNamesWithoutDescriptorsLeaveADocumentOutOfSightAlone) {
    ASSERT_NE(LogIn("clerk"), nullptr);
    std::unique_ptr<TprmCustomParser> parser = Parser({"DocName"});
    Import(*parser, "خطاب البلدية\nخطاب سري\n");
    // The IDs are joined into one text, so a second document of that name would add its own ID and
    // fail the comparison.
    EXPECT_EQ(Sql("select string_agg(\"DocID\"::text, ' ') from \"Documents\" where \"DocName\" = 'خطاب البلدية'"),
              "5000000002")
        << "found by name, no other made";
    // The three counts are the documents of that name, the secret letter with its code and level
    // unchanged, and the one just made in kind 7 without a level. "2|1|1" therefore rules out both
    // an overwritten letter and a missing new one.
    EXPECT_EQ(Sql("select count(*) || '|' || count(*) filter (where \"DocID\" = 5000000004 and \"DocCode\" = 'S-1' and "
                  "\"DocLevel\" = 62) || '|' || count(*) filter (where \"DocMuniment\" = 7 and \"DocLevel\" is null) "
                  "from \"Documents\" where \"DocName\" = 'خطاب سري'"),
              "2|1|1")
        << "the secret letter is out of the clerk's sight: one of that name was made in his sight instead";
}
