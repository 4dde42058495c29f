#pragma once

// The queue display's full-screen window (caption "Queue"): the current-call
// label, the recent calls newest on top, a seven-segment clock with the
// Gregorian and the Hijri date, the logo and its text, and the news ticker.
// A 100 ms timer refreshes the clock and asks the application object for new
// calls, shows each one and has it spoken; the ticker reloads the news on
// every third pass.

#include "programs/queuedisplay/Marquee.h"

#include "framework/controls/prmCtrls.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkExtCtrls.h"

#include <functional>
#include <string>
#include <vector>

class TCanvas;

// A control painted by its handler.
class TDisplayPaintBox : public TCustomControl {
public:
    std::string ClassName() const override { return "TDisplayPaintBox"; }
    std::function<void(TDisplayPaintBox&)> OnPaint;

protected:
    void Paint() override {
        if (OnPaint) OnPaint(*this);
    }
};

// The recent calls: rows of name, text and time, newest on top, odd and even
// rows in their colours, every cell centred, the name cells in the call colour.
class TCallGrid : public TCustomControl {
public:
    struct TRow {
        std::string Name, Text, Time;
    };
    std::string ClassName() const override { return "TCallGrid"; }
    // Inserts a row at the top and makes it the active one.
    void InsertTop(TRow vRow);
    Integer RowCount() const { return static_cast<Integer>(FRows.size()); }
    const TRow& Rows(Integer vIndex) const { return FRows.at(static_cast<size_t>(vIndex)); }
    void Clear() { FRows.clear(); }
    Integer RowHeight = 48;
    TColor OddColor = 0x8000FF;
    TColor EvenColor = 0x804000;
    TColor NameColor = 0xC08000;
    TColor BorderColor = 0x404040;

protected:
    void Paint() override;

private:
    std::vector<TRow> FRows;
};

class TMainForm : public TprmMainForm {
public:
    TMainForm();
    ~TMainForm() override;
    std::string ClassName() const override { return "TMainForm"; }

    // True when the application object ended up connected; with Shift held
    // the options come first, and each failure offers them again until they
    // are cancelled.
    bool ConnectApp();
    // The options dialog; true when closed with OK (the settings are saved).
    bool ShowAppOptions();
    // Steps 3 to 9 of the start-up once connected: logo, colours, monitor,
    // direction, voices, the timer and the news.
    void ApplySettings();
    // One call cycle: the new calls shown, newest on top, each spoken.
    void ShowNewCalls();
    void CallTimerTimer();
    void MarqueeWrap();

    // The options dialog, replaceable by tests; answers as ShowAppOptions.
    static std::function<bool()>& OptionsDialog();
    // Whether Shift is held (the toolkit's keyboard state; replaceable by tests).
    static std::function<bool()>& ShiftHeld();

    TprmLabel CallNowLbl;
    TCallGrid CallGrid;
    TDisplayPaintBox ClockPaintBox;
    TDisplayPaintBox DatePaintBox;
    TDisplayPaintBox HijriDatePaintBox;
    TImage LogoImage;
    TprmLabel LogoTextLbl;
    TRealTimeMarquee Marquee;
    TprmLabel InfoLbl;
    TTimer CallTimer;
    Integer WrapCount() const { return FWrapCount; }

    // The texts the three boxes show now.
    static std::string ClockText(TDateTime vNow);
    static std::string DateText(TDateTime vNow);
    static std::string HijriDateText(TDateTime vNow);

protected:
    void DoStartUp() override;

private:
    void PaintSegments(TDisplayPaintBox& vBox, const std::string& vText, TColor vOn);
    void Layout();

    Integer FWrapCount = 0;
    TDateTime FLastTimer = 0;
};

namespace mainForm {

// The largest font size at which the text fits the width and the height on
// the canvas's font, found from its current size; the canvas's font is left
// as it was. An empty text answers the current size.
Integer FitFontSize(TCanvas& vCanvas, const std::string& vText, Integer vMaxWidth, Integer vMaxHeight);

} // namespace mainForm
