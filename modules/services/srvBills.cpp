/*
 * Edits one service bill: header edits bound to the bill's row, a grid of descriptors and a grid
 * of expenses. Amounts flow from whichever edit or descriptor changed through QntEditChange or
 * srvDescriptorsGridCellChanged into the other edits, and then through UpdateExpense into the
 * expense grid. The loading flag, taken with BeginLoadingData, stops the edits set on the way from
 * starting the calculation again. FSrvInfo holds the chosen service's formulas, direction and
 * accounts, and must match ServicesEdit whenever the bill is checked or saved. A save writes the
 * voucher, may pay a new bill, and prints that payment only after the post.
 */
#include "modules/services/srvBills.h"

#include "modules/services/srvClassesWriter.h"

#include "modules/accounting/dialogs/PayUtils.h"
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/accounting/grids/vqaGridsPayGroups.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEnginesFormulas.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/toolkit/tkForms.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

// Three columns fit: the third starts at 8 + 2 * (250 + 12) = 532 and ends at 782.
constexpr Integer cSrvBillsWidth = 791;
constexpr Integer cSrvBillsHeight = 493;
constexpr Integer cSrvBillsLeft = 8;
constexpr Integer cSrvBillsTop = 8;
constexpr Integer cSrvBillsRow = 28;
constexpr Integer cSrvBillsColumn = 250;
constexpr Integer cSrvBillsGap = 12;
constexpr Integer cSrvBillsLabel = 100;
constexpr Integer cSrvBillsHeaderRows = 7;
constexpr Integer cSrvBillsStatus = 20;
constexpr Integer cSrvBillsDescriptorsWidth = 280;

// vControl named vName on vParent at row vRow of column vColumn (vSpan
// columns wide), labelled vLabel and bound to vField.
template <class TControl>
void SrvBillsPlace(TControl& vControl, TWinControl* vParent, const char* vName, const char* vField,
                   const char* vLabel, Integer vColumn, Integer vRow, Integer vSpan = 1) {
    // The kind of binding is chosen at compile time from the setters the control has. A control
    // with neither setter still compiles and vField is ignored, so a new edit type has to offer
    // one of them to be bound. A null vField leaves the control unbound, as for the number edit.
    vControl.SetName(vName);
    vControl.SetParent(vParent);
    // A look-up edit binds its id, a value edit its text.
    if constexpr (requires { vControl.SetFieldData(std::string()); }) {
        if (vField != nullptr) vControl.SetFieldData(vField);
    } else if constexpr (requires { vControl.SetFieldText(std::string()); }) {
        if (vField != nullptr) vControl.SetFieldText(vField);
    }
    vControl.SetLabelStyle(elsLabel);
    vControl.SetLabelWidth(cSrvBillsLabel);
    vControl.SetLabelText(vLabel);
    // A span also covers the gaps between its columns: three columns give 250 * 3 + 12 * 2 = 774.
    vControl.SetBounds(cSrvBillsLeft + vColumn * (cSrvBillsColumn + cSrvBillsGap), cSrvBillsTop + cSrvBillsRow * vRow,
                       cSrvBillsColumn * vSpan + cSrvBillsGap * (vSpan - 1), 24);
}

// vValue x vScale / vDivisor, rounded once to four decimals (halves to
// even); the caller keeps the divisor from 0.
Currency SrvBillsRatio(Currency vValue, Currency vDivisor, int64_t vScale) {
    // Both raw values carry the scale, which cancels in the division, so the result is scaled once
    // more. A discount of 5 on 200 with vScale 100 is 50000 * 10000 * 100 / 2000000 = 25000 raw,
    // or 2.5. The product is formed in 128 bits because it can outgrow 64 long before the quotient
    // does.
    return Currency::FromRaw(static_cast<int64_t>(
        rtl::DivideRoundingToEven(static_cast<__int128>(vValue.Raw()) * Currency::Scale * vScale, vDivisor.Raw())));
}

// For callers that cannot go on without the agent: it throws and never returns null, so the result
// is used without a test.
TsrvAgent* SrvBillsAgent() {
    TsrvAgent* agent = srvClasses::srvAgent();
    if (agent == nullptr) throw EprmException("Cannot read the service: the services agent is not open");
    return agent;
}

} // namespace

// The pointers own the grids and the public references are bound to them, so the pointers must be
// initialised first. Handlers are attached at the end, once the controls they read have been set
// up.
TsrvBillsForm::TsrvBillsForm()
    : FDescriptorsGrid(rtl::New<TsrvBillDescriptorsGrid>()), FExpenseGrid(rtl::New<TsrvBillAccExpenseGrid>()),
      srvDescriptorsGrid(*FDescriptorsGrid), srvExpenseGrid(*FExpenseGrid) {
    FJournalField = "SbilJournal";
    FMunimentField = "SbilMuniment";
    SetName("srvBillsForm");
    SetCaption(std::string(srvBills::Caption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SrvBillsPlace(MunNumberEdit, this, "MunNumberEdit", nullptr, "الرقم", 0, 0);
    MunNumberEdit.SetReadOnly(true);
    SrvBillsPlace(DateEdit, this, "DateEdit", "SbilDate", "التاريخ", 1, 0);
    SrvBillsPlace(CurEdit, this, "CurEdit", "SbilCur", "العملة", 2, 0);
    SrvBillsPlace(AccEdit, this, "AccEdit", "SbilAccount", "الحساب", 0, 1);
    SrvBillsPlace(ServicesEdit, this, "ServicesEdit", "SbilService", "الخدمة", 1, 1);
    SrvBillsPlace(EquEdit, this, "EquEdit", "SbilEqu", "التحويل", 2, 1);
    SrvBillsPlace(srvAccEdit, this, "srvAccEdit", "SbilSrvAccount", "حساب الخدمة", 0, 2);
    SrvBillsPlace(SubAccountsEdit, this, "SubAccountsEdit", "SbilSubAccount", "الثانوي", 1, 2);
    SrvBillsPlace(DealerEdit, this, "DealerEdit", "SbilAccDealer", "المندوب", 2, 2);
    SrvBillsPlace(QntEdit, this, "QntEdit", "SbilQnt", "الكمية", 0, 3);
    SrvBillsPlace(PriceEdit, this, "PriceEdit", "SbilPrice", "السعر", 1, 3);
    SrvBillsPlace(PreTotalEdit, this, "PreTotalEdit", "SbilPreTotal", "المجموع", 2, 3);
    SrvBillsPlace(DiscountRateEdit, this, "DiscountRateEdit", "SbilDiscountRate", "نسبة الحسم", 0, 4);
    SrvBillsPlace(DiscountEdit, this, "DiscountEdit", "SbilDiscount", "الحسم", 1, 4);
    SrvBillsPlace(AccTaxEdit, this, "AccTaxEdit", "SbilAccTax", "حساب الضريبة", 2, 4);
    SrvBillsPlace(TaxRateEdit, this, "TaxRateEdit", "SbilTaxRate", "نسبة الضريبة", 0, 5);
    SrvBillsPlace(TaxEdit, this, "TaxEdit", "SbilTax", "الضريبة", 1, 5);
    SrvBillsPlace(TotalEdit, this, "TotalEdit", "SbilTotal", "الاجمالي", 2, 5);
    SrvBillsPlace(NoteEdit, this, "NoteEdit", "SbilNote", "ملاحظات", 0, 6, 3);
    for (TvqeElementsEdit* edit : std::initializer_list<TvqeElementsEdit*>{&ServicesEdit, &AccEdit, &srvAccEdit,
                                                                            &AccTaxEdit, &SubAccountsEdit, &DealerEdit})
        edit->SetLeach(lchChilds);
    SubAccountsEdit.SetAccountFld("SbilAccount");
    CurEdit.SetEquEdit(&EquEdit);
    // The user does not choose the currency here: a new bill gets the base currency and its rate
    // in DoDBStateChanged.
    for (TprmCustomEdit* edit : std::initializer_list<TprmCustomEdit*>{&CurEdit, &EquEdit}) {
        edit->SetReadOnly(true);
        edit->SetTabStop(false);
    }
    // A result only: it is worked out from the pre-total, tax and discount, and it is missing from
    // the edits whose changes start a calculation.
    TotalEdit.SetReadOnly(true);

    // Seven header rows and a small gap: 8 + 28 * 7 + 4 = 208, leaving the grids 493 - 208 - 20 =
    // 265.
    const Integer gridTop = cSrvBillsTop + cSrvBillsRow * cSrvBillsHeaderRows + 4;
    const Integer gridHeight = cSrvBillsHeight - gridTop - cSrvBillsStatus;
    srvDescriptorsGrid.SetName("srvDescriptorsGrid");
    srvDescriptorsGrid.SetParent(this);
    srvDescriptorsGrid.SetHint(prmLangs::_("الواصفات"));
    srvExpenseGrid.SetName("srvExpenseGrid");
    srvExpenseGrid.SetParent(this);
    srvExpenseGrid.SetHint(prmLangs::_("حسابات المصاريف"));
    for (TprmCustomGrid* grid : std::initializer_list<TprmCustomGrid*>{&srvDescriptorsGrid, &srvExpenseGrid}) {
        grid->SetRows(9999);
        grid->SetRowHeight(21);
        grid->SetShowIndicator(false);
        grid->SetScrollBars(TprmCustomScrollControl::ssNone);
    }
    srvDescriptorsGrid.SetBounds(0, gridTop, cSrvBillsDescriptorsWidth, gridHeight);
    srvExpenseGrid.SetBounds(cSrvBillsDescriptorsWidth + 4, gridTop, cSrvBillsWidth - cSrvBillsDescriptorsWidth - 4,
                             gridHeight);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    TpmrStatusBar::TPanel& first = StatusBar.AddPanel();
    first.Width = 100;
    first.Alignment = taCenter;
    StatusBar.AddPanel().Width = 200;
    StatusBar.SetBounds(0, cSrvBillsHeight - cSrvBillsStatus, cSrvBillsWidth, cSrvBillsStatus);
    StatusBar.SetAlign(alBottom);
    SetClientSize(cSrvBillsWidth, cSrvBillsHeight);

    // One handler serves these edits. Each closure keeps its own edit pointer, which tells
    // QntEditChange which amount was typed and so must not be recalculated.
    for (TvqeDBNumberEdit* edit : std::initializer_list<TvqeDBNumberEdit*>{
             &QntEdit, &PriceEdit, &PreTotalEdit, &TaxRateEdit, &TaxEdit, &DiscountRateEdit, &DiscountEdit})
        edit->OnChange = [this, edit] {
            // What the form reads into an edit or clears is no change of the user's.
            if (!edit->InRead()) QntEditChange(edit);
        };
    ServicesEdit.OnDataChanged = [this] { ServicesEditDataChanged(); };
    srvDescriptorsGrid.OnCellChanged = [this](TprmCustomGrid*, TprmCustomColumn*, TprmGridCell*) {
        srvDescriptorsGridCellChanged();
    };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Handlers go first, as they capture this. The controls are then detached because, as members,
// they are destroyed before the base class part that would otherwise still list them as children.
TsrvBillsForm::~TsrvBillsForm() {
    BeforeDestruction();
    for (TvqeDBNumberEdit* edit : std::initializer_list<TvqeDBNumberEdit*>{
             &QntEdit, &PriceEdit, &PreTotalEdit, &TaxRateEdit, &TaxEdit, &DiscountRateEdit, &DiscountEdit})
        edit->OnChange = nullptr;
    ServicesEdit.OnDataChanged = nullptr;
    srvDescriptorsGrid.OnCellChanged = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{
             &StatusBar,    &srvDescriptorsGrid, &srvExpenseGrid, &ServicesEdit,    &AccEdit,        &DateEdit,
             &NoteEdit,     &CurEdit,            &EquEdit,        &QntEdit,         &MunNumberEdit,  &PriceEdit,
             &PreTotalEdit, &srvAccEdit,         &TaxRateEdit,    &TaxEdit,         &TotalEdit,      &AccTaxEdit,
             &SubAccountsEdit, &DealerEdit,      &DiscountRateEdit, &DiscountEdit})
        control->SetParent(nullptr);
}

// Null when the bill's kind is of another class; both PayInCash and DoBuildLinks test for it.
TSrvBillMuniment* TsrvBillsForm::GetMunItem() {
    return dynamic_cast<TSrvBillMuniment*>(MunItem());
}

// ---------------------------------------------------------------- binding

void TsrvBillsForm::InitDBInfo(TprmDBInfo& Info) {
    TvqaMunimentForm::InitDBInfo(Info);
    Info.TableName = "SrvBills";
    Info.IDField = "SbilID";
    Info.DefaultControl = &AccEdit;
}

void TsrvBillsForm::DoParamsChanged() {
    TvqaMunimentForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams>& params = Params();
    // Without parameters the class is 0, which also clears a class set by earlier ones.
    ServicesEdit.SetSrvClass(params ? prmClasses::ParamAsInteger(params->ItemOfName("SrvClass")) : 0);
}

void TsrvBillsForm::DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqaMunimentForm::DoGatherParams(vParams);
    // Reads the edits, not the stored row, so the values are right for a bill not yet saved; an id
    // is 0 while nothing is chosen.
    vParams->GetParam("SbilAccount")->SetAsInteger(static_cast<Integer>(AccEdit.Data()));
    vParams->GetParam("SbilService")->SetAsInteger(static_cast<Integer>(ServicesEdit.Data()));
}

void TsrvBillsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqaMunimentForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    for (const char* name : srvBills::FieldPrivileges)
        TPrivilege::Create(vPrivileges, name);
}

void TsrvBillsForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqaMunimentForm::DoDBStateChanged(OldState, NewState);
    // Defaults are for a new bill only; in any other state they would overwrite what was read.
    if (NewState != dbsNew) return;
    if (const TAccAgent* accounts = vqaClasses::AccAgent()) {
        CurEdit.SetInfo(accounts->BaseCur());
        EquEdit.SetAsDouble(accounts->BaseCur().Equ);
    }
    DateEdit.LoadServerDate();
    // One unit, so that a price typed first already gives a pre-total.
    QntEdit.SetAsCurrency(Currency(1.0));
}

// The base reads the row into the edits first; the lines after it depend on those values.
void TsrvBillsForm::DoLoadID(Int64 vID) {
    TvqaMunimentForm::DoLoadID(vID);
    // The stored amounts are handed over as the grid's starting figures. UpdatePrices is not
    // called, so opening a bill does not ask the grid to recalculate its expenses.
    srvExpenseGrid.SrvQnt = QntEdit.AsCurrency();
    srvExpenseGrid.SrvTotal = PreTotalEdit.AsCurrency();
    // Looked up afresh for each bill, since the formulas, direction and tax account come from the
    // service. A bill with no id or no service gets an empty record, which keeps nothing of the
    // bill shown before.
    FSrvInfo = vID != 0 && ServicesEdit.Data() != 0 ? SrvBillsAgent()->LookupServiceInfo(
                                                          static_cast<Integer>(ServicesEdit.Data()))
                                                    : TsrvInfo();
    MunNumberEdit.SetText(JurMunNumber() != 0 ? std::to_string(JurMunNumber()) : std::string());
    UpdateReadOnly();
}

void TsrvBillsForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TvqaMunimentForm::DoClearData(Action, KeepControls);
    // When the controls keep their values, the service stays chosen and its record has to stay
    // with it. The number is cleared in both cases.
    if (!KeepControls) FSrvInfo.Clear();
    MunNumberEdit.SetText({});
}

// What a formula computes cannot be typed. A total formula locks the price as well as the
// pre-total, since the price is then derived from it. Has to run after each change of FSrvInfo, as
// DoLoadID and ServicesEditDataChanged do.
void TsrvBillsForm::UpdateReadOnly() {
    QntEdit.SetReadOnly(!FSrvInfo.QntFormula.empty());
    PriceEdit.SetReadOnly(!FSrvInfo.TotalFormula.empty());
    PreTotalEdit.SetReadOnly(!FSrvInfo.TotalFormula.empty());
}

// ---------------------------------------------------------------- amounts

void TsrvBillsForm::UpdateExpense() {
    // Nested changes arrive here while the outer one still holds the loading flag, and are
    // dropped; the outer call updates the grid once at the end.
    if (IsLoadingData()) return;
    srvExpenseGrid.UpdatePrices(QntEdit.AsCurrency(), PreTotalEdit.AsCurrency());
}

// Recalculates around the edit in vSender. Rates follow from typed amounts, amounts from rates,
// and all results are worked out in local values before any edit is written, so no step reads a
// half-updated form.
void TsrvBillsForm::QntEditChange(TControl* vSender) {
    // The edits set here come back as changes of their own; and what a load
    // reads is left as stored.
    if (BeginLoadingData()) {
        const prmDBCtrls::TScopeEnd done([this] { (void)EndLoadingData(); });
        const Currency qnt = QntEdit.AsCurrency();
        Currency price = PriceEdit.AsCurrency();
        Currency preTotal = PreTotalEdit.AsCurrency();
        Currency discountRate = DiscountRateEdit.AsCurrency();
        Currency discount = DiscountEdit.AsCurrency();
        Currency taxRate = TaxRateEdit.AsCurrency();
        Currency tax = TaxEdit.AsCurrency();
        const bool preTotalTyped = vSender == &PreTotalEdit;
        const bool discountTyped = vSender == &DiscountEdit;
        const bool taxTyped = vSender == &TaxEdit;
        // Works back from a typed amount: a pre-total of 10 for a quantity of 4 gives a price of
        // 2.5, and a discount of 5 on 200 gives a rate of 2.5. A zero quantity or pre-total leaves
        // the price or rate as it was, which avoids dividing by 0.
        if (preTotalTyped && qnt != Currency())
            price = preTotal / qnt;
        else if (discountTyped && preTotal != Currency())
            discountRate = SrvBillsRatio(discount, preTotal, 100);
        else if (taxTyped && preTotal != Currency())
            taxRate = SrvBillsRatio(tax, preTotal, 100);
        // An amount typed stands as typed: the row stores it and the voucher
        // posts it, whatever a rounded price or rate would give back.
        if (!preTotalTyped) preTotal = price * qnt;
        if (!discountTyped) {
            // A rate, when there is one, decides the amount. An amount without a rate is kept and
            // gets its rate worked out.
            if (discountRate != Currency())
                discount = srvClasses::PercentOf(preTotal, discountRate);
            else if (discount != Currency() && preTotal != Currency())
                discountRate = SrvBillsRatio(discount, preTotal, 100);
        }
        if (!taxTyped) {
            // Tax is taken on the pre-total before the discount: 10 percent of 200 is 20, whatever
            // the discount.
            if (taxRate != Currency())
                tax = srvClasses::PercentOf(preTotal, taxRate);
            else if (tax != Currency() && preTotal != Currency())
                taxRate = SrvBillsRatio(tax, preTotal, 100);
        }
        // The edit being typed in keeps its text.
        const auto show = [vSender](TvqeDBNumberEdit& vEdit, Currency vValue) {
            // Equal values are not written again, which spares needless changes and keeps the text
            // of edits that already show the value.
            if (&vEdit != vSender && vEdit.AsCurrency() != vValue) vEdit.SetAsCurrency(vValue);
        };
        show(PriceEdit, price);
        show(PreTotalEdit, preTotal);
        show(DiscountRateEdit, discountRate);
        show(DiscountEdit, discount);
        show(TaxRateEdit, taxRate);
        show(TaxEdit, tax);
        // A pre-total of 200 with a tax of 20 and a discount of 5 comes to 215.
        show(TotalEdit, preTotal + tax - discount);
    }
    // Outside the block on purpose: the flag has been released by now, and with it still held
    // UpdateExpense would return without doing anything.
    UpdateExpense();
}

void TsrvBillsForm::ServicesEditDataChanged() {
    // Refreshed even while a bill is being read, because the checks, the formulas and the save all
    // depend on it; only the edits below are spared then.
    FSrvInfo = ServicesEdit.Data() != 0
                   ? SrvBillsAgent()->LookupServiceInfo(static_cast<Integer>(ServicesEdit.Data()))
                   : TsrvInfo();
    // A bill being read keeps the accounts and rates it was stored with.
    if (!IsLoadingData()) {
        srvAccEdit.SetData(FSrvInfo.Account);
        // No loading flag is held here, so a changed rate passes through QntEditChange and the
        // amounts follow.
        DiscountRateEdit.SetAsCurrency(FSrvInfo.DiscountRate);
        AccTaxEdit.SetData(FSrvInfo.AccTax);
        TaxRateEdit.SetAsCurrency(FSrvInfo.TaxRate);
        // Descriptor and expense rows are taken from the service for a new bill only. Choosing
        // another service on a stored bill leaves its rows in place.
        if (DBState() == dbsNew) {
            srvDescriptorsGrid.ReadGrid(-1, GatherParams());
            srvExpenseGrid.LoadService(FSrvInfo.ID);
        }
    }
    // Needed in both cases, as the new service may have other formulas.
    UpdateReadOnly();
}

// Evaluates the service's formulas over the descriptor rows. The quantity goes first because the
// price is the formula's total divided by it.
void TsrvBillsForm::srvDescriptorsGridCellChanged() {
    // Rows being filled change cell by cell, and a formula run in between would see only part of
    // them.
    if (IsLoadingData() || srvDescriptorsGrid.IsUpdating()) return;
    if (!FSrvInfo.QntFormula.empty()) {
        const std::unique_ptr<TprmFormula> formula = srvDescriptorsGrid.CreateFormula();
        formula->SetVQLString(FSrvInfo.QntFormula);
        // Through the edit's change: the amounts follow the quantity.
        QntEdit.SetAsCurrency(formula->AsCurrency());
    }
    // With a quantity formula alone the work is done: the edit's change has already brought the
    // amounts and the expenses up to date.
    if (FSrvInfo.TotalFormula.empty()) return;
    const std::unique_ptr<TprmFormula> formula = srvDescriptorsGrid.CreateFormula();
    {
        // Under the flag the edits set below do not trigger QntEditChange's calculation, which
        // would replace the formula's total with price times quantity. The flag is given back only
        // if it was taken here.
        const bool began = BeginLoadingData();
        const prmDBCtrls::TScopeEnd done([this, began] {
            if (began) (void)EndLoadingData();
        });
        formula->SetVQLString(FSrvInfo.TotalFormula);
        const Currency preTotal = formula->AsCurrency();
        const Currency qnt = QntEdit.AsCurrency();
        PreTotalEdit.SetAsCurrency(preTotal);
        // A total of 300 for a quantity of 12 gives a price of 25; with no quantity the old price
        // stays.
        if (qnt != Currency()) PriceEdit.SetAsCurrency(preTotal / qnt);
        const Currency discount = srvClasses::PercentOf(preTotal, DiscountRateEdit.AsCurrency());
        const Currency tax = srvClasses::PercentOf(preTotal, TaxRateEdit.AsCurrency());
        DiscountEdit.SetAsCurrency(discount);
        TaxEdit.SetAsCurrency(tax);
        // With a total of 300, a discount of 10 percent and a tax of 5 percent, this is 15 + 300 -
        // 30 = 285.
        TotalEdit.SetAsCurrency(tax + preTotal - discount);
    }
    // After the inner scope, for the same reason as in QntEditChange: the flag must be free.
    UpdateExpense();
}

// ---------------------------------------------------------------- save

void TsrvBillsForm::InitPostValidators() {
    TvqaMunimentForm::InitPostValidators();
    // Registers a condition under its message and control; nothing is reported at this point.
    const auto error = [](bool vFailed, std::string_view vMsg, TWinControl* vControl) {
        TprmValidateItem::Create(vFailed, prmLangs::_(std::string(vMsg)), vkError, vControl);
    };
    const Currency preTotal = PreTotalEdit.AsCurrency();
    const Currency discount = DiscountEdit.AsCurrency();
    const Currency tax = TaxEdit.AsCurrency();
    const bool service = ServicesEdit.Data() != 0;
    error(AccEdit.Data() == 0, srvBills::MsgNoAccount, &AccEdit);
    error(!service, srvBills::MsgNoService, &ServicesEdit);
    error(srvAccEdit.Data() == 0, srvBills::MsgNoSrvAccount, &srvAccEdit);
    // A discount equal to the pre-total is accepted.
    error(discount > preTotal, srvBills::MsgInvalidValue, &DiscountEdit);
    // What the voucher would otherwise post to no account.
    const bool posts = preTotal - discount != Currency() || tax != Currency();
    // The direction matters only if there is something to post: 100 less a discount of 100 without
    // tax passes with any direction. A missing service is left to its own message above and not
    // reported twice.
    error(service && posts && FSrvInfo.Direction != 1 && FSrvInfo.Direction != -1, srvBills::MsgNoDirection,
          &ServicesEdit);
    // Either account is enough, since the writer is given both: the edit's in bill.AccTax and the
    // service's in FSrvInfo.
    error(tax != Currency() && AccTaxEdit.Data() == 0 && FSrvInfo.AccTax == 0, srvBills::MsgNoTaxAccount,
          &AccTaxEdit);
    srvDescriptorsGrid.InitPostValidators();
}

void TsrvBillsForm::DoWriteCustomData(Int64 vID, TkvcSQLCommand& Command) {
    // The base reads a new bill's journal from the insert.
    TvqaMunimentForm::DoWriteCustomData(vID, Command);
    // Forgets the payment of an earlier save, so that DoAfterPost cannot print it for this one.
    FCashPayID = 0;
    FCashPayMun = 0;
    TsrvData writer(FSrvInfo);
    // The expenses have to be in the writer before WriteVoucher runs on it.
    srvExpenseGrid.WriteExpenses(writer);
    TSrvBillsRec bill;
    bill.ID = vID;
    bill.Journal = Journal();
    bill.Muniment = Muniment();
    bill.Account = static_cast<Integer>(AccEdit.Data());
    // Taken from FSrvInfo and not from the edit, which is why the two must agree at this point.
    bill.Service = FSrvInfo.ID;
    bill.SrvAccount = static_cast<Integer>(srvAccEdit.Data());
    bill.Branch = 0;
    bill.AccDealer = static_cast<Integer>(DealerEdit.Data());
    bill.SubAccount = static_cast<Integer>(SubAccountsEdit.Data());
    bill.AccTax = static_cast<Integer>(AccTaxEdit.Data());
    bill.Date = DateEdit.AsDate();
    bill.Cur = static_cast<Integer>(CurEdit.Data());
    bill.Equ = EquEdit.AsDouble();
    // A bill without a currency is written in the base currency, and the rate is replaced along
    // with it so that the two belong together.
    if (bill.Cur == 0)
        if (const TAccAgent* accounts = vqaClasses::AccAgent()) {
            bill.Cur = accounts->BaseCur().ID;
            bill.Equ = accounts->BaseCur().Equ;
        }
    // The voucher never gets a quantity of 0; an empty one counts as 1.
    bill.Qnt = QntEdit.AsCurrency() != Currency() ? QntEdit.AsCurrency() : Currency(1.0);
    bill.Price = PriceEdit.AsCurrency();
    bill.Note = NoteEdit.Text();
    bill.DiscountRate = DiscountRateEdit.AsCurrency();
    bill.Discount = DiscountEdit.AsCurrency();
    bill.TaxRate = TaxRateEdit.AsCurrency();
    bill.Tax = TaxEdit.AsCurrency();
    // The writer's pre-tax amount is the stored pre-total, so the voucher
    // posts the row's figures; the bill is complete as the form holds it.
    bill.PreTotal = PreTotalEdit.AsCurrency();
    bill.Total = bill.PreTotal;
    bill._Hit = 1;
    writer.WriteVoucher(bill);
}

void TsrvBillsForm::DoWriteData(Int64 vID, TkvcSQLCommand& Command, bool First, TkvcSQLTransaction* vTransaction) {
    TvqaMunimentForm::DoWriteData(vID, Command, First, vTransaction);
    // Once, in the save that makes the bill: editing a bill never pays it.
    if (!First && DBState() == dbsNew) PayInCash(vID);
}

// Makes the payment that the bill's kind asks for and notes it for DoAfterPost. It returns without
// a word when the kind names no payment kind or that kind cannot be found, since a bill need not
// be paid on saving.
void TsrvBillsForm::PayInCash(Int64 vID) {
    TSrvBillMuniment* kind = GetMunItem();
    TAccAgent* agent = vqaClasses::AccAgent();
    TvqeSession* session = vqeSession();
    if (kind == nullptr || agent == nullptr || session == nullptr || kind->CashPayMuniment() == 0) return;
    const Integer payMun = kind->CashPayMuniment();
    TPaymentMuniment* payKind = vqaClasses::FindPayMuniment(*agent, payMun);
    if (payKind == nullptr) return;
    const TJurInfo journal = session->LookupJurInfo(Journal());
    const Integer cur = static_cast<Integer>(CurEdit.Data());
    const double equ = EquEdit.AsDouble();
    // The payment kind's own account comes first, the user's cash account is the fallback.
    const Integer accMove = payKind->AccMove() != 0 ? payKind->AccMove() : agent->UserOptions.AccCash;
    Int64 payID = 0;
    if (kind->InternalPay()) {
        // What the journal still owes is in the base currency, the payment
        // in the bill's; a journal that keeps no balance of its account owes
        // the bill's total.
        const double owed = std::fabs(journal.ElmDebit - journal.ElmCredit);
        const Currency value = owed != 0 ? vqaGridsPayGroups::LocalToCur(Currency::FromDouble(owed), equ)
                                         : TotalEdit.AsCurrency();
        // Nothing owed, nothing paid: the fields cleared in DoWriteCustomData stay 0 and nothing
        // is printed.
        if (value <= Currency()) return;
        TPaymentInfo payment = TPaymentInfo::Create(payMun);
        payment.Jur = Journal();
        payment.RefID = vID;
        payment.Mun = payMun;
        // The account the journal was kept on has priority over the one in the edit.
        payment.AccBenefit = journal.Element != 0 ? journal.Element : static_cast<Integer>(AccEdit.Data());
        payment.AccMove = accMove;
        payment.AccDealer = static_cast<Integer>(DealerEdit.Data());
        payment.Branch = 0;
        payment.ToBranch = 0;
        payment.SubAccount = static_cast<Integer>(SubAccountsEdit.Data());
        payment.DueDate = 0;
        payment.Date = DateEdit.AsDate();
        payment.Cur = cur;
        payment.Equ = equ;
        payment.Value = value;
        payment.Note = NoteEdit.Text();
        payID = payment.WritePayment();
    } else if (!PayUtils::DoPayJournal(Journal(), payMun, vID, static_cast<Integer>(DealerEdit.Data()), 0,
                                       static_cast<Integer>(SubAccountsEdit.Data()), accMove, cur, equ, payID)) {
        // A payment refused or given up must leave no id behind that would later be taken for a
        // written one.
        payID = 0;
    }
    // Set together: FCashPayMun is the mark DoAfterPost tests, and it is nonzero only with a
    // payment id.
    FCashPayID = payID;
    FCashPayMun = payID != 0 ? payMun : 0;
}

void TsrvBillsForm::DoAfterPost(TprmDBState OldState) {
    TvqaMunimentForm::DoAfterPost(OldState);
    // Printed once the save committed: a printer's failure must not undo it.
    const Int64 payID = FCashPayMun != 0 ? FCashPayID : 0;
    const Integer payMun = FCashPayMun;
    // Cleared before printing, with the values held in locals, so that an exception from the
    // printer cannot leave the payment marked for the next post.
    FCashPayMun = 0;
    if (payID != 0)
        if (TAccAgent* agent = vqaClasses::AccAgent()) vqaClasses::PrintPayment(*agent, payID, payMun, true);
}

// ---------------------------------------------------------------- links

void TsrvBillsForm::DoBuildLinks(TprmDBState State) {
    TvqaMunimentForm::DoBuildLinks(State);
    // Passed with each link below, so that vouchers, reports and payments are tied to a stored
    // bill and not to one being entered.
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("السند", [this](TToolLink*) { ViewVoucherClick(nullptr); }, Int64(0), browsing);
    (void)RegisterToolLabel("تقرير");
    (void)RegisterToolLink("تصميم", [this](TToolLink*) { DesignClick(); }, Int64(0), browsing);
    (void)RegisterToolLink("معاينة", [this](TToolLink*) { PreviewClick(); }, Int64(0), browsing);
    TSrvBillMuniment* kind = GetMunItem();
    TvqeSession* session = vqeSession();
    // The voucher and report links are already registered; only the payment links need the kind
    // and the session.
    if (kind == nullptr || session == nullptr) return;
    (void)RegisterToolLabel("التسديد");
    const TMuniments& kinds = session->Muniments();
    for (Integer i = 0; i < kinds.Count(); ++i) {
        auto* payKind = dynamic_cast<TPaymentMuniment*>(kinds.Items(i));
        // A payment kind gets a link only if the user may use it, its options mark it as a payment
        // and the bill's kind accepts it. Items that are not payment kinds fail the cast and are
        // passed over.
        if (payKind == nullptr || !session->IsAllow(payKind) || !payKind->Options()->GetAsBoolean("MnoIsPayment") ||
            !kind->AllowPayment(payKind->ID()))
            continue;
        (void)RegisterToolLink(
            payKind->Name() + "{$t-}", [this, payKind](TToolLink*) { PaymentsClick(payKind); }, Int64(payKind->ID()),
            browsing);
    }
}

void TsrvBillsForm::PaymentsClick(TPaymentMuniment* vKind) {
    // Tested again at the click: a payment refers to the bill by id and journal, so there has to
    // be a stored one that is not being edited.
    if (vKind == nullptr || DBState() != dbsBrowse || ID() == 0) return;
    Int64 payID = 0;
    // A payment made is printed by the kind when it prints automatically.
    if (!vKind->NewPayment(Journal(), ID(), static_cast<Integer>(AccEdit.Data()), 0, 0, 0,
                           static_cast<Integer>(CurEdit.Data()), EquEdit.AsDouble(), 0, payID))
        return;
    // Reached only when a payment was made; going to the current bill again brings the form up to
    // date with it.
    GoToID(iwCurrent);
}
