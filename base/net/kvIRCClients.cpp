/*
 * Runs an IRC connection on its own thread and keeps what it learns (nick, channels, users, modes)
 * in a session that belongs to the main thread. The connection thread connects, cuts the input
 * into lines, parses each into a command and gives it to the first receiver that accepts it. A
 * receiver works in two steps: DoExecute at once on the connection thread, then Receive, normally
 * queued to the main thread, where it updates the session and fires the client's events. Outgoing
 * lines go through a shared queue guarded by the connection's lock, each with the progress it must
 * wait for, and an eventfd wakes the thread to send them. Closing must stop the thread before its
 * queued state steps are dropped and the session is emptied.
 */
#include "base/net/kvIRCClients.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvOpenSSL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

// --- texts and modes -----------------------------------------------------------------

namespace kvIRC {

// A line break inside a text would end the IRC line early and make the rest a command of its own,
// so CR, LF and NUL become blanks: "hi\nQUIT" gives "hi QUIT". The length stays the same.
std::string OneLine(std::string_view Text) {
    std::string line(Text);
    for (char& c : line)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return line;
}

// Used for the log only; the line sent is unchanged. The prefixes are compared without case
// because a user may type such a line by hand in any case.
std::string MaskSecret(std::string_view Line) {
    // PASS <user>:<password>; NICKSERV IDENTIFY <user> <password>.
    const auto startsWith = [Line](std::string_view Prefix) {
        return Line.size() >= Prefix.size() && rtl::SameText(Line.substr(0, Prefix.size()), Prefix);
    };
    if (startsWith("PASS ")) return "PASS ****";
    // The prefix is 18 characters long, so rest starts at the user name: "NICKSERV IDENTIFY bob
    // pw" is logged as "NICKSERV IDENTIFY bob ****". With a single word after the prefix it can't
    // be told from a password, so that word is masked too.
    if (startsWith("NICKSERV IDENTIFY ")) {
        const std::string_view rest = Line.substr(18);
        const size_t blank = rest.find(' ');
        if (blank == std::string_view::npos) return "NICKSERV IDENTIFY ****";
        return "NICKSERV IDENTIFY " + std::string(rest.substr(0, blank)) + " ****";
    }
    return std::string(Line);
}

// Strips the rank marks in front of a nick and returns the bare name: "@+bob" gives "bob" with
// umOp and umVoice in Modes. Modes is emptied first, so a nick without marks reports no modes. A
// text of marks alone gives an empty name.
std::string SplitNickPrefix(std::string_view Nick, TIRCUserModes& Modes) {
    Modes = {};
    size_t at = 0;
    for (; at < Nick.size(); ++at) {
        // The continue statements belong to the for loop and go on to the next mark; the default
        // case leaves just the switch, and the break after it then ends the loop at the first
        // character of the name.
        switch (Nick[at]) {
        case '+': Modes.Include(umVoice); continue;
        case '%': Modes.Include(umHalfOp); continue;
        case '@': Modes.Include(umOp); continue;
        case '&': Modes.Include(umAdmin); continue;
        case '~': Modes.Include(umOwner); continue;
        default: break;
        }
        break;
    }
    return std::string(Nick.substr(at));
}

namespace {

// Applies a mode text to Start, from left to right. A sign holds until the next one, and letters
// before the first sign are added: "o-v" on a set holding umVoice gives umOp alone. Letters the
// table does not know are skipped, so server-specific modes do no harm to the rest.
template <typename TMode, typename TModes, typename TLetter>
TModes ReadModes(std::string_view Text, TModes Start, TLetter Letter) {
    TModes modes = Start;
    bool adding = true;
    for (char c : Text) {
        if (c == '+') {
            adding = true;
        } else if (c == '-') {
            adding = false;
        } else {
            TMode mode;
            if (!Letter(c, mode)) continue;
            if (adding)
                modes.Include(mode);
            else
                modes.Exclude(mode);
        }
    }
    return modes;
}

// Letters of a user's own modes. They need a table apart from MemberLetter because the same letter
// differs in meaning: 'a' is umAway here and umAdmin for a channel member.
bool UserLetter(char c, TIRCUserMode& Mode) {
    switch (c) {
    case 'o': Mode = umOp; return true;
    case 's': Mode = umServerNotices; return true;
    case 'v': Mode = umVoice; return true;
    case 'w': Mode = umWallOp; return true;
    case 'i': Mode = umInvisible; return true;
    case 'a': Mode = umAway; return true;
    case 'h': Mode = umHalfOp; return true;
    case 'Z': Mode = umSSL; return true;
    default: return false;
    }
}

bool MemberLetter(char c, TIRCUserMode& Mode) {
    switch (c) {
    case 'a': Mode = umAdmin; return true;
    case 'h': Mode = umHalfOp; return true;
    case 'o': Mode = umOp; return true;
    case 'q': Mode = umOwner; return true;
    case 'v': Mode = umVoice; return true;
    default: return false;
    }
}

bool ChannelLetter(char c, TIRCChannelMode& Mode) {
    switch (c) {
    case 'k': Mode = cmKey; return true;
    case 'I': Mode = cmInviteOnly; return true;
    case 'm': Mode = cmModerated; return true;
    case 'n': Mode = cmNoOutside; return true;
    case 'R': Mode = cmRegisteredOnly; return true;
    case 's': Mode = cmSecret; return true;
    case 't': Mode = cmTopicProtection; return true;
    default: return false;
    }
}

} // namespace

TIRCUserModes ReadUserModes(std::string_view Text, TIRCUserModes Start) {
    return ReadModes<TIRCUserMode>(Text, Start, UserLetter);
}

TIRCUserModes ReadMemberModes(std::string_view Text, TIRCUserModes Start) {
    return ReadModes<TIRCUserMode>(Text, Start, MemberLetter);
}

TIRCChannelModes ReadChannelModes(std::string_view Text, TIRCChannelModes Start) {
    return ReadModes<TIRCChannelMode>(Text, Start, ChannelLetter);
}

} // namespace kvIRC

namespace {

// Cuts blanks and control characters off both ends, which also removes the CR left before the LF
// of a network line. A text with nothing else in it becomes empty.
std::string Trimmed(std::string_view S) {
    size_t first = 0;
    size_t last = S.size();
    while (first < last && static_cast<unsigned char>(S[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(S[last - 1]) <= ' ')
        --last;
    return std::string(S.substr(first, last - first));
}

// Takes parameters off the front, so the order of the calls decides which one is meant. A missing
// parameter reads as "", which lets receivers pull without checking the count first.
std::string PullFirst(std::vector<std::string>& Params) {
    if (Params.empty()) return "";
    std::string first = std::move(Params.front());
    Params.erase(Params.begin());
    return first;
}

bool IsChannelName(std::string_view Name) {
    return !Name.empty() && Name[0] == '#';
}

// The text up to the next blank from At on; At moves past it and the blanks.
std::string NextWord(std::string_view Text, size_t& At) {
    // find gives npos when no blank follows, and min turns that into the end of the text. For "abc
    // def" with At 0 the word is "abc" and At becomes 5. At must not be past the end of the text.
    const size_t end = std::min(Text.find(' ', At), Text.size());
    std::string word(Text.substr(At, end - At));
    At = end;
    while (At < Text.size() && Text[At] == ' ')
        ++At;
    return word;
}

} // namespace

std::string TIRC_CTCP::PullParam() {
    return PullFirst(Params);
}

std::string TIRCCommand::PullParam() {
    return PullFirst(Params);
}

// --- receivers -----------------------------------------------------------------------

bool TIRCReceiver::Accept(std::string_view AName, std::string_view ASubName, bool ACTCP) const {
    // A named match needs the CTCP flag to agree as well, so a plain PRIVMSG receiver does not
    // take a CTCP VERSION request. Receivers registered with an empty name skip this test and are
    // found by their codes.
    if (!Name().empty() && rtl::SameText(AName, Name()) && rtl::SameText(ASubName, SubName) && ACTCP == CTCP)
        return true;
    if (!Codes.empty()) {
        // Numeric replies arrive as text: "001" becomes 1 and matches a receiver with code 1. A
        // word such as "JOIN" becomes 0, which the next test refuses.
        const Integer code = rtl::StrToIntDef(AName, 0);
        if (code > 0 && std::find(Codes.begin(), Codes.end(), code) != Codes.end()) return true;
    }
    return DoAccept(AName);
}

// Chooses the channel a message is filed under. "PRIVMSG #dev" from bob gives Channel "#dev"; a
// private message, whose target is the reader's own nick, gives Channel "bob", so a conversation
// is kept under the other person's name.
void TIRCUserReceiver::DoExecute(TIRCQueueCommand& Command, std::unique_ptr<TIRCQueueCommand>& /*FollowUp*/) {
    TIRCReceived& r = Command.Received;
    r.User = Command.Sender;
    r.Target = Command.PullParam();
    r.Channel = IsChannelName(r.Target) ? r.Target : Command.Sender;
}

void TIRCMsgReceiver::DoExecute(TIRCQueueCommand& Command, std::unique_ptr<TIRCQueueCommand>& FollowUp) {
    // The base step has to come first: it pulls the target, which leaves the message text as the
    // next parameter.
    TIRCUserReceiver::DoExecute(Command, FollowUp);
    Command.Received.Msg = Command.PullParam();
}

TIRCReceiver* TCustomIRCReceivers::Find(std::string_view Name, std::string_view SubName, bool CTCP) const {
    // The first receiver that accepts wins, so the order of registration matters where two could
    // take the same command. The result is null when none does, and such a command is dropped in
    // Execute.
    for (TIRCReceiver* receiver : *this)
        if (receiver->Accept(Name, SubName, CTCP)) return receiver;
    return nullptr;
}

// The receivers the client registers. Receive steps run on the main thread,
// where the session lives; DoExecute steps on the connection thread touch only
// their command (and answer the server at once where the protocol needs it).
class TIRCClientSteps {
public:
    static void Report(TIRCReceiver& Receiver, TIRCMsgType Type, TIRCQueueCommand& Command) {
        Receiver.Client()->Receive(Type, Command.Received);
    }
    // Writes to the socket straight away, past the send queue, so it may be called from DoExecute
    // steps only, which run on the thread that owns the socket.
    static void Answer(TIRCReceiver& Receiver, const std::string& Line) {
        Receiver.Client()->Connection()->SendRaw(Line);
    }
    static void Welcome(TkvIRCClient& Client) { Client.SetProgress(prgReady); }
    // The session has no lock; Receive steps may use it because they run on the main thread,
    // DoExecute steps may not.
    static TIRCSession& Session(TIRCReceiver& Receiver) { return Receiver.Client()->FSession; }
    static void NextNick(TkvIRCClient& Client) {
        // A nick refused after registration is just a failed rename and the old nick stays, so the
        // next candidate is tried only while registration is still going on.
        if (Client.Progress() != prgActive) return;
        // FNickIndex is the next nick to try. PostConnected sends the first and sets the index to
        // 1, so with the nicks a and b the first refusal sends b and moves the index to 2.
        if (Client.FNickIndex < Client.FNicks.size())
            Client.SetNick(Client.FNicks[Client.FNickIndex++]);
        else
            Client.Quit("Nick conflict");
    }
    static void MyInfoChanged(TkvIRCClient& Client) { Client.DoMyInfoChanged(); }
    static void UserChanged(TkvIRCClient& Client, const std::string& Channel, const std::string& Old,
                            const std::string& New) {
        Client.DoUserChanged(Channel, Old, New);
    }
    static void UsersChanged(TkvIRCClient& Client, TIRCChannel* Channel) {
        Client.DoUsersChanged(Channel->Name, Channel);
    }
    static void WhoIs(TkvIRCClient& Client, const std::string& Nick) { Client.DoWhoIs(Nick); }
    static void Who(TkvIRCClient& Client, const std::string& Name) { Client.DoWho(Name); }
};

namespace {

using Steps = TIRCClientSteps;

class TPRIVMSG_IRCReceiver : public TIRCMsgReceiver {
public:
    using TIRCMsgReceiver::TIRCMsgReceiver;
    void Receive(TIRCQueueCommand& C) override { Steps::Report(*this, mtMessage, C); }
};

class TVersion_IRCReceiver : public TIRCMsgReceiver {
public:
    using TIRCMsgReceiver::TIRCMsgReceiver;
    // Answers from the connection thread without waiting for the main thread. The reply is a
    // NOTICE to the sender with the text between CTCP marks, as CTCP replies are sent.
    void DoExecute(TIRCQueueCommand& C, std::unique_ptr<TIRCQueueCommand>& F) override {
        TIRCMsgReceiver::DoExecute(C, F);
        Steps::Answer(*this, "NOTICE " + kvIRC::OneLine(C.Received.User) + " :" + cCTCPChar +
                                 "VERSION :kivoIRC version 0.8" + cCTCPChar);
    }
};

class TAction_IRCReceiver : public TIRCMsgReceiver {
public:
    using TIRCMsgReceiver::TIRCMsgReceiver;
    void DoExecute(TIRCQueueCommand& C, std::unique_ptr<TIRCQueueCommand>& F) override {
        TIRCMsgReceiver::DoExecute(C, F);
        // The base step stores the whole text, "ACTION waves"; the part after the CTCP command,
        // "waves", replaces it so that handlers see just the action.
        C.Received.Msg = C.CTCP.Message;
    }
    void Receive(TIRCQueueCommand& C) override { Steps::Report(*this, mtAction, C); }
};

class TDCC_IRCReceiver : public TIRCMsgReceiver {
public:
    using TIRCMsgReceiver::TIRCMsgReceiver;
};

class TNOTICE_IRCReceiver : public TIRCMsgReceiver {
public:
    using TIRCMsgReceiver::TIRCMsgReceiver;
    void Receive(TIRCQueueCommand& C) override { Steps::Report(*this, mtNotice, C); }
};

class TMODE_IRCReceiver : public TIRCReceiver {
public:
    using TIRCReceiver::TIRCReceiver;
    // Pulls the target alone; the mode text and the nick stay in Params for Receive, which
    // continues where this step stopped. Exactly one of Channel and User is set, and Receive tells
    // channel modes from user modes by that.
    void DoExecute(TIRCQueueCommand& C, std::unique_ptr<TIRCQueueCommand>&) override {
        C.Received.Target = C.PullParam();
        if (IsChannelName(C.Received.Target))
            C.Received.Channel = C.Received.Target;
        else
            C.Received.User = C.Sender;
    }
    // Changes apply to the stored sets: "+v" keeps an operator an operator.
    void Receive(TIRCQueueCommand& C) override {
        TIRCSession& session = Steps::Session(*this);
        // These two pulls must keep this order. For "MODE #dev +v bob" they give "+v" and "bob";
        // for "MODE #dev +m" the nick is empty and the change is taken as one of the channel
        // itself.
        const std::string modes = C.PullParam();
        const std::string nick = C.PullParam();
        if (!C.Received.Channel.empty()) {
            TIRCChannel* channel = session.Channels.Found(C.Received.Channel);
            if (!nick.empty()) {
                C.Received.User = nick;
                // A member the session does not know is neither created nor reported here, unlike
                // on JOIN, because there is no stored set to apply the change to.
                if (TIRCUser* user = channel->Find(nick)) {
                    user->Mode = kvIRC::ReadMemberModes(modes, user->Mode);
                    Steps::Report(*this, mtUserMode, C);
                }
            } else {
                channel->UserModes = kvIRC::ReadMemberModes(modes, channel->UserModes);
                Steps::Report(*this, mtChannelInfo, C);
            }
        } else if (rtl::SameText(C.Received.User, session.Nick)) {
            session.UserModes = kvIRC::ReadUserModes(modes, session.UserModes);
            Steps::Report(*this, mtUserMode, C);
        }
    }
};

class TPing_IRCReceiver : public TIRCReceiver {
public:
    using TIRCReceiver::TIRCReceiver;
    void DoExecute(TIRCQueueCommand& C, std::unique_ptr<TIRCQueueCommand>&) override {
        // Without queueing, Execute runs both steps on the connection thread. The answer therefore
        // does not depend on the main thread, and a busy program is not dropped by the server for
        // a late PONG.
        C.Queue = false;
        C.Received.Msg = C.PullParam();
        Steps::Answer(*this, "PONG " + kvIRC::OneLine(C.Received.Msg));
    }
};

class TMOTD_IRCReceiver : public TIRCMsgReceiver {
public:
    using TIRCMsgReceiver::TIRCMsgReceiver;
    void Receive(TIRCQueueCommand& C) override { Steps::Report(*this, mtMOTD, C); }
};

class TTOPIC_RPL_IRCReceiver : public TIRCReceiver {
public:
    using TIRCReceiver::TIRCReceiver;
    void DoExecute(TIRCQueueCommand& C, std::unique_ptr<TIRCQueueCommand>&) override {
        // The topic reply names the reader's own nick before the channel, for example "332 me #dev
        // :text", so there is one more parameter to pull than for a TOPIC command.
        C.Received.User = C.PullParam();
        C.Received.Target = C.PullParam();
        C.Received.Channel = C.Received.Target;
        C.Received.Msg = C.PullParam();
    }
    void Receive(TIRCQueueCommand& C) override { Steps::Report(*this, mtTopic, C); }
};

class TTOPIC_IRCReceiver : public TIRCReceiver {
public:
    using TIRCReceiver::TIRCReceiver;
    void DoExecute(TIRCQueueCommand& C, std::unique_ptr<TIRCQueueCommand>&) override {
        C.Received.User = C.Sender;
        C.Received.Channel = C.PullParam();
        C.Received.Msg = C.PullParam();
        C.Received.Target = C.Received.Channel;
    }
    void Receive(TIRCQueueCommand& C) override { Steps::Report(*this, mtTopic, C); }
};

class TNICK_IRCReceiver : public TIRCReceiver {
public:
    using TIRCReceiver::TIRCReceiver;
    void DoExecute(TIRCQueueCommand& C, std::unique_ptr<TIRCQueueCommand>&) override { C.Received.User = C.Sender; }
    void Receive(TIRCQueueCommand& C) override {
        TIRCSession& session = Steps::Session(*this);
        const std::string newNick = C.PullParam();
        // The own nick is kept in the session, where later tests for "is this me" read it, so it
        // has to follow the server's confirmation and not the request sent by SetNick.
        if (rtl::SameText(C.Received.User, session.Nick)) {
            session.SetNick(newNick);
            Steps::MyInfoChanged(*Client());
            return;
        }
        // Handlers are told before the lists change, so the user can still be found under the old
        // nick while they run.
        Steps::UserChanged(*Client(), "", C.Received.User, newNick);
        for (TIRCChannel* channel : session.Channels)
            channel->RenameUser(C.Received.User, newNick);
    }
};

// Progress reaches ready on the connection thread, so the lines waiting for
// it leave before the next line is read.
class TWELCOME_IRCReceiver : public TIRCReceiver {
public:
    using TIRCReceiver::TIRCReceiver;
    void DoExecute(TIRCQueueCommand& C, std::unique_ptr<TIRCQueueCommand>&) override {
        C.Received.Target = C.PullParam();
        C.Received.User = C.Received.Target;
        C.Received.Msg = C.PullParam();
        Steps::Welcome(*Client());
    }
    void Receive(TIRCQueueCommand& C) override {
        // The sender of the welcome is the server itself. Its name is kept because MapChannel
        // files the messages of mapped services under it.
        Steps::Session(*this).ServerChannel = C.Sender;
        Steps::Report(*this, mtWelcome, C);
    }
};

class TMYINFO_IRCReceiver : public TIRCReceiver {
public:
    using TIRCReceiver::TIRCReceiver;
    void Receive(TIRCQueueCommand& C) override {
        TIRCSession& session = Steps::Session(*this);
        // The reply lists nick, server, version, user modes and channel modes in this order, one
        // pull each. The nick given here is the one the server has accepted and replaces the one
        // assumed in PostConnected.
        session.Nick = C.PullParam();
        session.Server = C.PullParam();
        session.ServerVersion = C.PullParam();
        // The letters come without a sign, so ReadModes adds all it knows, starting from its
        // default set.
        session.AllowedUserModes = kvIRC::ReadUserModes(C.PullParam());
        session.AllowedChannelModes = kvIRC::ReadChannelModes(C.PullParam());
        Steps::MyInfoChanged(*Client());
    }
};

// The user joins the channel entry on the main thread, where the session lives.
class TJOIN_IRCReceiver : public TIRCUserReceiver {
public:
    using TIRCUserReceiver::TIRCUserReceiver;
    void Receive(TIRCQueueCommand& C) override {
        // The modes are not updated because a JOIN carries no rank marks; passing true would clear
        // the modes of a user already listed.
        Steps::Session(*this).Channels.UpdateUser(C.Received.Channel, C.Received.User, false);
        Steps::Report(*this, mtJoin, C);
    }
};

class TPART_IRCReceiver : public TIRCUserReceiver {
public:
    using TIRCUserReceiver::TIRCUserReceiver;
    void Receive(TIRCQueueCommand& C) override {
        // Reported before the removal, so handlers can still look the user up in the channel.
        Steps::Report(*this, mtPart, C);
        Steps::Session(*this).Channels.RemoveUser(C.Received.Channel, C.Received.User);
    }
};

class TQUIT_IRCReceiver : public TIRCReceiver {
public:
    using TIRCReceiver::TIRCReceiver;
    void DoExecute(TIRCQueueCommand& C, std::unique_ptr<TIRCQueueCommand>&) override {
        C.Received.User = C.Sender;
        C.Received.Msg = C.PullParam();
    }
    void Receive(TIRCQueueCommand& C) override { Steps::Report(*this, mtQuit, C); }
};

class TNAMREPLY_IRCReceiver : public TIRCReceiver {
public:
    using TIRCReceiver::TIRCReceiver;
    void Receive(TIRCQueueCommand& C) override {
        TIRCSession& session = Steps::Session(*this);
        // A names list arrives as any number of 353 lines closed by one 366. Here the parameters
        // are read by position, which works because this receiver has no DoExecute that pulls any.
        if (C.Code == 353) {
            if (C.Params.size() < 3) return;
            TIRCChannel* channel = session.Channels.Found(C.Params[2]);
            // Adding marks a list in progress: the first 353 empties the channel to get rid of
            // users who have left, the following ones add to it. 366 resets the mark, so the next
            // list starts afresh.
            if (!channel->Adding) channel->Clear();
            channel->Adding = true;
            // The names are one trailing parameter, for example "@ann +bob cid"; UpdateUser splits
            // off the marks and stores them as modes.
            for (const std::string& name : kvUtils::SplitQuotedWords(C.Params.back(), " "))
                channel->UpdateUser(name, true);
        } else if (C.Code == 366) {
            if (C.Params.size() < 2) return;
            TIRCChannel* channel = session.Channels.Found(C.Params[1]);
            channel->Adding = false;
            Steps::UsersChanged(*Client(), channel);
        }
    }
};

class TWHOISREPLY_IRCReceiver : public TIRCMsgReceiver {
public:
    using TIRCMsgReceiver::TIRCMsgReceiver;
    void Receive(TIRCQueueCommand& C) override {
        if (C.Code == 318) return Steps::WhoIs(*Client(), C.Received.Target);
        if (C.Code != 311 && C.Code != 312 && C.Code != 319) return;
        TIRCUser* user = Steps::Session(*this).Channels.UpdateUser("", C.Received.Target, false);
        if (C.Code == 311) user->WhoIs.RealName = C.Text;
        // Target and message were pulled in DoExecute, so the next parameter is the server name:
        // "312 me bob irc.host :info" gives "irc.host - info".
        if (C.Code == 312) user->WhoIs.Server = C.PullParam() + " - " + C.Text;
        if (C.Code == 319) user->WhoIs.Channels = C.Text;
    }
};

class TWHOREPLY_IRCReceiver : public TIRCMsgReceiver {
public:
    using TIRCMsgReceiver::TIRCMsgReceiver;
    void Receive(TIRCQueueCommand& C) override {
        if (C.Code == 315) return Steps::Who(*Client(), C.Received.Target);
        if (C.Code != 352) return;
        TIRCUser* user = Steps::Session(*this).Channels.UpdateUser("", C.Received.Target, false);
        user->WhoIs.Account = C.PullParam();
        user->WhoIs.Host = C.PullParam();
        user->WhoIs.Server = C.PullParam();
        user->WhoIs.UserName = C.PullParam();
        user->WhoIs.RealName = C.Text;
    }
};

class THELP_IRCReceiver : public TIRCReceiver {
public:
    using TIRCReceiver::TIRCReceiver;
    // 704 is accepted by its registered code; the two replies that follow it in a help text are
    // taken here by name.
    bool DoAccept(std::string_view AName) const override { return AName == "705" || AName == "706"; }
    void Receive(TIRCQueueCommand& C) override {
        TIRCReceived onlyTime;
        onlyTime.Time = C.Received.Time;
        Client()->Receive(mtWelcome, onlyTime);
    }
};

class TErrNicknameInUse_IRCReceiver : public TIRCReceiver {
public:
    using TIRCReceiver::TIRCReceiver;
    void Receive(TIRCQueueCommand&) override { Steps::NextNick(*Client()); }
};

// --- slash commands ------------------------------------------------------------------

// Sends Prefix + what the user typed, as one line, when ready.
class TLine_UserCommand : public TIRCUserCommand {
public:
    using TIRCUserCommand::TIRCUserCommand;
    void Send(const std::string& Channel, const std::string& Params) override {
        // Both texts are made single lines before Line puts them together, so subclasses can join
        // them without further care. The line waits in the queue until the server has welcomed the
        // client.
        Client()->SendRaw(Line(kvIRC::OneLine(Channel), kvIRC::OneLine(Params)), prgReady);
    }

protected:
    // Builds the line from texts already cleaned by Send.
    virtual std::string Line(const std::string& Channel, const std::string& Params) = 0;
};

// What the user typed is the whole line: /Raw and /Msg may send anything.
class TRaw_UserCommand : public TIRCUserCommand {
public:
    using TIRCUserCommand::TIRCUserCommand;
    // prgActive lets such a line leave before the welcome, while the commands built on
    // TLine_UserCommand wait for prgReady.
    void Send(const std::string&, const std::string& Params) override { Client()->SendRaw(Params, prgActive); }
};

// Expression is evaluated inside Line, so it may use Channel and Params by name. Commands that
// take their target from what the user typed leave Channel unused, hence the attribute.
#define KV_IRC_LINE_COMMAND(Class, Expression)                                                                   \
    class Class : public TLine_UserCommand {                                                                   \
    public:                                                                                                    \
        using TLine_UserCommand::TLine_UserCommand;                                                            \
                                                                                                               \
    protected:                                                                                                 \
        std::string Line([[maybe_unused]] const std::string& Channel, const std::string& Params) override {    \
            return Expression;                                                                                 \
        }                                                                                                      \
    };

// "/join #dev key" gives "JOIN #dev key", whatever channel it was typed in. TMe below shows the
// other kind: "/me waves" typed in #dev is sent to #dev as a CTCP ACTION.
KV_IRC_LINE_COMMAND(TJoin_UserCommand, "JOIN " + Params)
KV_IRC_LINE_COMMAND(TPart_UserCommand, "PART " + Channel + " :" + Params)
KV_IRC_LINE_COMMAND(TMode_UserCommand, "MODE " + Channel + " " + Params)
KV_IRC_LINE_COMMAND(TSend_UserCommand, "PRIVMSG " + Params)
KV_IRC_LINE_COMMAND(TTopic_UserCommand, "TOPIC " + Channel + " " + Params)
KV_IRC_LINE_COMMAND(TMe_UserCommand, "PRIVMSG " + Channel + " :" + cCTCPChar + "ACTION " + Params + cCTCPChar)
KV_IRC_LINE_COMMAND(TNotice_UserCommand, "NOTICE " + Channel + " :" + Params)
KV_IRC_LINE_COMMAND(TCNotice_UserCommand, "NOTICE " + Channel + " :" + cCTCPChar + Params + cCTCPChar)
KV_IRC_LINE_COMMAND(TID_UserCommand, "NICKSERV IDENTIFY " + Params)
KV_IRC_LINE_COMMAND(THELP_UserCommand, "HELP " + Params)
KV_IRC_LINE_COMMAND(THistory_UserCommand, "HISTORY " + Channel + " " + Params)

#undef KV_IRC_LINE_COMMAND

template <typename T> void AddUserCommand(TIRCUserCommands& List, TkvIRCClient* Client, const char* Name) {
    // One class may be registered under several names, as Join and j are; each gets an object of
    // its own.
    auto command = std::make_unique<T>(Client);
    command->SetName(Name);
    List.Add(std::move(command));
}

} // namespace

// --- channels ------------------------------------------------------------------------

TIRCUser* TIRCChannel::Add(const std::string& Nick) {
    // Does not look for an entry of the same nick; UpdateUser does that first. The name is set
    // before the user goes in because the list files users by name. The list owns the user, and
    // the returned pointer is good while it stays there.
    auto user = std::make_unique<TIRCUser>();
    user->SetName(Nick);
    TIRCUser* added = user.get();
    TkvNamedObjectList<TIRCUser>::Add(std::move(user));
    return added;
}

// Finds or creates the user under the bare nick. "@bob" and "bob" mean the same entry; the marks
// count only with UpdateMode, which then replaces the whole set, so "bob" with UpdateMode clears
// it.
TIRCUser* TIRCChannel::UpdateUser(const std::string& Nick, bool UpdateMode) {
    TIRCUserModes modes;
    const std::string bare = kvIRC::SplitNickPrefix(Nick, modes);
    TIRCUser* user = Find(bare);
    if (!user) user = Add(bare);
    if (UpdateMode) user->Mode = modes;
    return user;
}

void TIRCChannel::RemoveUser(const std::string& Nick) {
    TIRCUserModes modes;
    if (TIRCUser* user = Find(kvIRC::SplitNickPrefix(Nick, modes))) Remove(user);
}

void TIRCChannel::RenameUser(const std::string& OldNick, const std::string& NewNick) {
    // The nick is looked up as it is, without stripping marks. A channel the user is not in is
    // left alone, which lets the NICK receiver call this on each channel.
    TIRCUser* user = Find(OldNick);
    if (!user) return;
    // Out and in again, so the name index files it under the new nick.
    std::unique_ptr<TIRCUser> moved = Extract(user);
    moved->SetName(NewNick);
    TkvNamedObjectList<TIRCUser>::Add(std::move(moved));
}

TIRCChannel* TIRCChannels::Find(std::string_view Name) const {
    // Channel names are compared without case, so "#Dev" and "#dev" are one entry.
    for (TIRCChannel* channel : *this)
        if (rtl::SameText(channel->Name, Name)) return channel;
    return nullptr;
}

// Creates the channel when it is missing, so the result is not null. Use Find where a lookup must
// not add an entry, since listed channels are joined again after a reconnect.
TIRCChannel* TIRCChannels::Found(const std::string& Name) {
    if (TIRCChannel* channel = Find(Name)) return channel;
    auto channel = std::make_unique<TIRCChannel>();
    channel->Name = Name;
    TIRCChannel* added = channel.get();
    Add(std::move(channel));
    return added;
}

TIRCUser* TIRCChannels::FindUser(std::string_view Channel, std::string_view Nick) const {
    TIRCChannel* channel = Find(Channel);
    return channel ? channel->Find(Nick) : nullptr;
}

TIRCUser* TIRCChannels::UpdateUser(const std::string& Channel, const std::string& Nick, bool UpdateMode) {
    return Found(Channel)->UpdateUser(Nick, UpdateMode);
}

void TIRCChannels::RemoveUser(std::string_view Channel, const std::string& Nick) {
    // Uses Find, not Found, so that removing a user from an unknown channel does not create that
    // channel.
    if (TIRCChannel* channel = Find(Channel)) channel->RemoveUser(Nick);
}

void TIRCSession::Clear() {
    Channels.Clear();
    Nick.clear();
    AllowedUserModes = {};
    AllowedChannelModes = {};
    ServerVersion.clear();
    Server.clear();
}

// --- the connection thread -----------------------------------------------------------

TkvIRCConnection::TkvIRCConnection(TkvIRCClient* AClient)
    : TkvClient(nullptr), FClient(AClient), FWakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Without the event the main thread could not wake the poll in WaitForInput. It is
    // non-blocking, so neither Wake nor the read that resets it can hang.
    if (FWakeFd < 0) rtl::RaiseCannot<EkvException>("create event", "IRC connection");
}

TkvIRCConnection::~TkvIRCConnection() {
    // The thread has to end first: it uses the stream, and stopping it writes to the wake event,
    // so both must still exist until the wait is over.
    TerminateAndWait();
    StopLog();
    FreeStream();
    ::close(FWakeFd);
}

std::unique_ptr<TIRCSocketStream> TkvIRCConnection::CreateStream() {
    TkvsoOptions options{soWaitBeforeRead};
    if (UseSSL) options.Include(soSSL);
    auto stream = std::make_unique<TIRCSocketStream>(Host, Port, options);
    stream->SetBindAddress(BindAddress);
    // A bounded connect, so that Close never waits on an unreachable host.
    stream->SetConnectTimeout(10000);
    // Keeps a single read short, so the thread gets back to its tests of Active and Terminated.
    stream->SetReadTimeout(1000);
    stream->SetEndOfLine("\n");
    return stream;
}

void TkvIRCConnection::FreeStream() {
    FStreamConnected = false;
    FStream.reset();
}

void TkvIRCConnection::Wake() {
    // An eventfd adds up what is written, so several wakes before the thread looks merge into one.
    // Nothing is lost, because SendRaws empties the queue of all lines that are due, not one per
    // wake. The result can be ignored: a write fails for a full counter only when the event is
    // already signalled.
    const uint64_t one = 1;
    (void)!::write(FWakeFd, &one, sizeof one);
}

void TkvIRCConnection::TerminatedSet() {
    // The thread can be asleep in two places: in the delay before a reconnect, ended by this
    // event, or in poll, ended by Wake.
    FDelayEvent.SetEvent();
    Wake();
}

void TkvIRCConnection::DoLog(const std::string& S) {
    FClient->Log(S);
}

void TkvIRCConnection::SendRaw(const std::string& Line) {
    // A line without a connection is dropped here; SendRaws checks the stream before, to keep its
    // line. Must run on the connection thread.
    if (!FStream || !FStream->Connected()) return;
    FStream->WriteUTF8Line(Line);
    Log(">" + kvIRC::MaskSecret(Line));
}

// Sends the queued lines that are due and keeps the others in order. With a JOIN for prgReady in
// front of a NICK for prgActive, at prgActive index moves past the JOIN, the NICK is sent and the
// JOIN stays first.
void TkvIRCConnection::SendRaws() {
    TIRCQueueRaws& queue = FClient->QueueSends();
    Int64 index = 0;
    for (;;) {
        std::unique_ptr<TIRCRaw> item;
        {
            // The lock covers the search and the removal but not the write, so the main thread can
            // go on queueing while the socket is slow. index needs no step after Extract, as the
            // next line moves into its place.
            TLock lock(Lock());
            while (index < queue.Count() && queue[index]->When > FClient->Progress())
                ++index;
            if (index >= queue.Count()) return;
            item = queue.Extract(queue[index]);
        }
        if (!FStream || !FStream->Connected()) {
            // Kept for the next connection.
            TLock lock(Lock());
            queue.Insert(index, std::move(item));
            return;
        }
        SendRaw(item->Raw);
    }
}

void TkvIRCConnection::Connecting() {
    if (FTries <= 0) {
        Log("Connecting " + Host + " ...");
    } else {
        const Integer wait = FClient->ReconnectTime();
        Log("Reconnecting  " + Host + " after " + std::to_string(wait));
        (void)FDelayEvent.WaitFor(static_cast<Cardinal>(std::max<Integer>(wait, 0)));
        if (Terminated()) return;
        Log("Reconnecting " + Host + "...");
    }
    // The state steps are queued with FDelayEvent as their tag and the received commands with the
    // connection itself. StopConnection can so remove the former without touching the latter.
    Queue(&FDelayEvent, [client = FClient] { client->PostConnecting(); });
    if (FStream->Socket()) FStream->FreeSocket();
    FStream->Connect();
    if (FStream->Connected()) {
        FInternalConnected = true;
        FStreamConnected = true;
        // Half a line left from the old connection must not be joined to the first bytes of the
        // new one.
        FPending.clear();
        Log("Connected successed");
        Queue(&FDelayEvent, [client = FClient] { client->PostConnected(); });
    }
    ++FTries;
}

// Makes sure there is a connected stream, creating, connecting or reconnecting as needed, and
// tells whether there is one. It works only while Active, so a closing client does not reconnect.
bool TkvIRCConnection::InitStream() {
    if (!FStream && Active) FStream = CreateStream();
    if (!Terminated()) {
        if (FStream && !FStream->Connected() && Active) {
            try {
                Connecting();
            } catch (const std::exception& E) {
                Log(std::string("Connecting failed:") + E.what());
                // A failed attempt drops the stream; the next call creates a new one from the
                // connection's settings.
                FreeStream();
            }
        }
        // FInternalConnected says that a connection was made and its end not yet posted. Clearing
        // it here keeps later calls from posting the same end again.
        if (FStream && !FStream->Connected() && FInternalConnected) {
            FInternalConnected = false;
            FStreamConnected = false;
            Log("Disconnected");
            Queue(&FDelayEvent, [client = FClient] { client->PostDisconnected(); });
        }
    }
    return FStream && FStream->Connected();
}

// Takes the first whole line from the bytes received. From "PING :x\r\nNOT" it gives "PING :x" and
// leaves "NOT" for later. A blank line is a success with an empty Line.
bool TkvIRCConnection::TakeLine(std::string& Line) {
    const size_t end = FPending.find('\n');
    if (end == std::string::npos) {
        // Bounds the memory a server can make the client hold by sending no line end. The
        // connection is dropped because the start of the next line can't be known.
        if (FPending.size() > kvIRC::MaxLineSize) {
            Log("Line too long");
            FStream->Disconnect();
            FPending.clear();
        }
        return false;
    }
    // The same limit for a line whose end came within the same read, which the test above does not
    // see.
    if (end > kvIRC::MaxLineSize) {
        Log("Line too long");
        FStream->Disconnect();
        FPending.clear();
        return false;
    }
    Line = Trimmed(std::string_view(FPending).substr(0, end));
    FPending.erase(0, end + 1);
    return true;
}

bool TkvIRCConnection::ReadSome() {
    // One byte refills the stream's buffer with what the socket holds; the
    // rest of the buffer is then taken without waiting.
    char first = 0;
    // Anything but one byte means that the peer has closed or that nothing came in time; NextLine
    // then gives up and its caller looks at the connection.
    if (FStream->Read(&first, 1) != 1) return false;
    FPending.push_back(first);
    const Integer buffered = FStream->ReadBufferObject().Count();
    if (buffered > 0) {
        const size_t at = FPending.size();
        // The buffer is grown to the expected size and cut back to what was read; a negative
        // result counts as 0, so the string holds received bytes only.
        FPending.resize(at + static_cast<size_t>(buffered));
        const Integer got = FStream->Read(FPending.data() + at, buffered);
        FPending.resize(at + static_cast<size_t>(std::max<Integer>(got, 0)));
    }
    return true;
}

// True means there is something to read; false means the time is over or the thread was woken, and
// NextLine treats both alike.
bool TkvIRCConnection::WaitForInput(Integer Timeout) {
    // Bytes already taken from the socket into the stream's buffer are invisible to poll, so
    // without this test a line could lie there until the peer sends more.
    if (FStream->ReadBufferObject().Count() > 0 || FStream->WaitToRead(0) == cerSuccess) return true;
    pollfd waits[2] = {{FStream->Socket()->Handle(), POLLIN, 0}, {FWakeFd, POLLIN, 0}};
    if (::poll(waits, 2, Timeout) <= 0) return false;
    if (waits[1].revents & POLLIN) {
        // Reading sets the counter back to zero. Otherwise the event would stay signalled and poll
        // would return at once each time.
        uint64_t count = 0;
        (void)!::read(FWakeFd, &count, sizeof count);
    }
    // A hang-up or an error counts as input, so that the following read meets it and the loss of
    // the connection is noticed.
    return (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool TkvIRCConnection::NextLine(std::string& Line, Integer Timeout) {
    // A fixed end time on the steady clock keeps wakes from stretching the wait: woken after 400
    // of 1000 ms, the thread sends and waits for the remaining 600. Changes of the system time
    // have no effect.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Timeout);
    for (;;) {
        // Comes before the wait because one read may bring several lines; they are handed out one
        // by one without polling.
        if (TakeLine(Line)) return true;
        if (!FStream->Connected() || Terminated() || !Active) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (WaitForInput(static_cast<Integer>(left.count()))) {
            if (!ReadSome()) return false;
        } else {
            SendRaws(); // woken: lines handed over from the main thread
        }
    }
}

// Runs a command and then any follow-up its receiver made, until none is left. A null command, as
// ParseRaw gives for an empty line, does nothing, and a command without a receiver is dropped.
void TkvIRCConnection::Execute(std::unique_ptr<TIRCQueueCommand> Command) {
    while (Command) {
        std::unique_ptr<TIRCQueueCommand> followUp;
        TIRCReceiver* receiver = Command->Receiver;
        if (receiver) {
            receiver->DoExecute(*Command, followUp);
            if (Command->Queue) {
                // Command is empty after this move. The queued procedure must be copyable, which a
                // unique_ptr inside it would prevent, so ownership passes to a shared_ptr that
                // lives until Receive has run.
                std::shared_ptr<TIRCQueueCommand> queued(std::move(Command));
                Queue(this, [queued] { queued->Receiver->Receive(*queued); });
            } else {
                receiver->Receive(*Command);
            }
        }
        Command = std::move(followUp);
    }
}

// One pass of the thread: connect if needed, send what is due, then handle lines until none comes
// within a second. An empty line also ends the pass; the rest of the input stays in FPending for
// the next one.
void TkvIRCConnection::Process() {
    if (!InitStream()) return;
    SendRaws();
    std::string line;
    if (!NextLine(line, 1000)) {
        if (!FStream->Connected()) FStreamConnected = false;
        return;
    }
    while (Active && FStream->Connected() && !Terminated() && !line.empty()) {
        Log("<" + line);
        Execute(FClient->ParseRaw(line));
        // Sends after each command because the command may have raised the progress: after the
        // welcome the waiting JOIN lines go out before the next line is read.
        SendRaws();
        if (!Active || !FStream->Connected() || Terminated() || !NextLine(line, 1000)) break;
    }
    if (!FStream->Connected()) FStreamConnected = false;
}

void TkvIRCConnection::Unprepare() {
    TkvClient::Unprepare();
    // The next start connects without the reconnect delay.
    FTries = 0;
    // Close clears Active before it queues the QUIT, so the loop in Process no longer sends it;
    // this is the last chance before the stream goes.
    if (FStream && FStream->Connected()) SendRaws(); // a closing QUIT
    FreeStream();
}

// --- the client ----------------------------------------------------------------------

TkvIRCClient::TkvIRCClient() = default;

TkvIRCClient::~TkvIRCClient() {
    Close();
    // The connection refers back to this client, so it is destroyed while the client's members
    // still exist.
    FConnection.reset();
    TThread::RemoveQueuedEvents(this);
}

void TkvIRCClient::Init() {
    // The arguments are the command name, the CTCP command and the CTCP flag, or a list of numeric
    // codes. The connection thread searches this list without a lock, so receivers must not be
    // added or removed while a connection runs.
    FReceivers.Add<TPRIVMSG_IRCReceiver>("PRIVMSG");
    FReceivers.Add<TVersion_IRCReceiver>("PRIVMSG", "VERSION", true);
    FReceivers.Add<TAction_IRCReceiver>("PRIVMSG", "ACTION", true);
    FReceivers.Add<TDCC_IRCReceiver>("PRIVMSG", "DCC", true);
    FReceivers.Add<TNOTICE_IRCReceiver>("NOTICE");
    FReceivers.Add<TMODE_IRCReceiver>("MODE");
    FReceivers.Add<TPing_IRCReceiver>("PING");
    FReceivers.Add<TMOTD_IRCReceiver>("MOTD", {372});
    FReceivers.Add<TTOPIC_RPL_IRCReceiver>("", {332});
    FReceivers.Add<TTOPIC_IRCReceiver>("TOPIC");
    FReceivers.Add<TNICK_IRCReceiver>("NICK");
    FReceivers.Add<TWELCOME_IRCReceiver>("WELCOME", {1});
    FReceivers.Add<TMYINFO_IRCReceiver>("MYINFO", {4});
    FReceivers.Add<TJOIN_IRCReceiver>("JOIN");
    FReceivers.Add<TPART_IRCReceiver>("PART");
    FReceivers.Add<TQUIT_IRCReceiver>("QUIT");
    FReceivers.Add<TNAMREPLY_IRCReceiver>("NAMREPLY", {353, 366});
    FReceivers.Add<TWHOISREPLY_IRCReceiver>("WHOISREPLY", {311, 330, 317, 313, 312, 319, 318});
    FReceivers.Add<TWHOREPLY_IRCReceiver>("WHOREPLY", {352, 354, 315});
    FReceivers.Add<THELP_IRCReceiver>("HELPSTART", {704});
    FReceivers.Add<TErrNicknameInUse_IRCReceiver>("ERR_NICKNAMEINUSE", {433});

    AddUserCommand<TRaw_UserCommand>(FUserCommands, this, "Raw");
    AddUserCommand<TRaw_UserCommand>(FUserCommands, this, "Msg");
    AddUserCommand<TJoin_UserCommand>(FUserCommands, this, "Join");
    AddUserCommand<TJoin_UserCommand>(FUserCommands, this, "j");
    AddUserCommand<TPart_UserCommand>(FUserCommands, this, "Part");
    AddUserCommand<TPart_UserCommand>(FUserCommands, this, "Leave");
    AddUserCommand<TMode_UserCommand>(FUserCommands, this, "Mode");
    AddUserCommand<TSend_UserCommand>(FUserCommands, this, "Send");
    AddUserCommand<TTopic_UserCommand>(FUserCommands, this, "Topic");
    AddUserCommand<TTopic_UserCommand>(FUserCommands, this, "t");
    AddUserCommand<TMe_UserCommand>(FUserCommands, this, "Me");
    AddUserCommand<TNotice_UserCommand>(FUserCommands, this, "Notice");
    AddUserCommand<TCNotice_UserCommand>(FUserCommands, this, "CNotice");
    AddUserCommand<TID_UserCommand>(FUserCommands, this, "ID");
    AddUserCommand<THELP_UserCommand>(FUserCommands, this, "HELP");

    FMapChannels.Clear();
    // An empty value sends the messages of this service to the server's own channel; a value after
    // "=" would name another channel.
    FMapChannels.Add("ChanServ=");
    FMapChannels.Add("NickServ=");
    FMapChannels.Add("SaslServ=");
}

Integer TkvIRCClient::ReconnectTime() {
    if (!FConnection) return FReconnectTime;
    // The connection thread reads this value before a reconnect while the main thread may set it,
    // hence the lock. Without a connection there is no second thread and no lock to take.
    TLock lock(FConnection->Lock());
    return FReconnectTime;
}

void TkvIRCClient::SetReconnectTime(Integer Value) {
    if (!FConnection) {
        FReconnectTime = Value;
        return;
    }
    TLock lock(FConnection->Lock());
    FReconnectTime = Value;
}

void TkvIRCClient::SetMapChannels(const TStrings& Value) {
    FMapChannels.Assign(Value);
}

std::unique_ptr<TkvIRCConnection> TkvIRCClient::CreateConnection() {
    auto connection = std::make_unique<TkvIRCConnection>(this);
    connection->Host = FHost;
    // The usual IRC ports when none is set: 6697 with TLS, 6667 without. The settings are copied
    // into the connection, so a change made later counts from the next Open.
    connection->Port = !FPort.empty() ? FPort : FUseSSL ? "6697" : "6667";
    connection->BindAddress = FBind;
    connection->UseSSL = FUseSSL;
    return connection;
}

void TkvIRCClient::Open() {
    DoBeforeOpen();
    FNickIndex = 0;
    // A second Open on a running connection starts nothing, though the events before and after
    // still fire. Progress is closed also after a lost connection, before the next attempt, so
    // Open then replaces the waiting thread with a new one.
    if (Progress() == prgClosed) {
        if (FUseSSL) kvOpenSSL::InitOpenSSL();
        // The old thread must have ended before its object is freed.
        StopConnection();
        FConnection.reset();
        FConnection = CreateConnection();
        FConnection->Active = true;
        FConnection->Start();
    }
    DoAfterOpen();
}

void TkvIRCClient::StopConnection() {
    if (!FConnection) return;
    // The order matters: the thread is stopped and waited for, so it can queue nothing more, then
    // its pending state steps are removed, then the close is run directly. Otherwise a late
    // PostConnected could set an already closed client active again.
    FConnection->Active = false;
    FConnection->TerminateAndWait();
    // The connection's own steps that have not run yet are void now; the
    // close is the last of them.
    TThread::RemoveQueuedEvents(&FConnection->FDelayEvent);
    PostClosed();
}

void TkvIRCClient::Close() {
    if (!FConnection) return;
    FConnection->Active = false;
    // The QUIT is only queued here; the wait in StopConnection gives the thread time to send it in
    // Unprepare.
    if (FConnection->StreamConnected()) Quit("Bye");
    StopConnection();
    FNickIndex = 0;
    DoAfterClose();
}

bool TkvIRCClient::Online() const {
    // Online needs the server's welcome as well; Active just says that the connection has not been
    // told to stop, so it is also true during a reconnect.
    return FConnection && FConnection->Active && FConnection->StreamConnected() && Progress() == prgReady;
}

bool TkvIRCClient::Active() const {
    return FConnection && FConnection->Active;
}

bool TkvIRCClient::StreamConnected() const {
    return FConnection && FConnection->StreamConnected();
}

void TkvIRCClient::SetProgress(TIRCProgress Value) {
    TIRCProgress old;
    if (FConnection) {
        // SendRaw and SendRaws compare the progress under the same lock, so it can't change
        // between their test and what they do to the queue.
        TLock lock(FConnection->Lock());
        old = FProgress.exchange(Value);
    } else {
        old = FProgress.exchange(Value);
    }
    if (old == Value) return;
    // Handlers are to run on the main thread, so a change made by the connection thread, as the
    // welcome is, is queued. Setting the same value again fires nothing.
    if (FConnection && FConnection->ThreadID() == static_cast<TThreadID>(::gettid()))
        FConnection->Queue(FConnection.get(), [this] { DoProgressChanged(); });
    else
        DoProgressChanged();
}

// Sends Line once the progress has reached When. Too early, it waits in the queue, even while
// there is no stream. When it is due, the connection thread writes it itself, and another thread
// queues it and wakes that one.
void TkvIRCClient::SendRaw(const std::string& Line, TIRCProgress When) {
    if (!FConnection) return;
    const bool onConnectionThread = FConnection->ThreadID() == static_cast<TThreadID>(::gettid());
    {
        TLock lock(FConnection->Lock());
        if (Progress() < When) {
            FQueueSends.Add(std::make_unique<TIRCRaw>(When, Line));
            return;
        }
        if (!onConnectionThread) {
            // Sent at once means: by the connection thread, which owns the socket.
            if (!FConnection->StreamConnected()) return;
            // The line has passed its test, so it is queued with the lowest progress and no later
            // change can hold it back. It also keeps its place behind lines queued before.
            FQueueSends.Add(std::make_unique<TIRCRaw>(prgClosed, Line));
        }
    }
    // Both calls are made after the lock is released, so a slow write does not block the other
    // thread.
    if (onConnectionThread)
        FConnection->SendRaw(Line);
    else
        FConnection->Wake();
}

void TkvIRCClient::PostConnecting() {
    SetProgress(prgOpening);
}

void TkvIRCClient::PostConnected() {
    // Must come first: the NICK line below and the nick conflict handling both need prgActive.
    SetProgress(prgActive);
    if (FNicks.empty()) throw EkvException("You should define nicknames list");
    const std::string nick = FNicks[0];
    FNickIndex = 1;
    // The protocol wants PASS before NICK and USER, so these lines must keep their order; the
    // queue preserves it.
    if (!FPassword.empty() && FAuthType == authPASS)
        SendRaw("PASS " + kvIRC::OneLine(FUsername) + ":" + kvIRC::OneLine(FPassword), prgClosed);
    // Assumed until the server confirms it, so that tests against the own nick work during
    // registration.
    FSession.SetNick(nick);
    SendRaw("NICK " + kvIRC::OneLine(nick), prgActive);
    SendRaw("USER " + kvIRC::OneLine(FUsername) + " 0 * :" + kvIRC::OneLine(FRealName), prgClosed);
    if (!FPassword.empty() && FAuthType == authIDENTIFY) Identify();
    // The joins wait in the queue for prgReady, as a server refuses them before registration is
    // complete.
    JoinChannels();
    DoConnected();
}

void TkvIRCClient::PostDisconnected() {
    // The channels stay in the session, unlike in PostClosed, so that PostConnected can join them
    // again after a reconnect.
    SetProgress(prgClosed);
    DoDisconnected();
}

void TkvIRCClient::PostClosed() {
    SetProgress(prgClosed);
    FSession.Nick.clear();
    FSession.AllowedUserModes = {};
    FSession.AllowedChannelModes = {};
    FSession.Channels.Clear();
    DoClosed();
}

// Splits a line into source, command and parameters and finds its receiver. ":bob!b@host PRIVMSG
// #dev :hi all" gives Sender "bob", Address "b@host", Name "PRIVMSG", Code 0 and the parameters
// "#dev" and "hi all". It runs on the connection thread and touches nothing in the session.
std::unique_ptr<TIRCQueueCommand> TkvIRCClient::ParseRaw(const std::string& Line) const {
    if (Line.empty()) return nullptr;
    auto command = std::make_unique<TIRCQueueCommand>();
    command->Received.Time = rtl::Now();
    command->Raw = Line;
    const std::string_view line(Line);
    size_t at = 0;
    bool sourceSeen = false;
    std::string_view rest;
    bool named = false;
    // Reads the optional parts in front of the command, each known by its first character; the
    // first word without such a mark is the command and ends the loop.
    while (at < line.size()) {
        const char c = line[at];
        if (c == '@') {
            ++at;
            command->Time = NextWord(line, at);
        } else if (c == cCTCPChar && at == 0) {
            ++at;
        } else if (c == ':') {
            if (sourceSeen) throw EkvException("Wrong place of \":\"");
            ++at;
            command->Source = NextWord(line, at);
            // A server's source has no "!": substr up to npos then takes the whole name as Sender,
            // and Address stays empty.
            const size_t bang = command->Source.find('!');
            command->Sender = command->Source.substr(0, bang);
            if (bang != std::string::npos) command->Address = command->Source.substr(bang + 1);
            sourceSeen = true;
        } else {
            const size_t end = std::min(line.find(' ', at), line.size());
            command->Name = std::string(line.substr(at, end - at));
            command->Code = rtl::StrToIntDef(command->Name, 0);
            rest = end < line.size() ? line.substr(end + 1) : std::string_view();
            named = true;
            break;
        }
    }
    if (named) {
        size_t i = 0;
        bool trailing = false;
        while (i < rest.size()) {
            if (rest[i] == ' ') {
                ++i;
            } else if (rest[i] == ':') {
                // After " :" the rest is one parameter, blanks included. It is added further down,
                // after the CTCP marks have been removed from it. The trailing flag keeps an empty
                // text as a parameter too.
                command->Text = std::string(rest.substr(i + 1));
                trailing = true;
                break;
            } else {
                const size_t end = std::min(rest.find(' ', i), rest.size());
                command->AddParam(std::string(rest.substr(i, end - i)));
                i = end;
            }
        }
        // For a text "ACTION waves hi" between CTCP marks, Command is "ACTION", Message "waves hi"
        // and Params "waves" and "hi". Text loses its marks, so the last parameter does as well.
        // The closing mark may be absent.
        if (!command->Text.empty() && command->Text[0] == cCTCPChar) {
            TIRC_CTCP& ctcp = command->CTCP;
            ctcp.IsCTCP = true;
            std::string text = command->Text.substr(1);
            if (!text.empty() && text.back() == cCTCPChar) text.pop_back();
            command->Text = text;
            size_t pos = 0;
            ctcp.Command = NextWord(text, pos);
            ctcp.Message = text.substr(pos);
            while (pos < text.size()) {
                // As in the line itself, a colon makes the rest a single parameter.
                if (text[pos] == ':') {
                    ctcp.Text = text.substr(pos + 1);
                    ctcp.AddParam(ctcp.Text);
                    break;
                }
                ctcp.AddParam(NextWord(text, pos));
            }
        }
        if (trailing) command->AddParam(command->Text);
    }
    command->Receiver = FReceivers.Find(command->Name, command->CTCP.Command, command->CTCP.IsCTCP);
    return command;
}

// Turns one received message into events: the general DoReceive first, then the one for its type.
// Received is a copy, so mapping the channel does not change the caller's command. It uses the
// session and so belongs on the main thread.
void TkvIRCClient::Receive(TIRCMsgType MsgType, TIRCReceived Received) {
    Received.Channel = MapChannel(Received.Channel);
    DoReceive(MsgType, Received.Channel, Received.User, Received.Msg);
    switch (MsgType) {
    case mtMessage: DoMsgReceived(Received.Channel, Received.User, Received.Target, Received.Msg); break;
    case mtNotice: DoNotice(Received.Channel, Received.User, Received.Target, Received.Msg); break;
    case mtSend: DoMsgSent(Received.User, Received.Msg); break;
    case mtTopic: DoTopic(Received.Channel, Received.Msg); break;
    case mtUserMode: DoUserChanged(Received.Channel, Received.User, ""); break;
    case mtJoin: DoUserJoined(Received.Channel, Received.User); break;
    case mtLeft: DoUserLeft(Received.Channel, Received.User); break;
    case mtPart:
        DoUserParted(Received.Channel, Received.User);
        // Leaving a channel is reported twice: as what happened (part or quit) and as mtLeft, so a
        // handler that only keeps a user list needs just the latter.
        Receive(mtLeft, Received);
        break;
    case mtQuit: {
        DoUserQuit(Received.User);
        if (rtl::SameText(Received.User, FSession.Nick)) break;
        // The names are copied first because handlers run inside the loop and may change the
        // channel list, which would break an iteration over it.
        std::vector<std::string> names;
        for (TIRCChannel* channel : FSession.Channels)
            names.push_back(channel->Name);
        for (const std::string& name : names) {
            TIRCReceived left = Received;
            left.Channel = name;
            Receive(mtLeft, left);
            // Removed after the report, in the same order as for PART.
            FSession.Channels.RemoveUser(name, Received.User);
        }
        break;
    }
    default: break;
    }
}

std::string TkvIRCClient::MapChannel(const std::string& Name) const {
    // A name that is not in the map stays as it is; a mapped one gives its value, or the server's
    // channel when the value is empty.
    const int32_t index = FMapChannels.IndexOfName(Name);
    if (index < 0) return Name;
    const std::string value = FMapChannels.ValueFromIndex(index);
    return value.empty() ? FSession.ServerChannel : value;
}

std::string TkvIRCClient::UserModeToString(TIRCUserModes Modes) {
    struct Letter {
        TIRCUserMode Mode;
        char Char;
    };
    // The letters match those of UserLetter, and the text follows the order of this table: umAway
    // and umVoice give "va". Modes without an entry here, such as umOwner, add nothing.
    static constexpr Letter letters[] = {{umVoice, 'v'},     {umHalfOp, 'h'}, {umOp, 'o'},
                                         {umWallOp, 'w'},    {umInvisible, 'i'}, {umAway, 'a'},
                                         {umServerNotices, 's'}, {umSSL, 'Z'}};
    std::string text;
    for (const Letter& letter : letters)
        if (Modes.Contains(letter.Mode)) text.push_back(letter.Char);
    return text;
}

// --- sending -----------------------------------------------------------------------------

bool TkvIRCClient::RunUserCommand(const std::string& Channel, const std::string& Text) {
    // False tells SendMsg to send the text as an ordinary message, which is also what happens to a
    // lone "/" or a "/" followed by a blank.
    if (!UseUserCommands || FUserCommands.Count() == 0 || Text.empty() || Text[0] != '/') return false;
    const size_t blank = Text.find(' ');
    // For "/join #dev" blank is 5, so 4 characters from position 1 give "join"; params is then
    // "#dev".
    const std::string name = Text.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
    if (name.empty()) return false;
    const std::string params = blank == std::string::npos ? "" : Text.substr(blank + 1);
    bool matched = false;
    for (TIRCUserCommand* command : FUserCommands) {
        // The search goes on after a match, so all commands registered under the name are run.
        if (!rtl::SameText(command->Name(), name)) continue;
        command->Send(Channel, params);
        matched = true;
    }
    // Unknown commands go to the server in upper case with the current channel: "/kick bob" in
    // #dev becomes "KICK #dev :bob". This lets users reach commands that have no class here.
    if (!matched)
        SendRaw(rtl::UpperCase(kvIRC::OneLine(name)) + " " + kvIRC::OneLine(Channel) + " :" + kvIRC::OneLine(params),
                prgReady);
    return true;
}

void TkvIRCClient::SendMsg(const std::string& Channel, const std::string& Text) {
    if (RunUserCommand(Channel, Text)) return;
    SendRaw("PRIVMSG " + kvIRC::OneLine(Channel) + " :" + kvIRC::OneLine(Text), prgReady);
    // A server does not send a client's own messages back, so the message is reported here for
    // display. This happens at once, even if the line still waits for prgReady.
    TIRCReceived sent;
    sent.Time = rtl::Now();
    sent.Channel = Channel;
    sent.Target = Channel;
    sent.User = FSession.Nick;
    sent.Msg = Text;
    Receive(mtSend, sent);
}

void TkvIRCClient::Notice(const std::string& Channel, const std::string& Text) {
    SendRaw("NOTICE " + kvIRC::OneLine(Channel) + " :" + kvIRC::OneLine(Text), prgReady);
}

void TkvIRCClient::Join(const std::string& Channel, const std::string& Password) {
    SendRaw("JOIN " + kvIRC::OneLine(Channel) + " " + kvIRC::OneLine(Password), prgReady);
}

void TkvIRCClient::Kick(const std::string& Channel, const std::string& Nick) {
    SendRaw("KICK " + kvIRC::OneLine(Channel) + " " + kvIRC::OneLine(Nick), prgReady);
}

void TkvIRCClient::OpUser(const std::string& Channel, const std::string& Nick) {
    SendRaw("MODE " + kvIRC::OneLine(Channel) + " +o " + kvIRC::OneLine(Nick), prgReady);
}

void TkvIRCClient::DeopUser(const std::string& Channel, const std::string& Nick) {
    SendRaw("MODE " + kvIRC::OneLine(Channel) + " -o " + kvIRC::OneLine(Nick), prgReady);
}

void TkvIRCClient::WhoIs(const std::string& Nick) {
    SendRaw("WHOIS " + kvIRC::OneLine(Nick) + " ", prgReady);
}

void TkvIRCClient::Who(const std::string& Channel) {
    SendRaw("WHO " + kvIRC::OneLine(Channel) + " ", prgReady);
}

void TkvIRCClient::Quit(const std::string& Reason) {
    SendRaw("QUIT :" + kvIRC::OneLine(Reason), prgReady);
}

void TkvIRCClient::SetNick(const std::string& Nick) {
    if (Nick.empty()) return;
    // The session's nick is left alone; it changes when the server confirms with a NICK line.
    // prgActive allows this during registration, where NextNick needs it.
    SendRaw("NICK " + kvIRC::OneLine(Nick), prgActive);
}

void TkvIRCClient::Identify() {
    SendRaw("NICKSERV IDENTIFY " + kvIRC::OneLine(FUsername) + " " + kvIRC::OneLine(FPassword), prgActive);
}

void TkvIRCClient::SetMode(TIRCUserModes Modes) {
    const std::string letters = UserModeToString(Modes);
    // A MODE line without letters would ask for the modes instead of setting them.
    if (letters.empty()) return;
    SendRaw("MODE " + kvIRC::OneLine(FSession.Nick) + " " + letters, prgActive);
}

void TkvIRCClient::SetTopic(const std::string& Channel, const std::string& Topic) {
    SendRaw("TOPIC " + kvIRC::OneLine(Channel) + " :" + kvIRC::OneLine(Topic), prgClosed);
}

void TkvIRCClient::JoinChannels() {
    // Works on a copy of the names, so the loop does not depend on the channel list staying the
    // same. After a first connect the list is normally empty; after a lost connection it holds the
    // channels to return to.
    std::vector<std::string> names;
    for (TIRCChannel* channel : FSession.Channels)
        names.push_back(channel->Name);
    for (const std::string& name : names)
        Join(name, "");
}
