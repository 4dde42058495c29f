// The client's language store (resource/langs.json) against the keys the code
// asks for.
//
// The keys are collected from the code itself: every string literal of the
// client's sources (all but the side programs of programs/) outside tests/
// and demo/ folders is read (comments and raw strings
// left out, escapes decoded, adjacent literals joined), and
//   - a message id ("section->key", or "msg", "wrn" or "err" and a capital)
//     must have an Arabic and an English text;
//   - a plain text handed straight to prmLangs::_ must have both;
//   - a text with Arabic letters (the captions, labels and messages the code
//     writes in Arabic) must have an English text: in Arabic it shows itself;
//   - a literal that starts a built key ("msg" + ..., "types->" + ...) must
//     be listed below with the code's own list of its endings.

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"
#include "core/shell/EditConnection.h"
#include "core/shell/tests/vqmShellTesting.h"
#include "core/shell/tests/vqmShownTexts.h"
#include "core/shell/vqmManageConnections.h"
#include "core/users/vqUserPass.h"

#include "framework/designers/pmrBrowser.h"
#include "framework/designers/pmrPagerPreview.h"
#include "framework/designers/pmrReports.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrViewers.h"

#include "platform/rtl/rtlRtti.h"
#include "platform/rtl/rtlUnicode.h"

#include "testing/kvSourceFolder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using vqmtest::HasArabic;
using vqmtest::HasKindPrefix;
using vqmtest::IsAsciiLetter;
using vqmtest::IsKeyText;
using vqmtest::IsMessageID;
using vqmtest::ShownTexts;
using vqmtest::SplitSection;

// The language items of the store are found by these ids, and the "ID" fields of its texts carry
// them too. The completeness test expects this exact pair for each key.
constexpr Cardinal kArabic = 1025;
constexpr Cardinal kEnglish = 1033;

// One text of the sources after joining and decoding, as LiteralsOf yields it. The two flags
// record what stands around the literal, because that decides which rule of the store the text
// falls under.
struct TSourceText {
    std::string Text;
    std::string File; // relative to the source root
    // The line where the first of several joined literals opens, counted from 1.
    int Line = 0;
    // A literal wrapped as _(std::string("types->") + x) does not set this, since "std::string("
    // stands between the look-up and the quote. Prefix still marks it.
    bool InLookup = false; // the argument of _( itself
    bool Prefix = false;   // followed by "+": the start of a built text
};

// The root of the sources, two levels above core/shell.
fs::path SourceRoot() {
    // The ".." parts are folded by text alone, without asking the disk, so the paths printed in
    // failures are short and the relative names derived from this root start at the top folder.
    return fs::path(kvtest::SourcePath("../..")).lexically_normal();
}

// A file of the sources or the build; a missing one fails the test.
std::string ReadWholeFile(const fs::path& vPath) {
    // With an error code the check reports a bad path as false and does not throw. The failure is
    // not fatal: the caller goes on with an empty text.
    std::error_code error;
    if (!fs::is_regular_file(vPath, error)) {
        ADD_FAILURE() << "missing file " << vPath.string();
        return {};
    }
    // Binary mode keeps the bytes as they are on disk. The comparison of the built store with the
    // source store relies on it, since line endings must not be converted.
    std::ifstream in(vPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void AppendUtf8(std::string& vText, char32_t vCode) {
    rtl::Utf8Encode(vCode, vText);
}

// The string literals of a C++ source, outside comments and raw strings.
std::vector<TSourceText> LiteralsOf(const std::string& vSource, const std::string& vFile) {
    // One pass over the source with a shared position i and line counter. Each branch of the main
    // loop has to move i forward, and a branch that jumps over text has to add the newlines it
    // jumps over, or the lines reported for later literals are too small.
    std::vector<TSourceText> texts;
    const size_t n = vSource.size();
    int line = 1;
    size_t i = 0;
    // Returns a position and leaves i and line alone. A caller that moves i to the result must
    // count the newlines in between itself.
    const auto skipBlanks = [&](size_t at) {
        while (at < n && std::isspace(static_cast<unsigned char>(vSource[at])))
            ++at;
        return at;
    };
    // One literal from the quote at i; i ends after the closing quote.
    const auto readLiteral = [&](std::string& vText) {
        // The text is appended to vText and not assigned, which is what lets the caller join
        // adjacent literals by calling this again with the same string.
        ++i;
        while (i < n && vSource[i] != '"') {
            if (vSource[i] != '\\') {
                vText += vSource[i++];
                continue;
            }
            const char e = vSource[i + 1];
            if (e == 'x') {
                // A byte of the UTF-8 text ("\xD8\xA8").
                size_t end = i + 2;
                // A hex escape takes as many hex digits as follow, as in C++. "\xD8\xAB" is read
                // as two escapes because the backslash ends the first one, and the two bytes
                // together make one Arabic letter in UTF-8.
                while (end < n && std::isxdigit(static_cast<unsigned char>(vSource[end])))
                    ++end;
                vText += static_cast<char>(std::stoul(vSource.substr(i + 2, end - i - 2), nullptr, 16));
                i = end;
                continue;
            }
            if (e == 'u' || e == 'U') {
                const size_t digits = e == 'u' ? 4 : 8;
                AppendUtf8(vText, static_cast<char32_t>(std::stoul(vSource.substr(i + 2, digits), nullptr, 16)));
                i += 2 + digits;
                continue;
            }
            static const std::map<char, char> simple{{'n', '\n'}, {'r', '\r'},  {'t', '\t'},
                                                     {'"', '"'},  {'\\', '\\'}, {'\'', '\''}};
            const auto it = simple.find(e);
            vText += it != simple.end() ? it->second : e;
            i += 2;
        }
        ++i;
    };
    while (i < n) {
        const char c = vSource[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (vSource.compare(i, 2, "//") == 0) {
            // The search stops on the newline and does not pass it, so the next round of the loop
            // counts it. A comment on the last line without a newline ends the scan.
            i = vSource.find('\n', i);
            if (i == std::string::npos) i = n;
        } else if (vSource.compare(i, 2, "/*") == 0) {
            const size_t end = vSource.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? n : end + 2;
            line += static_cast<int>(std::count(vSource.begin() + i, vSource.begin() + stop, '\n'));
            i = stop;
        } else if (c == 'R' && i + 1 < n && vSource[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(vSource[i - 1])) || vSource[i - 1] == '_'))) {
            // The delimiter between the quote and the parenthesis is part of the ending: R"(...)"
            // closes at )" while R"sql(...)sql" closes at )sql". Quotes inside the raw text are
            // therefore passed over and do not start literals of their own.
            const size_t open = vSource.find('(', i);
            const std::string close = ")" + vSource.substr(i + 2, open - i - 2) + "\"";
            const size_t end = vSource.find(close, open);
            const size_t stop = end == std::string::npos ? n : end + close.size();
            line += static_cast<int>(std::count(vSource.begin() + i, vSource.begin() + stop, '\n'));
            i = stop;
        } else if (c == '\'') {
            // A digit separator (1'000) or a character literal.
            if (i > 0 && std::isxdigit(static_cast<unsigned char>(vSource[i - 1])) && i + 1 < n &&
                std::isxdigit(static_cast<unsigned char>(vSource[i + 1]))) {
                // In 1'000 the quote has a hex digit on both sides and just the quote is skipped.
                // Taken for the start of a character literal, it would swallow the code up to the
                // next apostrophe, string literals included.
                ++i;
                continue;
            }
            ++i;
            // An escape counts as two characters, so '\'' does not end at its inner quote.
            // Skipping character literals as a whole also keeps '"' from opening a string.
            while (i < n && vSource[i] != '\'')
                i += vSource[i] == '\\' ? 2 : 1;
            ++i;
        } else if (c == '"') {
            TSourceText text;
            text.File = vFile;
            text.Line = line;
            // Blanks between the parenthesis and the quote are stepped over backwards, so a
            // literal that the formatter moved to the next line is still seen as the argument of
            // its call.
            size_t before = i;
            while (before > 0 && std::isspace(static_cast<unsigned char>(vSource[before - 1])))
                --before;
            const std::string_view head(vSource.data(), before);
            // The character before "_(" must not belong to a name: prmLangs::_( counts as a
            // look-up, my_( does not. The size test covers a source that begins with "_(", where
            // there is no such character to read.
            text.InLookup = head.ends_with("_(") &&
                            (head.size() == 2 || !(std::isalnum(static_cast<unsigned char>(head[head.size() - 3])) ||
                                                   head[head.size() - 3] == '_'));
            // Remembered before reading because the wrapper's closing parenthesis stands between
            // the literal and a "+". In std::string("types->") + name that parenthesis is stepped
            // over below, and the text is marked as a prefix.
            const bool wrapped = head.ends_with("std::string(");
            readLiteral(text.Text);
            // Adjacent literals are one text.
            for (size_t next = skipBlanks(i); next < n && vSource[next] == '"'; next = skipBlanks(i)) {
                // The newlines between the joined pieces are counted here because i jumps over
                // them. text.Line was taken earlier and keeps pointing at the first piece.
                line += static_cast<int>(std::count(vSource.begin() + i, vSource.begin() + next, '\n'));
                i = next;
                readLiteral(text.Text);
            }
            // This just looks ahead: i stays behind the literal, so the main loop still meets the
            // blanks after it and counts their newlines.
            size_t after = skipBlanks(i);
            if (wrapped && after < n && vSource[after] == ')') after = skipBlanks(after + 1);
            text.Prefix = after < n && vSource[after] == '+';
            texts.push_back(std::move(text));
        } else {
            ++i;
        }
    }
    return texts;
}

// Units whose Arabic literals are data, not texts shown as captions: number
// words, the Hijri month names (beside their English ones) and the article a
// seed's key tip skips.
const std::set<std::string>& DataUnits() {
    // Units listed here are excused from the rule that an Arabic text needs an English one.
    // Message ids and texts handed straight to the look-up are still checked in them. The paths
    // must be spelled as TSourceText::File has them, relative to the source root and with forward
    // slashes.
    static const std::set<std::string> units{"framework/objects/SimpleFigures.cpp", "base/commons/HejriDates.cpp",
                                             "framework/engines/prmEnginesSeeds.cpp",
                                             // the Arabic article and clitics an attachment search strips
                                             "core/session/vqeSessionsAttachments.cpp",
                                             // a fuzz target's generated rows
                                             "framework/reports/fuzz/pmrClasses_fuzz.cpp",
                                             // the teeth's Arabic names, which the dental chart shows as they are
                                             "modules/medical/dentures/Dentures.cpp",
                                             // the touch keyboard's layouts: the letters its keys type
                                             "modules/pos/tillcore/posKeyboards.cpp"};
    return units;
}

std::vector<TSourceText> SourceTexts(const fs::path& vRoot) {
    std::vector<TSourceText> texts;
    // The client and its plug-ins; the side programs keep texts of their own.
    for (const char* top : {"platform", "base", "framework", "core", "modules"}) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(vRoot / top)) {
            if (!entry.is_regular_file()) continue;
            const fs::path& path = entry.path();
            if (path.extension() != ".cpp" && path.extension() != ".h") continue;
            // generic_string writes forward slashes on any platform. The folder tests below and
            // the paths in DataUnits and BuiltKeys depend on that form.
            const std::string relative = fs::relative(path, vRoot).generic_string();
            if (relative.find("/tests/") != std::string::npos || relative.find("/demo/") != std::string::npos) continue;
            files.push_back(path);
        }
        // The order of a directory walk is unspecified. Sorting makes the list the same on each
        // run, and with it the place a failure names, because the test keeps the first place it
        // meets for a text.
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files) {
            std::vector<TSourceText> found =
                LiteralsOf(ReadWholeFile(path), fs::relative(path, vRoot).generic_string());
            texts.insert(texts.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        }
    }
    return texts;
}

// The start of a built message id: a section and "->", or a kind prefix.
bool IsMessagePrefix(std::string_view vText) {
    std::string_view key;
    // The three kind prefixes are three letters long, so substr(3) leaves the key: "msgDscType" is
    // tested as "DscType". A text with a section, such as "types->", is accepted by the first half
    // and does not need a kind prefix.
    return SplitSection(vText, key) || (HasKindPrefix(vText) && IsKeyText(vText.substr(3)));
}

std::vector<std::string> EnumNames(const TTypeInfo* vInfo) {
    return vInfo->EnumNames;
}

// The value names of the enumerations offered for translation, as
// prmLangs::_ looks them up ("prim->" and the name): those registered, and
// those whose registrars run when their library loads (another test may have
// finalised the list since).
std::vector<std::string> LangEnumIDs() {
    std::vector<const TTypeInfo*> types{rtl::TypeInfo<TMsgChoice>(), rtl::TypeInfo<TScaleUnits>(),
                                        rtl::TypeInfo<TpmrPrintOrientation>(), rtl::TypeInfo<TPrintPages>(),
                                        rtl::TypeInfo<TPageNumberingPos>()};
    // An enumeration may come both from the fixed list and from the registered one. The doubled
    // ids do no harm, since the test collects them in a map.
    for (const TLangEnumItem* item : *prmLangs::LangEnums())
        types.push_back(item->Info());
    std::vector<std::string> ids;
    for (const TTypeInfo* type : types)
        for (const std::string& name : EnumNames(type))
            ids.push_back("prim->" + name);
    return ids;
}

// Gives the ids of types and subtypes in one list, and both descriptor prefixes in BuiltKeys use
// it. A type without a subtype adds one id, a type with one adds two.
std::vector<std::string> DscTypeIDs() {
    std::vector<std::string> ids;
    const TvqeDscTypes& types = vqeDscTypes();
    for (Integer i = 0; i < types.Count(); ++i) {
        const TvqeDscTypeItem& item = types.Items(i);
        ids.push_back("msgDscType" + item.TypeName);
        if (!item.SubTypeName.empty()) ids.push_back("msgDscSubType" + item.SubTypeName);
    }
    return ids;
}

// The viewers registered in this program (the report designers' library
// registers its viewers when it loads), one made of each class.
std::vector<std::unique_ptr<TpmrViewer>> RegisteredViewers() {
    std::vector<std::unique_ptr<TpmrViewer>> viewers;
    // The viewers are made without a report, which is enough here because just their names and
    // class names are read from them. The caller owns them through the returned list.
    for (const auto& [name, make] : TpmrCustomReport::ViewerClasses())
        viewers.push_back(make(nullptr));
    // An empty registry has to fail. Otherwise the title and tool checks built on this list would
    // pass without having compared a single viewer.
    if (viewers.empty()) ADD_FAILURE() << "no report viewer is registered";
    return viewers;
}

// The titles the viewers give their menu entries' hints.
std::vector<std::string> ViewerTitleIDs() {
    std::vector<std::string> ids;
    for (const std::unique_ptr<TpmrViewer>& viewer : RegisteredViewers())
        ids.push_back("reports->Viewer." + viewer->Name());
    return ids;
}

// The tool names the report browser's toolbar writes itself: the key-shaped
// literals of TpmrBrowserForm::BuildMenu (its hints have spaces or are Arabic).
std::vector<std::string> BrowserLiteralToolNames() {
    const std::string file = "framework/designers/pmrBrowser.cpp";
    const std::string source = ReadWholeFile(SourceRoot() / file);
    int first = 0, last = 0, line = 0;
    std::istringstream lines(source);
    // Finds the body by the layout of the source: the definition starts at the beginning of a
    // line, and the first later line that is exactly "}" ends it. Inner braces are indented and so
    // do not match. Renaming the method or changing the layout ends in the failure below.
    for (std::string text; std::getline(lines, text);) {
        ++line;
        if (first == 0 && text.starts_with("void TpmrBrowserForm::BuildMenu()")) first = line;
        if (first != 0 && text == "}") {
            last = line;
            break;
        }
    }
    std::vector<std::string> names;
    if (first == 0 || last == 0) {
        ADD_FAILURE() << "TpmrBrowserForm::BuildMenu is not found in " << file;
        return names;
    }
    // The whole file is read and not just the body, so the lines of the literals agree with the
    // numbers counted above, both starting at 1. The bounds are exclusive, since the first and
    // last line hold the signature and the closing brace.
    for (const TSourceText& text : LiteralsOf(source, file))
        if (text.Line > first && text.Line < last && !text.Text.empty() && IsAsciiLetter(text.Text[0]) &&
            IsKeyText(text.Text))
            names.push_back(text.Text);
    return names;
}

// Every tool name the report browser's toolbar can show: its own, and the
// viewers' entries under their action names.
std::vector<std::string> BrowserToolNames() {
    std::vector<std::string> names = BrowserLiteralToolNames();
    for (const std::unique_ptr<TpmrViewer>& viewer : RegisteredViewers())
        names.push_back(pmrViewers::ActionName(viewer->ClassName()));
    return names;
}

std::vector<std::string> BrowserToolIDs() {
    std::vector<std::string> ids;
    // The look-up id is the tool name behind a fixed start, so the tool "Stop" needs the store
    // entry "reports->msgStop".
    for (const std::string& name : BrowserToolNames())
        ids.push_back("reports->msg" + name);
    return ids;
}

// Every place that builds a message id from a literal start, with the ids it
// can build. An empty list says why there is none to check here.
struct TBuiltKeys {
    // Together these two name the place. Both must match what LiteralsOf yields, so Prefix is the
    // whole literal, "msgDscType" and not "msg", and File is relative to the source root.
    std::string File, Prefix;
    // A null function says the endings cannot be known here and then Why must not be empty. A
    // function that is set but returns an empty list fails the test.
    std::function<std::vector<std::string>()> IDs;
    const char* Why = ""; // when IDs is empty: where the endings come from
};

// The list and the sources are held against each other both ways: an entry whose literal is gone
// from its file fails, and so does a built start with no entry. One entry covers all the places in
// a file that begin with the same literal.
const std::vector<TBuiltKeys>& BuiltKeys() {
    static const std::vector<TBuiltKeys> built{
        {"framework/engines/prmLangs.cpp", "prim->", LangEnumIDs},
        {"framework/controls/prmCtrlsPickers.cpp", "prim->", LangEnumIDs},
        {"framework/dbcontrols/prmMsgBox.cpp", "prim->", LangEnumIDs},
        {"framework/designers/stkItemForms.cpp", "types->",
         [] {
             // These are whole ids and not endings. The test adds what a function returns as it
             // stands and does not put Prefix in front of it.
             return std::vector<std::string>{"types->txtTop",  "types->txtMiddle", "types->txtBottom",
                                             "types->txtLeft", "types->txtCenter", "types->txtRight"};
         }},
        {"framework/reports/pmrClassesReport.cpp", "reports->msg",
         [] {
             std::vector<std::string> ids;
             for (const char* word :
                  {"Zero",    "One",       "Two",      "Three",    "Four",    "Five",     "Six",      "Seven",
                   "Eight",   "Nine",      "Ten",      "Eleven",   "Twelve",  "Thirteen", "Fourteen", "Fifteen",
                   "Sixteen", "Seventeen", "Eighteen", "Nineteen", "Twenty",  "Thirty",   "Forty",    "Fifty",
                   "Sixty",   "Seventy",   "Eighty",   "Ninty",    "Hundred", "Thousand", "Million",  "And"})
                 ids.push_back(std::string("reports->msg") + word);
             return ids;
         }},
        {"core/model/vqeClasses.cpp", "msgDscType", DscTypeIDs},
        {"core/model/vqeClasses.cpp", "msgDscSubType", DscTypeIDs},
        {"core/model/vqeClasses.cpp", "msg", nullptr, "descriptor usages: the GUIDs of the records that use them"},
        {"core/model/vqeClassesDocTypes.cpp", "msg", nullptr, "document types: GUIDs the modules register"},
        {"core/model/vqeClassesModels.cpp", "msg", nullptr, "models: GUIDs the modules register"},
        {"core/users/vqClasses.cpp", "msgMuniment.", nullptr, "document kinds: GUIDs the modules register"},
        {"core/users/vqClasses.cpp", "msg", nullptr, "document kind groups: names the modules register"},
        {"core/users/vqClassesForms.cpp", "default->", nullptr,
         "a form class's caption; the form's own caption shows when it has none"},
        {"core/users/vqClassesRequests.cpp", "msg", nullptr, "request kinds: names the modules register"},
        {"modules/stock/einvoice/stcEInvoice.cpp", "msg",
         [] { return std::vector<std::string>{"msgZatcaEInvoice"}; }},
        {"modules/salaries/salGridsTimes.cpp", "salaries->",
         [] {
             std::vector<std::string> ids;
             for (const char* field :
                  {"CwaAnnex",     "CwaValue",      "EftmEmployee", "EftmFromTime", "EftmToTime",  "EmpBarcode",
                   "EptmEmployee", "EptmInDate",    "EptmInDay",    "EptmInTime",   "EptmOutDate", "EptmOutDay",
                   "EptmOutID",    "EptmOutTime",   "EptmPeriod",   "EshtmEmployee", "EshtmShift", "IdtmEmployee",
                   "ShtmAnnex",    "ShtmDay",       "ShtmFromTime", "ShtmToTime"})
                 ids.push_back(std::string("salaries->") + field);
             return ids;
         }},
        {"modules/hotel/controls/htlDBCtrls.cpp", "msg",
         [] { return std::vector<std::string>{"msgService", "msgDue", "msgPayment", "msgBill"}; }},
        {"modules/hotel/records/htlConsts.cpp", "msg",
         [] {
             return std::vector<std::string>{
                 "msgBokStateAll",     "msgBokStateTerminate", "msgBokStateCanceled", "msgBokStateNone",
                 "msgBokStateConfirmed", "msgBokStateActive",  "msgBokStatePending",  "msgBokStateDone",
                 "msgBokStateError",   "msgBkenStateNone",     "msgBkenStateCanceled", "msgBkenStateDeleted",
                 "msgBkenStateError"};
         }},
        {"modules/hotel/records/htlClassesStatistics.cpp", "msg",
         [] {
             std::vector<std::string> ids;
             for (const char* line :
                  {"Adults", "Children", "Guest", "Rooms", "RomDenyRegister", "RomDenyCheckIn", "RomOutOrder",
                   "RomBooked", "RomRent", "RomDone", "RomArrivals", "RomDeparts", "PersonArrivals", "PersonDeparts",
                   "HouseUse", "Complimentary", "RoomLet", "RomVacant", "BokCancel", "DueCount", "Due", "DueTax",
                   "DueNet", "OccuRate", "OccuWOOORate", "OccuWOHURate", "OccuWOOOHURate", "ARR", "RPAR"})
                 ids.push_back(std::string("msg") + line);
             return ids;
         }},
        {"modules/hotel/forms/htlBokActions.cpp", "msg",
         [] {
             return std::vector<std::string>{"msgRegister",      "msgCheckIn",    "msgCheckOut",
                                             "msgChangeRoom",    "msgChangeAccount", "msgChangeDate",
                                             "msgChangeEscorts", "msgChangeNote", "msgCnacel"};
         }},
        {"modules/datasync/controls/dasGrids.cpp", "Syncplug->",
         [] {
             // The data-sync grids' column titles: their fields' names.
             std::vector<std::string> ids;
             // The names are split at blanks, and the pieces are joined into one literal without
             // anything between them. Each piece but the last must therefore end with a blank, or
             // its last name would run into the first name of the next piece.
             std::istringstream fields(
                 "BtsSerial SsmatElement SsmatQnt ShgcID ShgcBackColor ShgcFontColor ShusID ShusPosition "
                 "ShusPassword ShusIsAdmin ShusIsModerator ShusIsAllowReject ShusIsAllowDiscount "
                 "ShusLimitDiscount ShacID ShacDiscount CppyCode CppyMuniment CbltmBarcode CbltmElement "
                 "CbltmUnity CbltmCategory CbltmVariety CbltmQnt CbltmSize Size CbltmPrice CbltmPreTotal "
                 "CbltmDiscountRate CbltmDiscount CbltmPreTax CbltmTaxRate CbltmTax CbltmTotal CbltmNote Code "
                 "Color Price Breaker CpusID CpusPassword CpusIsAdmin CpusIsModerator CpusEmfCount CanfAccount "
                 "CanfDiscount CanfLimit CanfPriceRate CanfPriceRound DataChecked DataCode DataName "
                 // The own points' summaries, sessions and session bills.
                 "Sale SaleNet SaleDebt SaleCash RejectSale RejectBuy Buy Trans Paid Cash Debt Bank Receive Rebate "
                 "Addition Payments PayCount Commissions Count Others FromDate ToDate ID Date BilID BilMuniment "
                 "BilDate BilWarehouse BilAccount BilDealer BilBranch BilSubAccount");
             for (std::string field; fields >> field;)
                 ids.push_back("Syncplug->" + field);
             return ids;
         }},
        {"modules/hotel/reports/htlReports.cpp", "msg", nullptr,
         "room state notes: the keys a state change stores in RmdtNote, read in the reader's language"},
        {"core/admin/vqdbaReportsAdmin.cpp", "msg", nullptr, "report parameter names of the module reports"},
        {"framework/sql/prmSQLUserFilters.cpp", "msg", nullptr, "user filters: names stored with the filter"},
        {"framework/dbcontrols/prmExtend.cpp", "msg", nullptr, "tool buttons: the names their callers give"},
        {"framework/engines/prmEnginesSMS.cpp", "msg", nullptr, "SMS senders: names the modules register"},
        {"framework/engines/prmEnginesPrivileges.cpp", "grants->", nullptr, "a grant's name, not a look-up"},
        {"framework/reports/pmrClasses.cpp", "reports->Section.", nullptr, "a report design's section names"},
        {"framework/reports/pmrClasses.cpp", "msg", nullptr, "a report's own texts, in the report's language"},
        {"framework/reports/pmrViewers.cpp", "reports->Viewer.", ViewerTitleIDs},
        {"framework/reports/pmrViewers.cpp", "reports->", nullptr, "report actions: names each report gives them"},
        {"framework/reports/pmrViewers.cpp", "fields->", nullptr,
         "a default design's column titles: the field names reports give their layouts; the name shows without one"},
        {"framework/designers/pmrBrowser.cpp", "reports->msg", BrowserToolIDs},
        {"framework/designers/pmrCellProps.cpp", "Groups->", nullptr, "a report design's layout groups"},
        {"framework/designers/pmrLayouts.cpp", "Groups->", nullptr, "a report design's layout groups"},
        {"modules/documents/vqrClassesRegistries.cpp", "msg", nullptr, "import wizards: GUIDs the plug-ins register"},
        {"modules/medical/medCharts.cpp", "medicals->", nullptr,
         "medical charts: the class names of the charts the medical screens register"},
        {"modules/accounting/reports/vqaReportsListings.cpp", "msg", nullptr,
         "loyalty-point movements: the kind texts the writing modules store in PointData"},
    };
    return built;
}

// A loaded store together with its two languages. Arabic and English come from a search in Langs,
// so the struct is kept in one place behind a unique_ptr and must outlive their use. They are null
// when the file lacks the language, which the tests assert before using them.
struct TStore {
    TprmLanguageItems Langs;
    TprmTranslateItems Trans;
    const TprmLanguage* Arabic = nullptr;
    const TprmLanguage* English = nullptr;
};

std::unique_ptr<TStore> LoadStore(const fs::path& vFile) {
    auto store = std::make_unique<TStore>();
    const std::string text = ReadWholeFile(vFile);
    // Languages and translations are read from the same text. The two searches below have to
    // follow, since they look in the list this call fills.
    TJsonLangProvider::ReadJsonText(text, store->Langs, store->Trans);
    store->Arabic = store->Langs.Find(kArabic);
    store->English = store->Langs.Find(kEnglish);
    return store;
}

std::string KeyOf(const std::string& vMsgID) {
    // DecodeMessage yields three parts and just the key is wanted. A plain text gets a key
    // beginning with "ID_" that is computed from the text, so changing one letter of the text
    // leads to a different entry.
    std::string key, message, source;
    TprmLangs::DecodeMessage(vMsgID, key, message, source);
    return key;
}


fs::path BuiltStore() {
    // The path is defined by the build and points at the copied store, not at the one in the
    // sources. The tests that load the languages pass on its folder.
    return fs::path(KV_LANGS_JSON);
}

} // namespace

TEST(vqmLangs, TheStoreHoldsArabicRightToLeftByDefaultAndEnglish) {
    const auto store = LoadStore(SourceRoot() / "core/shell/resource/langs.json");
    ASSERT_NE(store->Arabic, nullptr);
    ASSERT_NE(store->English, nullptr);
    // A third language would fail here first. The completeness check further down would then have
    // to expect its id as well.
    EXPECT_EQ(store->Langs.Count(), 2);
    EXPECT_TRUE(store->Arabic->IsRightToLeft());
    EXPECT_TRUE(store->Arabic->IsDefault());
    EXPECT_EQ(store->Arabic->LangCode(), "ar");
    EXPECT_FALSE(store->English->IsRightToLeft());
    EXPECT_FALSE(store->English->IsDefault());
    EXPECT_EQ(store->English->LangCode(), "en");
    EXPECT_EQ(ReadWholeFile(BuiltStore()), ReadWholeFile(SourceRoot() / "core/shell/resource/langs.json"))
        << "the build copies the store beside the program";

    // Every key has both texts, none empty, and a plain text's key is the
    // hash of the text it names ("Text", for the people who keep the file).
    const std::unique_ptr<TJSONValue> root =
        pmpClasses::ParseJSONValue(ReadWholeFile(SourceRoot() / "core/shell/resource/langs.json"), true);
    ASSERT_TRUE(root);
    // Collects the languages seen for each key, with the key in lower case. Two entries that
    // differ just in case, such as "msgNew" and "MSGNEW", count as the same key.
    std::map<std::string, std::set<Int64>> languages;
    for (const TJSONValue* item : *TJSONValueHelper::GetAsJsonArray(root.get(), "items")) {
        const std::string key = TJSONValueHelper::GetAsString(item, "Name");
        const Int64 language = TJSONValueHelper::GetAsInt64(item, "ID");
        SCOPED_TRACE(key + " in " + std::to_string(language));
        EXPECT_FALSE(TJSONValueHelper::GetAsString(item, "Value").empty());
        // insert reports false in second when the language is already in the key's set, which
        // means the file has that text twice.
        EXPECT_TRUE(languages[rtl::LowerCase(key)].insert(language).second) << "twice";
        if (key.starts_with("ID_")) {
            // The key is worked out again from the "Text" field. If someone edits that field and
            // leaves the key, the code could no longer reach the entry by its text, and the two
            // differ here.
            EXPECT_EQ(KeyOf(TJSONValueHelper::GetAsString(item, "Text")), key);
        }
    }
    // Comparing the whole set catches a key with one language missing and also a key with a
    // language that is neither of the two.
    for (const auto& [key, ids] : languages)
        EXPECT_EQ(ids, (std::set<Int64>{kArabic, kEnglish})) << key;
}

// The session's refusals reach the log-in screen as exception texts, which the
// message box looks up by the hash of the English text: a reworded text needs
// its entry again.
TEST(vqmLangs, TheSessionsRefusalsReadInArabic) {
    const auto store = LoadStore(SourceRoot() / "core/shell/resource/langs.json");
    ASSERT_NE(store->Arabic, nullptr);
    ASSERT_NE(store->English, nullptr);
    for (const char* text : {vqeSessions::sLoginRefused, vqeSessions::sConnectionLost}) {
        SCOPED_TRACE(text);
        // The English entry must repeat the text letter for letter. That proves the entry was
        // found by the key of the present wording and says the same as the session does.
        EXPECT_EQ(store->Trans.Translate(KeyOf(text), store->English), text);
        const std::string arabic = store->Trans.Translate(KeyOf(text), store->Arabic);
        // The Arabic wording is free to change, so the test asks just for Arabic letters. An
        // untranslated English text would fail.
        EXPECT_TRUE(HasArabic(arabic)) << arabic;
    }
}

TEST(vqmLangs, EveryKeyTheCodeAsksForHasArabicAndEnglish) {
    const auto store = LoadStore(SourceRoot() / "core/shell/resource/langs.json");
    ASSERT_NE(store->Arabic, nullptr);
    ASSERT_NE(store->English, nullptr);
    const std::vector<TSourceText> texts = SourceTexts(SourceRoot());
    // Guards against a test that passes because it read nothing. The bound is a floor for a
    // plausible scan, and with a wrong root the rest of the test would have little to compare.
    ASSERT_GT(texts.size(), 10000u) << "the sources were not found under " << SourceRoot();

    // Both maps keep the first place given for a text, because emplace leaves an existing entry
    // alone. A text used in ten files is checked once and reported at one of them.
    std::map<std::string, std::string> needBoth;    // message id or plain text -> where
    std::map<std::string, std::string> needEnglish; // Arabic text -> where
    std::set<std::string> prefixSites;
    for (const TSourceText& text : texts) {
        const std::string where = text.File + ":" + std::to_string(text.Line);
        if (text.Prefix && IsMessagePrefix(text.Text)) {
            // The start of a built id is not an id itself, so it is set aside and not looked up.
            // The set merges repeated uses of one literal in a file, which is why BuiltKeys needs
            // a single entry for them.
            prefixSites.insert(text.File + "|" + text.Text);
            continue;
        }
        // Empty texts and texts ending in this five-character mark, in either case, are left out
        // of the check. The min keeps the start of substr at zero for texts shorter than five
        // characters, where the subtraction would wrap around.
        if (text.Text.empty() ||
            rtl::SameText(text.Text.substr(text.Text.size() - std::min<size_t>(5, text.Text.size())), "{$t-}"))
            continue;
        // The order of the tests matters. A message id needs both languages whatever surrounds it.
        // An Arabic text needs English alone, even as the argument of a look-up. Another plain
        // text counts just when it is handed to the look-up whole, since one followed by "+" is
        // merely a part of the final text.
        if (IsMessageID(text.Text))
            needBoth.emplace(text.Text, where);
        else if (HasArabic(text.Text) && !DataUnits().contains(text.File))
            needEnglish.emplace(text.Text, where);
        else if (text.InLookup && !text.Prefix)
            needBoth.emplace(text.Text, where);
    }
    // The ids built from a listed start.
    for (const TBuiltKeys& built : BuiltKeys()) {
        SCOPED_TRACE(built.File + ": " + built.Prefix);
        // erase returns the number of sites removed, so 0 means the sources no longer contain this
        // start. It runs for entries without ids too, because what is left in the set afterwards
        // is reported as unlisted.
        EXPECT_TRUE(prefixSites.erase(built.File + "|" + built.Prefix)) << "no longer built there: drop the entry";
        if (!built.IDs) {
            EXPECT_STRNE(built.Why, "");
            continue;
        }
        const std::vector<std::string> ids = built.IDs();
        EXPECT_FALSE(ids.empty());
        // The ids join those found as literals and go through the same check. If an id is already
        // there, the place noted first stays.
        for (const std::string& id : ids)
            needBoth.emplace(id, built.File + " (" + built.Prefix + "...)");
    }
    // What remains are built starts that no entry claimed. Each one is reported, so a new place in
    // the code shows up with its file and literal.
    for (const std::string& site : prefixSites)
        ADD_FAILURE() << "a message id is built from a literal start at " << site
                      << ": list its endings (or why there are none) in BuiltKeys";

    // The id is turned into its key first, as the look-up itself does. An entry with an empty text
    // counts as missing, since the user would see nothing.
    const auto missing = [&](const std::string& vMsgID, const TprmLanguage* vLang) {
        const TprmTranslateItem* item = store->Trans.Find(KeyOf(vMsgID), vLang);
        return item == nullptr || item->Trans().empty();
    };
    size_t checked = 0;
    // The failures in this loop are not fatal and the two languages are tested apart, so one run
    // lists all the gaps in the store.
    for (const auto& [id, where] : needBoth) {
        ++checked;
        if (missing(id, store->Arabic))
            ADD_FAILURE() << where << ": \"" << id << "\" (" << KeyOf(id) << ") has no Arabic text";
        if (missing(id, store->English))
            ADD_FAILURE() << where << ": \"" << id << "\" (" << KeyOf(id) << ") has no English text";
    }
    for (const auto& [text, where] : needEnglish) {
        ++checked;
        if (missing(text, store->English))
            ADD_FAILURE() << where << ": \"" << text << "\" (" << KeyOf(text) << ") has no English text";
    }
    // The totals are printed because a sudden drop would show that the scanner has stopped
    // recognising some texts, which the failures alone would not reveal.
    std::cout << "[ keys     ] " << needBoth.size() << " ids with both texts, " << needEnglish.size()
              << " Arabic texts with English, from " << texts.size() << " literals\n";
    EXPECT_EQ(checked, needBoth.size() + needEnglish.size());
}

TEST(vqmLangs, TheLoadedStoreAnswersInBothLanguages) {
    // The languages are global and an earlier test may have left its own loaded, so they are
    // dropped before the built store is read.
    prmLangs::FinalizeLanguages();
    auto params = prmClasses::MakeParams();
    // RootPath takes the folder of the store, hence parent_path and not the file's own path.
    params->GetParam("RootPath")->SetAsString(BuiltStore().parent_path().string());
    prmLangs::InitprmLanguages("TJsonLangProvider", params);
    TprmLangs* langs = prmLangs::Langs();
    ASSERT_NE(langs, nullptr);
    ASSERT_NE(langs->DefaultLang(), nullptr);
    EXPECT_EQ(langs->DefaultLang()->LangID(), kArabic);
    // The cases cover the kinds of id: one with a section, one with a kind prefix, and Arabic
    // texts that are their own Arabic and need just an English entry. The last one shows that the
    // access-key mark is part of the text and of its translation.
    struct TCase {
        std::string MsgID, Arabic, English;
    } cases[] = {
        {"prim->msgDBNew", "جديد", "New"},
        {"prim->msgDBPost", "حفظ", "Save"},
        {"types->txtMiddle", "الوسط", "Middle"},
        {"msgMoreConnection", "", ""}, // a message: some text in both
        {"دليل المستخدمين", "دليل المستخدمين", "Users tree"},
        {"&بحث", "&بحث", "&Find"},
    };
    for (const char* name : {"Arabic", "English"}) {
        langs->SetLanguage(name);
        const bool arabic = std::string_view(name) == "Arabic";
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.MsgID);
            const std::string text = prmLangs::_(c.MsgID);
            const std::string& expected = arabic ? c.Arabic : c.English;
            // An empty expectation means the wording is left open. The answer must then differ
            // from the id without its prefix, so "msgMoreConnection" must not come back as
            // "MoreConnection".
            if (expected.empty())
                EXPECT_NE(text, c.MsgID.substr(3));
            else
                EXPECT_EQ(text, expected);
        }
        // Enumeration values go through an overload of the look-up, so these two lines test the
        // "prim->" ids that LangEnumIDs lists, from the value to the shown text.
        EXPECT_EQ(prmLangs::_(poPortrait), arabic ? "عمودي" : "Portrait");
        EXPECT_EQ(prmLangs::_(pnpBottomCenter), arabic ? "أسفل الوسط" : "Bottom centre");
        EXPECT_EQ(prmLangs::LangIsRTL(), arabic);
    }
    // Leaves the program without loaded languages, so the tests that follow do not depend on the
    // one set last here.
    prmLangs::FinalizeLanguages();
}

TEST(vqmLangs, TheLiteralReaderFindsWhatTheCodeWrites) {
    const std::string source = "// \"commented\"\n"
                               "/* \"also\n commented\" */\n"
                               "auto a = prmLangs::_(\"msgOne\");\n"
                               "auto b = _(\"\\u0628\\u062d\\xD8\\xAB\");\n"
                               "auto c = prmLangs::_(\"msg\" + Guid);\n"
                               "auto d = prmLangs::_(std::string(\"types->\") + flag.Name);\n"
                               "auto e = R\"(SELECT \"x\" FROM t)\";\n"
                               "auto f = 1'000; auto g = '\"';\n"
                               "auto h = Call(\"first \"\n   \"second\");\n"
                               "auto i = my_(\"not a look-up\");\n";
    const std::vector<TSourceText> texts = LiteralsOf(source, "x.cpp");
    // The expected texts stand in source order. "types->" has InLookup false and Prefix true
    // because of its std::string wrapper, and the my_ call has both false.
    struct TExpected {
        const char* Text;
        int Line;
        bool InLookup, Prefix;
    } expected[] = {
        {"msgOne", 4, true, false},
        {"بحث", 5, true, false},
        {"msg", 6, true, true},
        {"types->", 7, false, true},
        {"first second", 10, false, false},
        {"not a look-up", 12, false, false},
    };
    // This has to stop the test, as the loop runs over texts and indexes expected with the same
    // number. One text too many would read beyond the array.
    ASSERT_EQ(texts.size(), std::size(expected));
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(expected[i].Text);
        EXPECT_EQ(texts[i].Text, expected[i].Text);
        EXPECT_EQ(texts[i].Line, expected[i].Line);
        EXPECT_EQ(texts[i].InLookup, expected[i].InLookup);
        EXPECT_EQ(texts[i].Prefix, expected[i].Prefix);
    }
}

// The log-in dialog, the connection editor and the connection manager, as the
// client shows them with its store loaded: in English no Arabic caption is
// left, in Arabic no message id shows, in both no access-key mark is drawn.
class vqmLangsScreens : public vqmtest::TShellTest {
protected:
    void SetUp() override {
        // The base is set up first and torn down last, so the languages are loaded and dropped
        // while the shell the screens need is in place.
        vqmtest::TShellTest::SetUp();
        prmLangs::FinalizeLanguages();
        auto params = prmClasses::MakeParams();
        params->GetParam("RootPath")->SetAsString(BuiltStore().parent_path().string());
        prmLangs::InitprmLanguages("TJsonLangProvider", params);
    }
    void TearDown() override {
        prmLangs::FinalizeLanguages();
        vqmtest::TShellTest::TearDown();
    }
    static void Check(const std::string& vScreen, const std::vector<std::string>& vTexts, bool vEnglish) {
        SCOPED_TRACE(vScreen);
        // A screen that gave no texts would pass the loop below unseen, so more than two are
        // demanded first.
        EXPECT_GT(vTexts.size(), 2u) << "the screen shows its texts";
        for (const std::string& text : vTexts) {
            // The rule works one way. English must be free of Arabic letters, while an Arabic
            // screen may show Latin text, such as a server address, without failing here.
            if (vEnglish) {
                EXPECT_FALSE(HasArabic(text)) << "\"" << text << "\" is shown in English";
            }
            EXPECT_FALSE(IsMessageID(text)) << "the key \"" << text << "\" is shown";
        }
    }
};

TEST_F(vqmLangsScreens, TheLogInAndConnectionDialogsShowTheLanguagesTexts) {
    AddRecent("velqor", "127.0.0.1", "5432", "postgres", "s", "", false);
    for (const char* language : {"English", "Arabic"}) {
        SCOPED_TRACE(language);
        prmLangs::Langs()->SetLanguage(language);
        const bool english = std::string_view(language) == "English";

        std::vector<std::string> logIn;
        {
            // The driver acts on the dialog while the call below is blocked in it. The callback
            // copies the texts before it sets the result, which closes the dialog and lets the
            // call return. The inner scope ends this driver before the next one is made.
            vqusertest::TDialogDriver driver({[&](TvqCustomUserPassForm& Form) {
                logIn = ShownTexts(Form);
                Form.SetModalResult(mrCancel);
            }});
            std::string user, password;
            (void)vqUserPass::SelectUserPass(user, password, prmClasses::MakeParams());
        }
        Check("log-in", logIn, english);

        std::vector<std::string> editor;
        {
            vqmtest::TDialogDriver driver(
                {vqmtest::TDialogDriver::On<TEditConnectionForm>([&](TEditConnectionForm& Form) {
                    editor = ShownTexts(Form);
                    Form.CloseBtn()->Click();
                })});
            // False is the answer for an editor that was closed by its Close button without
            // accepting anything.
            EXPECT_FALSE(EditConnection::DoEditConnection(0));
        }
        Check("connection editor", editor, english);

        std::vector<std::string> manager;
        {
            vqmtest::TDialogDriver driver(
                {vqmtest::TDialogDriver::On<TManageConnectionsForm>([&](TManageConnectionsForm& Form) {
                    manager = ShownTexts(Form);
                    Form.CloseBtn()->Click();
                })});
            (void)prmEngines::SeedList()->Execute("ManageConnectionsMnu", prmClasses::MakeParams());
        }
        Check("connection manager", manager, english);
        // Looks for a whole caption and not a part of one, so a label with extra characters, such
        // as a leftover access-key mark, is not found.
        const auto shows = [](const std::vector<std::string>& vTexts, const std::string& vText) {
            return std::find(vTexts.begin(), vTexts.end(), vText) != vTexts.end();
        };
        // Check would accept an Arabic screen that still shows plain English captions. One known
        // label per dialog proves that the texts really follow the chosen language.
        EXPECT_TRUE(shows(editor, english ? "Server address" : "عنوان المخدم"));
        EXPECT_TRUE(shows(logIn, english ? "User name" : "اسم المستخدم"));
        EXPECT_TRUE(shows(manager, english ? "Connections" : "الاتصالات"));
    }
}

namespace {

// A designable report of one details section, as a module's report is, with
// no design named.
class TLangsBrowsedReport : public TpmrDesignReport {
public:
    using TpmrDesignReport::TpmrDesignReport;
    // The class overrides just the name and the mode. The rest is the behaviour of the base
    // report, which is what the browser window is to be tested with.
    std::string ClassName() const override { return "TLangsBrowsedReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
};

// Every caption of the toolbar items, submenus' items included.
void ItemCaptions(const TTBCustomItem& vItem, std::vector<std::string>& vCaptions) {
    // Walks the menu depth first: an item's caption comes before those of its submenu. Entries of
    // submenus that have not been opened are reached this way, which reading the visible widgets
    // would not guarantee.
    for (Integer i = 0; i < vItem.Count(); ++i) {
        const TTBCustomItem* item = vItem.Items(i);
        if (item->IsSeparator()) continue;
        vCaptions.push_back(item->Caption());
        ItemCaptions(*item, vCaptions);
    }
}

} // namespace

// The report browser window as the browser viewer opens it with the store
// loaded: its toolbar names its tools in the language, never by the names
// the code gives them, and its caption has no empty design brackets.
TEST_F(vqmLangsScreens, TheReportBrowserNamesItsToolsInTheLanguage) {
    // The names the code gives the tools, kept in a set so each shown text can be tested against
    // them. They come from the source of the browser's menu and from the registered viewers.
    std::set<std::string> rawNames;
    for (const std::string& name : BrowserToolNames())
        rawNames.insert(name);
    // Proves that the list is filled before it is used to show an absence. If the menu's source
    // were read wrongly, the check that no raw name is shown would pass for want of names.
    for (const char* name : {"PreviewViewer", "PrintViewer", "PDFPrintViewer", "ImagePrintViewer", "Stop", "Refresh00s",
                             "ExportCSV", "Actions"})
        EXPECT_TRUE(rawNames.contains(name)) << name << " is among the tool names the test knows";
    for (const char* language : {"English", "Arabic"}) {
        SCOPED_TRACE(language);
        prmLangs::Langs()->SetLanguage(language);
        const bool english = std::string_view(language) == "English";
        // Each language gets a report and a window of its own, made after SetLanguage, so the test
        // does not depend on an open toolbar changing its captions.
        auto report = rtl::New<TLangsBrowsedReport>(prmClasses::MakeParams());
        report->Prepare();
        TpmrViewer* viewer = report->FindViewer("pmrBrowserViewer");
        ASSERT_NE(viewer, nullptr);
        viewer->ViewReport();
        // The queued window events are handled here, so the form is built and shown before its
        // texts are read.
        Application()->ProcessMessages();
        TpmrBrowserForm* form = nullptr;
        // The report's list may hold other kinds of browser, so the cast picks out the link that
        // has a form. If none matches, form stays null and the assertion stops the test before it
        // is used.
        for (Integer i = 0; i < report->Browsers()->Count(); ++i)
            if (auto* link = dynamic_cast<TpmrBrowserLink*>(report->Browsers()->Items(i))) form = link->Form();
        ASSERT_NE(form, nullptr);

        std::vector<std::string> captions;
        ItemCaptions(form->Standard.Items(), captions);
        // The window's own texts and the toolbar's captions are put together. A text may occur in
        // both, which does not matter to checks that are made text by text.
        std::vector<std::string> shown = ShownTexts(*form);
        shown.insert(shown.end(), captions.begin(), captions.end());
        Check("report browser", shown, english);
        // In English a one-word tool name ("Stop", "Actions") is its own text.
        const auto plainWord = [](const std::string& vText) {
            return !vText.empty() &&
                   std::all_of(vText.begin() + 1, vText.end(), [](char C) { return C >= 'a' && C <= 'z'; });
        };
        for (const std::string& text : shown) {
            // The exception for one-word names holds in English alone. In Arabic even "Stop" on
            // the screen means that the tool's name was shown in place of its translation.
            if (!english || !plainWord(text)) {
                EXPECT_FALSE(rawNames.contains(text)) << "the tool name \"" << text << "\" is shown";
            }
            EXPECT_FALSE(text.ends_with("[]")) << "\"" << text << "\"";
        }
        if (!english) {
            // Stricter than Check, which would let a Latin caption pass in Arabic. It covers the
            // toolbar captions and not the other texts of the window.
            for (const std::string& caption : captions)
                EXPECT_TRUE(HasArabic(caption)) << "\"" << caption << "\" is not an Arabic text";
        }
        // Items are found by their name, which does not change with the language. Caption and hint
        // are compared separately because they have different texts in the store.
        const TTBCustomItem* preview = form->Standard.Items().Find("PreviewViewerMnu");
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->Caption(), english ? "Preview" : "معاينة");
        EXPECT_EQ(preview->Hint(), english ? "Print preview" : "معاينة قبل الطباعة");
        // The caption is the translated title, a dash and the report's name, compared as a whole.
        // Anything added for the unnamed design would make it differ.
        EXPECT_EQ(form->Caption(),
                  (english ? "Report browser" : "استعراض التقرير") + std::string(" – ") + report->ReportName());

        // The picture, for a person to look at.
        form->SetBounds(0, 0, 900, 300);
        Application()->ProcessMessages();
        const fs::path pictures = fs::temp_directory_path() / "vqmLangs";
        fs::create_directories(pictures);
        // One file per language, such as browser-English.png, goes to a folder in the system's
        // temporary directory. The name is the same on each run, so a later run replaces the
        // picture. Saving is checked, its content is not.
        EXPECT_TRUE(form->Widget()->grab().toImage().save(
            QString::fromStdString((pictures / (std::string("browser-") + language + ".png")).string())));

        form->Close();
        Application()->ProcessMessages();
        // Closing may already have destroyed the form. The loop therefore asks the report's list
        // whether a link still holds it and compares the pointer without following it.
        bool open = false;
        for (Integer i = 0; i < report->Browsers()->Count(); ++i)
            if (auto* link = dynamic_cast<TpmrBrowserLink*>(report->Browsers()->Items(i)))
                open = open || link->Form() == form;
        // Freed by hand just when the report still links to it. Otherwise the pointer may be
        // stale, and freeing the form a second time would break the program.
        if (open) Application()->FreeForm(form);
        // Work the report started in the background pool has to end before the next language or
        // the tear-down changes the languages and the shell beneath it.
        ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(30000));
    }
}

// The print preview window with the store loaded: every tool of its toolbar
// reads in the language, the zoom buttons among them.
TEST_F(vqmLangsScreens, ThePrintPreviewNamesItsToolsInTheLanguage) {
    for (const char* language : {"English", "Arabic"}) {
        SCOPED_TRACE(language);
        prmLangs::Langs()->SetLanguage(language);
        const bool english = std::string_view(language) == "English";
        // The window is made without a report, since the toolbar alone is of interest. It is made
        // anew for each language, after the language is set.
        auto* form = TprmForm::CreateAs<TpmrPagerPreviewForm>();
        ASSERT_NE(form, nullptr);
        form->Show();
        Application()->ProcessMessages();
        std::vector<std::string> captions;
        ItemCaptions(form->Toolbar.Items(), captions);
        Check("print preview", captions, english);
        // The comparison works both ways: an English toolbar has no Arabic letters, and an Arabic
        // one has some in each caption, so a tool without a translation fails in one of the
        // rounds.
        for (const std::string& caption : captions)
            EXPECT_EQ(HasArabic(caption), !english) << "\"" << caption << "\"";
        EXPECT_EQ(form->ZoomInMnu->Caption(), english ? "Zoom in" : "تكبير");
        EXPECT_EQ(form->ZoomOutMnu->Caption(), english ? "Zoom out" : "تصغير");
        // The test made the form and frees it. The events still waiting are handled right after,
        // before the next round opens its window.
        Application()->FreeForm(form);
        Application()->ProcessMessages();
    }
}
