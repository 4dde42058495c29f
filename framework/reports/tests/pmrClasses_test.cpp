/*
 * Exercises the report classes from end to end: storing designs as text, generating rows, sorting
 * and grouping, exporting a spreadsheet and painting. A test builds a design on a TTestReport with
 * AddCell, or loads one from text through Reloaded, and then Generate turns the report's Lines
 * into rows held by Items. The results are read back as cells, as design text, as XML or as pixels
 * of a QImage. Design, languages and format settings have to be in place before Generate, since
 * the rows are made from them. The painting tests share a fixture that installs an English and an
 * Arabic language for the length of one test.
 */
#include "framework/reports/tests/pmrTestReport.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"
#include "testing/kvPictureChecks.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedFormatSettings.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace {

// Binary mode keeps CR LF pairs and zero bytes as they are on disk, which the byte-for-byte
// comparisons and the CR LF checks of the export need. A file that cannot be opened reads as an
// empty string rather than raising.
std::string FileBytes(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the design through the report's own profiler into memory. The static_cast is unchecked,
// so the report must have a profiler that derives from TpmrCustomVQLProfiler. The size is passed
// along with the pointer because UTF-16LE text is full of zero bytes, and a plain C string would
// stop after the first letter.
std::string DesignBytes(TTestReport& Report) {
    TMemoryStream stream;
    static_cast<TpmrCustomVQLProfiler*>(Report.Profiler())->SaveToStream(stream);
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// Decodes what DesignBytes wrote to UTF-8, so that expectations can be ordinary literals. The
// bytes are held in a named local because the decoder is handed a raw pointer into them.
std::string DesignText(TTestReport& Report) {
    const std::string bytes = DesignBytes(Report);
    return rtl::Utf16LEBytesToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A fresh report of the same class with the design text loaded.
std::unique_ptr<TTestReport> Reloaded(const std::string& Text, std::vector<TTestLine> Lines = {}) {
    // The lines and the design text are set before Prepare, and callers see the loaded sections,
    // codes and cells as soon as this returns. A refused text can raise out of here, in which case
    // the unique_ptr frees the half-made report.
    auto report = rtl::New<TTestReport>();
    report->Lines = std::move(Lines);
    report->DataProfiler()->SetReportData(Text);
    report->Prepare();
    return report;
}

// The two-section design of the golden file.
void BuildSalesDesign(TTestReport& Report) {
    Report.SetName("Sales");
    Report.SetWrapWord(false);
    // The code holds line feeds and a comparison sign, so the round trip also shows that a value
    // spanning several lines comes back unchanged.
    Report.Codes()->Add("Details", "if Row.ID > 2 then\n  Skip()\nend");
    TpmrSection* header = static_cast<TpmrSection*>(Report.Sections()->Find("HeaderReport"));
    header->SetFontName("Rubik");
    TpmrDesignCell* title = Report.AddCell(header, 0, "Name");
    // A new cell comes with a Guid of its own. Fixed ones are set here so that the written text
    // can equal a stored file, and so that the round-trip test can look the amount cell up by a
    // known Guid.
    title->Info().Guid = "{11111111-2222-3333-4444-555555555555}";
    title->Info().Title = "Sales & returns";
    Report.Detail->SetRowCount(3);
    TpmrDesignCell* name = Report.AddCell(Report.Detail, 0, "Name");
    name->Info().Guid = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
    name->SetAlias("Customer");
    TpmrDesignCell* amount = Report.AddCell(Report.Detail, 0, "Amount");
    amount->Info().Guid = "{00000000-0000-0000-0000-000000000001}";
    // 1500 differs from the width of 1000 that AddCell gives. The settings that follow are given
    // values too, so that the text has something to carry for numbers, booleans, enumerations,
    // colours and flag sets.
    amount->SetWidth(1500);
    amount->SetAppendTotals(true);
    amount->Info().CurrencyFormat = cfFinance;
    amount->Info().FontColor = clRed;
    amount->Info().TextFlags = {txtRight, txtSingleLine};
    // A row whose cells were all removed is left out of the text.
    static_cast<TpmrDesignRows*>(Report.Detail->DesignRows())->Add();
}

} // namespace

// --- designs ------------------------------------------------------------------------------------

TEST(pmrClasses, TwoSectionDesignWritesTheGoldenFileExactly) {
    auto report = MakeReport();
    BuildSalesDesign(*report);
    const std::string golden = kvtest::ReadSourceFile("tests/data/sales_design.vql");
    ASSERT_FALSE(golden.empty());
    const std::string bytes = DesignBytes(*report);
    // The raw bytes are compared, but a failure prints the decoded design, because text with a
    // zero byte after each Latin letter is hard to read in a test log.
    EXPECT_EQ(bytes, golden) << DesignText(*report);
    // UTF-16LE without a byte-order mark, lines ended by LF alone.
    EXPECT_EQ(bytes.substr(0, 4), std::string("T\0T\0", 4));
    EXPECT_EQ(DesignText(*report).find('\r'), std::string::npos);
}

TEST(pmrClasses, ReportWithoutSectionsWritesRootChangedPropertiesAndEnd) {
    // The report is made with rtl::New and given no cells, so the text has no Sections block, in
    // contrast to the designs built on MakeReport.
    auto report = rtl::New<TTestReport>();
    report->SetNote("Monthly");
    report->PrintInfo().Copies = 2;
    // Only the two properties that were changed appear, yet the Codes block is written although it
    // is empty. The match is exact down to the two blanks after its equals sign and the one after
    // its brace, so a change in the writer's spacing fails here.
    EXPECT_EQ(DesignText(*report), "TTestReport {\n"
                                   "  Note = 'Monthly';\n"
                                   "  Copies = 2;\n"
                                   "  Codes =  { \n"
                                   "  }\n"
                                   "}\n");
}

TEST(pmrClasses, DesignRoundTripsThroughTheDataProfiler) {
    auto report = MakeReport();
    BuildSalesDesign(*report);
    // SaveReport puts the design into the profiler as text and ReportData hands that text out.
    // Taking ReportData before saving would not give the design just built.
    report->DataProfiler()->SaveReport();
    const std::string text = report->DataProfiler()->ReportData();

    auto again = Reloaded(text);
    EXPECT_EQ(again->Name(), "Sales");
    ASSERT_NE(again->Codes()->Find("Details"), nullptr);
    EXPECT_EQ(again->Codes()->Find("Details")->Code(), "if Row.ID > 2 then\n  Skip()\nend");
    EXPECT_EQ(again->Detail->RowCount(), 3);
    // The cell-less row is gone: one design row with its two cells.
    EXPECT_EQ(again->Detail->DesignRows()->Count(), 1);
    auto* amount = again->Sections()->FindDesignCellGuid("{00000000-0000-0000-0000-000000000001}");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->Width(), 1500);
    EXPECT_TRUE(amount->AppendTotals());
    EXPECT_EQ(amount->Info().CurrencyFormat, cfFinance);
    EXPECT_EQ(amount->Info().FontColor, clRed);
    // The text names the layout, and loading has to bind the cell to the layout of that name
    // again, not merely keep the cell's own properties.
    EXPECT_EQ(amount->Layout()->Name(), "Amount");
    again->DataProfiler()->SaveReport();
    // Saving what was loaded gives the same text, so writing and reading are a fixed point. A
    // property that is read but not written again, or is written in another order, would show here
    // even if no check above covers it.
    EXPECT_EQ(again->DataProfiler()->ReportData(), text);
}

// The spelling DeatilReport is deliberate test data: the reader has to map exactly this name to
// the Detail section. Correcting it in the text would leave that mapping untested.
TEST(pmrClasses, OldDetailSectionNameLoadsIntoDetail) {
    auto report = Reloaded("TTestReport {\n"
                           "  Sections = {\n"
                           "    Section:DeatilReport {\n"
                           "      RowCount = 4;\n"
                           "      DesignRows = {\n"
                           "        TpmrDesignRow {\n"
                           "          DesignCells = {\n"
                           "            TpmrTextLayout:Name {\n"
                           "              Name = 'Name';\n"
                           "            }\n"
                           "          }\n"
                           "        }\n"
                           "      }\n"
                           "    }\n"
                           "  }\n"
                           "}\n");
    EXPECT_EQ(report->Detail->RowCount(), 4);
    ASSERT_NE(report->Detail->DesignRows()->First(), nullptr);
    EXPECT_EQ(report->Detail->DesignRows()->First()->Count(), 1);
}

TEST(pmrClasses, UnknownSectionsLayoutsAndViewersAreSkipped) {
    auto report = Reloaded("TTestReport {\n"
                           "  Note = 'kept';\n"
                           "  Sections = {\n"
                           "    Section:Vanished {\n"
                           "      RowCount = 9;\n"
                           "      DesignRows = {\n"
                           "        TpmrDesignRow {\n"
                           "          DesignCells = {\n"
                           "            TpmrTextLayout:Name {\n"
                           "              Title = 'wrong';\n"
                           "            }\n"
                           "          }\n"
                           "        }\n"
                           "      }\n"
                           "    }\n"
                           "    Section:Detail {\n"
                           "      DesignRows = {\n"
                           "        TpmrDesignRow {\n"
                           "          DesignCells = {\n"
                           "            TpmrTextLayout:Gone {\n"
                           "              Title = 'lost';\n"
                           "              TextFormula = 'x';\n"
                           "            }\n"
                           "            TpmrCurrencyLayout:Amount {\n"
                           "              Title = 'Total';\n"
                           "            }\n"
                           "          }\n"
                           "        }\n"
                           "      }\n"
                           "    }\n"
                           "  }\n"
                           "  Viewers = {\n"
                           "    Viewer:pmrBrowserViewer {\n"
                           "      Zoom = 100;\n"
                           "    }\n"
                           "  }\n"
                           "  Desc = 'after';\n"
                           "}\n");
    EXPECT_EQ(report->Note(), "kept");
    // Desc comes after the skipped Viewers block. Reading it shows that the reader leaves a
    // skipped block at the matching closing brace and goes on at the right depth.
    EXPECT_EQ(report->Desc(), "after");
    // The skipped section sets RowCount to 9. Detail staying at 0 shows that properties of a block
    // nobody takes do not land in a neighbouring section.
    EXPECT_EQ(report->Detail->RowCount(), 0);
    TkvrDesignRow* row = report->Detail->DesignRows()->First();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->Count(), 1);
    // The cell of the unknown layout Gone stands before this one and carries the title 'lost'. One
    // cell with the title 'Total' means that neither the skipped cell nor its properties were
    // passed on to the next.
    EXPECT_EQ(static_cast<TpmrDesignCell*>(row->First())->Info().Title, "Total");
    // The 'wrong' cell of the vanished section must not turn up anywhere else either, so the
    // remaining sections are checked for having no design row at all.
    for (TpmrSection* section : report->EnumSections()) {
        if (section == report->Detail) continue;
        EXPECT_EQ(section->DesignRows()->First(), nullptr) << section->Name();
    }
}

TEST(pmrClasses, NewDesignCellKeepsItsGuidAndBarcodeDefaultsThroughARoundTrip) {
    auto report = MakeReport();
    TpmrDesignCell* cell = report->AddCell(report->Detail, 0, "Name");
    const std::string guid = cell->Info().Guid;
    // 38 characters are 32 hexadecimal digits, 4 hyphens and the 2 braces around them.
    EXPECT_EQ(guid.size(), 38u);
    EXPECT_EQ(cell->Info().BarWidth, 20);
    EXPECT_TRUE(cell->Info().BarShowCode);
    EXPECT_TRUE(cell->Info().BarTallBarsBelow);
    EXPECT_TRUE(cell->Info().BarCenter);
    // Since defaults are left out of the text, the loaded cell below can only get them from its
    // own construction. The two sides therefore have to agree on the default values, or a stored
    // design would change its look.
    EXPECT_EQ(DesignText(*report).find("Bar"), std::string::npos) << "defaults are not written";

    report->DataProfiler()->SaveReport();
    auto again = Reloaded(report->DataProfiler()->ReportData());
    TpmrDesignCell* loaded = again->Sections()->FindDesignCellGuid(guid);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Info().BarWidth, 20);
    EXPECT_TRUE(loaded->Info().BarShowCode);
    EXPECT_TRUE(loaded->Info().BarTallBarsBelow);
    EXPECT_TRUE(loaded->Info().BarCenter);
    EXPECT_FALSE(loaded->Info().BarTallBarsAbove);
    const TBarcodeDrawInfo info = loaded->BarcodeDrawInfo();
    EXPECT_EQ(info.BarWidth, 20);
    EXPECT_TRUE(info.ShowCode);
    // With tall bars set below and not above, the drawing information still asks for tall guard
    // bars. The narrow-to-wide ratio of 1 likewise comes from a cell whose bar settings were left
    // alone.
    EXPECT_TRUE(info.TallGuardBars);
    EXPECT_EQ(info.BarNarrowToWideRatio, 1);
}

TEST(pmrClasses, TextFormulaTravelsAsObjectTextInsideTheDesign) {
    auto report = MakeReport();
    TpmrDesignCell* cell = report->AddCell(report->Detail, 0, "Name");
    TpmrTextFormula* formula = cell->CellTextFormula();
    formula->SetFormatText("##1 / ##2");
    formula->RegisterItem(report->Layout("Name"));
    formula->RegisterItem(report->Layout("Amount"));
    report->DataProfiler()->SaveReport();
    auto again = Reloaded(report->DataProfiler()->ReportData());
    // The Guid is the link between the two reports: the first cell still exists in its own report,
    // while the loaded one is a separate object.
    TpmrDesignCell* loaded = again->Sections()->FindDesignCellGuid(cell->Info().Guid);
    ASSERT_NE(loaded, nullptr);
    TpmrTextFormula* read = loaded->CellTextFormula();
    EXPECT_EQ(read->FormatText(), "##1 / ##2");
    ASSERT_EQ(read->Count(), 2);
    // GetByIndex counts from zero, so index 1 is the second item registered. Its layout has to be
    // the one of the reloaded report; a pointer into the first report would compare unequal here.
    EXPECT_EQ(read->GetByIndex(1)->Layout(), again->Layout("Amount"));
    // HasName answers for the layouts a cell's text formula refers to as well: the cell itself
    // stands on Name, and Amount occurs only as a formula item.
    EXPECT_TRUE(loaded->HasName("Amount"));
}

TEST(pmrClasses, ReaderTakesBrokenDesignsWithoutHarm) {
    auto report = MakeReport();
    BuildSalesDesign(*report);
    TpmrDesignCell* cell = report->AddCell(report->Detail, 0, "Name");
    cell->CellTextFormula()->RegisterItem(report->Layout("Amount"));
    report->DataProfiler()->SaveReport();
    const std::string text = report->DataProfiler()->ReportData();
    // Every cut of the text, and texts of stray tokens, read as far as they go.
    std::vector<std::string> broken{"{",
                                    "}",
                                    ";;;",
                                    "=",
                                    "Sections = {",
                                    "TTestReport { Sections = { Section:Detail {",
                                    "TTestReport {\n  Codes =  { \n    Items = {\n      X {\n",
                                    "TTestReport { TextFormula = '{{{'; }"};
    // Prefixes of 0, 23, 46 and so on characters are taken, so the cuts fall inside names, values
    // and braces alike and not just at line ends.
    for (size_t cut = 0; cut < text.size(); cut += 23)
        broken.push_back(text.substr(0, cut));
    for (const std::string& design : broken) {
        // The length of the text names the failing case: a length that is a multiple of 23 points
        // to a cut, which can be made again from that number.
        SCOPED_TRACE(design.size());
        try {
            // Records are supplied so that a design that does load is also generated. A half-read
            // design may pass the reader and only fail once rows are made from it. The report is
            // freed on both paths, by the end of the block or by the exception.
            auto read = Reloaded(design, Numbered(2));
            read->Generate();
        } catch (const Exception&) {
            // A refusal is an answer; a crash or a leak is not.
        }
    }
}

TEST(pmrClasses, ACutOrUnbalancedDesignIsRefusedNamingItsLineAndNothingIsRead) {
    kvtest::TempDir dir;
    auto report = MakeReport();
    BuildSalesDesign(*report);
    // Taken once, before the first case. The comparisons below rely on the report still holding
    // the sales design after each refusal, so a case that loads successfully would make this text
    // stale.
    const std::string before = DesignText(*report);
    struct TCase {
        const char* Name;
        std::string Text;
        std::string Reason; // empty: the text loads
    };
    const TCase cases[] = {
        {"cut inside a section", "TTestReport {\n  Name = 'Cut';\n  Sections = {\n    Section:Detail {\n",
         "the text ends at line 5 before the block opened at line 4 is closed"},
        {"cut after the last block", "TTestReport {\n  Sections = {\n  }\n",
         "the text ends at line 4 before the block opened at line 1 is closed"},
        {"a brace too many", "TTestReport {\n  Name = 'Twice';\n}\n}\n", "line 4 closes a block that is not open"},
        {"a closing brace first", "}\nTTestReport {\n", "line 1 closes a block before any opens"},
        {"a section left open", "TTestReport {\n  Sections = {\n    Section:Detail {\n  }\n}\n",
         "the text ends at line 6 before the block opened at line 1 is closed"},
        {"cut inside a value", "TTestReport {\n  Name = 'Half {\n}\n",
         "the text ends at line 4 inside the value begun at line 2"},
        {"braces inside a value", "TTestReport {\n  Name = '}{ {';\n}\n", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        report->DataProfiler()->SetReportData(c.Text);
        // The one text that loads replaces the report's name and leaves the design changed. It
        // therefore stands last in the table; a refused case after it would be compared with a
        // design the report no longer holds.
        if (c.Reason.empty()) {
            report->DataProfiler()->LoadReport();
            EXPECT_EQ(report->Name(), "}{ {");
            continue;
        }
        try {
            report->DataProfiler()->LoadReport();
            ADD_FAILURE() << "the text was taken";
        } catch (const EprmException& E) {
            // The message starts with the report's name and the translated name of the default
            // design, as the text came from the data profiler. The reason after the colon is
            // shared with the file profiler below.
            EXPECT_EQ(E.Message(), "Cannot read \"TestReport (" +
                                       pmrClasses::Translate("reports->default", report.get()) + ")\": " + c.Reason);
        }
        // A report that already holds a design keeps it whole. The text therefore has to be
        // checked for balance before the first property is applied, as the first case sets a Name
        // that would otherwise show up here.
        EXPECT_EQ(DesignText(*report), before) << "nothing of a refused text is read";
        // A file names itself.
        const std::string file = dir.Path().string() + "/cut.report";
        {
            const TBytes bytes = rtl::Utf8ToUtf16LEBytes(c.Text);
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the profiler below opens the same file. Keeping it in a variable that
            // outlives the block would risk reading a file that is not fully written.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        auto profiler = rtl::New<TpmrVQLFileProfiler>(report.get());
        profiler->SetFileName(file);
        try {
            profiler->LoadReport();
            ADD_FAILURE() << "the file was taken";
        } catch (const EprmException& E) {
            // Same refusal, but the subject is now the file's path instead of the report and
            // design name, so a user can tell which file is meant.
            EXPECT_EQ(E.Message(), "Cannot read \"" + file + "\": " + c.Reason);
        }
        EXPECT_EQ(DesignText(*report), before);
    }
}

TEST(pmrClasses, DataProfilerListsTheDefaultDesign) {
    // EnumReports is given a factory rather than a report, as it needs an instance of its own to
    // ask for the list. The lambda widens the pointer to the base class that the function works
    // with.
    auto list = pmrClasses::EnumReports([] { return std::unique_ptr<TpmrCustomReport>(rtl::New<TTestReport>()); });
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ((*list)[0], "Default");
    auto report = MakeReport();
    EXPECT_EQ(pmrClasses::CountReports(report.get()), 1);
    // A null report counts as having no designs and is not an error.
    EXPECT_EQ(pmrClasses::CountReports(nullptr), 0);
    // The name lacks the leading T of the class name TTestReport, which is what the root of the
    // design text shows. The refusal messages above use this shorter form.
    EXPECT_EQ(report->ReportName(), "TestReport");
}

TEST(pmrClasses, FileProfilerWritesTheFileItNames) {
    kvtest::TempDir dir;
    auto report = MakeReport();
    BuildSalesDesign(*report);
    auto profiler = rtl::New<TpmrVQLFileProfiler>(report.get());
    profiler->SetFileName(dir.Path().string() + "/sales.vql");
    profiler->SaveReport();
    // The file must hold the same bytes as the stream writer gives, so a design saved to a file
    // and one saved to memory are interchangeable.
    EXPECT_EQ(FileBytes(dir.Path().string() + "/sales.vql"), DesignBytes(*report));
}

// --- generation ---------------------------------------------------------------------------------

TEST(pmrClasses, HooksRunInOrderAndFinishRunsWhenStartOrAFetchRaises) {
    // Two records take three calls of Fetch: the third one finds the end. The layout requests are
    // initialised after DoBeforeLoop and before the first record is fetched.
    const std::vector<std::string> normal{"DoBeforeStart", "Start", "DoAfterStart", "DoBeforeLoop", "DoInitRequests",
                                          "Fetch",         "Fetch", "Fetch",        "DoAfterLoop",  "Finish"};
    auto report = MakeReport(Numbered(2));
    report->AddCell(report->Detail, 0, "Name");
    report->Generate();
    EXPECT_EQ(report->Trace, normal);
    EXPECT_FALSE(report->Working());

    auto failing = MakeReport(Numbered(2));
    // Start raises after noting itself in the trace. DoAfterStart and Finish still run, while the
    // loop and its hooks do not, so whatever Start has opened can be released in Finish.
    failing->FailStart = true;
    EXPECT_THROW(failing->Generate(), Exception);
    EXPECT_EQ(failing->Trace, (std::vector<std::string>{"DoBeforeStart", "Start", "DoAfterStart", "Finish"}));
    EXPECT_FALSE(failing->Working());

    auto fetchFails = MakeReport(Numbered(3));
    fetchFails->AddCell(fetchFails->Detail, 0, "Name");
    // The first fetch yields a record and the second raises. DoLoopError comes between the failing
    // fetch and DoAfterLoop, and the closing hooks run before the error reaches the caller.
    fetchFails->FailFetchAt = 2;
    try {
        fetchFails->Generate();
        ADD_FAILURE() << "the fetch error must reach the caller";
    } catch (const Exception& error) {
        // The text is searched for instead of compared, so the error may gain words on its way out
        // and still pass.
        EXPECT_NE(std::string(error.what()).find("fetch failed"), std::string::npos);
    }
    EXPECT_EQ(fetchFails->Trace,
              (std::vector<std::string>{"DoBeforeStart", "Start", "DoAfterStart", "DoBeforeLoop", "DoInitRequests",
                                        "Fetch", "Fetch", "DoLoopError", "DoAfterLoop", "Finish"}));
    // The row made from the first record stays in the report after the failure; generation does
    // not roll back what it has already added.
    EXPECT_EQ(fetchFails->Items()->Count(), 1);
}

namespace {

// Counts how often it is asked for a value. The count lives with the test, because the request
// itself is destroyed at the end of the generation and could not be questioned afterwards.
class TCountingRequest : public TpmrRequest {
public:
    TCountingRequest(TpmrCustomReport* AReport, const std::string& AName, Integer* ACalls)
        : TpmrRequest(AReport, AName), FCalls(ACalls) {}
    // The increment applies to the counter behind the pointer and comes first, so the calls return
    // 100, 200, 300 and so on. The value of a cell thereby tells which call filled it.
    Integer GetAsInteger() override { return ++*FCalls * 100; }
    Int64 GetAsData() override { return 0; }

private:
    // Not owned. The counter must outlive the generation that uses the request.
    Integer* FCalls;
};

} // namespace

TEST(pmrClasses, UnmatchedRequestIsNeverAsked) {
    Integer bound = 0;
    Integer unbound = 0;
    auto report = MakeReport(Numbered(3));
    report->AddCell(report->Detail, 0, "Qty");
    report->OnRequests = [&](TTestReport& Report) {
        Report.AddRequest<TCountingRequest>("Qty", &bound);
        // No layout has this name, so the request is added to the report but stays without a
        // column to fill.
        Report.AddRequest<TCountingRequest>("NoSuchLayout", &unbound);
    };
    report->Generate();
    // One call for each of the three records, so a value is not asked for twice. The third record,
    // at index 2 counted from zero, therefore holds 300.
    EXPECT_EQ(bound, 3);
    EXPECT_EQ(unbound, 0);
    EXPECT_EQ(report->GetRows(2)->First()->AsInteger(), 300);
    // The requests live for one generation only.
    EXPECT_TRUE(report->Requests().empty());
    // The layout's pointer to its request has to be cleared together with the list. The layout
    // outlives the request, and a second generation would otherwise follow a pointer to a
    // destroyed object.
    EXPECT_EQ(report->Layout("Qty")->RefRequest(), nullptr);
}

namespace {

// A key request: every cell of its layout gets the same 64-bit record key.
class TKeyRequest : public TpmrRequest {
public:
    TKeyRequest(TpmrCustomReport* AReport, const std::string& AName, Int64 AKey)
        : TpmrRequest(AReport, AName), FKey(AKey) {}
    // Only the key is overridden; the cell's value is left to whatever the base request gives.
    Int64 GetAsData() override { return FKey; }

private:
    Int64 FKey;
};

} // namespace

TEST(pmrClasses, RequestKeysReachTheCellWithAll64Bits) {
    // The keys sit on both sides of the 32-bit limits, so a key squeezed through an Integer
    // changes. 9007199254740993 is 2 to the power 53 plus 1, which no double can hold, so a detour
    // through floating point would come back as an even neighbour.
    const Int64 keys[] = {7, INT32_MIN, INT32_MAX, 2147483648LL, 5000000000LL, 9007199254740993LL,
                          -9223372036854775807LL};
    for (const Int64 key : keys) {
        SCOPED_TRACE(key);
        auto report = MakeReport(Numbered(2));
        report->AddCell(report->Detail, 0, "Qty");
        report->OnRequests = [&](TTestReport& Report) { Report.AddRequest<TKeyRequest>("Qty", key); };
        report->Generate();
        // Row lists count from zero, so this is the second record. It shows that the key is set on
        // later rows too and not just on the first one made.
        TkvrCell* cell = report->GetRows(1)->First();
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->DataID(), key);
    }
}

namespace {

// A text request: each cell of its layout gets its line's name as text and
// its line's 64-bit key as data.
class TNameRequest : public TpmrRequest {
public:
    TNameRequest(TpmrCustomReport* AReport, const std::string& AName, TTestReport* ATest)
        : TpmrRequest(AReport, AName), FReport(ATest) {}
    // Current is the line being generated at the moment of the call, so the answer changes from
    // record to record although the request is created once.
    std::string GetAsString() override { return FReport->Current().Name; }
    Int64 GetAsData() override { return FReport->Current().ID; }

private:
    // Points to the same report that the base class is given, but with the type that offers
    // Current. Not owned; the report holds the request and outlives it.
    TTestReport* FReport;
};

} // namespace

// A text cell's data is its text: the request's text is what the cell holds
// and what its data reads, whatever the key; the key reaches DataID whole.
// Past the first thousands of cells the column's texts, keys that come once
// each, are no longer kept once by the pool, and still read back.
TEST(pmrClasses, TextRequestsSetTheWholeTextOfTheirCells) {
    // Each text is paired with a key of a different size, so the two cannot be confused: one text
    // looks like a small number, one is a number beyond 32 bits, one is empty, one is Arabic and
    // one is the lowest 32-bit number.
    std::vector<TTestLine> lines = {
        {7, "42"},
        {5000000000LL, "9000000123"},
        {2147483647, ""},
        {-9223372036854775807LL, "شركة النور للتجارة والمقاولات العامة، فرع المنطقة الشرقية"},
        {9, "-2147483648"}};
    // These 6000 lines have texts and keys that occur once each and are larger than 32 bits, so a
    // column that mixes up its stored texts or shortens a key cannot pass by luck.
    for (Int64 n = 0; n < 6000; ++n)
        lines.push_back({7000000000LL + n, std::to_string(9000000000LL + n)});
    auto report = MakeReport(lines);
    report->AddCell(report->Detail, 0, "Name");
    report->OnRequests = [](TTestReport& Report) { Report.AddRequest<TNameRequest>("Name", &Report); };
    report->Generate();
    size_t at = 0;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        // Items may hold rows of other sections as well. Counting only the Detail rows keeps the
        // index in step with the lines, and the check after the loop makes sure that none was left
        // out.
        if (row->Section() != report->Detail) continue;
        ASSERT_LT(at, lines.size());
        const TTestLine& line = lines[at++];
        TkvrCell* cell = row->First();
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->AsString(), line.Name) << line.ID;
        EXPECT_EQ(cell->DataID(), line.ID);
        Integer number = 0;
        // The number read from the cell is its text parsed as a 32-bit Integer, and 0 where that
        // fails. "42" gives 42 and "-2147483648" gives itself, while "9000000123" is above
        // 2147483647 and gives 0, as does the empty text.
        EXPECT_EQ(cell->AsData(), rtl::TryStrToInt(line.Name, number) ? number : 0) << line.Name;
    }
    EXPECT_EQ(at, lines.size());
}

TEST(pmrClasses, RowDataOfFillRowDataReadsBackExactly) {
    struct TCase {
        Integer Muniment;
        Int64 Journal;
        Integer Serial;
        Integer Number;
    };
    // The lowest values are written as a subtraction because their positive literal does not fit
    // the type before the minus sign is applied. The cases cover both ends of Integer and Int64,
    // and a row of zeros, which must read back as zeros and not keep earlier values.
    const TCase cases[] = {{12, 5000000000LL, 3, 1},
                           {2147483647, 9007199254740993LL, -2147483647 - 1, 2147483647},
                           {-7, -9223372036854775807LL - 1, 0, -1},
                           {0, 0, 0, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Journal);
        auto data = rtl::New<TDON_Object>(nullptr);
        data->SetPair("Journal", std::string("overwritten")); // a member of another type is replaced
        // The first call fills the object with other values, so the second has to replace members
        // that already exist. A fill that only adds would leave the 1s in place and fail below.
        pmrClasses::FillRowData(data.get(), 1, 1, 1, 1, clRed, clBlue, true);
        pmrClasses::FillRowData(data.get(), c.Muniment, c.Journal, c.Serial, c.Number, clNone, clNone, false);
        auto row = rtl::New<TpmrRow>();
        row->SetJData(data.get());
        EXPECT_EQ(row->Muniment(), c.Muniment);
        EXPECT_EQ(row->Journal(), c.Journal);
        EXPECT_EQ(row->Serial(), c.Serial);
        EXPECT_EQ(row->Number(), c.Number);
        // This form stores a name and a 64-bit key. The row, still attached to the same object,
        // sees the new member at once, so it reads from the data rather than from a copy taken in
        // SetJData.
        pmrClasses::FillRowData(data.get(), "Elements", Int64{9007199254740995});
        EXPECT_EQ(row->Guid(), "Elements");
        // The object belongs to the unique_ptr and the row is only lent it. The row is detached
        // while the object still exists, so it is never left holding a pointer to freed data.
        row->SetJData(nullptr);
    }
    // Members written as whole doubles (row data made by hand) read too; fractions do not.
    auto data = rtl::New<TDON_Object>(nullptr);
    // 44.0 is a whole number and reads as 44. The 2.5 for Serial has a fraction and reads as 0; it
    // is neither cut to 2 nor rounded to 3.
    data->Add("Muniment", std::unique_ptr<TDON_Value>(rtl::New<TDON_Number>(nullptr, 44.0)));
    data->Add("Serial", std::unique_ptr<TDON_Value>(rtl::New<TDON_Number>(nullptr, 2.5)));
    auto row = rtl::New<TpmrRow>();
    row->SetJData(data.get());
    EXPECT_EQ(row->Muniment(), 44);
    EXPECT_EQ(row->Serial(), 0);
    row->SetJData(nullptr);
}

TEST(pmrClasses, ARecordsMembersSetAsFieldsReadAsTheSameMembersInRowData) {
    // The same records, their members once in row data and once as fields,
    // in two design rows; the second record breaks and is struck out.
    std::vector<TTestLine> lines = Numbered(3);
    lines[0].ID = 9007199254740993LL; // no double holds it
    lines[1].Breaker = true;
    lines[1].StrikeOut = true;
    // Generates the same lines with their members delivered in the given way. The lines are copied
    // first, so that setting the delivery for one report does not alter the lines used for the
    // other.
    const auto made = [&](TTestLine::TMembers vMembers) {
        std::vector<TTestLine> own = lines;
        for (TTestLine& line : own)
            line.Members = vMembers;
        auto report = MakeReport(own);
        report->AddCell(report->Detail, 0, "Name");
        report->AddCell(report->Detail, 1, "Amount");
        report->Generate();
        return report;
    };
    const auto rowData = made(TTestLine::mbRowData);
    const auto fields = made(TTestLine::mbFields);
    // One row data object may exist even when the members come as fields, but then it has to be
    // empty. Building such an object for each record is the cost that setting fields avoids.
    EXPECT_LE(fields->RowsData()->Count(), 1);
    if (fields->RowsData()->Count() == 1) {
        EXPECT_EQ(fields->RowsData()->Items(0)->Count(), 0) << "no row data was made";
    }

    std::vector<std::string> texts;
    TpmrRow* ours = fields->Items()->First();
    // Both lists advance together in the loop header, so rows are compared in pairs. The check
    // inside stops the test before a shorter second list is followed past its end, and the null
    // check after the loop catches a longer one.
    for (TpmrRow* theirs = rowData->Items()->First(); theirs != nullptr; theirs = theirs->Next(), ours = ours->Next()) {
        ASSERT_NE(ours, nullptr);
        SCOPED_TRACE(theirs->ID());
        EXPECT_EQ(theirs->Record(), nullptr);
        EXPECT_NE(ours->Record(), nullptr);
        EXPECT_EQ(ours->ID(), theirs->ID());
        EXPECT_EQ(ours->RowIndex(), theirs->RowIndex());
        EXPECT_EQ(ours->Muniment(), 30);
        EXPECT_EQ(ours->Journal(), theirs->Journal());
        // The first record's ID is 9007199254740993, so its Journal is 9007204254740993. That sum
        // is odd and above 2 to the power 53, and going through a double on either path would
        // alter it.
        EXPECT_EQ(ours->Journal(), theirs->ID() + 5000000000LL);
        EXPECT_EQ(ours->Serial(), theirs->Serial());
        EXPECT_EQ(ours->Number(), theirs->Number());
        EXPECT_EQ(ours->Color(), clRed);
        EXPECT_EQ(ours->Color(), theirs->Color());
        EXPECT_EQ(ours->FontColor(), clBlue);
        EXPECT_EQ(ours->FontColor(), theirs->FontColor());
        EXPECT_EQ(ours->Breaker(), theirs->Breaker());
        EXPECT_EQ(ours->StrikeOut(), theirs->StrikeOut());
        EXPECT_EQ(ours->Guid(), "");
        texts.push_back(theirs->JData()->GetAsString());
        // Asking a field-based row for its data gives the same JSON text as the row that was
        // filled from row data, so code that reads JData need not know how the members were
        // delivered.
        EXPECT_EQ(ours->JData()->GetAsString(), texts.back());
    }
    EXPECT_EQ(ours, nullptr);
    ASSERT_EQ(texts.size(), 6u);
    // Three records in two design rows make six rows, and index 2 is the first row of the second
    // record, the one that is struck out.
    EXPECT_NE(texts[2].find("\"StrikeOut\""), std::string::npos);
    // Breaker after the record's last row only, as from row data.
    std::vector<bool> breaks;
    for (TpmrRow* row = fields->Items()->First(); row != nullptr; row = row->Next())
        breaks.push_back(row->Breaker());
    EXPECT_EQ(breaks, (std::vector<bool>{false, false, false, true, false, false}));
}

TEST(pmrClasses, RowCountBreaksAfterEveryThirdRecordAndBreakerAfterARecordsLastRow) {
    std::vector<TTestLine> lines = Numbered(10);
    auto report = MakeReport(lines);
    report->Detail->SetRowCount(3);
    report->AddCell(report->Detail, 0, "Name");
    report->Generate();
    std::vector<Integer> breaks;
    for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        if (row->Breaker()) breaks.push_back(static_cast<Integer>(row->ID()));
    // Ten records with a RowCount of 3 break after records 3, 6 and 9. The tenth starts a new run
    // that stays unfinished, so no break follows it.
    EXPECT_EQ(breaks, (std::vector<Integer>{3, 6, 9}));

    lines = Numbered(3);
    lines[1].Breaker = true;
    auto twoRows = MakeReport(lines);
    // With two design rows a record fills two rows. The break asked for by record 2 must come
    // after its second row, so that a page change does not tear the record apart; its first row
    // stays without one.
    twoRows->AddCell(twoRows->Detail, 0, "Name");
    twoRows->AddCell(twoRows->Detail, 1, "Amount");
    twoRows->Generate();
    std::vector<std::pair<Int64, bool>> seen;
    for (TpmrRow* row = twoRows->Items()->First(); row != nullptr; row = row->Next())
        seen.emplace_back(row->ID(), row->Breaker());
    EXPECT_EQ(seen, (std::vector<std::pair<Int64, bool>>{
                        {1, false}, {1, false}, {2, false}, {2, true}, {3, false}, {3, false}}));
}

TEST(pmrClasses, AutoHideHidesOnlyAllZeroColumns) {
    std::vector<TTestLine> lines = Numbered(3);
    for (TTestLine& line : lines)
        line.Amount = Currency();
    lines[1].Qty = 0;
    auto report = MakeReport(lines);
    TpmrDesignCell* zeros = report->AddCell(report->Detail, 0, "Amount");
    TpmrDesignCell* price = report->AddCell(report->Detail, 0, "Price");
    zeros->Info().AutoHide = true;
    price->Info().AutoHide = true;
    report->Lines[2].Amount = Currency();
    report->Generate();
    // Hiding is decided by Generate from the values seen: the amount is zero in each of the three
    // records. A hidden cell also reports a width of 0, which leaves its space to the other
    // columns.
    EXPECT_TRUE(zeros->Hidden());
    EXPECT_EQ(zeros->Width(), 0);
    EXPECT_TRUE(price->Hidden()); // the price follows the (zero) amount

    // The counterexample: one zero amount among three is not enough, and the column stays.
    auto mixed = MakeReport(Numbered(3));
    mixed->Lines[0].Amount = Currency();
    TpmrDesignCell* some = mixed->AddCell(mixed->Detail, 0, "Amount");
    some->Info().AutoHide = true;
    mixed->Generate();
    EXPECT_FALSE(some->Hidden());
}

TEST(pmrClasses, ConditionsParameterGivesConditionLayouts) {
    // The conditions are set before the report is made, since MakeReport builds the condition
    // layouts from the parameters it is given.
    auto params = prmClasses::MakeParams();
    params->GetParam("_Conditions")->SetAsString("Branch_Caption=Branch\r\nBranch_Text=Riyadh \u2013 Olaya\r\n");
    auto report = MakeReport({}, false, params);
    // Two lines of the parameter become one layout: the part before the underscore names it,
    // Branch_Caption gives its title and Branch_Text its value.
    auto* branch = dynamic_cast<TpmrConditionLayout*>(report->Groups()->FindLayout("Branch"));
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->Title(), "Branch");
    EXPECT_EQ(branch->Value(), "Riyadh \u2013 Olaya");
    EXPECT_EQ(branch->Layouts()->Name(), "Conditions");
    auto* caption = dynamic_cast<TpmrConditionLayout*>(report->Groups()->FindLayout("ReportCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Value(), "TestReport");
    // Two layouts are in the group: Branch from the parameter and ReportCaption, which the report
    // supplies with its own name as value.
    EXPECT_EQ(report->Groups()->Find("Conditions")->Count(), 2);
    EXPECT_EQ(branch->NewCell(nullptr)->AsString(), "Riyadh \u2013 Olaya");
}

TEST(pmrClasses, ExplodeLayoutSplitsTheWidthAndNumbersTheParts) {
    auto report = MakeReport();
    report->AddCell(report->Detail, 0, "Name");
    TpmrDesignCell* amount = report->AddCell(report->Detail, 0, "Amount");
    amount->SetAlias("Period");
    amount->SetNumber(7);
    report->AddCell(report->Detail, 0, "Qty");
    report->ExplodeLayout("Period", 3);
    std::vector<std::tuple<std::string, Integer, Integer, std::string>> cells;
    for (TkvrDesignCell* cell = report->Detail->DesignRows()->First()->First(); cell != nullptr; cell = cell->Next())
        cells.emplace_back(cell->Name(), cell->Width(), cell->Number(), cell->Alias());
    // A width of 1000 split in three gives 333 with a remainder of 1, and the first part takes the
    // remainder: 334 + 333 + 333 = 1000, so the row keeps its total width. The first part keeps
    // its number 7, the added ones are numbered 1 and 2, and the alias is extended by 1 to 3. The
    // neighbours Name and Qty are untouched.
    EXPECT_EQ(cells, (std::vector<std::tuple<std::string, Integer, Integer, std::string>>{{"Name", 1000, 0, ""},
                                                                                          {"Amount", 334, 7, "Period1"},
                                                                                          {"Amount", 333, 1, "Period2"},
                                                                                          {"Amount", 333, 2, "Period3"},
                                                                                          {"Qty", 1000, 0, ""}}));
    // Each part keeps an identity of its own.
    auto* first = static_cast<TpmrDesignCell*>(amount->Next());
    EXPECT_NE(first->Info().Guid, amount->Info().Guid);
    EXPECT_EQ(report->Sections()->FindDesignCellName("Period3"), amount->Next()->Next());
}

TEST(pmrClasses, ExplodeSectionDoublesTheCellsWithinEachRow) {
    auto report = MakeReport();
    report->AddCell(report->Detail, 0, "Name");
    report->AddCell(report->Detail, 0, "Amount")->SetWidth(600);
    report->AddCell(report->Detail, 1, "Qty");
    report->ExplodeSection("Detail", 2);
    std::vector<std::vector<std::pair<std::string, Integer>>> rows;
    for (TkvrDesignRow* row = report->Detail->DesignRows()->First(); row != nullptr; row = row->Next()) {
        rows.emplace_back();
        for (TkvrDesignCell* cell = row->First(); cell != nullptr; cell = cell->Next())
            rows.back().emplace_back(cell->Name() + "#" + std::to_string(cell->Number()), cell->Width());
    }
    // The copies follow the whole group of cells in their own row, not each cell singly: Name,
    // Amount, Name, Amount. Widths are halved, 1000 to 500 and 600 to 300, so the row stays as
    // wide as before, and the copies carry the number 1.
    EXPECT_EQ(rows, (std::vector<std::vector<std::pair<std::string, Integer>>>{
                        {{"Name#0", 500}, {"Amount#0", 300}, {"Name#1", 500}, {"Amount#1", 300}},
                        {{"Qty#0", 500}, {"Qty#1", 500}}}));
}

TEST(pmrClasses, SysDataAddressIsAJsonObjectOfSevenMembers) {
    auto report = MakeReport();
    // The text is compared as a whole, so the order of the members and the absence of blanks count
    // as well. With nothing known about the company the members are present with empty values
    // rather than left out.
    EXPECT_EQ(report->GetSysData(4),
              R"({"aoptCompanyCountrySubentity":"","aoptCompanyCity":"","aoptCompanyCitySubdivision":"",)"
              R"("aoptCompanyStreet":"","aoptCompanyBuildingNumber":"","aoptCompanyPlotIdentification":"",)"
              R"("aoptCompanyPostalZone":""})");
    // A number that stands for no system data gives an empty text and not an empty object.
    EXPECT_EQ(report->GetSysData(99), "");
}

TEST(pmrClasses, RowsGoToHeaderDetailAndFooterLists) {
    auto report = MakeReport(Numbered(2));
    report->AddCell(static_cast<TpmrSection*>(report->Sections()->Find("HeaderReport")), 0, "Name");
    report->AddCell(report->Detail, 0, "Name");
    report->AddCell(static_cast<TpmrSection*>(report->Sections()->Find("FooterReport")), 0, "Name");
    report->Detail->SetAddEmptyLine(true);
    report->Generate();
    EXPECT_EQ(report->HeaderItems()->Count(), 1);
    EXPECT_EQ(report->FooterItems()->Count(), 1);
    // The empty line, then one row a record.
    ASSERT_EQ(report->Items()->Count(), 3);
    // The empty line is a real row without cells and takes the first place in the list, so code
    // that walks Items has to expect a null First.
    EXPECT_EQ(report->Items()->First()->First(), nullptr);
    // The export list joins the three lists: one header row, the three rows of Items and one
    // footer row.
    EXPECT_EQ(report->EnumExportRows()->Count(), 5);
}

TEST(pmrClasses, DetailTotalsShowOnlyTheColumnsThatSum) {
    auto report = MakeReport(Numbered(3));
    report->Detail->SetAppendDetailTotals(true);
    report->AddCell(report->Detail, 0, "Name");
    report->AddCell(report->Detail, 0, "Amount")->SetAppendTotals(true);
    report->AddCell(report->Detail, 0, "Qty");
    report->Generate();
    TpmrRow* totals = report->Items()->Last();
    ASSERT_NE(totals, nullptr);
    // The totals row is appended to the same list as the detail rows and is told apart by its
    // section alone.
    EXPECT_EQ(totals->TkvrRow::Section(), report->DetailTotals());
    std::vector<std::string> shown;
    for (TkvrCell* cell = totals->First(); cell != nullptr; cell = cell->Next())
        shown.push_back(cell->DisplayText());
    ASSERT_EQ(shown.size(), 3u);
    // The three amounts 10, 20 and 30 add up to 60.
    EXPECT_EQ(totals->GetCellByIndex(1)->AsCurrency(), Currency(60));
    EXPECT_FALSE(shown[1].empty());
    // The totals row has a cell for each column, so positions still match the detail rows. A
    // column without totals is present but shows nothing.
    EXPECT_TRUE(shown[2].empty());
}

TEST(pmrClasses, FormulaCellsEvaluateOverTheLayoutsValues) {
    auto report = MakeReport(Numbered(3));
    TpmrDesignCell* cell = report->AddCell(report->Detail, 0, "SysFormulaLayout");
    // The formula is built apart from the cell and handed over below as text, so the object made
    // here need not live as long as the cell.
    auto formula = report->CreateFormula();
    ASSERT_NE(formula->Variables().Find("Amount"), nullptr);
    EXPECT_EQ(formula->Variables().Find("Amount")->Caption(), "Amount");
    formula->RegisterItem("Amount");
    formula->RegisterFixed("2.5");
    cell->Info().Formula.clear();
    cell->SetFormula(formula->VQLString());
    report->Generate();
    std::vector<double> values;
    for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        values.push_back(row->First()->AsDouble());
    // The registered items are added together: amounts of 10, 20 and 30 plus the fixed 2.5 give
    // 12.5, 22.5 and 32.5.
    EXPECT_EQ(values, (std::vector<double>{12.5, 22.5, 32.5}));
    EXPECT_TRUE(cell->HasName("Amount"));
    EXPECT_FALSE(cell->HasName("Qty"));
}

// --- rows ---------------------------------------------------------------------------------------

namespace {

// Lists one column from top to bottom, in the order of the links between rows. A row without such
// a cell gives "-", which keeps it apart from a cell with empty text and makes the expected lists
// show how rows of a record lie together.
std::vector<std::string> Column(TpmrRows* Rows, std::string_view CellName) {
    std::vector<std::string> values;
    for (TpmrRow* row = Rows->First(); row != nullptr; row = row->Next()) {
        // The qualified call picks the search by cell name from the base class; elsewhere FindCell
        // is called on a TpmrRow with a design cell.
        TkvrCell* cell = row->TkvrRow::FindCell(CellName);
        values.push_back(cell != nullptr ? cell->AsString() : "-");
    }
    return values;
}

} // namespace

TEST(pmrClasses, TwoRowRecordsSortAsPairsAndNumbersStayInOrder) {
    std::vector<TTestLine> lines = Numbered(3);
    lines[0].Amount = Currency(30);
    lines[1].Amount = Currency(10);
    lines[2].Amount = Currency(20);
    auto report = MakeReport(lines);
    report->AddCell(report->Detail, 0, "SysDetailNumberLayout");
    report->AddCell(report->Detail, 0, "Name");
    report->AddCell(report->Detail, 1, "Amount");
    report->Generate();
    // The cell stands in the second row of the first record. Sort takes it as a sample of the
    // column to sort by, and each record still moves with both of its rows.
    TkvrCell* amount = report->Items()->First()->Next()->First();
    report->Items()->Sort(amount, false);
    // Amounts of 30, 10 and 20 put Item 2 first, then Item 3 and Item 1. Each "-" shows a second
    // row still directly behind its own first row.
    EXPECT_EQ(Column(report->Items(), "Name"), (std::vector<std::string>{"Item 2", "-", "Item 3", "-", "Item 1", "-"}));
    EXPECT_EQ(Column(report->Items(), "Amount"), (std::vector<std::string>{"-", "10", "-", "20", "-", "30"}));
    // The running number belongs to the place in the list, not to the record, so it reads 1, 2, 3
    // after sorting although the records have moved.
    EXPECT_EQ(Column(report->Items(), "TpmrSysDetailNumberLayout"),
              (std::vector<std::string>{"1", "-", "2", "-", "3", "-"}));
    EXPECT_EQ(report->GetRows(0)->TkvrRow::FindCell("Name")->AsString(), "Item 2");

    // The same cell is used again after the first sort, so sorting has to relink the existing rows
    // and not build new ones. The second argument turns the order to descending.
    report->Items()->Sort(amount, true);
    EXPECT_EQ(Column(report->Items(), "Name"), (std::vector<std::string>{"Item 1", "-", "Item 3", "-", "Item 2", "-"}));
    // A cell of another kind of section changes nothing.
    TpmrSection* totals = static_cast<TpmrSection*>(report->Sections()->Find("ReportTotals"));
    TpmrDesignCell* total = report->AddCell(totals, 0, "Amount");
    // This cell belongs to the totals section and is in no row of the list. Sorting by it must
    // leave the order alone instead of mixing rows of different sections.
    auto loose = total->Layout()->NewCell(total);
    report->Items()->Sort(loose.get(), false);
    EXPECT_EQ(Column(report->Items(), "Name"), (std::vector<std::string>{"Item 1", "-", "Item 3", "-", "Item 2", "-"}));
}

TEST(pmrClasses, CellLessRowsOfASortedRunStayAtItsEnd) {
    std::vector<TTestLine> lines = Numbered(3);
    lines[0].Amount = Currency(30);
    auto report = MakeReport(lines);
    report->Detail->SetAddEmptyLine(true);
    report->AddCell(report->Detail, 0, "Amount");
    report->Generate();
    ASSERT_EQ(report->Items()->Count(), 4);
    report->Items()->Sort(report->Items()->Last()->First(), false);
    // The row without cells stood first and has nothing to compare, so it goes behind the sorted
    // rows. The equal amounts of 30 both survive.
    EXPECT_EQ(Column(report->Items(), "Amount"), (std::vector<std::string>{"20", "30", "30", "-"}));
    EXPECT_EQ(report->Items()->Count(), 4);
}

TEST(pmrClasses, HeaderDetailsRecordWithoutDetailsMovesWhole) {
    std::vector<TTestLine> lines{{1, "C", Currency(3), 0, {{11, "c1"}, {12, "c2"}}},
                                 {2, "A", Currency(1), 0, {}},
                                 {3, "B", Currency(2), 0, {{31, "b1"}}}};
    // The second argument asks for a report whose lines have details, so each header record is
    // followed by its own detail rows.
    auto report = MakeReport(lines, true);
    report->AddCell(report->Header, 0, "Name");
    report->AddCell(report->Header, 1, "Amount");
    report->AddCell(report->Detail, 0, "Name");
    report->Generate();
    EXPECT_EQ(Column(report->Items(), "Name"),
              (std::vector<std::string>{"C", "-", "c1", "c2", "A", "-", "B", "-", "b1"}));
    TkvrCell* header = report->Items()->First()->First();
    report->Items()->Sort(header, false);
    // Header and details move as one block. A has no details and must not pick up those of the
    // record behind it, while c1 and c2 keep their order although names are being sorted.
    EXPECT_EQ(Column(report->Items(), "Name"),
              (std::vector<std::string>{"A", "-", "B", "-", "b1", "C", "-", "c1", "c2"}));
    EXPECT_EQ(report->Items()->Last()->Prior()->Next(), report->Items()->Last());
    Integer count = 0;
    // Walking backwards counts the rows through the Prior links: three records with two header
    // rows each and three detail rows make 9. A sort that mends only the forward links would pass
    // the column checks and fail here.
    for (TpmrRow* row = report->Items()->Last(); row != nullptr; row = row->Prior())
        ++count;
    EXPECT_EQ(count, 9);
}

// The details under each header record form a group. Only a column shown as
// a share of its group's sum keeps a reference in each group; the others sum
// into none, and groups without references share one references row unless
// the pages split at each group.
TEST(pmrClasses, OnlyAColumnShownAsAShareKeepsItsGroupsSum) {
    const std::vector<TTestLine> lines{{1, "H1", {}, 0, {{11, "a", Currency(30)}, {12, "b", Currency(10)}}},
                                       {2, "H2", {}, 0, {{21, "c", Currency::FromRaw(Currency::MaxRaw / 2)}}}};
    struct TCase {
        bool Share;
        bool Split;
        Integer Groups;
    };
    // Without a share and without splitting, both groups use one references row. Splitting the
    // pages or showing a share gives each of the two groups its own.
    for (const TCase& c : {TCase{false, false, 1}, TCase{false, true, 2}, TCase{true, false, 2}}) {
        SCOPED_TRACE(std::to_string(c.Share) + std::to_string(c.Split));
        auto report = MakeReport(lines, true);
        report->AddCell(report->Header, 0, "Name");
        report->AddCell(report->Detail, 0, "Name");
        report->AddCell(report->Detail, 0, "Amount");
        // The same layout is placed twice, once as a plain amount and once, in some cases, as a
        // share. This shows that the reference belongs to the design cell and not to the layout.
        TpmrDesignCell* share = report->AddCell(report->Detail, 0, "Amount");
        share->Info().IsPercent = c.Share;
        report->Detail->SetSplitDetails(c.Split);
        report->Generate();

        EXPECT_EQ(Column(report->Items(), "Name"), (std::vector<std::string>{"H1", "a", "b", "H2", "c"}));
        EXPECT_EQ(report->Detail->ReferencesRows()->Count(), c.Groups);
        const TkvrRowList& details = *report->Detail->Rows();
        ASSERT_EQ(details.Count(), 3);
        EXPECT_EQ(details.Items(0)->ReferencesRow(), details.Items(1)->ReferencesRow());
        // The first two details belong to H1 and the third to H2, so the references rows of the
        // second and third differ exactly when two groups are expected.
        EXPECT_EQ(details.Items(1)->ReferencesRow() != details.Items(2)->ReferencesRow(), c.Groups == 2);
        for (const TkvrRow* row : details) {
            EXPECT_EQ(row->ReferencesRow()->Count(), c.Share ? 1 : 0);
            EXPECT_EQ(row->GetCellByIndex(0)->Reference(), nullptr);
            EXPECT_EQ(row->GetCellByIndex(1)->Reference(), nullptr);
            EXPECT_EQ(row->GetCellByIndex(1)->DesignCell(), share->Prior());
            TkvrCell* shown = row->GetCellByIndex(2);
            EXPECT_EQ(shown->DesignCell(), share);
            EXPECT_EQ(shown->Layout(), share->Layout());
            ASSERT_EQ(shown->Reference() != nullptr, c.Share);
            if (!c.Share) {
                EXPECT_EQ(shown->DisplayText(), row->GetCellByIndex(1)->DisplayText());
            }
        }
        if (!c.Share) continue;
        // Each group's sum is exact, and each amount shows its share of it.
        EXPECT_EQ(details.Items(0)->GetCellByIndex(2)->Reference()->Total(), Currency(40));
        // Half of the largest raw amount makes a group sum that would leave the range if it were
        // multiplied by 100 on the way to a percentage. The share must still come out as 100.
        EXPECT_EQ(details.Items(2)->GetCellByIndex(2)->Reference()->Total(), Currency::FromRaw(Currency::MaxRaw / 2));
        // Gives the text of a number as a currency cell formats it, so the expectation follows the
        // format settings in force and no separator is written into the test.
        auto percent = [&](Integer Value) {
            auto cell = rtl::New<TpmrCurrencyReportCell>();
            cell->SetAsCurrency(Currency(Value));
            return cell->DisplayText();
        };
        // In the first group the sum is 30 + 10 = 40, so the shares are 75 and 25. The second
        // group has a single amount, which is its whole sum.
        EXPECT_EQ(details.Items(0)->GetCellByIndex(2)->DisplayText(), percent(75));
        EXPECT_EQ(details.Items(1)->GetCellByIndex(2)->DisplayText(), percent(25));
        EXPECT_EQ(details.Items(2)->GetCellByIndex(2)->DisplayText(), percent(100));
    }
}

TEST(pmrClasses, GroupByMergesSumsAndRenumbersToTheLastRow) {
    std::vector<TTestLine> lines{{1, "Ali", Currency(10), 1},
                                 {2, "Huda", Currency(5), 2},
                                 {3, "ali", Currency(7), 3},
                                 {4, "Huda", Currency(1), 4},
                                 {5, "Omar", Currency(2), 5}};
    auto report = MakeReport(lines);
    report->AddCell(report->Detail, 0, "SysDetailNumberLayout");
    TpmrDesignCell* name = report->AddCell(report->Detail, 0, "Name");
    report->AddCell(report->Detail, 0, "Amount");
    report->Generate();
    TkvrDesignCellList by;
    by.Add(name);
    // Grouping is done on rows already generated, and the list names the columns whose values have
    // to agree.
    report->GroupBy(by);
    // Names are matched without regard to case: "Ali" and "ali" become one row, in the place and
    // with the spelling of the first. Their amounts 10 and 7 give 17, and Huda's 5 and 1 give 6.
    EXPECT_EQ(Column(report->Items(), "Name"), (std::vector<std::string>{"Ali", "Huda", "Omar"}));
    EXPECT_EQ(Column(report->Items(), "Amount"), (std::vector<std::string>{"17", "6", "2"}));
    // Omar had number 5 before the merge and gets 3. The numbers must run on without gaps to the
    // last row, even where that row itself was not merged with another.
    EXPECT_EQ(Column(report->Items(), "TpmrSysDetailNumberLayout"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(report->Detail->Rows()->Count(), 3);
    EXPECT_EQ(report->GetRows(2)->TkvrRow::FindCell("Name")->AsString(), "Omar");
    // The search returns a row's place counted from zero, in the list as it stands after grouping,
    // and -1 for a text that is not found.
    EXPECT_EQ(report->Items()->Find("Omar", 0), 2);
    EXPECT_EQ(report->Items()->Find("Zaid", 0), -1);
}

// --- spreadsheet export -------------------------------------------------------------------------

TEST(pmrClasses, SpreadsheetExportIsWellFormedAndTypesItsCells) {
    kvtest::TempDir dir;
    std::vector<TTestLine> lines = Numbered(2);
    // A text that starts with digits must not be taken for a number, and the second name has the
    // characters that XML needs escaped.
    lines[0].Name = "12a";
    lines[1].Name = "<b>\"x\"</b>";
    auto report = MakeReport(lines);
    report->Caption = "Sales & Returns";
    report->AddCell(report->Detail, 0, "Name");
    report->AddCell(report->Detail, 0, "Amount");
    report->AddCell(static_cast<TpmrSection*>(report->Sections()->Find("FooterReport")), 0, "Name");
    report->Generate();
    const std::string path = dir.Path().string() + "/sales.xml";
    report->ExportXLSX(path, {});
    const std::string text = FileBytes(path);
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // file begins with the text without reading through the rest.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?><?mso-application progid=\"Excel.Sheet\"?>\r\n", 0), 0u);
    EXPECT_NE(text.find("  <Worksheet ss:Name=\"Sales &amp; Returns\">\r\n"), std::string::npos);
    EXPECT_NE(text.find("          <Data ss:Type=\"String\">\r\n            12a</Data>\r\n"), std::string::npos);
    EXPECT_NE(text.find("          <Data ss:Type=\"Number\">\r\n            10</Data>\r\n"), std::string::npos);
    EXPECT_NE(text.find("&lt;b&gt;&quot;x&quot;&lt;/b&gt;"), std::string::npos);
    // Two detail rows and the footer row, which comes last.
    size_t rows = 0;
    // The rows are counted by their opening tags, which has to be done in the markup since the
    // names in the cells are escaped and cannot contain one.
    for (size_t at = text.find("<Row>"); at != std::string::npos; at = text.find("<Row>", at + 1))
        ++rows;
    EXPECT_EQ(rows, 3u);
    const std::string end = "        </Cell>\r\n      </Row>\r\n    </Table>\r\n  </Worksheet>\r\n</Workbook>\r\n";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    const std::string command = "xmllint --noout '" + path + "' 2>&1";
    // This needs xmllint on the machine. The path is quoted for the shell, and a result of 0 means
    // that the tool ran and found the file well-formed.
    EXPECT_EQ(std::system(command.c_str()), 0);

    // The same file is written over. With display text asked for, the amounts are exported as
    // strings the way the report shows them, so no cell of type Number remains.
    report->ExportXLSX(path, {kvrExportDisplayText});
    const std::string display = FileBytes(path);
    EXPECT_EQ(display.find("ss:Type=\"Number\""), std::string::npos);
}

// The data elements of an exported sheet in order: type and written text.
std::vector<std::pair<std::string, std::string>> SheetData(const std::string& Text) {
    std::vector<std::pair<std::string, std::string>> data;
    const std::string open = "<Data ss:Type=\"";
    for (size_t at = Text.find(open); at != std::string::npos; at = Text.find(open, at + 1)) {
        const size_t type = at + open.size();
        // The text starts after the quote, the bracket, CR and LF, which are 4 characters, and
        // after an indent of 12 blanks. Only this fixed indent is skipped, so blanks that belong
        // to the value itself stay visible. The text is returned as written, with its escapes.
        const size_t body = Text.find("\">\r\n", type) + 4 + 12;
        data.emplace_back(Text.substr(type, Text.find('"', type) - type),
                          Text.substr(body, Text.find("</Data>", body) - body));
    }
    return data;
}

TEST(pmrClasses, SpreadsheetExportLeavesOutWhatXmlCannotHoldAndTypesOnlyPlainNumbers) {
    struct Case {
        const char* Name;
        std::string Text;
        const char* Type;
        std::string Written;
    };
    const std::string bad = "\xEF\xBF\xBD"; // U+FFFD
    // Several literals are split so that a hexadecimal escape ends where it should: "\x01b" would
    // be read as one character. The zero byte is added as a single char, because a literal
    // converted to a string stops there. Characters that XML cannot hold are dropped, while bytes
    // that are not valid UTF-8 become U+FFFD, one for each ill-formed sequence.
    const Case cases[] = {
        {"control characters", std::string("a\x01") + "b\x0B\x1F" + '\0' + "c", "String", "abc"},
        {"tab, line feed, carriage return", "1\t2\n3\r4", "String", "1\t2\n3\r4"},
        {"non-characters", "x\xEF\xBF\xBEy\xEF\xBF\xBFz", "String", "xyz"},
        // Each byte of an encoded surrogate is one ill-formed sequence.
        {"lone surrogate", std::string("a\xED\xA0\x80") + "b", "String", "a" + bad + bad + bad + "b"},
        {"cut sequence", "\xD8", "String", bad},
        {"Arabic", "مبيعات & مرتجعات", "String", "مبيعات &amp; مرتجعات"},
        {"nan", "nan", "String", "nan"},
        {"inf", "inf", "String", "inf"},
        {"negative infinity", "-INF", "String", "-INF"},
        {"leading blank", " 12", "String", " 12"},
        {"trailing blank", "12 ", "String", "12 "},
        {"hexadecimal", "0x10", "String", "0x10"},
        {"too large", "1e400", "String", "1e400"},
        {"letters after digits", "12a", "String", "12a"},
        {"plain integer", "12", "Number", "12"},
        {"negative decimal", "-3.25", "Number", "-3.25"},
        {"exponent", "1.5E-3", "Number", "1.5E-3"},
    };
    std::vector<TTestLine> lines;
    for (const Case& c : cases)
        lines.push_back({Int64(lines.size()) + 1, c.Text});
    auto report = MakeReport(lines);
    report->Caption = std::string("Sales\x02 & Returns\xEF\xBF\xBF ") + "\xED\xBF\xBF";
    report->AddCell(report->Detail, 0, "Name");
    report->Generate();
    kvtest::TempDir dir;
    const std::string path = dir.File("sheet.xml");
    report->ExportXLSX(path, {});
    const std::string text = FileBytes(path);
    // The sheet name goes through the same cleaning as the cells: the control character and U+FFFF
    // vanish, the ampersand is escaped and the three bytes of the surrogate become three
    // replacement characters.
    EXPECT_NE(text.find("<Worksheet ss:Name=\"Sales &amp; Returns " + bad + bad + bad + "\">"), std::string::npos);
    const auto data = SheetData(text);
    // Stops before the loop if a cell is absent, because the data is indexed by the place of the
    // case in the table.
    ASSERT_EQ(data.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        // A text is typed as a number only if the whole of it is a plain decimal. Blanks at either
        // end, nan, inf, hexadecimal digits and 1e400, which is beyond a double, remain strings
        // although common parsers accept some of them.
        EXPECT_EQ(data[i].first, cases[i].Type);
        EXPECT_EQ(data[i].second, cases[i].Written);
    }
    int status = -1;
    // The arguments are passed as a list and the tool's output is kept, so a failure shows what it
    // objected to.
    const std::string said = kvtest::RunTool({"xmllint", "--noout", path}, status);
    EXPECT_EQ(status, 0) << said;
}

TEST(pmrClasses, SpreadsheetNumbersAreWrittenWithAPointUnderADecimalComma) {
    // Starts from a copy of the settings in force and changes the two separators alone, so other
    // formats are as in the rest of the tests.
    TFormatSettings comma = rtl::FormatSettings();
    comma.DecimalSeparator = ",";
    comma.ThousandSeparator = ".";
    const kvtest::ScopedFormatSettings scoped(comma);
    auto report = MakeReport({{1, "1,5"}, {2, "1.5"}, {3, "-0,25e2"}});
    report->AddCell(report->Detail, 0, "Name");
    report->Generate();
    kvtest::TempDir dir;
    const std::string path = dir.File("comma.xml");
    report->ExportXLSX(path, {});
    using P = std::pair<std::string, std::string>;
    // Under these settings "1,5" is a number and is written with a point, since the file format
    // does not follow the user's locale. In "1.5" the point is the thousands separator, so the
    // text is no number and stays a string. The third value changes its separator and keeps its
    // exponent as typed.
    EXPECT_EQ(SheetData(FileBytes(path)), (std::vector<P>{{"Number", "1.5"}, {"String", "1.5"}, {"Number", "-0.25e2"}}));
}

// --- definition helpers -------------------------------------------------------------------------

TEST(pmrClasses, SetEditorsOnlyAddAndSectionListsWrapToTheFirstNonEmpty) {
    TPaintOptions options{pntPrint};
    // Passing false does not take the option out; it merely adds nothing. A caller that wants an
    // option gone has to remove it in another way.
    pmrClasses::IncludePaintOption(options, pntPrint, false);
    EXPECT_TRUE(options.Contains(pntPrint));
    pmrClasses::IncludePaintOption(options, pntFocus, true);
    EXPECT_TRUE(options.Contains(pntFocus));

    auto report = MakeReport();
    TpmrSection* header = static_cast<TpmrSection*>(report->Sections()->Find("HeaderReport"));
    report->AddCell(header, 0, "Name");
    report->AddCell(report->Detail, 0, "Name");
    TpmrSectionList list;
    for (TpmrSection* section : report->EnumSections())
        list.Add(section);
    EXPECT_EQ(list.FirstNotEmpty(), header);
    EXPECT_EQ(list.NextNotEmpty(header), report->Detail);
    // Detail is the last section with cells, so the search runs past the end of the list and
    // begins again at its start, where it finds the header. A list without sections has nothing to
    // wrap to and gives null.
    EXPECT_EQ(list.NextNotEmpty(report->Detail), header);
    EXPECT_EQ(TpmrSectionList().FirstNotEmpty(), nullptr);
}

TEST(pmrClasses, CellRectanglesGiveRoundingToTheLastColumn) {
    auto report = MakeReport();
    report->AddCell(report->Detail, 0, "Name");
    report->AddCell(report->Detail, 0, "Amount");
    report->AddCell(report->Detail, 0, "Qty");
    auto* row = static_cast<TpmrDesignRow*>(report->Detail->DesignRows()->First());
    const TRect r{10, 0, 110, 20};
    EXPECT_EQ(row->GetCellRect(r, 0).Left, 10);
    // The rectangle is 100 pixels wide and the three columns have equal widths, so each share is
    // 33 and the first column runs from 10 to 43. The third ends at 110, the edge of the
    // rectangle, and so takes the pixel that rounding leaves over.
    EXPECT_EQ(row->GetCellRect(r, 0).Right, 43);
    EXPECT_EQ(row->GetCellRect(r, 1).Left, 43);
    EXPECT_EQ(row->GetCellRect(r, 2).Right, 110);
    // A column index past the last cell gives a rectangle of no width rather than an error.
    EXPECT_EQ(row->GetCellRect(r, 3).Right - row->GetCellRect(r, 3).Left, 0);
    // With all widths at zero the sum that the shares are divided by is zero as well. The columns
    // then come out empty instead of dividing by it.
    for (TkvrDesignCell* cell = row->First(); cell != nullptr; cell = cell->Next())
        cell->SetWidth(0);
    for (Integer col = 0; col < 3; ++col)
        EXPECT_EQ(row->GetCellRect(r, col).Right - row->GetCellRect(r, col).Left, 0) << col;
}

// --- painting -----------------------------------------------------------------------------------

namespace {

// English and Arabic (right to left) for the reports that paint in both directions.
class TPaintLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TPaintLangProvider"; }

protected:
    // Supplies the languages from a small table instead of a database or file. Ownership of each
    // language moves into the list.
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& /*vTrans*/) override {
        struct TRow {
            Cardinal ID;
            const char* Name;
            bool RightToLeft;
        };
        for (const TRow& row : {TRow{1033, "English", false}, TRow{1025, "Arabic", true}}) {
            auto lang = rtl::New<TprmLanguage>();
            lang->SetLangID(row.ID);
            lang->SetLangName(row.Name);
            lang->SetLocalName(row.Name);
            lang->SetIsRightToLeft(row.RightToLeft);
            lang->SetIsDefault(row.ID == 1033);
            vLangs.Add(std::move(lang));
        }
    }
    // The painting tests need a direction and no translated words, so there are no items to write
    // or languages to make.
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};
// Registers the class by name before main runs. The fixture asks for the provider with the same
// string, so the two spellings have to stay equal.
const TClassRegistrar<TCustomLangProvider, TPaintLangProvider> PaintLangProvider("TPaintLangProvider");

// Gives each painting test a running application and the two languages, and takes the languages
// down again afterwards so that no later test inherits them. Its helpers build a report in one of
// the directions, paint its rows to an image and look for ink.
class pmrClassesPaint : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because Qt needs an application object before text can be measured or drawn.
        tkForms::EnsureApplication();
        prmLangs::InitprmLanguages("TPaintLangProvider", prmClasses::MakeParams());
    }
    void TearDown() override { prmLangs::FinalizeLanguages(); }

    // A report of the lines with the cells Name and Amount (widths 100 each).
    static std::unique_ptr<TTestReport> Report(std::vector<TTestLine> Lines, bool RightToLeft = false) {
        auto report = MakeReport(std::move(Lines));
        // The direction is not set directly but follows from the language. LanguageChanged makes
        // the report take up the new name before cells are added.
        report->SetLangName(RightToLeft ? "Arabic" : "English");
        report->LanguageChanged();
        report->AddCell(report->Detail, 0, "Name")->SetWidth(100);
        report->AddCell(report->Detail, 0, "Amount")->SetWidth(100);
        return report;
    }
    // The report's detail rows painted 20 pixels high on a 200-pixel-wide image.
    static QImage PaintRows(TpmrCustomReport& Report, TPaintInfo Info = {}, QColor Paper = Qt::white) {
        // One strip of 20 pixels for each row. The image is filled with the paper colour, so a
        // pixel that nothing was painted on can be recognised later.
        QImage image(200, 20 * Report.Items()->Count(), QImage::Format_RGB32);
        image.fill(Paper);
        {
            // The inner block ends the painting before the image is returned; an image must not be
            // handed on while a painter is still active on it.
            TCanvas canvas(&image);
            Integer index = 0;
            for (TpmrRow* row = Report.Items()->First(); row != nullptr; row = row->Next(), ++index) {
                // The index within the list is what the alternating row colour is chosen by, so it
                // is set anew for each row.
                Info.RowIndex = index;
                const TRect r{0, 20 * index, 200, 20 * index + 20};
                row->Paint(canvas, r, r, Info);
            }
        }
        return image;
    }
    static bool HasInk(const QImage& Image, const QRect& Area, QColor Background) {
        // Silver counts as background along with the given colour, because the cell borders are
        // drawn in it and would otherwise pass for text. The corners of the area belong to it.
        for (int y = Area.top(); y <= Area.bottom(); ++y)
            for (int x = Area.left(); x <= Area.right(); ++x)
                if (Image.pixelColor(x, y) != Background && Image.pixelColor(x, y) != QColor(0xC0, 0xC0, 0xC0))
                    return true;
        return false;
    }
};

} // namespace

TEST_F(pmrClassesPaint, EvenColorPaintsOddRowsAndACellsOwnWins) {
    auto report = Report(Numbered(6));
    report->Detail->SetEvenColor(clYellow);
    auto* amount = static_cast<TpmrDesignCell*>(report->Detail->DesignRows()->First()->First()->Next());
    amount->Info().EvenColor = clAqua;
    report->Generate();
    ASSERT_EQ(report->Items()->Count(), 6);
    const QImage image = PaintRows(*report);
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const bool odd = row % 2 == 1;
        // The colour goes to rows 1, 3 and 5 counted from zero, that is the second, fourth and
        // sixth. The points lie three pixels in from the corner of each cell, away from border and
        // text. The first column takes the section's yellow, the second its own cell's colour.
        EXPECT_EQ(image.pixelColor(3, 20 * row + 3), odd ? QColor(Qt::yellow) : QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(196, 20 * row + 3), odd ? QColor(Qt::cyan) : QColor(Qt::white));
    }
}

TEST_F(pmrClassesPaint, CellFlagsGainRightToLeftReadingAndTheLineFlags) {
    auto rtl = Report(Numbered(1), true);
    ASSERT_TRUE(rtl->UseRightToLeft());
    auto* name = static_cast<TpmrDesignCell*>(rtl->Detail->DesignRows()->First()->First());
    name->Info().TextFlags = {txtCenter};
    TPaintInfo info;
    // The section is applied first and the cell second, so the cell refines what the section has
    // put into the paint information. The cell's own centring survives and the reading direction
    // and line flags are added to it.
    rtl->Detail->UpdatePaintInfo(info);
    name->UpdatePaintInfo(info, nullptr);
    EXPECT_EQ(info.TextFlags, (TTextFlags{txtCenter, txtRtlReading, txtSingleLine, txtClips, txtMiddle}));

    // With word wrap on, the cell asks for word breaking instead of a single clipped line;
    // vertical centring stays. Init has emptied the paint information and the section is not
    // applied again here, so the flags come from the cell alone.
    name->Info().TextFlags = {txtLeft};
    info.Init();
    info.Options = {pntWrapWord};
    name->UpdatePaintInfo(info, nullptr);
    EXPECT_EQ(info.TextFlags, (TTextFlags{txtLeft, txtWordBreak, txtMiddle}));

    // The section's default alignment follows the direction.
    name->Info().TextFlags = {};
    info.Init();
    rtl->Detail->UpdatePaintInfo(info);
    name->UpdatePaintInfo(info, nullptr);
    EXPECT_TRUE(info.TextFlags.Contains(txtRight));
    EXPECT_TRUE(info.TextFlags.Contains(txtRtlReading));
    auto ltr = Report(Numbered(1));
    auto* latin = static_cast<TpmrDesignCell*>(ltr->Detail->DesignRows()->First()->First());
    info.Init();
    ltr->Detail->UpdatePaintInfo(info);
    latin->UpdatePaintInfo(info, nullptr);
    EXPECT_TRUE(info.TextFlags.Contains(txtLeft));
    EXPECT_FALSE(info.TextFlags.Contains(txtRtlReading));
}

TEST_F(pmrClassesPaint, PrintingLeavesWhitePaperUnpainted) {
    auto report = Report(Numbered(1));
    report->Generate();
    // The paper is a colour no part of the report uses, so it shows whether the background was
    // painted over.
    const QColor paper(250, 240, 200);
    TPaintInfo info;
    info.Options = {pntPrint};
    EXPECT_EQ(PaintRows(*report, info, paper).pixelColor(50, 3), paper);
    // Without the print option the same row paints its white background over the paper, as is
    // needed on a screen.
    EXPECT_EQ(PaintRows(*report, {}, paper).pixelColor(50, 3), QColor(Qt::white));
    report->Detail->SetBackColor(clLime);
    // A background other than white is painted when printing too. The colour is set after Generate
    // and still takes effect, because it is read while painting. Lime is the full green that Qt
    // calls green.
    EXPECT_EQ(PaintRows(*report, info, paper).pixelColor(50, 3), QColor(Qt::green));
}

TEST_F(pmrClassesPaint, ABarcodeCellOfATitlesSectionShowsText) {
    auto report = Report(Numbered(1));
    auto* titles = static_cast<TpmrSection*>(report->Sections()->Find("DetailTitles"));
    ASSERT_NE(titles, nullptr);
    TpmrDesignCell* title = report->AddCell(titles, 0, "Name");
    title->SetWidth(200);
    title->Info().Title = "Customer";
    title->Info().AddTitle = true;
    title->Info().BarType = bcCode128B;
    auto* name = static_cast<TpmrDesignCell*>(report->Detail->DesignRows()->First()->First());
    name->Info().BarType = bcCode128B;
    name->SetWidth(200);
    report->Generate();
    TpmrRow* header = report->HeaderItems()->FindBySection(titles);
    // The titles row may lie in the header list or among the detail rows, so both are searched
    // before the test gives up.
    if (header == nullptr) header = report->Items()->FindBySection(titles);
    ASSERT_NE(header, nullptr);
    TpmrRow* detail = report->Items()->FindBySection(report->Detail);
    ASSERT_NE(detail, nullptr);

    // Bars fill the cell's height; text leaves the top and bottom rows empty.
    const auto paint = [](TpmrRow* Row) {
        QImage image(200, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas canvas(&image);
        Row->Paint(canvas, {0, 0, 200, 60}, {0, 0, 200, 60}, TPaintInfo{});
        // Painting has to end before the image is returned. The canvas is still alive at that
        // point, since locals are destroyed after the return value is made, so the painter is
        // released by hand.
        canvas.ReleasePainter();
        return image;
    };
    const auto darkColumns = [](const QImage& Image, int Y) {
        int dark = 0;
        // Counts the dark pixels on one horizontal line. Bars give many of them at any height,
        // whereas text has them only around its middle.
        for (int x = 0; x < Image.width(); ++x)
            dark += Image.pixelColor(x, Y).lightness() < 60;
        return dark;
    };
    const QImage text = paint(header);
    const QImage bars = paint(detail);
    // Saves the pictures for inspection when the variable names a folder. The result of the test
    // does not depend on it.
    if (const char* folder = std::getenv("PMR_PAINT_PNG_DIR")) {
        text.save(QString::fromStdString(std::string(folder) + "/barcode-title.png"));
        bars.save(QString::fromStdString(std::string(folder) + "/barcode-detail.png"));
    }
    EXPECT_EQ(darkColumns(text, 8), 0);
    EXPECT_GT(darkColumns(bars, 8), 20);
    EXPECT_GT(darkColumns(text, 30), 0);
    kvtest::ExpectNotBlank(text, "the title cell");
    kvtest::ExpectNotBlank(bars, "the barcode");
    EXPECT_FALSE(report->UseRightToLeft()) << "an English report reads left to right";
    // What the cells hold as they draw it: the title's caption, and the text
    // the barcode encodes.
    TkvrCell* titleCell = header->FindCell(title);
    ASSERT_NE(titleCell, nullptr);
    kvtest::ExpectShownText(QString::fromStdString(titleCell->DisplayText()), "the title cell");
    EXPECT_NE(titleCell->DisplayText().find("Customer"), std::string::npos);
    TkvrCell* barCell = detail->FindCell(name);
    ASSERT_NE(barCell, nullptr);
    EXPECT_EQ(barCell->DisplayText(), "Item 1") << "the text the barcode encodes";
}

// An EAN cell whose data carries a wrong check digit shows why in the cell;
// the rows around it paint their symbols, a short code with its digit computed.
TEST_F(pmrClassesPaint, AnEanCellRefusingItsDataShowsTheReason) {
    // The three codes share their first twelve digits. Weighted 1 and 3 in turn these add up to 20
    // + 3 x 23 = 89, and 1 more makes a multiple of 10, so the check digit is 1. The first code
    // leaves it to be computed, the second ends in a wrong 2 and the third is right.
    auto report = Report({{1, "400638133393"}, {2, "4006381333932"}, {3, "4006381333931"}});
    auto* name = static_cast<TpmrDesignCell*>(report->Detail->DesignRows()->First()->First());
    name->Info().BarType = bcEAN_13;
    name->Info().BarWidth = 10;
    name->SetWidth(200);
    report->Generate();
    ASSERT_EQ(report->Items()->Count(), 3);
    QImage image(200, 180, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        Integer index = 0;
        for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next(), ++index) {
            const TRect r{0, 60 * index, 200, 60 * index + 60};
            // A refused code must not raise out of Paint, or one bad record would stop the whole
            // page.
            EXPECT_NO_THROW(row->Paint(canvas, r, r, TPaintInfo{})) << index;
        }
    }
    if (const char* folder = std::getenv("PMR_PAINT_PNG_DIR"))
        image.save(QString::fromStdString(std::string(folder) + "/ean-refused.png"));
    // Bars run from the top of the symbol to its bottom; text does not.
    const auto darkColumns = [&image](int Y) {
        int dark = 0;
        for (int x = 0; x < image.width(); ++x)
            dark += image.pixelColor(x, Y).lightness() < 60;
        return dark;
    };
    const auto inked = [&image](int Top) {
        int dark = 0;
        // Looks at the inside of one 60-pixel row, two pixels in from its edges.
        for (int y = Top + 2; y < Top + 58; ++y)
            for (int x = 2; x < 198; ++x)
                dark += image.pixelColor(x, y).lightness() < 60;
        return dark;
    };
    EXPECT_GT(darkColumns(10), 20);
    EXPECT_EQ(darkColumns(10), darkColumns(130)) << "the same symbol";
    EXPECT_GT(inked(60), 0) << "the reason is shown";
    // Five pixels below the top of the second row bars would already give many dark columns, so a
    // low count shows that the reason stands there in place of a symbol.
    EXPECT_LT(darkColumns(65), 20);
    kvtest::ExpectNotBlank(image, "the EAN cells");
    EXPECT_FALSE(report->UseRightToLeft());
    // The codes the symbols encode, as the cells hold them.
    EXPECT_EQ(report->Items()->First()->FindCell(name)->DisplayText(), "400638133393");
    EXPECT_EQ(report->Items()->Last()->FindCell(name)->DisplayText(), "4006381333931");
}

TEST_F(pmrClassesPaint, NeighboursShareTheirBorderLine) {
    auto report = Report(Numbered(1));
    report->Generate();
    const QImage image = PaintRows(*report);
    const QColor silver(0xC0, 0xC0, 0xC0);
    EXPECT_EQ(image.pixelColor(99, 10), silver);  // the first cell's right edge ...
    EXPECT_NE(image.pixelColor(100, 10), silver); // ... is the second cell's left one
    EXPECT_EQ(image.pixelColor(199, 10), silver);
    EXPECT_EQ(image.pixelColor(0, 10), silver);
    EXPECT_EQ(image.pixelColor(50, 19), silver);
    EXPECT_NE(image.pixelColor(50, 18), silver);

    // Right to left, the second cell lies left and reaches one pixel right,
    // onto the first cell's left edge.
    auto rtl = Report(Numbered(1), true);
    rtl->Generate();
    const QImage mirrored = PaintRows(*rtl);
    EXPECT_EQ(mirrored.pixelColor(100, 10), silver);
    EXPECT_NE(mirrored.pixelColor(99, 10), silver);
    EXPECT_EQ(mirrored.pixelColor(199, 10), silver);
}

// A record whose row data says "StrikeOut" is crossed out by a red line
// through its middle; the others are not, nor are the rows of a report none
// of whose records set members (which are not asked).
TEST_F(pmrClassesPaint, AStruckOutRecordIsCrossedOutInRed) {
    const QColor red(255, 0, 0);
    // A row counts as crossed out only if the line in its middle is red over the full width of the
    // image, across the border between the cells too.
    const auto crossed = [&](const QImage& Image, int Row) {
        for (int x = 0; x < Image.width(); ++x)
            if (Image.pixelColor(x, 20 * Row + 10) != red) return false;
        return true;
    };
    std::vector<TTestLine> lines = Numbered(3);
    lines[1].StrikeOut = true;
    auto report = Report(lines);
    report->Generate();
    ASSERT_EQ(report->Items()->Count(), 3);
    const QImage image = PaintRows(*report);
    EXPECT_FALSE(crossed(image, 0));
    EXPECT_TRUE(crossed(image, 1));
    EXPECT_FALSE(crossed(image, 2));

    auto plain = Report(Numbered(3));
    plain->Generate();
    const QImage none = PaintRows(*plain);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(crossed(none, row));
        // A single red pixel would be enough to fail here, so even a line that does not reach the
        // edges is noticed.
        EXPECT_FALSE(none.pixelColor(50, 20 * row + 10) == red);
    }
}

TEST_F(pmrClassesPaint, ZeroKeepsTheFontColourBetweenPositiveAndNegative) {
    std::vector<TTestLine> lines = Numbered(3);
    lines[0].Amount = Currency(5);
    lines[1].Amount = Currency();
    lines[2].Amount = Currency(-5);
    auto report = Report(lines);
    report->Detail->SetFontColor(clBlue);
    auto* amount = static_cast<TpmrDesignCell*>(report->Detail->DesignRows()->First()->First()->Next());
    amount->Info().PositiveColor = clGreen;
    amount->Info().NegativeColor = clRed;
    report->Generate();
    // In the order of the amounts 5, 0 and -5. Zero is neither positive nor negative and keeps the
    // section's blue.
    const TColor expected[] = {clGreen, clBlue, clRed};
    Integer index = 0;
    for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next(), ++index) {
        SCOPED_TRACE(index);
        TPaintInfo info;
        // The section comes first, since it puts in the font colour that the cell then replaces or
        // leaves according to the sign of its value.
        report->Detail->UpdatePaintInfo(info);
        amount->UpdatePaintInfo(info, row->FindCell(amount));
        EXPECT_EQ(info.FontColor, expected[index]);
    }
}

TEST_F(pmrClassesPaint, RowHeights) {
    auto report = Report(Numbered(1));
    report->Generate();
    QImage image(10, 10, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TpmrRows rows;
    // A row on its own, with no section and no cells, still has a height, so it takes up space on
    // a page.
    EXPECT_EQ(rows.Add()->MaxHeight(canvas, {0, 0, 200, 0}, 96, {}), 18);
    TpmrRow* row = report->Items()->First();
    // Neither section nor cell has a height set at this point, so it follows from the text and
    // must exceed the bare height of the font.
    const Integer text = row->MaxHeight(canvas, {0, 0, 200, 0}, 96, {});
    EXPECT_GT(text, canvas.TextHeight("Ay"));
    report->Detail->SetRowHeight(33);
    EXPECT_EQ(row->MaxHeight(canvas, {0, 0, 200, 0}, 96, {}), 33);
    // Zero withdraws the section's fixed height, so that the next check sees the height set on the
    // cell.
    report->Detail->SetRowHeight(0);
    static_cast<TpmrDesignCell*>(report->Detail->DesignRows()->First()->First())->Info().Height = 41;
    EXPECT_EQ(row->MaxHeight(canvas, {0, 0, 200, 0}, 96, {}), 41);
}

TEST_F(pmrClassesPaint, TheLargestStoredSizesReadWithinTheirBoundsAndPaint) {
    const std::string text = "TTestReport {\n"
                             "  PaperWidth = 2147483647;\n  PaperHeight = -2147483648;\n"
                             "  MarginLeft = 2147483647;\n  MarginTop = -2147483648;\n"
                             "  NumberColumns = 2147483647;\n  SpaceColumns = -2147483648;\n"
                             "  Copies = 2147483647;\n"
                             "  Sections = {\n    Section:Detail {\n"
                             "      FontSize = 2147483647;\n      RowHeight = 2147483647;\n"
                             "      DesignRows = {\n        TpmrDesignRow {\n          DesignCells = {\n"
                             "            TpmrTextLayout:Name {\n              Name = 'Name';\n"
                             "              Width = 2147483647;\n              Height = 2147483647;\n"
                             "              FontSize = 2147483647;\n            }\n"
                             "            TpmrCurrencyLayout:Amount {\n              Name = 'Amount';\n"
                             "              Width = 2147483647;\n              Height = -2147483648;\n"
                             "              FontSize = -2147483648;\n              BarType = bcCode128B;\n"
                             "              BarWidth = 2147483647;\n            }\n"
                             "            TpmrTextLayout:Name {\n              Name = 'Name';\n"
                             "              Width = -2147483648;\n              BarType = bcEAN_13;\n"
                             "              BarWidth = -2147483648;\n            }\n"
                             "          }\n        }\n      }\n    }\n  }\n}\n";
    std::vector<TTestLine> lines = Numbered(3);
    // Amounts near the range's edges, whose column total still fits.
    lines[1].Amount = Currency::FromRaw(std::numeric_limits<Int64>::max() / 4);
    lines[2].Amount = Currency::FromRaw(std::numeric_limits<Int64>::min() / 4);
    auto report = Reloaded(text, lines);
    auto* row = static_cast<TpmrDesignRow*>(report->Detail->DesignRows()->First());
    ASSERT_NE(row, nullptr);
    auto* name = static_cast<TpmrDesignCell*>(row->First());
    auto* amount = name->Next();
    auto* code = amount->Next();
    ASSERT_NE(code, nullptr);
    struct TCase {
        const char* Name;
        Integer Value;
        Integer Expected;
    };
    // Values above a bound are brought down to it and most of those below rise to the lowest
    // allowed: 0 for heights, fonts and margins, 1 for bars and paper. A negative width is treated
    // differently and becomes the usual 1000, so the row adds up to two widest cells plus 1000.
    const TCase cases[] = {
        {"widest cell", name->Width(), TkvrDesignCell::MaxWidth},
        {"negative width", code->Width(), 1000},
        {"row of widths", row->SumWidth(), 2 * TkvrDesignCell::MaxWidth + 1000},
        {"highest cell", name->GetHeight(), pmrClasses::MaxRowHeight},
        {"negative height", amount->GetHeight(), 0},
        {"largest font", name->GetFontSize(), pmrClasses::MaxFontSize},
        {"negative font", amount->GetFontSize(), 0},
        {"section font", report->Detail->FontSize(), pmrClasses::MaxFontSize},
        {"section row height", report->Detail->RowHeight(), pmrClasses::MaxRowHeight},
        {"widest bar", amount->GetBarWidth(), pmrClasses::MaxBarWidth},
        {"negative bar", code->GetBarWidth(), 1},
        {"paper width", report->PrintInfo().PaperWidth, pmrClasses::MaxPaperSize},
        {"paper height", report->PrintInfo().PaperHeight, 1},
        {"left margin", report->PrintInfo().MarginLeft, pmrClasses::MaxPaperSize},
        {"top margin", report->PrintInfo().MarginTop, 0},
        {"columns", report->PrintInfo().NumberColumns, pmrClasses::MaxColumns},
        {"column space", report->PrintInfo().SpaceColumns, 0},
        {"copies", report->PrintInfo().Copies, pmrClasses::MaxCopies},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Value, c.Expected);
    }

    report->Generate();
    ASSERT_EQ(report->Items()->Count(), 3);
    QImage scratch(10, 10, QImage::Format_RGB32);
    TCanvas measure(&scratch);
    TPaintInfo info;
    info.Options = {pntPrint};
    info.PixelsPerInch = 96;
    TpmrRow* first = report->Items()->First();
    EXPECT_EQ(first->MaxHeight(measure, {0, 0, 200, 0}, 96, info), pmrClasses::MaxRowHeight);
    // The section's height hides the cells' heights, so it is taken away to show that the highest
    // cell leads to the same bound.
    report->Detail->SetRowHeight(0);
    EXPECT_EQ(first->MaxHeight(measure, {0, 0, 200, 0}, 96, info), pmrClasses::MaxRowHeight) << "the highest cell";
    // The shares of the row: the cells split 200 pixels as their widths say.
    EXPECT_EQ(row->GetCellRect({0, 0, 200, 20}, 0), (TRect{0, 0, 99, 20}));
    EXPECT_EQ(row->GetCellRect({0, 0, 200, 20}, 2), (TRect{198, 0, 200, 20}));
    // Painted on paper at the largest font and bar widths: no sum or product
    // leaves 32 bits (the sanitized tree stops at the first that does).
    const QImage image = PaintRows(*report, info);
    EXPECT_EQ(image.height(), 60);

    // A row of more cells than its widths can add in 32 bits ends at the largest Integer.
    for (Integer i = 0; i < 2200; ++i)
        report->AddCell(report->Detail, 0, "Name")->SetWidth(std::numeric_limits<Integer>::max());
    // The cells are added to the design after generation, so just the sum and the rectangles are
    // concerned. The sum stops at the largest Integer instead of wrapping to a negative number,
    // and the call that follows runs the share calculation for a column far to the right.
    EXPECT_EQ(row->SumWidth(), std::numeric_limits<Integer>::max());
    (void)row->GetCellRect({0, 0, 200, 20}, 2201);
}

TEST_F(pmrClassesPaint, ArabicAndLatinRowsInBothDirections) {
    // One line is Arabic and one Latin, so each direction has to draw both scripts, including the
    // one that runs against it.
    const std::vector<TTestLine> lines{
        {1, "\u0641\u0627\u062A\u0648\u0631\u0629 \u0645\u0628\u064A\u0639\u0627\u062A", Currency(1250)},
        {2, "Invoice 2026-12", Currency(-75)}};
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        auto report = Report(lines, rtl);
        report->Detail->SetEvenColor(tkGraphics::RGB(0xEE, 0xF4, 0xFF));
        report->Generate();
        const QImage image = PaintRows(*report);
        if (const char* folder = std::getenv("PMR_PAINT_PNG_DIR"))
            image.save(QString::fromStdString(std::string(folder) + (rtl ? "/rows-rtl.png" : "/rows-ltr.png")));
        // The name column is on the left left to right, on the right right to left.
        const QRect nameSide = rtl ? QRect(102, 2, 96, 16) : QRect(2, 2, 96, 16);
        const QRect amountSide = rtl ? QRect(2, 2, 96, 16) : QRect(102, 2, 96, 16);
        EXPECT_TRUE(HasInk(image, nameSide, Qt::white));
        EXPECT_TRUE(HasInk(image, amountSide, Qt::white));
        EXPECT_TRUE(HasInk(image, nameSide.translated(0, 20), QColor(0xFF, 0xF4, 0xEE)));
        kvtest::ExpectNotBlank(image, "the rows");
        EXPECT_EQ(report->UseRightToLeft(), rtl);
        // Each row's name as its cell draws it.
        auto* name = static_cast<TpmrDesignCell*>(report->Detail->DesignRows()->First()->First());
        ASSERT_EQ(report->Items()->Count(), 2);
        // The cells hold the names in the order in which they were typed, whatever the direction;
        // turning them round is left to the painting.
        EXPECT_EQ(report->Items()->First()->FindCell(name)->DisplayText(), lines[0].Name);
        EXPECT_EQ(report->Items()->Last()->FindCell(name)->DisplayText(), lines[1].Name);
    }
}
