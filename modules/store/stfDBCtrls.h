#pragma once

// The store screens' bases and small pickers. Every store form and record
// form translates through the data-synchronisation screens' section
// ("Syncplug"); report forms keep their own. The look-up edits pick one row
// of a store table; TWbcnGroupCol edits a grid cell by a country-group
// look-up; TWsitShippersBox lists the shippers of one shipping zone; and
// TpactMatEdit offers only the materials on one production order's lines.
// Main thread only.

#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include <string>

// ---------------------------------------------------------------- bases

class TstfGrid : public TvqrGrid {
public:
    std::string ClassName() const override { return "TstfGrid"; }
};

class TstfDBGrid : public TvqrDBGrid {
public:
    std::string ClassName() const override { return "TstfDBGrid"; }
};

class TstfForm : public TvqrForm {
public:
    std::string ClassName() const override { return "TstfForm"; }

protected:
    std::string SupportLangSource() override { return "Syncplug"; }
};

class TstfDBForm : public TvqrDBForm {
public:
    std::string ClassName() const override { return "TstfDBForm"; }

protected:
    std::string SupportLangSource() override { return "Syncplug"; }
};

// Keeps the report form's own translation section.
class TstfReportForm : public TvqrReportForm {
public:
    std::string ClassName() const override { return "TstfReportForm"; }
};

// ---------------------------------------------------------------- look-up edits

// Mobile customers: element-like, with the element edit's word search and filters.
class TMobCustomersEdit : public TvqeElementsEdit {
public:
    TMobCustomersEdit();
    std::string ClassName() const override { return "TMobCustomersEdit"; }
};

class TWebCountriesEdit : public TvqeLookupEdit {
public:
    TWebCountriesEdit();
    std::string ClassName() const override { return "TWebCountriesEdit"; }
};

class TWbcnGroupsEdit : public TvqeLookupEdit {
public:
    TWbcnGroupsEdit();
    std::string ClassName() const override { return "TWbcnGroupsEdit"; }
};

class TWbusGroupsEdit : public TvqeLookupEdit {
public:
    TWbusGroupsEdit();
    std::string ClassName() const override { return "TWbusGroupsEdit"; }
};

class TWebSitesEdit : public TvqeLookupEdit {
public:
    TWebSitesEdit();
    std::string ClassName() const override { return "TWebSitesEdit"; }
};

// A web user shows by its e-mail address, its user name as the code.
class TWebUsersEdit : public TvqeLookupEdit {
public:
    TWebUsersEdit();
    std::string ClassName() const override { return "TWebUsersEdit"; }
};

class TWusrClassesEdit : public TvqeLookupEdit {
public:
    TWusrClassesEdit();
    std::string ClassName() const override { return "TWusrClassesEdit"; }
};

// A grid column holding a country group's id, edited by picking the group.
class TWbcnGroupCol : public TvqeLookupColumn<TWbcnGroupsEdit> {
public:
    std::string ClassName() const override { return "TWbcnGroupCol"; }
};

// ---------------------------------------------------------------- shippers

// The shippers of one shipping zone, by name, each keyed by its UUID (the
// item's name, so the box stores the shipper's UUID). Empty until a zone is
// set; a zone without shippers leaves it empty.
class TWsitShippersBox : public TvqeDBNameComboBox {
public:
    std::string ClassName() const override { return "TWsitShippersBox"; }
    const std::string& Zone() const { return FZone; }
    // Another zone rebuilds the items and selects the first; the same zone
    // again does nothing.
    void SetZone(const std::string& vZone);

protected:
    void DoCreateRuntimeItems() override;

private:
    std::string FZone;
};

// ---------------------------------------------------------------- production

// The materials on the lines of one production order; none for order 0.
class TpactMatEdit : public TMaterialsEdit {
public:
    std::string ClassName() const override { return "TpactMatEdit"; }
    Int64 Dictate() const { return FDictate; }
    void SetDictate(Int64 vDictate) { FDictate = vDictate; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    Int64 FDictate = 0;
};
