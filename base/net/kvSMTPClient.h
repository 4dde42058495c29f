#pragma once

// A small SMTP client (RFC 5321) that sends one message to one recipient (a
// plain-text UTF-8 one, or one whose MIME header lines the caller adds):
// greeting, EHLO (or HELO), TLS, AUTH PLAIN or LOGIN, MAIL FROM, RCPT TO,
// DATA with a few header lines and the dot-stuffed body, QUIT.
//
//   bool sent = kvSMTPClient::SendEmail("mail.example.org:587", "me@example.org", password,
//                                       "me@example.org", "you@example.org", "Backup", "done", false);
//
// Several messages go over one session: OpenSession, then SendMessage for
// each (Connected tells whether the session still stands), then Quit.
//
// Safety: the server's certificate is checked (the system's trusted
// authorities; OpenSSL's SSL_CERT_FILE and SSL_CERT_DIR are honoured); the
// client switches to TLS whenever the server offers STARTTLS, and it sends
// credentials over a connection without TLS only when PlainLogin says the
// account asked for it: log-in otherwise fails.
// Carriage returns and line feeds are taken out of header values and
// addresses, so no text can add a header or a command.

#include "base/net/kvClients.h"

#include <memory>
#include <string>
#include <vector>

class TkvSMTPClient {
public:
    TkvSMTPClient() = default;
    ~TkvSMTPClient();
    TkvSMTPClient(const TkvSMTPClient&) = delete;
    TkvSMTPClient& operator=(const TkvSMTPClient&) = delete;

    std::string Host;
    // "25" when empty.
    std::string Port;
    // No log-in when either is empty.
    std::string UserName;
    std::string Password;
    std::string DomainName = "localhost";
    std::string XMailer = "Kivolib SMTP client";
    // TLS from the first byte.
    bool UseSSL = false;
    // The account is marked plain ("smtp://"): a password may go without TLS
    // where the server offers none.
    bool PlainLogin = false;
    // Header lines sent after the client's own, each without its line breaks
    // (a MIME message's "MIME-Version" and "Content-Type"; the body lines are
    // then its MIME body).
    std::vector<std::string> Headers;

    void Connect();
    bool Connected() const;
    bool Open();
    void Disconnect();
    bool Login();
    // Raise "SMTP Client: From EMail is Empty" / "... To EMail is Empty".
    bool SendFrom(const std::string& vFrom);
    bool SendTo(const std::string& vTo);
    // One message in a session of its own: OpenSession, SendMessage, Quit.
    bool SendMail(const std::string& vFrom, const std::string& vTo, const std::string& vSubject,
                  const std::vector<std::string>& vBody);
    // Connects, greets and logs in.
    bool OpenSession();
    // One message over the open session; false when the server refused it
    // (the session is then reset for the next one).
    bool SendMessage(const std::string& vFrom, const std::string& vTo, const std::string& vSubject,
                     const std::vector<std::string>& vBody);
    // Ends the session; true when the server said good-bye.
    bool Quit();

    const std::vector<std::string>& Capabilities() const { return FCapabilities; }
    bool Extended() const { return FExtended; }
    bool Authenticated() const { return FAuthenticated; }
    bool SSLEnabled() const { return FSSLEnabled; }
    Integer MaxSize() const { return FMaxSize; }

private:
    void EnableSSL();
    bool ReadLine(std::string& Line);
    void SendLine(const std::string& Text, const std::string& Shown = {});
    void SendCommand(const std::string& Word, const std::string& Argument = {}, bool Secret = false);
    Integer ReadResponse(std::vector<std::string>* Lines = nullptr);
    bool IsCapable(const std::string& Name) const;
    std::string CapabilityValue(const std::string& Name) const;
    bool Ehlo();
    bool Authenticate();

    std::unique_ptr<TkvClientSocket> FStream;
    std::vector<std::string> FCapabilities;
    bool FExtended = false;
    bool FAuthenticated = false;
    bool FSSLEnabled = false;
    Integer FMaxSize = 0;
};

namespace kvSMTPClient {

// The display name and the address of "Name <address>" (or a bare address,
// whose display name is the part before "@"). With Brackets the address is
// given in angle brackets.
void ParseAddress(const std::string& Text, std::string& Name, std::string& Address, bool Brackets = false);
// The lines of the text, split at CR, LF or CR LF; a break at the very end
// makes no empty last line, and an empty text is one empty line.
std::vector<std::string> SplitLines(const std::string& Text);
// The text without carriage returns and line feeds.
std::string StripLineBreaks(const std::string& Text);

// Sends one message; Host may carry the port ("host:587", "[::1]:25"). A
// body line holding line breaks is sent as the lines it holds.
bool SendEmail(const std::string& Host, const std::string& UserName, const std::string& Password,
               const std::string& From, const std::string& To, const std::string& Subject,
               const std::vector<std::string>& Body, bool UseSSL);
// The body as one text, split at CR, LF or both (SplitLines).
bool SendEmail(const std::string& Host, const std::string& UserName, const std::string& Password,
               const std::string& From, const std::string& To, const std::string& Subject, const std::string& Body,
               bool UseSSL);

} // namespace kvSMTPClient
