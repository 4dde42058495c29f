// The documents import (part of the unit vqrClasses).
#include "modules/documents/vqrClassesParsers.h"

#include "modules/documents/vqrClasses.h"

#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcPostgre.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr Integer cDocParserColumnTag = 1;     // a column of "Documents"
constexpr Integer cDocParserDescriptorTag = 2; // a descriptor value
constexpr const char* cDocParserDscGuid = "Documents";

std::vector<TprmParserItem*> DocParserItemsOfTag(const TprmCustomParser& vParser, Integer vTag) {
    std::vector<TprmParserItem*> items;
    for (Integer i = 0; i < vParser.Count(); ++i) {
        TprmParserItem* item = vParser.Items(i);
        if (item->Field() != nullptr && item->Field()->Tag() == vTag) items.push_back(item);
    }
    return items;
}

TprmParserItem* DocParserItemOfField(const TprmCustomParser& vParser, const std::string& vField) {
    for (Integer i = 0; i < vParser.Count(); ++i) {
        TprmParserItem* item = vParser.Items(i);
        if (item->Field() != nullptr && rtl::SameText(item->Field()->Name(), vField)) return item;
    }
    return nullptr;
}

Integer DocParserPosition(const TprmCustomParser& vParser, const TprmParserItem* vItem) {
    for (Integer i = 0; i < vParser.Count(); ++i)
        if (vParser.Items(i) == vItem) return i;
    return -1;
}

Int64 DocParserParam(const TprmCustomParser& vParser, const char* vName) {
    return vParser.Params() != nullptr ? vParser.Params()->GetParam(vName)->GetAsInt64() : 0;
}

// A number of the program's own as SQL, 0 as null when vZeroIsNull.
std::string DocParserNumber(Int64 vValue, bool vZeroIsNull) {
    return vZeroIsNull && vValue == 0 ? std::string("null") : std::to_string(vValue);
}

// The staging tables of one import, on the session; each goes with the
// transaction at the latest, and is dropped when the file is written.
constexpr const char* cDocParserLines = "doc_import_lines";
constexpr const char* cDocParserFound = "doc_import_found";
constexpr const char* cDocParserDocs = "doc_import_docs";

// The staged column of the layout's column vIndex: the key's own when the
// key item is the one the column is written from, else "c<index>".
std::string DocParserStaged(const std::vector<const TprmParserItem*>& vItems, size_t vIndex,
                            const TprmParserItem* vKey) {
    return vItems[vIndex] == vKey ? std::string("key") : "c" + std::to_string(vIndex);
}

} // namespace

const TPropTable TDocumentsParser::Table{"TDocumentsParser", &TvqeCustomParser::Table, {}, {}};

namespace {
// Registered so that a saved layout keeps the parser's own settings (its
// delimiter and lines to skip), not only its pieces.
const TPropTableRegistrar documentsParserTable(&TDocumentsParser::Table);
} // namespace

TDocumentsParser::TDocumentsParser() = default;
TDocumentsParser::~TDocumentsParser() = default;

void TDocumentsParser::DoInitFields() {
    TvqeCustomParser::DoInitFields();
    RegisterField("DocName", prmLangs::_("DocName"), 0, cDocParserColumnTag);
    RegisterField("DocCode", prmLangs::_("DocCode"), 0, cDocParserColumnTag);
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    TvqeDescriptorsList descriptors;
    descriptors.ReLoad(*transaction);
    const TKeyArray marked = descriptors.EnumClasses(std::vector<std::string>{vqrClasses::DscArchivesGuid});
    for (size_t id = 0; id < marked.size(); ++id)
        if (marked[id].HasHit())
            RegisterField("Dsc" + std::to_string(id), marked[id].Name, static_cast<Integer>(id),
                          cDocParserDescriptorTag);
}

bool TDocumentsParser::DoBeginChops() {
    FreeCommands();
    FKeyItem = DocParserItemOfField(*this, "DocCode");
    if (FKeyItem == nullptr) FKeyItem = DocParserItemOfField(*this, "DocName");
    if (FKeyItem == nullptr) return false; // nothing started, nothing left open
    if (!TvqeCustomParser::DoBeginChops()) return false;
    try {
        auto* transaction = dynamic_cast<TkvcPGTransaction*>(Transaction());
        if (transaction == nullptr) throw EprmException("The documents import needs a PostgreSQL database");
        for (const TprmParserItem* item : DocParserItemsOfTag(*this, cDocParserColumnTag)) {
            const std::string& name = item->Field()->Name();
            const auto found = std::find(FColumns.begin(), FColumns.end(), name);
            if (found == FColumns.end()) {
                FColumns.push_back(name);
                FColumnItems.push_back(item);
            } else {
                FColumnItems[static_cast<size_t>(found - FColumns.begin())] = item; // the last one is written
            }
        }
        for (const TprmParserItem* item : DocParserItemsOfTag(*this, cDocParserDescriptorTag))
            FDscItems.push_back(item);
        if (!FDscItems.empty()) {
            FDscList = std::make_unique<TvqeDescriptorsList>();
            FDscList->ReLoad(*transaction);
        }
        // The file's lines as read: its number, its key, then each column's
        // and each descriptor's text (an empty one is null, as a parameter's).
        // A column written from the key item is staged once, as the key.
        std::string columns = "line integer, key text";
        std::vector<std::string> names{"line", "key"};
        for (size_t i = 0; i < FColumns.size(); ++i) {
            if (FColumnItems[i] == FKeyItem) continue;
            names.push_back("c" + std::to_string(i));
            columns += ", " + names.back() + " text";
        }
        for (size_t i = 0; i < FDscItems.size(); ++i) {
            names.push_back("d" + std::to_string(i));
            columns += ", " + names.back() + " text";
        }
        // Of the key's spread a sample of 900 lines tells the planner enough.
        transaction->Execute(rtl::Format("drop table if exists pg_temp.%s; create temp table %s (%s) on commit drop; "
                                         "alter table %s alter column key set statistics 3",
                                         {cDocParserLines, cDocParserLines, columns, cDocParserLines}));
        FLine = 0;
        FKeyHashes.clear();
        FCopy = std::make_unique<TkvcPGCopy>(*transaction, cDocParserLines, names);
    } catch (...) {
        FreeCommands();
        TvqeCustomParser::DoEndChops(false);
        throw;
    }
    return true;
}

void TDocumentsParser::DoEndChops(bool vCompleted) {
    if (vCompleted && FCopy) {
        try {
            WriteDocuments(*dynamic_cast<TkvcPGTransaction*>(Transaction()));
        } catch (...) {
            FreeCommands();
            TvqeCustomParser::DoEndChops(false);
            throw;
        }
    }
    // An unfinished copy is abandoned before the transaction ends, which
    // then stores none of its rows.
    FreeCommands();
    TvqeCustomParser::DoEndChops(vCompleted);
}

void TDocumentsParser::FreeCommands() {
    FCopy.reset();
    FDscList.reset();
    FColumns.clear();
    FColumnItems.clear();
    FDscItems.clear();
    FKeyHashes.clear();
}

bool TDocumentsParser::KeysDiffer() {
    std::sort(FKeyHashes.begin(), FKeyHashes.end());
    return std::adjacent_find(FKeyHashes.begin(), FKeyHashes.end()) == FKeyHashes.end();
}

void TDocumentsParser::HandleChops(const std::string& /*vStr*/) {
    TkvcParams& row = FCopy->Params();
    Int64 at = 0;
    kvFields::WriteAsInteger(row.Items(at++), ++FLine);
    const std::string key = FKeyItem->AsString();
    // An empty key is staged as null: such a line is a document of its own.
    if (!key.empty()) FKeyHashes.push_back(std::hash<std::string>{}(key));
    kvFields::WriteAsString(row.Items(at++), key);
    for (const TprmParserItem* item : FColumnItems)
        if (item != FKeyItem) kvFields::WriteAsString(row.Items(at++), item->AsString());
    for (const TprmParserItem* item : FDscItems) {
        std::string value;
        switch (FDscList->DscType(item->Field()->ID())) {
        case 1:
            value = item->AsBoolean() ? "true" : "false";
            break;
        case 2: {
            // An amount is read fixed-point with "."; a text that is no number is refused, not stored as 0.
            Currency checked;
            if (const std::string text = item->AsString();
                !rtl::Trim(text).empty() && !rtl::TryStrToCurr(text, checked))
                throw EprmException("\"" + text + "\" is not an amount (" + item->Name() + ")");
            value = rtl::CurrToStr(item->AsCurrency(), rtl::InvariantFormatSettings());
            break;
        }
        default:
            value = item->AsString();
        }
        kvFields::WriteAsString(row.Items(at++), value);
    }
    FCopy->Post();
}

void TDocumentsParser::WriteDocuments(TkvcPGTransaction& vTransaction) {
    // Settled before the copy ends, while the server still stores the rows sent.
    const bool straight = FDscItems.empty() && KeysDiffer();
    (void)FCopy->Finish();
    FCopy.reset();
    const std::string key = FKeyItem->Field()->Name();
    const std::string muniment = std::to_string(DocParserParam(*this, "Muniment"));
    // Only a document of the target kind that the user may see is found, so
    // that a line never overwrites a document of another kind or out of his
    // sight; of several, the first made.
    const auto gatherFound = [&] {
        // Only the key is looked up: its statistics alone are gathered.
        vTransaction.Execute(rtl::Format("analyze %s (key)", {cDocParserLines}));
        TSQLGather find(std::string("Documents"));
        find.RegisterField(std::vector<TSQLName>{std::string("DocID"), std::string("DocVersion"), key});
        find.FilterCustom(TSQLText::Trusted(rtl::Format("\"%s\" in (select key from %s)", {key, cDocParserLines})));
        find.FilterCustom(TSQLText::Trusted("coalesce(\"DocMuniment\", 0) = " + muniment));
        if (TvqrAgent* agent = vqrAgent()) {
            agent->AppendDocLevels(find);
            agent->FilterDepartments(find, std::string("DocDepartment"));
        }
        vTransaction.Execute(rtl::Format("create temp table %s on commit drop as select distinct on (f.\"%s\") "
                                         "f.\"%s\" as key, f.\"DocID\" as id, f.\"DocVersion\" as version from (%s) f "
                                         "order by f.\"%s\", f.\"DocID\"",
                                         {cDocParserFound, key, key, find.MakeSelectSQL().str(), key}));
    };
    // Whether the statement answers a row.
    const auto answers = [&](const std::string& vSQL) {
        const std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(vSQL);
        return command->Execute(true) && !command->Done();
    };
    std::string names;
    std::string values;
    std::string sets;
    for (size_t i = 0; i < FColumns.size(); ++i) {
        const std::string staged = DocParserStaged(FColumnItems, i, FKeyItem);
        names += ", \"" + FColumns[i] + "\"";
        values += ", t." + staged;
        sets += (i == 0 ? "" : ", ") + rtl::Format("\"%s\" = t.%s", {FColumns[i], staged});
    }
    // The found documents' columns from the rows of vFrom, by id.
    const auto update = [&](const std::string& vFrom, const std::string& vWhere) {
        if (!FColumns.empty())
            vTransaction.Execute(rtl::Format("update \"Documents\" d set %s from %s where %s", {sets, vFrom, vWhere}));
    };
    // The new documents from the rows of vFrom, each its id, its columns and
    // the target kind, parent, element and type.
    const auto insert = [&](const std::string& vID, const std::string& vFrom) {
        vTransaction.Execute(rtl::Format(
            "insert into \"Documents\" (\"DocID\"%s, \"DocMuniment\", \"DocParent\", \"DocElement\", \"DocType\") "
            "select %s%s, %s, %s, %s, %s from %s",
            {names, vID, values, DocParserNumber(DocParserParam(*this, "Muniment"), false),
             DocParserNumber(DocParserParam(*this, "Document"), false),
             DocParserNumber(DocParserParam(*this, "Element"), true),
             DocParserNumber(DocParserParam(*this, "DocType"), true), vFrom}));
    };
    if (straight) {
        // Each line is a document of its own with no values besides its
        // columns: a found one is updated, the others made in the order of
        // their lines, straight from the staged lines. A kind that has no
        // document at all finds none of them: then nothing is sought.
        const bool sought =
            answers("select 1 from \"Documents\" where coalesce(\"DocMuniment\", 0) = " + muniment + " limit 1");
        if (sought) gatherFound();
        const bool found = sought && answers(rtl::Format("select 1 from %s limit 1", {cDocParserFound}));
        if (found) {
            update(rtl::Format("%s t join %s f on f.key = t.key", {cDocParserLines, cDocParserFound}),
                   "d.\"DocID\" = f.id");
            // The sequence is evaluated after the sort, in line order.
            insert("nextval(cast('SeqDocID' as regclass))",
                   rtl::Format("%s t where not exists (select 1 from %s f where f.key = t.key) order by t.line",
                               {cDocParserLines, cDocParserFound}));
        } else {
            // The staged lines lie in their table in line order: it is this
            // transaction's own, filled by one copy in that order and not
            // changed since, and a temporary table is read by a plain scan
            // from its first page (no scan of it is synchronized with
            // another's or parallel). Its scan meets them in that order and
            // the sequence is evaluated as it goes, without a sort.
            insert("nextval(cast('SeqDocID' as regclass))", std::string(cDocParserLines) + " t");
        }
        vTransaction.Execute(sought ? rtl::Format("drop table %s, %s", {cDocParserFound, cDocParserLines})
                                    : rtl::Format("drop table %s", {cDocParserLines}));
        return;
    }
    gatherFound();
    // One document per key with its last line's values (a line without a
    // key is one of its own), found or to be made; the descriptor values go
    // at the found document's version, 0 for a new one. A new document takes
    // the sequence's next id in the order of its first line: the server
    // evaluates the sequence after the sort, and only for a new one.
    vTransaction.Execute(rtl::Format(
        "create temp table %s on commit drop as select g.*, case when g.found_id is null then "
        "nextval(cast('SeqDocID' as regclass)) else g.found_id end as id, coalesce(g.found_version, 0) as version, "
        "g.found_id is null as fresh from (select distinct on (l.first) l.*, f.id as found_id, f.version as "
        "found_version from (select l.*, case when l.key is null then l.line else min(l.line) over (partition by "
        "l.key) end as first from %s l) l left join %s f on f.key = l.key order by l.first, l.line desc) g order by "
        "g.first",
        {cDocParserDocs, cDocParserLines, cDocParserFound}));
    update(std::string(cDocParserDocs) + " t", "not t.fresh and d.\"DocID\" = t.id");
    insert("t.id", std::string(cDocParserDocs) + " t where t.fresh order by t.first");
    // Each descriptor column: the value already stored at the version (the
    // least number of several) overwritten, else one numbered by the
    // column's position; a new document's values are all new.
    for (size_t i = 0; i < FDscItems.size(); ++i) {
        const std::string descriptor = std::to_string(FDscItems[i]->Field()->ID());
        const std::string number = std::to_string(DocParserPosition(*this, FDscItems[i]));
        const std::string value = "t.d" + std::to_string(i);
        const std::string stored = rtl::Format(
            "x.\"DscdGuid\" = '%s' and x.\"DscdID\" = t.id and x.\"DscdDescriptor\" = %s and x.\"DscdVersion\" = "
            "t.version",
            {cDocParserDscGuid, descriptor});
        vTransaction.Execute(rtl::Format(
            "update \"DscData\" x set \"DscdValue\" = %s from %s t where not t.fresh and %s and x.\"DscdNumber\" = "
            "(select min(y.\"DscdNumber\") from \"DscData\" y where y.\"DscdGuid\" = x.\"DscdGuid\" and y.\"DscdID\" "
            "= x.\"DscdID\" and y.\"DscdDescriptor\" = x.\"DscdDescriptor\" and y.\"DscdVersion\" = x.\"DscdVersion\")",
            {value, cDocParserDocs, stored}));
        vTransaction.Execute(rtl::Format(
            "insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\", "
            "\"DscdVersion\") select '%s', t.id, %s, %s, %s, t.version from %s t where t.fresh or not exists (select "
            "1 from \"DscData\" x where %s) order by t.first",
            {cDocParserDscGuid, number, descriptor, value, cDocParserDocs, stored}));
    }
    vTransaction.Execute(
        rtl::Format("drop table %s, %s, %s", {cDocParserDocs, cDocParserFound, cDocParserLines}));
}

void vqrClasses::RegisterParsers() {
    prmEngines::RegisterParsers({TprmParserClass::Of<TDocumentsParser>()});
}
