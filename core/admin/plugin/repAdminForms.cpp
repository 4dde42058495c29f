// The parameters forms of the administration reports.
#include "core/admin/plugin/repAdminForms.h"

#include "framework/engines/prmLangs.h"

// ---- sessions, idle times, daily activity and report views -----------------------------------

TrepUsersForm::TrepUsersForm() : TvqdbaPeriodForm("repUsersForm", "الوثائق") {
    // No edit is placed here and DoGatherReportParams is not overridden, so the reports registered
    // for this form get just what the base class gathers.
    FinishLayout();
}

TrepUsersForm::~TrepUsersForm() {
    // Called from the most derived destructor, while the form's own members still exist; by the
    // time a base destructor runs, the edits declared in the derived class are already gone.
    BeforeDestruction();
}

// ---- activities -------------------------------------------------------------------------------

TrepActivitiesForm::TrepActivitiesForm() : TvqdbaPeriodForm("repActivitiesForm", "الفعاليات") {
    PlaceEdit(RefIDEdit, "RefIDEdit", "المرجع");
    PlaceEdit(FilterEdit, "FilterEdit", "تصفيه");
    PlaceEdit(GuidIDBox, "GuidIDBox", "النوع");
    // The first argument is the translated text the user sees, the second a fixed name.
    // DoGatherReportParams sends the name, so the report receives the same value in whichever
    // language the form is shown.
    GuidIDBox.Items()->Add(prmLangs::_("msgAll"), "");
    GuidIDBox.Items()->Add(prmLangs::_("msgMuniments"), "Muniments");
    GuidIDBox.Items()->Add(prmLangs::_("msgElements"), "Elements");
    // Selecting the first entry means an untouched form asks for all kinds of record, and
    // SelectedName has an entry to read from.
    GuidIDBox.SetItemIndex(0);
    FinishLayout();
}

TrepActivitiesForm::~TrepActivitiesForm() {
    BeforeDestruction();
}

void TrepActivitiesForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqdbaPeriodForm::DoGatherReportParams(vParams);
    // The references travel as the text that was typed; nothing here splits or converts them, so
    // the report has to interpret the list itself.
    vParams->GetParam("IDs")->SetAsString(RefIDEdit.Text());
    vParams->GetParam("Filter")->SetAsString(FilterEdit.Text());
    vParams->GetParam("GuidID")->SetAsString(GuidIDBox.SelectedName());
}

// ---- bonds ------------------------------------------------------------------------------------

TrepBondsForm::TrepBondsForm() : TvqdbaReportForm("repBondsForm", "روابط") {
    PlaceEdit(NameEdit, "NameEdit", "الاسم");
    PlaceEdit(IDEdit, "IDEdit", "المتسلسل");
    FinishLayout();
}

TrepBondsForm::~TrepBondsForm() {
    BeforeDestruction();
}

void TrepBondsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqdbaReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("Name")->SetAsString(NameEdit.Text());
    // The id is read and passed on as a 64-bit number, while the department and user values of the
    // other forms are cast to Integer.
    vParams->GetParam("ID")->SetAsInt64(IDEdit.AsInt64());
}

// ---- elements ---------------------------------------------------------------------------------

TrepElementsForm::TrepElementsForm() : TvqdbaReportForm("repElementsForm", "العناصر") {
    PlaceEdit(NameEdit, "NameEdit", "الاسم");
    PlaceEdit(DepartmentsEdit, "DepartmentsEdit", "القسم");
    FinishLayout();
}

TrepElementsForm::~TrepElementsForm() {
    BeforeDestruction();
}

void TrepElementsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqdbaReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("Name")->SetAsString(NameEdit.Text());
    // The report receives the Data value behind the chosen department, not the text shown in the
    // edit. The cast fits it to SetAsInteger, so a value outside Integer's range would not
    // survive.
    vParams->GetParam("Department")->SetAsInteger(static_cast<Integer>(DepartmentsEdit.Data()));
}

// ---- the users tree ---------------------------------------------------------------------------

TrepUsersTreeForm::TrepUsersTreeForm() : TvqdbaReportForm("repUsersTreeForm", "الوثائق") {
    UsersEdit.SetLeach(lchChilds);
    PlaceEdit(UsersEdit, "UsersEdit", "المستخدم");
    FinishLayout();
}

TrepUsersTreeForm::~TrepUsersTreeForm() {
    BeforeDestruction();
}

void TrepUsersTreeForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqdbaReportForm::DoGatherReportParams(vParams);
    // As with the department, the value behind the selection is sent and not the displayed name.
    vParams->GetParam("User")->SetAsInteger(static_cast<Integer>(UsersEdit.Data()));
}

// ---- the chat log -----------------------------------------------------------------------------

TrepChatsForm::TrepChatsForm() : TvqdbaPeriodForm("repChatsForm", "الوثائق") {
    PlaceEdit(MsgEdit, "MsgEdit", "نص الرسالة");
    // FinishLayout comes after the last PlaceEdit in each constructor here, so an added field
    // belongs above it.
    FinishLayout();
}

TrepChatsForm::~TrepChatsForm() {
    BeforeDestruction();
}

void TrepChatsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqdbaPeriodForm::DoGatherReportParams(vParams);
    vParams->GetParam("MsgContain")->SetAsString(MsgEdit.Text());
}

// ---- registration -----------------------------------------------------------------------------

void repAdminForms::RegisterForms() {
    // These reports take the same parameters, so one form class is registered once per name. A
    // further report with the same needs only has to join this list.
    for (const char* name : {"repUsers", "repIdleItems", "repUserIdleItems", "repDBViewReports"})
        vqClasses::RegisterReportForm<TrepUsersForm>(name);
    vqClasses::RegisterReportForm<TrepActivitiesForm>("repActivities");
    vqClasses::RegisterReportForm<TrepBondsForm>("repBonds");
    vqClasses::RegisterReportForm<TrepElementsForm>("repElements");
    vqClasses::RegisterReportForm<TrepUsersTreeForm>("repUsersTree");
    vqClasses::RegisterReportForm<TrepChatsForm>("repChats");
}
