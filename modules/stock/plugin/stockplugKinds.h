#pragma once

// The kinds screens of the stock plug-in: the stock kinds (groups "Stocks",
// "AutoProduction" and "CostAccounting": the bills, counts, notes and the
// stock payments) and the services kinds ("Services"), each a
// TvqeKindsForm, opened from the stock menu's tools group by administrators.

#include "core/screens/vqeManageMuniments.h"

#include <string>
#include <vector>

class TSeedItems;

class TstockplugKindsForm : public TvqeKindsForm {
public:
    std::string ClassName() const override { return "TstockplugKindsForm"; }

protected:
    std::vector<std::string> DoGetGroups() const override { return {"Stocks", "AutoProduction", "CostAccounting"}; }
};

class TstockplugSrvKindsForm : public TvqeKindsForm {
public:
    std::string ClassName() const override { return "TstockplugSrvKindsForm"; }

protected:
    std::vector<std::string> DoGetGroups() const override { return {"Services"}; }
};

namespace stockplugKinds {

inline constexpr const char* StockKindsSeed = "StcKinds";
inline constexpr const char* ServicesKindsSeed = "SrvKinds";

// Both screens' seeds, in the stock menu's tools group, each added when
// vSeeds holds none of its name (a step of the stock agent's seeds).
void RegisterSeeds(TSeedItems* vSeeds);

} // namespace stockplugKinds
