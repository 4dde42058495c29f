// The agenda agent's appointments and tasks: the key arrays of appointment
// types and states, reading, writing and deleting appointments with their
// reminders, their state items, printing, tasks with their state items and
// the logged-in user's task list; and the appointments' statement for lists.

#include "modules/agenda/agnClasses.h"

#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"

#include <memory>
#include <string>

namespace {

// Gives one column, so LookupTskStateIsFinal reads it as the first item; no row comes back for an
// unknown state, which that method answers as not final.
constexpr const char* sAgnTskStateIsFinalSQL = "select \"TksIsFinal\" from \"TskStates\" where \"TksID\" = ?ID";

// Every column of the view is taken, because LookupAppointment fills two records and the joined
// names from the same row.
constexpr const char* sAgnAppointmentSQL = "select * from \"viewAppointments\" where \"ApptID\" = ?ID";

// The statement's returned key, 0 when it gave no row.
Int64 AgnApptReturnedKey(TkvcSQLCommand& vCommand) {
    // The writing methods ask their statement to return just the key, so the first column is that
    // key. An update whose key matches no row returns nothing and ends here as 0, which callers
    // treat as "not written".
    if (!vCommand.Execute(true) || vCommand.Done()) return 0;
    return kvFields::ReadAsInt64(vCommand.Fields()->Items(0));
}

// Needs a command that has been executed and stands on a row; the column is found by its name, not
// its position.
std::string AgnApptText(TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsString(vCommand.Fields()->FieldByName(vName));
}

// The date-time, null for 0.
void AgnApptWriteDate(TkvcSQLCommand& vCommand, const char* vName, TDateTime vValue) {
    // A TDateTime of 0 stands for "no date" here. Storing null instead of a real zero date lets
    // the view fall back from a state item's period to the appointment's own.
    if (double(vValue) != 0)
        kvFields::WriteAsDateTime(vCommand.Param(vName), vValue);
    else
        kvFields::WriteIsNull(vCommand.Param(vName), true);
}

// The logged-in user carries the admin flag.
bool AgnApptIsAdmin(const TvqeSession* vSession) {
    // A missing session or login counts as no admin, so callers fall into their restricted branch
    // rather than the open one.
    const TUserItem* user = vSession == nullptr ? nullptr : vSession->LoginUser();
    return user != nullptr && user->IsAdmin;
}

} // namespace

namespace agnClasses {

// The agent's session decides how much the statement shows: an admin gets the plain view, everyone
// else gets a join that narrows it. Whatever the gather held before is lost, so filters and order
// must be added after this call.
void GatherApptSQL(TSQLGather& vGather) {
    vGather.Clear();
    vGather.Create("viewAppointments");
    vGather.RegisterField({"ApptID",      "ApptFromDate",   "ApptToDate",  "ApptName", "ApptUser",  "ApptContact",
                           "ApptDealer",  "ApptSubAccount", "ApptType",    "AptyName", "AstmState", "AptsName",
                           "AptsIsFinal", "SesUser",        "SesUserName", "FromDate", "ToDate",    "UsrName",
                           "CntName",     "DlrName",        "SbaName"});
    // Both the agent and its session may be absent; the session pointer is then null and the
    // restricted branch below runs with user 0.
    TagnAgent* agent = agnAgent();
    TvqeSession* session = agent == nullptr ? nullptr : agent->Session();
    if (AgnApptIsAdmin(session)) return;
    // Anyone else sees the appointments of the users linked to him, his own
    // only when he is linked to himself; without a session, none.
    const Integer user = session == nullptr ? 0 : session->UserID();
    // An inner join drops the appointments whose user has no link row. If user 7 is linked to 3
    // and 7, he sees the appointments of users 3 and 7 and no others. Only an integer is put into
    // the text.
    vGather.RegisterJoin(TSQLText::Trusted("inner join \"ApptUsers\" on \"AptuUser\" = " + std::to_string(user) +
                                           " and \"AptuLink\" = \"ApptUser\""));
}

} // namespace agnClasses

// Gives the states as pairs of id and name; without a session the array comes back empty rather
// than failing.
TKeyArray TagnAgent::BuildApptStatesArr() {
    TKeyArray states;
    if (TvqeSession* session = Session())
        session->TRExecute([&](TkvcSQLTransaction& Transaction) {
            vqClasses::FillKeyArray(&Transaction, "ApptStates", "AptsID", "AptsName", states);
        });
    return states;
}

// Works as BuildApptStatesArr does, over the appointment types.
TKeyArray TagnAgent::BuildApptTypesArr() {
    TKeyArray types;
    if (TvqeSession* session = Session())
        session->TRExecute([&](TkvcSQLTransaction& Transaction) {
            vqClasses::FillKeyArray(&Transaction, "ApptTypes", "AptyID", "AptyName", types);
        });
    return types;
}

std::string TagnAgent::LookupApptTypeName(Integer vID) {
    return LookupName("ApptTypes", "AptyID", "AptyName", vID);
}

// Reads the whole appointment in one query on the view. A zero key, a missing session or an
// unknown key all give a record left at its defaults, so the caller must check the content and not
// expect an error.
TApptInfo TagnAgent::LookupAppointment(Int64 vID) {
    TApptInfo info;
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return info;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnAppointmentSQL);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        if (!Command.Execute(true) || Command.Done()) return;
        // Both records pick their own columns out of the one current row, so they must be built
        // before the command moves on.
        info.Appt = TAppointmentsRec::Create(Command);
        info.State = TAptsItemsRec::Create(Command);
        info.AptyName = AgnApptText(Command, "AptyName");
        info.AptsName = AgnApptText(Command, "AptsName");
        info.UsrName = AgnApptText(Command, "UsrName");
        info.CntName = AgnApptText(Command, "CntName");
        info.DlrName = AgnApptText(Command, "DlrName");
        info.SbaName = AgnApptText(Command, "SbaName");
        // These two come from the view's own period columns, not from ApptFromDate and ApptToDate,
        // and so already reflect a state item that shifted the appointment.
        info.FromDate = kvFields::ReadAsDateTime(Command.Fields()->FieldByName("FromDate"));
        info.ToDate = kvFields::ReadAsDateTime(Command.Fields()->FieldByName("ToDate"));
    });
    return info;
}

// A key of 0 inserts a new appointment, any other key updates that one; both ways bind the same
// eight fields. With vID 15 the result is 15, or 0 when no appointment 15 exists. The result is
// also 0 without a session.
Int64 TagnAgent::WriteAppointment(Int64 vID, Integer vType, const std::string& vName, TDateTime vFrom, TDateTime vTo,
                                  Integer vUser, Integer vContact, Integer vDealer, Integer vSubAccount) {
    TvqeSession* session = Session();
    if (session == nullptr) return 0;
    const std::vector<TSQLName> fields{"ApptType", "ApptName",    "ApptFromDate", "ApptToDate",
                                       "ApptUser", "ApptContact", "ApptDealer",   "ApptSubAccount"};
    const std::string sql = (vID != 0 ? prmSQL::ForUpdate("Appointments", fields, {"ApptID"}, {"ApptID"})
                                      : prmSQL::ForInsert("Appointments", fields, {"ApptID"}))
                                .str();
    Int64 id = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsInteger(Command.Param("ApptType"), vType);
        kvFields::WriteAsString(Command.Param("ApptName"), vName);
        kvFields::WriteAsDateTime(Command.Param("ApptFromDate"), vFrom);
        kvFields::WriteAsDateTime(Command.Param("ApptToDate"), vTo);
        kvFields::WriteAsForeign(Command.Param("ApptUser"), vUser);
        kvFields::WriteAsForeign(Command.Param("ApptContact"), vContact);
        kvFields::WriteAsForeign(Command.Param("ApptDealer"), vDealer);
        kvFields::WriteAsForeign(Command.Param("ApptSubAccount"), vSubAccount);
        // The insert statement has no ApptID parameter, as its key is returned and not given, so
        // this is bound only for an update.
        if (vID != 0) kvFields::WriteAsInt64(Command.Param("ApptID"), vID);
        id = AgnApptReturnedKey(Command);
        // The reminders follow the appointment, in the same level: those not
        // sent yet are dropped and queued anew for its new time, contact and
        // type, or none stays when they cannot be.
        if (id != 0) SendApptSMS(id);
    });
    return id;
}

// Tells whether the deletion was run, not whether a row matched: a key that no longer exists also
// gives true, and false means there was no session.
bool TagnAgent::DeleteAppointment(Int64 vID) {
    TvqeSession* session = Session();
    if (session == nullptr) return false;
    // The unsent reminders go with it; the sent ones stay as the record of what went.
    session->TRExecute([&](TkvcSQLCommand& Command) {
        // Runs before the appointment's row is deleted, while the reminders can still be matched
        // to an existing appointment.
        DeleteApptSMS(vID);
        Command.SetSQLText("delete from \"Appointments\" where \"ApptID\" = " + std::to_string(vID));
        (void)Command.Execute(false);
    });
    return true;
}

// Adds a row each time and never changes an earlier one, so the state items form a history whose
// latest entry the view shows as the current state. To move the period of an existing item, use
// UpdateState.
Int64 TagnAgent::WriteApptState(Int64 vAppt, Integer vState, const std::string& vNote, TDateTime vFromDate,
                                TDateTime vToDate) {
    TvqeSession* session = Session();
    // A state item needs its appointment, a state and a note; if one is missing nothing is written
    // and the result is 0.
    if (session == nullptr || vAppt == 0 || vState == 0 || vNote.empty()) return 0;
    const std::string sql =
        prmSQL::ForInsert("AptsItems", {"AstmAppointment", "AstmState", "AstmNote", "AstmFromDate", "AstmToDate"},
                          {"AstmID"})
            .str();
    Int64 id = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsForeign(Command.Param("AstmAppointment"), vAppt);
        kvFields::WriteAsForeign(Command.Param("AstmState"), vState);
        kvFields::WriteAsString(Command.Param("AstmNote"), vNote);
        // With 0 for both dates the item changes the state alone and the appointment keeps its own
        // period.
        AgnApptWriteDate(Command, "AstmFromDate", vFromDate);
        AgnApptWriteDate(Command, "AstmToDate", vToDate);
        id = AgnApptReturnedKey(Command);
    });
    return id;
}

// Changes only the period of a state item; its state and note stay. Passing 0 for a date clears it
// to null. Gives the item's key, or 0 when no item has it.
Int64 TagnAgent::UpdateState(Int64 vID, TDateTime vFrom, TDateTime vTo) {
    TvqeSession* session = Session();
    if (session == nullptr) return 0;
    const std::string sql =
        prmSQL::ForUpdate("AptsItems", {"AstmFromDate", "AstmToDate"}, {"AstmID"}, {"AstmID"}).str();
    Int64 id = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        AgnApptWriteDate(Command, "AstmFromDate", vFrom);
        AgnApptWriteDate(Command, "AstmToDate", vTo);
        kvFields::WriteAsForeign(Command.Param("AstmID"), vID);
        id = AgnApptReturnedKey(Command);
    });
    return id;
}

void TagnAgent::PrintAppointment(Int64 vID) {
    TvqeSession* session = Session();
    // Printing goes through the session's capsules, so without them the call quietly does nothing.
    // The names and values passed below are matched by position and must stay in the same order.
    if (session == nullptr || session->Capsules() == nullptr) return;
    (void)session->Capsules()->Execute(
        "repAppointments", {"ApptID", "Viewer", "Run"},
        {TValue::From(vID), TValue::From(std::string("pmrPrintViewer")), TValue::From(true)});
}

// Inserts for key 0 and updates otherwise, as WriteAppointment does, but queues no reminders. A
// task must have a caption: an empty one writes nothing and gives 0.
Int64 TagnAgent::WriteTask(Int64 vID, Integer vUser, Integer vContact, const std::string& vCaption,
                           const std::string& vBody, TDateTime vDate) {
    TvqeSession* session = Session();
    if (session == nullptr || vCaption.empty()) return 0;
    const std::vector<TSQLName> fields{"TskUser", "TskContact", "TskCaption", "TskBody", "TskDate"};
    const std::string sql = (vID != 0 ? prmSQL::ForUpdate("Tasks", fields, {"TskID"}, {"TskID"})
                                      : prmSQL::ForInsert("Tasks", fields, {"TskID"}))
                                .str();
    Int64 id = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsInteger(Command.Param("TskUser"), vUser);
        kvFields::WriteAsForeign(Command.Param("TskContact"), vContact);
        kvFields::WriteAsString(Command.Param("TskCaption"), vCaption);
        kvFields::WriteAsString(Command.Param("TskBody"), vBody);
        // A task may have no date, which is kept as null.
        AgnApptWriteDate(Command, "TskDate", vDate);
        if (vID != 0) kvFields::WriteAsInt64(Command.Param("TskID"), vID);
        id = AgnApptReturnedKey(Command);
    });
    return id;
}

// Appends one item to the task's state history, under the same conditions as WriteApptState: task,
// state and note are all required, else the result is 0.
Int64 TagnAgent::WriteTskState(Int64 vTask, Integer vState, const std::string& vNote) {
    TvqeSession* session = Session();
    if (session == nullptr || vTask == 0 || vState == 0 || vNote.empty()) return 0;
    const std::string sql = prmSQL::ForInsert("TskItems", {"TstmTask", "TstmState", "TstmNote"}, {"TstmID"}).str();
    Int64 id = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        kvFields::WriteAsForeign(Command.Param("TstmTask"), vTask);
        kvFields::WriteAsForeign(Command.Param("TstmState"), vState);
        kvFields::WriteAsString(Command.Param("TstmNote"), vNote);
        id = AgnApptReturnedKey(Command);
    });
    return id;
}

// The key is that of the state item, not of the task. Zero or a missing session gives a default
// record without a query.
TTskItemsRec TagnAgent::LookupTskState(Int64 vID) {
    TTskItemsRec state;
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return state;
    session->TRExecute([&](TkvcSQLTransaction& Transaction) { state = TTskItemsRec::Create(Transaction, vID); });
    return state;
}

// False also covers state 0, an unknown state and a missing session, so a task is treated as open
// unless its state is known to be final.
bool TagnAgent::LookupTskStateIsFinal(Integer vID) {
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return false;
    bool final = false;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnTskStateIsFinalSQL);
        kvFields::WriteAsInteger(Command.Param("ID"), vID);
        if (Command.Execute(true) && !Command.Done()) final = kvFields::ReadAsBoolean(Command.Fields()->Items(0));
    });
    return final;
}

// Collects the filters that depend on the parameters first, then, inside the transaction, those
// that depend on the user, and runs the finished statement there. The result is never a null
// pointer.
std::unique_ptr<TDON_Array> TagnAgent::EnumUserTasks(const TManagedParams& vParams) {
    TvqeSession* session = Session();
    if (session == nullptr) return std::make_unique<TDON_Array>(nullptr);
    TSQLGather gather("viewTasks");
    gather.RegisterField({"TskID", "TskUser", "TskCaption", "TskDate", "TkiState", "TkiCount", "SesUser", "TksIsFinal",
                          "FromUsrID", "ToUsrID", "FromUsrName", "ToUsrName"});
    std::string filterState = agnElements::ParamText(vParams, "FilterState");
    // Parameters arrive as text, so the state is converted to a number before it becomes a filter.
    gather.FilterData("TkiState", PDataString(&filterState).AsInteger());
    std::string showFinal = agnElements::ParamText(vParams, "ShowHideFinalTasks");
    // A task without a state is not final: it stays in the list.
    if (!PDataString(&showFinal).AsBoolean()) gather.FilterCustom("(coalesce(\"TksIsFinal\", false) = false)");
    std::unique_ptr<TDON_Array> tasks;
    session->TRExecute([&](TkvcSQLTransaction& Transaction) {
        // An admin sees all tasks. For others the link table counts only once it holds rows: with
        // an empty TskUsers the inner join would leave no task at all, so it is skipped and only
        // the condition on maker or assigned user applies.
        if (!AgnApptIsAdmin(session)) {
            const std::string user = std::to_string(session->UserID());
            if (prmDB::CountTable(Transaction, "TskUsers") > 0)
                gather.RegisterJoin(TSQLText::Trusted("inner join \"TskUsers\" on \"TkuUser\" = " + user +
                                                      " and \"TkuLink\" = \"TskUser\""));
            gather.FilterCustom(TSQLText::Trusted("(\"SesUser\"=" + user + ")or(\"TskUser\"=" + user + ")"));
        }
        // Latest task date first.
        gather.RegisterOrder("TskDate", true);
        tasks = prmDB::LookupData(Transaction, gather);
    });
    // Callers can walk the result without a null check, even when the lookup handed back nothing.
    return tasks != nullptr ? std::move(tasks) : std::make_unique<TDON_Array>(nullptr);
}
