#pragma once

// The services module's session agent, its document kinds and seeds (unit
// srvClasses).
//
// TsrvAgent is the agent every caller of the services module reaches through
// srvClasses::srvAgent() while a session has it open (priority 30: after
// accounting 20 and stock 25). The library registers no agent class: the
// plug-in that hosts the services screens registers a descendant, the tests
// TsrvAgent itself, so without one srvAgent() stays nullptr.
//
// When the library loads it registers the descriptor class "Services" (an
// element class) and the two document kinds, service bills
// (TSrvBillMuniment) and service payments (TSrvPayMuniment), with their
// published settings.
//
// Statements run on the session's transaction with their values bound;
// database errors propagate to the caller. Refusals are written to the log
// and answered by 0. Main thread only.

#include "modules/services/srvElements.h"

#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/model/vqeReports.h"
#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlPropTables.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TPaymentMuniment;

// A service's settings as the bill writer and the bill form need them.
struct TsrvInfo {
    Integer ID = 0;
    std::string Name;
    Integer Account = 0;
    Integer Direction = 0;
    Currency DiscountRate;
    Integer AccTax = 0;
    Currency TaxRate;
    Currency Price;
    std::string QntFormula;
    std::string TotalFormula;

    // Every field empty.
    void Clear() { *this = TsrvInfo(); }
    // Price + Price x TaxRate / 100, exactly, rounded once to the nearest
    // ten-thousandth (ties to even). Raises EOverflow outside money's range.
    Currency TaxPrice() const;
};

// The expense split of a service as the stock agent loads it and the stock
// bill vouchers post it.
using TAccExpensesArr = std::vector<TSrvAccExpenseRec>;
using PAccExpensesArr = TAccExpensesArr*;

// One expense line of a bill being written; made only by the bill writer.
class TsrvExpensesItem : public TObject {
public:
    TsrvExpensesItem(Currency vPrice, Integer vAccBenefit, Currency vRate, Currency vValue, Integer vAccount,
                     Currency vTotal, std::string vNote)
        : FPrice(vPrice), FAccBenefit(vAccBenefit), FRate(vRate), FValue(vValue), FAccount(vAccount), FTotal(vTotal),
          FNote(std::move(vNote)) {}
    std::string ClassName() const override { return "TsrvExpensesItem"; }

    Integer Account() const { return FAccount; }
    Integer AccBenefit() const { return FAccBenefit; }
    Currency Rate() const { return FRate; }
    Currency Value() const { return FValue; }
    Currency Price() const { return FPrice; }
    Currency Total() const { return FTotal; }
    void SetTotal(Currency Value) { FTotal = Value; }
    const std::string& Note() const { return FNote; }

private:
    Currency FPrice;
    Integer FAccBenefit;
    Currency FRate;
    Currency FValue;
    Integer FAccount;
    Currency FTotal;
    std::string FNote;
};

// The voucher writer of service bills.
class TsrvVouWriter : public TVouWriter {};

// Commands a writer runs again and again in a session, by their text, made
// on the agent's transaction: the server parses and plans each once rather
// than at every run. Another transaction (a new connection) makes them anew.
class TsrvKeptCommands {
public:
    TkvcSQLCommand& Get(const TvqeAgent& vAgent, const std::string& vSQL);
    // Before the agent's transaction goes with its session.
    void Clear();

private:
    std::vector<std::pair<std::string, std::unique_ptr<TkvcSQLCommand>>> FCommands;
    TkvcSQLTransaction* FTransaction = nullptr;
};

class TsrvAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    std::string ClassName() const override { return "TsrvAgent"; }

    static Integer Priority() { return 30; }

    // The base's, then this agent is srvAgent().
    void DoOpen(TvqeSession* vSession) override;
    // The base's, then srvAgent() answers nullptr.
    void DoClose(TvqeSession* vSession) override;

    // The settings of the service vID; cleared (ID 0) for 0, which sends no
    // statement, and for a service that does not exist.
    TsrvInfo LookupServiceInfo(Integer vID);
    // The bill vID with every column; cleared for 0 (no statement) or no row.
    TSrvBillsRec LookupsrvBill(Int64 vID);
    // The kind of the bill vID; 0 for 0 (no statement) or no row.
    Integer LookupsrvBillMuniment(Int64 vID);

    // Writes the bill with its expense lines and its voucher in one
    // transaction of the session: the service's split is loaded, each line's
    // total worked out from the completed bill, and the bill written by the
    // service bill writer. Anything raised rolls the whole bill back and
    // propagates. The bill's id.
    Int64 WriteSrvBill(const TSrvBillsRec& vInfo);

    // The payment kind of that id among the session's kinds; nullptr when
    // there is none or the kind is no payment kind.
    TPaymentMuniment* FindPayMuniment(Integer vID) const;

    // Pays the bill vID with a payment of the kind vPayMun for Value on
    // vDate: the bill's journal and id, the bill's account as the
    // beneficiary and the kind's own move account, or vAccMove when the kind
    // has none. Answers 0, writing nothing, for a bill id of 0 or one no
    // bill has, a kind that is no payment kind, a user who may not use the
    // kind or a read-only session (each refusal logged). The payment is
    // written by the accounting library's payment writer, whose errors
    // propagate; the payment's id.
    Int64 WriteSrvPayment(Int64 vID, Integer vPayMun, Integer vAccMove, TDateTime vDate, Currency Value);
    // The same for vBill as its writer has just stored it (its id, journal
    // and account), not read again.
    Int64 WriteSrvPayment(const TSrvBillsRec& vBill, Integer vPayMun, Integer vAccMove, TDateTime vDate,
                          Currency Value);

    // The agent's kept command over vSQL (see TsrvKeptCommands).
    TkvcSQLCommand& KeptCMD(const std::string& vSQL) { return FKept.Get(*this, vSQL); }

private:
    TsrvKeptCommands FKept;
};

// ---- the document kinds ----------------------------------------------------------------------

// Service bills (table SrvBills).
class TSrvBillMuniment : public TvqeMunimentItem {
public:
    // InternalPay true, CashPayMuniment 0.
    TSrvBillMuniment();
    std::string ClassName() const override { return "TSrvBillMuniment"; }
    static const TPropTable Props;

    // The kind's currency.
    Integer DefCur() const { return FDefCur; }
    void SetDefCur(Integer Value) { FDefCur = Value; }
    // The payment kind that pays a new bill at once.
    Integer CashPayMuniment() const { return FCashPayMuniment; }
    void SetCashPayMuniment(Integer Value) { FCashPayMuniment = Value; }
    // Pay at once without asking.
    bool InternalPay() const { return FInternalPay; }
    void SetInternalPay(bool Value) { FInternalPay = Value; }
    // The payment kinds allowed to pay bills of this kind: each id in square
    // brackets, one after another ("[2][13]").
    const std::string& Payments() const { return FPayments; }
    void SetPayments(const std::string& Value) { FPayments = Value; }

    // Whether "[vID]" stands in Payments: 1 does not match the entry of 12.
    bool AllowPayment(Integer vID) const;

protected:
    // The base's, then Guid "srvBill", group "Services", table "SrvBills",
    // browser "srvBills", report "repServices".
    void DoFillMunData(TMunData& vData) const override;
    // The base's, then "MnoIsService" and "MnoIsVoucher", both true.
    void DoEnumOptions(TMunOptions& vOptions) override;

private:
    Integer FDefCur = 0;
    Integer FCashPayMuniment = 0;
    bool FInternalPay = true;
    std::string FPayments;
};

// Service payments: the bulk settlement of service bills.
class TSrvPayMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TSrvPayMuniment"; }
    static const TPropTable Props;

    Integer DefCur() const { return FDefCur; }
    void SetDefCur(Integer Value) { FDefCur = Value; }
    Integer AccBroker() const { return FAccBroker; }
    void SetAccBroker(Integer Value) { FAccBroker = Value; }
    Integer AccCash() const { return FAccCash; }
    void SetAccCash(Integer Value) { FAccCash = Value; }
    // The payment kind of the bills of expense services.
    Integer PayMuniment() const { return FPayMuniment; }
    void SetPayMuniment(Integer Value) { FPayMuniment = Value; }
    // The receipt kind of the bills of income services.
    Integer ReceiptMuniment() const { return FReceiptMuniment; }
    void SetReceiptMuniment(Integer Value) { FReceiptMuniment = Value; }

protected:
    // The base's, then Guid "SrvPay", group "Services", browser "SrvPays", kind 2.
    void DoFillMunData(TMunData& vData) const override;
    // The base's options only.
    void DoEnumOptions(TMunOptions& vOptions) override;

private:
    Integer FDefCur = 0;
    Integer FAccBroker = 0;
    Integer FAccCash = 0;
    Integer FPayMuniment = 0;
    Integer FReceiptMuniment = 0;
};

// ---- seeds -----------------------------------------------------------------------------------

// A seed that opens a services form, limited to one service class.
class TsrvMunFormSeed : public TvqMunFormSeed {
public:
    using TvqMunFormSeed::TvqMunFormSeed;
    std::string ClassName() const override { return "TsrvMunFormSeed"; }

    Integer SrvClass() const { return FSrvClass; }
    void SetSrvClass(Integer Value) { FSrvClass = Value; }

    // The base's; from another services form seed also SrvClass.
    void Assign(const TSeedItem& Source) override;

protected:
    // The base's, then the integer "SrvClass".
    void DoUpdateExecuteParams(const std::shared_ptr<IMiscParams>& vParams) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TsrvMunFormSeed>(Name()); }

private:
    Integer FSrvClass = 0;
};

// The seed of the services reports: the base's filters, then those of
// service bills (srvClasses::ServicesReportFilterIDs).
class TsrvFiltersReportSeed : public TvqeReportSeed {
public:
    using TvqeReportSeed::TvqeReportSeed;
    std::string ClassName() const override { return "TsrvFiltersReportSeed"; }

protected:
    void DoEnumFilterIDs(TprmIntegerList& vList) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TsrvFiltersReportSeed>(Name()); }
};

namespace srvClasses {

// The open services agent; nullptr before log-in and after log-out.
TsrvAgent* srvAgent();

// The descriptor class of services.
inline constexpr const char* DscGuidServices = "Services";
// The descriptor classes of services: {"Services"}.
std::vector<std::string> DscSetServices();

// The descriptor class of service bills' values in DscData.
inline constexpr const char* DscGuidSrvBills = "SrvBills";

// The report filters TsrvFiltersReportSeed appends, in order: account
// descriptors; record ids, kind, kind group, number, user, locked journal,
// department; date, from, to; bill document and note; currency, branch,
// sub-account, dealer; service-bill descriptors.
inline constexpr Integer ServicesReportFilterIDs[] = {40, 10, 11, 12, 13, 14, 15, 16, 1,
                                                      2,  3,  50, 51, 30, 31, 32, 33, 55};

} // namespace srvClasses
