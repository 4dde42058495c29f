// The services schema project (resource/services.psq) merged after the core,
// documents, agenda and accounting projects into a firm database: its
// tables, a second run that changes nothing, services as elements, bills
// inserted with their journals numbered in their kind, journals that follow
// the bill, references of 0 held as none, 64-bit bill keys, and what goes
// with a bill and with a service.
#include "modules/services/tests/srvFirmDatabase.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using srvtest::TServicesFirm;

// The names are in mixed case because the project quotes them. PostgreSQL folds unquoted names to
// lower case, which is why the sequence and the function in the first test are looked up as
// seqsbilid and fnsrvbillsnewjournal.
const char* const kServicesTables[] = {"Services", "SrvDescriptors", "SrvAccExpense", "SrvBills", "SbilAccExpense"};

// A services firm with the accounts 901 (customer) and 902 (revenue), the
// service 31 on them and the service-bill kind 41.
struct TFilledServices : TServicesFirm {
    // Run throws when a statement is refused, so nothing is run on a firm that was not made. The
    // test's own check of Made then reports the failure instead of an exception from the
    // constructor.
    TFilledServices() {
        if (!Made) return;
        // The accounts go in before the service, since SrvAccount 902 has to name an account that
        // exists.
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (901, 'شركة الأفق للتجارة'), (902, "
            "'إيرادات الصيانة')");
        Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", \"SrvPrice\") "
            "values (31, 'صيانة المكيفات المركزية', 902, 1, 150)");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (41, 'فاتورة خدمة', 'srvBill')");
    }
    // A bill of kind 41 for account 901 of service 31; returns its SbilID.
    std::string NewBill(const std::string& vNumber = "", const std::string& vNote = "تركيب وحدة") {
        // The insert leaves SbilJournal out, so each call also tests the making of a journal. An
        // empty vNumber is sent as null and takes the next number of the kind. vNote and vNumber
        // are pasted between single quotes as they are, so neither may contain a quote. The total
        // of 300 is the quantity 2 at the price 150.
        return Sql("insert into \"SrvBills\" (\"SbilMuniment\", \"SbilMunNumber\", \"SbilAccount\", \"SbilService\", "
                   "\"SbilDate\", \"SbilQnt\", \"SbilPrice\", \"SbilTotal\", \"SbilNote\") values (41, " +
                   (vNumber.empty() ? std::string("null") : "'" + vNumber + "'") +
                   ", 901, 31, '2026-12-01', 2, 150, 300, '" + vNote + "') returning \"SbilID\"");
    }
};

} // namespace

TEST(ServicesSchema, TheProjectIsMergedAfterTheOthersAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    // The plain firm is enough here: the test looks at schema objects alone and needs none of the
    // rows that TFilledServices adds.
    TServicesFirm firm(false);
    ASSERT_TRUE(firm.Made);
    for (const char* table : kServicesTables) {
        SCOPED_TRACE(table);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"r", table}));
    }
    EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"S", "seqsbilid"}));
    EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"f", "fnsrvbillsnewjournal"}));
    firm.ExpectCurrentAndASecondRunChangesNothing();
}

TEST(ServicesSchema, AServiceIsAnElementOfItsOwnClass) {
    KV_REQUIRE_PG();
    TFilledServices firm;
    ASSERT_TRUE(firm.Made);
    // Neither the key nor the class name is given. The key comes back from the insert, and the row
    // is then read through Elements, which shows that an insert into Services alone also makes the
    // element and marks it with its class.
    const std::string id = firm.Sql("insert into \"Services\" (\"ElmName\") values ('تنظيف') returning \"ElmID\"");
    EXPECT_EQ(firm.Sql("select \"ElmClassName\" || ':' || \"ElmName\" from \"Elements\" where \"ElmID\" = " + id),
              "Services:تنظيف");
    // In PostgreSQL a null operand makes the whole concatenation null, so the expected text also
    // proves that none of the three columns starts as null. A boolean joined to text reads
    // "false", not the "f" it gives when selected alone.
    EXPECT_EQ(firm.Sql("select \"SrvDirection\" || '/' || \"SrvPrice\" || '/' || \"SrvIsQntPrices\" from "
                       "\"Services\" where \"ElmID\" = " +
                       id),
              "0/0.0000/false")
        << "a service starts with no direction, no price and no quantity prices";
    // References of 0 are held as none, so a service need not name an account.
    firm.Run("update \"Services\" set \"SrvAccount\" = 0, \"SrvAccTax\" = 0 where \"ElmID\" = " + id);
    // Both conditions stand in one query, so a count of 1 needs both references to be null. A
    // count of 0 would mean that at least one of them kept a value.
    EXPECT_EQ(firm.Sql("select count(*) from \"Services\" where \"SrvAccount\" is null and \"SrvAccTax\" is null "
                       "and \"ElmID\" = " +
                       id),
              "1");
    // This is the counterpart of the update above: 0 is turned into none, but any other key must
    // belong to an account.
    EXPECT_THROW(firm.Run("update \"Services\" set \"SrvAccount\" = 999999 where \"ElmID\" = " + id), Exception)
        << "an account no row has is refused";
}

// An insert without a journal makes the bill's journal, numbered in the
// kind's counter when the bill brings no number, and returns it with the key.
TEST(ServicesSchema, ABillInsertedWithoutAJournalGetsOneNumberedInItsKind) {
    KV_REQUIRE_PG();
    TFilledServices firm;
    ASSERT_TRUE(firm.Made);
    const std::string first = firm.NewBill();
    const std::string second = firm.NewBill();
    // The order of the four inserts matters. The first two take 1 and 2 from the counter, the
    // typed 70 moves the counter forward, and the last one must therefore get 71 and not 3.
    const std::string typed = firm.NewBill("70");
    const std::string after = firm.NewBill();
    struct TCase {
        std::string Bill;
        const char* Number;
    };
    const TCase cases[] = {{first, "1"}, {second, "2"}, {typed, "70"}, {after, "71"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Bill);
        // The link is tested from both ends: the join follows SbilJournal to the journal, and
        // JurRefID must lead back to the same bill. The number is read from both rows, so a number
        // drawn for the journal but not written to the bill would fail. to_char keeps the expected
        // date independent of the server's date style.
        EXPECT_EQ(firm.Sql("select j.\"JurMuniment\" || '|' || j.\"JurRefID\" || '|' || j.\"JurElement\" || '|' || "
                           "j.\"JurMunNumber\" || '|' || b.\"SbilMunNumber\" || '|' || j.\"JurNote\" || '|' || "
                           "to_char(j.\"JurDate\", 'YYYY-MM-DD') from \"SrvBills\" b join \"Journals\" j on "
                           "j.\"JurID\" = b.\"SbilJournal\" where b.\"SbilID\" = " +
                           c.Bill),
                  "41|" + c.Bill + "|901|" + c.Number + "|" + c.Number + "|تركيب وحدة|2026-12-01");
    }
    // A comparison selected alone comes back as "t". The bill was inserted without a session or
    // creation date, so both were filled in by the database.
    EXPECT_EQ(firm.Sql("select \"SbilSession\" = " + firm.Session +
                       " and \"SbilCreateDate\" is not null from \"SrvBills\" where \"SbilID\" = " + first),
              "t");
    // PostgreSQL's RETURNING gives the row as the insert stored it, so the journal key must
    // already be in the row at that moment. A key written to the bill by a later update would not
    // be seen here.
    const std::string journal =
        firm.Sql("insert into \"SrvBills\" (\"SbilMuniment\", \"SbilAccount\", \"SbilDate\") values (41, 901, "
                 "'2026-12-02') returning \"SbilJournal\"");
    EXPECT_NE(journal, "") << "the insert returns the journal it made";

    // The journal follows the bill's kind, date, account and note.
    firm.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (903, 'مؤسسة النور')");
    // The new account 903 is inserted first so that the bill can refer to it. The update leaves
    // out the number, and the check below expects it to be 1 still, on the same journal.
    firm.Run("update \"SrvBills\" set \"SbilAccount\" = 903, \"SbilNote\" = 'صيانة دورية', \"SbilDate\" = "
             "'2026-12-05' where \"SbilID\" = " +
             first);
    EXPECT_EQ(firm.Sql("select j.\"JurElement\" || '|' || j.\"JurNote\" || '|' || to_char(j.\"JurDate\", "
                       "'YYYY-MM-DD') || '|' || j.\"JurMunNumber\" from \"SrvBills\" b join \"Journals\" j on "
                       "j.\"JurID\" = b.\"SbilJournal\" where b.\"SbilID\" = " +
                       first),
              "903|صيانة دورية|2026-12-05|1");
}

TEST(ServicesSchema, BillReferencesOfZeroAreNoneAndKeysAre64Bit) {
    KV_REQUIRE_PG();
    TFilledServices firm;
    ASSERT_TRUE(firm.Made);
    // The two-argument setval marks the value as used, so the next key drawn is 5000000001. That
    // is beyond 4294967295, the largest unsigned 32-bit number, so a key cut to 32 bits anywhere
    // on the way would come back changed.
    firm.Sql("select setval('seqsbilid', 5000000000)");
    const std::string bill = firm.Sql(
        "insert into \"SrvBills\" (\"SbilMuniment\", \"SbilAccount\", \"SbilService\", \"SbilSrvAccount\", "
        "\"SbilBranch\", \"SbilSubAccount\", \"SbilAccDealer\", \"SbilCur\", \"SbilAccTax\", \"SbilDate\") values "
        "(41, 0, 0, 0, 0, 0, 0, 0, 0, '2026-12-01') returning \"SbilID\"");
    EXPECT_EQ(bill, "5000000001");
    // num_nulls counts the null arguments. Eight references were sent as 0, so 7 or fewer would
    // mean that one of them was not turned into none. The kind is left out because it keeps its
    // real key 41.
    EXPECT_EQ(firm.Sql("select num_nulls(\"SbilAccount\", \"SbilService\", \"SbilSrvAccount\", \"SbilBranch\", "
                       "\"SbilSubAccount\", \"SbilAccDealer\", \"SbilCur\", \"SbilAccTax\") || '/' || \"SbilEqu\" "
                       "from \"SrvBills\" where \"SbilID\" = " +
                       bill),
              "8/1")
        << "every reference of 0 is held as none; the rate starts at 1";
    // The total is the largest signed 64-bit integer, 9223372036854775807, read with four
    // decimals. A total passed through a double would lose its last digits.
    firm.Run("insert into \"SbilAccExpense\" (\"SlaeMaster\", \"SlaeNumber\", \"SlaeAccount\", \"SlaeAccBenefit\", "
             "\"SlaeTotal\") values (" +
             bill + ", 0, 0, 902, 922337203685477.5807)");
    // coalesce is needed because the account sent as 0 is held as null, and a null would empty the
    // whole concatenated text.
    EXPECT_EQ(firm.Sql("select \"SlaeMaster\" || '/' || coalesce(\"SlaeAccount\"::text, 'none') || '/' || "
                       "\"SlaeTotal\" from \"SbilAccExpense\""),
              bill + "/none/922337203685477.5807")
        << "the expense lines of a bill beyond 32 bits keep its key and money's whole range";
    EXPECT_THROW(firm.Run("insert into \"SrvBills\" (\"SbilMuniment\", \"SbilService\") values (41, 777777)"),
                 Exception)
        << "a service no row has is refused";
}

TEST(ServicesSchema, ABillTakesItsExpenseLinesAndDescriptorValuesAndAServiceItsSettings) {
    KV_REQUIRE_PG();
    TFilledServices firm;
    ASSERT_TRUE(firm.Made);
    // Two bills with equal lines and values are made so that deleting one also shows that the rows
    // of the other stay.
    const std::string bill = firm.NewBill();
    const std::string other = firm.NewBill();
    for (const std::string& b : {bill, other}) {
        firm.Run("insert into \"SbilAccExpense\" (\"SlaeMaster\", \"SlaeNumber\", \"SlaeAccount\", \"SlaeTotal\", "
                 "\"SlaeNote\") values (" +
                 b + ", 0, 902, 30, 'عمولة'), (" + b + ", 1, 901, 12.5, 'نقل')");
        firm.Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdValue\") values "
                 "('SrvBills', " +
                 b + ", 0, 'الطابق الثالث')");
    }
    // This row has the same DscdID as the service bill but another DscdGuid. A delete that matched
    // on DscdID alone would take it too.
    firm.Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdValue\") values "
             "('Bills', " +
             bill + ", 0, 'فاتورة مخزون')");
    firm.Run("delete from \"SrvBills\" where \"SbilID\" = " + bill);
    // Only the lines of the second bill are left, for example "2:0,2:1" if its key is 2. The order
    // by inside string_agg keeps the text the same on every run.
    EXPECT_EQ(firm.Sql("select string_agg(\"SlaeMaster\" || ':' || \"SlaeNumber\", ',' order by \"SlaeNumber\") "
                       "from \"SbilAccExpense\""),
              other + ":0," + other + ":1");
    EXPECT_EQ(firm.Sql("select string_agg(\"DscdGuid\" || ':' || \"DscdID\", ',' order by \"DscdGuid\") from "
                       "\"DscData\""),
              "Bills:" + bill + ",SrvBills:" + other)
        << "only the service bill's own values go with it";

    firm.Run("insert into \"Services\" (\"ElmID\", \"ElmName\") values (32, 'نقل')");
    for (const char* service : {"31", "32"}) {
        // Services 31 and 32 get the same settings, so what is left after 31 is deleted can only
        // belong to 32. The SaceAccBenefit of 0 is again held as none.
        firm.Run(std::string("insert into \"SrvAccExpense\" (\"SaceMaster\", \"SaceNumber\", \"SaceAccount\", "
                             "\"SaceAccBenefit\", \"SaceRate\") values (") +
                 service + ", 1, 902, 0, 10)");
        firm.Run(std::string("insert into \"SrvDescriptors\" (\"SdscMaster\", \"SdscNumber\") values (") + service +
                 ", 1)");
    }
    // The second bill still refers to service 31. With the bills gone first, the next delete is
    // about the service and its own settings alone.
    firm.Run("delete from \"SrvBills\"");
    firm.Run("delete from \"Services\" where \"ElmID\" = 31");
    EXPECT_EQ(firm.Sql("select string_agg(\"SaceMaster\" || '/' || coalesce(\"SaceAccBenefit\"::text, 'none'), ',') "
                       "from \"SrvAccExpense\""),
              "32/none");
    EXPECT_EQ(firm.Sql("select string_agg(\"SdscMaster\"::text, ',') from \"SrvDescriptors\""), "32");
}

// A rebuild copies the rows into a new database: a bill keeps its journal and
// number without making another journal, and later bills are numbered on.
TEST(ServicesSchema, ARebuildKeepsTheBillsAndTheirJournals) {
    KV_REQUIRE_PG();
    TFilledServices firm;
    ASSERT_TRUE(firm.Made);
    const std::string bill = firm.NewBill();
    firm.Run(
        "insert into \"SbilAccExpense\" (\"SlaeMaster\", \"SlaeNumber\", \"SlaeAccount\", \"SlaeTotal\") values (" +
        bill + ", 0, 902, 30)");
    firm.Run("insert into \"SrvAccExpense\" (\"SaceMaster\", \"SaceNumber\", \"SaceAccount\", \"SaceRate\") values "
             "(31, 1, 902, 12.5)");
    // The query is kept as text so that exactly the same one runs before and after the rebuild.
    // The key in it stays valid only if the rebuild keeps SbilID.
    const std::string row = "select \"SbilJournal\" || '/' || \"SbilMunNumber\" || '/' || \"SbilTotal\" from "
                            "\"SrvBills\" where \"SbilID\" = " +
                            bill;
    const std::string before = firm.Sql(row);
    const std::string journals = firm.Sql("select count(*) from \"Journals\"");
    // PostgreSQL does not drop or rename a database while other sessions are connected to it, so
    // the test lets go of its own connection before the rebuild.
    firm.Connection.reset();

    std::unique_ptr<TPGScriptor> scriptor = firm.Firm.Scriptor(srvtest::ServicesResourceFolder());
    ASSERT_TRUE(scriptor->RebuildDB(firm.Firm.Name));
    // The rebuilt database needs a new connection and a new login, and Session has to be replaced
    // with the one this login returns.
    firm.Connection = firm.Firm.Connect();
    firm.Session = firm.Sql("select procLogin(7, 'after')");
    EXPECT_EQ(firm.Sql(row), before) << "the bill keeps its journal and number";
    // An insert without a journal makes one. If the copy lost the bill's journal key, or ran that
    // step again, this count would be higher than before.
    EXPECT_EQ(firm.Sql("select count(*) from \"Journals\""), journals) << "and no other journal is made for it";
    EXPECT_EQ(firm.Sql("select \"SlaeMaster\" || ':' || \"SlaeTotal\" from \"SbilAccExpense\""), bill + ":30.0000");
    EXPECT_EQ(firm.Sql("select \"SaceRate\" from \"SrvAccExpense\" where \"SaceMaster\" = 31"), "12.5000");
    EXPECT_EQ(firm.Sql("select \"ElmClassName\" from \"Elements\" where \"ElmID\" = 31"), "Services");
    // The bill made before the rebuild took number 1. The next one gets 2 only if the counter came
    // through with the rows; a counter started afresh would give 1 again.
    const std::string next = firm.NewBill();
    EXPECT_EQ(firm.Sql("select \"SbilMunNumber\" from \"SrvBills\" where \"SbilID\" = " + next), "2")
        << "the kind's counter goes on";
    EXPECT_TRUE(scriptor->Check(firm.Firm.Name)->State().Empty());
}
