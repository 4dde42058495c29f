#pragma once

// A connection of the PostgreSQL engine to the test's database. Header only.

#include "base/db/kvcPostgre.h"

#include "testing/kvTestDatabase.h"

#include <memory>
#include <string>

namespace kvctest {

// A connection to the test's database, not connected.
template <typename T = TkvcPGConnection> std::unique_ptr<T> NewConnection(const kvtest::TestDatabase& Db) {
    auto connection = rtl::New<T>();
    connection->SetHost(Db.Host());
    connection->SetPort(std::to_string(Db.Port()));
    connection->SetUserName(Db.User());
    connection->SetResource(Db.Name());
    return connection;
}

} // namespace kvctest
