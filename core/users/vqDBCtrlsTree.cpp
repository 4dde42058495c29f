// The data tree: one query per load, the hierarchy built from the parent IDs.

#include "core/users/vqDBCtrls.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesLogger.h"

#include <limits>

// Loads a table whose rows name their parents into tree nodes, either whole (Reload) or one row at
// a time (LoadID). Both build their query through GatherSQL, so they read the same columns and the
// same additions of a descendant. Reload first makes all nodes flat and then lets BuildTree
// arrange them, while LoadID looks up the parent's node among those already loaded. Row IDs and
// parent IDs are read as 64 bits and checked before narrowing: 2147483648 raises instead of
// turning into a negative ID.
Integer TvqDBTree::ReadID(TkvcSQLCommand& vCommand, const std::string& vField) {
    const Int64 value = kvFields::ReadAsInt64(vCommand.Field(vField));
    if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
        throw Exception("Cannot read \"" + vField + "\": " + std::to_string(value) +
                        " does not fit the tree's 32-bit IDs");
    return static_cast<Integer>(value);
}

std::string TvqDBTree::ReadCode(TkvcSQLCommand& vCommand) const {
    // Without FieldCode the query has no such column, so the row must not be asked for it.
    return FieldCode.empty() ? std::string() : kvFields::ReadAsString(vCommand.Field(FieldCode));
}

TSQLGather& TvqDBTree::GatherSQL(TSQLGather& vGather) {
    vGather.Create(TSQLName(TableName));
    for (const std::string* field : {&FieldKey, &FieldCode, &FieldText, &FieldName, &FieldParent, &FieldIsBook})
        if (!field->empty()) vGather.RegisterField(TSQLName(*field));
    // Called last, so a descendant adds to a gather that already holds the table and its columns.
    DoGatherSQL(vGather);
    return vGather;
}

void TvqDBTree::Reload() {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    // Read before Clear, which takes away the nodes and the selection with them.
    const Integer selected = ID();
    {
        BeginUpdate();
        prmClasses::LogBeginTick();
        // Painting comes back and the tick is logged also when the query fails.
        struct TEnd {
            // Declared after BeginUpdate, so EndUpdate is only called for an update that has
            // begun. It runs where the inner block closes, which is after BuildTree, so the logged
            // count is that of the finished top level.
            TvqDBTree& Tree;
            ~TEnd() {
                Tree.EndUpdate();
                prmClasses::LogEndTick("Tree loaded [%d]", {Tree.Root()->ChildCount()});
            }
        } end{*this};

        Clear();
        TSQLGather gather;
        const TSQLText sql = GatherSQL(gather).MakeSelectSQL();
        prmDBSQLHelper::Reading(*transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql.str());
            for (bool row = command->Execute(true); row; row = command->Next()) {
                const std::string text = kvFields::ReadAsString(command->Field(FieldText));
                // Every node is made directly under the tree with its parent ID only noted,
                // because a child's row may come before its parent's: row 5 with parent 2 can be
                // read before row 2.
                TprmIDNode* node = TprmIDNode::AutoCreate(
                    this, text, ReadCode(*command), ReadID(*command, FieldKey), ReadID(*command, FieldParent),
                    !FieldIsBook.empty() && kvFields::ReadAsBoolean(command->Field(FieldIsBook)));
                node->SetName(FieldName.empty() ? text : kvFields::ReadAsString(command->Field(FieldName)));
                // The node is still in its flat place here; a descendant can read the row but
                // can't yet rely on the node's parent.
                DoIDNodeCreated(*command, *node);
            }
        });
        // Needs all rows, so it stands after the reading and not inside the loop.
        BuildTree();
    }
    // Outside the block, so the selection is set once the tree is complete and its update has
    // ended.
    SetID(selected);
}

void TvqDBTree::LoadID(Integer vID, bool vMoveTo) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    TSQLGather gather;
    GatherSQL(gather);
    // Always a comparison: the ID 0 (or a data filter's special value) names no row.
    gather.FilterNumber(TSQLName(FieldKey), Int64(vID), "=", "and");
    const TSQLText sql = gather.MakeSelectSQL();
    // The row's values are copied to locals because the command is gone when the reading ends; the
    // tree is changed only after that.
    bool found = false;
    std::string code, text;
    Integer id = 0, parentID = 0;
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql.str());
        found = command->Execute(true);
        if (!found) return;
        code = ReadCode(*command);
        parentID = ReadID(*command, FieldParent);
        text = kvFields::ReadAsString(command->Field(FieldText));
        id = ReadID(*command, FieldKey);
    });
    if (!found) return;
    // A parent ID of 0, or one whose row isn't loaded, finds no node and puts the row at the top
    // level.
    TprmTreeNode* parent = FindID(parentID);
    if (parent == nullptr) parent = Root();
    TprmIDNode* node = TprmIDNode::AutoCreate(parent, text, code, id, parentID, false);
    if (vMoveTo) SetSelectedNode(node);
}

void TvqDBTree::DoBuildMenu(TPoint& MousePos, bool& Handled) {
    TprmIDTree::DoBuildMenu(MousePos, Handled);
    if (ReportName.empty()) return;
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->AddMenuItem("-", "");
    // The handlers keep a plain pointer to this tree, so the items must not be clicked after it is
    // destroyed. They call virtual methods, so a descendant prints by overriding those.
    holder->AddMenuItem(
        std::string(PrintTreeCaption), [this](TObject* Sender) { PrintTreeClick(Sender); }, "", "", false, 0, 0);
    holder->AddMenuItem(
        std::string(PrintElementCaption), [this](TObject* Sender) { PrintElementClick(Sender); }, "", "", false, 0, 0);
}

void TvqDBTree::DoRefresh() {
    TprmIDTree::DoRefresh();
    Reload();
}
