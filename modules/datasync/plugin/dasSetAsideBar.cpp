/*
 * Joins a staged row's set-aside reason and drop mark to the viewer's select, shows them, and
 * turns the three buttons into dasPosting calls. JoinTo must shape the select before ReadFrom can
 * fill Reason and Dropped from its row. ReadFrom leaves the controls as they were, so ShowReason
 * and Enable have to follow it. A click does nothing without Act or with an empty Reason;
 * otherwise it hands Act a function that wants a transaction and a row id.
 */
#include "modules/datasync/plugin/dasSetAsideBar.h"

#include "modules/datasync/records/dasPosting.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"

#include <optional>
#include <string>
#include <utility>

using prmLangs::_;

namespace {

// "&" shows itself in a label's caption.
std::string dsabShownAsIs(const std::string& vText) {
    // A single "&" would mark the next letter as the access key, so each is doubled: "A & B"
    // becomes "A && B".
    std::string shown;
    for (const char c : vText) {
        shown += c;
        if (c == '&') shown += '&';
    }
    return shown;
}

} // namespace

// The kind is kept as a pointer, not copied, so the text must outlive the bar; a string literal
// does.
TdasSetAsideBar::TdasSetAsideBar(const char* vKind) : FKind(vKind) {
    ReasonLabel.SetName("ReasonLabel");
    RemapEdit.SetName("RemapEdit");
    RemapBtn.SetName("RemapBtn");
    ReleaseBtn.SetName("ReleaseBtn");
    DropBtn.SetName("DropBtn");
    RemapBtn.OnClick = [this] { RemapClick(); };
    ReleaseBtn.OnClick = [this] { ReleaseClick(); };
    DropBtn.OnClick = [this] { DropClick(); };
}

TdasSetAsideBar::~TdasSetAsideBar() {
    RemapBtn.OnClick = nullptr;
    ReleaseBtn.OnClick = nullptr;
    DropBtn.OnClick = nullptr;
}

void TdasSetAsideBar::Detach() {
    vqaPlace::Detach({&ReasonLabel, &RemapEdit, &RemapBtn, &ReleaseBtn, &DropBtn});
}

void TdasSetAsideBar::JoinTo(TSQLGather& vGather, const char* vIDColumn) const {
    // A left join, so a row never set aside still comes back, its drop mark then read as false by
    // the coalesce below. The kind and the column go into the SQL text unescaped and must be
    // constants.
    vGather.RegisterJoin(TSQLText::Trusted(std::string("left join \"DasSetAsides\" sa on sa.\"DsaKind\" = '") + FKind +
                                           "' and sa.\"DsaStaged\" = \"" + vIDColumn + "\""));
    vGather.RegisterField(TSQLText::Trusted("sa.\"DsaReason\""), {}, false, TSQLName("DsaReason"));
    vGather.RegisterField(TSQLText::Trusted("coalesce(sa.\"DsaDropped\", false)"), {}, false, TSQLName("DsaDropped"));
}

void TdasSetAsideBar::ReadFrom(TkvcSQLCommand& vCommand) {
    Reason = kvFields::ReadAsString(vCommand.Field("DsaReason"));
    Dropped = kvFields::ReadAsBoolean(vCommand.Field("DsaDropped"));
}

Integer TdasSetAsideBar::Place(TWinControl* vParent, Integer vLeft, Integer vTop, Integer vWidth, Integer vLabelWidth) {
    // The reason on a line of its own, in red: a reason is as long as the
    // posting's message.
    ReasonLabel.SetParent(vParent);
    ReasonLabel.SetLabelStyle(elsLabel);
    ReasonLabel.SetLabelWidth(vLabelWidth);
    ReasonLabel.SetWordWrap(true);
    ReasonLabel.SetAlignment(taLeftJustify);
    ReasonLabel.SetLayout(tlCenter);
    ReasonLabel.SetAutoHide(true);
    ReasonLabel.Font().SetColor(clRed);
    ReasonLabel.SetBounds(vLeft, vTop, vWidth, 2 * 18);
    // The actions under it.
    const Integer actionsTop = vTop + 2 * 18 + 4;
    const Integer button = 150;
    RemapEdit.SetParent(vParent);
    RemapEdit.SetBounds(vLeft, actionsTop, vWidth - 3 * (button + 8), 26);
    const std::pair<TButton*, const char*> buttons[] = {
        {&RemapBtn, "اعادة ربط الصنف"}, {&ReleaseBtn, "اعادة الترحيل"}, {&DropBtn, "اسقاط السند"}};
    // With vLeft 0 and vWidth 800 the edit takes 326, and the buttons start at 334, 492 and 650,
    // the last ending at 800. A vWidth of 474 or less leaves the edit no room.
    Integer left = vLeft + vWidth - 3 * (button + 8) + 8;
    for (const auto& [control, caption] : buttons) {
        control->SetParent(vParent);
        control->SetCaption(_(caption));
        control->SetBounds(left, actionsTop, button, 26);
        left += button + 8;
    }
    Enable();
    return actionsTop + 26;
}

void TdasSetAsideBar::ShowReason() {
    ReasonLabel.SetLabelText(_(Dropped ? "سند مسقط" : "موقوف عن الترحيل"));
    ReasonLabel.SetCaption(dsabShownAsIs(Reason));
}

void TdasSetAsideBar::Enable() {
    const bool aside = !Reason.empty();
    RemapEdit.SetEnabled(aside);
    RemapBtn.SetEnabled(aside);
    ReleaseBtn.SetEnabled(aside);
    // A dropped row can still be released or re-mapped, just not dropped again.
    DropBtn.SetEnabled(aside && !Dropped);
}

void TdasSetAsideBar::ReleaseClick() {
    if (!Act || Reason.empty()) return;
    Act([this](TkvcSQLTransaction& vTR, Int64 vID) { (void)dasPosting::ReleaseSetAside(vTR, FKind, vID); });
}

void TdasSetAsideBar::DropClick() {
    if (!Act || Reason.empty()) return;
    Act([this](TkvcSQLTransaction& vTR, Int64 vID) { (void)dasPosting::DropSetAside(vTR, FKind, vID); });
}

void TdasSetAsideBar::RemapClick() {
    // Zero stands for no material picked.
    const Integer to = static_cast<Integer>(RemapEdit.Data());
    if (!Act || Reason.empty() || to == 0 || !ChosenMaterial) return;
    const std::optional<Integer> chosen = ChosenMaterial();
    if (!chosen) return;
    const Integer from = *chosen;
    // from and to are locals captured by reference, so Act must run the function before it
    // returns.
    Act([&](TkvcSQLTransaction& vTR, Int64 vID) { (void)dasPosting::RemapSetAside(vTR, FKind, vID, from, to); });
}
