#pragma once

// The store's report entries on the menu: the production cycles and
// activities and the production dictates' follow-up under "ctaReports", the
// coupons under the store's "WebReports",
// each running its report with the design shipped beside the program while
// the firm has stored none, and the parameters' forms of the store's
// reports (the dictates' follow-up takes the orders' filters).

class TSeedItems;

namespace stfPlugReports {
// The report seeds (each once), and the report forms registered.
void RegisterSeeds(TSeedItems* vSeeds);
// The forms under their reports' names (once): the cycles' and activities',
// the mobile customers', the coupons' and the dictates' follow-up's.
void RegisterReportForms();
} // namespace stfPlugReports
