// The kind lists, the extensions list and the capture captions.

#include "modules/documents/vqrCtrls.h"

#include "modules/documents/vqrUtils.h"

#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlStrings.h"

#include <exception>
#include <vector>

using prmLangs::_;

namespace vqrCtrls {

// The caption is translated anew at each call and not kept. An unknown type gives an empty text,
// not an error.
std::string DCTName(Integer vType) {
    switch (vType) {
    case 1:
        return _("فتح ملف");
    case 2:
        return _("قراءة الماسح");
    default:
        return {};
    }
}

} // namespace vqrCtrls

namespace {

// "[tag]" as the kind lists write a checked item.
std::string MunTagText(Int64 vTag) {
    // The brackets make a plain text search exact: "[1]" does not occur in "[12]", whereas a bare
    // 1 would. SetCheckedItems relies on this.
    return "[" + std::to_string(vTag) + "]";
}

// The ids of the session's kinds that carry the option MnoIsArchive, as
// integer array text; "{-1}" (no kind) without a session or such a kind.
std::string ArchiveKindsArray() {
    TvqeSession* session = vqeSession();
    std::vector<std::string> ids;
    if (session != nullptr)
        for (Integer id : session->Muniments().EnumOption("MnoIsArchive"))
            ids.push_back(std::to_string(id));
    // The fallback keeps the text a valid array with one element that fits no kind, so the
    // conditions built on it still run and simply find no archives kind.
    return ids.empty() ? std::string("{-1}") : vqeDBCtrls::ArrayText(ids);
}

} // namespace

// ---------------------------------------------------------------- TDocExtension

std::string TDocExtension::AsString() const {
    // The separator stands only between items, so ".pdf" and ".doc" give ".pdf;.doc", which
    // SetAsString reads back to the same two items.
    std::string text;
    for (Integer i = 0; i < Count(); ++i)
        text += (i > 0 ? ";" : "") + Items()->Items(i)->Text();
    return text;
}

// Does not run DoExtChanged: loading a stored text is not a change by the user, and
// TDBDocExtension would otherwise put its form into editing on every read.
void TDocExtension::SetAsString(const std::string& Value) {
    {
        const prmGrids::TUpdateScope update(*this);
        Items()->Clear();
        TStringList pieces;
        pieces.SetDelimiter(';');
        pieces.SetDelimitedText(Value);
        // Trimming comes before RegisterExt, which refuses only a wholly empty piece. "pdf; doc"
        // ends as the two items ".pdf" and ".doc".
        for (Integer i = 0; i < pieces.Count(); ++i)
            RegisterExt(rtl::Trim(pieces[i]), nullptr);
    }
    SetItemIndex(0);
}

void TDocExtension::RegisterExt(const std::string& vExt, TprmListItem* vItem) {
    if (vExt.empty()) return;
    const std::string text = vExt.front() == '.' ? vExt : "." + vExt;
    if (vItem != nullptr)
        vItem->SetText(text);
    else
        Items()->Add(text);
}

void TDocExtension::MnuAddClick(TObject* /*Sender*/) {
    std::string text;
    if (!prmClasses::MsgBox()->MsgInput(text, vqrCtrls::ExtAddPrompt)) return;
    RegisterExt(rtl::Trim(text), nullptr);
    DoExtChanged();
}

// An answer of blanks is trimmed to nothing and ends here, so the item keeps its text and
// DoExtChanged does not run. Sender is unused, which lets DblClick pass nullptr.
void TDocExtension::MnuEditClick(TObject* /*Sender*/) {
    TprmListItem* item = Selected();
    if (item == nullptr) return;
    std::string text = item->Text();
    if (!prmEngines::MsgInput(text, vqrCtrls::ExtEditPrompt)) return;
    text = rtl::Trim(text);
    if (text.empty()) return;
    RegisterExt(text, item);
    DoExtChanged();
}

void TDocExtension::MnuDeleteClick(TObject* /*Sender*/) {
    TprmListItem* item = Selected();
    if (item == nullptr) return;
    // The list owns its items, so the pointer must not be used after this call. The index is
    // checked before DoExtChanged, so an override finds the selection already settled.
    Items()->Delete(item);
    CheckIndex();
    DoExtChanged();
}

void TDocExtension::DblClick() {
    TprmListBox::DblClick();
    MnuEditClick(nullptr);
}

void TDocExtension::ContextPopup(TPoint MousePos, bool& Handled) {
    TMenuHolder* holder = prmEngines::MenuHolder();
    // The holder is shared with other controls, so the entries of the last menu go first. The new
    // entries capture this control and may run only while it lives.
    holder->Clear();
    // Shown as written: the ending keeps the translation off.
    const auto item = [holder](const char* vCaption, TNotifyEvent vClick) {
        holder->AddMenuItem(std::string(vCaption) + "{$t-}", vClick, "", "", false, 0, 0);
    };
    item(vqrCtrls::ExtAddCaption, [this](TObject* Sender) { MnuAddClick(Sender); });
    if (Selected() != nullptr) {
        item(vqrCtrls::ExtEditCaption, [this](TObject* Sender) { MnuEditClick(Sender); });
        item(vqrCtrls::ExtDeleteCaption, [this](TObject* Sender) { MnuDeleteClick(Sender); });
    }
    holder->Popup(this, MousePos.X, MousePos.Y);
    Handled = true;
}

// ---------------------------------------------------------------- kind lists

TMunListItem* TMunListItem::Create(TprmListItems& vItems, const std::string& vName) {
    std::unique_ptr<TMunListItem> owned = rtl::New<TMunListItem>();
    TMunListItem* item = owned.get();
    item->SetText(_(vName));
    // Name keeps the untranslated group while Text is translated, so matching a heading with its
    // kinds does not depend on the language.
    item->SetName(vName);
    item->SetTag(-1);
    vItems.Add(std::move(owned));
    return item;
}

// Works through the names alone: LoadItems gives each kind its group as Name, the same text the
// heading carries. Skipping this item avoids setting the mark that is just being handled; disabled
// items keep theirs.
void TMunListItem::DoCheckedChanged() {
    TprmListItem::DoCheckedChanged();
    TprmListItems* items = Items();
    if (items == nullptr) return;
    for (Integer i = 0; i < items->Count(); ++i) {
        TprmListItem* item = items->Items(i);
        if (item != this && item->Enabled() && item->Name() == Name()) item->SetChecked(Checked());
    }
}

void TMunimentsListBox::Created() {
    TprmListBox::Created();
    SetShowCheckBoxes(true);
}

void TMunimentsListBox::LoadItems() {
    // Reset before anything can fail or return, so GetSQL never works with the flag of an earlier
    // load.
    FFiltered = false;
    const prmGrids::TUpdateScope update(*this);
    Items()->Clear();
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (session == nullptr || transaction == nullptr) return;
    // What was listed before a failure stays; the failure goes to the log only.
    try {
        TSQLGather gather(TSQLName("viewMuniments"));
        gather.RegisterField({TSQLName("MunID"), TSQLName("MunName"), TSQLName("MunGuid"), TSQLName("MnoGroup")});
        // The group must lead the order: a heading is made whenever the group differs from the row
        // before, so unsorted rows would repeat headings.
        gather.RegisterOrder({TSQLName("MnoGroup"), TSQLName("MunGuid"), TSQLName("MunID")}, false);
        // Variants add their conditions here, before the statement text is made; later changes to
        // the gather would have no effect.
        DoGatherSQL(gather);
        const TUserItem* user = session->GetLoginUser();
        const bool limited = user != nullptr && user->FilterMuniments;
        const std::string sql = gather.MakeSelectSQL().str();
        prmDBSQLHelper::Reading(*transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
            bool first = true;
            std::string previous;
            for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
                const Integer id = kvFields::ReadAsInteger(command->Field("MunID"));
                // The permission is asked of the session row by row, not in the statement. The
                // flag is set only when a kind is really left out, so a limited user who may see
                // every listed kind is treated in GetSQL like an unlimited one.
                if (limited && !session->IsAllow(session->Muniments().GetMunItem(id))) {
                    FFiltered = true;
                    continue;
                }
                TkvcField* groupField = command->Field("MnoGroup");
                std::string group = groupField->GetIsNull() ? std::string() : kvFields::ReadAsString(groupField);
                if (group.empty()) group = vqrCtrls::NoGroupName;
                // Rows with the groups A, A and null give heading A, two kinds, heading "None" and
                // one kind.
                if (first || group != previous) TMunListItem::Create(*Items(), group);
                first = false;
                previous = group;
                // The group goes in as the item's Name, which ties the kind to its heading, and
                // the id as its tag, which GetSQL and CheckedItems read.
                Items()->Add(kvFields::ReadAsString(command->Field("MunName")), group, id);
            }
        });
    } catch (const std::exception& error) {
        prmClasses::LogErr(std::string("Cannot load the document kinds: ") + error.what());
    }
}

std::string TMunimentsListBox::CheckedItems() const {
    std::string text;
    for (Integer i = 0; i < Count(); ++i) {
        const TprmListItem* item = Items()->Items(i);
        if (item->Checked()) text += MunTagText(item->Tag());
    }
    return text;
}

void TMunimentsListBox::SetCheckedItems(const std::string& Value) {
    // A heading hands its state to its group before the group's own items
    // are set, so each kind ends ticked exactly when its tag is named.
    for (Integer i = 0; i < Count(); ++i) {
        TprmListItem* item = Items()->Items(i);
        // With kinds 5 and 7 under one heading, "[-1][5]" first ticks the heading and through it
        // both kinds, then leaves 5 ticked and unticks 7. This needs every heading to stand before
        // its kinds, as LoadItems lists them.
        item->SetChecked(Value.find(MunTagText(item->Tag())) != std::string::npos);
    }
}

// With kinds 5, 7 and 9 listed, ticking 5 and 9 gives "5,9", while ticking all or none gives "".
// If the load left kinds out, ticking none gives "5,7,9" and ticking all gives the same.
std::string TMunimentsListBox::GetSQL() const {
    std::string all, checked;
    bool allChecked = true;
    for (Integer i = 0; i < Count(); ++i) {
        const TprmListItem* item = Items()->Items(i);
        // Headings carry no kind id, and an unticked heading over fully ticked kinds must not
        // count as a kind left unticked.
        if (item->Tag() == -1) continue;
        const std::string tag = std::to_string(item->Tag());
        all += (all.empty() ? "" : ",") + tag;
        if (item->Checked())
            checked += (checked.empty() ? "" : ",") + tag;
        else
            allChecked = false;
    }
    // For a limited user an empty result would mean no restriction and so reach kinds missing from
    // his list; the listed ids are named even when all are ticked.
    if (FFiltered) return checked.empty() ? all : checked;
    return allChecked ? std::string() : checked;
}

void TArchivesMunListBox::DoGatherSQL(TSQLGather& vGather) {
    TMunimentsListBox::DoGatherSQL(vGather);
    // The kind's option lives in its class, not in the view.
    vGather.FilterCustom("%s = any(%s::integer[])",
                         {vGather.DBName(TSQLName("MunID")), prmSQL::SQLStr(ArchiveKindsArray())}, "and");
}

// The parentheses keep the "or" together when other conditions are joined with "and". A kind
// outside the archives whose type is null reads as 0 <> 0, which is false, and is left out.
void TWorkflowMunListBox::DoGatherSQL(TSQLGather& vGather) {
    TMunimentsListBox::DoGatherSQL(vGather);
    // A kind without a type holds 0 (the column's default) or null.
    vGather.FilterCustom("(%s = any(%s::integer[]) or coalesce(%s, 0) <> 0)",
                         {vGather.DBName(TSQLName("MunID")), prmSQL::SQLStr(ArchiveKindsArray()),
                          vGather.DBName(TSQLName("MunDocType"))},
                         "and");
}

// ---------------------------------------------------------------- TvqrSystemImagesBox

TvqrSystemImagesBox::TvqrSystemImagesBox() {
    TImageList& images = vqrUtils::CacheSysImages();
    SetImages(&images);
    // Each item's image number equals its position, so the selected index is also the icon's index
    // in the cache. Inserting or sorting items would break that.
    for (Integer i = 0; i < images.Count(); ++i)
        Items()->Add(std::string(), std::string(), 0, nullptr, i);
    SetItemIndex(0);
}

void TvqrSystemImagesBox::DoItemIndexChanged(Integer vIndex) {
    TprmComboBox::DoItemIndexChanged(vIndex);
    Invalidate();
}
