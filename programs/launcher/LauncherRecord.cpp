/*
 * Reads the connection record carried by a program file, keeps the running program's own record in
 * a cache, and passes its connection details to a start callback. ReadRecord fetches the JSON text
 * and FromJson turns it into a record; ResourceConnectionInfo does this once and then answers from
 * the cache until ClearCache.
 */
#include "programs/launcher/LauncherRecord.h"

#include "core/session/vqeLauncher.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlExceptions.h"

#include <mutex>
#include <optional>

namespace {

std::mutex CacheLock;
// Empty until a read has succeeded; touched under CacheLock.
std::optional<TLauncherRecord> Cache;

// A Boolean member is read as text, as the connection record reads its own.
bool JsonFlag(const TJSONValue* json, const char* name, bool missing) {
    return prmStrings::StrToBoolEx(TJSONValueHelper::GetAsString(json, name), missing);
}

} // namespace

namespace LauncherRecord {

TLauncherRecord FromJson(const std::string& json) {
    TLauncherRecord record;
    const std::unique_ptr<TJSONObject> object = TJSONObjectHelper::ParseJSONObject(json, true, false);
    // Text that does not parse as an object yields a default record, not an exception; ReadRecord
    // throws just for empty text.
    if (!object) return record;
    record.Info.SetJsonData(json);
    record.GDHost = TJSONValueHelper::GetAsString(object.get(), "GDHost");
    // Stored encrypted in the JSON, but held decrypted in the record.
    record.GDPassword = prmClasses::prmTextDecrypt(TJSONValueHelper::GetAsString(object.get(), "GDPassword"));
    record.GDBrowsing = JsonFlag(object.get(), "GDBrowsing", true);
    return record;
}

TLauncherRecord ReadRecord(const std::string& programFile) {
    const std::string json = vqeLauncher::ReadLauncherRecord(programFile);
    if (json.empty())
        throw Exception("Cannot read the connection record of \"" + programFile +
                        "\": the program carries none; start the copy made for your user");
    return FromJson(json);
}

TLauncherRecord ResourceConnectionInfo() {
    std::lock_guard<std::mutex> lock(CacheLock);
    // The lock is held during the read, so simultaneous first callers read once. If ReadRecord
    // throws, the cache stays empty and the next call tries again.
    if (!Cache) Cache = ReadRecord(pmu::ExeName());
    return *Cache;
}

void ClearCache() {
    std::lock_guard<std::mutex> lock(CacheLock);
    Cache.reset();
}

bool RunStartgate(const TLauncherRecord& record, const std::function<bool(const TprmConnectionInfo&)>& run) {
    pmpUtils::LogAppMsg(record.Info.DBHost);
    // Without a database name the callback is not run, although the host has been logged.
    if (record.Info.DBName.empty()) return false;
    return run(record.Info);
}

} // namespace LauncherRecord
