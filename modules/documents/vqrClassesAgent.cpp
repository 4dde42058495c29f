// Part of the unit vqrClasses: the documents agent and the documents info provider.
//
// Every value reaches the statements as a bound parameter; the few numbers
// written into statement text (level and group ids of the session's own
// lists) go through the SQL builder's number form.

#include "modules/documents/vqrClasses.h"

#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlScope.h"

#include <functional>
#include <map>

namespace {

// The open documents agent.
TvqrAgent*& OpenDocumentsAgent() {
    // Returned by reference so that DoOpen and DoClose can assign the pointer itself. It starts
    // null and owns nothing: the agent must clear it in DoClose before it goes away.
    static TvqrAgent* agent = nullptr;
    return agent;
}

using TDocAgentBind = std::function<void(TkvcSQLCommand& Command)>;
using TDocAgentRow = std::function<void(TkvcSQLCommand& Command)>;

// Runs vSQL on a new command of the session's transaction; vRow reads the
// first row when there is one. Nothing without a session.
void DocAgentQuery(TvqeSession* vSession, const std::string& vSQL, const TDocAgentBind& vBind,
                   const TDocAgentRow& vRow = {}) {
    // Neither vBind nor vRow runs in this case, so whatever the caller put in its result
    // beforehand stands as the answer: 0, an empty string, or "01" in NewDocCode.
    if (vSession == nullptr) return;
    // The callbacks hold references to locals of the calling methods, which read their results
    // right after this call. They must therefore not be kept for later use.
    vSession->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(vSQL);
        // The text is set first because the parameters bound here are the ones it names. An empty
        // vBind is allowed for statements without parameters, as in NewVersion.
        if (vBind) vBind(Command);
        // Execute stands first in the condition, so the statement runs even when no vRow was
        // given, which is how the deletes use it. Done() right after it means that no row came
        // back, and then vRow is not called.
        if (Command.Execute(true) && vRow && !Command.Done()) vRow(Command);
    });
}

// The id is captured by value, since the returned function runs after this one has ended.
TDocAgentBind DocAgentBindID(Int64 vID) {
    return [vID](TkvcSQLCommand& Command) { kvFields::WriteAsInt64(Command.Param("ID"), vID); };
}

// The first column of the first row of vSQL bound with "ID" = vID, read by vRead.
template <typename T>
T DocAgentScalar(TvqeSession* vSession, const std::string& vSQL, Int64 vID, T (*vRead)(const TkvCustomField* Field)) {
    // Value-initialised, so an id of 0, a closed session and a missing row all give 0 or an empty
    // string. A caller cannot tell these cases from a stored 0 or empty text.
    T result{};
    if (vID == 0) return result;
    DocAgentQuery(vSession, vSQL, DocAgentBindID(vID),
                  [&](TkvcSQLCommand& Command) { result = vRead(Command.Fields()->Items(0)); });
    return result;
}

TSQLText DocAgentNumber(Int64 vValue) {
    return prmSQL::SQLNumber(vValue);
}

} // namespace

// Null before the first DoOpen and again after DoClose, so callers must test the result, as
// TvqrInfoProvider::DoFillInfo does.
TvqrAgent* vqrAgent() {
    return OpenDocumentsAgent();
}

namespace vqrClasses {

std::vector<std::string> DscSetArchives() {
    return {DscArchivesGuid};
}

} // namespace vqrClasses

// ---- life ------------------------------------------------------------------------------------------

void TvqrAgent::InitSeeds(TSeedItems* vSeeds) {
    TvqeAgent::InitSeeds(vSeeds);
    // Registers one more instance at each call, so running InitSeeds twice would leave two element
    // managers in the process-wide registry.
    RegisterArchiveManager<TElmArchiveManager>();
}

void TvqrAgent::DoOpen(TvqeSession* vSession) {
    // The base class opens first. If it throws, this agent is never published through vqrAgent().
    TvqeAgent::DoOpen(vSession);
    OpenDocumentsAgent() = this;
}

void TvqrAgent::DoClose(TvqeSession* vSession) {
    // While the base class closes, vqrAgent() still answers this agent; the pointer is cleared
    // afterwards.
    TvqeAgent::DoClose(vSession);
    // Cleared only if it still points here. If agent A opens, then B opens, and A closes last, the
    // pointer is B's and must survive.
    if (OpenDocumentsAgent() == this) OpenDocumentsAgent() = nullptr;
}

// ---- carry-over into a new database ----------------------------------------------------------------

namespace {

// The inserts of one round, each prepared once on the destination.
struct TDocRoundRun {
    // The session and both transactions are borrowed from DoDBCustomRound, so a run must not
    // outlive that call. The three commands below are owned and end with the run.
    TvqeSession& Session;
    TkvcSQLTransaction& Source;
    TkvcSQLTransaction& Target;
    std::unique_ptr<TkvcSQLCommand> AttachmentInsert;
    std::unique_ptr<TkvcSQLCommand> DocumentInsert;
    std::unique_ptr<TkvcSQLCommand> DescriptorInsert;
    // Counts inserted attachments and documents, not descriptor values. Zero lets DoDBCustomRound
    // skip the sequence step.
    Int64 Copied = 0;
};

// Writes the SQL of the commands to the log when the scope is left by an
// exception, so the log shows which source row failed.
auto DocRoundFailureLog(std::vector<const TkvcSQLCommand*> vCommands) {
    // The guard keeps plain pointers, so it must be declared after the commands it names, to be
    // destroyed before them. It runs while another exception is unwinding, where a second one
    // escaping would end the program; hence the catch that swallows everything.
    return rtl::TScopeFail([vCommands]() noexcept {
        try {
            for (const TkvcSQLCommand* command : vCommands)
                if (command != nullptr) prmClasses::LogWriteln(command->SQL().Text());
        } catch (...) {
        }
    });
}

// The kinds of value a round copies as they are, a null staying null.
enum TDocRoundValue { drvInteger, drvText, drvDate, drvDateTime };

// The field vName of the source row into the parameter of that name.
void DocRoundCopy(TkvcSQLCommand& vInsert, const TkvcFields& vRow, const char* vName, TDocRoundValue vKind) {
    // One name serves both sides, so the source column and the insert's parameter must be spelled
    // alike.
    const TkvCustomField* field = vRow.FieldByName(vName);
    TkvCustomField* param = vInsert.Param(vName);
    // Nulls are handled before the typed reads because an Int64 or a string has no value of its
    // own for null. Without this branch a missing level or caption could not be kept apart from 0
    // or an empty text.
    if (kvFields::ReadIsNull(field)) {
        kvFields::WriteIsNull(param, true);
        return;
    }
    // There is no default branch: a value added to TDocRoundValue needs its own case here, or the
    // parameter would keep what the previous row left in it.
    switch (vKind) {
    case drvInteger:
        kvFields::WriteAsInt64(param, kvFields::ReadAsInt64(field));
        break;
    case drvText:
        kvFields::WriteAsString(param, kvFields::ReadAsString(field));
        break;
    case drvDate:
        kvFields::WriteAsDate(param, kvFields::ReadAsDate(field));
        break;
    case drvDateTime:
        kvFields::WriteAsDateTime(param, kvFields::ReadAsDateTime(field));
        break;
    }
}

// Copies the attachment row at vSource's cursor with its stored bytes; the
// row points at vRefID and its reference number is vRefNumber (both foreign).
void DocRoundAttachment(TDocRoundRun& vRun, TkvcSQLCommand& vSource, Int64 vRefID, Int64 vRefNumber) {
    // A view of the cursor's current row. It stays usable because nothing below moves vSource;
    // only the calling loop does.
    const TkvcFields& row = *vSource.Fields();
    TkvcSQLCommand& insert = *vRun.AttachmentInsert;
    const std::string name = kvFields::ReadAsString(row.FieldByName("AttName"));
    // The stored bytes are copied before the row is written, because the row needs the key
    // returned here. That key, not the source row's AttOID, goes into the new row.
    const std::string key =
        vRun.Session.CopyAttachemnt(vRun.Source, vRun.Target, name, kvFields::ReadAsString(row.FieldByName("AttOID")));
    // An empty key means the bytes did not arrive. Throwing stops the whole round rather than
    // leaving an attachment row with nothing behind it.
    if (key.empty()) {
        prmClasses::LogWriteln(vSource.SQL().Text());
        // The number shown is the source row's AttRefID, for instance "Missing Element[512] OID"
        // for a file owned by record 512. For a document's file it is the document's id.
        throw Exception(rtl::Format("Missing Element[%d] OID", {kvFields::ReadAsInt64(row.FieldByName("AttRefID"))}));
    }
    // The attachment keeps its source id, which is one reason why DoDBCustomRound adjusts the
    // sequences at the end.
    kvFields::WriteAsInt64(insert.Param("AttID"), kvFields::ReadAsInt64(row.FieldByName("AttID")));
    DocRoundCopy(insert, row, "AttGuid", drvText);
    kvFields::WriteAsForeign(insert.Param("AttRefMuniment"),
                             kvFields::ReadAsForeign(row.FieldByName("AttRefMuniment")));
    kvFields::WriteAsForeign(insert.Param("AttRefID"), vRefID);
    kvFields::WriteAsForeign(insert.Param("AttRefNumber"), vRefNumber);
    kvFields::WriteAsString(insert.Param("AttName"), name);
    DocRoundCopy(insert, row, "AttSize", drvInteger);
    DocRoundCopy(insert, row, "AttExtension", drvText);
    // The type is kept: a document's first attachment is its first of type 0.
    DocRoundCopy(insert, row, "AttType", drvInteger);
    kvFields::WriteAsString(insert.Param("AttOID"), key);
    // A null caption shows the file's name: it stays null.
    DocRoundCopy(insert, row, "AttCaption", drvText);
    DocRoundCopy(insert, row, "AttNumber", drvInteger);
    DocRoundCopy(insert, row, "AttNote", drvText);
    DocRoundCopy(insert, row, "AttDate", drvDate);
    DocRoundCopy(insert, row, "AttCreateDate", drvDateTime);
    (void)insert.Execute(false);
    // Reached only after the insert has returned, so a row that failed is not counted.
    ++vRun.Copied;
}

// The attachments of elements that have stored bytes.
void DocRoundElmAttachments(TDocRoundRun& vRun) {
    prmClasses::LogWriteln(std::string("Rounding ElmAttachments ......"));
    // A null, empty or '0' AttOID means there are no stored bytes. Such rows are left out here, so
    // DocRoundAttachment never sees them and does not fail the round over them.
    std::unique_ptr<TkvcSQLCommand> source =
        vRun.Source.CreateCommand("select * from \"Attachments\" where \"AttGuid\" = 'Elements' and "
                                  "coalesce(\"AttOID\", '') not in ('', '0') order by \"AttID\"");
    // Execute places the cursor on the first row, so the body runs before Next is called. With an
    // empty result Done() ends the loop at once.
    for (bool more = source->Execute(true); more && !source->Done(); more = source->Next()) {
        const TkvcFields& row = *source->Fields();
        // The owner's id and number are passed on unchanged, so they fit only if the elements have
        // the same ids in the destination.
        DocRoundAttachment(vRun, *source, kvFields::ReadAsForeign(row.FieldByName("AttRefID")),
                           kvFields::ReadAsForeign(row.FieldByName("AttRefNumber")));
    }
}

// The descriptor values of the document's version vVersion, for its copy vNewID at version 0.
void DocRoundDocDescriptors(TDocRoundRun& vRun, Int64 vID, Int64 vVersion, Int64 vNewID) {
    // Older versions' values stay behind. For a document at version 3 with values stored for
    // versions 1, 2 and 3, only those of version 3 are read, and they are written as version 0.
    std::unique_ptr<TkvcSQLCommand> source =
        vRun.Source.CreateCommand("select * from \"DscData\" where \"DscdGuid\" = 'Documents' and \"DscdID\" = ?ID "
                                  "and \"DscdVersion\" = ?Version order by \"DscdNumber\"");
    kvFields::WriteAsInt64(source->Param("ID"), vID);
    kvFields::WriteAsInt64(source->Param("Version"), vVersion);
    TkvcSQLCommand& insert = *vRun.DescriptorInsert;
    for (bool more = source->Execute(true); more && !source->Done(); more = source->Next()) {
        const TkvcFields& row = *source->Fields();
        kvFields::WriteAsString(insert.Param("DscdGuid"), "Documents");
        // Must equal the DocVersion that DocRoundElmDocuments writes. DoFillInfo looks the values
        // up by the document's current version and would find none if the two differed.
        kvFields::WriteAsInteger(insert.Param("DscdVersion"), 0);
        kvFields::WriteAsForeign(insert.Param("DscdID"), vNewID);
        DocRoundCopy(insert, row, "DscdNumber", drvInteger);
        kvFields::WriteAsForeign(insert.Param("DscdDescriptor"),
                                 kvFields::ReadAsForeign(row.FieldByName("DscdDescriptor")));
        DocRoundCopy(insert, row, "DscdValue", drvText);
        (void)insert.Execute(false);
    }
}

// The document's own attachments with stored bytes, for its copy vNewID.
void DocRoundDocAttachments(TDocRoundRun& vRun, Int64 vID, Int64 vNewID) {
    // The guid test matters because an element and a document can have the same AttRefID number.
    // Rows without stored bytes are skipped as in DocRoundElmAttachments.
    std::unique_ptr<TkvcSQLCommand> source = vRun.Source.CreateCommand(
        "select * from \"Attachments\" where \"AttGuid\" = 'Documents' and \"AttRefID\" = ?ID "
        "and coalesce(\"AttOID\", '') not in ('', '0') order by \"AttID\"");
    kvFields::WriteAsInt64(source->Param("ID"), vID);
    // A document's file gets 0 as its reference number, whatever the source row held, and the id
    // of the copied document as its owner.
    for (bool more = source->Execute(true); more && !source->Done(); more = source->Next())
        DocRoundAttachment(vRun, *source, vNewID, 0);
}

// The documents of the element archive kinds, in id order (a parent before its children).
void DocRoundElmDocuments(TDocRoundRun& vRun) {
    // Archives of other record kinds are not carried over. Selecting all columns of both tables
    // works because the Doc and Mun prefixes keep the field names apart.
    std::unique_ptr<TkvcSQLCommand> source = vRun.Source.CreateCommand(
        "select * from \"Documents\" inner join \"Muniments\" on \"MunID\" = \"DocMuniment\" and \"MunGuid\" = "
        "'Archives' and (\"MunSubGuid\" = 'Elements') order by \"DocID\"");
    // The first row is fetched before the loop, so that the log heading appears only when there is
    // something to copy. The loop below continues from this row and does not execute the statement
    // again.
    bool more = source->Execute(true) && !source->Done();
    if (!more) return;
    prmClasses::LogWriteln(std::string("Rounding Documents ......"));
    TkvcSQLCommand& insert = *vRun.DocumentInsert;
    // Declared after source, and so destroyed before it. It covers the whole loop, including
    // failures inside the descriptor and attachment copies called from it.
    const auto failed = DocRoundFailureLog({source.get(), &insert});
    for (; more && !source->Done(); more = source->Next()) {
        const TkvcFields& row = *source->Fields();
        const Int64 id = kvFields::ReadAsInt64(row.FieldByName("DocID"));
        // Keeping the id is what allows DocParent to be copied as it stands further down: a
        // child's parent number means the same document in both databases.
        kvFields::WriteAsInt64(insert.Param("DocID"), id);
        DocRoundCopy(insert, row, "DocName", drvText);
        DocRoundCopy(insert, row, "DocCode", drvText);
        DocRoundCopy(insert, row, "DocMuniment", drvInteger);
        DocRoundCopy(insert, row, "DocMunNumber", drvText);
        kvFields::WriteAsForeign(insert.Param("DocType"), kvFields::ReadAsForeign(row.FieldByName("DocType")));
        DocRoundCopy(insert, row, "DocParent", drvInteger);
        DocRoundCopy(insert, row, "DocFullName", drvText);
        DocRoundCopy(insert, row, "DocExt", drvText);
        DocRoundCopy(insert, row, "DocCreateDate", drvDateTime);
        // The copy starts again at version 0. The source's own version is still needed and is read
        // from the row when the descriptors are copied.
        kvFields::WriteAsInt64(insert.Param("DocVersion"), 0);
        kvFields::WriteAsForeign(insert.Param("DocElement"), kvFields::ReadAsForeign(row.FieldByName("DocElement")));
        // A document without a level stays without one: a level of 0 would hide it.
        DocRoundCopy(insert, row, "DocLevel", drvInteger);
        DocRoundCopy(insert, row, "DocNote", drvText);
        kvFields::WriteAsForeign(insert.Param("DocDepartment"),
                                 kvFields::ReadAsForeign(row.FieldByName("DocDepartment")));
        DocRoundCopy(insert, row, "DocTemplateName", drvText);
        Int64 copy = 0;
        // Execute(true) is used because the insert returns the new DocID. Descriptors and files
        // are attached to that returned id.
        if (insert.Execute(true) && !insert.Done()) copy = kvFields::ReadAsInt64(insert.Fields()->Items(0));
        ++vRun.Copied;
        // Takes both ids: the source id and version select the rows to read, and the copy's id is
        // where they are written.
        DocRoundDocDescriptors(vRun, id, kvFields::ReadAsInt64(row.FieldByName("DocVersion")), copy);
        DocRoundDocAttachments(vRun, id, copy);
    }
}

} // namespace

// Carries the element archives into a new database. After the base class's part it prepares the
// three inserts once, copies the elements' files, then each document together with its descriptors
// and files, and last brings the target's sequences in line with the ids that were kept.
void TvqrAgent::DoDBCustomRound(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams) {
    TvqeAgent::DoDBCustomRound(vSource, vTarget, vParams);
    TvqeSession* session = Session();
    // Copying stored bytes goes through the session, so without one only the base class's part is
    // done.
    if (session == nullptr) return;
    // The braces follow the field order of TDocRoundRun: the three inserts start empty and are
    // created below, and the counter starts at 0.
    TDocRoundRun run{*session, vSource, vTarget, {}, {}, {}, 0};
    // Search data (AttData) is left null, to be indexed anew in the new database.
    run.AttachmentInsert = vTarget.CreateCommand(
        "insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefMuniment\", \"AttRefID\", \"AttRefNumber\", "
        "\"AttName\", \"AttSize\", \"AttExtension\", \"AttType\", \"AttOID\", \"AttData\", \"AttCaption\", "
        "\"AttNumber\", \"AttNote\", \"AttDate\", \"AttCreateDate\") values (?AttID, ?AttGuid, ?AttRefMuniment, "
        "?AttRefID, ?AttRefNumber, ?AttName, ?AttSize, ?AttExtension, ?AttType, ?AttOID, null, ?AttCaption, "
        "?AttNumber, ?AttNote, ?AttDate, ?AttCreateDate)");
    // The "returning" clause hands DocRoundElmDocuments the id under which to store the
    // descriptors and files.
    run.DocumentInsert = vTarget.CreateCommand(
        "insert into \"Documents\" (\"DocID\", \"DocName\", \"DocCode\", \"DocMuniment\", \"DocMunNumber\", "
        "\"DocType\", \"DocParent\", \"DocFullName\", \"DocExt\", \"DocCreateDate\", \"DocVersion\", "
        "\"DocElement\", \"DocLevel\", \"DocNote\", \"DocDepartment\", \"DocTemplateName\") values (?DocID, "
        "?DocName, ?DocCode, ?DocMuniment, ?DocMunNumber, ?DocType, ?DocParent, ?DocFullName, ?DocExt, "
        "?DocCreateDate, ?DocVersion, ?DocElement, ?DocLevel, ?DocNote, ?DocDepartment, ?DocTemplateName) "
        "returning \"DocID\"");
    run.DescriptorInsert = vTarget.CreateCommand(
        "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
        "\"DscdValue\") values (?DscdGuid, ?DscdVersion, ?DscdID, ?DscdNumber, ?DscdDescriptor, ?DscdValue)");
    // Both copies use the inserts prepared above, so they have to come after all three
    // assignments.
    DocRoundElmAttachments(run);
    DocRoundElmDocuments(run);
    if (run.Copied == 0) return;
    // The copies kept their ids: the next new row must not take one of them.
    std::unique_ptr<TkvcSQLCommand> fix =
        vTarget.CreateCommand("select (to_regprocedure('procfixsequences()') is not null)::text");
    // In PostgreSQL to_regprocedure answers null for an unknown function instead of raising an
    // error. Calling a missing function directly would fail the statement and with it the
    // transaction holding all the copied rows. The cast to text makes the answer "true" or
    // "false".
    if (!fix->Execute(true) || fix->Done() || kvFields::ReadAsString(fix->Fields()->Items(0)) != "true") return;
    fix = vTarget.CreateCommand("select procFixSequences()");
    (void)fix->Execute(false);
}

// ---- look-ups --------------------------------------------------------------------------------------

std::string TvqrAgent::LookupAttOID(Int64 vID) {
    return DocAgentScalar(Session(), "select \"AttOID\" from \"Attachments\" where \"AttID\" = ?ID", vID,
                          &kvFields::ReadAsString);
}

// The document's main file: the lowest id among its attachments of type 0. With attachments 40
// (type 1), 41 (type 0) and 45 (type 0) the answer is 41; without one of type 0 it is 0.
Int64 TvqrAgent::LookupDocAttachment(Int64 vID) {
    // Only the document's own files: other owners' attachments share AttRefID numbers.
    return DocAgentScalar(Session(),
                          "select \"AttID\" from \"Attachments\" where \"AttGuid\" = 'Documents' and "
                          "\"AttRefID\" = ?ID and \"AttType\" = 0 order by \"AttID\" limit 1",
                          vID, &kvFields::ReadAsInt64);
}

Integer TvqrAgent::LookupDocDepartment(Int64 vID) {
    return DocAgentScalar(Session(), "select \"DocDepartment\" from \"Documents\" where \"DocID\" = ?ID", vID,
                          &kvFields::ReadAsInteger);
}

Integer TvqrAgent::LookupDocMuniment(Int64 vID) {
    return DocAgentScalar(Session(), "select \"DocMuniment\" from \"Documents\" where \"DocID\" = ?ID", vID,
                          &kvFields::ReadAsInteger);
}

Integer TvqrAgent::LookupDocVersion(Int64 vID) {
    return DocAgentScalar(Session(), "select \"DocVersion\" from \"Documents\" where \"DocID\" = ?ID", vID,
                          &kvFields::ReadAsInteger);
}

// A document is a book when at least one other document names it as parent. Id 0 answers false
// without a query, although top-level documents have DocParent 0.
bool TvqrAgent::LookupDocIsBook(Int64 vID) {
    return DocAgentScalar(Session(), "select count(*) from \"Documents\" where \"DocParent\" = ?ID", vID,
                          &kvFields::ReadAsInt64) > 0;
}

// Takes a document's id and reaches the group through its type. A document whose type matches no
// DocTypes row gives 0.
Integer TvqrAgent::LookupDocGroup(Int64 vID) {
    return DocAgentScalar(Session(),
                          "select \"DctGroup\" from \"DocTypes\" inner join \"Documents\" on \"DocType\" = \"ElmID\" "
                          "and \"DocID\" = ?ID",
                          vID, &kvFields::ReadAsInteger);
}

// Unlike LookupDocGroup this takes the id of the document type itself, so the two must not be
// exchanged: both ids are plain numbers.
Integer TvqrAgent::LookupTypeGroup(Integer vID) {
    return DocAgentScalar(Session(), "select \"DctGroup\" from \"DocTypes\" where \"ElmID\" = ?ID", vID,
                          &kvFields::ReadAsInteger);
}

std::string TvqrAgent::LookupExtensions(Integer vID) {
    return DocAgentScalar(Session(), "select \"DctExtension\" from \"DocTypes\" where \"ElmID\" = ?ID", vID,
                          &kvFields::ReadAsString);
}

// Read as an integer and used directly as the colour, so an unknown sign gives the colour of value
// 0.
TColor TvqrAgent::LookupSignColor(Integer vID) {
    return DocAgentScalar(Session(), "select \"AcssColor\" from \"AcsSigns\" where \"AcssID\" = ?ID", vID,
                          &kvFields::ReadAsInteger);
}

// ---- commands --------------------------------------------------------------------------------------

void TvqrAgent::DeleteAttachment(Int64 vID) {
    // DocAgentQuery does not look at the id, unlike DocAgentScalar, so the commands test for 0
    // themselves.
    if (vID == 0) return;
    DocAgentQuery(Session(), "delete from \"Attachments\" where \"AttID\" = ?ID", DocAgentBindID(vID));
}

void TvqrAgent::DeleteDocStageItem(Int64 vID) {
    if (vID == 0) return;
    DocAgentQuery(Session(), "delete from \"DocStageItems\" where \"DstmID\" = ?ID", DocAgentBindID(vID));
}

// vName works in both directions. A non-empty name becomes the caption. An empty one removes the
// caption and comes back holding the file's own name: for "scan01.pdf" captioned "Invoice",
// passing an empty name leaves a null caption and returns "scan01.pdf". If no such attachment
// exists, vName stays empty.
void TvqrAgent::RenameAttachment(Int64 vID, std::string& vName) {
    if (vID == 0) return;
    if (!vName.empty()) {
        DocAgentQuery(Session(), "update \"Attachments\" set \"AttCaption\" = ?Name where \"AttID\" = ?ID",
                      [&](TkvcSQLCommand& Command) {
                          kvFields::WriteAsString(Command.Param("Name"), vName);
                          kvFields::WriteAsInt64(Command.Param("ID"), vID);
                      });
        return;
    }
    // The update itself returns AttName, so no second query is needed to learn the name that is
    // now in effect.
    DocAgentQuery(Session(),
                  "update \"Attachments\" set \"AttCaption\" = null where \"AttID\" = ?ID returning \"AttName\"",
                  DocAgentBindID(vID),
                  [&](TkvcSQLCommand& Command) { vName = kvFields::ReadAsString(Command.Fields()->Items(0)); });
}

std::string TvqrAgent::NewDocCode(Int64 vParent) {
    // The answer when there is no session or the query gives no row. A parent of 0 is not filtered
    // out but passed to the database function, since 0 is the parent of top-level documents.
    std::string code = "01";
    DocAgentQuery(Session(), "select fnNewDocCode(?ID)", DocAgentBindID(vParent),
                  [&](TkvcSQLCommand& Command) { code = kvFields::ReadAsString(Command.Fields()->Items(0)); });
    return code;
}

Cardinal TvqrAgent::NewVersion() {
    Cardinal version = 0;
    DocAgentQuery(Session(), "select procNewArcVersion()", {}, [&](TkvcSQLCommand& Command) {
        // The database's number is read as 64 bits and narrowed to Cardinal. Without a session the
        // version stays 0.
        version = static_cast<Cardinal>(kvFields::ReadAsInt64(Command.Fields()->Items(0)));
    });
    return version;
}

// Climbs from the document to the top. Each row carries the parent's id in "ID", and the next step
// reads the document with that id. For 12 under 7 under 3, where 3 has parent 0, this collects
// three names and stops, because no document is found for 0.
std::string TvqrAgent::DocPath(Int64 vID) {
    std::string path;
    DocAgentQuery(Session(),
                  "with recursive \"DocPath\"(\"ID\", \"Name\") as (select \"DocParent\", \"DocName\" from "
                  "\"Documents\" where \"DocID\" = ?ID union all select \"DocParent\", \"DocName\" from \"Documents\" "
                  "join \"DocPath\" on \"DocID\" = \"ID\") select string_agg(\"Name\", '\\') from \"DocPath\"",
                  DocAgentBindID(vID),
                  [&](TkvcSQLCommand& Command) { path = kvFields::ReadAsString(Command.Fields()->Items(0)); });
    return path;
}

// ---- scope -----------------------------------------------------------------------------------------

void TvqrAgent::AppendDocLevels(TSQLGather& vGather) const {
    const TvqeSession* session = Session();
    // Leaves the gather as it was, so the query then runs without a level restriction.
    if (session == nullptr) return;
    const TUserItem* user = session->GetLoginUser();
    // Administrators, and databases without any levels, are not restricted. A missing user does
    // not count as an administrator and goes on to the conditions below.
    if ((user != nullptr && user->IsAdmin) || session->Levels().Count() == 0) return;
    // A missing user is treated as limited, with level 0. This also guarantees that the other
    // branch, which reads the user without a test, has one.
    const bool limited = user == nullptr || user->LevelLimited;
    TSQLText condition;
    if (limited) {
        // A limited user sees documents without a level and those of exactly the one level, not
        // the levels below it.
        condition =
            "((\"DocLevel\" is null) or (\"DocLevel\" = " + DocAgentNumber(user != nullptr ? user->Level : 0) + "))";
    } else {
        // Levels are ranked by Number but stored in documents by ID, so the comparison uses one
        // and the list the other. With levels ID 4 number 1, ID 9 number 2 and ID 2 number 3, a
        // user of number 2 gets "4,9".
        const Integer ownNumber = user->LevelNumber;
        TSQLText ids;
        for (const TLevelItem* level : session->Levels())
            if (level->Number() <= ownNumber)
                ids += (ids.empty() ? TSQLText() : TSQLText(",")) + DocAgentNumber(level->ID());
        // With no level at or below the user's number the list would be empty, and "in ()" is not
        // valid SQL. Only documents without a level remain visible then.
        condition = ids.empty() ? TSQLText("(\"DocLevel\" is null)")
                                : "((\"DocLevel\" is null) or (\"DocLevel\" in (" + ids + ")))";
    }
    // The walk starts at the top-level documents and goes down, testing the condition at each
    // step. A document that fails it is not entered, so everything beneath it is hidden too, even
    // children with no level of their own.
    vGather.RegisterWithStatement("\"DocLevels\"(\"DclID\") as (select \"DocID\" from \"Documents\" where "
                                  "\"DocParent\" = 0 and " +
                                      condition +
                                      " union all select d.\"DocID\" from \"Documents\" d join \"DocLevels\" on "
                                      "d.\"DocParent\" = \"DclID\" where " +
                                      condition + ")",
                                  true);
    // The inner join is what removes the documents the walk did not reach. The caller's query must
    // have "DocID" among its columns for it.
    vGather.RegisterJoin("inner join \"DocLevels\" on \"DclID\" = \"DocID\"");
}

void TvqrAgent::FilterDepartments(TSQLGather& vGather, const TSQLName& vField) const {
    const TvqeSession* session = Session();
    const TUserItem* user = session != nullptr ? session->GetLoginUser() : nullptr;
    // Without a logged-in user, or for an administrator, no join is added and the query keeps its
    // full result.
    if (user == nullptr || user->IsAdmin) return;
    vqeSessions::InnerJoinElmGroup(vGather, user->GetDepartments(), vField, "dpt");
}

// The result is indexed by the type's id: type 7 is described by types[7]. Only types that pass
// the session's department filter get a name and Hit = 1, so callers should test Hit before using
// an entry.
TKeyArray TvqrAgent::BuildDocTypesArr() {
    TKeyArray types;
    TvqeSession* session = Session();
    // The transaction is tested as well as the session because InitKeyArray works on it directly.
    if (session == nullptr || session->GetTransaction() == nullptr) return types;
    if (!vqClasses::InitKeyArray(session->GetTransaction(), "DocTypes", "ElmID", types)) return types;
    TSQLGather gather(std::string("DocTypes"));
    // The order counts: the loop below reads the id from column 0 and the name from column 1.
    gather.RegisterField(std::vector<TSQLName>{std::string("ElmID"), std::string("ElmName")});
    session->FilterDepartments(gather, std::string("ElmDepartment"));
    const std::string sql = gather.MakeSelectSQL().str();
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
            const Integer id = kvFields::ReadAsInteger(Command.Fields()->Items(0));
            // A type made since the array was sized has no entry.
            if (id < 0 || static_cast<size_t>(id) >= types.size()) continue;
            types[static_cast<size_t>(id)].Name = kvFields::ReadAsString(Command.Fields()->Items(1));
            types[static_cast<size_t>(id)].Hit = 1;
        }
    });
    return types;
}

// ---- archive templates -----------------------------------------------------------------------------

TKeyArray TvqrAgent::EnumArcTemplates() {
    // Unlike the array of BuildDocTypesArr this is a plain list: an entry's position means
    // nothing, and the document's id is in Data.
    TKeyArray templates;
    TvqeSession* session = Session();
    if (session == nullptr) return templates;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(
            "select \"DocID\", \"DocTemplateName\" from \"Documents\" where \"DocTemplateName\" is not null");
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
            TKeyRec entry;
            entry.Name = kvFields::ReadAsString(Command.Fields()->Items(1));
            entry.Data = kvFields::ReadAsInteger(Command.Fields()->Items(0));
            entry.Hit = 1;
            templates.push_back(std::move(entry));
        }
    });
    return templates;
}

// Copies the document vTemplate and everything below it to a place under vID. The top copy is
// named vName; the others keep their names. Each copy gets vMun and vElement, while type, level
// and department come from the template. Returns the id of the top copy, or 0 without a
// transaction, for template 0, or when the template is not found.
Int64 TvqrAgent::InsertArcTemplate(Int64 vTemplate, Int64 vID, Integer vMun, Integer vElement,
                                   const std::string& vName) {
    TvqeSession* session = Session();
    TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
    if (transaction == nullptr || vTemplate == 0) return 0;
    struct TTreeRow {
        Int64 ID = 0;
        Int64 Parent = 0;
        std::string Name;
        Int64 Type = 0, Level = 0, Department = 0;
    };
    // The tree is read completely and its command released before the first insert, so reading and
    // writing the same table do not overlap.
    std::vector<TTreeRow> rows;
    {
        // Depth first, then the code path: a parent always comes before its
        // children, also where a document has no code (its path is null).
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "with recursive \"DocTree\"(\"ID\", \"Parent\", \"Name\", \"Type\", \"Level\", \"Department\", \"Path\", "
            "\"Depth\") as (select \"DocID\", \"DocParent\", \"DocName\", \"DocType\", \"DocLevel\", "
            "\"DocDepartment\", \"DocCode\"::text, 0 from \"Documents\" where \"DocID\" = ?ID union all select "
            "d.\"DocID\", d.\"DocParent\", d.\"DocName\", d.\"DocType\", d.\"DocLevel\", d.\"DocDepartment\", "
            "t.\"Path\" || '.' || d.\"DocCode\", t.\"Depth\" + 1 from \"Documents\" d join \"DocTree\" t on "
            "d.\"DocParent\" = t.\"ID\") select \"ID\", \"Parent\", \"Name\", \"Type\", \"Level\", \"Department\" "
            "from \"DocTree\" order by \"Depth\", \"Path\"");
        kvFields::WriteAsInt64(command->Param("ID"), vTemplate);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            TTreeRow row;
            row.ID = kvFields::ReadAsInt64(command->Fields()->Items(0));
            row.Parent = kvFields::ReadAsInt64(command->Fields()->Items(1));
            row.Name = kvFields::ReadAsString(command->Fields()->Items(2));
            row.Type = kvFields::ReadAsForeign(command->Fields()->Items(3));
            row.Level = kvFields::ReadAsForeign(command->Fields()->Items(4));
            row.Department = kvFields::ReadAsForeign(command->Fields()->Items(5));
            rows.push_back(std::move(row));
        }
    }
    if (rows.empty()) return 0;
    // The template's code, template name, descriptors and files are not taken over; only the
    // columns listed here are written.
    std::unique_ptr<TkvcSQLCommand> insert = transaction->CreateCommand(
        "insert into \"Documents\" (\"DocParent\", \"DocName\", \"DocMuniment\", \"DocType\", \"DocElement\", "
        "\"DocLevel\", \"DocDepartment\") values (?Parent, ?Name, ?Muniment, ?Type, ?Element, ?Level, ?Department) "
        "returning \"DocID\"");
    // From a template document's id to the id of its copy, so that children can be placed under
    // the copy and not under the template. With 50 copied as 200 and its child 51 as 201, document
    // 53 below 51 is inserted with parent 201.
    std::map<Int64, Int64> copies;
    Int64 root = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TTreeRow& row = rows[i];
        // The statement's starting row is the only one of depth 0, so after sorting by depth the
        // first row is the template itself.
        const bool isRoot = i == 0;
        const auto parent = copies.find(row.Parent);
        // The root's own parent lies outside the tree and is not in the map, hence the exception
        // for it. For the other rows the sort order has put the parent's copy into the map
        // already.
        if (!isRoot && parent == copies.end()) continue;
        // isRoot is tested first because for the root the iterator may be the map's end, which
        // must not be dereferenced.
        kvFields::WriteAsInt64(insert->Param("Parent"), isRoot ? vID : parent->second);
        kvFields::WriteAsString(insert->Param("Name"), isRoot ? vName : row.Name);
        kvFields::WriteAsForeign(insert->Param("Muniment"), vMun);
        kvFields::WriteAsForeign(insert->Param("Type"), row.Type);
        kvFields::WriteAsForeign(insert->Param("Element"), vElement);
        kvFields::WriteAsForeign(insert->Param("Level"), row.Level);
        kvFields::WriteAsForeign(insert->Param("Department"), row.Department);
        Int64 copy = 0;
        if (insert->Execute(true) && !insert->Done()) copy = kvFields::ReadAsInt64(insert->Fields()->Items(0));
        // Recorded before the next row is handled, since that row may already be a child of this
        // one.
        copies[row.ID] = copy;
        if (isRoot) root = copy;
    }
    return root;
}

// ---- check-out locks -------------------------------------------------------------------------------

bool TvqrAgent::UserLockMuniment(Integer vMun, Int64 vID, const std::string& vName) {
    // Stays false when there is no session or no row, so true means that the database function
    // itself reported the lock.
    bool locked = false;
    DocAgentQuery(
        Session(), "select procUserLockMuniment(?Muniment, ?ID, ?Name)",
        [&](TkvcSQLCommand& Command) {
            kvFields::WriteAsInteger(Command.Param("Muniment"), vMun);
            kvFields::WriteAsInt64(Command.Param("ID"), vID);
            kvFields::WriteAsString(Command.Param("Name"), vName);
        },
        [&](TkvcSQLCommand& Command) { locked = kvFields::ReadAsBoolean(Command.Fields()->Items(0)); });
    return locked;
}

// Takes no arguments: which lock is released is decided by the database function. False also
// covers the case without a session.
bool TvqrAgent::UserUnLockMuniment() {
    bool released = false;
    DocAgentQuery(Session(), "select procUserUnLockMuniment()", {},
                  [&](TkvcSQLCommand& Command) { released = kvFields::ReadAsBoolean(Command.Fields()->Items(0)); });
    return released;
}

// True only when the record is locked by the session's own user. An unlocked record and one locked
// by somebody else both give false, so false does not mean that the record is free.
bool TvqrAgent::UserCheckMunLocked(Integer vMun, Int64 vID) {
    TvqeSession* session = Session();
    if (session == nullptr) return false;
    Integer user = 0;
    // Needed besides the user number, which starts at 0: a session whose user id is 0 would
    // otherwise seem to hold a lock that does not exist.
    bool found = false;
    DocAgentQuery(
        session, "select \"MnlcUser\" from \"MunLocks\" where \"MnlcMuniment\" = ?Muniment and \"MnlcID\" = ?ID",
        [&](TkvcSQLCommand& Command) {
            kvFields::WriteAsInteger(Command.Param("Muniment"), vMun);
            kvFields::WriteAsInt64(Command.Param("ID"), vID);
        },
        [&](TkvcSQLCommand& Command) {
            found = true;
            user = kvFields::ReadAsInteger(Command.Fields()->Items(0));
        });
    return found && user == session->UserID();
}

// ---- journals, kinds, the info panel ---------------------------------------------------------------

std::string TvqrAgent::EnumWorkflowJurnals(Int64 vJur) {
    // The result is an array literal of the journal, its parent and its direct children. For
    // journal 7 with parent 3 and children 9 and 12 it is "{3,7,9,12}". The search goes one step
    // each way, so siblings and grandchildren are not included.
    if (vJur == 0) return {};
    std::string ids;
    auto add = [&](Int64 vValue) { ids += (ids.empty() ? "" : ",") + std::to_string(vValue); };
    TvqeSession* session = Session();
    if (session == nullptr) return {};
    session->TRExecute([&](TkvcSQLCommand& Command) {
        // The journal itself first, so that its parent leads the family.
        Command.SetSQLText("select \"JurID\", \"JurParent\" from \"Journals\" where \"JurID\" = ?ID or "
                           "\"JurParent\" = ?ID order by \"JurID\" <> ?ID, \"JurID\"");
        // Bound once, though the statement uses ?ID in three places.
        kvFields::WriteAsInt64(Command.Param("ID"), vJur);
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
            const Int64 id = kvFields::ReadAsInt64(Command.Fields()->Items(0));
            const Int64 parent = kvFields::ReadAsInt64(Command.Fields()->Items(1));
            // Only the journal's own row may add a parent. For a child row the parent is vJur,
            // which is already in the list.
            if (id == vJur && parent != 0) add(parent);
            add(id);
        }
    });
    // An unknown journal gives an empty string, not "{}", so callers can test for empty.
    return ids.empty() ? std::string() : "{" + ids + "}";
}

// Null for id 0, without a session, for an unknown kind, and for a kind that exists but is not an
// archives one, which the cast rejects.
TArchivesMuniment* TvqrAgent::Muniments(Integer vID) const {
    if (vID == 0 || Session() == nullptr) return nullptr;
    return dynamic_cast<TArchivesMuniment*>(Session()->Muniments().Find(vID));
}

void TvqrAgent::ShowInfo(Int64 vID) const {
    if (vID == 0) return;
    // Two separate events go out, the first with the id as "UID" and the second with it as
    // "RefID". Handlers find them by these exact names.
    prmEngines::Eventer()->Process("evntShowInfo", {"Name", "UID"},
                                   {TValue::From(std::string("Documents")), TValue::From(vID)});
    prmEngines::Eventer()->Process("evntShowImages", {"Guid", "RefID"},
                                   {TValue::From(std::string("Documents")), TValue::From(vID)});
}

// ---- the info provider -----------------------------------------------------------------------------

void TvqrInfoProvider::DoFillInfo(const std::string& vKey, TManagedParams& /*vParams*/, TInfoItems& vItems) {
    // The provider has no session of its own and borrows the open agent's. With no open agent, or
    // a key that is not a number or is 0, no items are added.
    TvqrAgent* agent = vqrAgent();
    TvqeSession* session = agent != nullptr ? agent->Session() : nullptr;
    Int64 id = 0;
    if (session == nullptr || !rtl::TryStrToInt64(vKey, id) || id == 0) return;
    // Left joins keep the document in the result when its session row or its main file is missing.
    // The attachment is limited to type 0 and number 0 so that it does not multiply the row.
    const std::string documentSQL =
        "select \"DocName\", \"DocVersion\", \"SesUserName\", \"AttName\", \"AttSize\" from \"Documents\" "
        "left join \"viewInSessions\" on \"SesID\" = \"DocSession\" "
        "left join \"viewAttNumbers\" on \"AttGuid\" = 'Documents' and \"AttRefID\" = ?ID and \"AttType\" = 0 and "
        "\"AttNumber\" = 0 where \"DocID\" = ?ID";
    prmSQL::RecentSQL(documentSQL);
    bool found = false;
    Integer version = 0;
    DocAgentQuery(session, documentSQL, DocAgentBindID(id), [&](TkvcSQLCommand& Command) {
        found = true;
        // Kept for the descriptor query at the end, which must show the values of the current
        // version only.
        version = kvFields::ReadAsInteger(Command.Fields()->Items(1));
        vItems.RegisterItem("الوثيقة", kvFields::ReadAsString(Command.Fields()->Items(0)));
        // DocPath runs a query of its own while this row is still being read. That works because
        // DocAgentQuery uses a separate command for each statement.
        vItems.RegisterItem("المسار", agent->DocPath(id));
        vItems.RegisterItem("المستخدم", kvFields::ReadAsString(Command.Fields()->Items(2)));
        vItems.RegisterItem("الاسم", kvFields::ReadAsString(Command.Fields()->Items(3)));
        vItems.RegisterItem("الحجم", prmUtils::FormatFileSize(kvFields::ReadAsInt64(Command.Fields()->Items(4))));
    });
    // An unknown document ends here; the totals below would otherwise still return a row and add
    // items for it.
    if (!found) return;
    // The subtree's own files only: AttRefID numbers are shared by every owner kind.
    const std::string treeSQL =
        "with recursive \"DocTree\"(\"ID\", \"Parent\") as (select \"DocID\", \"DocParent\" from \"Documents\" "
        "where \"DocID\" = ?ID union all select \"DocID\", \"DocParent\" from \"Documents\" join \"DocTree\" on "
        "\"DocParent\" = \"ID\") select count(*) \"AllCount\", sum(\"AttSize\") \"AllSize\" from \"DocTree\" "
        "left join \"Attachments\" on \"AttGuid\" = 'Documents' and \"ID\" = \"AttRefID\"";
    prmSQL::RecentSQL(treeSQL);
    DocAgentQuery(session, treeSQL, DocAgentBindID(id), [&](TkvcSQLCommand& Command) {
        vItems.RegisterItem("العدد", kvFields::ReadAsInteger(Command.Fields()->Items(0)));
        // This size is the sum over the document and everything below it, whereas the earlier item
        // under the same label is that of the main file alone.
        vItems.RegisterItem("الحجم", prmUtils::FormatFileSize(kvFields::ReadAsInt64(Command.Fields()->Items(1))));
    });
    // Written out with its own loop because DocAgentQuery hands over just the first row, and a
    // document can have several descriptor values. Each becomes an item labelled with the
    // descriptor's name.
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"DscdDscName\", \"DscdText\" from \"viewDscData\" where \"DscdGuid\" = 'Documents' "
                           "and \"DscdVersion\" = ?Version and \"DscdID\" = ?ID");
        kvFields::WriteAsInteger(Command.Param("Version"), version);
        kvFields::WriteAsInt64(Command.Param("ID"), id);
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
            vItems.RegisterItem(kvFields::ReadAsString(Command.Fields()->Items(0)),
                                kvFields::ReadAsString(Command.Fields()->Items(1)));
    });
}
