// The PostgreSQL scriptor, its settings store, root and maker.
#include "framework/database/PGScriptor.h"

#include "framework/database/prmScriptorGenerators.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcPGHeader.h"

#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <thread>

namespace {

// How long a rebuild or maintenance waits for other sessions of the database
// to end before it is refused.
constexpr std::chrono::seconds PGSessionsGoneWait{2};

// Gives the connection as its PostgreSQL class, borrowed and not owned. A connection of another
// class raises here, naming the class it got, so callers never test for null.
TprmPGConnection& PGConnectionOf(TkvcSQLConnection& Connection) {
    auto* connection = dynamic_cast<TprmPGConnection*>(&Connection);
    if (connection == nullptr) throw EInvalidCast("Invalid class typecast: " + Connection.ClassName());
    return *connection;
}

// libpq's quoting of a connection-string value: in single quotes, with
// backslashes and quotes escaped by a backslash.
std::string ConnValue(const std::string& Value) {
    // The quotes are written even around an empty value: libpq needs them there, and around values
    // with spaces. For example a'b\c becomes 'a\'b\\c'.
    std::string quoted = "'";
    for (const char c : Value) {
        if (c == '\\' || c == '\'') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

// The constructor of this one static object adds TPGScriptor to the scriptor list during program
// start-up, so no other code has to call anything to register the dialect.
struct TRegistrar {
    TRegistrar() { (void)prmScriptor::prmScriptors().Add(ScriptorClass<TPGScriptor>()); }
} registrar;

} // namespace

// --- shared routines ---------------------------------------------------------------------------

namespace PGScriptor {

std::string PGSeqName(const TprmSQLItem* vItem) {
    return prmScriptorGenerators::SeqName(vItem);
}

TprmSQLItem* pgMasterTable(TprmSQLItem* vItem) {
    return prmScriptorGenerators::MasterTable(vItem);
}

// Walks up the Inherits chain one master at a time, so the nearest master's fields come first and
// the item's own fields are not included. An item without a master gives an empty list, not
// nullptr.
std::unique_ptr<TprmSQLList> pgMasterFields(TprmSQLItem* vItem) {
    auto list = std::make_unique<TprmSQLList>();
    // The starting item counts as seen, so a chain that leads back to it stops too: if A inherits
    // B and B inherits A, the list for A holds B's fields once.
    std::vector<TprmSQLItem*> seen{vItem};
    for (TprmSQLItem* master = pgMasterTable(vItem); master != nullptr; master = pgMasterTable(master)) {
        if (std::find(seen.begin(), seen.end(), master) != seen.end()) break; // a chain that loops ends
        seen.push_back(master);
        const std::unique_ptr<TprmSQLList> fields = master->EnumClassing("Field");
        // A field found below the master is taken only when the table it belongs to is that master
        // itself, so fields of a table nested deeper are not credited to it.
        for (TprmSQLItem* field : *fields)
            if (field->GetParentItemByClass("Table") == master) list->Add(field);
    }
    return list;
}

std::string SrcConnStr(TkvcSQLTransaction& vTransaction) {
    const TkvcSQLConnection& connection = *vTransaction.Connection();
    const std::string host = connection.Host().empty() ? "127.0.0.1" : connection.Host();
    return "host=" + ConnValue(host) + " port=" + ConnValue(connection.Port()) +
           " dbname=" + ConnValue(connection.Resource()) + " user=" + ConnValue(connection.UserName()) +
           " password=" + ConnValue(connection.Password());
}

} // namespace PGScriptor

// --- settings store -----------------------------------------------------------------------------

std::string TPGIni::DBName(const std::string& Name) const {
    return prmSQL::GDBName(TSQLName(Name)).str();
}

bool TPGIni::IsTableExists(const std::string& TableName) {
    // Both sides are lowered, so "Settings" and "settings" are the same table here. No row, or a
    // query that does not execute, counts as no such table.
    std::unique_ptr<TkvcSQLCommand> command =
        Transaction()->CreateCommand("select table_name from information_schema.tables\r\n"
                                     "where lower(table_name) = lower(?TableName) ");
    kvFields::WriteAsString(command->Param("TableName"), TableName);
    return command->Execute(true) && !command->Done();
}

// --- root and maker -------------------------------------------------------------------------------

void TPGSQLRootItem::DoInitGlobals() {
    TprmSQLRootItem::DoInitGlobals();
    // A trigger function with three arguments in fixed order: sequence, field, table. Given
    // SeqOrders, ID and Orders it executes select setval('SeqOrders', (select max(ID) from
    // Orders)). On an empty table max is null and setval, being strict, leaves the sequence as it
    // was. Returning null suits an after trigger, where PostgreSQL ignores the result; in a
    // before-row trigger it would cancel the row.
    Globals()->Add("trgFixSequence", "Procedure", "", 0,
                   "create or replace function @{Name}() returns trigger\r\n"
                   "as $$\r\n"
                   "declare\r\n"
                   "  --aValue bigint;\r\n"
                   "  --curValue bigint;\r\n"
                   "  tblName varchar;\r\n"
                   "  fldName varchar;\r\n"
                   "  SeqName varchar;\r\n"
                   "begin\r\n"
                   "  SeqName := TG_ARGV[0];\r\n"
                   "  fldName := TG_ARGV[1];\r\n"
                   "  tblName := TG_ARGV[2];\r\n"
                   "  execute 'select setval('''||SeqName||''', (select max('||fldName||') from '||tblName||'))';\r\n"
                   "  /*curValue := currval(SeqName);\r\n"
                   "  EXECUTE 'select $1.'||fldName into aValue using new;\r\n"
                   "  if aValue>curValue then\r\n"
                   "    aValue := setval(SeqName, aValue);\r\n"
                   "  end if;*/\r\n"
                   "  return null;\r\n"
                   "end;\r\n"
                   "$$ language plpgsql;");
    // Pumped rows bring their key values with them and so do not advance the destination's
    // sequences. This event realigns them after the pump; without it the next generated number
    // could repeat one already in a table.
    Globals()->Add("evntFixSequence", "Event", "", 0,
                   "Trigger=AfterPump\r\nAffect=Destination\r\n[Script]\r\nselect procFixSequences();");
}

// The base class's generators are listed first and the PostgreSQL ones after them; the list's
// order is the order they run in, so keep the base call ahead.
void TPGSQLMaker::EnumGenerators() {
    TCustomSQLMaker::EnumGenerators();
    GenClasses().Add(PGScriptor::PGGeneratorClasses());
}

void TPGSQLMaker::DoGenerateCustomConsts(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer) {
    TCustomSQLMaker::DoGenerateCustomConsts(vItem, vBuffer);
    // Only an auto-increment field without a SeqName of its own gets a constant here. A field
    // displayed as OrderID gives sSeqOrderID = 'SeqOrderID', the name padded to 32 characters so
    // that the equals signs line up.
    if (rtl::SameText(vItem->Classing(), "Field") && vItem->GetAsBoolean("AutoInc") &&
        vItem->GetParam("SeqName").empty())
        vBuffer.Writeln(rtl::Format("\tsSeq%-32s = '%s';", {vItem->GetDisplayName(), PGScriptor::PGSeqName(vItem)}));
}

TSQLEngine TPGSQLMaker::GetSQLEngine() const {
    return prmSQL::pgSQLEngine(true);
}

// --- scriptor -------------------------------------------------------------------------------------

TCustomSQLMakerClass TPGScriptor::DoGetSQLMakerClass() {
    return SQLMakerClass<TPGSQLMaker>();
}

std::unique_ptr<TprmSQLRootItem> TPGScriptor::DoCreateSQLRootItem() {
    return rtl::New<TPGSQLRootItem>();
}

std::string TPGScriptor::DoGetSelectSQL(const std::string& vTableName, const std::string& vFieldList) {
    // "only" matters for inherited tables: a plain select on a master also returns its children's
    // rows. With 3 rows in the master and 2 in a child, the master would deliver 5, and the
    // child's own pump would then write its 2 a second time.
    return "select " + vFieldList + " from only " + SDBName(vTableName);
}

std::unique_ptr<TprmCustomDBIni> TPGScriptor::DoCreateDBIni(TkvcSQLTransaction& vTransaction,
                                                            const std::string& vTableName, const std::string& vPrefix) {
    return rtl::New<TPGIni>(&vTransaction, vTableName, vPrefix);
}

std::unique_ptr<TkvcSQLConnection> TPGScriptor::DoCreateConnection() {
    return rtl::New<TprmPGConnection>();
}

std::unique_ptr<TkvcSQLTransaction> TPGScriptor::DoCreateTransaction(TkvcSQLConnection& vConnection) {
    return PGConnectionOf(vConnection).CreateTransaction();
}

// The command's class follows its use: DDL and pump commands have classes of their own, and any
// other type gets the ordinary TprmPGCommand. The transaction must be a TprmPGTransaction, else
// the call raises before a command is made.
std::unique_ptr<TkvcSQLCommand> TPGScriptor::DoCreateCommand(TkvcSQLTransaction& vTransaction, TCommandType vType) {
    auto* transaction = dynamic_cast<TprmPGTransaction*>(&vTransaction);
    if (transaction == nullptr) throw EInvalidCast("Invalid class typecast: " + vTransaction.ClassName());
    switch (vType) {
    case ctDDL:
        return rtl::New<prmPostgreOriginal::TkvcPGDDLCommand>(transaction);
    case ctPump:
        return rtl::New<prmPostgreOriginal::TkvcPGCursorCommand>(transaction);
    default:
        return rtl::New<TprmPGCommand>(transaction);
    }
}

// Each action runs on a connection made for it and released on return. True means the call came
// back without raising, as failures leave by exception; false means the action is not one of the
// three handled here. vNewName is read only by a rename.
bool TPGScriptor::DoDatabaseAction(const std::string& vName, TDatabaseAction vAction, const std::string& vNewName) {
    std::unique_ptr<TkvcSQLConnection> created = CreateConnection();
    TprmPGConnection& connection = PGConnectionOf(*created);
    switch (vAction) {
    case daCreate:
        connection.CreateDatabase(vName, false);
        return true;
    case daRename:
        connection.RenameDatabase(vName, vNewName);
        return true;
    case daDrop:
        connection.DropDatabase(vName, false);
        return true;
    default:
        return false;
    }
}

// The base class's checks come first, for every action. Only a rebuild, a master making or
// maintenance then goes on to require that no session is left in the database, so the caller must
// hold none there itself.
void TPGScriptor::ValidateExecute(const std::string& vDatabaseName, const std::string& vTemplateName,
                                  TExecuteAction vAction, const std::string& vSourceCharacterSet) {
    TprmSyncScriptor::ValidateExecute(vDatabaseName, vTemplateName, vAction, vSourceCharacterSet);
    if (vAction != eaRebuild && vAction != eaMakeMaster && vAction != eaMaintaining) return;
    // A session closed just before (the check's own, or a client's that
    // logged out) is listed until its server process has ended: such a
    // session is given a moment to go before the work is refused.
    const auto giveUp = std::chrono::steady_clock::now() + PGSessionsGoneWait;
    // The count is taken before the clock is looked at, so a database already free passes without
    // delay. Otherwise it is asked again about every 50 ms, at most some 40 times in the two
    // seconds, and then the work is refused with an exception.
    while (prmPostgre::pgConnectionCount(Host(), Port(), UserName(), Password(), vDatabaseName) != 0) {
        if (std::chrono::steady_clock::now() >= giveUp) throw EprmException(prmLangs::_("يوجد اكثر من اتصال"));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void TPGScriptor::DoCloseDBConnections(const std::string& vDatabaseName) {
    std::unique_ptr<TkvcSQLConnection> created = CreateConnection();
    PGConnectionOf(*created).TerminateConnections(vDatabaseName);
}

void TPGScriptor::DoBeforePump(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vDestination, TExecuteAction vAction,
                               TDatabaseMode vMode) {
    TprmSyncScriptor::DoBeforePump(vSource, vDestination, vAction, vMode);
    // A round is the one action that leaves large objects alone; for the others they are copied
    // with their ids, so that ids stored in the rows still point at the same objects.
    if (vAction != eaRound) CopyLargObjects(vSource, vDestination);
}

void TPGScriptor::DoAssignValue(TkvcSQLCommand&, TkvcSQLCommand&, TkvcField& vField, TkvcParam& vParam) {
    // Null is tested first because the text of a null field could not be told from that of an
    // empty string.
    if (vField.GetIsNull())
        vParam.Clear();
    else
        vParam.SetValue(Variant(vField.GetAsString()));
}

// Picks one of three ways for a table: the base class's pump when the destination is not a
// PostgreSQL transaction, CopyRows when both sides have sessions of their own, and otherwise the
// base pump with the destination pipelined.
void TPGScriptor::DoPump(TPumpData& vData) {
    auto* destination = dynamic_cast<::TkvcPGTransaction*>(vData.DstTR);
    auto* source = dynamic_cast<::TkvcPGTransaction*>(vData.SrcTR);
    if (destination == nullptr) {
        TprmSyncScriptor::DoPump(vData);
        return;
    }
    // The copy holds the destination's session while the cursor reads: both
    // on one session, the rows go by pipelined inserts.
    if (source != nullptr && destination->Active() && source->GetDBHandle() != destination->GetDBHandle()) {
        CopyRows(vData, *destination);
        return;
    }
    {
        // The former setting is kept and put back on every way out of the block, an exception
        // included, so pipelining does not leak into later statements of the transaction.
        const bool pipelined = destination->Pipelined();
        destination->SetPipelined(true);
        const rtl::TScopeExit restore([destination, pipelined]() noexcept { destination->SetPipelined(pipelined); });
        TprmSyncScriptor::DoPump(vData);
    }
    // A statement with rows waits for every pipelined answer and raises the
    // first error among them.
    std::unique_ptr<TkvcSQLCommand> check = CreateCommand(*vData.DstTR, ctNormal);
    // Leave this query in even though its row is not used: without it a refused insert would
    // surface only at some later statement, after the table had been taken as done.
    check->SetSQLText("select 1");
    check->Execute(true);
}

namespace {

namespace pq = kvcPGHeader;

// The rows a pump fetches at once: as many as about FetchBytes hold, judged
// by the batch before, so that tables of large values stay small in memory.
constexpr Int64 kFetchBytes = 4 * 1024 * 1024;
// Caps the fetch for narrow rows, where the byte budget alone would allow far more.
constexpr Int64 kMaxFetchRows = 10000;

// Sizes the next fetch from the average row of the last one. Each value counts as its length plus
// 8, so nulls and empty strings weigh something too.
Int64 NextFetchRows(const PGresult* Batch) {
    const int rows = Batch == nullptr ? 0 : pq::PQntuples(Batch);
    // With nothing to measure yet, the first fetch takes 100 rows.
    if (rows == 0) return 100;
    const int columns = pq::PQnfields(Batch);
    Int64 bytes = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            bytes += pq::PQgetlength(Batch, row, column) + 8;
    // 100 rows of 40 counted bytes make 4000, and 4194304 * 100 / 4000 = 104857 is cut to 10000.
    // 100 rows of one 1 MB value each give 3. The lower bound of 1 keeps a row larger than the
    // whole budget moving.
    return std::clamp<Int64>(kFetchBytes * rows / std::max<Int64>(bytes, 1), 1, kMaxFetchRows);
}

} // namespace

void TPGScriptor::CopyRows(TPumpData& vData, ::TkvcPGTransaction& vDestination) {
    // The source's rows through a cursor of its transaction, many rows a
    // fetch (a cursor command fetches one a round trip).
    static std::atomic<unsigned> cursors{0};
    // The counter is shared by all pumps of the process and atomic, so names run kv_pump_1,
    // kv_pump_2 and so on without two pumps getting the same one, even from different threads.
    const std::string cursor = "kv_pump_" + std::to_string(cursors.fetch_add(1) + 1);
    std::unique_ptr<TkvcSQLCommand> declare = CreateCommand(*vData.SrcTR, ctNormal);
    std::unique_ptr<TkvcSQLCommand> source = CreateCommand(*vData.SrcTR, ctNormal);
    // The insert each row stands for: what DoAssignValue is given as the
    // destination, and what the log shows when the copy fails.
    std::unique_ptr<TkvcSQLCommand> destination = CreateCommand(*vData.DstTR, ctNormal);
    prmClasses::Gauge()->SetText("%s", {vData.SrcTbl});
    try {
        destination->SetSQLText("insert into " + SDBName(vData.DstTbl) + "(" + vData.DstFlds() + ") values (" +
                                vData.DstPrms() + ")");
        std::vector<std::string> columns;
        for (const TPumpField& field : vData.DstInfo)
            columns.push_back(SDBName(field.Name));
        // The cursor reads forward only and lives inside the source's transaction, which therefore
        // has to stay open until the last fetch.
        declare->SetSQLText("declare " + cursor + " no scroll cursor for " +
                            DoGetSelectSQL(vData.SrcTbl, vData.SrcFlds()));
        declare->Execute(true);

        std::unique_ptr<TkvcPGCopy> copy;
        TkvcParam* syncMaster = nullptr;
        Int64 syncID = -1; // its field's index: each fetch has fields of its own
        Integer rows = 0;
        for (Int64 batch = NextFetchRows(nullptr);;) {
            source->Close();
            source->SetSQLText("fetch forward " + std::to_string(batch) + " from " + cursor);
            bool more = source->Execute(true);
            const auto* fetch = dynamic_cast<const ::TkvcPGCommand*>(source.get());
            // A command of another class offers no result to measure, so the batch size then stays
            // as it is.
            const Int64 next = fetch == nullptr ? batch : NextFetchRows(fetch->Statement());
            Int64 fetched = 0;
            for (; more && !source->Done(); more = source->Next()) {
                if (!copy) {
                    // The copy is opened at the first row, so an empty source table starts none.
                    // Its parameters follow the order of DstInfo, and the source's fields are
                    // matched to them by position: both lists must keep the same order.
                    copy = std::make_unique<TkvcPGCopy>(vDestination, SDBName(vData.DstTbl), columns);
                    if (vData.Synced) {
                        // In a synced pump the destination's SyncMaster column is to receive the
                        // source's SyncID. The first name with each ending is taken, once for the
                        // whole table; if either is absent, the row is copied plainly.
                        for (size_t i = 0; i < vData.DstInfo.size() && syncMaster == nullptr; ++i)
                            if (vData.DstInfo[i].Name.ends_with("SyncMaster"))
                                syncMaster = copy->Params().Items(static_cast<Int64>(i));
                        for (Int64 i = 0; i < source->Fields()->Count() && syncID < 0; ++i)
                            if (source->Fields()->Items(i)->GetName().ends_with("SyncID")) syncID = i;
                    }
                }
                TkvcFields& fields = *source->Fields();
                for (Int64 i = 0; i < fields.Count(); ++i)
                    AssignValue(*source, *destination, *fields.Items(i), *copy->Params().Items(i));
                // Has to follow the loop above, which has already given this parameter the value
                // of its own field. If SyncMaster is column 3 and SyncID field 0, parameter 3 ends
                // up with field 0's value.
                if (syncMaster != nullptr && syncID >= 0)
                    AssignValue(*source, *destination, *fields.Items(syncID), *syncMaster);
                copy->Post();
                ++fetched;
                ++rows;
                prmClasses::Gauge()->SetSubPosition(rows, vData.SrcCount);
            }
            // A short fetch means the cursor is exhausted. With 250 rows the first fetch brings
            // 100 and a second one of 10000 brings 150, which ends the loop; with exactly 100 rows
            // a second, empty fetch ends it.
            if (fetched < batch) break;
            batch = next;
        }
        // The server may report a refused row only when the copy ends, so this must come before
        // the table counts as done, and inside the try so that the failure is logged.
        if (copy) (void)copy->Finish();
        declare->Close();
        declare->SetSQLText("close " + cursor);
        declare->Execute(true);
    } catch (...) {
        prmScriptor::LogCMD(*source);
        prmScriptor::LogCMD(*destination);
        throw;
    }
}

void TPGScriptor::CopyLargObjects(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vDestination) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(vSource, ctNormal);
    // The catalogue of large objects rather than their pages: it lists empty
    // objects too and any login may read it.
    command->SetSQLText("select count(*) from pg_largeobject_metadata");
    // The count serves the progress gauge and lets a database without large objects leave early.
    if (!command->Execute(true) || command->Done()) return;
    const Integer count = kvFields::ReadAsInteger(command->Fields()->Items(0));
    if (count == 0) return;
    try {
        command->Close();
        command->SetSQLText("select oid from pg_largeobject_metadata order by oid");
        command->Execute(true);
        prmClasses::Gauge()->SetText("%s", {"pg_largeobject"});
        // Large objects are read and written through the two connections rather than by SQL
        // commands, so both must be PostgreSQL connections; any other class raises.
        IPGAPI& source = PGConnectionOf(*vSource.Connection());
        IPGAPI& destination = PGConnectionOf(*vDestination.Connection());
        Integer index = 0;
        while (!command->Done()) {
            // An oid is unsigned 32-bit: ids above 2^31 stay themselves.
            const std::string text = kvFields::ReadAsString(command->Fields()->Items(0));
            Oid loid = 0;
            std::from_chars(text.data(), text.data() + text.size(), loid);
            // A new stream for each object: one object at a time is held whole in memory, and
            // nothing of the previous one can remain in it.
            TMemoryStream stream;
            (void)source.loExport(loid, stream);
            // The export leaves the position behind the bytes it wrote; without the rewind the
            // import would not start at the object's first byte.
            stream.SetPosition(0);
            (void)destination.loImport(stream, loid);
            ++index;
            prmClasses::Gauge()->SetSubPosition(index, count);
            if (!command->Next()) break;
        }
    } catch (...) {
        prmScriptor::LogCMD(*command);
        throw;
    }
}

// The source's connection string and the inner query are bound values: the
// statement text that the server shows and logs holds neither the password
// nor any value; names are quoted by the dialect.
void TPGFDWScriptor::DoPump(TPumpData& vData) {
    // With SafeRebuild set, the rows travel through this program as in the parent class; otherwise
    // one statement moves the whole table and the client sees no rows.
    if (SafeRebuild()) {
        TPGScriptor::DoPump(vData);
        return;
    }
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(*vData.DstTR, ctNormal);
    prmClasses::Gauge()->SetText("%s", {vData.SrcTbl});
    try {
        // Parameter values are kept out of the server log for this
        // transaction (the statement log's form only where the login may set it).
        std::unique_ptr<TkvcSQLCommand> quiet = CreateCommand(*vData.DstTR, ctNormal);
        // The final true makes each setting last only for the current transaction. For a login
        // that is not a superuser the inner select finds no row, so its set_config is not called;
        // calling it would raise a permission error and fail the transaction.
        quiet->SetSQLText("select set_config('log_parameter_max_length_on_error', '0', true), "
                          "(select set_config('log_parameter_max_length', '0', true) "
                          "where (select rolsuper from pg_roles where rolname = current_user))");
        // Must run before the insert below, whose bound values include the password.
        quiet->Execute(true);
        // dblink returns untyped records, so SrcMeta has to declare the columns, in the order of
        // both field lists. dblink reads over a session of its own and therefore sees only what
        // the source has committed, not pending changes of SrcTR.
        command->SetSQLText("insert into " + SDBName(vData.DstTbl) + "(" + vData.DstFlds() + ")\r\n" +
                            "select * from dblink(?ConnStr, ?Query) as alink(" + vData.SrcMeta() + ")");
        kvFields::WriteAsString(command->Param("ConnStr"), PGScriptor::SrcConnStr(*vData.SrcTR));
        kvFields::WriteAsString(command->Param("Query"),
                                "select " + vData.SrcFlds() + " from only " + SDBName(vData.SrcTbl));
        command->Execute(true);
    } catch (...) {
        prmScriptor::LogCMD(*command);
        throw;
    }
}
