#pragma once

// The hotel's control bases (unit htlCtrls).

#include "modules/documents/vqrCtrls.h"

#include <string>

// The base of the hotel's list grids: the documents module's grid as it is.
class ThtlGrid : public TvqrGrid {
public:
    std::string ClassName() const override { return "ThtlGrid"; }
};
