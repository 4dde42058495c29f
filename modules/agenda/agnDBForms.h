#pragma once

// The agenda's form bases. TagnForm is the base of the module's plain
// dialogs (cards, choosers, the SMS sender settings, the template manager):
// a documents form whose messages come from the "Agenda" language section.

#include "modules/documents/vqrDBCtrls.h"

#include <string>

class TagnForm : public TvqrForm {
public:
    std::string ClassName() const override { return "TagnForm"; }

protected:
    std::string SupportLangSource() override { return "Agenda"; }
};
