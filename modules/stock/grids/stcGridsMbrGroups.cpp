// The barcode groups, users' stock options and descriptor grids
// (stcGridsMbrGroups.h).

#include "modules/stock/grids/stcGridsMbrGroups.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/grids/stcGridsBarcodes.h"
#include "modules/stock/grids/stcGridsMatUnits.h"

#include "modules/accounting/controls/vqaGrids.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace {

// The three option names are used both when DoReadGrid loads and when DoWriteGrid stores. Changing
// one would leave the values already saved under the old name unread.
constexpr const char* gmbDiscountRate = "User.DiscountRate";
constexpr const char* gmbDealer = "User.Dealer";
constexpr const char* gmbWarehouse = "User.Warehouse";

// The barcodes of a group (or of materials) with what they stand for; the
// caller adds the condition and the order.
constexpr std::string_view gmbBarcodesSQL =
    "select \"MbrElement\", \"MbrBarcode\", \"MbrUnity\", \"MbrCategory\", \"MbrVariety\", \"MbrPrice\", \"MbrNote\", "
    "ee.\"ElmName\" \"ElmName\", ee.\"ElmCode\" \"ElmCode\", uu.\"SelmName\" \"UntName\", cc.\"ElmName\" \"CatName\", "
    "vv.\"SelmName\" \"VarName\" from ";

// The name is a column alias of the select, such as "UntName" or "CatName", so an alias renamed in
// gmbBarcodesSQL must be renamed at the calls too.
std::string gmbText(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsString(vCommand.Field(vName));
}

Integer gmbID(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsInteger(vCommand.Field(vName));
}

// Id to name of the rows vSQL selects (id, name); ids may be sparse.
std::map<Integer, std::string> gmbNames(TkvcSQLTransaction& vTransaction, const char* vSQL) {
    // Being a std::map, the result is walked in ascending id order whatever order the select
    // returns, and an id that occurs twice keeps the name read last.
    std::map<Integer, std::string> names;
    prmDB::TRExecute(vTransaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(vSQL);
        // Fields are taken by position: the select must give the id first and the name second.
        while (command->Fetch())
            names[kvFields::ReadAsInteger(command->Fields()->Items(0))] =
                kvFields::ReadAsString(command->Fields()->Items(1));
    });
    return names;
}

// An id with no entry, such as a stored dealer who is no longer marked as one, gives an empty name
// instead of failing. The caller still puts the id itself in the cell.
std::string gmbNameOf(const std::map<Integer, std::string>& vNames, Integer vID) {
    const auto found = vNames.find(vID);
    return found != vNames.end() ? found->second : std::string();
}

// A rate as typed: empty (none) or a number from 0 to 100.
bool gmbValidRate(const std::string& vText, Currency& vRate) {
    const std::string text = rtl::Trim(vText);
    // Cleared first, so that an empty text leaves a rate of zero. Zero alone therefore does not
    // tell "none" from a typed 0; a caller who needs the difference must look at the text, as
    // TsuoGrid::DoWriteGrid does.
    vRate = Currency();
    if (text.empty()) return true;
    // Both bounds are included: "0" and "100" pass, "-1" and "101" fail, and so does text that is
    // not a number. vRate may hold a value out of range when the result is false.
    return rtl::TryStrToCurr(text, vRate) && vRate >= Currency() && vRate <= Currency(100);
}

// The logged-in user may change other users' options: an administrator of
// a session that may write.
bool gmbMayEditOptions(const TvqeSession& vSession) {
    // With nobody logged in the answer is no, and an administrator is refused as well while the
    // session is read-only. DoReadGrid uses the answer to lock the grid, DoWriteGrid to refuse the
    // save.
    const TUserItem* user = vSession.LoginUser();
    return user != nullptr && user->IsAdmin && !vSession.IsReadOnly();
}

TvqeSession& gmbSession(const std::string& vGrid) {
    TvqeSession* session = vqeSession();
    // Raising here lets the callers work with a reference and skip the null test. The grid's name
    // tells the user which grid could not be used.
    if (session == nullptr) throw Exception("Cannot use \"" + vGrid + "\": no session is open");
    return *session;
}

} // namespace

// ============================================================================
// TMbrGroupsGrid
// ============================================================================

TMbrGroupsGrid::TMbrGroupsGrid() {
    SetSkinStyle(sknNone);
    SetScrollBars(ssNone);
    SetMoveVertical(true);
}

void TMbrGroupsGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    // MglGroup is what ties a row to its group: DoReadGrid selects by it and DoWriteGrid stores
    // vID in it.
    SetTableName("MrgLists");
    SetIDFld("MglGroup");
    using stcGridsMatUnits::TitledColumn;
    // Of these columns only the barcode is saved. The others show data of the joined tables,
    // though they are created under "MrgLists" like the barcode, and DoReadGrid fills them by
    // hand.
    BarcodeCol = TitledColumn<TMatBarcodesCol>(*this, "MrgLists", "MbrBarcode", "الباركود", 140);
    BtmElementCol = TitledColumn<TprmDBStringColumn>(*this, "MrgLists", "MbrElement", "المادة", 240);
    UnityCol = TitledColumn<TprmDBStringColumn>(*this, "MrgLists", "MbrUnity", "الوحدة", 100);
    CategoryCol = TitledColumn<TprmDBStringColumn>(*this, "MrgLists", "MbrCategory", "الصنف", 100);
    VarietyCol = TitledColumn<TprmDBStringColumn>(*this, "MrgLists", "MbrVariety", "النوع", 100);
    PriceCol = TitledColumn<TprmDBCurrencyColumn>(*this, "MrgLists", "MbrPrice", "السعر", 80);
    PriceCol->SetIsAbsolute(true);
    // The rows are prices of separate barcodes, not amounts that add up, so the column has no
    // total.
    PriceCol->SetFooterInfo(false);
    NoteCol = TitledColumn<TprmDBStringColumn>(*this, "MrgLists", "MbrNote", "ملاحظات", 160);
    // These cells follow from the barcode and DoWriteGrid does not store them, so an edit here
    // would be lost. The casts are needed because a braced list in a range-for must have one
    // element type.
    for (TprmCustomColumn* column : {static_cast<TprmCustomColumn*>(BtmElementCol),
                                     static_cast<TprmCustomColumn*>(UnityCol), static_cast<TprmCustomColumn*>(CategoryCol),
                                     static_cast<TprmCustomColumn*>(VarietyCol), static_cast<TprmCustomColumn*>(PriceCol),
                                     static_cast<TprmCustomColumn*>(NoteCol)})
        column->SetReadOnly(true);
}

void TMbrGroupsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // The inner join leaves out entries whose barcode is not in "MatBarcodes". The left joins keep
    // a barcode that has no unit, variety or category, with those names empty.
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted(std::string(gmbBarcodesSQL) +
                          "\"MrgLists\" inner join \"MatBarcodes\" on \"MbrBarcode\" = \"MglBarcode\" "
                          "left join \"viewMatElements\" ee on ee.\"ElmID\" = \"MbrElement\" "
                          "left join \"Units\" uu on uu.\"SelmID\" = \"MbrUnity\" "
                          "left join \"Varieties\" vv on vv.\"SelmID\" = \"MbrVariety\" "
                          "left join \"Categories\" cc on cc.\"ElmID\" = \"MbrCategory\" "
                          "where \"MglGroup\" = ?Group order by \"MglNumber\""),
        "read");
    kvFields::WriteAsInt64(command->Param("Group"), vID);
    Integer row = 0;
    while (command->Fetch()) {
        // The column setters below write to the active row, so it has to move on before any of
        // them is called.
        SetActiveRow(row++);
        const Integer material = gmbID(*command, "MbrElement");
        BarcodeCol->SetAsString(gmbText(*command, "MbrBarcode"));
        BtmElementCol->SetDataInfo(material, gmbText(*command, "ElmCode"), gmbText(*command, "ElmName"));
        UnityCol->SetDataInfo(gmbID(*command, "MbrUnity"), gmbText(*command, "UntName"));
        CategoryCol->SetDataInfo(gmbID(*command, "MbrCategory"), gmbText(*command, "CatName"));
        VarietyCol->SetDataInfo(gmbID(*command, "MbrVariety"), gmbText(*command, "VarName"));
        PriceCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("MbrPrice")));
        NoteCol->SetAsString(gmbText(*command, "MbrNote"));
        // The tag carries the material id, which DoIndicatorClick needs to open the card; the
        // cells alone are not consulted there.
        Columns()->SetActiveTag(material);
    }
}

void TMbrGroupsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert(TSQLName("MrgLists"), {TSQLName("MglGroup"), TSQLName("MglNumber"), TSQLName("MglBarcode")}),
        "write");
    // One prepared insert serves all rows. The group is bound once, and the loop changes just the
    // number and the barcode.
    command->Prepare();
    kvFields::WriteAsInt64(command->Param("MglGroup"), vID);
    // Counts the rows stored, not the grid's rows, so blank rows leave no gap: barcodes in rows 0
    // and 2 with row 1 blank are numbered 0 and 1.
    Integer written = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        const std::string barcode = BarcodeCol->GetText(row);
        if (barcode.empty()) continue;
        kvFields::WriteAsInteger(command->Param("MglNumber"), written++);
        kvFields::WriteAsString(command->Param("MglBarcode"), barcode);
        command->Execute(false);
    }
}

void TMbrGroupsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TstcDBGrid::DoCellChanged(Column, Cell);
    // Only the barcode drives the lookup. Changes in other columns stop here, after the base class
    // has handled them.
    if (Column != BarcodeCol || Cell == nullptr) return;
    // The setters further down fill the active row, which need not be the row of the changed cell.
    SetActiveRow(Cell->Row());
    std::string barcode = Cell->GetAsString();
    // The three bytes are the en dash in UTF-8. A text such as "123 – Tea" is cut at the dash and
    // trimmed to "123"; text without a dash is kept as it is.
    if (const size_t dash = barcode.find("\xE2\x80\x93"); dash != std::string::npos)
        barcode = rtl::Trim(barcode.substr(0, dash));
    // DoWriteGrid saves this cell's text, so it must hold the bare barcode and not the longer text
    // that was picked.
    Cell->SetAsString(barcode);
    TstcAgent* agent = stcClasses::stcAgent();
    // No lookup is made without an agent or for an empty barcode; the null that results is handled
    // like an unknown barcode below.
    const std::unique_ptr<TMatData> data =
        agent != nullptr && !barcode.empty() ? TMatData::Create(*agent, barcode, 0) : nullptr;
    // A lookup can also return an object whose id is 0, which counts as not found. The emptied
    // cell makes DoWriteGrid pass over the row.
    if (data == nullptr || data->ID() == 0) {
        Cell->SetAsString(std::string());
        return;
    }
    BtmElementCol->SetDataInfo(data->ID(), data->Code(), data->Name());
    UnityCol->SetDataInfo(data->UntID(), data->UntName());
    CategoryCol->SetDataInfo(data->CatID(), data->CatName());
    VarietyCol->SetDataInfo(data->VarID(), data->VarName());
    PriceCol->SetAsCurrency(Currency::FromDouble(data->Info.Price));
    // Set as in DoReadGrid, so the material card opens from a row just typed, before any save.
    Columns()->SetActiveTag(data->ID());
}

void TMbrGroupsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TstcDBGrid::DoIndicatorClick(Row, RowObject, Point);
    // A row without a material has tag 0 and opens nothing.
    if (RowObject != nullptr && RowObject->Tag() != 0)
        (void)prmEngines::SeedList()->Execute("MaterialsCard", RowObject->Tag());
}

void TMbrGroupsGrid::InsertMaterials(const std::vector<Integer>& vMaterials) {
    // Leaves before the log tick and the gauge are started, so an empty list has no side effects.
    if (vMaterials.empty()) return;
    Integer added = 0;
    prmClasses::LogBeginTick();
    prmClasses::Gauge()->Reset();
    // Also when the select fails half way; after the update, since a grid
    // in an update takes no modified flag.
    struct TEnd {
        TMbrGroupsGrid& Grid;
        // A reference, because the object is built while the count is still 0 and its destructor
        // needs the final one.
        Integer& Added;
        ~TEnd() {
            prmClasses::Gauge()->Reset();
            (void)prmClasses::LogEndTick("Load [%d]", {Added});
            // If the select fails after some rows were added, those rows stay in the grid and
            // still mark it modified.
            if (Added > 0) Grid.SetModified(true);
        }
    } end{*this, added};
    // Declared after "end" on purpose: locals are destroyed in reverse order, so the update closes
    // first and ~TEnd sets the flag afterwards. Swapping the two declarations would put
    // SetModified inside the update.
    const prmGrids::TUpdateScope update(*this);
    TprmIntegerList ids;
    ids.Add(vMaterials);
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted(std::string(gmbBarcodesSQL) +
                          "\"MatBarcodes\" inner join \"viewMatElements\" ee on ee.\"ElmID\" = \"MbrElement\" "
                          "left join \"Units\" uu on uu.\"SelmID\" = \"MbrUnity\" "
                          "left join \"Varieties\" vv on vv.\"SelmID\" = \"MbrVariety\" "
                          "left join \"Categories\" cc on cc.\"ElmID\" = \"MbrCategory\" "
                          "where \"MbrElement\" = any(cast(?IDs as integer[])) order by ee.\"ElmID\", \"MbrBarcode\""),
        "read");
    // The ids travel as one array text that the statement casts, so a single query covers any
    // number of materials.
    kvFields::WriteAsString(command->Param("IDs"), ids.GetAsStringArray());
    Integer row = RowCount();
    // Steps back over blank rows at the end only. With 10 rows of which the first 3 are filled,
    // row falls from 10 to 3 and the first new barcode goes to index 3; blank rows between filled
    // ones are left alone.
    while (row > 0 && Columns()->GetIsEmpty(row - 1))
        --row;
    while (command->Fetch()) {
        SetActiveRow(row++);
        const Integer material = gmbID(*command, "MbrElement");
        BarcodeCol->SetAsString(gmbText(*command, "MbrBarcode"));
        BtmElementCol->SetDataInfo(material, gmbText(*command, "ElmCode"), gmbText(*command, "ElmName"));
        UnityCol->SetDataInfo(gmbID(*command, "MbrUnity"), gmbText(*command, "UntName"));
        CategoryCol->SetDataInfo(gmbID(*command, "MbrCategory"), gmbText(*command, "CatName"));
        VarietyCol->SetDataInfo(gmbID(*command, "MbrVariety"), gmbText(*command, "VarName"));
        PriceCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("MbrPrice")));
        NoteCol->SetAsString(gmbText(*command, "MbrNote"));
        Columns()->SetActiveTag(material);
        // Counts barcodes, not materials: a material with three barcodes adds three rows.
        ++added;
        prmClasses::Gauge()->SetPosition(added, static_cast<Integer>(vMaterials.size()));
    }
}

// ============================================================================
// TsuoGrid
// ============================================================================

TsuoGrid::TsuoGrid() {
    SetSolid(true);
}

void TsuoGrid::LoadData() {
    // The grid covers all users at once, so there is no record id. The -1 is a filler that
    // DoReadGrid and DoWriteGrid ignore.
    ReadGrid(-1, prmClasses::MakeParams());
}

void TsuoGrid::SaveData() {
    WriteGrid(-1, prmClasses::MakeParams());
}

void TsuoGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    // The view and field names serve to define the columns; DoReadGrid takes the values from the
    // session's user options and not from this view.
    SetTableName("viewUsrOptions");
    SetIDFld("RegData");
    using stcGridsMatUnits::TitledColumn;
    UserCol = TitledColumn<TprmDBDataColumn>(*this, "viewUsrOptions", "UoptUser", "المستخدم", 180);
    // The rows are fixed by the list of users; a save finds the user by the row's tag, not by this
    // cell.
    UserCol->SetReadOnly(true);
    // Held as text and not as a number, so that an empty cell (no rate) stays distinct from 0.
    DiscountRateCol = TitledColumn<TprmDBStringColumn>(*this, "viewUsrOptions", "UoptDiscountRate", "نسبة الخصم", 90);
    DealerCol = TitledColumn<TvqaDealerCol>(*this, "viewUsrOptions", "UoptDealer", "المندوب", 120);
    WarehouseCol = TitledColumn<TWarehousesCol>(*this, "viewUsrOptions", "UoptWarehouse", "المستودع", 120);
}

void TsuoGrid::DoInitPostValidators() {
    TstcDBGrid::DoInitPostValidators();
    for (Integer row = 0; row < RowCount(); ++row) {
        Currency rate;
        // The first argument is the failure condition, hence the negation. Rows are counted from 1
        // in the message, so index 0 is reported as [1].
        TprmValidateItem::Create(!gmbValidRate(DiscountRateCol->GetText(row), rate), "%s [%d]{$t-}",
                                 {prmLangs::_("stocks->msgInvalidDiscountRate"), row + 1}, vkError, this);
    }
}

void TsuoGrid::DoReadGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // Fetched before any query, so that a missing session raises at once.
    TvqeSession& session = gmbSession(Name());
    TkvcSQLTransaction& transaction = *Transaction();
    // Only an administrator edits the users' options.
    SetDBReadOnly(!gmbMayEditOptions(session));
    // The coalesce treats a null category flag as false, so users without the flag set are listed
    // too.
    const std::map<Integer, std::string> users =
        gmbNames(transaction, "select \"ElmID\", \"ElmName\" from \"Users\" where not coalesce(\"UsrIsCategory\", "
                              "false) order by \"ElmID\"");
    // Dealer and warehouse names are read once for the whole grid and looked up by id below,
    // instead of one query for each user.
    const std::map<Integer, std::string> dealers =
        gmbNames(transaction, "select \"ElmID\", \"ElmName\" from \"Accounts\" where \"AccIsDealer\"");
    const std::map<Integer, std::string> warehouses =
        gmbNames(transaction, "select \"ElmID\", \"ElmName\" from \"Warehouses\"");
    TvqeUserOptions& options = session.UserOptions();
    Integer row = 0;
    for (const auto& [user, name] : users) {
        SetActiveRow(row++);
        const Integer warehouse = options.GetUserAsInteger(user, gmbWarehouse);
        const Integer dealer = options.GetUserAsInteger(user, gmbDealer);
        UserCol->SetDataInfo(user, name);
        DealerCol->SetDataInfo(dealer, gmbNameOf(dealers, dealer));
        WarehouseCol->SetDataInfo(warehouse, gmbNameOf(warehouses, warehouse));
        DiscountRateCol->SetAsString(options.GetUserAsString(user, gmbDiscountRate));
        // DoWriteGrid knows the user of a row by this tag alone.
        Columns()->SetActiveTag(user);
    }
}

void TsuoGrid::DoWriteGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TvqeSession& session = gmbSession(Name());
    // Checked again at the save itself, since the grid's read-only state was decided when it was
    // read and does not stop a direct call.
    if (!gmbMayEditOptions(session)) throw Exception(prmLangs::_("stocks->msgNoUserOptionsRight"));
    // Every rate checked before anything is written.
    for (Integer row = 0; row < RowCount(); ++row) {
        Currency rate;
        // Rows with tag 0 belong to no user and are not stored, so their rate is not checked
        // either. A bad rate in the last row thus stops the save before the first user's options
        // are touched.
        if (Columns()->GetRowsTag(row) != 0 && !gmbValidRate(DiscountRateCol->GetText(row), rate))
            throw Exception(rtl::Format("%s [%d]", {prmLangs::_("stocks->msgInvalidDiscountRate"), row + 1}));
    }
    TvqeUserOptions& options = session.UserOptions();
    for (Integer row = 0; row < RowCount(); ++row) {
        const Int64 user = Columns()->GetRowsTag(row);
        if (user == 0) continue;
        Currency rate;
        // Parsed a second time just to get the number; the result can be ignored because the loop
        // above has already refused invalid text.
        const std::string typed = DiscountRateCol->GetText(row);
        (void)gmbValidRate(typed, rate);
        // GetText takes a row, but AsData64 below reads the active one. Without this call users
        // would get the warehouse and dealer of another row.
        SetActiveRow(row);
        const Integer id = static_cast<Integer>(user);
        // The number is written back from its parsed value, so " 07 " is stored as "7". Empty text
        // is stored as empty and not as "0", which keeps "no rate" readable as such.
        options.SetUserAsString(id, gmbDiscountRate, rtl::Trim(typed).empty() ? std::string() : rtl::CurrToStr(rate));
        options.SetUserAsInteger(id, gmbWarehouse, static_cast<Integer>(WarehouseCol->AsData64()));
        options.SetUserAsInteger(id, gmbDealer, static_cast<Integer>(DealerCol->AsData64()));
    }
}

// ============================================================================
// The descriptor grids
// ============================================================================

void TMatDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    // The base class puts in its own entries first; this grid only adds to the list.
    TvqeElmDscDataGrid::DoEnumDscGuids(Guids);
    Guids.emplace_back("Materials");
}

void TstcSQLDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    // Keeps what the base report grid offers and appends the four stock and accounting sources to
    // it.
    TvqrSQLDescriptorsGrid::DoEnumDscGuids(Guids);
    for (const char* guid : {"Accounts", "Materials", "Bills", "BilItems"})
        Guids.emplace_back(guid);
}
