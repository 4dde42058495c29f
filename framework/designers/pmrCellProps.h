#pragma once

// The properties window of a design cell: the cell's title, format, width and
// code name at the top, and below them one page per property frame that
// applies to the cell (the general and barcode frames for every cell, then
// each frame class of the engine's registry pmrForms::LayoutFormClasses whose
// Support answers for the cell's layout, in registration order). Every
// change writes the cell at once and asks the report's designer to repaint;
// while the controls are filled a lock keeps their change events from
// writing back. Hiding the window makes every shown frame write its data
// (the Boolean frame's texts are written only then).
//
// The designer makes one window, hidden between uses; a window opened on a
// part of a text formula (CellShowModal) lives for one modal run.
// Main thread only.

#include "framework/designers/pmrPlace.h"
#include "framework/designers/pmrStatusBar.h"
#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPages.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class QObject;
class TprmCustomCheckBox;
class TprmColorCombobox;
class TprmFontsCombobox;

class TpmrCellPropsForm : public TpmrForm {
public:
    TpmrCellPropsForm();
    // Logs "Free TpmrCellPropsForm"; the frames go with the page control.
    ~TpmrCellPropsForm() override;
    std::string ClassName() const override { return "TpmrCellPropsForm"; }

    TpmrDesignCell* Cell() const { return FCell; }
    // Nothing for the current cell. Another cell is read and the window
    // brought to the front. None lets the window go of its cell: the frames
    // are dropped, so that nothing writes a cell the designer is about to free.
    void SetCell(TpmrDesignCell* Value);
    // Reads the cell and runs the window modally (the parts of a text formula).
    Integer CellShowModal(TpmrDesignCell* Value);

    // The cell into the controls and the frames rebuilt, under the lock.
    void ReadData();
    // Unless locked: alias, title, format and width from the edits, then the
    // whole design grid repainted.
    void WriteData();
    bool Locked() const { return FLock || FCell == nullptr; }
    // The frames for the cell (general, barcode, then the registered ones
    // that support its layout), the selected page kept by position.
    void LoadPropForms();
    // A frame made for the cell on this window, added as a page.
    void RegisterPropFrom(const TpmrCellFormClass& FrameClass);
    const std::vector<TpmrCellForm*>& PropFrames() const { return FPropFrames; }
    // Every shown frame writes its data (what hiding the window does).
    void WriteFrames();

    // Escape without modifiers hides the window.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

    TPanel _SectionLbl;
    TprmEdit TitleEdit;
    TprmEdit FormatEdit;
    TprmEdit WidthEdit;
    TprmEdit CodeNameEdit;
    TprmPageControl OptionsPageControl;
    TpmrStatusBar StatusBar;

protected:
    void DoLanguageChanged(const TprmLanguageInfo& Info) override;

private:
    TpmrDesignCell* FCell = nullptr;
    bool FLock = true;
    std::vector<TpmrCellForm*> FPropFrames;
    // Sees the window hide (WriteFrames).
    std::unique_ptr<QObject> FHideFilter;
};

// What the property windows share: placing their controls row by row from
// the top, each control under its component name, right to left (the first
// column of a row at the right edge); the colour boxes they use.
namespace pmrCellProps {

class TPropsLayout {
public:
    TPropsLayout(TWinControl* Parent, Integer Width, Integer Top = 8);
    // A labelled edit (or box) across the row.
    void Edit(TprmCustomEdit& Edit, const char* Name, const std::string& Label, Integer LabelWidth = 100);
    struct TCheck {
        TprmCustomCheckBox* Box;
        const char* Name;
        const char* Caption;
    };
    // Check boxes side by side across the row.
    void Checks(std::initializer_list<TCheck> Boxes);
    // Any control across the row, Height high.
    void Control(TControl& Control, const char* Name, Integer Height);
    Integer Top() const { return FTop; }
    void Skip(Integer Pixels) { FTop += Pixels; }

private:
    TWinControl* FParent;
    Integer FWidth;
    Integer FTop;
};

inline constexpr Integer RowHeight = 26;
// The width the frames lay their controls out for.
inline constexpr Integer FrameWidth = 250;

using pmrPlace::Place;
// Sets a flag for the length of a scope, clearing it at the end (also when
// an exception passes).
class TLockScope {
public:
    explicit TLockScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
    ~TLockScope() { FFlag = false; }
    TLockScope(const TLockScope&) = delete;
    TLockScope& operator=(const TLockScope&) = delete;

private:
    bool& FFlag;
};

// The font of that name selected; a font this machine lacks keeps its name
// as the box's text, so that writing stores it again.
void SelectFont(TprmFontsCombobox& Box, const std::string& Name);
// The grey band at the top of a properties window: white bold text, centred.
void PlaceBand(TPanel& Band, TWinControl* Parent, Integer Width);
// The bold, italic and underline boxes as font styles, and back.
TFontStyles FontStylesOf(const TprmCustomCheckBox& Bold, const TprmCustomCheckBox& Italic,
                         const TprmCustomCheckBox& Underline);
void ShowFontStyles(TFontStyles Styles, TprmCustomCheckBox& Bold, TprmCustomCheckBox& Italic,
                    TprmCustomCheckBox& Underline);
// Black as the custom and the default colour, the items made.
void PrepareColorBox(TprmColorCombobox& Box);
// The integer the text reads as; 0 for a text that is none.
Integer TextToInt(const std::string& Text);
// The report's designer repaints that cell (nullptr: the whole grid); nothing
// without a report or designer.
void UpdateView(TpmrCustomReport* Report, TkvrDesignCell* Cell);

} // namespace pmrCellProps
