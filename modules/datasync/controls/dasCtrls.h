#pragma once

// The data-sync screens' plain grids (unit dasCtrls): the POS users of an
// employee group, whose options open in the POS user options dialog and are
// stored at once, and the points' settings per account, read when the
// settings screen opens and written whole when it closes.

#include "modules/documents/vqrCtrls.h"

#include <string>

class TdasGrid : public TvqrGrid {
public:
    std::string ClassName() const override { return "TdasGrid"; }
};

// Every account of employee group Group with its POS options: password
// (shown masked, never copied), administrator, moderator and the number of
// its fingerprints; a row's tag is the account. Read only: a user's options
// change through EditCurrent (a double click too), which stores them at once.
class TvqposUsersGrid : public TdasGrid {
public:
    TvqposUsersGrid();
    std::string ClassName() const override { return "TvqposUsersGrid"; }

    Integer Group() const { return FGroup; }
    // Another group is stored and read; the same one does nothing.
    void SetGroup(Integer Value);

    TprmCustomColumn* AccountCol = nullptr;
    TprmCustomColumn* PasswordCol = nullptr;
    TprmCustomColumn* IsAdminCol = nullptr;
    TprmCustomColumn* IsModeratorCol = nullptr;
    TprmCustomColumn* EmfCountCol = nullptr;

    // The group's accounts again; database errors propagate.
    void ReadData();
    // The active row's password, administrator and moderator from the
    // options text vOptions.
    void UpdateActiveRow(const std::string& vOptions);
    // Opens the options dialog on the current row's user; with OK stores the
    // edited options and shows them. Nothing without a row.
    void EditCurrent();
    void DblClick() override;

protected:
    void CreateColumns() override;

private:
    Integer FGroup = 0;
};

// The points' settings per account (VqposAccInfo): discount and limit shown,
// price rate and rounding kept hidden; a row's tag is the account.
class TvqposAccInfoGrid : public TdasGrid {
public:
    TvqposAccInfoGrid();
    std::string ClassName() const override { return "TvqposAccInfoGrid"; }

    TprmCustomColumn* AccountCol = nullptr;
    TprmCustomColumn* DiscountCol = nullptr;
    TprmCustomColumn* LimitCol = nullptr;
    TprmCustomColumn* PriceRateCol = nullptr;
    TprmCustomColumn* PriceRoundCol = nullptr;

    // Every stored row in its number's order.
    void ReadData();
    // Replaces the stored rows by the grid's in one transaction: a row's
    // number is its index in the grid; of two rows of one account the later
    // is kept. A failure rolls back and leaves the stored rows as they were.
    void WriteData();

protected:
    void CreateColumns() override;
};
