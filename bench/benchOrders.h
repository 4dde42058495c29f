// What the order benchmarks share: a document kind's row as the kinds
// screen stores it, the hundred materials their lines name, and the
// administrator's session with the stock and orders agents open.
#pragma once

#include "modules/orders/ordClasses.h"

#include "modules/stock/stcClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/sql/prmSQL.h"

#include "bench/benchPostgre.h"
#include "bench/benchSession.h"

#include <memory>
#include <string>

namespace benchOrders {

// The insert of kind vKind under id vID, its options as the kind writes them.
template <typename TKind>
std::string KindRow(Integer vID, const std::string& vName, const std::string& vGuid, TKind& vKind) {
    return "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
           "\"MunCategory\", \"MunOptions\") values (" +
           std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
           prmSQL::SQLStr(vKind.VQLString()).str() + ")";
}

// Materials 1000 to 1099 of the food class (4) into firm vFirm.
inline void InsertMaterials(const std::string& vFirm) {
    benchPostgre::Psql(vFirm, {"-c", "insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") select 1000 + m, "
                                     "'مادة غذائية رقم ' || m, 4 from generate_series(0, 99) m"});
}

// The administrator logged in to vDatabase with the stock and orders agents open.
inline std::unique_ptr<TvqeSession> LogIn(const char* vDatabase, const char* vAdmin, const char* vPassword) {
    RegisterAgents<TstcAgent>("TstcAgent");
    return benchSession::LogInWithAgent<TordAgent>("TordAgent", vDatabase, vAdmin, vPassword);
}

} // namespace benchOrders
