#pragma once

// Ready-made combo boxes for values that recur in the settings screens (unit
// prmCtrlsPickers): colours, date and number formats, serial-port settings
// and week days. Each fills its items when the combo box makes its run-time
// items; values are read and written through the combo box's selection.
// The colour picker's custom colour is chosen through prmColorChooser, the
// system colour dialog unless a caller (a test) installs another.
// Main thread only.

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/objects/prmUtilsMoney.h"

#include "base/commons/kvCommClasses.h"

#include <functional>
#include <string>
#include <vector>

namespace prmColorChooser {
// Asks for a colour starting from Color; true with the choice when confirmed.
using TChooser = std::function<bool(TColor& Color)>;
// Installs a chooser (empty: the system colour dialog); answers the one before.
TChooser SetChooser(TChooser Chooser);
bool Choose(TColor& Color);
} // namespace prmColorChooser

namespace prmCtrlsPickers {
// The serial-port settings as the pickers show them (not translated).
std::string ParityToStr(TParityBits Value);
std::string DataBitsToStr(TDataBits Value);
std::string StopBitsToStr(TStopBits Value);
std::string HandshakeToStr(THandshake Value);
// "#" and the colour's eight hexadecimal digits, blue-green-red ("#000000FF" is red).
std::string ColorToText(TColor Color);
// The inverse; a leading "#" is optional, text that is not hexadecimal gives 0 (black).
TColor TextToColor(const std::string& Text);
// The installed font families that suit user interfaces, sorted ignoring
// case, without duplicates: fontconfig's outline faces in TrueType or CFF
// form that are proportional (not monospace or character-cell) and that the
// configuration does not file under the generic families serif, monospace,
// cursive or fantasy (the classic Roman, Modern, Script and Decorative).
std::vector<std::string> UIFontFamilies();
} // namespace prmCtrlsPickers

// The sample column of the colour and font drop-downs.
class TprmColorComboColumn : public TprmDrawColumn {
public:
    std::string ClassName() const override { return "TprmColorComboColumn"; }
    // The cell shrunk by a pixel filled with the row's colour (the data of
    // its text cell); a row without one gets the current brush.
    void Paint(TCanvas& Canvas, TGridCellDrawInfo& Info) override;
};

class TprmFontComboColumn : public TprmDrawColumn {
public:
    std::string ClassName() const override { return "TprmFontComboColumn"; }
    // The sample text in the row's font, 2 points smaller.
    void Paint(TCanvas& Canvas, TGridCellDrawInfo& Info) override;

protected:
    void DoGetRowText(Integer Row, std::string& Text) override;
};

// The combo grid with a sample column ("Sample", 20 pixels) after its text.
template <typename TSampleColumn> class TprmSampleComboGrid : public TprmComboGrid {
public:
    explicit TprmSampleComboGrid(TControl* Owner) : TprmComboGrid(Owner) {}
    TprmCustomColumn* SampleCol() const { return FSampleCol; }

protected:
    void CreateColumns() override {
        TprmComboGrid::CreateColumns();
        FSampleCol = TprmCustomColumn::AutoCreate<TSampleColumn>(this, "Sample", "مثال", 20, "");
    }

private:
    TprmCustomColumn* FSampleCol = nullptr;
};

class TprmColorComboGrid : public TprmSampleComboGrid<TprmColorComboColumn> {
public:
    using TprmSampleComboGrid::TprmSampleComboGrid;
    std::string ClassName() const override { return "TprmColorComboGrid"; }
};

class TprmFontComboGrid : public TprmSampleComboGrid<TprmFontComboColumn> {
public:
    using TprmSampleComboGrid::TprmSampleComboGrid;
    std::string ClassName() const override { return "TprmFontComboGrid"; }
};

class TprmColorCombobox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TprmColorCombobox"; }

    bool ShowDefault() const { return FShowDefault; }
    void SetShowDefault(bool Value) { FShowDefault = Value; }
    bool ShowNone() const { return FShowNone; }
    void SetShowNone(bool Value) { FShowNone = Value; }
    bool ShowCustom() const { return FShowCustom; }
    void SetShowCustom(bool Value) { FShowCustom = Value; }
    TColor CustomColor() const { return FCustomColor; }
    void SetCustomColor(TColor Value);
    TColor DefaultColor() const { return FDefaultColor; }
    void SetDefaultColor(TColor Value);
    // The selected item's colour; clNone for none.
    TColor SelectedColor() const;
    // The first item of that colour, else the custom item takes it (when
    // shown); change events held back. Before the items exist nothing is
    // selected.
    void SetSelectedColor(TColor Value);
    TprmListItem* CustomColorItem() const { return FCustomColorItem; }
    // The swatch of the selected colour in the frame, beside the button:
    // twice the client height wide, at the left edge when reading right to
    // left, else at the right edge.
    TRect SwatchRect() const;

    // Ctrl+C / Ctrl+Insert copy the colour as text, Ctrl+V / Shift+Insert paste one.
    void KeyDown(Word& Key, TShiftState Shift) override;
    void PasteFromClipboard() override;
    void Resize() override;

protected:
    void DoCreateRuntimeItems() override;
    // The text leaves room for the swatch on the side away from the label.
    void DoAdjustNCInsets(TRect& Insets) override;
    void PaintNC(TCanvas& WindowCanvas) override;
    void DoItemIndexChanged(Integer Index) override;
    std::unique_ptr<TprmComboGrid> CreatePopupGrid() override { return rtl::New<TprmColorComboGrid>(this); }
    // Accepting the custom item opens the colour chooser on its colour.
    void DoAcceptChangeIndex(Integer OldIndex, Integer NewIndex, bool Accept) override;

private:
    void PasteColor();

    bool FShowDefault = true;
    bool FShowNone = true;
    bool FShowCustom = true;
    TColor FCustomColor = clNone;
    TColor FDefaultColor = clDefault;
    // Items of the current list, or nullptr (rebuilt with the items).
    TprmListItem* FNoneColorItem = nullptr;
    TprmListItem* FDefaultColorItem = nullptr;
    TprmListItem* FCustomColorItem = nullptr;
};

class TprmDateFormatsCombobox : public TprmComboBox {
public:
    TprmDateFormatsCombobox() { SetAllowEdit(true); }
    std::string ClassName() const override { return "TprmDateFormatsCombobox"; }

protected:
    void DoCreateRuntimeItems() override;
};

class TprmCurrencyFormatComboBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TprmCurrencyFormatComboBox"; }
    // cfDefault when nothing is selected.
    TCurrencyFormat CurrencyFormat() const { return TCurrencyFormat(SelectedTag()); }
    void SetCurrencyFormat(TCurrencyFormat Value) { SetSelectedTag(Value); }

protected:
    void DoCreateRuntimeItems() override;
};

class TprmCurrencyFormatStrComboBox : public TprmComboBox {
public:
    TprmCurrencyFormatStrComboBox() { SetAllowEdit(true); }
    std::string ClassName() const override { return "TprmCurrencyFormatStrComboBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

class TprmFinanceFormatComboBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TprmFinanceFormatComboBox"; }
    // cfkNormal when nothing is selected.
    TFinanceFormat FinanceFormat() const { return TFinanceFormat(SelectedTag()); }
    void SetFinanceFormat(TFinanceFormat Value) { SetSelectedTag(Value); }

protected:
    void DoCreateRuntimeItems() override;
};

// An empty item, then every font family of the screen. Font names always
// read left to right.
class TprmFontsCombobox : public TprmComboBox {
public:
    TprmFontsCombobox() { SetBiDiMode(bdLeftToRight); }
    std::string ClassName() const override { return "TprmFontsCombobox"; }

protected:
    void DoCreateRuntimeItems() override;
    std::unique_ptr<TprmComboGrid> CreatePopupGrid() override { return rtl::New<TprmFontComboGrid>(this); }
};

// An empty item, then prmCtrlsPickers::UIFontFamilies.
class TprmUIFontsCombobox : public TprmComboBox {
public:
    TprmUIFontsCombobox() { SetBiDiMode(bdLeftToRight); }
    std::string ClassName() const override { return "TprmUIFontsCombobox"; }

protected:
    void DoCreateRuntimeItems() override;
    std::unique_ptr<TprmComboGrid> CreatePopupGrid() override { return rtl::New<TprmFontComboGrid>(this); }
};

// A drop-down list of fonts: each item drawn in the font its Name names
// (an item without a name in the list's own font).
class TprmFontComboList : public TprmComboList {
public:
    using TprmComboList::TprmComboList;
    std::string ClassName() const override { return "TprmFontComboList"; }

protected:
    void DrawItem(Integer Index, TCanvas& Canvas, const TRect& Rect, TDrawStates State) override;
};

// A plain combo box for host names; it makes no items of its own.
class TprmHostCombobox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TprmHostCombobox"; }
    // The end of a host look-up thread; nothing to do.
    void ThreadFinish(TObject* /*Sender*/) {}
};

class TprmCustomSMSSender;

// "messages->msgNone", then every registered SMS sender (its caption shown,
// its name as the item's name, the sender as its data).
class TprmSMSSendersBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TprmSMSSendersBox"; }
    TprmCustomSMSSender* SelectedData() const;
    void SetSelectedData(TprmCustomSMSSender* Value);

protected:
    void DoCreateRuntimeItems() override;
};

// An empty item, then every cash-drawer driver (the driver as the data).
class TCashdrawerComboBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TCashdrawerComboBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// An empty item, then every registered customer-display kind.
class TCustomerDisplayComboBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TCustomerDisplayComboBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// An empty item, then (when the translation store exists) every language:
// its local name shown, its name as the item's name.
class TprmLangsBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TprmLangsBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// Every registered date system (no empty item): its translated title shown,
// its name as the item's name.
class TprmDateSystemsBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TprmDateSystemsBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

enum TComProperty : int { cpNone, cpPort, cpBaudRate, cpDataBits, cpStopBits, cpParity, cpHandShake };

class TComComboBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TComComboBox"; }
    TComProperty ComProperty() const { return FComProperty; }
    // A change rebuilds the items.
    void SetComProperty(TComProperty Value);

protected:
    void DoCreateRuntimeItems() override;

private:
    TComProperty FComProperty = cpNone;
};

// The seven long day names of the format settings, Sunday first, tags 1-7.
class TprmDaysBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TprmDaysBox"; }

protected:
    void DoCreateRuntimeItems() override;
};
