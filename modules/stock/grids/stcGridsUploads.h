#pragma once

// The grids of sending bills to phones and of the messages received back
// (unit stcGrids):
// - TstcUploaderGrid: documents to send, ticked by the user and sent one by
//   one through TstcAgent::UploadReport, each row coloured by its outcome
//   (light green sent, light coral failed and kept ticked). A sent row cannot
//   be ticked again without the right "stcResendBills".
// - TBilUploaderGrid: the locked bills of contact customers with a phone.
// - TstcInbounderGrid: the inbound messages, newest first, in pages loaded
//   as the user scrolls; a message marked read shows its first reader and
//   turns silver; a newer message rings "sounds/ding.wav" once.
//
// Row of an uploader grid: Number = the document's voucher id (the row
// parameter "RefID" keeps it whole past 32 bits), Name = the document's
// upload log (a JSON array; "" when never sent), or the gateway's key after a
// send; Tag = the document id the indicator click opens (IDCol when 0).
//
// Main thread only; the statements run on the grid's transaction (the ERP
// session's) with typed values bound.

#include "modules/stock/agent/stcClassesSending.h"
#include "modules/stock/controls/stcCtrls.h"

#include "modules/accounting/grids/vqaGridsPayGroups.h"

#include "core/session/vqeSessions.h"

#include "framework/params/pmpClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include <functional>
#include <memory>
#include <string>

class TkvcSQLCommand;
class TprmBooleanColumn;
class TprmRow;
class TprmStringColumn;
class TprmDataColumn;
class TprmDateColumn;

namespace stcGridsUploads {
// The row colours of the outcomes.
inline constexpr TColor SentColor = 0x0090EE90;   // RGB 144, 238, 144
inline constexpr TColor FailedColor = 0x008080F0; // RGB 240, 128, 128
inline constexpr TColor ReadColor = 0x00C0C0C0;   // RGB 192, 192, 192
} // namespace stcGridsUploads

class TstcUploaderGrid : public TvqaCustomJurItemsGrid {
public:
    // Make it with rtl::New.
    TstcUploaderGrid();
    ~TstcUploaderGrid() override;
    std::string ClassName() const override { return "TstcUploaderGrid"; }

    // DoLoad with the same parameters.
    void Load(const TManagedParams& vParams);
    // A record with ID 0 and the rest cleared, after DoUpdateUploadData.
    TvqfuData MakeUploadData();
    // The gateway settings read when the columns were made.
    const TvqFilerClient& Uploader() const { return FUploader; }
    bool Resend() const { return FResend; }
    // Sends the ticked rows a send is allowed for (not sent, or the resend
    // right held), in row order; true when one was tried. False, logged,
    // without valid gateway settings ("Invalid vqFilerClientOptions") or
    // upload data ("Invalid upload data"); nothing is sent then.
    bool UploadSelected();

    TprmDataColumn* WarehouseCol = nullptr;
    TprmStringColumn* PhoneCol = nullptr;
    TprmBooleanColumn* SentCol = nullptr;

protected:
    void CreateColumns() override;
    virtual void DoLoad(const TManagedParams& /*vParams*/) {}
    virtual void DoUpdateUploadData(TvqfuData& /*vData*/) {}
    // The documents' rows from vCommand's rows, their own columns named with
    // the table's prefix vPrefix ("Bil", "Ord": <prefix>ID, Date, Doc, Note,
    // Muniment, Account, Branch, AccDealer, SubAccount, Warehouse), the
    // shared ones by name; vEach sees every row made.
    void ReadUploadRows(TkvcSQLCommand& vCommand, const std::string& vPrefix,
                        const std::function<void(TprmRow&)>& vEach = {});
    // A typed text (bound ?Filter) found in the document's id, note or
    // document, or in the account's name, the number or the phones.
    static std::string UploadFilterSQL(const std::string& vPrefix);
    // A tick set on a sent row springs back without the resend right.
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    // Opens the row's document.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;

private:
    TvqFilerClient FUploader;
    bool FResend = false;
};

class TBilUploaderGrid : public TstcUploaderGrid {
public:
    std::string ClassName() const override { return "TBilUploaderGrid"; }

protected:
    // "repBilPrint", "Bills".
    void DoUpdateUploadData(TvqfuData& vData) override;
    // Reads "ShowSent" (also the bills sent before), "Period" (a TDateRange
    // around now), "Filter" (a text among id, customer, note, document,
    // number and phones) and "Account"; bills from the gateway's start date.
    void DoLoad(const TManagedParams& vParams) override;
};

class TstcInbounderGrid : public TstcGrid {
public:
    // Make it with rtl::New.
    TstcInbounderGrid();
    ~TstcInbounderGrid() override;
    std::string ClassName() const override { return "TstcInbounderGrid"; }

    // Keeps the parameters, then SetInbDate with the newest creation time
    // of "Inbounds" (0 when empty).
    void Load(const TManagedParams& vParams);
    // A value other than the one seen: rings (unless none was seen before),
    // keeps it and reloads the first page. The same value does nothing.
    void SetInbDate(TDateTime vValue);
    TDateTime InbDate() const { return FInbDate; }
    // Keeps it and reloads the first page.
    void SetShowReaded(bool vValue);
    bool ShowReaded() const { return FShowReaded; }
    // Marks the cursor row's message read (nothing for a row already read or
    // without a message) and shows the reader the database kept.
    void MarkCurrentReaded();
    // How often the grid rang; the sound itself is the core's.
    Integer Rings() const { return FRings; }

    TprmDataColumn* ElementCol = nullptr;
    TprmStringColumn* PhoneCol = nullptr;
    TprmStringColumn* MessageCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmStringColumn* UserCol = nullptr;

protected:
    void CreateColumns() override;
    // Appends up to vCount messages from vFirstRow on; the count added.
    Int64 LazyLoad(Int64 vFirstRow, Int64 vCount) override;

private:
    TDateTime FInbDate = 0;
    bool FShowReaded = false;
    TManagedParams FLastParams;
    Integer FRings = 0;
};
