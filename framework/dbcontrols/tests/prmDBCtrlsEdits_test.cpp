// The data-aware edits on a data form over a real table: what they read,
// show and write back, digit for digit.

#include "framework/dbcontrols/prmDBCtrls.h"

#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using prmdbformtest::Drain;
using prmdbformtest::TAnsweringBoxer;
using prmdbformtest::TItemsDB;
using prmdbformtest::TItemsForm;

// An items form (amount numeric(18,4)) with a wide amount numeric(30,8), a
// float, a time stamp to the millisecond and a note, bound to a number edit
// (amount) and framework edits (the others); vSwap binds the number edit to
// the float and the float's edit to the amount.
struct TMoneyForm {
    explicit TMoneyForm(bool vSwap = false) {
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        Db.Exec("alter table items add column wide numeric(30,8), add column ratio float8, "
                "add column at timestamp(3), add column note varchar(40)");
        prmdbformtest::FormTransaction() = Db.Transaction.get();
        Form = TprmForm::CreateAs<TItemsForm>();
        Amount.SetFieldText(vSwap ? "ratio" : "amount");
        Wide.SetFieldText("wide");
        Ratio.SetFieldText(vSwap ? "amount" : "ratio");
        At.SetFieldText("at");
        Note.SetFieldText("note");
        for (TControl* control : Controls())
            control->SetParent(Form);
        Form->UpdateParams({"CustomLoading"}, {TValue::From(true)});
        Drain();
    }
    ~TMoneyForm() {
        for (TControl* control : Controls())
            control->SetParent(nullptr);
        Application()->FreeForm(Form);
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        prmdbformtest::FormTransaction() = nullptr;
    }
    std::vector<TControl*> Controls() { return {&Amount, &Wide, &Ratio, &At, &Note}; }
    // The one record, 3000000000, holds the given column values (SQL
    // literals) and is loaded.
    void Load(const std::string& vColumns, const std::string& vValues) {
        Db.Exec("delete from items");
        Db.Exec("insert into items (id, name, " + vColumns + ") values (3000000000, 'مؤسسة النور', " + vValues + ")");
        Run([this] { Form->Last(); });
        ASSERT_EQ(Form->ID(), 3000000000LL);
        Reload(); // the form may have had the record's id already
        ASSERT_EQ(Form->DBState(), dbsBrowse);
    }
    void Reload() {
        Run([this] { Form->GoToID(iwCurrent); });
    }
    void Post() {
        Run([this] { Form->Post(); });
        ASSERT_EQ(Form->DBState(), dbsBrowse) << Form->LastPostError;
    }
    // Another field changed, as the user types in it.
    void EditTheNote(const std::string& vNote) {
        Note.SetText(vNote);
        ASSERT_EQ(Form->DBState(), dbsEdit);
    }
    void Run(const std::function<void()>& vAction) {
        vAction();
        Drain();
    }
    // The column as the server prints it, "NULL" for null.
    std::string Column(const std::string& vColumn) {
        return Db.Value("select coalesce(" + vColumn + "::text, 'NULL') from items where id = 3000000000");
    }

    struct TApp {
        TApp() { tkForms::EnsureApplication(); }
    } App; // before the edits, which need the application
    TItemsDB Db;
    std::shared_ptr<TAnsweringBoxer> Boxer = std::make_shared<TAnsweringBoxer>();
    TItemsForm* Form = nullptr;
    TprmDBNumberEdit Amount;
    TprmDBEdit Wide, Ratio, At, Note;
};

} // namespace

TEST(TprmDBNumberEdit, AmountsAtTheEdgesOfTheColumnSurviveAnEditOfAnotherField) {
    KV_REQUIRE_PG();
    TMoneyForm c;
    struct TCase {
        const char* Stored; // as the server prints it
        const char* Shown;
    };
    const TCase cases[] = {
        {"1234567890123.4567", "1,234,567,890,123.4567"},
        {"99999999999999.9999", "99,999,999,999,999.9999"},
        {"-99999999999999.9999", "(99,999,999,999,999.9999)"},
        {"-0.0001", "(0.0001)"},
        {"NULL", ""},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Stored);
        c.Load("amount", k.Stored);
        EXPECT_EQ(c.Amount.Text(), k.Shown);
        EXPECT_EQ(c.Form->DBState(), dbsBrowse) << "reading starts no edit";
        c.Amount.DoExit(); // the user passes through the amount
        EXPECT_EQ(c.Amount.Text(), k.Shown);
        c.EditTheNote("ملاحظة");
        c.Post();
        EXPECT_EQ(c.Column("amount"), k.Stored);
        EXPECT_EQ(c.Column("note"), "ملاحظة");
        c.Reload();
        EXPECT_EQ(c.Amount.Text(), k.Shown);
        c.EditTheNote("again");
        c.Post();
        EXPECT_EQ(c.Column("amount"), k.Stored) << "a second round trip keeps it too";
    }
}

TEST(TprmDBNumberEdit, ATypedAmountKeepsItsSignAndDigitsThroughEnterTwiceAndStorage) {
    KV_REQUIRE_PG();
    TMoneyForm c;
    struct TCase {
        const char* Typed;
        const char* Shown;
        const char* Stored;
    };
    const TCase cases[] = {
        {"-1234.5", "(1,234.5)", "-1234.5000"},
        {"99999999999999.9999", "99,999,999,999,999.9999", "99999999999999.9999"},
        {"-99999999999999.9999", "(99,999,999,999,999.9999)", "-99999999999999.9999"},
        {"1234567890123.4567", "1,234,567,890,123.4567", "1234567890123.4567"},
        {"12*3-40", "(4)", "-4.0000"},
        {"", "", "0.0000"},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Typed);
        c.Load("amount", "1");
        c.Amount.SetText("");
        EXPECT_EQ(c.Form->DBState(), dbsEdit) << "a change of the amount starts the edit";
        prmCtrlsTest::TypeText(c.Amount, k.Typed);
        prmCtrlsTest::PressEnter(c.Amount);
        EXPECT_EQ(c.Amount.Text(), k.Shown);
        prmCtrlsTest::PressEnter(c.Amount);
        EXPECT_EQ(c.Amount.Text(), k.Shown) << "a second Enter keeps the sign";
        c.Post();
        EXPECT_EQ(c.Column("amount"), k.Stored);
        c.Reload();
        EXPECT_EQ(c.Amount.Text(), k.Shown);
        c.EditTheNote("x");
        c.Post();
        EXPECT_EQ(c.Column("amount"), k.Stored);
    }
    // Posted before Enter, the expression goes by its value.
    c.Load("amount", "1");
    c.Amount.SetText("-2*0.5");
    c.Post();
    EXPECT_EQ(c.Column("amount"), "-1.0000");
}

TEST(TprmDBNumberEdit, AFloatColumnAndAReadNullComeBackAsTheyWere) {
    KV_REQUIRE_PG();
    // A number edit on the float column: its digits beyond four decimals
    // stay, and a null is not written back as zero.
    TMoneyForm c(true);
    c.Load("ratio", "0.123456789");
    EXPECT_EQ(c.Amount.Text(), "0.123456789");
    c.EditTheNote("x");
    c.Post();
    EXPECT_EQ(c.Column("ratio"), "0.123456789");
    c.Amount.SetText("0.5");
    c.Post();
    EXPECT_EQ(c.Column("ratio"), "0.5");

    c.Load("ratio", "null");
    EXPECT_EQ(c.Amount.Text(), "");
    c.EditTheNote("y");
    c.Post();
    EXPECT_EQ(c.Column("ratio"), "NULL");

    // A new record writes what it shows.
    c.Run([&] { c.Form->New(); });
    c.Note.SetText("new");
    c.Amount.SetText("-7.25");
    c.Post();
    EXPECT_EQ(c.Db.Value("select ratio::text from items where note = 'new'"), "-7.25");
}

TEST(TprmDBEdit, WritesBackWhatItReadWhileItsTextStays) {
    KV_REQUIRE_PG();
    TMoneyForm c;
    c.Wide.SetAbsoluteValue(true);
    c.Load("wide, ratio, at", "-12345678901234567890.12345678, 0.000123456, '2024-05-03 14:30:15.250'");
    EXPECT_EQ(c.Wide.Text(), "12345678901234567890.12345678") << "every digit, shown without its sign";
    EXPECT_EQ(c.Ratio.Text(), "0.000123456");
    EXPECT_EQ(c.At.Text(), "2024-05-03 14:30:15");
    c.EditTheNote("x");
    c.Post();
    EXPECT_EQ(c.Column("wide"), "-12345678901234567890.12345678") << "the sign the edit does not show stays";
    EXPECT_EQ(c.Column("ratio"), "0.000123456");
    EXPECT_EQ(c.Column("at"), "2024-05-03 14:30:15.25") << "the milliseconds the edit does not show stay";

    c.Wide.SetText("5");
    c.At.SetText("2025-01-02 03:04:05");
    c.Post();
    EXPECT_EQ(c.Column("wide"), "5.00000000") << "a changed text is written";
    EXPECT_EQ(c.Column("at"), "2025-01-02 03:04:05");
    EXPECT_EQ(c.Column("ratio"), "0.000123456");
}
