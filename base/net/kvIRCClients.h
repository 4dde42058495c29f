#pragma once

// A client for IRC servers (RFC 1459 / 2812 lines, CTCP inside messages).
//
// An application derives from TkvIRCClient (made with rtl::New, which runs
// Init), sets Host, Port, Nicks and the rest, calls Open, and overrides the Do*
// event methods, which run on the main thread (its queue of calls must be
// drained, rtl::ProcessPending). A connection thread connects (and reconnects
// after ReconnectTime), reads and parses lines and hands each one to the
// receiver registered for it; registration (PASS, NICK, USER) runs on the main
// thread once TCP is up.
//
// Lines to send carry the progress they need (When): a line whose progress has
// not been reached waits in a queue and goes out, in order, as soon as it has;
// the others go out at once. Only the connection thread touches the socket:
// lines from other threads are handed to it and it is woken to write them.
//
// Safety: the texts put into a command (messages, channels, topics, reasons,
// nicks) lose their CR, LF and NUL characters, so a text never starts a second
// command; the "/Raw" and "/Msg" slash commands send what the user typed. A
// line over MaxLineSize bytes from the server closes the connection. Lines that
// carry a password are logged with the password masked.

#include "base/commons/kvClasses.h"
#include "base/net/kvClients.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlThreads.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

enum TIRCProgress : int { prgClosed, prgOpening, prgActive, prgReady };
enum TIRCAuthType : int { authNone, authPASS, authIDENTIFY };
enum TIRCMsgType : int {
    mtMessage,
    mtNotice,
    mtAction,
    mtMOTD,
    mtSend,
    mtWelcome,
    mtTopic,
    mtChannelInfo,
    mtUserMode,
    mtJoin,
    mtLeft,
    mtPart,
    mtQuit
};
enum TIRCUserMode : int {
    umVoice,
    umHalfOp,
    umOp,
    umWallOp,
    umAdmin,
    umOwner,
    umInvisible,
    umAway,
    umFake,
    umBot,
    umServerNotices,
    umSSL
};
using TIRCUserModes = TSet<TIRCUserMode, 12>;
enum TIRCChannelMode : int {
    cmKey,
    cmInviteOnly,
    cmModerated,
    cmNoOutside,
    cmRegisteredOnly,
    cmSecret,
    cmTopicProtection
};
using TIRCChannelModes = TSet<TIRCChannelMode, 7>;

// The CTCP delimiter.
inline constexpr char cCTCPChar = '\x01';

class TkvIRCClient;
class TkvIRCConnection;
class TIRCReceiver;

namespace kvIRC {

// The longest line read from a server; a longer one closes the connection.
inline constexpr size_t MaxLineSize = 8192;

// Text with its CR, LF and NUL characters turned into blanks.
std::string OneLine(std::string_view Text);
// The line as the log shows it: the password of PASS and NICKSERV IDENTIFY
// lines replaced by "****".
std::string MaskSecret(std::string_view Line);
// The nick without its leading "+", "%", "@", "&", "~" characters, which give
// Modes (voice, half-op, op, admin, owner).
std::string SplitNickPrefix(std::string_view Nick, TIRCUserModes& Modes);
// Mode texts: "+" adds and "-" removes the letters that follow (adding at the
// start); unknown letters are skipped. User letters o s v w i a h Z; member
// letters a h o q v; channel letters k I m n R s t.
TIRCUserModes ReadUserModes(std::string_view Text, TIRCUserModes Start = {});
TIRCUserModes ReadMemberModes(std::string_view Text, TIRCUserModes Start = {});
TIRCChannelModes ReadChannelModes(std::string_view Text, TIRCChannelModes Start = {});

} // namespace kvIRC

struct TIRCReceived {
    TDateTime Time;
    std::string Channel;
    std::string Target;
    std::string User;
    std::string Msg;
};

struct TIRC_CTCP {
    bool IsCTCP = false;
    std::string Command;
    std::string Message; // the text after the command word
    std::string Text;    // the text after a ":"
    std::vector<std::string> Params;

    void AddParam(std::string Value) { Params.push_back(std::move(Value)); }
    // The first parameter, removed; empty when there is none.
    std::string PullParam();
};

// One line read from the server.
class TIRCCommand : public TObject {
public:
    std::string ClassName() const override { return "TIRCCommand"; }

    std::string Name;    // the command word or the numeric as text
    Integer Code = 0;    // the numeric's value, 0 for words
    std::string Source;  // the prefix without ":"
    std::string Sender;  // the prefix up to "!"
    std::string Address; // the prefix after "!"
    std::string Time;    // the tag block without "@"
    std::string Raw;
    std::vector<std::string> Params; // the trailing text last
    std::string Text;                // the trailing text
    TIRC_CTCP CTCP;
    TIRCReceived Received;
    bool Queue = true; // the receiver's Receive step runs on the main thread

    void AddParam(std::string Value) { Params.push_back(std::move(Value)); }
    std::string PullParam();
};

class TIRCQueueCommand : public TIRCCommand {
public:
    std::string ClassName() const override { return "TIRCQueueCommand"; }
    TIRCReceiver* Receiver = nullptr;
};

// Turns the lines it accepts into session updates and events: DoExecute on
// the connection thread, Receive on the main thread (or at once, when the
// command's Queue is cleared).
class TIRCReceiver : public TkvNamedObject {
public:
    explicit TIRCReceiver(TkvIRCClient* AClient) : FClient(AClient) {}
    std::string ClassName() const override { return "TIRCReceiver"; }

    TkvIRCClient* Client() const { return FClient; }
    std::string SubName;
    bool CTCP = false;
    std::vector<Integer> Codes;

    // By name, CTCP sub-name and flag when the receiver has a name; else (or
    // when that fails) by a positive numeric among Codes; else DoAccept.
    bool Accept(std::string_view AName, std::string_view ASubName, bool ACTCP) const;

    virtual void Receive(TIRCQueueCommand& /*Command*/) {}
    virtual void DoExecute(TIRCQueueCommand& /*Command*/, std::unique_ptr<TIRCQueueCommand>& /*FollowUp*/) {}
    virtual bool DoAccept(std::string_view /*AName*/) const { return false; }

private:
    TkvIRCClient* FClient;
};

// User = Sender; Target = the first parameter; Channel = Target for a channel
// ("#..."), else the sender (a private message is filed under its sender).
class TIRCUserReceiver : public TIRCReceiver {
public:
    using TIRCReceiver::TIRCReceiver;
    std::string ClassName() const override { return "TIRCUserReceiver"; }
    void DoExecute(TIRCQueueCommand& Command, std::unique_ptr<TIRCQueueCommand>& FollowUp) override;
};

// The user fields, then Msg = the next parameter.
class TIRCMsgReceiver : public TIRCUserReceiver {
public:
    using TIRCUserReceiver::TIRCUserReceiver;
    std::string ClassName() const override { return "TIRCMsgReceiver"; }
    void DoExecute(TIRCQueueCommand& Command, std::unique_ptr<TIRCQueueCommand>& FollowUp) override;
};

// The receivers of a client, in registration order (which decides when
// several accept a line).
class TCustomIRCReceivers : public TkvObjectList<TIRCReceiver> {
public:
    explicit TCustomIRCReceivers(TkvIRCClient* AClient) : FClient(AClient) {}
    std::string ClassName() const override { return "TCustomIRCReceivers"; }

    template <typename T> T* Add(const std::string& Name, std::vector<Integer> Codes = {}) {
        return Add<T>(Name, "", false, std::move(Codes));
    }
    template <typename T>
    T* Add(const std::string& Name, const std::string& SubName, bool CTCP, std::vector<Integer> Codes = {}) {
        auto receiver = std::make_unique<T>(FClient);
        receiver->SetName(Name);
        receiver->SubName = SubName;
        receiver->CTCP = CTCP;
        receiver->Codes = std::move(Codes);
        T* added = receiver.get();
        TkvObjectList<TIRCReceiver>::Add(std::move(receiver));
        return added;
    }
    // The first receiver that accepts; nullptr when none does.
    TIRCReceiver* Find(std::string_view Name, std::string_view SubName, bool CTCP) const;

private:
    TkvIRCClient* FClient;
};
using TIRCReceivers = TCustomIRCReceivers;

// A line waiting until the client's progress reaches When.
class TIRCRaw : public TObject {
public:
    TIRCRaw(TIRCProgress AWhen, std::string ARaw) : When(AWhen), Raw(std::move(ARaw)) {}
    std::string ClassName() const override { return "TIRCRaw"; }
    TIRCProgress When;
    std::string Raw;
};
using TIRCQueueRaws = TkvObjectList<TIRCRaw>;

// --- session, channels, users ------------------------------------------------------

struct TIRCWhoIsInfo {
    std::string RealName;
    std::string UserName;
    std::string Host;
    std::string Account;
    std::string Server;
    std::string LastTime;
    std::string Channels;
    std::string Country;
};

// A user of a channel; Name is the nick without prefix characters.
class TIRCUser : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TIRCUser"; }
    std::string Account;
    std::string Address;
    TIRCWhoIsInfo WhoIs;
    TIRCUserModes Mode;
};

// A channel and its users (looked up by nick ignoring case).
class TIRCChannel : public TkvNamedObjectList<TIRCUser> {
public:
    TIRCChannel() : TkvNamedObjectList<TIRCUser>(1024) {}
    std::string ClassName() const override { return "TIRCChannel"; }

    std::string Name;
    bool Adding = false; // a names list is being received
    TIRCUserModes UserModes;

    TIRCUser* Add(const std::string& Nick);
    // The user of the nick (its prefix characters split off), added when
    // missing; with UpdateMode its Mode becomes the prefix's modes.
    TIRCUser* UpdateUser(const std::string& Nick, bool UpdateMode);
    void RemoveUser(const std::string& Nick);
    // Files the user under its new nick.
    void RenameUser(const std::string& OldNick, const std::string& NewNick);
};

class TIRCChannels : public TkvObjectList<TIRCChannel> {
public:
    std::string ClassName() const override { return "TIRCChannels"; }

    TIRCChannel* Find(std::string_view Name) const;
    // Find, or a new channel of that name appended.
    TIRCChannel* Found(const std::string& Name);
    TIRCUser* FindUser(std::string_view Channel, std::string_view Nick) const;
    TIRCUser* UpdateUser(const std::string& Channel, const std::string& Nick, bool UpdateMode);
    void RemoveUser(std::string_view Channel, const std::string& Nick);
};

class TIRCSession {
public:
    TIRCChannels Channels;
    std::string Nick;
    TIRCUserModes UserModes;
    TIRCUserModes AllowedUserModes;
    TIRCChannelModes AllowedChannelModes;
    std::string ServerVersion;
    std::string Server;
    std::string ServerChannel; // the server that sent the welcome

    void Clear();
    void SetNick(const std::string& Value) { Nick = Value; }
};

// --- slash commands ------------------------------------------------------------------

class TIRCUserCommand : public TkvNamedObject {
public:
    explicit TIRCUserCommand(TkvIRCClient* AClient) : FClient(AClient) {}
    std::string ClassName() const override { return "TIRCUserCommand"; }

    TkvIRCClient* Client() const { return FClient; }
    virtual void Send(const std::string& Channel, const std::string& Params) = 0;
    void PrintHelp() {}

private:
    TkvIRCClient* FClient;
};
using TIRCUserCommands = TkvObjectList<TIRCUserCommand>;

// --- the connection thread -------------------------------------------------------------

// The socket stream of the connection: socket errors are handled, so a failed
// connect or a broken connection leaves it disconnected instead of raising.
class TIRCSocketStream : public TkvClientSocket {
public:
    using TkvClientSocket::TkvClientSocket;
    std::string ClassName() const override { return "TIRCSocketStream"; }

protected:
    void DoHandleError(bool& Handled, Integer /*Error*/) override { Handled = true; }
};

class TkvIRCConnection : public TkvClient {
public:
    explicit TkvIRCConnection(TkvIRCClient* AClient);
    ~TkvIRCConnection() override;
    std::string ClassName() const override { return "TkvIRCConnection"; }

    TkvIRCClient* Client() const { return FClient; }
    std::string Host;
    std::string Port;
    std::string BindAddress;
    bool UseSSL = false;
    std::atomic<bool> Active{false};

    bool StreamConnected() const { return FStreamConnected.load(); }
    // Writes the line and "\n" when the stream is connected (on the
    // connection thread); drops it otherwise.
    void SendRaw(const std::string& Line);
    // Makes the connection thread send the queued lines that may go now.
    void Wake();

protected:
    void TerminatedSet() override;
    bool GetConnected() override { return Active.load(); }
    void Process() override;
    void Unprepare() override;
    void DoLog(const std::string& S) override;
    virtual std::unique_ptr<TIRCSocketStream> CreateStream();

private:
    friend class TkvIRCClient;
    bool InitStream();
    void Connecting();
    void SendRaws();
    // The next line within Timeout ms; False when none came (or the stream
    // ended). Wakes in between send the queued lines.
    bool NextLine(std::string& Line, Integer Timeout);
    bool TakeLine(std::string& Line);
    // Takes what the stream has (at least one byte); False when it ended.
    bool ReadSome();
    // Waits up to Timeout ms for bytes or a wake; True when bytes wait.
    bool WaitForInput(Integer Timeout);
    void Execute(std::unique_ptr<TIRCQueueCommand> Command);
    void FreeStream();

    TkvIRCClient* FClient;
    std::unique_ptr<TIRCSocketStream> FStream; // the connection thread's alone
    std::atomic<bool> FStreamConnected{false};
    TEvent FDelayEvent{true, false};
    int FWakeFd = -1;
    bool FInternalConnected = false;
    Integer FTries = 0;
    std::string FPending; // bytes read and not yet split into lines
};

// --- the client --------------------------------------------------------------------

class TkvIRCClient : public TObject {
public:
    TkvIRCClient();
    ~TkvIRCClient() override;
    std::string ClassName() const override { return "TkvIRCClient"; }

    // Settings.
    const std::string& Host() const { return FHost; }
    void SetHost(const std::string& Value) { FHost = Value; }
    // Empty: 6697 with TLS, 6667 without.
    const std::string& Port() const { return FPort; }
    void SetPort(const std::string& Value) { FPort = Value; }
    bool UseSSL() const { return FUseSSL; }
    void SetUseSSL(bool Value) { FUseSSL = Value; }
    const std::string& Bind() const { return FBind; }
    void SetBind(const std::string& Value) { FBind = Value; }
    const std::vector<std::string>& Nicks() const { return FNicks; }
    void SetNicks(const std::vector<std::string>& Value) { FNicks = Value; }
    const std::string& Username() const { return FUsername; }
    void SetUsername(const std::string& Value) { FUsername = Value; }
    const std::string& RealName() const { return FRealName; }
    void SetRealName(const std::string& Value) { FRealName = Value; }
    const std::string& Password() const { return FPassword; }
    void SetPassword(const std::string& Value) { FPassword = Value; }
    TIRCAuthType AuthType() const { return FAuthType; }
    void SetAuthType(TIRCAuthType Value) { FAuthType = Value; }
    Integer ReconnectTime();
    void SetReconnectTime(Integer Value);
    const TStringList& MapChannels() const { return FMapChannels; }
    void SetMapChannels(const TStrings& Value);
    bool UseUserCommands = true;

    TIRCProgress Progress() const { return FProgress.load(); }
    TIRCSession& Session() { return FSession; }
    TIRCReceivers& Receivers() { return FReceivers; }
    TIRCUserCommands& UserCommands() { return FUserCommands; }
    TkvIRCConnection* Connection() const { return FConnection.get(); }
    // The queued lines; use under the connection's lock.
    TIRCQueueRaws& QueueSends() { return FQueueSends; }

    void Open();
    void Close();
    // Sends at once when Progress has reached When, else queues the line;
    // without a connection the line is dropped.
    void SendRaw(const std::string& Line, TIRCProgress When);
    void Log(const std::string& S) { DoLog(S); }
    bool Online() const;
    bool Active() const;
    bool StreamConnected() const;

    // The line parsed and its receiver found; nothing for an empty line.
    // Raises `Wrong place of ":"` for a second prefix.
    std::unique_ptr<TIRCQueueCommand> ParseRaw(const std::string& Line) const;
    // Reports a received (or sent) message to the Do* events.
    virtual void Receive(TIRCMsgType MsgType, TIRCReceived Received);

    // Sending.
    void SendMsg(const std::string& Channel, const std::string& Text);
    void ChannelSend(const std::string& Channel, const std::string& Text) { SendMsg(Channel, Text); }
    void Notice(const std::string& Channel, const std::string& Text);
    void Join(const std::string& Channel, const std::string& Password = "");
    void Kick(const std::string& Channel, const std::string& Nick);
    void OpUser(const std::string& Channel, const std::string& Nick);
    void DeopUser(const std::string& Channel, const std::string& Nick);
    void WhoIs(const std::string& Nick);
    void Who(const std::string& Channel);
    void Quit(const std::string& Reason);
    void SetNick(const std::string& Nick);
    void Identify();
    void SetMode(TIRCUserModes Modes);
    void SetTopic(const std::string& Channel, const std::string& Topic);
    void SetChannelMode(TIRCChannelModes /*Modes*/) {}
    void JoinChannels();

    // The channel messages are reported under: the map's value, the server's
    // channel for an empty value, the name itself when it is not mapped.
    std::string MapChannel(const std::string& Name) const;
    static std::string UserModeToString(TIRCUserModes Modes);

protected:
    void Created() override { Init(); }
    // Registers the receivers, the slash commands and the channel map.
    virtual void Init();
    virtual std::unique_ptr<TkvIRCConnection> CreateConnection();

    virtual void DoReceive(TIRCMsgType, const std::string& /*Channel*/, const std::string& /*User*/,
                           const std::string& /*Msg*/) {}
    virtual void DoMsgReceived(const std::string& /*Channel*/, const std::string& /*User*/,
                               const std::string& /*Target*/, const std::string& /*Msg*/) {}
    virtual void DoMsgSent(const std::string& /*User*/, const std::string& /*Msg*/) {}
    virtual void DoNotice(const std::string& /*Channel*/, const std::string& /*User*/, const std::string& /*Target*/,
                          const std::string& /*Msg*/) {}
    virtual void DoUserJoined(const std::string& /*Channel*/, const std::string& /*User*/) {}
    virtual void DoUserLeft(const std::string& /*Channel*/, const std::string& /*User*/) {}
    virtual void DoUserParted(const std::string& /*Channel*/, const std::string& /*User*/) {}
    virtual void DoUserQuit(const std::string& /*User*/) {}
    virtual void DoTopic(const std::string& /*Channel*/, const std::string& /*Topic*/) {}
    virtual void DoLog(const std::string& /*S*/) {}
    virtual void DoConnected() {}
    virtual void DoDisconnected() {}
    virtual void DoClosed() {}
    virtual void DoOpened() {}
    virtual void DoProgressChanged() {}
    virtual void DoUsersChanged(const std::string& /*ChannelName*/, TIRCChannel* /*Channel*/) {}
    virtual void DoUserChanged(const std::string& /*Channel*/, const std::string& /*OldNick*/,
                               const std::string& /*NewNick*/) {}
    virtual void DoWhoIs(const std::string& /*Nick*/) {}
    virtual void DoWho(const std::string& /*ChannelOrNick*/) {}
    virtual void DoMyInfoChanged() {}
    virtual void DoBeforeOpen() {}
    virtual void DoAfterOpen() {}
    virtual void DoAfterClose() {}

private:
    friend class TkvIRCConnection;
    friend class TIRCClientSteps;

    void SetProgress(TIRCProgress Value);
    // The connection's steps, run on the main thread.
    void PostConnecting();
    void PostConnected();
    void PostDisconnected();
    void PostClosed();
    // Ends the connection thread and runs its closing step here.
    void StopConnection();
    bool RunUserCommand(const std::string& Channel, const std::string& Text);

    std::string FHost = "localhost";
    std::string FPort = "6667";
    bool FUseSSL = false;
    std::string FBind;
    std::vector<std::string> FNicks;
    std::string FUsername = "username";
    std::string FRealName = "username";
    std::string FPassword;
    TIRCAuthType FAuthType = authNone;
    Integer FReconnectTime = 5000;
    TStringList FMapChannels;

    std::atomic<TIRCProgress> FProgress{prgClosed};
    TIRCSession FSession;
    std::unique_ptr<TkvIRCConnection> FConnection;
    TIRCReceivers FReceivers{this};
    TIRCQueueRaws FQueueSends;
    TIRCUserCommands FUserCommands;
    size_t FNickIndex = 0;
};
