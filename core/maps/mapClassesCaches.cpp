// Tile caches: memory (downloads on the pool's thread), direct, and the mosaic.

#include "core/maps/mapClasses.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsFiles.h"
#include "framework/params/pmpClasses.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkGraphics.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>

// One queued tile download of a memory cache.
class TmapImagePool : public TPoolObject {
public:
    // AName is the tile's request name, the key under which TileArrived later finds the table
    // entry. ACache is a plain pointer that the job does not own, so DoProcess may touch it only
    // while the job is not terminated.
    TmapImagePool(const std::string& AName, std::string AUrl, TMemoryMapCache* ACache)
        : TPoolObject(AName), FUrl(std::move(AUrl)), FCache(ACache) {}
    std::string ClassName() const override { return "TmapImagePool"; }

    // The map is closed or changes its zoom: its download ends at once, a
    // read waiting on the server included.
    void Terminate() override {
        // The job is marked terminated before the connection is cut: the abort makes GetUrlImage
        // raise on the pool's thread, and DoProcess must by then see Terminated and leave the
        // cache alone.
        TPoolObject::Terminate();
        FAbort.Abort();
    }

protected:
    void DoProcess() override {
        // Stays null when the download raises or the body is no picture; TileArrived takes null as
        // a failure and schedules the retry.
        std::unique_ptr<TBitmap> picture;
        try {
            picture = mapClasses::GetUrlImage(FUrl, {}, &FAbort);
        } catch (const std::exception& E) {
            prmClasses::LogWriteln("Cannot download the map tile [" + FUrl + "]: " + E.what());
        }
        // The map changed its zoom or is being freed: the table is not ours to fill.
        if (Terminated()) return;
        FCache->TileArrived(Name(), std::move(picture));
    }

private:
    std::string FUrl;
    TMemoryMapCache* FCache;
    mapClasses::TDownloadAbort FAbort;
};

// Jobs are picked by their class, so the downloads of every map's memory cache are ended, not just
// those of one map.
void TCustomMap::SkipPool() {
    pmpClasses::poolServices().SkipClass<TmapImagePool>();
}

TmapTile::TmapTile(Integer X, Integer Y, TCustomMap& Map)
    : TX(X), TY(Y), Guid(Map.GetMapName()), Url(Map.GetTileURL(X, Y, Map.Zoom())), Zoom(Map.Zoom()) {}

// --- TCustomMapCache -----------------------------------------------------------------------------

TCustomMapCache::TCustomMapCache(TCustomMap* AMap)
    : FMap(AMap), FEmptyImage(mapClasses::mapCreateEmptyTileImage()),
      FLoadingImage(mapClasses::mapCreateLoadingTileImage()),
      FNoServerImage(mapClasses::mapCreateNoServerTileImage()) {}

TCustomMapCache::~TCustomMapCache() = default;

TBitmap* TCustomMapCache::TileXY(Integer X, Integer Y) {
    // The world is 2^zoom tiles wide and high: at zoom 2 the valid indices are 0 to 3. A tile
    // outside gets the empty picture before a TmapTile is built, so the map is not asked for an
    // address.
    const double n = std::ldexp(1.0, FMap->Zoom());
    if (X < 0 || Y < 0 || X >= n || Y >= n) return FEmptyImage.get();
    return DoGetTileXY(TmapTile(X, Y, *FMap));
}

std::string TCustomMapCache::SaveImage() {
    const Integer zoom = FMap->Zoom();
    if (zoom > 12)
        throw Exception("Cannot save the map at zoom " + std::to_string(zoom) +
                        ": the picture would be larger than 16384 pixels square");
    const Integer n = Integer(1) << zoom;
    const Integer full = mapClasses::TileSize * n;
    // Up to zoom 5 the mosaic is full size (32 tiles of 256 make 8192 pixels). From zoom 6 each
    // tile shrinks to 4 pixels: zoom 6 gives 16384 / 64 = 256 pixels, zoom 12 gives 1048576 / 64 =
    // 16384.
    const Integer divisor = full >= 16384 ? 64 : 1;
    const Integer size = full / divisor, cell = mapClasses::TileSize / divisor;
    QImage image(size, size, QImage::Format_RGB888);
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, divisor > 1);
        // Filled by hand, without an address: a lookup needs only the request name, and the other
        // constructor would call GetTileURL for each tile.
        TmapTile tile;
        tile.Guid = FMap->GetMapName();
        tile.Zoom = zoom;
        for (Integer y = 0; y < n; ++y)
            for (Integer x = 0; x < n; ++x) {
                tile.TX = x;
                tile.TY = y;
                TBitmap* picture = DoGetGraphicXY(tile);
                // A tile not held in the cache stays black; saving downloads nothing.
                if (!picture) continue;
                if (divisor == 1)
                    painter.drawImage(x * cell, y * cell, picture->Image());
                else
                    painter.drawImage(QRect(x * cell, y * cell, cell, cell), picture->Image());
            }
    }
    const std::string fileName = prmUtils::GetTempFileName(".png");
    if (!image.save(QString::fromStdString(fileName), "PNG"))
        throw Exception("Cannot write file \"" + fileName + "\": the picture could not be saved");
    return fileName;
}

// --- TMemoryMapCache -----------------------------------------------------------------------------

TMemoryMapCache::TMemoryMapCache(TCustomMap* AMap) : TCustomMapCache(AMap), FAlive(std::make_shared<bool>(true)) {}

TMemoryMapCache::~TMemoryMapCache() {
    DoClear();
}

TMapCacheClass TMemoryMapCache::Class() {
    return [](TCustomMap* Map) -> std::unique_ptr<TCustomMapCache> { return rtl::New<TMemoryMapCache>(Map); };
}

size_t TMemoryMapCache::Count() const {
    std::lock_guard lock(mapClasses::TileLock());
    return FTable.size();
}

bool TMemoryMapCache::IsPending(const std::string& RequestName) const {
    std::lock_guard lock(mapClasses::TileLock());
    auto found = FTable.find(RequestName);
    // A name with a null picture is a download under way; a failed tile has no entry here, only
    // one in FFailures.
    return found != FTable.end() && !found->second;
}

TBitmap* TMemoryMapCache::DoGetTileXY(const TmapTile& Tile) {
    if (Tile.Url.empty()) return NoServerImage();
    {
        // The lock ends with this block because RequestTile goes on to the pool. The picture
        // returned still belongs to the table and is gone after DoClear.
        std::lock_guard lock(mapClasses::TileLock());
        auto found = FTable.find(Tile.RequestName());
        if (found != FTable.end() && found->second) return found->second.get();
    }
    RequestTile(Tile);
    return LoadingImage();
}

TBitmap* TMemoryMapCache::DoGetGraphicXY(const TmapTile& Tile) {
    std::lock_guard lock(mapClasses::TileLock());
    auto found = FTable.find(Tile.RequestName());
    return found != FTable.end() ? found->second.get() : nullptr;
}

bool TMemoryMapCache::IsWaitingToRetry(const std::string& RequestName) const {
    std::lock_guard lock(mapClasses::TileLock());
    auto failed = FFailures.find(RequestName);
    return failed != FFailures.end() && std::chrono::steady_clock::now() < failed->second.RetryAt;
}

void TMemoryMapCache::RequestTile(const TmapTile& Tile) {
    if (Tile.Url.empty()) return;
    const std::string name = Tile.RequestName();
    {
        std::lock_guard lock(mapClasses::TileLock());
        auto failed = FFailures.find(name);
        if (failed != FFailures.end() && std::chrono::steady_clock::now() < failed->second.RetryAt) return;
        // The null entry reserves the name, so repeated paints of a missing tile queue one job
        // until TileArrived fills or erases it.
        if (!FTable.emplace(name, nullptr).second) return;
    }
    // Queued outside the tile lock: the pool's lock is never taken inside it.
    pmpClasses::NewPoolObject<TmapImagePool>(name, Tile.Url, this);
}

void TMemoryMapCache::TileArrived(const std::string& Name, std::unique_ptr<TBitmap> Picture) {
    {
        std::lock_guard lock(mapClasses::TileLock());
        auto found = FTable.find(Name);
        if (Picture) {
            // After DoClear the name may be gone; the late picture is then dropped.
            if (found != FTable.end()) found->second = std::move(Picture);
            FFailures.erase(Name);
        } else if (found != FTable.end()) {
            // Left in place, the null entry would count as pending and block every later request.
            FTable.erase(found);
            // Tried again after 1, 2, 4 ... seconds, never at the next paint.
            TFailure& failure = FFailures[Name];
            // Count 0 gives 1000 ms and count 5 gives 32000; from count 6 on, 64000 is cut to
            // LastRetryMs. The cap also keeps the shift from overflowing as failures add up.
            const Integer shift = std::min(failure.Count, 6);
            failure.Count += 1;
            const Integer pause = std::min(LastRetryMs, FirstRetryMs << shift);
            failure.RetryAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(pause);
        }
    }
    // Posted, never waited for: the interface thread may be waiting for this job.
    std::weak_ptr<bool> alive = FAlive;
    TCustomMap* map = Map();
    // Posted after a failure too. The weak pointer expires with the cache, so a call still queued
    // then does not touch the map.
    pmpClasses::ForceQueue([alive, map] {
        if (alive.lock()) map->RequestFinished();
    });
}

void TMemoryMapCache::DoClear() {
    std::unordered_map<std::string, std::unique_ptr<TBitmap>> old;
    {
        std::lock_guard lock(mapClasses::TileLock());
        // The pictures move to a local table and are freed after the lock is released, so other
        // threads do not wait for that.
        old.swap(FTable);
        // Forgetting the failures lets those tiles be requested again without waiting out their
        // pause.
        FFailures.clear();
    }
}

// --- TDirectMapCache -----------------------------------------------------------------------------

TDirectMapCache::~TDirectMapCache() = default;

TMapCacheClass TDirectMapCache::Class() {
    return [](TCustomMap* Map) -> std::unique_ptr<TCustomMapCache> { return rtl::New<TDirectMapCache>(Map); };
}

TBitmap* TDirectMapCache::DoGetTileXY(const TmapTile& Tile) {
    if (Tile.Url.empty()) return NoServerImage();
    // The previous picture goes even if this download fails, so a pointer from an earlier call
    // must not be kept. The caller waits for the whole download and gets nullptr when it fails.
    FLast.reset();
    try {
        FLast = mapClasses::GetUrlImage(Tile.Url);
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("Cannot download the map tile [" + Tile.Url + "]: " + E.what());
    }
    return FLast.get();
}
