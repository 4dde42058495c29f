/*
 * Runs a payment form that is in one of two modes, told apart by FPayGroup: empty means the grid
 * lists open bills to pay, anything else that it shows one stored group read only. In the first
 * mode a change in a filter edit ends in Reload, which packs the filters with SrvPayParams and has
 * the grid read again. SetPayGroup switches between the modes and rebuilds the side links, whose
 * flags depend on the mode. Writing needs the kind that DoParamsChanged resolved from the
 * parameters, and it is refused while a group is shown.
 */
#include "modules/services/ServicesPay.h"

#include "modules/services/srvClasses.h"

#include "modules/accounting/controls/vqaDBCtrlsChoosers.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

// Wide enough for two columns: the second starts at 8 + 345 + 16 = 369 and ends at 714.
constexpr Integer cSrvPayWidth = 723;
constexpr Integer cSrvPayHeight = 322;
constexpr Integer cSrvPayLeft = 8;
constexpr Integer cSrvPayTop = 6;
constexpr Integer cSrvPayRow = 28;
constexpr Integer cSrvPayColumn = 345;
constexpr Integer cSrvPayLabel = 100;
constexpr Integer cSrvPayStatus = 20;

// vControl named vName on vParent at row vRow of column vColumn, labelled vLabel.
template <class TControl>
void SrvPayPlace(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vColumn,
                 Integer vRow) {
    vControl.SetName(vName);
    vControl.SetParent(vParent);
    vControl.SetLabelStyle(elsLabel);
    vControl.SetLabelWidth(cSrvPayLabel);
    vControl.SetLabelText(vLabel);
    // Row 0 belongs to the filter caption, so the edits start at row 1; row 3 has its top at 6 +
    // 28 * 3 = 90.
    vControl.SetBounds(cSrvPayLeft + vColumn * (cSrvPayColumn + 16), cSrvPayTop + cSrvPayRow * vRow, cSrvPayColumn,
                       24);
}

} // namespace

// FPayBillsGrid owns the grid and srvPayBillsGrid only refers to it. The pointer must stay
// declared before the reference, because members are initialised in the order of their
// declaration.
TServicesPayForm::TServicesPayForm()
    : FPayBillsGrid(rtl::New<TsrvPayBillsGrid>()), srvPayBillsGrid(*FPayBillsGrid) {
    SetName("ServicesPayForm");
    SetCaption(prmLangs::_(std::string(ServicesPay::Caption)));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetKeyPreview(true);
    // The client area first: the anchored grid keeps its margins to it.
    SetClientSize(cSrvPayWidth, cSrvPayHeight);
    FilterLbl.SetName("FilterLbl");
    FilterLbl.SetParent(this);
    FilterLbl.SetCaption(prmLangs::_("تصفيه"));
    FilterLbl.Font().SetStyle({fsBold});
    FilterLbl.SetBounds(cSrvPayLeft, cSrvPayTop, cSrvPayColumn, 20);
    SrvPayPlace(DateEdit, this, "DateEdit", "التاريخ", 0, 1);
    SrvPayPlace(AccEdit, this, "AccEdit", "الحساب", 1, 1);
    AccEdit.SetLeach(lchChilds);
    SrvPayPlace(FromDateEdit, this, "FromDateEdit", "من تاريخ", 0, 2);
    SrvPayPlace(ToDateEdit, this, "ToDateEdit", "الى تاريخ", 1, 2);
    SrvPayPlace(PayMunimentEdit, this, "PayMunimentEdit", "مستند الدفع", 0, 3);
    // Payments out pay the bills of expense services and debit their
    // account; receipts settle those of income services and credit it.
    PayMunimentEdit.SetPayLeach(plDebit);
    SrvPayPlace(ReceiptMunimentEdit, this, "ReceiptMunimentEdit", "مستند القبض", 1, 3);
    ReceiptMunimentEdit.SetPayLeach(plCredit);

    // Below the caption and three rows of edits: 6 + 28 * 4 = 118, which leaves the grid 322 - 118
    // - 20 = 184 above the status bar.
    const Integer gridTop = cSrvPayTop + cSrvPayRow * 4;
    srvPayBillsGrid.SetName("srvPayBillsGrid");
    srvPayBillsGrid.SetParent(this);
    srvPayBillsGrid.SetHint(prmLangs::_("الخدمات"));
    srvPayBillsGrid.SetSolid(true);
    srvPayBillsGrid.SetDrawFullRows(true);
    // Only a starting value; ShowRows cuts it to the rows held after a read.
    srvPayBillsGrid.SetRows(9999);
    srvPayBillsGrid.SetFullWidth(true);
    srvPayBillsGrid.SetScrollBars(TprmCustomScrollControl::ssVertical);
    srvPayBillsGrid.SetBounds(0, gridTop, cSrvPayWidth, cSrvPayHeight - gridTop - cSrvPayStatus);

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    TpmrStatusBar::TPanel& first = StatusBar.AddPanel();
    first.Width = 100;
    first.Alignment = taCenter;
    StatusBar.AddPanel().Width = 200;
    StatusBar.SetBounds(0, cSrvPayHeight - cSrvPayStatus, cSrvPayWidth, cSrvPayStatus);
    StatusBar.SetAlign(alBottom);

    // Any change of a filter, the payment date or a kind lists the bills again.
    AccEdit.OnDataChanged = [this] { Reload(); };
    PayMunimentEdit.OnDataChanged = [this] { Reload(); };
    ReceiptMunimentEdit.OnDataChanged = [this] { Reload(); };
    DateEdit.OnChange = [this] { Reload(); };
    FromDateEdit.OnChange = [this] { Reload(); };
    ToDateEdit.OnChange = [this] { Reload(); };
    FitToWidth();
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TServicesPayForm::~TServicesPayForm() {
    BeforeDestruction();
    // The handlers capture this and call Reload, so they are dropped before the controls are taken
    // apart.
    AccEdit.OnDataChanged = nullptr;
    PayMunimentEdit.OnDataChanged = nullptr;
    ReceiptMunimentEdit.OnDataChanged = nullptr;
    DateEdit.OnChange = nullptr;
    FromDateEdit.OnChange = nullptr;
    ToDateEdit.OnChange = nullptr;
    // The controls are members and are destroyed before the base class part of the form. Detaching
    // them first keeps the base from finding dead children. A control added to the form belongs in
    // this list too.
    for (TControl* control : std::initializer_list<TControl*>{&FilterLbl, &DateEdit, &AccEdit, &FromDateEdit,
                                                               &ToDateEdit, &PayMunimentEdit, &ReceiptMunimentEdit,
                                                               &srvPayBillsGrid, &StatusBar})
        control->SetParent(nullptr);
}

void TServicesPayForm::ServerDate() {
    DateEdit.LoadServerDate();
}

void TServicesPayForm::DoParamsChanged() {
    TsrvForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams>& params = Params();
    FMuniment = params ? prmClasses::ParamAsInteger(params->ItemOfName("Muniment")) : 0;
    TvqeSession* session = vqeSession();
    // Stays nullptr without a session, for a kind of 0 and for a kind of another class;
    // WritePaymentsClick then refuses to write. The grid gets the same value, null included.
    FMunItem = session != nullptr && FMuniment != 0
                   ? dynamic_cast<TSrvPayMuniment*>(session->Muniments().GetMunItem(FMuniment))
                   : nullptr;
    srvPayBillsGrid.Muniment = FMunItem;
    if (FMunItem != nullptr) {
        // The kind only proposes these two; the user can change them afterwards, and SrvPayParams
        // reads the edits, not the kind.
        PayMunimentEdit.SetData(FMunItem->PayMuniment());
        ReceiptMunimentEdit.SetData(FMunItem->ReceiptMuniment());
    }
    ServerDate();
    BuildLinks();
}

void TServicesPayForm::DoStartUp() {
    TsrvForm::DoStartUp();
    // The first listing. Changes made by DoParamsChanged while Starting() holds are ignored by
    // Reload, so without this call the grid would wait for the user to touch a filter.
    Reload();
}

// Builds a fresh set at each call from what the edits hold at that moment. The payment date is
// left out: it dates the payments and does not filter the bills.
std::shared_ptr<IMiscParams> TServicesPayForm::SrvPayParams() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Account")->SetAsInteger(static_cast<Integer>(AccEdit.Data()));
    params->GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    params->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
    params->GetParam("PayMun")->SetAsInteger(static_cast<Integer>(PayMunimentEdit.Data()));
    params->GetParam("ReceiptMun")->SetAsInteger(static_cast<Integer>(ReceiptMunimentEdit.Data()));
    return params;
}

void TServicesPayForm::Reload() {
    // The second test protects a shown group: its date is put into DateEdit, and that change must
    // not replace its rows with open bills.
    if (Starting() || !FPayGroup.empty()) return;
    srvPayBillsGrid.ReadData(SrvPayParams());
    ShowRows();
}

// To be called after each read of the grid, as both Reload and SetPayGroup do, since the row count
// does not follow the data by itself.
void TServicesPayForm::ShowRows() {
    // A solid grid shows the rows it holds, and no empty ones to type into.
    srvPayBillsGrid.SetRows(srvPayBillsGrid.RowCount());
    srvPayBillsGrid.Invalidate();
}

void TServicesPayForm::SetPayGroup(const std::string& vGuid) {
    if (vGuid == FPayGroup) return;
    // Set before the branches below, because Reload returns at once while FPayGroup holds a text.
    FPayGroup = vGuid;
    srvPayBillsGrid.SetReadOnly(!FPayGroup.empty());
    if (FPayGroup.empty())
        Reload();
    else {
        srvPayBillsGrid.ReadPayGroup(FPayGroup);
        ShowRows();
    }
    // The write and cancel links take their flags from FPayGroup at build time, so they are built
    // anew for the other mode.
    BuildLinks();
}

void TServicesPayForm::SelectPayGroupClick() {
    std::string guid;
    Integer dealer = 0;
    TDateTime date;
    const std::vector<std::string> kinds(std::begin(ServicesPay::GroupsGuids), std::end(ServicesPay::GroupsGuids));
    if (!vqaSelectPayGroup::DoSelectPayGroup(kinds, guid, dealer, date)) return;
    // Comes before the group is read: if this change lists the open bills once more, the group's
    // rows still have the last word.
    DateEdit.SetAsDate(date);
    SetPayGroup(guid);
}

void TServicesPayForm::CancelPayGroupClick() {
    // Leaving the group first lets the list and the links return to the open bills; the group's
    // date is then replaced by the server's.
    SetPayGroup({});
    ServerDate();
}

bool TServicesPayForm::WritePaymentsClick() {
    if (!FPayGroup.empty()) return false;
    if (FMunItem == nullptr) {
        prmClasses::MsgBox()->MsgStop(prmLangs::_(std::string(ServicesPay::MsgNoPayKind)));
        return false;
    }
    // The items only register their conditions; Validate() below judges the date and the grid's
    // own checks together, and nothing is asked or written when it fails.
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, prmLangs::_("stocks->msgInvalidDate"), vkError, &DateEdit);
    srvPayBillsGrid.InitWriteValidators();
    if (!prmEngines::Validator()->Validate()) return false;
    if (!prmClasses::MsgBox()->MsgYes(prmLangs::_("stocks->msgSaveData"))) return false;
    TManagedParams params;
    params.Force("MnpyMuniment").SetAsInteger(FMuniment);
    params.Force("MnpyDate").SetAsDateTime(DateEdit.AsDate());
    params.Force("MnpyDealer").SetAsString({});
    params.Force("SinglePrint").SetAsBoolean(false);
    srvPayBillsGrid.WriteData(params);
    // Taken before Reload, which reads the grid again, so that the answer is about the write just
    // made.
    const bool written = srvPayBillsGrid.LastMunPays() != 0;
    Reload();
    return written;
}

void TServicesPayForm::DoBuildLinks() {
    TsrvForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    // The pointers are replaced at each build, so a link kept from an earlier build must not be
    // used after SetPayGroup or a change of parameters.
    FWriteLink = RegisterToolLink(
        "تخزين الدفعات", [this](TToolLink*) { (void)WritePaymentsClick(); }, Int64(0), FPayGroup.empty());
    FSelectGroupLink = RegisterToolLink(
        "عرض مجموعة", [this](TToolLink*) { SelectPayGroupClick(); }, Int64(0), true);
    FCancelGroupLink = RegisterToolLink(
        "الغاء عرض مجموعة", [this](TToolLink*) { CancelPayGroupClick(); }, Int64(0), !FPayGroup.empty());
}
