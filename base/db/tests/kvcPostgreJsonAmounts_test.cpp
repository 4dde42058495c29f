// Amounts that arrive in JSON documents and go to the database: read from
// the document as Currency, bound to a numeric(19,4) column, read there by
// psql, read back by the engine and written into a document again, with
// every place kept, to the edges of Currency.

#include "base/db/kvcPostgre.h"
#include "base/db/tests/kvcPGTestConnection.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlCurrency.h"

#include "testing/kvRunTool.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TJsonAmount {
    const char* Json;    // as a document sends it
    const char* Stored;  // as psql shows the column
    const char* Written; // as the document is written again
};

const TJsonAmount kAmounts[] = {
    {"922337203685477.5807", "922337203685477.5807", "922337203685477.5807"},
    {"-922337203685477.5808", "-922337203685477.5808", "-922337203685477.5808"},
    {"99999999999999.9999", "99999999999999.9999", "99999999999999.9999"},
    {"-99999999999999.9999", "-99999999999999.9999", "-99999999999999.9999"},
    {"12345678901234.5678", "12345678901234.5678", "12345678901234.5678"},
    {"900719925474.0993", "900719925474.0993", "900719925474.0993"},
    {"0.0001", "0.0001", "0.0001"},
    {"-0.0001", "-0.0001", "-0.0001"},
    {"100.10", "100.1000", "100.1"},
    {"1.2345", "1.2345", "1.2345"},
    {"250", "250.0000", "250"},
};

std::unique_ptr<TkvcPGConnection> ConnectForAmounts(const kvtest::TestDatabase& Db) {
    auto connection = kvctest::NewConnection(Db);
    connection->Connect();
    return connection;
}

std::string AmountDocument(const std::string& Amount) {
    return "{\"amount\":" + Amount + "}";
}

} // namespace

TEST(TkvcPGJsonAmounts, AmountsGoFromJsonToNumericAndBackWithEveryPlace) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TkvcPGConnection> connection = ConnectForAmounts(db);
    connection->Execute("create table amounts (k integer primary key, amount numeric(19,4))");
    {
        std::unique_ptr<TkvcPGTransaction> transaction = connection->CreateTransaction();
        transaction->Start();
        std::unique_ptr<TkvcSQLCommand> insert = transaction->CreateCommand("insert into amounts values (?k, ?a)");
        for (size_t k = 0; k < std::size(kAmounts); ++k) {
            SCOPED_TRACE(kAmounts[k].Json);
            const std::unique_ptr<TDON_Value> document =
                kvDON::JsonParseValueString(AmountDocument(kAmounts[k].Json), {});
            kvFields::WriteAsInteger(insert->Param("k"), static_cast<Integer>(k));
            kvFields::WriteAsCurrency(insert->Param("a"), kvFields::ReadAsCurrency(document->FindItem("amount")));
            insert->Execute();
        }
        transaction->Commit();
    }

    int status = 0;
    const std::string shown = kvtest::RunTool(
        {"psql", db.ConnInfo(), "-X", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-c", "select amount from amounts order by k"},
        status);
    ASSERT_EQ(status, 0) << shown;
    std::istringstream lines(shown);
    for (const TJsonAmount& amount : kAmounts) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << shown;
        EXPECT_EQ(line, amount.Stored) << amount.Json;
    }

    std::unique_ptr<TkvcPGTransaction> transaction = connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> select = transaction->CreateCommand("select k, amount from amounts order by k");
    size_t rows = 0;
    while (select->Fetch()) {
        const auto k = static_cast<size_t>(kvFields::ReadAsInteger(select->Field("k")));
        ASSERT_LT(k, std::size(kAmounts));
        SCOPED_TRACE(kAmounts[k].Json);
        // Written into a document read from another amount, as an answer
        // that echoes a request is made.
        const std::unique_ptr<TDON_Value> answer = kvDON::JsonParseValueString(AmountDocument("0.5"), {});
        kvFields::WriteAsCurrency(answer->FindItem("amount"), kvFields::ReadAsCurrency(select->Field("amount")));
        EXPECT_EQ(kvDON::JsonSaveString(answer.get(), TSerializerOptions{sroCompact}),
                  AmountDocument(kAmounts[k].Written));
        ++rows;
    }
    EXPECT_EQ(rows, std::size(kAmounts));
}
