#pragma once

// Screen text metrics, pictures into framework buffers, and TprmPaintNode:
// a node of the report-node tree that lays out and paints one row of an
// owner-drawn tree or list (indentation columns with an expand sign, a check
// box, an image and the text, optionally split into columns) and answers hit
// tests. Rows read from right to left in right-to-left mode.

#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesBuffer.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/params/kvrLists.h"

#include "platform/toolkit/tkImgList.h"

#include <string>

enum TNodeState : int { nsExpanded, nsCollapsed };
enum TPaintNodeHitTest : int { thsExpand, thsLines, thsCheckBox, thsImage, thsBlank, thsText };

namespace prmControls {

// The size of the text in the font on the screen.
TSize GetTextExtent(std::string_view Text, const TFont& Font);
// The height of a font of that face, pixel height (sign ignored) and styles,
// plus 1; |Height| + 1 when no font can be made (no display).
Integer GetMetricsHeight(const std::string& FontName, Integer Height, TFontStyles Styles);
Integer GetMetricsHeight(const TFont& Font);
// Appends the picture, in its own file format, to the buffer.
void LoadBufferFromGraphic(TprmBuffer& Buffer, const TPicture& Graphic);

} // namespace prmControls

class TprmPaintNode : public TkvrParentNode {
public:
    static constexpr Integer LevelWidth = 14;
    static constexpr Integer SignSize = 11;

    // Made as the last child of vParent (through rtl::New, so Created runs).
    TprmPaintNode(TkvrNode* vParent, std::string vText, std::string vName, TObject* vData, Integer vImageIndex,
                  bool vChecked, Integer vTag);
    std::string ClassName() const override { return "TprmPaintNode"; }

    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value);
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    TObject* Data() const { return FData; }
    void SetData(TObject* Value) { FData = Value; }
    Int64 Tag() const { return FTag; }
    void SetTag(Int64 Value) { FTag = Value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    Integer ImageIndex() const { return GetImageIndex(); }
    void SetImageIndex(Integer Value);
    bool IsParent() const { return GetIsParent(); }
    Integer Level() const { return GetLevel(); }
    TNodeState State() const { return FState; }
    void SetState(TNodeState Value);

    void Invalidate(bool Flag);

    // Row layout; each part empty when it is not shown.
    TRect GetLevelsRect(const TRect& RowRect) const;
    TRect GetSignRect(const TRect& LevelsRect) const;
    TRect GetCheckRect(const TRect& RowRect) const;
    TRect GetImageRect(const TRect& RowRect) const;
    TRect GetTextRect(const TRect& RowRect) const;
    TPaintNodeHitTest HitTest(Integer X, Integer Y, const TRect& vRect) const;
    TPaintNodeHitTest HitTest(const TPoint& Pt, const TRect& vRect) const { return HitTest(Pt.X, Pt.Y, vRect); }

    virtual bool IsUpdating() const { return true; }
    virtual bool UseRightToLeft() const { return false; }
    virtual TCustomImageList* DoGetImageList() const { return nullptr; }
    virtual bool ShowCheckBoxes() const { return false; }
    virtual bool ShowSign() const { return false; }
    virtual bool ShowImages() const { return DoGetImageList() != nullptr; }
    virtual TCheckBoxState CheckState() const { return FChecked ? cbChecked : cbUnchecked; }
    virtual TColor Color() const { return clWhite; }
    virtual std::string DisplayText() const { return FText; }
    virtual TColor GetFontColor() const { return clBlack; }
    virtual bool GetIsParent() const { return First() != nullptr; }
    virtual Integer GetLevel() const { return 0; }
    virtual Integer Height() const { return 23; }
    virtual Integer GetImageIndex() const { return FImageIndex; }
    virtual void DrawTextItem(const std::string& AText, Integer Index, TCanvas& Canvas, TRect R, TDrawStates State);
    virtual void DrawLevels(Integer Index, TCanvas& Canvas, TRect L, TDrawStates State);
    virtual void Paint(Integer Index, TCanvas& Canvas, const TRect& RowRect, TDrawStates State,
                       const TprmPaintColumns* Columns);
    virtual void Click() {}
    virtual void DblClick() {}
    virtual void MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}
    virtual void MouseMove(TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}
    virtual void MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}
    virtual void KeyDown(Word& /*Key*/, TShiftState /*Shift*/) {}

protected:
    void Created() override;
    virtual void DoNodeStateChanged(TNodeState /*State*/) {}
    virtual void DoCheckedChanged() {}
    virtual void DoInvalidate(bool /*Flag*/) {}

private:
    // The row less the parts before Part (0 levels, 1 check box, 2 image).
    TRect Rest(const TRect& RowRect, int Part) const;
    // A column Width pixels wide at the inner start of R.
    TRect StartColumn(const TRect& R, Integer Width) const;

    Integer FImageIndex = -1;
    bool FChecked = false;
    bool FEnabled = true;
    Int64 FTag = 0;
    TObject* FData = nullptr;
    std::string FName;
    std::string FText;
    TNodeState FState = nsExpanded;
};

#include "framework/graphics/prmControlsCustom.h"
