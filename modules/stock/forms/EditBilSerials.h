#pragma once

// The bill serials dialog (unit EditBilSerials): the serial-tracked lines of
// a bill-lines grid, the serials of the selected line, and new serials typed
// or scanned, picked from stock, made as a numbered run or read from a text
// file. The dialog works on the lines' material contexts in place: what it
// adds or removes stays whatever it is closed with, and every change marks
// the grid modified. A serial some line already holds (case ignored) is
// never added again: that line and serial are shown instead. A line takes
// as many serials as its whole units (2 for 2.5, as the save check counts
// them), more only when lines may be added (AllowInsert).
//
// DoEditBilSerials is the bill-lines grid's serials dialog
// (InstallEditBilSerialsDialog fills TstcBaseGrid::EditBilSerialsDialog).
// Main thread only.

#include "modules/stock/agent/stcClassesMatLookups.h"
#include "modules/stock/controls/stcCtrls.h"

#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TMatData;
class TprmCurrencyColumn;
class TprmDataColumn;
class TprmDrawColumn;
class TstcBaseGrid;

namespace EditBilSerials {

inline constexpr std::string_view Caption = "تحديد الارقام التسلسلية";
inline constexpr std::string_view MsgNotFound = "لم يتم العثور على السيرال ضمن الفاتورة";

// The dialog over vGrid's lines; true when closed with OK. The grid's
// serials column is bound again to its current line afterwards.
bool DoEditBilSerials(TstcBaseGrid& vGrid, bool vAllowInsert);
void InstallEditBilSerialsDialog();

// What the dialog asks of the user, replaceable (tests): the run (first
// serial and count), the serial picker, the file to import.
struct TEditBilSerialsPrompts {
    std::function<bool(std::string& Serial, Integer& Count)> Coding;
    std::function<TMatSerialInfo(Integer Element, const std::string& Serial)> LookupSerial;
};
TEditBilSerialsPrompts& Prompts();

} // namespace EditBilSerials

// The materials grid: a double click picks a serial of the line's material.
class TEditBilSerialsGrid : public TprmGrid {
public:
    std::string ClassName() const override { return "TEditBilSerialsGrid"; }
    std::function<void()> OnDblClick;
    void DblClick() override;
};

class TEditBilSerialsForm : public TstcForm {
public:
    TEditBilSerialsForm();
    ~TEditBilSerialsForm() override;
    std::string ClassName() const override { return "TEditBilSerialsForm"; }

    void InitInfo(TstcBaseGrid* vGrid, bool vAllowInsert);
    // The serial-tracked lines listed again; the line holding vSerial (else
    // the first incomplete one, else the first) selected.
    void Reload(const std::string& vSerial);
    void LoadSerials(const std::string& vSerial);
    // The serial added, or empty.
    std::string ProcessSerial(const std::string& vSerial);
    std::string ProcessSerial(const std::string& vSerial, bool vReload);
    // Enter in the serial edit.
    void ProcessEditSerial();
    // The line holding vSerial (case ignored) selected; false for none.
    bool ShowSerial(const std::string& vSerial);
    Integer LookupMatIndex(const std::string& vSerial) const;
    Integer LookupMatIndex(Integer vMaterial, Integer vCategory, Integer vVariety) const;

    Integer MatIndex() const { return FMatIndex; }
    void SetMatIndex(Integer vIndex);
    TMatData* MatData() const { return FMatData; }
    Integer MatQnt() const { return FMatQnt; }
    // The listed line vIndex has as many serials as its whole units.
    bool MatValid(Integer vIndex) const;
    Integer MatCount() const { return static_cast<Integer>(FLines.size()); }
    TMatData* MatDataAt(Integer vIndex) const;
    // The kind reads serials from stock.
    bool CheckSerial();

    // The tool links and keys.
    void CodingClick();
    void FindSerial();
    void ImportFile(const std::string& vFile);
    void ImportClick();
    void MatSerialClick();
    // Removes the serial shown at row vRow of the serials grid.
    void DeleteSerial(Integer vRow);

    TprmEdit SerialsEdit;
    TEditBilSerialsGrid& MaterialsGrid() const { return *FMaterialsGrid; }
    TprmGrid& SerialsGrid() const { return *FSerialsGrid; }
    TprmDataColumn* MatCol = nullptr;
    TprmDataColumn* CategoryCol = nullptr;
    TprmDataColumn* VarietyCol = nullptr;
    TprmCurrencyColumn* QntCol = nullptr;
    TprmDrawColumn* SerCountCol = nullptr;
    TprmDrawColumn* SerialsCol = nullptr;

    // F3 finds; Enter in the serial edit takes the serial.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoBuildLinks() override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    struct TLine {
        TMatData* Data = nullptr;
        Integer Qnt = 0;
        Integer Category = 0;
        Integer Variety = 0;
    };
    std::string AddSerial(TMatData& vData, Integer vQnt, const std::string& vSerial);
    void Modified();

    std::unique_ptr<TEditBilSerialsGrid> FMaterialsGrid;
    std::unique_ptr<TprmGrid> FSerialsGrid;
    std::vector<TLine> FLines;
    Integer FMatIndex = -1;
    TMatData* FMatData = nullptr;
    Integer FMatQnt = 0;
    bool FAllowInsert = false;
    bool FSelecting = false;
    TstcBaseGrid* FGrid = nullptr;
};
