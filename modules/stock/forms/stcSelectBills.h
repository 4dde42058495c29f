#pragma once

// The bill picker (unit stcSelectBills): saved bills of an account, of a
// warehouse or of document kinds in a read-only grid, one row per bill with
// its id as the row's tag and its kind as the row's number; the chosen one
// is returned. Without an account the grid stays empty until a filter text
// is typed, so a kind with many bills is never listed whole. The filter is
// one bound text that must occur in the bill's id, account name, note,
// document and number joined with blanks (case counts).
//
// Enter or a double click chooses the current row, Escape cancels, the row
// keys move the grid from the filter edit. Main thread only.

#include "modules/stock/controls/stcCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDropGrids.h"

#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IMiscParams;
class TprmDataColumn;
class TprmDateColumn;
class TprmIntegerColumn;
class TkvcSQLTransaction;

namespace stcSelectBills {

inline constexpr std::string_view Caption = "اختيار فاتورة";

// What the picker lists: Account and Warehouse 0 for any, Muniments the kind
// numbers joined with "," (empty: every kind).
struct TSelectBillsFilter {
    Integer Account = 0;
    Integer Warehouse = 0;
    std::vector<Integer> Muniments;
    std::string Text;

    // "Account", "Warehouse" and "Muniments" of the parameter set.
    static TSelectBillsFilter FromParams(const IMiscParams* vParams);
    // Nothing is listed without an account unless a filter text is given.
    bool Lists() const { return Account != 0 || !Text.empty(); }
};

// One listed bill.
struct TSelectBillsRow {
    Int64 ID = 0;
    Integer Muniment = 0;
    std::string MunName;
    std::string MunNumber;
    std::string AccName;
    TDateTime Date = 0;
    std::string Doc;
    std::string Note;
    Integer Count = 0;
    std::string Elements;
};

// The bills vFilter lists, by date and id; none when it lists nothing.
std::vector<TSelectBillsRow> SelectBillsRows(TkvcSQLTransaction& vTransaction, const TSelectBillsFilter& vFilter);

// The entries: false or 0 when nothing was chosen.
bool DoSelectBill(const std::shared_ptr<IMiscParams>& vParams, Int64& vID, Integer& vKind);
Int64 DoSelectBill(const std::shared_ptr<IMiscParams>& vParams);
// Account 0 answers false (0) at once.
bool DoSelectAccBill(Integer vAccount, Int64& vID, Integer& vKind);
Int64 DoSelectAccBill(Integer vAccount);
// An empty list answers 0 at once.
Int64 DoSelectMunBill(const std::vector<Integer>& vKinds, Integer vWarehouse);
Int64 DoSelectMunBill(Integer vKind);
// Every kind of the session registered under the GUID; "" answers 0.
Int64 DoSelectMunBill(const std::string& vGuid);

// The bill form's hooks: the picker of a kind's bills and of an account's.
void InstallSelectBillsDialogs();

} // namespace stcSelectBills

// The picker's grid: a double click chooses.
class TstcSelectBillsGrid : public TprmGrid {
public:
    std::string ClassName() const override { return "TstcSelectBillsGrid"; }
    std::function<void()> OnDblClick;
    void DblClick() override;
};

class TstcSelectBillsForm : public TstcForm {
public:
    TstcSelectBillsForm();
    ~TstcSelectBillsForm() override;
    std::string ClassName() const override { return "TstcSelectBillsForm"; }

    // Keeps the parameters and reloads.
    void Load(const std::shared_ptr<IMiscParams>& vParams);
    void Reload();
    // The current row's bill id and kind; false without rows.
    bool Chosen(Int64& vID, Integer& vKind);

    TstcSelectBillsGrid& AccBillsGrid() const { return *FGrid; }
    TvqeFilterEdit FilterEdit;
    // The 64-bit id as text.
    TprmDataColumn* IDCol = nullptr;
    TprmDataColumn* MunCol = nullptr;
    TprmDataColumn* MunNumberCol = nullptr;
    TprmDataColumn* AccountCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmDataColumn* DocCol = nullptr;
    TprmDataColumn* NoteCol = nullptr;
    TprmIntegerColumn* CountCol = nullptr;
    TprmDataColumn* ElementsCol = nullptr;

    // Enter chooses, Escape cancels, the row keys move the grid.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

private:
    std::unique_ptr<TstcSelectBillsGrid> FGrid;
    std::shared_ptr<IMiscParams> FParams;
};
