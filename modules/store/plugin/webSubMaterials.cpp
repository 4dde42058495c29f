/*
 * Lets the user choose, for one barcode, which other barcodes go with it, each with a price and a
 * required flag. The left grid lists barcodes through a filter; the right one holds the rows
 * ticked for the current barcode, kept as a JSON array in one WsubMaterials row. Control passes
 * through SwitchBarcode: a row change, a new filter or closing the form calls it, and it saves the
 * old barcode's rows before loading the new one's. FBarcode says whose rows the right grid holds,
 * and FMatBarcodes caches the barcode list until closing.
 */
#include "modules/store/plugin/webSubMaterials.h"

#include "modules/stock/agent/stcClassesMatLookups.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmUtilsDesktop.h"
#include "framework/params/pmpClassesJson.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"
#include "base/db/kvcSQL.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"

#include <memory>

using prmLangs::_;

namespace {

constexpr Integer cWsmWidth = 960;
constexpr Integer cWsmHeight = 560;
constexpr Integer cWsmListWidth = 320;
constexpr TColor cWsmStoredColor = 255; // red

// Left joins keep a barcode that has no category, unit, variety, batch or stored sub-items.
// WsmatBarcode comes back filled only where a WsubMaterials row exists, which is what
// LoadMaterials tests to colour the line.
constexpr const char* cWsmBarcodesSQL =
    "select e.\"ElmdID\", e.\"ElmdName\", b.\"MbrBarcode\", w.\"WsmatBarcode\", c.\"ElmName\" as \"CatName\", "
    "u.\"SelmName\" as \"UntName\", v.\"SelmName\" as \"VarName\", t.\"BatName\" from \"MatBarcodes\" b "
    "left join \"viewElmdData\" e on e.\"ElmdID\" = b.\"MbrElement\" "
    "left join \"WsubMaterials\" w on w.\"WsmatBarcode\" = b.\"MbrBarcode\" "
    "left join \"Categories\" c on c.\"ElmID\" = b.\"MbrCategory\" "
    "left join \"Units\" u on u.\"SelmID\" = b.\"MbrUnity\" "
    "left join \"Varieties\" v on v.\"SelmID\" = b.\"MbrVariety\" "
    "left join \"viewBatches\" t on t.\"ElmID\" = b.\"MbrBatch\" "
    "order by b.\"MbrBarcode\"";

// The elements of a JSON array text; nullptr for text that is no array.
std::unique_ptr<TDON_Value> wsmParseArray(const std::string& vText) {
    std::unique_ptr<TDON_Value> value;
    try {
        value = kvDON::JsonParseValueString(vText, {});
    } catch (const std::exception&) {
        return nullptr;
    }
    // dynamic_cast gives nullptr for a null value as well as for an object, number or string, so
    // one test covers them all.
    if (dynamic_cast<TDON_Array*>(value.get()) == nullptr) return nullptr;
    return value;
}

// Adds the surrounding quotes; EscapeJSONString deals with the characters inside, so a quote
// within a barcode cannot end the string early.
std::string wsmJsonString(const std::string& vText) {
    return "\"" + kvUtils::EscapeJSONString(vText) + "\"";
}

// An amount as a JSON number, exactly: its four decimals without the zeros
// that end them ("12", "12.5", "-0.0001").
std::string wsmJsonMoney(Currency vValue) {
    const Int64 raw = vValue.Raw();
    // The sign is dropped in unsigned arithmetic because negating the lowest Int64 would overflow.
    // For raw -1 this gives 1.
    const uint64_t units = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    std::string text = (raw < 0 ? "-" : "") + std::to_string(units / 10000);
    std::string decimals = std::to_string(units % 10000);
    // Puts back the leading zeros that to_string loses. Raw 120500 splits into 12 and "500", which
    // becomes "0500", then "05" once the end zeros go: 12.05. Without the padding it would read
    // 12.5. The remainder is below 10000, so it has at most four digits and the count cannot go
    // negative.
    decimals.insert(0, 4 - decimals.size(), '0');
    while (!decimals.empty() && decimals.back() == '0')
        decimals.pop_back();
    return decimals.empty() ? text : text + "." + decimals;
}

std::string wsmLine(const TwebSubMaterialsForm::TBarcode& vBarcode) {
    return prmStrings::MergeCode(vBarcode.MbrBarcode, vBarcode.ElmdName);
}

void wsmPlainGrid(TstfGrid& vGrid, TWinControl* vParent, const char* vName) {
    vGrid.SetName(vName);
    vGrid.SetParent(vParent);
    vGrid.SetHint(_("البيانات"));
    vGrid.SetRowSelect(true);
}

} // namespace

// The menu items test the callbacks when clicked, not when the menu is built. The form can
// therefore set them after the grid exists and clear them on destruction, and an item without a
// callback does nothing.
void TwsmDataGrid::BuildGridMenu() {
    TstfGrid::BuildGridMenu();
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->AddMenuItem("-", "");
    holder->AddMenuItem(
        "Syncplug->msgCopySelected",
        [this](TObject*) {
            if (OnCopySelected) OnCopySelected();
        },
        "CopySelectedMnu", {}, false, 0, 0);
    holder->AddMenuItem(
        "Syncplug->msgPasteSelected",
        [this](TObject*) {
            if (OnPasteSelected) OnPasteSelected();
        },
        "PasteSelectedMnu", {}, false, 0, 0);
}

TwebSubMaterialsForm::TwebSubMaterialsForm()
    : FMaterialsGrid(rtl::New<TstfGrid>()), FDataGrid(rtl::New<TwsmDataGrid>()), MaterialsGrid(*FMaterialsGrid),
      _DataGrid(*FDataGrid) {
    SetName("webSubMaterialsForm");
    SetCaption("المواد الفرعيه");
    // Right-to-left is the fallback when there is no Application object; otherwise the next line
    // replaces it. Either way the mode is settled before MirrorForReading uses it.
    SetBiDiMode(bdRightToLeft);
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetKeyPreview(true);
    SetClientSize(cWsmWidth, cWsmHeight);
    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(60);
    FilterEdit.SetLabelText("تصفيه");
    FilterEdit.SetBounds(0, 4, cWsmListWidth, 24);
    wsmPlainGrid(MaterialsGrid, this, "MaterialsGrid");
    MaterialsGrid.SetReadOnly(true);
    MaterialsGrid.SetShowIndicator(false);
    MaterialsGrid.SetShowFooter(false);
    MaterialsGrid.SetScrollBars(TprmCustomScrollControl::ssNone);
    MaterialsGrid.SetBounds(0, 32, cWsmListWidth, cWsmHeight - 32);
    MatCol =
        TprmCustomColumn::AutoCreate<TprmStringColumn>(&MaterialsGrid, "MatCol", _("الماده"), cWsmListWidth - 8, "");
    wsmPlainGrid(_DataGrid, this, "_DataGrid");
    // The right grid takes what the list leaves after a gap of 4: it starts at 324 and is 960 -
    // 320 - 4 = 636 wide.
    _DataGrid.SetBounds(cWsmListWidth + 4, 0, cWsmWidth - cWsmListWidth - 4, cWsmHeight);
    SelectCol = TprmCustomColumn::AutoCreate<TprmSelectColumn>(&_DataGrid, "SelectCol", _("تحديد"), 50, "");
    CodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&_DataGrid, "CodeCol", _("الرمز"), 130, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&_DataGrid, "NameCol", _("الاسم"), 200, "");
    UntCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&_DataGrid, "UntCol", _("الوحده"), 80, "");
    CatCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&_DataGrid, "CatCol", _("الصنف"), 80, "");
    VarCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&_DataGrid, "VarCol", _("النوع"), 80, "");
    PriceCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&_DataGrid, "PriceCol", _("السعر"), 150, "");
    RequireCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(&_DataGrid, "RequireCol", _("مطلوب"), 60, "");
    // Code and name identify the row: saving, copying and pasting go by CodeCol, so the user must
    // not change it. Tick, price and required flag stay open to editing.
    for (TprmCustomColumn* shown : {CodeCol, NameCol})
        shown->SetReadOnly(true);
    // Hidden at first, but LoadSubItems fills them as well, so they have values if shown.
    for (TprmCustomColumn* hidden : {UntCol, CatCol, VarCol})
        hidden->SetVisible(false);
    // The handlers are attached once the columns exist, since the methods they call write to those
    // columns.
    FilterEdit.OnHitChange = [this] { LoadMaterials(); };
    MaterialsGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer) { MaterialsRowChanged(); };
    _DataGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer vRow) {
        // The new row may lie outside the grid, for instance when it has no rows, so it is checked
        // before the tag is read. The tag is the ElmdID that LoadSubItems stored.
        if (vRow >= 0 && vRow < _DataGrid.RowCount())
            stcClasses::ShowMatInfo(static_cast<Integer>(_DataGrid.Columns()->GetRowsTag(vRow)), Currency());
    };
    _DataGrid.OnCopySelected = [this] { CopySelected(); };
    _DataGrid.OnPasteSelected = [this] { PasteSelected(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The callbacks capture this, so they are cleared before the controls are taken off the form. The
// controls are detached by hand because members are destroyed before the base class part, which
// would otherwise still list them as children.
TwebSubMaterialsForm::~TwebSubMaterialsForm() {
    BeforeDestruction();
    FilterEdit.OnHitChange = nullptr;
    MaterialsGrid.OnRowChanged = nullptr;
    _DataGrid.OnRowChanged = nullptr;
    _DataGrid.OnCopySelected = nullptr;
    _DataGrid.OnPasteSelected = nullptr;
    for (TControl* control : {static_cast<TControl*>(&FilterEdit), static_cast<TControl*>(&MaterialsGrid),
                              static_cast<TControl*>(&_DataGrid)})
        control->SetParent(nullptr);
}

// The base start-up comes first; LoadMaterials then selects a line and so loads the right grid
// too.
void TwebSubMaterialsForm::DoStartUp() {
    TdasForm::DoStartUp();
    LoadMaterials();
}

void TwebSubMaterialsForm::DoClose(TCloseAction& Action) {
    // FClosed lets the save happen once even if DoClose is called again. Switching to no barcode
    // stores the current rows and empties the grid. The cache goes last, since SwitchBarcode could
    // still use it.
    if (!FClosed) {
        FClosed = true;
        SwitchBarcode({});
        FMatBarcodes.reset();
    }
    TdasForm::DoClose(Action);
}

// The query runs on the first call and later calls return the same vector, so changing the filter
// costs no query. With no transaction the empty vector is cached too. The reference stays valid
// until DoClose resets the cache.
const std::vector<TwebSubMaterialsForm::TBarcode>& TwebSubMaterialsForm::MatBarcodes() {
    if (FMatBarcodes != nullptr) return *FMatBarcodes;
    FMatBarcodes = std::make_unique<std::vector<TBarcode>>();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return *FMatBarcodes;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(cWsmBarcodesSQL);
    const auto text = [&](const char* vName) { return kvFields::ReadAsString(command->Field(vName)); };
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        FMatBarcodes->push_back({kvFields::ReadAsInt64(command->Field("ElmdID")), text("ElmdName"), text("MbrBarcode"),
                                 text("WsmatBarcode"), text("CatName"), text("UntName"), text("VarName"),
                                 text("BatName")});
    return *FMatBarcodes;
}

void TwebSubMaterialsForm::LoadMaterials() {
    // Stores the rows being edited before the list is rebuilt, since the new filter may leave out
    // the barcode they belong to.
    SwitchBarcode({});
    const std::string filter = FilterEdit.Text();
    {
        const prmGrids::TUpdateScope update(MaterialsGrid);
        MaterialsGrid.Clear();
        Integer row = 0;
        for (const TBarcode& barcode : MatBarcodes()) {
            const std::string line = wsmLine(barcode);
            // The filter is matched as plain text, case included, anywhere in the merged code and
            // name. An empty filter keeps each line.
            if (!filter.empty() && line.find(filter) == std::string::npos) continue;
            MaterialsGrid.SetActiveRow(row++);
            // The bare barcode is kept as the row's name because the visible text merges it with
            // the material's name. MaterialsRowChanged reads it back from there.
            MaterialsGrid.Columns()->SetActiveName(barcode.MbrBarcode);
            if (!barcode.WsmatBarcode.empty()) MaterialsGrid.Columns()->SetActiveFontColor(cWsmStoredColor);
            MatCol->SetAsString(line);
        }
    }
    // Called outright so that the right grid matches the new list, or is emptied when no line
    // passed the filter, whether or not refilling raised a row event.
    MaterialsRowChanged();
}

void TwebSubMaterialsForm::MaterialsRowChanged() {
    const Integer row = MaterialsGrid.CurRow();
    if (row < 0 || row >= MaterialsGrid.RowCount()) {
        _DataGrid.SetCaption({});
        SwitchBarcode({});
        return;
    }
    // The current row is the user's selection, while the reads below use the active row. Without
    // this step they could return the line that was last written.
    MaterialsGrid.SetActiveRow(row);
    _DataGrid.SetCaption(MatCol->AsString() + "{$t-}");
    SwitchBarcode(MaterialsGrid.Columns()->ActiveName());
}

void TwebSubMaterialsForm::SwitchBarcode(const std::string& vBarcode) {
    // The same barcode again changes nothing, so a repeated row event neither saves nor reloads,
    // and unsaved ticks and prices stay in the grid.
    if (vBarcode == FBarcode) return;
    // Order matters: SaveSubItems files the grid's rows under FBarcode, so it must run before
    // FBarcode changes. Assigned earlier, the new barcode would receive the old one's rows.
    SaveSubItems();
    FBarcode = vBarcode;
    LoadSubItems();
}

// Works in three passes: a row for each known barcode, then the stored choices applied to them,
// then the ticked rows moved up. With no current barcode the grid stays empty.
void TwebSubMaterialsForm::LoadSubItems() {
    const prmGrids::TUpdateScope update(_DataGrid);
    _DataGrid.Clear();
    if (FBarcode.empty()) return;
    const std::vector<TBarcode>& barcodes = MatBarcodes();
    Integer row = 0;
    for (const TBarcode& barcode : barcodes) {
        _DataGrid.SetActiveRow(row++);
        _DataGrid.Columns()->SetActiveTag(barcode.ElmdID);
        SelectCol->SetAsBoolean(false);
        CodeCol->SetAsString(barcode.MbrBarcode);
        NameCol->SetAsString(barcode.ElmdName);
        UntCol->SetAsString(barcode.UntName);
        CatCol->SetAsString(barcode.CatName);
        VarCol->SetAsString(barcode.VarName);
    }
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select \"WsmatItems\" from \"WsubMaterials\" where \"WsmatBarcode\" = ?Barcode");
    kvFields::WriteAsString(command->Param("Barcode"), FBarcode);
    std::string items;
    // A barcode with no stored row leaves items empty, and no row is then ticked from it.
    if (command->Execute(true) && !command->Done()) items = kvFields::ReadAsString(command->Field("WsmatItems"));
    command->Close();
    if (const std::unique_ptr<TDON_Value> parsed = wsmParseArray(items)) {
        for (TDON_Value* element : *static_cast<TDON_Array*>(parsed.get())) {
            const std::string code = TJSONValueHelper::GetAsString(element, "Barcode");
            // Row i still matches barcodes[i] here because the rows were added in that order, so
            // the index found in the vector is used directly as the grid row. This is why the rows
            // are moved only afterwards. A stored code that is not in the list ticks nothing.
            for (size_t i = 0; i < barcodes.size(); ++i) {
                if (barcodes[i].MbrBarcode != code) continue;
                _DataGrid.SetActiveRow(static_cast<Integer>(i));
                SelectCol->SetAsBoolean(true);
                PriceCol->SetAsCurrency(TJSONValueHelper::GetAsCurrency(element, "Price"));
                RequireCol->SetAsBoolean(TJSONValueHelper::GetAsBoolean(element, "Require"));
                break;
            }
        }
    }
    // The ticked rows to the top, each in turn: the lowest of them ends first.
    for (Integer i = 0; i < _DataGrid.RowCount(); ++i) {
        _DataGrid.SetActiveRow(i);
        if (SelectCol->AsBoolean()) _DataGrid.Columns()->MoveRow(i, 0);
    }
}

// Runs at each switch away from a barcode, with no test for whether anything was edited. It reads
// the grid as it stands, so the grid must still hold the rows of FBarcode.
void TwebSubMaterialsForm::SaveSubItems() {
    if (FBarcode.empty()) return;
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    std::string items;
    for (Integer i = 0; i < _DataGrid.RowCount(); ++i) {
        _DataGrid.SetActiveRow(i);
        if (!SelectCol->AsBoolean()) continue;
        // One ticked row gives, for example, {"Barcode":"123","Price":12.5,"Require":true}. Commas
        // go before each element but the first, and the square brackets are added when the
        // parameter is written.
        items += std::string(items.empty() ? "" : ",") + "{\"Barcode\":" + wsmJsonString(CodeCol->AsString()) +
                 ",\"Price\":" + wsmJsonMoney(PriceCol->AsCurrency()) +
                 ",\"Require\":" + (RequireCol->AsBoolean() ? "true" : "false") + "}";
    }
    prmDB::TRExecute(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            items.empty()
                ? "delete from \"WsubMaterials\" where \"WsmatBarcode\" = ?Barcode"
                : "insert into \"WsubMaterials\" (\"WsmatBarcode\", \"WsmatItems\") values (?Barcode, ?Items) "
                  "on conflict (\"WsmatBarcode\") do update set \"WsmatItems\" = excluded.\"WsmatItems\"");
        kvFields::WriteAsString(command->Param("Barcode"), FBarcode);
        // The delete statement has no Items parameter, so it is written only for the insert.
        if (!items.empty()) kvFields::WriteAsString(command->Param("Items"), "[" + items + "]");
        (void)command->Execute(false);
    });
}

// Copies the codes alone as a JSON array such as ["123","456"], the form PasteSelected reads.
// Prices and required flags are not carried over. With nothing ticked the clipboard keeps what it
// had.
void TwebSubMaterialsForm::CopySelected() {
    std::string codes;
    for (Integer i = 0; i < _DataGrid.RowCount(); ++i) {
        _DataGrid.SetActiveRow(i);
        if (SelectCol->AsBoolean()) codes += std::string(codes.empty() ? "" : ",") + wsmJsonString(CodeCol->AsString());
    }
    if (!codes.empty()) prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, "[" + codes + "]");
}

void TwebSubMaterialsForm::PasteSelected() {
    const std::unique_ptr<TDON_Value> parsed = wsmParseArray(osDesktop::Desktop().ClipboardText());
    // Clipboard text that is no JSON array is ignored without a message.
    if (parsed == nullptr) return;
    const prmGrids::TUpdateScope update(_DataGrid);
    for (TDON_Value* value : *static_cast<TDON_Array*>(parsed.get())) {
        const std::string code = value->GetAsString();
        for (Integer i = 0; i < _DataGrid.RowCount(); ++i) {
            _DataGrid.SetActiveRow(i);
            // Pasting only adds ticks: rows already ticked stay so, prices and flags are left
            // alone, and a code with no row here is passed over. The search stops at the first row
            // with the code. The change is stored at the next switch of barcode.
            if (CodeCol->AsString() != code) continue;
            SelectCol->SetAsBoolean(true);
            break;
        }
    }
}

namespace webSubMaterials {

// A null list or a seed already registered under SeedName makes this a no-op, so repeated calls
// leave one seed.
void RegisterSeed(TSeedItems* vSeeds) {
    if (vSeeds == nullptr || vSeeds->Find(SeedName) != nullptr) return;
    auto* seed =
        TSeedItem::Create<TprmSingleFormSeed>(vSeeds, SeedName, TprmFormSeed::FormClassOf<TwebSubMaterialsForm>());
    seed->SetCaption("المواد الفرعيه");
    seed->SetParent("WebStores");
    seed->SetSecurityLevel(slUser);
}

} // namespace webSubMaterials
