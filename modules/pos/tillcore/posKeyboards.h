/*
 * Declares a keyboard frame that owns its key list and its language tables; the list owns the keys
 * and each language its items, while every pointer back up is a bare one. Keys act through the
 * keyboard: they read its modifiers and language when painted or clicked, and call SendKey,
 * DoButtonPress or the setters. A layout is a subclass of the list that fills itself in
 * CreateButtons. Changing Kind or MultiPAD builds a new list and destroys the old keys, so callers
 * should fetch keys afresh instead of storing them.
 */
#pragma once

// The on-screen keyboard: one frame holding the keys of a layout laid out in
// rows by width units, the shift, caps, control and alternate modifiers as a
// latched state, and two keyboard languages (English and Arabic) that give
// the letter keys their captions and text. A key's text goes to the engine
// (when Interactive), to OnButtonPress and to an attached edit; every key
// reports its virtual-key code through OnSendKey. Also the four layouts and
// the language tables.

#include "modules/pos/tillcore/posClasses.h"
#include "modules/pos/tillcore/posCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TposKeyboard;
class TposKeyLanguage;
class TposKeyLanguages;

// Selects both the action in TposCtrlKeyboardKey::Click and the special look in Paint. Letter and
// pad keys stay at ckNone.
enum TCtrlKey : int {
    ckNone,
    ckTab,
    ckCtrl,
    ckAlt,
    ckSpace,
    ckLanguage,
    ckEscape,
    ckClear,
    ckEnter,
    ckShift,
    ckCapsLock,
    ckBackspace,
    ckPAD
};
enum TposShiftState : int { pssShift, pssAlt, pssCtrl, pssCapsLock };
using TposShiftStates = TSet<TposShiftState, 8>;
// Each value stands for one list class in RecreateKeys. A new value needs its own case there,
// because the list pointer is used straight after the switch.
enum TposKeyboardKind : int { keyNormal, keyNumberPAD, keyNumbers, keyNumbersCalculator };

// What OnSendKey receives: the code with the modifiers in force before the click takes effect.
struct TposKeyInfo {
    Word VirtualKey = 0;
    TShiftState Shift;
};

// ---------------------------------------------------------------- languages

class TposKeyLanguageItem {
public:
    // Adds itself to Language, which then owns it; create it with new.
    TposKeyLanguageItem(TposKeyLanguage* Language, std::string Name, std::string Normal, std::string Shift);
    TposKeyLanguage* Language() const { return FLanguage; }
    const std::string& ShiftCaption() const { return FShiftCaption; }
    const std::string& NormalCaption() const { return FNormalCaption; }
    const std::string& Name() const { return FName; }

private:
    TposKeyLanguage* FLanguage;
    std::string FShiftCaption;
    std::string FNormalCaption;
    std::string FName;
};

class TposKeyLanguage {
public:
    TposKeyLanguage(std::string Name, std::string ShortName, TposKeyLanguages* Languages);
    const std::string& Name() const { return FName; }
    const std::string& ShortName() const { return FShortName; }
    Integer Count() const { return Integer(FItems.size()); }
    // An index out of range throws std::out_of_range; a negative one becomes a huge size_t and
    // throws too.
    TposKeyLanguageItem* Items(Integer Index) const { return FItems.at(size_t(Index)).get(); }
    // The item of that key name, case ignored; nullptr for none.
    TposKeyLanguageItem* Find(const std::string& vName) const;

private:
    // Lets the item's constructor put itself into the private list.
    friend class TposKeyLanguageItem;
    TposKeyLanguages* FLanguages;
    std::string FName;
    std::string FShortName;
    // Held by pointer, so items keep their addresses while the list grows; the letter keys' cache
    // depends on that.
    std::vector<std::unique_ptr<TposKeyLanguageItem>> FItems;
};

class TposKeyLanguages {
public:
    Integer Count() const { return Integer(FItems.size()); }
    TposKeyLanguage* Items(Integer Index) const { return FItems.at(size_t(Index)).get(); }
    TposKeyLanguage* FindByName(const std::string& vName) const;
    TposKeyLanguage* FindByShortName(const std::string& vShortName) const;
    Integer IndexOfName(const std::string& vName) const;
    Integer IndexOfShortName(const std::string& vShortName) const;

private:
    friend class TposKeyLanguage;
    // The order is the cycling order of the language key.
    std::vector<std::unique_ptr<TposKeyLanguage>> FItems;
};

// English ("EN") and Arabic ("AR"), one item per letter key.
void InitLanguages(TposKeyLanguages& Languages);

// ---------------------------------------------------------------- keys

class TposCustomKeyboardKey {
public:
    // Keeps a bare pointer that Click and Paint use unchecked, so the keyboard must exist as long
    // as the key.
    explicit TposCustomKeyboardKey(TposKeyboard* AKeyboard) : FKeyboard(AKeyboard) {}
    virtual ~TposCustomKeyboardKey() = default;
    TposKeyboard* Keyboard() const { return FKeyboard; }
    Integer Size() const { return FSize; }
    void SetSize(Integer Value) { FSize = Value; }
    Integer Row() const { return FRow; }
    void SetRow(Integer Value) { FRow = Value; }
    const TRect& BoundsRect() const { return FBoundsRect; }
    void SetBoundsRect(const TRect& Value) { FBoundsRect = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    bool State() const { return FState; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    Word VirtualKey() const { return FVirtualKey; }
    void SetVirtualKey(Word Value) { FVirtualKey = Value; }
    TCtrlKey CtrlKey() const { return FCtrlKey; }
    void SetCtrlKey(TCtrlKey Value) { FCtrlKey = Value; }
    // Pressed and Release change the look for the next paint but ask for no repaint; the caller
    // invalidates the key's rectangle.
    void Pressed() { FState = true; }
    void Release() { FState = false; }

    virtual void Paint(TCanvas& Canvas, TColor Color);
    // Sends the key's code.
    virtual void Click();
    virtual std::string DisplayText() { return FName; }

private:
    TposKeyboard* FKeyboard;
    // Width in layout units, not pixels; CalcButtons converts it.
    Integer FSize = 4;
    Integer FRow = 0;
    TRect FBoundsRect;
    // Turned on by CalcButtons, so a key without a rectangle is not painted.
    bool FVisible = false;
    bool FState = false;
    std::string FName;
    Word FVirtualKey = 0;
    TCtrlKey FCtrlKey = ckNone;
};

// A letter key: its text comes from the keyboard's language.
class TposKeyboardKey : public TposCustomKeyboardKey {
public:
    using TposCustomKeyboardKey::TposCustomKeyboardKey;
    void Click() override;
    std::string DisplayText() override;
    // May return null, when the language or the key's name is unknown.
    TposKeyLanguageItem* GetLangKey();

private:
    // Points into the keyboard's language tables and is not owned.
    TposKeyLanguageItem* FLangKey = nullptr;
    // The language counter at the last lookup. It starts at -1 while the keyboard's starts at 0,
    // so the first call looks up.
    Integer FLangTR = -1;
};

// Types its name.
class TposPADKeyboardKey : public TposCustomKeyboardKey {
public:
    using TposCustomKeyboardKey::TposCustomKeyboardKey;
    void Click() override;
};

// Acts by its CtrlKey: latches a modifier, sends a control character or a space, or switches
// language or layout.
class TposCtrlKeyboardKey : public TposCustomKeyboardKey {
public:
    using TposCustomKeyboardKey::TposCustomKeyboardKey;
    void Click() override;
};

// Owns the keys in reading order, left to right and top to bottom; layout and search rely on that
// order.
class TKeyboardButtonList {
public:
    explicit TKeyboardButtonList(TposKeyboard* AKeyboard) : FKeyboard(AKeyboard) {}
    virtual ~TKeyboardButtonList() = default;
    TKeyboardButtonList(const TKeyboardButtonList&) = delete;
    TKeyboardButtonList& operator=(const TKeyboardButtonList&) = delete;

    TposKeyboard* Keyboard() const { return FKeyboard; }
    Integer Count() const { return Integer(FItems.size()); }
    TposCustomKeyboardKey* Items(Integer Index) const { return FItems.at(size_t(Index)).get(); }
    Integer Rows() const { return FRows; }
    Integer Units() const { return FUnits; }

    // An implementation adds its keys row by row and ends with CheckUp. Without that call the
    // counts stay 0 and CalcButtons places nothing.
    virtual void CreateButtons() = 0;
    virtual void Paint(TCanvas& Canvas, const TRect& vRect, TColor vBackColor);
    // "You must add it in last row or new row" for a row above the last key's.
    void Add(std::unique_ptr<TposCustomKeyboardKey> AKey);
    void AddKey(const std::string& Name, Integer Row, Integer Size, Word VirtualKey);
    void AddPADKey(const std::string& Name, Integer Row, Integer Size, Word VirtualKey);
    void AddCtrlKey(const std::string& Name, TCtrlKey CtrlKey, Integer Row, Integer Size, Word VirtualKey);
    // Every row but the last must sum to the first row's units.
    void CheckUp();
    // Needs the frame's content rectangle, so it has to run again after each change of size.
    void CalcButtons();
    TposCustomKeyboardKey* InRect(Integer X, Integer Y) const;
    TposCustomKeyboardKey* Find(const std::string& vName) const;

private:
    TposKeyboard* FKeyboard;
    std::vector<std::unique_ptr<TposCustomKeyboardKey>> FItems;
    Integer FRows = 0;
    // Units in row 0, by which the content width is divided; 60 in the normal layout.
    Integer FUnits = 0;
};

class TNormalKeyboardKeys : public TKeyboardButtonList {
public:
    using TKeyboardButtonList::TKeyboardButtonList;
    void CreateButtons() override;
};
// Digits, operators and a column of double-width control keys, 24 units to a row.
class TNumbersPADKeyboardKeys : public TKeyboardButtonList {
public:
    using TKeyboardButtonList::TKeyboardButtonList;
    void CreateButtons() override;
};
// Twelve pad keys in four rows of 12 units, with no control keys.
class TNumbersKeyboardKeys : public TKeyboardButtonList {
public:
    using TKeyboardButtonList::TKeyboardButtonList;
    void CreateButtons() override;
};
// The twelve number keys below an extra top row that holds the backspace.
class TNumbersCalculatorKeyboardKeys : public TKeyboardButtonList {
public:
    using TKeyboardButtonList::TKeyboardButtonList;
    void CreateButtons() override;
};

// ---------------------------------------------------------------- keyboard

class TposKeyboard : public TposWinFrame, public ILanguageAware {
public:
    TposKeyboard();
    ~TposKeyboard() override;
    std::string ClassName() const override { return "TposKeyboard"; }

    // The reference is good until the next rebuild of the keys, which frees the list behind it.
    TKeyboardButtonList& Buttons() const { return *FButtons; }
    TposKeyLanguages& Languages() const { return *FLanguages; }
    bool Interactive() const { return FInteractive; }
    void SetInteractive(bool Value) { FInteractive = Value; }
    bool MultiPAD() const { return FMultiPAD; }
    void SetMultiPAD(bool Value);
    TposKeyboardKind Kind() const { return FKind; }
    void SetKind(TposKeyboardKind Value);
    Integer SizeFactor() const { return FSizeFactor; }
    void SetSizeFactor(Integer Value);
    TColor ItemColor() const { return FItemColor; }
    void SetItemColor(TColor Value);
    bool AutoFit() const { return FAutoFit; }
    void SetAutoFit(bool Value);
    Integer KeyBorderSize() const { return FKeyBorderSize; }
    void SetKeyBorderSize(Integer Value) { FKeyBorderSize = Value; }
    TposShiftStates ShiftState() const { return FShiftState; }
    void SetShiftState(TposShiftStates Value);
    TposEdit* Edit() const { return FEdit; }
    // The edit is not owned. Pass nullptr before it is destroyed, as each key text is written
    // through this pointer.
    void SetEdit(TposEdit* Value) { FEdit = Value; }
    TposCustomKeyboardKey* ActiveButton() const { return FActiveButton; }
    // Changes with the language; letter keys compare it with their own copy to notice a stale
    // entry.
    Integer LangTR() const { return FLangTR; }

    const std::string& CurrentLanguage() const { return FCurrentLanguage; }
    void SetCurrentLanguage(const std::string& Value);
    std::string GetNextLanguage() const;
    // Moves to the language that the language key shows as its caption.
    void NextLanguage() { SetCurrentLanguage(GetNextLanguage()); }
    void ChooseLanguageByShortName(const std::string& Name);
    void ChooseLanguageByName(const std::string& Name);
    // 1025 Arabic, 1033 English; any other changes nothing.
    void ChooseLanguageByID(Word vLangID);
    void LanguageChanged(Word LangID) override { ChooseLanguageByID(LangID); }

    void SendKey(Word Key);
    // Flashes the key of that text for 100 ms (on a timer): no click, no text.
    void Emulate(char16_t Key);
    // Replaces all keys by those of the current Kind. The constructor calls it as well.
    virtual void RecreateKeys();
    // Public, so text can be fed in without a key; it treats that text as if a key had typed it.
    virtual void DoButtonPress(const std::string& Value);
    virtual void DoSendKey(const TposKeyInfo& Key);
    void Loaded() override;

    std::function<void(TposKeyboard* Sender, const std::string& Value)> OnButtonPress;
    std::function<void(TposKeyboard* Sender, const TposKeyInfo& Key)> OnSendKey;

protected:
    void DoMeasure() override;
    void PaintContent(TCanvas& Canvas, const TRect& R, TColor Color) override;
    void DoMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DoMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    void SetButtons(std::unique_ptr<TKeyboardButtonList> Value);
    void SetActiveButton(TposCustomKeyboardKey* Value);

    bool FInteractive = false;
    // Gives the two larger layouts a "123" key that switches between them; when false, Esc takes
    // its place.
    bool FMultiPAD = true;
    // Declared before FLanguages, so by default it would be destroyed after it; the destructor
    // resets both by hand to free the keys first.
    std::unique_ptr<TKeyboardButtonList> FButtons;
    std::unique_ptr<TposKeyLanguages> FLanguages;
    std::string FCurrentLanguage = "EN";
    // The latched modifiers, shared by all keys: they decide caption, typed text and pressed look.
    TposShiftStates FShiftState;
    // The key under a held mouse button. It points into FButtons and is reset when that list is
    // replaced.
    TposCustomKeyboardKey* FActiveButton = nullptr;
    TposKeyboardKind FKind = keyNormal;
    Integer FSizeFactor = 4;
    TColor FItemColor = clDefault;
    bool FAutoFit = true;
    Integer FKeyBorderSize = 1;
    TposEdit* FEdit = nullptr;
    Integer FLangTR = 0;
    // Shared with the flash timer through a weak pointer, so a late callback can tell that the
    // keyboard is gone.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
