#pragma once

// The simple stock screens' bases and the serial-number grid (unit
// smpsCtrls). TsmpsSerialsGrid is the guarantee bills' serials grid without
// the reference column: the serials of one bill (BtmSerials, line number 0)
// in their stored order, written with no reference, a serial typed twice
// stopping the save once for each repetition (compared exactly), its
// caption shown. Like the guarantee grid it writes its rows with every save
// of the bill, whose lines take their serials along when they are written
// again.

#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include <string>

class TsmpsDBForm : public TvqrDBForm {
public:
    std::string ClassName() const override { return "TsmpsDBForm"; }

protected:
    std::string SupportLangSource() override { return "Lightstockplug"; }
};

class TsmpsForm : public TvqrForm {
public:
    std::string ClassName() const override { return "TsmpsForm"; }

protected:
    std::string SupportLangSource() override { return "Lightstockplug"; }
};

class TsmpsReportForm : public TvqrReportForm {
public:
    std::string ClassName() const override { return "TsmpsReportForm"; }
};

class TsmpsGrid : public TvqrGrid {
public:
    std::string ClassName() const override { return "TsmpsGrid"; }
};

class TsmpsDBGrid : public TvqrDBGrid {
public:
    std::string ClassName() const override { return "TsmpsDBGrid"; }
};

// A serial number read left to right also on a right-to-left screen.
class TsmpsSerialsCol : public TprmDBStringColumn {
public:
    std::string ClassName() const override { return "TsmpsSerialsCol"; }
    bool UseRightToLeftAlignment() const override { return false; }

protected:
    TTextFlags DoGetTextFlags() override;
};

class TsmpsSerialsGrid : public TsmpsDBGrid {
public:
    TsmpsSerialsGrid();
    std::string ClassName() const override { return "TsmpsSerialsGrid"; }

    TprmCustomColumn* SerialsCol = nullptr;
    // The rows that are not empty.
    Integer SerialsCount();

protected:
    void DoInitDBInfo() override;
    void DoInitPostValidators() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoNeedDeleteItems(Int64 vID, bool& vNeed) override;
    bool ForceWriteGrid() override { return true; }
};
