// Models (saved templates of a kind, table "Models") and the parser base
// whose layouts live in "Parsers"; part of the unit vqeClasses.

#include "core/model/vqeClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlStrings.h"

namespace {

// The session's main transaction; nullptr when not connected.
TkvcSQLTransaction* SessionTransaction() {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() ? session->Transaction() : nullptr;
}

} // namespace

// ---- TvqeModelItem, TvqeModel -------------------------------------------------------------------

TvqeModel* TvqeModelItem::Model() const {
    return dynamic_cast<TvqeModel*>(Items());
}

const TPropTable TvqeModel::Table{"TvqeModel", nullptr, {}, {}};

std::string TvqeModel::Title() const {
    return prmLangs::_("msg" + Guid());
}

std::unique_ptr<TVQLItem> TvqeModel::DoCreateItem(const std::string&, const std::string&) {
    return rtl::New<TvqeModelItem>();
}

bool TvqeModel::DoEdit(const std::shared_ptr<IMiscParams>& vParams) {
    const std::string seed = BrowsingSeed();
    if (seed.empty() || prmEngines::SeedList()->Find(seed) == nullptr) return false;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams(vParams, "");
    params->GetParam("Model")->SetAsObject(this);
    return prmEngines::SeedList()->Execute(seed, params);
}

// ---- TvqeModels ---------------------------------------------------------------------------------

std::string TvqeModelClass::Title() const {
    return prmLangs::_("msg" + Guid);
}

void TvqeModels::Add(TvqeModelClass vClass) {
    FItems.push_back(std::move(vClass));
}

const TvqeModelClass* TvqeModels::Find(const std::string& vGuid) const {
    if (vGuid.empty()) return nullptr;
    for (const TvqeModelClass& item : FItems)
        if (rtl::SameText(item.Guid, vGuid)) return &item;
    return nullptr;
}

std::unique_ptr<TvqeModel> TvqeModels::CreateModel(const std::string& vGuid, const std::string& vName,
                                                   const std::string& vData) const {
    const TvqeModelClass* kind = Find(vGuid);
    if (kind == nullptr || vData.empty()) return nullptr;
    std::unique_ptr<TvqeModel> model = kind->Create();
    model->SetAsString(vData);
    model->SetName(vName);
    return model;
}

namespace {

std::unique_ptr<TvqeModel> ModelOfRow(const TvqeModelClass& vKind, const TModelsRec& vRow) {
    std::unique_ptr<TvqeModel> model = vKind.Create();
    if (!vRow.Data.empty()) model->SetAsString(vRow.Data);
    model->SetID(vRow.ID);
    model->SetName(vRow.Name);
    model->SetInactive(vRow.Inactive);
    return model;
}

} // namespace

std::unique_ptr<TvqeModelItems> TvqeModels::CreateItems(TkvcSQLTransaction& vTransaction, const std::string& vGuid,
                                                        Integer vID, Integer vElement) const {
    auto items = std::make_unique<TvqeModelItems>();
    const TvqeModelClass* kind = Find(vGuid);
    if (kind == nullptr) return items;
    std::string sql = "select \"MdlID\", \"MdlGuid\", \"MdlName\", \"MdlData\", \"MdlInactive\" from \"Models\""
                      " where \"MdlGuid\" = ?Guid";
    if (vID != 0) sql += " and \"MdlID\" = ?ID";
    if (vElement != 0) sql += " and \"MdlElement\" = ?Element";
    sql += " order by \"MdlID\"";
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(sql);
    kvFields::WriteAsString(command->Param("Guid"), vGuid);
    if (vID != 0) kvFields::WriteAsInteger(command->Param("ID"), vID);
    if (vElement != 0) kvFields::WriteAsInteger(command->Param("Element"), vElement);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        items->Add(ModelOfRow(*kind, TModelsRec::Create(*command)));
    return items;
}

std::unique_ptr<TvqeModelItems> TvqeModels::CreateItems(const std::string& vGuid, Integer vID, Integer vElement) const {
    TkvcSQLTransaction* transaction = SessionTransaction();
    return transaction != nullptr ? CreateItems(*transaction, vGuid, vID, vElement)
                                  : std::make_unique<TvqeModelItems>();
}

std::unique_ptr<TvqeModel> TvqeModels::LoadModel(TkvcSQLTransaction& vTransaction, Integer vID) const {
    if (vID == 0) return nullptr;
    std::unique_ptr<TkvcSQLCommand> command =
        vTransaction.CreateCommand("select \"MdlID\", \"MdlGuid\", \"MdlName\", \"MdlData\", \"MdlInactive\" from "
                                   "\"Models\" where \"MdlID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), vID);
    if (!command->Execute(true) || command->Done()) return nullptr;
    const TModelsRec row = TModelsRec::Create(*command);
    const TvqeModelClass* kind = Find(row.Guid);
    return kind != nullptr ? ModelOfRow(*kind, row) : nullptr;
}

void TvqeModels::Save(TkvcSQLTransaction& vTransaction, TvqeModel& vModel) const {
    prmDB::TRExecuteCommand(
        vTransaction,
        [&](TkvcSQLCommand& Command) {
            const bool isNew = vModel.ID() == 0;
            Command.SetSQLText(isNew ? "insert into \"Models\" (\"MdlGuid\", \"MdlName\", \"MdlElement\", "
                                       "\"MdlInactive\", \"MdlData\") values (?Guid, ?Name, ?Element, ?Inactive, "
                                       "?Data) returning \"MdlID\""
                                     : "update \"Models\" set \"MdlName\" = ?Name, \"MdlElement\" = ?Element, "
                                       "\"MdlInactive\" = ?Inactive, \"MdlData\" = ?Data where \"MdlID\" = ?ID");
            if (isNew)
                kvFields::WriteAsString(Command.Param("Guid"), vModel.Guid());
            else
                kvFields::WriteAsInteger(Command.Param("ID"), vModel.ID());
            kvFields::WriteAsString(Command.Param("Name"), vModel.Name());
            kvFields::WriteAsInteger(Command.Param("Element"), vModel.Element());
            kvFields::WriteAsBoolean(Command.Param("Inactive"), vModel.Inactive());
            kvFields::WriteAsString(Command.Param("Data"), vModel.GetAsString());
            const bool row = Command.Execute(true);
            if (isNew && row && !Command.Done()) vModel.SetID(kvFields::ReadAsInteger(Command.Fields()->Items(0)));
        },
        false);
}

bool TvqeModels::Edit(TkvcSQLTransaction& vTransaction, Integer vID,
                      const std::shared_ptr<IMiscParams>& vParams) const {
    std::unique_ptr<TvqeModel> model = LoadModel(vTransaction, vID);
    if (!model || !model->Edit(vParams)) return false;
    Save(vTransaction, *model);
    return true;
}

bool TvqeModels::Edit(Integer vID, const std::shared_ptr<IMiscParams>& vParams) const {
    TkvcSQLTransaction* transaction = SessionTransaction();
    return transaction != nullptr && Edit(*transaction, vID, vParams);
}

bool TvqeModels::Insert(TkvcSQLTransaction& vTransaction, const std::string& vGuid,
                        const std::shared_ptr<IMiscParams>& vParams) const {
    const TvqeModelClass* kind = Find(vGuid);
    if (kind == nullptr) return false;
    std::unique_ptr<TvqeModel> model = kind->Create();
    if (!model->Edit(vParams)) return false;
    Save(vTransaction, *model);
    return true;
}

bool TvqeModels::Insert(const std::string& vGuid, const std::shared_ptr<IMiscParams>& vParams) const {
    TkvcSQLTransaction* transaction = SessionTransaction();
    return transaction != nullptr && Insert(*transaction, vGuid, vParams);
}

TvqeModels& vqeModels() {
    static TvqeModels models;
    return models;
}

// ---- TvqeCustomParser ---------------------------------------------------------------------------

const TPropTable TvqeCustomParser::Table{"TvqeCustomParser", &TprmCustomParser::Table, {}, {}};

namespace {
const TPropTableRegistrar vqeModelTable(&TvqeModel::Table);
const TPropTableRegistrar vqeParserTable(&TvqeCustomParser::Table);
} // namespace

TkvcSQLTransaction* TvqeCustomParser::Transaction() const {
    return FTransaction != nullptr ? FTransaction : SessionTransaction();
}

TkvcSQLTransaction& TvqeCustomParser::CheckedTransaction() const {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr)
        throw EprmException(
            rtl::Format("Cannot use the layouts of parser \"%s\": the session is not connected", {ClassName()}));
    return *transaction;
}

bool TvqeCustomParser::DoBeginChops() {
    TkvcSQLTransaction& transaction = CheckedTransaction();
    FStarted = !transaction.Active();
    if (FStarted) transaction.Start();
    return true;
}

void TvqeCustomParser::DoEndChops(bool vCompleted) {
    TkvcSQLTransaction* transaction = Transaction();
    const bool started = FStarted;
    FStarted = false;
    if (transaction == nullptr || !transaction->Active()) return;
    if (!vCompleted)
        transaction->Rollback();
    else if (started)
        transaction->Commit();
}

void TvqeCustomParser::DoLoad(const std::string& vName) {
    Clear();
    SetName(vName);
    std::unique_ptr<TkvcSQLCommand> command = CheckedTransaction().CreateCommand(
        "select \"PrsData\" from \"Parsers\" where \"PrsName\" = ?Name and \"PrsClassing\" = ?Classing"
        " order by \"PrsID\" desc");
    kvFields::WriteAsString(command->Param("Name"), vName);
    kvFields::WriteAsInteger(command->Param("Classing"), Classing());
    if (!command->Execute(true) || command->Done()) return;
    const std::string data = kvFields::ReadAsString(command->Fields()->Items(0));
    if (!data.empty()) SetAsString(data);
    SetName(vName);
}

void TvqeCustomParser::DeleteLayout(TkvcSQLCommand& vCommand) const {
    vCommand.SetSQLText("delete from \"Parsers\" where \"PrsName\" = ?Name and \"PrsClassing\" = ?Classing");
    kvFields::WriteAsString(vCommand.Param("Name"), Name());
    kvFields::WriteAsInteger(vCommand.Param("Classing"), Classing());
    (void)vCommand.Execute(false);
}

void TvqeCustomParser::DoSave() {
    if (Name().empty()) throw EprmException("Cannot save a parser layout without a name");
    const std::string data = GetAsString();
    prmDB::TRExecuteCommand(
        CheckedTransaction(),
        [&](TkvcSQLCommand& Command) {
            DeleteLayout(Command);
            Command.SetSQLText("insert into \"Parsers\" (\"PrsName\", \"PrsClassing\", \"PrsData\")"
                               " values (?Name, ?Classing, ?Data)");
            kvFields::WriteAsString(Command.Param("Name"), Name());
            kvFields::WriteAsInteger(Command.Param("Classing"), Classing());
            kvFields::WriteAsString(Command.Param("Data"), data);
            (void)Command.Execute(false);
        },
        false);
}

void TvqeCustomParser::DoDelete() {
    if (Name().empty()) return;
    prmDB::TRExecuteCommand(
        CheckedTransaction(), [&](TkvcSQLCommand& Command) { DeleteLayout(Command); }, false);
}
