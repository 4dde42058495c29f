// The core's lists from registries and tables: the table, JSON and models
// grids, the kind and document-type look-ups, the pick-list edits, the
// plug-ins, report-design and printers boxes.

#include "core/screens/vqeDBCtrls.h"

#include "core/model/vqeClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrPrinters.h"

#include "base/commons/kvFields.h"

#include <QLineEdit>

using prmLangs::_;

// ---------------------------------------------------------------- TvqeTableGrid

void TvqeTableGrid::InitDBInfo() {
    // DoInitDBInfo runs between the inherited set-up and ReadGrid, so whatever it settles is in
    // place when the rows are first read; moving ReadGrid up would read without it.
    TvqPGTableGrid::InitDBInfo();
    DoInitDBInfo();
    ReadGrid();
}

void TvqeTableGrid::DoAcceptDBAction(TprmDBAction vAction, bool& vAccept) {
    TvqPGTableGrid::DoAcceptDBAction(vAction, vAccept);
    TprmForm* form = ParentForm();
    TSeedItem* seed = form != nullptr ? form->GetSeedItem() : nullptr;
    TvqeSession* session = vqeSession();
    if (seed == nullptr) return;
    // For insert, edit and delete the session's right on the form's seed replaces the inherited
    // answer, and a missing session counts as a refusal. Other actions leave privilege null and
    // keep the inherited answer, as does a grid whose form has no seed.
    const char* privilege = vAction == pdaNew ? "Insert" : vAction == pdaEdit ? "Update" : vAction == pdaDelete ? "Delete" : nullptr;
    if (privilege != nullptr) vAccept = session != nullptr && session->IsAllow(seed, privilege);
}

// ---------------------------------------------------------------- TvqeModelsGrid

void TvqeModelsGrid::CreateColumns() {
    TvqeGrid::CreateColumns();
    FCheckedCol = TprmCustomColumn::AutoCreate<TprmSelectColumn>(this, "Checked", "تحديد", 60, "");
    FGuidCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "MdlGuid", "العنوان", 160, "");
    FElementCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "MdlElement", "العنصر", 160, "");
    FDepartmentCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "MdlDepartment", "القسم", 160, "");
    FNameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "MdlName", "الاسم", 360, "");
    FInactiveCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(this, "MdlInactive", "غير فعال", 60, "");
    // The check column is left out of this list because CheckedTags reads the user's marks from
    // it; the other columns only show what ReadData put there.
    SetColsReadOnly({FGuidCol, FElementCol, FDepartmentCol, FNameCol, FInactiveCol}, true);
}

void TvqeModelsGrid::SetFilterGuid(const std::string& Value) {
    // Setting the value already held costs no query. An empty value means no filter on the kind,
    // and the caption then shows the word for all.
    if (Value == FFilterGuid) return;
    FFilterGuid = Value;
    SetCaption(_(Value.empty() ? std::string("الكل") : Value));
    ReadData();
}

void TvqeModelsGrid::SetFilterName(const std::string& Value) {
    if (Value == FFilterName) return;
    FFilterName = Value;
    ReadData();
}

// Returns the model ids of the marked rows in grid order, taken from the row tags that ReadData
// stores. A row with no cell in the check column counts as unmarked.
std::vector<Int64> TvqeModelsGrid::CheckedTags() {
    std::vector<Int64> tags;
    for (Integer row = 0; row < RowCount(); ++row)
        if (TprmGridCell* cell = FCheckedCol->GetCells(row); cell != nullptr && cell->GetAsBoolean())
            tags.push_back(Columns()->GetRowsTag(row));
    return tags;
}

void TvqeModelsGrid::ReadData() {
    const prmGrids::TUpdateScope update(*this);
    // Cleared before the session is tested, so without a session or transaction the grid ends up
    // empty and does not keep old rows.
    Clear();
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (session == nullptr || transaction == nullptr) return;
    // The department's name comes joined: an array indexed by id would take
    // one entry per possible id, and ids reach the 32-bit edge.
    TSQLGather gather(TSQLName("Models"));
    gather.RegisterField({TSQLName("MdlID"), TSQLName("MdlGuid"), TSQLName("MdlName"), TSQLName("MdlInactive")});
    gather.RegisterField(TSQLName("elm.\"ElmName\""), false, TSQLName("ElmName"));
    gather.RegisterField(TSQLName("dpt.\"ElmName\""), false, TSQLName("DptName"));
    // Left joins keep a model whose element or department is null or has no matching row. Both
    // joined tables use the column names ElmID and ElmName, hence the aliases elm and dpt here and
    // the result name DptName above.
    gather.RegisterJoin("left join \"Elements\" elm on elm.\"ElmID\" = \"MdlElement\"");
    gather.RegisterJoin("left join \"Departments\" dpt on dpt.\"ElmID\" = \"MdlDepartment\"");
    // Each value is added in the same branch as the condition that names it, so the statement has
    // a parameter for every placeholder in its text and no spare ones.
    std::vector<std::pair<std::string, std::string>> params;
    if (!FFilterGuid.empty()) {
        gather.FilterCustom("\"MdlGuid\" = ?Guid", "and");
        params.emplace_back("Guid", FFilterGuid);
    }
    if (!FFilterName.empty()) {
        // ReadData adds no wildcards of its own: "Sale" matches that exact name, while "Sale%"
        // matches the names that begin with it. The caller of SetFilterName decides.
        gather.FilterCustom("\"MdlName\" like ?Name", "and");
        params.emplace_back("Name", FFilterName);
    }
    gather.RegisterOrder(TSQLName("MdlID"));
    // The gather must get its department restriction before MakeSelectSQL builds the text below; a
    // condition added afterwards would not reach the statement.
    session->FilterDepartments(gather, TSQLName("MdlDepartment"));
    const TprmLookupStatement statement{gather.MakeSelectSQL(), params};
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(*transaction);
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
            const TvqeModelClass* kind = vqeModels().Find(kvFields::ReadAsString(command->Field("MdlGuid")));
            if (kind == nullptr) continue; // a kind no module registered
            // Taken after the skip above and before the first forced cell adds the row, so skipped
            // records leave no gaps: with three rows shown, the next known model lands at index 3.
            const Integer index = RowCount();
            FCheckedCol->GetForceCells(index)->SetAsBoolean(false);
            FGuidCol->GetForceCells(index)->SetAsString(kind->Title());
            FElementCol->GetForceCells(index)->SetAsString(kvFields::ReadAsString(command->Field("ElmName")));
            FNameCol->GetForceCells(index)->SetAsString(kvFields::ReadAsString(command->Field("MdlName")));
            FDepartmentCol->GetForceCells(index)->SetAsString(kvFields::ReadAsString(command->Field("DptName")));
            FInactiveCol->GetForceCells(index)->SetAsBoolean(kvFields::ReadAsBoolean(command->Field("MdlInactive")));
            // The tag ties the row to its record. Deleting, editing and changing the department
            // all find the model through it, not through the row's position.
            Columns()->GetForceRows(index)->SetTag(kvFields::ReadAsInt64(command->Field("MdlID")));
        }
    });
}

namespace {

// vWork in one level of the session's transaction: committed, or rolled back and raised.
void InTransaction(const std::function<void(TkvcSQLTransaction&)>& vWork) {
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    // Without a transaction vWork is not run and nothing is raised; the callers here then go on to
    // ReadData, which empties the grid in the same case.
    if (transaction == nullptr) return;
    transaction->Start();
    try {
        vWork(*transaction);
    } catch (...) {
        // The work may fail after the transaction has already ended, when there is nothing left to
        // roll back. The rethrow then passes on the original error.
        if (transaction->Active()) transaction->Rollback();
        throw;
    }
    transaction->Commit();
}

} // namespace

// The marks are collected first because ReadData unticks each row. All deletes share one
// transaction, so a failure on the third of five ids also undoes the first two, and the exception
// skips the reload. With nothing marked no delete is executed, but the grid is still read again.
void TvqeModelsGrid::DeleteSelected() {
    const std::vector<Int64> tags = CheckedTags();
    const prmGrids::TUpdateScope update(*this);
    InTransaction([&](TkvcSQLTransaction& vTransaction) {
        std::unique_ptr<TkvcSQLCommand> command =
            vTransaction.CreateCommand("delete from \"Models\" where \"MdlID\" = ?ID");
        // Prepared once; the loop then changes only the ID parameter for each execution.
        command->Prepare();
        for (const Int64 tag : tags) {
            kvFields::WriteAsInt64(command->Param("ID"), tag);
            (void)command->Execute(false);
        }
    });
    ReadData();
}

void TvqeModelsGrid::SetDepartment(Integer vDepartment) {
    const std::vector<Int64> tags = CheckedTags();
    if (tags.empty()) return;
    InTransaction([&](TkvcSQLTransaction& vTransaction) {
        std::unique_ptr<TkvcSQLCommand> command =
            vTransaction.CreateCommand("update \"Models\" set \"MdlDepartment\" = ?Dep where \"MdlID\" = ?ID");
        command->Prepare();
        for (const Int64 tag : tags) {
            // Department 0 stands for none and is stored as null. The parameter is set again on
            // each pass, together with the id.
            if (vDepartment == 0)
                command->Param("Dep")->Clear();
            else
                kvFields::WriteAsInteger(command->Param("Dep"), vDepartment);
            kvFields::WriteAsInt64(command->Param("ID"), tag);
            (void)command->Execute(false);
        }
    });
    ReadData();
}

void TvqeModelsGrid::EditDepartment() {
    // Checked here as well as in SetDepartment, so that the user is not asked for a department
    // that would be applied to nothing.
    if (CheckedTags().empty()) return;
    const TprmLookupEditClass departments = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TvqeDepartmentsEdit>()); };
    const Int64 chosen = vqDBCtrls::GetEditData(departments, dynamic_cast<TvqDBForm*>(ParentForm()), lchChilds);
    // A result of 0 is taken as no choice, so this path never clears a department; that takes a
    // direct call of SetDepartment with 0.
    if (chosen != 0) SetDepartment(Integer(chosen));
}

// Works on the current row and ignores the check marks. The grid is read again only when Edit
// reports true, so otherwise the marks stay as they were.
void TvqeModelsGrid::EditSelected() {
    const Int64 id = CurTag();
    if (id == 0) return;
    TprmForm* form = ParentForm();
    if (vqeModels().Edit(Integer(id), form != nullptr ? form->Params() : prmClasses::MakeParams())) ReadData();
}

// ---------------------------------------------------------------- kinds and document types

void TvqeMunDocTypesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeMunimentsEdit::DoGatherSQL(vGather);
    // The restriction is left off while ReadingData holds, so a value outside the permitted kinds
    // can still be read.
    if (ReadingData()) return;
    TvqeSession* session = vqeSession();
    std::vector<std::string> ids;
    if (session != nullptr)
        if (std::unique_ptr<TprmIntegerList> kinds = session->Muniments().EnumUseDocTypes())
            for (Integer i = 0; i < kinds->Count(); ++i)
                ids.push_back(std::to_string((*kinds)[i]));
    // An empty array matches no row, so without a session or any usable kind the list offers
    // nothing, where leaving the condition out would offer everything. With ids 3 and 7 only the
    // rows whose MunID is 3 or 7 remain.
    const std::string array = ids.empty() ? std::string("{}") : vqeDBCtrls::ArrayText(ids);
    vGather.FilterCustom("%s = any(%s::integer[])", {vGather.DBName(TSQLName("MunID")), prmSQL::SQLStr(array)});
}

TvqrDocTypesEdit::TvqrDocTypesEdit() {
    SetTableName("DocTypes");
    KeyField = "ElmID";
    NameField = "ElmName";
}

void TvqrDocTypesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    // An empty FilterGuid leaves document types of every kind in the list; the department
    // restriction below applies in both cases.
    if (!FilterGuid.empty()) vGather.FilterStr(TSQLName("DctGuid"), FilterGuid);
    if (TvqeSession* session = vqeSession()) session->FilterDepartments(vGather, TSQLName("ElmDepartment"));
}

// ---------------------------------------------------------------- pick lists

void TDocActions1Edit::DoCreateRuntimeItems() {
    TvqeListEdit::DoCreateRuntimeItems();
    // Drops whatever the inherited call left, so the list mirrors DocActions(): the number passed
    // with each item is the action's position there.
    Items()->Clear();
    const TDocActions& actions = DocActions();
    for (Integer i = 0; i < actions.Count(); ++i) {
        TDocAction* action = actions.Items(i);
        Items()->Add(action->Caption(), action->Guid(), i, action);
    }
}

namespace vqeDBCtrls {
TEditFilterIDsProc& EditFilterIDsEntry() {
    // Created on the first call, so another unit may assign the entry during start-up whatever the
    // order of initialisation. It stays empty until someone does, which is why DoButtonClick tests
    // it before calling.
    static TEditFilterIDsProc entry;
    return entry;
}
} // namespace vqeDBCtrls

TvqeMunGroupsEdit::TvqeMunGroupsEdit() {
    SetButtonStyle(ebsEllipsis);
}

void TvqeMunGroupsEdit::DoCreateRuntimeItems() {
    TprmListEdit::DoCreateRuntimeItems();
    Items()->Clear(); // a list edit's rebuild does not clear by itself
    TvqeSession* session = vqeSession();
    if (session == nullptr) return;
    std::unique_ptr<TStringList> names = session->EnumRegistry("FilterIDs_Muniments", session->UserID());
    if (!names) return;
    for (Integer i = 0; i < names->Count(); ++i) {
        const std::string name = names->Strings(i);
        // The empty test has to come first, since front() on an empty string is undefined. Names
        // that start with an underscore are kept out of the list.
        if (!name.empty() && name.front() != '_') Items()->Add(name, name);
    }
}

void TvqeMunGroupsEdit::DoButtonClick() {
    if (!ReadOnly()) return;
    const vqeDBCtrls::TEditFilterIDsProc& entry = vqeDBCtrls::EditFilterIDsEntry();
    std::string group;
    if (!entry || !entry("Muniments", "MunID", "MunName", group)) return;
    // The editor may have added or renamed groups, so the items are rebuilt before the returned
    // name is looked up. A name that is not among them leaves the text and data untouched.
    CreateRuntimeItems();
    const Integer index = Items()->IndexOfText(group);
    if (index < 0) return;
    SetText(group);
    // One more than the position, so the first group gives 1 and stays distinct from 0.
    SetData(index + 1);
}

TvqeFilterEdit::TvqeFilterEdit() {
    SetBorderColor(TColor(6333684));
    SetAlignment(eaCenter);
    SetLabelStyle(elsNone);
}

void TvqeFilterEdit::Loaded() {
    TprmEdit::Loaded();
    // The placeholder is a run-time matter: in the designer it is not set, and below it is set
    // only when the widget really is a line edit.
    if (ComponentState().Contains(csDesigning)) return;
    if (auto* line = qobject_cast<QLineEdit*>(Widget())) line->setPlaceholderText(QString::fromStdString(_("msgFilter")));
}

// ---------------------------------------------------------------- boxes

void TvqePluginsBox::SetSupports(const std::string& Value) {
    FSupports = Value;
    // The items depend on FSupports, so they are rebuilt on each call, even for an unchanged
    // value.
    CreateRuntimeItems();
}

void TvqePluginsBox::DoCreateRuntimeItems() {
    TvqeDBComboBox::DoCreateRuntimeItems();
    // The blank entry comes first, so the user can go back to no plug-in.
    Items()->Add("", "");
    for (TvqePlugin* plugin : vqePlugins().EnumSupports(FSupports))
        Items()->Add(plugin->Title(), plugin->Guid(), 0, plugin);
}

void TvqeMunRepExtBox::SetMunItem(TCustomMunimentItem* Value) {
    // Compared by pointer: handing in the same item again does not rebuild the list, even if its
    // designs have changed since.
    if (Value == FMunItem) return;
    FMunItem = Value;
    CreateRuntimeItems();
}

void TvqeMunRepExtBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    if (FMunItem == nullptr) return;
    std::unique_ptr<TStringList> reports = FMunItem->EnumReports();
    if (!reports || reports->Count() == 0) return; // no designs: no items at all
    Items()->Add("", "");
    for (Integer i = 0; i < reports->Count(); ++i)
        Items()->Add(reports->Strings(i), reports->Strings(i));
}

void TvqePrintersBox::DoCreateRuntimeItems() {
    TprmDBNameComboBox::DoCreateRuntimeItems();
    Items()->Add("", "");
    // The printers are listed when the items are built; one added later shows up only after
    // another rebuild.
    TStrings& printers = pmrPrinters::pmrPrinter().Printers();
    for (Integer i = 0; i < printers.Count(); ++i)
        Items()->Add(printers[i], printers[i]);
}
