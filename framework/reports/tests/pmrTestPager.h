#pragma once

// A pager that lays a generated report's detail rows out on its pages,
// RowsPerPage to a page, painted as on paper (the tests and the benchmark).

#include "framework/reports/pmrPreview.h"

class TReportPager : public TpmrPager {
public:
    explicit TReportPager(TpmrCustomReport& AReport, Integer ARowsPerPage = 40, Integer ARowHeight = 60)
        : FNext(AReport.Items()->First()), FRowsPerPage(ARowsPerPage), FRowHeight(ARowHeight) {}

protected:
    TpmrMetaPage* DoGetNewPage(TpmrMetaPage* /*Prior*/, Integer /*Index*/) override {
        if (FNext == nullptr) return nullptr;
        TpmrMetaPage* page = NewPage();
        TCanvas& canvas = page->Canvas();
        TPaintInfo info;
        info.Options = {pntPrint};
        info.PixelsPerInch = PageDPI();
        const Integer left = MarginLeft();
        const Integer right = PageWidth() - MarginRight();
        Integer top = MarginTop();
        for (Integer i = 0; i < FRowsPerPage && FNext != nullptr; ++i, FNext = FNext->Next()) {
            const TRect r{left, top, right, top + FRowHeight};
            info.RowIndex = FRow++;
            FNext->Paint(canvas, r, r, info);
            top += FRowHeight;
        }
        page->EndPage();
        return page;
    }

private:
    TpmrRow* FNext;
    Integer FRowsPerPage;
    Integer FRowHeight;
    Integer FRow = 0;
};
