#pragma once

// The bill line label and tax prints (part of the unit stcReports; include
// "modules/stock/reports/stcReportsLabels.h").
//
// TrepBarcodePrint prints a label per bill line and barcode record of its
// material: the barcode, the label price, the note and the record's picture.
// With "UseBtmBarcode" only lines that carry a barcode known to
// "MatBarcodes" are printed, matched on it; without it every line prints
// once per barcode record of its material, unit, category and variety (an
// empty category or variety matches an empty one), and once with empty
// record cells when it has none.
//
// TrepBtmTaxes lists a bill line once per tax row of it, with the tax's code
// and name from the material classes' taxes; a line without tax rows is not
// listed, and a tax id the taxes lack shows empty code and name.

#include "modules/stock/reports/stcReportsLines.h"
#include "modules/stock/reports/stcReportsPictures.h"

#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlTypes.h"

#include <map>
#include <memory>
#include <string>

class TPicture;

class TrepBarcodePrint : public TrepBilItems {
public:
    using TrepBilItems::TrepBilItems;
    std::string ClassName() const override { return "TrepBarcodePrint"; }

protected:
    void Start() override;
    void Finish() override;
    // The bill lines' cells, then "Barcode", "MbrPrice", "MbrNote" and the
    // picture "MbrImage" in group "Bills".
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // The barcode record's columns and joins.
    void DoGatherSQL(TvqaGather& vGather) override;
    // Its code reads the line's barcode.
    bool DoSelectShownColumnsOnly() const override { return false; }

private:
    // The attachment's picture, read once per run; nullptr when none.
    std::shared_ptr<const TPicture> Picture(const std::string& vKey, const std::string& vName);
    std::map<std::string, std::shared_ptr<const TPicture>> FPictures;
};

class TrepBtmTaxes : public TrepBilItems {
public:
    using TrepBilItems::TrepBilItems;
    std::string ClassName() const override { return "TrepBtmTaxes"; }

protected:
    // The bill lines' cells, then "BtxTax", "BtxTaxCode", "BtxTaxName",
    // "BtxTaxRate" and "BtxTaxValue" in group "Bills".
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // One row per line and tax row.
    void DoGatherSQL(TvqaGather& vGather) override;
    // The per-tax columns of the bill lines report are not made.
    bool UseTaxLayouts() const override { return false; }
    // Its tax rows' statement reads the line's columns by name.
    bool DoSelectShownColumnsOnly() const override { return false; }
};
