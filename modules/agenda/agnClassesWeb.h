#pragma once

// The agenda's sections of the running session's web page (part of the unit
// agnClasses; TagnAgent::DoCompose fills them). Kept apart from the unit's
// header: the web elements and the framework's records each name a
// TDirection of their own.

#include "base/commons/kvDON.h"

#include <functional>
#include <memory>
#include <string>

namespace agnClasses {

// What the sections read and run; each is called on the main thread.
struct TAgendaWebSections {
    // The user's task list (TskID, TskDate, TskCaption, FromUsrName, ToUsrName).
    std::function<std::unique_ptr<TDON_Array>()> Tasks;
    // Today's works (WkdID, WkdDate, WkdName, WkdNote, CntName).
    std::function<std::unique_ptr<TDON_Array>()> Works;
    // Runs the seed of that name.
    std::function<void(const std::string& Seed)> RunSeed;
};

// Adds the cards "tasks" and "works" to the web element whose address
// vElement holds (a THTML element). Their lists are read through
// TThread::Synchronize; a request to a card from this machine queues its
// seed ("UserTasks", "UserWorks") to the main thread and is answered.
void ComposeAgendaSections(Int64 vElement, TAgendaWebSections vSections);

} // namespace agnClasses
