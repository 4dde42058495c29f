#pragma once

// The financial periods ("الفترات الماليه") and their closing.
//
// TAccCyclesCardForm edits a period of "AccCycles" (its closing-stock, final
// and carry-forward accounts) and shows its computed dates; its tools start
// the closing tool, list the period's closing vouchers and, for an
// administrator, delete them. TAccCycleRoundingForm ("تدوير") computes the
// closing ledger of the period's final accounts (TAccItems), shows each final
// account's balance and lines, and writes the closing vouchers in one
// transaction. Main thread only; every statement runs on the session's
// transaction.

#include "modules/accounting/agent/vqaClassesClosing.h"
#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/controls/prmLabelControl.h"
#include "framework/grids/prmColumns.h"
#include "framework/params/pmpClassesParams.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace AccCycles {

inline constexpr std::string_view Caption = "الفترات الماليه";
inline constexpr std::string_view RoundingCaption = "تدوير";
inline constexpr std::string_view SeedName = "AccCyclesCard";
inline constexpr std::string_view DeleteVouchersCaption = "حذف السندات";
inline constexpr std::string_view VouchersLabel = "السندات";

// The closing tool for period vID, modal: true when it closed with OK after
// writing. A period unknown, closed already, or a firm without a closing
// voucher kind is refused in the log only, false.
bool DoRoundCycle(Int64 vID);

} // namespace AccCycles

class TAccCyclesCardForm : public TvqrDBForm {
public:
    TAccCyclesCardForm();
    ~TAccCyclesCardForm() override;
    std::string ClassName() const override { return "TAccCyclesCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    TvqeDBEdit DocEdit;
    TvqeDBDateEdit DateEdit;
    TvqaAccountsEdit AccCloseEdit;
    TvqaAccFinalsEdit AccFinalsEdit;
    TvqaAccountsEdit AccyRoundEdit;
    TvqeDBEdit NoteEdit;
    TprmLabelControl LabelControl;

    // "تدوير": the stop message "msgHasVouchers" for a closed period, else
    // the closing tool; the period read again when it wrote.
    void RoundCycleClick();
    // The document that owns the voucher.
    void ViewVoucherClick(Int64 vVoucher);
    // An administrator's: after "msgDeleteVouchers", the period's closing
    // vouchers deleted and its list cleared in one transaction.
    void DeleteVouchersClick();
    // The four dates of the period into the information panel.
    void BuildInfo();
    // The current period's row of "viewAccCycles".
    const TManagedParams& Cycle() const { return FCycle; }
    std::vector<Int64> CycleVouchers() const;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoBuildLinks(TprmDBState State) override;
    void DoLoadID(Int64 vID) override;

private:
    void ReadCycle(Int64 vID);
    // The record and the period's row read again, with its links and dates.
    void Refresh(Int64 vID);
    TManagedParams FCycle;
};

// The closing tool's grid of ledger lines, read-only.
class TvqaCycleRoundingGrid : public TvqaGrid {
public:
    TvqaCycleRoundingGrid();
    std::string ClassName() const override { return "TvqaCycleRoundingGrid"; }

    TprmDataColumn* AccountCol = nullptr;
    TprmDataColumn* BranchCol = nullptr;
    TprmDataColumn* CurCol = nullptr;
    TprmCurrencyColumn* CurDebitCol = nullptr;
    TprmCurrencyColumn* CurCreditCol = nullptr;
    TprmDoubleColumn* EquCol = nullptr;
    TprmCurrencyColumn* DebitCol = nullptr;
    TprmCurrencyColumn* CreditCol = nullptr;
    TprmDataColumn* NoteCol = nullptr;

protected:
    void CreateColumns() override;
};

// The final accounts with their balances, two columns under a captioned header.
class TvqaCycleFinalsListBox : public TprmListBox {
public:
    std::string ClassName() const override { return "TvqaCycleFinalsListBox"; }

protected:
    void PaintHeader(const TRect& Rect) override;
};

class TAccCycleRoundingForm : public TvqrForm {
    std::unique_ptr<TvqaCycleRoundingGrid> FAccyGrid;
    std::unique_ptr<TvqaCycleFinalsListBox> FAccListBox;

public:
    TAccCycleRoundingForm();
    ~TAccCycleRoundingForm() override;
    std::string ClassName() const override { return "TAccCycleRoundingForm"; }

    // Keeps the period (a row of "viewAccCycles" with "Muniment" the closing
    // kind), shows its code and dates, reads the branches and currencies.
    void Load(const TManagedParams& vCycle);
    // "احتساب": a fresh computation into the list (run when the form starts).
    void CalculateClick();
    // "توليد القيود": after "msgWriteVouchers", the closing written; then OK.
    // A refusal shows its message and writes nothing.
    void WriteVouchersClick();
    // The grid for the list's selected final account.
    void AccListBoxChange();

    TprmEdit CodeEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TvqaCycleRoundingGrid& AccyGrid;
    TvqaCycleFinalsListBox& AccListBox;

    TAccItems* AccItems() const { return FAccItems.get(); }
    // The ids the last write stored.
    const std::vector<Int64>& Written() const { return FWritten; }

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string SupportLangSource() override { return "Accounts"; }
    std::string DefaultsProfileName() override { return {}; }
    void DoBuildLinks() override;
    void DoStartUp() override;

private:
    std::string NameOf(const TManagedParamsArray& vRows, const char* vKey, const char* vName, Integer vID) const;
    TManagedParams FCycle;
    TManagedParamsArray FBrns;
    TManagedParamsArray FCurs;
    std::unique_ptr<TAccItems> FAccItems;
    std::vector<Int64> FWritten;
};
