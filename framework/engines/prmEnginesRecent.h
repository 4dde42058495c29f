#pragma once

// Recent connections: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// The database connections the client opened, most recent first, for the
// log-in dialog and the menu that reopens one with a click. The session
// records every connection that did not come from the command line.
//
// The entries hold database passwords. In memory a password is plain (it is
// handed to the connection); in the text form it is written enciphered under
// the user's own key (LocalSecretKey), so that wherever the list is kept no
// password is in the clear, nor readable with the program's shipped key.
// Neither a password nor the list's text is ever logged. Main thread only.

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmVQL.h"

class TprmRecentItem : public TVQLItem {
public:
    TprmRecentItem() = default;
    std::string ClassName() const override { return "TprmRecentItem"; }
    static const TPropTable Table;

    // An entry of those values appended to the process-wide list.
    static TprmRecentItem* Create(const std::string& vData, const std::string& vHost, const std::string& vPort,
                                  const std::string& vUser, const std::string& vPass, const std::string& vLoginUser,
                                  const std::string& vNote, bool vIgnoreVersion, bool vUseSSL, bool vSimpleConn,
                                  bool vDBService);

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    // The database name.
    const std::string& Data() const { return FData; }
    void SetData(const std::string& Value) { FData = Value; }
    // Empty: the local machine.
    const std::string& Host() const { return FHost; }
    void SetHost(const std::string& Value) { FHost = Value; }
    bool IgnoreVersion() const { return FIgnoreVersion; }
    void SetIgnoreVersion(bool Value) { FIgnoreVersion = Value; }
    const std::string& LoginUser() const { return FLoginUser; }
    void SetLoginUser(const std::string& Value) { FLoginUser = Value; }
    // The database password, plain.
    const std::string& Pass() const { return FPass; }
    void SetPass(const std::string& Value) { FPass = Value; }
    // The password as the text form keeps it: enciphered under the user's
    // own key; empty for none, and empty (logged) when that key cannot be had.
    std::string StoredPass() const;
    // Reads a password enciphered under the user's key or the text cipher's,
    // or a plain one that an older text kept. One that no key opens (changed,
    // or from another user) is dropped and logged: the entry stays.
    void SetStoredPass(const std::string& Value);
    const std::string& Port() const { return FPort; }
    void SetPort(const std::string& Value) { FPort = Value; }
    bool SimpleConnection() const { return FSimpleConnection; }
    void SetSimpleConnection(bool Value) { FSimpleConnection = Value; }
    const std::string& User() const { return FUser; }
    void SetUser(const std::string& Value) { FUser = Value; }
    bool UseSSL() const { return FUseSSL; }
    void SetUseSSL(bool Value) { FUseSSL = Value; }
    bool DBService() const { return FDBService; }
    void SetDBService(bool Value) { FDBService = Value; }
    const std::string& Note() const { return FNote; }
    void SetNote(const std::string& Value) { FNote = Value; }

    // A new bag: "DBName", "DBHost", "DBPort", "DBUserName", "DBPassword",
    // "UseSSL", "SimpleConnection" (not DBService, LoginUser, IgnoreVersion).
    std::shared_ptr<IMiscParams> CreateParams() const;
    // "Caption [Data]", or Data when there is no caption.
    std::string DisplayCaption() const;
    // "Data@host:Port", the host "localhost" when empty.
    std::string DisplayName() const;
    // The host is empty, "localhost" or "127.0.0.1".
    bool IsLocal() const;

private:
    std::string FCaption;
    std::string FData;
    std::string FHost;
    bool FIgnoreVersion = false;
    std::string FLoginUser;
    std::string FPass;
    std::string FPort;
    bool FSimpleConnection = false;
    std::string FUser;
    bool FUseSSL = false;
    bool FDBService = false;
    std::string FNote;
};

// The list, newest first.
class TprmRecentItems : public TVQLItems {
public:
    TprmRecentItems() : TVQLItems(true) {}
    std::string ClassName() const override { return "TprmRecentItems"; }

    TprmRecentItem* Items(Integer Index) const { return static_cast<TprmRecentItem*>(GetItem(Index)); }
    // The seed that opens a connection from an entry ("Recent" = its index).
    const std::string& ConnectSeed() const { return FConnectSeed; }
    void SetConnectSeed(const std::string& Value) { FConnectSeed = Value; }

    // The first entry of that database, host and port (letter case ignored)
    // moves to the front and takes the new user, password and log-in user;
    // without one a new entry of all the values goes to the front.
    TprmRecentItem* MakeRecent(const std::string& vData, const std::string& vHost, const std::string& vPort,
                               const std::string& vUser, const std::string& vPass, const std::string& vLoginUser,
                               const std::string& vNote, bool vIgnoreVersion, bool vUseSSL, bool vSimpleConn,
                               bool vDBService);
    // MakeRecent from connection parameters; nothing without "DBName".
    void Recent(const std::shared_ptr<IMiscParams>& vParams);
    // Runs OnChange. MakeRecent calls it; so does whoever changes an entry
    // in place (the connection editor).
    void Changed();
    // Run after each change of the list: the client keeps its local settings
    // in step with it there.
    std::function<void()> OnChange;
    // A TRecentSeed per entry, in list order, under the seed named vParent.
    void RegisterSeeds(const std::string& vParent, TSeedItems* vSeeds);

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;

private:
    std::string FConnectSeed;
};

// The menu entry of one recent connection.
class TRecentSeed : public TSeedItem {
public:
    // Named "_Recent<index>", no icon, the caption the entry's DisplayName,
    // options exactly doStayOnClose and doClone.
    TRecentSeed(const std::string& vParent, Integer vIndex);
    explicit TRecentSeed(std::string vName) : TSeedItem(std::move(vName)) {}
    std::string ClassName() const override { return "TRecentSeed"; }

    Integer ItemIndex() const { return FItemIndex; }
    void Assign(const TSeedItem& Source) override;

protected:
    // Runs the list's ConnectSeed with "Recent" = ItemIndex, then ends the
    // current action silently (EAbort); nothing without a ConnectSeed.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    std::string DoGetIconName() const override { return {}; }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TRecentSeed>(Name()); }

private:
    Integer FItemIndex = 0;
};

namespace prmEngines {

TprmRecentItems* RecentItems();

} // namespace prmEngines
