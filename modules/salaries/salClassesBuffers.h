#pragma once

// The employee cache of the salaries reports (part of the unit salClasses).
//
// TEmpBuffers is the accounts cache over "viewEmployees": each cached
// employee (TEmpBuffer) carries his facts (TEmpInfo: newest contract, salary,
// hire date, way, branch, days, hours, shift, last punch, release). The
// report's parameters "EmployeesArr" and "DscEmpFilter" (array texts such
// as "{3,8,12}", "{}" loading nobody) limit it; a text that is not a list of
// whole numbers raises before any statement. The current employee's facts
// are read through the accessors (empty values without one), his contract's
// descriptor values through DscContractValue. Main thread only; reads on the
// report's transaction.

#include "modules/salaries/salClasses.h"

#include "modules/accounting/agent/vqaClassesBuffers.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TEmpBuffer : public TAccBuffer {
public:
    std::string ClassName() const override { return "TEmpBuffer"; }

    TEmpInfo EmpInfo;

protected:
    void DoLoadInfo(const TkvcSQLCommand& vCommand) override;
    void DoClear() override;
};

class TEmpBuffers : public TAccBuffers {
public:
    using TAccBuffers::TAccBuffers;
    std::string ClassName() const override { return "TEmpBuffers"; }

    TEmpBuffer* Current() const { return static_cast<TEmpBuffer*>(TAccBuffers::Current()); }
    TEmpBuffer* Find(Integer vID) const { return static_cast<TEmpBuffer*>(TAccBuffers::Find(vID)); }

    // The current employee's facts; 0, false or an empty date without one.
    Currency Salary() const;
    TDateTime HireDate() const;
    Integer CalcWay() const;
    Integer Branch() const;
    Integer Shift() const;
    Integer Days() const;
    Integer Hours() const;
    TDateTime LastAttend() const;
    TDateTime ReleaseDate() const;
    bool IsReleased() const;
    // The text of the descriptor's value for the current employee's
    // contract; "" without a current employee or a value. The cached
    // contracts' values are read by one statement the first time.
    std::string DscContractValue(Integer vDescriptor);

protected:
    void DoGetDscGUIDs(std::vector<std::string>& vGuids) override;
    void DoGatherSQL(TSQLGather& vGather) override;
    std::unique_ptr<TAccBuffer> CreateAccBuffer() const override { return std::make_unique<TEmpBuffer>(); }

private:
    bool FContractValuesRead = false;
    // By contract id, then descriptor id.
    std::map<Int64, std::map<Integer, std::string>> FContractValues;
};
