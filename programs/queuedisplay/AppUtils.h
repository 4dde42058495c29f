#pragma once

// The queue display's application object: its settings (kept as one
// settings value, "AppData" under "Software\Velqor\Turnboard\Options"), its
// connection to the firm database (direct PostgreSQL or through the data
// server), the calls newer than the last one handled, the news for the
// ticker, and one call played and spoken.
//
//   if (App().Connect())
//       for (const auto& call : *App().EnumCalls()) App().Speak(call->Text());
//
// The display starts after the newest call present; on an empty table the
// first calls to arrive are announced. Every value reaches SQL bound. The
// remembered database password is kept enciphered under this user's own
// key (an owner-only file, prmEngines::LocalSecretKey); a profile that
// holds it readable is still read, and the next save protects it.

#include "framework/engines/prmVQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkTypes.h"

#include <memory>
#include <string>
#include <vector>

class TkvcSQLConnection;
class TkvcSQLTransaction;
class TRealTimeMarquee;

class TCallItem : public TObject {
public:
    TCallItem(Integer vID, std::string vName, std::string vText, TDateTime vCreateDate)
        : FName(std::move(vName)), FCreateDate(vCreateDate), FText(std::move(vText)), FID(vID) {}
    std::string ClassName() const override { return "TCallItem"; }
    const std::string& Name() const { return FName; }
    TDateTime CreateDate() const { return FCreateDate; }
    const std::string& Text() const { return FText; }
    Integer ID() const { return FID; }

private:
    std::string FName;
    TDateTime FCreateDate;
    std::string FText;
    Integer FID;
};

class TCallItems : public TkvObjectList<TCallItem> {
public:
    TCallItems() : TkvObjectList<TCallItem>(true) {}
    std::string ClassName() const override { return "TCallItems"; }
    // The highest ID registered; 0 when empty.
    Integer MaxID() const { return FMaxID; }
    TCallItem* RegisterItem(Integer vID, const std::string& vName, const std::string& vText, TDateTime vCreateDate);

private:
    Integer FMaxID = 0;
};

class TApp : public TVQLProfile {
public:
    static const TPropTable Table;

    TApp();
    ~TApp() override;
    std::string ClassName() const override { return "TApp"; }

    // --- settings
    const std::string& PGDBName() const { return FPGDBName; }
    void SetPGDBName(const std::string& v) { FPGDBName = v; }
    // With UseDBServer the data server's host, which may carry its port
    // ("host:979"; 979 without).
    const std::string& PGDBHost() const { return FPGDBHost; }
    void SetPGDBHost(const std::string& v) { FPGDBHost = v; }
    const std::string& PGDBPort() const { return FPGDBPort; }
    void SetPGDBPort(const std::string& v) { FPGDBPort = v; }
    const std::string& PGDBUser() const { return FPGDBUser; }
    void SetPGDBUser(const std::string& v) { FPGDBUser = v; }
    const std::string& PGDBPass() const { return FPGDBPass; }
    void SetPGDBPass(const std::string& v) { FPGDBPass = v; }
    // The password as stored: enciphered; a readable older value is taken as it is.
    std::string StoredPGDBPass() const;
    void SetStoredPGDBPass(const std::string& v);
    const std::string& Logo() const { return FLogo; }
    void SetLogo(const std::string& v) { FLogo = v; }
    const std::string& LogoText() const { return FLogoText; }
    void SetLogoText(const std::string& v) { FLogoText = v; }
    const std::string& NewsFormat() const { return FNewsFormat; }
    void SetNewsFormat(const std::string& v) { FNewsFormat = v; }
    const std::string& ARVoice() const { return FARVoice; }
    void SetARVoice(const std::string& v) { FARVoice = v; }
    const std::string& ENVoice() const { return FENVoice; }
    void SetENVoice(const std::string& v) { FENVoice = v; }
    Integer Monitor() const { return FMonitor; }
    void SetMonitor(Integer v) { FMonitor = v; }
    TColor CallFontColor() const { return FCallFontColor; }
    void SetCallFontColor(TColor v) { FCallFontColor = v; }
    TColor CallColor() const { return FCallColor; }
    void SetCallColor(TColor v) { FCallColor = v; }
    TColor GridFontColor() const { return FGridFontColor; }
    void SetGridFontColor(TColor v) { FGridFontColor = v; }
    TColor GridOddColor() const { return FGridOddColor; }
    void SetGridOddColor(TColor v) { FGridOddColor = v; }
    TColor GridEvenColor() const { return FGridEvenColor; }
    void SetGridEvenColor(TColor v) { FGridEvenColor = v; }
    bool DoubleCall() const { return FDoubleCall; }
    void SetDoubleCall(bool v) { FDoubleCall = v; }
    bool UseRightToLeft() const { return FUseRightToLeft; }
    void SetUseRightToLeft(bool v) { FUseRightToLeft = v; }
    bool UseDBServer() const { return FUseDBServer; }
    void SetUseDBServer(bool v) { FUseDBServer = v; }

    TkvcSQLConnection* DB() const { return FDB.get(); }
    TkvcSQLTransaction* Transaction() const { return FTransaction.get(); }

    // Reads "AppData" (nothing for a missing or unreadable value); an empty
    // port and user read "5432" and "postgres".
    void Load();
    // Writes the settings to "AppData", the key made when missing.
    void Save();
    // Connects with the settings and tags the session as the call terminal;
    // false (logged "unable to connect [db@host:port]") when it fails.
    bool Connect();
    // Registers the calls newer than the last handled, in id order.
    void EnumCalls(TCallItems& vItems);
    std::unique_ptr<TCallItems> EnumCalls();
    // Refills the ticker with the active agenda news (kept when there is none).
    void LoadNews(TRealTimeMarquee& vMarquee);
    // The news line of a news text: NewsFormat with each "#" the text, or the text.
    std::string NewsLine(const std::string& vText) const;
    // Chime, then speech (twice with DoubleCall); a one-second pause without speech.
    void Speak(const std::string& vText);

    Integer CallID() const { return FCallID; }

private:
    std::string FPGDBName, FPGDBHost, FPGDBPort = "5432", FPGDBUser = "postgres", FPGDBPass;
    std::string FLogo, FLogoText, FNewsFormat, FARVoice, FENVoice;
    Integer FMonitor = 0;
    TColor FCallFontColor = 0xFFFFFF;
    TColor FCallColor = 0xC08000;
    TColor FGridFontColor = 0xFFFFFF;
    TColor FGridOddColor = 0x8000FF;
    TColor FGridEvenColor = 0x804000;
    bool FDoubleCall = false;
    bool FUseRightToLeft = false;
    bool FUseDBServer = false;

    std::unique_ptr<TkvcSQLConnection> FDB;
    std::unique_ptr<TkvcSQLTransaction> FTransaction;
    Integer FCallID = 0;
    // Whether the starting point was taken (once, at the first poll).
    bool FPositioned = false;
};

// The process's application object, made on first use.
TApp& App();

namespace appUtils {

// The settings key and value of the profile.
inline constexpr const char* sOptionsKey = "\\Software\\Velqor\\Turnboard\\Options";
inline constexpr const char* sAppData = "AppData";

} // namespace appUtils
