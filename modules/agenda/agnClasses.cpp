// The agenda agent and the library's registrations.

#include "modules/agenda/agnClasses.h"

#include "core/model/vqeClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"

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

namespace {

// What the library registers, once per process: the descriptor class of the
// contacts, the agenda agent and the e-mail archive manager (taken back from
// the documents library's registry when this library is unloaded).
struct TAgendaryRegistrar {
    TAgendaryRegistrar() {
        vqeClasses::RegisterDscGuid(agnClasses::DscContactsID, agnClasses::DscContactsGuid, dckElement, 0);
        RegisterAgents<TagnAgent>("TagnAgent");
        RegisterArchiveManager<TemlArchiveManager>();
    }
    ~TAgendaryRegistrar() {
        ArchiveManagers().RemoveItems([](TCustomArchiveManageItem* vItem, bool& vRemove) {
            vRemove = dynamic_cast<TemlArchiveManager*>(vItem) != nullptr;
        });
    }
} agendaryRegistrar;

} // namespace
