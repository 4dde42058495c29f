#include "framework/dbcontrols/tests/prmTableGridsTesting.h"

#include "base/db/tests/firebird/kvcFBTesting.h"

#include <gtest/gtest.h>

namespace {

using namespace prmtablegridtest;

const std::string ArabicName = "\xD9\x82\xD9\x84\xD9\x85 \xD8\xB1\xD8\xB5\xD8\xA7\xD8\xB5"; // قلم رصاص

using TFBRecordsGrid = TRecordsGridOf<TprmFBTableGrid>;

// The Firebird dialect with quoted names (as the Firebird scriptor writes
// them) while it lives.
struct TQuotedFB {
    TQuotedFB() : Old(prmSQL::Default_SQL_Engine()) { prmSQL::SetDefault_SQL_Engine(prmSQL::fbSQLEngine(true)); }
    ~TQuotedFB() { prmSQL::SetDefault_SQL_Engine(Old); }
    TSQLEngine Old;
};

// A new id comes from the generator (quoted, past 2^31) and becomes the
// row's tag; the table holds the rows, read back by a new grid.
TEST(TprmFBTableGrid, NewIdsComeFromTheGenerator) {
    tkForms::EnsureApplication();
    TQuotedFB dialect;
    kvctest::TFBFile file;
    file.Execute("create table \"Records\" (\"id\" bigint not null primary key, \"name\" varchar(80) "
                 "character set utf8 not null, \"qty\" numeric(18,4), \"note\" varchar(200))");
    file.Execute("create generator \"records_gen\"");
    file.Execute("set generator \"records_gen\" to 3000000000");
    file.Transaction->Commit();

    std::unique_ptr<TkvcSQLTransaction> transaction = file.Connection->CreateTransaction();
    TableSetup() = {transaction.get(), "Records", "records_gen", false};
    auto grid = rtl::New<TFBRecordsGrid>();
    grid->ReadGrid();
    EXPECT_EQ(grid->RowCount(), 0);
    grid->SetRow(0, ArabicName, 2);
    grid->SetCurRow(1);
    grid->SetRow(1, "ink", 3);
    grid->SetCurRow(0);
    EXPECT_EQ(grid->Tag(0), 3000000001LL);
    EXPECT_EQ(grid->Tag(1), 3000000002LL);
    EXPECT_FALSE(transaction->Active());

    auto again = rtl::New<TFBRecordsGrid>();
    again->ReadGrid();
    EXPECT_EQ(again->RowNames(), ArabicName + "|ink");
    EXPECT_EQ(again->Tag(1), 3000000002LL);
    EXPECT_EQ(again->QtyCol->ReadRowValue<Currency>(1), Currency(3));

    // A changed row is updated, a deleted one goes from the table.
    TBoxerScope boxes;
    again->SetRow(0, "pen", 1);
    again->SetCurRow(1);
    EXPECT_TRUE(again->DeleteRow(1));
    auto third = rtl::New<TFBRecordsGrid>();
    third->ReadGrid();
    EXPECT_EQ(third->RowNames(), "pen");
}

} // namespace
