// The mail agent's SMS step, as the tests' stand-in makes it.

#include "testing/agnSmsStandIn.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <chrono>
#include <thread>

namespace {

// A missing row and an empty value both come back as "". The callers read that as no sender, no
// settings, or a switch that is off.
std::string ReadFirmProfile(TkvcSQLConnection& vConnection, const std::string& vName) {
    std::string value;
    prmDB::TRExecute(vConnection, [&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"RegValue\" from \"Registry\" where \"RegData\" = 0 and \"RegGuid\" = 'Profile' "
                           "and \"RegName\" = ?Name");
        kvFields::WriteAsString(Command.Param("Name"), vName);
        if (Command.Execute(true) && !Command.Done()) value = kvFields::ReadAsString(Command.Fields()->Items(0));
    });
    return value;
}

bool IsTrueText(const std::string& vText) {
    return rtl::SameText(vText, "True") || vText == "1";
}

} // namespace

namespace agntest {

// The steps depend on one another: the first profile names the sender, the sender's name finds its
// settings, and vPrepare runs after them so that it can override what they set.
TSmsPass SendQueuedSMSs(TkvcSQLConnection& vConnection, const std::function<void(TprmCustomSMSSender&)>& vPrepare) {
    TSmsPass pass;
    pass.Sender = prmEngines::SMSSenders()->Find(ReadFirmProfile(vConnection, "SMSSender"));
    if (pass.Sender == nullptr) return pass;
    const std::string settings = ReadFirmProfile(vConnection, pass.Sender->Name());
    if (!settings.empty()) pass.Sender->SetAsString(settings);
    if (vPrepare) vPrepare(*pass.Sender);
    // The switch is read once, before the queue, so the whole pass uses one rule.
    const bool today = IsTrueText(ReadFirmProfile(vConnection, "SMSCurrentDate"));

    struct TQueued {
        Int64 ID;
        std::string Number;
        std::string Message;
    };
    std::vector<TQueued> queue;
    prmDB::TRExecute(vConnection, [&](TkvcSQLCommand& Command) {
        // With today on, a row left over from yesterday stays out although its time has passed;
        // otherwise it is due. The date and the time are compared apart for that reason.
        Command.SetSQLText(std::string("select * from \"viewSMSs\" where not \"SmsIsSent\" ") +
                           (today ? "and (\"SmsDate\"::date = current_date) and (\"SmsDate\"::time <= current_time) "
                                  : "and \"SmsDate\" <= current_timestamp ") +
                           "order by \"SmsID\"");
        for (bool row = Command.Execute(true) && !Command.Done(); row; row = Command.Next() && !Command.Done())
            queue.push_back({kvFields::ReadAsInt64(Command.Fields()->FieldByName("SmsID")),
                             kvFields::ReadAsString(Command.Fields()->FieldByName("SmsNumber")),
                             kvFields::ReadAsString(Command.Fields()->FieldByName("SmsMessage"))});
    });
    for (const TQueued& row : queue) {
        // The row is noted before the attempt, so a failed one stands in Tried but not in Sent.
        pass.Tried.push_back(row.ID);
        if (pass.Sender->SendSMS(row.Number, row.Message)) {
            // Marking the row before the next one is tried keeps a later failure from sending this
            // message again.
            prmDB::TRExecute(vConnection, [&](TkvcSQLCommand& Command) {
                Command.SetSQLText("update \"SMSs\" set \"SmsIsSent\" = True where \"SmsID\" = ?SmsID");
                kvFields::WriteAsInt64(Command.Param("SmsID"), row.ID);
                (void)Command.Execute(false);
            });
            pass.Sent.push_back(row.ID);
        }
        // The pause also follows a failed row and the last one.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The number is that of the rows tried, not of those sent.
    prmClasses::LogWriteln(rtl::Format("Sending %d SMS", {Int64(queue.size())}));
    return pass;
}

} // namespace agntest
