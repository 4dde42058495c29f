// The medical reports' parameter forms: each registered under its reports'
// names, each handing its filters in the order it shows them, the services'
// direction starting on "غير محدد", the patients' boxes all cleared asking
// for nobody, the pictures a row never fewer than one; pictured both ways.

#include "modules/medical/plugin/medReportForms.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/shell/tests/vqmShownTexts.h"
#include "core/users/vqClasses.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace medtest;
using prmLangs::_;

// The names the form added after the report form's own, in order.
std::vector<std::string> AddedNames(TvqReportForm& vForm, const std::vector<std::string>& vOwn) {
    std::vector<std::string> names;
    const std::shared_ptr<IMiscParams> params = vForm.GatherReportParams();
    for (IParamItem* item : params->EnumItems()) {
        const std::string name = item->GetName();
        if (std::find(vOwn.begin(), vOwn.end(), name) == vOwn.end()) names.push_back(name);
    }
    return names;
}

class TmedReportFormsTest : public TmedVisitTest {};

TEST_F(TmedReportFormsTest, EachFormIsRegisteredUnderItsReportsAndHandsItsFiltersInOrder) {
    (void)LogIn();
    medReportForms::Register();
    const struct {
        const char* Report;
        const char* Form;
    } registered[] = {{"repmedServices", "TrepmedServicesForm"}, {"repDoctorServices", "TrepmedServicesForm"},
                      {"repPrescriptions", "TrepPrescriptionsForm"}, {"repDoctorPayments", "TrepDoctorPaymentsForm"},
                      {"repPatients", "TrepPatientsForm"},         {"repPntFiles", "TrepPntFilesForm"}};
    for (const auto& r : registered) {
        SCOPED_TRACE(r.Report);
        const TvqReportFormClass* form = vqClasses::repForms()->FindForm(std::string(r.Report));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Create()->ClassName(), r.Form);
    }

    std::vector<std::string> own;
    {
        TvqrReportForm plain;
        const std::shared_ptr<IMiscParams> params = plain.GatherReportParams();
        for (IParamItem* item : params->EnumItems())
            own.push_back(item->GetName());
    }
    TrepmedServicesForm services;
    EXPECT_EQ(AddedNames(services, own), (std::vector<std::string>{"Service", "Account", "AccBenefit", "SrvType"}));
    ASSERT_EQ(services.SrvTypeBox.Items()->Count(), 3);
    EXPECT_EQ(services.SrvTypeBox.SelectedTag(), 0);
    EXPECT_EQ(services.SrvTypeBox.Text(), _("غير محدد"));
    EXPECT_EQ(services.GatherReportParams()->GetParam("SrvType")->GetAsInteger(), 0) << "both directions";
    services.SrvTypeBox.SetSelectedTag(-1);
    services.SrvEdit.SetData(kEntryCheckup);
    std::shared_ptr<IMiscParams> params = services.GatherReportParams();
    EXPECT_EQ(params->GetParam("SrvType")->GetAsInteger(), -1);
    EXPECT_EQ(params->GetParam("Service")->GetAsInteger(), kEntryCheckup);

    TrepPrescriptionsForm prescriptions;
    EXPECT_EQ(AddedNames(prescriptions, own),
              (std::vector<std::string>{"Account", "Doctor", "Clinic", "FromDate", "ToDate"}));
    prescriptions.DoctorsEdit.SetData(kDentist);
    prescriptions.FromDateEdit.SetAsDate(rtl::EncodeDate(2026, 1, 1));
    params = prescriptions.GatherReportParams();
    EXPECT_EQ(params->GetParam("Doctor")->GetAsInteger(), kDentist);
    EXPECT_DOUBLE_EQ(params->GetParam("FromDate")->GetAsDateTime().Value, rtl::EncodeDate(2026, 1, 1).Value);

    TrepDoctorPaymentsForm notices;
    EXPECT_EQ(AddedNames(notices, own), (std::vector<std::string>{"Account", "AccRegion", "AccGroup", "AccDealer"}));

    TrepPatientsForm patients;
    EXPECT_EQ(AddedNames(patients, own), (std::vector<std::string>{"Account", "ShowEmpty", "ShowZero", "ShowDebit",
                                                                   "ShowCredit", "BalanceByType"}));
    params = patients.GatherReportParams();
    EXPECT_EQ(std::string(params->GetParam("ShowEmpty")->GetAsBoolean() ? "t" : "f") +
                  (params->GetParam("ShowZero")->GetAsBoolean() ? "t" : "f") +
                  (params->GetParam("ShowDebit")->GetAsBoolean() ? "t" : "f") +
                  (params->GetParam("ShowCredit")->GetAsBoolean() ? "t" : "f") +
                  (params->GetParam("BalanceByType")->GetAsBoolean() ? "t" : "f"),
              "ftttf") << "settled, debit and credit at first";
    for (TprmCheckBox* box : {&patients.ShowEmptyChk, &patients.ShowZeroChk, &patients.ShowDebitChk,
                              &patients.ShowCreditChk})
        box->SetChecked(false);
    params = patients.GatherReportParams();
    for (const char* name : {"ShowEmpty", "ShowZero", "ShowDebit", "ShowCredit"})
        EXPECT_FALSE(params->GetParam(name)->GetAsBoolean()) << name << ": every box cleared asks for nobody";

    TrepPntFilesForm files;
    EXPECT_EQ(AddedNames(files, own), (std::vector<std::string>{"Account", "ImagesPerRow"}));
    EXPECT_EQ(files.GatherReportParams()->GetParam("ImagesPerRow")->GetAsInteger(), 5);
    files.ImagesPerRowEdit.SetPosition(0);
    EXPECT_EQ(files.GatherReportParams()->GetParam("ImagesPerRow")->GetAsInteger(), 1) << "never fewer than one";
}

TEST_F(TmedReportFormsTest, TheFormsArePicturedInBothReadingDirections) {
    (void)LogIn();
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const kvtest::ScopedUserFolders user;
        const kvtest::TempDir store;
        const vqetest::TStartLanguage start(language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(store));
        const bool arabic = std::string(language) == "Arabic";
        const auto look = [&](TCustomForm& vForm, const char* vName) {
            vForm.Show();
            prmdbformtest::Drain();
            EXPECT_EQ(vForm.UseRightToLeftAlignment(), arabic) << vName;
            kvtest::ExpectLaidOut(*vForm.Widget(), arabic);
            std::vector<std::string> keys;
            for (const std::string& text : vqmtest::ShownTexts(vForm))
                if (vqmtest::IsMessageID(text) || text.rfind("ID_", 0) == 0) keys.push_back(text);
            EXPECT_EQ(keys, std::vector<std::string>{}) << vName;
            vqetest::SavePicture(vForm.Widget()->grab().toImage(), pictures,
                                 std::string("medicals-") + vName + (arabic ? "-rtl.png" : "-ltr.png"));
            vForm.Hide();
        };
        {
            TrepmedServicesForm services;
            look(services, "rep-services");
            TrepPatientsForm patients;
            look(patients, "rep-patients");
            TrepDoctorPaymentsForm notices;
            look(notices, "rep-notices");
        }
        prmdbformtest::Drain();
        prmLangs::FinalizeLanguages();
    }
}

} // namespace
