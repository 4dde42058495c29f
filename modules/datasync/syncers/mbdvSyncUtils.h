#pragma once

// The mobile devices' synchroniser (unit mbdvSyncUtils): every pending
// MobileData row of a "BillDevice" device becomes an ERP document — a bill
// with its voucher and, when paid at once, its payment, or a payment — under
// an import session of the device's user, each row in a transaction of its
// own. A row counts as imported once its journal is written, and the row is
// marked synchronised with it in the same statement, so a row is never
// imported twice; the selection takes the rows neither marked nor holding a
// journal. Rows of suspended devices and rows the device deleted wait,
// logged. The run holds the session lock (LockKey, -1) so that two clients
// never import at once. A bill's simplified e-invoice, which the device
// signed, is linked to the bill in the row's transaction and reported to the
// authority after the row is committed.

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/syncers/vqfxSyncClasses.h"
#include "modules/datasync/syncers/vqfxSyncClassesDevices.h"

#include "modules/stock/agent/stcClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TPaymentMuniment;
class TstcEInvoice;
class TvqeSession;

// One MobileData row in work.
struct TmbdvData {
    Int64 ID = 0;
    std::string Guid;
    Integer DeviceID = 0;
    TvqfxDevice* Device = nullptr;
    std::string Items;
    std::string Doc;
    std::string Note;
    Integer Account = 0;
    TDateTime Date;
    Integer Cur = 0;
    double Equ = 1;
    Integer Warehouse = 0;
    Integer Branch = 0;
    Integer SubAccount = 0;
    Integer AccDealer = 0;
    // The device document kind (vqfxSyncConsts): 1 sale ... 7 buy return.
    Integer Muniment = 0;
    Int64 EInvID = 0;
    Currency Total;
    Integer Count = 0;
    bool IsCash = false;
    bool IsBank = false;
    std::string NumberID;

    // The bill kind the device's profile names for the row's kind; nullptr
    // for kinds that make no bill or a profile that names none.
    TstcBaseBillMuniment* stcMunItem() const;
    // The payment kind's id: the bank's for a sale paid by card, else the
    // profile's receipt or payment kind by the row's kind; 0 for none.
    Integer PayMunID() const;
    TPaymentMuniment* PayMunItem() const;
    Currency AbsTotal() const { return Total.Abs(); }
    const TvqfxDeviceData& Profile() const { return Device->Data(); }
};

class TmbdvSyncer : public TdasSyncer {
public:
    static constexpr Integer LockKey = -80;

    TmbdvSyncer();
    ~TmbdvSyncer() override;
    std::string ClassName() const override { return "TmbdvSyncer"; }

    // One import of every pending row. A row that fails rolls back alone,
    // ends the run ("SyncMobileBills [...] ................. Error") and is
    // raised; the rows before it keep their documents.
    void Execute();
    // The database's session variable "SesID", which the documents' session
    // columns take, to the import session of vUser within the row's
    // transaction (made on first need, one a user; the logged-in user's and
    // user 0's is the log-in's); back to the log-in's for -1.
    void UpdateSession(Integer vUser);
    // The row's document by its kind under its user's import session; its
    // journal, 0 when nothing was written. The session variable goes back to
    // the log-in's afterwards unless the row's own transaction ends with it
    // (the variable is local to the transaction).
    Int64 SyncData(TmbdvData& vData);
    Int64 SyncBill(TmbdvData& vData);
    // Through the orders' writer, valid for the kind's days; a negative line
    // discount stays a discount.
    Int64 SyncQuotation(TmbdvData& vData);
    Int64 SyncPayment(TmbdvData& vData);
    void BuildBillVoucher(TmbdvData& vData, TBilWriter& vWriter, Int64 vBill);
    // Reports the e-invoice vEInvID through vAgent: true when nothing is left
    // to report (no such row or no agent, a standard invoice, one reported
    // before, or the authority has it now). The reply goes to the application
    // log; the request, which carries the agent's secret, nowhere.
    bool DoReportEInvoicesEx(Int64 vEInvID, TstcEInvoice* vAgent);

private:
    void SyncRows(const std::string& vIDs);
    // What the run loaded and kept goes.
    void EndRun();
    // The row's journal and its mark in one statement.
    void MarkRow(Int64 vID, Int64 vJournal);
    // "SesID" of the row's transaction to vSession.
    void SetSessionVariable(Int64 vSession);
    // The invoices the row's bills linked, reported once the row is
    // committed; a failure is logged and the run goes on.
    void ReportLinkedInvoices();
    // The device's e-invoice row vEInvID now names the bill and its kind.
    void LinkInvoice(Int64 vEInvID, Int64 vBill, TstcBaseBillMuniment& vKind);
    // The line of one device item, or false when its barcode is unknown; on a
    // bill a negative discount is an increment.
    bool FillBand(const TvqeBilItem& vItem, bool vBill, TBtmBand& vBand) const;

    TdasAgent& FAgent;
    TKeyArray FMatModels;
    std::unique_ptr<TMatClassesItems> FMatClasses;
    TAccExpensesArr FAccExpenses;
    std::unique_ptr<TvqfxDeviceList> FMobileDevices;
    std::unique_ptr<TstcBarcodeHashList> FBarcodes;
    std::unordered_map<Integer, Int64> FUserSessions;
    // The statements every row runs, kept for the run so that the server
    // prepares each once.
    std::unique_ptr<TkvcSQLCommand> FSessionCMD;
    std::unique_ptr<TkvcSQLCommand> FMarkCMD;
    // The row in work is the whole of its transaction, which takes its
    // session variable with it when it ends.
    bool FRowOwnsTransaction = false;
    // The row's e-invoices and their kinds' agents, till the row commits.
    std::vector<std::pair<Int64, TstcEInvoice*>> FLinkedInvoices;
};
