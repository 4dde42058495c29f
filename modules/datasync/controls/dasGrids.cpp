/*
 * Builds, fills and saves the data-sync grids against the card's database rows. Set-up runs first:
 * it names the table and creates the columns, whose pointers are null until then, and the titles
 * are translated once the columns exist. A master-row read binds the id to one query and passes
 * the result through dasgEachRow, which makes each row active before its cells are set, because
 * the cell setters work on the active row. Saves walk the rows again, leave out empty ones and
 * insert the rest. The switching grids chain a save and a read through SwitchTo, while the check
 * lists only load the choices to tick.
 */
#include "modules/datasync/controls/dasGrids.h"

#include "modules/datasync/records/dasElements.h"

#include "modules/accounting/controls/vqaGrids.h"
#include "modules/stock/agent/stcClassesBuffers.h"
#include "modules/stock/grids/stcGrids.h"
#include "modules/stock/grids/stcGridsBarcodes.h"
#include "modules/stock/grids/stcGridsCols.h"

#include "core/screens/vqeDscDataGrid.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/graphics/prmControls.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <set>

namespace {

std::string dasgText(TkvcSQLCommand& vCmd, const char* vField) {
    return kvFields::ReadAsString(vCmd.Field(vField));
}

// Reads plain integers too, such as colours and positions. Callers rely on a null from a left join
// coming back as 0, which is how a missing settings row is recognised.
Integer dasgID(TkvcSQLCommand& vCmd, const char* vField) {
    return kvFields::ReadAsInteger(vCmd.Field(vField));
}

// Each fetched row as the grid's next row, made active.
void dasgEachRow(TprmCustomGrid& vGrid, TkvcSQLCommand& vCmd, const std::function<void(Integer)>& vFill) {
    // The index counts fetched rows from 0 and is handed to vFill before it grows, so three
    // records fill rows 0, 1 and 2. A query without records leaves the loop at once and vFill is
    // not called.
    Integer row = 0;
    for (bool more = vCmd.Execute(true); more && !vCmd.Done(); more = vCmd.Next()) {
        (void)vGrid.Columns()->GetForceRows(row);
        // The row must be active before vFill runs: the fill functions set cells through the
        // columns without giving a row index, so otherwise each record would land on whatever row
        // was active before.
        vGrid.SetActiveRow(row);
        vFill(row++);
    }
}

// An amount cell: empty text writes null.
void dasgWriteAmount(TkvcParam* vParam, TprmCustomColumn& vColumn) {
    // The test is on the text and not on the amount, so an empty cell and a typed 0 stay
    // different: the first is stored as null, the second as 0.
    if (vColumn.AsString().empty())
        vParam->SetIsNull(true);
    else
        kvFields::WriteAsCurrency(vParam, vColumn.AsCurrency());
}

// An amount read into its cell only when it is not null.
void dasgReadAmount(TprmCustomColumn& vColumn, TkvcSQLCommand& vCmd, const char* vField) {
    // The counterpart of dasgWriteAmount: a null leaves the cell untouched and empty, so it is
    // written back as null on the next save instead of turning into 0.
    if (!kvFields::ReadIsNull(vCmd.Field(vField))) vColumn.SetAsCurrency(kvFields::ReadAsCurrency(vCmd.Field(vField)));
}

// The password as the firm keeps it (enciphered) in the clear; a value
// that is not of the cipher's form shows empty.
std::string dasgDecipher(const std::string& vStored) {
    // dasgEncipher stores an empty password as empty text, so there is nothing to decrypt here and
    // the cipher is not called.
    if (vStored.empty()) return {};
    try {
        return prmClasses::prmTextDecrypt(vStored, prmClasses::TextCipherKey());
    } catch (const std::exception&) {
        // One unreadable value must not stop the whole grid from being read, so the exception ends
        // here and the other rows still load.
        return {};
    }
}

// The inverse of dasgDecipher, with the same key. Empty stays empty, so that "no password" can be
// recognised in the table without deciphering.
std::string dasgEncipher(const std::string& vClear) {
    return vClear.empty() ? std::string() : prmClasses::prmTextEncrypt(vClear, prmClasses::TextCipherKey());
}

} // namespace

namespace dasGrids {

// The present title is the look-up key: a column titled BtsSerial asks for "Syncplug->BtsSerial".
// Call it after all columns are created, since later ones would keep their raw titles, and once
// only, since a second call would look up the translated text.
void TranslateTitles(TprmCustomGrid& vGrid) {
    for (Integer i = 0; i < vGrid.Columns()->Count(); ++i)
        if (TprmCustomColumn* column = vGrid.GetColumn(i); column != nullptr && !column->Title().empty()) {
            const std::string title = prmLangs::_("Syncplug->" + column->Title());
            if (!title.empty()) column->SetTitle(title);
        }
}

// Measures the titles as they stand in the grid's own font, so it has to follow TranslateTitles. A
// title 90 pixels wide wants 90 + 16 = 106: a column of 80 grows to 106, while one of 280 keeps
// its width, as columns are widened here and not narrowed.
void KeepTitlesWhole(TprmCustomGrid& vGrid) {
    // The title's text and the cell margins and sort mark beside it.
    constexpr Integer cTitleMargins = 16;
    vGrid.SetFullWidth(false);
    for (Integer i = 0; i < vGrid.Columns()->Count(); ++i) {
        TprmCustomColumn* column = vGrid.GetColumn(i);
        if (column == nullptr || column->Title().empty()) continue;
        const Integer wanted = prmControls::GetTextExtent(column->Title(), vGrid.Font()).cx + cTitleMargins;
        if (column->Width() < wanted) column->SetWidth(wanted);
    }
}

} // namespace dasGrids

// ---------------------------------------------------------------- columns

TTextFlags TdasSerialsCol::DoGetTextFlags() {
    return {txtLeft, txtMiddle, txtSingleLine, txtClips, txtNumericsLatin};
}

std::unique_ptr<TprmCustomEdit> TdasBarcodeCol::CreateDataEdit() {
    return std::make_unique<TDasBarcodesEdit>();
}

// ---------------------------------------------------------------- serials

TdasSerialsGrid::TdasSerialsGrid() {
    SetSkinStyle(sknNone);
    SetMoveVertical(true);
}

// The base's set-up comes first, then the table and its master field, then the column. SerialsCol
// is valid from here on, and the counting, reading, writing and checking below all use it without
// a null test.
void TdasSerialsGrid::DoInitDBInfo() {
    TdasDBGrid::DoInitDBInfo();
    SetTableName("BtmSerials");
    SetIDFld("BtsMaster");
    SerialsCol = CreateDBColumn<TdasSerialsCol>("BtmSerials", "BtsSerial", 140);
    dasGrids::TranslateTitles(*this);
}

// Looks at the cells as they are now, saved or not. Repeated serials count each time: rows "A1",
// "" and "a1" give 2.
Integer TdasSerialsGrid::SerialsCount() {
    Integer count = 0;
    for (Integer row = 0; row < RowCount(); ++row)
        if (!SerialsCol->GetText(row).empty()) ++count;
    return count;
}

// The sort by number and index within the master gives the rows back in their stored order. Only
// the text is loaded; a serial's place is its row in the grid.
void TdasSerialsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>&) {
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(TSQLText::Trusted("select \"BtsSerial\" from \"BtmSerials\" where \"BtsMaster\" = ?ID order by "
                                        "\"BtsMaster\", \"BtsNumber\", \"BtsIndex\""),
                      "read");
    kvFields::WriteAsForeign(command->Param("ID"), vID);
    dasgEachRow(*this, *command, [&](Integer) { SerialsCol->SetAsString(dasgText(*command, "BtsSerial")); });
}

// Gathers the serials in grid order in a buffer and hands them over in one go, so this grid
// prepares no insert of its own. Empty rows are skipped and leave no gap among the registered
// serials.
void TdasSerialsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>&) {
    TBtmSerialsBuffer buffer;
    for (Integer row = 0; row < RowCount(); ++row) {
        const std::string serial = SerialsCol->GetText(row);
        if (!serial.empty()) buffer.RegisterSerial(0, serial, 0);
    }
    // The transaction is fetched once and tested, and without one the gathered serials are dropped
    // and nothing is written.
    if (TkvcSQLTransaction* transaction = Transaction()) buffer.WriteData(*transaction, vID);
}

// Compares each serial with those in the rows above it, in lower case. For "ab1", "AB1" and "ab1"
// the first is accepted and the other two each add an error, so the user sees every repetition.
// The message shows the serial as it was typed.
void TdasSerialsGrid::DoInitPostValidators() {
    TdasDBGrid::DoInitPostValidators();
    std::set<std::string> seen;
    for (Integer row = 0; row < RowCount(); ++row) {
        const std::string serial = SerialsCol->GetText(row);
        if (serial.empty()) continue;
        // insert reports false in second when the lowered serial is already in the set, so one
        // call both checks and remembers.
        if (!seen.insert(rtl::LowerCase(serial)).second)
            TprmValidateItem::Create(true, prmLangs::_("سيريال مكرر ") + serial, vkError, this);
    }
}

// ---------------------------------------------------------------- switching grids

void TdasSwitchGrid::SwitchTo(Integer& vCurrent, Integer vID) {
    // vCurrent is a reference to the descendant's own id field, so the assignment below changes
    // what its getter returns. Setting the same id again neither saves nor reads, which keeps
    // edits in progress on the screen.
    if (vID == vCurrent) return;
    // The save must come before the id moves, because the rows shown still belong to the old id.
    // Going from 5 to 8 writes under 5, sets 8 and then reads 8. If the write throws, the lines
    // below do not run and the grid stays on 5 with its rows. Coming from 0 there is no owner to
    // save for.
    if (vCurrent != 0) WriteGrid(vCurrent, prmClasses::MakeParams());
    vCurrent = vID;
    if (vID != 0) ReadGrid(vID, prmClasses::MakeParams());
    // Id 0 means nothing is chosen, so there is no master that typed rows could be saved under.
    // Going from 8 to 0 saves 8, reads nothing and locks the grid.
    SetReadOnly(vCurrent == 0);
}

// ---- sub-materials

void TtrvSubMaterialsGrid::DoInitDBInfo() {
    TdasSwitchGrid::DoInitDBInfo();
    SetTableName("TrvSubMaterials");
    SetIDFld("SsmatMaster");
    FBarcodeCol = CreateDBColumn<TdasBarcodeCol>("TrvSubMaterials", "SsmatElement", 180);
    FQntCol = CreateDBColumn<TprmDBQntColumn>("TrvSubMaterials", "SsmatQnt", 80);
    dasGrids::TranslateTitles(*this);
}

// Both joins are left joins, so a component is still listed when its barcode or its material is
// not found; it then keeps its id and quantity and only lacks its label.
void TtrvSubMaterialsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>&) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted(
            "select \"SsmatElement\", \"DbarBarcode\", \"ElmName\", \"SsmatQnt\" from \"TrvSubMaterials\" "
            "left join \"DasBarcodes\" on \"DbarID\" = \"SsmatElement\" left join \"Elements\" on "
            "\"ElmID\" = \"DbarElement\" where \"SsmatMaster\" = ?ID order by \"SsmatNumber\""),
        "read");
    kvFields::WriteAsForeign(command->Param("ID"), vID);
    dasgEachRow(*this, *command, [&](Integer) {
        // The cell carries two things: the barcode id, which DoWriteGrid stores again, and the
        // merged barcode and name, which are for display only.
        FBarcodeCol->SetDataInfo(
            dasgID(*command, "SsmatElement"),
            prmStrings::MergeCode(dasgText(*command, "DbarBarcode"), dasgText(*command, "ElmName")));
        FQntCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("SsmatQnt")));
    });
}

// Inserts one record per filled row and leaves removing the earlier records to the save cycle
// around it. The insert is prepared once and run again with new parameter values for each row.
void TtrvSubMaterialsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>&) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert("TrvSubMaterials", {"SsmatMaster", "SsmatNumber", "SsmatElement", "SsmatQnt"}), "write");
    command->Prepare();
    // Counts written rows rather than grid rows: with rows 0, 1 and 2 where row 1 is empty, the
    // numbers stored are 0 and 1. The read sorts by this number, so the order on screen survives a
    // save.
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        // ActiveRowIsEmpty and the column getters below all look at the active row, so this comes
        // before them.
        SetActiveRow(row);
        if (ActiveRowIsEmpty()) continue;
        kvFields::WriteAsForeign(command->Param("SsmatMaster"), vID);
        kvFields::WriteAsInteger(command->Param("SsmatNumber"), number++);
        kvFields::WriteAsForeign(command->Param("SsmatElement"), FBarcodeCol->AsData64());
        kvFields::WriteAsCurrency(command->Param("SsmatQnt"), FQntCol->AsCurrency());
        (void)command->Execute(false);
    }
}

// ---- list items' colours

void TtrvGroupsColorsGrid::DoInitDBInfo() {
    // No id field is set here: the colour table is keyed by the list item, and the descriptor is
    // reached only through DscLists. That is why DeleteItems is overridden.
    TdasSwitchGrid::DoInitDBInfo();
    SetTableName("TrvGroupsColors");
    DscListCol = CreateDBColumn<TvqeDscListCol>("TrvGroupsColors", "ShgcID", 180);
    // The rows are given by the descriptor's list, so the user edits the colours but not which
    // item a row stands for.
    DscListCol->SetReadOnly(true);
    BackColorCol = CreateDBColumn<TprmDBColorColumn>("TrvGroupsColors", "ShgcBackColor", 80);
    FontColorCol = CreateDBColumn<TprmDBColorColumn>("TrvGroupsColors", "ShgcFontColor", 80);
    dasGrids::TranslateTitles(*this);
}

// Starts from the descriptor's list items and adds colours where there are some, so that an item
// never coloured still gets a row to fill in.
void TtrvGroupsColorsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>&) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("select \"DclID\", \"DclName\", \"ShgcID\", \"ShgcBackColor\", \"ShgcFontColor\" from "
                          "\"DscLists\" left join \"TrvGroupsColors\" on \"ShgcID\" = \"DclID\" where "
                          "\"DclDescriptor\" = ?ID order by \"DclNumber\", \"DclID\""),
        "read");
    kvFields::WriteAsForeign(command->Param("ID"), vID);
    dasgEachRow(*this, *command, [&](Integer) {
        DscListCol->SetDataInfo(dasgID(*command, "DclID"), dasgText(*command, "DclName"));
        // This leaves the fill function for one row, not the loop. The test is on the joined key
        // and not on the colours, so a stored colour of 0 is still shown as a colour, while an
        // item without a record keeps empty cells.
        if (dasgID(*command, "ShgcID") == 0) return;
        BackColorCol->SetAsInteger(dasgID(*command, "ShgcBackColor"));
        FontColorCol->SetAsInteger(dasgID(*command, "ShgcFontColor"));
    });
}

// Removes the colours of whatever items the descriptor has at this moment, leaving other
// descriptors' items alone. It has to run before DoWriteGrid, which inserts the same keys again.
void TtrvGroupsColorsGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>&) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("delete from \"TrvGroupsColors\" where \"ShgcID\" in (select \"DclID\" from \"DscLists\" "
                          "where \"DclDescriptor\" = ?ID)"),
        "delete the rows of");
    kvFields::WriteAsForeign(command->Param("ID"), vID);
    (void)command->Execute(false);
}

// The master id is not needed: each row carries its own key, the list item's id. Rows without an
// item are skipped, as they would have no key to be read back by.
void TtrvGroupsColorsGrid::DoWriteGrid(Int64, const std::shared_ptr<IMiscParams>&) {
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(prmSQL::ForInsert("TrvGroupsColors", {"ShgcID", "ShgcBackColor", "ShgcFontColor"}), "write");
    command->Prepare();
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (ActiveRowIsEmpty() || DscListCol->AsData64() == 0) continue;
        kvFields::WriteAsForeign(command->Param("ShgcID"), DscListCol->AsData64());
        kvFields::WriteAsInteger(command->Param("ShgcBackColor"), BackColorCol->AsInteger());
        kvFields::WriteAsInteger(command->Param("ShgcFontColor"), FontColorCol->AsInteger());
        (void)command->Execute(false);
    }
}

// ---- cashiers of an element group

namespace {

// The accounts of element group ?ID with their settings row of vTable.
TSQLText dasgGroupAccounts(const char* vFields, const char* vTable, const char* vKey) {
    // EmgItems is an array, and any() tests membership, so an id listed twice still gives one row.
    // With items {4,9} and settings only for 4, both accounts come back and the values of 9 are
    // null. A group without accounts yields one joined row of nulls, which the "is not null"
    // condition drops. vFields must begin with a comma, and the table and field names become part
    // of the SQL text; only the group id is a parameter.
    return TSQLText::Trusted(
        std::string("select \"ElmID\", \"ElmName\"") + vFields +
        " from \"ElmGroups\" left join \"Accounts\" on \"ElmID\" = any(\"EmgItems\") left join \"" + vTable +
        "\" on \"" + vKey + "\" = \"ElmID\" where \"EmgID\" = ?ID and \"ElmID\" is not null order by \"ElmID\"");
}

// The settings rows of vTable of the accounts of element group ?ID.
TSQLText dasgDeleteGroupRows(const char* vTable, const char* vKey) {
    // The coalesce does two things. A missing group or a null list becomes an empty array, which
    // matches no row. It also makes the argument of any() an array value; a bare subquery there
    // would be compared row by row, an integer against a whole array.
    return TSQLText::Trusted(std::string("delete from \"") + vTable + "\" where \"" + vKey +
                             "\" = any(coalesce((select \"EmgItems\" from \"ElmGroups\" where \"EmgID\" = ?ID), "
                             "'{}'::integer[]))");
}

} // namespace

TtrvGroupAccountsGrid::TtrvGroupAccountsGrid(std::string vTable, std::string vKey, std::vector<std::string> vFields)
    : FTable(std::move(vTable)), FKey(std::move(vKey)), FFields(std::move(vFields)) {}

// CreateValueColumns belongs to the descendant, so it is called here and not in the constructor,
// where the descendant's override would not yet be in effect. The account column is made first,
// and the titles are translated after the value columns exist.
void TtrvGroupAccountsGrid::DoInitDBInfo() {
    TdasSwitchGrid::DoInitDBInfo();
    SetTableName(FTable);
    AccountCol = CreateDBColumn<TprmDBDataColumn>(FTable, FKey, 180);
    AccountCol->SetReadOnly(true);
    CreateValueColumns();
    dasGrids::TranslateTitles(*this);
}

void TtrvGroupAccountsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>&) {
    std::string fields;
    // Each name brings its own leading comma, as dasgGroupAccounts expects: ShacDiscount becomes ,
    // "ShacDiscount" after the name column. ReadValues can ask only for fields listed here,
    // besides the account's id and name.
    for (const std::string& field : FFields)
        fields += ", \"" + field + "\"";
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(dasgGroupAccounts(fields.c_str(), FTable.c_str(), FKey.c_str()), "read");
    kvFields::WriteAsForeign(command->Param("ID"), vID);
    dasgEachRow(*this, *command, [&](Integer) {
        // The id comes from the account and not from the settings row, so an account without
        // settings still has a key and can be saved with its first values.
        AccountCol->SetDataInfo(dasgID(*command, "ElmID"), dasgText(*command, "ElmName"));
        ReadValues(*command);
    });
}

// Works on the group's accounts as stored at the moment of the call. The table is keyed by
// account, not by group, so an account that is in two groups has one shared settings row, which
// either group's save replaces.
void TtrvGroupAccountsGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>&) {
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(dasgDeleteGroupRows(FTable.c_str(), FKey.c_str()), "delete");
    kvFields::WriteAsForeign(command->Param("ID"), vID);
    (void)command->Execute(false);
}

void TtrvGroupAccountsGrid::DoWriteGrid(Int64, const std::shared_ptr<IMiscParams>&) {
    // The key goes first and the value fields follow in the constructor's order. Parameters are
    // then found by name, so WriteValues may fill them in another order.
    std::vector<TSQLName> fields{TSQLName(FKey)};
    for (const std::string& field : FFields)
        fields.emplace_back(field);
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(prmSQL::ForInsert(FTable, fields), "write");
    command->Prepare();
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (ActiveRowIsEmpty() || AccountCol->AsData64() == 0) continue;
        kvFields::WriteAsForeign(command->Param(FKey), AccountCol->AsData64());
        // The same command serves every row, so a descendant has to set each of its value
        // parameters here, including those of empty cells; otherwise a value could carry over from
        // the row before.
        WriteValues(*command);
        (void)command->Execute(false);
    }
}

// ---- cashiers of an element group

TtrvUsersGrid::TtrvUsersGrid()
    : TtrvGroupAccountsGrid("TrvUsers", "ShusID",
                            {"ShusPosition", "ShusPassword", "ShusIsAdmin", "ShusIsModerator", "ShusIsAllowReject",
                             "ShusIsAllowDiscount", "ShusLimitDiscount"}) {}

// The fields here, in ReadValues and in WriteValues have to match the list given to the
// constructor: a new setting needs all four places.
void TtrvUsersGrid::CreateValueColumns() {
    PositionCol = CreateDBColumn<TprmDBIntegerColumn>("TrvUsers", "ShusPosition", 80);
    PasswordCol = CreateDBColumn<TprmDBStringColumn>("TrvUsers", "ShusPassword", 80);
    PasswordCol->SetIsPassword(true);
    IsAdminCol = CreateDBColumn<TprmDBBooleanColumn>("TrvUsers", "ShusIsAdmin", 80);
    IsModeratorCol = CreateDBColumn<TprmDBBooleanColumn>("TrvUsers", "ShusIsModerator", 80);
    IsAllowRejectCol = CreateDBColumn<TprmDBBooleanColumn>("TrvUsers", "ShusIsAllowReject", 80);
    IsAllowDiscountCol = CreateDBColumn<TprmDBBooleanColumn>("TrvUsers", "ShusIsAllowDiscount", 80);
    // A text column although it holds an amount: "no limit" is an empty text, which
    // dasgWriteAmount tells from a limit of 0.
    LimitDiscountCol = CreateDBColumn<TprmDBStringColumn>("TrvUsers", "ShusLimitDiscount", 80);
}

void TtrvUsersGrid::ReadValues(TkvcSQLCommand& vRow) {
    PositionCol->SetAsInteger(dasgID(vRow, "ShusPosition"));
    // The cell holds the clear password while the grid is open; masking only affects how it is
    // drawn. WriteValues enciphers it again before it reaches the table.
    PasswordCol->SetAsString(dasgDecipher(dasgText(vRow, "ShusPassword")));
    IsAdminCol->SetAsBoolean(kvFields::ReadAsBoolean(vRow.Field("ShusIsAdmin")));
    IsModeratorCol->SetAsBoolean(kvFields::ReadAsBoolean(vRow.Field("ShusIsModerator")));
    IsAllowRejectCol->SetAsBoolean(kvFields::ReadAsBoolean(vRow.Field("ShusIsAllowReject")));
    IsAllowDiscountCol->SetAsBoolean(kvFields::ReadAsBoolean(vRow.Field("ShusIsAllowDiscount")));
    dasgReadAmount(*LimitDiscountCol, vRow, "ShusLimitDiscount");
}

// Runs for the active row and fills every value parameter, empty cells included. The password
// passes through the cipher, and an empty limit becomes null.
void TtrvUsersGrid::WriteValues(TkvcSQLCommand& vCommand) {
    kvFields::WriteAsInteger(vCommand.Param("ShusPosition"), PositionCol->AsInteger());
    kvFields::WriteAsString(vCommand.Param("ShusPassword"), dasgEncipher(PasswordCol->AsString()));
    kvFields::WriteAsBoolean(vCommand.Param("ShusIsAdmin"), IsAdminCol->AsBoolean());
    kvFields::WriteAsBoolean(vCommand.Param("ShusIsModerator"), IsModeratorCol->AsBoolean());
    kvFields::WriteAsBoolean(vCommand.Param("ShusIsAllowReject"), IsAllowRejectCol->AsBoolean());
    kvFields::WriteAsBoolean(vCommand.Param("ShusIsAllowDiscount"), IsAllowDiscountCol->AsBoolean());
    dasgWriteAmount(vCommand.Param("ShusLimitDiscount"), *LimitDiscountCol);
}

// ---- accounts' discounts of an element group

TtrvAccountsGrid::TtrvAccountsGrid() : TtrvGroupAccountsGrid("TrvAccounts", "ShacID", {"ShacDiscount"}) {}

void TtrvAccountsGrid::CreateValueColumns() {
    DiscountCol = CreateDBColumn<TprmDBStringColumn>("TrvAccounts", "ShacDiscount", 80);
}

// An account without a settings row has a null discount here, so its cell stays empty, which
// differs from a discount of 0.
void TtrvAccountsGrid::ReadValues(TkvcSQLCommand& vRow) {
    dasgReadAmount(*DiscountCol, vRow, "ShacDiscount");
}

void TtrvAccountsGrid::WriteValues(TkvcSQLCommand& vCommand) {
    dasgWriteAmount(vCommand.Param("ShacDiscount"), *DiscountCol);
}

// ---------------------------------------------------------------- Casio payments

TcasPaymentsGrid::TcasPaymentsGrid() {
    SetSkinStyle(sknNone);
}

void TcasPaymentsGrid::DoInitDBInfo() {
    TdasDBGrid::DoInitDBInfo();
    SetTableName("CspPayments");
    SetIDFld("CppyMaster");
    FCodeCol = CreateDBColumn<TprmDBStringColumn>("CspPayments", "CppyCode", 80);
    FMunimentsCol = CreateDBColumn<TvqaPayMunimentsCol>("CspPayments", "CppyMuniment", 240);
    dasGrids::TranslateTitles(*this);
}

// The left join keeps a code whose payment kind is not found: the row shows its code and keeps the
// id, without a name.
void TcasPaymentsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>&) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("select \"CppyCode\", \"CppyMuniment\", \"MunName\" from \"CspPayments\" left join "
                          "\"Muniments\" on \"MunID\" = \"CppyMuniment\" where \"CppyMaster\" = ?ID order by "
                          "\"CppyNumber\""),
        "read");
    kvFields::WriteAsForeign(command->Param("ID"), vID);
    dasgEachRow(*this, *command, [&](Integer) {
        FCodeCol->SetAsString(dasgText(*command, "CppyCode"));
        FMunimentsCol->SetDataInfo(dasgID(*command, "CppyMuniment"), dasgText(*command, "MunName"));
    });
}

void TcasPaymentsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>&) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert("CspPayments", {"CppyMaster", "CppyNumber", "CppyCode", "CppyMuniment"}), "write");
    command->Prepare();
    // Numbers only the rows that are written, from 0 without gaps, and the read sorts by it, so
    // the codes keep their order on screen.
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (ActiveRowIsEmpty()) continue;
        kvFields::WriteAsForeign(command->Param("CppyMaster"), vID);
        kvFields::WriteAsInteger(command->Param("CppyNumber"), number++);
        kvFields::WriteAsString(command->Param("CppyCode"), FCodeCol->AsString());
        kvFields::WriteAsForeign(command->Param("CppyMuniment"), FMunimentsCol->AsData64());
        (void)command->Execute(false);
    }
}

// ---------------------------------------------------------------- imported bill lines

TVqposBilItemsGrid::TVqposBilItemsGrid() {
    // The grid only displays: it is locked here and the class adds no write of its own.
    SetSolid(true);
    SetReadOnly(true);
}

void TVqposBilItemsGrid::DoInitDBInfo() {
    TdasDBGrid::DoInitDBInfo();
    constexpr const char* table = "CpblItems";
    SetTableName(table);
    SetIDFld("CbltmMaster");
    BarcodeCol = CreateDBColumn<TMatBarcodesCol>(table, "CbltmBarcode", 80);
    BtmElementCol = CreateDBColumn<TBtmElementCol>(table, "CbltmElement", 280);
    UnityCol = CreateDBColumn<TUnityCol>(table, "CbltmUnity", 100);
    CategoryCol = CreateDBColumn<TCategoriesCol>(table, "CbltmCategory", 100);
    VarietyCol = CreateDBColumn<TVarietiesCol>(table, "CbltmVariety", 100);
    QntCol = CreateDBColumn<TprmDBQntColumn>(table, "CbltmQnt", 80);
    UntSizeCol = CreateDBColumn<TprmDBDoubleColumn>(table, "CbltmSize", 80);
    // Size is not read under this name: the read fills it with quantity times unit size. The
    // pre-total and pre-tax columns are worked out in the same way.
    SizeCol = CreateDBColumn<TprmDBDoubleColumn>(table, "Size", 80);
    PriceCol = CreateDBColumn<TMatPricesCol>(table, "CbltmPrice", 80);
    PreTotalCol = CreateDBColumn<TMatPricesCol>(table, "CbltmPreTotal", 80);
    DiscountRateCol = CreateDBColumn<TprmDBDoubleColumn>(table, "CbltmDiscountRate", 80);
    DiscountCol = CreateDBColumn<TprmDBDoubleColumn>(table, "CbltmDiscount", 80);
    PreTaxCol = CreateDBColumn<TprmDBDoubleColumn>(table, "CbltmPreTax", 80);
    TaxRateCol = CreateDBColumn<TprmDBCurrencyColumn>(table, "CbltmTaxRate", 80);
    TaxCol = CreateDBColumn<TprmDBCurrencyColumn>(table, "CbltmTax", 80);
    TotalCol = CreateDBColumn<TprmDBCurrencyColumn>(table, "CbltmTotal", 80);
    NoteCol = CreateDBColumn<TprmDBStringColumn>(table, "CbltmNote", 120);
    SetColsAbsolute({UntSizeCol, SizeCol, DiscountRateCol, DiscountCol, PreTaxCol, TaxRateCol, TaxCol, TotalCol});
    dasGrids::TranslateTitles(*this);
    // Comes last because it measures the final, translated titles of the columns.
    dasGrids::KeepTitlesWhole(*this);
}

// All look-ups are left joins, so a line stays visible when its material, unit, category or
// variety is unknown. Two of the tables share the column name ElmName and two share SelmName,
// hence the separate aliases: fields are fetched by name.
void TVqposBilItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>&) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted(
            "select i.*, aa.\"ElmName\" as \"ElmName\", aa.\"ElmCode\" as \"ElmCode\", uu.\"SelmName\" as \"UntName\", "
            "cc.\"ElmName\" as \"CatName\", vv.\"SelmName\" as \"VarName\" from \"CpblItems\" i left join "
            "\"viewMatElements\" aa on aa.\"ElmID\" = i.\"CbltmElement\" left join \"Units\" uu on uu.\"SelmID\" = "
            "i.\"CbltmUnity\" left join \"Varieties\" vv on vv.\"SelmID\" = i.\"CbltmVariety\" left join "
            "\"Categories\" cc on cc.\"ElmID\" = i.\"CbltmCategory\" where i.\"CbltmMaster\" = ?ID order by "
            "i.\"CbltmMaster\", i.\"CbltmNumber\""),
        "read");
    kvFields::WriteAsForeign(command->Param("ID"), vID);
    // Reads from the record the command stands on at the time of the call, so it is meant for use
    // inside the fill function below.
    const auto amount = [&](const char* vField) { return kvFields::ReadAsCurrency(command->Field(vField)); };
    // Drops the sign only. A return's negative quantity, discount, tax and total then look like
    // those of a sale.
    const auto magnitude = [](Currency vValue) { return vValue < Currency() ? -vValue : vValue; };
    dasgEachRow(*this, *command, [&](Integer) {
        BarcodeCol->SetAsString(dasgText(*command, "CbltmBarcode"));
        BtmElementCol->SetDataInfo(dasgID(*command, "CbltmElement"),
                                   prmStrings::MergeCode(dasgText(*command, "ElmCode"), dasgText(*command, "ElmName")));
        UnityCol->SetDataInfo(dasgID(*command, "CbltmUnity"), dasgText(*command, "UntName"));
        CategoryCol->SetDataInfo(dasgID(*command, "CbltmCategory"), dasgText(*command, "CatName"));
        VarietyCol->SetDataInfo(dasgID(*command, "CbltmVariety"), dasgText(*command, "VarName"));
        // The sign is dropped before the products are formed, so the derived amounts come out
        // consistent. For a stored quantity of -3, unit size 2, price 10 and discount -5, the row
        // shows quantity 3, size 6, pre-total 30, discount 5 and pre-tax 25. With the raw signs,
        // the pre-tax would be -30 + 5 = -25.
        const Currency qnt = magnitude(amount("CbltmQnt"));
        const Currency unitSize = amount("CbltmSize");
        const Currency price = amount("CbltmPrice");
        const Currency discount = magnitude(amount("CbltmDiscount"));
        QntCol->SetAsCurrency(qnt);
        UntSizeCol->SetAsCurrency(unitSize);
        SizeCol->SetAsCurrency(qnt * unitSize);
        PriceCol->SetAsCurrency(price);
        // Rates, like the price and unit size, are shown with the sign they are stored with.
        DiscountRateCol->SetAsCurrency(amount("CbltmDiscountRate"));
        DiscountCol->SetAsCurrency(discount);
        TaxRateCol->SetAsCurrency(amount("CbltmTaxRate"));
        TaxCol->SetAsCurrency(magnitude(amount("CbltmTax")));
        PreTotalCol->SetAsCurrency(qnt * price);
        PreTaxCol->SetAsCurrency(qnt * price - discount);
        // Taken from the record and not added up from pre-tax and tax, so it shows the bill's own
        // figure even where rounding makes the sum differ.
        TotalCol->SetAsCurrency(magnitude(amount("CbltmTotal")));
        NoteCol->SetAsString(dasgText(*command, "CbltmNote"));
    });
}

// ---------------------------------------------------------------- check lists

namespace {

// One unchecked row per row of vTable, in ascending id, read now.
void dasgAddTableRows(TvqeArrayDBGrid& vGrid, const char* vTable, const char* vID, const char* vCode,
                      const char* vName) {
    // Without a transaction the list is left as the base set it up, with no choices added.
    TkvcSQLTransaction* transaction = vGrid.Transaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand(std::string("select \"") + vID + "\", \"" + vCode + "\", \"" + vName + "\" from \"" +
                                   vTable + "\" order by \"" + vID + "\"");
    // Ids are read as 64-bit values. The table is read each time this is called, so rows added
    // since the last read appear as choices.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        vGrid.AddItem(kvFields::ReadAsInt64(command->Field(vID)), kvFields::ReadAsString(command->Field(vCode)),
                      kvFields::ReadAsString(command->Field(vName)));
}

} // namespace

void TdasCpngGrid::DoInitDBInfo() {
    TvqeArrayDBGrid::DoInitDBInfo();
    SetDataField("CpngItems");
    dasGrids::TranslateTitles(*this);
}

// The base prepares the grid's data first and the choices are appended after it; in the other
// order they would be added before that preparation.
void TdasCpngGrid::DoInitGridData() {
    TvqeArrayDBGrid::DoInitGridData();
    dasgAddTableRows(*this, "VqposPayMuniments", "CpmnID", "CpmnCode", "CpmnName");
}

void TdasCtbgGrid::DoInitDBInfo() {
    TvqeArrayDBGrid::DoInitDBInfo();
    SetDataField("CtbgItems");
    dasGrids::TranslateTitles(*this);
}

void TdasCtbgGrid::DoInitGridData() {
    TvqeArrayDBGrid::DoInitGridData();
    dasgAddTableRows(*this, "VqposTables", "CtblID", "CtblCode", "CtblName");
}

// Defined here because the header only forward-declares TdasBarcodeKeyDic, and a unique_ptr needs
// the complete type to delete it.
TdasCustomBarcodesGrid::~TdasCustomBarcodesGrid() = default;

// Loads on first use and keeps the result for later calls. The reference is valid only until the
// next DoInitGridData, which destroys this object and builds a new one, so callers should not hold
// on to it. Without a transaction an empty dictionary is returned and kept until that reset.
TdasBarcodeKeyDic& TdasCustomBarcodesGrid::DasBarcodes() {
    if (!FDasBarcodes) {
        FDasBarcodes = std::make_unique<TdasBarcodeKeyDic>();
        if (TkvcSQLTransaction* transaction = Transaction()) FDasBarcodes->Reload(*transaction, true);
    }
    return *FDasBarcodes;
}

void TdasCustomBarcodesGrid::DoInitDBInfo() {
    // Done before the grid is set up, so that the barcodes offered later include those this update
    // brings in. It is skipped when there is no transaction.
    if (TkvcSQLTransaction* transaction = Transaction()) dasElements::UpdateDasBarcodes(*transaction);
    TvqeArrayDBGrid::DoInitDBInfo();
    dasGrids::TranslateTitles(*this);
}

void TdasCustomBarcodesGrid::DoInitGridData() {
    TvqeArrayDBGrid::DoInitGridData();
    // Read again on every read, so that a barcode made since is offered.
    FDasBarcodes.reset();
    // Has to follow the reset: the old object is gone by then, and this call makes and loads the
    // new one.
    TdasBarcodeKeyDic& barcodes = DasBarcodes();
    for (const Integer id : barcodes.Keys())
        if (const TdasBarcodeKeyItem* item = barcodes.Find(id)) {
            AddItem(id, item->ElmCode(), item->ElmName());
            // The row just added is the last one, hence RowCount() - 1. It carries the barcode's
            // id as its item id and the material's id as its number, so two barcodes of one
            // material are separate choices with the same number.
            Columns()->GetForceRows(RowCount() - 1)->SetNumber(item->Element());
        }
}

void TdasCmtgGrid::DoInitDBInfo() {
    TdasCustomBarcodesGrid::DoInitDBInfo();
    // The barcodes and their rows come from the base class; only the field that stores the ticked
    // ids differs between this grid and the modifier's.
    SetDataField("CmtgItems");
}

void TdasCmodiGrid::DoInitDBInfo() {
    TdasCustomBarcodesGrid::DoInitDBInfo();
    SetDataField("CmodiMaterials");
}

void TdasCkrsGrid::InitDBInfo() {
    TvqeJsonGrid::InitDBInfo();
    // Names the field that holds the items; the columns below describe the values inside each item
    // rather than fields of a database table of their own.
    SetFieldData("CkrsItems");
    CodeCol = CreateDBColumn<TprmDBStringColumn>("CbokResources", "Code", 80);
    ColorCol = CreateDBColumn<TprmDBColorColumn>("CbokResources", "Color", 120);
    PriceCol = CreateDBColumn<TprmDBCurrencyColumn>("CbokResources", "Price", 80);
    BreakerCol = CreateDBColumn<TprmDBBooleanColumn>("CbokResources", "Breaker", 60);
    dasGrids::TranslateTitles(*this);
}

// ---------------------------------------------------------------- an outside point's entry

TtrvBilItemsGrid::TtrvBilItemsGrid() {
    SetSolid(true);
    SetReadOnly(true);
}

// The columns are the entry's own stored figures. None is derived, so the pre-total, pre-tax and
// rates of the imported bill grid have no counterpart here.
void TtrvBilItemsGrid::DoInitDBInfo() {
    TdasDBGrid::DoInitDBInfo();
    constexpr const char* table = "ShbItems";
    SetTableName(table);
    SetIDFld("SbtmMaster");
    BarcodeCol = CreateDBColumn<TMatBarcodesCol>(table, "SbtmBarcode", 120);
    BtmElementCol = CreateDBColumn<TBtmElementCol>(table, "SbtmElement", 280);
    QntCol = CreateDBColumn<TprmDBQntColumn>(table, "SbtmQnt", 80);
    PriceCol = CreateDBColumn<TMatPricesCol>(table, "SbtmPrice", 80);
    DiscountCol = CreateDBColumn<TprmDBCurrencyColumn>(table, "SbtmDiscount", 80);
    TaxCol = CreateDBColumn<TprmDBCurrencyColumn>(table, "SbtmTax", 80);
    TotalCol = CreateDBColumn<TprmDBCurrencyColumn>(table, "SbtmTotal", 80);
    NoteCol = CreateDBColumn<TprmDBStringColumn>(table, "SbtmNote", 120);
    SetColsAbsolute({DiscountCol, TaxCol, TotalCol});
    dasGrids::TranslateTitles(*this);
    // After TranslateTitles, since the width needed depends on the translated text.
    dasGrids::KeepTitlesWhole(*this);
}

void TtrvBilItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>&) {
    // A line of a material the firm does not know shows its id as its name.
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("select i.*, coalesce(aa.\"ElmName\", i.\"SbtmElement\"::text) as \"ElmName\", "
                          "aa.\"ElmCode\" as \"ElmCode\" from \"ShbItems\" i left join \"viewMatElements\" aa on "
                          "aa.\"ElmID\" = i.\"SbtmElement\" where i.\"SbtmMaster\" = ?ID order by i.\"SbtmNumber\""),
        "read");
    kvFields::WriteAsForeign(command->Param("ID"), vID);
    const auto amount = [&](const char* vField) { return kvFields::ReadAsCurrency(command->Field(vField)); };
    // Amounts are shown with their stored sign and nothing is recalculated, unlike
    // TVqposBilItemsGrid: a quantity of -3 appears as -3. This lets the user compare the lines
    // with what the point sent.
    dasgEachRow(*this, *command, [&](Integer) {
        BarcodeCol->SetAsString(dasgText(*command, "SbtmBarcode"));
        // For an unknown material the query has put the id in place of the name, and the code is
        // null, so the line can still be identified.
        BtmElementCol->SetDataInfo(dasgID(*command, "SbtmElement"),
                                   prmStrings::MergeCode(dasgText(*command, "ElmCode"), dasgText(*command, "ElmName")));
        QntCol->SetAsCurrency(amount("SbtmQnt"));
        PriceCol->SetAsCurrency(amount("SbtmPrice"));
        DiscountCol->SetAsCurrency(amount("SbtmDiscount"));
        TaxCol->SetAsCurrency(amount("SbtmTax"));
        TotalCol->SetAsCurrency(amount("SbtmTotal"));
        NoteCol->SetAsString(dasgText(*command, "SbtmNote"));
    });
}
