#pragma once

// The orders' section of a material's information panel (part of the unit
// ordClasses; include "modules/orders/records/ordClasses.h").
//
// TOrdInfoProvider ("Orders") shows a material as the stock's provider does,
// then what is on order: open purchases (requested less delivered and
// repealed), open sales (requested and taken back less delivered and
// repealed), the balance less the open sales, and the balance with both. A
// material on no order line adds no section. The orders plug-in makes one
// when it loads.

#include "modules/stock/agent/stcClasses.h"

class TOrdInfoProvider : public TMatInfoProvider {
public:
    std::string ClassName() const override { return "TOrdInfoProvider"; }

protected:
    std::string DoGetName() const override { return "Orders"; }
    void DoFillMatInfo(Integer vID, TManagedParams& vParams, Currency vBalance, TInfoItems& vItems) override;
};
