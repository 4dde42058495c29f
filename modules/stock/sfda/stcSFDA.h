#pragma once

// The drug track-and-trace bill syncer (unit stcSFDA): reports the firm's
// bills to the national track-and-trace service and keeps each outcome with
// its bill as a bond of guid "SFDA" (table Bonds):
//
//   "BILL"            the result list (its JSON form) when the service gave a
//                     notification id; the bill is never reported again;
//   "ERROR.BILL"      the result list otherwise (with "ErrorMessage" when the
//                     exchange failed); the bill is reported again next run;
//   "BILL.NOBARCODES" empty, for a bill whose lines hold no GS1 code (no group
//                     separator); never reported again.
//
// A run finds every bill of a warehouse with a login (as source or as
// destination), of the kinds "BuyBill", "SaleBill", "RetBuyBill",
// "RetSaleBill" and "TransBill", dated on or after the settings' start date,
// without a "BILL" or "BILL.NOBARCODES" bond, and reports them in id order,
// each under the login of its own warehouse.
//
// One run at a time across every client of the database: the run holds the
// session-level advisory lock (-98, -1) on its connection from start to end,
// released also after an error; a run that finds it held logs "Lock Fail"
// and does nothing. The lock is of the session, not of a transaction, so
// that each bill's bond is committed on its own as soon as the service has
// answered: no transaction stays open while the service is called, and a
// database error later in the run loses nothing already reported. The
// syncer's transaction must therefore not be started when a run begins.

#include "modules/stock/sfda/sfdaAPP.h"
#include "modules/stock/sfda/sfdaSettings.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TkvcSQLTransaction;
class TvqeBonds;
class TProductList;

// One bill to report.
struct TsfdaSyncInfo {
    Int64 ID = 0;
    // The bill's kind.
    Integer Mun = 0;
    // The bill's warehouse; for a transfer, the source.
    Integer Whr = 0;
    std::string MunGuid;
    std::string MunName;
    TDateTime Date;
    // The other party's GLN: the account's, or a transfer's destination warehouse's.
    std::string GLN;
    // The patient's national id and the doctor's id.
    std::string NID;
    std::string DID;
    // The barcodes of the bill's own lines (not those the system added).
    std::vector<std::string> Barcodes;

    // Whether a barcode holds a group separator (character 29), the mark of a GS1 code.
    bool IsSFDABarcodes() const;
};

// The client of a run: a track-and-trace client with the settings it was made with.
class TstcSFDAApp : public TsfdaApp {
public:
    // An empty login, then the stored settings.
    TstcSFDAApp();
    ~TstcSFDAApp() override;
    std::string ClassName() const override { return "TstcSFDAApp"; }

    TsfdaSettings& Settings() const { return *FSettings; }

private:
    std::unique_ptr<TsfdaSettings> FSettings;
};

struct TsfdaBondsHelper {
    // Whether the JSON data of a loaded bond has "ItemsError" true; data
    // that is no JSON object counts as false.
    static bool ItemsError(const TvqeBonds& Self);
};

using TsfdaSyncProc = std::function<void(const TsfdaSyncInfo& vInfo)>;

class TsfdaSyncer : public TObject {
public:
    // The queries, the lock and the bonds go through vTransaction (the
    // session's, in practice), not owned.
    explicit TsfdaSyncer(TkvcSQLTransaction& vTransaction) : FTransaction(vTransaction) {}
    std::string ClassName() const override { return "TsfdaSyncer"; }

    TkvcSQLTransaction& Transaction() const { return FTransaction; }

    // One run; vCallback gets each bill after it was handled, in id order. A
    // database error ends the run and passes on; the bonds written before it
    // stay. Raises when vCallback is empty or the transaction is started.
    void Process(const TsfdaSyncProc& vCallback);

    // The ids of the bills to report (one select), in id order.
    std::vector<Int64> FindBills(const TsfdaSettings& vSettings);
    // The bills of those ids (one select), in id order; a bill whose account
    // or own descriptors hold a value twice comes once, with the first.
    std::vector<TsfdaSyncInfo> ReadBills(const TsfdaSettings& vSettings, const std::vector<Int64>& vIDs);
    // Reports one bill with vApp and stores its bond.
    void ReportBill(TstcSFDAApp& vApp, const TsfdaSyncInfo& vInfo);

private:
    void WriteBond(const std::string& vName, Int64 vID, const std::string& vData);

    TkvcSQLTransaction& FTransaction;
};

namespace stcSFDA {

// The product list of a bill: its header (thirteen zeros for an empty GLN,
// twenty for an empty doctor's or patient's id, the bill id as prescription
// id, the bill date) and one pack per barcode that yields a GTIN.
std::unique_ptr<TProductList> BuildProductList(const TsfdaSyncInfo& vInfo);

// The elements of the database's array text ("{a,b}"); none for "" or "{}".
std::vector<std::string> SplitArrayText(std::string_view vText);

} // namespace stcSFDA
