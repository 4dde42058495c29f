#pragma once

// The ERP's named controls (unit vqCtrls). TvqGrid is the framework grid
// under the ERP's own class name, so that designs and defaults name it.

#include "framework/controls/prmCtrlsDropGrids.h"

#include <string>

class TvqGrid : public TprmGrid {
public:
    std::string ClassName() const override { return "TvqGrid"; }
};
