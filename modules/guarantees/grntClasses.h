#pragma once

// The guarantees module: the guarantee purchase-bill kind and the module's
// agent.
//
// TgrntBillMuniment ("grntBill", group "Guarantee", browser "grntBills",
// print "repPrintGurarantee") is a purchase bill whose goods' serial numbers
// are recorded against it (option "MnoIsGrnt", which the kinds' view shows
// and the guarantees' screens and reports look for). The module keeps no
// guarantee period: everything further is the stock bills' machinery.
// grntClasses::RegisterGrntKinds registers the kind once; the library does
// it when it loads.
//
// TgrntAgent is the module's agent of the ERP session (priority 600). No
// unit of the library registers it: the guarantees' plug-in registers the
// one descendant the session makes. While it is open grntClasses::grntAgent()
// answers it.

#include "modules/stock/agent/stcClassesKinds.h"

#include "core/session/vqeSessions.h"

#include <string>

class TgrntBillMuniment : public TBuyBillMuniment {
public:
    std::string ClassName() const override { return "TgrntBillMuniment"; }
    static const TPropTable& PropTable();

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEnumOptions(TMunOptions& vOptions) override;
};

class TgrntAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    ~TgrntAgent() override;
    std::string ClassName() const override { return "TgrntAgent"; }
    static Integer Priority() { return 600; }
    static void InitSeeds(TSeedItems* vSeeds) { TvqeAgent::InitSeeds(vSeeds); }
    // The base's; this agent becomes grntClasses::grntAgent().
    void DoOpen(TvqeSession* vSession) override;
    // The base's; grntClasses::grntAgent() answers nullptr.
    void DoClose(TvqeSession* vSession) override;
};

namespace grntClasses {
// The option of the guarantee kinds.
inline constexpr const char* sIsGrntOption = "MnoIsGrnt";
// The agent of the open session; nullptr while none is open.
TgrntAgent* grntAgent();
// The guarantee kind, once.
void RegisterGrntKinds();
} // namespace grntClasses
