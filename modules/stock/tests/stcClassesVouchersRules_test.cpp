// The vouchers of the bill kinds with their own rules, on the bill writer's
// firm: a sale that makes its goods on the way (the sale's own lines, then
// the made goods against the production account and the production account
// against the raw materials, in the base currency), an in-and-out bill (what
// comes in against the bill's account, what goes out the other way), and a
// transfer with and without a receiving branch.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Kinds beside those of the shared firm.
enum : Integer { rulesKindAutoSale = 37, rulesKindInOut = 38, rulesKindBareInOut = 39, rulesKindBareAutoSale = 40 };

// Adds four bill kinds to the writer's firm: an automatic-production sale and an in-and-out bill
// with their accounts set, and a bare twin of both without accounts for the refusals. The helpers
// add automatic lines to a bill and read its voucher back as one text, so a case is compared with
// a single string.
class TstcVouchersRulesTest : public stctest::TstcWriterFirmTest {
public:
    // The kinds are added before the new session connects. Agent, Classes and Expenses are then
    // taken afresh, as the tests work through them.
    void SetUp() override {
        stctest::TstcWriterFirmTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so this
        // one has to stop by itself before it uses a firm that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        using namespace stctest;
        // In the expected lines the production account reads as 570, the made goods' account as
        // 581 and the raw materials' account as 580.
        AddKind<TSaleAutoProdBillMuniment>(rulesKindAutoSale, "مبيعات بإنتاج آلي", "SaleAutoProdBill",
                                           [](TSaleAutoProdBillMuniment& vKind) {
                                               vKind.SetProdAccount(accTransfer);
                                               vKind.SetProdAccMaterial(accProduct);
                                               vKind.SetProdAccRaw(accRaw);
                                           });
        AddKind<TInOutBillMuniment>(rulesKindInOut, "إدخال وإخراج", "InOutBill", [](TInOutBillMuniment& vKind) {
            vKind.SetAccMaterial(accStock);
            vKind.SetAccRaw(accRaw);
        });
        // The empty function leaves the kind's accounts unset, which is what the refusal cases
        // need.
        AddKind<TInOutBillMuniment>(rulesKindBareInOut, "إدخال وإخراج بلا حسابات", "InOutBill", {});
        AddKind<TSaleAutoProdBillMuniment>(rulesKindBareAutoSale, "مبيعات بإنتاج آلي بلا حسابات", "SaleAutoProdBill",
                                           {});
        // A session anew, with the accounting agent beside the stock agent as
        // the application opens them: it knows the base currency.
        Classes.reset();
        // Classes is dropped before the sessions are cleared and built again once the new session
        // is connected, because it is constructed on the address of Transaction().
        prmEngines::Core()->Sessions()->Clear();
        RegisterAgents<TAccAgent>("TAccAgent");
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The plain pointer is taken before the move, since owned is null afterwards. The session
        // list then owns the session.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        // The agent is looked up again in the new session, as the earlier pointer belonged to the
        // session that was cleared.
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
        // A fatal failure in SetUp keeps the test body from running, so the cases can rely on both
        // agents.
        ASSERT_NE(vqaClasses::AccAgent(), nullptr);
        // The expected lines write the base currency as 1, so this has to hold before they mean
        // anything.
        ASSERT_EQ(vqaClasses::AccAgent()->BaseCur().ID, 1);
        Classes = std::make_unique<TMatClassesItems>(&Transaction());
        Expenses = Agent->BuildAccExpenses();
    }

    // An automatic line of vQnt of element vElement at vPrice, fixed up for vDirection.
    void RulesAutoLine(TBilWriter& vWriter, Integer vElement, const char* vQnt, double vPrice, Integer vDirection) {
        // The line is fixed up for its direction before it is registered. Direction 1 stands for
        // goods made and -1 for materials used; the quantity itself is passed as a positive number
        // in both.
        TBtmBand band = TBtmBand::Create(vElement);
        band.Qnt = stctest::WriterMoney(vQnt);
        band.UntSize = 1;
        band.Price = vPrice;
        band.ElmClassID = 4;
        band.ElmName = "مادة " + std::to_string(vElement);
        // This flag separates the production lines from the sale's own. They add nothing to what
        // the customer owes and are posted under faces 1 and 2.
        band.Auto = true;
        (void)band.Fixup(vDirection);
        vWriter.RegisterBand(band);
    }

    // The voucher's lines as "face:account cur/rate +debit(base debit)" or "-credit(base credit)".
    std::string RulesVoucher(Integer vKind, Int64 vBill) {
        // Without a branch the '@' part is null, and concat skips nulls, so the text has no '@' at
        // all. trim_scale cuts trailing zeros, which lets 100.0000 read as 100. A line of 100
        // dollars at 3.75 on account 501 reads "0:501 2/3.75 +100(375)".
        return Read("select string_agg(concat(i.\"ItmFace\", ':', i.\"ItmAccount\", '@' || i.\"ItmBranch\", ' ', "
                    "i.\"ItmCur\", '/', trim_scale(i.\"ItmEqu\"::numeric), case when i.\"ItmCurDebit\" <> 0 then ' +' "
                    "|| trim_scale(i.\"ItmCurDebit\"::numeric) || '(' || trim_scale(i.\"ItmDebit\"::numeric) || ')' else ' -' || "
                    "trim_scale(i.\"ItmCurCredit\"::numeric) || '(' || trim_scale(i.\"ItmCredit\"::numeric) || ')' end), ' | ' order by "
                    "i.\"ItmNumber\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where "
                    "v.\"VouMuniment\" = " +
                    std::to_string(vKind) + " and v.\"VouRefID\" = " + std::to_string(vBill));
    }
};

// Runs one bill for each row of the table through the writer and compares its voucher, or the
// refusal, with the expected text.
TEST_F(TstcVouchersRulesTest, EachRuleOfItsOwnPostsItsLines) {
    using namespace stctest;
    struct TRulesCase {
        const char* Name;
        Integer Kind;
        Integer Account;
        std::function<void(TBilWriter&)> Fill;
        std::string Expected; // the voucher's lines, or "!" and the refusal
    };
    // The refusal is built from the same message table the code under test uses, so the cases hold
    // in whatever language is loaded.
    const std::string empty = prmLangs::_("stocks->msgEmptyAccount");
    // Lines are read in their number order, so an expected text fixes the order of posting as well
    // as the amounts. Within a face the debit comes before the credit.
    const TRulesCase cases[] = {
        // A sale of 2 at 50 that makes 2 of material 6 (worth 60) from 4 of material 3 (worth 60).
        {"a sale making its goods posts the sale, then the made goods and the raw materials", rulesKindAutoSale,
         accCustomer,
         [&](TBilWriter& w) {
             (void)Line(w, 6, 4, "2", 50, "0", -1);
             // Made goods go to face 1, debit 581 and credit 570; used materials go to face 2,
             // debit 570 and credit 580. With 2 x 30 and 4 x 15 both come to 60, which leaves
             // nothing on the production account.
             RulesAutoLine(w, 6, "2", 30, 1);
             RulesAutoLine(w, 3, "4", 15, -1);
         },
         "0:501 1/1 +100(100) | 0:510 1/1 -100(100) | 1:581 1/1 +60(60) | 1:570 1/1 -60(60) | "
         "2:570 1/1 +60(60) | 2:580 1/1 -60(60)"},
        // At 3.75 the sale stays in dollars, the production lines are in the base currency.
        {"the same at a rate of 3.75 makes the production lines in the base currency", rulesKindAutoSale,
         accCustomer,
         [&](TBilWriter& w) {
             w.SetCur(2);
             // The sale keeps 100 in its own currency beside 375 in the base one. The production
             // worth of 60 is converted to 225 and posted at rate 1.
             w.SetEqu(3.75);
             (void)Line(w, 6, 4, "2", 50, "0", -1);
             RulesAutoLine(w, 6, "2", 30, 1);
             RulesAutoLine(w, 3, "4", 15, -1);
         },
         "0:501 2/3.75 +100(375) | 0:510 2/3.75 -100(375) | 1:581 1/1 +225(225) | 1:570 1/1 -225(225) | "
         "2:570 1/1 +225(225) | 2:580 1/1 -225(225)"},
        // 0.0003 at 3.75 is 0.001125 and comes to 0.0011 a line, three lines to
        // 0.0033 (their sum rounded once would be 0.0034).
        {"each automatic line comes to the base currency rounded on its own", rulesKindAutoSale, accCustomer,
         [&](TBilWriter& w) {
             w.SetCur(2);
             w.SetEqu(3.75);
             (void)Line(w, 6, 4, "1", 10, "0", -1);
             // The made line is 0.0009 x 3.75 = 0.003375, rounded to 0.0034. The faces balance
             // separately, so the 0.0034 of face 1 need not equal the 0.0033 of face 2.
             RulesAutoLine(w, 6, "1", 0.0009, 1);
             for (int i = 0; i < 3; ++i)
                 RulesAutoLine(w, 3, "1", 0.0003, -1);
         },
         "0:501 2/3.75 +10(37.5) | 0:510 2/3.75 -10(37.5) | 1:581 1/1 +0.0034(0.0034) | 1:570 1/1 -0.0034(0.0034) | "
         "2:570 1/1 +0.0033(0.0033) | 2:580 1/1 -0.0033(0.0033)"},
        {"one consumed line of each of two materials adds up to one line", rulesKindAutoSale, accCustomer,
         [&](TBilWriter& w) {
             (void)Line(w, 6, 4, "1", 80, "0", -1);
             RulesAutoLine(w, 6, "1", 70, 1);
             RulesAutoLine(w, 3, "2", 15, -1);
             // The two used lines, 2 x 15 and 1 x 40, share one pair of 70 rather than making a
             // pair per material.
             RulesAutoLine(w, 4, "1", 40, -1);
         },
         "0:501 1/1 +80(80) | 0:510 1/1 -80(80) | 1:581 1/1 +70(70) | 1:570 1/1 -70(70) | "
         "2:570 1/1 +70(70) | 2:580 1/1 -70(70)"},
        {"a sale making nothing posts only the sale", rulesKindAutoSale, accCustomer,
         [&](TBilWriter& w) { (void)Line(w, 6, 4, "2", 50, "0", -1); }, "0:501 1/1 +100(100) | 0:510 1/1 -100(100)"},
        {"goods made with no production accounts refuse the save", rulesKindBareAutoSale, accCustomer,
         [&](TBilWriter& w) {
             (void)Line(w, 6, 4, "2", 50, "0", -1);
             // The kind lacks its other accounts too, but the refusal names the made goods'
             // account, the debit side of face 1.
             RulesAutoLine(w, 6, "2", 30, 1);
         },
         "!" + empty + " [ProdAccMaterial]"},
        {"raw materials used with no production account refuse the save", rulesKindBareAutoSale, accCustomer,
         [&](TBilWriter& w) {
             (void)Line(w, 6, 4, "2", 50, "0", -1);
             // With nothing made, face 1 is passed over and the first account missed is the
             // production account, which face 2 debits.
             RulesAutoLine(w, 3, "4", 15, -1);
         },
         "!" + empty + " [ProdAccount]"},
        {"what comes in: the kind's material account against the bill's account", rulesKindInOut, accTransfer,
         [&](TBilWriter& w) { (void)Line(w, 3, 4, "10", 5, "0", 1); }, "0:511 1/1 +50(50) | 0:570 1/1 -50(50)"},
        {"what goes out: the bill's account against the kind's raw account", rulesKindInOut, accTransfer,
         [&](TBilWriter& w) { (void)Line(w, 3, 4, "4", 5, "0", -1); }, "0:570 1/1 +20(20) | 0:580 1/1 -20(20)"},
        {"both ways: in, then out in a face of its own", rulesKindInOut, accTransfer,
         [&](TBilWriter& w) {
             (void)Line(w, 3, 4, "10", 5, "0", 1);
             (void)Line(w, 6, 4, "4", 5, "0", -1);
         },
         "0:511 1/1 +50(50) | 0:570 1/1 -50(50) | 1:570 1/1 +20(20) | 1:580 1/1 -20(20)"},
        {"the bill's own accounts before the kind's", rulesKindInOut, accTransfer,
         [&](TBilWriter& w) {
             // Accounts set on the bill win over the kind's: 581 takes the place of 511 for what
             // comes in, and 511 the place of 580 for what goes out.
             w.SetAccMaterial(accProduct);
             w.SetAccRaw(accStock);
             (void)Line(w, 3, 4, "10", 5, "0", 1);
             (void)Line(w, 6, 4, "4", 5, "0", -1);
         },
         "0:581 1/1 +50(50) | 0:570 1/1 -50(50) | 1:570 1/1 +20(20) | 1:511 1/1 -20(20)"},
        {"in dollars at 3.75", rulesKindInOut, accTransfer,
         [&](TBilWriter& w) {
             w.SetCur(2);
             // Unlike the production lines of an automatic sale, these stay in the bill's
             // currency: 10 x 5 is 50, with 187.5 in the base currency.
             w.SetEqu(3.75);
             (void)Line(w, 3, 4, "10", 5, "0", 1);
         },
         "0:511 2/3.75 +50(187.5) | 0:570 2/3.75 -50(187.5)"},
        {"what comes in with no material account refuses the save", rulesKindBareInOut, accTransfer,
         [&](TBilWriter& w) { (void)Line(w, 3, 4, "10", 5, "0", 1); }, "!" + empty + " [AccMaterial]"},
        {"what goes out with no raw account refuses the save", rulesKindBareInOut, accTransfer,
         [&](TBilWriter& w) { (void)Line(w, 3, 4, "4", 5, "0", -1); }, "!" + empty + " [AccRaw]"},
        // Material 4 costs 6 a unit in warehouse 101 and is kept in perpetual inventory.
        {"a transfer without a receiving branch makes only the cost lines", kindTrans, accTransfer,
         [&](TBilWriter& w) {
             // No receiving branch is set, so the total of 5 x 8 = 40 is not posted. What remains
             // is the cost of 5 x 6 = 30, in branch 71.
             w.SetBranch(71);
             w.SetToWarehouse(102);
             (void)Line(w, 4, 5, "5", 8, "0", -1);
         },
         "0:570@71 1/1 +30(30) | 0:511@71 1/1 -30(30)"},
        {"a transfer between branches moves the total, the cost with the sending branch's lines", kindTrans, accTransfer,
         [&](TBilWriter& w) {
             w.SetBranch(71);
             // The receiving branch brings in the total of 40: face 0 is posted in branch 72 and
             // face 1 in branch 71. The cost of 30 joins face 1, because it belongs to the branch
             // that sends.
             w.SetToBranch(72);
             w.SetToWarehouse(102);
             (void)Line(w, 4, 5, "5", 8, "0", -1);
         },
         "0:570@72 1/1 +40(40) | 0:560@72 1/1 -40(40) | 1:561@71 1/1 +40(40) | 1:511@71 1/1 -40(40) | "
         "1:570@71 1/1 +30(30) | 1:511@71 1/1 -30(30)"},
    };
    for (const TRulesCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TBilWriter> writer = Writer(c.Kind, c.Account);
        c.Fill(*writer);
        TkvcSQLTransaction& transaction = Transaction();
        // A transaction for each case, rolled back below, keeps one case's bill and voucher out of
        // the next.
        transaction.Start();
        std::string got;
        try {
            // The bill is written first, since its id is what ties the voucher to it.
            const Int64 id = writer->Write(transaction);
            writer->WriteVoucher(transaction, id, *Classes, Expenses);
            // The voucher is read before the rollback, which takes its rows away.
            got = RulesVoucher(c.Kind, id);
        } catch (const Exception& e) {
            // A refusal becomes text with a leading "!", so it is compared like a voucher. An
            // unexpected exception then shows its message in the failed comparison.
            got = std::string("!") + e.what();
        }
        transaction.Rollback();
        EXPECT_EQ(got, c.Expected);
    }
    // Confirms that the rollbacks left no voucher behind, neither from the posted cases nor from
    // the refused ones.
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "0");
}

} // namespace
