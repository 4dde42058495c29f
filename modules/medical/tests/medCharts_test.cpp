// The charts registry: charts found by name ignoring case and by their exact
// class, captions from the language store, and a chart that overrides
// nothing accepts nothing.

#include "modules/medical/medCharts.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Accepts both operations and keeps in Seen the Patient value DoExecute read, so a test can tell
// that its parameters arrived. The registry knows it as "DentalChart", the class name without its
// leading T.
class TDentalChart : public TmedCustomChart {
public:
    std::string ClassName() const override { return "TDentalChart"; }
    std::string Seen;

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vAccepted) override {
        Seen = prmClasses::ParamAsString(vParams->ItemOfName("Patient"));
        vAccepted = true;
    }
    void DoCalibrate(bool& vAccepted) override { vAccepted = true; }
};

// A chart of its own that overrides nothing.
class TPlainChart : public TmedCustomChart {
public:
    std::string ClassName() const override { return "TPlainChart"; }
};

// A kind of dental chart that is not registered.
class TChildChart : public TDentalChart {
public:
    std::string ClassName() const override { return "TChildChart"; }
};

// The function-local static runs its initialiser once per process, so every test can call this
// first, in whatever order the tests run, and each chart is still registered a single time.
// TChildChart stays out, because the look-up by class needs a descendant that has no entry.
TmedCharts& Registered() {
    static const bool registered = [] {
        medClasses::RegisterChart<TDentalChart>();
        medClasses::RegisterChart<TPlainChart>();
        return true;
    }();
    (void)registered;
    return medClasses::medCharts();
}

} // namespace

TEST(medCharts, ChartsAreFoundByNameIgnoringCaseAndByTheirExactClass) {
    TmedCharts& charts = Registered();
    TmedCustomChart* dental = charts.Find("dentalchart");
    ASSERT_NE(dental, nullptr);
    EXPECT_EQ(dental->Name(), "DentalChart");
    EXPECT_EQ(charts.Find("DENTALCHART"), dental);
    EXPECT_EQ(charts.Find(""), nullptr);
    // The name has to match whole: "Dental" is only the start of "DentalChart" and finds nothing.
    EXPECT_EQ(charts.Find("Dental"), nullptr);
    EXPECT_EQ(charts.Find(typeid(TDentalChart)), dental);
    EXPECT_EQ(charts.Find<TDentalChart>(), dental);
    EXPECT_EQ(charts.Find(typeid(TChildChart)), nullptr) << "a descendant's class is another class";
    // The common base is no match either, although both registered charts descend from it.
    EXPECT_EQ(charts.Find(typeid(TmedCustomChart)), nullptr);
    EXPECT_EQ(dental->Caption(), prmLangs::_("medicals->DentalChart"));
}

TEST(medCharts, AChartAcceptsOnlyWhatItsOwnOperationsAccept) {
    TmedCharts& charts = Registered();
    auto* dental = charts.Find<TDentalChart>();
    TmedCustomChart* plain = charts.Find("PlainChart");
    ASSERT_NE(dental, nullptr);
    ASSERT_NE(plain, nullptr);
    // With no override to set the accepted flag the result is false; the dental chart below
    // returns true because its overrides set it.
    EXPECT_FALSE(plain->Execute(prmClasses::MakeParams()));
    EXPECT_FALSE(plain->Calibrate());
    EXPECT_TRUE(dental->Execute(prmClasses::MakeParams({"Patient"}, {TValue::From(std::string("فاطمة"))})));
    // Seen is filled inside DoExecute, so this shows that the override ran and got the caller's
    // parameters by name.
    EXPECT_EQ(dental->Seen, "فاطمة");
    EXPECT_TRUE(dental->Calibrate());
}
