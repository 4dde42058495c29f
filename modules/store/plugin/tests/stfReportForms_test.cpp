// The store's report forms on the production firm (modules/store/tests/
// stfProdFirm.h): what the cycles' and the mobile customers' forms hand
// their reports, the material box following the chosen dictate, and, in
// Arabic and English, the forms pictured and the production reports printed
// to PDF with the designs shipped for the language's direction.
#include "modules/store/plugin/repProdCycles.h"
#include "modules/store/plugin/repWsitCoupons.h"
#include "modules/store/plugin/repmobCustomers.h"
#include "modules/store/plugin/stfPlugReports.h"
#include "modules/store/stfReports.h"
#include "modules/store/tests/stfProdFirm.h"

#include "modules/orders/records/ordClassesAgent.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture both tests share: the firm comes from the base class, and the helpers here gather a
// form's parameters or print a report to PDF and read its text back.
class TstfReportFormsTest : public stftest::TstfProdFirmTest {
protected:
    // The base's preparation runs first, then the orders' agent is added to it, while the log-in
    // is still to come.
    void BeforeLogIn() override {
        stftest::TstfProdFirmTest::BeforeLogIn();
        RegisterAgents<TordAgent>("TordAgent");
    }
    // The first test creates its forms and never frees them itself, so they are released here,
    // before the base takes down the firm.
    void TearDown() override {
        // Form 0 is taken every time because freeing a form shifts the list; the loop ends only
        // because FreeForm lowers FormCount. An index counting upwards would skip every second
        // form.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        stftest::TstfProdFirmTest::TearDown();
    }
    // Each call fills a new parameter set, so a value seen after a second Gather comes from the
    // form's present state and not from an earlier call.
    static std::shared_ptr<IMiscParams> Gather(TvqaReportForm& vForm) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        vForm.GatherReportParams(params);
        return params;
    }
    // A parameter the form never handed over reads "(none)", which keeps it apart from an empty
    // lookup's "0".
    static std::string Param(const std::shared_ptr<IMiscParams>& vParams, const char* vName) {
        const IParamItem* item = vParams->ItemOfName(vName);
        return item != nullptr ? item->GetAsString() : "(none)";
    }
    // The PDF's text with the Arabic as typed and without direction marks.
    static std::string PdfText(const std::string& vFile) {
        int status = 0;
        // The last argument "-" makes pdftotext write to standard output, which RunTool returns;
        // -layout keeps the columns of a row on one text line.
        const std::string text = kvtest::RunTool({"pdftotext", "-layout", vFile, "-"}, status);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(status, 0);
        // A PDF may hold Arabic as presentation forms, one code point per letter shape. NFKC folds
        // these to the plain letters, so that find() matches the words as typed in the tests.
        QString folded = QString::fromStdString(text).normalized(QString::NormalizationForm_KC);
        // These invisible marks and embeddings can stand inside a phrase and would make a plain
        // substring search miss it.
        for (const char16_t mark : {u'\u200e', u'\u200f', u'\u202a', u'\u202b', u'\u202c', u'\u202d', u'\u202e'})
            folded.remove(QChar(mark));
        return folded.toStdString();
    }
    // Runs TReport without its form: the parameters are complete before the report is built,
    // Prepare comes before Show, and the file named in them is the one read back.
    template <class TReport> std::string Print(const std::string& vFile) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
        params->GetParam("PDFExportFileName")->SetAsString(vFile);
        std::unique_ptr<TReport> report = rtl::New<TReport>(params);
        report->Prepare();
        // A failed Show is recorded but does not stop the helper, so the text check that follows
        // may fail as well.
        EXPECT_TRUE(report->Show());
        return PdfText(vFile);
    }
};

} // namespace

TEST_F(TstfReportFormsTest, TheFormsHandTheirReportsInstantsAndZeroForEmptyLookups) {
    // The lookups by name below depend on this registration.
    stfPlugReports::RegisterReportForms();
    for (const char* name :
         {"repProdCycles", "repProdActivities", "repmobCustomers", "repStuffProdDictates", "repWsitCoupons"})
        EXPECT_NE(vqClasses::repForms()->FindForm(std::string(name)), nullptr) << name;

    // The raw pointer is not owned here; the form stays in the application's list until TearDown.
    auto* cycles = TprmForm::CreateAs<TrepProdCyclesForm>();
    std::shared_ptr<IMiscParams> params = Gather(*cycles);
    for (const char* name : {"Dictate", "Device", "Model", "Material", "Employee"})
        EXPECT_EQ(Param(params, name), "0") << name;
    EXPECT_EQ(prmClasses::ParamAsDateTime(params->ItemOfName("FromDate")), TDateTime()) << "no date, no bound";
    // From a date and a time; the material box follows the dictate.
    cycles->FromDateEdit.SetAsDate(rtl::EncodeDate(2026, 12, 1));
    // Date and time are separate boxes handed over as one instant: 2026-12-01 with 8:30 becomes
    // "2026-12-01 08:30".
    cycles->FromTimeEdit.SetValue(rtl::EncodeTime(8, 30, 0, 0));
    // The time box stays empty, so the bound falls on 00:00 of that day. It lies before FromDate,
    // which does no harm as no report is run with these values.
    cycles->ToDateEdit.SetAsDate(rtl::EncodeDate(2026, 12, 1));
    // The blanks around the word are there to show that gathering trims them.
    cycles->FilterEdit.SetText(" وردية ");
    cycles->OrdersEdit.SetData(stftest::cDictate);
    // A dictate squeezed through a 32-bit integer on its way to the material box would arrive
    // changed.
    EXPECT_EQ(cycles->MaterialEdit.Dictate(), stftest::cDictate) << "the dictate past 2^31";
    cycles->DeviceEdit.SetData(stftest::devMachine);
    params = Gather(*cycles);
    EXPECT_EQ(Param(params, "Dictate"), std::to_string(stftest::cDictate));
    EXPECT_EQ(Param(params, "Device"), "7");
    // In this format "nn" stands for minutes, as "mm" is the month.
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn", prmClasses::ParamAsDateTime(params->ItemOfName("FromDate"))),
              "2026-12-01 08:30");
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn", prmClasses::ParamAsDateTime(params->ItemOfName("ToDate"))),
              "2026-12-01 00:00");
    EXPECT_EQ(Param(params, "Filter"), "وردية");
    // Clearing the dictate must also release the material box, or it would go on filtering by the
    // former one.
    cycles->OrdersEdit.SetData(0);
    EXPECT_EQ(cycles->MaterialEdit.Dictate(), 0);

    auto* customers = TprmForm::CreateAs<TrepmobCustomersForm>();
    params = Gather(*customers);
    for (const char* name : {"MobCustomer", "MobRegion", "MobDealer"})
        EXPECT_EQ(Param(params, name), "0") << name;
    EXPECT_FALSE(prmClasses::ParamAsBoolean(params->ItemOfName("OnlyInterested")));
    // Ticked only after the unticked state was read as false, so both states of the box are
    // covered.
    customers->OnlyInterestedChk.SetChecked(true);
    customers->ToDateEdit.SetAsDate(rtl::EncodeDate(2027, 1, 5));
    params = Gather(*customers);
    EXPECT_TRUE(prmClasses::ParamAsBoolean(params->ItemOfName("OnlyInterested")));
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", prmClasses::ParamAsDateTime(params->ItemOfName("ToDate"))), "2027-01-05");

    auto* coupons = TprmForm::CreateAs<TrepWsitCouponsForm>();
    params = Gather(*coupons);
    for (const char* name : {"WebSite", "Department", "Departments"})
        EXPECT_EQ(Param(params, name), "0") << name;
    EXPECT_FALSE(prmClasses::ParamAsBoolean(params->ItemOfName("IsUsed")));
    coupons->IsUsedChk.SetChecked(true);
    coupons->IsActiveChk.SetChecked(true);
    coupons->CodeEdit.SetText(" RMD ");
    params = Gather(*coupons);
    EXPECT_TRUE(prmClasses::ParamAsBoolean(params->ItemOfName("IsUsed")));
    EXPECT_TRUE(prmClasses::ParamAsBoolean(params->ItemOfName("IsActive")));
    EXPECT_EQ(Param(params, "Code"), "RMD");
}

TEST_F(TstfReportFormsTest, TheFormsAndPrintsReadInTheLanguagesDirection) {
    // Checked before the insert and the forms, so a machine without the tool skips at once.
    if (!kvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    Run("insert into \"PactDepreciations\" (\"PtdpActivity\", \"PtdpDebit\", \"PtdpCredit\") values (" +
        std::to_string(stftest::cActivity) + ", 20, 0)");
    // One folder serves both languages; the "-ar" and "-en" suffixes keep the second pass from
    // overwriting the first one's files.
    kvtest::TempDir dir;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Must stand before LangIsRTL, whose answer sets the application's direction, the suffix
        // and the expected headings of this pass.
        prmlangtest::TShippedLanguage shipped(language);
        const bool rtl = prmLangs::LangIsRTL();
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        const std::string suffix = rtl ? "-ar" : "-en";
        auto* cycles = TprmForm::CreateAs<TrepProdCyclesForm>();
        // Compared with rtl to cover both directions in one line: in Arabic the orders box lies to
        // the right of the material box, in English it does not.
        EXPECT_EQ(cycles->OrdersEdit.Left() > cycles->MaterialEdit.Left(), rtl) << "the first column on the reading side";
        vqetest::SaveShownPicture(*cycles, dir, "repProdCycles" + suffix + ".png", Application()->BiDiMode(),
                                  prmLangs::_("دورات الانتاج"));
        // Freed within the pass, so the next language builds its own form instead of meeting one
        // laid out for the other direction.
        Application()->FreeForm(cycles);
        auto* customers = TprmForm::CreateAs<TrepmobCustomersForm>();
        vqetest::SaveShownPicture(*customers, dir, "repmobCustomers" + suffix + ".png", Application()->BiDiMode(),
                                  prmLangs::_("دليل الحسابات"));
        Application()->FreeForm(customers);
        auto* coupons = TprmForm::CreateAs<TrepWsitCouponsForm>();
        vqetest::SaveShownPicture(*coupons, dir, "repWsitCoupons" + suffix + ".png", Application()->BiDiMode(),
                                  prmLangs::_("قسائم الخصم"));
        Application()->FreeForm(coupons);

        // The prints, with the design shipped for the direction.
        const std::string activities = Print<TrepProdActivities>(dir.File("activities" + suffix + ".pdf"));
        // The machine's name is data of the firm and stays Arabic in the English print too; only
        // headings change with the language.
        for (const char* shown : {"ماكينة حقن", "39.5833", "83.3333", "1800", "2026-12-01 08:00", "2026-12-01 09:00"})
            EXPECT_NE(activities.find(shown), std::string::npos) << shown << "\n" << activities;
        EXPECT_NE(activities.find(rtl ? "الفعالية" : "OEE"), std::string::npos) << activities;
        const std::string printed = Print<TrepProdCycles>(dir.File("cycles" + suffix + ".pdf"));
        for (const char* shown : {"1000", "800", "200", "2026-12-01 09:00", "قالب غطاء", rtl ? "الجهاز" : "Machine"})
            EXPECT_NE(printed.find(shown), std::string::npos) << shown << "\n" << printed;
        const std::string dictates = Print<TrepStuffProdDictates>(dir.File("dictates" + suffix + ".pdf"));
        for (const char* shown : {"ماكينة حقن", "480", "39.5833", rtl ? "المطلوب" : "Dictated"})
            EXPECT_NE(dictates.find(shown), std::string::npos) << shown << "\n" << dictates;
        // "fields->" begins a message key, so finding it means a heading was printed without its
        // translation.
        for (const std::string* text : {&activities, &printed, &dictates})
            EXPECT_EQ(text->find("fields->"), std::string::npos) << *text;
    }
    // The English pass ends left to right; the mode is set back to right to left on the
    // application, which is not local to this test.
    Application()->SetBiDiMode(bdRightToLeft);
}
