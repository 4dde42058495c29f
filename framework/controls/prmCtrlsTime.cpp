/*
 * Turns typed text into a time of day and back, and runs a digital clock grid with step buttons
 * that also serves as the drop-down of a time edit. Times are TDateTime values, fractions of a
 * day; the grid keeps its own in FTime without a date part. Buttons, arrow keys and the wheel all
 * end in SetAsTime, which stores the time, repaints and calls TimeChanged, and in the popup that
 * writes the new time into the edit as text. The edit holds nothing but text: each read parses it
 * again, and parts the text lacks are taken from the clock. Drawing and hit testing share the same
 * rectangle methods, so a change of layout there moves both.
 */
#include "framework/controls/prmCtrlsTime.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvUtils.h"
#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tkKeys;

namespace {

// Steps in the unit of TDateTime, a day: 0.25 is six hours.
constexpr double HourFraction = 1.0 / 24;
constexpr double MinuteFraction = 1.0 / (24 * 60);
constexpr double SecondFraction = 1.0 / (24 * 60 * 60);

double TimeOfDay(double Value) {
    return Value - std::floor(Value);
}

// The first code point of Text (0 for an empty text).
char32_t FirstCodePoint(std::string_view Text) {
    const std::u16string s = rtl::Utf8ToUtf16(Text);
    if (s.empty()) return 0;
    // A high surrogate is joined with the unit after it: D83D DD50 becomes U+1F550.
    if (s[0] >= 0xD800 && s[0] < 0xDC00 && s.size() > 1)
        return 0x10000 + ((char32_t(s[0]) - 0xD800) << 10) + (char32_t(s[1]) - 0xDC00);
    return s[0];
}

// Word Index of Text split at blanks, double quotes grouping, trimmed.
std::string WordOf(std::string_view Text, Integer Index) {
    return rtl::Trim(prmStrings::GetPartStr(Text, u' ', Index, u'"'));
}

// Leaves Value as it was when Text is not a number, so the caller's preset, the clock's part,
// stands.
void ReadNumber(const std::string& Text, Integer& Value) {
    Integer read = 0;
    if (rtl::TryStrToInt(Text, read)) Value = read;
}

// The encoder's range check on values that may exceed a Word.
Word ForEncoding(Integer Value) {
    // A plain cast would wrap 65544 to 8 and pass as a valid hour; the largest Word is out of
    // range for every part, so the encoder still refuses it.
    if (Value < 0 || Value > std::numeric_limits<Word>::max()) return std::numeric_limits<Word>::max();
    return Word(Value);
}

// Right and bottom edges are outside, so two rectangles that touch never both claim a pixel.
bool PointIn(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

TRect Shrunk(TRect R, Integer By) {
    return {R.Left + By, R.Top + By, R.Right - By, R.Bottom - By};
}

} // namespace

// ---------------------------------------------------------------- time text

namespace prmTimeText {

// Writes a 12-hour clock without seconds: 0:05 becomes 12:05 with the AM text, 12:05 keeps its 12
// with the PM text, and 15:05 becomes 03:05 with the PM text.
std::string TimeToString(TDateTime Time) {
    const TFormatSettings settings = kvUtils::GetFormatSettings();
    Word h = 0, m = 0, s = 0, ms = 0;
    rtl::DecodeTime(Time, h, m, s, ms);
    bool afternoon = false;
    if (h == 0) {
        h = 12;
    } else if (h >= 12) {
        afternoon = true;
        if (h > 12) h -= 12;
    }
    return rtl::Format("%.2d", {Integer(h)}) + settings.TimeSeparator + rtl::Format("%.2d", {Integer(m)}) + " " +
           (afternoon ? settings.TimePMString : settings.TimeAMString);
}

TDateTime StringToTime(std::string_view Text, TDateTime Now) {
    // Empty text means the whole of Now's time, milliseconds included; the other path sets them to
    // 0.
    if (Text.empty()) return TimeOfDay(Now.Value);
    const TFormatSettings settings = kvUtils::GetFormatSettings();
    const std::string& sep = settings.TimeSeparator;
    Word nowH = 0, nowM = 0, nowS = 0, nowMs = 0;
    rtl::DecodeTime(Now, nowH, nowM, nowS, nowMs);
    // Start from the clock, so that a part the text leaves out keeps its value: "8" read at
    // 10:25:40 gives 8:25:40.
    Integer h = nowH, m = nowM, sec = nowS;

    const std::string w0 = WordOf(Text, 0), w1 = WordOf(Text, 1);
    std::string time, designator;
    if (!w0.empty() && !w1.empty()) {
        // The AM/PM word may stand on either side of the time; the first word counts as the time
        // only when it holds the separator.
        const bool firstIsTime = !sep.empty() && w0.find(sep) != std::string::npos;
        time = firstIsTime ? w0 : w1;
        designator = firstIsTime ? w1 : w0;
    } else {
        time = w0.empty() ? w1 : w0;
    }
    // Splitting works on one UTF-16 unit, so just the first unit of the separator is used, with a
    // colon when the settings have none.
    const char16_t sep16 = sep.empty() ? u':' : rtl::Utf8ToUtf16(sep)[0];
    const std::string hourPart = rtl::Trim(prmStrings::GetPartStr(time, sep16, 0));
    if (!hourPart.empty()) {
        ReadNumber(hourPart, h);
        const char32_t pm = FirstCodePoint(settings.TimePMString);
        // Hours above 12 are taken as 24-hour input, and a bare 12 as noon. Otherwise the first
        // character of the designator decides, compared exactly with that of the PM text, so an
        // abbreviated designator is enough.
        const bool isPM = h > 12 || (h == 12 && designator.empty()) ||
                          (pm != 0 && !designator.empty() && FirstCodePoint(designator) == pm);
        const std::string minutePart = rtl::Trim(prmStrings::GetPartStr(time, sep16, 1));
        if (!minutePart.empty()) {
            ReadNumber(minutePart, m);
            const std::string secondPart = rtl::Trim(prmStrings::GetPartStr(time, sep16, 2));
            if (!secondPart.empty()) ReadNumber(secondPart, sec);
        }
        // To the 24-hour clock: 3 with PM becomes 15, 12 with AM becomes 0, while 12 with PM and
        // 15 stay as they are.
        if (isPM && h < 12)
            h += 12;
        else if (!isPM && h == 12)
            h = 0;
    }
    return rtl::EncodeTime(ForEncoding(h), ForEncoding(m), ForEncoding(sec), 0);
}

TDateTime StringToTime(std::string_view Text) {
    return StringToTime(Text, rtl::Now());
}

// Rewrites the text in the form of TimeToString, keeping whatever precedes the first digit: with a
// colon as separator, "at 8:5" becomes "at 08:05" and the AM text. Empty text becomes the current
// time.
std::string CorrectTimeStr(std::string_view Text, TDateTime Now) {
    const auto digit = std::find_if(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digit == Text.end()) return TimeToString(StringToTime(Text, Now));
    const size_t at = size_t(digit - Text.begin());
    return std::string(Text.substr(0, at)) + TimeToString(StringToTime(Text.substr(at), Now));
}

std::string CorrectTimeStr(std::string_view Text) {
    return CorrectTimeStr(Text, rtl::Now());
}

} // namespace prmTimeText

// The framework edit's time reader and writer.
TDateTime TprmCustomEdit::AsTime() const {
    // Empty text and text the encoder refuses, such as an hour of 25, both read as 0, midnight; a
    // caller that must tell them apart has to look at the text.
    if (Text().empty()) return 0;
    try {
        return prmTimeText::StringToTime(Text());
    } catch (const std::exception&) {
        return 0;
    }
}

void TprmCustomEdit::SetAsTime(TDateTime Value) {
    SetText(prmTimeText::TimeToString(Value));
}

// ---------------------------------------------------------------- time grid

TprmTimeGrid::TprmTimeGrid() : FTime(TimeOfDay(rtl::Now().Value)) {
    SetColor(clWindow);
    SetBounds(0, 0, 110, 0);
}

Integer TprmTimeGrid::DefHeight() {
    // 65 is the digit strip of SegmentsRect (45) plus the button strip of ButtonsRect (20); change
    // them together. The frame counts twice, for top and bottom.
    return 65 + 2 * NCSize() + (ShowCaption() ? DoGetCaptionHeight() : 0);
}

// The height asked for is ignored and the width is at least 110, so callers pass 0 as the height.
void TprmTimeGrid::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer /*AHeight*/) {
    TControl::SetBounds(ALeft, ATop, std::max(AWidth, 110), DefHeight());
}

void TprmTimeGrid::DoShowCaption(bool /*Value*/) {
    // Setting the same bounds again makes DefHeight count the caption in or out.
    SetBounds(Left(), Top(), Width(), 0);
}

// Drops the date and stops when the time is unchanged, so setting the same time again raises no
// change event.
void TprmTimeGrid::SetAsTime(TDateTime Value) {
    const double time = TimeOfDay(Value.Value);
    if (time == FTime.Value) return;
    FTime = time;
    Invalidate();
    TimeChanged();
}

void TprmTimeGrid::TimeChanged() {
    // The subclass hook runs before the event, so in the popup a handler finds the edit's text
    // already updated.
    DoTimeChanged();
    if (OnTimeChanged) OnTimeChanged();
}

void TprmTimeGrid::SetShowSeconds(bool Value) {
    if (Value == FShowSeconds) return;
    FShowSeconds = Value;
    // The selection must not stay on a hidden field.
    if (!Value && FTimeZone == tzSeconds) FTimeZone = tzMinutes;
    Invalidate();
}

void TprmTimeGrid::SetTimeZone(TprmTimeZone Value) {
    if (Value == FTimeZone) return;
    FTimeZone = Value;
    InvalidateClientRect(SegmentsRect());
}

void TprmTimeGrid::TimeBtnClick(TprmTimeBtn Button) {
    // Indexed by the button, so the order must follow TprmTimeBtn. AM/PM always adds twelve hours
    // and SetAsTime drops the full day: 15:00 becomes 27:00, which is 3:00.
    static constexpr double steps[] = {HourFraction,   -HourFraction,   MinuteFraction,   -MinuteFraction,
                                       SecondFraction, -SecondFraction, 12 * HourFraction};
    // Rounded to whole milliseconds, so that steps never leave a remainder.
    const double t = std::round((FTime.Value + steps[Button]) * 86400000.0) / 86400000.0;
    SetAsTime(t);
    InvalidateClientRect(SegmentsRect());
}

void TprmTimeGrid::IncTimeZone() {
    // Indexed by the selected zone, like its counterpart in DecTimeZone; on AM/PM both directions
    // do the same switch.
    static constexpr TprmTimeBtn up[] = {tbHourUp, tbMinuteUp, tbSecondUp, tbAMPM};
    TimeBtnClick(up[FTimeZone]);
}

void TprmTimeGrid::DecTimeZone() {
    static constexpr TprmTimeBtn down[] = {tbHourDown, tbMinuteDown, tbSecondDown, tbAMPM};
    TimeBtnClick(down[FTimeZone]);
}

// Goes round through the fields in reading order, passing over the seconds while they are hidden;
// PriorTimeZone goes the opposite way.
void TprmTimeGrid::NextTimeZone() {
    switch (FTimeZone) {
    case tzHours:
        SetTimeZone(tzMinutes);
        break;
    case tzMinutes:
        SetTimeZone(FShowSeconds ? tzSeconds : tzAMPMz);
        break;
    case tzSeconds:
        SetTimeZone(tzAMPMz);
        break;
    case tzAMPMz:
        SetTimeZone(tzHours);
        break;
    }
}

void TprmTimeGrid::PriorTimeZone() {
    switch (FTimeZone) {
    case tzHours:
        SetTimeZone(tzAMPMz);
        break;
    case tzMinutes:
        SetTimeZone(tzHours);
        break;
    case tzSeconds:
        SetTimeZone(tzMinutes);
        break;
    case tzAMPMz:
        SetTimeZone(FShowSeconds ? tzSeconds : tzMinutes);
        break;
    }
}

std::vector<TprmTimeBtn> TprmTimeGrid::TimeBtnList() const {
    if (FShowSeconds) return {tbHourUp, tbHourDown, tbMinuteUp, tbMinuteDown, tbSecondUp, tbSecondDown, tbAMPM};
    return {tbHourUp, tbHourDown, tbMinuteUp, tbMinuteDown, tbAMPM};
}

TprmTimeBtns TprmTimeGrid::TimeBtns() const {
    TprmTimeBtns buttons;
    for (TprmTimeBtn b : TimeBtnList())
        buttons.Include(b);
    return buttons;
}

std::string TprmTimeGrid::TimeText() const {
    // The zone rectangles count on this layout: two digits and one following character per field,
    // then a single a or p. That makes 7 characters, or 10 with seconds, when the separator is one
    // character.
    return rtl::FormatDateTime(FShowSeconds ? "hh:nn:ss a/p" : "hh:nn a/p", FTime);
}

Integer TprmTimeGrid::SegmentsCount() const {
    return Integer(rtl::Utf16Length(TimeText()));
}

TRect TprmTimeGrid::SegmentsRect() const {
    TRect r = ClientRect();
    r.Bottom = r.Top + 45;
    return r;
}

TRect TprmTimeGrid::TimeZoneRect(TprmTimeZone Zone) const {
    const TRect strip = SegmentsRect();
    // At least 1, as the count is a divisor.
    const Integer count = std::max<Integer>(1, SegmentsCount());
    const Integer w = strip.Width() / count;
    TRect r = strip;
    if (Zone == tzAMPMz) {
        r.Left = w * (count - 1);
    } else {
        // Each field takes three cells, its two digits and the character after them. In a strip
        // 112 wide starting at 0, 7 cells are 16 wide each: hours cover 0 to 48, minutes 48 to 96,
        // and AM/PM starts at 96.
        r.Left = strip.Left + 3 * w * Integer(Zone);
        r.Right = r.Left + 3 * w;
    }
    return Shrunk(r, 1);
}

TRect TprmTimeGrid::ButtonsRect() const {
    TRect r = ClientRect();
    r.Top = r.Bottom - 20;
    return r;
}

TRect TprmTimeGrid::TimeBtnRect(TprmTimeBtn Button) const {
    const std::vector<TprmTimeBtn> list = TimeBtnList();
    const TRect strip = ButtonsRect();
    const Integer count = Integer(list.size());
    const Integer b = strip.Width() / count;
    TRect r = strip;
    // The last button also takes the pixels the division leaves over: 112 across 5 buttons gives
    // 22 each, and AM/PM runs from 88 to 112, 24 wide.
    if (Button == tbAMPM) {
        r.Left = b * (count - 1);
    } else {
        const Integer k = Integer(std::find(list.begin(), list.end(), Button) - list.begin());
        r.Left = strip.Left + k * b;
        r.Right = r.Left + b;
    }
    return Shrunk(r, 1);
}

bool TprmTimeGrid::XYToTimeBtn(Integer X, Integer Y, TprmTimeBtn& Button) const {
    for (TprmTimeBtn b : TimeBtnList())
        if (PointIn(TimeBtnRect(b), X, Y)) {
            Button = b;
            return true;
        }
    return false;
}

bool TprmTimeGrid::XYToTimeZone(Integer X, Integer Y, TprmTimeZone& Zone) const {
    for (TprmTimeZone z : {tzHours, tzMinutes, tzSeconds, tzAMPMz}) {
        // Without seconds, the rectangle computed for them starts where AM/PM does and would catch
        // its clicks.
        if (z == tzSeconds && !FShowSeconds) continue;
        if (PointIn(TimeZoneRect(z), X, Y)) {
            Zone = z;
            return true;
        }
    }
    return false;
}

void TprmTimeGrid::Paint() {
    TprmCustomControl::Paint();
    TCanvas& canvas = *Canvas();
    const std::optional<QRegion> saved = canvas.ClipRegion();
    for (TprmTimeBtn b : TimeBtnList()) {
        const TRect r = TimeBtnRect(b);
        prmGraphics::DrawFlatEdge(canvas, r, Color(), false);
        const TRect edge = Shrunk(r, 1);
        prmGraphics::DrawFlatEdge(canvas, edge, TColor(0xE1D5CB), false);
        const TRect fill = Shrunk(edge, 1);
        canvas.Brush().SetColor(TColor(0xF9F5F1));
        canvas.FillRect(fill);
        const bool up = b == tbHourUp || b == tbMinuteUp || b == tbSecondUp || b == tbAMPM;
        prmGraphics::DrawSign(canvas, Shrunk(fill, 1), up ? sinUp : sinDown, false, Enabled(), clBlack);
        // Each finished part is cut out of the clip region, so the background fills that follow
        // cannot paint over it.
        canvas.ExcludeClipRect(r);
    }
    canvas.Brush().SetColor(Color());
    canvas.FillRect(ButtonsRect());

    const TRect strip = SegmentsRect();
    const TRect digits{strip.Left, strip.Top + 4, strip.Right, strip.Bottom - 4};
    TSegmentsDrawInfo info;
    info.OnColor = TColor(0x00008B);
    // Unlit segments take the background colour and so do not show.
    info.OffColor = Color();
    info.BKColor = Color();
    prmGraphics::DrawSegments(canvas, TimeText(), digits, info);
    canvas.ExcludeClipRect(digits);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(strip);
    // Restored before the focus frame is drawn, since the frame crosses the digits area that was
    // just excluded.
    canvas.SetClipRegion(saved);

    if (Focused()) {
        canvas.Brush().SetColor(TColor(0x00A5FF));
        canvas.FrameRect(TimeZoneRect(FTimeZone));
    }
}

void TprmTimeGrid::KeyDown(Word& Key, TShiftState Shift) {
    TprmCustomControl::KeyDown(Key, Shift);
    // Key is read after the base class has had it, so a key cleared there does nothing here.
    switch (Key) {
    case VkLeft:
        PriorTimeZone();
        break;
    case VkUp:
        IncTimeZone();
        break;
    case VkRight:
        NextTimeZone();
        break;
    case VkDown:
        DecTimeZone();
        break;
    default:
        break;
    }
}

// One step for each call, whatever the size of WheelDelta; true reports the wheel as handled.
bool TprmTimeGrid::DoMouseWheel(TShiftState /*Shift*/, Integer WheelDelta, Integer /*X*/, Integer /*Y*/) {
    if (WheelDelta > 0)
        IncTimeZone();
    else
        DecTimeZone();
    return true;
}

void TprmTimeGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomControl::MouseDown(Button, Shift, X, Y);
    TprmTimeZone zone = tzHours;
    if (!Shift.Contains(ssDouble)) {
        TprmTimeBtn b = tbHourUp;
        if (XYToTimeBtn(X, Y, b))
            TimeBtnClick(b);
        else if (XYToTimeZone(X, Y, zone))
            SetTimeZone(zone);
        return;
    }
    // A double-click acts on the minutes field alone.
    if (!XYToTimeZone(X, Y, zone) || zone != tzMinutes) return;
    Word h = 0, m = 0, s = 0, ms = 0;
    rtl::DecodeTime(FTime, h, m, s, ms);
    // The distance to the next quarter, from 1 to 15 and never 0: the left button takes 10:20 by
    // 10 to 10:30, then 10:30 by 15 to 10:45. Seconds are kept.
    const Integer d = 15 - m % 15;
    const double step = d * MinuteFraction * (Button == mbLeft ? 1 : -1);
    SetAsTime(std::round((FTime.Value + step) * 86400000.0) / 86400000.0);
}

// ---------------------------------------------------------------- popup

void TPopupTimeGrid::DoApply() {
    TprmTimeGrid::DoApply();
    if (FEdit) FEdit->CloseUp(true);
}

void TPopupTimeGrid::DoCancel() {
    TprmTimeGrid::DoCancel();
    if (FEdit) FEdit->CloseUp(false);
}

void TPopupTimeGrid::DoTimeChanged() {
    // The edit follows each step at once, before anything is applied; its text carries no seconds.
    if (FEdit) FEdit->SetText(prmTimeText::TimeToString(AsTime()));
}

// ---------------------------------------------------------------- time edit

TprmCustomTimeEdit::TprmCustomTimeEdit() {
    SetButtonStyle(ebsArrow);
    SetAutoComplete(false);
    SetAutoDropDown(false);
}

TDateTime TprmCustomTimeEdit::Value() const {
    // The reader fills missing seconds from the clock, so without the cut two reads of the same
    // text could differ.
    return TimeOfDay(UniDates::udtTruncSeconds(AsTime()).Value);
}

TDateTime TprmCustomTimeEdit::GetAsToTime() const {
    // An empty edit gives the end of the day, 23:59:59.099, where Value would give midnight.
    return Text().empty() ? rtl::EncodeTime(23, 59, 59, 99) : Value();
}

void TprmCustomTimeEdit::Correct() {
    SetText(prmTimeText::CorrectTimeStr(Text()));
}

void TprmCustomTimeEdit::ValidateEdit() {
    // The base class validates the text as typed; the rewriting comes after it.
    TprmCompleteEdit::ValidateEdit();
    Correct();
}

void TprmCustomTimeEdit::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmCompleteEdit::GatherParams(Params);
    if (Params) Params->GetParam(Name())->SetAsDateTime(AsTime());
}

void TprmCustomTimeEdit::KeyPress(std::string& Text) {
    // The separator typed by hand is the one due: adding another first would
    // make "08:00" typed read "08::00", whose empty minutes are the clock's.
    const std::string sep = kvUtils::GetFormatSettings().TimeSeparator;
    // Backspace, a dot and the separator itself never bring in an automatic separator.
    const bool separatorKey = !(Text == "\b" || Text == "." || Text == sep);
    if (separatorKey && !ReadOnly()) {
        const std::string whole = this->Text();
        // Just when the caret is at the end, counted in UTF-16 units as SelStart is; typing in the
        // middle inserts nothing extra.
        if (SelStart() == Integer(rtl::Utf16Length(whole))) {
            // SeparatorDue is asked about the part from the first digit on, so a prefix that
            // CorrectTimeStr keeps does not count.
            const auto digit = std::find_if(whole.begin(), whole.end(), [](char c) { return c >= '0' && c <= '9'; });
            const std::string s = digit == whole.end() ? std::string() : std::string(digit, whole.end());
            if (prmDateText::SeparatorDue(s, sep)) {
                SetText(whole + sep);
                // The caret goes behind the new separator before the base class handles the key,
                // so the typed character follows it.
                SetSelStart(Integer(rtl::Utf16Length(whole + sep)));
            }
        }
    }
    TprmCompleteEdit::KeyPress(Text);
}

void TprmCustomTimeEdit::DoDropDown() {
    Edit();
    // Puts the text in standard form before the grid reads it; an empty edit opens on the current
    // time.
    Correct();
    auto* popup = prmPopups::Adopt(rtl::New<TPopupTimeGrid>(this));
    FPopupTime = popup;
    popup->SetAsTime(AsTime());
    popup->SetBiDiMode(BiDiMode());
    popup->SetTabStop(false);
    // The grid works out its own height, so this must come before GetSize is used to place the
    // popup.
    popup->SetBounds(0, 0, std::max<Integer>(ClientWidth(), 110), 0);
    SetDroopyControl(popup);
    const TRect r = prmPopups::PopupRect(*this, popup->GetSize());
    popup->ShowDropDown(r.Left, r.Top);
    TprmCompleteEdit::DoDropDown();
}

void TprmCustomTimeEdit::DoCloseUp(bool Accept) {
    TprmCompleteEdit::DoCloseUp(Accept);
    // Cleared once the base class has closed the list, so that no pointer to an earlier popup is
    // left; DoDropDown makes a new grid each time.
    FPopupTime = nullptr;
}
