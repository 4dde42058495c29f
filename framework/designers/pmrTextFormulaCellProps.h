#pragma once

// The text formula page of a cell's properties: the report's layouts (a
// filter over their titles), the formula's parts in order (moved, deleted,
// each editable in a cell properties window of its own), the format text and
// the TLV and coalesce switches. For the system text-formula layouts.

#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>

class QObject;

// A list box that reports double clicks.
class TpmrFrameListBox : public TprmListBox {
public:
    std::string ClassName() const override { return "TpmrFrameListBox"; }
    void DblClick() override;
    std::function<void()> OnDblClick;
};

// A memo that reports leaving it.
class TpmrFrameMemo : public TprmMemo {
public:
    TpmrFrameMemo();
    ~TpmrFrameMemo() override;
    std::string ClassName() const override { return "TpmrFrameMemo"; }
    std::function<void()> OnExit;

private:
    std::unique_ptr<QObject> FFocusFilter;
};

class TpmrTextFormulaCellPropsForm : public TpmrCellForm {
public:
    TpmrTextFormulaCellPropsForm();
    ~TpmrTextFormulaCellPropsForm() override;
    std::string ClassName() const override { return "TpmrTextFormulaCellPropsForm"; }
    static bool Support(const TpmrLayout* Layout);

    void InitData() override;
    // Every layout of the report but the text-formula ones, those whose
    // Title holds the filter (case-sensitive) when there is one; the first
    // item selected.
    void ReloadLayouts();
    void ReadData() override;
    void WriteData() override;
    // WriteData, then ReadData.
    void Refresh();

    // The selected layout appended as a new part.
    void AddSelectedLayout();
    // The selected part one place up or down; nothing without a selection or
    // at the end.
    void MoveSelected(bool Up);
    // Frees the selected part.
    void DeleteSelected();
    // The selected part in a cell properties window of its own, modally.
    void EditSelected();

    TprmEdit FilterEdit;
    TLabel LayoutsLbl;
    TpmrFrameListBox LayoutsListBox;
    TLabel ListLbl;
    TpmrFrameListBox List;
    TprmButton ExchangeUpBtn;
    TprmButton ExchangeDownBtn;
    TprmButton DeleteItemBtn;
    TLabel FormatTextLbl;
    TpmrFrameMemo FormatTextEdit;
    TprmCheckBox UseTLVCodingChk;
    TprmCheckBox UseCoalesceChk;

private:
    TpmrDesignCell* SelectedPart() const;
    TpmrTextFormula* Formula() const;
};
