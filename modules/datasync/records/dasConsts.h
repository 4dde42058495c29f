#pragma once

// The data-sync module's tables in the firm database (unit dasConsts; schema:
// resource/datasync.psq): the names of the tables, one column table per
// table, and the column names of each as a constant array s<Table>Fields,
// exported for other libraries.
//
// A table DAS_<TABLE>_COLUMNS(C) calls C(Column, Field, Type, Kind) once per
// column, in column order, as the stock tables do (modules/stock/records/stcConsts.h):
// the column's full name, the record field it fills (the name without the
// table's prefix; CpblTable fills TableFld), the field's type (Integer, Int64,
// Money, Double, DateTime, Text, Boolean) and its kind: Ref for an id naming
// another row (0 in the record, null in the database: the schema stores a
// written 0 as null, so "is null" finds a staged row still waiting for its
// document), Val for any other value. DAS_<TABLE>_KEYED says whether the
// table's first column is its own key; the detail tables (a master and a
// position) and the delivery customers (a point and the point's id) have none.
//
// Columns of another type in the database than in the record: ShbKind and
// CpblMuniment (integer: the POS entry kind) are read as their decimal text;
// CtbgItems and CpngItems (integer[]) as their array text ("{1,2,3}", "{}");
// CsflOID (bigint: the large object holding the file) as its decimal text.
// The Double columns (ShbPaid, SbtmSize, SbptEqu, CpblEqu, CbltmSize,
// AdtmSize, CsblSize) keep every digit from a row or a bag and four decimals
// from JSON. A staged bill's paid amount (CpblPaid) is money, numeric(18,4) as
// the bill's other amounts, and its rate (CpblEqu) an unscaled numeric: the
// rate the point gave, as its shortest decimal text, read into the record's
// double by that text.

#include <array>
#include <string_view>

namespace dasConsts {

// The module's own tables.
inline constexpr std::string_view tblDasSessions = "DasSessions";
inline constexpr std::string_view tblDasBarcodes = "DasBarcodes";
// The outside Firebird POS (Tarvel) points, sessions and bills.
inline constexpr std::string_view tblTrvPoses = "TrvPoses";
inline constexpr std::string_view tblTrvPoints = "TrvPoints";
inline constexpr std::string_view tblTrvSessions = "TrvSessions";
inline constexpr std::string_view tblTrvBills = "TrvBills";
inline constexpr std::string_view tblShbItems = "ShbItems";
inline constexpr std::string_view tblShbPayments = "ShbPayments";
// The own POS points, rules, users, sessions, tables and payment kinds.
inline constexpr std::string_view tblVqePoses = "VqePoses";
inline constexpr std::string_view tblVqposRules = "VqposRules";
inline constexpr std::string_view tblVqposUsers = "VqposUsers";
inline constexpr std::string_view tblVqposSessions = "VqposSessions";
inline constexpr std::string_view tblVqposTables = "VqposTables";
inline constexpr std::string_view tblCtblGroups = "CtblGroups";
inline constexpr std::string_view tblVqposPayMuniments = "VqposPayMuniments";
inline constexpr std::string_view tblCpmnGroups = "CpmnGroups";
// The own POS bills, lines, payments, delivery customers and bookings.
inline constexpr std::string_view tblVqposBills = "VqposBills";
inline constexpr std::string_view tblCpblItems = "CpblItems";
inline constexpr std::string_view tblVqposPayments = "VqposPayments";
inline constexpr std::string_view tblVqposAccDelivers = "VqposAccDelivers";
inline constexpr std::string_view tblVqposBookings = "VqposBookings";
inline constexpr std::string_view tblCbokResources = "CbokResources";
// Aldelo points, orders, lines and cashier sessions.
inline constexpr std::string_view tblAldPoses = "AldPoses";
inline constexpr std::string_view tblAldBills = "AldBills";
inline constexpr std::string_view tblAdbItems = "AdbItems";
inline constexpr std::string_view tblAldCashiers = "AldCashiers";
// Casio register points, payment codes, files, item rows and payments.
inline constexpr std::string_view tblCasPoses = "CasPoses";
inline constexpr std::string_view tblCspPayments = "CspPayments";
inline constexpr std::string_view tblCasFiles = "CasFiles";
inline constexpr std::string_view tblCasBills = "CasBills";
inline constexpr std::string_view tblCasPayments = "CasPayments";
// The own POS points' master data.
inline constexpr std::string_view tblVqposAccInfo = "VqposAccInfo";
inline constexpr std::string_view tblVqposAccMatPrices = "VqposAccMatPrices";
inline constexpr std::string_view tblVqposOffers = "VqposOffers";
inline constexpr std::string_view tblCmatGroups = "CmatGroups";
inline constexpr std::string_view tblVqposMatPrinters = "VqposMatPrinters";
inline constexpr std::string_view tblVqposModifiers = "VqposModifiers";
// The outside Firebird points' master data.
inline constexpr std::string_view tblTrvSubMaterials = "TrvSubMaterials";
inline constexpr std::string_view tblTrvGroupsColors = "TrvGroupsColors";
inline constexpr std::string_view tblTrvUsers = "TrvUsers";
inline constexpr std::string_view tblTrvBanks = "TrvBanks";
inline constexpr std::string_view tblTrvOffers = "TrvOffers";
inline constexpr std::string_view tblShofItems = "ShofItems";
inline constexpr std::string_view tblTrvAccounts = "TrvAccounts";
// The registered mobile devices.
inline constexpr std::string_view tblMobileDevices = "MobileDevices";
// The documents the devices upload.
inline constexpr std::string_view tblMobileData = "MobileData";

} // namespace dasConsts

// --- The module's own tables.

#define DAS_DASSESSIONS_KEYED true
#define DAS_DASSESSIONS_COLUMNS(C)                                                                                     \
    C(DassID, ID, Int64, Val)                                                                                          \
    C(DassGuid, Guid, Text, Val)                                                                                       \
    C(DassSession, Session, Int64, Val)                                                                                \
    C(DassCreateDate, CreateDate, DateTime, Val)

#define DAS_DASBARCODES_KEYED true
#define DAS_DASBARCODES_COLUMNS(C)                                                                                     \
    C(DbarID, ID, Integer, Val)                                                                                        \
    C(DbarBarcode, Barcode, Text, Val)                                                                                 \
    C(DbarElement, Element, Integer, Val)                                                                              \
    C(DbarUnity, Unity, Integer, Ref)                                                                                  \
    C(DbarUntSize, UntSize, Money, Val)                                                                                \
    C(DbarCategory, Category, Integer, Ref)                                                                            \
    C(DbarVariety, Variety, Integer, Ref)                                                                              \
    C(DbarCur, Cur, Integer, Ref)                                                                                      \
    C(DbarPrice, Price, Money, Val)                                                                                    \
    C(DbarInTaxRate, InTaxRate, Money, Val)                                                                            \
    C(DbarOutTaxRate, OutTaxRate, Money, Val)                                                                          \
    C(DbarInTaxes, InTaxes, Text, Val)                                                                                 \
    C(DbarOutTaxes, OutTaxes, Text, Val)                                                                               \
    C(DbarHash, Hash, Text, Val)

// --- The outside Firebird POS points, sessions and bills.

#define DAS_TRVPOSES_KEYED true
#define DAS_TRVPOSES_COLUMNS(C)                                                                                        \
    C(ShpID, ID, Integer, Val)                                                                                         \
    C(ShpName, Name, Text, Val)                                                                                        \
    C(ShpHost, Host, Text, Val)                                                                                        \
    C(ShpWarehouse, Warehouse, Integer, Ref)                                                                           \
    C(ShpBranch, Branch, Integer, Ref)                                                                                 \
    C(ShpSubAccount, SubAccount, Integer, Ref)                                                                         \
    C(ShpAccGroup, AccGroup, Integer, Ref)                                                                             \
    C(ShpAccDscGroup, AccDscGroup, Integer, Ref)                                                                       \
    C(ShpBankGroup, BankGroup, Integer, Ref)                                                                           \
    C(ShpExpenseGroup, ExpenseGroup, Integer, Ref)                                                                     \
    C(ShpRevenueGroup, RevenueGroup, Integer, Ref)                                                                     \
    C(ShpEmpGroup, EmpGroup, Integer, Ref)                                                                             \
    C(ShpMatGroup, MatGroup, Integer, Ref)                                                                             \
    C(ShpMatDscGroup, MatDscGroup, Integer, Ref)                                                                       \
    C(ShpMatDscIndex, MatDscIndex, Integer, Ref)                                                                       \
    C(ShpMatDscLang, MatDscLang, Integer, Ref)                                                                         \
    C(ShpSalePrice, SalePrice, Integer, Ref)                                                                           \
    C(ShpMinPrice, MinPrice, Integer, Ref)                                                                             \
    C(ShpAccCash, AccCash, Integer, Ref)                                                                               \
    C(ShpAccDiff, AccDiff, Integer, Ref)                                                                               \
    C(ShpAccCommission, AccCommission, Integer, Ref)                                                                   \
    C(ShpAccSale, AccSale, Integer, Ref)                                                                               \
    C(ShpAccRetSale, AccRetSale, Integer, Ref)                                                                         \
    C(ShpAccBuy, AccBuy, Integer, Ref)                                                                                 \
    C(ShpAccRetBuy, AccRetBuy, Integer, Ref)                                                                           \
    C(ShpSaleMuniment, SaleMuniment, Integer, Ref)                                                                     \
    C(ShpRetSaleMuniment, RetSaleMuniment, Integer, Ref)                                                               \
    C(ShpBuyMuniment, BuyMuniment, Integer, Ref)                                                                       \
    C(ShpRetBuyMuniment, RetBuyMuniment, Integer, Ref)                                                                 \
    C(ShpPayMuniment, PayMuniment, Integer, Ref)                                                                       \
    C(ShpReceiptMuniment, ReceiptMuniment, Integer, Ref)                                                               \
    C(ShpBankMuniment, BankMuniment, Integer, Ref)                                                                     \
    C(ShpAttachMuniment, AttachMuniment, Integer, Ref)                                                                 \
    C(ShpOffersMuniment, OffersMuniment, Integer, Ref)                                                                 \
    C(ShpVouMuniment, VouMuniment, Integer, Ref)                                                                       \
    C(ShpSyncUpToDate, SyncUpToDate, Boolean, Val)                                                                     \
    C(ShpPrclID, PrclID, Int64, Val)                                                                                   \
    C(ShpFilterBarcode, FilterBarcode, Boolean, Val)                                                                   \
    C(ShpSuspend, Suspend, Boolean, Val)                                                                               \
    C(ShpOfferCode, OfferCode, Text, Val)

#define DAS_TRVPOINTS_KEYED true
#define DAS_TRVPOINTS_COLUMNS(C)                                                                                       \
    C(ShptID, ID, Integer, Val)                                                                                        \
    C(ShptPos, Pos, Integer, Val)                                                                                      \
    C(ShptPoint, Point, Integer, Val)                                                                                  \
    C(ShptName, Name, Text, Val)

#define DAS_TRVSESSIONS_KEYED true
#define DAS_TRVSESSIONS_COLUMNS(C)                                                                                     \
    C(ShsID, ID, Int64, Val)                                                                                           \
    C(ShsSession, Session, Int64, Val)                                                                                 \
    C(ShsCreateDate, CreateDate, DateTime, Val)

#define DAS_TRVBILLS_KEYED true
#define DAS_TRVBILLS_COLUMNS(C)                                                                                        \
    C(ShbID, ID, Int64, Val)                                                                                           \
    C(ShbPos, Pos, Integer, Ref)                                                                                       \
    C(ShbPrclID, PrclID, Int64, Val)                                                                                   \
    C(ShbPrclDate, PrclDate, DateTime, Val)                                                                            \
    C(ShbPrclPoint, PrclPoint, Integer, Val)                                                                           \
    C(ShbRefID, RefID, Int64, Val)                                                                                     \
    C(ShbNumber, Number, Int64, Val)                                                                                   \
    C(ShbCode, Code, Text, Val)                                                                                        \
    C(ShbUser, User, Integer, Ref)                                                                                     \
    C(ShbDealerUser, DealerUser, Integer, Ref)                                                                         \
    C(ShbKind, Kind, Text, Val)                                                                                        \
    C(ShbMethod, Method, Integer, Val)                                                                                 \
    C(ShbWarehouse, Warehouse, Integer, Ref)                                                                           \
    C(ShbAccount, Account, Integer, Ref)                                                                               \
    C(ShbAccCode, AccCode, Text, Val)                                                                                  \
    C(ShbDate, Date, DateTime, Val)                                                                                    \
    C(ShbIsCash, IsCash, Boolean, Val)                                                                                 \
    C(ShbIsOrder, IsOrder, Boolean, Val)                                                                               \
    C(ShbIsSpend, IsSpend, Boolean, Val)                                                                               \
    C(ShbPending, Pending, Boolean, Val)                                                                               \
    C(ShbReject, Reject, Money, Val)                                                                                   \
    C(ShbRejectFor, RejectFor, Int64, Val)                                                                             \
    C(ShbRejectedBy, RejectedBy, Int64, Val)                                                                           \
    C(ShbDeliverDate, DeliverDate, DateTime, Val)                                                                      \
    C(ShbDeliveredDate, DeliveredDate, DateTime, Val)                                                                  \
    C(ShbDeliverFor, DeliverFor, Int64, Val)                                                                           \
    C(ShbDeliveredBy, DeliveredBy, Int64, Val)                                                                         \
    C(ShbTotal, Total, Money, Val)                                                                                     \
    C(ShbDiscount, Discount, Money, Val)                                                                               \
    C(ShbOffers, Offers, Money, Val)                                                                                   \
    C(ShbAddition, Addition, Money, Val)                                                                               \
    C(ShbTaxFees, TaxFees, Money, Val)                                                                                 \
    C(ShbCash, Cash, Money, Val)                                                                                       \
    C(ShbPaid, Paid, Double, Val)                                                                                      \
    C(ShbDebt, Debt, Money, Val)                                                                                       \
    C(ShbItemsCount, ItemsCount, Integer, Val)                                                                         \
    C(ShbDealer, Dealer, Integer, Val)                                                                                 \
    C(ShbScores, Scores, Integer, Val)                                                                                 \
    C(ShbScoresValue, ScoresValue, Integer, Val)                                                                       \
    C(ShbDropScores, DropScores, Integer, Val)                                                                         \
    C(ShbTableID, TableID, Integer, Val)                                                                               \
    C(ShbTables, Tables, Text, Val)                                                                                    \
    C(ShbNote, Note, Text, Val)                                                                                        \
    C(ShbBranch, Branch, Integer, Ref)                                                                                 \
    C(ShbSubAccount, SubAccount, Integer, Ref)                                                                         \
    C(ShbSession, Session, Int64, Ref)                                                                                 \
    C(ShbBilID, BilID, Int64, Ref)                                                                                     \
    C(ShbPayID, PayID, Int64, Ref)

#define DAS_SHBITEMS_KEYED false
#define DAS_SHBITEMS_COLUMNS(C)                                                                                        \
    C(SbtmMaster, Master, Int64, Val)                                                                                  \
    C(SbtmNumber, Number, Integer, Val)                                                                                \
    C(SbtmElement, Element, Integer, Ref)                                                                              \
    C(SbtmUnity, Unity, Integer, Ref)                                                                                  \
    C(SbtmCategory, Category, Integer, Ref)                                                                            \
    C(SbtmVariety, Variety, Integer, Ref)                                                                              \
    C(SbtmBarcode, Barcode, Text, Val)                                                                                 \
    C(SbtmSerials, Serials, Text, Val)                                                                                 \
    C(SbtmIsDoubleSerials, IsDoubleSerials, Boolean, Val)                                                              \
    C(SbtmSize, Size, Double, Val)                                                                                     \
    C(SbtmQnt, Qnt, Money, Val)                                                                                        \
    C(SbtmPackQnt, PackQnt, Money, Val)                                                                                \
    C(SbtmPrice, Price, Money, Val)                                                                                    \
    C(SbtmTotal, Total, Money, Val)                                                                                    \
    C(SbtmDiscountRate, DiscountRate, Money, Val)                                                                      \
    C(SbtmDiscount, Discount, Money, Val)                                                                              \
    C(SbtmTaxRate, TaxRate, Money, Val)                                                                                \
    C(SbtmTaxFees, TaxFees, Money, Val)                                                                                \
    C(SbtmTax, Tax, Money, Val)                                                                                        \
    C(SbtmQualifies, Qualifies, Text, Val)                                                                             \
    C(SbtmNote, Note, Text, Val)                                                                                       \
    C(SbtmIsOrder, IsOrder, Boolean, Val)                                                                              \
    C(SbtmIsInternal, IsInternal, Boolean, Val)                                                                        \
    C(SbtmIsSubItem, IsSubItem, Boolean, Val)                                                                          \
    C(SbtmIsArchived, IsArchived, Boolean, Val)

#define DAS_SHBPAYMENTS_KEYED false
#define DAS_SHBPAYMENTS_COLUMNS(C)                                                                                     \
    C(SbptMaster, Master, Int64, Val)                                                                                  \
    C(SbptNumber, Number, Integer, Val)                                                                                \
    C(SbptAccount, Account, Integer, Ref)                                                                              \
    C(SbptCardNumber, CardNumber, Text, Val)                                                                           \
    C(SbptCur, Cur, Integer, Ref)                                                                                      \
    C(SbptEqu, Equ, Double, Val)                                                                                       \
    C(SbptValue, Value, Money, Val)                                                                                    \
    C(SbptCurValue, CurValue, Money, Val)                                                                              \
    C(SbptCommission, Commission, Money, Val)

// --- The own POS points, rules, users, sessions, tables and payment kinds.

#define DAS_VQEPOSES_KEYED true
#define DAS_VQEPOSES_COLUMNS(C)                                                                                        \
    C(VqposID, ID, Integer, Val)                                                                                       \
    C(VqposName, Name, Text, Val)                                                                                      \
    C(VqposCode, Code, Text, Val)                                                                                      \
    C(VqposParent, Parent, Integer, Val)                                                                               \
    C(VqposHost, Host, Text, Val)                                                                                      \
    C(VqposCur, Cur, Integer, Ref)                                                                                     \
    C(VqposWarehouse, Warehouse, Integer, Ref)                                                                         \
    C(VqposBranch, Branch, Integer, Ref)                                                                               \
    C(VqposSubAccount, SubAccount, Integer, Ref)                                                                       \
    C(VqposAccGroup, AccGroup, Integer, Ref)                                                                           \
    C(VqposAccDscGroup, AccDscGroup, Integer, Ref)                                                                     \
    C(VqposDlrGroup, DlrGroup, Integer, Ref)                                                                           \
    C(VqposPaymentsGroup, PaymentsGroup, Integer, Ref)                                                                 \
    C(VqposExpenseGroup, ExpenseGroup, Integer, Ref)                                                                   \
    C(VqposRevenueGroup, RevenueGroup, Integer, Ref)                                                                   \
    C(VqposEmpGroup, EmpGroup, Integer, Ref)                                                                           \
    C(VqposMatGroup, MatGroup, Integer, Ref)                                                                           \
    C(VqposTblGroup, TblGroup, Integer, Ref)                                                                           \
    C(VqposMatDscGroup, MatDscGroup, Integer, Ref)                                                                     \
    C(VqposMatDscIndex, MatDscIndex, Integer, Ref)                                                                     \
    C(VqposMatDscLang, MatDscLang, Integer, Ref)                                                                       \
    C(VqposSalePrice, SalePrice, Integer, Ref)                                                                         \
    C(VqposMinPrice, MinPrice, Integer, Ref)                                                                           \
    C(VqposAccCash, AccCash, Integer, Ref)                                                                             \
    C(VqposAccDiff, AccDiff, Integer, Ref)                                                                             \
    C(VqposAccRound, AccRound, Integer, Ref)                                                                           \
    C(VqposAccCommission, AccCommission, Integer, Ref)                                                                 \
    C(VqposAccSale, AccSale, Integer, Ref)                                                                             \
    C(VqposAccRetSale, AccRetSale, Integer, Ref)                                                                       \
    C(VqposAccBuy, AccBuy, Integer, Ref)                                                                               \
    C(VqposAccRetBuy, AccRetBuy, Integer, Ref)                                                                         \
    C(VqposSaleMuniment, SaleMuniment, Integer, Ref)                                                                   \
    C(VqposRetSaleMuniment, RetSaleMuniment, Integer, Ref)                                                             \
    C(VqposBuyMuniment, BuyMuniment, Integer, Ref)                                                                     \
    C(VqposRetBuyMuniment, RetBuyMuniment, Integer, Ref)                                                               \
    C(VqposDeliverMuniment, DeliverMuniment, Integer, Ref)                                                             \
    C(VqposBankMuniment, BankMuniment, Integer, Ref)                                                                   \
    C(VqposAttachMuniment, AttachMuniment, Integer, Ref)                                                               \
    C(VqposOffersMuniment, OffersMuniment, Integer, Ref)                                                               \
    C(VqposVouMuniment, VouMuniment, Integer, Ref)                                                                     \
    C(VqposSyncUpToDate, SyncUpToDate, Boolean, Val)                                                                   \
    C(VqposPrclID, PrclID, Int64, Val)                                                                                 \
    C(VqposFilterBarcode, FilterBarcode, Boolean, Val)                                                                 \
    C(VqposSuspend, Suspend, Boolean, Val)                                                                             \
    C(VqposOfferCode, OfferCode, Text, Val)                                                                            \
    C(VqposBokCode, BokCode, Text, Val)                                                                                \
    C(VqposOptions, Options, Text, Val)                                                                                \
    C(VqposSclsGroup, SclsGroup, Integer, Ref)                                                                         \
    C(VqposReceiptMuniment, ReceiptMuniment, Integer, Ref)                                                             \
    C(VqposPayMuniment, PayMuniment, Integer, Ref)                                                                     \
    C(VqposPriceChecker, PriceChecker, Boolean, Val)                                                                   \
    C(VqposExportOnly, ExportOnly, Boolean, Val)                                                                       \
    C(VqposSlowNetwork, SlowNetwork, Boolean, Val)                                                                     \
    C(VqposHourShift, HourShift, Integer, Val)                                                                         \
    C(VqposFromNumber, FromNumber, Integer, Val)                                                                       \
    C(VqposToNumber, ToNumber, Integer, Val)                                                                           \
    C(VqposEinvAgent, EinvAgent, Text, Val)                                                                            \
    C(VqposUUID, UUID, Text, Val)

#define DAS_VQPOSRULES_KEYED true
#define DAS_VQPOSRULES_COLUMNS(C)                                                                                      \
    C(CprlID, ID, Integer, Val)                                                                                        \
    C(CprlName, Name, Text, Val)                                                                                       \
    C(CprlGrants, Grants, Text, Val)

#define DAS_VQPOSUSERS_KEYED true
#define DAS_VQPOSUSERS_COLUMNS(C)                                                                                      \
    C(CpusID, ID, Integer, Val)                                                                                        \
    C(CpusPosition, Position, Integer, Val)                                                                            \
    C(CpusPassword, Password, Text, Val)                                                                               \
    C(CpusIsAdmin, IsAdmin, Boolean, Val)                                                                              \
    C(CpusIsModerator, IsModerator, Boolean, Val)                                                                      \
    C(CpusIsModerated, IsModerated, Boolean, Val)                                                                      \
    C(CpusIsAllowReject, IsAllowReject, Boolean, Val)                                                                  \
    C(CpusIsAllowDiscount, IsAllowDiscount, Boolean, Val)                                                              \
    C(CpusLimitDiscount, LimitDiscount, Money, Val)                                                                    \
    C(CpusOptions, Options, Text, Val)                                                                                 \
    C(CpusRule, Rule, Integer, Ref)

#define DAS_VQPOSSESSIONS_KEYED true
#define DAS_VQPOSSESSIONS_COLUMNS(C)                                                                                   \
    C(CpssID, ID, Int64, Val)                                                                                          \
    C(CpssSession, Session, Int64, Val)                                                                                \
    C(CpssCreateDate, CreateDate, DateTime, Val)

#define DAS_VQPOSTABLES_KEYED true
#define DAS_VQPOSTABLES_COLUMNS(C)                                                                                     \
    C(CtblID, ID, Integer, Val)                                                                                        \
    C(CtblName, Name, Text, Val)                                                                                       \
    C(CtblCode, Code, Text, Val)

#define DAS_CTBLGROUPS_KEYED true
#define DAS_CTBLGROUPS_COLUMNS(C)                                                                                      \
    C(CtbgID, ID, Integer, Val)                                                                                        \
    C(CtbgName, Name, Text, Val)                                                                                       \
    C(CtbgItems, Items, Text, Val)

#define DAS_VQPOSPAYMUNIMENTS_KEYED true
#define DAS_VQPOSPAYMUNIMENTS_COLUMNS(C)                                                                               \
    C(CpmnID, ID, Integer, Val)                                                                                        \
    C(CpmnCode, Code, Text, Val)                                                                                       \
    C(CpmnName, Name, Text, Val)                                                                                       \
    C(CpmnAccount, Account, Integer, Ref)                                                                              \
    C(CpmnCommissionRate, CommissionRate, Money, Val)                                                                  \
    C(CpmnIsBank, IsBank, Boolean, Val)                                                                                \
    C(CpmnMuniment, Muniment, Integer, Ref)

#define DAS_CPMNGROUPS_KEYED true
#define DAS_CPMNGROUPS_COLUMNS(C)                                                                                      \
    C(CpngID, ID, Integer, Val)                                                                                        \
    C(CpngName, Name, Text, Val)                                                                                       \
    C(CpngItems, Items, Text, Val)

// --- The own POS bills, lines, payments, delivery customers and bookings.

#define DAS_VQPOSBILLS_KEYED true
#define DAS_VQPOSBILLS_COLUMNS(C)                                                                                      \
    C(CpblID, ID, Int64, Val)                                                                                          \
    C(CpblDate, Date, DateTime, Val)                                                                                   \
    C(CpblPos, Pos, Integer, Val)                                                                                      \
    C(CpblPoint, Point, Integer, Val)                                                                                  \
    C(CpblRefID, RefID, Int64, Val)                                                                                    \
    C(CpblNumber, Number, Int64, Val)                                                                                  \
    C(CpblCode, Code, Text, Val)                                                                                       \
    C(CpblUser, User, Integer, Ref)                                                                                    \
    C(CpblAccount, Account, Integer, Ref)                                                                              \
    C(CpblDealer, Dealer, Integer, Ref)                                                                                \
    C(CpblBranch, Branch, Integer, Ref)                                                                                \
    C(CpblTable, TableFld, Integer, Ref)                                                                               \
    C(CpblSubAccount, SubAccount, Integer, Ref)                                                                        \
    C(CpblDealerUser, DealerUser, Integer, Ref)                                                                        \
    C(CpblMuniment, Muniment, Text, Val)                                                                               \
    C(CpblWarehouse, Warehouse, Integer, Ref)                                                                          \
    C(CpblCur, Cur, Integer, Val)                                                                                      \
    C(CpblEqu, Equ, Double, Val)                                                                                       \
    C(CpblAccCode, AccCode, Text, Val)                                                                                 \
    C(CpblItemsCount, ItemsCount, Integer, Val)                                                                        \
    C(CpblItemsPreTax, ItemsPreTax, Money, Val)                                                                        \
    C(CpblItemsTax, ItemsTax, Money, Val)                                                                              \
    C(CpblItemsTotal, ItemsTotal, Money, Val)                                                                          \
    C(CpblOffer, Offer, Money, Val)                                                                                    \
    C(CpblOfrTotal, OfrTotal, Money, Val)                                                                              \
    C(CpblRebate, Rebate, Money, Val)                                                                                  \
    C(CpblDiscount, Discount, Money, Val)                                                                              \
    C(CpblTotal, Total, Money, Val)                                                                                    \
    C(CpblPaid, Paid, Money, Val)                                                                                      \
    C(CpblBank, Bank, Money, Val)                                                                                      \
    C(CpblCash, Cash, Money, Val)                                                                                      \
    C(CpblDebt, Debt, Money, Val)                                                                                      \
    C(CpblRound, Round, Money, Val)                                                                                    \
    C(CpblCommission, Commission, Money, Val)                                                                          \
    C(CpblNote, Note, Text, Val)                                                                                       \
    C(CpblSession, Session, Int64, Ref)                                                                                \
    C(CpblBilID, BilID, Int64, Ref)                                                                                    \
    C(CpblPayID, PayID, Int64, Ref)                                                                                    \
    C(CpblEID, EID, Int64, Val)                                                                                        \
    C(CpblEUUID, EUUID, Text, Val)                                                                                     \
    C(CpblENumber, ENumber, Text, Val)                                                                                 \
    C(CpblERefNumber, ERefNumber, Text, Val)                                                                           \
    C(CpblEIsStandard, EIsStandard, Boolean, Val)                                                                      \
    C(CpblEPIH, EPIH, Text, Val)                                                                                       \
    C(CpblEHash, EHash, Text, Val)                                                                                     \
    C(CpblEBarcode, EBarcode, Text, Val)                                                                               \
    C(CpblEInvoice, EInvoice, Text, Val)                                                                               \
    C(CpblEStatus, EStatus, Text, Val)                                                                                 \
    C(CpblEUploaded, EUploaded, Boolean, Val)                                                                          \
    C(CpblEAgent, EAgent, Text, Val)                                                                                   \
    C(CpblETaxNumber, ETaxNumber, Text, Val)

#define DAS_CPBLITEMS_KEYED false
#define DAS_CPBLITEMS_COLUMNS(C)                                                                                       \
    C(CbltmMaster, Master, Int64, Val)                                                                                 \
    C(CbltmNumber, Number, Integer, Val)                                                                               \
    C(CbltmElement, Element, Integer, Val)                                                                             \
    C(CbltmUnity, Unity, Integer, Val)                                                                                 \
    C(CbltmCategory, Category, Integer, Ref)                                                                           \
    C(CbltmVariety, Variety, Integer, Ref)                                                                             \
    C(CbltmBarcode, Barcode, Text, Val)                                                                                \
    C(CbltmSerials, Serials, Text, Val)                                                                                \
    C(CbltmIsDoubleSerials, IsDoubleSerials, Boolean, Val)                                                             \
    C(CbltmSize, Size, Double, Val)                                                                                    \
    C(CbltmQnt, Qnt, Money, Val)                                                                                       \
    C(CbltmPackQnt, PackQnt, Money, Val)                                                                               \
    C(CbltmPrice, Price, Money, Val)                                                                                   \
    C(CbltmTotal, Total, Money, Val)                                                                                   \
    C(CbltmDiscountRate, DiscountRate, Money, Val)                                                                     \
    C(CbltmDiscount, Discount, Money, Val)                                                                             \
    C(CbltmTaxRate, TaxRate, Money, Val)                                                                               \
    C(CbltmTaxFees, TaxFees, Money, Val)                                                                               \
    C(CbltmTax, Tax, Money, Val)                                                                                       \
    C(CbltmQualifies, Qualifies, Text, Val)                                                                            \
    C(CbltmNote, Note, Text, Val)                                                                                      \
    C(CbltmModifiers, Modifiers, Text, Val)

#define DAS_VQPOSPAYMENTS_KEYED false
#define DAS_VQPOSPAYMENTS_COLUMNS(C)                                                                                   \
    C(CpayMaster, Master, Int64, Val)                                                                                  \
    C(CpayNumber, Number, Integer, Val)                                                                                \
    C(CpayMuniment, Muniment, Integer, Val)                                                                            \
    C(CpayIsBank, IsBank, Boolean, Val)                                                                                \
    C(CpayValue, Value, Money, Val)                                                                                    \
    C(CpayCommission, Commission, Money, Val)

#define DAS_VQPOSACCDELIVERS_KEYED false
#define DAS_VQPOSACCDELIVERS_COLUMNS(C)                                                                                \
    C(CadlvPos, Pos, Integer, Val)                                                                                     \
    C(CadlvID, ID, Integer, Val)                                                                                       \
    C(CadlvCode, Code, Text, Val)                                                                                      \
    C(CadlvPhone, Phone, Text, Val)                                                                                    \
    C(CadlvName, Name, Text, Val)                                                                                      \
    C(CadlvAddress, Address, Text, Val)                                                                                \
    C(CadlvLocation, Location, Text, Val)                                                                              \
    C(CadlvNote, Note, Text, Val)                                                                                      \
    C(CadlvAccount, Account, Integer, Ref)

#define DAS_VQPOSBOOKINGS_KEYED true
#define DAS_VQPOSBOOKINGS_COLUMNS(C)                                                                                   \
    C(CbokID, ID, Int64, Val)                                                                                          \
    C(CbokSession, Session, Int64, Val)                                                                                \
    C(CbokName, Name, Text, Val)                                                                                       \
    C(CbokCode, Code, Text, Val)                                                                                       \
    C(CbokResource, Resource, Integer, Ref)                                                                            \
    C(CbokBarcode, Barcode, Integer, Ref)                                                                              \
    C(CbokNumberPrefix, NumberPrefix, Text, Val)                                                                       \
    C(CbokFromDate, FromDate, DateTime, Val)                                                                           \
    C(CbokToDate, ToDate, DateTime, Val)                                                                               \
    C(CbokInactive, Inactive, Boolean, Val)                                                                            \
    C(CbokNote, Note, Text, Val)                                                                                       \
    C(CbokReserved, Reserved, Text, Val)                                                                               \
    C(CbokCreateDate, CreateDate, DateTime, Val)

#define DAS_CBOKRESOURCES_KEYED true
#define DAS_CBOKRESOURCES_COLUMNS(C)                                                                                   \
    C(CkrsID, ID, Integer, Val)                                                                                        \
    C(CkrsCode, Code, Text, Val)                                                                                       \
    C(CkrsName, Name, Text, Val)                                                                                       \
    C(CkrsItems, Items, Text, Val)

// --- Aldelo points, orders, lines and cashier sessions.

#define DAS_ALDPOSES_KEYED true
#define DAS_ALDPOSES_COLUMNS(C)                                                                                        \
    C(AdpID, ID, Integer, Val)                                                                                         \
    C(AdpName, Name, Text, Val)                                                                                        \
    C(AdpHost, Host, Text, Val)                                                                                        \
    C(AdpWarehouse, Warehouse, Integer, Ref)                                                                           \
    C(AdpBranch, Branch, Integer, Ref)                                                                                 \
    C(AdpSubAccount, SubAccount, Integer, Ref)                                                                         \
    C(AdpAccGroup, AccGroup, Integer, Ref)                                                                             \
    C(AdpEmpGroup, EmpGroup, Integer, Ref)                                                                             \
    C(AdpDscJob, DscJob, Integer, Ref)                                                                                 \
    C(AdpDscSecurity, DscSecurity, Integer, Ref)                                                                       \
    C(AdpDscAccessCode, DscAccessCode, Integer, Ref)                                                                   \
    C(AdpDscIsSecLang, DscIsSecLang, Integer, Ref)                                                                     \
    C(AdpMatGroup, MatGroup, Integer, Ref)                                                                             \
    C(AdpDscGroup, DscGroup, Integer, Ref)                                                                             \
    C(AdpDscCategory, DscCategory, Integer, Ref)                                                                       \
    C(AdpDscIndex, DscIndex, Integer, Ref)                                                                             \
    C(AdpDscMatLang, DscMatLang, Integer, Ref)                                                                         \
    C(AdpSalePrice, SalePrice, Integer, Ref)                                                                           \
    C(AdpAccCash, AccCash, Integer, Ref)                                                                               \
    C(AdpAccDiff, AccDiff, Integer, Ref)                                                                               \
    C(AdpAccSale, AccSale, Integer, Ref)                                                                               \
    C(AdpSaleMuniment, SaleMuniment, Integer, Ref)                                                                     \
    C(AdpVouMuniment, VouMuniment, Integer, Ref)                                                                       \
    C(AdpHourShift, HourShift, Integer, Val)                                                                           \
    C(AdpSuspend, Suspend, Boolean, Val)

#define DAS_ALDBILLS_KEYED true
#define DAS_ALDBILLS_COLUMNS(C)                                                                                        \
    C(AdbID, ID, Int64, Val)                                                                                           \
    C(AdbPos, Pos, Integer, Val)                                                                                       \
    C(AdbDate, Date, DateTime, Val)                                                                                    \
    C(AdbEmployee, Employee, Integer, Ref)                                                                             \
    C(AdbAccount, Account, Integer, Ref)                                                                               \
    C(AdbBilDate, BilDate, DateTime, Val)                                                                              \
    C(AdbDue, Due, Money, Val)                                                                                         \
    C(AdbDiscount, Discount, Money, Val)                                                                               \
    C(AdbNote, Note, Text, Val)                                                                                        \
    C(AdbBill, Bill, Int64, Ref)                                                                                       \
    C(AdbWarehouse, Warehouse, Integer, Ref)                                                                           \
    C(AdbBranch, Branch, Integer, Ref)                                                                                 \
    C(AdbSubAccount, SubAccount, Integer, Ref)                                                                         \
    C(AdbAccDealer, AccDealer, Integer, Ref)                                                                           \
    C(AdbStationID, StationID, Integer, Val)                                                                           \
    C(AdbRefID, RefID, Int64, Val)                                                                                     \
    C(AdbSession, Session, Int64, Ref)                                                                                 \
    C(AdbIsVoid, IsVoid, Boolean, Val)                                                                                 \
    C(AdbVoidText, VoidText, Text, Val)

#define DAS_ADBITEMS_KEYED false
#define DAS_ADBITEMS_COLUMNS(C)                                                                                        \
    C(AdtmMaster, Master, Int64, Val)                                                                                  \
    C(AdtmNumber, Number, Integer, Val)                                                                                \
    C(AdtmElement, Element, Integer, Val)                                                                              \
    C(AdtmUnity, Unity, Integer, Val)                                                                                  \
    C(AdtmCategory, Category, Integer, Ref)                                                                            \
    C(AdtmVariety, Variety, Integer, Ref)                                                                              \
    C(AdtmSize, Size, Double, Val)                                                                                     \
    C(AdtmQnt, Qnt, Money, Val)                                                                                        \
    C(AdtmPrice, Price, Money, Val)                                                                                    \
    C(AdtmDiscountRate, DiscountRate, Money, Val)                                                                      \
    C(AdtmDiscount, Discount, Money, Val)                                                                              \
    C(AdtmDiscountText, DiscountText, Text, Val)                                                                       \
    C(AdtmNote, Note, Text, Val)

#define DAS_ALDCASHIERS_KEYED true
#define DAS_ALDCASHIERS_COLUMNS(C)                                                                                     \
    C(AdcID, ID, Int64, Val)                                                                                           \
    C(AdcPos, Pos, Integer, Val)                                                                                       \
    C(AdcDate, Date, DateTime, Val)                                                                                    \
    C(AdcEmployee, Employee, Integer, Ref)                                                                             \
    C(AdcCashTray, CashTray, Integer, Val)                                                                             \
    C(AdcSignInDate, SignInDate, DateTime, Val)                                                                        \
    C(AdcStartAmount, StartAmount, Money, Val)                                                                         \
    C(AdcSignOutDate, SignOutDate, DateTime, Val)                                                                      \
    C(AdcEndAmount, EndAmount, Money, Val)                                                                             \
    C(AdcDiscrepancy, Discrepancy, Money, Val)                                                                         \
    C(AdcNote, Note, Text, Val)                                                                                        \
    C(AdcManager, Manager, Integer, Ref)                                                                               \
    C(AdcVoucher, Voucher, Int64, Ref)                                                                                 \
    C(AdcStationID, StationID, Integer, Val)                                                                           \
    C(AdcRefID, RefID, Int64, Val)                                                                                     \
    C(AdcSession, Session, Int64, Ref)

// --- Casio register points, payment codes, files, item rows and payments.

#define DAS_CASPOSES_KEYED true
#define DAS_CASPOSES_COLUMNS(C)                                                                                        \
    C(CspID, ID, Integer, Val)                                                                                         \
    C(CspName, Name, Text, Val)                                                                                        \
    C(CspDevice, Device, Text, Val)                                                                                    \
    C(CspWorkDir, WorkDir, Text, Val)                                                                                  \
    C(CspAccSale, AccSale, Integer, Ref)                                                                               \
    C(CspWarehouse, Warehouse, Integer, Ref)                                                                           \
    C(CspBranch, Branch, Integer, Ref)                                                                                 \
    C(CspSubAccount, SubAccount, Integer, Ref)                                                                         \
    C(CspSaleMuniment, SaleMuniment, Integer, Ref)                                                                     \
    C(CspSuspend, Suspend, Boolean, Val)

#define DAS_CSPPAYMENTS_KEYED false
#define DAS_CSPPAYMENTS_COLUMNS(C)                                                                                     \
    C(CppyMaster, Master, Integer, Val)                                                                                \
    C(CppyNumber, Number, Integer, Val)                                                                                \
    C(CppyCode, Code, Text, Val)                                                                                       \
    C(CppyMuniment, Muniment, Integer, Ref)

#define DAS_CASFILES_KEYED true
#define DAS_CASFILES_COLUMNS(C)                                                                                        \
    C(CsflID, ID, Integer, Val)                                                                                        \
    C(CsflName, Name, Text, Val)                                                                                       \
    C(CsflFullName, FullName, Text, Val)                                                                               \
    C(CsflMD5, MD5, Text, Val)                                                                                         \
    C(CsflOID, OID, Text, Val)                                                                                         \
    C(CsflPosID, PosID, Integer, Ref)                                                                                  \
    C(CsflDevice, Device, Text, Val)                                                                                   \
    C(CsflCreateDate, CreateDate, DateTime, Val)

#define DAS_CASBILLS_KEYED true
#define DAS_CASBILLS_COLUMNS(C)                                                                                        \
    C(CsblID, ID, Int64, Val)                                                                                          \
    C(CsblPosID, PosID, Integer, Val)                                                                                  \
    C(CsblFileID, FileID, Integer, Val)                                                                                \
    C(CsblBarcode, Barcode, Text, Val)                                                                                 \
    C(CsblDate, Date, DateTime, Val)                                                                                   \
    C(CsblElement, Element, Integer, Val)                                                                              \
    C(CsblUnity, Unity, Integer, Val)                                                                                  \
    C(CsblCategory, Category, Integer, Ref)                                                                            \
    C(CsblVariety, Variety, Integer, Ref)                                                                              \
    C(CsblSize, Size, Double, Val)                                                                                     \
    C(CsblQnt, Qnt, Money, Val)                                                                                        \
    C(CsblPrice, Price, Money, Val)                                                                                    \
    C(CsblTotal, Total, Money, Val)                                                                                    \
    C(CsblDiscount, Discount, Money, Val)                                                                              \
    C(CsblTaxFees, TaxFees, Money, Val)                                                                                \
    C(CsblTax, Tax, Money, Val)                                                                                        \
    C(CsblNote, Note, Text, Val)                                                                                       \
    C(CsblTerminal, Terminal, Text, Val)                                                                               \
    C(CsblCounter, Counter, Text, Val)                                                                                 \
    C(CsblBilID, BilID, Int64, Ref)

#define DAS_CASPAYMENTS_KEYED true
#define DAS_CASPAYMENTS_COLUMNS(C)                                                                                     \
    C(CspyID, ID, Int64, Val)                                                                                          \
    C(CspyPosID, PosID, Integer, Val)                                                                                  \
    C(CspyFileID, FileID, Integer, Val)                                                                                \
    C(CspyName, Name, Text, Val)                                                                                       \
    C(CspyCode, Code, Text, Val)                                                                                       \
    C(CspyDate, Date, DateTime, Val)                                                                                   \
    C(CspyCount, Count, Integer, Val)                                                                                  \
    C(CspyValue, Value, Money, Val)                                                                                    \
    C(CspyTerminal, Terminal, Text, Val)                                                                               \
    C(CspyCounter, Counter, Text, Val)                                                                                 \
    C(CspyPayID, PayID, Int64, Ref)

// --- The own POS points' master data.

#define DAS_VQPOSACCINFO_KEYED false
#define DAS_VQPOSACCINFO_COLUMNS(C)                                                                                    \
    C(CanfAccount, Account, Integer, Val)                                                                              \
    C(CanfNumber, Number, Integer, Val)                                                                                \
    C(CanfDiscount, Discount, Money, Val)                                                                              \
    C(CanfLimit, Limit, Money, Val)                                                                                    \
    C(CanfPriceRate, PriceRate, Money, Val)                                                                            \
    C(CanfPriceRound, PriceRound, Money, Val)

#define DAS_VQPOSACCMATPRICES_KEYED false
#define DAS_VQPOSACCMATPRICES_COLUMNS(C)                                                                               \
    C(CampAccount, Account, Integer, Val)                                                                              \
    C(CampMaterials, Materials, Text, Val)

#define DAS_VQPOSOFFERS_KEYED true
#define DAS_VQPOSOFFERS_COLUMNS(C)                                                                                     \
    C(CofrID, ID, Int64, Val)                                                                                          \
    C(CofrName, Name, Text, Val)                                                                                       \
    C(CofrCode, Code, Text, Val)                                                                                       \
    C(CofrFromDate, FromDate, DateTime, Val)                                                                           \
    C(CofrToDate, ToDate, DateTime, Val)                                                                               \
    C(CofrInActive, InActive, Boolean, Val)                                                                            \
    C(CofrNote, Note, Text, Val)                                                                                       \
    C(CofrData, Data, Text, Val)

#define DAS_CMATGROUPS_KEYED true
#define DAS_CMATGROUPS_COLUMNS(C)                                                                                      \
    C(CmtgID, ID, Integer, Val)                                                                                        \
    C(CmtgName, Name, Text, Val)                                                                                       \
    C(CmtgItems, Items, Text, Val)                                                                                     \
    C(CmtgForeColor, ForeColor, Integer, Val)                                                                          \
    C(CmtgBackColor, BackColor, Integer, Val)                                                                          \
    C(CmtgIsMatGroup, IsMatGroup, Boolean, Val)                                                                        \
    C(CmtgIsPrinterGroup, IsPrinterGroup, Boolean, Val)

#define DAS_VQPOSMATPRINTERS_KEYED true
#define DAS_VQPOSMATPRINTERS_COLUMNS(C)                                                                                \
    C(CpmptID, ID, Integer, Val)                                                                                       \
    C(CpmptName, Name, Text, Val)                                                                                      \
    C(CpmptGroup, Group, Integer, Ref)                                                                                 \
    C(CpmptIsBarcode, IsBarcode, Boolean, Val)

#define DAS_VQPOSMODIFIERS_KEYED true
#define DAS_VQPOSMODIFIERS_COLUMNS(C)                                                                                  \
    C(CmodiID, ID, Integer, Val)                                                                                       \
    C(CmodiName, Name, Text, Val)                                                                                      \
    C(CmodiQnt, Qnt, Money, Val)                                                                                       \
    C(CmodiPrice, Price, Money, Val)                                                                                   \
    C(CmodiMaterials, Materials, Text, Val)

#define DAS_TRVSUBMATERIALS_KEYED false
#define DAS_TRVSUBMATERIALS_COLUMNS(C)                                                                                 \
    C(SsmatMaster, Master, Integer, Val)                                                                               \
    C(SsmatNumber, Number, Integer, Val)                                                                               \
    C(SsmatElement, Element, Integer, Val)                                                                             \
    C(SsmatQnt, Qnt, Money, Val)

#define DAS_TRVGROUPSCOLORS_KEYED true
#define DAS_TRVGROUPSCOLORS_COLUMNS(C)                                                                                 \
    C(ShgcID, ID, Integer, Val)                                                                                        \
    C(ShgcBackColor, BackColor, Integer, Val)                                                                          \
    C(ShgcFontColor, FontColor, Integer, Val)

#define DAS_TRVUSERS_KEYED true
#define DAS_TRVUSERS_COLUMNS(C)                                                                                        \
    C(ShusID, ID, Integer, Val)                                                                                        \
    C(ShusPosition, Position, Integer, Val)                                                                            \
    C(ShusPassword, Password, Text, Val)                                                                               \
    C(ShusIsAdmin, IsAdmin, Boolean, Val)                                                                              \
    C(ShusIsModerator, IsModerator, Boolean, Val)                                                                      \
    C(ShusIsModerated, IsModerated, Boolean, Val)                                                                      \
    C(ShusIsAllowReject, IsAllowReject, Boolean, Val)                                                                  \
    C(ShusIsAllowDiscount, IsAllowDiscount, Boolean, Val)                                                              \
    C(ShusLimitDiscount, LimitDiscount, Money, Val)

#define DAS_TRVBANKS_KEYED true
#define DAS_TRVBANKS_COLUMNS(C)                                                                                        \
    C(ElmID, ID, Integer, Val)                                                                                         \
    C(ElmClassName, ClassName, Text, Val)                                                                              \
    C(ElmCode, Code, Text, Val)                                                                                        \
    C(ElmName, Name, Text, Val)                                                                                        \
    C(ElmIsBook, IsBook, Boolean, Val)                                                                                 \
    C(ElmParent, Parent, Integer, Val)                                                                                 \
    C(ElmBarcode, Barcode, Text, Val)                                                                                  \
    C(ElmRefID, RefID, Integer, Val)                                                                                   \
    C(ElmLevel, Level, Integer, Val)                                                                                   \
    C(ElmInactive, Inactive, Boolean, Val)                                                                             \
    C(ElmDepartment, Department, Integer, Val)                                                                         \
    C(ElmInfo, Info, Text, Val)                                                                                        \
    C(ElmImage, Image, Int64, Val)                                                                                     \
    C(ElmLocation, Location, Text, Val)                                                                                \
    C(ElmCreateDate, CreateDate, DateTime, Val)                                                                        \
    C(ShbkAccount, Account, Integer, Ref)                                                                              \
    C(ShbkCommission, Commission, Money, Val)

#define DAS_TRVOFFERS_KEYED true
#define DAS_TRVOFFERS_COLUMNS(C)                                                                                       \
    C(ShofID, ID, Int64, Val)                                                                                          \
    C(ShofName, Name, Text, Val)                                                                                       \
    C(ShofCode, Code, Text, Val)                                                                                       \
    C(ShofFromDate, FromDate, DateTime, Val)                                                                           \
    C(ShofToDate, ToDate, DateTime, Val)                                                                               \
    C(ShofIsActive, IsActive, Boolean, Val)                                                                            \
    C(ShofNote, Note, Text, Val)

#define DAS_SHOFITEMS_KEYED true
#define DAS_SHOFITEMS_COLUMNS(C)                                                                                       \
    C(SftmID, ID, Int64, Val)                                                                                          \
    C(SftmMaster, Master, Int64, Val)                                                                                  \
    C(SftmName, Name, Text, Val)                                                                                       \
    C(SftmIsActive, IsActive, Boolean, Val)                                                                            \
    C(SftmWhenGroup, WhenGroup, Integer, Ref)                                                                          \
    C(SftmWhenMaterial, WhenMaterial, Integer, Ref)                                                                    \
    C(SftmWhenMatBarcode, WhenMatBarcode, Text, Val)                                                                   \
    C(SftmWhenScores, WhenScores, Integer, Val)                                                                        \
    C(SftmWhenTotal, WhenTotal, Money, Val)                                                                            \
    C(SftmWhenItemTotal, WhenItemTotal, Money, Val)                                                                    \
    C(SftmWhenItemQnt, WhenItemQnt, Money, Val)                                                                        \
    C(SftmWhenForEach, WhenForEach, Boolean, Val)                                                                      \
    C(SftmWhenAnyMaterial, WhenAnyMaterial, Boolean, Val)                                                              \
    C(SftmWhenShareValues, WhenShareValues, Boolean, Val)                                                              \
    C(SftmMaterial, Material, Integer, Ref)                                                                            \
    C(SftmMatBarcode, MatBarcode, Text, Val)                                                                           \
    C(SftmPrice, Price, Money, Val)                                                                                    \
    C(SftmQnt, Qnt, Money, Val)                                                                                        \
    C(SftmDiscount, Discount, Money, Val)                                                                              \
    C(SftmLimit, Limit, Money, Val)                                                                                    \
    C(SftmIsBonus, IsBonus, Boolean, Val)

#define DAS_TRVACCOUNTS_KEYED true
#define DAS_TRVACCOUNTS_COLUMNS(C)                                                                                     \
    C(ShacID, ID, Integer, Val)                                                                                        \
    C(ShacDiscount, Discount, Money, Val)

#define DAS_MOBILEDEVICES_KEYED true
#define DAS_MOBILEDEVICES_COLUMNS(C)                                                                                   \
    C(MbdvID, ID, Integer, Val)                                                                                        \
    C(MbdvGuid, Guid, Text, Val)                                                                                       \
    C(MbdvName, Name, Text, Val)                                                                                       \
    C(MbdvSuspend, Suspend, Boolean, Val)                                                                              \
    C(MbdvDeviceID, DeviceID, Text, Val)                                                                               \
    C(MbdvDeviceInfo, DeviceInfo, Text, Val)                                                                           \
    C(MbdvDeviceUserName, DeviceUserName, Text, Val)                                                                   \
    C(MbdvData, Data, Text, Val)

#define DAS_MOBILEDATA_KEYED true
#define DAS_MOBILEDATA_COLUMNS(C)                                                                                      \
    C(MbdtID, ID, Int64, Val)                                                                                          \
    C(MbdtGuid, Guid, Text, Val)                                                                                       \
    C(MbdtDevice, Device, Integer, Val)                                                                                \
    C(MbdtAccount, Account, Integer, Ref)                                                                              \
    C(MbdtSubAccount, SubAccount, Integer, Ref)                                                                        \
    C(MbdtDealer, Dealer, Integer, Ref)                                                                                \
    C(MbdtWarehouse, Warehouse, Integer, Ref)                                                                          \
    C(MbdtCount, Count, Integer, Val)                                                                                  \
    C(MbdtTax, Tax, Money, Val)                                                                                        \
    C(MbdtTotal, Total, Money, Val)                                                                                    \
    C(MbdtDoc, Doc, Text, Val)                                                                                         \
    C(MbdtNote, Note, Text, Val)                                                                                       \
    C(MbdtCreateDate, CreateDate, DateTime, Val)                                                                       \
    C(MbdtItems, Items, Text, Val)                                                                                     \
    C(MbdtIsCash, IsCash, Boolean, Val)                                                                                \
    C(MbdtIsBank, IsBank, Boolean, Val)                                                                                \
    C(MbdtJournal, Journal, Int64, Ref)                                                                                \
    C(MbdtNumberID, NumberID, Text, Val)                                                                               \
    C(MbdtIsSynced, IsSynced, Boolean, Val)                                                                            \
    C(MbdtIsDeleted, IsDeleted, Boolean, Val)                                                                          \
    C(MbdtDeleteDate, DeleteDate, DateTime, Val)                                                                       \
    C(MbdtEInvoice, EInvoice, Integer, Ref)

// --- the column names of each table ----------------------------------------------------------------

#define DAS_COLUMN_NAME(Column, Field, Type, Kind) std::string_view(#Column),

inline constexpr std::array sDasSessionsFields{DAS_DASSESSIONS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sDasBarcodesFields{DAS_DASBARCODES_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sTrvPosesFields{DAS_TRVPOSES_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sTrvPointsFields{DAS_TRVPOINTS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sTrvSessionsFields{DAS_TRVSESSIONS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sTrvBillsFields{DAS_TRVBILLS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sShbItemsFields{DAS_SHBITEMS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sShbPaymentsFields{DAS_SHBPAYMENTS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sVqePosesFields{DAS_VQEPOSES_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sVqposRulesFields{DAS_VQPOSRULES_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sVqposUsersFields{DAS_VQPOSUSERS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sVqposSessionsFields{DAS_VQPOSSESSIONS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sVqposTablesFields{DAS_VQPOSTABLES_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sCtblGroupsFields{DAS_CTBLGROUPS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sVqposPayMunimentsFields{DAS_VQPOSPAYMUNIMENTS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sCpmnGroupsFields{DAS_CPMNGROUPS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sVqposBillsFields{DAS_VQPOSBILLS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sCpblItemsFields{DAS_CPBLITEMS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sVqposPaymentsFields{DAS_VQPOSPAYMENTS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sVqposAccDeliversFields{DAS_VQPOSACCDELIVERS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sVqposBookingsFields{DAS_VQPOSBOOKINGS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sCbokResourcesFields{DAS_CBOKRESOURCES_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sAldPosesFields{DAS_ALDPOSES_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sAldBillsFields{DAS_ALDBILLS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sAdbItemsFields{DAS_ADBITEMS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sAldCashiersFields{DAS_ALDCASHIERS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sCasPosesFields{DAS_CASPOSES_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sCspPaymentsFields{DAS_CSPPAYMENTS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sCasFilesFields{DAS_CASFILES_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sCasBillsFields{DAS_CASBILLS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sCasPaymentsFields{DAS_CASPAYMENTS_COLUMNS(DAS_COLUMN_NAME)};

inline constexpr std::array sVqposAccInfoFields{DAS_VQPOSACCINFO_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sVqposAccMatPricesFields{DAS_VQPOSACCMATPRICES_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sVqposOffersFields{DAS_VQPOSOFFERS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sCmatGroupsFields{DAS_CMATGROUPS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sVqposMatPrintersFields{DAS_VQPOSMATPRINTERS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sVqposModifiersFields{DAS_VQPOSMODIFIERS_COLUMNS(DAS_COLUMN_NAME)};

inline constexpr std::array sTrvSubMaterialsFields{DAS_TRVSUBMATERIALS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sTrvGroupsColorsFields{DAS_TRVGROUPSCOLORS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sTrvUsersFields{DAS_TRVUSERS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sTrvBanksFields{DAS_TRVBANKS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sTrvOffersFields{DAS_TRVOFFERS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sShofItemsFields{DAS_SHOFITEMS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sTrvAccountsFields{DAS_TRVACCOUNTS_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sMobileDevicesFields{DAS_MOBILEDEVICES_COLUMNS(DAS_COLUMN_NAME)};
inline constexpr std::array sMobileDataFields{DAS_MOBILEDATA_COLUMNS(DAS_COLUMN_NAME)};

#undef DAS_COLUMN_NAME
