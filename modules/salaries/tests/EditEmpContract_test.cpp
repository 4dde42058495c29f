// The contract dialog's edges on a firm of the program's projects: a
// contract that does not exist opens nothing, and ending a contract accepts
// an end on its first or its last day and refuses one a day outside it,
// naming the invalid date and keeping the dialog open.
#include "modules/salaries/EditEmpContract.h"
#include "modules/salaries/salSelectEmployees.h"

#include "modules/salaries/tests/salPayrollFixture.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/users/tests/vqUserPassTesting.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QTimer>

#include <string>
#include <vector>

namespace {

using saltest::Day;

// Posted events, queued calls and the forms' idle start-up run.
void Settle() {
    // Work done in one round can queue more for the next, hence several rounds.
    for (int i = 0; i < 5; ++i) {
        Application()->ProcessMessages();
        tkAppEvents::Idle();
    }
}

class TEditEmpContractTest : public saltest::TsalPayrollFixture {};

// The second id lies above the 32-bit range, so the test covers an id that is large as well as the
// plain zero.
TEST_F(TEditEmpContractTest, AContractThatDoesNotExistOpensNothing) {
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    for (const Int64 id : {Int64(0), Int64(9000000001)}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(EditEmpContract::DoEditEmpcContract(id));
        EXPECT_FALSE(EditEmpContract::DoViewEmpcContract(id));
        EXPECT_FALSE(EditEmpContract::DoEndEmpcContract(id));
    }
    // Gives a dialog opened by a queued call the time to appear before the check that none is
    // shown.
    Settle();
    EXPECT_EQ(vqetest::ShownDialog<TEditEmpContractForm>(), nullptr);
}

// The cases run in turn on one contract. The second ends it again after the first has already
// stored an end, so the later date has to replace the earlier one.
TEST_F(TEditEmpContractTest, AnEndOnTheContractsFirstOrLastDayIsTakenAndADayOutsideIsRefused) {
    // Fixes the upper edge that the cases below step onto and over.
    Run("update \"EmpContracts\" set \"EmpcToDate\" = '2024-12-31' where \"EmpcID\" = " + std::to_string(Contract));
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    vqusertest::TBoxerScope boxer;
    struct TCase {
        TDateTime End;
        bool Taken;
    };
    const TCase cases[] = {
        {Day(2024, 1, 1), true},    // its first day
        {Day(2024, 12, 31), true},  // its to-date
        {Day(2023, 12, 31), false}, // a day before it starts
        {Day(2025, 1, 1), false},   // a day after its to-date
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.End.Value);
        // The messages are compared as a whole list, so each case has to start with none.
        boxer.Boxer->Messages.clear();
        bool refused = false;
        // Registered before the call that opens the dialog, because that call returns only when
        // the dialog has closed.
        vqetest::OnDialog<TEditEmpContractForm>([&](TEditEmpContractForm& Dialog) {
            EXPECT_EQ(Dialog.Mode(), TEditEmpContractForm::cmEnd);
            Dialog.EndDateEdit.SetAsDate(c.End);
            Dialog.EndCauseEdit.SetText("استقالة");
            Dialog.OKBtn.Click();
            // Asked once the dialog answered the OK: a refused one stays up with what was typed.
            QTimer::singleShot(0, QCoreApplication::instance(), [&refused] {
                // A dialog still shown with mrNone has refused the OK. Cancelling it lets the
                // modal call return; otherwise the test would wait forever.
                if (auto* shown = vqetest::ShownDialog<TEditEmpContractForm>();
                    shown && shown->ModalResult() == mrNone) {
                    refused = true;
                    shown->SetModalResult(mrCancel);
                }
            });
        });
        EXPECT_EQ(EditEmpContract::DoEndEmpcContract(Contract), c.Taken);
        // The queued lambda holds refused by reference, so it has to run here, while the variable
        // is still in scope.
        Settle(); // the question after an accepted OK finds no dialog
        EXPECT_EQ(refused, !c.Taken) << ::testing::PrintToString(boxer.Boxer->Messages);
        if (c.Taken) {
            // Checks the date and the cause in one string; the first case reads 2024-01-01, a bar
            // and the cause typed above.
            EXPECT_EQ(SessionSql("select \"EmpcEndDate\"::date || '|' || \"EmpcEndCause\" from \"EmpContracts\" where "
                                 "\"EmpcID\" = " +
                                 std::to_string(Contract)),
                      rtl::FormatDateTime("yyyy-mm-dd", c.End) + "|استقالة");
        } else {
            // Equality with a list of one also fails if the same refusal is reported twice.
            EXPECT_EQ(boxer.Boxer->Messages, std::vector<std::string>{prmLangs::_("salaries->msgInvalidDate")});
        }
    }
}

// The accepted case has to stay last: the contracts are counted once before the loop, and a saved
// one would upset the count in a refused case after it.
TEST_F(TEditEmpContractTest, ANewContractTakesTheBaseCurrencyAndIsRefusedWithoutAWayOrACurrency) {
    // A base currency is a row with CurEqu 1. One is added only if the data has none, since a
    // second could change which one the query below picks.
    if (Sql("select count(*) from \"Currencies\" where \"CurEqu\" = 1") == "0")
        Run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") values (90, 'ريال', 'SAR', 1)");
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    vqusertest::TBoxerScope boxer;
    // With several such currencies the lowest id is the one expected in the dialog.
    const Integer base = std::stoi(SessionSql("select min(\"CurID\") from \"Currencies\" where \"CurEqu\" = 1"));
    const std::string before = SessionSql("select count(*) from \"EmpContracts\"");
    struct TCase {
        bool Way;
        bool Currency;
        const char* Refusal; // nullptr: taken
    };
    const TCase cases[] = {
        {false, true, EditEmpContract::NoCalcWayMessage},
        {true, false, EditEmpContract::NoCurrencyMessage},
        {true, true, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Refusal != nullptr ? c.Refusal : "taken");
        boxer.Boxer->Messages.clear();
        bool refused = false;
        // Starts at a value that is no currency id, so a dialog that never opens fails the
        // comparison below.
        Integer shownCurrency = -1;
        vqetest::OnDialog<TEditEmpContractForm>([&](TEditEmpContractForm& Dialog) {
            // Read before anything is typed, so it is the dialog's own preset.
            shownCurrency = static_cast<Integer>(Dialog.CurEdit.Data());
            Dialog.EmpEdit.SetData(1107);
            if (c.Way) Dialog.CalcWaysEdit.SetData(1);
            // Zero takes the preset currency away. The other cases leave it alone, so the contract
            // saved at the end carries the preset and not a value set by the test.
            if (!c.Currency) Dialog.CurEdit.SetData(0);
            Dialog.SalaryEdit.SetAsCurrency(Currency(3000));
            Dialog.OKBtn.Click();
            QTimer::singleShot(0, QCoreApplication::instance(), [&refused] {
                if (auto* shown = vqetest::ShownDialog<TEditEmpContractForm>();
                    shown && shown->ModalResult() == mrNone) {
                    refused = true;
                    shown->SetModalResult(mrCancel);
                }
            });
        });
        EXPECT_EQ(EditEmpContract::DoNewEmpcContract(), c.Refusal == nullptr);
        Settle();
        EXPECT_EQ(shownCurrency, base) << "a new contract is in the base currency";
        EXPECT_EQ(refused, c.Refusal != nullptr);
        if (c.Refusal != nullptr) {
            EXPECT_EQ(boxer.Boxer->Messages, std::vector<std::string>{prmLangs::_(c.Refusal)});
            // Neither the refused OK nor the cancel after it may leave a row behind.
            EXPECT_EQ(SessionSql("select count(*) from \"EmpContracts\""), before);
        }
    }
    // The highest id of employee 1107 is the contract just saved. With 90 as the base currency the
    // text is 90:1, the 1 being the way set in the dialog.
    EXPECT_EQ(SessionSql("select \"EmpcCur\" || ':' || \"EmpcCalcWay\" from \"EmpContracts\" where \"EmpcEmployee\" = "
                         "1107 order by \"EmpcID\" desc limit 1"),
              std::to_string(base) + ":1");
}

// The dates are written to EmpcEndDate, while the picker filters on the view's EmpcReleaseDate, so
// the test also relies on the view deriving one from the other.
TEST_F(TEditEmpContractTest, ThePickerOffersEmployeesInForceAndItsCancelEmptiesTheCallersArray) {
    // 1107 released yesterday; 1120 released next year; 1099 without a release date.
    Run("update \"EmpContracts\" set \"EmpcEndDate\" = current_date - 1 where \"EmpcEmployee\" = 1107");
    Run("update \"EmpContracts\" set \"EmpcEndDate\" = current_date + 365 where \"EmpcEmployee\" = 1120");
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    std::vector<Int64> offered;
    // Runs with the dialog already loaded. The ids are collected by row tag, in the order of the
    // employees' codes.
    vqetest::OnDialog<TsalSelectEmployeesForm>([&](TsalSelectEmployeesForm& Dialog) {
        for (Integer row = 0; row < Dialog.EmpGrid.RowCount(); ++row) {
            Dialog.EmpGrid.SetActiveRow(row);
            offered.push_back(Dialog.EmpGrid.ActiveGridRow()->Tag());
        }
        // Down pressed in the name filter moves the list's cursor.
        Dialog.EmpGrid.SetCurCell(0, 1, false, false);
        Dialog.EmpEdit.SetFocus();
        // Lets the change of focus take effect before the focused widget is asked for.
        QCoreApplication::processEvents();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QWidget* focused = QApplication::focusWidget();
        // The key goes to the widget that really has the focus, which may be one inside the edit;
        // the edit's own widget serves when nothing has it.
        QApplication::sendEvent(focused != nullptr ? focused : Dialog.EmpEdit.Widget(), &down);
        // The cursor started on row 0 and would still be there if the filter had kept the key.
        EXPECT_EQ(Dialog.EmpGrid.CurRow(), 1);
        // The loop above left the last row active, and the tick goes to the active row. Row 0 is
        // employee 1099.
        Dialog.EmpGrid.SetActiveRow(0);
        Dialog.CheckedCol->SetAsBoolean(true);
        Dialog.OKBtn.Click();
    });
    TKeyArray picked;
    ASSERT_TRUE(salSelectEmployees::DoSelectEmployees(picked));
    EXPECT_EQ(offered, (std::vector<Int64>{1099, 1120})) << "the one released yesterday is not offered";
    // An assert and not an expect, because the lines below index up to 1120.
    ASSERT_GT(picked.size(), 1120u);
    EXPECT_TRUE(picked[1099].HasHit());
    EXPECT_EQ(picked[1099].Name, prmStrings::MergeCode("1099", "سعد الدوسري"));
    // Offered but not ticked: the entry exists without a hit.
    EXPECT_FALSE(picked[1120].HasHit());

    // A part of the name narrows the list; Cancel empties what the caller held.
    vqetest::OnDialog<TsalSelectEmployeesForm>([&](TsalSelectEmployeesForm& Dialog) {
        // Setting the text fires OnChange, which reloads the grid at once, so the rows read next
        // are the narrowed ones.
        Dialog.EmpEdit.SetText("نورة");
        offered.clear();
        for (Integer row = 0; row < Dialog.EmpGrid.RowCount(); ++row) {
            Dialog.EmpGrid.SetActiveRow(row);
            offered.push_back(Dialog.EmpGrid.ActiveGridRow()->Tag());
        }
        Dialog.CancelBtn.Click();
    });
    // The array still holds the entries of the first selection, so finding it empty shows that the
    // cancel cleared it.
    EXPECT_FALSE(salSelectEmployees::DoSelectEmployees(picked));
    EXPECT_EQ(offered, std::vector<Int64>{1120});
    EXPECT_TRUE(picked.empty());
}

} // namespace
