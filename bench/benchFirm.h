#pragma once

// What the firm-database benchmarks share (header only): a new firm database
// made by the scriptor from the schema projects in the program's resource/
// folder, on the cluster of benchPostgre, and connections to it.

#include "framework/database/PGScriptor.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcPostgre.h"

#include "bench/benchPostgre.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace benchFirm {

// Makes the PostgreSQL dialect the default, the firm's.
inline void UseFirmDialect() {
    prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
}

// Drops Database when it exists and makes it again with the schema; the
// PostgreSQL dialect becomes the default. Answers its connection string.
inline std::string CreateFirmDatabase(const std::string& Database) {
    UseFirmDialect();
    const std::string info = benchPostgre::ClusterInfo();
    benchPostgre::Psql(info, {"-c", "drop database if exists " + Database + " with (force)"});
    std::unique_ptr<TPGScriptor> scriptor = rtl::New<TPGScriptor>();
    scriptor->Params()->AddValue("DBHost", TValue::From(benchPostgre::InfoValue(info, "host")));
    scriptor->Params()->AddValue("DBPort", TValue::From(benchPostgre::InfoValue(info, "port")));
    scriptor->Params()->AddValue("DBUserName", TValue::From(benchPostgre::InfoValue(info, "user")));
    scriptor->EnumFiles((std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resource").string());
    if (!scriptor->CreateDB(Database)) throw std::runtime_error("Cannot create the firm database");
    return benchPostgre::DatabaseInfo(Database);
}

// The log-in parameters of a session on Database of the cluster as that user.
// The log-in does not check the firm against the schema projects again: the
// run made the firm from them (CreateFirmDatabase) before it logs in, and a
// build of the tree in between (a project changed in the checkout is copied
// into bin/resource when the tree configures again) would have the check
// refuse the firm with "Need Rebuild On Server".
inline std::shared_ptr<IMiscParams> LogInParams(const std::string& Database, const std::string& UserName,
                                                const std::string& Password) {
    const std::string info = benchPostgre::ClusterInfo();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("DBName", TValue::From(Database));
    params->AddValue("DBHost", TValue::From(benchPostgre::InfoValue(info, "host")));
    params->AddValue("DBPort", TValue::From(benchPostgre::InfoValue(info, "port")));
    params->AddValue("DBUserName", TValue::From(benchPostgre::InfoValue(info, "user")));
    params->AddValue("UserName", TValue::From(UserName));
    params->AddValue("Password", TValue::From(Password));
    params->AddValue("IgnoreVersion", TValue::From(true));
    return params;
}

// A new connection of the database layer's engine to Database on the cluster.
inline std::unique_ptr<TkvcPGConnection> Connect(const std::string& Database) {
    const std::string info = benchPostgre::ClusterInfo();
    auto connection = rtl::New<TkvcPGConnection>();
    connection->SetHost(benchPostgre::InfoValue(info, "host"));
    connection->SetPort(benchPostgre::InfoValue(info, "port"));
    connection->SetUserName(benchPostgre::InfoValue(info, "user"));
    connection->SetResource(Database);
    connection->Connect();
    return connection;
}

} // namespace benchFirm
