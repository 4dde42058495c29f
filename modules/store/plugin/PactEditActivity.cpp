/*
 * Runs one modal form through three uses: entering a new row of "ProdActivities", editing an open
 * one and closing it. DoEditActivity drives it in a fixed order: Init stores the id and the mode,
 * LoadData fills and locks the controls from them, the validators guard OK, and SaveData writes
 * after the dialog has ended. An id of 0 stands for a row not yet inserted, and SaveData replaces
 * it with the id the database returns. Date and time sit in separate controls and are joined to or
 * split from one instant by the two helpers below.
 */
#include "modules/store/plugin/PactEditActivity.h"

#include "modules/store/stfClasses.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/orders/forms/ordDialogsForms.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkForms.h"

#include <cmath>
#include <initializer_list>

using prmLangs::_;

namespace {

constexpr Integer cPeaEditorWidth = 640;
// Seven control rows fit above the grid; the form's height is worked out from this too, so another
// row has to be counted here.
constexpr Integer cPeaGridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * 7 + 4;
constexpr Integer cPeaGridHeight = 150;

// Reads one production option by name; an option that is not there counts as 0.
Integer PactOption(const char* vName) {
    TPactOptions options = TPactOptionsHelper::Load();
    const PDataString value = options.Find(vName);
    return value ? value.AsInteger() : 0;
}

// Joins a date box and a time box: day 45000 with 18:00 gives 45000.75. An empty date gives 0
// whatever the time says, so a lone time never passes for an instant.
TDateTime Instant(const TprmDateEdit& vDate, const TprmTimeEdit& vTime) {
    const double day = std::floor(static_cast<double>(vDate.AsDate()));
    if (day == 0) return TDateTime(0);
    return TDateTime(day + static_cast<double>(vTime.Value()));
}

// The reverse of Instant: 45000.75 fills day 45000 and 18:00. An instant of 0 blanks both boxes,
// where splitting it would show midnight as if it had been entered.
void SetInstant(TprmDateEdit& vDate, TprmTimeEdit& vTime, TDateTime vValue) {
    const double value = static_cast<double>(vValue);
    if (value == 0) {
        vDate.SetAsDate(TDateTime(0));
        vTime.SetText(std::string());
        return;
    }
    vDate.SetAsDate(TDateTime(std::floor(value)));
    vTime.SetValue(TDateTime(value - std::floor(value)));
}

// An id of 0 means nothing was chosen, so the parameter is cleared and no reference to a row 0 is
// written. The employee relies on this, being the one picker the validators let through empty.
void WriteRef(TkvcSQLCommand& vCommand, const char* vName, Int64 vID) {
    if (vID == 0)
        vCommand.Param(vName)->Clear();
    else
        kvFields::WriteAsInt64(vCommand.Param(vName), vID);
}

} // namespace

// Returns a reference to the one static function, so assigning to the result replaces the picker
// for every later click.
std::function<Int64()>& PactEditActivity::SelectDictateHook() {
    static std::function<Int64()> hook = [] {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("MunGuid")->SetAsString("ordProdDictate");
        return ordDialogs::DoSelectOrder(params);
    };
    return hook;
}

// The grid is owned by FPactDSCGrid, and PactDSCGrid is only a reference to it. The pointer must
// therefore stay declared ahead of the reference in the class, as members are initialised in
// declaration order.
TPactEditActivityForm::TPactEditActivityForm()
    : FPactDSCGrid(rtl::New<TpactDescriptorsGrid>()), PactDSCGrid(*FPactDSCGrid) {
    vqeDialogControls::Frame(*this, "PactEditActivityForm", _("فعاليات التصنيع"), cPeaEditorWidth,
                             cPeaGridTop + cPeaGridHeight + 8, true);
    vqaPlace::Labelled(ProdDictateEdit, this, "ProdDictateEdit", nullptr, "رفم امر الانتاج", 0, 0);
    vqaPlace::Labelled(DeviceEdit, this, "DeviceEdit", nullptr, "الجهاز", 0, 1);
    vqaPlace::Labelled(ModelEdit, this, "ModelEdit", nullptr, "القالب", 0, 2);
    vqaPlace::Labelled(MatEdit, this, "MatEdit", nullptr, "الماده", 0, 3);
    vqaPlace::Labelled(EmployeeEdit, this, "EmployeeEdit", nullptr, "الموظف", 0, 4);
    vqaPlace::Labelled(FromDateEdit, this, "FromDateEdit", nullptr, "من التاريخ", 1, 0);
    vqaPlace::Labelled(FromTimeEdit, this, "FromTimeEdit", nullptr, "من الساعه", 1, 1);
    vqaPlace::Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى التاريخ", 1, 2);
    vqaPlace::Labelled(ToTimeEdit, this, "ToTimeEdit", nullptr, "الى الساعه", 1, 3);
    ProdDictateEdit.SetReadOnly(true);
    ProdDictateEdit.SetButtonStyle(ebsEllipsis);
    ProdDictateEdit.OnButtonClick = [this] { ProdDictateEditButtonClick(); };
    // Leaves only, under the parents set below. The material picker is not among them, because its
    // choice depends on the dictate and is set in SetDictate.
    for (TvqeElementsEdit* edit : std::initializer_list<TvqeElementsEdit*>{&DeviceEdit, &ModelEdit, &EmployeeEdit})
        edit->SetLeach(lchChilds);
    DeviceEdit.ParentID = PactOption("DevParent");
    ModelEdit.ParentID = PactOption("MdlParent");
    EmployeeEdit.ParentID = PactOption("EmpParent");
    FPactDays = PactOption("PactDays");

    OpenNoteEdit.SetName("OpenNoteEdit");
    OpenNoteEdit.SetParent(this);
    OpenNoteEdit.SetHint(_("ملاحظات"));
    // The left column has five labelled rows (0 to 4), so this memo takes the two rows left above
    // the grid.
    OpenNoteEdit.SetBounds(vqaPlace::FirstLeft, vqaPlace::FirstTop + vqaPlace::RowHeight * 5, vqaPlace::ColumnWidth,
                           vqaPlace::RowHeight * 2 - 6);
    CloseNoteEdit.SetName("CloseNoteEdit");
    CloseNoteEdit.SetParent(this);
    CloseNoteEdit.SetHint(_("ملاحظات"));
    // The right column has only four labelled rows, so this memo starts one row higher and is
    // three rows tall; both memos end at the same height.
    CloseNoteEdit.SetBounds(vqaPlace::FirstLeft + vqaPlace::ColumnWidth + 16, vqaPlace::FirstTop + vqaPlace::RowHeight * 4,
                            vqaPlace::ColumnWidth, vqaPlace::RowHeight * 3 - 6);

    PactDSCGrid.SetName("PactDSCGrid");
    PactDSCGrid.SetParent(this);
    PactDSCGrid.SetHint(_("الواصفات"));
    PactDSCGrid.SetBounds(0, cPeaGridTop, cPeaEditorWidth, cPeaGridHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The controls are members, destroyed before the base form is, so they are detached here while
// both sides still exist. The click handler captures this and is dropped first.
TPactEditActivityForm::~TPactEditActivityForm() {
    BeforeDestruction();
    ProdDictateEdit.OnButtonClick = nullptr;
    vqaPlace::Detach({&ProdDictateEdit, &DeviceEdit, &ModelEdit, &MatEdit, &EmployeeEdit, &FromDateEdit,
                      &FromTimeEdit, &OpenNoteEdit, &ToDateEdit, &ToTimeEdit, &CloseNoteEdit, &PactDSCGrid});
}

// Only stores the two values; LoadData reads them, so it has to be called afterwards.
void TPactEditActivityForm::Init(Int64 vID, bool vForClose) {
    FPactID = vID;
    FForClose = vForClose;
}

TDateTime TPactEditActivityForm::FromInstant() const {
    return Instant(FromDateEdit, FromTimeEdit);
}

TDateTime TPactEditActivityForm::ToInstant() const {
    return Instant(ToDateEdit, ToTimeEdit);
}

// Keeps the id, its text and the material picker's dictate in step, so a change of dictate should
// go through here and not through FDictate alone. Number 12 and name X read "12 - X"; with id 0 or
// no transaction the box is blank.
void TPactEditActivityForm::SetDictate(Int64 vID) {
    FDictate = vID;
    std::string text;
    if (TkvcSQLTransaction* transaction = GetTransaction(); transaction != nullptr && vID != 0) {
        TManagedParams row =
            prmDB::LookupRowEx(*transaction, "viewOrdLookups", "OrdID", vID, {"OrdJurMunNumber", "OrdName"});
        text = rtl::Trim(row.Force("OrdJurMunNumber").AsString() + " - " + row.Force("OrdName").AsString());
    }
    ProdDictateEdit.SetText(text);
    MatEdit.SetDictate(vID);
}

void TPactEditActivityForm::ProdDictateEditButtonClick() {
    // The hook can be replaced, even by an empty function, and calling an empty std::function
    // throws, hence the test. Whatever comes back goes straight to SetDictate, so 0 empties the
    // box.
    const auto& hook = PactEditActivity::SelectDictateHook();
    SetDictate(hook ? hook() : 0);
}

void TPactEditActivityForm::LoadData() {
    // Closing writes only the end and the closing note, so the opening fields are locked in that
    // mode. The descriptors stay editable, since SaveData writes them in both modes.
    for (TControl* control : std::initializer_list<TControl*>{&ProdDictateEdit, &DeviceEdit, &ModelEdit, &MatEdit,
                                                              &EmployeeEdit, &FromDateEdit, &FromTimeEdit,
                                                              &OpenNoteEdit})
        control->SetEnabled(!FForClose);
    for (TControl* control : std::initializer_list<TControl*>{&ToDateEdit, &ToTimeEdit, &CloseNoteEdit})
        control->SetVisible(FForClose);
    TkvcSQLTransaction* transaction = GetTransaction();
    // Nothing to look up for a new activity: the controls stay as they were built, and the grid is
    // read with -1 in place of an activity id.
    if (FPactID == 0 || transaction == nullptr) {
        PactDSCGrid.ReadGrid(-1, prmClasses::MakeParams());
        return;
    }
    TManagedParams row = prmDB::LookupRowEx(
        *transaction, "viewProdActivities", "PactID", FPactID,
        {"PactDictate", "PactDevice", "PactModel", "PactMaterial", "PactEmployee", "PactFromDate", "PactToDate",
         "PactOpenNote", "PactCloseNote", "PactIsClosed", "OrdJurMunNumber", "OrdName", "DevName", "MdlName",
         "MatName", "EmpName"});
    const auto id = [&](const char* vName) { return row.Force(vName).AsInt64(); };
    SetInstant(FromDateEdit, FromTimeEdit, row.Force("PactFromDate").AsDateTime());
    SetInstant(ToDateEdit, ToTimeEdit, row.Force("PactToDate").AsDateTime());
    OpenNoteEdit.SetText(row.Force("PactOpenNote").AsString());
    CloseNoteEdit.SetText(row.Force("PactCloseNote").AsString());
    // The dictate goes in before the material, because it also sets the dictate that MatEdit works
    // under.
    SetDictate(id("PactDictate"));
    DeviceEdit.SetData(id("PactDevice"));
    ModelEdit.SetData(id("PactModel"));
    MatEdit.SetData(id("PactMaterial"));
    EmployeeEdit.SetData(id("PactEmployee"));
    FClosed = row.Force("PactIsClosed").AsBoolean();
    // An already closed row wins over the mode asked for: its end fields are shown even when the
    // form was opened for editing, and everything is locked. OK is disabled too, and the
    // validators refuse it as well.
    if (FClosed) {
        if (OKBtn() != nullptr) OKBtn()->SetEnabled(false);
        for (TControl* control : std::initializer_list<TControl*>{&ToDateEdit, &ToTimeEdit, &CloseNoteEdit})
            control->SetVisible(true);
        for (TControl* control : std::initializer_list<TControl*>{&ProdDictateEdit, &DeviceEdit, &ModelEdit,
                                                                  &MatEdit, &EmployeeEdit, &FromDateEdit,
                                                                  &FromTimeEdit, &OpenNoteEdit, &ToDateEdit,
                                                                  &ToTimeEdit, &CloseNoteEdit, &PactDSCGrid})
            control->SetEnabled(false);
    } else if (FForClose) {
        // Replaces the end just loaded with a proposal one hour after the start: a start at 10:30
        // proposes 11:30. It already satisfies the rule that the end must be later.
        SetInstant(ToDateEdit, ToTimeEdit, rtl::IncHour(row.Force("PactFromDate").AsDateTime(), 1));
    }
    PactDSCGrid.ReadGrid(FPactID, prmClasses::MakeParams());
}

// The checks are added for OK only, so Cancel is never held up by an incomplete form.
void TPactEditActivityForm::DoInitCloseValidators(Integer vCloseMode) {
    TstfForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // A closed activity is only shown.
    TprmValidateItem::Create(FClosed, _("msgInvalidDate"), vkError, &FromDateEdit);
    TprmValidateItem::Create(FDictate == 0, _("msgEmptyValue"), vkError, &ProdDictateEdit);
    TprmValidateItem::Create(DeviceEdit.Data() == 0, _("msgEmptyValue"), vkError, &DeviceEdit);
    TprmValidateItem::Create(ModelEdit.Data() == 0, _("msgEmptyValue"), vkError, &ModelEdit);
    TprmValidateItem::Create(MatEdit.Data() == 0, _("msgEmptyValue"), vkError, &MatEdit);
    const double fromDay = std::floor(static_cast<double>(FromDateEdit.AsDate()));
    TprmValidateItem::Create(fromDay == 0, _("msgEmptyValue"), vkError, &FromDateEdit);
    // The limit counts back from the present moment, while the start counts as its bare day. With
    // 2 days and now at 45010.5 the limit is 45008.5, so day 45009 passes and day 45008 is
    // refused. An option of 0 turns the check off, and an empty date is left to the check above.
    TprmValidateItem::Create(FPactDays != 0 && fromDay != 0 &&
                                 fromDay < static_cast<double>(rtl::Now()) - FPactDays,
                             _("msgInvalidDate"), vkError, &FromDateEdit);
    if (!FForClose) return;
    TprmValidateItem::Create(std::floor(static_cast<double>(ToDateEdit.AsDate())) == 0, _("msgEmptyValue"), vkError,
                             &ToDateEdit);
    // Written as "not earlier than", so an end equal to the start is refused as well as one before
    // it.
    TprmValidateItem::Create(!(static_cast<double>(FromInstant()) < static_cast<double>(ToInstant())),
                             _("msgInvalidDate"), vkError, &FromDateEdit);
}

void TPactEditActivityForm::SaveData() {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    // The activity and its descriptor values are written inside the same TRExecute call, so keep
    // both in this block.
    prmDB::TRExecute(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command;
        if (FForClose) {
            command = transaction->CreateCommand(
                "update \"ProdActivities\" set \"PactIsClosed\" = true, \"PactToDate\" = ?ToDate, \"PactCloseNote\" = "
                "?CloseNote where \"PactID\" = ?ID");
            kvFields::WriteAsDateTime(command->Param("ToDate"), ToInstant());
            kvFields::WriteAsString(command->Param("CloseNote"), CloseNoteEdit.Text());
            kvFields::WriteAsInt64(command->Param("ID"), FPactID);
            (void)command->Execute(false);
        } else {
            // Both statements share their parameter names and return "PactID", so the code below
            // serves either. The start and opening fields are written here and nowhere else.
            command = transaction->CreateCommand(
                FPactID == 0
                    ? "insert into \"ProdActivities\" (\"PactDictate\", \"PactDevice\", \"PactModel\", \"PactMaterial\", "
                      "\"PactEmployee\", \"PactFromDate\", \"PactOpenNote\") values (?Dictate, ?Device, ?Model, "
                      "?Material, ?Employee, ?FromDate, ?OpenNote) returning \"PactID\""
                    : "update \"ProdActivities\" set \"PactDictate\" = ?Dictate, \"PactDevice\" = ?Device, "
                      "\"PactModel\" = ?Model, \"PactMaterial\" = ?Material, \"PactEmployee\" = ?Employee, "
                      "\"PactFromDate\" = ?FromDate, \"PactOpenNote\" = ?OpenNote where \"PactID\" = ?ID returning "
                      "\"PactID\"");
            WriteRef(*command, "Dictate", FDictate);
            WriteRef(*command, "Device", DeviceEdit.Data());
            WriteRef(*command, "Model", ModelEdit.Data());
            WriteRef(*command, "Material", MatEdit.Data());
            WriteRef(*command, "Employee", EmployeeEdit.Data());
            kvFields::WriteAsDateTime(command->Param("FromDate"), FromInstant());
            kvFields::WriteAsString(command->Param("OpenNote"), OpenNoteEdit.Text());
            // Only the update has an ?ID parameter.
            if (FPactID != 0) kvFields::WriteAsInt64(command->Param("ID"), FPactID);
            // After an insert this is where the form learns its new id; an update reads back the
            // one it had.
            if (command->Execute(true) && !command->Done()) FPactID = kvFields::ReadAsInt64(command->Field("PactID"));
        }
        // Must follow the statement above, since a new activity has no id for its descriptors
        // until then.
        PactDSCGrid.WriteGrid(FPactID, prmClasses::MakeParams());
    });
}

namespace PactEditActivity {

bool DoEditActivity(Int64 vID, bool vForClose) {
    auto* form = TprmForm::CreateModal<TPactEditActivityForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->Init(vID, vForClose);
    form->LoadData();
    // Any result but OK leaves the database untouched. The form outlives ShowModal, and SaveData
    // still reads its controls.
    if (form->ShowModal() != mrOk) return false;
    form->SaveData();
    return true;
}

bool DoNewActivity() {
    return DoEditActivity(0, false);
}

bool DoCloseActivity(Int64 vID) {
    return DoEditActivity(vID, true);
}

} // namespace PactEditActivity
