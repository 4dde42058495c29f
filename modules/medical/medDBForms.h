#pragma once

// The base of the medical document forms (unit medDBForms): a document
// form whose captions are looked up under "medicals".

#include "modules/documents/vqrDBCtrls.h"

#include <string>

class TmedMunimentForm : public TvqrMunimentForm {
public:
    std::string ClassName() const override { return "TmedMunimentForm"; }

protected:
    std::string SupportLangSource() override { return "medicals"; }
};
