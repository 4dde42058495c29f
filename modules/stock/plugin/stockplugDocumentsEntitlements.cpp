// The instalment ways' card and the instalment plans' screen of the stock
// plug-in (stockplugDocuments.h).
#include "modules/stock/plugin/stockplugDocuments.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/forms/stcEnttNew.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/params/pmpClasses.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr Integer cWaysCardWidth = 640;
// Rows 0 to 4 are used by the constructor below, and the card's height is worked out from this
// number. It must grow with the highest row placed.
constexpr Integer cWaysCardRows = 5;
constexpr Integer cPlansWidth = 960;
// The header uses rows 0 to 2; both grids are placed below them by this number.
constexpr Integer cPlansHeaderRows = 3;
constexpr Integer cPlansGridHeight = 260;
constexpr Integer cDuesGridHeight = 180;

// The kinds a due may become: a payment (received or paid) or a sale.
constexpr const char* cDueKindGuids = "DebitPayments,CreditPayments,SaleBill,SaleAutoProdBill";

// A check box of the screen's header at row vRow of column vColumn, as
// vqaPlace places the labelled controls.
void PlaceCheck(TprmCheckBox& vBox, TWinControl* vParent, const char* vName, const char* vCaption, Integer vColumn,
                Integer vRow, std::function<void()> vOnClick) {
    // Column 0 starts at FirstLeft and column 1 at FirstLeft plus one column's width and a gap of
    // 16. The handler is set last, so that naming and placing the box cannot start a load.
    vBox.SetName(vName);
    vBox.SetParent(vParent);
    vBox.SetCaption(prmLangs::_(vCaption));
    vBox.SetBounds(vqaPlace::FirstLeft + vColumn * (vqaPlace::ColumnWidth + 16),
                   vqaPlace::FirstTop + vqaPlace::RowHeight * vRow, vqaPlace::ColumnWidth, 24);
    vBox.OnClick = std::move(vOnClick);
}

} // namespace

// ---------------------------------------------------------------- the ways' card

TstockplugEnttWaysCardForm::TstockplugEnttWaysCardForm() {
    SetName("EnttWaysCardForm");
    SetCaption("بطاقة طريقة تقسيط");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    stockplugCards::Place(NameEdit, this, "NameEdit", "EntwName", "الاسم", 0, 0);
    // Set before the edit is placed, so that it offers only the four kinds a due may become from
    // the start.
    MunimentEdit.MunGuids = cDueKindGuids;
    stockplugCards::Place(MunimentEdit, this, "MunimentEdit", "EntwMuniment", "مستند القسط", 1, 0);
    stockplugCards::Place(CountEdit, this, "CountEdit", "EntwCount", "عدد الاقساط", 0, 1);
    stockplugCards::Place(IntervalEdit, this, "IntervalEdit", "EntwInterval", "المدة بين الاقساط", 1, 1);
    stockplugCards::Place(RoundEdit, this, "RoundEdit", "EntwRound", "التقريب", 0, 2);
    stockplugCards::Place(FactorsEdit, this, "FactorsEdit", "EntwFactors", "نسب الاقساط", 1, 2);
    stockplugCards::Place(ElementEdit, this, "ElementEdit", "EntwElement", "المادة", 0, 3);
    stockplugCards::Place(IsManualChk, this, "IsManualChk", "EntwIsManual", "الاقساط يدوية", 1, 3);
    stockplugCards::Place(NoteEdit, this, "NoteEdit", "EntwNote", "ملاحظات", 0, 4);
    // Called once all the controls are placed. The height is the five rows plus 8 pixels, but not
    // less than the height of a small card.
    FinishCard(cWaysCardWidth,
               std::max(vqaPlace::FirstTop + vqaPlace::RowHeight * cWaysCardRows + 8, vqaPlace::SmallCardHeight));
}

TstockplugEnttWaysCardForm::~TstockplugEnttWaysCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &MunimentEdit, &CountEdit, &IntervalEdit, &RoundEdit, &FactorsEdit, &ElementEdit,
                      &IsManualChk, &NoteEdit});
}

// Besides the table and its key, the base card learns here how to find a way. FindEditClass is a
// factory that makes a new lookup edit at each call and hands its ownership to the caller.
void TstockplugEnttWaysCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstockplugCardForm::InitDBInfo(Info);
    Info.TableName = "EnttWays";
    Info.IDField = "EntwID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TEnttWaysEdit>()); };
    Info.NameEdit = &NameEdit;
}

// Says which table and column refer to a way, with the caption shown for that use. Another table
// that comes to hold a way's id needs its own entry here.
std::vector<TstockplugRowUse> TstockplugEnttWaysCardForm::RowUses() const {
    return {{"Entitlements", "EnttWay", "خطط التقسيط"}};
}

// ---------------------------------------------------------------- the plans' screen

TstockplugEntitlementsForm::TstockplugEntitlementsForm()
    : FPlansGrid(rtl::New<TEntitlemnetsGrid>()), FDuesGrid(rtl::New<TEnttItemsGrid>()), PlansGrid(*FPlansGrid),
      DuesGrid(*FDuesGrid) {
    SetName("stockplugEntitlementsForm");
    SetCaption(prmLangs::_("خطط التقسيط"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(WayEdit, this, "WayEdit", nullptr, "طريقة التقسيط", 0, 0);
    stockplugDocuments::PlaceSideButton(NewBtn, this, "NewBtn", "خطة تقسيط جديدة", 0, [this] { (void)NewPlan(); });
    vqaPlace::Labelled(AccEdit, this, "AccEdit", nullptr, "الحساب", 0, 1);
    AccEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(FilterEdit, this, "FilterEdit", nullptr, "بحث", 1, 1);
    stockplugDocuments::PlaceSideButton(ShowBtn, this, "ShowBtn", "عرض", 1, [this] { LoadPlans(); });
    PlaceCheck(ShowDoneChk, this, "ShowDoneChk", "عرض المنتهية", 0, 2, [this] { LoadPlans(); });
    PlaceCheck(ShowDuesChk, this, "ShowDuesChk", "الاقساط المستحقة", 1, 2, [this] { LoadPlans(); });
    stockplugDocuments::PlaceSideButton(CreateDuesBtn, this, "CreateDuesBtn", "انشاء سندات الاقساط", 2,
                                        [this] { (void)CreateTickedDues(); });
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cPlansHeaderRows + 6;
    PlansGrid.SetName("PlansGrid");
    PlansGrid.SetParent(this);
    PlansGrid.SetBounds(0, gridTop, cPlansWidth, cPlansGridHeight);
    // Its sixteen columns keep their widths and scroll.
    PlansGrid.SetFullWidth(false);
    // The plans' grid fills the dues' grid itself, so it is given the link before the row handler
    // below can ask it to update.
    PlansGrid.SetItemsGrid(&DuesGrid);
    // The dues of the plan under the cursor follow it.
    PlansGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer) { PlansGrid.UpdateItemsGrid(false); };
    DuesGrid.SetName("DuesGrid");
    DuesGrid.SetParent(this);
    DuesGrid.SetBounds(0, gridTop + cPlansGridHeight, cPlansWidth, cDuesGridHeight);
    DuesGrid.SetAlign(alBottom);
    DuesGrid.SetFullWidth(true);
    // The dues' grid starts where the plans' grid ends, and the window's height is the header plus
    // both grids: 260 and 180 pixels under gridTop.
    SetClientSize(cPlansWidth, gridTop + cPlansGridHeight + cDuesGridHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Handlers and the link between the grids are cut before anything is detached. Otherwise a row
// change or a click during the teardown could reach LoadPlans or a grid that is already leaving.
TstockplugEntitlementsForm::~TstockplugEntitlementsForm() {
    BeforeDestruction();
    PlansGrid.OnRowChanged = nullptr;
    PlansGrid.SetItemsGrid(nullptr);
    ShowDoneChk.OnClick = nullptr;
    ShowDuesChk.OnClick = nullptr;
    vqaPlace::Detach({&WayEdit, &NewBtn, &AccEdit, &FilterEdit, &ShowBtn, &ShowDoneChk, &ShowDuesChk, &CreateDuesBtn,
                      &PlansGrid, &DuesGrid});
}

// The list is filled as soon as the form gets its parameters, without waiting for the show button.
void TstockplugEntitlementsForm::DoParamsChanged() {
    TEnttForm::DoParamsChanged();
    LoadPlans();
}

// The one way to fill the list: the show button, both check boxes, a new plan and a collection of
// dues come here, so the filters on screen apply each time. The grid is told whether it shows dues
// before it loads, because the rows it reads then depend on that.
void TstockplugEntitlementsForm::LoadPlans() {
    const bool dues = ShowDuesChk.Checked();
    PlansGrid.SetShowDues(dues);
    CreateDuesBtn.SetEnabled(dues);
    TManagedParams params;
    params.Force("Filter").SetAsString(FilterEdit.Text());
    params.Force("EnttAccount").SetAsInt64(AccEdit.Data());
    params.Force("ShowDone").SetAsBoolean(ShowDoneChk.Checked());
    PlansGrid.Load(params);
}

// Needs a chosen way. Returns false when none is chosen or when DoNewEntt does not make a plan,
// and the list is then left as it is; only a plan really made causes a reload.
bool TstockplugEntitlementsForm::NewPlan() {
    TprmValidateItem::Create(WayEdit.Data() == 0, prmLangs::_("stocks->msgEmptyEnttWay"), vkError, &WayEdit);
    if (!prmEngines::Validator()->Validate()) return false;
    if (!DoNewEntt(static_cast<Integer>(WayEdit.Data()))) return false;
    LoadPlans();
    return true;
}

// Works only while the grid shows dues, because its rows stand for dues only then. It returns the
// number of documents the agent reports as made, which is 0 when the agent is not open, dues are
// not shown or nothing is ticked.
Integer TstockplugEntitlementsForm::CreateTickedDues() {
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr || !PlansGrid.ShowDues()) return 0;
    std::vector<Int64> ticked;
    // The agent wants ids, not row numbers, and each row carries its id as its tag. With rows 0
    // and 2 ticked and tagged 71 and 80, the agent is given 71 and 80, in the grid's order.
    for (Integer row = 0; row < PlansGrid.RowCount(); ++row)
        if (PlansGrid.SelectCol->ReadRowValue<bool>(row)) ticked.push_back(PlansGrid.Columns()->GetRowsTag(row));
    TprmValidateItem::Create(ticked.empty(), prmLangs::_("stocks->msgNoDueTicked"), vkError, &PlansGrid);
    if (!prmEngines::Validator()->Validate()) return 0;
    const TEnttDueDocs made = agent->CreateEnttDues(ticked);
    // Has to come before the reload below, while the grid still holds the rows that were ticked.
    PlansGrid.UpdateDueCreates(made);
    // A collected due is no longer open.
    LoadPlans();
    return static_cast<Integer>(made.size());
}
