#include "base/net/kvZKTClients.h"

#include "platform/rtl/rtlExceptions.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace kvZK {

Word CheckSum(const TBytes& Bytes, size_t Start) {
    Cardinal sum = 0;
    const size_t length = Bytes.size();
    size_t i = Start;
    while (i + 1 < length) {
        sum += Bytes[i] + 256u * Bytes[i + 1];
        if (sum > 65535) sum -= 65535;
        i += 2;
    }
    if (Start < length && (length - Start) % 2 == 1) {
        sum += Bytes[length - 1];
        if (sum > 65535) sum -= 65535;
    }
    return static_cast<Word>(~sum & 0xFFFF);
}

Cardinal GetCommKey(Cardinal Key, Word SessionID) {
    Cardinal k = 0;
    for (int bit = 0; bit < 32; ++bit)
        k = (k << 1) | ((Key >> bit) & 1u);
    k += SessionID;
    Byte b[4] = {static_cast<Byte>(k), static_cast<Byte>(k >> 8), static_cast<Byte>(k >> 16),
                 static_cast<Byte>(k >> 24)};
    b[0] ^= 0x5A;
    b[1] ^= 0x4B;
    b[2] ^= 0x53;
    b[3] ^= 0x4F;
    // The two 16-bit halves change places.
    const Byte swapped[4] = {b[2], b[3], b[0], b[1]};
    const Byte scrambled[4] = {static_cast<Byte>(swapped[0] ^ 0x32), static_cast<Byte>(swapped[1] ^ 0x32), 0x32,
                               static_cast<Byte>(swapped[3] ^ 0x32)};
    return scrambled[0] | scrambled[1] << 8 | scrambled[2] << 16 | static_cast<Cardinal>(scrambled[3]) << 24;
}

Cardinal EncodeTime(TDateTime Value) {
    Word year, month, day, hour, minute, second, milliSecond;
    rtl::DecodeDateTime(Value, year, month, day, hour, minute, second, milliSecond);
    const uint64_t days = (year % 100) * 12u * 31u + (month - 1u) * 31u + (day - 1u);
    return static_cast<Cardinal>(days * 86400u + hour * 3600u + minute * 60u + second);
}

bool DecodeTime(Cardinal Encoded, TDateTime& Value) {
    Cardinal t = Encoded;
    const auto take = [&t](Cardinal Base) {
        const Cardinal part = t % Base;
        t /= Base;
        return static_cast<Word>(part);
    };
    const Word second = take(60);
    const Word minute = take(60);
    const Word hour = take(24);
    const Word day = take(31) + 1;
    const Word month = take(12) + 1;
    const Word year = static_cast<Word>(2000 + t);
    if (rtl::TryEncodeDateTime(year, month, day, hour, minute, second, 0, Value)) return true;
    Value = TDateTime(0);
    return false;
}

} // namespace kvZK

// --- diagnostics -------------------------------------------------------------------

void TZKHeader::Log() const {
    std::cout << "Command:" << Command << ", CheckSum:" << CheckSum << ", SessionID:" << SessionID
              << ", ReplyID: " << ReplyID;
}

void TZKPayload::Log() const {
    std::cout << "Start:" << Start << ", Size:" << Size << "  ";
    Header.Log();
    std::cout << '\n';
}

// --- TByteHelper -------------------------------------------------------------------

void TByteHelper::Add(Word Value) {
    FBytes.push_back(static_cast<Byte>(Value));
    FBytes.push_back(static_cast<Byte>(Value >> 8));
}

void TByteHelper::Add(Cardinal Value) {
    for (int shift = 0; shift < 32; shift += 8)
        FBytes.push_back(static_cast<Byte>(Value >> shift));
}

void TByteHelper::Add(const std::string& Text) {
    FBytes.insert(FBytes.end(), Text.begin(), Text.end());
}

void TByteHelper::Add(const std::string& Text, size_t PadSize, char PadChar) {
    const size_t kept = std::min(Text.size(), PadSize);
    FBytes.insert(FBytes.end(), Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(kept));
    FBytes.insert(FBytes.end(), PadSize - kept, static_cast<Byte>(PadChar));
}

void TByteHelper::Add(const TBytes& Value) {
    FBytes.insert(FBytes.end(), Value.begin(), Value.end());
}

void TByteHelper::Add(const TZKPayload& Value) {
    Add(Value.Start);
    Add(Value.Size);
    Add(Value.Header.Command);
    Add(Value.Header.CheckSum);
    Add(Value.Header.SessionID);
    Add(Value.Header.ReplyID);
}

void TByteHelper::AddBuffer(const void* Buffer, size_t Size) {
    const auto* bytes = static_cast<const Byte*>(Buffer);
    FBytes.insert(FBytes.end(), bytes, bytes + Size);
}

Word TByteHelper::GetWord(size_t Index) const {
    if (Index + 2 > FBytes.size()) throw EArgumentOutOfRangeException("Argument out of range");
    return static_cast<Word>(FBytes[Index] | FBytes[Index + 1] << 8);
}

Cardinal TByteHelper::GetDWord(size_t Index) const {
    if (Index + 4 > FBytes.size()) throw EArgumentOutOfRangeException("Argument out of range");
    return FBytes[Index] | FBytes[Index + 1] << 8 | FBytes[Index + 2] << 16 |
           static_cast<Cardinal>(FBytes[Index + 3]) << 24;
}

std::string TByteHelper::ToString() const {
    std::string text;
    for (Byte b : FBytes) {
        if (b == 0) break;
        text.push_back(static_cast<char>(b));
    }
    return text;
}

void TByteHelper::Dump() const {
    for (size_t i = 0; i < FBytes.size(); ++i)
        std::cout << (i ? "," : "") << static_cast<int>(FBytes[i]);
}

void TByteHelper::SaveToFile(const std::string& FileName) const {
    std::ofstream file(FileName, std::ios::binary | std::ios::trunc);
    if (!file) rtl::RaiseCannot<EFCreateError>("create file", FileName);
    file.write(reinterpret_cast<const char*>(FBytes.data()), static_cast<std::streamsize>(FBytes.size()));
    if (!file) rtl::RaiseCannot<EWriteError>("write file", FileName);
}

// --- records -----------------------------------------------------------------------

namespace {

// The text of a zero-padded field: its bytes up to the first zero.
std::string FieldText(const TBytes& Bytes, size_t Offset, size_t Size) {
    std::string text;
    for (size_t i = Offset; i < Offset + Size && Bytes[i] != 0; ++i)
        text.push_back(static_cast<char>(Bytes[i]));
    return text;
}

TBytes RecordAt(const TBytes& Data, size_t Offset, size_t Size) {
    return TBytes(Data.begin() + static_cast<std::ptrdiff_t>(Offset),
                  Data.begin() + static_cast<std::ptrdiff_t>(Offset + Size));
}

std::unique_ptr<TZKAttendance> ReadAttendance(const TBytes& Record) {
    const TByteHelper bytes(Record);
    auto item = std::make_unique<TZKAttendance>();
    item->Number = bytes.GetWord(0);
    item->UserID = FieldText(Record, 2, 24);
    item->Verified = Record[26];
    (void)kvZK::DecodeTime(bytes.GetDWord(27), item->Time);
    item->State = Record[31];
    item->WorkCode = Record[32];
    return item;
}

std::unique_ptr<TZKUser> ReadUser(const TBytes& Record) {
    const TByteHelper bytes(Record);
    auto item = std::make_unique<TZKUser>();
    item->Number = bytes.GetWord(0);
    item->Role = Record[2];
    item->Password = FieldText(Record, 3, 8);
    item->Name = FieldText(Record, 11, 28);
    item->Card = bytes.GetWord(39);
    item->Group = bytes.GetWord(42);
    item->TimeZone = bytes.GetWord(46);
    item->UserID = FieldText(Record, 48, 8);
    return item;
}

void PutWord(TBytes& Bytes, size_t Offset, Integer Value) {
    Bytes[Offset] = static_cast<Byte>(Value);
    Bytes[Offset + 1] = static_cast<Byte>(Value >> 8);
}

void PutText(TBytes& Bytes, size_t Offset, size_t Size, const std::string& Text) {
    for (size_t i = 0; i < Size && i < Text.size(); ++i)
        Bytes[Offset + i] = static_cast<Byte>(Text[i]);
}

} // namespace

// --- TZKClient ---------------------------------------------------------------------

TZKClient::TZKClient(Cardinal AKey, const std::string& AHost, const std::string& APort)
    : FKey(AKey), FHost(AHost), FPort(APort) {}

TZKClient::~TZKClient() = default;

std::unique_ptr<TZKSocketStream> TZKClient::CreateSocket() {
    auto socket = std::make_unique<TZKSocketStream>(FHost, FPort, TkvsoOptions{});
    socket->SetReadTimeout(5000);
    socket->SetConnectTimeout(5000);
    return socket;
}

Word TZKClient::NewReplyID() {
    return static_cast<Word>(FReplyCounter++);
}

TBytes TZKClient::CreatePacket(Word Command, Word SessionID, Word ReplyID, const TBytes& Data) {
    TZKPayload payload;
    payload.Start = kvZK::StartMark;
    payload.Size = static_cast<Cardinal>(8 + Data.size());
    payload.Header = {Command, 0, SessionID, ReplyID};
    TByteHelper packet;
    packet.Add(payload);
    packet.Add(Data);
    const Word sum = kvZK::CheckSum(packet.Bytes(), 8);
    packet.Bytes()[10] = static_cast<Byte>(sum);
    packet.Bytes()[11] = static_cast<Byte>(sum >> 8);
    return packet.Bytes();
}

TBytes TZKClient::UserRecord(const TZKUser& User) {
    TBytes record(kvZK::UserRecordSize, 0);
    PutWord(record, 0, User.Number);
    record[2] = static_cast<Byte>(User.Role);
    PutText(record, 3, 8, User.Password);
    PutText(record, 11, 28, User.Name);
    PutWord(record, 39, 1); // the card field is always written as 1
    PutWord(record, 42, User.Group);
    PutWord(record, 46, User.TimeZone);
    PutText(record, 48, 8, User.UserID);
    return record;
}

bool TZKClient::Fail(const std::string& Error) {
    FLastError = Error;
    return false;
}

bool TZKClient::Abandon(const std::string& Error) {
    FSocket.reset();
    FSessionID = 0;
    return Fail(Error);
}

bool TZKClient::Send(const TBytes& Packet) {
    const auto size = static_cast<Integer>(Packet.size());
    return FSocket->Write(Packet.data(), size) == size;
}

bool TZKClient::ReceiveBuffer(void* Buffer, size_t Count) {
    auto* bytes = static_cast<Byte*>(Buffer);
    size_t done = 0;
    while (done < Count) {
        const Integer read = FSocket->Read(bytes + done, static_cast<Integer>(Count - done));
        if (read <= 0) return false;
        done += static_cast<size_t>(read);
    }
    return true;
}

bool TZKClient::ReceiveBytes(size_t Count, TBytes& Buffer) {
    const size_t start = Buffer.size();
    Buffer.resize(start + Count);
    if (ReceiveBuffer(Buffer.data() + start, Count)) return true;
    Buffer.resize(start);
    return false;
}

bool TZKClient::ReceivePayload(TZKPayload& Payload) {
    if (!FSocket) return Fail("ZK: Timeout");
    TBytes prefix;
    if (!ReceiveBytes(16, prefix)) return Abandon("ZK: Timeout");
    const TByteHelper bytes(std::move(prefix));
    Payload.Start = bytes.GetDWord(0);
    Payload.Size = bytes.GetDWord(4);
    Payload.Header = {bytes.GetWord(8), bytes.GetWord(10), bytes.GetWord(12), bytes.GetWord(14)};
    if (Payload.Start != kvZK::StartMark || Payload.Size < 8 || Payload.Size > MaxPacketSize)
        return Abandon("ZK: Error Parse Data");
    return true;
}

bool TZKClient::ReceiveData(TZKPayload& Payload, TBytes& Data) {
    Data.clear();
    if (!ReceivePayload(Payload)) return false;
    if (ReceiveBytes(static_cast<size_t>(Payload.DataSize()), Data)) return true;
    return Abandon("ZK: Timeout");
}

bool TZKClient::ExecCommand(Word Command, Word ReplyID, const TBytes& Data, TZKPayload& Payload, TBytes& ReplyData) {
    FLastError.clear();
    ReplyData.clear();
    if (!FSocket) return Fail("ZK: Timeout");
    if (!Send(CreatePacket(Command, FSessionID, ReplyID, Data))) return Abandon("ZK: Timeout");
    TBytes data;
    if (!ReceiveData(Payload, data)) return false;
    // A reply to another command: its data has been read, so the next
    // exchange stays in step.
    if (Payload.Header.ReplyID != ReplyID) return false;
    if (Command == kvZK::CmdConnect) FSessionID = Payload.Header.SessionID;
    switch (Payload.Header.Command) {
    case kvZK::ReplyOk:
        ReplyData = std::move(data);
        return true;
    case kvZK::ReplyError:
        return Fail("ZK: " + TByteHelper(std::move(data)).ToString());
    case kvZK::ReplyUnauth:
        return Authenticate();
    case kvZK::ReplyPrepareData:
        // The block (size and a reserved word) must be there; it is not used.
        if (data.size() < sizeof(TZKDataSize)) return Abandon("ZK: Error Parse Data");
        return ReadPreparedData(ReplyData);
    default:
        return Fail("ZK: No Ack");
    }
}

bool TZKClient::ExecCommand(Word Command, Word ReplyID, const TBytes& Data, TBytes& ReplyData) {
    TZKPayload payload;
    return ExecCommand(Command, ReplyID, Data, payload, ReplyData);
}

bool TZKClient::ExecCommand(Word Command, Word ReplyID, const TBytes& Data) {
    TBytes reply;
    return ExecCommand(Command, ReplyID, Data, reply);
}

bool TZKClient::ExecCommand(Word Command, Word ReplyID) {
    return ExecCommand(Command, ReplyID, TBytes{});
}

bool TZKClient::Authenticate() {
    TByteHelper key;
    key.Add(kvZK::GetCommKey(FKey, FSessionID));
    if (!Send(CreatePacket(kvZK::CmdAuth, FSessionID, NewReplyID(), key.Bytes()))) return Abandon("ZK: Timeout");
    TZKPayload payload;
    TBytes data;
    if (!ReceiveData(payload, data)) return false;
    if (payload.Header.Command == kvZK::ReplyOk) return true;
    return Fail("ZK: Unauth");
}

bool TZKClient::ReadPreparedData(TBytes& ReplyData) {
    TZKPayload payload;
    for (;;) {
        if (!ReceivePayload(payload)) return false;
        if (payload.Header.Command != kvZK::ReplyData) break;
        size_t size = static_cast<size_t>(payload.DataSize());
        // Chunks of session 0 start with 4 bytes that are not data.
        if (payload.Header.SessionID == 0) {
            TBytes dropped;
            if (size < 4 || !ReceiveBytes(4, dropped)) return Abandon("ZK: Error Parse Data");
            size -= 4;
        }
        if (ReplyData.size() + size > MaxTransferSize) return Abandon("ZK: Error Parse Data");
        if (!ReceiveBytes(size, ReplyData)) return Abandon("ZK: Timeout");
    }
    TBytes closing;
    if (!ReceiveBytes(static_cast<size_t>(payload.DataSize()), closing)) return Abandon("ZK: Timeout");
    if (payload.Header.Command == kvZK::ReplyOk) return true;
    ReplyData.clear();
    return Fail("ZK: Error Parse Data");
}

bool TZKClient::Connect() {
    FSessionID = 0;
    FReplyCounter = 0;
    if (!FSocket) FSocket = CreateSocket();
    FSocket->Connect();
    if (!FSocket->Connected()) return false;
    if (!ExecCommand(kvZK::CmdConnect, NewReplyID())) return false;
    TByteHelper build;
    build.Add(std::string("SDKBuild=1"));
    build.Add(Byte(0));
    return ExecCommand(kvZK::CmdOptionsWrite, NewReplyID(), build.Bytes());
}

bool TZKClient::Disconnect() {
    const bool result = FSocket && ExecCommand(kvZK::CmdExit, NewReplyID());
    FSocket.reset();
    FSessionID = 0;
    FReplyCounter = 0;
    FLastError.clear();
    return result;
}

std::string TZKClient::GetVersion() {
    TBytes reply;
    if (!ExecCommand(kvZK::CmdGetVersion, NewReplyID(), {}, reply)) return "";
    return TByteHelper(std::move(reply)).ToString();
}

bool TZKClient::DisableDevice() {
    return ExecCommand(kvZK::CmdDisableDevice, NewReplyID());
}

bool TZKClient::EnableDevice() {
    return ExecCommand(kvZK::CmdEnableDevice, NewReplyID());
}

bool TZKClient::TestVoice() {
    return ExecCommand(kvZK::CmdTestVoice, NewReplyID());
}

bool TZKClient::GetAddendances(TZKAttendances& List) {
    TBytes reply;
    if (!ExecCommand(kvZK::CmdAttLogRead, NewReplyID(), {}, reply)) return false;
    for (size_t at = 0; at + kvZK::AttendanceRecordSize <= reply.size(); at += kvZK::AttendanceRecordSize)
        List.Add(ReadAttendance(RecordAt(reply, at, kvZK::AttendanceRecordSize)));
    return true;
}

bool TZKClient::GetUsers(TZKUsers& List) {
    TBytes reply;
    if (!ExecCommand(kvZK::CmdUserRead, NewReplyID(), {}, reply)) return false;
    for (size_t at = 0; at + kvZK::UserRecordSize <= reply.size(); at += kvZK::UserRecordSize)
        List.Add(ReadUser(RecordAt(reply, at, kvZK::UserRecordSize)));
    return true;
}

bool TZKClient::SetUser(const TZKUser& User) {
    return ExecCommand(kvZK::CmdUserWrite, NewReplyID(), UserRecord(User));
}

bool TZKClient::SetUser(Integer Number, const std::string& UserID, const std::string& Name) {
    TZKUser user;
    user.Number = Number;
    user.UserID = UserID;
    user.Name = Name;
    return SetUser(user);
}

bool TZKClient::SetTime(TDateTime Value) {
    TByteHelper data;
    data.Add(kvZK::EncodeTime(Value));
    return ExecCommand(kvZK::CmdSetTime, NewReplyID(), data.Bytes());
}

bool TZKClient::GetTime(TDateTime& Value) {
    Value = TDateTime(0);
    TBytes reply;
    if (!ExecCommand(kvZK::CmdGetTime, NewReplyID(), {}, reply)) return false;
    if (reply.size() < 4) return Fail("ZK: Error Parse Data");
    if (kvZK::DecodeTime(TByteHelper(std::move(reply)).GetDWord(0), Value)) return true;
    return Fail("ZK: Error Parse Data");
}

bool TZKClient::ClearAttLog() {
    return ExecCommand(kvZK::CmdClearAttLog, NewReplyID());
}
