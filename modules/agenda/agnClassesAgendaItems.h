#pragma once

// The records the agenda agent answers for appointments and queue items:
// part of the unit agnClasses; include "modules/agenda/agnClasses.h".

#include "modules/agenda/agnElements.h"

#include "framework/objects/prmClassesLists.h"

#include "base/commons/kvDON.h"

#include "platform/rtl/rtlDateTime.h"

#include <string>

// One appointment as "viewAppointments" gives it: its row, its latest state
// item and the names joined to it. FromDate and ToDate are the latest state
// item's period, else the appointment's.
struct TApptInfo {
    TAppointmentsRec Appt;
    TAptsItemsRec State;
    std::string AptyName;
    std::string AptsName;
    std::string UsrName;
    std::string CntName;
    std::string DlrName;
    std::string SbaName;
    TDateTime FromDate = TDateTime(0);
    TDateTime ToDate = TDateTime(0);
};

// The state of one queue item as "viewQueItemInfo" gives it: its latest
// drawn number and its latest call. Numbers and calls are 64-bit keys.
struct TQueItemsInfo {
    Integer ID = 0;
    Int64 DataID = 0;
    Int64 CallID = 0;
    Integer QedTerminal = 0;
    std::string QedNumber;
    Int64 QecData = 0;
    Integer QecTerminal = 0;
    std::string QecNumber;

    void Clear() { *this = TQueItemsInfo(); }
};

class TSQLGather;

namespace agnClasses {

// Clears the statement and fills it for "viewAppointments" (the list's
// fields); a user without the admin flag sees only the appointments of the
// users "ApptUsers" links him to. Callers add their filters and order.
void GatherApptSQL(TSQLGather& vGather);

} // namespace agnClasses
