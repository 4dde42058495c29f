#pragma once

// The trips grids' plain base (unit trsCtrls).

#include "modules/documents/vqrCtrls.h"

#include <string>

class TtrsGrid : public TvqrGrid {
public:
    std::string ClassName() const override { return "TtrsGrid"; }
};
