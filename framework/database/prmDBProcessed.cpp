// Part of the unit prmDB: processed SQL, query log, connection file and the
// script runner.

#include "framework/database/prmDB.h"

#include "framework/objects/prmClassesEncoding.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

// --- TprmSQLProcessed -------------------------------------------------------------------------

namespace {

// The characters of a parameter name; only the first may be a blank.
bool IsNameStart(char C) {
    return C == ' ' || (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

bool IsNamePart(char C) {
    return C != ' ' && IsNameStart(C);
}

// The position (from 1, in UTF-16 units) of the character at byte Index of
// UTF-8 Text.
Integer Utf16Position(const std::string& Text, size_t Index) {
    return static_cast<Integer>(rtl::Utf16Length(std::string_view(Text).substr(0, Index))) + 1;
}

// What the scan of one statement text gives: the processed text and its
// markers in order (each occurrence's number and name).
struct TParamLayout {
    std::string SQL;
    std::vector<std::pair<Integer, std::string>> Marks;
};

// The layouts of the statement texts scanned so far, by text, shared by the
// commands of every connection and thread: a writer that makes a new command
// of the same text for every document has it scanned once. A text that does
// not scan is not kept (it raises at each parse). The layouts are forgotten
// all at once when they pass kMaxTexts texts or kMaxBytes bytes, so that
// texts that write their values in never fill the memory.
class TParamLayouts {
public:
    static TParamLayouts& Instance() {
        static TParamLayouts layouts;
        return layouts;
    }

    std::shared_ptr<const TParamLayout> Find(const std::string& Text, const std::string& ParamChar,
                                             Integer Options) const {
        std::shared_lock lock(FLock);
        const auto found = FByText.find(Text);
        if (found == FByText.end()) return nullptr;
        for (const TKept& kept : found->second)
            if (kept.Options == Options && kept.ParamChar == ParamChar) return kept.Layout;
        return nullptr;
    }

    void Keep(const std::string& Text, const std::string& ParamChar, Integer Options,
              std::shared_ptr<const TParamLayout> Layout) {
        const size_t bytes = Text.size() + Layout->SQL.size();
        if (bytes > kMaxBytes) return;
        std::unique_lock lock(FLock);
        if (FByText.size() >= kMaxTexts || FBytes + bytes > kMaxBytes) {
            FByText.clear();
            FBytes = 0;
        }
        std::vector<TKept>& kept = FByText[Text];
        for (const TKept& one : kept)
            if (one.Options == Options && one.ParamChar == ParamChar) return;
        kept.push_back({ParamChar, Options, std::move(Layout)});
        FBytes += bytes;
    }

private:
    static constexpr size_t kMaxTexts = 4096;
    static constexpr size_t kMaxBytes = size_t{16} << 20;

    struct TKept {
        std::string ParamChar;
        Integer Options;
        std::shared_ptr<const TParamLayout> Layout;
    };

    mutable std::shared_mutex FLock;
    std::unordered_map<std::string, std::vector<TKept>> FByText;
    size_t FBytes = 0;
};

// The options that change a layout, as one number.
Integer LayoutOptions(TkvcParseSQLOptions Options) {
    return (Options.Contains(psoGenerateParams) ? 1 : 0) | (Options.Contains(psoAddParamsID) ? 2 : 0) |
           (Options.Contains(psoAddParamsNames) ? 4 : 0);
}

} // namespace

void TprmSQLProcessed::AddSQL(std::string_view vSQL) {
    const size_t needed = static_cast<size_t>(FPos) + vSQL.size();
    if (needed >= FBuffer.size()) {
        const size_t capacity = FBuffer.empty() ? vSQL.size() + 2048 : FBuffer.size() * 2 + vSQL.size();
        FBuffer.resize(capacity);
    }
    FBuffer.replace(static_cast<size_t>(FPos), vSQL.size(), vSQL);
    FPos += static_cast<Integer>(vSQL.size());
}

std::string TprmSQLProcessed::GetSQL() const {
    return FBuffer.substr(0, static_cast<size_t>(FPos));
}

void TprmSQLProcessed::Clear() {
    TkvcProcessedSQL::Clear();
    FPos = 0;
}

void TprmSQLProcessed::ParseSQL(TkvcSQLCommand& Command, TkvcParseSQLOptions Options) {
    const std::string whole = Command.SQL().Text();
    const bool scanned = !Options.Contains(psoNoParams) && Command.ProcessSQL();
    TkvcSQLConnection* connection = scanned ? Command.Connection() : nullptr;
    const std::string paramChar = connection != nullptr ? connection->GetParamChar() : "?";
    const Integer layoutOptions = LayoutOptions(Options);
    // A text kept was not empty and scanned without fault.
    std::shared_ptr<const TParamLayout> layout =
        scanned ? TParamLayouts::Instance().Find(whole, paramChar, layoutOptions) : nullptr;
    if (layout == nullptr && rtl::Trim(whole).empty()) throw EprmException("Empty SQL to parse!");
    Clear();
    if (!scanned) {
        // The text goes to the engine as written; the parameters stay.
        AddSQL(whole);
        return;
    }
    if (layout != nullptr) {
        AddSQL(layout->SQL);
        for (const auto& [id, name] : layout->Marks)
            Add(id, name, -1);
    } else {
        Scan(rtl::Trim(whole) + " ", paramChar, Options);
        auto made = std::make_shared<TParamLayout>();
        made->SQL = GetSQL();
        made->Marks.reserve(static_cast<size_t>(Count()));
        for (const TkvcSQLName* name : *this)
            made->Marks.emplace_back(name->ID, name->Name);
        TParamLayouts::Instance().Keep(whole, paramChar, layoutOptions, std::move(made));
    }

    Command.Params().Clear();
    Command.Binds().Clear();
    for (const TkvcSQLName* name : *this)
        Command.Binds().Add(Command.Params().Require(name->Name));
}

void TprmSQLProcessed::Scan(const std::string& Text, const std::string& ParamChar, TkvcParseSQLOptions Options) {
    enum TState { sNormal, sComment, sString, sName };
    TState state = sNormal;
    char quote = '\'';
    std::string name;
    bool quotedName = false;
    size_t markerByte = 0; // where the current marker stands, for a message
    Integer number = 1;
    // The mark's number: copied after the mark when asked for, then counted.
    const auto numberMark = [&] {
        const Integer id = number;
        if (Options.Contains(psoAddParamsID)) AddSQL(rtl::IntToStr(number));
        ++number;
        return id;
    };
    const size_t length = Text.size();
    const std::string_view text(Text);
    // Copies the characters from p up to the state's next character of note
    // (vNext, npos for none) at once, as the loop would copy them one by one;
    // in a string or comment (vClosing) the last character, which raises
    // there, is left to the loop.
    const auto copyRun = [&](size_t& p, size_t vNext, bool vClosing) {
        size_t end = vNext == std::string_view::npos ? length : vNext;
        if (vClosing && end + 1 >= length) end = length - 1;
        AddSQL(text.substr(p, end - p));
        p = end - 1;
    };
    for (size_t p = 0; p < length; ++p) {
        const char c = Text[p];
        const bool last = p + 1 >= length;
        const char d = last ? '\0' : Text[p + 1];
        switch (state) {
        case sNormal:
            if (c != '"' && c != '\'' && c != '/' && c != '?') {
                copyRun(p, text.find_first_of("\"'/?", p), false);
                continue;
            }
            if (c == '"' || c == '\'') {
                quote = c;
                state = sString;
            } else if (c == '/' && d == '*') {
                AddSQL(std::string_view(&c, 1));
                ++p;
                state = sComment;
            } else if (c == '?') {
                markerByte = p;
                AddSQL(ParamChar);
                name.clear();
                quotedName = false;
                state = sName;
            }
            break;
        case sComment:
            if (!last && !(c == '*' && d == '/')) {
                copyRun(p, text.find("*/", p), true);
                continue;
            }
            if (last) throw EprmException("EOF in comment detected: " + rtl::IntToStr(Utf16Position(Text, p)));
            if (c == '*' && d == '/') state = sNormal;
            break;
        case sString:
            if (!last && c != quote) {
                copyRun(p, text.find(quote, p), true);
                continue;
            }
            if (last) throw EprmException("EOF in string detected: " + rtl::IntToStr(Utf16Position(Text, p)));
            if (c == quote) {
                if (d == quote) {
                    AddSQL(std::string_view(&c, 1));
                    ++p;
                } else {
                    state = sNormal;
                }
            }
            break;
        case sName:
            if (quotedName) {
                if (c == '"') {
                    // No value could ever be given to a parameter without a name.
                    if (name.empty())
                        throw EprmException("Parameter name expected: the quoted name of the marker at " +
                                            rtl::IntToStr(Utf16Position(Text, markerByte)) + " is empty");
                    ++p;
                    Add(numberMark(), name, -1);
                    name.clear();
                    state = sNormal;
                } else if (last) {
                    // The appended blank was read as part of the name: its quote never closed.
                    throw EprmException("EOF in string detected: " + rtl::IntToStr(Utf16Position(Text, p)));
                } else {
                    name += c;
                }
                break;
            }
            if (c == '"') {
                quotedName = true;
            } else if (IsNameStart(c)) {
                name += c;
                if (Options.Contains(psoAddParamsNames)) AddSQL(std::string_view(&c, 1));
            } else if (Options.Contains(psoGenerateParams)) {
                name = "_Param_" + rtl::IntToStr(number);
                Add(numberMark(), name, -1);
                state = sNormal;
            } else {
                throw EprmException("Parameter name expected");
            }
            if (!quotedName && state == sName && !IsNamePart(d)) {
                ++p;
                state = sNormal;
                Add(numberMark(), name, -1);
            }
            break;
        }
        if (state != sName && p < length) AddSQL(std::string_view(&Text[p], 1));
    }
}

// --- query log ----------------------------------------------------------------------------------

namespace prmDB {

// Names whose values are secrets whatever the log mode.
bool IsSecretName(std::string_view Name) {
    static constexpr std::array<std::string_view, 4> secrets = {"pass", "pwd", "secret", "token"};
    const std::string lower = rtl::LowerCase(Name);
    for (const std::string_view secret : secrets)
        if (lower.find(secret) != std::string::npos) return true;
    return false;
}

} // namespace prmDB

namespace {

using prmDB::IsSecretName;

template <typename Items> void LogValues(const Items& List, const std::string& Title) {
    prmClasses::LogWriteln(Title);
    const bool debug = prmClasses::IsDebugMode();
    for (const auto* item : List) {
        const std::string name = item->GetName();
        const std::string value = debug && !IsSecretName(name) ? kvFields::ReadAsString(item) : "***";
        prmClasses::LogWriteln(name + " = " + value);
    }
}

} // namespace

namespace prmDB {

void LogQuery(const TkvcSQLCommand& Command) {
    prmClasses::LogWriteln(Command.SQL());
    if (!Command.Prepared()) return;
    if (Command.Params().Count() > 0) LogValues(Command.Params(), "---------Params-----------");
    if (Command.Fields() != nullptr) LogValues(*Command.Fields(), "---------Fields-----------");
}

TkvDataType TypeToDBDataType(std::string_view Text) {
    if (Text == "date" || Text == "time" || Text == "timestamp") return dtDateTime;
    if (Text == "integer" || Text == "bigint" || Text == "int") return dtInteger;
    return dtUnknown;
}

// --- connection file ----------------------------------------------------------------------------

void SaveConnectionParams(const std::string& FileName, IMiscParams& vParams) {
    auto profile = rtl::New<TDataConnectionParams>();
    profile->SetDBName(vParams.GetParam("DBName")->GetAsString());
    profile->SetDBHost(vParams.GetParam("DBHost")->GetAsString());
    profile->SetDBPort(vParams.GetParam("DBPort")->GetAsString());
    profile->SetDBUser(vParams.GetParam("DBUserName")->GetAsString());
    profile->SetDBPass(vParams.GetParam("DBPassword")->GetAsString());
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(prmClasses::prmTextEncrypt(profile->GetAsString()));

    // The file holds a password: only its owner may read it.
    const int fd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) rtl::RaiseCannot<EFCreateError>("create file", FileName);
    struct TClose {
        int Fd;
        ~TClose() { ::close(Fd); }
    } closer{fd};
    if (::fchmod(fd, 0600) != 0) rtl::RaiseCannot<EFCreateError>("protect file", FileName);
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            rtl::RaiseCannot<EWriteError>("write file", FileName);
        }
        written += static_cast<size_t>(n);
    }
}

std::unique_ptr<TDataConnectionParams> CreateConnectionParams(const std::string& Text) {
    auto profile = rtl::New<TDataConnectionParams>();
    try {
        profile->SetAsString(prmClasses::prmTextDecrypt(Text));
    } catch (...) {
        // A damaged text gives an empty profile.
        profile->Clear();
    }
    return profile;
}

std::unique_ptr<TDataConnectionParams> LoadConnectionParams(const std::string& FileName) {
    std::string text;
    try {
        const TBytes bytes = kvUtils::LoadFileBytes(FileName);
        text = rtl::Utf16LEBytesToUtf8(bytes.data(), bytes.size() / 2 * 2);
    } catch (...) {
        // A missing or unreadable file gives an empty profile.
        return rtl::New<TDataConnectionParams>();
    }
    return CreateConnectionParams(text);
}

} // namespace prmDB

// --- TDataConnectionParams ---------------------------------------------------------------------

const TPropTable TDataConnectionParams::Table{
    "TDataConnectionParams",
    nullptr,
    {rtl::MakeProp("DBName", &TDataConnectionParams::DBName, &TDataConnectionParams::SetDBName),
     rtl::MakeProp("DBHost", &TDataConnectionParams::DBHost, &TDataConnectionParams::SetDBHost),
     rtl::MakeProp("DBPort", &TDataConnectionParams::DBPort, &TDataConnectionParams::SetDBPort),
     rtl::MakeProp("DBUser", &TDataConnectionParams::DBUser, &TDataConnectionParams::SetDBUser),
     rtl::MakeProp("DBPass", &TDataConnectionParams::DBPass, &TDataConnectionParams::SetDBPass),
     rtl::MakeProp("SVPort", &TDataConnectionParams::SVPort, &TDataConnectionParams::SetSVPort)},
    {}};

namespace {
TPropTableRegistrar connectionParamsTable(&TDataConnectionParams::Table);
} // namespace

void TDataConnectionParams::Clear() {
    TVQLProfile::Clear();
    FDBPort.clear();
    FDBPass.clear();
    FDBHost.clear();
    FDBUser.clear();
    FDBName.clear();
    FSVPort.clear();
}

// --- TprmDBScript -------------------------------------------------------------------------------

void TprmDBScript::Execute(const std::string& vScript, const std::string& vName) {
    DoExecute(FTransaction, vScript, vName);
}

void TprmDBScript::DoExecute(TkvcSQLTransaction* vTR, const std::string& vScript, const std::string& /*vName*/) {
    if (vTR == nullptr) throw EkvcException("Transaction not assigned");
    TprmSQLScriptBuffer buffer;
    std::unique_ptr<TkvcSQLCommand> command = vTR->CreateCommand();
    prmClasses::LogBeginTickDebug();
    struct TEndTick {
        const TprmSQLScriptBuffer& Buffer;
        ~TEndTick() {
            try {
                prmClasses::LogEndTick("Script Count [%d]", {Buffer.StatementCount()});
            } catch (...) {
            }
        }
    } endTick{buffer};
    buffer.Write(vScript);
    for (buffer.First(); !buffer.Eof(); buffer.Next()) {
        if (buffer.StatementIsEmpty()) continue;
        const std::string statement = buffer.SQLStatement();
        command->Close();
        command->SetSQLText(statement);
        try {
            command->Execute();
        } catch (const std::exception& e) {
            throw Exception(rtl::Format("Error [%s]: %s", {e.what(), statement}));
        }
    }
}
