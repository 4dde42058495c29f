#pragma once

// Edits that browse (unit prmCtrlsPathEdits): TprmFileEdit
// picks an existing file through the toolkit's open dialog, TprmDirEdit a
// folder through the desktop's folder chooser, TprmFormulaEdit shows a
// formula as readable text and edits it in the formula designer. The formula
// list box shows a formula's operands, one line each, indented by level.
// The designer is reached through prmFormulaEditor, which the grids'
// formula designer installs, so this unit does not depend on it and tests
// stand in for it. Main thread only.

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"

#include <functional>
#include <memory>
#include <string>

class TprmFormula;
class TprmFormulaItem;

namespace prmFormulaEditor {
// Edits the formula in place; true when the user confirmed.
using TEditor = std::function<bool(TprmFormula& Formula)>;
// Installs the editor (empty: none); answers the one before.
TEditor SetEditor(TEditor Editor);
// False, the formula untouched, while none is installed.
bool Edit(TprmFormula& Formula);
} // namespace prmFormulaEditor

// Ellipsis button, left-justified text, 145 x 18.
class TprmFileEdit : public TprmCustomEdit {
public:
    TprmFileEdit();
    std::string ClassName() const override { return "TprmFileEdit"; }
    // "Description|*.ext|..." pairs of the open dialog.
    const std::string& Filter() const { return FFilter; }
    void SetFilter(const std::string& Value) { FFilter = Value; }

protected:
    // After a file was chosen.
    virtual void DoFileChanged() {}
    // The open dialog at the text's folder; a chosen file becomes the text.
    void DoButtonClick() override;

private:
    std::string FFilter;
};

class TprmDirEdit : public TprmCustomEdit {
public:
    TprmDirEdit();
    std::string ClassName() const override { return "TprmDirEdit"; }

protected:
    // The folder chooser titled with the label text, at the text's folder;
    // a chosen folder becomes the text.
    void DoButtonClick() override;
};

class TprmFormulaEdit : public TprmCustomEdit {
public:
    using TOnCreateFormula = std::function<std::unique_ptr<TprmFormula>(TprmFormulaEdit* Sender)>;

    // Ellipsis button 16 wide, centred, read-only: the text is only shown.
    TprmFormulaEdit();
    std::string ClassName() const override { return "TprmFormulaEdit"; }

    // The formula in the object text format; empty for none.
    const std::string& FormulaText() const { return FFormulaText; }
    // A different text is stored and shown (UpdateText).
    void SetFormulaText(const std::string& Value);
    // Shows the readable text of the formula FormulaText holds.
    void UpdateText();

    // Makes the formula edited and shown (its variables); else a plain one.
    TOnCreateFormula OnCreateFormula;

protected:
    // A formula from the event (or a plain one), loaded from Text unless it
    // is empty.
    std::unique_ptr<TprmFormula> DoCreateFormula(const std::string& Text);
    // The formula of FormulaText in the designer; confirmed, FormulaText and
    // the shown text take the result (empty for no operands), then DoEdit.
    void DoButtonClick() override;

private:
    std::string FFormulaText;
};

// A line of the formula list: its Data is the operand it shows.
class TprmFormulaListItem : public TprmListItem {
public:
    std::string ClassName() const override { return "TprmFormulaListItem"; }
    TprmFormulaItem* FormulaItem() const;
    // The operand's level; 0 without one.
    Integer GetLevel() const override;
    // A literal asks for its new value ("ادخل القيمة"); a confirmed,
    // non-empty answer replaces it and the formula is told.
    void DblClick() override;
};

class TprmFormulaListBox : public TprmListBox {
public:
    std::string ClassName() const override { return "TprmFormulaListBox"; }
    // The selected line's operand; nullptr without one.
    TprmFormulaItem* SelectedData() const;

protected:
    std::unique_ptr<TprmListItems> CreateItems() override;
};
