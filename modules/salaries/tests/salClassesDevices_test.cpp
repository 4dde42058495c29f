// The clock drivers end to end: a terminal over its own protocol (the
// simulated one of testing/) and the attendance relay on loopback, each a
// clock of "AttendClocks" collected and synced by the clock runs; and what
// the drivers without a peer here make of the records they would read.
#include "modules/salaries/tests/salPayrollFixture.h"

#include "modules/attendance/tests/vqtdTesting.h"

#include "framework/objects/prmClassesMsgBox.h"

#include "testing/kvSimulatedTerminal.h"

namespace {

// The status the runs show, as appended.
class TStatus : public IMsgBoxer {
public:
    // Hiding does nothing here, so the text can be read after the run.
    std::string Text;
    Integer OutMsg(const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override { return 0; }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return 0;
    }
    void ShowStatus(const std::string& vMsg, const TObject*) override { Text = vMsg; }
    void AppendStatus(const std::string& vMsg, const TObject*) override { Text += vMsg; }
    void HideStatus(const TObject*) override {}
};

// Each test starts a peer or builds a record, adds a clock that points to it, logs in and lets
// "TAttendClockItems" sync or collect. The outcome is checked on three sides: the status and log
// kept by "Recorded", the rows in "AttcItems", and what the peer still holds. The peer comes first
// because it gives the port for the clock's row, and the row comes before the clocks are loaded.
class TsalDevicesTest : public saltest::TsalPayrollFixture {
protected:
    void SetUp() override {
        TsalPayrollFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // 1099 carries a number, 1107 a badge that is none, 1120 none at all;
        // 1200 is an account with a badge that is no employee.
        Run("update \"Accounts\" set \"ElmBarcode\" = case \"ElmID\" when 1099 then '1002' when 1107 then 'B-7' "
            "else '' end");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\", \"ElmBarcode\") values "
            "(1200, '1200', 'مورد الأجهزة', false, '5005')");
    }
    // Also covers a test that an exception took out of "Recorded" before it could detach its
    // recorders.
    void TearDown() override {
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        prmClasses::Log()->SetLogger(nullptr);
        TsalPayrollFixture::TearDown();
    }
    // The name is built from the driver's guid, which lets a test predict its status line.
    void AddClock(Integer vID, const std::string& vGuid, const std::string& vPort, bool vAutoClear) {
        Run("insert into \"AttendClocks\" (\"AttcID\", \"AttcName\", \"AttcGuid\", \"AttcHost\", \"AttcPort\", "
            "\"AttcAutoClearLog\") values (" +
            std::to_string(vID) + ", 'ساعة " + vGuid + "', '" + vGuid + "', '127.0.0.1', '" + vPort + "', " +
            (vAutoClear ? "true" : "false") + ")");
    }
    // Runs a clock run with the status and the log window recorded.
    template <typename F> void Recorded(F vRun) {
        // New recorders for each run, so a check sees the text of the last run only.
        Status = std::make_shared<TStatus>();
        prmClasses::MsgBox()->SetMsgBoxer(Status);
        saltest::DrainQueue();
        Log = std::make_shared<saltest::TsalLogSink>();
        prmClasses::Log()->SetLogger(Log);
        vRun();
        // Queued lines reach the sink only while it is attached, so the queue is run before the
        // logger is removed.
        saltest::DrainQueue();
        prmClasses::Log()->SetLogger(nullptr);
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    }
    std::string Punches() {
        return SessionSql("select string_agg(concat_ws(' ', \"AtctmClock\", \"AtctmEmployee\", \"AtctmDate\", "
                          "\"AtctmCode\", \"AtctmMode\", \"AtctmIsManual\"), ', ' order by \"AtctmDate\", "
                          "\"AtctmEmployee\") from \"AttcItems\"");
    }

    // Both stay readable after the run, when the framework no longer refers to them.
    std::shared_ptr<TStatus> Status;
    std::shared_ptr<saltest::TsalLogSink> Log;
};

TEST_F(TsalDevicesTest, ANativeTerminalGetsTheNumberedEmployeesAndGivesItsPunchesBeforeItsLogIsCleared) {
    kvtest::TSimulatedTerminal terminal;
    AddClock(3, "ZKNativeDevice", terminal.Port(), true);
    ASSERT_NE(LogIn(), nullptr);
    TAttendClockItems clocks(*Session->Transaction());

    Recorded([&] { clocks.SyncEmployees(*Session->Transaction()); });
    EXPECT_EQ(Status->Text, "Sync Employees ...\nساعة ZKNativeDevice  ...> OK");
    const auto users = terminal.Users();
    // Of the three employees only 1099 has a badge that can serve as the terminal's user number.
    ASSERT_EQ(users.size(), 1u) << "empty and non-numeric badges are skipped";
    EXPECT_EQ(users.at(1002).UserID, "1002");
    EXPECT_EQ(users.at(1002).Name, "سعد الدوسري");

    terminal.AddPunch("1002", rtl::EncodeDateTime(2024, 3, 4, 8, 30, 45, 0), 1);
    terminal.AddPunch("1002", rtl::EncodeDateTime(2024, 3, 4, 17, 2, 10, 0), 0);
    // No account has this badge.
    terminal.AddPunch("9999", rtl::EncodeDateTime(2024, 3, 4, 9, 0, 0, 0), 0);

    // A log that cannot be read fails the clock and clears nothing.
    terminal.FailLogRead = true;
    Recorded([&] { clocks.LoadAttcData(*Session->Transaction()); });
    EXPECT_EQ(Status->Text, "Fetching Data ....\nساعة ZKNativeDevice  .......> Fail");
    // Clearing is switched on for this clock, yet no clear command was sent, and all three punches
    // are still on the terminal.
    EXPECT_EQ(terminal.Count(kvZK::CmdClearAttLog), 0u);
    EXPECT_EQ(terminal.Log().size(), 3u);
    EXPECT_EQ(SessionSql("select count(*) from \"AttcItems\""), "0");

    terminal.FailLogRead = false;
    // The failure left nothing behind, so the same clocks can simply be run again.
    Recorded([&] { clocks.LoadAttcData(*Session->Transaction()); });
    EXPECT_EQ(Status->Text, "Fetching Data ....\nساعة ZKNativeDevice  .......> OK\n     Clear Log ....  .......> OK");
    EXPECT_EQ(Punches(), "3 1099 2024-03-04 08:30:45 1002 1 f, 3 1099 2024-03-04 17:02:10 1002 0 f")
        << "each with its time and its state as mode";
    // The punch of the unknown badge is logged and skipped, and does not hold back the clearing:
    // it leaves the terminal with the others.
    EXPECT_NE(std::find(Log->Lines.begin(), Log->Lines.end(), "missing element [9999 - -1]"), Log->Lines.end());
    EXPECT_EQ(terminal.Count(kvZK::CmdClearAttLog), 1u);
    EXPECT_TRUE(terminal.Log().empty());
}

// Unlike an unknown badge, which is only skipped, a punch the database refuses fails the whole
// post, and the log must then stay on the terminal.
TEST_F(TsalDevicesTest, ARefusedPunchLeavesTheTerminalsLogFull) {
    kvtest::TSimulatedTerminal terminal;
    AddClock(3, "ZKNativeDevice", terminal.Port(), true);
    ASSERT_NE(LogIn(), nullptr);
    // A good punch comes along, to show that it is not kept on its own when the other fails.
    terminal.AddPunch("1002", rtl::EncodeDateTime(2024, 3, 4, 8, 0, 0, 0), 0);
    // The badge of an account that is no employee: its insert is refused.
    terminal.AddPunch("5005", rtl::EncodeDateTime(2024, 3, 4, 8, 5, 0, 0), 0);
    TAttendClockItems clocks(*Session->Transaction());
    bool raised = false;
    Recorded([&] {
        // Caught inside the run, so that "Recorded" still drains the queue and detaches its
        // recorders.
        try {
            clocks.LoadAttcData(*Session->Transaction());
        } catch (const std::exception&) {
            raised = true;
        }
    });
    EXPECT_TRUE(raised) << "a failing post reaches the caller";
    // The exception came before the clearing, so both punches can be collected again.
    EXPECT_EQ(terminal.Count(kvZK::CmdClearAttLog), 0u);
    EXPECT_EQ(terminal.Log().size(), 2u);
    EXPECT_EQ(SessionSql("select count(*) from \"AttcItems\""), "0") << "the clock's punches went together";
    // The account is refused by the employees' key when the posting commits.
}

TEST_F(TsalDevicesTest, TheRelayGetsEveryEmployeeWithTheirTemplatesAndGivesItsPunchesOnce) {
    vqtdtest::TRelay relay;
    AddClock(4, "VQEDevice", relay.Port, true);
    // One template belongs to an employee, the other to an account that is none.
    Run("insert into \"ElmFingers\" (\"EmfElement\", \"EmfFinger\", \"EmfFMD\") values (1099, 2, 'fmd-1099'), "
        "(1200, 1, 'fmd-1200')");
    ASSERT_NE(LogIn(), nullptr);
    TAttendClockItems clocks(*Session->Transaction());

    Recorded([&] { clocks.SyncEmployees(*Session->Transaction()); });
    EXPECT_EQ(Status->Text, "Sync Employees ...\nساعة VQEDevice  ...> OK");
    EXPECT_NE(std::find(Log->Lines.begin(), Log->Lines.end(), "Sync [ساعة VQEDevice] ---> OK"), Log->Lines.end());
    const auto stored = relay.Manager->ReadAttc();
    // The sync brings employees to the relay but no punches.
    EXPECT_EQ(stored->AttcItems().Count(), 0);

    // Three fingers, but the relay was never given "fmd-1200", so only the two touches of 1099
    // count.
    relay.Reader->PutFinger("fmd-1099");
    relay.Reader->PutFinger("fmd-1200");
    relay.Reader->PutFinger("fmd-1099");
    const auto punches = relay.Manager->ReadAttc();
    // Checked with ASSERT because the next line reads the first item.
    ASSERT_EQ(punches->AttcItems().Count(), 2) << "a non-employee's template is not sent";
    EXPECT_EQ(punches->AttcItems().Items(0)->Barcode(), "1002");

    Recorded([&] { clocks.LoadAttcData(*Session->Transaction()); });
    // Clearing is tried because the clock asks for it. Its failure does not undo the collection:
    // the punches are posted by then.
    EXPECT_EQ(Status->Text, "Fetching Data ....\nساعة VQEDevice  .......> OK\n     Clear Log ....  .......> Fail")
        << "the relay keeps its punches";
    const std::string rows = SessionSql(
        "select string_agg(concat_ws(' ', \"AtctmClock\", \"AtctmEmployee\", \"AtctmCode\", \"AtctmMode\"), ', ' "
        "order by \"AtctmDate\") from \"AttcItems\"");
    EXPECT_EQ(rows, "4 1099 1002 0, 4 1099 1002 0");
    // Same clock, employee, code and mode, so the two rows differ by their time.
    EXPECT_EQ(SessionSql("select count(distinct \"AtctmDate\") from \"AttcItems\""), "2") << "the relay's own times";

    // The relay hands over the same two punches again, and the posting adds neither.
    Recorded([&] { clocks.LoadAttcData(*Session->Transaction()); });
    EXPECT_EQ(SessionSql("select count(*) from \"AttcItems\""), "2") << "collected again, posted once";
    // A unique index backs this rule in the database itself.
    EXPECT_EQ(SessionSql("select indexdef like '%UNIQUE%' from pg_indexes where indexname = "
                         "'idxattcitemsclockpunch'"),
              "t");
}

TEST_F(TsalDevicesTest, TheHandReadersAndTheControlsRecordsBecomePunches) {
    // Gives 1107 a numeric badge in place of "B-7", to match the number the hand reader's record
    // yields.
    Run("update \"Accounts\" set \"ElmBarcode\" = '12345' where \"ElmID\" = 1107");
    Run("insert into \"AttendClocks\" (\"AttcID\", \"AttcName\", \"AttcGuid\") values (5, 'اليد', "
        "'HandPunchDevice')");
    ASSERT_NE(LogIn(), nullptr);
    TAttendItems items;
    items.FData = TAttendClocksRec::Create(*Session->Transaction(), 5);
    // The reader gets a buffer of the full element size; what the listed bytes do not cover stays
    // zero.
    std::vector<Byte> bytes(rsiAPI::DataLogElementSize, 0);
    const Byte head[] = {1, 45, 30, 8, 4, 3, 24, 0, 1, 0, 0, 0, 0x00, 0x00, 0x01, 0x23, 0x45};
    std::copy(std::begin(head), std::end(head), bytes.begin());
    const TAttendItem& punch = THandPunchDevice::AddItem(items, rsiAPI::ReadDataLogElement(bytes.data(), bytes.size()));
    EXPECT_EQ(punch.Code(), "12345");
    EXPECT_EQ(punch.Data(), "03/04/2024,08:30,01,01,USER ENROLLED,0000012345,0000000000");

    // The date comes as separate parts that end at the minute, so the punch has no seconds.
    const TAttendItem& terminalPunch = TZKDevice::AddItem(items, 1002, 1, 2024, 3, 4, 8, 30);
    EXPECT_EQ(terminalPunch.Code(), "1002");
    // A user id that is not a number becomes 0 and does not raise.
    EXPECT_EQ(TZKSSRDevice::EnrollNumber("A7"), 0);
    EXPECT_EQ(TZKSSRDevice::EnrollNumber("1002"), 1002);
    // Both punches find their employees by badge, though they came from different drivers into one
    // list.
    EXPECT_EQ(items.Post(*Session->Transaction()), 2);
    // The rows come in order of time, so the punch added second, at 08:30:00, is listed before the
    // one at 08:30:45.
    EXPECT_EQ(Punches(), "5 1099 2024-03-04 08:30:00 1002 1 f, 5 1107 2024-03-04 08:30:45 12345 0 f")
        << "the reader's user by its badge; the control's minute without seconds";
}

} // namespace
