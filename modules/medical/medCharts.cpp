/*
 * Charts answer through a flag that starts at false and goes by reference to a virtual, so a chart
 * that overrides nothing declines. The registry holds its charts in one vector and searches it
 * from the front, by name or by exact type, so the earliest registered match wins.
 */
#include "modules/medical/medCharts.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlUnicode.h"

std::string TmedCustomChart::Name() const {
    const std::string name = ClassName();
    // substr(1) throws on an empty string, so an empty class name is returned as it is.
    return name.empty() ? name : name.substr(1);
}

std::string TmedCustomChart::Caption() const {
    return prmLangs::_("medicals->" + Name());
}

bool TmedCustomChart::Execute(const std::shared_ptr<IMiscParams>& vParams) {
    bool accepted = false;
    DoExecute(vParams, accepted);
    return accepted;
}

bool TmedCustomChart::Calibrate() {
    bool accepted = false;
    DoCalibrate(accepted);
    return accepted;
}

void TmedCharts::SetItems(Integer vIndex, std::unique_ptr<TmedCustomChart> vChart) {
    // The chart that held this slot is freed, so pointers to it dangle; an index outside the list
    // throws std::out_of_range.
    FItems.at(static_cast<size_t>(vIndex)) = std::move(vChart);
}

TmedCustomChart* TmedCharts::Add(std::unique_ptr<TmedCustomChart> vChart) {
    FItems.push_back(std::move(vChart));
    return FItems.back().get();
}

TmedCustomChart* TmedCharts::Find(const std::string& vName) const {
    if (vName.empty()) return nullptr;
    for (const std::unique_ptr<TmedCustomChart>& chart : FItems)
        if (rtl::SameText(chart->Name(), vName)) return chart.get();
    return nullptr;
}

TmedCustomChart* TmedCharts::Find(const std::type_info& vClass) const {
    for (const std::unique_ptr<TmedCustomChart>& chart : FItems)
        if (typeid(*chart) == vClass) return chart.get();
    return nullptr;
}

namespace medClasses {

TmedCharts& medCharts() {
    static TmedCharts charts;
    return charts;
}

} // namespace medClasses

void TmedCharts::Remove(const TmedCustomChart* vChart) {
    std::erase_if(FItems, [vChart](const std::unique_ptr<TmedCustomChart>& vItem) {
        return vChart != nullptr && vItem.get() == vChart;
    });
}
