#pragma once

// The touch controls: a button, a check box and a text edit on the pair
// frame, an image and a glyph shape on the plain frame, a themed panel, and
// the stepped edits (a spin box counting 0..100, a select box stepping
// through a list of texts).

#include "modules/pos/tillcore/posClasses.h"
#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkGraphics.h"

#include <functional>
#include <memory>
#include <string>

class TposButton : public TposPairFrame {
public:
    TposButton();
    std::string ClassName() const override { return "TposButton"; }

    const std::string& Caption() const { return FText; }
    void SetCaption(const std::string& Value);
    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value) { SetCaption(Value); }

    // The click sound, OnClick, and the active look toggled when AutoActive.
    void Click() override;
    void DblClick() override;
    // Enter clicks; the key is never reported handled, so the form applies too.
    bool KeyDown(Word& Key, TShiftState Shift) override;
    virtual void DoClick() {}
    virtual void GetText(std::string& S) const { S = FText; }

protected:
    void PaintContent(TCanvas& Canvas, const TRect& R, TColor Color) override;

private:
    std::string FText;
};

class TposCheckBox : public TposButton {
public:
    TposCheckBox();
    std::string ClassName() const override { return "TposCheckBox"; }

    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }

    void Click() override;
    TposFrameInputs GetInputs() const override;

protected:
    void DoGetTextStyle(TposTextStyle& Style) const override;
    void DoGetState(TposDrawStates& States) const override;

private:
    bool FChecked = false;
    bool FReadOnly = false;
};

class TposEdit : public TposPairFrame {
public:
    TposEdit();
    std::string ClassName() const override { return "TposEdit"; }

    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value);
    bool MuliLine() const { return FMuliLine; }
    void SetMuliLine(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool Password() const { return FPassword; }
    void SetPassword(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    Integer Data() const { return FData; }
    void SetData(Integer Value);
    void SetInternalData(Integer Value);
    // The text as a number; 0 when it is not one. Setting 0 empties it.
    Integer AsInteger() const;
    void SetAsInteger(Integer Value);
    Currency AsCurrency() const;
    void SetAsCurrency(Currency Value);

    // The character 8 alone deletes the last character, 12 alone clears,
    // anything else is appended.
    void AppendText(const std::string& S);
    // Data 0 and no text, without events or repaint.
    void Clear();
    void SetInfo(const std::string& AText, Integer AData);
    void Lookup(Integer Value);
    void Click() override;
    void ShowInput();
    // The text to the clipboard; a password edit's never goes there.
    [[nodiscard]] bool CopyToClipboard();
    void PasteFromClipboard();
    TposFrameInputs GetInputs() const override;
    bool DoKeyPress(char16_t& Key) override;

    std::function<void()> OnShowInput;
    std::function<void()> OnTextChanged;

protected:
    void PaintContent(TCanvas& Canvas, const TRect& R, TColor Color) override;
    void DoGetTextStyle(TposTextStyle& Style) const override;
    virtual void PaintSubText(TCanvas& /*Canvas*/, TRect& /*R*/, TColor /*Color*/) {}
    virtual void InternalDataChanged() {}
    virtual void DoDataChanging() {}
    virtual void DoDataChanged(Integer /*Data*/) {}
    virtual bool DoAcceptChar(char16_t /*Ch*/) { return true; }
    virtual void GetText(std::string& S) const { S = FText; }
    virtual void DoLookup(Integer /*Data*/, std::string& /*Text*/) {}
    virtual bool DoShowInput() { return false; }
    virtual void DoTextChanged() {}

private:
    void TextChanged();

    std::string FText;
    bool FMuliLine = false;
    bool FReadOnly = false;
    bool FPassword = false;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlCenter;
    Integer FData = 0;
};

class TposImage : public TposFrame {
public:
    TposImage();
    std::string ClassName() const override { return "TposImage"; }
    TPicture& Picture() { return *FPicture; }
    void SetPicture(const TPicture& Value);
    // After the picture changed: repaints.
    virtual void PictureChanged() { Invalidate(); }

protected:
    void PaintContent(TCanvas& Canvas, const TRect& R, TColor Color) override;

private:
    std::unique_ptr<TPicture> FPicture;
};

class TposShape : public TposFrame {
public:
    std::string ClassName() const override { return "TposShape"; }
    TposShapeKind Shape() const { return FShape; }
    void SetShape(TposShapeKind Value);

protected:
    void PaintContent(TCanvas& Canvas, const TRect& R, TColor Color) override;

private:
    TposShapeKind FShape = shpNone;
};

// A container coloured by a theme attribute.
class TposPanel : public TCustomControl {
public:
    TposPanel();
    std::string ClassName() const override { return "TposPanel"; }
    const std::string& ThemeID() const { return FThemeID; }
    void SetThemeID(const std::string& Value);
    void UpdateColors();
    TColor GetBackColor() const;
    void Paint() override;
    // Frees the child controls it owns (those handed over by AddChild), or
    // those of exactly that class name.
    void FreeChildren();
    void FreeChildren(const std::string& Class);
    // Makes the panel the control's parent and owner.
    TControl* AddChild(std::unique_ptr<TControl> Child);

protected:
    TColor FThemeColor = clDefault;

private:
    std::string FThemeID;
    std::vector<std::unique_ptr<TControl>> FChildren;
};

// ---------------------------------------------------------------- stepped edits

class TposCustomSpinEdit;

class TposNextShapeSubFrame : public TposShapeSubFrame {
public:
    TposNextShapeSubFrame(TposSubFrames* ASubFrames, TposWinFrame* AParentFrame);
    void Click() override;
    Integer GetSize() override;
};

class TposProirShapeSubFrame : public TposShapeSubFrame {
public:
    using TposShapeSubFrame::TposShapeSubFrame;
    void Click() override;
    Integer GetSize() override;
};

class TposCustomSpinEdit : public TposEdit {
public:
    TposCustomSpinEdit();
    std::string ClassName() const override { return "TposCustomSpinEdit"; }
    TposNextShapeSubFrame* NextButton() const { return FNextBtn; }
    TposProirShapeSubFrame* PriorButton() const { return FPriorBtn; }
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual void Reset() {}
    bool DoKeyDown(Word& Key, TShiftState Shift) override;

protected:
    bool DoAcceptChar(char16_t /*Ch*/) override { return false; }

private:
    TposNextShapeSubFrame* FNextBtn;
    TposProirShapeSubFrame* FPriorBtn;
};

// Counts 0..100.
class TposSpinEdit : public TposCustomSpinEdit {
public:
    std::string ClassName() const override { return "TposSpinEdit"; }
    void Next() override;
    void Prior() override;
    void Reset() override;
};

class TposSelectBox : public TposCustomSpinEdit {
public:
    TposSelectBox();
    std::string ClassName() const override { return "TposSelectBox"; }

    bool AllowEdit() const { return FAllowEdit; }
    void SetAllowEdit(bool Value) { FAllowEdit = Value; }
    bool AllowNull() const { return FAllowNull; }
    void SetAllowNull(bool Value);
    Integer ItemIndex() const { return FItemIndex; }
    // "ItemIndex out of bounds" for an index not below the count.
    void SetItemIndex(Integer Value);
    TStringList& Items() { return *FItems; }
    void SetItems(const TStrings& Value);
    std::string ItemText() const { return Text(); }
    void SetItemText(const std::string& Value);
    // The object stored with the selected item; nullptr out of range.
    TObject* ItemData() const;

    void Next() override;
    void Prior() override;
    void Reset() override;
    void Click() override;
    void Loaded() override;
    TposFrameInputs GetInputs() const override;
    bool DoKeyDown(Word& Key, TShiftState Shift) override;

    std::function<void()> OnChanged;

protected:
    virtual void ItemSelected();
    virtual void Changed();
    void DoButtonClick() override;

private:
    bool FAllowEdit = true;
    Integer FItemIndex = -1;
    bool FAllowNull = true;
    std::unique_ptr<TStringList> FItems;
};
