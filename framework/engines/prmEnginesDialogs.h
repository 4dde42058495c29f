#pragma once

// Message dialogs and the status window: part of the unit prmEngines; include
// "framework/engines/prmEngines.h".
//
// TMsgBox is the windowed IMsgBoxer: each question becomes a TMsgForm built at
// run time (icon, message, optional edit, optional countdown, a row of
// buttons) and shown modally; the status window is a note that stays up while
// a long task runs and keeps the other windows disabled, without a loop of
// its own: its caller keeps the main-thread queue moving until HideStatus.
// The first TMsgBox made becomes the message boxer's implementation. Main
// thread only.

#include "framework/engines/prmEnginesCore.h"
#include "framework/graphics/prmControlsCustom.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <vector>

class TMsgBox;

// The message label.
class TmyLabel : public TLabel {
public:
    std::string ClassName() const override { return "TmyLabel"; }
};

// What a status window saves while it keeps the others disabled (the
// windows, focus and cursor put aside; defined with the code that uses it).
struct TModalInfo;

// Owns the controls made for one dialog, freed last made first.
class TDialogControls {
public:
    ~TDialogControls();
    template <std::derived_from<TControl> T> T* Make() { return Adopt(std::make_unique<T>()); }
    template <std::derived_from<TControl> T> T* Adopt(std::unique_ptr<T> Control) {
        T* raw = Control.get();
        FControls.push_back(std::move(Control));
        return raw;
    }
    TTimer* MakeTimer();

private:
    std::vector<std::unique_ptr<TControl>> FControls;
    std::vector<std::unique_ptr<TTimer>> FTimers;
};

class TMsgForm : public TprmCustomForm {
public:
    TMsgForm(TMsgKind vKind);
    ~TMsgForm() override;
    std::string ClassName() const override { return "TMsgForm"; }

    TMsgKind MsgKind() const { return FMsgKind; }
    std::string Msg() const { return GetMsg(); }
    void SetMsg(const std::string& Value);

    // Fits the window to the message: see the source.
    void CalcSize();
    // Scales by the user scale and shows the form modally; the modal result.
    Integer ShowNow();
    // What showing modally does, without the loop: the other top-level
    // windows are disabled until EndModal. EInvalidOperation for a visible,
    // disabled or modal window.
    void StartModal();
    void EndModal();
    // One second of the countdown.
    void TimerTick();

    TmyLabel* LabelMsg = nullptr;
    TEdit* TextBox = nullptr;
    TPanel* TimerPanel = nullptr;
    TTimer* Timer = nullptr;
    TImage* Image = nullptr;
    TPanel* ButtonBar = nullptr;
    TPanel* ButtonPanel = nullptr;
    TSize ControlsSize;
    TSize MinSize;
    Integer TimeCount = 0;
    Integer DefaultModalResult = mrNone;
    std::unique_ptr<TModalInfo> ModalInfo;

    // The controls of the dialog: made anew by CreateFormObjects.
    TDialogControls& OwnerControls();
    void ResetOwnerControls();
    Integer Shift() const { return FShift; }

    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    std::string GetMsg() const;
    void DoShow() override;
    void PaintNC(TCanvas& WindowCanvas) override;

private:
    void MoveFocus(bool Forward);

    TMsgKind FMsgKind;
    std::unique_ptr<TDialogControls> FOwnerControls;
    std::string FMsg;
    Integer FShift = 200;
    bool FShownOnce = false;
};

class TStatusObject : public TObject {
public:
    TStatusObject(const TObject* vSender, std::string vMsg) : FMsg(std::move(vMsg)), FSender(vSender) {}
    std::string ClassName() const override { return "TStatusObject"; }
    std::string FMsg;
    const TObject* FSender;
};

// The senders in the order of their last update; the last one is shown.
class TStatusObjects : public TprmObjectList<TStatusObject> {
public:
    TStatusObjects() : TprmObjectList<TStatusObject>(true) {}
    std::string ClassName() const override { return "TStatusObjects"; }
    // -1 when the sender has no entry.
    Integer IndexOfSender(const TObject* vSender) const;
    void AddSender(const TObject* vSender, const std::string& vMsg);
    // Shows the last entry's text in Form and repaints it at once.
    void DisplayMsg();

    std::unique_ptr<TMsgForm> Form;
};

class TMsgBox : public TObject, public IMsgBoxer, public std::enable_shared_from_this<TMsgBox> {
public:
    TMsgBox();
    ~TMsgBox() override;
    std::string ClassName() const override { return "TMsgBox"; }

    // Makes a box of kind T; it becomes the message boxer's implementation
    // when the boxer has none.
    template <std::derived_from<TMsgBox> T = TMsgBox> static std::shared_ptr<T> Create() {
        auto box = std::make_shared<T>();
        box->Install();
        return box;
    }

    Integer MinButtonWidth() const { return FMinButtonWidth; }
    void SetMinButtonWidth(Integer Value) { FMinButtonWidth = Value; }
    TStatusObjects& StatusForms() { return FStatusForms; }
    // The status window, nullptr when none is up.
    TMsgForm* StatusForm() const { return FStatusForms.Form.get(); }

    Integer OutMsg(const std::string& vMsg, TMsgChoices vChoices, TMsgChoice vDefaultChoice, TMsgChoice vCancelChoice,
                   TMsgKind vKind, Integer vTimeout) override;
    Integer InputMsg(std::string& vResult, const std::string& vMsg, TMsgChoices vChoices, TMsgChoice vDefaultChoice,
                     TMsgChoice vCancelChoice, TMsgKind vKind) override;
    void ShowStatus(const std::string& vMsg, const TObject* vSender) override;
    // EprmException "No Status form exists" without a status window.
    void AppendStatus(const std::string& vMsg, const TObject* vSender) override;
    void HideStatus(const TObject* vSender) override;

    // The dialog being shown, nullptr between dialogs (tests and the screens
    // that must reach it).
    TMsgForm* ActiveDialog() const { return FActiveDialog; }
    // Runs with every new dialog before it is shown.
    std::function<void(TMsgForm*)> OnDialogCreated;

    virtual std::unique_ptr<TButton> CreateButton(TMsgChoice vChoice);
    virtual std::unique_ptr<TEdit> CreateEdit();
    virtual std::unique_ptr<TMsgForm> CreateForm(TMsgKind vKind);
    virtual void CreateFormObjects(TMsgForm& vForm, const std::string& vTitle, TMsgChoices vChoices,
                                   TMsgChoice vDefaultChoice, TMsgChoice vCancelChoice, Integer vTimeout);

    // The style's icon of a kind at the platform's message-box size; an empty
    // picture for msgkStatus.
    static TPicture KindIcon(TMsgKind vKind);

private:
    void Install();
    Integer ShowDialog(TMsgForm& vForm);

    Integer FMinButtonWidth = 100;
    TStatusObjects FStatusForms;
    TMsgForm* FActiveDialog = nullptr;
};
