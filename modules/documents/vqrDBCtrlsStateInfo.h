#pragma once

// The workflow position of one record, handed between the workflow screens
// (the workflow list, the state-management forms) and the stage writer: where
// the record stands and, for a move, where it goes and with which sign. Part
// of the unit vqrDBCtrls.
//
// Hash() is the binding text of an electronic signature given on a move: the
// same move of the same record always gives the same text, and a signature
// bound to one move does not verify on another (vqrESign.h).

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <string>

class TvqrManageStatesForm;

struct TDocStateInfo {
    Int64 JurID = 0;      // the record's "Journals" row; 0 without one
    Integer Muniment = 0; // the record's document kind
    Int64 RefID = 0;      // the record within its kind
    Integer DocType = 0;  // a "DocTypes" row
    Integer User = 0;     // the user who owns the record
    Integer Stage = 0;    // the current stage ("ArcStages")
    std::string Guid;     // the record's table family ("Documents"): picks the state-management form
    std::string Name;     // the record's display name
    Integer ToStage = 0;  // the stage a move leads to
    Int64 StageID = 0;    // a stage item ("DocStageItems") to show
    std::string Caption;  // the move's caption, or the shown stage item's
    Integer Sign = 0;     // the move's sign ("AcsSigns")
    Integer DscGroup = 0; // the descriptor group whose values the move records
    std::string ActionGuid;
    bool Supervisor = false;
    // The state-management form that started a move; told when it is written.
    TvqrManageStatesForm* Manager = nullptr;
    TDateTime CreateDate; // a stage item's creation time

    // Every field back to zero, empty text and no form.
    void Clear() { *this = TDocStateInfo(); }
    // MD5 of the UTF-16LE text "Muniment.RefID.Stage.ToStage.Sign" (decimal
    // numbers), as 32 lower-case hexadecimal digits.
    std::string Hash() const;
};
