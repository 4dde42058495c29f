#include "core/session/vqeHosters.h"

#include "core/users/vqFilesClient.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmDBAPI.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsImages.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"
#include "base/db/kvcRollbackActions.h"

#include "platform/os/osXdg.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The PostgreSQL interface of the transaction's connection; nullptr when it has none.
IPGAPI* PGAPIOf(TkvcSQLTransaction& vTransaction) {
    return dynamic_cast<IPGAPI*>(prmDB::SQLConnection(vTransaction));
}

// The object id of a key: decimal digits of a non-zero Oid; 0 otherwise.
Oid ObjectID(const std::string& vKey) {
    Oid oid = 0;
    const char* end = vKey.data() + vKey.size();
    const auto [at, error] = std::from_chars(vKey.data(), end, oid);
    return error == std::errc() && at == end && vqeHosters::IsLargeObject(oid) ? oid : 0;
}

// Large objects of the firm database, moved in the transfer's transaction.
class TDBHosterData : public THosterData {
public:
    using THosterData::THosterData;

    bool Download() override {
        FLastError.clear();
        const Oid oid = ObjectID(FReference);
        IPGAPI* api = PGAPIOf(FTransaction);
        if (oid == 0 || api == nullptr) {
            FLastError = api == nullptr ? "the connection keeps no large objects" : "no large object id";
            return false;
        }
        Int64 read = -1;
        try {
            prmDB::TRExecute(
                FTransaction,
                [&](TkvcSQLTransaction& Transaction) {
                    // A missing object is asked for first: opening it would
                    // abort the caller's transaction.
                    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
                        "select count(*) from pg_largeobject_metadata where oid = ?ID::oid");
                    kvFields::WriteAsInt64(command->Param("ID"), static_cast<Int64>(oid));
                    if (command->Execute(true) && kvFields::ReadAsInteger(command->Fields()->Items(0)) > 0)
                        read = api->loExport(oid, FStream);
                },
                false);
        } catch (const std::exception& e) {
            FLastError = e.what();
            return false;
        }
        if (read < 0) FLastError = "the large object " + FReference + " cannot be opened";
        return read >= 0;
    }

    bool Upload() override {
        FLastError.clear();
        IPGAPI* api = PGAPIOf(FTransaction);
        if (api == nullptr) {
            FLastError = "the connection keeps no large objects";
            return false;
        }
        Oid oid = 0;
        try {
            FStream.SetPosition(0);
            prmDB::TRExecute(
                FTransaction, [&](TkvcSQLTransaction&) { oid = api->loImport(FStream, 0); }, false);
        } catch (const std::exception& e) {
            FLastError = e.what();
            return false;
        }
        // libpq answers 0 (InvalidOid) for a failure; -1 is no object either.
        if (!vqeHosters::IsLargeObject(oid)) {
            FLastError = "the large object was not made";
            return false;
        }
        FReference = std::to_string(oid);
        return true;
    }
};

class TvqeDBHoster : public TvqeHoster {
public:
    std::string ClassName() const override { return "TvqeDBHoster"; }
    std::string Guid() const override { return std::string(vqeHosters::DBHosterID); }
    std::unique_ptr<THosterData> CreateData(TkvcSQLTransaction& vTransaction, TStream& vStream,
                                            const std::string& vReference) override {
        return std::make_unique<TDBHosterData>(*this, vTransaction, vStream, vReference);
    }
};

// The client of a file-server store: every request of it, the removal of a
// file a rollback left unnamed too, goes with the same address, key, folder,
// block size and the client's time-outs.
TvqFilesClient FilesClient(const std::string& vHost, const std::string& vKey, const std::string& vFolder) {
    TvqFilesClient client(vHost, vKey);
    client.SetFolder(vFolder);
    client.SetUploadBlockSize(vqeHosters::UploadBlockSize());
    return client;
}

// The utility service's file server: one folder per firm database, files
// named by the server (useuuid), each step judged by the answer.
class TFilesHosterData : public THosterData {
public:
    using THosterData::THosterData;

    bool Download() override {
        FLastError.clear();
        if (FReference.empty()) {
            FLastError = "no file name";
            return false;
        }
        TvqFilesClient client = Client();
        const TvqFileInfo info = client.DownloadStream(FReference, FStream);
        if (!info.IsSuccess()) FLastError = client.LastError();
        return info.IsSuccess();
    }

    bool Upload() override {
        FLastError.clear();
        TvqFilesClient client = Client();
        FStream.SetPosition(0);
        const TvqFileInfo info = client.UploadStream(&FStream, FName, "", "", "", {upUseUUID}, {});
        if (!info.IsSuccess() || info.Name.empty()) {
            FLastError = client.LastError().empty() ? "the file server kept no file" : client.LastError();
            return false;
        }
        FReference = info.Name;
        // The row that is to name the file goes if the transaction rolls
        // back: so does the file then.
        (void)kvcConnections::AtRollback(FTransaction, [host = FHoster.Host(), key = FHoster.User(),
                                                        folder = FHoster.Database(), name = info.Name,
                                                        original = FName] {
            TvqFilesClient remover = FilesClient(host, key, folder);
            if (remover.Delete(name).IsSuccess()) return;
            prmClasses::LogWrite("Cannot remove the file \"" + name + "\" of the attachment \"" + original +
                                 "\" from the file server after its transaction rolled back: " +
                                 (remover.LastError().empty() ? std::string("no reason given") : remover.LastError()));
        });
        return true;
    }

private:
    TvqFilesClient Client() const { return FilesClient(FHoster.Host(), FHoster.User(), FHoster.Database()); }
};

class TvqeFilesHoster : public TvqeHoster {
public:
    std::string ClassName() const override { return "TvqeFilesHoster"; }
    std::string Guid() const override { return std::string(vqeHosters::FilesHosterID); }
    std::unique_ptr<THosterData> CreateData(TkvcSQLTransaction& vTransaction, TStream& vStream,
                                            const std::string& vReference) override {
        return std::make_unique<TFilesHosterData>(*this, vTransaction, vStream, vReference);
    }
};

std::string Text(std::string_view vText) {
    return std::string(vText);
}

} // namespace

// --- the registry -------------------------------------------------------------------------------

void TvqeHosters::Register(const std::string& vGuid, TFactory vFactory) {
    for (TItem& item : FItems)
        if (rtl::SameText(item.Guid, vGuid)) {
            item.Factory = std::move(vFactory);
            return;
        }
    FItems.push_back({vGuid, std::move(vFactory)});
}

bool TvqeHosters::Contains(const std::string& vGuid) const {
    for (const TItem& item : FItems)
        if (rtl::SameText(item.Guid, vGuid)) return true;
    return false;
}

std::unique_ptr<TvqeHoster> TvqeHosters::CreateHoster(const std::string& vGuid) const {
    const std::string guid = vGuid.empty() ? Text(vqeHosters::DBHosterID) : vGuid;
    for (const TItem& item : FItems)
        if (rtl::SameText(item.Guid, guid)) return item.Factory();
    throw vqeHosters::EHosterError("Unknown attachment store \"" + guid + "\"");
}

TvqeHosters& vqeHosters::Hosters() {
    static TvqeHosters* hosters = [] {
        static TvqeHosters registry;
        registry.Register<TvqeDBHoster>();
        registry.Register<TvqeFilesHoster>();
        return &registry;
    }();
    return *hosters;
}

namespace vqeHosters {

namespace {

constexpr size_t SysValueWidth = 250;

std::string Deciphered(const std::string& vStored) {
    return prmClasses::prmIsEncryptedText(vStored) ? prmClasses::prmTextDecrypt(vStored) : vStored;
}

std::atomic<Integer>& BlockSize() {
    static std::atomic<Integer> size{1 << 20};
    return size;
}

std::mutex& CacheLock() {
    static std::mutex lock;
    return lock;
}

std::string& CacheFolder() {
    static std::string folder;
    return folder;
}

} // namespace

THosterSettings ReadSettings(TkvcSQLTransaction& vTransaction) {
    THosterSettings settings;
    prmDB::TRExecute(
        vTransaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("select \"SysIdent\", \"SysValue\" from \"System\" where \"SysSection\" = ?Section "
                               "and \"SysIdent\" in (?Kind, ?Host, ?User, ?Pass)");
            kvFields::WriteAsString(Command.Param("Section"), Text(sSection));
            kvFields::WriteAsString(Command.Param("Kind"), Text(sAttHoster));
            kvFields::WriteAsString(Command.Param("Host"), Text(sAttHosterHost));
            kvFields::WriteAsString(Command.Param("User"), Text(sAttHosterUser));
            kvFields::WriteAsString(Command.Param("Pass"), Text(sAttHosterPass));
            for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
                const std::string ident = kvFields::ReadAsString(Command.Fields()->Items(0));
                const std::string value = kvFields::ReadAsString(Command.Fields()->Items(1));
                if (ident == sAttHoster)
                    settings.Kind = rtl::Trim(value);
                else if (ident == sAttHosterHost)
                    settings.Host = rtl::Trim(value);
                else if (ident == sAttHosterUser)
                    settings.User = Deciphered(value);
                else if (ident == sAttHosterPass)
                    settings.Pass = Deciphered(value);
            }
        },
        false);
    return settings;
}

void WriteSettings(TkvcSQLTransaction& vTransaction, const THosterSettings& vSettings) {
    const std::vector<std::pair<std::string_view, std::string>> values{
        {sAttHoster, vSettings.Kind},
        {sAttHosterHost, vSettings.Host},
        {sAttHosterUser, prmClasses::prmTextEncrypt(vSettings.User)},
        {sAttHosterPass, prmClasses::prmTextEncrypt(vSettings.Pass)}};
    for (const auto& [ident, value] : values)
        if (value.size() > SysValueWidth)
            throw EHosterError("Cannot store \"" + Text(ident) + "\": its stored form is longer than " +
                               std::to_string(SysValueWidth) + " characters");
    prmDB::TRExecute(
        vTransaction,
        [&](TkvcSQLTransaction& Transaction) {
            for (const auto& [ident, value] : values) {
                std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
                    "delete from \"System\" where \"SysSection\" = ?Section and \"SysIdent\" = ?Ident");
                kvFields::WriteAsString(command->Param("Section"), Text(sSection));
                kvFields::WriteAsString(command->Param("Ident"), Text(ident));
                (void)command->Execute(false);
                command = Transaction.CreateCommand("insert into \"System\" (\"SysSection\", \"SysIdent\", "
                                                    "\"SysValue\") values (?Section, ?Ident, ?Value)");
                kvFields::WriteAsString(command->Param("Section"), Text(sSection));
                kvFields::WriteAsString(command->Param("Ident"), Text(ident));
                kvFields::WriteAsString(command->Param("Value"), value);
                (void)command->Execute(false);
            }
        },
        false);
}

std::unique_ptr<TvqeHoster> CreateConfigured(TkvcSQLTransaction& vTransaction) {
    const THosterSettings settings = ReadSettings(vTransaction);
    std::unique_ptr<TvqeHoster> hoster = Hosters().CreateHoster(settings.Kind);
    hoster->SetHost(settings.Host);
    hoster->SetUser(settings.User);
    hoster->SetPass(settings.Pass);
    prmDB::TRExecute(
        vTransaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("select current_database()");
            if (Command.Execute(true) && !Command.Done())
                hoster->SetDatabase(kvFields::ReadAsString(Command.Fields()->Items(0)));
        },
        false);
    return hoster;
}

std::string Upload(TkvcSQLTransaction& vTransaction, TStream& vStream, const std::string& vName) {
    std::unique_ptr<TvqeHoster> hoster = CreateConfigured(vTransaction);
    std::string error;
    std::string key = Upload(*hoster, vTransaction, vStream, vName, error);
    if (key.empty())
        prmClasses::LogWrite("Cannot store the attachment \"" + vName + "\" in " + hoster->Guid() + ": " + error);
    return key;
}

std::string Upload(TvqeHoster& vHoster, TkvcSQLTransaction& vTransaction, TStream& vStream, const std::string& vName,
                   std::string& vError) {
    std::unique_ptr<THosterData> data = vHoster.CreateData(vTransaction, vStream, {});
    data->SetName(vName);
    if (data->Upload()) {
        vError.clear();
        return data->Reference();
    }
    vError = data->LastError();
    return {};
}

bool Download(TkvcSQLTransaction& vTransaction, const std::string& vKey, TStream& vStream) {
    if (vKey.empty()) return false;
    std::unique_ptr<TvqeHoster> hoster = CreateConfigured(vTransaction);
    std::unique_ptr<THosterData> data = hoster->CreateData(vTransaction, vStream, vKey);
    if (data->Download()) return true;
    prmClasses::LogWrite("Cannot read the attachment \"" + vKey + "\" from " + hoster->Guid() + ": " +
                         data->LastError());
    return false;
}

std::string Copy(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vDestination, const std::string& vName,
                 const std::string& vKey) {
    // The bytes wait in a private temporary file rather than in memory: an
    // attachment may be far larger than a process should hold.
    struct TRemovedFile {
        fs::path Path;
        ~TRemovedFile() {
            std::error_code ignored;
            fs::remove(Path, ignored);
        }
    } through{fs::temp_directory_path() / ("vqe-attachment-" + kvUtils::NewUUID("") + ".part")};
    std::unique_ptr<TFileStream> bytes;
    try {
        bytes = std::make_unique<TFileStream>(through.Path.string(), fmCreate, 0600);
    } catch (const std::exception& e) {
        prmClasses::LogWrite("Cannot copy the attachment \"" + vKey + "\": " + e.what());
        return {};
    }
    if (!Download(vSource, vKey, *bytes)) return {};
    return Upload(vDestination, *bytes, vName);
}

Integer UploadBlockSize() {
    return BlockSize().load();
}

void SetUploadBlockSize(Integer vBytes) {
    BlockSize().store(std::max<Integer>(vBytes, 4096));
}

std::string ImageCacheFolder() {
    const std::lock_guard lock(CacheLock());
    if (CacheFolder().empty()) return osXdg::CacheHome() + "/Velqor/images";
    return CacheFolder();
}

void SetImageCacheFolder(std::string vFolder) {
    const std::lock_guard lock(CacheLock());
    CacheFolder() = std::move(vFolder);
}

std::string SafeFileName(std::string_view vName) {
    std::string name;
    name.reserve(vName.size());
    for (const unsigned char c : vName)
        name += (c < 0x20 || c == 0x7F || c == '/' || c == '\\') ? '_' : static_cast<char>(c);
    if (rtl::Trim(name).empty() || name == "." || name == "..") return {};
    return name;
}

std::unique_ptr<TPicture> CreateOIDGraphic(TkvcSQLTransaction& vTransaction, const std::string& vKey,
                                           const std::string& vName) {
    if (vKey.empty()) return nullptr;
    std::unique_ptr<TvqeHoster> hoster = CreateConfigured(vTransaction);
    const std::string database = SafeFileName(hoster->Database());
    const std::string file = SafeFileName(vKey + "-" + vName);
    const fs::path cached = database.empty() || file.empty()
                                ? fs::path()
                                : fs::path(ImageCacheFolder()) / database / hoster->Guid() / file;
    TMemoryStream bytes;
    std::error_code failed;
    if (!cached.empty() && fs::is_regular_file(cached, failed)) {
        bytes.LoadFromFile(cached.string());
    } else {
        std::unique_ptr<THosterData> data = hoster->CreateData(vTransaction, bytes, vKey);
        if (!data->Download()) {
            prmClasses::LogWrite("Cannot read the picture \"" + vKey + "\" from " + hoster->Guid() + ": " +
                                 data->LastError());
            return nullptr;
        }
    }
    bytes.SetPosition(0);
    const std::string format = prmUtils::FindImageClass(bytes);
    if (format.empty()) return nullptr;
    TBytes content(static_cast<size_t>(bytes.Size()));
    if (!content.empty()) std::memcpy(content.data(), bytes.Memory(), content.size());
    auto picture = std::make_unique<TPicture>();
    try {
        picture->LoadFromBytes(content, format);
    } catch (const std::exception& e) {
        prmClasses::LogWrite("Cannot read the picture \"" + vKey + "\": " + e.what());
        return nullptr;
    }
    if (!cached.empty() && !fs::is_regular_file(cached, failed)) {
        // The copy is written beside its place and renamed over it, so that a
        // reader never finds half a file.
        fs::create_directories(cached.parent_path(), failed);
        const fs::path partial = cached.string() + ".part";
        try {
            bytes.SaveToFile(partial.string());
            fs::rename(partial, cached);
        } catch (const std::exception& e) {
            fs::remove(partial, failed);
            prmClasses::LogWrite("Cannot keep a copy of the picture \"" + vKey + "\": " + e.what());
        }
    }
    return picture;
}

} // namespace vqeHosters
