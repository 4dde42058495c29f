// The mobile survey's customers imported from a real SQLite file (made with
// sqlite3) into a firm database's MobCustomers.

#include "modules/store/stfImportMobile.h"
#include "modules/store/tests/stfFirmDatabase.h"

#include "base/db/kvcSQL.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A survey file made by sqlite3 from the statements.
std::string MakeSurvey(const kvtest::TempDir& vDir, const std::string& vName, const std::string& vStatements) {
    const std::string path = vDir.File(vName);
    int status = 0;
    kvtest::RunTool({"sqlite3", path}, vStatements, status);
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns a string.
    EXPECT_EQ(status, 0) << vStatements;
    return path;
}

// SQLite does not enforce these column types: the boolean column also takes texts such as 'yes',
// and a text date can hold anything. The last test depends on both.
const char* const kManualRecords =
    "create table ManualRecords (ID integer primary key, ClientName text, Phone text, CreateDate text, "
    "Latitude real, Longitude real, WorkField text, Supervisor text, Note text, Interested boolean);\n";

std::string Customers(stftest::TStoreFirm& vFirm) {
    // concat_ws leaves out nulls, which would shift the fields after them, so columns that may be
    // null are coalesced. Region and dealer print "null" to tell a missing value from an empty
    // one.
    return vFirm.Sql("select string_agg(concat_ws('|', \"ElmName\", \"McustPhone\", \"ElmLocation\", "
                     "to_char(\"ElmCreateDate\", 'YYYY-MM-DD'), coalesce(\"McustJob\", ''), "
                     "coalesce(\"McustSupervisor\", ''), coalesce(\"McustNote\", ''), "
                     "\"McustInterested\", coalesce(\"McustRegion\"::text, 'null'), "
                     "coalesce(\"McustAccDealer\"::text, 'null')), E'\\n' order by \"ElmID\") from \"MobCustomers\"");
}

} // namespace

TEST(stfImportMobile, OneCustomerAPhoneAndASecondNameTakesItsPhone) {
    KV_REQUIRE_PG();
    stftest::TStoreFirm firm;
    ASSERT_TRUE(firm.Made);
    kvtest::TempDir dir;
    // Row 2 repeats the phone of row 1 and is dropped whole, so the first row's place, note and
    // interest stay. Row 3 repeats the name under another phone and is stored as name_phone.
    const std::string survey = MakeSurvey(
        dir, "survey.db",
        std::string(kManualRecords) +
            "insert into ManualRecords values (1, 'محمد الحربي', '0551234567', '2026-12-31', 24.7136, 46.6753, "
            "'تجارة', 'سالم', 'يريد عرضاً', 1);\n"
            "insert into ManualRecords values (2, 'آخر', '0551234567', '2026-12-30', 21.5, 39.2, 'x', 'y', 'z', 0);\n"
            "insert into ManualRecords values (3, 'محمد الحربي', '0559876543', '2027-01-01', 26.4207, 50.0888, "
            "'صناعة', 'سالم', '', 0);\n");
    // The import works inside the caller's transaction: the caller starts it and commits it, and
    // the rows are looked at after the commit.
    std::unique_ptr<TkvcSQLTransaction> tr = firm.Connection->CreateTransaction();
    tr->Start();
    // Region 0 and dealer 0 mean none and are stored as null.
    stfImportMobile::ImportMobileCustomers(*tr, survey, 0, 0);
    tr->Commit();
    EXPECT_EQ(Customers(firm),
              "محمد الحربي|0551234567|24.7136,46.6753|2026-12-31|تجارة|سالم|يريد عرضاً|t|null|null\n"
              "محمد الحربي_0559876543|0559876543|26.4207,50.0888|2027-01-01|صناعة|سالم||f|null|null");
}

TEST(stfImportMobile, TheRegionAndDealerGivenAreStored) {
    KV_REQUIRE_PG();
    stftest::TStoreFirm firm;
    ASSERT_TRUE(firm.Made);
    kvtest::TempDir dir;
    const std::string survey =
        MakeSurvey(dir, "survey.db",
                   std::string(kManualRecords) +
                       "insert into ManualRecords values (1, '0', '0500000001', '2026-02-28', 0, 0, '', '', '', 0);\n"
                       "insert into ManualRecords values (2, '0', '0500000002', '2027-01-01', 0, 0, '', '', '', 0);\n");
    std::unique_ptr<TkvcSQLTransaction> tr = firm.Connection->CreateTransaction();
    tr->Start();
    // 2147483647 is the largest 32-bit integer, so the dealer's id must pass without loss. The
    // survey's coordinates 0 and 0 are real numbers and give the location "0,0", not a missing
    // one.
    stfImportMobile::ImportMobileCustomers(*tr, survey, 4, 2147483647);
    tr->Commit();
    EXPECT_EQ(Customers(firm), "0|0500000001|0,0|2026-02-28||||f|4|2147483647\n0|0500000002|0,0|2027-01-01||||f|4|2147483647")
        << "a name \"0\" is never made unique";
}

TEST(stfImportMobile, AFileWithoutManualRecordsRaisesAndEarlierRowsStayInTheTransaction) {
    KV_REQUIRE_PG();
    stftest::TStoreFirm firm;
    ASSERT_TRUE(firm.Made);
    kvtest::TempDir dir;
    const std::string good = MakeSurvey(
        dir, "good.db",
        std::string(kManualRecords) +
            "insert into ManualRecords values (1, 'علي', '0551111111', '2026-06-01', 1, 2, '', '', '', 1);\n");
    const std::string other = MakeSurvey(dir, "other.db", "create table Other (ID integer);\n");
    std::unique_ptr<TkvcSQLTransaction> tr = firm.Connection->CreateTransaction();
    tr->Start();
    // This import has to succeed first, so that there is a row the two failures below could
    // destroy.
    stfImportMobile::ImportMobileCustomers(*tr, good, 0, 0);
    // PostgreSQL refuses to commit a transaction in which a statement failed. The row found at the
    // end therefore also shows that these errors arise without breaking the firm's transaction.
    EXPECT_ANY_THROW(stfImportMobile::ImportMobileCustomers(*tr, other, 0, 0));
    EXPECT_ANY_THROW(stfImportMobile::ImportMobileCustomers(*tr, dir.File("missing.db"), 0, 0));
    // SQLite by default creates a file it is asked to open and does not find, so the import must
    // open the survey without that.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.db"))) << "a missing file is not made";
    tr->Commit();
    EXPECT_EQ(firm.Sql("select string_agg(\"ElmName\" || '/' || \"McustPhone\", ',') from \"MobCustomers\""),
              "علي/0551111111");
}

TEST(stfImportMobile, ARowOfABadDateOrInterestIsRefusedNamingItsRowAndColumnAndAMissingLocationIsNull) {
    KV_REQUIRE_PG();
    stftest::TStoreFirm firm;
    ASSERT_TRUE(firm.Made);
    kvtest::TempDir dir;
    // Rows 2, 3 and 5 are bad and the others good. Row 3 has the right form, but February has no
    // day 30. Interest is given as 'yes', 1, 'نعم' and 'No', so words count as well as numbers.
    const std::string survey = MakeSurvey(
        dir, "survey.db",
        std::string(kManualRecords) +
            "insert into ManualRecords values (1, 'نورة', '0501', '2026-12-31', 24.7, 46.6, '', '', '', 'yes');\n"
            "insert into ManualRecords values (2, 'سارة', '0502', '31/12/2026', 24.7, 46.6, '', '', '', 1);\n"
            "insert into ManualRecords values (3, 'هند', '0503', '2026-02-30', 24.7, 46.6, '', '', '', 1);\n"
            "insert into ManualRecords values (4, 'ريم', '0504', '2026-12-30 08:15', null, null, '', '', '', 'نعم');\n"
            "insert into ManualRecords values (5, 'لمى', '0505', '2026-12-29', 24.7, null, '', '', '', 'maybe');\n"
            "insert into ManualRecords values (6, 'دانة', '0506', '', 24.7, null, '', '', '', 'No');\n");
    std::unique_ptr<TkvcSQLTransaction> tr = firm.Connection->CreateTransaction();
    tr->Start();
    // Bad rows do not raise: they come back as messages in file order, and the good rows around
    // them are still stored.
    const std::vector<std::string> refused = stfImportMobile::ImportMobileCustomers(*tr, survey, 0, 0);
    tr->Commit();
    // Row 5 also lacks a longitude, yet its message names just the interest; a missing coordinate
    // is no reason to refuse a row.
    EXPECT_EQ(refused, (std::vector<std::string>{
                           "Row 2, column CreateDate: \"31/12/2026\" is no date (yyyy-mm-dd)",
                           "Row 3, column CreateDate: \"2026-02-30\" is no date (yyyy-mm-dd)",
                           "Row 5, column Interested: \"maybe\" is neither yes nor no"}));
    // A date without a time is stored as midnight, and a given time is kept. Customer 0506 is left
    // out because its date is the moment of the import and can't be compared with a fixed text.
    EXPECT_EQ(firm.Sql("select string_agg(concat_ws('|', \"ElmName\", coalesce(\"ElmLocation\", 'null'), "
                       "to_char(\"ElmCreateDate\", 'YYYY-MM-DD HH24:MI'), \"McustInterested\"), E'\\n' order by "
                       "\"McustPhone\") from \"MobCustomers\" where \"McustPhone\" <> '0506'"),
              "نورة|24.7,46.6|2026-12-31 00:00|t\n"
              "ريم|null|2026-12-30 08:15|t");
    // Row 6 has an empty date, which is accepted where a malformed one is refused, and a latitude
    // of 24.7 without a longitude, which is stored as no location.
    EXPECT_EQ(firm.Sql("select concat_ws('|', coalesce(\"ElmLocation\", 'null'), \"McustInterested\", "
                       "\"ElmCreateDate\" is not null) from \"MobCustomers\" where \"McustPhone\" = '0506'"),
              "null|f|t")
        << "no date is the time of the import; half a location is none";
}
