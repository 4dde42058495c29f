/*
 * Checks TPGDataset on a live PostgreSQL database: fields derived from the result's columns, rows
 * read forwards and back, and nothing read once the dataset is closed. TSelect builds the chain
 * the server tests need, from connection to started transaction to dataset, and leaves opening to
 * the test. The type mapping is a static function and is checked without a server.
 */
#include "framework/dbcontrols/prmPGDataset.h"

#include "framework/database/prmPostgre.h"
#include "framework/database/tests/prmDBTesting.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

namespace {

// The dataset over a select of the test's own database.
struct TSelect {
    // Each step needs the one before it: the transaction is made by the connected connection, and
    // the dataset is given a plain pointer to the started transaction.
    explicit TSelect(const std::string& SQL) {
        Connection = rtl::New<TprmPGConnection>();
        Connection->SetHost(Db.Host());
        Connection->SetPort(std::to_string(Db.Port()));
        Connection->SetUserName(Db.User());
        Connection->SetResource(Db.Name());
        Connection->Connect();
        Transaction = Connection->CreateTransaction();
        Transaction->Start();
        Dataset = rtl::New<TPGDataset>();
        Dataset->SetTransaction(Transaction.get());
        Dataset->SelectSQL().SetText(SQL);
    }
    ~TSelect() { Dataset.reset(); }

    // Members are destroyed in reverse order, so this order keeps the transaction alive longer
    // than the dataset using it, and the database longer than the connection to it.
    kvtest::TestDatabase Db;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    std::unique_ptr<TPGDataset> Dataset;
};

} // namespace

TEST(TPGDataset, FieldsFollowTheColumnsAndReadEveryRowWhole) {
    KV_REQUIRE_PG();
    // The values sit at the edges: 3000000000 does not fit in 32 bits, the second row holds the
    // smallest int8 and int2, and the date is a leap day. The negative numbers are quoted because
    // :: binds tighter than the minus sign, so the bare digits would overflow before being
    // negated. Descending order puts the positive id first.
    TSelect select("select * from (values (3000000000::int8, 'مؤسسة النور'::varchar, 12.5::numeric, "
                   "date '2024-02-29', true, 7::int2), ('-9223372036854775808'::int8, 'Ali', null, null, false, "
                   "'-32768'::int2)) as t(id, name, amount, day, paid, n) order by id desc");
    select.Dataset->Open();
    EXPECT_EQ(select.Dataset->RecCount(), 2);
    const std::vector<TFieldDef>& defs = select.Dataset->FieldDefs();
    ASSERT_EQ(defs.size(), 6u);
    EXPECT_EQ(defs[0].Name, "id");
    EXPECT_EQ(defs[0].DataType, ftLargeint) << "64-bit, not cut to 32";
    EXPECT_EQ(defs[1].DataType, ftString);
    EXPECT_EQ(defs[2].DataType, ftFloat);
    EXPECT_EQ(defs[3].DataType, ftDate);
    EXPECT_EQ(defs[4].DataType, ftBoolean);
    EXPECT_EQ(defs[5].DataType, ftSmallint);
    // Field numbers count from 1, while the definitions above are indexed from 0.
    EXPECT_EQ(select.Dataset->FieldByName("id")->FieldNo(), 1) << "the first column is field 1";

    select.Dataset->First();
    EXPECT_EQ(select.Dataset->FieldByName("id")->Value().AsInt64(), 3000000000LL);
    EXPECT_EQ(select.Dataset->FieldByName("name")->AsString(), "مؤسسة النور");
    EXPECT_TRUE(select.Dataset->FieldByName("paid")->Value().AsBoolean());
    EXPECT_EQ(select.Dataset->FieldByName("amount")->Value().AsDouble(), 12.5);
    EXPECT_EQ(select.Dataset->FieldByName("day")->Value().AsDateTime().Value, rtl::EncodeDate(2024, 2, 29).Value);
    select.Dataset->Next();
    EXPECT_EQ(select.Dataset->FieldByName("id")->Value().AsInt64(), INT64_MIN);
    EXPECT_EQ(select.Dataset->FieldByName("name")->AsString(), "Ali");
    EXPECT_TRUE(select.Dataset->FieldByName("amount")->Value().IsNull());
    EXPECT_EQ(select.Dataset->FieldByName("n")->Value().AsInteger(), -32768);
    select.Dataset->Prior();
    EXPECT_EQ(select.Dataset->FieldByName("name")->AsString(), "مؤسسة النور") << "back on the first row";
}

TEST(TPGDataset, ServerTypesMapToFieldTypes) {
    struct TCase {
        unsigned Code;
        TFieldType Type;
    };
    // The codes are PostgreSQL's type OIDs: 20 is int8 and gives ftLargeint, 1700 is numeric and
    // gives ftFloat. 25, the type text, has no field type and must come out as ftUnknown.
    const TCase cases[] = {{16, ftBoolean},  {19, ftString},    {1042, ftString},   {1043, ftString},
                           {20, ftLargeint}, {21, ftSmallint},  {23, ftInteger},    {26, ftInteger},
                           {700, ftFloat},   {701, ftFloat},    {790, ftFloat},     {1700, ftFloat},
                           {1082, ftDate},   {1083, ftDateTime}, {1114, ftDateTime}, {25, ftUnknown}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(TPGDataset::FieldTypeOf(c.Code), c.Type);
    }
}

TEST(TPGDataset, AClosedDatasetReadsNothing) {
    KV_REQUIRE_PG();
    TSelect select("select 1 as a");
    select.Dataset->Open();
    TField* field = select.Dataset->FieldByName("a");
    Variant value;
    EXPECT_TRUE(select.Dataset->GetFieldData(field, value));
    EXPECT_EQ(value.AsInteger(), 1);
    select.Dataset->Close();
    // Clears the 1 read before, so the last check shows that the failed read put nothing into the
    // variable. The field pointer was taken while the dataset was open and is used again after
    // Close.
    value = Variant::Null();
    EXPECT_FALSE(select.Dataset->GetFieldData(field, value));
    EXPECT_TRUE(value.IsNull());
}
