#pragma once

// A database of the test PostgreSQL holding the GPS-tracking application's
// tables (as its own database has them) and a session's log-in bag for it.

#include "framework/database/prmPostgre.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlObjects.h"

#include "testing/kvTestDatabase.h"

#include <memory>
#include <string>

namespace maptest {

struct TGPSDatabase {
    TGPSDatabase() {
        // The application's dialect, as its client sets it at start-up.
        prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
        Connection = rtl::New<TprmPGConnection>();
        Connection->SetHost(Db.Host());
        Connection->SetPort(std::to_string(Db.Port()));
        Connection->SetUserName(Db.User());
        Connection->SetResource(Db.Name());
        Connection->Connect();
        Transaction = Connection->CreateTransaction();
        Exec("create table \"Users\" (\"UsrID\" serial primary key, \"UsrName\" varchar(80), \"UsrPass\" text, "
             "\"UsrIsAdmin\" boolean default false)");
        Exec("create table \"Items\" (\"ItmID\" serial primary key, \"ItmParent\" integer, \"ItmName\" varchar(80), "
             "\"ItmPrice\" numeric(19,4))");
        Exec("create table \"Accounts\" (\"AccID\" serial primary key, \"AccName\" varchar(80))");
        Exec(
            "create table \"Devices\" (\"DevID\" serial primary key, \"DevName\" varchar(80), \"DevCode\" varchar(20), "
            "\"DevColor\" integer)");
        Exec("create table \"Descriptors\" (\"DscID\" integer primary key, \"DscName\" varchar(80))");
        Exec(
            "create table \"DevDescriptors\" (\"DvscDevice\" integer, \"DvscDescriptor\" integer, \"DvscValue\" text)");
        Exec("create table \"GPSLog\" (\"GlgID\" bigserial primary key, \"GlgDeviceID\" integer, "
             "\"GlgDeviceDate\" timestamp, \"GlgLatitude\" double precision, \"GlgLongitude\" double precision, "
             "\"GlgSpeed\" numeric(10,2))");
        // The log as the application's database offers it: its distance, speed and time per fix.
        Exec("create view \"procViewLogs\" as select \"GlgID\" as \"ID\", 0::double precision as \"Distance\", "
             "\"GlgSpeed\" as \"Speed\", \"GlgDeviceDate\"::time as \"Time\" from \"GPSLog\"");
        Exec("create table \"Bills\" (\"BilID\" serial primary key, \"BilUser\" integer, \"BilItem\" integer, "
             "\"BilAccount\" integer, \"BilPrint\" integer, \"BilDate\" timestamp)");
        Exec("create table \"BilSerials\" (\"BlsCode\" varchar(20), \"BlsMaster\" integer, \"BlsSerial\" varchar(60), "
             "\"BlsIsCanceled\" integer default 0)");
    }
    ~TGPSDatabase() {
        Transaction.reset();
        Connection.reset();
        prmSQL::SetDefault_SQL_Engine(Previous);
    }
    void Exec(const std::string& SQL) {
        Transaction->Start();
        Transaction->Execute(SQL);
        Transaction->Commit();
    }
    // The first column of the first row as text ("" without a row or for null).
    std::string Value(const std::string& SQL) {
        Transaction->Start();
        auto command = Transaction->CreateCommand(SQL);
        std::string result;
        if (command->Execute(true) && !command->Done()) result = command->Fields()->Items(0)->GetAsText();
        command.reset();
        Transaction->Commit();
        return result;
    }
    // The connection bag of a session with that user and password.
    std::shared_ptr<IMiscParams> LoginParams(const std::string& vUser, const std::string& vPass) const {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("DBName", TValue::From(Db.Name()));
        params->AddValue("DBHost", TValue::From(Db.Host()));
        params->AddValue("DBPort", TValue::From(std::to_string(Db.Port())));
        params->AddValue("DBUserName", TValue::From(Db.User()));
        params->AddValue("User", TValue::From(vUser));
        params->AddValue("Pass", TValue::From(vPass));
        return params;
    }

    const TSQLEngine Previous = prmSQL::Default_SQL_Engine();
    kvtest::TestDatabase Db;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

} // namespace maptest
