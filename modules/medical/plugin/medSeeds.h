#pragma once

// What the medical plug-in adds to the program, in one list: the medical
// agent the session makes after log-in (TGuimedAgent, the one registration
// of the medical agent), whose seeds are the menu "طبي" with its groups of
// cards, tables, reports, tools and bills: the cards, the element groups and
// trees of doctors, medical services and medicines, the clinics' call and
// the entries' welcome templates, the screens the medical kinds open (the
// reception, the services bills and payments, the examinations and
// prescriptions), the doctors' screens, the reports, and the medical kinds'
// screen; and the two template classes of the clinics' calls (151) and the
// entries' messages (155). Screens not built yet open a notice under their
// own name.

#include "modules/medical/medClasses.h"

#include <string>

class TSeedItems;

namespace medSeeds {

inline constexpr const char* MedicalMenu = "Medicals";
inline constexpr const char* CardsMenu = "medCards";
inline constexpr const char* TablesMenu = "medTables";
inline constexpr const char* ReportsMenu = "medReports";
inline constexpr const char* ToolsMenu = "medTools";
inline constexpr const char* BillsMenu = "medBills";
inline constexpr const char* KindsSeed = "medKinds";
inline constexpr const char* ReceptionSeed = "PatientEntries";

// Each seed added when vSeeds holds none of its name (the agent's seeds, run
// again when the client starts again in the same process), then the
// template classes, declared once per process.
void RegisterSeeds(TSeedItems* vSeeds);

} // namespace medSeeds

// The medical agent as the client's session makes it.
class TGuimedAgent : public TmedAgent {
public:
    using TmedAgent::TmedAgent;
    std::string ClassName() const override { return "TGuimedAgent"; }
    static void InitSeeds(TSeedItems* vSeeds);

protected:
    // At a new firm's first administrator's log-in, the first medical kinds.
    void DoOpen(TvqeSession* vSession) override;
};
