#pragma once

// The bill review and track-and-trace review reports (part of the unit
// stcReports; include "modules/stock/reports/stcReportsReviews.h").
//
// TrepBilReviews lists bills as the bills report does, with each bill's
// attachment count (on its journal), its lines' tax and discount, its
// amounts before tax and one column per payment kind with what that kind
// paid on the bill (each payment at its rate). A payment kind costs a join
// only when a cell of the design shows it.
//
// TrepSFDABilReviews adds the outcome the track-and-trace syncer kept for the
// bill as its "BILL" bond: the notification id, whether a pack was refused,
// and the packs' answers, one JSON text a line. A bill without that bond, or
// with data that is no JSON object, shows empty cells and false.

#include "modules/stock/reports/stcReports.h"

#include <string>
#include <vector>

class TrepBilReviews : public TrepBills {
public:
    using TrepBills::TrepBills;
    std::string ClassName() const override { return "TrepBilReviews"; }

    // The payment kinds of the session, in its list's order; filled with the layouts.
    const std::vector<Integer>& Payments() const { return FPayments; }

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    // The bills report's fix-up, then WarehousesArr from Warehouse (its
    // sub-warehouses within the user's departments).
    void FixupParams() override;
    void DoMakeSQL(TvqaGather& vGather) override;

private:
    std::vector<Integer> FPayments;
};

// The track-and-trace state of the current row.
struct TrepSFDABilInfo {
    std::string NotificationID;
    bool ItemsError = false;
    // One JSON text per pack, separated by a carriage return.
    std::string ItemsMessage;
    void Clear() { *this = TrepSFDABilInfo(); }
};

class TrepSFDABilReviews : public TrepBilReviews {
public:
    using TrepBilReviews::TrepBilReviews;
    std::string ClassName() const override { return "TrepSFDABilReviews"; }

    const TrepSFDABilInfo& SFDA() const { return FSFDA; }
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoMakeSQL(TvqaGather& vGather) override;

private:
    TrepSFDABilInfo FSFDA;
};
