// The documents tree, its attachments and the documents statistics on a firm
// database of the test PostgreSQL (its schema with the documents project),
// run by the report engine under the logged-in administrator with the
// documents agent open: the rows and cells of designs with and without the
// aggregated cells, the filters with their values bound, the full-text query
// over the attachments' indexed text, and the groupings of the statistics.
#include "modules/documents/vqrReports.h"

#include "modules/documents/vqrClasses.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/controls/tests/prmCtrlsTestIcons.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvDON.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "testing/kvTempDir.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using TDocRepRow = std::map<std::string, std::string>;

// Inherits the base class's constructors unchanged. ClassName returns the same text that SetUp
// gives to RegisterAgents as this type's name, so renaming the one means renaming the other.
class TDocRepTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TDocRepTestAgent"; }
};

// The tree of the tests (64-bit ids): a book with a chapter holding an
// annex, and a single leaflet of another kind.
constexpr Int64 cDocRepBook = 5000000001;
// The tests' ids are larger than 4294967295, so an id cut to 32 bits on its way through a
// parameter, the SQL or a cell would show as another number: 5000000001 would come out as
// 705032705. The constants repeat the literals of the inserts in SetUp and have to change together
// with them.
constexpr Int64 cDocRepChapter = 5000000002;
constexpr Int64 cDocRepLeaflet = 5000000003;
// Stands two levels below the book, which makes it the case for paths with more than one ancestor.
// SetUp also gives its number to a file stored under 'Elements', so a lookup by number alone would
// wrongly give the annex an attachment.
constexpr Int64 cDocRepAnnex = 5000000004;

// GoogleTest makes a new fixture object for each test, so a test gets its own Firm and rows and
// may change them freely. Run turns a list of layout names into rows of cell texts, and Column
// flattens one of their columns for comparison. The expected ids, sums and counts of the tests are
// worked out from the inserts in SetUp, so a row added there can change the results of several
// tests.
class TDocRepReportsTest : public ::testing::Test {
protected:
    // The rows are written through Admin, a connection of its own, before the session under test
    // connects. The reports therefore find the complete data from their first query on.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TDocRepTestAgent>("TDocRepTestAgent");
        Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\") values (7, 'المراسلات', 0), "
                     "(8, 'النشرات', 0)");
        Exec(*Admin, "insert into \"DocTypes\" (\"ElmID\", \"ElmName\") values (30, 'محضر اجتماع')");
        // DocParent 0 marks a root. By codes the tree reads book 01, chapter 01/01, annex
        // 01/01/01, leaflet 02, and the tree report is expected in that order. The book is at
        // version 2 and the others at 0, which matters for the descriptor values below. The
        // chapter and the book have type 30, the other two none. The doubled quote in the
        // leaflet's name is SQL's way to store a single one.
        Exec(*Admin, "insert into \"Documents\" (\"DocID\", \"DocName\", \"DocCode\", \"DocParent\", \"DocMuniment\", "
                     "\"DocType\", \"DocVersion\", \"DocCreateDate\") values "
                     "(5000000001, 'كتاب الإجراءات', '01', 0, 7, 30, 2, '2024-02-29 13:45:00'), "
                     "(5000000002, 'الفصل الأول', '01', 5000000001, 7, 30, 0, '2024-03-01 09:00:00'), "
                     "(5000000003, 'نشرة O''Neil', '02', 0, 8, null, 0, '2024-03-02 10:00:00'), "
                     "(5000000004, 'الملحق', '01', 5000000002, 7, null, 0, '2024-03-03 11:00:00')");
        // Number and guid return in the layout name: descriptor 22 with '{Archives}' is the cell
        // "Dcv22Archives" that the tests ask for.
        Exec(*Admin, "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
                     "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
                     "(22, 'عدد الصفحات', 'P', 0, 'Text', '', 1, '{Archives}'), "
                     "(23, 'الجهة', 'S', 0, 'Text', '', 2, '{Archives}')");
        // The book's values of its current version 2, and an older one.
        Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                     "\"DscdDescriptor\", \"DscdValue\") values "
                     "('Documents', 2, 5000000001, 0, 22, '120'), ('Documents', 2, 5000000001, 1, 23, 'الوزارة'), "
                     "('Documents', 1, 5000000001, 0, 22, '99'), ('Documents', 0, 5000000003, 0, 22, '4')");
        // The book's two files, the leaflet's one; a file of an element with
        // the annex's number belongs to no document.
        Exec(*Admin, "insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttCaption\", "
                     "\"AttSize\", \"AttType\", \"AttNumber\", \"AttNote\", \"AttDate\", \"AttData\") values "
                     "(7000000001, 'Documents', 5000000001, 'عقد.pdf', 'عقد الإيجار', 1000, 0, 1, 'أصل', "
                     "'2024-02-29', to_tsvector('english', 'عقد إيجار المستودع الرئيسي')), "
                     "(7000000002, 'Documents', 5000000001, 'صورة.png', null, 250, 1, 2, null, '2024-03-01', "
                     "to_tsvector('english', 'site photo')), "
                     "(7000000003, 'Documents', 5000000003, 'نشرة.txt', null, 40, 0, 1, null, null, "
                     "to_tsvector('english', 'newsletter')), "
                     "(7000000004, 'Elements', 5000000004, 'بطاقة.pdf', 'بطاقة المورد', 9999, 0, 1, null, null, "
                     "to_tsvector('english', 'المستودع'))");
        // The raw pointer is taken before the move, because owned is empty afterwards. From then
        // on the engine's session list owns the object and Session merely points into it, so it
        // must not be used once TearDown has cleared the list.
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        // Stops the test here if the login left no agent, before any report is made.
        ASSERT_NE(vqrAgent(), nullptr);
    }
    // GoogleTest calls this even when SetUp stopped at a failed assertion, so Session may still be
    // null here. It goes through the engine and doesn't touch Session or Admin. Sessions and
    // caches belong to the engine and not to the fixture, and would otherwise outlive the test.
    void TearDown() override {
        prmEngines::Core()->Sessions()->Clear();
        prmEngines::prmCaches()->Clear();
    }

    // The report's detail rows with the text of each named layout's cell.
    template <typename T>
    std::vector<TDocRepRow> Run(const std::vector<std::string>& vLayouts,
                                std::shared_ptr<IMiscParams> vParams = nullptr, std::unique_ptr<T>* vKeep = nullptr) {
        // Null parameters are replaced by a new empty set, so a test without filters can leave the
        // argument out.
        auto report = rtl::New<T>(vParams ? vParams : prmClasses::MakeParams());
        report->Prepare();
        // The design is made by hand between Prepare and Generate: one row in the Detail section
        // with one cell for each name, in the order given. The names thus decide more than what is
        // read back, since the reports build their SQL and their groupings from the cells present
        // in the design.
        auto* rows = static_cast<TpmrDesignRows*>(report->Detail()->DesignRows());
        rows->Add();
        for (const std::string& name : vLayouts) {
            // An ASSERT macro returns without a value and can't stand in a function that returns a
            // vector, so an unknown name is recorded with EXPECT and skipped. The report still
            // runs with the remaining cells.
            TkvrLayout* layout = report->Groups()->FindLayout(name);
            EXPECT_NE(layout, nullptr) << name;
            if (layout != nullptr) layout->CreateDesignCell(rows->First(), true);
        }
        report->Generate();
        std::vector<TDocRepRow> result;
        for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
            // Rows of other sections are passed over, so indexes in the result count detail rows.
            // The line is added before its cells are looked up, which keeps a row without any
            // found cell in the count. A null cell gives an empty text, while a cell that isn't
            // there leaves no key at all, and at() on that name would throw.
            if (row->Section() != report->Detail()) continue;
            TDocRepRow& line = result.emplace_back();
            for (const std::string& name : vLayouts)
                if (TkvrCell* cell = static_cast<TpmrRow*>(row)->FindCell(name))
                    line[name] = cell->IsNull() ? std::string() : cell->AsString();
        }
        // Hands the generated report to a caller who wants its SQL, items or filters afterwards. A
        // report already held in vKeep is destroyed by the assignment, so pointers into the
        // earlier one end here. Without vKeep the report goes when Run returns; the result holds
        // copies of the texts.
        if (vKeep != nullptr) *vKeep = std::move(report);
        return result;
    }
    // Builds a new set on each call, so the cases of a table don't share parameters.
    static std::shared_ptr<IMiscParams> Params(std::initializer_list<std::pair<const char*, TValue>> vValues) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (const auto& [name, value] : vValues)
            params->AddValue(name, value);
        return params;
    }
    static std::string Column(const std::vector<TDocRepRow>& vRows, const std::string& vName) {
        std::string values;
        for (const TDocRepRow& row : vRows)
            values +=
                (&row == &vRows.front() ? "" : " | ") + (row.count(vName) ? row.at(vName) : std::string("<none>"));
        return values;
    }

    // Members are destroyed in reverse order, so the connection in Admin closes before Firm goes.
    // Keep Firm declared first.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
};

// Covers the choice of rows by DocID and DocIsBook, then the cells derived from the parents. DocID
// 0 means no chosen document.
TEST_F(TDocRepReportsTest, TheTreeHoldsEveryRootWithItsDescendantsOrAChosenSubtree) {
    struct TCase {
        const char* Name;
        Int64 DocID;
        bool DocIsBook; // as the caller says
        const char* IDs;
    } const cases[] = {
        {"every root, by the codes' path", 0, false, "5000000001 | 5000000002 | 5000000004 | 5000000003"},
        {"a chapter said to be no book still brings its annex", cDocRepChapter, false, "5000000002 | 5000000004"},
        {"a leaf said to be a book is itself", cDocRepAnnex, true, "5000000004"},
    };
    // The flag is set against the facts on purpose: the chapter has a child but is passed as no
    // book, the annex has none but is passed as one. The rows have to follow the stored tree and
    // not the caller's word.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto rows = Run<TrepDocuments>(
            {"DocID", "DocName"}, Params({{"DocID", TValue::From(c.DocID)}, {"DocIsBook", TValue::From(c.DocIsBook)}}));
        EXPECT_EQ(Column(rows, "DocID"), c.IDs);
    }
    // The rows come in tree order, so index 0 is the book, 1 the chapter, 2 the annex and 3 the
    // leaflet.
    const auto rows = Run<TrepDocuments>({"DocName", "ParentName", "Path", "DocMuniment", "DocType", "DocCode"});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].at("ParentName"), "");
    EXPECT_EQ(rows[0].at("Path"), "") << "a root has no path";
    EXPECT_EQ(rows[1].at("ParentName"), "كتاب الإجراءات");
    EXPECT_EQ(rows[1].at("Path"), "كتاب الإجراءات – ") << "a child of a root: the parent and the dash";
    // The path runs from the nearest ancestor up to the root, with a dash after each: the annex
    // gives the chapter, then the book.
    EXPECT_EQ(rows[2].at("Path"), "الفصل الأول – كتاب الإجراءات – ");
    EXPECT_EQ(rows[0].at("DocMuniment"), "المراسلات") << "kinds and types by name";
    EXPECT_EQ(rows[0].at("DocType"), "محضر اجتماع");
    EXPECT_EQ(rows[3].at("DocName"), "نشرة O'Neil");
    // The leaflet's type is null in the table. It must still have its row, with an empty cell.
    EXPECT_EQ(rows[3].at("DocType"), "");
}

TEST_F(TDocRepReportsTest, AggregatedCellsAreComputedOnlyWhenTheDesignShowsThem) {
    std::unique_ptr<TrepDocuments> report;
    auto rows = Run<TrepDocuments>({"DocID", "DccValue", "DttValue", "Dcv22Archives"}, nullptr, &report);
    // The book has two files and two values of its current version. Joined row by row they would
    // repeat the book, so four rows show that they were gathered into one cell each.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].at("DccValue"), "عدد الصفحات=120;الجهة=الوزارة") << "the current version's values only";
    // Both orders of the two files are accepted. The second file has no caption, so its name
    // stands in its place.
    EXPECT_TRUE(rows[0].at("DttValue") == "عقد الإيجار – صورة.png" ||
                rows[0].at("DttValue") == "صورة.png – عقد الإيجار")
        << rows[0].at("DttValue");
    EXPECT_EQ(rows[0].at("Dcv22Archives"), "120");
    EXPECT_EQ(rows[3].at("Dcv22Archives"), "4");
    EXPECT_EQ(rows[2].at("DttValue"), "") << "the element's file with the annex's number is no document's";
    // MakeSQL is read from the report just generated, so the text belongs to the design with the
    // aggregated cells. The names are searched with their double quotes, as they stand in the SQL.
    const std::string with = report->MakeSQL();
    EXPECT_NE(with.find("\"DscCTE\""), std::string::npos);
    EXPECT_NE(with.find("\"AttCTE\""), std::string::npos);

    // The same report type with two plain cells is the counterpart: the rows stay four, and
    // neither the two CTEs nor the descriptor's column may be left in the statement.
    rows = Run<TrepDocuments>({"DocID", "DocName"}, nullptr, &report);
    EXPECT_EQ(rows.size(), 4u);
    const std::string without = report->MakeSQL();
    EXPECT_EQ(without.find("\"DscCTE\""), std::string::npos);
    EXPECT_EQ(without.find("\"AttCTE\""), std::string::npos);
    EXPECT_EQ(without.find("Dcv22Archives"), std::string::npos) << "no join for a descriptor the design leaves out";
}

TEST_F(TDocRepReportsTest, FiltersKeepTheirValuesOutOfTheStatement) {
    // Puts one condition, descriptor 22 with the given value, into the text form in which the
    // "Descriptors" parameter carries its grid.
    const auto descriptors = [](const char* vValue) {
        TvqlDSCDataList grid;
        (void)grid.Add(22, vValue, "", 0);
        return TValue::From(grid.GetAsString());
    };
    // An empty IDs means that the report runs and finds nothing, which is different from an error.
    // In "O'Neil & !" the last two signs are operators of PostgreSQL's text search and would be a
    // syntax error if passed on as such. The word المستودع is also in the file stored under
    // 'Elements' with the annex's number, so the expected book alone shows that the search looks
    // at the guid too.
    struct TCase {
        const char* Name;
        std::shared_ptr<IMiscParams> Params;
        const char* IDs;
    } const cases[] = {
        {"a descriptor value no document has gives {-1} and no rows", Params({{"Descriptors", descriptors("7777")}}),
         ""},
        {"a descriptor value", Params({{"Descriptors", descriptors("4")}}), "5000000003"},
        {"an Arabic word of an attachment's text", Params({{"AttText", TValue::From(std::string("المستودع"))}}),
         "5000000001"},
        {"a quote typed in the search is a letter", Params({{"AttText", TValue::From(std::string("O'Neil & !"))}}), ""},
        {"a name with a quote", Params({{"DocName", TValue::From(std::string("O'Neil"))}}), "5000000003"},
        {"a name's wild card is a letter", Params({{"DocName", TValue::From(std::string("%"))}}), ""},
        {"a code", Params({{"DocCode", TValue::From(std::string("02"))}}), "5000000003"},
        {"a type", Params({{"Type", TValue::From(Integer(30))}}), "5000000001 | 5000000002"},
        {"a kinds list", Params({{"Muniments", TValue::From(std::string("8"))}}), "5000000003"},
        {"a kinds list as array text", Params({{"Muniments", TValue::From(std::string("{7, 8}"))}}),
         "5000000001 | 5000000002 | 5000000004 | 5000000003"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Column(Run<TrepDocuments>({"DocID"}, c.Params), "DocID"), c.IDs);
    }
    // Three ways to break a list of numbers: a letter, foreign text after a number, and an empty
    // item. Each must end in the message about whole numbers instead of being cut down to its
    // readable part.
    for (const char* bad : {"3,x", "7); drop table \"Documents\"; --", "7,,8"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(kvtest::MessageOf<Exception>([&] {
                      (void)Run<TrepDocuments>({"DocID"}, Params({{"Muniments", TValue::From(std::string(bad))}}));
                  }).find("are not a list of whole numbers"),
                  std::string::npos);
    }
    // Counted through Admin, apart from the session that ran the reports: the four documents of
    // SetUp are still there.
    EXPECT_EQ(vqetest::Scalar(*Admin, "select count(*) from \"Documents\""), "4");
}

TEST_F(TDocRepReportsTest, ShowIconMarksBooksAndElements) {
    TprmAppResources* resources = prmEngines::AppRes();
    ASSERT_NE(resources, nullptr);
    // The icons are written here so that the test brings its own. The file names without their
    // extension, "Book" and "Element", are the names looked up further down.
    kvtest::TempDir icons;
    prmCtrlsTest::WriteIcon(icons.File("Book.ico"), QColor(200, 140, 0));
    prmCtrlsTest::WriteIcon(icons.File("Element.ico"), QColor(120, 120, 120));
    resources->LoadIcons(icons.Path().string());
    std::unique_ptr<TrepDocuments> report;
    (void)Run<TrepDocuments>({"DocName"}, Params({{"ShowIcon", TValue::From(true)}}), &report);
    std::vector<Integer> shown;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() != report->Detail()) continue;
        auto* cell = dynamic_cast<TpmrTextReportCell*>(static_cast<TpmrRow*>(row)->FindCell("DocName"));
        ASSERT_NE(cell, nullptr);
        shown.push_back(cell->GetImageIndex());
    }
    const Integer book = resources->FindIconIndex("Book", {});
    const Integer element = resources->FindIconIndex("Element", {});
    // Minus one is the index of a cell without an icon, as the end of the test shows. Without
    // these checks two failed lookups could pass for the expected indexes.
    ASSERT_GE(book, 0);
    ASSERT_GE(element, 0);
    EXPECT_NE(book, element);
    // In tree order: the book and the chapter, which have documents below them, show the one icon,
    // and the annex and the leaflet, which have none, the other.
    EXPECT_EQ(shown, (std::vector<Integer>{book, book, element, element}));

    (void)Run<TrepDocuments>({"DocName"}, nullptr, &report);
    // Goes through the rows of all sections this time. FindCell may find nothing there, and the
    // cast of a null pointer is null again, so such rows are skipped.
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        if (auto* cell = dynamic_cast<TpmrTextReportCell*>(static_cast<TpmrRow*>(row)->FindCell("DocName"))) {
            EXPECT_EQ(cell->GetImageIndex(), -1) << "no icon without ShowIcon";
        }
    }
}

TEST_F(TDocRepReportsTest, TheAttachmentsReportShowsEachFileOfADocumentAndOpensItReadOnly) {
    std::unique_ptr<TrepDocAttachments> report;
    auto rows =
        Run<TrepDocAttachments>({"DocID", "AttID", "AttName", "AttCaption", "AttSize", "AttNote"}, nullptr, &report);
    EXPECT_EQ(Column(rows, "AttID"), "7000000001 | 7000000002 | 7000000003")
        << "documents without files drop out, the element's file is no document's";
    // The book appears twice, once for each of its files. The chapter and the annex have none and
    // are absent.
    EXPECT_EQ(Column(rows, "DocID"), "5000000001 | 5000000001 | 5000000003");
    EXPECT_EQ(rows[0].at("AttCaption"), "عقد الإيجار");
    EXPECT_EQ(rows[1].at("AttSize"), "250");

    std::vector<std::pair<Int64, bool>> opened;
    // Replaces the opening of a file by a record of what was asked for, so the test sees the id
    // and the read-only flag and nothing is opened.
    report->OpenAttachment = [&](Int64 vID, bool vReadOnly) {
        opened.emplace_back(vID, vReadOnly);
        return true;
    };
    TkvrRow* second = nullptr;
    Integer index = 0;
    // The counter moves for detail rows alone, because && doesn't reach it for the others. The row
    // found is therefore the second file, whatever titles stand before it.
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        if (row->Section() == report->Detail() && index++ == 1) second = row;
    ASSERT_NE(second, nullptr);
    // Runs the row's default action directly, with no cell given. It must call OpenAttachment
    // once, with the file's id and not the document's, and with read-only set.
    report->DoPerformDefaultChain(nullptr, second);
    EXPECT_EQ(opened, (std::vector<std::pair<Int64, bool>>{{7000000002, true}}));

    // The conditions apply to single files: "photo" brings the second file without the book's
    // first one. That file has no caption, so the search for صورة finds it by its name. The day
    // number 45352 picks the file stored with 2024-03-01.
    struct TCase {
        const char* Name;
        std::shared_ptr<IMiscParams> Params;
        const char* IDs;
    } const cases[] = {
        {"the search finds files, not documents", Params({{"AttText", TValue::From(std::string("photo"))}}),
         "7000000002"},
        {"a caption, else the name", Params({{"AttName", TValue::From(std::string("صورة"))}}), "7000000002"},
        {"a number", Params({{"AttNumber", TValue::From(std::string("2"))}}), "7000000002"},
        {"a note", Params({{"AttNote", TValue::From(std::string("أصل"))}}), "7000000001"},
        {"a date", Params({{"AttDate", TValue::From(TDateTime(45352.0))}}), "7000000002"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Column(Run<TrepDocAttachments>({"AttID"}, c.Params), "AttID"), c.IDs);
    }
}

// The design's cells are the grouping here: each cell that isn't a count or a sum splits the rows
// further, and Filters() lists the groupings in use.
TEST_F(TDocRepReportsTest, StatisticsGroupByTheCellsTheDesignShows) {
    std::unique_ptr<TrepStatistics> report;
    auto rows = Run<TrepStatistics>({"Count", "AttCount", "AttSize"}, nullptr, &report);
    ASSERT_EQ(rows.size(), 1u) << "no grouping cell: one row";
    EXPECT_EQ(rows[0].at("Count"), "4");
    EXPECT_EQ(rows[0].at("AttCount"), "3") << "the element's file is not counted";
    // 1000 + 250 + 40 = 1290. The 9999 of the file stored under 'Elements' would show at once if
    // it were added.
    EXPECT_EQ(rows[0].at("AttSize"), "1290");
    EXPECT_TRUE(report->Filters().empty());

    rows = Run<TrepStatistics>({"DocID", "DocName", "Count", "AttCount", "AttSize"}, nullptr, &report);
    EXPECT_EQ(report->Filters(), (std::vector<Integer>{5})) << "the document and its name: one grouping";
    // The leaflet comes before the annex, unlike in the tree report, which follows the path of
    // codes.
    EXPECT_EQ(Column(rows, "DocID"), "5000000001 | 5000000002 | 5000000003 | 5000000004");
    EXPECT_EQ(Column(rows, "AttCount"), "2 |  | 1 | ") << "a document without files has empty counts";
    EXPECT_EQ(Column(rows, "AttSize"), "1250 |  | 40 | ");

    rows = Run<TrepStatistics>({"DocMuniment", "Dcv22Archives", "Count"}, nullptr, &report);
    // Two grouping cells give two entries. The three groups are the book with 120, the chapter and
    // annex together without a value, and the leaflet with 4, so the counts 1, 2 and 1 add up to
    // the four documents.
    EXPECT_EQ(report->Filters(), (std::vector<Integer>{2, 28}));
    EXPECT_EQ(Column(rows, "DocMuniment"), "المراسلات | المراسلات | النشرات");
    EXPECT_EQ(Column(rows, "Dcv22Archives"), "120 |  | 4");
    EXPECT_EQ(Column(rows, "Count"), "1 | 2 | 1");

    // The book's subtree is the book, the chapter and the annex, three documents, and its two
    // files both hang on the book itself.
    struct TCase {
        const char* Name;
        Int64 DocID;
        const char* Count;
        const char* AttCount;
    } const cases[] = {
        {"a book counts its subtree", cDocRepBook, "3", "2"},
        {"a leaf counts itself", cDocRepLeaflet, "1", "1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rows = Run<TrepStatistics>({"Count", "AttCount"}, Params({{"DocID", TValue::From(c.DocID)}}));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].at("Count"), c.Count);
        EXPECT_EQ(rows[0].at("AttCount"), c.AttCount);
    }
    // SetUp gives the documents no session, so there is no user to group by. They must be gathered
    // in one row and not drop out of the join.
    rows = Run<TrepStatistics>({"ElmName", "Count"});
    ASSERT_EQ(rows.size(), 1u) << "documents stored in no session: one group without a user";
    EXPECT_EQ(rows[0].at("Count"), "4");
}

} // namespace

namespace {

TEST_F(TDocRepReportsTest, TheTreePrintsToAPdfWithItsArabicNames) {
    const kvtest::TempDir dir;
    // The column titles are the layouts' names in the language the client starts in.
    const vqetest::TStartLanguage language("");
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(dir));
    // Lies in the temporary directory, so no file of an earlier run can satisfy the check that the
    // PDF exists.
    const std::string file = (std::filesystem::path(dir.Path()) / "tree.pdf").string();
    // Names and values are two parallel lists matched by position: the viewer first, then the file
    // to write.
    auto report = rtl::New<TrepDocuments>(prmClasses::MakeParams(
        {"Viewer", "PDFExportFileName"}, {TValue::From(std::string("PMRPDFPRINTVIEWER")), TValue::From(file)}));
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"DocCode", "DocName", "DocMuniment", "Dcv22Archives"});
    // Prints the column titles as well. Some words checked below, such as الرمز, are in no stored
    // row and can come from the titles alone.
    report->Sections()->Find("Detail")->SetAppendReportTitles(true);
    ASSERT_TRUE(report->Show());
    ASSERT_TRUE(std::filesystem::exists(file));
    int status = 0;
    // The "-" sends the text to standard output, which RunTool returns. The status is checked
    // before the text is searched, so a failing tool isn't taken for missing words.
    std::string text = kvtest::RunTool({"pdftotext", "-layout", file, "-"}, status);
    ASSERT_EQ(status, 0);
    // The Arabic as the letters typed: poppler keeps the page's presentation forms.
    text = QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toStdString();
    // Stored names, kinds, a descriptor value and column titles are searched as short pieces,
    // because the layout of the columns may part longer texts. EXPECT lets the loop go on, so one
    // run reports all missing words.
    for (const char* word : {"الإجراءات", "الأول", "الملحق", "O'Neil", "المراسلات", "النشرات", "120", "الرمز",
                             "اسم الوثيقة", "نوع المستند", "عدد الصفحات"})
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    // Page 1 as a picture, kept where the screens' pictures go.
    const char* out = std::getenv("KV_SCREENS_PNG_DIR");
    // With -singlefile pdftoppm adds ".png" to the prefix and no page number, which is the name
    // checked at the end. Without the environment variable the picture goes to the temporary
    // directory.
    const std::string prefix = (std::filesystem::path(out != nullptr ? out : dir.Path()) / "documents-tree").string();
    (void)kvtest::RunTool({"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", file, prefix}, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(prefix + ".png"));
}

} // namespace
