// The account operations' grids over a firm database with the accounting
// schema: the operation voucher lines' amount rules, their checks, their
// write (lines, descriptor values, the posted voucher) and read; the
// template lines' percentage-or-amount rule and round trip; the operation
// payments a limited user sees; the users' options grid.
#include "modules/accounting/grids/vqaGridsOperations.h"

#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::Money;

constexpr Int64 cOpsVoucher = 5000000321; // past 32 bits
// Repeated as a plain 41 in the SQL of SetUp and of the tests, so a change here has to be made
// there too.
constexpr Integer cOpsKind = 41;

// Returns the messages of kind vkError, dropping the others, and then empties the shared
// validator. Reading is therefore done once: a second call returns nothing until new checks have
// run.
std::vector<std::string> OpsErrors() {
    std::vector<std::string> result;
    for (const TprmValidateItem* item : *prmEngines::Validator())
        if (item->Kind() == vkError) result.push_back(item->Msg());
    prmEngines::Validator()->Clear();
    return result;
}

// True when at least one message begins with vText; whatever follows, and other messages beside
// it, are accepted. rfind with position 0 looks at the start only. The closing bracket in " [1]"
// keeps row 10 from matching row 1.
bool OpsHas(const std::vector<std::string>& vMessages, const std::string& vText) {
    return std::any_of(vMessages.begin(), vMessages.end(),
                       [&](const std::string& m) { return m.rfind(vText, 0) == 0; });
}

// Currencies 1 riyal (the base) and 2 dollar at 3.75; accounts 21 to 24, 25
// needing a sub-account; operations 1 "تحويل" (the whole amount, to 22),
// 2 "عمولة" (10 percent, to 24), 3 "ذمة" (a debt, to 22), 4 "مدين فقط"
// (direction 1, dealer required); the operation-voucher kind 41 and its
// voucher cOpsVoucher of 2026-04-12.
class TOpsGridTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        // A skip raised in the base SetUp does not end this function, so it is tested before the
        // SQL below runs.
        if (IsSkipped()) return;
        // Leaves exactly the two currencies inserted next, with the rates the expected amounts are
        // worked out from.
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), "
             "(2, 'دولار', 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"AccUseSubAccount\") values "
             "(21, 'الصندوق الرئيسي', '1101', false), (22, 'إيرادات التحويلات الخارجية', '4101', false), "
             "(23, 'مصرف الراجحي', '1102', false), (24, 'العمولات', '4102', false), (25, 'المشاريع', '1201', true)");
        Exec("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIndex\", \"AcopDirection\", "
             "\"AcopIsBook\", \"AcopIsDebt\", \"AcopUseAccDealer\", \"AcopNote\") values "
             "(1, 'تحويل', 1, 0, false, false, false, 'تحويل المبلغ كاملا'), (2, 'عمولة', 2, 0, false, false, false, "
             "''), "
             "(3, 'ذمة', 3, 0, false, true, false, ''), (4, 'مدين فقط', 4, 1, false, false, true, '')");
        // A template with no account uses the account of the voucher line it is applied to. Rate 0
        // with value 0 passes on the whole amount, and rate 10 passes on 10 percent, as the saved
        // voucher shows further down.
        Exec("insert into \"AcopItems\" (\"AcptmMaster\", \"AcptmNumber\", \"AcptmAccount\", \"AcptmAccBenefit\", "
             "\"AcptmRate\", \"AcptmValue\", \"AcptmIsPrinted\", \"AcptmAccUseLocal\", \"AcptmAcbUseLocal\") values "
             "(1, 0, null, 22, 0, 0, false, false, false), (2, 0, null, 24, 10, 0, false, false, false), "
             "(3, 0, null, 22, 0, 0, false, false, false), (4, 0, null, 22, 0, 0, false, false, false)");
        // Kind 41 is for operation vouchers and kind 40 for the operation payments read by
        // TAcopPaymentsGrid.
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\") values (41, 'دفتر العمليات', 'AcopVouchers', false, 0, ''), "
             "(40, 'ادراج عمليات', 'AcopPayments', false, 0, '')");
        // The grid writes only the lines and the posted voucher, so the header row they belong to
        // is put in place here.
        Exec("insert into \"AcopVouchers\" (\"ApvuID\", \"ApvuMuniment\", \"ApvuDate\") values (" +
             std::to_string(cOpsVoucher) + ", 41, '2026-04-12')");
        ASSERT_NE(LogIn(), nullptr);
        prmEngines::Validator()->Clear();
    }
    void TearDown() override {
        prmEngines::Validator()->Clear();
        TAccSessionTest::TearDown();
    }
    // Stands in for the header of the voucher form: the values that belong to the whole voucher
    // and not to a line. The date is the same as in the header row from SetUp.
    std::shared_ptr<IMiscParams> Context() {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Muniment")->SetAsInteger(cOpsKind);
        params->GetParam("Journal")->SetAsInt64(0);
        params->GetParam("ApvuDate")->SetAsDateTime(rtl::EncodeDate(2026, 4, 12));
        params->GetParam("ApvuDoc")->SetAsString("ح/2026/117");
        params->GetParam("ApvuNote")->SetAsString("تحويلات شهر شوال");
        params->GetParam("ApvuBranch")->SetAsInteger(0);
        return params;
    }
    // vOperation is the header's operation. A line whose own operation cell is empty falls under
    // it, both in the checks and in the save.
    std::unique_ptr<TApvuItemsGrid> Grid(Integer vOperation = 1) {
        auto grid = rtl::New<TApvuItemsGrid>();
        grid->ContextParams = Context();
        grid->SetMuniment(cOpsKind);
        grid->SetAccOperation(vOperation);
        return grid;
    }
    // Fills one line as a user would. A negative vAmount goes to the credit side without its sign,
    // so "-10" becomes a credit of 10. Operation 0 and currency 0 leave their cells empty, but the
    // account is written even when it is 0.
    void Line(TApvuItemsGrid& vGrid, Integer vRow, Integer vAccount, Integer vOperation, const char* vAmount,
              Integer vCur = 0) {
        vGrid.SetActiveRow(vRow);
        vGrid.AccountCol->SetDataInfo(vAccount, std::to_string(vAccount));
        if (vOperation != 0) vGrid.AccOperationCol->SetDataInfo(vOperation, std::to_string(vOperation));
        // The currency comes before the amount, so that its rate is already on the line when the
        // base amount is worked out from the typed value.
        if (vCur != 0) vGrid.CurrCol->SetDataInfo(vCur, vCur == 2 ? "دولار" : "ريال");
        const Currency amount = Money(vAmount);
        if (amount >= Currency())
            vGrid.CurDebitCol->SetAsCurrency(amount);
        else
            vGrid.CurCreditCol->SetAsCurrency(Currency() - amount);
    }
    std::string V() const { return std::to_string(cOpsVoucher); }
};

TEST_F(TOpsGridTest, TheBaseAndTheCurrencyAmountsFollowEachOther) {
    // Type fills the cells in a given order, which matters because each entry recalculates the
    // others. The remaining members are the state expected after the last entry.
    struct TCase {
        const char* Name;
        std::function<void(TApvuItemsGrid&)> Type;
        const char* CurDebit;
        const char* CurCredit;
        const char* Debit;
        const char* Credit;
        double Rate;
    };
    const TCase cases[] = {
        {"currency debit 100 at 3.75",
         [](TApvuItemsGrid& g) {
             // Choosing the dollar brings its rate of 3.75 along, so 100 typed in the currency
             // column gives 375 in base currency.
             g.CurrCol->SetDataInfo(2, "دولار");
             g.CurDebitCol->SetAsCurrency(Money("100"));
         },
         "100", "0", "375", "0", 3.75},
        {"base debit 300 at 3.75",
         [](TApvuItemsGrid& g) {
             // The same rule the other way round: a base amount of 300 / 3.75 gives 80 dollars.
             g.CurrCol->SetDataInfo(2, "دولار");
             g.DebitCol->SetAsCurrency(Money("300"));
         },
         "80", "0", "300", "0", 3.75},
        {"rate 1, currency debit 100, base credit 375",
         [](TApvuItemsGrid& g) {
             // At rate 1 the debit of 100 is first worth 100 in base currency. Typing 375 as a
             // base credit then moves the line to the credit side, keeps the 100 dollars and
             // derives the rate again: 375 / 100 = 3.75.
             g.CurrCol->SetDataInfo(2, "دولار");
             g.EquCol->SetAsDouble(1);
             g.CurDebitCol->SetAsCurrency(Money("100"));
             g.CreditCol->SetAsCurrency(Money("375"));
         },
         "0", "100", "0", "375", 3.75},
        {"no currency: the base amount is the amount",
         [](TApvuItemsGrid& g) { g.CreditCol->SetAsCurrency(Money("922337203685477.5807")); }, "0",
         "922337203685477.5807", "0", "922337203685477.5807", 0},
    };
    // The last case uses the largest amount a four-decimal 64-bit Currency can hold. It has more
    // digits than a double keeps, so it only comes through unchanged if the amount is copied
    // without floating point. Without a currency the rate stays 0.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto grid = Grid();
        grid->SetActiveRow(0);
        c.Type(*grid);
        EXPECT_EQ(grid->CurDebitCol->AsCurrency(), Money(c.CurDebit));
        EXPECT_EQ(grid->CurCreditCol->AsCurrency(), Money(c.CurCredit));
        EXPECT_EQ(grid->DebitCol->AsCurrency(), Money(c.Debit));
        EXPECT_EQ(grid->CreditCol->AsCurrency(), Money(c.Credit));
        EXPECT_DOUBLE_EQ(grid->EquCol->AsDouble(), c.Rate);
    }
}

TEST_F(TOpsGridTest, TheChecksFollowEachLinesOperation) {
    // Messages number the rows from 1, so the line in row 0 is reported as " [1]".
    const std::string row1 = " [1]";
    struct TCase {
        const char* Name;
        Integer Account;
        Integer Operation;
        bool Debt;
        const char* Amount;
        const char* Expected; // nullptr: no error
    };
    // Each case puts one line in row 0. The credit of 5 on operation 4 also lacks the dealer, but
    // the test only asks that the expected message is among the errors. The last case has no
    // operation of its own and passes under the header's operation 1.
    const TCase cases[] = {
        {"a debt operation with a currency debit", 21, 3, false, "100", "accounts->msgInvalidDebt"},
        {"a debt operation with its debt", 21, 3, true, "100", nullptr},
        {"a debit-only operation on a credit", 21, 4, false, "-5", "accounts->msgInvalidOperation"},
        {"an operation requiring a dealer", 21, 4, false, "5", "accounts->msgInvalidAccDelaer"},
        {"an operation that does not exist", 21, 77, false, "5", "accounts->msgInvalidOperation"},
        {"no account", 0, 1, false, "5", "accounts->msgInvalidAccount"},
        {"a plain line", 21, 0, false, "5", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto grid = Grid();
        grid->SetActiveRow(0);
        // Needed for the debt cases, which do not go through Line. For the other cases Line writes
        // the same cells again.
        if (c.Account != 0) grid->AccountCol->SetDataInfo(c.Account, std::to_string(c.Account));
        if (c.Operation != 0) grid->AccOperationCol->SetDataInfo(c.Operation, std::to_string(c.Operation));
        if (c.Debt)
            grid->CurDebtCol->SetAsCurrency(Money(c.Amount));
        else
            Line(*grid, 0, c.Account, c.Operation, c.Amount);
        // The checks put their findings in the shared validator instead of throwing, and OpsErrors
        // takes them out, so each case starts with none.
        grid->InitPostValidators();
        const std::vector<std::string> errors = OpsErrors();
        if (c.Expected == nullptr)
            EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        else
            EXPECT_TRUE(OpsHas(errors, prmLangs::_(c.Expected) + row1)) << ::testing::PrintToString(errors);
    }
    // A grid without lines is an error of its own, and no row number is expected after the
    // message.
    auto empty = Grid();
    empty->InitPostValidators();
    EXPECT_TRUE(OpsHas(OpsErrors(), prmLangs::_("accounts->msgEmptyVoucher")));
}

TEST_F(TOpsGridTest, SavingStoresTheLinesTheirValuesAndOneBalancedVoucher) {
    Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values "
         "(63, 'رقم الحوالة', 0, '{ApvuItems}')");
    Exec("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values "
         "(6, 'الحوالات', 'ApvuItems', '{63}')");
    // A value an earlier save left behind.
    Exec("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
         "values ('ApvuItems', " +
         V() + ", 7, 63, 'قديم')");
    auto* kind = dynamic_cast<TvqaDscMuniment*>(Session->Muniments().GetMunItem(cOpsKind));
    ASSERT_NE(kind, nullptr);
    kind->SetDscGroup(6);
    auto grid = Grid(1);
    // No operation is given, so this line falls under the header's operation 1 and moves the whole
    // 1000.
    Line(*grid, 0, 21, 0, "1000");
    grid->DscCols()[63]->SetAsString("TR-0001");
    Line(*grid, 1, 23, 2, "-10", 2);
    grid->WriteGrid(cOpsVoucher, Context());
    // The second save has to replace lines, descriptor values and voucher; if one of them were
    // only added to, the counts below would double.
    grid->WriteGrid(cOpsVoucher, Context());
    EXPECT_EQ(Sql("select string_agg(\"AutmNumber\" || ':' || \"AutmOperation\" || ':' || \"AutmAccount\" || ':' || "
                  "coalesce(\"AutmCur\"::text, '-') || ':' || \"AutmCurDebit\" || '/' || \"AutmCurCredit\", ' ' "
                  "order by \"AutmNumber\") from \"ApvuItems\" where \"AutmMaster\" = " +
                  V()),
              "0:1:21:-:1000.0000/0.0000 1:2:23:2:0.0000/10.0000")
        << "the header's operation stored on the line without one";
    EXPECT_EQ(Sql("select string_agg(\"DscdNumber\" || '=' || \"DscdValue\", ' ') from \"DscData\" where "
                  "\"DscdGuid\" = 'ApvuItems' and \"DscdID\" = " +
                  V()),
              "0=TR-0001")
        << "one set of values after two saves, the stale one gone";
    // Transfer 1000 from 21 to 22; 10 percent of -10 dollars (-3.75) from 23 to 24.
    EXPECT_EQ(Sql("select count(*) || ' ' || sum(\"ItmDebit\") || ' ' || sum(\"ItmCredit\") from \"VouItems\" i "
                  "join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = 41 and "
                  "v.\"VouRefID\" = " +
                  V()),
              "4 1003.75 1003.75");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 41"), "1") << "rewritten in place";

    auto again = Grid(1);
    again->ReadGrid(cOpsVoucher, Context());
    ASSERT_GE(again->RowCount(), 2);
    again->SetActiveRow(0);
    // The line was stored with operation 1, the same as the header's operation set on this grid,
    // so the cell is shown empty instead of repeating it.
    EXPECT_EQ(again->AccOperationCol->AsData64(), 0) << "the header's operation reads as an empty cell";
    EXPECT_EQ(again->DebitCol->AsCurrency(), Money("1000"));
    EXPECT_EQ(again->DscCols()[63]->AsString(), "TR-0001");
    again->SetActiveRow(1);
    EXPECT_EQ(again->AccOperationCol->AsData64(), 2);
    // The stored line holds 10 dollars; the base amount is 10 * 3.75 = 37.5. The totals below are
    // in base currency too, so they can add a line in riyals to one in dollars.
    EXPECT_EQ(again->CreditCol->AsCurrency(), Money("37.5"));
    EXPECT_EQ(again->TotalDebit(), Money("1000"));
    EXPECT_EQ(again->TotalCredit(), Money("37.5"));
}

TEST_F(TOpsGridTest, ADebtAmountOnANonDebtOperationWritesNothing) {
    auto grid = Grid(1);
    grid->SetActiveRow(0);
    grid->AccountCol->SetDataInfo(21, "21");
    // The line has no operation, so it is judged by the header's operation 1, which is not a debt
    // operation.
    grid->CurDebtCol->SetAsCurrency(Money("50"));
    EXPECT_THROW(grid->WriteGrid(cOpsVoucher, Context()), Exception);
    // Neither lines nor voucher are left by the failed save, so a refused voucher is not stored in
    // part.
    EXPECT_EQ(Sql("select count(*) from \"ApvuItems\" where \"AutmMaster\" = " + V()), "0");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 41"), "0");
}

TEST_F(TOpsGridTest, ATemplateLineHasAPercentageOrAnAmountAndComesBackInOrder) {
    // This ID lies close to the top of the 32-bit range, which ends at 2147483647, so a narrower
    // or lossy conversion on the way to the database would show.
    Exec("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIsBook\") values (2147483000, 'رسوم', false)");
    auto grid = rtl::New<TAcopItemsGrid>();
    grid->SetActiveRow(0);
    // The two columns exclude each other and the last entry wins: 50 is cleared by the rate of
    // 2.5, which is then cleared by the largest Currency amount. Only that amount is saved.
    grid->ValueCol->SetAsCurrency(Money("50"));
    grid->RateCol->SetAsCurrency(Money("2.5"));
    EXPECT_EQ(grid->ValueCol->AsCurrency(), Currency()) << "a rate clears the amount";
    grid->ValueCol->SetAsCurrency(Money("922337203685477.5807"));
    EXPECT_EQ(grid->RateCol->AsCurrency(), Currency()) << "an amount clears the rate";
    grid->AccountCol->SetDataInfo(21, "1101", "الصندوق الرئيسي");
    grid->IsPrintedCol->SetAsBoolean(true);
    // The mirror of row 0: a benefit account without an account, and a rate without an amount. The
    // missing account is stored as null, shown as "-" in the text compared below.
    grid->SetActiveRow(1);
    grid->AccBenefitCol->SetDataInfo(24, "4102", "العمولات");
    grid->RateCol->SetAsCurrency(Money("15"));
    grid->AcbUseLocalCol->SetAsBoolean(true);
    grid->WriteGrid(2147483000, prmClasses::MakeParams());
    EXPECT_EQ(Sql("select string_agg(\"AcptmNumber\" || ':' || coalesce(\"AcptmAccount\"::text, '-') || ':' || "
                  "coalesce(\"AcptmAccBenefit\"::text, '-') || ':' || \"AcptmRate\" || ':' || \"AcptmValue\" || ':' || "
                  "\"AcptmIsPrinted\" || \"AcptmAccUseLocal\" || \"AcptmAcbUseLocal\", ' ' order by \"AcptmNumber\") "
                  "from \"AcopItems\" where \"AcptmMaster\" = 2147483000"),
              "0:21:-:0.0000:922337203685477.5807:truefalsefalse 1:-:24:15.0000:0.0000:falsefalsetrue");
    auto again = rtl::New<TAcopItemsGrid>();
    again->ReadGrid(2147483000, prmClasses::MakeParams());
    again->SetActiveRow(0);
    EXPECT_EQ(again->AccountCol->AsData64(), 21);
    // Searched for the name instead of compared, as the cell's text may carry more than the name.
    EXPECT_NE(again->AccountCol->AsString().find("الصندوق الرئيسي"), std::string::npos);
    EXPECT_TRUE(again->IsPrintedCol->AsBoolean());
    again->SetActiveRow(1);
    EXPECT_EQ(again->RateCol->AsCurrency(), Money("15"));
    EXPECT_TRUE(again->AcbUseLocalCol->AsBoolean());
}

TEST_F(TOpsGridTest, ALimitedUserSeesOnlyThePaymentsOfHisOwnSessions) {
    Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrShowLimited\") values "
         "('أمين الصندوق عبدالرحمن', 'cashier', false, true)");
    const std::string cashier = Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'cashier'");
    const std::string admin = Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'Manager'");
    // The row was inserted without a password, so one is set here, while the administrator is
    // still logged in, for the cashier's login further down.
    Session->ChangeUserPass(std::stoi(cashier), "cashier-pass");
    // A payment belongs to a user only through its session, so each user gets one session of his
    // own.
    Exec("insert into \"Sessions\" (\"SesID\", \"SesUser\") values (9000000001, " + admin + "), (9000000002, " +
         cashier + ")");
    // One payment of 150 in the administrator's session and three in the cashier's. The last is
    // dated a day earlier, so it has to be missing from both readings.
    Exec("insert into \"AcopPayments\" (\"AppyID\", \"AppySession\", \"AppyMuniment\", \"AppyDate\", "
         "\"AppyAccount\", \"AppyOperation\", \"AppyCur\", \"AppyEqu\", \"AppyValue\", \"AppyDoc\") values "
         "(7000000001, 9000000001, 40, '2026-04-12', 21, 1, 1, 1, 150, 'أ'), "
         "(7000000002, 9000000002, 40, '2026-04-12', 23, 2, 1, 1, 25.5, 'ب'), "
         "(7000000003, 9000000002, 40, '2026-04-12', 23, 2, 1, 1, 4.5, 'ج'), "
         "(7000000004, 9000000002, 40, '2026-04-11', 23, 1, 1, 1, 99, 'د')");
    // Reads the day's payments into a new grid under whoever is logged in at that moment, and
    // returns the row tags, the totals per operation and the current row's ID as one text.
    const auto read = [&] {
        auto owned = rtl::New<TAcopPaymentsGrid>();
        TAcopPaymentsGrid& grid = *owned;
        grid.ReadData(rtl::EncodeDate(2026, 4, 12), 40);
        std::string rows;
        for (Integer row = 0; row < grid.RowCount(); ++row)
            rows += std::to_string(grid.Columns()->GetRowsTag(row)) + " ";
        // The array is indexed by operation ID, and entries without a hit are skipped. "2=2/30"
        // reads: operation 2, two payments, 25.5 + 4.5 = 30.
        const TDataKeyArray ops = grid.BuildOpArray();
        std::string totals;
        for (size_t id = 0; id < ops.size(); ++id)
            if (ops[id].Hit != 0)
                totals += std::to_string(id) + "=" + std::to_string(ops[id].Data) + "/" +
                          rtl::CurrToStr(ops[id].Value, rtl::InvariantFormatSettings()) + " ";
        return rows + "| " + totals + "| " + std::to_string(grid.CurrID());
    };
    EXPECT_EQ(read(), "7000000003 7000000002 7000000001 | 1=1/150 2=2/30 | 7000000003") << "newest first";
    // The same Session object serves both users, so the administrator has to be logged out before
    // the cashier logs in.
    ASSERT_TRUE(Session->Disconnect());
    std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
    params->GetParam("UserName")->SetAsString("cashier");
    params->GetParam("Password")->SetAsString("cashier-pass");
    ASSERT_TRUE(Session->Connect(params));
    // Asserted first, because without the limit in force the next reading would say nothing about
    // it.
    ASSERT_TRUE(Session->GetLoginUser()->ShowLimited);
    // Operation 1 is gone from the totals as well: its only payment of the day is the
    // administrator's, and the totals cover just the rows the user can see.
    EXPECT_EQ(read(), "7000000003 7000000002 | 2=2/30 | 7000000003");
}

TEST_F(TOpsGridTest, TheUsersOptionsListUsersOnlyAndWritingDeletesNothing) {
    Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values "
         "('المحاسبون', null, true), ('موظف الفرع الشمالي', 'north', false)");
    const Integer north = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'north'"));
    const Integer category = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"ElmName\" = 'المحاسبون'"));
    // The category gets an option too, so it is left out of the list for being a category and not
    // for having nothing to show. LastAccParent has no column in the grid and serves to show what
    // a save leaves alone.
    Session->UserOptions().SetUserAsInteger(north, TauoGrid::AccCashOption, 23);
    Session->UserOptions().SetUserAsInteger(north, "LastAccParent", 25);
    Session->UserOptions().SetUserAsInteger(category, TauoGrid::AccCashOption, 21);
    auto owned = rtl::New<TauoGrid>();
    TauoGrid& grid = *owned;
    grid.LoadData();
    std::vector<Int64> users;
    // Stays -1 when the user is not listed; the assertion after the loop stops the test before
    // that could be used as a row.
    Integer northRow = -1;
    for (Integer row = 0; row < grid.RowCount(); ++row) {
        users.push_back(grid.Columns()->GetRowsTag(row));
        if (users.back() == north) northRow = row;
    }
    EXPECT_EQ(std::count(users.begin(), users.end(), Int64{category}), 0) << "never a category";
    ASSERT_GE(northRow, 0);
    grid.SetActiveRow(northRow);
    EXPECT_EQ(grid.UserCol->AsString(), "موظف الفرع الشمالي");
    EXPECT_EQ(grid.AccCashCol->AsData64(), 23);
    EXPECT_NE(grid.AccCashCol->AsString().find("مصرف الراجحي"), std::string::npos);
    // Changes an option that was already stored, account 23 to 21, and adds one the user did not
    // have, the currency.
    grid.AccCashCol->SetDataInfo(21, "1101", "الصندوق الرئيسي");
    grid.CurrencyCol->SetDataInfo(2, "دولار");
    grid.SaveData();
    EXPECT_EQ(Session->UserOptions().GetUserAsInteger(north, TauoGrid::AccCashOption), 21);
    EXPECT_EQ(Session->UserOptions().GetUserAsInteger(north, TauoGrid::CurrencyOption), 2);
    EXPECT_EQ(Session->UserOptions().GetUserAsInteger(north, "LastAccParent"), 25) << "other options stay";
    // The category had no row in the grid, yet its option survives, so a save touches only the
    // options it shows and does not clear the rest first.
    EXPECT_EQ(Session->UserOptions().GetUserAsInteger(category, TauoGrid::AccCashOption), 21);
    // The core's view lists them.
    EXPECT_EQ(Sql("select \"UoptAccCash\" || '/' || \"UoptCurrency\" from \"viewUsrOptions\" where \"RegData\" = " +
                  std::to_string(north)),
              "21/2");
}

} // namespace
