// Report requests and key arrays, on the test PostgreSQL cluster.

#include "core/users/vqClasses.h"

#include "framework/database/prmPostgre.h"
#include "framework/engines/prmLangs.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Keys past 2^31, so that a key cut to 32 bits would miss.
constexpr Int64 Big = 5000000000;

const std::string kCash = "\xD8\xA7\xD9\x84\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82"; // الصندوق
const std::string kBank = "\xD8\xA7\xD9\x84\xD8\xA8\xD9\x86\xD9\x88\xD9\x83";         // البنوك
const std::string kWord = "\xD9\x83\xD9\x84\xD9\x85\xD8\xA9";                         // كلمة
const std::string kError = "\xD8\xAE\xD8\xB7\xD8\xA3";                                // خطأ

// A database of its own, the PostgreSQL dialect, one transaction.
class vqClassesRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (kvtest::ClusterConnInfo().empty()) GTEST_SKIP() << "no test PostgreSQL: set KV_TEST_PG";
        Db = std::make_unique<kvtest::TestDatabase>();
        prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
        Connection = rtl::New<TprmPGConnection>();
        Connection->SetHost(Db->Host());
        Connection->SetPort(std::to_string(Db->Port()));
        Connection->SetUserName(Db->User());
        Connection->SetResource(Db->Name());
        Connection->Connect();
        Transaction = Connection->CreateTransaction();
        Transaction->Start();
    }
    void TearDown() override {
        if (Transaction) Transaction->Rollback();
        Transaction.reset();
        Connection.reset();
        Db.reset();
        vqClasses::MaxKeyArraySize = 10'000'000;
    }
    void Exec(const std::string& SQL) { Transaction->Execute(SQL); }

    // "Accounts": IDs 1, 2, 4 and 7 (3, 5, 6 are gaps); 7 is closed.
    void CreateAccounts() {
        Exec("create table \"Accounts\" (\"ElmID\" integer primary key, \"ElmName\" text, \"ElmCode\" text, "
             "\"ElmParent\" integer, \"ElmLevel\" integer, \"ElmClosed\" boolean)");
        Exec("insert into \"Accounts\" values (1, '" + kCash + "', '111', 0, 1, false), (2, '" + kBank +
             "', '', 1, 2, false), (4, 'o''brien', '4%_', 1, 3, false), (7, 'closed', '7', 2, 4, true)");
    }

    std::unique_ptr<kvtest::TestDatabase> Db;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

struct TEntry {
    std::string Name, Code;
    Integer Tag, Data, Hit;
};

std::vector<TEntry> Entries(const TKeyArray& vArray) {
    std::vector<TEntry> result;
    for (const TKeyRec& rec : vArray)
        result.push_back({rec.Name, rec.Code, rec.Tag, rec.Data, rec.Hit});
    return result;
}

bool operator==(const TEntry& A, const TEntry& B) {
    return A.Name == B.Name && A.Code == B.Code && A.Tag == B.Tag && A.Data == B.Data && A.Hit == B.Hit;
}

void PrintTo(const TEntry& E, std::ostream* Out) {
    *Out << "{" << E.Name << ", " << E.Code << ", " << E.Tag << ", " << E.Data << ", " << E.Hit << "}";
}

} // namespace

// ---- key arrays ------------------------------------------------------------------------

TEST_F(vqClassesRequestsTest, AnEmptyTableGivesOneEmptyEntry) {
    Exec("create table \"Empty\" (\"ElmID\" integer, \"ElmName\" text)");
    TKeyArray keys(5);
    vqClasses::FillKeyArray(Transaction.get(), "Empty", "ElmID", "ElmName", keys);
    EXPECT_EQ(Entries(keys), (std::vector<TEntry>{{"", "", 0, 0, 0}}));

    TDataKeyArray data(3);
    vqClasses::FillDataKeyArray(Transaction.get(), "Empty", "ElmID", "ElmID", data);
    EXPECT_TRUE(data.empty());
}

TEST_F(vqClassesRequestsTest, GapsAndFilteredRowsKeepHitZero) {
    CreateAccounts();
    TKeyArray keys;
    vqClasses::FillKeyArray(Transaction.get(), "Accounts", "ElmID", "ElmName", keys, "ElmCode", "ElmParent", "ElmLevel",
                            "not \"ElmClosed\"");
    // The maximum is over the whole table: the closed account 7 leaves a gap.
    EXPECT_EQ(Entries(keys), (std::vector<TEntry>{{"", "", 0, 0, 0},
                                                  {kCash, "111", 0, 1, 1},
                                                  {kBank, "", 1, 2, 1},
                                                  {"", "", 0, 0, 0},
                                                  {"o'brien", "4%_", 1, 3, 1},
                                                  {"", "", 0, 0, 0},
                                                  {"", "", 0, 0, 0},
                                                  {"", "", 0, 0, 0}}));

    // Without the optional fields only names are read; the format overload.
    TKeyArray named;
    vqClasses::FillKeyArray(Transaction.get(), "Accounts", "ElmID", "ElmName", named, "\"ElmLevel\" >= %d", {3});
    ASSERT_EQ(named.size(), 8u);
    EXPECT_EQ(Entries(named)[4], (TEntry{"o'brien", "", 0, 0, 1}));
    EXPECT_EQ(Entries(named)[7], (TEntry{"closed", "", 0, 0, 1}));
    EXPECT_EQ(named[1].Hit, 0);

    // A typed text reaches the where text only as a literal of the SQL builder.
    for (const std::string typed : {"o'brien", "x' or 'a' = 'a", "4%_"}) {
        SCOPED_TRACE(typed);
        TKeyArray one;
        vqClasses::FillKeyArray(Transaction.get(), "Accounts", "ElmID", "ElmName", one, "ElmCode", "", "",
                                TSQLText("\"ElmName\" = ") + prmSQL::SQLStr(typed) + TSQLText(" or \"ElmCode\" = ") +
                                    prmSQL::SQLStr(typed));
        Integer hits = 0;
        for (const TKeyRec& rec : one)
            hits += rec.Hit;
        EXPECT_EQ(hits, typed == "x' or 'a' = 'a" ? 0 : 1);
    }
}

TEST_F(vqClassesRequestsTest, DataKeyArraysTakeTheMaximumOfTheFilteredRows) {
    Exec("create table \"Branches\" (\"ElmID\" integer, \"BrnAccCurrent\" integer, \"BrnAccCash\" bigint, "
         "\"BrnLimit\" numeric(19,4))");
    Exec("insert into \"Branches\" values (1, 10, 5000000001, 922337203685477.5807), (3, 30, -7, "
         "-922337203685477.5807), (9, 90, 0, 1.5)");
    TDataKeyArray data;
    vqClasses::FillDataKeyArray(Transaction.get(), "Branches", "ElmID", "BrnAccCurrent", data, "BrnAccCash", "BrnLimit",
                                "\"ElmID\" < 5");
    ASSERT_EQ(data.size(), 4u); // 0 .. 3: the row 9 is filtered out
    EXPECT_EQ(data[1].Data, 10);
    EXPECT_EQ(data[1].Tag, Big + 1);
    EXPECT_EQ(data[1].Value, Currency::FromRaw(INT64_MAX));
    EXPECT_EQ(data[1].Hit, 1);
    EXPECT_EQ(data[2].Hit, 0);
    EXPECT_EQ(data[3].Tag, -7);
    EXPECT_EQ(data[3].Value, Currency::FromRaw(-INT64_MAX));
    EXPECT_TRUE(data[1].Name.empty());

    vqClasses::FillDataKeyArray(Transaction.get(), "Branches", "ElmID", "BrnAccCurrent", data, "", "",
                                "\"ElmID\" > 100");
    EXPECT_TRUE(data.empty());
}

TEST_F(vqClassesRequestsTest, RowsWithoutAnEntryAreSkipped) {
    // The view gives three rows to the first statement and five to the next,
    // as if two rows were inserted between the maximum and the select.
    Exec("create sequence calls");
    Exec("create function growing_rows() returns table (\"ElmID\" integer, \"ElmName\" text) language sql volatile "
         "as $$ select g, 'n' || g from (select nextval('calls') as n) c, "
         "generate_series(case when c.n = 1 then 1 else -1 end, case when c.n = 1 then 3 else 5 end) g $$");
    Exec("create view \"Growing\" as select * from growing_rows()");
    TKeyArray keys;
    vqClasses::FillKeyArray(Transaction.get(), "Growing", "ElmID", "ElmName", keys);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].Name, "n0"); // the rows -1 and 0 came with the second statement
    EXPECT_EQ(keys[3].Name, "n3");
    EXPECT_EQ(keys[3].Hit, 1);

    Exec("create table \"Signed\" (\"ElmID\" integer, \"ElmData\" integer)");
    Exec("insert into \"Signed\" values (-5, 1), (2, 2)");
    TDataKeyArray data;
    vqClasses::FillDataKeyArray(Transaction.get(), "Signed", "ElmID", "ElmData", data);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[2].Data, 2);
    EXPECT_EQ(data[0].Hit + data[1].Hit, 0);

    // Only negative IDs: one empty key entry, no data entry.
    Exec("delete from \"Signed\" where \"ElmID\" > 0");
    vqClasses::FillKeyArray(Transaction.get(), "Signed", "ElmID", "ElmData", keys);
    EXPECT_EQ(Entries(keys), (std::vector<TEntry>{{"", "", 0, 0, 0}}));
    vqClasses::FillDataKeyArray(Transaction.get(), "Signed", "ElmID", "ElmData", data);
    EXPECT_TRUE(data.empty());
}

TEST_F(vqClassesRequestsTest, AnArrayPastTheLimitIsRefusedWithItsReason) {
    Exec("create table \"Big\" (\"ElmID\" bigint, \"ElmName\" text)");
    Exec("insert into \"Big\" values (1, 'a'), (" + std::to_string(Big) + ", 'b')");
    TKeyArray keys(2);
    EXPECT_EQ(kvtest::MessageOf<EvqKeyArrayLimit>(
                  [&] { vqClasses::FillKeyArray(Transaction.get(), "Big", "ElmID", "ElmName", keys); }),
              "Cannot load the keys of \"Big\": its highest ElmID is 5000000000, and a key array holds at most "
              "10000000 entries (setting vqClasses::MaxKeyArraySize)");
    EXPECT_TRUE(keys.empty());

    vqClasses::MaxKeyArraySize = 100;
    Exec("delete from \"Big\" where \"ElmID\" > 1");
    Exec("insert into \"Big\" values (99, 'c')");
    vqClasses::FillKeyArray(Transaction.get(), "Big", "ElmID", "ElmName", keys);
    EXPECT_EQ(keys.size(), 100u);
    Exec("insert into \"Big\" values (100, 'd')");
    TDataKeyArray data;
    EXPECT_THROW(vqClasses::FillDataKeyArray(Transaction.get(), "Big", "ElmID", "ElmID", data), EvqKeyArrayLimit);
    EXPECT_TRUE(data.empty());
}

TEST_F(vqClassesRequestsTest, NamesAreQuotedAndOnesThatWouldChangeTheStatementRefused) {
    Exec("create table \"حسابات العملاء\" (\"رقم\" integer, \"اسم\" text)");
    Exec("insert into \"حسابات العملاء\" values (2, '" + kBank + "')");
    TKeyArray keys;
    vqClasses::FillKeyArray(Transaction.get(), "حسابات العملاء", "رقم", "اسم", keys);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[2].Name, kBank);

    for (const char* table : {"x\"; drop table \"Accounts", "a(b)"}) {
        SCOPED_TRACE(table);
        EXPECT_THROW(vqClasses::FillKeyArray(Transaction.get(), table, "ElmID", "ElmName", keys), ESQLTextError);
    }
    // A database error reaches the caller.
    EXPECT_THROW(vqClasses::FillKeyArray(Transaction.get(), "NoSuchTable", "ElmID", "ElmName", keys), Exception);
}

// ---- requests --------------------------------------------------------------------------

namespace {

// A provider of two translations in Arabic.
class TRequestLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TRequestLangProvider"; }

protected:
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override {
        auto lang = rtl::New<TprmLanguage>();
        lang->SetLangID(1025);
        lang->SetLangName("Arabic");
        lang->SetLangCode("ar");
        TprmLanguage* arabic = lang.get();
        vLangs.Add(std::move(lang));
        vTrans.AddTrans(arabic, "general", "Word", kWord, 0);
        vTrans.AddTrans(arabic, "general", "X", kError, 0);
    }
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};
TClassRegistrar<TCustomLangProvider, TRequestLangProvider> requestProvider("TRequestLangProvider");

} // namespace

class vqClassesRequestsRowTest : public vqClassesRequestsTest {
protected:
    void SetUp() override {
        vqClassesRequestsTest::SetUp();
        if (IsSkipped()) return;
        Exec("create table \"Lines\" (\"Num\" integer, \"LinAcc\" bigint, \"Title\" text, \"Flag\" boolean, "
             "\"Amount\" numeric(19,4), \"Rate\" double precision, \"Made\" timestamp, \"Ref\" bigint)");
        Exec("insert into \"Lines\" values (1, 2, 'Word', true, 12.3456, 0.25, '2026-12-20 10:30:00', " +
             std::to_string(Big + 7) +
             "), (2, -3, 'errX', false, -5, 1, null, null), (3, null, null, null, "
             "null, null, null, null), (4, 99, '', false, 0, 0, null, 0)");
        Command = Transaction->CreateCommand("select * from \"Lines\" order by \"Num\"");
        Report = MakeReport();
    }
    void TearDown() override {
        Command.reset();
        Report.reset();
        prmLangs::FinalizeLanguages();
        vqClassesRequestsTest::TearDown();
    }
    // Moves the command to the row of that number (1 .. 4).
    void Row(int vNum) {
        ASSERT_TRUE(Command->Execute(true));
        for (int i = 1; i < vNum; ++i)
            ASSERT_TRUE(Command->Next());
    }

    std::unique_ptr<TkvcSQLCommand> Command;
    std::unique_ptr<TTestReport> Report;
};

TEST_F(vqClassesRequestsRowTest, ARequestReadsItsFieldAndItsDataTypedAndNullAsZero) {
    TvqDBRequest* byName = TvqDBRequest::Create(Report.get(), "Amount", Command.get());
    TvqDBRequest* byField = TvqDBRequest::Create(Report.get(), "Sum", Command.get(), "Ref", "Amount");
    TvqDBRequest* plain = TvqDBRequest::Create(Report.get(), "Title", Command.get());
    ASSERT_EQ(Report->Requests().size(), 3u); // the report owns them
    EXPECT_EQ(byName->GetAsData(), 0);        // no DataFld

    Row(1);
    for (TvqDBRequest* request : {byName, byField}) {
        SCOPED_TRACE(request->Name());
        EXPECT_EQ(request->GetAsCurrency(), Currency::FromRaw(123456));
        EXPECT_EQ(request->GetAsString(), "12.3456");
        EXPECT_DOUBLE_EQ(request->GetAsDouble(), 12.3456);
    }
    EXPECT_EQ(byField->GetAsData(), Big + 7);
    EXPECT_EQ(plain->GetAsString(), "Word");
    EXPECT_EQ(TvqDBRequest::Create(Report.get(), "Flag", Command.get())->GetAsBoolean(), true);
    EXPECT_DOUBLE_EQ(TvqDBRequest::Create(Report.get(), "Made", Command.get())->GetAsDateTime().Value,
                     rtl::EncodeDateTime(2026, 12, 20, 10, 30, 0, 0).Value);

    EXPECT_EQ(TvqDBRequest::Create(Report.get(), "Num", Command.get())->GetAsInteger(), 1);
    Row(3); // every field but Num NULL
    const char* fields[] = {"LinAcc", "Title", "Flag", "Amount", "Rate", "Made", "Ref"};
    for (const char* field : fields) {
        SCOPED_TRACE(field);
        TvqDBRequest* request = TvqDBRequest::Create(Report.get(), field, Command.get(), "Ref");
        EXPECT_EQ(request->GetAsString(), "");
        EXPECT_EQ(request->GetAsInteger(), 0);
        EXPECT_FALSE(request->GetAsBoolean());
        EXPECT_EQ(request->GetAsCurrency(), Currency());
        EXPECT_EQ(request->GetAsDouble(), 0.0);
        EXPECT_EQ(request->GetAsDateTime().Value, 0.0);
        EXPECT_EQ(request->GetAsData(), 0);
    }
}

TEST_F(vqClassesRequestsRowTest, AFieldTheResultLacksIsNamedAndNoResultReadsEmpty) {
    TvqDBRequest* request = TvqDBRequest::Create(Report.get(), "Missing", Command.get());
    EXPECT_EQ(request->GetAsString(), ""); // not executed yet
    Row(1);
    EXPECT_EQ(kvtest::MessageOf<EvqRequestError>([&] { request->GetAsInteger(); }),
              "Cannot read the field \"Missing\" of the request \"Missing\": the command has none");
    TvqDBRequest* data = TvqDBRequest::Create(Report.get(), "Title", Command.get(), "NoData");
    EXPECT_EQ(data->GetAsString(), "Word");
    EXPECT_THROW(data->GetAsData(), EvqRequestError);
}

TEST_F(vqClassesRequestsRowTest, AutoTransKeepsMessageIDsAndPutsMsgBeforeAPlainWord) {
    prmLangs::InitprmLanguages("TRequestLangProvider", prmClasses::MakeParams());
    prmLangs::Langs()->SetLanguage("Arabic");
    TvqDBRequest* translated = TvqDBRequest::Create(Report.get(), "Title", Command.get(), true);
    TvqDBRequest* raw = TvqDBRequest::Create(Report.get(), "Title", Command.get(), false);
    struct TCase {
        int Row;
        std::string Raw, Translated;
    };
    const TCase cases[] = {{1, "Word", kWord}, {2, "errX", kError}, {3, "", ""}, {4, "", ""}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Row);
        Row(c.Row);
        EXPECT_EQ(raw->GetAsString(), c.Raw);
        EXPECT_EQ(translated->GetAsString(), c.Translated);
    }
}

TEST_F(vqClassesRequestsRowTest, KeyRequestsGiveTheCodeAndNameOfTheirID) {
    TKeyArray keys(5);
    keys[2] = TKeyRec{kCash, "111", 0, 0, 1};
    keys[4] = TKeyRec{kBank, "", 0, 0, 1};
    TLookupDictionary dic;
    dic.SetData(2, "two");
    dic.SetData(-3, "minus three");
    TvqDBKeyRequest* byArray = TvqDBKeyRequest::Create(Report.get(), "LinAcc", Command.get(), keys);
    TvqDBKeyRequest* byDic = TvqDBKeyRequest::Create(Report.get(), "LinAcc", Command.get(), &dic);
    TvqDBKeyRequest* bigID = TvqDBKeyRequest::Create(Report.get(), "Ref", Command.get(), &dic);
    TvqDBDataKeyRequest* dataKey = TvqDBDataKeyRequest::Create(Report.get(), "LinAcc", "Num", Command.get(), &dic);
    TvqDBDataKeyRequest* noDic = TvqDBDataKeyRequest::Create(Report.get(), "LinAcc", "Num", Command.get(), nullptr);

    Row(1);
    EXPECT_EQ(byArray->GetAsString(), "111 \xE2\x80\x93 " + kCash);
    EXPECT_EQ(byArray->GetAsData(), 2);
    EXPECT_EQ(byDic->GetAsString(), "two");
    EXPECT_EQ(bigID->GetAsString(), ""); // past 32 bits: never a wrapped key
    EXPECT_EQ(bigID->GetAsData(), Big + 7);
    EXPECT_EQ(dataKey->GetAsString(), "two");
    EXPECT_EQ(dataKey->GetAsData(), 1);
    EXPECT_EQ(noDic->GetAsString(), "");

    Row(2); // a negative ID
    EXPECT_EQ(byArray->GetAsString(), "");
    EXPECT_EQ(byDic->GetAsString(), "minus three");
    Row(3); // NULL reads 0: the empty entry 0
    EXPECT_EQ(byArray->GetAsString(), "");
    EXPECT_EQ(byArray->GetAsData(), 0);
    Row(4); // past the array
    EXPECT_EQ(byArray->GetAsString(), "");
    EXPECT_EQ(byDic->GetAsString(), "");
    keys.resize(100); // the request reads the caller's array as it is now
    keys[99] = TKeyRec{"late", "", 0, 0, 1};
    EXPECT_EQ(byArray->GetAsString(), "late");
}

TEST(vqClassesRequests, ParamsRequestsReadTheCallersCurrentSet) {
    auto report = MakeReport();
    TManagedParams first(std::vector<std::string>{"Qty", "Price", "Done", "Day", "Acc"},
                         std::vector<std::string>{"3", "12.5", "True", "2026-12-20", "5000000007"});
    TManagedParams second(std::vector<std::string>{"Qty"}, std::vector<std::string>{"x"});
    PManagedParams current = &first;
    TvqParamsRequest* qty = TvqParamsRequest::Create(report.get(), "Qty", current);
    TvqParamsRequest* price = TvqParamsRequest::Create(report.get(), "Cost", current, "Acc", "Price");
    TManagedParams held = first;
    TvqParamsRequest* fromValue = TvqParamsRequest::Create(report.get(), "Done", held);

    EXPECT_EQ(qty->GetAsInteger(), 3);
    EXPECT_EQ(qty->GetAsString(), "3");
    EXPECT_EQ(qty->GetAsData(), 3);
    EXPECT_EQ(price->GetAsCurrency(), Currency::FromRaw(125000));
    EXPECT_DOUBLE_EQ(price->GetAsDouble(), 12.5);
    EXPECT_EQ(price->GetAsData(), Big + 7);
    EXPECT_TRUE(fromValue->GetAsBoolean());
    EXPECT_DOUBLE_EQ(TvqParamsRequest::Create(report.get(), "Day", current)->GetAsDateTime().Value,
                     rtl::EncodeDate(2026, 12, 20).Value);

    current = &second; // the caller moves to another set between rows
    EXPECT_EQ(qty->GetAsString(), "x");
    EXPECT_EQ(qty->GetAsInteger(), 0);
    // A parameter the set lacks is added empty.
    EXPECT_EQ(price->GetAsString(), "");
    EXPECT_EQ(price->GetAsDateTime().Value, 0.0);
    EXPECT_TRUE(second.Exists("Price"));
    held = second; // a new set put in the caller's variable
    EXPECT_FALSE(fromValue->GetAsBoolean());
    current = nullptr;
    EXPECT_EQ(qty->GetAsString(), "");
    EXPECT_EQ(qty->GetAsData(), 0);
}
