// The stock agent's operations on bills, on a firm database of the test
// PostgreSQL made from the program's schema projects, through a session
// logged in as the firm's administrator or as a clerk: the e-signature
// digest, the hold and lock marks and the delete with the voucher the bill
// posted, each checked against the kind's right and the journal's lock; the
// single-value look-ups, the related bills, the materials a bill may use,
// the printers, the logs and the description of the bills still to be paid.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesOps.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesRoot.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

Currency OpsMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

TDateTime OpsDay(int vYear, int vMonth, int vDay) {
    return rtl::EncodeDate(static_cast<Word>(vYear), static_cast<Word>(vMonth), static_cast<Word>(vDay));
}

// The options text of a bill kind with its payments and the report sent to phones.
template <typename TKind> std::string OpsKindText(const std::string& vPayments, const std::string& vSendReport = {}) {
    std::unique_ptr<TKind> kind = rtl::New<TKind>();
    kind->SetPayments(vPayments);
    kind->SetSendReport(vSendReport);
    return kind->VQLString();
}

// The seed name of the sale kind 21, whose rules the clerks get.
std::string OpsSaleSeed() {
    std::unique_ptr<TSaleBillMuniment> kind = rtl::New<TSaleBillMuniment>();
    kind->SetID(21);
    return kind->SeedName();
}

// The sale kind 21, the accounts 104 and 105 and the bills 15 (account 104,
// 2 March 2024, debit 250.5) and 16.
class TstcOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TstcAgent>("TstcAgent");
        AddKind(21, "فاتورة مبيعات", "SaleBill", OpsKindText<TSaleBillMuniment>(""));
        Exec(*Admin, "update \"Muniments\" set \"MunData\" = '{\"Options\": {\"MnoDirection\": -1}}' where "
                     "\"MunID\" = 21");
        Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (104, 'شركة النور للتجارة'), (105, "
                     "'مؤسسة الأمل')");
        Exec(*Admin, "insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilMunNumber\", \"BilDate\", "
                     "\"BilAccount\", \"BilDebit\", \"BilCredit\") values (15, 21, '1', '2024-03-02', 104, 250.5, 0), "
                     "(16, 21, '2', '2024-03-05', 104, 0, 40)");
    }
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid, const std::string& vOptions,
                 bool vInternal = false) {
        Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", "
                     "\"MunNumber\", \"MunCategory\", \"MunOptions\") values (" +
                         std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', " + (vInternal ? "true" : "false") +
                         ", 0, '', " + prmSQL::SQLStr(vOptions).str() + ")");
    }
    // A user with the rules given (JSON form).
    void AddUser(const std::string& vLogin, const std::string& vRules) {
        Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
                     "\"UsrRules\") values ('" +
                         vLogin + "', '" + vLogin + "', false, '" + vqeSessions::HashPassword("pw") + "', '" + vRules +
                         "')");
    }
    // A session of the core's list logged in as vLogin; its agent.
    TstcAgent& LogIn(const std::string& vLogin = vqetest::sAdminName) {
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (vLogin != vqetest::sAdminName) {
            params->GetParam("UserName")->SetAsString(vLogin);
            params->GetParam("Password")->SetAsString("pw");
        }
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(session->Connect(params));
        TstcAgent* agent = session->Agents().Find<TstcAgent>();
        EXPECT_NE(agent, nullptr);
        return *agent;
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    std::string Journal(const char* vBill) {
        return Sql(std::string("select \"BilJournal\" from \"Bills\" where \"BilID\" = ") + vBill);
    }
    // A voucher of kind 21 posted by bill vBill.
    void AddVoucher(const char* vBill) {
        Exec(*Admin, std::string("insert into \"Vouchers\" (\"VouMuniment\", \"VouRefID\", \"VouDate\") values (21, ") +
                         vBill + ", '2024-03-02')");
    }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
};

// --- the e-signature digest

TEST(stcClassesOps, TheSignatureTextIsIdAccountDateAndTheNetAmountInTheGeneralFormat) {
    struct TEsignCase {
        Int64 ID;
        Integer Account;
        const char* Net;
        const char* Text;
    };
    const TEsignCase cases[] = {
        {15, 104, "250.5", "15.104.2024-03-02.250.5"},
        {15, 104, "1500", "15.104.2024-03-02.1500"},
        {15, 104, "-12.5", "15.104.2024-03-02.-12.5"},
        {15, 104, "0", "15.104.2024-03-02.0"},
        {15, 0, "0.0001", "15.0.2024-03-02.0.0001"},
        {1099511627777, 2147483647, "99999999999.9999", "1099511627777.2147483647.2024-03-02.99999999999.9999"},
    };
    for (const TEsignCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(stcClasses::BilEsignText(c.ID, c.Account, OpsDay(2024, 3, 2), OpsMoney(c.Net)), c.Text);
    }
}

TEST_F(TstcOpsTest, TheSignatureDigestIsTheMD5OfTheTextsUtf16Bytes) {
    TstcAgent& agent = LogIn();
    // printf '15.104.2024-03-02.250.5' | iconv -t UTF-16LE | md5sum
    EXPECT_EQ(stcClasses::LookupBilEsignHash(agent, 15), "530f5b9ac561f44d2f75cfc9c03624e7");
    EXPECT_EQ(stcClasses::LookupBilEsignHash(agent, 0), "");
    EXPECT_EQ(stcClasses::LookupBilEsignHash(agent, 99), "") << "no bill";
    Exec(*Admin, "update \"Bills\" set \"BilCredit\" = 0.5 where \"BilID\" = 15");
    EXPECT_NE(stcClasses::LookupBilEsignHash(agent, 15), "530f5b9ac561f44d2f75cfc9c03624e7")
        << "a change of the net amount changes the digest";
}

// --- opening a bill

// Keeps the messages the user would have been shown.
class TOpsKeptMessages : public IMsgBoxer {
public:
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Shown.push_back(Msg);
        return mrOk;
    }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}

    std::vector<std::string> Shown;
};

TEST_F(TstcOpsTest, OpeningABillThatIsGoneSaysSo) {
    auto kept = std::make_shared<TOpsKeptMessages>();
    prmClasses::MsgBox()->SetMsgBoxer(kept);
    TstcAgent& agent = LogIn();
    stcClasses::RunBill(agent, 0);
    EXPECT_TRUE(kept->Shown.empty()) << "nothing for 0";
    stcClasses::RunBill(agent, 15);
    EXPECT_TRUE(kept->Shown.empty()) << "a bill that is there opens in its kind";
    stcClasses::RunBill(agent, 4242);
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    ASSERT_EQ(kept->Shown.size(), 1U);
    EXPECT_EQ(kept->Shown[0], prmLangs::_("msgNotFound"));
}

// --- hold, lock and delete

TEST_F(TstcOpsTest, HoldAndLockWriteTrueAndFalse) {
    TstcAgent& agent = LogIn();
    stcClasses::HoldBill(agent, 15, true);
    EXPECT_EQ(Sql("select \"BilIsHold\" from \"Bills\" where \"BilID\" = 15"), "t");
    stcClasses::HoldBill(agent, 15, false);
    EXPECT_EQ(Sql("select coalesce(\"BilIsHold\"::text, 'null') from \"Bills\" where \"BilID\" = 15"), "false")
        << "False, not null";
    stcClasses::LockBill(agent, 16, true);
    EXPECT_EQ(Sql("select \"BilIsLocked\"::text || ',' || coalesce(\"BilIsHold\"::text, 'null') from \"Bills\" where "
                  "\"BilID\" = 16"),
              "true,false");
    stcClasses::LockBill(agent, 16, false);
    EXPECT_EQ(Sql("select \"BilIsLocked\"::text from \"Bills\" where \"BilID\" = 16"), "false");
    // The agent's members are the same routines.
    agent.HoldBill(16, true);
    EXPECT_EQ(Sql("select \"BilIsHold\"::text from \"Bills\" where \"BilID\" = 16"), "true");
    agent.HoldBill(16, false);
    EXPECT_EQ(agent.LookupBilEsignHash(15), "530f5b9ac561f44d2f75cfc9c03624e7");
    EXPECT_EQ(agent.SendMuniments(), "0");
    EXPECT_EQ(agent.EnumBtmElements(0, 0)->Count(), 0);
    // A missing bill and id 0 change nothing and raise nothing.
    stcClasses::HoldBill(agent, 4242, true);
    stcClasses::LockBill(agent, 0, true);
    EXPECT_EQ(Sql("select count(*) from \"Bills\" where \"BilIsHold\" or \"BilIsLocked\""), "0");
}

TEST_F(TstcOpsTest, DeletingABillDeletesTheVoucherItPostedAndNoOther) {
    AddVoucher("15");
    AddVoucher("16");
    TstcAgent& agent = LogIn();
    stcClasses::DeleteBill(agent, 15);
    EXPECT_EQ(Sql("select string_agg(\"BilID\"::text, ',') from \"Bills\""), "16");
    EXPECT_EQ(Sql("select string_agg(\"VouRefID\"::text, ',') from \"Vouchers\""), "16");
    stcClasses::DeleteBill(agent, 0);
    stcClasses::DeleteBill(agent, 15);
    EXPECT_EQ(Sql("select count(*) from \"Bills\""), "1");
}

TEST_F(TstcOpsTest, ABillThatCannotGoKeepsItsVoucher) {
    AddVoucher("15");
    Exec(*Admin, "create function fnOpsKeepBill() returns trigger language plpgsql as $$ begin raise exception "
                 "'kept'; end $$");
    Exec(*Admin, "create trigger OpsKeepBill before delete on \"Bills\" for each row execute function fnOpsKeepBill()");
    TstcAgent& agent = LogIn();
    EXPECT_ANY_THROW(stcClasses::DeleteBill(agent, 15));
    EXPECT_EQ(Sql("select count(*) from \"Bills\" where \"BilID\" = 15"), "1");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouRefID\" = 15"), "1") << "one transaction level";
}

TEST_F(TstcOpsTest, EachChangeNeedsItsRightOfTheBillsKind) {
    AddUser("clerk", "[]");
    const std::string seed = OpsSaleSeed();
    std::string rules = "[{\"Name\":\"" + seed + "\",\"Security\":2}";
    for (const char* privilege : {"Update", "LockBill", "Delete"})
        rules += std::string(",{\"Name\":\"") + privilege + "\",\"Security\":2},{\"Name\":\"" + seed + "." + privilege +
                 "\",\"Security\":2}";
    AddUser("keeper", rules + "]");
    AddVoucher("15");
    struct TRightCase {
        const char* User;
        bool Allowed;
    };
    for (const TRightCase& c : {TRightCase{"clerk", false}, TRightCase{"keeper", true}}) {
        SCOPED_TRACE(c.User);
        TstcAgent& agent = LogIn(c.User);
        const auto refused = [&](const std::function<void()>& vChange, const std::string& vMessage) {
            try {
                vChange();
                ADD_FAILURE() << "changed: " << vMessage;
            } catch (const EprmException& error) {
                EXPECT_EQ(std::string(error.what()), vMessage);
            }
        };
        if (c.Allowed) {
            stcClasses::HoldBill(agent, 15, true);
            stcClasses::LockBill(agent, 15, true);
            EXPECT_EQ(Sql("select \"BilIsHold\"::text || \"BilIsLocked\"::text from \"Bills\" where \"BilID\" = 15"),
                      "truetrue");
            stcClasses::DeleteBill(agent, 15);
            EXPECT_EQ(Sql("select count(*) from \"Bills\" where \"BilID\" = 15"), "0");
            EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "0");
        } else {
            refused([&] { stcClasses::HoldBill(agent, 15, true); },
                    prmLangs::_("You have no right to change this bill"));
            refused([&] { stcClasses::LockBill(agent, 15, true); },
                    prmLangs::_("You have no right to lock or unlock this bill"));
            refused([&] { stcClasses::DeleteBill(agent, 15); }, prmLangs::_("stocks->msgNoDeleteRight"));
            EXPECT_EQ(Sql("select coalesce(\"BilIsHold\", false)::text || coalesce(\"BilIsLocked\", false)::text from "
                          "\"Bills\" where \"BilID\" = 15"),
                      "falsefalse");
            EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "1");
        }
        prmEngines::Core()->Sessions()->Clear();
    }
}

TEST_F(TstcOpsTest, ALockedJournalKeepsTheBillAsItIs) {
    TstcAgent& agent = LogIn();
    agent.Session()->LockJournal(std::stoll(Journal("15")), true);
    const std::string locked = prmLangs::_("The bill's journal is locked");
    const auto refused = [&](const std::function<void()>& vChange) {
        try {
            vChange();
            ADD_FAILURE() << "changed";
        } catch (const EprmException& error) {
            EXPECT_EQ(std::string(error.what()), locked);
        }
    };
    refused([&] { stcClasses::DeleteBill(agent, 15); });
    refused([&] { stcClasses::HoldBill(agent, 15, true); });
    stcClasses::LockBill(agent, 15, true);
    EXPECT_EQ(Sql("select \"BilIsLocked\"::text from \"Bills\" where \"BilID\" = 15"), "true") << "locking never opens";
    refused([&] { stcClasses::LockBill(agent, 15, false); });
    EXPECT_EQ(Sql("select \"BilIsLocked\"::text || coalesce(\"BilIsHold\", false)::text || count(*) over () from "
                  "\"Bills\" where \"BilID\" = 15"),
              "truefalse1");
    stcClasses::HoldBill(agent, 16, true) /* another bill's journal is open */;
    EXPECT_EQ(Sql("select \"BilIsHold\"::text from \"Bills\" where \"BilID\" = 16"), "true");
}

TEST_F(TstcOpsTest, ABillWhoseEInvoiceTheAuthorityHadStaysAsItWasSent) {
    Exec(*Admin, "insert into \"EInvoices\" (\"EinvRefID\", \"EinvRefMuniment\", \"EinvReported\") values (15, 21, "
                 "true), (16, 21, false), (16, 22, true)");
    TstcAgent& agent = LogIn();
    const std::string reported = prmLangs::_("The bill's e-invoice was reported to the tax authority");
    try {
        stcClasses::DeleteBill(agent, 15);
        ADD_FAILURE() << "deleted";
    } catch (const EprmException& error) {
        EXPECT_EQ(std::string(error.what()), reported);
    }
    EXPECT_THROW(stcClasses::HoldBill(agent, 15, true), EprmException);
    stcClasses::DeleteBill(agent, 16) /* its own row is not reported; 22's is another document's */;
    EXPECT_EQ(Sql("select string_agg(\"BilID\"::text, ',') from \"Bills\""), "15");
}

TEST_F(TstcOpsTest, TheLinesOfABillGoTogether) {
    Exec(*Admin, "insert into \"Materials\" (\"ElmID\", \"ElmName\") values (3, 'سكر')");
    Exec(*Admin, "insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmElement\") values (15, 0, 3), (15, 1, "
                 "3), (16, 0, 3)");
    TstcAgent& agent = LogIn();
    stcClasses::DeleteBilItems(agent, 0);
    stcClasses::DeleteBilItems(agent, 15);
    EXPECT_EQ(Sql("select string_agg(\"BtmMaster\" || '/' || \"BtmNumber\", ',') from \"BilItems\""), "16/0");
}

// --- single values

TEST_F(TstcOpsTest, TheLookupsAnswerTheRowOrNothing) {
    Exec(*Admin, "insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilMunNumber\", \"BilDate\", \"BilAccount\", "
                 "\"BilRefID\") values (1099511627777, 21, '3', '2024-03-05', 104, 9000000000), (17, 21, '4', "
                 "'2024-02-01', 105, null)");
    TstcAgent& agent = LogIn();
    EXPECT_EQ(stcClasses::BilExists(agent, 21, 9000000000), 1099511627777) << "64-bit ids";
    EXPECT_EQ(stcClasses::BilExists(agent, 0, 9000000000), 0);
    EXPECT_EQ(stcClasses::BilExists(agent, 21, 0), 0);
    EXPECT_EQ(stcClasses::BilExists(agent, 22, 9000000000), 0);
    EXPECT_EQ(stcClasses::LookupBilMuniment(agent, 1099511627777), 21);
    EXPECT_EQ(stcClasses::LookupBilMuniment(agent, 4242), 0);
    EXPECT_EQ(stcClasses::LookupBilAccount(agent, 17), 105);
    EXPECT_EQ(stcClasses::LookupBilAccount(agent, 0), 0);
    EXPECT_EQ(stcClasses::LookupFieldForUpdate(*agent.Session(), "Bills", "BilID", "BilMunNumber", 16, false), 2);
    EXPECT_EQ(stcClasses::LookupFieldForUpdate(*agent.Session(), "Muniments", "MunID", "MunName", 21, false), 0)
        << "a value that is not a number reads as 0";
    EXPECT_THROW((void)stcClasses::LookupFieldForUpdate(*agent.Session(), "Bills\" where true --", "BilID",
                                                        "BilMuniment", 15, false),
                 Exception)
        << "names are plain names";

    const TBillsRec bill = stcClasses::LookupBillInfo(agent, 15);
    EXPECT_EQ(bill.ID, 15);
    EXPECT_EQ(bill.Account, 104);
    EXPECT_EQ(bill.Debit, OpsMoney("250.5"));
    EXPECT_EQ(stcClasses::LookupBillInfo(agent, 4242).ID, 0);

    // The newest date, the later id first on one date.
    EXPECT_EQ(stcClasses::LookupAccLastBilDate(agent, 104), OpsDay(2024, 3, 5));
    EXPECT_EQ(stcClasses::LookupAccLastBilDate(agent, 106), 0);
    // The place of each bill in the account's sequence of its kind.
    EXPECT_EQ(stcClasses::LockupAccBills(agent, 15, 104, 21, OpsDay(2024, 3, 2)), 1);
    EXPECT_EQ(stcClasses::LockupAccBills(agent, 16, 104, 21, OpsDay(2024, 3, 5)), 2);
    EXPECT_EQ(stcClasses::LockupAccBills(agent, 1099511627777, 104, 21, OpsDay(2024, 3, 5)), 3);
    EXPECT_EQ(stcClasses::LockupAccBills(agent, 17, 104, 21, OpsDay(2024, 2, 1)), 0);
}

TEST_F(TstcOpsTest, TheRowReaderLocksTheRowWhenAsked) {
    TstcAgent& agent = LogIn();
    TvqeSession& session = *agent.Session();
    session.Transaction()->Start();
    EXPECT_EQ(stcClasses::LookupFieldForUpdate(session, "Bills", "BilID", "BilAccount", 15, true), 104);
    EXPECT_NE(prmSQL::SQLRecent().GetAsString().find("for update"), std::string::npos);
    Exec(*Admin, "set lock_timeout = '200ms'");
    EXPECT_ANY_THROW(Exec(*Admin, "update \"Bills\" set \"BilNote\" = 'x' where \"BilID\" = 15"))
        << "the row stays locked until the transaction ends";
    session.Transaction()->Commit();
    Exec(*Admin, "update \"Bills\" set \"BilNote\" = 'x' where \"BilID\" = 15");
}

TEST_F(TstcOpsTest, TheUnpaidDaysCountFromTheOldestOpenJournal) {
    Exec(*Admin, "update \"Journals\" set \"JurDate\" = current_date - 30, \"JurElmDebit\" = 250.5, \"JurElmCredit\" = "
                 "0 where \"JurID\" = " +
                     Journal("15"));
    Exec(*Admin, "update \"Journals\" set \"JurDate\" = current_date - 40, \"JurElmDebit\" = 40, \"JurElmCredit\" = 40 "
                 "where \"JurID\" = " +
                     Journal("16"));
    TstcAgent& agent = LogIn();
    EXPECT_EQ(stcClasses::MaxAccUnpaidDays(agent, 21, 104), 30) << "the settled journal does not count";
    EXPECT_EQ(stcClasses::MaxAccUnpaidDays(agent, 21, 105), 0);
}

// --- lists

TEST_F(TstcOpsTest, RelatedBillsComeNewestFirst) {
    Exec(*Admin, "insert into \"Journals\" (\"JurID\", \"JurMuniment\") values (9000000001, 21)");
    Exec(*Admin, "insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilMunNumber\", \"BilRefID\") values (30, 21, "
                 "'5', 15), (1099511627777, 21, '6', 15), (31, 21, '7', 15)");
    Exec(*Admin, "update \"Journals\" set \"JurParent\" = 9000000001 where \"JurID\" in (select \"BilJournal\" from "
                 "\"Bills\" where \"BilID\" in (30, 1099511627777))");
    TstcAgent& agent = LogIn();
    TManagedParamsArray rows = stcClasses::EnumJurBills(agent, 9000000001);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].GetData("BilID").AsString(), "1099511627777");
    EXPECT_EQ(rows[1].GetData("BilID").AsString(), "30");
    EXPECT_EQ(rows[0].GetData("MunName").AsString(), "فاتورة مبيعات");
    EXPECT_TRUE(stcClasses::EnumJurBills(agent, 0).empty());

    const std::unique_ptr<TStringList> refs = stcClasses::EnumBilRefs(agent, 15, 9000000001);
    ASSERT_EQ(refs->Count(), 2);
    EXPECT_EQ(reinterpret_cast<intptr_t>(refs->Objects(0)), 1099511627777);
    EXPECT_EQ(reinterpret_cast<intptr_t>(refs->Objects(1)), 30);
    EXPECT_EQ(refs->Strings(0), "فاتورة مبيعات");
    EXPECT_EQ(stcClasses::EnumBilRefs(agent, 0, 9000000001)->Count(), 0);
    EXPECT_EQ(stcClasses::EnumBilRefs(agent, 15, 0)->Count(), 1) << "the parent filter always holds";
}

TEST_F(TstcOpsTest, TheMaterialsOfABillFollowItsDirectionAndGroup) {
    Exec(*Admin, "insert into \"Materials\" (\"ElmID\", \"ElmName\") values (3, 'سكر'), (8, 'أرز')");
    Exec(*Admin, "insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (40, 'مواد "
                 "غذائية', 'Materials', '{8}')");
    TstcAgent& agent = LogIn();
    prmSQL::SQLRecent().ClearLog();
    EXPECT_EQ(stcClasses::EnumBtmElements(agent, 0, 0)->Count(), 0);
    EXPECT_EQ(prmSQL::SQLRecent().GetAsString(), "") << "no query";
    struct TElementsCase {
        Integer Group;
        Integer Direction;
        const char* Elements;
    };
    const TElementsCase cases[] = {
        {0, -1, "{3,8}"}, {0, 1, "{3,8}"}, {0, 2, "{3,8}"}, {40, -1, "{8}"}, {41, 2, "{-1}"}};
    for (const TElementsCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Group) + "/" + std::to_string(c.Direction));
        prmSQL::SQLRecent().ClearLog();
        std::unique_ptr<TprmIntegerList> list = stcClasses::EnumBtmElements(agent, c.Group, c.Direction);
        std::vector<Integer> values = list->GetAsArray();
        std::sort(values.begin(), values.end());
        std::string text = "{";
        for (size_t i = 0; i < values.size(); ++i)
            text += (i ? "," : "") + std::to_string(values[i]);
        EXPECT_EQ(text + "}", c.Elements);
        const std::string sql = prmSQL::SQLRecent().GetAsString();
        EXPECT_EQ(sql.find("ElmDirection") != std::string::npos, c.Direction == -1 || c.Direction == 1) << sql;
    }
}

TEST_F(TstcOpsTest, ABillsPrintersAreListedOnce) {
    Exec(*Admin, "insert into \"Materials\" (\"ElmID\", \"ElmName\") values (3, 'سكر'), (8, 'أرز')");
    Exec(*Admin, "insert into \"MatPrinters\" (\"MpntID\", \"MpntName\", \"MpntPrinter\", \"MpntElement\", "
                 "\"MpntIsBarcode\") values (1, 'المطبخ', 'kitchen', 3, false), (2, 'الملصقات', 'labels', 8, true)");
    Exec(*Admin, "insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmElement\") values (15, 0, 3), (15, 1, "
                 "3), (15, 2, 8)");
    TstcAgent& agent = LogIn();
    TKeyArray printers = stcClasses::EnumBillPrinters(agent, 15);
    std::sort(printers.begin(), printers.end(), [](const TKeyRec& A, const TKeyRec& B) { return A.Data < B.Data; });
    ASSERT_EQ(printers.size(), 2U);
    EXPECT_EQ(printers[0].Name, "kitchen");
    EXPECT_EQ(printers[0].Tag, 0);
    EXPECT_EQ(printers[1].Name, "labels");
    EXPECT_EQ(printers[1].Tag, 1);
    EXPECT_TRUE(stcClasses::EnumBillPrinters(agent, 16).empty());
}

TEST_F(TstcOpsTest, APaymentKindPaysTheBillKindsThatAllowIt) {
    const std::string payments = "[31][32][33][34]";
    Exec(*Admin, "update \"Muniments\" set \"MunOptions\" = " +
                     prmSQL::SQLStr(OpsKindText<TSaleBillMuniment>(payments)).str() + " where \"MunID\" = 21");
    AddKind(22, "فاتورة مشتريات", "BuyBill", OpsKindText<TBuyBillMuniment>(payments));
    AddKind(23, "فاتورة إنتاج", "ProdBill", OpsKindText<TProdBillMuniment>("[32]"));
    AddKind(24, "مرتجع مبيعات", "RetSaleBill", OpsKindText<TRetSaleBillMuniment>(""));
    AddKind(31, "سند قبض", "stcPayments", "");
    AddKind(32, "تخفيض التكلفة", "DownCostPayments", "");
    AddKind(33, "زيادة التكلفة", "UpCostPayments", "");
    AddKind(34, "إلغاء سند", "RepealDebitPayments", "");
    AddKind(35, "سند صرف", "stcPayments", "") /* a payment no bill kind allows */;
    TstcAgent& agent = LogIn();
    struct TPayKindsCase {
        Integer Bill;
        const char* Payments;
    };
    const TPayKindsCase cases[] = {{21, "31"}, {22, "31,32,33"}, {23, "32"}, {24, ""}, {31, ""}, {0, ""}, {99, ""}};
    for (const TPayKindsCase& c : cases) {
        SCOPED_TRACE(c.Bill);
        const std::unique_ptr<TMunList> list = stcClasses::EnumPayMuniments(agent, c.Bill);
        std::string ids;
        for (Int64 i = 0; i < list->Count(); ++i)
            ids += (ids.empty() ? "" : ",") + std::to_string(list->Items(i)->ID());
        EXPECT_EQ(ids, c.Payments);
        EXPECT_FALSE(list->OwnsObjects()) << "the session's kinds";
    }
}

TEST_F(TstcOpsTest, TheKindsSentToPhonesMakeAnInList) {
    {
        TstcAgent& agent = LogIn();
        EXPECT_EQ(stcClasses::SendMuniments(agent), "0") << "the sale kind has no report to send";
        prmEngines::Core()->Sessions()->Clear();
    }
    AddKind(3, "مبيعات نقدية", "SaleBill", OpsKindText<TSaleBillMuniment>("", "فاتورة مختصرة"));
    AddKind(5, "مبيعات داخلية", "SaleBill", OpsKindText<TSaleBillMuniment>("", "فاتورة مختصرة"), true);
    AddKind(7, "مشتريات", "BuyBill", OpsKindText<TBuyBillMuniment>("", "فاتورة"));
    AddKind(8, "سند قبض", "stcPayments", "");
    AddUser(
        "seller", "[{\"Name\":\"" + [] {
            std::unique_ptr<TSaleBillMuniment> kind = rtl::New<TSaleBillMuniment>();
            kind->SetID(3);
            return kind->SeedName();
        }() + "\",\"Security\":2}]");
    EXPECT_EQ(stcClasses::SendMuniments(LogIn()), "0,3,7");
    prmEngines::Core()->Sessions()->Clear();
    EXPECT_EQ(stcClasses::SendMuniments(LogIn("seller")), "0,3") << "only the kinds the user may use";
}

// --- logs

TEST_F(TstcOpsTest, TheInternalPaymentAndThePrintAreLogged) {
    TstcAgent& agent = LogIn();
    stcClasses::LogInternalPay(agent, 21, 15, OpsMoney("250.5"), OpsMoney("-99999999999999.9999"), 0);
    stcClasses::LogInternalPay(agent, 21, 0, OpsMoney("1"), OpsMoney("1"), 21);
    EXPECT_EQ(Sql("select string_agg(\"BiplMuniment\" || '/' || \"BiplBill\" || '/' || \"BiplValue\" || '/' || "
                  "\"BiplPay\" || '/' || coalesce(\"BiplPayMuniment\"::text, 'null') || '/' || (\"BiplSession\" is "
                  "not null), ',') from \"BilInternalPayLog\""),
              "21/15/250.5000/-99999999999999.9999/null/true");
    stcClasses::LogBilPrinted(agent, 15);
    stcClasses::LogBilPrinted(agent, 0);
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\" where \"AplgGuid\" = 'PrintReport' and \"AplgName\" = 'Bills' "
                  "and \"AplgRefID\" = 15"),
              "1");
}

// --- the bills still to be paid

TEST_F(TstcOpsTest, TheBillsToPayAreThoseWithAWholeUnitOpen) {
    Exec(*Admin, "insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilMunNumber\", \"BilAccount\") values (17, 21, "
                 "'3', 105), (18, 21, '4', 104)");
    const auto open = [&](const char* vBill, const char* vDebit, const char* vCredit) {
        Exec(*Admin, std::string("update \"Journals\" set \"JurElmDebit\" = ") + vDebit +
                         ", \"JurElmCredit\" = " + vCredit + " where \"JurID\" = " + Journal(vBill));
    };
    open("15", "250.5", "0");
    open("16", "40", "39.5");
    open("17", "0", "1");
    open("18", "10", "10");
    TstcAgent& agent = LogIn();
    struct TPayCase {
        Int64 ID;
        Integer Mun;
        Integer Acc;
        const char* Bills;
    };
    const TPayCase cases[] = {{-1, 0, 0, "15,17"}, {15, 0, 0, "15"}, {16, 0, 0, ""},    {0, 0, 0, ""},
                              {-1, 21, 104, "15"}, {-1, 22, 0, ""},  {-1, 0, 105, "17"}};
    for (const TPayCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.ID) + "/" + std::to_string(c.Mun) + "/" + std::to_string(c.Acc));
        TSQLGather gather = stc::GatherBillsPaySQL(c.ID, c.Mun, c.Acc);
        gather.RegisterOrder("BilID");
        std::string bills;
        TManagedParamsArray rows;
        agent.Session()->TRExecute(
            [&](TkvcSQLTransaction& Transaction) { rows = prmDB::LookupRows(Transaction, gather); });
        for (TManagedParams& row : rows)
            bills += (bills.empty() ? "" : ",") + row.GetData("BilID").AsString();
        EXPECT_EQ(bills, c.Bills);
        if (c.ID == 15) {
            ASSERT_EQ(rows.size(), 1U);
            EXPECT_EQ(rows[0].GetData("AccName").AsString(), "شركة النور للتجارة");
            EXPECT_EQ(rows[0].GetData("MunName").AsString(), "فاتورة مبيعات");
            EXPECT_EQ(rows[0].GetData("MnoDirection").AsString(), "-1");
            EXPECT_EQ(rows[0].GetData("JurID").AsString(), Journal("15"));
        }
    }
}

} // namespace
