// Part of the unit vqeSessions: attachments (their rows and their bytes in
// the firm's store) and the fingerprints of elements.

#include "core/session/vqeHosters.h"
#include "core/session/vqeSessions.h"
#include "core/session/vqeSessionsIndexing.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsImages.h"
#include "framework/objects/prmUtilsProcesses.h"
#include "framework/params/pmpUtils.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include "platform/os/osXdg.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A table name a statement may quote: [A-Za-z_][A-Za-z0-9_]*.
bool IsPlainName(const std::string& vName) {
    if (vName.empty() || std::isdigit(static_cast<unsigned char>(vName.front()))) return false;
    return std::all_of(vName.begin(), vName.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_'; }) &&
           std::all_of(vName.begin(), vName.end(), [](unsigned char c) { return c < 0x80; });
}

void CheckTable(const std::string& vTable) {
    if (!IsPlainName(vTable)) throw vqeHosters::EHosterError("Cannot use the table \"" + vTable + "\": not a name");
}

// The TFileStream of a file to read; nullptr (logged) when it cannot be opened.
std::unique_ptr<TFileStream> OpenFile(const std::string& vFileName) {
    try {
        return std::make_unique<TFileStream>(vFileName, fmOpenRead | fmShareDenyNone);
    } catch (const std::exception& e) {
        prmClasses::LogWrite("Cannot open file \"" + vFileName + "\": " + e.what());
        return nullptr;
    }
}

// --- the text of the search vector -----------------------------------------------------------

// A letter or a mark of the Arabic script (not its digits or punctuation).
bool IsArabicLetter(char32_t c) {
    return (c >= 0x0621 && c <= 0x065F) || c == 0x0670 || (c >= 0x0671 && c <= 0x06D3) || c == 0x06D5 ||
           (c >= 0x06FA && c <= 0x06FF);
}

// The forms of an Arabic word without the one-letter words written joined
// before its definite article, and without the article: "و" or "ف", then
// "ب" or "ك", then "ال" ("وبالقلم" gives "القلم" and "قلم", "الكتاب" gives
// "كتاب"), or "و" or "ف" and "لل" ("للطلاب" gives "طلاب": "ل" takes the
// article's alef). None when the word has no article or fewer than two
// letters would be left.
std::vector<std::string_view> WithoutArticle(std::string_view vWord) {
    const auto skip = [&](std::initializer_list<std::string_view> vLetters) {
        for (const std::string_view letter : vLetters)
            if (vWord.starts_with(letter)) {
                vWord.remove_prefix(letter.size());
                return true;
            }
        return false;
    };
    const std::string_view whole = vWord;
    std::vector<std::string_view> forms;
    (void)skip({"\u0648", "\u0641"});     // و ف
    if (!skip({"\u0644\u0644"})) {        // لل
        (void)skip({"\u0628", "\u0643"}); // ب ك
        if (vWord != whole) forms.push_back(vWord);
        if (!skip({"\u0627\u0644"})) return {}; // ال
    }
    size_t at = 0;
    int letters = 0;
    while (at < vWord.size() && letters < 2) {
        (void)rtl::Utf8Decode(vWord, at);
        ++letters;
    }
    if (letters < 2) return {};
    forms.push_back(vWord);
    return forms;
}

// The text a search vector is made of: vText as UTF-8, each Arabic word that
// carries the article followed by the same word without it, so that a search
// for a word finds it with its article too (as a search by ILIKE does).
std::string SearchText(std::string_view vText) {
    const std::string valid = rtl::ValidUtf8(vText);
    std::string text;
    text.reserve(valid.size() + valid.size() / 8);
    size_t at = 0;
    while (at < valid.size()) {
        const size_t start = at;
        const char32_t c = rtl::Utf8Decode(valid, at);
        if (!IsArabicLetter(c)) {
            text.append(valid, start, at - start);
            continue;
        }
        size_t end = at;
        for (size_t next = end; next < valid.size() && IsArabicLetter(rtl::Utf8Decode(valid, next)); end = next) {
        }
        const std::string_view word = std::string_view(valid).substr(start, end - start);
        text += word;
        for (const std::string_view form : WithoutArticle(word)) {
            text += ' ';
            text += form;
        }
        at = end;
    }
    return text;
}

// What PostgreSQL keeps of one tsvector's lexemes and positions (bytes): a
// longer vector raises.
constexpr Int64 SearchVectorRoom = (1 << 20) - 1;
// What this code lets a vector take, below that room by a margin for the few
// words a cut between two pieces may make.
constexpr Int64 SearchVectorBudget = SearchVectorRoom - (64 << 10);
// A text up to this size always fits: no word costs a vector more than six
// times its bytes.
constexpr size_t SafeSearchTextBytes = 128 << 10;
// The pieces a longer text is measured in.
constexpr size_t SearchPieceBytes = 64 << 10;

// Where the piece of vText starting at vStart ends: after the last blank
// within SearchPieceBytes, else after the last character that is no letter
// or digit of ASCII, else at the last character's end.
size_t SearchPieceEnd(std::string_view vText, size_t vStart) {
    if (vText.size() - vStart <= SearchPieceBytes) return vText.size();
    const std::string_view piece = vText.substr(vStart, SearchPieceBytes);
    size_t cut = piece.find_last_of(" \t\r\n\f\v");
    if (cut == std::string_view::npos)
        for (size_t i = piece.size(); i-- > 0 && cut == std::string_view::npos;) {
            const auto c = static_cast<unsigned char>(piece[i]);
            if (c < 0x80 && !std::isalnum(c)) cut = i;
        }
    if (cut == std::string_view::npos) {
        // The text goes on past the piece: its next byte is there to look at.
        cut = piece.size();
        while (cut > 1 && (static_cast<unsigned char>(vText[vStart + cut]) & 0xC0) == 0x80)
            --cut;
        return vStart + cut;
    }
    return vStart + cut + 1;
}

// vText cut, at a word's end, to what the English search vector of
// "Attachments" holds: the whole text when it fits. The size is counted from
// the lexemes PostgreSQL gives each piece of the text, a lexeme and its
// positions as a tsvector keeps them. A text cut is logged.
std::string FittedSearchText(TkvcSQLTransaction& vTransaction, std::string vText, const std::string& vName) {
    if (vText.size() <= SafeSearchTextBytes) return vText;
    std::unordered_map<std::string, Int64> positions;
    Int64 used = 0;
    size_t end = 0;
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select lexeme, coalesce(array_length(positions, 1), 0) from unnest(to_tsvector('english', ?Text))");
    while (end < vText.size()) {
        const size_t next = SearchPieceEnd(vText, end);
        kvFields::WriteAsString(command->Param("Text"), vText.substr(end, next - end));
        Int64 grown = used;
        std::vector<std::pair<std::string, Int64>> counted;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            std::string lexeme = kvFields::ReadAsString(command->Fields()->Items(0));
            const Int64 count = kvFields::ReadAsInt64(command->Fields()->Items(1));
            const auto known = positions.find(lexeme);
            const Int64 before = known == positions.end() ? 0 : known->second;
            const Int64 after = std::min<Int64>(before + count, 256);
            // Its bytes, one of alignment, the count of its positions, and
            // two bytes a position.
            if (known == positions.end()) grown += static_cast<Int64>(lexeme.size()) + 1 + 2;
            grown += 2 * (after - before);
            counted.emplace_back(std::move(lexeme), after);
        }
        command->Close();
        if (grown > SearchVectorBudget) break;
        used = grown;
        for (auto& [lexeme, count] : counted)
            positions[std::move(lexeme)] = count;
        end = next;
    }
    if (end < vText.size()) {
        prmClasses::LogWrite("The text of the attachment \"" + vName +
                             "\" is longer than a search vector holds: its first " + std::to_string(end) + " of " +
                             std::to_string(vText.size()) + " bytes are indexed");
        vText.resize(end);
    }
    return vText;
}

// Inserts the row on vTransaction (AttData the English text search vector
// of Data); its new AttID, also left in vRec.ID.
Int64 InsertRow(TkvcSQLTransaction& vTransaction, TAttachmentsRec& vRec) {
    const std::string text = FittedSearchText(vTransaction, SearchText(vRec.Data), vRec.Name);
    prmDB::TRExecute(
        vTransaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText(
                "insert into \"Attachments\" (\"AttGuid\", \"AttCode\", \"AttRefMuniment\", \"AttRefID\", "
                "\"AttRefNumber\", \"AttName\", \"AttSize\", \"AttExtension\", \"AttType\", \"AttOID\", \"AttData\", "
                "\"AttCaption\", \"AttNumber\", \"AttNote\", \"AttDate\") values (?Guid, ?Code, ?RefMuniment, "
                "?RefID, ?RefNumber, ?Name, ?Size, ?Extension, ?Type, ?OID, to_tsvector('english', ?Text), "
                "?Caption, ?Number, ?Note, ?Date) returning \"AttID\"");
            kvFields::WriteAsString(Command.Param("Guid"), vRec.Guid);
            kvFields::WriteAsString(Command.Param("Code"), vRec.Code);
            kvFields::WriteAsInteger(Command.Param("RefMuniment"), vRec.RefMuniment);
            kvFields::WriteAsInt64(Command.Param("RefID"), vRec.RefID);
            kvFields::WriteAsInt64(Command.Param("RefNumber"), vRec.RefNumber);
            kvFields::WriteAsString(Command.Param("Name"), vRec.Name);
            kvFields::WriteAsInt64(Command.Param("Size"), vRec.Size);
            kvFields::WriteAsString(Command.Param("Extension"), vRec.Extension);
            kvFields::WriteAsInteger(Command.Param("Type"), vRec.TypeFld);
            kvFields::WriteAsString(Command.Param("OID"), vRec.OID);
            kvFields::WriteAsString(Command.Param("Text"), text);
            kvFields::WriteAsString(Command.Param("Caption"), vRec.Caption);
            kvFields::WriteAsInteger(Command.Param("Number"), vRec.Number);
            kvFields::WriteAsString(Command.Param("Note"), vRec.Note);
            kvFields::WriteAsDateTime(Command.Param("Date"), vRec.Date);
            if (Command.Execute(true) && !Command.Done()) vRec.ID = kvFields::ReadAsInt64(Command.Fields()->Items(0));
        },
        false);
    return vRec.ID;
}

// Size, Name, Caption and Extension from the file; with vIndexing Data from
// the stream's text.
void DescribeFile(TAttachmentsRec& vRec, const fs::path& vFile, TStream& vStream, bool vIndexing) {
    vRec.Size = vStream.Size();
    vRec.Name = vFile.filename().string();
    vRec.Caption = vFile.stem().string();
    vRec.Extension = vFile.extension().string();
    if (vIndexing) vRec.Data = vqrIndexing().ExtractText(vRec.Caption, vRec.Extension, vStream);
    vStream.SetPosition(0);
}

// The longest file name the file system of vFolder takes (bytes).
size_t LongestFileName(const fs::path& vFolder) {
    const long longest = ::pathconf(vFolder.empty() ? "." : vFolder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<size_t>(longest) : 255;
}

// The name a download into vLeaf is written under until it is whole: vLeaf
// and ".part", its start cut at a character's end when that would be longer
// than vLongest.
std::string PartialFileName(const std::string& vLeaf, size_t vLongest) {
    constexpr std::string_view suffix = ".part";
    std::string name = vLeaf;
    if (name.size() + suffix.size() > vLongest) {
        size_t cut = vLongest > suffix.size() ? vLongest - suffix.size() : 0;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return name + std::string(suffix);
}

struct TElementRow {
    Int64 ID = 0;
    Int64 Image = 0;
};

// The code of an imported file: its folder's name below the root, or for a
// file in the root its name without extension.
std::string ImportCode(const fs::path& vFile, const fs::path& vRoot) {
    const fs::path folder = vFile.parent_path();
    std::error_code failed;
    if (fs::equivalent(folder, vRoot, failed)) return vFile.stem().string();
    return folder.filename().string();
}

} // namespace

std::string vqeSessions::AttachmentSearchText(TkvcSQLTransaction& vTransaction, std::string_view vText,
                                              const std::string& vName) {
    return FittedSearchText(vTransaction, SearchText(vText), vName);
}

std::string TvqeSession::UploadAttachment(TStream& vStream, const std::string& vName) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return {};
    return vqeHosters::Upload(*transaction, vStream, vName);
}

bool TvqeSession::DownloadAttachment(const std::string& vKey, TStream& vStream) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr || vKey.empty()) return false;
    return vqeHosters::Download(*transaction, vKey, vStream);
}

bool TvqeSession::DownloadAttachment(const std::string& vKey, const std::string& vFileName) {
    if (vKey.empty() || vFileName.empty()) return false;
    const fs::path target(vFileName);
    const size_t longest = LongestFileName(target.parent_path());
    const std::string leaf = target.filename().string();
    if (leaf.size() > longest) {
        prmClasses::LogWrite("Cannot write file \"" + vFileName +
                             "\": " + std::make_error_code(std::errc::filename_too_long).message());
        return false;
    }
    const std::string partial = (target.parent_path() / PartialFileName(leaf, longest)).string();
    bool done = false;
    try {
        TFileStream file(partial, fmCreate);
        done = DownloadAttachment(vKey, file);
    } catch (const std::exception& e) {
        prmClasses::LogWrite("Cannot write file \"" + vFileName + "\": " + e.what());
        done = false;
    }
    std::error_code failed;
    if (done) fs::rename(partial, vFileName, failed);
    if (!done || failed) {
        if (failed) prmClasses::LogWrite("Cannot write file \"" + vFileName + "\": " + failed.message());
        fs::remove(partial, failed);
        return false;
    }
    return true;
}

Int64 TvqeSession::InsertAttachemnt(TAttachmentsRec& vRec, const std::string& vFileName, bool vIndexing) {
    std::error_code failed;
    if (!fs::is_regular_file(vFileName, failed)) return 0;
    const std::unique_ptr<TFileStream> file = OpenFile(vFileName);
    if (!file) return 0;
    DescribeFile(vRec, vFileName, *file, vIndexing);
    return InsertAttachemnt(vRec, *file);
}

Int64 TvqeSession::InsertAttachemnt(TAttachmentsRec& vRec, TStream& vStream) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return 0;
    Int64 id = 0;
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLTransaction& Transaction) {
            const std::string key = vqeHosters::Upload(Transaction, vStream, vRec.Name);
            if (key.empty()) return;
            vRec.OID = key;
            id = InsertRow(Transaction, vRec);
        },
        false);
    return id;
}

Int64 TvqeSession::UpdateAttachemnt(Int64 vID, const std::string& vFileName, bool vIndexing) {
    TkvcSQLTransaction* transaction = GetTransaction();
    std::error_code failed;
    if (transaction == nullptr || vID == 0 || !fs::is_regular_file(vFileName, failed)) return 0;
    const std::unique_ptr<TFileStream> file = OpenFile(vFileName);
    if (!file) return 0;
    Int64 result = 0;
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLTransaction& Transaction) {
            const TAttachmentsRec rec = TAttachmentsRec::Create(Transaction, vID);
            if (rec.ID == 0) return;
            const fs::path path(vFileName);
            const std::string text =
                vIndexing ? vqrIndexing().ExtractText(path.stem().string(), path.extension().string(), *file)
                          : std::string();
            const std::string key = vqeHosters::Upload(Transaction, *file, rec.Name);
            if (key.empty()) return;
            const std::string searched = FittedSearchText(Transaction, SearchText(text), rec.Name);
            std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
                "update \"Attachments\" set \"AttOID\" = ?OID, \"AttSize\" = ?Size, \"AttData\" = "
                "to_tsvector('english', ?Text) where \"AttID\" = ?ID");
            kvFields::WriteAsString(command->Param("OID"), key);
            kvFields::WriteAsInt64(command->Param("Size"), file->Size());
            kvFields::WriteAsString(command->Param("Text"), searched);
            kvFields::WriteAsInt64(command->Param("ID"), vID);
            (void)command->Execute(false);
            result = vID;
        },
        false);
    return result;
}

std::string TvqeSession::CopyAttachemnt(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vDestination,
                                        const std::string& vName, const std::string& vKey) {
    return vqeHosters::Copy(vSource, vDestination, vName, vKey);
}

bool TvqeSession::CopyAttachemnt(TAttachmentsRec& vRec, const std::string& vKey) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr || vKey.empty()) return false;
    bool done = false;
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLTransaction& Transaction) {
            const std::string key = vqeHosters::Copy(Transaction, Transaction, vRec.Name, vKey);
            if (key.empty()) return;
            vRec.OID = key;
            done = InsertRow(Transaction, vRec) != 0;
        },
        false);
    return done;
}

bool TvqeSession::ImportElmAttachments(const std::string& vTable, const std::string& vFolder) {
    CheckTable(vTable);
    TkvcSQLTransaction* transaction = GetTransaction();
    std::error_code failed;
    if (transaction == nullptr || !fs::is_directory(vFolder, failed)) return false;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(vFolder, failed); !failed && it != fs::end(it);
         it.increment(failed))
        if (it->is_regular_file(failed)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    struct TFailed {};
    try {
        prmDB::TRExecute(
            *transaction,
            [&](TkvcSQLTransaction& Transaction) {
                std::map<std::string, TElementRow> elements;
                {
                    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
                        "select \"ElmID\", \"ElmCode\", \"ElmImage\" from \"" + vTable + "\"");
                    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
                        elements[kvFields::ReadAsString(command->Fields()->Items(1))] = {
                            kvFields::ReadAsInt64(command->Fields()->Items(0)),
                            kvFields::ReadAsInt64(command->Fields()->Items(2))};
                }
                for (const fs::path& file : files) {
                    const auto element = elements.find(ImportCode(file, vFolder));
                    if (element == elements.end()) {
                        prmClasses::LogWrite("ImportElmAttachments: no element of \"" + vTable + "\" for \"" +
                                             file.string() + "\"");
                        continue;
                    }
                    const std::unique_ptr<TFileStream> stream = OpenFile(file.string());
                    if (!stream) throw TFailed();
                    TAttachmentsRec rec;
                    rec.Guid = "Elements";
                    rec.RefID = element->second.ID;
                    DescribeFile(rec, file, *stream, true);
                    rec.OID = vqeHosters::Upload(Transaction, *stream, rec.Name);
                    if (rec.OID.empty()) throw TFailed();
                    InsertRow(Transaction, rec);
                    if (element->second.Image == 0 && prmUtils::IsImageFile(rec.Extension)) {
                        std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
                            "update \"" + vTable + "\" set \"ElmImage\" = ?Image where \"ElmID\" = ?ID");
                        kvFields::WriteAsInt64(command->Param("Image"), rec.ID);
                        kvFields::WriteAsInt64(command->Param("ID"), element->second.ID);
                        (void)command->Execute(false);
                        element->second.Image = rec.ID;
                    }
                }
            },
            false);
    } catch (const TFailed&) {
        return false;
    }
    return true;
}

std::string TvqeSession::ExportElmAttachments(const std::string& vTable, const std::string& vRoot, bool vOpen) {
    CheckTable(vTable);
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return {};
    const std::string database = vqeHosters::SafeFileName(DatabaseName());
    if (database.empty()) return {};
    const fs::path root = vRoot.empty() ? fs::path(osXdg::UserDir("DOCUMENTS")) : fs::path(vRoot);
    const fs::path folder = root / database / "images" / vTable;
    struct TRow {
        std::string Code, Name, Key;
    };
    std::vector<TRow> rows;
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("select e.\"ElmCode\", a.\"AttName\", a.\"AttOID\" from \"Attachments\" a inner join \"" +
                               vTable +
                               "\" e on e.\"ElmID\" = a.\"AttRefID\" where a.\"AttGuid\" = 'Elements' "
                               "order by e.\"ElmCode\", a.\"AttID\"");
            for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
                rows.push_back({kvFields::ReadAsString(Command.Fields()->Items(0)),
                                kvFields::ReadAsString(Command.Fields()->Items(1)),
                                kvFields::ReadAsString(Command.Fields()->Items(2))});
        },
        false);
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed) {
        prmClasses::LogWrite("Cannot make the folder \"" + folder.string() + "\": " + failed.message());
        return {};
    }
    for (const TRow& row : rows) {
        const std::string code = vqeHosters::SafeFileName(row.Code);
        const std::string name = vqeHosters::SafeFileName(row.Name);
        const fs::path target = folder / code / name;
        if (code.empty() || name.empty() || !kvUtils::IsPathInside(target.string(), folder.string())) {
            prmClasses::LogWrite("ExportElmAttachments: skipped \"" + row.Code + "/" + row.Name +
                                 "\": not a file name");
            continue;
        }
        fs::create_directories(target.parent_path(), failed);
        if (failed || !DownloadAttachment(row.Key, target.string()))
            prmClasses::LogWrite("ExportElmAttachments: cannot write \"" + target.string() + "\"");
    }
    if (vOpen) prmUtils::ShellFile(folder.string());
    return folder.string();
}

std::unique_ptr<TPicture> TvqeSession::CreateOIDGraphic(const std::string& vKey, const std::string& vName) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return nullptr;
    return vqeHosters::CreateOIDGraphic(*transaction, vKey, vName);
}

// --- fingerprints -------------------------------------------------------------------------------

void TvqeSession::InsertElmFinger(Integer vElement, Integer vFinger, const std::string& vImage,
                                  const std::string& vFMD) {
    if (vElement == 0 || vFinger == 0) return;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into \"ElmFingers\" (\"EmfElement\", \"EmfFinger\", \"EmfImage\", \"EmfFMD\") "
                           "values (?Element, ?Finger, ?Image, ?FMD)");
        kvFields::WriteAsInteger(Command.Param("Element"), vElement);
        kvFields::WriteAsInteger(Command.Param("Finger"), vFinger);
        kvFields::WriteAsString(Command.Param("Image"), vImage);
        kvFields::WriteAsString(Command.Param("FMD"), vFMD);
        (void)Command.Execute(false);
    });
}

void TvqeSession::DeleteElmFinger(Integer vElement, Integer vFinger) {
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("delete from \"ElmFingers\" where \"EmfElement\" = ?Element and \"EmfFinger\" = ?Finger");
        kvFields::WriteAsInteger(Command.Param("Element"), vElement);
        kvFields::WriteAsInteger(Command.Param("Finger"), vFinger);
        (void)Command.Execute(false);
    });
}

std::unique_ptr<TPicture> TvqeSession::LookupElmFingerBlur(Integer vElement, Integer vFinger) {
    if (!DBConnected()) return nullptr;
    std::string image;
    TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"EmfImage\" from \"ElmFingers\" where \"EmfElement\" = ?Element and "
                           "\"EmfFinger\" = ?Finger and coalesce(\"EmfImage\", '') <> '' limit 1");
        kvFields::WriteAsInteger(Command.Param("Element"), vElement);
        kvFields::WriteAsInteger(Command.Param("Finger"), vFinger);
        if (Command.Execute(true) && !Command.Done()) image = kvFields::ReadAsString(Command.Fields()->Items(0));
    });
    if (image.empty()) return nullptr;
    std::unique_ptr<TPicture> stored;
    try {
        stored = prmUtils::TextToImage(image);
    } catch (const std::exception& e) {
        prmClasses::LogWrite("Cannot read the fingerprint picture of " + std::to_string(vElement) + ": " + e.what());
    }
    return LookupElmFingerBlur(stored.get());
}

std::unique_ptr<TPicture> TvqeSession::LookupElmFingerBlur(const TPicture* vGraphic) {
    return FingerBlur(vGraphic, pmu::ExePath());
}

namespace {

// Three passes of a box blur of that radius over each direction.
QImage Blurred(const QImage& vImage, int vRadius) {
    QImage image = vImage.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    std::vector<uint32_t> line;
    const auto pass = [&](int vCount, int vLength, auto vPixel) {
        for (int n = 0; n < vCount; ++n) {
            line.resize(static_cast<size_t>(vLength));
            for (int i = 0; i < vLength; ++i)
                line[static_cast<size_t>(i)] = *vPixel(n, i);
            for (int i = 0; i < vLength; ++i) {
                uint32_t sum[4] = {0, 0, 0, 0};
                int count = 0;
                for (int k = std::max(0, i - vRadius); k <= std::min(vLength - 1, i + vRadius); ++k, ++count) {
                    const uint32_t pixel = line[static_cast<size_t>(k)];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (pixel >> (8 * c)) & 0xFF;
                }
                uint32_t value = 0;
                for (int c = 0; c < 4; ++c)
                    value |= ((sum[c] + static_cast<uint32_t>(count) / 2) / static_cast<uint32_t>(count)) << (8 * c);
                *vPixel(n, i) = value;
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(height, width, [&](int y, int x) { return reinterpret_cast<uint32_t*>(image.scanLine(y)) + x; });
        pass(width, height, [&](int x, int y) { return reinterpret_cast<uint32_t*>(image.scanLine(y)) + x; });
    }
    return image;
}

} // namespace

std::unique_ptr<TPicture> TvqeSession::FingerBlur(const TPicture* vGraphic, const std::string& vProgramFolder) {
    if (vGraphic == nullptr || vGraphic->Empty()) return nullptr;
    const std::string own = (fs::path(vProgramFolder) / "images" / "fp.png").string();
    std::error_code failed;
    if (fs::is_regular_file(own, failed))
        if (std::unique_ptr<TPicture> picture = prmUtils::prmLoadImage(own)) return picture;
    QImage image = Blurred(vGraphic->Image(), std::max(2, std::min(vGraphic->Width(), vGraphic->Height()) / 24));
    {
        QPainter painter(&image);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(std::max(8, image.height() / 3));
        painter.setFont(font);
        painter.setPen(QColor(0, 160, 0));
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("OK"));
    }
    auto picture = std::make_unique<TPicture>();
    picture->Assign(image);
    return picture;
}
