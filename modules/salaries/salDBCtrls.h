#pragma once

// The salaries screens' bases, look-ups, lists and report filters (unit
// salDBCtrls).
//
// The data, plain and document forms look their captions up under
// "Salaries". The look-up edits pick annex types, shifts, annexes (of one
// type, class and kind, or among a list of ids), calculation ways, furlough
// kinds, clocks, employees by their barcode, and employees (the accounts that
// are employees, leaving out the released ones when asked; a new account
// made from the edit becomes an employee). The annexes list is a check list
// whose ticks read and write as "[id][id]...", a token counting only whole
// ("[12]" is not "[1]"). The clock drivers' box lists every registered driver
// by title, storing its identifier. The filters 120 to 126 are registered
// when the library loads.
//
// Main thread only; statements run on the session's transaction.

#include "modules/salaries/salCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "platform/rtl/rtlObjects.h"

#include <memory>
#include <string>
#include <vector>

// Which annexes an annex edit or column offers.
enum TAnxLeach : int { axlAll, axlAuto, axlManual };

namespace salDBCtrls {

inline constexpr Integer EmpDscFilterID = 120;
inline constexpr Integer EmpCalcWayFilterID = 121;
inline constexpr Integer EmpBranchFilterID = 122;
inline constexpr Integer EmpShiftFilterID = 123;
inline constexpr Integer FurKindFilterID = 124;
inline constexpr Integer AnnexFilterID = 125;
inline constexpr Integer PersonnelAnnexFilterID = 126;

// The class of the annexes that shifts and furloughs value.
inline constexpr Integer PersonnelAnnexClass = 100;

// "[id]" for each id, one after the other.
std::string IDToken(Int64 vID);
// Whether vText holds the token of vID whole.
bool HasIDToken(const std::string& vText, Int64 vID);

// The filters, in the two groups the library registers (once per process).
void RegisterFilters();

} // namespace salDBCtrls

// ---- forms --------------------------------------------------------------------------------------

class TsalForm : public TvqrForm {
public:
    std::string ClassName() const override { return "TsalForm"; }

protected:
    std::string SupportLangSource() override { return "Salaries"; }
};

// The audit log of one record ("العمليات", 885 x 206) over the audit grid
// TGrid (its ReadData takes the parameter "ID"): read-only, whole rows,
// widened to the grid. The incidents' and payrolls' dialogs are two of it.
template <class TGrid> class TsalAuditsForm : public TsalForm {
public:
    TsalAuditsForm(const char* vName, const char* vGridName) : FGrid(rtl::New<TGrid>()) {
        vqeDialogControls::Frame(*this, vName, prmLangs::_("العمليات"), 885, 206, true);
        SetPosition(poScreenCenter);
        FGrid->SetName(vGridName);
        FGrid->SetParent(this);
        FGrid->SetAlign(alClient);
        FGrid->SetHint(prmLangs::_("سجل العمليات"));
        FGrid->SetReadOnly(true);
        FGrid->SetRowSelect(true);
        vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    }
    ~TsalAuditsForm() override {
        BeforeDestruction();
        FGrid->SetParent(nullptr);
    }

    // Reads the rows of the record vID and widens the dialog to the grid.
    void Init(Int64 vID) {
        LoadDefaults(false);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("ID", TValue::From(vID));
        FGrid->ReadData(params);
        FitToWidth();
    }
    TGrid& Grid() { return *FGrid; }

private:
    std::unique_ptr<TGrid> FGrid;
};

namespace salDBCtrls {
// The audit dialog TForm of the record vID, shown modally; true for OK.
template <class TForm> bool ShowAudits(Int64 vID) {
    auto* form = TprmForm::CreateModal<TForm>();
    form->Init(vID);
    return form->ShowModal() == mrOk;
}
} // namespace salDBCtrls

class TsalDBForm : public TvqrDBForm {
public:
    std::string ClassName() const override { return "TsalDBForm"; }

protected:
    std::string SupportLangSource() override { return "Salaries"; }
};

class TsalMunimentForm : public TvqeMunimentForm {
public:
    std::string ClassName() const override { return "TsalMunimentForm"; }

protected:
    std::string SupportLangSource() override { return "Salaries"; }
};

class TsalReportForm : public TvqrReportForm {
public:
    std::string ClassName() const override { return "TsalReportForm"; }
};

// ---- look-ups -----------------------------------------------------------------------------------

class TAnxTypesEdit : public TvqeLookupEdit {
public:
    TAnxTypesEdit();
    std::string ClassName() const override { return "TAnxTypesEdit"; }
};

class TShiftsEdit : public TvqeLookupEdit {
public:
    TShiftsEdit();
    std::string ClassName() const override { return "TShiftsEdit"; }
};

// The annexes of AnxType (any for 0), of class AnxClass (0 ordinary, 100
// personnel), computed or manual ones by Leach, and, when Filter is not
// empty, only those whose "[id]" it holds.
class TAnnexesEdit : public TvqeLookupEdit {
public:
    TAnnexesEdit();
    std::string ClassName() const override { return "TAnnexesEdit"; }

    Integer AnxType() const { return FAnxType; }
    void SetAnxType(Integer Value) { FAnxType = Value; }
    Integer AnxClass() const { return FAnxClass; }
    void SetAnxClass(Integer Value) { FAnxClass = Value; }
    TAnxLeach Leach() const { return FLeach; }
    void SetLeach(TAnxLeach Value) { FLeach = Value; }
    const std::string& Filter() const { return FFilter; }
    void SetFilter(const std::string& Value) { FFilter = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    Integer FAnxType = 0;
    Integer FAnxClass = 0;
    TAnxLeach FLeach = axlAll;
    std::string FFilter;
};

class TPersonnelAnnexesEdit : public TAnnexesEdit {
public:
    TPersonnelAnnexesEdit() { SetAnxClass(salDBCtrls::PersonnelAnnexClass); }
    std::string ClassName() const override { return "TPersonnelAnnexesEdit"; }
};

class TCalcWaysEdit : public TvqeLookupEdit {
public:
    TCalcWaysEdit();
    std::string ClassName() const override { return "TCalcWaysEdit"; }
};

class TsalFurKindsEdit : public TvqeLookupEdit {
public:
    TsalFurKindsEdit();
    std::string ClassName() const override { return "TsalFurKindsEdit"; }
};

class TAttendClocksEdit : public TvqeLookupEdit {
public:
    TAttendClocksEdit();
    std::string ClassName() const override { return "TAttendClocksEdit"; }
};

// The employees by barcode: the typed text is found whole, and only among the codes.
class TEmpBarcodesEdit : public TvqeLookupEdit {
public:
    TEmpBarcodesEdit();
    std::string ClassName() const override { return "TEmpBarcodesEdit"; }

protected:
    bool UseOnlyCode() override { return true; }
};

class TSalariesEdit : public TvqeLookupEdit {
public:
    std::string ClassName() const override { return "TSalariesEdit"; }
};

// The employees ("viewEmployees") with the accounts edit's conditions; with
// IgnoreReleased only those whose contract has not released them (a
// contract without an end date does not).
class TsalEmployeeEdit : public TvqaAccountsEdit {
public:
    TsalEmployeeEdit();
    std::string ClassName() const override { return "TsalEmployeeEdit"; }

    bool IgnoreReleased() const { return FIgnoreReleased; }
    void SetIgnoreReleased(bool Value) { FIgnoreReleased = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    // The account the add-new screen made becomes an employee.
    void DoAddNew(bool& vDone, const std::string& vText) override;
    std::string DoGetChainGuid() override { return "Employees"; }

private:
    bool FIgnoreReleased = false;
};

// The incidents kinds of the personnel screens ("PrsnIncidents").
class TPrsnIncidentsMunEdit : public TvqeMunimentsEdit {
public:
    TPrsnIncidentsMunEdit() { MunGuids = "PrsnIncidents"; }
    std::string ClassName() const override { return "TPrsnIncidentsMunEdit"; }
};

// ---- lists and boxes ----------------------------------------------------------------------------

// The annexes as a check list by id; CheckedItems "[id]" per ticked item.
class TsalAnnexesListBox : public TprmListBox {
public:
    std::string ClassName() const override { return "TsalAnnexesListBox"; }

    // The annexes again from the session's database; a failure leaves the
    // list as it was (the log holds it).
    void FillItems();
    std::string CheckedItems() const;
    // Ticks exactly the items whose "[id]" the text holds.
    void SetCheckedItems(const std::string& Value);

protected:
    void Created() override;
    void Loaded() override;
    virtual void DoGatherSQL(TSQLGather& /*vGather*/) {}
};

// Only the personnel annexes (class 100).
class TPrsnAnnexesListBox : public TsalAnnexesListBox {
public:
    std::string ClassName() const override { return "TPrsnAnnexesListBox"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// "غير محدد" (0), "اضافة" (1), "اقتطاع" (-1).
class TAnxDirectionBox : public TvqeDBComboBox {
public:
    std::string ClassName() const override { return "TAnxDirectionBox"; }
    void RebuildItems() { CreateRuntimeItems(); }

protected:
    void DoCreateRuntimeItems() override;
};

// The registered clock drivers in registry order: their titles shown, their
// identifiers stored.
class TAttcDevicesBox : public TprmDBNameComboBox {
public:
    std::string ClassName() const override { return "TAttcDevicesBox"; }
    void RebuildItems() { CreateRuntimeItems(); }

protected:
    void DoCreateRuntimeItems() override;
};

// The kinds whose option MnoIsService is set.
class TSalariesMunListBox : public TMunimentsListBox {
public:
    std::string ClassName() const override { return "TSalariesMunListBox"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// ---- report filters -----------------------------------------------------------------------------

class TsalEmpDscFilter : public TvqaAccDscFilter {
public:
    std::string ClassName() const override { return "TsalEmpDscFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
    std::unique_ptr<TvqeCustomDscFilter> NewItem() const override;
};

#define SAL_DATA_FILTER(Class)                                                                                         \
    class Class : public TSQLCustomDataFilter {                                                                        \
    public:                                                                                                            \
        std::string ClassName() const override { return #Class; }                                                      \
                                                                                                                       \
    protected:                                                                                                         \
        void DoInitSQLFilterData(TSQLFilterData& Data) const override;                                                 \
    };

SAL_DATA_FILTER(TsalEmpCalcWayFilter)
SAL_DATA_FILTER(TsalEmpBranchFilter)
SAL_DATA_FILTER(TsalEmpShiftFilter)
SAL_DATA_FILTER(TsalFurKindFilter)
SAL_DATA_FILTER(TsalAnnexFilter)
SAL_DATA_FILTER(TsalPersonnelAnnexFilter)

#undef SAL_DATA_FILTER
