// The attendance-terminal client against a simulated terminal: a loopback
// peer in this file that reads the client's packets and answers with the
// packets each test scripts.

#include "base/net/kvZKTClients.h"

#include "base/net/tests/kvNetTesting.h"
#include "base/net/tests/kvTlsTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using kvtest::Fd;

struct TReceived {
    TZKPayload Payload;
    TBytes Data;
};

TBytes Reply(Word Code, Word SessionID, Word ReplyID, const TBytes& Data = {}) {
    return TZKClient::CreatePacket(Code, SessionID, ReplyID, Data);
}

TBytes Text(const std::string& S) {
    return TBytes(S.begin(), S.end());
}

TBytes Concat(std::initializer_list<TBytes> Parts) {
    TBytes all;
    for (const TBytes& part : Parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A terminal on a loopback port. For every packet it reads it asks Answer
// for the bytes to send back (nothing: it stays silent).
class TFakeTerminal {
public:
    using TAnswer = std::function<TBytes(const TReceived&)>;

    explicit TFakeTerminal(TAnswer AAnswer) : FAnswer(std::move(AAnswer)) {
        FThread = std::thread([this] { Serve(); });
    }
    ~TFakeTerminal() {
        FStop = true;
        FThread.join();
    }
    std::string Port() const { return std::to_string(FListener.Port()); }
    std::vector<TReceived> Received() {
        std::lock_guard lock(FLock);
        return FReceived;
    }

private:
    void Serve() {
        Fd connection = FListener.Accept(10000);
        if (connection.Get() < 0) return;
        while (!FStop) {
            TBytes prefix(16);
            if (!ReadAll(connection.Get(), prefix.data(), 16)) return;
            TReceived received;
            const TByteHelper bytes(prefix);
            received.Payload.Start = bytes.GetDWord(0);
            received.Payload.Size = bytes.GetDWord(4);
            received.Payload.Header = {bytes.GetWord(8), bytes.GetWord(10), bytes.GetWord(12), bytes.GetWord(14)};
            received.Data.resize(received.Payload.Size - 8);
            if (!ReadAll(connection.Get(), received.Data.data(), received.Data.size())) return;
            {
                std::lock_guard lock(FLock);
                FReceived.push_back(received);
            }
            const TBytes answer = FAnswer(received);
            if (!answer.empty() && ::send(connection.Get(), answer.data(), answer.size(), MSG_NOSIGNAL) < 0) return;
        }
    }
    bool ReadAll(int Handle, Byte* Buffer, size_t Size) {
        size_t done = 0;
        while (done < Size && !FStop) {
            pollfd wait{Handle, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0) continue;
            const ssize_t n = ::recv(Handle, Buffer + done, Size - done, 0);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return done == Size;
    }

    kvtest::LoopbackListener FListener;
    TAnswer FAnswer;
    std::atomic<bool> FStop{false};
    std::mutex FLock;
    std::vector<TReceived> FReceived;
    std::thread FThread;
};

// A client that waits 300 ms for a reply instead of 5 s.
class TQuickClient : public TZKClient {
public:
    using TZKClient::TZKClient;

protected:
    std::unique_ptr<TZKSocketStream> CreateSocket() override {
        auto socket = TZKClient::CreateSocket();
        socket->SetReadTimeout(300);
        return socket;
    }
};

constexpr Word Session = 0x2A;

// Answers the connect and build commands as a terminal without a key does,
// and hands every later packet to Then.
TFakeTerminal::TAnswer OpenSessionThen(TFakeTerminal::TAnswer Then) {
    return [Then](const TReceived& r) {
        const TZKHeader& h = r.Payload.Header;
        if (h.Command == kvZK::CmdConnect) return Reply(kvZK::ReplyOk, Session, h.ReplyID);
        if (h.Command == kvZK::CmdOptionsWrite) return Reply(kvZK::ReplyOk, Session, h.ReplyID);
        return Then(r);
    };
}

TBytes AttendanceRecord(Word Number, const std::string& UserID, Cardinal Time, Byte State) {
    TBytes record(kvZK::AttendanceRecordSize, 0);
    record[0] = static_cast<Byte>(Number);
    record[1] = static_cast<Byte>(Number >> 8);
    std::copy(UserID.begin(), UserID.end(), record.begin() + 2);
    record[26] = 1;
    for (int i = 0; i < 4; ++i)
        record[27 + i] = static_cast<Byte>(Time >> (8 * i));
    record[31] = State;
    record[32] = 7;
    return record;
}

} // namespace

TEST(kvZKTClients, ThePacketCarriesItsSizeAndAChecksumOfTheHeaderOnward) {
    const TBytes packet = TZKClient::CreatePacket(kvZK::CmdConnect, 0, 0, {});
    ASSERT_EQ(packet.size(), 16u);
    EXPECT_EQ(TBytes(packet.begin(), packet.begin() + 4), (TBytes{0x50, 0x50, 0x82, 0x7D}));
    const TByteHelper bytes(packet);
    EXPECT_EQ(bytes.GetDWord(4), 8u);
    EXPECT_EQ(bytes.GetWord(8), 1000);
    // 1000 is the only word of the header that is not zero.
    EXPECT_EQ(bytes.GetWord(10), static_cast<Word>(~1000));

    struct Case {
        const char* Name;
        TBytes Bytes;
        size_t Start;
        Word Sum;
    };
    const Case cases[] = {
        {"an odd last byte is added alone", {1, 2, 3}, 0, static_cast<Word>(~(0x0201 + 3))},
        {"an odd length after the start", {9, 9, 1, 2, 3}, 2, static_cast<Word>(~(0x0201 + 3))},
        {"a carry wraps around", {0xFF, 0xFF, 0x02, 0x00}, 0, static_cast<Word>(~2)},
        {"nothing after the start", {1, 2}, 2, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(kvZK::CheckSum(c.Bytes, c.Start), c.Sum);
    }
}

TEST(kvZKTClients, TheKeyAnswerReversesTheKeyAndScramblesItsBytes) {
    // Worked by hand: the key's bits reversed, plus the session, each byte
    // mixed with "ZKSO", the halves swapped, then 0x32 mixed in.
    EXPECT_EQ(kvZK::GetCommKey(0, 0), 0x79327D61u);
    EXPECT_EQ(kvZK::GetCommKey(1, 0x1234), 0x6B32FD61u);
}

TEST(kvZKTClients, TheClockEncodingCountsThirtyOneDayMonthsFrom2000) {
    const TDateTime leapDay = rtl::EncodeDateTime(2024, 2, 29, 13, 45, 7, 0);
    EXPECT_EQ(kvZK::EncodeTime(leapDay), 776526307u);
    TDateTime back;
    ASSERT_TRUE(kvZK::DecodeTime(776526307u, back));
    EXPECT_DOUBLE_EQ(back, leapDay);

    // Two-digit years: 1999 goes out as 99 and comes back as 2099.
    ASSERT_TRUE(kvZK::DecodeTime(kvZK::EncodeTime(rtl::EncodeDateTime(1999, 12, 31, 23, 59, 59, 0)), back));
    EXPECT_DOUBLE_EQ(back, rtl::EncodeDateTime(2099, 12, 31, 23, 59, 59, 0));

    // The encoding has room for 31 February; no calendar does.
    const Cardinal february31 = ((24 * 12 * 31) + 31 + 30) * 86400u;
    EXPECT_FALSE(kvZK::DecodeTime(february31, back));
    EXPECT_DOUBLE_EQ(back, 0);
}

TEST(kvZKTClients, ConnectOpensTheSessionAndDisconnectEndsIt) {
    TFakeTerminal terminal(OpenSessionThen([](const TReceived& r) {
        return Reply(kvZK::ReplyOk, Session, r.Payload.Header.ReplyID, Text("Ver 6.60\0x"));
    }));
    TZKClient client(0, "127.0.0.1", terminal.Port());
    ASSERT_TRUE(client.Connect());
    EXPECT_EQ(client.SessionID(), Session);
    EXPECT_EQ(client.GetVersion(), "Ver 6.60");
    EXPECT_TRUE(client.Disconnect());
    EXPECT_EQ(client.SessionID(), 0);

    const auto received = terminal.Received();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].Payload.Header.Command, kvZK::CmdConnect);
    EXPECT_EQ(received[0].Payload.Header.ReplyID, 0);
    EXPECT_EQ(received[0].Payload.Header.SessionID, 0);
    EXPECT_EQ(received[1].Payload.Header.Command, kvZK::CmdOptionsWrite);
    EXPECT_EQ(received[1].Data, Text(std::string("SDKBuild=1\0", 11)));
    EXPECT_EQ(received[1].Payload.Header.SessionID, Session);
    EXPECT_EQ(received[2].Payload.Header.Command, kvZK::CmdGetVersion);
    EXPECT_EQ(received[3].Payload.Header.Command, kvZK::CmdExit);
    EXPECT_EQ(received[3].Payload.Header.ReplyID, 3);
}

TEST(kvZKTClients, ATerminalWithAKeyGetsTheKeyAnswer) {
    constexpr Cardinal key = 123456;
    constexpr Word keySession = 0x1234;
    TFakeTerminal terminal([](const TReceived& r) {
        const TZKHeader& h = r.Payload.Header;
        if (h.Command == kvZK::CmdConnect) return Reply(kvZK::ReplyUnauth, keySession, h.ReplyID);
        if (h.Command == kvZK::CmdAuth) {
            const bool right = TByteHelper(r.Data).GetDWord(0) == kvZK::GetCommKey(key, keySession);
            return Reply(right ? kvZK::ReplyOk : kvZK::ReplyUnauth, keySession, h.ReplyID);
        }
        return Reply(kvZK::ReplyOk, keySession, h.ReplyID);
    });
    TZKClient client(key, "127.0.0.1", terminal.Port());
    ASSERT_TRUE(client.Connect()) << client.LastError();
    EXPECT_EQ(client.SessionID(), keySession);
    const auto received = terminal.Received();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[1].Payload.Header.Command, kvZK::CmdAuth);
    EXPECT_EQ(received[1].Payload.Header.ReplyID, 1);
    EXPECT_EQ(received[1].Payload.Header.SessionID, keySession);
    EXPECT_EQ(received[1].Data.size(), 4u);
    EXPECT_EQ(received[2].Payload.Header.Command, kvZK::CmdOptionsWrite);

    TFakeTerminal refusing([](const TReceived& r) {
        return Reply(kvZK::ReplyUnauth, keySession, r.Payload.Header.ReplyID);
    });
    TZKClient wrongKey(1, "127.0.0.1", refusing.Port());
    EXPECT_FALSE(wrongKey.Connect());
    EXPECT_EQ(wrongKey.LastError(), "ZK: Unauth");
}

TEST(kvZKTClients, RepliesOtherThanSuccessLeaveTheirText) {
    struct Case {
        const char* Name;
        Word Code;
        TBytes Data;
        const char* Error;
    };
    const Case cases[] = {
        {"the terminal's error text", kvZK::ReplyError, Text(std::string("No such user\0junk", 17)),
         "ZK: No such user"},
        {"an unknown reply", 4000, {}, "ZK: No Ack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeTerminal terminal(OpenSessionThen([&c](const TReceived& r) {
            return Reply(c.Code, Session, r.Payload.Header.ReplyID, c.Data);
        }));
        TZKClient client(0, "127.0.0.1", terminal.Port());
        ASSERT_TRUE(client.Connect());
        EXPECT_FALSE(client.ClearAttLog());
        EXPECT_EQ(client.LastError(), c.Error);
        // The next command starts with a clean slate.
        EXPECT_FALSE(client.TestVoice());
        EXPECT_EQ(client.LastError(), c.Error);
    }
}

TEST(kvZKTClients, AReplyToAnotherCommandIsFalseWithoutTextAndKeepsTheStreamInStep) {
    int answered = 0;
    TFakeTerminal terminal(OpenSessionThen([&answered](const TReceived& r) {
        const Word id = r.Payload.Header.ReplyID;
        // The first answer names another command and carries data.
        return Reply(kvZK::ReplyOk, Session, answered++ == 0 ? id + 100 : id, Text("abc"));
    }));
    TZKClient client(0, "127.0.0.1", terminal.Port());
    ASSERT_TRUE(client.Connect());
    EXPECT_FALSE(client.EnableDevice());
    EXPECT_EQ(client.LastError(), "");
    EXPECT_EQ(client.GetVersion(), "abc");
}

TEST(kvZKTClients, AttendancesComeInWholeRecordsThroughADataTransfer) {
    const Cardinal time = kvZK::EncodeTime(rtl::EncodeDateTime(2024, 2, 29, 13, 45, 7, 0));
    const TBytes records = Concat({AttendanceRecord(7, "E-007", time, 1), AttendanceRecord(300, "E-300", time, 0),
                                   TBytes(5, 0xEE)}); // 85 bytes: two records and a stray piece
    TFakeTerminal terminal(OpenSessionThen([&records](const TReceived& r) {
        const Word id = r.Payload.Header.ReplyID;
        TByteHelper sizeBlock;
        sizeBlock.Add(static_cast<Cardinal>(records.size()));
        sizeBlock.Add(Cardinal(0));
        // Chunks of session 0 begin with four bytes that are not data.
        const TBytes first = Concat({TBytes{1, 2, 3, 4}, TBytes(records.begin(), records.begin() + 50)});
        const TBytes second = TBytes(records.begin() + 50, records.end());
        return Concat({Reply(kvZK::ReplyPrepareData, Session, id, sizeBlock.Bytes()),
                       Reply(kvZK::ReplyData, 0, id, first), Reply(kvZK::ReplyData, Session, id, second),
                       Reply(kvZK::ReplyOk, Session, id)});
    }));
    TZKClient client(0, "127.0.0.1", terminal.Port());
    ASSERT_TRUE(client.Connect());
    TZKAttendances log;
    ASSERT_TRUE(client.GetAddendances(log)) << client.LastError();
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log[0]->Number, 7);
    EXPECT_EQ(log[0]->UserID, "E-007");
    EXPECT_DOUBLE_EQ(log[0]->Time, rtl::EncodeDateTime(2024, 2, 29, 13, 45, 7, 0));
    EXPECT_EQ(log[0]->State, 1);
    EXPECT_EQ(log[0]->Verified, 1);
    EXPECT_EQ(log[0]->WorkCode, 7);
    EXPECT_EQ(log[1]->Number, 300);
    EXPECT_EQ(log[1]->UserID, "E-300");
}

TEST(kvZKTClients, ATransferThatDoesNotEndWithSuccessFails) {
    TFakeTerminal terminal(OpenSessionThen([](const TReceived& r) {
        const Word id = r.Payload.Header.ReplyID;
        return Concat({Reply(kvZK::ReplyPrepareData, Session, id, TBytes(8, 0)),
                       Reply(kvZK::ReplyData, Session, id, TBytes(72, 1)), Reply(kvZK::ReplyError, Session, id)});
    }));
    TZKClient client(0, "127.0.0.1", terminal.Port());
    ASSERT_TRUE(client.Connect());
    TZKUsers users;
    EXPECT_FALSE(client.GetUsers(users));
    EXPECT_EQ(client.LastError(), "ZK: Error Parse Data");
    EXPECT_EQ(users.Count(), 0);
}

TEST(kvZKTClients, UsersAreWrittenAndReadInTheirFixedFields) {
    // The terminal's thread keeps the record; the test reads it between commands.
    std::mutex lock;
    TBytes kept;
    const auto stored = [&] {
        std::lock_guard guard(lock);
        return kept;
    };
    TFakeTerminal terminal(OpenSessionThen([&](const TReceived& r) {
        const TZKHeader& h = r.Payload.Header;
        std::lock_guard guard(lock);
        if (h.Command == kvZK::CmdUserWrite) kept = r.Data;
        return Reply(kvZK::ReplyOk, Session, h.ReplyID, h.Command == kvZK::CmdUserRead ? kept : TBytes{});
    }));
    TZKClient client(0, "127.0.0.1", terminal.Port());
    ASSERT_TRUE(client.Connect());
    TZKUser user;
    user.Number = 513;
    user.Password = "12345678";                     // fills its field
    user.Name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01"; // 28 characters: no room for a zero
    user.UserID = "U-77";
    user.Role = 14;
    user.Group = 2;
    user.TimeZone = 3;
    user.Card = 999; // written as 1
    ASSERT_TRUE(client.SetUser(user));
    TBytes record = stored();
    ASSERT_EQ(record.size(), kvZK::UserRecordSize);
    EXPECT_EQ(std::string(record.begin() + 3, record.begin() + 11), "12345678");
    EXPECT_EQ(std::string(record.begin() + 11, record.begin() + 39), user.Name);
    EXPECT_EQ(TByteHelper(record).GetWord(39), 1);

    TZKUsers users;
    ASSERT_TRUE(client.GetUsers(users));
    ASSERT_EQ(users.Count(), 1);
    EXPECT_EQ(users[0]->Number, 513);
    EXPECT_EQ(users[0]->Password, "12345678");
    EXPECT_EQ(users[0]->Name, user.Name);
    EXPECT_EQ(users[0]->UserID, "U-77");
    EXPECT_EQ(users[0]->Role, 14);
    EXPECT_EQ(users[0]->Group, 2);
    EXPECT_EQ(users[0]->TimeZone, 3);
    EXPECT_EQ(users[0]->Card, 1);

    // Longer texts are cut to their field.
    ASSERT_TRUE(client.SetUser(7, "ID-TOO-LONG-FOR-8", "N"));
    record = stored();
    EXPECT_EQ(std::string(record.begin() + 48, record.begin() + 56), "ID-TOO-L");
    EXPECT_EQ(TBytes(record.begin() + 56, record.end()), TBytes(16, 0));
}

TEST(kvZKTClients, TheClockIsSetAndReadAndAFailureReadsZero) {
    std::atomic<Cardinal> clock{0};
    std::atomic<bool> refuse{false};
    TFakeTerminal terminal(OpenSessionThen([&clock, &refuse](const TReceived& r) {
        const TZKHeader& h = r.Payload.Header;
        if (refuse) return Reply(kvZK::ReplyError, Session, h.ReplyID, Text("busy"));
        if (h.Command == kvZK::CmdSetTime) clock = TByteHelper(r.Data).GetDWord(0);
        TByteHelper answer;
        answer.Add(clock.load());
        return Reply(kvZK::ReplyOk, Session, h.ReplyID, h.Command == kvZK::CmdGetTime ? answer.Bytes() : TBytes{});
    }));
    TZKClient client(0, "127.0.0.1", terminal.Port());
    ASSERT_TRUE(client.Connect());
    const TDateTime now = rtl::EncodeDateTime(2026, 12, 18, 8, 30, 15, 0);
    ASSERT_TRUE(client.SetTime(now));
    TDateTime read;
    ASSERT_TRUE(client.GetTime(read));
    EXPECT_DOUBLE_EQ(read, now);
    refuse = true;
    EXPECT_FALSE(client.GetTime(read));
    EXPECT_DOUBLE_EQ(read, 0);
    EXPECT_EQ(client.LastError(), "ZK: busy");
}

TEST(kvZKTClients, BrokenOrOversizedRepliesEndTheSessionWithoutReadingOn) {
    struct Case {
        const char* Name;
        std::function<TBytes(Word Id)> Answer;
        const char* Error;
    };
    const Case cases[] = {
        {"a size below the header",
         [](Word id) {
             TBytes packet = Reply(kvZK::ReplyOk, Session, id);
             packet[4] = 4;
             return packet;
         },
         "ZK: Error Parse Data"},
        {"a size over the cap",
         [](Word id) {
             TBytes packet = Reply(kvZK::ReplyOk, Session, id);
             packet[7] = 0x40; // about a gigabyte
             return packet;
         },
         "ZK: Error Parse Data"},
        {"a wrong start mark",
         [](Word id) {
             TBytes packet = Reply(kvZK::ReplyOk, Session, id);
             packet[0] = 0;
             return packet;
         },
         "ZK: Error Parse Data"},
        {"a reply cut short",
         [](Word id) {
             TBytes packet = Reply(kvZK::ReplyOk, Session, id, TBytes(20, 1));
             packet.resize(packet.size() - 5);
             return packet;
         },
         "ZK: Timeout"},
        {"silence", [](Word) { return TBytes{}; }, "ZK: Timeout"},
        {"a transfer over its cap",
         [](Word id) {
             TBytes chunks = Reply(kvZK::ReplyPrepareData, Session, id, TBytes(8, 0));
             for (int i = 0; i < 3; ++i) {
                 const TBytes chunk = Reply(kvZK::ReplyData, Session, id, TBytes(1000, 1));
                 chunks.insert(chunks.end(), chunk.begin(), chunk.end());
             }
             return chunks;
         },
         "ZK: Error Parse Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeTerminal terminal(
            OpenSessionThen([&c](const TReceived& r) { return c.Answer(r.Payload.Header.ReplyID); }));
        TQuickClient client(0, "127.0.0.1", terminal.Port());
        client.MaxTransferSize = 2500;
        ASSERT_TRUE(client.Connect());
        TZKAttendances log;
        EXPECT_FALSE(client.GetAddendances(log));
        EXPECT_EQ(client.LastError(), c.Error);
        EXPECT_EQ(log.Count(), 0);
        // The session is over: nothing more is read from the broken stream.
        EXPECT_FALSE(client.TestVoice());
        EXPECT_FALSE(client.Disconnect());
    }
}

TEST(kvZKTClients, AFailedConnectRaisesTheSocketError) {
    TZKClient client(0, "127.0.0.1", kvtest::ClosedPort());
    EXPECT_THROW(client.Connect(), EkvSocketException);
}

TEST(kvZKTClients, TheByteHelperPadsCutsAndReadsInsideItsBytes) {
    TByteHelper bytes;
    bytes.Add(std::string("abcdef"), 4, '\0');
    bytes.Add(std::string("xy"), 4, '*');
    EXPECT_EQ(bytes.Bytes(), Text("abcdxy**"));
    EXPECT_EQ(bytes.ToString(), "abcdxy**");
    EXPECT_EQ(TByteHelper(Text(std::string("ab\0cd", 5))).ToString(), "ab");
    EXPECT_EQ(TByteHelper().ToString(), "");
    EXPECT_EQ(bytes.GetDWord(4), 0x2A2A7978u);
    EXPECT_THROW((void)bytes.GetDWord(5), EArgumentOutOfRangeException);
    EXPECT_THROW((void)bytes.GetWord(7), EArgumentOutOfRangeException);
}
