// The administration reports under a logged-in administrator of a firm
// database: the rows each report selects with its parameters, the texts its
// cells show, the typed texts reaching the statement only as bound values,
// and the users tree walking the session's users.
#include "core/admin/vqdbaReports.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSession.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvDON.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// The leak suppressions of this test program (fontconfig's patterns) are in vqdbaReports_test.cpp.

namespace {

using vqetest::Exec;
using vqetest::TFirmDatabase;

using TRow = std::map<std::string, std::string>;

// The kinds of activities in Arabic.
class TAdminLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TAdminLangProvider"; }

protected:
    // Supplies one language and the two words that the activities test compares: the kinds of its
    // Muniments row and its Elements row. The expected cell texts there repeat these Arabic words,
    // so a word changed here has to change there too.
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override {
        auto lang = rtl::New<TprmLanguage>();
        lang->SetLangID(1025);
        lang->SetLangName("Arabic");
        lang->SetLangCode("ar");
        // The raw pointer is taken before the move below leaves lang null. AddTrans needs it
        // afterwards to tie each word to this language.
        TprmLanguage* arabic = lang.get();
        vLangs.Add(std::move(lang));
        vTrans.AddTrans(arabic, "general", "Muniments", "المستندات", 0);
        vTrans.AddTrans(arabic, "general", "Elements", "العناصر", 0);
    }
    // The words live in the code above, so there is nothing to write back and no language to make.
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};
// A namespace-scope object, so the class is registered before main runs. InitprmLanguages in the
// activities test asks for the provider by this same text.
TClassRegistrar<TCustomLangProvider, TAdminLangProvider> adminLangProvider("TAdminLangProvider");

// The users of the tests: a category with two members, and a user of no category.
constexpr Integer sCategory = 2000000001;
// SetUp's insert spells these ids out again as literals, so a number changed here must change
// there as well.
constexpr Integer sSalma = 2000000002;
constexpr Integer sKhalid = 2000000003;
constexpr Integer sOmar = 2000000004;
// Sessions of the tests (64-bit ids).
constexpr Int64 sSalmaDay1a = 9007199254740993;
// The ids start at 2^53 + 1. A double cannot hold 9007199254740993 and rounds it to
// 9007199254740992, so an id that passes through a floating type on its way to a cell or a
// condition fails the comparisons.
constexpr Int64 sSalmaDay1b = 9007199254740994;
constexpr Int64 sSalmaDay2 = 9007199254740995;
constexpr Int64 sSalmaAuto = 9007199254740996;
constexpr Int64 sOmarDay1 = 9007199254740997;

// Gives each test its own firm database with users, sessions and idle times, and a logged-in
// administrator session on top of it. Tests add the rows they need through Admin, run reports with
// Run<T>, and compare the cell texts it returns.
class vqdbaReportsAdminTest : public ::testing::Test {
protected:
    // The order matters: the database must exist before the rows go in, and the rows go in before
    // the session connects at the end.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        // Two users carry the category's id in UsrCategory and one carries 0. The users tree test
        // depends on this split: the category lists three names, while the user outside it lists
        // one.
        Exec(*Admin, "insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrCategory\", "
                     "\"UsrIsCategory\") values "
                     "(2000000001, 'المحاسبون', 'accountants', 0, true), "
                     "(2000000002, 'سلمى العتيبي', 'salma', 2000000001, false), "
                     "(2000000003, 'خالد الشمري', 'khalid', 2000000001, false), "
                     "(2000000004, 'عمر القحطاني', 'omar', 0, false)");
        // Log-ins of two days (action 1) and one automatic run (action 2).
        Exec(*Admin, "insert into \"Sessions\" (\"SesID\", \"SesUser\", \"SesAction\", \"SesIsAuto\", \"SesNote\", "
                     "\"SesInDate\", \"SesOutDate\", \"SesDate\", \"SesAddress\", \"SesPeriod\") values "
                     "(9007199254740993, 2000000002, 1, false, 'صباحي', '2025-03-10 08:00', '2025-03-10 12:00', "
                     "'2025-03-10', '10.0.0.7', 14400), "
                     "(9007199254740994, 2000000002, 1, false, 'مسائي', '2025-03-10 16:30', '2025-03-10 18:00', "
                     "'2025-03-10', '10.0.0.7', 5400), "
                     "(9007199254740995, 2000000002, 1, false, '', '2025-03-11 09:00', null, '2025-03-11', "
                     "'10.0.0.8', 0), "
                     "(9007199254740996, 2000000002, 2, true, 'تلقائي', '2025-03-11 01:00', null, '2025-03-11', "
                     "'10.0.0.8', 0), "
                     "(9007199254740997, 2000000004, 1, false, '', '2025-03-10 10:00', null, '2025-03-10', "
                     "'10.0.0.9', 0)");
        // For Salma's two log-ins of 10 March these give 600 + 300 + 60 = 960 seconds in 3
        // entries. The 3600 seconds belong to the automatic run of the 11th, so they reveal a
        // daily report that counts that run by mistake.
        Exec(*Admin, "insert into \"IdleTimes\" (\"IdltSession\", \"IdltFromDate\", \"IdltToDate\", \"IdltPeriod\", "
                     "\"IdltAddress\") values "
                     "(9007199254740993, '2025-03-10 09:00', '2025-03-10 09:10', 600, '10.0.0.7'), "
                     "(9007199254740993, '2025-03-10 10:00', '2025-03-10 10:05', 300, '10.0.0.7'), "
                     "(9007199254740994, '2025-03-10 17:00', '2025-03-10 17:01', 60, '10.0.0.7'), "
                     "(9007199254740996, '2025-03-11 02:00', '2025-03-11 03:00', 3600, '10.0.0.8')");
        // The session object has to be in the core's list before vqeSession() is asked for it. The
        // assertion that follows ends SetUp on null, ahead of the dereference in Connect.
        prmEngines::Core()->Sessions()->Add(prmEngines::SessionClass<TvqeSession>());
        ASSERT_NE(vqeSession(), nullptr);
        ASSERT_TRUE(vqeSession()->Connect(vqetest::AdministratorParams(Firm)));
    }
    // The sessions, seeds and caches are reached through process-wide accessors and would
    // otherwise carry over into the next test. The seeds must go for a second reason: their
    // procedures capture this fixture, which is destroyed right after TearDown.
    void TearDown() override {
        prmEngines::Core()->Sessions()->Clear();
        for (TSeedItem* seed : Seeds)
            (void)prmEngines::SeedList()->Remove(seed);
        prmEngines::prmCaches()->Clear();
    }

    // The report's detail rows with the text of each named layout's cell.
    template <typename T>
    std::vector<TRow> Run(const std::vector<std::string>& vLayouts, std::shared_ptr<IMiscParams> vParams = nullptr,
                          std::unique_ptr<T>* vKeep = nullptr) {
        // A null vParams is replaced by an empty parameter set, so a call without parameters runs
        // the report with no condition given.
        auto report = rtl::New<T>(vParams ? vParams : prmClasses::MakeParams());
        report->Prepare();
        // The detail section gets one design row, and every requested layout puts its cell there.
        // This happens after Prepare, which makes the section and the layouts available, and
        // before Generate, which fills rows from the design.
        auto* rows = static_cast<TpmrDesignRows*>(report->Detail()->DesignRows());
        rows->Add();
        for (const std::string& name : vLayouts) {
            // An unknown layout name is reported without ending the run, and the null check keeps
            // the loop going. The cell is then missing from every row, so a later at() with that
            // name throws.
            TkvrLayout* layout = report->Groups()->FindLayout(name);
            EXPECT_NE(layout, nullptr) << name;
            if (layout != nullptr) layout->CreateDesignCell(rows->First(), true);
        }
        // The rows are read only after this call. The design cells created above decide which
        // cells each generated row has.
        report->Generate();
        std::vector<TRow> result;
        for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
            // Items holds the rows of all sections in one chain, so rows outside the detail
            // section are passed over and do not disturb the counts the tests make.
            if (row->Section() != report->Detail()) continue;
            TRow& line = result.emplace_back();
            for (const std::string& name : vLayouts)
                if (TkvrCell* cell = static_cast<TpmrRow*>(row)->FindCell(name)) line[name] = cell->AsString();
        }
        // Rows and cells belong to the report. A caller that wants to look at them after the texts
        // are collected passes vKeep and becomes the owner; otherwise the report is destroyed on
        // return, while the result keeps its own strings.
        if (vKeep != nullptr) *vKeep = std::move(report);
        return result;
    }
    // Builds the parameter set from name and value pairs. The value's type is the caller's choice
    // and matters: ids go in as Integer or Int64, days as TDateTime.
    static std::shared_ptr<IMiscParams> Params(std::initializer_list<std::pair<const char*, TValue>> vValues) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (const auto& [name, value] : vValues)
            params->AddValue(name, value);
        return params;
    }
    // Takes one cell text from each row and keeps the row order, so comparing the result also
    // checks the report's order unless the test sorts it. A row without that cell makes at() throw
    // std::out_of_range, which fails the test.
    static std::vector<std::string> Column(const std::vector<TRow>& vRows, const std::string& vName) {
        std::vector<std::string> values;
        for (const TRow& row : vRows)
            values.push_back(row.at(vName));
        return values;
    }
    // Registers a seed whose procedure does no more than note in Runs that it was started and with
    // which ID. Tests use it both for its caption, shown in place of a name, and to see what a row
    // opens.
    TSeedItem* AddSeed(const std::string& vName, const std::string& vCaption) {
        TSeedItem* seed = TSeedItem::Create<TProcSeed>(
            prmEngines::SeedList(), vName, [this](TSeedItem* Seed, const std::shared_ptr<IMiscParams>& vParams) {
                // The ID is read as a 64-bit number because references in these tests go beyond
                // the 32-bit range.
                Runs.emplace_back(Seed->Name(), prmClasses::ParamAsInt64(vParams->ItemOfName("ID")));
            });
        seed->SetCaption(vCaption);
        // Remembered so that TearDown can take the seed out of the shared list.
        Seeds.push_back(seed);
        return seed;
    }

    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    // Pointers to seeds registered in the shared list; TearDown removes them from it by these
    // pointers.
    std::vector<TSeedItem*> Seeds;
    // Seed name and ID for each start of a seed's procedure, in the order of the starts.
    std::vector<std::pair<std::string, Int64>> Runs;
};

// ---- the users' database actions ------------------------------------------------------------

TEST_F(vqdbaReportsAdminTest, DatabaseActionsWithEveryKindClearedShowEveryActionAsWithEveryKindChecked) {
    // Six rows are database actions, one of each kind, and the seventh is a report view. The
    // seventh has to stay out of the actions report yet count in the application log, which is why
    // that report gives 7 at the end.
    Exec(*Admin, "insert into \"AppLogs\" (\"AplgGuid\", \"AplgName\", \"AplgText\", \"AplgRefID\", \"AplgSession\", "
                 "\"AplgCreateDate\", \"AplgAddress\") values "
                 "('DBAction', 'AccountsCard', 'Open', 9007199254740993, 9007199254740993, '2025-03-10 08:01', 'a'), "
                 "('DBAction', 'AccountsCard', 'Load', 9007199254740993, 9007199254740993, '2025-03-10 08:02', 'a'), "
                 "('DBAction', 'AccountsCard', 'Post', 9007199254740993, 9007199254740993, '2025-03-10 08:03', 'a'), "
                 "('DBAction', 'BillsCard', 'Delete', 12, 9007199254740993, '2025-03-10 08:04', 'a'), "
                 "('DBAction', 'BillsCard', 'Info', 12, 9007199254740994, '2025-03-10 16:31', 'a'), "
                 "('DBAction', 'BillsCard', 'Error', 12, 9007199254740997, '2025-03-10 10:01', 'a'), "
                 "('ViewReport', 'repUsers', 'pmrBrowserViewer', 0, 9007199254740997, '2025-03-10 10:02', 'a')");
    AddSeed("AccountsCard", "بطاقة الحسابات");
    // The position in this array is the position in the flag lists below: index 0 is DBOpen and
    // index 5 is DBError.
    const char* kinds[] = {"DBOpen", "DBLoad", "DBPost", "DBDelete", "DBInfo", "DBError"};
    // Passes as many kind parameters as there are flags. An empty list therefore leaves all six
    // absent, which is a different input from six false values even though the expected rows are
    // the same.
    const auto run = [&](std::vector<bool> vFlags) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        // Indexing a std::vector<bool> yields a proxy object, so the flag is turned into a plain
        // bool before TValue::From deduces its type.
        for (size_t i = 0; i < vFlags.size(); ++i)
            params->AddValue(kinds[i], TValue::From(bool(vFlags[i])));
        return Column(Run<TrepDBActions>({"AplgText", "AplgName", "SesUser"}, params), "AplgText");
    };
    // The order is by time, not by insertion: Error was logged at 10:01 and Info at 16:31,
    // although Info is inserted first. The flag order in kinds differs as well, with Info ahead of
    // Error.
    const std::vector<std::string> every{"Open", "Load", "Post", "Delete", "Error", "Info"};
    EXPECT_EQ(run({}), every) << "no kind given reads as every kind checked";
    EXPECT_EQ(run({true, true, true, true, true, true}), every);
    EXPECT_EQ(run({false, false, false, false, false, false}), every);
    // The flags at positions 2 and 3 are set, so DBPost and DBDelete select the Post and Delete
    // rows.
    EXPECT_EQ(run({false, false, true, true, false, false}), (std::vector<std::string>{"Post", "Delete"}));
    EXPECT_EQ(run({true, false, false, false, false, true}), (std::vector<std::string>{"Open", "Error"}));

    // The seed's caption for a name a seed has, the name otherwise; the user's name.
    const std::vector<TRow> rows = Run<TrepDBActions>({"AplgName", "SesUser", "AplgRefID"});
    // Ends the test on a wrong count, since the lines below index up to row 4.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].at("AplgName"), "بطاقة الحسابات");
    EXPECT_EQ(rows[0].at("SesUser"), "سلمى العتيبي");
    // The reference is 2^53 + 1, so its last digit shows that the cell's text did not come through
    // a double.
    EXPECT_EQ(rows[0].at("AplgRefID"), "9007199254740993");
    // Only AccountsCard has a seed here, so BillsCard is shown as the bare name.
    EXPECT_EQ(rows[3].at("AplgName"), "BillsCard");
    // Row 4 in time order is the Error of 10:01. It was logged in session 9007199254740997, which
    // belongs to Omar.
    EXPECT_EQ(rows[4].at("SesUser"), "عمر القحطاني");

    // The user and the reference narrow the rows.
    EXPECT_EQ(Column(Run<TrepDBActions>({"AplgText"}, Params({{"User", TValue::From(sOmar)}})), "AplgText"),
              std::vector<std::string>{"Error"});
    // Three rows carry this reference and the other actions carry 12 or belong to another kind.
    // The value must be given as Int64 to reach the condition whole.
    EXPECT_EQ(Column(Run<TrepDBActions>({"AplgText"}, Params({{"RefID", TValue::From(Int64(9007199254740993))}})),
                     "AplgText"),
              (std::vector<std::string>{"Open", "Load", "Post"}));
    // The application log shows every row, the report view among them.
    EXPECT_EQ(Run<TrepAppLogs>({"AplgText"}).size(), 7u);
}

// ---- daily user activity --------------------------------------------------------------------

TEST_F(vqdbaReportsAdminTest, DailyActivityCountsTheLogInsOfEachUserAndDayWithTheirIdleTimes) {
    // The first two layouts identify a user's day and the others are its totals, so one result row
    // stands for one user on one day.
    const std::vector<std::string> layouts{"SesUser", "SesDate", "SesMinDate", "SesCount", "IdltPeriod", "IdltCount"};
    std::vector<TRow> rows =
        Run<TrepUserIdleItems>(layouts, Params({{"FromDate", TValue::From(TDateTime(rtl::EncodeDate(2025, 3, 1)))},
                                                {"ToDate", TValue::From(TDateTime(rtl::EncodeDate(2025, 3, 31)))}}));
    // Rows are put in user and day order here, so the test does not depend on the order the report
    // gives. In UTF-8 bytes Salma's name sorts before Omar's, which fixes the order of the
    // expected days below.
    std::sort(rows.begin(), rows.end(), [](const TRow& A, const TRow& B) {
        return A.at("SesUser") + A.at("SesDate") < B.at("SesUser") + B.at("SesDate");
    });
    ASSERT_EQ(rows.size(), 3u) << "the automatic run (action 2) is not counted";
    struct TDay {
        const char* User;
        const char* Count;
        const char* Period;
        const char* Idle;
    };
    // Traced from SetUp: Salma on the 10th has 2 log-ins with 600 + 300 + 60 = 960 idle seconds in
    // 3 entries. Salma on the 11th has 1 log-in and no idle time, because the 3600 seconds sit on
    // the automatic run. Omar has 1 log-in on the 10th and no idle entries.
    const TDay days[] = {
        {"سلمى العتيبي", "2", "960", "3"}, {"سلمى العتيبي", "1", "0", "0"}, {"عمر القحطاني", "1", "0", "0"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].at("SesUser"), days[i].User);
        EXPECT_EQ(rows[i].at("SesCount"), days[i].Count);
        EXPECT_EQ(rows[i].at("IdltPeriod"), days[i].Period);
        EXPECT_EQ(rows[i].at("IdltCount"), days[i].Idle);
    }
    // One user, one day: the day's first log-in.
    std::unique_ptr<TrepUserIdleItems> report;
    // The same day as both limits selects that whole day. The report is kept this time, because
    // the date is checked as a value and not by its formatted text.
    rows = Run<TrepUserIdleItems>(layouts,
                                  Params({{"User", TValue::From(sSalma)},
                                          {"FromDate", TValue::From(TDateTime(rtl::EncodeDate(2025, 3, 10)))},
                                          {"ToDate", TValue::From(TDateTime(rtl::EncodeDate(2025, 3, 10)))}}),
                                  &report);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("SesCount"), "2");
    // Skips the rows of other sections that may come before the first detail row.
    TkvrRow* row = report->Items()->First();
    while (row != nullptr && row->Section() != report->Detail())
        row = row->Next();
    ASSERT_NE(row, nullptr);
    // The expected value is 10 March with no time part. The day's first session began at 08:00,
    // but that time is in SesInDate and SesDate holds the day alone.
    EXPECT_DOUBLE_EQ(static_cast<TpmrRow*>(row)->FindCell("SesMinDate")->AsDateTime().Value,
                     rtl::EncodeDate(2025, 3, 10).Value)
        << "the first day of the sessions, which keep their day as a date";
}

// ---- sessions and idle times ----------------------------------------------------------------

TEST_F(vqdbaReportsAdminTest, SessionsAndIdleTimesShowTheUsersNameAndTheirPeriods) {
    // Unlike the daily report, this one lists the automatic run too: three log-ins and one
    // automatic session make 4 rows.
    std::vector<TRow> sessions =
        Run<TrepUsers>({"SesUser", "SesNote", "SesPeriod", "SesAddress"}, Params({{"User", TValue::From(sSalma)}}));
    ASSERT_EQ(sessions.size(), 4u);
    std::sort(sessions.begin(), sessions.end(),
              [](const TRow& A, const TRow& B) { return A.at("SesNote") < B.at("SesNote"); });
    // The morning session is looked up by its note, so its place among the user's rows does not
    // matter.
    const auto morning =
        std::find_if(sessions.begin(), sessions.end(), [](const TRow& R) { return R.at("SesNote") == "صباحي"; });
    ASSERT_NE(morning, sessions.end());
    EXPECT_EQ(morning->at("SesUser"), "سلمى العتيبي");
    // PeriodToString is given a fraction of a day: the stored 14400 seconds are 4 hours, hence 4.0
    // / 24.
    EXPECT_EQ(morning->at("SesPeriod"), kvUtils::PeriodToString(4.0 / 24, true));

    // The limits leave the three idle entries of the 10th and exclude the 3600 seconds of the
    // 11th.
    const std::vector<TRow> idle =
        Run<TrepIdleItems>({"SesUser", "IdltPeriod", "IdlText"},
                           Params({{"User", TValue::From(sSalma)},
                                   {"FromDate", TValue::From(TDateTime(rtl::EncodeDate(2025, 3, 10)))},
                                   {"ToDate", TValue::From(TDateTime(rtl::EncodeDate(2025, 3, 10)))}}));
    std::vector<std::string> periods = Column(idle, "IdltPeriod");
    // The periods are sorted as texts, which is why "60" stands between "300" and "600" in the
    // expected list.
    std::sort(periods.begin(), periods.end());
    EXPECT_EQ(periods, (std::vector<std::string>{"300", "60", "600"}));
    for (const TRow& row : idle) {
        EXPECT_EQ(row.at("SesUser"), "سلمى العتيبي");
        // The period cell holds seconds while the text is made from days, so the seconds are
        // divided by 86400: 600 seconds become about 0.00694 of a day.
        EXPECT_EQ(row.at("IdlText"), kvUtils::PeriodToString(std::stod(row.at("IdltPeriod")) / 86400, true));
    }
    // Omar has a session but no idle entry, so the result is empty and not a row with a zero.
    EXPECT_EQ(Run<TrepIdleItems>({"IdltPeriod"}, Params({{"User", TValue::From(sOmar)}})).size(), 0u);
}

// ---- activities -----------------------------------------------------------------------------

TEST_F(vqdbaReportsAdminTest, ActivitiesSelectTheirReferenceRangeTextKindAndUser) {
    // Each row has its own ActvRefID, which lets the cases below name the expected rows by it. The
    // sessions split the rows between two users: 8 and 9 belong to Omar's session, the others to
    // Salma's.
    Exec(*Admin,
         "insert into \"Activities\" (\"ActvUID\", \"ActvSession\", \"ActvGuid\", \"ActvRefID\", "
         "\"ActvRefNumber\", \"ActvName\", \"ActvDate\", \"ActvNote\", \"ActvValue\") values "
         "('a6', 9007199254740993, 'Muniments', 6, 7, 'مراجعة', '2025-03-10 08:00', 'فاتورة', 10), "
         "('a7', 9007199254740993, 'Muniments', 7, 7, 'اتصال', '2025-03-10 09:00', 'بالعميل', 99999999999999.9999), "
         "('a8', 9007199254740997, 'Elements', 8, 0, 'زيارة', '2025-03-11 23:30', 'مستودع الرياض', 0), "
         "('a9', 9007199254740997, 'Accounts', 9, 0, 'تسوية', '2025-03-12 10:00', '', 0), "
         "('a10', 9007199254740993, 'Muniments', 10, 7, '', '2025-03-13 10:00', 'متابعة', 0), "
         "('abig', 9007199254740993, 'Muniments', 9007199254740993, 7, 'كبير', '2025-03-13 11:00', '', 0)");
    // One combination of conditions and the references it should leave. User 0 sets no user
    // condition.
    struct TCase {
        const char* IDs;
        const char* Filter;
        const char* Guid;
        Integer User;
        std::vector<std::string> Refs;
    };
    // Ranges include both ends: "7-9" gives 7, 8 and 9, "9-" has no upper limit and "-7" no lower
    // one. "0" and "abc" hold no usable number and select everything. One filter joins the name
    // and the note of activity 7 with a space, so the search runs across both. "%" finds nothing
    // because no activity contains that character. The last case combines three conditions: 8 and
    // 9 drop out of 6-10 by kind and by user.
    const TCase cases[] = {
        {"7", "", "", 0, {"7"}},
        {"7-9", "", "", 0, {"7", "8", "9"}},
        {"9-", "", "", 0, {"9", "10", "9007199254740993"}},
        {"-7", "", "", 0, {"6", "7"}},
        {"0", "", "", 0, {"6", "7", "8", "9", "10", "9007199254740993"}},
        {"abc", "", "", 0, {"6", "7", "8", "9", "10", "9007199254740993"}},
        {"9007199254740993", "", "", 0, {"9007199254740993"}},
        {"", "بالعميل", "", 0, {"7"}},
        {"", "مستودع", "", 0, {"8"}},
        {"", "اتصال بالعميل", "", 0, {"7"}},
        {"", "%", "", 0, {}},
        {"", "", "Muniments", 0, {"6", "7", "10", "9007199254740993"}},
        {"", "", "Elements", 0, {"8"}},
        {"", "", "", sOmar, {"8", "9"}},
        {"6-10", "", "Muniments", sSalma, {"6", "7", "10"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.IDs) + " / " + c.Filter + " / " + c.Guid);
        std::vector<std::string> refs =
            Column(Run<TrepActivities>({"ActvRefID"}, Params({{"IDs", TValue::From(std::string(c.IDs))},
                                                              {"Filter", TValue::From(std::string(c.Filter))},
                                                              {"GuidID", TValue::From(std::string(c.Guid))},
                                                              {"User", TValue::From(c.User)}})),
                   "ActvRefID");
        // Sorted by number, since as texts "10" would come before "6". std::stoll also keeps the
        // largest reference exact.
        std::sort(refs.begin(), refs.end(),
                  [](const std::string& A, const std::string& B) { return std::stoll(A) < std::stoll(B); });
        EXPECT_EQ(refs, c.Refs);
    }
    // The dates compare as dates: the 11th's late activity is inside the 11th.
    EXPECT_EQ(Column(Run<TrepActivities>({"ActvRefID"},
                                         Params({{"FromDate", TValue::From(TDateTime(rtl::EncodeDate(2025, 3, 11)))},
                                                 {"ToDate", TValue::From(TDateTime(rtl::EncodeDate(2025, 3, 11)))}})),
                     "ActvRefID"),
              std::vector<std::string>{"8"});

    // A document's row opens the document; an element's row opens its card.
    // The kinds are shown translated, and the kind of an element too.
    AddSeed("ElementsCard", "بطاقة العنصر");
    // Languages are set up only now, after the cases above have run without them. The provider is
    // found by its registered name.
    prmLangs::InitprmLanguages("TAdminLangProvider", prmClasses::MakeParams());
    prmLangs::Langs()->SetLanguage("Arabic");
    // Finalizes the languages on every way out, including a failed ASSERT, which returns from the
    // test early. It is declared before report, so the report is destroyed first, while the
    // languages still exist.
    struct TLangsDone {
        ~TLangsDone() { prmLangs::FinalizeLanguages(); }
    } langsDone;
    std::unique_ptr<TrepActivities> report;
    // The range leaves one document row and one element row. The report is kept because the checks
    // below need the row objects and not just their texts.
    Run<TrepActivities>({"ActvRefID", "ActvGuid", "ActvGuidName"}, Params({{"IDs", TValue::From(std::string("7-8"))}}),
                        &report);
    // These point into the report's own rows, so they are valid only as long as report lives.
    std::vector<TpmrRow*> rows;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        if (row->Section() == report->Detail()) rows.push_back(static_cast<TpmrRow*>(row));
    ASSERT_EQ(rows.size(), 2u);
    // Sorting by reference puts the document of activity 7 at index 0 and the element of activity
    // 8 at index 1.
    std::sort(rows.begin(), rows.end(),
              [](TpmrRow* A, TpmrRow* B) { return TpmrRowHelper::RefID(*A) < TpmrRowHelper::RefID(*B); });
    EXPECT_EQ(rows[0]->ID(), 7);
    EXPECT_EQ(rows[0]->Muniment(), 7);
    EXPECT_EQ(rows[0]->FindCell("ActvGuid")->AsString(), "المستندات");
    EXPECT_EQ(rows[0]->FindCell("ActvGuidName")->AsString(), "Muniments") << "a document's kind name stays";
    EXPECT_EQ(rows[1]->FindCell("ActvGuid")->AsString(), "العناصر");
    // For an element both cells carry the translated word, while the document row above keeps its
    // kind name as stored.
    EXPECT_EQ(rows[1]->FindCell("ActvGuidName")->AsString(), "العناصر");
    EXPECT_EQ(TpmrRowHelper::RefID(*rows[1]), 8);
    // The row data keeps the untranslated kind. The displayed word could not serve to find the
    // element's card, whose seed has an English name.
    ASSERT_NE(rows[1]->JData()->FindItem("Guid"), nullptr);
    EXPECT_EQ(rows[1]->JData()->FindItem("Guid")->GetAsString(), "Elements");
    // Performs the row's default action on the reference cell. The seed added above records the
    // call, so Runs shows which card was opened and with which ID.
    report->DoPerformDefaultChain(rows[1]->FindCell("ActvRefID"), rows[1]);
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0], (std::pair<std::string, Int64>{"ElementsCard", 8}));
}

// ---- typed texts ----------------------------------------------------------------------------

TEST_F(vqdbaReportsAdminTest, TypedTextsReachTheStatementOnlyAsBoundValues) {
    // In an SQL literal two quotes stand for one, so the stored names are O'Brien and x' or
    // '1'='1. The third text is chosen to match the first one read as a LIKE pattern: % would take
    // the space and _ the letter before the last.
    Exec(*Admin, "insert into \"AppLogs\" (\"AplgGuid\", \"AplgName\", \"AplgText\", \"AplgSession\", "
                 "\"AplgCreateDate\") values "
                 "('Print', 'O''Brien', 'قائمة 50%_أ', 9007199254740993, '2025-03-10 08:01'), "
                 "('Print', 'x'' or ''1''=''1', 'other', 9007199254740993, '2025-03-10 08:02'), "
                 "('Print', 'Plain', 'قائمة 50 بأ', 9007199254740993, '2025-03-10 08:03')");
    // The ids 9007199254740993 and 5000000000 do not fit in 32 bits. The third row's kind ends in
    // a quote character, and its name equals that of the first row, so name and ID conditions can
    // be told apart.
    Exec(*Admin, "insert into \"Bonds\" (\"BndGuid\", \"BndName\", \"BndID\", \"BndData\", \"BndCreateDate\") values "
                 "('Contacts', 'هاتف', 9007199254740993, '0500000000', '2025-03-10 08:00'), "
                 "('Contacts', 'بريد', 5000000000, 'a@b.sa', '2025-03-11 08:00'), "
                 "('Bills''', 'هاتف', 12, '', '2025-03-12 08:00')");
    Exec(*Admin, "insert into \"ChatLog\" (\"chtlSession\", \"chtlDate\", \"chtlName\", \"chtlTargetName\", "
                 "\"chtlMessage\", \"chtlAction\") values "
                 "(9007199254740993, '2025-03-10 08:00', 'سلمى', 'عمر', 'الاجتماع 100% غداً', 3), "
                 "(9007199254740997, '2025-03-10 09:00', 'عمر', 'سلمى', 'تم', 0)");
    // Read as a pattern, "10%" would match both names, since "100" begins with 10. Taken literally
    // it matches just the first.
    Exec(*Admin, "insert into \"Elements\" (\"ElmID\", \"ElmName\", \"ElmClassName\", \"ElmCode\") values "
                 "(2000000100, 'خصم 10%', 'Accounts', 'A1'), (2000000101, 'خصم 100', 'Accounts', 'A2')");

    // A typed name, a typed text and the number of log rows they should leave.
    struct TCase {
        const char* Name;
        std::string Text;
        size_t Rows;
    };
    // The second name exists as a stored name, so it finds its one row; were it read as SQL it
    // would select all three. The fourth case finds one row because the text's % and _ count as
    // themselves. The last pairs that text with another row's name and finds none.
    const TCase names[] = {{"O'Brien", "", 1},
                           {"x' or '1'='1", "", 1},
                           {"nobody' or ''='", "", 0},
                           {"", "قائمة 50%_أ", 1},
                           {"Plain", "قائمة 50%_أ", 0}};
    for (const TCase& c : names) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TrepAppLogs> report;
        EXPECT_EQ(Run<TrepAppLogs>(
                      {"AplgName"},
                      Params({{"RefName", TValue::From(std::string(c.Name))}, {"RefText", TValue::From(c.Text)}}),
                      &report)
                      .size(),
                  c.Rows);
        // The statement is built again from the same parameters so that its wording can be
        // searched for the typed texts.
        const std::string sql = report->MakeSQL();
        // Searching for an empty string succeeds at position 0, so the check makes sense only when
        // a name was typed.
        if (*c.Name != 0) {
            EXPECT_EQ(sql.find(c.Name), std::string::npos) << sql;
        }
        EXPECT_EQ(sql.find("قائمة"), std::string::npos) << sql;
    }

    // "Contains" takes the typed wild cards as plain characters.
    EXPECT_EQ(Column(Run<TrepChats>({"chtlMessage", "SesUser", "chtlAction"},
                                    Params({{"MsgContain", TValue::From(std::string("100%"))}})),
                     "SesUser"),
              std::vector<std::string>{"سلمى العتيبي"});
    // No message contains an underscore. As a wild card it would match any character and return
    // both messages.
    EXPECT_EQ(Run<TrepChats>({"chtlMessage"}, Params({{"MsgContain", TValue::From(std::string("_"))}})).size(), 0u);
    EXPECT_EQ(Run<TrepChats>({"chtlMessage"}).size(), 2u);
    EXPECT_EQ(Column(Run<TrepElements>({"ElmName"}, Params({{"Name", TValue::From(std::string("10%"))}})), "ElmName"),
              std::vector<std::string>{"خصم 10%"});

    // The conditions of one run and the ids it should show, in the order the report gives them. An
    // ID of 0 sets no condition.
    struct TBond {
        const char* Guid;
        const char* Name;
        Int64 ID;
        std::vector<std::string> IDs;
    };
    // The expected order is that of the creation dates, 10, 11 and 12 March. In the fourth case
    // the name alone fits two bonds, and the ID narrows them to one. The last kind is a text no
    // bond has, so nothing is found.
    const TBond bonds[] = {{"", "", 0, {"9007199254740993", "5000000000", "12"}},
                           {"Contacts", "", 0, {"9007199254740993", "5000000000"}},
                           {"Bills'", "هاتف", 0, {"12"}},
                           {"", "هاتف", 9007199254740993, {"9007199254740993"}},
                           {"Contacts' or 'a'='a", "", 0, {}}};
    for (const TBond& b : bonds) {
        SCOPED_TRACE(b.Guid);
        EXPECT_EQ(Column(Run<TrepBonds>({"BndID", "BndGuid", "BndName", "BndData"},
                                        Params({{"Guid", TValue::From(std::string(b.Guid))},
                                                {"Name", TValue::From(std::string(b.Name))},
                                                {"ID", TValue::From(b.ID)}})),
                         "BndID"),
                  b.IDs);
    }
}

// ---- elements and report views --------------------------------------------------------------

TEST_F(vqdbaReportsAdminTest, ElementsShowTheirParentAndDepartmentInClassAndIDOrder) {
    Exec(*Admin, "insert into \"Departments\" (\"ElmID\", \"ElmName\") values (2000000200, 'فرع جدة')");
    // The accounts go in out of id order, 302 before 301. Both have 300 as parent, and only 302
    // belongs to a department.
    Exec(*Admin, "insert into \"Elements\" (\"ElmID\", \"ElmName\", \"ElmClassName\", \"ElmCode\", \"ElmParent\", "
                 "\"ElmDepartment\") values "
                 "(2000000300, 'الأصول', 'Accounts', '1', 0, 0), "
                 "(2000000302, 'الصندوق', 'Accounts', '12', 2000000300, 2000000200), "
                 "(2000000301, 'البنك', 'Accounts', '11', 2000000300, 0)");
    const std::vector<TRow> rows = Run<TrepElements>({"ElmClassName", "ElmID", "ElmName", "PntName", "DeptName"});
    // Picks a row by its id, so the checks of parent and department names do not depend on the
    // order of the rows.
    const auto find = [&rows](const char* vID) {
        return *std::find_if(rows.begin(), rows.end(), [vID](const TRow& R) { return R.at("ElmID") == vID; });
    };
    EXPECT_EQ(find("2000000302").at("PntName"), "الأصول");
    EXPECT_EQ(find("2000000302").at("DeptName"), "فرع جدة");
    // A department or parent of 0 refers to no element, and the row is still listed with nothing
    // in that cell.
    EXPECT_EQ(find("2000000301").at("DeptName"), "");
    EXPECT_EQ(find("2000000300").at("PntName"), "");
    // All three accounts contain this text, so it is the department that narrows the result to
    // 302.
    EXPECT_EQ(Column(Run<TrepElements>({"ElmID"}, Params({{"Name", TValue::From(std::string("ال"))},
                                                          {"Department", TValue::From(Integer(2000000200))}})),
                     "ElmID"),
              std::vector<std::string>{"2000000302"});
    // The longer text leaves out 301 and 302, whose names begin with the same two letters but go
    // on differently.
    EXPECT_EQ(Column(Run<TrepElements>({"ElmID"}, Params({{"Name", TValue::From(std::string("الأ"))}})), "ElmID"),
              std::vector<std::string>{"2000000300"});
    // Without a name or a department every element, by class then id.
    const std::vector<std::string> classes = Column(Run<TrepElements>({"ElmClassName"}), "ElmClassName");
    EXPECT_TRUE(std::is_sorted(classes.begin(), classes.end()));
    // Nine is the administrator, the four users from SetUp, one department and three accounts. The
    // test allows for more elements than these.
    EXPECT_GE(classes.size(), 9u) << "the users, the department and the accounts";
}

TEST_F(vqdbaReportsAdminTest, ReportViewsNameTheReportsSeedAndTheViewer) {
    // Both rows name the same report, user and day, so the AplgGuid alone decides which of them is
    // a report view.
    Exec(*Admin, "insert into \"AppLogs\" (\"AplgGuid\", \"AplgName\", \"AplgText\", \"AplgSession\", "
                 "\"AplgCreateDate\") values "
                 "('ViewReport', 'repUsers', 'NoSuchViewer', 9007199254740997, '2025-03-10 10:02'), "
                 "('DBAction', 'repUsers', 'Open', 9007199254740997, '2025-03-10 10:03')");
    const std::vector<TRow> rows = Run<TrepDBViewReports>({"SesUser", "AplgName", "AplgText"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("SesUser"), "عمر القحطاني");
    EXPECT_EQ(rows[0].at("AplgName"), "repUsers") << "no report seed of that name: the name";
    EXPECT_EQ(rows[0].at("AplgText"), "NoSuchViewer");
}

// ---- the users tree -------------------------------------------------------------------------

TEST_F(vqdbaReportsAdminTest, TheUsersTreeOfACategoryListsItAndItsMembers) {
    // The tree is tested through two parameters: "User" carries the id as a number and "Users"
    // carries it as text.
    struct TCase {
        const char* Param;
        Integer User;
        std::vector<std::string> Names;
    };
    // The expected list for user 0 is read from the session itself, so it holds whatever
    // administrator the firm was made with, and in the session's order.
    const std::vector<std::string> all = [] {
        std::vector<std::string> names;
        for (Integer i = 0; i < vqeSession()->Users().Count(); ++i)
            names.push_back(vqeSession()->Users().Items(i).Name);
        return names;
    }();
    // The four users from SetUp and the administrator make five; fewer would mean that the session
    // did not load the inserted users.
    ASSERT_GE(all.size(), 5u);
    // The names are compared in order: a category comes first and its members follow. A user who
    // is no category lists just that user, even when, like Khalid, the user belongs to one.
    const TCase cases[] = {{"User", sCategory, {"المحاسبون", "سلمى العتيبي", "خالد الشمري"}},
                           {"User", sKhalid, {"خالد الشمري"}},
                           {"User", sOmar, {"عمر القحطاني"}},
                           {"User", 0, all},
                           {"Users", sCategory, {"المحاسبون", "سلمى العتيبي", "خالد الشمري"}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Param) + " " + std::to_string(c.User));
        const std::vector<TRow> rows =
            Run<TrepUsersTree>({"UserName", "UserCatName"},
                               Params({{c.Param, std::string(c.Param) == "Users" ? TValue::From(std::to_string(c.User))
                                                                                 : TValue::From(c.User)}}));
        EXPECT_EQ(Column(rows, "UserName"), c.Names);
        // The last row of the category's tree is a member, so its category cell names the
        // category.
        if (c.User == sCategory) {
            EXPECT_EQ(rows.back().at("UserCatName"), "المحاسبون");
        }
    }
}

} // namespace
