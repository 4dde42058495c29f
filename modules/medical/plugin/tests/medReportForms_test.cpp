// The medical reports' parameter forms: each registered under its reports'
// names, each handing its filters in the order it shows them, the services'
// direction starting on "غير محدد", the patients' boxes all cleared asking
// for nobody, the pictures a row never fewer than one; pictured both ways;
// and each report printed to PDF with the filters its form hands, its
// Arabic and its amounts read back with pdftotext.

#include "modules/medical/medClassesBills.h"
#include "modules/medical/medReports.h"
#include "modules/medical/plugin/medReportForms.h"
#include "modules/medical/plugin/tests/medPicturesTesting.h"
#include "modules/medical/tests/medPdfTesting.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/shell/tests/vqmShownTexts.h"
#include "core/users/vqClasses.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace medtest;
using prmLangs::_;

// The names the form added after the report form's own, in order.
std::vector<std::string> AddedNames(TvqReportForm& vForm, const std::vector<std::string>& vOwn) {
    // The names come back in the order the form hands them, so a caller comparing vectors checks
    // order and count as well as spelling; a filter handed twice shows up twice.
    std::vector<std::string> names;
    // The named pointer holds the parameters through the whole loop; a range-for over a call on a
    // temporary pointer would drop that reference before the first item is read.
    const std::shared_ptr<IMiscParams> params = vForm.GatherReportParams();
    for (IParamItem* item : params->EnumItems()) {
        const std::string name = item->GetName();
        if (std::find(vOwn.begin(), vOwn.end(), name) == vOwn.end()) names.push_back(name);
    }
    return names;
}

using medtest::PdfText;

// Gives each report class a maker of one and the same signature, so that the address of any
// instantiation fits the Make pointer in the print test's table.
template <class TReport> std::unique_ptr<TpmrCustomReport> MakeReport(const std::shared_ptr<IMiscParams>& vParams) {
    return rtl::New<TReport>(vParams);
}

class TmedReportFormsTest : public TmedVisitTest {};

TEST_F(TmedReportFormsTest, EachFormIsRegisteredUnderItsReportsAndHandsItsFiltersInOrder) {
    (void)LogIn();
    medReportForms::Register();
    // Six reports share five forms: repmedServices and repDoctorServices both open
    // TrepmedServicesForm, so a change to that form's filters reaches two reports.
    const struct {
        const char* Report;
        const char* Form;
    } registered[] = {{"repmedServices", "TrepmedServicesForm"},     {"repDoctorServices", "TrepmedServicesForm"},
                      {"repPrescriptions", "TrepPrescriptionsForm"}, {"repDoctorPayments", "TrepDoctorPaymentsForm"},
                      {"repPatients", "TrepPatientsForm"},           {"repPntFiles", "TrepPntFilesForm"}};
    for (const auto& r : registered) {
        SCOPED_TRACE(r.Report);
        const TvqReportFormClass* form = vqClasses::repForms()->FindForm(std::string(r.Report));
        // Fatal, because the next line calls through the pointer; an unregistered report would
        // otherwise crash the run instead of naming itself through the trace.
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Create()->ClassName(), r.Form);
    }

    // The baseline is taken from a plain TvqrReportForm rather than written out, so a parameter
    // added to the base form is filtered away by AddedNames and changes none of the lists expected
    // below.
    std::vector<std::string> own;
    {
        // The names are copied into own as strings, so the plain form and its parameters can go at
        // the end of this block.
        TvqrReportForm plain;
        const std::shared_ptr<IMiscParams> params = plain.GatherReportParams();
        for (IParamItem* item : params->EnumItems())
            own.push_back(item->GetName());
    }
    TrepmedServicesForm services;
    EXPECT_EQ(AddedNames(services, own), (std::vector<std::string>{"Service", "Account", "AccBenefit", "SrvType"}));
    // Fatal, since the selection is read next. The entry tagged 0 is the one shown first, and -1
    // is picked further down.
    ASSERT_EQ(services.SrvTypeBox.Items()->Count(), 3);
    EXPECT_EQ(services.SrvTypeBox.SelectedTag(), 0);
    EXPECT_EQ(services.SrvTypeBox.Text(), _("غير محدد"));
    // The parameter carries the tag of the selected entry, not its position in the list: 0 at
    // first, and -1 once that tag is selected.
    EXPECT_EQ(services.GatherReportParams()->GetParam("SrvType")->GetAsInteger(), 0) << "both directions";
    services.SrvTypeBox.SetSelectedTag(-1);
    services.SrvEdit.SetData(kEntryCheckup);
    // Gathered only after both controls were set, since the filters are read from the form; the
    // later blocks reuse this variable for their own forms.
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
    // Dates are compared through their floating-point Value, hence the comparison that tolerates
    // rounding in the last bits.
    EXPECT_DOUBLE_EQ(params->GetParam("FromDate")->GetAsDateTime().Value, rtl::EncodeDate(2026, 1, 1).Value);

    TrepDoctorPaymentsForm notices;
    EXPECT_EQ(AddedNames(notices, own), (std::vector<std::string>{"Account", "AccRegion", "AccGroup", "AccDealer"}));

    TrepPatientsForm patients;
    EXPECT_EQ(AddedNames(patients, own), (std::vector<std::string>{"Account", "ShowEmpty", "ShowZero", "ShowDebit",
                                                                   "ShowCredit", "BalanceByType"}));
    params = patients.GatherReportParams();
    // The five switches are spelled as one word so that a failure shows them all at once. "ftttf"
    // reads, in order: ShowEmpty off, ShowZero, ShowDebit and ShowCredit on, BalanceByType off.
    EXPECT_EQ(std::string(params->GetParam("ShowEmpty")->GetAsBoolean() ? "t" : "f") +
                  (params->GetParam("ShowZero")->GetAsBoolean() ? "t" : "f") +
                  (params->GetParam("ShowDebit")->GetAsBoolean() ? "t" : "f") +
                  (params->GetParam("ShowCredit")->GetAsBoolean() ? "t" : "f") +
                  (params->GetParam("BalanceByType")->GetAsBoolean() ? "t" : "f"),
              "ftttf")
        << "settled, debit and credit at first";
    // Only the four Show boxes are cleared; BalanceByType is left as it was and is not asked about
    // again.
    for (TprmCheckBox* box :
         {&patients.ShowEmptyChk, &patients.ShowZeroChk, &patients.ShowDebitChk, &patients.ShowCreditChk})
        box->SetChecked(false);
    // With no box checked the form must hand four plain falses; falling back to its starting
    // choice of three would print patients nobody asked for.
    params = patients.GatherReportParams();
    for (const char* name : {"ShowEmpty", "ShowZero", "ShowDebit", "ShowCredit"})
        EXPECT_FALSE(params->GetParam(name)->GetAsBoolean()) << name << ": every box cleared asks for nobody";

    TrepPntFilesForm files;
    EXPECT_EQ(AddedNames(files, own), (std::vector<std::string>{"Account", "ImagesPerRow"}));
    EXPECT_EQ(files.GatherReportParams()->GetParam("ImagesPerRow")->GetAsInteger(), 5);
    // Only the number handed over counts here, so it does not matter whether the edit or the
    // gathering raises it: 5 at first, then 0 set and 1 handed.
    files.ImagesPerRowEdit.SetPosition(0);
    EXPECT_EQ(files.GatherReportParams()->GetParam("ImagesPerRow")->GetAsInteger(), 1) << "never fewer than one";
}

TEST_F(TmedReportFormsTest, TheFormsArePicturedInBothReadingDirections) {
    (void)LogIn();
    medtest::InBothDirections([&](const medtest::TPictureLook& vLook) {
        // One form's turn: shown without a modal loop, pending events run, layout checked against
        // the direction of this pass, pictured, then hidden so that the next form is not shown
        // beside it.
        const auto look = [&](TCustomForm& vForm, const char* vName) {
            vForm.Show();
            prmdbformtest::Drain();
            kvtest::ExpectLaidOut(*vForm.Widget(), vLook.Arabic());
            vLook(vForm, vName);
            vForm.Hide();
        };
        {
            // The forms are built inside the callback, so each pass gets new ones instead of forms
            // first laid out for the other direction; all three live to the end of this block.
            TrepmedServicesForm services;
            look(services, "rep-services");
            TrepPatientsForm patients;
            look(patients, "rep-patients");
            TrepDoctorPaymentsForm notices;
            look(notices, "rep-notices");
        }
        // Outside the block on purpose: the forms are destroyed by now, and whatever events they
        // left behind are run before the pass ends.
        prmdbformtest::Drain();
    });
}

// Each report printed from its form: the form's filters gathered as the
// print asks for them, the PDF print viewer, the design shipped with the
// program. Fatima's bill of 12345678901.2345 and Khalid's
// check-up of 100 with its 15 % tax, a prescription of one medicine, the
// user linked to the dentist.
TEST_F(TmedReportFormsTest, EachReportPrintsToAPdfWithTheFiltersOfItsForm) {
    // Asked before anything is written to the firm, so a machine without the tool skips at once.
    if (!kvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    RegisterAgents<TstcAgent>("TstcAgent");
    // The conflict clause lets the insert pass when the firm already holds muniment 30, whose row
    // then stays as it is.
    Firm->Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (30, 'قيد يومية', "
              "'Vouchers') on conflict do nothing");
    TmedAgent& agent = LogIn();
    medReportForms::Register();
    // The database chooses the journal's number; it comes back as text and is spliced into the
    // bill below.
    const std::string journal = Sql("insert into \"Journals\" (\"JurElement\", \"JurDate\") values (31, '2026-12-31') "
                                    "returning \"JurID\"");
    // Quantity 1 at a price of 12345678901.2345 gives the same total. With eleven digits before
    // the point and four after, it tries the width of the amount cells and the keeping of all four
    // decimals. The bill's number, 7000000001, is past the 32-bit range, so it must travel as a
    // 64-bit value.
    Firm->Run("insert into \"SrvBills\" (\"SbilID\", \"SbilJournal\", \"SbilMuniment\", \"SbilAccount\", "
              "\"SbilAccDealer\", \"SbilSubAccount\", \"SbilService\", \"SbilDate\", \"SbilQnt\", \"SbilPrice\", "
              "\"SbilTotal\") values (7000000001, " +
              journal +
              ", 41, 31, 21, 11, 100, '2026-12-31', 1, "
              "12345678901.2345, 12345678901.2345)");
    // The same number as the SrvBills row ties patient 31 to that bill.
    Firm->Run("insert into \"MedBills\" (\"MdblID\", \"MdblPatient\") values (7000000001, 31)");
    (void)medClasses::WriteMedService(agent, kEntryBillKind, 0, kKhalid, kEntryCheckup, "");
    // Materials and Medicines share the number 501: the name the reports print is stored here,
    // while the Medicines row below brings only the number.
    Firm->Run("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (501, 'أموكسيسيلين 500')");
    Firm->Run("insert into \"Medicines\" (\"MedcID\") values (501)");
    // The header goes in before its line, which refers to it through PctmMaster. Doctor 21 is the
    // one the repPrescriptions case filters on.
    Firm->Run("insert into \"Prescriptions\" (\"PrscID\", \"PrscDate\", \"PrscAccount\", \"PrscDoctor\", "
              "\"PrscClinic\") values (8000000001, '2026-12-31', 31, 21, 11)");
    Firm->Run("insert into \"PrscItems\" (\"PctmMaster\", \"PctmNumber\", \"PctmElement\", \"PctmUsing\") values "
              "(8000000001, 1, 501, 'كبسولة كل ثماني ساعات')");
    // No where clause, so every user's row is linked, the logged-in one included. The
    // repDoctorServices case sets no filter on its form and still expects the bill that names 21
    // as its dealer.
    Firm->Run("update \"UsrMedOptions\" set \"UmoDoctor\" = 21, \"UmoClinic\" = 11");
    // PostgreSQL shows uncommitted rows to no other connection, so all the data is committed
    // before the first report asks for it.
    Commit();

    // Declared ahead of the loop so that the folder outlives each report written into it.
    const kvtest::TempDir dir;
    using TSetForm = std::function<void(TvqReportForm&)>;
    // One row for each report. An empty Set leaves the form as it opens; an empty Shown, as for
    // repDoctorPayments, asks only for some text and no overflowing cell. Khalid's "115" is his
    // check-up of 100 plus 15 % tax.
    const struct {
        const char* Report;
        std::unique_ptr<TpmrCustomReport> (*Make)(const std::shared_ptr<IMiscParams>&);
        TSetForm Set;
        std::vector<std::string> Shown;
    } cases[] = {
        {"repmedServices",
         &MakeReport<TrepmedServices>,
         [](TvqReportForm& vForm) { dynamic_cast<TrepmedServicesForm&>(vForm).AccEdit.SetData(kFatima); },
         {"فاطمة الزهراني", "12345678901.2345", "2026-12-31"}},
        {"repDoctorServices", &MakeReport<TrepDoctorServices>, {}, {"فاطمة الزهراني", "12345678901.2345"}},
        {"repDoctorPayments", &MakeReport<TrepDoctorPayments>, {}, {}},
        {"repPatients",
         &MakeReport<TrepPatients>,
         [](TvqReportForm& vForm) { dynamic_cast<TrepPatientsForm&>(vForm).PntEdit.SetData(kKhalid); },
         {"خالد العمري", "115"}},
        {"repPntFiles",
         &MakeReport<TrepPntFiles>,
         [](TvqReportForm& vForm) { dynamic_cast<TrepPntFilesForm&>(vForm).PntEdit.SetData(kFatima); },
         {"فاطمة الزهراني", "12345678901.2345", "أموكسيسيلين 500"}},
        {"repPrescriptions",
         &MakeReport<TrepPrescriptions>,
         [](TvqReportForm& vForm) { dynamic_cast<TrepPrescriptionsForm&>(vForm).DoctorsEdit.SetData(kDentist); },
         {"فاطمة الزهراني", "أموكسيسيلين 500", "كبسولة كل ثماني ساعات"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Report);
        const TvqReportFormClass* registered = vqClasses::repForms()->FindForm(std::string(c.Report));
        ASSERT_NE(registered, nullptr);
        std::unique_ptr<TvqReportForm> form = registered->Create();
        // An empty std::function throws when called, hence the test first. The setters cast the
        // form by reference, so a form of the wrong class throws std::bad_cast instead of being
        // silently left unset.
        if (c.Set) c.Set(*form);
        // Must follow the setter: the parameters are read from the controls, and a filter set
        // afterwards would not reach this report.
        const std::shared_ptr<IMiscParams> params = form->GatherReportParams();
        const std::string pdf = dir.File(std::string(c.Report) + ".pdf");
        // The viewer, the file name and the design switch are written into the gathered list
        // itself, so the report receives its filters and its print settings in one object. All
        // three are set before the report is made.
        params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
        params->GetParam("PDFExportFileName")->SetAsString(pdf);
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        std::unique_ptr<TpmrCustomReport> report = c.Make(params);
        report->Prepare();
        // Fatal, because without a successful print there would be no PDF worth reading below.
        ASSERT_TRUE(report->Show());
        const std::string text = PdfText(pdf);
        EXPECT_FALSE(text.empty());
        // A text with nothing in it holds no "###" either, which is why emptiness is checked
        // first.
        EXPECT_EQ(text.find("###"), std::string::npos) << "every value fits its cell\n" << text;
        // Each word is looked for anywhere in the text, so neither its place nor its column is
        // checked, and "115" is also found inside a longer amount such as 115.0000.
        for (const std::string& word : c.Shown)
            EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    }
}

} // namespace
