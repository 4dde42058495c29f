/*
 * Builds parts of a point's script out of rows of the firm. Each append function gives the
 * synchroniser's AppendFirmRows a query, a binder for its parameters where it has some, and a
 * writer that turns a row into one statement through the dasPointScript helpers. The statements
 * land in the caller's buffer, so the order of the calls is the order in which the point will run
 * them. The two code filter helpers work as a pair and must be given the same code, and the tick
 * object measures a step by its own scope.
 */
#include "modules/datasync/syncers/dasPointExports.h"
#include "modules/datasync/syncers/dasPointScript.h"

#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"

#include <utility>

namespace {

using namespace dasPointScript;

} // namespace

void dasPointExports::AppendVarieties(const TdasSyncer& vSyncer, TkvcSQLTransaction& vFirm,
                                      TprmSQLScriptBuffer& vScript) {
    // The rows are matched on VarID, so a script that runs twice updates the same varieties
    // instead of doubling them.
    vSyncer.AppendFirmRows(vFirm, vScript, "select * from \"Varieties\" order by \"SelmID\"", {},
                           [](TprmSQLScriptBuffer& vTo, const TkvcSQLCommand& vRow) {
                               const TFirmRow row(vRow);
                               WriteUpsert(vTo, "posVarieties",
                                           {{"VarID", PointInteger(row.Int("SelmID"))},
                                            {"VarName", PointText(row.Text("SelmName"))},
                                            {"VarCode", PointText(row.Text("SelmBarcode"))},
                                            {"VarPosition", PointInteger(row.Int("SelmID"))}},
                                           {"VarID"});
                           });
}

void dasPointExports::AppendSubMaterials(const TdasSyncer& vSyncer, TkvcSQLTransaction& vFirm,
                                         TprmSQLScriptBuffer& vScript) {
    // The inserts below match no key, so the table has to be emptied before them; otherwise a
    // second export would bring the same numbers again.
    WriteReset(vScript, "delete from \"posSubItems\";");
    // The row writer counts through a reference to this local, so the numbering runs on from row
    // to row and starts anew with each export.
    Int64 position = 0;
    vSyncer.AppendFirmRows(vFirm, vScript, "select * from \"vqposSubMaterials\"", {},
                           [&position](TprmSQLScriptBuffer& vTo, const TkvcSQLCommand& vRow) {
                               const TFirmRow row(vRow);
                               // The number is raised before it is written, so the first row gets
                               // 1. A master or element of 0 becomes null, not a reference to an
                               // id 0.
                               WriteInsert(vTo, "posSubItems",
                                           {{"MtsiID", PointInteger(++position)},
                                            {"MtsiMaster", PointRef(row.Int("SsmatMaster"))},
                                            {"MtsiMaterial", PointRef(row.Int("SsmatElement"))},
                                            {"MtsiValue", row.Money("SsmatQnt")}});
                           });
}

void dasPointExports::AppendAccDescriptors(const TdasSyncer& vSyncer, TkvcSQLTransaction& vFirm,
                                           TprmSQLScriptBuffer& vScript, Integer vDescriptors, Integer vAccounts,
                                           bool vValuesOnlyWithDescriptors) {
    // Filled by the first query through its last argument; the test between the two queries relies
    // on it.
    size_t descriptors = 0;
    vSyncer.AppendFirmRows(
        vFirm, vScript,
        "select \"DscID\", \"DscName\" from \"Descriptors\" inner join \"DscGroups\" on \"DcgID\" = ?Group and "
        "\"DscID\" = any(\"DcgItems\") order by \"DscID\"",
        [vDescriptors](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Group"), vDescriptors); },
        [](TprmSQLScriptBuffer& vTo, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            const Int64 id = row.Int("DscID");
            // Descriptor 7, for example, is written with the code 'POS7'.
            WriteUpsert(vTo, "posDescriptors",
                        {{"DscID", PointInteger(id)},
                         {"DscClass", "10"},
                         {"DscName", PointText(row.Text("DscName"))},
                         {"DscCode", PointText("POS" + std::to_string(id))}},
                        {"DscID"});
        },
        &descriptors);
    if (vValuesOnlyWithDescriptors && descriptors == 0) return;
    // The values of the point's accounts (elements) for those descriptors.
    vSyncer.AppendFirmRows(
        vFirm, vScript,
        "select \"DscdID\", \"DscdDescriptor\", \"DscdText\" from \"viewDscData\" inner join \"DscGroups\" on "
        "\"DcgID\" = ?Group and \"DscdDescriptor\" = any(\"DcgItems\") inner join \"ElmGroups\" on \"EmgID\" = "
        "?Accounts and \"DscdID\" = any(\"EmgItems\") where \"DscdGuid\" = 'Elements' order by \"DscdID\", "
        "\"DscdDescriptor\"",
        [vDescriptors, vAccounts](TkvcSQLCommand& vRows) {
            kvFields::WriteAsInteger(vRows.Param("Group"), vDescriptors);
            kvFields::WriteAsInteger(vRows.Param("Accounts"), vAccounts);
        },
        [](TprmSQLScriptBuffer& vTo, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            // Account and descriptor together are the key: an account keeps one value for each
            // descriptor, and a later export overwrites it.
            WriteUpsert(vTo, "posAccDescriptors",
                        {{"AdscAccount", PointInteger(row.Int("DscdID"))},
                         {"AdscDescriptor", PointInteger(row.Int("DscdDescriptor"))},
                         {"AdscValue", PointText(row.Text("DscdText"))}},
                        {"AdscAccount", "AdscDescriptor"});
        });
}

std::string dasPointExports::CodeFilteredSQL(const std::string& vSelect, const std::string& vCodeColumn,
                                             const std::string& vOrder, const std::string& vCode) {
    // With the column C, the order O and the code "A1" the text ends in " where C = ?Code order by
    // O"; the code itself never enters the text. With an empty code the statement has no
    // parameter.
    return vSelect + (vCode.empty() ? "" : " where " + vCodeColumn + " = ?Code") + " order by " + vOrder;
}

std::function<void(TkvcSQLCommand&)> dasPointExports::BindCode(const std::string& vCode) {
    // The code is captured by value, because the function is called after this one has returned.
    // It tests for empty just as CodeFilteredSQL does, since the parameter then does not exist.
    return [vCode](TkvcSQLCommand& vRows) {
        if (!vCode.empty()) kvFields::WriteAsString(vRows.Param("Code"), vCode);
    };
}

dasPointExports::TLogTick::TLogTick(std::string vTitle) : FTitle(std::move(vTitle)) {
    prmClasses::LogBeginTick();
}

// Being a destructor, this also closes the tick when the step leaves by an exception, so begin and
// end stay paired.
dasPointExports::TLogTick::~TLogTick() {
    (void)prmClasses::LogEndTick(FTitle);
}
