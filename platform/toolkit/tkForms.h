#pragma once

// The application: Qt's event loop, which also drains the rtl's main-thread
// call queue (TThread::Queue and Synchronize) whenever a thread posts to it;
// the application font that new controls take; the hint; the bidi mode.

#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkGraphics.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QEventLoop;
class TCustomForm;
class TButton;

// The toolkit's modal results.
inline constexpr Integer mrNone = 0;
inline constexpr Integer mrOk = 1;
inline constexpr Integer mrCancel = 2;
inline constexpr Integer mrAbort = 3;
inline constexpr Integer mrRetry = 4;
inline constexpr Integer mrIgnore = 5;
inline constexpr Integer mrYes = 6;
inline constexpr Integer mrNo = 7;
inline constexpr Integer mrAll = 12;
inline constexpr Integer mrNoToAll = 13;
inline constexpr Integer mrYesToAll = 14;

// What happens to a form that closes.
enum TCloseAction : int { caNone, caHide, caFree, caMinimize };
enum TFormBorderStyle : int { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle : int { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition : int { poDesigned, poDefault, poScreenCenter, poMainFormCenter };

class TApplication {
public:
    // Takes over the QApplication the program made, or makes one (with the
    // program name "toolkit" and no arguments).
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    TFont& Font() { return FFont; }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value);
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }

    // The forms the application owns (the components a form seed searches),
    // in the order they came. The first form made by CreateForm becomes the
    // main form; closing the main form ends Run.
    TCustomForm* CreateForm(std::unique_ptr<TCustomForm> Form);
    TCustomForm* AddForm(std::unique_ptr<TCustomForm> Form);
    int FormCount() const { return int(FForms.size()); }
    TCustomForm* Forms(int Index) const { return FForms.at(size_t(Index)).get(); }
    // Frees an owned form once the events for it are handled; the owner list
    // forgets it at once.
    void ReleaseForm(TCustomForm* Form);
    // Frees an owned form now.
    void FreeForm(TCustomForm* Form);
    TCustomForm* MainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* Value) { FMainForm = Value; }
    // The window that has the focus, nullptr when none of ours has.
    TCustomForm* ActiveForm() const;

    // Runs the event loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Handles the events (and queued calls) that are waiting, then returns.
    void ProcessMessages();
    // Runs the main-thread queue now; exceptions go to HandleException.
    void DrainQueue();
    void HandleException(std::exception_ptr Error);

    std::function<void()> OnHint;
    // Receives exceptions that leave queued calls and events (EAbort, the
    // silent way out, excepted); without it the message goes to standard error.
    std::function<void(std::exception_ptr)> OnException;

private:
    void FontChanged();

    QApplication* FQtApp = nullptr;
    bool FOwnsQtApp = false;
    TFont FFont;
    std::string FHint;
    TBiDiMode FBiDiMode = bdLeftToRight;
    std::string FTitle;
    bool FTerminated = false;
    std::vector<std::unique_ptr<TCustomForm>> FForms;
    TCustomForm* FMainForm = nullptr;
};

// A top-level window (made without a form resource); its client area is the
// whole widget unless a descendant sets a frame.
class TCustomForm : public TWinControl {
public:
    TCustomForm();
    ~TCustomForm() override;
    std::string ClassName() const override { return "TCustomForm"; }
    // The form in whose window the control sits; nullptr outside forms.
    static TCustomForm* GetParentForm(const TControl* Control);
    // The form a Qt window belongs to; nullptr for other windows.
    static TCustomForm* FormOfWidget(const QWidget* Widget);

    std::string Caption() const;
    void SetCaption(const std::string& Value);
    void Show();
    // Asks the form to close: CloseQuery, then OnClose decides (caHide by
    // default). A modal form only gets the Cancel result and leaves its loop.
    void Close();
    void Hide() { SetVisible(false); }
    // Brings the window to the front and activates it.
    void BringToFront();

    // Shows the form and runs a local event loop until ModalResult is set
    // (the close box sets mrCancel) and CloseQuery agrees (a refusal clears
    // the result and the loop goes on); hides it and answers the result.
    // EInvalidOperation for a visible, disabled or already modal form.
    Integer ShowModal();
    Integer ModalResult() const { return FModalResult; }
    // A non-zero result ends a modal form's loop.
    void SetModalResult(Integer Value);
    bool Modal() const { return FModal; }
    // The modal mark without a loop (a window that disables the others while
    // its caller goes on).
    void SetModalMark(bool Value) { FModal = Value; }

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    TPosition Position() const { return FPosition; }
    // poScreenCenter centres the window on the screen now and each time it
    // is shown, poMainFormCenter on the main form when shown. Otherwise a
    // window shown for the first time at 0, 0 (where a bare X server or the
    // offscreen platform leaves every window: nothing placed it) is centred
    // on its owner, else on the screen.
    void SetPosition(TPosition Value);
    // The form a window shown now belongs over: the active form, else the
    // visible main form; never this one; nullptr when there is none.
    TCustomForm* OwnerForm() const;
    Integer BorderWidth() const { return FBorderWidth; }
    // A border inside the window around the client area.
    void SetBorderWidth(Integer Value);
    // Keys go to KeyPreview before the focused control sees them.
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value);
    // The canvas over the form while it paints; a scratch one otherwise.
    TCanvas& Canvas();

    // The button that Enter and Escape press; set by the buttons.
    TButton* DefaultButton() const { return FDefaultButton; }
    void SetDefaultButton(TButton* Value) { FDefaultButton = Value; }
    TButton* CancelButton() const { return FCancelButton; }
    void SetCancelButton(TButton* Value) { FCancelButton = Value; }

    std::function<bool()> OnCloseQuery;
    std::function<void(TCloseAction&)> OnClose;
    std::function<void()> OnShow;

    // The key preview: true when the key was handled and goes no further.
    virtual bool PreviewKeyDown(Word& /*Key*/, TShiftState /*Shift*/) { return false; }

    // Event entry points of the window (public so that the event filter reaches them).
    bool HandleCloseEvent();
    void HandleShowEvent();
    bool HandleKeyPress(Word Key, TShiftState Shift);

protected:
    void PaintClient(TCanvas& Canvas) override;
    // The border around the client area, in the form's colour.
    void PaintNC(TCanvas& WindowCanvas) override;
    virtual bool CloseQuery();
    virtual void DoClose(TCloseAction& Action);
    virtual void DoShow();
    void CenterOnScreen();
    // Centres the window on vOwner's window (on the screen without one),
    // kept inside the available area of that screen.
    void CenterOn(const TCustomForm* vOwner);

private:
    void ApplyWindowFlags();
    // Show's placing step (see SetPosition).
    void PlaceForShow();

    Integer FModalResult = mrNone;
    bool FModal = false;
    QEventLoop* FModalLoop = nullptr;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poDesigned;
    bool FShownOnce = false;
    Integer FBorderWidth = 0;
    bool FKeyPreview = false;
    TButton* FDefaultButton = nullptr;
    TButton* FCancelButton = nullptr;
    std::unique_ptr<TCanvas> FScratchCanvas;
    std::unique_ptr<QImage> FScratchImage;
    std::unique_ptr<QObject> FEventFilter;
};

// The application object; nullptr before one is made.
TApplication* Application();

namespace tkForms {
// The application, made on first use (tests, demos and the client's start-up).
TApplication& EnsureApplication();
} // namespace tkForms
