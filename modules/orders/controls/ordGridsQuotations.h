#pragma once

// The quotations' order-line grid (unit ordGrids; include
// "modules/orders/controls/ordGrids.h" beside it): the order-line grid with a bonus
// quantity per line, written as a bonus line after its main line and folded
// back into the main line when read, so a stored bonus line (kind 100) is
// never a row of its own; and a reference lock: while the grid has a
// reference order, a line's material, unit, category, variety, size and
// quantity stay as they are; a menu "تطبيق سعر" that re-prices every line
// with a price kind the user holds; and the sale bill of a bill quotation,
// written from the grid's lines in one level of the grid's transaction
// under the order row's lock. The request grids derive from it.

#include "modules/orders/controls/ordGridsBase.h"

#include <memory>
#include <string>

class TordQuotationsGrid : public TordBaseGrid {
public:
    std::string ClassName() const override { return "TordQuotationsGrid"; }

    // The reference order; not 0 locks the lines' material and quantity.
    Int64 RefID() const { return FRefID; }
    void SetRefID(Int64 Value);
    // The rows with a bonus; 0 for a grid without bonus quantities.
    Integer BonusRowCount();
    // The grid's menu, then "-" and, when the grid re-prices, the sub-menu
    // "ApplyPrice": the cost and account prices for the users holding
    // "PriceCost" and "PriceAccount", then each price kind the user holds
    // (a supervisor all), each item re-pricing every line by its tag.
    void BuildGridMenu() override;
    // The sale bill of order vID made from the grid's rows (bonus lines
    // too) and the header vParams, with its voucher, in one level of the
    // grid's transaction: the order's row is locked first (a second session
    // waits there, then gets the bill this one wrote), the header account's
    // agenda contact becomes an account; the bill's id, 0 when the kind
    // makes no sale bill or vID is 0 (no lock then). Any failure rolls the
    // level back and goes on; the rows stay as they are.
    Int64 WriteSaleBill(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);

protected:
    // Whether the grid has bonus quantities ("BtmBonus"): true here.
    virtual bool DoUseBonus() { return true; }

    void DoInitColumns() override;
    void DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                       TkvcSQLCommand& vCommand) override;
    void DoGatherOrdSQL(TSQLGather& vGather, Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

private:
    Int64 FRefID = 0;
};
