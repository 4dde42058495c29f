// The SQLite tile store and the world database.

#include "core/maps/mapClasses.h"
#include "core/maps/mapShapes.h"

#include "base/commons/kvFields.h"
#include "framework/database/prmSQLite.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/params/pmpClasses.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkGraphics.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// An empty folder stays empty rather than becoming "/", so a name joined to it stays relative to
// the working directory. "/data" and "/data/" both give "/data/".
std::string WithDelimiter(std::string Folder) {
    if (!Folder.empty() && Folder.back() != '/') Folder += '/';
    return Folder;
}

// The key over MapGuid and MapName is what lets the "replace into" of Open overwrite a stored tile
// instead of adding a second row. The insert does not name MapCreateDae, so its default fills it,
// anew on a replacement too.
constexpr const char* CreateTableSQL = "create table maps (\n"
                                       "  MapGuid text,\n"
                                       "  MapName text,\n"
                                       "  MapData blob,\n"
                                       "  MapCreateDae datetime default current_timestamp,\n"
                                       "  primary key (MapGuid, MapName));";

} // namespace

// --- TMapSQLiteConnection ------------------------------------------------------------------------

TMapSQLiteConnection::TMapSQLiteConnection() : TMapSQLiteConnection(std::string()) {}

// A failure to open is logged and not passed on: the object is then a closed store, in which Save
// does nothing and Find answers an empty string. An empty name stands for DefaultDBName.
TMapSQLiteConnection::TMapSQLiteConnection(std::string ADBName) : FDBName(std::move(ADBName)) {
    try {
        if (FDBName.empty()) FDBName = DefaultDBName();
        Open();
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("Cannot open the map tile store \"" + FDBName + "\": " + E.what());
        // Open may have failed half-way, so whatever it made is dropped: commands before the
        // session they came from, and the session before its connection.
        FInsertCmd.reset();
        FFindCmd.reset();
        FSession.reset();
        FConnection.reset();
    }
}

// Open starts one transaction and Save does not commit, so the tiles saved meanwhile are committed
// here. The commands go first and the session after the commit. An exception must not leave a
// destructor, hence the log line.
TMapSQLiteConnection::~TMapSQLiteConnection() {
    FInsertCmd.reset();
    FFindCmd.reset();
    try {
        if (FSession && FSession->Active()) FSession->Commit();
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("Cannot save the map tile store \"" + FDBName + "\": " + E.what());
    }
    FSession.reset();
    FConnection.reset();
}

std::string TMapSQLiteConnection::DefaultDBName() {
    std::string folder = mapClasses::MAP_CACHE_PATH;
    if (folder.empty()) folder = prmEngines::Core()->RoamingPath();
    folder = WithDelimiter(folder);
    // Folders already there are no error. A real failure throws, and the constructor turns it into
    // a closed store.
    fs::create_directories(folder);
    return folder + "mapData001.maps";
}

// Works with two connections: a short-lived one that creates the file and commits the table, then
// the lasting one, which may not create anything. The first is disconnected before the second
// opens the same file.
void TMapSQLiteConnection::Open() {
    if (!fs::exists(FDBName)) {
        auto create = rtl::New<TprmSQLiteConnection>();
        create->SetResource(FDBName);
        create->SetAutoCreate(true);
        create->Connect();
        auto transaction = create->CreateTransaction();
        transaction->Start();
        transaction->CreateCommand(CreateTableSQL)->Execute();
        transaction->Commit();
        transaction.reset();
        create->Disconnect();
    }
    // Without a file the commands stay null, which Save and Find read as a closed store.
    if (!fs::exists(FDBName)) return;
    FConnection = rtl::New<TprmSQLiteConnection>();
    FConnection->SetResource(FDBName);
    FConnection->SetAutoCreate(false);
    // The rollback journal is kept in memory, so no journal file appears beside the store.
    FConnection->SetJournalMode(jrmMemory);
    FConnection->Connect();
    FSession = FConnection->CreateTransaction();
    FSession->Start();
    // SQLite ignores case in table names, so "Maps" finds the table created as "maps".
    auto find = FSession->CreateCommand("select MapData from Maps where MapGuid = ?MapGuid and MapName = ?MapName");
    find->Prepare();
    auto insert = FSession->CreateCommand("replace into Maps\n(MapGuid, MapName, MapData)\nvalues\n"
                                          "(?MapGuid, ?MapName, ?MapData)");
    insert->Prepare();
    // The members are set only after both statements are prepared, so the two commands exist
    // together or not at all.
    FFindCmd = std::move(find);
    FInsertCmd = std::move(insert);
}

// Writes the tile as Base64 text, the form in which Find hands it back; decoding is left to the
// caller. One prepared command with its parameters serves all calls, so calls must not overlap:
// TDBMapCache makes them under TileLock.
void TMapSQLiteConnection::Save(const std::string& MapGuid, const std::string& TileName, TMemoryStream& Data) {
    if (!FInsertCmd) return;
    kvFields::WriteAsString(FInsertCmd->Param("MapGuid"), MapGuid);
    kvFields::WriteAsString(FInsertCmd->Param("MapName"), TileName);
    kvFields::WriteAsString(FInsertCmd->Param("MapData"),
                            prmClasses::prmBase64Encode(Data.Memory(), Integer(Data.Size())));
    FInsertCmd->Execute();
    FInsertCmd->Close();
}

// An empty string means a closed store as well as a tile that is not stored. Shares its command
// between calls in the same way as Save.
std::string TMapSQLiteConnection::Find(const std::string& MapGuid, const std::string& TileName) {
    if (!FFindCmd) return {};
    kvFields::WriteAsString(FFindCmd->Param("MapGuid"), MapGuid);
    kvFields::WriteAsString(FFindCmd->Param("MapName"), TileName);
    std::string text;
    // The column is declared blob but holds Base64 text.
    if (FFindCmd->Execute(true)) {
        const TBytes bytes = kvFields::ReadAsBytes(FFindCmd->Field("MapData"));
        text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    FFindCmd->Close();
    return text;
}

// --- TDBMapCache ---------------------------------------------------------------------------------

TDBMapCache::TDBMapCache(TCustomMap* AMap, std::string DBName)
    : FMap(AMap), FDatabase(std::make_unique<TMapSQLiteConnection>(std::move(DBName))),
      FEmptyImage(mapClasses::mapCreateEmptyTileImage()), FLoadingImage(mapClasses::mapCreateLoadingTileImage()),
      FAlive(std::make_shared<bool>(true)) {}

// The workers of RequestTile use this object through a bare pointer, so nothing may be released
// until FTasks is 0. Closing can therefore last as long as the slowest download. CheckSynchronize
// keeps calls queued for this thread running during the wait.
TDBMapCache::~TDBMapCache() {
    while (FTasks.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rtl::CheckSynchronize(100);
    }
    // Repaints still queued find the store gone and do nothing.
    FAlive.reset();
    // Destroying the connection commits the tiles the workers saved, which is why it comes after
    // the wait.
    FDatabase.reset();
}

// A name stays listed after its tile was stored and is taken out only on failure, so true means
// "running or done", not just "running".
bool TDBMapCache::IsRequested(const std::string& RequestName) const {
    std::lock_guard lock(mapClasses::TileLock());
    return FRequests.count(RequestName) != 0;
}

// Looks in the pictures held in memory, then the database, then the finished downloads, and only
// then starts a download. The cache keeps ownership of the returned picture; the caller must not
// delete it.
TBitmap* TDBMapCache::TileXY(Integer X, Integer Y) {
    // Zoom z has 2^z tiles along each side: at zoom 3, n is 8 and X and Y run from 0 to 7. Places
    // outside get the empty picture and never cause a request.
    const double n = std::ldexp(1.0, FMap->Zoom());
    if (X < 0 || Y < 0 || X >= n || Y >= n) return FEmptyImage.get();
    const std::string name = mapClasses::TileName(FMap->Zoom(), X, Y);
    // The workers put their pictures into FDownloaded, not into FItems, so this look-up needs no
    // lock against them.
    auto held = FItems.find(name);
    if (held != FItems.end()) return held->second.get();
    std::unique_ptr<TBitmap> picture = TileFromDB(X, Y);
    if (!picture) {
        std::lock_guard lock(mapClasses::TileLock());
        auto downloaded = FDownloaded.find(name);
        if (downloaded != FDownloaded.end()) {
            // Moved, not copied: from here on FItems owns the picture, and later calls find it
            // without the lock.
            picture = std::move(downloaded->second);
            FDownloaded.erase(downloaded);
        }
    }
    if (picture) {
        TBitmap* result = picture.get();
        FItems.emplace(name, std::move(picture));
        return result;
    }
    RequestTile(X, Y);
    // The loading picture is not entered in FItems; there it would hide the real tile once that
    // arrives.
    return FLoadingImage.get();
}

// Null stands for a read error, a missing row and data that is no picture alike, and TileXY then
// goes on to the download. The lock covers only the query, so decoding does not hold up the
// workers.
std::unique_ptr<TBitmap> TDBMapCache::TileFromDB(Integer X, Integer Y) {
    std::string text;
    try {
        std::lock_guard lock(mapClasses::TileLock());
        text = FDatabase->Find(FMap->GetMapName(), mapClasses::TileName(FMap->Zoom(), X, Y));
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Cannot read the map tile store: ") + E.what());
        return nullptr;
    }
    if (text.empty()) return nullptr;
    const TBytes bytes = prmClasses::prmBase64Decode(text);
    try {
        return mapClasses::DecodeTileImage(bytes.data(), bytes.size());
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Fetches in the calling thread and stores nothing, unlike RequestTile.
std::unique_ptr<TBitmap> TDBMapCache::TileFromUrl(Integer X, Integer Y) {
    if (FMap->Offline) return nullptr;
    return mapClasses::GetUrlImage(TmapTile(X, Y, *FMap).Url);
}

void TDBMapCache::RequestTile(Integer X, Integer Y) {
    // Address, guid and name are fixed here and copied into the worker, so a zoom change during
    // the download cannot put the picture under another tile's name.
    const TmapTile tile(X, Y, *FMap);
    const std::string request = tile.RequestName();
    {
        std::lock_guard lock(mapClasses::TileLock());
        // The insert fails when the name is already listed, so repeated paints while a tile loads
        // start one thread, not one per paint.
        if (!FRequests.insert(request).second) return;
    }
    // Counted before the thread starts; otherwise the destructor could read 0 and finish just
    // before the worker begins.
    ++FTasks;
    pmpClasses::StartAnonymousThread([this, tile, request] {
        bool saved = false;
        try {
            std::unique_ptr<TMemoryStream> data = mapClasses::GetUrlData(tile.Url);
            // Download and decoding run outside the lock. Decoding also serves as the test: bytes
            // that give no picture are not stored.
            if (std::unique_ptr<TBitmap> picture = mapClasses::DecodeTileImage(data->Memory(), size_t(data->Size()))) {
                {
                    std::lock_guard lock(mapClasses::TileLock());
                    // Without a database the picture itself is kept, so that the store works from downloads.
                    if (FDatabase->Opened())
                        FDatabase->Save(tile.Guid, tile.TileName(), *data);
                    else
                        FDownloaded[tile.TileName()] = std::move(picture);
                }
                saved = true;
                // The queued call may run after the cache is destroyed. The weak pointer lets it
                // notice that without keeping anything alive, and the map is copied so that the
                // call does not need this object.
                std::weak_ptr<bool> alive = FAlive;
                TCustomMap* map = FMap;
                pmpClasses::ForceQueue([alive, map] {
                    if (alive.lock()) map->RequestFinished();
                });
            }
        } catch (const std::exception& E) {
            prmClasses::LogWriteln("Cannot store the map tile [" + tile.Url + "]: " + E.what());
        }
        // After a failure the name is taken out, so the next TileXY for the tile tries again.
        if (!saved) {
            std::lock_guard lock(mapClasses::TileLock());
            FRequests.erase(request);
        }
        // Must be the worker's last step: at 0 the destructor goes on and the members may vanish.
        --FTasks;
    });
}

// --- TWorldDB ------------------------------------------------------------------------------------

TWorldDB::TWorldDB() {
    // Looks for world.sqlite in the folder of the running program. If the link cannot be read,
    // nothing is opened and GetInfo answers an empty result.
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) Open(WithDelimiter(program.parent_path().string()) + "world.sqlite");
}

TWorldDB::TWorldDB(const std::string& FileName) {
    Open(FileName);
}

TWorldDB::~TWorldDB() {
    FFindCityCmd.reset();
    FFindCmd.reset();
    FSession.reset();
    FConnection.reset();
}

void TWorldDB::Open(const std::string& FileName) {
    // A missing file leaves the database closed without a log line.
    if (!fs::exists(FileName)) return;
    try {
        FConnection = rtl::New<TprmSQLiteConnection>();
        FConnection->SetResource(FileName);
        FConnection->SetAutoCreate(false);
        FConnection->Connect();
        FSession = FConnection->CreateTransaction();
        FSession->Start();
        // Only a coarse choice by bounding box, X being the longitude; GetInfo then tests the
        // exact outline. The left join keeps shapes without a matching country, with an empty
        // CtyCode.
        auto find = FSession->CreateCommand(
            "select TzsName, TzsType, TzsData, CtyCode from TimeZoneShapes\n"
            "left join Countries on CtyName = TzsName\n"
            "where (TzsTimeZone = 0) and (TzsXMin<?X) and (TzsXMax>?X) and (TzsYMin<?Y) and (TzsYMax>?Y)");
        find->Prepare();
        // Orders by the squared distance in degrees; the root is not needed for an order. A city 1
        // degree north and 2 east counts 1 + 4 = 5 and comes after one 2 degrees north, which
        // counts 4.
        auto city = FSession->CreateCommand(
            "select CtiCity from Cities\n"
            "where (CtiCountry = ?Country)\n"
            "order by ((CtiLatitude - ?Latitude) * (CtiLatitude - ?Latitude)) + ((CtiLongitude - ?Longitude) * "
            "(CtiLongitude - ?Longitude))");
        city->Prepare();
        // Set only after both are prepared, so GetInfo needs to test FFindCmd alone before using
        // either.
        FFindCmd = std::move(find);
        FFindCityCmd = std::move(city);
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("Cannot open the world database \"" + FileName + "\": " + E.what());
        FFindCityCmd.reset();
        FFindCmd.reset();
        FSession.reset();
        FConnection.reset();
    }
}

TTimeZoneInfo TWorldDB::GetInfo(double Latitude, double Longitude) {
    TTimeZoneInfo result;
    if (!FFindCmd) return result;
    kvFields::WriteAsDouble(FFindCmd->Param("X"), Longitude);
    kvFields::WriteAsDouble(FFindCmd->Param("Y"), Latitude);
    std::string name, code;
    bool found = false;
    // The first shape that holds the point wins. found is tested before Fetch, so no further row
    // is read after a hit.
    while (!found && FFindCmd->Fetch()) {
        const TShapeClasses::TShapeClass* shapeClass =
            ShapeClasses().Find(kvFields::ReadAsInteger(FFindCmd->Field("TzsType")));
        if (!shapeClass) continue;
        std::unique_ptr<TBaseShape> shape = shapeClass->Create();
        try {
            shape->SetAsString(kvFields::ReadAsString(FFindCmd->Field("TzsData")));
        } catch (const std::exception& E) {
            prmClasses::LogWriteln(std::string("Cannot read a shape of the world database: ") + E.what());
            // One unreadable shape is passed over and the search goes on with the next row.
            continue;
        }
        if (shape->InShape(Longitude, Latitude)) {
            found = true;
            name = kvFields::ReadAsString(FFindCmd->Field("TzsName"));
            code = kvFields::ReadAsString(FFindCmd->Field("CtyCode"));
        }
    }
    FFindCmd->Close();
    if (!found) return result;
    result.Country = name + " (" + code + ")";
    // Cities are looked up by country code, so without one City keeps its initial value.
    if (code.empty()) return result;
    kvFields::WriteAsString(FFindCityCmd->Param("Country"), code);
    kvFields::WriteAsDouble(FFindCityCmd->Param("Latitude"), Latitude);
    kvFields::WriteAsDouble(FFindCityCmd->Param("Longitude"), Longitude);
    // The rows come nearest first, so the first one is the answer.
    if (FFindCityCmd->Execute(true)) result.City = kvFields::ReadAsString(FFindCityCmd->Field("CtiCity"));
    FFindCityCmd->Close();
    return result;
}

TWorldDB& WorldDB() {
    // Opened by the first call and kept until the program ends. Callers share its two commands,
    // and GetInfo takes no lock.
    static TWorldDB world;
    return world;
}
