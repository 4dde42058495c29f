#pragma once

// The property page of the archives document kinds (GUID "Archives"): the
// kind's default document type and descriptor group, the user's level on new
// documents, a type required, and the tree's single mode.
//
// Main thread only.

#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsToggles.h"

#include <string>

class TArchivesMunPropsForm : public TMunForm<TArchivesMuniment> {
public:
    TArchivesMunPropsForm();
    ~TArchivesMunPropsForm() override;
    std::string ClassName() const override { return "TArchivesMunPropsForm"; }

    void ReadData() override;
    void WriteData() override;

    TvqrDocTypesEdit DocTypeEdit;
    TvqrDscGroupsEdit DscGroupsEdit;
    TprmCheckBox UserLevelChk;
    TprmCheckBox TreeSingleModeChk;
    TprmCheckBox UseDocTypeChk;
};

namespace ArchivesMunProps {
// The page as the kinds of GUID "Archives" show it.
void Register();
} // namespace ArchivesMunProps
