#pragma once

// A firm database of the test's own, made by the PostgreSQL scriptor from the
// schema project the build copied beside the test program (resource/*.psq),
// and every database made from its name dropped at the end.

#include "framework/database/PGScriptor.h"
#include "framework/database/prmDB.h"
#include "framework/database/prmPostgre.h"
#include "framework/objects/prmmd5.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlStrings.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace vqetest {

// The program's own resource folder, where the build puts the schema project.
inline std::string ResourceFolder() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resource").string();
}

// The first value of the first row; "<null>" for null, "<no row>" without a row.
// Runs one statement in a transaction of its own, committed.
inline void Exec(TkvcSQLConnection& Connection, const std::string& SQL) {
    prmDB::TRExecute(Connection, [&](TkvcSQLCommand& Command) {
        Command.SetSQLText(SQL);
        (void)Command.Execute(false);
    });
}

inline std::string Scalar(TkvcSQLConnection& Connection, const std::string& SQL) {
    std::unique_ptr<TkvcSQLTransaction> transaction = Connection.CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(SQL);
    if (!command->Execute(true) || command->Done()) return "<no row>";
    if (command->Fields()->Items(0)->GetIsNull()) return "<null>";
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

// The first column of the rows a gather selects, sorted and joined by ",".
inline std::string SelectedNames(TkvcSQLConnection& Connection, const TSQLGather& Gather) {
    std::vector<std::string> names;
    prmDB::TRExecute(Connection, [&](TkvcSQLCommand& Command) {
        Command.SetSQLText(Gather.MakeSelectSQL().str());
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
            names.push_back(kvFields::ReadAsString(Command.Fields()->Items(0)));
    });
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

// A table, view or sequence of the public schema by its pg_class kind ("r",
// "v", "S"), or a function ("f") of pg_proc.
struct TSchemaObject {
    const char* Kind;
    const char* Name;
};

inline bool SchemaObjectExists(TkvcSQLConnection& Connection, const TSchemaObject& Object) {
    const std::string kind = Object.Kind;
    const std::string sql = kind == "f"
                                ? "select count(*) from pg_proc where proname = '" + std::string(Object.Name) + "'"
                                : "select count(*) from pg_class where relname = '" + std::string(Object.Name) +
                                      "' and relkind = '" + kind + "'";
    return Scalar(Connection, sql) != "0";
}

// The shape of the database: every relation, column with its type and
// default, function body, trigger and constraint of the public schema, as
// one hash of one line each.
inline std::string SchemaShape(TkvcSQLConnection& Connection) {
    return Scalar(Connection,
                  "select md5(string_agg(line, E'\\n' order by line)) from ("
                  " select c.relkind::text || ' ' || c.relname::text || ' ' || coalesce(a.attname::text, '') || ' ' ||"
                  "   coalesce(format_type(a.atttypid, a.atttypmod), '') || ' ' ||"
                  "   coalesce(pg_get_expr(d.adbin, d.adrelid), '') as line"
                  " from pg_class c join pg_namespace n on n.oid = c.relnamespace and n.nspname = 'public'"
                  " left join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped"
                  " left join pg_attrdef d on d.adrelid = c.oid and d.adnum = a.attnum"
                  " union all select 'f ' || p.proname::text || ' ' || md5(p.prosrc) from pg_proc p"
                  "   join pg_namespace n on n.oid = p.pronamespace and n.nspname = 'public'"
                  " union all select 't ' || tgname::text from pg_trigger where not tgisinternal"
                  " union all select 'k ' || conname::text from pg_constraint) s");
}

struct TFirmDatabase {
    TFirmDatabase() {
        prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
        Name = "firm_" + rtl::LowerCase(rtl::GUIDToString(rtl::CreateGUID()).substr(1, 8));
    }
    ~TFirmDatabase() {
        try {
            for (const std::string& name : Databases())
                kvtest::ExecOnCluster("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
        } catch (...) {
        }
    }

    // The scriptor over the schema projects of Folder (by default the program's own).
    std::unique_ptr<TPGScriptor> Scriptor(const std::string& Folder = ResourceFolder()) const {
        std::unique_ptr<TPGScriptor> scriptor = rtl::New<TPGScriptor>();
        scriptor->Params()->AddValue("DBHost", TValue::From(Db.Host()));
        scriptor->Params()->AddValue("DBPort", TValue::From(std::to_string(Db.Port())));
        scriptor->Params()->AddValue("DBUserName", TValue::From(Db.User()));
        scriptor->EnumFiles(Folder);
        return scriptor;
    }
    // Makes the firm database; false when the scriptor failed. The scriptor
    // runs once per set of projects in the cluster, into a template database
    // that every firm of those projects is then copied from: building the
    // schema takes seconds, a copy a fraction of one (file by file: through
    // the write-ahead log, PostgreSQL 15's default, a copy took twice as long
    // with ten test programs at once). KV_TEST_FRESH_FIRMS=1 runs the
    // scriptor for each firm instead.
    bool Create(const std::string& Folder = ResourceFolder()) const {
        if (std::getenv("KV_TEST_FRESH_FIRMS") != nullptr) return Scriptor(Folder)->CreateDB(Name);
        const std::string templateName = FirmTemplateName(Folder);
        if (!MakeTemplate(templateName, Folder)) return false;
        kvtest::ExecOnCluster("create database \"" + Name + "\" template \"" + templateName + "\" strategy file_copy");
        RenewGuid();
        return true;
    }

    std::unique_ptr<TprmPGConnection> Connect(const std::string& Database = {}) const {
        auto connection = rtl::New<TprmPGConnection>();
        connection->SetHost(Db.Host());
        connection->SetPort(std::to_string(Db.Port()));
        connection->SetUserName(Db.User());
        connection->SetResource(Database.empty() ? Name : Database);
        connection->Connect();
        return connection;
    }

    // The databases of the cluster whose names start with Name, sorted.
    std::vector<std::string> Databases() const {
        std::unique_ptr<TprmPGConnection> connection = Connect("postgres");
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select datname from pg_database where starts_with(datname, ?Name) order by datname");
        kvFields::WriteAsString(command->Param("Name"), Name);
        std::vector<std::string> names;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            names.push_back(kvFields::ReadAsString(command->Fields()->Items(0)));
        return names;
    }

    kvtest::ClusterDetails Db; // the cluster's details
    std::string Name;

private:
    // Names the template by what shapes the schema: the projects' contents
    // and the build of the libraries that script them.
    static std::string FirmTemplateName(const std::string& Folder) {
        namespace fs = std::filesystem;
        std::vector<fs::path> projects;
        for (const fs::directory_entry& entry : fs::directory_iterator(Folder))
            if (entry.path().extension() == ".psq") projects.push_back(entry.path());
        std::sort(projects.begin(), projects.end());
        std::string key;
        for (const fs::path& project : projects) {
            // Read whole by the library: a character at a time, unoptimised
            // as the tests' own code is, took a third of a firm test's time.
            std::ifstream file(project, std::ios::binary);
            std::ostringstream text;
            text << file.rdbuf();
            key += project.filename().string() + '\n' + text.str();
        }
        const fs::path libraries = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "lib";
        for (const char* library : {"libdbframe.so", "liblinkbase.so"}) {
            std::error_code error;
            const auto written = fs::last_write_time(libraries / library, error);
            if (!error) key += library + std::to_string(written.time_since_epoch().count());
        }
        return "kvfirm_" + prmmd5::MD5Str(key.data(), static_cast<Cardinal>(key.size()));
    }

    // Builds the template once: a program that finds it missing takes the
    // cluster-wide lock of its name, builds under a name of its own, and
    // renames and marks it a template only when the scriptor succeeded, so
    // a copy is never taken of a half-built one.
    bool MakeTemplate(const std::string& Template, const std::string& Folder) const {
        std::unique_ptr<TprmPGConnection> cluster = Connect("postgres");
        const auto exists = [&] {
            return Scalar(*cluster, "select count(*) from pg_database where datname = '" + Template +
                                        "' and datistemplate") != "0";
        };
        if (exists()) return true;
        Exec(*cluster, "select pg_advisory_lock(hashtext('" + Template + "'))");
        bool made = exists();
        if (!made) {
            const std::string building = Template + "_" + std::to_string(getpid());
            kvtest::ExecOnCluster("drop database if exists \"" + building + "\" with (force)");
            made = Scriptor(Folder)->CreateDB(building);
            if (made) {
                kvtest::ExecOnCluster("alter database \"" + building + "\" rename to \"" + Template + "\"");
                kvtest::ExecOnCluster("alter database \"" + Template + "\" is_template true");
            } else {
                kvtest::ExecOnCluster("drop database if exists \"" + building + "\" with (force)");
            }
        }
        Exec(*cluster, "select pg_advisory_unlock(hashtext('" + Template + "'))");
        return made;
    }

    // A copy carries its template's database id; each firm gets its own.
    void RenewGuid() const {
        std::unique_ptr<TprmPGConnection> connection = Connect();
        prmDB::TRExecute(*connection, [](TkvcSQLTransaction& Transaction) {
            std::unique_ptr<TPGIni> ini = rtl::New<TPGIni>(&Transaction, "System", "Sys");
            if (ini->ValueExists("System", "Guid"))
                ini->WriteString("System", "Guid", rtl::GUIDToString(rtl::CreateGUID()));
        });
    }
};

// A database just made is current, and a second run of the scriptor over the
// same projects (those of Folder) changes nothing: no rebuild, the same shape.
// Connection (the caller's, to Firm) is made again for what the caller reads
// afterwards.
inline void ExpectCurrentAndASecondRunChangesNothing(const TFirmDatabase& Firm,
                                                     std::unique_ptr<TprmPGConnection>& Connection,
                                                     const std::string& Folder = ResourceFolder()) {
    std::unique_ptr<TPGScriptor> scriptor = Firm.Scriptor(Folder);
    EXPECT_TRUE(scriptor->Check(Firm.Name)->State().Empty()) << "a database just made is current";
    const std::string shape = SchemaShape(*Connection);
    Connection.reset();
    EXPECT_TRUE(scriptor->AutoDB(Firm.Name, true));
    EXPECT_EQ(Firm.Databases(), std::vector<std::string>{Firm.Name}) << "no rebuild ran";
    Connection = Firm.Connect();
    EXPECT_EQ(SchemaShape(*Connection), shape);
}

} // namespace vqetest
