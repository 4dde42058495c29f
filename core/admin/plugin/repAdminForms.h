#pragma once

// The parameters forms of the administration reports.

#include "core/admin/repAppLogs.h"

#include "framework/controls/prmCtrlsCombo.h"

#include <memory>
#include <string>

// "الوثائق": the user and the period ("repUsers", "repIdleItems",
// "repUserIdleItems", "repDBViewReports").
class TrepUsersForm : public TvqdbaPeriodForm {
public:
    TrepUsersForm();
    ~TrepUsersForm() override;
    std::string ClassName() const override { return "TrepUsersForm"; }
};

// "الفعاليات": the user, the period, the references, a text and the kind of record.
class TrepActivitiesForm : public TvqdbaPeriodForm {
public:
    TrepActivitiesForm();
    ~TrepActivitiesForm() override;
    std::string ClassName() const override { return "TrepActivitiesForm"; }

    TprmEdit RefIDEdit;
    TprmEdit FilterEdit;
    // All kinds (no name), "Muniments" or "Elements".
    TprmComboBox GuidIDBox;

protected:
    // The base, then "IDs", "Filter" and "GuidID".
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// "روابط": the bond's name and id.
class TrepBondsForm : public TvqdbaReportForm {
public:
    TrepBondsForm();
    ~TrepBondsForm() override;
    std::string ClassName() const override { return "TrepBondsForm"; }

    TprmEdit NameEdit;
    TprmEdit IDEdit;

protected:
    // The base, then "Name" and "ID".
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// "العناصر": a part of the element's name and its department.
class TrepElementsForm : public TvqdbaReportForm {
public:
    TrepElementsForm();
    ~TrepElementsForm() override;
    std::string ClassName() const override { return "TrepElementsForm"; }

    TprmEdit NameEdit;
    TvqeDepartmentsEdit DepartmentsEdit;

protected:
    // The base, then "Name" and "Department".
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// "الوثائق": a user, or a category with its members.
class TrepUsersTreeForm : public TvqdbaReportForm {
public:
    TrepUsersTreeForm();
    ~TrepUsersTreeForm() override;
    std::string ClassName() const override { return "TrepUsersTreeForm"; }

    TvqeUsersEdit UsersEdit;

protected:
    // The base, then "User".
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// "الوثائق": the user, the period and a part of the message.
class TrepChatsForm : public TvqdbaPeriodForm {
public:
    TrepChatsForm();
    ~TrepChatsForm() override;
    std::string ClassName() const override { return "TrepChatsForm"; }

    TprmEdit MsgEdit;

protected:
    // The base, then "MsgContain".
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

namespace repAdminForms {
// Registers each form under its reports' names.
void RegisterForms();
} // namespace repAdminForms
