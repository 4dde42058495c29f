// The workflow controls of vqrDBCtrls: the documents tree, the workflow
// definition grids, the workflow list and the check-out list.

#include "modules/documents/vqrDBCtrlsWorkflow.h"

#include "modules/documents/vqrClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include <cmath>
#include <set>

namespace {

// The integer of a bag's value; 0 without the bag or the value.
Integer vqrWkfParamInt(const std::shared_ptr<IMiscParams>& vParams, const char* vName) {
    // A missing bag counts as 0, which the actions grid treats as a route without a default stage
    // or descriptor group.
    return vParams != nullptr ? prmClasses::ParamAsInteger(vParams->ItemOfName(vName)) : 0;
}

// A column of vTable.vField named after the field ("col" + field) and
// titled with the Arabic vTitle in the language shown: the grids make their
// columns after the form read its language.
template <class T>
T* vqrWkfColumn(TprmDBGrid& vGrid, const char* vTable, const char* vField, const char* vTitle, Integer vWidth) {
    // The cast is unchecked and holds because the column class passed in is the one of T itself;
    // the two must stay the same type.
    return static_cast<T*>(vGrid.CreateDBColumn(prmGrids::ColumnClassOf<T>(), std::string("col") + vField,
                                                prmLangs::_(vTitle), vWidth, vTable, vField));
}

} // namespace

namespace vqrDBCtrls {

// The period is in days. It is rounded to milliseconds before the whole seconds are taken, so that
// a minute stored as 59.9999999 seconds counts as 60 and not 59. The flag is set only when seconds
// remain beyond whole minutes: 1.5 days give 129600 seconds, remainder 0, flag false; 0.001 days
// give 86 seconds, remainder 26, flag true.
std::string WorkflowPeriodText(double vPeriod) {
    const auto seconds = std::llround(std::fabs(vPeriod) * rtl::SecsPerDay * 1000) / 1000;
    return UniDates::udtPeriodToString(vPeriod, seconds % 60 != 0);
}

// Without a session or a logged-in user the answer is no, and an administrator passes without a
// privilege test. For others the privilege is looked up for the seed of the form that holds the
// control, so the same user may get different answers on different forms.
bool CanUnlockDocuments(TControl* vControl) {
    TvqeSession* session = vqeSession();
    if (session == nullptr) return false;
    const TUserItem* user = session->GetLoginUser();
    if (user == nullptr) return false;
    if (user->IsAdmin) return true;
    TprmForm* form = vControl != nullptr ? dynamic_cast<TprmForm*>(TCustomForm::GetParentForm(vControl)) : nullptr;
    TSeedItem* seed = form != nullptr ? form->GetSeedItem() : nullptr;
    // A control outside a TprmForm, or on a form without a seed, falls back to the privilege asked
    // without a seed.
    return seed != nullptr ? session->IsAllow(seed, std::string(UnlockDocumentsPrivilege))
                           : session->IsAllow(std::string(UnlockDocumentsPrivilege));
}

} // namespace vqrDBCtrls

// ---------------------------------------------------------------- TvqrDocumentsTree

TvqrDocumentsTree::TvqrDocumentsTree() {
    // The key and parent fields named here are the same pair that the recursive query in
    // DoGatherSQL walks, so a change to one must be made in both.
    TableName = "Documents";
    FieldKey = "DocID";
    FieldParent = "DocParent";
    FieldText = "DocName";
    FieldCode = "DocCode";
}

void TvqrDocumentsTree::DoGatherSQL(TSQLGather& vGather) {
    TvqeDBTree::DoGatherSQL(vGather);
    // Asked for here because DoIDNodeCreated reads it from each row; without it the field would be
    // absent from the result.
    vGather.RegisterField(TSQLName("DocExt"));
    // The kind is never dropped: kind 0 lists the documents of no kind.
    vGather.FilterNumber(TSQLName("DocMuniment"), Int64(FMuniment), "=", "and");
    // Unlike the kind, an element of 0 means no restriction.
    if (FElement != 0) vGather.FilterNumber(TSQLName("DocElement"), Int64(FElement), "=", "and");
    // Limits the tree to one document and everything below it. The recursive statement starts at
    // FDocument and keeps adding rows whose parent is already in the set: for 10 with child 11 and
    // grandchild 12 it yields 10, 11 and 12, and the inner join then drops every other document.
    if (FDocument != 0) {
        vGather.RegisterWithStatement("\"DocTree\" (\"DctID\") as (select \"DocID\" from \"Documents\" where "
                                      "\"DocID\" = %d union all select d.\"DocID\" from \"Documents\" d inner join "
                                      "\"DocTree\" on d.\"DocParent\" = \"DctID\")",
                                      {FDocument}, true);
        vGather.RegisterJoin("inner join \"DocTree\" on \"DctID\" = \"DocID\"");
    }
    if (const TvqrAgent* agent = vqrAgent()) {
        agent->AppendDocLevels(vGather);
        agent->FilterDepartments(vGather, TSQLName("DocDepartment"));
    }
}

void TvqrDocumentsTree::DoIDNodeCreated(TkvcSQLCommand& vCommand, TprmIDNode& vNode) {
    TvqeDBTree::DoIDNodeCreated(vCommand, vNode);
    // The extension is appended as stored, with no dot added: "Contract" and ".pdf" give
    // "Contract.pdf". The name is set apart from the node's text, which stays without the
    // extension.
    vNode.SetName(vNode.Text() + kvFields::ReadAsString(vCommand.Field("DocExt")));
}

// ---------------------------------------------------------------- TvqrDctStagesGrid

TvqrDctStagesGrid::TvqrDctStagesGrid() {
    SetShowFooter(false);
    SetSkinStyle(sknNone);
}

void TvqrDctStagesGrid::DoInitDBInfo() {
    TvqeDBGrid::DoInitDBInfo();
    SetTableName("DctStages");
    // The rows belong to a document type: the vID that DoReadGrid and DoWriteGrid receive is
    // matched with DtsType, not with an ID of the row itself.
    SetIDFld("DtsType");
    FDtsStageCol = vqrWkfColumn<TvqrArcStageCol>(*this, "DctStages", "DtsStage", "المرحلة", 220);
}

void TvqrDctStagesGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(
        "select \"DtsStage\", \"DtsGroup\", \"AcsName\", \"DcgName\" from \"DctStages\"\r\n"
        "left join \"ArcStages\" on \"AcsID\" = \"DtsStage\"\r\n"
        "left join \"DscGroups\" on \"DcgID\" = \"DtsGroup\"\r\n"
        "where \"DtsType\" = ?DtsType\r\norder by \"DtsNumber\"");
    kvFields::WriteAsInt64(command->Param("DtsType"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        // The value and its name are set together; the name comes from the join, so a stage
        // missing from "ArcStages" still keeps its number in the cell.
        FDtsStageCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("DtsStage")),
                                  kvFields::ReadAsString(command->Field("AcsName")));
    }
}

// Only inserts, so rows already stored for vID stay beside the new ones unless they are removed
// beforehand. The statement is prepared once and run again for each stage with fresh parameters.
void TvqrDctStagesGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(
        "insert into \"DctStages\" (\"DtsType\", \"DtsStage\", \"DtsNumber\") values (?DtsType, ?DtsStage, ?DtsNumber)");
    command->Prepare();
    // Stage 0 (an empty row) and every stage already written are skipped.
    std::set<Integer> written{0};
    // Advances only for rows really written, so the numbers have no gaps: grid stages 4, 0, 4, 7
    // are stored as 4 with number 0 and 7 with number 1. DoReadGrid sorts by this number, which
    // keeps the user's order.
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        const TprmGridCell* cell = FDtsStageCol->GetCells(row);
        const Integer stage = cell != nullptr ? cell->GetAsData() : 0;
        if (!written.insert(stage).second) continue;
        kvFields::WriteAsInt64(command->Param("DtsType"), vID);
        kvFields::WriteAsInteger(command->Param("DtsStage"), stage);
        kvFields::WriteAsInteger(command->Param("DtsNumber"), number++);
        (void)command->Execute(false);
    }
}

// ---------------------------------------------------------------- TvqrDctRoutesGrid

TvqrDctRoutesGrid::TvqrDctRoutesGrid() {
    SetShowFooter(false);
    SetSkinStyle(sknNone);
    SetGridLines(glVertical);
    SetEvenColor(clWhite);
    SetOddColor(clWhite);
}

// The tint that DoReadGrid gives to the first row of each route, so that the actions below it read
// as one group.
TColor TvqrDctRoutesGrid::RouteColor() {
    return prmGraphics::LightenColor(0x800000, 240);
}

void TvqrDctRoutesGrid::DoInitDBInfo() {
    TvqeDBGrid::DoInitDBInfo();
    SetTableName("DctRoutes");
    SetIDFld("DtrType");
    // The first two columns describe the route and are filled once per route; the other four
    // describe an action and are filled on every row.
    DtrStageCol = vqrWkfColumn<TvqrArcStageCol>(*this, "DctRoutes", "DtrStage", "المرحلة", 120);
    DtrUsersCol = vqrWkfColumn<TvqeUsrGroupsCol>(*this, "DctRoutes", "DtrUsers", "تظهر عند", 80);
    DraNameCol = vqrWkfColumn<TprmDBStringColumn>(*this, "DctRoutes", "DraName", "العملية", 100);
    DraStageCol = vqrWkfColumn<TvqrArcStageCol>(*this, "DctRoutes", "DraStage", "المرحلة التالية", 80);
    DraSignCol = vqrWkfColumn<TvqrAcsSignesCol>(*this, "DctRoutes", "DraSign", "العلامة", 80);
    DraDscGroupCol = vqrWkfColumn<TvqeDscGroupsCol>(*this, "DctRoutes", "DraDscGroup", "الواصفات", 80);
}

// Gives one row per action. The full join also keeps a stage of the type that has no route and a
// route whose stage is not listed for the type, which is why the condition tests the type on both
// sides. The left join to the actions keeps a route without actions as a single row.
void TvqrDctRoutesGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // The names come with the rows (the joins stand for the name arrays).
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(
        "select \"DtsStage\", \"DtrID\", \"DtrStage\", \"DtrUsers\", \"DraName\", \"DraStage\", \"DraSign\", "
        "\"DraDscGroup\", rs.\"AcsName\" \"RouteStageName\", \"EmgName\", ds.\"AcsName\" \"DraStageName\", "
        "\"AcssName\", \"DcgName\"\r\n"
        "from \"DctStages\"\r\n"
        "full join \"DctRoutes\" on \"DtrType\" = \"DtsType\" and \"DtrStage\" = \"DtsStage\"\r\n"
        "left join \"DtrActions\" on \"DraMaster\" = \"DtrID\"\r\n"
        "left join \"ArcStages\" rs on rs.\"AcsID\" = coalesce(nullif(\"DtsStage\", 0), \"DtrStage\")\r\n"
        "left join \"ElmGroups\" on \"EmgID\" = \"DtrUsers\"\r\n"
        "left join \"ArcStages\" ds on ds.\"AcsID\" = \"DraStage\"\r\n"
        "left join \"AcsSigns\" on \"AcssID\" = \"DraSign\"\r\n"
        "left join \"DscGroups\" on \"DcgID\" = \"DraDscGroup\"\r\n"
        "where \"DtsType\" = ?DtrType or \"DtrType\" = ?DtrType\r\n"
        "order by \"DtsNumber\", \"DtrID\", \"DraNumber\"");
    kvFields::WriteAsInt64(command->Param("DtrType"), vID);
    prmDBCtrls::RecentSQL(*command);
    Integer row = 0;
    // No route is numbered -1 here, and 0 stands for a stage without a route, so the first row
    // always counts as a new route.
    Int64 prior = -1;
    const TColor tint = RouteColor();
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        const Int64 route = kvFields::ReadAsInt64(command->Field("DtrID"));
        Integer stage = kvFields::ReadAsInteger(command->Field("DtsStage"));
        // A route whose stage is not listed in "DctStages" has no DtsStage, so its own stage is
        // used. The coalesce in the query makes the same choice for the name; the two must agree
        // or a row would show the name of another stage.
        if (stage == 0) stage = kvFields::ReadAsInteger(command->Field("DtrStage"));
        // Each row carries its route's ID as tag and the stage as number, also on the rows whose
        // stage cell is left blank below. Tag 0 marks a stage without a route.
        Columns()->SetActiveTag(route);
        Columns()->SetActiveNumber(stage);
        // Shows the stage and the user group only where a route begins: route 7 with three actions
        // fills them on its first row and leaves them blank on the next two. Stages without a
        // route all have 0, so the second test lets each of them show its own stage. This relies
        // on the query's order keeping the rows of a route together.
        if (route != prior || route == 0) {
            DtrStageCol->SetDataInfo(stage, kvFields::ReadAsString(command->Field("RouteStageName")));
            DtrUsersCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("DtrUsers")),
                                     kvFields::ReadAsString(command->Field("EmgName")));
            Columns()->SetActiveColor(tint);
        }
        prior = route;
        DraNameCol->SetAsString(kvFields::ReadAsString(command->Field("DraName")));
        DraStageCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("DraStage")),
                                 kvFields::ReadAsString(command->Field("DraStageName")));
        DraSignCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("DraSign")),
                                kvFields::ReadAsString(command->Field("AcssName")));
        DraDscGroupCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("DraDscGroup")),
                                    kvFields::ReadAsString(command->Field("DcgName")));
    }
}

// ---------------------------------------------------------------- TvqrDurStatesGrid

TvqrDurStatesGrid::TvqrDurStatesGrid() {
    SetShowFooter(false);
    SetSkinStyle(sknNone);
}

void TvqrDurStatesGrid::DoInitDBInfo() {
    TvqeDBGrid::DoInitDBInfo();
    SetTableName("DtrActions");
    // The rows are the actions of one route: vID is matched with DraMaster, the route's DtrID.
    SetIDFld("DraMaster");
    DrsNameCol = vqrWkfColumn<TprmDBStringColumn>(*this, "DtrActions", "DraName", "العملية", 80);
    DrsStateCol = vqrWkfColumn<TvqrArcStageCol>(*this, "DtrActions", "DraStage", "المرحلة التالية", 120);
    DrsSignCol = vqrWkfColumn<TvqrAcsSignesCol>(*this, "DtrActions", "DraSign", "العلامة", 100);
    DrsDscGroupCol = vqrWkfColumn<TwkfDscGroupsCol>(*this, "DtrActions", "DraDscGroup", "الواصفات", 100);
    DrsActionGuidCol = vqrWkfColumn<TvqrActionGuidxxCol>(*this, "DtrActions", "DraActionGuid", "الاجراء", 100);
}

// An action that leads to the route's own stage, or uses its descriptor group, is shown with that
// cell blank; DoWriteGrid puts the value back. Both must therefore get the same DtrStage and
// DtrDscGroup in vParams, or blank cells would be saved with other values than they were read
// with.
void TvqrDurStatesGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    const Integer routeStage = vqrWkfParamInt(vParams, "DtrStage");
    const Integer routeGroup = vqrWkfParamInt(vParams, "DtrDscGroup");
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(
        "select \"DraName\", \"DraStage\", \"DraAction\", \"DraActionGuid\", \"AcsName\", \"DraSign\", "
        "\"DraDscGroup\", \"AcssName\", \"DcgName\" from \"DtrActions\"\r\n"
        "left join \"ArcStages\" on \"AcsID\" = \"DraStage\"\r\n"
        "left join \"AcsSigns\" on \"AcssID\" = \"DraSign\"\r\n"
        "left join \"DscGroups\" on \"DcgID\" = \"DraDscGroup\"\r\n"
        "where \"DraMaster\" = ?DraMaster\r\norder by \"DraNumber\"");
    kvFields::WriteAsInt64(command->Param("DraMaster"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        DrsNameCol->SetAsString(kvFields::ReadAsString(command->Field("DraName")));
        const Integer stage = kvFields::ReadAsInteger(command->Field("DraStage"));
        // With a route stage of 5, an action stored with stage 5 leaves the cell blank and one
        // with stage 6 shows 6.
        if (stage != routeStage) DrsStateCol->SetDataInfo(stage, kvFields::ReadAsString(command->Field("AcsName")));
        DrsSignCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("DraSign")),
                                kvFields::ReadAsString(command->Field("AcssName")));
        DrsActionGuidCol->SetAsString(kvFields::ReadAsString(command->Field("DraActionGuid")));
        const Integer group = kvFields::ReadAsInteger(command->Field("DraDscGroup"));
        if (group != routeGroup) DrsDscGroupCol->SetDataInfo(group, kvFields::ReadAsString(command->Field("DcgName")));
    }
}

void TvqrDurStatesGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    const Integer routeStage = vqrWkfParamInt(vParams, "DtrStage");
    const Integer routeGroup = vqrWkfParamInt(vParams, "DtrDscGroup");
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(
        "insert into \"DtrActions\" (\"DraMaster\", \"DraNumber\", \"DraName\", \"DraStage\", \"DraSign\", "
        "\"DraDscGroup\", \"DraAction\", \"DraActionGuid\") values (?DraMaster, ?DraNumber, ?DraName, ?DraStage, "
        "?DraSign, ?DraDscGroup, ?DraAction, ?DraActionGuid)");
    command->Prepare();
    // A row whose column has no cell yet counts as 0, the same as a blank choice.
    const auto data = [](const TprmCustomColumn* vColumn, Integer vRow) {
        const TprmGridCell* cell = vColumn->GetCells(vRow);
        return cell != nullptr ? cell->GetAsData() : 0;
    };
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        // Empty rows are skipped before the number advances, so the stored order runs 0, 1, 2
        // without gaps whatever blank rows lie between.
        if (Columns()->GetIsEmpty(row)) continue;
        const Integer stage = data(DrsStateCol, row);
        const Integer group = data(DrsDscGroupCol, row);
        kvFields::WriteAsInt64(command->Param("DraMaster"), vID);
        kvFields::WriteAsInteger(command->Param("DraNumber"), number++);
        kvFields::WriteAsString(command->Param("DraName"), DrsNameCol->ReadRowValue<std::string>(row));
        // The other half of the rule in DoReadGrid: a blank cell takes the route's stage, so with
        // a route stage of 5 a blank is stored as 5 and a chosen 6 as 6. The descriptor group
        // below follows the same rule.
        kvFields::WriteAsForeign(command->Param("DraStage"), stage != 0 ? stage : routeStage);
        kvFields::WriteAsForeign(command->Param("DraSign"), data(DrsSignCol, row));
        kvFields::WriteAsForeign(command->Param("DraDscGroup"), group != 0 ? group : routeGroup);
        // The grid has no column for this field, so it is written without a value. The command is
        // reused for each row, so every parameter is set again each time.
        command->Param("DraAction")->Clear();
        kvFields::WriteAsString(command->Param("DraActionGuid"), DrsActionGuidCol->ReadRowValue<std::string>(row));
        (void)command->Execute(false);
    }
}

// Reports an error for each row that is not empty yet has no name. Rows are skipped by the same
// test as in DoWriteGrid, so what is checked is exactly what would be inserted.
void TvqrDurStatesGrid::DoInitPostValidators() {
    TvqeDBGrid::DoInitPostValidators();
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        (void)TprmValidateItem::Create(DrsNameCol->ReadRowValue<std::string>(row).empty(),
                                       prmLangs::_(std::string(MissingNameMessage)), vkError, this);
    }
}

// ---------------------------------------------------------------- TvqrDocWorkflowGrid

TvqrDocWorkflowGrid::TvqrDocWorkflowGrid() {
    SetShowFooter(false);
    SetSkinStyle(sknNone);
    SetSolid(true);
    SetRowSelect(true);
    SetReadOnly(true);
}

TvqrDocWorkflowGrid::~TvqrDocWorkflowGrid() = default;

// Loaded at the first reading and then reused by every refresh, so a change to the routes does not
// reach a grid that already holds them.
TDctRoutes& TvqrDocWorkflowGrid::UserRoutes() {
    if (FUserRoutes == nullptr) {
        FUserRoutes = rtl::New<TDctRoutes>();
        FUserRoutes->Load();
    }
    return *FUserRoutes;
}

void TvqrDocWorkflowGrid::CreateColumns() {
    TvqrGrid::CreateColumns();
    const auto text = [this](const char* vName, const char* vTitle, Integer vWidth) {
        return TprmCustomColumn::AutoCreate<TprmStringColumn>(this, vName, vTitle, vWidth, "");
    };
    // Data columns hold a number beside the text shown; ActiveStateInfo reads that number back for
    // the kind, type, user and stage.
    const auto data = [this](const char* vName, const char* vTitle, Integer vWidth) {
        return TprmCustomColumn::AutoCreate<TprmDataColumn>(this, vName, vTitle, vWidth, "");
    };
    const auto date = [this](const char* vName, const char* vTitle) {
        // In this format the minutes are written nn, since mm stands for the month.
        return TprmCustomColumn::AutoCreate<TprmDateColumn>(this, vName, vTitle, 120, "yyyy-mm-dd hh:nn:ss");
    };
    DwfGuidCol = text("DwfGuid", "المعرف", 60);
    // Hidden but still filled, because ActiveStateInfo takes the record's Guid from this column.
    DwfGuidCol->SetVisible(false);
    DwfIDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(this, "DwfID", "المتسلسل", 60, "");
    DwfMunimentCol = data("DwfMuniment", "المستند", 80);
    DwfDepartmentCol = data("DwfDepartment", "القسم", 80);
    DwfTypeCol = data("DwfDocType", "النوع", 80);
    DwfUserCol = data("DwfUser", "المستخدم", 80);
    DwfNameCol = data("DwfName", "الاسم", 160);
    DwfStageCol = data("DwfStage", "الحالة", 80);
    DwfSignCol = data("DwfStageSign", "العلامة", 80);
    DwfDocDateCol = date("DwfCreateDate", "تاريخ الوثيقة");
    DwfStageDateCol = date("DwfStageCreateDate", "تاريخ الحالة");
    DwfPeriodCol = text("DwfPeriod", "المدة", 60);
    DwfDocCol = text("DwfDoc", "الوثيقه", 60);
    DwfNoteCol = text("DwfNote", "الملاحظات", 120);
    DwfStageNoteCol = text("DwfStageNote", "ملاحظات المرحله", 120);
}

// Refills the list and keeps the user's place in it. The update scope is opened before the
// restoring guard, so the guard's destructor still runs inside the scope and the selection is put
// back before the update ends.
void TvqrDocWorkflowGrid::ReadData(TManagedParams vParams) {
    const prmGrids::TUpdateScope update(*this);
    // Both are read before Clear, which empties the rows they refer to.
    const Integer top = TopIndex();
    const Integer current = CurRow();
    struct TRestore {
        TvqrDocWorkflowGrid& Grid;
        Integer Top, Current;
        // Working from a destructor, it also covers the early returns and an exception from the
        // query. Positions are cut to the rows now present: row 9 in a list that has shrunk to 4
        // rows becomes row 3. An empty grid has nothing to select and is left alone.
        ~TRestore() {
            if (Grid.RowCount() == 0) return;
            Grid.SetCurRow(std::min(Current, Grid.RowCount() - 1));
            Grid.SetTopIndex(std::min(Top, Grid.RowCount() - 1));
        }
    } restore{*this, top, current};
    Clear();
    // Puts the active row before the first one, for ActivateNextRow to step forward from with each
    // record read.
    SetActiveRow(-1);
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = Transaction();
    if (session == nullptr || transaction == nullptr) return;
    const TUserItem* user = session->GetLoginUser();
    const bool admin = user != nullptr && user->IsAdmin;
    // A user who is no administrator and has no stage in the routes gets an empty list without a
    // query; an administrator's list does not depend on having stages.
    if (!admin && UserRoutes().UserStages() == 0) return;
    const TvqrWorkflowStatement statement = UserRoutes().SelectUserDocs(vParams);
    // Taken once, so that the periods of all rows are measured from the same moment however long
    // the query runs.
    const TDateTime now = rtl::Now();
    prmDB::TRExecute(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(statement.SQL().str());
        statement.BindParams(*command);
        const auto str = [&](const char* vField) { return kvFields::ReadAsString(command->Field(vField)); };
        const auto num = [&](const char* vField) { return kvFields::ReadAsInteger(command->Field(vField)); };
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            ActivateNextRow();
            const Int64 id = kvFields::ReadAsInt64(command->Field("DwfID"));
            const Int64 journal = kvFields::ReadAsInt64(command->Field("DwfJournal"));
            const TDateTime stageDate = kvFields::ReadAsDateTime(command->Field("DwfStageCreateDate"));
            if (TprmRow* row = ActiveGridRow()) {
                row->SetTag(num("DwfMuniment"));
                // The row's number is a 32-bit integer, so an ID that does not fit, such as
                // 3000000000, is stored as 0. Code that needs the ID must take it from the "DwfID"
                // parameter below, which holds all 64 bits.
                row->SetNumber(id >= INT32_MIN && id <= INT32_MAX ? Integer(id) : 0);
                // Null is tested before the value is read, because a missing colour and a stored
                // colour 0 would otherwise look alike.
                row->SetFontColor(command->Field("DwfStageSignColor")->GetIsNull() ? clNone
                                                                                   : TColor(num("DwfStageSignColor")));
                row->GetParams("DwfID").SetAsInt64(id);
                row->GetParams("DwfJournal").SetAsInt64(journal);
            }
            DwfGuidCol->SetAsString(str("DwfGuid"));
            DwfIDCol->SetAsString(std::to_string(id));
            DwfNameCol->SetDataInfo(0, str("DwfName"));
            DwfDocDateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("DwfCreateDate")));
            DwfStageDateCol->SetAsDateTime(stageDate);
            // A record without a stage date gets an empty period instead of one counted from the
            // zero date.
            DwfPeriodCol->SetAsString(double(stageDate) != 0
                                          ? vqrDBCtrls::WorkflowPeriodText(double(now) - double(stageDate))
                                          : std::string());
            DwfDocCol->SetAsString(str("DwfDoc"));
            DwfNoteCol->SetAsString(str("DwfNote"));
            DwfStageNoteCol->SetAsString(str("DwfStageNote"));
            DwfMunimentCol->SetDataInfo(num("DwfMuniment"), str("DwfMunName"));
            DwfDepartmentCol->SetDataInfo(num("DwfDepartment"), str("DwfDepName"));
            DwfTypeCol->SetDataInfo(num("DwfDocType"), str("DwfDocTypeName"));
            DwfUserCol->SetDataInfo(num("DwfUser"), str("DwfUserName"));
            DwfStageCol->SetDataInfo(num("DwfStage"), str("DwfStageName"));
            DwfSignCol->SetDataInfo(num("DwfStageSign"), str("DwfStageSignName"));
        }
    });
}

// Builds the state record from the active row. The IDs come from the row's 64-bit parameters and
// the rest from the cells; the fields that describe a move, such as ToStage and Sign, keep their
// defaults. Without an active row the result is wholly default, so a caller can tell it by RefID
// 0.
TDocStateInfo TvqrDocWorkflowGrid::ActiveStateInfo() {
    TDocStateInfo info;
    TprmRow* row = ActiveGridRow();
    if (row == nullptr) return info;
    const Integer index = ActiveRow();
    const auto data = [&](const TprmCustomColumn* vColumn) {
        const TprmGridCell* cell = vColumn->GetCells(index);
        return cell != nullptr ? cell->GetAsData() : 0;
    };
    info.JurID = row->GetParams("DwfJournal").AsInt64();
    info.Guid = DwfGuidCol->ReadRowValue<std::string>(index);
    info.Muniment = data(DwfMunimentCol);
    info.RefID = row->GetParams("DwfID").AsInt64();
    info.Name = DwfNameCol->ReadRowValue<std::string>(index);
    info.DocType = data(DwfTypeCol);
    info.User = data(DwfUserCol);
    info.Stage = data(DwfStageCol);
    return info;
}

void TvqrDocWorkflowGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqrGrid::DoIndicatorClick(Row, RowObject, Point);
    if (RowObject == nullptr) return;
    // Opens the record the row stands for: ReadData left the document kind in the tag and the full
    // ID in the parameter.
    if (TvqeSession* session = vqeSession())
        session->RunMuniment(Integer(RowObject->Tag()), RowObject->GetParams("DwfID").AsInt64());
}

// ---------------------------------------------------------------- TvqrMunLockedGrid

TvqrMunLockedGrid::TvqrMunLockedGrid() {
    SetSkinStyle(sknNone);
    SetSolid(true);
    SetRowSelect(true);
    SetReadOnly(true);
    SetFullWidth(true);
}

void TvqrMunLockedGrid::CreateColumns() {
    TvqrGrid::CreateColumns();
    // The user's ticks here are the input of UnlockDocuments; ReadData clears the grid, so a
    // refresh loses them.
    DlgCheckedCol = TprmCustomColumn::AutoCreate<TprmSelectColumn>(this, "DlgChecked", "تحديد", 60, "");
    DlgUserCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "DlgUser", "المستخدم", 80, "");
    DlgMunimentCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "DlgMuniment", "المستند", 80, "");
    DlgIDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(this, "DlgID", "المتسلسل", 80, "");
    DlgNameCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(this, "DlgName", "الاسم", 160, "");
}

// Lists the check-outs now held. A row of "MunLocks" counts as one only while both its kind and
// its ID are set; UnlockDocuments empties these two fields and keeps the row, so a released entry
// drops out at the next reading.
void TvqrMunLockedGrid::ReadData() {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    SetActiveRow(-1);
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    prmDB::TRExecute(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select \"MnlcUser\", \"MnlcMuniment\", \"MnlcID\", \"MnlcName\", \"ElmName\", \"MunName\" "
            "from \"MunLocks\"\r\n"
            "left join \"Users\" on \"ElmID\" = \"MnlcUser\"\r\n"
            "left join \"Muniments\" on \"MunID\" = \"MnlcMuniment\"\r\n"
            "where \"MnlcMuniment\" is not null and \"MnlcID\" is not null\r\n"
            "order by \"MnlcUser\", \"MnlcMuniment\", \"MnlcID\"");
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            ActivateNextRow();
            const Integer user = kvFields::ReadAsInteger(command->Field("MnlcUser"));
            const Int64 id = kvFields::ReadAsInt64(command->Field("MnlcID"));
            if (TprmRow* row = ActiveGridRow()) {
                // The tag holds the user and not the document, because UnlockDocuments releases by
                // user.
                row->SetTag(user);
                row->GetParams("MnlcID").SetAsInt64(id);
            }
            DlgIDCol->SetAsString(std::to_string(id));
            DlgUserCol->SetDataInfo(user, kvFields::ReadAsString(command->Field("ElmName")));
            DlgMunimentCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("MnlcMuniment")),
                                        kvFields::ReadAsString(command->Field("MunName")));
            DlgNameCol->SetDataInfo(0, kvFields::ReadAsString(command->Field("MnlcName")));
        }
    });
}

// Releases the check-outs of the ticked rows and returns how many rows were ticked. Without a
// transaction it returns 0, and without the privilege it throws before anything is changed. The
// grid is not read again here, so the released rows stay visible until the next ReadData.
Integer TvqrMunLockedGrid::UnlockDocuments() {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return 0;
    if (!vqrDBCtrls::CanUnlockDocuments(this)) throw Exception(prmLangs::_("Access denied"));
    Integer released = 0;
    prmDB::TRExecute(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "update \"MunLocks\" set \"MnlcMuniment\" = null, \"MnlcID\" = null where \"MnlcUser\" = ?MnlcUser");
        command->Prepare();
        for (Integer row = 0; row < RowCount(); ++row) {
            if (!DlgCheckedCol->ReadRowValue<bool>(row)) continue;
            // The tag is the user's ID set by ReadData, the key that the update's condition
            // compares.
            kvFields::WriteAsInt64(command->Param("MnlcUser"), Columns()->GetRowsTag(row));
            (void)command->Execute(false);
            ++released;
        }
    });
    return released;
}
