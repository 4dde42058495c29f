// Links: gridworks
//
// An id tree of 200,000 flat records with random parents (each record's
// parent is an earlier record or none, as account and folder tables hold
// them), loaded the way a loader does: one node per record under the root,
// BuildTree, then the whole tree collapsed and expanded again. Beside it the
// same records in a QStandardItemModel shown by a QTreeView: the records in
// the same order (groups, parent, code), one QStandardItem per record placed
// under its parent's item through a hash of ids, then collapseAll and
// expandAll of the view. Each iteration builds from nothing and frees it all.

#include "framework/grids/prmTrees.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchRatio.h"

#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int RecordCount = 200000;

struct TRecord {
    Integer ID;
    Integer ParentID;
    bool IsBook;
    std::string Code;
    std::string Text;
};

// The records, made once, in a shuffled (table) order.
const std::vector<TRecord>& Records() {
    static const std::vector<TRecord> records = [] {
        std::mt19937 random(20240315);
        std::vector<TRecord> made;
        made.reserve(RecordCount);
        for (Integer id = 1; id <= RecordCount; ++id) {
            std::uniform_int_distribution<Integer> parent(0, id - 1);
            made.push_back({id, parent(random), random() % 20 == 0, std::to_string(random() % 100000),
                            "\xD8\xAD\xD8\xB3\xD8\xA7\xD8\xA8 " + std::to_string(id)});
        }
        std::shuffle(made.begin(), made.end(), random);
        return made;
    }();
    return records;
}

void BM_IDTreeBuildAndExpand(benchmark::State& state) {
    tkForms::EnsureApplication();
    const std::vector<TRecord>& records = Records();
    for (auto _ : state) {
        auto tree = rtl::New<TprmIDTree>();
        tree->SetBounds(0, 0, 300, 400);
        tree->BeginUpdate();
        for (const TRecord& r : records)
            TprmIDNode::AutoCreate(tree.get(), r.Text, r.Code, r.ID, r.ParentID, r.IsBook);
        tree->BuildTree();
        tree->EndUpdate();
        tree->CollapseAll();
        tree->ExpandAll();
        if (tree->GetVCount() != RecordCount) state.SkipWithError("not every record is shown");
        benchmark::DoNotOptimize(tree->Root()->Count());
    }
    state.counters["records"] =
        benchmark::Counter(double(state.iterations()) * RecordCount, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IDTreeBuildAndExpand)->Unit(benchmark::kMillisecond);

void BM_QStandardItemModelTreeBuildAndExpand(benchmark::State& state) {
    tkForms::EnsureApplication();
    const std::vector<TRecord>& records = Records();
    for (auto _ : state) {
        std::vector<const TRecord*> sorted;
        sorted.reserve(records.size());
        for (const TRecord& r : records)
            sorted.push_back(&r);
        std::stable_sort(sorted.begin(), sorted.end(), [](const TRecord* A, const TRecord* B) {
            if (A->IsBook != B->IsBook) return A->IsBook;
            if (A->ParentID != B->ParentID) return A->ParentID < B->ParentID;
            return A->Code < B->Code;
        });
        QStandardItemModel model;
        std::unordered_map<Integer, QStandardItem*> items;
        items.reserve(sorted.size());
        std::vector<QStandardItem*> made;
        made.reserve(sorted.size());
        for (const TRecord* r : sorted) {
            const std::string text = r->Code.empty() ? r->Text : r->Code + " \xE2\x80\x93 " + r->Text;
            auto* item = new QStandardItem(QString::fromUtf8(text.data(), qsizetype(text.size())));
            items[r->ID] = item;
            made.push_back(item);
        }
        for (size_t i = 0; i < sorted.size(); ++i) {
            const auto parent = items.find(sorted[i]->ParentID);
            QStandardItem* under = parent == items.end() ? model.invisibleRootItem() : parent->second;
            under->appendRow(made[i]);
        }
        QTreeView view;
        view.resize(300, 400);
        view.setModel(&model);
        view.collapseAll();
        view.expandAll();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["records"] =
        benchmark::Counter(double(state.iterations()) * RecordCount, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QStandardItemModelTreeBuildAndExpand)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Headless unless the caller chose a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return benchRatio::RunAndCompare(argc, argv,
                                     {{"BM_IDTreeBuildAndExpand", "BM_QStandardItemModelTreeBuildAndExpand"}});
}
