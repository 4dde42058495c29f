/*
 * Records a patient's visit, each row with one SQL statement whose parameters bear the names of
 * the columns they fill. The entry writers share one row type and one column list, so log-in,
 * log-out and transfer differ in their action and in whether a treatment goes along. A log-in that
 * also bills a check-up takes a longer path: its insert brings back the service, the date and the
 * tax classes, and these go straight on to WriteMedService. The parsed tax classes are kept per
 * thread between calls.
 */
#include "modules/medical/medClassesEntries.h"

#include "modules/medical/medClassesBills.h"
#include "modules/medical/medClassesKinds.h"
#include "modules/medical/medConsts.h"

#include "modules/stock/agent/stccross.h"

#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// One PntEntry row; the treatment is written only by a log-in.
struct TEntryRow {
    // Callers fill this struct by position, and the first four fields are all Integer: swapping
    // two of them would still compile and put, say, a doctor's id into the patient's column.
    Integer Kind = 0;
    Integer Patient = 0;
    Integer Doctor = 0;
    Integer Clinic = 0;
    // Only the day reaches PteDate, since BindEntry writes it with WriteAsDate.
    TDateTime Date = 0;
    std::string Doc;
    std::string Note;
    Integer Action = 0;
};

// The names serve both as columns and as the parameters BindEntry fills, so a column added here
// needs a binding there, and both must get the same vWithTreatment.
std::vector<TSQLName> EntryColumns(bool vWithTreatment) {
    std::vector<TSQLName> fields = {"PteMuniment", "PteAccount", "PteDoctor", "PteClinic",
                                    "PteDate",     "PteDoc",     "PteNote",   "PteAction"};
    // Index 4 puts the treatment between PteClinic and PteDate. Values are bound by name, so the
    // place shapes the text of the statement only.
    if (vWithTreatment) fields.insert(fields.begin() + 4, "PteTreatment");
    return fields;
}

void BindEntry(TkvcSQLCommand& vCommand, const TEntryRow& vRow, bool vWithTreatment, Int64 vTreatment) {
    kvFields::WriteAsInteger(vCommand.Param("PteMuniment"), vRow.Kind);
    kvFields::WriteAsInteger(vCommand.Param("PteAccount"), vRow.Patient);
    kvFields::WriteAsForeign(vCommand.Param("PteDoctor"), vRow.Doctor);
    kvFields::WriteAsForeign(vCommand.Param("PteClinic"), vRow.Clinic);
    // Without the treatment the statement has no such parameter, so vTreatment is ignored and the
    // column is left to its default.
    if (vWithTreatment) kvFields::WriteAsForeign(vCommand.Param("PteTreatment"), vTreatment);
    kvFields::WriteAsDate(vCommand.Param("PteDate"), vRow.Date);
    kvFields::WriteAsString(vCommand.Param("PteDoc"), vRow.Doc);
    kvFields::WriteAsString(vCommand.Param("PteNote"), vRow.Note);
    kvFields::WriteAsInteger(vCommand.Param("PteAction"), vRow.Action);
}

Int64 InsertEntry(TmedAgent& vAgent, const TEntryRow& vRow, bool vWithTreatment, Int64 vTreatment) {
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    command->SetSQLText(
        prmSQL::ForInsert(TSQLName("PntEntry"), EntryColumns(vWithTreatment), {TSQLName("PteID")}).str());
    BindEntry(*command, vRow, vWithTreatment, vTreatment);
    // True because the insert answers with a row, from which the new id is read.
    command->Execute(true);
    return kvFields::ReadAsInt64(command->Field("PteID"));
}

// The classes and taxes of the two texts of "viewMatClasses": the ones this
// thread read last while the texts stay the same (a reception's log-ins read
// the same texts one after the other), else read from the texts anew.
std::shared_ptr<const TMatClassesItems> ClassesOf(const std::string& vTaxes, const std::string& vClasses) {
    // Both texts are kept whole beside the result, so a change in either, however small, leads to
    // a new parse and never to stale taxes.
    struct TLast {
        std::string Taxes;
        std::string Classes;
        std::shared_ptr<const TMatClassesItems> Items;
    };
    // One copy per thread, so no lock is needed. A caller that still holds the previous classes
    // keeps them alive through its own shared pointer when this one is replaced.
    thread_local TLast last;
    if (last.Items == nullptr || last.Taxes != vTaxes || last.Classes != vClasses) {
        auto items = std::make_shared<TMatClassesItems>(nullptr);
        // Parsing comes before the assignment to last: if it throws, the former texts and classes
        // stay together as a matching set.
        items->LoadFromText(vTaxes, vClasses);
        last = {vTaxes, vClasses, std::move(items)};
    }
    return last.Items;
}

// A log-in's entry with what its check-up's bill is written from, in one
// statement: the service vService's settings, the server's date (as the
// session's ServerDate gives it) and the classes and taxes. The entry's id.
Int64 InsertEntryWithBillFacts(TmedAgent& vAgent, const TEntryRow& vRow, Int64 vTreatment, Integer vService,
                               medClasses::TmedServiceFacts& vFacts) {
    // Built once, on the first call. The left join keeps the entry's row when the service does not
    // exist, with ServiceFound false, whereas an inner join would lose the new id as well. The
    // cross join relies on viewMatClasses giving one row, which carries both texts.
    static const std::string sql =
        "with e as (" + prmSQL::ForInsert(TSQLName("PntEntry"), EntryColumns(true), {TSQLName("PteID")}).str() +
        ")\r\nselect e.\"PteID\", current_timestamp::timestamp as \"ServerNow\", s.\"ElmID\" is not null as "
        "\"ServiceFound\", " +
        medClasses::ServiceInfoColumns() +
        ", m.\"MatTaxes\", m.\"MatClasses\"\r\nfrom e left join \"viewMedServices\" s on s.\"ElmID\" = ?Service cross "
        "join \"viewMatClasses\" m";
    // The command belongs to the agent and is reused for the same text, so each parameter is bound
    // anew on every call.
    TkvcSQLCommand& command = vAgent.KeptCMD(sql);
    BindEntry(command, vRow, true, vTreatment);
    kvFields::WriteAsInteger(command.Param("Service"), vService);
    if (!command.Execute(true) || command.Done()) return 0;
    // For an unknown service vFacts.Service keeps its defaults, ID 0, and WriteMedService then
    // bills nothing while the entry stands.
    if (kvFields::ReadAsBoolean(command.Field("ServiceFound")))
        vFacts.Service = medClasses::ReadServiceInfo(command, vService);
    const TDateTime now = kvFields::ReadAsDateTime(command.Field("ServerNow"));
    // Cuts off the time of day by going through a whole number: 45000.75 (18:00) becomes 45000.0,
    // the start of the same day.
    vFacts.Date = TDateTime(static_cast<double>(static_cast<Int64>(now.Value)));
    vFacts.Classes =
        ClassesOf(kvFields::ReadAsString(command.Field("MatTaxes")), kvFields::ReadAsString(command.Field("MatClasses")));
    // Not closed: closing would drop the server's statement; its next run frees this answer.
    return kvFields::ReadAsInt64(command.Field("PteID"));
}

// Runs an insert or update built with "returning" vIDField; the id it
// returned, 0 when it touched no row.
Int64 ReturnedID(TkvcSQLCommand& vCommand, const char* vIDField) {
    // An update whose key matches no row still runs without error and answers with an empty set,
    // so the end of the answer is tested before the field is read.
    if (!vCommand.Execute(true) || vCommand.Done()) return 0;
    return kvFields::ReadAsInt64(vCommand.Field(vIDField));
}

} // namespace

namespace medClasses {

// Chooses between a plain entry and an entry with a bill. The plain one is written when no
// check-up service is given, when the kind is not found or when the kind names no service-bill
// kind; none of these is an error, and Bill and Payment then stay 0.
TmedLoginWritten PntLogin(TmedAgent& vAgent, Integer vKind, Integer vPatient, Integer vDoctor, Integer vClinic,
                          Int64 vTreatment, TDateTime vDate, const std::string& vDoc, const std::string& vNote,
                          Integer vCheckupService) {
    TmedLoginWritten written;
    const TEntryRow row{vKind, vPatient, vDoctor, vClinic, vDate, vDoc, vNote, medConsts::PteActionLogin};
    // The kind is looked up only for a check-up, so the common log-in skips it and the null
    // pointer leads to the plain entry below.
    const TmedPatientEntryMuniment* kind = vCheckupService != 0 ? vAgent.LookupPteMun(vKind) : nullptr;
    if (kind == nullptr || kind->msrvBills() == 0) {
        written.Entry = InsertEntry(vAgent, row, true, vTreatment);
        return written;
    }
    TmedServiceFacts facts;
    written.Entry = InsertEntryWithBillFacts(vAgent, row, vTreatment, vCheckupService, facts);
    // No bill is written without an entry to go with it.
    if (written.Entry == 0) return written;
    // The kind's msrvBills is the kind of the bill and its ReceiptMuniment that of the payment;
    // with a ReceiptMuniment of 0 the bill is written but left unpaid. The facts are passed as
    // read, and their Classes must not be used after this call, which takes them.
    const TmedServiceWritten bill = WriteMedService(vAgent, kind->msrvBills(), kind->ReceiptMuniment(), vPatient,
                                                    facts, prmLangs::_("medicals->msgSrvCheckup"));
    written.Bill = bill.Bill;
    written.Payment = bill.Payment;
    return written;
}

Int64 PntLogout(TmedAgent& vAgent, Integer vKind, Integer vPatient, Integer vDoctor, Integer vClinic,
                TDateTime vDate, const std::string& vDoc, const std::string& vNote) {
    // The false leaves PteTreatment out of the insert, so the 0 after it is never bound.
    return InsertEntry(vAgent, {vKind, vPatient, vDoctor, vClinic, vDate, vDoc, vNote, medConsts::PteActionLogout},
                       false, 0);
}

Int64 PntTransfer(TmedAgent& vAgent, Integer vKind, Integer vPatient, Integer vDoctor, Integer vClinic,
                  TDateTime vDate, const std::string& vDoc, const std::string& vNote) {
    return InsertEntry(vAgent,
                       {vKind, vPatient, vDoctor, vClinic, vDate, vDoc, vNote, medConsts::PteActionTransfer},
                       false, 0);
}

bool PntIsLogged(TmedAgent& vAgent, Integer vPatient) {
    // Patient 0 is answered without asking the database.
    if (vPatient == 0) return false;
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    command->SetSQLText("select 1 from \"PntInfo\" where \"PtiPatient\" = ?PtiPatient limit 1");
    kvFields::WriteAsInteger(command->Param("PtiPatient"), vPatient);
    // Only the presence of a row counts; its value, the constant 1, is not read.
    return command->Execute(true) && !command->Done();
}

Int64 PntOpenTreatment(TmedAgent& vAgent, Int64 vEntry, Integer vPatient, Integer vDoctor, Integer vClinic,
                       const std::string& vName, TDateTime vDate, const std::string& vDoc, const std::string& vNote) {
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    // The closing columns are not listed, so the new row has none of the values PntCloseTreatment
    // writes later.
    command->SetSQLText(prmSQL::ForInsert(TSQLName("Treatments"),
                                          {"TrtEntry", "TrtName", "TrtDate", "TrtAccount", "TrtDoctor", "TrtClinic",
                                           "TrtDoc", "TrtNote"},
                                          {TSQLName("TrtID")})
                            .str());
    kvFields::WriteAsForeign(command->Param("TrtEntry"), vEntry);
    kvFields::WriteAsString(command->Param("TrtName"), vName);
    kvFields::WriteAsDate(command->Param("TrtDate"), vDate);
    kvFields::WriteAsInteger(command->Param("TrtAccount"), vPatient);
    kvFields::WriteAsForeign(command->Param("TrtDoctor"), vDoctor);
    kvFields::WriteAsForeign(command->Param("TrtClinic"), vClinic);
    kvFields::WriteAsString(command->Param("TrtDoc"), vDoc);
    kvFields::WriteAsString(command->Param("TrtNote"), vNote);
    return ReturnedID(*command, "TrtID");
}

Int64 PntEditTreatment(TmedAgent& vAgent, Int64 vID, const std::string& vName, TDateTime vDate,
                       const std::string& vDoc, const std::string& vNote) {
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    // The last list is the key of the where clause: TrtID selects the row and is bound below like
    // the columns, but is not itself changed.
    command->SetSQLText(prmSQL::ForUpdate(TSQLName("Treatments"), {"TrtName", "TrtDate", "TrtDoc", "TrtNote"},
                                          {TSQLName("TrtID")})
                            .str());
    kvFields::WriteAsInt64(command->Param("TrtID"), vID);
    kvFields::WriteAsString(command->Param("TrtName"), vName);
    kvFields::WriteAsDate(command->Param("TrtDate"), vDate);
    kvFields::WriteAsString(command->Param("TrtDoc"), vDoc);
    kvFields::WriteAsString(command->Param("TrtNote"), vNote);
    command->Execute();
    // The statement asks for no id back, so this is the caller's own id and does not tell whether
    // a row matched.
    return vID;
}

Int64 PntCloseTreatment(TmedAgent& vAgent, Int64 vID, Int64 vCloseEntry, TDateTime vDate, const std::string& vNote) {
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    // The second TrtID list is the returning part, which lets ReturnedID tell a closed treatment
    // from an id with no row. The row is chosen by id alone, so closing a treatment again
    // overwrites its closing entry, date and note.
    command->SetSQLText(prmSQL::ForUpdate(TSQLName("Treatments"), {"TrtCloseEntry", "TrtCloseDate", "TrtCloseNote"},
                                          {TSQLName("TrtID")}, {TSQLName("TrtID")})
                            .str());
    kvFields::WriteAsInt64(command->Param("TrtID"), vID);
    kvFields::WriteAsForeign(command->Param("TrtCloseEntry"), vCloseEntry);
    // Written with its time, unlike TrtDate, which holds the day only.
    kvFields::WriteAsDateTime(command->Param("TrtCloseDate"), vDate);
    kvFields::WriteAsString(command->Param("TrtCloseNote"), vNote);
    return ReturnedID(*command, "TrtID");
}

Int64 PntPrescriptio(TmedAgent& vAgent, Integer vKind, Int64 vEntry, Integer vPatient, Integer vDoctor,
                     Integer vClinic, TDateTime vDate, const std::string& vDoc, const std::string& vNote) {
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    // Eight columns and eight bindings below; the two lists must change together.
    command->SetSQLText(prmSQL::ForInsert(TSQLName("Prescriptions"),
                                          {"PrscMuniment", "PrscEntry", "PrscAccount", "PrscDoctor", "PrscClinic",
                                           "PrscDate", "PrscDoc", "PrscNote"},
                                          {TSQLName("PrscID")})
                            .str());
    kvFields::WriteAsInteger(command->Param("PrscMuniment"), vKind);
    // An entry of 0 is stored as null, so a prescription can be written outside a visit's entry as
    // far as this statement goes.
    kvFields::WriteAsForeign(command->Param("PrscEntry"), vEntry);
    kvFields::WriteAsInteger(command->Param("PrscAccount"), vPatient);
    kvFields::WriteAsForeign(command->Param("PrscDoctor"), vDoctor);
    kvFields::WriteAsForeign(command->Param("PrscClinic"), vClinic);
    kvFields::WriteAsDate(command->Param("PrscDate"), vDate);
    kvFields::WriteAsString(command->Param("PrscDoc"), vDoc);
    kvFields::WriteAsString(command->Param("PrscNote"), vNote);
    return ReturnedID(*command, "PrscID");
}

Int64 NewMedPreview(TmedAgent& vAgent, Int64 vEntry, Integer vPatient, Integer vDoctor, Integer vClinic,
                    TDateTime vDate, const std::string& vName, const std::string& vText) {
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    // The patient goes into MprvAccount, as in the other tables of the visit, where the column for
    // the patient is likewise called an account.
    command->SetSQLText(prmSQL::ForInsert(TSQLName("MedPreviews"),
                                          {"MprvEntry", "MprvAccount", "MprvDoctor", "MprvClinic", "MprvDate",
                                           "MprvName", "MprvText"},
                                          {TSQLName("MprvID")})
                            .str());
    kvFields::WriteAsForeign(command->Param("MprvEntry"), vEntry);
    kvFields::WriteAsInteger(command->Param("MprvAccount"), vPatient);
    kvFields::WriteAsForeign(command->Param("MprvDoctor"), vDoctor);
    kvFields::WriteAsForeign(command->Param("MprvClinic"), vClinic);
    kvFields::WriteAsDate(command->Param("MprvDate"), vDate);
    kvFields::WriteAsString(command->Param("MprvName"), vName);
    kvFields::WriteAsString(command->Param("MprvText"), vText);
    return ReturnedID(*command, "MprvID");
}

Int64 UpdateMedPreview(TmedAgent& vAgent, Int64 vID, const std::string& vName, const std::string& vText) {
    std::unique_ptr<TkvcSQLCommand> command = vAgent.CreateCMD();
    // Only the name and text are set; entry, patient, doctor, clinic and date stay as
    // NewMedPreview wrote them.
    command->SetSQLText(
        prmSQL::ForUpdate(TSQLName("MedPreviews"), {"MprvName", "MprvText"}, {TSQLName("MprvID")}).str());
    kvFields::WriteAsInt64(command->Param("MprvID"), vID);
    kvFields::WriteAsString(command->Param("MprvName"), vName);
    kvFields::WriteAsString(command->Param("MprvText"), vText);
    command->Execute();
    // As in PntEditTreatment, the id comes back as given, whether or not a row matched.
    return vID;
}

} // namespace medClasses
