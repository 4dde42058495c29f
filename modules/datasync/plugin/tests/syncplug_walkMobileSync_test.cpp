// The mobile data browser's "تزامن" over the mobile devices' firm
// (modules/datasync/tests/mbdvSyncTesting.h): the salesman's day of uploads
// becomes bills and a payment, and the browser lists the imported rows green
// with their journals; psql reads what was written.

#include "modules/datasync/plugin/dasMobileData.h"
#include "modules/datasync/tests/mbdvSyncTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs on the firm that the base fixture prepares. The forms opened in a test belong to the
// application, so the fixture frees them itself before the base takes the firm down.
class TsyncplugMobileSyncTest : public dastest::TMobileBillsFirmTest {
public:
    std::string ToModule() const override { return "../"; }
    void TearDown() override {
        // The list shrinks with each form freed, so the first one is taken until none is left; an
        // index counting upwards would skip forms.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        dastest::TMobileBillsFirmTest::TearDown();
    }
};

} // namespace

TEST_F(TsyncplugMobileSyncTest, TheBrowsersSyncImportsTheDayAndListsTheRowsGreenWithTheirJournals) {
    const std::string sugar = Sugar("2", "0");
    // The upload is given a bare pointer into the string above, which therefore has to outlive the
    // call.
    const Int64 sale = Upload({.Total = "23.0000", .IsCash = true, .NumberID = "A-15", .Items = sugar.c_str()});
    const Int64 paid = Upload({.Guid = "DebitPayment", .Total = "-200.0000", .NumberID = "A-17"});
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Session")->SetAsObject(Session);
    auto* form = vqetest::OpenForm<TdasMobileDataForm>(params);
    // The uploads are of 1 March: every day's rows.
    form->TodayChk.SetChecked(false);
    form->Reload();
    TprmCustomGrid& grid = form->vqfxDataGrid;
    ASSERT_EQ(grid.RowCount() >= 2, true);
    // Finds a row by its tag, the upload's id, and gives -1 when it is not listed. It is asked
    // anew each time, since a fresh listing may move the rows.
    const auto rowOf = [&](Int64 vID) {
        for (Integer row = 0; row < grid.RowCount(); ++row)
            if (grid.Columns()->GetRowsTag(row) == vID) return row;
        return Integer(-1);
    };
    for (const Int64 id : {sale, paid}) {
        SCOPED_TRACE(id);
        ASSERT_GE(rowOf(id), 0);
        EXPECT_NE(grid.Columns()->GetRowsFontColor(rowOf(id)), clGreen) << "waiting";
        EXPECT_EQ(grid.Columns()->GetRowsNumber(rowOf(id)), 0) << "no journal yet";
    }

    form->SyncDataClick();

    for (const Int64 id : {sale, paid}) {
        SCOPED_TRACE(id);
        ASSERT_GE(rowOf(id), 0);
        // The journal reads as number, slash, synced flag: a row numbered 12 must match "12/true".
        EXPECT_EQ(Journal(id).find("/true") != std::string::npos, true) << Journal(id);
        EXPECT_EQ(grid.Columns()->GetRowsFontColor(rowOf(id)), clGreen) << "synced";
        EXPECT_EQ(std::to_string(grid.Columns()->GetRowsNumber(rowOf(id))) + "/true", Journal(id))
            << "the row shows its journal";
    }
    EXPECT_EQ(Payments(BillOf(sale)), "40:23.0000:501:600:زيارة[مندوب جدة-A-15]") << "a cash sale paid at once";
    // Two uploads but one bill, since the other upload is a payment.
    EXPECT_EQ(Bills(), "1");
    EXPECT_EQ(VouchersBalance(), "3 vouchers, 0 unbalanced");
}
