// The data form's record machine against what a database may do to it: a
// load that fails half-way, a post that writes no row, a record another
// connection changed since it was read, and the timing entries of the log.

#include "framework/dbcontrols/prmDBCtrls.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/dbcontrols/tests/prmDBGridsTesting.h"
#include "framework/engines/tests/prmTestLanguages.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using prmdbformtest::Drain;
using prmdbformtest::TAnsweringBoxer;
using prmdbformtest::TItemsForm;
using prmdbformtest::TOtherUser;
using prmdbformtest::TTestField;
using prmdbgridtest::TLinesDB;
using prmdbgridtest::TLinesGrid;
using prmdbgridtest::TQuotedPG;

const std::string LinesTable = "\xD8\xA8\xD9\x86\xD9\x88\xD8\xAF"; // بنود
const std::string NameA =
    "\xD9\x85\xD8\xA4\xD8\xB3\xD8\xB3\xD8\xA9 \xD8\xA7\xD9\x84\xD9\x86\xD9\x88\xD8\xB1"; // مؤسسة النور
const std::string NameB = "\xD8\xB4\xD8\xB1\xD9\x83\xD8\xA9 \xD8\xA7\xD9\x84\xD8\xA3\xD9\x85\xD9\x84"; // شركة الأمل
const std::string Damaged = "\xD8\xAA\xD8\xA7\xD9\x84\xD9\x81";                                        // تالف
// Ids past 2^32: a 32-bit id would name another record.
constexpr Int64 IDA = 5000000001LL;
constexpr Int64 IDB = 5000000002LL;

// A bound field that runs OnRead after it read its column.
class THookedField : public TTestField {
public:
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override {
        TTestField::ReadData(vID, vCmd, vField);
        if (OnRead) OnRead(vID);
    }
    std::function<void(Int64)> OnRead;
};

// The lines grid, whose select reads each line's note through a check that
// raises for a damaged line, as a broken view or policy does; it writes its
// rows back also when they were not changed.
class TCheckedLinesGrid : public TLinesGrid {
public:
    TCheckedLinesGrid() { Force = true; }

protected:
    TSQLText DoGetSelectSQL() override {
        TSQLGather gather;
        GatherSQL(gather);
        gather.RegisterField(TSQLText("readable_line(note)"), {}, false, TSQLName(std::string("checked_note")));
        return gather.MakeSelectSQL(true, false);
    }
};

// An items form with the name, amount and note fields and the lines grid,
// over items (with a note column) and the lines table.
struct TItemsFormCase {
    explicit TItemsFormCase(const std::string& vTable = "items") : DB(LinesTable), Other(DB.Db) {
        DB.Exec("alter table items add column note text");
        DB.Exec("create function readable_line(v text) returns text language plpgsql as "
                "$$ begin if v = '" +
                Damaged + "' then raise exception 'line cannot be read'; end if; return v; end $$");
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmdbformtest::FormTransaction() = DB.Transaction.get();
        prmdbgridtest::GridSetup() = {DB.Transaction.get(), LinesTable, true, false};
        FormTable() = vTable;
        Form = TprmForm::CreateAs<TTableForm>();
        Form->SetName("ItemsForm");
        Name.Field = "name";
        Amount.Field = "amount";
        Note.Field = "note";
        Grid = rtl::New<TCheckedLinesGrid>();
        for (TControl* control : std::initializer_list<TControl*>{&Name, &Amount, &Note, Grid.get()})
            control->SetParent(Form);
        Form->UpdateParams({"CustomLoading"}, {TValue::From(true)});
        Drain();
    }
    ~TItemsFormCase() {
        for (TControl* control : std::initializer_list<TControl*>{&Name, &Amount, &Note, Grid.get()})
            control->SetParent(nullptr);
        Application()->FreeForm(Form);
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        prmdbformtest::FormTransaction() = nullptr;
    }
    void Store(Int64 vID, const std::string& vName, const std::string& vAmount, const std::string& vNote) {
        Other.Exec("insert into items (id, name, amount, note) values (" + std::to_string(vID) + ", '" + vName + "', " +
                   vAmount + ", '" + vNote + "')");
    }
    void StoreLine(Int64 vMaster, Integer vLine, const std::string& vName, const std::string& vNote) {
        Other.Exec("insert into \"" + LinesTable + "\" (master_id, line, name, qty, note) values (" +
                   std::to_string(vMaster) + ", " + std::to_string(vLine) + ", '" + vName + "', 1, '" + vNote + "')");
    }
    // The record as the database holds it: name|amount|note, then its lines.
    std::string Record(Int64 vID) {
        return Other.Value("select name || '|' || amount || '|' || coalesce(note, '') from items where id = " +
                           std::to_string(vID)) +
               " / " +
               Other.Value("select coalesce(string_agg(name, '|' order by line), '') from \"" + LinesTable +
                           "\" where master_id = " + std::to_string(vID));
    }
    void Run(const std::function<void()>& vAction) {
        vAction();
        Drain();
    }
    // The post's error text; empty when it did not raise.
    std::string PostError() {
        try {
            Run([&] { Form->Post(); });
        } catch (const std::exception& e) {
            Drain();
            return e.what();
        }
        return {};
    }

    // The table (or view of the same rows) the next form is made over.
    static std::string& FormTable() {
        static std::string table;
        return table;
    }
    class TTableForm : public TItemsForm {
    public:
        TTableForm() : FTable(FormTable()) {}

    protected:
        void InitDBInfo(TprmDBInfo& Info) override {
            TItemsForm::InitDBInfo(Info);
            Info.TableName = FTable;
        }

    private:
        std::string FTable;
    };

    struct TApp {
        TApp() { tkForms::EnsureApplication(); }
    } App;
    TQuotedPG Dialect;
    TLinesDB DB;
    TOtherUser Other;
    std::shared_ptr<TAnsweringBoxer> Boxer = std::make_shared<TAnsweringBoxer>();
    TTableForm* Form = nullptr;
    THookedField Name;
    TTestField Amount, Note;
    std::unique_ptr<TCheckedLinesGrid> Grid;
};

// The record-changed message in Arabic and English, the store's two languages.
class TChangedLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TChangedLangProvider"; }

protected:
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override {
        AddArabicAndEnglish(vLangs);
        vTrans.AddTrans(vLangs.Find(1025u), "prim", "msgRecordChanged", ArabicChanged, 0);
        vTrans.AddTrans(vLangs.Find(1033u), "prim", "msgRecordChanged", EnglishChanged, 0);
    }
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}

public:
    static constexpr const char* ArabicChanged = "\xD8\xBA\xD9\x8A\xD9\x91\xD8\xB1 \xD9\x85\xD8\xB3\xD8\xAA\xD8\xAE"
                                                 "\xD8\xAF\xD9\x85 \xD8\xA2\xD8\xAE\xD8\xB1 \xD9\x87\xD8\xB0\xD8\xA7 "
                                                 "\xD8\xA7\xD9\x84\xD8\xB3\xD8\xAC\xD9\x84: \xD8\xA3\xD8\xB9\xD8\xAF "
                                                 "\xD8\xAA\xD8\xAD\xD9\x85\xD9\x8A\xD9\x84\xD9\x87";
    static constexpr const char* EnglishChanged = "The record was changed by another user: reload it";
};

TClassRegistrar<TCustomLangProvider, TChangedLangProvider> gChangedProvider("TChangedLangProvider");

struct TLanguage {
    explicit TLanguage(const std::string& vName) {
        prmLangs::InitprmLanguages("TChangedLangProvider", prmClasses::MakeParams());
        prmLangs::Langs()->SetLanguage(vName);
    }
    ~TLanguage() { prmLangs::FinalizeLanguages(); }
};

// Records the log's lines while it lives, in debug mode (where the timing
// entries are written).
class TLogLines : public ILogger {
public:
    void LogWrite(const std::string& S, Integer) override { Add(S); }
    void LogWriteLn(const std::string& S, Integer) override { Add(S); }
    std::vector<std::string> Texts() {
        while (rtl::ProcessPending(0)) {
        }
        std::lock_guard lock(FMutex);
        return FTexts;
    }
    // Whether a line ends with vTitle.
    bool Has(const std::string& vTitle) {
        for (const std::string& text : Texts())
            if (text.ends_with(vTitle)) return true;
        return false;
    }

private:
    void Add(const std::string& S) {
        std::lock_guard lock(FMutex);
        FTexts.push_back(S);
    }
    std::mutex FMutex;
    std::vector<std::string> FTexts;
};

struct TLogScope {
    TLogScope() {
        prmClasses::DebugMode = true;
        prmClasses::Log()->SetLogger(Lines);
    }
    ~TLogScope() {
        prmClasses::Log()->SetLogger(nullptr);
        prmClasses::DebugMode = false;
    }
    std::shared_ptr<TLogLines> Lines = std::make_shared<TLogLines>();
};

} // namespace

// A load that raises half-way (a line of the next record cannot be read, or
// the connection drops while it is read) leaves no control showing that
// record while the form names another: the record before is read again, or,
// when that fails too, the form holds no record and every control is
// cleared. An edit and a post that follow leave the record and its lines as
// they were.
TEST(TprmDBForm, AFailedLoadLeavesNoControlShowingAnotherRecord) {
    KV_REQUIRE_PG();
    struct TCase {
        const char* Why;
        bool DropConnection;
        Int64 ShownID;
        std::string ShownName, ShownLines;
    };
    const TCase cases[] = {
        {"a line of the next record cannot be read", false, IDA, NameA, "قلم|ورق"},
        {"the connection drops while the next record is read", true, 0, "", ""},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Why);
        TItemsFormCase c;
        c.Store(IDA, NameA, "1234567890123.4567", "ملاحظة أ");
        c.StoreLine(IDA, 1, "قلم", "سليم");
        c.StoreLine(IDA, 2, "ورق", "سليم");
        c.Store(IDB, NameB, "-99999999999999.9999", "ملاحظة ب");
        c.StoreLine(IDB, 1, "حبر", "سليم");
        c.StoreLine(IDB, 2, "دفتر", t.DropConnection ? "سليم" : Damaged);
        const std::string recordA = c.Record(IDA);
        ASSERT_EQ(recordA, NameA + "|1234567890123.4567|ملاحظة أ / قلم|ورق");

        c.Run([&] { c.Form->SetID(IDA); });
        ASSERT_EQ(c.Form->ID(), IDA);
        ASSERT_EQ(c.Grid->RowNames(), "قلم|ورق");
        if (t.DropConnection) {
            const std::string pid = c.DB.Value("select pg_backend_pid()");
            c.Name.OnRead = [&c, pid](Int64 vID) {
                if (vID == IDB) c.Other.Value("select pg_terminate_backend(" + pid + ", 10000)");
            };
        }
        EXPECT_ANY_THROW(c.Run([&] { c.Form->SetID(IDB); }));
        Drain();
        c.Name.OnRead = nullptr;
        EXPECT_EQ(c.Form->ID(), t.ShownID);
        EXPECT_EQ(c.Name.Text, t.ShownName);
        EXPECT_NE(c.Amount.Text, "-99999999999999.9999") << "no control keeps the failed record's values";
        EXPECT_NE(c.Note.Text, "ملاحظة ب");
        EXPECT_EQ(c.Grid->RowNames(), t.ShownLines);
        if (t.DropConnection) {
            // With no record an edit starts a new one: nothing can reach a.
            c.DB.Connection->Disconnect();
            c.DB.Connection->Connect();
            c.Run([&] { c.Form->Edit(); });
            EXPECT_EQ(c.Form->DBState(), dbsNew);
            EXPECT_NE(c.Form->ID(), IDA);
            EXPECT_EQ(c.Record(IDA), recordA);
            continue;
        }
        c.Run([&] { c.Form->Edit(); });
        ASSERT_EQ(c.Form->DBState(), dbsEdit);
        c.Run([&] { c.Form->Post(); });
        EXPECT_EQ(c.Form->DBState(), dbsBrowse);
        EXPECT_EQ(c.Record(IDA), recordA) << "record a and its lines are unchanged";
        EXPECT_EQ(c.Other.Value("select count(*) from \"" + LinesTable + "\" where master_id = " + std::to_string(IDB)),
                  "2");
    }
}

// A post the database answers with no row written raises through
// DoPostError, and the form keeps its state and the entries: an update of a
// record another connection deleted since it was read, and a statement a
// trigger drops (an update and an insert).
TEST(TprmDBForm, APostThatWritesNoRowRaisesAndKeepsTheEntries) {
    KV_REQUIRE_PG();
    struct TCase {
        const char* Why;
        bool New;
        std::string Behind; // run by the other user between the edit and the post
        std::string Message;
    };
    const TCase cases[] = {
        {"the record was deleted by another user", false, "delete from items where id = 5000000001",
         TChangedLangProvider::EnglishChanged},
        {"a trigger drops the update", false,
         "create trigger keep_items before update on items for each row execute function drop_row()",
         "the database changed no row"},
        {"a trigger drops the insert", true,
         "create trigger keep_items before insert on items for each row execute function drop_row()",
         "the database changed no row"},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Why);
        TItemsFormCase c;
        c.Other.Exec("create function drop_row() returns trigger language plpgsql as $$ begin return null; end $$");
        c.Store(IDA, NameA, "10.5", "ملاحظة");
        c.Run([&] { c.Form->SetID(IDA); });
        ASSERT_EQ(c.Form->ID(), IDA);
        c.Run([&] { t.New ? c.Form->New() : c.Form->Edit(); });
        const TprmDBState state = c.Form->DBState();
        ASSERT_EQ(state, t.New ? dbsNew : dbsEdit);
        c.Name.Text = "اسم جديد";
        c.Amount.Text = "99999999999999.9999";
        c.Other.Exec(t.Behind);

        const std::string error = c.PostError();
        EXPECT_NE(error.find(t.Message), std::string::npos) << error;
        EXPECT_EQ(c.Form->PostErrors, 1);
        EXPECT_EQ(c.Form->LastPostError, error);
        EXPECT_EQ(c.Form->DBState(), state);
        EXPECT_EQ(c.Name.Text, "اسم جديد");
        EXPECT_EQ(c.Amount.Text, "99999999999999.9999");
        EXPECT_EQ(c.Other.Value("select count(*) from items where name = 'اسم جديد'"), "0");
        EXPECT_FALSE(c.DB.Transaction->Active());
    }
}

// Two users edit one record: the post of the one whose record changed since
// it was read is refused with the record-changed message (in the language
// shown), keeps the entries and writes nothing; read again, it posts. A
// record only locked by the other user, or posted twice by the same form,
// is not refused.
TEST(TprmDBForm, APostOfARecordAnotherUserChangedIsRefused) {
    KV_REQUIRE_PG();
    struct TCase {
        std::string Language;
        std::string Message;
        std::string Table; // items, or a view of it (no row version there: the values read decide)
    };
    const TCase cases[] = {
        {"English", TChangedLangProvider::EnglishChanged, "items"},
        {"Arabic", TChangedLangProvider::ArabicChanged, "items"},
        {"English", TChangedLangProvider::EnglishChanged, "items_view"},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Language + " " + t.Table);
        TLanguage language(t.Language);
        TItemsFormCase c(t.Table);
        c.DB.Exec("create view items_view as select id, name, amount, note from items");
        c.Store(IDA, NameA, "1234567890123.4567", "ملاحظة");
        c.Run([&] { c.Form->SetID(IDA); });
        ASSERT_EQ(c.Form->ID(), IDA);

        // Locked and released by the other user: nothing changed.
        c.Other.Transaction->Start();
        c.Other.Transaction->Execute("select * from items where id = 5000000001 for update");
        c.Other.Transaction->Commit();
        c.Run([&] { c.Form->Edit(); });
        c.Note.Text = "أولى";
        ASSERT_EQ(c.PostError(), "");
        EXPECT_EQ(c.Other.Value("select note from items where id = 5000000001"), "أولى");
        // Posted again by the same form, without another user between.
        c.Run([&] { c.Form->Edit(); });
        c.Note.Text = "ثانية";
        ASSERT_EQ(c.PostError(), "");
        EXPECT_EQ(c.Other.Value("select note from items where id = 5000000001"), "ثانية");

        c.Run([&] { c.Form->Edit(); });
        c.Name.Text = "اسمي";
        c.Other.Exec("update items set amount = -99999999999999.9999 where id = 5000000001");
        EXPECT_EQ(c.PostError(), t.Message);
        EXPECT_EQ(c.Form->DBState(), dbsEdit);
        EXPECT_EQ(c.Name.Text, "اسمي");
        EXPECT_EQ(c.Amount.Text, "1234567890123.4567");
        EXPECT_EQ(c.Other.Value("select name || '|' || amount from items where id = 5000000001"),
                  NameA + "|-99999999999999.9999")
            << "the other user's change stays";
        EXPECT_EQ(c.PostError(), t.Message) << "refused until the record is read again";

        c.Run([&] { EXPECT_TRUE(c.Form->Cancel()); });
        EXPECT_EQ(c.Amount.Text, "-99999999999999.9999");
        c.Run([&] { c.Form->Edit(); });
        c.Name.Text = "اسمي";
        EXPECT_EQ(c.PostError(), "");
        EXPECT_EQ(c.Other.Value("select name || '|' || amount from items where id = 5000000001"),
                  "اسمي|-99999999999999.9999");
    }
}

// "Loading <class> [<id>]" and "Post <name>" are written with their times,
// also when the load or the post raises.
TEST(TprmDBForm, LoadsAndPostsWriteTheirTimingEntries) {
    KV_REQUIRE_PG();
    TItemsFormCase c;
    c.Store(IDA, NameA, "1", "");
    c.Store(IDB, NameB, "2", "");
    c.StoreLine(IDB, 1, "حبر", Damaged);
    c.Name.Text = "x";
    const TLogScope log;
    c.Run([&] { c.Form->SetID(IDA); });
    EXPECT_TRUE(log.Lines->Has("Loading TItemsForm [5000000001]"));
    EXPECT_ANY_THROW(c.Run([&] { c.Form->SetID(IDB); }));
    EXPECT_TRUE(log.Lines->Has("Loading TItemsForm [5000000002]"));

    c.Run([&] { c.Form->Edit(); });
    c.Name.Text = NameB; // taken by the other record: refused
    EXPECT_NE(c.PostError(), "");
    ASSERT_FALSE(c.Form->Name().empty());
    EXPECT_TRUE(log.Lines->Has("Post " + c.Form->Name()));
    const size_t failed = log.Lines->Texts().size();
    c.Name.Text = "free";
    EXPECT_EQ(c.PostError(), "");
    const std::vector<std::string> texts = log.Lines->Texts();
    ASSERT_GT(texts.size(), failed);
    bool posted = false;
    for (size_t i = failed; i < texts.size(); ++i)
        posted = posted || texts[i].ends_with("Post " + c.Form->Name());
    EXPECT_TRUE(posted);
    for (const std::string& text : texts)
        EXPECT_EQ(text.find("No Begin Tick"), std::string::npos);
}
