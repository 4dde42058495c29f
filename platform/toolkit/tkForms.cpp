#include "platform/toolkit/tkForms.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlThreads.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <iostream>

namespace {

TApplication* GApplication = nullptr;

int GArgc = 1;
char GProgramName[] = "toolkit";
char* GArgv[] = {GProgramName, nullptr};

} // namespace

TApplication* Application() { return GApplication; }

TApplication::TApplication() {
    if (GApplication)
        throw Exception("Cannot make a second application object");
    FQtApp = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!FQtApp) {
        FQtApp = new QApplication(GArgc, GArgv);
        FOwnsQtApp = true;
    }
    GApplication = this;
    FFont.OnChange = [this] { FontChanged(); };
    FontChanged();
    // Threads post calls for the main thread; the event loop runs them.
    rtl::SetWakeMainThread([] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { if (GApplication) GApplication->DrainQueue(); }, Qt::QueuedConnection);
    });
}

TApplication::~TApplication() {
    rtl::SetWakeMainThread({});
    GApplication = nullptr;
    if (FOwnsQtApp)
        delete FQtApp;
}

void TApplication::FontChanged() { QApplication::setFont(FFont.ToQFont()); }

void TApplication::SetHint(const std::string& Value) {
    if (FHint == Value)
        return;
    FHint = Value;
    if (OnHint)
        OnHint();
}

void TApplication::SetBiDiMode(TBiDiMode Value) {
    FBiDiMode = Value;
    QApplication::setLayoutDirection(Value == bdRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

void TApplication::Run() {
    FTerminated = false;
    DrainQueue();
    while (!FTerminated) {
        try {
            QApplication::exec();
            break;
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
}

void TApplication::Terminate() {
    FTerminated = true;
    QApplication::quit();
}

void TApplication::ProcessMessages() {
    try {
        QApplication::processEvents(QEventLoop::AllEvents);
        QApplication::sendPostedEvents();
    } catch (...) {
        HandleException(std::current_exception());
    }
    DrainQueue();
}

void TApplication::DrainQueue() {
    // A queued call that raises leaves the calls after it queued: go on
    // draining after reporting it.
    for (;;) {
        try {
            while (rtl::CheckSynchronize(0)) {
            }
            return;
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
}

void TApplication::HandleException(std::exception_ptr Error) {
    if (OnException) {
        OnException(Error);
        return;
    }
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& e) {
        std::cerr << FTitle << (FTitle.empty() ? "" : ": ") << e.what() << '\n';
    } catch (...) {
        std::cerr << "unknown exception\n";
    }
}

// ---------------------------------------------------------------- TCustomForm

TCustomForm::TCustomForm() {
    if (QWidget* w = Widget())
        w->setWindowFlags(Qt::Window);
}

std::string TCustomForm::Caption() const {
    return Widget() ? Widget()->windowTitle().toStdString() : std::string();
}

void TCustomForm::SetCaption(const std::string& Value) {
    if (QWidget* w = Widget())
        w->setWindowTitle(QString::fromStdString(Value));
}

void TCustomForm::Show() {
    if (QWidget* w = Widget())
        w->show();
}

void TCustomForm::Close() {
    if (QWidget* w = Widget())
        w->close();
}

void TCustomForm::PaintClient(TCanvas& Canvas) { Canvas.FillRect(ClientRect()); }

namespace tkForms {

TApplication& EnsureApplication() {
    if (!GApplication) {
        // Lives until the process ends, as the program's application does.
        static TApplication* application = new TApplication();
        (void)application;
    }
    return *GApplication;
}

} // namespace tkForms
