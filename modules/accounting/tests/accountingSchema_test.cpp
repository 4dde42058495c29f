// The accounting schema project (resource/accounting.psq) merged after the
// core project into a firm database, as the client's first start makes it:
// its objects and a second run that changes nothing; documents that get their
// journal and number from the database; the account totals, voucher summaries
// and hold history the database keeps; a voucher's delete taking its lines,
// their descriptor values and its summary; the release job of the session's
// job agent run by a real pgagent; the totals repair; and the views.
#include "modules/accounting/records/vqaElements.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/os/osProcess.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;
using vqetest::TFirmDatabase;

const char* const kLedgerTables[] = {
    "Currencies", "CurHistory",    "Memberships",    "Regions",      "Accounts",  "DraftAccounts", "SubAccounts",
    "AccTotals",  "AccProcs",      "Branches",       "Batches",      "Vouchers",  "VouHolds",      "VouInfo",
    "VouItems",   "Installments",  "InstItems",      "AccPays",      "AccpItems", "Payments",      "CurExchanges",
    "AccSheets",  "AccOperations", "AcopItems",      "AcopVouchers", "ApvuItems", "AcopPayments",  "AccReconcilement",
    "AcrcItems",  "PointData",     "AccMemberships", "AccCycles",    "AccyLocks", "MunPays",       "AccUsers",
    "AcgLists",   "AccAudits"};

const vqetest::TSchemaObject kLedgerObjects[] = {
    {"v", "viewVouHolds"},   {"v", "viewAccLastProcs"}, {"v", "viewAccPointData"}, {"v", "viewAccCycles"},
    {"v", "viewMnpyItems"},  {"f", "procfixacctotals"}, {"f", "procfixvouinfo"},   {"f", "fnaccnewjournal"},
    {"f", "fnaccpostlines"}, {"S", "seqvouid"},         {"S", "seqpayid"},         {"S", "seqcexgid"},
    {"S", "seqinstid"},      {"S", "seqcurid"},         {"S", "seqacpsid"},
    // The export import asks for each row whether its document was taken already.
    {"i", "idxpaymentsdoc"},
    // The look-ups, the accounts tree and the audit grids read these.
    {"v", "viewAccContacts"}, {"v", "viewBatches"},     {"v", "viewAccTreeElements"}, {"v", "viewVouAudits"},
    {"v", "viewPayAudits"},   {"f", "fnaccauditrow"},   {"f", "fnacccontactelements"},
    // Every voucher balances at its commit.
    {"f", "fnaccvoucherbalanced"},
    // The journals of many documents in one statement, by the rules of one.
    {"f", "fnaccnewjournals"}, {"f", "fnaccjournalnumber"},
};

// A firm database, logged in as user 7, with the accounts 3 ("الصندوق") and
// 4 ("المبيعات") and the voucher kind 1.
struct TLedgerFirm {
    TLedgerFirm() : Made(Firm.Create()) {
        if (!Made) return;
        Connection = Firm.Connect();
        Session = Sql("select procLogin(7, 'ledger')");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"AccMinBalance\") values (3, 'الصندوق', -500), "
            "(4, 'المبيعات', 0)");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\") values (1, 'سند قيد', 0)");
    }
    std::string Sql(const std::string& SQL) { return Scalar(*Connection, SQL); }
    void Run(const std::string& SQL) { Exec(*Connection, SQL); }
    // A voucher of kind 1 dated 2026-01-05 on account 3; its id.
    std::string Voucher(bool vHeld = false) {
        return Sql("insert into \"Vouchers\" (\"VouMuniment\", \"VouAccount\", \"VouDate\", \"VouIsHold\") values "
                   "(1, 3, '2026-01-05', " +
                   std::string(vHeld ? "true" : "false") + ") returning \"VouID\"");
    }
    // Lines of the voucher: Debit on account 3 against the same credit on 4.
    void Lines(const std::string& vVoucher, const std::string& vDebit) {
        Run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmEqu\", \"ItmDebit\", \"ItmCredit\") "
            "select v.\"VouID\", l.n, 1, l.a, v.\"VouJournal\", v.\"VouDate\", l.d, l.c, 1, l.d, l.c from \"Vouchers\" "
            "v, "
            "(values (0, 3, " +
            vDebit + "::numeric, 0::numeric), (1, 4, 0, " + vDebit +
            ")) l(n, a, d, c) where v.\"VouID\" = " + vVoucher);
    }
    // Runs the statements on one transaction, committed: the first value of
    // each one's first row ("" without rows).
    std::vector<std::string> RunTogether(const std::vector<std::string>& vStatements) {
        std::vector<std::string> values;
        std::unique_ptr<TkvcSQLTransaction> transaction = Connection->CreateTransaction();
        transaction->Start();
        for (const std::string& statement : vStatements) {
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(statement);
            const bool rows = command->Execute(true) && !command->Done() && command->Fields()->Count() > 0;
            values.push_back(rows ? kvFields::ReadAsString(command->Fields()->Items(0)) : std::string());
        }
        transaction->Commit();
        return values;
    }
    // A line on account 4, on no journal, that balances the voucher's lines in
    // the base amounts and in their currency's.
    static std::string BalanceSQL(const std::string& vVoucher) {
        return "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmDate\", "
               "\"ItmCurDebit\", \"ItmCurCredit\", \"ItmEqu\", \"ItmDebit\", \"ItmCredit\") select \"ItmMaster\", "
               "max(\"ItmNumber\") + 1, 1, 4, '2026-01-05', greatest(sum(\"ItmCurCredit\") - sum(\"ItmCurDebit\"), 0), "
               "greatest(sum(\"ItmCurDebit\") - sum(\"ItmCurCredit\"), 0), 1, "
               "greatest(sum(\"ItmCredit\"::numeric) - sum(\"ItmDebit\"::numeric), 0), "
               "greatest(sum(\"ItmDebit\"::numeric) - sum(\"ItmCredit\"::numeric), 0) from \"VouItems\" "
               "where \"ItmMaster\" = " +
               vVoucher + " group by \"ItmMaster\"";
    }
    std::string Totals(int vAccount) {
        return Sql("select \"ActDebit\" || '|' || \"ActCredit\" || '|' || \"ActHoldDebit\" || '|' || \"ActHoldCredit\" "
                   "from \"AccTotals\" where \"ActAccount\" = " +
                   std::to_string(vAccount));
    }
    // Every totals row as one text.
    std::string AllTotals() {
        return Sql("select string_agg(t::text, ';' order by \"ActAccount\") from \"AccTotals\" t");
    }
    TFirmDatabase Firm;
    bool Made;
    std::unique_ptr<TprmPGConnection> Connection;
    std::string Session;
};

} // namespace

TEST(AccountingSchema, TheProjectIsMergedAfterTheCoreAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    for (const char* table : kLedgerTables) {
        SCOPED_TRACE(table);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*connection, {"r", table}));
    }
    for (const vqetest::TSchemaObject& object : kLedgerObjects) {
        SCOPED_TRACE(std::string(object.Kind) + " " + object.Name);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*connection, object));
    }
    EXPECT_NE(Scalar(*connection, "select string_agg(\"GudName\", ',' order by \"GudName\") from \"Guids\" where "
                                  "\"GudClassGuid\" = 'Database'")
                  .find("Ledgerwise"),
              std::string::npos);
    EXPECT_EQ(Scalar(*connection, "select string_agg(t.relname, ',' order by t.relname) from pg_inherits i "
                                  "join pg_class c on c.oid = i.inhparent join pg_class t on t.oid = i.inhrelid "
                                  "where c.relname = 'Elements' and t.relname in ('Regions', 'Accounts', "
                                  "'DraftAccounts', 'SubAccounts', 'Branches', 'Batches')"),
              "Accounts,Batches,Branches,DraftAccounts,Regions,SubAccounts");
    // Ids of documents and journals are 64-bit, those of masters 32-bit.
    struct TColumnType {
        const char* Table;
        const char* Column;
        const char* Type;
    };
    const TColumnType types[] = {
        {"Vouchers", "VouID", "bigint"},
        {"Vouchers", "VouJournal", "bigint"},
        {"VouItems", "ItmMaster", "bigint"},
        {"VouItems", "ItmJournal", "bigint"},
        {"VouItems", "ItmDebit", "numeric"},
        {"VouItems", "ItmCredit", "numeric"},
        {"CurExchanges", "CexgDebit", "numeric"},
        {"CurExchanges", "CexgCredit", "numeric"},
        {"VouItems", "ItmCurDebit", "numeric"},
        {"InstItems", "IntmJournal", "bigint"},
        {"Payments", "PayID", "bigint"},
        {"Payments", "PayLink", "bigint"},
        {"CurExchanges", "CexgID", "bigint"},
        {"AccProcs", "AcpsID", "bigint"},
        {"ApvuItems", "AutmMaster", "bigint"},
        {"AccOperations", "AcopID", "integer"},
        {"Currencies", "CurID", "integer"},
        {"Accounts", "AccxxxDepartment", "bigint"},
        {"AccTotals", "ActDebit", "numeric"},
    };
    for (const TColumnType& column : types) {
        SCOPED_TRACE(std::string(column.Table) + "." + column.Column);
        EXPECT_EQ(Scalar(*connection, std::string("select data_type from information_schema.columns where "
                                                  "table_name = '") +
                                          column.Table + "' and column_name = '" + column.Column + "'"),
                  column.Type);
    }
    connection->Execute("insert into \"Accounts\" (\"ElmName\") values ('حساب')");
    vqetest::ExpectCurrentAndASecondRunChangesNothing(firm, connection);
    EXPECT_EQ(Scalar(*connection, "select \"ElmName\" || '|' || \"ElmClassName\" || '|' || \"ActDebit\" from "
                                  "\"Accounts\" join \"AccTotals\" on \"ActAccount\" = \"ElmID\""),
              "حساب|Accounts|0.0000");
}

// Every document insert gives its id and a journal of its own, numbered in
// its kind; a document written under a journal keeps it and shows its number.
TEST(AccountingSchema, DocumentInsertsCreateAndReturnTheirJournalAndNumber) {
    KV_REQUIRE_PG();
    TLedgerFirm db;
    ASSERT_TRUE(db.Made);
    // Ids past 32 bits.
    db.Sql("select setval('SeqVouID', 1099511627776)");
    EXPECT_EQ(db.Sql("insert into \"Vouchers\" (\"VouMuniment\", \"VouDate\") values (1, '2026-01-05') "
                     "returning \"VouID\" || '|' || (\"VouJournal\" is not null) || '|' || \"VouMunNumber\""),
              "1099511627777|true|1");
    EXPECT_EQ(db.Sql("select \"JurMuniment\" || '|' || \"JurRefID\" || '|' || \"JurMunNumber\" || '|' || \"JurDate\" "
                     "|| '|' || \"JurSession\" from \"Journals\" j join \"Vouchers\" v on \"JurID\" = \"VouJournal\""),
              "1|1099511627777|1|2026-01-05 00:00:00|" + db.Session);

    struct TDocumentCase {
        const char* Table;
        const char* Prefix;
        const char* Columns; // besides the kind
        const char* Values;
        const char* Key;
        bool Numbered; // the table keeps the number text
    };
    const TDocumentCase cases[] = {
        {"Payments", "Pay", "\"PayDate\", \"PayAccount\", \"PayValue\"", "'2026-02-01', 3, 5", "PayID", true},
        {"CurExchanges", "Cexg", "\"CexgDate\"", "'2026-02-01'", "CexgID", false},
        {"Installments", "Inst", "\"InstDate\", \"InstAccount\"", "'2026-02-01', 3", "InstID", true},
        {"AccPays", "Accp", "\"AccpDate\", \"AccpAccount\"", "'2026-02-01', 3", "AccpID", true},
        {"AcopVouchers", "Apvu", "\"ApvuDate\"", "'2026-02-01'", "ApvuID", true},
        {"AcopPayments", "Appy", "\"AppyDate\"", "'2026-02-01'", "AppyID", true},
        {"AccReconcilement", "Accr", "\"AccrDate\"", "'2026-02-01'", "AccrID", true},
        {"Vouchers", "Vou", "\"VouDate\"", "'2026-02-01'", "VouID", true},
    };
    int number = 1;
    for (const TDocumentCase& c : cases) {
        SCOPED_TRACE(c.Table);
        const std::string p = c.Prefix;
        const std::string row =
            db.Sql(std::string("insert into \"") + c.Table + "\" (\"" + p + "Muniment\", " + c.Columns +
                   ") values (1, " + c.Values + ") returning \"" + c.Key + "\" || '|' || \"" + p + "Journal\"" +
                   (c.Numbered ? " || '|' || \"" + p + "MunNumber\"" : std::string()));
        ++number;
        const std::string key = row.substr(0, row.find('|'));
        const std::string journal = row.substr(row.find('|') + 1, row.find('|', row.find('|') + 1) - row.find('|') - 1);
        EXPECT_EQ(db.Sql("select \"JurMuniment\" || '|' || \"JurRefID\" || '|' || \"JurMunNumber\" from \"Journals\" "
                         "where \"JurID\" = " +
                         journal),
                  "1|" + key + "|" + std::to_string(number));
        if (c.Numbered) {
            EXPECT_EQ(row.substr(row.rfind('|') + 1), std::to_string(number));
        }
    }
    EXPECT_EQ(db.Sql("select \"MunNumber\" from \"Muniments\" where \"MunID\" = 1"), std::to_string(number));

    // A payment's voucher is written under the payment's journal and shows its number.
    const std::string journal = db.Sql("select \"PayJournal\" from \"Payments\"");
    EXPECT_EQ(db.Sql("insert into \"Vouchers\" (\"VouJournal\", \"VouMuniment\", \"VouDate\") values (" + journal +
                     ", 1, '2026-02-01') returning \"VouJournal\" || '|' || \"VouMunNumber\""),
              journal + "|2");
    // A number given as text is kept; the kind's counter goes past a numeric one.
    const std::string fifty = db.Sql(
        "insert into \"Payments\" (\"PayMuniment\", \"PayMunNumber\") values (1, '50') returning \"PayJournal\"");
    EXPECT_EQ(db.Sql("select \"JurMunNumber\" from \"Journals\" where \"JurID\" = " + fifty), "50");
    EXPECT_EQ(db.Sql("insert into \"Payments\" (\"PayMuniment\") values (1) returning \"PayMunNumber\""), "51");
    EXPECT_EQ(db.Sql("insert into \"Payments\" (\"PayMuniment\", \"PayMunNumber\") values (1, 'ص-٧') returning "
                     "\"PayMunNumber\""),
              "ص-٧");
    EXPECT_EQ(db.Sql("select coalesce(\"JurMunNumber\"::text, 'none') from \"Journals\" join \"Payments\" on "
                     "\"JurID\" = \"PayJournal\" where \"PayMunNumber\" = 'ص-٧'"),
              "none");
    // A due gets a journal of its own under the installment's, with its number.
    const std::string due = db.Sql("insert into \"InstItems\" (\"IntmMaster\", \"IntmNumber\", \"IntmMuniment\", "
                                   "\"IntmParentJournal\", \"IntmDate\") select \"InstID\", 0, 1, \"InstJournal\", "
                                   "'2026-03-01' from \"Installments\" returning \"IntmJournal\"");
    EXPECT_EQ(db.Sql("select \"JurParent\" || '|' || \"JurMunNumber\" from \"Journals\" where \"JurID\" = " + due),
              db.Sql("select \"InstJournal\" || '|' || \"InstMunNumber\" from \"Installments\""));
    EXPECT_NE(due, db.Sql("select \"InstJournal\" from \"Installments\""));
    // An exchange gets its text key, its id and its local amounts.
    EXPECT_EQ(db.Sql("insert into \"CurExchanges\" (\"CexgMuniment\", \"CexgBuyValue\", \"CexgBuyEqu\", "
                     "\"CexgSaleValue\", \"CexgSaleEqu\") values (1, 100, 3.75, 375, 1) returning "
                     "(\"CexgUID\" ~ '^[{][0-9A-F-]{36}[}]$') || '|' || (\"CexgID\" > 0) || '|' || \"CexgDebit\" || "
                     "'|' || \"CexgCredit\""),
              "true|true|375.0000|375.0000");
    EXPECT_EQ(db.Sql("insert into \"CurExchanges\" (\"CexgUID\") values ('o''key') returning \"CexgUID\""), "o'key");
}

// The journals of many documents made in one statement (fnAccNewJournals)
// are the journals each would get from the insert of one (fnAccNewJournal)
// in the same order: kind, reference, date (today's for none), number and
// parent; the documents' own numbers that are numbers kept and the counter
// moved past them, a number text that is no number giving none, the others
// numbered on from their kind's counter; the ids returned in the arrays'
// order and each counter where the documents one by one leave it.
TEST(AccountingSchema, ManyDocumentsJournalsInOneStatementAreTheJournalsEachWouldGetAlone) {
    KV_REQUIRE_PG();
    TLedgerFirm db;
    ASSERT_TRUE(db.Made);
    db.Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\") values (13, 'سند قبض', 41), "
           "(14, 'سند صرف', 0)");
    db.Sql("select setval('SeqJurID', 4294967296)");
    struct TJournalsCase {
        const char* Name;
        const char* Muniments; // arrays' texts
        const char* Numbers;
        const char* Numbered; // the journals' numbers in the arrays' order
        const char* Counters; // kinds 1, 13, 14 after them (a counter of none is kept as 0)
    };
    const TJournalsCase cases[] = {
        {"own numbers among the counter's", "{13,13,13,13,13,13}", R"({"","57","ص-٧",""," 50 ",""})",
         "42,57,-,58,50,59", "1=0,13=59,14=0"},
        {"an own number below the counter", "{13,13,13}", R"({"7","",""})", "7,42,43", "1=0,13=43,14=0"},
        {"kinds mixed, a kind without a counter's row, none", "{14,1,13,14,null,99,1}",
         R"({"","","","3","","","1234567890"})", "1,1,42,3,-,-,-", "1=1,13=42,14=3"},
        {"numbers only", "{1,1}", R"({"0","999999999"})", "0,999999999", "1=999999999,13=41,14=0"},
        {"no documents", "{}", "{}", "", "1=0,13=41,14=0"},
    };
    const auto reset = [&db] {
        db.Run("delete from \"Journals\"");
        db.Run("update \"Muniments\" set \"MunNumber\" = case \"MunID\" when 13 then 41 else 0 end");
    };
    const auto journals = [&db] {
        return db.Sql("select string_agg(concat_ws('|', \"JurMuniment\", \"JurRefID\", \"JurDate\", "
                      "coalesce(\"JurMunNumber\"::text, '-'), \"JurParent\"), ';' order by \"JurID\") from "
                      "\"Journals\"") +
               " " +
               db.Sql("select string_agg(\"MunID\" || '=' || coalesce(\"MunNumber\"::text, '-'), ',' order by "
                      "\"MunID\") from \"Muniments\"");
    };
    for (const TJournalsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Ids past 32 bits, a date of none and a parent of none among them.
        const std::string arrays =
            std::string("select m.mun, 8589934592 + m.n as ref, case when m.n % 3 = 0 then null else timestamp "
                        "'2026-02-28 13:45:10' + m.n * interval '1 day' end as d, x.num, case when m.n % 2 = 0 "
                        "then null else 7000000000 + m.n end as parent, m.n from unnest('") +
            c.Muniments + "'::integer[]) with ordinality m(mun, n) join unnest('" + c.Numbers +
            "'::text[]) with ordinality x(num, n) on x.n = m.n";
        reset();
        db.Run("select fnAccNewJournal(a.mun, a.ref, a.d, a.num, a.parent) from (" + arrays + ") a order by a.n");
        const std::string alone = journals();
        reset();
        // The journals a statement makes are seen by the statements after it.
        const std::string ids = db.Sql(
            "select coalesce(string_agg(r.id::text, ',' order by r.k), '') from fnAccNewJournals((select "
            "array_agg(mun order by n) from (" +
            arrays + ") a), (select array_agg(ref order by n) from (" + arrays +
            ") a), (select array_agg(d order by n) from (" + arrays + ") a), (select array_agg(num order by n) from (" +
            arrays + ") a), (select array_agg(parent order by n) from (" + arrays + ") a)) with ordinality r(id, k)");
        EXPECT_EQ(db.Sql("select coalesce(string_agg(coalesce(j.\"JurMunNumber\"::text, '-'), ',' order by r.k), '') "
                         "from unnest('{" +
                         ids +
                         "}'::bigint[]) with ordinality r(id, k) join \"Journals\" j on "
                         "j.\"JurID\" = r.id where j.\"JurRefID\" = 8589934592 + r.k"),
                  c.Numbered)
            << "each id returned in its document's place";
        const std::string together = journals();
        EXPECT_EQ(together, alone);
        EXPECT_EQ(together.substr(together.rfind(' ') + 1), c.Counters);
    }
    // Arrays of no value past their end give none.
    reset();
    const std::string two = db.Sql("select string_agg(r.id::text, ',') from fnAccNewJournals('{13,13}', '{5}', null, "
                                   "null, null) r(id)");
    EXPECT_EQ(db.Sql("select string_agg(concat_ws('|', \"JurMuniment\", \"JurRefID\", \"JurDate\" = "
                     "date_trunc('day', now()), \"JurMunNumber\", \"JurParent\"), ';' order by \"JurID\") from "
                     "unnest('{" +
                     two + "}'::bigint[]) r(id) join \"Journals\" on \"JurID\" = r.id"),
              "13|5|t|42|0;13|t|43|0");
}

// Lines post to the totals of their accounts in money, held vouchers' lines
// to the held totals as well; a release takes them out again.
TEST(AccountingSchema, LinesPostToTheAccountTotalsAndHeldOnesToTheHeldTotals) {
    KV_REQUIRE_PG();
    TLedgerFirm db;
    ASSERT_TRUE(db.Made);
    EXPECT_EQ(db.Totals(3), "0.0000|0.0000|0.0000|0.0000");
    const std::string voucher = db.Voucher();
    db.Lines(voucher, "100");
    EXPECT_EQ(db.Totals(3), "100.0000|0.0000|0.0000|0.0000");
    EXPECT_EQ(db.Totals(4), "0.0000|100.0000|0.0000|0.0000");
    EXPECT_EQ(
        db.Sql("select \"VonfCount\" || '|' || \"VonfDebit\" || '|' || \"VonfCredit\" || '|' || \"VonfAccDebit\" "
               "|| '|' || \"VonfAccCredit\" || '|' || \"VonfElements\" || '|' || (\"VonfJournal\" = \"VouJournal\") "
               "from \"VouInfo\" join \"Vouchers\" on \"VouID\" = \"VonfMaster\""),
        "2|100.0000|100.0000|100.0000|0.0000|{3,4}|true");

    db.Run("update \"Vouchers\" set \"VouIsHold\" = true where \"VouID\" = " + voucher);
    EXPECT_EQ(db.Totals(3), "100.0000|0.0000|100.0000|0.0000");
    EXPECT_EQ(db.Totals(4), "0.0000|100.0000|0.0000|100.0000");
    EXPECT_EQ(db.Sql("select string_agg(\"VuhMaster\" || '|' || \"VuhIsHold\", ',') from \"viewVouHolds\""),
              voucher + "|true");
    // A second held voucher's lines, rounded to money line by line.
    const std::string held = db.Voucher(true);
    db.Lines(held, "0.00004");
    db.Lines(db.Voucher(true), "12.34567");
    EXPECT_EQ(db.Totals(3), "112.3457|0.0000|112.3457|0.0000");
    db.Run("update \"Vouchers\" set \"VouIsHold\" = false where \"VouID\" = " + voucher);
    EXPECT_EQ(db.Totals(3), "112.3457|0.0000|12.3457|0.0000");
    EXPECT_EQ(db.Sql("select string_agg(\"VuhIsHold\"::text || '|' || (\"VuhSession\" = " + db.Session +
                     ")::text, ',' order by \"VuhDate\") from \"VouHolds\" where \"VuhMaster\" = " + voucher),
              "true|true,false|true");
    // Lines changed in place move their amounts between the accounts (both
    // sides at once, as a stored voucher balances).
    db.Run(
        "update \"VouItems\" set \"ItmDebit\" = 40 * (1 - \"ItmNumber\"), \"ItmCurDebit\" = 40 * (1 - \"ItmNumber\"), "
        "\"ItmCredit\" = 40 * \"ItmNumber\", \"ItmCurCredit\" = 40 * \"ItmNumber\" where \"ItmMaster\" = " +
        voucher);
    EXPECT_EQ(db.Totals(3), "52.3457|0.0000|12.3457|0.0000");
    EXPECT_EQ(db.Sql("select \"VonfDebit\" from \"VouInfo\" where \"VonfMaster\" = " + voucher), "40.0000");
    // The account's balance limits follow it into its totals.
    db.Run("update \"Accounts\" set \"AccMaxBalance\" = 9999.5 where \"ElmID\" = 3");
    EXPECT_EQ(
        db.Sql("select \"ActMinBalance\" || '|' || \"ActMaxBalance\" from \"AccTotals\" where \"ActAccount\" = 3"),
        "-500.0000|9999.5000");
}

// A voucher written with its lines in one statement, as the voucher writer
// writes a new one, is summed and posted once, held lines to the held totals,
// whichever of the two tables' triggers runs first; a voucher without lines
// has its empty summary.
TEST(AccountingSchema, AVoucherWrittenWithItsLinesInOneStatementIsSummedAndPostedOnce) {
    KV_REQUIRE_PG();
    TLedgerFirm db;
    ASSERT_TRUE(db.Made);
    const std::string voucher = db.Sql(
        "with v as (insert into \"Vouchers\" (\"VouMuniment\", \"VouAccount\", \"VouDate\", \"VouIsHold\") values "
        "(1, 3, '2026-01-05', true) returning \"VouID\", \"VouJournal\", \"VouDate\"), l as (insert into "
        "\"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
        "\"ItmDate\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmEqu\", \"ItmDebit\", \"ItmCredit\") select "
        "v.\"VouID\", l.n, 1, l.a, v.\"VouJournal\", v.\"VouDate\", l.d, l.c, 1, l.d, l.c from v, (values (0, 3, "
        "1234567.89015::numeric, 0::numeric), (1, 4, 0, 1234567.89015)) l(n, a, d, c) returning 1) select "
        "\"VouID\" from v");
    EXPECT_EQ(db.Totals(3), "1234567.8902|0.0000|1234567.8902|0.0000");
    EXPECT_EQ(db.Totals(4), "0.0000|1234567.8902|0.0000|1234567.8902");
    EXPECT_EQ(db.Sql("select \"VonfCount\" || '|' || \"VonfItemCount\" || '|' || \"VonfDebit\" || '|' || "
                     "\"VonfAccDebit\" || '|' || \"VonfElements\" || '|' || (\"VonfJournal\" = \"VouJournal\") "
                     "from \"VouInfo\" join \"Vouchers\" on \"VouID\" = \"VonfMaster\" where \"VouID\" = " +
                     voucher),
              "2|2|1234567.8902|1234567.8902|{3,4}|true");
    EXPECT_EQ(db.Sql("select count(*) from \"VouHolds\" where \"VuhMaster\" = " + voucher), "1");
    const std::string empty = db.Voucher();
    EXPECT_EQ(db.Sql("select \"VonfCount\" || '|' || \"VonfItemCount\" || '|' || \"VonfDebit\" || '|' || "
                     "\"VonfCredit\" || '|' || \"VonfAccDebit\" || '|' || \"VonfAccCredit\" || '|' || "
                     "\"VonfElements\" || '|' || (\"VonfJournal\" = \"VouJournal\") from \"VouInfo\" join "
                     "\"Vouchers\" on \"VouID\" = \"VonfMaster\" where \"VouID\" = " +
                     empty),
              "0|0|0.0000|0.0000|0.0000|0.0000|{}|true");
}

// A document's journal holds what its element account holds on it: the
// document's own lines and the payments written on that journal, as they are
// written, changed and deleted; a journal without an element keeps its figures.
TEST(AccountingSchema, ADocumentsJournalFollowsItsElementAccountsLinesOnIt) {
    KV_REQUIRE_PG();
    TLedgerFirm db;
    ASSERT_TRUE(db.Made);
    const auto journal = [&db](const std::string& vFields, const std::string& vValues) {
        return db.Sql("insert into \"Journals\" (\"JurMuniment\", \"JurDate\", " + vFields +
                      ") values (1, '2026-01-05', " + vValues + ") returning \"JurID\"");
    };
    const std::string sale = journal("\"JurRefID\", \"JurElement\"", "9000000000000000001, 3");
    const std::string bare =
        journal("\"JurRefID\", \"JurElmDebit\", \"JurElmCredit\"", "9000000000000000002, 7, 2");
    const auto voucher = [&db](const std::string& vJournal) {
        return db.Sql("insert into \"Vouchers\" (\"VouMuniment\", \"VouAccount\", \"VouDate\", \"VouJournal\") "
                      "values (1, 3, '2026-01-05', " + vJournal + ") returning \"VouID\"");
    };
    const auto held = [&db](const std::string& vJournal) {
        return db.Sql("select \"JurElmDebit\" || '|' || \"JurElmCredit\" from \"Journals\" where \"JurID\" = " +
                      vJournal);
    };
    EXPECT_EQ(held(sale), "0|0");
    db.Lines(voucher(sale), "98765432109.8765");
    EXPECT_EQ(held(sale), "98765432109.8765|0");
    // The payment: 30 into account 4, out of the document's account 3.
    const std::string payment = voucher(sale);
    db.Run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
           "\"ItmJournal\", \"ItmDate\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmEqu\", \"ItmDebit\", \"ItmCredit\") "
           "values (" + payment + ", 0, 1, 4, " + sale + ", '2026-01-05', 30, 0, 1, 30, 0), (" + payment + ", 1, 1, 3, " +
           sale + ", '2026-01-05', 0, 30, 1, 0, 30)");
    EXPECT_EQ(held(sale), "98765432109.8765|30");
    db.Run("update \"VouItems\" set \"ItmDebit\" = 45.5 * (1 - \"ItmNumber\"), \"ItmCurDebit\" = 45.5 * (1 - "
           "\"ItmNumber\"), "
           "\"ItmCredit\" = 45.5 * \"ItmNumber\", \"ItmCurCredit\" = 45.5 * \"ItmNumber\" where \"ItmMaster\" = " +
           payment);
    EXPECT_EQ(held(sale), "98765432109.8765|45.5");
    db.Run("delete from \"Vouchers\" where \"VouID\" = " + payment);
    EXPECT_EQ(held(sale), "98765432109.8765|0");
    db.Lines(voucher(bare), "10");
    EXPECT_EQ(held(bare), "7|2");
}

// One statement writing the lines of many documents' journals (as a posting
// pass writes its bills' vouchers) leaves each journal its own element lines'
// sums, after the tables were analyzed near empty and the journals' plan was
// made on them.
TEST(AccountingSchema, AStatementOfManyJournalsLeavesEachItsOwnElementSums) {
    KV_REQUIRE_PG();
    TLedgerFirm db;
    ASSERT_TRUE(db.Made);
    const std::string first = db.Sql(
        "insert into \"Journals\" (\"JurMuniment\", \"JurDate\", \"JurRefID\", \"JurElement\") values "
        "(1, '2026-01-05', 9000000000000000001, 3) returning \"JurID\"");
    db.Lines(db.Voucher(), "1");
    db.Run("analyze \"Journals\"");
    db.Run("analyze \"VouItems\"");
    const std::string voucher = db.Voucher();
    // The voucher's lines on one transaction, balanced at its commit by a line on no journal.
    const std::vector<std::string> read = db.RunTogether(
        {"insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
         "\"ItmDate\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmEqu\", \"ItmDebit\", \"ItmCredit\") "
         "values (" +
             voucher + ", 0, 1, 3, " + first + ", '2026-01-05', 2.5, 0, 1, 2.5, 0)",
         "select \"JurElmDebit\" || '|' || \"JurElmCredit\" from \"Journals\" where \"JurID\" = " + first,
         // 300 journals, each with a sale line on its element account 3, a payment
         // out of it and a line on account 4 that is not its element's.
         "insert into \"Journals\" (\"JurMuniment\", \"JurDate\", \"JurRefID\", \"JurElement\") "
         "select 1, '2026-01-06', 9000000000000001000 + g, 3 from generate_series(1, 300) g",
         "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
         "\"ItmDate\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmEqu\", \"ItmDebit\", \"ItmCredit\") "
         "select " +
             voucher +
             ", 1 + 3 * g + k, 1, case k when 2 then 4 else 3 end, j.\"JurID\", '2026-01-06', 0, 0, 1, "
             "case k when 0 then 1000.1234 + g else 0 end, case k when 1 then 0.0001 * g when 2 then 77 else 0 end "
             "from generate_series(0, 299) g join \"Journals\" j on j.\"JurRefID\" = 9000000000000001001 + g "
             "cross join generate_series(0, 2) k",
         TLedgerFirm::BalanceSQL(voucher)});
    EXPECT_EQ(read[1], "2.5|0");
    EXPECT_EQ(db.Sql("select count(*) from \"Journals\" where \"JurRefID\" > 9000000000000001000 and "
                     "(\"JurElmDebit\" <> 1000.1234 + (\"JurRefID\" - 9000000000000001001) or "
                     "\"JurElmCredit\" <> round(0.0001 * (\"JurRefID\" - 9000000000000001001), 4))"),
              "0");
    EXPECT_EQ(db.Sql("select \"JurElmDebit\" || '|' || \"JurElmCredit\" from \"Journals\" where \"JurRefID\" = "
                     "9000000000000001300"),
              "1299.1234|0.0299");
}

// A line written on its own, as the voucher screen writes a voucher's lines,
// reads its own voucher's lines for the voucher's summary, not the firm's
// whole ledger, whatever plan the session keeps for the summary.
TEST(AccountingSchema, ALineWrittenOnItsOwnReadsNoOtherVouchersLines) {
    KV_REQUIRE_PG();
    TLedgerFirm db;
    ASSERT_TRUE(db.Made);
    // 300 vouchers of 100 lines, written as a restore writes them (the
    // triggers off), then analysed.
    db.Run("begin");
    db.Run("set local session_replication_role = replica");
    db.Run("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouAccount\", \"VouDate\") select "
           "5000000000 + g, 1, 3, '2025-12-31' from generate_series(1, 300) g");
    db.Run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
           "\"ItmDate\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmEqu\", \"ItmDebit\", \"ItmCredit\") select "
           "5000000000 + g, n, 1, 3 + n % 2, '2025-12-31', 1, 1, 1, n % 2, 1 - n % 2 from generate_series(1, 300) "
           "g, generate_series(0, 99) n");
    db.Run("commit");
    db.Run("analyze \"Vouchers\"");
    db.Run("analyze \"VouItems\"");
    const std::string voucher = db.Voucher();
    // Each line a statement of its own, on one transaction: the voucher balances at its commit.
    std::vector<std::string> statements;
    for (const char* line :
         {"0, 3, 99999999999.9999, 0", "1, 4, 0, 99999999999.9999", "2, 3, 0.0001, 0", "3, 4, 0, 0.0001"})
        statements.push_back(
            "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmDebit\", "
            "\"ItmCredit\", \"ItmMuniment\", \"ItmDate\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmEqu\") "
            "select " +
            voucher + ", l.*, 1, '2026-01-05', 0, 0, 1 from (values (" + line + ")) l(n, a, d, c)");
    statements.push_back("select seq_tup_read from pg_stat_xact_user_tables where relname = 'VouItems'");
    EXPECT_EQ(db.RunTogether(statements).back(), "0");
    EXPECT_EQ(db.Sql("select \"VonfCount\" || '|' || \"VonfItemCount\" || '|' || \"VonfDebit\" || '|' || "
                     "\"VonfCredit\" || '|' || \"VonfAccDebit\" || '|' || \"VonfElements\" from \"VouInfo\" "
                     "where \"VonfMaster\" = " +
                     voucher),
              "4|2|100000000000.0000|100000000000.0000|100000000000.0000|{3,4}");
}

// A voucher's delete leaves none of its lines, their descriptor values or its
// summary, and takes its amounts out of the totals, held ones included.
TEST(AccountingSchema, DeletingAVoucherLeavesNoLineDescriptorOrSummary) {
    KV_REQUIRE_PG();
    TLedgerFirm db;
    ASSERT_TRUE(db.Made);
    const std::string kept = db.Voucher();
    db.Lines(kept, "7");
    const std::string voucher = db.Voucher(true);
    db.Lines(voucher, "100");
    db.Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
           "values ('VouItems', " +
           voucher + ", 0, 5, 'أزرق'), ('VouItems', " + voucher + ", 1, 5, 'أحمر'), ('VouItems', " + kept +
           ", 0, 5, 'يبقى'), ('Accounts', " + voucher + ", 0, 5, 'ليس للسطر')");
    EXPECT_EQ(db.Totals(3), "107.0000|0.0000|100.0000|0.0000");

    // The voucher writer's rewrite, on one transaction: the old line goes with its
    // descriptor values, a new one balances the voucher again.
    (void)db.RunTogether(
        {"delete from \"VouItems\" where \"ItmMaster\" = " + voucher + " and \"ItmNumber\" = 1",
         "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmDate\", "
         "\"ItmCurDebit\", \"ItmCurCredit\", \"ItmEqu\", \"ItmDebit\", \"ItmCredit\") values (" +
             voucher + ", 2, 1, 3, '2026-01-05', 0, 100, 1, 0, 100)"});
    EXPECT_EQ(db.Sql("select count(*) from \"DscData\" where \"DscdGuid\" = 'VouItems' and \"DscdID\" = " + voucher),
              "1");
    EXPECT_EQ(db.Totals(4), "0.0000|7.0000|0.0000|0.0000");
    EXPECT_EQ(db.Sql("select \"VonfCount\" from \"VouInfo\" where \"VonfMaster\" = " + voucher), "2");

    db.Run("delete from \"Vouchers\" where \"VouID\" = any('{" + voucher + "}')");
    EXPECT_EQ(db.Sql("select count(*) from \"VouItems\" where \"ItmMaster\" = " + voucher), "0");
    EXPECT_EQ(db.Sql("select count(*) from \"DscData\" where \"DscdGuid\" = 'VouItems' and \"DscdID\" = " + voucher),
              "0");
    EXPECT_EQ(db.Sql("select count(*) from \"VouInfo\" where \"VonfMaster\" = " + voucher), "0");
    EXPECT_EQ(db.Sql("select count(*) from \"VouHolds\" where \"VuhMaster\" = " + voucher), "0");
    EXPECT_EQ(db.Totals(3), "7.0000|0.0000|0.0000|0.0000");
    EXPECT_EQ(db.Sql("select string_agg(\"DscdValue\", ',' order by \"DscdValue\") from \"DscData\""),
              "ليس للسطر,يبقى");
    EXPECT_EQ(db.Sql("select count(*) from \"VouItems\""), "2");

    // Deleting a journal takes the documents written under it.
    db.Run("delete from \"Journals\" where \"JurID\" = (select \"VouJournal\" from \"Vouchers\" where \"VouID\" = " +
           kept + ")");
    EXPECT_EQ(db.Sql("select count(*) from \"VouItems\""), "0");
    EXPECT_EQ(db.Totals(3), "0.0000|0.0000|0.0000|0.0000");
}

// A master of none (0) is stored as null; an unknown account is refused and
// an account with lines cannot be deleted.
TEST(AccountingSchema, ReferencesOfNoneAreNullAndUnknownAccountsAreRefused) {
    KV_REQUIRE_PG();
    TLedgerFirm db;
    ASSERT_TRUE(db.Made);
    EXPECT_EQ(db.Sql("insert into \"Vouchers\" (\"VouAccount\", \"VouBranch\", \"VouAccDealer\") values (0, 0, 0) "
                     "returning coalesce(\"VouAccount\"::text, 'null') || coalesce(\"VouBranch\"::text, 'null') || "
                     "coalesce(\"VouAccDealer\"::text, 'null')"),
              "nullnullnull");
    EXPECT_THROW(db.Run("insert into \"Vouchers\" (\"VouAccount\") values (999)"), std::exception);
    db.Lines(db.Voucher(), "1");
    EXPECT_THROW(db.Run("delete from \"Accounts\" where \"ElmID\" = 3"), std::exception);
    EXPECT_EQ(db.Totals(3), "1.0000|0.0000|0.0000|0.0000");
}

// The totals repair the maintenance runs rebuilds the totals the triggers
// keep, also on a connection where "Accounts" is a user's limited view.
TEST(AccountingSchema, TheTotalsRepairRebuildsTheTotalsTheTriggersKeep) {
    KV_REQUIRE_PG();
    TLedgerFirm db;
    ASSERT_TRUE(db.Made);
    db.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"AccMaxBalance\") values (9, 'بلا قيود', "
           "922337203685477.5807)");
    db.Lines(db.Voucher(), "100");
    db.Lines(db.Voucher(true), "0.00004");
    db.Lines(db.Voucher(true), "0.00005");
    db.Lines(db.Voucher(true), "12.34567");
    db.Lines(db.Voucher(), "922337203685.4775");
    const std::string kept = db.AllTotals();
    // Each line rounded to money, halves to even: 0.00004 and 0.00005 add
    // nothing, 12.34567 adds 12.3457; the large line keeps its four decimals.
    ASSERT_EQ(db.Totals(3), "922337203797.8232|0.0000|12.3457|0.0000");

    db.Run("update \"AccTotals\" set \"ActDebit\" = 1, \"ActHoldCredit\" = -3");
    db.Run("delete from \"AccTotals\" where \"ActAccount\" = 4");
    // A restricted user's session: the temporary view sees no account at all.
    db.Run("create temp view \"Accounts\" as select \"Accounts\".* from \"Accounts\" where false");
    EXPECT_EQ(db.Sql("select count(*) from \"Accounts\""), "0");
    // The maintenance's statements, in one transaction.
    prmDB::TRExecute(*db.Connection, [&](TkvcSQLCommand& Command) {
        for (const char* statement :
             {"select procSetLocalVariable('Maintenance', 'True')", "select procFixAccTotals()"}) {
            Command.SetSQLText(statement);
            (void)Command.Execute(true);
        }
    });
    EXPECT_EQ(db.AllTotals(), kept);
    // Postings through that session still reach the totals with their limits.
    db.Run("delete from \"AccTotals\" where \"ActAccount\" = 9");
    db.Run("insert into \"Vouchers\" (\"VouAccount\") values (9)");
    db.Run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmDebit\", \"ItmCredit\") "
           "select v.m, l.n, l.a, l.d, l.c from (select max(\"VouID\") as m from \"Vouchers\") v, "
           "(values (0, 9, 1, 0), (1, 4, 0, 1)) l(n, a, d, c)");
    EXPECT_EQ(db.Sql("select \"ActDebit\" || '|' || \"ActMaxBalance\" from \"AccTotals\" where \"ActAccount\" = 9"),
              "1.0000|922337203685477.5807");
}

// A rebuild keeps the documents, lines, journals and totals as they were (the
// rows are copied, not posted again), and the upkeep goes on afterwards.
TEST(AccountingSchema, ARebuildKeepsTheLedgerAndItsUpkeepGoesOn) {
    KV_REQUIRE_PG();
    TLedgerFirm db;
    ASSERT_TRUE(db.Made);
    db.Sql("select setval('SeqVouID', 5000000000)");
    const std::string voucher = db.Voucher(true);
    db.Lines(voucher, "100");
    db.Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
           "values ('VouItems', " +
           voucher + ", 0, 5, 'أزرق')");
    db.Run("insert into \"AccUsers\" (\"AusrAccount\", \"AusrUsername\", \"AusrToken\") values (3, 'u', 'سر')");
    const std::string totals = db.AllTotals();
    const std::string hash = db.Sql("select \"AusrToken\" from \"AccUsers\"");
    db.Connection.reset();

    std::unique_ptr<TPGScriptor> scriptor = db.Firm.Scriptor();
    ASSERT_TRUE(scriptor->RebuildDB(db.Firm.Name));
    db.Connection = db.Firm.Connect();
    EXPECT_EQ(db.AllTotals(), totals) << "copied, not posted twice";
    EXPECT_EQ(db.Sql("select \"AusrToken\" from \"AccUsers\""), hash) << "a hash is not hashed again";
    EXPECT_EQ(db.Sql("select \"VonfCount\" || '|' || \"VonfDebit\" from \"VouInfo\" where \"VonfMaster\" = " + voucher),
              "2|100.0000");

    db.Run("update \"Vouchers\" set \"VouIsHold\" = false where \"VouID\" = " + voucher);
    EXPECT_EQ(db.Totals(3), "100.0000|0.0000|0.0000|0.0000") << "the upkeep goes on";
    const std::string next = db.Voucher();
    EXPECT_EQ(next, "5000000002");
    db.Lines(next, "1");
    EXPECT_EQ(db.Totals(3), "101.0000|0.0000|0.0000|0.0000");
    db.Run("delete from \"Vouchers\" where \"VouID\" = " + voucher);
    EXPECT_EQ(db.Sql("select count(*) from \"DscData\""), "0");
    EXPECT_EQ(db.Totals(3), "1.0000|0.0000|0.0000|0.0000");
    EXPECT_TRUE(scriptor->Check(db.Firm.Name)->State().Empty());
}

// The views: held vouchers, the last process of an account, the years with
// their dates, the points of memberships and the items of payment bundles.
TEST(AccountingSchema, TheViewsAnswerAsTheirReadersRelyOn) {
    KV_REQUIRE_PG();
    TLedgerFirm db;
    ASSERT_TRUE(db.Made);
    db.Run("insert into \"AccProcs\" (\"AcpsAccount\", \"AcpsDate\") values (3, '2026-01-01'), (3, '2026-01-01'), "
           "(3, '2025-06-01'), (4, null)");
    EXPECT_EQ(db.Sql("select string_agg(\"AccID\" || '|' || coalesce(\"AccLastProc\"::text, 'null') || '|' || "
                     "\"AccLastID\", ',' order by \"AccID\") from \"viewAccLastProcs\""),
              "3|2026-01-01 00:00:00|2,4|null|4");

    db.Run("insert into \"AccCycles\" (\"AccyName\", \"AccyDate\") values ('2025', '2025-01-01'), "
           "('2026', '2026-01-01 10:00')");
    db.Lines(db.Voucher(), "5");
    EXPECT_EQ(db.Sql("select string_agg(\"AccyName\" || '|' || \"AccyFromDate\" || '|' || \"AccyToDate\" || '|' || "
                     "coalesce(\"AccyMinDate\"::text, 'null'), ',' order by \"AccyID\") from \"viewAccCycles\""),
              "2025|2025-01-01 00:00:00|2025-12-31 00:00:00|null,2026|2026-01-01 00:00:00|2026-12-31 00:00:00|"
              "2026-01-05 00:00:00");

    db.Run("insert into \"Memberships\" (\"MshpID\", \"MshpName\", \"MshpPointDebit\") values (2, 'ذهبية', 10)");
    db.Run("insert into \"AccMemberships\" (\"AcmpAccount\", \"AcmpMembership\", \"AcmpPntDebit\") values (3, 2, 10)");
    db.Run("insert into \"PointData\" (\"PntdAccount\", \"PntdMembership\", \"PntdDebit\", \"PntdCredit\") values "
           "(3, 2, 2.5, 0), (3, 2, 0, 1.25), (4, 2, 100, 0)");
    EXPECT_EQ(db.Sql("select \"AcmpAccount\" || '|' || \"MshpName\" || '|' || \"MshpPointDebit\" || '|' || "
                     "\"PntdDebit\" || '|' || \"PntdCredit\" from \"viewAccPointData\""),
              "3|ذهبية|10.0000|12.5000|1.2500");

    db.Run("insert into \"MunPays\" (\"MnpyID\", \"MnpyItems\") values (1, '[{\"MptmMuniment\": 3, "
           "\"MptmCurDebit\": 12.345678, \"MptmDoc\": \"إيصال\"}, {\"MptmPayID\": 1099511627777, "
           "\"MptmDate\": \"2026-03-15\", \"MptmAccount\": \"x\"}]'), (2, 'ليس JSON'), (3, null)");
    EXPECT_EQ(db.Sql("select string_agg(\"MnpyID\" || ':' || \"MnpyCount\" || ':' || (\"MnpySession\" = " + db.Session +
                     ")::text, ',' order by \"MnpyID\") from \"MunPays\""),
              "1:2:true,2:0:true,3:0:true");
    EXPECT_EQ(db.Sql("select string_agg(\"MptmMaster\" || '|' || \"MptmNumber\" || '|' || \"MptmMuniment\" || '|' || "
                     "coalesce(\"MptmDate\"::text, 'null') || '|' || \"MptmPayID\" || '|' || \"MptmAccount\" || '|' || "
                     "\"MptmCurDebit\" || '|' || \"MptmDoc\", ',' order by \"MptmNumber\") from \"viewMnpyItems\""),
              "1|0|3|null|0|0|12.3457|إيصال,1|1|0|2026-03-15 00:00:00|1099511627777|0|0.0000|");

    // The dealers are the accounts marked as dealers, under their own ids and names.
    db.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"AccIsDealer\") values (7, 'مؤسسة النور "
           "للتجارة', true), (6, 'عميل', false)");
    EXPECT_EQ(db.Sql("select string_agg(\"ElmID\" || '|' || \"ElmName\", ',' order by \"ElmID\") from \"viewAccDealers\""),
              "7|مؤسسة النور للتجارة");
}

// An account user's password is kept only as the hash the record writes (a
// password in clear is refused) and a token only as its hash, in the form the
// record checks; an update of the row keeps both.
TEST(AccountingSchema, AccountUsersKeepTheirPasswordAndTokenOnlyAsHashes) {
    KV_REQUIRE_PG();
    TLedgerFirm db;
    ASSERT_TRUE(db.Made);
    TAccUsersRec user;
    user.SetPassword("كلمة-سر");
    db.Run("insert into \"AccUsers\" (\"AusrAccount\", \"AusrUsername\", \"AusrPassword\", \"AusrToken\") values "
           "(3, 'عميل', '" +
           user.Password + "', 'token-1'), (4, 'other', '', null)");
    EXPECT_THROW(db.Run("insert into \"AccUsers\" (\"AusrAccount\", \"AusrPassword\") values (5, 'كلمة-سر')"),
                 std::exception);
    EXPECT_THROW(db.Run("update \"AccUsers\" set \"AusrPassword\" = 'pbkdf2$x' where \"AusrAccount\" = 3"),
                 std::exception);
    EXPECT_EQ(db.Sql("select count(*) from \"AccUsers\" where \"AusrPassword\" like '%كلمة%'"), "0");
    db.Run("update \"AccUsers\" set \"AusrNote\" = 'ملاحظة'");
    TAccUsersRec stored;
    stored.Password = db.Sql("select \"AusrPassword\" from \"AccUsers\" where \"AusrAccount\" = 3");
    stored.Token = db.Sql("select \"AusrToken\" from \"AccUsers\" where \"AusrAccount\" = 3");
    EXPECT_EQ(stored.Password, user.Password);
    EXPECT_TRUE(stored.CheckPassword("كلمة-سر"));
    EXPECT_TRUE(stored.CheckToken("token-1")) << stored.Token;
    EXPECT_FALSE(stored.CheckToken("token-2"));
    TAccUsersRec recorded;
    recorded.SetToken("token-1");
    EXPECT_EQ(stored.Token, recorded.Token) << "the database hashes a token as the record does";
    EXPECT_EQ(db.Sql("select coalesce(\"AusrPassword\", 'null') || '|' || coalesce(\"AusrToken\", 'null') from "
                     "\"AccUsers\" where \"AusrAccount\" = 4"),
              "|null");
}

namespace {

// The job agent's schema in the cluster's "postgres".
bool LedgerHasJobAgent(TprmPGConnection& vServer) {
    try {
        vServer.Execute("create extension if not exists pgagent");
    } catch (...) {
    }
    return Scalar(vServer, "select count(*) from pg_extension where extname = 'pgagent'") == "1";
}

} // namespace

// With this schema the session keeps the release job, and a running pgagent
// releases exactly the held vouchers whose date has come, their lines leaving
// the held totals.
TEST(AccountingSchema, TheReleaseJobOfARunningJobAgentReleasesTheDueHeldVouchers) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    std::unique_ptr<TprmPGConnection> admin = vqetest::MakeFirmWithAdministrator(firm);
    ASSERT_FALSE(HasFatalFailure());
    std::unique_ptr<TprmPGConnection> server = firm.Connect("postgres");
    if (!LedgerHasJobAgent(*server)) GTEST_SKIP() << "the cluster has no pgagent extension (scripts/deps installs it)";
    const std::string jobs = "(select jobid from pgagent.pga_job where jobname = '" + firm.Name + "_release')";
    struct TJobsCleanUp {
        TprmPGConnection& Server;
        std::string Name;
        ~TJobsCleanUp() {
            try {
                Server.Execute("delete from pgagent.pga_job where starts_with(jobname, '" + Name + "_')");
            } catch (...) {
            }
        }
    } cleanUp{*server, firm.Name};

    admin->Execute(
        "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (3, 'الصندوق'), (4, 'المبيعات');"
        "insert into \"Vouchers\" (\"VouID\", \"VouMunNumber\", \"VouIsHold\", \"VouAutoUnholdDate\") values "
        "(1, 'سند-١', true, current_date - 1), (2, 'سند-٢', true, current_date), "
        "(3, 'سند-٣', true, current_date + 1), (4, 'سند-٤', true, null), "
        "(5, 'سند-٥', false, current_date - 3);"
        "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmDebit\", \"ItmCredit\") "
        "select v, n, 3 + n, (1 - n) * v * 10, n * v * 10 from generate_series(1, 5) v, "
        "generate_series(0, 1) n");
    EXPECT_EQ(Scalar(*admin, "select \"ActDebit\" || '|' || \"ActHoldDebit\" from \"AccTotals\" where "
                             "\"ActAccount\" = 3"),
              "150.0000|100.0000");

    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(vqetest::AdministratorParams(firm)));
    ASSERT_TRUE(session->CreateAutoJobs());
    EXPECT_EQ(Scalar(*server, "select jstdbname || '|' || jstcode from pgagent.pga_jobstep where jstjobid = " + jobs),
              firm.Name +
                  "|update \"Vouchers\" set \"VouIsHold\" = false where \"VouIsHold\" and \"VouAutoUnholdDate\" <= "
                  "current_date");
    server->Execute("update pgagent.pga_job set jobenabled = false where jobname = '" + firm.Name + "_email'");
    ASSERT_TRUE(session->RunAutoJobs("release"));
    ASSERT_TRUE(session->Disconnect());

    osProcess::TChild agent;
    osProcess::TCommand command;
    command.Args = {"pgagent",
                    "-f",
                    "-t",
                    "1",
                    "-l",
                    "1",
                    "host=" + firm.Db.Host() + " port=" + std::to_string(firm.Db.Port()) +
                        " dbname=postgres user=" + firm.Db.User()};
    command.StdOut = osProcess::TOutput::Discard;
    command.StdErr = osProcess::TOutput::Discard;
    ASSERT_TRUE(agent.Start(command)) << agent.StartResult().StartErrorText;
    std::string status;
    for (int i = 0; i < 600 && status.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = Scalar(*server, "select coalesce(string_agg(jlgstatus::text, ''), '') from pgagent.pga_joblog "
                                 "where jlgjobid = " +
                                     jobs + " and jlgstatus <> 'r'");
    }
    agent.Kill(SIGTERM);
    (void)agent.Wait();

    EXPECT_EQ(status, "s");
    EXPECT_EQ(Scalar(*admin, "select string_agg(\"VouMunNumber\" || '=' || \"VouIsHold\", ' ' order by \"VouID\") "
                             "from \"Vouchers\""),
              "سند-١=false سند-٢=false سند-٣=true سند-٤=true سند-٥=false");
    EXPECT_EQ(Scalar(*admin,
                     "select string_agg(\"ActAccount\" || ':' || \"ActDebit\" || '|' || \"ActCredit\" || '|' || "
                     "\"ActHoldDebit\" || '|' || \"ActHoldCredit\", ' ' order by \"ActAccount\") from \"AccTotals\""),
              "3:150.0000|0.0000|70.0000|0.0000 4:0.0000|150.0000|0.0000|70.0000");
    EXPECT_EQ(Scalar(*admin, "select string_agg(\"VuhMaster\"::text, ',' order by \"VuhMaster\") from \"VouHolds\" "
                             "where not \"VuhIsHold\""),
              "1,2");
}
