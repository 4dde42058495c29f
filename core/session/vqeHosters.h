#pragma once

// Where a firm keeps the bytes of its attachments: the store kinds and the
// transfers through them.
//
// A store kind (TvqeHoster) is registered under its id, which the firm
// database names in its System value "AttHoster" (section "System"); the ids
// are stored in every firm database and never change:
//   "vqeDBHoster"     PostgreSQL large objects of the firm database itself (the
//                     default when "AttHoster" is empty); the key of a stored
//                     attachment is the object id as decimal text.
//   "vqeFilesHoster"  the utility service's file server at "AttHoster.Host"
//                     (its base address, "http://host:port/fs"), API key
//                     "AttHoster.User", in the folder named after the
//                     database; the key is the name the server gave the file.
// "AttHoster.User" and "AttHoster.Pass" are kept enciphered by the text cipher.
//
// A transfer (THosterData) moves one stream: Upload stores it under its Name
// and leaves the new key in Reference, Download reads the bytes of Reference
// into it; both answer whether they succeeded and never raise for a failure
// of the store. Large objects move inside the transaction given (started and
// committed here when it is not active). A file stored on the file server
// while the transaction given is active is removed from it again when that
// transaction rolls back, as the row naming it goes (kvcRollbackActions.h);
// a removal that fails is logged.

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlStreams.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TPicture;
class TvqeHoster;

class THosterData {
public:
    virtual ~THosterData() = default;
    THosterData(const THosterData&) = delete;
    THosterData& operator=(const THosterData&) = delete;

    // The name the bytes are stored under (the attachment's file name).
    const std::string& Name() const { return FName; }
    void SetName(std::string Value) { FName = std::move(Value); }
    // The store's key of the bytes: read by Download, set by Upload.
    const std::string& Reference() const { return FReference; }
    // Why the last step failed; "" after a success.
    const std::string& LastError() const { return FLastError; }

    // Reads the referenced bytes into the stream (at its position).
    [[nodiscard]] virtual bool Download() = 0;
    // Stores the stream from its start; on success Reference is the new key.
    [[nodiscard]] virtual bool Upload() = 0;

    THosterData(TvqeHoster& vHoster, TkvcSQLTransaction& vTransaction, TStream& vStream, std::string vReference)
        : FHoster(vHoster), FTransaction(vTransaction), FStream(vStream), FReference(std::move(vReference)) {}

protected:

    TvqeHoster& FHoster;
    TkvcSQLTransaction& FTransaction;
    TStream& FStream;
    std::string FName;
    std::string FReference;
    std::string FLastError;
};

class TvqeHoster : public TObject {
public:
    std::string ClassName() const override { return "TvqeHoster"; }
    // The id the kind is registered and stored under.
    virtual std::string Guid() const = 0;

    const std::string& Host() const { return FHost; }
    void SetHost(std::string Value) { FHost = std::move(Value); }
    const std::string& User() const { return FUser; }
    void SetUser(std::string Value) { FUser = std::move(Value); }
    const std::string& Pass() const { return FPass; }
    void SetPass(std::string Value) { FPass = std::move(Value); }
    // The firm database's name (the file server's folder).
    const std::string& Database() const { return FDatabase; }
    void SetDatabase(std::string Value) { FDatabase = std::move(Value); }

    // A transfer of vStream on vTransaction's database; vReference is the key
    // to download ("" for an upload).
    virtual std::unique_ptr<THosterData> CreateData(TkvcSQLTransaction& vTransaction, TStream& vStream,
                                                    const std::string& vReference) = 0;

private:
    std::string FHost, FUser, FPass, FDatabase;
};

namespace vqeHosters {

// The stored ids of the store kinds.
inline constexpr std::string_view DBHosterID = "vqeDBHoster";
inline constexpr std::string_view FilesHosterID = "vqeFilesHoster";

// The System values of the store ("SysSection" "System").
inline constexpr std::string_view sSection = "System";
inline constexpr std::string_view sAttHoster = "AttHoster";
inline constexpr std::string_view sAttHosterHost = "AttHoster.Host";
inline constexpr std::string_view sAttHosterUser = "AttHoster.User";
inline constexpr std::string_view sAttHosterPass = "AttHoster.Pass";

// A store kind that no registration knows.
RTL_DECLARE_EXCEPTION(EHosterError, Exception);

} // namespace vqeHosters

// The registry of store kinds, in the order they were registered.
class TvqeHosters {
public:
    using TFactory = std::function<std::unique_ptr<TvqeHoster>()>;

    // Adds a kind; a second registration of an id (ASCII case ignored) replaces the first.
    void Register(const std::string& vGuid, TFactory vFactory);
    template <typename T> void Register() {
        Register(T().Guid(), [] { return rtl::New<T>(); });
    }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const std::string& Guids(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).Guid; }
    bool Contains(const std::string& vGuid) const;
    // A new hoster of that kind ("" is "vqeDBHoster"); an unknown id raises
    // EHosterError "Unknown attachment store "<id>"".
    std::unique_ptr<TvqeHoster> CreateHoster(const std::string& vGuid) const;

private:
    struct TItem {
        std::string Guid;
        TFactory Factory;
    };
    std::vector<TItem> FItems;
};

namespace vqeHosters {

// The process-wide registry, holding the core's two kinds.
TvqeHosters& Hosters();

// Whether an object id that the large-object calls answered names an
// object: 0 (libpq's InvalidOid) and -1 do not.
inline bool IsLargeObject(uint32_t vOid) {
    return vOid != 0 && vOid != 0xFFFFFFFFu;
}

// The settings of the store a firm database names.
struct THosterSettings {
    std::string Kind; // "AttHoster" ("" reads as the large objects)
    std::string Host;
    std::string User;
    std::string Pass;
};

// The store settings of vTransaction's database, user and password
// deciphered (values stored in clear text are read as they are).
THosterSettings ReadSettings(TkvcSQLTransaction& vTransaction);
// Writes them, user and password enciphered; each value replaces the one
// stored. A value that would not fit the column (250 characters) raises and
// writes nothing.
void WriteSettings(TkvcSQLTransaction& vTransaction, const THosterSettings& vSettings);
// The store that vTransaction's database names, configured.
std::unique_ptr<TvqeHoster> CreateConfigured(TkvcSQLTransaction& vTransaction);

// Stores vStream (from its start) under vName in the store of vTransaction's
// database; its key, "" when the store failed (logged).
std::string Upload(TkvcSQLTransaction& vTransaction, TStream& vStream, const std::string& vName);
// The same through vHoster, configured already (CreateConfigured); on a
// failure vError says why (nothing is logged).
std::string Upload(TvqeHoster& vHoster, TkvcSQLTransaction& vTransaction, TStream& vStream, const std::string& vName,
                   std::string& vError);
// Reads the bytes of vKey into vStream; false for an empty key and when the
// store failed (logged).
bool Download(TkvcSQLTransaction& vTransaction, const std::string& vKey, TStream& vStream);
// The bytes of vKey in vSource's store stored again under vName in
// vDestination's store; the new key, "" on failure.
std::string Copy(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vDestination, const std::string& vName,
                 const std::string& vKey);

// The bytes of an attachment sent to the file server at a time (1 MiB by
// default, 4 KiB at least): an upload holds no more of a file in memory,
// whatever its size. Large objects move in their own 2048-byte pieces.
Integer UploadBlockSize();
void SetUploadBlockSize(Integer vBytes);

// The folder of the local copies of stored pictures; by default
// <cache home>/Velqor/images. Tests point it elsewhere.
std::string ImageCacheFolder();
void SetImageCacheFolder(std::string vFolder);
// The picture stored under vKey (vName its file name): the local copy of
// this database, key and name when there is one, else fetched from the
// store and kept as that copy; nullptr for an empty key, when nothing is
// stored or the bytes are no JPEG or PNG picture.
std::unique_ptr<TPicture> CreateOIDGraphic(TkvcSQLTransaction& vTransaction, const std::string& vKey,
                                           const std::string& vName);

// vName as one file name: separators and control characters become "_";
// "" when nothing usable is left ("", ".", "..").
std::string SafeFileName(std::string_view vName);

} // namespace vqeHosters
