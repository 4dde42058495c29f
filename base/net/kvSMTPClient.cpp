/*
 * Sends mail over one SMTP session: the socket is opened, Login reads the greeting, negotiates the
 * extensions and TLS and authenticates, and each message then goes through sender, recipient and
 * data. Every command waits for its reply code from ReadResponse, and the caller compares it with
 * the one code or range that lets it go on. FCapabilities holds the lines of the last EHLO or HELO
 * reply and decides about STARTTLS, AUTH and SIZE. Refusals come back as false, while an empty
 * address raises. The free functions at the end split and clean the text and wrap a whole session
 * in one call.
 */
#include "base/net/kvSMTPClient.h"

#include "base/commons/kvUtils.h"
#include <algorithm>
#include "base/net/kvBase64.h"
#include "base/net/kvLogs.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

namespace {

// Used alike for connecting, reading and writing.
constexpr Integer TimeoutMS = 5000;

std::vector<std::string> SplitWords(const std::string& Text) {
    std::vector<std::string> words;
    // Repeated blanks give empty parts, which are dropped: "LOGIN  PLAIN" is two words.
    for (const std::string& word : kvUtils::SplitAt(Text, ' '))
        if (!word.empty()) words.push_back(word);
    return words;
}

// Ignores case and tests the prefix alone; CapabilityValue looks at the character after it itself.
bool StartsWithText(const std::string& Line, const std::string& Name) {
    return Line.size() >= Name.size() && rtl::SameText(Line.substr(0, Name.size()), Name);
}

} // namespace

TkvSMTPClient::~TkvSMTPClient() {
    // Closes the socket without QUIT; a polite end is up to Quit.
    Disconnect();
}

void TkvSMTPClient::Connect() {
    // Host, Port and UseSSL are read only when the stream is made: a change to them takes effect
    // after Disconnect.
    if (!FStream) {
        TkvsoOptions options{soWaitBeforeRead};
        if (UseSSL) options += TkvsoOptions{soSSL};
        FStream = std::make_unique<TkvClientSocket>(Host, Port.empty() ? "25" : Port, options);
        FStream->SetEndOfLine("\r\n");
        FStream->SetConnectTimeout(TimeoutMS);
        FStream->SetReadTimeout(TimeoutMS);
        FStream->SetWriteTimeout(TimeoutMS);
        FSSLEnabled = UseSSL;
    }
    FStream->Connect();
}

bool TkvSMTPClient::Connected() const {
    return FStream && FStream->Connected();
}

bool TkvSMTPClient::Open() {
    Connect();
    return Connected();
}

void TkvSMTPClient::Disconnect() {
    if (FStream) FStream->Disconnect();
    FStream.reset();
}

void TkvSMTPClient::EnableSSL() {
    FStream->EnableSSL();
    FSSLEnabled = true;
}

bool TkvSMTPClient::ReadLine(std::string& Line) {
    if (!FStream->ReadLineUTF8(Line)) return false;
    kvLogs::WriteLn(lglInfo, "=> " + Line);
    return true;
}

void TkvSMTPClient::SendLine(const std::string& Text, const std::string& Shown) {
    FStream->WriteUTF8Line(Text);
    // Shown replaces the text in the log only; the server gets Text.
    kvLogs::WriteLn(lglInfo, "<= " + (Shown.empty() ? Text : Shown));
}

void TkvSMTPClient::SendCommand(const std::string& Word, const std::string& Argument, bool Secret) {
    const std::string line = Argument.empty() ? Word : Word + " " + Argument;
    // A credential never reaches the log.
    SendLine(line, Secret ? Word + " ****" : std::string());
}

// Reads one whole reply, of one or more lines, and returns the code of its last line. "250-SIZE
// 1000" followed by "250 HELP" gives 250, with "SIZE 1000" and "HELP" in Lines.
Integer TkvSMTPClient::ReadResponse(std::vector<std::string>* Lines) {
    if (Lines) Lines->clear();
    std::string line;
    // A server may close right after its last reply (QUIT): a line read
    // still counts.
    while (ReadLine(line)) {
        const size_t separator = line.find_first_of(" -");
        const std::string code = line.substr(0, separator);
        if (Lines) Lines->push_back(separator == std::string::npos ? std::string() : line.substr(separator + 1));
        // A dash after the code announces another line; a blank, or a bare code such as "250",
        // ends the reply.
        if (separator == std::string::npos || line[separator] == ' ') return rtl::StrToInt(code);
    }
    // No expected code is 0, so callers treat a closed connection like a refusal.
    return 0;
}

bool TkvSMTPClient::IsCapable(const std::string& Name) const {
    for (const std::string& line : FCapabilities)
        if (StartsWithText(line, Name)) return true;
    return false;
}

// "AUTH LOGIN PLAIN" and "AUTH=LOGIN PLAIN" both give "LOGIN PLAIN" for "AUTH". A longer word that
// merely begins with the name is passed over and the search goes on.
std::string TkvSMTPClient::CapabilityValue(const std::string& Name) const {
    for (const std::string& line : FCapabilities) {
        if (!StartsWithText(line, Name)) continue;
        if (line.size() == Name.size()) return {};
        const char next = line[Name.size()];
        if (next == ' ' || next == '=') return line.substr(Name.size() + 1);
    }
    return {};
}

bool TkvSMTPClient::Ehlo() {
    SendCommand("EHLO", DomainName);
    // Replaces the earlier list, so the capabilities always belong to the latest greeting.
    const Integer code = ReadResponse(&FCapabilities);
    return code >= 250 && code <= 259;
}

bool TkvSMTPClient::Authenticate() {
    // Credentials go over TLS only, unless the account is marked plain.
    if (!FSSLEnabled && !PlainLogin) {
        kvLogs::WriteLn(lglError, "SMTP Client: no log-in without TLS");
        return false;
    }
    // Tries the mechanisms in the server's order; a refused one leads on to the next, and unknown
    // ones are skipped.
    for (const std::string& mechanism : SplitWords(CapabilityValue("AUTH"))) {
        if (rtl::SameText(mechanism, "LOGIN")) {
            SendCommand("AUTH", "LOGIN");
            // 334 asks for the next piece: first the name, then the password, each in Base64 on a
            // line of its own.
            if (ReadResponse() != 334) continue;
            SendLine(kvBase64::Base64Encode(UserName), "****");
            if (ReadResponse() != 334) continue;
            SendLine(kvBase64::Base64Encode(Password), "****");
            if (ReadResponse() == 235) return true;
        } else if (rtl::SameText(mechanism, "PLAIN")) {
            // The zero bytes are built by count, because the literal "\0" would convert to an
            // empty string. User "a" with password "b" makes four bytes: 0, a, 0, b.
            const std::string token = std::string(1, '\0') + UserName + std::string(1, '\0') + Password;
            SendCommand("AUTH", "PLAIN " + kvBase64::Base64Encode(token), true);
            if (ReadResponse() == 235) return true;
        }
    }
    return false;
}

bool TkvSMTPClient::Login() {
    // Clears what an earlier session left, so the accessors never report its results for this one.
    FCapabilities.clear();
    FExtended = true;
    FAuthenticated = false;
    FMaxSize = 0;
    bool ok = ReadResponse() == 220;
    if (ok) ok = Ehlo();
    if (!ok) {
        // HELO knows no extensions: SIZE and AUTH below are passed over and FAuthenticated stays
        // false.
        FExtended = false;
        SendCommand("HELO", DomainName);
        const Integer code = ReadResponse(&FCapabilities);
        ok = code >= 250 && code <= 259;
    } else if (!FSSLEnabled && IsCapable("STARTTLS")) {
        SendCommand("STARTTLS");
        // A server that offers STARTTLS but refuses it fails the log-in; the session does not go
        // on unencrypted.
        ok = ReadResponse() == 220;
        if (ok) {
            EnableSSL();
            // The greeting is repeated because what was announced before TLS no longer counts, and
            // many servers offer AUTH only after it.
            ok = Ehlo();
        }
    }
    if (ok && FExtended) {
        // 0 when the server names no size or one that is not a number.
        FMaxSize = rtl::StrToIntDef(CapabilityValue("SIZE"), 0);
        if (!UserName.empty() && !Password.empty()) {
            FAuthenticated = Authenticate();
            ok = FAuthenticated;
        }
    }
    return ok;
}

bool TkvSMTPClient::SendFrom(const std::string& vFrom) {
    std::string name, address;
    kvSMTPClient::ParseAddress(vFrom, name, address, true);
    // The address comes in angle brackets, so an empty one is "<>", two characters long.
    if (address.size() <= 2) throw Exception("SMTP Client: From EMail is Empty");
    SendCommand("Mail From:", address);
    return ReadResponse() == 250;
}

bool TkvSMTPClient::SendTo(const std::string& vTo) {
    std::string name, address;
    kvSMTPClient::ParseAddress(vTo, name, address, true);
    if (address.size() <= 2) throw Exception("SMTP Client: To EMail is Empty");
    SendCommand("RCPT TO:", address);
    return ReadResponse() == 250;
}

bool TkvSMTPClient::SendMail(const std::string& vFrom, const std::string& vTo, const std::string& vSubject,
                             const std::vector<std::string>& vBody) {
    if (!OpenSession()) return false;
    // A refused message still ends its session politely.
    const bool sent = SendMessage(vFrom, vTo, vSubject, vBody);
    // Called before the results are combined: "sent && Quit()" would skip the good-bye after a
    // refusal.
    const bool said = Quit();
    return sent && said;
}

bool TkvSMTPClient::OpenSession() {
    // Login begins by reading the greeting, so it needs the open connection.
    return Open() && Login();
}

bool TkvSMTPClient::Quit() {
    SendCommand("QUIT");
    const bool said = ReadResponse() == 221;
    Disconnect();
    return said;
}

bool TkvSMTPClient::SendMessage(const std::string& vFrom, const std::string& vTo, const std::string& vSubject,
                                const std::vector<std::string>& vBody) {
    // A refused envelope is reset, so the session can carry the next message.
    const auto refused = [this] {
        // Its reply is read too, or it would be taken for the answer to the next command.
        SendCommand("RSET");
        (void)ReadResponse();
        return false;
    };
    if (!SendFrom(vFrom) || !SendTo(vTo)) return refused();
    SendCommand("DATA");
    // Without 354 the server still expects commands and would read the header lines as such.
    if (ReadResponse() != 354) return refused();
    using kvSMTPClient::StripLineBreaks;
    SendLine("From: " + StripLineBreaks(vFrom));
    SendLine("To: " + StripLineBreaks(vTo));
    SendLine("Date: " + kvUtils::DateTimeToRFC822(rtl::Now()));
    SendLine("Subject: " + StripLineBreaks(vSubject));
    SendLine("X-mailer: " + StripLineBreaks(XMailer));
    for (const std::string& header : Headers)
        SendLine(StripLineBreaks(header));
    // The empty line ends the headers; what follows is body.
    SendLine("");
    // A line given with breaks inside is sent as the lines it holds, each
    // stuffed: a lone "." within it must not end the message early and turn
    // what follows into commands.
    for (const std::string& given : vBody)
        for (const std::string& line : kvSMTPClient::SplitLines(given))
            SendLine(line.starts_with('.') ? "." + line : line);
    // The lone dot ends the data, and only the reply to it tells whether the message was accepted.
    SendLine(".");
    return ReadResponse() == 250;
}

namespace kvSMTPClient {

std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // CR LF counts as one break: "a\r\nb" gives "a" and "b", while "a\n\nb" keeps the
            // empty line between them.
            if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

std::string StripLineBreaks(const std::string& Text) {
    std::string clean;
    for (const char c : Text)
        if (c != '\r' && c != '\n') clean += c;
    return clean;
}

void ParseAddress(const std::string& Text, std::string& Name, std::string& Address, bool Brackets) {
    const std::string text = StripLineBreaks(Text);
    const size_t open = text.find('<');
    if (open == std::string::npos) {
        Address = rtl::Trim(text);
        const size_t at = Address.find('@');
        Name = at == std::string::npos ? Address : Address.substr(0, at);
    } else {
        Address = text.substr(open + 1);
        if (!Address.empty() && Address.back() == '>') Address.pop_back();
        Name = rtl::Trim(text.substr(0, open));
        if (Name.size() >= 2 && Name.front() == '"' && Name.back() == '"') Name = Name.substr(1, Name.size() - 2);
    }
    if (Brackets) Address = "<" + Address + ">";
}

bool SendEmail(const std::string& Host, const std::string& UserName, const std::string& Password,
               const std::string& From, const std::string& To, const std::string& Subject,
               const std::vector<std::string>& Body, bool UseSSL) {
    std::string host = Host, port;
    // One colon separates host and port; several without brackets are an IPv6 address such as
    // "::1", which is kept whole.
    const size_t colons = std::count(Host.begin(), Host.end(), ':');
    if (Host.starts_with('[') && Host.find("]:") != std::string::npos) {
        // In "[::1]:25" the "]:" is at index 4: three characters from index 1 give "::1", and the
        // port "25" starts at index 6.
        host = Host.substr(1, Host.find("]:") - 1);
        port = Host.substr(Host.find("]:") + 2);
    } else if (colons == 1) {
        host = Host.substr(0, Host.find(':'));
        port = Host.substr(Host.find(':') + 1);
    }
    TkvSMTPClient client;
    client.Host = host;
    client.Port = port.empty() ? "25" : port;
    std::string name;
    ParseAddress(UserName, name, client.UserName);
    client.Password = Password;
    client.UseSSL = UseSSL;
    // PlainLogin keeps its default of false, so credentials given here go over TLS only.
    return client.SendMail(From, To, Subject, Body);
}

bool SendEmail(const std::string& Host, const std::string& UserName, const std::string& Password,
               const std::string& From, const std::string& To, const std::string& Subject, const std::string& Body,
               bool UseSSL) {
    // SplitLines returns a vector, which selects the overload above rather than this one again.
    return SendEmail(Host, UserName, Password, From, To, Subject, SplitLines(Body), UseSSL);
}

} // namespace kvSMTPClient
