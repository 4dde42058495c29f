// The documents module's small controls: the capture captions, the list of
// a document type's extensions, and the kind lists on a firm database of the
// test PostgreSQL with the documents schema, their pictures in the client's
// languages.
#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"
#include "modules/documents/vqrUtils.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

namespace {

// An extensions list that counts its changes.
class TCountedDocExtension : public TDocExtension {
public:
    // Nothing resets the count, so the checks compare running totals: 1 after the add, 2 after the
    // edit, 3 after the delete.
    int Changes = 0;

protected:
    // Only changes made through the menu are counted here. SetAsString does not come this way:
    // after SetAsString(".pdf") and one added extension the count is 1, not 2.
    void DoExtChanged() override { ++Changes; }
};

// The texts of the list's items in order.
std::vector<std::string> KindItemTexts(const TprmCustomListBox& vList) {
    std::vector<std::string> texts;
    for (Integer i = 0; i < vList.Count(); ++i)
        texts.push_back(vList.Items()->Items(i)->Text());
    return texts;
}

// Installs the boxer while it lives.
struct TCtrlsBoxerScope {
    // The destructor installs nullptr and not the boxer that was there before, so two scopes must
    // not overlap: the end of the inner one would leave the outer one without its boxer.
    explicit TCtrlsBoxerScope(std::shared_ptr<IMsgBoxer> vBoxer) : Boxer(std::move(vBoxer)) {
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    ~TCtrlsBoxerScope() { prmClasses::MsgBox()->SetMsgBoxer(nullptr); }
    // A destructor's body runs before the members are released, so the boxer is uninstalled before
    // this reference to it goes.
    std::shared_ptr<IMsgBoxer> Boxer;
};

} // namespace

TEST(vqrCtrls, TheCaptureCaptionsAreOpenAFileAndReadTheScanner) {
    // Only 1 and 2 have a caption. The other values stand on both sides of them (0 and -1 below, 3
    // and 5 above) and must give an empty text.
    const struct {
        Integer Type;
        const char* Caption;
    } cases[] = {{0, ""}, {1, "فتح ملف"}, {2, "قراءة الماسح"}, {3, ""}, {5, ""}, {-1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        EXPECT_EQ(vqrCtrls::DCTName(c.Type), c.Caption);
    }
}

TEST(vqrCtrls, TheExtensionsTextIsSplitTrimmedAndDotted) {
    tkForms::EnsureApplication();
    // Semicolons and blanks both separate, empty pieces are dropped, and quotes keep a blank
    // inside one piece. A dot is put in front only where none stands: ".tar.gz docx" gives
    // ".tar.gz" and ".docx". The text read back is joined by semicolons, without the quotes.
    const struct {
        const char* Text;
        std::vector<std::string> Items;
        const char* Back;
    } cases[] = {
        {"pdf; .doc;jpg", {".pdf", ".doc", ".jpg"}, ".pdf;.doc;.jpg"},
        {"", {}, ""},
        {";;  ;", {}, ""},
        {".tar.gz docx", {".tar.gz", ".docx"}, ".tar.gz;.docx"},
        {"\"my ext\";png", {".my ext", ".png"}, ".my ext;.png"},
    };
    // One list goes through all the cases, so each SetAsString must replace the former items: the
    // empty text after three extensions has to leave none.
    auto list = rtl::New<TDocExtension>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        list->SetAsString(c.Text);
        EXPECT_EQ(KindItemTexts(*list), c.Items);
        EXPECT_EQ(list->AsString(), c.Back);
        // An empty list has no first item, so the selection is checked only where items are
        // expected.
        if (!c.Items.empty()) {
            EXPECT_EQ(list->ItemIndex(), 0) << "the first item is selected";
        }
    }
    // The two items are those of the last case, ".my ext" and ".png".
    list->RegisterExt("", nullptr);
    EXPECT_EQ(list->Count(), 2) << "an empty extension is ignored";
}

TEST(vqrCtrls, TheMenuAddsEditsAndDeletesExtensions) {
    tkForms::EnsureApplication();
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    const TCtrlsBoxerScope scope(boxer);
    auto list = rtl::New<TCountedDocExtension>();
    list->SetAsString(".pdf");

    // Note is the answer the boxer will give and NoteOk tells whether it is accepted. The answer
    // has no dot, and the list adds it as SetAsString does.
    boxer->Note = "txt";
    boxer->NoteOk = true;
    list->MnuAddClick(nullptr);
    EXPECT_EQ(list->AsString(), ".pdf;.txt");
    EXPECT_EQ(list->Changes, 1);
    // An assertion that stops the test, because the next line reads the first prompt and there may
    // be none.
    ASSERT_EQ(boxer->Prompts.size(), 1u);
    EXPECT_EQ(boxer->Prompts[0], "Enter Extension:");

    // Note is still "txt", so only the refusal can keep a second ".txt" out of the list.
    boxer->NoteOk = false;
    list->MnuAddClick(nullptr);
    EXPECT_EQ(list->AsString(), ".pdf;.txt") << "cancelled";
    EXPECT_EQ(list->Changes, 1);

    // Editing works on the selected item and keeps its place: ".txt" at index 1 becomes ".md"
    // there, and ".pdf" stays first.
    list->SetItemIndex(1);
    boxer->Note = "md";
    boxer->NoteOk = true;
    list->MnuEditClick(nullptr);
    EXPECT_EQ(list->AsString(), ".pdf;.md");
    EXPECT_EQ(list->Changes, 2);
    EXPECT_EQ(boxer->Prompts.back(), "تعديل:");

    // NoteOk is still true, so it is the blank text that is refused here and not a cancelled
    // question.
    boxer->Note = "  ";
    list->MnuEditClick(nullptr);
    EXPECT_EQ(list->AsString(), ".pdf;.md") << "an empty answer changes nothing";
    EXPECT_EQ(list->Changes, 2);

    list->SetItemIndex(0);
    list->MnuDeleteClick(nullptr);
    EXPECT_EQ(list->AsString(), ".md");
    EXPECT_EQ(list->Changes, 3);

    // Emptying the list takes the selection away as well, and is itself not counted as a change:
    // the total stays at 3 to the end.
    list->SetAsString("");
    list->MnuDeleteClick(nullptr);
    list->MnuEditClick(nullptr);
    EXPECT_EQ(list->Changes, 3) << "nothing selected, nothing done";
}

TEST(vqrCtrls, TheSystemImagesBoxOffersOneItemPerCachedIconTheFirstSelected) {
    tkForms::EnsureApplication();
    // Two icons of its own at the end of the process-wide cache, taken back after.
    TImageList& cache = vqrUtils::CacheSysImages();
    // The cache may already hold icons, so the expected counts and indexes are all reckoned from
    // this number.
    const Integer before = cache.Count();
    QImage red(16, 16, QImage::Format_ARGB32), blue(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    (void)cache.Add(red);
    (void)cache.Add(blue);
    // The destructor also runs when the ASSERT below leaves the test early. It deletes from the
    // end, so the icons that were there before keep their indexes. Being declared before the box,
    // it runs after the box is gone.
    struct TTakenBack {
        TImageList& Cache;
        Integer Count;
        ~TTakenBack() {
            while (Cache.Count() > Count)
                Cache.Delete(Cache.Count() - 1);
        }
    } takenBack{cache, before};
    auto box = std::make_unique<TvqrSystemImagesBox>();
    ASSERT_EQ(box->Count(), before + 2);
    for (Integer i = 0; i < box->Count(); ++i) {
        SCOPED_TRACE(i);
        // An item's position is the index of its icon in the cache; it has no text, so the picture
        // alone tells the items apart.
        EXPECT_EQ(box->Items()->Items(i)->ImageIndex(), i);
        EXPECT_EQ(box->Items()->Items(i)->Text(), "");
    }
    EXPECT_EQ(box->ItemIndex(), 0);
    // The last item: with an empty cache at the start, before is 0 and the two icons have the
    // indexes 0 and 1.
    box->SetItemIndex(before + 1);
    EXPECT_EQ(box->ItemIndex(), before + 1);
}

// ---- the kind lists --------------------------------------------------------------------------

namespace {

// Kinds of three groups (one without a group), the archives ones of the
// library's own kind class; ids past 31 bits but one.
//   Archives: 7 عقود الإيجار, 2147480011 ملفات الموظفين
//   Stocks:   2147480021 فاتورة مبيعات (a document type), 2147480022 مرتجع مبيعات
//   (none):   2147480031 سند قبض (a document type)
class TvqrKindListTest : public vqetest::TScreensTest {
protected:
    // The group of a kind is the MnoGroup in its MunData, so the last kind, whose MunData is null,
    // has no group. Type 81 is inserted ahead of the kinds that name it. The tests rely on these
    // exact rows for their counts and indexes.
    void SetUp() override {
        TScreensTest::SetUp();
        Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\") values (81, 'عقود')");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunDocType\", "
            "\"MunData\") values "
            "(7, 'عقود الإيجار', 'Archives', false, null, '{\"Options\": {\"MnoGroup\": \"Archives\"}}'), "
            "(2147480011, 'ملفات الموظفين', 'Archives', false, null, '{\"Options\": {\"MnoGroup\": \"Archives\"}}'), "
            "(2147480021, 'فاتورة مبيعات', 'dbcBills', false, 81, '{\"Options\": {\"MnoGroup\": \"Stocks\"}}'), "
            "(2147480022, 'مرتجع مبيعات', 'dbcBills', false, null, '{\"Options\": {\"MnoGroup\": \"Stocks\"}}'), "
            "(2147480031, 'سند قبض', 'dbcVouchers', false, 81, null)");
    }
    // Each call makes and reads a new list, so ticks and disabled items do not pass from one list
    // to another. The callers log in first and set what the session allows before they call this.
    template <class TList> std::unique_ptr<TList> Loaded() {
        auto list = rtl::New<TList>();
        list->LoadItems();
        return list;
    }
    // A kind's tag is its MunID and a heading's tag is -1, so the tags show both the order and the
    // grouping.
    static std::vector<Int64> Tags(const TprmCustomListBox& vList) {
        std::vector<Int64> tags;
        for (Integer i = 0; i < vList.Count(); ++i)
            tags.push_back(vList.Items()->Items(i)->Tag());
        return tags;
    }
    // For kinds only: the headings share the tag -1, so a certain heading is taken by its index
    // instead.
    static TprmListItem* Item(const TprmCustomListBox& vList, Int64 vTag) { return vList.Items()->ByTag(vTag); }
};

} // namespace

TEST_F(TvqrKindListTest, KindsAreGroupedUnderHeadingsAndThoseWithoutOneUnderNone) {
    LogInManager();
    auto list = Loaded<TMunimentsListBox>();
    EXPECT_TRUE(list->ShowCheckBoxes());
    EXPECT_FALSE(list->Filtered());
    // Five kinds and three headings make the eight items that other tests count. The group without
    // a name comes last, under None.
    EXPECT_EQ(KindItemTexts(*list), (std::vector<std::string>{"Archives", "عقود الإيجار", "ملفات الموظفين", "Stocks",
                                                              "فاتورة مبيعات", "مرتجع مبيعات", "None", "سند قبض"}));
    EXPECT_EQ(Tags(*list), (std::vector<Int64>{-1, 7, 2147480011, -1, 2147480021, 2147480022, -1, 2147480031}));
    const TprmListItem* none = list->Items()->Items(6);
    EXPECT_NE(dynamic_cast<const TMunListItem*>(none), nullptr);
    EXPECT_EQ(none->Name(), "None");
    EXPECT_EQ(none->Color(), TColor(12639424));
    EXPECT_EQ(list->Items()->Items(7)->Name(), "None") << "a kind's Name is its group";
    EXPECT_EQ(list->Items()->Items(7)->Color(), clWhite);

    // The archives list leaves out the other groups together with their headings.
    EXPECT_EQ(Tags(*Loaded<TArchivesMunListBox>()), (std::vector<Int64>{-1, 7, 2147480011}));
    // The workflow list has the archives kinds, though they have no document type, and of the
    // others those with one. So 2147480022 is missing: it belongs to Stocks and its MunDocType is
    // null.
    EXPECT_EQ(Tags(*Loaded<TWorkflowMunListBox>()),
              (std::vector<Int64>{-1, 7, 2147480011, -1, 2147480021, -1, 2147480031}));
}

TEST_F(TvqrKindListTest, ATickedHeadingTicksItsGroupsEnabledKindsOnly) {
    LogInManager();
    auto list = Loaded<TMunimentsListBox>();
    // Disabled before the heading is ticked, since the heading passes its tick on at the moment it
    // gets it.
    Item(*list, 2147480022)->SetEnabled(false);
    TprmListItem* stocks = list->Items()->Items(3);
    stocks->SetChecked(true);
    // The heading's own mark is part of the text, as [-1].
    EXPECT_EQ(list->CheckedItems(), "[-1][2147480021]");
    EXPECT_FALSE(Item(*list, 2147480022)->Checked()) << "disabled";
    EXPECT_FALSE(Item(*list, 7)->Checked()) << "another group";
    stocks->SetChecked(false);
    EXPECT_EQ(list->CheckedItems(), "");
}

TEST_F(TvqrKindListTest, CheckedItemsRoundTripAndGetSQLRestrictsOnlyWhenSomeAreLeftOut) {
    LogInManager();
    auto list = Loaded<TMunimentsListBox>();
    // GetSQL gives the ticked kinds' ids without the headings, and nothing when no kind or every
    // kind is ticked, as neither leaves a choice to filter by. An id that is not in the list, such
    // as 17, is dropped from the marks.
    const struct {
        const char* Set;
        const char* Back;
        const char* SQL;
    } cases[] = {
        {"[7]", "[7]", "7"},
        {"", "", ""},
        {"[2147480021][2147480031]", "[2147480021][2147480031]", "2147480021,2147480031"},
        {"[-1][7][2147480011][-1][2147480021][2147480022][-1][2147480031]",
         "[-1][7][2147480011][-1][2147480021][2147480022][-1][2147480031]", ""},
        // The headings tick their groups, then each kind takes its own mark.
        {"[-1]", "[-1][-1][-1]", ""},
        {"[17][2147480021]", "[2147480021]", "2147480021"},
    };
    // The same list takes every case, so SetCheckedItems must also clear the marks of the case
    // before: the empty text after [7] leaves nothing ticked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Set);
        list->SetCheckedItems(c.Set);
        EXPECT_EQ(list->CheckedItems(), c.Back);
        EXPECT_EQ(list->GetSQL(), c.SQL);
    }
}

TEST_F(TvqrKindListTest, AUserLimitedToHisKindsIsAlwaysRestrictedToThem) {
    // The last two arguments each begin with a comma: they add a column and its value to those of
    // the user's row. The user "free" goes without them.
    AddUser("archivist", {}, ", \"UsrFilterMuniments\"", ", true");
    AddUser("free");
    for (const char* login : {"archivist", "free"}) {
        SCOPED_TRACE(login);
        TvqeSession* session = LogIn(login);
        // His rules let him use one kind of the session's.
        ASSERT_NE(session->Muniments().GetMunItem(2147480011), nullptr);
        // Must come before the list is loaded, which is when the limited user's kinds are picked.
        // For the user "free" the same call makes no difference to the list.
        session->Muniments().GetMunItem(2147480011)->SetAllowed(true);
        auto list = Loaded<TMunimentsListBox>();
        const bool limited = std::string(login) == "archivist";
        EXPECT_EQ(list->Filtered(), limited);
        if (limited) {
            EXPECT_EQ(Tags(*list), (std::vector<Int64>{-1, 2147480011}));
            EXPECT_EQ(list->GetSQL(), "2147480011") << "nothing ticked: all his kinds";
        } else {
            EXPECT_EQ(list->Count(), 8);
            EXPECT_EQ(list->GetSQL(), "") << "nothing ticked: no restriction";
        }
    }
}

TEST_F(TvqrKindListTest, ALoadErrorKeepsTheListAndGoesToTheLogOnly) {
    // A variant whose condition the database refuses.
    class TBrokenKinds : public TMunimentsListBox {
    protected:
        void DoGatherSQL(TSQLGather& vGather) override { vGather.FilterCustom("\"MunNoSuchColumn\" = 1"); }
    };
    LogInManager();
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    const TCtrlsBoxerScope scope(boxer);
    // Only what is logged from here on is searched, so an earlier test's message cannot satisfy
    // the check.
    const size_t logged = vqetest::LogSize();
    auto list = rtl::New<TBrokenKinds>();
    EXPECT_NO_THROW(list->LoadItems());
    EXPECT_EQ(list->Count(), 0);
    EXPECT_TRUE(boxer->Messages.empty()) << "no message is shown";
    EXPECT_NE(vqetest::LogFrom(logged).find("Cannot load the document kinds"), std::string::npos)
        << vqetest::LogFrom(logged);
    // The session's transaction is usable afterwards.
    auto good = Loaded<TMunimentsListBox>();
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, so a full second list shows that the failed load cleaned up behind it.
    EXPECT_EQ(good->Count(), 8);
}

// ---- the kind list as the client shows it ------------------------------------------------------

namespace {

// A documents dialog holding a workflow kind list, as a report form holds one.
class TKindListForm : public TvqrForm {
public:
    TKindListForm() {
        SetBounds(0, 0, 300, 250);
        Kinds = rtl::New<TWorkflowMunListBox>();
        Kinds->SetName("Kinds");
        Kinds->SetParent(this);
        Kinds->SetAlign(alClient);
        // As the client's dialogs do: the application's reading direction,
        // which the current language gave it.
        if (Application() != nullptr) {
            SetBiDiMode(Application()->BiDiMode());
            vqeScreensLayout::MirrorForReading(*this, Application()->BiDiMode());
        }
    }
    // The list belongs to the unique_ptr and is also a child of the form. It is taken off the form
    // first, so that the form's own destructor no longer finds it among its children.
    ~TKindListForm() override { Kinds->SetParent(nullptr); }
    std::string ClassName() const override { return "TKindListForm"; }
    std::unique_ptr<TWorkflowMunListBox> Kinds;
};

struct TKindListCase {
    // An empty text stands for the default language, which the cases expect to read from right to
    // left.
    const char* Language;
    bool RightToLeft;
    const char* Suffix;
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of
// TKindListCase. It names the parameter in the test's output, where an empty language would show
// as nothing.
void PrintTo(const TKindListCase& vCase, std::ostream* vOut) {
    *vOut << (*vCase.Language ? vCase.Language : "default");
}

class TvqrKindListPictureTest : public TvqrKindListTest, public ::testing::WithParamInterface<TKindListCase> {};

// The columns of row vRow of the list's picture where the heading's colour
// stands, and where dark text strokes stand.
struct TKindRowParts {
    // Columns of the whole picture, not counted from the row's left edge; -1 means that no ink was
    // found.
    int FirstInk = -1, LastInk = -1;
    bool HeadingColour = false;
};

TKindRowParts KindRowParts(const QImage& vPicture, const QRect& vRow) {
    TKindRowParts parts;
    for (int x = vRow.left(); x <= vRow.right(); ++x)
        for (int y = vRow.top() + 2; y < vRow.bottom() - 1; ++y) {
            const QRgb pixel = vPicture.pixel(x, y);
            // The heading's light green has a grey value of 206, so the background of a heading is
            // not taken for ink.
            if (qGray(pixel) < 90) {
                if (parts.FirstInk < 0) parts.FirstInk = x;
                parts.LastInk = x;
            }
            // 12639424 is BGR: red C0, green DC, blue C0.
            if (qRed(pixel) == 0xC0 && qGreen(pixel) == 0xDC && qBlue(pixel) == 0xC0) parts.HeadingColour = true;
        }
    return parts;
}

} // namespace

TEST_P(TvqrKindListPictureTest, TheKindListStandsInTheLanguagesDirection) {
    // The language as the client's start-up takes it: the user's option, the
    // store beside the program.
    const vqetest::TStartLanguage language(GetParam().Language);
    const kvtest::TempDir store;
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(store));
    LogInManager();
    // The form takes its direction from the application in its constructor, so the language has to
    // be loaded before this.
    auto* form = TprmForm::CreateAs<TKindListForm>();
    form->Kinds->LoadItems();
    form->Show();
    // Pending work and messages are dealt with before the pictures are taken, so that the list is
    // laid out and painted by then.
    prmdbformtest::Drain();
    Application()->ProcessMessages();
    EXPECT_EQ(form->Kinds->UseRightToLeftAlignment(), GetParam().RightToLeft);
    // A picture of the list alone, so that the rectangles from GetItemRect fit it without an
    // offset.
    const QImage picture = form->Kinds->Grab();
    const kvtest::TempDir dir;
    vqetest::SavePicture(form->Grab(), dir, std::string("vqrKindList-") + GetParam().Suffix + ".png");
    // Three headings and four kinds, 2147480022 being left out. None therefore stands at index 5,
    // after Archives with two kinds and Stocks with one.
    ASSERT_EQ(form->Kinds->Count(), 7);
    EXPECT_EQ(form->Kinds->Items()->Items(0)->Text(), GetParam().RightToLeft ? "الأرشيف" : "Archives");
    EXPECT_EQ(form->Kinds->Items()->Items(5)->Text(), GetParam().RightToLeft ? "بدون" : "None");
    TRect heading, kind;
    ASSERT_TRUE(form->Kinds->GetItemRect(0, heading));
    ASSERT_TRUE(form->Kinds->GetItemRect(1, kind));
    // TRect has its right and bottom edges just outside the row, while QRect is built from a width
    // and a height; hence the subtractions.
    const TKindRowParts headingParts = KindRowParts(
        picture, QRect(heading.Left, heading.Top, heading.Right - heading.Left, heading.Bottom - heading.Top));
    const TKindRowParts kindParts =
        KindRowParts(picture, QRect(kind.Left, kind.Top, kind.Right - kind.Left, kind.Bottom - kind.Top));
    EXPECT_TRUE(headingParts.HeadingColour) << "the heading row is light green";
    EXPECT_FALSE(kindParts.HeadingColour);
    // Stops the test, because the -1 of a row without ink would pass the left to right check
    // below.
    ASSERT_GE(kindParts.FirstInk, 0) << "the kind's caption is drawn";
    // The caption (and its check box) stand on the reading side.
    const int middle = (kind.Left + kind.Right) / 2;
    if (GetParam().RightToLeft)
        EXPECT_GT(kindParts.LastInk, middle) << "right to left: from the right edge";
    else
        EXPECT_LT(kindParts.FirstInk, middle) << "left to right: from the left edge";
    // The form was made as a plain pointer and is given back through the application once it is
    // closed.
    form->Close();
    Application()->FreeForm(form);
}

INSTANTIATE_TEST_SUITE_P(Languages, TvqrKindListPictureTest,
                         ::testing::Values(TKindListCase{"", true, "ar"}, TKindListCase{"English", false, "en"}));
