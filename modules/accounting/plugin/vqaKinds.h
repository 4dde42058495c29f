#pragma once

// The kinds screen of the accounting kinds (group "Accounting": the vouchers,
// payments, exchanges and installments), opened from the accounting menu's
// tools by administrators.

#include "core/screens/vqeManageMuniments.h"

#include <string>
#include <vector>

namespace vqaKinds {
inline constexpr const char* SeedName = "AccKinds";
inline constexpr const char* Caption = "انواع المستندات المحاسبية";
} // namespace vqaKinds

class TvqaKindsForm : public TvqeKindsForm {
public:
    std::string ClassName() const override { return "TvqaKindsForm"; }

protected:
    std::vector<std::string> DoGetGroups() const override { return {"Accounting"}; }
};
