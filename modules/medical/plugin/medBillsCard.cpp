/*
 * Builds, fills and writes the modal card of one service bill. DoNewmedBill and DoEditmedBill
 * create the form, give it its parameters, fill it with one of the two ReadData overloads, show
 * it, and call WriteData once ShowModal returns mrOk. FID steers much of the rest: 0 means a bill
 * not yet written, which gets no side links and takes its journal from FJournal. Changes in the
 * amount edits meet in QntEditChange, where FLocked keeps the code's own sets from starting
 * another calculation. FmsrvData and FPntRec supply formulas, rates and classes, so they are
 * loaded before the fields that depend on them.
 */
#include "modules/medical/plugin/medBillsCard.h"

#include "modules/medical/medBillAmounts.h"
#include "modules/medical/medClassesBills.h"
#include "modules/medical/medClassesNotices.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/documents/vqrDBCtrls.h"
#include "modules/stock/agent/stccross.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpClasses.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <string>

using prmLangs::_;

namespace {

// The column positions and the button rectangles in the constructor are worked out against this
// width, so a change here has to be followed there.
constexpr Integer cMbcWidth = 803;
constexpr Integer cMbcRows = 8;
constexpr Integer cMbcGridHeight = 120;
constexpr Integer cMbcStatus = 22;
constexpr Integer cMbcButtons = 40;

// Throws instead of returning null, so callers use the reference without a test. UpdateInfo asks
// medAgent itself because it can do without the agent and merely leaves the state blank.
TmedAgent& CardAgent() {
    TmedAgent* agent = medClasses::medAgent();
    if (agent == nullptr) throw Exception("Cannot open the medical bill card: the medical agent is not open");
    return *agent;
}

// Works on a new parameter object, so the card's own settings are not put into the caller's. A
// null vParams is allowed and gives just the two values set here.
std::shared_ptr<IMiscParams> CardParams(const std::shared_ptr<IMiscParams>& vParams, Integer vKind) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    if (vParams) params->AssignParams(vParams.get());
    // Set after AssignParams, so that the card's seed name and window mode win over values of the
    // same names passed in by the caller.
    params->GetParam("SeedName")->SetAsString(medBillsCard::SeedName(vKind));
    params->GetParam("ShowMaximized")->SetAsBoolean(false);
    return params;
}

} // namespace

// Kind 12 gives "_msrvBill12", so each kind has a seed name of its own.
std::string medBillsCard::SeedName(Integer vKind) {
    return "_msrvBill" + std::to_string(vKind);
}

// The grids are created on the heap and reached through the public references bound here. Their
// owning pointers are declared first in the class, so they exist before the references bind and
// are released after the other members of the form.
TmedBillsCardForm::TmedBillsCardForm()
    : FDescriptorsGrid(rtl::New<TsrvBillDescriptorsGrid>()), FExpenseGrid(rtl::New<TsrvBillAccExpenseGrid>()),
      srvDescriptorsGrid(*FDescriptorsGrid), srvExpenseGrid(*FExpenseGrid) {
    // The grids start below the eight rows of edits with a gap of 4. The form's height then adds
    // the grids, the button strip and the status bar, so another row of edits needs only cMbcRows
    // raised to move everything beneath it.
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cMbcRows + 4;
    const Integer height = gridTop + cMbcGridHeight + cMbcButtons + cMbcStatus;
    vqeDialogControls::Frame(*this, "medBillsCardForm", _("فاتورة خدمة"), cMbcWidth, height, true);
    SetPosition(poScreenCenter);
    // Three columns of a third of the card each.
    const auto place = [this](auto& vControl, const char* vName, const char* vLabel, Integer vColumn, Integer vRow) {
        // Labelled settles the row and the height; the next line keeps both and moves the edit to
        // its column. Columns are 264 apart and 250 wide, which leaves a gap of 14: column 2
        // starts 528 to the right of FirstLeft.
        vqaPlace::Labelled(vControl, this, vName, nullptr, vLabel, 0, vRow, 250);
        vControl.SetBounds(vqaPlace::FirstLeft + vColumn * 264, vControl.Top(), 250, vControl.Height());
    };
    place(MunimentsEdit, "MunimentsEdit", "المستند", 0, 0);
    place(MunNumberEdit, "MunNumberEdit", "الرقم", 1, 0);
    place(DateEdit, "DateEdit", "التاريخ", 2, 0);
    place(AccEdit, "AccEdit", "الحساب", 0, 1);
    place(ClinicsEdit, "ClinicsEdit", "العياده", 1, 1);
    place(DoctorsEdit, "DoctorsEdit", "الطبيب", 2, 1);
    place(ServicesEdit, "ServicesEdit", "الخدمة", 0, 2);
    place(srvAccEdit, "srvAccEdit", "حساب الخدمة", 1, 2);
    place(TreatmentsEdit, "TreatmentsEdit", "الجوله", 2, 2);
    place(CurEdit, "CurEdit", "العملة", 0, 3);
    place(EquEdit, "EquEdit", "التحويل", 1, 3);
    place(MatClassesEdit, "MatClassesEdit", "الفئة", 2, 3);
    place(QntEdit, "QntEdit", "الكمية", 0, 4);
    place(PriceEdit, "PriceEdit", "السعر", 1, 4);
    place(PreTotalEdit, "PreTotalEdit", "المجموع", 2, 4);
    place(DiscountRateEdit, "DiscountRateEdit", "نسبة الحسم", 0, 5);
    place(DiscountEdit, "DiscountEdit", "الحسم", 1, 5);
    place(OrgansEdit, "OrgansEdit", "العضو", 2, 5);
    place(TaxRateEdit, "TaxRateEdit", "نسبة الضريبة", 0, 6);
    place(TaxEdit, "TaxEdit", "الضريبة", 1, 6);
    place(TotalEdit, "TotalEdit", "الاجمالي", 2, 6);
    place(NoteEdit, "NoteEdit", "ملاحظات", 0, 7);
    // The note spans two columns and the gap between them, 264 + 250 = 514, and so ends where the
    // state label's column begins.
    NoteEdit.SetBounds(NoteEdit.Left(), NoteEdit.Top(), 514, NoteEdit.Height());
    srvStateLbl.SetName("srvStateLbl");
    srvStateLbl.SetParent(this);
    srvStateLbl.SetCaption({});
    srvStateLbl.SetColor(clGray);
    srvStateLbl.Font().SetColor(clWhite);
    srvStateLbl.Font().SetStyle({fsBold});
    srvStateLbl.SetAlignment(taCenter);
    srvStateLbl.SetBounds(vqaPlace::FirstLeft + 2 * 264, vqaPlace::FirstTop + vqaPlace::RowHeight * 7, 250, 24);
    ServicesEdit.SetLeach(lchChilds);
    ServicesEdit.SetSrvClass(-1);
    srvAccEdit.SetLeach(lchChilds);
    OrgansEdit.SetLeach(lchChilds);
    TreatmentsEdit.SetTrtLeach(tlcOpen);
    // Ties the rate edit to the currency edit. Both ReadData overloads therefore set the currency
    // first and the rate after it, so that the rate they give is the one that stays.
    CurEdit.SetEquEdit(&EquEdit);
    // These fields are filled by code and not typed into. Quantity, price and sum are missing here
    // because whether they can be typed depends on the service's formulas; UpdateReadOnly decides
    // that after the service is loaded.
    for (TprmCustomEdit* edit : std::initializer_list<TprmCustomEdit*>{
             &ServicesEdit, &AccEdit, &CurEdit, &EquEdit, &MunNumberEdit, &MunimentsEdit, &ClinicsEdit, &DoctorsEdit,
             &TaxRateEdit, &TaxEdit, &TotalEdit, &MatClassesEdit})
        edit->SetReadOnly(true);
    for (TprmNumberEdit* edit : {&QntEdit, &PriceEdit, &PreTotalEdit, &TaxRateEdit, &TaxEdit, &DiscountRateEdit,
                                 &DiscountEdit, &TotalEdit})
        edit->SetAlignment(eaCenter);

    for (TprmCustomGrid* grid : std::initializer_list<TprmCustomGrid*>{&srvDescriptorsGrid, &srvExpenseGrid}) {
        grid->SetParent(this);
        grid->SetRows(9999);
        grid->SetRowHeight(21);
        grid->SetShowCaption(true);
    }
    srvDescriptorsGrid.SetName("srvDescriptorsGrid");
    srvDescriptorsGrid.SetCaption(_("الواصفات"));
    srvDescriptorsGrid.SetBounds(vqaPlace::FirstLeft, gridTop, 390, cMbcGridHeight);
    srvExpenseGrid.SetName("srvExpenseGrid");
    srvExpenseGrid.SetCaption(_("حسابات المصاريف"));
    srvExpenseGrid.SetBounds(vqaPlace::FirstLeft + 398, gridTop, cMbcWidth - 2 * vqaPlace::FirstLeft - 398,
                             cMbcGridHeight);

    // The buttons stand 6 below the top of their 40 high strip and are 28 high, which leaves 6
    // beneath them: 6 + 28 + 6 = 40.
    const Integer buttons = height - cMbcStatus - cMbcButtons + 6;
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", _("موافق"),
                                  {cMbcWidth - 212, buttons, cMbcWidth - 112, buttons + 28});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", _("إلغاء"),
                                  {cMbcWidth - 104, buttons, cMbcWidth - 8, buttons + 28});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    // This must stay the first panel, since UpdateInfo writes the balance to panel 0 by its index.
    TpmrStatusBar::TPanel& balance = StatusBar.AddPanel();
    balance.Width = 100;
    balance.Alignment = taCenter;
    balance.Bold = true;
    balance.TextColor = clRed;
    StatusBar.AddPanel().Width = 200;
    StatusBar.SetBounds(0, height - cMbcStatus, cMbcWidth, cMbcStatus);
    StatusBar.SetAlign(alBottom);

    // The edit passes itself on as the sender, which is how QntEditChange learns which amount
    // leads the calculation. TotalEdit has no handler because it is a result and never an input.
    for (TprmNumberEdit* edit :
         {&QntEdit, &PriceEdit, &PreTotalEdit, &TaxRateEdit, &TaxEdit, &DiscountRateEdit, &DiscountEdit})
        edit->OnChange = [this, edit] { QntEditChange(edit); };
    srvDescriptorsGrid.OnCellChanged = [this](TprmCustomGrid*, TprmCustomColumn*, TprmGridCell*) {
        srvDescriptorsGridCellChanged();
    };
    // Loaded once for the life of the card and before either ReadData, because UpdateInfo and
    // DoBuildLinks both look up state names in it.
    FMedStates = CardAgent().BuildMedStates();
    // Comes after all controls have their bounds, as it rearranges the finished layout for the
    // reading direction.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The handlers hold a pointer to this form, so they are cleared before the controls are taken
// apart; a late change would otherwise run code on a half destroyed form. The controls are members
// and not owned by a parent, so they are detached before their own destructors run.
TmedBillsCardForm::~TmedBillsCardForm() {
    BeforeDestruction();
    for (TprmNumberEdit* edit :
         {&QntEdit, &PriceEdit, &PreTotalEdit, &TaxRateEdit, &TaxEdit, &DiscountRateEdit, &DiscountEdit})
        edit->OnChange = nullptr;
    srvDescriptorsGrid.OnCellChanged = nullptr;
    vqaPlace::Detach({&StatusBar,     &srvStateLbl,  &ServicesEdit,  &AccEdit,          &DateEdit,       &CurEdit,
                      &EquEdit,       &QntEdit,      &MunNumberEdit, &PriceEdit,        &PreTotalEdit,   &srvAccEdit,
                      &MunimentsEdit, &ClinicsEdit,  &DoctorsEdit,   &TreatmentsEdit,   &TaxRateEdit,    &TaxEdit,
                      &TotalEdit,     &DiscountRateEdit, &DiscountEdit, &OrgansEdit,    &MatClassesEdit, &NoteEdit,
                      &srvDescriptorsGrid, &srvExpenseGrid, &OKBtn, &CancelBtn});
}

// Takes the patient's account from AccEdit and not from an argument, so AccEdit has to be filled
// before this is called. Reading and writing the descriptors both use it, which gives the grid the
// same service and account each time.
std::shared_ptr<IMiscParams> TmedBillsCardForm::ServiceParams(Integer vService) const {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("SbilService")->SetAsInteger(vService);
    params->GetParam("SbilAccount")->SetAsInteger(static_cast<Integer>(AccEdit.Data()));
    return params;
}

// ---- reading ----------------------------------------------------------------------------------

void TmedBillsCardForm::ReadData(Integer vKind, Integer vPayKind, Int64 vJournal, Integer vService, Integer vAccount,
                                 Integer vDoctor, Integer vClinic, Integer vOrgan) {
    TmedAgent& agent = CardAgent();
    // The three loads come first because ActiveMtsClass and ActiveDiscountRate, used further down,
    // read FmsrvData and FPntRec.
    FPayMunItem = vPayKind;
    FmsrvData = medClasses::CreatemsrvData(agent, vService);
    FPntRec = agent.LookupPatientsRec(vAccount);
    const TmsrvInfo& info = FmsrvData->msrvInfo();
    // The fields are filled only when the writer really holds the service asked for. For service 0
    // or one not found they stay empty, while the date and the links below are still set.
    if (vService != 0 && info.ID == vService) {
        MunimentsEdit.SetData(vKind);
        // Kept aside because the card has no field for it; WriteData puts it into the record of a
        // new bill.
        FJournal = vJournal;
        AccEdit.SetData(vAccount);
        DoctorsEdit.SetData(vDoctor);
        ClinicsEdit.SetData(vClinic);
        OrgansEdit.SetData(vOrgan);
        ServicesEdit.SetData(vService);
        // The patient goes in before the treatment, so that the treatment is set on an edit that
        // already knows whose treatments it deals with.
        TreatmentsEdit.SetPatient(vAccount);
        TreatmentsEdit.SetData(agent.LookupPntTreatment(vAccount));
        srvAccEdit.SetData(info.Account);
        if (const TAccAgent* accounts = vqaClasses::AccAgent()) {
            CurEdit.SetInfo(accounts->BaseCur());
            EquEdit.SetAsDouble(accounts->BaseCur().Equ);
        }
        const Integer mtsClass = ActiveMtsClass();
        MatClassesEdit.SetData(mtsClass);
        // Starts at zero and stays so without a class or with a direction other than -1 and 1.
        // Direction -1 takes the class's outgoing rate, 1 its incoming rate.
        Currency taxRate;
        if (mtsClass != 0 && info.Direction == -1) taxRate = FmsrvData->MatClasses().OutTaxRate(mtsClass);
        if (mtsClass != 0 && info.Direction == 1) taxRate = FmsrvData->MatClasses().InTaxRate(mtsClass);
        {
            // The amounts are worked out once, after the last of them is set.
            FLocked = true;
            // The destructor clears the flag even when one of the sets throws. A flag left set
            // would stop the card from recalculating for as long as it is open.
            struct TUnlock {
                bool& Locked;
                ~TUnlock() { Locked = false; }
            } unlock{FLocked};
            QntEdit.SetAsCurrency(Currency(1.0));
            PriceEdit.SetAsCurrency(info.Price);
            DiscountRateEdit.SetAsCurrency(ActiveDiscountRate());
            TaxRateEdit.SetAsCurrency(taxRate);
        }
        // Must stand outside the block above: with FLocked still set it would skip the
        // calculation. Quantity 1 leads, and sum, discount, tax and total are worked out from the
        // price and the rates just set.
        QntEditChange(&QntEdit);
        srvDescriptorsGrid.ReadGrid(-1, ServiceParams(vService));
        srvExpenseGrid.LoadService(vService);
        // The expenses were loaded after the calculation, so they are given the quantity and sum
        // here once more.
        srvExpenseGrid.UpdatePrices(QntEdit.AsCurrency(), PreTotalEdit.AsCurrency());
        // A patient's or a service's rate is not the card's to change.
        const bool free = ActiveDiscountRate() == Currency();
        // With no fixed rate both edits are open; with a rate of 10 both are closed. The discount
        // amount is closed along with the rate because Recalc also takes it as a leading value,
        // and typing it would be a way around the fixed rate.
        DiscountRateEdit.SetEnabled(free);
        DiscountEdit.SetEnabled(free);
        UpdateReadOnly();
        UpdateInfo();
    }
    FID = 0;
    if (TvqeSession* session = vqeSession()) DateEdit.SetAsDate(session->ServerDate());
    // Follows the setting of FID, which DoBuildLinks tests to decide whether there are links to
    // offer.
    BuildLinks();
}

void TmedBillsCardForm::ReadData(Int64 vBill, Integer vPayKind) {
    TmedAgent& agent = CardAgent();
    FID = vBill;
    FmedBilInfo = medClasses::LookupmedBill(agent, vBill);
    FPayMunItem = vPayKind;
    const TSrvBillsRec& bill = FmedBilInfo.SrvBills;
    FmsrvData = medClasses::CreatemsrvData(agent, bill.ID != 0 ? bill.Service : 0);
    // The lock lasts for the whole fill, grids included, so the stored amounts appear as they were
    // written and are not worked out again from today's price, rates or rounding.
    if (bill.ID != 0) {
        FLocked = true;
        struct TUnlock {
            bool& Locked;
            ~TUnlock() { Locked = false; }
        } unlock{FLocked};
        MunimentsEdit.SetData(bill.Muniment);
        AccEdit.SetData(bill.Account);
        DoctorsEdit.SetData(bill.AccDealer);
        ClinicsEdit.SetData(bill.SubAccount);
        ServicesEdit.SetData(bill.Service);
        srvAccEdit.SetData(bill.SrvAccount);
        DateEdit.SetAsDate(bill.Date);
        CurEdit.SetData(bill.Cur);
        EquEdit.SetAsDouble(bill.Equ);
        MunNumberEdit.SetText({});
        QntEdit.SetAsCurrency(bill.Qnt);
        PriceEdit.SetAsCurrency(bill.Price);
        PreTotalEdit.SetAsCurrency(bill.PreTotal);
        DiscountRateEdit.SetAsCurrency(bill.DiscountRate);
        DiscountEdit.SetAsCurrency(bill.Discount);
        TaxRateEdit.SetAsCurrency(bill.TaxRate);
        TaxEdit.SetAsCurrency(bill.Tax);
        // The total is derived from the stored parts: a sum of 200 with tax 15 and discount 20
        // shows 200 + 15 - 20 = 195.
        TotalEdit.SetAsCurrency(bill.PreTotal + bill.Tax - bill.Discount);
        NoteEdit.SetText(bill.Note);
        MatClassesEdit.SetData(FmedBilInfo.MtsClass);
        OrgansEdit.SetData(FmedBilInfo.Organ);
        TreatmentsEdit.SetPatient(bill.Account);
        TreatmentsEdit.SetData(FmedBilInfo.Treatment);
        FPntRec = agent.LookupPatientsRec(bill.Account);
        // A bill of a locked journal is shown, not changed.
        TvqeSession* session = vqeSession();
        // Without a session, or with journal 0, the bill counts as not locked.
        const bool locked = session != nullptr && bill.Journal != 0 && session->LookupJurIsLocked(bill.Journal);
        // The button's visibility is also the card's record of the lock: Locked() reads it back,
        // so hiding the button for another reason would report a locked bill.
        OKBtn.SetVisible(!locked);
        for (TControl* control : std::initializer_list<TControl*>{
                 &srvAccEdit, &DateEdit, &TreatmentsEdit, &srvDescriptorsGrid, &srvExpenseGrid, &QntEdit,
                 &PreTotalEdit, &DiscountRateEdit, &DiscountEdit, &PriceEdit})
            control->SetEnabled(!locked);
        UpdateReadOnly();
        UpdateInfo();
        srvDescriptorsGrid.ReadGrid(vBill, ServiceParams(bill.Service));
        srvExpenseGrid.ReadGrid(vBill, ServiceParams(bill.Service));
        // The bases are put straight into the grid after its stored rows are read, without the
        // UpdatePrices call that a new bill makes.
        srvExpenseGrid.SrvQnt = bill.Qnt;
        srvExpenseGrid.SrvTotal = bill.PreTotal;
    }
    BuildLinks();
}

// ---- amounts ----------------------------------------------------------------------------------

Integer TmedBillsCardForm::ActiveMtsClass() const {
    // The service's class counts as 0 until ReadData has created FmsrvData. BillClass makes the
    // choice between it and the patient's class, so the card and the writer follow one rule.
    return medClasses::BillClass(FmsrvData ? FmsrvData->msrvInfo().MtsClass : 0, FPntRec.MtsClass);
}

// With 10 for the patient and 15 for the service the result is 15. A result of zero means that
// neither sets a rate, which ReadData takes as leave to type a discount.
Currency TmedBillsCardForm::ActiveDiscountRate() const {
    const Currency service = FmsrvData ? FmsrvData->msrvInfo().DiscountRate : Currency();
    return FPntRec.DiscountRate > service ? FPntRec.DiscountRate : service;
}

// A value that a formula produces must not be typed over. The total formula closes the price as
// well as the sum, since a typed price would change the sum. Without a loaded service both
// formulas are empty and all three edits stay open.
void TmedBillsCardForm::UpdateReadOnly() {
    const TmsrvInfo info = FmsrvData ? FmsrvData->msrvInfo() : TmsrvInfo();
    QntEdit.SetReadOnly(!info.QntFormula.empty());
    PriceEdit.SetReadOnly(!info.TotalFormula.empty());
    PreTotalEdit.SetReadOnly(!info.TotalFormula.empty());
}

// An edit that already shows the value is left alone, so the field being typed in is not rewritten
// when the calculation agrees with it.
void TmedBillsCardForm::SetAmount(TprmNumberEdit& vEdit, Currency vValue) {
    if (vEdit.AsCurrency() != vValue) vEdit.SetAsCurrency(vValue);
}

void TmedBillsCardForm::QntEditChange(TControl* vSender) {
    // The amounts set below can raise OnChange again. Those inner calls find FLocked set and skip
    // the calculation, which prevents endless recursion and keeps the user's edit as the leading
    // one.
    if (!FLocked) {
        FLocked = true;
        struct TUnlock {
            bool& Locked;
            ~TUnlock() { Locked = false; }
        } unlock{FLocked};
        // The braces fill the structure by position, and the values are all of type Currency.
        // Swapping two of them would still compile and would quietly mix up the amounts.
        TmedBillAmounts amounts{QntEdit.AsCurrency(),      PriceEdit.AsCurrency(),    PreTotalEdit.AsCurrency(),
                                DiscountRateEdit.AsCurrency(), DiscountEdit.AsCurrency(), TaxRateEdit.AsCurrency(),
                                TaxEdit.AsCurrency(),      TotalEdit.AsCurrency()};
        // A sender that is none of the seven edits leaves bacNone.
        TmedBillAmounts::TChanged changed = TmedBillAmounts::bacNone;
        if (vSender == &QntEdit) changed = TmedBillAmounts::bacQnt;
        if (vSender == &PriceEdit) changed = TmedBillAmounts::bacPrice;
        if (vSender == &PreTotalEdit) changed = TmedBillAmounts::bacPreTotal;
        if (vSender == &DiscountRateEdit) changed = TmedBillAmounts::bacDiscountRate;
        if (vSender == &DiscountEdit) changed = TmedBillAmounts::bacDiscount;
        if (vSender == &TaxRateEdit) changed = TmedBillAmounts::bacTaxRate;
        if (vSender == &TaxEdit) changed = TmedBillAmounts::bacTax;
        amounts.Recalc(changed);
        // The quantity is not written back: it is an input to the calculation here and keeps what
        // the user or the formula gave it.
        SetAmount(PriceEdit, amounts.Price);
        SetAmount(PreTotalEdit, amounts.PreTotal);
        SetAmount(DiscountRateEdit, amounts.DiscountRate);
        SetAmount(DiscountEdit, amounts.Discount);
        SetAmount(TaxRateEdit, amounts.TaxRate);
        SetAmount(TaxEdit, amounts.Tax);
        SetAmount(TotalEdit, amounts.Total);
    }
    // Runs for locked calls too, so the expenses may briefly see amounts that are half updated.
    // The outermost call ends here with the final quantity and sum, and that is what remains.
    srvExpenseGrid.UpdatePrices(QntEdit.AsCurrency(), PreTotalEdit.AsCurrency());
}

void TmedBillsCardForm::srvDescriptorsGridCellChanged() {
    // While the grid is being filled its cells change one by one, and a formula would be worked
    // out on an incomplete set of descriptors.
    if (!FmsrvData || srvDescriptorsGrid.IsUpdating()) return;
    const TmsrvInfo& info = FmsrvData->msrvInfo();
    // The quantity comes first and the sum last, so that a sum given by the total formula stands
    // over the one that follows from quantity and price. If the quantity formula fails, the error
    // leaves at once and neither edit has been changed.
    if (!info.QntFormula.empty()) {
        const std::unique_ptr<TprmFormula> formula = srvDescriptorsGrid.CreateFormula();
        formula->SetVQLString(info.QntFormula);
        QntEdit.SetAsCurrency(formula->AsCurrency());
    }
    if (info.TotalFormula.empty()) return;
    try {
        const std::unique_ptr<TprmFormula> formula = srvDescriptorsGrid.CreateFormula();
        formula->SetVQLString(info.TotalFormula);
        PreTotalEdit.SetAsCurrency(formula->AsCurrency());
    } catch (const std::exception&) {
        // The quantity may already be new when the total formula fails. The expenses are brought
        // in line with what the edits now show, and the error then goes on to the caller.
        srvExpenseGrid.UpdatePrices(QntEdit.AsCurrency(), PreTotalEdit.AsCurrency());
        throw;
    }
}

// ---- information and links --------------------------------------------------------------------

void TmedBillsCardForm::UpdateInfo() {
    srvExpenseGrid.SetVisible(!(FmsrvData && FmsrvData->msrvInfo().MdsvHideExpenses));
    srvStateLbl.SetCaption({});
    if (TmedAgent* agent = medClasses::medAgent(); agent != nullptr && FID != 0) {
        const Integer state = medClasses::LookupsrvBillState(*agent, FID);
        // The states are indexed by their id.
        if (state > 0 && static_cast<size_t>(state) < FMedStates.size() && !FMedStates[state].Name.empty())
            srvStateLbl.SetCaption(FMedStates[state].Name);
    }
    Currency balance;
    // The balance is that of the patient's account in AccEdit, so the callers fill that edit
    // first. Without an account or an accounting agent it shows as zero.
    const auto account = static_cast<Integer>(AccEdit.Data());
    if (TAccAgent* accounts = vqaClasses::AccAgent(); accounts != nullptr && account != 0) {
        const std::unique_ptr<TAccBuffer> buffer = vqaClasses::LookupAccBalance(*accounts, account);
        // Debit less credit: 500 debit and 650 credit show as -150, a balance in the patient's
        // favour.
        balance = buffer->Balance().Debit - buffer->Balance().Credit;
    }
    StatusBar.SetText(0, rtl::CurrToStrF(balance, ffNumber, 2));
}

void TmedBillsCardForm::DoBuildLinks() {
    TmedForm::DoBuildLinks();
    // The links act on a stored bill by its id, so a new card has none beyond those of the base
    // class.
    if (FID == 0) return;
    (void)RegisterToolLabel(_("ارشفة"));
    (void)RegisterToolLink(_("المرفقات"), [this](TToolLink*) { AttachmentsClick(); });
    bool labelled = false;
    for (size_t index = 0; index < FMedStates.size(); ++index) {
        const TKeyRec& rec = FMedStates[index];
        // The array is indexed by state id and can have gaps; an empty name marks an id that gets
        // no link.
        if (rec.Name.empty()) continue;
        // The heading is added with the first named state, so a list without names leaves no
        // heading over nothing.
        if (!labelled) (void)RegisterToolLabel(_("الحالات"));
        labelled = true;
        // The id is captured by value because the link is clicked long after this loop has ended.
        const auto state = static_cast<Integer>(index);
        (void)RegisterToolLink(rec.Name + "{$t-}", [this, state](TToolLink*) { SrvStateClick(state); }, state);
    }
}

void TmedBillsCardForm::SrvStateClick(Integer vState) {
    if (FID == 0) return;
    // Takes effect on the click and is not part of WriteData, so leaving the card with Cancel does
    // not take the state back. UpdateInfo then reads the state again for the label.
    medClasses::InsertSrvState(CardAgent(), FID, vState);
    UpdateInfo();
}

void TmedBillsCardForm::AttachmentsClick() {
    const TSrvBillsRec& bill = FmedBilInfo.SrvBills;
    // The attachment editor is reached through an entry that may be empty, so it is tested before
    // the call. A bill without a journal has nothing to open.
    if (bill.Journal == 0 || !vqrDBCtrls::EditAttachmentsEntry()) return;
    (void)vqrDBCtrls::EditAttachmentsEntry()("Journals", bill.Journal, FID, bill.Muniment, AccEdit.Text(), Params());
}

// ---- writing ----------------------------------------------------------------------------------

void TmedBillsCardForm::DoInitCloseValidators(Integer vCloseMode) {
    TmedForm::DoInitCloseValidators(vCloseMode);
    // The descriptors are checked only on acceptance, so that incomplete ones never keep the user
    // from cancelling.
    if (vCloseMode == mrOk) srvDescriptorsGrid.InitPostValidators();
}

void TmedBillsCardForm::WriteData(bool vAutoPrint) {
    TmedAgent& agent = CardAgent();
    TkvcSQLTransaction* transaction = agent.GetTransaction();
    if (transaction == nullptr) throw Exception("Cannot write the medical bill: the session has no transaction");
    // Noted before the write, because FID receives the bill's id inside the transaction and can no
    // longer tell a new bill from an old one afterwards.
    const bool isNew = FID == 0;
    const auto kind = static_cast<Integer>(MunimentsEdit.Data());
    prmDB::TRExecute(*transaction, [&] {
        std::unique_ptr<TmsrvData> writer =
            medClasses::CreatemsrvData(agent, static_cast<Integer>(ServicesEdit.Data()));
        // The expenses and the given sum are handed to the writer before WriteMedBill, which
        // stores the bill with them.
        srvExpenseGrid.WriteExpenses(*writer);
        TSrvBillsRec bill;
        bill.ID = FID;
        // A stored bill keeps the journal it was read with; FJournal is filled only by the
        // overload for new bills.
        bill.Journal = isNew ? FJournal : FmedBilInfo.SrvBills.Journal;
        bill.Muniment = kind;
        bill.Account = static_cast<Integer>(AccEdit.Data());
        bill.Service = static_cast<Integer>(ServicesEdit.Data());
        bill.SrvAccount = static_cast<Integer>(srvAccEdit.Data());
        bill.Branch = 0;
        bill.AccDealer = static_cast<Integer>(DoctorsEdit.Data());
        bill.SubAccount = static_cast<Integer>(ClinicsEdit.Data());
        bill.Date = DateEdit.AsDate();
        bill.Cur = static_cast<Integer>(CurEdit.Data());
        bill.Equ = EquEdit.AsDouble();
        bill.Qnt = QntEdit.AsCurrency();
        bill.Price = PriceEdit.AsCurrency();
        bill.DiscountRate = DiscountRateEdit.AsCurrency();
        bill.Discount = DiscountEdit.AsCurrency();
        bill.Note = NoteEdit.Text();
        // The sum as the card shows it: a typed sum stands as typed.
        writer->SetGivenSum(PreTotalEdit.AsCurrency());
        FID = writer->WriteMedBill(bill, TreatmentsEdit.Data(), static_cast<Integer>(OrgansEdit.Data()));
        // The descriptors are stored under the bill's id, which a new bill has only after
        // WriteMedBill returns. An error here also undoes the bill, as both are in one
        // transaction.
        srvDescriptorsGrid.WriteGrid(FID, ServiceParams(bill.Service));
    });
    // Stands after the transaction, so a bill whose write failed is never printed. A changed bill
    // is not printed from here.
    if (isNew) (void)medClasses::PrintMedBill(agent, FID, kind, !vAutoPrint);
}

// ---- the entry points -------------------------------------------------------------------------

bool medBillsCard::DoNewmedBill(Integer vKind, Integer vPayKind, Int64 vJournal, Integer vService, Integer vAccount,
                                Integer vDoctor, Integer vClinic, Integer vOrgan, bool vAutoPrint,
                                const std::shared_ptr<IMiscParams>& vParams) {
    auto* form = TprmForm::CreateModal<TmedBillsCardForm>();
    form->UpdateParams(CardParams(vParams, vKind));
    form->ReadData(vKind, vPayKind, vJournal, vService, vAccount, vDoctor, vClinic, vOrgan);
    if (form->ShowModal() != mrOk) return false;
    // The values are read from the form's edits after the dialog has closed, so the form has to
    // outlive ShowModal. An error in the write reaches the caller as an exception, not as false,
    // which means that the user did not accept.
    form->WriteData(vAutoPrint);
    return true;
}

bool medBillsCard::DoEditmedBill(Int64 vBill, Integer vKind, Integer vPayKind,
                                 const std::shared_ptr<IMiscParams>& vParams) {
    if (vBill == 0) return false;
    auto* form = TprmForm::CreateModal<TmedBillsCardForm>();
    form->UpdateParams(CardParams(vParams, vKind));
    form->ReadData(vBill, vPayKind);
    if (form->ShowModal() != mrOk) return false;
    form->WriteData(false);
    return true;
}
