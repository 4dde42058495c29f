// The accounting imports on a firm database of the test PostgreSQL, run on
// the logged-in administrator's session: accounts found by code or name,
// updated or made under the parent book, regions made once, descriptor
// values updated or added; a rate history replaced by the lines with a date
// and a rate; failed and refused imports leave nothing and no open
// transaction. The voucher model's text form and the look-up records.
#include "modules/accounting/agent/vqaClassesParsers.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/tests/prmTestBoxer.h"
#include "framework/objects/prmClasses.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::Money;

// Every test starts from the same rows with fixed ids (accounts 700 to 710, region 800), so a
// query can tell imported rows from seeded ones by excluding those ids. An import's outcome is
// checked in the tables and by the state of the session's transaction.
class vqaParsersTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        vqatest::TAccSessionTest::SetUp();
        // A fatal assertion in the base's SetUp returns from that function alone, so its failure
        // must be asked for here. Without this the inserts below would run on a database that was
        // not set up.
        if (HasFatalFailure()) return;
        prmClasses::MsgBox()->SetMsgBoxer(Boxes);
        // Two books, 700 and 710, give the tests a choice of parent. An import under 710 that
        // finds account 701 of book 700 shows whether the account was moved.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(700, 'الأصول', '1', true, 0), (701, 'الصندوق', '101', false, 700), "
             "(702, 'المصرف', '102', false, 700), (710, 'الخصوم', '2', true, 0)");
        // One region is known beforehand, so the region counts below start at 1 and rise by one
        // for each region an import makes.
        Exec("insert into \"Regions\" (\"ElmID\", \"ElmName\") values (800, 'بغداد')");
        // The log-in comes after the rows are in place. A fatal failure here makes gtest skip the
        // test body, so the tests may use Session without checking it.
        ASSERT_NE(LogIn(), nullptr);
    }
    void TearDown() override {
        // The message box is finalized before the base takes the session and the database down,
        // the reverse of the order in SetUp.
        prmClasses::FinalizeMsgBox();
        vqatest::TAccSessionTest::TearDown();
    }
    // A parser of that number with one delimited item per field name, in order.
    std::unique_ptr<TprmCustomParser> Parser(Integer vClassing, const std::vector<std::string>& vFields) {
        // The order of vFields is the order of the cells in a line: the first name registered
        // takes the first cell. Descriptor rows that a test wants as fields, such as Dsc501, are
        // inserted before this call so that Find can meet them.
        std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(vClassing);
        // A fatal assertion can return only from a void function, and this one returns the parser,
        // hence EXPECT.
        EXPECT_NE(parser, nullptr);
        parser->SetDelimiter(u';');
        for (const std::string& name : vFields)
            parser->RegisterItem(name)->SetField(parser->Fields().Find(name));
        return parser;
    }
    // The length is in bytes, not in characters: an Arabic letter takes two bytes in UTF-8, so a
    // character count would cut the text short.
    static void Run(TprmCustomParser& vParser, const std::string& vText) {
        vParser.Process(vText.data(), static_cast<Int64>(vText.size()), 65001);
    }
    // After an import this tells whether its transaction was ended. It must be false unless the
    // test itself had started one.
    bool InTransaction() { return Session->Transaction()->Active(); }

    std::shared_ptr<prmtest::TRecordingBoxer> Boxes = std::make_shared<prmtest::TRecordingBoxer>();
};

} // namespace

TEST_F(vqaParsersTest, TheLibraryRegistersBothParsersByTheirNumbers) {
    struct TCase {
        Integer Classing;
        const char* ClassName;
        std::vector<std::string> Fields; // name:id:tag after the engine's "Empty"
    } cases[] = {
        {20, "TAccountsParser", {"ElmName:0:1", "ElmCode:0:1", "RgnName:0:3"}},
        {31, "TCurHistoryParser", {"CrhDate:2:2", "CrhEqu:3:3"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ClassName);
        std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(c.Classing);
        ASSERT_NE(parser, nullptr);
        EXPECT_EQ(parser->ClassName(), c.ClassName);
        EXPECT_EQ(parser->Classing(), c.Classing);
        std::vector<std::string> fields;
        // Index 0 is the engine's own entry, so the loop starts at 1. Each further field becomes
        // one string, such as CrhDate:2:2, and a single comparison then covers names, ids, tags
        // and their order.
        for (Integer i = 1; i < parser->Fields().Count(); ++i) {
            const TprmParserField* field = parser->Fields().Items(i);
            fields.push_back(field->Name() + ":" + std::to_string(field->ID()) + ":" + std::to_string(field->Tag()));
        }
        // No account descriptors are inserted here, so the accounts parser ends at RgnName. The
        // descriptor test shows the same list grown by one field per descriptor of accounts.
        EXPECT_EQ(fields, c.Fields);
    }
}

TEST_F(vqaParsersTest, AnAccountsFileByCodeUpdatesFoundCodesAndCreatesTheRestUnderTheParent) {
    // The file has both a code and a name column, and the code is the key: 101 finds account 701
    // although the name on its line differs from the stored one.
    std::unique_ptr<TprmCustomParser> parser = Parser(20, {"ElmCode", "ElmName", "RgnName"});
    // The parent is deliberately not the book of account 701, so the test can tell a new account
    // (placed under 710) from an updated one (left under 700).
    parser->Params()->GetParam("Parent")->SetAsInteger(710);
    // Code 101 exists and the other three do not. The first region is named twice and is new, the
    // second is the seeded 800, and the last line has an empty region cell.
    Run(*parser, "101;الصندوق الرئيسي;الرياض\n"
                 "103;حساب المورد;الرياض\n"
                 "104;حساب العميل;بغداد\n"
                 "105;حساب بلا منطقة;\n");
    EXPECT_FALSE(InTransaction()) << "committed";

    // The new name shows that the line was applied, while parent 700 shows that the Parent
    // parameter does not touch an account that was found.
    EXPECT_EQ(Sql("select \"ElmName\" || '|' || \"ElmParent\" || '|' || \"ElmIsBook\" from \"Accounts\" where "
                  "\"ElmID\" = 701"),
              "الصندوق الرئيسي|700|false")
        << "a found account keeps its place";
    EXPECT_EQ(Sql("select \"ElmName\" from \"Accounts\" where \"ElmID\" = 702"), "المصرف") << "not in the file";
    // With the seeded ids excluded, what remains is exactly the accounts the import made, whatever
    // ids the sequence gave them.
    EXPECT_EQ(Sql("select string_agg(\"ElmCode\" || ':' || \"ElmName\" || ':' || \"ElmParent\" || ':' || "
                  "\"ElmIsBook\", ',' order by \"ElmCode\") from \"Accounts\" where \"ElmID\" not in (700, 701, 702, "
                  "710)"),
              "103:حساب المورد:710:false,104:حساب العميل:710:false,105:حساب بلا منطقة:710:false");
    EXPECT_EQ(Sql("select count(*) from \"Regions\" where \"ElmName\" = 'الرياض'"), "1") << "made once";
    EXPECT_EQ(Sql("select string_agg(a.\"ElmCode\" || ':' || coalesce(r.\"ElmName\", '<none>'), ',' order by "
                  "a.\"ElmCode\") from \"Accounts\" a left join \"Regions\" r on r.\"ElmID\" = a.\"AccRegion\" where "
                  "a.\"ElmCode\" like '10_'"),
              "101:الرياض,102:<none>,103:الرياض,104:بغداد,105:<none>");
    // The seeded region and the one new name make two, so the empty cell of the last line made no
    // region.
    EXPECT_EQ(Sql("select count(*) from \"Regions\""), "2");
    // Counting distinct ids through Elements proves that the five accounts have five different ids
    // and that each is present among the elements.
    EXPECT_EQ(Sql("select count(distinct \"ElmID\") from \"Elements\" where \"ElmID\" in (select \"ElmID\" from "
                  "\"Accounts\" where \"ElmCode\" like '10_')"),
              "5")
        << "new ids of the elements' sequence, no other element's";
}

TEST_F(vqaParsersTest, AnAccountsFileByNameMatchesNamesAndAFileWithoutAKeyColumnRunsNothing) {
    {
        // Without a code column the name becomes the key, so the first line must find account 702
        // and the second must make a new one.
        std::unique_ptr<TprmCustomParser> parser = Parser(20, {"ElmName", "RgnName"});
        parser->Params()->GetParam("Parent")->SetAsInteger(700);
        Run(*parser, "المصرف;بغداد\nحساب جديد;بغداد\n");
        EXPECT_FALSE(InTransaction());
        // The found account gets the id of the existing region, which shows that a region's name
        // in the file is resolved to its key.
        EXPECT_EQ(Sql("select \"AccRegion\" from \"Accounts\" where \"ElmID\" = 702"), "800");
        EXPECT_EQ(Sql("select \"ElmParent\" || ':' || \"AccRegion\" from \"Accounts\" where \"ElmName\" = 'حساب جديد'"),
                  "700:800");
        EXPECT_EQ(Sql("select count(*) from \"Regions\""), "1");
    }
    // This count is taken after the first import, so it includes the account made there and the
    // two refused runs are measured against it.
    const std::string before = Sql("select count(*) from \"Accounts\"");
    // The refused file must behave alike in both states: it opens no transaction that would be
    // left behind, and it does not commit or roll back one that the caller opened.
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "inside the caller's transaction" : "on its own");
        if (running) Session->Transaction()->Start();
        std::unique_ptr<TprmCustomParser> parser = Parser(20, {"RgnName"});
        Run(*parser, "الموصل\n");
        EXPECT_EQ(InTransaction(), running) << "nothing started, the caller's left running";
        // The test started this transaction itself, so it must end it too before the parser and
        // the session go away.
        if (running) Session->Transaction()->Rollback();
        EXPECT_EQ(Sql("select count(*) from \"Regions\""), "1");
        EXPECT_EQ(Sql("select count(*) from \"Accounts\""), before);
    }
}

TEST_F(vqaParsersTest, LinesWithoutAKeyTextEachMakeAnAccount) {
    // Looked up by an empty code, the second line would find and overwrite
    // the account the first one made.
    std::unique_ptr<TprmCustomParser> parser = Parser(20, {"ElmCode", "ElmName"});
    parser->Params()->GetParam("Parent")->SetAsInteger(700);
    // Two lines with an empty code cell come first and an ordinary line follows, which shows that
    // the keyless lines do not disturb the look-up of 101.
    Run(*parser, ";حساب أول بلا رمز\n;حساب ثان بلا رمز\n101;الصندوق\n");
    EXPECT_FALSE(InTransaction());
    // The query treats a null code and an empty one alike, so the test does not depend on which of
    // the two is stored.
    EXPECT_EQ(Sql("select string_agg(\"ElmName\", ',' order by \"ElmName\") from \"Accounts\" where "
                  "coalesce(\"ElmCode\", '') = ''"),
              "حساب أول بلا رمز,حساب ثان بلا رمز");
    // A count of 1 means that the third line updated account 701 and did not add a second account
    // with its code.
    EXPECT_EQ(Sql("select count(*) from \"Accounts\" where \"ElmCode\" = '101'"), "1");
}

TEST_F(vqaParsersTest, DescriptorValuesAreUpdatedWhereTheAccountHasThemAndAddedElsewhere) {
    // Two descriptors belong to accounts and 503 to items. The last must not become a field of the
    // accounts parser.
    Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values "
         "(501, 'اللون', 0, '{Accounts}'), (502, 'حد الائتمان', 2, '{Accounts}'), (503, 'للمواد', 0, '{Items}')");
    // The stored row has number 7, which differs from the column position 1 of Dsc501. If the
    // import deleted and added the row again, the number would change and the check below would
    // show it.
    Exec("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdDescriptor\", \"DscdNumber\", \"DscdValue\") "
         "values ('Elements', 701, 501, 7, 'أحمر')");
    std::unique_ptr<TprmCustomParser> parser = Parser(20, {"ElmCode", "Dsc501", "Dsc502"});
    std::vector<std::string> fields;
    for (Integer i = 0; i < parser->Fields().Count(); ++i)
        fields.push_back(parser->Fields().Items(i)->Name() + "=" + parser->Fields().Items(i)->Caption());
    // Six are the engine's entry, the three fixed fields and the two account descriptors. A
    // seventh would mean that the items' descriptor had slipped in.
    EXPECT_EQ(fields.size(), 6u) << "the accounts' descriptors only";
    EXPECT_EQ(fields.back(), "Dsc502=حد الائتمان");
    ASSERT_NE(parser->Items(2)->Field(), nullptr);
    // A descriptor field carries the descriptor's own id, which links the column to the rows in
    // DscData.
    EXPECT_EQ(parser->Items(2)->Field()->ID(), 502);

    // Account 101 has a value for 501 but none for 502, and account 106 does not exist yet. The
    // two lines thus cover an update, an addition to a known account and additions to a new one.
    Run(*parser, "101;أزرق;1500.25\n106;أخضر;-1234567.8901\n");
    EXPECT_FALSE(InTransaction());
    EXPECT_EQ(Sql("select string_agg(\"DscdDescriptor\" || ':' || \"DscdNumber\" || ':' || \"DscdValue\", ',' order "
                  "by \"DscdDescriptor\") from \"DscData\" where \"DscdGuid\" = 'Elements' and \"DscdID\" = 701"),
              "501:7:أزرق,502:2:1500.25")
        << "the row of 501 updated in place, 502 added at the column's position";
    // The id of the new account comes from a sequence, so its rows are found through the code.
    // Their numbers 1 and 2 are the positions of the two descriptor columns, counted from 0 with
    // the code first.
    EXPECT_EQ(Sql("select string_agg(\"DscdDescriptor\" || ':' || \"DscdNumber\" || ':' || \"DscdValue\", ',' order "
                  "by \"DscdDescriptor\") from \"DscData\" d join \"Accounts\" a on a.\"ElmID\" = d.\"DscdID\" where "
                  "a.\"ElmCode\" = '106'"),
              "501:1:أخضر,502:2:-1234567.8901")
        << "money as the money type reads it";
}

TEST_F(vqaParsersTest, AFailingLineLeavesNothingOfTheFile) {
    std::unique_ptr<TprmCustomParser> parser = Parser(20, {"ElmCode", "ElmName", "RgnName"});
    parser->Params()->GetParam("Parent")->SetAsInteger(710);
    const std::string tooLong(300, 'x'); // beyond the code column's width
    // The first line is valid and would rename account 701 and make a region. The second line then
    // fails, so the checks below can tell a rollback of the whole file from one of the failing
    // line.
    EXPECT_ANY_THROW(Run(*parser, "101;اسم مغير;الرياض\n" + tooLong + ";حساب;البصرة\n"));
    EXPECT_FALSE(InTransaction()) << "rolled back";
    EXPECT_EQ(Sql("select \"ElmName\" from \"Accounts\" where \"ElmID\" = 701"), "الصندوق");
    // Only the seeded region is left: neither the valid line's region nor the failing line's was
    // kept.
    EXPECT_EQ(Sql("select count(*) from \"Regions\""), "1");
}

TEST_F(vqaParsersTest, ARateFileReplacesTheHistoryWithTheLinesThatHaveADateAndARate) {
    // The currencies already in the table are removed so that ids 1 to 3 can be given here.
    Exec("delete from \"Currencies\"");
    Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'دينار', 1), (2, 'دولار', 3.8), "
         "(3, 'يورو', 4.1)");
    // Currency 2 has an earlier history that must vanish, and currency 3 has one row that shows
    // whether the deletion is limited to the currency of the parameter.
    Exec("insert into \"CurHistory\" (\"CrhCur\", \"CrhDate\", \"CrhEqu\") values (2, '2023-01-01', 3.5), "
         "(2, '2023-02-01', 3.6), (3, '2023-01-01', 4.0)");
    std::unique_ptr<TprmCustomParser> parser = Parser(31, {"CrhDate", "CrhEqu"});
    parser->Params()->GetParam("Currency")->SetAsInteger(2);
    // Lines one, two and six are kept. A line with an empty date, a rate of 0 or a rate that is no
    // number is passed over without failing the file.
    Run(*parser, "2024-03-01;3.70\n"
                 "2024-03-02T10:30:00;3.71\n"
                 ";3.72\n" // no date
                 "2024-03-04;0\n"
                 "2024-03-05;غير رقم\n"
                 "2024-03-06T12:00:00+03:00;3.8\n");
    EXPECT_FALSE(InTransaction());
    // The zoned line reads 12:00 at +03:00 and is stored as 09:00. The time without a zone, 10:30,
    // is stored as written.
    EXPECT_EQ(Sql("select string_agg(to_char(\"CrhDate\", 'YYYY-MM-DD HH24:MI') || '=' || \"CrhEqu\", ',' order by "
                  "\"CrhDate\") from \"CurHistory\" where \"CrhCur\" = 2"),
              "2024-03-01 00:00=3.7,2024-03-02 10:30=3.71,2024-03-06 09:00=3.8")
        << "the earlier history gone, a zoned time kept as UTC";
    EXPECT_EQ(Sql("select count(*) from \"CurHistory\" where \"CrhCur\" = 3"), "1") << "another currency's untouched";

    // A date that is no date fails the file: the history stays as it was.
    Run(*parser, "2024-04-01;3.9\n");
    // The first line of this file is valid and month 13 in the second is not. Unlike an empty
    // date, which skips its line, such a date throws, and the deletion of the old history is
    // undone with the rest.
    EXPECT_ANY_THROW(Run(*parser, "2024-05-01;3.9\n2024-13-45;3.9\n"));
    EXPECT_FALSE(InTransaction());
    EXPECT_EQ(Sql("select string_agg(\"CrhDate\"::date || '=' || \"CrhEqu\", ',') from \"CurHistory\" where "
                  "\"CrhCur\" = 2"),
              "2024-04-01=3.9");

    // A new parser is needed here, as the one above still holds currency 2 in its parameter.
    std::unique_ptr<TprmCustomParser> none = Parser(31, {"CrhDate", "CrhEqu"});
    EXPECT_THROW(Run(*none, "2024-04-01;3.9\n"), EprmException) << "no currency";
    EXPECT_FALSE(InTransaction());
    // The two rows are the line kept for currency 2 and the untouched row of currency 3.
    EXPECT_EQ(Sql("select count(*) from \"CurHistory\""), "2");
}

TEST(vqaClassesParsers, TheVoucherModelKeepsItsLinesInTheObjectText) {
    auto model = rtl::New<TVouModel>();
    EXPECT_EQ(model->Guid(), "Voucher");
    EXPECT_EQ(model->BrowsingSeed(), "VouModel");
    model->SetID(12);
    // The combined id is the model's guid followed by its number.
    EXPECT_EQ(model->GuidID(), "Voucher12");

    auto* line = dynamic_cast<TVouItemModel*>(model->CreateItem("TVouItemModel", ""));
    ASSERT_NE(line, nullptr);
    // The largest 32-bit signed value shows that the text form keeps an account id in full.
    line->SetAccount(2147483647);
    // With four decimals held in a 64-bit integer this is the largest amount, 9223372036854775807
    // divided by 10000. A detour through a double would lose its last digits.
    line->SetCurDebit(Money("922337203685477.5807"));
    line->SetNote("دفعة مقدمة");
    line->SetDate(rtl::EncodeDate(2024, 2, 29));
    // The rate 3.75 has an exact binary form, so the comparison with EXPECT_EQ after reading it
    // back is sound.
    line->SetEqu(3.75);
    line->SetCurrency(2);
    // CreateItem already adds the line to the model, so no separate call does that.
    ASSERT_EQ(model->Count(), 1);
    // The second line keeps its defaults. It must still appear in the text, or the copy would
    // count one line.
    auto* empty = dynamic_cast<TVouItemModel*>(model->CreateItem("TVouItemModel", ""));
    ASSERT_NE(empty, nullptr);

    const std::string text = model->GetAsString();
    auto copy = rtl::New<TVouModel>();
    copy->SetAsString(text);
    ASSERT_EQ(copy->Count(), 2);
    const TVouItemModel* read = copy->Items(0);
    EXPECT_EQ(read->ClassName(), "TVouItemModel");
    EXPECT_EQ(read->Account(), 2147483647);
    EXPECT_EQ(read->CurDebit(), Money("922337203685477.5807"));
    EXPECT_EQ(read->Note(), "دفعة مقدمة");
    EXPECT_EQ(read->Date(), rtl::EncodeDate(2024, 2, 29));
    EXPECT_EQ(read->Equ(), 3.75);
    EXPECT_EQ(read->Currency(), 2);
    EXPECT_EQ(read->Credit(), Currency());
    EXPECT_EQ(copy->Items(1)->Account(), 0);
    // No line set a branch, so the name must not occur anywhere in the text. Reading such a text
    // back relies on a new line starting from the same defaults.
    EXPECT_EQ(text.find("Branch"), std::string::npos) << "properties at their default 0 are not written";
}

TEST(vqaClassesParsers, ClearedRecordsEqualFreshOnes) {
    // Fields of several types are changed before Clear, so that a reset that missed one of them
    // would show in the comparison with a new record.
    TAccInfo account;
    account.ID = 12;
    account.IsBook = true;
    account.Name = "الصندوق";
    account.AccBrnID = 3;
    account.Clear();
    EXPECT_EQ(account, TAccInfo());
    EXPECT_EQ(account.Name, "");

    TVoucherItem voucher;
    // Both ids lie just above 2 to the power of 40 and so need the 64-bit fields.
    voucher.JurID = 1099511627777LL;
    voucher.VouRefID = 1099511627778LL;
    voucher.VouDate = rtl::EncodeDate(2024, 3, 1);
    voucher.VouIsHold = true;
    voucher.MunName = "سند قيد";
    voucher.Clear();
    EXPECT_EQ(voucher, TVoucherItem());
    EXPECT_EQ(static_cast<double>(voucher.VouDate), 0.0);
}
