// The currency exchange editor.

#include "modules/accounting/dialogs/EditCurExhange.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesCurExchanges.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/agent/vqaUtils.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqePickers.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include <exception>
#include <initializer_list>
#include <vector>

using prmLangs::_;

namespace {

// The decimals are optional places, so a rate such as 3.75 is shown without padding zeros.
constexpr const char* cRateFormat = "0.##########";

// A labelled edit of the editor's three columns.
template <class TEdit>
void cexPlace(TEdit& vEdit, TWinControl* vParent, const char* vName, const char* vLabel, Integer vLeft, Integer vRow,
              Integer vWidth = 330) {
    vEdit.SetName(vName);
    vEdit.SetParent(vParent);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(80);
    vEdit.SetLabelText(vLabel);
    // Rows are 32 apart: row 0 starts at 8 and row 3 at 104. The caller gives the left edge, which
    // makes the columns at 8, 348 and 688.
    vEdit.SetBounds(vLeft, 8 + 32 * vRow, vWidth, 24);
}

// vValue x vFrom / vTo as money, 0 when vTo is 0.
Currency cexConvert(Currency vValue, double vFrom, double vTo) {
    // Keeps amount times rate equal on both sides: 100 at rate 3 against rate 1.5 gives 100 x 3 /
    // 1.5 = 200. A target rate of 0, as while a rate is being retyped, gives 0 instead of a
    // division by zero.
    return vTo == 0 ? Currency() : Currency(vValue.ToDouble() * vFrom / vTo);
}

// The first of the values that is not 0; 1 when all are.
double cexFirstRate(std::initializer_list<double> vRates) {
    // Order is preference: {0, 3.5} gives 3.5 and {3.6, 3.5} gives 3.6. The final 1 keeps the
    // result usable as a divisor when a currency has no rate at all.
    for (const double rate : vRates)
        if (rate != 0) return rate;
    return 1;
}

} // namespace

// The grid is created before the body runs, because the body names, places and configures it
// through the DescriptorsGrid reference.
TEditCurExhangeForm::TEditCurExhangeForm()
    : FDescriptorsGrid(rtl::New<TcexgDescriptorsGrid>()), DescriptorsGrid(*FDescriptorsGrid) {
    vqeDialogControls::Frame(*this, "EditCurExhangeForm", _(std::string(EditCurExhange::Caption)), 1030, 427, true);
    cexPlace(BuyValueEdit, this, "BuyValueEdit", "شراء", 8, 0);
    cexPlace(BuyEquEdit, this, "BuyEquEdit", "التحويل", 8, 1);
    BuyEquEdit.SetTextFormat(cRateFormat);
    cexPlace(BuyCurEdit, this, "BuyCurEdit", "العملة", 8, 2);
    // The currency is not typed here: it comes from the record, or from the change-currency button
    // for one side.
    BuyCurEdit.SetReadOnly(true);
    cexPlace(SaleValueEdit, this, "SaleValueEdit", "بيع", 348, 0);
    cexPlace(SaleEquEdit, this, "SaleEquEdit", "التحويل", 348, 1);
    SaleEquEdit.SetTextFormat(cRateFormat);
    cexPlace(SaleCurEdit, this, "SaleCurEdit", "العملة", 348, 2);
    SaleCurEdit.SetReadOnly(true);
    cexPlace(AccEdit, this, "AccEdit", "الحساب", 688, 0);
    AccEdit.SetLeach(lchChilds);
    cexPlace(SubAccountEdit, this, "SubAccountEdit", "الثانوي", 688, 1);
    SubAccountEdit.SetLeach(lchChilds);
    cexPlace(BranchEdit, this, "BranchEdit", "الفرع", 688, 2);
    cexPlace(DateEdit, this, "DateEdit", "التاريخ", 688, 3);
    cexPlace(DocEdit, this, "DocEdit", "الوثيقة", 8, 3);
    cexPlace(NoteEdit, this, "NoteEdit", "ملاحظات", 348, 3);
    cexPlace(LocalValueLbl, this, "LocalValueLbl", "محلي", 8, 4, 670);
    LocalValueLbl.SetReadOnly(true);
    // The label is an edit used for display only: UpdateInfo writes its text, so it takes no input
    // and no tab stop.
    LocalValueLbl.SetTabStop(false);
    vqeScreensLayout::PlaceButton(ChangeCurBtn, this, "ChangeCurBtn", _("تفيير العمله"), {688, 136, 1018, 160});
    ChangeCurBtn.OnClick = [this] { ChangeCurClick(); };
    DescriptorsGrid.SetName("DescriptorsGrid");
    DescriptorsGrid.SetParent(this);
    DescriptorsGrid.SetBounds(8, 172, 1014, 208);
    DescriptorsGrid.SetDrawFullRows(true);
    DescriptorsGrid.SetShowIndicator(false);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", _("موافق"), {824, 390, 920, 418});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", _("إلغاء"), {926, 390, 1022, 418});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    Integer order = 0;
    // The tab order follows this list, not the order of creation. The two currency edits and the
    // local amount are left out because they are read-only. A new input has to be added here to
    // get its place.
    for (TWinControl* control : std::initializer_list<TWinControl*>{
             &BuyValueEdit, &BuyEquEdit, &SaleValueEdit, &SaleEquEdit, &AccEdit, &SubAccountEdit, &BranchEdit,
             &DateEdit, &DocEdit, &NoteEdit, &ChangeCurBtn, &DescriptorsGrid, &OKBtn, &CancelBtn})
        control->SetTabOrder(order++);
    // Value and rate of a side share one handler, because a change in either has the same effect
    // on the opposite amount.
    BuyValueEdit.OnChange = [this] { BuyChanged(); };
    BuyEquEdit.OnChange = [this] { BuyChanged(); };
    SaleValueEdit.OnChange = [this] { SaleChanged(); };
    SaleEquEdit.OnChange = [this] { SaleChanged(); };
    // The sub-account look-up depends on the account, so each change of account is passed on to
    // it. LoadData makes the same call itself when it fills the edits.
    AccEdit.OnDataChanged = [this] { SubAccountEdit.SetAccount(static_cast<Integer>(AccEdit.Data())); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// All handlers that capture this are cleared before the controls are detached, so detaching can't
// start a conversion or a currency change on a form being destroyed.
TEditCurExhangeForm::~TEditCurExhangeForm() {
    BeforeDestruction();
    for (TprmNumberEdit* edit : {&BuyValueEdit, &BuyEquEdit, &SaleValueEdit, &SaleEquEdit})
        edit->OnChange = nullptr;
    AccEdit.OnDataChanged = nullptr;
    ChangeCurBtn.OnClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{
             &BuyValueEdit, &BuyEquEdit, &BuyCurEdit, &SaleValueEdit, &SaleEquEdit, &SaleCurEdit, &AccEdit,
             &SubAccountEdit, &BranchEdit, &DateEdit, &DocEdit, &NoteEdit, &DescriptorsGrid, &LocalValueLbl,
             &ChangeCurBtn, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

// Searches the currencies read by LoadData. Currency 0 and an id not in the list both give null,
// so callers must test the result. The pointer leads into FCurArr and is valid only until LoadData
// fills that list again.
TManagedParams* TEditCurExhangeForm::FindCur(Integer vCur) {
    if (vCur == 0) return nullptr;
    for (TManagedParams& row : FCurArr)
        if (row.Find("CurID").AsInteger() == vCur) return &row;
    return nullptr;
}

std::string TEditCurExhangeForm::CurName(Integer vCur) {
    TManagedParams* row = FindCur(vCur);
    return row != nullptr ? row->Find("CurName").AsString() : std::string();
}

// Fills the edit from the row already loaded. When the currency is 0 or not in the list, info
// keeps id 0 and the edit is emptied, which the validators later refuse on OK.
void TEditCurExhangeForm::SetCurrency(TvqaCurrenciesEdit& vEdit, Integer vCur) {
    TCurrencyInfo info;
    if (TManagedParams* row = FindCur(vCur)) {
        info.ID = vCur;
        info.Name = row->Find("CurName").AsString();
        info.Code = row->Find("CurCode").AsString();
        info.Equ = row->Find("CurEqu").AsDouble();
    }
    if (info.ID == 0)
        vEdit.SetData(0);
    else
        vEdit.SetInfo(info);
}

void TEditCurExhangeForm::LoadData(const TManagedParams& vParams) {
    // The whole set is kept, not just the fields shown: WriteData builds its record from it again,
    // so values this dialog has no edit for are carried through the save.
    FParams = vParams;
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    if (Params()) Params()->GetParam("SeedName")->SetAsString(FParams.Find("SeedName").AsString());
    // Cleared first, so without a transaction the list is empty and not left over from an earlier
    // load. Names, rates and the currency picker all work from these rows.
    FCurArr.clear();
    if (transaction != nullptr)
        FCurArr = prmDB::LookupRows(*transaction, TSQLName("Currencies"),
                                    {TSQLName("CurID"), TSQLName("CurName"), TSQLName("CurCode"), TSQLName("CurEqu"),
                                     TSQLName("CurBuy"), TSQLName("CurSale")},
                                    TSQLName("CurID"));
    FMun = FParams.Find("CexgMuniment").AsInteger();
    // The cast gives null when the muniment is unknown or of another kind. Account, branch and
    // broker then fall back to 0 where FMunItem is used.
    FMunItem = session != nullptr ? dynamic_cast<TCurExchangeMuniment*>(session->Muniments().Find(FMun)) : nullptr;
    // The UID tells a stored exchange from a new one: when it is empty, the edits get defaults and
    // the grid is read with -1.
    FUID = FParams.Find("CexgUID").AsString();
    FRec = TCurExchangesRec::Create(FParams);
    // Direction 1 makes the buy side the local one; UpdateInfo and ChangeCur treat any other value
    // as the sale side. A record without a direction is therefore handled as a purchase.
    if (FRec.Direction == 0) FRec.Direction = 1;

    LocalValueLbl.SetLabelText(vqaUtils::vqaDirectionName(FRec.Direction));
    LocalValueLbl.SetLabelColor(vqaUtils::vqaDirectionColor(FRec.Direction));
    LocalValueLbl.SetColor(vqaUtils::vqaDirectionColor(FRec.Direction));

    // Loading writes both sides: neither may recompute the other.
    const bool locked = LockChange();
    if (!FUID.empty()) {
        AccEdit.SetData(FRec.Account);
        // The sub-account look-up is tied to its account before it gets its value, so the value is
        // set in the context it belongs to.
        SubAccountEdit.SetAccount(FRec.Account);
        SubAccountEdit.SetData(FRec.SubAccount);
        BranchEdit.SetData(FRec.Branch);
        DateEdit.SetAsDate(FRec.Date);
        DocEdit.SetText(FRec.Doc);
        NoteEdit.SetText(FRec.Note);
        SetCurrency(BuyCurEdit, FRec.BuyCur);
        // Rates and amounts are shown as recorded, each from its own field. Neither amount is
        // recalculated, so later changes to the currency table don't alter an old exchange.
        BuyEquEdit.SetAsDouble(FRec.BuyEqu);
        BuyValueEdit.SetAsCurrency(FRec.BuyValue);
        SetCurrency(SaleCurEdit, FRec.SaleCur);
        SaleEquEdit.SetAsDouble(FRec.SaleEqu);
        SaleValueEdit.SetAsCurrency(FRec.SaleValue);
    } else {
        // A new exchange starts from the muniment's account and branch, today's date and current
        // prices. The amounts are left for the user.
        const Integer account = FMunItem != nullptr ? FMunItem->Account() : 0;
        AccEdit.SetData(account);
        SubAccountEdit.SetAccount(account);
        BranchEdit.SetData(FMunItem != nullptr ? FMunItem->Branch() : 0);
        DateEdit.SetAsDate(rtl::Now());
        SetCurrency(BuyCurEdit, FRec.BuyCur);
        SetCurrency(SaleCurEdit, FRec.SaleCur);
        const TManagedParams* buy = FindCur(FRec.BuyCur);
        const TManagedParams* sale = FindCur(FRec.SaleCur);
        // A currency's own buy or sale price comes first, and its general rate stands in when that
        // price is 0: CurBuy 0 with CurEqu 3.5 gives 3.5. A currency that was not found gives 0,
        // which OK refuses as not positive.
        const auto price = [](const TManagedParams* vRow, const char* vPrice) {
            if (vRow == nullptr) return 0.0;
            auto& row = const_cast<TManagedParams&>(*vRow);
            const double value = row.Find(vPrice).AsDouble();
            return value != 0 ? value : row.Find("CurEqu").AsDouble();
        };
        BuyEquEdit.SetAsDouble(price(buy, "CurBuy"));
        SaleEquEdit.SetAsDouble(price(sale, "CurSale"));
    }
    // Released only by the call that took it, and only after both sides are filled; from here on
    // the user's edits convert again.
    if (locked) UnLockChange();
    if (DescriptorsGrid.Transaction() != nullptr)
        DescriptorsGrid.ReadGrid(FUID.empty() ? -1 : FRec.ID, prmClasses::MakeParams());

    // Every right is granted to an administrator.
    const auto allowed = [&](const char* vRight) { return IsAllow(vRight); };
    // A missing right locks the edit but keeps its value, so the default or stored figure is still
    // saved. The rule is the same for new and stored exchanges.
    AccEdit.SetEnabled(allowed("CexgAccount"));
    SubAccountEdit.SetEnabled(allowed("CexgSubAccount"));
    BuyEquEdit.SetEnabled(allowed("CexgBuyEqu"));
    SaleEquEdit.SetEnabled(allowed("CexgSaleEqu"));
    // The handlers may have refreshed the label halfway through loading; this last call shows the
    // final amount and currency.
    UpdateInfo();
}

// The buy side leads: its amount is kept and the sale amount follows. Writing SaleValueEdit raises
// that edit's own handler, and the lock stops it from converting back and overwriting what the
// user is typing.
void TEditCurExhangeForm::BuyChanged() {
    if (LockChange()) {
        SaleValueEdit.SetAsCurrency(
            cexConvert(BuyValueEdit.AsCurrency(), BuyEquEdit.AsDouble(), SaleEquEdit.AsDouble()));
        UnLockChange();
    }
    UpdateInfo();
}

// The mirror of BuyChanged, for the sale rate as well: with buy rate 3 and sale amount 200,
// raising the sale rate from 1.5 to 3 keeps the 200 and moves the buy amount from 100 to 200.
void TEditCurExhangeForm::SaleChanged() {
    if (LockChange()) {
        BuyValueEdit.SetAsCurrency(
            cexConvert(SaleValueEdit.AsCurrency(), SaleEquEdit.AsDouble(), BuyEquEdit.AsDouble()));
        UnLockChange();
    }
    UpdateInfo();
}

// Shows the local side's amount with its currency name. It runs outside the lock, so the label
// follows changes from either side.
void TEditCurExhangeForm::UpdateInfo() {
    const bool buy = FRec.Direction == 1;
    const Currency value = buy ? BuyValueEdit.AsCurrency() : SaleValueEdit.AsCurrency();
    const Integer cur = static_cast<Integer>(buy ? BuyCurEdit.Data() : SaleCurEdit.Data());
    LocalValueLbl.SetText(pmu::Format(value) + " " + CurName(cur));
}

void TEditCurExhangeForm::ChangeCurClick() {
    std::vector<TManagedParams> rows(FCurArr.begin(), FCurArr.end());
    Integer chosen = 0;
    // A cancelled choice leaves the exchange untouched.
    if (!DoSelectParam(rows, "CurID", "CurName", "CurCode", chosen)) return;
    ChangeCur(chosen);
}

// Replaces the currency of the side opposite the local one. The local amount and rate stay, and
// the other side's rate and amount are worked out anew.
void TEditCurExhangeForm::ChangeCur(Integer vCur) {
    const bool buy = FRec.Direction == 1;
    // The local side's own currency is refused, since it would put the same currency on both
    // sides.
    if (vCur == (buy ? BuyCurEdit.Data() : SaleCurEdit.Data())) return;
    TManagedParams* row = FindCur(vCur);
    if (row == nullptr) return;
    if (LockChange()) {
        if (buy) {
            SetCurrency(SaleCurEdit, vCur);
            // The amount is converted with the new rate: buying 100 at rate 3, with CurSale 0 and
            // CurEqu 1.5, gives sale rate 1.5 and sale amount 200.
            const double rate = cexFirstRate({row->Find("CurSale").AsDouble(), row->Find("CurEqu").AsDouble()});
            SaleEquEdit.SetAsDouble(rate);
            SaleValueEdit.SetAsCurrency(cexConvert(BuyValueEdit.AsCurrency(), BuyEquEdit.AsDouble(), rate));
        } else {
            // On a sale the buy side changes, so the buy price is preferred here and the sale
            // amount is the one kept.
            SetCurrency(BuyCurEdit, vCur);
            const double rate = cexFirstRate({row->Find("CurBuy").AsDouble(), row->Find("CurEqu").AsDouble()});
            BuyEquEdit.SetAsDouble(rate);
            BuyValueEdit.SetAsCurrency(cexConvert(SaleValueEdit.AsCurrency(), SaleEquEdit.AsDouble(), rate));
        }
        // The amount was set under the lock, so the change handlers did not convert a second time
        // from half-updated values.
        UnLockChange();
    }
    UpdateInfo();
}

void TEditCurExhangeForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    // The checks belong to OK alone; Cancel must work however incomplete the input is.
    if (vCloseMode != mrOk) return;
    const std::string empty = _(std::string(EditCurExhange::MsgEmptyValue));
    // The first argument is the condition that fails the item, so each line states what is wrong,
    // not what is required.
    TprmValidateItem::Create(AccEdit.Data() == 0, empty, vkError, &AccEdit);
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, empty, vkError, &DateEdit);
    // Nothing of 0 or less reaches the writer: it would post an empty or
    // reversed voucher.
    const std::string positive = _(std::string(EditCurExhange::MsgNotPositive));
    // The user can't type into the currency edits, so 0 here means that the record named no
    // currency or one absent from the loaded list.
    TprmValidateItem::Create(BuyCurEdit.Data() == 0, empty, vkError, &BuyCurEdit);
    TprmValidateItem::Create(SaleCurEdit.Data() == 0, empty, vkError, &SaleCurEdit);
    TprmValidateItem::Create(BuyValueEdit.AsCurrency() <= Currency(), positive, vkError, &BuyValueEdit);
    TprmValidateItem::Create(BuyEquEdit.AsDouble() <= 0, positive, vkError, &BuyEquEdit);
    TprmValidateItem::Create(SaleValueEdit.AsCurrency() <= Currency(), positive, vkError, &SaleValueEdit);
    TprmValidateItem::Create(SaleEquEdit.AsDouble() <= 0, positive, vkError, &SaleEquEdit);
    // The grid adds checks for its own values, so they are judged together with the edits before
    // anything is written.
    DescriptorsGrid.InitPostValidators();
}

bool TEditCurExhangeForm::CloseQuery() {
    if (!TvqrForm::CloseQuery()) return false;
    // The write is the last step, reached only when the base form agrees to close and OK was
    // chosen.
    if (ModalResult() != mrOk) return true;
    // A failed write keeps the dialog open on what the user typed.
    try {
        (void)WriteData();
    } catch (...) {
        Application()->HandleException(std::current_exception());
        return false;
    }
    return true;
}

std::string TEditCurExhangeForm::WriteData() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr) return {};
    // Starts from the loaded parameters and then replaces what the dialog edits, so the remaining
    // fields go back as they came.
    TCurExchangesRec rec = TCurExchangesRec::Create(FParams);
    rec.Muniment = FMun;
    rec.Direction = FRec.Direction;
    rec.Account = static_cast<Integer>(AccEdit.Data());
    // The broker has no edit here; it is taken from the muniment at each save, and is 0 without
    // one.
    rec.AccBroker = FMunItem != nullptr ? FMunItem->AccBroker() : 0;
    rec.SubAccount = static_cast<Integer>(SubAccountEdit.Data());
    rec.Branch = static_cast<Integer>(BranchEdit.Data());
    rec.Date = DateEdit.AsDate();
    rec.Doc = DocEdit.Text();
    rec.Note = NoteEdit.Text();
    rec.BuyCur = static_cast<Integer>(BuyCurEdit.Data());
    rec.BuyEqu = BuyEquEdit.AsDouble();
    rec.BuyValue = BuyValueEdit.AsCurrency();
    rec.SaleCur = static_cast<Integer>(SaleCurEdit.Data());
    rec.SaleEqu = SaleEquEdit.AsDouble();
    rec.SaleValue = SaleValueEdit.AsCurrency();
    // The exchange and its descriptor values go through one TRExecute call. The record is written
    // first, because the grid stores its values under rec.ID.
    prmDB::TRExecute(
        *session->Transaction(),
        [&](TkvcSQLTransaction& vTR) {
            (void)TCurExchangesRecHelper::Write(rec, vTR);
            DescriptorsGrid.WriteGrid(rec.ID, prmClasses::MakeParams());
        },
        false);
    // Reached only when the write did not throw, so after a failure the form still holds its
    // earlier state and the user can try again.
    FUID = rec.UID;
    FRec = rec;
    return FUID;
}

namespace EditCurExhange {

bool DoEditCurExchange(const std::string& vUID, const std::string& vSeedName) {
    TvqeSession* session = vqeSession();
    if (vUID.empty() || session == nullptr || session->Transaction() == nullptr) return false;
    TManagedParams params =
        prmDB::LookupRowEx(*session->Transaction(), TSQLName("CurExchanges"), TSQLName("CexgUID"), vUID);
    // An empty set means that no row has this UID, so no dialog is opened.
    if (params.Count() == 0) return false;
    // The table row has no seed name, so it is added here; the other overload reads it back from
    // the same set and passes it to the form.
    params.Force("SeedName").SetAsString(vSeedName);
    return DoEditCurExchange(params);
}

bool DoEditCurExchange(TManagedParams& vParams) {
    // An exchange must belong to a muniment, so a set without one is turned away before the form
    // is created.
    if (vParams.Find("CexgMuniment").AsInteger() == 0) return false;
    auto* form = TprmForm::CreateModal<TEditCurExhangeForm>();
    // The form gets its parameters before LoadData runs, which writes the seed name into them and
    // asks for rights when it enables the edits.
    form->UpdateParams(prmClasses::MakeParams({"SeedName"}, {TValue::From(vParams.Find("SeedName").AsString())}));
    form->LoadData(vParams);
    return form->ShowModal() == mrOk;
}

} // namespace EditCurExhange
