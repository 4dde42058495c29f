#pragma once

// What the model window's and picker's tests share: two model kinds (one
// keyed by a braced GUID), the kinds' editor seed, and saved Models rows.

#include "core/model/vqeClasses.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmEnginesSeeds.h"

#include <memory>
#include <string>
#include <vector>

namespace vqetest {

inline constexpr const char* sOrderModelGuid = "{6D1A7C42-93B8-4E0F-A5C1-2F7B9E03D418}";
inline constexpr const char* sSalaryModelGuid = "tstSalaryModel";
inline constexpr const char* sOrderModelReport = "repTstOrderModels";
inline constexpr const char* sModelEditorSeed = "tstModelEditor";

class TtstOrderModel : public TvqeModel {
public:
    std::string ClassName() const override { return "TtstOrderModel"; }

protected:
    std::string DoGetGuid() const override { return sOrderModelGuid; }
    std::string DoGetReportName() const override { return sOrderModelReport; }
    std::string DoGetBrowsingSeed() const override { return sModelEditorSeed; }
};

class TtstSalaryModel : public TvqeModel {
public:
    std::string ClassName() const override { return "TtstSalaryModel"; }

protected:
    std::string DoGetGuid() const override { return sSalaryModelGuid; }
    std::string DoGetBrowsingSeed() const override { return sModelEditorSeed; }
};

// The kinds' editor: each run is counted with the model's id; it renames
// the model to Rename and saves, or cancels when Rename is empty.
class TtstModelEditorSeed : public TSeedItem {
public:
    using TSeedItem::TSeedItem;
    std::string ClassName() const override { return "TtstModelEditorSeed"; }
    static inline std::vector<Integer> Runs;
    static inline std::string Rename;

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        auto* model = dynamic_cast<TvqeModel*>(vParams->GetParam("Model")->GetAsObject());
        vResult = model != nullptr && !Rename.empty();
        Runs.push_back(model != nullptr ? model->ID() : -1);
        if (vResult) model->SetName(Rename);
    }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TtstModelEditorSeed>(Name()); }
};

// The kinds and their editor, registered once in the process.
inline void RegisterTestModels() {
    if (vqeModels().Find(sOrderModelGuid) == nullptr) vqeModels().Add<TtstOrderModel>();
    if (vqeModels().Find(sSalaryModelGuid) == nullptr) vqeModels().Add<TtstSalaryModel>();
    if (prmEngines::SeedList()->Find(sModelEditorSeed) == nullptr)
        TSeedItem::Create<TtstModelEditorSeed>(prmEngines::SeedList(), sModelEditorSeed);
    TtstModelEditorSeed::Runs.clear();
    TtstModelEditorSeed::Rename.clear();
}

} // namespace vqetest
