// The accounting report seeds: the filters each offers, in order, and the
// report form of a voucher-line report listing them in its filters grid on a
// logged-in firm, left to right and right to left.
#include "modules/accounting/reports/vqaReportsSeeds.h"

#include "modules/accounting/tests/vqaTestSession.h"
#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/reports/vqaReportsVouchers.h"

#include "core/screens/vqeFiltersGrid.h"
#include "core/screens/vqeReportForm.h"

#include "framework/objects/prmClassesLists.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks which filters the two report seeds offer and in what order, first on the seeds alone and
// then through a real report form. The two id lists are the shared expectation: one test compares
// them with FilterIDs(), another with what the form's filters grid holds. The form tests need a
// logged-in session; OpenSeedForm puts a seed into it under a name, hands name and session to a
// new form and keeps the form until TearDown. The last test also fills two filter rows and renders
// the form in both reading directions.
const std::vector<Integer> sSeedVouFilters = {40, 10, 11, 12, 13, 14, 15, 16, 1,  2, 3,
                                              34, 35, 30, 31, 32, 33, 39, 36, 37, 43};
// Shares its first eleven ids with the voucher list and also 30 to 33 and 39; the order counts,
// since the vectors are compared element by element.
const std::vector<Integer> sSeedPayFilters = {40, 10, 11, 12, 13, 14, 15, 16, 1,  2, 3,
                                              47, 48, 45, 46, 49, 30, 31, 32, 33, 39};

TEST(vqaReportsSeeds, EachSeedOffersItsFiltersInOrderAndNeitherTheSubAccountDescriptors) {
    std::unique_ptr<TvqaFiltersReportSeed> vouchers = rtl::New<TvqaFiltersReportSeed>("repVouItems");
    std::unique_ptr<TvqaPayFiltersReportSeed> payments = rtl::New<TvqaPayFiltersReportSeed>("repPayments");
    const std::vector<Integer> vou = vouchers->FilterIDs()->GetAsArray();
    const std::vector<Integer> pay = payments->FilterIDs()->GetAsArray();
    EXPECT_EQ(vou, sSeedVouFilters);
    EXPECT_EQ(pay, sSeedPayFilters);
    // The comparisons above already cover this, but these two checks name the reason when 41 or 42
    // slips into a list.
    for (const std::vector<Integer>* list : {&vou, &pay}) {
        EXPECT_EQ(std::count(list->begin(), list->end(), 41), 0) << "no sub-account descriptors";
        EXPECT_EQ(std::count(list->begin(), list->end(), 42), 0) << "no id without a filter class";
    }
}

class vqaReportsSeedsFormTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        vqatest::TAccSessionTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this line the
        // inserts below would still run.
        if (IsSkipped()) return;
        // Set explicitly because the tests cast the form's grid to TvqeFiltersGrid, and a class
        // chosen elsewhere could make that cast fail.
        vqeReportForm::FiltersGridClass() = vqeReportForm::CoreFiltersGridClass();
        // One descriptor per kind, so that a caption in the grid tells where it came from: 61 is
        // for accounts, 62 for voucher lines, and 63 for sub-accounts must not appear.
        Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values (61, 'السجل "
             "التجاري', 0, '{Accounts}'), (62, 'رقم الحاوية', 0, '{VouItems}'), (63, 'المشروع', 0, '{SubAccounts}')");
    }
    void TearDown() override {
        // The forms were given the session, so they go before the base class tears down; the
        // reading direction belongs to the whole application and is reset for the next test.
        FForms.clear();
        Application()->SetBiDiMode(bdLeftToRight);
        vqatest::TAccSessionTest::TearDown();
    }
    // The form of the session's seed vName (made of vSeedClass) with its filters grid.
    template <class TSeed> TvqaReportForm* OpenSeedForm(const std::string& vName, bool vRightToLeft) {
        // A seed already in the session under this name is used as it is and TSeed is then
        // ignored, so callers wanting a fresh seed pass a new name.
        if (Session->Capsules()->Find(vName) == nullptr)
            (void)TSeedItem::Create<TSeed>(Session->Capsules(), vName, TvqReportClass::Of<TrepVouItems>());
        auto form = std::make_unique<TvqaReportForm>();
        form->SetBounds(100, 80, 420, 300);
        if (vRightToLeft) {
            form->SetBiDiMode(bdRightToLeft);
            tkFrames::FlipChildControls(*form, true);
        }
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("SeedName")->SetAsString(vName);
        params->GetParam("Session")->SetAsObject(Session);
        // Both parameters must be set by now, as the form gets its seed name and session through
        // this call.
        form->UpdateParams(params);
        FForms.push_back(std::move(form));
        // The local pointer is empty after the move, so the form is taken from the vector. The
        // vector holds pointers, so its growth does not move a form, and the result stays valid
        // until TearDown.
        return FForms.back().get();
    }
    // The filter ids the form's grid offers, one per filter kind, in order.
    static std::vector<Integer> OfferedIDs(TvqaReportForm& vForm, std::vector<std::string>* vNames = nullptr) {
        std::vector<Integer> ids;
        auto* grid =
            vForm.FiltersGrid() != nullptr ? dynamic_cast<TvqeFiltersGrid*>(vForm.FiltersGrid()->Control()) : nullptr;
        // A missing grid gives an empty list, which fails the caller's comparison instead of
        // crashing.
        if (grid == nullptr || grid->FiltersCol()->Filters() == nullptr) return ids;
        const TCustomSQLFilters& filters = *grid->FiltersCol()->Filters();
        for (Integer i = 0; i < filters.Count(); ++i) {
            if (vNames != nullptr) vNames->push_back(filters.Items(i)->Caption());
            // One kind can supply several filters, such as one per descriptor, and neighbours with
            // the same id count once: 40, 40, 10 gives 40, 10. A kind that came back later would
            // be listed again, so a split group shows up as a failure. The captions are collected
            // for each filter, without merging.
            if (ids.empty() || ids.back() != filters.Items(i)->FilterID()) ids.push_back(filters.Items(i)->FilterID());
        }
        return ids;
    }

    std::vector<std::unique_ptr<TvqaReportForm>> FForms;
};

TEST_F(vqaReportsSeedsFormTest, TheReportFormOffersTheSeedsFiltersInItsOrder) {
    ASSERT_NE(LogIn(), nullptr);
    std::vector<std::string> names;
    TvqaReportForm* vouchers = OpenSeedForm<TvqaFiltersReportSeed>("repVouItems", false);
    EXPECT_EQ(OfferedIDs(*vouchers, &names), sSeedVouFilters);
    // The descriptors of accounts first and of voucher lines last; none of sub-accounts.
    ASSERT_FALSE(names.empty());
    // The first caption belongs to filter 40 and the last to 43, the two ends of the expected
    // list.
    EXPECT_NE(names.front().find("السجل التجاري"), std::string::npos) << names.front();
    EXPECT_NE(names.back().find("رقم الحاوية"), std::string::npos) << names.back();
    for (const std::string& name : names)
        EXPECT_EQ(name.find("المشروع"), std::string::npos) << name;
    TvqaReportForm* payments = OpenSeedForm<TvqaPayFiltersReportSeed>("repPayments", false);
    EXPECT_EQ(OfferedIDs(*payments), sSeedPayFilters);
}

TEST_F(vqaReportsSeedsFormTest, TheFormWithItsFiltersShowsLeftToRightAndRightToLeft) {
    ASSERT_NE(LogIn(), nullptr);
    const kvtest::TempDir folder;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        // Held in a named local so that the language lasts through building and drawing the form.
        const vqatest::TClientLanguage language(rtl ? "Arabic" : "English");
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        // Each direction uses its own seed name, so the second pass does not pick up the seed made
        // by the first.
        TvqaReportForm* form = OpenSeedForm<TvqaFiltersReportSeed>(rtl ? "repAccLedger" : "repAccEntire", rtl);
        form->SetCaption(rtl ? "كشف حساب" : "Statement of account");
        ASSERT_NE(form->FiltersGrid(), nullptr);
        auto* grid = dynamic_cast<TvqeFiltersGrid*>(form->FiltersGrid()->Control());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->BiDiMode(), form->BiDiMode());
        // Two rows chosen: the voucher note and the line descriptors.
        const TCustomSQLFilters& filters = *grid->FiltersCol()->Filters();
        // These are positions in the grid's filter list, not filter ids, with -1 for not found;
        // the first match is kept because 43 can occur several times.
        Integer note = -1, descriptor = -1;
        for (Integer i = 0; i < filters.Count(); ++i) {
            if (filters.Items(i)->FilterID() == 35 && note < 0) note = i;
            if (filters.Items(i)->FilterID() == 43 && descriptor < 0) descriptor = i;
        }
        ASSERT_GE(note, 0);
        ASSERT_GE(descriptor, 0);
        grid->SetActiveRow(0);
        // The filter is chosen before its value, and both go to the row made active just above.
        grid->FiltersCol()->SetAsData(note);
        grid->ValueCol()->SetDataStringInfo("قيد الافتتاح", "قيد الافتتاح");
        grid->SetActiveRow(1);
        grid->FiltersCol()->SetAsData(descriptor);
        grid->ValueCol()->SetDataStringInfo("MSKU 1234565", "MSKU 1234565");
        form->Show();
        // Lets pending layout and paint events run before the picture is taken.
        Application()->ProcessMessages();
        const QImage image = form->Widget()->grab().toImage();
        // Hidden before the checks, so a failing ASSERT does not leave the window open.
        form->Hide();
        ASSERT_FALSE(image.isNull());
        // Only one edge is tested against the middle: with a client width of 400, the left edge
        // must be below 200 from right to left, and the right edge above 200 from left to right.
        const TRect place = grid->BoundsRect();
        if (rtl)
            EXPECT_LT(place.Left, form->ClientWidth() / 2) << "the grid stands on the left";
        else
            EXPECT_GT(place.Right, form->ClientWidth() / 2) << "the grid stands on the right";
        const std::string name = std::string("vqaFiltersReportSeed_") + (rtl ? "rtl" : "ltr") + ".png";
        EXPECT_TRUE(image.save(QString::fromStdString(folder.File(name))));
        // With KV_PNG_DIR set, a copy is kept there for viewing after the temporary folder; its
        // result is not checked, and the directory must already exist.
        if (const char* keep = std::getenv("KV_PNG_DIR"))
            image.save(QString::fromStdString(std::string(keep) + "/" + name));
        // The text typed into the second row has to reach the grid's query string.
        const std::string rows = grid->VQLString();
        EXPECT_NE(rows.find("MSKU 1234565"), std::string::npos) << rows;
    }
}

} // namespace
