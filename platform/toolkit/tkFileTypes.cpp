/*
 * Answers questions about file types from the shared MIME database, the icon theme and the desktop
 * entry files. Going from a suffix to the program that opens it takes a chain of calls:
 * MimeTypeOfSuffix, DefaultApplication for the entry's id, DesktopEntryFile for its path and
 * DesktopEntryExec for the command. Each step answers an empty string when it finds nothing, and
 * the next steps accept that and answer empty in turn. The icon functions signal a miss with a
 * null icon, which lets them try one name after another.
 */
#include "platform/toolkit/tkFileTypes.h"

#include "platform/os/osProcess.h"
#include "platform/os/osXdg.h"
#include "platform/rtl/rtlUnicode.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStyle>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

// The shared MIME database's type of a suffix with or without its dot.
QMimeType FileTypeOfSuffix(const std::string& vSuffix) {
    std::string suffix = rtl::Trim(vSuffix);
    while (!suffix.empty() && suffix.front() == '.')
        suffix.erase(0, 1);
    if (suffix.empty()) return {};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + QString::fromStdString(suffix),
                                                           QMimeDatabase::MatchExtension);
    // The database answers its default type for a suffix it does not know; that is turned into an
    // invalid type, whose name is empty.
    return type.isValid() && !type.isDefault() ? type : QMimeType();
}

// Without a desktop session (no platform theme names one) Qt looks only in
// "hicolor", which holds hardly any type icons: the desktop's usual theme
// stands behind it then, when it is installed.
void EnsureTypeIconTheme() {
    // The initialiser of a static runs once per process, so the theme folders are scanned at the
    // first icon request only.
    static const bool done = [] {
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QStringLiteral("hicolor"))
            for (const QString& path : QIcon::themeSearchPaths())
                if (QFileInfo::exists(path + QStringLiteral("/Adwaita/index.theme"))) {
                    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
                    break;
                }
        return true;
    }();
    (void)done;
}

QIcon TypeThemeIcon(const QString& vName) {
    if (vName.isEmpty()) return {};
    EnsureTypeIconTheme();
    return QIcon::hasThemeIcon(vName) ? QIcon::fromTheme(vName) : QIcon();
}

QIcon TypeStyleIcon(QStyle::StandardPixmap vPixmap) {
    QStyle* style = QApplication::style();
    return style != nullptr ? style->standardIcon(vPixmap) : QIcon();
}

// The general escapes of a desktop entry's string value.
std::string UnescapeDesktopValue(const std::string& vValue) {
    std::string text;
    for (size_t i = 0; i < vValue.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (vValue[i] != '\\' || i + 1 == vValue.size()) {
            text += vValue[i];
            continue;
        }
        switch (const char next = vValue[++i]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        // An unknown escape keeps its backslash, so a sequence such as \" in a command line is
        // still there for whoever splits it into arguments.
        default:
            text += '\\';
            text += next;
        }
    }
    return text;
}

// vRest under vFolder, each "-" of it also standing for a sub-folder.
std::string FindDesktopEntryIn(const fs::path& vFolder, const std::string& vRest) {
    std::error_code error;
    if (fs::is_regular_file(vFolder / vRest, error)) return (vFolder / vRest).string();
    // For "a-b-c.desktop" this tries, after the plain name, a/b-c.desktop, then a/b/c.desktop
    // through the recursion, then a-b/c.desktop; only folders that exist are entered.
    for (size_t dash = vRest.find('-'); dash != std::string::npos; dash = vRest.find('-', dash + 1)) {
        const fs::path sub = vFolder / vRest.substr(0, dash);
        // A leading dash would give an empty folder name, which is vFolder itself again.
        if (dash == 0 || !fs::is_directory(sub, error)) continue;
        if (std::string found = FindDesktopEntryIn(sub, vRest.substr(dash + 1)); !found.empty()) return found;
    }
    return {};
}

} // namespace

namespace tkFileTypes {

std::vector<std::string> Suffixes() {
    // The set both sorts the suffixes and drops those that several types share.
    std::set<std::string> suffixes;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes())
        for (const QString& suffix : type.suffixes())
            if (!suffix.isEmpty()) suffixes.insert("." + rtl::LowerCase(suffix.toStdString()));
    return {suffixes.begin(), suffixes.end()};
}

std::string MimeTypeOfSuffix(const std::string& vSuffix) {
    return FileTypeOfSuffix(vSuffix).name().toStdString();
}

std::string MimeTypeOfFile(const std::string& vPath) {
    // The database would also give a type for a missing file, going by its name, so existence is
    // checked first.
    if (vPath.empty() || !QFileInfo::exists(QString::fromStdString(vPath))) return {};
    return QMimeDatabase().mimeTypeForFile(QString::fromStdString(vPath)).name().toStdString();
}

QIcon TypeIcon(const std::string& vMimeType) {
    if (vMimeType.empty()) return {};
    const QMimeType type = QMimeDatabase().mimeTypeForName(QString::fromStdString(vMimeType));
    if (!type.isValid()) return {};
    if (QIcon icon = TypeThemeIcon(type.iconName()); !icon.isNull()) return icon;
    return TypeThemeIcon(type.genericIconName());
}

QIcon GenericFileIcon() {
    if (QIcon icon = TypeThemeIcon(QStringLiteral("text-x-generic")); !icon.isNull()) return icon;
    return TypeStyleIcon(QStyle::SP_FileIcon);
}

QIcon FolderIcon() {
    if (QIcon icon = TypeThemeIcon(QStringLiteral("folder")); !icon.isNull()) return icon;
    return TypeStyleIcon(QStyle::SP_DirIcon);
}

QIcon LinkEmblem() {
    return TypeThemeIcon(QStringLiteral("emblem-symbolic-link"));
}

std::string DefaultApplication(const std::string& vMimeType) {
    if (vMimeType.empty()) return {};
    osProcess::TCommand command;
    command.Args = {"xdg-mime", "query", "default", vMimeType};
    command.StdErr = osProcess::TOutput::Discard;
    const osProcess::TResult result = osProcess::Run(command);
    if (!result.Succeeded()) return {};
    const std::string& out = result.StdOut;
    // Only the first line counts; without a line break find gives npos and substr takes the whole
    // output.
    return rtl::Trim(out.substr(0, out.find('\n')));
}

std::string DesktopEntryFile(const std::string& vID) {
    // The id becomes part of a path, so one that could lead out of the "applications" folders is
    // refused.
    if (vID.empty() || vID.find('/') != std::string::npos || vID.find("..") != std::string::npos) return {};
    // The user's own data folder comes first, so an entry there hides one of the same id in the
    // system folders.
    std::vector<std::string> folders{osXdg::DataHome()};
    for (const std::string& folder : osXdg::DataDirs())
        folders.push_back(folder);
    for (const std::string& folder : folders)
        if (std::string found = FindDesktopEntryIn(fs::path(folder) / "applications", vID); !found.empty())
            return found;
    return {};
}

std::string DesktopEntryExec(const std::string& vFile) {
    std::ifstream in(vFile);
    if (!in) return {};
    bool entryGroup = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string text = rtl::Trim(line);
        if (text.empty() || text.front() == '#') continue;
        if (text.front() == '[') {
            // Each group header sets this anew, so an Exec line in another group, such as a
            // desktop action, is passed over.
            entryGroup = text == "[Desktop Entry]";
            continue;
        }
        if (!entryGroup) continue;
        const size_t equals = text.find('=');
        // The whole key must match, which leaves out TryExec. The split is at the first "=", so
        // "Exec=env A=1 app" gives "env A=1 app".
        if (equals == std::string::npos || rtl::Trim(text.substr(0, equals)) != "Exec") continue;
        // Trimming comes before unescaping, so a space written as \s at either end survives.
        return UnescapeDesktopValue(rtl::Trim(text.substr(equals + 1)));
    }
    return {};
}

} // namespace tkFileTypes
