#pragma once

// The trips grids' base and columns (unit trsGrids): a bus-type column, a
// bus column that offers the leaf buses of its bus type (every bus for 0),
// and a driver column. Grids that hold a bus column copy the active row's
// bus type into it when the row changes.

#include "modules/documents/vqrDBCtrls.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include <memory>
#include <string>

class TtrsDBGrid : public TvqrDBGrid {
public:
    std::string ClassName() const override { return "TtrsDBGrid"; }
};

class TtrsBusTypeCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TtrsBusTypeCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

class TtrsBusCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TtrsBusCol"; }
    Integer BusType() const { return FBusType; }
    void SetBusType(Integer Value) { FBusType = Value; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;

private:
    Integer FBusType = 0;
};

class TtrsDriverCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TtrsDriverCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};
