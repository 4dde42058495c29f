// Part of the unit vqeSessions: the modules' agents, their classes and the data round.

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"

#include <algorithm>
#include <cctype>

// --- the agent ---------------------------------------------------------------------------------

void TvqeAgent::DoCreated() {
    TprmObject::DoCreated();
    DoCreateNotifications();
    DoOpen(FSession);
    DoOptionsUpdated();
}

void TvqeAgent::Close() {
    if (FClosed) return;
    FClosed = true;
    DoClose(FSession);
}

TkvcSQLTransaction* TvqeAgent::GetTransaction() const {
    if (FSession == nullptr || FSession->DB() == nullptr) return nullptr;
    return FSession->GetTransaction();
}

std::unique_ptr<TkvcSQLCommand> TvqeAgent::CreateCMD(TkvcSQLTransaction* vTransaction) const {
    if (FSession == nullptr) return nullptr;
    return FSession->CreateCMD(vTransaction);
}

void TvqeAgent::StartTransaction() {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) throw EprmException("Cannot start a transaction: the session is not connected");
    // The agent's outermost level is a level of the session's transaction of its own, even when another
    // agent or the caller holds one already: its commit then ends only that level, never theirs.
    if (FTransactionCount++ == 0) transaction->Start();
}

void TvqeAgent::CommitTransaction() {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (FTransactionCount == 0) return;
    if (--FTransactionCount == 0 && transaction != nullptr && transaction->Active()) transaction->Commit();
}

void TvqeAgent::RollbackTransaction() {
    TkvcSQLTransaction* transaction = GetTransaction();
    FTransactionCount = 0;
    if (transaction != nullptr && transaction->Active()) transaction->Rollback();
}

namespace {

// A plain identifier, double-quoted; anything else is refused.
std::string QuotedIdentifier(const std::string& vName) {
    const bool valid = !vName.empty() && (std::isalpha(static_cast<unsigned char>(vName[0])) || vName[0] == '_') &&
                       std::all_of(vName.begin(), vName.end(), [](char C) {
                           return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
                       });
    if (!valid) throw EprmException("Cannot use \"" + vName + "\" as a column or table name");
    return "\"" + vName + "\"";
}

} // namespace

std::string TvqeAgent::LookupName(const std::string& vTable, const std::string& vKeyField,
                                  const std::string& vNameField, Int64 vID) const {
    if (vID == 0 || FSession == nullptr) return {};
    const std::string sql = "select " + QuotedIdentifier(vNameField) + " from " + QuotedIdentifier(vTable) +
                            " where " + QuotedIdentifier(vKeyField) + " = ?ID";
    std::string result;
    FSession->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        if (Command.Execute(true) && !Command.Done()) result = kvFields::ReadAsString(Command.Fields()->Items(0));
    });
    return result;
}

// --- the classes -------------------------------------------------------------------------------

void TvqeAgentClasses::Add(TvqeAgentClass vClass) {
    if (Find(vClass.Name) != nullptr) {
        prmClasses::LogWriteln("Agent class %s is registered already: the second registration is ignored",
                               {vClass.Name});
        return;
    }
    FItems.push_back({std::move(vClass), false});
}

const TvqeAgentClass* TvqeAgentClasses::Find(const std::string& vName) const {
    for (const TEntry& entry : FItems)
        if (entry.Class.Name == vName) return &entry.Class;
    return nullptr;
}

std::vector<const TvqeAgentClass*> TvqeAgentClasses::Sorted() const {
    std::vector<const TvqeAgentClass*> result;
    for (const TEntry& entry : FItems)
        result.push_back(&entry.Class);
    std::stable_sort(result.begin(), result.end(),
                     [](const TvqeAgentClass* A, const TvqeAgentClass* B) { return A->Priority < B->Priority; });
    std::string line;
    for (const TvqeAgentClass* agentClass : result) {
        if (!line.empty()) line += "  ";
        line += rtl::Format("[%d]%s", {agentClass->Priority, agentClass->Name});
    }
    if (!line.empty()) prmSQL::RecentSQL(line);
    return result;
}

void TvqeAgentClasses::InitSeeds(TSeedItems* vTarget) {
    TSeedItems* target = vTarget != nullptr ? vTarget : prmEngines::SeedList();
    std::vector<TEntry*> order;
    for (TEntry& entry : FItems)
        order.push_back(&entry);
    std::stable_sort(order.begin(), order.end(),
                     [](const TEntry* A, const TEntry* B) { return A->Class.Priority < B->Class.Priority; });
    for (TEntry* entry : order) {
        if (entry->SeedsDone) continue;
        entry->SeedsDone = true;
        if (!entry->Class.InitSeeds) continue;
        TSeedItems seeds;
        entry->Class.InitSeeds(&seeds);
        const std::string guid = entry->Class.ClassGuid();
        while (seeds.Count() > 0) {
            std::unique_ptr<TSeedItem> seed = seeds.Extract(seeds.Items(0));
            seed->SetModuleName(guid);
            target->AddNew(std::move(seed));
        }
    }
}

namespace vqeSessions {

TvqeAgentClasses& AgentClasses() {
    static TvqeAgentClasses classes;
    return classes;
}

} // namespace vqeSessions

void RegisterAgents(TvqeAgentClass vClass) {
    vqeSessions::AgentClasses().Add(std::move(vClass));
}

// --- the session's agents ------------------------------------------------------------------------

TvqeAgent* TvqeAgents::Add(std::unique_ptr<TvqeAgent> vAgent) {
    FItems.push_back(std::move(vAgent));
    return FItems.back().get();
}

void TvqeAgents::Clear() {
    while (!FItems.empty()) {
        std::unique_ptr<TvqeAgent> agent = std::move(FItems.back());
        FItems.pop_back();
        try {
            agent->Close();
        } catch (const std::exception& error) {
            prmClasses::LogErr(rtl::Format("Cannot close the agent %s: %s", {agent->ClassName(), std::string(error.what())}));
        }
    }
}

void TvqeSession::CreateAgents() {
    for (const TvqeAgentClass* agentClass : vqeSessions::AgentClasses().Sorted())
        if (agentClass->Make) FAgents.Add(agentClass->Make(this));
}

void TvqeSession::OptionsUpdated() {
    for (Integer i = 0; i < FAgents.Count(); ++i)
        FAgents.Items(i)->DoOptionsUpdated();
}

namespace {

// The rights every data screen checks inside its own entry. Held on its own,
// such a right decides that right of every entry (a general right held and
// not allowed refuses it everywhere), so it is never offered as a general one.
bool IsScreensOwnRight(const std::string& vName) {
    for (const char* own : {"Insert", "Update", "Delete"})
        if (vName == own) return true;
    return false;
}

// The privileges that menu entries name but no module registered ("Cards" of
// the cards and of the document kinds' screens), added to vItems: an entry of
// the user's level runs only when its privilege is allowed too, so the rights
// editor must offer it.
void AddSeedsPrivileges(const TSeedItems* vSeeds, TCustomPrivileges& vItems) {
    if (vSeeds == nullptr) return;
    for (const TSeedItem* seed : *vSeeds) {
        const std::string& name = seed->Privilege();
        if (name.empty() || IsScreensOwnRight(name) || prmEngines::Privileges()->Find(name) != nullptr ||
            vItems.Find(name) != nullptr)
            continue;
        (void)TPrivilege::Create(&vItems, name);
    }
}

} // namespace

void TvqeSession::DoEnumPrivileges(TCustomPrivileges* vItems) {
    TprmPGSession::DoEnumPrivileges(vItems);
    for (Integer i = 0; i < FAgents.Count(); ++i)
        FAgents.Items(i)->DoEnumPrivileges(vItems);
    if (vItems == nullptr) return;
    AddSeedsPrivileges(prmEngines::SeedList(), *vItems);
    AddSeedsPrivileges(Capsules(), *vItems);
}

// --- the data round ------------------------------------------------------------------------------

namespace {

void RunOn(TkvcSQLTransaction& vTransaction, const std::string& vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(vSQL);
    (void)command->Execute(true);
}

} // namespace

void TvqeSession::DoDBDataRound(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams) {
    TvqeDataRounderClassList rounders;
    for (Integer i = 0; i < FAgents.Count(); ++i)
        FAgents.Items(i)->DoEnumDataRounders(rounders);
    if (rounders.Count() == 0) return;
    // The log-out is recorded also when a rounder fails; its error goes on afterwards.
    struct TLogout {
        TkvcSQLTransaction& Target;
        ~TLogout() {
            try {
                RunOn(Target, "select procLogout()");
            } catch (const std::exception& error) {
                prmClasses::LogErr(rtl::Format("Cannot log the data round out: %s", {std::string(error.what())}));
            }
        }
    };
    RunOn(vTarget, "select procLogin(0, 'Rounding Data'::text)");
    TLogout logout{vTarget};
    for (Integer i = 0; i < rounders.Count(); ++i) {
        prmClasses::LogWriteln("[%s] .........> Rounding", {rounders.Items(i).Name});
        rounders.Items(i).RoundData(vSource, vTarget, vParams);
    }
}

void TvqeSession::DoDBCustomRound(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams) {
    for (Integer i = 0; i < FAgents.Count(); ++i)
        FAgents.Items(i)->DoDBCustomRound(vSource, vTarget, vParams);
}
