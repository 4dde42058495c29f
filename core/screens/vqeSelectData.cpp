/*
 * Shows a table's records as grid rows and hands back the ones the user picks. InitInfo takes the
 * request and seeds FList with its ids, Reload queries the rows, and RowChecked keeps FList in
 * step with the check marks. FList is kept apart from the rows, so a choice survives when a new
 * filter text drops its row. Each row's tag is its record id, and the result methods read the tags
 * back. The DoSelect functions run the form modally, and a static object at the end offers the
 * list version to the multi-select edits.
 */
#include "core/screens/vqeSelectData.h"

#include "core/screens/vqeDBCtrls.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vqeSelectData {

// For "ab  c" the parts are "ab", an empty one that is dropped, and "c". The loop test is <= so
// that a text ending in a space, where start equals the size, still ends cleanly: substr at the
// size is legal and gives an empty part.
std::vector<std::string> FilterWords(const std::string& vText) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= vText.size()) {
        size_t end = vText.find(' ', start);
        if (end == std::string::npos) end = vText.size();
        if (std::string word = rtl::Trim(vText.substr(start, end - start)); !word.empty())
            words.push_back(std::move(word));
        start = end + 1;
    }
    return words;
}

} // namespace vqeSelectData

TvqeSelectDataForm::TvqeSelectDataForm()
    : FInfo(std::make_unique<TvqeSelectDataInfo>(std::string())), FClientPanel(std::make_unique<TPanel>()), FGrid(rtl::New<TprmDrawGrid>()),
      FFilterEdit(std::make_unique<TprmEdit>()) {
    SetName("vqeSelectDataForm");
    SetCaption(std::string(vqeSelectData::Caption));
    SetKeyPreview(true);
    SetClientSize(420, 440);
    FClientPanel->SetName("ClientPanel");
    FClientPanel->SetBevelOuter(bvNone);
    FClientPanel->SetParent(this);
    FClientPanel->SetAlign(alClient);
    FFilterEdit->SetName("FilterEdit");
    FFilterEdit->SetParent(FClientPanel.get());
    FFilterEdit->SetBounds(0, 0, 200, 26);
    FFilterEdit->SetAlign(alTop);
    FFilterEdit->SetLabelText("تصفيه");
    FFilterEdit->OnChange = [this] { Reload(); };
    FGrid->SetName("DataGrid");
    FGrid->SetParent(FClientPanel.get());
    FGrid->SetAlign(alClient);
    FGrid->SetSolid(true);
    FGrid->SetReadOnly(true);
    FGrid->SetRowSelect(true);
    FGrid->SetRowHeight(24);
    FCheckColumn = TprmCustomColumn::AutoCreate<TprmSelectColumn>(FGrid.get(), "CheckCol", "تحديد", 40, "");
    FNameColumn = TprmCustomColumn::AutoCreate<TprmStringColumn>(FGrid.get(), "NameCol", "الاسم", 200, "");
    FNameColumn->SetReadOnly(true);
    // Reload writes the check cells too; FLoading keeps those writes from reaching RowChecked, so
    // that only a change made outside loading alters the choice.
    FGrid->OnCellChanged = [this](TprmCustomGrid*, TprmCustomColumn* Column, TprmGridCell*) {
        if (Column == FCheckColumn && !FLoading) RowChecked(FGrid->ActiveRow(), FCheckColumn->AsBoolean());
    };
    // The application's direction, before the side column is made on loading.
    if (Application()) SetBiDiMode(Application()->BiDiMode());
}

// Both handlers capture this, so they are cleared before the members go and cannot run on a
// half-destroyed form.
TvqeSelectDataForm::~TvqeSelectDataForm() {
    FFilterEdit->OnChange = nullptr;
    FGrid->OnCellChanged = nullptr;
}

void TvqeSelectDataForm::BiDiModeChanged() {
    TvqeForm::BiDiModeChanged();
    // The direction can change before the grid exists; then only the base part is done.
    if (!FGrid) return;
    FGrid->SetBiDiMode(BiDiMode());
    FFilterEdit->SetBiDiMode(BiDiMode());
    FClientPanel->SetBiDiMode(BiDiMode());
}

void TvqeSelectDataForm::DoShow() {
    TvqeForm::DoShow();
    LoadDefaults(false);
    FFilterEdit->SetFocus();
}

// The pointer leads into FList and holds only until the list next grows or shrinks.
TvqeIDName* TvqeSelectDataForm::Find(Int64 vID) {
    auto found = std::find_if(FList.begin(), FList.end(), [vID](const TvqeIDName& Item) { return Item.ID == vID; });
    return found == FList.end() ? nullptr : &*found;
}

void TvqeSelectDataForm::InitInfo(const TvqeSelectDataInfo& vInfo) {
    *FInfo = vInfo;
    FList.clear();
    // Texts that are not whole numbers are skipped and a repeated id is kept once: "5", " 7", "5",
    // "x" leave 5 and 7. The names stay empty until Reload meets the records.
    for (const std::string& text : vqeClasses::ParseTextArray(FInfo->DataString))
        if (Int64 id = 0; rtl::TryStrToInt64(rtl::Trim(text), id) && Find(id) == nullptr) FList.push_back({id, {}});
    FCheckColumn->SetVisible(FInfo->MultiSelect);
    Reload();
    // Reload builds the links itself, but not when it returns early for lack of a table name or
    // session; this call covers that case.
    BuildLinks();
}

// Rebuilds the rows from one query while keeping FList and, where possible, the current record.
// Without a table name or session it returns before clearing, so the old rows stay.
void TvqeSelectDataForm::Reload() {
    if (FInfo->TableName.empty()) return;
    TvqeSession* session = GetSession();
    if (session == nullptr) return;
    FLoading = true;
    // The current record is remembered by id, since its row number may differ after the query; -1
    // stands for no rows.
    const Int64 current = FGrid->RowCount() > 0 ? FGrid->CurTag() : -1;
    {
        prmGrids::TUpdateScope<TprmColumns> update(*FGrid->Columns());
        FGrid->Clear();
        Integer row = 0;
        const auto addRow = [&](Int64 vID, const std::string& vName) {
            FGrid->SetActiveRow(row);
            FNameColumn->SetAsString(vName);
            const TvqeIDName* chosen = Find(vID);
            FCheckColumn->SetAsBoolean(chosen != nullptr);
            // The tag ties the row to its record; ChosenIDs, ChosenList, Rows and RowChecked all
            // depend on it.
            FGrid->Columns()->GetForceRows(row)->SetTag(vID);
            ++row;
        };
        const std::string text = FFilterEdit->Text();
        // The "none" row has id 0 and is left out as soon as a filter text is typed.
        if (FInfo->UseNone && text.empty()) addRow(0, prmLangs::_("msgNone"));

        TSQLGather gather(TSQLName(FInfo->TableName));
        gather.RegisterField(TSQLName(FInfo->IDField));
        gather.RegisterField(TSQLName(FInfo->NameField));
        const bool withCode = !FInfo->CodeField.empty();
        // A constant column takes the place of a missing code, so the name is field 1 and the code
        // field 2 in both cases.
        gather.RegisterField(withCode ? TSQLName(FInfo->CodeField) : TSQLName("cast('' as varchar)"));
        TSQLGather::AddAndOr(gather.Where, FInfo->Filter, "and");
        // Each word must occur in "code name" (or the name): bound, never pasted.
        const TSQLText nameText = TSQLText("coalesce(cast(") + prmSQL::GDBName(TSQLName(FInfo->NameField)) +
                                  TSQLText(" as varchar), '')");
        // Code "A7" and name "Pump" are searched as "A7 Pump". The coalesce matters because
        // joining a null in SQL gives null, which would hide a record that has only one of the
        // two. No word holds a space, so none can match across the gap.
        const TSQLText searched =
            withCode ? TSQLText("coalesce(cast(") + prmSQL::GDBName(TSQLName(FInfo->CodeField)) +
                           TSQLText(" as varchar), '') || ' ' || ") + nameText
                     : nameText;
        const std::vector<std::string> words = vqeSelectData::FilterWords(text);
        // Each word gets its own condition and parameter, so the words may occur in any order. "ab
        // 12" adds ?Word0 and ?Word1, bound below as "%ab%" and "%12%"; both loops must number the
        // words alike.
        for (size_t i = 0; i < words.size(); ++i)
            TSQLGather::AddAndOr(gather.Where,
                                 TSQLText("(") + searched + TSQLText::Trusted(" like ?Word" + std::to_string(i) + ")"),
                                 "and");
        gather.RegisterOrder(TSQLName(FInfo->IDField), false);
        const TSQLText sql = gather.MakeSelectSQL();
        session->TRExecute([&](TkvcSQLCommand& Command) {
            Command.SetSQLText(sql.str());
            for (size_t i = 0; i < words.size(); ++i)
                kvFields::WriteAsString(Command.Param("Word" + std::to_string(i)), "%" + words[i] + "%");
            for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
                auto* fields = Command.Fields();
                const Int64 id = kvFields::ReadAsInt64(fields->Items(0));
                const std::string name = kvFields::ReadAsString(fields->Items(1));
                const std::string code = kvFields::ReadAsString(fields->Items(2));
                // Code "A7" and name "Pump" show as "A7 – Pump"; with an empty code the name
                // stands alone, without the separator.
                const std::string shown =
                    withCode && !code.empty() ? code + std::string(vqeSelectData::NameSeparator) + name : name;
                // Gives the ids seeded by InitInfo their names. A chosen record that this filter
                // leaves out keeps the name it had.
                if (TvqeIDName* chosen = Find(id)) chosen->Name = shown;
                addRow(id, shown);
            }
        });
    }
    if (FGrid->RowCount() > 0) {
        // Done after the column update scope has closed. If the current row then lies outside the
        // new rows, the first row becomes current.
        if (current >= 0) FGrid->SetCurTag(current);
        if (FGrid->CurRow() < 0 || FGrid->CurRow() >= FGrid->RowCount()) FGrid->SetCurRow(0);
    }
    FLoading = false;
    // The links show the names in FList, which the query may just have filled in.
    BuildLinks();
}

std::vector<TvqeIDName> TvqeSelectDataForm::Rows() {
    std::vector<TvqeIDName> rows;
    for (Integer row = 0; row < FGrid->RowCount(); ++row)
        rows.push_back({FGrid->Columns()->GetRowsTag(row), FNameColumn->ReadRowValue<std::string>(row)});
    return rows;
}

// Only a multiple choice changes FList here; in a single choice the current row is the answer and
// the marks count for nothing.
void TvqeSelectDataForm::RowChecked(Integer vRow, bool vChecked) {
    if (!FInfo->MultiSelect || vRow < 0 || vRow >= FGrid->RowCount()) return;
    const Int64 id = FGrid->Columns()->GetRowsTag(vRow);
    if (vChecked) {
        // The check for an existing entry keeps each id in FList once; a new one goes to the end,
        // which keeps the order of choosing.
        if (Find(id) == nullptr) FList.push_back({id, FNameColumn->ReadRowValue<std::string>(vRow)});
    } else {
        std::erase_if(FList, [id](const TvqeIDName& Item) { return Item.ID == id; });
    }
    BuildLinks();
}

// In a multiple choice this reads the marks of the rows now loaded, in row order, whereas
// ChosenList returns FList in the order of choosing, including records the filter text has
// dropped.
std::vector<Int64> TvqeSelectDataForm::ChosenIDs() {
    std::vector<Int64> ids;
    if (FInfo->MultiSelect) {
        for (Integer row = 0; row < FGrid->RowCount(); ++row)
            if (FCheckColumn->ReadRowValue<bool>(row)) ids.push_back(FGrid->Columns()->GetRowsTag(row));
    } else if (FGrid->RowCount() > 0 && FGrid->CurRow() >= 0) {
        ids.push_back(FGrid->Columns()->GetRowsTag(FGrid->CurRow()));
    }
    return ids;
}

TvqeIDNames TvqeSelectDataForm::ChosenList() {
    if (FInfo->MultiSelect) return FList;
    if (FGrid->RowCount() == 0 || FGrid->CurRow() < 0) return {};
    const Integer row = FGrid->CurRow();
    return {{FGrid->Columns()->GetRowsTag(row), FNameColumn->ReadRowValue<std::string>(row)}};
}

void TvqeSelectDataForm::DoBuildLinks() {
    TvqeForm::DoBuildLinks();
    // Runs over FList, so in a single choice the links stand for the ids the request came with,
    // not for the current row.
    for (const TvqeIDName& item : FList)
        RegisterToolLink(item.Name + "{$t-}", TLinkClick(), item.ID);
}

bool TvqeSelectDataForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    // Plain Up and Down go to the grid, so the user can move through the rows while typing in the
    // filter. Setting Key to 0 marks the key as used.
    if ((Key == tkKeys::VkUp || Key == tkKeys::VkDown) && Shift.Empty()) {
        FGrid->KeyDown(Key, Shift);
        Key = 0;
        return true;
    }
    return TvqeForm::PreviewKeyDown(Key, Shift);
}

namespace {

// The callers still read the choice from the form after ShowModal returns, so the form must
// outlive the modal loop.
TvqeSelectDataForm* OpenSelectData(const TvqeSelectDataInfo& vInfo) {
    auto* form = TprmForm::CreateModal<TvqeSelectDataForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->InitInfo(vInfo);
    return form;
}

} // namespace

std::vector<Int64> DoSelectData(const TvqeSelectDataInfo& vInfo) {
    TvqeSelectDataForm* form = OpenSelectData(vInfo);
    if (form->ShowModal() != mrOk) return {};
    return form->ChosenIDs();
}

Int64 DoSelectID(const TvqeSelectDataInfo& vInfo) {
    const std::vector<Int64> ids = DoSelectData(vInfo);
    if (!ids.empty()) return ids.front();
    // With UseNone an id of 0 means the "none" row was picked, so no choice has to be -1; without
    // it 0 is free to mean that.
    return vInfo.UseNone ? -1 : 0;
}

std::unique_ptr<TvqeIDNames> DoSelectList(const TvqeSelectDataInfo& vInfo) {
    TvqeSelectDataForm* form = OpenSelectData(vInfo);
    // A null result means cancelled; OK with nothing checked gives an empty list instead.
    if (form->ShowModal() != mrOk) return nullptr;
    return std::make_unique<TvqeIDNames>(form->ChosenList());
}

// ---- the multi-select edits open this dialog in list mode ----

namespace {

// Its constructor runs at static initialization and sets the hook, so vqeDBCtrls can open this
// dialog through a function it holds.
const struct TSelectListEntryRegistrar {
    TSelectListEntryRegistrar() {
        vqeDBCtrls::SelectListEntry() = [](const TvqeSelectDataInfo& vInfo,
                                           std::vector<vqeDBCtrls::TSelectedItem>& vItems) {
            const std::unique_ptr<TvqeIDNames> chosen = DoSelectList(vInfo);
            // On cancel the caller's items are left as they were; they are replaced only after OK.
            if (chosen == nullptr) return false;
            vItems.clear();
            for (const TvqeIDName& item : *chosen)
                vItems.push_back({item.ID, item.Name});
            return true;
        };
    }
    ~TSelectListEntryRegistrar() { vqeDBCtrls::SelectListEntry() = nullptr; }
} sSelectListEntryRegistrar;

} // namespace
