// The guarantee kind, the guarantees' agent, the guarantee kinds' check
// list, the serials grid of a guarantee bill and the guarantees' reports, on
// a firm of the stock project in a logged-in session.

#include "modules/guarantees/grntCtrls.h"
#include "modules/guarantees/grntReports.h"
#include "modules/guarantees/tests/grntTesting.h"

#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvReportRunner.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The font library keeps its pattern caches until the process ends, which the
// leak checker would report after a grid is made.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace grnttest;

// Errors and Grid carry the steps the tests share: Grid prepares a serials grid as a user would
// leave it, and Errors collects what its validation reported.
class TgrntClassesTest : public TgrntFirmTest {
protected:
    // Returns the error messages in the validator's order and leaves out items of other kinds.
    std::vector<std::string> Errors() {
        std::vector<std::string> result;
        for (const TprmValidateItem* item : *prmEngines::Validator())
            if (item->Kind() == vkError) result.push_back(item->Msg());
        // Empties the whole validator, so the next check in the same test starts without the
        // messages of the last one.
        prmEngines::Validator()->Clear();
        return result;
    }
    // A grid of bill vBill's serials, read; the texts typed from its first row (the reference cells empty).
    std::unique_ptr<TgrntSerialsGrid> Grid(Int64 vBill, const std::vector<std::string>& vTyped = {}) {
        std::unique_ptr<TgrntSerialsGrid> grid = rtl::New<TgrntSerialsGrid>();
        // The stored serials are read first and the typed texts then go over them from row 0, so
        // stored rows past the last typed one stay in the grid.
        grid->ReadGrid(vBill, prmClasses::MakeParams());
        // GetForceRows is called for its effect on row i, not for its result, before that row is
        // made the active one.
        for (size_t i = 0; i < vTyped.size(); ++i) {
            (void)grid->Columns()->GetForceRows(static_cast<Integer>(i));
            grid->SetActiveRow(static_cast<Integer>(i));
            // SetAsString takes no row and relies on the active row set just above.
            grid->SerialsCol->SetAsString(vTyped[i]);
            // A bill stored with OLD-1 and reference 7 would otherwise keep the 7 beside the
            // serial typed over it.
            grid->SerialIDCol->SetAsString("");
        }
        // Marked even when no text was typed, so a grid that was only read counts as changed too.
        grid->SetModified(true);
        return grid;
    }
};

TEST_F(TgrntClassesTest, TheGuaranteeKindIsAPurchaseBillMarkedAsAGuaranteeRegisteredOnce) {
    // Counted through the whole registry instead of looked up by name, so a double registration
    // would show as 2.
    Integer registered = 0;
    for (Integer i = 0; i < vqClasses::MunClasses()->Count(); ++i)
        if (vqClasses::MunClasses()->Items(i).Name == "TgrntBillMuniment") ++registered;
    EXPECT_EQ(registered, 1);
    grntClasses::RegisterGrntKinds();
    std::unique_ptr<TgrntBillMuniment> kind = rtl::New<TgrntBillMuniment>();
    EXPECT_EQ(kind->Guid(), "grntBill");
    EXPECT_EQ(kind->Group(), "Guarantee");
    EXPECT_EQ(kind->BrowserGuid(), "grntBills");
    EXPECT_EQ(kind->ReportName(), "repPrintGurarantee");
    // The purchase bill's options first, then the guarantee's.
    std::unique_ptr<TBuyBillMuniment> purchase = rtl::New<TBuyBillMuniment>();
    const TMunOptions* options = kind->GetOptions();
    // The loop below indexes both lists by the purchase kind's count, so a wrong size has to end
    // the test here.
    ASSERT_EQ(options->Count(), purchase->GetOptions()->Count() + 1);
    for (Integer i = 0; i < purchase->GetOptions()->Count(); ++i)
        EXPECT_EQ(options->Items(i)->Name(), purchase->GetOptions()->Items(i)->Name());
    // The added option holds the last place, which keeps the inherited options at the positions
    // they have in a purchase bill.
    EXPECT_EQ(options->Items(options->Count() - 1)->Name(), "MnoIsGrnt");
    EXPECT_TRUE(options->GetAsBoolean("MnoIsGrnt"));
    // Asking a purchase kind for the option that the guarantee kind adds answers false.
    EXPECT_FALSE(purchase->GetOptions()->GetAsBoolean("MnoIsGrnt"));
    // The kinds' view carries the option for the screens' and reports' statements.
    EXPECT_EQ(vqetest::Scalar(*Admin, "select string_agg(\"MunID\" || ':' || \"MnoIsGrnt\", ',' order by \"MunID\") "
                                      "from \"viewMuniments\" where \"MunID\" in (31, 41)"),
              "31:false,41:true");
}

TEST_F(TgrntClassesTest, TheAgentIsTheModulesOnlyWhileItsSessionIsOpen) {
    EXPECT_EQ(TgrntAgent::Priority(), 600);
    // Found by the base class, although the fixture registers its descendant TTestGrntAgent.
    TgrntAgent* agent = Session->Agents().Find<TgrntAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(grntClasses::grntAgent(), agent);
    // Clearing the sessions ends the one the fixture's Session points to, so that pointer is reset
    // at once. The local agent pointer must not be used after this either; only grntAgent() is
    // asked again.
    prmEngines::Core()->Sessions()->Clear();
    Session = nullptr;
    EXPECT_EQ(grntClasses::grntAgent(), nullptr);
}

TEST_F(TgrntClassesTest, TheKindsCheckListListsTheGuaranteeKindsOnly) {
    std::unique_ptr<TgrntBillsMunListBox> box = rtl::New<TgrntBillsMunListBox>();
    box->LoadItems();
    std::vector<Int64> kinds;
    // Only items with a positive tag are taken as kinds, and the tag is the kind's number.
    for (Integer i = 0; i < box->Count(); ++i)
        if (box->Items()->Items(i)->Tag() > 0) kinds.push_back(box->Items()->Items(i)->Tag());
    // The firm also has purchase kind 31, so a single 41 shows that the list filters.
    EXPECT_EQ(kinds, std::vector<Int64>{kindGrnt});
}

TEST_F(TgrntClassesTest, ARepeatedSerialStopsTheSaveOncePerRepetitionComparedExactly) {
    std::unique_ptr<TgrntSerialsGrid> grid = Grid(billGrnt, {"SN-000123", "SN-000123", "SN-000123"});
    grid->InitPostValidators();
    // Three equal serials give two messages: the first one stands and each later one is reported.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"سيريال مكرر SN-000123", "سيريال مكرر SN-000123"}));
    // The last serial ends in a blank. Errors() emptied the validator above, so a message found
    // now could come only from this grid.
    grid = Grid(billGrnt, {"SN-1", "sn-1", "SN-1 "});
    grid->InitPostValidators();
    EXPECT_TRUE(Errors().empty()) << "letter case and blanks make other serials";
}

TEST_F(TgrntClassesTest, TheSerialsAreWrittenInGridOrderWithTheirReferenceAndReadBack) {
    // The row belongs to billGrnt and gives the later write something old to replace.
    Run("insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\", \"BtsSerialID\") values "
        "(5000000001, 0, 0, 'OLD-1', 7)");
    std::unique_ptr<TgrntSerialsGrid> grid = Grid(billGrnt);
    ASSERT_EQ(grid->SerialsCount(), 1);
    EXPECT_EQ(grid->SerialIDCol->GetText(0), "7");
    // The old row replaced; an empty reference stores -1; an empty row is skipped.
    grid = Grid(billGrnt, {"SN-000123", "", "شاشة-55-SN-000124"});
    grid->SetActiveRow(0);
    // This is 2 to the power 53 plus 1, which a double can't hold. It comes back unchanged only if
    // the reference stays a 64-bit integer all the way.
    grid->SerialIDCol->SetAsString("9007199254740993");
    // Three rows were typed and the middle one is empty, so two serials count.
    EXPECT_EQ(grid->SerialsCount(), 2);
    grid->WriteGrid(billGrnt, prmClasses::MakeParams());
    // Each entry reads serial:reference:number:index. The second serial sat in grid row 2 but is
    // stored with index 1, so the skipped row leaves no gap, and OLD-1 is gone.
    EXPECT_EQ(Serials(billGrnt), "SN-000123:9007199254740993:0:0 شاشة-55-SN-000124:-1:0:1");
    grid = Grid(billGrnt);
    ASSERT_EQ(grid->SerialsCount(), 2);
    EXPECT_EQ(grid->SerialsCol->GetText(1), "شاشة-55-SN-000124");
    // The stored -1 is shown as it is and does not turn back into an empty cell.
    EXPECT_EQ(grid->SerialIDCol->GetText(1), "-1");
    // A grid of empty rows writes nothing and leaves none of the old ones.
    grid = Grid(billGrnt, {"", ""});
    grid->WriteGrid(billGrnt, prmClasses::MakeParams());
    EXPECT_EQ(Serials(billGrnt), "");
}

TEST_F(TgrntClassesTest, TheSerialsReportListsTheGuaranteeBillsSerialsOnlyEachAPage) {
    // The first two serials belong to the guarantee bill. SN-900001 belongs to the ordinary
    // purchase 5000000002 and must stay out of both reports.
    Run("insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\") values (5000000001, 0, "
        "0, 'SN-000123'), (5000000001, 0, 1, 'SN-000124'), (5000000002, 0, 0, 'SN-900001')");
    // Both reports run over the same rows and must give the same result.
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "the guarantee kind's print" : "the guarantee serials");
        std::unique_ptr<TrepgrntSerials> report = print
                                                      ? rtl::New<grntReports::TrepPrintGurarantee>(prmClasses::MakeParams())
                                                      : rtl::New<TrepgrntSerials>(prmClasses::MakeParams());
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"BtsSerial"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            rows.push_back(row->Cell("BtsSerial") + "|" + row->Data("Number") + "|" + row->Data("Breaker"));
        // Each text is serial, Number and Breaker. Number starts at 0, and Breaker is already true
        // on the first row.
        EXPECT_EQ(rows, (std::vector<std::string>{"SN-000123|0|true", "SN-000124|1|true"})) << dump.Text();
    }
}

TEST_F(TgrntClassesTest, TheMaterialBalancesListBooksApartThenByParentAndName) {
    Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"MatClass\") values (7, 'أجهزة "
        "منزلية', true, 5)");
    // Material 4 moves under the new book 7, so that sorting by parent has something to show.
    Run("update \"Materials\" set \"ElmParent\" = 7 where \"ElmID\" = 4");
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("ShowBooks")->SetAsBoolean(true);
    params->GetParam("ShowServices")->SetAsBoolean(false);
    std::unique_ptr<TrepgrntMatBalances> report = rtl::New<TrepgrntMatBalances>(params);
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"MatName"});
    const kvtest::TReportDump dump = runner.Run();
    std::vector<std::string> names;
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) names.push_back(row->Cell("MatName"));
    // The book comes first. By name alone ثلاجة would stand before سكر, since ث precedes س; it
    // comes last because the parent is compared before the name.
    EXPECT_EQ(names, (std::vector<std::string>{"أجهزة منزلية", "أرز", "سكر", "ثلاجة"})) << dump.Text();
}

TEST_F(TgrntClassesTest, ASerialReadsLeftToRightInItsCellOnARightToLeftScreen) {
    std::unique_ptr<TgrntSerialsGrid> grid = Grid(billGrnt, {"SN-000123"});
    grid->SetBiDiMode(bdRightToLeft);
    grid->SetBounds(0, 0, 320, 120);
    // A fixed 32-bit format gives the pixel loop plain colours whatever format the grab returned.
    const QImage picture = grid->Grab().convertToFormat(QImage::Format_RGB32);
    const TRect cell = grid->GetCellRect(0, grid->SerialsCol->VisibleIndex());
    // A narrower cell would leave the distances checked below without meaning.
    ASSERT_GT(cell.Width(), 60);
    // The text lies against the cell's left edge, far from its right one, as it reads left to right.
    int first = -1, last = -1;
    // Columns are scanned from left to right, a little inside the cell so that its borders are not
    // taken for text. A grey value under 100 counts as ink; first keeps the earliest such column
    // and last ends on the latest.
    for (int x = cell.Left + 1; x < cell.Right - 1; ++x)
        for (int y = cell.Top + 2; y < cell.Bottom - 2; ++y)
            if (qGray(picture.pixel(x, y)) < 100) {
                if (first < 0) first = x;
                last = x;
            }
    // Still -1 if no dark pixel was met, and the distances below would then mean nothing.
    ASSERT_GE(first, 0) << "the serial is drawn";
    EXPECT_LT(first - cell.Left, 24) << "the serial starts at the cell's left";
    // If the text starts 5 pixels from the left edge, more than 10 must remain free at the right.
    EXPECT_GT(cell.Right - last, 2 * (first - cell.Left)) << "and leaves the cell's right side free";
}

TEST_F(TgrntClassesTest, TheBalancesFormGivesItsParametersInOrderTheMaterialBeforeItsParent) {
    auto form = std::make_unique<TrepgrntMatBalancesForm>();
    EXPECT_FALSE(form->ShowBooksChk.Checked());
    // The four filters start checked, while the books' one above starts unchecked.
    for (TprmCheckBox* check : {&form->ShowEmptyChk, &form->ShowZeroChk, &form->ShowDebitChk, &form->ShowCreditChk})
        EXPECT_TRUE(check->Checked());
    // A chosen parent offers only its children.
    form->MatParentEdit.SetData(7);
    EXPECT_EQ(form->MatEdit.ParentID, 7);
    std::shared_ptr<IMiscParams> params = form->GatherReportParams();
    // Parent 7 is set and the material is not, so Material falls back to 7.
    EXPECT_EQ(params->GetParam("Material")->GetAsInteger(), 7) << "the parent when no material is chosen";
    // The parent stays at 7, so the next gathering has to choose between the two.
    form->MatEdit.SetData(4);
    form->BtmNoteEdit.SetText("  شاشة  ");
    params = form->GatherReportParams();
    EXPECT_EQ(params->GetParam("Material")->GetAsInteger(), 4) << "the material before its parent";
    // The blanks typed around the note are trimmed.
    EXPECT_EQ(params->GetParam("BtmNote")->GetAsString(), "شاشة");
    EXPECT_EQ(params->GetParam("ShowEmpty")->GetAsString(), "True");
    const std::vector<std::string> expected{
        "Material", "MatGroup",  "Account",  "AccGroup",    "AccRegion",  "AccDealer",   "Branch",   "SubAccount",
        "Cur",      "FromDate",  "ToDate",   "BilNote",     "BtmWarehouse", "BtmNote",   "BtmCategory", "BtmVariety",
        "Muniments", "Descriptors", "ShowBooks", "ShowEmpty", "ShowZero",  "ShowDebit",   "ShowCredit"};
    std::vector<std::string> names;
    const TMiscParamsList items = params->EnumItems();
    // Parameters outside the expected list are passed over, so the form may add others. A listed
    // one that is missing, repeated or out of order still fails the comparison.
    for (Integer i = 0; i < items.Count(); ++i)
        if (std::find(expected.begin(), expected.end(), items.Items(i)->GetName()) != expected.end())
            names.push_back(items.Items(i)->GetName());
    EXPECT_EQ(names, expected);
}

} // namespace
