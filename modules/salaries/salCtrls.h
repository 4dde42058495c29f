#pragma once

// The salaries grids' plain bases (unit salCtrls).

#include "modules/accounting/controls/vqaGrids.h"
#include "modules/documents/vqrCtrls.h"

#include <string>

class TsalGrid : public TvqrGrid {
public:
    std::string ClassName() const override { return "TsalGrid"; }
};

class TsalDescriptorsGrid : public TaccDescriptorsGrid {
public:
    std::string ClassName() const override { return "TsalDescriptorsGrid"; }
};
