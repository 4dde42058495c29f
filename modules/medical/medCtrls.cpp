/*
 * Fills the rooms board from one query over the clinics view, joined to each clinic's doctor, and
 * adds a room for each fetched row. The session narrows the query to the user's departments and
 * supplies the transaction it runs on; with either missing the reload adds nothing.
 */
#include "modules/medical/medCtrls.h"

#include "core/session/vqeSessions.h"

#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <memory>

void TmedRooms::DoReload() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr) return;
    TSQLGather gather("viewClinics");
    // viewDoctors has ElmID and ElmName columns of its own; the CTE renames them, so that the
    // unqualified ElmName below means the clinic's.
    gather.RegisterWithStatement(TSQLName(std::string("DrCTE")),
                                 "select \"ElmID\" \"DrID\", \"ElmName\" \"DrName\" from \"viewDoctors\"", false);
    gather.RegisterField({"ClncID", "ElmName", "ElmCode", "ElmParent", "ElmIsBook", "ClncColor", "DrID", "DrName"});
    // Left joins keep a clinic that has no doctor on the board.
    gather.RegisterJoin("left join \"viewClinicDoctors\" on \"CcdrClinic\" = \"ClncID\"");
    gather.RegisterJoin("left join \"DrCTE\" on \"DrID\" = \"CcdrDoctor\"");
    session->FilterDepartments(gather, TSQLName(std::string("ElmDepartment")));
    gather.RegisterOrder(TSQLName(std::string("ClncIndex")));
    // Settles the order of clinics with the same ClncIndex.
    gather.RegisterOrder(TSQLName(std::string("ClncID")));
    std::unique_ptr<TkvcSQLCommand> command = session->Transaction()->CreateCommand(gather.MakeSelectSQL().str());
    while (command->Fetch()) {
        auto room = std::make_unique<TmedRoom>();
        room->ID = kvFields::ReadAsInteger(command->Field("ClncID"));
        room->Name = kvFields::ReadAsString(command->Field("ElmName"));
        room->Code = kvFields::ReadAsString(command->Field("ElmCode"));
        room->Parent = kvFields::ReadAsInteger(command->Field("ElmParent"));
        room->IsBook = kvFields::ReadAsBoolean(command->Field("ElmIsBook"));
        // The column's default 0 is a clinic whose colour was never chosen: the board's colours.
        const Integer color = kvFields::ReadAsInteger(command->Field("ClncColor"));
        room->Color = color == 0 ? clNone : color;
        room->DoctorID = kvFields::ReadAsInteger(command->Field("DrID"));
        room->Doctor = kvFields::ReadAsString(command->Field("DrName"));
        Add(std::move(room));
    }
}
