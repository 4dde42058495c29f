// The e-mail store: the agenda agent's e-mail operations, the compose form's
// message, the mail list and the e-mail archive manager.

#include "modules/agenda/agnClasses.h"

#include "core/session/vqeElements.h"

#include "framework/database/prmDB.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"

#include <filesystem>
#include <system_error>

namespace {

// The longest document name ("DocName" varchar(250)), in characters.
constexpr size_t EmlDocNameLength = 250;

// Text cut to its first vLength code points (UTF-8).
std::string EmlCutCodePoints(const std::string& vText, size_t vLength) {
    size_t at = 0;
    // Each pass consumes one lead byte and then the continuation bytes (10xxxxxx) behind it, so on
    // valid UTF-8 the cut falls between characters. With vLength 2 the bytes 61 C3 A9 62 ("aéb")
    // stop at at = 3 and give "aé"; a text with fewer characters than the limit comes back whole.
    for (size_t count = 0; at < vText.size() && count < vLength; ++count) {
        ++at;
        while (at < vText.size() && (static_cast<unsigned char>(vText[at]) & 0xC0) == 0x80)
            ++at;
    }
    return vText.substr(0, at);
}

// Callers pass 0 for a reference or type that is not set, and it reaches the statement as null
// instead of the number 0. Any other value, negative ones included, is written as it is.
void EmlWriteOrNull(TkvcParam* vParam, Int64 vValue) {
    if (vValue == 0)
        kvFields::WriteIsNull(vParam, true);
    else
        kvFields::WriteAsInt64(vParam, vValue);
}

// One attachment list line: its id (-1 when it reads as none) and value.
struct TEmlAttLine {
    Int64 ID = -1;
    std::string Value;
};

// Lines have the form "id=value", and the id decides what EmlStoreAttachments does with them:
// "15=report.pdf" names the stored attachment 15, "0=/tmp/b.txt" a local file, while "note", "x=y"
// and "-4=z" all end up as -1 and are passed over. The split is at the first '=', so a later one
// stays in the value.
std::vector<TEmlAttLine> EmlAttLines(const std::string& vAttachments) {
    std::vector<TEmlAttLine> lines;
    if (vAttachments.empty()) return lines;
    TStringList list;
    list.SetText(vAttachments);
    for (int32_t i = 0; i < list.Count(); ++i) {
        const std::string line = list[i];
        const size_t equal = line.find('=');
        TEmlAttLine item;
        // The reset covers a number that parsed but is negative as well as a failed parse,
        // whatever that left in item.ID. Without it "-4=z" would keep -4, and the rule that -1 is
        // the sole "no id" value would break.
        if (equal == std::string::npos || !rtl::TryStrToInt64(rtl::Trim(line.substr(0, equal)), item.ID) || item.ID < 0)
            item.ID = -1;
        item.Value = equal == std::string::npos ? std::string() : line.substr(equal + 1);
        lines.push_back(std::move(item));
    }
    return lines;
}

// The overload with an error code reports a path that cannot be examined as false instead of
// throwing, so a bad line in the attachment list does not end the whole store. Directories give
// false too.
bool EmlIsFile(const std::string& vPath) {
    std::error_code failed;
    return !vPath.empty() && std::filesystem::is_regular_file(vPath, failed);
}

// The attachment row of an e-mail for a file name ("report.pdf"): its name
// and caption without the extension, the extension with its dot, so that
// AttName and AttExtension together give the file name again.
TAttachmentsRec EmlAttachmentRec(const std::string& vFileName, Integer vKind, Int64 vEmail) {
    // Only the last extension is split off: "archive.tar.gz" becomes the name "archive.tar" and
    // the extension ".gz". The size is left to the caller, which has the content stream at hand.
    const std::filesystem::path path(vFileName);
    TAttachmentsRec rec;
    rec.Guid = agnClasses::sEmailAttGuid;
    rec.RefMuniment = vKind;
    rec.RefID = vEmail;
    rec.RefNumber = 0;
    rec.TypeFld = 0;
    rec.Extension = path.extension().string();
    rec.Name = path.stem().string();
    rec.Caption = rec.Name;
    return rec;
}

// The e-mail's attachments from its attachment list lines: a stored
// attachment's bytes copied (with vStored), a local file's bytes stored.
void EmlStoreAttachments(TvqeSession& vSession, TkvcSQLTransaction& vTransaction, Integer vKind, Int64 vEmail,
                         const std::vector<TEmlAttLine>& vLines, bool vStored) {
    for (const TEmlAttLine& line : vLines) {
        // Lines with id -1 match neither branch. With vStored false the ids above 0 are passed
        // over as well: UpdateEmail calls it that way because the attachments it keeps are already
        // rows of the same e-mail, and copying would double them.
        if (line.ID > 0 && vStored) {
            std::string key;
            prmDB::TRExecute(
                vTransaction,
                [&](TkvcSQLCommand& Command) {
                    Command.SetSQLText("select \"AttOID\" from \"Attachments\" where \"AttID\" = ?ID");
                    kvFields::WriteAsInt64(Command.Param("ID"), line.ID);
                    if (Command.Execute(true) && !Command.Done())
                        key = kvFields::ReadAsString(Command.Fields()->Items(0));
                },
                false);
            TMemoryStream content;
            // An id without a row leaves the key empty. Such a line, or one whose content cannot
            // be fetched, is left out and the loop goes on with the next, so the e-mail may end up
            // with fewer attachments than lines.
            if (key.empty() || !vSession.DownloadAttachment(key, content)) continue;
            // Rewound so that the insert reads from the first byte, wherever the download left the
            // position.
            content.SetPosition(0);
            // Only the last part of the value becomes the name: "docs/report.pdf" is stored as
            // "report" with ".pdf".
            TAttachmentsRec rec =
                EmlAttachmentRec(std::filesystem::path(line.Value).filename().string(), vKind, vEmail);
            rec.Size = content.Size();
            (void)vSession.InsertAttachemnt(rec, content);
        } else if (line.ID == 0 && EmlIsFile(line.Value)) {
            // Opened for reading without denying others access, so a document that another program
            // still holds open can be attached if that program permits it.
            TFileStream file(line.Value, fmOpenRead | fmShareDenyNone);
            TAttachmentsRec rec =
                EmlAttachmentRec(std::filesystem::path(line.Value).filename().string(), vKind, vEmail);
            rec.Size = file.Size();
            (void)vSession.InsertAttachemnt(rec, file);
        }
    }
}

// The condition that the e-mail "EmlAccount" belongs to an account of the user ?User.
constexpr const char* sEmlOwnAccount =
    "\"EmlAccount\" in (select \"UemlAccount\" from \"UserEmails\" where \"UemlUser\" = ?User)";

} // namespace

// ---- the archive manager -------------------------------------------------------------------------

void TemlArchiveManager::InitInfo(TArchiveManageInfo& vInfo) {
    // LookupEmailMuniment asks the archive managers for the e-mail document kind by this same
    // Guid, so both places must go on using the one constant.
    vInfo.Guid = agnClasses::sEmailsGuid;
    vInfo.TableName = "viewEmlDocuments";
}

// ---- the agent's operations ----------------------------------------------------------------------

Int64 TagnAgent::WriteEmail(Integer vAccount, const std::string& vAddress, const std::string& vSubject,
                            const std::string& vBody, const std::string& vAttachments, Integer vDirection,
                            Integer vRefMun, Int64 vRefID, Int64 vRefData) {
    // Stores one e-mail document with its attachments and returns its DocID, or 0 when nothing was
    // stored: no session, no account, no e-mail document kind or no transaction. It works on the
    // session's own transaction and opens none at session level, which is why SendEmail and
    // DraftEmail call it inside session->TRExecute. They pass the direction -1 for outgoing mail
    // and 0 for a draft.
    TvqeSession* session = Session();
    if (session == nullptr || vAccount == 0) return 0;
    const Integer kind = LookupEmailMuniment();
    if (kind == 0) return 0;
    TkvcSQLTransaction* transaction = session->Transaction();
    if (transaction == nullptr) return 0;
    Int64 id = 0;
    // The e-mail row comes first because the attachment rows carry its new id in RefID; both steps
    // run in this one block on the same transaction.
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLTransaction& Transaction) {
            prmDB::TRExecute(
                Transaction,
                [&](TkvcSQLCommand& Command) {
                    // Selecting from "UserEmails" instead of inserting plain values makes the
                    // insert its own permission check: if the account is not one of the user's,
                    // the select yields no row, nothing is inserted and id stays 0. The limit
                    // keeps it to one e-mail should the user hold the account more than once. The
                    // casts give the parameters their types, which a select list does not supply.
                    Command.SetSQLText(
                        "insert into \"viewEmails\" (\"DocName\", \"DocMuniment\", \"EmlAccount\", \"EmlAddress\", "
                        "\"EmlSubject\", \"EmlDate\", \"EmlBody\", \"EmlDirection\", \"EmlAttCount\", "
                        "\"EmlRefMuniment\", \"EmlRefID\", \"EmlRefData\") select cast(?Name as text), cast(?Muniment "
                        "as integer), \"UemlAccount\", cast(?Address as text), cast(?Subject as text), cast(?Date as "
                        "timestamp), cast(?Body as text), cast(?Direction as integer), 0, cast(?RefMun as integer), "
                        "cast(?RefID as bigint), cast(?RefData as bigint) from \"UserEmails\" where \"UemlUser\" = "
                        "?User and \"UemlAccount\" = ?Account order by \"UemlNumber\" limit 1 returning \"DocID\"");
                    // Only the document name is cut to the column's length; "EmlSubject" gets the
                    // whole subject.
                    kvFields::WriteAsString(Command.Param("Name"), EmlCutCodePoints(vSubject, EmlDocNameLength));
                    kvFields::WriteAsInteger(Command.Param("Muniment"), kind);
                    kvFields::WriteAsInteger(Command.Param("Account"), vAccount);
                    kvFields::WriteAsString(Command.Param("Address"), vAddress);
                    kvFields::WriteAsString(Command.Param("Subject"), vSubject);
                    kvFields::WriteAsDateTime(Command.Param("Date"), rtl::Now());
                    kvFields::WriteAsString(Command.Param("Body"), vBody);
                    kvFields::WriteAsInteger(Command.Param("Direction"), vDirection);
                    EmlWriteOrNull(Command.Param("RefMun"), vRefMun);
                    EmlWriteOrNull(Command.Param("RefID"), vRefID);
                    EmlWriteOrNull(Command.Param("RefData"), vRefData);
                    kvFields::WriteAsInteger(Command.Param("User"), session->UserID());
                    if (Command.Execute(true) && !Command.Done())
                        id = kvFields::ReadAsInt64(Command.Fields()->Items(0));
                },
                false);
            // Skipped when the insert gave no id, as there is no e-mail to attach to. The final
            // true has stored attachments copied: a new e-mail has no rows of its own yet, so
            // every id in the list belongs to something else.
            if (id != 0) EmlStoreAttachments(*session, Transaction, kind, id, EmlAttLines(vAttachments), true);
        },
        false);
    return id;
}

// Sending here means storing the e-mail with direction -1, the same value SendDraftEmail sets on a
// draft. The result is the new id, or 0 when WriteEmail stored nothing.
Int64 TagnAgent::SendEmail(Integer vAccount, const std::string& vAddress, const std::string& vSubject,
                           const std::string& vBody, const std::string& vAttachments, Integer vRefMun, Int64 vRefID,
                           Int64 vRefData) {
    TvqeSession* session = Session();
    if (session == nullptr) return 0;
    Int64 id = 0;
    // The transaction argument goes unused because WriteEmail takes it from
    // session->Transaction().
    session->TRExecute([&](TkvcSQLTransaction& /*Transaction*/) {
        id = WriteEmail(vAccount, vAddress, vSubject, vBody, vAttachments, -1, vRefMun, vRefID, vRefData);
    });
    return id;
}

// Sends from the user's default account without a reference. A user with no default account gets 0
// from the lookup, WriteEmail refuses that account, and the result is 0.
Int64 TagnAgent::SendEmail(const std::string& vAddress, const std::string& vSubject, const std::string& vBody,
                           const std::string& vAttachments) {
    return SendEmail(LookupUserDefaultEmail(), vAddress, vSubject, vBody, vAttachments, 0, 0, 0);
}

// Direction 0 marks the e-mail as a draft, the one direction UpdateEmail and SendDraftEmail
// accept. As with sending, a user without a default account gets 0 and no draft.
Int64 TagnAgent::DraftEmail(const std::string& vAddress, const std::string& vSubject, const std::string& vBody,
                            const std::string& vAttachments) {
    TvqeSession* session = Session();
    if (session == nullptr) return 0;
    Int64 id = 0;
    session->TRExecute([&](TkvcSQLTransaction& /*Transaction*/) {
        id = WriteEmail(LookupUserDefaultEmail(), vAddress, vSubject, vBody, vAttachments, 0, 0, 0, 0);
    });
    return id;
}

// Rewrites a draft and brings its attachments in line with the list: stored ids that are still
// listed stay, the others are deleted, and local files are added. It returns true only when the
// e-mail was found, is still a draft and belongs to one of the user's accounts.
bool TagnAgent::UpdateEmail(Int64 vID, const std::string& vAddress, const std::string& vSubject,
                            const std::string& vBody, const std::string& vAttachments) {
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return false;
    const Integer kind = LookupEmailMuniment();
    bool updated = false;
    session->TRExecute([&](TkvcSQLTransaction& Transaction) {
        prmDB::TRExecute(
            Transaction,
            [&](TkvcSQLCommand& Command) {
                // The conditions on direction and account sit in the update itself, so the check
                // and the change cannot drift apart; a returned row is the proof that they held.
                Command.SetSQLText(std::string("update \"viewEmails\" set \"EmlAddress\" = ?Address, \"EmlSubject\" = "
                                               "?Subject, \"EmlBody\" = ?Body where \"EmlDocID\" = ?ID and "
                                               "\"EmlDirection\" = 0 and ") +
                                   sEmlOwnAccount + " returning \"DocID\"");
                kvFields::WriteAsString(Command.Param("Address"), vAddress);
                kvFields::WriteAsString(Command.Param("Subject"), vSubject);
                kvFields::WriteAsString(Command.Param("Body"), vBody);
                kvFields::WriteAsInt64(Command.Param("ID"), vID);
                kvFields::WriteAsInteger(Command.Param("User"), session->UserID());
                updated = Command.Execute(true) && !Command.Done();
            },
            false);
        // Leaving here matters: the delete below checks neither direction nor account, so going on
        // would strip attachments from an e-mail that was already sent or belongs to someone else.
        if (!updated) return;
        const std::vector<TEmlAttLine> lines = EmlAttLines(vAttachments);
        // Builds the array text of the ids to keep. The lines "15=a.pdf", "0=/tmp/b.txt" and
        // "18=c.png" give "{0,15,18}" and set files. The leading 0 lets each id be added with a
        // comma in front and keeps the text a valid array when no stored id is listed: "{0}" then
        // keeps none of the attachments with an id above 0.
        std::string kept = "{0";
        bool files = false;
        for (const TEmlAttLine& line : lines) {
            if (line.ID > 0) kept += "," + std::to_string(line.ID);
            files = files || line.ID == 0;
        }
        kept += "}";
        // The delete must run before the new files are stored. Their rows get ids that are not in
        // the kept list, so the other order would remove them at once.
        prmDB::TRExecute(
            Transaction,
            [&](TkvcSQLCommand& Command) {
                Command.SetSQLText("delete from \"Attachments\" where \"AttGuid\" = 'Documents' and \"AttRefID\" = ?ID "
                                   "and not (\"AttID\" = any(cast(?Kept as bigint[])))");
                kvFields::WriteAsInt64(Command.Param("ID"), vID);
                kvFields::WriteAsString(Command.Param("Kept"), kept);
                (void)Command.Execute(false);
            },
            false);
        // Passes false so that the kept ids are not copied onto the e-mail they already belong to;
        // only lines with id 0 are stored.
        if (files) EmlStoreAttachments(*session, Transaction, kind, vID, lines, false);
    });
    return updated;
}

// Turns a draft into outgoing mail by changing the direction from 0 to -1. Because the update
// demands direction 0, a second call for the same e-mail changes nothing and returns false, as
// does a call for an e-mail of another user's account.
bool TagnAgent::SendDraftEmail(Int64 vID) {
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return false;
    bool sent = false;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(std::string("update \"Emails\" set \"EmlDirection\" = -1 where \"EmlDocID\" = ?ID and "
                                       "\"EmlDirection\" = 0 and ") +
                           sEmlOwnAccount + " returning \"EmlDocID\"");
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        kvFields::WriteAsInteger(Command.Param("User"), session->UserID());
        sent = Command.Execute(true) && !Command.Done();
    });
    return sent;
}

// Adds a state row for the current user; existing rows are not updated, so setting and clearing a
// state makes two rows. The callers here use state 1 for read and -1 for deleted. An unknown
// e-mail, or one outside the user's accounts, makes the select empty and nothing is written.
void TagnAgent::ApplyEmailState(Int64 vID, Integer vState, bool Value) {
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(
            std::string("insert into \"EmlStates\" (\"ElstEmail\", \"ElstUser\", \"ElstState\", "
                        "\"ElstValue\") select \"EmlDocID\", cast(?Me as integer), cast(?State as "
                        "integer), cast(?Value as boolean) from \"Emails\" where \"EmlDocID\" = ?ID and ") +
            sEmlOwnAccount);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        // The user id is bound twice: ?Me is the value stored in "ElstUser", ?User belongs to the
        // condition in sEmlOwnAccount.
        kvFields::WriteAsInteger(Command.Param("Me"), session->UserID());
        kvFields::WriteAsInteger(Command.Param("User"), session->UserID());
        kvFields::WriteAsInteger(Command.Param("State"), vState);
        kvFields::WriteAsBoolean(Command.Param("Value"), Value);
        (void)Command.Execute(false);
    });
}

// The type is a column of the document row, while the account is known only to "Emails"; hence the
// subselect that ties the two and limits the change to the user's own mail. Type 0 is written as
// null, which clears the type.
void TagnAgent::ApplyEmailType(Int64 vID, Integer vType) {
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(std::string("update \"Documents\" set \"DocType\" = ?Type where \"DocID\" = ?ID and "
                                       "\"DocID\" in (select \"EmlDocID\" from \"Emails\" where ") +
                           sEmlOwnAccount + ")");
        EmlWriteOrNull(Command.Param("Type"), vType);
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        kvFields::WriteAsInteger(Command.Param("User"), session->UserID());
        (void)Command.Execute(false);
    });
}

// Adds one row per call in the current user's name. The action is stored as it comes and is not
// interpreted here.
void TagnAgent::LinkEmails(Int64 vEmail, Int64 vLink, Integer vAction) {
    TvqeSession* session = Session();
    if (session == nullptr) return;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into \"EmlLinks\" (\"ElksUser\", \"ElksEmail\", \"ElksLink\", \"ElksAction\") "
                           "values (?User, ?Email, ?Link, ?Action)");
        kvFields::WriteAsInteger(Command.Param("User"), session->UserID());
        kvFields::WriteAsInt64(Command.Param("Email"), vEmail);
        kvFields::WriteAsInt64(Command.Param("Link"), vLink);
        kvFields::WriteAsInteger(Command.Param("Action"), vAction);
        (void)Command.Execute(false);
    });
}

// Builds the select that LoadMessages completes and runs. TEmailMessage::LoadFrom reads the
// columns by name, so a field renamed or dropped here must change there too.
TSQLGather TagnAgent::GatherUserEmailsSQL() {
    const Integer user = Session() != nullptr ? Session()->UserID() : 0;
    TSQLGather gather(TSQLName("viewEmails"));
    gather.RegisterField({TSQLName("DocID"), TSQLName("DocType"), TSQLName("EmlAccount"), TSQLName("EmlAddress"),
                          TSQLName("EmlDate"), TSQLName("EmlSubject"), TSQLName("EmlAttCount"),
                          TSQLName("EmlDirection")});
    // The user's own deleted state (recorded by HitIsDelete) before the e-mail's.
    gather.RegisterField(TSQLText("coalesce(\"ElsIsDeleted\", \"EmlIsDeleted\", false)"), {}, false,
                         TSQLName("EmlIsDeleted"));
    gather.RegisterField({TSQLName("EmlIsSent"), TSQLName("ElsIsRead"), TSQLName("ElsIsStar")});
    // The inner join limits the list to mail of the user's accounts.
    gather.RegisterJoin("inner join \"UserEmails\" on \"UemlAccount\" = \"EmlAccount\" and \"UemlUser\" = %d", {user});
    // A left join, since an e-mail may have no status row for this user; an inner join would hide
    // it from the list. The user is part of the join condition for the same reason: in a where
    // clause it would drop the rows without a status.
    gather.RegisterJoin("left join \"EmlStatus\" on \"ElsEmail\" = \"EmlDocID\" and \"ElsUser\" = %d", {user});
    // The document id settles the order of e-mails with the same date, so repeated loads list them
    // alike.
    gather.RegisterOrder({TSQLName("EmlDate"), TSQLName("EmlDocID")}, false);
    return gather;
}

// Returns the attachments in the order of their ids, each with its file name put together from
// caption and extension. Without a session, for id 0 or for an e-mail without attachments the
// result is empty.
TEmailAttachmentKeys TagnAgent::GatherEmailAttachments(Int64 vID) {
    TEmailAttachmentKeys keys;
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return keys;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        // The mail agent files a received message's parts under the e-mail
        // (AttRefID); rows filed by number (AttRefNumber) are found too.
        Command.SetSQLText("select \"AttID\", \"AttCaption\", \"AttExtension\" from \"viewEmails\" inner join "
                           "\"Attachments\" on \"AttRefMuniment\" = \"DocMuniment\" and (\"AttRefNumber\" = \"DocID\" "
                           "or (\"AttGuid\" = 'Documents' and \"AttRefID\" = \"DocID\")) where \"DocID\" = ?ID "
                           "order by \"AttID\"");
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        for (bool row = Command.Execute(true); row && !Command.Done(); row = Command.Next()) {
            TEmailAttachmentKey key;
            key.ID = kvFields::ReadAsInt64(Command.Fields()->FieldByName("AttID"));
            key.Name = kvFields::ReadAsString(Command.Fields()->FieldByName("AttCaption")) +
                       kvFields::ReadAsString(Command.Fields()->FieldByName("AttExtension"));
            // An attachment with neither caption nor extension still needs a name to show or save
            // under: id 42 becomes "ATT00000042".
            if (key.Name.empty()) key.Name = rtl::Format("ATT%.8d", {key.ID});
            keys.push_back(std::move(key));
        }
    });
    return keys;
}

// WriteEmail takes a result of 0 to mean that there is no e-mail document kind and stores nothing.
Integer TagnAgent::LookupEmailMuniment() {
    return ArchiveManagers().GetMuniments(agnClasses::sEmailsGuid);
}

// The whole stored value must equal vEmail, so an address wrapped in a display name does not find
// the plain one. If several rows carry it, the lowest id wins, which keeps the answer stable; 0
// means none was found.
Int64 TagnAgent::LookupEmailContact(const std::string& vEmail) {
    TvqeSession* session = Session();
    Int64 id = 0;
    if (session == nullptr || vEmail.empty()) return id;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"DscdID\" from \"DscData\" where \"DscdGuid\" = 'Elements' and \"DscdValue\" = "
                           "?Email order by \"DscdID\" limit 1");
        kvFields::WriteAsString(Command.Param("Email"), vEmail);
        if (Command.Execute(true) && !Command.Done()) id = kvFields::ReadAsInt64(Command.Fields()->Items(0));
    });
    return id;
}

Integer TagnAgent::LookupUserDefaultEmail() {
    return Session() != nullptr ? LookupUserDefaultEmail(Session()->UserID()) : 0;
}

// The default account is the user's entry with "UemlNumber" 0. Should there be several, the lowest
// account id is taken; 0 means there is none, and WriteEmail accepts no such account.
Integer TagnAgent::LookupUserDefaultEmail(Integer vUser) {
    TvqeSession* session = Session();
    Integer account = 0;
    if (session == nullptr || vUser == 0) return account;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"UemlAccount\" from \"UserEmails\" where \"UemlUser\" = ?User and \"UemlNumber\" = "
                           "0 order by \"UemlAccount\" limit 1");
        kvFields::WriteAsInteger(Command.Param("User"), vUser);
        if (Command.Execute(true) && !Command.Done()) account = kvFields::ReadAsInteger(Command.Fields()->Items(0));
    });
    return account;
}

// Finds an image embedded in an e-mail by the reference its body uses and returns its content,
// owned by the caller. The result is nullptr for an empty reference, for one starting with "http"
// in either case, which points outside the e-mail, and when no attachment matches or its content
// cannot be fetched.
std::unique_ptr<TMemoryStream> TagnAgent::CreateImageStream(Int64 vID, const std::string& CID) {
    TvqeSession* session = Session();
    if (session == nullptr || vID == 0 || CID.empty() || rtl::SameText(CID.substr(0, 4), "http")) return nullptr;
    std::string name = CID;
    // Content ids stand in angle brackets in a message header but without them in a "cid:"
    // reference. The lookup compares with the bracketed form, so both "cid:logo1" and "logo1"
    // become "<logo1>".
    if (rtl::SameText(name.substr(0, 4), "cid:")) name = name.substr(4);
    name = "<" + name + ">";
    std::unique_ptr<TMemoryStream> stream;
    session->TRExecute([&](TkvcSQLTransaction& Transaction) {
        std::string key;
        prmDB::TRExecute(
            Transaction,
            [&](TkvcSQLCommand& Command) {
                Command.SetSQLText("select \"AttOID\" from \"Attachments\" where (\"AttRefNumber\" = ?ID or "
                                   "(\"AttGuid\" = 'Documents' and \"AttRefID\" = ?ID)) and \"AttName\" = ?Name "
                                   "order by \"AttID\" limit 1");
                kvFields::WriteAsInt64(Command.Param("ID"), vID);
                kvFields::WriteAsString(Command.Param("Name"), name);
                if (Command.Execute(true) && !Command.Done()) key = kvFields::ReadAsString(Command.Fields()->Items(0));
            },
            false);
        if (key.empty()) return;
        // Filled in a local stream first and handed over only after the download succeeded, so the
        // caller gets either a complete image positioned at its start or nullptr.
        auto image = std::make_unique<TMemoryStream>();
        if (!session->DownloadAttachment(key, *image)) return;
        image->SetPosition(0);
        stream = std::move(image);
    });
    return stream;
}

std::unique_ptr<TMemoryStream> TagnAgent::CreateCIDImageStream(Int64 vID, const std::string& CID) {
    return CreateImageStream(vID, CID);
}

// ---- one e-mail ----------------------------------------------------------------------------------

TagnEmail::TagnEmail(std::string vAddress, std::string vSubject, std::string vBody, const std::string& vAttachments)
    : Address(std::move(vAddress)), Subject(std::move(vSubject)), Body(std::move(vBody)) {
    SetAttString(vAttachments);
}

// Loads a stored e-mail for the compose form. Without an agent or session, for id 0 or when no row
// is found, it returns early and leaves the message unfilled.
TagnEmail::TagnEmail(Int64 vID) {
    TagnAgent* agent = agnAgent();
    TvqeSession* session = agent != nullptr ? agent->Session() : nullptr;
    if (session == nullptr || vID == 0) return;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        // The subselect folds the attachments into one text of "id=name" lines, such as
        // "15=report.pdf" and "18=logo.png" parted by a carriage return. That is the form
        // EmlAttLines reads, so a draft loaded here and passed to UpdateEmail keeps its
        // attachments. The left join lets an e-mail without attachments through.
        Command.SetSQLText(
            "select \"EmlAddress\", \"EmlSubject\", \"EmlBody\", a.\"Attachments\" from \"Emails\" "
            "left join (select \"AttRefID\", string_agg(\"AttID\" || '=' || coalesce(\"AttName\", '') || "
            "coalesce(\"AttExtension\", ''), E'\\r' order by \"AttID\") as \"Attachments\" from "
            "\"Attachments\" where \"AttGuid\" = 'Documents' and \"AttRefID\" = ?ID group by "
            "\"AttRefID\") a on a.\"AttRefID\" = \"EmlDocID\" where \"EmlDocID\" = ?ID");
        kvFields::WriteAsInt64(Command.Param("ID"), vID);
        if (!Command.Execute(true) || Command.Done()) return;
        const TkvcFields& fields = *Command.Fields();
        Address = kvFields::ReadAsString(fields.FieldByName("EmlAddress"));
        Subject = kvFields::ReadAsString(fields.FieldByName("EmlSubject"));
        Body = kvFields::ReadAsString(fields.FieldByName("EmlBody"));
        SetAttString(kvFields::ReadAsString(fields.FieldByName("Attachments")));
    });
}

// Joins the lines with breaks between them and none at the end; an empty list gives an empty text,
// which EmlAttLines reads as no attachments.
std::string TagnEmail::AttString() const {
    std::string text;
    for (int32_t i = 0; i < FAttachments.Count(); ++i) {
        if (i > 0) text += "\r\n";
        text += FAttachments[i];
    }
    return text;
}

// Cleared first, so that an empty value really empties the list.
void TagnEmail::SetAttString(const std::string& vValue) {
    FAttachments.Clear();
    if (!vValue.empty()) FAttachments.SetText(vValue);
}

// ---- the mail list -------------------------------------------------------------------------------

TEmailMessage* TEmailMessage::Create(TEmailMessages& vItems) {
    // The list takes ownership, and the returned pointer is only borrowed: it ends with the list's
    // entry, for example at the Clear in Reload. It is fetched before the move, after which
    // message is null.
    std::unique_ptr<TEmailMessage> message(new TEmailMessage(vItems));
    TEmailMessage* result = message.get();
    (void)vItems.Add(std::move(message));
    return result;
}

// Reads the row the command stands on, so it must be called while a row is current, and expects
// the column names GatherUserEmailsSQL selects.
void TEmailMessage::LoadFrom(const TkvcSQLCommand& vCmd) {
    const TkvcFields& fields = *vCmd.Fields();
    FID = kvFields::ReadAsInt64(fields.FieldByName("DocID"));
    FDocType = kvFields::ReadAsInteger(fields.FieldByName("DocType"));
    FAccount = kvFields::ReadAsInteger(fields.FieldByName("EmlAccount"));
    // The names come from the list's account map rather than a join; an account missing there
    // gives empty texts.
    const TEmailMessages::TAccountName& account = FItems.AccountOf(FAccount);
    FAccountName = account.Name;
    FAccountEmail = account.Email;
    FAddress = kvFields::ReadAsString(fields.FieldByName("EmlAddress"));
    FSubject = kvFields::ReadAsString(fields.FieldByName("EmlSubject"));
    FDate = kvFields::ReadAsDateTime(fields.FieldByName("EmlDate"));
    FDirection = kvFields::ReadAsInteger(fields.FieldByName("EmlDirection"));
    FAttCount = kvFields::ReadAsInteger(fields.FieldByName("EmlAttCount"));
    FIsDeleted = kvFields::ReadAsBoolean(fields.FieldByName("EmlIsDeleted"));
    FIsSent = kvFields::ReadAsBoolean(fields.FieldByName("EmlIsSent"));
    FIsRead = kvFields::ReadAsBoolean(fields.FieldByName("ElsIsRead"));
    FIsStar = kvFields::ReadAsBoolean(fields.FieldByName("ElsIsStar"));
}

// The early return makes repeated calls harmless: the state is recorded and the list's read
// counter raised just once per message. There is no way back to unread here.
void TEmailMessage::HitIsRead() {
    if (FIsRead) return;
    if (TagnAgent* agent = agnAgent()) agent->ApplyEmailState(FID, 1, true);
    ++FItems.FIsReadCount;
    FIsRead = true;
}

// A toggle: the first call deletes, the next restores. The new value is recorded before the field
// flips, hence the negation in the call, and the counter then follows the flipped field by +1 or
// -1.
void TEmailMessage::HitIsDelete() {
    if (TagnAgent* agent = agnAgent()) agent->ApplyEmailState(FID, -1, !FIsDeleted);
    FIsDeleted = !FIsDeleted;
    FItems.FIsDeleteCount += FIsDeleted ? 1 : -1;
}

// Deleted is tested first and wins over the direction, so a deleted draft gives 5 and not 4.
// Outgoing mail (-1) gives 2 once sent and 3 while it is not, a draft 4, and every other direction
// 1.
Integer TEmailMessage::MsgFilter() const {
    if (FIsDeleted) return 5;
    if (FDirection == -1) return FIsSent ? 2 : 3;
    if (FDirection == 0) return 4;
    return 1;
}

// Loads just the account names; the messages come with Reload or LoadNewMessages. The map is not
// refreshed later, so an account added afterwards shows empty names until a new list is made.
TEmailMessages::TEmailMessages() : TprmObjectList<TEmailMessage>(true) {
    TagnAgent* agent = agnAgent();
    TvqeSession* session = agent != nullptr ? agent->Session() : nullptr;
    if (session == nullptr) return;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"ElaID\", \"ElaName\", \"ElaEmail\" from \"EmailAccounts\" order by \"ElaID\"");
        for (bool row = Command.Execute(true); row && !Command.Done(); row = Command.Next())
            FAccounts[kvFields::ReadAsInteger(Command.Fields()->Items(0))] = {
                kvFields::ReadAsString(Command.Fields()->Items(1)), kvFields::ReadAsString(Command.Fields()->Items(2))};
    });
}

// Returns a shared empty entry for an unknown account, so callers need no test and the reference
// is never dangling while the list lives.
const TEmailMessages::TAccountName& TEmailMessages::AccountOf(Integer vAccount) const {
    static const TAccountName none;
    const auto found = FAccounts.find(vAccount);
    return found != FAccounts.end() ? found->second : none;
}

// Takes a loaded message into the totals. The maximum is compared row by row because the rows are
// ordered by date, not by id: ids 12, 40, 31 leave 40. The counters only grow here, so a message
// must be registered once.
void TEmailMessages::Register(const TEmailMessage& vMessage) {
    if (vMessage.ID() > FMaxID) FMaxID = vMessage.ID();
    if (vMessage.IsRead()) ++FIsReadCount;
    if (vMessage.IsStar()) ++FIsStarCount;
    if (vMessage.IsDeleted()) ++FIsDeleteCount;
}

// Appends the user's e-mails with an id above vAbove; 0 sets no bound and loads them all. The list
// is not cleared, which is up to the caller.
void TEmailMessages::LoadMessages(Int64 vAbove, const std::function<void(TEmailMessage*)>& vEach) {
    TagnAgent* agent = agnAgent();
    TvqeSession* session = agent != nullptr ? agent->Session() : nullptr;
    if (session == nullptr) return;
    TSQLGather gather = agent->GatherUserEmailsSQL();
    if (vAbove != 0) gather.AddWhere(prmSQL::FormatSQL("\"EmlDocID\" > %d", {vAbove}));
    const std::string sql = gather.MakeSelectSQL().str();
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        for (bool row = Command.Execute(true); row && !Command.Done(); row = Command.Next()) {
            TEmailMessage* message = TEmailMessage::Create(*this);
            // The order matters: Register reads the values LoadFrom sets, and vEach comes last so
            // that it sees a filled message and totals that include it. It runs while the query is
            // still being read.
            message->LoadFrom(Command);
            Register(*message);
            if (vEach) vEach(message);
        }
    });
}

// The totals must return to zero along with the list, as Register only adds to them. The list owns
// its messages, so pointers obtained earlier are invalid afterwards.
void TEmailMessages::Reload() {
    FMaxID = 0;
    FIsReadCount = 0;
    FIsStarCount = 0;
    FIsDeleteCount = 0;
    Clear();
    LoadMessages(0, nullptr);
}

// The bound is passed by value, so the maximum rising during the load does not shift it. Only
// e-mails with higher ids are fetched: changes to messages already in the list need a Reload, and
// an empty list that was never loaded gets everything, with a callback for each.
void TEmailMessages::LoadNewMessages(const TOnNewEmail& vOnNewEmail) {
    LoadMessages(FMaxID, [&](TEmailMessage* vMessage) {
        if (vOnNewEmail) vOnNewEmail(this, vMessage);
    });
}

// A linear search, since the list is in load order and not sorted by id; nullptr when the e-mail
// is not loaded.
TEmailMessage* TEmailMessages::Find(Int64 vID) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->ID() == vID) return Items(i);
    return nullptr;
}

// An id that is not in the list is ignored: no state is recorded in the database either.
void TEmailMessages::HitIsRead(Int64 vID) {
    if (TEmailMessage* message = Find(vID)) message->HitIsRead();
}

void TEmailMessages::HitIsDelete(Int64 vID) {
    if (TEmailMessage* message = Find(vID)) message->HitIsDelete();
}

// ---- addresses -----------------------------------------------------------------------------------

namespace agnClasses {

bool IsValidEmail(const std::string& s) {
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (const char c : s) {
        // The quote character also stays in its part. An '@' between quotes does not split, and an
        // unclosed quote hides every later '@', which leaves one part and fails the test.
        if (c == '"') quoted = !quoted;
        if (c == '@' && !quoted)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) return false;
    const std::string& domain = parts[1];
    return domain.find('.') != std::string::npos && domain.find_first_of("<>") == std::string::npos;
}

} // namespace agnClasses
