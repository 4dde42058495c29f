#pragma once

// The completing edit and the data edit (unit prmCtrls, prmCtrlsComplete.cpp).
// TprmCompleteEdit completes the typed text on Enter or a paste, browses on
// F4, the button or an ambiguous completion, and keeps an open drop-down in
// step with the typing (timer 10011). TprmDataEdit binds the text to a
// 64-bit record id: typing clears the id until a completion, a drop-down
// choice or a browse sets it again, and the label turns red while text and
// id disagree. Main thread only.

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlSet.h"

#include <functional>
#include <memory>
#include <string>

class TCustomImageList;

// Timer of the drop-down's refresh while typing.
inline constexpr Integer DroopyTimerId = 10011;
inline constexpr Integer DroopyTimerDelay = 360;

using TOnCompleteEdit = std::function<void(TControl* Sender, bool vFull, std::string& vText, Integer& vData,
                                           Integer& vLen, bool& vResume, bool& vMore)>;

// allowAny admits the id -1 ("* (Any)"), allowNone the id -2 ("- (None)").
enum TprmDataResult : int { allowAll, allowNone, allowAny };
using TprmDataResults = TSet<TprmDataResult>;

struct TDataInfo {
    Integer ID = 0;
    std::string Text;
};

inline constexpr const char* AnyDataText = "* (Any)";
inline constexpr const char* NoneDataText = "- (None)";

class TprmCompleteEdit : public TprmCustomEdit {
public:
    TprmCompleteEdit();
    ~TprmCompleteEdit() override;
    std::string ClassName() const override { return "TprmCompleteEdit"; }

    bool AutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool Value) { FAutoComplete = Value; }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value) { FImages = Value; }
    const TprmDataResults& DataResults() const { return FDataResults; }
    void SetDataResults(const TprmDataResults& Value) { FDataResults = Value; }
    TOnCompleteEdit OnComplete;

    // Completes the trimmed text: "*" and "-" to the Any and None entries
    // when admitted, else whatever DoCompleteText finds; an ambiguous
    // completion (More) browses instead.
    void Complete(bool Full) { Complete(Full, true); }
    // The same; an ambiguous completion without vBrowse keeps the text as it
    // is and finds nothing (a cell left other than by Enter opens no browser).
    void Complete(bool Full, bool vBrowse);
    // Complete, only for a bare "*" or "-".
    void CheckComplete(bool Full);
    // DoBrowse under the in-place lock; true when it was handled. Nothing
    // for a read-only edit.
    bool Browse(bool Smart);
    void Lock() { ++FLock; }
    void UnLock() {
        if (FLock > 0) --FLock;
    }
    virtual bool Locked() const { return FLock > 0; }

    // The drop-down timer runs only while a drop-down is open.
    void ResetDroopyTimer();
    void DroopyTimerON();
    void DroopyTimerOFF();
    bool InDroopyTimer() const;

    void KeyDown(Word& Key, TShiftState Shift) override;
    void AfterChar(const std::string& Text) override;
    void PasteFromClipboard() override;

protected:
    virtual void DoBrowse(bool /*Smart*/, bool& /*Handled*/) {}
    virtual void DoDroopyTimerOFF() {}
    virtual Integer CompleteInterval() { return DroopyTimerDelay; }
    // Fires OnComplete.
    virtual void DoCompleteText(bool Full, std::string& Text, Integer& Data, Integer& Len, bool& Resume, bool& More);
    virtual void DoAfterComplete(bool /*Full*/, const std::string& /*Text*/, Integer /*Data*/, bool /*Resume*/,
                                 bool& /*More*/) {}
    void DoCloseUp(bool Accept) override;
    // A bare "*" or "-" becomes the Any or None entry on exit.
    void ValidateEdit() override { CheckComplete(true); }
    void ShowPopup() override { Browse(true); }
    void DoEnterPress(bool& Handled) override;

private:
    Integer FLock = 0;
    bool FAutoComplete = true;
    TCustomImageList* FImages = nullptr;
    TprmDataResults FDataResults;
};

class TprmDataEdit : public TprmCompleteEdit {
public:
    TprmDataEdit();
    ~TprmDataEdit() override;
    std::string ClassName() const override { return "TprmDataEdit"; }

    Int64 GetData() const { return FData; }
    Int64 Data() const { return FData; }
    // DataChanging, Lookup, DataChanged; nothing when the id is the same.
    void SetData(Int64 Value);
    Int64 InternalData() const { return FData; }
    // A different id stored, without events.
    void SetInternalData(Int64 Value);
    // The id stored and its text shown: the Any and None entries when
    // admitted, else what DoLookup leaves (the current text in the base).
    void Lookup(Int64 Value);
    void DataChanged();
    // The id, then the text; no data events.
    void SetInfo(const std::string& vText, Int64 vData);
    // The text merged from code and name ("code – name"; the name alone
    // without a code).
    void SetInfo(const std::string& vCode, const std::string& vName, Int64 vData);
    TDataInfo DataInfo() const;
    // Made on first use.
    TprmIntegerList& IDList();
    // "{1,2}" of the id list; "" while it was never made.
    std::string IDs() const;
    bool IsEmpty() const override { return Text().empty() || FData == 0; }
    // Text without an id, or an id without text.
    virtual bool IsError() const { return Text().empty() != (FData == 0); }
    virtual TColor GetLabelErrorColor() const { return 0x0000FF; }
    // Also a text without an id, so that Enter reaches the edit to browse.
    bool WantsAllKeys() const override { return TprmCompleteEdit::WantsAllKeys() || (FData == 0 && !Text().empty()); }
    // The base parameters, then <Name> holds the id.
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;

    std::function<void()> OnDataChanged;

    void Change() override;
    void KeyPress(std::string& Text) override;
    void AfterChar(const std::string& Text) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    // A key that moved the selection tells an open drop-down.
    void AfterKey(Word Key) override;
    void DoEnter() override;
    void DoExit() override;

protected:
    virtual void InternalDataChanged() {}
    virtual void DoDataChanging() {}
    virtual void DoDataChanged(Integer /*Data*/) {}
    virtual void DoLookup(Int64 /*Data*/, std::string& /*Text*/) {}
    virtual void CheckData() {}
    void DoAfterComplete(bool Full, const std::string& Text, Integer Data, bool Resume, bool& More) override;
    void DoDroopyTimerOFF() override;
    void DoEnterPress(bool& Handled) override;
    bool CheckExitChanged() override { return TprmCompleteEdit::CheckExitChanged() || FData != FEnterData; }
    void DoUpdateNCPaintInfo(TNCBorderInfo& Info) override;

private:
    void DataChanging() { DoDataChanging(); }

    std::unique_ptr<TprmIntegerList> FIDList;
    Int64 FData = 0;
    Int64 FEnterData = 0;
    std::string FTextBeforeChar;
    std::string FSelTextBeforeKey;
};
