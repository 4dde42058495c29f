#pragma once

// The administration package's data-aware controls.

#include "core/screens/vqeDBCtrls.h"

#include <string>

// The audit providers to choose from: first an empty item (all providers),
// then one item per registered provider class in registration order, its
// caption the class's title and its name the class name. The selected name
// is the audit report's parameter "Provider".
class TvqeAdtProvidersBox : public TvqeDBComboBox {
public:
    std::string ClassName() const override { return "TvqeAdtProvidersBox"; }

protected:
    void DoCreateRuntimeItems() override;
};
