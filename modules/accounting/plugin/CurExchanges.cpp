/*
 * Holds two screens for currency exchange: a desk that lists exchanges with their balances, and a
 * voucher that edits one exchange. The desk takes its kind from the parameters, loads the
 * currencies at start-up, builds a buy and a sale link from them, and refreshes the balances after
 * a reload or a saved change. The voucher keeps two sides equal in local value, where local value
 * is amount times rate. Editing one of the four numbers recomputes another, and the validators
 * require both sides to be complete and above zero.
 */
#include "modules/accounting/plugin/CurExchanges.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/plugin/vqaVoucherScreens.h"

#include "modules/accounting/dialogs/EditCurExhange.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/agent/vqaClassesCurDiff.h"
#include "modules/accounting/dialogs/vqaEditCurExchanges.h"

#include "modules/documents/vqrClasses.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeElements.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include <cmath>
#include <initializer_list>

using prmLangs::_;

// The value passes through Currency and back, so the result keeps no more decimals than that type
// holds.
double CurExchanges::Round4(double vValue) {
    return Currency(vValue).ToDouble();
}

// ============================================================================
// The exchange desk
// ============================================================================

TCurExchangeForm::TCurExchangeForm()
    : FCurExchangesGrid(rtl::New<TvqaCurExchangesGrid>()), CurExchangesGrid(*FCurExchangesGrid) {
    SetName("CurExchangeForm");
    SetCaption(_(std::string(CurExchanges::DeskCaption)));
    SetClientSize(980, 560);
    if (Application()) SetBiDiMode(Application()->BiDiMode());
    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(80);
    FilterEdit.SetLabelText("تصفيه");
    FilterEdit.SetBounds(0, 0, 980, 24);
    FilterEdit.SetAlign(alTop);
    // A new filter text reloads the grid, and Reload also refreshes the balances.
    FilterEdit.OnHitChange = [this] { Reload(); };
    LabelControl.SetName("LabelControl");
    LabelControl.SetParent(this);
    LabelControl.SetItemHeight(24);
    LabelControl.SetItemWidth(240);
    LabelControl.SetDrawCells(true);
    LabelControl.SetBounds(0, 456, 980, 104);
    LabelControl.SetAlign(alBottom);
    CurExchangesGrid.SetName("CurExchangesGrid");
    CurExchangesGrid.SetParent(this);
    CurExchangesGrid.SetAlign(alClient);
    CurExchangesGrid.OnDblClick = [this] { UpdateBalances(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TCurExchangeForm::~TCurExchangeForm() {
    BeforeDestruction();
    // DoParamsChanged queues the opening of the editor under this form; a call still waiting is
    // dropped when the desk goes away.
    TThread::RemoveQueuedEvents(this);
    FilterEdit.OnHitChange = nullptr;
    CurExchangesGrid.OnDblClick = nullptr;
    vqaPlace::Detach({&FilterEdit, &LabelControl, &CurExchangesGrid});
}

// The kind is looked up by its ID on each call and not kept, so callers have to expect nullptr:
// there may be no session, no such kind, or a kind of another class.
TCurExchangeMuniment* TCurExchangeForm::MunItem() {
    TvqeSession* session = GetSession();
    return session != nullptr ? dynamic_cast<TCurExchangeMuniment*>(session->Muniments().Find(FMuniment)) : nullptr;
}

// The kind's default currency comes first, then the agent's base currency. A result of 0 means
// neither was found.
Integer TCurExchangeForm::DefCurID() {
    TCurExchangeMuniment* kind = MunItem();
    if (kind != nullptr) return kind->DefCurID();
    TAccAgent* agent = vqaClasses::AccAgent();
    return agent != nullptr ? agent->BaseCur().ID : 0;
}

bool TCurExchangeForm::Allowed(const char* vRight) {
    TvqeSession* session = GetSession();
    // The session is tested first, so without one every right is refused and IsAllow is not asked.
    return session != nullptr && IsAllow(vRight);
}

void TCurExchangeForm::DoParamsChanged() {
    TvqrForm::DoParamsChanged();
    if (!Params()) return;
    // The kind and seed name go to the grid before the ID is examined, because they are needed
    // even when no exchange is to be opened.
    FMuniment = prmClasses::ParamAsInteger(Params()->ItemOfName("Muniment"));
    CurExchangesGrid.SetMuniment(FMuniment);
    CurExchangesGrid.SetSeedName(prmClasses::ParamAsString(Params()->ItemOfName("SeedName")));
    const Int64 id = prmClasses::ParamAsInt64(Params()->ItemOfName("ID"));
    TvqeSession* session = GetSession();
    // An ID of 0 means the desk was opened without a particular exchange; without a session or
    // transaction its UID cannot be read.
    if (id == 0 || session == nullptr || session->Transaction() == nullptr) return;
    std::string uid;
    std::unique_ptr<TkvcSQLCommand> command =
        session->Transaction()->CreateCommand("select \"CexgUID\" from \"CurExchanges\" where \"CexgID\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), id);
    // The UID stays empty if the query fails, finds no row or the row holds no UID, and then no
    // editor opens.
    if (command->Execute(true) && !command->Done()) uid = kvFields::ReadAsString(command->Fields()->Items(0));
    // The command is released before the editor is queued, so it does not stay open on the
    // session's transaction.
    command.reset();
    if (uid.empty()) return;
    // The editor opens after the desk has shown.
    const std::string seed = CurExchangesGrid.SeedName();
    // The UID and seed name are captured by value because the call runs after this method has
    // returned and its locals are gone.
    TThread::Queue(this, [uid, seed] { (void)EditCurExhange::DoEditCurExchange(uid, seed); });
}

void TCurExchangeForm::DoStartUp() {
    TvqrForm::DoStartUp();
    // The order matters: DoBuildLinks makes its buy and sale links from FCurArr, and
    // UpdateBalances passes the same array to the balance lookup. Clearing it first keeps a second
    // start-up from adding to old entries.
    FCurArr.clear();
    if (TAccAgent* agent = vqaClasses::AccAgent()) agent->InitCurrencies(FCurArr);
    BuildLinks();
    Reload();
}

void TCurExchangeForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqrForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    // The base may already have registered these three, so each is created only if it is absent.
    // The desk's own privileges below are added without that test.
    for (const char* name : {"Insert", "Update", "Delete"})
        if (vPrivileges->Find(name) == nullptr) TPrivilege::Create(vPrivileges, name);
    for (const char* name : CurExchanges::DeskPrivileges)
        TPrivilege::Create(vPrivileges, name);
}

void TCurExchangeForm::DoBuildLinks() {
    TvqrForm::DoBuildLinks();
    const Integer defCur = DefCurID();
    if (Allowed("Insert")) {
        // The sign goes into the link's tag: currency 3 gets tag 3 under the buy label and -3
        // under the sale label, and CurClick reads both the direction and the currency back from
        // it.
        for (const Integer sign : {1, -1}) {
            (void)RegisterToolLabel(sign > 0 ? "accounts->msgBuy" : "accounts->msgSale");
            for (Integer cur = 1; cur < FCurArr.Count(); ++cur) {
                const TCurInf& currency = FCurArr[static_cast<size_t>(cur)];
                // Empty entries and the default currency are skipped: the first would give a tag
                // of 0 without a direction, the second an exchange of a currency with itself.
                if (currency.ID == 0 || currency.ID == defCur) continue;
                (void)RegisterToolLink(
                    currency.Name + "{$t-}", [this](TToolLink* vLink) { CurClick(vLink->Tag()); },
                    Int64(sign) * currency.ID);
            }
        }
    }
    (void)RegisterToolLabel("accounts->msgTools");
    (void)RegisterToolLink("accounts->msgRefresh", [this](TToolLink*) { RefreshClick(); });
    if (Allowed("Update")) (void)RegisterToolLink("accounts->msgEdit", [this](TToolLink*) { EditClick(); });
    if (Allowed("Delete")) (void)RegisterToolLink("accounts->msgDelete", [this](TToolLink*) { DeleteClick(); });
    TvqeSession* session = GetSession();
    // This link depends on the session's right to "CurrenciesCard" and not on one of the desk's
    // own rights, since it opens the rates dialog.
    if (session != nullptr && session->IsAllow(std::string("CurrenciesCard")))
        (void)RegisterToolLink("accounts->msgCurExchange", [this](TToolLink*) { CurExchangesClick(); });
    (void)RegisterToolLink("accounts->msgPreview", [this](TToolLink*) { ShowReport(); });
    (void)RegisterToolLink("accounts->msgVoucher", [this](TToolLink*) { ViewVouchersClick(); });
}

// Undoes the tag made in DoBuildLinks. With default currency 1, tag 3 calls NewCurExchange(1, 3,
// 1) and tag -3 calls NewCurExchange(-1, 1, 3), so the two currencies change places with the
// direction. The balances are refreshed only if the exchange was saved.
void TCurExchangeForm::CurClick(Int64 vTag) {
    const Integer defCur = DefCurID();
    const Integer cur = static_cast<Integer>(vTag > 0 ? vTag : -vTag);
    const bool saved =
        vTag > 0 ? CurExchangesGrid.NewCurExchange(1, cur, defCur) : CurExchangesGrid.NewCurExchange(-1, defCur, cur);
    if (saved) UpdateBalances();
}

void TCurExchangeForm::NewClick() {
    if (CurExchangesGrid.NewCurExchange()) UpdateBalances();
}

void TCurExchangeForm::EditClick() {
    if (CurExchangesGrid.EditCurrent()) UpdateBalances();
}

void TCurExchangeForm::DeleteClick() {
    if (CurExchangesGrid.DeleteCurrent()) UpdateBalances();
}

void TCurExchangeForm::RefreshClick() {
    Reload();
}

void TCurExchangeForm::CurExchangesClick() {
    (void)vqaEditCurExchanges::DoEditCurExchanges();
}

void TCurExchangeForm::ShowReport() {
    const std::string uid = CurExchangesGrid.RowUID(CurExchangesGrid.CurRow());
    // No UID means there is no exchange on the current row, so no report is started. In the call
    // below, names and values are matched by position and must stay in the same order.
    if (uid.empty()) return;
    (void)prmEngines::SeedList()->Execute("repCurExchanges", {"CexgUID", "Run", "_IsInternal"},
                                          {TValue::From(uid), TValue::From(true), TValue::From(true)});
}

void TCurExchangeForm::ViewVouchersClick() {
    CurExchangesGrid.ShowVoucher();
}

void TCurExchangeForm::Reload() {
    // Names and values are matched by position, and the kind's ID is passed as text because the
    // values are strings.
    TManagedParams params({"CexgMuniment", "Text"},
                          std::vector<std::string>{std::to_string(FMuniment), FilterEdit.Text()});
    CurExchangesGrid.Load(params);
    UpdateBalances();
}

void TCurExchangeForm::UpdateBalances() {
    TCurExchangeMuniment* kind = MunItem();
    TAccAgent* agent = vqaClasses::AccAgent();
    TAccCurBalanceArr balances;
    // Without a kind, an agent or an account the array stays empty, and the fill below leaves the
    // panel with no balances instead of those of the previous kind.
    if (kind != nullptr && agent != nullptr && kind->Account() != 0)
        balances = vqaClasses::LookupAccCurBalances(*agent, kind->Account(), FCurArr);
    LabelControl.Fill([&](TLabelItems& Items) {
        // The balances are indexed by currency id; 0 is no currency.
        Integer placed = 0;
        for (size_t cur = 1; cur < balances.size(); ++cur) {
            const TAccCurBalanceRec& balance = balances[cur];
            // Currencies without a hit or with a balance of 0 take no cell.
            if (balance.Hit == 0 || balance.CurBalance.GetValue() == Currency()) continue;
            TLabelItem* item = Items.CreateMoney(balance.CurName + "{$t-}", balance.CurBalance.GetValue());
            // Items run down four rows and then start a new column: the first to fourth go to rows
            // 0 to 3 and the fifth to row 0 again. Counting placed items and not currencies avoids
            // gaps. Four rows of 24 take 96 of the panel's 104 units.
            if (item != nullptr) item->SetRow(placed % 4);
            ++placed;
        }
    });
}

// ============================================================================
// The exchange voucher
// ============================================================================

TVouCurExchangeForm::TVouCurExchangeForm() {
    // Tells the base which fields of the view hold the journal, session and kind of the voucher.
    FJournalField = "VouJournal";
    FSessionField = "VouSession";
    FMunimentField = "VouMuniment";
    vqaVoucherScreens::Frame(*this, "VouCurExchangeForm", _(std::string(CurExchanges::DeskCaption)));
    SetClientSize(vqaPlace::ColumnWidth * 2 + 40, 260);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "VouDate", "التاريخ", 0, 0);
    vqaPlace::Labelled(BranchEdit, this, "BranchEdit", "VouBranch", "الفرع", 1, 0);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", "VouDoc", "الوثيقة", 0, 1);
    vqaPlace::Labelled(SubAccountEdit, this, "SubAccountEdit", "VouSubAccount", "الثانوي", 1, 1);
    vqaPlace::Labelled(FromAccEdit, this, "FromAccEdit", "FromAccount", "الحساب", 0, 3);
    vqaPlace::Labelled(FromCurEdit, this, "FromCurEdit", "FromCur", "العملة", 0, 4);
    vqaPlace::Labelled(FromEquEdit, this, "FromEquEdit", "FromEqu", "التحويل", 0, 5);
    vqaPlace::Labelled(FromValueEdit, this, "FromValueEdit", "FromValue", "القيمة", 0, 6);
    vqaPlace::Labelled(ToAccEdit, this, "ToAccEdit", "ToAccount", "الحساب", 1, 3);
    vqaPlace::Labelled(ToCurEdit, this, "ToCurEdit", "ToCur", "العملة", 1, 4);
    vqaPlace::Labelled(ToEquEdit, this, "ToEquEdit", "ToEqu", "التحويل", 1, 5);
    vqaPlace::Labelled(ToValueEdit, this, "ToValueEdit", "ToValue", "القيمة", 1, 6);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "VouNote", "ملاحظات", 0, 7, vqaPlace::ColumnWidth * 2 + 16);
    vqaPlace::Labelled(FromLbl, this, "FromLbl", nullptr, "من العملة", 0, 2);
    vqaPlace::Labelled(ToLbl, this, "ToLbl", nullptr, "الى العملة", 1, 2);
    for (TLabel* caption : {&FromLbl, &ToLbl})
        caption->SetCaption(_(caption->Caption()));
    for (TvqaAccountsEdit* edit : {&FromAccEdit, &ToAccEdit})
        edit->SetLeach(lchChilds);
    // Each currency chooser is tied to the rate edit of its own side; crossing them would put one
    // side's rate on the other.
    FromCurEdit.SetEquEdit(&FromEquEdit);
    ToCurEdit.SetEquEdit(&ToEquEdit);
    // The optional digits show a rate with up to ten decimals, so a computed rate such as
    // 0.0006666667 does not appear as 0.
    for (TvqeDBNumberEdit* edit : {&FromEquEdit, &ToEquEdit})
        edit->SetTextFormat("0.##########");
    FromValueEdit.OnChange = [this] { FromValueEditChange(); };
    FromEquEdit.OnChange = [this] { FromEquEditChange(); };
    ToValueEdit.OnChange = [this] { ToValueEditChange(); };
    ToEquEdit.OnChange = [this] { ToEquEditChange(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TVouCurExchangeForm::~TVouCurExchangeForm() {
    BeforeDestruction();
    // The handlers capture this and write to the other number edits, so they are cleared before
    // the controls are detached.
    for (TvqeDBNumberEdit* edit : {&FromValueEdit, &FromEquEdit, &ToValueEdit, &ToEquEdit})
        edit->OnChange = nullptr;
    vqaPlace::Detach({&FromLbl, &ToLbl, &BranchEdit, &SubAccountEdit, &DateEdit, &DocEdit, &NoteEdit, &FromAccEdit,
                      &FromCurEdit, &FromEquEdit, &FromValueEdit, &ToAccEdit, &ToCurEdit, &ToEquEdit, &ToValueEdit});
}

TVouCurExchangeMuniment* TVouCurExchangeForm::VouCexMunItem() {
    return dynamic_cast<TVouCurExchangeMuniment*>(MunItem());
}

// Local value of the side given away: 100 at a rate of 1500 is 150000. ToLocal does the same for
// the other side, and the change handlers bring the two together.
double TVouCurExchangeForm::FromLocal() const {
    return FromValueEdit.AsDouble() * FromEquEdit.AsDouble();
}

double TVouCurExchangeForm::ToLocal() const {
    return ToValueEdit.AsDouble() * ToEquEdit.AsDouble();
}

// Amounts are rounded to Currency, while SetRate below stores the full double. Rounding a rate the
// same way would shift the local value when it is multiplied by a large amount.
void TVouCurExchangeForm::SetValue(TvqeDBNumberEdit& vEdit, double vValue) {
    vEdit.SetAsCurrency(Currency(vValue));
}

void TVouCurExchangeForm::SetRate(TvqeDBNumberEdit& vEdit, double vRate) {
    vEdit.SetAsDouble(vRate);
}

void TVouCurExchangeForm::FromValueEditChange() {
    // The four handlers write to each other's edits, and each write can raise another change.
    // BeginLoadingData is the gate: a handler it refuses returns without writing and without
    // calling EndLoadingData, so each successful begin has one end.
    if (!BeginLoadingData()) return;
    const double toEqu = ToEquEdit.AsDouble();
    // The from side stays fixed and the to amount follows: 100 at 1500 against a to rate of 1250
    // gives 150000 / 1250 = 120. A to rate of 0 leaves the amount alone, as there is nothing to
    // divide by.
    if (toEqu != 0) SetValue(ToValueEdit, FromLocal() / toEqu);
    (void)EndLoadingData();
}

void TVouCurExchangeForm::ToEquEditChange() {
    // A new to rate needs the same calculation as a new from amount: the from side holds and the
    // to amount is derived again.
    FromValueEditChange();
}

// With 100 against 120 at 1250, raising the from rate from 1500 to 1560 makes the from side
// 156000, and the to rate becomes 156000 / 120 = 1300. A to rate of exactly 1 is kept, and the to
// amount becomes 156000 instead. If either side is still 0, nothing is derived.
void TVouCurExchangeForm::FromEquEditChange() {
    if (!BeginLoadingData()) return;
    const double from = FromLocal();
    const double to = ToValueEdit.AsDouble();
    if (from != 0 && to != 0) {
        if (ToEquEdit.AsDouble() != 1)
            SetRate(ToEquEdit, from / to);
        else
            SetValue(ToValueEdit, from);
    }
    (void)EndLoadingData();
}

// The typed to amount is kept and the first rate that is not 1 absorbs the change, the to rate
// before the from rate. If both rates are 1, the from amount takes the to amount.
void TVouCurExchangeForm::ToValueEditChange() {
    if (!BeginLoadingData()) return;
    const double from = FromLocal();
    const double to = ToValueEdit.AsDouble();
    // A nonzero from also means FromValueEdit is not 0, which the division by it further down
    // relies on.
    if (from != 0 && to != 0) {
        // With 100 at 1500 against a to rate of 1250, typing 125 makes the to rate 150000 / 125 =
        // 1200. With a to rate of 1, typing 151000 makes the from rate 151000 / 100 = 1510.
        if (ToEquEdit.AsDouble() != 1)
            SetRate(ToEquEdit, from / to);
        else if (FromEquEdit.AsDouble() != 1)
            SetRate(FromEquEdit, ToLocal() / FromValueEdit.AsDouble());
        else
            SetValue(FromValueEdit, ToLocal());
    }
    (void)EndLoadingData();
}

void TVouCurExchangeForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqaMunimentForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    for (const char* name : CurExchanges::VoucherPrivileges)
        TPrivilege::Create(vPrivileges, name);
    // The import wizards add their privileges to the same list, after the voucher's own.
    vqrImportWizards().EnumPrivileges(vSeedItem, vPrivileges);
}

void TVouCurExchangeForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqaMunimentForm::DoDBStateChanged(OldState, NewState);
    // Only a new voucher gets today's server date and the kind's branch; in other states this
    // would overwrite what was loaded.
    if (NewState != dbsNew) return;
    DateEdit.LoadServerDate();
    if (TVouCurExchangeMuniment* kind = VouCexMunItem()) vqaVoucherScreens::SetElement(BranchEdit, kind->Branch());
}

void TVouCurExchangeForm::InitDBInfo(TprmDBInfo& Info) {
    TvqaMunimentForm::InitDBInfo(Info);
    // The form works on a view that shows both sides of the exchange as one row, with the From and
    // To fields side by side, under the voucher's ID.
    Info.TableName = "viewVouCurExchange";
    Info.IDField = "VouID";
    Info.DefaultControl = &FromAccEdit;
}

void TVouCurExchangeForm::DoLoadID(Int64 vID) {
    TvqaMunimentForm::DoLoadID(vID);
}

TSQLText TVouCurExchangeForm::MakeSelectSQL(const TSQLGather& Gather) {
    TSQLGather gather = Gather;
    // VouCreateDate has no edit on the form, so it is added to the selected fields by hand;
    // DoReadCustomData looks for it in the result. The gather is copied first because the one
    // passed in is const.
    gather.RegisterField(TSQLName("VouCreateDate"));
    return TvqaMunimentForm::MakeSelectSQL(gather);
}

void TVouCurExchangeForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TvqaMunimentForm::DoReadCustomData(vID, Command);
    // Reset before reading, so a record without a creation date does not keep the date of the one
    // loaded before it.
    FVouCreateDate = TDateTime();
    vqeElements::ReadField(Command.Fields()->Find("VouCreateDate"), FVouCreateDate);
}

void TVouCurExchangeForm::InitPostValidators() {
    TvqaMunimentForm::InitPostValidators();
    // The first argument is the failing condition, so true means an error. The message is
    // translated here, and the control tells the user which field to correct.
    const auto check = [](bool vFails, std::string_view vMsg, TWinControl* vControl) {
        TprmValidateItem::Create(vFails, _(std::string(vMsg)), vkError, vControl);
    };
    check(DateEdit.AsDate().Value == 0, CurExchanges::MsgNoDate, &DateEdit);
    check(FromAccEdit.Data() == 0, CurExchanges::MsgNoAccount, &FromAccEdit);
    check(FromCurEdit.Data() == 0, CurExchanges::MsgNoCur, &FromCurEdit);
    check(FromEquEdit.AsDouble() == 0, CurExchanges::MsgNoEqu, &FromEquEdit);
    // Amounts are compared as Currency, the type they are stored in, so one too small for it
    // counts as 0. Rates are compared as doubles.
    check(FromValueEdit.AsCurrency() == Currency(), CurExchanges::MsgNoValue, &FromValueEdit);
    check(ToAccEdit.Data() == 0, CurExchanges::MsgNoAccount, &ToAccEdit);
    check(ToCurEdit.Data() == 0, CurExchanges::MsgNoCur, &ToCurEdit);
    check(ToEquEdit.AsDouble() == 0, CurExchanges::MsgNoEqu, &ToEquEdit);
    check(ToValueEdit.AsCurrency() == Currency(), CurExchanges::MsgNoValue, &ToValueEdit);
    // Below 0 is refused like 0: the database posts values and rates above 0 only.
    check(FromEquEdit.AsDouble() < 0, CurExchanges::MsgNoEqu, &FromEquEdit);
    // The tests for 0 and for below 0 exclude each other, so an edit gets the message once.
    check(FromValueEdit.AsCurrency() < Currency(), CurExchanges::MsgNoValue, &FromValueEdit);
    check(ToEquEdit.AsDouble() < 0, CurExchanges::MsgNoEqu, &ToEquEdit);
    check(ToValueEdit.AsCurrency() < Currency(), CurExchanges::MsgNoValue, &ToValueEdit);
    const TVouCurExchangeMuniment* kind = VouCexMunItem();
    // A branch is required only if the kind uses branches; without a kind this check passes.
    check(kind != nullptr && kind->UseBranch() && BranchEdit.Data() == 0, CurExchanges::MsgNoBranch, &BranchEdit);
}

void TVouCurExchangeForm::DoBuildLinks(TprmDBState State) {
    TvqaMunimentForm::DoBuildLinks(State);
    // The voucher and attachments links are registered in every state, but their last argument is
    // true only while browsing, when the form shows a saved record and not one being edited.
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink(
        "السند", [this](TToolLink*) { ViewVoucherClick(nullptr); }, Int64(0), browsing);
    // Without the "UseArchives" right the archive label is left out together with its link, so no
    // empty heading remains.
    if (IsAllow("UseArchives")) {
        (void)RegisterToolLabel("ارشفة");
        (void)RegisterToolLink(
            "المرفقات", [this](TToolLink*) { AttachmentsClick(nullptr); }, Int64(0), browsing);
    }
}
