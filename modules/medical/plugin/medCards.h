#pragma once

// The clinics' cards of the medical plug-in: the clinics (leaf rows of
// viewClinics: a sub-account element with its clinic row) with their group,
// order, colour, service and doctor groups, check-up service, chart, call
// template and department, and the clinic groups (the books of the same
// view: name, code, order and colour), whose new rows are books. Both write
// through the view. Main thread only; statements run on the session's
// transaction.

#include "modules/medical/medDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBCtrls.h"

#include <string>

class TmedClinicsCardBase : public TmedDBForm {
public:
    ~TmedClinicsCardBase() override;
    std::string ClassName() const override { return "TmedClinicsCardBase"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    TvqeDBNumberEdit IndexEdit;
    TprmDBColorComboBox ColorBox;

protected:
    TmedClinicsCardBase(const char* vName, const char* vCaption, bool vBooks);
    void InitDBInfo(TprmDBInfo& Info) override;
    // The navigation keeps to the card's kind: groups or clinics.
    void DoGatherIDSQL(TSQLGather& vGather, TprmIDWay vWay) override;

    bool FBooks;
};

class TClinicsCardForm : public TmedClinicsCardBase {
public:
    TClinicsCardForm();
    ~TClinicsCardForm() override;
    std::string ClassName() const override { return "TClinicsCardForm"; }

    TmedClinicsEdit ParentEdit;
    TmedSrvGroupsEdit SrvGroupEdit;
    TmedDrGroupsEdit DrGroupEdit;
    TmedServicesEdit CheckupEdit;
    TmedChartsBox ChartBox;
    TmedClinicTEXTTemplatesEdit TemplateEdit;
    TvqeDepartmentsEdit DepartmentEdit;
};

class TBookClinicsCardForm : public TmedClinicsCardBase {
public:
    TBookClinicsCardForm();
    ~TBookClinicsCardForm() override;
    std::string ClassName() const override { return "TBookClinicsCardForm"; }

    // Not shown: a group is a book, also a new one.
    TvqeDBCheckBox IsBookChk;

protected:
    void DoClearData(TprmDBAction vAction, bool vKeepControls) override;
};
