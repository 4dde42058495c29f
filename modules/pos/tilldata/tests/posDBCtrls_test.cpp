#include "modules/pos/tilldata/posDBCtrls.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "modules/pos/tilldata/posDBKeyboardForms.h"
#include "modules/pos/tillscreen/tests/posScreenTesting.h"
#include "testing/kvPictureChecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

using posscreentest::TAnswer;
using posscreentest::Tap;
using posscreentest::TapKey;

namespace {

// A data edit whose commands run on the test database's transaction.
class TGoodsEdit : public TposDBTextEdit {
public:
    explicit TGoodsEdit(TkvcSQLTransaction& vTransaction) : FTransaction(vTransaction) {
        SetTableName("goods");
        SetFieldData("id");
        SetFieldText("name");
        SetFieldIsBook("is_book");
    }

protected:
    std::unique_ptr<TkvcSQLCommand> DoCreateCMD() override { return FTransaction.CreateCommand(""); }

private:
    TkvcSQLTransaction& FTransaction;
};

// The goods table beside the data form fixture's, in an open transaction.
struct TGoodsDB : prmdbformtest::TItemsDB {
    TGoodsDB() {
        Exec("create table goods (id integer primary key, name varchar(80), is_book boolean not null default false, "
             "maker integer, note varchar(80))");
        Exec("insert into goods (id, name, is_book) values (1, 'خبز عربي', false), (2, 'خبز أسمر', true), "
             "(3, 'حليب طازج', false), (2147483647, 'O''Brien''s tea', false)");
        Transaction->Start();
    }
    ~TGoodsDB() {
        if (Transaction->Active()) Transaction->Commit();
    }
};

} // namespace

// Data 0 writes null and a key its number; a text of blanks writes an empty
// text, which PostgreSQL's parameters store as null like an empty one;
// reading a null text empties the edit.
TEST(posDBCtrls, WritesAndReadsTheRecord) {
    KV_REQUIRE_PG();
    tkForms::EnsureApplication();
    TGoodsDB db;
    TposDBEdit maker, note;
    maker.SetFieldData("maker");
    maker.SetFieldText("name");
    note.SetFieldText("note");
    EXPECT_EQ(maker.GetDBField(), "maker");
    EXPECT_EQ(note.GetDBField(), "note");
    const struct {
        Integer ID, Maker;
        const char* Note;
        const char* Stored;
    } rows[] = {
        {10, 0, "", "null/null"}, {11, 2147483647, "   ", "2147483647/null"}, {12, 3, "  شاي أخضر ", "3/شاي أخضر"}};
    auto insert = db.Transaction->CreateCommand("insert into goods (id, maker, note) values (?id, ?maker, ?note)");
    for (const auto& r : rows) {
        maker.SetInfo("", r.Maker);
        note.SetText(r.Note);
        insert->Param("id")->SetAsInteger(r.ID);
        maker.WriteData(r.ID, insert.get(), insert->Param("maker"), db.Transaction.get());
        note.WriteData(r.ID, insert.get(), insert->Param("note"), db.Transaction.get());
        insert->Execute(false);
    }
    db.Transaction->Commit();
    TkvcVariantParam plain;
    note.SetText("   ");
    note.WriteData(11, nullptr, &plain, nullptr);
    EXPECT_FALSE(plain.GetIsNull()) << "blanks write an empty text";
    EXPECT_EQ(plain.GetAsString(), "");
    note.SetText("");
    note.WriteData(11, nullptr, &plain, nullptr);
    EXPECT_TRUE(plain.GetIsNull()) << "an empty text writes null";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.ID);
        EXPECT_EQ(
            db.Value("select coalesce(maker::text, 'null') || '/' || coalesce(note, 'null') from goods where id = " +
                     std::to_string(r.ID)),
            r.Stored);
    }
    db.Transaction->Start();
    auto select = db.Transaction->CreateCommand("select g.maker, m.name, g.note from goods g "
                                                "left join goods m on m.id = g.maker where g.id = ?id");
    select->Param("id")->SetAsInteger(12);
    ASSERT_TRUE(select->Execute(true));
    maker.ReadData(12, select.get(), select->Field("maker"));
    EXPECT_EQ(maker.Data(), 3);
    EXPECT_EQ(maker.Text(), "حليب طازج") << "the text from the command's FieldText column";
    note.ReadData(12, select.get(), select->Field("note"));
    EXPECT_EQ(note.Text(), "شاي أخضر");
    select->Param("id")->SetAsInteger(10);
    ASSERT_TRUE(select->Execute(true));
    note.ReadData(10, select.get(), select->Field("note"));
    EXPECT_EQ(note.Text(), "") << "a null field empties a text-only edit";
    EXPECT_FALSE(note.ReadingData());
    note.ClearData();
    maker.ClearData();
    EXPECT_EQ(maker.Data(), 0);
    EXPECT_EQ(maker.Text(), "");
}

// The edit's table looked up by the text typed: the first row, by text,
// starting with it, letter case aside, groups left out, the text bound.
TEST(posDBCtrls, LooksTheTableUpByText) {
    KV_REQUIRE_PG();
    tkForms::EnsureApplication();
    TGoodsDB db;
    TGoodsEdit edit(*db.Transaction);
    const struct {
        const char* Text;
        Integer Data;
        const char* Found;
    } cases[] = {{"خبز", 1, "خبز عربي"},
                 {"o'brien", 2147483647, "O'Brien's tea"},
                 {"', 1); drop table goods; --", 0, ""},
                 {"زيت", 0, ""},
                 {"", 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const TposLookupItem item = edit.LookupText(c.Text);
        EXPECT_EQ(item.Data, c.Data);
        EXPECT_EQ(item.Text, c.Found);
    }
    edit.SetData(3);
    EXPECT_EQ(edit.Text(), "حليب طازج") << "a key looks its text up";
    TposDBEdit plain;
    plain.SetTableName("goods");
    plain.SetFieldData("id");
    plain.SetFieldText("name");
    EXPECT_EQ(plain.LookupText("خبز").Data, 0) << "no command, no look-up";
    EXPECT_EQ(plain.GetParentDBForm(), nullptr);
}

// The data keyboard shows the row found below the text typed; OK takes it,
// Enter keeps the text typed, and a text finding nothing stays as typed.
TEST(posDBCtrls, TheDataKeyboardShowsTheRowFound) {
    KV_REQUIRE_PG();
    TGoodsDB db;
    for (const char* name : {"Arabic", "English"}) {
        SCOPED_TRACE(name);
        const posscreentest::TLanguage language(name);
        TposForm host;
        host.SetBounds(0, 0, 300, 80);
        TGoodsEdit edit(*db.Transaction);
        edit.SetParent(&host);
        edit.SetBounds(4, 4, 280, 40);
        edit.SetLabelCaption("الصنف");
        TAnswer<TposDBKeyboardForm> found([&](TposDBKeyboardForm& vForm) {
            EXPECT_EQ(vForm.Caption(), "الصنف");
            vForm.POSKeyboard.ChooseLanguageByID(1025);
            TapKey(vForm.POSKeyboard, "P"); // ح
            postest::Type(vForm, Qt::Key_unknown, "ل");
            EXPECT_EQ(vForm.DisplayEdit.Text(), "حل");
            EXPECT_EQ(vForm.FoundEdit.Text(), "حليب طازج");
            EXPECT_EQ(vForm.Item().Data, 3);
            const QImage picture = posscreentest::Picture(vForm, "touch-data-keyboard");
            kvtest::ExpectNotBlank(picture);
            Tap(vForm.FoundEdit);
            EXPECT_EQ(vForm.DisplayEdit.Text(), "حليب طازج") << "the row touched is taken";
            EXPECT_EQ(vForm.Text(), "حليب طازج");
            vForm.KeyPressed("\b");
            EXPECT_EQ(vForm.FoundEdit.Text(), "حليب طازج") << "still found";
            Tap(vForm.OkBtn);
        });
        Tap(edit);
        EXPECT_EQ(found.Calls(), 1);
        EXPECT_EQ(edit.Text(), "حليب طازج");
    }
    const posscreentest::TLanguage language("Arabic");
    TGoodsEdit edit(*db.Transaction);
    const struct {
        const char* Typed;
        bool Enter;
        const char* Text;
    } endings[] = {{"خ", true, "خ"}, {"زي", false, "زي"}, {"خ", false, "خبز عربي"}};
    for (const auto& e : endings) {
        SCOPED_TRACE(e.Typed);
        edit.SetText("");
        TAnswer<TposDBKeyboardForm> answer([&](TposDBKeyboardForm& vForm) {
            vForm.KeyPressed(e.Typed);
            if (e.Enter)
                postest::Type(vForm, Qt::Key_Return, "\r");
            else
                Tap(vForm.OkBtn);
        });
        EXPECT_TRUE(posDBKeyboardForms::ShowDBKeyboardForm(edit));
        EXPECT_EQ(edit.Text(), e.Text);
    }
}
