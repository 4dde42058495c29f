// Part of the unit vqeSessions: attachments (their rows and their bytes in
// the firm's store) and the fingerprints of elements.

#include "core/session/vqeHosters.h"
#include "core/session/vqeSessions.h"

#include "core/model/vqeClasses.h"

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

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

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

// Inserts the row on vTransaction (AttData the English text search vector
// of Data); its new AttID, also left in vRec.ID.
Int64 InsertRow(TkvcSQLTransaction& vTransaction, TAttachmentsRec& vRec) {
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
            kvFields::WriteAsString(Command.Param("Text"), vRec.Data);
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
    const std::string partial = vFileName + ".part";
    bool done = false;
    {
        TFileStream file(partial, fmCreate);
        done = DownloadAttachment(vKey, file);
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
            std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
                "update \"Attachments\" set \"AttOID\" = ?OID, \"AttSize\" = ?Size, \"AttData\" = "
                "to_tsvector('english', ?Text) where \"AttID\" = ?ID");
            kvFields::WriteAsString(command->Param("OID"), key);
            kvFields::WriteAsInt64(command->Param("Size"), file->Size());
            kvFields::WriteAsString(command->Param("Text"), text);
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
