#pragma once

// The mail agent: one pass over a firm database that sends the queued SMS
// messages and, for every e-mail account of the firm, fetches the new
// messages by POP3 into the database (each one a document of the e-mail kind
// with its attachments) and sends the queued outgoing e-mails by SMTP. The
// program mailrunner runs one pass and ends; mailstarter, which the firm's
// "<db>_email" job runs every fifth minute, starts it.
//
//   TDBInfo info;
//   if (info.Init(arguments)) TMailAgent(info).Execute();
//
// A received message is known by its unique id (the server's UIDL id; rows
// stored by earlier versions as "<number> <id>" still match); each message is
// stored all-or-nothing in a transaction of its own. A message that cannot be
// stored, that the server refuses to give, or that is past the byte bound or
// deadline of its retrieve is logged (the account, its id, the reason) and
// left on the server, and the receive goes on with the next (after the
// bound or deadline in a new POP3 session); a failure of the POP3 session,
// of that new session or of the database connection ends the account's
// receive. An outgoing e-mail
// leaves the queue by its EmlStates row (state 4, true), an SMS by
// SmsIsSent. Every value reaches SQL bound.
//
// Account settings: ElaPOPServer "pop3s://host" (or port 995) reads mail
// over TLS from the first byte, "pop3://host" allows a log-in without TLS
// where the server offers none; otherwise the client takes STLS when offered
// and sends the password without TLS only to a loopback host. ElaSMTPServer
// "smtps://host" (or port 465) sends over TLS from the first byte; otherwise
// the SMTP client takes STARTTLS when offered and never logs in without TLS.
// Passwords come deciphered from the account list and never reach the log.

#include "platform/rtl/rtlTypes.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TkvcSQLConnection;
class TkvcSQLTransaction;
class TEmailAccountItem;
class TprmCustomSMSSender;

// The database parameters of the command line.
struct TDBInfo {
    std::string DBName;
    std::string DBHost;
    std::string DBPort;
    std::string DBUser;
    // Optional: without it libpq reads the password from PGPASSWORD or the
    // 0600 passfile (PGPASSFILE, ~/.pgpass), as the firm's job expects.
    std::string DBPassword;

    // Reads "dbname=", "host=", "port=", "user=" and "password=" from the
    // arguments (names ignoring case; other arguments are ignored); true
    // when the first four are not empty.
    bool Init(const std::vector<std::string>& vArguments);
    // The arguments that give these values again, the password left out.
    std::vector<std::string> Arguments() const;
};

class TMailAgent {
public:
    explicit TMailAgent(const TDBInfo& vDBInfo);
    ~TMailAgent();
    TMailAgent(const TMailAgent&) = delete;
    TMailAgent& operator=(const TMailAgent&) = delete;

    // One pass: "start job", connect, log in as the first administrator,
    // the SMS queue, then every account (receive, then send), "end job [n
    // ms]". A failure to connect, or in the SMS step, is logged and raised
    // again; a failure in one account is logged and the next account runs.
    void Execute();

    const TDBInfo& DBInfo() const { return FDBInfo; }
    // Each line as logged ("<db>: <message>"); by default mailAgent::WriteLog.
    std::function<void(const std::string&)> OnLog;
    // Called with the SMS sender after its settings were loaded, before the
    // first message.
    std::function<void(TprmCustomSMSSender&)> OnSender;
    // The POP3 client's connect time-out in ms.
    Integer POPConnectTimeout = 1000;
    // A retrieved message's byte bound and the time its whole answer may
    // take (ms); 0 keeps the POP3 client's own (256 MiB, 10 minutes).
    size_t POPMaxMessageBytes = 0;
    Integer POPMessageTimeout = 0;

private:
    void Log(const std::string& vMessage);
    void ProcessEverything();
    void ProcessAccount(const TEmailAccountItem& vAccount);
    void ReceiveMail(const TEmailAccountItem& vAccount, Integer vKind);
    void SendQueuedMail(const TEmailAccountItem& vAccount, Integer vKind);
    void SendSMSs();
    std::string ReadRegistry(const std::string& vName);

    TDBInfo FDBInfo;
    std::unique_ptr<TkvcSQLConnection> FDB;
    std::unique_ptr<TkvcSQLTransaction> FTransaction;
    Integer FUserID = 0;
};

namespace mailAgent {

// The line at the end of the day's log file "Mailrunner[yymmdd].log" in the
// mail agent's log folder, which the agent and its launcher share, and on
// standard output.
void WriteLog(const std::string& vLine);
// The mail agent's log folder, with a trailing "/".
std::string LogFolder();
// Waits up to vMs for the log lines queued to be written.
void FlushLog(Cardinal vMs);

// Holds the lock file "<db>.mailagent.mutex" in the run-time folder while
// it lives; Acquired() is false when another process holds it.
class TAgentLock {
public:
    explicit TAgentLock(const std::string& vDBName);
    ~TAgentLock();
    TAgentLock(const TAgentLock&) = delete;
    TAgentLock& operator=(const TAgentLock&) = delete;
    bool Acquired() const { return FHandle >= 0; }

private:
    int FHandle = -1;
};

// What the account's server text and port say: the host, the port as a
// number and whether TLS starts with the first byte (1), is taken when
// offered (0) or may be left out for the log-in (2: "pop3://").
struct TMailServer {
    std::string Host;
    Integer Port = 0;
    Integer Security = 0;
};
TMailServer ReadServer(const std::string& vServer, const std::string& vPort, Integer vDefaultPort,
                       Integer vImplicitPort, const std::string& vSecureScheme, const std::string& vPlainScheme);

} // namespace mailAgent
