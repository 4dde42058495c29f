// The archives in the client as a new user meets them, in this process: the
// firm database made as the client's first start makes it (the schema
// projects beside the program, then its first administrator "admin" with a
// generated password), the client's whole start-up with the plug-ins beside
// the program, the log-in dialog and the main window, in the language of the
// local option. From the main window's menu "ارشفة" ("Archiving"): the
// document types card makes a type; a document kind of the archives is
// written as the kinds' own writer writes it, and its entry on the same menu
// opens the kind's browser; the tree's menu makes a document of the type,
// the browser's "المرفقات" link opens the attachments editor, where a file
// is dropped as a file manager drops it, and the attachment grid's menu
// exports it into a folder the user picks; a second document, posted at the
// root and then filed under the first and renamed, has its node follow. The
// pictures of the main window, the card, the editor and the browser go to
// $KV_PNG_DIR when it is set.
#include "modules/documents/plugin/ArchiveBrowser.h"
#include "modules/documents/plugin/vqrSeeds.h"
#include "modules/documents/plugin/vqrTypesScreens.h"

#include "modules/documents/EditAttachments.h"
#include "modules/documents/vqrClasses.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/users/tests/vqUserPassTesting.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrls.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmLangs.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* cArchWalkAdministrator = "admin";

struct TArchWalkCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    const char* Menu; // the captions the main window's menu shows
    const char* TypesCard;
    const char* AttachmentsLink;
};

// The side link of vForm captioned vCaption.
TToolLink* ArchWalkLink(TControl& vForm, const std::string& vCaption) {
    TToolLink* found = nullptr;
    prmCtrls::WalkControlsPostOrder(&vForm, [&](TControl* Control) {
        if (auto* link = dynamic_cast<TToolLink*>(Control); link != nullptr && link->Caption() == vCaption)
            found = link;
    });
    return found;
}

// One item a form added to the shared popup menu.
struct TArchWalkMenuRow {
    std::string Caption, Name, Parent;
    Int64 Tag = 0;
    TNotifyEvent OnClick;
};

// What vBuild adds to the shared popup menu, as the menu about to show gets it.
std::vector<TArchWalkMenuRow> ArchWalkMenuOf(const std::function<void()>& vBuild) {
    std::vector<TArchWalkMenuRow> rows;
    TMenuHolder* holder = prmEngines::MenuHolder();
    const struct TScope {
        TOnAddMenuItem Previous = prmEngines::MenuHolder()->OnAddMenuItem();
        ~TScope() { prmEngines::MenuHolder()->SetOnAddMenuItem(Previous); }
    } scope;
    holder->SetOnAddMenuItem([&](TObject*, TMenuItemWrapper* Item, bool) {
        rows.push_back({Item->Caption, Item->Name, Item->ParentName, Item->Tag, Item->OnClick});
    });
    vBuild();
    return rows;
}

// A desktop whose folder chooser answers Folder, as the user picks it.
class TArchWalkFolderDesktop : public osDesktop::TDefaultDesktop {
public:
    bool SelectFolder(const std::string& Caption, std::string& vFolder) override {
        Prompts.push_back(Caption);
        vFolder = Folder;
        return !vFolder.empty();
    }
    std::string Folder;
    std::vector<std::string> Prompts;
};

std::string ArchWalkBytes(const std::filesystem::path& vFile) {
    std::ifstream in(vFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TarchClientWalkTest : public ::testing::TestWithParam<TArchWalkCase>, protected vqetest::TClientWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartWalk(cArchWalkAdministrator);
    }
    void TearDown() override { EndWalk(); }

    void Keep(const QImage& vPicture, const std::string& vName) {
        vqetest::SavePicture(vPicture.convertToFormat(QImage::Format_RGB32), Pictures,
                             "arch-client-" + vName + "-" + GetParam().Suffix + ".png");
    }
};

TEST_P(TarchClientWalkTest, AKindsBrowserMakesADocumentOfATypeAttachesADroppedFileAndExportsItsBytes) {
    namespace fs = std::filesystem;
    const TArchWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    // The plug-ins beside the program, as the client loads them.
    const vqetest::TPluginAgents agents;
    const std::string typeName = "عقد عمل";
    const std::string kindName = "أرشيف شؤون الموظفين";
    const std::string docName = "عقد عمل الموظف أحمد عبد الرحمن العتيبي";
    // A file as a scanner leaves it: every byte value, a long Arabic name.
    const kvtest::TempDir files;
    const fs::path source = files.Path() / "scans" / "عقد العمل الموقع - أحمد عبد الرحمن.pdf";
    fs::create_directories(source.parent_path());
    std::string bytes = "%PDF-1.4\n";
    for (int i = 0; i < 4096; ++i)
        bytes.push_back(static_cast<char>((i * 37 + 11) % 256));
    bytes += "\n%%EOF\n";
    std::ofstream(source, std::ios::binary) << bytes;
    const fs::path exports = files.Path() / "exports" / "الموارد البشرية";
    fs::create_directories(exports);

    TBiDiMode direction = bdLeftToRight;
    std::string menuCaption, typesCaption, kindCaption, linkCaption;
    bool typesRightToLeft = !c.RightToLeft, browserRightToLeft = !c.RightToLeft, editorShown = false;
    bool dragAccepted = false;
    Integer kindID = 0;
    Int64 docID = 0;
    std::vector<std::string> editorRows;
    Integer gridRows = -1;
    bool exportFound = false, docNode = false;
    std::vector<std::string> prompts;
    const std::string secondName = "ملحق العقد: بدل السكن 2027";
    Int64 secondID = 0;
    bool secondAtRoot = false, secondUnderFirst = false, secondSelected = false;
    std::string secondText;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        direction = Application()->BiDiMode();
        Keep(main.Grab(), "main");
        TvqeSession* session = main.VQESession();
        ASSERT_NE(session, nullptr);
        // The menu bar's archives menu; made anew when the session's seeds are.
        const auto archivesMenu = [&main]() -> TTBCustomItem* {
            for (Integer i = 0; i < main.MenuBar()->Items().Count(); ++i)
                if (auto* seed = dynamic_cast<TSeedItem*>(main.MenuBar()->Items().Items(i)->TagObject());
                    seed != nullptr && seed->Name() == vqrSeeds::ArchivesMenu)
                    return main.MenuBar()->Items().Items(i);
            return nullptr;
        };
        TTBCustomItem* menu = archivesMenu();
        ASSERT_NE(menu, nullptr) << "the archives' menu on the main window's menu bar";
        menuCaption = menu->Caption();

        // The document type, on the types card from the menu.
        TTBCustomItem* typesEntry = vqetest::WalkEntry(*menu, "DocTypesCard");
        ASSERT_NE(typesEntry, nullptr) << "the document types card on the archives' menu";
        typesCaption = typesEntry->Caption();
        typesEntry->Click();
        vqetest::WalkSettle();
        auto* types = vqetest::WalkShown<TDocTypesCardForm>();
        ASSERT_NE(types, nullptr) << "the entry opened the document types card";
        typesRightToLeft = types->UseRightToLeftAlignment();
        types->New();
        types->NameEdit.SetText(typeName);
        vqetest::WalkSettle();
        Keep(types->Grab(), "types-card");
        types->Post();
        vqetest::WalkSettle();
        ASSERT_FALSE(TprmDBStateHelper::IsEditing(types->DBState())) << "the card saved its type";
        Application()->FreeForm(types);
        vqetest::WalkSettle();

        // The kind, as the kinds' writer saves it; the session reads its
        // kinds again and the menu lists the new one.
        auto* kind = dynamic_cast<TArchivesMuniment*>(
            vqClasses::MunClasses()->CreateItem("Archives", session->Muniments()));
        ASSERT_NE(kind, nullptr) << "the archives kind class is registered";
        kind->SetName(kindName);
        kind->Save();
        kindID = kind->ID();
        ASSERT_NE(kindID, 0);
        session->ReloadMuniments();
        vqetest::WalkSettle();
        menu = archivesMenu();
        ASSERT_NE(menu, nullptr) << "the archives' menu listed again";
        TTBCustomItem* kindEntry = vqetest::WalkEntry(main.MenuBar()->Items(), [&](const TSeedItem& Seed) {
            return dynamic_cast<const TvqMunimentSeed*>(&Seed) != nullptr && Seed.Tag() == kindID;
        });
        ASSERT_NE(kindEntry, nullptr) << "the kind's entry on the main window's menu";
        kindCaption = kindEntry->Caption();
        EXPECT_NE(vqetest::WalkEntry(*menu, [&](const TSeedItem& Seed) { return Seed.Tag() == kindID; }), nullptr)
            << "under the archives' menu";
        kindEntry->Click();
        vqetest::WalkSettle();
        auto* browser = vqetest::WalkShown<TArchiveBrowserForm>();
        ASSERT_NE(browser, nullptr) << "the kind's entry opened its browser";
        Keep(browser->Grab(), "browser-start");
        browser->SetBounds(0, 0, 1100, 720);
        vqetest::WalkSettle();
        browserRightToLeft = browser->UseRightToLeftAlignment();
        EXPECT_EQ(browser->Muniment(), kindID);

        // "New" > "Type" > the type, on the tree's menu.
        const std::vector<TArchWalkMenuRow> treeMenu = ArchWalkMenuOf([&] { browser->DocTreeBuildMenu(); });
        const TArchWalkMenuRow* typeRow = nullptr;
        for (const TArchWalkMenuRow& row : treeMenu)
            if (row.Parent == "NewDocKindMnu" && row.Caption.rfind(typeName, 0) == 0) typeRow = &row;
        ASSERT_NE(typeRow, nullptr) << "the type under the tree menu's new entries";
        typeRow->OnClick(nullptr);
        vqetest::WalkSettle();
        ASSERT_EQ(browser->DBState(), dbsNew);
        EXPECT_EQ(browser->NameEdit.Text(), typeName) << "a new document is named after its type";
        browser->NameEdit.SetText(docName);
        browser->Post();
        vqetest::WalkSettle();
        ASSERT_FALSE(TprmDBStateHelper::IsEditing(browser->DBState())) << "the browser saved the document";
        docID = browser->ID();
        docNode = docID != 0 && browser->DocTree.FindID(static_cast<Integer>(docID)) != nullptr;

        // The attachments editor from the browser's link; a file dropped on it.
        const std::string attachments = prmLangs::_(std::string(EditAttachments::Caption));
        TToolLink* link = ArchWalkLink(*browser, attachments);
        ASSERT_NE(link, nullptr) << "the browser's attachments link \"" << attachments << "\"";
        linkCaption = link->Caption();
        QTimer dropping;
        int waited = 0;
        QObject::connect(&dropping, &QTimer::timeout, [&] {
            auto* editor = vqetest::WalkShown<TEditAttachmentsForm>();
            if (editor == nullptr || editor->ModalResult() != 0) return;
            if (!editor->Widget()->isActiveWindow() && ++waited < 100) return;
            dropping.stop();
            editorShown = true;
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(source.string()))});
            const QPoint at(editor->Width() / 2, editor->Height() / 2);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(editor->Widget(), &enter);
            dragAccepted = enter.isAccepted();
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(editor->Widget(), &drop);
            vqetest::WalkSettle();
            TvqrAttachmentsTable& table = editor->AttachmentsTable();
            for (Integer row = 0; row < table.RowCount(); ++row)
                editorRows.push_back(std::to_string(table.Columns()->GetRowsTag(row)));
            Keep(editor->Grab(), "attachments-editor");
            editor->SetModalResult(mrOk);
        });
        dropping.start(20);
        link->Click();
        QElapsedTimer waiting;
        waiting.start();
        while (!editorShown && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        dropping.stop();
        vqetest::WalkSettle();
        gridRows = browser->AttachmentsGrid.RowCount();
        ASSERT_EQ(gridRows, 1) << "the browser lists the attachment";
        browser->AttachmentsGrid.SetCurRow(0);
        vqetest::WalkSettle();
        Keep(browser->Grab(), "browser");

        // "Export ..." on the attachment grid's menu, into the folder picked.
        const auto desktop = std::make_shared<TArchWalkFolderDesktop>();
        desktop->Folder = exports.string();
        const std::shared_ptr<osDesktop::IDesktop> previous = osDesktop::SetDesktop(desktop);
        const std::vector<TArchWalkMenuRow> gridMenu = ArchWalkMenuOf([&] { browser->AttachmentsGridBuildMenu(); });
        for (const TArchWalkMenuRow& row : gridMenu)
            if ((row.Caption == "تصدير ..." || row.Caption == prmLangs::_("تصدير ...")) && row.OnClick) {
                exportFound = true;
                row.OnClick(nullptr);
                break;
            }
        vqetest::WalkSettle();
        (void)osDesktop::SetDesktop(previous);
        prompts = desktop->Prompts;

        // A second document of the type, then filed under the first and
        // renamed: its node follows.
        for (const TArchWalkMenuRow& row : ArchWalkMenuOf([&] { browser->DocTreeBuildMenu(); }))
            if (row.Parent == "NewDocKindMnu" && row.Caption.rfind(typeName, 0) == 0) row.OnClick(nullptr);
        vqetest::WalkSettle();
        ASSERT_EQ(browser->DBState(), dbsNew);
        browser->DocParentEdit.SetData(Int64(0));
        browser->Post();
        vqetest::WalkSettle();
        secondID = browser->ID();
        ASSERT_NE(secondID, docID);
        TprmIDNode* second = browser->DocTree.FindID(static_cast<Integer>(secondID));
        ASSERT_NE(second, nullptr) << "a document posted at the root gets a root node";
        secondAtRoot = second->Parent() == browser->DocTree.Root();
        browser->Edit();
        browser->NameEdit.SetText(secondName);
        browser->DocParentEdit.SetData(docID);
        browser->Post();
        vqetest::WalkSettle();
        second = browser->DocTree.FindID(static_cast<Integer>(secondID));
        ASSERT_NE(second, nullptr);
        secondText = second->Text();
        secondUnderFirst = second->Parent() == browser->DocTree.FindID(static_cast<Integer>(docID));
        secondSelected = browser->DocTree.SelectedIDNode() == second;
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(direction, c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    EXPECT_EQ(menuCaption, c.Menu);
    EXPECT_EQ(typesCaption, c.TypesCard);
    EXPECT_EQ(typesRightToLeft, c.RightToLeft);
    EXPECT_EQ(kindCaption, kindName) << "a kind's entry shows the kind's own name";
    EXPECT_EQ(browserRightToLeft, c.RightToLeft);
    EXPECT_EQ(linkCaption, c.AttachmentsLink);
    EXPECT_EQ(Sql("select \"ElmName\" || '|' || \"DctGuid\" from \"DocTypes\""), typeName + "|Documents");
    EXPECT_EQ(Sql("select \"MunName\" || '|' || \"MunGuid\" from \"Muniments\" where \"MunID\" = " +
                  std::to_string(kindID)),
              kindName + "|Archives");
    EXPECT_EQ(Sql("select d.\"DocName\" || '|' || (d.\"DocMuniment\" = " + std::to_string(kindID) +
                  ") || '|' || t.\"ElmName\" from \"Documents\" d join \"DocTypes\" t on t.\"ElmID\" = d.\"DocType\" "
                  "where d.\"DocID\" = " +
                  std::to_string(docID)),
              docName + "|true|" + typeName)
        << "the document of the kind, of the type";
    EXPECT_TRUE(docNode) << "the tree shows the new document";
    EXPECT_TRUE(editorShown) << "the link opened the attachments editor";
    EXPECT_TRUE(dragAccepted) << "the editor takes a drag of files";
    EXPECT_EQ(editorRows.size(), 1u) << "the editor lists the dropped file";
    EXPECT_EQ(Sql("select count(*) || '|' || min(\"AttSize\") || '|' || min(\"AttExtension\") from \"Attachments\" "
                  "where \"AttGuid\" = 'Documents' and \"AttRefID\" = " +
                  std::to_string(docID)),
              "1|" + std::to_string(bytes.size()) + "|.pdf");
    EXPECT_TRUE(exportFound) << "the attachment grid's menu offers the export";
    EXPECT_EQ(prompts, std::vector<std::string>{prmLangs::_("تحديد المجلد")}) << "asked for the folder once";
    std::vector<std::string> exported;
    for (const auto& entry : fs::directory_iterator(exports))
        exported.push_back(entry.path().filename().string());
    EXPECT_EQ(exported, std::vector<std::string>{source.filename().string()}) << "under the file's own name";
    EXPECT_EQ(ArchWalkBytes(exports / source.filename()), bytes) << "the same bytes";
    EXPECT_TRUE(secondAtRoot) << "without a parent, at the root";
    EXPECT_TRUE(secondUnderFirst) << "filed under the first, its node moved under the first's";
    EXPECT_EQ(secondText, secondName) << "renamed";
    EXPECT_TRUE(secondSelected);
    EXPECT_EQ(Sql("select \"DocParent\" = " + std::to_string(docID) + " from \"Documents\" where \"DocID\" = " +
                  std::to_string(secondID)),
              "t");
    EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{}) << "no message was shown";
}

INSTANTIATE_TEST_SUITE_P(Languages, TarchClientWalkTest,
                         ::testing::Values(TArchWalkCase{"", true, "rtl", "ارشفة", "انواع الوثائق", "المرفقات"},
                                           TArchWalkCase{"English", false, "ltr", "Archiving", "Document types",
                                                         "Attachments"}),
                         [](const ::testing::TestParamInfo<TArchWalkCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
