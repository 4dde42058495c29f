#pragma once

// A patient's visit (unit medClasses): the entries of the log-in, the
// transfer and the log-out (PntEntry), the treatments of the visit, its
// prescription headers and its medical examinations. Each writer sends one
// parameterised statement (a log-in may add its check-up bill) and returns
// the new row's id.
//
// None starts or commits a transaction: the calling screen holds the
// session's main transaction around them, so an entry and its check-up bill,
// voucher and payment are kept or rolled back together. Database errors
// propagate. Doctor, clinic, entry and treatment references are written as
// foreign keys (0 is null), the patient and the kind as plain integers.

#include "modules/medical/medClasses.h"

#include "platform/rtl/rtlDateTime.h"

#include <string>

// What a log-in wrote: the entry, its check-up bill and that bill's payment (0: none).
struct TmedLoginWritten {
    Int64 Entry = 0;
    Int64 Bill = 0;
    Int64 Payment = 0;
};

namespace medClasses {

// A log-in entry (action 1) on the day of vDate; with a check-up service and
// an entry kind that names a service-bill kind, the check-up bill of the
// patient, paid through the kind's receipt kind; all of it in the caller's
// transaction, which commits or rolls back the entry, the bill, its voucher
// and the payment together.
TmedLoginWritten PntLogin(TmedAgent& vAgent, Integer vKind, Integer vPatient, Integer vDoctor, Integer vClinic,
                          Int64 vTreatment, TDateTime vDate, const std::string& vDoc, const std::string& vNote,
                          Integer vCheckupService);
// A log-out entry (action -1); written whether or not the patient is logged in.
Int64 PntLogout(TmedAgent& vAgent, Integer vKind, Integer vPatient, Integer vDoctor, Integer vClinic,
                TDateTime vDate, const std::string& vDoc, const std::string& vNote);
// A transfer entry (action 2) to the new doctor and clinic.
Int64 PntTransfer(TmedAgent& vAgent, Integer vKind, Integer vPatient, Integer vDoctor, Integer vClinic,
                  TDateTime vDate, const std::string& vDoc, const std::string& vNote);
// Whether the patient is present (a PntInfo row); false for 0.
bool PntIsLogged(TmedAgent& vAgent, Integer vPatient);

// A new open treatment dated on the day of vDate; its id.
Int64 PntOpenTreatment(TmedAgent& vAgent, Int64 vEntry, Integer vPatient, Integer vDoctor, Integer vClinic,
                       const std::string& vName, TDateTime vDate, const std::string& vDoc, const std::string& vNote);
// Renames and redates treatment vID (its closing columns untouched); vID.
Int64 PntEditTreatment(TmedAgent& vAgent, Int64 vID, const std::string& vName, TDateTime vDate,
                       const std::string& vDoc, const std::string& vNote);
// Closes treatment vID at vDate with its time of day; the id updated, 0 for no row.
Int64 PntCloseTreatment(TmedAgent& vAgent, Int64 vID, Int64 vCloseEntry, TDateTime vDate, const std::string& vNote);

// A prescription header of kind vKind (its lines are the screen's); its id.
Int64 PntPrescriptio(TmedAgent& vAgent, Integer vKind, Int64 vEntry, Integer vPatient, Integer vDoctor,
                     Integer vClinic, TDateTime vDate, const std::string& vDoc, const std::string& vNote);
// A medical examination of the visit; its id.
Int64 NewMedPreview(TmedAgent& vAgent, Int64 vEntry, Integer vPatient, Integer vDoctor, Integer vClinic,
                    TDateTime vDate, const std::string& vName, const std::string& vText);
// Rewrites examination vID's name and text; vID.
Int64 UpdateMedPreview(TmedAgent& vAgent, Int64 vID, const std::string& vName, const std::string& vText);

} // namespace medClasses
