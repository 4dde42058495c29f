#pragma once

// A painted panel of labelled values: each item a small box with a label
// (a balance's name) and a value text (the amount), or a caption box with no
// label. Items are painted one per line, or as a sheet of cells where every
// item carries a row number and the items of one row stand side by side
// (from the right edge when reading right to left). Screens rebuild the
// items whenever the record shown changes. Main thread only.

#include "framework/graphics/prmControls.h"
#include "framework/objects/prmClassesRoot.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <functional>
#include <string>
#include <vector>

class TprmLabelControl;

class TLabelItem : public TObject {
public:
    TLabelItem(std::string vLabelText, std::string vCaption, TLabelStyle vStyle, TColor vColor, TColor vLabelTextColor,
               bool vLTR);
    std::string ClassName() const override { return "TLabelItem"; }

    const std::string& LabelText() const { return FLabelText; }
    // The box's colour; clNone: the control's.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    TLabelStyle LabelStyle() const { return FLabelStyle; }
    void SetLabelStyle(TLabelStyle Value) { FLabelStyle = Value; }
    // The text's colour; clNone: the control's font colour.
    TColor LabelTextColor() const { return FLabelTextColor; }
    void SetLabelTextColor(TColor Value) { FLabelTextColor = Value; }
    bool LTR() const { return FLTR; }
    void SetLTR(bool Value) { FLTR = Value; }
    // The row in cell painting; 0 when never set.
    Integer Row() const { return FRow; }
    void SetRow(Integer Value) { FRow = Value; }
    // Sets Row; the item itself, so that a creator call can be followed by it.
    TLabelItem* AtRow(Integer vRow) {
        FRow = vRow;
        return this;
    }

private:
    std::string FLabelText;
    TColor FColor;
    std::string FCaption;
    TLabelStyle FLabelStyle;
    TColor FLabelTextColor;
    bool FLTR;
    Integer FRow = 0;
};

// The owning item list. While row fills are on, every item added gets the
// next row number and the number advances.
class TLabelItems : public TprmObjectList<TLabelItem> {
public:
    TLabelItems() : TprmObjectList<TLabelItem>(true) {}
    std::string ClassName() const override { return "TLabelItems"; }

    TLabelItem* CreateLabel(const std::string& vLabel, const std::string& vText, TColor vColor = clNone,
                            TColor vTextColor = clNone, bool vLTR = false);
    TLabelItem* CreateLabel(const std::string& vLabel, Integer vValue, TColor vColor = clNone,
                            TColor vTextColor = clNone);
    // The amount in the default number format.
    TLabelItem* CreateLabel(const std::string& vLabel, Currency vValue, TColor vColor = clNone,
                            TColor vTextColor = clNone);
    TLabelItem* CreateQuantity(const std::string& vLabel, Currency vValue, TColor vColor = clNone,
                               TColor vTextColor = clNone);
    TLabelItem* CreateMoney(const std::string& vLabel, Currency vValue, TColor vColor = clNone,
                            TColor vTextColor = clNone);
    // "yyyy-mm-dd".
    TLabelItem* CreateDate(const std::string& vLabel, TDateTime vDate, TColor vColor = clNone,
                           TColor vTextColor = clNone);
    // "yyyy-mm-dd hh:nn".
    TLabelItem* CreateDateTime(const std::string& vLabel, TDateTime vDate, TColor vColor = clNone,
                               TColor vTextColor = clNone);
    // No label text, style elsNone, the caption as the value.
    TLabelItem* CreateCaption(const std::string& vCaption, TColor vColor = clNone, TColor vTextColor = clNone);

    // Row fills on (off), next row 0.
    void BeginRowFills();
    void EndRowFills();
    // While row fills are on: when the next row has reached vCount it starts at 0 again.
    void ResetRowFills(Integer vCount);
    bool RowFills() const { return FRowFills; }
    // The number of items at that row.
    Integer RowCount(Integer vRow) const;
    // The largest row number; 0 for no items.
    Integer MaxRow() const;
    // The largest RowCount over the rows 0 .. Count - 1; 0 for no items.
    Integer MaxRowCount() const;

protected:
    void Added(TLabelItem* Item) override;

private:
    TLabelItem* AddItem(std::unique_ptr<TLabelItem> Item);

    Integer FRow = 0;
    bool FRowFills = false;
};

// A description of one item.
struct TLabelItemInfo {
    // Name and Text empty, both colours clNone, elsNone, not LTR; the control is not used.
    TLabelItemInfo(const TprmLabelControl* vControl, std::string vCaption);
    std::string Name;
    std::string Text;
    std::string Caption;
    TColor Color = clNone;
    TLabelStyle Style = elsNone;
    TColor TextColor = clNone;
    bool LTR = false;
};

class TprmLabelControl : public TprmCustomControl {
public:
    using TOnLabelClick = std::function<void(TprmLabelControl* Sender, TLabelItem* vItem)>;
    using TLabelControlFillProc = std::function<void(TLabelItems& Items)>;

    TprmLabelControl();
    ~TprmLabelControl() override;
    std::string ClassName() const override { return "TprmLabelControl"; }

    TLabelItems& Items() const { return *FItems; }
    Integer ItemHeight() const { return FItemHeight; }
    void SetItemHeight(Integer Value);
    Integer ItemWidth() const { return FItemWidth; }
    void SetItemWidth(Integer Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool AdaptHeight() const { return FAdaptHeight; }
    void SetAdaptHeight(bool Value);
    bool DrawCells() const { return FDrawCells; }
    void SetDrawCells(bool Value);
    TOnLabelClick OnLabelClick;

    // The item creators of Items; they do not repaint.
    TLabelItem* RegisterLabel(const std::string& vLabel, const std::string& vText, TColor vColor = clNone,
                              TColor vTextColor = clNone, bool vLTR = false);
    TLabelItem* RegisterLabel(const std::string& vLabel, Integer vValue, TColor vColor = clNone,
                              TColor vTextColor = clNone);
    TLabelItem* RegisterLabel(const std::string& vLabel, Currency vValue, TColor vColor = clNone,
                              TColor vTextColor = clNone);
    TLabelItem* RegisterLabelQuantity(const std::string& vLabel, Currency vValue, TColor vColor = clNone,
                                      TColor vTextColor = clNone);
    TLabelItem* RegisterLabelMoney(const std::string& vLabel, Currency vValue, TColor vColor = clNone,
                                   TColor vTextColor = clNone);
    TLabelItem* RegisterCaption(const std::string& vCaption, TColor vColor = clNone, TColor vTextColor = clNone);
    // A label item "##<i>" for each string, the string as its value; the count.
    Integer RegisterEntities(const std::vector<std::string>& vEntities);
    // Removes every item and repaints.
    void Clear();
    // The items cleared and refilled by vProc, painted once at the end.
    void Fill(const TLabelControlFillProc& vProc);

    // The line height in use: ItemHeight, or with AdaptHeight the control's
    // height shared by the items when they would not fit (never more).
    Integer GetItemHeight() const;
    // The item a press at that height hits; nullptr below the last, or when
    // the line height is 0.
    TLabelItem* ItemAt(Integer Y) const;
    // DoLabelClick, then OnLabelClick.
    virtual void LabelClick(TLabelItem* vItem);

    void Loaded() override;
    void ChangeScale(Integer M, Integer D, bool DpiChange) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
    virtual void DoLabelClick(TLabelItem* /*vItem*/) {}
    void Paint() override;

private:
    bool Designing() const { return ComponentState().Contains(csDesigning); }
    // While designing: items filling the control as a sample.
    void UpdateDesignSample();
    void PrepareBox(TCanvas& Canvas, TLabelPaintInfo& Info, const TLabelItem& Item);
    void DrawBox(TCanvas& Canvas, const TRect& R, const TLabelPaintInfo& Info) const;
    void DrawList(TCanvas& Canvas, TLabelPaintInfo& Info);
    void DrawSheet(TCanvas& Canvas, TLabelPaintInfo& Info);

    std::unique_ptr<TLabelItems> FItems;
    Integer FItemHeight = 23;
    Integer FItemWidth = 230;
    TAlignment FAlignment = taCenter;
    bool FAdaptHeight = false;
    bool FDrawCells = false;
};
