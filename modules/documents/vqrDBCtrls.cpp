// The documents module's form, grid and look-up layer: the stage of a
// document-kind form, the attachment links, the look-up edits and their
// columns, the extensions box and the document types list.

#include "modules/documents/vqrDBCtrls.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeMuniments.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmUtilsFiles.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include <vector>

using prmLangs::_;

namespace vqrDBCtrls {

// The static inside the function is built at the first call, so another unit may set the entry
// during start-up whatever the order of initialisation. The reference lets the caller assign it;
// until then it is empty.
TEditAttachmentsProc& EditAttachmentsEntry() {
    static TEditAttachmentsProc entry;
    return entry;
}

} // namespace vqrDBCtrls

namespace {

// With no entry set the call does nothing and answers false, so the forms below work without the
// attachments editor being present.
bool EditDocAttachments(const std::string& vGuid, Int64 vRefID, Int64 vRefNumber, Integer vRefMuniment,
                        const std::string& vRefName, const std::shared_ptr<IMiscParams>& vParams) {
    const vqrDBCtrls::TEditAttachmentsProc& entry = vqrDBCtrls::EditAttachmentsEntry();
    return entry ? entry(vGuid, vRefID, vRefNumber, vRefMuniment, vRefName, vParams) : false;
}

// The text of a nullable text column of the current row; "" when the
// statement has no such column.
std::string DocRowText(TkvcSQLCommand& vCommand, const char* vName) {
    TkvcField* field = vCommand.Fields()->Find(vName);
    return field == nullptr || field->GetIsNull() ? std::string() : kvFields::ReadAsString(field);
}

// A missing column and a null both read as 0, which FStageID uses for a document without a stage.
Int64 DocRowInt64(TkvcSQLCommand& vCommand, const char* vName) {
    TkvcField* field = vCommand.Fields()->Find(vName);
    return field == nullptr || field->GetIsNull() ? 0 : kvFields::ReadAsInt64(field);
}

} // namespace

// ---------------------------------------------------------------- TvqrDBForm

void TvqrDBForm::ExportElmAttachments(TObject* /*Sender*/) {
    if (DBState() != dbsBrowse) return;
    if (TvqeSession* session = ERPSession()) (void)session->ExportElmAttachments(DBInfo().TableName);
}

// Runs only while browsing, so no unsaved edit is open when the record is read again. A cancelled
// dialog or an empty folder ends it without touching the session, and the form goes to its current
// record only after a successful import.
void TvqrDBForm::ImportElmAttachments(TObject* /*Sender*/) {
    if (DBState() != dbsBrowse) return;
    TvqeSession* session = ERPSession();
    if (session == nullptr) return;
    std::string folder;
    if (!prmUtils::SelectFolder(_(vqrDBCtrls::ImportFolderCaption), folder) || folder.empty()) return;
    if (session->ImportElmAttachments(DBInfo().TableName, folder)) GoToID(iwCurrent);
}

// Needs a stored record, as the attachments hang on its id. Elements are named by that id alone,
// with number and kind 0, whereas TvqrMunimentForm passes the journal as the id and its own record
// id as the number.
void TvqrDBForm::ManageElmAttachments(TObject* /*Sender*/) {
    if (DBState() != dbsBrowse || ID() == 0) return;
    const std::string name = DBInfo().NameEdit != nullptr ? DBInfo().NameEdit->Text() : std::string();
    (void)EditDocAttachments("Elements", ID(), 0, 0, name, Params());
}

// ---------------------------------------------------------------- TvqrMunimentForm

std::string TvqrMunimentForm::StageText() const {
    // A stage "Review" with the sign "Signed" reads "Review[Signed]", and without a sign just
    // "Review". Without a stage the sign is not shown either.
    if (FStage.empty()) return {};
    return FStageSign.empty() ? FStage : FStage + "[" + FStageSign + "]";
}

// Both MakeSelectSQL and DoReadCustomData ask this: the stage columns are read under the same
// condition as they are selected.
bool TvqrMunimentForm::HasDocTypes() {
    TvqeMunimentItem* item = MunItem();
    return item != nullptr && item->HasDocTypes();
}

void TvqrMunimentForm::AttachmentsClick(TObject* /*Sender*/) {
    if (Journal() == 0) return;
    (void)EditDocAttachments("Journals", Journal(), ID(), Muniment(), std::string(), Params());
}

TSQLText TvqrMunimentForm::MakeSelectSQL(const TSQLGather& Gather) {
    // The caller's gather is const, so the stage columns and the join go into a copy, which the
    // base then turns into the statement.
    TSQLGather gather = Gather;
    if (HasDocTypes()) {
        const auto column = [&](const std::string& vField) {
            return DBTableName() + "." + gather.DBName(TSQLName(vField));
        };
        // A form without a kind column matches the stages of its own kind.
        const TSQLText kind = FMunimentField.empty() ? prmSQL::SQLNumber(Int64(Muniment())) : column(FMunimentField);
        gather.RegisterField({TSQLName("DstmStageName"), TSQLName("DstmSignName"), TSQLName("DstmID")});
        // Matching needs kind and id together, since documents of two kinds may have the same id.
        // The left join keeps a document that has no stage yet; its stage columns are then null
        // and read as 0 and "".
        gather.RegisterJoin("left join \"viewMunCurrentStages\" on \"DstmMuniment\" = %s and \"DstmRefID\" = %s",
                            {kind, column(DBInfo().IDField)});
    }
    return TvqeMunimentForm::MakeSelectSQL(gather);
}

void TvqrMunimentForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TvqeMunimentForm::DoReadCustomData(vID, Command);
    // Cleared before the test for document types, so a record without a stage never shows the
    // stage of the record read before it.
    FStageID = 0;
    FStage.clear();
    FStageSign.clear();
    if (!HasDocTypes()) return;
    FStageID = DocRowInt64(Command, "DstmID");
    FStage = DocRowText(Command, "DstmStageName");
    FStageSign = DocRowText(Command, "DstmSignName");
}

// ---------------------------------------------------------------- look-up edits

TvqrArcStagesEdit::TvqrArcStagesEdit() {
    SetTableName("ArcStages");
    KeyField = "AcsID";
    NameField = "AcsName";
}

// DocType 0 leaves all stages on offer. With DocType 7 the added condition is "AcsID" in (select
// "DtsStage" from "DctStages" where "DtsType" = 7).
void TvqrArcStagesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqrLookupEdit::DoGatherSQL(vGather);
    if (DocType == 0) return;
    vGather.FilterCustom("%s in (select %s from %s where %s = %d)",
                         {vGather.DBName(TSQLName(KeyField)), vGather.DBName(TSQLName("DtsStage")),
                          vGather.DBName(TSQLName("DctStages")), vGather.DBName(TSQLName("DtsType")), DocType},
                         "and");
}

TvqrAcsSignsEdit::TvqrAcsSignsEdit() {
    SetTableName("AcsSigns");
    KeyField = "AcssID";
    NameField = "AcssName";
}

TvqrDocTemplatesEdit::TvqrDocTemplatesEdit() {
    SetTableName("DocTemplates");
    KeyField = "DcpID";
    NameField = "DcpName";
}

TvqrDocumentsEdit::TvqrDocumentsEdit() {
    SetTableName("Documents");
    KeyField = "DocID";
    NameField = "DocName";
    // The code and parent columns are set for DoUpdateSQL, which searches and ranks by them; a
    // derived edit that changes the table must keep them valid.
    CodeField = "DocCode";
    ParentField = "DocParent";
}

void TvqrDocumentsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqrLookupEdit::DoGatherSQL(vGather);
    // Zero means no restriction for both the kind and the element; when both are set, a document
    // must meet both.
    if (Muniment != 0) vGather.FilterNumber(TSQLName("DocMuniment"), Int64(Muniment), "=", "and");
    if (Element != 0) vGather.FilterNumber(TSQLName("DocElement"), Int64(Element), "=", "and");
    if (const TvqrAgent* agent = vqrAgent()) {
        agent->AppendDocLevels(vGather);
        agent->FilterDepartments(vGather, TSQLName("DocDepartment"));
    }
}

// Builds the whole search statement anew: every typed word must occur somewhere in the document's
// name, code, parent name or descriptor texts, and the order puts the closest matches first.
// Overrides that add conditions must do so after calling this, because the gather is cleared on
// the way.
void TvqrDocumentsEdit::DoUpdateSQL(const std::string& vText, Integer vOffset, Integer vCount, bool vDroopy,
                                    TSQLGather& vGather) {
    TvqrLookupEdit::DoUpdateSQL(vText, vOffset, vCount, vDroopy, vGather);
    // From scratch: the helper's own words condition goes.
    vGather.Clear();
    GatherSQL(vGather);
    const TSQLText key = vGather.DBName(TSQLName(KeyField));
    const TSQLText name = vGather.DBName(TSQLName(NameField));
    const TSQLText code = vGather.DBName(TSQLName(CodeField));
    TSQLText parentName;
    if (FParentIsName) {
        parentName = vGather.DBName(TSQLName(ParentField));
        vGather.RegisterField(TSQLName(ParentField), false, TSQLName("PrntName"));
    } else {
        // The parent is a row of the same table, so its name comes from a second reading of that
        // table under other column names. The left join below keeps documents without a parent.
        vGather.RegisterWithStatement("\"ParentsCTE\" (\"PrntID\", \"PrntName\") as (select %s, %s from %s)",
                                      {key, name, vGather.DBName(TSQLName(TableName()))}, false);
        vGather.RegisterField(TSQLName("PrntName"));
        vGather.RegisterJoin("left join \"ParentsCTE\" on \"PrntID\" = %s", {vGather.DBName(TSQLName(ParentField))});
        parentName = "\"PrntName\"";
    }
    // Grouping by id gives one row per document, so the join cannot multiply the results, and
    // words found in different descriptors of one document still count together.
    vGather.RegisterWithStatement("\"DocDSCCTE\" as (select \"DscdID\" as \"DcdID\", string_agg(\"DscdText\", ' ') as "
                                  "\"DcdValue\" from \"viewDscData\" where \"DscdGuid\" = 'Documents' group by "
                                  "\"DscdID\")",
                                  false);
    vGather.RegisterJoin("left join \"DocDSCCTE\" on \"DcdID\" = %s", {key});

    const std::vector<std::string> words = prmDBSQLHelper::SplitWords(vText);
    const TSQLText escape = prmDBSQLHelper::EscapeClause(vGather);
    // concat_ws skips nulls; plain concatenation would turn the whole text null, and the document
    // unfindable, as soon as the code or the parent name is missing.
    const TSQLText texts = "concat_ws(' ', " + name + ", " + code + ", " + parentName + ", \"DcdValue\")";
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        const TSQLText word = TSQLText::Trusted("?DocWord" + n);
        const TSQLText starts = TSQLText::Trusted("?DocStarts" + n);
        const TSQLText holds = TSQLText::Trusted("?DocHolds" + n);
        // The words reach the statement only as bound values, three per word: the second word uses
        // DocWord2, DocStarts2 and DocHolds2. EscapeLike makes a typed "%" or "_" stand for
        // itself; DocWord is compared with "=" and so stays unescaped.
        DBSQLHelper().AddParam("DocWord" + n, words[i]);
        DBSQLHelper().AddParam("DocStarts" + n, prmDBSQLHelper::EscapeLike(words[i]) + "%");
        DBSQLHelper().AddParam("DocHolds" + n, "%" + prmDBSQLHelper::EscapeLike(words[i]) + "%");
        // One condition per word, joined by "and": for "contract 12" the name may hold "contract"
        // and the code "12", in either order.
        vGather.FilterCustom("fnlower(%s) like fnlower(%s)%s", {texts, holds, escape}, "and");
        // Descending, so true comes first; a missing code is no match.
        const auto orderFirst = [&vGather](const TSQLText& vTest) {
            vGather.RegisterOrder("coalesce(%s, false)", {vTest}, true);
        };
        // Six sort keys per word, from exact to loose, with the name before the code at each step.
        // For "12" a document coded "12" comes before one named "12 plans", and that before one
        // named "plan 12". All keys of the first word outrank those of the second.
        orderFirst(name + " = " + word);
        orderFirst(code + " = " + word);
        orderFirst("fnlower(" + name + ") like fnlower(" + starts + ")" + escape);
        orderFirst("fnlower(" + code + ") like fnlower(" + starts + ")" + escape);
        orderFirst("fnlower(" + name + ") like fnlower(" + holds + ")" + escape);
        orderFirst("fnlower(" + code + ") like fnlower(" + holds + ")" + escape);
    }
    // The helper appends its order by name after a browse page only.
    if (vDroopy) vGather.RegisterOrder(TSQLName(NameField), false);
}

void TvqrDocumentsEdit::DoDataChanged(Integer vData) {
    TvqrLookupEdit::DoDataChanged(vData);
    // The 64-bit id, not the 32 bits of the notification.
    if (const TvqrAgent* agent = vqrAgent()) agent->ShowInfo(Data());
}

TvqrFindDocumentsEdit::TvqrFindDocumentsEdit() {
    SetTableName("viewDocuments");
    ParentField = "DocParentName";
    // The view already delivers the parent's name as a column, so DoUpdateSQL takes it directly
    // and needs neither "ParentsCTE" nor its join.
    FParentIsName = true;
}

// Keeps the stored tree free of cycles: a document may not be placed under itself or its
// descendants. If 5 holds 8 and 8 holds 9, editing 5 removes 5, 8 and 9 from the choice. A
// document with id 0 has no subtree yet, and while data is being read the condition stays off.
void TvqrDocParentEdit::ExcludeSubtree(TSQLGather& vGather) const {
    if (ReadingData() || Document == 0) return;
    // "union" also ends on a cycle the stored tree might already hold.
    vGather.FilterCustom("%s not in (with recursive \"DocTree\"(\"ID\") as (select \"DocID\" from \"Documents\" "
                         "where \"DocID\" = %d union select d.\"DocID\" from \"Documents\" d join \"DocTree\" t on "
                         "d.\"DocParent\" = t.\"ID\") select \"ID\" from \"DocTree\")",
                         {vGather.DBName(TSQLName(KeyField)), Document}, "and");
}

void TvqrDocParentEdit::DoUpdateSQL(const std::string& vText, Integer vOffset, Integer vCount, bool vDroopy,
                                    TSQLGather& vGather) {
    TvqrDocumentsEdit::DoUpdateSQL(vText, vOffset, vCount, vDroopy, vGather);
    // Must follow the base call, which clears the gather and would drop the condition if it were
    // added earlier.
    ExcludeSubtree(vGather);
}

// The find path has its own statement and needs the same condition, or a descendant left out of
// the list could still be found here.
void TvqrDocParentEdit::DoUpdateFindSQL(const std::string& vField, TSQLGather& vGather) {
    TvqrDocumentsEdit::DoUpdateFindSQL(vField, vGather);
    ExcludeSubtree(vGather);
}

TvqrArchivesEdit::TvqrArchivesEdit() {
    SetTableName("Muniments");
    KeyField = "MunID";
    NameField = "MunName";
}

void TvqrArchivesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqrLookupEdit::DoGatherSQL(vGather);
    vGather.FilterStr(TSQLName("MunGuid"), "Archives");
    if (TvqeSession* session = vqeSession()) session->FilterUserMuniments(TSQLName("MunID"), vGather, true);
    // A null flag counts as not internal, so such a kind stays in the list; without coalesce the
    // condition would be null and drop it.
    if (!FShowInternals) vGather.FilterCustom("not coalesce(%s, false)", {vGather.DBName(TSQLName("MunIsInternal"))});
}

// ---------------------------------------------------------------- TvqrActionGuidxxCol

void TvqrActionGuidxxCol::SetDocType(Integer Value) {
    // An unchanged type costs neither a look-up nor a rebuild of the items.
    if (Value == FDocType) return;
    FDocType = Value;
    TvqeSession* session = vqeSession();
    // The type's guid must be known before CreateRuntimeItems, because DoCreateRuntimeItems
    // compares every action with it.
    FDctGuid = session != nullptr ? session->LookupText("DocTypes", "ElmID", "DctGuid", Value) : std::string();
    CreateRuntimeItems();
}

void TvqrActionGuidxxCol::DoCreateRuntimeItems() {
    TprmDBListEditColumn::DoCreateRuntimeItems();
    const TDocActions& actions = DocActions();
    for (Integer i = 0; i < actions.Count(); ++i) {
        // The number handed to an item is the action's place among all registered actions, not in
        // this list: if only actions 0 and 3 fit the type, the items get 0 and 3. The item also
        // holds the action's pointer, so the registry must outlive it.
        TDocAction* action = actions.Items(i);
        if (action->DocTypeGuid() == FDctGuid) Items().Add(action->Caption(), action->Guid(), i, action);
    }
}

// ---------------------------------------------------------------- TDBDocExtension

void TDBDocExtension::ReadData(Int64 /*vID*/, TkvcSQLCommand* /*vCmd*/, TkvcField* vField) {
    // A missing field or a null empties the list, so nothing stays from the record before. The
    // form is not put into editing by this.
    SetAsString(vField != nullptr && !vField->GetIsNull() ? kvFields::ReadAsString(vField) : std::string());
}

void TDBDocExtension::WriteData(Int64 /*vID*/, TkvcSQLCommand* /*vCmd*/, TkvcParam* vParam,
                                TkvcSQLTransaction* /*vTransaction*/) {
    if (vParam != nullptr) kvFields::WriteAsString(vParam, AsString());
}

void TDBDocExtension::ClearData() {
    const prmGrids::TUpdateScope update(*this);
    Items()->Clear();
}

TprmDBForm* TDBDocExtension::ParentDBForm() {
    // Kept after the first success; while no form is found, the search is repeated at the next
    // call. The control must therefore not move to another form later.
    if (FParentDBForm == nullptr) FParentDBForm = prmDBCtrls::DBFormOf(this);
    return FParentDBForm;
}

// Reached from the menu handlers only. It sets the form to editing, so that a changed list counts
// as a change of the record and WriteData gets to store it.
void TDBDocExtension::DoExtChanged() {
    TDocExtension::DoExtChanged();
    if (TprmDBForm* form = ParentDBForm()) form->Edit();
}

// ---------------------------------------------------------------- TvqrDocTypesListBox

void TvqrDocTypesListBox::Created() {
    TprmListBox::Created();
    Columns().Add("Type", 80);
    Columns().Add("Name", 120);
}

void TvqrDocTypesListBox::SetFindText(const std::string& Value) {
    if (Value == FFindText) return;
    FFindText = Value;
    Reload();
}

// The list is emptied before the transaction is asked for, so without one it stays empty and the
// selection code at the end is not reached. An error in the statement is not caught here and goes
// to the caller, while the update scope still ends.
void TvqrDocTypesListBox::Reload() {
    {
        const prmGrids::TUpdateScope update(*this);
        Items()->Clear();
        TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
        if (transaction == nullptr) return;
        TSQLGather gather(TSQLName("DocTypes"));
        gather.RegisterField({TSQLName("ElmID"), TSQLName("ElmName"), TSQLName("DctGuid")});
        const std::string pattern = "%" + prmDBSQLHelper::EscapeLike(FFindText) + "%";
        if (!FFindText.empty())
            gather.FilterCustom("%s like ?Find%s",
                                {gather.DBName(TSQLName("ElmName")), prmDBSQLHelper::EscapeClause(gather)}, "and");
        gather.RegisterOrder({TSQLName("DctGuid"), TSQLName("ElmName")}, false);
        const std::string sql = gather.MakeSelectSQL().str();
        prmDBSQLHelper::Reading(*transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
            // The parameter exists only when the condition was added, so binding it depends on the
            // same test of the text.
            if (!FFindText.empty()) kvFields::WriteAsString(command->Param("Find"), pattern);
            for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
                const std::string typeName = kvFields::ReadAsString(command->Field("ElmName"));
                // The ";" divides the text between the two columns, "Type" and "Name". The kind of
                // type is translated for display, while the plain name and the id are stored with
                // the item for the code that uses the selection.
                const std::string text = "[ " + _(kvFields::ReadAsString(command->Field("DctGuid"))) + " ];" + typeName;
                Items()->Add(text, typeName, kvFields::ReadAsInt64(command->Field("ElmID")));
            }
        });
    }
    SetItemIndex(0);
    // Announced explicitly with -1 as the old index: the index may have been 0 before the reload
    // too, yet the first item can now be a different type.
    ItemIndexChanged(-1, 0);
}
