/*
 * Runs a POP3 session over one client socket: Connect opens it, reads the greeting, turns TLS on
 * where it can and logs in, and then UniqueIDs and Retrieve each send a command and read its
 * answer. Only their order ties answers to commands, so an answer has to be read to its end before
 * the next command goes out. Multi-line answers follow a "+OK" line and end with a lone dot. The
 * calls that read or write use FStream unchecked, so they need a successful Connect first.
 */
#include "base/net/kvPOP3Client.h"

#include "base/net/kvLogs.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <arpa/inet.h>
#include <chrono>

namespace {

bool Pop3StartsWith(const std::string& vLine, const std::string& vName) {
    return vLine.size() >= vName.size() && rtl::SameText(vLine.substr(0, vName.size()), vName);
}

// The line without carriage returns and line feeds: no text can add a command.
std::string Pop3OneLine(const std::string& vText) {
    std::string clean;
    for (const char c : vText)
        if (c != '\r' && c != '\n') clean += c;
    return clean;
}

} // namespace

namespace kvPOP3Client {

bool IsLoopbackHost(const std::string& vHost) {
    std::string host = vHost;
    // inet_pton takes no brackets: "[::1]" is tested as "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (rtl::SameText(host, "localhost")) return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

} // namespace kvPOP3Client

TkvPOP3Client::~TkvPOP3Client() {
    // An exception leaving a destructor would end the process.
    try {
        Disconnect();
    } catch (...) {
    }
}

bool TkvPOP3Client::Connected() const {
    return FStream && FStream->Connected();
}

std::string TkvPOP3Client::ReadLine() {
    std::string line;
    // An empty line is a valid result, so the end of the connection has to be raised, not returned
    // as an empty string.
    if (!FStream->ReadLineRawByte(line)) throw EkvPOP3Error("POP3 Client: the server closed the connection");
    return line;
}

void TkvPOP3Client::SendCommand(const std::string& vLine, bool vSecret) {
    FStream->WriteUTF8Line(Pop3OneLine(vLine));
    // Only the word before the first blank is logged for a secret: "PASS abc" shows as "PASS
    // ****".
    kvLogs::WriteLn(lglInfo, "<= " + (vSecret ? vLine.substr(0, vLine.find(' ')) + " ****" : Pop3OneLine(vLine)));
}

std::string TkvPOP3Client::ReadOK(const std::string& vCommand) {
    const std::string line = ReadLine();
    kvLogs::WriteLn(lglInfo, "=> " + line);
    if (Pop3StartsWith(line, "+OK")) return rtl::Trim(line.substr(3));
    if (Pop3StartsWith(line, "-ERR")) throw EkvPOP3Refused("POP3 Client: " + vCommand + ": " + line);
    throw EkvPOP3Error("POP3 Client: " + vCommand + ": " + (line.empty() ? std::string("no answer") : line));
}

// Call it only after a "+OK": a refused command sends no closing dot, and the loop would wait for
// one.
std::vector<std::string> TkvPOP3Client::ReadMultiLine() {
    std::vector<std::string> lines;
    for (;;) {
        std::string line = ReadLine();
        // The end is tested before the unstuffing: a content line "." arrives as ".." and must not
        // end the list.
        if (line == ".") return lines;
        if (line.starts_with("..")) line.erase(0, 1);
        lines.push_back(std::move(line));
    }
}

void TkvPOP3Client::Connect() {
    // A second Connect starts afresh, with a socket built from the current Host, Port and
    // Security.
    Disconnect();
    const bool implicit = Security == psImplicit;
    TkvsoOptions options{soWaitBeforeRead};
    if (implicit) options += TkvsoOptions{soSSL};
    FStream = std::make_unique<TkvClientSocket>(Host, Port.empty() ? (implicit ? "995" : "110") : Port, options);
    FStream->SetEndOfLine("\r\n");
    FStream->SetConnectTimeout(ConnectTimeout);
    FStream->SetReadTimeout(ReadTimeout);
    FStream->SetWriteTimeout(ReadTimeout);
    FStream->Connect();
    FSSLEnabled = implicit;
    (void)ReadOK("greeting");
    if (!FSSLEnabled) {
        bool stls = false;
        SendCommand("CAPA");
        // Read without ReadOK, since a server that does not know CAPA answers "-ERR": that only
        // means no STLS here, not a failed Connect.
        const std::string answer = ReadLine();
        if (Pop3StartsWith(answer, "+OK"))
            for (const std::string& capability : ReadMultiLine())
                stls = stls || rtl::SameText(rtl::Trim(capability), "STLS");
        if (stls) {
            SendCommand("STLS");
            (void)ReadOK("STLS");
            // Reached only after "+OK" to STLS; a refusal raises before any log-in.
            FStream->EnableSSL();
            FSSLEnabled = true;
        }
    }
    if (!FSSLEnabled && Security != psPlain && !kvPOP3Client::IsLoopbackHost(Host))
        throw EkvPOP3Error("POP3 Client: the server \"" + Host + "\" offers no TLS: no log-in without it");
    SendCommand("USER " + UserName);
    (void)ReadOK("USER");
    SendCommand("PASS " + Password, true);
    (void)ReadOK("PASS");
}

void TkvPOP3Client::Disconnect() {
    if (!FStream) return;
    if (FStream->Connected()) {
        // The good-bye is a courtesy: its failure must not keep the socket from being closed
        // below.
        try {
            SendCommand("QUIT");
            (void)ReadLine();
        } catch (...) {
        }
        FStream->Disconnect();
    }
    FStream.reset();
    FSSLEnabled = false;
}

std::vector<TkvPOP3Item> TkvPOP3Client::UniqueIDs() {
    SendCommand("UIDL");
    (void)ReadOK("UIDL");
    std::vector<TkvPOP3Item> items;
    for (const std::string& line : ReadMultiLine()) {
        const std::string text = rtl::Trim(line);
        const size_t blank = text.find(' ');
        // A line without an id, or whose number does not parse (0), is left out instead of failing
        // the whole list.
        if (blank == std::string::npos) continue;
        TkvPOP3Item item;
        item.Number = rtl::StrToIntDef(text.substr(0, blank), 0);
        item.UID = rtl::Trim(text.substr(blank + 1));
        if (item.Number > 0 && !item.UID.empty()) items.push_back(std::move(item));
    }
    return items;
}

std::string TkvPOP3Client::Retrieve(Integer vNumber) {
    const std::string command = "RETR " + std::to_string(vNumber);
    SendCommand(command);
    (void)ReadOK(command);
    // The steady clock keeps the limit right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(MessageTimeout);
    std::string message;
    std::string line;
    // Each line is read in blocks and each block counted against the bounds,
    // so that a line without end passes neither.
    const auto within = [&](TObject*, const TBytes& vData, Integer vCount) {
        line.append(reinterpret_cast<const char*>(vData.data()), static_cast<size_t>(vCount));
        // The finished lines plus the part of the current one; a total of exactly MaxMessageBytes
        // still passes.
        const bool tooLarge = message.size() + line.size() > MaxMessageBytes;
        if (tooLarge || std::chrono::steady_clock::now() > deadline)
            throw EkvPOP3TooLong("POP3 Client: " + command + ": " +
                                 (tooLarge ? "the message is larger than " + std::to_string(MaxMessageBytes) + " bytes"
                                           : "the message took longer than " + std::to_string(MessageTimeout) + " ms"));
    };
    try {
        for (;;) {
            // The callback appends to this same string, so the previous line has to go first.
            line.clear();
            bool matched = false;
            (void)FStream->ReadUntilCallback(nullptr, "\r\n", 2, true, within, matched);
            if (!matched) throw EkvPOP3Error("POP3 Client: the server closed the connection");
            if (line == ".") return message;
            // Appends from index 1 when the line was stuffed: "..a" is stored as ".a".
            message.append(line, line.starts_with("..") ? 1 : 0);
            message += "\r\n";
        }
    } catch (const EkvPOP3TooLong&) {
        // The rest of the answer is still on its way: the connection cannot
        // be used again.
        FStream->Disconnect();
        // With no stream left, a later Disconnect returns at once and sends no QUIT into the
        // unread answer.
        FStream.reset();
        FSSLEnabled = false;
        throw;
    }
}
