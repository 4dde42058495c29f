/*
 * A background thread accepts connections and answers requests from state that the test fills and
 * inspects through the public methods. A request goes from Serve to Talk, which reads its prefix
 * and data, and on to Answer, which records the command and builds the reply. One mutex guards the
 * log, the users and the command list; the stop and failure flags are atomic. Socket waits are cut
 * into 50 ms polls, so the thread soon notices a stop.
 */
#pragma once

// A fingerprint attendance terminal on a loopback port that speaks the
// terminals' own TCP protocol (base/net/kvZKTClients.h) as far as the
// salaries' driver uses it: a session without a key, the attendance log
// (read and cleared), users written, the end of the session. It serves one
// connection after another until it is freed, and records every command.
//
//   kvtest::TSimulatedTerminal terminal;
//   terminal.AddPunch("1002", rtl::EncodeDateTime(2024, 3, 4, 8, 30, 0, 0), 1);
//   TZKClient client(0, "127.0.0.1", terminal.Port());

#include "base/net/kvZKTClients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kvtest {

class TSimulatedTerminal {
public:
    struct TUser {
        Integer Number = 0;
        std::string UserID;
        std::string Name;
    };
    struct TPunch {
        std::string UserID;
        TDateTime Time;
        Byte State = 0;
    };

    // The zeroed address asks for port 0, so the system picks a free port and getsockname reads it
    // back. Listening starts before the thread does, so a client can connect as soon as the
    // constructor returns.
    TSimulatedTerminal() {
        FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(FListener, 8) != 0 || ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("Cannot listen on the loopback for the simulated terminal");
        FPort = ntohs(address.sin_port);
        FThread = std::thread([this] { Serve(); });
    }
    // The order matters: the flag ends the loops, join waits for the thread, and only then is the
    // listener closed, since Serve polls it until it returns.
    ~TSimulatedTerminal() {
        FStop = true;
        FThread.join();
        ::close(FListener);
    }
    TSimulatedTerminal(const TSimulatedTerminal&) = delete;
    TSimulatedTerminal& operator=(const TSimulatedTerminal&) = delete;

    std::string Port() const { return std::to_string(FPort); }

    void AddPunch(const std::string& vUserID, TDateTime vTime, Byte vState) {
        std::lock_guard lock(FLock);
        FLog.push_back({vUserID, vTime, vState});
    }
    // While set, reading the log is answered with the terminal's error.
    std::atomic<bool> FailLogRead{false};

    // Returns a copy made under the lock, so the test can walk it while the thread goes on
    // serving.
    std::vector<TPunch> Log() {
        std::lock_guard lock(FLock);
        return FLog;
    }
    std::map<Integer, TUser> Users() {
        std::lock_guard lock(FLock);
        return FUsers;
    }
    // Every command received, in order.
    std::vector<Word> Commands() {
        std::lock_guard lock(FLock);
        return FCommands;
    }
    size_t Count(Word vCommand) {
        std::lock_guard lock(FLock);
        size_t count = 0;
        for (const Word command : FCommands)
            count += command == vCommand;
        return count;
    }

private:
    static constexpr Word Session = 0x51;

    void Serve() {
        while (!FStop) {
            pollfd wait{FListener, POLLIN, 0};
            if (::poll(&wait, 1, 50) <= 0) continue;
            const int connection = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            Talk(connection);
            ::close(connection);
        }
    }

    void Talk(int vConnection) {
        while (!FStop) {
            TBytes prefix(16);
            if (!ReadAll(vConnection, prefix.data(), prefix.size())) return;
            const TByteHelper bytes(prefix);
            const Cardinal size = bytes.GetDWord(4);
            const Word command = bytes.GetWord(8);
            const Word replyID = bytes.GetWord(14);
            // The size includes 8 bytes already read with the prefix: a size of 12 leaves 4 data
            // bytes. Below 8 the subtraction would underflow; above 1 MiB the connection is
            // dropped before anything is allocated.
            if (size < 8 || size > 1024 * 1024) return;
            TBytes data(size - 8);
            if (!ReadAll(vConnection, data.data(), data.size())) return;
            const TBytes answer = Answer(command, replyID, data);
            // MSG_NOSIGNAL turns a vanished client into an error here instead of a SIGPIPE that
            // could end the test process.
            if (::send(vConnection, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) return;
            // The exit command is answered first, then Serve closes the connection and accepts the
            // next.
            if (command == kvZK::CmdExit) return;
        }
    }

    TBytes Answer(Word vCommand, Word vReplyID, const TBytes& vData) {
        // The command is recorded before its reply is sent, so a test that has the reply also
        // finds the command in Commands.
        std::lock_guard lock(FLock);
        FCommands.push_back(vCommand);
        switch (vCommand) {
        case kvZK::CmdAttLogRead: {
            if (FailLogRead) return Reply(kvZK::ReplyError, vReplyID, Text("log busy"));
            TBytes records;
            Word number = 0;
            for (const TPunch& punch : FLog) {
                TBytes record(kvZK::AttendanceRecordSize, 0);
                record[0] = static_cast<Byte>(++number);
                // At most 24 characters are copied and the rest stays zero: "1002" fills bytes 2
                // to 5.
                for (size_t i = 0; i < punch.UserID.size() && i < 24; ++i)
                    record[2 + i] = static_cast<Byte>(punch.UserID[i]);
                record[26] = 1;
                const Cardinal time = kvZK::EncodeTime(punch.Time);
                // Low byte first: 0x01020304 is stored as 04 03 02 01 in bytes 27 to 30.
                for (int i = 0; i < 4; ++i)
                    record[27 + i] = static_cast<Byte>(time >> (8 * i));
                record[31] = punch.State;
                records.insert(records.end(), record.begin(), record.end());
            }
            return Reply(kvZK::ReplyOk, vReplyID, records);
        }
        case kvZK::CmdUserWrite: {
            // Field does not check the length of the data, so a short record is refused before its
            // fixed offsets are read.
            if (vData.size() < kvZK::UserRecordSize) return Reply(kvZK::ReplyError, vReplyID, Text("bad user"));
            TUser user;
            // Low byte first: bytes 2 and 1 give 2 + 256 = 258. Writing the same number again
            // replaces the earlier user.
            user.Number = vData[0] | (vData[1] << 8);
            user.Name = Field(vData, 11, 28);
            user.UserID = Field(vData, 48, 8);
            FUsers[user.Number] = user;
            return Reply(kvZK::ReplyOk, vReplyID, {});
        }
        case kvZK::CmdClearAttLog:
            FLog.clear();
            return Reply(kvZK::ReplyOk, vReplyID, {});
        // Other commands, the exit among them, succeed with an empty reply and change nothing but
        // the command list.
        default:
            return Reply(kvZK::ReplyOk, vReplyID, {});
        }
    }

    static TBytes Reply(Word vCode, Word vReplyID, const TBytes& vData) {
        return TZKClient::CreatePacket(vCode, Session, vReplyID, vData);
    }
    static TBytes Text(const std::string& vText) {
        TBytes bytes(vText.begin(), vText.end());
        bytes.push_back(0);
        return bytes;
    }
    // Stops at the first zero byte or after vSize bytes, so a value filling its whole field needs
    // no terminator.
    static std::string Field(const TBytes& vData, size_t vAt, size_t vSize) {
        std::string text;
        for (size_t i = vAt; i < vAt + vSize && vData[i] != 0; ++i)
            text += static_cast<char>(vData[i]);
        return text;
    }
    // TCP may deliver a block in pieces, so this loops until vSize bytes have arrived. It gives
    // false when the peer closes, recv fails or a stop cuts the block short. A size of 0 succeeds
    // at once, which lets commands without data through.
    bool ReadAll(int vHandle, Byte* vBuffer, size_t vSize) {
        size_t done = 0;
        while (done < vSize && !FStop) {
            pollfd wait{vHandle, POLLIN, 0};
            if (::poll(&wait, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(vHandle, vBuffer + done, vSize - done, 0);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return done == vSize;
    }

    int FListener = -1;
    uint16_t FPort = 0;
    std::atomic<bool> FStop{false};
    std::mutex FLock;
    std::vector<TPunch> FLog;
    std::map<Integer, TUser> FUsers;
    std::vector<Word> FCommands;
    std::thread FThread;
};

} // namespace kvtest
