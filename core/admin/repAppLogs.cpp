// The shared bases of the administration reports' forms and the
// application-log report's form.
#include "core/admin/repAppLogs.h"

#include "core/screens/vqeScreensLayout.h"

#include "platform/toolkit/tkForms.h"

namespace {

constexpr Integer sLeft = 8;
constexpr Integer sLineHeight = 32;
constexpr Integer sEditWidth = 300;
constexpr Integer sLabelWidth = 80;
constexpr Integer sCheckWidth = 96;

struct TAppLogsRegistrar {
    TAppLogsRegistrar() { vqClasses::RegisterReportForm<TrepAppLogsForm>("repAppLogs"); }
} registrar;

} // namespace

// ---- the bases --------------------------------------------------------------------------------

TvqdbaReportForm::TvqdbaReportForm(const std::string& vName, const std::string& vCaption) {
    SetName(vName);
    SetCaption(vCaption);
    if (Application()) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(sLeft * 2 + sEditWidth + 80, 200);
}

void TvqdbaReportForm::PlaceEdit(TprmCustomEdit& vEdit, const char* vName, const std::string& vLabel) {
    vEdit.SetName(vName);
    vEdit.SetParent(this);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(sLabelWidth);
    vEdit.SetLabelText(vLabel);
    vEdit.SetBounds(sLeft, FTop, sEditWidth, 24);
    FTop += sLineHeight;
}

void TvqdbaReportForm::PlaceCheck(TprmCheckBox& vCheck, const char* vName, const std::string& vCaption, Integer vRow,
                                  Integer vColumn) {
    vCheck.SetName(vName);
    vCheck.SetParent(this);
    vCheck.SetCaption(vCaption);
    vCheck.SetBounds(sLeft + sLabelWidth + vColumn * sCheckWidth, FTop + vRow * 26, sCheckWidth - 4, 22);
}

void TvqdbaReportForm::SkipCheckLines(Integer vLines) {
    FTop += vLines * 26 + 6;
}

void TvqdbaReportForm::FinishLayout() {
    SetClientSize(ClientWidth(), FTop + 12);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TvqdbaPeriodForm::TvqdbaPeriodForm(const std::string& vName, const std::string& vCaption)
    : TvqdbaReportForm(vName, vCaption) {
    UsersEdit.SetLeach(lchChilds);
    PlaceEdit(UsersEdit, "UsersEdit", "المستخدم");
    PlaceEdit(FromDateEdit, "FromDateEdit", "من تاريخ");
    PlaceEdit(ToDateEdit, "ToDateEdit", "الى تاريخ");
}

void TvqdbaPeriodForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqdbaReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("User")->SetAsInteger(static_cast<Integer>(UsersEdit.Data()));
    vParams->GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    vParams->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
}

// ---- the application log --------------------------------------------------------------------

TrepAppLogsForm::TrepAppLogsForm() : TvqdbaPeriodForm("repAppLogsForm", "سجل البرنامج") {
    PlaceEdit(RefIDEdit, "RefIDEdit", "المتسلسل");
    FinishLayout();
}

TrepAppLogsForm::~TrepAppLogsForm() {
    BeforeDestruction();
}

void TrepAppLogsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqdbaPeriodForm::DoGatherReportParams(vParams);
    vParams->GetParam("RefID")->SetAsInt64(RefIDEdit.AsInt64());
}
