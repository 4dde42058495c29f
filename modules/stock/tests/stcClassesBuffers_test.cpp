// The side rows of bill lines: how serials, taxes, descriptor values and
// automatic-production items are collected, and, on a firm database of the
// test PostgreSQL, that each buffer stores its rows in one bound statement,
// texts exactly as given.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesBuffers.h"
#include "modules/stock/tests/stcFirmDatabase.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlRtti.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

Currency BuffersMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// A firm with the taxes 8 and 9 and bill 5 with its lines 0 and 1.
struct TBuffersFirm : stctest::TStockFirm {
    TBuffersFirm() {
        // A constructor cannot hold a gtest ASSERT, so a database that was not made leaves the
        // firm empty here, and each test asserts Made before it uses the firm.
        if (!Made) return;
        Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxName\", \"MtxRate\") values (8, -1, "
            "'ضريبة المخرجات', 15), (9, 1, 'ضريبة المدخلات', 15)");
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (5, '2024-03-02')");
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\") values (5, 0, '2024-03-02'), (5, "
            "1, '2024-03-02')");
    }
    // Runs the buffer's statement in a transaction of its own, committed.
    template <typename TBuffer> void Write(const TBuffer& vBuffer, Int64 vBill) {
        // If WriteData throws, Commit is not reached and the exception goes on to the test.
        std::unique_ptr<TkvcSQLTransaction> transaction = Connection->CreateTransaction();
        transaction->Start();
        vBuffer.WriteData(*transaction, vBill);
        transaction->Commit();
    }
};

} // namespace

TEST(stcClassesBuffers, SerialsAreIndexedWithinTheirLine) {
    TBtmSerialsBuffer serials;
    serials.RegisterSerial(0, "A", 0);
    serials.RegisterSerial(0, "B", 77);
    serials.RegisterSerial(1, "C", 0);
    // An empty serial adds nothing but a new line still restarts the index.
    serials.RegisterSerial(2, "", 0);
    serials.RegisterSerial(0, "D", 0);
    ASSERT_EQ(serials.Count(), 4);
    const Integer indexes[] = {0, 1, 0, 0};
    for (Integer i = 0; i < 4; ++i)
        EXPECT_EQ(serials.Items(i)->FIndex, indexes[i]) << i;
    // A serial id of 0 means no id and is written as the word null; any other id, here 77, is
    // written in digits.
    EXPECT_EQ(serials.Items(0)->SerNumberStr(), "null");
    EXPECT_EQ(serials.Items(1)->SerNumberStr(), "77");
}

TEST(stcClassesBuffers, TaxTotalsAddAbsoluteAmountsAndLineTotalsSignedOnes) {
    TBtmTaxesBuffer taxes;
    taxes.RegisterTax(0, 8, Currency(5), Currency(5));
    taxes.RegisterTax(1, 8, Currency(5), Currency(-5));
    taxes.RegisterTax(1, 9, Currency(10), BuffersMoney("2.5"));
    // A zero amount is kept.
    taxes.RegisterTax(2, 9, Currency(10), Currency());
    EXPECT_EQ(taxes.Count(), 4);
    // Tax 8 has 5 and -5, which add up to 10 as absolute amounts. Tax id 0 asks for all taxes: 5 +
    // 5 + 2.5 + 0 = 12.5. A tax that was not registered totals zero.
    EXPECT_EQ(taxes.TaxTotal(8), Currency(10));
    EXPECT_EQ(taxes.TaxTotal(0), BuffersMoney("12.5"));
    EXPECT_EQ(taxes.TaxTotal(3), Currency());
    EXPECT_EQ(taxes.NumberTotal(-1), BuffersMoney("2.5"));
    EXPECT_EQ(taxes.NumberTotal(1), BuffersMoney("-2.5"));
    EXPECT_EQ(taxes.NumberTotal(0), Currency(5));
}

TEST(stcClassesBuffers, DescriptorDefaultsAreLeftOutAndDatesReadAsIsoText) {
    TBtmDescriptorsBuffer descriptors;
    EXPECT_EQ(descriptors.DscdGuid(), "BilItems");
    // Zero, false, the empty text and the empty TValue each count as the default of their type and
    // add no row.
    descriptors.RegisterDescriptor(0, 1, TValue::From(Integer{0}));
    descriptors.RegisterDescriptor(0, 2, TValue::From(0.0));
    descriptors.RegisterDescriptor(0, 3, TValue::From(false));
    descriptors.RegisterDescriptor(0, 4, TValue::From(std::string()));
    descriptors.RegisterDescriptor(0, 5, TValue());
    EXPECT_EQ(descriptors.Count(), 0);
    // The date travels as a floating-point number; the date type info attached to it is what makes
    // it read as 2024-03-05 and not as a day count.
    descriptors.RegisterDescriptor(0, 6, TValue::FromFloat(rtl::DateTypeInfo(), rtl::EncodeDate(2024, 3, 5)));
    descriptors.RegisterDescriptor(1, 7, TValue::From(Integer{42}));
    descriptors.RegisterDescriptor(1, 8, TValue::From(std::string("أحمر")));
    ASSERT_EQ(descriptors.Count(), 3);
    EXPECT_EQ(descriptors.Items(0)->FValue, "2024-03-05");
    EXPECT_EQ(descriptors.Items(1)->FValue, "42");
    EXPECT_EQ(descriptors.Items(2)->FValue, "أحمر");
}

TEST(stcClassesBuffers, NothingIsSentForNoItemsOrBillZero) {
    KV_REQUIRE_PG();
    TBuffersFirm firm;
    ASSERT_TRUE(firm.Made);
    TBtmTaxesBuffer taxes;
    EXPECT_EQ(taxes.GetAsSQL(5), "");
    // With no rows there is no statement object at all, so a caller must check for nullptr.
    // WriteData copes with this itself, as the next line shows.
    EXPECT_EQ(taxes.CreateSQLScriptBuffer(5), nullptr);
    firm.Write(taxes, 5);
    taxes.RegisterTax(0, 8, Currency(15), Currency(15));
    EXPECT_EQ(taxes.GetAsSQL(0), "");
    firm.Write(taxes, 0);
    EXPECT_EQ(firm.Sql("select count(*) from \"BtmTaxes\""), "0");
    // The text names the table and binds its values: none of them is in it.
    const std::string sql = taxes.GetAsSQL(5);
    EXPECT_NE(sql.find("insert into \"BtmTaxes\"(\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", "
                       "\"BtxTaxValue\")"),
              std::string::npos)
        << sql;
    // Rate and value are both 15, so a text without 15 shows that they are passed beside the
    // statement.
    EXPECT_EQ(sql.find("15"), std::string::npos) << sql;
}

TEST(stcClassesBuffers, EachBufferStoresItsRowsInOneStatementTextsUnchanged) {
    KV_REQUIRE_PG();
    TBuffersFirm firm;
    ASSERT_TRUE(firm.Made);

    TBtmTaxesBuffer taxes;
    taxes.RegisterTax(0, 8, BuffersMoney("15"), BuffersMoney("-922337203685.4775"));
    taxes.RegisterTax(1, 9, BuffersMoney("0.0001"), BuffersMoney("0.0017"));
    const std::unique_ptr<TStcBoundRows> rows = taxes.CreateSQLScriptBuffer(5);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->RowCount(), 2);
    firm.Write(taxes, 5);
    EXPECT_EQ(firm.Sql("select string_agg(concat_ws('|', \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", "
                       "\"BtxTaxValue\"), ';' order by \"BtxNumber\") from \"BtmTaxes\" where \"BtxMaster\" = 5"),
              "0|8|15.0000|-922337203685.4775;1|9|0.0001|0.0017");

    TBtmSerialsBuffer serials;
    // Quotes, a backslash, a comma and a closing bracket would each end a literal or a list
    // element if the text were pasted into the statement.
    const std::string quoted = "O'Hara\\\"x\", 1); drop table \"Bills\"; --";
    serials.RegisterSerial(0, quoted, 0);
    // The id is 2^53 + 1, the first whole number a double cannot hold; a detour through floating
    // point would store it as 9007199254740992.
    serials.RegisterSerial(0, "SN-٠٠١", 9007199254740993LL);
    serials.RegisterSerial(1, "{NULL}", 0);
    firm.Write(serials, 5);
    // concat_ws skips nulls, so without coalesce a null id would drop out of the text instead of
    // showing as null.
    EXPECT_EQ(firm.Sql("select string_agg(concat_ws('|', \"BtsNumber\", \"BtsIndex\", \"BtsSerial\", "
                       "coalesce(\"BtsSerialID\"::text, 'null')), ';' order by \"BtsNumber\", \"BtsIndex\") from "
                       "\"BtmSerials\" where \"BtsMaster\" = 5"),
              "0|0|" + quoted + "|null;0|1|SN-٠٠١|9007199254740993;1|0|{NULL}|null");

    TBtmDescriptorsBuffer descriptors;
    descriptors.RegisterDescriptor(0, 3, TValue::From(std::string("L'وسط")));
    descriptors.RegisterDescriptor(1, 4, TValue::FromFloat(rtl::DateTypeInfo(), rtl::EncodeDate(2024, 3, 5)));
    firm.Write(descriptors, 5);
    EXPECT_EQ(firm.Sql("select string_agg(concat_ws('|', \"DscdGuid\", \"DscdNumber\", \"DscdDescriptor\", "
                       "\"DscdValue\"), ';' order by \"DscdNumber\") from \"DscData\" where \"DscdID\" = 5"),
              "BilItems|0|3|L'وسط;BilItems|1|4|2024-03-05");

    TAutoProdsBuffer prods;
    prods.RegisterAutoProd(1, 0, 0, 0, 0, 0, 0, BuffersMoney("2.5"), Currency(1), BuffersMoney("12.3456"), Currency(15),
                           BuffersMoney("4.6296"), Currency(), Currency(), Currency(), Currency(),
                           rtl::EncodeDate(2024, 3, 2));
    // The last argument, date 0, is stored as null. The discount is 2.5% of 3, which is 0.075.
    prods.RegisterAutoProd(1, 0, 0, 0, 0, 0, 0, Currency(-1), Currency(1), Currency(3), Currency(), Currency(),
                           BuffersMoney("2.5"), BuffersMoney("0.075"), Currency(), Currency(), 0);
    firm.Write(prods, 5);
    EXPECT_EQ(firm.Sql("select string_agg(concat_ws('|', \"BapNumber\", \"BapIndex\", coalesce(\"BapElement\"::text, "
                       "'null'), coalesce(\"BapDate\"::date::text, 'null'), \"BapQnt\", \"BapPrice\", \"BapTax\", "
                       "\"BapDiscountRate\", \"BapDiscount\", coalesce(\"BapLink\"::text, 'null')), ';' order by "
                       "\"BapIndex\") from \"BtmAutoProd\" where \"BapMaster\" = 5"),
              "1|0|null|2024-03-02|2.5000|12.3456|4.6296|0|0.0000|null;1|1|null|null|-1.0000|3.0000|0.0000|2.5|"
              "0.0750|null");
}

TEST(stcClassesBuffers, AFailingStatementPropagatesAndStoresNothing) {
    KV_REQUIRE_PG();
    TBuffersFirm firm;
    ASSERT_TRUE(firm.Made);
    TBtmSerialsBuffer serials;
    serials.RegisterSerial(0, "A", 0);
    // Line 9 of bill 5 does not exist.
    serials.RegisterSerial(9, "B", 0);
    std::unique_ptr<TkvcSQLTransaction> transaction = firm.Connection->CreateTransaction();
    transaction->Start();
    // WriteData passes the database error on and leaves the transaction to its caller. PostgreSQL
    // refuses further commands in a failed transaction, so the rollback has to come before the
    // count.
    EXPECT_ANY_THROW(serials.WriteData(*transaction, 5));
    transaction->Rollback();
    EXPECT_EQ(firm.Sql("select count(*) from \"BtmSerials\""), "0");
}
