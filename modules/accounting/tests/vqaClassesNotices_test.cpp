// The balance notices on a firm database of the test PostgreSQL with the
// accounting and agenda schemas, for the logged-in administrator: the SMS
// texts of a voucher's contacts, their rows in the agenda's SMS queue, and
// one e-mail per contact address with its values escaped.
#include "modules/accounting/kinds/vqaClassesNotices.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "modules/agenda/agnClasses.h"

#include "framework/objects/prmUtilsMoney.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using vqatest::Money;

// Contacts 12 "<b>A&B</b>" (two phones, an address) and 13 "مؤسسة النور"
// (one phone); 14 a plain account with a phone; 15 the cash account.
// Templates 1 (SMS) and 2 (e-mail, subject "كشف حساب"); e-mail account 7
// the administrator's; kind 30 vouchers.
class TvqaNoticesTest : public vqatest::TAccSessionTest {
protected:
    // A skip raised inside the base SetUp only returns from that function, so this override has to
    // check for it itself; otherwise the inserts below would run without a prepared session.
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
             "\"DscGuids\") values (31, 'الجوال', 0, 'Text', 'Phone', '{Accounts}'), "
             "(32, 'البريد', 0, 'Text', 'Email', '{Accounts}')");
        // The name of contact 12 holds markup characters so that plain SMS text and escaped e-mail
        // text come out differently.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"AccIsContact\") values "
             "(12, '<b>A&B</b>', true), (13, 'مؤسسة النور', true), (14, 'حساب عادي', false), "
             "(15, 'الصندوق', false)");
        // Account 14 has both a phone and an address. When it gets no notice, the cause is its
        // false AccIsContact and not missing data. Contact 13 starts with a phone only; the e-mail
        // test adds its address.
        Exec("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
             "\"DscdValue\") values ('Elements', 0, 12, 0, 31, '0500000001'), ('Elements', 0, 12, 1, 31, "
             "'0500000002'), ('Elements', 0, 12, 2, 32, 'a.b@example.com'), ('Elements', 0, 13, 0, 31, "
             "'0500000003'), ('Elements', 0, 14, 0, 31, '0500000004'), ('Elements', 0, 14, 1, 32, "
             "'plain@example.com')");
        // Template 3 exists but has an empty body, which is a different case from an id that is
        // not in the table. The %ID% mark appears only in the SMS template.
        Exec("insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\") values "
             "(1, 'رسالة', '%Account% %Number%: %Value% / %Balance% #%ID% %MunName%'), "
             "(2, 'كشف حساب', '<p>%Account% %Email%: %Value% / %Balance% %MunName%</p>'), (3, 'فارغ', '')");
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values "
             "(30, 'سند <قيد>', 0, 'Vouchers')");
        Exec("insert into \"EmailAccounts\" (\"ElaID\", \"ElaName\", \"ElaEmail\") values (7, 'المحاسبة', "
             "'acc@example.org')");
        // The administrator's id is looked up by login name, so the link to e-mail account 7 does
        // not depend on a fixed user id.
        Exec("insert into \"UserEmails\" (\"UemlUser\", \"UemlAccount\", \"UemlNumber\") select \"ElmID\", 7, 0 "
             "from \"Users\" where \"UsrLoginName\" = '" +
             std::string(vqetest::sAdminName) + "'");
    }
    // A voucher of kind 30 with lines (account, debit, credit); its id.
    Int64 Voucher(Int64 vID, const std::vector<std::tuple<Integer, const char*, const char*>>& vLines) {
        // The insert gives no journal value; the database returns the one it stored, and each line
        // below must carry the same value.
        const std::string journal = Sql("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values (" +
                                        std::to_string(vID) + ", 30, '2024-05-01') returning \"VouJournal\"");
        // The lines in one statement: the voucher balances when it is stored.
        Integer number = 0;
        // Currency and rate are both 1, so each debit and credit text is used twice: as the
        // currency amount and as the base amount. Lines are numbered from 0 in the order given.
        std::string values;
        for (const auto& [account, debit, credit] : vLines)
            values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(vID) + ", " +
                      std::to_string(number++) + ", 30, " + std::to_string(account) + ", " + journal +
                      ", '2024-05-01', 1, 1, " + debit + ", " + credit + ", " + debit + ", " + credit + ")";
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
             "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") "
             "values " +
             values);
        return vID;
    }
    // Expected amounts go through the product's own formatter, so the tests check which amount is
    // shown and not how many decimals or separators it has.
    static std::string M(const char* vText) { return prmUtils::MoneyToStr(Money(vText)); }
};

TEST_F(TvqaNoticesTest, EachContactPhoneGetsItsMovementAndBalance) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The SMS rows checked further down belong to the agenda, so its agent must be present as well
    // as the accounting one.
    ASSERT_NE(agnAgent(), nullptr);
    // An earlier voucher: contact 12 owes 500 already; 13 had a credit of 10.
    Voucher(5000000001LL, {{12, "500", "0"}, {13, "0", "10"}, {15, "0", "490"}});
    // Contact 12 moves by 100 - 40 = 60, and 500 + 60 gives the balance 560. Contact 13 moves by
    // 40 - 100 = -60, and -10 - 60 gives -70. Several lines on one account must end in one figure.
    // Accounts 14 and 15 make debits and credits meet at 210.
    const Int64 voucher =
        Voucher(5000000002LL, {{12, "100", "0"}, {12, "0", "40"}, {13, "40", "0"}, {13, "0", "100"},
                               {14, "70", "0"}, {15, "0", "70"}});
    // The reference id is 2^53 + 1, which a double cannot hold: had it passed through one, the
    // text would end in 992 instead of 993.
    const vqaClasses::TSMSDataArray messages = vqaClasses::MakeSMSs(*agent, 30, 9007199254740993LL, voucher, 1);
    struct TExpected {
        Integer Account;
        const char* Number;
        std::string Message;
    } const expected[] = {
        {12, "0500000001", "<b>A&B</b> 0500000001: " + M("60") + " / " + M("560") + " #9007199254740993 سند <قيد>"},
        {12, "0500000002", "<b>A&B</b> 0500000002: " + M("60") + " / " + M("560") + " #9007199254740993 سند <قيد>"},
        {13, "0500000003", "مؤسسة النور 0500000003: " + M("60") + " / " + M("-70") + " #9007199254740993 سند <قيد>"},
    };
    // This has to stop the test on a mismatch, because the loop indexes the expected array by the
    // message count.
    ASSERT_EQ(messages.size(), std::size(expected)) << "two phones two messages; no plain account";
    for (size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i].Account, expected[i].Account);
        EXPECT_EQ(messages[i].Number, expected[i].Number);
        // For contact 13 the movement of -60 reads as 60, while the balance of -70 keeps its sign.
        EXPECT_EQ(messages[i].Message, expected[i].Message) << "an SMS shows the movement without its sign";
    }
    // Three ways to have no text: no template chosen, a template with an empty body, and an id
    // that does not exist.
    for (const Integer noTemplate : {0, 3, 99}) {
        SCOPED_TRACE(noTemplate);
        EXPECT_TRUE(vqaClasses::MakeSMSs(*agent, 30, 1, voucher, noTemplate).empty());
    }

    vqaClasses::SendSMS(*agent, 30, 77, voucher, 1);
    // The query reads the whole table, so exactly three rows also shows that the MakeSMSs calls
    // above queued nothing. SmsRefID takes the reference id 77 and SmsRefData the voucher id.
    // concat_ws leaves out nulls, so an unset column would shorten a row's text.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"SmsNumber\", \"SmsContact\", \"SmsRefMuniment\", \"SmsRefID\", "
                  "\"SmsRefData\", \"SmsIsAuto\"::text), ' ' order by \"SmsID\") from \"SMSs\""),
              "0500000001|12|30|77|5000000002|true 0500000002|12|30|77|5000000002|true "
              "0500000003|13|30|77|5000000002|true");
    vqaClasses::SendSMS(*agent, 30, 77, voucher, 0);
    EXPECT_EQ(Sql("select count(*) from \"SMSs\""), "3") << "template 0 sends nothing";
}

TEST_F(TvqaNoticesTest, EmailsCarryTheSignedMovementEscaped) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // With no earlier voucher, balance equals movement: 60 for contact 12 and 0 for contact 13.
    // Account 14 has an address and a credit of 60, yet must get no mail.
    const Int64 voucher =
        Voucher(5000000003LL, {{12, "100", "0"}, {12, "0", "40"}, {14, "0", "60"}, {13, "40", "0"}, {13, "0", "40"}});
    Exec("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
         "\"DscdValue\") values ('Elements', 0, 13, 1, 32, 'noor@example.com')");
    // These calls and the two after them share one count at the end, so each has to send nothing
    // for it to stay 0.
    for (const auto& [account, template_] : {std::pair{0, 2}, std::pair{7, 0}, std::pair{7, 3}})
        vqaClasses::SendEmails(*agent, 30, 5, voucher, account, template_);
    vqaClasses::SendEmails(*agent, 0, 5, voucher, 7, 2);
    vqaClasses::SendEmails(*agent, 30, 0, voucher, 7, 2);
    EXPECT_EQ(Sql("select count(*) from \"viewEmails\""), "0") << "any id 0 or an empty body sends nothing";

    vqaClasses::SendEmails(*agent, 30, 5, voucher, 7, 2);
    // Only the inserted values are escaped; the template's own p tags stay as markup. Contact 13
    // is still written to although its movement is zero. The subject is the template's name.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"EmlAddress\", \"EmlSubject\", \"EmlBody\"), ' ' order by "
                  "\"EmlAddress\") from \"viewEmails\""),
              "a.b@example.com|كشف حساب|<p>&lt;b&gt;A&amp;B&lt;/b&gt; a.b@example.com: " + M("60") + " / " + M("60") +
                  " سند &lt;قيد&gt;</p> noor@example.com|كشف حساب|<p>مؤسسة النور noor@example.com: " + M("0") +
                  " / " + M("0") + " سند &lt;قيد&gt;</p>");

    // Contact 12 moves by 40 - 100 = -60, which brings the 60 left by the previous voucher to 0.
    const Int64 credit = Voucher(5000000004LL, {{12, "40", "0"}, {12, "0", "100"}, {15, "60", "0"}});
    vqaClasses::SendEmails(*agent, 30, 6, credit, 7, 2);
    // Contact 12 now has two mails, so the highest DocID picks the one just made; the older one
    // shows 60 / 60 and would not match.
    EXPECT_NE(Sql("select \"EmlBody\" from \"viewEmails\" where \"EmlBody\" like '%A&amp;B%' order by \"DocID\" desc "
                  "limit 1")
                  .find(": " + M("-60") + " / " + M("0")),
              std::string::npos)
        << "an e-mail keeps the sign of a credit movement; the balance includes the voucher";
}

} // namespace
