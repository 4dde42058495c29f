// The posting of a clock's punches into "AttcItems": each punch to the
// employee it names or whose badge it carries, once however often the clock
// is read.
#include "modules/salaries/tests/salPayrollFixture.h"

#include "framework/objects/prmClassesMsgBox.h"

namespace {

// The tests cover two levels: "TAttendItems::Post" with punches made by hand, and the runs of
// "TAttendClockItems" over several clocks with a driver of the tests. Both end in rows of
// "AttcItems" and in lines of the framework log. Those lines are queued, so a test has to drain
// the queue while its sink is still attached.
class TsalAttendsTest : public saltest::TsalPayrollFixture {
protected:
    void SetUp() override {
        TsalPayrollFixture::SetUp();
        // A skip or a fatal failure in the base set-up does not stop this one by itself, and
        // without a database the statements below could not run.
        if (IsSkipped() || HasFatalFailure()) return;
        // Every account but 1099 gets badge 7007, so 1107 and 1120 share one. That lets a test see
        // which of two holders a punch goes to.
        Run("update \"Accounts\" set \"ElmBarcode\" = case \"ElmID\" when 1099 then '1002' else '7007' end");
        Run("insert into \"AttendClocks\" (\"AttcID\", \"AttcName\", \"AttcGuid\") values (3, 'بوابة الرياض', "
            "'ZKNativeDevice')");
    }
    // Posts the punches; what the log said.
    std::vector<std::string> Post(const TAttendItems& vItems, Integer& vWritten) {
        // Lines queued earlier go to whatever logger was set before, not to the new sink.
        saltest::DrainQueue();
        auto sink = std::make_shared<saltest::TsalLogSink>();
        prmClasses::Log()->SetLogger(sink);
        // What the log kept of the tests before, handed over to the new sink, is not the post's.
        saltest::DrainQueue();
        sink->Lines.clear();
        // "vWritten" gets the number of rows added, which can be less than the number of punches
        // in the list.
        vWritten = vItems.Post(*Session->Transaction());
        // The post's own lines are still queued at this point; taking the sink away first would
        // lose them.
        saltest::DrainQueue();
        prmClasses::Log()->SetLogger(nullptr);
        // The firm's schema events may still be arriving from its making.
        std::vector<std::string> lines;
        // rfind with position 0 matches only at the start of the line, so a line that merely
        // contains the word stays.
        for (const std::string& line : sink->Lines)
            if (line.rfind("Executing ", 0) != 0) lines.push_back(line);
        return lines;
    }
    // Empty data is shown as "-", because concat_ws leaves out nulls and a missing last value
    // would go unnoticed.
    std::string Rows() {
        return SessionSql(
            "select string_agg(concat_ws(' ', \"AtctmClock\", \"AtctmEmployee\", \"AtctmDate\", "
            "\"AtctmCode\", \"AtctmMode\", \"AtctmIsManual\", coalesce(nullif(\"AtctmData\", ''), '-')), ', ' "
            "order by "
            "\"AtctmDate\", \"AtctmEmployee\") from \"AttcItems\"");
    }
};

TEST_F(TsalAttendsTest, APunchGoesToTheEmployeeItNamesOrWhoseBadgeItCarries) {
    ASSERT_NE(LogIn(), nullptr);
    TAttendItems items;
    // The list carries the clock it was read from.
    items.FData = TAttendClocksRec::Create(*Session->Transaction(), 3);
    Integer written = -1;
    const std::vector<std::string> nothing = Post(items, written);
    EXPECT_TRUE(nothing.empty()) << "nothing to post, nothing logged: " << ::testing::PrintToString(nothing);
    EXPECT_EQ(written, 0);

    // The five cases: a known badge, neither badge nor employee, a badge nobody has, a badge
    // together with a named employee, and the badge shared by 1107 and 1120.
    TAttendItem::Create(items, 3, saltest::At(2024, 3, 4, 8, 1), 0, "1002", "1002,2024-03-04 08:01", 0);
    TAttendItem::Create(items, 3, saltest::At(2024, 3, 4, 8, 2), 1, "", "", 0);
    TAttendItem::Create(items, 3, saltest::At(2024, 3, 4, 8, 3), 0, "9999", "", 0);
    TAttendItem::Create(items, 3, saltest::At(2024, 3, 4, 8, 4), 0, "1002", "", 1120);
    TAttendItem::Create(items, 3, saltest::At(2024, 3, 4, 8, 5), 1, "7007", "", 0);
    // A punch without an employee is logged and left out; it does not stop the others, so three of
    // the five are written.
    EXPECT_EQ(Post(items, written),
              (std::vector<std::string>{"missing element [ - -1]", "missing element [9999 - -1]"}));
    EXPECT_EQ(written, 3);
    EXPECT_EQ(Rows(), "3 1099 2024-03-04 08:01:00 1002 0 f 1002,2024-03-04 08:01, "
                      "3 1120 2024-03-04 08:04:00 1002 0 f -, 3 1107 2024-03-04 08:05:00 7007 1 f -")
        << "the badge's lower id, the named employee over his code, never by hand";

    // Read again (a relay keeps its log): each punch once; a new one joins them.
    TAttendItem::Create(items, 3, saltest::At(2024, 3, 4, 16, 0), 1, "1002", "", 0);
    // The list now holds six punches: three are in the table already, two are still without an
    // employee and are logged again, and only the new one is written.
    EXPECT_EQ(Post(items, written).size(), 2u);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(SessionSql("select count(*) from \"AttcItems\""), "4");
    EXPECT_EQ(SessionSql("select count(distinct \"AtctmID\") from \"AttcItems\""), "4");
}

// A clock driver of the tests: a clock named "معطلة" gives no punches; one
// named "ترفض" refuses the employees; what it cleared and synced is kept.
class TTestClockDevice : public TAttendClockDevice {
public:
    // The clocks' rows name this driver as "TestClockDevice", the class name without its first
    // letter.
    std::string ClassName() const override { return "TTestClockDevice"; }
    // Static, since the driver's methods are const and the test holds no pointer to the registered
    // object. The lists outlive a test and have to be cleared before use.
    static inline std::vector<std::string> Cleared;
    static inline std::vector<std::string> Synced;

protected:
    bool DoUseSyncEmployees() const override { return true; }
    // Returning early leaves "vResult" as it came in, which the run reports as "Fail".
    void DoLoadAttends(TAttendItems& vItems, bool& vResult) const override {
        if (vItems.FData.Name == "معطلة") return;
        TAttendItem::Create(vItems, vItems.FData.ID, saltest::At(2024, 3, 4, 7, 55), 0, "1002", "", 0);
        vResult = true;
    }
    void DoClearLogData(const TAttendClocksRec& vClock, bool& vResult) const override {
        Cleared.push_back(vClock.Name);
        vResult = true;
    }
    // The employees are indexed by id, and "Code" carries the badge 1002 here, not the account's
    // own code. "at" throws if the array does not reach 1099.
    void DoSyncEmployees(TkvcSQLTransaction&, const TKeyArray& vEmployees, const TAttendClocksRec& vClock,
                         bool& vResult) const override {
        Synced.push_back(vClock.Name + " " + vEmployees.at(1099).Name + " " + vEmployees.at(1099).Code);
        vResult = vClock.Name != "ترفض";
    }
};

// The status text the runs show, line by line as appended.
class TStatusBoxer : public IMsgBoxer {
public:
    // The text outlives "HideStatus", so a test can read it once the run is over.
    std::string Status;
    bool Shown = false;
    // Questions are answered with 0 at once, so no run waits for a user.
    Integer OutMsg(const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override { return 0; }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return 0;
    }
    void ShowStatus(const std::string& vMsg, const TObject*) override {
        Status = vMsg;
        Shown = true;
    }
    void AppendStatus(const std::string& vMsg, const TObject*) override { Status += vMsg; }
    void HideStatus(const TObject*) override { Shown = false; }
};

TEST(salClocks, AClocksSettingsAreReadFromItsRow) {
    struct TSettingsCase {
        const char* Host;
        const char* Port;
        const char* Baud;
        const char* Key;
        bool Network;
        Integer IPPort, ComPort, Baud_, Key_;
    };
    // A host alone makes a clock a network one. "COM12" gives serial port 12 and no IP port, while
    // a bare "12" is read as an IP port even without a host. An empty or unreadable baud rate
    // falls back to 9600, an unreadable key to 0.
    const TSettingsCase cases[] = {
        {"", "COM12", "", "", false, 0, 12, 9600, 0},
        {"10.0.0.7", "4370", "115200", "1234", true, 4370, 0, 115200, 1234},
        {"", "12", "x", "k", false, 12, 0, 9600, 0},
        {"", "COM3", "9600", "", false, 0, 3, 9600, 0},
    };
    for (const TSettingsCase& c : cases) {
        SCOPED_TRACE(std::string(c.Host) + "|" + c.Port + "|" + c.Baud + "|" + c.Key);
        TAttendClocksRec clock;
        clock.Host = c.Host;
        clock.Port = c.Port;
        clock.Baud = c.Baud;
        clock.Key = c.Key;
        EXPECT_EQ(salClasses::IsNetwork(clock), c.Network);
        EXPECT_EQ(salClasses::IPPort(clock), c.IPPort);
        EXPECT_EQ(salClasses::ComPort(clock), c.ComPort);
        EXPECT_EQ(salClasses::BaudRate(clock), c.Baud_);
        EXPECT_EQ(salClasses::IntKey(clock), c.Key_);
    }
    std::vector<std::string> guids;
    std::vector<std::string> batch;
    for (const auto& device : salClasses::AttendClockDevices()) {
        guids.push_back(device->Guid());
        if (device->UseSyncEmployees()) batch.push_back(device->Guid());
    }
    // Drivers registered by another test in the same process follow the library's five, so only
    // the first five are compared. The check keeps the resize from adding empty names.
    ASSERT_GE(guids.size(), 5u);
    guids.resize(5);
    EXPECT_EQ(guids,
              (std::vector<std::string>{"VQEDevice", "HandPunchDevice", "ZKNativeDevice", "ZKDevice", "ZKSSRDevice"}));
    // The minimum lets the list only shrink; a plain resize to 2 would pad a shorter one with
    // empty texts.
    batch.resize(std::min<size_t>(batch.size(), 2));
    EXPECT_EQ(batch, (std::vector<std::string>{"VQEDevice", "ZKNativeDevice"})) << "only these join the sync run";
    EXPECT_EQ(salClasses::FindAttendClockDevice("zkdevice"), nullptr) << "case counts";
}

TEST_F(TsalAttendsTest, TheRunsVisitEveryClockNotSuspendedAndClearALogOnlyAfterItsPunchesArePosted) {
    // The drivers' list outlives the test, so the static makes sure that a repeated run in one
    // process registers the driver once.
    static const bool registered = [] {
        salClasses::RegisterAttendClockDevices({std::make_shared<TTestClockDevice>()});
        return true;
    }();
    (void)registered;
    TTestClockDevice::Cleared.clear();
    TTestClockDevice::Synced.clear();
    // Removes the clock of the set-up, whose id 3 is used again below.
    Run("delete from \"AttendClocks\"");
    // One clock for each outcome: 1 works and clears, 2 gives no punches, 3 is suspended, 4 names
    // a driver in the wrong case, 5 is a hand reader with no host or port, and 6 collects but does
    // not clear and refuses the employees.
    Run("insert into \"AttendClocks\" (\"AttcID\", \"AttcName\", \"AttcGuid\", \"AttcSuspend\", "
        "\"AttcAutoClearLog\") values (1, 'البوابة', 'TestClockDevice', false, true), "
        "(2, 'معطلة', 'TestClockDevice', false, true), (3, 'موقوفة', 'TestClockDevice', true, true), "
        "(4, 'المستودع', 'vqedevice', false, false), (5, 'اليد', 'HandPunchDevice', false, true), "
        "(6, 'ترفض', 'TestClockDevice', false, false)");
    ASSERT_NE(LogIn(), nullptr);
    auto boxer = std::make_shared<TStatusBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    saltest::DrainQueue();
    auto sink = std::make_shared<saltest::TsalLogSink>();
    prmClasses::Log()->SetLogger(sink);

    TAttendClockItems clocks(*Session->Transaction());
    // The suspended clock is loaded as well; it is the runs that pass over it.
    ASSERT_EQ(clocks.Count(), 6);
    // Index 3 is the fourth clock, counted from zero.
    EXPECT_EQ(clocks.Items(3).Device(), nullptr) << "a guid differing in case has no driver";
    clocks.LoadAttcData(*Session->Transaction());
    EXPECT_FALSE(boxer->Shown) << "hidden at the end";
    // Clock 3 is absent. Clock 2 has automatic clearing on yet shows no clear line, as its
    // collection failed; clock 6 was collected but has clearing off.
    EXPECT_EQ(boxer->Status, "Fetching Data ....\nالبوابة  .......> OK\n     Clear Log ....  .......> OK\nمعطلة  "
                             ".......> Fail\nالمستودع  .......> Fail\nاليد  .......> Fail\nترفض  .......> OK");
    EXPECT_EQ(TTestClockDevice::Cleared, std::vector<std::string>{"البوابة"}) << "a failed collection is not cleared";
    // Both clocks gave the same badge at the same minute and both rows stay: the same punch from
    // two clocks counts as two.
    EXPECT_EQ(SessionSql("select string_agg(\"AtctmClock\" || ' ' || \"AtctmEmployee\", ', ' order by "
                         "\"AtctmClock\") from \"AttcItems\""),
              "1 1099, 6 1099");

    // Clock 2 fails only when it is read, so it takes part in the sync; clock 4 has no driver to
    // sync with.
    clocks.SyncEmployees(*Session->Transaction());
    saltest::DrainQueue();
    prmClasses::Log()->SetLogger(nullptr);
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    EXPECT_EQ(boxer->Status, "Sync Employees ...\nالبوابة  ...> OK\nمعطلة  ...> OK\nترفض  ...> Fail")
        << "the hand reader joins no sync";
    EXPECT_EQ(TTestClockDevice::Synced, (std::vector<std::string>{"البوابة سعد الدوسري 1002", "معطلة سعد الدوسري 1002",
                                                                  "ترفض سعد الدوسري 1002"}));
    std::vector<std::string> logged;
    // The log also holds lines of other kinds, so only the two kinds checked here are kept.
    for (const std::string& line : sink->Lines)
        if (line.rfind("Fail Fetch", 0) == 0 || line.rfind("Sync [", 0) == 0) logged.push_back(line);
    // Two failed collections and three syncs. Clock 4, without a driver, shows "Fail" in the
    // status but adds no line of these kinds.
    ASSERT_EQ(logged.size(), 5u);
    EXPECT_EQ(logged[0], "Fail Fetch Attends[TestClockDevice]: معطلة");
    // Only the beginning is compared, as a reason follows inside the bracket.
    EXPECT_EQ(logged[1].rfind("Fail Fetch Attends[HandPunchDevice]: اليد [unsupported", 0), 0u) << logged[1];
    EXPECT_EQ(logged[2], "Sync [البوابة] ---> OK");
    EXPECT_EQ(logged[4], "Sync [ترفض] ---> Fail");
}

} // namespace
