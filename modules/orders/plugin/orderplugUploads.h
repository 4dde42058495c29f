#pragma once

// The orders sent to customers' phones ("OrdUploads", "ارسال الطلبيات", in
// the orders menu): TorderplugUploadsForm lists the orders the uploader grid
// may send (TOrdUploaderGrid), with the sent ones when "ShowSentChk" is
// ticked and only those a text typed into "FilterEdit" finds once "بحث" is
// clicked; "ارسال" sends the ticked orders and shows each outcome on its row.
// Main thread only.

#include "modules/orders/controls/ordGridsUploads.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TSeedItems;

class TorderplugUploadsForm : public TvqrForm {
public:
    TorderplugUploadsForm();
    ~TorderplugUploadsForm() override;
    std::string ClassName() const override { return "TorderplugUploadsForm"; }

    // The list again with the tick and the text as they are.
    void Reload();
    // The ticked orders sent; false when none was tried.
    bool Send();

    TprmCheckBox ShowSentChk;
    TprmEdit FilterEdit;
    TButton FindBtn;
    TButton SendBtn;
    std::unique_ptr<TOrdUploaderGrid> UploadsGridOwned;
    TOrdUploaderGrid& UploadsGrid;

protected:
    std::string SupportLangSource() override { return "Orders"; }
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoParamsChanged() override;
};

namespace orderplugUploads {

// The seed "OrdUploads" under the orders menu; nothing when it is there.
void RegisterSeeds(TSeedItems* vSeeds);

} // namespace orderplugUploads
