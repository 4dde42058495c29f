// The users' database-actions report's form.
#include "core/admin/repDBActions.h"

namespace {

struct TDBActionsRegistrar {
    TDBActionsRegistrar() { vqClasses::RegisterReportForm<TrepDBActionsForm>("repDBActions"); }
} registrar;

} // namespace

TrepDBActionsForm::TrepDBActionsForm() : TvqdbaPeriodForm("repDBActionsForm", "عمليات المستخدمين") {
    PlaceEdit(RefIDEdit, "RefIDEdit", "المتسلسل");
    struct TKind {
        TprmCheckBox* Check;
        const char* Name;
        const char* Caption;
    };
    const TKind kinds[] = {{&DBOpenChk, "DBOpenChk", "فتح"},     {&DBLoadChk, "DBLoadChk", "تحميل"},
                           {&DBPostChk, "DBPostChk", "تخزين"},   {&DBDeleteChk, "DBDeleteChk", "حذف"},
                           {&DBInfoChk, "DBInfoChk", "معلومات"}, {&DBErrorChk, "DBErrorChk", "خطأ"}};
    Integer index = 0;
    for (const TKind& kind : kinds) {
        PlaceCheck(*kind.Check, kind.Name, kind.Caption, index / 3, index % 3);
        kind.Check->SetChecked(true);
        ++index;
    }
    SkipCheckLines(2);
    FinishLayout();
}

TrepDBActionsForm::~TrepDBActionsForm() {
    BeforeDestruction();
}

void TrepDBActionsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqdbaPeriodForm::DoGatherReportParams(vParams);
    vParams->GetParam("RefID")->SetAsInt64(RefIDEdit.AsInt64());
    vParams->GetParam("DBOpen")->SetAsBoolean(DBOpenChk.Checked());
    vParams->GetParam("DBLoad")->SetAsBoolean(DBLoadChk.Checked());
    vParams->GetParam("DBPost")->SetAsBoolean(DBPostChk.Checked());
    vParams->GetParam("DBDelete")->SetAsBoolean(DBDeleteChk.Checked());
    vParams->GetParam("DBInfo")->SetAsBoolean(DBInfoChk.Checked());
    vParams->GetParam("DBError")->SetAsBoolean(DBErrorChk.Checked());
}
