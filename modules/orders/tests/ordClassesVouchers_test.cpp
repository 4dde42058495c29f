// The order vouchers of the kinds that book lines and taxes, on the order
// writer's firm, each a table of cases read back by psql once committed: a
// returned sale's main voucher with its taxes on their accounts; a delivery
// from a request that books no voucher or its debit and credit accounts (the
// main voucher, then the request's reversal); a sale-back against the kind's
// account with its perpetual cost taken back and its services' expenses;
// a delivery, a request or a repeal of a kind without an account, refused
// with nothing written;
// and a transfer-delivery repeal, which books nothing and moves its lines
// back out of the broker warehouse only when its kind has one.
#include "modules/orders/tests/ordWriterFirm.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ordtest::kindDebitCredit;
using ordtest::kindDeliver;
using ordtest::kindNoVoucher;
using ordtest::kindRequest;
using ordtest::kindRetSale;
using ordtest::kindSaleBack;
using stctest::WriterMoney;

// One order line of a case: vQnt of vElement at vPrice with vTax of the tax vTaxID.
struct TVoucherLine {
    Integer Element;
    const char* Qnt;
    double Price;
    const char* Tax;
    Integer TaxID;
};

class TordVouchersTest : public ordtest::TordWriterFirmTest {
protected:
    // The lines registered on vWriter, fixed up for vDirection: material 4
    // of the perpetual class 5, service 61 as a service of account 590, any
    // other of class 4; each tax in the taxes buffer under its line.
    void Lines(TOrdWriter& vWriter, const std::vector<TVoucherLine>& vLines, Integer vDirection) {
        for (const TVoucherLine& line : vLines) {
            TBtmBand band = TBtmBand::Create(line.Element);
            band.Qnt = WriterMoney(line.Qnt);
            band.UntSize = 1;
            band.Price = line.Price;
            band.Tax = WriterMoney(line.Tax);
            band.ElmClassID = line.Element == 4 ? 5 : 4;
            if (line.Element == 61) {
                band.IsService = true;
                band.ElmAccount = stctest::accServices;
                band.ElmDirection = 1;
                band.ElmClassID = 0;
            }
            (void)band.Fixup(vDirection);
            vWriter.RegisterBand(band);
            if (band.Tax != Currency())
                vWriter.TaxBuffer().RegisterTax(band.Number, line.TaxID, Currency(15), band.Tax);
        }
    }
    // A committed request of kind vKind, one line of 100 sugar: enough for
    // every delivery a test makes of it.
    Int64 Request(Integer vKind) {
        std::unique_ptr<TOrdWriter> request = OrdWriter(vKind);
        (void)OrdLine(*request, 3, "100", 10, "0");
        return SaveOrder(*request, false);
    }
};

TEST_F(TordVouchersTest, AReturnedSaleBooksItsMaterialsServicesAndEachTaxOnItsAccount) {
    const struct {
        const char* Name;
        std::vector<TVoucherLine> Lines;
        Integer Cur;
        double Equ;
        const char* Voucher;
    } cases[] = {
        {"one material taxed at 15 %", {{3, "1", 100, "15", 8}}, 1, 1,
         "0:512+100.0000(100.0000) 0:501-100.0000(100.0000) 1:520+15.0000(15.0000) 1:501-15.0000(15.0000)"},
        {"two taxes, each on its account in the taxes' order, against the customer once",
         {{6, "1", 40, "6", 9}, {3, "1", 100, "15", 8}}, 1, 1,
         "0:512+140.0000(140.0000) 0:501-140.0000(140.0000) 1:520+15.0000(15.0000) 1:521+6.0000(6.0000) "
         "1:501-21.0000(21.0000)"},
        {"in dollars at 3.75", {{3, "1", 100, "15", 8}}, 2, 3.75,
         "0:512+100.0000(375.0000) 0:501-100.0000(375.0000) 1:520+15.0000(56.2500) 1:501-15.0000(56.2500)"},
        {"a taxed service on its own account", {{61, "1", 200, "30", 8}}, 1, 1,
         "0:590+200.0000(200.0000) 0:501-200.0000(200.0000) 1:520+30.0000(30.0000) 1:501-30.0000(30.0000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TOrdWriter> writer = OrdWriter(kindRetSale);
        writer->SetCur(c.Cur);
        writer->SetEqu(c.Equ);
        Lines(*writer, c.Lines, 1);
        const Int64 id = SaveOrder(*writer);
        ASSERT_NE(id, 0);
        EXPECT_EQ(PsqlVoucher(kindRetSale, id), c.Voucher);
    }
}

TEST_F(TordVouchersTest, ADeliveryFromARequestOfNoVoucherOrOfDebitAndCreditAccountsBooksTheMainVoucherAndItsReversal) {
    const Int64 debitCredit = Request(kindDebitCredit);
    const Int64 noVoucher = Request(kindNoVoucher);
    const struct {
        const char* Name;
        Int64 Source;
        std::vector<TVoucherLine> Lines;
        const char* Voucher;
    } cases[] = {
        {"from a request on its debit and credit accounts: the main voucher, then the request reversed",
         debitCredit, {{3, "2", 50, "0", 8}},
         "0:501+100.0000(100.0000) 0:511-100.0000(100.0000) 1:560+100.0000(100.0000) 1:570-100.0000(100.0000)"},
        {"from a request that books no voucher: the main voucher alone", noVoucher, {{3, "2", 50, "0", 8}},
         "0:501+100.0000(100.0000) 0:511-100.0000(100.0000)"},
        {"a perpetual material: its cost sold between the main voucher and the reversal", debitCredit,
         {{4, "2", 10, "0", 8}},
         "0:501+20.0000(20.0000) 0:511-20.0000(20.0000) 1:540+12.0000(12.0000) 1:511-12.0000(12.0000) "
         "2:560+20.0000(20.0000) 2:570-20.0000(20.0000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TOrdWriter> writer = OrdWriter(kindDeliver);
        writer->SetRefID(c.Source);
        Lines(*writer, c.Lines, -1);
        const Int64 id = SaveOrder(*writer);
        ASSERT_NE(id, 0);
        EXPECT_EQ(PsqlVoucher(kindDeliver, id), c.Voucher);
    }
}

TEST_F(TordVouchersTest, ASaleBackBooksItsLinesAgainstTheKindsAccountTakesItsCostBackAndSplitsItsServicesExpenses) {
    const Int64 request = Request(kindRequest);
    // What comes back was delivered first.
    std::unique_ptr<TOrdWriter> delivery = OrdWriter(kindDeliver);
    delivery->SetRefID(request);
    Lines(*delivery, {{3, "10", 10, "0", 8}}, -1);
    ASSERT_NE(SaveOrder(*delivery), 0);
    const struct {
        const char* Name;
        std::vector<TVoucherLine> Lines;
        const char* Voucher;
    } cases[] = {
        {"a material back on its account against the kind's", {{3, "1", 100, "0", 8}},
         "0:511+100.0000(100.0000) 0:570-100.0000(100.0000)"},
        {"a perpetual material: its cost of sales taken back", {{4, "2", 10, "0", 8}},
         "0:511+20.0000(20.0000) 0:570-20.0000(20.0000) 0:511+12.0000(12.0000) 0:540-12.0000(12.0000)"},
        {"a service and its expense split of 2.5 %", {{61, "1", 200, "0", 8}},
         "0:570+200.0000(200.0000) 0:590-200.0000(200.0000) 1:550+5.0000(5.0000) 1:551-5.0000(5.0000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TOrdWriter> writer = OrdWriter(kindSaleBack);
        writer->SetRefID(request);
        Lines(*writer, c.Lines, 1);
        const Int64 id = SaveOrder(*writer);
        ASSERT_NE(id, 0);
        EXPECT_NE(writer->BilID(), 0) << "a sale-back moves stock";
        EXPECT_EQ(PsqlVoucher(kindSaleBack, id), c.Voucher);
    }
}

TEST_F(TordVouchersTest, ADeliveryOfAKindWithoutAnAccountIsRefusedNamingTheKindAndLeavesNothing) {
    const Int64 request = Request(kindRequest);
    const std::string counts = "select concat_ws('|', (select count(*) from \"Orders\"), (select count(*) from "
                               "\"Vouchers\"), (select count(*) from \"Bills\"))";
    const std::string before = Psql(counts);
    std::unique_ptr<TOrdWriter> writer = OrdWriter(ordtest::kindBareDeliver);
    writer->SetRefID(request);
    Lines(*writer, {{3, "2", 50, "0", 8}}, -1);
    std::string refusal;
    try {
        (void)SaveOrder(*writer);
    } catch (const Exception& e) {
        refusal = e.Message();
    }
    EXPECT_EQ(refusal, prmLangs::_("stocks->msgEmptyAccount") + " [تسليم بلا حسابات]")
        << "the save is refused, naming the kind whose account is missing";
    EXPECT_EQ(Psql(counts), before) << "nothing of the refused delivery is kept: no order, voucher or bill";
}

// A request or a repeal books its counter line on its kind's materials
// account: of a kind without one (a new firm's first request kind until its
// accounts are chosen) the save is refused as a delivery's is, naming the
// kind, and nothing is written.
TEST_F(TordVouchersTest, ARequestOrRepealOfAKindWithoutAMaterialsAccountIsRefusedNamingTheKindAndLeavesNothing) {
    const Int64 request = Request(kindRequest);
    const std::string counts = "select concat_ws('|', (select count(*) from \"Orders\"), (select count(*) from "
                               "\"OrdItems\"), (select count(*) from \"Vouchers\"))";
    const struct {
        const char* Name;
        Integer Kind;
        Int64 RefID;
        const char* Refusal;
    } cases[] = {
        {"a request", ordtest::kindBareRequest, 0, " [طلب بلا حسابات]"},
        {"a repeal of a request", ordtest::kindBareRepeal, request, " [الغاء بلا حسابات]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string before = Psql(counts);
        std::unique_ptr<TOrdWriter> writer = OrdWriter(c.Kind);
        writer->SetRefID(c.RefID);
        Lines(*writer, {{3, "1", 10, "0", 0}}, c.RefID != 0 ? 1 : -1);
        std::string refusal;
        try {
            (void)SaveOrder(*writer);
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        EXPECT_EQ(refusal, prmLangs::_("stocks->msgEmptyAccount") + c.Refusal);
        EXPECT_EQ(Psql(counts), before) << "nothing of the refused order is kept: no order, line or voucher";
    }
}

TEST_F(TordVouchersTest, ATransferDeliveryRepealBooksNothingAndMovesItsLinesBackOnlyThroughABrokerWarehouse) {
    const struct {
        const char* Name;
        Integer Kind;
        const char* Bill; // per bill line: warehouse|account|debit|credit|automatic
    } cases[] = {
        {"no broker warehouse: no bill", ordtest::kindRepealOut, ""},
        {"out of the broker warehouse, automatically into the order's, on the kind's material account",
         ordtest::kindRepealBroker, "102|501|0.0000|2.0000|f;101|570|2.0000|0.0000|t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TOrdWriter> writer = OrdWriter(c.Kind);
        writer->SetBranch(71);
        Lines(*writer, {{3, "2", 10, "0", 8}}, -1);
        const Int64 id = SaveOrder(*writer);
        ASSERT_NE(id, 0);
        EXPECT_EQ(Psql("select string_agg(concat_ws('|', i.\"BtmWarehouse\", i.\"BtmAccount\", i.\"BtmDebit\", "
                       "i.\"BtmCredit\", i.\"BtmIsAuto\"), ';' order by i.\"BtmNumber\") from \"BilItems\" i join "
                       "\"Bills\" b on b.\"BilID\" = i.\"BtmMaster\" where b.\"BilMuniment\" = " +
                       std::to_string(c.Kind) + " and b.\"BilRefID\" = " + std::to_string(id)),
                  c.Bill);
        EXPECT_EQ(writer->BilID() != 0, *c.Bill != '\0');
        EXPECT_EQ(PsqlVoucher(c.Kind, id), "");
    }
}

} // namespace
