#pragma once

// Map points, the spherical Mercator tile geometry, tile maps of several
// providers, their tile caches (memory, direct, and the SQLite tile store),
// and the world database that names the country and nearest city of a point.
//
//   auto map = mapMapClasses().CreateMap("OSMapHttpStream"); // memory cache
//   map->SetZoom(15);
//   map->Paint(canvas, rect, true);    // tiles not yet downloaded show "Loading ...."
//
// Provider hosts are settings (mapClasses::ProviderHost); a provider whose
// host is not configured addresses nothing and so downloads nothing.

#include "platform/rtl/rtlGeometry.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/toolkit/tkTypes.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TBitmap;
class TCanvas;
class TControl;
class TCustomMap;
class TCustomMapCache;
class TprmSQLiteConnection;
class TkvcSQLTransaction;
class TkvcSQLCommand;
class TkvCustomSocket;

// --- points and geometry -------------------------------------------------------------------------

struct TmapDoublePoint {
    double X = 0;
    double Y = 0;
};

// A geographic point at a zoom level; empty when latitude and longitude are both 0.
struct TmapPoint {
    Integer Zoom = 0;
    double Latitude = 0;
    double Longitude = 0;
    // Latitude of the point snapped to its pixel minus the latitude given; the
    // longitude given minus the snapped longitude.
    double eLat = 0;
    double eLong = 0;

    TmapPoint() = default;
    TmapPoint(double ALatitude, double ALongitude, Integer AZoom);
    // "latitude,longitude", with or without parentheses; text that is not two
    // numbers gives the empty point.
    TmapPoint(std::string_view Text, Integer AZoom);
    // The point of the pixel's top-left corner (error fields left 0).
    static TmapPoint FromPixel(Integer X, Integer Y, Integer AZoom);

    void Clear() { *this = TmapPoint(); }
    bool IsEmpty() const { return Latitude == 0 && Longitude == 0; }
    // "24.7136,46.6753"; empty for the empty point.
    std::string AsString() const;
    // "24.713600° N, 46.675300° E"; empty for the empty point.
    std::string AsDegrees() const;
    static std::string FormatDegrees(double Value, bool IsLatitude);
    // 24° 42' 48.960" N
    static std::string FormatDMS(double Value, bool IsLatitude);

    TmapDoublePoint ToWC() const;
    TPoint ToXY() const;
    double FromXY(Integer X, Integer Y);
    double FromXY(TPoint P) { return FromXY(P.X, P.Y); }
    TmapDoublePoint ToTileXY() const;
    TPoint ToTilePointXY() const;
    TPoint DiffXY() const;
    static double Bound(double Value, double Low, double High);
};

namespace mapClasses {

inline constexpr Integer TileSize = 256;
inline constexpr double EarthRadius = 6372797;
inline constexpr double EarthCircumference = 40041464.47603814;
// The colour of the empty tile, RGB(135, 206, 250).
inline constexpr TColor EmptyTileColor = 0xFACE87;

TmapDoublePoint LatLongToXY(double Latitude, double Longitude, Integer Zoom);
double mapDistance(double Lat1, double Long1, double Lat2, double Long2);
double mapDistance(const TmapPoint& P1, const TmapPoint& P2);
double mapMPP(double Latitude, Integer Zoom);
std::string TileName(Integer Zoom, Integer X, Integer Y);
double Angle(TPoint P1, TPoint P2);
void DrawMark(TCanvas& Canvas, TPoint Point, TColor Color, bool Circle);
std::unique_ptr<TBitmap> mapCreateEmptyTileImage();
std::unique_ptr<TBitmap> mapCreateLoadingTileImage();
// The tile shown where a provider has no host set: "No map server".
std::unique_ptr<TBitmap> mapCreateNoServerTileImage();

// --- provider hosts (settings) ---
// The setting names: "GoogleHost", "GoogleStaticHost", "YahooMapHost",
// "YahooSatHost" (a "%d" in a host is the server number), "OSMapHosts" (three
// hosts separated by ";"), read from the settings key Software\Velqor\Maps
// (user first, then machine), empty by default. A host holds its scheme
// ("https://tiles.example.org").
inline constexpr const char* HostsKey = "Software\\Velqor\\Maps";
std::string ProviderHost(const std::string& Name);
// Overrides the stored setting in this process (tests, embedding programs).
void SetProviderHost(const std::string& Name, const std::string& Value);
void ResetProviderHosts();
// The user agent of tile downloads; "curl/7.55.1" unless the setting "UserAgent" says otherwise.
std::string UserAgent();

// --- downloads ---
// The body of a 2xx answer to an HTTP GET; empty for an empty address. All
// downloads of the process run one at a time, so each is bounded: at most
// MaxTileBytes (declared or received), every wait at most TileWaitMs and the
// whole download at most TileDeadlineMs; Cancelled, when given, is asked at
// every received block (a block: what a read gathers before it returns) and
// ends the download when it answers true; Abort, when given, ends it at once
// from another thread, a read waiting on the server included. Transport
// failures, other answers, an abort and every bound passed raise.
inline constexpr Int64 MaxTileBytes = Int64{4} << 20;
inline constexpr Integer TileWaitMs = 3000;
inline constexpr Integer TileDeadlineMs = 8000;
using TDownloadCancelled = std::function<bool()>;

// What the owner of a download holds to end it from any thread: Abort shuts
// the download's connection down, so a read waiting on it returns at once,
// and the download gives up. Serves one download at a time.
class TDownloadAbort {
public:
    void Abort();
    bool Aborted() const { return FAborted.load(); }
    // The download's connection while it runs (nullptr once it ended); one
    // attached after Abort is shut down at once.
    void Attach(TkvCustomSocket* Socket);

private:
    std::mutex FLock;
    std::atomic<bool> FAborted{false};
    TkvCustomSocket* FSocket = nullptr; // not owned
};

std::unique_ptr<TMemoryStream> GetUrlData(const std::string& Address, const TDownloadCancelled& Cancelled = {},
                                          TDownloadAbort* Abort = nullptr);
// The downloaded picture (JPEG or PNG) or nullptr for a body that is neither.
std::unique_ptr<TBitmap> GetUrlImage(const std::string& Address, const TDownloadCancelled& Cancelled = {},
                                     TDownloadAbort* Abort = nullptr);
// The bytes as a picture when they are a JPEG or PNG file, else nullptr.
std::unique_ptr<TBitmap> DecodeTileImage(const void* Data, size_t Size);

// The lock of every tile table of the process (memory caches, SQLite stores).
std::recursive_mutex& TileLock();

// The folder of the SQLite tile store; empty means the roaming folder.
extern std::string MAP_CACHE_PATH;

} // namespace mapClasses

// --- tile maps -----------------------------------------------------------------------------------

using TMapCacheClass = std::function<std::unique_ptr<TCustomMapCache>(TCustomMap*)>;

// A map of one tile provider: its centre, zoom, tile addresses and painting;
// it owns its cache.
class TCustomMap : public TObject {
public:
    explicit TCustomMap(TMapCacheClass CacheClass);
    ~TCustomMap() override;
    std::string ClassName() const override { return "TCustomMap"; }
    void Created() override;

    double Latitude = 0;
    double Longitude = 0;
    std::function<void(TObject*)> OnRequestFinish;
    bool Offline = false;

    Integer Zoom() const { return FZoom; }
    void SetZoom(Integer Value);
    virtual Integer NextZoom() const;
    virtual Integer PriorZoom() const;
    virtual Integer MaxZoom() const { return 17; }
    // The class name without its first letter ("OSMapHttpStream").
    virtual std::string GetMapName() const;
    virtual std::string GetTileURL(Integer X, Integer Y, Integer Zoom);
    virtual void Paint(TCanvas& Canvas, const TRect& R, bool ShowCenter);

    TmapPoint Location() const { return TmapPoint(Latitude, Longitude, FZoom); }
    TBitmap* GetTileImage(Integer X, Integer Y);
    TCustomMapCache& Cache() { return *FCache; }
    TControl* Control() const { return FControl; }
    void SetControl(TControl* Value) { FControl = Value; }
    void InvalidateRect(const TRect& R);
    // What a cache calls on the interface thread when a tile has arrived.
    void RequestFinished();
    // Cancels every queued tile download of the process and waits for the one running.
    static void SkipPool();

protected:
    virtual void Init() {}
    virtual void DoInvalidateRect(const TRect&) {}

private:
    Integer FZoom = 0;
    std::unique_ptr<TCustomMapCache> FCache;
    TMapCacheClass FCacheClass;
    TControl* FControl = nullptr;
};

// The host template with "%d" replaced by the server number.
class TGoogleBaseMap : public TCustomMap {
public:
    using TCustomMap::TCustomMap;
    std::string ClassName() const override { return "TGoogleBaseMap"; }
    std::string GetTileURL(Integer X, Integer Y, Integer Zoom) override;

protected:
    virtual std::string MapType() const { return "roadmap"; }
};

class TGoogleMap : public TGoogleBaseMap {
public:
    using TGoogleBaseMap::TGoogleBaseMap;
    std::string ClassName() const override { return "TGoogleMap"; }
    std::string GetTileURL(Integer X, Integer Y, Integer Zoom) override;

protected:
    virtual const char* Layer() const { return "/vt/lyrs=m@999&hl=ar&x=%d&y=%d&z=%d&s=Gal"; }
};

class TGoogleSat : public TGoogleMap {
public:
    using TGoogleMap::TGoogleMap;
    std::string ClassName() const override { return "TGoogleSat"; }

protected:
    const char* Layer() const override { return "/kh/v=89&x=%d&y=%d&z=%d&s=Gal"; }
};

class TGoogleHyb : public TGoogleMap {
public:
    using TGoogleMap::TGoogleMap;
    std::string ClassName() const override { return "TGoogleHyb"; }

protected:
    const char* Layer() const override { return "/vt/lyrs=h@999&hl=ar&x=%d&y=%d&z=%d&s=Gal"; }
};

class TGoogleSatMap : public TGoogleBaseMap {
public:
    using TGoogleBaseMap::TGoogleBaseMap;
    std::string ClassName() const override { return "TGoogleSatMap"; }
    std::string GetMapName() const override { return "GoogleSat"; }

protected:
    std::string MapType() const override { return "satellite"; }
};

class TYahooMap : public TCustomMap {
public:
    using TCustomMap::TCustomMap;
    std::string ClassName() const override { return "TYahooMap"; }
    std::string GetTileURL(Integer X, Integer Y, Integer Zoom) override;
    // The server number of the next address (1 or 2 at random); tests fix it.
    std::function<Integer()> ServerNumber;

protected:
    virtual const char* HostSetting() const { return "YahooMapHost"; }
    virtual const char* Layer() const { return "/hx/tl?b=1&v=4.3&.intl=en&x=%d&y=%d&z=%d&r=1"; }
};

class TYahooSat : public TYahooMap {
public:
    using TYahooMap::TYahooMap;
    std::string ClassName() const override { return "TYahooSat"; }

protected:
    const char* HostSetting() const override { return "YahooSatHost"; }
    const char* Layer() const override { return "/ae/ximg?v=1.9&t=a&s=256&.intl=en&x=%d&y=%d&z=%d&r=1"; }
};

// Three tile servers in turn.
class TOSMapHttpStream : public TCustomMap {
public:
    using TCustomMap::TCustomMap;
    std::string ClassName() const override { return "TOSMapHttpStream"; }
    std::string GetTileURL(Integer X, Integer Y, Integer Zoom) override;
    Integer MaxZoom() const override { return 19; }

private:
    Byte FSubIndex = 0;
};

// The provider registry.
class TMapClasses {
public:
    struct TMapClass {
        std::string Name; // GetMapName
        std::function<std::unique_ptr<TCustomMap>(TMapCacheClass)> Create;
    };
    template <typename T> void RegisterMapClass();
    const TMapClass* Find(std::string_view Name) const;
    // A new map of that provider with the memory cache, or nullptr.
    std::unique_ptr<TCustomMap> CreateMap(std::string_view Name) const;
    const std::vector<TMapClass>& Items() const { return FItems; }

private:
    std::vector<TMapClass> FItems;
};

TMapClasses& mapMapClasses();

// --- tile caches ---------------------------------------------------------------------------------

struct TmapTile {
    Integer TX = 0;
    Integer TY = 0;
    std::string Guid;
    std::string Url;
    Integer Zoom = 0;

    TmapTile() = default;
    // Asks the map for the address (the OpenStreetMap provider turns to its next server).
    TmapTile(Integer X, Integer Y, TCustomMap& Map);
    std::string TileName() const { return mapClasses::TileName(Zoom, TX, TY); }
    std::string RequestName() const { return Guid + "_" + TileName(); }
};

class TCustomMapCache : public TObject {
public:
    explicit TCustomMapCache(TCustomMap* AMap);
    ~TCustomMapCache() override;
    std::string ClassName() const override { return "TCustomMapCache"; }

    // The picture of tile (X, Y) at the map's zoom; the cache keeps it.
    TBitmap* TileXY(Integer X, Integer Y);
    void Clear() { DoClear(); }
    // The mosaic of the cached tiles of the current zoom as a new temporary
    // PNG file, whose name is answered. Raises above zoom 12 (the picture
    // would pass 16384 pixels square).
    std::string SaveImage();
    TCustomMap* Map() const { return FMap; }
    TBitmap* EmptyImage() const { return FEmptyImage.get(); }
    TBitmap* LoadingImage() const { return FLoadingImage.get(); }
    TBitmap* NoServerImage() const { return FNoServerImage.get(); }

protected:
    virtual TBitmap* DoGetTileXY(const TmapTile&) { return nullptr; }
    virtual void DoClear() {}
    virtual TBitmap* DoGetGraphicXY(const TmapTile&) { return nullptr; }

private:
    TCustomMap* FMap;
    std::unique_ptr<TBitmap> FEmptyImage;
    std::unique_ptr<TBitmap> FLoadingImage;
    std::unique_ptr<TBitmap> FNoServerImage;
};

// Tiles downloaded once per zoom on the pool's thread, kept in memory. A tile
// of no address (no host set) is the "no map server" picture and is never
// requested; a failed download is tried again only after a pause that doubles
// with each failure (from FirstRetryMs to LastRetryMs).
class TMemoryMapCache : public TCustomMapCache {
public:
    explicit TMemoryMapCache(TCustomMap* AMap);
    ~TMemoryMapCache() override;
    std::string ClassName() const override { return "TMemoryMapCache"; }
    static TMapCacheClass Class();
    void RequestTile(const TmapTile& Tile);
    // Names in the table (pending or held), for tests and diagnostics.
    size_t Count() const;
    bool IsPending(const std::string& RequestName) const;
    // From the download job (pool thread): store the picture, or forget the
    // name and note the failure.
    void TileArrived(const std::string& Name, std::unique_ptr<TBitmap> Picture);
    static constexpr Integer FirstRetryMs = 1000;
    static constexpr Integer LastRetryMs = 60000;
    // Whether the tile failed and waits for its next try.
    bool IsWaitingToRetry(const std::string& RequestName) const;

protected:
    TBitmap* DoGetTileXY(const TmapTile& Tile) override;
    void DoClear() override;
    TBitmap* DoGetGraphicXY(const TmapTile& Tile) override;

private:
    struct TFailure {
        Integer Count = 0;
        std::chrono::steady_clock::time_point RetryAt;
    };
    std::unordered_map<std::string, std::unique_ptr<TBitmap>> FTable;
    std::unordered_map<std::string, TFailure> FFailures;
    // Alive while the cache lives; repaint calls queued to the interface thread check it.
    std::shared_ptr<bool> FAlive;
};

// Downloads on the calling thread; keeps the last picture until the next call.
class TDirectMapCache : public TCustomMapCache {
public:
    using TCustomMapCache::TCustomMapCache;
    ~TDirectMapCache() override;
    std::string ClassName() const override { return "TDirectMapCache"; }
    static TMapCacheClass Class();

protected:
    TBitmap* DoGetTileXY(const TmapTile& Tile) override;

private:
    std::unique_ptr<TBitmap> FLast;
};

template <typename T> void TMapClasses::RegisterMapClass() {
    auto make = [](TMapCacheClass CacheClass) -> std::unique_ptr<TCustomMap> {
        return rtl::New<T>(std::move(CacheClass));
    };
    // A map made without a cache class holds no cache; it only answers its name.
    T probe{TMapCacheClass{}};
    FItems.push_back({probe.GetMapName(), make});
}

// --- the SQLite tile store -----------------------------------------------------------------------

class TMapSQLiteConnection : public TObject {
public:
    // Opens (making it when missing) the store's file; failures leave it closed.
    TMapSQLiteConnection();
    explicit TMapSQLiteConnection(std::string ADBName);
    ~TMapSQLiteConnection() override;
    std::string ClassName() const override { return "TMapSQLiteConnection"; }
    // MAP_CACHE_PATH, else the roaming folder, with "mapData001.maps"; the folder is made.
    static std::string DefaultDBName();
    const std::string& DBName() const { return FDBName; }
    bool Opened() const { return FFindCmd != nullptr; }
    void Save(const std::string& MapGuid, const std::string& TileName, TMemoryStream& Data);
    // The MapData text of the tile, empty when there is none.
    std::string Find(const std::string& MapGuid, const std::string& TileName);

private:
    void Open();
    std::string FDBName;
    std::unique_ptr<TprmSQLiteConnection> FConnection;
    std::unique_ptr<TkvcSQLTransaction> FSession;
    std::unique_ptr<TkvcSQLCommand> FFindCmd;
    std::unique_ptr<TkvcSQLCommand> FInsertCmd;
};

// Tiles kept in a local SQLite file across runs.
class TDBMapCache : public TObject {
public:
    explicit TDBMapCache(TCustomMap* AMap, std::string DBName = {});
    ~TDBMapCache() override;
    std::string ClassName() const override { return "TDBMapCache"; }
    TBitmap* TileXY(Integer X, Integer Y);
    std::unique_ptr<TBitmap> TileFromDB(Integer X, Integer Y);
    void RequestTile(Integer X, Integer Y);
    std::unique_ptr<TBitmap> TileFromUrl(Integer X, Integer Y);
    TMapSQLiteConnection& Database() { return *FDatabase; }
    Integer RunningTasks() const { return FTasks.load(); }
    bool IsRequested(const std::string& RequestName) const;

private:
    TCustomMap* FMap;
    std::set<std::string> FRequests;
    std::unique_ptr<TMapSQLiteConnection> FDatabase;
    std::unique_ptr<TBitmap> FEmptyImage;
    std::unique_ptr<TBitmap> FLoadingImage;
    std::unordered_map<std::string, std::unique_ptr<TBitmap>> FItems;
    // Downloaded pictures waiting for TileXY, when the database could not be opened.
    std::unordered_map<std::string, std::unique_ptr<TBitmap>> FDownloaded;
    std::atomic<Integer> FTasks{0};
    std::shared_ptr<bool> FAlive;
};

// --- the world database --------------------------------------------------------------------------

struct TTimeZoneInfo {
    std::string Country;
    std::string City;
    void Clear() { *this = TTimeZoneInfo(); }
};

class TWorldDB : public TObject {
public:
    // "world.sqlite" beside the program.
    TWorldDB();
    explicit TWorldDB(const std::string& FileName);
    ~TWorldDB() override;
    std::string ClassName() const override { return "TWorldDB"; }
    bool Opened() const { return FFindCmd != nullptr; }
    TTimeZoneInfo GetInfo(double Latitude, double Longitude);

private:
    void Open(const std::string& FileName);
    std::unique_ptr<TprmSQLiteConnection> FConnection;
    std::unique_ptr<TkvcSQLTransaction> FSession;
    std::unique_ptr<TkvcSQLCommand> FFindCmd;
    std::unique_ptr<TkvcSQLCommand> FFindCityCmd;
};

// The process's reader, made on first call.
TWorldDB& WorldDB();
