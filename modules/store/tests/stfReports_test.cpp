// The store's reports on the production firm (tests/stfProdFirm.h), run
// headless: the cycles and activities with their filters and effectiveness,
// the production dictates' lines with their activities summed, the coupons
// and the mobile customers with the map link of a location.
#include "modules/store/stfReports.h"
#include "modules/store/tests/stfProdFirm.h"

#include "modules/orders/records/ordClassesAgent.h"

#include "core/maps/mapClasses.h"
#include "core/model/vqeClasses.h"
#include "core/model/vqeReports.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TParamValues = std::vector<std::pair<std::string, std::string>>;

// Runs each store report headless over the production firm and compares the dumped cells with
// figures worked out by hand. BeforeLogIn adds a second dictate to the base firm; RunReport turns
// name and value pairs into parameters, shows the asked columns and dumps the rows, and Rows
// flattens the detail rows to text for comparison. The cases are plain methods called from two
// TEST_F bodies, so several share one firm and each sees what the earlier ones inserted or
// deleted. Summing a line's activities is also tested alone, without a database.
class TstfReportsTest : public stftest::TstfProdFirmTest {
protected:
    // Runs before the session logs in, so the agents registered here and in the base are there
    // when it opens.
    void BeforeLogIn() override {
        // The base goes first: the rows below refer to its kind 58, machines 7 and 8, mould 21 and
        // activity cActivity.
        stftest::TstfProdFirmTest::BeforeLogIn();
        RegisterAgents<TordAgent>("TordAgent");
        // A second machine's day: two closed runs of the mould on the second
        // dictate, 08:00-09:00 on machine 7 and 10:00-11:00 on machine 8, with
        // no stop recorded; the dictate's rice line has no run.
        Run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurDate\") values (3000000102, 58, '2026-12-02')");
        // The order names its journal, so the journal's row is inserted before it.
        Run("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdDate\", \"OrdJournal\") values (3000000002, 58, "
            "'2026-12-02', 3000000102)");
        // Two lines under one order, so an order id alone does not identify a line of the
        // dictates' report.
        Run("insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", \"OtmElement\", \"OtmQnt\") values (3000000002, 0, "
            "3, 500), (3000000002, 1, 6, 20)");
        // Just the first of the two runs has text in its closing note, which lets a text filter on
        // that note pick out a single activity.
        Run("insert into \"ProdActivities\" (\"PactID\", \"PactDictate\", \"PactDevice\", \"PactModel\", "
            "\"PactMaterial\", \"PactFromDate\", \"PactToDate\", \"PactIsClosed\", \"PactCloseNote\") values "
            "(1099511627790, 3000000002, 7, 21, 3, '2026-12-02 08:00', '2026-12-02 09:00', true, 'انتهت'), "
            "(1099511627791, 3000000002, 8, 21, 3, '2026-12-02 10:00', '2026-12-02 11:00', true, '')");
        // The first activity's scrap (20 of its 400 pieces) and a descriptor of activities.
        Run("insert into \"PactDepreciations\" (\"PtdpActivity\", \"PtdpDebit\", \"PtdpCredit\") values (" +
            std::to_string(stftest::cActivity) + ", 20, 0)");
        // Descriptor 46 applies to ProdActivities, so the activities report can show it as a
        // column of its own.
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
            "\"DscGuids\") values (46, 'رقم التشغيلة', 0, 'Text', '', '{ProdActivities}')");
        // Of the three activities just the first gets a value, so a search for L-17 must find one
        // row.
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
            "\"DscdValue\") values ('ProdActivities', 0, " +
            std::to_string(stftest::cActivity) + ", 0, 46, 'L-17')");
    }

    // Builds fresh parameters for each run, so no filter carries over from the case before. The
    // dump can be read after the report is gone; a caller that needs the report object itself
    // passes vKeep and receives ownership.
    template <typename R>
    kvtest::TReportDump RunReport(const TParamValues& vParams, const std::string& vSection,
                                  const std::vector<std::string>& vShown, std::unique_ptr<R>* vKeep = nullptr) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (const auto& [name, value] : vParams)
            params->GetParam(name)->SetAsString(value);
        // Declared before the runner, which holds a reference to it, so the runner is destroyed
        // first.
        std::unique_ptr<R> report = rtl::New<R>(params);
        kvtest::TReportRunner runner(*report);
        runner.Show(vSection, vShown);
        kvtest::TReportDump dump = runner.Run();
        // Moving the pointer leaves the report at the same address, so the runner's reference
        // still holds until this method returns.
        if (vKeep != nullptr) *vKeep = std::move(report);
        return dump;
    }
    // "<cell>|<cell>..." per detail row.
    static std::vector<std::string> Rows(const kvtest::TReportDump& vDump, const std::vector<std::string>& vCells) {
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : vDump.Of({"Detail"})) {
            // The separator is added once the text holds something, so callers put a cell that is
            // always filled, such as an id or a code, first.
            std::string text;
            for (const std::string& cell : vCells)
                text += (text.empty() ? "" : "|") + row->Cell(cell);
            rows.push_back(text);
        }
        return rows;
    }
    // The cases, run on one firm per test below.
    void TheCyclesReportNarrowsByInstantsAndTheActivitysFiltersButNotByDictateOrText();
    void TheActivitiesReportFiltersTheTextsAndShowsEffectivenessAndDescriptors();
    void AnActivityCarriesItsEffectivenessToFourPlaces();
    void ADictatesLineSumsItsActivitiesAndCountsTheGapAsDownTime();
    void TheCouponsReportCountsActivationsAndKeepsBothDepartmentFilters();
    void TheMobileCustomersReportTakesWholeDaysAndOpensTheMapAtALocation();
    // Returns one date per cycle, since callers count the rows. The device and the model are shown
    // as well so that those columns take part in the run.
    std::vector<std::string> Cycles(const TParamValues& vParams) {
        return Rows(RunReport<TrepProdCycles>(vParams, "Detail", {"PcycDate", "PcycDevice", "PactModel"}),
                    {"PcycDate"});
    }
};

} // namespace

// Each filter is checked by how many of three cycles it leaves: 08:00 and 09:00 on machine 7 on
// the first day, and 10:30 on machine 8 on the second. Both date bounds are instants and
// inclusive, so a cycle at exactly 09:00 passes "to 09:00" and "from 09:00" alike.
void TstfReportsTest::TheCyclesReportNarrowsByInstantsAndTheActivitysFiltersButNotByDictateOrText() {
    // 10:30 on machine 8 falls inside that machine's run of 10:00 to 11:00, so this cycle also has
    // an activity, and the model filter finds all three.
    Run("insert into \"ProdCycles\" (\"PcycDevice\", \"PcycDate\", \"PcycCount\", \"PcycUpTime\", \"PcycDownTime\") "
        "values (8, '2026-12-02 10:30', 5, 100, 0)");
    const std::vector<std::string> all = Cycles({});
    ASSERT_EQ(all.size(), 3u) << "neither date: every cycle";
    // Model, employee and material belong to the activity, not the cycle: every run uses mould 21
    // and makes sugar, so rice leaves nothing. The second dictate has one cycle here, yet asking
    // for it still gives three, which shows that the parameter is ignored.
    struct TCase {
        const char* Name;
        TParamValues Params;
        size_t Count;
    } cases[] = {
        {"to 09:00 takes the 09:00 cycle", {{"ToDate", "2026-12-01 09:00:00"}}, 2},
        {"to 08:59", {{"ToDate", "2026-12-01 08:59:00"}}, 1},
        {"from 09:00 on", {{"FromDate", "2026-12-01 09:00:00"}}, 2},
        {"device 8", {{"Device", "8"}}, 1},
        {"model", {{"Model", "21"}}, 3},
        {"unknown employee", {{"Employee", "999"}}, 0},
        {"material rice", {{"Material", "6"}}, 0},
        {"dictate does not narrow", {{"Dictate", "3000000002"}}, 3},
        {"filter does not narrow", {{"Filter", "لا شيء"}}, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Cycles(c.Params).size(), c.Count);
    }
    const kvtest::TReportDump dump =
        RunReport<TrepProdCycles>({{"Device", "7"}}, "Detail", {"PcycDevice", "PcycUpTime", "PactDictate", "PactModel"});
    const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
    // An assertion that stops the method, because rows[0] is read next.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->Cell("PcycDevice"), "ماكينة حقن 7");
    // Data holds the id behind the cell, while Cell gives the text shown; comparing the id shows
    // that it was not cut to 32 bits.
    EXPECT_EQ(rows[0]->FindCell("PactDictate")->Data, stftest::cDictate) << "the dictate past 2^31";
    EXPECT_EQ(rows[0]->Cell("PactModel"), "قالب غطاء");
}

// Checks one activity's figures in full, then that the text filter searches the opening note, the
// closing note and the descriptor values.
void TstfReportsTest::TheActivitiesReportFiltersTheTextsAndShowsEffectivenessAndDescriptors() {
    std::unique_ptr<TrepProdActivities> report;
    // The descriptor's column name is built from its id and table, and the same name serves to
    // show the column and to read its cell.
    const std::string descriptor = vqeClasses::DscField(46, "ProdActivities", false);
    const kvtest::TReportDump dump = RunReport<TrepProdActivities>(
        {}, "Detail",
        {"PactID", "PactDevice", "PinfCount", "ElapseTime", "Production", "StandardProduction", "Availability",
         "Quality", "Performance", "OEE", "ElmDepreciation", "PactCloseNote", descriptor},
        &report);
    const std::vector<std::string> rows =
        Rows(dump, {"PactID", "PactDevice", "PinfCount", "ElapseTime", "Production", "StandardProduction",
                    "Availability", "Quality", "Performance", "OEE", "ElmDepreciation", descriptor});
    ASSERT_EQ(rows.size(), 3u);
    // 100 shots of 4 cavities make 400 pieces; 3600 s at 30 s a cycle allow 120 shots, or 480
    // pieces. Availability is 1800 / 3600 = 50, quality (400 - 20) / 400 = 95 and performance 400
    // / 480 = 83.3333, and their product is 39.5833. The elapsed time is 3600 s, not the 2400 s of
    // recorded up and down time.
    EXPECT_EQ(rows[0], "1099511627781|ماكينة حقن 7|100|3600|400|480|50|95|83.3333|39.5833|هالك السكر|L-17")
        << "the first activity, its effectiveness to four places";
    struct TCase {
        const char* Text;
        size_t Count;
    } cases[] = {{"", 3}, {"الصباح", 1}, {"انتهت", 1}, {"L-17", 1}, {"l-17", 1}, {"%", 0}, {"'", 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Rows(RunReport<TrepProdActivities>({{"Filter", c.Text}}, "Detail", {"PactID"}), {"PactID"}).size(),
                  c.Count);
    }
    EXPECT_EQ(Rows(RunReport<TrepProdActivities>({{"Dictate", "3000000002"}}, "Detail", {"PactID"}), {"PactID"}).size(),
              2u);
    // The filter goes by the start: the 08:00 run drops out, and so does the first activity, begun
    // the day before, although it is still open.
    EXPECT_EQ(Rows(RunReport<TrepProdActivities>({{"FromDate", "2026-12-02 09:30:00"}}, "Detail", {"PactID"}), {"PactID"}),
              std::vector<std::string>{"1099511627791"});
}

// Reads the effectiveness from the report's own data instead of a cell's text, so the four places
// are checked apart from the cell's formatting.
void TstfReportsTest::AnActivityCarriesItsEffectivenessToFourPlaces() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // Data() is read once after the run, so the dictate narrows the report to its single activity
    // and leaves no doubt whose figures it holds.
    params->GetParam("Dictate")->SetAsString(std::to_string(stftest::cDictate));
    std::unique_ptr<TrepProdActivities> report = rtl::New<TrepProdActivities>(params);
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"OEE"});
    const kvtest::TReportDump dump = runner.Run();
    ASSERT_EQ(dump.Of({"Detail"}).size(), 1u);
    // Invariant settings keep the decimal point the same whatever the machine's locale.
    EXPECT_EQ(rtl::CurrToStrF(stfcross::OEECurrency(report->Data().OEE()), ffFixed, 4, rtl::InvariantFormatSettings()),
              "39.5833");
}

// Checks the second dictate's sugar line, which has two runs with an hour between them, and its
// rice line, which has none and must still appear with empty names and zeros.
void TstfReportsTest::ADictatesLineSumsItsActivitiesAndCountsTheGapAsDownTime() {
    const kvtest::TReportDump dump = RunReport<TrepStuffProdDictates>(
        {}, "Detail",
        {"MatName", "DevNames", "MdlNames", "PinfDownTime", "ElapseTime", "StandardProduction", "PinfCount",
         "ProdRemain"});
    // A line by its order and material.
    const auto line = [&](Int64 vOrder, Int64 vMaterial) -> const kvtest::TReportDumpRow* {
        // The row's ID is the order and the material's id is behind the MatName cell; both are
        // needed to tell sugar from rice in one order. Null when no row matches, so callers assert
        // before reading cells.
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            if (row->ID == vOrder && row->FindCell("MatName") != nullptr && row->FindCell("MatName")->Data == vMaterial)
                return row;
        return nullptr;
    };
    // One line of the first dictate and two of the second.
    ASSERT_EQ(dump.Of({"Detail"}).size(), 3u) << dump.Text({"Detail"});
    const kvtest::TReportDumpRow* runs = line(3000000002, 3);
    ASSERT_NE(runs, nullptr) << dump.Text({"Detail"});
    EXPECT_EQ(runs->Cell("DevNames"), "ماكينة حقن 7 - ماكينة 8");
    // Names are joined one per run without removing repeats, so the mould appears twice.
    EXPECT_EQ(runs->Cell("MdlNames"), "قالب غطاء - قالب غطاء");
    EXPECT_EQ(runs->Cell("PinfDownTime"), "3600") << "the idle hour between the runs";
    // From the first start at 08:00 to the last end at 11:00, the gap included.
    EXPECT_EQ(runs->Cell("ElapseTime"), "10800");
    // Each run allows 3600 / 30 x 4 = 480 pieces. The idle hour adds none: taking the whole 10800
    // s would give 1440.
    EXPECT_EQ(runs->Cell("StandardProduction"), "960") << "the sum of the runs' 480, not 90";
    const kvtest::TReportDumpRow* idle = line(3000000002, 6);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->Cell("DevNames"), "");
    EXPECT_EQ(idle->Cell("PinfCount"), "0");
    EXPECT_EQ(idle->Cell("StandardProduction"), "0");
}

// Feeds the summing with JSON directly, so it needs neither a firm nor a log-in. The two runs
// differ in shots, scrap and stops, and the second has no mould name.
TEST(stfReports, TheActivitiesOfALineAddUpToTheirOwnStandardProduction) {
    const TOEEData data = TrepStuffProdDictates::SumActivities(
        R"([{"DevName":"M1","MdlName":"Q","PinfFromDate":"2026-12-02T08:00:00","PinfToDate":"2026-12-02T09:00:00",)"
        R"("PinfUpTime":1800,"PinfDownTime":0,"PinfCount":100,"PinfDepreciation":20,"MdlCount":4,"MdlStandardTime":30},)"
        R"({"DevName":"M2","MdlName":"","PinfFromDate":"2026-12-02T10:00:00","PinfToDate":"2026-12-02T11:00:00",)"
        R"("PinfUpTime":3000,"PinfDownTime":600,"PinfCount":90,"PinfDepreciation":0,"MdlCount":4,"MdlStandardTime":30}])");
    EXPECT_EQ(data.DevName, "M1 - M2");
    // An empty name is left out together with its separator.
    EXPECT_EQ(data.MdlName, "Q");
    EXPECT_EQ(data.ElapseTime(), 10800);
    EXPECT_EQ(data.DownTime, 4200) << "600 recorded and the idle hour";
    // 100 x 4 + 90 x 4: each run's shots become pieces before they are added, since runs may use
    // moulds with different cavities.
    EXPECT_EQ(data.Count, 760) << "shots x cavities";
    // The count is already in pieces, so the summed record has one cavity; keeping 4 would
    // multiply the pieces again.
    EXPECT_EQ(data.MdlCount, 1);
    EXPECT_EQ(stfcross::OEECurrency(data.StandardProduction()), Currency(960));
    // 760 of 960 pieces is about 79.1667 %. Both sides are rounded through OEECurrency, so the
    // floating-point results are compared as four-place amounts.
    EXPECT_EQ(stfcross::OEECurrency(data.Performance()), stfcross::OEECurrency(760.0 * 100 / 960));
    // Text that holds no list of activities gives an empty record instead of an error. Its cavity
    // count stays 0, unlike the 1 of a real sum, and the standard production is 0 even with no
    // cycle time to divide by.
    for (const char* text : {"", "{}", "not json", "null"}) {
        SCOPED_TRACE(text);
        const TOEEData none = TrepStuffProdDictates::SumActivities(text);
        EXPECT_EQ(none.DevName, "");
        EXPECT_EQ(none.StandardProduction(), 0);
        EXPECT_EQ(none.MdlCount, 0);
    }
}

// Three coupons on two sites and in two departments, so each filter leaves a different set. Coupon
// 3 is for named users and was taken twice; the other two are open to anyone and never taken.
void TstfReportsTest::TheCouponsReportCountsActivationsAndKeepsBothDepartmentFilters() {
    Run("insert into \"Departments\" (\"ElmID\", \"ElmName\") values (601, 'الرياض'), (602, 'جدة')");
    // The Departments parameter takes the id of a group, here 90 holding just 601, while
    // Department takes a department itself.
    Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (90, 'الوسطى', "
        "'Departments', '{601}')");
    Run("insert into \"WebSites\" (\"WsitID\", \"WsitName\") values (1, 'متجر الرياض'), (2, 'متجر جدة')");
    Run("insert into \"WsitCoupons\" (\"WcopID\", \"WcopSite\", \"WcopCode\", \"WcopName\", \"WcopDepartment\", "
        "\"WcopDiscountRate\", \"WcopForUser\") values (3, 1, 'RMD-2027', 'كوبون رمضان', 601, 15.5, true), "
        "(4, 1, 'EID-2027', 'كوبون العيد', 602, 10, false), (5, 2, 'RMD-JED', 'رمضان جدة', 602, 5, false)");
    Run("insert into \"UserCoupons\" (\"UcopID\", \"UcopCoupon\", \"UcopNote\") values (1099511627800, 3, 'a'), "
        "(1099511627801, 3, 'b')");
    const auto codes = [&](const TParamValues& vParams) {
        return Rows(RunReport<TrepWsitCoupons>(vParams, "Detail", {"WcopCode", "UcopCount"}), {"WcopCode", "UcopCount"});
    };
    // Used where several coupons are expected, so the test does not depend on the report's row
    // order.
    const auto sorted = [](std::vector<std::string> vRows) {
        std::sort(vRows.begin(), vRows.end());
        return vRows;
    };
    EXPECT_EQ(sorted(codes({})), (std::vector<std::string>{"EID-2027|0", "RMD-2027|2", "RMD-JED|0"}))
        << "a coupon never taken has no count (an integer cell shows 0)";
    EXPECT_EQ(codes({{"IsUsed", "true"}}), std::vector<std::string>{"RMD-2027|2"});
    EXPECT_EQ(sorted(codes({{"WebSite", "1"}})), (std::vector<std::string>{"EID-2027|0", "RMD-2027|2"}));
    // The code filter matches part of a code, so RMD finds coupons of both sites.
    EXPECT_EQ(sorted(codes({{"Code", "RMD"}})), (std::vector<std::string>{"RMD-2027|2", "RMD-JED|0"}));
    EXPECT_EQ(codes({{"Filter", "العيد"}}), std::vector<std::string>{"EID-2027|0"});
    EXPECT_EQ(codes({{"Departments", "90"}}), std::vector<std::string>{"RMD-2027|2"});
    // Both filters must hold at once; if the single department replaced the group, the two coupons
    // of 602 would come back.
    EXPECT_EQ(codes({{"Departments", "90"}, {"Department", "602"}}), std::vector<std::string>{})
        << "602 is not in the group";
    EXPECT_EQ(codes({{"Departments", "90"}, {"Department", "601"}}), std::vector<std::string>{"RMD-2027|2"});
    EXPECT_EQ(sorted(codes({{"IsActive", "true"}})), (std::vector<std::string>{"EID-2027|0", "RMD-2027|2", "RMD-JED|0"}))
        << "an activated user coupon and the undated ones";
    // Comes last because the counts checked above need these rows. Without them the coupon for
    // named users is no longer active, while the open ones stay.
    Run("delete from \"UserCoupons\"");
    EXPECT_EQ(sorted(codes({{"IsActive", "true"}})), (std::vector<std::string>{"EID-2027|0", "RMD-JED|0"}))
        << "a user coupon nobody activated is not active";
}

// The two customers are created a minute apart, on either side of midnight, so a wrong day bound
// would move one of them into the other's result.
void TstfReportsTest::TheMobileCustomersReportTakesWholeDaysAndOpensTheMapAtALocation() {
    Run("insert into \"MobCustomers\" (\"ElmID\", \"ElmName\", \"ElmCreateDate\", \"ElmLocation\", \"McustPhone\", "
        "\"McustInterested\") values (701, 'مؤسسة النور', '2027-01-05 23:59', '24.7136,46.6753', '0501', true), "
        "(702, 'شركة الفجر', '2027-01-06 00:00', '', '0502', false)");
    const auto names = [&](const TParamValues& vParams) {
        return Rows(RunReport<TrepmobCustomers>(vParams, "Detail", {"ElmName"}), {"ElmName"});
    };
    EXPECT_EQ(names({{"ToDate", "2027-01-05"}}), std::vector<std::string>{"مؤسسة النور"}) << "23:59 of the last day";
    EXPECT_EQ(names({{"FromDate", "2027-01-06"}}), std::vector<std::string>{"شركة الفجر"});
    EXPECT_EQ(names({{"FromDate", "2027-01-05"}, {"ToDate", "2027-01-05"}}), std::vector<std::string>{"مؤسسة النور"});
    EXPECT_EQ(names({{"OnlyInterested", "true"}}), std::vector<std::string>{"مؤسسة النور"});
    // The text is found in the phone number, as neither name contains it.
    EXPECT_EQ(names({{"Filter", "0502"}}), std::vector<std::string>{"شركة الفجر"});
    EXPECT_EQ(names({{"MobCustomer", "702"}}), std::vector<std::string>{"شركة الفجر"});

    // A double click on the location opens the web map there; an empty one nothing.
    std::vector<std::string> opened;
    // Copies the current handler out of the shared slot, so that it can be put back below.
    const auto kept = TvqeMapCell::OpenURLProc();
    TvqeMapCell::OpenURLProc() = [&](const std::string& vURL) { opened.push_back(vURL); };
    mapClasses::SetProviderHost("WebMapHost", "https://maps.example.net/");
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // Built here and not through RunReport, because the live rows and cells are needed for the
    // double click, not their dump.
    std::unique_ptr<TrepmobCustomers> report = rtl::New<TrepmobCustomers>(params);
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"ElmName", "ElmLocation"});
    (void)runner.Run();
    std::vector<std::string> ids;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        // Rows outside the detail section carry no customer and are passed over.
        if (row->Section() == nullptr || row->Section()->Name() != "Detail") continue;
        ids.push_back(std::to_string(row->ID()));
        report->PerformDefaultChain(row->FindCell("ElmLocation"));
    }
    // Put back before the assertions, since a failing ASSERT returns at once and would leave the
    // shared slot with a lambda that refers to this method's local vector.
    TvqeMapCell::OpenURLProc() = kept;
    mapClasses::SetProviderHost("WebMapHost", "");
    EXPECT_EQ(ids, (std::vector<std::string>{"701", "702"})) << "the rows carry their customers";
    // Two rows were clicked and one address opened, so the customer with an empty location opened
    // nothing.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("24.7136"), std::string::npos) << opened[0];
    // Finding the host at position 0 means that the address starts with it.
    EXPECT_EQ(opened[0].rfind("https://maps.example.net/", 0), 0u) << opened[0];
}

// One firm for the production reports and one for the store's lists.
TEST_F(TstfReportsTest, TheProductionReportsFilterAndShowTheirActivitiesEffectiveness) {
    // These three just read the firm, while the cycle added afterwards falls into machine 8's run
    // and would change that run's figures. A failed ASSERT leaves only its own method, so the
    // later ones still run.
    TheActivitiesReportFiltersTheTextsAndShowsEffectivenessAndDescriptors();
    AnActivityCarriesItsEffectivenessToFourPlaces();
    ADictatesLineSumsItsActivitiesAndCountsTheGapAsDownTime();
    // Last: it adds a cycle.
    TheCyclesReportNarrowsByInstantsAndTheActivitysFiltersButNotByDictateOrText();
}

TEST_F(TstfReportsTest, TheCouponsAndMobileCustomersReportsFilterTheirLists) {
    // The two cases fill different tables, so the coupons deleted by the first do not touch the
    // customers of the second.
    TheCouponsReportCountsActivationsAndKeepsBothDepartmentFilters();
    TheMobileCustomersReportTakesWholeDaysAndOpensTheMapAtALocation();
}
