// The journal voucher viewer.

#include "modules/accounting/plugin/ViewJurVouchers.h"

#include "modules/accounting/plugin/ViewVouchers.h"
#include "modules/accounting/plugin/vqaPlace.h"

#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqe.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"

#include <algorithm>

namespace {

// Names the placeholder that MakeSelectSQL writes into the statement and UpdateSelectParams looks
// up again; both have to use this constant or the journal is never bound.
constexpr const char* cVjvJournalParam = "VjvJournal";

} // namespace

TViewJurVouchersForm::TViewJurVouchersForm()
    : FVouItemsGrid(rtl::New<TvqaVouItemsGrid>()), VouItemsGrid(*FVouItemsGrid) {
    vqaVoucherScreens::Frame(*this, "ViewJurVouchersForm", std::string(ViewJurVouchers::Caption));
    ViewVouchers::PlaceHeader(this, Header, AccEdit, AccDealerEdit, BranchEdit);
    vqaPlace::Labelled(BatchEdit, this, "BatchEdit", "VouBatch", "الوجبه", 1, 2);
    InfoControl.SetName("InfoControl");
    InfoControl.SetParent(this);
    InfoControl.SetCaption("معلومات");
    InfoControl.SetBounds(640, 8, 250, 120);
    vqaVoucherScreens::PlaceGrid(*this, VouItemsGrid);
    VouItemsGrid.SetSolid(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SetItemsGrid(&VouItemsGrid);
}

// The lookups, info panel and grid are members that go before the base form does, so they are
// detached here while still alive.
TViewJurVouchersForm::~TViewJurVouchersForm() {
    BeforeDestruction();
    Header.Detach();
    vqaPlace::Detach({&AccEdit, &AccDealerEdit, &BranchEdit, &BatchEdit, &InfoControl, &VouItemsGrid});
}

// Reads the journal from the parameters, with 0 standing for no parameters. FJournal then drives
// the voucher list, the ID filter and the select, so it has to be set before LoadVouchers is
// posted.
void TViewJurVouchersForm::DoParamsChanged() {
    TvqaVouchersForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams>& params = Params();
    FJournal = params ? prmClasses::ParamAsInt64(params->ItemOfName("Journal")) : 0;
    TvqeSession* session = ERPSession();
    FJurIDs = session != nullptr && FJournal != 0 ? session->LookupJurIDs(FJournal) : std::string();
    // The journal's vouchers are loaded here, not by the data form's first load.
    if (params) params->GetParam("CustomLoading")->SetAsBoolean(true);
}

void TViewJurVouchersForm::DoParamsUpdated() {
    TvqaVouchersForm::DoParamsUpdated();
    // Once the data form is ready, as its own first load would run.
    PostCall([this] { LoadVouchers(); });
}

// Lists the journal's vouchers in ascending ID order and picks the one to show. With vouchers 31,
// 32 and 35, an asked ID of 32 shows 32; an asked 99 shows 31 and the ID parameter is rewritten to
// 31; with no ID asked, 31 is shown and the parameter is left alone.
void TViewJurVouchersForm::LoadVouchers() {
    FVouchers.clear();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction != nullptr && FJournal != 0) {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select \"VouID\" from \"Vouchers\" where \"VouJournal\" = " + std::to_string(FJournal) +
            " order by \"VouID\"");
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            FVouchers.push_back(kvFields::ReadAsInt64(command->Fields()->Items(0)));
    }
    // Also reached when there is no transaction or no journal, since the list was cleared first.
    // No voucher will be loaded, so DoLoadID will not build the links and they are built here.
    if (FVouchers.empty()) {
        BuildLinks(DBState());
        return;
    }
    const std::shared_ptr<IMiscParams>& params = Params();
    const Int64 asked = params ? prmClasses::ParamAsInt64(params->ItemOfName("ID")) : 0;
    const bool known = std::find(FVouchers.begin(), FVouchers.end(), asked) != FVouchers.end();
    const Int64 shown = known ? asked : FVouchers.front();
    // The start-up then finds the voucher it names shown.
    if (params && !known && asked != 0) params->GetParam("ID")->SetAsInt64(shown);
    ShowVoucher(shown);
}

// A different ID goes through SetID. For the ID already shown the record is read again and, if
// that succeeds, DoLoadID is called directly to refresh the info panel and the links;
// HoldVoucherClick relies on this path.
void TViewJurVouchersForm::ShowVoucher(Int64 vID) {
    if (vID == 0) return;
    if (vID != ID()) return SetID(vID);
    // The one shown is read again.
    if (LoadID(vID)) DoLoadID(vID);
}

// Keeps the search for IDs inside the journal, matching the condition MakeSelectSQL puts on the
// record itself.
void TViewJurVouchersForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TvqaVouchersForm::DoGatherIDSQL(Gather, Way);
    Gather.FilterNumber(TSQLName("VouJournal"), FJournal, "=");
}

TSQLText TViewJurVouchersForm::MakeSelectSQL(const TSQLGather& Gather) {
    // The gather arrives const, so the journal condition is added to a copy and the caller's
    // gather stays unchanged.
    TSQLGather gather = Gather;
    gather.FilterCustom(TSQLText::Trusted(std::string("\"VouJournal\" = ?") + cVjvJournalParam));
    return TvqaVouchersForm::MakeSelectSQL(gather);
}

void TViewJurVouchersForm::UpdateSelectParams(TkvcSQLCommand& Command) {
    TvqaVouchersForm::UpdateSelectParams(Command);
    if (TkvcParam* param = Command.Param(cVjvJournalParam)) kvFields::WriteAsInt64(param, FJournal);
}

// DoReadCustomData looks these two columns up by name, so both lists must be changed together; a
// column left out here would be read there as 0.
void TViewJurVouchersForm::DoGatherSQL(TSQLGather& Gather) {
    TvqaVouchersForm::DoGatherSQL(Gather);
    for (const char* field : {"VouRefID", "VouMuniment"})
        Gather.RegisterField(TSQLName(field));
}

// Both values are overwritten on each read, with 0 for a missing field, so the kind and reference
// of the voucher shown before cannot linger. A kind of 0 also keeps the reference link from being
// built.
void TViewJurVouchersForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TvqaVouchersForm::DoReadCustomData(vID, Command);
    TkvcField* kind = Command.Fields()->Find("VouMuniment");
    TkvcField* ref = Command.Fields()->Find("VouRefID");
    FVouMuniment = kind != nullptr ? kvFields::ReadAsInteger(kind) : 0;
    FVouRefID = ref != nullptr ? kvFields::ReadAsInt64(ref) : 0;
}

void TViewJurVouchersForm::DoUpdateSecurity(TPrivileges* vPrivileges) {
    TvqaVouchersForm::DoUpdateSecurity(vPrivileges);
    // Set after the base has applied the privileges, so the grid ends read-only whatever rights
    // the user has.
    VouItemsGrid.SetReadOnly(true);
}

// The base load comes first because the info panel and the links take their content from the
// voucher just loaded, including which voucher link is coloured as shown.
void TViewJurVouchersForm::DoLoadID(Int64 vID) {
    TvqaVouchersForm::DoLoadID(vID);
    UpdateInfo();
    BuildLinks(DBState());
}

void TViewJurVouchersForm::UpdateInfo() {
    const vqaVoucherScreens::TVoucherFacts facts = vqaVoucherScreens::FactsOf(*this);
    const Int64 journal = FJournal;
    // The facts are captured by reference, so the callback is meant to run within Fill and must
    // not be kept beyond this method.
    InfoControl.Fill([&facts, journal](TLabelItems& Items) {
        Items.CreateLabel(prmLangs::_("UserName"), facts.UserName);
        Items.CreateLabel(prmLangs::_("JurMunNumber"), facts.MunNumber);
        Items.CreateLabel(prmLangs::_("CreateDate"), vqaVoucherScreens::CreateDateText(facts.CreateDate), clNone,
                          vqaVoucherScreens::CreateDateColor);
        Items.CreateLabel(prmLangs::_("Hold"), facts.HoldText, clNone, facts.HoldColor);
        Items.CreateLabel(prmLangs::_("Journal"), std::to_string(journal));
        Items.CreateCaption(facts.Stage);
    });
}

void TViewJurVouchersForm::DoBuildLinks(TprmDBState /*State*/) {
    // The journal's own links replace the voucher screen's.
    FVoucherLinks.clear();
    // The hold and reference links below are conditional, so both pointers are reset first; for a
    // user who is not an administrator FHoldLink stays null.
    FHoldLink = nullptr;
    FRefLink = nullptr;
    (void)RegisterToolLabel("سندات");
    for (const Int64 voucher : FVouchers) {
        // The click is posted rather than run at once because showing a voucher rebuilds these
        // links, including the one being clicked. With 32 on screen, the link of 32 gets
        // ShownColor and the others clNone.
        TToolLink* link = RegisterToolLink(
            std::to_string(voucher) + "{$t-}",
            [this, voucher](TToolLink*) { PostCall([this, voucher] { ShowVoucher(voucher); }); }, voucher, true, {}, {},
            voucher == ID() ? ViewJurVouchers::ShownColor : clNone);
        FVoucherLinks.push_back(link);
    }
    TvqeSession* session = ERPSession();
    const TUserItem* user = session != nullptr ? session->LoginUser() : nullptr;
    if (user != nullptr && user->IsAdmin) {
        (void)RegisterToolLabel("ادوات");
        // Caption and colour are taken from the hold state at build time, so a change of state
        // shows once the links are rebuilt.
        FHoldLink = RegisterToolLink(
            prmLangs::_(VouIsHoldStr()) + "{$t-}", [this](TToolLink*) { HoldVoucherClick(); }, Int64(0), true, {}, {},
            VouIsHoldColor());
    }
    (void)RegisterToolLabel("روابط");
    if (session != nullptr && FVouMuniment != 0)
        FRefLink = RegisterToolLink(
            session->Muniments().GetMunName(FVouMuniment) + "{$t-}", [this](TToolLink*) { ShowRefClick(); }, Int64(0),
            true);
    if (IsAllow("UseArchives")) {
        (void)RegisterToolLabel("ارشفة");
        (void)RegisterToolLink(
            "المرفقات", [this](TToolLink*) { AttachmentsClick(nullptr); }, Int64(0), true);
    }
}

void TViewJurVouchersForm::HoldVoucherClick() {
    if (ID() == 0) return;
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) return;
    // The target state is the opposite of the present one, and the question names the target: a
    // voucher not on hold asks about holding it. Declining leaves the voucher untouched.
    const bool hold = !VouIsHold();
    if (!prmEngines::MsgOk("تغير الحالة الى", "[ %s ]", {prmLangs::_(vqe::HoldStr(hold))})) return;
    vqaClasses::HoldVoucher(*agent, ID(), hold);
    // Reading the same voucher again brings the new state into the info panel and the hold link.
    ShowVoucher(ID());
}

// Uses the kind and reference kept by DoReadCustomData, so it refers to the voucher last read.
void TViewJurVouchersForm::ShowRefClick() {
    ViewVouchers::ShowRef(FVouMuniment, FVouRefID, ID());
}
