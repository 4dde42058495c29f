#include "programs/mailagent/MailAgent.h"

#include "modules/agenda/agnCommons.h"

#include "core/session/vqeHosters.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmDBArrayText.h"
#include "framework/database/prmPostgre.h"
#include "framework/engines/prmEngines.h"
#include "framework/params/pmpClassesPool.h"
#include "framework/params/pmpUtils.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"
#include "base/net/kvBase64.h"
#include "base/net/kvMIMEMessage.h"
#include "base/net/kvPOP3Client.h"
#include "base/net/kvSMTPClient.h"

#include "platform/os/osXdg.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace {

// The longest texts of the columns written ("DocName", "AttName",
// "AttCaption" varchar(250), "AttExtension" varchar(20), "EmlMsgUID"
// varchar(250)), in characters.
constexpr size_t MaDocNameLength = 250;
constexpr size_t MaExtensionLength = 20;

// Text cut to its first vLength code points (UTF-8).
std::string MaCut(const std::string& vText, size_t vLength) {
    size_t at = 0;
    for (size_t count = 0; at < vText.size() && count < vLength; ++count) {
        ++at;
        while (at < vText.size() && (static_cast<unsigned char>(vText[at]) & 0xC0) == 0x80)
            ++at;
    }
    return vText.substr(0, at);
}

bool MaIsTrueText(const std::string& vText) {
    return rtl::SameText(rtl::Trim(vText), "True") || rtl::Trim(vText) == "1";
}

// The file name's last component, without folders of either kind.
std::string MaBaseName(const std::string& vFileName) {
    const size_t slash = vFileName.find_last_of("/\\");
    return slash == std::string::npos ? vFileName : vFileName.substr(slash + 1);
}

// The extension of a bare file name, with its dot; empty without one.
std::string MaExtension(const std::string& vName) {
    const size_t dot = vName.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : vName.substr(dot);
}

std::string MaStem(const std::string& vName) {
    const std::string extension = MaExtension(vName);
    return vName.substr(0, vName.size() - extension.size());
}

// The message's date (RFC 5322) as a local wall-clock time; now when it
// cannot be read.
TDateTime MaMessageDate(const std::string& vText) {
    try {
        const TDateTime utc = kvUtils::RFC2822ToDateTime(vText);
        if (utc != 0) return rtl::UnixToDateTime(rtl::DateTimeToUnix(utc, true), false);
    } catch (const std::exception&) {
    }
    return rtl::Now();
}

// The addresses of a list header in text form, joined by ", ".
std::string MaAddressList(const std::string& vText) {
    return rtl::Trim(vText);
}

// An attachment row of a received message: its name, caption and extension
// as their columns take them, the file name it is stored under and its bytes.
struct TMaStored {
    std::string Name;
    std::string Caption;
    std::string Extension;
    std::string FileName;
    const std::string* Bytes = nullptr;
};

// A received e-mail as a document of the e-mail kind; returns its id.
constexpr const char* MaInsertEmail =
    "insert into \"viewEmails\" (\"DocName\", \"DocMuniment\", \"EmlAccount\", \"EmlAddress\", \"EmlSender\", "
    "\"EmlReferences\", \"EmlInReplyTo\", \"EmlSubject\", \"EmlDate\", \"EmlBCCList\", \"EmlCCList\", \"EmlBody\", "
    "\"EmlDirection\", \"EmlMsgID\", \"EmlMsgUID\", \"EmlAttCount\") values (cast(?Name as text), cast(?Kind as "
    "integer), cast(?Account as integer), cast(?Address as text), cast(?Sender as text), cast(?References as text), "
    "cast(?InReplyTo as text), cast(?Subject as text), cast(?Date as timestamp), cast(?BCC as text), cast(?CC as "
    "text), cast(?Body as text), 1, cast(?MsgID as text), cast(?UID as text), cast(?AttCount as integer)) "
    "returning \"DocID\"";
// With the e-mail's insert as the common table "d": its attachment rows in
// their order, each with a new large object of its bytes (the arrays'
// elements, the bytes in Base64); returns the document's id once
// a row.
constexpr const char* MaInsertAttachments =
    "insert into \"Attachments\" (\"AttGuid\", \"AttRefMuniment\", \"AttRefID\", \"AttRefNumber\", \"AttName\", "
    "\"AttCaption\", \"AttSize\", \"AttExtension\", \"AttType\", \"AttOID\") select 'Documents', cast(?AttKind as "
    "integer), d.\"DocID\", 0, a.n, a.c, a.s, a.x, 0, lo_from_bytea(0, decode(a.b, 'base64'))::text from d cross join "
    "unnest(cast(?Names as text[]), cast(?Captions as text[]), cast(?Sizes as bigint[]), cast(?Extensions as "
    "text[]), cast(?Contents as text[])) with ordinality as a(n, c, s, x, b, o) order by a.o returning "
    "\"AttRefID\"";

// A message as the server gave it and as read.
struct TMaFetched {
    // Its unique id in the server's list.
    std::string UID;
    // Why the server did not give it, or it could not be read: the receive
    // goes on, the message stays on the server (nothing else is set).
    std::string Error;
    std::string Bytes;
    TkvMIMEMessage Message;
    // With the firm's own large objects: its attachment rows' arrays
    // (MaInsertAttachments), made while an earlier message is stored.
    std::string Names, Captions, Sizes, Extensions, Contents;
};

// A sender's text up to its first zero character, as a text parameter
// carries it (the array builder refuses the zero), and cut to the column's
// length.
std::string MaColumnText(const std::string& vText, size_t vLength) {
    return MaCut(vText.substr(0, vText.find('\0')), vLength);
}

// The attachment rows of a message: the message itself as it came, then its
// attachment parts (their bytes in vMessage).
std::vector<TMaStored> MaStoredRows(const TMaFetched& vMessage) {
    std::vector<TMaStored> rows{{"email", "", ".msg", "email.msg", &vMessage.Bytes}};
    for (const TkvMIMEPart& part : vMessage.Message.Parts) {
        if (!part.IsAttachment()) continue;
        const std::string file = MaBaseName(part.FileName);
        const std::string stem = MaStem(file);
        const std::string name = part.ContentID.empty() ? stem : part.ContentID;
        rows.push_back({MaColumnText(name, MaDocNameLength), MaColumnText(stem, MaDocNameLength),
                        MaColumnText(MaExtension(file), MaExtensionLength), name + MaExtension(file), &part.Content});
    }
    return rows;
}

void MaFillArrays(TMaFetched& vMessage) {
    TprmDBArrayText names, captions, sizes, extensions, contents;
    for (const TMaStored& row : MaStoredRows(vMessage)) {
        names.Text(row.Name);
        captions.Text(row.Caption);
        sizes.Int(static_cast<Int64>(row.Bytes->size()));
        extensions.Text(row.Extension);
        // An empty part is an empty object, not none.
        contents.Text(kvBase64::Base64Encode(*row.Bytes), aetEmpty);
    }
    vMessage.Names = names.Done();
    vMessage.Captions = captions.Done();
    vMessage.Sizes = sizes.Done();
    vMessage.Extensions = extensions.Done();
    vMessage.Contents = contents.Done();
}

// Retrieves and reads the new messages in list order on a thread of its own,
// a few ahead of the one being stored, so that the storing never waits for
// the server's answer or the reading: at most MaAheadCount messages and,
// beyond the first, MaAheadBytes bytes wait. A message the server refuses
// ("-ERR") or that cannot be read comes in its turn with its Error, and the
// next ones follow. So does a message past the client's byte bound or
// deadline, which closes the session: a new one is opened with the same
// settings, and the messages after it are taken by their ids' numbers in its
// list (those no longer listed are passed over). A failure of the session,
// of that new session, or the same message past its bound again comes out of
// Next after the messages retrieved before it; nothing more is asked of the
// server after it, or after the fetcher is freed (which waits for the answer
// asked for last).
constexpr size_t MaAheadCount = 16;
constexpr size_t MaAheadBytes = 4u << 20;

class TMaFetcher {
public:
    // vArrays: each message's attachment arrays made too (MaFillArrays).
    TMaFetcher(TkvPOP3Client& vClient, const std::vector<TkvPOP3Item>& vItems, bool vArrays)
        : FClient(vClient), FItems(vItems), FArrays(vArrays), FThread([this] { Run(); }) {}
    ~TMaFetcher() {
        {
            const std::lock_guard lock(FLock);
            FStopped = true;
        }
        FChanged.notify_all();
        FThread.join();
    }
    TMaFetcher(const TMaFetcher&) = delete;
    TMaFetcher& operator=(const TMaFetcher&) = delete;

    // The next message in list order into vMessage; false after the last.
    bool Next(TMaFetched& vMessage) {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [this] { return !FReady.empty() || FEnded; });
        if (FReady.empty()) {
            if (FError) std::rethrow_exception(FError);
            return false;
        }
        vMessage = std::move(FReady.front());
        FReady.pop_front();
        FReadyBytes -= vMessage.Bytes.size();
        lock.unlock();
        FChanged.notify_all();
        return true;
    }

private:
    void Run() {
        try {
            // After a new session: the numbers of its list by id.
            bool renumbered = false;
            std::unordered_map<std::string, Integer> numbers;
            std::unordered_set<std::string> tooLong;
            for (const TkvPOP3Item& item : FItems) {
                {
                    std::unique_lock lock(FLock);
                    FChanged.wait(lock, [this] {
                        return FStopped ||
                               (FReady.size() < MaAheadCount && (FReady.empty() || FReadyBytes < MaAheadBytes));
                    });
                    if (FStopped) break;
                }
                Integer number = item.Number;
                if (renumbered) {
                    const auto listed = numbers.find(item.UID);
                    if (listed == numbers.end()) continue;
                    number = listed->second;
                }
                TMaFetched message;
                message.UID = item.UID;
                bool lost = false;
                try {
                    message.Bytes = FClient.Retrieve(number);
                } catch (const EkvPOP3Refused& error) {
                    message.Error = error.what();
                } catch (const EkvPOP3TooLong& error) {
                    // The same message again (its id listed twice) ends the receive.
                    if (!tooLong.insert(item.UID).second) throw;
                    message.Error = error.what();
                    lost = true;
                }
                if (message.Error.empty()) {
                    try {
                        message.Message = kvMIMEMessage::Parse(message.Bytes);
                        if (FArrays) MaFillArrays(message);
                    } catch (const std::exception& error) {
                        message = {};
                        message.UID = item.UID;
                        message.Error = std::string("the message cannot be read: ") + error.what();
                    }
                }
                {
                    const std::lock_guard lock(FLock);
                    FReadyBytes += message.Bytes.size();
                    FReady.push_back(std::move(message));
                }
                FChanged.notify_all();
                // The session is closed: a new one, with the same settings, for the rest.
                if (lost) {
                    FClient.Connect();
                    numbers.clear();
                    for (const TkvPOP3Item& listed : FClient.UniqueIDs())
                        numbers.emplace(listed.UID, listed.Number);
                    renumbered = true;
                }
            }
        } catch (...) {
            const std::lock_guard lock(FLock);
            FError = std::current_exception();
        }
        {
            const std::lock_guard lock(FLock);
            FEnded = true;
        }
        FChanged.notify_all();
    }

    TkvPOP3Client& FClient;
    const std::vector<TkvPOP3Item>& FItems;
    const bool FArrays;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TMaFetched> FReady;
    size_t FReadyBytes = 0;
    bool FStopped = false;
    bool FEnded = false;
    std::exception_ptr FError;
    // Last: it starts once the rest is made.
    std::thread FThread;
};

struct TQueuedEmail {
    Int64 ID = 0;
    std::string Address;
    std::string Subject;
    std::string Body;
};

// Stores a received message, all or nothing, in a transaction level of its
// own on vTransaction: its document by vCommand (prepared with its attachment
// rows when the firm keeps large objects, vLargeObjects), else its attachment
// rows one by one, their bytes in vHoster's store (which a rollback of the
// transaction leaves holding none of them). Raises what refused it.
void MaStoreMessage(TkvcSQLTransaction& vTransaction, TkvcSQLCommand& vCommand, TvqeHoster& vHoster,
                    const TMaFetched& vFetched, Integer vAccount, Integer vKind,
                    bool vLargeObjects) {
    const TkvMIMEMessage& message = vFetched.Message;
    std::string html, plain;
    Integer attachments = 0;
    for (const TkvMIMEPart& part : message.Parts) {
        if (part.IsAttachment())
            ++attachments;
        else if (part.ContentType == "text/html")
            html += part.Content;
        else
            plain += part.Content;
    }
    const std::vector<TMaStored> stored = MaStoredRows(vFetched);
    const std::string subject = message.Header("Subject");
    prmDB::TRExecute(
        vTransaction,
        [&](TkvcSQLTransaction& Transaction) {
            kvFields::WriteAsString(vCommand.Param("Name"), MaCut(subject, MaDocNameLength));
            kvFields::WriteAsInteger(vCommand.Param("Kind"), vKind);
            kvFields::WriteAsInteger(vCommand.Param("Account"), vAccount);
            kvFields::WriteAsString(vCommand.Param("Address"), message.Header("From"));
            kvFields::WriteAsString(vCommand.Param("Sender"), message.Header("Sender"));
            kvFields::WriteAsString(vCommand.Param("References"), message.Header("References"));
            kvFields::WriteAsString(vCommand.Param("InReplyTo"), message.Header("In-Reply-To"));
            kvFields::WriteAsString(vCommand.Param("Subject"), subject);
            kvFields::WriteAsDateTime(vCommand.Param("Date"), MaMessageDate(message.Header("Date")));
            kvFields::WriteAsString(vCommand.Param("BCC"), MaAddressList(message.Header("Bcc")));
            kvFields::WriteAsString(vCommand.Param("CC"), MaAddressList(message.Header("Cc")));
            kvFields::WriteAsString(vCommand.Param("Body"), html.empty() ? plain : html);
            kvFields::WriteAsString(vCommand.Param("MsgID"), message.Header("Message-ID"));
            kvFields::WriteAsString(vCommand.Param("UID"), vFetched.UID);
            kvFields::WriteAsInteger(vCommand.Param("AttCount"), attachments);
            if (vLargeObjects) {
                kvFields::WriteAsInteger(vCommand.Param("AttKind"), vKind);
                kvFields::WriteAsString(vCommand.Param("Names"), vFetched.Names);
                kvFields::WriteAsString(vCommand.Param("Captions"), vFetched.Captions);
                kvFields::WriteAsString(vCommand.Param("Sizes"), vFetched.Sizes);
                kvFields::WriteAsString(vCommand.Param("Extensions"), vFetched.Extensions);
                kvFields::WriteAsString(vCommand.Param("Contents"), vFetched.Contents);
            }
            // The document's id, once for each attachment row with the large objects.
            size_t rows = 0;
            Int64 id = 0;
            for (bool row = vCommand.Execute(true) && !vCommand.Done(); row;
                 row = vCommand.Next() && !vCommand.Done()) {
                const Int64 read = kvFields::ReadAsInt64(vCommand.Fields()->Items(0));
                id = rows++ == 0 || read == id ? read : 0;
            }
            if (id == 0 || (vLargeObjects && rows != stored.size()))
                throw Exception("Cannot store the message \"" + vFetched.UID + "\": no document was made");
            if (vLargeObjects) return;
            for (const TMaStored& row : stored) {
                TMemoryStream content;
                if (!row.Bytes->empty())
                    content.WriteBuffer(row.Bytes->data(), static_cast<Int64>(row.Bytes->size()));
                // A file stored here goes again if the message's transaction
                // rolls back (a later attachment fails, the row is refused).
                std::string error;
                const std::string key = vqeHosters::Upload(vHoster, Transaction, content, row.FileName, error);
                if (key.empty()) throw Exception("Cannot store the attachment \"" + row.FileName + "\": " + error);
                std::unique_ptr<TkvcSQLCommand> insert = Transaction.CreateCommand(
                    "insert into \"Attachments\" (\"AttGuid\", \"AttRefMuniment\", \"AttRefID\", \"AttRefNumber\", "
                    "\"AttName\", \"AttCaption\", \"AttSize\", \"AttExtension\", \"AttType\", \"AttOID\") values "
                    "('Documents', ?Kind, ?ID, 0, ?Name, ?Caption, ?Size, ?Extension, 0, ?OID)");
                kvFields::WriteAsInteger(insert->Param("Kind"), vKind);
                kvFields::WriteAsInt64(insert->Param("ID"), id);
                kvFields::WriteAsString(insert->Param("Name"), row.Name);
                kvFields::WriteAsString(insert->Param("Caption"), row.Caption);
                kvFields::WriteAsInt64(insert->Param("Size"), static_cast<Int64>(row.Bytes->size()));
                kvFields::WriteAsString(insert->Param("Extension"), row.Extension);
                kvFields::WriteAsString(insert->Param("OID"), key);
                (void)insert->Execute(false);
            }
        },
        false);
}

} // namespace

// --- the database parameters -------------------------------------------------------------------

bool TDBInfo::Init(const std::vector<std::string>& vArguments) {
    for (const std::string& argument : vArguments) {
        const size_t equal = argument.find('=');
        if (equal == std::string::npos || equal == 0) continue;
        const std::string name = rtl::Trim(argument.substr(0, equal));
        const std::string value = argument.substr(equal + 1);
        if (rtl::SameText(name, "dbname"))
            DBName = value;
        else if (rtl::SameText(name, "host"))
            DBHost = value;
        else if (rtl::SameText(name, "port"))
            DBPort = value;
        else if (rtl::SameText(name, "user"))
            DBUser = value;
        else if (rtl::SameText(name, "password"))
            DBPassword = value;
    }
    // Without "password=" libpq's own sources serve; the launcher hands a
    // password given to it on in the environment.
    if (DBPassword.empty())
        if (const char* password = std::getenv("PGPASSWORD"); password != nullptr) DBPassword = password;
    return !DBName.empty() && !DBHost.empty() && !DBPort.empty() && !DBUser.empty();
}

std::vector<std::string> TDBInfo::Arguments() const {
    return {"dbname=" + DBName, "host=" + DBHost, "port=" + DBPort, "user=" + DBUser};
}

// --- the log, the lock, the servers ------------------------------------------------------------

namespace mailAgent {

std::string LogFolder() {
    std::string base = pmpUtils::AppIsDaemon ? pmpUtils::PublicPath() : pmpUtils::HomePath();
    if (base.empty()) base = pmpUtils::TempPath();
    return kvUtils::IncludePathDelimiter(base) + pmpUtils::VQCompanyName() + "/Logs/mailrunner/";
}

void WriteLog(const std::string& vLine) {
    std::cout << vLine << std::endl;
    const std::string folder = LogFolder();
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    const TDateTime now = rtl::Now();
    pmpUtils::AppendTextToFile(rtl::FormatDateTime("hhnnss", now) + ";" + vLine + "\r\n",
                               folder + pmpUtils::AppLogName("Mailrunner", now));
}

void FlushLog(Cardinal vMs) {
    (void)pmpClasses::poolServices().WaitForIdle(vMs);
}

TAgentLock::TAgentLock(const std::string& vDBName) {
    const std::string path = osXdg::RuntimeDir() + "/" + vqeHosters::SafeFileName(vDBName) + ".mailagent.mutex";
    const int handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle < 0) return;
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        ::close(handle);
        return;
    }
    FHandle = handle;
}

TAgentLock::~TAgentLock() {
    if (FHandle >= 0) ::close(FHandle);
}

TMailServer ReadServer(const std::string& vServer, const std::string& vPort, Integer vDefaultPort,
                       Integer vImplicitPort, const std::string& vSecureScheme, const std::string& vPlainScheme) {
    TMailServer server;
    std::string host = rtl::Trim(vServer);
    const auto scheme = [&](const std::string& vScheme) {
        const std::string prefix = vScheme + "://";
        if (host.size() < prefix.size() || !rtl::SameText(host.substr(0, prefix.size()), prefix)) return false;
        host = host.substr(prefix.size());
        return true;
    };
    if (scheme(vSecureScheme))
        server.Security = 1;
    else if (scheme(vPlainScheme))
        server.Security = 2;
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    server.Host = host;
    const Integer port = rtl::StrToIntDef(rtl::Trim(vPort), 0);
    server.Port = port > 0 && port < 65536 ? port : (server.Security == 1 ? vImplicitPort : vDefaultPort);
    if (server.Port == vImplicitPort && server.Security == 0) server.Security = 1;
    return server;
}

} // namespace mailAgent

// --- the pass ----------------------------------------------------------------------------------

TMailAgent::TMailAgent(const TDBInfo& vDBInfo) : OnLog(mailAgent::WriteLog), FDBInfo(vDBInfo) {}

TMailAgent::~TMailAgent() = default;

void TMailAgent::Log(const std::string& vMessage) {
    const std::string line = FDBInfo.DBName.empty() ? vMessage : FDBInfo.DBName + ": " + vMessage;
    if (OnLog) OnLog(line);
}

void TMailAgent::Execute() {
    const auto started = std::chrono::steady_clock::now();
    Log("start job");
    struct TEnd {
        TMailAgent& Agent;
        std::chrono::steady_clock::time_point Started;
        ~TEnd() {
            Agent.FTransaction.reset();
            Agent.FDB.reset();
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Started);
            Agent.Log(rtl::Format("end job [%d ms]", {Int64(ms.count())}));
        }
    } end{*this, started};
    try {
        auto db = rtl::New<TprmPGConnection>();
        db->SetResource(FDBInfo.DBName);
        db->SetHost(FDBInfo.DBHost);
        db->SetPort(FDBInfo.DBPort);
        db->SetUserName(FDBInfo.DBUser);
        db->SetPassword(FDBInfo.DBPassword);
        db->Connect();
        FDB = std::move(db);
        FTransaction = FDB->CreateTransaction();
        FUserID = 0;
        prmDB::TRExecute(*FDB, [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("select \"ElmID\" from \"Users\" where \"UsrIsAdmin\" order by \"ElmID\" limit 1");
            if (Command.Execute(true) && !Command.Done()) FUserID = kvFields::ReadAsInteger(Command.Fields()->Items(0));
        });
        prmDB::TRExecute(*FDB, [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("select procLogin(?User)");
            kvFields::WriteAsInteger(Command.Param("User"), FUserID);
            (void)Command.Execute(true);
        });
        ProcessEverything();
    } catch (const std::exception& error) {
        Log(error.what());
        throw;
    }
}

void TMailAgent::ProcessEverything() {
    SendSMSs();
    TEmailAccountItems accounts;
    accounts.Reload(*FTransaction);
    for (Int64 i = 0; i < accounts.Count(); ++i) {
        const TEmailAccountItem& account = *accounts.Items(i);
        try {
            ProcessAccount(account);
        } catch (const std::exception& error) {
            Log(account.Email + ": " + error.what());
        }
    }
}

void TMailAgent::ProcessAccount(const TEmailAccountItem& vAccount) {
    Integer kind = 0;
    prmDB::TRExecute(*FDB, [&](TkvcSQLCommand& Command) {
        Command.SetSQLText(
            "select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'Archives' and \"MunSubGuid\" = 'Emails'");
        if (Command.Execute(true) && !Command.Done()) kind = kvFields::ReadAsInteger(Command.Fields()->Items(0));
    });
    if (kind == 0) {
        Log(vAccount.Email + ": No Valide Email Muniment");
        return;
    }
    Log("process: " + vAccount.Email);
    ReceiveMail(vAccount, kind);
    SendQueuedMail(vAccount, kind);
}

void TMailAgent::ReceiveMail(const TEmailAccountItem& vAccount, Integer vKind) {
    const mailAgent::TMailServer server =
        mailAgent::ReadServer(vAccount.POPServer, vAccount.POPPort, 110, 995, "pop3s", "pop3");
    TkvPOP3Client client;
    client.Host = server.Host;
    client.Port = std::to_string(server.Port);
    client.UserName = vAccount.Email;
    client.Password = vAccount.POPPassword;
    client.Security = server.Security == 1 ? psImplicit : (server.Security == 2 ? psPlain : psAuto);
    client.ConnectTimeout = POPConnectTimeout;
    if (POPMaxMessageBytes != 0) client.MaxMessageBytes = POPMaxMessageBytes;
    if (POPMessageTimeout != 0) client.MessageTimeout = POPMessageTimeout;
    client.Connect();

    // The new messages: the server's list less the ids stored (an id stored
    // by earlier versions as "<number> <id>" counts by its id).
    std::vector<TkvPOP3Item> fresh;
    prmDB::TRExecute(
        *FTransaction,
        [&](TkvcSQLTransaction& Transaction) {
            const std::vector<TkvPOP3Item> listed = client.UniqueIDs();
            if (listed.empty()) return;
            TprmDBArrayText numbers, ids;
            for (const TkvPOP3Item& item : listed) {
                numbers.Int(item.Number);
                ids.Text(item.UID, aetEmpty);
            }
            std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
                "create temp table \"PopItems\"(\"PtmID\" integer primary key, \"PtmUID\" text) on commit drop");
            (void)command->Execute(false);
            command = Transaction.CreateCommand("insert into \"PopItems\" (\"PtmID\", \"PtmUID\") select * from "
                                                "unnest(cast(?Numbers as integer[]), cast(?IDs as text[]))");
            kvFields::WriteAsString(command->Param("Numbers"), numbers.Done());
            kvFields::WriteAsString(command->Param("IDs"), ids.Done());
            (void)command->Execute(false);
            command = Transaction.CreateCommand(
                "select p.\"PtmID\", p.\"PtmUID\" from \"PopItems\" p left join \"Emails\" e on "
                "substr(e.\"EmlMsgUID\", strpos(e.\"EmlMsgUID\", ' ') + 1) = p.\"PtmUID\" and e.\"EmlAccount\" = "
                "?Account where e.\"EmlDocID\" is null order by p.\"PtmID\"");
            // Ids are the server's: another account's server may hand out the same.
            kvFields::WriteAsInteger(command->Param("Account"), vAccount.ID);
            for (bool row = command->Execute(true) && !command->Done(); row; row = command->Next() && !command->Done())
                fresh.push_back({kvFields::ReadAsInteger(command->Fields()->Items(0)),
                                 kvFields::ReadAsString(command->Fields()->Items(1))});
        },
        false);
    if (fresh.empty()) {
        Log(rtl::Format("%s<%s> has no new messages", {vAccount.Name, vAccount.Email}));
        return;
    }
    // The firm's store of attachments, read once for the whole receive.
    std::unique_ptr<TvqeHoster> hoster;
    prmDB::TRExecute(
        *FTransaction, [&](TkvcSQLTransaction& Transaction) { hoster = vqeHosters::CreateConfigured(Transaction); },
        false);
    const bool largeObjects = hoster->Guid() == vqeHosters::DBHosterID;
    // The e-mail document, and with the large objects of the firm's own
    // database its attachment rows and their objects too, in one statement,
    // prepared once for every message.
    const std::unique_ptr<TkvcSQLCommand> command = FTransaction->CreateCommand(
        largeObjects ? "with d as (" + std::string(MaInsertEmail) + ")\r" + MaInsertAttachments
                     : std::string(MaInsertEmail));
    TMaFetcher fetcher(client, fresh, largeObjects);
    TMaFetched fetched;
    // A failure of the session ends the receive here: no later message can be read.
    while (fetcher.Next(fetched)) {
        // A message that cannot be stored is set aside: its transaction rolled
        // back, it stays on the server for the next pass, the next one follows.
        try {
            if (!fetched.Error.empty()) throw Exception(fetched.Error);
            MaStoreMessage(*FTransaction, *command, *hoster, fetched, vAccount.ID, vKind, largeObjects);
        } catch (const std::exception& error) {
            // Without the database no message can be stored.
            if (!FDB->TestConnected()) throw;
            Log(vAccount.Email + ": the message \"" + fetched.UID + "\" is left on the server: " + error.what());
        }
    }
    Log(rtl::Format("%s<%s> has %d new messages", {vAccount.Name, vAccount.Email, Int64(fresh.size())}));
}

void TMailAgent::SendQueuedMail(const TEmailAccountItem& vAccount, Integer vKind) {
    std::vector<TQueuedEmail> queue;
    prmDB::TRExecute(*FDB, [&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"EmlDocID\", \"EmlAddress\", \"EmlSubject\", \"EmlBody\" from \"Emails\" where "
                           "\"EmlAccount\" = ?Account and \"EmlDirection\" = -1 and not coalesce(\"EmlIsSent\", "
                           "false) order by \"EmlDocID\"");
        kvFields::WriteAsInteger(Command.Param("Account"), vAccount.ID);
        for (bool row = Command.Execute(true) && !Command.Done(); row; row = Command.Next() && !Command.Done())
            queue.push_back({kvFields::ReadAsInt64(Command.Fields()->Items(0)),
                             kvFields::ReadAsString(Command.Fields()->Items(1)),
                             kvFields::ReadAsString(Command.Fields()->Items(2)),
                             kvFields::ReadAsString(Command.Fields()->Items(3))});
    });
    if (queue.empty()) return;
    const mailAgent::TMailServer server =
        mailAgent::ReadServer(vAccount.SMTPServer, vAccount.SMTPPort, 25, 465, "smtps", "smtp");
    // One session carries the account's whole queue; it is opened again only
    // when the server dropped it.
    TkvSMTPClient client;
    client.Host = server.Host;
    client.Port = std::to_string(server.Port);
    client.UseSSL = server.Security == 1;
    client.PlainLogin = server.Security == 2;
    client.UserName = vAccount.Email;
    client.Password = vAccount.SMTPPassword;
    const auto refused = [&](Int64 vID) {
        return Exception(rtl::Format("%s<%s>: the server \"%s\" did not take the message [%d]",
                                     {vAccount.Name, vAccount.Email, server.Host, vID}));
    };
    Integer sent = 0;
    for (const TQueuedEmail& email : queue) {
        std::vector<TkvMIMEOutPart> parts;
        // Only reads: the attachments' bytes come in a transaction rolled back afterwards.
        FTransaction->Start();
        struct TRolledBack {
            TkvcSQLTransaction& Transaction;
            ~TRolledBack() {
                if (Transaction.Active()) Transaction.Rollback();
            }
        } rolledBack{*FTransaction};
        std::vector<std::string> keys;
        {
            std::unique_ptr<TkvcSQLCommand> command = FTransaction->CreateCommand(
                "select \"AttName\", \"AttExtension\", \"AttOID\" from \"Attachments\" where \"AttRefMuniment\" = "
                "?Kind and \"AttRefID\" = ?ID order by \"AttID\"");
            kvFields::WriteAsInteger(command->Param("Kind"), vKind);
            kvFields::WriteAsInt64(command->Param("ID"), email.ID);
            for (bool row = command->Execute(true) && !command->Done(); row; row = command->Next() && !command->Done()) {
                TkvMIMEOutPart part;
                const std::string name = kvFields::ReadAsString(command->Fields()->Items(0));
                part.Name = name + kvFields::ReadAsString(command->Fields()->Items(1));
                if (name.starts_with('<')) {
                    part.Inline = true;
                    part.ContentID = name;
                }
                parts.push_back(std::move(part));
                keys.push_back(kvFields::ReadAsString(command->Fields()->Items(2)));
            }
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            TMemoryStream bytes;
            if (!vqeHosters::Download(*FTransaction, keys[i], bytes))
                throw Exception("Cannot read the attachment \"" + parts[i].Name + "\"");
            parts[i].Content.assign(static_cast<const char*>(bytes.Memory()), static_cast<size_t>(bytes.Size()));
        }
        FTransaction->Rollback();

        std::vector<std::string> body;
        client.Headers.clear();
        kvMIMEMessage::BuildMixed(email.Body, parts, client.Headers, body);
        Log(rtl::Format("Sending %s[%d]", {vAccount.Name, email.ID}));
        if (!client.Connected() && !client.OpenSession()) throw refused(email.ID);
        if (!client.SendMessage(kvMIMEMessage::Address(vAccount.Name, vAccount.Email), email.Address,
                                kvMIMEMessage::EncodeWords(email.Subject), body))
            throw refused(email.ID);
        prmDB::TRExecute(*FDB, [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("insert into \"EmlStates\" (\"ElstEmail\", \"ElstUser\", \"ElstState\", \"ElstValue\") "
                               "values (?ID, ?User, 4, true)");
            kvFields::WriteAsInt64(Command.Param("ID"), email.ID);
            kvFields::WriteAsInteger(Command.Param("User"), FUserID);
            (void)Command.Execute(false);
        });
        ++sent;
    }
    (void)client.Quit();
    Log(rtl::Format("%s<%s> Send %d messages", {vAccount.Name, vAccount.Email, Int64(sent)}));
}

std::string TMailAgent::ReadRegistry(const std::string& vName) {
    std::string value;
    prmDB::TRExecute(*FDB, [&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"RegValue\" from \"Registry\" where \"RegData\" = 0 and \"RegGuid\" = 'Profile' "
                           "and \"RegName\" = ?Name");
        kvFields::WriteAsString(Command.Param("Name"), vName);
        if (Command.Execute(true) && !Command.Done()) value = kvFields::ReadAsString(Command.Fields()->Items(0));
    });
    return value;
}

void TMailAgent::SendSMSs() {
    TprmCustomSMSSender* sender = prmEngines::SMSSenders()->Find(ReadRegistry("SMSSender"));
    if (sender == nullptr) return;
    const std::string settings = ReadRegistry(sender->Name());
    if (!settings.empty()) sender->SetAsString(settings);
    if (OnSender) OnSender(*sender);
    const bool today = MaIsTrueText(ReadRegistry("SMSCurrentDate"));
    struct TQueued {
        Int64 ID;
        std::string Number;
        std::string Message;
    };
    std::vector<TQueued> queue;
    prmDB::TRExecute(*FDB, [&](TkvcSQLCommand& Command) {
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
        if (sender->SendSMS(row.Number, row.Message)) {
            prmDB::TRExecute(*FDB, [&](TkvcSQLCommand& Command) {
                Command.SetSQLText("update \"SMSs\" set \"SmsIsSent\" = True where \"SmsID\" = ?SmsID");
                kvFields::WriteAsInt64(Command.Param("SmsID"), row.ID);
                (void)Command.Execute(false);
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Log(rtl::Format("Sending %d SMS", {Int64(queue.size())}));
}
