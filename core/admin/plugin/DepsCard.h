#pragma once

// The departments card: a data card over "Departments".

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBCtrls.h"

class TDepsCardForm : public TvqeDBForm {
public:
    TDepsCardForm();
    ~TDepsCardForm() override;
    std::string ClassName() const override { return "TDepsCardForm"; }

    TprmDBEdit NameEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};
