#pragma once

// The descriptor look-ups: descriptors (optionally of some classes),
// descriptor groups (optionally of one class), and the list items of one
// list descriptor, single or several.

#include "core/screens/vqeDBCtrls.h"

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
