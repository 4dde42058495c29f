// The client's start-up, the main seed, the main window and the connection dialog.

#include "core/session/vqeMain.h"

#include "core/session/vqeEmbeddedPG.h"
#include "core/users/vqDBCtrls.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesInit.h"
#include "framework/engines/prmEnginesPlugins.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/sql/prmSQL.h"

#include "platform/os/osXdg.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkAppInit.h"
#include "platform/toolkit/tkModalLoops.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// What the running start-up learnt of its outcome: the reason it could not
// start, and whether a main window was opened.
struct TStartUpOutcome {
    std::string Failure;
    bool MainWindowOpened = false;
};

TStartUpOutcome& StartUpOutcome() {
    static TStartUpOutcome outcome;
    return outcome;
}

// A failure of the start-up: logged, shown, and kept for the exit code.
void StartUpFailed(const std::string& vReason) {
    prmClasses::LogErr(vReason);
    prmClasses::MsgBox()->MsgError(vReason);
    if (StartUpOutcome().Failure.empty()) StartUpOutcome().Failure = vReason;
}

// --- stop signals ------------------------------------------------------------------------------

// From the start-up on, a stop signal (SIGTERM, SIGINT, SIGHUP: a shutdown,
// a kill, Ctrl+C, the terminal gone) ends the open dialogs as the user's
// Cancel would, the innermost first (the log-in dialog among them), and then
// closes the main window as the user would, so that the session records its
// log-out and the local cluster is left (and stopped by its last client)
// rather than kept running after the client. When a window stays (a
// screen's question kept it, or its close was refused), a further signal
// ends the client without asking again: every loop ends, and the start-up
// then closes the main window without its questions, so the session still
// logs out and the cluster is still left. The handler only writes to a pipe,
// which the loop reads; a signal that comes while the one before is still
// unread (no loop runs: the client is stuck) takes the signal's own action.
class TStopSignals {
public:
    TStopSignals() {
        if (::pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        WriteEnd() = FPipe[1];
        Unread() = 0;
        StoppedBeforeTheMainWindow() = false;
        EndingTheClient() = false;
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(cSignals); ++i)
            ::sigaction(cSignals[i], &action, &FBefore[i]);
        FNotifier = std::make_unique<QSocketNotifier>(FPipe[0], QSocketNotifier::Read);
        QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { Stop(); });
    }
    ~TStopSignals() {
        if (FPipe[0] < 0) return;
        for (size_t i = 0; i < std::size(cSignals); ++i)
            ::sigaction(cSignals[i], &FBefore[i], nullptr);
        FNotifier.reset();
        WriteEnd() = -1;
        ::close(FPipe[0]);
        ::close(FPipe[1]);
    }
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    // A stop signal came before the main window was open: the start-up closes it rather than run the loop.
    bool StoppedEarly() const { return StoppedBeforeTheMainWindow(); }
    // A further stop signal ended the loops while a window stayed open.
    bool EndedTheClient() const { return EndingTheClient(); }

private:
    static constexpr int cSignals[] = {SIGTERM, SIGINT, SIGHUP};

    static int& WriteEnd() {
        static int end = -1;
        return end;
    }
    static volatile sig_atomic_t& Unread() {
        static volatile sig_atomic_t unread = 0;
        return unread;
    }
    static void OnSignal(int vSignal) {
        const int saved = errno;
        if (Unread() != 0) {
            struct sigaction action = {};
            action.sa_handler = SIG_DFL;
            sigemptyset(&action.sa_mask);
            ::sigaction(vSignal, &action, nullptr);
            ::raise(vSignal);
        }
        Unread() = 1;
        const char byte = 1;
        if (WriteEnd() >= 0) (void)!::write(WriteEnd(), &byte, 1);
        errno = saved;
    }

    void Stop() {
        char bytes[16];
        while (::read(FPipe[0], bytes, sizeof bytes) > 0) {
        }
        Unread() = 0;
        if (!FAsked) {
            FAsked = true;
            prmClasses::LogWriteln("A stop signal ends the open dialogs and closes the main window");
            tkModalLoops::EndAll(CloseMainWindow);
            return;
        }
        prmClasses::LogWriteln("A stop signal ends the client");
        EndingTheClient() = true;
        tkForms::EnsureApplication().Terminate();
    }

    // Once no dialog is open: the main window closes; before there is one,
    // the start-up closes it once it is open rather than run the loop. Once
    // the client is being ended the start-up closes it instead.
    static void CloseMainWindow(bool vDialogsEnded) {
        if (EndingTheClient()) return;
        if (!vDialogsEnded) {
            prmClasses::LogWriteln("A window stays open: a further stop signal ends the client");
            return;
        }
        if (TCustomForm* main = tkForms::EnsureApplication().MainForm()) {
            main->Close();
            return;
        }
        StoppedBeforeTheMainWindow() = true;
    }
    static bool& StoppedBeforeTheMainWindow() {
        static bool stopped = false;
        return stopped;
    }
    static bool& EndingTheClient() {
        static bool ending = false;
        return ending;
    }

    int FPipe[2] = {-1, -1};
    struct sigaction FBefore[std::size(cSignals)] = {};
    std::unique_ptr<QSocketNotifier> FNotifier;
    bool FAsked = false;
};

// The loop was ended while a window refused to close: the main window goes
// now without asking anything (a close would ask its screens again, and
// no loop would wait for the answer), its screens first, and with it its
// session, which records the log-out.
void CloseWithoutAsking(TApplication& vApplication) {
    TCustomForm* main = vApplication.MainForm();
    if (main == nullptr) return;
    if (auto* framework = dynamic_cast<TprmMainForm*>(main)) {
        framework->ForceClose = true;
        framework->CloseForms();
    }
    vApplication.FreeForm(main);
    vApplication.ProcessMessages();
}

// --- the local options -------------------------------------------------------------------------

template <typename T>
void AddOption(const std::string& vGroup, const std::string& vName, const std::string& vCaption,
               const std::string& vDefault) {
    TprmCustomOption::Create<T>(vGroup, vName, vCaption, std::vector<std::string>{"Default"},
                                std::vector<TValue>{TValue::From<std::string>(vDefault)});
}

std::string OptionText(const std::string& vName) {
    TprmCustomOption* option = prmEngines::OptionManager()->GetOption(vName);
    return rtl::SameText(option->Name(), vName) ? option->AsString() : std::string();
}

Integer OptionNumber(const std::string& vName) {
    Integer value = 0;
    return vqeSessions::TextAsInteger(OptionText(vName), value) ? value : 0;
}

} // namespace

void TvqeLocalOptionsGroup::InitGroup() {
    TprmLocalOptionsGroup::InitGroup();
    const std::string group = Name();
    AddOption<TprmUIFontNameOption>(group, "AppFontName", "خط البرنامج", vqeMain::sDefaultFontName);
    AddOption<TprmEditOption>(group, "AppExtraFontSize", "زيادة حجم الخط", "0");
    AddOption<TprmScalesOption>(group, "AppScale", "تكبير الشاشات", "");
    AddOption<TprmCheckOption>(group, "DebugMode", "وضع التتبع", "False");
    (void)TprmCustomOption::Create<TprmInternalOption>(group, vqeMain::sMainWindowOption, "");
    if (!rtl::SameText(prmEngines::OptionManager()->GetOption("SlowNetwork")->Name(), "SlowNetwork"))
        AddOption<TprmCheckOption>(group, "SlowNetwork", "شبكة بطيئة", "False");
    const std::string terminals(TerminalsGroup);
    if (prmEngines::OptionManager()->Groups().Find(terminals) == nullptr)
        prmEngines::OptionManager()->Groups().Add(terminals, "الأجهزة الطرفية", group);
    // The device chooser: an empty item (no device), then the registered devices.
    AddOption<TprmFingerPrintDevicesOption>(terminals, "FPDevice", "جهاز البصمة", "");
}

// --- the main window ---------------------------------------------------------------------------

TvqeMainForm::TvqeMainForm()
    : FMenuBar(std::make_unique<TTBXToolbar>()), FStatusBar(std::make_unique<TPanel>()) {
    SetName("vqeMainForm");
    SetBounds(0, 0, 1024, 640);
    FMenuBar->SetName("MainMenuBar");
    FMenuBar->SetParent(this);
    FMenuBar->SetAlign(alTop);
    SetMainToolbar(FMenuBar.get());
    FStatusBar->SetName("StatusBar");
    FStatusBar->SetParent(this);
    FStatusBar->SetAlign(alBottom);
    FStatusBar->SetBounds(0, 616, 1024, 24);
    FStatusBar->SetBevelOuter(bvLowered);
    FStatusBar->Font().SetColor(clMaroon);
    FStatusBar->SetVisible(false);
    FUserToolbars = std::make_unique<TvqeUserToolbars>(*this, [this] { return VQESession(); });
}

TvqeMainForm::~TvqeMainForm() {
    FUserToolbars.reset();
    FStatusBar.reset();
    SetMainToolbar(nullptr);
}

void TvqeMainForm::DoHide() {
    vqeMain::KeepMainWindowPlace(*this);
    TvqMainForm::DoHide();
}

void TvqeMainForm::DoStartUp() {
    TvqMainForm::DoStartUp();
    if (TvqeSession* session = VQESession(); session != nullptr && session->GetLoginUser() != nullptr) {
        const std::string title = Application() != nullptr ? Application()->Title() : std::string();
        const std::string place = session->DatabaseTitle() + " - " + session->GetLoginUser()->ViewName;
        SetCaption(title.empty() ? place : title + " - " + place);
    }
    // A plug-in that could not be loaded leaves its screens out of the
    // menus: the window says which, beside the log's lines.
    const std::vector<std::string>& failures = prmEngines::PluginFailures();
    if (!failures.empty()) {
        std::string text = prmLangs::_(vqeMain::sPluginsNotLoaded);
        for (size_t i = 0; i < failures.size(); ++i)
            text += (i == 0 ? " " : "; ") + failures[i];
        FStatusBar->SetCaption(text);
        FStatusBar->SetVisible(true);
    }
}

// --- the main seed -----------------------------------------------------------------------------

TvqeMainSeed::TvqeMainSeed() : TSeedItem(vqeMain::sMainSeed) {
    SetOptions({doMain});
    SetSecurityLevel(slNone);
}

void TvqeMainSeed::DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) {
    vResult = false;
    auto* session = dynamic_cast<TprmSession*>(prmClasses::ParamAsObject(vParams->ItemOfName("Session")));
    TSeedItem* connect = prmEngines::SeedList()->Find(vqeMain::sConnectSeed);
    if (connect == nullptr) {
        StartUpFailed(vqeMain::sNoConnectSeed);
        if (TApplication* application = Application()) application->Terminate();
        return;
    }
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Seeds")->SetAsObject(session != nullptr ? session->Capsules() : prmEngines::SeedList());
    params->GetParam("Session")->SetAsObject(session);
    (void)connect->Execute(params);
    // A cancelled log-in leaves no main window.
    if (session == nullptr || !session->Connected()) return;
    TApplication& application = tkForms::EnsureApplication();
    TvqeMainForm* main = TprmForm::CreateAs<TvqeMainForm>();
    application.SetMainForm(main);
    std::shared_ptr<IMiscParams> formParams = prmClasses::MakeParams();
    formParams->GetParam("Session")->SetAsObject(session);
    main->UpdateParams(formParams);
    vqeMain::ShowMainWindow(*main);
    StartUpOutcome().MainWindowOpened = true;
    vqeMain::ScheduleScreenshot(*main);
    vResult = true;
}

// --- start-up ----------------------------------------------------------------------------------

namespace vqeMain {

void ScheduleScreenshot(TControl& vWindow) {
    const char* file = std::getenv(sScreenshotVariable);
    if (file == nullptr || *file == '\0' || vWindow.Widget() == nullptr) return;
    const QPointer<QWidget> widget = vWindow.Widget();
    const QString path = QString::fromStdString(file);
    QTimer::singleShot(ScreenshotDelay, qApp, [widget, path] {
        if (widget.isNull()) return;
        if (widget->grab().save(path, "PNG"))
            prmClasses::LogWriteln("The main window's picture is in \"" + path.toStdString() + "\"");
        else
            prmClasses::LogErr("Cannot write file \"" + path.toStdString() + "\"");
    });
}

void KeepRecentItems() {
    prmEngines::RecentItems()->OnChange = [] {
        try {
            TprmLocalOptionsGroup::SaveRecentItems();
        } catch (const std::exception& error) {
            // The connection that changed the list stands; only its memory is lost.
            prmClasses::LogErr(std::string("Cannot save the recent connections: ") + error.what());
        }
    };
}

TvqeLocalOptionsGroup* LocalOptions() {
    TprmOptionsGroup* found = prmEngines::OptionManager()->Groups().Find(std::string(TprmLocalOptionsGroup::GroupName));
    if (auto* group = dynamic_cast<TvqeLocalOptionsGroup*>(found)) return group;
    if (found != nullptr)
        throw EprmException("Cannot make the client's local options: another \"LocalGroup\" exists already");
    return TprmOptionsGroup::Create<TvqeLocalOptionsGroup>();
}

namespace {

// The text of a file that only this user may read or write; deleted once read.
std::string ReadPrivateFile(const std::string& vPath) {
    struct stat info {};
    if (::lstat(vPath.c_str(), &info) != 0)
        throw EprmException("Cannot open file \"" + vPath + "\": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        throw EprmException("Cannot use file \"" + vPath +
                            "\": it must be a regular file of this user that nobody else may read or write");
    std::ifstream stream(vPath, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    std::error_code error;
    std::filesystem::remove(vPath, error);
    if (error) prmClasses::LogErr("Cannot delete file \"" + vPath + "\": " + error.message());
    return text.str();
}

} // namespace

void LoadCMDConnection() {
    TStringList* params = prmEngines::CMDParams();
    std::string value = params->Values("vqeConnection");
    if (value.empty()) return;
    if (value[0] == '@') {
        value = rtl::Trim(ReadPrivateFile(value.substr(1)));
        // The file is gone once read: a later start of this process must not look for it again.
        params->Delete(params->IndexOfName("vqeConnection"));
    }
    TStringList lines;
    lines.SetText(prmClasses::prmTextDecrypt(value));
    for (int32_t i = 0; i < lines.Count(); ++i)
        if (lines.Strings(i).find('=') != std::string::npos) params->Add(lines.Strings(i));
}

std::string ResourceFolder() {
    return prmEngines::Core()->AppPath() + "resource/";
}

std::string LoadLanguages(const std::string& vFolder) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("RootPath", TValue::From(vFolder));
    // A store that does not read leaves the client in its fallback language
    // rather than keeping it from starting.
    try {
        if (prmLangs::IsLanguagesInitialized()) {
            prmLangs::Langs()->SetProvider("TJsonLangProvider");
            prmLangs::Langs()->SetLangsPath(vFolder);
        } else {
            prmLangs::InitprmLanguages("TJsonLangProvider", params);
        }
    } catch (const std::exception& error) {
        prmClasses::LogErr("Cannot read the languages in \"" + vFolder + std::string(TJsonLangProvider::FileName) +
                           "\": " + error.what());
    }
    TprmLangs* langs = prmLangs::Langs();
    const std::string wanted = OptionText(sLanguageOption);
    TApplication& application = tkForms::EnsureApplication();
    if (langs == nullptr || langs->LangItems().Count() == 0) {
        const bool english = rtl::SameText(wanted, "English") || rtl::SameText(wanted, "en");
        const std::string language = english ? "English" : sFallbackLanguage;
        prmClasses::LogErr("Cannot find the languages in \"" + vFolder + std::string(TJsonLangProvider::FileName) +
                           "\": the client runs in " + language);
        application.SetBiDiMode(english ? bdLeftToRight : bdRightToLeft);
        return language;
    }
    // The listeners (the core among them, which turns the application's
    // direction) hear of the change; the direction is set here as well, for
    // a language made current before this start-up.
    langs->SetLanguage(wanted);
    TprmLanguage* current = langs->Current() != nullptr ? langs->Current() : langs->LangItems().Items(0);
    if (langs->Current() == nullptr) langs->SetCurrent(current);
    application.SetBiDiMode(current->IsRightToLeft() ? bdRightToLeft : bdLeftToRight);
    return current->LangName();
}

namespace {

// The place kept in the option: the normal bounds and the maximised flag;
// false for an empty text or one that does not read.
bool ReadMainWindowPlace(const std::string& vText, QRect& vBounds, bool& vMaximised) {
    std::vector<Integer> numbers;
    std::string rest = vText;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        Integer number = 0;
        if (!vqeSessions::TextAsInteger(rtl::Trim(rest.substr(0, comma)), number)) return false;
        numbers.push_back(number);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
    if (numbers.size() != 5 || numbers[2] < 200 || numbers[3] < 150) return false;
    vBounds = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    vMaximised = numbers[4] != 0;
    return true;
}

} // namespace

void ShowMainWindow(TCustomForm& vMain) {
    QWidget* widget = vMain.Widget();
    if (widget == nullptr) return;
    QRect bounds;
    bool maximised = true;
    if (ReadMainWindowPlace(OptionText(sMainWindowOption), bounds, maximised)) {
        // A screen smaller than the one it was left on still holds all of it.
        if (const QScreen* screen = widget->screen() != nullptr ? widget->screen() : QGuiApplication::primaryScreen()) {
            const QRect desktop = screen->availableGeometry();
            bounds.setWidth(std::min(bounds.width(), desktop.width()));
            bounds.setHeight(std::min(bounds.height(), desktop.height()));
            bounds.moveLeft(std::clamp(bounds.left(), desktop.left(), desktop.right() + 1 - bounds.width()));
            bounds.moveTop(std::clamp(bounds.top(), desktop.top(), desktop.bottom() + 1 - bounds.height()));
        }
        vMain.SetBounds(bounds.left(), bounds.top(), bounds.width(), bounds.height());
    }
    vMain.Show();
    // Maximised once shown, so that placing the window for its show moves it no more.
    if (maximised) widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
}

void KeepMainWindowPlace(TCustomForm& vMain) {
    const QWidget* widget = vMain.Widget();
    if (widget == nullptr) return;
    const bool maximised = widget->isMaximized();
    const QRect bounds = maximised && widget->normalGeometry().isValid() ? widget->normalGeometry() : widget->geometry();
    const std::string place = rtl::Format("%d,%d,%d,%d,%d", {bounds.left(), bounds.top(), bounds.width(),
                                                             bounds.height(), maximised ? 1 : 0});
    TprmCustomOption* option = prmEngines::OptionManager()->GetOption(sMainWindowOption);
    if (!rtl::SameText(option->Name(), sMainWindowOption) || option->Value() == place) return;
    option->SetValue(place);
    try {
        LocalOptions()->Save();
    } catch (const std::exception& error) {
        prmClasses::LogErr(std::string("Cannot save the main window's place: ") + error.what());
    }
}

void PrepareApplication(const TvqeAppInfo& vInfo) {
    TApplication& application = tkForms::EnsureApplication();
    // (1) title and local options, which bring back the recent connections,
    // and the language, whose direction every window made from now on takes
    if (!vInfo.Title.empty()) application.SetTitle(vInfo.Title);
    LocalOptions();
    KeepRecentItems();
    const std::string language =
        LoadLanguages(vInfo.LanguagesFolder.empty() ? ResourceFolder() : vInfo.LanguagesFolder);
    prmClasses::LogWriteln("Language: " + language);
    // (2) font and number separators
    const std::string fontName = OptionText("AppFontName");
    application.Font().SetName(fontName.empty() ? std::string(sDefaultFontName) : fontName);
    if (const Integer extra = OptionNumber("AppExtraFontSize"); extra != 0)
        application.Font().SetSize(application.Font().Size() + extra);
    rtl::FormatSettings().DecimalSeparator = ".";
    rtl::FormatSettings().ThousandSeparator = ",";
    // (3) identity, scale, work folder
    TFrameheart* core = prmEngines::Core();
    core->SetAppGuid(vInfo.AppGuid);
    core->SetAppID(vInfo.AppID);
    core->SetLogoName(vInfo.LogoName);
    core->SetScale(OptionNumber("AppScale"));
    core->SetAppWorkPath(OptionText("WorkPath"));
    // (4) the enciphered connection of the command line
    LoadCMDConnection();
    // (5) the fingerprint device
    if (const std::string device = OptionText("FPDevice"); !device.empty())
        vqClasses::FingerPrintDevices()->SetDeviceName(device);
    // (6) the SQL dialect
    prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
    // (7) the reconnect routine
    vqeSessions::InstallReconnectProc();
    // (8) fonts and plug-ins (whose initialisation registers their agents)
    core->LoadFonts();
    core->LoadPlugins();
}

void InitApp() {
    if (prmEngines::Core()->AppID() == 0) return;
    TSeedListItems* seeds = prmEngines::SeedList();
    if (seeds->Find(sMainSeed) == nullptr) TSeedItem::Create<TvqeMainSeed>(seeds);
    vqeSessions::AgentClasses().InitSeeds(seeds);
    (void)prmEngines::AppRun(prmEngines::SessionClass<TvqeSession>());
}

} // namespace vqeMain

int RunVQE(const TvqeAppInfo& vInfo) {
    // The recent connections are kept in the local options while the client runs.
    struct TLeave {
        ~TLeave() { prmEngines::RecentItems()->OnChange = nullptr; }
    } leave;
    TStartUpOutcome& outcome = StartUpOutcome();
    outcome = TStartUpOutcome();
    // Before the application object: the toolkit then keeps its run-time
    // files in the client's own private folder rather than warning of none.
    try {
        (void)osXdg::ShareRuntimeDir();
    } catch (const std::exception& error) {
        prmClasses::LogErr(error.what());
    }
    // The local cluster, left (and stopped when this client is its last) at the end.
    TvqeEmbeddedPG embedded;
    tkForms::EnsureApplication();
    const TStopSignals stopSignals;
    std::string embeddedFailure;
    try {
        vqeMain::PrepareApplication(vInfo);
        if (vInfo.EmbeddedDatabase && vqeEmbeddedPG::Wanted()) {
            try {
                embedded.Open();
            } catch (const std::exception& error) {
                embeddedFailure = error.what();
                prmClasses::LogErr(embeddedFailure);
                prmClasses::MsgBox()->MsgError(embeddedFailure);
            }
        }
        // (9) the application's initialisation runs the core's step
        tkForms::InitializeApplication();
    } catch (const std::exception& error) {
        StartUpFailed(error.what());
    }
    // (10) the loop, until the main window closes
    TApplication& application = tkForms::EnsureApplication();
    if (outcome.Failure.empty() && application.MainForm() != nullptr) {
        if (stopSignals.StoppedEarly())
            application.MainForm()->Close();
        else if (!application.Terminated())
            application.Run();
        if (stopSignals.EndedTheClient()) CloseWithoutAsking(application);
    }
    // (11) The closed main window is freed once its close event is over and
    // closes its session, which records the log-out in the database: on the
    // local cluster that must happen now, before the cluster is left (and
    // stopped), not when the program's globals go.
    if (embedded.Opened()) application.ProcessMessages();
    // Without its database the client did not start, unless the user went on to another one.
    if (outcome.Failure.empty() && !embeddedFailure.empty() && !outcome.MainWindowOpened)
        outcome.Failure = embeddedFailure;
    if (outcome.Failure.empty()) return 0;
    std::cerr << outcome.Failure << std::endl;
    return 1;
}

// --- the connection dialog ---------------------------------------------------------------------

namespace {

struct TParamField {
    const char* Name;
    const char* Caption;
};

constexpr TParamField cParamFields[] = {
    {"DBName", "قاعدة البيانات"}, {"DBHost", "الخادم"},         {"DBPort", "المنفذ"},
    {"DBUserName", "المستخدم"},   {"DBPassword", "كلمة المرور"},
};

} // namespace

const std::vector<std::string>& TvqeConnectionParamsForm::ParamNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        for (const TParamField& field : cParamFields)
            result.emplace_back(field.Name);
        return result;
    }();
    return names;
}

TvqeConnectionParamsForm::TvqeConnectionParamsForm() {
    SetName("vqeConnectionParamsForm");
    SetCaption("الاتصال بقاعدة البيانات");
    constexpr Integer width = 380;
    SetBounds(0, 0, width, 230);
    // Right to left, the labels stand on the right and the buttons swap sides.
    const bool rightToLeft = Application() != nullptr && Application()->BiDiMode() == bdRightToLeft;
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    const auto place = [&](TControl* Control, Integer Left, Integer Top, Integer Width, Integer Height) {
        Control->SetBounds(rightToLeft ? width - Left - Width : Left, Top, Width, Height);
    };
    Integer top = 12;
    for (const TParamField& field : cParamFields) {
        auto label = std::make_unique<TLabel>();
        label->SetName(std::string(field.Name) + "Label");
        label->SetParent(this);
        label->SetCaption(field.Caption);
        place(label.get(), 12, top + 3, 110, 20);
        auto edit = std::make_unique<TEdit>();
        edit->SetName(std::string(field.Name) + "Edit");
        edit->SetParent(this);
        place(edit.get(), 128, top, 236, 24);
        if (std::string_view(field.Name) == "DBPassword") edit->SetPasswordChar('*');
        FLabels.push_back(std::move(label));
        FEdits.push_back(std::move(edit));
        top += 30;
    }
    FOK = std::make_unique<TButton>();
    FOK->SetName("OKButton");
    FOK->SetParent(this);
    FOK->SetCaption("موافق");
    FOK->SetModalResult(mrOk);
    FOK->SetDefault(true);
    place(FOK.get(), 184, top + 6, 86, 28);
    FCancel = std::make_unique<TButton>();
    FCancel->SetName("CancelButton");
    FCancel->SetParent(this);
    FCancel->SetCaption("إلغاء");
    FCancel->SetModalResult(mrCancel);
    FCancel->SetCancel(true);
    place(FCancel.get(), 278, top + 6, 86, 28);
}

TvqeConnectionParamsForm::~TvqeConnectionParamsForm() = default;

TEdit* TvqeConnectionParamsForm::Edit(const std::string& vName) const {
    const std::vector<std::string>& names = ParamNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == vName) return FEdits[i].get();
    return nullptr;
}

void TvqeConnectionParamsForm::ReadParams(const IMiscParams& vParams) {
    for (const std::string& name : ParamNames())
        Edit(name)->SetText(prmSessions::ParamText(vParams, name));
}

void TvqeConnectionParamsForm::WriteParams(IMiscParams& vParams) const {
    for (const std::string& name : ParamNames())
        vParams.GetParam(name)->SetAsString(Edit(name)->Text());
}

bool DoGetConnectionParams(IMiscParams& vParams) {
    tkForms::EnsureApplication();
    TvqeConnectionParamsForm form;
    form.ReadParams(vParams);
    if (form.ShowModal() != mrOk) return false;
    form.WriteParams(vParams);
    return true;
}

namespace {

// The library's initialisation: the core's step of the application initialisation.
struct TvqeMainRegistrar {
    TvqeMainRegistrar() {
        prmEngines::InitAppProc() = [previous = prmEngines::InitAppProc()] {
            if (previous) previous();
            vqeMain::InitApp();
        };
    }
} mainRegistrar;

} // namespace
