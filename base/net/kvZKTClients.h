#pragma once

// A client for fingerprint attendance terminals that speak the terminals'
// binary command protocol over TCP: open a session (answering the terminal's
// challenge with its communication key when it asks), read the attendance log
// and the users, write users, read and set the clock, clear the log.
//
//   TZKClient terminal(0, "10.0.0.7", "4370");
//   if (terminal.Connect()) {
//       TZKAttendances log;
//       terminal.GetAddendances(log);
//       terminal.Disconnect();
//   }
//
// Every operation sends one command and waits for its reply on the calling
// thread; a client belongs to one thread at a time. Operations answer False
// and leave a text in LastError ("ZK: Timeout", "ZK: " + the terminal's own
// text, "ZK: Unauth", "ZK: Error Parse Data", "ZK: No Ack"); a reply carrying
// another command's reply id gives False without a text. Socket failures
// raise, as the socket layer does.
//
// Packets are little-endian: the start mark 50 50 82 7D, Size (8 + the data
// length), then Command, CheckSum, SessionID, ReplyID (16 bits each) and the
// data. A packet whose Size is below 8 or above MaxPacketSize, or a transfer
// growing past MaxTransferSize, ends the session: the socket is closed and the
// operation answers False, so a confused or hostile peer never makes the
// client read into the next packet or hold unbounded memory.
//
// Texts travel as single-byte characters in fixed zero-padded fields; they are
// passed through as bytes.

#include "base/commons/kvClasses.h"
#include "base/net/kvClients.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>

namespace kvZK {

inline constexpr Cardinal StartMark = 0x7d825050;

// Commands.
inline constexpr Word CmdConnect = 1000;
inline constexpr Word CmdExit = 1001;
inline constexpr Word CmdEnableDevice = 1002;
inline constexpr Word CmdDisableDevice = 1003;
inline constexpr Word CmdGetVersion = 1100;
inline constexpr Word CmdAuth = 1102;
inline constexpr Word CmdTestVoice = 1017;
inline constexpr Word CmdUserWrite = 8;
inline constexpr Word CmdUserRead = 9;
inline constexpr Word CmdOptionsWrite = 12;
inline constexpr Word CmdAttLogRead = 13;
inline constexpr Word CmdClearAttLog = 15;
inline constexpr Word CmdGetTime = 201;
inline constexpr Word CmdSetTime = 202;

// Replies.
inline constexpr Word ReplyOk = 2000;
inline constexpr Word ReplyError = 2001;
inline constexpr Word ReplyUnauth = 2005;
inline constexpr Word ReplyPrepareData = 1500;
inline constexpr Word ReplyData = 1501;

// Record sizes on the wire.
inline constexpr size_t AttendanceRecordSize = 40;
inline constexpr size_t UserRecordSize = 72;

// The checksum of the bytes from Start on: 16-bit little-endian words summed
// with end-around carry (an odd last byte added alone), complemented.
Word CheckSum(const TBytes& Bytes, size_t Start);
// The terminal's answer to its challenge: the key's bits reversed, plus the
// session id, scrambled as the terminals expect.
Cardinal GetCommKey(Cardinal Key, Word SessionID);
// The terminals' clock encoding: every month counts 31 days, years from 2000
// (2-digit years), milliseconds dropped.
Cardinal EncodeTime(TDateTime Value);
// False (and Value 0) for an encoding naming a day its month does not have.
[[nodiscard]] bool DecodeTime(Cardinal Encoded, TDateTime& Value);

} // namespace kvZK

// The 8 bytes after Start and Size.
struct TZKHeader {
    Word Command = 0;
    Word CheckSum = 0;
    Word SessionID = 0;
    Word ReplyID = 0;

    // "Command:n, CheckSum:n, SessionID:n, ReplyID: n" on standard output.
    void Log() const;
};

// The first 16 bytes of every packet.
struct TZKPayload {
    Cardinal Start = 0;
    Cardinal Size = 0;
    TZKHeader Header;

    // The length of the data after the header; negative for a broken Size.
    Int64 DataSize() const { return static_cast<Int64>(Size) - 8; }
    // "Start:n, Size:n  " followed by the header's line, on standard output.
    void Log() const;
};

// The block that follows a prepare-data reply's header.
struct TZKDataSize {
    Cardinal Size = 0;
    Cardinal Reserved = 0;
};

// Builds and reads packet bytes.
class TByteHelper {
public:
    TByteHelper() = default;
    explicit TByteHelper(TBytes ABytes) : FBytes(std::move(ABytes)) {}

    const TBytes& Bytes() const { return FBytes; }
    TBytes& Bytes() { return FBytes; }

    void Clear() { FBytes.clear(); }
    void Add(Byte Value) { FBytes.push_back(Value); }
    void Add(Word Value);
    void Add(Cardinal Value);
    // The text's bytes, no terminator.
    void Add(const std::string& Text);
    // Exactly PadSize bytes: the text cut to PadSize, then PadChar.
    void Add(const std::string& Text, size_t PadSize, char PadChar);
    void Add(const TBytes& Value);
    void Add(const TZKPayload& Value);
    void AddBuffer(const void* Buffer, size_t Size);
    // Little-endian values at Index; EArgumentOutOfRangeException unless the
    // value lies inside the bytes.
    Word GetWord(size_t Index) const;
    Cardinal GetDWord(size_t Index) const;
    size_t Count() const { return FBytes.size(); }
    // The bytes up to the first zero byte or the end.
    std::string ToString() const;
    // The bytes as decimal numbers separated by ",", on standard output.
    void Dump() const;
    void SaveToFile(const std::string& FileName) const;

private:
    TBytes FBytes;
};

class TZKAttendance : public TObject {
public:
    std::string ClassName() const override { return "TZKAttendance"; }
    Integer Number = 0;
    std::string UserID;
    TDateTime Time;
    Integer State = 0;
    Integer WorkCode = 0;
    Integer Verified = 0;
};
using TZKAttendances = TkvObjectList<TZKAttendance>;

class TZKUser : public TObject {
public:
    std::string ClassName() const override { return "TZKUser"; }
    Integer Number = 0;
    std::string UserID;
    std::string Name;
    std::string Password;
    Integer Card = 0;
    Integer Role = 0;
    Integer Group = 0;
    Integer TimeZone = 0;
};
using TZKUsers = TkvObjectList<TZKUser>;

// The socket stream the client talks through.
class TZKSocketStream : public TkvClientSocket {
public:
    using TkvClientSocket::TkvClientSocket;
    std::string ClassName() const override { return "TZKSocketStream"; }
};

class TZKClient : public TObject {
public:
    TZKClient(Cardinal AKey, const std::string& AHost, const std::string& APort);
    ~TZKClient() override;
    std::string ClassName() const override { return "TZKClient"; }

    const std::string& Host() const { return FHost; }
    const std::string& Port() const { return FPort; }
    Cardinal Key() const { return FKey; }
    Word SessionID() const { return FSessionID; }
    const std::string& LastError() const { return FLastError; }

    // The largest Size a packet may announce, and the most bytes one data
    // transfer may gather; past either the session ends.
    Cardinal MaxPacketSize = 1024 * 1024;
    size_t MaxTransferSize = 64 * 1024 * 1024;

    // Opens the socket and the session (commands 1000, then 12). A failed TCP
    // connect raises the socket layer's exception.
    bool Connect();
    // Sends the exit command, then closes and frees the socket in any case.
    bool Disconnect();
    std::string GetVersion();
    bool DisableDevice();
    bool EnableDevice();
    bool TestVoice();
    // One record appended per whole record of the reply.
    bool GetAddendances(TZKAttendances& List);
    bool GetUsers(TZKUsers& List);
    bool SetUser(const TZKUser& User);
    bool SetUser(Integer Number, const std::string& UserID, const std::string& Name);
    bool SetTime(TDateTime Value);
    // Value is 0 on failure.
    bool GetTime(TDateTime& Value);
    bool ClearAttLog();

    // Sends Command with Data and reads its reply (see the header comment).
    virtual bool ExecCommand(Word Command, Word ReplyID, const TBytes& Data, TZKPayload& Payload, TBytes& ReplyData);
    bool ExecCommand(Word Command, Word ReplyID, const TBytes& Data, TBytes& ReplyData);
    bool ExecCommand(Word Command, Word ReplyID, const TBytes& Data);
    bool ExecCommand(Word Command, Word ReplyID);

    // Packet bytes: header with CheckSum 0, then the checksum filled in.
    static TBytes CreatePacket(Word Command, Word SessionID, Word ReplyID, const TBytes& Data);
    // A 72-byte user record as SetUser writes it.
    static TBytes UserRecord(const TZKUser& User);

protected:
    // A socket stream to Host and Port with 5000 ms connect and read time-outs.
    virtual std::unique_ptr<TZKSocketStream> CreateSocket();

    // The next reply id (the counter, then incremented).
    Word NewReplyID();
    bool Send(const TBytes& Packet);
    // The 16-byte prefix; False when it did not come whole, when its Size is
    // broken (the session is closed then) or there is no socket.
    bool ReceivePayload(TZKPayload& Payload);
    // Exactly Count bytes appended to Buffer; False when they did not come.
    bool ReceiveBytes(size_t Count, TBytes& Buffer);
    bool ReceiveBuffer(void* Buffer, size_t Count);
    // One packet: its prefix and its whole data.
    bool ReceiveData(TZKPayload& Payload, TBytes& Data);

private:
    bool ReadPreparedData(TBytes& ReplyData);
    bool Authenticate();
    bool Fail(const std::string& Error);
    // Ends the session after a packet the client cannot stay in step with.
    bool Abandon(const std::string& Error);

    Cardinal FKey;
    std::string FHost;
    std::string FPort;
    std::string FLastError;
    std::unique_ptr<TZKSocketStream> FSocket;
    Cardinal FReplyCounter = 0;
    Word FSessionID = 0;
};
