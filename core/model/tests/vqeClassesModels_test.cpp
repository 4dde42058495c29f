// Model kinds and saved models over a firm database (look-up ignoring case,
// the saved models of a kind, editing through the kind's seed), and the
// parser base: layouts kept per name and kind, an import in one transaction
// that a failed line rolls back.
#include "core/model/vqeClasses.h"

#include "core/model/tests/vqeFirmDatabase.h"

#include "framework/engines/tests/prmTestBoxer.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// One line of a quotation model.
class TtstQuoteLine : public TvqeModelItem {
public:
    std::string ClassName() const override { return "TtstQuoteLine"; }
    // The table and its registrar are local statics, built once on the first call and kept until
    // the program ends, so repeated calls cost nothing and register nothing twice.
    static const TPropTable& OwnTable() {
        static const TPropTable table{
            "TtstQuoteLine", nullptr, {rtl::MakeProp("Qnt", &TtstQuoteLine::Qnt, &TtstQuoteLine::SetQnt)}, {}};
        static TPropTableRegistrar registrar(&table);
        return table;
    }
    // The constructor asks for the table so that it is registered by the time the first object
    // exists.
    TtstQuoteLine() { OwnTable(); }
    Integer Qnt() const { return FQnt; }
    void SetQnt(Integer Value) { FQnt = Value; }

private:
    Integer FQnt = 0;
};

// A quotation template edited by the seed "QuotationModel".
class TtstQuoteModel : public TvqeModel {
public:
    std::string ClassName() const override { return "TtstQuoteModel"; }
    static const TPropTable& OwnTable() {
        // Names TvqeModel's table as well, so that "Note" is added to the properties of the base
        // and does not replace them.
        static const TPropTable table{"TtstQuoteModel",
                                      &TvqeModel::Table,
                                      {rtl::MakeProp("Note", &TtstQuoteModel::Note, &TtstQuoteModel::SetNote)},
                                      {}};
        static TPropTableRegistrar registrar(&table);
        return table;
    }
    TtstQuoteModel() { OwnTable(); }
    const std::string& Note() const { return FNote; }
    void SetNote(const std::string& Value) { FNote = Value; }
    // Not listed in the property table, so it isn't part of the model's text. It reaches the
    // database through DoGetElement, as the value of the "MdlElement" column.
    Integer ElementOfModel = 0;

protected:
    std::string DoGetGuid() const override { return "Quotation"; }
    std::string DoGetReportName() const override { return "QuotationReport"; }
    // The name under which the editor is looked up in the seed list; it must match the name that
    // SetUpTestSuite registers.
    std::string DoGetBrowsingSeed() const override { return "QuotationModel"; }
    Integer DoGetElement() const override { return ElementOfModel; }
    // Both strings are ignored: this kind has a single type of line.
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string&, const std::string&) override {
        return rtl::New<TtstQuoteLine>();
    }

private:
    std::string FNote;
};

// The kind's editor: renames the model to "NewName" and adds a line, or
// cancels when "Cancel" is set.
class TtstModelSeed : public TSeedItem {
public:
    using TSeedItem::TSeedItem;
    std::string ClassName() const override { return "TtstModelSeed"; }
    static inline int Runs = 0;

protected:
    // vParams carries the model to edit next to the caller's own values. The changes are made on
    // the model itself, and vResult tells the caller whether to save them.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        ++Runs;
        // The cast gives null when the parameter holds no model or one of another type. The line
        // below then answers false without reading "Cancel".
        auto* model = dynamic_cast<TtstQuoteModel*>(vParams->GetParam("Model")->GetAsObject());
        vResult = model != nullptr && !vParams->GetParam("Cancel")->GetAsBoolean();
        if (!vResult) return;
        model->SetName(vParams->GetParam("NewName")->GetAsString());
        model->ElementOfModel = 42;
        auto line = rtl::New<TtstQuoteLine>();
        // Numbers the line by its future position: a model with one line gets a second one with
        // Qnt 2.
        line->SetQnt(model->Count() + 1);
        model->Add(std::move(line));
    }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TtstModelSeed>(Name()); }
};

// Builds a model in memory and returns its text form, so the rows that tests insert hold data
// written by the same code that later has to be read back.
std::string QuoteText(const std::string& Note, const std::vector<Integer>& Qnts) {
    auto model = rtl::New<TtstQuoteModel>();
    model->SetNote(Note);
    for (Integer qnt : Qnts) {
        auto line = rtl::New<TtstQuoteLine>();
        line->SetQnt(qnt);
        model->Add(std::move(line));
    }
    return model->GetAsString();
}

class vqeClassesModels : public ::testing::Test {
protected:
    // Model kinds and seeds are kept for the whole program, and this function runs again for the
    // parser suite derived from this fixture. The look-ups keep the second run from registering
    // them twice.
    static void SetUpTestSuite() {
        if (vqeModels().Find("Quotation") == nullptr) vqeModels().Add<TtstQuoteModel>();
        if (prmEngines::SeedList()->Find("QuotationModel") == nullptr)
            TSeedItem::Create<TtstModelSeed>(prmEngines::SeedList(), "QuotationModel");
    }
    void SetUp() override {
        ASSERT_TRUE(Firm.Create());
        Connection = Firm.Connect();
        Transaction = Connection->CreateTransaction();
    }
    // A Models row; its MdlID.
    std::string InsertModel(const std::string& Guid, const std::string& Name, Integer Element,
                            const std::string& Data) {
        // Goes round the model classes and writes the row directly, so the reading side is tested
        // apart from the saving side. The key comes back through "returning".
        std::unique_ptr<TkvcSQLCommand> command = Transaction->CreateCommand(
            "insert into \"Models\" (\"MdlGuid\", \"MdlName\", \"MdlElement\", \"MdlData\", \"MdlInactive\") "
            "values (?Guid, ?Name, ?Element, ?Data, false) returning \"MdlID\"");
        kvFields::WriteAsString(command->Param("Guid"), Guid);
        kvFields::WriteAsString(command->Param("Name"), Name);
        kvFields::WriteAsInteger(command->Param("Element"), Element);
        kvFields::WriteAsString(command->Param("Data"), Data);
        EXPECT_TRUE(command->Execute(true));
        // Returned as text so that it can be put straight into a query; tests that need a number
        // convert it.
        return kvFields::ReadAsString(command->Fields()->Items(0));
    }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

TEST_F(vqeClassesModels, FindIgnoresCase) {
    struct TCase {
        const char* Guid;
        bool Found;
    } cases[] = {{"Quotation", true}, {"QUOTATION", true}, {"quotation", true}, {"", false}, {"Quotations", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Guid);
        const TvqeModelClass* kind = vqeModels().Find(c.Guid);
        EXPECT_EQ(kind != nullptr, c.Found);
        if (kind != nullptr) {
            EXPECT_EQ(kind->Guid, "Quotation");
            EXPECT_EQ(kind->ReportName, "QuotationReport");
        }
    }
    // An unregistered kind and an empty text both give null, not a blank model.
    EXPECT_EQ(vqeModels().CreateModel("Nothing", "x", QuoteText("n", {1})), nullptr);
    EXPECT_EQ(vqeModels().CreateModel("Quotation", "x", ""), nullptr);
    std::unique_ptr<TvqeModel> model = vqeModels().CreateModel("quotation", "عرض", QuoteText("ملاحظة", {3, 4}));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Name(), "عرض");
    EXPECT_EQ(static_cast<TtstQuoteModel&>(*model).Note(), "ملاحظة");
    ASSERT_EQ(model->Count(), 2);
    EXPECT_EQ(static_cast<TtstQuoteLine*>(model->Items(1))->Qnt(), 4);
    // Each line must point back to the model that owns it, not to some object used while loading.
    EXPECT_EQ(model->Items(0)->Model(), model.get());
}

TEST_F(vqeClassesModels, CreateItemsReadsTheSavedModelsOfTheKind) {
    const std::string first = InsertModel("Quotation", "عرض أسعار شهري", 7, QuoteText("أ", {1}));
    const std::string second = InsertModel("Quotation", std::string(250, 'q'), 8, QuoteText("ب", {1, 2, 3}));
    // A row of another kind with element 7 as well. A filter on the element alone would let it
    // into the third case.
    InsertModel("Voucher", "سند", 7, QuoteText("ج", {}));

    // Zero for the id or the element means no filter on it. When both are given both must hold:
    // the last case asks for the first row with element 8, but that row has element 7, so nothing
    // comes back.
    struct TCase {
        Integer ID;
        Integer Element;
        std::vector<std::string> Names;
    } cases[] = {
        {0, 0, {"عرض أسعار شهري", std::string(250, 'q')}},
        {std::stoi(second), 0, {std::string(250, 'q')}},
        {0, 7, {"عرض أسعار شهري"}},
        {std::stoi(first), 8, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.ID) + "/" + std::to_string(c.Element));
        std::unique_ptr<TvqeModelItems> items = vqeModels().CreateItems(*Transaction, "Quotation", c.ID, c.Element);
        std::vector<std::string> names;
        for (const auto& model : *items)
            names.push_back(model->Name());
        EXPECT_EQ(names, c.Names);
    }
    std::unique_ptr<TvqeModelItems> items = vqeModels().CreateItems(*Transaction, "Quotation");
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Items(1)->Count(), 3);
    // GuidID is the kind's guid followed directly by the row's id, so row 2 would be "Quotation2".
    EXPECT_EQ(items->Items(1)->GuidID(), "Quotation" + second);
    // Here an unknown kind gives an empty list and not null, unlike CreateModel.
    EXPECT_EQ(vqeModels().CreateItems(*Transaction, "Unknown")->Count(), 0);
}

// Runs the same call first with an editor that cancels and then with one that accepts, so the
// difference in the row comes from the editor's answer alone.
TEST_F(vqeClassesModels, EditAndInsertSaveOnlyWhenTheEditorSaved) {
    const std::string id = InsertModel("Quotation", "قديم", 0, QuoteText("ن", {1}));
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("NewName", TValue::From(std::string("جديد")));
    params->AddValue("Cancel", TValue::From(true));
    EXPECT_FALSE(vqeModels().Edit(*Transaction, std::stoi(id), params));
    EXPECT_EQ(Scalar(*Connection, "select \"MdlName\" from \"Models\" where \"MdlID\" = " + id), "قديم");

    // Adding a value under a name already in the bag replaces it; the second Edit would otherwise
    // still be cancelled.
    params->AddValue("Cancel", TValue::From(false));
    EXPECT_TRUE(vqeModels().Edit(*Transaction, std::stoi(id), params));
    EXPECT_FALSE(params->GetParam("Model")->GetAsObject()); // the caller's bag is left alone
    std::unique_ptr<TvqeModel> saved = vqeModels().LoadModel(*Transaction, std::stoi(id));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Name(), "جديد");
    // One line was stored and the editor added another. The note, which the editor didn't touch,
    // must survive loading and saving.
    EXPECT_EQ(saved->Count(), 2);
    EXPECT_EQ(static_cast<TtstQuoteModel&>(*saved).Note(), "ن");
    EXPECT_EQ(Scalar(*Connection, "select \"MdlElement\" from \"Models\" where \"MdlID\" = " + id), "42");
    EXPECT_FALSE(vqeModels().Edit(*Transaction, 2147483647, params)); // no such row

    params->AddValue("NewName", TValue::From(std::string("مضاف")));
    // The kind is found ignoring case, but the new row gets the kind's own spelling, "Quotation",
    // as the next check shows.
    EXPECT_TRUE(vqeModels().Insert(*Transaction, "QUOTATION", params));
    EXPECT_EQ(Scalar(*Connection, "select \"MdlGuid\" || ':' || \"MdlName\" from \"Models\" where \"MdlID\" <> " + id),
              "Quotation:مضاف");
    EXPECT_FALSE(vqeModels().Insert(*Transaction, "Unknown", params));
    // The edited row and the inserted one: the refused insert of an unknown kind has left nothing
    // behind.
    EXPECT_EQ(Scalar(*Connection, "select count(*) from \"Models\""), "2");
}

// ---- parsers ----

// A kind of number Classing that inserts a level per line; a "boom" line raises.
class TtstLevelsParser : public TvqeCustomParser {
public:
    // The number comes in through the constructor, so one class can stand for several kinds of
    // parser in the layout tests.
    explicit TtstLevelsParser(Integer vClassing = 5) : FClassing(vClassing) { OwnTable(); }
    std::string ClassName() const override { return "TtstLevelsParser"; }
    static const TPropTable& OwnTable() {
        static const TPropTable table{"TtstLevelsParser", &TvqeCustomParser::Table, {}, {}};
        static TPropTableRegistrar registrar(&table);
        return table;
    }

protected:
    Integer DoGetClassing() const override { return FClassing; }
    // These are the names that layout items are matched to and that HandleChops asks for, so all
    // three places must agree.
    void DoInitFields() override {
        RegisterField("LvlName", "LvlName", 1, 0);
        RegisterField("LvlNumber", "LvlNumber", 2, 0);
    }
    void HandleChops(const std::string& vStr) override {
        // Raises a standard exception and not the framework's own, so the import has to roll back
        // for that type too.
        if (vStr == "boom") throw std::runtime_error("cannot import the line");
        // The insert goes through the parser's own transaction, which is what lets one bad line
        // undo the lines before it.
        std::unique_ptr<TkvcSQLCommand> command =
            Transaction()->CreateCommand("insert into \"Levels\" (\"LvlName\", \"LvlNumber\") values (?Name, ?Number)");
        kvFields::WriteAsString(command->Param("Name"), AsString("LvlName"));
        kvFields::WriteAsInteger(command->Param("Number"), AsInteger("LvlNumber"));
        (void)command->Execute(false);
    }

private:
    Integer FClassing;
};

class vqeClassesParsers : public vqeClassesModels {
protected:
    void SetUp() override {
        vqeClassesModels::SetUp();
        // Puts a recorder in place of the message box, so a message raised during an import can't
        // stop the test to wait for an answer. TearDown takes it out again.
        prmClasses::MsgBox()->SetMsgBoxer(Boxes);
    }
    void TearDown() override { prmClasses::FinalizeMsgBox(); }
    std::unique_ptr<TtstLevelsParser> Parser(Integer Classing) {
        std::unique_ptr<TtstLevelsParser> parser = rtl::New<TtstLevelsParser>(Classing);
        // The parser gets a plain pointer and does not own the transaction, so it must not be used
        // after the fixture has released it.
        parser->SetTransaction(Transaction.get());
        return parser;
    }
    std::shared_ptr<prmtest::TRecordingBoxer> Boxes = std::make_shared<prmtest::TRecordingBoxer>();
};

TEST_F(vqeClassesParsers, LayoutsAreKeptPerNameAndKind) {
    {
        std::unique_ptr<TtstLevelsParser> parser = Parser(5);
        parser->SetName("يومي");
        parser->SetDelimiter(u';');
        parser->RegisterItem("LvlName");
        parser->RegisterItem("LvlNumber")->SetWidth(4);
        parser->Save();
        parser->Save(); // saved again: still one row
    }
    {
        // Same name but another kind. The count of 2 below comes from one row for kind 5, saved
        // twice, and one for kind 6.
        std::unique_ptr<TtstLevelsParser> other = Parser(6);
        other->SetName("يومي");
        other->RegisterItem("LvlNumber");
        other->Save();
    }
    EXPECT_EQ(Scalar(*Connection, "select count(*) from \"Parsers\""), "2");

    struct TCase {
        Integer Classing;
        const char* Name;
        std::vector<std::string> Items;
    } cases[] = {{5, "يومي", {"LvlName", "LvlNumber"}}, {6, "يومي", {"LvlNumber"}}, {7, "يومي", {}}, {5, "شهري", {}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Classing) + c.Name);
        std::unique_ptr<TtstLevelsParser> parser = Parser(c.Classing);
        // Load has to drop what the parser held before. The last two cases find no layout and must
        // still end with no items, while the parser keeps the name that was asked for.
        parser->RegisterItem("Stale");
        parser->Load(c.Name);
        EXPECT_EQ(parser->Name(), c.Name);
        std::vector<std::string> items;
        for (Integer i = 0; i < parser->Count(); ++i)
            items.push_back(parser->Items(i)->Name());
        EXPECT_EQ(items, c.Items);
        // Only the first case has two items, and reading Items(1) is valid there alone.
        if (c.Classing == 5 && !c.Items.empty()) {
            EXPECT_EQ(parser->Delimiter(), u';');
            EXPECT_EQ(parser->Items(1)->Width(), 4);
            EXPECT_NE(parser->Items(0)->Field(), nullptr); // matched to the kind's field
        }
    }

    std::unique_ptr<TtstLevelsParser> parser = Parser(6);
    parser->Load("يومي");
    // Removes the loaded layout by name and kind: the row of kind 5 has the same name and must be
    // the one left.
    parser->Delete();
    EXPECT_EQ(Scalar(*Connection, "select \"PrsClassing\" from \"Parsers\""), "5");
}

TEST_F(vqeClassesParsers, AnImportRunsInOneTransaction) {
    std::unique_ptr<TtstLevelsParser> parser = Parser(5);
    parser->SetDelimiter(u',');
    parser->RegisterItem("LvlName");
    parser->RegisterItem("LvlNumber");
    parser->Load("");
    // Ties each layout item to the kind's field of the same name, through which AsString and
    // AsInteger get their values.
    for (Integer i = 0; i < parser->Count(); ++i)
        parser->Items(i)->SetField(parser->Fields().Find(parser->Items(i)->Name()));

    // The first line is inserted, the second raises and the third is never reached. The count of 0
    // below shows that the first was undone as well.
    const std::string failing = "مستوى أول,1\nboom\nمستوى ثالث,3\n";
    EXPECT_THROW(parser->Process(failing.data(), static_cast<Int64>(failing.size()), 65001), std::runtime_error);
    EXPECT_FALSE(Transaction->Active());
    EXPECT_EQ(Scalar(*Connection, "select count(*) from \"Levels\""), "0"); // DoEndChops(false) rolled back

    const std::string good = "مستوى أول,1\nمستوى ثان,2147483647\n";
    // The same parser is used again after the failed import, so nothing of that run may remain in
    // it. The length passed is in bytes, not letters.
    parser->Process(good.data(), static_cast<Int64>(good.size()), 65001);
    EXPECT_FALSE(Transaction->Active());
    // Sorting inside string_agg makes the joined text certain; without it the database may join
    // the rows in any order.
    EXPECT_EQ(Scalar(*Connection, "select string_agg(\"LvlName\" || '=' || \"LvlNumber\", ';' order by \"LvlNumber\") "
                                  "from \"Levels\""),
              "مستوى أول=1;مستوى ثان=2147483647");

    // A transaction the caller runs is left to the caller on success, rolled back on failure.
    Transaction->Start();
    const std::string one = "ثالث,3\n";
    parser->Process(one.data(), static_cast<Int64>(one.size()), 65001);
    EXPECT_TRUE(Transaction->Active());
    Transaction->Rollback();
    // Only the two rows of the good import remain. Had Process committed the third line by itself,
    // the Rollback could not have removed it.
    EXPECT_EQ(Scalar(*Connection, "select count(*) from \"Levels\""), "2");

    // Was never given a transaction, and with no session to turn to, Load raises an error that
    // names the parser's class.
    std::unique_ptr<TtstLevelsParser> detached = rtl::New<TtstLevelsParser>(5);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { detached->Load("x"); }),
              "Cannot use the layouts of parser \"TtstLevelsParser\": the session is not connected");
}

} // namespace
