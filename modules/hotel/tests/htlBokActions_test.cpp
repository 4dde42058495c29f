// The booking actions dialog, the settlement checks before a cancellation or
// a check-out, and the payment dialogs, over the bill writer's firm
// (modules/stock/tests/stcWriterFirm.h) with the hotel project: "فندق
// الواحة" with rooms 101 (class 1 at 345.00 SAR for booking class 1) and 102,
// the guest "محمد العتيبي" charged to 501, the business book 500 holding
// 501 and 502, a receipt kind (80, direction 1) and a payment kind (81,
// direction -1) moving the cash account 560. Dialogs are answered as a user
// answers them (vqetest::OnDialog), messages by a scripted message box.
#include "modules/hotel/forms/htlBokAccPayments.h"
#include "modules/hotel/forms/htlBokActions.h"
#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/forms/htlGuestDues.h"
#include "modules/hotel/forms/htlPayments.h"
#include "modules/hotel/records/htlUtils.h"
#include "modules/hotel/tests/htlFirmDatabase.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/dbcontrols/prmMsgBox.h"
#include "framework/engines/prmEnginesDialogs.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/params/pmpClassesParams.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkTypes.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using stctest::WriterMoney;

constexpr Integer kReceipt = 80;
constexpr Integer kPayment = 81;

class ThtlBokActionsTest : public stctest::TstcWriterFirmTest {
public:
    std::string FirmResources() const override { return htltest::HotelResourceFolder(); }
    void BeforeLogIn() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<ThtlAgent>("ThtlAgent");
        for (const char* sql : {
                 "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values (500, 'العملاء', "
                 "'1', true)",
                 "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (503, 'وكالة السفر', 500)",
                 "update \"Accounts\" set \"ElmParent\" = 500 where \"ElmID\" in (501, 502)",
                 "insert into \"viewMatServices\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", "
                 "\"MtsClass\") values (62, 'إقامة ليلة', 590, -1, 4)",
                 "insert into \"RomClasses\" (\"RmcsID\", \"RmcsName\", \"RmcsPrice\") values (1, 'مفردة', 345), (2, "
                 "'جناح', 375)",
                 "insert into \"RomStates\" (\"RmstID\", \"RmstName\") values (1, 'جاهزة')",
                 "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (10, 'فندق الواحة', true)",
                 "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmParent\", \"HtlClass\", \"HtlState\") values "
                 "(1101, '101', 10, 1, 1), (1102, '102', 10, 2, 1)",
                 "insert into \"Guests\" (\"ElmID\", \"ElmName\", \"SbaAccount\") values (41, 'محمد العتيبي', 501)",
                 "insert into \"BokClasses\" (\"BkcsID\", \"BkcsName\", \"BkcsElement\") values (1, 'إقامة', 62)",
                 "insert into \"BokPrices\" (\"BkprClass\", \"BkprRomClass\", \"BkprCur\", \"BkprPrice\") values (1, 1, 1, "
                 "345)",
                 "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('Hotels', 0, "
                 "'Options', '{\"DueMuniment\": 32, \"DscRoom\": 5, \"BusinessBook\": 500, \"GuestAccount\": 501}')",
             })
            Run(sql);
        auto receipt = rtl::New<TDebitPaymentMuniment>();
        receipt->SetAccMove(stctest::accCurrent1);
        PayKind(kReceipt, "قبض", "DebitPayments", receipt->VQLString());
        auto payment = rtl::New<TCreditPaymentMuniment>();
        payment->SetAccMove(stctest::accCurrent1);
        PayKind(kPayment, "دفع", "CreditPayments", payment->VQLString());
    }
    void SetUp() override {
        stctest::TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmEngines::Validator()->Clear();
    }
    void TearDown() override {
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        stctest::TstcWriterFirmTest::TearDown();
    }
    void PayKind(Integer vID, const std::string& vName, const std::string& vGuid, const std::string& vOptions) {
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (" +
            std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " + prmSQL::SQLStr(vOptions).str() +
            ")");
    }
    // A booking of room vRoom for three nights from 2026-03-01 at vPrice, its UID.
    std::string Book(const char* vRoom = "1101", const char* vPrice = "115", const char* vIn = "2026-03-01",
                     const char* vOut = "2026-03-04") {
        return Read(std::string("insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") values ('Register', "
                                "'{\"BokRoom\": ") +
                    vRoom + ", \"BokGuest\": 41, \"BokAccount\": 501, \"BokClass\": 1, \"BokCur\": 1, \"BokPrice\": " +
                    vPrice + ", \"BokInDate\": \"" + vIn + "\", \"BokOutDate\": \"" + vOut +
                    "\"}') returning \"BkactBooking\"");
    }
    void Act(const std::string& vBooking, const char* vKind, const char* vData = "{}") {
        (void)Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\") values ('" +
                   std::string(vKind) + "', '" + vBooking + "', '" + vData + "') returning \"BkactBooking\"");
    }
    std::string Journal(const std::string& vBooking) {
        return Read("select \"BokJournal\" from \"Bookings\" where \"BokUID\" = '" + vBooking + "'");
    }
    // One voucher line of the booking's journal, balanced by a line on the
    // cash account (outside the business book) in the same voucher.
    void Line(const std::string& vBooking, Integer vAccount, const char* vDebit, const char* vCredit) {
        const std::string id = std::to_string(9000000000LL + (++FVouchers));
        const std::string journal = Journal(vBooking);
        const std::string cash = std::to_string(stctest::accCurrent1);
        Run("with v as (insert into \"Vouchers\" (\"VouID\", \"VouDate\", \"VouJournal\") values (" + id +
            ", '2026-03-02', " + journal + ") returning \"VouID\") insert into \"VouItems\" (\"ItmMaster\", "
            "\"ItmNumber\", \"ItmAccount\", \"ItmJournal\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", "
            "\"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") select v.\"VouID\", x.n, x.a, " + journal +
            ", '2026-03-02', 1, 1, x.d, x.c, x.d, x.c from v cross join (values (0, " + std::to_string(vAccount) + ", " +
            vDebit + "::numeric, " + vCredit + "::numeric), (1, " + cash + ", " + vCredit + "::numeric, " + vDebit +
            "::numeric)) x(n, a, d, c)");
    }
    // Lets the event loop run for vMs: a timer a step left behind fires now,
    // not in the next test's dialog.
    static void Settle(int vMs) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < vMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    TManagedParams Params(const char* vKind, const std::string& vBooking = {}) {
        TManagedParams params;
        params.Force("BkactGuid").SetAsString(vKind);
        params.Force("SeedName").SetAsString(htlBokActions::SeedName(vKind));
        if (!vBooking.empty()) params.Force("BokUID").SetAsString(vBooking);
        return params;
    }
    bool Said(const std::string& vMsgID) const {
        const std::string text = prmLangs::_(vMsgID);
        return std::any_of(Boxer->Messages.begin(), Boxer->Messages.end(),
                           [&](const std::string& m) { return m.find(text) != std::string::npos; });
    }

    std::shared_ptr<vqetest::TScriptedBoxer> Boxer = std::make_shared<vqetest::TScriptedBoxer>();
    kvtest::TempDir Pictures;

private:
    Int64 FVouchers = 0;
};

Integer Day(TDateTime vDate) {
    return static_cast<Integer>(std::floor(vDate.Value));
}

// A user who goes on past a warning ("Ignore") and says yes to every question.
class TGoingOnBoxer : public vqetest::TScriptedBoxer {
public:
    Integer OutMsg(const std::string& Msg, TMsgChoices Choices, TMsgChoice vDefault, TMsgChoice vCancel, TMsgKind vKind,
                   Integer vHelp) override {
        if (!Choices.Contains(mcIgnore)) return TScriptedBoxer::OutMsg(Msg, Choices, vDefault, vCancel, vKind, vHelp);
        Messages.push_back(Msg);
        return mrIgnore;
    }
};

// Register with the check-in button, the database's refusal, the checks of
// the fields and a cancellation that only asks its question.
TEST_F(ThtlBokActionsTest, RegisteringChecksInAtOnceAndTheDialogKeepsARefusedOrUncheckedAction) {
    struct {
        Integer In = 0, Out = 0;
        std::string Days, Data, Caption;
        Currency Price;
        bool ButtonShown = false, ButtonEnabled = false;
    } seen;
    vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
        seen.In = Day(vForm.CheckInDateEdit.AsDate());
        seen.Out = Day(vForm.CheckOutDateEdit.AsDate());
        seen.Days = vForm.DaysEdit.Text();
        seen.Price = vForm.Price();
        seen.Caption = vForm.Caption();
        seen.ButtonShown = vForm.CheckInBtn() != nullptr && vForm.CheckInBtn()->Visible();
        seen.ButtonEnabled = vForm.CheckInBtn() != nullptr && vForm.CheckInBtn()->Enabled();
        vForm.GuestsEdit.SetData(41);
        seen.Data = vForm.ActionData();
        vqetest::SaveShownPicture(vForm, Pictures, "htlBokActions-register.png");
        vForm.CheckInBtn()->Click();
    });
    TManagedParams params = Params("Register");
    params.Force("BkstRoom").SetAsInteger(1101);
    ASSERT_TRUE(htlBokActions::DoBokAction(params));
    EXPECT_EQ(seen.In, Day(rtl::Now())) << "no booking date: in now";
    EXPECT_EQ(seen.Out, seen.In + 1);
    EXPECT_EQ(seen.Days, "1");
    EXPECT_EQ(seen.Price, WriterMoney("345"));
    EXPECT_EQ(seen.Caption, prmLangs::_("msgRegister"));
    EXPECT_TRUE(seen.ButtonShown && seen.ButtonEnabled) << "a room and today's check-in";
    EXPECT_EQ(seen.Data.find("BokChildren"), std::string::npos) << seen.Data;
    EXPECT_EQ(seen.Data.find("BokEscorts"), std::string::npos) << seen.Data;
    EXPECT_NE(seen.Data.find("\"BokRoom\":1101"), std::string::npos) << seen.Data;
    EXPECT_NE(seen.Data.find("\"BokPrice\":345"), std::string::npos) << seen.Data;
    EXPECT_TRUE(Said("msgRegister")) << "the confirmation asked";
    EXPECT_EQ(Sql("select string_agg(\"BkactGuid\", ',' order by \"BkactCreateDate\", \"BkactGuid\" desc) from \"BokActions\""),
              "Register,CheckIn");
    EXPECT_EQ(Sql("select count(distinct \"BkactBooking\") from \"BokActions\""), "1") << "the first's UID";
    EXPECT_EQ(Sql("select string_agg(k, ',' order by k) from \"BokActions\", jsonb_object_keys(\"BkactData\"::jsonb) k "
                  "where \"BkactGuid\" = 'CheckIn'"),
              "BokDate,BokRoom");
    const std::string booking = Sql("select \"BkactBooking\" from \"BokActions\" limit 1");
    EXPECT_EQ(Sql("select \"BkstState\" from \"BokStates\" where \"BkstUID\" = '" + booking + "'"), "100");

    // The same room tonight: the database refuses, the message shows, the dialog stays.
    bool stayed = false;
    Boxer->Messages.clear();
    vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
        vForm.GuestsEdit.SetData(41);
        vForm.SetModalResult(mrOk);
        vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vAgain) {
            stayed = vAgain.Visible();
            vAgain.SetModalResult(mrCancel);
        }, 50);
    });
    params = Params("Register");
    params.Force("BokRoom").SetAsInteger(1101);
    EXPECT_FALSE(htlBokActions::DoBokAction(params));
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(std::any_of(Boxer->Messages.begin(), Boxer->Messages.end(),
                            [](const std::string& m) { return m.find("Cannot") != std::string::npos; }))
        << "the database's refusal reaches the user";
    EXPECT_EQ(Sql("select count(*) from \"BokActions\""), "2");

    // No room, booking class nor currency: no price, and the dialog stays.
    Boxer->Messages.clear();
    vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
        vForm.CurEdit.SetData(0);
        vForm.GuestsEdit.SetData(41);
        vForm.UpdatePrice();
        seen.Price = vForm.Price();
        seen.ButtonEnabled = vForm.CheckInBtn()->Enabled();
        vForm.SetModalResult(mrOk);
        vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vAgain) {
            stayed = vAgain.Visible();
            vAgain.SetModalResult(mrCancel);
        }, 50);
    });
    params = Params("Register");
    EXPECT_FALSE(htlBokActions::DoBokAction(params));
    EXPECT_EQ(seen.Price, Currency());
    EXPECT_FALSE(seen.ButtonEnabled) << "no room";
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(Said("msgInvalidPrice"));
    EXPECT_TRUE(Said("msgInvalidRoom"));

    // A cancellation checks no field and asks its own question.
    Boxer->Messages.clear();
    vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
        seen.ButtonShown = vForm.CheckInBtn()->Visible();
        vForm.GuestsEdit.SetData(0);
        vForm.SetModalResult(mrOk);
    });
    params = Params("Cnacel", booking);
    EXPECT_TRUE(htlBokActions::DoBokAction(params));
    EXPECT_FALSE(seen.ButtonShown) << "the check-in button only registers";
    EXPECT_EQ(Boxer->Messages, std::vector<std::string>{prmLangs::_("msgCnacel")});
    EXPECT_EQ(Sql("select \"BkstState\" from \"BokStates\" where \"BkstUID\" = '" + booking + "'"), "-1");
}

// A check-out of a stay priced 0 passes the price check; a user the
// check-out is not granted to gets no dialog.
TEST_F(ThtlBokActionsTest, ACheckOutAtPriceZeroPassesAndIsRefusedToAUserWithoutItsRight) {
    const std::string booking = Book("1102", "0");
    Act(booking, "CheckIn", "{\"BokDate\": \"2026-03-01\"}");
    Run("update \"BokEntries\" set \"BkenState\" = -1 where \"BkenBooking\" = '" + booking + "'");
    std::string data;
    vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
        vForm.DateEdit.SetAsDate(vForm.CheckOutDateEdit.AsDate());
        data = vForm.ActionData();
        vForm.SetModalResult(mrOk);
        QTimer::singleShot(100, QCoreApplication::instance(), [] {
            if (auto* open = vqetest::ShownDialog<ThtlBokActionsForm>()) {
                ADD_FAILURE() << "the check-out stayed open";
                open->SetModalResult(mrCancel);
            }
        });
    });
    TManagedParams params = Params("CheckOut", booking);
    EXPECT_TRUE(htlBokActions::DoBokAction(params));
    Settle(150);
    EXPECT_EQ(data, "{\"BokDate\":\"2026-03-04\"}");
    EXPECT_FALSE(Said("msgInvalidPrice"));
    EXPECT_EQ(Sql("select \"BkstState\" from \"BokStates\" where \"BkstUID\" = '" + booking + "'"), "400");

    AddUser("clerk", "[{\"Name\":\"htlBokCheckIn\",\"Security\":2}]");
    LogInAlone("clerk");
    prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    EXPECT_TRUE(htlBokActions::IsAllowed("CheckIn"));
    EXPECT_FALSE(htlBokActions::IsAllowed("CheckOut"));
    TManagedParams again = Params("CheckOut", booking);
    EXPECT_FALSE(htlBokActions::DoBokAction(again)) << "no dialog opens";
}

// The settlement before a cancellation and a check-out, and the payment of one account.
TEST_F(ThtlBokActionsTest, ACancellationOrCheckOutIsHeldUntilTheBookingsAccountsAreSettled) {
    struct TRow {
        const char* Debit;
        const char* Credit;
        bool Needs;
    } rows[] = {{"100", "99", false}, {"100", "98.9999", true}, {"0", "1", false}, {"30", "0", true}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.Debit) + "/" + row.Credit);
        TManagedParamsArray accounts(1);
        accounts[0].Force("ItmDebit").SetAsCurrency(WriterMoney(row.Debit));
        accounts[0].Force("ItmCredit").SetAsCurrency(WriterMoney(row.Credit));
        EXPECT_EQ(htlBokAccPayments::BokNeedsPays(accounts), row.Needs);
    }

    // The cancellation: the booking's account holding 1.0000 goes ahead, 1.0001 is refused.
    const std::string first = Book();
    Line(first, 501, "1", "0");
    TManagedParams cancel = Params("Cnacel", first);
    EXPECT_TRUE(htlUtils::ValidateAction(Transaction(), "Cnacel", cancel));
    Line(first, 501, "0.0001", "0");
    EXPECT_FALSE(htlUtils::ValidateAction(Transaction(), "Cnacel", cancel));
    EXPECT_TRUE(Said("msgHasBalance"));

    // The check-out: open dues open the dues dialog; closed without saving, refused.
    Act(first, "CheckIn");
    bool duesShown = false;
    vqetest::OnDialog<ThtlGuestDuesForm>([&](ThtlGuestDuesForm& vForm) {
        duesShown = true;
        vForm.SetModalResult(mrCancel);
    });
    TManagedParams out = Params("CheckOut", first);
    EXPECT_FALSE(htlUtils::ValidateAction(Transaction(), "CheckOut", out));
    EXPECT_TRUE(duesShown);

    // No dues left: the guest's account settled, the other 50.0000 off: the warning decides.
    const std::string second = Book("1102");
    Act(second, "CheckIn");
    Run("update \"BokEntries\" set \"BkenState\" = -1 where \"BkenBooking\" = '" + second + "'");
    Line(second, 502, "50", "0");
    bool paysShown = false;
    vqetest::OnDialog<ThtlBokAccPaymentsForm>([&](ThtlBokAccPaymentsForm& vForm) {
        paysShown = vForm.AccountsTagControl.Items()->Count() == 1;
        vForm.SetModalResult(mrCancel);
    });
    Boxer->Messages.clear();
    Boxer->Answer = false;
    out = Params("CheckOut", second);
    EXPECT_FALSE(htlUtils::ValidateAction(Transaction(), "CheckOut", out));
    EXPECT_TRUE(paysShown);
    EXPECT_TRUE(Said("msgBilDebt"));
    Boxer->Answer = true;

    // +30.0000 and -30.0000 on two other accounts: each unsettled, together none.
    const std::string third = Book("1101", "115", "2026-04-01", "2026-04-04");
    Act(third, "CheckIn");
    Run("update \"BokEntries\" set \"BkenState\" = -1 where \"BkenBooking\" = '" + third + "'");
    Line(third, 502, "30", "0");
    Line(third, 503, "0", "30");
    out = Params("CheckOut", third);
    paysShown = false;
    vqetest::OnDialog<ThtlBokAccPaymentsForm>([&](ThtlBokAccPaymentsForm& vForm) {
        paysShown = vForm.AccountsTagControl.Items()->Count() == 2;
        vForm.SetModalResult(mrCancel);
    });
    Boxer->Messages.clear();
    EXPECT_TRUE(htlUtils::ValidateAction(Transaction(), "CheckOut", out));
    EXPECT_TRUE(paysShown) << "+30 and -30 each unsettled";
    EXPECT_FALSE(Said("msgBilDebt")) << "together they net to zero";

    // A payment of an account holding 0.5 asks nothing unless forced; an unknown booking writes nothing.
    const std::string fourth = Book("1102", "115", "2026-05-01", "2026-05-04");
    Line(fourth, 501, "0.5", "0");
    Int64 id = 0;
    EXPECT_FALSE(htlPayments::htlDoPayment(Transaction(), fourth, 501, kPayment, id, false));
    bool payShown = false;
    vqetest::OnDialog<ThtlPaymentsForm>([&](ThtlPaymentsForm& vForm) {
        payShown = true;
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(htlPayments::htlDoPayment(Transaction(), fourth, 501, kPayment, id, true));
    EXPECT_TRUE(payShown) << "forced";
    EXPECT_FALSE(htlPayments::htlDoPayment(Transaction(), "00000000-0000-0000-0000-000000000000", 501, kPayment, id,
                                           true));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "0");
}

// The payment dialog and the booking-account payments dialog as a user works them.
TEST_F(ThtlBokActionsTest, ThePaymentDialogsOfferTheKindsOfTheBalancesDirectionAndCloseWhenAllIsPaid) {
    const std::string booking = Book();
    Line(booking, 501, "375", "0");
    Line(booking, 502, "0", "40");
    std::vector<std::string> kinds501, kinds502;
    std::string shownRef, backRef, caption;
    bool invalidStayed = false;
    TTagsControl* accountTags = nullptr;
    vqetest::OnDialog<ThtlBokAccPaymentsForm>([&](ThtlBokAccPaymentsForm& vForm) {
        accountTags = &vForm.AccountsTagControl;
        const auto names = [&] {
            std::vector<std::string> names;
            for (Integer i = 0; i < vForm.MunimentsTagControl.Items()->Count(); ++i)
                names.push_back(std::to_string(vForm.MunimentsTagControl.Items()->Items(i)->ID()));
            return names;
        };
        kinds501 = names();
        vForm.AccountsTagControl.SelectID(502);
        vForm.AccountsTagControlTagClick();
        kinds502 = names();
        vqetest::SaveShownPicture(vForm, Pictures, "htlBokAccPayments.png");
        // The 40.00 credit paid back in full.
        vqetest::OnDialog<ThtlPaymentsForm>([&](ThtlPaymentsForm& vPay) {
            caption = vPay.Caption();
            vPay.PayFullBtnClick();
        });
        vForm.MunimentsTagControl.SelectFirst();
        vForm.MunimentsTagControlTagClick();
        // The 375.00 debit: shown in dollars at 3.75, then paid in full in riyals.
        vForm.AccountsTagControl.SelectID(501);
        vForm.AccountsTagControlTagClick();
        vqetest::OnDialog<ThtlPaymentsForm>([&](ThtlPaymentsForm& vPay) {
            vPay.EquEdit.SetText("3.75");
            shownRef = rtl::CurrToStr(vPay.RefValueEdit.AsCurrency());
            vPay.EquEdit.SetText("1");
            backRef = rtl::CurrToStr(vPay.RefValueEdit.AsCurrency());
            vqetest::SaveShownPicture(vPay, Pictures, "htlPayments.png");
            vPay.PayFullBtnClick();
        });
        vForm.MunimentsTagControl.SelectFirst();
        vForm.MunimentsTagControlTagClick();
    });
    EXPECT_TRUE(htlBokAccPayments::DoBokAccPayments(Transaction(), booking)) << "the last payment closed it with OK";
    EXPECT_EQ(kinds501, std::vector<std::string>{std::to_string(kPayment)}) << "a debit balance: direction -1";
    EXPECT_EQ(kinds502, std::vector<std::string>{std::to_string(kReceipt)}) << "a credit balance: direction 1";
    EXPECT_EQ(shownRef, rtl::CurrToStr(WriterMoney("100"))) << "375.00 at 3.75";
    EXPECT_EQ(backRef, rtl::CurrToStr(WriterMoney("375")));
    EXPECT_EQ(caption, "قبض - " + Read("select \"BokCode\" from \"Bookings\" where \"BokUID\" = '" + booking + "'"));
    EXPECT_EQ(Sql("select count(*) || '|' || sum(\"PayValue\") from \"Payments\" where \"PayRefUID\" = '" + booking +
                  "'"),
              "2|415.0000");
    EXPECT_FALSE(htlBokAccPayments::BokNeedsPays(
        htlUtils::LookupBokAccounts(Transaction(), std::stoll(Journal(booking)), 500)));
    (void)accountTags;

    // Paying in full a reference of 0 is refused by the dialog's checks.
    TManagedParams zero;
    zero.Force("PayMun").SetAsInteger(kPayment);
    zero.Force("BokAccount").SetAsInteger(501);
    zero.Force("RefValue").SetAsCurrency(Currency());
    Boxer->Messages.clear();
    vqetest::OnDialog<ThtlPaymentsForm>([&](ThtlPaymentsForm& vPay) {
        vPay.PayFullBtnClick();
        vqetest::OnDialog<ThtlPaymentsForm>([&](ThtlPaymentsForm& vAgain) {
            invalidStayed = vAgain.Visible();
            vAgain.SetModalResult(mrCancel);
        }, 50);
    });
    Int64 id = 0;
    EXPECT_FALSE(htlPayments::htlDoPayment(Transaction(), zero, id));
    EXPECT_TRUE(invalidStayed);
    EXPECT_TRUE(Said("accounts->msgInvalidPay"));

    // The reference shown in another currency stays exact at the top of the money range.
    TManagedParams top;
    top.Force("PayMun").SetAsInteger(kPayment);
    top.Force("BokAccount").SetAsInteger(501);
    top.Force("RefValue").SetAsCurrency(WriterMoney("922337203685477.5807"));
    std::string topShown, topBack;
    vqetest::OnDialog<ThtlPaymentsForm>([&](ThtlPaymentsForm& vPay) {
        vPay.EquEdit.SetText("3.75");
        topShown = rtl::CurrToStr(vPay.RefValueEdit.AsCurrency());
        vPay.EquEdit.SetText("1");
        topBack = rtl::CurrToStr(vPay.RefValueEdit.AsCurrency());
        vPay.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(htlPayments::htlDoPayment(Transaction(), top, id));
    EXPECT_EQ(topShown, rtl::CurrToStr(WriterMoney("245956587649460.6882")));
    EXPECT_EQ(topBack, rtl::CurrToStr(WriterMoney("922337203685477.5807")));
}

// A guest who stays two days past his planned last day: the check-out is
// settled on the day he leaves. Closing the dues without saving refuses it;
// then every night up to the departure is billed and paid before he goes.
TEST_F(ThtlBokActionsTest, ACheckOutAfterThePlannedDayBillsEveryNightStayedBeforeTheGuestLeaves) {
    const std::string booking = Book("1101", "345", "2026-03-01", "2026-03-04");
    Act(booking, "CheckIn", "{\"BokDate\": \"2026-03-01\"}");
    auto boxer = std::make_shared<TGoingOnBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    const TDateTime departure = rtl::EncodeDate(2026, 3, 6);
    Integer listed = 0;
    bool stayed = false;
    vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
        vForm.DateEdit.SetAsDate(departure);
        // The dues open once the dialog has answered its close.
        vqetest::OnDialog<ThtlGuestDuesForm>([&](ThtlGuestDuesForm& vDues) {
            listed = vDues.DueItemsGrid.RowCount();
            vDues.SetModalResult(mrCancel);
        }, 200);
        vForm.SetModalResult(mrOk);
        vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vAgain) {
            stayed = vAgain.Visible();
            vAgain.SetModalResult(mrCancel);
        }, 600);
    });
    TManagedParams params = Params("CheckOut", booking);
    EXPECT_FALSE(htlBokActions::DoBokAction(params));
    EXPECT_EQ(listed, 5) << "the three planned nights and the two stayed past them; said: "
                         << ::testing::PrintToString(boxer->Messages);
    EXPECT_TRUE(stayed) << "refused while nights stay unbilled";
    EXPECT_EQ(Sql("select \"BkstState\" || '|' || \"BkstToDate\"::date from \"BokStates\" where \"BkstUID\" = '" +
                  booking + "'"),
              "100|2026-03-06")
        << "still in the house, his stay running to the day he leaves";

    // The nights saved on a due document, the guest's account paid in full: he leaves.
    Boxer->Messages.clear();
    boxer->Messages.clear();
    listed = 0;
    vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
        vForm.DateEdit.SetAsDate(departure);
        vqetest::OnDialog<ThtlGuestDuesForm>([&](ThtlGuestDuesForm& vDues) {
            listed = vDues.DueItemsGrid.RowCount();
            vqetest::OnDialog<ThtlBokAccPaymentsForm>([&](ThtlBokAccPaymentsForm& vPays) {
                vPays.AccountsTagControl.SelectID(501);
                vPays.AccountsTagControlTagClick();
                vqetest::OnDialog<ThtlPaymentsForm>([&](ThtlPaymentsForm& vPay) { vPay.PayFullBtnClick(); });
                vPays.MunimentsTagControl.SelectFirst();
                vPays.MunimentsTagControlTagClick();
            }, 300);
            vDues.SetModalResult(mrOk);
        }, 200);
        vForm.SetModalResult(mrOk);
    });
    params = Params("CheckOut", booking);
    EXPECT_TRUE(htlBokActions::DoBokAction(params));
    EXPECT_EQ(listed, 5);
    EXPECT_EQ(Sql("select \"BkstState\" || '|' || \"BkstCheckOutDate\"::date from \"BokStates\" where \"BkstUID\" = '" +
                  booking + "'"),
              "400|2026-03-06");
    EXPECT_EQ(Sql("select string_agg(\"BkenDate\"::date || ':' || \"BkenCurDebit\" || ':' || (\"BkenRefID\" is not null), "
                  "',' order by \"BkenDate\") from \"BokEntries\" where \"BkenGuid\" = 'Due' and \"BkenState\" = 0"),
              "2026-03-01:345.0000:true,2026-03-02:345.0000:true,2026-03-03:345.0000:true,2026-03-04:345.0000:true,"
              "2026-03-05:345.0000:true")
        << "each night stayed billed once";
    EXPECT_EQ(Sql("select count(distinct b.\"BilID\") || '|' || sum(i.\"ItmDebit\" - i.\"ItmCredit\") from \"Bills\" b join \"VouItems\" i on "
                  "i.\"ItmJournal\" = b.\"BilJournal\" and i.\"ItmAccount\" = 501 where b.\"BilRefUID\" = '" + booking + "'"),
              "5|1725")
        << "the five bills charge the guest's account 5 x 345.00";
    EXPECT_EQ(Sql("select count(*) || '|' || sum(\"PayValue\") from \"Payments\" where \"PayRefUID\" = '" + booking + "'"),
              "1|1725.0000");
    EXPECT_EQ(Sql("select fnHasDues('" + booking + "')"), "f");
}

// A stay needs its first and last day, and a check-out cannot come before the check-in.
TEST_F(ThtlBokActionsTest, AStayNeedsBothItsDaysAndACheckOutCannotComeBeforeItsCheckIn) {
    const auto refusal = [this](const std::string& vSQL) {
        try {
            Run(vSQL);
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string("taken");
    };
    EXPECT_NE(refusal("insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") values ('Register', '{\"BokRoom\": 1101, "
                      "\"BokGuest\": 41, \"BokAccount\": 501, \"BokClass\": 1, \"BokCur\": 1, \"BokPrice\": 345, "
                      "\"BokInDate\": \"2026-03-01\"}')")
                  .find("needs its first and its last day"),
              std::string::npos);
    EXPECT_EQ(Sql("select count(*) from \"Bookings\""), "0");

    // The dialog refuses it first, with a message; the dialog keeps its input.
    bool stayed = false;
    vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
        vForm.GuestsEdit.SetData(41);
        vForm.CheckOutDateEdit.SetAsDate(TDateTime());
        vForm.SetModalResult(mrOk);
        vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vAgain) {
            stayed = vAgain.Visible();
            vAgain.SetModalResult(mrCancel);
        }, 50);
    });
    TManagedParams params = Params("Register");
    params.Force("BkstRoom").SetAsInteger(1101);
    EXPECT_FALSE(htlBokActions::DoBokAction(params));
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(Said("msgInvalidOutDate")) << ::testing::PrintToString(Boxer->Messages);
    EXPECT_EQ(Sql("select count(*) from \"BokActions\""), "0");

    // Checked in on the 1st: out on the 28th before is refused by the dialog and by the database.
    const std::string booking = Book("1101", "345", "2026-03-01", "2026-03-04");
    Act(booking, "CheckIn", "{\"BokDate\": \"2026-03-01\"}");
    Run("update \"BokEntries\" set \"BkenState\" = -1 where \"BkenBooking\" = '" + booking + "'");
    Boxer->Messages.clear();
    stayed = false;
    vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
        vForm.DateEdit.SetAsDate(rtl::EncodeDate(2026, 2, 28));
        vForm.SetModalResult(mrOk);
        vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vAgain) {
            stayed = vAgain.Visible();
            vAgain.SetModalResult(mrCancel);
        }, 50);
    });
    params = Params("CheckOut", booking);
    EXPECT_FALSE(htlBokActions::DoBokAction(params));
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(Said("msgInvalidCheckOutData"));
    EXPECT_NE(refusal("insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\") values ('CheckOut', '" +
                      booking + "', '{\"BokDate\": \"2026-02-28\"}')")
                  .find("was checked in on 2026-03-01"),
              std::string::npos);
    EXPECT_EQ(Sql("select \"BkstState\" from \"BokStates\" where \"BkstUID\" = '" + booking + "'"), "100");
}

// A booking charged to no account: its cancellation looks at each of its business accounts.
TEST_F(ThtlBokActionsTest, ACancellationOfABookingChargedToNoAccountLooksAtItsBusinessAccounts) {
    const std::string booking = Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") values ('Register', "
                                     "'{\"BokRoom\": 1102, \"BokGuest\": 41, \"BokClass\": 1, \"BokCur\": 1, "
                                     "\"BokPrice\": 375, \"BokInDate\": \"2026-03-01\", \"BokOutDate\": \"2026-03-02\"}') "
                                     "returning \"BkactBooking\"");
    EXPECT_EQ(Sql("select coalesce(\"BokAccount\"::text, 'none') from \"Bookings\""), "none");
    TManagedParams cancel = Params("Cnacel", booking);
    EXPECT_TRUE(htlUtils::ValidateAction(Transaction(), "Cnacel", cancel)) << "nothing on its journals";
    Line(booking, 502, "40", "0");
    Line(booking, 503, "0", "40");
    EXPECT_FALSE(htlUtils::ValidateAction(Transaction(), "Cnacel", cancel)) << "40.00 on a business account";
    EXPECT_TRUE(Said("msgHasBalance"));
    Line(booking, 502, "0", "40");
    Line(booking, 503, "40", "0");
    EXPECT_TRUE(htlUtils::ValidateAction(Transaction(), "Cnacel", cancel));
}

// The dialog's refusals in the application's message box, in Arabic and in
// English: one message a line.
TEST_F(ThtlBokActionsTest, TheDialogsRefusalsReadOneALineInTheMessageBox) {
    struct TCase {
        const char* Language;
        bool RightToLeft;
        const char* Picture;
    };
    for (const TCase& c : {TCase{"ar", true, "htlBokActions-refusals-ar.png"},
                           TCase{"en", false, "htlBokActions-refusals-en.png"}}) {
        SCOPED_TRACE(c.Language);
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Pictures));
        ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        prmMsgBox::InitMsgBox();
        TprmMsgBox* box = prmMsgBox::MsgBox();
        ASSERT_NE(box, nullptr);
        QStringList lines;
        Integer labelHeight = 0, lineHeight = 0;
        bool drawn = false;
        box->OnDialogCreated = [&](TMsgForm* Form) {
            QTimer::singleShot(0, [&, Form] {
                drawn = true;
                if (Form->LabelMsg == nullptr) {
                    ADD_FAILURE() << "a box without its message";
                    Form->SetModalResult(mrOk);
                    return;
                }
                lines = Form->LabelMsg->Label()->text().split(QLatin1Char('\n'));
                labelHeight = Form->LabelMsg->Height();
                lineHeight = QFontMetrics(Form->LabelMsg->Label()->font()).height();
                vqetest::SavePicture(Form->Widget()->grab().toImage(), Pictures, c.Picture);
                Form->SetModalResult(mrOk);
            });
        };
        // No guest, no room, no price: three refusals at once.
        vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
            vForm.CurEdit.SetData(0);
            vForm.UpdatePrice();
            vForm.SetModalResult(mrOk);
            vqetest::OnDialog<ThtlBokActionsForm>([](ThtlBokActionsForm& vAgain) { vAgain.SetModalResult(mrCancel); },
                                                  50);
        });
        TManagedParams params = Params("Register");
        EXPECT_FALSE(htlBokActions::DoBokAction(params));
        box->OnDialogCreated = nullptr;
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        EXPECT_TRUE(drawn) << "the box was shown";
        ASSERT_GE(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(lines[0].toStdString(), prmLangs::_("msgInvalidGuest"));
        EXPECT_EQ(lines[1].toStdString(), prmLangs::_("msgInvalidRoom"));
        EXPECT_GE(labelHeight, 3 * lineHeight) << "each on a line of its own";
    }
}

} // namespace

