// The parameter forms of the agenda's reports (part of the unit agnSeeds):
// one form per report, each placing the look-ups, texts and dates its
// report reads, one under the other, then turned to the reading direction.

#include "modules/agenda/agnSeeds.h"
#include "modules/agenda/agnReports.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The controls a report form may show; each report names its own.
enum TAgnRepField : int {
    arfContact,
    arfUser,
    arfPeriod,
    arfNote,
    arfWokKind,
    arfSublKind,
    arfEndPeriod,
    arfTerminal,
    arfQueItem,
    arfQedID,
    arfApptType,
    arfApptState,
    arfApptName,
    arfHideIsFinal,
    arfCrmMark,
    arfCrmState,
    arfCrmParent
};

class TagnAgendaReportForm : public TagnReportForm {
public:
    TagnAgendaReportForm(const char* vName, std::string_view vCaption, std::vector<TAgnRepField> vFields)
        : FFields(std::move(vFields)) {
        SetName(vName);
        SetCaption(std::string(vCaption));
        SetClientSize(460, 100);
        for (const TAgnRepField field : FFields)
            switch (field) {
            case arfContact:
                Place(ContactEdit, "ContactEdit", "جهة الاتصال");
                break;
            case arfUser:
                UserEdit.SetLeach(lchChilds);
                Place(UserEdit, "UsersEdit", "المستخدم");
                break;
            case arfPeriod:
                Place(FromDateEdit, "FromDateEdit", "من تاريخ");
                Place(ToDateEdit, "ToDateEdit", "الى تاريخ");
                break;
            case arfNote:
                Place(NoteEdit, "NoteEdit", "ملاحظات");
                break;
            case arfWokKind:
                Place(WokKindEdit, "WokKindEdit", "النوع");
                break;
            case arfSublKind:
                Place(SublKindEdit, "SublKindEdit", "النوع");
                break;
            case arfEndPeriod:
                Place(FromEndDateEdit, "FromEndDateEdit", "ينتهي من");
                Place(ToEndDateEdit, "ToEndDateEdit", "ينتهي الى");
                break;
            case arfTerminal:
                Place(TerminalEdit, "TerminalEdit", "الطرفية");
                break;
            case arfQueItem:
                Place(ItemEdit, "ItemEdit", "الخدمة");
                break;
            case arfQedID:
                Place(QedIDEdit, "QedIDEdit", "التذاكر");
                break;
            case arfApptType:
                Place(ApptTypeEdit, "ApptTypeEdit", "نوع الموعد");
                break;
            case arfApptState:
                Place(ApptStateEdit, "ApptStateEdit", "الحالة");
                break;
            case arfApptName:
                Place(ApptNameEdit, "ApptNameEdit", "الموعد");
                break;
            case arfHideIsFinal:
                HideIsFinalCheck.SetName("HideIsFinalCheck");
                HideIsFinalCheck.SetParent(this);
                HideIsFinalCheck.SetCaption("اخفاء المنتهية");
                HideIsFinalCheck.SetBounds(108, FTop, 300, 22);
                FTop += 30;
                break;
            case arfCrmMark:
                Place(MarkEdit, "MarkEdit", "العلامه");
                break;
            case arfCrmState:
                Place(StateEdit, "StateEdit", "الحاله");
                break;
            case arfCrmParent:
                Place(CrmParentEdit, "CrmParentEdit", "المتابعة الاصل");
                break;
            }
        SetClientSize(460, FTop + 12);
        vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    }
    ~TagnAgendaReportForm() override {
        BeforeDestruction();
        agnDBForms::Detach({&ContactEdit, &UserEdit, &FromDateEdit, &ToDateEdit, &NoteEdit, &WokKindEdit,
                            &SublKindEdit, &FromEndDateEdit, &ToEndDateEdit, &TerminalEdit, &ItemEdit, &QedIDEdit,
                            &ApptTypeEdit, &ApptStateEdit, &ApptNameEdit, &HideIsFinalCheck, &MarkEdit, &StateEdit,
                            &CrmParentEdit});
    }
    std::string ClassName() const override { return "TagnAgendaReportForm"; }

    TagnContactsEdit ContactEdit;
    TvqeUsersEdit UserEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TprmEdit NoteEdit;
    TagnWokKindsEdit WokKindEdit;
    TagnSublKindsEdit SublKindEdit;
    TprmDateEdit FromEndDateEdit;
    TprmDateEdit ToEndDateEdit;
    TqueTerminalsEdit TerminalEdit;
    TqueItemsEdit ItemEdit;
    TprmEdit QedIDEdit;
    TagnApptTypesEdit ApptTypeEdit;
    TagnApptStatesEdit ApptStateEdit;
    TprmEdit ApptNameEdit;
    TprmCheckBox HideIsFinalCheck;
    TagnCRMMarksEdit MarkEdit;
    TagnCRMMarksEdit StateEdit;
    TagnCRMDataEdit CrmParentEdit;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override {
        TagnReportForm::DoGatherReportParams(vParams);
        const auto integer = [&](const char* vName, auto& vEdit) {
            vParams->GetParam(vName)->SetAsInteger(static_cast<Integer>(vEdit.Data()));
        };
        for (const TAgnRepField field : FFields)
            switch (field) {
            case arfContact:
                integer("Contact", ContactEdit);
                break;
            case arfUser:
                integer("User", UserEdit);
                break;
            case arfPeriod:
                vParams->GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
                vParams->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
                break;
            case arfNote:
                vParams->GetParam("Note")->SetAsString(NoteEdit.Text());
                break;
            case arfWokKind:
                integer("Kind", WokKindEdit);
                break;
            case arfSublKind:
                integer("Kind", SublKindEdit);
                break;
            case arfEndPeriod:
                vParams->GetParam("FromEndDate")->SetAsDateTime(FromEndDateEdit.AsDate());
                vParams->GetParam("ToEndDate")->SetAsDateTime(ToEndDateEdit.AsDate());
                break;
            case arfTerminal:
                integer("Terminal", TerminalEdit);
                break;
            case arfQueItem:
                integer("Item", ItemEdit);
                break;
            case arfQedID:
                vParams->GetParam("QedID")->SetAsString(QedIDEdit.Text());
                break;
            case arfApptType:
                integer("ApptType", ApptTypeEdit);
                break;
            case arfApptState:
                integer("ApptState", ApptStateEdit);
                break;
            case arfApptName:
                vParams->GetParam("ApptName")->SetAsString(ApptNameEdit.Text());
                break;
            case arfHideIsFinal:
                vParams->GetParam("HideIsFinal")->SetAsBoolean(HideIsFinalCheck.Checked());
                break;
            case arfCrmMark:
                integer("Mark", MarkEdit);
                break;
            case arfCrmState:
                integer("State", StateEdit);
                break;
            case arfCrmParent:
                vParams->GetParam("CrmParent")->SetAsInt64(CrmParentEdit.Data());
                break;
            }
    }

private:
    void Place(TprmCustomEdit& vEdit, const char* vName, std::string_view vLabel) {
        agnDBForms::PlaceEdit(vEdit, this, vName, vLabel, 8, FTop, 444, 100);
        FTop += 30;
    }

    std::vector<TAgnRepField> FFields;
    Integer FTop = 12;
};

#define AGN_REPORT_FORM(CLASS, NAME, CAPTION, ...)                                                                     \
    class CLASS : public TagnAgendaReportForm {                                                                        \
    public:                                                                                                            \
        CLASS() : TagnAgendaReportForm(NAME, CAPTION, {__VA_ARGS__}) {}                                                \
        std::string ClassName() const override { return #CLASS; }                                                      \
    };

AGN_REPORT_FORM(TrepContactsForm, "repContactsForm", "جهات الاتصال", arfContact, arfPeriod)
AGN_REPORT_FORM(TrepSMSsForm, "repSMSsForm", "الرسائل القصيرة", arfContact, arfPeriod)
AGN_REPORT_FORM(TrepEmailsForm, "repEmailsForm", "البريد الالكتروني", arfUser, arfPeriod)
AGN_REPORT_FORM(TrepQueueForm, "repQueueForm", "تذاكر الانتظار", arfTerminal, arfQueItem, arfQedID)
AGN_REPORT_FORM(TrepAppointmentsForm, "repAppointmentsForm", "المواعيد", arfUser, arfContact, arfApptType,
                arfApptState, arfApptName, arfPeriod, arfHideIsFinal)
AGN_REPORT_FORM(TrepWorkDataForm, "repWorkDataForm", "سجل الاعمال", arfContact, arfUser, arfWokKind, arfNote,
                arfPeriod)
AGN_REPORT_FORM(TrepSupportsForm, "repSupportsForm", "الدعم", arfContact, arfUser, arfSublKind, arfNote, arfPeriod)
AGN_REPORT_FORM(TrepContactSupportsForm, "repContactSupportsForm", "دعم جهات الاتصال", arfContact, arfPeriod)
AGN_REPORT_FORM(TrepBillSupportsForm, "repBillSupportsForm", "دعم الاشتراكات", arfContact, arfSublKind, arfPeriod,
                arfEndPeriod)
AGN_REPORT_FORM(TrepCRMSForm, "repCRMSForm", "المتابعات", arfContact, arfUser, arfCrmMark, arfCrmState, arfNote,
                arfPeriod, arfCrmParent)

#undef AGN_REPORT_FORM

// The forms listed under their reports' names while the library is loaded.
struct TAgnReportFormsRegistrar {
    TAgnReportFormsRegistrar() { agnSeeds::RegisterReportForms(); }
} gAgnReportFormsRegistrar;

} // namespace

namespace agnSeeds {

void RegisterReportForms() {
    vqClasses::RegisterReportForm<TrepContactsForm>(agnReports::ContactsReport);
    vqClasses::RegisterReportForm<TrepSMSsForm>(agnReports::SMSsReport);
    vqClasses::RegisterReportForm<TrepEmailsForm>(agnReports::EmailsReport);
    vqClasses::RegisterReportForm<TrepQueueForm>(agnReports::QueueReport);
    vqClasses::RegisterReportForm<TrepAppointmentsForm>(agnReports::AppointmentsReport);
    vqClasses::RegisterReportForm<TrepWorkDataForm>(agnReports::WorkDataReport);
    vqClasses::RegisterReportForm<TrepSupportsForm>(agnReports::SupportsReport);
    vqClasses::RegisterReportForm<TrepContactSupportsForm>(agnReports::ContactSupportsReport);
    vqClasses::RegisterReportForm<TrepBillSupportsForm>(agnReports::BillSupportsReport);
    vqClasses::RegisterReportForm<TrepCRMSForm>(agnReports::CRMSReport);
}

} // namespace agnSeeds
