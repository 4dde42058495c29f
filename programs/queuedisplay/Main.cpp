#include "programs/queuedisplay/Main.h"

#include "programs/queuedisplay/AcapelaClasses.h"
#include "programs/queuedisplay/AppOptions.h"
#include "programs/queuedisplay/AppUtils.h"

#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "base/commons/UniDates.h"
#include "base/db/kvcSQL.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <initializer_list>

namespace {

constexpr int cVkShift = 0x10;
constexpr TColor cUnlitSegments = 0xF0FAFF;

} // namespace

// --- the recent calls --------------------------------------------------------------------------

void TCallGrid::InsertTop(TRow vRow) {
    FRows.insert(FRows.begin(), std::move(vRow));
    Invalidate();
}

void TCallGrid::Paint() {
    TCanvas& canvas = *Canvas();
    canvas.Brush().SetColor(Color());
    canvas.FillRect(TRect(0, 0, Width(), Height()));
    canvas.Font().Assign(Font());
    // Name, text and time: widths 64, 400 and 60 stretched to the grid's width.
    const Integer total = 64 + 400 + 60;
    const Integer nameWidth = Width() * 64 / total, textWidth = Width() * 400 / total;
    const bool mirrored = UseRightToLeftAlignment();
    for (Integer row = 0; row < RowCount() && row * RowHeight < Height(); ++row) {
        const Integer top = row * RowHeight;
        const TRow& data = FRows[static_cast<size_t>(row)];
        struct TCell {
            Integer Left, Right;
            const std::string* Text;
            TColor Color;
        };
        const TColor rowColor = row % 2 == 0 ? OddColor : EvenColor;
        std::vector<TCell> cells = {{0, nameWidth, &data.Name, NameColor},
                                    {nameWidth, nameWidth + textWidth, &data.Text, rowColor},
                                    {nameWidth + textWidth, Width(), &data.Time, rowColor}};
        for (const TCell& cell : cells) {
            const Integer left = mirrored ? Width() - cell.Right : cell.Left;
            const Integer right = mirrored ? Width() - cell.Left : cell.Right;
            canvas.Brush().SetColor(cell.Color);
            canvas.FillRect(TRect(left, top, right, top + RowHeight));
            canvas.Brush().SetColor(BorderColor);
            canvas.FrameRect(TRect(left, top, right, top + RowHeight));
            const Integer w = canvas.TextWidth(*cell.Text), h = canvas.TextHeight(*cell.Text);
            canvas.Brush().SetStyle(bsClear);
            canvas.TextRect(TRect(left + 1, top + 1, right - 1, top + RowHeight - 1), left + (right - left - w) / 2,
                            top + (RowHeight - h) / 2, *cell.Text);
            canvas.Brush().SetStyle(bsSolid);
        }
    }
}

// --- fitting the font --------------------------------------------------------------------------

namespace mainForm {

Integer FitFontSize(TCanvas& vCanvas, const std::string& vText, Integer vMaxWidth, Integer vMaxHeight) {
    TFont& font = vCanvas.Font();
    const Integer start = font.Size();
    const Integer w0 = vCanvas.TextWidth(vText);
    if (w0 == 0) return start;
    struct TRestore {
        TFont& Font;
        Integer Size;
        ~TRestore() { Font.SetSize(Size); }
    } restore{font, start};
    Integer size = static_cast<Integer>((static_cast<double>(start) * vMaxWidth / w0) + 0.5);
    if (size < 1) size = 1;
    font.SetSize(size);
    if (w0 < vMaxWidth) {
        while (vCanvas.TextWidth(vText) <= vMaxWidth && size < 2000)
            font.SetSize(++size);
        font.SetSize(--size);
    } else if (w0 > vMaxWidth) {
        while (vCanvas.TextWidth(vText) >= vMaxWidth && size > 1)
            font.SetSize(--size);
    }
    if (vCanvas.TextHeight(vText) > vMaxHeight)
        while (vCanvas.TextHeight(vText) >= vMaxHeight && size > 1)
            font.SetSize(--size);
    return size;
}

} // namespace mainForm

// --- the window --------------------------------------------------------------------------------

std::function<bool()>& TMainForm::OptionsDialog() {
    static std::function<bool()> dialog = [] {
        TAppOptionsForm form;
        if (form.ShowModal() != mrOk) return false;
        form.Save();
        return true;
    };
    return dialog;
}

std::function<bool()>& TMainForm::ShiftHeld() {
    static std::function<bool()> held = [] { return osDesktop::Desktop().IsKeyDown(cVkShift); };
    return held;
}

TMainForm::TMainForm() {
    SetName("MainForm");
    SetCaption("Queue");
    SetColor(clWhite);
    Font().SetName("Sakkal Majalla");
    Font().SetColor(clWhite);
    Font().SetHeight(-11);
    SetClientSize(1091, 628);

    CallNowLbl.SetName("CallNowLbl");
    CallNowLbl.SetParent(this);
    CallNowLbl.SetColor(0xC08000);
    CallNowLbl.SetLabelStyle(elsLabel);
    CallNowLbl.SetLabelWidth(160);
    CallNowLbl.SetLabelColor(0xB4DCFF);
    CallNowLbl.SetLabelText("Hi All");
    CallNowLbl.SetBorderColor(0x404040);
    CallNowLbl.Font().SetColor(clWhite);
    CallNowLbl.Font().SetHeight(-48);
    CallNowLbl.Font().SetStyle(TFontStyles{fsBold});
    CallNowLbl.SetAlignment(taCenter);

    CallGrid.SetName("CallGrid");
    CallGrid.SetParent(this);
    CallGrid.SetColor(clWhite);
    CallGrid.Font().SetColor(clWhite);
    CallGrid.Font().SetHeight(-21);
    CallGrid.Font().SetStyle(TFontStyles{fsBold});

    for (TDisplayPaintBox* box : {&ClockPaintBox, &DatePaintBox, &HijriDatePaintBox}) {
        box->SetParent(this);
        box->SetColor(clWhite);
    }
    ClockPaintBox.SetName("ClockPaintBox");
    DatePaintBox.SetName("DatePaintBox");
    HijriDatePaintBox.SetName("HijriDatePaintBox");
    ClockPaintBox.OnPaint = [this](TDisplayPaintBox& vBox) { PaintSegments(vBox, ClockText(rtl::Now()), 0x0045FF); };
    DatePaintBox.OnPaint = [this](TDisplayPaintBox& vBox) { PaintSegments(vBox, DateText(rtl::Now()), 0x4F4F2F); };
    HijriDatePaintBox.OnPaint = [this](TDisplayPaintBox& vBox) {
        PaintSegments(vBox, HijriDateText(rtl::Now()), 0x008000);
    };

    LogoImage.SetName("LogoImage");
    LogoImage.SetParent(this);
    LogoImage.SetCenter(true);

    LogoTextLbl.SetName("LogoTextLbl");
    LogoTextLbl.SetParent(this);
    LogoTextLbl.SetColor(clWhite);
    LogoTextLbl.SetBorderColor(clWhite);
    LogoTextLbl.Font().SetColor(0x404040);
    LogoTextLbl.Font().SetHeight(-32);
    LogoTextLbl.Font().SetName("Sakkal Majalla");
    LogoTextLbl.Font().SetStyle(TFontStyles{fsBold});
    LogoTextLbl.SetWordWrap(true);
    LogoTextLbl.SetVisible(false);

    Marquee.SetName("Marquee");
    Marquee.SetParent(this);
    Marquee.SetColor(clRed);
    Marquee.Font().SetColor(clWhite);
    Marquee.Font().SetHeight(-32);
    Marquee.Font().SetStyle(TFontStyles{fsBold});
    Marquee.SetSpacing(10);
    Marquee.OnWrap = [this] { MarqueeWrap(); };

    InfoLbl.SetName("InfoLbl");
    InfoLbl.SetParent(this);
    InfoLbl.SetColor(clWhite);
    InfoLbl.Font().SetColor(clBlack);
    InfoLbl.Font().SetHeight(-11);
    InfoLbl.Font().SetStyle(TFontStyles{fsBold});
    InfoLbl.SetCaption("Velqor — velqor.example");

    CallTimer.SetInterval(100);
    CallTimer.SetEnabled(false);
    CallTimer.OnTimer = [this] { CallTimerTimer(); };
    Layout();
}

TMainForm::~TMainForm() {
    CallTimer.SetEnabled(false);
    Marquee.SetActive(false);
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&CallNowLbl, &CallGrid, &ClockPaintBox, &DatePaintBox,
                                                              &HijriDatePaintBox, &LogoImage, &LogoTextLbl, &Marquee,
                                                              &InfoLbl})
        control->SetParent(nullptr);
}

// The designed layout (client 1091 x 628), its anchors followed at any size.
void TMainForm::Layout() {
    const Integer w = ClientWidth(), h = ClientHeight();
    const Integer bottom = h - 628; // how far the bottom-anchored controls moved
    const bool mirrored = App().UseRightToLeft();
    const auto place = [&](TControl& vControl, Integer vLeft, Integer vTop, Integer vWidth, Integer vHeight) {
        vControl.SetBounds(mirrored ? w - vLeft - vWidth : vLeft, vTop, vWidth, vHeight);
    };
    place(CallNowLbl, 0, 3, w, 90);
    place(CallGrid, -1, 94, w + 2, 282 + bottom);
    place(ClockPaintBox, 3, 378 + bottom, 157, 31);
    place(DatePaintBox, 3, 466 + bottom, 157, 31);
    place(HijriDatePaintBox, 3, 506 + bottom, 157, 31);
    place(LogoImage, w - 162, 378 + bottom, 160, 160);
    place(LogoTextLbl, 166, 378 + bottom, w - 333, 160);
    place(Marquee, 0, 540 + bottom, w, 68);
    place(InfoLbl, 0, 608 + bottom, 289, 17);
}

std::string TMainForm::ClockText(TDateTime vNow) {
    return rtl::FormatDateTime(" hh:nn:ss ", vNow);
}

std::string TMainForm::DateText(TDateTime vNow) {
    return rtl::FormatDateTime("yyyy mm dd", vNow);
}

std::string TMainForm::HijriDateText(TDateTime vNow) {
    std::string text = UniDates::udtISOCorrespondStr(vNow, '-');
    for (char& c : text)
        if (c == '-' || c == '/' || c == '\\') c = ' ';
    return text;
}

void TMainForm::PaintSegments(TDisplayPaintBox& vBox, const std::string& vText, TColor vOn) {
    TCanvas& canvas = *vBox.Canvas();
    canvas.Brush().SetColor(Color());
    canvas.FillRect(TRect(0, 0, vBox.Width(), vBox.Height()));
    TSegmentsDrawInfo info;
    info.OnColor = vOn;
    info.OffColor = cUnlitSegments;
    info.BKColor = Color();
    prmGraphics::DrawSegments(canvas, vText, TRect(0, 0, vBox.Width(), vBox.Height()), info);
}

bool TMainForm::ShowAppOptions() {
    return OptionsDialog()();
}

bool TMainForm::ConnectApp() {
    if (ShiftHeld()()) (void)ShowAppOptions();
    while (!App().Connect())
        if (!ShowAppOptions()) break;
    return App().DB()->Connected();
}

void TMainForm::ApplySettings() {
    TApp& app = App();
    try {
        if (!app.Logo().empty()) {
            TPicture picture;
            picture.LoadFromFile(app.Logo());
            LogoImage.SetPicture(picture);
        }
    } catch (const std::exception&) {
        // A missing or unreadable logo is left out.
    }
    LogoTextLbl.SetCaption(app.LogoText());
    LogoTextLbl.SetVisible(!app.LogoText().empty());
    if (app.CallFontColor() != clNone) CallNowLbl.Font().SetColor(app.CallFontColor());
    if (app.CallColor() != clNone) CallNowLbl.SetColor(app.CallColor());
    if (app.GridFontColor() != clNone) CallGrid.Font().SetColor(app.GridFontColor());
    if (app.GridOddColor() != clNone) CallGrid.OddColor = app.GridOddColor();
    if (app.GridEvenColor() != clNone) CallGrid.EvenColor = app.GridEvenColor();
    const QList<QScreen*> monitors = QGuiApplication::screens();
    if (app.Monitor() != 0 && app.Monitor() < static_cast<Integer>(monitors.size())) {
        const QRect r = monitors[app.Monitor()]->geometry();
        SetBounds(r.x(), r.y(), r.width(), r.height());
    }
    if (app.UseRightToLeft()) {
        SetBiDiMode(bdRightToLeft);
        for (TControl* control : std::initializer_list<TControl*>{&CallNowLbl, &CallGrid, &LogoTextLbl, &InfoLbl})
            control->SetBiDiMode(bdRightToLeft);
        Marquee.SetRightToLeft(true);
    }
    Layout();
    Application()->ProcessMessages();
    AcapelaEngine().InitVoices(app.ARVoice(), app.ENVoice());
    CallTimer.SetEnabled(true);
    App().LoadNews(Marquee);
    Marquee.SetActive(true);
}

void TMainForm::DoStartUp() {
    TprmMainForm::DoStartUp();
    SetFullWindow(true);
    Layout();
    if (!ConnectApp()) {
        Close();
        return;
    }
    prmClasses::MsgBox()->ShowStatus(nullptr, "Initialization ....");
    struct THide {
        ~THide() { prmClasses::MsgBox()->HideStatus(nullptr); }
    } hide;
    ApplySettings();
}

void TMainForm::CallTimerTimer() {
    const TDateTime now = rtl::Now();
    if (rtl::FormatDateTime("ss", now) != rtl::FormatDateTime("ss", FLastTimer)) {
        FLastTimer = now;
        ClockPaintBox.Repaint();
    }
    CallTimer.SetEnabled(false);
    struct TEnable {
        TTimer& Timer;
        ~TEnable() { Timer.SetEnabled(true); }
    } enable{CallTimer};
    ShowNewCalls();
}

void TMainForm::ShowNewCalls() {
    const std::unique_ptr<TCallItems> calls = App().EnumCalls();
    for (Int64 i = 0; i < calls->Count(); ++i) {
        const TCallItem& call = *calls->Items(i);
        CallGrid.InsertTop({call.Name(), call.Text(), rtl::FormatDateTime("hh:nn:ss", call.CreateDate())});
        QImage scratch(1, 1, QImage::Format_ARGB32);
        TCanvas canvas(&scratch);
        canvas.Font().Assign(CallNowLbl.Font());
        CallNowLbl.Font().SetSize(
            mainForm::FitFontSize(canvas, call.Text(), CallNowLbl.Width() - 10, CallNowLbl.Height()));
        CallNowLbl.SetLabelText(call.Name());
        CallNowLbl.SetCaption(call.Text());
        Application()->ProcessMessages();
        App().Speak(call.Text());
    }
}

void TMainForm::MarqueeWrap() {
    if (++FWrapCount < 3) return;
    FWrapCount = 0;
    Marquee.SetActive(false);
    App().LoadNews(Marquee);
    Marquee.SetActive(true);
}
