#pragma once

// The employee contract dialog (unit EditEmpContract): a new contract, one
// edited, viewed or ended. It shows the employee (a name not yet known is
// added as an account that becomes an employee), branch, calculation way,
// salary and its currency, the start and term's end, the end date and cause,
// and the contract's descriptor values. OK (or F9) checks the employee, the
// start date and an end date within the contract (not before the start, not
// after the term's end), then writes in one transaction of the session's; a
// refused write keeps the dialog open with what was typed. Main thread only.

#include "modules/salaries/salDBCtrls.h"
#include "modules/salaries/salGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

namespace EditEmpContract {

inline constexpr const char* Caption = "تعديل عقد عمل";
// The refusals of a contract without a calculation way or a currency.
inline constexpr const char* NoCalcWayMessage = "اختر طريقة احتساب العقد";
inline constexpr const char* NoCurrencyMessage = "اختر عملة العقد";

// Each answers whether the dialog closed with OK (and, but for the view, wrote).
bool DoNewEmpcContract();
// False at once, showing nothing, for 0 or a contract that does not exist.
bool DoEditEmpcContract(Int64 vID);
bool DoViewEmpcContract(Int64 vID);
bool DoEndEmpcContract(Int64 vID);

} // namespace EditEmpContract

class TEditEmpContractForm : public TsalForm {
public:
    enum TMode : int { cmNew, cmEdit, cmView, cmEnd };

    TEditEmpContractForm();
    ~TEditEmpContractForm() override;
    std::string ClassName() const override { return "TEditEmpContractForm"; }

    // The contract's values into the edits and its descriptors into the grid
    // (id -1 for a new one); vMode makes the dialog read only or lets only
    // the end date and cause be typed.
    void Load(const TEmpContractsRec& vContract, TMode vMode);
    TMode Mode() const { return FMode; }
    Int64 ID() const { return FID; }

    // The contract written with its descriptors; its id.
    Int64 WriteData();
    // The contract ended on the end date for the end cause.
    void EndContract();
    void SetViewEmpcReadOnly();

    TsalEmployeeEdit EmpEdit;
    TvqaBranchesEdit BranchEdit;
    TCalcWaysEdit CalcWaysEdit;
    TvqeDBNumberEdit SalaryEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBDateEdit ToDateEdit;
    TvqeDBDateEdit EndDateEdit;
    TvqeDBEdit EndCauseEdit;
    std::unique_ptr<TsalEmpContractDescriptorsGrid> DescriptorsOwned;
    TsalEmpContractDescriptorsGrid& EmpcDescriptorsGrid;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    bool CloseQuery() override;
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

private:
    TMode FMode = cmNew;
    Int64 FID = 0;
    bool FWritten = false;
};
