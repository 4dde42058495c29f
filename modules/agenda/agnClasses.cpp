// The agenda agent and the library's registrations.

#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnClassesWeb.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeMuniments.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"

namespace {

// The open agenda agent.
TagnAgent*& OpenAgendaAgent() {
    static TagnAgent* agent = nullptr;
    return agent;
}

// The open tasks of a user: not in a final state, a task without a state
// counting as open.
constexpr const char* sAgnOpenTasksSQL = "select max(\"TskID\") as \"ID\", count(*) as \"Count\" from \"Tasks\" "
                                         "left join \"TskInfo\" on \"TkiTask\" = \"TskID\" "
                                         "left join \"TskStates\" on \"TksID\" = \"TkiState\" "
                                         "where (\"TksIsFinal\" is null or \"TksIsFinal\" = false) "
                                         "and \"TskUser\" = ?User";

} // namespace

TagnAgent* agnAgent() {
    return OpenAgendaAgent();
}

void TagnAgent::InitSeeds(TSeedItems* vSeeds) {
    TvqeAgent::InitSeeds(vSeeds);
    agnClasses::RegisterSMSSenderDialogs();
}

void TagnAgent::DoOpen(TvqeSession* vSession) {
    TvqeAgent::DoOpen(vSession);
    TkvcSQLConnection* connection = vSession == nullptr ? nullptr : vSession->GetDB();
    if (connection != nullptr)
        connection->Dispatchers().RegisterDispatcher(
            agnClasses::sAgendaChannel, agnClasses::sAgendaChannel,
            [this](const std::string& Message, intptr_t /*PID*/, bool& /*Handled*/) {
                prmClasses::LogWriteln(rtl::Format("[agenda] %s", {Message}));
                DoCreateNotifications();
            });
    // Only a registered agent is the open one: a second agent that failed to
    // register leaves the first in place.
    OpenAgendaAgent() = this;
}

void TagnAgent::DoClose(TvqeSession* vSession) {
    TvqeAgent::DoClose(vSession);
    if (OpenAgendaAgent() == this) {
        TkvcSQLConnection* connection = vSession == nullptr ? nullptr : vSession->GetDB();
        if (connection != nullptr) connection->Dispatchers().UnregisterDispatcher(agnClasses::sAgendaChannel);
        OpenAgendaAgent() = nullptr;
    }
    FTaskID = 0;
}

void TagnAgent::DoCreateNotifications() {
    TvqeAgent::DoCreateNotifications();
    TvqeSession* session = Session();
    if (session == nullptr || session->UserID() == 0) return;
    Int64 id = 0;
    Int64 count = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnOpenTasksSQL);
        kvFields::WriteAsInteger(Command.Param("User"), session->UserID());
        if (Command.Execute(true) && !Command.Done()) {
            id = kvFields::ReadAsInt64(Command.Fields()->FieldByName("ID"));
            count = kvFields::ReadAsInt64(Command.Fields()->FieldByName("Count"));
        }
    });
    if (id <= FTaskID) return;
    FTaskID = id;
    prmEngines::CreateNotification("%s [%d] %s",
                                   {prmLangs::_("agenda->msgYouHave"), count, prmLangs::_("agenda->msgTask")});
}

void TagnAgent::DoCompose(Int64 vElement) {
    TvqeAgent::DoCompose(vElement);
    TvqeSession* session = Session();
    if (session == nullptr || session->GetDB() == nullptr || session->UserID() == 0) return;
    agnClasses::TAgendaWebSections sections;
    // Read when the page is composed, through the open agent: a page
    // composed after log-out lists nothing.
    sections.Tasks = [] {
        TagnAgent* agent = agnAgent();
        return agent == nullptr ? std::unique_ptr<TDON_Array>() : agent->EnumUserTasks(TManagedParams());
    };
    sections.Works = [] {
        TagnAgent* agent = agnAgent();
        if (agent == nullptr) return std::unique_ptr<TDON_Array>();
        TManagedParams params;
        params.AppendPair("WkdDate", rtl::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", rtl::Now()));
        return agent->EnumUserWorks(params);
    };
    sections.RunSeed = [](const std::string& Seed) {
        TagnAgent* agent = agnAgent();
        TvqeSession* open = agent == nullptr ? nullptr : agent->Session();
        if (open != nullptr && open->Capsules() != nullptr) (void)open->Capsules()->Execute(Seed);
    };
    agnClasses::ComposeAgendaSections(vElement, std::move(sections));
}

namespace {

// What the library registers, once per process: the descriptor class of the
// contacts, the agenda agent, the document kind of CRM items and the e-mail
// archive manager (taken back from the documents library's registry when
// this library is unloaded).
struct TAgendaryRegistrar {
    TAgendaryRegistrar() {
        vqeClasses::RegisterDscGuid(agnClasses::DscContactsID, agnClasses::DscContactsGuid, dckElement, 0);
        RegisterAgents<TagnAgent>("TagnAgent");
        vqeMuniments::RegisterMuniment<TagnCRMMuniment>();
        RegisterArchiveManager<TemlArchiveManager>();
    }
    ~TAgendaryRegistrar() {
        ArchiveManagers().RemoveItems([](TCustomArchiveManageItem* vItem, bool& vRemove) {
            vRemove = dynamic_cast<TemlArchiveManager*>(vItem) != nullptr;
        });
    }
} agendaryRegistrar;

} // namespace
