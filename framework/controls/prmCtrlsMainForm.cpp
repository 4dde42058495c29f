// The main window and the owner-drawn menu look of the unit prmCtrls.

#include "framework/controls/prmCtrls.h"

#include "framework/objects/prmTextUtils.h"
#include "framework/objects/prmUtilsDesktop.h"
#include "framework/params/pmpClassesPool.h"
#include "framework/params/pmpUtils.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <atomic>

namespace {

// Windows virtual key codes, defined here for the shortcut and closing code below.
constexpr int VK_SHIFT = 0x10;
constexpr Word VK_TAB = 0x09;
constexpr Word VK_RETURN = 0x0D;
constexpr Word VK_F4 = 0x73;

// Atomic because each clock thread changes it in Execute while RunningCount may read it from
// another thread.
std::atomic<Integer> GRunningClocks{0};

// The seed list and the gauge hold the window through these while it lives.
class TMainSeed : public ISeed {
public:
    explicit TMainSeed(TprmMainForm* vForm) : FForm(vForm) {}
    void DoSeedsAction(TSeedsAction vAction, const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        FForm->DoSeedsAction(vAction, vParams, vResult);
    }

private:
    // A plain pointer that does not keep the window alive: the window's destructor has to take
    // this object off the seed list.
    TprmMainForm* FForm;
};

class TMainGauge : public IGauge {
public:
    explicit TMainGauge(TprmMainForm* vForm) : FForm(vForm) {}
    void DoGaugeOperation(TGaugeOperation vOperation, bool ForSub, Integer Value, const std::string& Text) override {
        FForm->DoGaugeOperation(vOperation, ForSub, Value, Text);
    }

private:
    TprmMainForm* FForm;
};

// Compares addresses only and never looks into the form.
bool Contains(const TprmMainForm::TChildForms& vList, const TCustomForm* vForm) {
    return std::find(vList.begin(), vList.end(), vForm) != vList.end();
}

void Remove(TprmMainForm::TChildForms& vList, const TCustomForm* vForm) {
    // A form that is not listed leaves the list as it is.
    vList.erase(std::remove(vList.begin(), vList.end(), vForm), vList.end());
}

} // namespace

// ---------------------------------------------------------------- the clock

Integer TprmTimeThread::RunningCount() {
    return GRunningClocks.load();
}

void TprmTimeThread::Execute() {
    ++GRunningClocks;
    while (!Terminated()) {
        // The tick captures the window, not the thread, so FForm is read here and not when the
        // tick runs.
        TprmMainForm* form = FForm;
        // Owned by the thread: the thread's end withdraws a tick not yet run.
        Queue(this, [form] { form->DoCurrentTimeChanged(); });
        // Waits about a second, 20 times 50 ms. The slices let the thread notice its termination
        // within about 50 ms, which keeps StopClock short.
        for (int slice = 0; slice < 20 && !Terminated(); ++slice)
            Sleep(50);
    }
    --GRunningClocks;
}

// ---------------------------------------------------------------- construction

TprmMainForm::TprmMainForm() : FMainRef(std::make_shared<TprmMainForm*>(this)) {
    FSDIMode = true;
    // In the designer the window stays passive: no gauge and no application events are hooked up.
    if (TCustomControlHelper(*this).DesigningState()) return;
    FGaugeProxy = std::make_shared<TMainGauge>(this);
    prmClasses::Gauge()->SetControl(FGaugeProxy);
    if (TApplicationEvents* events = Events()) {
        // Exceptions are handled even while the window is closing for good; the four handlers
        // below do nothing then.
        events->OnException = [this](std::exception_ptr Error) { HandleException(Error); };
        events->OnHint = [this] {
            if (!ClosingForGood()) DoAppHintEvent();
        };
        events->OnShowHint = [this](std::string& Hint, bool& CanShow, THintInfo& Info) {
            if (!ClosingForGood()) DoAppShowHintEvent(Hint, CanShow, Info);
        };
        events->OnActivate = [this] {
            if (!ClosingForGood()) DoAppActivate();
        };
        events->OnActiveFormChange = [this] {
            if (!ClosingForGood()) DoActiveForm(tkAppEvents::ActiveForm());
        };
    }
}

void TprmMainForm::Loaded() {
    TprmForm::Loaded();
    // The check of FTimeThread keeps a repeated call from starting a second clock.
    if (!TCustomControlHelper(*this).DesigningState() && UseTime() && !FTimeThread)
        FTimeThread = rtl::New<TprmTimeThread>(this);
}

void TprmMainForm::StopClock() {
    if (!FTimeThread) return;
    // The order matters: once the thread has ended no new tick can be queued, so the next call
    // withdraws the last of them, and only then is the thread object freed.
    FTimeThread->TerminateAndWait();
    TThread::RemoveQueuedEvents(FTimeThread.get());
    FTimeThread.reset();
}

TprmMainForm::~TprmMainForm() {
    BeforeDestruction();
    // The seed proxy exists only if DoStartUp has run.
    if (FSeedProxy) prmEngines::SeedList()->RemoveNotify(FSeedProxy.get());
    prmClasses::Log()->SetLogger(nullptr);
    // The gauge is released only while it is still this window's; one set by another window stays.
    if (prmClasses::Gauge()->Control() == FGaugeProxy) prmClasses::Gauge()->SetControl(nullptr);
    // Ticks call into this window, so the clock stops before the rest is taken down.
    StopClock();
    if (TprmSession* session = GetSession()) session->Close();
    // A menu reload still in the queue holds this weakly and does nothing once it is gone.
    FMainRef.reset();
}

void TprmMainForm::DoStartUp() {
    TprmForm::DoStartUp();
    // The proxy doubles as a flag: a second start-up does not register it again.
    if (!FSeedProxy) {
        FSeedProxy = std::make_shared<TMainSeed>(this);
        prmEngines::SeedList()->AddNotify(FSeedProxy);
    }
    // The normal window flags, kept so that SetFullWindow can restore them on leaving full window.
    if (QWidget* w = Widget()) FSaveFlags = w->windowFlags();
    // Keyboard layouts are the desktop's business on Linux: nothing to switch.
}

// ---------------------------------------------------------------- tracking forms

void TprmMainForm::FormAdd(TCustomForm* Form) {
    UnhideTempForms();
    TApplication* app = Application();
    // Modal forms and the application's main form are not tracked, so SwitchForm does not step
    // through them.
    if (!Form || Form->Modal() || (app && app->MainForm() == Form)) return;
    // A form is listed once, but DoFormAdd is called even if it was listed before.
    if (!Contains(FChildForms, Form)) FChildForms.push_back(Form);
    DoFormAdd(Form);
}

void TprmMainForm::FormRemove(TCustomForm* Form) {
    UnhideTempForms();
    // The hook runs while the form is still listed. After it the form leaves every record kept
    // here, as these are plain pointers that would dangle once it is freed.
    DoFormRemove(Form);
    Remove(FChildForms, Form);
    Remove(FTempHideForms, Form);
    if (FLastActiveForm == Form) FLastActiveForm = nullptr;
}

void TprmMainForm::FormChanged(TCustomForm* Form) {
    DoFormChanged(Form);
}

void TprmMainForm::DoAppDeactivate() {
    TprmForm::DoAppDeactivate();
    TCustomForm* active = tkAppEvents::ActiveForm();
    // Remembered only if it is a tracked, non-modal form other than this window; otherwise an
    // older memory is cleared, so that DoAppActivate does not bring back the wrong form.
    FLastActiveForm = active && !active->Modal() && active != this && Contains(FChildForms, active) ? active : nullptr;
}

void TprmMainForm::DoAppActivate() {
    TprmForm::DoAppActivate();
    TCustomForm* active = tkAppEvents::ActiveForm();
    // The remembered form is not raised over a modal one, which must keep the focus.
    if (FLastActiveForm && active && !active->Modal())
        if (QWidget* w = FLastActiveForm->Widget()) w->activateWindow();
    // Used once: the next activation needs a new deactivation to remember a form.
    FLastActiveForm = nullptr;
}

void TprmMainForm::HideTempForms() {
    for (TCustomForm* form : FChildForms) {
        QWidget* w = form->Widget();
        // Qt counts a minimised window as visible, so a form minimised earlier passes this test;
        // the Contains check below keeps it from being recorded twice.
        if (form == this || !w || !w->isVisible()) continue;
        w->showMinimized();
        if (!Contains(FTempHideForms, form)) FTempHideForms.push_back(form);
    }
}

void TprmMainForm::UnhideTempForms() {
    // The list is taken over and emptied first: if showing a form leads back here, the inner call
    // finds nothing to do and this loop walks its own copy.
    const TChildForms forms = std::move(FTempHideForms);
    FTempHideForms.clear();
    for (TCustomForm* form : forms)
        if (form != this)
            if (QWidget* w = form->Widget()) {
                // Set only around showNormal, so the forms come back without taking the focus from
                // the active one.
                w->setAttribute(Qt::WA_ShowWithoutActivating);
                w->showNormal();
                w->setAttribute(Qt::WA_ShowWithoutActivating, false);
            }
}

// ---------------------------------------------------------------- shortcuts

void TprmMainForm::SwitchForm(bool vNext) {
    if (FChildForms.empty()) return;
    TCustomForm* active = tkAppEvents::ActiveForm();
    if (active == this) UnhideTempForms();
    const auto found = std::find(FChildForms.begin(), FChildForms.end(), active);
    const Integer count = Integer(FChildForms.size());
    // -1 if the active form is not tracked; the steps below cope with that.
    const Integer index = found == FChildForms.end() ? -1 : Integer(found - FChildForms.begin());
    Integer next = vNext ? index + 1 : index - 1;
    // With three forms, forward from 2 gives 3 and wraps to 0, and back from 0 gives -1 and wraps
    // to 2. From an untracked form, forward gives 0, and back gives -2 and so 2.
    if (next >= count) next = 0;
    if (next < 0) next = count - 1;
    TCustomForm* chosen = FChildForms[size_t(next)];
    if (chosen == this) HideTempForms();
    if (QWidget* w = chosen->Widget()) {
        w->raise();
        w->activateWindow();
    }
    // Told at once, since activateWindow only asks the window system for the change.
    tkAppEvents::ActiveFormChanged(chosen);
}

void TprmMainForm::DoProcessAppShortCut(TShiftState vShift, Word vKey, bool& Handled) {
    TprmForm::DoProcessAppShortCut(vShift, vKey, Handled);
    if (vKey == VK_TAB && vShift.Contains(ssCtrl) && FSDIMode) {
        TCustomForm* current = tkAppEvents::ActiveForm();
        // Shift from either source turns the direction round. Under a modal form nothing is
        // switched.
        if (!current || !current->Modal()) SwitchForm(!prmUtils::IsKeyState(VK_SHIFT) && !vShift.Contains(ssShift));
        return;
    }
    // An exact match: with Shift held as well, this is not the full window shortcut.
    if (vKey == VK_RETURN && vShift == TShiftState{ssCtrl, ssAlt}) {
        SetFullWindow(!FFullWindow);
        return;
    }
    if (vKey == VK_F4 && vShift == TShiftState{ssAlt}) {
        if (TCustomForm* current = tkAppEvents::ActiveForm()) {
            // Closes the active form, which need not be this window. With no active form the key
            // stays unhandled.
            current->Close();
            Handled = true;
        }
    }
}

void TprmMainForm::SetFullWindow(bool Value) {
    if (FFullWindow == Value) return;
    FFullWindow = Value;
    QWidget* w = Widget();
    if (w) {
        if (Value) {
            // setWindowFlags hides a window that is showing, so both branches must show it again
            // afterwards.
            w->setWindowFlags(FSaveFlags | Qt::FramelessWindowHint);
            if (const QScreen* screen = QGuiApplication::primaryScreen()) w->setGeometry(screen->geometry());
            w->showMaximized();
        } else {
            w->setWindowFlags(FSaveFlags);
            w->showNormal();
        }
    }
    // Called even if there is no widget yet, as the state has changed all the same.
    DoFullWindowChanged(Value);
}

// ---------------------------------------------------------------- closing

void TprmMainForm::EnumForms(TChildForms& vList) {
    TApplication* app = Application();
    if (!app) return;
    for (int i = 0; i < app->FormCount(); ++i) {
        TCustomForm* form = app->Forms(i);
        if (form == this || form->Modal()) continue;
        auto* framework = dynamic_cast<TprmForm*>(form);
        // Framework forms choose by AutoClose; other forms count only as MDI children. This window
        // and modal forms were skipped above.
        if ((framework && framework->AutoClose()) || (!framework && form->FormStyle() == fsMDIChild))
            vList.push_back(form);
    }
}

TprmMainForm::TChildForms TprmMainForm::EnumForms() {
    // A list of its own lets CloseForms free forms without disturbing the walk through the
    // application's list.
    TChildForms list;
    EnumForms(list);
    return list;
}

bool TprmMainForm::CloseFormsQuery() {
    for (TCustomForm* form : EnumForms()) {
        auto* framework = dynamic_cast<TprmForm*>(form);
        // A form outside the framework that has no OnCloseQuery handler agrees.
        const bool agreed = framework ? framework->CloseQuery() : (!form->OnCloseQuery || form->OnCloseQuery());
        // The first refusal ends the round. Nothing is closed here, so forms that have already
        // agreed stay open.
        if (!agreed) return false;
    }
    return true;
}

void TprmMainForm::CloseForms() {
    TApplication* app = Application();
    if (!app) return;
    for (TCustomForm* form : EnumForms()) {
        if (auto* framework = dynamic_cast<TprmForm*>(form)) framework->BeforeDestruction();
        // Out of the records before it is freed, so that no later switch or activation meets a
        // dead pointer.
        Remove(FChildForms, form);
        Remove(FTempHideForms, form);
        if (FLastActiveForm == form) FLastActiveForm = nullptr;
        app->FreeForm(form);
    }
}

bool TprmMainForm::CloseQuery() {
    if (prmUtils::IsKeyState(VK_SHIFT)) {
        // Shift held while closing ends the application without the warning and without asking the
        // open forms.
        if (TApplication* app = Application()) app->Terminate();
        return true;
    }
    if (!ForceClose)
        if (TprmCustomOption* option = prmEngines::OptionManager()->GetOption("uwrnClose");
            option && option->AsBoolean() && !prmEngines::MsgWarning("messages->msgExit"))
            return false;
    // Asked even when closing is forced, up to the first refusal, but a refusal then counts for
    // nothing.
    const bool agreed = CloseFormsQuery();
    if (!ForceClose && !agreed) return false;
    CloseForms();
    return ForceClose || TprmForm::CloseQuery();
}

void TprmMainForm::DoAppMessage(TMsg& Msg, bool& Handled) {
    TprmForm::DoAppMessage(Msg, Handled);
    if (Msg.Message == WM_ENDSESSION) {
        // Set before Close, so that neither the exit warning nor a form's refusal holds up the end
        // of the session.
        ForceClose = true;
        Close();
    } else if (Msg.Message == WM_APP + 100) {
        // The message RefreshMenu posts: the session reloads first, so the menu hook sees the new
        // data.
        if (TprmSession* session = GetSession()) session->Reload();
        DoMenuRefreshed();
        Handled = true;
    }
}

void TprmMainForm::HandleException(std::exception_ptr Error) {
    std::string message;
    try {
        // The pointer does not reveal its type; throwing it again lets the catch clauses pick out
        // the message.
        std::rethrow_exception(Error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "unknown exception";
    }
    pmpUtils::LogAppMsg(message + "\r");
    prmClasses::LogWriteln(message);
    // Logged in any case, but no box when closing is forced, as it would wait for an answer.
    if (!ForceClose) prmClasses::MsgBox()->MsgError(message);
}

// ---------------------------------------------------------------- seeds and menus

void TprmMainForm::DoSeedsAction(TSeedsAction vAction, const std::shared_ptr<IMiscParams>& vParams, bool& vResult) {
    switch (vAction) {
    case saOpen:
    case saRefresh:
        ReloadMenu();
        break;
    case saClose:
        // The only action that sets vResult. The forms are asked first, and closed only if none
        // refuses, so a refusal leaves them open and the menu unchanged.
        vResult = CloseFormsQuery();
        if (vResult) {
            CloseForms();
            ReloadMenu();
        }
        break;
    case saExecute:
        DoExecuteSeedItem(vParams);
        break;
    }
}

void TprmMainForm::ReloadMenu() {
    // The reload runs later from the queue, when the window may be gone. The weak reference shows
    // that, where a captured this would dangle.
    std::weak_ptr<TprmMainForm*> self = FMainRef;
    pmpClasses::ForceQueue([self] {
        const std::shared_ptr<TprmMainForm*> form = self.lock();
        if (!form) return;
        TprmMainForm* main = *form;
        prmClasses::LogBeginTick();
        TSeedsList list;
        if (TSeedItems* seeds = main->GetSeedItems())
            for (Integer i = 0; i < seeds->Count(); ++i)
                if (TSeedItem* seed = seeds->Items(i); seed->Active()) list.Add(seed);
        // Only active seeds are listed, and with none of them the hook is not called; the timing
        // is logged either way.
        if (list.Count() > 0) main->DoRegisterSeedList(&list);
        prmClasses::LogEndTick("RegisterSeedList[%d]", {list.Count()});
    });
}

void TprmMainForm::RefreshMenu() {
    // Only posts: DoAppMessage does the work when the message arrives, so the caller returns
    // before the menu has changed.
    tkAppEvents::PostAppMessage(TMsg{WM_APP + 100, 0, 0});
}

void TprmMainForm::DoLanguageChanged(const TprmLanguageInfo& Info) {
    TprmForm::DoLanguageChanged(Info);
    // A hidden window skips the reload.
    if (Visible()) ReloadMenu();
}

// ---------------------------------------------------------------- the menu look

void TModernMenu::MeasureItem(TCanvas& vCanvas, const TMenuItem& vItem, Integer& vWidth, Integer& vHeight) {
    if (vItem.IsLine()) {
        // A separator sets the height only; the width keeps the value it came with.
        vHeight = 8;
        return;
    }
    vHeight = 34;
    // DrawItem keeps 32 pixels left and 80 right of the caption, so 120 leaves 8 spare. A caption
    // 60 wide gives 180, raised to 200; one 100 wide gives 220.
    vWidth = std::max<Integer>(vCanvas.TextWidth(vItem.Caption()) + 120, 200);
}

void TModernMenu::DrawItem(TCanvas& vCanvas, const TMenuItem& vItem, const TRect& vRect, bool vSelected) {
    const TRect& r = vRect;
    if (vItem.IsLine()) {
        vCanvas.Pen().SetColor(0xE8E8E8);
        // Halfway down the row: with Top 40 and height 8 the line is at 44.
        const Integer y = r.Top + r.Height() / 2;
        vCanvas.MoveTo(r.Left + 20, y);
        vCanvas.LineTo(r.Right - 10, y);
        return;
    }
    // The canvas may come with another brush style, and the fills below need a solid one.
    vCanvas.Brush().SetStyle(bsSolid);
    if (vSelected) {
        vCanvas.Brush().SetColor(0xFAF0E5);
        vCanvas.FillRect(r);
        vCanvas.Brush().SetColor(0x0078D4);
        vCanvas.FillRect(TRect{r.Left, r.Top, r.Left + 3, r.Bottom});
    } else {
        vCanvas.Brush().SetColor(clWhite);
        vCanvas.FillRect(r);
    }
    if (!vItem.Enabled()) {
        vCanvas.Brush().SetColor(0xF5F5F5);
        // Painted over the whole row, so a disabled item shows no selection even when selected.
        vCanvas.FillRect(r);
    }
    if (vItem.Checked()) {
        vCanvas.Brush().SetColor(0x0078D4);
        vCanvas.Pen().SetColor(0x0078D4);
        vCanvas.RoundRect(r.Left + 4, r.Top + 8, r.Left + 20, r.Bottom - 8, 4, 4);
        vCanvas.Font().SetName("Segoe UI");
        vCanvas.Font().SetSize(10);
        vCanvas.Font().SetColor(clWhite);
        vCanvas.Brush().SetStyle(bsClear);
        vCanvas.TextOut(r.Left + 8, r.Top + 8, "✓");
        vCanvas.Brush().SetStyle(bsSolid);
    }
    vCanvas.Brush().SetColor(0xF8F8F8);
    vCanvas.Pen().SetColor(0xE8E8E8);
    vCanvas.RoundRect(r.Left + 4, r.Top + 4, r.Left + 26, r.Bottom - 4, 4, 4);
    // Clear, so that the texts below are drawn without a filled box behind them.
    vCanvas.Brush().SetStyle(bsClear);
    vCanvas.Font().SetName("Segoe UI");
    vCanvas.Font().SetSize(12);
    vCanvas.Font().SetColor(0x1E1E1E);
    vCanvas.TextOut(r.Left + 10, r.Top + 5, "📄");
    vCanvas.Font().SetSize(10);
    TFontStyles styles;
    if (!vItem.Enabled()) styles.Include(fsStrikeOut);
    // Set for enabled items too, so a strike-out left on the canvas by an earlier item does not
    // carry over.
    vCanvas.Font().SetStyle(styles);
    vCanvas.Font().SetColor(vItem.Enabled() ? 0x1E1E1E : 0xA0A0A0);
    // The caption ends 80 pixels before the right edge and the shortcut starts at 75, so they do
    // not overlap.
    prmTextUtils::DrawString(vCanvas, prmTextUtils::CaptionText(vItem.Caption()),
                             TRect{r.Left + 32, r.Top, r.Right - 80, r.Bottom},
                             TTextFlags{txtLeft, txtSingleLine, txtMiddle});
    if (vItem.ShortCut() != 0) {
        // The shortcut is not struck out, even on a disabled item.
        vCanvas.Font().SetStyle(TFontStyles{});
        vCanvas.Font().SetSize(9);
        vCanvas.Font().SetColor(vItem.Enabled() ? 0x666666 : 0xA0A0A0);
        prmTextUtils::DrawString(vCanvas, tkMenus::ShortCutToText(vItem.ShortCut()),
                                 TRect{r.Right - 75, r.Top, r.Right - 8, r.Bottom},
                                 TTextFlags{txtRight, txtSingleLine, txtMiddle});
    }
    vCanvas.Brush().SetStyle(bsSolid);
    if (vItem.Count() > 0) {
        vCanvas.Pen().SetColor(0x666666);
        vCanvas.Pen().SetWidth(2);
        // An arrow for a submenu: in a row from 0 to 34 it runs from y 12 to the tip at 17 and
        // back to 22.
        vCanvas.MoveTo(r.Right - 20, r.Top + 12);
        vCanvas.LineTo(r.Right - 12, r.Top + r.Height() / 2);
        vCanvas.LineTo(r.Right - 20, r.Bottom - 12);
        // Back to 1, so that lines drawn later on this canvas are not thick.
        vCanvas.Pen().SetWidth(1);
    }
}
