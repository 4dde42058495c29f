#pragma once

// The order pickers' dialogs (unit ordDialogs): the quotation picker
// ("اختيار طلبيه", a check box that hides the quotations an order was made
// from, kept as the user option "HideUsedQuotations" whatever the answer)
// and the order picker (empty until a filter text is typed). In both, Enter
// or a double click chooses the current row, Escape cancels; a row no order
// refers to shows in maroon. The entries answer the chosen order's id, 0
// when nothing was chosen.
//
// The descriptors dialog ("واصفات الفواتير") edits the values of one saved
// order's descriptors of the group its kind names; OK needs the screen seed's
// "EditOrdDescriptors", and without "CancelOrdDescriptors" the dialog is
// left only with OK while the group lists a required descriptor
// ("msgErrDscEmpty"). The audits dialog ("العمليات") shows an order's audit
// log. Main thread only.

#include "modules/orders/forms/ordDialogs.h"
#include "modules/orders/controls/ordGridsSide.h"

#include "modules/stock/controls/stcCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TCustomOrderMuniment;
class TprmDataColumn;
class TprmDateColumn;
class TprmIntegerColumn;
class TprmCurrencyColumn;

namespace ordDialogs {

inline constexpr std::string_view Caption = "اختيار طلبيه";
// The user option that keeps the quotation picker's check box.
inline constexpr const char* HideUsedOption = "HideUsedQuotations";

Int64 DoSelectQuotation(const std::string& vGuid, Integer vAccount, Integer vWarehouse);
Int64 DoSelectOrder(Integer vMuniment);
// The parameters "Muniment", "OrdMuniment", "OrdAccount", "OrdWarehouse",
// "MunGuid" and "Delivered" (absent: 0, "" or false).
Int64 DoSelectOrder(const std::shared_ptr<IMiscParams>& vParams);

inline constexpr std::string_view MsgErrDscEmpty = "msgErrDscEmpty";

// The descriptors of saved order vID of kind vKind under the rights of the
// screen seed vSeed: false without a dialog for a 0 id, no kind or a kind
// without a descriptor group; true when it closed with OK and the values
// were written. Database errors pass to the caller.
bool DoEditOrdDescriptors(Int64 vID, const std::string& vSeed, TCustomOrderMuniment* vKind);
// The same with the kind by its id (0: false), or looked up from the order.
bool DoEditOrdDescriptors(Int64 vID, const std::string& vSeed, Integer vKind);
bool DoEditOrdDescriptors(Int64 vID, const std::string& vSeed);
// The audit log of order vID; true when closed with OK.
bool DoShowOrdAudits(Int64 vID);

// The order forms' hooks: the quotation and order pickers, the descriptors
// and the audits dialogs, and the stock screens' sale-materials picker and
// new-entitlement dialog.
void InstallPickerDialogs();

} // namespace ordDialogs

// A picker's grid: a double click chooses.
class TordPickGrid : public TprmGrid {
public:
    std::string ClassName() const override { return "TordPickGrid"; }
    std::function<void()> OnDblClick;
    void DblClick() override;
};

// The base of both pickers: the grid of orders and its keys.
class TordPickForm : public TstcForm {
public:
    TordPickForm();
    ~TordPickForm() override;
    std::string ClassName() const override { return "TordPickForm"; }

    TordPickGrid& Grid() const { return *FGrid; }
    // The current row's order id; 0 without rows.
    Int64 Chosen() const;
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

    TprmDataColumn* IDCol = nullptr;
    TprmDataColumn* MunCol = nullptr;
    TprmDataColumn* NameCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmDataColumn* NoteCol = nullptr;
    TprmIntegerColumn* CountCol = nullptr;
    TprmDataColumn* ElementsCol = nullptr;

protected:
    // The rows shown anew, the grid placed below vTop.
    void Show(const std::vector<ordDialogs::TOrdPickRow>& vRows);
    void PlaceGrid(Integer vTop);
    // After a row's own columns were written.
    virtual void DoShowRow(const ordDialogs::TOrdPickRow& /*vRow*/) {}

private:
    std::unique_ptr<TordPickGrid> FGrid;
};

class TSelectOrdQuotationsForm : public TordPickForm {
public:
    TSelectOrdQuotationsForm();
    ~TSelectOrdQuotationsForm() override;
    std::string ClassName() const override { return "TSelectOrdQuotationsForm"; }

    void Load(const std::string& vGuid, Integer vAccount, Integer vWarehouse);
    void Reload();
    TprmCheckBox HideUsedQuotationsChk;

private:
    std::string FGuid;
    Integer FAccount = 0;
    Integer FWarehouse = 0;
};

class TordSelectOrdersForm : public TordPickForm {
public:
    TordSelectOrdersForm();
    ~TordSelectOrdersForm() override;
    std::string ClassName() const override { return "TordSelectOrdersForm"; }

    void Load(const std::shared_ptr<IMiscParams>& vParams);
    void Reload();
    TvqeFilterEdit FilterEdit;
    TprmCurrencyColumn* DebitQntCol = nullptr;
    TprmCurrencyColumn* CreditQntCol = nullptr;

protected:
    void DoShowRow(const ordDialogs::TOrdPickRow& vRow) override;

private:
    ordDialogs::TOrdPickFilter FFilter;
};

class TEditOrdDescriptorsForm : public TstcForm {
public:
    TEditOrdDescriptorsForm();
    ~TEditOrdDescriptorsForm() override;
    std::string ClassName() const override { return "TEditOrdDescriptorsForm"; }

    // Reads the values of order vID of group vDscGroup and takes the rights
    // of seed vSeed.
    void Init(Int64 vID, const std::string& vSeed, Integer vDscGroup);
    // Writes the values (after OK; nothing without the right to edit).
    void Save();

    bool CanCancel() const { return FCanCancel; }
    bool CanEdit() const { return FCanEdit; }
    TordDescriptorsGrid& OrdDescriptorsGrid() { return *FGrid; }

protected:
    std::string SupportLangSource() override { return "Orders"; }
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    std::shared_ptr<IMiscParams> GridParams() const;

    std::unique_ptr<TordDescriptorsGrid> FGrid;
    Int64 FID = 0;
    Integer FDscGroup = 0;
    bool FCanCancel = false;
    bool FCanEdit = false;
};

class TordAuditsForm : public TstcForm {
public:
    TordAuditsForm();
    ~TordAuditsForm() override;
    std::string ClassName() const override { return "TordAuditsForm"; }

    // Reads the audit rows of order vID and widens the dialog to the window.
    void Init(Int64 vID);
    TordAuditsGrid& OrdAuditsGrid() { return *FGrid; }

protected:
    std::string SupportLangSource() override { return "Orders"; }

private:
    std::unique_ptr<TordAuditsGrid> FGrid;
};
