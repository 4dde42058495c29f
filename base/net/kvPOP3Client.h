#pragma once

// A small POP3 client (RFC 1939, STLS of RFC 2595, CAPA of RFC 2449) for
// the mail agent: log in with USER and PASS, read the unique-id list (UIDL),
// retrieve messages by their number, leave them on the server, QUIT.
//
//   TkvPOP3Client client;
//   client.Host = "mail.example.org";
//   client.UserName = "box@example.org";
//   client.Password = password;
//   client.Connect();                       // raises on refusal
//   for (const TkvPOP3Item& item : client.UniqueIDs()) client.Retrieve(item.Number);
//
// Safety: with Security psImplicit (POP3S, port 995) TLS starts with the
// first byte; otherwise the client switches to TLS whenever the server
// offers STLS. The server's certificate is checked against the system's
// trusted authorities (OpenSSL's SSL_CERT_FILE and SSL_CERT_DIR are
// honoured). A password is sent over a connection without TLS only to a
// loopback host, or when Security is psPlain (the account said so); log-in
// fails otherwise. The password never reaches the log.

#include "base/net/kvClients.h"

#include "platform/rtl/rtlExceptions.h"

#include <memory>
#include <string>
#include <vector>

enum TkvPOP3Security : int {
    psAuto,     // STLS when offered; a password without TLS only to a loopback host
    psImplicit, // TLS from the first byte
    psPlain,    // STLS when offered; a password without TLS allowed
};

// One line of the unique-id list: the message's number (from 1) and its id.
struct TkvPOP3Item {
    Integer Number = 0;
    std::string UID;
};

class EkvPOP3Error : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EkvPOP3Error"; }
};
// The server answered a command with "-ERR": it refused that command alone,
// the session goes on (a refused RETR leaves the other messages readable).
class EkvPOP3Refused : public EkvPOP3Error {
public:
    using EkvPOP3Error::EkvPOP3Error;
    const char* ClassName() const noexcept override { return "EkvPOP3Refused"; }
};
// Retrieve gave up on a message past MaxMessageBytes or MessageTimeout: the
// connection is closed (the answer's rest cannot be skipped), the message
// stays on the server; a new session reads the messages after it.
class EkvPOP3TooLong : public EkvPOP3Error {
public:
    using EkvPOP3Error::EkvPOP3Error;
    const char* ClassName() const noexcept override { return "EkvPOP3TooLong"; }
};

class TkvPOP3Client {
public:
    TkvPOP3Client() = default;
    ~TkvPOP3Client();
    TkvPOP3Client(const TkvPOP3Client&) = delete;
    TkvPOP3Client& operator=(const TkvPOP3Client&) = delete;

    std::string Host;
    // "110" when empty ("995" with psImplicit).
    std::string Port;
    std::string UserName;
    std::string Password;
    TkvPOP3Security Security = psAuto;
    Integer ConnectTimeout = 1000;
    Integer ReadTimeout = 30000;
    // A retrieved message's bounds: its size as it comes, and the time its
    // whole answer may take (ms). Past either Retrieve raises and closes the
    // connection (the answer's rest is never read).
    size_t MaxMessageBytes = size_t{256} << 20;
    Integer MessageTimeout = 600000;

    // Connects, reads the greeting, switches to TLS when it can and logs in.
    // Raises EkvPOP3Error with the server's answer (or the reason the client
    // would not send the password), or the socket's error.
    void Connect();
    bool Connected() const;
    // QUIT (when connected) and close.
    void Disconnect();
    bool SSLEnabled() const { return FSSLEnabled; }

    // The unique-id list in the server's order.
    std::vector<TkvPOP3Item> UniqueIDs();
    // The message of that number as it came (CR LF lines, dot-stuffing
    // undone), within MaxMessageBytes and MessageTimeout (past either it
    // raises EkvPOP3TooLong).
    std::string Retrieve(Integer vNumber);

private:
    std::string ReadLine();
    void SendCommand(const std::string& vLine, bool vSecret = false);
    // "+OK ..." answers the text after "+OK"; "-ERR ..." raises EkvPOP3Refused,
    // any other line EkvPOP3Error.
    std::string ReadOK(const std::string& vCommand);
    std::vector<std::string> ReadMultiLine();

    std::unique_ptr<TkvClientSocket> FStream;
    bool FSSLEnabled = false;
};

namespace kvPOP3Client {

// Whether the host names this machine: "localhost", 127.0.0.0/8 or ::1.
bool IsLoopbackHost(const std::string& vHost);

} // namespace kvPOP3Client
