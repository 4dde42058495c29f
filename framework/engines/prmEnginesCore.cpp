/*
 * Keeps the engine's shared objects in registry slots, loads plug-ins and fonts, reads the command
 * line and the connection record, and manages date formats and key files. A static registrar at
 * the end drives the start: it makes the unit's globals, loads the text key and the connection
 * record, and chains the start hook. Slots are filled on first request, so the order of use
 * decides the order of creation, and Finalize empties them when the registrar is destroyed.
 * Plug-ins go through version, owner and length checks before the loader runs their code; failures
 * reach both the log and a list.
 */
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesInit.h"
#include "framework/engines/prmEnginesPlugins.h"
#include "platform/toolkit/tkAppInit.h"
#include "platform/os/osTrust.h"
#include "platform/os/osXdg.h"

#include "base/commons/kvUtils.h"
#include "framework/graphics/prmControlsCustom.h"
#include "framework/objects/prmUtils.h"
#include "platform/toolkit/tkForms.h"
#include "framework/params/pmpUtils.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlGuid.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Taken from the enumeration's last member, so a slot added before Count enlarges the array by
// itself.
constexpr size_t RegistryCount = static_cast<size_t>(TEngineRegistry::Count);

// The unit's globals. Made by the unit's initialisation before anything else
// of the unit, so they outlive the finalisation that empties them.
struct TEnginesUnit {
    std::array<std::unique_ptr<TObject>, RegistryCount> Registries;
    TprmConnectionInfo Connection;
};

TEnginesUnit& Unit() {
    static TEnginesUnit unit;
    return unit;
}

std::string WithDelimiter(std::string Path) {
    // "/a" becomes "/a/" and "/a/" stays as it is. An empty path stays empty, because a lone slash
    // would name the root folder.
    if (!Path.empty() && Path.back() != '/') Path += '/';
    return Path;
}

void Log(const std::string& Text) {
    pmpUtils::LogAppMsg(Text);
}

std::vector<std::string>& FailedPlugins() {
    static std::vector<std::string> failures;
    return failures;
}

// A plug-in file that was not loaded: an error line in the log, and a line
// of the list the main window shows.
void PluginFailed(const std::string& vName, const std::string& vLogLine, const std::string& vReason) {
    Log("Error : " + vLogLine);
    FailedPlugins().push_back(vName + ": " + vReason);
}

// --- plug-in checks

using osTrust::FileRefusal;
using osTrust::FolderRefusal;

// Why the loader could not map the library: a file cut short (a copy that did
// not finish) makes the loader touch pages past the file's end, which ends
// the process instead of failing the load. Empty when every loadable segment
// lies inside the file; other checks are the loader's.
std::string ShortFileReason(const std::string& FileName) {
    // Opened at its end, so that the first position read is the file's size.
    std::ifstream file(FileName, std::ios::binary | std::ios::ate);
    if (!file) return std::strerror(errno);
    const auto size = static_cast<uint64_t>(file.tellg());
    Elf64_Ehdr header{};
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return "not an ELF file";
    // The loop below reads 64-bit program headers of exactly this size; a file laid out otherwise
    // is left to the loader's own checks.
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr)) return {};
    for (uint16_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        file.seekg(static_cast<std::streamoff>(header.e_phoff + uint64_t{i} * sizeof segment));
        if (!file.read(reinterpret_cast<char*>(&segment), sizeof segment)) return "file is shorter than its headers";
        // The offset is tested first, so the subtraction cannot go below zero, and no sum is
        // formed that could overflow. With a size of 1000, an offset of 800 and 300 bytes to map,
        // 300 exceeds the 200 left and the file is refused.
        if (segment.p_type == PT_LOAD && (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))
            return "file is shorter than its segments";
    }
    return {};
}

// --- command line

std::vector<std::string> CommandLineArguments() {
    // The system ends each argument with a zero byte, so spaces and empty arguments survive. If
    // the file cannot be opened the list is empty, which both callers allow for.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(file, argument, '\0'))
        arguments.push_back(argument);
    return arguments;
}

// Reads to the end of the data. A read interrupted by a signal is repeated; another error ends the
// loop, and the text gathered so far is returned.
std::string ReadDescriptor(int Descriptor) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(Descriptor, buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, static_cast<size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        break;
    }
    return text;
}

// The record's text from a file that only this user can reach; the file is
// removed once read, since it holds a password.
std::string ReadConnectionFile(const std::string& FileName) {
    // With O_NOFOLLOW the open fails when the name itself is a symbolic link.
    const int descriptor = ::open(FileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) rtl::RaiseCannot<EprmException>("open file", FileName);
    struct stat facts {};
    // The facts come from the open descriptor, not from the name, so the file examined is the one
    // that is read. The mask covers all rights of group and others: mode 0600 passes, while 0640
    // leaves 040 and is refused.
    const bool safe = ::fstat(descriptor, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_uid == ::geteuid() &&
                      (facts.st_mode & 077) == 0;
    if (!safe) {
        ::close(descriptor);
        throw EprmException("Cannot use file \"" + FileName + "\": other users can reach it");
    }
    std::string text = ReadDescriptor(descriptor);
    ::close(descriptor);
    ::unlink(FileName.c_str());
    return text;
}

std::string ReadConnectionDescriptor(const std::string& Value) {
    // Text that is no number becomes -1, which the next test refuses together with 0 to 2, the
    // standard streams.
    const int descriptor = rtl::StrToIntDef(Value, -1);
    if (descriptor < 3) throw EprmException("Cannot use descriptor \"" + Value + "\": not an inherited descriptor");
    std::string text = ReadDescriptor(descriptor);
    ::close(descriptor);
    return text;
}

std::string Trimmed(std::string Text) {
    // Removes trailing white space only, such as the line end of a file written by an editor. The
    // cast is needed because isspace is undefined for negative character values.
    while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.back())))
        Text.pop_back();
    return Text;
}

// --- date formats

void AddFormat(TStringList& List, const std::string& Format, Integer Kind, bool OnlyNew) {
    // An empty format is never added. OnlyNew leaves out a format the list already has; without it
    // the format is added even when it is there.
    if (Format.empty() || (OnlyNew && List.IndexOf(Format) >= 0)) return;
    // The kind travels in the object pointer as a plain number, with no object behind it.
    // DateFormatKind turns it back; nothing may follow or free that pointer.
    List.AddObject(Format, reinterpret_cast<TObject*>(static_cast<uintptr_t>(Kind)));
}

} // namespace

// --- TFrameheart -------------------------------------------------------------------------------

TFrameheart::TFrameheart() : FPlugins(std::make_unique<TStringList>()), FSessions(std::make_unique<TprmSessions>()) {
    // Language changes then arrive in LanguageChanged. The destructor has to take this back, or
    // the manager would be left with a pointer to a destroyed object.
    prmLangs::LangManager()->AddNotify(this);
    FVersion = prmUtils::GetVersionValue(pvlFileVersion, "");
}

TFrameheart::~TFrameheart() {
    prmLangs::LangManager()->RemoveNotify(this);
    FSessions.reset();
}

void TFrameheart::LoadPlugins() {
    LoadPlugins(PluginsPath());
}

// Every *.so directly in the folder, in case-insensitive name order, whose
// version note equals the program's. A file without a version note is no
// plug-in of the program's: it is skipped with a log line. A plug-in built
// for another version, refused (the folder and each file must be owned by
// this user or root and writable by no one else, since a plug-in runs with
// the user's rights), cut short or refused by the loader is logged as an
// error and listed in PluginFailures, which the main window shows.
void TFrameheart::LoadPlugins(const std::string& vFolder) {
    const std::string folder = WithDelimiter(vFolder);
    // The failure list describes the latest run only; those of an earlier folder are dropped here.
    FailedPlugins().clear();
    Log("loading plugins: " + vFolder);
    if (std::error_code error; std::filesystem::is_directory(folder, error)) {
        TStringList names;
        // Sorting is switched on before the names come in, so they load in a fixed order and not
        // in the order the file system lists them.
        names.SetSorted(true);
        names.SetDuplicates(dupAccept);
        prmUtils::EnumFileList(folder, "*.so", &names, false);
        // The folder is judged only when it holds a candidate, so an empty plug-in folder is not
        // reported as a failure.
        const std::string refused = names.Count() > 0 ? FolderRefusal(folder) : std::string();
        if (!refused.empty())
            PluginFailed(vFolder, vFolder + " refused: " + refused, refused);
        else if (names.Count() > 0) {
            const std::string version = prmUtils::GetVersionValue(pvlFileVersion, "");
            for (Integer i = 0; i < names.Count(); ++i)
                LoadPlugin(folder, names[i], version);
        }
    }
    Log("Plugins loaded count = " + std::to_string(FPlugins->Count()));
}

// The order of the checks matters: dlopen runs the library's static initialisers, so whatever can
// rule the file out has to come before it. Each refusal returns, and the caller goes on with the
// next file.
void TFrameheart::LoadPlugin(const std::string& vFolder, const std::string& vName, const std::string& vVersion) {
    const std::string fileName = vFolder + vName;
    const std::string version = prmUtils::GetFileVersion(fileName);
    if (version != vVersion) {
        if (version.empty()) {
            Log("skipped " + fileName + ": it carries no version note");
        } else {
            const std::string reason = "built for version " + version + ", the program is " +
                                       (vVersion.empty() ? std::string("without one") : vVersion);
            PluginFailed(vName, vName + " " + version + " skipped: " + reason, reason);
        }
        return;
    }
    if (const std::string refused = FileRefusal(fileName); !refused.empty()) {
        PluginFailed(vName, vName + " " + version + " refused: " + refused, refused);
        return;
    }
    Log("loading " + fileName + " " + version);
    // The loader reports why in words and sets no error number: the brackets
    // hold its reason.
    if (const std::string reason = ShortFileReason(fileName); !reason.empty()) {
        PluginFailed(vName, vName + " " + version + " fail to load![" + reason + "]", reason);
        return;
    }
    void* handle = nullptr;
    (void)::dlerror(); // no reason left over from an earlier call
    try {
        // RTLD_NOW resolves the library's symbols at once, so a missing function fails the load
        // here and not at its first call. RTLD_LOCAL keeps its symbols from serving libraries
        // loaded later.
        handle = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    } catch (const std::exception& e) {
        // A registrar that raised: what the plug-in registers is not all there.
        PluginFailed(vName, vName + " " + e.what(), e.what());
        return;
    }
    if (handle != nullptr) {
        // The loader's handle is stored in the object pointer only to be carried along. It is no
        // TObject; UnLoadPlugins casts it back for dlclose.
        FPlugins->AddObject(vName, static_cast<TObject*>(handle));
        return;
    }
    // dlerror hands out its text once and then forgets it, so the result is kept and not asked for
    // twice.
    const char* loaderReason = ::dlerror();
    const std::string reason = loaderReason != nullptr ? loaderReason : "unknown reason";
    PluginFailed(vName, vName + " " + version + " fail to load![" + reason + "]", reason);
}

namespace prmEngines {

// The reference is to the live list, which the next LoadPlugins clears and fills again.
const std::vector<std::string>& PluginFailures() {
    return FailedPlugins();
}

} // namespace prmEngines

void TFrameheart::UnLoadPlugins() {
    // dlclose may unmap the code, so objects and callbacks that come from a plug-in must be gone
    // before this. Clearing the list afterwards keeps a second call from closing a handle twice.
    for (Integer i = 0; i < FPlugins->Count(); ++i) {
        ::dlclose(static_cast<void*>(FPlugins->Objects(i)));
        Log(FPlugins->Strings(i) + " Free");
    }
    FPlugins->Clear();
}

void TFrameheart::LoadFonts() {
    LoadFonts(FontsPath());
}

void TFrameheart::LoadFonts(const std::string& vFolder) {
    TStringList files;
    // The names found here are used as paths as they stand, whereas LoadPlugins passes false and
    // joins the folder itself.
    prmUtils::EnumFileList(WithDelimiter(vFolder), "*.ttf", &files, true);
    if (files.Count() == 0) return;
    // Fonts added to the current configuration are known to this process only; nothing is
    // installed for the user.
    FcConfig* config = ::FcConfigGetCurrent();
    for (Integer i = 0; i < files.Count(); ++i) {
        const std::string file = files[i];
        // A file fontconfig cannot read is left out, as the platform did.
        (void)::FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
    }
}

// Changes the value in place: at a scale of 125, 8 becomes 10. A scale of 0 means none was set and
// counts as 100.
void TFrameheart::ScaleValue(Integer& Value) const {
    if (FScale == 0 || FScale == 100) return;
    Value = kvUtils::kvMulDiv(Value, FScale, Integer{100});
}

void TFrameheart::DescaleValue(Integer& Value) const {
    // The test for 0 also keeps the division below from dividing by zero.
    if (FScale == 0 || FScale == 100) return;
    Value = kvUtils::kvMulDiv(Value, Integer{100}, FScale);
}

void TFrameheart::DescaleValue(Int64& Value) const {
    if (FScale == 0 || FScale == 100) return;
    Value = kvUtils::kvMulDiv(Value, Int64{100}, Int64{FScale});
}

void TFrameheart::ScaleControl(TWinControl* vControl) const {
    if (FScale == 0 || FScale == 100 || !vControl) return;
    vControl->ChangeScale(FScale, 100, false);
}

void TFrameheart::PlaySound(TSoundTypes vSound) const {
    switch (vSound) {
    case sndError:
        PlaySound("error");
        break;
    case sndSent:
        PlaySound("sent");
        break;
    case sndDing:
        PlaySound("ding");
        break;
    default:
        break;
    }
}

void TFrameheart::PlaySound(const std::string& vSound) const {
    if (vSound.empty()) return;
    prmControls::Play(AppPath() + "sounds/" + vSound + ".wav", false, false);
}

void TFrameheart::LanguageChanged(const TprmLanguageInfo& Info) {
    // The direction is kept even when there is no application object yet to apply it to.
    FRightToLeft = Info.IsRightToLeft;
    if (TApplication* application = Application())
        application->SetBiDiMode(FRightToLeft ? bdRightToLeft : bdLeftToRight);
}

std::string TFrameheart::AppPath() const {
    return pmu::ExePath();
}

std::string TFrameheart::AppPureName() const {
    return prmUtils::ExtractFilePureName(pmu::ExeName());
}

std::string TFrameheart::FontsPath() const {
    return AppPath() + "fonts/";
}

std::string TFrameheart::PluginsPath() const {
    return AppPath() + "plugins/";
}

std::string TFrameheart::ReportPath() const {
    return AppPath() + "reports/";
}

std::string TFrameheart::ResourcePath() const {
    return AppPath() + "resource/";
}

std::string TFrameheart::AppLogo() const {
    return AppPath() + "images/" + FLogoName;
}

std::string TFrameheart::RoamingPath() const {
    return WithDelimiter(prmUtils::GetVQRoamingFolder());
}

std::string TFrameheart::LoggingPath() const {
    return RoamingPath() + "logs/";
}

std::string TFrameheart::TemplatesPath() const {
    return RoamingPath() + "templates/";
}

std::string TFrameheart::AppDefaultWorkPath() const {
    // The folder is named after the name the program was started under, so a link with another
    // name gets a work folder of its own. ExeName stands in when the command line cannot be read.
    const std::vector<std::string> arguments = CommandLineArguments();
    const std::string program = arguments.empty() ? pmu::ExeName() : arguments.front();
    const std::string path = RoamingPath() + prmUtils::ExtractFilePureName(program) + "/";
    std::error_code error;
    // A folder that already exists is no error, so the call can be repeated; asking for the path
    // also makes the folder.
    std::filesystem::create_directories(path, error);
    if (error) throw EprmException("Cannot create folder \"" + path + "\": " + error.message());
    return path;
}

std::string TFrameheart::GetAppWorkPath() const {
    // A path that was set is returned as it is and not created here.
    return FAppWorkPath.empty() ? AppDefaultWorkPath() : FAppWorkPath;
}

// --- the unit's routines -----------------------------------------------------------------------

namespace prmEngines {

// The slot owns the object; callers get a plain pointer and must not free it. The slot is still
// empty while Make runs, so a Make that asked for its own slot would call itself without end. A
// slot number out of range raises through at().
TObject* RegistryObject(TEngineRegistry Slot, const std::function<std::unique_ptr<TObject>()>& Make) {
    std::unique_ptr<TObject>& object = Unit().Registries.at(static_cast<size_t>(Slot));
    if (!object) object = Make();
    return object.get();
}

// Gives null for an empty slot and creates nothing, for callers that must know whether the object
// exists already.
TObject* PeekRegistry(TEngineRegistry Slot) {
    return Unit().Registries.at(static_cast<size_t>(Slot)).get();
}

TFrameheart* Core() {
    return RegistryObject<TFrameheart>(TEngineRegistry::Core);
}

TStringList* CMDParams() {
    return static_cast<TStringList*>(RegistryObject(TEngineRegistry::CMDParams, [] {
        auto list = std::make_unique<TStringList>();
        const std::vector<std::string> arguments = CommandLineArguments();
        // Starts at 1 to leave out the program's name; with an empty command line the loop does
        // not run.
        for (size_t i = 1; i < arguments.size(); ++i)
            list->Add(arguments[i]);
        return std::unique_ptr<TObject>(std::move(list));
    }));
}

TStringList* DateFormats() {
    return static_cast<TStringList*>(RegistryObject(TEngineRegistry::DateFormats, [] {
        auto list = std::make_unique<TStringList>();
        FillDateFormats(*list);
        return std::unique_ptr<TObject>(std::move(list));
    }));
}

Integer DateFormatKind(Integer Index) {
    // Reverses the cast made in AddFormat: 1 for a format with a date in it, 0 for a time alone.
    return static_cast<Integer>(reinterpret_cast<uintptr_t>(DateFormats()->Objects(Index)));
}

// Translates the strftime codes of a locale into the program's format letters: "%d.%m.%Y" becomes
// "dd.mm.yyyy". Text between the codes is copied unchanged.
std::string PosixToDateFormat(std::string_view Format) {
    static const std::pair<char, const char*> conversions[] = {
        {'d', "dd"},       {'e', "d"},     {'m', "mm"},       {'y', "yy"},         {'Y', "yyyy"},
        {'b', "mmm"},      {'h', "mmm"},   {'B', "mmmm"},     {'a', "ddd"},        {'A', "dddd"},
        {'H', "hh"},       {'I', "hh"},    {'M', "mm"},       {'S', "ss"},         {'p', "am/pm"},
        {'T', "hh:mm:ss"}, {'R', "hh:mm"}, {'D', "mm/dd/yy"}, {'F', "yyyy-mm-dd"}, {'r', "hh:mm:ss am/pm"},
        {'n', " "},        {'t', " "},     {'%', "%"}};
    std::string result;
    for (size_t i = 0; i < Format.size(); ++i) {
        // A percent sign at the very end has no code after it and is copied as it is.
        if (Format[i] != '%' || i + 1 == Format.size()) {
            result += Format[i];
            continue;
        }
        char code = Format[++i];
        // The alternative-digit and era modifiers name the same field.
        if ((code == 'E' || code == 'O') && i + 1 < Format.size()) code = Format[++i];
        // A code missing from the table adds nothing: "%T %Z" gives "hh:mm:ss " with the blank
        // kept.
        for (const auto& [posix, format] : conversions)
            if (posix == code) {
                result += format;
                break;
            }
    }
    return result;
}

// The locale is the user's (LC_ALL, LC_TIME, LANG), read without changing the
// process's own locale, which would change how every number is printed.
void FillDateFormats(TStringList& List) {
    locale_t user = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    // The first call fails when the environment names a locale that is not installed; "C" is the
    // fallback, and its date format comes out as "mm/dd/yy".
    if (user == static_cast<locale_t>(nullptr)) user = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // The text returned belongs to the locale object, so all three formats are turned into strings
    // of their own before that object is freed.
    const std::string dateFormat = PosixToDateFormat(::nl_langinfo_l(D_FMT, user));
    const std::string timeFormat = PosixToDateFormat(::nl_langinfo_l(T_FMT, user));
    const std::string timeFormatAmPm = PosixToDateFormat(::nl_langinfo_l(T_FMT_AMPM, user));
    ::freelocale(user);

    // The user's own date format comes first in the list, ahead of the fixed ones.
    AddFormat(List, dateFormat, 1, true);
    for (const char* fixed : {"yyyy-mm-dd hh:mm:ss", "hh:mm:ss yyyy-mm-dd", "hh:mm:ss dd/mm/yyyy"})
        AddFormat(List, fixed, 1, false);
    AddFormat(List, timeFormat, 0, true);
    // Locales without a 12-hour clock give an empty text here, which AddFormat leaves out.
    AddFormat(List, timeFormatAmPm, 0, true);
    AddFormat(List, "hh:mm:ss am/pm", 0, false);
}

// Tells only that a parameter with a value was given, not that its record could be loaded; after a
// failed load CMDConnectionInfo is empty although this returns true.
bool IsCMDConnection() {
    const TStringList* params = CMDParams();
    for (const char* name : {"ConnectionString", "ConnectionFile", "ConnectionFD"})
        if (!params->Values(name).empty()) return true;
    return false;
}

TprmConnectionInfo CMDConnectionInfo() {
    return Unit().Connection;
}

void LoadCMDConnection() {
    TprmConnectionInfo& record = Unit().Connection;
    const TStringList* params = CMDParams();
    try {
        // One source is used, in this order: the file, the descriptor, then the plain string. When
        // a file is named, the other two are not looked at.
        if (const std::string file = params->Values("ConnectionFile"); !file.empty())
            record.Load(Trimmed(ReadConnectionFile(file)));
        else if (const std::string descriptor = params->Values("ConnectionFD"); !descriptor.empty())
            record.Load(Trimmed(ReadConnectionDescriptor(descriptor)));
        else
            record.Load(params->Values("ConnectionString"));
    } catch (const std::exception& e) {
        // A record that failed halfway is emptied, so that no partly filled connection is handed
        // out. The error is logged and the start goes on.
        record.Clear();
        Log(std::string("Error : connection record: ") + e.what());
    }
}

std::string TextCipherKeyFile() {
    return osXdg::ConfigHome() + "/" + pmpUtils::VQCompanyName() + "/text.key";
}

std::string LocalSecretKeyFile() {
    return osXdg::ConfigHome() + "/" + pmpUtils::VQCompanyName() + "/local.key";
}

TprmCipherKey LocalSecretKey() {
    const std::string file = LocalSecretKeyFile();
    std::error_code error;
    // symlink_status looks at the name itself, so even a link that leads nowhere counts as present
    // and goes to the reader; no new key is made in its place.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        return prmClasses::ReadCipherKeyFile(file);
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    // Permissions are narrowed only on a folder made here; one that was there keeps its own.
    if (!std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error) throw EprmException("Cannot create folder \"" + folder.string() + "\": " + error.message());
        ::chmod(folder.c_str(), 0700);
    }
    // Written whole under another name, then linked into place: a client that
    // comes second reads the first one's key, never half a file.
    std::string temporary = file + ".XXXXXX";
    // The temporary file lies in the key's own folder because a hard link cannot cross file
    // systems. mkstemp writes the name it chose into the string.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) throw EprmException(rtl::CannotText("create file", temporary, errno));
    // Removes the temporary name on every way out. After a successful link the file lives on under
    // its final name.
    struct TRemove {
        const std::string& Path;
        ~TRemove() { ::unlink(Path.c_str()); }
    } remove{temporary};
    TprmCipherKey key;
    rtl::FillRandom(key.data(), key.size());
    const std::string digits = kvUtils::BytesToHex(TBytes(key.begin(), key.end())) + "\n";
    // The data is forced to disk before the link is made, so the final name does not appear ahead
    // of its contents. A short write counts as a failure.
    const bool written = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, digits.data(), digits.size()) == static_cast<ssize_t>(digits.size()) &&
                         ::fsync(fd) == 0;
    // Saved now, because close may overwrite the error number.
    const int writeError = errno;
    ::close(fd);
    if (!written) throw EprmException(rtl::CannotText("write file", temporary, writeError));
    // EEXIST means another process linked its key first, which is no failure: this one's key is
    // dropped with the temporary file.
    if (::link(temporary.c_str(), file.c_str()) != 0 && errno != EEXIST)
        throw EprmException(rtl::CannotText("create file", file, errno));
    // Read back from the file rather than returned from memory, so that both processes end up with
    // the key that won.
    return prmClasses::ReadCipherKeyFile(file);
}

void LoadTextCipherKey(const std::string& FileName) {
    // A log that cannot be written does not stop the start.
    const auto logLine = [](const std::string& Text) {
        try {
            Log(Text);
        } catch (const std::exception&) {
        }
    };
    std::error_code error;
    // A missing file is no error. One that is there but cannot be loaded is logged, and the start
    // goes on.
    if (std::filesystem::exists(std::filesystem::symlink_status(FileName, error))) {
        try {
            prmClasses::LoadTextCipherKeyFile(FileName);
        } catch (const std::exception& e) {
            logLine(std::string("Error : ") + e.what());
        }
    }
    // The key itself is compared, not the outcome of the load, so the warning also comes when the
    // file holds the default key.
    if (prmClasses::TextCipherKey() == prmClasses::DefaultTextCipherKey())
        logLine("Warning : the shipped text cipher key is in force: secrets stored now are readable by anyone with "
                "the program. Put a key of 32 hexadecimal digits in \"" +
                FileName + "\", readable by its owner only.");
}

// Returns a reference, so the program sets its start routine by assigning to it. The static is
// made on the first call and can therefore be used from other static initialisers.
std::function<void()>& InitAppProc() {
    static std::function<void()> proc;
    return proc;
}

void Finalize() {
    TEnginesUnit& unit = Unit();
    // Objects go in slot order, so the order of TEngineRegistry decides which may still use which
    // while being destroyed. An accessor called for a slot already emptied makes a new object.
    for (std::unique_ptr<TObject>& registry : unit.Registries) {
        // The slot is empty before the object goes, so that nothing freed
        // meanwhile reaches it through its accessor.
        std::unique_ptr<TObject> object = std::move(registry);
        try {
            object.reset();
        } catch (...) {
        }
    }
    unit.Connection.Clear();
}

} // namespace prmEngines

namespace {

// The unit's initialisation and finalisation.
struct TEnginesRegistrar {
    TEnginesRegistrar() {
        // Called first so that the globals are complete before this constructor ends; statics are
        // destroyed in reverse order, and Finalize still finds them.
        Unit();
        prmLangs::RegisterLangEnum<TMsgChoice>("types");
        // Grant lists in the object text form (older stored grants).
        prmFilers::RttiRegisterFiler<TVQLObjectListFiler<TGrantItem>>();
        prmEngines::LoadTextCipherKey(prmEngines::TextCipherKeyFile());
        prmEngines::LoadCMDConnection();
        // The application's initialisation runs the hook found here, then InitAppProc.
        tkForms::InitProc() = [previous = tkForms::InitProc()] {
            if (previous) previous();
            if (const std::function<void()>& init = prmEngines::InitAppProc()) init();
        };
    }
    ~TEnginesRegistrar() { prmEngines::Finalize(); }
} enginesRegistrar;

} // namespace
