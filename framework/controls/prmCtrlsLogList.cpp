/*
 * Shows log messages as rows of a list box. LogWrite and LogWriteLn split a message into lines,
 * turn them into items with their own colours, and finish in Written, which scrolls to the end,
 * repaints and fires OnLog. The logger reaches the list through a small forwarding sink, installed
 * in Created and taken out in the destructor.
 */
#include "framework/controls/prmCtrlsLogList.h"

#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

namespace {

// The logger's view of a log list; the list outlives it.
class TLogListSink : public ILogger {
public:
    explicit TLogListSink(TprmLogListBox& vList) : FList(vList) {}
    void LogWrite(const std::string& S, Integer vColor) override { FList.LogWrite(S, vColor); }
    void LogWriteLn(const std::string& S, Integer vColor) override { FList.LogWriteLn(S, vColor); }

private:
    TprmLogListBox& FList;
};

// The lines of a message, split at CR LF, LF or CR.
std::vector<std::string> LinesOf(const std::string& Message) {
    TStringList lines;
    // An empty message gives no lines and a closing line break adds none, while a blank line in
    // the middle is kept as an empty string.
    lines.SetText(Message);
    std::vector<std::string> result;
    for (int32_t i = 0; i < lines.Count(); ++i)
        result.push_back(lines[i]);
    return result;
}

} // namespace

// ---------------------------------------------------------------- item

TprmLogListItem* TprmLogListItem::Create(TprmListItems& vItems, const std::string& vText, TColor vItemColor,
                                         TColor vFontColor, Int64 vTag) {
    auto item = rtl::New<TprmLogListItem>();
    item->SetText(vText);
    item->SetTag(vTag);
    // Colours are set before the item is added, so its first paint already uses them.
    item->FItemColor = vItemColor;
    item->FItemFontColor = vFontColor;
    TprmLogListItem* added = item.get();
    vItems.Add(std::move(item));
    return added;
}

TColor TprmLogListItem::Color() const {
    // clNone means no colour of its own, so the list box's is used.
    return FItemColor != clNone ? FItemColor : TprmListItem::Color();
}

TColor TprmLogListItem::GetFontColor() const {
    return FItemFontColor != clNone ? FItemFontColor : TprmListItem::GetFontColor();
}

std::string TprmLogListItem::DisplayText() const {
    const std::string text = TprmListItem::DisplayText();
    // Measured in UTF-16 units: 512 are shown whole, 513 become 509 plus "***", again 512. Text()
    // keeps the full line.
    if (Integer(rtl::Utf16Length(text)) <= MaxShownLength) return text;
    return rtl::Copy(text, 1, MaxShownLength - 3) + "***";
}

// ---------------------------------------------------------------- list

TprmLogListBox::TprmLogListBox() : FSink(std::make_shared<TLogListSink>(*this)) {}

TprmLogListBox::~TprmLogListBox() {
    // Only the installed sink is removed: freeing an older list leaves the
    // newer one showing the log.
    TLogger* logger = prmClasses::Log();
    if (logger->Logger() == FSink) logger->SetLogger(nullptr);
}

void TprmLogListBox::Created() {
    TprmListBox::Created();
    // Installed after the base has done its own part, as messages may arrive from here on.
    prmClasses::Log()->SetLogger(FSink);
}

void TprmLogListBox::AddLine(const std::string& Text, Integer vColor) {
    // vColor colours the text; the background stays the list's.
    TprmLogListItem::Create(*Items(), Text, clNone, TColor(vColor), 0);
}

void TprmLogListBox::LogWrite(const std::string& S, Integer vColor) {
    const bool continues = Count() > 0;
    const std::vector<std::string> lines = LinesOf(S);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (continues && i == 0) {
            TprmListItem* last = Items()->Items(Count() - 1);
            // With "ab" as the last row, the message "c", line break, "d" gives the rows "abc" and
            // "d". The continued row keeps its colour; vColor applies to new rows only. In an
            // empty list the first line becomes a row too.
            last->SetText(last->Text() + lines[i]);
        } else {
            AddLine(lines[i], vColor);
        }
    }
    Written(S, true);
}

void TprmLogListBox::LogWriteLn(const std::string& S, Integer vColor) {
    if (S.empty()) {
        AddLine("", vColor);
        // A blank line is added without moving the selection to it.
        Written(S, false);
        return;
    }
    for (const std::string& line : LinesOf(S))
        if (!line.empty()) AddLine(line, vColor);
    Written(S, true);
}

void TprmLogListBox::Written(const std::string& Message, bool SelectLast) {
    if (SelectLast && Count() > 0) {
        SetItemIndex(Count() - 1);
        // Selecting and scrolling both use the last row, so the newest line stays in view.
        ShowItem(Count() - 1);
    }
    Repaint();
    // Fired last, so a handler sees the list with the message already in it.
    if (OnLog) OnLog(this, Message);
}
