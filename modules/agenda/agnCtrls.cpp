// The attachment list of the compose form.

#include "modules/agenda/agnCtrls.h"

#include "framework/engines/prmEngines.h"

#include "platform/toolkit/tkForms.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The line's id: a whole decimal number in the 64-bit range, else 0.
Int64 AgnCtrlsLineID(const std::string& vName) {
    const std::string text = rtl::Trim(vName);
    if (text.empty()) return 0;
    size_t pos = 0;
    if (text[0] == '-' || text[0] == '+') pos = 1;
    if (pos == text.size()) return 0;
    // After the optional sign only digits may follow; std::stoll by itself would read "12abc" as
    // 12 and let the line through.
    for (size_t i = pos; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return 0;
    try {
        // The text is now known to be an optional sign and digits, so the failure left is a number
        // beyond 64 bits, such as 99999999999999999999. It gives 0, an id the callers skip.
        return std::stoll(text);
    } catch (const std::out_of_range&) {
        return 0;
    }
}

} // namespace

std::string TagnAttathemtsList::AttCaption(const std::string& vValue) {
    const size_t slash = vValue.find_last_of("/\\");
    // Both separators count, whichever comes last: "C:\in/report.final.pdf" gives
    // "report.final.pdf", which the step below cuts to "report.final".
    std::string name = slash == std::string::npos ? vValue : vValue.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // A dot in first place starts the name, not an extension, so ".profile" stays whole instead of
    // leaving an empty caption.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

void TagnAttathemtsList::Created() {
    TprmListBox::Created();
    SetShowCheckBoxes(true);
}

void TagnAttathemtsList::AddAttachment(const std::string& vValue, Int64 vID) {
    TprmListItem* item = Items()->Add(AttCaption(vValue), vValue, vID);
    // The item starts unticked, because DoItemChecked takes a tick as the order to remove it.
    item->SetChecked(false);
}

void TagnAttathemtsList::RegisterFileAttachments(const TStrings& vFiles) {
    for (int32_t i = 0; i < vFiles.Count(); ++i)
        if (!vFiles.Strings(i).empty()) AddAttachment(vFiles.Strings(i), 0);
}

void TagnAttathemtsList::RegisterFileAttachments(const std::string& vFiles) {
    TStringList lines;
    lines.SetText(vFiles);
    RegisterFileAttachments(lines);
}

void TagnAttathemtsList::RegisterDataAttachments(const TStrings& vAtt) {
    for (int32_t i = 0; i < vAtt.Count(); ++i) {
        const std::string line = vAtt.Strings(i);
        // The first "=" divides the line, so the value may hold more of them: "12=a=b.pdf" gives
        // id 12 and value "a=b.pdf".
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const Int64 id = AgnCtrlsLineID(line.substr(0, eq));
        const std::string value = line.substr(eq + 1);
        if (id == 0 || value.empty()) continue;
        AddAttachment(value, id);
    }
}

void TagnAttathemtsList::RegisterDataAttachments(const std::string& vAtt) {
    TStringList lines;
    lines.SetText(vAtt);
    RegisterDataAttachments(lines);
}

void TagnAttathemtsList::RegisterInlineAttachments(const TStrings& vAtt) {
    for (int32_t i = 0; i < vAtt.Count(); ++i) {
        const std::string line = vAtt.Strings(i);
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const Int64 id = AgnCtrlsLineID(line.substr(0, eq));
        const std::string value = line.substr(eq + 1);
        // A value such as "logo.png" is taken by RegisterDataAttachments but skipped here. The
        // empty test goes first, so that there is a first character to look at.
        if (id == 0 || value.empty() || value[0] != '<') continue;
        AddAttachment(value, id);
    }
}

void TagnAttathemtsList::RegisterInlineAttachments(const std::string& vAtt) {
    TStringList lines;
    lines.SetText(vAtt);
    RegisterInlineAttachments(lines);
}

std::string TagnAttathemtsList::EnumAttachments() const {
    std::string result;
    TStringList separator;
    for (Integer i = 0; i < Count(); ++i) {
        const TprmListItem* item = Items()->Items(i);
        // The break goes before each item but the first, so the text has none at its end. A file
        // added from disk comes out as "0=" and its path, a line RegisterDataAttachments does not
        // take back.
        if (i > 0) result += separator.LineBreak();
        result += std::to_string(AttID(*item)) + "=" + AttValue(*item);
    }
    return result;
}

void TagnAttathemtsList::DrawItem(Integer Index, TCanvas& Canvas, const TRect& Rect, TDrawStates State) {
    // The inherited drawing comes first, since the icon is painted over its check box. Each early
    // return below leaves that check box as drawn.
    TprmListBox::DrawItem(Index, Canvas, Rect, State);
    TprmAppResources* resources = prmEngines::AppRes();
    TprmAppIcons* icons = resources != nullptr ? resources->Icons16() : nullptr;
    if (icons == nullptr) return;
    const Integer icon = resources->GetIconIndex("Delete");
    if (icon < 0 || icon >= icons->Count()) return;
    const TRect check = Items()->Items(Index)->GetCheckRect(Rect);
    if (check.Width() <= 0) return;
    // Over the check box, which stays the remove button.
    Canvas.Brush().SetColor(Color());
    // The fill hides the box drawn before. The icon is then centred on it: in a box 20 wide, an
    // icon 16 wide starts 2 from the left.
    Canvas.FillRect(check);
    icons->Draw(Canvas, check.Left + (check.Width() - icons->Width()) / 2,
                check.Top + (check.Height() - icons->Height()) / 2, icon);
}

void TagnAttathemtsList::DoItemChecked(TprmListItem* Item) {
    TprmListBox::DoItemChecked(Item);
    if (Item == nullptr || !Item->Checked()) return;
    // The click still holds the item: it is freed once the event is over.
    std::unique_ptr<TprmListItem> removed = Items()->Extract(Item);
    if (removed) PostRelease(std::move(removed));
}

void TagnGrid::Created() {
    TvqrGrid::Created();
    if (TApplication* application = Application()) SetBiDiMode(application->BiDiMode());
}
