/*
 * Builds the property pages on which a bill kind or a bill-payment kind is set up, and lists them
 * by the kinds they serve. The pages share one life: the constructor lays the controls out on a
 * two-column grid and mirrors it, ReadData copies the kind into the controls, WriteData copies
 * them back, and the destructor takes the controls off the page. The values go to the kind object
 * in memory; no page here saves it to the database. The helpers at the top hold the layout rules,
 * and a new setting needs a line in the constructor, the destructor, ReadData and WriteData.
 */
#include "modules/stock/plugin/stockplugMunProps.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlStrings.h"

#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <initializer_list>
#include <vector>

using prmLangs::_;

namespace {

// Two columns fit the properties dialog's page.
constexpr Integer cSmpColumn = 258;
// Rows count from 0, so the last usable one is 8. The page height and the height of the payments
// list both follow from this number.
constexpr Integer cSmpRows = 9;

// The page's frame: named, captioned, right to left, as wide as two columns
// (the dialog shows every page that wide, and the mirror must put a
// one-column page's controls on the reading side).
void smpPage(TCustomMunForm& vPage, const char* vName, const char* vCaption) {
    vPage.SetName(vName);
    vPage.SetCaption(_(vCaption));
    // Set before any control is placed, because smpMirror later reads the mode back from the page.
    vPage.SetBiDiMode(bdRightToLeft);
    // The width is the two margins plus 2 * (258 + 8) = 532. The height is the two margins plus
    // nine rows.
    vPage.SetClientSize(vqaPlace::FirstLeft * 2 + 2 * (cSmpColumn + 8),
                        vqaPlace::FirstTop * 2 + cSmpRows * vqaPlace::RowHeight);
}

template <class TControl>
void smpPlace(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vColumn,
              Integer vRow) {
    // Labelled gives the control its parent, name and label, always as if in column 0. SetBounds
    // then decides the real place, as the columns here step by 258 + 8 = 266: column 1, row 4
    // lands at FirstLeft + 266 and FirstTop + 4 * RowHeight.
    vqaPlace::Labelled(vControl, vParent, vName, nullptr, _(vLabel).c_str(), 0, vRow, cSmpColumn);
    vControl.SetBounds(vqaPlace::FirstLeft + vColumn * (cSmpColumn + 8),
                       vqaPlace::FirstTop + vqaPlace::RowHeight * vRow, cSmpColumn, 24);
}

// A posting-account edit.
void smpAccount(TvqaAccountsEdit& vEdit, TWinControl* vParent, const char* vName, const char* vLabel,
                Integer vColumn, Integer vRow) {
    smpPlace(vEdit, vParent, vName, vLabel, vColumn, vRow);
    // Set here so that the account edits all offer the same choice; an account edit placed with
    // smpPlace alone would miss it.
    vEdit.SetLeach(lchChilds);
}

// Every label of the page as wide as the page's widest label needs, so that
// the edits stay aligned and no caption is cut in a language of longer words
// ("Cash payment kind"): at least the ledger screens' width, at most half a
// column.
void smpFitLabels(TWinControl& vPage) {
    constexpr Integer cPadding = 12;
    std::vector<TprmCustomEdit*> edits;
    // Starting from the ledger screens' width makes that the minimum, since the measuring below
    // can only raise it.
    Integer widest = vqaPlace::LabelWidth;
    prmCtrls::WalkControlsPostOrder(&vPage, [&](TControl* Control) {
        auto* edit = dynamic_cast<TprmCustomEdit*>(Control);
        // Skips what has no label to align, such as a control that is not an edit, and an edit
        // without a widget, which has no font to measure with.
        if (edit == nullptr || edit->LabelText().empty() || edit->Widget() == nullptr) return;
        edits.push_back(edit);
        const QFontMetrics metrics(edit->Widget()->font());
        // Measured in the edit's own font, on the label as already translated, so the result
        // follows the client's language.
        widest = std::max<Integer>(widest, metrics.horizontalAdvance(QString::fromStdString(edit->LabelText())) + cPadding);
    });
    // The cap is applied last and so wins over everything before it: at most 258 / 2 = 129. A
    // label of 140 pixels asks for 140 + 12 = 152 and gets 129, which leaves the other half of the
    // column to the edit.
    widest = std::min<Integer>(widest, cSmpColumn / 2);
    for (TprmCustomEdit* edit : edits)
        edit->SetLabelWidth(widest);
}

// The page's labels fitted and the page read for the reading direction of
// the client's language.
void smpMirror(TCustomMunForm& vPage) {
    // Each page's constructor calls this as its last step. A control placed afterwards would be
    // neither fitted nor mirrored.
    smpFitLabels(vPage);
    vqeScreensLayout::MirrorForReading(vPage, vPage.BiDiMode());
}

// The id an edit holds as its Data, in the Integer type the kinds' setters take.
Integer smpID(const TprmDataEdit& vEdit) {
    return static_cast<Integer>(vEdit.Data());
}

// The firm's message templates by name after an empty "none", vChosen chosen.
void smpTemplates(TprmComboBox& vBox, const TstcBaseBillMuniment& vKind, Integer vChosen) {
    // Emptied on each call, so that reading the page again does not list the templates twice.
    vBox.Items()->Clear();
    // An entry shows the first text and is identified by the second. "0" is therefore the id of
    // "none", which is also how the kind stores that no template is chosen.
    vBox.Items()->Add("", "0");
    // With no transaction to read through, the list keeps just the "none" entry.
    if (TkvcSQLTransaction* transaction = vKind.Transaction()) {
        // Templates of the same name are ordered by id, so their order stays the same from one
        // read to the next.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select \"HtplID\", \"HtplName\" from \"HTMLTemplates\" order by \"HtplName\", \"HtplID\"");
        // Column 1 is the name to show and column 0 the id to keep, the reverse of their order in
        // the select.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            vBox.Items()->Add(kvFields::ReadAsString(command->Fields()->Items(1)),
                              kvFields::ReadAsString(command->Fields()->Items(0)));
    }
    // "None" is selected first and stays so when the kind has no template. Otherwise the entry is
    // looked up by its id as text, so 7 looks for "7".
    vBox.SetItemIndex(0);
    if (vChosen != 0) vBox.SetSelectedName(std::to_string(vChosen));
}

} // namespace

namespace stockplugMunProps {

// Keeps the bracketed ids of a checked-items text and drops empty ones, those that begin with a
// minus, and whatever stands between brackets. "[5][-1][],[12]" gives "[5][12]".
std::string PaymentsText(const std::string& vChecked) {
    std::string text;
    for (size_t open = vChecked.find('['); open != std::string::npos; open = vChecked.find('[', open + 1)) {
        const size_t close = vChecked.find(']', open);
        // An opening bracket that is never closed ends the scan and keeps what was found so far:
        // "[5][7" gives "[5]".
        if (close == std::string::npos) break;
        const std::string id = vChecked.substr(open + 1, close - open - 1);
        // The test looks at the first character and does not parse a number, so any other text in
        // brackets passes unchanged.
        if (!id.empty() && id.front() != '-') text += "[" + id + "]";
    }
    return text;
}

} // namespace stockplugMunProps

// ============================================================================
// The bill
// ============================================================================

TBillsMunPropsForm::TBillsMunPropsForm() {
    // Column 0 holds the edits and the template box, column 1 the check boxes. Both use rows 0 to
    // 8 and so fill the page; another row needs a larger cSmpRows.
    smpPage(*this, "_BillsMunPropsForm", "الفاتورة");
    smpPlace(WarehouseEdit, this, "WarehouseEdit", "المستودع", 0, 0);
    smpPlace(ToWarehouseEdit, this, "ToWarehouseEdit", "الى المستودع", 0, 1);
    smpPlace(BranchEdit, this, "BranchEdit", "الفرع", 0, 2);
    smpPlace(PriceEdit, this, "PriceEdit", "السعر", 0, 3);
    smpPlace(CurrenciesEdit, this, "CurrenciesEdit", "العملة", 0, 4);
    smpPlace(RoundTextEdit, this, "RoundTextEdit", "التقريب", 0, 5);
    smpPlace(MatPrintersReportEdit, this, "MatPrintersReportEdit", "تقرير الطابعات", 0, 6);
    smpPlace(TaxPriceChk, this, "TaxPriceChk", "السعر يشمل الضريبة", 1, 0);
    smpPlace(LockPriceChk, this, "LockPriceChk", "منع تعديل السعر", 1, 1);
    smpPlace(DenyPriceUnderCostChk, this, "DenyPriceUnderCostChk", "منع السعر تحت الكلفة", 1, 2);
    smpPlace(UseBranchChk, this, "UseBranchChk", "فرض ادخال الفرع", 1, 3);
    smpPlace(UseAccDealerChk, this, "UseAccDealerChk", "فرض ادخال المندوب", 1, 4);
    smpPlace(UseDocChk, this, "UseDocChk", "فرض ادخال المستند", 1, 5);
    smpPlace(IsSerialsChk, this, "IsSerialsChk", "ارقام تسلسلية", 1, 6);
    smpPlace(IsBatchesChk, this, "IsBatchesChk", "التشغيلات", 1, 7);
    smpPlace(SendReportEdit, this, "SendReportEdit", "تقرير الارسال", 0, 7);
    smpPlace(SendSMSTemplateBox, this, "SendSMSTemplateBox", "رسالة الارسال", 0, 8);
    // Picking only, no typing: WriteData needs the id behind an entry, and typed text would have
    // none.
    SendSMSTemplateBox.SetAllowEdit(false);
    smpPlace(AutoSendChk, this, "AutoSendChk", "ارسال تلقائي", 1, 8);
    smpMirror(*this);
}

TBillsMunPropsForm::~TBillsMunPropsForm() {
    // The list has to match what the constructor placed. The controls leave the page here, in the
    // destructor's body, before the members themselves are destroyed.
    vqaPlace::Detach({&WarehouseEdit, &ToWarehouseEdit, &BranchEdit, &PriceEdit, &CurrenciesEdit, &RoundTextEdit,
                      &MatPrintersReportEdit, &TaxPriceChk, &LockPriceChk, &DenyPriceUnderCostChk, &UseBranchChk,
                      &UseAccDealerChk, &UseDocChk, &IsSerialsChk, &IsBatchesChk, &SendReportEdit,
                      &SendSMSTemplateBox, &AutoSendChk});
}

void TBillsMunPropsForm::ReadData() {
    TMunForm<TstcBaseBillMuniment>::ReadData();
    const TstcBaseBillMuniment* kind = GetMuniment();
    // The page can be read with no kind set; the controls then keep what they show.
    if (kind == nullptr) return;
    WarehouseEdit.SetData(kind->Warehouse());
    ToWarehouseEdit.SetData(kind->ToWarehouse());
    BranchEdit.SetData(kind->Branch());
    PriceEdit.SetData(kind->Price());
    CurrenciesEdit.SetData(kind->DefCur());
    RoundTextEdit.SetText(kind->RoundText());
    MatPrintersReportEdit.SetText(kind->MatPrintersReport());
    TaxPriceChk.SetChecked(kind->TaxPrice());
    LockPriceChk.SetChecked(kind->LockPrice());
    DenyPriceUnderCostChk.SetChecked(kind->DenyPriceUnderCost());
    UseBranchChk.SetChecked(kind->UseBranch());
    UseAccDealerChk.SetChecked(kind->UseAccDealer());
    UseDocChk.SetChecked(kind->UseDoc());
    IsSerialsChk.SetChecked(kind->IsSerials());
    IsBatchesChk.SetChecked(kind->IsBatches());
    SendReportEdit.SetText(kind->SendReport());
    // Filled on each read and not in the constructor, because the query runs in the kind's own
    // transaction and there is no kind before that.
    smpTemplates(SendSMSTemplateBox, *kind, kind->SendSMSTemplate());
    AutoSendChk.SetChecked(kind->AutoSend());
}

void TBillsMunPropsForm::WriteData() {
    TMunForm<TstcBaseBillMuniment>::WriteData();
    TstcBaseBillMuniment* kind = GetMuniment();
    // A locked page leaves the kind as it is, whatever its controls show. The base's own WriteData
    // has already run by then.
    if (kind == nullptr || Locked()) return;
    kind->SetWarehouse(smpID(WarehouseEdit));
    kind->SetToWarehouse(smpID(ToWarehouseEdit));
    kind->SetBranch(smpID(BranchEdit));
    kind->SetPrice(smpID(PriceEdit));
    kind->SetDefCur(smpID(CurrenciesEdit));
    // Trimmed, so that a text of nothing but blanks is stored as empty. The two report names below
    // are treated the same way.
    kind->SetRoundText(rtl::Trim(RoundTextEdit.Text()));
    kind->SetMatPrintersReport(rtl::Trim(MatPrintersReportEdit.Text()));
    kind->SetTaxPrice(TaxPriceChk.Checked());
    kind->SetLockPrice(LockPriceChk.Checked());
    kind->SetDenyPriceUnderCost(DenyPriceUnderCostChk.Checked());
    kind->SetUseBranch(UseBranchChk.Checked());
    kind->SetUseAccDealer(UseAccDealerChk.Checked());
    kind->SetUseDoc(UseDocChk.Checked());
    kind->SetIsSerials(IsSerialsChk.Checked());
    kind->SetIsBatches(IsBatchesChk.Checked());
    kind->SetSendReport(rtl::Trim(SendReportEdit.Text()));
    // The selected entry's name is the template id as text, so "7" is stored as 7. Nothing
    // selected, the "none" entry and a name that is not a number all give 0.
    kind->SetSendSMSTemplate(
        SendSMSTemplateBox.ItemIndex() >= 0 ? rtl::StrToIntDef(SendSMSTemplateBox.SelectedName(), 0) : 0);
    kind->SetAutoSend(AutoSendChk.Checked());
}

// ============================================================================
// The bill's accounts
// ============================================================================

TBillAccountsMunPropsForm::TBillAccountsMunPropsForm() {
    // The nine accounts go through smpAccount. The cost rate and the check box are not accounts
    // and are placed plainly.
    smpPage(*this, "_BillAccountsMunPropsForm", "الحسابات");
    smpAccount(AccountEdit, this, "AccountEdit", "الحساب", 0, 0);
    smpAccount(AccMaterialEdit, this, "AccMaterialEdit", "حـ.. المواد", 0, 1);
    smpAccount(AccRawEdit, this, "AccRawEdit", "حـ.. المواد الاوليه", 0, 2);
    smpAccount(AccCashEdit, this, "AccCashEdit", "حـ.. النقدية", 0, 3);
    smpAccount(AccDiscountEdit, this, "AccDiscountEdit", "حـ.. الحسم", 0, 4);
    smpAccount(AccTaxEdit, this, "AccTaxEdit", "حـ.. الضريبة", 1, 0);
    smpAccount(AccRoundEdit, this, "AccRoundEdit", "حـ.. التقريب", 1, 1);
    smpAccount(AccExpenseEdit, this, "AccExpenseEdit", "حـ.. المصاريف", 1, 2);
    smpAccount(AccCommissionEdit, this, "AccCommissionEdit", "حـ.. العموله", 1, 3);
    smpPlace(CostRateEdit, this, "CostRateEdit", "نسبة الكلفة", 1, 4);
    smpPlace(UseAccMaterialsChk, this, "UseAccMaterialsChk", "حسابات المواد في الفاتورة", 1, 5);
    smpMirror(*this);
}

TBillAccountsMunPropsForm::~TBillAccountsMunPropsForm() {
    // Names the nine account edits, the cost rate and the check box; an addition to the
    // constructor belongs here too.
    vqaPlace::Detach({&AccountEdit, &AccMaterialEdit, &AccRawEdit, &AccCashEdit, &AccDiscountEdit, &AccTaxEdit,
                      &AccRoundEdit, &AccExpenseEdit, &AccCommissionEdit, &CostRateEdit, &UseAccMaterialsChk});
}

void TBillAccountsMunPropsForm::ReadData() {
    TMunForm<TstcBaseBillMuniment>::ReadData();
    const TstcBaseBillMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    AccountEdit.SetData(kind->Account());
    AccMaterialEdit.SetData(kind->AccMaterial());
    AccRawEdit.SetData(kind->AccRaw());
    AccCashEdit.SetData(kind->AccCash());
    AccDiscountEdit.SetData(kind->AccDiscount());
    AccTaxEdit.SetData(kind->AccTax());
    AccRoundEdit.SetData(kind->AccRound());
    AccExpenseEdit.SetData(kind->AccExpense());
    AccCommissionEdit.SetData(kind->AccCommission());
    // An amount and not an id, so it is read and written as currency and does not pass through
    // Data and smpID like the accounts above.
    CostRateEdit.SetAsCurrency(kind->CostRate());
    UseAccMaterialsChk.SetChecked(kind->UseAccMaterials());
}

void TBillAccountsMunPropsForm::WriteData() {
    TMunForm<TstcBaseBillMuniment>::WriteData();
    TstcBaseBillMuniment* kind = GetMuniment();
    // The same guard as on the bill's page: without a kind, or when locked, none of the accounts
    // is written.
    if (kind == nullptr || Locked()) return;
    // Each account is stored by the id its edit holds; the text shown in the edit is not looked
    // at.
    kind->SetAccount(smpID(AccountEdit));
    kind->SetAccMaterial(smpID(AccMaterialEdit));
    kind->SetAccRaw(smpID(AccRawEdit));
    kind->SetAccCash(smpID(AccCashEdit));
    kind->SetAccDiscount(smpID(AccDiscountEdit));
    kind->SetAccTax(smpID(AccTaxEdit));
    kind->SetAccRound(smpID(AccRoundEdit));
    kind->SetAccExpense(smpID(AccExpenseEdit));
    kind->SetAccCommission(smpID(AccCommissionEdit));
    kind->SetCostRate(CostRateEdit.AsCurrency());
    kind->SetUseAccMaterials(UseAccMaterialsChk.Checked());
}

// ============================================================================
// The bill's payments
// ============================================================================

TBillPaymentsMunPropsForm::TBillPaymentsMunPropsForm()
    : FPaymentsListBox(rtl::New<TPaymentsMunListBox>()), PaymentsListBox(*FPaymentsListBox) {
    // Column 0 takes the settings in rows 0 to 5. Column 1 belongs to the list of payment kinds
    // and its heading, which are placed by hand because the list has no label beside it.
    smpPage(*this, "_BillPaymentsMunPropsForm", "السداد");
    smpPlace(InternalPayChk, this, "InternalPayChk", "الدفع داخل الفاتورة", 0, 0);
    smpPlace(ShowInternalPayChk, this, "ShowInternalPayChk", "اظهار نافذة الدفع", 0, 1);
    smpPlace(PostWithoutPayChk, this, "PostWithoutPayChk", "الحفظ بدون دفع", 0, 2);
    smpPlace(ShowPayChk, this, "ShowPayChk", "اظهار الدفعات", 0, 3);
    smpPlace(CashPayMunimentEdit, this, "CashPayMunimentEdit", "مستند الدفع النقدي", 0, 4);
    smpPlace(MaxUnpaidDaysEdit, this, "MaxUnpaidDaysEdit", "اقصى ايام بدون سداد", 0, 5);
    // The payment kinds the bill allows, under their heading.
    const Integer right = vqaPlace::FirstLeft + cSmpColumn + 8;
    PaymentsLbl.SetName("PaymentsLbl");
    PaymentsLbl.SetParent(this);
    // Off, so that the bounds given below decide the label's size and not its caption.
    PaymentsLbl.SetAutoSize(false);
    PaymentsLbl.SetCaption(_("مستندات الدفع"));
    PaymentsLbl.SetBounds(right, vqaPlace::FirstTop + 4, cSmpColumn, 20);
    PaymentsListBox.SetName("PaymentsListBox");
    PaymentsListBox.SetParent(this);
    PaymentsListBox.SetShowCheckBoxes(true);
    // Starts one row down, under the heading, and takes the other (9 - 1) rows. It ends at
    // FirstTop + 9 * RowHeight, which leaves the page's bottom margin free.
    PaymentsListBox.SetBounds(right, vqaPlace::FirstTop + vqaPlace::RowHeight, cSmpColumn,
                              (cSmpRows - 1) * vqaPlace::RowHeight);
    smpMirror(*this);
}

TBillPaymentsMunPropsForm::~TBillPaymentsMunPropsForm() {
    // The heading label and the list box were given their parent by hand, but they have to be
    // detached with the rest.
    vqaPlace::Detach({&InternalPayChk, &ShowInternalPayChk, &PostWithoutPayChk, &ShowPayChk, &CashPayMunimentEdit,
                      &MaxUnpaidDaysEdit, &PaymentsLbl, &PaymentsListBox});
}

void TBillPaymentsMunPropsForm::ReadData() {
    TMunForm<TstcBaseBillMuniment>::ReadData();
    const TstcBaseBillMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    InternalPayChk.SetChecked(kind->InternalPay());
    ShowInternalPayChk.SetChecked(kind->ShowInternalPay());
    PostWithoutPayChk.SetChecked(kind->PostWithoutPay());
    ShowPayChk.SetChecked(kind->ShowPay());
    CashPayMunimentEdit.SetData(kind->CashPayMuniment());
    MaxUnpaidDaysEdit.SetAsInteger(kind->MaxUnpaidDays());
    // The items must be there before they can be checked, so the list is loaded first. Loading on
    // each read also picks up the payment kinds as they stand at that moment.
    PaymentsListBox.LoadItems();
    PaymentsListBox.SetCheckedItems(kind->Payments());
}

void TBillPaymentsMunPropsForm::WriteData() {
    TMunForm<TstcBaseBillMuniment>::WriteData();
    TstcBaseBillMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    kind->SetInternalPay(InternalPayChk.Checked());
    kind->SetShowInternalPay(ShowInternalPayChk.Checked());
    kind->SetPostWithoutPay(PostWithoutPayChk.Checked());
    kind->SetShowPay(ShowPayChk.Checked());
    kind->SetCashPayMuniment(smpID(CashPayMunimentEdit));
    // A negative number of days is stored as 0: -3 becomes 0, while 30 stays 30.
    kind->SetMaxUnpaidDays(std::max<Integer>(0, MaxUnpaidDaysEdit.AsInteger()));
    // The checked items pass through PaymentsText, so the kind stores plain "[id]" groups without
    // empty or negative entries.
    kind->SetPayments(stockplugMunProps::PaymentsText(PaymentsListBox.CheckedItems()));
}

// ============================================================================
// The bills' payment kind
// ============================================================================

TBillsPayMunPropsForm::TBillsPayMunPropsForm() {
    smpPage(*this, "_BillsPayMunPropsForm", "تسديد الفواتير");
    smpPlace(PayMunimentEdit, this, "PayMunimentEdit", "مستند الدفع", 0, 0);
    // The two edits are of the same sort and differ in this side: debit for the payment document,
    // credit for the receipt document. Swapping them would offer each edit the other's documents.
    PayMunimentEdit.SetPayLeach(plDebit);
    smpPlace(ReceiptMunimentEdit, this, "ReceiptMunimentEdit", "مستند القبض", 0, 1);
    ReceiptMunimentEdit.SetPayLeach(plCredit);
    smpPlace(UseAccDealerChk, this, "UseAccDealerChk", "فرض ادخال المندوب", 0, 2);
    smpPlace(UseDocChk, this, "UseDocChk", "فرض ادخال المستند", 0, 3);
    smpMirror(*this);
}

TBillsPayMunPropsForm::~TBillsPayMunPropsForm() {
    vqaPlace::Detach({&PayMunimentEdit, &ReceiptMunimentEdit, &UseAccDealerChk, &UseDocChk});
}

void TBillsPayMunPropsForm::ReadData() {
    // This page works on TBillsPayMuniment, unlike the three above, so its values come from and go
    // to a different class of kind.
    TMunForm<TBillsPayMuniment>::ReadData();
    const TBillsPayMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    PayMunimentEdit.SetData(kind->PayMuniment());
    ReceiptMunimentEdit.SetData(kind->ReceiptMuniment());
    UseAccDealerChk.SetChecked(kind->UseAccDealer());
    UseDocChk.SetChecked(kind->UseDoc());
}

void TBillsPayMunPropsForm::WriteData() {
    TMunForm<TBillsPayMuniment>::WriteData();
    TBillsPayMuniment* kind = GetMuniment();
    // Checked before the first setter, so a locked page changes none of the four settings.
    if (kind == nullptr || Locked()) return;
    kind->SetPayMuniment(smpID(PayMunimentEdit));
    kind->SetReceiptMuniment(smpID(ReceiptMunimentEdit));
    kind->SetUseAccDealer(UseAccDealerChk.Checked());
    kind->SetUseDoc(UseDocChk.Checked());
}

// ============================================================================
// Registration
// ============================================================================

namespace stockplugMunProps {

// The one name looked up stands for all four pages, since they are registered together below. It
// is plain text, so it has to be kept in step with the class name.
void Register() {
    // Once per process: a client started again in the same process asks
    // again, and a second copy of the plug-in (loaded from another folder)
    // finds the pages already listed, which the list would keep twice.
    if (vqClasses::MunFormClasses()->Find("TBillsMunPropsForm") != nullptr) return;
    using vqClasses::RegisterMunFormSupports;
    // The drug-purchase kind is named by the stock library; its pages are
    // these classes too.
    const std::vector<std::string> bills = {"OpenBill",         "BuyBill",          "RetBuyBill",
                                            "SaleBill",         "PosSaleBill",      "SaleAutoProdBill",
                                            "RetSaleBill",      "SaleBackBill",     "SaleDebitNote",
                                            "SaleCreditNote",   "SaleDiscountNote", "TransBill",
                                            "ProdBill",         "InOutBill",        "stcReconcilement",
                                            "stcSimpleReconcilement"};
    // The kinds that are paid: the sales, the purchases and their returns.
    const std::vector<std::string> paid = {"BuyBill",     "RetBuyBill",  "SaleBill",    "PosSaleBill",
                                           "SaleAutoProdBill", "RetSaleBill", "SaleBackBill"};
    // Both lists hold class names of kinds, and each name in "paid" is also in "bills". A
    // "SaleBill" thus gets three pages (bill, accounts, payments), while a "ProdBill" gets the
    // first two.
    RegisterMunFormSupports(TCustomMunFormClass::Of<TBillsMunPropsForm>(), bills);
    RegisterMunFormSupports(TCustomMunFormClass::Of<TBillAccountsMunPropsForm>(), bills);
    // A kind added to "paid" must be a TstcBaseBillMuniment, as that is the class the payments
    // page reads and writes. The same holds for "bills" and its two pages.
    RegisterMunFormSupports(TCustomMunFormClass::Of<TBillPaymentsMunPropsForm>(), paid);
    // The payment kind gets this page alone, as it is in neither list above.
    RegisterMunFormSupports(TCustomMunFormClass::Of<TBillsPayMunPropsForm>(), {"BillPay"});
}

} // namespace stockplugMunProps
