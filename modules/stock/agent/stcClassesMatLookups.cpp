// Part of the unit stcClasses: the material look-ups, the serial look-up,
// the material information panel and the quick creation of a material.

#include "modules/stock/agent/stcClassesMatLookups.h"
#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesBalances.h"
#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/agent/stcClassesUnits.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/params/pmpClassesPool.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

namespace {

// Returned by reference, so SpeedInsertMaterial starts, commits and rolls back the very
// transaction through which the look-ups read.
TkvcSQLTransaction& mlkTransaction(TstcAgent& vAgent) {
    return vAgent.SessionTransaction();
}

// The first column of the first row as an integer (0 for none).
Integer mlkScalarInt(TkvcSQLCommand& vCommand) {
    // A false from Execute and a result that is Done at once both give 0, so a caller cannot tell
    // "no row" from a stored zero.
    if (!vCommand.Execute(true) || vCommand.Done()) return 0;
    return kvFields::ReadAsInteger(vCommand.Fields()->Items(0));
}

std::string mlkText(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsString(vCommand.Field(vName));
}

Integer mlkInt(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsInteger(vCommand.Field(vName));
}

std::string mlkJsonText(const TDON_Object& vObject, std::string_view vName) {
    // A missing name and a JSON null are treated alike and give an empty text; the two helpers
    // below follow the same rule with a zero amount and false.
    const TDON_Value* value = vObject.FindItem(vName);
    return value != nullptr && !value->GetIsNull() ? value->GetAsString() : std::string();
}

Currency mlkJsonAmount(const TDON_Object& vObject, std::string_view vName) {
    const TDON_Value* value = vObject.FindItem(vName);
    return value != nullptr && !value->GetIsNull() ? value->GetAsCurrency() : Currency();
}

bool mlkJsonBool(const TDON_Object& vObject, std::string_view vName) {
    const TDON_Value* value = vObject.FindItem(vName);
    return value != nullptr && !value->GetIsNull() && value->GetAsBoolean();
}

// A TColor (blue in the high byte) of red, green and blue.
constexpr Integer mlkRGB(int vRed, int vGreen, int vBlue) {
    // The parts are not masked, so each must lie in 0..255 or it spills into its neighbour. For
    // example 173, 216, 230 gives 0xE6D8AD: 230 (E6) on top, 173 (AD) at the bottom.
    return vRed | (vGreen << 8) | (vBlue << 16);
}

// Reads one boolean column of viewMatElements for one material. vColumn is pasted into the
// statement as it is, so it must be a column name fixed in the program; the id is written by
// SQLNumber. An id that has no row in the view answers false.
bool mlkBoolOf(TstcAgent& vAgent, const char* vColumn, Integer vID) {
    if (vID == 0) return false;
    std::unique_ptr<TkvcSQLCommand> command = mlkTransaction(vAgent).CreateCommand(
        std::string("select \"") + vColumn + "\"\rfrom \"viewMatElements\"\rwhere \"ElmID\" = " +
        prmSQL::SQLNumber(vID).str());
    return command->Execute(true) && !command->Done() && kvFields::ReadAsBoolean(command->Fields()->Items(0));
}

} // namespace

// ---- TMatSerialInfo ---------------------------------------------------------------------------------

bool TMatSerialInfo::Lookup(TstcAgent& vAgent, const std::string& vSerial) {
    // Clearing comes before every exit, so a failed search never leaves the data of the serial
    // looked up before.
    Clear();
    if (vSerial.empty()) return false;
    // The inner joins drop a serial whose bill line or material is gone, while the left joins keep
    // the line when it has no category or the material has no unit of exchange 1. The category's
    // columns are renamed CatID and CatName because ElmID and ElmName already stand for the
    // material, and the fields are read by name below.
    std::unique_ptr<TkvcSQLCommand> command = mlkTransaction(vAgent).CreateCommand(
        "select \"BtmMaster\", \"BtmNumber\", \"BtmElement\", \"BtmCategory\", \"BtmVariety\", \"BtmAccount\", "
        "\"MatClass\", \"SelmID\", \"SelmName\",\r"
        "  aa.\"ElmID\", aa.\"ElmName\", aa.\"ElmCode\", cc.\"ElmID\" \"CatID\", cc.\"ElmName\" \"CatName\"\r"
        "from \"BtmSerials\"\r"
        "inner join \"BilItems\" on \"BtmMaster\" = \"BtsMaster\" and \"BtmNumber\" = \"BtsNumber\"\r"
        "inner join \"viewMatElements\" aa on aa.\"ElmID\" = \"BtmElement\"\r"
        "left join \"Elements\" cc on cc.\"ElmID\" = \"BtmCategory\"\r"
        "left join \"MatUnits\" on \"MtuElement\" = \"BtmElement\" and \"MtuExchange\" = 1\r"
        "left join \"Units\" on \"SelmID\" = \"MtuUnity\"\r"
        "where (\"BtsSerial\" = ?Lower or \"BtsSerial\" = ?Upper)\r"
        "order by \"BtmDate\" desc, \"BtmMaster\" desc, \"BtmNumber\" desc\r"
        "limit 1");
    // Both spellings are bound: "Ab12" is sought as "ab12" and as "AB12".
    kvFields::WriteAsString(command->Param("Lower"), rtl::LowerCase(vSerial));
    kvFields::WriteAsString(command->Param("Upper"), rtl::UpperCase(vSerial));
    if (!command->Execute(true) || command->Done()) return false;
    // Keeps the text as the caller gave it, which may differ in case from the stored serial.
    Serial = vSerial;
    ElmID = mlkInt(*command, "ElmID");
    ElmName = mlkText(*command, "ElmName");
    ElmCode = mlkText(*command, "ElmCode");
    ClassID = mlkInt(*command, "MatClass");
    UntID = mlkInt(*command, "SelmID");
    UntName = mlkText(*command, "SelmName");
    // A constant is enough here, since the join admits only unit rows whose MtuExchange is 1.
    UntSize = Currency(1);
    CatID = mlkInt(*command, "CatID");
    CatName = mlkText(*command, "CatName");
    return true;
}

// Lookup itself fills no variety, so VarID and VarName carry something only if the caller has set
// them after Lookup; setting them before is lost to its Clear.
TMatInfo TMatSerialInfo::MatInfo() const {
    TMatInfo info;
    info.ID = ElmID;
    info.Name = ElmName;
    info.Code = ElmCode;
    info.UntID = UntID;
    info.UntName = UntName;
    info.VarID = VarID;
    info.VarName = VarName;
    info.CatID = CatID;
    info.CatName = CatName;
    info.ClassID = ClassID;
    info.IsSerial = true;
    return info;
}

// ---- TMatInfoProvider ---------------------------------------------------------------------------------

void TMatInfoProvider::DoFillInfo(const std::string& vKey, TManagedParams& vParams, TInfoItems& vItems) {
    // The panel can be asked for while no agent or session exists; it then stays empty, and
    // DoFillMatInfo is not called either.
    TstcAgent* agent = stcClasses::stcAgent();
    TvqeSession* session = agent != nullptr ? agent->Session() : nullptr;
    if (session == nullptr) return;
    Integer id = 0;
    try {
        // The key is the material's id as text. A key that is not a number ends the method quietly
        // instead of raising an error into the panel.
        id = rtl::StrToInt(rtl::Trim(vKey));
    } catch (const Exception&) {
        return;
    }
    // Built once for this material and used twice below, to word both the balance and the passed
    // quantity in the material's units.
    TElmUnits units(mlkTransaction(*agent), id);
    std::string text;
    {
        // The command lives only in this block. The function returns the whole record as one JSON
        // text, which is parsed after the command has been released.
        std::unique_ptr<TkvcSQLCommand> command =
            mlkTransaction(*agent).CreateCommand("select fnMatInfo(" + prmSQL::SQLNumber(id).str() + ")");
        if (command->Execute(true) && !command->Done()) text = kvFields::ReadAsString(command->Fields()->Items(0));
    }
    // Stays zero for a service, for an empty answer or when there is no warehouse list, and
    // reaches DoFillMatInfo in each of these cases.
    Currency total;
    if (!rtl::Trim(text).empty()) {
        const std::unique_ptr<TDON_Value> value = kvDON::JsonParseValueString(text, {});
        // The cast gives null both when nothing was parsed and when the text is JSON but not an
        // object; either way no standard line is added.
        const auto* info = dynamic_cast<const TDON_Object*>(value.get());
        if (info != nullptr) {
            vItems.RegisterItem(prmLangs::_("Name"), mlkJsonText(*info, "ElmName"));
            vItems.RegisterItem(prmLangs::_("Code"), mlkJsonText(*info, "ElmCode"));
            vItems.RegisterItem(prmLangs::_("Parent"), mlkJsonText(*info, "ElmPntName"));
            // Casting also covers the absent item: a null from FindItem stays null, so a missing
            // list and an item of another kind are handled alike.
            const auto* warehouses = dynamic_cast<const TDON_Array*>(info->FindItem("Warehouses"));
            if (!mlkJsonBool(*info, "ElmIsService") && warehouses != nullptr) {
                // Sums debit minus credit over all warehouses, not just the user's. This happens
                // before the privilege is asked because the total also decides on the section
                // below and is handed to DoFillMatInfo.
                for (const TDON_Value* entry : *warehouses)
                    if (const auto* item = dynamic_cast<const TDON_Object*>(entry))
                        total += mlkJsonAmount(*item, "WhrDebit") - mlkJsonAmount(*item, "WhrCredit");
                if (session->IsAllow(std::string(stcClasses::sMatBalancesPrivilege))) {
                    vItems.RegisterItem(prmLangs::_("Balance"), total, prmUtils::QuantityFormat);
                    vItems.RegisterItem(prmLangs::_("BalanceByUnits"), units.DecodeQnt(total));
                }
                // With a single warehouse the section would only repeat the balance. It is also
                // left out when the warehouses cancel out, such as 5 in one and -5 in another.
                if (total != Currency() && warehouses->Count() > 1) {
                    vItems.RegisterCaption(prmLangs::_("Warehouses"), mlkRGB(173, 216, 230));
                    const std::vector<Integer> mine = stcClasses::UserWarehouses();
                    Currency shown;
                    for (const TDON_Value* entry : *warehouses) {
                        const auto* item = dynamic_cast<const TDON_Object*>(entry);
                        if (item == nullptr) continue;
                        const TDON_Value* whr = item->FindItem("WhrID");
                        // An entry without an id counts as warehouse 0 and is shown only if 0 is
                        // among the user's warehouses.
                        const Integer warehouse = whr != nullptr && !whr->GetIsNull() ? whr->GetAsInteger() : 0;
                        if (std::find(mine.begin(), mine.end(), warehouse) == mine.end()) continue;
                        const Currency balance = mlkJsonAmount(*item, "WhrDebit") - mlkJsonAmount(*item, "WhrCredit");
                        // Added before the zero test, though a zero balance changes nothing; shown
                        // thus covers exactly the user's own warehouses.
                        shown += balance;
                        if (balance != Currency())
                            vItems.RegisterItem(mlkJsonText(*item, "WhrName"), balance, prmUtils::QuantityFormat);
                    }
                    // A subtotal that differs from the overall total. With warehouses of 10, 5 and
                    // 3 of which the user has the first two, the lines are 10 and 5 and then 15,
                    // as the total is 18; if he had all three, the subtotal would equal the total
                    // and be omitted.
                    if (shown != Currency() && shown != total)
                        vItems.RegisterItem(prmLangs::_("Balance"), shown, prmUtils::QuantityFormat);
                }
            }
            // A zero quantity, which is the default of ShowMatInfo, adds neither line.
            if (const Currency qnt = vParams.Find("Qnt").AsCurrency(); qnt != Currency()) {
                vItems.RegisterItem(prmLangs::_("Qnt"), qnt, prmUtils::QuantityFormat);
                vItems.RegisterItem(prmLangs::_("QntByUnits"), units.DecodeQnt(qnt));
            }
            if (const auto* data = dynamic_cast<const TDON_Array*>(info->FindItem("DscData"))) {
                vItems.RegisterCaption(prmLangs::_("Descriptors"), mlkRGB(181, 212, 244));
                for (const TDON_Value* entry : *data) {
                    const auto* item = dynamic_cast<const TDON_Object*>(entry);
                    if (item == nullptr) continue;
                    const std::string name = mlkJsonText(*item, "DscdDscName");
                    // The right is asked for each descriptor by its own name within "InfoWindow",
                    // so one user may see some descriptors and not others.
                    if (session->IsAllow("InfoWindow", name)) vItems.RegisterItem(name, mlkJsonText(*item, "DscdText"));
                }
            }
            if (const auto* prices = dynamic_cast<const TDON_Array*>(info->FindItem("MatPrices"))) {
                // Delays the heading until the first price passes the tests below, so a user who
                // may see none of the prices gets no empty "Prices" section.
                bool captioned = false;
                for (const TDON_Value* entry : *prices) {
                    const auto* item = dynamic_cast<const TDON_Object*>(entry);
                    if (item == nullptr) continue;
                    const std::string price = mlkJsonText(*item, "PrcName");
                    const Currency amount = mlkJsonAmount(*item, "MtpValue");
                    // The name of the price kind is itself the privilege asked for. Prices of zero
                    // count as not set.
                    if (amount == Currency() || !session->IsAllow(price)) continue;
                    if (!captioned) vItems.RegisterCaption(prmLangs::_("Prices"), mlkRGB(240, 128, 128));
                    captioned = true;
                    // The unit belongs in the label because one price kind can occur once per
                    // unit: a kind "Retail" for the unit "Box" reads "Retail [Box]".
                    vItems.RegisterItem(rtl::Format("%s [%s]", {price, mlkJsonText(*item, "UntName")}), amount,
                                        prmUtils::MoneyFormat);
                }
            }
        }
    }
    // Outside the blocks above, so a derived provider gets its turn for every numeric key, even
    // when the database gave no record.
    DoFillMatInfo(id, vParams, total, vItems);
}

namespace stcClasses {

// Builds the select through TSQLGather, then reads its first row. A cleared record, with ID 0, is
// the sign that nothing was found.
TMatInfo LookupMatInfo(TstcAgent& vAgent, const std::string& vBarcode) {
    TMatInfo info;
    if (vBarcode.empty()) return info;
    TSQLGather gather("MatBarcodes");
    gather.RegisterField(std::vector<TSQLName>{"SelmID", "SelmName", "MtuExchange", "MbrCategory", "MbrPrice"});
    // "Elements" is joined twice, as aa for the material and as cc for its category, so these
    // fields must be qualified and the category's renamed; otherwise ElmID and ElmName would be
    // ambiguous.
    gather.RegisterField(TSQLName(TSQLText("aa.\"ElmID\", aa.\"ElmName\", aa.\"ElmCode\", aa.\"ElmParent\"")));
    gather.RegisterJoin("inner join \"Elements\" aa on aa.\"ElmID\" = \"MbrElement\"");
    gather.RegisterField(TSQLName(TSQLText("cc.\"ElmID\" \"CatID\", cc.\"ElmName\" \"CatName\"")));
    gather.RegisterJoin("left join \"Elements\" cc on cc.\"ElmID\" = \"MbrCategory\"");
    gather.RegisterJoin("left join \"Units\" on \"SelmID\" = \"MbrUnity\"");
    // Matched on material and unit together, because the size of a unit belongs to the material: a
    // box may hold 12 of one and 24 of another.
    gather.RegisterJoin("left join \"MatUnits\" on \"MtuElement\" = \"MbrElement\" and \"MtuUnity\" = \"MbrUnity\"");
    // The text keeps the placeholder ?Barcode; its value is bound after the command is made.
    gather.FilterCustom("\"MbrBarcode\" = ?Barcode");
    std::unique_ptr<TkvcSQLCommand> command = mlkTransaction(vAgent).CreateCommand(gather.MakeSelectSQL().str());
    kvFields::WriteAsString(command->Param("Barcode"), vBarcode);
    // No order is asked for, so if several rows share the barcode, the one returned first is used.
    if (!command->Execute(true) || command->Done()) return info;
    info.ID = mlkInt(*command, "ElmID");
    info.Name = mlkText(*command, "ElmName");
    info.Code = mlkText(*command, "ElmCode");
    info.UntID = mlkInt(*command, "SelmID");
    info.UntName = mlkText(*command, "SelmName");
    info.UntSize = kvFields::ReadAsDouble(command->Field("MtuExchange"));
    info.CatID = mlkInt(*command, "CatID");
    info.CatName = mlkText(*command, "CatName");
    info.Qnt = Currency(1);
    info.Price = kvFields::ReadAsDouble(command->Field("MbrPrice"));
    return info;
}

TMatInfo LookupMatInfo(TstcAgent& vAgent, Integer vID, Integer vPrice) {
    if (vID == 0) return {};
    return TMatData::CreateInfo(vAgent, vID, vPrice);
}

// vSQL runs exactly as passed, with no parameters bound. Columns are found by name, so their order
// is free, but aliases such as CatID and CatName must be there. Fields not read here, such as Qnt
// and Price, keep their initial values.
TMatInfo DoGetMatInfo(TstcAgent& vAgent, const std::string& vSQL) {
    TMatInfo info;
    if (rtl::Trim(vSQL).empty()) return info;
    std::unique_ptr<TkvcSQLCommand> command = mlkTransaction(vAgent).CreateCommand(vSQL);
    if (!command->Execute(true) || command->Done()) return info;
    info.ID = mlkInt(*command, "ElmID");
    info.Name = mlkText(*command, "ElmName");
    info.Code = mlkText(*command, "ElmCode");
    info.UntID = mlkInt(*command, "SelmID");
    info.UntName = mlkText(*command, "SelmName");
    info.UntSize = kvFields::ReadAsDouble(command->Field("MtuExchange"));
    info.CatID = mlkInt(*command, "CatID");
    info.CatName = mlkText(*command, "CatName");
    return info;
}

Integer LookupMatCodeID(TstcAgent& vAgent, const std::string& vCode) {
    if (vCode.empty()) return 0;
    std::unique_ptr<TkvcSQLCommand> command =
        mlkTransaction(vAgent).CreateCommand("select \"ElmID\" from \"Materials\" where \"ElmCode\" = ?Code");
    kvFields::WriteAsString(command->Param("Code"), vCode);
    return mlkScalarInt(*command);
}

bool LookupMatIsBook(TstcAgent& vAgent, Integer vID) {
    return mlkBoolOf(vAgent, "ElmIsBook", vID);
}

bool LookupMatIsService(TstcAgent& vAgent, Integer vID) {
    if (vID == 0) return false;
    // Services are elements of their own table; the materials' view holds
    // goods only.
    std::unique_ptr<TkvcSQLCommand> command = mlkTransaction(vAgent).CreateCommand(
        "select 1 from \"Services\" where \"ElmID\" = " + prmSQL::SQLNumber(vID).str());
    // The existence of a row is the whole answer, so its value is not read.
    if (command->Execute(true) && !command->Done()) return true;
    // Reached only when "Services" has no such id; the flag in the view then decides, and true
    // from either source is enough.
    return mlkBoolOf(vAgent, "ElmIsService", vID);
}

Integer LookupMatParent(TstcAgent& vAgent, Integer vID) {
    if (vID == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command = mlkTransaction(vAgent).CreateCommand(
        "select \"ElmParent\" from \"Materials\" where \"ElmID\" = " + prmSQL::SQLNumber(vID).str());
    // An id that does not exist gives 0 too, the same answer as for id 0.
    return mlkScalarInt(*command);
}

void ShowMatInfo(Integer vID, Currency vQnt) {
    // The values are captured by copy because the closure runs after this call has returned, when
    // the parameters no longer exist.
    pmpClasses::ForceQueue([vID, vQnt] {
        // Names and values are paired by position, so both lists must be changed together.
        prmEngines::Eventer()->Process("evntShowInfo", {"Name", "UID", "Qnt"},
                                       {TValue::From(std::string("Materials")), TValue::From(vID), TValue::From(vQnt)});
        prmEngines::Eventer()->Process("evntShowImages", {"Guid", "RefID"},
                                       {TValue::From(std::string("Elements")), TValue::From(vID)});
    });
}

Integer SpeedInsertMaterial(TstcAgent& vAgent, const std::string& vName, Integer vParent) {
    if (vName.empty()) return 0;
    // Read before the transaction level is opened, so an error here leaves nothing to roll back.
    // Without a parent an empty record supplies zeros for department and class.
    const TMatInfo parent = vParent != 0 ? TMatData::CreateInfo(vAgent, vParent, 0) : TMatInfo();
    TkvcSQLTransaction& transaction = mlkTransaction(vAgent);
    // Stands outside the try: if Start itself fails, Rollback is not called for a level that was
    // never opened.
    transaction.Start();
    try {
        // nullif stores NULL instead of 0 where the parent has no department or class, whereas the
        // parent id is written as given, 0 included. "returning" yields the new id from the insert
        // itself, without a second query.
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
            "insert into \"Materials\" (\"ElmName\", \"ElmParent\", \"ElmDepartment\", \"MatClass\") values (?Name, "
            "?Parent, nullif(?Department, 0), nullif(?Class, 0)) returning \"ElmID\"");
        kvFields::WriteAsString(command->Param("Name"), vName);
        kvFields::WriteAsInteger(command->Param("Parent"), vParent);
        kvFields::WriteAsInteger(command->Param("Department"), parent.Department);
        kvFields::WriteAsInteger(command->Param("Class"), parent.ClassID);
        const Integer id = mlkScalarInt(*command);
        if (vParent != 0 && id != 0) {
            // Copies the parent's rows inside the database. The arguments follow the placeholders
            // strictly: table and five columns, the new id, four columns, table, key column,
            // parent. For example parent 12 with two unit rows and new id 90 gives two rows with
            // MtuElement 90 and otherwise equal values. Only fixed names and integers are
            // formatted in; the typed name was bound above.
            std::unique_ptr<TkvcSQLCommand> units = transaction.CreateCommand(rtl::Format(
                "insert into \"%s\"(\"%s\", \"%s\", \"%s\", \"%s\", \"%s\")\r\n"
                "select %d::integer, \"%s\", \"%s\", \"%s\", \"%s\"  from \"%s\" where \"%s\" = %d",
                {"MatUnits", "MtuElement", "MtuNumber", "MtuUnity", "MtuExchange", "MtuIsBase", id, "MtuNumber",
                 "MtuUnity", "MtuExchange", "MtuIsBase", "MatUnits", "MtuElement", vParent}));
            (void)units->Execute(false);
        }
        transaction.Commit();
        return id;
    } catch (...) {
        // Takes back both inserts, so no material remains without its units, then passes the same
        // exception on.
        transaction.Rollback();
        throw;
    }
}

void viewMatCTE(TSQLGather& vGather) {
    // Drops whatever the caller had registered, so filters and extra fields must be added after
    // this call.
    vGather.Clear();
    vGather.TableName = TSQLName("viewMatElements");
    // The condition on MtuNumber sits inside the CTE. In the outer where clause it would discard
    // the materials without a unit, which the left join below is there to keep.
    vGather.RegisterWithStatement("\"UntCTE\" as (select \"SelmID\", \"SelmName\", \"MtuElement\", \"MtuExchange\" "
                                  "from \"MatUnits\" left join \"Units\" on \"SelmID\" = \"MtuUnity\" where "
                                  "\"MtuNumber\" = 0)");
    vGather.RegisterField(std::vector<TSQLName>{"ElmID", "ElmName", "ElmCode", "ElmParent", "ElmCategory", "SelmID",
                                                "SelmName", "MtuExchange"});
    vGather.RegisterJoin("left join \"UntCTE\" on \"MtuElement\" = \"ElmID\"");
}

void RegisterMatInfoProvider() {
    // The static's initialiser runs once, even if several calls meet. A provider already
    // registered under "Materials" is kept, and this one is then not added.
    static const bool registered = [] {
        if (InfoProviders().Find("Materials") == nullptr) (void)InfoProviders().Add(rtl::New<TMatInfoProvider>());
        return true;
    }();
    (void)registered;
}

} // namespace stcClasses

namespace {

// The library's material information panel, from its initialisation.
const struct TmlkRegistrar {
    // Runs during static initialisation, whose order across source files is not fixed; a second
    // call from elsewhere does no harm, thanks to the static in RegisterMatInfoProvider.
    TmlkRegistrar() { stcClasses::RegisterMatInfoProvider(); }
} mlkRegistrar;

} // namespace
