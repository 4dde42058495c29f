#pragma once

// The trips grids' plain base (unit trsCtrls).

#include "modules/documents/vqrCtrls.h"

#include <functional>
#include <string>

class TtrsGrid : public TvqrGrid {
public:
    std::string ClassName() const override { return "TtrsGrid"; }

protected:
    // vWork in one level of the grid's transaction: committed, or rolled
    // back and the error passed on.
    void WriteInOneLevel(const std::function<void()>& vWork) {
        StartTransaction();
        try {
            vWork();
            StopTransaction(true);
        } catch (...) {
            StopTransaction(false);
            throw;
        }
    }
};
