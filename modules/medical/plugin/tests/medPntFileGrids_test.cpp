// The six lists of a patient's file on one form, filled from a firm of the
// test PostgreSQL and pictured in both reading directions with no message
// key among their titles.

#include "modules/medical/medGrids.h"
#include "modules/medical/plugin/tests/medPicturesTesting.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/shell/tests/vqmShownTexts.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace medtest;

class TmedPntFileGridsTest : public TmedVisitTest {};

TEST_F(TmedPntFileGridsTest, TheFilesListsArePicturedInBothReadingDirections) {
    (void)LogIn();
    Firm->Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", "
              "\"DscSubTypeName\", \"DscGuids\", \"DscIndex\") values (201, 'ضغط الدم', 0, 'Text', '', "
              "'{PntEntry}', 1)");
    const std::string file = Sql("insert into \"PntEntry\" (\"PteAction\", \"PteAccount\", \"PteDate\") values (1, "
                                 "31, '2026-12-31') returning \"PteID\"");
    Firm->Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
              "values ('PntEntry', " +
              file + ", 0, 201, '120/80')");
    const std::string journal = Sql("insert into \"Journals\" (\"JurElement\", \"JurDate\", \"JurElmDebit\", "
                                    "\"JurElmCredit\") values (31, '2026-12-31', 310.5000, 100.0000) returning "
                                    "\"JurID\"");
    Firm->Run("insert into \"SrvBills\" (\"SbilID\", \"SbilJournal\", \"SbilAccount\", \"SbilAccDealer\", "
              "\"SbilSubAccount\", \"SbilService\", \"SbilDate\", \"SbilQnt\", \"SbilPrice\", \"SbilTotal\") values "
              "(7000000001, " +
              journal + ", 31, 21, 11, 100, '2026-12-31', 1, 310.5000, 310.5000)");
    Firm->Run("insert into \"MedBills\" (\"MdblID\", \"MdblPatient\") values (7000000001, 31)");
    Firm->Run("insert into \"Treatments\" (\"TrtName\", \"TrtAccount\", \"TrtDoctor\", \"TrtClinic\", \"TrtDate\") "
              "values ('تقويم الأسنان', 31, 21, 11, '2026-11-01')");
    Firm->Run("insert into \"Prescriptions\" (\"PrscID\", \"PrscAccount\", \"PrscDoctor\", \"PrscClinic\", "
              "\"PrscDate\") values (8000000001, 31, 21, 11, '2026-12-31')");
    Firm->Run("insert into \"MedPreviews\" (\"MprvAccount\", \"MprvDoctor\", \"MprvClinic\", \"MprvDate\", "
              "\"MprvName\", \"MprvText\") values (31, 21, 11, '2026-12-31', 'فحص دوري', 'لا شيء يذكر')");
    Firm->Run("insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttExtension\", "
              "\"AttSize\") values (41, 'Elements', 31, 'بطاقة الهوية', '.png', 1536)");
    Commit();

    medtest::InBothDirections([&](const medtest::TPictureLook& vLook) {
        const bool arabic = vLook.Arabic();
        {
            auto* host = TprmForm::CreateAs<TvqrForm>();
            host->SetClientSize(1800, 780);
            auto values = rtl::New<TmedPntFileDescriptorsGrid>();
            auto bills = rtl::New<TmedPntSrvBillsGrid>();
            auto courses = rtl::New<TmedTreatmentsGrid>();
            auto prescriptions = rtl::New<TmedPntPrescriptionsGrid>();
            auto previews = rtl::New<TmedPntMedPreviewsGrid>();
            auto attachments = rtl::New<TmedAttachmentsGrid>();
            const std::vector<std::pair<TmedGrid*, std::function<void()>>> grids = {
                {values.get(),
                 [&] {
                     values->Patient = kFatima;
                     values->ReadData(prmClasses::MakeParams());
                 }},
                {bills.get(),
                 [&] {
                     bills->Patient = kFatima;
                     bills->ReadData(prmClasses::MakeParams());
                 }},
                {courses.get(),
                 [&] {
                     courses->Patient = kFatima;
                     courses->ReadData(prmClasses::MakeParams());
                 }},
                {prescriptions.get(),
                 [&] {
                     prescriptions->Patient = kFatima;
                     prescriptions->ReadData(prmClasses::MakeParams());
                 }},
                {previews.get(),
                 [&] {
                     previews->Patient = kFatima;
                     previews->ReadData(prmClasses::MakeParams());
                 }},
                {attachments.get(),
                 [&] {
                     attachments->Patient = kFatima;
                     attachments->ReadData(prmClasses::MakeParams());
                 }},
            };
            Integer top = 0;
            for (const auto& [grid, read] : grids) {
                grid->SetParent(host);
                grid->SetBounds(0, top, 1800, 128);
                top += 130;
                read();
                EXPECT_GT(grid->RowCount(), 0) << grid->ClassName();
            }
            host->Show();
            prmdbformtest::Drain();
            // As the screen that holds them: each list reads the way its form does.
            for (const auto& [grid, read] : grids)
                grid->SetBiDiMode(host->BiDiMode());
            prmdbformtest::Drain();
            EXPECT_EQ(values->UseRightToLeftAlignment(), arabic);
            EXPECT_EQ(host->UseRightToLeftAlignment(), arabic);
            std::vector<std::string> keys;
            for (const auto& [grid, read] : grids)
                for (Integer i = 0; i < grid->Columns()->Count(); ++i) {
                    const std::string title = grid->GetColumn(i)->Title();
                    if (vqmtest::IsMessageID(title) || title.rfind("ID_", 0) == 0) keys.push_back(title);
                }
            EXPECT_EQ(keys, std::vector<std::string>{});
            vLook.Save(host->Widget()->grab().toImage(), "patient-file-lists");
            host->Hide();
            for (const auto& [grid, read] : grids)
                grid->SetParent(nullptr);
        }
        prmdbformtest::Drain();
    });
}

} // namespace
