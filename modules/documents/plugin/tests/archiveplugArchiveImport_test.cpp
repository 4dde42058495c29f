// The archive, document-attachments and clipboard wizards on a firm
// database: checked documents of another archive copied with their stored
// attachments and the descriptor values of their current version, parents
// before children, a collapsed branch left alone and an attachment that
// cannot be copied reported; documents moved with their values re-versioned;
// attachments moved to the target's kind, owner, id and number in one
// transaction, and none read from a document out of the user's sight; the
// clipboard's picture or text stored as one attachment, an empty clipboard
// showing nothing; the dialogs in both reading directions.
#include "modules/documents/plugin/ArchiveImportWizard.h"
#include "modules/documents/plugin/CSVImportWizard.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TArchWizTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TArchWizTestAgent"; }
};

constexpr Integer cArchWizSource = 4500;
constexpr Integer cArchWizTarget = 4501;
constexpr Integer cArchWizParent = 20000001; // P (version 3) > C; B > B1; X secret
constexpr Integer cArchWizChild = 20000002;
constexpr Integer cArchWizBranch = 20000003;
constexpr Integer cArchWizLeaf = 20000004;
constexpr Integer cArchWizSecret = 20000005;
constexpr Integer cArchWizHolder = 20000009; // in the target kind

TBytes ArchWizBytes(const std::string& vText) { return TBytes(vText.begin(), vText.end()); }

class ArchiveWizardTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        if (IsSkipped()) return;
        tkForms::EnsureApplication();
        RegisterAgents<TArchWizTestAgent>("TArchWizTestAgent");
        CSVImportWizard::Register();
        Run("insert into \"Levels\" (\"LvlID\", \"LvlName\", \"LvlNumber\") values (101, 'عام', 1), "
            "(102, 'خاص', 2), (103, 'سري للغاية', 3)");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (" +
            std::to_string(cArchWizSource) + ", 'أرشيف المراسلات الواردة من الجهات الحكومية', 'Archives'), (" +
            std::to_string(cArchWizTarget) + ", 'أرشيف العقود', 'Archives')");
        Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (4502, 'خطاب', 'Documents')");
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values (61, 'رقم الوارد', 'N', 0, 'Text', '', 1, "
            "'{Archives}')");
        Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocExt\", \"DocParent\", \"DocMuniment\", "
            "\"DocType\", \"DocVersion\", \"DocLevel\") values "
            "(" + std::to_string(cArchWizParent) + ", 'خطاب وزارة المالية بشأن الميزانية', '.pdf', 0, " +
            std::to_string(cArchWizSource) + ", 4502, 3, null), "
            "(" + std::to_string(cArchWizChild) + ", 'مرفق الخطاب', null, " + std::to_string(cArchWizParent) + ", " +
            std::to_string(cArchWizSource) + ", null, 0, null), "
            "(" + std::to_string(cArchWizBranch) + ", 'ملف الموردين', null, 0, " + std::to_string(cArchWizSource) +
            ", null, 0, null), "
            "(" + std::to_string(cArchWizLeaf) + ", 'عرض سعر', null, " + std::to_string(cArchWizBranch) + ", " +
            std::to_string(cArchWizSource) + ", null, 0, null), "
            "(" + std::to_string(cArchWizSecret) + ", 'محضر سري', null, 0, " + std::to_string(cArchWizSource) +
            ", null, 0, 103), "
            "(" + std::to_string(cArchWizHolder) + ", 'ملف العقود ٢٠٢٦', null, 0, " + std::to_string(cArchWizTarget) +
            ", null, 0, null)");
        // The parent's value of its current version, and an older one.
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdVersion\", \"DscdNumber\", \"DscdDescriptor\", "
            "\"DscdValue\") values ('Documents', " +
            std::to_string(cArchWizParent) + ", 3, 0, 61, 'و-٢٠٢٦/٤٤'), ('Documents', " +
            std::to_string(cArchWizParent) + ", 2, 0, 61, 'قديم')");
        AddUser("second", {}, ", \"ElmLevel\"", ", 102");
        ASSERT_NE(LogInManager(), nullptr);
    }
    void TearDown() override {
        osDesktop::Desktop().EmptyClipboard();
        while (Application() != nullptr && Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        vqetest::TScreensTest::TearDown();
    }
    // A stored attachment of the document, its bytes vText.
    Int64 Attach(Integer vDoc, const std::string& vName, const std::string& vText) {
        TMemoryStream stream;
        (void)stream.Write(vText.data(), static_cast<int32_t>(vText.size()));
        stream.SetPosition(0);
        TAttachmentsRec rec;
        rec.Guid = "Documents";
        rec.RefID = vDoc;
        rec.Name = vName;
        rec.Extension = ".txt";
        rec.Size = static_cast<Int64>(vText.size());
        rec.Data = vText;
        return vqeSession()->InsertAttachemnt(rec, stream);
    }
    std::string Stored(const std::string& vKey) {
        TMemoryStream stream;
        if (!vqeSession()->DownloadAttachment(vKey, stream)) return "<none>";
        std::string text(static_cast<size_t>(stream.Size()), '\0');
        stream.SetPosition(0);
        (void)stream.Read(text.data(), static_cast<int32_t>(text.size()));
        return text;
    }
    TAttachmentsInfo Target(Integer vRefNumber = 0) const {
        TAttachmentsInfo info;
        info.Guid = "Documents";
        info.RefMuniment = cArchWizTarget;
        info.RefNumber = vRefNumber;
        info.RefName = "أرشيف العقود";
        return info;
    }
    TArchiveImportWizardForm* OpenArchive(Integer vRefNumber = 0) {
        auto* form = TprmForm::CreateModal<TArchiveImportWizardForm>();
        form->SetJurInfo(Target(vRefNumber));
        form->ArchiveEdit.SetData(cArchWizSource); // the chosen archive loads the tree
        if (form->DocTree.FindID(cArchWizParent) == nullptr) form->LoadArchive(cArchWizSource);
        return form;
    }
    static void Check(TArchiveImportWizardForm& vForm, std::initializer_list<Integer> vIDs) {
        for (Integer id : vIDs) {
            TprmIDNode* node = vForm.DocTree.FindID(id);
            ASSERT_NE(node, nullptr) << id;
            node->SetChecked(true);
        }
    }
    // "name|parent name|type|version" of the target kind's documents but the holder, by name.
    std::string TargetDocs() {
        return Sql("select coalesce(string_agg(concat_ws('|', d.\"DocName\" || coalesce(d.\"DocExt\", ''), "
                   "coalesce(p.\"DocName\", '-'), coalesce(d.\"DocType\"::text, '-')), ' ; ' order by d.\"DocName\"), "
                   "'') from \"Documents\" d left join \"Documents\" p on p.\"DocID\" = d.\"DocParent\" where "
                   "d.\"DocMuniment\" = " +
                   std::to_string(cArchWizTarget) + " and d.\"DocID\" <> " + std::to_string(cArchWizHolder));
    }

    kvtest::TempDir Dir;
    prmtablegridtest::TBoxerScope Boxes;
};

} // namespace

TEST_F(ArchiveWizardTest, ACopyNestsCheckedChildrenTakesCurrentValuesAndStoredFilesAndReportsWhatItCouldNot) {
    const Int64 kept = Attach(cArchWizParent, "نص الخطاب", "الميزانية المعتمدة للعام المالي");
    ASSERT_NE(kept, 0);
    Run("insert into \"Attachments\" (\"AttGuid\", \"AttRefID\", \"AttName\", \"AttExtension\", \"AttSize\", "
        "\"AttOID\", \"AttType\") values ('Documents', " +
        std::to_string(cArchWizParent) + ", 'صورة مفقودة', '.png', 10, 'no-such-key', 0)");

    TArchiveImportWizardForm* form = OpenArchive();
    Check(*form, {cArchWizParent, cArchWizChild});
    form->ImportsBtnClick();
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(TargetDocs(), "خطاب وزارة المالية بشأن الميزانية.pdf|-|4502 ; مرفق الخطاب|خطاب وزارة المالية بشأن الميزانية|-");
    ASSERT_EQ(Boxes.Boxer->Messages.size(), 1u);
    EXPECT_NE(Boxes.Boxer->Messages[0].find("صورة مفقودة.png"), std::string::npos) << Boxes.Boxer->Messages[0];

    const std::string copy = Sql("select \"DocID\"::text from \"Documents\" where \"DocMuniment\" = " +
                                 std::to_string(cArchWizTarget) + " and \"DocParent\" = 0 and \"DocID\" <> " +
                                 std::to_string(cArchWizHolder));
    EXPECT_EQ(Sql("select string_agg(v.\"DscdValue\", ',') from \"DscData\" v join \"Documents\" d on d.\"DocID\" = "
                  "v.\"DscdID\" and v.\"DscdVersion\" = d.\"DocVersion\" where v.\"DscdID\" = " +
                  copy),
              "و-٢٠٢٦/٤٤");
    EXPECT_EQ(Sql("select count(*) from \"DscData\" where \"DscdID\" = " + copy), "1") << "the older value stays behind";
    const std::string key = Sql("select \"AttOID\" from \"Attachments\" where \"AttRefID\" = " + copy);
    EXPECT_NE(key, Sql("select \"AttOID\" from \"Attachments\" where \"AttID\" = " + std::to_string(kept)));
    EXPECT_EQ(Stored(key), "الميزانية المعتمدة للعام المالي");
    EXPECT_EQ(Sql("select (a.\"AttData\" = b.\"AttData\")::text from \"Attachments\" a, \"Attachments\" b where "
                  "a.\"AttRefID\" = " +
                  copy + " and b.\"AttID\" = " + std::to_string(kept)),
              "true")
        << "the search data is the original's";

    // The child alone goes under the target's document.
    Run("delete from \"Documents\" where \"DocMuniment\" = " + std::to_string(cArchWizTarget) + " and \"DocID\" <> " +
        std::to_string(cArchWizHolder));
    TArchiveImportWizardForm* alone = OpenArchive(cArchWizHolder);
    Check(*alone, {cArchWizChild});
    alone->ImportsBtnClick();
    EXPECT_EQ(TargetDocs(), "مرفق الخطاب|ملف العقود ٢٠٢٦|-");
}

TEST_F(ArchiveWizardTest, ACheckedNodeInACollapsedBranchIsNeitherCopiedNorMoved) {
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        TArchiveImportWizardForm* form = OpenArchive();
        form->DocTree.ExpandAll();
        Check(*form, {cArchWizLeaf});
        form->DocTree.FindID(cArchWizBranch)->Collapse();
        form->MoveChk.SetChecked(move);
        form->ImportsBtnClick();
        EXPECT_EQ(form->ModalResult(), mrOk);
        EXPECT_EQ(TargetDocs(), "");
        EXPECT_EQ(Sql("select \"DocMuniment\"::text from \"Documents\" where \"DocID\" = " +
                      std::to_string(cArchWizLeaf)),
                  std::to_string(cArchWizSource));
    }
}

TEST_F(ArchiveWizardTest, AMoveKeepsIdsAndCarriesTheCurrentValuesToTheNewVersion) {
    TArchiveImportWizardForm* form = OpenArchive(cArchWizHolder);
    Check(*form, {cArchWizParent, cArchWizChild});
    form->MoveChk.SetChecked(true);
    form->ImportsBtnClick();
    EXPECT_EQ(form->ModalResult(), mrOk) << (Boxes.Boxer->Messages.empty() ? "" : Boxes.Boxer->Messages.back());
    EXPECT_EQ(TargetDocs(), "خطاب وزارة المالية بشأن الميزانية.pdf|ملف العقود ٢٠٢٦|4502 ; مرفق الخطاب|خطاب وزارة "
                            "المالية بشأن الميزانية|-");
    EXPECT_EQ(Sql("select \"DocParent\"::text from \"Documents\" where \"DocID\" = " + std::to_string(cArchWizChild)),
              std::to_string(cArchWizParent))
        << "the same ids";
    EXPECT_EQ(Sql("select string_agg(v.\"DscdValue\", ',') from \"DscData\" v join \"Documents\" d on d.\"DocID\" = "
                  "v.\"DscdID\" and v.\"DscdVersion\" = d.\"DocVersion\" where v.\"DscdID\" = " +
                  std::to_string(cArchWizParent)),
              "و-٢٠٢٦/٤٤")
        << "the value of the version before the move follows it";
    EXPECT_EQ(Sql("select \"DscdVersion\"::text from \"DscData\" where \"DscdValue\" = 'قديم'"), "2");
    EXPECT_EQ(Sql("select string_agg(distinct \"DocVersion\"::text, ',') from \"Documents\" where \"DocID\" in (" +
                  std::to_string(cArchWizParent) + ", " + std::to_string(cArchWizChild) + ")"),
              Sql("select max(\"AvrID\")::text from \"ArcVersions\""))
        << "the move is one new archive version";
}

TEST_F(ArchiveWizardTest, OnlyDocumentsInTheUsersSightAreShownAndNoneIsMovedIntoADocumentOutOfIt) {
    ASSERT_NE(LogIn("second"), nullptr);
    TArchiveImportWizardForm* form = OpenArchive();
    EXPECT_NE(form->DocTree.FindID(cArchWizParent), nullptr);
    EXPECT_EQ(form->DocTree.FindID(cArchWizSecret), nullptr);
    // The target document out of sight: nothing copied.
    TArchiveImportWizardForm* intoSecret = OpenArchive(cArchWizSecret);
    Check(*intoSecret, {cArchWizChild});
    intoSecret->ImportsBtnClick();
    EXPECT_NE(intoSecret->ModalResult(), mrOk);
    ASSERT_EQ(Boxes.Boxer->Messages.size(), 1u);
    EXPECT_EQ(TargetDocs(), "");
}

TEST_F(ArchiveWizardTest, CheckedAttachmentsMoveToTheTargetRecordAllOrNone) {
    const Int64 first = Attach(cArchWizParent, "الصفحة الأولى", "1");
    const Int64 second = Attach(cArchWizParent, "الصفحة الثانية", "2");
    const Int64 third = Attach(cArchWizParent, "الصفحة الثالثة", "3");
    TAttachmentsInfo element;
    element.Guid = "Elements";
    element.RefMuniment = 12;
    element.RefID = 77;
    element.RefNumber = 5;
    element.RefName = "مورد المواد الخام";

    const auto owners = [&] {
        return Sql("select string_agg(concat_ws('|', \"AttName\", \"AttGuid\", coalesce(\"AttRefMuniment\", 0), "
                   "\"AttRefID\", coalesce(\"AttRefNumber\", 0)), ' ; ' order by \"AttID\") from \"Attachments\"");
    };
    const auto open = [&] {
        auto* form = TprmForm::CreateModal<TAttImportWizardForm>();
        form->SetJurInfo(element);
        form->SourceDocEdit.SetData(cArchWizParent);
        return form;
    };
    // A failure on the last row leaves the first one where it was.
    Run("create function \"ArchWizRefuse\"() returns trigger language plpgsql as $$ begin if new.\"AttID\" = " +
        std::to_string(third) + " then raise exception 'refused'; end if; return new; end $$");
    Run("create trigger \"ArchWizRefuse\" before update on \"Attachments\" for each row execute function "
        "\"ArchWizRefuse\"()");
    TAttImportWizardForm* failing = open();
    ASSERT_EQ(failing->AttGrid.RowCount(), 3);
    failing->ImportsBtnClick();
    EXPECT_NE(failing->ModalResult(), mrOk);
    EXPECT_EQ(owners(), "الصفحة الأولى|Documents|0|20000001|0 ; الصفحة الثانية|Documents|0|20000001|0 ; الصفحة "
                        "الثالثة|Documents|0|20000001|0");
    Run("drop trigger \"ArchWizRefuse\" on \"Attachments\"");

    TAttImportWizardForm* form = open();
    ASSERT_EQ(form->AttGrid.RowCount(), 3);
    EXPECT_EQ(form->AttGrid.Columns()->GetRowsTag(0), first);
    EXPECT_EQ(form->AttGrid.NameCol->GetCells(1)->AsString(), "الصفحة الثانية");
    form->AttGrid.CheckCol->GetForceCells(1)->SetAsBoolean(false);
    form->ImportsBtnClick();
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(owners(), "الصفحة الأولى|Elements|12|77|5 ; الصفحة الثانية|Documents|0|20000001|0 ; الصفحة "
                        "الثالثة|Elements|12|77|5");
    (void)second;

    // A source out of the user's sight lists nothing and moves nothing.
    const Int64 secret = Attach(cArchWizSecret, "محضر", "x");
    ASSERT_NE(LogIn("second"), nullptr);
    auto* hidden = TprmForm::CreateModal<TAttImportWizardForm>();
    hidden->SetJurInfo(element);
    hidden->SourceDocEdit.SetData(cArchWizSecret);
    EXPECT_EQ(hidden->AttGrid.RowCount(), 0);
    Boxes.Boxer->Messages.clear();
    hidden->ImportsBtnClick();
    EXPECT_EQ(Boxes.Boxer->Messages.size(), 1u);
    EXPECT_EQ(Sql("select \"AttGuid\" from \"Attachments\" where \"AttID\" = " + std::to_string(secret)), "Documents");
}

TEST_F(ArchiveWizardTest, TheClipboardsPictureOrTextBecomesOneAttachment) {
    TvqrImportWizard* wizard = vqrImportWizards().Find("ClipImportWizard");
    ASSERT_NE(wizard, nullptr);
    TAttachmentsInfo target = Target();
    target.RefID = cArchWizHolder;

    osDesktop::Desktop().EmptyClipboard();
    const Integer forms = Application()->FormCount();
    EXPECT_FALSE(wizard->Execute(iwmAttachments, target));
    EXPECT_EQ(Application()->FormCount(), forms) << "an empty clipboard shows nothing";

    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    osDesktop::Desktop().SetClipboardData(prmUtils::CF_PNG(), TBytes(png.begin(), png.end()));
    auto* picture = TprmForm::CreateModal<TClipImportWizardForm>();
    picture->SetJurInfo(target);
    EXPECT_TRUE(picture->IsImage());
    EXPECT_TRUE(picture->Image.Visible());
    EXPECT_FALSE(picture->Memo.Visible());
    picture->ImportsBtnClick();
    EXPECT_EQ(picture->ModalResult(), mrOk);
    EXPECT_EQ(Sql("select \"AttName\" || \"AttExtension\" || ':' || \"AttSize\"::text from \"Attachments\""),
              "Document.png:" + std::to_string(png.size()));
    EXPECT_EQ(Stored(Sql("select \"AttOID\" from \"Attachments\"")), png.toStdString());

    osDesktop::Desktop().EmptyClipboard();
    const std::string text = "إيصال استلام رقم ٩٩\nبتاريخ 2026-12-29";
    osDesktop::Desktop().SetClipboardData(osDesktop::CF_TEXT, ArchWizBytes(text));
    auto* memo = TprmForm::CreateModal<TClipImportWizardForm>();
    memo->SetJurInfo(target);
    EXPECT_FALSE(memo->IsImage());
    memo->NameEdit.SetText("إيصال الاستلام");
    memo->ImportsBtnClick();
    EXPECT_EQ(memo->ModalResult(), mrOk);
    EXPECT_EQ(Sql("select string_agg(\"AttName\" || \"AttExtension\" || '@' || \"AttRefID\"::text || '/' || "
                  "\"AttRefMuniment\"::text, ' ; ' order by \"AttID\") from \"Attachments\""),
              "Document.png@" + std::to_string(cArchWizHolder) + "/" + std::to_string(cArchWizTarget) +
                  " ; إيصال الاستلام.txt@" + std::to_string(cArchWizHolder) + "/" + std::to_string(cArchWizTarget));
    EXPECT_EQ(Stored(Sql("select \"AttOID\" from \"Attachments\" where \"AttExtension\" = '.txt'")), text);
}

// ---------------------------------------------------------------- pictures

struct TArchWizPictureCase {
    const char* Language;
    bool RightToLeft;
    const char* Suffix;
};

class ArchiveWizardShownTest : public ArchiveWizardTest, public ::testing::WithParamInterface<TArchWizPictureCase> {};

TEST_P(ArchiveWizardShownTest, TheThreeDialogsReadInTheLanguagesDirection) {
    const TArchWizPictureCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    (void)Attach(cArchWizParent, "الصفحة الأولى من الخطاب", "1");
    (void)Attach(cArchWizParent, "الصفحة الثانية", "2");

    TArchiveImportWizardForm* archive = OpenArchive();
    archive->DocTree.ExpandAll();
    Check(*archive, {cArchWizParent, cArchWizChild});
    EXPECT_EQ(archive->ImportsBtn.Left() < archive->ClientWidth() / 2, !c.RightToLeft);
    vqetest::SaveShownPicture(*archive, Dir, std::string("archives-archive-wizard-") + c.Suffix + ".png");
    vqetest::ExpectShownCaption(*archive);

    auto* att = TprmForm::CreateModal<TAttImportWizardForm>();
    att->SetJurInfo(Target());
    att->SourceDocEdit.SetData(cArchWizParent);
    EXPECT_EQ(att->ImportsBtn.Left() < att->ClientWidth() / 2, !c.RightToLeft);
    vqetest::SaveShownPicture(*att, Dir, std::string("archives-att-wizard-") + c.Suffix + ".png");
    vqetest::ExpectShownCaption(*att);

    osDesktop::Desktop().SetClipboardData(osDesktop::CF_TEXT, ArchWizBytes("نص منسوخ من رسالة البريد"));
    auto* clip = TprmForm::CreateModal<TClipImportWizardForm>();
    TAttachmentsInfo target = Target();
    target.RefName = "ملف العقود ٢٠٢٦";
    clip->SetJurInfo(target);
    EXPECT_EQ(clip->ImportsBtn.Left() < clip->ClientWidth() / 2, !c.RightToLeft);
    vqetest::SaveShownPicture(*clip, Dir, std::string("archives-clip-wizard-") + c.Suffix + ".png");
    vqetest::ExpectShownCaption(*clip);
}

INSTANTIATE_TEST_SUITE_P(Languages, ArchiveWizardShownTest,
                         ::testing::Values(TArchWizPictureCase{"Arabic", true, "rtl"},
                                           TArchWizPictureCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TArchWizPictureCase>& vInfo) {
                             return std::string(vInfo.param.Language);
                         });
