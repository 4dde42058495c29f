// A month's payroll on a new firm in the client, as its first administrator
// makes it from the menus, in Arabic: the currency (typed on the currencies
// card first, or the local currency the firm was made with, renamed on the
// card once the payroll is saved, before it is saved again), the employees' book and
// the salary and rounding accounts typed into the ledger's cards; an annex
// type that adds, the housing allowance whose formula "Salary * 0.25" is built
// in the formula designer, and a monthly calculation way that carries it,
// typed into the salaries cards; an employee added
// from the new contract's dialog (the name the employee edit does not know
// becomes an account under the employees' book, then an employee) with his
// salary of 4750, taken with F9. Then a day's work: his badge typed into his
// account, a shift of Mondays from 08:00 to 16:00 and the document that puts
// him on it, a clock typed into its card (a terminal on loopback holding his
// two punches of Monday 5 January) and collected from the menu, the punches
// paired into that Monday's times, a furlough of the next Monday and a bonus
// of 250 as an incident. Then a payroll kind, and January's payroll computed
// and saved, and its audit log opened from its link. psql reads the
// contract, the punches, times and furlough, the line with its hours, its
// annex values and the payroll's voucher afterwards: the salary, the
// allowance and the bonus debited on the way's salary account, the due
// 6187.5 credited to the employee, each line in the firm's currency with its
// local amounts; the payrolls' report, opened from the reports' menu, prints
// the same due to a PDF.
#include "modules/salaries/EditEmpContract.h"
#include "modules/salaries/salClasses.h"
#include "modules/salaries/salProlAudis.h"

#include "modules/salaries/plugin/tests/salaryplugWalkTesting.h"

#include "modules/accounting/dialogs/AddNewAccount.h"
#include "modules/accounting/agent/vqaClasses.h"

#include "testing/kvSimulatedTerminal.h"
#include "testing/kvTempDir.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/grids/prmDesignFormula.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Where the firm's own currency comes from: typed on the currencies card
// before the first document, or the local currency the firm was made with.
enum class TSpwCurrency { TypedFirst, Seeded };

struct TSpwCase {
    const char* Suffix;
    TSpwCurrency Currency;
};

class TsalaryplugPayrollWalkTest : public ::testing::TestWithParam<TSpwCase>, protected salwtest::TSalaryplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartSalaryplugWalk();
    }
    void TearDown() override { EndSalaryplugWalk(); }

    // A new record of the card, vName in its name edit, vMore typed, then saved.
    void TypeCard(TvqeMainForm& vMain, const char* vSeed, const char* vClass, const std::string& vName,
                  const std::function<void(TprmDBForm&)>& vMore) {
        SCOPED_TRACE(vSeed);
        auto* card = dynamic_cast<TprmDBForm*>(salwtest::OpenScreen(vMain, vSeed, vClass));
        ASSERT_NE(card, nullptr);
        salwtest::NewCard(*card, vName);
        if (vMore) vMore(*card);
        Boxer.Boxer->Messages.clear();
        EXPECT_TRUE(salwtest::SaveCard(*card)) << ::testing::PrintToString(Boxer.Boxer->Messages);
        Pictures.push_back(salwtest::Picture(*card, std::string("salaryplug-road-") + vSeed));
        salwtest::CloseScreen(*card);
    }

    // "Salary * vRate" built in the formula designer that the edit's button
    // opens: the salary picked from the variables filtered by its caption, a
    // value added, its operator chosen, applied; whether the designer showed.
    bool DesignSalaryTimes(TprmDBFormulaEdit& vEdit, const std::string& vRate) {
        bool shown = false;
        vqetest::OnDialog<TDesignFormulaForm>([&](TDesignFormulaForm& Designer) {
            shown = true;
            salwtest::TypeKeys(*Designer.FilterEdit, prmLangs::_("الراتب"));
            ASSERT_GE(Designer.VarListBox->Count(), 1);
            Designer.VarListBox->SetItemIndex(0);
            ASSERT_NE(Designer.VarListBox->Selected(), nullptr);
            EXPECT_EQ(Designer.VarListBox->Selected()->Name(), "Salary") << "the salary's caption comes first";
            Designer.VarListBox->DblClick();
            vqetest::WalkSettle();
            // The value is typed into the input box the designer asks with.
            const auto typing = std::make_shared<TTypingBoxer>(vRate);
            prmClasses::MsgBox()->SetMsgBoxer(typing);
            Designer.AddValueBtn->Click();
            vqetest::WalkSettle();
            prmClasses::MsgBox()->SetMsgBoxer(Boxer.Boxer);
            EXPECT_EQ(typing->Asked, 1);
            ASSERT_EQ(Designer.List->Count(), 2);
            Designer.List->SetItemIndex(1);
            Designer.opMulBtn->Click();
            vqetest::WalkSettle();
            Pictures.push_back(salwtest::Picture(Designer, "salaryplug-road-formula"));
            Designer.ApplyBtn->Click();
            vqetest::WalkSettle();
        });
        vEdit.EditButtonClick();
        vqetest::WalkSettle();
        return shown;
    }

    // Answers an input box with its text and OK.
    struct TTypingBoxer : vqusertest::TRecordingBoxer {
        explicit TTypingBoxer(std::string vText) : Text(std::move(vText)) {}
        Integer InputMsg(std::string& vResult, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice,
                         TMsgKind) override {
            ++Asked;
            vResult = Text;
            return mrOk;
        }
        std::string Text;
        int Asked = 0;
    };

    // vText typed into the cell (vRow, vColumn) key by key, ended by Return.
    static void TypeCell(TprmCustomGrid& vGrid, Integer vRow, TprmCustomColumn& vColumn, const std::string& vText) {
        TypeCells(vGrid, vRow, vColumn, {vText});
    }

    // vTexts typed into the cells of vRow from vColumn on, key by key, Tab
    // moving from one cell to the next and Return ending the last.
    static void TypeCells(TprmCustomGrid& vGrid, Integer vRow, TprmCustomColumn& vColumn,
                          const std::vector<std::string>& vTexts) {
        vGrid.SetFocus();
        vGrid.SetCurCell(vRow, vColumn.VisibleIndex(), false, false);
        vqetest::WalkSettle();
        const auto key = [&vGrid](int vKey, const QString& vChar) {
            QWidget* target = salwtest::KeyTarget(vGrid);
            QKeyEvent press(QEvent::KeyPress, vKey, Qt::NoModifier, vChar);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, vKey, Qt::NoModifier, vChar);
            QApplication::sendEvent(target, &release);
            vqetest::WalkSettle();
        };
        for (size_t i = 0; i < vTexts.size(); ++i) {
            for (const QChar c : QString::fromStdString(vTexts[i]))
                key(c.isDigit() ? int(Qt::Key_0) + c.digitValue() : int(c.unicode()), QString(c));
            if (i + 1 == vTexts.size()) break;
            key(Qt::Key_Tab, "\t");
            EXPECT_EQ(vGrid.CurCol(), vColumn.VisibleIndex() + Integer(i) + 1) << "Tab moves to the next cell";
            EXPECT_FALSE(vGrid.Editing()) << "Tab closes the cell's editor";
        }
        key(Qt::Key_Return, QString());
    }

    // The tool link of that caption on the screen; nullptr when none.
    static TToolLink* Tool(TCustomForm& vForm, const char* vCaption) {
        TToolLink* found = nullptr;
        prmCtrls::WalkControlsPostOrder(&vForm, [&](TControl* Control) {
            if (auto* link = dynamic_cast<TToolLink*>(Control);
                link && link->Visible() && link->Caption() == prmLangs::_(vCaption))
                found = link;
        });
        return found;
    }

    // A new document of the kind vGuid from its menu entry; nullptr when it did not open.
    TprmDBForm* NewDocument(TvqeMainForm& vMain, const char* vGuid, const char* vClass, TDateTime vDate) {
        TTBCustomItem* entry = salwtest::KindEntry(vMain, vGuid);
        EXPECT_NE(entry, nullptr) << vGuid;
        if (entry == nullptr) return nullptr;
        entry->Click();
        vqetest::WalkSettle();
        auto* form = dynamic_cast<TprmDBForm*>(salwtest::WaitForm(vClass));
        EXPECT_NE(form, nullptr) << vClass;
        if (form == nullptr) return nullptr;
        form->PostDBMessage(TprmDBForm::CM_DBNEW);
        vqetest::WalkSettle();
        if (auto* date = dynamic_cast<TvqeDBDateEdit*>(salwtest::Named(*form, "DateEdit"))) {
            date->SetText(std::string());
            salwtest::TypeKeys(*date, prmDateText::DateText(vDate));
        }
        return form;
    }

    // The form saved as its save button does, pictured and closed; whether it was saved.
    bool SaveDocument(TprmDBForm& vForm, const std::string& vPicture) {
        Boxer.Boxer->Messages.clear();
        Pictures.push_back(salwtest::Picture(vForm, "salaryplug-day-" + vPicture));
        const bool saved = salwtest::SaveCard(vForm);
        EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{}) << vPicture;
        salwtest::CloseScreen(vForm);
        return saved;
    }

    // A day's work before the payroll: the employee's badge, a shift on
    // Mondays, the employee put on it, his punches collected from the clock,
    // paired into the times of that Monday, a day's furlough on the next
    // Monday and a bonus of 250 as an incident.
    void DayOfWork(TvqeMainForm& vMain, kvtest::TSimulatedTerminal& vTerminal) {
        // The badge the clock knows him by.
        auto* accounts = dynamic_cast<TprmDBForm*>(salwtest::OpenScreen(vMain, "AccountsCard", "TAccountsCardForm"));
        ASSERT_NE(accounts, nullptr);
        accounts->Last();
        vqetest::WalkSettle();
        accounts->PostDBMessage(TprmDBForm::CM_DBEDIT);
        vqetest::WalkSettle();
        salwtest::TypeInto(*accounts, "BarcodeEdit", "1002");
        EXPECT_TRUE(salwtest::SaveCard(*accounts));
        salwtest::CloseScreen(*accounts);

        TypeCard(vMain, "salShifts", "TsalaryplugShiftsForm", "الدوام الصباحي", [](TprmDBForm& Card) {
            auto* items = dynamic_cast<TsalShfItemsGrid*>(salwtest::Named(Card, "ShfItemsGrid0"));
            ASSERT_NE(items, nullptr);
            TypeCell(*items, 0, *items->DayCol, salGrids::DayName(1));
            // The times as a user types them, Tab from the one to the other.
            TypeCells(*items, 0, *items->FromTimeCol, {"08:00", "16:00"});
            EXPECT_EQ(items->FromTimeCol->AsString(), "08:00");
            EXPECT_EQ(items->ToTimeCol->AsString(), "16:00");
            EXPECT_EQ(items->RowCount(), 1);
        });
        auto* shifts = dynamic_cast<TprmDBForm*>(salwtest::OpenScreen(vMain, "salEmpShifts", "TsalaryplugEmpShiftsForm"));
        ASSERT_NE(shifts, nullptr);
        shifts->PostDBMessage(TprmDBForm::CM_DBNEW);
        vqetest::WalkSettle();
        salwtest::TypeInto(*shifts, "DateEdit", prmDateText::DateText(rtl::EncodeDate(2026, 1, 1)));
        auto* eshf = dynamic_cast<TsalEshfItemsGrid*>(salwtest::Named(*shifts, "EshfItemsGrid"));
        ASSERT_NE(eshf, nullptr);
        TypeCell(*eshf, 0, *eshf->EmployeeCol, "عبدالله الشهري");
        TypeCell(*eshf, 0, *eshf->ShiftCol, "الدوام الصباحي");
        Day.ShiftsSaved = SaveDocument(*shifts, "empshifts");

        // The clock, then its punches collected from the menu.
        auto* clocks = dynamic_cast<TprmDBForm*>(salwtest::OpenScreen(vMain, "salClocks", "TsalaryplugClocksForm"));
        ASSERT_NE(clocks, nullptr);
        salwtest::NewCard(*clocks, "ساعة المدخل");
        auto* driver = dynamic_cast<TprmComboBox*>(salwtest::Named(*clocks, "DriverBox"));
        ASSERT_NE(driver, nullptr);
        for (Integer i = 0; i < driver->Count(); ++i)
            if (driver->Items()->Items(i)->Name() == "ZKNativeDevice") driver->SetItemIndex(i);
        salwtest::TypeInto(*clocks, "HostEdit", "127.0.0.1");
        salwtest::TypeInto(*clocks, "PortEdit", vTerminal.Port());
        EXPECT_TRUE(salwtest::SaveCard(*clocks));
        salwtest::CloseScreen(*clocks);
        TTBCustomItem* collect = vqetest::WalkEntry(vMain.MenuBar()->Items(), "salCollectAttends");
        ASSERT_NE(collect, nullptr);
        Boxer.Boxer->Messages.clear();
        collect->Click();
        vqetest::WalkSettle();
        EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{});

        auto* kinds = dynamic_cast<TvqeKindsForm*>(salwtest::OpenScreen(vMain, "salKinds", "TsalaryplugKindsForm"));
        ASSERT_NE(kinds, nullptr);
        EXPECT_TRUE(salwtest::AddKindInDialog(*kinds, "EmpAttend", "دوام الموظفين", "2"));
        EXPECT_TRUE(salwtest::AddKindInDialog(*kinds, "EmpDayFurlagh", "اجازات يومية", "3"));
        EXPECT_TRUE(salwtest::AddKindInDialog(*kinds, "Incidents", "مكافآت", "4"));
        salwtest::CloseScreen(*kinds);

        // Monday's punches paired into the times.
        const TDateTime monday = rtl::EncodeDate(2026, 1, 5);
        if (TprmDBForm* times = NewDocument(vMain, "EmpAttend", "TsalaryplugAttendsForm", monday)) {
            salwtest::TypeInto(*times, "FromDateEdit", prmDateText::DateText(monday));
            salwtest::TypeInto(*times, "ToDateEdit", prmDateText::DateText(monday));
            salwtest::ChooseIn(*times, "EmployeeEdit", "عبدالله الشهري");
            TToolLink* load = Tool(*times, "تحميل الحضور");
            ASSERT_NE(load, nullptr);
            load->Click();
            vqetest::WalkSettle();
            auto* grid = dynamic_cast<TsalEptItemsGrid*>(salwtest::Named(*times, "EptItemsGrid"));
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->RowCount(), 1) << "the two punches make one line";
            if (grid->RowCount() > 0) EXPECT_EQ(grid->PeriodCol->GetCells(0)->GetAsString(), "08:00");
            Day.TimesSaved = SaveDocument(*times, "times");
        }
        // The next Monday off: the line takes the document's day once the employee is chosen.
        if (TprmDBForm* furloughs =
                NewDocument(vMain, "EmpDayFurlagh", "TsalaryplugDayFurloughsForm", rtl::EncodeDate(2026, 1, 12))) {
            auto* grid = dynamic_cast<TsalEpfDayItemsGrid*>(salwtest::Named(*furloughs, "FurloughsGrid"));
            ASSERT_NE(grid, nullptr);
            TypeCell(*grid, 0, *grid->EmployeeCol, "عبدالله الشهري");
            Day.FurloughSaved = SaveDocument(*furloughs, "furlough");
        }
        // The bonus: an annex entered by hand, its due typed.
        TypeCard(vMain, "salAnnexes", "TsalaryplugAnnexesForm", "مكافأة", [](TprmDBForm& Card) {
            salwtest::ChooseIn(Card, "TypeEdit", "بدلات");
            auto* manual = dynamic_cast<TprmCustomCheckBox*>(salwtest::Named(Card, "IsManualChk"));
            ASSERT_NE(manual, nullptr);
            manual->Toggle();
            vqetest::WalkSettle();
        });
        if (TprmDBForm* incidents =
                NewDocument(vMain, "Incidents", "TsalaryplugIncidentsForm", rtl::EncodeDate(2026, 1, 20))) {
            auto* grid = dynamic_cast<TsalIncidentsGrid*>(salwtest::Named(*incidents, "IncidentsGrid"));
            ASSERT_NE(grid, nullptr);
            TypeCell(*grid, 0, *grid->EmployeeCol, "عبدالله الشهري");
            TypeCell(*grid, 0, *grid->AnnexCol, "مكافأة");
            TypeCell(*grid, 0, *grid->DueValueCol, "250");
            Day.IncidentSaved = SaveDocument(*incidents, "incident");
        }
    }

    // The text of the card's edit vName typed over as the keyboard does it:
    // all of it selected (Ctrl+A), then vText typed in its place.
    static void RetypeInto(TprmDBForm& vCard, const std::string& vName, const std::string& vText) {
        auto* control = dynamic_cast<TWinControl*>(salwtest::Named(vCard, vName));
        ASSERT_NE(control, nullptr) << vName;
        control->SetFocus();
        vqetest::WalkSettle();
        QWidget* target = salwtest::KeyTarget(*control);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(target, &release);
        salwtest::TypeKeys(*control, vText);
    }

    // The local currency the firm was made with (vID) given the riyal's name
    // and code on the currencies card: turned to it, edited, typed over,
    // saved; whether it was saved under its id.
    bool RenameLocalCurrency(TvqeMainForm& vMain, Int64 vID) {
        auto* card = dynamic_cast<TprmDBForm*>(salwtest::OpenScreen(vMain, "CurrenciesCard", "TCurrenciesCardForm"));
        EXPECT_NE(card, nullptr);
        if (card == nullptr) return false;
        card->SetID(vID);
        vqetest::WalkSettle();
        card->PostDBMessage(TprmDBForm::CM_DBEDIT);
        vqetest::WalkSettle();
        EXPECT_EQ(card->DBState(), dbsEdit) << "the local currency opens for editing";
        RetypeInto(*card, "NameEdit", "ريال سعودي");
        RetypeInto(*card, "CurCodeEdit", "SAR");
        Boxer.Boxer->Messages.clear();
        const bool saved = salwtest::SaveCard(*card) && card->ID() == vID;
        EXPECT_TRUE(saved) << ::testing::PrintToString(Boxer.Boxer->Messages);
        salwtest::CloseScreen(*card);
        return saved;
    }

    struct TDay {
        bool ShiftsSaved = false, TimesSaved = false, FurloughSaved = false, IncidentSaved = false;
    } Day;
    std::vector<std::string> Pictures;
    bool designed = false;
};

TEST_P(TsalaryplugPayrollWalkTest, AnEmployeesContractAndAMonthsPayrollArePostedFromTheMenus) {
    const TSpwCase& c = GetParam();
    const vqetest::TStartLanguage language("");
    const vqetest::TPluginAgents agents;
    const TDateTime start = rtl::EncodeDate(2026, 1, 1);
    const TDateTime monthEnd = rtl::EncodeDate(2026, 1, 31);
    bool contractDialog = false, accountDialog = false, filled = false, payrollSaved = false, resaved = false;
    std::string voucherBefore;
    const kvtest::TempDir folder;
    const std::string pdf = folder.File("payrolls.pdf");
    salwtest::TReportSeen report;
    Integer auditRows = 0;
    TDateTime auditDate;
    // The clock at the door: his two punches of Monday 5 January.
    kvtest::TSimulatedTerminal terminal;
    terminal.AddPunch("1002", rtl::EncodeDateTime(2026, 1, 5, 8, 0, 0, 0), 0);
    terminal.AddPunch("1002", rtl::EncodeDateTime(2026, 1, 5, 16, 0, 0, 0), 1);
    Int64 currency = 0;
    std::string currencyName;
    bool renamed = false;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TAccAgent* agent = vqaClasses::AccAgent();
        ASSERT_NE(agent, nullptr) << "the accounting agent opened with the session";
        if (c.Currency == TSpwCurrency::TypedFirst)
            TypeCard(main, "CurrenciesCard", "TCurrenciesCardForm", "ريال سعودي", [](TprmDBForm& Card) {
                salwtest::TypeInto(Card, "CurCodeEdit", "SAR");
                salwtest::TypeInto(Card, "CurPartValueEdit", "2");
                salwtest::TypeInto(Card, "CurEquEdit", "1");
            });
        currency = agent->BaseCur().ID;
        currencyName = agent->BaseCur().Name;
        ASSERT_NE(currency, 0) << "the firm's own currency";
        EXPECT_EQ(currencyName == "ريال سعودي", c.Currency == TSpwCurrency::TypedFirst) << currencyName;
        TypeCard(main, "AccountsCard", "TAccountsCardForm", "الموظفون", [](TprmDBForm& Card) {
            salwtest::TypeInto(Card, "AccCodeEdit", "21");
            auto* book = dynamic_cast<TprmCustomCheckBox*>(salwtest::Named(Card, "IsBookChk"));
            ASSERT_NE(book, nullptr);
            book->Toggle();
            vqetest::WalkSettle();
            EXPECT_TRUE(book->Checked()) << "the employees' account is a book";
        });
        TypeCard(main, "AccountsCard", "TAccountsCardForm", "رواتب وأجور",
                 [](TprmDBForm& Card) { salwtest::TypeInto(Card, "AccCodeEdit", "5101"); });
        TypeCard(main, "AccountsCard", "TAccountsCardForm", "فروقات تقريب الرواتب",
                 [](TprmDBForm& Card) { salwtest::TypeInto(Card, "AccCodeEdit", "5102"); });
        TypeCard(main, "salAnxTypes", "TsalaryplugAnxTypesForm", "بدلات", [](TprmDBForm& Card) {
            auto* box = dynamic_cast<TAnxDirectionBox*>(salwtest::Named(Card, "DirectionBox"));
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->SelectByName("AnxTypeAddition")) << "the direction box offers the addition";
            vqetest::WalkSettle();
        });
        TypeCard(main, "salAnnexes", "TsalaryplugAnnexesForm", "بدل سكن", [&](TprmDBForm& Card) {
            salwtest::ChooseIn(Card, "TypeEdit", "بدلات");
            auto* formula = dynamic_cast<TprmDBFormulaEdit*>(salwtest::Named(Card, "FormulaEdit"));
            ASSERT_NE(formula, nullptr);
            // A formula is built, not typed: the keys leave it empty.
            salwtest::TypeKeys(*formula, "Salary * 0.25");
            EXPECT_EQ(formula->FormulaText(), "");
            designed = DesignSalaryTimes(*formula, "0.25");
            EXPECT_EQ(formula->Text(), prmLangs::_("الراتب") + " * 0.25");
        });
        TypeCard(main, "salCalcWays", "TsalaryplugCalcWaysForm", "الراتب الشهري", [&](TprmDBForm& Card) {
            salwtest::TypeInto(Card, "DaysEdit", "30");
            salwtest::TypeInto(Card, "HoursEdit", "8");
            auto* monthly = dynamic_cast<TprmCustomCheckBox*>(salwtest::Named(Card, "IsMonthlyChk"));
            ASSERT_NE(monthly, nullptr);
            monthly->Toggle();
            EXPECT_TRUE(monthly->Checked());
            salwtest::TypeInto(Card, "StartDateEdit", prmDateText::DateText(start));
            salwtest::ChooseIn(Card, "AccSalaryEdit", "رواتب وأجور");
            salwtest::ChooseIn(Card, "AccRoundEdit", "فروقات تقريب الرواتب");
            auto* grid = dynamic_cast<TsalCcwAnnexesGrid*>(salwtest::Named(Card, "CcwAnnexesGrid"));
            ASSERT_NE(grid, nullptr);
            ASSERT_EQ(grid->RowCount(), 1) << "the new way lists the computed annex: "
                                           << Psql("select concat_ws('|', \"AnxName\", \"AnxClass\", "
                                                   "\"AnxIsManual\") from \"Annexes\"");
            EXPECT_EQ(grid->AnnexCol->GetCells(0)->GetAsString(), "بدل سكن");
            grid->SetActiveRow(0);
            grid->CheckedCol->SetAsBoolean(true);
            grid->SetModified(true);
        });

        // The contract: a new employee from the employee edit's add-new, then the contract's terms.
        TCustomForm* contracts = salwtest::OpenScreen(main, "salContracts", "TsalaryplugContractsForm");
        ASSERT_NE(contracts, nullptr);
        auto* contractsGrid = dynamic_cast<TsalEmpContractsGrid*>(salwtest::Named(*contracts, "EmpContractsGrid"));
        auto* newButton = dynamic_cast<TButton*>(salwtest::Named(*contracts, "NewBtn"));
        ASSERT_TRUE(contractsGrid != nullptr && newButton != nullptr);
        vqetest::OnDialog<TEditEmpContractForm>([&](TEditEmpContractForm& Dialog) {
            contractDialog = true;
            vqetest::OnDialog<TAddNewAccountForm>([&](TAddNewAccountForm& Add) {
                accountDialog = true;
                EXPECT_EQ(Add.NameEdit.Text(), "عبدالله الشهري");
                salwtest::TypeKeys(Add.CodeEdit, "1002");
                salwtest::ChooseIn(Add.AccParentEdit, "الموظفون");
                EXPECT_NE(Add.AccParentEdit.Data(), 0)
                    << "the employees' book is offered: "
                    << Psql("select string_agg(concat_ws('|', \"ElmName\", \"ElmIsBook\", \"ElmParent\"), ',') from "
                            "\"Accounts\"")
                    << " text " << Add.AccParentEdit.Text();
                Boxer.Boxer->Messages.clear();
                Add.OKBtn.Click();
                vqetest::WalkSettle();
                EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{});
                if (Add.Visible() && Add.ModalResult() != mrOk) {
                    ADD_FAILURE() << "the new account's dialog refused its OK";
                    Add.SetModalResult(mrCancel);
                }
            });
            Dialog.EmpEdit.SetText("عبدالله الشهري");
            Word key = prmGrids::VkF12;
            Dialog.EmpEdit.KeyDown(key, {ssCtrl});
            vqetest::WalkSettle();
            EXPECT_TRUE(accountDialog) << "Ctrl+F12 on a name not known opens the new account's dialog";
            EXPECT_NE(Dialog.EmpEdit.Data(), 0) << "the new account is the contract's employee";
            if (Dialog.EmpEdit.Data() == 0) {
                Dialog.SetModalResult(mrCancel);
                return;
            }
            salwtest::ChooseIn(Dialog.CalcWaysEdit, "الراتب الشهري");
            salwtest::TypeKeys(Dialog.SalaryEdit, "4750");
            // A new contract comes in the base currency.
            EXPECT_EQ(Dialog.CurEdit.Data(), currency);
            EXPECT_NE(Dialog.CurEdit.Text().find(currencyName), std::string::npos) << Dialog.CurEdit.Text();
            Dialog.DateEdit.SetText(std::string());
            salwtest::TypeKeys(Dialog.DateEdit, prmDateText::DateText(start));
            Pictures.push_back(salwtest::Picture(Dialog, std::string("salaryplug-road-contract-") + c.Suffix));
            Boxer.Boxer->Messages.clear();
            // F9 takes the dialog as its OK button does.
            QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : Dialog.Widget();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_F9, Qt::NoModifier);
            QApplication::sendEvent(target, &release);
            vqetest::WalkSettle();
            if (Dialog.Visible() && Dialog.ModalResult() != mrOk) {
                ADD_FAILURE() << "F9 did not take the contract: " << ::testing::PrintToString(Boxer.Boxer->Messages)
                              << " emp " << Dialog.EmpEdit.Data() << " date " << Dialog.DateEdit.AsDate().Value
                              << " way " << Dialog.CalcWaysEdit.Data() << " cur " << Dialog.CurEdit.Data();
                Dialog.OKBtn.Click();
                vqetest::WalkSettle();
                if (Dialog.Visible() && Dialog.ModalResult() != mrOk) {
                    ADD_FAILURE() << "OK did not take it either " << ::testing::PrintToString(Boxer.Boxer->Messages);
                    Dialog.SetModalResult(mrCancel);
                }
            }
            EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{});
        });
        newButton->Click();
        vqetest::WalkSettle();
        ASSERT_EQ(contractsGrid->RowCount(), 1) << "the new contract is listed";
        Pictures.push_back(salwtest::Picture(*contracts, "salaryplug-road-contracts"));
        salwtest::CloseScreen(*contracts);

        DayOfWork(main, terminal);

        // January's payroll, of the payroll kind the first log-in made.
        TTBCustomItem* entry = salwtest::KindEntry(main, "Payroll");
        ASSERT_NE(entry, nullptr);
        entry->Click();
        vqetest::WalkSettle();
        auto* payroll = dynamic_cast<TprmDBForm*>(salwtest::WaitForm("TsalaryplugPayrollForm"));
        ASSERT_NE(payroll, nullptr);
        payroll->PostDBMessage(TprmDBForm::CM_DBNEW);
        vqetest::WalkSettle();
        auto* date = dynamic_cast<TvqeDBDateEdit*>(salwtest::Named(*payroll, "DateEdit"));
        auto* lines = dynamic_cast<TsalPayrollGrid*>(salwtest::Named(*payroll, "PayrollGrid"));
        ASSERT_TRUE(date != nullptr && lines != nullptr);
        date->SetText(std::string());
        salwtest::TypeKeys(*date, prmDateText::DateText(monthEnd));
        TToolLink* compute = nullptr;
        prmCtrls::WalkControlsPostOrder(payroll, [&](TControl* Control) {
            if (auto* link = dynamic_cast<TToolLink*>(Control);
                link && link->Visible() && link->Caption() == prmLangs::_("احتساب"))
                compute = link;
        });
        ASSERT_NE(compute, nullptr) << "the payroll shows its compute link";
        Boxer.Boxer->Messages.clear();
        compute->Click();
        vqetest::WalkSettle();
        filled =
            lines->RowCount() == 1 && lines->DueSalaryCol->GetCells(0)->GetAsCurrency() == Currency::FromRaw(61875000);
        EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{});
        EXPECT_EQ(lines->RowCount(), 1) << ::testing::PrintToString(lines->Notices());
        EXPECT_EQ(lines->Notices(), std::vector<std::string>{});
        Pictures.push_back(salwtest::Picture(*payroll, std::string("salaryplug-road-payroll-") + c.Suffix));
        payrollSaved = salwtest::SaveCard(*payroll);
        EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{});
        // The saved payroll's audit log, from its link.
        if (TToolLink* audits = Tool(*payroll, "العمليات")) {
            vqetest::OnDialog<TProlAuditsGrid>([&](TProlAuditsGrid& Dialog) {
                auditRows = Dialog.ProlAuditsGrid().RowCount();
                if (const TprmGridCell* cell = Dialog.ProlAuditsGrid().DateCol->GetCells(0))
                    auditDate = cell->GetAsDateTime();
                Pictures.push_back(salwtest::Picture(Dialog, "salaryplug-road-payroll-audits"));
                Dialog.Close();
            });
            audits->Click();
            vqetest::WalkSettle();
        } else {
            ADD_FAILURE() << "the payroll shows its audits link";
        }
        // The local currency renamed once the payroll is saved, with no new log-in before it is saved again.
        if (c.Currency == TSpwCurrency::Seeded) renamed = RenameLocalCurrency(main, currency);
        // Computed again and saved again: the same line and the same voucher.
        voucherBefore = Psql("select string_agg(\"VouID\"::text, ',') from \"Vouchers\" v join \"Payrolls\" p on "
                             "p.\"ProlID\" = v.\"VouRefID\"");
        if (TToolLink* again = Tool(*payroll, "احتساب")) {
            Boxer.Boxer->Messages.clear();
            again->Click();
            vqetest::WalkSettle();
            EXPECT_EQ(lines->RowCount(), 1) << "the payroll's own period is computed again";
            resaved = salwtest::SaveCard(*payroll);
            EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{}) << "no question: no line is dropped";
        } else {
            ADD_FAILURE() << "the saved payroll shows its compute link";
        }
        salwtest::CloseScreen(*payroll);
        // The payrolls' report from the reports' menu, printed with its shipped design.
        report = salwtest::OpenReport(main, "repPayrolls", "salaryplug-road-payrolls-report", pdf);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(report.Printed);
    EXPECT_EQ(report.Keys, std::vector<std::string>{});
    EXPECT_TRUE(report.RightToLeft);
    Pictures.push_back(report.Picture);
    // The report's due is the voucher's credit to the employee, to the last decimal.
    const std::string printed = salwtest::PdfText(pdf);
    for (const char* word : {"عبدالله الشهري", "4750", "6187.5", "المستحق"})
        EXPECT_NE(printed.find(word), std::string::npos) << word << "\n" << printed;
    EXPECT_TRUE(contractDialog);
    EXPECT_TRUE(accountDialog);
    EXPECT_TRUE(filled);
    EXPECT_TRUE(payrollSaved);
    EXPECT_TRUE(resaved);
    EXPECT_NE(voucherBefore, "\n");
    EXPECT_EQ(Psql("select string_agg(\"VouID\"::text, ',') from \"Vouchers\" v join \"Payrolls\" p on p.\"ProlID\" = "
                   "v.\"VouRefID\""),
              voucherBefore)
        << "saved again, the payroll keeps its one voucher";
    EXPECT_GE(auditRows, 1) << "the payroll's insert is audited";
    EXPECT_EQ(auditDate.Value, monthEnd.Value) << "the payroll's date as it was saved";
    EXPECT_TRUE(designed) << "the formula edit's button opens the designer";
    for (const std::string& picture : Pictures)
        EXPECT_TRUE(salwtest::PictureNotBlank(picture)) << picture;

    EXPECT_EQ(Psql("select concat_ws('|', a.\"ElmName\", c.\"EmpcSalary\", w.\"CcwName\", c.\"EmpcDate\"::date) from "
                   "\"EmpContracts\" c join \"Employees\" e on e.\"EmpID\" = c.\"EmpcEmployee\" join \"Accounts\" a on "
                   "a.\"ElmID\" = e.\"EmpID\" join \"CalcWays\" w on w.\"CcwID\" = c.\"EmpcCalcWay\""),
              "عبدالله الشهري|4750.0000|الراتب الشهري|2026-01-01\n");
    EXPECT_EQ(Psql("select concat_ws('|', \"PltmFromDate\"::date, \"PltmToDate\"::date, \"PltmCalcSalary\", "
                   "\"PltmDueSalary\") "
                   "from \"ProlItems\""),
              "2026-01-01|2026-01-31|4750.0000|6187.5000\n")
        << "the salary, a quarter of it and the bonus";
    // Four Mondays of eight hours, the first one worked, the second off.
    EXPECT_EQ(Psql("select concat_ws('|', \"PltmHShift\", \"PltmHPresence\", \"PltmHAbsence\", \"PltmDFurlough\", "
                   "\"PltmHFurlough\", \"PltmHOverTime\") from \"ProlItems\""),
              "32|8|16|1|0|0\n");
    EXPECT_TRUE(Day.ShiftsSaved && Day.TimesSaved && Day.FurloughSaved && Day.IncidentSaved);
    EXPECT_EQ(Psql("select concat_ws('|', \"ShtmKind\", \"ShtmDay\", \"ShtmFromTime\", \"ShtmToTime\") from \"ShfItems\""),
              "0|1|08:00:00|16:00:00\n")
        << "Monday, in whole minutes";
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"ElmCode\", \"AtctmDate\"), ',' order by \"AtctmDate\") "
                   "from \"AttcItems\" join \"Accounts\" on \"ElmID\" = \"AtctmEmployee\""),
              "1002|2026-01-05 08:00:00,1002|2026-01-05 16:00:00\n")
        << "the clock's punches, matched by the badge";
    EXPECT_EQ(Psql("select concat_ws('|', \"ElmCode\", \"EptmInDate\", \"EptmOutDate\", \"EptmInID\" is not null) "
                   "from \"EptItems\" join \"Accounts\" on \"ElmID\" = \"EptmEmployee\""),
              "1002|2026-01-05 08:00:00|2026-01-05 16:00:00|t\n");
    EXPECT_EQ(Psql("select concat_ws('|', \"ElmCode\", \"EftmFromDate\", \"EftmToDate\") from \"EpfItems\" join "
                   "\"Accounts\" on \"ElmID\" = \"EftmEmployee\""),
              "1002|2026-01-12 00:00:00|2026-01-12 23:59:59.999\n");
    EXPECT_EQ(Psql("select concat_ws('|', \"CwaNumber\", \"CwaAnnex\", \"CwaValue\") from \"CcwAnnexes\""),
              "0|1|0.0000\n")
        << "the way holds the ticked annex, its formula counting";
    EXPECT_EQ(
        Psql("select concat_ws('|', \"AnxName\", \"AnxFormula\" like '%Salary%', \"AnxType\", \"AnxIsManual\", "
             "\"AnxClass\", \"AntDirection\") from \"Annexes\" left join \"AnxTypes\" on \"AntID\" = \"AnxType\" "
             "order by \"AnxID\""),
        "بدل سكن|t|1|f|1\nمكافأة|1|t|1\n") << "the bonus has no formula";
    EXPECT_EQ(Psql("select concat_ws('|', x.\"AnxName\", p.\"PlaxValue\") from \"ProlAnnexes\" p join \"Annexes\" x "
                   "on x.\"AnxID\" = p.\"PlaxAnnex\" order by p.\"PlaxAnnex\""),
              "بدل سكن|1187.5000\nمكافأة|250.0000\n")
        << "a quarter of 4750, and the incident's bonus";
    // The firm's one currency, whichever side of the first document it was typed.
    EXPECT_EQ(renamed, c.Currency == TSpwCurrency::Seeded) << "the local currency renamed on its card";
    EXPECT_EQ(Psql("select concat_ws('|', \"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") from \"Currencies\""),
              std::to_string(currency) + "|ريال سعودي|SAR|1\n");
    // The voucher of the payroll line by line: debits on the way's salary
    // account, the due credited to the employee, each in the firm's currency
    // with its local amounts the same.
    const auto line = [currency](const char* vAccount, const char* vDebit, const char* vCredit) {
        return std::string(vAccount) + "|" + std::to_string(currency) + "|" + vDebit + "|" + vCredit + "|" + vDebit +
               "|" + vCredit + "\n";
    };
    EXPECT_EQ(Psql("select concat_ws('|', a.\"ElmName\", i.\"ItmCur\", i.\"ItmCurDebit\", i.\"ItmCurCredit\", "
                   "i.\"ItmDebit\"::numeric(19, 4), i.\"ItmCredit\"::numeric(19, 4)) from \"Vouchers\" v join "
                   "\"Payrolls\" p on p.\"ProlID\" = v.\"VouRefID\" join \"VouItems\" i on i.\"ItmMaster\" = "
                   "v.\"VouID\" join \"Accounts\" a on a.\"ElmID\" = i.\"ItmAccount\" order by i.\"ItmDebit\" desc, "
                   "i.\"ItmCredit\""),
              line("رواتب وأجور", "4750.0000", "0.0000") + line("رواتب وأجور", "1187.5000", "0.0000") +
                  line("رواتب وأجور", "250.0000", "0.0000") + line("عبدالله الشهري", "0.0000", "6187.5000"));
}

INSTANTIATE_TEST_SUITE_P(Currencies, TsalaryplugPayrollWalkTest,
                         ::testing::Values(TSpwCase{"typed", TSpwCurrency::TypedFirst},
                                           TSpwCase{"seeded", TSpwCurrency::Seeded}),
                         [](const ::testing::TestParamInfo<TSpwCase>& vInfo) { return std::string(vInfo.param.Suffix); });

} // namespace
