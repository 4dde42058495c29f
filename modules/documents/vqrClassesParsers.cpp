// The documents import (part of the unit vqrClasses).
#include "modules/documents/vqrClassesParsers.h"

#include "modules/documents/vqrClasses.h"

#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <algorithm>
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

// The first column of the first row of a query without parameters.
std::string DocParserScalar(TkvcSQLTransaction& vTransaction, const std::string& vSQL) {
    const std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(vSQL);
    if (!command->Execute(true) || command->Done()) return {};
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

Int64 DocParserParam(const TprmCustomParser& vParser, const char* vName) {
    return vParser.Params() != nullptr ? vParser.Params()->GetParam(vName)->GetAsInt64() : 0;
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
    TkvcSQLTransaction& transaction = *Transaction();
    // The file's own lines grow "Documents" under these prepared statements:
    // a generic plan made at the first lines, while the kind is small or
    // empty, is a scan of every row and would stay one for the whole file
    // (one scan per line). Each line is planned for the table as it stands
    // instead, until DoEndChops puts the setting back.
    FPlanCacheMode = DocParserScalar(transaction, "select current_setting('plan_cache_mode')");
    (void)DocParserScalar(transaction, "select set_config('plan_cache_mode', 'force_custom_plan', true)");

    // Only a document of the target kind that the user may see is found, so
    // that a line never overwrites a document of another kind or out of his sight.
    const std::string key = FKeyItem->Field()->Name();
    TSQLGather find(std::string("Documents"));
    find.RegisterField(std::vector<TSQLName>{std::string("DocID"), std::string("DocVersion")});
    find.FilterCustom(TSQLText::Trusted(rtl::Format("\"%s\" = ?%s", {key, key})));
    find.FilterCustom(
        TSQLText::Trusted("coalesce(\"DocMuniment\", 0) = " + std::to_string(DocParserParam(*this, "Muniment"))));
    if (TvqrAgent* agent = vqrAgent()) {
        agent->AppendDocLevels(find);
        agent->FilterDepartments(find, std::string("DocDepartment"));
    }
    find.RegisterOrder(TSQLName(std::string("DocID")));
    FFindCMD = transaction.CreateCommand(find.MakeSelectSQL().str());
    FNewIDCMD = transaction.CreateCommand("select nextval(cast('SeqDocID' as regclass))");

    std::vector<std::string> columns;
    for (const TprmParserItem* item : DocParserItemsOfTag(*this, cDocParserColumnTag)) {
        const std::string& name = item->Field()->Name();
        if (std::find(columns.begin(), columns.end(), name) == columns.end()) columns.push_back(name);
    }
    TSQLGather update(std::string("Documents"));
    update.RegisterField(std::string("DocID"), true);
    TSQLGather insert(std::string("Documents"));
    insert.RegisterField(std::string("DocID"));
    for (const std::string& column : columns) {
        update.RegisterField(column);
        insert.RegisterField(column);
    }
    insert.RegisterField(std::vector<TSQLName>{std::string("DocMuniment"), std::string("DocParent"),
                                               std::string("DocElement"), std::string("DocType")});
    FUpdateCMD = transaction.CreateCommand(update.MakeUpdateSQL().str());
    FInsertCMD = transaction.CreateCommand(insert.MakeInsertSQL().str());

    if (!DocParserItemsOfTag(*this, cDocParserDescriptorTag).empty()) {
        FDscList = std::make_unique<TvqeDescriptorsList>();
        FDscList->ReLoad(transaction);
        // The values of the document's current version, which its descriptor grid shows.
        FFindDscCMD = transaction.CreateCommand(
            rtl::Format("select \"%s\" from \"%s\" where \"%s\" = '%s' and \"%s\" = ?%s and \"%s\" = ?%s and "
                        "\"%s\" = ?%s",
                        {"DscdNumber", "DscData", "DscdGuid", cDocParserDscGuid, "DscdID", "DscdID", "DscdDescriptor",
                         "DscdDescriptor", "DscdVersion", "DscdVersion"}));
        FInsertDscCMD = transaction.CreateCommand(
            rtl::Format("insert into \"%s\" (\"%s\", \"%s\", \"%s\", \"%s\", \"%s\", \"%s\") values ('%s', ?%s, ?%s, "
                        "?%s, ?%s, ?%s)",
                        {"DscData", "DscdGuid", "DscdID", "DscdNumber", "DscdDescriptor", "DscdValue", "DscdVersion",
                         cDocParserDscGuid, "DscdID", "DscdNumber", "DscdDescriptor", "DscdValue", "DscdVersion"}));
        FUpdateDscCMD = transaction.CreateCommand(rtl::Format(
            "update \"%s\" set \"%s\" = ?%s where \"%s\" = '%s' and \"%s\" = ?%s and \"%s\" = ?%s and "
            "\"%s\" = ?%s and \"%s\" = ?%s",
            {"DscData", "DscdValue", "DscdValue", "DscdGuid", cDocParserDscGuid, "DscdID", "DscdID", "DscdDescriptor",
             "DscdDescriptor", "DscdNumber", "DscdNumber", "DscdVersion", "DscdVersion"}));
    }
    return true;
}

void TDocumentsParser::DoEndChops(bool vCompleted) {
    try {
        // A failed file is rolled back, and the setting with it; a completed
        // one may run on in a caller's transaction, which gets its setting
        // back. The statement also brings the answers of the last pipelined
        // lines: an error of theirs fails the file here.
        if (TkvcSQLTransaction* transaction = Transaction();
            vCompleted && !FPlanCacheMode.empty() && transaction != nullptr && transaction->Active()) {
            try {
                std::unique_ptr<TkvcSQLCommand> restore =
                    transaction->CreateCommand("select set_config('plan_cache_mode', ?Mode, true)");
                kvFields::WriteAsString(restore->Param("Mode"), FPlanCacheMode);
                (void)restore->Execute(true);
            } catch (...) {
                FPlanCacheMode.clear();
                TvqeCustomParser::DoEndChops(false);
                throw;
            }
        }
        FPlanCacheMode.clear();
        TvqeCustomParser::DoEndChops(vCompleted);
    } catch (...) {
        FreeCommands();
        throw;
    }
    FreeCommands();
}

void TDocumentsParser::FreeCommands() {
    FFindCMD.reset();
    FInsertCMD.reset();
    FUpdateCMD.reset();
    FFindDscCMD.reset();
    FInsertDscCMD.reset();
    FUpdateDscCMD.reset();
    FNewIDCMD.reset();
    FDscList.reset();
}

void TDocumentsParser::HandleChops(const std::string& /*vStr*/) {
    const std::string keyName = FKeyItem->Field()->Name();
    kvFields::WriteAsString(FFindCMD->Param(keyName), FKeyItem->AsString());
    Int64 id = 0;
    Int64 version = 0;
    if (FFindCMD->Execute(true) && !FFindCMD->Done()) {
        id = kvFields::ReadAsInt64(FFindCMD->Fields()->Items(0));
        version = kvFields::ReadAsInt64(FFindCMD->Fields()->Items(1));
    }
    const bool isNew = id == 0;
    TkvcSQLCommand* command = FUpdateCMD.get();
    if (isNew) {
        if (!FNewIDCMD->Execute(true) || FNewIDCMD->Done())
            throw EprmException("Cannot create a document: the sequence \"SeqDocID\" gave no id");
        id = kvFields::ReadAsInt64(FNewIDCMD->Fields()->Items(0));
        command = FInsertCMD.get();
        kvFields::WriteAsInt64(command->Param("DocMuniment"), DocParserParam(*this, "Muniment"));
        kvFields::WriteAsInt64(command->Param("DocParent"), DocParserParam(*this, "Document"));
        kvFields::WriteAsForeign(command->Param("DocElement"), DocParserParam(*this, "Element"));
        kvFields::WriteAsForeign(command->Param("DocType"), DocParserParam(*this, "DocType"));
    }
    kvFields::WriteAsInt64(command->Param("DocID"), id);
    for (const TprmParserItem* item : DocParserItemsOfTag(*this, cDocParserColumnTag))
        kvFields::WriteAsString(command->Param(item->Field()->Name()), item->AsString());
    (void)command->Execute(false);
    if (FFindDscCMD) WriteDescriptors(id, version, isNew);
}

void TDocumentsParser::WriteDescriptors(Int64 vID, Int64 vVersion, bool vIsNew) {
    for (const TprmParserItem* item : DocParserItemsOfTag(*this, cDocParserDescriptorTag)) {
        const Integer descriptor = item->Field()->ID();
        Integer number = DocParserPosition(*this, item);
        TkvcSQLCommand* command = FInsertDscCMD.get();
        if (!vIsNew) {
            kvFields::WriteAsInt64(FFindDscCMD->Param("DscdID"), vID);
            kvFields::WriteAsInteger(FFindDscCMD->Param("DscdDescriptor"), descriptor);
            kvFields::WriteAsInt64(FFindDscCMD->Param("DscdVersion"), vVersion);
            if (FFindDscCMD->Execute(true) && !FFindDscCMD->Done()) {
                number = kvFields::ReadAsInteger(FFindDscCMD->Fields()->Items(0));
                command = FUpdateDscCMD.get();
            }
        }
        std::string value;
        switch (FDscList->DscType(descriptor)) {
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
        kvFields::WriteAsInt64(command->Param("DscdID"), vID);
        kvFields::WriteAsInteger(command->Param("DscdDescriptor"), descriptor);
        kvFields::WriteAsInteger(command->Param("DscdNumber"), number);
        kvFields::WriteAsInt64(command->Param("DscdVersion"), vVersion);
        kvFields::WriteAsString(command->Param("DscdValue"), value);
        (void)command->Execute(false);
    }
}

void vqrClasses::RegisterParsers() {
    prmEngines::RegisterParsers({TprmParserClass::Of<TDocumentsParser>()});
}
