#pragma once

// The agenda's session agent and the unit's registrations.
//
// TagnAgent is the agenda module's agent: the library registers it with the
// session's agent classes (priority 15), so every log-in makes one, and while
// it is open agnAgent() answers it; other modules reach the agenda only
// through it. It listens on the database channel "agenda", which the agenda
// schema raises on every change that may give a user a task, and tells the
// logged-in user how many open tasks he has: once at log-in, then whenever a
// task with a higher id than any announced is his. Notifications arrive on
// the main thread through the session's notification pump. Main thread only.

#include "core/session/vqeSessions.h"

#include <string>

class TagnAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    std::string ClassName() const override { return "TagnAgent"; }

    static Integer Priority() { return 15; }
    // The base's; the agenda adds no seed of its own here.
    static void InitSeeds(TSeedItems* vSeeds);

    // The base's, then the dispatcher "agenda" on the channel "agenda" (the
    // connection listens while it is registered) and this agent becomes the
    // open agenda agent. A second agenda agent of one session fails here
    // with the dispatchers' "duplicate name", and its log-in with it.
    void DoOpen(TvqeSession* vSession) override;
    // The base's, then the dispatcher goes (the connection stops listening
    // when no other dispatcher uses the channel), agnAgent() answers nullptr
    // and the announced task id is 0 again.
    void DoClose(TvqeSession* vSession) override;
    // The base's, then the task reminder: the highest id and the count of
    // the logged-in user's tasks whose state is not final (a task without a
    // state is open); when that id is above the announced one it becomes the
    // announced one and the notification "<msgYouHave> [<count>] <msgTask>"
    // is raised. Runs on the session's transaction; its errors propagate.
    void DoCreateNotifications() override;

    // The highest task id announced to the logged-in user; 0 before any.
    Int64 TaskID() const { return FTaskID; }

private:
    Int64 FTaskID = 0;
};

// The open agenda agent of the running session; nullptr before log-in and
// after log-out.
TagnAgent* agnAgent();

namespace agnClasses {

// The name of the agent's dispatcher and the channel it listens on.
inline constexpr const char* sAgendaChannel = "agenda";
// The descriptor class of the contacts.
inline constexpr const char* DscContactsGuid = "Contacts";
inline constexpr Integer DscContactsID = 20;

} // namespace agnClasses
