// The material barcodes grid on a firm database of the test PostgreSQL, and
// the barcode column of a bill-lines grid: its editor driven by key events,
// a scanned GS1 code kept with its group separators, and the pack
// deactivation and its cancellation against the loopback stand-in of the
// track-and-trace service, each sent once per barcode.
#include "modules/stock/grids/stcGridsBarcodes.h"

#include "modules/stock/sfda/sfdaClasses.h"
#include "modules/stock/sfda/sfdaSettings.h"
#include "modules/stock/grids/stcGridsBonds.h"
#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/tests/sfdaStandIn.h"
#include "modules/stock/tests/stcLogLines.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "modules/accounting/controls/vqaGrids.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesDialogs.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlUnicode.h"

#include "testing/kvKeyboard.h"
#include "testing/kvTempDir.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Built as a std::string so that the + in the pack below joins strings, not character pointers. It
// must stay above sgbPack: objects at namespace scope in one file are initialised in the order
// they are written, and sgbPack copies this one.
const std::string sgbGS(1, gs1GroupSeparator);
// A drug pack: GTIN, expiry, batch, the group separator, the serial.
const std::string sgbPack = "0106281100000027"
                            "17271231"
                            "10LOT240001" +
                            sgbGS + "21000000000042";
// The pack without its separator, as the cell displays it. By GS1 identifiers the code splits into
// 01 with the 14 digits 06281100000027, 17 with 271231, 10 with LOT240001 and 21 with
// 000000000042. The batch has no fixed length, so in sgbPack the separator marks where it ends.
const std::string sgbPackShown = "0106281100000027"
                                 "17271231"
                                 "10LOT240001"
                                 "21000000000042";
constexpr const char* sgbUser = "pharm-101";
constexpr const char* sgbPass = "سر-١٠١:p@ss";

// A bill-lines grid whose barcode column is the barcode column, as the bill
// items grid makes its line columns.
class TsgbLinesGrid : public stctest::TstcLinesGrid {
public:
    std::string ClassName() const override { return "TsgbLinesGrid"; }
    // The cast is unchecked. It holds because DoInitDBInfo below passes TMatBarcodesCol to
    // CreateLineCols as the type of the barcode column; with another type there this would be
    // undefined behaviour.
    TMatBarcodesCol* Barcodes() const { return static_cast<TMatBarcodesCol*>(BarcodeCol); }

protected:
    // Calls TstcBaseGrid's version directly, passing over the parent class TstcLinesGrid, because
    // this class makes the line columns itself with its own barcode column type.
    void DoInitDBInfo() override {
        TstcBaseGrid::DoInitDBInfo();
        CreateLineCols<TMatBarcodesCol>(330, 80, 70);
        // Takes the column pointers themselves, so it has to follow CreateLineCols, which makes
        // the columns.
        SetColsHidden({CategoryCol, VarietyCol, BatchCol, UntSizeCol, SizeCol, PreTotalCol, DiscountRateCol,
                       DiscountCol, IncrementRateCol, IncrementCol, PreTaxCol, TaxRateCol, TaxCol, FactorCol,
                       DiffCostCol, NoteCol});
        MarkLineCols();
    }
};

// The bill form the lines grid sits on: its header gives the warehouse.
class TsgbBillForm : public TprmDBForm {
public:
    std::string ClassName() const override { return "TsgbBillForm"; }
    // Zero stands for a bill without a warehouse, which the track-and-trace actions refuse;
    // BillLines sets the number.
    Integer Warehouse = 0;

protected:
    // Adds the warehouse to what the base form gathers, under the key BilWarehouse. BillLines
    // gives the grid the same number through SetBilWarehouse, so form and grid agree.
    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override {
        TprmDBForm::DoGatherParams(vParams);
        vParams->AddValue("BilWarehouse", TValue::From(Warehouse));
    }
};

// Holds at most one bill form with one lines grid. BillLines makes the pair, and TearDown, or a
// test that needs a second pair, takes it down again.
class TsgbTest : public stctest::TstcBgFirmTest {
public:
    // Gives the variants the barcode parts that GenerateBarcode joins: B7 for batch 7, L for
    // category 12 and R for variety 60. Category 13 has a null part, for the case where a chosen
    // variant adds nothing.
    void BeforeLogIn() override {
        Run("update \"Batches\" set \"ElmBarcode\" = 'B7' where \"ElmID\" = 7");
        Run("insert into \"Categories\" (\"ElmID\", \"ElmName\", \"ElmBarcode\") values (12, 'حجم عائلي كبير', 'L'), "
            "(13, 'بلا رمز', null)");
        Run("insert into \"Varieties\" (\"SelmID\", \"SelmName\", \"SelmBarcode\") values (60, 'أحمر', 'R')");
    }
    // Undoes what would outlast the test: the form, the logger and the application's direction are
    // held outside this object. The base class comes last, after the grid and form that work on
    // its database are gone.
    void TearDown() override {
        // The grid goes first because the form is its parent; the form is then not freed with the
        // grid still on it.
        Lines.reset();
        if (Form != nullptr) Application()->FreeForm(Form);
        Form = nullptr;
        prmClasses::Log()->SetLogger(nullptr);
        Application()->SetBiDiMode(bdLeftToRight);
        stctest::TstcBgFirmTest::TearDown();
    }

    // A bill-lines grid of the sale kind on a bill form of warehouse vWarehouse.
    TsgbLinesGrid& BillLines(Integer vWarehouse) {
        // Overwrites Form without freeing an earlier one, so a caller that wants a second grid
        // must first reset Lines, free the form and null the pointer, as the scanning test does at
        // the end of each pass.
        Form = TprmForm::CreateAs<TsgbBillForm>();
        Form->Warehouse = vWarehouse;
        Form->SetClientSize(900, 160);
        Lines = rtl::New<TsgbLinesGrid>();
        TCurrencyInfo currency;
        currency.ID = 1;
        currency.Name = "ريال";
        currency.Equ = 1;
        Lines->SetFCurInfo(currency);
        Lines->SetBilWarehouse(vWarehouse);
        Lines->SetMuniment(stctest::bgSale);
        Lines->SetParent(Form);
        // In the application's direction, as the screens place their grids.
        Lines->SetBiDiMode(Application()->BiDiMode());
        Lines->SetBounds(0, 0, 900, 160);
        return *Lines;
    }
    // The line's stored barcode, as read, without the engine.
    static void PutBarcode(TsgbLinesGrid& vGrid, Integer vRow, const std::string& vBarcode) {
        // Filled between BeginUpdate and EndUpdate, as loaded data would be, so no material is
        // looked up for the barcode. The row need not exist: tests put a barcode in row 1 straight
        // after row 0.
        vGrid.BeginUpdate();
        vGrid.BarcodeCol->GetForceCells(vRow)->SetAsString(vBarcode);
        vGrid.EndUpdate();
        // The click handlers are given no row and work on the current one, so the row just filled
        // is made current. A test that fills row 1 must select row 0 again before acting on it.
        vGrid.SetCurRow(vRow);
    }

    // The grid opens the barcode cell of row vRow as the user would.
    static bool OpenBarcode(TsgbLinesGrid& vGrid, Integer vRow, TprmEditAction vAction, char32_t vTyped = 0) {
        // OpenEdit receives no cell, so row and column are set beforehand. The column is given by
        // its visible index because many line columns are hidden.
        vGrid.SetCurRow(vRow);
        vGrid.SetCurCol(vGrid.BarcodeCol->VisibleIndex());
        return vGrid.OpenEdit(vAction, static_cast<Integer>(vTyped));
    }

    // Stores one login, for warehouse 101, which is the number the tests pass to BillLines. The
    // JSON is joined as plain text, which works as long as user and password hold no quote or
    // backslash.
    void SaveLogin() {
        std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
        // User, password and GLN must equal those that SetUp registers with StandIn.AddLogin.
        settings->SetLogins(std::string(R"([{"Warehouse": 101, "GLN": "6281100000101", "User": ")") + sgbUser +
                            R"(", "Pass": ")" + sgbPass + R"("}])");
        settings->Save();
    }
    std::string Bond(const std::string& vName) {
        return Sql("select coalesce((select \"BndData\" from \"Bonds\" where \"BndGuid\" = 'SFDA' and \"BndName\" = " +
                   prmSQL::SQLStr(vName).str() + " and \"BndID\" = 0), '<none>')");
    }
    // The log from now on. A line an earlier test logged last may still be
    // queued for the main thread (where a logger's lines reach it: at the
    // logger set when it runs) or kept while no logger was set: it reaches
    // the logger it was meant for or none, never this one (a deactivation
    // logged by the test before gave the same id as this test's first).
    std::shared_ptr<stctest::TstcLogLines> CaptureLog() {
        // Runs until the queue is empty, since a pending call may itself queue another.
        while (rtl::ProcessPending()) {
        }
        auto log = std::make_shared<stctest::TstcLogLines>();
        prmClasses::Log()->SetLogger(log);
        // Cleared after SetLogger, not before, because lines kept while no logger was set can
        // arrive once there is one.
        log->Lines.clear();
        return log;
    }

    // Owns the grid, while the form under it is a plain pointer that must go back through
    // Application()->FreeForm.
    std::unique_ptr<TsgbLinesGrid> Lines;
    TsgbBillForm* Form = nullptr;
};

// The key events of a text typed into the editor, one per character.
void TypeInto(TprmCustomEdit& vEdit, const std::string& vText) {
    // Walks UTF-16 units, so a character outside the basic plane would arrive as two events. The
    // key code is Key_unknown, which leaves the text as the one thing that tells the editor what
    // was typed. sendEvent delivers at once, so the event can live on the stack.
    for (const QChar c : QString::fromStdString(vText)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(vEdit.LineEdit(), &press);
    }
}
void PressKey(TprmCustomEdit& vEdit, int vKey, Qt::KeyboardModifiers vModifiers = Qt::NoModifier,
              const QString& vText = {}) {
    QKeyEvent press(QEvent::KeyPress, vKey, vModifiers, vText);
    QCoreApplication::sendEvent(vEdit.LineEdit(), &press);
    // No release event is sent, so the modifiers would otherwise still count as held in later
    // steps and tests. The editor test checks this at its end.
    kvtest::LetGoOfModifiers(vModifiers);
}

} // namespace

// ---------------------------------------------------------------- the barcodes grid

TEST_F(TsgbTest, BarcodesAreWrittenTrimmedAndReadBackInOrderWithTheirNames) {
    // Reads the stored row, adds rows to the grid, writes them, checks the table by SQL and then
    // reads the grid again, so a mistake made alike in writing and reading would still show in the
    // SQL.
    auto grid = rtl::New<TMatBarcodesGrid>();
    EXPECT_EQ(grid->BarcodeCol->Width(), 140);
    EXPECT_EQ(grid->NoteCol->Width(), 160);
    EXPECT_TRUE(grid->PriceCol->IsAbsolute());
    // Hidden columns still carry data: the batch text and id are read from row 0 further down.
    for (TprmCustomColumn* hidden :
         std::vector<TprmCustomColumn*>{grid->CategoryCol, grid->VarietyCol, grid->BatchCol, grid->ImageCol})
        EXPECT_FALSE(hidden->Visible()) << hidden->Name();
    EXPECT_TRUE(grid->UnityCol->Visible());

    grid->ReadGrid(3, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->BarcodeCol->GetText(0), "6281100000010");
    EXPECT_EQ(grid->UnityCol->GetText(0), "Box");
    EXPECT_EQ(grid->UnityCol->GetData(0), 51);
    EXPECT_EQ(grid->BatchCol->GetText(0), "تشغيلة 7");
    EXPECT_EQ(grid->BatchCol->GetData(0), 7);
    EXPECT_EQ(grid->CurCol->GetText(0), "ريال");
    EXPECT_EQ(grid->PriceCol->GetCells(0)->GetAsCurrency(), Currency::FromDouble(45.5));
    EXPECT_EQ(grid->NoteCol->GetText(0), "عبوة كرتون");

    // A row with blanks about a GS1 code, an empty row, a row of a category
    // and a variety priced near the top of the money range in dollars.
    // The top of what the price column holds (18 digits, 4 decimals).
    const Currency top = Currency::FromRaw(999999999999999999LL);
    grid->BeginUpdate();
    // The blanks and the tab stand outside the separators. A trim that removed all control
    // characters would also take the leading and trailing separator, and the check below would
    // fail.
    grid->BarcodeCol->GetForceCells(1)->SetAsString("  " + sgbGS + sgbPack + sgbGS + " \t");
    grid->UnityCol->GetForceCells(1)->SetAsData64(50);
    // Row 2 is skipped on purpose. It is left empty, must not be stored, and the numbers must
    // close up: grid row 3 becomes MbrNumber 2.
    grid->BarcodeCol->GetForceCells(3)->SetAsString("6281100000041");
    grid->CategoryCol->GetForceCells(3)->SetAsData64(12);
    grid->VarietyCol->GetForceCells(3)->SetAsData64(60);
    grid->CurCol->GetForceCells(3)->SetAsData64(2);
    // The raw value counts ten-thousandths: 999999999999999999 is 99999999999999.9999. A detour
    // through double would round it, since a double holds about 15 to 17 significant digits.
    grid->PriceCol->GetForceCells(3)->SetAsCurrency(top);
    grid->NoteCol->GetForceCells(3)->SetAsString(std::string(200, 'N'));
    grid->EndUpdate();
    grid->SetModified(true);
    grid->WriteGrid(3, prmClasses::MakeParams());

    // Each nullable id is wrapped in coalesce because || with a null gives null and string_agg
    // leaves nulls out, so a row with one missing id would vanish from the result. The separator,
    // chr(29), is replaced by visible text.
    EXPECT_EQ(Sql("select string_agg(\"MbrNumber\" || ':' || replace(\"MbrBarcode\", chr(29), '<GS>') || ':' || "
                  "coalesce(\"MbrUnity\"::text, 'null') || ':' || coalesce(\"MbrCategory\"::text, 'null') || ':' || "
                  "coalesce(\"MbrVariety\"::text, 'null') || ':' || coalesce(\"MbrBatch\"::text, 'null') || ':' || "
                  "coalesce(\"MbrCur\"::text, 'null') || ':' || coalesce(\"MbrImage\"::text, 'null'), ' ' order by "
                  "\"MbrNumber\") from \"MatBarcodes\" where \"MbrElement\" = 3"),
              "0:6281100000010:51:null:null:7:1:null "
              "1:<GS>0106281100000027"
              "17271231"
              "10LOT240001<GS>21000000000042<GS>:50:null:null:"
              "null:null:null "
              "2:6281100000041:null:12:60:null:2:null")
        << "blanks trimmed, group separators kept, the empty row left out, ids 0 as null";
    EXPECT_EQ(Sql("select \"MbrPrice\"::text from \"MatBarcodes\" where \"MbrElement\" = 3 and \"MbrNumber\" = 2"),
              "99999999999999.9999");
    // Writing material 3 replaces its own rows, and this catches a delete that is not limited to
    // that material.
    EXPECT_EQ(Sql("select count(*) from \"MatBarcodes\" where \"MbrElement\" = 4"), "1")
        << "another material's rows stay";

    grid->ReadGrid(3, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->BarcodeCol->GetText(1), sgbGS + sgbPack + sgbGS);
    EXPECT_EQ(grid->UnityCol->GetText(1), "Piece");
    EXPECT_EQ(grid->BarcodeCol->GetText(2), "6281100000041");
    EXPECT_EQ(grid->CategoryCol->GetText(2), "حجم عائلي كبير");
    EXPECT_EQ(grid->VarietyCol->GetText(2), "أحمر");
    EXPECT_EQ(grid->CurCol->GetText(2), "دولار");
    EXPECT_EQ(grid->PriceCol->GetCells(2)->GetAsCurrency(), top);
    EXPECT_EQ(grid->NoteCol->GetText(2), std::string(200, 'N'));
}

// The table covers the order of the parts, which is batch, category, variety: code 0417 with B7, L
// and R gives 0417B7LR. A part is added only if the variant is set and has a barcode of its own.
TEST_F(TsgbTest, GenerateBarcodeJoinsTheCodeAndTheVariantParts) {
    auto grid = rtl::New<TMatBarcodesGrid>();
    const struct {
        const char* Barcode;
        Integer Batch, Category, Variety;
        const char* Expected;
    } rows[] = {
        {"", 0, 12, 60, "0417LR"},   // category then variety
        {"", 7, 12, 60, "0417B7LR"}, // batch first
        {"", 7, 0, 0, "0417B7"},     //
        {"", 0, 13, 0, "0417"},      // a category without a barcode part adds nothing
        {"X-1", 7, 12, 60, "X-1"},   // a barcode stays
        {"", 0, 0, 0, ""},           // no variant: left alone
        {"", 0, 0, 60, "0417R"},
    };
    grid->BeginUpdate();
    // All cases share one grid, so a single GenerateBarcode call has to treat each row by its own
    // variants. An id of 0 means that the variant is not set.
    for (Integer row = 0; row < Integer(std::size(rows)); ++row) {
        grid->BarcodeCol->GetForceCells(row)->SetAsString(rows[row].Barcode);
        grid->UnityCol->GetForceCells(row)->SetAsData64(50);
        grid->BatchCol->GetForceCells(row)->SetAsData64(rows[row].Batch);
        grid->CategoryCol->GetForceCells(row)->SetAsData64(rows[row].Category);
        grid->VarietyCol->GetForceCells(row)->SetAsData64(rows[row].Variety);
    }
    grid->EndUpdate();
    grid->GenerateBarcode("0417");
    for (Integer row = 0; row < Integer(std::size(rows)); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid->BarcodeCol->GetText(row), rows[row].Expected);
    }
}

// ---------------------------------------------------------------- the barcode column

TEST_F(TsgbTest, TheEditorTakesLettersDigitsAndGroupSeparatorsOnly) {
    TsgbLinesGrid& grid = BillLines(101);
    TMatBarcodesCol* column = grid.Barcodes();
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(column->UseRightToLeftAlignment());
    PutBarcode(grid, 0, "ABC");

    // One keyboard action. Type sends Text character by character without key codes, and Press
    // sends a single key with its modifiers and Text as the event's text.
    struct TStep {
        enum { Type, Press } Kind;
        std::string Text;
        int Key = 0;
        Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    };
    const auto type = [](std::string vText) { return TStep{TStep::Type, std::move(vText)}; };
    const auto key = [](int vKey, Qt::KeyboardModifiers vModifiers = Qt::NoModifier, std::string vText = {}) {
        return TStep{TStep::Press, std::move(vText), vKey, vModifiers};
    };
    // One editing session on the cell holding ABC. Typed matters with eaChar, where it is the
    // character that opened the editor; an empty Clipboard means the clipboard is emptied.
    struct TCase {
        const char* Name;
        TprmEditAction Action;
        char32_t Typed;
        std::string Clipboard;
        std::vector<TStep> Steps;
        std::string Expected;
    };
    // eaChar starts from the typed character and drops the old text: k, then a hyphen that is
    // ignored, then 7 gives k7. eaReturn and eaMouse start from ABC, so a backspace leaves AB. The
    // text \x16 is the control character a keyboard yields for Ctrl+V; it must not enter the
    // barcode, and a paste replaces ABC, not extends it.
    const TCase cases[] = {
        {"letter, hyphen, digit", eaChar, U'k', "", {type("-"), type("7")}, "k7"},
        {"a hyphen starts nothing", eaChar, U'-', "", {type("x")}, "x"},
        {"return starts with the cell", eaReturn, 0, "", {type("D")}, "ABCD"},
        {"backspace", eaMouse, 0, "", {type("\b")}, "AB"},
        {"a full stop clears", eaReturn, 0, "", {type("."), type("9")}, "9"},
        {"punctuation and blanks are ignored", eaReturn, 0, "", {type(" /+*,")}, "ABC"},
        {"the group separator is kept", eaReturn, 0, "", {type(sgbGS + "21")}, "ABC" + sgbGS + "21"},
        {"Delete clears", eaReturn, 0, "", {key(Qt::Key_Delete)}, ""},
        {"Ctrl+V with an empty clipboard keeps", eaReturn, 0, "", {key(Qt::Key_V, Qt::ControlModifier, "\x16")}, "ABC"},
        {"Ctrl+V takes the clipboard", eaReturn, 0, sgbPack, {key(Qt::Key_V, Qt::ControlModifier, "\x16")}, sgbPack},
        {"Ctrl+Shift+V is no paste",
         eaReturn,
         0,
         sgbPack,
         {key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, "\x16")},
         "ABC"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The clipboard outlives a case, so it is set or emptied each time; a leftover pack would
        // spoil the case that pastes from an empty one.
        if (c.Clipboard.empty())
            osDesktop::Desktop().EmptyClipboard();
        else
            osDesktop::Desktop().SetClipboardData(osDesktop::CF_UNICODETEXT, rtl::Utf8ToUtf16LEBytes(c.Clipboard));
        ASSERT_TRUE(OpenBarcode(grid, 0, c.Action, c.Typed));
        TprmCustomEdit* edit = column->EditControl();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->ClassName(), "TMatBarcodesEdit");
        // The editor reports read-only although the steps change its text: the changes come from
        // its own key handling, which is where unwanted characters are dropped. 0x409 is the
        // Windows identifier of US English.
        EXPECT_TRUE(edit->ReadOnly());
        EXPECT_EQ(edit->LangID(), 0x409);
        for (const TStep& step : c.Steps) {
            if (step.Kind == TStep::Type)
                TypeInto(*edit, step.Text);
            else
                PressKey(*edit, step.Key, step.Modifiers, QString::fromStdString(step.Text));
        }
        EXPECT_EQ(column->EditText(), c.Expected);
        EXPECT_EQ(edit->Text(), c.Expected);
        // Closes without accepting. The cell keeps ABC, which the next case relies on as its
        // starting text.
        grid.CloseEdit(false, gmNone);
        EXPECT_EQ(column->GetText(0), "ABC") << "a cancelled edit changes nothing";
    }
    grid.SetCurRow(0);
    grid.SetCurCol(column->VisibleIndex());
    EXPECT_FALSE(column->OpenEdit(eaNone, 0));
    EXPECT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier) << "Ctrl+Shift+V leaves no key held";
    EXPECT_FALSE(osDesktop::Desktop().IsKeyDown(0x10)) << "so a later Shift+click test starts without Shift";
}

// A scanner types a GS1 code, group separators and all, and Enter: the line
// finds the material by its barcode, the cell keeps the separators and shows
// the code without them, left to right in both directions.
TEST_F(TsgbTest, AScannedGS1CodeKeepsItsSeparatorsAndShowsWithoutThem) {
    // Stores the pack, separator included, as a further barcode of material 4, so the scan finds
    // that material only if the separator survives both typing and lookup.
    Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\") values (4, 1, " +
        prmSQL::SQLStr(sgbPack).str() + ", 50)");
    const kvtest::TempDir pictures;
    // The loop variable shares its name with the namespace rtl. Calls such as rtl::ProcessPending
    // still resolve, because a name before :: is looked up among namespaces and types only.
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        const vqetest::TRecordButtonsLanguage language(rtl);
        // Must come before BillLines, which copies the application's direction to the grid.
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        TsgbLinesGrid& grid = BillLines(101);
        EXPECT_EQ(grid.UseRightToLeftAlignment(), rtl) << "the direction of the language";
        TMatBarcodesCol* column = grid.Barcodes();
        // A scanner's first key opens the cell and the rest goes to the editor, so 0, the first
        // character of the pack, is passed here and the typing starts at the second.
        ASSERT_TRUE(OpenBarcode(grid, 0, eaChar, U'0'));
        TypeInto(*column->EditControl(), sgbPack.substr(1));
        PressKey(*column->EditControl(), Qt::Key_Return, Qt::NoModifier, "\r");
        EXPECT_FALSE(column->Editing()) << "Enter accepts";
        EXPECT_EQ(column->GetText(0), sgbPack);
        EXPECT_EQ(column->GetCells(0)->DisplayText(), sgbPackShown);
        EXPECT_EQ(grid.BtmElementCol->GetData(0), 4) << "the material of the barcode";
        EXPECT_TRUE(Messages->Shown.empty()) << (Messages->Shown.empty() ? "" : Messages->Shown[0]);

        Form->Show();
        // Lets the work queued by showing the form finish before the picture is taken.
        while (rtl::ProcessPending()) {
        }
        const QImage image = grid.Grab().convertToFormat(QImage::Format_RGB32);
        vqetest::SavePicture(image, pictures, rtl ? "stc-barcode-line-rtl.png" : "stc-barcode-line-ltr.png");
        EXPECT_FALSE(column->TextFlags().Contains(txtRtlReading)) << "barcodes read left to right";
        Form->Hide();
        // Takes the pair down within the loop, as the next pass calls BillLines again.
        Lines.reset();
        Application()->FreeForm(Form);
        Form = nullptr;
    }
}

// ---------------------------------------------------------------- track-and-trace actions

class TsgbStandInTest : public TsgbTest {
public:
    void SetUp() override {
        TsgbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        if (!StandIn.Usable()) GTEST_SKIP() << StandIn.Why();
        Log = CaptureLog();
        ASSERT_TRUE(StandIn.Started());
        StandIn.AddLogin(sgbUser, sgbPass, "6281100000101");
        SaveLogin();
        // Prompts answered through Messages are accepted unless a test changes this; the text they
        // return comes from Messages->Inputs.
        Messages->Answer = mrOk;
    }
    void TearDown() override {
        // Puts the fixture's own message box back before Box is dropped, whether or not the test
        // used AnswerInputBox.
        prmClasses::MsgBox()->SetMsgBoxer(Messages);
        Box.reset();
        TsgbTest::TearDown();
    }
    // The reason prompt is answered in the framework's input box with vReason.
    void AnswerInputBox(const std::string& vReason) {
        // From here on messages go to a real TMsgBox instead of Messages, so its input form is
        // really opened. One Box serves the whole test.
        if (!Box) Box = std::make_shared<TMsgBox>();
        prmClasses::MsgBox()->SetMsgBoxer(Box);
        Box->OnDialogCreated = [this, vReason](TMsgForm* Form) {
            Box->OnDialogCreated = nullptr;
            Prompts.push_back(Form->Msg());
            // The zero timer runs once control is back in an event loop, which is the dialog's
            // own. By then the form is built and shown, and setting its modal result closes it.
            QTimer::singleShot(0, [Form, vReason] {
                ASSERT_NE(Form->TextBox, nullptr);
                Form->TextBox->SetText(vReason);
                Form->SetModalResult(mrOk);
            });
        };
    }

    sfdaTest::TsfdaStandIn StandIn;
    std::shared_ptr<stctest::TstcLogLines> Log;
    std::shared_ptr<TMsgBox> Box;
    // The texts of prompts shown through Box. Prompts that go to Messages are counted in
    // Messages->Shown instead.
    std::vector<std::string> Prompts;
};

// Follows one barcode through two clicks. The first asks for a reason, sends the request and
// stores the returned id as a bond; the second asks again, finds the bond and logs its id without
// a call.
TEST_F(TsgbStandInTest, ASecondDeactivationAsksAgainButSendsNothing) {
    TsgbLinesGrid& grid = BillLines(101);
    PutBarcode(grid, 0, sgbPack);
    AnswerInputBox("عبوة تالفة أثناء النقل");
    grid.Barcodes()->DeactivateClick(nullptr);
    const std::vector<sfdaTest::TsfdaStandInRequest> sent = StandIn.Requests("DeactivationService");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].Valid) << sent[0].Errors;
    EXPECT_EQ(sent[0].User, sgbUser);
    EXPECT_EQ(sent[0].Value("request.DR"), "70");
    EXPECT_EQ(sent[0].Value("request.EXPLANATION"), "عبوة تالفة أثناء النقل");
    // The GTIN is the 14 digits after the leading 01, without that identifier.
    EXPECT_EQ(sent[0].Value("request.PRODUCTLIST[0].GTIN"), "06281100000027");
    // The bond's name holds the full barcode with its separator, so the shown form of the code
    // would not find it.
    const std::string id = Bond("Deactivate." + sgbPack);
    ASSERT_NE(id, "<none>");
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(Log->CountOf("NOTIFICATIONID [" + id + "]"), 1);

    AnswerInputBox("مرة ثانية");
    grid.Barcodes()->DeactivateClick(nullptr);
    EXPECT_EQ(Prompts.size(), 2u) << "the reason is asked again";
    EXPECT_EQ(StandIn.Requests("DeactivationService").size(), 1u) << "the bond stops a second call";
    EXPECT_EQ(Log->CountOf("NOTIFICATIONID [" + id + "]"), 2) << "the stored id is logged";
    EXPECT_EQ(Log->CountOf(sgbPass), 0) << "the login is never logged";
}

// Three ways out before a call: an accepted but empty reason, a reason with the prompt cancelled,
// and a line without a barcode, which ends before the prompt. That makes two prompts for three
// clicks.
TEST_F(TsgbStandInTest, AnEmptyOrCancelledReasonSendsNothing) {
    TsgbLinesGrid& grid = BillLines(101);
    PutBarcode(grid, 0, sgbPack);
    Messages->Inputs = {""};
    grid.Barcodes()->DeactivateClick(nullptr);
    Messages->Answer = mrCancel;
    Messages->Inputs = {"سبب"};
    grid.Barcodes()->DeactivateClick(nullptr);
    PutBarcode(grid, 1, "");
    Messages->Answer = mrOk;
    grid.Barcodes()->DeactivateClick(nullptr);
    // Asked without a service name, so a call to any service would be noticed.
    EXPECT_TRUE(StandIn.Requests().empty());
    EXPECT_EQ(Messages->Shown.size(), 2u) << "asked twice; not for the empty barcode";
    EXPECT_EQ(Bond("Deactivate." + sgbPack), "<none>");
}

TEST_F(TsgbStandInTest, CancellingCallsOnlyForADeactivatedBarcodeAndOnce) {
    TsgbLinesGrid& grid = BillLines(101);
    PutBarcode(grid, 0, sgbPack);
    // Without a Deactivate bond the cancellation stops before the service. The empty barcode on
    // row 1 ends with the same log line, hence the count of two.
    grid.Barcodes()->DeactivateCancelClick(nullptr);
    EXPECT_TRUE(StandIn.Requests().empty());
    EXPECT_EQ(Log->CountOf("empty barcode or not deactivated"), 1);
    PutBarcode(grid, 1, "");
    grid.Barcodes()->DeactivateCancelClick(nullptr);
    EXPECT_EQ(Log->CountOf("empty barcode or not deactivated"), 2);

    grid.SetCurRow(0);
    Messages->Inputs = {"انتهت صلاحيتها"};
    grid.Barcodes()->DeactivateClick(nullptr);
    const std::string deactivated = Bond("Deactivate." + sgbPack);
    ASSERT_NE(deactivated, "<none>");
    // The first click sends the cancellation and stores its id; the second finds that bond and
    // logs the id again, which gives one request but two log lines.
    for (int i = 0; i < 2; ++i)
        grid.Barcodes()->DeactivateCancelClick(nullptr);
    const std::vector<sfdaTest::TsfdaStandInRequest> cancels = StandIn.Requests("DeactivationCancelService");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_TRUE(cancels[0].Valid) << cancels[0].Errors;
    const std::string cancelled = Bond("DeactivateCancel." + sgbPack);
    ASSERT_NE(cancelled, "<none>");
    EXPECT_EQ(Log->CountOf("NOTIFICATIONID [" + cancelled + "]"), 2);
    // The two actions keep separate bonds, told apart by the prefix before the barcode.
    EXPECT_EQ(Bond("Deactivate." + sgbPack), deactivated) << "a cancellation keeps the deactivation's bond";
}

// A bill without a warehouse and a refused call are told to the user and
// leave no bond, so that the action can be sent again.
TEST_F(TsgbStandInTest, ABillWithoutWarehouseOrARefusedCallIsToldAndKeepsNoBond) {
    {
        TsgbLinesGrid& grid = BillLines(0);
        PutBarcode(grid, 0, sgbPack);
        grid.Barcodes()->DeactivateClick(nullptr);
        grid.Barcodes()->DeactivateCancelClick(nullptr);
        // One line for each of the two clicks. Both stop at the warehouse, before a prompt or a
        // barcode check, so the two messages shown are both errors.
        EXPECT_EQ(Log->CountOf("warehouse = 0"), 2);
        ASSERT_EQ(Messages->Shown.size(), 2u);
        EXPECT_EQ(Messages->Kinds[0], msgkError);
        EXPECT_NE(Messages->Shown[0].find("SFDANoWarehouse"), std::string::npos) << Messages->Shown[0];
        EXPECT_TRUE(StandIn.Requests().empty());
        Lines.reset();
        Application()->FreeForm(Form);
        Form = nullptr;
    }
    // Kinds and Shown run in parallel, entry for entry, so they are emptied together; the indexes
    // below then start at the new prompt.
    Messages->Shown.clear();
    Messages->Kinds.clear();
    TsgbLinesGrid& grid = BillLines(101);
    PutBarcode(grid, 0, sgbPack);
    // The service keeps refusing until Normal is called. A refused request is still recorded,
    // which is why the final count is two.
    StandIn.Fault("DeactivationService", "10204");
    Messages->Inputs = {"تالفة"};
    grid.Barcodes()->DeactivateClick(nullptr);
    ASSERT_EQ(Messages->Shown.size(), 2u) << "the prompt, then the refusal";
    EXPECT_EQ(Messages->Kinds[1], msgkError);
    EXPECT_NE(Messages->Shown[1].find("SFDAFailed"), std::string::npos) << Messages->Shown[1];
    // The key and its space make 11 characters, so a longer message proves that some text of the
    // service follows the key.
    EXPECT_GT(Messages->Shown[1].size(), std::string("SFDAFailed ").size()) << "with the service's reason";
    EXPECT_EQ(Bond("Deactivate." + sgbPack), "<none>");
    EXPECT_EQ(Log->CountOf("NOTIFICATIONID"), 0);

    StandIn.Normal("DeactivationService");
    Messages->Inputs = {"تالفة"};
    grid.Barcodes()->DeactivateClick(nullptr);
    EXPECT_EQ(StandIn.Requests("DeactivationService").size(), 2u) << "sent again after the refusal";
    EXPECT_NE(Bond("Deactivate." + sgbPack), "<none>");
}

// In a grid that is no bill-lines grid (the barcode-groups grid) the column
// offers both items, and they do nothing.
TEST_F(TsgbStandInTest, OutsideABillLinesGridTheItemsArePresentAndDoNothing) {
    // A plain TstcGrid, so the column's stcGrid() is null and the handlers have no bill to take a
    // warehouse from. Showing the code without separators does not depend on it.
    auto grid = rtl::New<TstcGrid>();
    auto* column = TprmCustomColumn::AutoCreate<TMatBarcodesCol>(grid.get(), "colMbrBarcode", "MbrBarcode", 140, "");
    EXPECT_EQ(column->stcGrid(), nullptr);
    grid->BeginUpdate();
    column->GetForceCells(0)->SetAsString(sgbPack);
    grid->EndUpdate();
    EXPECT_EQ(column->GetCells(0)->DisplayText(), sgbPackShown);

    struct TAdded {
        std::string Caption, Name;
        TNotifyEvent OnClick;
    };
    std::vector<TAdded> added;
    // Saves the menu handler when constructed and restores it when the test ends, also when an
    // ASSERT returns early. It is declared after added and so destroyed before it; the handler,
    // which refers to added, is gone by then.
    const struct TScope {
        TOnAddMenuItem Previous = prmEngines::MenuHolder()->OnAddMenuItem();
        ~TScope() { prmEngines::MenuHolder()->SetOnAddMenuItem(Previous); }
    } scope;
    prmEngines::MenuHolder()->SetOnAddMenuItem([&](TObject*, TMenuItemWrapper* Item, bool) {
        // Copies the caption, name and handler out of the item, so the checks below do not depend
        // on how long the item lives.
        added.push_back({Item->Caption, Item->Name, Item->OnClick});
    });
    column->BuildMenu();
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].Caption, "Deactivate");
    EXPECT_EQ(added[1].Caption, "Deactivate Cancel");
    for (const TAdded& item : added) {
        ASSERT_TRUE(item.OnClick);
        item.OnClick(nullptr);
    }
    EXPECT_TRUE(StandIn.Requests().empty());
    EXPECT_TRUE(Messages->Shown.empty()) << "no prompt, no message";
    // Neither log line may appear, which shows that the handlers return before they look at the
    // warehouse or the barcode.
    EXPECT_EQ(Log->CountOf("warehouse = 0") + Log->CountOf("empty barcode"), 0);
}
