#pragma once

// The clinics on the rooms board (unit medCtrls): TmedRoomsControl shows
// the firm's clinic groups as the board's rows and their clinics as its
// cells, each with the doctor now attending it, read from the session's
// transaction for the clinics of the logged-in user's departments.

#include "modules/medical/dentures/medExCtrls.h"

#include <memory>
#include <string>

class TmedRoom : public TCustomRoom {
public:
    std::string ClassName() const override { return "TmedRoom"; }
};

// One cell per row of viewClinics with its present doctor (viewClinicDoctors),
// by ClncIndex and ClncID: a group (ElmIsBook) is a row of the board, a
// clinic a cell of its group's row; nothing outside a session.
class TmedRooms : public TCustomRooms {
protected:
    void DoReload() override;
};

class TmedRoomsControl : public TCustomRoomsControl {
public:
    std::string ClassName() const override { return "TmedRoomsControl"; }

protected:
    std::unique_ptr<TCustomRooms> DoCreateRooms() override { return std::make_unique<TmedRooms>(); }
};
