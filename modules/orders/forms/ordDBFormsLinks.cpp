// The order form's side panel of links and the commands behind them.

#include "modules/orders/forms/ordDBForms.h"

#include "modules/orders/records/ordClassesAgent.h"
#include "modules/orders/records/ordClassesKinds.h"
#include "modules/orders/records/ordClassesParams.h"
#include "modules/orders/records/ordClassesWriter.h"
#include "modules/orders/controls/ordGridsBase.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/grids/stcGridsBase.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqe.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpClasses.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Compares the kind's guid with each name of the list through SameText, so case does not matter;
// an empty list matches nothing.
bool OflGuidIn(const TCustomOrderMuniment& vKind, std::initializer_list<const char*> vGuids) {
    const std::string guid = vKind.MunData().Guid;
    for (const char* each : vGuids)
        if (rtl::SameText(guid, each)) return true;
    return false;
}

// A typed discount: "%" a percentage, "#" of the amounts before tax, the
// sign dropped; 0 when it is no number.
Currency OflDiscount(const std::string& vText, bool& vPercent, bool& vBeforeTax) {
    // Both signs may stand anywhere in the text and may be combined: "#10%" gives percent true,
    // before-tax true and the digits "10".
    vPercent = vText.find('%') != std::string::npos;
    vBeforeTax = vText.find('#') != std::string::npos;
    std::string digits;
    for (const char c : vText)
        if (c != '%' && c != '#') digits += c;
    // Text that does not convert falls back to 0, which DiscountClick takes as nothing to do. Abs
    // makes "-5" the same discount as "5", so a typed minus cannot turn the discount into an
    // increment.
    return rtl::StrToCurrDef(rtl::Trim(digits), Currency()).Abs();
}

} // namespace

// ============================================================================
// The links
// ============================================================================

void TCustomOrdersForm::DoBuildLinks(TprmDBState State) {
    // The inherited links are registered first and the order's after them; the sequence of calls
    // below is the sequence of the panel. Without an order kind the kind's links are left out,
    // while the report, bills, attachment, payment, reference and alteration parts are still
    // tried.
    TordMunimentForm::DoBuildLinks(State);
    const bool browse = State == dbsBrowse;
    TCustomOrderMuniment* kind = GetOrdMunItem();
    if (kind != nullptr) BuildKindLinks(State, *kind);
    // A production dictate is offered on sale kinds that name a dictate kind. MakeProdDictateClick
    // tests that kind and the saved order again when the link is clicked.
    if (kind != nullptr && kind->IsOrdSale() && kind->ProdDictateMuniment() != 0 && IsAllow("MakeProdDictate"))
        (void)RegisterToolLink(
            "orders->msgMakeProdDictate", [this](TToolLink*) { (void)MakeProdDictateClick(); }, Int64(0), browse);
    (void)RegisterToolLink("التقرير ...", ReportPopupMenu());
    (void)RegisterToolLink(
        "حركه الفواتير", [this](TToolLink*) { ShowOrdBilItemsClick(nullptr); }, Int64(0), browse);
    // The attachments link is coloured by whether the journal has attachments, so the user sees it
    // without opening them.
    if (IsAllow("UseArchives")) {
        (void)RegisterToolLabel("ارشفة");
        (void)RegisterToolLink(
            "المرفقات", [this](TToolLink*) { AttachmentsClick(nullptr); }, Int64(0), browse, {}, {},
            TColor(vqe::HoldColor(JurAttCount() != 0)));
    }
    // The label goes in with its links, so an order without payment notices shows no empty
    // heading.
    if (!JurPayments().empty()) {
        (void)RegisterToolLabel("الاشعارات");
        // The tag is the position in JurPayments, not a payment id, so ViewPaymentClick depends on
        // the list keeping its order for as long as these links are shown.
        for (size_t i = 0; i < JurPayments().size(); ++i)
            (void)RegisterToolLink(
                JurPayments()[i].Name + "{$t-}", [this](TToolLink* vLink) { ViewPaymentClick(vLink->Tag()); }, Int64(i),
                browse);
    }
    BuildReferenceLinks(State);
    BuildAlterationLinks(State);
}

// Registers the links that depend on the kind, in panel order. A missing right or an unsuitable
// kind leaves a link out altogether, while an unsuitable state registers it disabled. The
// entitlement and payment groups are delegated to their own builders, placed between the materials
// and the descriptors.
void TCustomOrdersForm::BuildKindLinks(TprmDBState State, TCustomOrderMuniment& vKind) {
    // Two notions of state are used here: browse follows the state the panel is being built for,
    // browsing the state the form reports itself.
    const bool browse = State == dbsBrowse;
    const bool browsing = DBState() == dbsBrowse;
    const bool saved = ID() != 0;
    TvqeSession* session = ERPSession();
    // Turns a command taking a Sender into a link handler. The member pointer is captured by value
    // because the handler outlives this call, and calling through it still reaches the override of
    // a virtual command. The commands get a null Sender, so they must not use it.
    const auto command = [this](void (TCustomOrdersForm::*vCommand)(TObject*)) {
        return [this, vCommand](TToolLink*) { (this->*vCommand)(nullptr); };
    };
    (void)RegisterToolLabel("ادوات");
    // Clearance needs a kind with an e-invoice and a saved order; DoClearance later finds the bill
    // that was made from it.
    if (vKind.EInvoice() != nullptr)
        (void)RegisterToolLink(
            "اعتماد", [this](TToolLink*) { ClearanceClick(nullptr); }, Int64(0), saved && browse);
    (void)RegisterToolLink("msgSelectOrder", command(&TCustomOrdersForm::SelectOrderClick), Int64(0), browse);
    // Spreading a discount changes the lines' discounts, so it asks for the right to that column.
    // Transfer receipts, transfer deliver repeals, deliveries and repeals do not get the link.
    if (IsAllow("BtmDiscount") && !vKind.IsTransReceipts() && !vKind.IsTransDeliverRepeals() &&
        !vKind.IsOrdDelivers() && !vKind.IsOrdRepeals())
        (void)RegisterToolLink("توزيع حسم", command(&TCustomOrdersForm::DiscountClick));
    // Dictates, requests and quotations share two extras: loading a model, enabled while the order
    // is new or being edited, and the report of linked orders.
    const bool makesOthers = vKind.IsOrdDictates() || vKind.IsOrdRequests() || vKind.IsOrdQuotations();
    if (makesOthers) {
        (void)RegisterToolLink(
            "نموذج", [this](TToolLink*) { ModelClick(nullptr); }, Int64(0), State == dbsNew || State == dbsEdit);
        if (IsAllow("ViewJurOrders"))
            (void)RegisterToolLink("حركه الطلبيات", command(&TCustomOrdersForm::ViewJurOrdersClick), Int64(0), browse);
    }
    // This right and the signature's are asked of the session, not of the form's own IsAllow, and
    // without a session neither link appears.
    if (session != nullptr && session->IsAllow("Supervisor"))
        (void)RegisterToolLink("سجل العمليات", command(&TCustomOrdersForm::ViewOrdAuditsClick), Int64(0), browse);
    if (session != nullptr && session->IsAllow("OrdESign"))
        (void)RegisterToolLink("توقيع الكتروني", command(&TCustomOrdersForm::ordESignClick), Int64(0),
                               browsing && saved);
    if (IsAllow("OrdEndDate"))
        (void)RegisterToolLink("تعديل تاريخ الانتهاء", command(&TCustomOrdersForm::FlipEndDateClick), Int64(0),
                               browsing && saved);
    // Activating an order and removing its bills both require a saved order, at rest, whose
    // journal is not locked. The two commands test the saved order and the lock again, since the
    // state can change after the panel is built.
    const bool open = browsing && saved && !JurIsLocked();
    if (IsAllow("ActivateOrder"))
        (void)RegisterToolLink(
            "تفعيل الطلبية", [this](TToolLink*) { (void)ActivateOrderClick(); }, Int64(0), open);
    // The kinds whose orders have stock bills made from them.
    if (IsAllow("DeleteOrderBills") && (TOrdWriter::TakesFromSource(vKind) || vKind.SaleMuniment() != 0))
        (void)RegisterToolLink(
            "حذف فواتير الطلبية", [this](TToolLink*) { (void)DeleteOrderBillsClick(); }, Int64(0), open);
    // Computed once because it walks the session's kinds; the result decides both the voucher link
    // and, further down, the payment links.
    const bool payments = PaymentsPossible();
    // A kind that carries no voucher by itself, such as a quotation, still gets the voucher and
    // entitlement links when it can be paid.
    const bool voucher = ordDBForms::MunIsVouOrder(&vKind) || payments;
    if (voucher) {
        (void)RegisterToolLink(
            "السند", [this](TToolLink*) { ViewVoucherClick(nullptr); }, Int64(0), browse);
        // Serials are offered on the buy and sale deliveries, and there only when the kind works
        // with serials.
        if (vKind.IsSerials() && OflGuidIn(vKind, {"ordBuyDeliver", "ordSaleDeliver"}))
            (void)RegisterToolLink("الارقام التسلسلية", command(&TCustomOrdersForm::SerialsClick));
    }
    // The two lists differ in the requests: these get the material links only as voucher kinds,
    // whereas a quotation gets them either way. A sale quotation that cannot be paid fails the
    // first condition and is found in the second list.
    const bool materials =
        voucher ? OflGuidIn(vKind, {"ordBuyQuotation", "ordBuyRequest", "ordSaleQuotation", "ordSaleRequest"})
                : OflGuidIn(vKind, {"ordBuyQuotation", "ordSaleQuotation"});
    if (materials) {
        (void)RegisterToolLink("ادراج مواد", [this](TToolLink*) { InsertMaterialsClick(nullptr); });
        if (IsAllow("SelectSaleMaterials"))
            (void)RegisterToolLink("اختيار مواد", command(&TCustomOrdersForm::SelectSaleMaterialsClick));
    }
    // Entitlements need both a voucher and the order's own UseEntitlement flag, so two orders of
    // the same kind may show different panels.
    if (voucher && UseEntitlement()) {
        (void)RegisterToolLabel("الاستحقاقات");
        BuildEntitlementLinks(vKind);
    }
    BuildPaymentLinks(State, vKind, payments);
    // Descriptors belong to a group of the kind; with group 0 there is nothing to edit and the
    // link is left out.
    if (IsAllow("OrdDescriptors") && vKind.BilDscGroup() != 0)
        (void)RegisterToolLink("وا&صفات الفاتورة", command(&TCustomOrdersForm::DescriptorsClick), Int64(0),
                               browse && saved);
}

// Looks for one payment kind that the user may use, that is marked as a payment and that the order
// kind allows, and stops at the first. A read-only form, a missing session or a missing order kind
// answers false before the search.
bool TCustomOrdersForm::PaymentsPossible() {
    TvqeSession* session = ERPSession();
    TCustomOrderMuniment* kind = GetOrdMunItem();
    if (ReadOnly() || session == nullptr || kind == nullptr) return false;
    const TMuniments& kinds = session->Muniments();
    for (Int64 i = 0; i < kinds.Count(); ++i) {
        TCustomMunimentItem* payment = kinds.Items(i);
        if (!session->IsAllow(payment)) continue;
        const TMunOptions* options = payment->Options();
        if (!options->GetAsBoolean("MnoIsPayment") || !kind->AllowPayment(payment->ID())) continue;
        // Cost payments are the special case. With AcceptCostPayments off, a kind marked only as a
        // cost payment is passed over, but one marked as both cost and cash still counts, because
        // the cash mark is tested first.
        if (options->GetAsBoolean("MnoIsBalancePayment") || options->GetAsBoolean("MnoIsCashPayment") ||
            kind->AcceptCostPayments() || !options->GetAsBoolean("MnoIsCostPayment"))
            return true;
    }
    return false;
}

// Registers the ways to pay the order, or nothing when PaymentsPossible answered false. Up to
// three kinds get a link of their own; more are reached through one chooser link.
void TCustomOrdersForm::BuildPaymentLinks(TprmDBState State, TCustomOrderMuniment& vKind, bool vPayments) {
    TvqeSession* session = ERPSession();
    TstcAgent* stock = stcClasses::stcAgent();
    if (!vPayments || session == nullptr || stock == nullptr) return;
    // A limited user sees the payments of his own orders only.
    const TUserItem* user = session->LoginUser();
    // The owner is compared with the logged-in user: a limited user 7 gets no payment links on an
    // order of user 9, and a session without a login user gets none at all.
    if (user == nullptr || (user->ShowLimited && UserID() != user->ID)) return;
    const bool browse = State == dbsBrowse;
    const std::unique_ptr<TMunList> kinds = stock->EnumPayMuniments(vKind.ID());
    // With 3 kinds the panel shows three links under the payment label; with 4 it shows the single
    // coloured chooser and no label.
    if (kinds->Count() > 3) {
        (void)RegisterToolLink(
            "اختيار التسديد", [this](TToolLink*) { SelectPaymentsClick(nullptr); }, Int64(0), browse, {}, {},
            ordDBForms::SelectPaymentsColor);
        return;
    }
    // Tested before the label is registered, so that no heading stands without links.
    if (kinds->Count() == 0) return;
    (void)RegisterToolLabel("التسديد");
    // The tag here is the payment kind's id, which PaymentsClick receives; the list itself is
    // released when this method returns, so the handlers must not refer to it.
    for (Int64 i = 0; i < kinds->Count(); ++i) {
        const TCustomMunimentItem* payment = kinds->Items(i);
        (void)RegisterToolLink(
            payment->Name() + "{$t-}", [this](TToolLink* vLink) { PaymentsClick(vLink->Tag()); }, Int64(payment->ID()),
            browse);
    }
}

// Shows either the entitlement the order already has or the ways in which a new one can be made,
// not both. NewEnttClick rebuilds the panel after writing one, which switches it from the second
// form to the first.
void TCustomOrdersForm::BuildEntitlementLinks(TCustomOrderMuniment& vKind) {
    TkvcSQLTransaction* transaction = Transaction();
    TstcAgent* stock = stcClasses::stcAgent();
    if (transaction == nullptr || stock == nullptr) return;
    const bool browsing = DBState() == dbsBrowse;
    // The panel is rebuilt often, so the ways are read once and kept. The separate flag, rather
    // than a test for an empty list, keeps an empty table from being queried at every rebuild. A
    // way added later appears only in a form opened afterwards.
    if (!FEnttWaysLoaded) {
        FEnttWaysLoaded = true;
        std::unique_ptr<TkvcSQLCommand> ways =
            transaction->CreateCommand("select \"EntwID\", \"EntwName\" from \"EnttWays\" order by \"EntwID\"");
        // Execute already stands on the first row, so Next is called after a row has been stored;
        // calling it earlier would lose the first way.
        for (bool more = ways->Execute(true); more && !ways->Done(); more = ways->Next())
            FEnttWays.emplace_back(kvFields::ReadAsInteger(ways->Fields()->Items(0)),
                                   kvFields::ReadAsString(ways->Fields()->Items(1)));
    }
    // The entitlement is looked up by the order's id together with its kind.
    const TEntitlementsRec entitlement = stock->LookupEntitlement(ID(), vKind.ID());
    if (entitlement.ID != 0) {
        // A way that is not in the list leaves the name empty and the link still works: way "Cash"
        // with entitlement 15 reads "Cash[15]", an unknown way "[15]".
        std::string way;
        for (const auto& [id, name] : FEnttWays)
            if (id == entitlement.Way) way = name;
        (void)RegisterToolLink(
            rtl::Format("%s[%d]%s", {way, entitlement.ID, std::string("{$t-}")}),
            [this](TToolLink* vLink) { ShowEnttClick(vLink->Tag()); }, entitlement.ID, browsing);
        // Returning here withholds the links for new entitlements from an order that already has
        // one.
        return;
    }
    // Each way has its own right, "EnttWays.3" for way 3, the same name EnumOrderPrivileges
    // registers; changing the prefix in one place would hide the links.
    for (const auto& [id, name] : FEnttWays)
        if (IsAllow("EnttWays." + std::to_string(id)))
            (void)RegisterToolLink(
                name + "{$t-}", [this](TToolLink* vLink) { NewEnttClick(vLink->Tag()); }, Int64(id), browsing);
}

// Collects the related orders from three sources: those the agent knows for a saved order, those
// the lines grid names, and the order's own OrdRefID. The kind's name is carried beside the id for
// the caption.
void TCustomOrdersForm::BuildReferenceLinks(TprmDBState State) {
    TvqeSession* session = ERPSession();
    TordAgent* agent = ordClasses::ordAgent();
    if (agent == nullptr || session == nullptr) return;
    // A new order has no id to search by and starts with an empty list, yet it can still get links
    // from its lines and its reference.
    std::vector<TordOrderRef> references = ID() != 0 ? agent->EnumOrdRefs(ID()) : std::vector<TordOrderRef>();
    // Then the orders the lines were taken from.
    if (auto* grid = dynamic_cast<TordBaseGrid*>(FItemsGrid)) grid->EnumOrdRefs(references);
    if (const Int64 own = OrdRefID(); own != 0)
        references.push_back({own, session->Muniments().GetMunName(agent->LookupOrderMuniment(own))});
    if (references.empty()) return;
    (void)RegisterToolLabel("روابط");
    for (const TordOrderRef& reference : references)
        (void)RegisterToolLink(
            rtl::Format("%s[%d]{$t-}", {reference.MunName, reference.ID}),
            [this](TToolLink* vLink) { RefClick(vLink->Tag()); }, reference.ID, State == dbsBrowse);
}

// FBiltLinks holds the alterations as a JSON array, so the links are built without another query.
void TCustomOrdersForm::BuildAlterationLinks(TprmDBState State) {
    TvqeSession* session = ERPSession();
    if (FBiltLinks.empty() || session == nullptr) return;
    const std::unique_ptr<TJSONValue> links = pmpClasses::ParseJSONValue(FBiltLinks);
    // The cast gives null both when the text did not parse and when it holds something other than
    // an array; either way no link is made. The items belong to links and live only until the
    // method ends.
    const auto* items = dynamic_cast<const TJSONArray*>(links.get());
    if (items == nullptr) return;
    for (const TJSONValue* item : *items) {
        const Int64 id = TJSONValueHelper::GetAsInt64(item, "BaltID");
        const Integer alter = TJSONValueHelper::GetAsInteger(item, "BaltMuniment");
        (void)RegisterToolLink(
            rtl::Format("%s [%d]", {session->Muniments().GetMunName(alter), id}) + "{$t-}",
            [this](TToolLink* vLink) { BilAlterClick(vLink->Tag()); }, id, State == dbsBrowse);
    }
}

// ============================================================================
// The commands
// ============================================================================

void TCustomOrdersForm::RunSessionSeed(const std::string& vName, const std::shared_ptr<IMiscParams>& vParams) {
    // Without a session, its capsules or a seed of that name the call ends silently, so the
    // commands that use it need no checks of their own.
    TvqeSession* session = ERPSession();
    if (session == nullptr || session->Capsules() == nullptr) return;
    if (TSeedItem* seed = session->Capsules()->Find(vName)) (void)seed->Execute(vParams);
}

void TCustomOrdersForm::SelectOrderClick(TObject* /*Sender*/) {
    const auto& select = ordDBForms::Dialogs().SelectOrder;
    // SetID is called only for a chosen order; a cancelled picker gives 0 and leaves the current
    // order on the form.
    if (const Int64 id = select ? select(Muniment()) : 0; id != 0) SetID(id);
}

void TCustomOrdersForm::DiscountClick(TObject* /*Sender*/) {
    std::string text;
    // The grid is tested first, so the user is not asked for a discount that has no lines to go
    // to.
    if (FItemsGrid == nullptr || !prmEngines::MsgInput(text, "ادخل قيمة الحسم و استخدم % للنسبة # قبل الضريبه")) return;
    if (rtl::Trim(text).empty()) return;
    bool percent = false, beforeTax = false;
    const Currency value = OflDiscount(text, percent, beforeTax);
    // The argument order differs from OflDiscount: before-tax comes ahead of percent here. Both
    // are bool, so swapping them would compile and spread the wrong discount.
    if (value != Currency()) FItemsGrid->Discount(value, beforeTax, percent);
}

void TCustomOrdersForm::DescriptorsClick(TObject* /*Sender*/) {
    if (const auto& edit = ordDBForms::Dialogs().EditOrdDescriptors; edit && ID() != 0)
        (void)edit(ID(), SeedName(), Muniment());
}

void TCustomOrdersForm::SerialsClick(TObject* /*Sender*/) {
    EditSerials();
}

void TCustomOrdersForm::ShowEnttClick(Int64 vTag) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("ID", TValue::From(vTag));
    RunSessionSeed("Entitlements", params);
}

void TCustomOrdersForm::NewEnttClick(Int64 vTag) {
    const auto& dialog = ordDBForms::Dialogs().NewEntt;
    // The plan refers to the order by id, so a new order must be saved first.
    if (!dialog || ID() == 0) return;
    const TBilInfo info = OrdInfo();
    TEntitlementsRec data;
    data.Way = static_cast<Integer>(vTag);
    data.Account = info.Account;
    data.Date = info.DeliverDate;
    data.RefID = ID();
    data.RefMuniment = Muniment();
    // The amount is the lines' total in the order's currency, with the currency and its rate
    // stored beside it; the header's discount is not taken off here.
    data.CurDebit = LinesTotal();
    data.Cur = info.Cur.ID;
    data.Equ = info.Cur.Equ;
    data.Doc = info.Doc;
    data.Note = info.Note;
    data.Branch = info.Branch;
    data.SubAccount = info.SubAccount;
    data.Dealer = info.AccDealer;
    // When an entitlement was written the panel is rebuilt, and the new one takes the place of the
    // links that create them.
    if (dialog(data)) BuildLinks(DBState());
}

void TCustomOrdersForm::ShowOrdBilItemsClick(TObject* /*Sender*/) {
    // The report is selected by journal, so an order without one has nothing to show.
    if (Journal() == 0) return;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("JurID", TValue::From(Journal()));
    params->AddValue("IgnoreAuto", TValue::From(false));
    params->AddValue("Run", TValue::From(true));
    params->AddValue("_IsInternal", TValue::From(true));
    RunSessionSeed("repBilItems", params);
}

void TCustomOrdersForm::ViewJurOrdersClick(TObject* /*Sender*/) {
    // Orders made from the same source share its id as their link: an order with OrdRefID 40 shows
    // the orders linked to 40, and order 40 itself, having no reference, shows the same set.
    const Int64 link = OrdRefID() != 0 ? OrdRefID() : ID();
    if (link == 0) return;
    std::shared_ptr<IMiscParams> params = MakeReportParams();
    params->AddValue("OrdID", TValue::From(Int64(0)));
    // OrdID is passed as 0 and the selection is left to LinkID.
    params->AddValue("LinkID", TValue::From(link));
    RunSessionSeed(DoGetReportName(), params);
}

void TCustomOrdersForm::ViewOrdAuditsClick(TObject* /*Sender*/) {
    if (const auto& audits = ordDBForms::Dialogs().ShowOrdAudits; audits && ID() != 0) (void)audits(ID());
}

void TCustomOrdersForm::RefClick(Int64 vTag) {
    TordAgent* agent = ordClasses::ordAgent();
    TvqeSession* session = ERPSession();
    if (agent == nullptr || session == nullptr || vTag == 0) return;
    // The kind is looked up at the click and not kept in the link, because the order may have been
    // deleted since the panel was built; kind 0 then opens nothing.
    if (const Integer kind = agent->LookupOrderMuniment(vTag); kind != 0) session->RunMuniment(kind, vTag);
}

void TCustomOrdersForm::BilAlterClick(Int64 vTag) {
    TordAgent* agent = ordClasses::ordAgent();
    TvqeSession* session = ERPSession();
    if (agent == nullptr || session == nullptr || vTag == 0) return;
    // The lookup answers with text; an alteration that is not found converts to 0 and no screen is
    // opened.
    const Integer kind = rtl::StrToIntDef(agent->LookupName("BilAlters", "BaltID", "BaltMuniment", vTag), 0);
    if (kind != 0) session->RunMuniment(kind, vTag);
}

// Shared by the quotation and the transfer dictate; vQuotation only decides which hook runs after
// the lines are read. Every refusal comes before ReadGrid, so a false result leaves the grid's
// lines as they were.
bool TCustomOrdersForm::InsertFromOrder(const std::string& vGuid, Integer vAccount, Integer vWarehouse,
                                        bool vQuotation) {
    const auto& select = ordDBForms::Dialogs().SelectQuotation;
    TordAgent* agent = ordClasses::ordAgent();
    if (FItemsGrid == nullptr || !select || agent == nullptr) return false;
    const Int64 chosen = select(vGuid, vAccount, vWarehouse);
    if (chosen == 0) return false;
    const TOrdersRec order = agent->LookupOrderInfo(chosen);
    // Confirms that the chosen order was really found before the present lines are replaced.
    if (order.ID != chosen) return false;
    FItemsGrid->ReadGrid(chosen, prmClasses::MakeParams());
    // The lines were read from another order, so the grid is marked modified for them to count as
    // changes to this one.
    FItemsGrid->SetModified(true);
    if (vQuotation)
        DoLoadQuotation(order);
    else
        DoLoadTransDictate(order);
    return true;
}

bool TCustomOrdersForm::InsertFromQuotation() {
    TCustomOrderMuniment* kind = GetOrdMunItem();
    if (FItemsGrid == nullptr || kind == nullptr) return false;
    const Integer direction = kind->GetDirection();
    // The direction chooses the quotation kind, -1 for sales and 1 for purchases. A transfer, with
    // direction 0, has no quotation to take and is refused.
    if (direction != -1 && direction != 1) return false;
    return InsertFromOrder(direction == -1 ? "ordSaleQuotation" : "ordBuyQuotation", OrdInfo().Account,
                           kind->MunWarehouse(), true);
}

bool TCustomOrdersForm::InsertFromTransDictate() {
    // Both zeros leave the picker unrestricted by account and warehouse; the missing grid or hook
    // is handled in InsertFromOrder.
    return InsertFromOrder("ordTransDictate", 0, 0, false);
}

void TCustomOrdersForm::InsertFromQuotationClick(TObject* /*Sender*/) {
    (void)InsertFromQuotation();
}

void TCustomOrdersForm::InsertFromTransDictateClick(TObject* /*Sender*/) {
    (void)InsertFromTransDictate();
}

void TCustomOrdersForm::SelectSaleMaterialsClick(TObject* /*Sender*/) {
    SelectSaleMaterials();
}

void TCustomOrdersForm::SelectSaleMaterials() {
    const auto& dialog = ordDBForms::Dialogs().SelectSaleMaterials;
    if (!dialog || FItemsGrid == nullptr) return;
    if (dialog(*FItemsGrid)) {
        // Post is called only while the order is new or being edited; in another state there is no
        // open change to save.
        if (DBState() == dbsNew || DBState() == dbsEdit) Post();
        return;
    }
    if (FItemsGrid->Visible()) FItemsGrid->SetFocus();
}

// The agent makes the dictate, then its screen is opened and this order is read again. A failure
// is shown and answered with 0, without opening a screen or reloading.
Int64 TCustomOrdersForm::MakeProdDictateClick() {
    TCustomOrderMuniment* kind = GetOrdMunItem();
    TordAgent* agent = ordClasses::ordAgent();
    TvqeSession* session = ERPSession();
    if (ID() == 0 || kind == nullptr || kind->ProdDictateMuniment() == 0 || agent == nullptr || session == nullptr)
        return 0;
    Int64 dictate = 0;
    try {
        dictate = agent->MakeProdDictate(ID(), kind->ProdDictateMuniment(), kind->ProcessProdDisctateModel());
    } catch (const Exception& e) {
        (void)prmEngines::MsgError(std::string(e.what()));
        return 0;
    }
    if (dictate == 0) return 0;
    session->RunMuniment(kind->ProdDictateMuniment(), dictate);
    GoToID(iwCurrent);
    return dictate;
}

void TCustomOrdersForm::FlipEndDateClick(TObject* /*Sender*/) {
    if (!prmEngines::MsgYes(ordDBForms::MsgChangeEndDate)) return;
    // Reloads only after a real change, so a refusal leaves the form as it stands.
    if (FlipEndDate()) GoToID(iwCurrent);
}

bool TCustomOrdersForm::FlipEndDate() {
    TvqeSession* session = ERPSession();
    // The right is asked again here: the link is not the only way in.
    if (ID() == 0 || session == nullptr || !IsAllow("OrdEndDate")) return false;
    const Int64 id = ID();
    bool flipped = false;
    // The early return inside the lambda leaves flipped false, which is how a missing or locked
    // order is reported to the caller.
    session->TRExecute([&](TkvcSQLTransaction& Transaction) {
        // The order's row is held while its journal's lock is asked: a
        // locked order keeps its end date.
        std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
            "select \"OrdEndDate\", coalesce(\"JurIsLocked\", false) \"JurIsLocked\" from \"Orders\" left join "
            "\"Journals\" on \"JurID\" = \"OrdJournal\" where \"OrdID\" = ?ID for update of \"Orders\"");
        kvFields::WriteAsInt64(command->Param("ID"), id);
        if (!command->Execute(true) || command->Done() || kvFields::ReadAsBoolean(command->Field("JurIsLocked")))
            return;
        // An empty end date reads as 0, which is what decides between clearing and setting below.
        // The value comes from the held row, not from the form, so a change made elsewhere since
        // the order was loaded is respected.
        const TDateTime end = kvFields::ReadAsDateTime(command->Field("OrdEndDate"));
        // The flag lives as long as this transaction only.
        session->DBSetLocalVariable("Maintenance", Variant(true));
        // The same command is given new text after the old values have been read; its ID parameter
        // is therefore written again. The returning clause yields a row only when an order was
        // updated.
        command->SetSQLText("update \"Orders\" set \"OrdEndDate\" = ?OrdEndDate where \"OrdID\" = ?ID returning "
                            "\"OrdID\"");
        if (end != 0)
            command->Param("OrdEndDate")->Clear();
        else
            kvFields::WriteAsDateTime(command->Param("OrdEndDate"), rtl::Now());
        kvFields::WriteAsInt64(command->Param("ID"), id);
        flipped = command->Execute(true) && !command->Done();
    });
    return flipped;
}

bool TCustomOrdersForm::ActivateOrderClick() {
    TordAgent* agent = ordClasses::ordAgent();
    // The right is asked again here: the link is not the only way in.
    if (agent == nullptr || ID() == 0 || JurIsLocked() || !IsAllow("ActivateOrder")) return false;
    if (!prmEngines::MsgYes(ordDBForms::MsgActivateOrder)) return false;
    try {
        // An answer of 0 from the agent means nothing was activated, so the order is not read
        // again.
        if (agent->ActivateOrder(ID()) == 0) return false;
    } catch (const std::exception& e) {
        (void)prmEngines::MsgError(std::string(e.what()));
        return false;
    }
    GoToID(iwCurrent);
    return true;
}

Int64 TCustomOrdersForm::DeleteOrderBillsClick() {
    TordAgent* agent = ordClasses::ordAgent();
    // The refusals answer -1, since 0 is a valid result: the removal ran and found no bills. The
    // order is read again in that case too.
    if (agent == nullptr || ID() == 0 || JurIsLocked() || !IsAllow("DeleteOrderBills")) return -1;
    if (!prmEngines::MsgYes(ordDBForms::MsgDeleteOrderBills)) return -1;
    Int64 removed = 0;
    try {
        removed = agent->DeleteOrderBills(ID());
    } catch (const std::exception& e) {
        (void)prmEngines::MsgError(std::string(e.what()));
        return -1;
    }
    GoToID(iwCurrent);
    return removed;
}

void TCustomOrdersForm::ordESignClick(TObject* /*Sender*/) {
    TordAgent* agent = ordClasses::ordAgent();
    if (agent == nullptr || ID() == 0 || JurIsLocked()) return;
    // The hash is asked of the agent at the moment of signing and comes from the saved order, not
    // from values typed on the form.
    ProcessESign("OrdESign", agent->LookupOrdEsignHash(ID()));
}

// The base clears a bill, but this form is identified by an order, so the order's id is first
// translated into the id of the bill that carries the form's kind and refers to it. An order
// without such a bill passes 0 on to the base.
void TCustomOrdersForm::DoClearance(Int64 vID) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || vID == 0 || Muniment() == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"BilID\" from \"Bills\" where \"BilMuniment\" = ?Kind and \"BilRefID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("Kind"), Muniment());
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    Int64 bill = 0;
    if (command->Execute(true) && !command->Done()) bill = kvFields::ReadAsInt64(command->Field("BilID"));
    // The query is released before the inherited clearance starts its own work.
    command.reset();
    TordMunimentForm::DoClearance(bill);
}
