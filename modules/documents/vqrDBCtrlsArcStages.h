#pragma once

// The workflow stages table and the descriptor list controls of the unit
// vqrDBCtrls: the stages ("ArcStages") edited in place, optionally those of
// one document type, and the tree and grid of a list descriptor's items.
// Main thread only; statements run on the ERP session's transaction.

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDscControls.h"

#include <string>

// The items of a list descriptor as a tree ("DscLists": "DclID" under
// "DclParent", by "DclName"); every item while Descriptor is 0.
class TvqrDscListsTree : public TvqeDscListsTree {
public:
    std::string ClassName() const override { return "TvqrDscListsTree"; }
};

// The items of one descriptor (master field "DclDescriptor") in "DclNumber"
// order, read-only, without footer or skin. Rows handed to a caller that
// writes them one by one are numbered from 1; a save through the grid
// neither deletes nor writes stored items, so no list is lost by it.
class TvqrDscListsGrid : public TvqeDscListsGrid {
public:
    TvqrDscListsGrid();
    std::string ClassName() const override { return "TvqrDscListsGrid"; }
};

// The workflow stages edited in place: key "AcsID" from the sequence
// SeqAcsID, one name column (180). With a document type only its stages are
// listed and every written or deleted row carries it as "AcsType"; with
// type 0 every stage is listed and new ones get a null type.
class TvqrArcStagesTable : public TvqrTableGrid {
public:
    TvqrArcStagesTable();
    std::string ClassName() const override { return "TvqrArcStagesTable"; }

    Integer DocType() const { return FDocType; }
    // Stores the type and reads the whole table again.
    void SetDocType(Integer Value);
    TprmDBStringColumn* AcsNameCol() const { return FAcsNameCol; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    void DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) override;
    void DoInitDBInfo() override;

private:
    Integer FDocType = 0;
    TprmDBStringColumn* FAcsNameCol = nullptr;
};
