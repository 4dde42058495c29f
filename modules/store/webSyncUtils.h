#pragma once

// The web-order synchroniser (unit webSyncUtils): every paid, accepted web
// order not billed yet becomes a sale bill of the stock module with its
// voucher and one payment, the buyer's delivery data become descriptor
// values of the bill, and the bill's journal is written back into the order
// (which the schema then marks synced).
//
// A run writes everything in one transaction level on the session's main
// transaction: all its orders become bills, or on an error none does. The
// picked orders stay locked ("for update") until the run ends, so a second
// run at the same time on another connection waits for the first and then
// finds them billed. The store, stock and accounting agents of the open
// session are used; main thread only.

#include "modules/store/stfClasses.h"
#include "modules/store/stfClassesLists.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stccross.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <string>
#include <vector>

class TPaymentMuniment;

// One web order on its way from the query to the bill writer.
struct TwordData {
    Int64 ID = 0;
    std::string Guid;
    Integer SiteID = 0;
    const TwebSiteItem* Site = nullptr; // not owned
    std::string PayGuid, PayName, PayDoc, PayNote;
    TDateTime PayDate;
    std::string Doc, Note;
    Integer Account = 0;
    TDateTime Date;
    Integer Cur = 0;
    double Equ = 0;
    Integer Warehouse = 0;
    Integer Branch = 0;
    Integer SubAccount = 0;
    Integer AccDealer = 0;
    Integer TaxRegion = 0;
    Currency Total;
    Currency Discount;
    Integer Count = 0;
    std::string CodeID;
    std::string BilUser, BilPhone, BilCountry, BilState, BilCity, BilDistrict, BilAddress, BilPostCode, BilCompany,
        BilTaxNumber, BilTaxRegion, BilIDNumber, BilCoupon;

    void Clear() { *this = TwordData(); }
    Currency AbsTotal() const { return Total.Abs(); }
    // The bill kind: the site region's kind for TaxRegion, else the site's
    // SaleMuniment, from the session's kinds; nullptr for none.
    TCustomMunimentItem* MunItem() const;
    // MunItem when it is a stock bill kind.
    TstcBaseBillMuniment* stcMunItem() const;
    // Account, else the kind's default account, else 0.
    Integer stcAccount() const;
    // The payment kind the site maps PayGuid to; 0 and nullptr for none.
    Integer PayMunID() const;
    TPaymentMuniment* PayMunItem() const;
};

class TwebSyncer {
public:
    TwebSyncer() = default;
    ~TwebSyncer();
    TwebSyncer(const TwebSyncer&) = delete;
    TwebSyncer& operator=(const TwebSyncer&) = delete;

    // Every pending order (vID 0) or order vID alone. Web users who ordered
    // get their accounts first (committed by themselves); then the run. An
    // error is logged, the run rolled back and the error raised again.
    void Execute(Int64 vID = 0);

    // The pick: paid orders of state 2 (of state 1 or 2 for one given id)
    // neither synced, billed, deleted nor cancelled, locked until the run ends.
    static std::string PickSQL(Int64 vID);

    // Why an order (or one of its lines) cannot be billed right, "" when it
    // can: no date, currency or rate; an empty barcode or a quantity at or
    // below zero. Such an order is refused: logged "Refused [site-id]:
    // reason" and left waiting, while the run bills the others.
    static std::string OrderFault(const TwordData& vData);
    static std::string LineFault(const TWortmItem& vLine);

private:
    void ExecData(Int64 vID);
    void SyncData(Int64 vID);
    void SyncData(const std::string& vIDs);
    // The bill of the order; its journal, 0 when the order is skipped or
    // refused. An unknown barcode raises "ErrBarcode[barcode] [site-id]",
    // which rolls the run back.
    Int64 SyncBill(const TwordData& vData);
    void BuildBillVoucher(const TwordData& vData, TBilWriter& vWriter, Int64 vBill);
    void WriteDescriptors(const TwordData& vData, Int64 vBill);
    // The lines of the material's saved model, scaled to vQnt units, in the
    // writer's face; the consumed ones at cost when the kind prices at cost.
    void RegisterProductionBands(TSaleAutoProdBillMuniment& vKind, TBilWriter& vWriter, Integer vMaterial,
                                 Currency vQnt, const std::vector<double>& vCosts) const;
    TkvcSQLTransaction& Transaction() const;

    TKeyArray FMatModels;
    TAccExpensesArr FAccExpenses;
    std::unique_ptr<TMatClassesItems> FMatClasses;
    std::unique_ptr<TwebSites> FWebSites;
    std::unique_ptr<TstcBarcodeHashList> FBarcodes;
    std::unique_ptr<TwebSettings> FSettings;
};
