#pragma once

// The memberships card ("العضويات"): a membership's name, code, order and
// points, and the two rates of points earned and spent per one unit of
// local currency, neither of which may be 0. Main thread only; every
// statement runs on the session's transaction.

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string>
#include <string_view>

namespace MembershipsCard {
inline constexpr std::string_view Caption = "العضويات";
// The refusal of a rate of points left at 0.
inline constexpr std::string_view MsgNoValue = "القيمة غير محددة";
} // namespace MembershipsCard

class TMembershipsCardForm : public TvqrDBForm {
public:
    TMembershipsCardForm();
    ~TMembershipsCardForm() override;
    std::string ClassName() const override { return "TMembershipsCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit AccCodeEdit;
    TvqeDBNumberEdit IndexEdit;
    TvqeDBNumberEdit PointsEdit;
    TvqeDBNumberEdit PntCreditEdit;
    TvqeDBNumberEdit PntDebitEdit;
    TLabel PointsLabel;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
    void DoBuildLinks(TprmDBState State) override;
};
