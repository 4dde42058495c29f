#pragma once

// The reception screen of a reception kind (TPatientEntriesForm, the screen
// the kinds "PatientEntry" open): the clinics as a board of rooms (groups as
// its rows, each clinic with the doctor attending it and the patient who
// came in last), below it the patients now in the selected clinic or group
// (all of them with none selected), and the side links. A right click on a
// clinic offers the doctors; the one chosen attends the clinic from then on.
// The screen reads again after every change and when a room is selected.
// Opened without a kind it shows the board with its usual room size; a
// number that names no reception kind is refused with a message and opens
// nothing. Main thread only; statements run on the session's transaction.

#include "modules/medical/medCtrls.h"
#include "modules/medical/medDBCtrls.h"
#include "modules/medical/medGrids.h"

#include "core/screens/vqeDialogControls.h"

#include "framework/controls/prmCtrls.h"

#include "platform/toolkit/tkMenus.h"
#include "platform/toolkit/tkSplitter.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TmedCustomChart;
class TmedPatientEntryMuniment;

// The board of the reception: a right click asks the screen for its menu.
class TReceptionRoomsControl : public TmedRoomsControl {
public:
    std::string ClassName() const override { return "TReceptionRoomsControl"; }
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    // The clinic under the right click (0 for a group or nothing), and the mouse on the screen.
    std::function<void(Integer vClinic, TPoint vScreen)> OnClinicMenu;
    void DblClick() override;
    std::function<void()> OnRoomDblClick;
};

class TPatientEntriesForm : public TmedForm {
    // Made by the factory, which builds their lists.
    std::unique_ptr<TReceptionRoomsControl> FClinics;
    std::unique_ptr<TvqeDblClickable<TmedPatientEntryGrid>> FGrid;

public:
    TPatientEntriesForm();
    ~TPatientEntriesForm() override;
    std::string ClassName() const override { return "TPatientEntriesForm"; }

    TReceptionRoomsControl& Clinics;
    TSplitter Splitter;
    TprmPanel GridPanel;
    TvqeDblClickable<TmedPatientEntryGrid>& PatientEntryGrid;

    Integer Muniment() const { return FMuniment; }
    TmedPatientEntryMuniment* MunItem() const { return FMunItem; }
    // The selected room (group or clinic); 0 for none.
    Integer SelectedRoom() const;
    // The selected room when it is a clinic, else 0; and its doctor.
    Integer SelectedClinic() const;
    Integer SelectedDoctor() const;
    // The board's rooms, the patients and the links again.
    void Reload();
    // The doctors' menu over clinic vClinic (none over a group or nothing):
    // "none", then every doctor; false when nothing was offered.
    bool BuildDoctorsMenu(Integer vClinic);
    // A new attendance of vDoctor (0: none) at the clinic of the last menu.
    void ChooseDoctor(Integer vDoctor);
    TPopupMenu& DoctorsMenu() { return FDoctorsMenu; }

    // The current row's entry and patient; 0 without a row.
    Int64 CurrentEntry() const;
    Integer CurrentPatient() const;
    // "دخول مريض": a patient not present chosen in the browse, else a new
    // patient of the text typed; then logged in.
    void LoginChosenPatient();
    // Refused with "medicals->msgAlreadyLoggedIn" when present; else the
    // log-in dialog at the selected clinic (0 for a group) and its doctor.
    void LoginPatient(Integer vPatient);
    // Settles the bills of a present patient first (stops when refused),
    // then the log-out dialog; reloads.
    void LogoutCurrent();
    void TransferCurrent();
    void PayCurrent();
    void AppointmentCurrent();
    void DescriptorsCurrent();
    // A new bill of vService on the current row's visit, in the bill card
    // (the kind's bill and receipt kinds, the visit's journal, patient,
    // doctor and clinic); reloads and answers true when one was saved.
    bool BillService(Integer vService);
    // The chart vChart of the current row's visit (patient, doctor, clinic, the kind's bill kinds).
    void ChartCurrent(TmedCustomChart& vChart);

    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

    void DoStartUp() override;

protected:
    void DoParamsChanged() override;
    void DoBuildLinks() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoReadCustomDefaults(bool vAll, TprmDefaultItems& vItems) override;
    void DoWriteCustomDefaults(bool vAll, TprmDefaultItems& vItems) override;
    // A finger on the active reader logs in the patient whose stored
    // template it matches; another finger does nothing.
    void DoFPCheck(TCustomFingerPrintDevice* vDevice, const std::string& vData, Integer vQuality) override;

private:
    // Each clinic's last patient in, as the room's patient.
    void FillPatients();

    Integer FMuniment = 0;
    TmedPatientEntryMuniment* FMunItem = nullptr;
    // Every doctor by name: id and name.
    std::vector<std::pair<Integer, std::string>> FDoctors;
    TPopupMenu FDoctorsMenu;
    Integer FMenuClinic = 0;
};
