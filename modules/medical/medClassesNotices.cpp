/*
 * Turns a visit's data into calls on the display, printed reports and SMS messages. Each function
 * tests its ids and settings first, then reads what it needs through a command made by the agent,
 * and hands the result on: calls and messages to the agenda's agent, reports to the session's
 * capsules by way of MedPrint. QueNext advances the queue and leaves the announcing to ClncCall,
 * which can also be called alone to repeat a call. No state is kept here between calls, so a
 * result of 0 or false is the caller's only sign that nothing went out.
 */
#include "modules/medical/medClassesNotices.h"

#include "modules/medical/medClassesKinds.h"

#include "modules/agenda/agnClasses.h"

#include "framework/database/kvHelpers.h"
#include "framework/objects/prmClassesEntities.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The present patient holding a ticket, with his visit's kind and his
// doctor and clinic now. The ticket, doctor and clinic are the patient's
// present ones (PntInfo), not his log-in's: a transfer to another clinic
// draws him a ticket there, and he is called there.
constexpr const char* sMedCalledPatientSQL =
    "select \"MunName\", \"QedNumber\", aa.\"ElmName\" \"PntName\", aa.\"ElmCode\" \"PntCode\", "
    "dd.\"ElmName\" \"DrName\", cc.\"ElmName\" \"ClncName\" from \"PntInfo\" "
    "left join \"PntEntry\" on \"PteID\" = \"PtiRefID\" "
    "left join \"Muniments\" on \"MunID\" = \"PteMuniment\" "
    "left join \"QueData\" on \"QedID\" = \"PtiQueData\" "
    "left join \"viewPatients\" aa on aa.\"ElmID\" = \"PtiPatient\" "
    "left join \"viewDoctors\" dd on dd.\"ElmID\" = \"PtiDoctor\" "
    "left join \"viewClinics\" cc on cc.\"ElmID\" = \"PtiClinic\" "
    "where \"PtiQueData\" = ?QueData limit 1";

// One row per phone number of the entry's patient.
constexpr const char* sMedEntryPhonesSQL =
    "select \"PteMuniment\", \"PteAccount\", \"PteDate\", \"PteDoc\", \"PteNote\", \"DscdValue\" \"SmsNumber\", "
    "pp.\"ElmName\" \"PntName\", dd.\"ElmName\" \"DrName\", cc.\"ElmName\" \"ClncName\" from \"PntEntry\" "
    "left join \"Elements\" pp on pp.\"ElmID\" = \"PteAccount\" "
    "left join \"Elements\" dd on dd.\"ElmID\" = \"PteDoctor\" "
    "left join \"Elements\" cc on cc.\"ElmID\" = \"PteClinic\" "
    "inner join \"viewDscData\" on \"DscdGuid\" = 'Elements' and \"DscdID\" = \"PteAccount\" "
    "and \"DscdDscSubTypeName\" = 'Phone' "
    "where \"PteID\" = ?PteID order by \"DscdNumber\"";

// Reads the ticket kept on the entry itself, not the present one in PntInfo that the display call
// uses, so the printed ticket stays that of the entry asked for.
constexpr const char* sMedEntryTicketSQL =
    "select \"PteMuniment\", \"PteQueData\" from \"PntEntry\" where \"PteID\" = ?PteID";

// A count without grouping gives one row even when the entry has no bills: the answer is then a 0
// in that row, not an empty result.
constexpr const char* sMedCountEntryBillsSQL = "select count(*) from \"MedBills\" where \"MdblEntry\" = ?PteID";

// Reads from the command's current row, so it must be called before the next Fetch. The name is
// the alias given in the select, such as "PntName".
std::string MedText(const TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsString(vCommand.Field(vName));
}

// Runs a report seed of the session by name to the print viewer; false when
// the session has no seed of that name.
bool MedPrint(TmedAgent& vAgent, const std::string& vSeed, std::vector<std::string> vKeys,
              std::vector<TValue> vValues) {
    // Without a session or its capsules the result is false, the same as for an unknown seed.
    TvqeSession* session = vAgent.Session();
    if (session == nullptr || session->Capsules() == nullptr) return false;
    // Keys and values are paired by position, so both lists get their two extra items at the
    // front. For PrintMedBills the keys become "Viewer", "Run", "PteID" and the values
    // "pmrPrintViewer", true and the entry. Callers must pass lists of equal length.
    vKeys.insert(vKeys.begin(), {"Viewer", "Run"});
    vValues.insert(vValues.begin(), {TValue::From(std::string("pmrPrintViewer")), TValue::From(true)});
    return session->Capsules()->Execute(vSeed, vKeys, vValues);
}

} // namespace

namespace medClasses {

// The queue moves before ClncCall looks at the template: a clinic with a queue but no template
// still advances and returns 0. A result of 0 therefore doesn't prove that the queue stood still.
Int64 QueNext(TmedAgent& vAgent, const TClinicsRec& vClinic) {
    TagnAgent* agenda = agnAgent();
    if (agenda == nullptr || vClinic.QueItem == 0) return 0;
    if (agenda->QueNext(vClinic.QueItem) == 0) return 0;
    return ClncCall(vAgent, vClinic);
}

// Asks the agenda for the queue's current call instead of taking it from QueNext, so a first
// announcement and a repeated one take the same path.
Int64 ClncCall(TmedAgent& vAgent, const TClinicsRec& vClinic) {
    TagnAgent* agenda = agnAgent();
    if (agenda == nullptr || vClinic.QueItem == 0 || vClinic.HTMLTemplate == 0) return 0;
    const TQueItemsInfo queue = agenda->LookupQueItemsInfo(vClinic.QueItem);
    // The queue has no current call, so there is nobody to look up.
    if (queue.QecData == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    command->SetSQLText(sMedCalledPatientSQL);
    kvFields::WriteAsInt64(command->Param("QueData"), queue.QecData);
    // No row means that no patient has this ticket as his present one any more, for instance after
    // a transfer gave him another; nothing is announced then.
    if (!command->Execute(true) || command->Done()) return 0;
    const std::string body = agenda->LookupHTMLTemplateBody(vClinic.HTMLTemplate);
    if (body.empty()) return 0;
    // The template is HTML: the names typed at the reception go in as text.
    TprmEntities entities;
    entities.Add("%Doctor%", kvUtils::HTMLEncode(MedText(*command, "DrName")));
    entities.Add("%Clinic%", kvUtils::HTMLEncode(MedText(*command, "ClncName")));
    entities.Add("%Patient%", kvUtils::HTMLEncode(MedText(*command, "PntName")));
    entities.Add("%Number%", kvUtils::HTMLEncode(MedText(*command, "QedNumber")));
    return agenda->SendCall("Medical", MedText(*command, "ClncName"), entities.RenderText(body, erwDecode));
}

// The entry's kind and ticket are read from the database here, so the caller needs only the
// entry's id.
bool PrintQueNumber(TmedAgent& vAgent, Int64 vEntry) {
    if (vEntry == 0) return false;
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    command->SetSQLText(sMedEntryTicketSQL);
    kvFields::WriteAsInt64(command->Param("PteID"), vEntry);
    if (!command->Execute(true) || command->Done()) return false;
    // The lookup may give null, which is why the kind is tested below before its settings are
    // read.
    const TmedPatientEntryMuniment* kind =
        vAgent.LookupPteMun(kvFields::ReadAsInteger(command->Field("PteMuniment")));
    const Int64 ticket = kvFields::ReadAsInt64(command->Field("PteQueData"));
    if (kind == nullptr || kind->QueTerminal() == 0 || ticket == 0) return false;
    return MedPrint(vAgent, "repQueue", {"QedID", "_Extension"},
                    {TValue::From(ticket), TValue::From(kind->QueRepExt())});
}

// The kind chooses the report through its ReportName. With vOnlyIfAuto false, AutoPrint is not
// consulted, so a bill asked for by hand prints for either setting.
bool PrintMedBill(TmedAgent& vAgent, Int64 vBill, Integer vKind, bool vOnlyIfAuto) {
    if (vBill == 0 || vKind == 0) return false;
    const TmedSrvBillsMuniment* kind = vAgent.FindMedBillMuniment(vKind);
    if (kind == nullptr || (vOnlyIfAuto && !kind->AutoPrint())) return false;
    return MedPrint(vAgent, kind->ReportName(), {"SbilID", "MunGuid", "SeedName"},
                    {TValue::From(vBill), TValue::From(kind->Guid()), TValue::From(kind->SeedName())});
}

// Counting first keeps an empty report from opening. One report covers the whole entry, so an
// entry with three bills makes one run, not three.
bool PrintMedBills(TmedAgent& vAgent, Int64 vEntry) {
    if (CountPteBills(vAgent, vEntry) == 0) return false;
    return MedPrint(vAgent, vAgent.Doctor() != 0 ? "repDoctorServices" : "repmedServices", {"PteID"},
                    {TValue::From(vEntry)});
}

Integer CountPteBills(TmedAgent& vAgent, Int64 vEntry) {
    if (vEntry == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    command->SetSQLText(sMedCountEntryBillsSQL);
    kvFields::WriteAsInt64(command->Param("PteID"), vEntry);
    if (!command->Execute(true) || command->Done()) return 0;
    // The count has no alias in the statement, so it is read by position.
    return kvFields::ReadAsInteger(command->Fields()->Items(0));
}

// The report is the same for each prescription kind; the kind's Guid and SeedName go along as
// parameters.
bool PrintPrescription(TmedAgent& vAgent, Int64 vPrescription, Integer vKind) {
    if (vPrescription == 0 || vKind == 0) return false;
    const TmedPrescriptionsMuniment* kind = vAgent.FindPrscMuniment(vKind);
    if (kind == nullptr) return false;
    return MedPrint(vAgent, "repPrescriptions", {"PrscID", "MunGuid", "SeedName"},
                    {TValue::From(vPrescription), TValue::From(kind->Guid()), TValue::From(kind->SeedName())});
}

Integer SendEntrySMS(TmedAgent& vAgent, Int64 vEntry, Integer vTemplate) {
    TagnAgent* agenda = agnAgent();
    if (agenda == nullptr || vEntry == 0 || vTemplate == 0) return 0;
    const std::string body = agenda->LookupHTMLTemplateBody(vTemplate);
    if (body.empty()) return 0;
    // Every row is read before the first message is queued on the same transaction.
    struct TMessage {
        // Holds what SendSMS needs from one row, since the command has moved past that row by the
        // time the messages are sent.
        Integer Kind = 0;
        Integer Patient = 0;
        std::string Number;
        std::string Text;
    };
    std::vector<TMessage> messages;
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    command->SetSQLText(sMedEntryPhonesSQL);
    kvFields::WriteAsInt64(command->Param("PteID"), vEntry);
    // The statement's inner join on phone numbers gives no row for a patient without one, so the
    // loop is skipped and the result is 0. Two numbers give two messages with the same text.
    while (command->Fetch()) {
        const TDateTime date = kvFields::ReadAsDateTime(command->Field("PteDate"));
        TprmEntities entities;
        entities.Add("%Date%", kvHelpers::udtDateToStr(date, '\0', ' ', false));
        entities.Add("%AltDate%", UniDates::udtISOCorrespondStr(date, '-', 'T', false));
        // Unlike in ClncCall, the values are not HTML-escaped, because the text goes out as an
        // SMS.
        entities.Add("%Patient%", MedText(*command, "PntName"));
        entities.Add("%Doctor%", MedText(*command, "DrName"));
        entities.Add("%Clinic%", MedText(*command, "ClncName"));
        messages.push_back({kvFields::ReadAsInteger(command->Field("PteMuniment")),
                            kvFields::ReadAsInteger(command->Field("PteAccount")), MedText(*command, "SmsNumber"),
                            entities.RenderText(body, erwDecode)});
    }
    Integer queued = 0;
    // Only messages for which SendSMS returns a nonzero value count: with three numbers and one 0
    // the result is 2.
    for (const TMessage& message : messages)
        if (agenda->SendSMS(message.Patient, message.Number, message.Text, true, message.Kind, vEntry, 0,
                            TDateTime(0)) != 0)
            ++queued;
    return queued;
}

} // namespace medClasses
