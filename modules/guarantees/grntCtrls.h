#pragma once

// The guarantees' screen bases, the guarantee kinds' check list and the
// serial-number grid of a guarantee bill (unit grntCtrls).
//
// TgrntSerialsGrid holds the serial numbers of one bill (BtmSerials, line
// number 0), read in their stored order and written with their reference
// ("BtsSerialID", -1 when the row gives none). A serial typed twice stops the
// save with "سيريال مكرر " and the serial, once for each repetition; the
// comparison is exact (letter case and blanks count).
//
// A bill's lines are written again with every save of the bill and their
// serials go with them (the rows refer to their line, on delete cascade): the
// grid therefore writes its rows with every save, after the lines, deleting
// what is left of the bill's serials first, and compares nothing with what
// it read (the bill's own row carries the record's version).

#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include <string>

class TgrntDBForm : public TvqrDBForm {
public:
    std::string ClassName() const override { return "TgrntDBForm"; }

protected:
    std::string SupportLangSource() override { return "Guarantee"; }
};

class TgrntForm : public TvqrForm {
public:
    std::string ClassName() const override { return "TgrntForm"; }

protected:
    std::string SupportLangSource() override { return "Guarantee"; }
};

class TgrntReportForm : public TvqrReportForm {
public:
    std::string ClassName() const override { return "TgrntReportForm"; }
};

class TgrntGrid : public TvqrGrid {
public:
    std::string ClassName() const override { return "TgrntGrid"; }
};

class TgrntDBGrid : public TvqrDBGrid {
public:
    std::string ClassName() const override { return "TgrntDBGrid"; }
};

// The guarantee kinds only (their option "MnoIsGrnt").
class TgrntBillsMunListBox : public TMunimentsListBox {
public:
    std::string ClassName() const override { return "TgrntBillsMunListBox"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// A serial number and its reference read left to right also on a
// right-to-left screen.
class TgrntSerialsCol : public TprmDBStringColumn {
public:
    std::string ClassName() const override { return "TgrntSerialsCol"; }
    bool UseRightToLeftAlignment() const override { return false; }

protected:
    TTextFlags DoGetTextFlags() override;
};

class TgrntSerialIDCol : public TprmDBIntegerColumn {
public:
    std::string ClassName() const override { return "TgrntSerialIDCol"; }
    bool UseRightToLeftAlignment() const override { return false; }

protected:
    TTextFlags DoGetTextFlags() override;
};

class TgrntSerialsGrid : public TgrntDBGrid {
public:
    TgrntSerialsGrid();
    std::string ClassName() const override { return "TgrntSerialsGrid"; }

    TprmCustomColumn* SerialsCol = nullptr;
    TprmCustomColumn* SerialIDCol = nullptr;
    // The rows that are not empty.
    Integer SerialsCount();

protected:
    void DoInitDBInfo() override;
    void DoInitPostValidators() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The bill's save rewrites its lines, which take their serials along.
    void DoNeedDeleteItems(Int64 vID, bool& vNeed) override;
    bool ForceWriteGrid() override { return true; }
};
