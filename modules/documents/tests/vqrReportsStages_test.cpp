// The workflow stage reports and the workflow filter kinds on the firm
// database of the workflow fixture (tests/vqrWorkflowTesting.h), run by the
// report engine under a logged-in user: the documents with their current
// stage, the stage items' history in stored order, the stage filters or-ed
// by name, the stage items' descriptor cells and conditions, "HideFinished",
// and the history of the user's own documents.
#include "modules/documents/tests/vqrWorkflowTesting.h"

#include "modules/documents/vqrReports.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using TDwfRepRow = std::map<std::string, std::string>;

// Adds sessions, stage items and descriptor values to the data of the base fixture. SetUp logs
// nobody in: each test does so itself, because the reports run under the user of the current
// session and one test changes that user as it goes.
class TDwfReportsTest : public vqrwkftest::TWorkflowScreensTest {
protected:
    void SetUp() override {
        vqrwkftest::TWorkflowScreensTest::SetUp();
        // A skip or a failed assertion in the base SetUp leaves that function alone and control
        // comes back here. Without this return the inserts would run on a database that may not be
        // there.
        if (IsSkipped() || HasFatalFailure()) return;
        // Kept as text because it is pasted into the SQL below. The lowest id is taken so that the
        // choice stays the same if there are several administrators.
        Manager = Sql("select \"ElmID\" from \"Users\" where \"UsrIsAdmin\" order by \"ElmID\" limit 1");
        // The manager stored the letter and its annex, the clerk the note.
        Run("insert into \"Sessions\" (\"SesID\", \"SesUser\") values (9000000001, " + Manager + "), (9000000002, " +
            std::to_string(Clerk) + ")");
        // The documents' sessions decide whose history they belong to. They are independent of the
        // items' sessions: the clerk's session holds one of the letter's items, yet the letter is
        // stored by the manager.
        Run("update \"Documents\" set \"DocSession\" = 9000000001 where \"DocID\" in (5000000001, 5000000002)");
        Run("update \"Documents\" set \"DocSession\" = 9000000002 where \"DocID\" = 5000000003");
        // The letter went 1 -> 2 -> 3 (final), the annex 1 -> 1 refused; the note has no item.
        Run("insert into \"DocStageItems\" (\"DstmID\", \"DstmMuniment\", \"DstmRefID\", \"DstmPriorStage\", "
            "\"DstmStage\", \"DstmSign\", \"DstmSession\", \"DstmCreateDate\", \"DstmNote\") values "
            "(8000000001, 7, 5000000001, 0, 1, null, 9000000001, '2024-03-01 08:00:00', 'بداية'), "
            "(8000000002, 7, 5000000001, 1, 2, 1, 9000000002, '2024-03-02 09:30:00', 'للمراجعة'), "
            "(8000000003, 7, 5000000002, 0, 1, 2, 9000000001, '2024-03-02 10:00:00', 'مرفوض'), "
            "(8000000004, 7, 5000000001, 2, 3, 1, 9000000001, '2024-03-03 11:15:00', 'اعتماد')");
        // The last row is there to mislead: it has the number of the annex's item and the value of
        // another item, but the guid 'Documents'. A lookup that matched the number without the
        // guid would give the annex's item the value ك-15.
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
            "\"DscdValue\") values ('DocStageItems', 0, 8000000002, 0, 31, 'ك-15'), "
            "('DocStageItems', 0, 8000000004, 0, 31, 'ك-16'), ('Documents', 0, 8000000003, 0, 31, 'ك-15')");
    }

    template <typename T>
    std::vector<TDwfRepRow> Report(const std::vector<std::string>& vLayouts,
                                   std::shared_ptr<IMiscParams> vParams = nullptr,
                                   std::vector<TColor>* vColors = nullptr) {
        // Makes a one-row design from the layout names and returns the detail rows as texts, null
        // cells as empty ones. Without parameters the report gets a new empty set.
        auto report = rtl::New<T>(vParams ? vParams : prmClasses::MakeParams());
        report->Prepare();
        auto* rows = static_cast<TpmrDesignRows*>(report->Detail()->DesignRows());
        rows->Add();
        for (const std::string& name : vLayouts) {
            TkvrLayout* layout = report->Groups()->FindLayout(name);
            // Recorded with EXPECT because ASSERT can't be used in a function that returns a
            // value. A wrong name fails the test, and the other cells are still made.
            EXPECT_NE(layout, nullptr) << name;
            if (layout != nullptr) layout->CreateDesignCell(rows->First(), true);
        }
        report->Generate();
        std::vector<TDwfRepRow> result;
        for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
            if (row->Section() != report->Detail()) continue;
            TDwfRepRow& line = result.emplace_back();
            for (const std::string& name : vLayouts)
                if (TkvrCell* cell = static_cast<TpmrRow*>(row)->FindCell(name))
                    line[name] = cell->IsNull() ? std::string() : cell->AsString();
            // One colour for each detail row, in step with the result. They are appended, so the
            // caller passes an empty vector.
            if (vColors != nullptr) vColors->push_back(static_cast<TpmrRow*>(row)->FontColor());
        }
        return result;
    }
    // Gives the rows' values in order, with " | " between them, so that an empty cell still holds
    // its place: "موافقة | رفض | " is three rows, the last without a sign.
    static std::string Column(const std::vector<TDwfRepRow>& vRows, const std::string& vName) {
        std::string values;
        for (const TDwfRepRow& row : vRows)
            values +=
                (&row == &vRows.front() ? "" : " | ") + (row.count(vName) ? row.at(vName) : std::string("<none>"));
        return values;
    }
    // The object text of filter rows: (class, chosen id) each.
    static std::string FilterText(const std::vector<std::pair<std::string, std::string>>& vRows) {
        // Goes the way of a stored filter: create by class name, set the chosen id, write the
        // whole list as text. An empty id makes a filter row without a value. The id is set before
        // the move, after which filter is empty.
        TvqlFilterDataList list;
        for (const auto& [className, data] : vRows) {
            std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter(className);
            EXPECT_NE(filter, nullptr) << className;
            if (filter == nullptr) continue;
            filter->SetDataString(data);
            list.Add(std::move(filter));
        }
        return list.GetAsString();
    }
    // The keys are the parameter names that the reports read, such as "Filters" or "HideFinished".
    static std::shared_ptr<IMiscParams> Params(std::initializer_list<std::pair<const char*, TValue>> vValues) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (const auto& [name, value] : vValues)
            params->AddValue(name, value);
        return params;
    }

    std::string Manager;
};

TEST_F(TDwfReportsTest, TheFilterKindsAreRegisteredInOrderAndOfferOnlyWorkflowDescriptors) {
    const TSQLFilterClasses& classes = prmSQL::SQLFilterClasses();
    std::vector<std::string> registered;
    for (const Integer id : {25, 26, 27, 28}) {
        const TSQLFilterClasses::TEntry* entry = classes.Find(id);
        ASSERT_NE(entry, nullptr) << id;
        // Class, name, filter name and edit class in one text, so an empty part shows as two
        // colons together or one at the end: "TdwfDscFilter::Workflow:" has neither a name nor an
        // edit class.
        registered.push_back(entry->ClassName + ":" + entry->Data.Name + ":" + entry->Data.FilterName + ":" +
                             entry->Data.EditClass);
    }
    EXPECT_EQ(registered,
              (std::vector<std::string>{"TdwfDscFilter::Workflow:", "TdwfDocTypesFilter:DocType::TvqrDocTypesEdit",
                                        "TdwfAcsSignsFilter:AcsSign::TvqrAcsSignsEdit",
                                        "TdwfArcStagesFilter:ArcStage::TvqrArcStagesEdit"}));
    EXPECT_EQ(classes.Find(25)->Data.FilterID, 25);
    // A descriptor of archives only is not offered; those of the workflow are.
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
        "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\", \"DscClass\") values "
        "(40, 'عدد الصفحات', 'P', 0, 'Text', '', 3, '{Archives}', 0)");
    ASSERT_NE(LogInManager(), nullptr);
    TvqeDescriptorsList descriptors;
    // Loaded after the insert, through the transaction of the logged-in session, so descriptor 40
    // is among those EnumItems chooses from. Its absence from the result is then the filter's
    // doing.
    descriptors.ReLoad(*vqeSession()->Transaction());
    TvqlFilterDataList offered;
    auto filter = rtl::New<TdwfDscFilter>();
    EXPECT_EQ(filter->FilterName(), "Workflow");
    filter->EnumItems(offered, descriptors);
    std::vector<Integer> ids;
    for (Integer i = 0; i < offered.Count(); ++i)
        ids.push_back(offered.Items(i)->ID());
    EXPECT_EQ(ids, (std::vector<Integer>{31, 32}));
    // Guards the two lines below, which read the first item. EXPECT would go on and ask an empty
    // list for it.
    ASSERT_EQ(offered.Count(), 2);
    EXPECT_EQ(offered.Items(0)->FilterID(), 25);
    EXPECT_EQ(offered.Items(0)->ClassName(), "TdwfDscFilter");
}

TEST_F(TDwfReportsTest, TheCurrentStagesFollowTheStageFiltersOrEdByName) {
    ASSERT_NE(LogInManager(), nullptr);
    std::vector<TColor> colors;
    auto rows = Report<TrepMunStages>({"DwfID", "DwfName", "DwfStageName", "DwfStageSignName", "DwfUserName"}, nullptr,
                                      &colors);
    // A row for each document, including the note, which has no stage item. The letter shows the
    // stage of its last item, 3, and the annex stays at 1 after its refusal.
    EXPECT_EQ(Column(rows, "DwfID"), "5000000001 | 5000000002 | 5000000003");
    EXPECT_EQ(Column(rows, "DwfStageName"), "معتمد | جديد | جديد") << "the note stands at its type's first stage";
    EXPECT_EQ(Column(rows, "DwfStageSignName"), "موافقة | رفض | ");
    // The letter's last item has sign 1 and the annex's sign 2, which bring their two colours. The
    // note has no sign and so no colour.
    EXPECT_EQ(colors, (std::vector<TColor>{TColor(32768), TColor(255), clNone})) << "the sign's colour";

    // Rows of the same filter class are joined by "or", different classes by "and". Stages 3 or 2
    // give the letter alone, since nothing stands at 2 now, though the letter once passed through
    // it. Stage 1 with sign 1 gives nothing: the annex at stage 1 has sign 2, the note no sign,
    // and the letter has sign 1 but stands at 3.
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Filters;
        const char* IDs;
    } const cases[] = {
        {"no value chosen: no condition", {{"TdwfArcStagesFilter", ""}}, "5000000001 | 5000000002 | 5000000003"},
        {"one stage", {{"TdwfArcStagesFilter", "3"}}, "5000000001"},
        {"either of two stages", {{"TdwfArcStagesFilter", "3"}, {"TdwfArcStagesFilter", "2"}}, "5000000001"},
        {"either of two stages, both held",
         {{"TdwfArcStagesFilter", "3"}, {"TdwfArcStagesFilter", "1"}},
         "5000000001 | 5000000002 | 5000000003"},
        {"a sign", {{"TdwfAcsSignsFilter", "2"}}, "5000000002"},
        {"a stage and a sign both hold", {{"TdwfArcStagesFilter", "1"}, {"TdwfAcsSignsFilter", "1"}}, ""},
        {"a type", {{"TdwfDocTypesFilter", "30"}}, "5000000001 | 5000000002 | 5000000003"},
        {"another type", {{"TdwfDocTypesFilter", "31"}}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rows = Report<TrepMunStages>({"DwfID"}, Params({{"Filters", TValue::From(FilterText(c.Filters))}}));
        EXPECT_EQ(Column(rows, "DwfID"), c.IDs);
    }
    rows = Report<TrepMunStages>({"DwfID"}, Params({{"HideFinished", TValue::From(true)}}));
    EXPECT_EQ(Column(rows, "DwfID"), "5000000002 | 5000000003") << "the approved letter is finished";
    // The two words are typed in another order than a phrase search would need, and the letter's
    // name alone doesn't satisfy both.
    rows = Report<TrepMunStages>({"DwfID"}, Params({{"DocName", TValue::From(std::string("الخطاب ملحق"))}}));
    EXPECT_EQ(Column(rows, "DwfID"), "5000000002") << "every word of the name";
}

TEST_F(TDwfReportsTest, TheHistoryHasARowPerStageItemInStoredOrder) {
    ASSERT_NE(LogInManager(), nullptr);
    std::vector<TColor> colors;
    auto rows = Report<TrepStageItems>(
        {"DwfID", "DstmStage", "DstmPriorStage", "DstmSign", "DstmUser", "DstmNote", "Dcv31Workflow"}, nullptr,
        &colors);
    // The annex's item lies between the letter's second and third, so the order by item id can be
    // told from an order by document. The note has no item and no row.
    EXPECT_EQ(Column(rows, "DwfID"), "5000000001 | 5000000001 | 5000000002 | 5000000001")
        << "the letter's three items and the annex's, by item id";
    EXPECT_EQ(Column(rows, "DstmStage"), "جديد | قيد المراجعة | جديد | معتمد");
    // A prior stage of 0 marks the first item of a document and shows as an empty cell.
    EXPECT_EQ(Column(rows, "DstmPriorStage"), " | جديد |  | قيد المراجعة");
    EXPECT_EQ(Column(rows, "DstmSign"), " | موافقة | رفض | موافقة");
    EXPECT_EQ(Column(rows, "DstmNote"), "بداية | للمراجعة | مرفوض | اعتماد");
    EXPECT_EQ(rows[1].at("DstmUser"), "clerk") << "who made the item";
    EXPECT_EQ(Column(rows, "Dcv31Workflow"), " | ك-15 |  | ك-16")
        << "the item's own values, read back under the lower-case alias";
    EXPECT_EQ(colors, (std::vector<TColor>{clNone, TColor(32768), TColor(255), TColor(32768)}))
        << "an item without a sign has no colour";

    // The condition looks at the document and not at the single item. The letter reached its final
    // stage, so its three items go together, the early ones too.
    rows = Report<TrepStageItems>({"DwfID", "DstmNote"}, Params({{"HideFinished", TValue::From(true)}}));
    EXPECT_EQ(Column(rows, "DstmNote"), "مرفوض") << "the finished letter's whole history goes";

    // Makes the parameters for one condition on descriptor 31, the one whose values SetUp stored
    // for the items.
    const auto condition = [](const char* vValue) {
        TvqlDSCDataList grid;
        (void)grid.Add(31, vValue, "", 0);
        return Params({{"Descriptors", TValue::From(grid.GetAsString())}});
    };
    rows = Report<TrepStageItems>({"DstmNote"}, condition("ك-15"));
    EXPECT_EQ(Column(rows, "DstmNote"), "للمراجعة") << "a document's value of the same number is no item's";
    rows = Report<TrepStageItems>({"DstmNote"}, condition("لا شيء"));
    EXPECT_TRUE(rows.empty()) << "a condition no item meets shows nothing";
    // In this report the stage filter tests each item's own stage. The letter's first item is
    // found at stage 1 although the letter now stands at 3, whereas the report of current stages
    // wouldn't show the letter for it.
    rows = Report<TrepStageItems>({"DstmNote"},
                                  Params({{"Filters", TValue::From(FilterText({{"TdwfArcStagesFilter", "1"}}))}}));
    EXPECT_EQ(Column(rows, "DstmNote"), "بداية | مرفوض") << "the items' own stage";
}

// Whose history it is follows from the session that stored the document. The manager stored the
// letter and the annex and sees their four items, the clerk's among them. The clerk stored the
// note, which has no items, and so sees nothing, not even the item he made himself.
TEST_F(TDwfReportsTest, TheUsersHistoryIsThatOfTheDocumentsHeStored) {
    struct TCase {
        const char* User;
        const char* Notes;
    } const cases[] = {
        {vqetest::sAdminName, "بداية | للمراجعة | مرفوض | اعتماد"},
        {"clerk", ""},
        {"other", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.User);
        // Each case logs in anew, and the report takes its user from that login, as no parameter
        // names one. The name is wrapped in std::string so that the texts are compared and not the
        // pointers.
        ASSERT_NE(std::string(c.User) == vqetest::sAdminName ? LogInManager() : LogIn(c.User), nullptr);
        EXPECT_EQ(Column(Report<TrepUserStageItems>({"DstmNote"}), "DstmNote"), c.Notes);
    }
}

} // namespace
