#pragma once

// The order document kinds (part of the unit ordClasses).
//
// Every order kind derives the stock bill kind TstcBaseBillMuniment, so it
// carries the bill kind's settings too; TCustomOrderMuniment adds the order
// options below, publishes ValidDays, and each of the 17 kind classes
// publishes its own subset of the rest (ordClassesKinds.cpp): an option a
// class does not publish is never stored with its kinds and keeps its
// default. The order payment kind TOrdersPayMuniment derives the stock
// bills' payment kind instead. ordClasses::RegisterOrdKinds registers the 18
// classes and the kinds' settings pages by name, once.

#include "modules/stock/agent/stcClassesKinds.h"

#include "core/session/vqeMuniments.h"

#include "platform/rtl/rtlRtti.h"

#include <initializer_list>
#include <string>
#include <string_view>

// The unit of DistInterval.
enum TordDistributeKind : uint8_t { dkDay, dkWeek, dkMonth };
const TTypeInfo* RttiEnumTypeInfo(TordDistributeKind);

// The options of an order kind in declaration order: X(Type, Name, Default).
#define ORD_KIND_OPTIONS(X)                                                                                            \
    X(Integer, ValidDays, 0)                                                                                           \
    X(Integer, RemindEmailTemplate, 0)                                                                                 \
    X(Integer, RemindSMSTemplate, 0)                                                                                   \
    X(Integer, RemindSMSDays, 0)                                                                                       \
    X(bool, RemindSMSEveryDay, false)                                                                                  \
    X(bool, HideUnpaid, false)                                                                                         \
    X(bool, DeliverServices, true)                                                                                     \
    X(bool, UseDeliverDate, false)                                                                                     \
    X(bool, NewShowQuotations, false)                                                                                  \
    X(bool, LockOnDeliverDate, false)                                                                                  \
    X(bool, LockOnPrint, false)                                                                                        \
    X(bool, HideUnlocked, false)                                                                                       \
    X(bool, DscColsReadOnly, false)                                                                                    \
    X(bool, UseDocType, false)                                                                                         \
    X(bool, UseMatConvert, false)                                                                                      \
    X(Integer, SaleMuniment, 0)                                                                                        \
    X(Integer, RequestMuniment, 0)                                                                                     \
    X(Integer, DeliverMuniment, 0)                                                                                     \
    X(Integer, ProdDictateMuniment, 0)                                                                                 \
    X(Integer, RepealMuniment, 0)                                                                                      \
    X(bool, AllowNegativeBalances, false)                                                                              \
    X(bool, ProcessProdDisctateModel, false)                                                                           \
    X(bool, NoVoucher, false)                                                                                          \
    X(Integer, AccCredit, 0)                                                                                           \
    X(Integer, AccDebit, 0)                                                                                            \
    X(Integer, DistCount, 0)                                                                                           \
    X(Integer, DistInterval, 0)                                                                                        \
    X(TordDistributeKind, DistKind, dkDay)                                                                             \
    X(Integer, EnttWay, 0)                                                                                             \
    X(bool, UseEntitlement, false)

// The base of the order kinds: data of group "Orders" on "Orders", report
// "repOrdPrint"; options "MnoIsBill" and "MnoIsVoucher" false, "MnoIsOrder",
// "MnoOrdAccount" (the kind's Account) and "MnoOrdWarehouse" (its Warehouse).
class TCustomOrderMuniment : public TstcBaseBillMuniment {
public:
    std::string ClassName() const override { return "TCustomOrderMuniment"; }
    static const TPropTable& PropTable();

    ORD_KIND_OPTIONS(VQE_KIND_SETTING_DEFAULT)

    // AccDebit and AccCredit are both set.
    bool UseAccDebitCredit() const { return AccDebit() != 0 && AccCredit() != 0; }

    // The kind tests compare the class's Guid, ignoring case.
    bool IsOrdDictates() const { return GuidIn({"ordBuyDictate", "ordTransDictate"}); }
    bool IsOrdQuotations() const { return GuidIn({"ordBuyQuotation", "ordSaleQuotation"}); }
    bool IsOrdBillQuotations() const { return GuidIn({"ordBillQuotation"}); }
    bool IsOrdRequests() const { return GuidIn({"ordBuyRequest", "ordSaleRequest"}); }
    bool IsOrdDelivers() const { return GuidIn({"ordBuyDeliver", "ordSaleDeliver"}); }
    bool IsOrdRepeals() const { return GuidIn({"ordBuyRepeal", "ordSaleRepeal"}); }
    bool IsOrdSale() const { return GuidIn({"ordSaleQuotation", "ordSaleRequest"}); }
    bool IsOrdSaleBack() const { return GuidIn({"ordSaleBack"}); }
    bool IsOrdRetSales() const { return GuidIn({"ordRetSale"}); }
    bool IsTransDictates() const { return GuidIn({"ordTransDictate"}); }
    bool IsTransDelivers() const { return GuidIn({"ordTransDeliver"}); }
    bool IsTransDeliverRepeals() const { return GuidIn({"ordTransDeliverRepeal"}); }
    bool IsTransReceipts() const { return GuidIn({"ordTransReceipt"}); }
    bool IsOrdProdDictates() const { return GuidIn({"ordProdDictate"}); }

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEnumOptions(TMunOptions& vOptions) override;

private:
    bool GuidIn(std::initializer_list<std::string_view> vGuids) const;
};

// A concrete order kind: its class name, data, flags and direction.
#define ORD_KIND_CLASS(Class, Parent)                                                                                  \
    class Class : public Parent {                                                                                      \
    public:                                                                                                            \
        std::string ClassName() const override { return #Class; }                                                      \
        static const TPropTable& PropTable();                                                                          \
        Integer GetDirection() const override;                                                                         \
                                                                                                                       \
    protected:                                                                                                         \
        void DoFillMunData(TMunData& vData) const override;                                                            \
        void DoEnumOptions(TMunOptions& vOptions) override;                                                            \
        ORD_KIND_EXTRA_##Class                                                                                         \
    }

#define ORD_KIND_EXTRA_TordBuyDictatesMuniment
#define ORD_KIND_EXTRA_TordBuyQuotationsMuniment
#define ORD_KIND_EXTRA_TordBuyRequestsMuniment
// Only buy deliveries take cost payments.
#define ORD_KIND_EXTRA_TordBuyDeliverMuniment                                                                          \
    bool DoAcceptCostPayments() const override { return true; }
#define ORD_KIND_EXTRA_TordBuyRepealMuniment
#define ORD_KIND_EXTRA_TordSaleQuotationsMuniment
#define ORD_KIND_EXTRA_TordBillQuotationsMuniment
#define ORD_KIND_EXTRA_TordSaleRequestsMuniment
#define ORD_KIND_EXTRA_TordSaleDeliverMuniment
#define ORD_KIND_EXTRA_TordRetSaleMuniment
#define ORD_KIND_EXTRA_TordSaleBackMuniment
#define ORD_KIND_EXTRA_TordSaleRepealMuniment
// A transfer dictate always has document types.
#define ORD_KIND_EXTRA_TordTransDictatesMuniment                                                                       \
    bool DoHasDocTypes() const override { return true; }
#define ORD_KIND_EXTRA_TordTransDeliverMuniment
#define ORD_KIND_EXTRA_TordTransDeliverRepealMuniment
#define ORD_KIND_EXTRA_TordTransReceiptsMuniment
#define ORD_KIND_EXTRA_TordProdDictatesMuniment

ORD_KIND_CLASS(TordBuyDictatesMuniment, TCustomOrderMuniment);
ORD_KIND_CLASS(TordBuyQuotationsMuniment, TCustomOrderMuniment);
ORD_KIND_CLASS(TordBuyRequestsMuniment, TCustomOrderMuniment);
ORD_KIND_CLASS(TordBuyDeliverMuniment, TCustomOrderMuniment);
ORD_KIND_CLASS(TordBuyRepealMuniment, TCustomOrderMuniment);
ORD_KIND_CLASS(TordSaleQuotationsMuniment, TCustomOrderMuniment);
ORD_KIND_CLASS(TordBillQuotationsMuniment, TCustomOrderMuniment);
ORD_KIND_CLASS(TordSaleRequestsMuniment, TCustomOrderMuniment);
ORD_KIND_CLASS(TordSaleDeliverMuniment, TCustomOrderMuniment);
ORD_KIND_CLASS(TordRetSaleMuniment, TCustomOrderMuniment);
ORD_KIND_CLASS(TordSaleBackMuniment, TCustomOrderMuniment);
ORD_KIND_CLASS(TordSaleRepealMuniment, TCustomOrderMuniment);
ORD_KIND_CLASS(TordTransDictatesMuniment, TCustomOrderMuniment);
ORD_KIND_CLASS(TordTransDeliverMuniment, TCustomOrderMuniment);
// Everything of the transfer delivery, then its own guid, direction and flag.
ORD_KIND_CLASS(TordTransDeliverRepealMuniment, TordTransDeliverMuniment);
ORD_KIND_CLASS(TordTransReceiptsMuniment, TCustomOrderMuniment);
ORD_KIND_CLASS(TordProdDictatesMuniment, TCustomOrderMuniment);

#undef ORD_KIND_CLASS

// "OrderPay": the payment of orders, the bills' payment kind of group "Orders".
class TOrdersPayMuniment : public TBillsPayMuniment {
public:
    std::string ClassName() const override { return "TOrdersPayMuniment"; }
    static const TPropTable& PropTable();

protected:
    void DoFillMunData(TMunData& vData) const override;
};

namespace ordClasses {

// Sets the option of that name (ignoring case) to Value, or adds it.
void SetMunOption(TMunOptions& vOptions, const std::string& vName, bool vValue);
void SetMunOption(TMunOptions& vOptions, const std::string& vName, Integer vValue);

// Registers the kinds' property tables, then the 18 order kinds with the
// core (the buy, sale and transfer kinds, the order payment, the production
// dictate) and the 39 lines naming their settings pages. Once per process
// (the unit also runs it when the library loads); later calls do nothing.
void RegisterOrdKinds();

} // namespace ordClasses
