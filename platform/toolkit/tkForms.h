#pragma once

// The application: Qt's event loop, which also drains the rtl's main-thread
// call queue (TThread::Queue and Synchronize) whenever a thread posts to it;
// the application font that new controls take; the hint; the bidi mode.

#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkGraphics.h"

#include <exception>
#include <functional>
#include <string>

class QApplication;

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
    // Receives exceptions that leave queued calls and events; without it the
    // message goes to standard error.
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
};

// A top-level window (made without a form resource); its client area is the
// whole widget unless a descendant sets a frame.
class TCustomForm : public TWinControl {
public:
    TCustomForm();
    std::string ClassName() const override { return "TCustomForm"; }

    std::string Caption() const;
    void SetCaption(const std::string& Value);
    void Show();
    void Close();

protected:
    void PaintClient(TCanvas& Canvas) override;
};

// The application object; nullptr before one is made.
TApplication* Application();

namespace tkForms {
// The application, made on first use (tests, demos and the client's start-up).
TApplication& EnsureApplication();
} // namespace tkForms
