// The data-sync schema project (resource/datasync.psq) merged after the core,
// accounting, stock and the other projects into a firm database: its tables,
// views and routines, a second run that changes nothing, the keys and session
// ids the database gives, 0 references stored as null, the staging keys that
// keep a point's document from being staged twice, the views the posting
// and the bookings read, and the rebuild of a firm of the previous version.
#include "modules/datasync/records/dasConsts.h"
#include "modules/datasync/tests/dasFirmDatabase.h"

#include "framework/database/PGScriptor.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using dastest::TSyncFirm;

const char* const kSyncTables[] = {
    "DasSessions",   "DasBarcodes",      "TrvPoses",          "TrvPoints",     "TrvSessions", "TrvBills",
    "ShbItems",      "ShbPayments",      "VqePoses",          "VqposRules",    "VqposUsers",  "VqposSessions",
    "VqposTables",   "CtblGroups",       "VqposPayMuniments", "CpmnGroups",    "VqposBills",  "CpblItems",
    "VqposPayments", "VqposAccDelivers", "VqposBookings",     "CbokResources", "AldPoses",    "AldBills",
    "AdbItems",      "AldCashiers",      "CasPoses",          "CspPayments",   "CasFiles",    "CasBills",
    "CasPayments",   "VqposAccInfo",     "VqposAccMatPrices", "VqposOffers",   "CmatGroups",  "VqposMatPrinters",
    "VqposModifiers", "TrvSubMaterials", "TrvGroupsColors",   "TrvUsers",      "TrvBanks",    "TrvOffers",
    "ShofItems",      "TrvAccounts",     "MobileDevices"};

const vqetest::TSchemaObject kSyncObjects[] = {
    {"v", "viewDasBarcodes"},   {"v", "viewActiveBarcodes"},    {"v", "viewDasBarcodesSource"}, {"v", "viewVqposBills"},
    {"v", "viewVqposBookings"}, {"f", "procupdatedasbarcodes"}, {"f", "fndasjsonrows"},     {"v", "viewVqposAccInfo"},
    {"v", "viewEinvDscData"},   {"i", "idxvqposbillspending"},
};

std::string ColumnType(TSyncFirm& vFirm, const std::string& vTable, const std::string& vColumn) {
    return vFirm.Sql("select format_type(atttypid, atttypmod) from pg_attribute where attrelid = '\"" + vTable +
                     "\"'::regclass and attname = '" + vColumn + "'");
}

// The error text of a statement that fails, "" when it runs.
std::string Refusal(TSyncFirm& vFirm, const std::string& vSQL) {
    try {
        vFirm.Run(vSQL);
    } catch (const Exception& e) {
        return e.Message().empty() ? "failed" : e.Message();
    }
    return {};
}

// Marks the firm as made by data-sync version vVersion and runs the rebuild
// the client runs on such a firm: the scriptor finds that it needs one,
// rebuilds it and then finds nothing left to do. The firm's connection is
// made anew; false when the rebuild failed.
bool Rebuilt(TSyncFirm& vFirm, int vVersion) {
    vFirm.Run("update \"Guids\" set \"GudVersion\" = " + std::to_string(vVersion) +
              " where \"GudClassGuid\" = 'Database' and \"GudName\" = 'Syncdesk'");
    vFirm.Connection.reset();
    std::unique_ptr<TPGScriptor> scriptor = vFirm.Firm.Scriptor(vFirm.Resources);
    EXPECT_EQ(scriptor->Check(vFirm.Firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});
    if (!scriptor->AutoDB(vFirm.Firm.Name, true)) return false;
    EXPECT_TRUE(scriptor->Check(vFirm.Firm.Name)->State().Empty());
    vFirm.Connection = vFirm.Firm.Connect();
    return true;
}

} // namespace

TEST(dasSchema, TheProjectIsMergedAfterTheStockAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    TSyncFirm firm(false);
    ASSERT_TRUE(firm.Made);
    for (const char* table : kSyncTables) {
        SCOPED_TRACE(table);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"r", table}));
    }
    for (const vqetest::TSchemaObject& object : kSyncObjects) {
        SCOPED_TRACE(object.Name);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, object));
    }
    EXPECT_NE(firm.Sql("select string_agg(\"GudName\", ',' order by \"GudName\") from \"Guids\" where "
                       "\"GudClassGuid\" = 'Database'")
                  .find("Stockwell,Storefront,Syncdesk"),
              std::string::npos)
        << "merged after the stock (40) and the store (55)";
    struct TTypeCase {
        const char* Table;
        const char* Column;
        const char* Type;
    };
    const TTypeCase types[] = {
        {"VqposBills", "CpblMuniment", "integer"},
        {"TrvBills", "ShbKind", "integer"},
        {"CtblGroups", "CtbgItems", "integer[]"},
        {"CpmnGroups", "CpngItems", "integer[]"},
        {"VqposBills", "CpblPaid", "numeric(18,4)"},
        {"VqposBills", "CpblEqu", "numeric"},
        {"VqposBills", "CpblTotal", "numeric(18,4)"},
        {"TrvSessions", "ShsID", "bigint"},
        {"CasFiles", "CsflOID", "bigint"},
        {"ShbItems", "SbtmSize", "double precision"},
        {"DasBarcodes", "DbarID", "integer"},
        {"VqposOffers", "CofrID", "bigint"},
        {"CmatGroups", "CmtgItems", "integer[]"},
        {"VqposModifiers", "CmodiQnt", "numeric(18,4)"},
        {"TrvOffers", "ShofID", "bigint"},
        {"ShofItems", "SftmMaster", "bigint"},
        {"TrvUsers", "ShusLimitDiscount", "numeric(19,4)"},
        {"TrvBanks", "ElmName", "character varying(250)"},
    };
    for (const TTypeCase& type : types) {
        SCOPED_TRACE(std::string(type.Table) + "." + type.Column);
        EXPECT_EQ(ColumnType(firm, type.Table, type.Column), type.Type);
    }
    firm.ExpectCurrentAndASecondRunChangesNothing();
}

// A firm of the previous version (6) kept a staged bill's paid amount and
// rate as doubles. The rebuild the client runs on such a firm keeps every
// staged row and carries each value as the decimal its double shows: a paid
// amount at the column's four places (what a double never held, the last
// decimals of 24000000000000.0003, it cannot give back), one just under the
// column's top without rounding past it, and a rate as its shortest text.
// From then on the amounts are exact.
TEST(dasSchema, AnOlderFirmsStagedPaidAmountsAndRatesAreCarriedAsTheDecimalsTheirDoublesShow) {
    KV_REQUIRE_PG();
    TSyncFirm firm(false);
    ASSERT_TRUE(firm.Made);
    const std::string rows = "select string_agg(concat_ws('|', \"CpblRefID\", \"CpblPaid\", \"CpblEqu\"), ' ' order "
                             "by \"CpblRefID\") from \"VqposBills\"";
    {
        // What the previous version made: both columns doubles. The view on
        // the table goes first (a rebuild makes every view anew).
        firm.Run("drop view \"viewVqposBills\" cascade");
        firm.Run("alter table \"VqposBills\" alter column \"CpblPaid\" type double precision, alter column "
                 "\"CpblEqu\" type double precision");
        firm.Run("insert into \"VqposBills\" (\"CpblPos\", \"CpblRefID\", \"CpblMuniment\", \"CpblPaid\", "
                 "\"CpblEqu\") values (3, 1, 11, 24000000000000.0003, 3.7515), (3, 2, 11, 0.0001, 0.1::float8 + "
                 "0.2::float8), (3, 3, 11, 99999999999999.98, 1)");
        const std::string version = firm.Sql("select \"GudVersion\" from \"Guids\" where \"GudClassGuid\" = "
                                             "'Database' and \"GudName\" = 'Syncdesk'");
        ASSERT_EQ(version, "8");
        EXPECT_EQ(firm.Sql(rows), "1|24000000000000|3.7515 2|0.0001|0.30000000000000004 3|99999999999999.98|1")
            << "what the doubles show";
    }
    ASSERT_TRUE(Rebuilt(firm, 6));
    EXPECT_EQ(ColumnType(firm, "VqposBills", "CpblPaid"), "numeric(18,4)");
    EXPECT_EQ(ColumnType(firm, "VqposBills", "CpblEqu"), "numeric");
    EXPECT_EQ(firm.Sql(rows),
              "1|24000000000000.0000|3.7515 2|0.0001|0.30000000000000004 3|99999999999999.9800|1");
    firm.Run("insert into \"VqposBills\" (\"CpblPos\", \"CpblRefID\", \"CpblMuniment\", \"CpblPaid\", "
             "\"CpblEqu\") values (3, 4, 11, 24000000000000.0003, 3.7515)");
    EXPECT_EQ(firm.Sql("select concat_ws('|', \"CpblPaid\", \"CpblEqu\") from \"viewVqposBills\" where "
                       "\"CpblRefID\" = 4"),
              "24000000000000.0003|3.7515")
        << "exact from now on, and the posting's view is there again";
}

// A firm of the previous version (7) found its staged bills waiting for the
// posting by reading every staged row, and fixed every row a stamp wrote.
// Its rebuild keeps the staged rows and gives the table its index of the rows
// not posted yet; zeros are still stored as null.
TEST(dasSchema, AFirmOfThePreviousVersionGetsTheIndexOfTheStagedBillsNotPostedYet) {
    KV_REQUIRE_PG();
    TSyncFirm firm(false);
    ASSERT_TRUE(firm.Made);
    const std::string rows = "select string_agg(concat_ws('|', \"CpblRefID\", coalesce(\"CpblBilID\"::text, 'null'), "
                             "coalesce(\"CpblUser\"::text, 'null')), ' ' order by \"CpblRefID\") from \"VqposBills\"";
    {
        // What version 7 made: no such index, the defaults fixed on every write.
        firm.Run("drop index idxvqposbillspending");
        firm.Run("create or replace trigger atrgFixVqposBillsDefaultsBIU before insert or update on \"VqposBills\" "
                 "for each row execute procedure fnFixVqposBillsDefaults()");
        firm.Run("insert into \"VqposBills\" (\"CpblPos\", \"CpblRefID\", \"CpblMuniment\", \"CpblUser\", "
                 "\"CpblBilID\") values (3, 1, 1, 0, null), (3, 2, 1, 7, 9007199254740993)");
    }
    ASSERT_TRUE(Rebuilt(firm, 7));
    EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"i", "idxvqposbillspending"}));
    EXPECT_EQ(firm.Sql(rows), "1|null|null 2|9007199254740993|7");
    firm.Run("update \"VqposBills\" set \"CpblUser\" = 0, \"CpblBilID\" = 0 where \"CpblRefID\" = 2");
    EXPECT_EQ(firm.Sql(rows), "1|null|null 2|null|null") << "a zero an update writes is stored as null";
}

TEST(dasSchema, ASessionRowOfDefaultsTakesItsKeyTheLogInSessionAndTheTime) {
    KV_REQUIRE_PG();
    TSyncFirm firm;
    ASSERT_TRUE(firm.Made);
    ASSERT_NE(firm.Session, "");
    for (const char* table : {"VqposSessions", "TrvSessions", "DasSessions"}) {
        SCOPED_TRACE(table);
        const std::string prefix = table == std::string("VqposSessions") ? "Cpss"
                                   : table == std::string("TrvSessions") ? "Shs"
                                                                         : "Dass";
        const std::string first =
            firm.Sql("insert into \"" + std::string(table) + "\" default values returning \"" + prefix + "ID\"");
        const std::string second =
            firm.Sql("insert into \"" + std::string(table) + "\" default values returning \"" + prefix + "ID\"");
        EXPECT_EQ(std::stoll(second), std::stoll(first) + 1);
        EXPECT_EQ(
            firm.Sql("select \"" + prefix + "Session\" from \"" + table + "\" where \"" + prefix + "ID\" = " + first),
            firm.Session);
        EXPECT_EQ(firm.Sql("select count(*) from \"" + std::string(table) + "\" where \"" + prefix +
                           "CreateDate\" > now() - interval '1 hour'"),
                  "2");
    }
    EXPECT_EQ(firm.Sql("insert into \"VqposBookings\" (\"CbokName\") values ('حفل') returning (\"CbokSession\" = " +
                       firm.Session + " and \"CbokCreateDate\" is not null)::text"),
              "true");
}

TEST(dasSchema, AReferenceWrittenAsZeroIsStoredAsNullSoTheRowWaitsForItsDocument) {
    KV_REQUIRE_PG();
    TSyncFirm firm;
    ASSERT_TRUE(firm.Made);
    const std::string bill = firm.Sql(
        "insert into \"VqposBills\" (\"CpblPos\", \"CpblRefID\", \"CpblUser\", \"CpblAccount\", \"CpblSession\", "
        "\"CpblBilID\", \"CpblPayID\", \"CpblMuniment\") values (3, 41, 0, 0, 0, 0, 0, 1) returning \"CpblID\"");
    EXPECT_EQ(firm.Sql("select count(*) from \"VqposBills\" where \"CpblID\" = " + bill +
                       " and \"CpblUser\" is null and \"CpblAccount\" is null and \"CpblSession\" is null and "
                       "\"CpblBilID\" is null and \"CpblPayID\" is null"),
              "1");
    firm.Run("insert into \"TrvBills\" (\"ShbPos\", \"ShbRefID\", \"ShbBilID\", \"ShbWarehouse\") values (0, 5, 0, 0)");
    EXPECT_EQ(firm.Sql("select count(*) from \"TrvBills\" where \"ShbPos\" is null and \"ShbBilID\" is null and "
                       "\"ShbWarehouse\" is null"),
              "1");
    firm.Run("insert into \"VqePoses\" (\"VqposName\", \"VqposWarehouse\") values ('فرع الملز', 0)");
    EXPECT_EQ(firm.Sql("select \"VqposParent\" || '/' || coalesce(\"VqposWarehouse\"::text, 'null') from "
                       "\"VqePoses\""),
              "0/null")
        << "a main point's parent is 0, which the look-up of main points asks for";
}

// What a stamp or a screen writes into a staged bill: a zero reference is
// stored as null, a document's id (a 64-bit one too) as written, and a flag
// written as null takes its default.
TEST(dasSchema, AStagedBillKeepsTheDocumentsAWriteGivesItAndAZeroAsNull) {
    KV_REQUIRE_PG();
    TSyncFirm firm;
    ASSERT_TRUE(firm.Made);
    const std::string bill = firm.Sql(
        "insert into \"VqposBills\" (\"CpblPos\", \"CpblRefID\", \"CpblUser\", \"CpblSession\", \"CpblMuniment\", "
        "\"CpblNote\") values (3, 42, 7, 9, 1, 'فاتورة نقطة البيع الرئيسية في فرع الملز') returning \"CpblID\"");
    struct TCase {
        const char* Column;
        const char* Written;
        const char* Stored;
    };
    const TCase cases[] = {
        {"CpblBilID", "9007199254740993", "9007199254740993"},
        {"CpblBilID", "0", "null"},
        {"CpblPayID", "9223372036854775807", "9223372036854775807"},
        {"CpblPayID", "0", "null"},
        {"CpblUser", "0", "null"},
        {"CpblAccount", "0", "null"},
        {"CpblDealer", "0", "null"},
        {"CpblBranch", "0", "null"},
        {"CpblTable", "0", "null"},
        {"CpblSubAccount", "0", "null"},
        {"CpblDealerUser", "0", "null"},
        {"CpblWarehouse", "0", "null"},
        {"CpblSession", "0", "null"},
        {"CpblSession", "12", "12"},
        {"CpblEUploaded", "null", "false"},
        {"CpblEIsStandard", "null", "false"},
        {"CpblEUploaded", "true", "true"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Column) + " = " + c.Written);
        firm.Run("update \"VqposBills\" set \"" + std::string(c.Column) + "\" = " + c.Written +
                 " where \"CpblID\" = " + bill);
        EXPECT_EQ(firm.Sql("select coalesce(\"" + std::string(c.Column) +
                           "\"::text, 'null') from \"VqposBills\" where "
                           "\"CpblID\" = " +
                           bill),
                  c.Stored);
    }
    EXPECT_EQ(firm.Sql("select \"CpblRefID\" || ' ' || \"CpblNote\" from \"VqposBills\" where \"CpblID\" = " + bill),
              "42 فاتورة نقطة البيع الرئيسية في فرع الملز");
}

TEST(dasSchema, APointsDocumentIsStagedOnceAndAFileImportedOnce) {
    KV_REQUIRE_PG();
    TSyncFirm firm;
    ASSERT_TRUE(firm.Made);
    struct TStagingCase {
        const char* Name;
        const char* Insert; // one row; run twice, the second must be refused
        const char* Other;  // the same but for one key column: staged beside it
    };
    const TStagingCase cases[] = {
        {"own POS bill", "insert into \"VqposBills\" (\"CpblPos\", \"CpblRefID\") values (3, 1099511627777)",
         "insert into \"VqposBills\" (\"CpblPos\", \"CpblRefID\") values (4, 1099511627777)"},
        {"outside POS entry", "insert into \"TrvBills\" (\"ShbPos\", \"ShbRefID\") values (2, 77)",
         "insert into \"TrvBills\" (\"ShbPos\", \"ShbRefID\") values (2, 78)"},
        {"Aldelo order", "insert into \"AldBills\" (\"AdbPos\", \"AdbRefID\") values (1, 9)",
         "insert into \"AldBills\" (\"AdbPos\", \"AdbRefID\") values (2, 9)"},
        {"Aldelo cashier session", "insert into \"AldCashiers\" (\"AdcPos\", \"AdcRefID\") values (1, 9)",
         "insert into \"AldCashiers\" (\"AdcPos\", \"AdcRefID\") values (1, 10)"},
        {"outside POS till", "insert into \"TrvPoints\" (\"ShptPos\", \"ShptPoint\", \"ShptName\") values (2, 1, 'ك1')",
         "insert into \"TrvPoints\" (\"ShptPos\", \"ShptPoint\", \"ShptName\") values (3, 1, 'ك1')"},
        {"register file",
         "insert into \"CasFiles\" (\"CsflName\", \"CsflMD5\") values ('Z001', 'd41d8cd98f00b204e9800998ecf8427e')",
         "insert into \"CasFiles\" (\"CsflName\", \"CsflMD5\") values ('Z001', '0cc175b9c0f1b6a831c399e269772661')"},
        {"synchronised barcode",
         "insert into \"DasBarcodes\" (\"DbarElement\", \"DbarBarcode\") values (3, '6281000000017')",
         "insert into \"DasBarcodes\" (\"DbarElement\", \"DbarBarcode\") values (4, '6281000000017')"},
    };
    for (const TStagingCase& staging : cases) {
        SCOPED_TRACE(staging.Name);
        EXPECT_EQ(Refusal(firm, staging.Insert), "");
        EXPECT_NE(Refusal(firm, staging.Insert), "") << "a second copy is refused";
        EXPECT_EQ(Refusal(firm, staging.Other), "");
    }
    EXPECT_EQ(firm.Sql("select count(*) from \"VqposBills\""), "2");
}

TEST(dasSchema, TheDetailRowsOfAStagedBillGoWithIt) {
    KV_REQUIRE_PG();
    TSyncFirm firm;
    ASSERT_TRUE(firm.Made);
    const std::string bill =
        firm.Sql("insert into \"VqposBills\" (\"CpblPos\", \"CpblRefID\") values (3, 1) returning \"CpblID\"");
    firm.Run("insert into \"CpblItems\" (\"CbltmMaster\", \"CbltmNumber\", \"CbltmQnt\") values (" + bill +
             ", 0, 2), (" + bill + ", 1, 3)");
    firm.Run("insert into \"VqposPayments\" (\"CpayMaster\", \"CpayNumber\", \"CpayValue\") values (" + bill +
             ", 0, 230)");
    EXPECT_NE(Refusal(firm, "insert into \"CpblItems\" (\"CbltmMaster\", \"CbltmNumber\") values (" + bill + ", 1)"),
              "")
        << "a line is its bill and its position";
    EXPECT_NE(Refusal(firm, "insert into \"CpblItems\" (\"CbltmMaster\", \"CbltmNumber\") values (424242, 0)"), "")
        << "a line names a staged bill";
    firm.Run("delete from \"VqposBills\" where \"CpblID\" = " + bill);
    EXPECT_EQ(firm.Sql("select (select count(*) from \"CpblItems\") + (select count(*) from \"VqposPayments\")"), "0");
}

TEST(dasSchema, TheStagedBillsCarryTheDayOfTheirPointAndTheBookingsTheirResourcesItemCount) {
    KV_REQUIRE_PG();
    TSyncFirm firm;
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposHourShift\") values (3, 'فرع الملز', 3), "
             "(4, 'فرع العليا', 0)");
    firm.Run("insert into \"VqposBills\" (\"CpblPos\", \"CpblRefID\", \"CpblDate\") values (3, 1, '2026-12-31 "
             "02:30'), (3, 2, '2026-12-31 03:00'), (4, 1, '2026-12-31 00:10'), (9, 1, '2026-12-31 23:59')");
    EXPECT_EQ(firm.Sql("select string_agg(\"CpblPos\" || ':' || \"CpblRefID\" || '=' || \"CpblBilDate\", ' ' order by "
                       "\"CpblPos\", \"CpblRefID\") from \"viewVqposBills\""),
              "3:1=2026-12-30 3:2=2026-12-31 4:1=2026-12-31 9:1=2026-12-31")
        << "a point's day starts its hour shift after midnight";

    firm.Run("insert into \"CbokResources\" (\"CkrsID\", \"CkrsCode\", \"CkrsName\", \"CkrsItems\") values (1, 'H1', "
             "'القاعة الكبرى', '{\"name\": \"Items\", \"count\": 3, \"rows\": [{\"index\": \"0\", \"cells\": []}, "
             "{\"index\": \"1\", \"cells\": []}, {\"index\": \"2\", \"cells\": []}]}'), (2, 'H2', 'بلا بنود', "
             "'not json')");
    firm.Run(
        "insert into \"VqposBookings\" (\"CbokID\", \"CbokName\", \"CbokResource\") values (1099511627777, 'زفاف', "
        "1), (2, 'اجتماع', 2), (3, 'بلا مورد', 0)");
    EXPECT_EQ(firm.Sql("select string_agg(\"CbokID\" || ':' || coalesce(\"CkrsName\", '-') || ':' || "
                       "coalesce(\"CkrsCount\"::text, '-'), ' ' order by \"CbokID\") from \"viewVqposBookings\""),
              "2:بلا بنود:0 3:-:0 1099511627777:القاعة الكبرى:3");
}
