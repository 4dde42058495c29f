// The documents report bases on a firm database of the test PostgreSQL (its
// schema with the documents project), with the documents agent open: the
// book flag of "DocID", the documents descriptor filter, the stage and sign
// caches and the detail sections.
#include "modules/documents/vqrReports.h"

#include "modules/documents/vqrClasses.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vqetest::Exec;

// The name given by ClassName matches the string SetUp registers the agent under.
class TvqrReportsTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TvqrReportsTestAgent"; }
};

// A documents report as a module derives it, counting its descriptor runs.
class TrepTestDocuments : public TvqrDetailReport {
public:
    using TvqrDetailReport::TvqrDetailReport;
    std::string ClassName() const override { return "TrepTestDocuments"; }
    Integer DscRuns = 0;

protected:
    // The base filter runs first, so the count covers only runs that returned without raising. The
    // tests read DscRuns straight after rtl::New. A base constructor could not reach this
    // override, so the call has to come once the object is complete.
    void DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) override {
        TvqrDetailReport::DoInitDscFilters(vDscList, vDscFilters);
        ++DscRuns;
    }
};
// A namespace-scope object, so its constructor runs during static initialization, before any test
// creates a report. Its name equals what TrepTestDocuments::ClassName returns, and only the
// address of the parent table is taken here.
const TpmrReportTable repTestDocumentsTable("TrepTestDocuments", &TpmrCustomReport::Table);

class TvqrReportsTest : public ::testing::Test {
protected:
    // The rows go in through Admin before Session connects, so the session starts on a filled
    // database.
    void SetUp() override {
        KV_REQUIRE_PG();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TvqrReportsTestAgent>("TvqrReportsTestAgent");
        // A book with a chapter, and a single leaflet; ids past 32 bits.
        Exec(*Admin, "insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\") values "
                     "(5000000001, 'كتاب الإجراءات', 0), (5000000002, 'الفصل الأول', 5000000001), "
                     "(5000000003, 'نشرة', 0)");
        Exec(*Admin, "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
                     "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
                     "(22, 'عدد الصفحات', 'P', 2, 'Number', '', 1, '{Archives,Elements}')");
        // Pages: the book 120, the leaflet 4; an element of the leaflet's id
        // has 500, which is no document's.
        Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
                     "\"DscdValue\") values ('Documents', 5000000001, 0, 22, '120'), "
                     "('Documents', 5000000003, 0, 22, '4'), ('Elements', 5000000003, 1, 22, '500')");
        // The ids 1 and 3 leave a gap at 2 on purpose: the cache test expects four slots (0 to 3)
        // with an empty name in slot 2. The colours come back as the Tag of the cached items.
        Exec(*Admin, "insert into \"ArcStages\" (\"AcsID\", \"AcsName\", \"AcsIsFinal\", \"AcsColor\") values "
                     "(1, 'جديد', false, 255), (3, 'معتمد', true, 16711680)");
        Exec(*Admin, "insert into \"AcsSigns\" (\"AcssID\", \"AcssName\", \"AcssIsDeny\", \"AcssIsApprove\", "
                     "\"AcssColor\") values (2, 'رفض', true, false, 8421504)");
        // The raw pointer is taken before the move, because owned is empty afterwards. From then
        // on the core's session list owns the session and Session only borrows it.
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        ASSERT_NE(vqrAgent(), nullptr);
    }
    // Clearing the list ends the session while Admin and Firm still exist, since members are
    // destroyed only after TearDown. Session dangles from here on.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // Members are destroyed in reverse order, so the Admin connection closes before Firm, the
    // database it was opened on, goes away. Keep Firm declared first.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
};

// The book and the leaflet both have DocParent 0, so the parent alone does not decide the flag.
// What sets 5000000001 apart is that the chapter 5000000002 names it as parent. Only the id 0
// leaves the given flag standing.
TEST_F(TvqrReportsTest, ADocumentIDSetsWhetherItIsABook) {
    struct TCase {
        const char* Name;
        Int64 DocID;
        bool Given; // the caller's "DocIsBook"
        bool Expected;
    } const cases[] = {
        {"a book", 5000000001, false, true},
        {"a chapter, whatever the caller said", 5000000002, true, false},
        {"a leaflet", 5000000003, false, false},
        {"no document keeps the caller's flag", 0, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Names and values are paired by position, so the two lists must stay in the same order
        // and of the same length.
        auto report = rtl::New<TrepTestDocuments>(prmClasses::MakeParams(
            {"DocID", "DocIsBook", "DocName", "DocCode", "DocType", "Stage", "Sign", "RefID"},
            {TValue::From(c.DocID), TValue::From(c.Given), TValue::From(std::string("الفصل")),
             TValue::From(std::string("01.02")), TValue::From(Integer(30)), TValue::From(Integer(3)),
             TValue::From(Integer(2)), TValue::From(std::string("{5,6}"))}));
        report->GatherReportParams();
        // Cut to 32 bits, 5000000001 would come back as 705032705, so this also checks that the id
        // stays 64 bits wide.
        EXPECT_EQ(report->prmDocID, c.DocID);
        EXPECT_EQ(report->prmDocIsBook, c.Expected);
        EXPECT_EQ(report->prmDocName, "الفصل");
        EXPECT_EQ(report->prmDocCode, "01.02");
        EXPECT_EQ(report->prmDocType, 30);
        EXPECT_EQ(report->prmStage, 3);
        EXPECT_EQ(report->prmSign, 2);
        EXPECT_EQ(report->prmRefID, "{5,6}");
    }
}

// The filter is a PostgreSQL array literal of document ids. An empty string means that no
// condition was given, while "{-1}" means that conditions were given and no document passed. With
// pages 120 and 4, above 100 leaves the book, above 2 both, above 200 neither.
TEST_F(TvqrReportsTest, TheDescriptorConditionsGiveTheDocumentsPassingThem) {
    struct TCase {
        const char* Name;
        const char* Above; // pages above; nullptr for no condition
        const char* Filter;
        Integer Runs;
    } const cases[] = {
        {"no condition", nullptr, "", 0},
        {"above 100: the book", "100", "{5000000001}", 1},
        {"above 2: both documents", "2", "{5000000001,5000000003}", 1},
        {"above 200: no document; the element's value is not a document's", "200", "{-1}", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        // Without a condition the "Descriptors" parameter is absent altogether, and the filter
        // step is then expected not to run at all (DscRuns stays 0).
        if (c.Above != nullptr) {
            TvqlDSCDataList grid;
            (void)grid.Add(22, c.Above, "", 1);
            // The conditions travel as the text that the list makes of itself, which the report
            // has to parse back.
            params = prmClasses::MakeParams({"Descriptors"}, {TValue::From(grid.GetAsString())});
        }
        auto report = rtl::New<TrepTestDocuments>(params);
        EXPECT_EQ(report->DscRuns, c.Runs);
        EXPECT_EQ(report->prmDscDocFilter, c.Filter);
    }
}

// The second request names the stages again next to two items not asked for before, so one call
// has to skip a filled cache and fill the others.
TEST_F(TvqrReportsTest, TheStageAndSignCachesFillOnce) {
    auto report = rtl::New<TrepTestDocuments>(prmClasses::MakeParams());
    EXPECT_TRUE(report->ArcStagesArr().empty());
    report->InitCacheArrays(TvqrCacheItems{cciArcStages});
    // The size is asserted before the slots are read: the highest id is 3, so slots 0 to 3 exist
    // and index 3 is valid.
    ASSERT_EQ(report->ArcStagesArr().size(), 4u) << "indexed by id, up to the highest";
    EXPECT_TRUE(report->AcsSignsArr().empty()) << "only what was asked";
    EXPECT_EQ(report->ArcStagesArr()[3].Name, "معتمد");
    EXPECT_EQ(report->ArcStagesArr()[3].Tag, 16711680) << "the colour";
    EXPECT_EQ(report->ArcStagesArr()[2].Name, "") << "no such stage";

    // Reading the stages again would make this row show: id 7 would need eight slots instead of
    // four. The document type is also inserted after the first call, yet it is found, because its
    // cache is first asked for below.
    Exec(*Admin, "insert into \"ArcStages\" (\"AcsID\", \"AcsName\") values (7, 'مؤرشف')");
    Exec(*Admin, "insert into \"DocTypes\" (\"ElmID\", \"ElmName\") values (30, 'محضر اجتماع')");
    report->InitCacheArrays(TvqrCacheItems{cciArcStages, cciAcsSigns, cciDocTypes});
    EXPECT_EQ(report->ArcStagesArr().size(), 4u) << "filled once: the new stage is not read";
    ASSERT_EQ(report->AcsSignsArr().size(), 3u);
    EXPECT_EQ(report->AcsSignsArr()[2].Name, "رفض");
    EXPECT_EQ(report->AcsSignsArr()[2].Tag, 8421504);
    EXPECT_EQ(report->ElementsCacheItems(30), "محضر اجتماع") << "document types join the element names";
}

// The sections are looked at after Prepare. The detail and its footer must be reachable both
// through their accessors and by name in the section list, whereas HeaderDetail gives null, so
// callers have to check it.
TEST_F(TvqrReportsTest, TheDetailReportHasADetailAndItsFooter) {
    auto report = rtl::New<TrepTestDocuments>(prmClasses::MakeParams());
    report->Prepare();
    EXPECT_EQ(report->ReportMode(), rmDetail);
    ASSERT_NE(report->Detail(), nullptr);
    ASSERT_NE(report->FooterDetail(), nullptr);
    EXPECT_EQ(report->HeaderDetail(), nullptr);
    EXPECT_NE(report->Sections()->Find("Detail"), nullptr);
    EXPECT_NE(report->Sections()->Find("FooterDetail"), nullptr);
}

} // namespace
