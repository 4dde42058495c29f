// The bills-payment screen of the stock plug-in (stockplugDocuments.h).
#include "modules/stock/plugin/stockplugDocuments.h"

#include "modules/stock/agent/stcClassesKinds.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

namespace {

constexpr Integer cBillsPayWidth = 960;
constexpr Integer cBillsPayHeaderRows = 2;
constexpr Integer cBillsPayGridHeight = 340;

} // namespace

// FBillsGrid holds the grid and BillsGrid is a plain reference to the same object, so FBillsGrid
// must be initialised first and must live as long as the form. The button drops WritePayments'
// result; other callers can use it.
TstockplugBillsPayForm::TstockplugBillsPayForm()
    : FBillsGrid(rtl::New<TstcBillsPayGrid>()), BillsGrid(*FBillsGrid) {
    SetName("stockplugBillsPayForm");
    SetCaption(prmLangs::_("تسديد الفواتير"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(DateEdit, this, "DateEdit", nullptr, "التاريخ", 0, 0);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", nullptr, "الحساب", 1, 0);
    stockplugDocuments::PlaceSideButton(WriteBtn, this, "WriteBtn", "تخزين الدفعات", 0, [this] { (void)WritePayments(); });
    // The chosen account's open bills join the list.
    AccEdit.OnDataChanged = [this] { LoadBills(); };
    // The grid starts six pixels under the header rows, and the client height below is this top
    // plus the grid's 340. A third header row needs cBillsPayHeaderRows raised, or its controls
    // would lie under the grid.
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cBillsPayHeaderRows + 6;
    BillsGrid.SetName("BillsGrid");
    BillsGrid.SetParent(this);
    BillsGrid.SetBounds(0, gridTop, cBillsPayWidth, cBillsPayGridHeight);
    BillsGrid.SetAlign(alBottom);
    // Its many columns keep their widths and scroll.
    BillsGrid.SetFullWidth(false);
    SetClientSize(cBillsPayWidth, gridTop + cBillsPayGridHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The account's handler is cleared before the controls are detached, so that no change during the
// teardown can call LoadBills on a form already going.
TstockplugBillsPayForm::~TstockplugBillsPayForm() {
    BeforeDestruction();
    AccEdit.OnDataChanged = nullptr;
    vqaPlace::Detach({&DateEdit, &AccEdit, &WriteBtn, &BillsGrid});
}

// Takes the kind's number from the Muniment parameter. FMunItem stays null when there are no
// parameters, no session, a zero number or a kind of another class, and WritePayments then refuses
// to run.
void TstockplugBillsPayForm::DoParamsChanged() {
    TstcForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams>& params = Params();
    FMuniment = params ? prmClasses::ParamAsInteger(params->ItemOfName("Muniment")) : 0;
    TvqeSession* session = vqeSession();
    FMunItem = session != nullptr && FMuniment != 0
                   ? dynamic_cast<TBillsPayMuniment*>(session->Muniments().GetMunItem(FMuniment))
                   : nullptr;
    BillsGrid.SetMuniment(FMunItem);
    if (FMunItem != nullptr) SetCaption(FMunItem->Name());
    if (session != nullptr) DateEdit.SetAsDate(session->ServerDate());
}

void TstockplugBillsPayForm::LoadBills() {
    BillsGrid.LoadAccBills(static_cast<Integer>(AccEdit.Data()));
}

// Returns true only when the grid reports a last payment other than zero. A missing kind, a failed
// check or a No to the question returns false before anything is written and leaves the list as it
// was.
bool TstockplugBillsPayForm::WritePayments() {
    if (FMunItem == nullptr) return false;
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, prmLangs::_("stocks->msgInvalidDate"), vkError, &DateEdit);
    // The date's check and the grid's checks are both set up before the one Validate call that
    // judges them.
    BillsGrid.InitWriteValidators();
    if (!prmEngines::Validator()->Validate()) return false;
    if (!prmClasses::MsgBox()->MsgYes(prmLangs::_("accounts->msgSaveData"))) return false;
    TManagedParams params;
    params.Force("MnpyMuniment").SetAsInteger(FMuniment);
    params.Force("MnpyDate").SetAsDateTime(DateEdit.AsDate());
    params.Force("MnpyDealer").SetAsString({});
    params.Force("SinglePrint").SetAsBoolean(false);
    BillsGrid.WriteData(params);
    // Read before Clear and LoadBills, so that the answer comes from the write and not from the
    // list loaded after it.
    const bool written = BillsGrid.LastMunPays() != 0;
    // What is still open of the account's bills, read again.
    BillsGrid.Clear();
    LoadBills();
    return written;
}
