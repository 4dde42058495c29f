// The CSV import and the indexing tool in the client as a new user meets
// them, in this process: the firm database made as the first start makes it,
// the whole start-up with the plug-ins beside the program and the log-in.
// A kind of the archives is saved as the kinds' writer saves it and opened
// from the main window's menu; the browser's CSV link opens the wizard,
// which imports a small file through a saved layout, and the browser's tree
// shows the new documents. The indexing tool, from the archives' tools menu,
// indexes a text attachment of one of them. Pictures go to $KV_PNG_DIR.
#include "modules/documents/plugin/ArchiveBrowser.h"
#include "modules/documents/plugin/CSVImportWizard.h"
#include "modules/documents/plugin/DocIndexing.h"
#include "modules/documents/plugin/vqrSeeds.h"

#include "modules/documents/vqrClasses.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrls.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// One run of the walk. Language is handed to TStartLanguage before the client starts. Suffix ends
// the picture names and is also the gtest instance name, so two cases must not share one, and it
// may hold only letters, digits and underscores.
struct TImpWalkCase {
    const char* Language;
    bool RightToLeft;
    const char* Suffix;
};

// Visits the whole control tree without stopping early, so if two links carry the caption, the
// last one in post order is returned. The result is null when no caption is exactly equal.
TToolLink* ImpWalkLink(TControl& vForm, const std::string& vCaption) {
    TToolLink* found = nullptr;
    prmCtrls::WalkControlsPostOrder(&vForm, [&](TControl* Control) {
        if (auto* link = dynamic_cast<TToolLink*>(Control); link != nullptr && link->Caption() == vCaption)
            found = link;
    });
    return found;
}

// Runs vAct on the modal dialog of TForm once it shows, while vOpen opens it.
template <class TForm> bool ImpWalkOnDialog(const std::function<void()>& vOpen, const std::function<void(TForm&)>& vAct) {
    // A modal dialog can keep vOpen from returning until it closes, so vAct is run from a timer
    // that fires inside the dialog's own event loop.
    bool shown = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* form = vqetest::WalkShown<TForm>();
        // A tick that finds no form, one not yet modal or one already closing does nothing; the
        // next tick, 20 ms later, looks again.
        if (form == nullptr || !form->Modal() || form->ModalResult() != 0) return;
        // Stopped before the settling and vAct, because both can process events and a further tick
        // would run vAct a second time on the same dialog.
        timer.stop();
        // Set before vAct runs, so a true result says that the dialog appeared, not that vAct
        // succeeded.
        shown = true;
        vqetest::WalkSettle();
        vAct(*form);
    });
    timer.start(20);
    vOpen();
    QElapsedTimer waiting;
    waiting.start();
    // Covers a vOpen that returns before the dialog is up. The 20 seconds count from the return of
    // vOpen, so they put no limit on a vOpen that blocks.
    while (!shown && waiting.elapsed() < 20000)
        vqetest::WalkSettle();
    // When the dialog never came the timer is still running; it must not fire into the settling
    // below or act on a later dialog.
    timer.stop();
    vqetest::WalkSettle();
    return shown;
}

class TImportWalkTest : public ::testing::TestWithParam<TImpWalkCase>, protected vqetest::TClientWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartWalk("admin");
    }
    void TearDown() override { EndWalk(); }
    // Converts to a format without alpha before saving. The name "csv-wizard" in the "rtl" case
    // gives arch-import-csv-wizard-rtl.png, so the two languages keep separate pictures.
    void Keep(const QImage& vPicture, const std::string& vName) {
        vqetest::SavePicture(vPicture.convertToFormat(QImage::Format_RGB32), Pictures,
                             "arch-import-" + vName + "-" + GetParam().Suffix + ".png");
    }
};

TEST_P(TImportWalkTest, ACsvFileImportedFromTheBrowserShowsInItsTreeAndTheToolIndexesItsText) {
    const TImpWalkCase& c = GetParam();
    // The language, the agents and the folder are named locals so that they last until the test
    // ends, after RunClient has returned; temporaries would be gone at the end of their own
    // statements.
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const kvtest::TempDir files;
    const std::string csv = files.File("عقود الموردين.csv");
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the wizard reads it. It starts with the UTF-8 byte order mark, and binary mode keeps the
    // line ends exactly as written.
    std::ofstream(csv, std::ios::binary) << "\xEF\xBB\xBF"
                                         << "C-1;عقد توريد الأثاث المكتبي\r\nC-2;عقد صيانة أجهزة التكييف\r\n";
    const std::string kindName = "أرشيف عقود الموردين";
    Integer kindID = 0;
    // Filled inside the client and checked after it has ended. They start false, so a step that is
    // never reached counts as failed.
    bool csvShown = false, docsInTree = false, indexingShown = false, indexingClosed = false;
    std::string csvLink;
    (void)csvLink;
    // Starts at -1 to tell a dialog that never showed from a grid with no rows.
    Integer indexingRows = -1;

    // An ASSERT in this lambda leaves only the lambda, not the test; the checks after RunClient
    // still run and report what was not reached.
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TvqeSession* session = main.VQESession();
        ASSERT_NE(session, nullptr);
        // The layout the user saved with the formats manager.
        std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(1);
        ASSERT_NE(parser, nullptr);
        // The wizard is given this same name below to pick the layout.
        parser->SetName("عقود");
        // Must match the separator used in the CSV file above.
        parser->SetDelimiter(u';');
        // The order of registration follows the columns of the file: in "C-1;..." the first part
        // goes to DocCode, the rest to DocName.
        for (const char* field : {"DocCode", "DocName"})
            parser->RegisterItem(field)->SetField(parser->Fields().Find(field));
        parser->Save();
        auto* kind =
            dynamic_cast<TArchivesMuniment*>(vqClasses::MunClasses()->CreateItem("Archives", session->Muniments()));
        ASSERT_NE(kind, nullptr);
        kind->SetName(kindName);
        kind->Save();
        // Later steps hang on this ID: the menu entry's tag, the SQL conditions and the
        // attachment's archive.
        kindID = kind->ID();
        session->ReloadMuniments();
        vqetest::WalkSettle();

        // The seed's type is tested as well as its tag, since a seed of another type could carry
        // the same number.
        TTBCustomItem* kindEntry = vqetest::WalkEntry(main.MenuBar()->Items(), [&](const TSeedItem& Seed) {
            return dynamic_cast<const TvqMunimentSeed*>(&Seed) != nullptr && Seed.Tag() == kindID;
        });
        ASSERT_NE(kindEntry, nullptr) << "the kind's entry on the main window's menu";
        kindEntry->Click();
        vqetest::WalkSettle();
        auto* browser = vqetest::WalkShown<TArchiveBrowserForm>();
        ASSERT_NE(browser, nullptr);
        browser->SetBounds(0, 0, 1100, 720);
        vqetest::WalkSettle();
        // The caption is taken from the registered wizard instead of being written out, so the
        // search works in both languages.
        const std::string caption = vqrImportWizards().Find("CSVImportWizard")->Caption();
        TToolLink* link = ImpWalkLink(*browser, caption);
        ASSERT_NE(link, nullptr) << "the browser's link \"" << caption << "\"";
        csvLink = link->Caption();
        csvShown = ImpWalkOnDialog<TCSVImportWizardForm>([&] { link->Click(); }, [&](TCSVImportWizardForm& vForm) {
            vForm.FileEdit.SetText(csv);
            vForm.ParsersEdit.SetText("عقود");
            vqetest::WalkSettle();
            Keep(vForm.Grab(), "csv-wizard");
            vForm.ImportBtn.Click();
        });
        vqetest::WalkSettle();
        // Ordered by DocCode, so the first ID in the list is that of C-1.
        const std::string ids = Sql("select string_agg(\"DocID\"::text, ',' order by \"DocCode\") from \"Documents\" "
                                    "where \"DocMuniment\" = " +
                                    std::to_string(kindID));
        docsInTree = !ids.empty();
        for (size_t at = 0; docsInTree && at < ids.size();) {
            // For the last ID find gives npos, which min turns into the length. With "12,13" the
            // passes read "12" from 0 and "13" from 3; then at is 6 and the loop ends. The first
            // ID missing from the tree ends it too.
            const size_t comma = std::min(ids.find(',', at), ids.size());
            docsInTree = browser->DocTree.FindID(std::stoi(ids.substr(at, comma - at))) != nullptr;
            at = comma + 1;
        }
        Keep(browser->Grab(), "browser-imported");

        // A text attachment of the first document, then the indexing tool from the tools menu.
        TMemoryStream stream;
        const std::string text = "delivery of office furniture";
        stream.WriteBuffer(text.data(), static_cast<Int64>(text.size()));
        TAttachmentsRec rec;
        rec.Guid = "Documents";
        rec.RefMuniment = kindID;
        rec.RefID = std::stoll(ids.substr(0, ids.find(',')));
        rec.Name = "شروط التوريد";
        rec.Extension = ".txt";
        rec.Size = static_cast<Int64>(text.size());
        ASSERT_NE(session->InsertAttachemnt(rec, stream), 0);
        if (session->Transaction()->Active()) session->Transaction()->Commit();
        (void)Sql("with u as (update \"Attachments\" set \"AttData\" = null returning 1) select count(*) from u");
        TTBCustomItem* tool = vqetest::WalkEntry(main.MenuBar()->Items(), "DocIndexing");
        ASSERT_NE(tool, nullptr) << "the indexing tool on the archives' tools menu";
        // The search vectors were set to null just before, so the match on "furniture" at the end
        // can only come from this run.
        indexingShown = ImpWalkOnDialog<TDocIndexingForm>([&] { tool->Click(); }, [&](TDocIndexingForm& vForm) {
            indexingRows = vForm.DocExtGrid.RowCount();
            Keep(vForm.Grab(), "indexing");
            vForm.FStartBtn.Click();
            // Read straight after the click, which works only because the indexing runs inside the
            // click and not later.
            indexingClosed = vForm.ModalResult() == mrOk;
        });
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(csvShown) << "the link opened the CSV wizard";
    // The coalesce shows a null parent and a parent of 0 alike, as 0: both documents lie at the
    // top level.
    EXPECT_EQ(Sql("select string_agg(\"DocCode\" || '|' || \"DocName\" || '|' || coalesce(\"DocParent\", 0), ' ; ' "
                  "order by \"DocCode\") from \"Documents\" where \"DocMuniment\" = " +
                  std::to_string(kindID)),
              "C-1|عقد توريد الأثاث المكتبي|0 ; C-2|عقد صيانة أجهزة التكييف|0");
    EXPECT_TRUE(docsInTree) << "the browser's tree shows the imported documents";
    EXPECT_TRUE(indexingShown) << "the tools menu opened the indexing tool";
    EXPECT_EQ(indexingRows, 1) << "one row: the text files";
    EXPECT_TRUE(indexingClosed);
    EXPECT_EQ(Sql("select count(*) from \"Attachments\" where \"AttData\" @@ to_tsquery('english', 'furniture')"), "1");
    EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{}) << "no message was shown";
}

INSTANTIATE_TEST_SUITE_P(Languages, TImportWalkTest,
                         ::testing::Values(TImpWalkCase{"", true, "rtl"}, TImpWalkCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TImpWalkCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
