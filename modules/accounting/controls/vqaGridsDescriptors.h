#pragma once

// The descriptor-value grids of payments and currency exchanges, and the
// table that gives book accounts their descriptor group (part of the unit
// vqaGrids).
//
// - TpayDescriptorsGrid / TcexgDescriptorsGrid: the descriptor values of one
//   payment ("Payments") or one currency exchange ("CurExchanges"), read and
//   written through the core's descriptor-values grid.
// - TvqaAccDscGroupsGrid: rows of (book account, descriptor group), kept in
//   the Registry under section "ElmDscGroups", data 0, one row per account
//   named by the account id in decimal, valued by the group id. The stock
//   module keeps its material groups' entries in the same section: WriteData
//   replaces the entries of book accounts only, in one transaction, so a
//   failure keeps the assignments stored before.
//
// Main thread only; every statement runs on the session's transaction.

#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "core/screens/vqeDscControls.h"

#include <string>
#include <vector>

class TvqeSession;

namespace vqaGridsDescriptors {

inline constexpr const char* ElmDscGroupsSection = "ElmDscGroups";
inline constexpr const char* PaymentsGuid = "Payments";
inline constexpr const char* CurExchangesGuid = "CurExchanges";

} // namespace vqaGridsDescriptors

class TpayDescriptorsGrid : public TvqeDscDataGrid {
public:
    std::string ClassName() const override { return "TpayDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
    std::string DoGetDscdGuid() const override { return vqaGridsDescriptors::PaymentsGuid; }
};

class TcexgDescriptorsGrid : public TvqeDscDataGrid {
public:
    std::string ClassName() const override { return "TcexgDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
    std::string DoGetDscdGuid() const override { return vqaGridsDescriptors::CurExchangesGuid; }
};

class TvqaAccDscGroupsGrid : public TvqaGrid {
public:
    TvqaAccDscGroupsGrid();
    std::string ClassName() const override { return "TvqaAccDscGroupsGrid"; }

    // The rows again from the Registry: one per entry whose name is a book
    // account, in the entries' order, with the account's code and name and
    // the group's name. Entries of other ids are left out.
    void ReadData();
    // The entries of book accounts deleted, then one per row holding both an
    // account and a group, in row order; all in one transaction of the
    // session (a failure rolls it back and raises).
    void WriteData();

    // The session the grid reads and writes; the current one when not set.
    TvqeSession* Session() const;
    void SetSession(TvqeSession* Value) { FSession = Value; }

    TvqaAccountCol* AccountCol = nullptr;
    TvqeDscGroupsCol* DscGroupCol = nullptr;

protected:
    void CreateColumns() override;

private:
    TvqeSession* FSession = nullptr;
};
