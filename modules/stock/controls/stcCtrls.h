#pragma once

// The stock module's plain screen bases (unit stcCtrls): the grid every
// plain (not data-bound) stock grid derives from, and the dialog base whose
// texts are translated under the section "stocks". The data forms, report
// forms and the entitlement form are in stcDBCtrls.h.

#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"

#include <string>

// The shared base of the module's plain grids; it adds nothing.
class TstcGrid : public TvqrGrid {
public:
    std::string ClassName() const override { return "TstcGrid"; }
};

// The base of the module's dialogs.
class TstcForm : public TvqrForm {
public:
    std::string ClassName() const override { return "TstcForm"; }

protected:
    std::string SupportLangSource() override { return "stocks"; }
};
