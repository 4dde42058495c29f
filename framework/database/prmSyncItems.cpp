// The replication items: statements by sync id, reference translation,
// conflicts, parent links, detail rows, the id cache and its hash.
#include "framework/database/prmSyncItems.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmSyncManager.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlStrings.h"

namespace {

// The parameter of the row's id in the statements run once per change.
constexpr const char* cRowIDParam = "SyncRowID";

std::string IDText(Int64 Value) {
    return std::to_string(Value);
}

Int64 ValueOf(const TkvcCustomField* Field) {
    return Field == nullptr || Field->GetIsNull() ? 0 : kvFields::ReadAsInt64(Field);
}

void WriteID(TkvcParam* Param, Int64 Value) {
    if (Param == nullptr) return;
    if (Value == 0)
        Param->Clear(); // a row the writing database lacks is referred to by nothing
    else
        kvFields::WriteAsInt64(Param, Value);
}

// "?name", the parameter of a column.
std::string ParamOf(const std::string& Column) {
    std::string param = "?";
    return param.append(Column);
}

std::string Joined(const std::vector<std::string>& Items, const std::string& Separator) {
    std::string text;
    for (size_t i = 0; i < Items.size(); ++i)
        text += (i == 0 ? "" : Separator) + Items[i];
    return text;
}

} // namespace

// --- the hash ------------------------------------------------------------------------------------

TSyncHash::TSyncHash(uint32_t vSize) : FSize(vSize) {
    if (vSize == 0) throw EprmException("Size = 0 !");
    Buckets.resize(vSize);
}

TSyncHash::~TSyncHash() {
    Clear();
}

PSyncHashItem TSyncHash::Add(std::unique_ptr<TSyncHashItem> vItem) {
    std::unique_ptr<TSyncHashItem>& head = Buckets[IndexOf(vItem->Key)];
    vItem->Next = std::move(head);
    head = std::move(vItem);
    return head.get();
}

PSyncHashItem TSyncHash::Add(Int64 vKey, Int64 vSlaveID, Int64 vSrcID, Int64 vDstID) {
    auto item = std::make_unique<TSyncHashItem>();
    item->Key = vKey;
    item->SlaveID = vSlaveID;
    item->SrcID = vSrcID;
    item->DstID = vDstID;
    return Add(std::move(item));
}

PSyncHashItem TSyncHash::Find(Int64 vKey) {
    if (FLastFind != nullptr && FLastFind->Key == vKey) return FLastFind;
    PSyncHashItem item = Buckets[IndexOf(vKey)].get();
    while (item != nullptr && item->Key != vKey)
        item = item->Next.get();
    FLastFind = item;
    return item;
}

bool TSyncHash::Modify(Int64 vKey, Int64 vSlaveID, Int64 vSrcID, Int64 vDstID) {
    PSyncHashItem item = Find(vKey);
    if (item == nullptr) return false;
    item->SlaveID = vSlaveID;
    item->SrcID = vSrcID;
    item->DstID = vDstID;
    return true;
}

void TSyncHash::Remove(Int64 vKey) {
    std::unique_ptr<TSyncHashItem>* link = &Buckets[IndexOf(vKey)];
    while (*link != nullptr && (*link)->Key != vKey)
        link = &(*link)->Next;
    if (*link == nullptr) return;
    if (FLastFind == link->get()) FLastFind = nullptr;
    std::unique_ptr<TSyncHashItem> removed = std::move(*link);
    *link = std::move(removed->Next);
}

Int64 TSyncHash::ValueOf(Int64 vKey) {
    PSyncHashItem item = Find(vKey);
    return item == nullptr ? -1 : item->SlaveID;
}

void TSyncHash::Clear() {
    // Unlinked one by one: a long chain freed recursively could exhaust the stack.
    for (std::unique_ptr<TSyncHashItem>& head : Buckets)
        while (head != nullptr)
            head = std::move(head->Next);
    FLastFind = nullptr;
}

// --- items -----------------------------------------------------------------------------------------

TDBSyncItem::TDBSyncItem(TDBSyncManager* vManager, TprmSQLItem* vTable)
    : FManager(vManager), FTableItem(vTable), FFieldsItem(std::make_unique<TprmSQLList>()) {
    FName = vTable->Name();
    FPrefix = vTable->SyncPrefix();
    FSyncIDFldName = FPrefix + "SyncID";
    FSyncMasterFldName = FPrefix + "SyncMaster";

    const std::string inherits = vTable->GetParam("Inherits");
    TprmSQLItem* master = inherits.empty() || FManager == nullptr ? nullptr : FManager->FindItem("Table", inherits);
    if (master != nullptr) {
        const std::unique_ptr<TprmSQLList> fields = master->EnumClassing("Field");
        for (TprmSQLItem* field : *fields)
            FFieldsItem->Add(field);
    }
    const std::unique_ptr<TprmSQLList> own = vTable->EnumClassing("Field");
    for (TprmSQLItem* field : *own)
        FFieldsItem->Add(field);
    FLinks.assign(static_cast<size_t>(FFieldsItem->Count()), nullptr);
    FForeigns.assign(static_cast<size_t>(FFieldsItem->Count()), nullptr);

    FKeyFld = vTable->GetParam("SyncKeyFld");
    FCodeFld = vTable->GetParam("SyncCodeFld");
    FNameFld = vTable->GetParam("SyncNameFld");
    FParentFld = vTable->GetParam("SyncParentFld");
    FManualFld = vTable->GetParam("SyncManualFld");
    FBaseFld = vTable->GetParam("SyncBaseFld");
    FSkipZero = vTable->GetAsBoolean("SkipZero");
    FLinkTo = vTable->GetParam("SyncLinkTo");
    FMaster = vTable->GetParam("SyncMaster");
    FGenerator = vTable->GetParam("SyncGenerator");
}

TDBSyncItem::~TDBSyncItem() = default;

TkvcSQLTransaction* TDBSyncItem::SrcTrans() const {
    return FManager == nullptr ? nullptr : FManager->SrcTrans();
}

TkvcSQLTransaction* TDBSyncItem::DstTrans() const {
    return FManager == nullptr ? nullptr : FManager->DstTrans();
}

std::string TDBSyncItem::Q(const std::string& vName) {
    return prmSyncItems::QuotedName(vName);
}

std::unique_ptr<TkvcSQLCommand> TDBSyncItem::NewCommand(TkvcSQLTransaction& vTransaction) const {
    return FManager->Scriptor()->CreateCommand(vTransaction, ctNormal);
}

bool TDBSyncItem::FieldAccepted(const TprmSQLItem* vField) const {
    return !vField->GetAsBoolean("AutoInc");
}

bool TDBSyncItem::ExecuteQuery(TkvcSQLCommand& vCommand, TkvcSQLCommand* vOther) {
    if (FManager == nullptr) return vCommand.Execute(true);
    return FManager->ExecuteQry(vCommand, vOther);
}

void TDBSyncItem::LogQuery(TkvcSQLCommand* vReading, TkvcSQLCommand* vWriting) {
    if (FManager != nullptr) FManager->LogQuery(vReading, vWriting);
}

void TDBSyncItem::AddToParents(TSyncDirection vDirection, Int64 vKey, Int64 vParentKey) {
    if (vParentKey != 0) FParents.push_back({vDirection, vKey, vParentKey});
}

void TDBSyncItem::SrcToDst(TkvcSQLCommand& vReading, TkvcSQLCommand& vWriting) {
    if (!vWriting.Prepared()) vWriting.Prepare();
    const Int64 fields = vReading.Fields() == nullptr ? 0 : vReading.Fields()->Count();
    for (Int64 i = 0; i < vWriting.Params().Count() && i < fields; ++i)
        FManager->Scriptor()->AssignValue(vReading, vWriting, *vReading.Fields()->Items(i),
                                          *vWriting.Params().Items(i));
}

// --- statements -------------------------------------------------------------------------------------

void TDBSyncItem::SelectList(TSyncDirection vDirection, std::string& vList, std::string& vJoins,
                             const std::string& vJoinLead) const {
    const std::string suffix = Suffix(vDirection);
    std::vector<std::string> items;
    for (size_t i = 0; i < FLinks.size(); ++i) {
        const TprmSQLItem* field = FFieldsItem->Items(static_cast<Int64>(i));
        if (!FieldAccepted(field)) continue;
        const std::string column = field->GetDisplayName();
        const std::string alias = Q("Tbl_" + IDText(static_cast<Int64>(i)));
        const TDBSyncItem* reference = FLinks[i] != nullptr ? FLinks[i] : FForeigns[i];
        if (reference != nullptr) {
            vJoins += "\r" + vJoinLead + "Left join " + Q(reference->FName) + " " + alias + " on " + Q("Tbl") + "." +
                      Q(column) + " = " + alias + "." + Q(reference->FKeyFld);
            items.push_back(" " + alias + "." + Q(reference->FPrefix + suffix) + " " + Q(column));
        } else if (!FKeyFld.empty() && !FParentFld.empty() && rtl::SameText(column, FParentFld)) {
            vJoins += "\r" + vJoinLead + "Left join " + Q(FName) + " " + alias + " on " + Q("Tbl") + "." +
                      Q(FParentFld) + " = " + alias + "." + Q(FKeyFld);
            items.push_back(" case when " + Q("Tbl") + "." + Q(FParentFld) + "=0 then 0 else " + alias + "." +
                            Q(FPrefix + suffix) + " end " + Q(FParentFld));
        } else {
            items.push_back(" " + Q("Tbl") + "." + Q(column));
        }
    }
    vList = Joined(items, ",");
}

std::string TDBSyncItem::GetSelectSQL(Int64 vID, TSyncAction, TSyncDirection vDirection) const {
    return SelectText(IDText(vID), vDirection);
}

std::string TDBSyncItem::SelectText(const std::string& vID, TSyncDirection vDirection) const {
    std::string list, joins;
    SelectList(vDirection, list, joins, " ");
    const std::string suffix = Suffix(vDirection);
    std::vector<std::string> extra;
    if (FLinkItem != nullptr) {
        extra.push_back(" " + Q("Tbl_00") + "." + Q(FLinkItem->FPrefix + suffix) + " " + Q("Link"));
        joins += " Left join " + Q(FLinkItem->FName) + " " + Q("Tbl_00") + " on " + Q("Tbl") + "." + Q(FKeyFld) +
                 " = " + Q("Tbl_00") + "." + Q(FLinkItem->FKeyFld) + " ";
    }
    extra.push_back(" " + Q("Tbl") + "." + Q(FSyncIDFldName));
    if (vDirection == sdSTM) extra.push_back(" " + Q("Tbl") + "." + Q(FSyncMasterFldName));
    if (!FKeyFld.empty()) extra.push_back(" " + Q("Tbl") + "." + Q(FKeyFld) + " " + Q("KeyFld"));
    for (const std::string& item : extra)
        list += (list.empty() ? "" : ",") + item;
    return "select " + list + " from " + Q(FName) + " " + Q("Tbl") + " " + joins + "\r" + "where " + Q("Tbl") + "." +
           Q(FSyncIDFldName) + " = " + vID;
}

std::string TDBSyncItem::ReturningSQL() const {
    return " returning " + Q(FSyncIDFldName) + (FKeyFld.empty() ? "" : ", " + Q(FKeyFld));
}

std::string TDBSyncItem::GetInsertSQL(TSyncAction, TSyncDirection vDirection) const {
    std::vector<std::string> columns, params;
    for (TprmSQLItem* field : *FFieldsItem) {
        if (!FieldAccepted(field)) continue;
        columns.push_back(Q(field->GetDisplayName()));
        params.push_back(ParamOf(field->GetDisplayName()));
    }
    if (FLinkItem != nullptr) {
        columns.push_back(Q(FKeyFld));
        params.push_back(ParamOf(FKeyFld));
    }
    if (vDirection == sdMTS) {
        columns.push_back(Q(FSyncMasterFldName));
        params.push_back(ParamOf(FSyncMasterFldName));
    }
    return "insert into " + Q(FName) + " (" + Joined(columns, ", ") + ") values (" + Joined(params, ", ") + ")" +
           ReturningSQL();
}

std::string TDBSyncItem::GetUpdateSQL(Int64 vID, TSyncAction, TSyncDirection vDirection) const {
    return UpdateText(IDText(vID), vDirection);
}

std::string TDBSyncItem::UpdateText(const std::string& vID, TSyncDirection vDirection) const {
    std::vector<std::string> assignments;
    for (TprmSQLItem* field : *FFieldsItem)
        if (FieldAccepted(field)) assignments.push_back(Q(field->GetDisplayName()) + "=?" + field->GetDisplayName());
    return "update " + Q(FName) + " set " + Joined(assignments, ", ") + " where " +
           Q(FPrefix + (vDirection == sdMTS ? "SyncMaster" : "SyncID")) + " = " + vID + ReturningSQL();
}

std::string TDBSyncItem::GetDeleteSQL(Int64 vID, TSyncAction, TSyncDirection vDirection) const {
    return DeleteText(IDText(vID), vDirection);
}

std::string TDBSyncItem::DeleteText(const std::string& vID, TSyncDirection vDirection) const {
    return "delete from " + Q(FName) + " where " + Q(vDirection == sdMTS ? FSyncMasterFldName : FSyncIDFldName) +
           " = " + vID;
}

// A statement of the item that runs once per change, prepared once per run
// with the row's id bound.
TkvcSQLCommand& TDBSyncItem::RunCommand(TRunStatement vStatement, TSyncDirection vDirection) {
    std::unique_ptr<TkvcSQLCommand>& command = FRunCMD[vStatement][vDirection];
    if (command == nullptr) {
        const bool onMaster = (vDirection == sdMTS) == (vStatement == rsSelect);
        command = NewCommand(onMaster ? *SrcTrans() : *DstTrans());
        const std::string id = ParamOf(cRowIDParam);
        switch (vStatement) {
        case rsSelect:
            command->SetSQLText(SelectText(id, vDirection));
            break;
        case rsInsert:
            command->SetSQLText(GetInsertSQL(saInsert, vDirection));
            break;
        case rsUpdate:
            command->SetSQLText(UpdateText(id, vDirection));
            break;
        case rsDelete:
            command->SetSQLText(DeleteText(id, vDirection));
            break;
        }
    }
    command->Close();
    return *command;
}

// --- applying a change -----------------------------------------------------------------------------

void TDBSyncItem::DoAction(TSyncAction vAction, Int64 vSyncID, Int64 vMasterID, TSyncDirection vDirection) {
    // The master row is found by its master sync id, which a slave row never
    // sent to the master lacks: its update arrives as an insert, its delete
    // has nothing to delete there.
    Int64 target = vDirection == sdMTS ? vSyncID : vMasterID;
    FLastApplied = {vAction, target, {}};
    if (!DoBeforeAction(vAction, vSyncID, vDirection)) return;
    TSyncAction action = vAction;
    if (vDirection == sdSTM && target == 0) {
        if (action == saDelete) {
            DoAfterAction(vAction, vSyncID, vDirection);
            return;
        }
        action = saInsert;
    }
    FLastApplied.Action = action;
    TkvcSQLCommand& reading = RunCommand(rsSelect, vDirection);

    if (action == saDelete) {
        TkvcSQLCommand& writing = RunCommand(rsDelete, vDirection);
        DoBeforeExecuteDst(reading, writing, action, vDirection);
        kvFields::WriteAsInt64(writing.Param(cRowIDParam), target);
        (void)ExecuteQuery(writing, nullptr);
        DoAfterExecuteDst(reading, writing, action, vDirection);
        DoAfterAction(vAction, vSyncID, vDirection);
        return;
    }

    kvFields::WriteAsInt64(reading.Param(cRowIDParam), vSyncID);
    DoBeforeExecuteSrc(reading, action, vDirection);
    const bool found = ExecuteQuery(reading, nullptr) && !reading.Done();
    DoAfterExecuteSrc(reading, action, vDirection);
    // A slave row that has reached the master since its change was logged
    // (the log row holds no master id) knows its master row itself: the
    // change updates that row rather than adding it again.
    if (found && vDirection == sdSTM && target == 0) {
        if (const Int64 known = ValueOf(reading.Field(FSyncMasterFldName)); known != 0) {
            target = known;
            action = saUpdate;
            FLastApplied = {action, target, {}};
        }
    }
    TkvcSQLCommand& writing = RunCommand(action == saInsert ? rsInsert : rsUpdate, vDirection);
    if (found) {
        FLastApplied.RowDigest = prmDB::RowMD5(reading);
        SrcToDst(reading, writing);
        DoBeforeExecuteDst(reading, writing, action, vDirection);
        // After the copy, which fills parameters by position.
        if (action == saUpdate) kvFields::WriteAsInt64(writing.Param(cRowIDParam), target);
        const bool written = ExecuteQuery(writing, &reading) && !writing.Done();
        DoAfterExecuteDst(reading, writing, action, vDirection);
        // An update that met no row has no keys to carry on.
        if (written) AfterWrite(reading, writing, action, vSyncID, target, vDirection);
    }
    DoAfterAction(vAction, vSyncID, vDirection);
}

std::string TDBSyncItem::ReadRowDigest(Int64 vSyncID, TSyncDirection vDirection) {
    TkvcSQLCommand& reading = RunCommand(rsSelect, vDirection);
    kvFields::WriteAsInt64(reading.Param(cRowIDParam), vSyncID);
    const bool found = ExecuteQuery(reading, nullptr) && !reading.Done();
    std::string digest = found ? prmDB::RowMD5(reading) : std::string();
    reading.Close();
    return digest;
}

void TDBSyncItem::AfterWrite(TkvcSQLCommand& vReading, TkvcSQLCommand& vWriting, TSyncAction vAction, Int64 vSyncID,
                             Int64 vMasterID, TSyncDirection vDirection) {
    Int64 masterKey = 0, slaveKey = 0;
    if (!FKeyFld.empty()) {
        const Int64 readKey = ValueOf(vReading.Field("KeyFld"));
        const Int64 writtenKey = ValueOf(vWriting.Field(FKeyFld));
        masterKey = vDirection == sdMTS ? readKey : writtenKey;
        slaveKey = vDirection == sdMTS ? writtenKey : readKey;
    }
    // A row new to the master is known by the sync id the master gave it.
    Int64 rowMaster = vMasterID;
    if (vDirection == sdSTM && vAction == saInsert) rowMaster = ValueOf(vWriting.Field(FSyncIDFldName));
    FLastApplied.MasterID = rowMaster;
    if (!FKeyFld.empty() && !FParentFld.empty() && vReading.Field(FParentFld) != nullptr) {
        const TkvcField* parent = vReading.Field(FParentFld);
        AddToParents(vDirection, rowMaster, parent->GetIsNull() ? -1 : kvFields::ReadAsInt64(parent));
    }
    const Int64 slaveSyncID = vDirection == sdSTM ? vSyncID : 0;
    DoHandleIDs(rowMaster, slaveSyncID, masterKey, slaveKey, vAction, vDirection);
    for (TDBSyncItem* detail : FDetails)
        detail->DoHandleIDs(rowMaster, slaveSyncID, masterKey, slaveKey, vAction, vDirection);
    if (vDirection == sdSTM && vAction == saInsert) {
        std::unique_ptr<TkvcSQLCommand> link = NewCommand(*DstTrans());
        link->SetSQLText("update " + Q(FName) + " set " + Q(FSyncMasterFldName) + " = " + IDText(rowMaster) +
                         " where " + Q(FSyncIDFldName) + " = " + IDText(vSyncID));
        (void)ExecuteQuery(*link, nullptr);
    }
}

void TDBSyncItem::DoBeforeExecuteDst(TkvcSQLCommand& vReading, TkvcSQLCommand& vWriting, TSyncAction vAction,
                                     TSyncDirection vDirection) {
    if (vAction == saDelete) return;
    if (FLinkItem != nullptr) {
        const TkvcField* link = vReading.Field("Link");
        WriteID(vWriting.Param(FKeyFld),
                link == nullptr || link->GetIsNull() ? 0 : FLinkItem->SyncIDToID(ValueOf(link), vDirection));
    }
    const auto translate = [&](const std::vector<TDBSyncItem*>& References) {
        for (size_t i = 0; i < References.size(); ++i) {
            const TprmSQLItem* field = FFieldsItem->Items(static_cast<Int64>(i));
            if (References[i] == nullptr || !FieldAccepted(field)) continue;
            const std::string column = field->GetDisplayName();
            const TkvcField* value = vReading.Field(column);
            if (value == nullptr || value->GetIsNull()) continue;
            WriteID(vWriting.Param(column), References[i]->SyncIDToID(ValueOf(value), vDirection));
        }
    };
    translate(FForeigns);
    translate(FLinks);
    // The parent travels as its sync id, which never lands in the key
    // column: the parent's key when the writing database has the parent,
    // else null until Finish links the rows.
    if (!FKeyFld.empty() && !FParentFld.empty()) {
        const TkvcField* parent = vReading.Field(FParentFld);
        TkvcParam* param = vWriting.Param(FParentFld);
        if (parent != nullptr && param != nullptr && (parent->GetIsNull() || ValueOf(parent) != 0))
            WriteID(param, parent->GetIsNull() ? 0 : ParentKeyOf(ValueOf(parent), vDirection));
    }
}

Int64 TDBSyncItem::ParentKeyOf(Int64 vSyncID, TSyncDirection vDirection) {
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(vDirection == sdMTS ? *DstTrans() : *SrcTrans());
    command->SetSQLText("select " + Q(FKeyFld) + " from " + Q(FName) + " where " +
                        Q(vDirection == sdMTS ? FSyncMasterFldName : FSyncIDFldName) + " = " + IDText(vSyncID));
    return ExecuteQuery(*command, nullptr) && !command->Done() ? ValueOf(command->Fields()->Items(0)) : 0;
}

// --- conflicts -------------------------------------------------------------------------------------

bool TDBSyncItem::CheckConflict(Int64 vSyncID, const std::string& vCode, TSyncAction& vAction, std::string& vMessage) {
    vMessage.clear();
    if (FCodeFld.empty() || vCode.empty()) return false;
    std::unique_ptr<TkvcSQLCommand> pending = NewCommand(*DstTrans());
    pending->SetSQLText("select " + Q("SclgAction") + ", " + Q("SclgID") + ", " + Q("SclgSyncID") + ", " +
                        Q("SclgSyncMaster") + " from " + Q("SyncLogs") + " where " + Q("SclgGuid") + " = ?Guid and " +
                        Q("SclgCode") + " = ?Code order by " + Q("SclgID"));
    kvFields::WriteAsString(pending->Param("Guid"), FTableItem->Guid());
    kvFields::WriteAsString(pending->Param("Code"), vCode);
    if (!ExecuteQuery(*pending, nullptr) || pending->Done()) return false;
    const TSyncAction slaveAction =
        prmSyncManager::ActionToSyncAction(kvFields::ReadAsString(pending->Field("SclgAction")));
    const Int64 logID = ValueOf(pending->Field("SclgID"));
    const Int64 slaveSyncID = ValueOf(pending->Field("SclgSyncID"));
    const Int64 slaveMaster = ValueOf(pending->Field("SclgSyncMaster"));
    const auto dropLog = [&] {
        std::unique_ptr<TkvcSQLCommand> drop = NewCommand(*DstTrans());
        drop->SetSQLText("delete from " + Q("SyncLogs") + "\rwhere " + Q("SclgID") + " = " + IDText(logID));
        (void)ExecuteQuery(*drop, nullptr);
    };
    const bool masterWins = FManager != nullptr && FManager->ConflictUseNasterData();
    if (masterWins && vAction == saInsert && slaveAction == saInsert) {
        dropLog();
        std::unique_ptr<TkvcSQLCommand> link = NewCommand(*DstTrans());
        link->SetSQLText("update " + Q(FName) + " set " + Q(FSyncMasterFldName) + " = " + IDText(vSyncID) + " where " +
                         Q(FSyncIDFldName) + " = " + IDText(slaveSyncID));
        (void)ExecuteQuery(*link, nullptr);
        vAction = saUpdate;
        return false;
    }
    if (masterWins && vAction == saUpdate && slaveAction == saUpdate && vSyncID == slaveMaster) {
        dropLog();
        return false;
    }
    vMessage = "conflict " + FName + ": \r" + "  Src " + cSyncActionNames[vAction] + ": SyncID: " + IDText(vSyncID) +
               "  Code: " + vCode + "\r" + "  Dst " + cSyncActionNames[slaveAction] +
               ": SyncID: " + IDText(slaveSyncID) + "  \r";
    return !vMessage.empty();
}

// --- start values and parent links ----------------------------------------------------------------

Int64 TDBSyncItem::MaxOf(TkvcSQLTransaction& vTransaction, const std::string& vColumn) {
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(vTransaction);
    command->SetSQLText("select max(" + Q(vColumn) + ") " + Q("Value") + " from " + Q(FName));
    if (!ExecuteQuery(*command, nullptr) || command->Done()) return 0;
    return ValueOf(command->Field("Value"));
}

void TDBSyncItem::Starting() {
    if (!FKeyFld.empty()) {
        FKeyValue = MaxOf(*SrcTrans(), FKeyFld);
        FManager->DoMessage(rtl::Format("Setting %s Key Value: %d", {FKeyFld, FKeyValue}));
    }
    if (!FBaseFld.empty()) {
        FBaseValue = MaxOf(*DstTrans(), FBaseFld);
        FManager->DoMessage(rtl::Format("Setting %s Base Value: %d", {FBaseFld, FBaseValue}));
    }
}

void TDBSyncItem::Finish() {
    if (FParents.empty()) return;
    const auto statement = [this](const std::string& SyncColumn) {
        return "update " + Q(FName) + " set " + Q(FParentFld) + " = (select " + Q(FKeyFld) + " from " + Q(FName) +
               " where " + Q(SyncColumn) + " = ?Parent) where " + Q(SyncColumn) + " = ?Key";
    };
    std::unique_ptr<TkvcSQLCommand> master = NewCommand(*SrcTrans());
    std::unique_ptr<TkvcSQLCommand> slave = NewCommand(*DstTrans());
    std::unique_ptr<TkvcSQLCommand> lookup = NewCommand(*DstTrans());
    master->SetSQLText(statement(FSyncIDFldName));
    slave->SetSQLText(statement(FSyncMasterFldName));
    lookup->SetSQLText("select " + Q("bbb") + "." + Q(FSyncMasterFldName) + " " + Q("Parent") + " from " + Q(FName) +
                       " " + Q("aaa") + " left join " + Q(FName) + " " + Q("bbb") + " on " + Q("bbb") + "." +
                       Q(FKeyFld) + " = " + Q("aaa") + "." + Q(FParentFld) + " where " + Q("aaa") + "." +
                       Q(FSyncMasterFldName) + " = ?Key");
    const std::vector<TSyncParentInfo> parents = std::move(FParents);
    FParents.clear();
    for (const TSyncParentInfo& entry : parents) {
        Int64 parentKey = entry.ParentKey;
        if (parentKey == -1) {
            if (entry.Dir == sdMTS) throw EprmException("must not be zero");
            lookup->Close();
            kvFields::WriteAsInt64(lookup->Param("Key"), entry.Key);
            parentKey = ExecuteQuery(*lookup, nullptr) && !lookup->Done() ? ValueOf(lookup->Field("Parent")) : 0;
        }
        TkvcSQLCommand& command = entry.Dir == sdSTM ? *master : *slave;
        command.Close();
        WriteID(command.Param("Parent"), parentKey);
        kvFields::WriteAsInt64(command.Param("Key"), entry.Key);
        (void)ExecuteQuery(command, nullptr);
    }
}

// --- info items ------------------------------------------------------------------------------------

void TDBInfoSyncItem::Init() {
    TDBSyncItem::Init();
    std::vector<std::string> conditions;
    for (TprmSQLItem* field : *FFieldsItem)
        if (field->GetAsBoolean("Primary"))
            conditions.push_back(Q(field->GetDisplayName()) + " = ?" + field->GetDisplayName());
    // Without a natural key there is nothing to look up by.
    if (conditions.empty()) return;
    FFindKeyCMD = NewCommand(*DstTrans());
    FFindKeyCMD->SetSQLText("select " + Q(FKeyFld) + " from " + Q(FName) + " where " + Joined(conditions, " and "));
}

void TDBInfoSyncItem::Finish() {
    FFindKeyCMD.reset();
    TDBSyncItem::Finish();
}

bool TDBInfoSyncItem::DoBeforeAddRec(TkvcSQLCommand&, TkvcSQLCommand& vWriting) {
    if (FFindKeyCMD == nullptr) return true;
    FFindKeyCMD->Close();
    for (TprmSQLItem* field : *FFieldsItem) {
        if (!field->GetAsBoolean("Primary")) continue;
        const TkvcParam* source = vWriting.Param(field->GetDisplayName());
        TkvcParam* target = FFindKeyCMD->Param(field->GetDisplayName());
        if (source == nullptr || target == nullptr) continue;
        target->SetValue(source->GetValue());
    }
    if (!ExecuteQuery(*FFindKeyCMD, nullptr) || FFindKeyCMD->Done()) return true;
    FManager->DoMessage("Find Key ");
    LogQuery(FFindKeyCMD.get(), nullptr);
    return false;
}

// --- data items ------------------------------------------------------------------------------------

bool TDBDataSyncItem::DoBeforeAddRec(TkvcSQLCommand&, TkvcSQLCommand& vWriting) {
    const auto shift = [&vWriting](const std::string& Column, Int64 By) {
        TkvcParam* param = Column.empty() ? nullptr : vWriting.Param(Column);
        if (param != nullptr && !param->GetIsNull()) kvFields::WriteAsInt64(param, kvFields::ReadAsInt64(param) + By);
    };
    if (!FManualFld.empty())
        if (TkvcParam* manual = vWriting.Param(FManualFld)) kvFields::WriteAsInt64(manual, 0);
    shift(FKeyFld, FKeyValue);
    shift(FBaseFld, FBaseValue);
    return false;
}

// --- detail items ----------------------------------------------------------------------------------

void TDBDetailSyncItem::DoHandleIDs(Int64, Int64, Int64 vMasterKey, Int64 vSlaveKey, TSyncAction vAction,
                                    TSyncDirection vDirection) {
    const Int64 readKey = vDirection == sdMTS ? vMasterKey : vSlaveKey;
    const Int64 writeKey = vDirection == sdMTS ? vSlaveKey : vMasterKey;
    // Without both keys the rows cannot be told apart from another parent's.
    if (FKeyFld.empty() || readKey == 0 || writeKey == 0) return;
    TkvcSQLTransaction& readTR = vDirection == sdMTS ? *SrcTrans() : *DstTrans();
    TkvcSQLTransaction& writeTR = vDirection == sdMTS ? *DstTrans() : *SrcTrans();
    if (vAction == saUpdate) {
        std::unique_ptr<TkvcSQLCommand> clear = NewCommand(writeTR);
        clear->SetSQLText("delete from " + Q(FName) + " where " + Q(FKeyFld) + " = ?Key");
        kvFields::WriteAsInt64(clear->Param("Key"), writeKey);
        (void)ExecuteQuery(*clear, nullptr);
    }
    std::string list, joins;
    SelectList(vDirection, list, joins, "");
    std::unique_ptr<TkvcSQLCommand> reading = NewCommand(readTR);
    reading->SetSQLText("select " + list + " from " + Q(FName) + " " + Q("Tbl") + " " + joins + "\r" + "where " +
                        Q("Tbl") + "." + Q(FKeyFld) + " = ?Key");
    kvFields::WriteAsInt64(reading->Param("Key"), readKey);
    std::vector<std::string> columns, params;
    for (TprmSQLItem* field : *FFieldsItem) {
        if (!FieldAccepted(field)) continue;
        columns.push_back(Q(field->GetDisplayName()));
        params.push_back(ParamOf(field->GetDisplayName()));
    }
    std::unique_ptr<TkvcSQLCommand> writing = NewCommand(writeTR);
    writing->SetSQLText("insert into " + Q(FName) + " (" + Joined(columns, ", ") + ") values (" + Joined(params, ", ") +
                        ")");
    for (bool more = ExecuteQuery(*reading, nullptr); more && !reading->Done(); more = reading->Next()) {
        SrcToDst(*reading, *writing);
        DoBeforeExecuteDst(*reading, *writing, saInsert, vDirection);
        WriteID(writing->Param(FKeyFld), writeKey);
        (void)ExecuteQuery(*writing, reading.get());
    }
}

// --- cache items -----------------------------------------------------------------------------------

TDBCacheSyncItem::TDBCacheSyncItem(TDBSyncManager* vManager, TprmSQLItem* vTable)
    : TDBSyncItem(vManager, vTable), FHash(std::make_unique<TSyncHash>(1024)) {}

TDBCacheSyncItem::~TDBCacheSyncItem() = default;

std::unique_ptr<TSyncHashItem> TDBCacheSyncItem::CreateHash(Int64 vSyncID) {
    auto entry = std::make_unique<TSyncHashItem>();
    entry->Key = vSyncID;
    std::unique_ptr<TkvcSQLCommand> master = NewCommand(*SrcTrans());
    master->SetSQLText("select " + Q(FKeyFld) + " from " + Q(FName) + " where " + Q(FSyncIDFldName) + " = " +
                       IDText(vSyncID));
    if (ExecuteQuery(*master, nullptr) && !master->Done()) entry->SrcID = ValueOf(master->Fields()->Items(0));
    std::unique_ptr<TkvcSQLCommand> slave = NewCommand(*DstTrans());
    slave->SetSQLText("select " + Q(FKeyFld) + ", " + Q(FSyncIDFldName) + " from " + Q(FName) + " where " +
                      Q(FSyncMasterFldName) + " = " + IDText(vSyncID));
    if (ExecuteQuery(*slave, nullptr) && !slave->Done()) {
        entry->DstID = ValueOf(slave->Fields()->Items(0));
        entry->SlaveID = ValueOf(slave->Fields()->Items(1));
    }
    return entry;
}

Int64 TDBCacheSyncItem::SyncIDToID(Int64 vSyncID, TSyncDirection vDirection) {
    const auto keyOf = [vDirection](const TSyncHashItem& Entry) {
        return vDirection == sdSTM ? Entry.SrcID : Entry.DstID;
    };
    if (PSyncHashItem found = FHash->Find(vSyncID); found != nullptr && keyOf(*found) != 0) return keyOf(*found);
    std::unique_ptr<TSyncHashItem> entry = CreateHash(vSyncID);
    const Int64 key = keyOf(*entry);
    if (key == 0) return 0; // asked again once the row has arrived
    if (!FHash->Modify(vSyncID, entry->SlaveID, entry->SrcID, entry->DstID)) FHash->Add(std::move(entry));
    return key;
}

void TDBCacheSyncItem::DoHandleIDs(Int64 vMasterSyncID, Int64 vSlaveSyncID, Int64 vMasterKey, Int64 vSlaveKey,
                                   TSyncAction, TSyncDirection) {
    if (vMasterSyncID == 0 || vMasterKey == 0 || vSlaveKey == 0) return;
    if (!FHash->Modify(vMasterSyncID, vSlaveSyncID, vMasterKey, vSlaveKey))
        FHash->Add(vMasterSyncID, vSlaveSyncID, vMasterKey, vSlaveKey);
}

// --- lists -----------------------------------------------------------------------------------------

TDBSyncItem* TDBSyncItemsList::Find(const std::string& vName) const {
    if (vName.empty()) return nullptr;
    for (TDBSyncItem* item : *this)
        if (rtl::SameText(item->Name(), vName)) return item;
    return nullptr;
}

TDBSyncItem* TDBSyncItems::GetSyncHashItem(TprmSQLItem* vTable, TDBSyncItemClass vItemClass) {
    for (TDBSyncItem* item : *this)
        if (item->TableItem() == vTable) return item;
    if (vItemClass == nullptr) {
        const std::string kind = rtl::Trim(vTable->GetParam("SyncClass"));
        if (rtl::SameText(kind, "Cache"))
            vItemClass = SyncItemClass<TDBCacheSyncItem>();
        else if (rtl::SameText(kind, "Info"))
            vItemClass = SyncItemClass<TDBInfoSyncItem>();
        else if (rtl::SameText(kind, "Data"))
            vItemClass = SyncItemClass<TDBDataSyncItem>();
        else
            vItemClass = SyncItemClass<TDBSyncItem>();
    }
    std::unique_ptr<TDBSyncItem> made = vItemClass(FManager, vTable);
    TDBSyncItem* item = made.get();
    Add(std::move(made));

    TprmSQLList& tables = *FManager->Tables();
    if (!item->FLinkTo.empty())
        if (TprmSQLItem* linked = tables.FindName(item->FLinkTo)) item->FLinkItem = GetSyncHashItem(linked);
    for (TprmSQLItem* table : tables)
        if (rtl::SameText(table->GetParam("SyncMaster"), item->FName))
            item->FDetails.push_back(GetSyncHashItem(table, SyncItemClass<TDBDetailSyncItem>()));
    if (item->FLinkItem != nullptr) WarnRawReference(*item, item->FKeyFld, *item->FLinkItem);
    for (size_t i = 0; i < item->FLinks.size(); ++i) {
        const TprmSQLItem* field = item->FFieldsItem->Items(static_cast<Int64>(i));
        const auto resolve = [this, item, field](const std::string& Name) {
            TprmSQLItem* table = FManager->FindItem("Table", Name);
            if (table == nullptr) throw EprmException("Table is null " + Name);
            TDBSyncItem* referenced = GetSyncHashItem(table);
            WarnRawReference(*item, field->GetDisplayName(), *referenced);
            return referenced;
        };
        if (const std::string link = field->GetParam("Link"); !link.empty()) item->FLinks[i] = resolve(link);
        if (const std::string foreign = field->GetParam("ForeignTable"); !foreign.empty())
            item->FForeigns[i] = resolve(foreign);
    }
    return item;
}

// Only a cache item translates a sync id into the writing database's key;
// any other synced table's rows are referred to by the sync id itself, which
// names another row there (or none). A detail's key column is left out: it
// is set from its parent's key.
void TDBSyncItems::WarnRawReference(const TDBSyncItem& vItem, const std::string& vColumn,
                                    const TDBSyncItem& vReferenced) {
    const TprmSQLItem* table = vReferenced.TableItem();
    if (!table->IsSynced() || rtl::SameText(rtl::Trim(table->GetParam("SyncClass")), "Cache")) return;
    if (dynamic_cast<const TDBDetailSyncItem*>(&vItem) != nullptr && rtl::SameText(vColumn, vItem.KeyFld())) return;
    FManager->DoMessage("Warning: \"" + vItem.Name() + "\".\"" + vColumn + "\" refers to \"" + vReferenced.Name() +
                        "\", whose sync class is not Cache: the reference is carried as a raw sync id");
}

void TDBSyncItems::Finish() {
    for (TDBSyncItem* item : *this)
        item->Finish();
}

Integer TDBCacheItemsList::Add(const std::string& vName, TDBSyncItem* vItem) {
    const Integer index = TDBSyncItemsList::Add(vItem);
    if (FNames.size() <= static_cast<size_t>(index)) FNames.resize(static_cast<size_t>(index) + 1);
    FNames[static_cast<size_t>(index)] = vName;
    return index;
}

std::string TDBCacheItemsList::GetNames(Integer vIndex) const {
    return vIndex >= 0 && static_cast<size_t>(vIndex) < FNames.size() ? FNames[static_cast<size_t>(vIndex)]
                                                                      : std::string();
}

namespace prmSyncItems {

std::string QuotedName(const std::string& vName) {
    std::string quoted = "\"";
    for (const char c : vName) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

TDBCacheSyncItem* GetCachees(Integer vIndex, const TStrings& vList) {
    if (vIndex < 0 || vIndex >= vList.Count()) return nullptr;
    return dynamic_cast<TDBCacheSyncItem*>(vList.Objects(vIndex));
}

} // namespace prmSyncItems
