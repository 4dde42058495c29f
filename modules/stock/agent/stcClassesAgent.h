#pragma once

// The stock module's session agent (part of the unit stcClasses; include
// "modules/stock/agent/stcClasses.h").
//
// TstcAgent is the stock module's member of the ERP session: one per
// session, made after log-in in priority order (25: after the accounting
// agent's 20, before the services agent's 30) and freed at log-out, reached
// through stcClasses::stcAgent(). It carries the logged-in user's stock
// options and answers the module's look-ups and small writes on the session's
// current transaction; it never starts or commits one itself.
//
// The library registers no agent class: the host of the stock screens (the
// plug-in stockplug) registers a descendant, so without it stcAgent() stays
// nullptr. What the library registers when it loads (descriptor classes, the
// document kinds, the kinds' property forms) is listed in stcClassesAgent.cpp.
//
// Dialogs the document kinds open (payments, reconcilements) go through
// stcClasses::Dialogs(), which the stock screens fill; without them the
// hooks answer false and nothing is written.
//
// Main thread only.

#include "modules/stock/agent/stcClassesEntitlements.h"
#include "modules/stock/records/stcElements.h"

#include "modules/services/srvClasses.h"

#include "core/session/vqeSessions.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/toolkit/tkTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCustomPrivileges;
class TDON_Object;
class TManagedParams;
class TManagedParamsArray;
class TMunList;
class TStringList;
class TprmIntegerList;
class TSQLGather;
class TSQLName;
class TSeedItems;
class TkvcSQLTransaction;
class TstcBaseBillMuniment;
struct TEInvoicesRec;
struct TvqfuData;
struct TKeyRec;
using TKeyArray = std::vector<TKeyRec>;

// The logged-in user's stock options (Registry section "UserOption" of his
// id), read once per log-in.
struct TstcUserOptions {
    // The user has a stored "User.DiscountRate": his bill discounts are limited.
    bool LimitDiscount = false;
    // "User.DiscountRate", in percent.
    Currency DiscountRate;
    // "User.Warehouse": the default warehouse the document kinds fall back to; 0 none.
    Integer Warehouse = 0;
    // "User.Dealer": an account id; 0 none.
    Integer Dealer = 0;

    void Clear();
    // The three options of the session's user in one query; a missing key
    // or a value that is not a number reads as 0. Cleared without a user.
    void Load(TvqeSession& vSession);
};

class TstcAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    ~TstcAgent() override;
    std::string ClassName() const override { return "TstcAgent"; }

    static Integer Priority() { return 25; }
    // The base's, then DoInitSeeds with the same list.
    static void InitSeeds(TSeedItems* vSeeds);
    // Names the document-kind numbers 10 "mkBuy", 11 "mkSale", 12 "mkRetBuy",
    // 13 "mkRetSale", 14 "mkTrans", 15 "mkProd", then runs the steps the
    // library's units added (stcClasses::AddSeedsStep: model classes,
    // statement items). Adds no seed. Once per process: a second call raises
    // "general->msgAlreadyExist" and registers nothing.
    static void DoInitSeeds(TSeedItems* vSeeds);

    // The base's; this agent becomes stcAgent(); the user's options are read.
    void DoOpen(TvqeSession* vSession) override;
    // The base's; stcAgent() answers nullptr.
    void DoClose(TvqeSession* vSession) override;
    // The base's, then "MatBalances", "PriceCost", "PriceAccount" (no group,
    // no title), then one user privilege per price kind (table "Prices", by
    // its id), named by the kind's name. The price kinds are kept for 10
    // seconds in the framework's cache list (entry "Privileges").
    void DoEnumPrivileges(TCustomPrivileges* vItems) override;
    // The base's, then the rounders the library's units added
    // (stcClasses::AddDataRounder), in that order.
    void DoEnumDataRounders(TvqeDataRounderClassList& vList) override;
    // The base's, then the steps the library's units added
    // (stcClasses::AddDBCustomRound) with the two transactions.
    void DoDBCustomRound(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams) override;
    // The base's, then UpdateMunEInvoices.
    void DoReload() override;

    // The logged-in user's stock options, read by DoOpen.
    TstcUserOptions UserOptions;

    // --- the user's departments
    // The session's FilterDepartments.
    void FilterDepartments(TSQLGather& vGather, const TSQLName& vField) const;
    // Whether bill vID has lines whose material belongs to a department
    // outside the user's departments group. False without a query for id 0
    // or a user without a group (an administrator has none).
    bool CheckHiddenItems(Int64 vID);

    // --- caches returned to the caller
    // An array indexed by material-class id, length (largest MtcsID, 0 for
    // none) + 1, every slot cleared, each row in the slot of its id. No
    // select of the rows when the table is empty.
    std::vector<TMatClassesRec> BuildMatClasses();
    // An array indexed by material id, length (largest ElmID of
    // viewMatElements) + 1; the entry of each model's element gets Name
    // MdlName, Code MdlData and Hit 1 (the last model read wins).
    TKeyArray BuildMatModels();
    // Every row of the services' expense split ("SrvAccExpense") by master
    // and number; a row's _Hit is 1 when it names an account or a benefit
    // account and has a rate, value or price, else 0.
    TAccExpensesArr BuildAccExpenses();
    // The session's document kind vID when it is a bill kind; nullptr for any
    // other kind and unknown ids.
    TstcBaseBillMuniment* FindBilMuniment(Integer vID) const;

    // --- e-invoice records (stcClassesEInvoice.cpp)
    // One EInvoices row of the agent, code, branch, document, kind and the
    // document's creation time (ids of 0 stored as null); its EinvID.
    Int64 NewEInvoice(const std::string& vAgent, const std::string& vCode, const std::string& vBranch, Int64 vRefID,
                      Integer vRefMun, TDateTime vRefDate);
    // Writes the authority's answer (tax number, referenced numbers, party,
    // tax, total, hashes, QR text, standard flag, invoice texts, status,
    // validated and reported flags) into the row vRec.ID; the EinvID written,
    // 0 when no row has that id (nothing changes then).
    Int64 UpdateEInvoiceStatus(const TEInvoicesRec& vRec);
    // Whether some document kind has an e-invoice agent.
    bool UseEInvoice();
    // Copies each e-invoiced kind's agent ("EnvgUUID", "EnvgGuid") into the
    // kind's options; kinds without a row (or with an empty UUID or GUID)
    // keep theirs.
    void UpdateMunEInvoices();
    // The agent's parameters ("EinvAgents"."EnvgParams", kept enciphered by
    // the text cipher; an older row in plain JSON still reads); empty for an
    // empty UUID, "0" (no query) or an unknown agent. Never logged.
    TManagedParams LoadEInvoiceParams(const std::string& vUID);
    // Stores the parameters enciphered as the agent's EnvgParams; an agent
    // without a row is not made, and nothing is sent for an empty UUID.
    void SaveEInvoiceParams(const std::string& vUID, const TManagedParams& vParams);
    // Opens the document whose e-invoice number (EinvNumber) is vIRN; nothing
    // for an empty or unknown number.
    void RunIRN(const std::string& vIRN);
    // The seller data of an e-invoice: "CompanyName" and "CompanyTaxNumber"
    // from the firm options "aoptCompanyName" and "aoptCompanyTaxNumber".
    std::unique_ptr<TDON_Object> MakeEInvoiseData(const std::string& vID);

    // --- bills (stcClassesOps.cpp): the routines of stcClassesOps.h on this
    // agent, described there. Hold, lock and delete check the kind's right,
    // the journal's lock and a reported e-invoice; a refusal raises.
    void RunBill(Int64 vID);
    void HoldBill(Int64 vID, bool vValue);
    void LockBill(Int64 vID, bool vValue);
    void DeleteBill(Int64 vID);
    void DeleteBilItems(Int64 vID);
    Int64 BilExists(Integer vMun, Int64 vRefID);
    Integer LookupBilMuniment(Int64 vID);
    Integer LookupBilAccount(Int64 vID);
    TBillsRec LookupBillInfo(Int64 vID);
    TDateTime LookupAccLastBilDate(Integer vAccount);
    Integer MaxAccUnpaidDays(Integer vMun, Integer vAcc);
    Integer LockupAccBills(Int64 vID, Integer vAcc, Integer vMun, TDateTime vDate);
    std::unique_ptr<TMunList> EnumPayMuniments(Integer vMun);
    TManagedParamsArray EnumJurBills(Int64 vJur);
    std::unique_ptr<TStringList> EnumBilRefs(Int64 vID, Int64 vJur);
    std::unique_ptr<TprmIntegerList> EnumBtmElements(Integer vGroup, Integer vDirection);
    TKeyArray EnumBillPrinters(Int64 vID);
    void LogBilPrinted(Int64 vID);
    void LogInternalPay(Integer vMun, Int64 vID, Currency vValue, Currency vPay, Integer vPayMun);
    std::string SendMuniments();
    std::string LookupBilEsignHash(Int64 vID);

    // --- entitlements (stcClassesEntitlements.cpp)
    // Writes a plan of way vEntw for vData with the dues vArr in one level of
    // the session's transaction: the head, then one row per due of a value
    // not 0 (its note from vData.Note), then the documents of the dues
    // already due on the server's date. The head's id; 0 when vArr is empty,
    // the document's lock is refused or the document has a live plan already.
    Int64 CreateEntitlement(const TEnttWaysRec& vEntw, const TEntitlementsRec& vData, const TEnttDataArr& vArr);
    // The same with the dues EnttDecode gives.
    Int64 CreateEntitlement(const TEnttWaysRec& vEntw, const TEntitlementsRec& vData);
    // The same with way vEntw read from "EnttWays"; 0 for an unknown way.
    Int64 CreateEntitlement(Integer vEntw, const TEntitlementsRec& vData);
    // Records that plan vID is given up; vID, or 0 for 0.
    Int64 DropEntitlement(Int64 vID, const std::string& vNote);
    // The plan head of document vRefID of kind vRefMun; empty for 0 or none.
    TEntitlementsRec LookupEntitlement(Int64 vRefID, Integer vRefMun);
    // Makes the documents of the open due rows among vIDs, in one level of
    // the session's transaction under the lock of key -97; what was made.
    TEnttDueDocs CreateEnttDues(const std::vector<Int64>& vIDs);
    // The "EnttDues" row of due vID and document vDueID of kind vDueMun;
    // true when it was written.
    bool InsertEnttDue(Int64 vID, Int64 vDueID, Integer vDueMun);

    // --- sending bills to phones (stcClassesSending.cpp)
    // Sends locked bill vID once: false, logged, without valid gateway
    // settings, for a bill that is not in the list ("Bill invalid [%d]"),
    // that was sent ("Bill is Sent [%d]") or without the right
    // "stcResendBills"; true when UploadReport was tried.
    bool UploadBill(Int64 vID);
    // The locked bills of the kinds the user may send, whose customer has a
    // phone number ("DscdText", the numbers joined by ","), with their
    // voucher and their earlier uploads ("Uploads", a JSON array, null when
    // none), newest first; every column a plain column of the table.
    TSQLGather GatherUploadSQL();
    // Renders bill vData to a PDF and uploads it once per message of the
    // kind's SMS template, one Uploads row each; the key of the last upload
    // the gateway took, "" when none (the cause logged). A bill sent before
    // is refused without the right "stcResendBills"; a bill of an
    // e-invoiced kind is refused until its e-invoice is reported.
    std::string UploadReport(const TvqFilerClient& vClient, const TvqfuData& vData);
    // Queues the refresh of the upload statuses unless one ran in the last
    // minute (the registry's "UploadLastUpdate") or another session holds
    // the lock -95. Always true.
    bool UploadUpdateStatuses();

    // The session's transaction; raises without a session or transaction.
    TkvcSQLTransaction& SessionTransaction() const;
};

// --- the stock dialogs: filled by the stock screens -----------------------------------------

// A journal as the payment dialogs get it.
struct TstcPaymentRequest {
    Int64 Journal = 0;
    Int64 RefID = 0;
    Integer Account = 0;
    Integer Dealer = 0;
    Integer Branch = 0;
    Integer SubAccount = 0;
    Integer Cur = 0;
    double Equ = 0;
    Integer PaymentKind = 0;
};

// The dialogs the document kinds open. Each hook answers true when the
// dialog wrote (or accepted) what it was asked for, with the new payment's id
// in vID; an empty hook answers false and writes nothing.
struct TstcDialogs {
    // The stock payment dialog.
    std::function<bool(const TstcPaymentRequest& Request, Int64& ID)> StcPayments;
    // The balance payment dialog; Chosen is the journal the user picked.
    std::function<bool(const TstcPaymentRequest& Request, const TJurInfo& Chosen, Int64& ID)> BalancePayments;
    // The point payment dialog.
    std::function<bool(const TstcPaymentRequest& Request, Int64& ID)> PointPayments;
    // The reconcilement dialogs of kind vKind on document vID; true when accepted.
    std::function<bool(Integer Kind, Int64 ID)> EditStcReconcilement;
    std::function<bool(Integer Kind, Int64 ID)> EditStcSimpleReconcilement;

    bool DostcPayments(const TstcPaymentRequest& vRequest, Int64& vID) const;
    bool DoBalancePayments(const TstcPaymentRequest& vRequest, const TJurInfo& vChosen, Int64& vID) const;
    bool DoPointPayments(const TstcPaymentRequest& vRequest, Int64& vID) const;
    bool DoEditStcReconcilement(Integer vKind, Int64 vID) const;
    bool DoEditStcSimpleReconcilement(Integer vKind, Int64 vID) const;
};

namespace stcClasses {

// The open stock agent; nullptr before log-in and after log-out.
TstcAgent* stcAgent();

// The dialog hooks, process-wide; empty until the stock screens fill them.
TstcDialogs& Dialogs();

// The descriptor classes the library registers.
inline constexpr const char* DscGuidMaterials = "Materials";
inline constexpr const char* DscGuidBills = "Bills";
inline constexpr const char* DscGuidBilItems = "BilItems";

// The privileges the agent adds before the price kinds.
inline constexpr const char* sMatBalancesPrivilege = "MatBalances";
inline constexpr const char* sPriceCostPrivilege = "PriceCost";
inline constexpr const char* sPriceAccountPrivilege = "PriceAccount";

// One-element arrays of a descriptor class name, for the reports' filters
// on the descriptors of materials, bills and bill lines.
std::vector<std::string> DscSetMaterials();
std::vector<std::string> DscSetBills();
std::vector<std::string> DscSetBilItems();

// The colour of a quantity or value difference: the toolkit green lightened
// by 220 above zero, the toolkit red lightened by 220 below, clNone at zero.
TColor stcDiffToColor(Currency vValue);

// What TstcAgent::DoInitSeeds runs after naming the kind numbers, in the
// order added: the library's units add their model classes and statement
// items from their initialisation.
using TSeedsStep = std::function<void(TSeedItems* Seeds)>;
void AddSeedsStep(TSeedsStep vStep);
// The data rounders TstcAgent::DoEnumDataRounders adds, in the order added.
void AddDataRounder(TvqeDataRounderClass vClass);
// What TstcAgent::DoDBCustomRound runs after the base's, in the order added.
using TDBCustomRound = std::function<void(TkvcSQLTransaction& Source, TkvcSQLTransaction& Target)>;
void AddDBCustomRound(TDBCustomRound vStep);

} // namespace stcClasses
