// The agenda agent's SMS queue: queued messages, messages to a contact's
// phone numbers, the reminders of appointments and CRM items, the immediate
// send through the configured sender, and the sender kinds' dialogs.

#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnEditGSMSMSSender.h"
#include "modules/agenda/agnEditSIPSMSSender.h"
#include "modules/agenda/agnEditTwilioSMSSender.h"
#include "modules/agenda/agnEditURLSMSSender.h"

#include "core/session/vqeElements.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Text messages leave by two roads here: most are rows queued in "SMSs", while the two-string
// SendSMS hands its text straight to the configured sender and writes no row. Rows are inserted by
// one method, the SendSMS that takes a number and returns an id; the contact's overload calls it
// once for each phone, the reminder methods once for each gathered reminder. A reminder method
// first deletes the item's unsent reminders, then reads and renders the new ones in full, and only
// then queues them. The pair "SmsRefID" and "SmsRefData" ties a reminder to its item, so writing
// and deleting must use the same constants.
constexpr const char* sAgnInsertSMSSQL =
    "insert into \"SMSs\" (\"SmsContact\", \"SmsNumber\", \"SmsMessage\", \"SmsIsAuto\", \"SmsRefMuniment\", "
    "\"SmsRefID\", \"SmsRefData\", \"SmsAutoSendDate\") values (?SmsContact, ?SmsNumber, ?SmsMessage, ?SmsIsAuto, "
    "?SmsRefMuniment, ?SmsRefID, ?SmsRefData, ?SmsAutoSendDate) returning \"SmsID\"";

// Gives one row per phone, so a contact with two phones gets two messages. No order is asked for,
// so the sequence of the numbers must not be relied on.
constexpr const char* sAgnContactPhonesSQL = "select \"DscdValue\" \"SmsNumber\" from \"viewDscData\" "
                                             "where \"DscdGuid\" = 'Elements' and \"DscdID\" = ?Contact "
                                             "and \"DscdDscSubTypeName\" = 'Phone'";

// The inner join at the end repeats the appointment for each phone of its contact and drops it
// when there is no phone. The left joins keep an appointment that lacks a type, template, dealer
// or sub-account. "Elements" is joined three times, so its "ElmName" needs an alias each time for
// the fields to be read by name.
constexpr const char* sAgnApptRemindersSQL =
    "select \"ApptType\", \"ApptName\", \"ApptFromDate\", \"ApptToDate\", \"ApptUser\", \"ApptContact\", "
    "\"ApptDealer\", \"ApptSubAccount\", \"AptyName\", \"AptyRemindHours\", \"HtplBody\", "
    "\"DscdValue\" \"SmsNumber\", cc.\"ElmName\" \"CntName\", dd.\"ElmName\" \"DlrName\", ss.\"ElmName\" \"SbaName\" "
    "from \"Appointments\" "
    "left join \"ApptTypes\" on \"AptyID\" = \"ApptType\" "
    "left join \"HTMLTemplates\" on \"HtplID\" = \"AptyHTMLTemplate\" "
    "left join \"Elements\" cc on cc.\"ElmID\" = \"ApptContact\" "
    "left join \"Elements\" dd on dd.\"ElmID\" = \"ApptDealer\" "
    "left join \"Elements\" ss on ss.\"ElmID\" = \"ApptSubAccount\" "
    "inner join \"viewDscData\" on \"DscdGuid\" = 'Elements' and \"DscdID\" = \"ApptContact\" "
    "and \"DscdDscSubTypeName\" = 'Phone' "
    "where \"ApptID\" = ?ID";

// The mark's lead time and template come from the mark itself.
constexpr const char* sAgnCrmRemindersSQL =
    "select \"viewCrmData\".*, \"DscdValue\" \"SmsNumber\", \"HtplBody\", mk.\"CrmkRemindHours\" "
    "from \"viewCrmData\" "
    "left join \"CrmMarks\" mk on mk.\"CrmkID\" = \"CrmdMark\" "
    "left join \"HTMLTemplates\" on \"HtplID\" = mk.\"CrmkHTMLTemplate\" "
    "inner join \"viewDscData\" on \"DscdGuid\" = 'Elements' and \"DscdID\" = \"CrmdContact\" "
    "and \"DscdDscSubTypeName\" = 'Phone' "
    "where \"CrmdID\" = ?ID";

// The unsent reminders of one appointment or CRM item.
constexpr const char* sAgnDeleteRemindersSQL = "delete from \"SMSs\" where \"SmsRefID\" = ?ID "
                                               "and \"SmsRefData\" = ?RefData and not \"SmsIsSent\"";

// Two kinds of row are spared: those already sent, and those queued for sending at once, whose
// date is null.
constexpr const char* sAgnDeleteRefSMSSQL =
    "delete from \"SMSs\" where \"SmsRefMuniment\" = ?Mun and \"SmsRefID\" = ?ID "
    "and \"SmsIsSent\" = false and \"SmsAutoSendDate\" is not null";

// Renders a template: each variable's name, percent signs included, becomes
// its value in one left-to-right pass; the first added wins where several
// match, and values are not scanned again.
std::string AgnRenderSMS(const std::string& vText, const std::vector<std::pair<std::string, std::string>>& vVars) {
    TprmEntities entities;
    for (const auto& [name, value] : vVars)
        entities.Add(name, value);
    return entities.RenderText(vText, erwDecode);
}

// The date day first in the session's date system, with the locale's separator.
std::string AgnSMSDate(TDateTime vDate) {
    Word year = 0, month = 0, day = 0;
    UniDates::udtDecodeDate(vDate, year, month, day);
    const std::string& separator = rtl::FormatSettings().DateSeparator;
    // The precision pads with zeros: day 7, month 3 and year 1402 with the separator "/" give
    // 07/03/1402.
    return rtl::Format("%.2d%s%.2d%s%.4d", {Integer(day), separator, Integer(month), separator, Integer(year)});
}

// In this format "nn" stands for the minutes, and "am/pm" turns the hour to the twelve-hour clock:
// 15:05 becomes 03:05 pm.
std::string AgnSMSTime(TDateTime vTime) {
    return rtl::FormatDateTime("hh:nn am/pm", vTime);
}

// Reads from the row the command stands on, so it may be called only after a successful Execute or
// Next. The name is the column's alias where the query gives one, as with "SmsNumber".
std::string AgnFieldText(TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsString(vCommand.Fields()->FieldByName(vName));
}

TDateTime AgnFieldDate(TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsDateTime(vCommand.Fields()->FieldByName(vName));
}

// One reminder to queue.
struct TAgnReminder {
    Integer Contact = 0;
    // A single phone number; a contact with several has a reminder for each.
    std::string Number;
    std::string Text;
    // The moment to send at. It goes to SendSMS as the send date, where a zero would mean sending
    // at once.
    TDateTime Due;
};

} // namespace

// Inserts one row and returns its id. The result is 0 without a session, with an empty number or
// text, or when the insert gives back no row. A zero vAutoSendDate asks for sending at once;
// another date is stored as it is, even one that has passed.
Int64 TagnAgent::SendSMS(Integer vContact, const std::string& vNumber, const std::string& vMessage, bool vAuto,
                         Integer vRefMun, Int64 vRefID, Int64 vRefData, TDateTime vAutoSendDate) {
    TvqeSession* session = Session();
    if (session == nullptr || vNumber.empty() || vMessage.empty()) return 0;
    Int64 id = 0;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnInsertSMSSQL);
        kvFields::WriteAsForeign(Command.Param("SmsContact"), vContact);
        kvFields::WriteAsString(Command.Param("SmsNumber"), vNumber);
        kvFields::WriteAsString(Command.Param("SmsMessage"), vMessage);
        kvFields::WriteAsBoolean(Command.Param("SmsIsAuto"), vAuto);
        kvFields::WriteAsForeign(Command.Param("SmsRefMuniment"), vRefMun);
        kvFields::WriteAsForeign(Command.Param("SmsRefID"), vRefID);
        kvFields::WriteAsForeign(Command.Param("SmsRefData"), vRefData);
        // Sending at once is stored as null, not as the zero date. DeleteRefSMS depends on that,
        // since it takes only rows that have a date.
        if (double(vAutoSendDate) != 0)
            kvFields::WriteAsDateTime(Command.Param("SmsAutoSendDate"), vAutoSendDate);
        else
            kvFields::WriteIsNull(Command.Param("SmsAutoSendDate"), true);
        // The "returning" clause makes the insert answer with a row, so the statement is executed
        // as one that reads; without a row the id stays 0.
        if (Command.Execute(true) && !Command.Done())
            id = kvFields::ReadAsInt64(Command.Fields()->FieldByName("SmsID"));
    });
    // Due now: the mail agent's job runs now rather than at its next turn.
    // The message is queued whatever happens here: a server without the job
    // agent, or one the firm's login may not reach, leaves it to the job's
    // schedule, and the reason goes to the log rather than to the caller,
    // who would otherwise queue the message twice.
    if (double(vAutoSendDate) == 0) {
        try {
            (void)session->RunAutoJobs("email");
        } catch (const std::exception& E) {
            prmClasses::LogWriteln(std::string("Cannot make the job \"email\" due now: ") + E.what());
        }
    }
    return id;
}

// Queues the message for each phone of the contact, with the contact's name and the number filled
// in. It returns false when the contact is unknown or has no phone. True means that there were
// numbers to queue for; the results of the single inserts are not looked at.
bool TagnAgent::SendSMS(Integer vContact, const std::string& vMessage, bool vAuto, Integer vRefMun, Int64 vRefID,
                        Int64 vRefData) {
    TvqeSession* session = Session();
    if (session == nullptr || vMessage.empty()) return false;
    TElementsRec contact;
    if (!session->LookupElement(vContact, contact)) return false;
    // The numbers are read to the end before the first insert, so that no message is queued while
    // the query is still being walked.
    std::vector<std::string> numbers;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnContactPhonesSQL);
        kvFields::WriteAsInteger(Command.Param("Contact"), vContact);
        for (bool row = Command.Execute(true) && !Command.Done(); row; row = Command.Next() && !Command.Done())
            numbers.push_back(AgnFieldText(Command, "SmsNumber"));
    });
    if (numbers.empty()) return false;
    // The text is rendered anew for each number, since %CntNumber% differs between them. The zero
    // date asks for sending at once, so three numbers make three rows and three calls of the
    // "email" job.
    for (const std::string& number : numbers)
        (void)SendSMS(vContact, number, AgnRenderSMS(vMessage, {{"%Contact%", contact.Name}, {"%CntNumber%", number}}),
                      vAuto, vRefMun, vRefID, vRefData, TDateTime(0));
    return true;
}

// Sends now and keeps no record in the queue. The result is the sender's own answer, or false when
// no sender is configured.
bool TagnAgent::SendSMS(const std::string& vNumber, const std::string& vMessage) {
    TprmCustomSMSSender* sender = SMSSender();
    return sender != nullptr && sender->SendSMS(vNumber, vMessage);
}

// Finds the sender in two steps: the profile value "SMSSender" names it, and a second value,
// stored under the sender's own name, holds its settings. The object belongs to the list of
// senders and is shared, so callers must not delete it, and the settings loaded here stay in it.
TprmCustomSMSSender* TagnAgent::SMSSender() {
    TvqeSession* session = Session();
    if (session == nullptr) return nullptr;
    TprmCustomSMSSender* sender = prmEngines::SMSSenders()->Find(session->ReadProfile(0, "SMSSender"));
    if (sender == nullptr) return nullptr;
    const std::string settings = session->ReadProfile(0, sender->Name());
    // With no stored settings the sender keeps those it already has.
    if (!settings.empty()) sender->SetAsString(settings);
    return sender;
}

// Deletes the dated, unsent messages of one reference. Both parts must be non-zero. Reminders are
// queued with a muniment of 0, so this never reaches them; DeleteApptSMS and DeleteCRMSMS do.
void TagnAgent::DeleteRefSMS(Integer vMun, Int64 vID) {
    TvqeSession* session = Session();
    if (session == nullptr || vMun == 0 || vID == 0) return;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnDeleteRefSMSSQL);
        kvFields::WriteAsInteger(Command.Param("Mun"), vMun);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        (void)Command.Execute(false);
    });
}

namespace {

// Serves both kinds of reminder. vRefData keeps them apart: appointment 12 and CRM item 12 have
// the same "SmsRefID". The session may be null, because the callers pass it on unchecked.
void AgnDeleteReminders(TvqeSession* vSession, Int64 vID, Int64 vRefData) {
    if (vSession == nullptr || vID == 0) return;
    vSession->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sAgnDeleteRemindersSQL);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        kvFields::WriteAsInt64(Command.Param("RefData"), vRefData);
        (void)Command.Execute(false);
    });
}

// The reminders of one item: its query's rows with a template and a lead
// time, each rendered by vRender.
std::vector<TAgnReminder>
AgnGatherReminders(TvqeSession& vSession, const char* vSQL, Int64 vID, const char* vHoursField,
                   const char* vContactField, const char* vFromField,
                   const std::function<std::string(TkvcSQLCommand&, const std::string&)>& vRender) {
    // Filled inside the transaction and returned after it, so the caller queues the messages when
    // the reading is over.
    std::vector<TAgnReminder> reminders;
    vSession.TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(vSQL);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        for (bool row = Command.Execute(true) && !Command.Done(); row; row = Command.Next() && !Command.Done()) {
            const std::string body = AgnFieldText(Command, "HtplBody");
            const Integer hours = kvFields::ReadAsInteger(Command.Fields()->FieldByName(vHoursField));
            // Only a lead time of exactly 0 is left out. A negative one passes and puts the
            // reminder after the start: -2 gives two hours later.
            if (body.empty() || hours == 0) continue;
            TAgnReminder reminder;
            reminder.Contact = kvFields::ReadAsInteger(Command.Fields()->FieldByName(vContactField));
            reminder.Number = AgnFieldText(Command, "SmsNumber");
            // A TDateTime counts in days, so hours are divided by 24. A start at 45000.75 (18:00)
            // with 36 hours of lead gives 44999.25, which is 06:00 of the day before. The divisor
            // must stay a floating-point number: whole division would turn 36 hours into one day
            // and any lead below 24 into none.
            reminder.Due = TDateTime(double(AgnFieldDate(Command, vFromField)) - hours / 24.0);
            // vRender reads further fields from the same command, so it has to run before the loop
            // moves to the next row.
            reminder.Text = vRender(Command, body);
            reminders.push_back(std::move(reminder));
        }
    });
    return reminders;
}

// The variables both kinds of reminder begin with.
std::vector<std::pair<std::string, std::string>> AgnReminderVars(Int64 vID, TDateTime vFrom, TDateTime vTo,
                                                                 const std::string& vName, const std::string& vNumber,
                                                                 const std::string& vType) {
    // The callers add their own variables behind these, and the first match wins, so an added
    // variable cannot replace one of the names here. %Number% is the phone number the reminder
    // goes to, not a number of the item.
    return {{"%ID%", std::to_string(vID)},
            {"%Date%", AgnSMSDate(vTo)},
            {"%AltDate%", UniDates::udtISOCorrespondStr(vTo, '-', 'T', false)},
            {"%FromTime%", AgnSMSTime(vFrom)},
            {"%ToTime%", AgnSMSTime(vTo)},
            {"%Name%", vName},
            {"%Number%", vNumber},
            {"%Type%", vType}};
}

} // namespace

// Takes the unsent reminders only; those already sent stay in the table.
void TagnAgent::DeleteApptSMS(Int64 vID) {
    AgnDeleteReminders(Session(), vID, agnClasses::ApptSMSRefData);
}

void TagnAgent::DeleteCRMSMS(Int64 vID) {
    AgnDeleteReminders(Session(), vID, agnClasses::CrmSMSRefData);
}

// Makes the reminders anew from the appointment's present data, so it can be called after each
// change without doubling them. When the type no longer has a template or lead time, the old
// reminders go and no new ones come.
void TagnAgent::SendApptSMS(Int64 vID) {
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return;
    // This must come before the queueing: the new rows carry the same id and reference data and
    // are unsent, so a later delete would take them as well.
    DeleteApptSMS(vID);
    const std::vector<TAgnReminder> reminders = AgnGatherReminders(
        *session, sAgnApptRemindersSQL, vID, "AptyRemindHours", "ApptContact", "ApptFromDate",
        [vID](TkvcSQLCommand& Command, const std::string& vBody) {
            auto vars = AgnReminderVars(vID, AgnFieldDate(Command, "ApptFromDate"), AgnFieldDate(Command, "ApptToDate"),
                                        AgnFieldText(Command, "ApptName"), AgnFieldText(Command, "SmsNumber"),
                                        AgnFieldText(Command, "AptyName"));
            // The names of the contact, dealer and sub-account follow the common variables; of
            // these a CRM reminder has only the contact's.
            vars.emplace_back("%CntName%", AgnFieldText(Command, "CntName"));
            vars.emplace_back("%DlrName%", AgnFieldText(Command, "DlrName"));
            vars.emplace_back("%SbaName%", AgnFieldText(Command, "SbaName"));
            return AgnRenderSMS(vBody, vars);
        });
    // The due date is passed on, so the row waits for its time and the "email" job is not called
    // here.
    for (const TAgnReminder& reminder : reminders)
        (void)SendSMS(reminder.Contact, reminder.Number, reminder.Text, true, 0, vID, agnClasses::ApptSMSRefData,
                      reminder.Due);
}

// Follows the same steps as SendApptSMS, but the lead time and template belong to the item's mark
// instead of an appointment type. Calling it again replaces the unsent reminders.
void TagnAgent::SendCRMSMS(Int64 vID) {
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return;
    DeleteCRMSMS(vID);
    const std::vector<TAgnReminder> reminders = AgnGatherReminders(
        *session, sAgnCrmRemindersSQL, vID, "CrmkRemindHours", "CrmdContact", "CrmdFromDate",
        [vID](TkvcSQLCommand& Command, const std::string& vBody) {
            auto vars = AgnReminderVars(vID, AgnFieldDate(Command, "CrmdFromDate"), AgnFieldDate(Command, "CrmdToDate"),
                                        AgnFieldText(Command, "CrmdTitle"), AgnFieldText(Command, "SmsNumber"),
                                        AgnFieldText(Command, "CrmkName"));
            // The view already holds the contact's name, so the query needs no join for it.
            vars.emplace_back("%CntName%", AgnFieldText(Command, "CrmdCntName"));
            return AgnRenderSMS(vBody, vars);
        });
    for (const TAgnReminder& reminder : reminders)
        (void)SendSMS(reminder.Contact, reminder.Number, reminder.Text, true, 0, vID, agnClasses::CrmSMSRefData,
                      reminder.Due);
}

namespace agnClasses {

// Ties each sender class to the dialog that edits it. A sender class added later needs its own
// line here, since the entries are keyed by the type itself.
void RegisterSMSSenderDialogs() {
    TprmSMSSenders* senders = prmEngines::SMSSenders();
    senders->RegisterEditProc(typeid(TprmGSMSMSSender), agnEditGSMSMSSender::DoEditGSMSMSSender);
    senders->RegisterEditProc(typeid(TprmTwilioSMSSender), agnEditTwilioSMSSender::DoEditTwilioSMSSender);
    senders->RegisterEditProc(typeid(TprmSIPSMSSender), agnEditSIPSMSSender::DoEditSIPSMSSender);
    senders->RegisterEditProc(typeid(TprmSAGatewaySMSSender), agnEditURLSMSSender::DoEditURLSMSSender);
    senders->RegisterEditProc(typeid(TprmOURSMSSender), agnEditURLSMSSender::DoEditURLSMSSender);
    // This sender uses the URL dialog, like the two before it, and not the dialog of
    // TprmTwilioSMSSender.
    senders->RegisterEditProc(typeid(TprmTwilioWhatsSender), agnEditURLSMSSender::DoEditURLSMSSender);
}

} // namespace agnClasses
