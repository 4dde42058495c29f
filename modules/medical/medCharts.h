#pragma once

// The medical charts (part of the library Medicore): the kinds of graphical
// record a clinic works with, each a class of which one chart is registered
// once per process; a clinic names its chart in ClncChart. Screens list the
// registered charts, open one for a patient by name and calibrate it. A
// chart is added by deriving from TmedCustomChart, overriding DoExecute and
// DoCalibrate, and registering one instance when its library loads. Main
// thread only.

#include "framework/objects/prmInterfaces.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class TmedCustomChart : public TObject {
public:
    std::string ClassName() const override { return "TmedCustomChart"; }

    // The class name without its first letter: "TDentalChart" gives "DentalChart".
    std::string Name() const;
    // The translation of "medicals->" and the name.
    std::string Caption() const;
    // Whether the chart accepted; DoExecute starts from false.
    bool Execute(const std::shared_ptr<IMiscParams>& vParams);
    // Whether the calibration was accepted; false unless DoCalibrate says so.
    bool Calibrate();

protected:
    virtual void DoCalibrate(bool& /*vAccepted*/) {}
    virtual void DoExecute(const std::shared_ptr<IMiscParams>& /*vParams*/, bool& /*vAccepted*/) {}
};

// The registry: it owns its charts, in the order they were registered.
class TmedCharts {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TmedCustomChart* Items(Integer vIndex) const { return FItems.at(static_cast<size_t>(vIndex)).get(); }
    void SetItems(Integer vIndex, std::unique_ptr<TmedCustomChart> vChart);
    TmedCustomChart* Add(std::unique_ptr<TmedCustomChart> vChart);
    // The first chart whose Name equals vName ignoring case; nullptr for "" or none.
    TmedCustomChart* Find(const std::string& vName) const;
    // The first chart of exactly that class (not a descendant); nullptr for none.
    TmedCustomChart* Find(const std::type_info& vClass) const;
    template <class TChart> TChart* Find() const { return static_cast<TChart*>(Find(typeid(TChart))); }
    // Frees that chart (one whose library unloads); nothing for nullptr or one not registered.
    void Remove(const TmedCustomChart* vChart);
    // Frees every chart (the library's unload).
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TmedCustomChart>> FItems;
};

namespace medClasses {

// The process-wide registry, made on first use.
TmedCharts& medCharts();

// A new chart of that class, registered; the registry owns it.
template <class TChart, class... TArgs> TChart* RegisterChart(TArgs&&... vArgs) {
    return static_cast<TChart*>(medCharts().Add(std::make_unique<TChart>(std::forward<TArgs>(vArgs)...)));
}

} // namespace medClasses
