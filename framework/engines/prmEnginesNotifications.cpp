#include "framework/engines/prmEngines.h"

#include "framework/objects/prmTextUtils.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

// ---------------------------------------------------------------- TNotificationItem

TNotificationItem* TNotificationItem::Create(const std::string& vText) {
    return prmEngines::Notifications()->Push(std::make_unique<TNotificationItem>(vText));
}

TNotificationItem* TNotificationItem::Create(std::string_view vFormat, std::initializer_list<FormatArg> vArgs) {
    return Create(rtl::Format(vFormat, vArgs));
}

// ---------------------------------------------------------------- TprmNotifications

TprmNotifications::TprmNotifications() = default;

TprmNotifications::~TprmNotifications() {
    FPopups.clear();
}

TNotificationItem* TprmNotifications::Push(std::unique_ptr<TNotificationItem> AObject) {
    std::lock_guard lock(FLock);
    FItems.push_back(std::move(AObject));
    return FItems.back().get();
}

std::unique_ptr<TNotificationItem> TprmNotifications::Pop() {
    std::lock_guard lock(FLock);
    if (FItems.empty()) return nullptr;
    std::unique_ptr<TNotificationItem> item = std::move(FItems.front());
    FItems.pop_front();
    return item;
}

TNotificationItem* TprmNotifications::Peek() {
    std::lock_guard lock(FLock);
    return FItems.empty() ? nullptr : FItems.front().get();
}

Integer TprmNotifications::Count() {
    std::lock_guard lock(FLock);
    return Integer(FItems.size());
}

TprmNotificationForm* TprmNotifications::ShowPop() {
    std::unique_ptr<TNotificationItem> item = Pop();
    if (!item) return nullptr;
    auto popup = rtl::New<TprmNotificationForm>(std::move(item));
    popup->OnClose = [this](TprmNotificationForm* Sender) { ClosePopup(Sender); };
    FPopups.push_back(std::move(popup));
    return FPopups.back().get();
}

void TprmNotifications::ClosePopup(TprmNotificationForm* vPopup) {
    const auto found = std::find_if(FPopups.begin(), FPopups.end(), [vPopup](const auto& P) { return P.get() == vPopup; });
    if (found == FPopups.end()) return;
    // The press that closes it is still being delivered to its widget: hide
    // it now, free it once the event loop has finished with it.
    std::unique_ptr<TprmNotificationForm> popup = std::move(*found);
    FPopups.erase(found);
    QWidget* widget = popup->Widget();
    if (widget) widget->hide();
    TprmNotificationForm* raw = popup.release();
    QTimer::singleShot(0, qApp, [raw] { std::unique_ptr<TprmNotificationForm> free(raw); });
}

// ---------------------------------------------------------------- TprmNotificationForm

namespace {

constexpr Integer PopupWidth = 480;
constexpr Integer PopupHeight = 100;
constexpr Integer Margin = 5;
constexpr Integer TextInset = 15;
constexpr Integer CloseBoxSize = 20;
constexpr Integer CloseBoxShift = 2;

TRect ToTRect(const QRect& R) { return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }

} // namespace

TNotificationScreen TNotificationScreen::Primary() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return {ToTRect(screen->geometry()), ToTRect(screen->availableGeometry())};
}

TprmNotificationForm::TprmNotificationForm(std::unique_ptr<TNotificationItem> vItem, const TNotificationScreen& vScreen)
    : FItem(std::move(vItem)), FScreen(vScreen) {
    MakeDropDown();
    SetTabStop(false);
    if (Application()) SetBiDiMode(Application()->BiDiMode());
    SetSkinStyle(sknSpace);
    // The task bar is what the work area leaves below it.
    const Integer taskBar = std::max<Integer>(0, FScreen.Screen.Bottom - FScreen.WorkArea.Bottom);
    const Integer left = FScreen.Screen.Right - Margin;
    const Integer top = FScreen.Screen.Bottom - PopupHeight - taskBar - Margin;
    SetBounds(left, top, PopupWidth, PopupHeight);
    SetParentFont(false);
    Font().SetColor(clWhite);
    Font().SetStyle({fsBold});
    Font().SetSize(14);
    ShowDropDown(left, top);
    StartTimer(SlideTimer, 10);
}

TprmNotificationForm::~TprmNotificationForm() {
    StopTimer();
}

void TprmNotificationForm::StartTimer(Integer vTimer, int vPeriodMS) {
    if (!FQtTimer) {
        FQtTimer = std::make_unique<QTimer>();
        QObject::connect(FQtTimer.get(), &QTimer::timeout, [this] { TimerTick(); });
    }
    FTimer = vTimer;
    FQtTimer->start(vPeriodMS);
}

void TprmNotificationForm::StopTimer() {
    if (FQtTimer) FQtTimer->stop();
    FTimer = 0;
}

void TprmNotificationForm::TimerTick() {
    if (FTimer == SlideTimer) {
        SetBounds(Left() - SlideStep, Top(), Width(), Height());
        if (Left() + Width() < FScreen.Screen.Right) {
            QApplication::beep();
            StopTimer();
            StartTimer(StayTimer, 1800);
        }
    } else if (FTimer == StayTimer) {
        StopTimer();
    }
}

TRect TprmNotificationForm::CloseBoxRect() const {
    const TRect client = ClientRect();
    return {client.Right - CloseBoxSize - CloseBoxShift, client.Top + CloseBoxShift, client.Right - CloseBoxShift,
            client.Top + CloseBoxSize + CloseBoxShift};
}

void TprmNotificationForm::Paint() {
    TCanvas& canvas = *Canvas();
    const TRect client = ClientRect();
    canvas.Brush().SetColor(tkGraphics::RGB(70, 130, 180));
    canvas.FillRect(client);
    if (FItem) {
        TTextFlags flags{txtCenter, txtMiddle, txtWordBreak, txtClear};
        if (UseRightToLeftReading()) flags += TTextFlags{txtRtlReading};
        canvas.Font().Assign(Font());
        canvas.Brush().SetStyle(bsClear);
        const TRect textRect{client.Left + TextInset, client.Top + TextInset, client.Right - TextInset,
                             client.Bottom - TextInset};
        prmTextUtils::DrawString(canvas, FItem->Text(), textRect, flags);
    }
    const TRect box = CloseBoxRect();
    prmGraphics::DrawFlatEdge(canvas, box, tkGraphics::RGB(203, 213, 225), false);
    canvas.Pen().SetColor(clWhite);
    prmGraphics::DrawSign(canvas, box, sinClose, false, true, clWhite);
}

void TprmNotificationForm::MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer X, Integer Y) {
    const TRect box = CloseBoxRect();
    if (X >= box.Left && X < box.Right && Y >= box.Top && Y < box.Bottom && OnClose) OnClose(this);
}

// ---------------------------------------------------------------- routines

namespace prmEngines {

TprmNotifications* Notifications() {
    // Worker threads raise notifications too: the queue is made under a lock.
    static std::mutex creating;
    std::lock_guard lock(creating);
    return RegistryObject<TprmNotifications>(TEngineRegistry::Notifications);
}

void CreateNotification(const std::string& vText) {
    TNotificationItem::Create(vText);
}

void CreateNotification(std::string_view vFormat, std::initializer_list<FormatArg> vArgs) {
    TNotificationItem::Create(vFormat, vArgs);
}

void CreateNotificationIf(bool vCondition, const std::string& vText) {
    if (vCondition) CreateNotification(vText);
}

void CreateNotificationIf(bool vCondition, std::string_view vFormat, std::initializer_list<FormatArg> vArgs) {
    const std::string text = rtl::Format(vFormat, vArgs);
    if (vCondition) CreateNotification(text);
}

} // namespace prmEngines
