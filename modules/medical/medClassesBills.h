#pragma once

// Medical service bills (unit medClasses): a service bill of the services
// module with its medical row (MedBills: patient, service class, organ,
// treatment), taxed by the material class of its service or, failing that,
// of its patient, its taxes broken down per tax into MdblTaxes and its
// voucher posted with one line per tax.
//
// Taxes: a service of direction 1 (the patient is debited) takes its class's
// taxes of direction 1, a service of direction -1 those of direction -1; the
// bill's tax, its MdblTaxes rows and its tax lines all come from the one
// calculation (TMatClassesItems::CalcTaxes on the bill's total less its
// discount), so the posted tax is the bill's Tax and the patient carries
// PreTax + Tax. Money is Currency throughout.
//
// Everything runs on the session's main transaction inside whatever level
// the caller holds; database errors propagate and the caller rolls back the
// bill, its medical row, its taxes, its voucher and its payment together.

#include "modules/medical/medClasses.h"

#include "modules/services/srvClassesWriter.h"
#include "modules/services/srvElements.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <optional>
#include <string>

class TMatClassesItems;

// A medical service's settings (viewMedServices).
struct TmsrvInfo {
    Integer ID = 0;
    std::string Name;
    Integer Account = 0;
    Integer Direction = 0;
    Currency DiscountRate;
    Integer AccTax = 0;
    Currency TaxRate;
    Currency Price;
    std::string QntFormula;
    std::string TotalFormula;
    Integer MdsvColor = 0;
    bool MdsvHideExpenses = false;
    Integer MtsClass = 0;

    void Clear() { *this = TmsrvInfo(); }
    // One unit's price less the service's discount rate (rounded once, ties to even).
    Currency PreTax() const;
    // The services module's settings: the first ten fields.
    TsrvInfo srvInfo() const;
};

// The medical service-bill writer: the services' writer with the medical
// tax fix-up, the medical row, the tax rows and the medical voucher.
class TmsrvData : public TsrvData {
public:
    TmsrvData();
    ~TmsrvData() override;
    std::string ClassName() const override { return "TmsrvData"; }

    Integer medService() const { return FmedService; }
    // A different id reads its settings (LookupServiceInfo); the same id does nothing.
    void SetmedService(Integer vID);
    const TmsrvInfo& msrvInfo() const { return FmsrvInfo; }
    // Copies the settings; medService is left as it was.
    void SetmsrvInfo(const TmsrvInfo& vInfo);
    // The classes and taxes, read on first use and kept.
    const TMatClassesItems& MatClasses();
    // Keeps vClasses (read by the caller, e.g. with another statement, and
    // perhaps shared with other writers: nothing changes them) as the
    // classes and taxes in place of reading them on first use.
    void SetMatClasses(std::shared_ptr<const TMatClassesItems> vClasses);

    // The sum the bills written next carry, as a screen shows it (a sum
    // typed over a quantity), in place of price x quantity.
    void SetGivenSum(Currency vSum) { FGivenSum = vSum; }

    // The bill's service class for this patient: the service's, else the patient's.
    Integer ServiceClass(Integer vPatient) const;
    // What the patient owes for one unit, taxes included; 0 without a service.
    Currency RequireValue(Integer vPatient);
    // Writes the bill (SrvBills, MedBills, MdblTaxes, the voucher) on a copy
    // of vBill; the bill id.
    Int64 WriteMedBill(const TSrvBillsRec& vBill, Int64 vTreatment, Integer vOrgan);
    // The copy WriteMedBill wrote last, with its id and journal.
    const TSrvBillsRec& Written() const { return FWritten; }
    // Replaces the bill's tax rows and writes its voucher over the old one;
    // vNewBill: the bill was made just now, so it has no tax rows to remove.
    void WriteMedVoucher(const TSrvBillsRec& vBill, bool vNewBill = false);

protected:
    // The class's taxes of the service's direction on PreTax; the bill's
    // record _Tag carries the class.
    void DoFixupInfo(TSrvBillsRec& vBill) override;

private:
    TDataKeyArray BillTaxes(const TSrvBillsRec& vBill);
    // The bill's tax rows as the values of an insert into MdblTaxes, each
    // row's master vMaster (the bill's id, or a parameter of it); "" for none.
    std::string TaxRowsValues(const TSrvBillsRec& vBill, const TDataKeyArray& vTaxes, const std::string& vMaster);
    void WriteTaxRows(const TSrvBillsRec& vBill, const TDataKeyArray& vTaxes);
    // The voucher of WriteMedVoucher; the tax rows already written with the
    // bill's medical row when vTaxRowsWritten.
    void WriteMedVoucher(const TSrvBillsRec& vBill, bool vNewBill, bool vTaxRowsWritten);
    void RegisterTaxLines(TVouWriter& vWriter, const TSrvBillsRec& vBill, const TDataKeyArray& vTaxes);
    // Raises before a voucher that would post to no account.
    void CheckAccounts(const TSrvBillsRec& vBill, const TDataKeyArray& vTaxes);

    Integer FmedService = 0;
    TmsrvInfo FmsrvInfo;
    std::shared_ptr<const TMatClassesItems> FMatClasses;
    std::optional<Currency> FGivenSum;
    TSrvBillsRec FWritten;
};

// A service bill with the hooks of a medical bill (MedBills row).
struct TmedBillsInfo {
    TSrvBillsRec SrvBills;
    Integer MtsClass = 0;
    Integer Organ = 0;
    Int64 Treatment = 0;
};

// What WriteMedService wrote: the bill's and the payment's ids (0: none).
struct TmedServiceWritten {
    Int64 Bill = 0;
    Int64 Payment = 0;
};

// PreTax = Total - Discount; BilTotal = PreTax + Tax.
struct TmedSrvBillHelper {
    static Currency PreTax(const TSrvBillsRec& Self) { return Self.Total - Self.Discount; }
    static Currency BilTotal(const TSrvBillsRec& Self) { return PreTax(Self) + Self.Tax; }
};

namespace medClasses {

// The one rule of a medical bill's service class, the source of its taxes,
// for the writer, the bill card and the bill form alike: the service's own
// class wins, the patient's only fills in.
inline Integer BillClass(Integer vServiceClass, Integer vPatientClass) {
    return vServiceClass != 0 ? vServiceClass : vPatientClass;
}

// The settings of service vService; cleared (ID 0) for 0 or no row.
TmsrvInfo LookupServiceInfo(TmedAgent& vAgent, Integer vService);
// The columns of viewMedServices LookupServiceInfo reads, as a select list,
// and those columns of a command's current row (a row of the service) as
// service vService's settings.
std::string ServiceInfoColumns();
TmsrvInfo ReadServiceInfo(TkvcSQLCommand& vCommand, Integer vService);

// What a bill of WriteMedService is written from, when the caller has read
// it already (a log-in reads it with its entry, in one statement): the
// service's settings, the server's date and the classes and taxes.
struct TmedServiceFacts {
    TmsrvInfo Service;
    TDateTime Date = 0;
    std::shared_ptr<const TMatClassesItems> Classes;
};
// A writer of service vService; the caller's.
std::unique_ptr<TmsrvData> CreatemsrvData(TmedAgent& vAgent, Integer vService);
// Bills one unit of the service to the patient now (the service's price and
// discount rate, the taxes of its class) and, with a payment kind and an
// amount due, pays BilTotal into the kind's move account or the user's cash
// account. Without either account the bill stays unpaid and a warning is
// logged. Nothing for a kind or service of 0.
TmedServiceWritten WriteMedService(TmedAgent& vAgent, Integer vKind, Integer vPayKind, Integer vPatient,
                                   const TmsrvInfo& vService, const std::string& vNote);
TmedServiceWritten WriteMedService(TmedAgent& vAgent, Integer vKind, Integer vPayKind, Integer vPatient,
                                   Integer vService, const std::string& vNote);
// The same from what the caller read; vFacts.Classes is taken.
TmedServiceWritten WriteMedService(TmedAgent& vAgent, Integer vKind, Integer vPayKind, Integer vPatient,
                                   TmedServiceFacts& vFacts, const std::string& vNote);
// The bill with its medical columns; only SrvBills.ID 0 for 0 or no row.
TmedBillsInfo LookupmedBill(TmedAgent& vAgent, Int64 vBill);
// The bill's current state; 0 for none.
Integer LookupsrvBillState(TmedAgent& vAgent, Int64 vBill);
// A new state of the bill; nothing when either is 0.
void InsertSrvState(TmedAgent& vAgent, Int64 vBill, Integer vState);

} // namespace medClasses
