// The model picker.

#include "core/screens/vqeSelectModel.h"

#include "core/screens/vqeDialogControls.h"

#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

// The kinds of a "g1,g2" list, trimmed and empty ones left out, joined by
// "," again: what the statement splits.
std::string GuidsParam(std::string vGuids) {
    // Commas become spaces so that SplitWords does the trimming and drops empty parts: " g1 , ,g2"
    // gives "g1,g2".
    std::replace(vGuids.begin(), vGuids.end(), ',', ' ');
    std::string joined;
    for (const std::string& guid : prmDBSQLHelper::SplitWords(vGuids))
        joined += (joined.empty() ? "" : ",") + guid;
    return joined;
}

} // namespace

// ModelsGrid is a reference to the grid ModelsGridOwned holds, so the owner must stay declared,
// and thus initialized, before it.
TSelectModelForm::TSelectModelForm() : ModelsGridOwned(rtl::New<TvqBrowseGrid>()), ModelsGrid(*ModelsGridOwned) {
    vqeDialogControls::Frame(*this, "SelectModelForm", vqeSelectModel::Caption, 420, 460, false);
    SetKeyPreview(true);

    ClientPanel.SetName("ClientPanel");
    ClientPanel.SetBevelOuter(bvNone);
    ClientPanel.SetParent(this);
    ClientPanel.SetAlign(alClient);

    FindEdit.SetName("FindEdit");
    FindEdit.SetParent(&ClientPanel);
    FindEdit.SetLabelStyle(elsLabel);
    FindEdit.SetLabelWidth(60);
    FindEdit.SetLabelText("بحث");
    FindEdit.SetBounds(0, 0, 420, 26);
    FindEdit.SetAlign(alTop);
    FindEdit.SetTabOrder(0);
    // Each change of the text runs the query again, also when code sets the text, which
    // DoSelectModel relies on.
    FindEdit.OnChange = [this] { LoadData(); };

    ModelsGrid.Dress(*this, 21);
    ModelsGrid.SetParent(&ClientPanel);
    ModelsGrid.SetName("ModelsGrid");
    ModelsGrid.SetCaption("العناصر");
    ModelsGrid.SetAlign(alClient);
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&ModelsGrid, "NameCol", prmLangs::_("Name"), 160, "");
    DateCol = TprmCustomColumn::AutoCreate<TprmDateColumn>(&ModelsGrid, "DateCol", prmLangs::_("Date"), 80, "");
    ElementCol =
        TprmCustomColumn::AutoCreate<TprmStringColumn>(&ModelsGrid, "ElementCol", prmLangs::_("Element"), 200, "");
    for (TControl* control : std::initializer_list<TControl*>{&ClientPanel, &FindEdit, &ModelsGrid})
        control->SetBiDiMode(BiDiMode());
}

// The handlers are cleared first, because the one on the find edit captures this. Then the
// controls, which are members or owned by one, leave their parents before they are destroyed, the
// panel's children ahead of the panel.
TSelectModelForm::~TSelectModelForm() {
    BeforeDestruction();
    FindEdit.OnChange = nullptr;
    ModelsGrid.OnDblClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&FindEdit, &ModelsGrid, &ClientPanel})
        control->SetParent(nullptr);
}

Int64 TSelectModelForm::CurrentModel() const {
    return ModelsGrid.CurrentTag();
}

// Clears the grid before looking for a transaction, so without a session the list is empty rather
// than stale.
void TSelectModelForm::LoadData() {
    const prmGrids::TUpdateScope update(ModelsGrid);
    ModelsGrid.Clear();
    // With no row active, the first ActivateNextRow below lands on row 0.
    ModelsGrid.SetActiveRow(-1);
    TvqeSession* session = GetSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    if (transaction == nullptr) return;
    TSQLGather gather(TSQLName("Models"));
    gather.RegisterField({TSQLName("MdlID"), TSQLName("MdlName"), TSQLName("MdlDate")});
    gather.RegisterField(TSQLName("elm.\"ElmName\""), false, TSQLName("ElmName"));
    // A left join, so a model without an element is still listed, with an empty element name.
    gather.RegisterJoin("left join \"Elements\" elm on elm.\"ElmID\" = \"MdlElement\"");
    std::vector<std::pair<std::string, std::string>> params;
    // The kinds travel as one text that the statement splits at the commas, so any number of them
    // needs a single parameter. With no kinds the array is empty and no model matches.
    gather.FilterCustom("\"MdlGuid\" = any(string_to_array(?Guids, ','))", "and");
    params.emplace_back("Guids", GuidsParam(Guids));
    // A null flag counts as not inactive, so such a model is listed.
    gather.FilterCustom("not coalesce(\"MdlInactive\", false)", "and");
    // Each typed word, literally, in the model's or the element's name.
    const std::vector<std::string> words = prmDBSQLHelper::SplitWords(FindEdit.Text());
    // Every word adds a condition of its own, so all must occur, in any order and in either name:
    // "ab cd" binds Word1 to "ab" and Word2 to "cd".
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string name = "Word" + std::to_string(i + 1);
        // concat_ws skips nulls, so a model without an element is still found by its own name. In
        // this format text %% stands for one percent sign, and the two %s take the parameter and
        // the escape clause, which belongs with the EscapeLike call below.
        gather.FilterCustom("concat_ws(' ', \"MdlName\", elm.\"ElmName\") like '%%' || %s || '%%'%s",
                            {TSQLText::Trusted("?" + name), prmDBSQLHelper::EscapeClause(gather)}, "and");
        params.emplace_back(name, prmDBSQLHelper::EscapeLike(words[i]));
    }
    session->FilterDepartments(gather, TSQLName("MdlDepartment"));
    gather.RegisterOrder(TSQLName("MdlID"));
    const TprmLookupStatement statement{gather.MakeSelectSQL(), params};
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(*transaction);
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
            ModelsGrid.ActivateNextRow();
            NameCol->SetAsString(kvFields::ReadAsString(command->Field("MdlName")));
            DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("MdlDate")));
            ElementCol->SetAsString(kvFields::ReadAsString(command->Field("ElmName")));
            // The tag carries the model's id to CurrentModel, which gives the dialog its result.
            ModelsGrid.Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Field("MdlID")));
        }
    });
    // Makes the first match current, so Enter in the find edit can accept it without moving in the
    // grid first.
    if (ModelsGrid.RowCount() > 0) ModelsGrid.SetCurRow(0);
}

bool TSelectModelForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    // The grid gets first say only while the find edit has the focus; keys it does not use go on
    // to the base.
    if (FindEdit.Focused() && ModelsGrid.FormKeyDown(*this, Key, Shift)) return true;
    return TvqeForm::PreviewKeyDown(Key, Shift);
}

namespace vqeSelectModel {

Int64 DoSelectModel(const std::string& vGuids, Integer vElement) {
    auto* form = TprmForm::CreateModal<TSelectModelForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // Must be set before the find text below, since changing that text runs LoadData, which reads
    // Guids.
    form->Guids = vGuids;
    TvqeSession* session = form->GetSession();
    // Without an element or a session the name is empty, and the picker opens on all models of the
    // kinds.
    const std::string name = vElement != 0 && session != nullptr ? session->LookupElmName(vElement) : std::string();
    // A new text loads the rows already.
    if (name.empty() || name == form->FindEdit.Text())
        form->LoadData();
    else
        form->FindEdit.SetText(name);
    form->LoadDefaults(false);
    // OK with no current row also gives 0, so callers cannot tell it from a cancel.
    return form->ShowModal() == mrOk ? form->CurrentModel() : 0;
}

bool DoSelectModel(const std::string& vGuids, Integer vElement, Int64& vID) {
    // vID is overwritten in every case; a cancel leaves 0 in it, not its former value.
    vID = DoSelectModel(vGuids, vElement);
    return vID != 0;
}

} // namespace vqeSelectModel
