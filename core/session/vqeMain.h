#pragma once

// The client's start-up and its main window.
//
// RunVQE is what the client program calls: it sets the application up (local
// options, fonts, number separators, the identity, the connection given on
// the command line, the fingerprint device, the SQL dialect, the reconnect
// routine, fonts and plug-ins), then initialises the application, whose hook
// runs the core's step: the agents' seeds join the seed list and AppRun
// starts the ERP session. The session runs the main seed "Main", which runs
// the log-in seed "Connect" and, once connected, opens TvqeMainForm; the
// message loop runs until that window closes.

#include "core/session/vqeSessions.h"
#include "core/session/vqeUserToolbars.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmLocalOptions.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"
#include "platform/toolkit/tkToolbars.h"

#include <memory>
#include <string>
#include <vector>

// The client's local options: "LocalGroup" with AppFontName ("Rubik Medium"),
// AppExtraFontSize, AppScale, DebugMode, "SlowNetwork" and MainWindowPlace
// (the framework's "LastLanguage", the language the client starts in, is
// chosen among them), and the group
// "TerminalsGroup" with FPDevice, the fingerprint device's name (chosen from the registered devices).
class TvqeLocalOptionsGroup : public TprmLocalOptionsGroup {
public:
    std::string ClassName() const override { return "TvqeLocalOptionsGroup"; }
    static constexpr std::string_view TerminalsGroup = "TerminalsGroup";

protected:
    void InitGroup() override;
};

// The ERP's main window: the main toolbar holds an entry "_<seed>Mnu" per
// active seed of the session. Closing it closes the session (log-out).
class TvqeMainForm : public TvqMainForm {
public:
    TvqeMainForm();
    ~TvqeMainForm() override;
    std::string ClassName() const override { return "TvqeMainForm"; }

    TvqeSession* VQESession() { return dynamic_cast<TvqeSession*>(GetSession()); }
    TTBXToolbar* MenuBar() const { return FMenuBar.get(); }
    // The user's own toolbars, shown by their "View" seeds ("ToolbarClick").
    TvqeUserToolbars* UserToolbars() const { return FUserToolbars.get(); }
    // The status line at the window's foot: shown only while it has something
    // to say (the plug-ins that could not be loaded).
    TPanel* StatusBar() const { return FStatusBar.get(); }

protected:
    void DoStartUp() override;
    // Keeps where and how large the window was (vqeMain::KeepMainWindowPlace).
    void DoHide() override;

private:
    std::unique_ptr<TTBXToolbar> FMenuBar;
    std::unique_ptr<TPanel> FStatusBar;
    std::unique_ptr<TvqeUserToolbars> FUserToolbars;
};

// The core's start seed ("Main", doMain, slNone): runs the seed list's
// "Connect" with "Seeds" (the session's seeds) and "Session"; once the session
// is connected it makes TvqeMainForm the application's main form. Without a
// "Connect" seed it shows sNoConnectSeed and ends the application's loop.
class TvqeMainSeed : public TSeedItem {
public:
    TvqeMainSeed();
    explicit TvqeMainSeed(std::string vName) : TSeedItem(std::move(vName)) {}
    std::string ClassName() const override { return "TvqeMainSeed"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqeMainSeed>(Name()); }
};

// What the client program tells RunVQE about itself.
struct TvqeAppInfo {
    std::string Title;
    std::string AppGuid;
    Integer AppID = 0;
    std::string LogoName;
    // With no connection given and the recent connections empty or led by
    // it, the client's own PostgreSQL cluster is opened before the session
    // runs and left at the end (TvqeEmbeddedPG).
    bool EmbeddedDatabase = false;
    // The folder of the language store's "langs.json"; the program's own
    // "resource/" folder when empty.
    std::string LanguagesFolder = {};
};

namespace vqeMain {

inline constexpr const char* sMainSeed = "Main";
inline constexpr const char* sConnectSeed = "Connect";
inline constexpr const char* sNoConnectSeed = "Cannot start: no log-in seed \"Connect\" is registered";
// The status line's opening words when plug-ins could not be loaded; each
// "<file>: <reason>" follows.
inline constexpr const char* sPluginsNotLoaded = "msgPluginsNotLoaded";
inline constexpr const char* sDefaultFontName = "Rubik Medium";
// The environment variable naming the main window's picture file.
inline constexpr const char* sScreenshotVariable = "KV_SCREENSHOT";
// Milliseconds after the main window is shown before its picture is taken.
inline constexpr int ScreenshotDelay = 1500;
// The local option naming the language the client starts in (a language's
// name or code); empty for the store's default language.
inline constexpr const char* sLanguageOption = "LastLanguage";
// The language a client without a language store runs in: right to left.
inline constexpr const char* sFallbackLanguage = "Arabic";
// The local option keeping the main window's place as the user left it:
// "left,top,width,height,maximised" (its normal bounds, 1 or 0); empty
// before its first close, when the window opens maximised.
inline constexpr const char* sMainWindowOption = "MainWindowPlace";

// The program's "resource/" folder, where the build and the installation
// put the language store beside the schema project.
std::string ResourceFolder();
// The translation store over "langs.json" of vFolder (made, or moved there
// and reloaded), then the language of the local option sLanguageOption
// (found by name or code), else the store's default one, becomes current;
// the application takes its reading direction from that language. A store
// without languages (no file, or one that does not read) is logged and the
// client runs right to left unless the option names English. The current
// language's name.
std::string LoadLanguages(const std::string& vFolder);

// The core's step of the application initialisation (chained into
// prmEngines::InitAppProc by the library's initialisation): nothing while the
// core's AppID is 0; else the main seed and the agents' seeds join the seed
// list (once) and AppRun starts a TvqeSession.
void InitApp();
// Makes the local options group when it is missing (its load brings back the
// recent connections); the group.
TvqeLocalOptionsGroup* LocalOptions();
// From now on each change of the recent connections saves the local options,
// so the list is there at the next start (a failed save is logged).
void KeepRecentItems();
// The command line's "vqeConnection": enciphered "name=value" lines, or
// "@<path>" of a file holding them that only this user may read or write
// (deleted once read, and "vqeConnection" then dropped from the command
// line). The lines are deciphered and appended to the command line; a file
// that is refused raises and is left in place.
void LoadCMDConnection();
// With KV_SCREENSHOT set, writes vWindow's own picture (grab) to that PNG
// file ScreenshotDelay ms later, when the window is still there.
void ScheduleScreenshot(TControl& vWindow);
// Shows vMain where the option sMainWindowOption keeps it: maximised on the
// first start (no place kept, or one that does not read), else at the bounds
// kept (held inside the screen), maximised again when it was left so.
void ShowMainWindow(TCustomForm& vMain);
// Keeps vMain's normal bounds and whether it is maximised in the option
// sMainWindowOption and saves the local options (a failed save is logged).
void KeepMainWindowPlace(TCustomForm& vMain);
// Steps 1 to 8 of the start-up (see the header's comment), without the
// application initialisation and the loop; step 1 also KeepRecentItems and
// LoadLanguages, before any window is made.
void PrepareApplication(const TvqeAppInfo& vInfo);

} // namespace vqeMain

// The whole start-up: the private runtime folder shared with the toolkit
// (osXdg::ShareRuntimeDir), PrepareApplication, the local cluster when the
// program asks for it and no other database is given (a failure is shown and
// the log-in goes on), the application's initialisation (which runs InitApp)
// and, when a main window is open, the message loop until it closes; then,
// on the local cluster, the closed window is freed (its session's log-out)
// and the cluster is left, and the recent connections are no longer saved.
// With KV_SCREENSHOT set in the environment, the main window's own picture is
// written to that file once it has been shown.
//
// The program's exit code: 0 once the main window has closed or the log-in
// was cancelled; 1 when the client could not start: no log-in seed, a step
// of the start-up raised, or the local cluster failed and no main window was
// opened afterwards. The reason is logged, shown and written to stderr.
[[nodiscard]] int RunVQE(const TvqeAppInfo& vInfo);

// A modal dialog over "DBName", "DBHost", "DBPort", "DBUserName" and
// "DBPassword" (masked) of vParams: true on OK, with the edited values
// written back; false on Cancel, vParams unchanged.
bool DoGetConnectionParams(IMiscParams& vParams);

// The dialog itself, for callers that need its edits.
class TvqeConnectionParamsForm : public TCustomForm {
public:
    TvqeConnectionParamsForm();
    ~TvqeConnectionParamsForm() override;
    std::string ClassName() const override { return "TvqeConnectionParamsForm"; }

    static const std::vector<std::string>& ParamNames();
    TEdit* Edit(const std::string& vName) const;
    TButton* OKButton() const { return FOK.get(); }
    TButton* CancelButton() const { return FCancel.get(); }
    void ReadParams(const IMiscParams& vParams);
    void WriteParams(IMiscParams& vParams) const;

private:
    std::vector<std::unique_ptr<TLabel>> FLabels;
    std::vector<std::unique_ptr<TEdit>> FEdits;
    std::unique_ptr<TButton> FOK;
    std::unique_ptr<TButton> FCancel;
};
