// Part of the unit vqeSessions: the administration services (user and contact
// replacement, profile copy), the database's jobs in the server's job agent
// and the replication run.

#include "core/session/vqeSessions.h"
#include "core/session/vqeSyncManager.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The user columns of the tables whose rows name a user. A table without
// named columns (its module's prefix is not known here) has its whole-number
// columns whose names end in "User".
struct TUserReferences {
    const char* Table;
    std::vector<const char*> Columns;
};

const std::vector<TUserReferences>& UserReferences() {
    static const std::vector<TUserReferences> tables = {
        {"Audits", {"AdtUser"}},
        {"Reports", {"RepUser"}},
        {"Sessions", {"SesUser"}},
        {"Toolbars", {"TlbUser"}},
        {"ChatLog", {"chtlUser", "chtlTargetUser"}},
        {"DctRoutes", {}},
        {"MunLocks", {}},
        {"HTMLTemplates", {"HtplUser"}},
        {"UserEmails", {"UemlUser"}},
        {"EmlStatus", {"ElsUser"}},
        {"EmlStates", {"ElstUser"}},
        {"EmlLinks", {"ElksUser"}},
        {"TskUsers", {"TkuUser", "TkuLink"}},
        {"Tasks", {"TskUser"}},
        {"ApptUsers", {"AptuUser", "AptuLink"}},
        {"Appointments", {"ApptUser"}},
        {"Supports", {"SppsUser"}},
        {"CrmData", {"CrmdUser"}},
        {"StcUserOptions", {}},
        {"UsrMedOptions", {}},
    };
    return tables;
}

std::unique_ptr<TkvcSQLCommand> NewCommand(TkvcSQLTransaction& vTransaction, const TSQLText& vSQL) {
    return vTransaction.CreateCommand(vSQL.str());
}

// The first field of the first row as text; "" without a row or for null.
std::string FirstText(TkvcSQLCommand& vCommand) {
    if (!vCommand.Execute(true) || vCommand.Done()) return {};
    const TkvcField* field = vCommand.Fields()->Items(0);
    return field->GetIsNull() ? std::string() : kvFields::ReadAsString(field);
}

// The whole-number columns of the table, in their order; none when the
// database has no such table.
std::vector<std::string> IntegerColumns(TkvcSQLTransaction& vTransaction, const std::string& vTable) {
    std::unique_ptr<TkvcSQLCommand> command =
        NewCommand(vTransaction, "select a.attname::text from pg_attribute a where a.attrelid = to_regclass(?Table) "
                                 "and a.attnum > 0 and not a.attisdropped "
                                 "and a.atttypid in ('integer'::regtype, 'bigint'::regtype) order by a.attnum");
    kvFields::WriteAsString(command->Param("Table"), vqe::SQLIdent(vTable).str());
    std::vector<std::string> columns;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        columns.push_back(kvFields::ReadAsString(command->Fields()->Items(0)));
    return columns;
}

// A user holds one check-out row ("MunLocks" is keyed by its user), so the
// rows of vFrom and vTo become one before the user column moves: vFrom's
// check-out of a record replaces a row of vTo that holds none; otherwise vTo
// keeps his own row and vFrom's is released. Nothing without the table.
void MergeUserCheckOuts(TkvcSQLTransaction& vTransaction, Integer vFrom, Integer vTo) {
    std::unique_ptr<TkvcSQLCommand> command =
        NewCommand(vTransaction, "select (to_regclass('\"MunLocks\"') is not null)::text");
    if (FirstText(*command) != "true") return;
    const TSQLText merges[] = {
        "delete from \"MunLocks\" where \"MnlcUser\" = ?To and \"MnlcID\" is null and exists (select 1 from "
        "\"MunLocks\" where \"MnlcUser\" = ?From and \"MnlcID\" is not null)",
        "delete from \"MunLocks\" where \"MnlcUser\" = ?From and exists (select 1 from \"MunLocks\" where "
        "\"MnlcUser\" = ?To)"};
    for (const TSQLText& sql : merges) {
        command = NewCommand(vTransaction, sql);
        kvFields::WriteAsInteger(command->Param("From"), vFrom);
        kvFields::WriteAsInteger(command->Param("To"), vTo);
        (void)command->Execute(false);
    }
}

bool EndsWith(const std::string& vText, std::string_view vEnd) {
    return vText.size() >= vEnd.size() && vText.compare(vText.size() - vEnd.size(), vEnd.size(), vEnd) == 0;
}

bool IsIdentifier(const std::string& vName) {
    if (vName.empty() || !(std::isalpha(static_cast<unsigned char>(vName[0])) || vName[0] == '_')) return false;
    for (const char c : vName)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// --- the job agent's jobs

constexpr const char* cMailLauncher = "mailstarter";

// The word as one argument of the shell that runs a batch step: in single
// quotes, a single quote written as '\''.
std::string ShellWord(const std::string& vWord) {
    std::string quoted = "'";
    for (const char c : vWord) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// A schedule's flags as a PostgreSQL Boolean array text: vCount flags, those
// for which vOn holds true.
template <typename F> std::string Flags(int vCount, F vOn) {
    std::string text = "{";
    for (int i = 0; i < vCount; ++i)
        text += std::string(i == 0 ? "" : ",") + (vOn(i) ? "t" : "f");
    return text + "}";
}

// One job as the session keeps it: its schedule (minutes and hours; every
// week day, month day and month) and its one step.
struct TAutoJob {
    std::string Name;
    std::string Description;
    std::string Minutes;
    std::string Hours;
    std::string StepName;
    char StepKind = 'b'; // 'b' batch, 's' SQL
    std::string StepCode;
    std::string StepDBName; // the database of an SQL step
    char StepOnError = 'f'; // 'f' fail, 's' succeed, 'i' ignore
};

// The job of that name (one: later ones of the name are deleted) with its
// step written anew and, when it has none, its schedule.
void KeepJob(TkvcSQLTransaction& vTransaction, const TAutoJob& vJob) {
    std::unique_ptr<TkvcSQLCommand> command =
        NewCommand(vTransaction, "select jobid from pgagent.pga_job where jobname = ?Name order by jobid");
    kvFields::WriteAsString(command->Param("Name"), vJob.Name);
    std::vector<Int64> jobs;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        jobs.push_back(kvFields::ReadAsInt64(command->Fields()->Items(0)));
    Int64 job = 0;
    if (jobs.empty()) {
        command = NewCommand(
            vTransaction, "insert into pgagent.pga_job (jobjclid, jobname, jobdesc, jobenabled) values "
                          "(coalesce((select jclid from pgagent.pga_jobclass where jclname = 'Routine Maintenance'), "
                          "(select min(jclid) from pgagent.pga_jobclass)), ?Name, ?Description, true) "
                          "returning jobid");
        kvFields::WriteAsString(command->Param("Name"), vJob.Name);
        kvFields::WriteAsString(command->Param("Description"), vJob.Description);
        if (!command->Execute(true) || command->Done())
            throw EprmException("Cannot create the job \"" + vJob.Name + "\": no job id");
        job = kvFields::ReadAsInt64(command->Fields()->Items(0));
    } else {
        job = jobs.front();
        command = NewCommand(vTransaction, "delete from pgagent.pga_job where jobname = ?Name and jobid <> ?Job");
        kvFields::WriteAsString(command->Param("Name"), vJob.Name);
        kvFields::WriteAsInt64(command->Param("Job"), job);
        (void)command->Execute(false);
    }

    command = NewCommand(vTransaction, "insert into pgagent.pga_schedule (jscjobid, jscname, jscdesc, jscenabled, "
                                       "jscminutes, jschours, jscweekdays, jscmonthdays, jscmonths) "
                                       "select ?Job, ?Name, '', true, cast(?Minutes as boolean[]), "
                                       "cast(?Hours as boolean[]), cast(?WeekDays as boolean[]), "
                                       "cast(?MonthDays as boolean[]), cast(?Months as boolean[]) "
                                       "where not exists (select 1 from pgagent.pga_schedule where jscjobid = ?Job)");
    const auto all = [](int) { return true; };
    kvFields::WriteAsInt64(command->Param("Job"), job);
    kvFields::WriteAsString(command->Param("Name"), vJob.Name);
    kvFields::WriteAsString(command->Param("Minutes"), vJob.Minutes);
    kvFields::WriteAsString(command->Param("Hours"), vJob.Hours);
    kvFields::WriteAsString(command->Param("WeekDays"), Flags(7, all));
    kvFields::WriteAsString(command->Param("MonthDays"), Flags(32, all));
    kvFields::WriteAsString(command->Param("Months"), Flags(12, all));
    (void)command->Execute(false);

    // Steps of an older form (a password in a command) go with the rewrite.
    command = NewCommand(vTransaction, "delete from pgagent.pga_jobstep where jstjobid = ?Job");
    kvFields::WriteAsInt64(command->Param("Job"), job);
    (void)command->Execute(false);
    command = NewCommand(vTransaction, "insert into pgagent.pga_jobstep (jstjobid, jstname, jstenabled, jstkind, "
                                       "jstcode, jstdbname, jstonerror) "
                                       "values (?Job, ?Name, true, ?Kind, ?Code, coalesce(?DBName, ''), ?OnError)");
    kvFields::WriteAsInt64(command->Param("Job"), job);
    kvFields::WriteAsString(command->Param("Name"), vJob.StepName);
    kvFields::WriteAsString(command->Param("Kind"), std::string(1, vJob.StepKind));
    kvFields::WriteAsString(command->Param("Code"), vJob.StepCode);
    kvFields::WriteAsString(command->Param("DBName"), vJob.StepDBName);
    kvFields::WriteAsString(command->Param("OnError"), std::string(1, vJob.StepOnError));
    (void)command->Execute(false);
}

std::string ProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

} // namespace

// --- user and contact replacement ---------------------------------------------------------------

void TvqeSession::ReplaceReferences(
    const char* vWhat, Integer vFrom, Integer vTo, const TSQLText& vExists,
    const std::function<std::vector<TReference>(TkvcSQLTransaction& Transaction)>& vColumns) {
    const std::string what = vWhat;
    const auto refuse = [&](const std::string& vReason) {
        throw EprmException("Cannot replace the " + what + ": " + vReason);
    };
    if (!DBConnected()) refuse("the session is not connected");
    if (!IsAdmin()) refuse("only an administrator may do it");
    if (vFrom == 0 || vTo == 0) refuse("both must be given");
    if (vFrom == vTo) refuse("both are the same");
    Int64 moved = 0;
    TRExecute([&](TkvcSQLTransaction& Transaction) {
        // Replica mode is a superuser's (or a login granted the setting).
        std::unique_ptr<TkvcSQLCommand> command =
            NewCommand(Transaction, "select ((select rolsuper from pg_roles where rolname = current_user) or "
                                    "has_parameter_privilege('session_replication_role', 'SET'))::text");
        if (FirstText(*command) != "true")
            refuse("the database login may not hold off triggers (session_replication_role needs a superuser)");
        command = NewCommand(Transaction, vExists);
        kvFields::WriteAsInteger(command->Param("From"), vFrom);
        kvFields::WriteAsInteger(command->Param("To"), vTo);
        if (FirstText(*command) != "2") refuse(rtl::Format("%d or %d does not exist", {vFrom, vTo}));

        const std::vector<TReference> references = vColumns(Transaction);
        (void)NewCommand(Transaction, "set local session_replication_role = replica")->Execute(false);
        for (const TReference& reference : references) {
            const std::string column = vqe::SQLIdent(reference.Column).str();
            command = NewCommand(Transaction, TSQLText::Trusted("with moved as (update only " +
                                                                vqe::SQLIdent(reference.Table).str() + " set " +
                                                                column + " = ?To where " + column +
                                                                " = ?From returning 1) select count(*) from moved"));
            kvFields::WriteAsInteger(command->Param("From"), vFrom);
            kvFields::WriteAsInteger(command->Param("To"), vTo);
            moved += std::stoll("0" + FirstText(*command));
        }
        // Within a caller's transaction the mode would last to its end.
        (void)NewCommand(Transaction, "set local session_replication_role = default")->Execute(false);
    });
    prmClasses::LogWriteln(rtl::Format("Replaced %s %d by %d: %d rows", {what, vFrom, vTo, moved}));
}

void TvqeSession::ReplaceUser(Integer vFrom, Integer vTo) {
    ReplaceReferences("user", vFrom, vTo, "select count(*) from \"Users\" where \"ElmID\" in (?From, ?To)",
                      [vFrom, vTo](TkvcSQLTransaction& Transaction) {
                          // Called once the checks passed, in the replacement's transaction.
                          MergeUserCheckOuts(Transaction, vFrom, vTo);
                          std::vector<TReference> references;
                          for (const TUserReferences& table : UserReferences()) {
                              const std::vector<std::string> present = IntegerColumns(Transaction, table.Table);
                              for (const std::string& column : present) {
                                  bool listed = table.Columns.empty() && EndsWith(column, "User");
                                  for (const char* named : table.Columns)
                                      listed = listed || column == named;
                                  if (listed) references.push_back({table.Table, column});
                              }
                          }
                          return references;
                      });
}

void TvqeSession::ReplaceContacts(Integer vFrom, Integer vTo) {
    ReplaceReferences(
        "contact", vFrom, vTo,
        "select count(*) from \"Elements\" where \"ElmID\" in (?From, ?To) and \"ElmClassName\" = 'Contacts'",
        [](TkvcSQLTransaction& Transaction) {
            std::unique_ptr<TkvcSQLCommand> command = NewCommand(
                Transaction,
                "select c.relname::text, a.attname::text from pg_attribute a "
                "join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace "
                "where n.nspname = current_schema() and c.relkind = 'r' and a.attnum > 0 and not a.attisdropped "
                "and a.atttypid in ('integer'::regtype, 'bigint'::regtype) and a.attname::text like '%Contact' "
                "order by c.relname, a.attnum");
            std::vector<TReference> references;
            for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
                TReference reference{kvFields::ReadAsString(command->Fields()->Items(0)),
                                     kvFields::ReadAsString(command->Fields()->Items(1))};
                if (IsIdentifier(reference.Table) && IsIdentifier(reference.Column))
                    references.push_back(std::move(reference));
                else
                    prmClasses::LogWriteln("Contacts not replaced in \"" + reference.Table + "\".\"" +
                                           reference.Column + "\": not a plain name");
            }
            return references;
        });
}

// --- profile copy -------------------------------------------------------------------------------

void TvqeSession::CopyUserProfile(Integer vFrom, Integer vTo) {
    if (vFrom == 0 || vTo == 0 || vFrom == vTo || !DBConnected()) return;
    TRExecute([&](TkvcSQLCommand& Command) {
        const auto run = [&](const TSQLText& vSQL) {
            Command.SetSQLText(vSQL.str());
            kvFields::WriteAsInteger(Command.Param("To"), vTo);
            if (vSQL.View().find("?From") != std::string_view::npos)
                kvFields::WriteAsInteger(Command.Param("From"), vFrom);
            (void)Command.Execute(false);
        };
        run("delete from \"Registry\" where \"RegGuid\" in ('Favorites', 'Profile') and \"RegData\" = ?To");
        run("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") "
            "select \"RegGuid\", cast(?To as bigint), \"RegName\", \"RegValue\" from \"Registry\" "
            "where \"RegGuid\" in ('Favorites', 'Profile') and \"RegData\" = ?From order by \"RegCreateDate\"");
        run("delete from \"Toolbars\" where \"TlbUser\" = ?To");
        run("insert into \"Toolbars\" (\"TlbID\", \"TlbName\", \"TlbItems\", \"TlbUser\") "
            "select nextval('SeqTlbID'), \"TlbName\", \"TlbItems\", cast(?To as integer) from "
            "(select * from \"Toolbars\" where \"TlbUser\" = ?From order by \"TlbID\") t");
    });
    prmClasses::MsgBox()->MsgShow("Done ....");
    const bool self = vTo == FUserID;
    const bool category = FLoginUser != nullptr && FLoginUser->Category != 0 && vTo == FLoginUser->Category;
    if (!self && !category) return;
    // Else the log-out would write the old shortcuts and favourites back over the copy.
    if (self) LoadUserSeeds();
    Reload();
}

// --- the job agent's jobs -----------------------------------------------------------------------

std::string TvqeSession::AutoJobName(const std::string& vName) {
    return DatabaseName() + "_" + vName;
}

bool TvqeSession::CreateAutoJobs() {
    TkvcSQLConnection* db = GetDB();
    const std::string database = DatabaseName();
    if (db == nullptr || !db->Connected()) {
        prmClasses::LogErr("Cannot keep the database's jobs: the session is not connected");
        return false;
    }
    try {
        bool vouchers = false;
        TRExecute([&](TkvcSQLCommand& Command) {
            Command.SetSQLText("select (to_regclass('\"Vouchers\"') is not null)::text");
            vouchers = FirstText(Command) == "true";
        });
        const std::string port = db->Port().empty() ? std::string("5432") : db->Port();
        std::string launcher = ProgramFolder();
        launcher = launcher.empty() ? std::string(cMailLauncher) : launcher + "/" + cMailLauncher;
        // The password is in no argument: the launcher reads it from the job
        // agent's libpq passfile (mode 0600) for this host, port, database and user.
        TAutoJob email;
        email.Name = AutoJobName("email");
        email.Description = "Sends the queued e-mails and SMS of " + database;
        email.Minutes = Flags(60, [](int i) { return i % 5 == 0; });
        email.Hours = Flags(24, [](int) { return true; });
        email.StepName = "email";
        email.StepKind = 'b';
        email.StepCode = "#!/bin/sh\n" + ShellWord(launcher) + " " + ShellWord("user=" + db->UserName()) + " " +
                         ShellWord("host=localhost") + " " + ShellWord("port=" + port) + " " +
                         ShellWord("dbname=" + database) + "\n";
        email.StepOnError = 'i';

        TAutoJob release;
        release.Name = AutoJobName("release");
        release.Description = "Releases the held vouchers of " + database + " whose release date has come";
        release.Minutes = Flags(60, [](int i) { return i == 5; });
        release.Hours = Flags(24, [](int i) { return i == 0; });
        release.StepName = "release";
        release.StepKind = 's';
        release.StepCode = "update \"Vouchers\" set \"VouIsHold\" = false "
                           "where \"VouIsHold\" and \"VouAutoUnholdDate\" <= current_date";
        release.StepDBName = database;
        release.StepOnError = 'f';

        std::unique_ptr<TkvcSQLConnection> server = CreatePostgresDB();
        std::unique_ptr<TkvcSQLTransaction> transaction = server->CreateTransaction();
        prmDB::TRExecute(
            *transaction,
            [&](TkvcSQLTransaction& Transaction) {
                std::unique_ptr<TkvcSQLCommand> command =
                    NewCommand(Transaction, "select (to_regclass('pgagent.pga_job') is not null)::text");
                if (FirstText(*command) != "true")
                    throw EprmException("the job agent's schema \"pgagent\" is not in \"postgres\"");
                KeepJob(Transaction, email);
                if (vouchers) KeepJob(Transaction, release);
            },
            false);
        return true;
    } catch (const std::exception& error) {
        prmClasses::LogErr("Cannot keep the jobs of \"" + database + "\": " + error.what());
        return false;
    }
}

bool TvqeSession::RunAutoJobs(const std::string& vName) {
    if (!DBConnected()) return false;
    const std::string name = AutoJobName(vName);
    std::unique_ptr<TkvcSQLConnection> server = CreatePostgresDB();
    std::unique_ptr<TkvcSQLTransaction> transaction = server->CreateTransaction();
    bool found = false;
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("update pgagent.pga_job set jobnextrun = current_timestamp where jobname = ?Name "
                               "returning jobid");
            kvFields::WriteAsString(Command.Param("Name"), name);
            found = Command.Execute(true) && !Command.Done();
        },
        false);
    return found;
}

// --- replication --------------------------------------------------------------------------------

std::unique_ptr<TprmCustomScriptor> TvqeSession::DOCreateScriptor() {
    return rtl::New<TvqeScriptor>(this);
}

bool TvqeSession::SyncData(IMiscParams& vMasterParams) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->Merge(&vMasterParams);
    params->Merge(DBParams());
    std::unique_ptr<TprmCustomScriptor> scriptor = CreateScriptor(*params);
    auto* sync = dynamic_cast<TprmSyncScriptor*>(scriptor.get());
    return sync != nullptr && sync->Sync();
}
