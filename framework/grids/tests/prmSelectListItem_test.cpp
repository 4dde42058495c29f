// The pick dialog: filtering word by word with the items' own numbers, the
// highlight moved from the find field, confirming and cancelling, and the
// entry point run modally.

#include "framework/grids/prmSelectListItem.h"

#include "framework/controls/prmCtrlsCombo.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {
// Creates the application before the list, so a test that starts with this call can build its form
// straight after it. The caller owns the list; the form receives a raw pointer, which is why the
// tests declare the list before the form and so destroy it afterwards.
std::unique_ptr<TprmListItems> ListOf(const std::vector<std::string>& Texts) {
    tkForms::EnsureApplication();
    auto items = std::make_unique<TprmListItems>();
    for (const std::string& text : Texts)
        items->Add(text);
    return items;
}

// Joins number and name into one string per row, so a single comparison covers both columns and
// the row order. An empty grid gives an empty vector, as the "zz" case expects.
std::vector<std::string> Shown(TprmSelectListItemForm& Form) {
    std::vector<std::string> rows;
    for (Integer row = 0; row < Form.ItemsGrid().RowCount(); ++row)
        rows.push_back(Form.IDCol().GetText(row) + " " + Form.NameCol().GetText(row));
    return rows;
}

// sendEvent delivers the key synchronously to the inner line edit, so the highlight or modal
// result can be read on the next line. The grid is not given the key directly: this exercises the
// route from the find field.
void PressIn(TprmSelectListItemForm& Form, int QtKey) {
    QKeyEvent press(QEvent::KeyPress, QtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(Form.FindEdit().LineEdit(), &press);
}

// The dialog that DoSelectListItem opened (the newest form of its class).
TprmSelectListItemForm* OpenDialog() {
    TApplication* app = Application();
    // Counting down finds the newest form first, and the Visible test passes over a dialog that
    // has closed but is still in the application's list.
    for (int i = app->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TprmSelectListItemForm*>(app->Forms(i)); form && form->Visible()) return form;
    return nullptr;
}
} // namespace

TEST(prmSelectListItem, TheFilterKeepsTheItemsOwnNumbers) {
    auto items = ListOf({"Alpha", "Beta", "Gamma"});
    TprmSelectListItemForm form;
    form.SetItems(items.get());
    // No find text has changed yet, so the first fill has to be asked for.
    form.Reload();
    EXPECT_EQ(Shown(form), (std::vector<std::string>{"1 Alpha", "2 Beta", "3 Gamma"}));
    EXPECT_EQ(form.Caption(), "\xD8\xA7\xD8\xAE\xD8\xAA\xD9\x8A\xD8\xA7\xD8\xB1"); // اختيار
    // Each find word is looked up separately: "ph a" is no substring of "Alpha", yet "ph" and "a"
    // both occur in it, so the row stays. No match gives an empty grid.
    struct TCase {
        std::string Find;
        std::vector<std::string> Rows;
    } cases[] = {
        {"ma", {"3 Gamma"}}, {"a", {"1 Alpha", "2 Beta", "3 Gamma"}}, {"al", {"1 Alpha"}}, {"ph a", {"1 Alpha"}},
        {"zz", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Find);
        form.FindEdit().SetText(c.Find); // the change event reloads
        EXPECT_EQ(Shown(form), c.Rows);
    }
    // Alpha and Gamma but not Beta: rows numbered 1 and 3.
    auto greek = ListOf({"Alpha one", "Beta two", "Gamma one"});
    // The field still holds "zz" from the last case, so the "one" set next is a real text change
    // and filters the new list.
    form.SetItems(greek.get());
    form.FindEdit().SetText("one");
    EXPECT_EQ(Shown(form), (std::vector<std::string>{"1 Alpha one", "3 Gamma one"}));
    // The data value is the zero-based position in the unfiltered list: the second shown row is
    // "Gamma one", position 2, displayed as number 3.
    EXPECT_EQ(form.NameCol().GetData(1), 2);
}

TEST(prmSelectListItem, ArabicWordsMatchWithTheArticleIgnored) {
    // الكتاب, قلم, المكتبة العامة
    auto items = ListOf({"\xD8\xA7\xD9\x84\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8", "\xD9\x82\xD9\x84\xD9\x85",
                         "\xD8\xA7\xD9\x84\xD9\x85\xD9\x83\xD8\xAA\xD8\xA8\xD8\xA9 "
                         "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x85\xD8\xA9"});
    TprmSelectListItemForm form;
    form.SetItems(items.get());
    // The search word is the first item without its article. The third item shares several letters
    // but not this sequence, so one row remains.
    form.FindEdit().SetText("\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8"); // كتاب
    ASSERT_EQ(form.ItemsGrid().RowCount(), 1);
    EXPECT_EQ(form.IDCol().GetText(0), "1");
    form.FindEdit().SetText("\xD8\xA7\xD9\x84\xD9\x85\xD9\x83\xD8\xAA\xD8\xA8\xD8\xA9"); // المكتبة
    ASSERT_EQ(form.ItemsGrid().RowCount(), 1);
    EXPECT_EQ(form.IDCol().GetText(0), "3");
}

TEST(prmSelectListItem, DownTwiceAndEnterGiveTheThirdShownItem) {
    auto items = ListOf({"Red Apple", "Banana", "Green Apple", "Cherry", "Apple Pie"});
    TprmSelectListItemForm form;
    form.SetItems(items.get());
    form.FindEdit().SetText("apple");
    ASSERT_EQ(form.ItemsGrid().RowCount(), 3);
    // Shown without a modal run, so the test can send keys from its own code and read the result
    // afterwards.
    form.Show();
    PressIn(form, Qt::Key_Down);
    PressIn(form, Qt::Key_Down);
    EXPECT_EQ(form.ItemsGrid().CurRow(), 2);
    // Down at the last row stays there; Up comes back.
    PressIn(form, Qt::Key_Down);
    EXPECT_EQ(form.ItemsGrid().CurRow(), 2);
    // Up goes from row 2 to row 1 and Down returns to row 2. The filter kept positions 0, 2 and 4,
    // so confirming row 2 yields position 4.
    PressIn(form, Qt::Key_Up);
    PressIn(form, Qt::Key_Down);
    EXPECT_EQ(form.FindEdit().Text(), "apple"); // the keys never reached the field
    PressIn(form, Qt::Key_Return);
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(form.DataIndex(), 4); // Apple Pie, not the list's third item
    // The empty grid has no current item, which DataIndex reports as -1.
    form.FindEdit().SetText("nothing like it");
    EXPECT_EQ(form.DataIndex(), -1);
    form.Hide();
}

// The answer tells confirmed from cancelled, not found from missing: Enter on an empty grid
// answers true with index -1, so a caller has to check the index as well.
TEST(prmSelectListItem, DoSelectListItemAnswersThePositionOrLeavesTheIndex) {
    auto items = ListOf({"Alpha", "Beta", "Gamma"});
    struct TCase {
        const char* Name;
        std::string Text;
        std::vector<int> Keys;
        bool Answer;
        Integer Index;
    } cases[] = {
        {"Down twice, Enter", "", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, true, 2},
        {"filtered, Enter", "ga", {Qt::Key_Return}, true, 2},
        {"Escape", "", {Qt::Key_Down, Qt::Key_Escape}, false, 77},
        {"no match, Escape", "zz", {Qt::Key_Escape}, false, 77},
        {"no match, Enter", "zz", {Qt::Key_Return}, true, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The modal call below blocks until the dialog closes, so the keys are queued beforehand
        // and run inside its message loop. Capturing the case by reference works because the call
        // returns within the same iteration.
        TThread::Queue([&c] {
            TprmSelectListItemForm* form = OpenDialog();
            ASSERT_NE(form, nullptr);
            for (const int key : c.Keys)
                PressIn(*form, key);
        });
        // 77 is no position in a list of three, so finding it afterwards proves that cancelling
        // wrote nothing.
        Integer index = 77;
        EXPECT_EQ(prmSelectListItem::DoSelectListItem(*items, c.Text, index), c.Answer);
        EXPECT_EQ(index, c.Index);
        Application()->ProcessMessages(); // the dialog frees itself
    }
}

TEST(prmSelectListItem, ADoubleClickConfirms) {
    auto items = ListOf({"Alpha", "Beta", "Gamma"});
    TprmSelectListItemForm form;
    form.SetItems(items.get());
    form.Reload();
    form.ItemsGrid().SetCurRow(1);
    // The double click acts on the current row, set just before. Without a filter, row and list
    // position are the same, hence 1.
    form.ItemsGrid().DblClick();
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(form.DataIndex(), 1);
}

// The dialog in both directions with Arabic names; the images go to
// KV_GRID_IMAGES when it is set.
TEST(prmSelectListItem, ImagesOfTheDialog) {
    // صندوق المبيعات, حساب البنك الأهلي, عهدة الموظفين, Northwind Trading Co.
    auto items = ListOf(
        {"\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82 \xD8\xA7\xD9\x84\xD9\x85\xD8\xA8\xD9\x8A\xD8\xB9\xD8\xA7\xD8\xAA",
         "\xD8\xAD\xD8\xB3\xD8\xA7\xD8\xA8 \xD8\xA7\xD9\x84\xD8\xA8\xD9\x86\xD9\x83 "
         "\xD8\xA7\xD9\x84\xD8\xA3\xD9\x87\xD9\x84\xD9\x8A",
         "\xD8\xB9\xD9\x87\xD8\xAF\xD8\xA9 \xD8\xA7\xD9\x84\xD9\x85\xD9\x88\xD8\xB8\xD9\x81\xD9\x8A\xD9\x86",
         "Northwind Trading Co."});
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        TprmSelectListItemForm form;
        if (rtl) {
            form.SetBiDiMode(bdRightToLeft);
            form.ItemsGrid().SetBiDiMode(bdRightToLeft);
            form.FindEdit().SetBiDiMode(bdRightToLeft);
        }
        form.SetItems(items.get());
        form.Reload();
        form.ItemsGrid().SetCurRow(1);
        form.Show();
        // Lets pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        const QImage image = form.Grab();
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(form.ItemsGrid().RowCount(), 4);
        if (const char* folder = std::getenv("KV_GRID_IMAGES")) {
            EXPECT_TRUE(image.save(QDir(folder).filePath(rtl ? "pick-dialog-rtl.png" : "pick-dialog-ltr.png")));
        }
        form.Hide();
    }
}

TEST(prmSelectListItem, TheComboBoxAndTheListEditBrowseThroughThisDialog) {
    // Setting an empty handler is how the installed one is obtained: SetHandler returns the
    // previous one. It has to be put back, or later tests in this process would find no dialog to
    // open.
    prmPickListItem::THandler installed = prmPickListItem::SetHandler({});
    // An EXPECT, not an ASSERT, so the handler is restored below even when this check fails.
    EXPECT_TRUE(installed) << "the dialog installs itself when the library loads";
    prmPickListItem::SetHandler(std::move(installed));
}
