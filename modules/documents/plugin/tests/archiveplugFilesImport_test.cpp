// The files wizards on a firm database and a temporary tree of folders and
// files: folders and files made documents under the target with its
// department, files attached to their documents, to their folders' documents
// or not at all, types chosen by extension, descriptor values read from the
// files; the counts in the status bar; a 5 GiB sparse file sized exactly; no
// target told in both wizards; the tree's menu folding it and removing a
// node; a file that cannot be stored leaving nothing of the run; the dialog
// disabled while it imports; the quick wizard's several files; the dialog in
// both reading directions.
#include "modules/documents/plugin/CSVImportWizard.h"
#include "modules/documents/plugin/FilesImportWizard.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkOpenDialog.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// An agent type that exists for these tests. The name it returns is the same string SetUp passes
// to RegisterAgents, so change both together.
class TFilesWizTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TFilesWizTestAgent"; }
};

// Ids of the rows SetUp writes. The expected strings below are built from them, for example
// "a|.pdf|...|4402|4410" for a document of the file type in the department.
constexpr Integer cFilesWizKind = 4400;
constexpr Integer cFilesWizFolderType = 4401;
constexpr Integer cFilesWizFileType = 4402;
constexpr Integer cFilesWizPictureType = 4403;
// The document the imports go under. Its row outlives each run: RunDocs leaves it out by this id,
// and the clean-up between cases spares it.
constexpr Integer cFilesWizTarget = 1900000001;
constexpr Integer cFilesWizDepartment = 4410;

// Records what the dialog's import button says on every step of the gauge.
class TFilesWizGaugeSpy : public IGauge {
public:
    // Keeps a reference to the form, so the gauge must let go of the spy before the form is freed.
    explicit TFilesWizGaugeSpy(TFilesImportWizardForm& vForm) : FForm(vForm) {}
    void DoGaugeOperation(TGaugeOperation vOperation, bool, Integer, const std::string&) override {
        // One entry per position step, true when either button is still enabled, so a single true
        // in the list means the dialog could be used in the middle of an import.
        if (vOperation == goPosition) EnabledSeen.push_back(FForm.ImportBtn.Enabled() || FForm.CloseBtn.Enabled());
    }
    std::vector<bool> EnabledSeen;

private:
    TFilesImportWizardForm& FForm;
};

// Seeds one kind, three document types, three descriptors and a target document, and makes the
// tree of files the wizards read. Tests open a dialog with Open(), call its click handlers
// directly and compare the tables through RunDocs() and RunAtts().
class FilesWizardTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        // A skip in the base's SetUp only returns from that function, so without this check the
        // inserts below would still run.
        if (IsSkipped()) return;
        tkForms::EnsureApplication();
        RegisterAgents<TFilesWizTestAgent>("TFilesWizTestAgent");
        CSVImportWizard::Register();
        Run("insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (" +
            std::to_string(cFilesWizDepartment) + ", 'إدارة الشؤون القانونية والعقود', 0)");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (" + std::to_string(cFilesWizKind) +
            ", 'أرشيف العقود والمراسلات الرسمية للإدارة العامة', 'Archives')");
        // The extension lists decide the automatic choice of type: .pdf and .txt lead to the file
        // type, .png and .jpg to the picture type. No list holds .xyz, which makes c.xyz the
        // unmatched file of the tree.
        Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\", \"DctExtension\") values (" +
            std::to_string(cFilesWizFolderType) + ", 'ملف ورقي', 'Documents', null), (" +
            std::to_string(cFilesWizFileType) + ", 'مستند', 'Documents', '.pdf;.txt'), (" +
            std::to_string(cFilesWizPictureType) + ", 'صورة', 'Documents', '.png;.jpg')");
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
            "(51, 'تاريخ الانشاء', 'C', 3, 'Date', '', 1, '{Archives}'), "
            "(52, 'تاريخ التعديل', 'U', 3, 'Date', '', 2, '{Archives}'), "
            "(53, 'الخصائص', 'A', 0, 'Text', '', 3, '{Archives}')");
        // The target carries the department that the imported documents are expected to take over:
        // the dialog is never given one by the tests.
        Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\", \"DocMuniment\", \"DocDepartment\", "
            "\"DocVersion\") values (" +
            std::to_string(cFilesWizTarget) + ", 'ملف القضية رقم ٤٧', 0, " + std::to_string(cFilesWizKind) + ", " +
            std::to_string(cFilesWizDepartment) + ", 0)");
        // The log-in comes after the registrations and the seeded rows, so the session starts with
        // all of them in place.
        ASSERT_NE(LogInManager(), nullptr);

        // <dir>/عقود ٢٠٢٦/{a.pdf, sub/b.png, sub/c.xyz}: 2 folders, 3 files, 0.5 MiB.
        Root = Dir.File("عقود ٢٠٢٦");
        std::filesystem::create_directories(Root + "/sub");
        // 262144 + 131072 + 131072 = 524288 bytes, exactly half of 1048576. Changing a size here
        // changes the status bar texts and the sizes in the expected attachments.
        WriteFile(Root + "/a.pdf", 262144);
        WriteFile(Root + "/sub/b.png", 131072);
        WriteFile(Root + "/sub/c.xyz", 131072);
        Top = Dir.File("top.txt");
        // Lies beside Root and not in it, so it stands for a file added at the top of the tree,
        // whose parent is the target itself.
        WriteFile(Top, 10);
    }
    void TearDown() override {
        // The choosers set by the tests capture their locals or the fixture by reference. One left
        // in place would be called with dangling references by a later test.
        tkOpenDialog::SetOpenFilesChooser({});
        // Tests leave their dialogs open, also when an assertion ends them early. The first form
        // is taken each time because the list shrinks as forms are freed; the null check covers a
        // skipped SetUp that made no application.
        while (Application() != nullptr && Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        // Events still queued are run before the base takes down what they may need.
        prmdbformtest::Drain();
        vqetest::TScreensTest::TearDown();
    }
    static void WriteFile(const std::string& vPath, size_t vSize) {
        // The stream is a temporary that closes at the end of the statement, so the file has its
        // full size on the disk when the function returns.
        std::ofstream(vPath, std::ios::binary) << std::string(vSize, 'x');
    }
    // An id of 0 stands for no target chosen; the kind and the name are filled in all the same, so
    // the id alone makes the difference.
    TAttachmentsInfo Target(Integer vRefID = cFilesWizTarget) const {
        TAttachmentsInfo info;
        info.Guid = "Documents";
        info.RefMuniment = cFilesWizKind;
        info.RefID = vRefID;
        info.RefName = "ملف القضية رقم ٤٧";
        return info;
    }
    // Gives the dialog its mode and target but runs no modal loop, so a test can fill in the
    // fields and read ModalResult() after a click. The form belongs to the application: free it
    // with FreeForm or leave it to TearDown.
    TFilesImportWizardForm* Open(TvqrImportWizardMode vMode, Integer vRefID = cFilesWizTarget) {
        auto* form = TprmForm::CreateModal<TFilesImportWizardForm>();
        form->SetImportMode(vMode);
        form->SeTAttachmentsInfo(Target(vRefID));
        return form;
    }
    // "name|ext|parent name|type|department" of the run's documents, by name.
    std::string RunDocs() {
        // concat_ws drops nulls, which would shift the later fields to the left, so each nullable
        // column becomes '-' first. The left join keeps documents without a parent row, and the
        // outer coalesce turns the null of an empty aggregate into "".
        return Sql("select coalesce(string_agg(concat_ws('|', d.\"DocName\", coalesce(d.\"DocExt\", '-'), "
                   "coalesce(p.\"DocName\", '-'), coalesce(d.\"DocType\"::text, '-'), "
                   "coalesce(d.\"DocDepartment\"::text, '-')), ' ; ' order by d.\"DocName\"), '') from \"Documents\" d "
                   "left join \"Documents\" p on p.\"DocID\" = d.\"DocParent\" where d.\"DocID\" <> " +
                   std::to_string(cFilesWizTarget));
    }
    // "attachment name+ext@owner name" by name.
    std::string RunAtts() {
        // The size in bytes follows the owner after a colon, as in "a.pdf@a:262144". An attachment
        // whose owner is not among the documents shows '-' in place of the name instead of
        // dropping out of the list.
        return Sql("select coalesce(string_agg(a.\"AttName\" || '@' || coalesce(d.\"DocName\", "
                   "'-') || ':' || a.\"AttSize\"::text, ' ; ' order by a.\"AttName\"), '') from \"Attachments\" a "
                   "left join \"Documents\" d on d.\"DocID\" = a.\"AttRefID\" where a.\"AttGuid\" = 'Documents'");
    }

    kvtest::TempDir Dir;
    std::string Root;
    std::string Top;
    // Message boxes are collected in Boxer->Messages, where the tests count and read them.
    prmtablegridtest::TBoxerScope Boxes;
};

} // namespace

// Runs one import per combination of the three checks over the same folder and the same top file.
// Without automatic types b.png gets the file type 4402; with them it gets 4403, while c.xyz falls
// back to 4402. Files taken as attachments make no documents, and names alone store no
// attachments.
TEST_F(FilesWizardTest, FoldersAndFilesBecomeDocumentsUnderTheTargetAsTheChecksSay) {
    struct TCase {
        const char* Title;
        bool AutoType, FilesAsAttachments, NamesOnly;
        std::string Docs;
        std::string Atts;
    };
    const std::string dep = std::to_string(cFilesWizDepartment);
    const std::string folderType = std::to_string(cFilesWizFolderType);
    const std::string fileType = std::to_string(cFilesWizFileType);
    const std::vector<TCase> cases = {
        {"every file a document with its file", false, false, false,
         "a|.pdf|عقود ٢٠٢٦|" + fileType + "|" + dep + " ; b|.png|sub|" + fileType + "|" + dep + " ; c|.xyz|sub|" +
             fileType + "|" + dep + " ; sub|-|عقود ٢٠٢٦|" + folderType + "|" + dep + " ; top|.txt|ملف القضية رقم ٤٧|" +
             fileType + "|" + dep + " ; عقود ٢٠٢٦|-|ملف القضية رقم ٤٧|" + folderType + "|" + dep,
         "a.pdf@a:262144 ; b.png@b:131072 ; c.xyz@c:131072 ; top.txt@top:10"},
        {"types by extension, an unmatched one takes the file type", true, false, true,
         "a|.pdf|عقود ٢٠٢٦|" + fileType + "|" + dep + " ; b|.png|sub|" + std::to_string(cFilesWizPictureType) + "|" +
             dep + " ; c|.xyz|sub|" + fileType + "|" + dep + " ; sub|-|عقود ٢٠٢٦|" + folderType + "|" + dep +
             " ; top|.txt|ملف القضية رقم ٤٧|" + fileType + "|" + dep + " ; عقود ٢٠٢٦|-|ملف القضية رقم ٤٧|" +
             folderType + "|" + dep,
         ""},
        {"files attached to their folders, top files to the target", false, true, false,
         "sub|-|عقود ٢٠٢٦|" + folderType + "|" + dep + " ; عقود ٢٠٢٦|-|ملف القضية رقم ٤٧|" + folderType + "|" + dep,
         "a.pdf@عقود ٢٠٢٦:262144 ; b.png@sub:131072 ; c.xyz@sub:131072 ; top.txt@ملف القضية رقم ٤٧:10"},
        {"folders alone with both checks", false, true, true,
         "sub|-|عقود ٢٠٢٦|" + folderType + "|" + dep + " ; عقود ٢٠٢٦|-|ملف القضية رقم ٤٧|" + folderType + "|" + dep,
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        // Each case starts from the target alone, with the rows that refer to documents removed
        // before the documents themselves. Leftovers of the case before would show up in the
        // strings compared below.
        Run("delete from \"Attachments\"");
        Run("delete from \"DscData\"");
        Run("delete from \"Documents\" where \"DocID\" <> " + std::to_string(cFilesWizTarget));
        TFilesImportWizardForm* form = Open(iwmDocuments);
        form->FolderDocTypeEdit.SetData(cFilesWizFolderType);
        form->FileDocTypeEdit.SetData(cFilesWizFileType);
        form->DocExtension.SetAsString("");
        // Only the creation date (51) and the attributes (53) are mapped. Descriptor 52 stays
        // unmapped, so no value of it is expected for the file.
        form->DscCreateDateEdit.SetData(51);
        form->DscAttributeEdit.SetData(53);
        form->AutoSelectFileTypeChk.SetChecked(c.AutoType);
        form->FilesAsAttachmentsChk.SetChecked(c.FilesAsAttachments);
        form->ImportNamesChk.SetChecked(c.NamesOnly);
        form->AddPath(Root);
        form->AddPath(Top);
        // Emptied so that the text printed when the next check fails comes from this case's
        // import.
        Boxes.Boxer->Messages.clear();
        form->ImportBtnClick();
        EXPECT_EQ(form->ModalResult(), mrOk) << (Boxes.Boxer->Messages.empty() ? "" : Boxes.Boxer->Messages.back());
        EXPECT_EQ(RunDocs(), c.Docs);
        EXPECT_EQ(RunAtts(), c.Atts);
        // A document per file carries the file's date and attribute letters.
        const std::string values = Sql(
            "select coalesce(string_agg(v.\"DscdDescriptor\"::text || '#' || v.\"DscdNumber\"::text || '=' || "
            "case when v.\"DscdDescriptor\" = 51 then left(v.\"DscdValue\", 4) else coalesce(v.\"DscdValue\", '') end, "
            "',' order by "
            "v.\"DscdDescriptor\"), '') from \"DscData\" v join \"Documents\" d on d.\"DocID\" = v.\"DscdID\" where "
            "d.\"DocName\" = 'a'");
        // The numbers 0 and 2 are one less than the DscIndex of 51 and 53, which are 1 and 3. The
        // date is cut to its year because the file was written moments ago, and 53 is expected
        // empty for this plain file. The values are there with names alone too; with files as
        // attachments no document "a" exists to carry them.
        EXPECT_EQ(values, c.FilesAsAttachments ? "" : "51#0=" + std::to_string(rtl::YearOf(rtl::Now())) + ",53#2=");
        Application()->FreeForm(form);
    }
}

TEST_F(FilesWizardTest, TheStatusCountsFoldersFilesAndMegabytesAndASparseFileKeepsItsExactSize) {
    TFilesImportWizardForm* form = Open(iwmDocuments);
    form->AddPath(Root);
    EXPECT_EQ(form->StatusBar.Text(0), "Folders: 2");
    EXPECT_EQ(form->StatusBar.Text(1), "Files: 3");
    // 524288 / 1048576 = 0.50.
    EXPECT_EQ(form->StatusBar.Text(2), "Size: 0.50 MB");
    EXPECT_EQ(form->StatusBar.Text(3), "");

    // Removing a folder takes its files out of the counts.
    TprmTreeNode* sub = nullptr;
    // The first node under the root is the added folder, so the loop goes through that folder's
    // direct children.
    for (TprmTreeNode* node = form->FileTree.Root()->First()->First(); node != nullptr; node = node->Next())
        if (node->Text() == "sub") sub = node;
    ASSERT_NE(sub, nullptr);
    form->FileTree.SetSelectedNode(sub);
    form->DeleteMnuClick();
    // "sub" takes itself and its two files along: 2 - 1 folders and 3 - 2 files remain.
    EXPECT_EQ(form->StatusBar.Text(0), "Folders: 1");
    EXPECT_EQ(form->StatusBar.Text(1), "Files: 1");

    // 5 GiB that take no room on the disk.
    const std::string sparse = Dir.File("نسخة احتياطية كاملة للأرشيف.bak");
    // The comma expression first creates the empty file through a temporary stream, then yields
    // its path as the argument. resize_file needs an existing file, and it sets the length without
    // writing any data.
    std::filesystem::resize_file((std::ofstream(sparse), sparse), 5368709120ull);
    TFilesImportWizardForm* big = Open(iwmDocuments);
    big->AddPath(sparse);
    // 5 * 1024 * 1024 * 1024. A size kept in 32 bits would come out as 1073741824, so this catches
    // narrowing anywhere between the disk and the tree's total.
    EXPECT_EQ(big->FileTree.FilesInfo().FilesSize, 5368709120ull);
    const auto* node = dynamic_cast<const TprmFileTreeNode*>(big->FileTree.Root()->First());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->FileSize, 5368709120ull);
    EXPECT_EQ(big->StatusBar.Text(2), "Size: 5120.00 MB");
    // With names alone the import makes the document without storing the 5 GiB of content.
    big->ImportNamesChk.SetChecked(true);
    big->ImportBtnClick();
    EXPECT_EQ(big->ModalResult(), mrOk);
    // Name and extension are stored apart; put together they must give back the file's name, dot
    // included.
    EXPECT_EQ(Sql("select \"DocName\" || \"DocExt\" from \"Documents\" where \"DocParent\" = " +
                  std::to_string(cFilesWizTarget)),
              "نسخة احتياطية كاملة للأرشيف.bak");
}

TEST_F(FilesWizardTest, TheTreeMenuFoldsTheTreeAndRemovesTheSelectedNodeWithWhatItHolds) {
    TFilesImportWizardForm* form = Open(iwmDocuments);
    form->AddPath(Root);
    struct TRow {
        TObject* Menu;
        std::string Caption, Name;
        TNotifyEvent OnClick;
    };
    // Takes every item added while the menu is built, along with the menu it went to, because
    // items may go to a menu that is not the one shown in the end.
    std::vector<TRow> added;
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->SetOnAddMenuItem([&](TObject* Root, TMenuItemWrapper* Item, bool) {
        added.push_back({Root, Item->Caption, Item->Name, Item->OnClick});
    });
    TPoint at{10, 10};
    bool handled = false;
    form->FileTree.ContextPopup(at, handled);
    // The hook refers to the local list above and the holder is shared, so it is taken off as soon
    // as the menu is built.
    holder->SetOnAddMenuItem(nullptr);
    EXPECT_TRUE(handled);
    // What the popped menu holds: the dialog's items replace the tree's own
    // (the tree's fold items went to a menu freed before it popped).
    std::vector<TRow> rows;
    std::vector<std::string> menu;
    for (const TRow& row : added)
        if (row.Menu == holder->PopupMenu()) {
            // Filled in step with the captions, so rows[0], rows[1] and rows[2] are collapse,
            // expand and delete once the comparison below holds.
            rows.push_back(row);
            menu.push_back(row.Name + "=" + row.Caption);
        }
    // Has to stop the test on a mismatch, because the rows are used by index from here on.
    ASSERT_EQ(menu, (std::vector<std::string>{"CollapseAllMnu=طوي الكل", "ExpandAllMnu=توسيع الكل", "DeleteMnu=حذف"}));

    TprmTreeNode* folder = form->FileTree.Root()->First();
    ASSERT_NE(folder, nullptr);
    TprmTreeNode* sub = nullptr;
    for (TprmTreeNode* node = folder->First(); node != nullptr; node = node->Next())
        if (node->Text() == "sub") sub = node;
    ASSERT_NE(sub, nullptr);
    // Called with no sender, as the handlers are expected to work on the dialog and not on the
    // item clicked. Both levels are checked, since folding the top folder alone would leave "sub"
    // expanded.
    rows[0].OnClick(nullptr);
    EXPECT_TRUE(folder->Collapsed());
    EXPECT_TRUE(sub->Collapsed());
    rows[1].OnClick(nullptr);
    EXPECT_TRUE(folder->Expanded());
    EXPECT_TRUE(sub->Expanded());

    // Nothing selected: nothing goes.
    form->FileTree.SetSelectedNode(nullptr);
    rows[2].OnClick(nullptr);
    EXPECT_EQ(form->StatusBar.Text(0), "Folders: 2");
    EXPECT_EQ(form->StatusBar.Text(1), "Files: 3");
    // The selected folder goes with its two files, and the import makes none of them.
    form->FileTree.SetSelectedNode(sub);
    rows[2].OnClick(nullptr);
    holder->Clear();
    // The pointer is only compared here; the node it named is gone and must not be read.
    EXPECT_NE(form->FileTree.SelectedNode(), sub) << "the freed node is not kept selected";
    EXPECT_EQ(form->StatusBar.Text(0), "Folders: 1");
    EXPECT_EQ(form->StatusBar.Text(1), "Files: 1");
    // Only a.pdf is left: 262144 / 1048576 = 0.25.
    EXPECT_EQ(form->StatusBar.Text(2), "Size: 0.25 MB");
    form->ImportNamesChk.SetChecked(true);
    form->ImportBtnClick();
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(Sql("select string_agg(\"DocName\", ',' order by \"DocName\") from \"Documents\" where \"DocID\" <> " +
                  std::to_string(cFilesWizTarget)),
              "a,عقود ٢٠٢٦");
}

TEST_F(FilesWizardTest, WithoutATargetBothWizardsSayWhatIsMissingAndImportNothing) {
    // Everything but the target is in place: there is a mode and there are files, so the message
    // can only be about the missing document.
    TFilesImportWizardForm* form = Open(iwmAttachments, 0);
    form->AddPath(Root);
    form->ImportBtnClick();
    ASSERT_EQ(Boxes.Boxer->Messages.size(), 1u);
    EXPECT_NE(Boxes.Boxer->Messages.back().find("يجب تحديد الوثيقة"), std::string::npos)
        << Boxes.Boxer->Messages.back();
    EXPECT_NE(form->ModalResult(), mrOk) << "the dialog stays open";

    // An empty tree, or no mode: the button does nothing.
    TFilesImportWizardForm* empty = Open(iwmAttachments);
    empty->ImportBtnClick();
    TFilesImportWizardForm* noMode = Open(iwmNone);
    noMode->AddPath(Root);
    noMode->ImportBtnClick();
    EXPECT_NE(empty->ModalResult(), mrOk);
    EXPECT_NE(noMode->ModalResult(), mrOk);
    // Still the one message of the first dialog: the other two clicks neither imported nor said
    // anything.
    EXPECT_EQ(Boxes.Boxer->Messages.size(), 1u);

    bool asked = false;
    // Assigns and returns true, as if the user had confirmed. If the wizard asked for files before
    // it looked at the target, the flag would show it.
    tkOpenDialog::SetOpenFilesChooser([&](const TOpenDialog&, std::vector<std::string>&) { return asked = true; });
    TvqrImportWizard* quick = vqrImportWizards().Find("AttachmentsImportWizard");
    ASSERT_NE(quick, nullptr);
    // The wizard is offered even without a target; the refusal comes from Execute.
    EXPECT_TRUE(quick->Enabled());
    EXPECT_FALSE(quick->Execute(iwmAttachments, Target(0)));
    EXPECT_FALSE(asked) << "no file dialog without a target";
    // The list has not been emptied since the first message, so the second one is the quick
    // wizard's.
    ASSERT_EQ(Boxes.Boxer->Messages.size(), 2u);
    EXPECT_NE(Boxes.Boxer->Messages.back().find("لم يتم تحديد الوثيقة"), std::string::npos)
        << Boxes.Boxer->Messages.back();
    EXPECT_EQ(RunAtts(), "");
}

TEST_F(FilesWizardTest, AFileThatCannotBeStoredLeavesNothingOfTheRunAndTheDialogOpen) {
    // Both modes must undo a failed run: the first makes documents with attachments, the second
    // attachments alone.
    for (TvqrImportWizardMode mode : {iwmDocuments, iwmAttachments}) {
        SCOPED_TRACE(mode);
        Boxes.Boxer->Messages.clear();
        TFilesImportWizardForm* form = Open(mode);
        form->AddPath(Root);
        const std::string gone = Root + "/sub/c.xyz";
        std::filesystem::rename(gone, gone + ".away"); // listed in the tree, gone from the disk
        form->ImportBtnClick();
        // Put back before any check, since a failed assertion leaves the test and the second mode
        // needs the whole tree again.
        std::filesystem::rename(gone + ".away", gone);
        EXPECT_NE(form->ModalResult(), mrOk);
        ASSERT_EQ(Boxes.Boxer->Messages.size(), 1u);
        EXPECT_NE(Boxes.Boxer->Messages.back().find("c.xyz"), std::string::npos) << Boxes.Boxer->Messages.back();
        // No folder documents remain either, though nothing was wrong with the folders themselves.
        EXPECT_EQ(RunDocs(), "");
        EXPECT_EQ(RunAtts(), "");
        EXPECT_EQ(form->FileTree.FilesInfo().FilesCount, 3) << "the tree is kept for another try";
        // The failure must give the buttons back, or the dialog kept open could be neither used
        // again nor closed.
        EXPECT_TRUE(form->ImportBtn.Enabled());
        EXPECT_TRUE(form->CloseBtn.Enabled());
    }
}

TEST_F(FilesWizardTest, TheDialogIsDisabledWhileItImports) {
    TFilesImportWizardForm* form = Open(iwmAttachments);
    form->AddPath(Root);
    const auto spy = std::make_shared<TFilesWizGaugeSpy>(*form);
    // The gauge is shared by the whole program, so the spy sits in it only for the one import and
    // is taken out before the form it refers to can be freed.
    prmClasses::Gauge()->SetControl(spy);
    form->ImportBtnClick();
    prmClasses::Gauge()->SetControl(nullptr);
    EXPECT_EQ(form->ModalResult(), mrOk);
    // The tree holds three files. Without this lower limit the count of zero below would also pass
    // if the gauge had never moved.
    EXPECT_GE(spy->EnabledSeen.size(), 3u) << "a step per file";
    EXPECT_EQ(std::count(spy->EnabledSeen.begin(), spy->EnabledSeen.end(), true), 0) << "all disabled";
    EXPECT_TRUE(form->ImportBtn.Enabled());
    // In this mode the folders make no documents: the files from "sub" hang on the target
    // directly, beside a.pdf.
    EXPECT_EQ(RunAtts(), "a.pdf@ملف القضية رقم ٤٧:262144 ; b.png@ملف القضية رقم ٤٧:131072 ; c.xyz@ملف القضية رقم "
                         "٤٧:131072");
    // One distinct kind among the attachments, and it is the 4400 that Target() hands over.
    EXPECT_EQ(Sql("select count(distinct \"AttRefMuniment\")::text || ':' || min(\"AttRefMuniment\")::text from "
                  "\"Attachments\""),
              "1:" + std::to_string(cFilesWizKind));
}

TEST_F(FilesWizardTest, TheQuickWizardAttachesTheChosenFilesInOrder) {
    TvqrImportWizard* quick = vqrImportWizards().Find("AttachmentsImportWizard");
    ASSERT_NE(quick, nullptr);
    tkOpenDialog::SetOpenFilesChooser([&](const TOpenDialog& vDialog, std::vector<std::string>& vNames) {
        EXPECT_TRUE(vDialog.MultiSelect());
        // Chosen against the order of the names, so that sorting in the wizard would be noticed:
        // ordered by AttID the result is "top.txt,a.pdf", by name it would be "a.pdf,top.txt".
        vNames = {Top, Root + "/a.pdf"};
        return true;
    });
    EXPECT_TRUE(quick->Execute(iwmAttachments, Target()));
    EXPECT_EQ(Sql("select string_agg(\"AttName\", ',' order by \"AttID\") from \"Attachments\" "
                  "where \"AttRefID\" = " +
                  std::to_string(cFilesWizTarget)),
              "top.txt,a.pdf");
    // False stands for a cancelled file dialog. Execute must pass it on as false and leave the two
    // attachments of the first run as they are.
    tkOpenDialog::SetOpenFilesChooser([](const TOpenDialog&, std::vector<std::string>&) { return false; });
    EXPECT_FALSE(quick->Execute(iwmAttachments, Target())) << "cancelled";
    EXPECT_EQ(Sql("select count(*) from \"Attachments\""), "2");
}

// ---------------------------------------------------------------- pictures

struct TFilesWizPictureCase {
    const char* Language;
    bool RightToLeft;
    const char* Suffix;
};

// The fixture already derives from the test base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class FilesWizardShownTest : public FilesWizardTest, public ::testing::WithParamInterface<TFilesWizPictureCase> {};

TEST_P(FilesWizardShownTest, TheDialogReadsInTheLanguagesDirection) {
    const TFilesWizPictureCase& c = GetParam();
    // Held in a local for the whole test and set before the languages are loaded, so that loading
    // picks up the start language.
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    // Stops here if the language did not take effect, as the checks below would then say nothing
    // about the dialog.
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    TFilesImportWizardForm* form = Open(iwmDocuments);
    form->FolderDocTypeEdit.SetData(cFilesWizFolderType);
    form->FileDocTypeEdit.SetData(cFilesWizFileType);
    form->AddPath(Root);
    // Unfolds "sub" as well, so the saved picture shows nodes on every level of the tree.
    form->FileTree.ExpandAll();
    EXPECT_EQ(form->UseRightToLeftAlignment(), c.RightToLeft);
    // Left to right, the tree starts in the left half of the dialog; right to left, its left edge
    // lies at the middle or beyond.
    EXPECT_EQ(form->FileTree.Left() < form->ClientWidth() / 2, !c.RightToLeft) << "the tree leads";
    // The tool bar lays its buttons out once the shown dialog has run its events.
    form->Show();
    Application()->ProcessMessages();
    vqetest::SaveShownPicture(*form, Dir, std::string("archives-files-wizard-") + c.Suffix + ".png");
    vqetest::ExpectShownCaption(*form);
}

INSTANTIATE_TEST_SUITE_P(Languages, FilesWizardShownTest,
                         ::testing::Values(TFilesWizPictureCase{"Arabic", true, "rtl"},
                                           TFilesWizPictureCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TFilesWizPictureCase>& vInfo) {
                             // The language serves as the test's name, which may hold only
                             // letters, digits and underscores and must differ from one case to
                             // the next.
                             return std::string(vInfo.param.Language);
                         });
