#pragma once

// The documents library's classes (unit vqrClasses). So far the client's
// log-in seed, which serves the whole client.
//
// TvqrConnectSeed ("Connect", the recent list's ConnectSeed) logs the user
// in: it takes the connection of a recent entry ("Recent", the entry's
// index; 0 when missing), shows the log-in dialog and connects the session
// with the typed user name and password, showing each failure and asking
// again until the connect returns or the user cancels. Without recent
// connections it runs the connection manager ("ManageConnectionsMnu" of the
// "Seeds" list) instead. When the client runs with its own cluster, that
// cluster was made and the dialog's connection is another, the dialog offers
// "قاعدة البيانات المحلية": the cluster is started if it is not running and
// the dialog asks again for the cluster's firm database. The caller's bag is
// never changed; the dialog's password travels only in the seed's own bag to
// the session. Main thread only.

#include "framework/engines/prmEngines.h"

#include <memory>
#include <string>

class TvqrConnectSeed : public TSeedItem {
public:
    explicit TvqrConnectSeed(std::string vName);
    std::string ClassName() const override { return "TvqrConnectSeed"; }

protected:
    // Leaves vHandled as it came.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vHandled) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqrConnectSeed>(Name()); }
};

namespace vqrClasses {

// The name the log-in seed is listed under, and the recent list's ConnectSeed.
inline constexpr const char* ConnectSeedName = "Connect";
// The seed the log-in seed runs when there is no recent connection.
inline constexpr const char* ManageConnectionsSeedName = "ManageConnectionsMnu";

} // namespace vqrClasses
