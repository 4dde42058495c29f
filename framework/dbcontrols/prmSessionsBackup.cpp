// Part of the unit prmSessions: restoring a PostgreSQL database from a
// template backup and writing a compressed dump.
//
// Both programs are started from argument vectors (never a shell), with the
// password only in the child's PGPASSWORD. The dump is compressed here, into
// a temporary file that takes the dump's name only once pg_dump succeeded.

#include "framework/dbcontrols/prmSessions.h"

#include "framework/database/prmPostgre.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/os/osModuleVersion.h"
#include "platform/os/osProcess.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlScope.h"
#include "platform/toolkit/tkForms.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using prmSessions::ParamText;

namespace prmSessions {

// Builds a quoted libpq value. The name o'neil\x becomes dbname='o\'neil\\x', so a space or an
// equals sign inside the name stays part of the value. An empty name gives dbname=''.
std::string DatabaseConnInfo(const std::string& vDatabase) {
    std::string text = "dbname='";
    for (const char c : vDatabase) {
        // The backslash needs escaping as well as the quote: inside a quoted libpq value it is the
        // escape character, and a trailing one would swallow the closing quote.
        if (c == '\\' || c == '\'') text += '\\';
        text += c;
    }
    return text + "'";
}

std::vector<std::string> RestoreArguments(const std::string& vProgram, const std::string& vDatabase,
                                          const std::string& vHost, const std::string& vPort,
                                          const std::string& vUser, bool vHasPassword, const std::string& vFile) {
    std::vector<std::string> args{vProgram};
    // Only when neither a user nor a password is given are the ownership commands of the template
    // skipped; a password alone is enough to keep them.
    if (vUser.empty() && !vHasPassword) args.push_back("--no-owner");
    // Never a password prompt: the password reaches the program in PGPASSWORD.
    args.insert(args.end(), {"--no-password", "-d", DatabaseConnInfo(vDatabase), "-h", vHost, "-p", vPort});
    // Without a user the option is left out altogether, because "-U" followed by an empty text
    // would be a different request from no "-U".
    if (!vUser.empty()) args.insert(args.end(), {"-U", vUser});
    // The file goes last, after all options, since pg_restore takes it as its positional argument.
    args.push_back(vFile);
    return args;
}

// RestoreTemplate runs this command. The argument vector learns only whether a password exists, so
// it can be logged without containing it.
osProcess::TCommand RestoreCommand(const IMiscParams& vParams, const std::string& vProgram,
                                   const std::string& vTemplate) {
    std::string host = ParamText(vParams, "DBHost");
    std::string port = ParamText(vParams, "DBPort");
    if (host.empty()) host = "localhost";
    if (port.empty()) port = "5432";
    const std::string password = ParamText(vParams, "DBPassword");
    osProcess::TCommand command;
    command.Args = RestoreArguments(vProgram, ParamText(vParams, "DBName"), host, port,
                                    ParamText(vParams, "DBUserName"), !password.empty(), vTemplate);
    // An empty password sets no PGPASSWORD here; with "--no-password" the program then fails
    // instead of waiting for input nobody can give.
    if (!password.empty()) command.Environment = {{"PGPASSWORD", password}};
    return command;
}

std::string RestoreProgram() {
    const std::filesystem::path beside =
        std::filesystem::path(osModuleVersion::RunningProgram()).parent_path() / "postgre" / "pg_restore";
    // The error_code overload does not raise: a path that cannot be examined counts as absent, and
    // the bare name is used.
    std::error_code error;
    return std::filesystem::is_regular_file(beside, error) ? beside.string() : std::string("pg_restore");
}

// Makes one path component out of the database name: ".a/b" gives "_a_b" before the time stamp is
// added. Without the replacement a slash would make BackupDB write into another folder. In the
// format "nn" stands for the minutes, as "mm" is the month.
std::string BackupFileName(const std::string& vDatabase, TDateTime vNow) {
    std::string name = vDatabase;
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    if (!name.empty() && name.front() == '.') name.front() = '_';
    return name + " " + rtl::FormatDateTime("yyyymmdd hhnnss", vNow) + ".backup";
}

} // namespace prmSessions

namespace {

// An argument vector as one line for the log, each argument quoted.
std::string CommandLine(const std::vector<std::string>& vArgs) {
    // For reading only: quotes inside an argument are not escaped, and the process is started from
    // the vector, not from this line.
    std::string line;
    for (const std::string& arg : vArgs) {
        if (!line.empty()) line += ' ';
        line += "\"" + arg + "\"";
    }
    return line;
}

// Why a child failed, for an error message.
std::string FailureText(const osProcess::TResult& vResult, const std::string& vErrors) {
    // Tested first because a program that never started has neither a signal nor an exit code to
    // report. Otherwise the text reads like "exit code 1: " followed by what the program wrote to
    // its error stream.
    if (!vResult.Started()) return vResult.StartErrorText;
    std::string text = vResult.End == osProcess::TEnd::Signalled
                           ? "ended by signal " + std::to_string(vResult.Signal)
                           : "exit code " + std::to_string(vResult.ExitCode);
    if (!vErrors.empty()) text += ": " + vErrors;
    return text;
}

// A gzip file (level 9) written piece by piece.
class TGzipFile {
public:
    explicit TGzipFile(const std::string& vPath) : FFile(vPath, std::ios::binary | std::ios::trunc) {
        if (!FFile) throw EprmException(rtl::Format("Cannot create \"%s\": %s", {vPath, std::strerror(errno)}));
        // 15 is the largest window, and adding 16 asks zlib for a gzip header and trailer instead
        // of its own wrapper.
        if (deflateInit2(&FStream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EprmException("Cannot start the compression of \"" + vPath + "\"");
    }
    // Frees the compressor's state also when Finish was never reached, as after a failed dump; the
    // file is then left incomplete.
    ~TGzipFile() { deflateEnd(&FStream); }
    TGzipFile(const TGzipFile&) = delete;
    TGzipFile& operator=(const TGzipFile&) = delete;

    void Write(std::string_view vPiece) { Deflate(vPiece, Z_NO_FLUSH); }
    // Ends the stream and closes the file; raises when the disk refused a write.
    void Finish(const std::string& vPath) {
        // Z_FINISH writes out what the compressor still holds and the gzip trailer; without it the
        // file cannot be unpacked completely.
        Deflate({}, Z_FINISH);
        // Closing flushes the stream's buffer, so a full disk may show only here. The stream keeps
        // its error state, so this single test also catches earlier failed writes, which Write
        // does not report.
        FFile.close();
        if (!FFile) throw EprmException("Cannot write \"" + vPath + "\"");
    }

private:
    // Compresses one piece through a fixed 64 KB buffer. A completely filled buffer means more
    // output may be waiting, so the loop runs again; with 100 bytes left free, 65436 are written
    // and the loop ends. A small piece often yields no output at all, since the compressor holds
    // it back until later pieces or Finish.
    void Deflate(std::string_view vPiece, int vFlush) {
        FStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(vPiece.data()));
        FStream.avail_in = static_cast<uInt>(vPiece.size());
        char out[65536];
        do {
            FStream.next_out = reinterpret_cast<Bytef*>(out);
            FStream.avail_out = sizeof out;
            (void)deflate(&FStream, vFlush);
            FFile.write(out, static_cast<std::streamsize>(sizeof out - FStream.avail_out));
        } while (FStream.avail_out == 0);
    }

    std::ofstream FFile;
    // The zero initialisation matters: null allocator members make zlib use its default ones, and
    // deflateInit2 reads them.
    z_stream FStream{};
};

// Lets the application handle its pending messages between pieces of output, so event handlers can
// run while BackupDB is still in progress. Without an application object it does nothing.
void RunAfterPiece() {
    if (TApplication* app = Application()) app->ProcessMessages();
}

} // namespace

void TprmPGSession::RestoreTemplate(IMiscParams& vParams, const std::string& vTemplate) {
    const std::string name = ParamText(vParams, "DBName");
    if (name.empty()) return;
    prmClasses::LogTick("Restore Complete: ", [&] {
        RunWithStatus("Restore Database ....{$t-}", [&] {
            // The work goes through a connection of its own to "postgres", because the target
            // database does not exist yet. It is declared before the drop guard, so it is still
            // open when the guard runs.
            std::unique_ptr<TkvcSQLConnection> server = CreatePostgresDB(vParams);
            prmClasses::LogWriteln("Creating Database [%s]", {name});
            // Stands before the guard on purpose: if this raises, for instance because the name is
            // taken, no guard exists yet and the existing database is not dropped.
            server->CreateDatabase(name, false);
            // A database this call made is not left half filled.
            const rtl::TScopeFail drop([&server, &name]() noexcept {
                // The guard runs while another exception is under way and is noexcept, so an error
                // from the drop must end here or the program would terminate.
                try {
                    server->DropDatabase(name, false);
                } catch (...) {
                }
            });
            const osProcess::TCommand command =
                prmSessions::RestoreCommand(vParams, prmSessions::RestoreProgram(), vTemplate);
            prmClasses::LogWriteln(CommandLine(command.Args));
            const osProcess::TResult result = osProcess::Run(command);
            // The details go to the log and the caller gets the short message. The exception
            // leaving this block is what makes the guard drop the database.
            if (!result.Succeeded()) {
                prmClasses::LogWriteln("Can not restore template: " + FailureText(result, result.StdErr));
                throw Exception("Can not restore template");
            }
        });
    });
}

std::string TprmPGSession::BackupDB(const std::string& vFolder) {
    TkvcSQLConnection* db = GetDB();
    if (db == nullptr) throw EprmException("Cannot back up database: the session has no connection");
    const std::string database = db->Resource();
    const std::filesystem::path folder =
        vFolder.empty() ? std::filesystem::current_path() : std::filesystem::path(vFolder);
    const std::string file = (folder / prmSessions::BackupFileName(database, rtl::Now())).string();
    // The temporary file lies in the same folder as the final one, so the rename stays within one
    // file system and needs no copying.
    const std::string partial = file + ".part";

    osProcess::TCommand command;
    // "-w" forbids a password prompt. Host, port and user are added only when set; otherwise
    // pg_dump applies its own defaults.
    command.Args = {"pg_dump", "-w"};
    if (!db->Host().empty()) command.Args.insert(command.Args.end(), {"-h", db->Host()});
    if (!db->Port().empty()) command.Args.insert(command.Args.end(), {"-p", db->Port()});
    if (!db->UserName().empty()) command.Args.insert(command.Args.end(), {"-U", db->UserName()});
    command.Args.insert(command.Args.end(), {"-d", prmSessions::DatabaseConnInfo(database)});
    if (!db->Password().empty()) command.Environment = {{"PGPASSWORD", db->Password()}};

    prmClasses::LogBeginTick();
    try {
        RunWithStatus("Backup Database ....{$t-}", [&] {
            prmClasses::LogWriteln(CommandLine(command.Args));
            prmClasses::LogWriteln(std::string());
            // Error output is collected for the exception text and also logged as it arrives,
            // while standard output goes straight to the compressor and is never held in memory
            // whole.
            std::string errors;
            TGzipFile gzip(partial);
            const osProcess::TResult result =
                osProcess::Run(command, [&](osProcess::TStream stream, std::string_view piece) {
                    if (stream == osProcess::TStream::StdOut) {
                        gzip.Write(piece);
                    } else {
                        errors += piece;
                        prmClasses::LogWrite(std::string(piece));
                    }
                    RunAfterPiece();
                });
            if (!result.Succeeded())
                throw EprmException(
                    rtl::Format("Cannot back up database \"%s\": %s", {database, FailureText(result, errors)}));
            // Finish comes before the rename, so a write error raises while the file still has its
            // temporary name.
            gzip.Finish(partial);
            std::filesystem::rename(partial, file);
        });
    } catch (...) {
        // The compressor object is already destroyed here, so its file is closed. The error_code
        // keeps a failed removal from replacing the exception that is raised again below.
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        prmClasses::LogEndTick("Backup Failed: ");
        throw;
    }
    prmClasses::LogEndTick("Backup Complete: ");
    return file;
}
