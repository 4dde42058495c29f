#pragma once

// The engine's spine: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// The core object (Core), the process-wide registries handed out by accessor
// functions, plug-in loading, the installation's and the user's folders, the
// user scale of the screens, the command line and the date formats.
//
// Every registry is made on first use and freed by the unit's finalisation
// (prmEngines::Finalize, run when the library unloads) in one fixed order,
// never by the order of static destruction; an accessor called afterwards
// makes a new object. All of it belongs to the main thread.

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

enum TSoundTypes : int { sndError, sndSent, sndDing };

class TprmSession;
class TprmSessions;
class TWinControl;
// The class of a session: makes one through rtl::New (prmEngines::SessionClass<T>()).
using TprmSessionClass = std::function<std::unique_ptr<TprmSession>()>;

// The core: identity of the running application, its plug-ins, its folders
// and the user scale. Made by prmEngines::Core().
class TFrameheart : public TprmInterfacedObject, public ILanguageRead {
public:
    // Listens to language changes and takes the program's version.
    TFrameheart();
    // Leaves the language listeners, then frees the sessions; plug-ins stay loaded.
    ~TFrameheart() override;
    std::string ClassName() const override { return "TFrameheart"; }

    const std::string& AppGuid() const { return FAppGuid; }
    void SetAppGuid(const std::string& Value) { FAppGuid = Value; }
    Integer AppID() const { return FAppID; }
    void SetAppID(Integer Value) { FAppID = Value; }
    const std::string& AppWorkPath() const { return FAppWorkPath; }
    void SetAppWorkPath(const std::string& Value) { FAppWorkPath = Value; }
    const std::string& LogoName() const { return FLogoName; }
    void SetLogoName(const std::string& Value) { FLogoName = Value; }
    // One line per loaded plug-in: its file name, the loader's handle attached.
    const TStringList& Plugins() const { return *FPlugins; }
    // Percent; 0 and 100 both leave sizes alone.
    Integer Scale() const { return FScale; }
    void SetScale(Integer Value) { FScale = Value; }
    // The running program's "%d.%d.%d.%d".
    const std::string& Version() const { return FVersion; }
    // The direction of the current language, as last told.
    bool IsRightToLeft() const { return FRightToLeft; }

    // The open sessions in the order they were added; the list owns them.
    TprmSessions* Sessions() const { return GetSessions(); }
    TprmSessions* GetSessions() const { return FSessions.get(); }
    // The class CreateSession makes; empty until Init.
    const TprmSessionClass& SessionClass() const { return FSessionClass; }
    void Init(TprmSessionClass vSessionClass) { FSessionClass = std::move(vSessionClass); }
    // Makes a session of vClass, appends it to Sessions and runs it; 1. When
    // making or running it raises, the session is gone and the exception goes on.
    Integer RunSession(const TprmSessionClass& vClass, const std::string& vOptionsSeed = "");
    // A session of SessionClass that logged in and connected with vParams,
    // appended to Sessions; nullptr (the session freed) when there is no
    // class or Login or Connect answers false. An exception frees it too.
    TprmSession* CreateSession(const std::shared_ptr<IMiscParams>& vParams);
    // The same with "Host", "DB", "User" and "Pass".
    TprmSession* CreateSession(const std::string& vDB, const std::string& vUser, const std::string& vPass,
                               const std::string& vHost);

    // Loads the plug-ins of PluginsPath (see the source for the rules).
    void LoadPlugins();
    // The same over another folder; the log names that folder.
    void LoadPlugins(const std::string& vFolder);
    // Frees every loaded plug-in, in list order; nothing calls it in a run.
    void UnLoadPlugins();
    // Makes every *.ttf directly in FontsPath usable by this process.
    void LoadFonts();
    void LoadFonts(const std::string& vFolder);

    // Value × Scale / 100 (and back), rounded half away from zero; unchanged
    // when Scale is 0 or 100.
    void ScaleValue(Integer& Value) const;
    void DescaleValue(Integer& Value) const;
    void DescaleValue(Int64& Value) const;
    // Scales the control and everything in it by Scale / 100 (the toolkit's
    // proportional scaling); nothing when Scale is 0 or 100.
    void ScaleControl(TWinControl* vControl) const;

    // The cue "error", "sent" or "ding".
    void PlaySound(TSoundTypes vSound) const;
    // AppPath + "sounds/" + vSound + ".wav", asynchronously and only when no
    // other sound plays; nothing for "" or a missing file.
    void PlaySound(const std::string& vSound) const;

    // Notes the direction and turns the application's layout to it.
    void LanguageChanged(const TprmLanguageInfo& Info) override;

    // Folders, each with a trailing "/" (AppLogo is a file).
    std::string AppPath() const;
    std::string AppPureName() const;
    std::string FontsPath() const;
    std::string PluginsPath() const;
    std::string ReportPath() const;
    std::string ResourcePath() const;
    std::string AppLogo() const;
    std::string RoamingPath() const;
    std::string LoggingPath() const;
    std::string TemplatesPath() const;
    // The roaming folder and the program's pure name; created when missing.
    std::string AppDefaultWorkPath() const;
    // AppWorkPath when set, else AppDefaultWorkPath.
    std::string GetAppWorkPath() const;

private:
    void LoadPlugin(const std::string& vFolder, const std::string& vName, const std::string& vVersion);

    std::string FAppGuid;
    Integer FAppID = 0;
    std::string FAppWorkPath;
    std::string FLogoName;
    std::unique_ptr<TStringList> FPlugins;
    TprmSessionClass FSessionClass;
    std::unique_ptr<TprmSessions> FSessions;
    Integer FScale = 0;
    std::string FVersion;
    bool FRightToLeft = false;
};

// The engine's registries, in the order the unit's finalisation frees them.
enum class TEngineRegistry : int {
    Validator,
    prmCaches,
    OptionManager,
    MenuHolder,
    SeedList,
    Core,
    AppRes,
    ParserClasses,
    RecentItems,
    DefaultSupports,
    Eventer,
    Privileges,
    DateFormats,
    CMDParams,
    SMSSenders,
    Cashdrawers,
    CustomerDisplays,
    Notifications,
    Count
};

namespace prmEngines {

// The registry object of that slot, made by Make when the slot is empty.
// Later units bring their accessors through this, so that their objects are
// freed in the engine's order.
TObject* RegistryObject(TEngineRegistry Slot, const std::function<std::unique_ptr<TObject>()>& Make);
template <std::derived_from<TObject> T> T* RegistryObject(TEngineRegistry Slot) {
    return static_cast<T*>(RegistryObject(Slot, [] { return std::unique_ptr<TObject>(rtl::New<T>()); }));
}
// The object of the slot, nullptr when none was made (or it was freed).
TObject* PeekRegistry(TEngineRegistry Slot);

TFrameheart* Core();
// The command-line arguments 1.., one per line; name look-ups ignore case.
TStringList* CMDParams();
// The date and time formats the choosers offer; a line's kind (1 a date,
// 0 a time) is DateFormatKind.
TStringList* DateFormats();
Integer DateFormatKind(Integer Index);
// Fills the list: the locale's date formats, the fixed ones, the locale's
// time formats, "hh:mm:ss am/pm". Done by the unit's initialisation.
void FillDateFormats(TStringList& List);
// A strftime format ("%d/%m/%Y") in the day/month letters the formats use ("dd/mm/yyyy").
std::string PosixToDateFormat(std::string_view Format);

// Whether the command line carries a connection record (see LoadCMDConnection).
bool IsCMDConnection();
// A copy of the record read from the command line.
TprmConnectionInfo CMDConnectionInfo();
// Reads the record from the command line: "ConnectionString=<Base64>", or,
// so that no password shows in the process list, "ConnectionFile=<path>" (a
// file only its owner, this user, may read or write; deleted once read) or
// "ConnectionFD=<n>" (an inherited descriptor, read to its end and closed).
// Run by the unit's initialisation; a record that cannot be read leaves it empty.
void LoadCMDConnection();

// The deployment's text cipher key file: $XDG_CONFIG_HOME/Velqor/text.key.
std::string TextCipherKeyFile();
// Sets the text cipher key from FileName when that file exists (see
// prmClasses::LoadTextCipherKeyFile); a file that is refused is logged and
// leaves the key in force. Logs one line when the shipped key stays in force,
// since every copy of the program holds it. Run by the unit's initialisation,
// before the connection record, whose password is enciphered.
void LoadTextCipherKey(const std::string& FileName);

// This user's own key for the secrets of his local settings (the passwords of
// the recent connections): $XDG_CONFIG_HOME/Velqor/local.key. Unlike the
// deployment's text cipher key it is never shipped nor shared: it is made
// once, of random digits, owner-only in an owner-only folder.
std::string LocalSecretKeyFile();
// The key of LocalSecretKeyFile, made when the file is missing (two clients
// making it at once agree on one). A file that is refused raises
// EprmException (see prmClasses::ReadCipherKeyFile).
TprmCipherKey LocalSecretKey();

// The unit's finalisation: frees the registries in TEngineRegistry order and
// clears the connection record. Run when the library unloads.
void Finalize();

} // namespace prmEngines
