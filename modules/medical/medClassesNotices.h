#pragma once

// A visit and the world outside (unit medClasses): the clinic's queue called
// and the called patient announced on the queue-calling display, the queue
// ticket, the medical bills and the prescriptions printed through the
// session's report seeds, and the patient's SMS notices of a log-in or a
// log-out. Queues, calls, templates and the SMS queue are the agenda's: these
// go through its agent and do nothing without it.
//
// Each does nothing, and says nothing, when a setting it needs is missing (a
// clinic without queue or template, a kind without ticket terminal, a kind of
// another class, a report seed not registered, a patient without a phone).
// The statements are bound and run on the session's main transaction, inside
// whatever level the caller holds; database errors propagate.

#include "modules/medical/medClasses.h"

#include <string>

namespace medClasses {

// Advances the clinic's queue; when somebody was waiting, announces him.
// The announcement's CldID, 0 when nothing was announced.
Int64 QueNext(TmedAgent& vAgent, const TClinicsRec& vClinic);
// Announces again the patient of the clinic's current call: the clinic's
// HTML template with "%Doctor%", "%Clinic%", "%Patient%" and "%Number%" in
// their places (each value HTML-escaped), sent as a call of kind "Medical"
// named after the clinic. Its CldID, 0 when nothing was announced.
Int64 ClncCall(TmedAgent& vAgent, const TClinicsRec& vClinic);

// The entry's queue ticket ("repQueue"), when its kind has a ticket terminal
// and the entry a ticket. True when a seed ran.
bool PrintQueNumber(TmedAgent& vAgent, Int64 vEntry);
// One medical service bill through its kind's report; with vOnlyIfAuto only
// for a kind that prints automatically. True when a seed ran.
bool PrintMedBill(TmedAgent& vAgent, Int64 vBill, Integer vKind, bool vOnlyIfAuto);
// The entry's service bills: "repDoctorServices" for a user with a default
// doctor, else "repmedServices". True when a seed ran.
bool PrintMedBills(TmedAgent& vAgent, Int64 vEntry);
// The medical bills of the entry (MdblEntry); 0 for entry 0.
Integer CountPteBills(TmedAgent& vAgent, Int64 vEntry);
// One prescription ("repPrescriptions") of a prescription kind. True when a seed ran.
bool PrintPrescription(TmedAgent& vAgent, Int64 vPrescription, Integer vKind);

// The template rendered for the entry ("%Date%", "%AltDate%", "%Patient%",
// "%Doctor%", "%Clinic%") queued as one SMS per phone number of the patient,
// due at once, referring to the entry. The number of messages queued.
Integer SendEntrySMS(TmedAgent& vAgent, Int64 vEntry, Integer vTemplate);

} // namespace medClasses
