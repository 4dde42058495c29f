// The management window of one model kind's saved models.

#include "core/screens/vqeManageModels.h"
#include "core/screens/vqeScreensLayout.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <utility>

namespace {

// Privileges of the window's seed behind the buttons, in their order.
constexpr const char* sInsert = "Insert";
constexpr const char* sUpdate = "Update";
constexpr const char* sDelete = "Delete";
constexpr const char* sDesign = "Design";
constexpr const char* sBrowse = "pmrBrowserViewer";
constexpr const char* sPrint = "pmrPrintViewer";

// A missing session, or one without a logged-in user, counts as no administrator, so callers can
// pass GetSession() without testing it.
bool IsAdministrator(TvqeSession* vSession) {
    return vSession != nullptr && vSession->GetLoginUser() != nullptr && vSession->GetLoginUser()->IsAdmin;
}

} // namespace

// ModelsGrid is only a reference to what ModelsGridOwned holds. The owner is declared first in the
// class and so is created first; swapping the two members would bind the reference through an
// empty pointer.
TvqeManageModelsForm::TvqeManageModelsForm()
    : ModelsGridOwned(rtl::New<TvqeManageModelsGrid>()), ModelsGrid(*ModelsGridOwned) {
    vqeDialogControls::Frame(*this, "vqeManageModelsForm", vqeManageModels::Caption, 1000, 506, false);

    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(155);
    FilterEdit.SetLabelText("تصفيه");
    FilterEdit.SetBounds(8, 8, 460, 24);
    // The typed text anywhere in the name.
    FilterEdit.OnHitChange = [this] {
        const std::string text = FilterEdit.Text();
        // An empty text goes through bare, which clears the filter instead of setting "%%". Typing
        // "abc" filters on "%abc%".
        ModelsGrid.SetFilterName(text.empty() ? text : "%" + text + "%");
    };

    ModelsGrid.SetName("ModelsGrid");
    ModelsGrid.SetParent(this);
    ModelsGrid.SetCaption("النماذج");
    ModelsGrid.SetSolid(true);
    ModelsGrid.SetAllowResize(false);
    ModelsGrid.SetRowSelect(true);
    ModelsGrid.SetRowHeight(21);
    ModelsGrid.SetBounds(8, 40, 984, 414);
    ModelsGrid.OnDblClick = [this] {
        if (IsAllow(sUpdate)) EditClick();
    };

    const Integer top = 464;
    struct TPlace {
        TButton* Button;
        const char* Name;
        const char* Caption;
    };
    const TPlace places[] = {{&NewBtn, "NewBtn", "&جديد"},
                             {&EditBtn, "EditBtn", "&تعديل"},
                             {&DeleteBtn, "DeleteBtn", "ح&ذف"},
                             {&RefreshBtn, "RefreshBtn", "تحديث"},
                             {&DesignBtn, "DesignBtn", "تصميم"},
                             {&BrowseBtn, "BrowseBtn", "استعراض"},
                             {&PrintBtn, "PrintBtn", "طباعه"},
                             {&EditDepartmentBtn, "EditDepartmentBtn", "تعديل القسم"},
                             {&ActivitiesBtn, "ActivitiesBtn", "الفعاليات"}};
    // Nine buttons, 90 wide and 96 apart, start at 8; the last runs from 776 to 866 and leaves
    // room for CloseBtn at 902. A tenth would run from 872 to 962 and overlap it.
    Integer left = 8;
    for (const TPlace& place : places) {
        vqeScreensLayout::PlaceButton(*place.Button, this, place.Name, place.Caption, {left, top, left + 90, top + 32});
        left += 96;
    }
    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetCaption("اغلاق");
    CloseBtn.SetParent(this);
    CloseBtn.SetBounds(902, top, 90, 32);

    NewBtn.OnClick = [this] { NewClick(); };
    EditBtn.OnClick = [this] { EditClick(); };
    DeleteBtn.OnClick = [this] { DeleteClick(); };
    RefreshBtn.OnClick = [this] { RefreshClick(); };
    DesignBtn.OnClick = [this] { DesignClick(); };
    BrowseBtn.OnClick = [this] { BrowseClick(); };
    PrintBtn.OnClick = [this] { PrintClick(); };
    EditDepartmentBtn.OnClick = [this] { EditDepartmentClick(); };
    ActivitiesBtn.OnClick = [this] { ActivityClick(); };
    EditDepartmentBtn.SetVisible(IsAdministrator(GetSession()));
    // Mirroring comes after all the controls have been placed, because it works on the places they
    // have by then. A control added to the window belongs above this call.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The buttons, the filter and the grid are members, so they are destroyed before the base class
// that holds them as children. Taking them off their parent here keeps the base from reaching
// controls that are already gone.
TvqeManageModelsForm::~TvqeManageModelsForm() {
    BeforeDestruction();
    // The handlers capture this; they are dropped before the controls are detached, so no late
    // event can call into a form that is being torn down.
    FilterEdit.OnHitChange = nullptr;
    ModelsGrid.OnDblClick = nullptr;
    for (TButton* button : {&NewBtn, &EditBtn, &DeleteBtn, &RefreshBtn, &DesignBtn, &BrowseBtn, &PrintBtn,
                            &EditDepartmentBtn, &ActivitiesBtn})
        button->OnClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&ModelsGrid, &FilterEdit, &NewBtn, &EditBtn, &DeleteBtn,
                                                              &RefreshBtn, &DesignBtn, &BrowseBtn, &PrintBtn,
                                                              &EditDepartmentBtn, &ActivitiesBtn, &CloseBtn})
        control->SetParent(nullptr);
}

// The grid's row index is checked against both ends, since the grid can be empty or have no
// current row. The 0 this gives then is what PrintClick and DoGetActivityData take as "no model".
Int64 TvqeManageModelsForm::CurModel() const {
    const Integer row = ModelsGrid.CurRow();
    return row >= 0 && row < ModelsGrid.RowCount() ? ModelsGrid.CurTag() : 0;
}

void TvqeManageModelsForm::DoParamsUpdated() {
    TvqeForm::DoParamsUpdated();
    const std::shared_ptr<IMiscParams>& params = Params();
    if (params) {
        if (const IParamItem* item = params->ItemOfName("ModelClass")) {
            const std::string guid = item->GetAsString();
            const TvqeModelClass* kind = vqeModels().Find(guid);
            // Comparing the kinds alone is not enough: two different unregistered GUIDs both give
            // nullptr, and the grid would stay on the first one. The filter's own GUID tells them
            // apart.
            if (kind != FModelClass || ModelsGrid.FilterGuid() != guid) {
                FModelClass = kind;
                // A registered kind filters by its own spelling of the GUID. An unknown GUID is
                // still handed to the grid, so the rows of the previous kind do not stay on show.
                ModelsGrid.SetFilterGuid(kind != nullptr ? kind->Guid : guid);
            }
        }
        // Handled after "ModelClass", because the row has to be looked for among the rows of the
        // new kind when both parameters arrive together.
        if (const IParamItem* item = params->ItemOfName("ID")) ModelsGrid.SetCurTag(item->GetAsInt64());
    }
    UpdateButtons();
}

// Disabling is only what the user sees. The click methods are public, so those behind these
// privileges ask IsAllow again themselves. Refresh and the activities have no privilege and stay
// as they are.
void TvqeManageModelsForm::UpdateButtons() {
    NewBtn.SetEnabled(IsAllow(sInsert));
    EditBtn.SetEnabled(IsAllow(sUpdate));
    DeleteBtn.SetEnabled(IsAllow(sDelete));
    DesignBtn.SetEnabled(IsAllow(sDesign));
    BrowseBtn.SetEnabled(IsAllow(sBrowse));
    PrintBtn.SetEnabled(IsAllow(sPrint));
    EditDepartmentBtn.SetVisible(IsAdministrator(GetSession()));
}

void TvqeManageModelsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqeForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    // The same constants are asked through IsAllow, so a privilege added to a button must be added
    // to this list too, or the seed does not declare it from here.
    for (const char* name : {sInsert, sUpdate, sDelete, sDesign, sBrowse, sPrint})
        TPrivilege::Create(vPrivileges, name);
}

void TvqeManageModelsForm::DoGetActivityData(TvqeActivityData& vData) {
    vData.Guid = std::string(vqeManageModels::ActivityGuid);
    vData.ID = CurModel();
    // A non-zero id from CurModel means that the current row is within the grid, so the name can
    // be read without another range check.
    if (vData.ID != 0) vData.Text = ModelsGrid.NameCol()->ReadRowValue<std::string>(ModelsGrid.CurRow());
}

void TvqeManageModelsForm::NewClick() {
    // FModelClass is also nullptr for a GUID that is not registered; such a window lists rows but
    // cannot create a model.
    if (FModelClass == nullptr || !IsAllow(sInsert)) return;
    if (vqeModels().Insert(FModelClass->Guid, Params() ? Params() : prmClasses::MakeParams())) ModelsGrid.ReadData();
}

void TvqeManageModelsForm::EditClick() {
    if (!IsAllow(sUpdate)) return;
    ModelsGrid.EditSelected();
}

void TvqeManageModelsForm::DeleteClick() {
    if (!IsAllow(sDelete)) return;
    // The privilege is tested before the question, so a user without it is never asked to confirm.
    if (prmEngines::MsgYes(vqeManageModels::DeleteQuestion)) ModelsGrid.DeleteSelected();
}

void TvqeManageModelsForm::RefreshClick() {
    ModelsGrid.ReadData();
}

void TvqeManageModelsForm::EditDepartmentClick() {
    if (IsAdministrator(GetSession())) ModelsGrid.EditDepartment();
}

// Adds the two values to the set it is given instead of copying it, so each caller passes a
// freshly made set. vParams must not be null. A kind without a report name, or a window without
// seed items, makes the call do nothing, and the result of Execute is dropped.
void TvqeManageModelsForm::RunReportSeed(const std::shared_ptr<IMiscParams>& vParams) {
    if (FModelClass == nullptr || FModelClass->ReportName.empty()) return;
    vParams->AddValue("MunGuid", TValue::From(FModelClass->Guid));
    vParams->AddValue("SeedName", TValue::From(SeedName()));
    if (TSeedItems* seeds = GetSeedItems()) (void)seeds->Execute(FModelClass->ReportName, vParams);
}

void TvqeManageModelsForm::DesignClick() {
    if (!IsAllow(sDesign)) return;
    RunReportSeed(prmClasses::MakeParams({"DesignReport"}, {TValue::From(true)}));
}

void TvqeManageModelsForm::BrowseClick() {
    if (!IsAllow(sBrowse)) return;
    // Runs without a current model as well, with "ModelID" 0, whereas PrintClick stops in that
    // case.
    RunReportSeed(prmClasses::MakeParams({"ModelID", "Run"}, {TValue::From(CurModel()), TValue::From(true)}));
}

void TvqeManageModelsForm::PrintClick() {
    if (!IsAllow(sPrint)) return;
    const Int64 model = CurModel();
    if (model == 0) return;
    // sPrint serves twice, as the privilege asked above and as the "Viewer" value sent to the
    // report seed, so changing the constant changes both.
    RunReportSeed(prmClasses::MakeParams({"ModelID", "Run", "Viewer"},
                                         {TValue::From(model), TValue::From(true), TValue::From(std::string(sPrint))}));
}
