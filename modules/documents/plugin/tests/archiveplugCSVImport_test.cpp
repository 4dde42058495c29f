// The import wizards' registry and the CSV wizard on a firm database: the
// eight wizards in their order with their privileges and modes; files in
// UTF-8 with a byte-order mark, UTF-16LE, with a header line, ";" and fixed
// widths making documents of the target kind under "Document" or updating a
// document found by its code; amounts read fixed-point and a text that is no
// amount refused with the whole file rolled back; a missing layout name or
// file told while the dialog stays open; the names proposed again after a
// close; the dialog in both reading directions.
#include "modules/documents/plugin/CSVImportWizard.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/model/vqeClasses.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

class TCsvWizTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TCsvWizTestAgent"; }
};

constexpr Integer cCsvWizKind = 4300;
constexpr Integer cCsvWizType = 4301;

// One saved layout of the documents import.
struct TCsvWizLayout {
    std::string Name;
    char16_t Delimiter = u';';
    Integer SkipLines = 0;
    std::vector<std::string> Fields;
    std::vector<Integer> Widths; // empty: delimited
};

void CsvWizSaveLayout(const TCsvWizLayout& vLayout) {
    std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(1);
    ASSERT_NE(parser, nullptr);
    parser->SetName(vLayout.Name);
    parser->SetDelimiter(vLayout.Delimiter);
    parser->SetSkipLines(vLayout.SkipLines);
    for (size_t i = 0; i < vLayout.Fields.size(); ++i) {
        TprmParserItem* item = parser->RegisterItem(vLayout.Fields[i]);
        item->SetField(parser->Fields().Find(vLayout.Fields[i]));
        if (i < vLayout.Widths.size()) item->SetWidth(vLayout.Widths[i]);
    }
    parser->Save();
}

std::string CsvWizUtf16(const std::string& vText) {
    const std::u16string units = rtl::Utf8ToUtf16(vText);
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

class CsvWizardTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        if (IsSkipped()) return;
        tkForms::EnsureApplication();
        RegisterAgents<TCsvWizTestAgent>("TCsvWizTestAgent");
        CSVImportWizard::Register();
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (" + std::to_string(cCsvWizKind) +
            ", 'أرشيف العقود والمراسلات الرسمية للإدارة العامة', 'Archives'), (4302, 'أرشيف آخر', 'Archives')");
        Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (" + std::to_string(cCsvWizType) +
            ", 'عقد توريد', 'Documents')");
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
            "(41, 'رقم الوارد', 'N', 0, 'Text', '', 1, '{Archives}'), "
            "(43, 'المبلغ', 'M', 2, 'Currency', '', 2, '{Archives}')");
        // An existing contract found by its code; the same code in another kind stays.
        Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocCode\", \"DocParent\", \"DocMuniment\", "
            "\"DocVersion\") values (6000000001, 'عقد قديم', 'K-1', 0, " +
            std::to_string(cCsvWizKind) + ", 0), (6000000002, 'عقد في أرشيف آخر', 'K-1', 0, 4302, 0)");
        ASSERT_NE(LogInManager(), nullptr);
    }
    void TearDown() override {
        while (Application() != nullptr && Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        vqetest::TScreensTest::TearDown();
    }
    std::string WriteFile(const std::string& vName, const std::string& vBytes) {
        const std::string path = Dir.File(vName);
        std::ofstream(path, std::ios::binary) << vBytes;
        return path;
    }
    TAttachmentsInfo Target() const {
        TAttachmentsInfo info;
        info.Guid = "Documents";
        info.RefMuniment = cCsvWizKind;
        info.RefID = 0;
        info.RefNumber = 0;
        info.RefData = 0;
        info.RefName = "أرشيف العقود والمراسلات الرسمية للإدارة العامة";
        return info;
    }
    TCSVImportWizardForm* Open(const std::string& vFile, const std::string& vLayout) {
        auto* form = TprmForm::CreateModal<TCSVImportWizardForm>();
        form->SeTAttachmentsInfo(Target());
        form->FileEdit.SetText(vFile);
        form->ParsersEdit.SetText(vLayout);
        return form;
    }
    // "name|code|parent|kind|type|element" of the documents of the kind, by code.
    std::string KindDocs() {
        return Sql("select coalesce(string_agg(concat_ws('|', \"DocName\", \"DocCode\", \"DocParent\", "
                   "\"DocMuniment\", coalesce(\"DocType\"::text, 'null'), coalesce(\"DocElement\"::text, 'null')), "
                   "' ; ' order by \"DocCode\"), '') from \"Documents\" where \"DocMuniment\" = " +
                   std::to_string(cCsvWizKind));
    }
    std::string Amount(const std::string& vCode) {
        return Sql("select coalesce(string_agg((\"DscdValue\"::numeric(19, 4))::text, ','), '') from \"DscData\" d "
                   "join \"Documents\" on \"DocID\" = d.\"DscdID\" where d.\"DscdGuid\" = 'Documents' and "
                   "d.\"DscdDescriptor\" = 43 and \"DocMuniment\" = " +
                   std::to_string(cCsvWizKind) + " and \"DocCode\" = '" + vCode + "'");
    }

    kvtest::TempDir Dir;
    prmtablegridtest::TBoxerScope Boxes;
};

} // namespace

// ---------------------------------------------------------------- registry

TEST_F(CsvWizardTest, TheEightWizardsAreRegisteredOnceInOrderWithTheirModes) {
    CSVImportWizard::Register(); // a second run adds nothing
    TvqrImportWizards& wizards = vqrImportWizards();
    std::vector<std::string> rows;
    for (Integer i = 0; i < wizards.Count(); ++i) {
        const TvqrImportWizard* wizard = wizards.Items(i);
        const TvqrImportWizardModes modes = wizard->SupportModes();
        int mask = 0;
        for (TvqrImportWizardMode mode : {iwmNone, iwmDocuments, iwmAttachments})
            if (modes.Contains(mode)) mask |= 1 << mode;
        rows.push_back(wizard->Guid() + ":" + std::to_string(mask));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"CSVImportWizard:2", "FilesImportWizard:6", "AttachmentsImportWizard:4",
                                              "ArchiveImportWizard:2", "TwainImportWizard:6", "WIAImportWizard:6",
                                              "AttImportWizard:4", "ClipImportWizard:4"}));
    ASSERT_NE(wizards.Find("csvimportwizard"), nullptr) << "found by its privilege, case ignored";
    EXPECT_EQ(wizards.Find("csvimportwizard")->ClassName(), "TCSVImportWizard");
    EXPECT_TRUE(wizards.Find("CSVImportWizard")->Enabled());
    EXPECT_FALSE(wizards.Find("ClipImportWizard")->Execute(iwmAttachments, Target()))
        << "a wizard whose dialog is not here yet imports nothing";
    EXPECT_NE(wizards.Find("CSVImportWizard")->Caption().find("CSV"), std::string::npos)
        << "the translation of its caption id: " << wizards.Find("CSVImportWizard")->Caption();
    EXPECT_FALSE(wizards.Find("CSVImportWizard")->Execute(iwmNone, Target())) << "no mode runs nothing";
}

// ---------------------------------------------------------------- the import

struct TCsvWizFileCase {
    const char* Title;
    TCsvWizLayout Layout;
    std::string Bytes;
};

TEST_F(CsvWizardTest, EachFileFormMakesDocumentsOfTheKindAndUpdatesTheOneOfItsCode) {
    const std::string lines = "K-1;عقد التوريد المعدل;و-17;12.50\r\nK-9;عقد صيانة المباني;و-18;-922337203685477.5807\r\n";
    const std::vector<TCsvWizFileCase> cases = {
        {"utf-8 with a byte-order mark", {"csv-bom", u';', 0, {"DocCode", "DocName", "Dsc41", "Dsc43"}, {}},
         "\xEF\xBB\xBF" + lines},
        {"utf-16le", {"csv-utf16", u';', 0, {"DocCode", "DocName", "Dsc41", "Dsc43"}, {}}, CsvWizUtf16(lines)},
        {"a header line", {"csv-header", u';', 1, {"DocCode", "DocName", "Dsc41", "Dsc43"}, {}},
         "Code;Name;Number;Amount\n" + lines},
        {"comma", {"csv-comma", u',', 0, {"DocCode", "DocName", "Dsc41", "Dsc43"}, {}},
         "K-1,عقد التوريد المعدل,و-17,12.50\nK-9,عقد صيانة المباني,و-18,-922337203685477.5807\n"},
        {"fixed widths", {"csv-fixed", 0, 0, {"DocCode", "Dsc43", "DocName"}, {4, 22}},
         "K-1 12.50                 عقد التوريد المعدل\nK-9 -922337203685477.5807 عقد صيانة المباني\n"},
    };
    for (const TCsvWizFileCase& c : cases) {
        SCOPED_TRACE(c.Title);
        Run("delete from \"DscData\"");
        Run("delete from \"Documents\" where \"DocID\" <> 6000000001 and \"DocID\" <> 6000000002");
        Run("update \"Documents\" set \"DocName\" = 'عقد قديم' where \"DocID\" = 6000000001");
        CsvWizSaveLayout(c.Layout);
        TCSVImportWizardForm* form = Open(WriteFile(std::string(c.Layout.Name) + ".csv", c.Bytes), c.Layout.Name);
        form->DocTypesEdit.SetData(cCsvWizType);
        form->ImportBtn.Click();
        EXPECT_EQ(form->ModalResult(), mrOk) << (Boxes.Boxer->Messages.empty() ? "" : Boxes.Boxer->Messages.back());
        EXPECT_FALSE(vqeSession()->Transaction()->Active()) << "committed";
        EXPECT_EQ(KindDocs(), "عقد التوريد المعدل|K-1|0|4300|null|null ; عقد صيانة المباني|K-9|0|4300|4301|null")
            << "the old contract keeps its type; the new one is under document 0 with the chosen type";
        EXPECT_EQ(Sql("select \"DocName\" from \"Documents\" where \"DocID\" = 6000000002"), "عقد في أرشيف آخر");
        EXPECT_EQ(Amount("K-1"), "12.5000") << "read fixed-point with \".\"";
        EXPECT_EQ(Amount("K-9"), "-922337203685477.5807") << "the lowest amount kept to the last digit";
        Application()->FreeForm(form);
    }
}

TEST_F(CsvWizardTest, AnAmountThatIsNoNumberIsRefusedAndTheWholeFileRolledBack) {
    CsvWizSaveLayout({"csv-money", u';', 0, {"DocCode", "DocName", "Dsc43"}, {}});
    TCSVImportWizardForm* form =
        Open(WriteFile("money.csv", "K-5;عقد أول;100.25\nK-6;عقد ثان;abc\n"), "csv-money");
    form->ImportBtn.Click();
    EXPECT_EQ(form->ModalResult(), 0) << "the dialog stays open for another try";
    ASSERT_FALSE(Boxes.Boxer->Messages.empty());
    EXPECT_NE(Boxes.Boxer->Messages.back().find("abc"), std::string::npos) << Boxes.Boxer->Messages.back();
    EXPECT_FALSE(vqeSession()->Transaction()->Active());
    EXPECT_EQ(KindDocs(), "عقد قديم|K-1|0|4300|null|null") << "the first line's document went with the rest";
    EXPECT_EQ(Sql("select count(*) from \"DscData\""), "0");
}

TEST_F(CsvWizardTest, WithoutALayoutNameOrAFileTheUserIsToldAndTheDialogStaysOpen) {
    CsvWizSaveLayout({"csv-ok", u';', 0, {"DocCode", "DocName"}, {}});
    const std::string good = WriteFile("ok.csv", "K-7;عقد\n");
    struct TCase {
        const char* Title;
        std::string File, Layout, Message;
    };
    const std::vector<TCase> cases = {
        {"no layout", good, "  ", prmLangs::_(std::string(CSVImportWizard::NoParserNameMsg))},
        {"no file", Dir.File("missing.csv"), "csv-ok", prmLangs::_(std::string(CSVImportWizard::NoFileMsg))},
        {"a folder", Dir.Path(), "csv-ok", prmLangs::_(std::string(CSVImportWizard::NoFileMsg))},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        Boxes.Boxer->Messages.clear();
        TCSVImportWizardForm* form = Open(c.File, c.Layout);
        form->ImportBtn.Click();
        EXPECT_EQ(form->ModalResult(), 0);
        ASSERT_EQ(Boxes.Boxer->Messages.size(), 1u);
        EXPECT_NE(Boxes.Boxer->Messages.back().find(c.Message), std::string::npos) << Boxes.Boxer->Messages.back();
        EXPECT_EQ(KindDocs(), "عقد قديم|K-1|0|4300|null|null");
        Application()->FreeForm(form);
    }
}

TEST_F(CsvWizardTest, TheWizardRunsItsDialogAndKeepsTheNamesAfterClose) {
    CsvWizSaveLayout({"csv-run", u';', 0, {"DocCode", "DocName"}, {}});
    const std::string file = WriteFile("run.csv", "K-8;عقد جديد من المعالج\n");
    TvqrImportWizard* wizard = vqrImportWizards().Find("CSVImportWizard");
    ASSERT_NE(wizard, nullptr);
    const auto onDialog = [](const std::function<void(TCSVImportWizardForm&)>& vAct) {
        TThread::Queue([vAct] {
            for (Integer i = Application()->FormCount() - 1; i >= 0; --i)
                if (auto* form = dynamic_cast<TCSVImportWizardForm*>(Application()->Forms(i));
                    form != nullptr && form->Visible() && form->Modal()) {
                    vAct(*form);
                    return;
                }
        });
    };

    // Closed: nothing imported, the result false, the names kept.
    std::string shownName;
    onDialog([&](TCSVImportWizardForm& vForm) {
        shownName = vForm.StatusBar.Text(0);
        vForm.FileEdit.SetText(file);
        vForm.ParsersEdit.SetText("csv-run");
        vForm.CloseBtn.Click();
    });
    EXPECT_FALSE(wizard->Execute(iwmDocuments, Target()));
    EXPECT_EQ(shownName, Target().RefName);
    EXPECT_EQ(KindDocs(), "عقد قديم|K-1|0|4300|null|null");
    EXPECT_EQ(vqeSession()->UserOptions().GetAsString("LastImportDocFile"), file);
    EXPECT_EQ(vqeSession()->UserOptions().GetAsString("LastImportDocParser"), "csv-run");

    // Opened again: the names proposed; the import closes it with OK.
    std::string proposedFile, proposedLayout;
    onDialog([&](TCSVImportWizardForm& vForm) {
        proposedFile = vForm.FileEdit.Text();
        proposedLayout = vForm.ParsersEdit.Text();
        vForm.ImportBtn.Click();
    });
    EXPECT_TRUE(wizard->Execute(iwmDocuments, Target()));
    EXPECT_EQ(proposedFile, file);
    EXPECT_EQ(proposedLayout, "csv-run");
    EXPECT_EQ(KindDocs(), "عقد قديم|K-1|0|4300|null|null ; عقد جديد من المعالج|K-8|0|4300|null|null");
}

// ---------------------------------------------------------------- pictures

struct TCsvWizPictureCase {
    const char* Language;
    bool RightToLeft;
    const char* Suffix;
};

class CsvWizardShownTest : public CsvWizardTest, public ::testing::WithParamInterface<TCsvWizPictureCase> {};

TEST_P(CsvWizardShownTest, TheDialogReadsInTheLanguagesDirection) {
    const TCsvWizPictureCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    CsvWizSaveLayout({"عقود الموردين ٢٠٢٦", u';', 1, {"DocCode", "DocName"}, {}});
    TCSVImportWizardForm* form = Open("/tmp/عقود الموردين.csv", "عقود الموردين ٢٠٢٦");
    form->DocTypesEdit.SetData(cCsvWizType);
    EXPECT_EQ(form->UseRightToLeftAlignment(), c.RightToLeft);
    EXPECT_EQ(form->ImportBtn.Left() < form->ClientWidth() / 2, !c.RightToLeft) << "the import button leads";
    vqetest::SaveShownPicture(*form, Dir, std::string("archives-csv-wizard-") + c.Suffix + ".png");
    vqetest::ExpectShownCaption(*form);
}

INSTANTIATE_TEST_SUITE_P(Languages, CsvWizardShownTest,
                         ::testing::Values(TCsvWizPictureCase{"Arabic", true, "rtl"},
                                           TCsvWizPictureCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TCsvWizPictureCase>& vInfo) {
                             return std::string(vInfo.param.Language);
                         });
