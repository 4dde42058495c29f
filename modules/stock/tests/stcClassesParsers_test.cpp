// The scales' barcode parser, the material imports (kinds 40 and 41) from
// files in UTF-8, UTF-8 with a byte-order mark and UTF-16 with either byte
// order (made by iconv), and the barcode group, on a firm database of the
// test PostgreSQL.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeEditParser.h"

#include "framework/engines/prmEngines.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fstream>

// The font library keeps its pattern caches until the process ends, which the
// leak checker would report after the scale editor's test draws its window.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook by its exact C name, hence the extern "C". Each line of the
    // returned text is one suppression, matched against the module, function and file names in a
    // leak's stack, so only leaks passing through fontconfig are hidden.
    return "leak:libfontconfig.so\n";
}

namespace {

// Group material 20 "أغذية" of class 4 whose default unit is 1 "قطعة";
// units 1 "قطعة" and 2 "Box"; material 21 "عصير" (code "J-1") exists with
// a descriptor value of number 7.
class stcParsersTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        // A fatal failure or a skip inside the base SetUp returns from that function alone, so it
        // has to be checked here before the inserts run against a firm that may not be there.
        if (HasFatalFailure() || IsSkipped()) return;
        // The next value drawn from the sequence lies above 1000, clear of the ids written by hand
        // here and in the tests.
        Run("select setval('SeqElmID', 1000)");
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (1, 'قطعة'), (2, 'Box')");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"MatClass\") values (20, 'أغذية', "
            "true, 4)");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\", \"MtuIsBase\") "
            "values (20, 0, 1, 1, true)");
        // No import below maps the barcode column, so 'keep' must survive every update of this
        // material.
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmParent\", \"MatClass\", "
            "\"ElmBarcode\") values (21, 'عصير', 'J-1', 20, 4, 'keep')");
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values (300, 'اللون', 0, "
            "'{Materials}')");
        // Number 7 is deliberately unlike 2, the position of the descriptor column in the import,
        // so a renumbered value would show.
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdDescriptor\", \"DscdNumber\", \"DscdValue\") "
            "values ('Elements', 21, 300, 7, 'أحمر')");
    }
    // Builds a semicolon-separated parser of the given kind. The order of vFields is the order of
    // the columns in the text, and each item is bound to the parser's field of the same name.
    // Parent starts as group 20; a test that needs another group sets it again before calling
    // Process.
    std::unique_ptr<TprmCustomParser> Parser(Integer vClassing, const std::vector<std::string>& vFields) {
        std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(vClassing);
        EXPECT_NE(parser, nullptr);
        parser->SetDelimiter(u';');
        for (const std::string& name : vFields)
            parser->RegisterItem(name)->SetField(parser->Fields().Find(name));
        parser->Params()->GetParam("Parent")->SetAsInteger(20);
        return parser;
    }
    // The text as a file of the code page (iconv's name), with a byte-order mark when asked.
    std::string File(const std::string& vText, const char* vCode, bool vMark) {
        const std::string source = Dir.File("source.txt");
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // iconv reads it. Binary mode keeps the bytes as given.
        std::ofstream(source, std::ios::binary) << vText;
        int status = 0;
        std::string converted = kvtest::RunTool({"iconv", "-f", "UTF-8", "-t", vCode, source}, status);
        EXPECT_EQ(status, 0);
        std::string mark;
        // iconv writes no mark when the byte order is part of the encoding's name, so U+FEFF is
        // put in front by hand: EF BB BF in UTF-8, FF FE in little-endian and FE FF in big-endian
        // UTF-16. A code other than the first two gets the big-endian mark.
        if (vMark) mark = std::string(vCode) == "UTF-8" ? "\xEF\xBB\xBF" : std::string(vCode) == "UTF-16LE" ? "\xFF\xFE" : "\xFE\xFF";
        const std::string path = Dir.File(std::string("import-") + vCode + (vMark ? "-bom" : "") + ".txt");
        std::ofstream(path, std::ios::binary) << mark << converted;
        return path;
    }
    kvtest::TempDir Dir;
};

} // namespace

TEST_F(stcParsersTest, ImportsFromEveryEncodingUpdatingOnlyMappedColumns) {
    struct TCase {
        const char* Code;
        bool Mark;
    } cases[] = {{"UTF-8", false}, {"UTF-8", true}, {"UTF-16LE", true}, {"UTF-16BE", true}};
    for (const TCase& item : cases) {
        SCOPED_TRACE(std::string(item.Code) + (item.Mark ? " with mark" : ""));
        // The rounds share one database, so each first undoes what the next checks rely on. The
        // new material's descriptor value goes too, as the query below gathers the values of all
        // materials and would list a leftover.
        Run("delete from \"DscData\" where \"DscdDescriptor\" = 300 and \"DscdID\" <> 21");
        // With N-1 gone, the import has to insert it again in each round instead of updating it.
        Run("delete from \"Materials\" where \"ElmCode\" = 'N-1'");
        Run("update \"Materials\" set \"ElmName\" = 'عصير' where \"ElmID\" = 21");
        // J-1 matches the existing material and is updated, while N-1 is unknown and is inserted.
        // The last two columns give a unit and its exchange.
        const std::string path = File("J-1;عصير برتقال طبيعي;أخضر;Box;12\nN-1;ماء معدني;أزرق;قطعة;0\n", item.Code,
                                      item.Mark);
        std::unique_ptr<TprmCustomParser> parser =
            Parser(40, {"ElmCode", "ElmName", "Dsc300", "UntName", "UntExchange"});
        ASSERT_TRUE(parser->Process(path));
        EXPECT_EQ(Sql("select \"ElmName\" || '|' || \"ElmBarcode\" from \"Materials\" where \"ElmID\" = 21"),
                  "عصير برتقال طبيعي|keep");
        // The existing value keeps its number; the new material's takes the item's position.
        EXPECT_EQ(Sql("select string_agg(\"DscdNumber\" || ':' || \"DscdValue\", ',' order by \"DscdNumber\" desc) from "
                      "\"DscData\" where \"DscdDescriptor\" = 300"),
                  "7:أخضر,2:أزرق");
        // The text has no column for either value: the parent comes from the Parent parameter, and
        // the class equals that of group 20.
        EXPECT_EQ(Sql("select \"ElmParent\" || '|' || \"MatClass\" from \"Materials\" where \"ElmCode\" = 'N-1'"),
                  "20|4");
        // N-1 names unit 1 with exchange 0, yet ends with a single row of that unit at exchange 1.
        // trim_scale drops trailing zeros, so the comparison doesn't depend on the column's scale.
        EXPECT_EQ(Sql("select string_agg(\"MtuUnity\" || 'x' || trim_scale(\"MtuExchange\"), ',') from \"MatUnits\" m "
                      "join \"Materials\" e on e.\"ElmID\" = m.\"MtuElement\" where e.\"ElmCode\" = 'N-1'"),
                  "1x1");
    }
    // Four imports of the same Box line leave one row for the unit, so a repeated import doesn't
    // add it twice.
    EXPECT_EQ(Sql("select count(*) from \"MatUnits\" where \"MtuElement\" = 21 and \"MtuUnity\" = 2"), "1");
}

TEST_F(stcParsersTest, AnUnknownUnitRollsTheWholeImportBack) {
    std::unique_ptr<TprmCustomParser> parser = Parser(40, {"ElmCode", "ElmName", "UntName"});
    // The good line comes first, so A-1 is missing afterwards only if the failure on the second
    // line undoes it as well.
    const std::string text = "A-1;الأول;قطعة\nA-2;الثاني;Carton\n";
    try {
        // The size is in bytes, not letters, and 65001 is the code page number of UTF-8.
        parser->Process(text.data(), static_cast<Int64>(text.size()), 65001);
        ADD_FAILURE() << "the import went through";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("msgUnityNot Found["), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(" - Carton]"), std::string::npos) << error.what();
    }
    EXPECT_EQ(Sql("select count(*) from \"Materials\" where \"ElmCode\" in ('A-1', 'A-2')"), "0");
    // Without a key column nothing is imported.
    std::unique_ptr<TprmCustomParser> keyless = Parser(40, {"UntName"});
    const std::string line = "قطعة\n";
    keyless->Process(line.data(), static_cast<Int64>(line.size()), 65001);
    // Two of the five are materials 20 and 21 from SetUp; a change to the rows the fixture starts
    // with changes this count.
    EXPECT_EQ(Sql("select count(*) from \"Materials\""), "5");
}

TEST_F(stcParsersTest, ServicesImportThroughTheirView) {
    Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"SrvAccount\") values (70, 'خدمات', true, "
        "590)");
    std::unique_ptr<TprmCustomParser> parser = Parser(41, {"ElmCode", "ElmName"});
    // Replaces the 20 set by Parser, and must come before Process for the new service to land
    // under 60.
    parser->Params()->GetParam("Parent")->SetAsInteger(60);
    const std::string text = "S-1;تركيب\n";
    parser->Process(text.data(), static_cast<Int64>(text.size()), 65001);
    EXPECT_EQ(Sql("select \"ElmName\" || '|' || \"ElmParent\" from \"viewMatServices\" where \"ElmCode\" = 'S-1'"),
              "تركيب|60");
}

TEST_F(stcParsersTest, ScalesParseByTheirPrefixInOrder) {
    // A layout of a 5-digit code and a 5-digit weight of 3 decimals.
    std::unique_ptr<TBarcodeParser> layout = rtl::New<TBarcodeParser>();
    layout->RegisterItem("ElmCode")->SetWidth(5);
    TprmParserItem* weight = layout->RegisterItem("Qnt");
    weight->SetWidth(5);
    weight->SetDecimalCount(3);
    // Scale '21' is inserted before '2', so the order checked below can't come from the order of
    // insertion.
    Run("insert into \"Scales\" (\"SclsID\", \"SclsName\", \"SclsCode\", \"SclsParser\") values (1, 'الميزان ٢١', "
        "'21', " + prmSQL::SQLStr(layout->GetAsString()).str() + "), (2, 'الميزان ٢', '2', " +
        prmSQL::SQLStr(layout->GetAsString()).str() + "), (3, 'بلا رمز', null, " +
        prmSQL::SQLStr(layout->GetAsString()).str() + "), (4, 'بلا تخطيط', '9', '')");
    TScaleItems scales(*Session);
    scales.Reload();
    ASSERT_EQ(scales.Count(), 4);
    EXPECT_EQ(scales.Items(0).Code, "2");
    // Code "2" sorts before "21" and parses "21...".
    std::unique_ptr<TBarcodeParser> parser = scales.CreateBarcodeParser("2112345012505");
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->AsString("ElmCode"), "11234");
    EXPECT_EQ(parser->AsCurrency("Qnt"), stctest::WriterMoney("50.125"));
    // The scale without a code takes what the coded ones leave.
    parser = scales.CreateBarcodeParser("7700001000250");
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->AsString("ElmCode"), "77000");
    EXPECT_EQ(stcClasses::LookupScaleParser(*Agent, 4), "");
    EXPECT_EQ(stcClasses::LookupScaleParser(*Agent, 0), "");
}

TEST_F(stcParsersTest, BarcodeGroupsAndTheBarcodeTable) {
    // The two barcodes differ only in case and belong to the same material, so each lookup below
    // must compare case exactly.
    Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", \"MbrPrice\") values "
        "(21, 0, 'ABC-1', 1, 7.5), (21, 1, 'abc-1', 1, 8)");
    Run("insert into \"MbrGroups\" (\"MrgID\", \"MrgName\") values (5, 'عروض')");
    Run("insert into \"MrgLists\" (\"MglGroup\", \"MglNumber\", \"MglBarcode\") values (5, 0, 'ABC-1')");
    // The result has three outcomes: the group's id for a listed barcode, 0 for a known barcode in
    // no group, and -1 for an unknown one.
    EXPECT_EQ(stcClasses::LookupBarcodeGroup(*Agent, "ABC-1"), 5);
    EXPECT_EQ(stcClasses::LookupBarcodeGroup(*Agent, "abc-1"), 0);
    EXPECT_EQ(stcClasses::LookupBarcodeGroup(*Agent, "nothing"), -1);
    EXPECT_EQ(stcClasses::LookupBarcodeGroup(*Agent, ""), -1);
    TstcBarcodeHashList barcodes;
    barcodes.Load(Transaction());
    ASSERT_EQ(barcodes.Count(), 2);
    ASSERT_NE(barcodes.Find("abc-1"), nullptr);
    EXPECT_EQ(barcodes.Find("abc-1")->Price, Currency(8));
    // The class isn't part of the barcode row; it is that of material 21.
    EXPECT_EQ(barcodes.Find("ABC-1")->MatClass, 4);
    EXPECT_EQ(barcodes.Find("Abc-1"), nullptr);
}

TEST_F(stcParsersTest, TheScaleLayoutIsStoredOnlyAfterTheEditorsOK) {
    tkForms::EnsureApplication();
    // A 5-digit code, then a 5-digit weight.
    std::unique_ptr<TBarcodeParser> layout = rtl::New<TBarcodeParser>();
    layout->RegisterItem("ElmCode")->SetWidth(5);
    layout->RegisterItem("Qnt")->SetWidth(5);
    const std::string before = layout->GetAsString();
    Run("insert into \"Scales\" (\"SclsID\", \"SclsName\", \"SclsCode\", \"SclsParser\") values (5, 'ميزان الخضار', "
        "'27', " + prmSQL::SQLStr(before).str() + ")");
    // No dialog handler is registered yet, so id 0 has to be turned down without the editor
    // opening.
    EXPECT_FALSE(stcClasses::EditScaleParser(*Agent, 0));
    // The handler is registered before the call that opens the editor. It makes the same change as
    // the later one, so the button pressed is what decides whether the layout is stored.
    vqetest::OnDialog<TEditParserForm>([](TEditParserForm& Editor) {
        Editor.Grid.SetActiveRow(0);
        Editor.Grid.WidthCol->SetAsInteger(7);
        Editor.CloseBtn.Click();
    });
    EXPECT_FALSE(stcClasses::EditScaleParser(*Agent, 5));
    EXPECT_EQ(stcClasses::LookupScaleParser(*Agent, 5), before) << "cancelled";

    std::string name;
    Integer rows = 0;
    // The values are copied out while the editor is open and checked after the call returns, when
    // the form may be gone.
    vqetest::OnDialog<TEditParserForm>([&](TEditParserForm& Editor) {
        name = Editor.NameEdit.Text();
        rows = Editor.Grid.RowCount();
        Editor.Grid.SetActiveRow(0);
        Editor.Grid.WidthCol->SetAsInteger(7);
        Editor.OKBtn.Click();
    });
    EXPECT_TRUE(stcClasses::EditScaleParser(*Agent, 5));
    EXPECT_EQ(name, "Barcode Parser");
    EXPECT_GE(rows, 2) << "the stored layout was loaded into the editor";
    // Reading the stored text back into a parser checks the layout itself, whatever the text form
    // looks like.
    TBarcodeParser stored;
    stored.SetAsString(stcClasses::LookupScaleParser(*Agent, 5));
    ASSERT_EQ(stored.Count(), 2);
    EXPECT_EQ(stored.Items(0)->Name(), "ElmCode");
    EXPECT_EQ(stored.Items(0)->Width(), 7);
    // The second item keeps its width of 5, so the edit of row 0 reached the first item alone.
    EXPECT_EQ(stored.Items(1)->Width(), 5);
}
