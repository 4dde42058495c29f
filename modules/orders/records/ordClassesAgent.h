#pragma once

// The orders agent (part of the unit ordClasses).
//
// TordAgent is the module's agent of the ERP session (priority 200: opened
// after the accounting, stock and services agents, closed before them). No
// unit of the library registers it: the orders plug-in's registrar registers
// the one descendant the session makes. While it is open ordClasses::ordAgent()
// answers it. Its look-ups read the order tables on the session's main
// transaction, ids bound as parameters; an id of 0 answers 0 or nothing
// without a query. Order, bill and line ids are 64-bit throughout.

#include "modules/orders/records/ordClassesKinds.h"
#include "modules/orders/records/ordElements.h"

#include "core/session/vqeSessions.h"

#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"

#include <string>
#include <vector>

// An order made from another: its id and its kind's name.
struct TordOrderRef {
    Int64 ID = 0;
    std::string MunName;
    bool operator==(const TordOrderRef&) const = default;
};

class TordAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    ~TordAgent() override;
    std::string ClassName() const override { return "TordAgent"; }

    static Integer Priority() { return 200; }
    // The base's only: the module adds no seeds here.
    static void InitSeeds(TSeedItems* vSeeds) { TvqeAgent::InitSeeds(vSeeds); }

    // The base's; this agent becomes ordClasses::ordAgent().
    void DoOpen(TvqeSession* vSession) override;
    // The base's; ordClasses::ordAgent() answers nullptr.
    void DoClose(TvqeSession* vSession) override;
    // The base's, then the four year roll-over rounders of the orders
    // (ordClassesRounders.h), in their order.
    void DoEnumDataRounders(TvqeDataRounderClassList& vList) override;

    // The document kind vID of the session when it is an order kind; nullptr otherwise.
    TCustomOrderMuniment* FindOrdMuniment(Integer vID) const;
    // The order's header row; cleared for 0 or no row.
    TOrdersRec LookupOrderInfo(Int64 vID) const;
    Integer LookupOrderMuniment(Int64 vID) const;
    Integer LookupOrderAccount(Int64 vID) const;
    // The first order of kind vMun made from order vRefID; 0 when none.
    Int64 LookupOrderRefID(Int64 vRefID, Integer vMun) const;
    // The production dictate kind and the production model of a material.
    Integer LookupProdMuniment(Integer vElm) const;
    Integer LookupElmProdModel(Integer vElm) const;
    // The production model of every material, indexed by material id: the
    // largest material id of "viewMatElements" plus 10 entries; empty when
    // there is no material. A model row of a material beyond them grows the
    // array to that material plus 10.
    std::vector<Integer> MatModels() const;
    // The MD5 (of the UTF-16LE text) of "id.account.yyyy-mm-dd.balance", the
    // balance debit - credit as "%g"; "" for 0 or no order. It identifies the
    // order in the electronic signatures stored before, so it keeps their MD5.
    std::string LookupOrdEsignHash(Int64 vID) const;
    // The orders whose lines were taken from order vID, by id; empty for 0.
    std::vector<TordOrderRef> EnumOrdRefs(Int64 vID) const;
    // Opens the order's form through its kind; "msgNotFound" when there is no such order.
    void RunOrder(Int64 vID) const;
    // The material information panel and images of material vID (for a quantity).
    static void ShowInfo(Integer vID);
    static void ShowInfo(Integer vID, Currency vQnt);
    // Records that the order was printed.
    void LogOrdPrinted(Int64 vID) const;
    // Stores the bill made from the order, on the caller's transaction (no commit).
    void UpdateOrdBill(Int64 vID, Int64 vBill) const;
    // The database's activation of order vID ("procActivateOrder": its
    // journal locked, so the order stands as sent and its lines can no
    // longer change) and the removal of the stock bills made from it
    // ("procDeleteOrderBills"), each in one level of the session's
    // transaction (rolled back and raised when it fails); what the function
    // answers: the order's journal, or the number of bills removed. 0 for
    // id 0 without a query.
    Int64 ActivateOrder(Int64 vID);
    Int64 DeleteOrderBills(Int64 vID);
    // "0", then ",<id>" for each order kind of the session, in list order,
    // that is not internal, has a SendReport and whose seed the user may run.
    std::string SendMuniments() const;
    // The locked orders of the kinds SendMuniments names whose account has a
    // phone, newest first, each with its voucher, names, phones ("DscdText")
    // and earlier uploads ("Uploads", a JSON array; null when never sent):
    // every column a plain column of one common table expression, so that
    // callers filter on them by name.
    TSQLGather GatherUploadSQL() const;

    // Orders made from an order (ordClassesMakers.cpp). Each makes a new
    // order of kind vMun from the stored order vID, joined under its journal,
    // with its lines, taxes of the target kind and voucher, and answers its id
    // (0 for an id or kind of 0, no such order, or no line left to take). It
    // refuses, raising a message in the user's language, a kind the user may
    // not use (the source's or the target's), a target of another sort, or a
    // source kind whose screen does not grant the maker's privilege
    // ("MakeRequest" ...). A request, delivery or repeal takes what is open
    // of each line (a line served in full stays on it with quantity 0, so the
    // lines keep the source's numbers; nothing is written when no line is
    // open). Every maker locks the source's row first, so a second session
    // making from it waits and then takes only what the first one left;
    // MakeRequest and MakeProdDictate answer the order of that kind made
    // from it before, if any. They roll back, log and raise what fails.
    Int64 MakeRequest(Int64 vQuotationID, Integer vRequestMun);
    Int64 MakeDeliver(Int64 vRequestID, Integer vDeliverMun);
    Int64 MakeRepeal(Int64 vRequestID, Integer vRepealMun);
    // A production dictate of the lines whose material has a production
    // model, at no price; with vProcessProdDisctateModel also the consumed
    // materials of that model that have a model of their own (one level).
    Int64 MakeProdDictate(Int64 vOrdID, Integer vProdMun, bool vProcessProdDisctateModel);

private:
    struct TProduction;
    // The making of the makers: the checks, then the order of kind vMun from
    // order vID in one level of the session's transaction (rolled back when
    // a step fails), the source's row locked first; with vOnce an earlier
    // order of the kind answered; with vProduction the production step in
    // place of the open remainders.
    Int64 MakeOrder(Int64 vID, Integer vMun, const char* vPrivilege, bool (TCustomOrderMuniment::*vFits)() const,
                    bool vOnce, const TProduction* vProduction);
    // The integer "select <vFunction>(?ID)" answers, in one level of the
    // session's transaction.
    Int64 RunOrderFunction(const char* vFunction, Int64 vID);
    // The first column of the first row of vSQL with ?ID bound to vID, as an
    // integer; 0 for id 0 (no query) or no row.
    Int64 LookupValue(const std::string& vSQL, Int64 vID) const;
};

namespace ordClasses {

// The orders agent of the open session; nullptr while none is open.
TordAgent* ordAgent();

} // namespace ordClasses
