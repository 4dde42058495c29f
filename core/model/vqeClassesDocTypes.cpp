// Document types, document actions, workflow classes, information providers
// and record-kind plug-ins.
#include "core/model/vqeClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

namespace {

// The session's transaction; raises when there is none to use.
TkvcSQLTransaction& ConnectedTransaction(const char* vWhat) {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr && session->GetDB() != nullptr && session->GetDB()->Connected()
                                          ? session->GetTransaction()
                                          : nullptr;
    if (transaction == nullptr)
        throw EprmException(rtl::Format("Cannot %s document type: no session is connected", {std::string(vWhat)}));
    return *transaction;
}

// Gives a new item its ID 0 back unless the save that numbered it went through.
struct TNewIDGuard {
    Integer& ID;
    bool Armed;
    ~TNewIDGuard() {
        if (Armed) ID = 0;
    }
};

} // namespace

// ---- document types -----------------------------------------------------------------------

void TvqeDocTypeItem::Save(TkvcSQLTransaction& vTransaction) {
    const bool isNew = ID == 0;
    TNewIDGuard guard{ID, isNew};
    prmDB::TRExecute(
        vTransaction,
        [&](TkvcSQLCommand& Command) {
            if (isNew) {
                Command.SetSQLText("select nextval('SeqElmID')");
                if (!Command.Execute(true) || Command.Done())
                    throw EprmException(rtl::Format("Cannot save document type \"%s\": no new ID", {Name}));
                ID = kvFields::ReadAsInteger(Command.Fields()->Items(0));
                Command.SetSQLText("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"ElmDepartment\", "
                                   "\"DctGuid\", \"DctGroup\") values (?ID, ?Name, ?Department, ?Guid, ?Group)");
            } else {
                Command.SetSQLText("update \"DocTypes\" set \"ElmName\" = ?Name, \"ElmDepartment\" = ?Department, "
                                   "\"DctGuid\" = ?Guid, \"DctGroup\" = ?Group where \"ElmID\" = ?ID");
            }
            kvFields::WriteAsInteger(Command.Param("ID"), ID);
            kvFields::WriteAsString(Command.Param("Name"), Name);
            kvFields::WriteAsInteger(Command.Param("Department"), Department);
            kvFields::WriteAsString(Command.Param("Guid"), Guid);
            kvFields::WriteAsInteger(Command.Param("Group"), Group);
            (void)Command.Execute(false);
        },
        false);
    guard.Armed = false;
}

void TvqeDocTypeItem::Save() {
    Save(ConnectedTransaction("save"));
}

void TvqeDocTypeItem::Delete(TkvcSQLTransaction& vTransaction) {
    if (ID == 0) return;
    prmDB::TRExecute(
        vTransaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("delete from \"DocTypes\" where \"ElmID\" = ?ID");
            kvFields::WriteAsInteger(Command.Param("ID"), ID);
            (void)Command.Execute(false);
        },
        false);
}

void TvqeDocTypeItem::Delete() {
    Delete(ConnectedTransaction("delete"));
}

std::string TvqeDocTypeItem::GuidCaption() const {
    const TDocTypeClass* docClass = DocTypeClasses().Find(Guid);
    return docClass != nullptr ? docClass->Caption() : std::string();
}

void TvqeDocTypesList::ReLoad(TkvcSQLTransaction& vTransaction) {
    FItems.clear();
    prmDB::TRExecute(
        vTransaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("select \"ElmID\", \"ElmName\", \"DctGroup\", \"DcgName\", \"ElmDepartment\", "
                               "\"DctGuid\", \"DctOperation\", \"DctExtension\" from \"DocTypes\" "
                               "left join \"DscGroups\" on \"DcgID\" = \"DctGroup\" order by \"ElmName\", \"ElmID\"");
            for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
                auto item = std::make_unique<TvqeDocTypeItem>();
                auto* fields = Command.Fields();
                item->ID = kvFields::ReadAsInteger(fields->Items(0));
                item->Name = kvFields::ReadAsString(fields->Items(1));
                item->Group = kvFields::ReadAsInteger(fields->Items(2));
                item->GroupName = kvFields::ReadAsString(fields->Items(3));
                item->Department = kvFields::ReadAsInteger(fields->Items(4));
                item->Guid = kvFields::ReadAsString(fields->Items(5));
                item->Operation = kvFields::ReadAsInteger(fields->Items(6));
                item->Extension = kvFields::ReadAsString(fields->Items(7));
                FItems.push_back(std::move(item));
            }
        },
        false);
}

TvqeDocTypeItem* TvqeDocTypesList::Find(Integer vID) const {
    for (const std::unique_ptr<TvqeDocTypeItem>& item : FItems)
        if (item->ID == vID) return item.get();
    return nullptr;
}

std::string TvqeDocTypesList::GetDctNames(Integer vID) const {
    const TvqeDocTypeItem* item = vID == 0 ? nullptr : Find(vID);
    return item != nullptr ? item->Name : std::string();
}

// ---- document actions ---------------------------------------------------------------------

TDocAction* TDocActions::Find(const std::string& vGuid) const {
    return FindBy(vGuid, [](const TDocAction& Action) -> const std::string& { return Action.Guid(); });
}

void TDocActions::Execute(TkvcSQLTransaction& vTransaction, Int64 vStageItem, Int64 vJournal, Cardinal vKind, Int64 vID,
                          const std::string& vGuid) const {
    TDocAction* action = Find(vGuid);
    if (action == nullptr) return;
    TdaData data;
    data.ID = vID;
    data.DstmID = vStageItem;
    data.Journal = vJournal;
    data.Muniment = vKind;
    action->Execute(vTransaction, data);
}

TDocActions& DocActions() {
    static TDocActions actions;
    return actions;
}

// ---- workflow classes ---------------------------------------------------------------------

TDocTypeClass* TDocTypeClass::Create(const std::string& vGuid, const std::string& vTable, const std::string& vIDFld,
                                     const std::string& vMunimentFld, const std::string& vJournalFld,
                                     const std::string& vNameFld, const std::string& vCreateDateFld,
                                     const std::string& vSessionFld, const std::string& vDocFld,
                                     const std::string& vNoteFld, const std::string& vDepartmentFld,
                                     const std::string& vDocTypeFld, const TSQLText& vCustomWhere) {
    TWorkFlowData data{vGuid,       vTable,  vIDFld,   vMunimentFld,   vJournalFld, vNameFld,    vCreateDateFld,
                       vSessionFld, vDocFld, vNoteFld, vDepartmentFld, vDocTypeFld, vCustomWhere};
    return DocTypeClasses().Add(std::make_unique<TDocTypeClass>(std::move(data)));
}

std::string TDocTypeClass::Caption() const {
    return prmLangs::_("msg" + FData.DwfGuid);
}

void TDocTypeClass::GatherSQL(TSQLGather& vGather) const {
    vGather.Create(TSQLName(FData.DwfTable));
    const TSQLText table = vGather.DBName(TSQLName(FData.DwfTable));
    // The table's own field, or a null, as the column's type: the classes'
    // selects are joined by union, and a type may name, say, an account id
    // as its documents' name.
    auto own = [&](const std::string& vField, const TSQLText& vType) {
        if (vField.empty()) return "cast(null as " + vType + ")";
        return "cast(" + table + "." + vGather.DBName(TSQLName(vField)) + " as " + vType + ")";
    };
    // A name of a joined table when the class has the field to join on.
    auto joined = [&](const std::string& vField, const TSQLText& vTable, const TSQLText& vAlias, const TSQLText& vKey,
                      const TSQLText& vName) {
        if (vField.empty()) return TSQLText("cast(null as text)");
        vGather.RegisterJoin("left join " + vTable + " " + vAlias + " on " + vAlias + "." + vKey + " = " +
                             own(vField, "integer"));
        return vAlias + "." + vName;
    };
    const TSQLText munName = joined(FData.DwfMunimentFld, "\"Muniments\"", "dwfm", "\"MunID\"", "\"MunName\"");
    const TSQLText typeName = joined(FData.DwfDocTypeFld, "\"DocTypes\"", "dwft", "\"ElmID\"", "\"ElmName\"");
    const TSQLText depName = joined(FData.DwfDepartmentFld, "\"Departments\"", "dwfd", "\"ElmID\"", "\"ElmName\"");
    struct TColumn {
        TSQLText Expression;
        TSQLName Alias;
    };
    const TColumn columns[] = {
        {"cast(" + prmSQL::SQLStr(FData.DwfGuid) + " as text)", "DwfGuid"},
        {own(FData.DwfIDFld, "bigint"), "DwfID"},
        {own(FData.DwfMunimentFld, "integer"), "DwfMuniment"},
        {own(FData.DwfCreateDateFld, "timestamp"), "DwfCreateDate"},
        {own(FData.DwfSessionFld, "bigint"), "DwfSession"},
        {own(FData.DwfDocFld, "text"), "DwfDoc"},
        {own(FData.DwfNoteFld, "text"), "DwfNote"},
        {munName, "DwfMunName"},
        {own(FData.DwfJournalFld, "bigint"), "DwfJournal"},
        {own(FData.DwfNameFld, "text"), "DwfName"},
        {own(FData.DwfDepartmentFld, "integer"), "DwfDepartment"},
        {own(FData.DwfDocTypeFld, "integer"), "DwfDocType"},
        {typeName, "DwfDocTypeName"},
        {depName, "DwfDepName"},
    };
    for (const TColumn& column : columns)
        vGather.RegisterField(TSQLName(column.Expression), false, column.Alias);
    TSQLGather::AddAndOr(vGather.Where, FData.CustomWhere, "and");
}

TDocTypeClass* TDocTypeClasses::Find(const std::string& vGuid) const {
    return FindBy(vGuid, [](const TDocTypeClass& Class) -> const std::string& { return Class.Guid(); });
}

TSQLText TDocTypeClasses::GatherSQL(const TGatherProc& vProc) const {
    TSQLText sql;
    for (const std::unique_ptr<TDocTypeClass>& docClass : FItems) {
        if (docClass->Data().DwfTable.empty()) continue;
        TSQLGather gather;
        docClass->GatherSQL(gather);
        if (vProc && !vProc(*docClass, gather)) continue;
        if (!sql.empty()) sql += "\r\nunion all\r\n";
        sql += gather.FlatSelectSQL();
    }
    return sql;
}

TDocTypeClasses& DocTypeClasses() {
    static TDocTypeClasses classes;
    return classes;
}

// ---- information providers ----------------------------------------------------------------

void TInfoItems::RegisterItem(const std::string& vName, const std::string& vText) {
    FItems.push_back({vName, vText});
}

void TInfoItems::RegisterItem(const std::string& vName, Integer vValue) {
    RegisterItem(vName, std::to_string(vValue));
}

void TInfoItems::RegisterItem(const std::string& vName, Currency vAmount, const std::string& vFormat) {
    RegisterItem(vName, vFormat.empty() ? rtl::CurrToStr(vAmount) : rtl::FormatCurr(vFormat, vAmount));
}

void TInfoItems::RegisterCaption(const std::string& vText, Integer vColor) {
    FItems.push_back({{}, vText, vColor, true});
}

std::unique_ptr<TInfoItems> TInfoProvider::FillInfo(const std::string& vKey) {
    TManagedParams params;
    return FillInfo(vKey, params);
}

std::unique_ptr<TInfoItems> TInfoProvider::FillInfo(const std::string& vKey, TManagedParams& vParams) {
    auto items = std::make_unique<TInfoItems>();
    if (!vKey.empty()) DoFillInfo(vKey, vParams, *items);
    return items;
}

TInfoProvider* TInfoProviders::Find(const std::string& vName) const {
    return FindBy(vName, [](const TInfoProvider& Provider) { return Provider.Name(); });
}

std::unique_ptr<TInfoItems> TInfoProviders::CreateInfoItems(const std::string& vName, const std::string& vUID,
                                                            TManagedParams& vParams) const {
    TInfoProvider* provider = Find(vName);
    return provider != nullptr ? provider->FillInfo(vUID, vParams) : nullptr;
}

TInfoProviders& InfoProviders() {
    static TInfoProviders providers;
    return providers;
}

// ---- record-kind plug-ins -----------------------------------------------------------------

std::string TvqePlugin::Guid() const {
    const std::string name = ClassName();
    return name.size() > 1 ? name.substr(1) : std::string();
}

std::string TvqePlugin::Title() const {
    return prmLangs::_("msg" + Guid());
}

bool TvqePlugin::AcceptNew(TkvcSQLTransaction& vTransaction, TManagedParams& vParams) {
    bool accept = false;
    DoAcceptNew(vTransaction, vParams, accept);
    return accept;
}

TvqePlugin* TvqePlugins::Find(const std::string& vName) const {
    return FindBy(vName, [](const TvqePlugin& Plugin) { return Plugin.Guid(); });
}

std::vector<TvqePlugin*> TvqePlugins::EnumSupports(const std::string& vName) const {
    std::vector<TvqePlugin*> found;
    for (const std::unique_ptr<TvqePlugin>& plugin : FItems)
        if (!vName.empty() && rtl::SameText(plugin->Supports(), vName)) found.push_back(plugin.get());
    return found;
}

TvqePlugins& vqePlugins() {
    static TvqePlugins plugins;
    return plugins;
}
