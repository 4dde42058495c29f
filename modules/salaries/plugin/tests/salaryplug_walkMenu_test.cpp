// The salaries menu on a new firm in the client, in this process, as its
// first administrator meets it: the firm database the client's first start
// makes, the client's whole start-up with every plug-in beside the program,
// the main window in the language of the local option (Arabic right to left,
// English left to right). The salaries agent opens after the log-in. The
// menu "الرواتب" holds the salaries kinds' screen, where a payroll kind is
// added through the new kind's dialog; its entry then opens the payroll
// screen; the clocks' card takes a clock typed and picked as a user does (a
// native terminal simulated on loopback), and the two clock runs run from
// their entries and reach it; the annex types, annexes, calculation ways,
// contracts, shifts and employee shifts open from theirs, and the employee
// times' screen shows its tools; each salaries report opens its form from the
// reports' menu, and the payrolls' report prints to a PDF (of no lines yet). Each screen is pictured and shows no message key;
// psql reads the kind and the clock back.
#include "modules/salaries/salClasses.h"

#include "modules/salaries/salSelectEmployees.h"

#include "modules/salaries/plugin/tests/salaryplugWalkTesting.h"

#include "testing/kvSimulatedTerminal.h"
#include "testing/kvTempDir.h"

#include "core/screens/vqeManageMuniments.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/shell/tests/vqmShownTexts.h"

#include "framework/controls/prmCtrls.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

struct TSmwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

struct TSmwScreen {
    std::string Name, Caption;
    bool RightToLeft = false;
    std::vector<std::string> Keys;
    std::string Picture;
};

struct TSmwSeen {
    bool AgentOpen = false;
    bool ClockSaved = false;
    bool FirstPayroll = false;
    std::string MenuCaption;
    std::vector<TSmwScreen> Screens;
    int DialogsShown = 0;
    std::vector<std::string> DriversOffered;
    std::vector<std::string> RunMessages;
    std::vector<std::string> Kinds;
    std::string ReportsCaption;
    std::vector<salwtest::TReportSeen> Reports;
};

// The reports of the reports' menu, in its order.
const char* const cSmwReports[] = {"repEmployees",    "repClockAttends", "repEmpAttendEntires", "repEmpAttends",
                                   "repEmpFurloughs", "repEmpIncidents", "repPayrolls",         "repEmpContracts"};

// The control of that name on the form; nullptr when none.
template <class T> T* Control(TWinControl& vForm, const std::string& vName) {
    for (int i = 0; i < vForm.ControlCount(); ++i)
        if (vForm.Controls(i)->Name() == vName) return dynamic_cast<T*>(vForm.Controls(i));
    return nullptr;
}

class TsalaryplugMenuWalkTest : public ::testing::TestWithParam<TSmwCase>, protected salwtest::TSalaryplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartSalaryplugWalk();
    }
    void TearDown() override { EndSalaryplugWalk(); }

    template <class TForm> TForm* OpenEntry(TTBCustomItem* vEntry, const std::string& vWhat) {
        EXPECT_NE(vEntry, nullptr) << vWhat << " is on the menu";
        if (vEntry == nullptr) return nullptr;
        vEntry->Click();
        vqetest::WalkSettle();
        auto* form = vqetest::WalkShown<TForm>();
        EXPECT_NE(form, nullptr) << "the entry " << vWhat << " opened its screen";
        return form;
    }

    void Look(TCustomForm& vForm, const std::string& vName, TSmwSeen& vSeen) {
        TSmwScreen screen;
        screen.Name = vName;
        screen.Caption = vForm.Caption();
        screen.RightToLeft = vForm.UseRightToLeftAlignment();
        screen.Keys = salwtest::KeysShown(vForm);
        screen.Picture = salwtest::Picture(vForm, "salaryplug-" + vName + "-" + GetParam().Suffix);
        vSeen.Screens.push_back(screen);
    }

    // A new clock: its name typed, the native terminal picked, its host and port typed, saved.
    void TypeClock(TCustomForm& vForm, const std::string& vPort, TSmwSeen& vSeen) {
        auto* form = dynamic_cast<TprmDBForm*>(&vForm);
        ASSERT_NE(form, nullptr);
        form->New();
        vqetest::WalkSettle();
        auto* name = Control<TprmCustomEdit>(*form, "NameEdit");
        auto* host = Control<TprmCustomEdit>(*form, "HostEdit");
        auto* port = Control<TprmCustomEdit>(*form, "PortEdit");
        auto* driver = Control<TprmComboBox>(*form, "DriverBox");
        ASSERT_TRUE(name != nullptr && host != nullptr && port != nullptr && driver != nullptr);
        auto* key = Control<TControl>(*form, "KeyEdit");
        EXPECT_TRUE(key != nullptr && key->Visible()) << "the administrator sees the clock's key";
        for (Integer i = 0; i < driver->Count(); ++i)
            vSeen.DriversOffered.push_back(driver->Items()->Items(i)->Name());
        prmCtrlsTest::TypeText(*name, QString::fromUtf8("ساعة المدخل الرئيسي"));
        for (Integer i = 0; i < driver->Count(); ++i)
            if (driver->Items()->Items(i)->Name() == "ZKNativeDevice") driver->SetItemIndex(i);
        prmCtrlsTest::TypeText(*host, QString::fromUtf8("127.0.0.1"));
        prmCtrlsTest::TypeText(*port, QString::fromStdString(vPort));
        vqetest::WalkSettle();
        Boxer.Boxer->Messages.clear();
        form->Post();
        vqetest::WalkSettle();
        EXPECT_TRUE(Boxer.Boxer->Messages.empty()) << ::testing::PrintToString(Boxer.Boxer->Messages);
        vSeen.ClockSaved = form->DBState() == dbsBrowse;
    }
};

TEST_P(TsalaryplugMenuWalkTest, TheSalariesMenuOpensThePayrollKindTheClocksCardAndTheClockRuns) {
    const TSmwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TSmwSeen seen;
    const kvtest::TempDir folder;
    const std::string pdf = folder.File("payrolls-" + std::string(c.Suffix) + ".pdf");
    // The clock the walk configures: a terminal on loopback holding one punch.
    kvtest::TSimulatedTerminal terminal;
    terminal.AddPunch("9001", rtl::EncodeDateTime(2026, 3, 4, 8, 30, 0, 0), 0);
    const bool ran = RunClient([&](TvqeMainForm& main) {
        seen.AgentOpen = salClasses::salAgent() != nullptr;
        if (TTBCustomItem* menu = vqetest::WalkEntry(main.MenuBar()->Items(), "SalMenu"))
            seen.MenuCaption = menu->Caption();
        // The payroll is on the menu before any kind is made by hand.
        seen.FirstPayroll = salwtest::KindEntry(main, "Payroll") != nullptr;
        auto* kinds = OpenEntry<TvqeKindsForm>(vqetest::WalkEntry(main.MenuBar()->Items(), "salKinds"), "kinds");
        ASSERT_NE(kinds, nullptr);
        if (salwtest::AddKindInDialog(*kinds, "EmpHourFurlagh", "اذونات ساعية", "2")) ++seen.DialogsShown;
        if (salwtest::AddKindInDialog(*kinds, "EmpDayFurlagh", "اجازات سنوية", "3")) ++seen.DialogsShown;
        if (salwtest::AddKindInDialog(*kinds, "Incidents", "مكافآت وجزاءات", "4")) ++seen.DialogsShown;
        if (salwtest::AddKindInDialog(*kinds, "EmpAttend", "دوام الموظفين", "5")) ++seen.DialogsShown;
        for (Integer i = 0; i < kinds->KindsList.Items()->Count(); ++i)
            seen.Kinds.push_back(kinds->KindsList.Items()->Items(i)->Text());
        Look(*kinds, "kinds", seen);
        kinds->Close();
        vqetest::WalkSettle();

        if (TCustomForm* payroll = OpenEntry<TCustomForm>(salwtest::KindEntry(main, "Payroll"), "payroll")) {
            EXPECT_EQ(payroll->ClassName(), "TsalaryplugPayrollForm");
            Look(*payroll, "payroll", seen);
            payroll->Close();
            vqetest::WalkSettle();
        }
        for (const auto& [guid, cls] :
             std::vector<std::pair<std::string, std::string>>{{"EmpHourFurlagh", "TsalaryplugHourFurloughsForm"},
                                                              {"EmpDayFurlagh", "TsalaryplugDayFurloughsForm"},
                                                              {"Incidents", "TsalaryplugIncidentsForm"}}) {
            SCOPED_TRACE(guid);
            if (TCustomForm* furloughs = OpenEntry<TCustomForm>(salwtest::KindEntry(main, guid), guid)) {
                EXPECT_EQ(furloughs->ClassName(), cls);
                // Its tools pick employees into the lines: the picker opens, its cancel adds none.
                TToolLink* pick = nullptr;
                prmCtrls::WalkControlsPostOrder(furloughs, [&](TControl* Control) {
                    if (auto* link = dynamic_cast<TToolLink*>(Control);
                        link && link->Visible() && link->Caption() == prmLangs::_("اختيار الموظف"))
                        pick = link;
                });
                EXPECT_NE(pick, nullptr) << "the picker's link";
                if (pick != nullptr) {
                    bool picker = false;
                    vqetest::OnDialog<TsalSelectEmployeesForm>([&](TsalSelectEmployeesForm& Dialog) {
                        picker = true;
                        Dialog.CancelBtn.Click();
                    });
                    pick->Click();
                    vqetest::WalkSettle();
                    EXPECT_TRUE(picker);
                }
                Look(*furloughs, guid, seen);
                furloughs->Close();
                vqetest::WalkSettle();
            }
        }
        // The employee times: its tools take the punches and the shift of the dates typed.
        if (TCustomForm* times = OpenEntry<TCustomForm>(salwtest::KindEntry(main, "EmpAttend"), "EmpAttend")) {
            EXPECT_EQ(times->ClassName(), "TsalaryplugAttendsForm");
            std::vector<std::string> tools;
            prmCtrls::WalkControlsPostOrder(times, [&](TControl* Control) {
                if (auto* link = dynamic_cast<TToolLink*>(Control); link && link->Visible())
                    tools.push_back(link->Caption());
            });
            for (const char* tool : {"تحميل الحضور", "من الوردية"})
                EXPECT_NE(std::find(tools.begin(), tools.end(), prmLangs::_(tool)), tools.end()) << tool;
            Look(*times, "EmpAttend", seen);
            times->Close();
            vqetest::WalkSettle();
        }
        if (TCustomForm* clocks =
                OpenEntry<TCustomForm>(vqetest::WalkEntry(main.MenuBar()->Items(), "salClocks"), "clocks")) {
            EXPECT_EQ(clocks->ClassName(), "TsalaryplugClocksForm");
            TypeClock(*clocks, terminal.Port(), seen);
            Look(*clocks, "clocks", seen);
            clocks->Close();
            vqetest::WalkSettle();
        }
        // The pay basis screens and the contracts open on the new firm.
        for (const auto& [seed, cls] :
             std::vector<std::pair<std::string, std::string>>{{"salAnxTypes", "TsalaryplugAnxTypesForm"},
                                                              {"salAnnexes", "TsalaryplugAnnexesForm"},
                                                              {"salCalcWays", "TsalaryplugCalcWaysForm"},
                                                              {"salContracts", "TsalaryplugContractsForm"},
                                                              {"salShifts", "TsalaryplugShiftsForm"},
                                                              {"salEmpShifts", "TsalaryplugEmpShiftsForm"}}) {
            SCOPED_TRACE(seed);
            if (TCustomForm* screen = OpenEntry<TCustomForm>(vqetest::WalkEntry(main.MenuBar()->Items(), seed), seed)) {
                EXPECT_EQ(screen->ClassName(), cls);
                Look(*screen, seed, seen);
                screen->Close();
                vqetest::WalkSettle();
            }
        }
        for (const char* run : {"salSyncClocks", "salCollectAttends"}) {
            SCOPED_TRACE(run);
            TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), run);
            EXPECT_NE(entry, nullptr) << run << " is on the menu";
            if (entry == nullptr) continue;
            Boxer.Boxer->Messages.clear();
            entry->Click();
            vqetest::WalkSettle();
            for (const auto& message : Boxer.Boxer->Messages)
                seen.RunMessages.push_back(::testing::PrintToString(message));
        }
        // Each report opens its form from the reports' menu; the payrolls print, with no payroll yet.
        if (TTBCustomItem* menu = vqetest::WalkEntry(main.MenuBar()->Items(), "salReports"))
            seen.ReportsCaption = menu->Caption();
        for (const char* report : cSmwReports)
            seen.Reports.push_back(salwtest::OpenReport(main, report, std::string("salaryplug-") + report + "-" + c.Suffix,
                                                        std::string(report) == "repPayrolls" ? pdf : std::string()));
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(seen.AgentOpen) << "the salaries agent opens after log-in";
    EXPECT_EQ(seen.MenuCaption, prmLangs::_("الرواتب"));
    if (!c.RightToLeft) {
        EXPECT_EQ(seen.MenuCaption, "Salaries");
    }
    EXPECT_TRUE(seen.FirstPayroll) << "the first log-in made the payroll kind";
    EXPECT_EQ(seen.DialogsShown, 4);
    ASSERT_EQ(seen.Kinds.size(), 5u) << ::testing::PrintToString(seen.Kinds);
    for (const std::string& kind : seen.Kinds)
        EXPECT_EQ(kind.find("Muniment."), std::string::npos) << kind;
    EXPECT_NE(seen.Kinds[0].find(c.RightToLeft ? "مسير رواتب" : "Payroll"), std::string::npos) << seen.Kinds[0];
    EXPECT_EQ(seen.DriversOffered,
              (std::vector<std::string>{"VQEDevice", "HandPunchDevice", "ZKNativeDevice", "ZKDevice", "ZKSSRDevice"}));
    EXPECT_EQ(seen.RunMessages, std::vector<std::string>{}) << "a clock that cannot be reached fails in the log";
    ASSERT_EQ(seen.Screens.size(), 13u);
    for (const TSmwScreen& screen : seen.Screens) {
        SCOPED_TRACE(screen.Name);
        EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
        EXPECT_EQ(screen.Keys, std::vector<std::string>{});
        EXPECT_FALSE(screen.Caption.empty());
        EXPECT_TRUE(salwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
    }
    EXPECT_EQ(seen.ReportsCaption, prmLangs::_("تقارير الرواتب"));
    ASSERT_EQ(seen.Reports.size(), std::size(cSmwReports));
    for (size_t i = 0; i < seen.Reports.size(); ++i) {
        SCOPED_TRACE(cSmwReports[i]);
        EXPECT_EQ(seen.Reports[i].RightToLeft, c.RightToLeft);
        EXPECT_EQ(seen.Reports[i].Keys, std::vector<std::string>{});
        EXPECT_EQ(seen.Reports[i].Unnamed, std::vector<std::string>{}) << "the designer names every field";
        EXPECT_FALSE(seen.Reports[i].Caption.empty());
        EXPECT_TRUE(salwtest::PictureNotBlank(seen.Reports[i].Picture)) << seen.Reports[i].Picture;
    }
    EXPECT_TRUE(seen.Reports[6].Printed);
    // No payroll yet: a PDF of no lines, which pdftotext reads.
    (void)salwtest::PdfText(pdf);
    EXPECT_TRUE(seen.ClockSaved);
    EXPECT_EQ(Psql("select \"MunGuid\" || '|' || \"MunName\" from \"Muniments\" where \"MunGuid\" = 'Payroll'"),
              std::string("Payroll|") + (c.RightToLeft ? "مسير رواتب" : "Payroll") + "\n")
        << "one payroll kind, named in the client's language";
    EXPECT_EQ(Psql("select concat_ws('|', \"AttcName\", \"AttcGuid\", \"AttcHost\", \"AttcPort\") from "
                   "\"AttendClocks\""),
              "ساعة المدخل الرئيسي|ZKNativeDevice|127.0.0.1|" + terminal.Port() + "\n");
    // The runs reached the terminal the card names; its log is kept (no
    // clearing asked) and its punch, of no employee, is not posted.
    EXPECT_FALSE(terminal.Commands().empty()) << "the runs talked to the clock";
    EXPECT_EQ(terminal.Log().size(), 1u);
    EXPECT_EQ(Psql("select count(*) from \"AttcItems\""), "0\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TsalaryplugMenuWalkTest,
                         ::testing::Values(TSmwCase{"", true, "rtl"}, TSmwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TSmwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
