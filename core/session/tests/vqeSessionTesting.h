#pragma once

// What the session's tests share: a firm database with its first
// administrator, the bag that logs him in, and the plug-ins of the build
// loaded with what they register taken back.

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/os/osDesktop.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vqetest {

// A desktop that holds one key down (0x10 Shift, 0x11 Ctrl) while it is installed.
class TKeyDesktop : public osDesktop::TDefaultDesktop {
public:
    explicit TKeyDesktop(int vKey) : FKey(vKey) {}
    bool IsKeyDown(int VirtualKey) const override { return VirtualKey == FKey; }

private:
    int FKey;
};

struct THeldKey {
    explicit THeldKey(int vKey) : Previous(osDesktop::SetDesktop(std::make_shared<TKeyDesktop>(vKey))) {}
    ~THeldKey() { osDesktop::SetDesktop(Previous); }
    std::shared_ptr<osDesktop::IDesktop> Previous;
};

inline constexpr const char* sAdminName = "Manager";
inline constexpr const char* sAdminPassword = "Pa$$w0rd-١٢٣";

// Makes the firm database and its administrator; the administrative connection.
inline std::unique_ptr<TprmPGConnection> MakeFirmWithAdministrator(const TFirmDatabase& vFirm) {
    EXPECT_TRUE(vFirm.Create());
    std::unique_ptr<TprmPGConnection> admin = vFirm.Connect();
    std::unique_ptr<TkvcSQLTransaction> transaction = admin->CreateTransaction();
    (void)vqeSessions::CreateFirstAdministrator(*transaction, sAdminName, sAdminPassword);
    return admin;
}

// The connect bag of the firm database for the administrator.
inline std::shared_ptr<IMiscParams> AdministratorParams(const TFirmDatabase& vFirm) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("DBName", TValue::From(vFirm.Name));
    params->AddValue("DBHost", TValue::From(vFirm.Db.Host()));
    params->AddValue("DBPort", TValue::From(std::to_string(vFirm.Db.Port())));
    params->AddValue("DBUserName", TValue::From(vFirm.Db.User()));
    params->AddValue("UserName", TValue::From(std::string(sAdminName)));
    params->AddValue("Password", TValue::From(std::string(sAdminPassword)));
    return params;
}

// Takes back, when it goes, what was registered process-wide while it
// lived: the agent classes come back to those it found, and every seed added
// to the process-wide list since is removed (the plug-ins' connection manager
// "ManageConnectionsMnu", a log-in seed the program does not link itself, the
// main seed and the agents' seeds of a start-up). A loaded plug-in is not
// loaded again, so a later test of the same process meets none of it: no
// real connection manager opening modally.
class TRegisteredTakenBack {
public:
    TRegisteredTakenBack() {
        for (Integer i = 0; i < vqeSessions::AgentClasses().Count(); ++i)
            FAgents.push_back(vqeSessions::AgentClasses().Items(i));
        TSeedListItems* seeds = prmEngines::SeedList();
        for (Int64 i = 0; i < seeds->Count(); ++i)
            FSeeds.insert(seeds->Items(i));
    }
    ~TRegisteredTakenBack() {
        vqeSessions::AgentClasses().Clear();
        for (const TvqeAgentClass& agent : FAgents)
            vqeSessions::AgentClasses().Add(agent);
        TSeedListItems* seeds = prmEngines::SeedList();
        for (Int64 i = seeds->Count() - 1; i >= 0; --i)
            if (!FSeeds.contains(seeds->Items(i))) seeds->Delete(i);
    }
    TRegisteredTakenBack(const TRegisteredTakenBack&) = delete;
    TRegisteredTakenBack& operator=(const TRegisteredTakenBack&) = delete;

private:
    std::vector<TvqeAgentClass> FAgents;
    std::set<const TSeedItem*> FSeeds;
};

// The agent classes the plug-ins registered when they were loaded.
inline std::vector<TvqeAgentClass>& PluginAgentClasses() {
    static std::vector<TvqeAgentClass> agents;
    return agents;
}

// Loads the plug-ins of the build beside the test program (administration,
// archives), as the start-up loads them, and takes back at once what they
// register; the start-up's own loading (RunVQE) then adds nothing. What
// they registered is kept in PluginAgentClasses.
inline void LoadPluginsBesideTheProgram() {
    const TRegisteredTakenBack takenBack;
    std::set<std::string> before;
    for (Integer i = 0; i < vqeSessions::AgentClasses().Count(); ++i)
        before.insert(vqeSessions::AgentClasses().Items(i).Name);
    prmEngines::Core()->LoadPlugins();
    for (Integer i = 0; i < vqeSessions::AgentClasses().Count(); ++i)
        if (!before.contains(vqeSessions::AgentClasses().Items(i).Name))
            PluginAgentClasses().push_back(vqeSessions::AgentClasses().Items(i));
}

// The plug-ins' agents registered again while it lives, for a start-up that
// is to show their menus as the client does; taken back afterwards.
class TPluginAgents {
public:
    TPluginAgents() {
        LoadPluginsBesideTheProgram();
        for (const TvqeAgentClass& agent : PluginAgentClasses())
            if (vqeSessions::AgentClasses().Find(agent.Name) == nullptr) vqeSessions::AgentClasses().Add(agent);
    }

private:
    TRegisteredTakenBack FTakenBack;
};

} // namespace vqetest
