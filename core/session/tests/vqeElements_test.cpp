// The core record types over a firm database made from the core schema: the
// four ways of making a record agree, missing rows clear, and the columns
// are read exactly.
#include "core/session/vqeElements.h"

#include "core/model/tests/vqeFirmDatabase.h"

#include "framework/database/prmDB.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

// A journal row at the edges of its types: a 64-bit id past the doubles'
// exact integers, amounts at the ends of numeric(18,4) (fourteen integer
// digits: inside the Currency range), Arabic and long text.
const std::string kLongNote(3000, 'n');

void InsertJournal(TkvcSQLConnection& Connection) {
    Connection.Execute("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurName\", "
                       "\"JurParent\", \"JurElement\", \"JurDate\", \"JurSession\", \"JurDebit\", \"JurCredit\", "
                       "\"JurNote\", \"JurElmDebit\", \"JurElmCredit\", \"JurMunNumber\", \"JurCreateDate\", "
                       "\"JurIsLocked\") values (9007199254740993, 2147483647, 5000000000, 'فاتورة مبيعات رقم ١٢', "
                       "-9007199254740993, -2147483648, '2024-02-29 23:59:58', 1099511627776, "
                       "99999999999999.9999, -99999999999999.9999, '" +
                       kLongNote + "', 1234.5678, -0.0001, 17, '1999-12-31 00:00:01', true)");
}

// A firm database filled by Fill, a connection and a transaction on it.
struct TFilledFirm {
    explicit TFilledFirm(const std::function<void(TkvcSQLConnection&)>& Fill) : Made(Firm.Create()) {
        if (!Made) return;
        Connection = Firm.Connect();
        Fill(*Connection);
        Transaction = Connection->CreateTransaction();
    }
    TFirmDatabase Firm;
    bool Made;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

std::unique_ptr<TkvcSQLCommand> SelectAll(TkvcSQLTransaction& Transaction, const std::string& SQL) {
    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(SQL);
    command->Execute(true);
    return command;
}

} // namespace

TEST(vqeElements, TheFourWaysOfMakingAJournalAgreeAndReadExactly) {
    KV_REQUIRE_PG();
    TFilledFirm db(InsertJournal);
    ASSERT_TRUE(db.Made);
    TkvcSQLTransaction* transaction = db.Transaction.get();

    const TJournalsRec byID = TJournalsRec::Create(*transaction, 9007199254740993LL);
    EXPECT_EQ(byID.ID, 9007199254740993LL);
    EXPECT_EQ(byID.Muniment, 2147483647);
    EXPECT_EQ(byID.RefID, 5000000000LL);
    EXPECT_EQ(byID.Name, "فاتورة مبيعات رقم ١٢");
    EXPECT_EQ(byID.Parent, -9007199254740993LL);
    EXPECT_EQ(byID.Element, std::numeric_limits<Integer>::min());
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", byID.Date), "2024-02-29 23:59:58");
    EXPECT_EQ(byID.Session, 1099511627776LL);
    EXPECT_EQ(byID.Debit, Currency::FromRaw(999999999999999999LL));
    EXPECT_EQ(byID.Credit, Currency::FromRaw(-999999999999999999LL));
    EXPECT_EQ(byID.Note, kLongNote);
    EXPECT_EQ(byID.ElmDebit, 1234.5678);
    EXPECT_EQ(byID.ElmCredit, -0.0001);
    EXPECT_EQ(byID.MunNumber, 17);
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", byID.CreateDate), "1999-12-31 00:00:01");
    EXPECT_TRUE(byID.IsLocked);
    EXPECT_EQ(byID.UID(), "9007199254740993");

    std::unique_ptr<TkvcSQLCommand> row = SelectAll(*transaction, "select * from \"Journals\"");
    const TJournalsRec fromCommand = TJournalsRec::Create(*row);
    EXPECT_EQ(fromCommand, byID);

    TManagedParams params = prmDB::AsManagedParams(*row->Fields());
    TJournalsRec loaded;
    loaded._Tag = 99;
    loaded.LoadData(params);
    EXPECT_EQ(loaded, byID) << "LoadData also clears the bookkeeping fields";
    EXPECT_EQ(TJournalsRec::Create(params), byID);

    const std::unique_ptr<TJSONObject> json = prmDB::AsJsonObject(*row->Fields());
    const TJournalsRec fromJson = TJournalsRec::Create(json.get());
    EXPECT_EQ(fromJson, byID) << pmpClasses::JsonText(json.get());
}

TEST(vqeElements, AnElementReadThroughElementsIsTheUsersRow) {
    KV_REQUIRE_PG();
    TFilledFirm db([](TkvcSQLConnection& Connection) {
        Connection.Execute(
            "insert into \"Users\" (\"ElmCode\", \"ElmName\", \"ElmIsBook\", \"ElmParent\", "
            "\"ElmBarcode\", \"ElmRefID\", \"ElmLevel\", \"ElmInactive\", \"ElmDepartment\", \"ElmInfo\", "
            "\"ElmImage\", \"ElmLocation\", \"ElmCreateDate\", \"UsrLoginName\") values ('U-01', "
            "'مدير النظام', true, 3, '6281000000001', -5, 2, true, 9, '{\"Phone\": \"+966 11\"}', "
            "4294967296, '24.7136,46.6753', '2025-06-30 12:00:00', 'admin')");
    });
    ASSERT_TRUE(db.Made);
    TkvcSQLTransaction* transaction = db.Transaction.get();

    const TElementsRec byID = TElementsRec::Create(*transaction, 1);
    EXPECT_EQ(byID.ClassName, "Users");
    EXPECT_EQ(byID.Name, "مدير النظام");
    EXPECT_EQ(byID.Image, 4294967296LL);
    EXPECT_EQ(byID.RefID, -5);
    EXPECT_EQ(byID.Info, "{\"Phone\": \"+966 11\"}");

    std::unique_ptr<TkvcSQLCommand> row = SelectAll(*transaction, "select * from \"Elements\"");
    EXPECT_EQ(TElementsRec::Create(*row), byID);
    TManagedParams params = prmDB::AsManagedParams(*row->Fields());
    EXPECT_EQ(TElementsRec::Create(params), byID);
    const std::unique_ptr<TJSONObject> json = prmDB::AsJsonObject(*row->Fields());
    const TElementsRec fromJson = TElementsRec::Create(json.get());
    EXPECT_EQ(fromJson.Info, "{\"Phone\":\"+966 11\"}") << "a nested object comes as its JSON text";
    TElementsRec withInfo = fromJson;
    withInfo.Info = byID.Info;
    EXPECT_EQ(withInfo, byID);

    std::vector<std::string> names = TElementsRec::Table().ColumnNames();
    EXPECT_EQ(std::vector<std::string>(sElementsFields.begin(), sElementsFields.end()), names);
}

TEST(vqeElements, KeyZeroOrAMissingRowGivesAClearedRecord) {
    KV_REQUIRE_PG();
    TFilledFirm db(InsertJournal);
    ASSERT_TRUE(db.Made);
    TkvcSQLTransaction* transaction = db.Transaction.get();
    const TJournalsRec cleared;
    EXPECT_EQ(TJournalsRec::Create(*transaction, 0), cleared);
    EXPECT_EQ(TJournalsRec::Create(*transaction, 123), cleared);
    EXPECT_EQ(TJournalsRec::Create(), cleared);
    EXPECT_EQ(TJournalsRec::Create(nullptr), cleared);

    TJournalsRec used = TJournalsRec::Create(*transaction, 9007199254740993LL);
    used._Hit = 1;
    used._Tag = -1;
    used._Data = transaction;
    ASSERT_NE(used, cleared);
    used.Clear();
    EXPECT_EQ(used, cleared);
    EXPECT_THROW((void)TRegistryRec::Create(*transaction, 1), Exception) << "Registry has no key column first";

    std::unique_ptr<TprmPGConnection> broken = db.Firm.Connect();
    broken->Execute("alter table \"Journals\" rename column \"JurNote\" to \"JurMemo\"");
    EXPECT_THROW((void)TJournalsRec::Create(*transaction, 9007199254740993LL), Exception)
        << "database errors propagate";
}

TEST(vqeElements, APartialSelectFillsItsColumnsOnly) {
    KV_REQUIRE_PG();
    TFilledFirm db(InsertJournal);
    ASSERT_TRUE(db.Made);
    TkvcSQLTransaction* transaction = db.Transaction.get();
    std::unique_ptr<TkvcSQLCommand> row =
        SelectAll(*transaction, "select \"JurName\", \"JurDebit\", 1 as \"_Tag\", 2 as \"_Hit\" from \"Journals\"");
    TJournalsRec expected;
    expected.Name = "فاتورة مبيعات رقم ١٢";
    expected.Debit = Currency::FromRaw(999999999999999999LL);
    EXPECT_EQ(TJournalsRec::Create(*row), expected) << "the bookkeeping fields hold no column";

    const std::unique_ptr<TJSONValue> json =
        pmpClasses::ParseJSONValue(R"({"jurid": 12, "_Tag": 5, "_Hit": 1, "JurElmDebit": 1.23456789,
                                       "JurNote": ["a", {"b": null}], "JurIsLocked": true, "JurDate": null})");
    TJournalsRec fromJson = TJournalsRec::Create(json.get());
    EXPECT_EQ(fromJson.ID, 12) << "member names match ignoring case";
    EXPECT_EQ(fromJson._Tag, 0);
    EXPECT_EQ(fromJson._Hit, 0);
    EXPECT_EQ(fromJson.ElmDebit, 1.2346) << "doubles at four decimals";
    EXPECT_EQ(fromJson.Note, R"(["a",{"b":null}])");
    EXPECT_TRUE(fromJson.IsLocked);
    EXPECT_EQ(fromJson.Date.Value, 0);
    for (const auto& column : TJournalsRec::Table().Columns)
        EXPECT_NE(column.Name[0], '_') << column.Name;
}

TEST(vqeElements, AttachmentTypeIsTheTypeColumn) {
    KV_REQUIRE_PG();
    TFilledFirm db([](TkvcSQLConnection& Connection) {
        Connection.Execute(
            "insert into \"Attachments\" (\"AttName\", \"AttType\", \"AttOID\", \"AttData\", \"AttSize\", "
            "\"AttxxxOID\") values ('عقد.pdf', 3, '3000000001', to_tsvector('english', 'signed contract'), "
            "8589934592, 4000000000)");
    });
    ASSERT_TRUE(db.Made);
    TkvcSQLTransaction* transaction = db.Transaction.get();
    const TAttachmentsRec attachment = TAttachmentsRec::Create(*transaction, 1);
    EXPECT_EQ(attachment.TypeFld, 3);
    EXPECT_EQ(attachment.Name, "عقد.pdf");
    EXPECT_EQ(attachment.OID, "3000000001");
    EXPECT_EQ(attachment.Data, "'contract':2 'sign':1");
    EXPECT_EQ(attachment.Size, 8589934592LL);
    EXPECT_EQ(attachment.xxxOID, 4000000000LL);
    EXPECT_EQ(std::string(TAttachmentsRec::Table().Columns[9].Name), "AttType");
}

// Every record's columns are columns of its table in the firm database.
TEST(vqeElements, EveryRecordReadsColumnsOfItsTable) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    const auto check = [&](const char* Table, const std::vector<std::string>& Columns) {
        SCOPED_TRACE(Table);
        std::string list;
        for (const std::string& column : Columns)
            list += (list.empty() ? "\"" : ", \"") + column + "\"";
        EXPECT_NO_THROW(
            Scalar(*connection, "select count(*) from (select " + list + " from \"" + Table + "\" limit 0) s"));
        EXPECT_EQ(Scalar(*connection, "select count(*) from information_schema.columns where table_name = '" +
                                          std::string(Table) + "'"),
                  std::to_string(Columns.size()))
            << "one member per column";
    };
    check(TElementsRec::Table().TableName, TElementsRec::Table().ColumnNames());
    check(TJournalsRec::Table().TableName, TJournalsRec::Table().ColumnNames());
    check(TAttachmentsRec::Table().TableName, TAttachmentsRec::Table().ColumnNames());
    check(TActivitiesRec::Table().TableName, TActivitiesRec::Table().ColumnNames());
    check(TDscDataRec::Table().TableName, TDscDataRec::Table().ColumnNames());
    check(TDscListsRec::Table().TableName, TDscListsRec::Table().ColumnNames());
    check(TMunimentsRec::Table().TableName, TMunimentsRec::Table().ColumnNames());
    check(TModelsRec::Table().TableName, TModelsRec::Table().ColumnNames());
    check(TUploadsRec::Table().TableName, TUploadsRec::Table().ColumnNames());
    check(TRegistryRec::Table().TableName, TRegistryRec::Table().ColumnNames());
    check(TEinvAgentsRec::Table().TableName, TEinvAgentsRec::Table().ColumnNames());
}

// Rows of selects with other column orders, read in turn on one thread,
// each give their own columns.
TEST(vqeElements, RowsOfSelectsOfOtherShapesReadInTurnGiveTheirOwnColumns) {
    KV_REQUIRE_PG();
    TFilledFirm db(InsertJournal);
    ASSERT_TRUE(db.Made);
    TkvcSQLTransaction* transaction = db.Transaction.get();
    std::unique_ptr<TkvcSQLCommand> all = SelectAll(*transaction, "select * from \"Journals\"");
    std::unique_ptr<TkvcSQLCommand> swapped = SelectAll(
        *transaction,
        "select \"JurName\" as \"JurNote\", \"JurNote\" as \"JurName\", \"JurID\" as jurid from \"Journals\"");
    std::unique_ptr<TkvcSQLCommand> fewer = SelectAll(*transaction, "select 7 as \"JurMunNumber\"");
    const TJournalsRec full = TJournalsRec::Create(*transaction, 9007199254740993LL);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(TJournalsRec::Create(*all), full);
        const TJournalsRec other = TJournalsRec::Create(*swapped);
        EXPECT_EQ(other.Note, full.Name);
        EXPECT_EQ(other.Name, full.Note);
        EXPECT_EQ(other.ID, full.ID) << "names match ignoring case";
        EXPECT_EQ(other.MunNumber, 0);
        const TJournalsRec one = TJournalsRec::Create(*fewer);
        EXPECT_EQ(one.MunNumber, 7);
        EXPECT_EQ(one.ID, 0);
        EXPECT_EQ(one.Name, "");
    }
}
