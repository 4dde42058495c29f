#pragma once

// The services module's look-ups, direction box, kind selectors and report
// filters (units srvCtrls and srvDBCtrls).
//
// - TServicesEdit: services of one service class (0 unless set; -1 every
//   class).
// - TSrvTypeBox: the service's direction, income (1) or expense (-1), with
//   "not set" (0) first when ShowNone.
// - TsrvPayBillsMunimentsEdit: the service-payment kinds only.
// - TServicesMunListBox: the kinds whose options mark them service kinds.
// - The report filters the services reports offer, registered when the
//   library loads: the service-bill descriptors (55), the bill's document
//   (50) and note (51) texts.

#include "modules/accounting/controls/vqaCtrls.h"

#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"

#include "core/model/vqeFilters.h"
#include "core/screens/vqeDBCtrls.h"

#include "framework/sql/prmSQLUserFilters.h"

#include <memory>
#include <string>
#include <vector>

// ---- srvCtrls: the bases of the services screens -----------------------------------------------

class TsrvGrid : public TvqaGrid {
public:
    std::string ClassName() const override { return "TsrvGrid"; }
};

class TsrvForm : public TvqrForm {
public:
    std::string ClassName() const override { return "TsrvForm"; }
    std::string SupportLangSource() override { return "Services"; }
};

class TsrvReportForm : public TvqrReportForm {
public:
    std::string ClassName() const override { return "TsrvReportForm"; }
};

// ---- srvDBCtrls --------------------------------------------------------------------------------

class TServicesEdit : public TvqeElementsEdit {
public:
    TServicesEdit();
    std::string ClassName() const override { return "TServicesEdit"; }

    Integer SrvClass() const { return FSrvClass; }
    void SetSrvClass(Integer Value) { FSrvClass = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    Integer FSrvClass = 0;
};

class TSrvTypeBox : public TvqeDBComboBox {
public:
    std::string ClassName() const override { return "TSrvTypeBox"; }

    bool ForceType() const { return FForceType; }
    void SetForceType(bool Value);
    bool ShowNone() const { return FShowNone; }
    void SetShowNone(bool Value);

protected:
    void DoCreateRuntimeItems() override;

private:
    bool FForceType = false;
    bool FShowNone = false;
};

class TsrvPayBillsMunimentsEdit : public TvqeMunimentsEdit {
public:
    std::string ClassName() const override { return "TsrvPayBillsMunimentsEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TServicesMunListBox : public TMunimentsListBox {
public:
    std::string ClassName() const override { return "TServicesMunListBox"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

namespace srvDBCtrls {

inline constexpr Integer SbilDocFilterID = 50;
inline constexpr Integer SbilNoteFilterID = 51;
inline constexpr Integer SbilDscFilterID = 55;

} // namespace srvDBCtrls

// The descriptor values of service bills.
class TsrvSbilDscFilter : public TvqeCustomDscFilter {
public:
    std::string ClassName() const override { return "TsrvSbilDscFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
    std::unique_ptr<TvqeCustomDscFilter> NewItem() const override;
};

class TsrvSbilDocFilter : public TSQLCustomTextFilter {
public:
    std::string ClassName() const override { return "TsrvSbilDocFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};

class TsrvSbilNoteFilter : public TSQLCustomTextFilter {
public:
    std::string ClassName() const override { return "TsrvSbilNoteFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};
