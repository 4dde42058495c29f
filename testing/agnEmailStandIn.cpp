// The e-mail half of the mail agent for the agenda's tests.

#include "testing/agnEmailStandIn.h"

#include "modules/agenda/agnCommons.h"

#include "core/session/vqeHosters.h"

#include "framework/database/prmDB.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"
#include "base/net/kvBase64.h"
#include "base/net/kvLogs.h"
#include "base/net/kvMIME.h"
#include "base/net/kvSMTPClient.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStreams.h"

#include <atomic>
#include <chrono>
#include <exception>

namespace agntest {

namespace {

// An empty text counts as plain. Control characters, CR and LF among them, do not, so MimeWords
// turns such a text into Base64 and it cannot start a new header line.
bool PlainAscii(const std::string& vText) {
    for (const char c : vText)
        if (static_cast<unsigned char>(c) >= 0x7F || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// Printable ASCII only (a content id from the database never breaks a header line).
std::string HeaderSafe(const std::string& vText) {
    // Spaces and double quotes are dropped as well, so the result can stand inside a quoted
    // parameter or between angle brackets: "<logo 1>" becomes "<logo1>".
    std::string safe;
    for (const char c : vText)
        if (static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F && c != '"') safe += c;
    return safe;
}

// Base64 in lines of 76 characters.
void AppendBase64Lines(const std::string& vBytes, std::vector<std::string>& vBody) {
    // 100 bytes give 136 Base64 characters, one line of 76 and one of 60. Empty content still adds
    // one empty line, so the part keeps a body line after its headers.
    const std::string encoded = kvBase64::Base64Encode(vBytes);
    for (size_t at = 0; at < encoded.size(); at += 76)
        vBody.push_back(encoded.substr(at, 76));
    if (encoded.empty()) vBody.emplace_back();
}

// RFC 2231: UTF-8''percent-encoded.
std::string ExtendedValue(const std::string& vText) {
    static const char* hex = "0123456789ABCDEF";
    std::string value = "UTF-8''";
    for (const char c : vText) {
        // The byte is taken unsigned because a negative char shifted by 4 would index outside hex.
        // A space becomes %20, and an Arabic letter stored as D8 A3 becomes %D8%A3.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '.' || b == '-' ||
            b == '_')
            value += c;
        else {
            value += '%';
            value += hex[b >> 4];
            value += hex[b & 15];
        }
    }
    return value;
}

std::string NewBoundary() {
    // The counter tells apart two boundaries made within one clock tick, and being atomic it does
    // so across threads. Base64 has no underscore, so an encoded line cannot be taken for a
    // boundary.
    static std::atomic<Integer> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return "=_velqor_" + rtl::IntToHex(static_cast<Int64>(now), 16) + "_" + std::to_string(++counter);
}

Integer PortOr(const std::string& vPort, Integer vDefault) {
    // A text that is no number gives 0 and is treated like a port outside 1 to 65535: "587" stays
    // 587, while "" and "70000" give vDefault.
    const Integer port = rtl::StrToIntDef(vPort, 0);
    return port > 0 && port < 65536 ? port : vDefault;
}

// A queued row copied out of its query, so that the transaction is free for the attachments and
// the sent state. The rows are filled by position, so the field order must stay that of the
// select.
struct TQueuedEmail {
    Int64 ID = 0;
    std::string Address;
    std::string Subject;
    std::string Body;
};

} // namespace

std::string MimeWords(const std::string& vText) {
    if (PlainAscii(vText)) return vText;
    // Words of at most 45 bytes, cut between characters.
    std::string words;
    size_t at = 0;
    while (at < vText.size()) {
        // 45 bytes make 60 Base64 characters, 72 with the 12 around them, which stays within RFC
        // 2047's limit of 75 for one word.
        size_t end = std::min(vText.size(), at + 45);
        // vText[end] would open the next word. While it is a UTF-8 continuation byte the cut moves
        // back: in a text of two-byte letters it goes from 45 to 44, after 22 whole letters. At
        // the end of the text there is nothing to split.
        while (end < vText.size() && (static_cast<unsigned char>(vText[end]) & 0xC0) == 0x80)
            --end;
        if (!words.empty()) words += ' ';
        words += "=?UTF-8?B?" + kvBase64::Base64Encode(vText.substr(at, end - at)) + "?=";
        at = end;
    }
    return words;
}

std::string MimeAddress(const std::string& vName, const std::string& vAddress) {
    const std::string address = "<" + HeaderSafe(vAddress) + ">";
    if (vName.empty()) return address;
    if (PlainAscii(vName) && vName.find_first_of("\"\\") == std::string::npos) return "\"" + vName + "\" " + address;
    // An encoded word may not stand inside quotes, so a name in another script goes out without
    // them.
    return MimeWords(vName) + " " + address;
}

void BuildMimeMessage(const std::string& vHtmlBody, const std::vector<TEmailStandInPart>& vParts,
                      std::vector<std::string>& vHeaders, std::vector<std::string>& vBody) {
    // Both output vectors are replaced, not extended. The HTML body comes first, then the parts in
    // the order given; without parts the message is still multipart, holding the body alone.
    const std::string boundary = NewBoundary();
    vHeaders = {"MIME-Version: 1.0", "Content-Type: multipart/mixed; charset=UTF-8; boundary=\"" + boundary + "\""};
    vBody = {"This is a multi-part message in MIME format.",
             "",
             "--" + boundary,
             "Content-Type: text/html; charset=UTF-8",
             "Content-Transfer-Encoding: base64",
             ""};
    AppendBase64Lines(vHtmlBody, vBody);
    for (const TEmailStandInPart& part : vParts) {
        vBody.push_back("--" + boundary);
        const std::string type = kvMIME::ContentTypeOf(part.Name);
        vBody.push_back("Content-Type: " + type + "; name=\"" + HeaderSafe(MimeWords(part.Name)) + "\"");
        vBody.push_back("Content-Transfer-Encoding: base64");
        // filename* carries the whole name in percent form, while the name parameter before it
        // holds just what HeaderSafe lets through.
        vBody.push_back(std::string("Content-Disposition: ") + (part.Inline ? "inline" : "attachment") +
                        "; filename*=" + ExtendedValue(part.Name));
        if (part.Inline) vBody.push_back("Content-ID: " + HeaderSafe(part.ContentID));
        // The empty line ends the part's headers; without it the Base64 lines would be read as
        // more headers.
        vBody.emplace_back();
        AppendBase64Lines(part.Content, vBody);
    }
    // The two hyphens after the boundary close the message; a plain boundary would announce
    // another part.
    vBody.push_back("--" + boundary + "--");
}

TEmailStandInPass SendQueuedEmails(TkvcSQLConnection& vConnection) {
    TEmailStandInPass pass;
    // Each line goes to the result and to the process log, so a test can compare what a maintainer
    // would read there.
    const auto log = [&](const std::string& vLine) {
        pass.Log.push_back(vLine);
        kvLogs::Log()->WriteLn(lglInfo, vLine);
    };
    std::unique_ptr<TkvcSQLTransaction> transaction = vConnection.CreateTransaction();
    // Both ids stay 0 when their query finds no row. A kind of 0 makes the loop below skip the
    // accounts, because attachments are looked up by that kind.
    Integer user = 0;
    Integer kind = 0;
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("select \"ElmID\" from \"Users\" where \"UsrIsAdmin\" order by \"ElmID\" limit 1");
            if (Command.Execute(true) && !Command.Done()) user = kvFields::ReadAsInteger(Command.Fields()->Items(0));
            Command.SetSQLText("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'Archives' and "
                               "\"MunSubGuid\" = 'Emails'");
            if (Command.Execute(true) && !Command.Done()) kind = kvFields::ReadAsInteger(Command.Fields()->Items(0));
        },
        false);
    TEmailAccountItems accounts;
    accounts.Reload(*transaction);
    for (Int64 a = 0; a < accounts.Count(); ++a) {
        const TEmailAccountItem& account = *accounts.Items(a);
        if (kind == 0) {
            log(account.Email + ": No Valide Email Muniment");
            continue;
        }
        // The account's queue is read to its end before the first message goes out, since the same
        // transaction then serves the attachments and the state rows.
        std::vector<TQueuedEmail> queue;
        prmDB::TRExecute(
            *transaction,
            [&](TkvcSQLCommand& Command) {
                // The coalesce counts a null EmlIsSent as not sent; a bare "not" would give null
                // and leave the row out.
                Command.SetSQLText("select \"EmlDocID\", \"EmlAddress\", \"EmlSubject\", \"EmlBody\" from \"Emails\" "
                                   "where \"EmlAccount\" = ?Account and \"EmlDirection\" = -1 and not "
                                   "coalesce(\"EmlIsSent\", false) order by \"EmlDocID\"");
                kvFields::WriteAsInteger(Command.Param("Account"), account.ID);
                for (bool row = Command.Execute(true); row && !Command.Done(); row = Command.Next())
                    queue.push_back({kvFields::ReadAsInt64(Command.Fields()->Items(0)),
                                     kvFields::ReadAsString(Command.Fields()->Items(1)),
                                     kvFields::ReadAsString(Command.Fields()->Items(2)),
                                     kvFields::ReadAsString(Command.Fields()->Items(3))});
            },
            false);
        Integer sent = 0;
        for (const TQueuedEmail& email : queue) {
            std::vector<TEmailStandInPart> parts;
            // Only reads: the attachments' bytes are read in a transaction rolled back afterwards.
            transaction->Start();
            // An attachment that cannot be read ends the whole pass with an exception, unlike an
            // SMTP failure, which ends just its account. E-mails sent before it have already had
            // their state row written.
            try {
                std::unique_ptr<TkvcSQLCommand> command =
                    transaction->CreateCommand("select \"AttName\", \"AttExtension\", \"AttOID\" from \"Attachments\" "
                                               "where \"AttRefMuniment\" = ?Kind and \"AttRefID\" = ?ID order by "
                                               "\"AttID\"");
                kvFields::WriteAsInteger(command->Param("Kind"), kind);
                kvFields::WriteAsInt64(command->Param("ID"), email.ID);
                // stored and parts grow together, so index i means the same attachment in both.
                // stored keeps the file name and the stored object's id for the downloads.
                std::vector<std::pair<std::string, std::string>> stored;
                for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
                    const std::string name = kvFields::ReadAsString(command->Fields()->Items(0));
                    stored.emplace_back(name + kvFields::ReadAsString(command->Fields()->Items(1)),
                                        kvFields::ReadAsString(command->Fields()->Items(2)));
                    if (name.starts_with('<'))
                        parts.push_back({{}, {}, true, name});
                    else
                        parts.push_back({});
                }
                // The query is closed before the downloads start on the same transaction.
                command.reset();
                for (size_t i = 0; i < stored.size(); ++i) {
                    TMemoryStream bytes;
                    if (!vqeHosters::Download(*transaction, stored[i].second, bytes))
                        throw Exception("Cannot read the attachment \"" + stored[i].first + "\"");
                    parts[i].Name = stored[i].first;
                    // The length comes from the stream, so zero bytes inside an attachment are
                    // kept.
                    parts[i].Content.assign(static_cast<const char*>(bytes.Memory()),
                                            static_cast<size_t>(bytes.Size()));
                }
                transaction->Rollback();
            } catch (...) {
                // The exception may come after the transaction has already ended, hence the test
                // before rolling back.
                if (transaction->Active()) transaction->Rollback();
                throw;
            }
            TkvSMTPClient client;
            client.Host = account.SMTPServer;
            client.Port = std::to_string(PortOr(account.SMTPPort, 25));
            client.UserName = account.Email;
            client.Password = account.SMTPPassword;
            std::vector<std::string> body;
            BuildMimeMessage(email.Body, parts, client.Headers, body);
            log(rtl::Format("Sending %s[%d]", {account.Name, email.ID}));
            // A false result and an exception from SendMail end alike: ok stays false, and the
            // failure line is logged below.
            bool ok = false;
            try {
                ok = client.SendMail(MimeAddress(account.Name, account.Email), email.Address, MimeWords(email.Subject),
                                     body);
            } catch (const std::exception& error) {
                log(account.Email + ": " + error.what());
            }
            if (!ok) {
                log(rtl::Format("%s<%s> failed to send [%d]", {account.Name, account.Email, email.ID}));
                // The failed e-mail and those behind it get no state row, so the next pass finds
                // them in the queue again.
                break;
            }
            // The state is written right after its message was accepted and before the next one is
            // tried, so a later failure does not make this e-mail go out twice.
            prmDB::TRExecute(
                *transaction,
                [&](TkvcSQLCommand& Command) {
                    Command.SetSQLText("insert into \"EmlStates\" (\"ElstEmail\", \"ElstUser\", \"ElstState\", "
                                       "\"ElstValue\") values (?ID, ?User, 4, true)");
                    kvFields::WriteAsInt64(Command.Param("ID"), email.ID);
                    kvFields::WriteAsInteger(Command.Param("User"), user);
                    (void)Command.Execute(false);
                },
                false);
            pass.Sent.push_back(email.ID);
            ++sent;
        }
        // sent can be smaller than the queue: with three queued and the second failing, the line
        // says 1. An account with an empty queue logs nothing here.
        if (!queue.empty()) log(rtl::Format("%s<%s> Send %d messages", {account.Name, account.Email, sent}));
    }
    return pass;
}

} // namespace agntest
