// The employee cache of the salaries reports (unit salClasses).

#include "modules/salaries/salClassesBuffers.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <string>
#include <vector>

namespace {

// The array text of the parameter as whole numbers; none for an empty or missing one.
bool EbfArray(const std::shared_ptr<IMiscParams>& vParams, const char* vName, std::vector<Int64>& vIDs) {
    const IParamItem* item = vParams != nullptr ? vParams->ItemOfName(vName) : nullptr;
    const std::string text = item != nullptr ? item->GetAsString() : std::string();
    if (text.empty()) return false;
    vIDs = salClasses::ParseIDArray(text);
    return true;
}

} // namespace

void TEmpBuffer::DoLoadInfo(const TkvcSQLCommand& vCommand) {
    TAccBuffer::DoLoadInfo(vCommand);
    EmpInfo.ID = kvFields::ReadAsInteger(vCommand.Field("ElmID"));
    EmpInfo.Name = kvFields::ReadAsString(vCommand.Field("ElmName"));
    EmpInfo.Contract = kvFields::ReadAsInt64(vCommand.Field("EmpcID"));
    EmpInfo.Salary = kvFields::ReadAsCurrency(vCommand.Field("EmpcSalary"));
    EmpInfo.HireDate = rtl::DateOf(kvFields::ReadAsDateTime(vCommand.Field("EmpcDate")));
    EmpInfo.CalcWay = kvFields::ReadAsInteger(vCommand.Field("EmpcCalcWay"));
    EmpInfo.Branch = kvFields::ReadAsInteger(vCommand.Field("EmpcBranch"));
    EmpInfo.ReleaseDate = kvFields::ReadAsDateTime(vCommand.Field("EmpcReleaseDate"));
    EmpInfo.IsReleased = kvFields::ReadAsBoolean(vCommand.Field("EmpcIsReleased"));
    EmpInfo.Days = kvFields::ReadAsInteger(vCommand.Field("CcwDays"));
    EmpInfo.Hours = kvFields::ReadAsInteger(vCommand.Field("CcwHours"));
    EmpInfo.Shift = kvFields::ReadAsInteger(vCommand.Field("EshtmShift"));
    EmpInfo.LastAttend = kvFields::ReadAsDateTime(vCommand.Field("AtctmDate"));
}

void TEmpBuffer::DoClear() {
    TAccBuffer::DoClear();
    EmpInfo.Clear();
}

void TEmpBuffers::DoGetDscGUIDs(std::vector<std::string>& vGuids) {
    TAccBuffers::DoGetDscGUIDs(vGuids);
    vGuids.emplace_back("Employees");
}

void TEmpBuffers::DoGatherSQL(TSQLGather& vGather) {
    TAccBuffers::DoGatherSQL(vGather);
    vGather.TableName = TSQLName("viewEmployees");
    vGather.RegisterField({TSQLName("EmpcID"), TSQLName("EmpcSalary"), TSQLName("EmpcDate"), TSQLName("EmpcCalcWay"),
                           TSQLName("EmpcBranch"), TSQLName("EmpcReleaseDate"), TSQLName("EmpcIsReleased"),
                           TSQLName("CcwDays"), TSQLName("CcwHours"), TSQLName("EshtmShift"),
                           TSQLName("AtctmDate")});
    // The arrays enter the statement as whole numbers only.
    for (const char* name : {"EmployeesArr", "DscEmpFilter"}) {
        std::vector<Int64> ids;
        if (!EbfArray(Params(), name, ids)) continue;
        // "{}": the report's filters matched nobody.
        if (ids.empty())
            vGather.FilterCustom(TSQLText("false"));
        else
            vGather.FilterAny(TSQLName("EmpID"), ids);
    }
}

namespace {

template <class T> T EbfOf(const TEmpBuffer* vBuffer, T TEmpInfo::*vField) {
    return vBuffer != nullptr ? vBuffer->EmpInfo.*vField : T();
}

} // namespace

Currency TEmpBuffers::Salary() const {
    return EbfOf(Current(), &TEmpInfo::Salary);
}
TDateTime TEmpBuffers::HireDate() const {
    return EbfOf(Current(), &TEmpInfo::HireDate);
}
Integer TEmpBuffers::CalcWay() const {
    return EbfOf(Current(), &TEmpInfo::CalcWay);
}
Integer TEmpBuffers::Branch() const {
    return EbfOf(Current(), &TEmpInfo::Branch);
}
Integer TEmpBuffers::Shift() const {
    return EbfOf(Current(), &TEmpInfo::Shift);
}
Integer TEmpBuffers::Days() const {
    return EbfOf(Current(), &TEmpInfo::Days);
}
Integer TEmpBuffers::Hours() const {
    return EbfOf(Current(), &TEmpInfo::Hours);
}
TDateTime TEmpBuffers::LastAttend() const {
    return EbfOf(Current(), &TEmpInfo::LastAttend);
}
TDateTime TEmpBuffers::ReleaseDate() const {
    return EbfOf(Current(), &TEmpInfo::ReleaseDate);
}
bool TEmpBuffers::IsReleased() const {
    return EbfOf(Current(), &TEmpInfo::IsReleased);
}

std::string TEmpBuffers::DscContractValue(Integer vDescriptor) {
    const TEmpBuffer* current = Current();
    if (current == nullptr) return {};
    if (!FContractValuesRead && Transaction() != nullptr) {
        FContractValuesRead = true;
        std::string contracts = "{";
        for (const auto& buffer : *this) {
            const Int64 contract = static_cast<const TEmpBuffer*>(buffer.get())->EmpInfo.Contract;
            if (contract == 0) continue;
            if (contracts.size() > 1) contracts += ',';
            contracts += std::to_string(contract);
        }
        contracts += '}';
        // Contract ids are 64-bit: read by their own statement, bound.
        std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(
            "select \"DscdID\", \"DscdDescriptor\", \"DscdText\" from \"viewDscData\" where \"DscdGuid\" = "
            "'EmpContracts' and \"DscdVersion\" = 0 and \"DscdID\" = any(cast(?IDs as bigint[])) order by "
            "\"DscdID\", \"DscdDescriptor\", \"DscdNumber\"");
        kvFields::WriteAsString(command->Param("IDs"), contracts);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            std::string& value = FContractValues[kvFields::ReadAsInt64(command->Fields()->Items(0))]
                                                [kvFields::ReadAsInteger(command->Fields()->Items(1))];
            const std::string text = kvFields::ReadAsString(command->Fields()->Items(2));
            if (!value.empty() && !text.empty()) value += ", ";
            value += text;
        }
    }
    const auto contract = FContractValues.find(current->EmpInfo.Contract);
    if (contract == FContractValues.end()) return {};
    const auto value = contract->second.find(vDescriptor);
    return value != contract->second.end() ? value->second : std::string();
}
