// The documents records over a firm database made with the documents schema:
// every record reads the same values from a row by key, a command's row, a
// bag and a JSON object; key 0 sends no query; a partial select fills only
// its columns.
#include "modules/documents/vqrConsts.h"
#include "modules/documents/vqrElements.h"

#include "core/model/tests/vqeFirmDatabase.h"

#include "framework/database/prmDB.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;
using vqetest::TFirmDatabase;

// One row of every documents table, at the edges of its columns' types:
// 64-bit ids past the doubles' exact integers, 32-bit extremes, Arabic and
// long text, a quote, and dates with seconds.
const char* const kRows[] = {
    "insert into \"Documents\" values (9007199254740993, 'عقد الإيجار ''الأول''', '07', 2147483647, 'م-١٢/٢٠٢٦', "
    "-2147483648, 9007199254740001, '/srv/أرشيف/عقد.pdf', '.pdf', '2024-02-29 23:59:58', 1099511627776, "
    "4294967296, 31, 2, 'ملاحظة', -5000000000, 9, 'قالب العقود')",
    "insert into \"ArcVersions\" values (8589934593, '1999-12-31 00:00:01', 1099511627777)",
    "insert into \"DocTemplates\" values (2147483647, 'قالب', 3, 4, 'n')",
    "insert into \"DcpItems\" values (2147483647, 0, 'الصفحة الأولى', -1, 2147483647, null)",
    "insert into \"ArcStages\" values (-2147483648, 3, 'مراجعة', true, 16777215)",
    "insert into \"AcsSigns\" values (77, 'موافق', false, true, 255)",
    "insert into \"DctStages\" values (3, 11, 0, 4)",
    "insert into \"DctRoutes\" values (2000000000, 3, 11, 7, 8, true, true, 12)",
    "insert into \"DtrActions\" values (2000000000, 1, 'اعتماد', 12, 77, 5, 9007199254740993, "
    "'{6F1C2A3E-9D4B-5E7A-8C21-0D3B4F5A6E70}')",
    "insert into \"DocStageItems\" values (9007199254740995, 10, 9007199254740993, 11, 12, 77, 1099511627776, "
    "'2025-06-30 12:00:00', 'ok', 'ESIGN', 'a1b2', 'اعتماد')",
    "insert into \"MunCurrentStages\" values (-1, 9007199254740001, 9007199254740995)",
    "insert into \"MunLocks\" values (2147483647, 10, 9007199254740993, 'وثيقة')",
};

// A firm database with the rows of kRows, a connection and a transaction on it.
struct TFilledDocs {
    // When the database cannot be made, the constructor stops and leaves Connection and
    // Transaction null. Each test must assert Made before it uses either.
    TFilledDocs() : Made(Firm.Create()) {
        if (!Made) return;
        Connection = Firm.Connect();
        // This turns off the table's own triggers but not the ones PostgreSQL keeps for
        // constraints, so the row is stored with the very values given in kRows.
        Exec(*Connection, "alter table \"DocStageItems\" disable trigger user");
        for (const char* row : kRows)
            Exec(*Connection, row);
        Transaction = Connection->CreateTransaction();
    }
    // The order of the members matters. Made is initialised by a call on Firm, and destruction
    // runs backwards, so the transaction goes before its connection and the connection before the
    // database.
    TFirmDatabase Firm;
    bool Made;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

// Hands back the executed command itself, because the records read the row through it. The caller
// must keep it alive while reading.
std::unique_ptr<TkvcSQLCommand> SelectDocs(TkvcSQLTransaction& Transaction, const std::string& SQL) {
    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(SQL);
    command->Execute(true);
    return command;
}

// Copies the views into strings, so that a column constant compares directly with the vector that
// ColumnNames() gives, in both order and length.
template <size_t N> std::vector<std::string> ColumnNamesOf(const std::array<std::string_view, N>& Columns) {
    return std::vector<std::string>(Columns.begin(), Columns.end());
}

// The ways of making a record of type TRec from the one row of its table agree;
// Keyed records also from their key. Returns the record read from the command.
template <typename TRec> TRec ExpectFourWaysAgree(TkvcSQLTransaction& Transaction, Int64 Key) {
    // The table must hold a single row, since the select has no condition. Key has to be that
    // row's key when the table has one; otherwise any number will do, as the keyed calls are then
    // expected to throw.
    const std::string table = TRec::Table().TableName;
    SCOPED_TRACE(table);
    std::unique_ptr<TkvcSQLCommand> row = SelectDocs(Transaction, "select * from \"" + table + "\"");
    const TRec fromCommand = TRec::Create(*row);
    // Without this check four empty records would agree with one another and the whole comparison
    // would pass on nothing.
    EXPECT_NE(fromCommand, TRec()) << "the row is read";

    TManagedParams params = prmDB::AsManagedParams(*row->Fields());
    TRec loaded;
    // The working fields are filled with non-zero values first. If LoadData left them alone, the
    // record would differ from the one read off the command.
    loaded._Hit = 3;
    loaded._Tag = -1;
    loaded.LoadData(params);
    EXPECT_EQ(loaded, fromCommand) << "LoadData reads every column and zeroes the working fields";
    EXPECT_EQ(TRec::Create(params), fromCommand);

    // The JSON goes through another value type than the row, so this is where a 64-bit id or a
    // date would lose precision.
    const std::unique_ptr<TJSONObject> json = prmDB::AsJsonObject(*row->Fields());
    EXPECT_EQ(TRec::Create(json.get()), fromCommand) << pmpClasses::JsonText(json.get());

    // Tables whose first column is not a key have no row to look up by number. Both the keyed
    // Create and UID() must refuse with an exception and not pick some other column.
    if (TRec::Table().KeyFirst) {
        EXPECT_EQ(TRec::Create(Transaction, Key), fromCommand);
        EXPECT_EQ(fromCommand.UID(), std::to_string(Key));
    } else {
        EXPECT_THROW((void)TRec::Create(Transaction, Key), Exception) << "no key column";
        EXPECT_THROW((void)fromCommand.UID(), Exception);
    }
    return fromCommand;
}

} // namespace

TEST(vqrElements, TheTwelveRecordsAgreeFromTheirFourConstructors) {
    KV_REQUIRE_PG();
    TFilledDocs db;
    ASSERT_TRUE(db.Made);
    TkvcSQLTransaction& tr = *db.Transaction;

    const TDocumentsRec doc = ExpectFourWaysAgree<TDocumentsRec>(tr, 9007199254740993LL);
    // This id is 2 to the power 53 plus 1. A path through a double would return 9007199254740992,
    // one less, and fail here.
    EXPECT_EQ(doc.ID, 9007199254740993LL);
    // The doubled quotes in the SQL literal stand for single ones in the stored text.
    EXPECT_EQ(doc.Name, "عقد الإيجار 'الأول'");
    EXPECT_EQ(doc.Code, "07");
    EXPECT_EQ(doc.Muniment, 2147483647);
    EXPECT_EQ(doc.MunNumber, "م-١٢/٢٠٢٦");
    // The LL suffix makes the literal 64 bits wide before the minus sign applies, as 2147483648
    // does not fit a 32-bit int.
    EXPECT_EQ(doc.TypeFld, -2147483648LL);
    EXPECT_EQ(doc.Parent, 9007199254740001LL);
    EXPECT_EQ(doc.FullName, "/srv/أرشيف/عقد.pdf");
    EXPECT_EQ(doc.Ext, ".pdf");
    // In this format nn stands for minutes, as mm is the month. The value is a leap day one step
    // short of midnight, so an error in rounding the seconds would move it to March.
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", doc.CreateDate), "2024-02-29 23:59:58");
    EXPECT_EQ(doc.Session, 1099511627776LL);
    // This is 2 to the power 32, whose lower half is all zeros. A version cut to 32 bits would
    // read as 0.
    EXPECT_EQ(doc.Version, 4294967296LL);
    EXPECT_EQ(doc.Element, 31);
    EXPECT_EQ(doc.Level, 2);
    EXPECT_EQ(doc.Note, "ملاحظة");
    EXPECT_EQ(doc.xJournal, -5000000000LL);
    EXPECT_EQ(doc.Department, 9);
    EXPECT_EQ(doc.TemplateName, "قالب العقود");

    // The key is 2 to the power 33 plus 1. Cut to 32 bits it would become 1 and find no row.
    const TArcVersionsRec version = ExpectFourWaysAgree<TArcVersionsRec>(tr, 8589934593LL);
    // The moment lies before 2000-01-01, the zero point of PostgreSQL timestamps, so the stored
    // count is negative and must still read back to the right second.
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", version.Date), "1999-12-31 00:00:01");
    EXPECT_EQ(version.Session, 1099511627777LL);

    const TDocTemplatesRec tmpl = ExpectFourWaysAgree<TDocTemplatesRec>(tr, 2147483647);
    EXPECT_EQ(tmpl.Name, "قالب");
    EXPECT_EQ(tmpl.DscGroup, 4);

    const TDcpItemsRec item = ExpectFourWaysAgree<TDcpItemsRec>(tr, 2147483647);
    EXPECT_EQ(item.Master, 2147483647);
    EXPECT_EQ(item.Number, 0);
    EXPECT_EQ(item.DocType, -1);
    EXPECT_EQ(item.Note, "") << "null reads as empty text";

    // The smallest 32-bit number serves as the key, so the lookup by key must carry the sign.
    const TArcStagesRec stage = ExpectFourWaysAgree<TArcStagesRec>(tr, -2147483648LL);
    EXPECT_EQ(stage.TypeFld, 3);
    EXPECT_TRUE(stage.IsFinal);
    EXPECT_EQ(stage.Color, 16777215);

    const TAcsSignsRec sign = ExpectFourWaysAgree<TAcsSignsRec>(tr, 77);
    // The two flags hold opposite values, so reading one in place of the other would show.
    EXPECT_FALSE(sign.IsDeny);
    EXPECT_TRUE(sign.IsApprove);

    const TDctStagesRec dts = ExpectFourWaysAgree<TDctStagesRec>(tr, 3);
    EXPECT_EQ(dts.TypeFld, 3);
    EXPECT_EQ(dts.Stage, 11);
    EXPECT_EQ(dts.Group, 4);

    const TDctRoutesRec route = ExpectFourWaysAgree<TDctRoutesRec>(tr, 2000000000);
    // The neighbouring numbers differ, 7 and 8, for the same reason: a swap of the two columns
    // cannot go unnoticed.
    EXPECT_EQ(route.User, 7);
    EXPECT_EQ(route.Users, 8);
    EXPECT_TRUE(route.IsUserDocs);
    EXPECT_TRUE(route.UseDepartment);

    const TDtrActionsRec action = ExpectFourWaysAgree<TDtrActionsRec>(tr, 2000000000);
    EXPECT_EQ(action.Action, 9007199254740993LL);
    EXPECT_EQ(action.ActionGuid, "{6F1C2A3E-9D4B-5E7A-8C21-0D3B4F5A6E70}");

    const TDocStageItemsRec step = ExpectFourWaysAgree<TDocStageItemsRec>(tr, 9007199254740995LL);
    EXPECT_EQ(step.RefID, 9007199254740993LL);
    EXPECT_EQ(step.PriorStage, 11);
    EXPECT_EQ(step.ESign, "ESIGN");
    EXPECT_EQ(step.EHash, "a1b2");
    EXPECT_EQ(step.DraName, "اعتماد");

    // The row holds no 1 in any column, so this call can agree only by way of the branch where a
    // lookup by key throws. The same goes for the locks below.
    const TMunCurrentStagesRec current = ExpectFourWaysAgree<TMunCurrentStagesRec>(tr, 1);
    EXPECT_EQ(current.Muniment, -1);
    EXPECT_EQ(current.ID, 9007199254740995LL);

    const TMunLocksRec lock = ExpectFourWaysAgree<TMunLocksRec>(tr, 1);
    EXPECT_EQ(lock.User, 2147483647);
    EXPECT_EQ(lock.Name, "وثيقة");
}

// Every record reads exactly its table's columns, in the order of its constant.
TEST(vqrElements, EveryRecordReadsTheColumnsOfItsTableInOrder) {
    // Three lists must agree for every table: what the record reads, what its constant names, and
    // what the database really has. A column added in one place alone fails here.
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    // Record comes from the record type and Constant from the header's array. Table is the name
    // looked up in the database catalogue.
    struct TCase {
        const char* Table;
        std::vector<std::string> Record;
        std::vector<std::string> Constant;
    };
    const TCase cases[] = {
        {TDocumentsRec::Table().TableName, TDocumentsRec::Table().ColumnNames(), ColumnNamesOf(sDocumentsFields)},
        {TArcVersionsRec::Table().TableName, TArcVersionsRec::Table().ColumnNames(), ColumnNamesOf(sArcVersionsFields)},
        {TDocTemplatesRec::Table().TableName, TDocTemplatesRec::Table().ColumnNames(),
         ColumnNamesOf(sDocTemplatesFields)},
        {TDcpItemsRec::Table().TableName, TDcpItemsRec::Table().ColumnNames(), ColumnNamesOf(sDcpItemsFields)},
        {TArcStagesRec::Table().TableName, TArcStagesRec::Table().ColumnNames(), ColumnNamesOf(sArcStagesFields)},
        {TAcsSignsRec::Table().TableName, TAcsSignsRec::Table().ColumnNames(), ColumnNamesOf(sAcsSignsFields)},
        {TDctStagesRec::Table().TableName, TDctStagesRec::Table().ColumnNames(), ColumnNamesOf(sDctStagesFields)},
        {TDctRoutesRec::Table().TableName, TDctRoutesRec::Table().ColumnNames(), ColumnNamesOf(sDctRoutesFields)},
        {TDtrActionsRec::Table().TableName, TDtrActionsRec::Table().ColumnNames(), ColumnNamesOf(sDtrActionsFields)},
        {TDocStageItemsRec::Table().TableName, TDocStageItemsRec::Table().ColumnNames(),
         ColumnNamesOf(sDocStageItemsFields)},
        {TMunCurrentStagesRec::Table().TableName, TMunCurrentStagesRec::Table().ColumnNames(),
         ColumnNamesOf(sMunCurrentStagesFields)},
        {TMunLocksRec::Table().TableName, TMunLocksRec::Table().ColumnNames(), ColumnNamesOf(sMunLocksFields)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Table);
        EXPECT_EQ(c.Record, c.Constant);
        // Joins the names in the form string_agg returns, such as A,B,C with no spaces, so one
        // comparison covers missing, extra and misplaced columns.
        std::string list;
        for (const std::string& column : c.Record)
            list += (list.empty() ? "" : ",") + column;
        EXPECT_EQ(Scalar(*connection, "select string_agg(column_name, ',' order by ordinal_position) from "
                                      "information_schema.columns where table_name = '" +
                                          std::string(c.Table) + "'"),
                  list);
    }
}

TEST(vqrElements, KeyZeroSendsNoQueryAndAMissingRowGivesAnEmptyRecord) {
    KV_REQUIRE_PG();
    TFilledDocs db;
    ASSERT_TRUE(db.Made);
    TkvcSQLTransaction& tr = *db.Transaction;
    // The record is filled first, so that the next assignment shows old values being replaced and
    // not merely an empty record staying empty.
    TDocumentsRec doc = TDocumentsRec::Create(tr, 9007199254740993LL);
    ASSERT_NE(doc, TDocumentsRec());
    // No row has the id 42. An absent row is not an error: it gives an empty record, whose UID()
    // is "0".
    doc = TDocumentsRec::Create(tr, 42);
    EXPECT_EQ(doc, TDocumentsRec()) << "no row clears a record that held data";
    EXPECT_EQ(doc.UID(), "0");
    EXPECT_EQ(TDocumentsRec::Create(), TDocumentsRec());

    // With the tables gone every query fails: key 0 still answers, so it sent none.
    std::unique_ptr<TprmPGConnection> other = db.Firm.Connect();
    // Dropped through a second connection. The cascade also removes what depends on the table,
    // such as foreign keys that would otherwise block the drop.
    other->Execute("drop table \"Documents\" cascade");
    other->Execute("drop table \"DocStageItems\" cascade");
    EXPECT_EQ(TDocumentsRec::Create(tr, 0), TDocumentsRec());
    EXPECT_EQ(TDocStageItemsRec::Create(tr, 0), TDocStageItemsRec());
    // This call comes last on the transaction, because PostgreSQL refuses further statements in a
    // transaction once one has failed.
    EXPECT_THROW((void)TDocumentsRec::Create(tr, 1), Exception) << "a real key queries, and its error propagates";

    // UID() is worked out from the ID field alone, so a record filled by hand has one without any
    // query.
    TDocumentsRec twelve;
    twelve.ID = 12;
    EXPECT_EQ(twelve.UID(), "12");
}

TEST(vqrElements, APartialSelectFillsItsColumnsOnly) {
    KV_REQUIRE_PG();
    TFilledDocs db;
    ASSERT_TRUE(db.Made);
    TkvcSQLTransaction& tr = *db.Transaction;
    // Besides two real columns the row carries a working field's name with the value 5 and an
    // extra text column. Neither may reach the record.
    std::unique_ptr<TkvcSQLCommand> row =
        SelectDocs(tr, "select \"DocName\", \"DocVersion\", 5 as \"_Tag\", 'extra' as \"ElmName\" from \"Documents\"");
    // The comparison covers the whole record, so a field filled by mistake fails it just as a
    // missing value does.
    TDocumentsRec expected;
    expected.Name = "عقد الإيجار 'الأول'";
    expected.Version = 4294967296LL;
    EXPECT_EQ(TDocumentsRec::Create(*row), expected) << "other columns and the working fields stay empty";

    // The note is selected under another column's name and must land in DraName, so the result's
    // names decide and not the source columns. PostgreSQL folds the unquoted alias to lower case,
    // and it must still match DstmID.
    row = SelectDocs(tr, "select \"DstmNote\" as \"DstmDraName\", \"DstmID\" as dstmid from \"DocStageItems\"");
    TDocStageItemsRec step;
    step.DraName = "ok";
    step.ID = 9007199254740995LL;
    EXPECT_EQ(TDocStageItemsRec::Create(*row), step) << "by name, ignoring case";

    // The text "7" must convert to the number 7, the null colour must read as 0, and _Hit must be
    // ignored although it is present.
    const std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(
        R"({"AcsName": "نهائية", "AcsIsFinal": true, "AcsColor": null, "AcsType": "7", "_Hit": 1})");
    TArcStagesRec stage;
    stage.Name = "نهائية";
    stage.IsFinal = true;
    stage.TypeFld = 7;
    EXPECT_EQ(TArcStagesRec::Create(json.get()), stage) << "missing and null keys read as empty";
}
