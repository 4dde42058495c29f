#pragma once

// The descriptor look-ups: descriptors (optionally of some classes),
// descriptor groups (optionally of one class), and the list items of one
// list descriptor, single or several.

#include "core/screens/vqeDBCtrls.h"

#include "framework/grids/prmTypedColumns.h"

#include <string>
#include <vector>

class TvqeDescriptorsEdit : public TvqeLookupEdit {
public:
    TvqeDescriptorsEdit();
    std::string ClassName() const override { return "TvqeDescriptorsEdit"; }
    // Appends classes: only descriptors of one of them are offered.
    void IncludeDscGuids(const std::vector<std::string>& vGuids);
    const std::vector<std::string>& DscGuids() const { return FDscGuids; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    std::vector<std::string> FDscGuids;
};

class TvqeDscGroupsEdit : public TvqeLookupEdit {
public:
    TvqeDscGroupsEdit();
    std::string ClassName() const override { return "TvqeDscGroupsEdit"; }
    std::string DcgGuid; // empty: the groups of every class

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TvqeDscListEdit : public TvqeLookupEdit {
public:
    TvqeDscListEdit();
    std::string ClassName() const override { return "TvqeDscListEdit"; }
    Integer Descriptor = 0; // 0: the items of every list descriptor

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TvqeDscListMultiEdit : public TvqeMultiEdit {
public:
    std::string ClassName() const override { return "TvqeDscListMultiEdit"; }
    Integer Descriptor = 0;

protected:
    TvqeSelectDataInfo DoGetSelectInfo() override;
};

namespace vqeDscEdits {

// The editors that descriptor types and filters name by class name
// ("TprmEdit", "TvqeDscListEdit" ...): the core registers its own, a module
// the element look-ups of its types. A taken name raises EInvalidOperation.
template <std::derived_from<TWinControl> T> void RegisterEditClass(const std::string& vClassName) {
    TClassRegistry<TWinControl>::Instance().template Register<T>(vClassName);
}
// The maker of that editor; empty for a name that is no registered control class.
TprmTypedEditClass FindEditClass(const std::string& vClassName);
// A list editor of the values of vDescriptor: a single one shows vText with
// the id vData, a multiple one the ids of the array text vData. Answers
// whether vEdit is one of them.
bool PresetListEdit(TWinControl* vEdit, Integer vDescriptor, const std::string& vText, const std::string& vData);

} // namespace vqeDscEdits
