// The e-mail account items on a firm database of the test PostgreSQL: saved
// once however often, read back, deleted, and their passwords enciphered at
// rest as psql sees them.
#include "modules/agenda/agnCommons.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/objects/prmClassesEncoding.h"

#include "testing/kvRunTool.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// Saving has to carry both texts unchanged as data: the first mixes Arabic letters, Arabic-Indic
// digits and a space, the second holds a single quote and double quotes that would break a
// statement they were pasted into.
constexpr const char* sEmlaPOPPassword = "كلمة-سر-١٢٣ pop";
constexpr const char* sEmlaSMTPPassword = "S3cret'; drop table \"EmailAccounts\"; --";

class TEmailAccountItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion returns from SetUp at once, leaving Connection and Transaction null;
        // gtest then does not run the test body.
        KV_REQUIRE_PG();
        ASSERT_TRUE(Firm.Create());
        Connection = Firm.Connect();
        Transaction = Connection->CreateTransaction();
    }
    // Runs on the Connection that also made Transaction, so a row count read here is no proof of a
    // commit by itself; the tests ask Transaction->Active() for that. Psql below opens its own
    // session and sees committed rows only.
    std::string Sql(const std::string& vSQL) { return Scalar(*Connection, vSQL); }
    // What psql prints for the statement, rows on lines, columns split by "|".
    std::string Psql(const std::string& vSQL) {
        // -X keeps a personal psqlrc out and ON_ERROR_STOP turns a failed statement into a
        // non-zero status. The output keeps its line end, so a count of zero comes back as "0\n".
        int status = 0;
        const std::string out =
            kvtest::RunTool({"psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", Firm.Db.Host(), "-p",
                             std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name, "-c", vSQL},
                            status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    // Fills every field the tests compare except ID. An item that has not been saved keeps ID 0,
    // which is what makes its first Save add a row and its later ones update that row.
    static void Riyadh(TEmailAccountItem& item) {
        item.Name = "مكتب الرياض";
        item.POPServer = "pop.example.org";
        item.POPPort = "995";
        item.POPPassword = sEmlaPOPPassword;
        item.SMTPServer = "smtp.example.org";
        item.SMTPPort = "587";
        item.SMTPPassword = sEmlaSMTPPassword;
        item.Account = "riyadh";
        item.Email = "riyadh@example.org";
        item.Active = true;
        item.Note = "الحساب الرئيسي";
    }

    // Members are destroyed in reverse order: the transaction goes before its connection, and the
    // connection before the database it is open on. Keep this order when adding members.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

TEST_F(TEmailAccountItemTest, SavingTwiceWritesOneRowAndReloadReadsEveryField) {
    TEmailAccountItem item;
    Riyadh(item);
    item.Save(*Transaction);
    ASSERT_NE(item.ID, 0) << "the new id is read back";
    const Integer id = item.ID;
    item.Save(*Transaction);
    EXPECT_EQ(item.ID, id);
    EXPECT_EQ(Sql("select count(*) from \"EmailAccounts\""), "1");
    EXPECT_FALSE(Transaction->Active()) << "committed";

    // Changes a text, empties a port and clears a flag; the fields left alone, both passwords
    // among them, must come through the update unchanged.
    item.Name = "مكتب الرياض الجديد";
    item.SMTPPort = "";
    item.Active = false;
    item.Save(*Transaction);
    EXPECT_EQ(Sql("select count(*) from \"EmailAccounts\""), "1");

    TEmailAccountItem second;
    Riyadh(second);
    second.Email = "jeddah@example.org";
    second.SMTPPassword = "";
    second.Save(*Transaction);
    EXPECT_GT(second.ID, id);

    TEmailAccountItems items;
    items.Reload(*Transaction);
    ASSERT_EQ(items.Count(), 2);
    // The first place must go to the lower id. Sorted by name the second item would lead, because
    // its name is the beginning of this one's.
    const TEmailAccountItem& read = *items.Items(0);
    EXPECT_EQ(read.ID, id);
    EXPECT_EQ(read.Name, "مكتب الرياض الجديد");
    EXPECT_EQ(read.POPServer, "pop.example.org");
    EXPECT_EQ(read.POPPort, "995");
    EXPECT_EQ(read.POPPassword, sEmlaPOPPassword);
    EXPECT_EQ(read.SMTPServer, "smtp.example.org");
    EXPECT_EQ(read.SMTPPort, "");
    EXPECT_EQ(read.SMTPPassword, sEmlaSMTPPassword);
    EXPECT_EQ(read.Account, "riyadh");
    EXPECT_EQ(read.Email, "riyadh@example.org");
    EXPECT_FALSE(read.Active);
    EXPECT_EQ(read.Note, "الحساب الرئيسي");
    EXPECT_EQ(items.Items(1)->SMTPPassword, "") << "no password stays none";
    EXPECT_EQ(items.Find(second.ID), items.Items(1));
    // Id 0 belongs to items without a row, so looking it up finds nothing.
    EXPECT_EQ(items.Find(0), nullptr);
}

TEST_F(TEmailAccountItemTest, PasswordsAreUnreadableInPsql) {
    TEmailAccountItem first;
    Riyadh(first);
    first.Save(*Transaction);
    TEmailAccountItem second;
    Riyadh(second);
    second.Save(*Transaction);
    // In SQL a null on either side makes the whole joined text null; both items carry both
    // passwords, so each line really shows the stored texts.
    const std::string rows = Psql("select \"ElaPOPPassword\" || '|' || \"ElaSMTPPassword\" from \"EmailAccounts\" "
                                  "order by \"ElaID\"");
    EXPECT_EQ(rows.find("كلمة"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("S3cret"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("drop table"), std::string::npos) << rows;
    const std::vector<std::string> stored = {
        Sql("select \"ElaPOPPassword\" from \"EmailAccounts\" where \"ElaID\" = " + std::to_string(first.ID)),
        Sql("select \"ElaPOPPassword\" from \"EmailAccounts\" where \"ElaID\" = " + std::to_string(second.ID))};
    for (const std::string& text : stored)
        EXPECT_TRUE(text.starts_with(prmClasses::prmEncryptHeader)) << text;
    // Both rows hold the same POP password, so the enciphering must vary from one save to the
    // next.
    EXPECT_NE(stored[0], stored[1]) << "equal passwords, different stored texts";
    EXPECT_EQ(Psql("select count(*) from \"EmailAccounts\" where \"ElaSMTPPassword\" like '%S3cret%'"), "0\n");
}

TEST_F(TEmailAccountItemTest, APasswordKeptInTheClearByAnOlderProgramStillReads) {
    // The direct insert goes round Save, which is how an unenciphered text gets into the column.
    Exec(*Connection, "insert into \"EmailAccounts\" (\"ElaName\", \"ElaEmail\", \"ElaSMTPPassword\") values ('قديم', "
                      "'old@example.org', 'plain-old')");
    TEmailAccountItems items;
    items.Reload(*Transaction);
    ASSERT_EQ(items.Count(), 1);
    EXPECT_EQ(items.Items(0)->SMTPPassword, "plain-old");
    // Saved again, it is enciphered.
    items.Items(0)->Save(*Transaction);
    // The statement needs no where clause, since the table holds this one row.
    EXPECT_TRUE(Sql("select \"ElaSMTPPassword\" from \"EmailAccounts\"").starts_with(prmClasses::prmEncryptHeader));
}

TEST_F(TEmailAccountItemTest, APasswordEncipheredUnderAnotherDeploymentKeyIsRefused) {
    TEmailAccountItem item;
    Riyadh(item);
    {
        // Key is read when back is constructed, before the other key is set. The destructor
        // restores it at the closing brace, even if Save throws, so Reload below runs under the
        // first key and later tests are not affected.
        struct TKeyBack {
            TprmCipherKey Key = prmClasses::TextCipherKey();
            ~TKeyBack() { prmClasses::SetTextCipherKey(Key); }
        } back;
        TprmCipherKey other{};
        other.fill(0x5A);
        prmClasses::SetTextCipherKey(other);
        item.Save(*Transaction);
    }
    TEmailAccountItems items;
    // Reload must throw instead of handing out a garbled or empty password, and must not leave the
    // transaction open behind it.
    EXPECT_ANY_THROW(items.Reload(*Transaction));
    EXPECT_FALSE(Transaction->Active());
}

TEST_F(TEmailAccountItemTest, DeleteRemovesItsRowOnlyAndAFailedSaveWritesNothing) {
    TEmailAccountItem kept;
    Riyadh(kept);
    kept.Save(*Transaction);
    TEmailAccountItem gone;
    Riyadh(gone);
    gone.Save(*Transaction);
    TEmailAccountItem unsaved;
    Riyadh(unsaved);
    unsaved.Delete(*Transaction);
    EXPECT_EQ(Sql("select count(*) from \"EmailAccounts\""), "2") << "an item of id 0 deletes nothing";
    gone.Delete(*Transaction);
    EXPECT_EQ(gone.ID, 0);
    // string_agg joins the ids of all rows, so equality with one id proves both that a single row
    // is left and that it is the right one.
    EXPECT_EQ(Sql("select string_agg(\"ElaID\"::text, ',') from \"EmailAccounts\""), std::to_string(kept.ID));

    TEmailAccountItem tooLong;
    Riyadh(tooLong);
    // 251 characters are more than the save accepts, so it fails; the item must then still count
    // as unsaved.
    tooLong.Name = std::string(251, 'x');
    EXPECT_ANY_THROW(tooLong.Save(*Transaction));
    EXPECT_EQ(tooLong.ID, 0);
    // PostgreSQL refuses further statements in a failed transaction until it is rolled back, so
    // the count below depends on this too.
    EXPECT_FALSE(Transaction->Active()) << "rolled back";
    EXPECT_EQ(Sql("select count(*) from \"EmailAccounts\""), "1");
}

} // namespace
