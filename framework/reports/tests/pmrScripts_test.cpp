/*
 * Checks how Lua code attached to a report is assembled, what it can reach while rows are made,
 * and when it is stopped. Most tests build a small report, attach code as Details, Start or
 * Finish, generate it, and then read the rows, the engine's globals or the new log lines. Details
 * code runs for each row, Start code before the rows and Finish code after them. Errors inside a
 * script go to the log and not to the caller, so the log is often the evidence. Settings, options
 * and log are shared by the whole process; guards reset the first two, and a mark counts log lines
 * from its creation on.
 */
#include "framework/reports/pmrScripts.h"

#include "framework/reports/tests/pmrTestReport.h"

#include "framework/engines/prmEngines.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

// Restores the process's script settings after a test changed them.
class TSettingsGuard {
public:
    // The guard has to be created before the first change, because it saves whatever the settings
    // hold at that moment.
    TSettingsGuard() : FSaved(pmrScripts::Settings()) {}
    // The destructor also runs when a failed ASSERT returns early or an exception leaves the test,
    // so a tiny budget cannot leak into later tests.
    ~TSettingsGuard() { pmrScripts::Settings() = FSaved; }
    TSettingsGuard(const TSettingsGuard&) = delete;
    TSettingsGuard& operator=(const TSettingsGuard&) = delete;

private:
    TpmrScriptSettings FSaved;
};

// The log lines written since the mark (no sink is installed in the tests).
class TLogMark {
public:
    // Just the number of pending lines is kept. Lines accumulate over all tests in the process, so
    // each test needs its own mark, made before the action it watches.
    TLogMark() : FStart(prmClasses::Log()->PendingLines().size()) {}
    std::vector<std::string> Lines() const {
        std::vector<std::string> all = prmClasses::Log()->PendingLines();
        // Should the pending list have become shorter than the mark, min keeps the start iterator
        // within the list and the result is empty.
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(FStart, all.size())), all.end()};
    }
    // Counts lines, not occurrences: a line that holds the text twice counts once.
    Integer Count(std::string_view Text) const {
        const std::vector<std::string> lines = Lines();
        return static_cast<Integer>(
            std::count_if(lines.begin(), lines.end(), [Text](const std::string& L) { return L.find(Text) != L.npos; }));
    }

private:
    size_t FStart;
};

// Sets the budget options for one test and empties them afterwards.
class TOptionsGuard {
public:
    // An empty option counts as no stored value, so the settings apply again for later tests. Set
    // does not register this cleanup; a test has to keep an instance of the guard alive.
    ~TOptionsGuard() {
        for (std::string_view name : {pmrScripts::InstructionBudgetOption, pmrScripts::TimeBudgetOption,
                                      pmrScripts::ReportTimeBudgetOption, pmrScripts::MemoryCapOption})
            Set(name, "");
    }
    static void Set(std::string_view Name, const std::string& Value) {
        prmEngines::OptionManager()->Option(std::string(Name))->SetValue(Value);
    }
};

// Lines 1..4 with quantities 1, 0, 3, 0 and a report showing Name and Qty with code.
std::unique_ptr<TTestReport> ScriptReport(const std::string& Details, const std::string& Finish = {},
                                          const std::string& Start = {}) {
    std::vector<TTestLine> lines = {{1, "Dates", Currency(10), 1},
                                    {2, "تمر سكري", Currency(20), 0},
                                    {3, "Figs", Currency(30), 3},
                                    {4, "Olives", Currency(40), 0}};
    auto report = MakeReport(lines);
    report->AddCell(report->Detail, 0, "Name");
    report->AddCell(report->Detail, 0, "Qty");
    report->AddCell(report->Detail, 0, "Amount");
    // The handler captures the plain pointer because the unique_ptr is moved to the caller on
    // return. The report itself stays where it is, so the pointer is valid for as long as the
    // report lives.
    TTestReport* self = report.get();
    report->Layout("Qty")->SetOnRequest([self](TkvrCell* Cell) { Cell->SetAsInteger(self->Current().Qty); });
    report->SetCodeActive(true);
    // Empty text adds no item at all, so a report can also be tested without one of its three code
    // items.
    if (!Details.empty()) report->Codes()->Add("Details", Details);
    if (!Finish.empty()) report->Codes()->Add("Finish", Finish);
    if (!Start.empty()) report->Codes()->Add("Start", Start);
    return report;
}

// Reads the first cell of each row, which is Name in the reports built above, in list order. A
// comparison with the result thus shows dropped, changed and reordered rows alike.
std::vector<std::string> Names(const TpmrCustomReport& Report) {
    std::vector<std::string> names;
    for (TkvrRow* row = Report.Items()->First(); row != nullptr; row = row->Next())
        names.push_back(row->First()->DisplayText());
    return names;
}

// The result is null when the report has no engine, since a dynamic_cast of a null pointer gives
// null; tests assert on it before they use it.
TLuaCallback* Engine(const TpmrCustomReport& Report) {
    return dynamic_cast<TLuaCallback*>(Report.Lua());
}

} // namespace

TEST(pmrScripts, InactiveCodeNeverLoadsTheLibrary) {
    TSettingsGuard guard;
    // Any attempt to load this path fails, so a report that finishes with its four rows proves
    // that no load was tried.
    pmrScripts::Settings().LibraryName = "/nonexistent/liblua5.4.so.0";
    auto report = ScriptReport("Accept = false");
    report->SetCodeActive(false);
    report->Generate();
    EXPECT_EQ(report->Items()->Count(), 4);
    EXPECT_EQ(report->Lua(), nullptr);
    // With the code active the missing file is named.
    report->SetCodeActive(true);
    report->Clear();
    try {
        report->Generate();
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_STREQ(E.what(), "Lua library \"/nonexistent/liblua5.4.so.0\" not found");
    }
}

TEST(pmrScripts, AFileThatIsNoLibraryFailsToLoad) {
    TSettingsGuard guard;
    // This file exists, which separates the error expected here from the "not found" of a missing
    // path.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "pmrScripts_not_a_library.so";
    // The unnamed stream is destroyed at the end of this statement, so the text is written and the
    // file closed before the loader opens it.
    std::ofstream(file) << "not a shared object";
    pmrScripts::Settings().LibraryName = file.string();
    auto report = ScriptReport("Accept = false");
    try {
        report->Generate();
        // ADD_FAILURE records the failure and goes on, where FAIL would return, so the temporary
        // file is removed in either case.
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(std::string(E.what()), "Failed to load Lua library \"" + file.string() + "\"");
    }
    std::filesystem::remove(file);
}

TEST(pmrScripts, ScriptTextJoinsTheItemsWithCarriageReturns) {
    TpmrCodeCollection codes;
    codes.Add("Start", "n = 0");
    codes.Add("Details", "n = n + 1\rSkip()");
    // The order in the collection does not matter: Start was added first, yet the loop function
    // made from Details comes first. Each line ends in a carriage return, which Lua accepts as a
    // line break, and the one inside the Details code stays as it is. Finish has no code, so no
    // function is written for it.
    EXPECT_EQ(pmrScripts::BuildScript(codes), "abs=math.abs\r"
                                              "function loop()\rn = n + 1\rSkip()\rend\r"
                                              "function start()\rn = 0\rend\r");
    // The missing item is added empty, as the design then keeps it.
    ASSERT_NE(codes.Find("Finish"), nullptr);
    EXPECT_EQ(codes.Count(), 3);
    // The item was added as "Finish" and is found as "finish", so the lookup ignores case.
    EXPECT_TRUE(codes.Find("finish")->Code().empty());
}

TEST(pmrScripts, DetailCodeRefusesAndChangesRows) {
    struct TCase {
        const char* Details;
        std::vector<std::string> Names;
    };
    // Accept = false and Skip() both drop the current row. Writes through Row and Cells change the
    // cell at once: with Qty + 5 the rows get 6, 5, 8 and 5, and just the third passes 6 and is
    // skipped. A cell name that does not exist reads as nil and raises no error, and so does the
    // total of the text cell Name.
    const TCase cases[] = {
        {"Accept = false", {}},
        {"if Row.Qty == 0 then Skip() end", {"Dates", "Figs"}},
        {"if Row.ID % 2 == 0 then Accept = false end", {"Dates", "Figs"}},
        {"Row.Name = Row.Name .. '/' .. Row.Qty", {"Dates/1", "تمر سكري/0", "Figs/3", "Olives/0"}},
        {"if Row.Name == 'تمر سكري' then Skip() end", {"Dates", "Figs", "Olives"}},
        {"if Row.NoSuchCell == nil then Row.Name = 'nil' end", {"nil", "nil", "nil", "nil"}},
        {"Row.Name = tostring(Data.Qty) .. ':' .. tostring(Total.Name)", {"1:nil", "0:nil", "3:nil", "0:nil"}},
        {"Cells.Qty = Row.Qty + 5 if Cells.Qty > 6 then Skip() end", {"Dates", "تمر سكري", "Olives"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Details);
        auto report = ScriptReport(c.Details);
        report->Generate();
        EXPECT_EQ(Names(*report), c.Names);
    }
}

TEST(pmrScripts, TotalReadsTheRunningTotalOfTheCell) {
    // The amounts are 10, 20, 30 and 40. A row's own amount is not yet in the total its code
    // reads, so the third row sees 10 + 20 = 30 and the first sees 0.
    auto report = ScriptReport("Row.Name = string.format('%.4f', Total.Amount)");
    report->Generate();
    // Each row's cell counts before the next row is made.
    EXPECT_EQ(Names(*report), (std::vector<std::string>{"0.0000", "10.0000", "30.0000", "60.0000"}));
}

TEST(pmrScripts, ColorMixesTheRowColourAndSelectedMarksIt) {
    auto report = ScriptReport("if Row.Qty > 0 then Color = Red Selected = true end");
    report->Generate();
    // The expected colour is worked out with MixColor itself, so the test fixes the arguments the
    // report must pass and not the mixing formula.
    const TColor mixed = prmGraphics::MixColor(clNone, 255, 35);
    for (TpmrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        // Quantities 1 and 3 take the colour and the mark; the two rows with 0 must keep clNone
        // and stay unselected, so nothing carries over from the row before.
        const bool counted = row->FindCell("Qty")->AsInteger() > 0;
        EXPECT_EQ(row->Color(), counted ? mixed : clNone);
        EXPECT_EQ(row->Selected(), counted);
    }
}

TEST(pmrScripts, SortIsRefusedWhileGeneratingAndSortsInFinish) {
    TLogMark log;
    // Start code runs before there are rows to sort, so the call is refused with one log line and
    // the rows keep the order of the lines.
    auto early = ScriptReport("", "", "Sort('Name')");
    early->Generate();
    EXPECT_EQ(log.Count("***** "), 1);
    EXPECT_EQ(log.Count("You can't use Sort before report finished *****"), 1);
    EXPECT_EQ(Names(*early), (std::vector<std::string>{"Dates", "تمر سكري", "Figs", "Olives"}));

    auto late = ScriptReport("", "SortDown('Qty')");
    late->Generate();
    EXPECT_EQ(Names(*late).front(), "Figs");
    // Access by index has to follow the new order as well, not just the walk from First through
    // Next.
    EXPECT_EQ(late->GetRows(0)->FindCell("Name")->DisplayText(), "Figs");
    auto up = ScriptReport("", "Sort('Name')");
    up->Generate();
    EXPECT_EQ(Names(*up), (std::vector<std::string>{"Dates", "Figs", "Olives", "تمر سكري"}));
}

TEST(pmrScripts, GroupByRefusesCellsOfTwoSections) {
    TLogMark log;
    // One line with two sub-lines: alias A lies in the header section and B in the detail section,
    // so grouping one by the other must be refused. The message names the second cell.
    std::vector<TTestLine> lines = {{1, "North", {}, 0, {{11, "a", Currency(1), 1}, {12, "b", Currency(2), 2}}}};
    auto report = MakeReport(lines, true);
    report->AddCell(report->Header, 0, "Name")->SetAlias("A");
    report->AddCell(report->Detail, 0, "Qty")->SetAlias("B");
    report->SetCodeActive(true);
    report->Codes()->Add("Finish", "GroupBy('A', 'B')");
    report->Generate();
    EXPECT_EQ(log.Count("Cells not belong to same section: B *****"), 1);
    // The same report is used again with new code. The second message can appear because each
    // Generate builds its script from the current items.
    report->Codes()->GetFound("Finish")->SetCode("GroupBy('A', 'Nowhere')");
    report->Clear();
    report->Generate();
    EXPECT_EQ(log.Count("Cell not found: Nowhere *****"), 1);
}

TEST(pmrScripts, ARunTimeErrorSparesTheLaterRows) {
    TLogMark log;
    // The two parts are joined by a carriage return and form one function body. On row 2 the error
    // ends that call, and the row stays. On row 3 the Skip still works, which shows that the
    // script was not switched off.
    auto report = ScriptReport("if Row.ID == 2 then error('row two is bad') end\rif Row.ID == 3 then Skip() end");
    report->Generate();
    EXPECT_EQ(Names(*report), (std::vector<std::string>{"Dates", "تمر سكري", "Olives"}));
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(log.Count("row two is bad"), 1);
    const auto line = std::find_if(lines.begin(), lines.end(), [](const auto& L) { return L.find("bad") != L.npos; });
    // rfind with position 0 looks for a match at the very start and nowhere else, so this is a
    // test for the prefix.
    EXPECT_EQ(line->rfind("***** ", 0), 0u);
    EXPECT_TRUE(line->ends_with(" *****"));
    ASSERT_NE(Engine(*report), nullptr);
    // An error in one row's call does not set this flag. It is set when a budget or the memory cap
    // stops the script for good, as the runaway tests below check.
    EXPECT_FALSE(Engine(*report)->HasError());
}

TEST(pmrScripts, ASyntaxErrorRunsTheReportWithoutScript) {
    TLogMark log;
    // The code is refused as a whole before any row is made, so there is no engine afterwards and
    // all four rows are kept. The fault is logged once, not once a row.
    auto report = ScriptReport("Accept = = false");
    report->Generate();
    EXPECT_EQ(report->Items()->Count(), 4);
    EXPECT_EQ(report->Lua(), nullptr);
    EXPECT_EQ(log.Count("***** "), 1);
}

TEST(pmrScripts, PrintWritesOneLogLine) {
    TLogMark log;
    // The arguments are turned to text as tostring would do it and joined with tabs, as Lua's own
    // print does, but end up in the log.
    auto report = ScriptReport("", "", "print('start', 1.5, nil, true)");
    report->Generate();
    EXPECT_EQ(log.Count("start\t1.5\tnil\ttrue"), 1);
}

TEST(pmrScripts, RowAnswersNilOutsideLoop) {
    // The three functions share one set of globals: loop leaves its last Row.Name in seen and
    // finish copies it, so lastSeen tells whether loop had a row while finish had none.
    auto report = ScriptReport("seen = Row.Name", "finishName = Row.Name finishID = Row.ID lastSeen = seen",
                               "startName = Row.Name startTotal = Total.Amount");
    report->Generate();
    TLuaCallback* engine = Engine(*report);
    ASSERT_NE(engine, nullptr);
    // The value -1 stands for nil here and 1 for a true value. Row and Total must read as nil
    // outside loop, without an error.
    EXPECT_EQ(engine->GlobalTruth("startName"), -1);
    EXPECT_EQ(engine->GlobalTruth("startTotal"), -1);
    EXPECT_EQ(engine->GlobalTruth("finishName"), -1);
    EXPECT_EQ(engine->GlobalTruth("finishID"), -1);
    EXPECT_EQ(engine->GlobalTruth("lastSeen"), 1);
}

TEST(pmrScripts, TheSandboxLeavesOutFilesCommandsAndBinaryChunks) {
    // Each entry must come out true. The texts that start with \27Lua carry the mark of a
    // precompiled chunk, for which load has to return nil and a message with the word "binary".
    // The reader that returns nil at once gives an empty chunk; it must load as text even though
    // mode 'b' was asked for. The last entry makes sure that harmless library functions are still
    // there.
    const char* const absent[] = {"os == nil",
                                  "io == nil",
                                  "package == nil",
                                  "require == nil",
                                  "dofile == nil",
                                  "loadfile == nil",
                                  "debug == nil",
                                  "string.dump == nil",
                                  "coroutine == nil",
                                  "load('return 1 + 1')() == 2",
                                  "load('\\27Lua\\84\\0') == nil",
                                  "select(2, load('\\27Lua\\84\\0')):find('binary') ~= nil",
                                  "load(function() return nil end, 'x', 'b') ~= nil",
                                  "utf8.len('سلام') == 4 and math.abs(-2) == 2 and table.concat({1, 2}) == '12'"};
    TpmrLuaEngine engine;
    engine.Open();
    for (const char* expression : absent) {
        SCOPED_TRACE(expression);
        // The expression is stored in a global, since the engine is asked for globals and not for
        // results. LoadText compiles and RunLoaded runs, so both must return 0 before ok has a
        // meaning.
        ASSERT_EQ(engine.LoadText(std::string("ok = ") + expression), 0);
        ASSERT_EQ(engine.RunLoaded(), 0) << engine.LastError();
        EXPECT_EQ(engine.GlobalTruth("ok"), 1);
    }
    // A precompiled chunk handed to the engine itself is refused too.
    EXPECT_NE(engine.LoadText(std::string("\x1bLua\x54\x00", 6)), 0);
    EXPECT_NE(engine.LastError().find("binary"), std::string::npos);
}

TEST(pmrScripts, RunawayScriptsStopAtTheBudgetAndTheCap) {
    TSettingsGuard guard;
    pmrScripts::Settings().InstructionBudget = 2'000'000;
    pmrScripts::Settings().MemoryCap = 4u * 1024u * 1024u;
    struct TCase {
        const char* Details;
        const char* Logged;
    };
    // The pcall case makes sure a script cannot catch the stop and carry on with its outer loop.
    // In the doubling case the string would have 2^22 = 4,194,304 letters, the whole cap, after 22
    // rounds, so memory runs out long before the instruction budget.
    const TCase cases[] = {
        {"while true do end", "instruction budget"},
        {"while true do pcall(function() while true do end end) end", "instruction budget"},
        {"local s = 'x' while true do s = s .. s end", "not enough memory"},
        {"local t = {} for i = 1, 1e9 do t[i] = i end", "not enough memory"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Details);
        TLogMark log;
        auto report = ScriptReport(c.Details);
        report->Generate();
        // The script stops once and is off for the other rows; the report finishes.
        EXPECT_EQ(report->Items()->Count(), 4);
        EXPECT_EQ(log.Count(c.Logged), 1);
        ASSERT_NE(Engine(*report), nullptr);
        EXPECT_TRUE(Engine(*report)->HasError());
        // The cap bounds what the script holds at any time, so even after the failed allocation
        // the reading may not lie above it.
        EXPECT_LE(Engine(*report)->MemoryUsed(), pmrScripts::Settings().MemoryCap);
    }
}

// The row globals are set before each call: through a trap they would raise
// outside protected mode and end the process.
TEST(pmrScripts, MetatablesOnTheGlobalsNeverRunOutsideTheScript) {
    TLogMark log;
    auto report = ScriptReport("if Row.Qty == 0 then Skip() end", "",
                               "setmetatable(_G, {__index = function() error('read trap') end,"
                               " __newindex = function() error('write trap') end})");
    report->Generate();
    // The metamethods answer just for names the global table lacks. Rows 2 and 4 are still
    // dropped, so loop reached Row and Skip and no trap got in the way of the report's own access.
    EXPECT_EQ(Names(*report), (std::vector<std::string>{"Dates", "Figs"}));
    // A finalizer would run unbudgeted when the collector or the closing state calls it.
    auto finalizer = ScriptReport("", "", "setmetatable({}, {__gc = function() while true do end end})");
    finalizer->Generate();
    // The refusal comes from setmetatable itself, as an ordinary logged script error, and the
    // report still delivers its four rows.
    EXPECT_EQ(log.Count("finalizers are not allowed"), 1);
    EXPECT_EQ(finalizer->Items()->Count(), 4);
}

TEST(pmrScripts, EachGenerationGetsAFreshEngine) {
    auto report = ScriptReport("count = (count or 0) + 1");
    report->Generate();
    TLuaCallback* first = Engine(*report);
    ASSERT_NE(first, nullptr);
    report->RefillReport();
    // The engine has to be fetched again, because the pointer taken before belongs to the earlier
    // generation and must not be used after the refill.
    ASSERT_NE(Engine(*report), nullptr);
    double count = 0;
    ASSERT_TRUE(Engine(*report)->GlobalNumber("count", count));
    // Four rows count to 4. A state kept from the first generation would have counted on to 8.
    EXPECT_EQ(count, 4);
}

TEST(pmrScripts, BudgetsComeFromTheOptionsStore) {
    TSettingsGuard guard;
    TOptionsGuard options;
    // A copy made before any option is set; it holds the values that must come back whenever an
    // option gives no usable number.
    const TpmrScriptSettings built = pmrScripts::Settings();
    for (std::string_view name : {pmrScripts::InstructionBudgetOption, pmrScripts::TimeBudgetOption,
                                  pmrScripts::ReportTimeBudgetOption, pmrScripts::MemoryCapOption}) {
        TprmCustomOption* option = prmEngines::OptionManager()->Option(std::string(name));
        EXPECT_EQ(option->Group(), pmrScripts::OptionsGroup) << "registered, so the options file reaches it";
        EXPECT_TRUE(option->Internal());
    }
    struct TCase {
        const char* Text;
        bool Taken;
    };
    // A text is taken when it is a whole number above zero, with spaces around it allowed. Zero,
    // negative numbers and trailing letters are refused, and so is 9223372036854775808, which is
    // one more than a signed 64-bit integer can hold.
    const TCase cases[] = {{"", false},
                           {"250000", true},
                           {" 250000 ", true},
                           {"0", false},
                           {"-5", false},
                           {"12x", false},
                           {"9223372036854775808", false},
                           {"abc", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TLogMark log;
        TOptionsGuard::Set(pmrScripts::InstructionBudgetOption, c.Text);
        TOptionsGuard::Set(pmrScripts::TimeBudgetOption, c.Text);
        TOptionsGuard::Set(pmrScripts::ReportTimeBudgetOption, c.Text);
        TOptionsGuard::Set(pmrScripts::MemoryCapOption, c.Text);
        const TpmrScriptSettings stored = pmrScripts::StoredSettings();
        EXPECT_EQ(stored.InstructionBudget, c.Taken ? 250000 : built.InstructionBudget);
        EXPECT_EQ(stored.TimeBudgetMs, c.Taken ? 250000 : built.TimeBudgetMs);
        EXPECT_EQ(stored.ReportTimeBudgetMs, c.Taken ? 250000 : built.ReportTimeBudgetMs);
        EXPECT_EQ(stored.MemoryCap, c.Taken ? 250000u : built.MemoryCap);
        // An empty text means that nothing is stored and falls back in silence. Any other refused
        // text falls back too, but has to be logged, once for the option.
        const bool wrong = !c.Taken && *c.Text != 0;
        EXPECT_EQ(log.Count("Cannot read option \"ScriptMemoryCap\""), wrong ? 1 : 0);
    }
}

TEST(pmrScripts, StoredBudgetStopsARunawayScript) {
    TSettingsGuard guard;
    TOptionsGuard options;
    // The loop cannot end by itself, so a finished report means that a budget cut it short. The
    // option's 100,000 lies far below the 1,000,000,000 in the settings.
    pmrScripts::Settings().InstructionBudget = 1'000'000'000;
    TOptionsGuard::Set(pmrScripts::InstructionBudgetOption, "100000");
    TLogMark log;
    auto report = ScriptReport("while true do end");
    report->Generate();
    EXPECT_EQ(report->Items()->Count(), 4);
    EXPECT_EQ(log.Count("instruction budget"), 1);
}

// The pattern functions run in C, where the instruction hook never looks.
TEST(pmrScripts, APatternThatBacktracksStopsAtTheBudget) {
    TSettingsGuard guard;
    struct TCase {
        const char* Details;
    };
    // With no b in the text, '.-.-.-.-b' tries each start with each split among four lazy items,
    // about 2.8 billion combinations for 200 letters. The pcall case must not catch the stop, and
    // in the gsub loop each call ends but their steps add up. The last three cases copy nothing
    // and need hardly any memory, yet their counts of 1e18 and 1e15 would keep a C loop busy, so
    // repetitions and moves have to be counted as well.
    const TCase cases[] = {
        {"local r = ('a'):rep(200):find('.-.-.-.-b')"},
        {"local r = ('a'):rep(4000):find('.-.-.-.-b')"},
        {"local r = string.match(('a'):rep(4000), '(.-)(.-)(.-)(.-)b')"},
        {"local r = ('a'):rep(4000):gsub('.-.-.-.-b', 'x')"},
        {"for w in ('a'):rep(4000):gmatch('.-.-.-.-b') do end"},
        {"local r = ('a'):rep(3000):find(('a*'):rep(8) .. 'b')"},
        {"local r = ('('):rep(10000):find('%b()')"},
        {"while true do pcall(string.find, ('a'):rep(4000), '.-.-.-.-b') end"},
        {"local s = ('a'):rep(1e6) while true do s:gsub('', '') end"},
        {"local n = 0 while true do n = n + #(''):rep(1e18) end"},
        {"local t = table.move({}, 1, 1e15, 1, {})"},
        {"local t = table.move({}, 0, 1e15, 1)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Details);
        TLogMark log;
        const auto started = std::chrono::steady_clock::now();
        auto report = ScriptReport(c.Details);
        report->Generate();
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(report->Items()->Count(), 4);
        // The whole line is compared, so the stop inside a library function must read the same for
        // each case, and it may be logged once although there are four rows.
        EXPECT_EQ(log.Count("***** the script ran past its instruction budget *****"), 1);
        ASSERT_NE(Engine(*report), nullptr);
        EXPECT_TRUE(Engine(*report)->HasError());
        // Only a sanity bound: the call's time budget is 10 s.
        EXPECT_LT(seconds, pmrScripts::Settings().TimeBudgetMs / 1000);
    }
    // With steps to spare the clock stops it: the same per-call message as a Lua loop gets.
    pmrScripts::Settings().InstructionBudget = std::numeric_limits<Int64>::max();
    pmrScripts::Settings().TimeBudgetMs = 300;
    TLogMark log;
    auto report = ScriptReport("local r = ('a'):rep(4000):find('.-.-.-.-b')");
    report->Generate();
    EXPECT_EQ(report->Items()->Count(), 4);
    // The words "its time budget" mean the limit of a single call; the limit for all calls of a
    // report has a message of its own.
    EXPECT_EQ(log.Count("***** the script ran past its time budget *****"), 1);
}

// Counting the steps of these functions must not change what they answer, so results, captures and
// error texts are compared with those of the standard library, including the odd cases.
TEST(pmrScripts, PatternFunctionsAnswerAsTheLibraryDoes) {
    struct TCase {
        const char* Expression;
        const char* Answer;
    };
    // Most expressions keep just the first result; table.concat or select is used where others
    // matter. A failed find gives an empty list and so an empty text. Find of '' in 'abc' succeeds
    // at 4, one past the end, with end 3, but not at 10. The moves of about 5000 items overlap
    // their source by two places: upwards t[1027] must be 1025, downwards t[1025] must be 1027.
    // Copying in the wrong direction would overwrite items before they are read.
    const TCase cases[] = {
        {"table.concat({('hello world'):find('o w')}, ',')", "5,7"},
        {"table.concat({('hello world'):find('l+')}, ',')", "3,4"},
        {"table.concat({('a.b'):find('.', 1, true)}, ',')", "2,2"},
        {"table.concat({('abc'):find('b', -1)}, ',')", ""},
        {"table.concat({('abc'):find('', 10)}, ',')", ""},
        {"table.concat({('abc'):find('', 4)}, ',')", "4,3"},
        {"table.concat({('key = value'):find('(%w+)%s*=%s*(%w+)')}, ',')", "1,11,key,value"},
        {"table.concat({('  x'):find('^%s*()')}, ',')", "1,2,3"},
        {"tostring(('abc'):find('^b'))", "nil"},
        {"('THE (quick) fox'):match('%((%a+)%)')", "quick"},
        {"('2024-12-31'):match('^(%d+)-(%d+)-(%d+)$')", "2024"},
        {"select(3, ('2024-12-31'):match('^(%d+)-(%d+)-(%d+)$'))", "31"},
        {"('f(a(b)c)d'):match('%b()')", "(a(b)c)"},
        {"('THE quick'):match('%f[%a]%a+', 4)", "quick"},
        {"('abcabc'):match('(a)(b)c%1%2')", "a"},
        {"('x = [[y]]'):match('%[(=*)%[(.-)%]%1%]', 1)", ""},
        {"('aaa'):match('a-b')", "nil"},
        {"('aaab'):match('a-b')", "aaab"},
        {"('[x]'):match('[%]]')", "]"},
        {"('a-z'):match('[a%-z]+')", "a-z"},
        {"('Q9'):match('[^%d]')", "Q"},
        {"tostring(('abc'):match('()b()'))", "2"},
        {"('تمر سكري'):match('^(%S+)')", "تمر"},
        {"(('hello world'):gsub('o', '0'))", "hell0 w0rld"},
        {"select(2, ('hello world'):gsub('o', '0'))", "2"},
        {"(('hello world'):gsub('(%w+)', '<%1>'))", "<hello> <world>"},
        {"(('hello'):gsub('', '-'))", "-h-e-l-l-o-"},
        {"(('abc'):gsub('%w', '%0%0', 2))", "aabbc"},
        {"(('abc'):gsub('%w', '%%'))", "%%%"},
        {"(('$a $b'):gsub('%$(%w+)', {a = 'one', b = false}))", "one $b"},
        {"(('1 2 3'):gsub('%d', function(d) return d * 2 end))", "2 4 6"},
        {"(('x y'):gsub('()(%w)', '%1%2'))", "1x 3y"},
        {"(('  trim  '):gsub('^%s+', ''))", "trim  "},
        {"(('abc'):gsub('b*', '-'))", "-a-c-"},
        {"(function() local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end"
         " return table.concat(t, ';') end)()",
         "a1;b2"},
        {"(function() local n = 0 for w in ('one two  three'):gmatch('%a+') do n = n + 1 end return n end)()", "3"},
        {"(function() local t = {} for w in ('abc'):gmatch('', 2) do t[#t + 1] = 'x' end return #t end)()", "3"},
        {"(function() local t = {} for a, b in ('ab'):gmatch('()(.)') do t[#t + 1] = a .. b end"
         " return table.concat(t) end)()",
         "1a2b"},
        {"select(2, pcall(string.find, 'a', '%'))", "malformed pattern (ends with '%')"},
        {"select(2, pcall(string.find, 'a', '[a'))", "malformed pattern (missing ']')"},
        {"select(2, pcall(string.match, 'a', '(a'))", "unfinished capture"},
        {"select(2, pcall(string.match, 'a', 'a)'))", "invalid pattern capture"},
        {"select(2, pcall(string.match, 'aa', '(a)%2'))", "invalid capture index %2"},
        {"select(2, pcall(string.gsub, 'a', 'a', '%2'))", "invalid capture index %2"},
        {"select(2, pcall(string.gsub, 'a', 'a', '%x'))", "invalid use of '%' in replacement string"},
        {"select(2, pcall(string.gsub, 'a', 'a', function() return {} end))", "invalid replacement value (a table)"},
        {"select(2, pcall(string.match, ('a'):rep(40), ('(a)'):rep(33)))", "too many captures"},
        {"select(2, pcall(string.find, 'a', '%f'))", "missing '[' after '%f' in pattern"},
        {"select(2, pcall(string.find, 'a', '%b'))", "malformed pattern (missing arguments to '%b')"},
        {"select(2, pcall(string.match, ('a'):rep(300), ('a?'):rep(300)))", "pattern too complex"},
        {"tostring(select(2, pcall(string.gsub, 'a', 'a', true))):find('string/function/table', 1, true) ~= nil",
         "true"},
        {"tostring(select(2, pcall(string.find))):find('bad argument #1', 1, true) ~= nil", "true"},
        {"('ab'):rep(3, ',') .. '|' .. (''):rep(5) .. '|' .. (''):rep(3, '-') .. '|' .. ('x'):rep(0)", "ab,ab,ab||--|"},
        {"tostring(select(2, pcall(string.rep, '', 'many'))):find('number expected', 1, true) ~= nil", "true"},
        {"table.concat(table.move({1, 2, 3, 4, 5}, 2, 4, 1), ',')", "2,3,4,4,5"},
        {"table.concat(table.move({1, 2, 3}, 1, 3, 3), ',')", "1,2,1,2,3"},
        {"(function() local t = {} for i = 1, 5000 do t[i] = i end table.move(t, 1, 5000, 3)"
         " return table.concat({t[1], t[2], t[3], t[1027], t[5002], #t}, ',') end)()",
         "1,2,1,1025,5000,5002"},
        {"(function() local t = {} for i = 1, 5000 do t[i] = i end table.move(t, 3, 5000, 1)"
         " return table.concat({t[1], t[1025], t[4998], t[4999], t[5000]}, ',') end)()",
         "3,1027,5000,4999,5000"},
        {"(function() local t = {} for i = 1, 3000 do t[i] = i end local u = table.move(t, 1, 3000, 2, {})"
         " return table.concat({tostring(u[1]), u[2], u[3001], #t}, ',') end)()",
         "nil,1,3000,3000"},
        {"tostring(select(2, pcall(table.move, 1, 1, 5000, 1))):find('table expected', 1, true) ~= nil", "true"},
        {"tostring(select(2, pcall(table.move, {}, -1, math.maxinteger, 1))):find('too many', 1, true) ~= nil", "true"},
    };
    // One engine runs all the cases in turn, so errors caught by pcall must leave it usable for
    // the next one.
    TpmrLuaEngine engine;
    engine.Open();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expression);
        TLogMark log;
        // The answer is read from the log, where print writes it. The equals sign in front keeps
        // an empty answer apart from no output, and tostring drops extra results.
        ASSERT_EQ(engine.LoadText(std::string("print('=' .. tostring(") + c.Expression + "))"), 0)
            << engine.LastError();
        ASSERT_EQ(engine.RunLoaded(), 0) << engine.LastError();
        ASSERT_EQ(log.Lines(), std::vector<std::string>{std::string("=") + c.Answer});
    }
    EXPECT_FALSE(engine.HasError());
}

// Each row's call stays under the instruction budget; together they pass the report's time budget.
TEST(pmrScripts, TheReportsTimeBudgetStopsScriptsThatEachStayUnderTheirOwn) {
    TSettingsGuard guard;
    // Read before the lines below change the settings, so this sees the value that the process
    // started with.
    EXPECT_EQ(pmrScripts::Settings().ReportTimeBudgetMs, 60'000) << "the built-in value";
    pmrScripts::Settings().InstructionBudget = 3'000'000;
    pmrScripts::Settings().ReportTimeBudgetMs = 150;
    TLogMark log;
    // Some 2,900,000 instructions a row: under the budget of a call, 150 ms for the calls together.
    auto report = ScriptReport("local n = 0 for i = 1, 960000 do n = n + i end\r"
                               "rows = (rows or 0) + 1 if rows % 2 == 0 then Skip() end");
    // 400 rows at about 2,900,000 instructions make over a billion together, which the test counts
    // on taking longer than 150 ms. They replace the four lines that ScriptReport put in.
    std::vector<TTestLine> lines;
    for (Int64 id = 1; id <= 400; ++id)
        lines.push_back({id, "Line " + std::to_string(id), Currency(id), 1});
    report->Lines = lines;
    const auto started = std::chrono::steady_clock::now();
    report->Generate();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(log.Count("***** the script ran past the report's time budget *****"), 1);
    // No line may name the instruction budget; otherwise a single call was stopped and the time of
    // the calls together was not tested.
    EXPECT_EQ(log.Count("instruction budget"), 0);
    ASSERT_NE(Engine(*report), nullptr);
    EXPECT_TRUE(Engine(*report)->HasError());
    double rows = 0;
    ASSERT_TRUE(Engine(*report)->GlobalNumber("rows", rows));
    // rows goes up after the inner loop, so it counts calls that got that far. At least one must
    // have done so, and fewer than 400 shows that the script was stopped on the way.
    EXPECT_GE(rows, 1);
    // Skip drops every second row, so a script that ran to the end would leave exactly 200 rows.
    // The check on more than 200 below therefore proves that rows after the stop were kept.
    EXPECT_LT(rows, 400);
    // The rows after the stop are all kept: the report finishes without the script.
    EXPECT_GT(report->Items()->Count(), 200);
    EXPECT_LT(seconds, 60);

    // Many short calls the hook never looks at add up too.
    pmrScripts::Settings().ReportTimeBudgetMs = 1;
    TLogMark shortCalls;
    // Each call spends its time inside one library function that builds 100,000 letters and runs
    // few Lua instructions, so its time has to be added up apart from the instruction count.
    auto quick = ScriptReport("local s = ('x'):rep(100000) n = (n or 0) + #s");
    std::vector<TTestLine> many;
    for (Int64 id = 1; id <= 2000; ++id)
        many.push_back({id, "Line", Currency(id), 1});
    quick->Lines = many;
    quick->Generate();
    EXPECT_EQ(shortCalls.Count("the report's time budget"), 1);
    // This code never skips a row, so all 2000 must be there, whether made before or after the
    // stop.
    EXPECT_EQ(quick->Items()->Count(), 2000);
}

TEST(pmrScripts, WhatScriptsWriteIntoCellsCountsTowardTheCap) {
    TSettingsGuard guard;
    pmrScripts::Settings().MemoryCap = 4u * 1024u * 1024u;
    TLogMark log;
    // Each text is small for the script's memory; kept in 2,000 rows they pass the cap.
    auto report = ScriptReport("Row.Name = ('x'):rep(10000) .. Row.ID");
    // The cell texts would come to 2000 * 10,000 = 20 million bytes, against a cap of 4,194,304.
    // About 419 such texts fill it, so the stop must fall well before the last row.
    std::vector<TTestLine> lines;
    for (Int64 id = 1; id <= 2000; ++id)
        lines.push_back({id, "Line", Currency(id), 1});
    report->Lines = lines;
    report->Generate();
    EXPECT_EQ(report->Items()->Count(), 2000);
    // The write that passes the cap stops it, or the script's next allocation
    // does, whichever comes first once the cells hold most of the cap.
    EXPECT_EQ(log.Count("not enough memory"), 1);
    ASSERT_NE(Engine(*report), nullptr);
    EXPECT_TRUE(Engine(*report)->HasError());
    EXPECT_GT(Engine(*report)->CellTextHeld(), pmrScripts::Settings().MemoryCap / 2);
    // Script memory and the text held in cells share the one cap, so their sum is what may not
    // pass it.
    EXPECT_LE(Engine(*report)->MemoryUsed() + Engine(*report)->CellTextHeld(), pmrScripts::Settings().MemoryCap);
    size_t written = 0;
    // A written name has 10,000 letters and the row's ID, so it is longer than 10,000. Rows made
    // after the stop keep the short "Line" and are not counted.
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        if (row->First()->DisplayText().size() > 10000) ++written;
    // More than half the cap in cells means some 200 written rows, so 100 is a loose lower bound.
    // Fewer than 2000 shows that the writing did stop.
    EXPECT_GT(written, 100u);
    EXPECT_LT(written, 2000u);

    // A text made short again gives its bytes back.
    TLogMark same;
    // Each row first writes 4 + 3000 = 3004 letters and then cuts the name back to 4. If the
    // longer text stayed on the account, 2000 rows would add up to about 6 million bytes and pass
    // the cap; with the bytes given back, about 8000 remain.
    auto renamed = ScriptReport("Row.Name = ('y'):rep(#Row.Name + 3000) Row.Name = Row.Name:sub(1, 4)");
    renamed->Lines = lines;
    renamed->Generate();
    EXPECT_EQ(same.Count("not enough memory"), 0);
    ASSERT_NE(Engine(*renamed), nullptr);
    EXPECT_FALSE(Engine(*renamed)->HasError());
}
