// A month's payroll on a new firm in the client, as its first administrator
// makes it from the menus, in Arabic: the currency, the employees' book and
// the salary and rounding accounts typed into the ledger's cards; an annex
// type that adds, the housing allowance whose formula "Salary * 0.25" is built
// in the formula designer, and a monthly calculation way that carries it,
// typed into the salaries cards; an employee added
// from the new contract's dialog (the name the employee edit does not know
// becomes an account under the employees' book, then an employee) with his
// salary of 4750, taken with F9; a payroll kind, then January's payroll
// computed and saved. psql reads the contract, the line, its annex value and
// the payroll's voucher afterwards: the salary and the allowance debited on
// the way's salary account, the due 5937.5 credited to the employee.
#include "modules/salaries/EditEmpContract.h"
#include "modules/salaries/salClasses.h"

#include "modules/salaries/plugin/tests/salaryplugWalkTesting.h"

#include "modules/accounting/AddNewAccount.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/grids/prmDesignFormula.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class TsalaryplugPayrollWalkTest : public ::testing::Test, protected salwtest::TSalaryplugWalk {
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

    std::vector<std::string> Pictures;
    bool designed = false;
};

TEST_F(TsalaryplugPayrollWalkTest, AnEmployeesContractAndAMonthsPayrollArePostedFromTheMenus) {
    const vqetest::TStartLanguage language("");
    const vqetest::TPluginAgents agents;
    const TDateTime start = rtl::EncodeDate(2026, 1, 1);
    const TDateTime monthEnd = rtl::EncodeDate(2026, 1, 31);
    bool contractDialog = false, accountDialog = false, filled = false, payrollSaved = false;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TypeCard(main, "CurrenciesCard", "TCurrenciesCardForm", "ريال سعودي", [](TprmDBForm& Card) {
            salwtest::TypeInto(Card, "CurCodeEdit", "SAR");
            salwtest::TypeInto(Card, "CurPartValueEdit", "2");
            salwtest::TypeInto(Card, "CurEquEdit", "1");
        });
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
            salwtest::ChooseIn(Dialog.CurEdit, "ريال سعودي");
            Dialog.DateEdit.SetText(std::string());
            salwtest::TypeKeys(Dialog.DateEdit, prmDateText::DateText(start));
            Pictures.push_back(salwtest::Picture(Dialog, "salaryplug-road-contract"));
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

        // The payroll kind, then January's payroll.
        auto* kinds = dynamic_cast<TvqeKindsForm*>(salwtest::OpenScreen(main, "salKinds", "TsalaryplugKindsForm"));
        ASSERT_NE(kinds, nullptr);
        EXPECT_TRUE(salwtest::AddKindInDialog(*kinds, "Payroll", "مسير رواتب شهري", "1"));
        salwtest::CloseScreen(*kinds);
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
            lines->RowCount() == 1 && lines->DueSalaryCol->GetCells(0)->GetAsCurrency() == Currency::FromRaw(59375000);
        EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{});
        EXPECT_EQ(lines->RowCount(), 1) << ::testing::PrintToString(lines->Notices());
        EXPECT_EQ(lines->Notices(), std::vector<std::string>{});
        Pictures.push_back(salwtest::Picture(*payroll, "salaryplug-road-payroll"));
        payrollSaved = salwtest::SaveCard(*payroll);
        EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{});
        salwtest::CloseScreen(*payroll);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(contractDialog);
    EXPECT_TRUE(accountDialog);
    EXPECT_TRUE(filled);
    EXPECT_TRUE(payrollSaved);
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
              "2026-01-01|2026-01-31|4750.0000|5937.5000\n");
    EXPECT_EQ(Psql("select concat_ws('|', \"CwaNumber\", \"CwaAnnex\", \"CwaValue\") from \"CcwAnnexes\""),
              "0|1|0.0000\n")
        << "the way holds the ticked annex, its formula counting";
    EXPECT_EQ(
        Psql("select concat_ws('|', \"AnxName\", \"AnxFormula\" like '%Salary%', \"AnxType\", \"AnxIsManual\", "
             "\"AnxClass\", \"AntDirection\") from \"Annexes\" left join \"AnxTypes\" on \"AntID\" = \"AnxType\""),
        "بدل سكن|t|1|f|1\n");
    EXPECT_EQ(Psql("select concat_ws('|', x.\"AnxName\", p.\"PlaxValue\") from \"ProlAnnexes\" p join \"Annexes\" x "
                   "on x.\"AnxID\" = p.\"PlaxAnnex\""),
              "بدل سكن|1187.5000\n")
        << "a quarter of 4750";
    // The voucher of the payroll: debits on the way's salary account, the due credited to the employee.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', a.\"ElmName\", i.\"ItmDebit\", i.\"ItmCredit\"), E'\\n' order by "
                   "i.\"ItmDebit\" desc, i.\"ItmCredit\") from \"Vouchers\" v join \"Payrolls\" p on p.\"ProlID\" = "
                   "v.\"VouRefID\" join \"VouItems\" i on i.\"ItmMaster\" = v.\"VouID\" join \"Accounts\" a on "
                   "a.\"ElmID\" = i.\"ItmAccount\""),
              "رواتب وأجور|4750|0\nرواتب وأجور|1187.5|0\nعبدالله الشهري|0|5937.5\n");
}

} // namespace
