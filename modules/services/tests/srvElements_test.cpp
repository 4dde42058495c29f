// The five services records over a firm database made with the services
// schema: each reads exactly its table's columns in order, one row gives the
// same record from a select by key, a command's row and the row's JSON, each
// column lands in its own field at the edges of its type, key 0 sends no
// query, and the JSON and bag conversions.
#include "modules/services/srvElements.h"
#include "modules/services/tests/srvFirmDatabase.h"

#include "framework/objects/prmClasses.h"
#include "framework/params/pmpClasses.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using srvtest::TServicesFirm;

// Carries the record types only as template arguments and is never instantiated. Each visits them
// in the order listed, so a test written once as a templated lambda runs for every type in the
// list.
template <typename... TRecs> struct TSrvRecordList {
    // The visitor takes no function argument from which a type could be deduced, so each type is
    // passed as an explicit template argument. The comma fold makes the calls run from left to
    // right.
    template <typename F> static void Each(F&& Visit) { (Visit.template operator()<TRecs>(), ...); }
};
using TAllServicesRecords =
    TSrvRecordList<TServicesRec, TSrvDescriptorsRec, TSrvAccExpenseRec, TSrvBillsRec, TSbilAccExpenseRec>;

// Holds only when both expressions compile for T.
template <typename T>
concept SrvKeyedRecord = requires(TkvcSQLTransaction& Transaction, const T& Record) {
    // Nothing in a requires expression is evaluated, so key 1 never reaches a database.
    T::Create(Transaction, Int64(1));
    Record.UID();
};
static_assert(SrvKeyedRecord<TServicesRec> && SrvKeyedRecord<TSrvBillsRec>);
static_assert(!SrvKeyedRecord<TSrvDescriptorsRec> && !SrvKeyedRecord<TSrvAccExpenseRec> &&
                  !SrvKeyedRecord<TSbilAccExpenseRec>,
              "a detail table gives its record neither UID nor the constructor by key");

// Reads money from text, so an expected amount such as 0.0001 never passes through a double. The
// invariant settings keep the point as the decimal separator whatever the machine's locale.
Currency SrvElmMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// The record of the command's first row for the statement.
template <typename TRec> TRec SrvRowOf(TkvcSQLTransaction& vTransaction, const std::string& vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(vSQL);
    // EXPECT and not ASSERT, because a fatal assertion can only return from a function that
    // returns void.
    EXPECT_TRUE(command->Execute(true));
    return TRec::Create(*command);
}

// The record of the row's JSON object (row_to_json).
template <typename TRec> TRec SrvJsonOf(TServicesFirm& vFirm, const std::string& vFrom) {
    // vFrom is pasted in as it stands, so a caller quotes a mixed-case table name itself. The
    // subselect's column names become the names in the JSON object.
    const std::string text = vFirm.Sql("select row_to_json(t)::text from (select * from " + vFrom + ") t");
    const std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(text);
    return TRec::Create(json.get());
}

} // namespace

TEST(srvElements, EveryRecordReadsItsTablesColumnsInOrder) {
    KV_REQUIRE_PG();
    TServicesFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // Counts the visits: if the list were empty, the comparisons inside the lambda would pass
    // without having run.
    size_t records = 0;
    TAllServicesRecords::Each([&]<typename TRec>() {
        const std::string table = TRec::Table().TableName;
        SCOPED_TRACE(table);
        std::string names;
        for (const std::string& name : TRec::Table().ColumnNames())
            names += (names.empty() ? "" : ",") + name;
        // Both sides are one comma-joined string, so a missing, an extra or a swapped column fails
        // the comparison. The table name is matched in its exact letter case.
        EXPECT_EQ(names, firm.Sql("select string_agg(column_name, ',' order by ordinal_position) from "
                                  "information_schema.columns where table_name = '" +
                                  table + "'"));
        ++records;
    });
    EXPECT_EQ(records, 5u);
    // The arrays hold the columns each table adds.
    EXPECT_EQ(sServicesFields.front(), "SrvAccount");
    // The sizes are pinned, so adding a column to one of these arrays means changing its number
    // here too.
    EXPECT_EQ(sServicesFields.size(), 11u);
    EXPECT_EQ(sSrvBillsFields.front(), "SbilID");
    EXPECT_EQ(sSrvBillsFields.size(), 32u);
    EXPECT_EQ(sSbilAccExpenseFields.size(), 9u);
    // References: ids naming another row, whatever the letter case.
    EXPECT_TRUE(TSrvBillsRec::IsReference("SbilAccount"));
    EXPECT_TRUE(TSrvBillsRec::IsReference("sbiljournal"));
    EXPECT_FALSE(TSrvBillsRec::IsReference("SbilQnt"));
    // The bill's own key names the bill itself and no other row, so it is not a reference.
    EXPECT_FALSE(TSrvBillsRec::IsReference("SbilID"));
    EXPECT_TRUE(TServicesRec::IsReference("SrvAccTax"));
    EXPECT_TRUE(TSbilAccExpenseRec::IsReference("SlaeMaster"));
}

// One bill at the edges of its types: a 64-bit key and journal, money at
// both ends of its range, Arabic text, a rate of four places.
TEST(srvElements, ABillReadsAlikeByKeyFromACommandAndFromJSON) {
    KV_REQUIRE_PG();
    TServicesFirm firm;
    ASSERT_TRUE(firm.Made);
    // The largest 32-bit integer as an account id; the service and the bill below both name it.
    firm.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (2147483647, 'حساب أخير')");
    firm.Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"SrvAccount\", \"SrvDirection\", "
             "\"SrvPrice\", \"SrvIsQntPrices\", \"SrvClass\", \"SrvxxxDepartment\") values (31, 'خدمة "
             "التوصيل السريع إلى المناطق البعيدة خارج المدينة', 'S-031', 2147483647, -1, 0.0001, true, -7, "
             "1099511627777)");
    // After setval the next number drawn is one higher, so the bill inserted below gets
    // 1099511627777, which is 2^40 + 1 and does not fit in 32 bits. Both sequences must be moved
    // before that insert.
    firm.Sql("select setval('seqsbilid', 1099511627776)");
    firm.Sql("select setval('seqjurid', 4398046511104)");
    // The statement leaves out the key, the journal, the session and the creation date, so the
    // values checked for them below are filled in by the database.
    const std::string id = firm.Sql(
        "insert into \"SrvBills\" (\"SbilMuniment\", \"SbilAccount\", \"SbilService\", \"SbilDate\", \"SbilCur\", "
        "\"SbilEqu\", \"SbilRefID\", \"SbilQnt\", \"SbilPrice\", \"SbilDiscount\", \"SbilTotal\", \"SbilDoc\", "
        "\"SbilNote\", \"SbilTag\") values (null, 2147483647, 31, '2024-02-29 13:45:00', null, 3.7512, "
        "-9223372036854775807, 1.5, 922337203685477.5807, -922337203685477.5808, 0.0001, 'ع-17/2024', 'ملاحظة "
        "\"مقتبسة\" بالعربية', 9223372036854775807) returning \"SbilID\"");
    // Fatal, because the reads below look the bill up by this number.
    ASSERT_EQ(id, "1099511627777");
    std::unique_ptr<TkvcSQLTransaction> transaction = firm.Connection->CreateTransaction();

    const TSrvBillsRec byKey = TSrvBillsRec::Create(*transaction, 1099511627777LL);
    EXPECT_EQ(byKey.ID, 1099511627777LL);
    EXPECT_EQ(byKey.UID(), "1099511627777");
    // The exact journal number is not fixed by the insert. A value above 2^42, where the sequence
    // was set, shows that all 64 bits arrive.
    EXPECT_GT(byKey.Journal, 4398046511104LL);
    EXPECT_EQ(byKey.Muniment, 0) << "none reads as 0";
    EXPECT_EQ(byKey.Account, 2147483647);
    EXPECT_EQ(byKey.Service, 31);
    EXPECT_EQ(byKey.Date, rtl::EncodeDateTime(2024, 2, 29, 13, 45, 0, 0));
    // The firm keeps its session number as text, hence the conversion.
    EXPECT_EQ(byKey.Session, std::stoll(firm.Session));
    EXPECT_EQ(byKey.Cur, 0);
    EXPECT_EQ(byKey.Equ, 3.7512);
    EXPECT_EQ(byKey.RefID, -9223372036854775807LL);
    EXPECT_EQ(byKey.Qnt, SrvElmMoney("1.5"));
    // At this size neighbouring doubles are 0.125 apart, so the last digits, .5807, survive only
    // if the amount never passes through one.
    EXPECT_EQ(byKey.Price, Currency::MaxValue());
    EXPECT_EQ(byKey.Discount, Currency::MinValue());
    EXPECT_EQ(byKey.Total, SrvElmMoney("0.0001"));
    EXPECT_EQ(byKey.Doc, "ع-17/2024");
    EXPECT_EQ(byKey.Note, "ملاحظة \"مقتبسة\" بالعربية");
    EXPECT_EQ(byKey.Tag, 9223372036854775807LL);
    // The moment of creation cannot be known beforehand, so it is only checked to be set.
    EXPECT_NE(byKey.CreateDate.Value, 0);

    // The table holds this one bill, so the statement needs no condition to find it. The
    // comparison is between whole records.
    const TSrvBillsRec fromCommand = SrvRowOf<TSrvBillsRec>(*transaction, "select * from \"SrvBills\"");
    EXPECT_EQ(fromCommand, byKey);
    TSrvBillsRec fromJson = SrvJsonOf<TSrvBillsRec>(firm, "\"SrvBills\"");
    fromJson.CreateDate = byKey.CreateDate; // JSON keeps the microseconds the record drops
    EXPECT_EQ(fromJson, byKey);

    const TServicesRec service = TServicesRec::Create(*transaction, 31);
    EXPECT_EQ(service.UID(), "31");
    // ClassName is the name Services and not a value of the row; the SrvClass column, stored as
    // -7, lands in ClassFld below.
    EXPECT_EQ(service.ClassName, "Services");
    EXPECT_EQ(service.Code, "S-031");
    EXPECT_EQ(service.Name, "خدمة التوصيل السريع إلى المناطق البعيدة خارج المدينة");
    EXPECT_EQ(service.Account, 2147483647);
    EXPECT_EQ(service.Direction, -1);
    EXPECT_EQ(service.Price, SrvElmMoney("0.0001"));
    EXPECT_TRUE(service.IsQntPrices);
    EXPECT_EQ(service.ClassFld, -7);
    EXPECT_EQ(service.xxxDepartment, 1099511627777LL);
    EXPECT_EQ(SrvRowOf<TServicesRec>(*transaction, "select * from \"Services\""), service);

    // A partial select fills its columns only.
    const TSrvBillsRec partial =
        SrvRowOf<TSrvBillsRec>(*transaction, "select \"SbilNote\", \"SbilTotal\" from \"SrvBills\"");
    EXPECT_EQ(partial.Note, byKey.Note);
    EXPECT_EQ(partial.Total, byKey.Total);
    // The key was not among the selected columns, so it keeps its default of 0.
    EXPECT_EQ(partial.ID, 0);

    // One past the only bill's key: an unknown key gives a default record and does not throw.
    EXPECT_EQ(TSrvBillsRec::Create(*transaction, 1099511627778LL), TSrvBillsRec()) << "no such bill";
    EXPECT_EQ(TServicesRec::Create(*transaction, 32), TServicesRec());

    // Key 0 sends nothing: with the tables gone it still answers.
    transaction.reset();
    // The stock views over the services go with them.
    firm.Run("drop table \"SbilAccExpense\", \"SrvBills\", \"SrvAccExpense\", \"SrvDescriptors\", "
             "\"Services\" cascade");
    // PostgreSQL holds a transaction's read locks on tables until it ends, which is why the
    // earlier one is released before the drop and a new one is opened here.
    std::unique_ptr<TkvcSQLTransaction> after = firm.Connection->CreateTransaction();
    EXPECT_EQ(TSrvBillsRec::Create(*after, 0), TSrvBillsRec());
    EXPECT_EQ(TSrvBillsRec::Create(*after, 0).UID(), "0");
    EXPECT_EQ(TServicesRec::Create(*after, 0), TServicesRec());
    // The counterpart of the zero keys: key 31 does need the query, and with the table gone it
    // throws. This shows that the answers above came without one.
    EXPECT_ANY_THROW(TServicesRec::Create(*after, 31));
}

TEST(srvElements, JSONAndBagsFillTheirColumnsOnly) {
    // The id is 2^53 + 1, the first whole number a double cannot hold, and would turn into
    // 9007199254740992 on the way through one. The unknown member is passed over without an error.
    const std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(
        "{\"SbilID\": 9007199254740993, \"SbilEqu\": 3.756789, \"SbilTotal\": 922337203685477.5807, "
        "\"sbilnote\": \"نص\", \"SbilMuniment\": null, \"SbilUnknown\": 5, \"SbilTag\": \"12\"}");
    TSrvBillsRec bill = TSrvBillsRec::Create(json.get());
    EXPECT_EQ(bill.ID, 9007199254740993LL) << "64-bit integers are read by their text";
    // Rounded and not cut off: 3.756789 becomes 3.7568, where cutting would give 3.7567.
    EXPECT_EQ(bill.Equ, 3.7568) << "a rate from JSON keeps four places";
    EXPECT_EQ(bill.Total, Currency::MaxValue());
    EXPECT_EQ(bill.Note, "نص") << "names ignore ASCII case";
    EXPECT_EQ(bill.Muniment, 0);
    // Set by hand so that Clear meets more than the fields the JSON filled.
    bill._Tag = 5;
    bill.Clear();
    EXPECT_EQ(bill, TSrvBillsRec());
    EXPECT_EQ(TSrvBillsRec::Create(true), TSrvBillsRec());

    TManagedParams params;
    // The bag's values are all text and are converted to the type of the field they land in. This
    // id is above the 32-bit range.
    params.AppendPair("SlaeMaster", "5000000001");
    // Written in lower case to show that names in a bag ignore case as well.
    params.AppendPair("slaenumber", "3");
    params.AppendPair("SlaeTotal", "-12.3456");
    params.AppendPair("SlaeNote", "توزيع");
    TSbilAccExpenseRec line = TSbilAccExpenseRec::Create(params);
    EXPECT_EQ(line.Master, 5000000001LL);
    EXPECT_EQ(line.Number, 3);
    EXPECT_EQ(line.Total, SrvElmMoney("-12.3456"));
    EXPECT_EQ(line.Note, "توزيع");
    // The bag has no such entry, so the field keeps its default.
    EXPECT_EQ(line.Account, 0);
    EXPECT_EQ(line._Hit, 0);
    EXPECT_EQ(line._Data, nullptr);
}
