// The material barcodes grid and the barcode column.

#include "modules/stock/grids/stcGridsBarcodes.h"

#include "modules/stock/sfda/sfdaAPP.h"
#include "modules/stock/sfda/sfdaClasses.h"
#include "modules/stock/sfda/sfdaErrorData.h"
#include "modules/stock/sfda/sfdaSettings.h"
#include "modules/stock/controls/stcDBCtrls.h"
#include "modules/stock/grids/stcGridsBase.h"
#include "modules/stock/grids/stcGridsBonds.h"
#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/grids/stcGridsMatUnits.h"

#include "modules/accounting/controls/vqaGrids.h"

#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkKeys.h"

#include <QChar>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace {

// The bonds of both actions are read and written under this key, so changing it would hide the
// notification ids already kept and let the same actions be sent again.
constexpr std::string_view sgbBondGuid = "SFDA";
// The reason the service is told for a deactivation from a bill line.
constexpr Integer sgbDeactivateReason = 70;

// The barcode edit of the column: its keys go to the column first.
class TMatBarcodesColEdit : public TMatBarcodesEdit {
public:
    // Answers with the base's name, so code that goes by ClassName sees no difference between this
    // edit and a plain TMatBarcodesEdit.
    std::string ClassName() const override { return "TMatBarcodesEdit"; }

    // Both handlers take their argument by reference and swallow a key by clearing it: Key set to
    // 0 here, the text emptied in OnKeyPress. What they leave alone goes on to the base edit.
    std::function<void(Word& Key, TShiftState Shift)> OnKeyDown;
    std::function<void(std::string& Key)> OnKeyPress;

    void KeyDown(Word& Key, TShiftState Shift) override {
        if (OnKeyDown) OnKeyDown(Key, Shift);
        // Key is tested after the handler has run, because the handler may have set it to 0.
        // Without the test the base would act a second time on a key the column has already dealt
        // with.
        if (Key != 0) TMatBarcodesEdit::KeyDown(Key, Shift);
    }
    void KeyPress(std::string& Text) override {
        if (OnKeyPress) OnKeyPress(Text);
        if (!Text.empty()) TMatBarcodesEdit::KeyPress(Text);
    }
};

// A letter or a decimal digit of any script.
bool sgbLetterOrDigit(char32_t vChar) {
    // The group separator is neither a letter nor a digit, so EditKeyPress has to accept it by a
    // test of its own.
    return vChar != 0 && (QChar::isLetter(vChar) || QChar::isDigit(vChar));
}

std::string sgbUtf8(char32_t vChar) {
    std::string text;
    rtl::Utf8Encode(vChar, text);
    return text;
}

// The text without blanks at its ends. Only blanks: a group separator at
// either end is part of what was scanned.
std::string sgbTrimBlanks(std::string_view vText) {
    constexpr std::string_view blanks = " \t\r\n";
    const size_t first = vText.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    // Once a first non-blank is found a last one must exist, so the second search needs no check.
    // For " 12" followed by a tab, first is 1 and the last is 2, which gives a length of 2 and the
    // text "12".
    return std::string(vText.substr(first, vText.find_last_not_of(blanks) - first + 1));
}

// The text without its last code point.
void sgbDropLast(std::string& vText) {
    if (vText.empty()) return;
    size_t end = vText.size() - 1;
    // In UTF-8 the bytes after the first of a character have 10 as their top bits, so the loop
    // steps back over them to the lead byte. For "A" followed by the bytes C3 A9, end goes from 2
    // to 1 and the erase leaves "A"; cutting one byte only would leave half a character.
    while (end > 0 && (static_cast<unsigned char>(vText[end]) & 0xC0) == 0x80)
        --end;
    vText.erase(end);
}

std::string sgbText(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsString(vCommand.Field(vName));
}

Int64 sgbID(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsInt64(vCommand.Field(vName));
}

// The row's id in a look-up column; 0 without a cell.
Integer sgbCellID(const TprmCustomColumn* vColumn, Integer vRow) {
    // GetCells can give null for a row, and so can the column itself, hence both checks. A result
    // of 0 therefore means either no cell or a cell without an id, and the callers treat the two
    // alike.
    const TprmGridCell* cell = vColumn != nullptr ? vColumn->GetCells(vRow) : nullptr;
    return cell != nullptr ? static_cast<Integer>(cell->GetAsData64()) : 0;
}

std::string sgbCellText(const TprmCustomColumn* vColumn, Integer vRow) {
    const TprmGridCell* cell = vColumn != nullptr ? vColumn->GetCells(vRow) : nullptr;
    return cell != nullptr ? cell->GetAsString() : std::string();
}

void sgbSetData(TprmCustomColumn* vColumn, Integer vRow, Int64 vID, const std::string& vText) {
    if (vColumn == nullptr) return;
    // The forced cell is used without a null check, unlike the result of GetCells in the readers
    // above. The text is what the row shows; the id stored beside it is what DoWriteGrid later
    // saves through sgbCellID.
    TprmGridCell* cell = vColumn->GetForceCells(vRow);
    cell->SetAsString(vText);
    cell->SetAsData64(vID);
}

// The barcode part of an id in a key array: none for 0 or an id past it.
std::string sgbPart(const TKeyArray& vArray, Integer vID) {
    // The id itself is the index into the array. With 5 entries the ids 1 to 4 can be found, while
    // 5 and above give an empty part instead of reading past the end.
    if (vID <= 0 || vID >= static_cast<Integer>(vArray.size())) return {};
    return vArray[static_cast<size_t>(vID)].Name;
}

// What the user is told when a call did not give a notification id: the
// exchange's failure, else the results of the packs the service refused.
std::string sgbRefusal(const TProductList& vResult) {
    // A failure of the whole exchange comes first; the results of single packs are looked at only
    // when there is none.
    if (!vResult.ErrorMessage.empty()) return vResult.ErrorMessage;
    std::string text;
    for (Int64 i = 0; i < vResult.Count(); ++i) {
        const std::string message = sfdaErrorData::ErrorMsg(vResult.Items(i)->RC(), "ar");
        // Results without a message are left out, so three packs giving "A", nothing and "B" read
        // as "A" and "B" with one carriage return between them. If no pack has a message the text
        // stays empty.
        if (message.empty()) continue;
        if (!text.empty()) text += '\r';
        text += message;
    }
    return text;
}

// Sends one track-and-trace action for a barcode unless its bond holds the
// notification id of an earlier one; the id known afterwards ("" when none).
// A refused call is shown to the user and writes no bond.
std::string sgbSendOnce(TvqeSession& vSession, Integer vWarehouse, const std::string& vBondName,
                        const std::function<std::unique_ptr<TProductList>(TsfdaApp& vApp)>& vCall) {
    // The bond is looked up before anything is sent; when it holds an id, that id is returned and
    // the service is not called. This is what makes repeated clicks harmless.
    std::string id = vSession.ReadBond(std::string(sgbBondGuid), vBondName, 0);
    if (!id.empty()) return id;
    std::string refusal;
    bool called = false;
    // The lambda fills locals captured by reference that are read right after this call, so it has
    // to have run by the time sfdaProcess returns. The called flag tells a refused call from one
    // that was never made.
    stcClasses::sfdaProcess(vWarehouse, [&](TsfdaApp& vApp) {
        called = true;
        const std::unique_ptr<TProductList> result = vCall(vApp);
        if (result == nullptr) return;
        // Success needs both an empty error message and a notification id. Anything else is taken
        // as a refusal, even when the service names no error.
        if (result->ErrorMessage.empty() && !result->NOTIFICATIONID.empty())
            id = result->NOTIFICATIONID;
        else
            refusal = sgbRefusal(*result);
    });
    if (!id.empty()) {
        // Written only once an id is known, so a refused action leaves no trace and the user can
        // try it again. When the lambda never ran, neither a bond is written nor this message
        // shown.
        vSession.WriteBond(std::string(sgbBondGuid), vBondName, 0, id);
    } else if (called) {
        (void)prmEngines::MsgError("stocks->msgSFDAFailed", "%s", {refusal});
    }
    return id;
}

} // namespace

// ---------------------------------------------------------------- the barcodes grid

TMatBarcodesGrid::TMatBarcodesGrid() {
    SetShowCaption(true);
    SetSkinStyle(sknNone);
    SetScrollBars(ssNone);
}

// Has to run before the grid is read, written or given barcodes, since those methods use the
// column pointers set here, several of them without a null check. MbrNumber gets no column because
// it is derived from the row order on writing.
void TMatBarcodesGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    SetTableName("MatBarcodes");
    SetIDFld("MbrElement");
    BarcodeCol = stcGridsMatUnits::TitledColumn<TprmDBStringColumn>(*this, "MatBarcodes", "MbrBarcode", "الباركود", 140);
    UnityCol = stcGridsMatUnits::TitledColumn<TUnityCol>(*this, "MatBarcodes", "MbrUnity", "الوحدة", 100);
    CategoryCol = stcGridsMatUnits::TitledColumn<TCategoriesCol>(*this, "MatBarcodes", "MbrCategory", "الصنف", 100);
    VarietyCol = stcGridsMatUnits::TitledColumn<TVarietiesCol>(*this, "MatBarcodes", "MbrVariety", "النوع", 100);
    BatchCol = stcGridsMatUnits::TitledColumn<TstcBatchesCol>(*this, "MatBarcodes", "MbrBatch", "الدفعة", 100);
    CurCol = stcGridsMatUnits::TitledColumn<TvqaCurrencyCol>(*this, "MatBarcodes", "MbrCur", "العملة", 80);
    PriceCol = stcGridsMatUnits::TitledColumn<TprmDBCurrencyColumn>(*this, "MatBarcodes", "MbrPrice", "السعر", 80);
    PriceCol->SetIsAbsolute(true);
    NoteCol = stcGridsMatUnits::TitledColumn<TprmDBStringColumn>(*this, "MatBarcodes", "MbrNote", "ملاحظات", 160);
    ImageCol = stcGridsMatUnits::TitledColumn<TvqeElmAttImageCol>(*this, "MatBarcodes", "MbrImage", "الصورة", 120);
    // Hidden columns are still filled by DoReadGrid and saved by DoWriteGrid, so their values
    // survive a save even if the user never shows them.
    SetColsHidden({CategoryCol, VarietyCol, BatchCol, ImageCol});
}

// The names come through left joins, so a barcode row whose unit, currency, batch or other id is
// null still appears, with an empty name. Inner joins would drop such rows from the grid, and the
// next save would then lose them.
void TMatBarcodesGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted(
            "select \"MbrBarcode\", \"MbrUnity\", \"MbrCategory\", \"MbrVariety\", \"MbrBatch\", \"MbrPrice\", "
            "\"MbrNote\", \"MbrImage\", \"MbrCur\", \"CurName\", uu.\"SelmName\" \"UntName\", cc.\"ElmName\" "
            "\"CatName\", bb.\"ElmName\" \"BatName\", vv.\"SelmName\" \"VarName\", tt.\"AttDisplayName\" \"ImgName\"\r"
            "from \"MatBarcodes\"\r"
            "left join \"Currencies\" on \"CurID\" = \"MbrCur\"\r"
            "left join \"Units\" uu on uu.\"SelmID\" = \"MbrUnity\"\r"
            "left join \"Varieties\" vv on vv.\"SelmID\" = \"MbrVariety\"\r"
            "left join \"Categories\" cc on cc.\"ElmID\" = \"MbrCategory\"\r"
            "left join \"viewBatches\" bb on bb.\"ElmID\" = \"MbrBatch\"\r"
            "left join \"viewAttachments\" tt on tt.\"AttID\" = \"MbrImage\"\r"
            "where \"MbrElement\" = ?MbrElement\r"
            "order by \"MbrNumber\""),
        "read");
    kvFields::WriteAsInt64(command->Param("MbrElement"), vID);
    // Grid rows are counted here and not taken from MbrNumber, which only sets the order. Stored
    // numbers 0, 2 and 5 would fill the grid rows 0, 1 and 2.
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        BarcodeCol->GetForceCells(row)->SetAsString(sgbText(*command, "MbrBarcode"));
        // A look-up column needs both values: the id to be saved again and the joined name to be
        // shown.
        sgbSetData(UnityCol, row, sgbID(*command, "MbrUnity"), sgbText(*command, "UntName"));
        sgbSetData(CategoryCol, row, sgbID(*command, "MbrCategory"), sgbText(*command, "CatName"));
        sgbSetData(VarietyCol, row, sgbID(*command, "MbrVariety"), sgbText(*command, "VarName"));
        sgbSetData(BatchCol, row, sgbID(*command, "MbrBatch"), sgbText(*command, "BatName"));
        sgbSetData(CurCol, row, sgbID(*command, "MbrCur"), sgbText(*command, "CurName"));
        PriceCol->GetForceCells(row)->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("MbrPrice")));
        NoteCol->GetForceCells(row)->SetAsString(sgbText(*command, "MbrNote"));
        sgbSetData(ImageCol, row, sgbID(*command, "MbrImage"), sgbText(*command, "ImgName"));
        ++row;
    }
}

void TMatBarcodesGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", "
                          "\"MbrCategory\", \"MbrVariety\", \"MbrBatch\", \"MbrCur\", \"MbrPrice\", \"MbrNote\", "
                          "\"MbrImage\") values (?MbrElement, ?MbrNumber, ?MbrBarcode, ?MbrUnity, ?MbrCategory, "
                          "?MbrVariety, ?MbrBatch, ?MbrCur, ?MbrPrice, ?MbrNote, ?MbrImage)"),
        "write");
    // Prepared once and executed for each row, so MbrElement is set a single time before the loop,
    // while every other parameter must be set again in each pass. One left out would carry over
    // the value of the row before.
    command->Prepare();
    kvFields::WriteAsInt64(command->Param("MbrElement"), vID);
    Integer written = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        // The number counts the rows written, not the grid rows. With grid rows 0 and 2 filled and
        // row 1 empty, the stored numbers are 0 and 1.
        kvFields::WriteAsInteger(command->Param("MbrNumber"), written);
        kvFields::WriteAsString(command->Param("MbrBarcode"), sgbTrimBlanks(sgbCellText(BarcodeCol, row)));
        // The unit and the other look-up columns go through WriteAsForeign, so that a cell without
        // an id is stored as null and not as a reference to a row 0.
        kvFields::WriteAsForeign(command->Param("MbrUnity"), sgbCellID(UnityCol, row));
        kvFields::WriteAsForeign(command->Param("MbrCategory"), sgbCellID(CategoryCol, row));
        kvFields::WriteAsForeign(command->Param("MbrVariety"), sgbCellID(VarietyCol, row));
        kvFields::WriteAsForeign(command->Param("MbrBatch"), sgbCellID(BatchCol, row));
        kvFields::WriteAsForeign(command->Param("MbrCur"), sgbCellID(CurCol, row));
        // A row may have no price cell yet; it is then saved with a default Currency instead of
        // being skipped.
        const TprmGridCell* price = PriceCol->GetCells(row);
        kvFields::WriteAsCurrency(command->Param("MbrPrice"), price != nullptr ? price->GetAsCurrency() : Currency());
        kvFields::WriteAsString(command->Param("MbrNote"), sgbCellText(NoteCol, row));
        kvFields::WriteAsForeign(command->Param("MbrImage"), sgbCellID(ImageCol, row));
        command->Execute(false);
        ++written;
    }
    // A row the server refused raises here, inside the card's save.
    if (written > 0) static_cast<void>(command->GetRowsChanged());
}

void TMatBarcodesGrid::GenerateBarcode(const std::string& vCode) {
    TkvcSQLTransaction* transaction = Transaction();
    // The parts are read through the grid's transaction, so a grid that is not bound yet cannot go
    // on and raises before any cell is changed.
    if (transaction == nullptr) throw Exception("Cannot generate the barcodes: the grid has no transaction");
    TKeyArray batches, categories, varieties;
    // Each table is read once into an array indexed by id, ahead of the loop, so the rows below
    // need no query of their own. The barcode column is passed as the name column, which is why
    // sgbPart reads Name.
    vqClasses::FillKeyArray(transaction, "Batches", "ElmID", "ElmBarcode", batches);
    vqClasses::FillKeyArray(transaction, "Categories", "ElmID", "ElmBarcode", categories);
    vqClasses::FillKeyArray(transaction, "Varieties", "SelmID", "SelmBarcode", varieties);
    for (Integer row = 0; row < RowCount(); ++row) {
        // A barcode that is already there is kept, whether typed or made earlier, so calling this
        // again fills only the rows still empty.
        if (!sgbCellText(BarcodeCol, row).empty()) continue;
        const Integer batch = sgbCellID(BatchCol, row);
        const Integer category = sgbCellID(CategoryCol, row);
        const Integer variety = sgbCellID(VarietyCol, row);
        // Without this test a row with no variant would get the bare material code.
        if (batch == 0 && category == 0 && variety == 0) continue;
        // With the code "100", a batch part "B7", no category and a variety part "02" the barcode
        // becomes "100B702". The parts are joined without a separator.
        BarcodeCol->GetForceCells(row)->SetAsString(vCode + sgbPart(batches, batch) + sgbPart(categories, category) +
                                                    sgbPart(varieties, variety));
    }
}

// ---------------------------------------------------------------- the barcode column

TMatBarcodesCol::TMatBarcodesCol() {
    SetCellClass(prmGrids::CellClassOf<TBarcodesCell>());
}

TstcBaseGrid* TMatBarcodesCol::stcGrid() const {
    // The cast gives null both for a column without a grid and for a grid of another class. The
    // two menu actions take null as a sign to do nothing.
    return dynamic_cast<TstcBaseGrid*>(Grid());
}

std::unique_ptr<TprmCustomEdit> TMatBarcodesCol::CreateDataEdit() {
    // The edit only shows the text; FText is the copy that counts. The handlers change FText and
    // push it back with ShowText, which is why the edit itself is read-only. They capture this, so
    // the column must still exist whenever the edit passes on a key.
    auto edit = std::make_unique<TMatBarcodesColEdit>();
    edit->SetLangID(0x409);
    edit->SetReadOnly(true);
    edit->OnKeyDown = [this](Word& Key, TShiftState Shift) { EditKeyDown(Key, Shift); };
    edit->OnKeyPress = [this](std::string& Key) { EditKeyPress(Key); };
    FText = AsString();
    return edit;
}

bool TMatBarcodesCol::OpenCustomEdit(TprmEditAction Action, Integer Parameter, TCustomEdit& Edit) {
    // Emptied first so that text from an earlier edit cannot appear in this cell.
    FText.clear();
    switch (Action) {
    case eaChar: {
        const auto typed = static_cast<char32_t>(Parameter);
        // A letter or digit starts a new text in place of the old one. Any other character still
        // opens the editor, but with an empty text: "7" opens with "7", "-" opens with nothing.
        if (sgbLetterOrDigit(typed)) FText = sgbUtf8(typed);
        break;
    }
    case eaReturn:
    case eaMouse:
        FText = AsString();
        break;
    default:
        return false;
    }
    // The stored id belongs to the cell's old text, so it is passed on only when that text is
    // kept. A text started by a typed character gets id 0.
    if (auto* edit = dynamic_cast<TprmDataEdit*>(&Edit)) edit->SetInfo(FText, Action == eaChar ? 0 : AsData64());
    Edit.SetText(FText);
    ShowEdit();
    Edit.SetSelLength(0);
    // The caret counts UTF-16 units while FText holds UTF-8 bytes. A letter such as é takes two
    // bytes but one unit, so the byte length would put the caret past the end.
    Edit.SetSelStart(static_cast<Integer>(rtl::Utf16Length(FText)));
    return true;
}

void TMatBarcodesCol::ShowText() {
    TprmCustomEdit* edit = EditControl();
    // Without an open editor there is nothing to refresh, and FText keeps its change.
    if (edit == nullptr) return;
    edit->SetText(FText);
    edit->SetSelLength(0);
    edit->SetSelStart(static_cast<Integer>(rtl::Utf16Length(FText)));
}

void TMatBarcodesCol::EditKeyDown(Word& Key, TShiftState Shift) {
    if (Key == tkKeys::VkReturn && Shift.Empty()) {
        // The text is built here, not typed: the edit has nothing to look up
        // before it is accepted (the bill line looks the barcode up itself).
        Key = 0;
        // Key is already 0 at this point, so the base edit does not handle the same Enter after
        // the move.
        InplaceMove(imovAccept);
    } else if (Key == tkKeys::VkDelete) {
        // The shift state is not looked at here, so Delete clears the text together with Shift or
        // Ctrl as well.
        FText.clear();
        Key = 0;
        ShowText();
    } else if (Key == 'V' && Shift == TShiftState{ssCtrl}) {
        const std::string pasted = osDesktop::Desktop().ClipboardText();
        // The pasted text replaces what was built so far and is not appended to it. An empty
        // clipboard leaves FText as it was, but the key is swallowed all the same.
        if (!pasted.empty()) FText = pasted;
        Key = 0;
        ShowText();
    }
}

void TMatBarcodesCol::EditKeyPress(std::string& Key) {
    // The character is taken out before Key is cleared. Since Key is emptied on every path,
    // KeyPress of the edit never hands typed text on to its base.
    const char32_t typed = prmEditText::FirstCharacter(Key);
    Key.clear();
    // A plain Enter is normally taken by EditKeyDown; one that arrives as a carriage return is
    // accepted here in the same way.
    if (typed == '\r') {
        InplaceMove(imovAccept);
        return;
    }
    if (sgbLetterOrDigit(typed) || typed == gs1GroupSeparator) {
        FText += sgbUtf8(typed);
    } else if (typed == tkKeys::VkBack) {
        sgbDropLast(FText);
    } else if (typed == '.') {
        FText.clear();
    } else {
        // Ignored characters return early, since FText has not changed and the editor needs no
        // refresh.
        return;
    }
    ShowText();
}

std::string TMatBarcodesCol::CurrentBarcode() const {
    const TprmCustomGrid* grid = Grid();
    // Reads the cell and not FText, so the menu actions work on the accepted barcode and not on
    // text still being built in the editor.
    return grid != nullptr ? sgbCellText(this, grid->CurRow()) : std::string();
}

void TMatBarcodesCol::DoBuildMenu() {
    // The base builds its own items first, so the two actions come after the inherited ones.
    TprmDBDataColumn::DoBuildMenu();
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->AddMenuItem(
        "Deactivate{$t-}", [this](TObject* Sender) { DeactivateClick(Sender); }, "Deactivate", {}, false, 0, 0);
    holder->AddMenuItem(
        "Deactivate Cancel{$t-}", [this](TObject* Sender) { DeactivateCancelClick(Sender); }, "DeactivateCancel", {},
        false, 0, 0);
}

void TMatBarcodesCol::DeactivateClick(TObject* /*Sender*/) {
    TstcBaseGrid* grid = stcGrid();
    if (grid == nullptr) return;
    const TBilInfo info = grid->ParentBilInfo();
    // The warehouse is checked before the user is asked for a reason, because sgbSendOnce needs it
    // to reach the service.
    if (info.Warehouse == 0) {
        prmClasses::LogWriteln("warehouse = 0");
        (void)prmEngines::MsgError("stocks->msgSFDANoWarehouse");
        return;
    }
    const std::string barcode = CurrentBarcode();
    if (barcode.empty()) return;
    std::string reason;
    // Both a cancelled prompt and an empty reason end the action quietly, with nothing sent and no
    // bond written.
    if (!prmEngines::MsgInput(reason, "stocks->msgDeactivateMessage") || reason.empty()) return;
    TvqeSession* session = vqeSession();
    if (session == nullptr) throw Exception("Cannot deactivate the pack: no session is open");
    // For the barcode "0123" the bond is named "Deactivate.0123". The cancellation looks for
    // exactly this name, so the prefix must stay the same in both methods.
    const std::string id = sgbSendOnce(*session, info.Warehouse, "Deactivate." + barcode, [&](TsfdaApp& vApp) {
        return vApp.Deactivate(barcode, sgbDeactivateReason, reason);
    });
    // The id may be new or come from an earlier bond; the log does not tell the two apart.
    if (!id.empty()) prmClasses::LogWriteln("NOTIFICATIONID [%s]", {id});
}

void TMatBarcodesCol::DeactivateCancelClick(TObject* /*Sender*/) {
    TstcBaseGrid* grid = stcGrid();
    if (grid == nullptr) return;
    const TBilInfo info = grid->ParentBilInfo();
    if (info.Warehouse == 0) {
        prmClasses::LogWriteln("warehouse = 0");
        (void)prmEngines::MsgError("stocks->msgSFDANoWarehouse");
        return;
    }
    const std::string barcode = CurrentBarcode();
    TvqeSession* session = vqeSession();
    if (session == nullptr) throw Exception("Cannot cancel the deactivation: no session is open");
    // Only a pack whose deactivation left a bond can be cancelled. The barcode is tested first, so
    // no bond is looked up for an empty one.
    if (barcode.empty() || session->ReadBond(std::string(sgbBondGuid), "Deactivate." + barcode, 0).empty()) {
        prmClasses::LogWriteln("empty barcode or not deactivated");
        return;
    }
    // The cancellation has a bond of its own and leaves the deactivation's in place, so after both
    // have succeeded neither is sent again for this barcode.
    const std::string id = sgbSendOnce(*session, info.Warehouse, "DeactivateCancel." + barcode,
                                       [&](TsfdaApp& vApp) { return vApp.DeactivateCancel(barcode); });
    if (!id.empty()) prmClasses::LogWriteln("NOTIFICATIONID [%s]", {id});
}
