#pragma once

// The barcodes of a material and the barcode column of the bill-lines grids
// (unit stcGrids).
//
// TMatBarcodesGrid edits the rows of table MatBarcodes of one material in its
// card: each barcode may stand for a unit, category, variety or batch of the
// material and carry its own price, currency, note and picture. Rows are read
// and written with explicit statements: the framework deletes the material's
// rows, then each non-empty row is inserted in grid order, numbered from 0,
// its barcode trimmed of blanks (a group separator, character 29, stays, even
// at an end). A zero id is written as null. GenerateBarcode fills the empty
// barcodes of the variant rows from the material's code and the barcode parts
// of the batch, category and variety.
//
// TMatBarcodesCol is the barcode column of the bill-lines grids and of the
// barcode-groups grid. Its cells keep what was scanned, group separators
// included, and show it without them (TBarcodesCell). Its editor is read-only:
// the column builds the text key by key, taking letters, digits and the group
// separator only, so that a scanned GS1 code keeps its separators and stray
// punctuation never reaches the stored text. Its menu offers the drug
// track-and-trace deactivation of the current line's pack and its
// cancellation; each is sent once per barcode, the service's notification id
// being kept as the bond "SFDA" / "Deactivate." + barcode (or
// "DeactivateCancel." + barcode), id 0. A bill without a warehouse, and a call
// the service refused, are told to the user and write no bond.
//
// Main thread only; the statements run on the ERP session's transaction.

#include "modules/stock/grids/stcGrids.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include "platform/toolkit/tkTypes.h"

#include <memory>
#include <string>

class TCustomEdit;
class TstcBaseGrid;
class TstcBatchesCol;
class TvqaCurrencyCol;
class TvqeElmAttImageCol;

class TMatBarcodesGrid : public TstcDBGrid {
public:
    // Make it with rtl::New (the columns are made once it is created).
    TMatBarcodesGrid();
    std::string ClassName() const override { return "TMatBarcodesGrid"; }

    // Every row whose barcode is empty and that has a batch, category or
    // variety gets vCode followed by the barcode parts of its batch, category
    // and variety, in that order (an id 0 or a part without a barcode adds
    // nothing). The parts are read on the grid's transaction.
    void GenerateBarcode(const std::string& vCode);

    TprmDBStringColumn* BarcodeCol = nullptr;
    TUnityCol* UnityCol = nullptr;
    TCategoriesCol* CategoryCol = nullptr;
    TVarietiesCol* VarietyCol = nullptr;
    TstcBatchesCol* BatchCol = nullptr;
    TvqaCurrencyCol* CurCol = nullptr;
    TprmDBCurrencyColumn* PriceCol = nullptr;
    TprmDBStringColumn* NoteCol = nullptr;
    TvqeElmAttImageCol* ImageCol = nullptr;

protected:
    void DoInitDBInfo() override;
    // The material's rows in MbrNumber order, each id with its joined name.
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};

class TMatBarcodesCol : public TprmDBDataColumn {
public:
    TMatBarcodesCol();
    std::string ClassName() const override { return "TMatBarcodesCol"; }

    // Barcodes read left to right, also in a right-to-left grid.
    bool UseRightToLeftAlignment() const override { return false; }
    // The owning grid when it is a bill-lines grid; nullptr else.
    TstcBaseGrid* stcGrid() const;
    // The text the editor holds.
    const std::string& EditText() const { return FText; }

    // The editor's keys. Enter accepts and moves on; Delete empties the
    // text; Ctrl+V (Ctrl alone) takes the clipboard's text when there is one.
    void EditKeyDown(Word& Key, TShiftState Shift);
    // A letter, a digit or the group separator is appended, backspace takes
    // the last character off, a full stop empties the text, Enter accepts and
    // moves on; anything else is ignored. The typed text is swallowed.
    void EditKeyPress(std::string& Key);

    // The track-and-trace actions on the current row's barcode; nothing
    // outside a bill-lines grid.
    void DeactivateClick(TObject* Sender);
    void DeactivateCancelClick(TObject* Sender);

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
    // eaChar starts with the typed character when it is a letter or digit,
    // eaReturn and eaMouse with the cell's text; false for eaNone.
    bool OpenCustomEdit(TprmEditAction Action, Integer Parameter, TCustomEdit& Edit) override;
    // The inherited items, then "Deactivate" and "Deactivate Cancel".
    void DoBuildMenu() override;

private:
    // FText into the open editor, the caret at its end.
    void ShowText();
    // The cell's stored text in the grid's current row.
    std::string CurrentBarcode() const;

    std::string FText;
};
