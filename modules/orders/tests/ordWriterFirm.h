#pragma once

// The firm the order writer's tests share: the stock writer's firm
// (modules/stock/tests/stcWriterFirm.h: accounts, branches, warehouses, a
// currency at 3.75, materials, taxes of 15 %) made with the orders project,
// logged in with the stock and orders agents open, and the order kinds
//   41 a sale request with a tax account, 42 one booking its debit and credit
//   accounts, 43 one without a voucher, 44 a sale quotation, 45 a sale
//   repeal, 46 a sale request rounded to whole units, 47 a sale delivery,
//   48 a bill quotation made into sale bills (32), 49 and 50 transfer
//   deliveries without and with a broker warehouse (102), 51 a returned sale
//   (with a tax account),
//   52 a transfer receipt, 53 one converting materials, 54 a purchase
//   request, 55 a sale-back, 56 and 57 transfer-delivery repeals without
//   and with a broker warehouse (102); the deliveries and sale-backs stand
//   against account 570 and materials account 511;
// a service 61 with an expense split of 2.5 %, and an order of id 2^40 + 1.
#include "modules/orders/records/ordClasses.h"
#include "modules/orders/tests/ordFirmDatabase.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/engines/prmEnginesValidator.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ordtest {

using stctest::WriterMoney;

// The order kinds of the tests.
enum : Integer {
    kindRequest = 41,      // a sale request with a tax account
    kindDebitCredit = 42,  // a sale request booking its debit and credit accounts
    kindNoVoucher = 43,    // a sale request without a voucher
    kindQuotation = 44,    // a sale quotation
    kindRepeal = 45,       // a sale repeal
    kindRoundRequest = 46, // a sale request rounded to whole units
    kindDeliver = 47,      // a sale delivery
    kindBillQuotation = 48, // a bill quotation made into sale bills of kind 32
    kindTransOut = 49,      // a transfer delivery without a broker warehouse
    kindTransBroker = 50,   // a transfer delivery through warehouse 102
    kindRetSale = 51,       // a returned sale
    kindReceipt = 52,       // a transfer receipt
    kindConvertReceipt = 53, // a transfer receipt converting materials
    kindBuyRequest = 54,     // a purchase request
    kindSaleBack = 55,       // a sale-back
    kindRepealOut = 56,      // a transfer-delivery repeal without a broker warehouse
    kindRepealBroker = 57,   // a transfer-delivery repeal through warehouse 102
    kindBareDeliver = 90,    // a sale delivery whose settings were never filled
    kindBareRequest = 91,    // a sale request whose settings were never filled
    kindBareRepeal = 92,     // a sale repeal whose settings were never filled
};

constexpr Int64 cFarOrder = 1099511627777; // 2^40 + 1

class TordWriterFirmTest : public stctest::TstcWriterFirmTest {
public:
    std::string FirmResources() const override { return ordtest::OrdersResourceFolder(); }
    void BeforeLogIn() override {
        RegisterAgents<TordAgent>("TordAgent");
        const auto taxed = [](TordSaleRequestsMuniment& vKind) {
            vKind.SetAccMaterial(stctest::accSales);
            vKind.SetAccTax(stctest::accOutputTax);
        };
        AddKind<TordSaleRequestsMuniment>(kindRequest, "طلب مبيعات", "ordSaleRequest", taxed);
        AddKind<TordSaleRequestsMuniment>(kindDebitCredit, "طلب بحساب وسيط", "ordSaleRequest",
                                          [&](TordSaleRequestsMuniment& vKind) {
                                              taxed(vKind);
                                              vKind.SetAccDebit(stctest::accTransfer);
                                              vKind.SetAccCredit(stctest::accCurrent1);
                                          });
        AddKind<TordSaleRequestsMuniment>(kindNoVoucher, "طلب بلا قيد", "ordSaleRequest",
                                          [&](TordSaleRequestsMuniment& vKind) {
                                              taxed(vKind);
                                              vKind.SetNoVoucher(true);
                                          });
        AddKind<TordSaleQuotationsMuniment>(kindQuotation, "عرض سعر", "ordSaleQuotation", {});
        AddKind<TordSaleRepealMuniment>(kindRepeal, "الغاء طلب", "ordSaleRepeal", [](TordSaleRepealMuniment& vKind) {
            vKind.SetAccMaterial(stctest::accSales);
        });
        AddKind<TordSaleRequestsMuniment>(kindBareRequest, "طلب بلا حسابات", "ordSaleRequest", {});
        AddKind<TordSaleRepealMuniment>(kindBareRepeal, "الغاء بلا حسابات", "ordSaleRepeal", {});
        AddKind<TordSaleDeliverMuniment>(kindDeliver, "تسليم مبيعات", "ordSaleDeliver",
                                         [](TordSaleDeliverMuniment& vKind) {
                                             vKind.SetAccount(stctest::accTransfer);
                                             vKind.SetAccMaterial(stctest::accStock);
                                         });
        AddKind<TordSaleDeliverMuniment>(kindBareDeliver, "تسليم بلا حسابات", "ordSaleDeliver", {});
        AddKind<TordRetSaleMuniment>(kindRetSale, "مرتجع طلب", "ordRetSale", [](TordRetSaleMuniment& vKind) {
            vKind.SetAccMaterial(stctest::accSaleReturns);
            vKind.SetAccTax(stctest::accOutputTax);
        });
        AddKind<TordTransReceiptsMuniment>(kindReceipt, "استلام مناقلة", "ordTransReceipt",
                                           [](TordTransReceiptsMuniment& vKind) {
                                               vKind.SetAccMaterial(stctest::accStock);
                                           });
        AddKind<TordBuyRequestsMuniment>(kindBuyRequest, "طلب شراء", "ordBuyRequest",
                                         [](TordBuyRequestsMuniment& vKind) { vKind.SetAccMaterial(stctest::accStock); });
        AddKind<TordTransReceiptsMuniment>(kindConvertReceipt, "استلام مع تحويل", "ordTransReceipt",
                                           [](TordTransReceiptsMuniment& vKind) {
                                               vKind.SetAccMaterial(stctest::accStock);
                                               vKind.SetUseMatConvert(true);
                                           });
        Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\") values (61, "
            "'تركيب', 590, 1)");
        Run("insert into \"SrvAccExpense\" (\"SaceMaster\", \"SaceNumber\", \"SaceAccount\", \"SaceAccBenefit\", "
            "\"SaceRate\") values (61, 0, 550, 551, 2.5)");
        AddKind<TordBillQuotationsMuniment>(kindBillQuotation, "عرض سعر فاتورة", "ordBillQuotation",
                                            [](TordBillQuotationsMuniment& vKind) {
                                                vKind.SetSaleMuniment(stctest::kindSale);
                                            });
        AddKind<TordTransDeliverMuniment>(kindTransOut, "ارسال مناقلة", "ordTransDeliver", {});
        AddKind<TordTransDeliverMuniment>(kindTransBroker, "ارسال عبر وسيط", "ordTransDeliver",
                                          [](TordTransDeliverMuniment& vKind) {
                                              vKind.SetBrokerWarehouse(102);
                                              vKind.SetAccMaterial(stctest::accTransfer);
                                          });
        AddKind<TordSaleBackMuniment>(kindSaleBack, "استرجاع مبيعات", "ordSaleBack", [](TordSaleBackMuniment& vKind) {
            vKind.SetAccount(stctest::accTransfer);
            vKind.SetAccMaterial(stctest::accStock);
        });
        AddKind<TordTransDeliverRepealMuniment>(kindRepealOut, "الغاء ارسال مناقلة", "ordTransDeliverRepeal", {});
        AddKind<TordTransDeliverRepealMuniment>(kindRepealBroker, "الغاء ارسال عبر وسيط", "ordTransDeliverRepeal",
                                                [](TordTransDeliverRepealMuniment& vKind) {
                                                    vKind.SetBrokerWarehouse(102);
                                                    vKind.SetAccMaterial(stctest::accTransfer);
                                                });
        AddKind<TordSaleRequestsMuniment>(kindRoundRequest, "طلب مقرب", "ordSaleRequest",
                                          [&](TordSaleRequestsMuniment& vKind) {
                                              taxed(vKind);
                                              vKind.SetRoundText("1");
                                          });
        // An order of a 64-bit id for the references.
        Run("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdDate\") values (" + std::to_string(cFarOrder) +
            ", 41, '2024-03-01')");
    }

    // A lines grid of kind vKind for the orders the tests write: riyal at
    // 1, warehouse 101, 2024-03-05.
    template <class TGrid> static std::unique_ptr<TGrid> OrdGrid(Integer vKind) {
        std::unique_ptr<TGrid> grid = rtl::New<TGrid>();
        TCurrencyInfo currency;
        currency.ID = 1;
        currency.Name = "ريال";
        currency.Equ = 1;
        grid->SetFCurInfo(currency);
        grid->SetBilWarehouse(101);
        grid->SetBilDate(stctest::WriterDay(5));
        grid->SetMuniment(vKind);
        return grid;
    }
    // The errors the save checks of vGrid give, in their order (the
    // process-wide validator is left empty).
    template <class TGrid> static std::vector<std::string> GridErrors(TGrid& vGrid) {
        prmEngines::Validator()->Clear();
        vGrid.InitPostValidators();
        std::vector<std::string> result;
        for (const TprmValidateItem* item : *prmEngines::Validator())
            if (item->Kind() == vkError) result.push_back(item->Msg());
        prmEngines::Validator()->Clear();
        return result;
    }
    // A writer of kind vKind on 2024-03-05 in warehouse 101 for the customer.
    std::unique_ptr<TOrdWriter> OrdWriter(Integer vKind, Int64 vID = 0) {
        auto writer = std::make_unique<TOrdWriter>(vID);
        writer->SetMuniment(vKind);
        writer->SetAccount(stctest::accCustomer);
        writer->SetDate(stctest::WriterDay(5));
        writer->SetCur(1);
        writer->SetEqu(1);
        writer->SetWarehouse(101);
        return writer;
    }
    // A line of vQnt of material vElement at vPrice less vDiscount, with its
    // tax registered in the taxes buffer, fixed up for vDirection (a sale's
    // -1); its Number.
    Integer OrdLine(TOrdWriter& vWriter, Integer vElement, const char* vQnt, double vPrice, const char* vTax,
                    double vDiscount = 0, const std::function<void(TBtmBand&)>& vSet = {}, Integer vDirection = -1) {
        TBtmBand band = TBtmBand::Create(vElement);
        band.Qnt = WriterMoney(vQnt);
        band.UntSize = 1;
        band.Price = vPrice;
        band.Discount = vDiscount;
        band.Tax = WriterMoney(vTax);
        band.ElmClassID = 4;
        if (vSet) vSet(band);
        (void)band.Fixup(vDirection);
        vWriter.RegisterBand(band);
        if (band.Tax != Currency()) vWriter.TaxBuffer().RegisterTax(band.Number, 8, Currency(15), band.Tax);
        return band.Number;
    }
    // Writes the order and (vVoucher) its voucher in one level of the
    // session's transaction: committed, or rolled back when anything fails.
    Int64 SaveOrder(TOrdWriter& vWriter, bool vVoucher = true) {
        TkvcSQLTransaction& transaction = Transaction();
        transaction.Start();
        try {
            const Int64 id = vWriter.Write(transaction);
            if (vVoucher) vWriter.WriteVoucher(transaction, id, *Classes, Expenses);
            transaction.Commit();
            return id;
        } catch (...) {
            transaction.Rollback();
            throw;
        }
    }
    // The stored lines of order vOrder, one "|"-joined text per line.
    std::string OrdLines(Int64 vOrder, const std::string& vColumns) {
        return Read("select string_agg(concat_ws('|', " + vColumns +
                    "), ';' order by \"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " + std::to_string(vOrder));
    }
    // The voucher of order vOrder of kind vKind: "face:account[@branch]+debit(base)"
    // or "-credit(base)" per line, read in the session's transaction.
    std::string OrdVoucher(Integer vKind, Int64 vOrder) { return Read(OrdVoucherSQL(vKind, vOrder)); }
    // The same as psql reads it once committed.
    std::string PsqlVoucher(Integer vKind, Int64 vOrder) { return Psql(OrdVoucherSQL(vKind, vOrder)); }
    // A value psql reads from the firm (committed data), without its line end.
    std::string Psql(const std::string& vSQL) {
        int status = 0;
        std::string out =
            kvtest::RunTool({"psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", Firm.Db.Host(), "-p",
                             std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name, "-c", vSQL},
                            status);
        EXPECT_EQ(status, 0) << out;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    static std::string OrdVoucherSQL(Integer vKind, Int64 vOrder) {
        return std::string("select string_agg(concat(i.\"ItmFace\", ':', i.\"ItmAccount\", '@' || "
                           "nullif(i.\"ItmBranch\", 0), case when i.\"ItmCurDebit\" <> 0 "
                           "then '+' || i.\"ItmCurDebit\" || '(' || i.\"ItmDebit\"::numeric(20, 4) || ')' else '-' || "
                           "i.\"ItmCurCredit\" || '(' || i.\"ItmCredit\"::numeric(20, 4) || ')' end), ' ' order by "
                           "i.\"ItmNumber\") from \"VouItems\" i join "
                           "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = ") +
               std::to_string(vKind) + " and v.\"VouRefID\" = " + std::to_string(vOrder);
    }
};

} // namespace ordtest
