#pragma once

// The picture cell of the stock prints (part of the unit stcReports; include
// "modules/stock/reports/stcReportsPictures.h"): the label print's barcode
// record picture and the bill print's e-signature are painted by it.

#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>

class TPicture;

// A picture cell that paints its picture fitted into the cell, keeping its
// proportions; an empty cell without one.
class TstcPictureCell : public TpmrGraphicsCell {
public:
    using TpmrGraphicsCell::TpmrGraphicsCell;
    std::string ClassName() const override { return "TstcPictureCell"; }
    std::shared_ptr<const TPicture> Picture;

protected:
    // The picture's height (at most 400 pixels); 0 without a picture.
    Integer DoGetCellHeight() const override;
    void DoPaint(TCanvas& Canvas, const TRect& R, TPaintInfo& Info) override;
};

// The graphics layout whose cells are TstcPictureCell.
class TstcPictureLayout : public TpmrGraphicsLayout {
public:
    using TpmrGraphicsLayout::TpmrGraphicsLayout;
    std::string ClassName() const override { return "TstcPictureLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
};
