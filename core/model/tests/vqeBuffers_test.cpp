// Element buffers and their indexers: the tree order with its orphans,
// self-parents, parents above the highest id and chains that come back to
// themselves; the sort orders; positioning by id; and a cache loaded from a
// firm database with the descriptor values of its elements.
#include "core/model/vqeBuffers.h"

#include "core/model/tests/vqeFirmDatabase.h"

#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Field order matters, because the tables below fill rows by position: id, code, book flag, parent
// id, name. A Parent of 0 means no parent.
struct TRow {
    Integer ID;
    const char* Code;
    bool IsBook;
    Integer Parent;
    const char* Name;
};

// A cache filled from rows, without a database.
std::unique_ptr<TElmBuffers> MakeBuffers(const std::vector<TRow>& Rows) {
    // No parameters and no transaction are passed here, so the rows added below are the whole
    // content of the cache.
    std::unique_ptr<TElmBuffers> buffers = rtl::New<TElmBuffers>(std::shared_ptr<IMiscParams>(), nullptr);
    for (const TRow& row : Rows) {
        auto buffer = buffers->CreateBuffer();
        buffer->ID = row.ID;
        buffer->Code = row.Code;
        buffer->IsBook = row.IsBook;
        buffer->Parent = row.Parent;
        buffer->Name = row.Name;
        // Add takes ownership, so every field has to be set before this call; afterwards the local
        // pointer is empty. Rows keep the order in which they are added, which the load-order
        // checks below depend on.
        buffers->Add(std::move(buffer));
    }
    return buffers;
}

// "id:level" of each buffer of the walk.
std::vector<std::string> WalkOf(TBufIndexer& Indexer, bool WithLevel) {
    std::vector<std::string> walk;
    // Taken by non-const reference because walking moves the indexer's own position. The current
    // buffer is dereferenced without a null check, which relies on Eof being true as soon as there
    // is nothing to visit.
    for (Indexer.First(); !Indexer.Eof(); Indexer.Next()) {
        const TElmBuffer* buffer = Indexer.GetCurrent();
        walk.push_back(std::to_string(buffer->ID) + (WithLevel ? ":" + std::to_string(buffer->Level) : ""));
    }
    return walk;
}

// A chart of accounts loaded in no particular order; MaxID is 20.
const std::vector<TRow> kChart = {
    {5, "12", false, 1, "الصندوق"},     {12, "x2", false, 11, "حلقة ب"},
    {3, "111", false, 2, "بنك الرياض"}, {8, "4", false, 15, "يتيم"},   // its parent is not cached
    {1, "1", true, 0, "الأصول"},        {7, "3", false, 7, "أب نفسه"}, // its own parent
    {20, "9", true, 0, "الإيرادات"},    {4, "112", false, 2, "بنك الراجحي"},
    {6, "2", false, 99, "فوق الحد"},                                     // a parent above MaxID
    {2, "11", true, 1, "البنوك"},       {11, "x1", false, 12, "حلقة أ"}, // 11 and 12 are each other's parents
    {10, "13", true, 1, "العهد"},       {9, "05", true, 0, "رأس المال"},
};

// The chart holds two kinds of missing parent: 99 lies above MaxID, while 15 lies below it but
// belongs to no row. Both have to end up at the top level instead of dropping out of the walk or
// being looked up out of range.
TEST(vqeBuffers, TreeIndexerWalksInCodeOrderBooksFirstWithDepths) {
    std::unique_ptr<TElmBuffers> buffers = MakeBuffers(kChart);
    ASSERT_EQ(buffers->MaxID(), 20);
    TTreeIndexer* tree = TTreeIndexer::Create(*buffers);
    EXPECT_EQ(tree, TTreeIndexer::Create(*buffers)); // one per cache, owned by it
    // Among siblings, books come first, then codes compare as text, so "05" precedes "1". Under
    // element 1 this gives 2 ("11") and 10 ("13"), both books, before 5 ("12"). At the top the
    // books 9, 1 and 20 lead, followed by 6, 7, 8 and 11. The 11-12 loop is cut at 11, which
    // becomes a top node with 12 one level below it, so each is visited once.
    EXPECT_EQ(WalkOf(*tree, true), (std::vector<std::string>{"9:0", "1:0", "2:1", "3:2", "4:2", "10:1", "5:1", "20:0",
                                                             "6:0", "7:0", "8:0", "11:0", "12:1"}));

    // The nodes carry the buffers: top level, first child, next sibling.
    std::vector<Integer> top;
    // GetNext stays on one level, unlike the indexer's own walk, which also descends into
    // children. Hence 7 ids here against 13 in the walk.
    for (TElmTreeNode* node = tree->GetFirst(); node != nullptr; node = node->GetNext())
        top.push_back(node->Buffer()->ID);
    EXPECT_EQ(top, (std::vector<Integer>{9, 1, 20, 6, 7, 8, 11}));
    // The second top node is element 1, since 9 with code "05" sorts before it.
    TElmTreeNode* assets = tree->GetFirst()->GetNext();
    ASSERT_TRUE(assets->IsParent());
    EXPECT_EQ(assets->GetFirst()->Buffer()->ID, 2);
    EXPECT_EQ(assets->GetFirst()->GetNext()->Buffer()->ID, 10);
    // Element 10 is a book without children: IsParent reports actual child nodes, not the IsBook
    // flag.
    EXPECT_FALSE(assets->GetFirst()->GetNext()->IsParent());
    EXPECT_EQ(tree->Root()->Count(), 14); // the root and every buffer
}

// First on an empty tree must leave the indexer at its end with no current buffer, so that the
// usual loop never runs its body.
TEST(vqeBuffers, TreeIndexerOfAnEmptyCacheWalksNothing) {
    std::unique_ptr<TElmBuffers> buffers = MakeBuffers({});
    TTreeIndexer* tree = TTreeIndexer::Create(*buffers);
    tree->First();
    EXPECT_TRUE(tree->Eof());
    EXPECT_EQ(tree->GetCurrent(), nullptr);
    EXPECT_EQ(tree->GetFirst(), nullptr);
}

// A tree by another parent column, depths kept in another field.
class TFinalBuffer : public TElmBuffer {
public:
    Integer Final = 0;
    // Starts at -1 so that a depth of 0 in the walk proves the indexer wrote it.
    Integer FinalLevel = -1;
};

// Replaces two hooks, where the parent id is read and where the depth is stored; ordering and
// walking stay with the base class.
class TFinalTreeIndexer : public TTreeIndexer {
public:
    using TTreeIndexer::TTreeIndexer;

protected:
    Integer DoGetBufferParent(const TElmBuffer& vBuffer) const override {
        // The cast is unchecked, so this indexer may be used only on a cache whose buffers are all
        // TFinalBuffer.
        return static_cast<const TFinalBuffer&>(vBuffer).Final;
    }
    void SetBufferLevel(TElmBuffer& vBuffer, Integer vLevel) override {
        static_cast<TFinalBuffer&>(vBuffer).FinalLevel = vLevel;
    }
};

TEST(vqeBuffers, TreeIndexerKindsChooseTheParentAndWhereTheDepthGoes) {
    std::unique_ptr<TElmBuffers> buffers = rtl::New<TElmBuffers>(std::shared_ptr<IMiscParams>(), nullptr);
    for (const auto& [id, code, final] :
         std::vector<std::tuple<Integer, const char*, Integer>>{{1, "a", 0}, {2, "b", 3}, {3, "c", 0}, {4, "d", 2}}) {
        // Built directly as TFinalBuffer because the indexer's casts depend on that type.
        auto buffer = std::make_unique<TFinalBuffer>();
        buffer->ID = id;
        buffer->Code = code;
        buffer->Parent = 1; // not the tree's parent here
        buffer->Final = final;
        buffers->Add(std::move(buffer));
    }
    TFinalTreeIndexer& tree = buffers->Indexer<TFinalTreeIndexer>();
    std::vector<std::string> walk;
    for (tree.First(); !tree.Eof(); tree.Next()) {
        const auto* buffer = static_cast<const TFinalBuffer*>(tree.GetCurrent());
        walk.push_back(std::to_string(buffer->ID) + ":" + std::to_string(buffer->FinalLevel));
        // The ordinary Level keeps its initial 0 even for element 4 at depth 2, so the override
        // replaces the default store and does not add to it.
        EXPECT_EQ(buffer->Level, 0);
    }
    // Final links 4 to 2 and 2 to 3, giving depths 2, 1 and 0. Following Parent instead would have
    // put 2, 3 and 4 directly under 1.
    EXPECT_EQ(walk, (std::vector<std::string>{"1:0", "3:0", "2:1", "4:2"}));
}

TEST(vqeBuffers, ListIndexerSortsBooksFirst) {
    std::unique_ptr<TElmBuffers> buffers = MakeBuffers({
        {4, "30", false, 2, "ب"},
        {1, "20", true, 0, "د"},
        {3, "10", false, 1, "ج"},
        {2, "40", true, 1, "أ"},
        {5, "05", false, 1, "ا"},
    });
    struct TCase {
        // Sorts 1 to 3 put books ahead before comparing their key. For sort 3 the books 1 and 2
        // have parents 0 and 1; then 5 and 3 share parent 1 and are ordered by name, and 4 with
        // parent 2 comes last. Load order ignores the book flag.
        Integer SortID;
        std::vector<std::string> Walk;
    } cases[] = {
        {0, {"4", "1", "3", "2", "5"}}, // load order
        {1, {"1", "2", "5", "3", "4"}}, // code
        {2, {"2", "1", "5", "4", "3"}}, // name ("أ" U+0623 before "د" U+062F; "ا" U+0627 before "ب")
        {3, {"1", "2", "5", "3", "4"}}, // parent, then name
        {9, {"4", "1", "3", "2", "5"}}, // any other: load order
    };
    TListIndexer& list = buffers->Indexer<TListIndexer>();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.SortID);
        // One indexer is re-sorted for all cases, so the last case also shows that load order can
        // be restored after other sorts.
        list.SetSortID(c.SortID);
        EXPECT_EQ(WalkOf(list, false), c.Walk);
    }
}

TEST(vqeBuffers, RawIndexerWalksInIdOrderAndFindsNothingAboveMaxID) {
    std::unique_ptr<TElmBuffers> buffers = MakeBuffers(kChart);
    TRawIndexer& raw = buffers->Indexer<TRawIndexer>();
    EXPECT_EQ(WalkOf(raw, false),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "20"}));
    // GetItems takes an id, not a position: 20 is valid although the cache holds 13 buffers. Ids
    // above MaxID and unused ids below it both give null.
    EXPECT_EQ(raw.GetItems(20)->Code, "9");
    EXPECT_EQ(raw.GetItems(21), nullptr);
    EXPECT_EQ(raw.GetItems(15), nullptr);
}

TEST(vqeBuffers, SetElementLooksUpOnlyWhenTheIdChanges) {
    std::unique_ptr<TElmBuffers> buffers = MakeBuffers(kChart);
    // Before an element is chosen, the accessors return empty text, so callers need no check for a
    // current buffer.
    EXPECT_EQ(buffers->Code(), "");
    EXPECT_EQ(buffers->DscValue(1), "");
    buffers->SetElement(5);
    EXPECT_EQ(buffers->GetElement(), 5);
    EXPECT_EQ(buffers->CodeName(), "12 \u2013 الصندوق");
    EXPECT_EQ(buffers->ParentName(), "الأصول");
    EXPECT_EQ(buffers->Parent(), buffers->Find(1));
    EXPECT_EQ(buffers->GetParent(8), nullptr); // parent 15 is not cached
    EXPECT_EQ(buffers->GetParent(1), nullptr); // parent 0

    // Id 0 clears the current buffer, and the accessors go back to empty text.
    buffers->SetElement(0);
    EXPECT_EQ(buffers->GetCurrent(), nullptr);
    EXPECT_EQ(buffers->Name(), "");

    buffers->SetElement(77); // not cached: no current buffer
    EXPECT_EQ(buffers->CurrentID(), 0);
    auto late = buffers->CreateBuffer();
    late->ID = 77;
    late->Name = "متأخر";
    buffers->Add(std::move(late));
    EXPECT_EQ(buffers->MaxID(), 77);
    // The cache remembers the requested id even when the lookup failed. Adding the buffer later
    // does not refresh the position; moving to another id and back, as done next with 5, forces a
    // new lookup.
    buffers->SetElement(77); // the same id again: not looked up
    EXPECT_EQ(buffers->GetCurrent(), nullptr);
    buffers->SetElement(5);
    buffers->SetElement(77);
    EXPECT_EQ(buffers->Name(), "متأخر");

    // Setting the buffer directly also updates the remembered id, so the following SetElement(9)
    // agrees with it.
    buffers->SetCurrent(buffers->Find(9));
    EXPECT_EQ(buffers->GetElement(), 9);
    buffers->SetElement(9);
    EXPECT_EQ(buffers->Code(), "05");
}

TEST(vqeBuffers, BufferClearAssignAndNamedData) {
    TElmBuffer source;
    source.ID = 2147483647;
    source.Code = "A-1";
    source.Name = std::string(300, 'n');
    source.IsBook = true;
    source.Parent = 3;
    source.Department = 4;
    source.Hit = 1;
    source.Level = 7;
    source.Barcode = "6281000000001";
    // Eighteen significant digits are more than a double can hold; it would round this value to
    // 100000000000000. Getting the same text back from the copy shows that the named value keeps
    // its full precision.
    source.GetData("Balance")->SetAsString("99999999999999.9999");
    TElmBuffer copy;
    copy.Assign(source);
    EXPECT_EQ(copy.ID, 2147483647);
    EXPECT_EQ(copy.Name, source.Name);
    EXPECT_EQ(copy.Barcode, "6281000000001");
    EXPECT_EQ(copy.GetData("Balance")->GetAsString(), "99999999999999.9999");
    copy.Clear();
    EXPECT_EQ(copy.ID, 0);
    EXPECT_EQ(copy.Code, "");
    EXPECT_FALSE(copy.IsBook);
    EXPECT_EQ(copy.Parent, 0);
    EXPECT_EQ(copy.Hit, 0);
    EXPECT_EQ(copy.Level, 0);
    EXPECT_EQ(copy.Department, 4); // not an element field that Clear resets
    EXPECT_EQ(copy.CodeName(), "");
    copy.Name = "اسم";
    // With an empty code, the separator is left out and the name stands alone.
    EXPECT_EQ(copy.CodeName(), "اسم");

    std::unique_ptr<TElmBuffers> buffers = MakeBuffers({});
    EXPECT_EQ(buffers->ElmStringArr(), "{}");
    buffers = MakeBuffers({{3, "", false, 0, ""}, {1, "", false, 0, ""}});
    // The ids appear in load order, not sorted, in the form of a PostgreSQL array literal.
    EXPECT_EQ(buffers->ElmStringArr(), "{3,1}");
}

// ---- a cache over a firm database ----

// The departments of the firm with the descriptor values of kind "Departments".
class TDepBuffers : public TElmBuffers {
public:
    using TElmBuffers::TElmBuffers;
    std::string ClassName() const override { return "TDepBuffers"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override {
        vGather.Create(TSQLName("Departments"));
        vGather.RegisterField(std::vector<TSQLName>{TSQLName("ElmID"), TSQLName("ElmCode"), TSQLName("ElmName"),
                                                    TSQLName("ElmIsBook"), TSQLName("ElmParent"),
                                                    TSQLName("ElmBarcode"), TSQLName("ElmLocation")});
        // The quotes are needed because PostgreSQL folds unquoted names to lower case. This
        // condition keeps element 4 of the test data out of the cache.
        vGather.FilterCustom("\"ElmInactive\" = false");
    }
    void DoLoadBuffers() override { LoadGathered(); }
    // Selects which descriptor rows belong to this cache; the "Contacts" row for id 2 is left out
    // although the id matches.
    void DoGetDscGUIDs(std::vector<std::string>& vGuids) override { vGuids.push_back("Departments"); }
};

class vqeBuffersFirm : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here also stops the test body from running, so the tests can use the
        // connection and transaction unchecked.
        ASSERT_TRUE(Firm.Create());
        Connection = Firm.Connect();
        vqetest::Exec(*Connection,
                      "insert into \"Departments\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\", \"ElmParent\", "
                      "\"ElmBarcode\", \"ElmLocation\", \"ElmInactive\") values "
                      "(1, '1', 'الإدارة العامة', true, 0, null, '24.7136,46.6753', false), "
                      "(2, '11', 'المبيعات', false, 1, '6281000000001', null, false), "
                      "(3, '12', 'المشتريات', false, 1, null, null, false), "
                      "(4, '13', 'مغلق', false, 1, null, null, true)");
        // Element 2 has two values for descriptor 7, to be joined; the others cover an older
        // version, an inactive element and a foreign kind sharing an id.
        vqetest::Exec(*Connection,
                      "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                      "\"DscdDescriptor\", \"DscdValue\") values "
                      "('Departments', 0, 2, 1, 7, 'الرياض'), ('Departments', 0, 2, 2, 7, 'جدة'), "
                      "('Departments', 0, 3, 1, 7, 'الدمام'), ('Departments', 1, 3, 1, 8, 'قديم'), "
                      "('Departments', 0, 4, 1, 7, 'مغلق'), ('Contacts', 0, 2, 1, 7, 'ليس لقسم')");
        Transaction = Connection->CreateTransaction();
    }

    // Declaration order matters: members are destroyed in reverse, so the transaction goes before
    // its connection, and the connection before the database.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

TEST_F(vqeBuffersFirm, LoadsTheGatheredRowsAndTheirDescriptorValues) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("FilterDescriptors", TValue::From(true));
    // The cache is already loaded when New returns; no separate load call follows.
    std::unique_ptr<TDepBuffers> buffers = rtl::New<TDepBuffers>(Transaction.get(), params);
    params->AddValue("FilterDescriptors", TValue::From(false)); // the cache keeps its own copy
    ASSERT_EQ(buffers->Count(), 3);
    EXPECT_TRUE(buffers->GetFilterDescriptors());
    EXPECT_EQ(buffers->MaxID(), 3);
    EXPECT_EQ(buffers->ElmStringArr(), "{1,2,3}");
    buffers->SetElement(2);
    EXPECT_EQ(buffers->Barcode(), "6281000000001");
    EXPECT_EQ(buffers->ParentName(), "الإدارة العامة");
    EXPECT_EQ(buffers->DscValue(7), "الرياض, جدة");
    EXPECT_EQ(buffers->GetDescriptors(3, 7), "الدمام");
    EXPECT_EQ(buffers->GetDescriptors(3, 8), ""); // an old version
    EXPECT_EQ(buffers->GetDescriptors(4, 7), ""); // not cached: filtered out
    EXPECT_EQ(buffers->Find(1)->Location, "24.7136,46.6753");
    EXPECT_TRUE(buffers->Find(1)->IsBook);
    EXPECT_EQ(WalkOf(*TTreeIndexer::Create(*buffers), true), (std::vector<std::string>{"1:0", "2:1", "3:1"}));

    std::unique_ptr<TDepBuffers> unfiltered = rtl::New<TDepBuffers>(Transaction.get(), std::shared_ptr<IMiscParams>());
    // Without parameters, descriptor values are not limited to cached elements, so element 4 has
    // its value here although the inactive filter keeps its row out.
    EXPECT_EQ(unfiltered->GetDescriptors(4, 7), "مغلق");
}

} // namespace
