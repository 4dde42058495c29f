// The indexing tool, the documents report forms and the unlock dialog on a
// firm database: counts and sizes per extension with an extractor, of one
// archive or of all; a run that indexes what the English text search then
// finds, a second run over "not indexed only" that selects nothing indexed
// before, a failing extractor whose attachment alone is rolled back and
// named while the dialog stays open, unchecked rows closing at once; the
// report forms' parameters (all kinds checked: no kinds condition); Cancel
// in the unlock dialog releasing nothing; the dialogs in both reading
// directions.
#include "modules/documents/plugin/DocIndexing.h"
#include "modules/documents/plugin/UnlockDocuments.h"
#include "modules/documents/plugin/vqrReportForms.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeSessions.h"
#include "core/session/vqeSessionsIndexing.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The class name it reports is the one it is registered under in SetUp.
class TIdxTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TIdxTestAgent"; }
};

// An extractor that cannot read its files.
class TIdxBrokenIndexer : public TvqrIndexer {
public:
    using TvqrIndexer::TvqrIndexer;
    // Throws whatever the content, so each attachment with its extension fails. The tests look for
    // the word "damaged" from this message in what the tool reports.
    std::string ExtractText(const std::string& vName, TStream&) override {
        throw EprmException("the file \"" + vName + "\" is damaged");
    }
};

// SetUp puts document 6200000001 in the first archive and 6200000002 in the second, and Attach
// relies on that pairing. The document IDs are above 4294967295, so they need Int64; the kinds fit
// an Integer.
constexpr Integer cIdxKind = 4500;
constexpr Integer cIdxOtherKind = 4502;

// Gives each test two archives with one document each, a logged-in session and a deliberately
// failing extractor. Tests may leave their forms open, since TearDown frees them.
class IndexingToolTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        // A skip in the base SetUp returns only from that call; without this check the inserts
        // below would run with no database behind them.
        if (IsSkipped()) return;
        RegisterAgents<TIdxTestAgent>("TIdxTestAgent");
        // Undone in TearDown, so the failing extractor does not stay registered for tests that run
        // afterwards.
        vqrIndexing().RegisterIndexer<TIdxBrokenIndexer>(".zzz");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (" + std::to_string(cIdxKind) +
            ", 'أرشيف العقود', 'Archives'), (" + std::to_string(cIdxOtherKind) + ", 'أرشيف آخر', 'Archives')");
        Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\", \"DocMuniment\", \"DocVersion\") values "
            "(6200000001, 'عقد التوريد', 0, " +
            std::to_string(cIdxKind) + ", 0), (6200000002, 'عقد آخر', 0, " + std::to_string(cIdxOtherKind) + ", 0)");
        ASSERT_NE(LogInManager(), nullptr);
    }
    void TearDown() override {
        vqrIndexing().UnregisterIndexer(".zzz");
        // FreeForm shortens the list, so the first form is taken until none is left. This has to
        // come before the base TearDown, while what the forms work on still exists.
        while (Application() != nullptr && Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        vqetest::TScreensTest::TearDown();
    }
    // A stored attachment of the document whose search vector is null
    // (not indexed) unless vIndexed; its id.
    Int64 Attach(Int64 vDocument, const std::string& vName, const std::string& vExt, const std::string& vText,
                 bool vIndexed = false) {
        TMemoryStream stream;
        stream.WriteBuffer(vText.data(), static_cast<Int64>(vText.size()));
        // Writing leaves the position at the end; it is put back so that a read from the current
        // position gets the whole text.
        stream.SetPosition(0);
        TAttachmentsRec rec;
        rec.Guid = "Documents";
        // Any document other than 6200000001 is filed under the second archive.
        rec.RefMuniment = vDocument == 6200000001 ? cIdxKind : cIdxOtherKind;
        rec.RefID = vDocument;
        rec.Name = vName;
        rec.Extension = vExt;
        rec.Size = static_cast<Int64>(vText.size());
        const Int64 id = vqeSession()->InsertAttachemnt(rec, stream);
        // Not an ASSERT, because gtest's fatal checks can only be used in functions that return
        // void.
        EXPECT_NE(id, 0);
        if (vqeSession()->Transaction()->Active()) vqeSession()->Transaction()->Commit();
        // Sets the vector outright, so the state does not depend on what the insert stored. The
        // word "earlier" occurs in none of the test texts and marks a vector that no run has
        // replaced.
        Run(std::string("update \"Attachments\" set \"AttData\" = ") +
            (vIndexed ? "to_tsvector('english', 'earlier')" : "null") + " where \"AttID\" = " + std::to_string(id));
        return id;
    }
    // Sizes are bytes, not characters. "maintenance schedule" has 20; for 1024 it gets " word" 201
    // times, which makes 1025, and is cut to 1024. A text already longer than vSize is cut as
    // well.
    static std::string Padded(std::string vText, size_t vSize) {
        while (vText.size() < vSize)
            vText += " word";
        vText.resize(vSize);
        return vText;
    }
    // "ext:indexed/size,not indexed/size,count/size" of each row.
    static std::string GridText(TDocExtGrid& vGrid) {
        std::string text;
        for (Integer row = 0; row < vGrid.RowCount(); ++row) {
            // Reads the value by row number, so the grid's active row need not be moved.
            const auto cell = [&](TprmCustomColumn* vColumn) { return vColumn->ReadRowValue<std::string>(row); };
            text += (text.empty() ? "" : " ; ") + cell(vGrid.ExtCol) + ":" + cell(vGrid.IndexedCol) + "/" +
                    cell(vGrid.IndexedSizeCol) + "," + cell(vGrid.NotIndexedCol) + "/" +
                    cell(vGrid.NotIndexedSizeCol) + "," + cell(vGrid.CountCol) + "/" + cell(vGrid.SizeCol);
        }
        return text;
    }
    // Names come in the order of insertion, because they are sorted by AttID; no match gives an
    // empty string instead of null.
    std::string Found(const std::string& vQuery) {
        return Sql("select coalesce(string_agg(\"AttName\", ',' order by \"AttID\"), '') from \"Attachments\" where "
                   "\"AttData\" @@ to_tsquery('english', '" +
                   vQuery + "')");
    }

    kvtest::TempDir Dir;
    // Collects the texts of message boxes, so a test can check what was shown and how often.
    prmtablegridtest::TBoxerScope Boxes;
};

} // namespace

TEST_F(IndexingToolTest, TheGridCountsPerExtensionAndARunIndexesWhatTheSearchFinds) {
    // Contains "procurement" like the next one but is marked as indexed, so its absence from a
    // later search shows that the run left it alone.
    Attach(6200000001, "مناقصة", ".txt", Padded("procurement العقد المبرم مع الوزارة", 1536), true);
    // The upper-case extension checks that .TXT and .txt are counted in one row.
    Attach(6200000001, "b", ".TXT", Padded("procurement of supplies", 2048));
    Attach(6200000001, "c", ".txt", Padded("maintenance schedule", 1024));
    Attach(6200000001, "empty", ".csv", "");
    // Its 4096 bytes would change the expected totals or add a row if it were counted.
    Attach(6200000001, "unknown", ".xyz", Padded("no extractor for this", 4096));
    Attach(6200000002, "other", ".txt", Padded("procurement elsewhere", 512));

    auto* form = TprmForm::CreateModal<TDocIndexingForm>();
    EXPECT_TRUE(form->NotIndexedChk.Checked());
    form->LoadGrid();
    // Not indexed are 2048 + 1024 + 512 = 3584 bytes, or 3.50 KB; with the indexed 1536 that makes
    // 5120, or 5.00 KB.
    EXPECT_EQ(GridText(form->DocExtGrid), ".txt:1/1.50 KB,3/3.50 KB,4/5.00 KB")
        << "all archives; the empty file and the extension without extractor are left out";
    form->ArchiveEdit.SetData(cIdxKind);
    form->LoadGrid();
    // The other archive's 512 bytes drop out: 2048 + 1024 = 3072 is 3.00 KB, and with 1536 it is
    // 4608, or 4.50 KB.
    EXPECT_EQ(GridText(form->DocExtGrid), ".txt:1/1.50 KB,2/3.00 KB,3/4.50 KB");
    EXPECT_TRUE(form->DocExtGrid.CheckCol->ReadRowValue<bool>(0)) << "rows start checked";

    form->StartIndexing();
    EXPECT_EQ(form->ModalResult(), mrOk) << form->LastFailure();
    EXPECT_FALSE(form->Working());
    EXPECT_EQ(Found("procurement"), "b") << "the one indexed before keeps its vector; the other archive is untouched";
    EXPECT_EQ(Found("maintenance"), "c");
    // The marker word is still found, so the vector is the one Attach wrote.
    EXPECT_EQ(Found("earlier"), "مناقصة");
    Application()->FreeForm(form);

    // A second run over the not indexed ones selects none of them again.
    Run("update \"Attachments\" set \"AttData\" = to_tsvector('english', 'sentinel') where \"AttName\" = 'b'");
    // The vector of "b" now holds a word that its file does not contain; indexing it again would
    // wipe that word out.
    form = TprmForm::CreateModal<TDocIndexingForm>();
    form->ArchiveEdit.SetData(cIdxKind);
    form->LoadGrid();
    // With nothing left to index the size cell is empty, not "0 B", hence "0/" in the middle.
    EXPECT_EQ(GridText(form->DocExtGrid), ".txt:3/4.50 KB,0/,3/4.50 KB");
    form->StartIndexing();
    EXPECT_EQ(Found("sentinel"), "b") << "not selected again";
    Application()->FreeForm(form);

    // Without "not indexed only" every one is indexed again, Arabic words also found without their article.
    form = TprmForm::CreateModal<TDocIndexingForm>();
    form->ArchiveEdit.SetData(cIdxKind);
    form->NotIndexedChk.SetChecked(false);
    form->LoadGrid();
    form->StartIndexing();
    EXPECT_EQ(form->ModalResult(), mrOk);
    // The marker is gone because the vector was built again from the file's own text.
    EXPECT_EQ(Found("sentinel"), "");
    EXPECT_EQ(Found("procurement"), "مناقصة,b");
    EXPECT_EQ(Found("عقد"), "مناقصة");
}

TEST_F(IndexingToolTest, AFailingAttachmentIsRolledBackAloneNamedAndTheDialogStaysOpen) {
    Attach(6200000001, "good", ".txt", "tender documents");
    // The extension belongs to the extractor that throws; without one the attachment would not get
    // a row at all.
    Attach(6200000001, "تقرير تالف", ".zzz", "broken bytes");
    auto* form = TprmForm::CreateModal<TDocIndexingForm>();
    form->LoadGrid();
    // No archive is chosen, so both extensions are listed. The count is asserted because the rest
    // of the test needs one row that succeeds and one that fails.
    ASSERT_EQ(form->DocExtGrid.RowCount(), 2);
    form->StartIndexing();
    EXPECT_EQ(form->ModalResult(), 0) << "the dialog stays open";
    // The failed attachment must not leave a transaction open behind the dialog.
    EXPECT_FALSE(vqeSession()->Transaction()->Active());
    // The report must carry both the attachment's name and the extractor's own message.
    EXPECT_NE(form->LastFailure().find("تقرير تالف"), std::string::npos) << form->LastFailure();
    EXPECT_NE(form->LastFailure().find("damaged"), std::string::npos) << form->LastFailure();
    ASSERT_EQ(Boxes.Boxer->Messages.size(), 1u) << "shown";
    EXPECT_NE(Boxes.Boxer->Messages.back().find("تقرير تالف"), std::string::npos);
    EXPECT_EQ(Found("tender"), "good") << "committed before the failure, it stays";
    // The one left is the failed attachment; its vector is still null, so a later run would select
    // it again.
    EXPECT_EQ(Sql("select count(*) from \"Attachments\" where \"AttData\" is null"), "1");
    // The sizes are the byte lengths of the two texts: "tender documents" has 16, "broken bytes"
    // 12.
    EXPECT_EQ(GridText(form->DocExtGrid), ".txt:1/16 B,0/,1/16 B ; .zzz:0/,1/12 B,1/12 B") << "read again";

    // Every row unchecked: nothing to do, the dialog closes at once.
    form->SetModalResult(0);
    // SetAsBoolean writes to the active row, so each row has to be made active before its check
    // mark is cleared.
    for (Integer row = 0; row < form->DocExtGrid.RowCount(); ++row) {
        form->DocExtGrid.SetActiveRow(row);
        form->DocExtGrid.CheckCol->SetAsBoolean(false);
    }
    form->StartIndexing();
    EXPECT_EQ(form->ModalResult(), mrOk);
    // The count and the number of messages are unchanged, which shows that the failing extractor
    // was not called a second time.
    EXPECT_EQ(Sql("select count(*) from \"Attachments\" where \"AttData\" is null"), "1");
    EXPECT_EQ(Boxes.Boxer->Messages.size(), 1u);
}

// ---------------------------------------------------------------- report forms and unlock

TEST_F(IndexingToolTest, TheReportFormsGiveTheirParametersByName) {
    // The fixture does not register the report forms, so FindForm depends on this call.
    vqrReportForms::RegisterReportForms();
    for (const char* name : {"repDocuments", "repStatistics", "repDocAttachments", "repMunStages", "repStageItems",
                             "repUserStageItems"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(vqClasses::repForms()->FindForm(name), nullptr) << "registered under the report name";
    }
    auto* form = TprmForm::CreateModal<TrepDocAttachmentsForm>();
    form->ArchivesBox.LoadItems();
    // With an empty list "all checked" would prove nothing about the missing condition below.
    ASSERT_GT(form->ArchivesBox.Count(), 0);
    form->ArchivesBox.CheckAll();
    form->NameEdit.SetText("عقد");
    // The percent sign checks that a pattern reaches the report just as it was typed.
    form->CodeEdit.SetText("K-%");
    form->AttTextEdit.SetText("procurement");
    form->ShowIconChk.SetChecked(true);
    form->AttNumberEdit.SetText("7");
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    form->GatherReportParams(params);
    EXPECT_EQ(params->GetParam("Muniments")->GetAsString(), "") << "every kind checked: no condition";
    EXPECT_EQ(params->GetParam("DocName")->GetAsString(), "عقد");
    EXPECT_EQ(params->GetParam("DocCode")->GetAsString(), "K-%");
    EXPECT_EQ(params->GetParam("AttText")->GetAsString(), "procurement");
    EXPECT_TRUE(params->GetParam("ShowIcon")->GetAsBoolean());
    EXPECT_EQ(params->GetParam("AttNumber")->GetAsString(), "7");
    // Asked through ItemOfName because a parameter that is not there is the expected result, and
    // it shows as null.
    EXPECT_EQ(params->ItemOfName("Department"), nullptr) << "the attachments form has no department";
    form->ArchivesBox.UnCheckAll();
    form->ArchivesBox.Items()->SetChecked(Int64(cIdxKind), true);
    // A fresh set, so no value from the first gathering can pass for one of the second.
    params = prmClasses::MakeParams();
    form->GatherReportParams(params);
    // One kind checked out of several gives its number as text, here "4500".
    EXPECT_EQ(params->GetParam("Muniments")->GetAsString(), std::to_string(cIdxKind));

    auto* stages = TprmForm::CreateModal<TrepMunStagesForm>();
    stages->NameEdit.SetText("خطاب");
    stages->HideFinishedChk.SetChecked(true);
    params = prmClasses::MakeParams();
    stages->GatherReportParams(params);
    EXPECT_EQ(params->GetParam("DocName")->GetAsString(), "خطاب");
    EXPECT_TRUE(params->GetParam("HideFinished")->GetAsBoolean());
}

TEST_F(IndexingToolTest, CancelInTheUnlockDialogReleasesNothing) {
    // The lock belongs to a second user created for this test, not to the user whose session opens
    // the dialog.
    const Integer clerk = AddUser("clerk");
    Run("insert into \"MunLocks\" (\"MnlcUser\", \"MnlcMuniment\", \"MnlcID\", \"MnlcName\") values (" +
        std::to_string(clerk) + ", " + std::to_string(cIdxKind) + ", 6200000001, 'عقد التوريد')");
    // Cancel has to come first: its pass must leave the lock in place, and the OK pass then finds
    // it and releases it. In the other order the second pass would meet an empty grid.
    for (const Integer result : {mrCancel, mrOk}) {
        SCOPED_TRACE(result == mrOk ? "OK" : "Cancel");
        auto* form = TprmForm::CreateModal<TUnlockDocumentsForm>();
        form->DlgGrid.ReadData();
        ASSERT_EQ(form->DlgGrid.RowCount(), 1);
        form->DlgGrid.SetActiveRow(0);
        // The row is checked in both passes, so the modal result is the only difference between
        // them.
        form->DlgGrid.DlgCheckedCol->SetAsBoolean(true);
        form->SetModalResult(result);
        // The release happens in CloseQuery, which reads the modal result set just before; the
        // dialog itself is never run modally here.
        EXPECT_TRUE(form->CloseQuery());
        EXPECT_EQ(Sql("select count(*) from \"MunLocks\" where \"MnlcID\" is not null"), result == mrOk ? "0" : "1");
        EXPECT_EQ(form->Released(), result == mrOk ? 1 : 0);
        Application()->FreeForm(form);
    }
}

// ---------------------------------------------------------------- pictures

struct TIdxPictureCase {
    // Also the name of the gtest instance, so it may hold only letters, digits and underscores.
    const char* Language;
    bool RightToLeft;
    const char* Suffix;
};

// Takes only the parameter interface, because IndexingToolTest already brings in gtest's Test;
// deriving from TestWithParam would add that base a second time.
class IndexingToolShownTest : public IndexingToolTest, public ::testing::WithParamInterface<TIdxPictureCase> {};

TEST_P(IndexingToolShownTest, TheDialogsReadInTheLanguagesDirection) {
    const TIdxPictureCase& c = GetParam();
    // Stays alive for the whole test, so every form below is created and pictured in this
    // language.
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    // Asserted, since pictures taken in the wrong direction would be of no use.
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    Attach(6200000001, "a", ".txt", Padded("procurement", 3000));
    // Marked as indexed, so the picture has figures in both groups of columns. The content is only
    // filler: no run is started here and nothing is extracted from it.
    Attach(6200000001, "b", ".pdf", Padded("%PDF", 70000), true);
    auto* indexing = TprmForm::CreateModal<TDocIndexingForm>();
    // The text is translated and set by hand, so the picture shows the information line although
    // no indexing has run.
    indexing->InfoLabel.SetCaption(prmLangs::_(std::string(DocIndexing::InfoText)));
    indexing->LoadGrid();
    EXPECT_EQ(indexing->UseRightToLeftAlignment(), c.RightToLeft);
    vqetest::SaveShownPicture(*indexing, Dir, std::string("archives-indexing-") + c.Suffix + ".png");
    vqetest::ExpectShownCaption(*indexing);

    // Without a lock held by someone the unlock dialog would be pictured with an empty grid.
    const Integer clerk = AddUser("clerk");
    Run("insert into \"MunLocks\" (\"MnlcUser\", \"MnlcMuniment\", \"MnlcID\", \"MnlcName\") values (" +
        std::to_string(clerk) + ", " + std::to_string(cIdxKind) + ", 6200000001, 'عقد التوريد')");
    auto* unlock = TprmForm::CreateModal<TUnlockDocumentsForm>();
    unlock->DlgGrid.ReadData();
    vqetest::SaveShownPicture(*unlock, Dir, std::string("archives-unlock-") + c.Suffix + ".png");
    vqetest::ExpectShownCaption(*unlock);

    vqrReportForms::RegisterReportForms();
    auto* documents = TprmForm::CreateModal<TrepDocumentsForm>();
    // Fills the list of archives; the form is created directly here, so the test loads it before
    // the picture is taken.
    documents->ArchivesBox.LoadItems();
    vqetest::SaveShownPicture(*documents, Dir, std::string("archives-report-documents-") + c.Suffix + ".png");
    vqetest::ExpectShownCaption(*documents);
    auto* attachments = TprmForm::CreateModal<TrepDocAttachmentsForm>();
    attachments->ArchivesBox.LoadItems();
    vqetest::SaveShownPicture(*attachments, Dir, std::string("archives-report-attachments-") + c.Suffix + ".png");
    vqetest::ExpectShownCaption(*attachments);
    // The stages form has no caption of its own: the report's seed gives it its caption.
    auto* stages = TprmForm::CreateModal<TrepMunStagesForm>();
    stages->SetCaption(prmLangs::_("مراحل الوثائق"));
    vqetest::SaveShownPicture(*stages, Dir, std::string("archives-report-stages-") + c.Suffix + ".png");
    vqetest::ExpectShownCaption(*stages);
}

INSTANTIATE_TEST_SUITE_P(Languages, IndexingToolShownTest,
                         ::testing::Values(TIdxPictureCase{"Arabic", true, "rtl"},
                                           TIdxPictureCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TIdxPictureCase>& vInfo) {
                             // Gives the instances the names Arabic and English, so one language
                             // can be picked with a gtest filter.
                             return std::string(vInfo.param.Language);
                         });
