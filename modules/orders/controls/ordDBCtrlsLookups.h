#pragma once

// The small controls the order screens and reports share (unit ordDBCtrls):
// the order look-up edits (which orders they offer by TOrdLeach and the
// direction, limited to the user's departments), the list of the order
// kinds, the reminder-message template look-up, the bases of the module's
// forms (their texts in the "Orders" section of the language store), and
// the report seed whose reports offer the orders' filter panel.

#include "modules/agenda/agnDBCtrls.h"
#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/model/vqeReports.h"
#include "core/screens/vqeDBCtrls.h"

#include <array>
#include <memory>
#include <string>

// Which orders an order look-up offers.
enum TOrdLeach : uint8_t { olAll, olDictates, olProdDictates, olQuotations, olTrans, olOrders };

namespace ordDBCtrls {
// The kind guid the orders of vLeach and vDirection must have; "" for any.
std::string OrdLeachGuid(TOrdLeach vLeach, Integer vDirection);
// The filter ids of the orders' report panel, in the panel's order.
inline constexpr std::array<Integer, 31> OrdersReportFilterIDs{40, 10, 11, 12, 13, 14, 15, 16, 1,  2,  3,
                                                               90, 91, 92, 93, 97, 98, 30, 31, 32, 33, 39,
                                                               60, 61, 62, 63, 95, 96, 80, 81, 82};
} // namespace ordDBCtrls

// The orders of "viewOrdLookups" (code the journal number, name the order's
// name) of the user's departments, of the kind OrdLeach and Direction name.
class TCustomOrdersEdit : public TvqeLookupEdit {
public:
    TCustomOrdersEdit();
    std::string ClassName() const override { return "TCustomOrdersEdit"; }
    TOrdLeach OrdLeach() const { return FOrdLeach; }
    void SetOrdLeach(TOrdLeach Value) { FOrdLeach = Value; }
    Integer Direction() const { return FDirection; }
    void SetDirection(Integer Value) { FDirection = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    TOrdLeach FOrdLeach = olAll;
    Integer FDirection = 0;
};

class TOrdersEdit : public TCustomOrdersEdit {
public:
    std::string ClassName() const override { return "TOrdersEdit"; }
};

class TordDictatesEdit : public TCustomOrdersEdit {
public:
    TordDictatesEdit() { SetOrdLeach(olDictates); }
    std::string ClassName() const override { return "TordDictatesEdit"; }
};

class TordQuotationsEdit : public TCustomOrdersEdit {
public:
    TordQuotationsEdit() { SetOrdLeach(olQuotations); }
    std::string ClassName() const override { return "TordQuotationsEdit"; }
};

// The order kinds only (those whose class sets "MnoIsOrder"; the order
// payment kind is none).
class TOrdersMunListBox : public TMunimentsListBox {
public:
    std::string ClassName() const override { return "TOrdersMunListBox"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The message templates of class 41, the orders' reminders.
class TordRemindTEXTTemplatesEdit : public TagnHTMLTemplatesEdit {
public:
    std::string ClassName() const override { return "TordRemindTEXTTemplatesEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// ---- the bases of the module's forms

class TordDBForm : public TvqrDBForm {
public:
    std::string ClassName() const override { return "TordDBForm"; }

protected:
    std::string SupportLangSource() override { return "Orders"; }
};

class TordForm : public TvqrForm {
public:
    std::string ClassName() const override { return "TordForm"; }

protected:
    std::string SupportLangSource() override { return "Orders"; }
};

class TordReportForm : public TstcReportForm {
public:
    std::string ClassName() const override { return "TordReportForm"; }
};

// The seed of the order reports: the base's filters, then
// ordDBCtrls::OrdersReportFilterIDs.
class TordFiltersReportSeed : public TvqeReportSeed {
public:
    using TvqeReportSeed::TvqeReportSeed;
    std::string ClassName() const override { return "TordFiltersReportSeed"; }

protected:
    void DoEnumFilterIDs(TprmIntegerList& vList) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TordFiltersReportSeed>(Name()); }
};
