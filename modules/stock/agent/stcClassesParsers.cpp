// Part of the unit stcClasses: scales and their barcode parser, the imports
// of materials and services, and the barcode table.

#include "modules/stock/agent/stcClassesParsers.h"
#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesBalances.h"
#include "modules/stock/agent/stcClassesMatLookups.h"
#include "modules/stock/agent/stcClassesUnits.h"

#include "core/screens/vqeEditParser.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

namespace {

// Splits scale barcodes and imported material lines into tagged fields, and writes the imports to
// the database. An import runs in a fixed order: DoInitFields registers the fields, DoBeginChops
// prepares the SQL commands the chosen fields need, HandleChops writes one line's material with
// its descriptors, unit and prices, and DoEndChops frees the commands. The tags below steer this:
// a field's tag decides which table its value goes to, and a command left null switches its step
// off. Scales are matched to a barcode by their code prefix, and the barcode table is a lookup
// filled in one pass.
constexpr Integer cMatColumnTag = 1;
constexpr Integer cMatDescriptorTag = 2;
constexpr Integer cMatUnityTag = 3;
constexpr Integer cMatQntTag = 4;
constexpr Integer cMatPriceTag = 5;

// Descriptor values of imported materials are kept under the elements' kind.
constexpr const char* cMatDscGuid = "Elements";

// Gives the items in the parser's own order and skips those not linked to a field. The pointers
// belong to the parser. One field may come back twice when two items use it, which DoBeginChops
// has to allow for.
std::vector<TprmParserItem*> mprItemsOfTag(const TprmCustomParser& vParser, Integer vTag) {
    std::vector<TprmParserItem*> items;
    for (Integer i = 0; i < vParser.Count(); ++i)
        if (TprmParserItem* item = vParser.Items(i); item->Field() != nullptr && item->Field()->Tag() == vTag)
            items.push_back(item);
    return items;
}

// Compares names without regard to case and returns the first match, or null when the layout does
// not use the field. HandleChops relies on that null to tell a missing column from an empty one.
TprmParserItem* mprItemOfField(const TprmCustomParser& vParser, const std::string& vField) {
    for (Integer i = 0; i < vParser.Count(); ++i)
        if (TprmParserItem* item = vParser.Items(i);
            item->Field() != nullptr && rtl::SameText(item->Field()->Name(), vField))
            return item;
    return nullptr;
}

// Compares pointers, not names, so two items of the same field get different positions.
// WriteDescriptors uses the result as the number of a new descriptor value.
Integer mprPosition(const TprmCustomParser& vParser, const TprmParserItem* vItem) {
    for (Integer i = 0; i < vParser.Count(); ++i)
        if (vParser.Items(i) == vItem) return i;
    return -1;
}

// Raises an exception instead of returning null, so that a new material never gets an id without a
// session to draw it from.
TvqeSession& mprSession() {
    TstcAgent& agent = stcClasses::CurrentStcAgent();
    if (agent.Session() == nullptr) throw EprmException("The stock agent has no session");
    return *agent.Session();
}

} // namespace

// ---- TBarcodeParser, TScaleItems ------------------------------------------------------------------

void TBarcodeParser::DoInitFields() {
    // The names registered here are the ones a scale's stored parser text has to use:
    // CreateBarcodeParser links the items to these fields by name.
    TvqeCustomParser::DoInitFields();
    RegisterField("ElmCode", prmLangs::_("ElmCode"), 0, cMatColumnTag);
    RegisterField("ElmBarcode", prmLangs::_("ElmBarcode"), 0, cMatColumnTag);
    RegisterField("Qnt", prmLangs::_("Qnt"), 0, cMatQntTag);
    RegisterField("Price", prmLangs::_("Price"), 0, cMatPriceTag);
}

// DoReload only appends, so the old rows must go first or a second Reload would double them.
// Without a transaction the list stays empty.
void TScaleItems::Reload() {
    FItems.clear();
    DoReload();
}

void TScaleItems::DoReload() {
    TkvcSQLTransaction* transaction = FSession.Transaction();
    if (transaction == nullptr) return;
    // The order decides which scale wins, because CreateBarcodeParser takes the first one that
    // fits. A scale with an empty code fits any barcode, so null codes are sorted last, behind the
    // specific ones; the id settles ties.
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select * from \"Scales\" order by \"SclsCode\" nulls last, \"SclsID\"");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        TScaleItem item;
        item.ID = kvFields::ReadAsInteger(command->Field("SclsID"));
        item.Name = kvFields::ReadAsString(command->Field("SclsName"));
        item.Code = kvFields::ReadAsString(command->Field("SclsCode"));
        item.Parser = kvFields::ReadAsString(command->Field("SclsParser"));
        FItems.push_back(std::move(item));
    }
}

// Finds the first scale that has a parser text and whose code starts the barcode, then splits the
// rest of the barcode with it. With code "21" and barcode "2100450", the parser gets "00450". The
// caller owns the result; null means that no scale fitted or that the fitting one has no items.
std::unique_ptr<TBarcodeParser> TScaleItems::CreateBarcodeParser(const std::string& vBarcode) const {
    for (const TScaleItem& scale : FItems) {
        if (rtl::Trim(scale.Parser).empty()) continue;
        // An empty code skips this test and accepts the barcode. Otherwise a barcode shorter than
        // the code is turned down before the prefixes are compared, without regard to case.
        if (!scale.Code.empty() &&
            (vBarcode.size() < scale.Code.size() || !rtl::SameText(vBarcode.substr(0, scale.Code.size()), scale.Code)))
            continue;
        // Only this scale is tried.
        std::unique_ptr<TBarcodeParser> parser = rtl::New<TBarcodeParser>();
        parser->SetAsString(scale.Parser);
        // The items come from stored text and carry only names, so they must be linked to this
        // parser's fields before Chop runs.
        for (Integer i = 0; i < parser->Count(); ++i)
            parser->Items(i)->SetField(parser->Fields().Find(parser->Items(i)->Name()));
        // A fitting scale whose text yields no items ends the search; later scales are not tried.
        if (parser->Count() == 0) return nullptr;
        // The test above guarantees that the code is no longer than the barcode, so substr cannot
        // throw. A barcode equal to the code leaves an empty text to split.
        parser->Chop(vBarcode.substr(scale.Code.size()));
        return parser;
    }
    return nullptr;
}

// ---- TCustomMatParser ---------------------------------------------------------------------------------

TCustomMatParser::TCustomMatParser() = default;
TCustomMatParser::~TCustomMatParser() = default;

// Registers the fixed fields first, then one field per material descriptor and one per price kind,
// as read from the database. The set offered to the user therefore depends on the data at the time
// the parser is made.
void TCustomMatParser::DoInitFields() {
    TvqeCustomParser::DoInitFields();
    for (const char* name : {"ElmName", "ElmCode"})
        RegisterField(name, prmLangs::_(name), 0, cMatColumnTag);
    for (const char* name : {"UntName", "UntExchange"})
        RegisterField(name, prmLangs::_(name), 0, cMatUnityTag);
    TkvcSQLTransaction* transaction = Transaction();
    // Without a transaction only the four fixed fields exist; descriptors and prices cannot be
    // offered.
    if (transaction == nullptr) return;
    TvqeDescriptorsList descriptors;
    descriptors.ReLoad(*transaction);
    const TKeyArray marked = descriptors.EnumClasses(std::vector<std::string>{stcClasses::DscGuidMaterials});
    // The array is indexed by descriptor id and has gaps, which HasHit filters out. The id serves
    // twice: descriptor 7 becomes field "Dsc7" with field ID 7, and WriteDescriptors reads that ID
    // back to know what to store.
    for (size_t id = 0; id < marked.size(); ++id)
        if (marked[id].HasHit())
            RegisterField("Dsc" + std::to_string(id), marked[id].Name, static_cast<Integer>(id), cMatDescriptorTag);
    std::unique_ptr<TkvcSQLCommand> prices =
        transaction->CreateCommand("select \"SelmID\", \"SelmName\" from \"Prices\" order by \"SelmID\"");
    for (bool more = prices->Execute(true); more && !prices->Done(); more = prices->Next()) {
        const Integer id = kvFields::ReadAsInteger(prices->Fields()->Items(0));
        // Works like the descriptors: price kind 3 becomes "Prc3" with field ID 3, which
        // WritePrices stores as MtpPrice.
        RegisterField("Prc" + std::to_string(id), kvFields::ReadAsString(prices->Fields()->Items(1)), id,
                      cMatPriceTag);
    }
}

// Runs before and after an import. HandleChops takes a non-null command as the sign that its step
// is wanted, so a command left from an earlier layout would write through fields that are no
// longer there.
void TCustomMatParser::FreeCommands() {
    for (auto* command : {&FFindCMD, &FInsertCMD, &FUpdateCMD, &FFindDscCMD, &FInsertDscCMD, &FUpdateDscCMD,
                          &FInsertMatUnitCMD, &FInsertPrcCMD})
        command->reset();
    FElmUnits.reset();
    FDscList.reset();
    FUnits.clear();
}

// Builds the insert, in spite of the name: the id, the imported columns, then the columns filled
// from the parent group. An override that adds a column here must also fill its parameter in
// WriteInsertParams.
std::unique_ptr<TkvcSQLCommand> TCustomMatParser::UpdateInsertCMD(const std::vector<std::string>& vColumns) {
    TSQLGather insert{TSQLName(TableName())};
    insert.RegisterField("ElmID");
    for (const std::string& column : vColumns)
        insert.RegisterField(TSQLName(column));
    insert.RegisterField(std::vector<TSQLName>{"ElmIsBook", "ElmParent", "ElmDepartment"});
    return Transaction()->CreateCommand(insert.MakeInsertSQL().str());
}

// Fills the parameters that do not come from the line. HandleChops calls it for new materials
// only, so an update leaves these columns alone.
void TCustomMatParser::WriteInsertParams(TkvcSQLCommand& vCommand) const {
    kvFields::WriteAsBoolean(vCommand.Param("ElmIsBook"), false);
    kvFields::WriteAsInteger(vCommand.Param("ElmParent"), FParent);
    kvFields::WriteAsForeign(vCommand.Param("ElmDepartment"), FParentInfo.Department);
}

// Prepares the commands once for the whole import, and only those the layout needs. Returns false,
// so that nothing starts, when the layout has neither ElmCode nor ElmName or when the base class
// refuses.
bool TCustomMatParser::DoBeginChops() {
    FreeCommands();
    // The code takes precedence over the name as the key. With both in the layout a material is
    // found by its code, and its name is updated from the line; with the name alone, a changed
    // name makes a new material.
    FKeyItem = mprItemOfField(*this, "ElmCode");
    if (FKeyItem == nullptr) FKeyItem = mprItemOfField(*this, "ElmName");
    if (FKeyItem == nullptr) return false;
    if (!TvqeCustomParser::DoBeginChops()) return false;
    TkvcSQLTransaction& transaction = *Transaction();
    TstcAgent& agent = stcClasses::CurrentStcAgent();
    // The parent group chosen for the import also supplies the defaults of new materials, such as
    // the department and the unit.
    const Integer parent = Params()->GetParam("Parent")->GetAsInteger();
    FParent = parent;
    FParentInfo = stcClasses::LookupMatInfo(agent, parent, 0);

    const std::string key = FKeyItem->Field()->Name();
    // With the code as key the condition reads "ElmCode" = ?ElmCode. The parameter bears the
    // field's name, and HandleChops looks it up by that name.
    FFindCMD = transaction.CreateCommand(
        rtl::Format("select \"%s\" from \"%s\" where \"%s\" = ?%s", {"ElmID", TableName(), key, key}));
    // A field used by two items must appear only once in the statements, as SQL rejects a column
    // named twice in an insert. Both items still write to the one parameter, so the later item's
    // value counts.
    std::vector<std::string> columns;
    for (const TprmParserItem* item : mprItemsOfTag(*this, cMatColumnTag))
        if (std::find(columns.begin(), columns.end(), item->Field()->Name()) == columns.end())
            columns.push_back(item->Field()->Name());
    // Takes just the id and the imported columns, so a known material keeps its parent, department
    // and other values set at insertion.
    TSQLGather update{TSQLName(TableName())};
    update.RegisterField("ElmID", true);
    for (const std::string& column : columns)
        update.RegisterField(TSQLName(column));
    FUpdateCMD = transaction.CreateCommand(update.MakeUpdateSQL().str());
    FInsertCMD = UpdateInsertCMD(columns);

    // The descriptor list is needed beside the commands because WriteDescriptors formats a value
    // by its descriptor's type.
    if (!mprItemsOfTag(*this, cMatDescriptorTag).empty()) {
        FDscList = std::make_unique<TvqeDescriptorsList>();
        FDscList->ReLoad(transaction);
        FFindDscCMD = transaction.CreateCommand(
            rtl::Format("select \"%s\" from \"%s\" where \"%s\" = '%s' and \"%s\" = ?%s and \"%s\" = ?%s",
                        {"DscdNumber", "DscData", "DscdGuid", cMatDscGuid, "DscdID", "DscdID", "DscdDescriptor",
                         "DscdDescriptor"}));
        FInsertDscCMD = transaction.CreateCommand(
            rtl::Format("insert into \"%s\" (\"%s\", \"%s\", \"%s\", \"%s\", \"%s\") values ('%s', ?%s, ?%s, ?%s, ?%s)",
                        {"DscData", "DscdGuid", "DscdID", "DscdDescriptor", "DscdNumber", "DscdValue", cMatDscGuid,
                         "DscdID", "DscdDescriptor", "DscdNumber", "DscdValue"}));
        // The number is part of the condition, so the update reaches the row whose number
        // FFindDscCMD returned and not other values of the same descriptor.
        FUpdateDscCMD = transaction.CreateCommand(
            rtl::Format("update \"%s\" set \"%s\" = ?%s where \"%s\" = '%s' and \"%s\" = ?%s and \"%s\" = ?%s and "
                        "\"%s\" = ?%s",
                        {"DscData", "DscdValue", "DscdValue", "DscdGuid", cMatDscGuid, "DscdID", "DscdID",
                         "DscdDescriptor", "DscdDescriptor", "DscdNumber", "DscdNumber"}));
    }
    // Units are handled when the layout names them or when the parent group has a unit to pass on.
    // Otherwise FInsertMatUnitCMD stays null and prices are written without a unit.
    if (!FParentInfo.UntName.empty() || !mprItemsOfTag(*this, cMatUnityTag).empty()) {
        FInsertMatUnitCMD = transaction.CreateCommand("select \"procInsertMatUnit\" (?Elm, ?Unt, ?Exg)");
        FElmUnits = std::make_unique<TElmUnits>(transaction, 0);
        // Read once into memory, so that FindUnity needs no query per line.
        std::unique_ptr<TkvcSQLCommand> units =
            transaction.CreateCommand("select \"SelmID\", \"SelmName\" from \"Units\"");
        for (bool more = units->Execute(true); more && !units->Done(); more = units->Next())
            FUnits[kvFields::ReadAsInteger(units->Fields()->Items(0))] =
                kvFields::ReadAsString(units->Fields()->Items(1));
    }
    // There is an insert but no update: importing the same file again adds new price rows with the
    // current date instead of changing the earlier ones.
    if (!mprItemsOfTag(*this, cMatPriceTag).empty())
        FInsertPrcCMD = transaction.CreateCommand(
            "insert into \"MatPrices\" (\"MtpElement\", \"MtpUnity\", \"MtpPrice\", \"MtpValue\", \"MtpDate\") values "
            "(?MtpElement, ?MtpUnity, ?MtpPrice, ?MtpValue, current_date)");
    return true;
}

// The commands are freed whether or not the base class throws, and the exception still reaches the
// caller.
void TCustomMatParser::DoEndChops(bool vCompleted) {
    try {
        TvqeCustomParser::DoEndChops(vCompleted);
    } catch (...) {
        FreeCommands();
        throw;
    }
    FreeCommands();
}

// Returns 0 for an unknown name, which ProcessUnity turns into an exception.
Integer TCustomMatParser::FindUnity(const std::string& vName) const {
    for (const auto& [id, name] : FUnits)
        if (rtl::AnsiSameText(name, vName)) return id;
    return 0;
}

// Attaches the unit to the material through the database function. An exchange of 0 is stored as
// 1, and a call that returns no row counts as a failure and raises an exception.
void TCustomMatParser::AddUnity(Integer vMaterial, Integer vUnity, Currency vExchange, const std::string& vName) {
    kvFields::WriteAsInteger(FInsertMatUnitCMD->Param("Elm"), vMaterial);
    kvFields::WriteAsInteger(FInsertMatUnitCMD->Param("Unt"), vUnity);
    kvFields::WriteAsCurrency(FInsertMatUnitCMD->Param("Exg"), vExchange == Currency() ? Currency(1) : vExchange);
    if (!FInsertMatUnitCMD->Execute(true) || FInsertMatUnitCMD->Done())
        throw EprmException(rtl::Format("msgUnityNot Found[%d - %s]", {vMaterial, vName}));
}

// Returns the unit for the line's prices, and 0 for an empty name. A name missing from Units
// raises an exception. A new material gets the unit attached; a known one keeps a unit it already
// has, so if "Box" is stored with 12 and the line says 10, 12 remains.
Integer TCustomMatParser::ProcessUnity(Integer vMaterial, const std::string& vName, Currency vExchange, bool vIsNew) {
    if (vName.empty()) return 0;
    const Integer unity = FindUnity(vName);
    if (unity == 0) throw EprmException(rtl::Format("msgUnityNot Found[%d - %s]", {vMaterial, vName}));
    if (vIsNew) {
        AddUnity(vMaterial, unity, vExchange, vName);
        return unity;
    }
    if (const TUnityItem* known = FElmUnits->FindUnity(vMaterial, vName)) return known->UntID;
    // For a known material without this unit, an exchange of 0 means the unit is not attached, yet
    // its id is still returned and used for the prices.
    if (vExchange != Currency()) AddUnity(vMaterial, unity, vExchange, vName);
    return unity;
}

void TCustomMatParser::WriteDescriptors(Integer vMaterial, bool vIsNew) {
    for (const TprmParserItem* item : mprItemsOfTag(*this, cMatDescriptorTag)) {
        const Integer descriptor = item->Field()->ID();
        // Starting value for a descriptor that has no stored row yet; a row found below replaces
        // it with its own number.
        Integer number = mprPosition(*this, item);
        TkvcSQLCommand* command = FInsertDscCMD.get();
        // A new material cannot have stored values, so the look-up is skipped and the insert is
        // used.
        if (!vIsNew) {
            kvFields::WriteAsInt64(FFindDscCMD->Param("DscdID"), vMaterial);
            kvFields::WriteAsInteger(FFindDscCMD->Param("DscdDescriptor"), descriptor);
            if (FFindDscCMD->Execute(true) && !FFindDscCMD->Done()) {
                number = kvFields::ReadAsInteger(FFindDscCMD->Fields()->Items(0));
                command = FUpdateDscCMD.get();
            }
        }
        std::string value;
        // Values are stored as text in a form that does not depend on the user's settings: type 1
        // as "true" or "false", type 2 as a number in the invariant format. Other types keep the
        // text of the line.
        switch (FDscList->DscType(descriptor)) {
        case 1:
            value = item->AsBoolean() ? "true" : "false";
            break;
        case 2:
            value = rtl::CurrToStr(item->AsCurrency(), rtl::InvariantFormatSettings());
            break;
        default:
            value = item->AsString();
        }
        // The insert and the update use the same four parameter names, so this code serves
        // whichever was chosen.
        kvFields::WriteAsInt64(command->Param("DscdID"), vMaterial);
        kvFields::WriteAsInteger(command->Param("DscdDescriptor"), descriptor);
        kvFields::WriteAsInteger(command->Param("DscdNumber"), number);
        kvFields::WriteAsString(command->Param("DscdValue"), value);
        (void)command->Execute(false);
    }
}

// Adds one row per price item of the layout, for new and known materials alike. A unit of 0 is
// stored as null.
void TCustomMatParser::WritePrices(Integer vMaterial, Integer vUnity) {
    for (const TprmParserItem* item : mprItemsOfTag(*this, cMatPriceTag)) {
        kvFields::WriteAsForeign(FInsertPrcCMD->Param("MtpElement"), vMaterial);
        kvFields::WriteAsForeign(FInsertPrcCMD->Param("MtpPrice"), item->Field()->ID());
        kvFields::WriteAsForeign(FInsertPrcCMD->Param("MtpUnity"), vUnity);
        kvFields::WriteAsCurrency(FInsertPrcCMD->Param("MtpValue"), item->AsCurrency());
        (void)FInsertPrcCMD->Execute(false);
    }
}

// Writes one line, whose values are already in the items. The order matters: the material's row
// comes before the descriptors, units and prices that refer to its id, and the unit comes before
// the prices, which store it.
void TCustomMatParser::HandleChops(const std::string& /*vStr*/) {
    Integer material = 0;
    // No row leaves the id at 0, which marks the material as new.
    kvFields::WriteAsString(FFindCMD->Param(FKeyItem->Field()->Name()), FKeyItem->AsString());
    if (FFindCMD->Execute(true) && !FFindCMD->Done()) material = kvFields::ReadAsInteger(FFindCMD->Fields()->Items(0));
    const bool isNew = material == 0;
    TkvcSQLCommand* command = FUpdateCMD.get();
    if (isNew) {
        // The id is drawn before the insert because the later steps need it as well.
        material = mprSession().GetNextIDField("ElmID");
        command = FInsertCMD.get();
        WriteInsertParams(*command);
    }
    kvFields::WriteAsInteger(command->Param("ElmID"), material);
    for (const TprmParserItem* item : mprItemsOfTag(*this, cMatColumnTag))
        kvFields::WriteAsString(command->Param(item->Field()->Name()), item->AsString());
    (void)command->Execute(false);
    if (FInsertDscCMD) WriteDescriptors(material, isNew);
    Integer unity = 0;
    if (FInsertMatUnitCMD) {
        const TprmParserItem* name = mprItemOfField(*this, "UntName");
        const TprmParserItem* exchange = mprItemOfField(*this, "UntExchange");
        // Without a UntName item the parent group's unit is used with an exchange of 1. When the
        // item is there but empty on this line, the group's unit does not step in: ProcessUnity
        // returns 0 and the material gets no unit.
        if (name == nullptr)
            unity = ProcessUnity(material, FParentInfo.UntName, Currency(1), isNew);
        else
            unity = ProcessUnity(material, name->AsString(), exchange != nullptr ? exchange->AsCurrency() : Currency(1),
                                 isNew);
    }
    // Prices are kept also for a line without a unit (their unit null).
    if (FInsertPrcCMD) WritePrices(material, unity);
}

// ---- TMaterialsParser, TMatServicesParser ----------------------------------------------------------

std::unique_ptr<TkvcSQLCommand> TMaterialsParser::UpdateInsertCMD(const std::vector<std::string>& vColumns) {
    TSQLGather insert{TSQLName(TableName())};
    insert.RegisterField("ElmID");
    for (const std::string& column : vColumns)
        insert.RegisterField(TSQLName(column));
    // Repeats the base class's three columns and adds those of materials; WriteInsertParams below
    // must fill the same set.
    insert.RegisterField(std::vector<TSQLName>{"ElmIsBook", "ElmParent", "ElmDepartment", "MatClass", "MatCategory",
                                               "MatDiscountRate"});
    return Transaction()->CreateCommand(insert.MakeInsertSQL().str());
}

void TMaterialsParser::WriteInsertParams(TkvcSQLCommand& vCommand) const {
    // The base class fills the three shared parameters; the rest are this table's own.
    TCustomMatParser::WriteInsertParams(vCommand);
    kvFields::WriteAsForeign(vCommand.Param("MatClass"), FParentInfo.ClassID);
    kvFields::WriteAsForeign(vCommand.Param("MatCategory"), FParentInfo.Category);
    // Zero is only the starting value. It has to be written before the group's info gets the
    // parameter, or it would overwrite a rate set there.
    kvFields::WriteAsCurrency(vCommand.Param("MatDiscountRate"), Currency());
    FParentInfo.UpdateDiscountRateParam(vCommand.Param("MatDiscountRate"));
}

std::unique_ptr<TkvcSQLCommand> TMatServicesParser::UpdateInsertCMD(const std::vector<std::string>& vColumns) {
    TSQLGather insert{TSQLName(TableName())};
    insert.RegisterField("ElmID");
    for (const std::string& column : vColumns)
        insert.RegisterField(TSQLName(column));
    // Services have their own column names for class, category and discount, and also an account,
    // so the materials' statement cannot be shared.
    insert.RegisterField(std::vector<TSQLName>{"ElmIsBook", "ElmParent", "ElmDepartment", "SrvAccount", "MtsClass",
                                               "MtsCategory", "MtsDiscountRate"});
    return Transaction()->CreateCommand(insert.MakeInsertSQL().str());
}

void TMatServicesParser::WriteInsertParams(TkvcSQLCommand& vCommand) const {
    TCustomMatParser::WriteInsertParams(vCommand);
    // The account, class and category are taken over from the parent group, as a line has no field
    // for them.
    kvFields::WriteAsForeign(vCommand.Param("SrvAccount"), FParentInfo.Account);
    kvFields::WriteAsForeign(vCommand.Param("MtsClass"), FParentInfo.ClassID);
    kvFields::WriteAsForeign(vCommand.Param("MtsCategory"), FParentInfo.Category);
    kvFields::WriteAsCurrency(vCommand.Param("MtsDiscountRate"), Currency());
    FParentInfo.UpdateDiscountRateParam(vCommand.Param("MtsDiscountRate"));
}

// ---- TstcBarcodeHashList --------------------------------------------------------------------------------

void TstcBarcodeHashList::Load(TkvcSQLTransaction& vTransaction) {
    // The list is emptied before the query runs, so a failed load leaves it without the old
    // entries. Pointers handed out by Find are invalid from here on.
    FItems.clear();
    prmClasses::LogTick("Loading Barcodes", [&] {
        std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
            "select \"MbrBarcode\", \"MbrElement\", \"MbrUnity\", \"MbrUntSize\", \"MbrCategory\", \"MbrVariety\", "
            "\"MbrCur\", \"MbrPrice\", \"MstxInTaxRate\", \"MstxOutTaxRate\",\r\n"
            "       \"MatClass\", \"MatDirection\", \"MatIsService\", \"MatElmAccount\", \"MatElmAccTax\"\r\n"
            "from \"viewMatBarcodeInfo\" ");
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            TstcBarcodeHashItem item;
            item.Barcode = kvFields::ReadAsString(command->Field("MbrBarcode"));
            item.Element = kvFields::ReadAsInteger(command->Field("MbrElement"));
            item.Unity = kvFields::ReadAsInteger(command->Field("MbrUnity"));
            item.UntSize = kvFields::ReadAsCurrency(command->Field("MbrUntSize"));
            item.Category = kvFields::ReadAsInteger(command->Field("MbrCategory"));
            item.Variety = kvFields::ReadAsInteger(command->Field("MbrVariety"));
            item.Cur = kvFields::ReadAsInteger(command->Field("MbrCur"));
            item.Price = kvFields::ReadAsCurrency(command->Field("MbrPrice"));
            item.MatClass = kvFields::ReadAsInteger(command->Field("MatClass"));
            item.MatDirection = kvFields::ReadAsInteger(command->Field("MatDirection"));
            item.MatIsService = kvFields::ReadAsBoolean(command->Field("MatIsService"));
            item.MatElmAccount = kvFields::ReadAsInteger(command->Field("MatElmAccount"));
            item.MatElmAccTax = kvFields::ReadAsInteger(command->Field("MatElmAccTax"));
            // The key is a copy of its own because moving the item also moves its Barcode text
            // away.
            std::string key = item.Barcode;
            FItems.emplace(std::move(key), std::move(item));
        }
    });
}

// Returns a pointer into the list, or null for an unknown barcode. The caller must not keep it
// past the next Load.
const TstcBarcodeHashItem* TstcBarcodeHashList::Find(const std::string& vBarcode) const {
    const auto found = FItems.find(vBarcode);
    return found != FItems.end() ? &found->second : nullptr;
}

namespace stcClasses {

// An empty text stands for id 0, for a missing scale and for a scale without a parser alike;
// EditScaleParser treats them the same way.
std::string LookupScaleParser(TstcAgent& vAgent, Integer vScale) {
    if (vScale == 0) return {};
    std::unique_ptr<TkvcSQLCommand> command = vAgent.SessionTransaction().CreateCommand(
        "select \"SclsParser\" from \"Scales\" where \"SclsID\" = " + prmSQL::SQLNumber(vScale).str());
    if (!command->Execute(true) || command->Done()) return {};
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

// Runs in the session's transaction and does not commit. An id without a row changes nothing and
// raises no error.
void UpdateScaleParser(TstcAgent& vAgent, Integer vScale, const std::string& vText) {
    std::unique_ptr<TkvcSQLCommand> command = vAgent.SessionTransaction().CreateCommand(
        "update \"Scales\" set \"SclsParser\" = ?SclsParser where \"SclsID\" = ?SclsID");
    kvFields::WriteAsString(command->Param("SclsParser"), vText);
    kvFields::WriteAsInteger(command->Param("SclsID"), vScale);
    (void)command->Execute(false);
}

// Returns true only after the text was written; for id 0 or a cancelled dialog nothing is stored.
bool EditScaleParser(TstcAgent& vAgent, Integer vScale) {
    if (vScale == 0) return false;
    std::unique_ptr<TBarcodeParser> parser = rtl::New<TBarcodeParser>();
    parser->SetName("Barcode Parser");
    // A blank text is not loaded, so the dialog then opens with a new, empty parser.
    if (const std::string text = LookupScaleParser(vAgent, vScale); !rtl::Trim(text).empty()) parser->SetAsString(text);
    if (!vqeEditParser::DoEditParser(parser.get())) return false;
    UpdateScaleParser(vAgent, vScale, parser->GetAsString());
    return true;
}

// Returns -1 for an empty or unknown barcode and for one whose material lies outside the permitted
// list.
Integer LookupBarcodeGroup(TstcAgent& vAgent, const std::string& vBarcode) {
    if (vBarcode.empty()) return -1;
    TvqaGather gather("MatBarcodes");
    gather.RegisterField(TSQLName("MglGroup"));
    // The left join keeps a barcode that is in no group, so it still yields a row and is not
    // reported as unknown.
    gather.RegisterJoin("left join \"MrgLists\" on \"MglBarcode\" = \"MbrBarcode\"");
    gather.FilterCustom(TSQLText("\"MbrBarcode\" = ") + gather.BindText(vBarcode));
    // An empty list text means no restriction, so the condition is left out; otherwise the ids are
    // bound as one array.
    if (const std::string materials = MatArrayAgg(0, 0, 0); !materials.empty())
        gather.FilterCustom(TSQLText("\"MbrElement\" = any(") +
                            gather.BindIntArray(vqaClasses::ReadIntArray(materials, "materials")) + ")");
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(vAgent.SessionTransaction());
    if (!command->Execute(true) || command->Done()) return -1;
    return kvFields::ReadAsInteger(command->Fields()->Items(0));
}

void RegisterMatParsers() {
    // The static flag makes the registration happen once, however often the function is called.
    static const bool registered = [] {
        // By number, without making a parser now: a parser reads the
        // descriptors and price kinds when it is made, and no session is open yet.
        prmEngines::RegisterParsers(
            {{40, [] { return std::unique_ptr<TprmCustomParser>(rtl::New<TMaterialsParser>()); }},
             {41, [] { return std::unique_ptr<TprmCustomParser>(rtl::New<TMatServicesParser>()); }}});
        return true;
    }();
    (void)registered;
}

} // namespace stcClasses

namespace {

// The library's import kinds, from its initialisation.
const struct TmprRegistrar {
    // Runs while static objects are initialised, so the parsers are registered without an explicit
    // call; a later call does nothing more.
    TmprRegistrar() { stcClasses::RegisterMatParsers(); }
} mprRegistrar;

} // namespace
