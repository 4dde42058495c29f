/*
 * Keeps one macro list of columns per table and expands the lists once, at the end, into
 * compile-time arrays of column names. The caller passes the name of a three-argument macro as C,
 * and the list calls it row after row with nothing in between, so C has to bring its own comma or
 * semicolon. An element table is put together from the shared element list and an OWN list, and
 * just the OWN part reaches its array. The lists stay defined after the header, ready for other
 * expansions, so editing a row changes each expansion together, in the same order.
 */
#pragma once

// The accounting tables, one column table per table (unit vqaConsts), and the
// column names of each as a constant array s<Table>Fields.
//
// A table VQA_<TABLE>_COLUMNS(C) calls C(Column, Field, Type) once per column,
// in the table's column order: the column's full name, the record field it
// fills (the name without the table's prefix; TypeFld for a "<prefix>Type"
// column) and the field's type, one of Integer (32-bit), Int64, Currency
// (money, four decimals), Double, DateTime, Text and Boolean. The records of
// vqaElements are made from these tables, as the arrays below are, so a column
// is named in one place only.
//
// VQA_<TABLE>_KEYED says whether the table's first column is a numeric key of
// its own (the record then has UID() and the select by key). CurExchanges is
// keyed by its text column CexgUID, which its record selects by on its own.
//
// The element tables (Regions, Accounts, DraftAccounts, SubAccounts, Branches,
// Batches) begin with the fifteen element columns of the core's Elements
// (VQA_ELEMENT_COLUMNS, the same as sElementsFields of
// core/session/vqeElements.h); their arrays hold only their own columns, and
// DraftAccounts, which has none, has no array.
//
// Document ids, journals, sessions and references are Int64 everywhere.

#include <array>
#include <string_view>

// --- the element columns ------------------------------------------------------------------------

#define VQA_ELEMENT_COLUMNS(C)                                                                                         \
    C(ElmID, ID, Integer)                                                                                              \
    C(ElmClassName, ClassName, Text)                                                                                   \
    C(ElmCode, Code, Text)                                                                                             \
    C(ElmName, Name, Text)                                                                                             \
    C(ElmIsBook, IsBook, Boolean)                                                                                      \
    C(ElmParent, Parent, Integer)                                                                                      \
    C(ElmBarcode, Barcode, Text)                                                                                       \
    C(ElmRefID, RefID, Integer)                                                                                        \
    C(ElmLevel, Level, Integer)                                                                                        \
    C(ElmInactive, Inactive, Boolean)                                                                                  \
    C(ElmDepartment, Department, Integer)                                                                              \
    C(ElmInfo, Info, Text)                                                                                             \
    C(ElmImage, Image, Int64)                                                                                          \
    C(ElmLocation, Location, Text)                                                                                     \
    C(ElmCreateDate, CreateDate, DateTime)

// --- master tables ------------------------------------------------------------------------------

#define VQA_CURRENCIES_KEYED true
// One row serves several uses. With VQA_COLUMN_NAME, C(CurPartValue, PartValue, Integer) becomes
// std::string_view("CurPartValue"), while a C that declares members would use the other two
// arguments. CurEqu, CurBuy and CurSale are Double and not Currency, so they are not held to four
// decimals. Each line but the last ends in a backslash: a column added at the end needs one on the
// line above it, or it falls outside the list.
#define VQA_CURRENCIES_COLUMNS(C)                                                                                      \
    C(CurID, ID, Integer)                                                                                              \
    C(CurName, Name, Text)                                                                                             \
    C(CurCode, Code, Text)                                                                                             \
    C(CurPartName, PartName, Text)                                                                                     \
    C(CurPartValue, PartValue, Integer)                                                                                \
    C(CurEqu, Equ, Double)                                                                                             \
    C(CurBuy, Buy, Double)                                                                                             \
    C(CurSale, Sale, Double)                                                                                           \
    C(CurDate, Date, DateTime)

// The flag expands to a plain true or false, so it can be used in a constant expression, as a
// template argument or in an #if. It describes the first row of the list that follows, so the two
// have to be changed together.
#define VQA_CURHISTORY_KEYED true
// Do not put a // comment between the rows. Lines ending in a backslash are joined before comments
// are removed, so such a comment would swallow the rest of the list without an error at that
// place. CrhEqu, CrhBuy and CrhSale have the same field names and types as the matching rows of
// Currencies, so values can be copied between the two records by field name.
#define VQA_CURHISTORY_COLUMNS(C)                                                                                      \
    C(CrhID, ID, Integer)                                                                                              \
    C(CrhCur, Cur, Integer)                                                                                            \
    C(CrhDate, Date, DateTime)                                                                                         \
    C(CrhEqu, Equ, Double)                                                                                             \
    C(CrhBuy, Buy, Double)                                                                                             \
    C(CrhSale, Sale, Double)                                                                                           \
    C(CrhSession, Session, Int64)                                                                                      \
    C(CrhCreateDate, CreateDate, DateTime)

// This holds only while MshpID stays the first row. A column inserted above it would be taken for
// the key by code that relies on the flag.
#define VQA_MEMBERSHIPS_KEYED true
// MshpPoints, MshpPointDebit and MshpPointCredit are Currency and keep four decimals, while the
// points moved in PointData are Double. Code that compares or adds the two has to choose one type
// and round on purpose.
#define VQA_MEMBERSHIPS_COLUMNS(C)                                                                                     \
    C(MshpID, ID, Integer)                                                                                             \
    C(MshpName, Name, Text)                                                                                            \
    C(MshpCode, Code, Text)                                                                                            \
    C(MshpIndex, Index, Integer)                                                                                       \
    C(MshpPoints, Points, Currency)                                                                                    \
    C(MshpPointDebit, PointDebit, Currency)                                                                            \
    C(MshpPointCredit, PointCredit, Currency)

// The key meant here is ElmID, the first row of the shared element list, and not a column of the
// OWN list. The flag is therefore true of VQA_REGIONS_COLUMNS and not of VQA_REGIONS_OWN_COLUMNS.
#define VQA_REGIONS_KEYED true
// Kept apart from the element columns so that it can be expanded alone for the array. RgnType
// shows that a field name cannot always be had by cutting the prefix off the column: the result
// would be Type, but the field is TypeFld. Take the second argument of the row instead.
#define VQA_REGIONS_OWN_COLUMNS(C)                                                                                     \
    C(RgnFullName, FullName, Text)                                                                                     \
    C(RgnType, TypeFld, Integer)
// The two lists stand side by side without a comma, which works because C brings the separator.
// The element rows come first, so this table has 15 + 2 = 17 columns, with ElmID at index 0 and
// RgnFullName at index 15.
#define VQA_REGIONS_COLUMNS(C) VQA_ELEMENT_COLUMNS(C) VQA_REGIONS_OWN_COLUMNS(C)

// As with Regions, the key is ElmID. It is an Integer, and so are the columns of the other tables
// whose field is named Account.
#define VQA_ACCOUNTS_KEYED true
// These rows are expanded into one record together with the element rows, so no field name may
// occur in both lists. AccCreateDate_ keeps its underscore in the field for that reason: as
// CreateDate it would clash with the field of ElmCreateDate. AccxxxDepartment likewise stays apart
// from ElmDepartment, and is Int64 where that one is Integer. Watch the pairs AccFinal and
// AccIsFinal, AccDealer and AccIsDealer, AccContact and AccIsContact: the first of each is an
// Integer and the second a Boolean, and C++ converts between them silently.
#define VQA_ACCOUNTS_OWN_COLUMNS(C)                                                                                    \
    C(AccFinal, Final, Integer)                                                                                        \
    C(AccDealer, Dealer, Integer)                                                                                      \
    C(AccType, TypeFld, Integer)                                                                                       \
    C(AccFullName, FullName, Text)                                                                                     \
    C(AccIsFinal, IsFinal, Boolean)                                                                                    \
    C(AccIsDealer, IsDealer, Boolean)                                                                                  \
    C(AccIsContact, IsContact, Boolean)                                                                                \
    C(AccCreateDate_, CreateDate_, DateTime)                                                                           \
    C(AccRegion, Region, Integer)                                                                                      \
    C(AccMembership, Membership, Integer)                                                                              \
    C(AccUseSubAccount, UseSubAccount, Boolean)                                                                        \
    C(AccSubAccounts, SubAccounts, Boolean)                                                                            \
    C(AccMinBalance, MinBalance, Currency)                                                                             \
    C(AccMaxBalance, MaxBalance, Currency)                                                                             \
    C(AccContact, Contact, Integer)                                                                                    \
    C(AccxxxDepartment, xxxDepartment, Int64)                                                                          \
    C(AccSbaGroup, SbaGroup, Integer)                                                                                  \
    C(AccCurID, CurID, Integer)                                                                                        \
    C(AccBrnID, BrnID, Integer)                                                                                        \
    C(AccIndependent, Independent, Boolean)
// Makes 15 + 20 = 35 columns. A position in sAccountsFields is 15 lower than the position in this
// list: AccMinBalance is at index 12 there and at index 27 here. Code that uses a position from
// one with the other reads a different column.
#define VQA_ACCOUNTS_COLUMNS(C) VQA_ELEMENT_COLUMNS(C) VQA_ACCOUNTS_OWN_COLUMNS(C)

// Temporary accounts: the element columns and nothing else.
#define VQA_DRAFTACCOUNTS_KEYED true
// Passes C straight on to the element list, so a column added there appears here with no edit.
// There is no OWN list, and an array could not be made from an empty one in the way used below,
// since std::array deduces its element type and size from the values it is given.
#define VQA_DRAFTACCOUNTS_COLUMNS(C) VQA_ELEMENT_COLUMNS(C)

// The key is again ElmID from the shared list. SbaAccount, though an Integer too, is an ordinary
// column.
#define VQA_SUBACCOUNTS_KEYED true
// SbaType and SbaIsContact fill the same field names as AccType and AccIsContact, TypeFld and
// IsContact, so code written as a template over both records can read them without knowing the
// table. The column names still differ, so SQL text has to take them from the right array.
#define VQA_SUBACCOUNTS_OWN_COLUMNS(C)                                                                                 \
    C(SbaType, TypeFld, Integer)                                                                                       \
    C(SbaAccount, Account, Integer)                                                                                    \
    C(SbaIsContact, IsContact, Boolean)
// Makes 15 + 3 = 18 columns. Two Integer fields can be mistaken for each other here: Parent, which
// comes from ElmParent, and Account, which comes from SbaAccount.
#define VQA_SUBACCOUNTS_COLUMNS(C) VQA_ELEMENT_COLUMNS(C) VQA_SUBACCOUNTS_OWN_COLUMNS(C)

// One row per account, keyed by the account.
#define VQA_ACCTOTALS_KEYED false
// The account comes first and is numeric, yet the flag above is false, so a record made from this
// list has no UID() and no select by key, and a row has to be found by a condition on ActAccount.
// The held amounts have columns of their own beside ActDebit and ActCredit, and the list has no
// ready balance: it has to be worked out from the pairs.
#define VQA_ACCTOTALS_COLUMNS(C)                                                                                       \
    C(ActAccount, Account, Integer)                                                                                    \
    C(ActDebit, Debit, Currency)                                                                                       \
    C(ActCredit, Credit, Currency)                                                                                     \
    C(ActHoldDebit, HoldDebit, Currency)                                                                               \
    C(ActHoldCredit, HoldCredit, Currency)                                                                             \
    C(ActMinBalance, MinBalance, Currency)                                                                             \
    C(ActMaxBalance, MaxBalance, Currency)

// The key AcpsID is Int64, while the keys of the tables above are Integer. Code that works on any
// keyed table should take the key's type from the first row and not assume 32 bits, or large ids
// would be cut.
#define VQA_ACCPROCS_KEYED true
// Debit and credit are two columns and no net amount is stored. The voucher screens' balance panel
// works out a balance as debit minus credit: 100 and 30 give 70, and 30 and 100 give -70. AcpsDate
// and AcpsCreateDate are both DateTime, so a mix-up of the fields Date and CreateDate compiles.
#define VQA_ACCPROCS_COLUMNS(C)                                                                                        \
    C(AcpsID, ID, Int64)                                                                                               \
    C(AcpsAccount, Account, Integer)                                                                                   \
    C(AcpsBranch, Branch, Integer)                                                                                     \
    C(AcpsCur, Cur, Integer)                                                                                           \
    C(AcpsDate, Date, DateTime)                                                                                        \
    C(AcpsDebit, Debit, Currency)                                                                                      \
    C(AcpsCredit, Credit, Currency)                                                                                    \
    C(AcpsDoc, Doc, Text)                                                                                              \
    C(AcpsNote, Note, Text)                                                                                            \
    C(AcpsCreateDate, CreateDate, DateTime)

#define VQA_BRANCHES_KEYED true
// Both own columns are Integer and fill fields that start with Acc, so swapping AccCurrent and
// AccCash goes unnoticed by the compiler. Assign them by field name and not by position.
#define VQA_BRANCHES_OWN_COLUMNS(C)                                                                                    \
    C(BrnAccCurrent, AccCurrent, Integer)                                                                              \
    C(BrnAccCash, AccCash, Integer)
// Makes 15 + 2 = 17 columns, the two accounts at indexes 15 and 16. The branch's own id is ElmID
// at index 0, and sBranchesFields does not contain it.
#define VQA_BRANCHES_COLUMNS(C) VQA_ELEMENT_COLUMNS(C) VQA_BRANCHES_OWN_COLUMNS(C)

// Keyed by ElmID. A batch also carries a branch and an account of its own, BatBranch and
// BatAccount, which are plain columns and take no part in the key.
#define VQA_BATCHES_KEYED true
// BatCreateDate_ has the underscore for the same reason as AccCreateDate_: the element list
// already fills a field CreateDate. It is followed by three more DateTime columns, BatProdDate,
// BatProdEndDate and BatExpireDate. Values bound by position in a wrong order would still have the
// right type, so keep the order of the list wherever names and values are paired.
#define VQA_BATCHES_OWN_COLUMNS(C)                                                                                     \
    C(BatDenyNegativeBalances, DenyNegativeBalances, Boolean)                                                          \
    C(BatBranch, Branch, Integer)                                                                                      \
    C(BatCreateDate_, CreateDate_, DateTime)                                                                           \
    C(BatProdDate, ProdDate, DateTime)                                                                                 \
    C(BatProdEndDate, ProdEndDate, DateTime)                                                                           \
    C(BatExpireDate, ExpireDate, DateTime)                                                                             \
    C(BatAccount, Account, Integer)                                                                                    \
    C(BatDoc, Doc, Text)                                                                                               \
    C(BatNote, Note, Text)
// Makes 15 + 9 = 24 columns, with BatNote last at index 23. A new element column would move each
// own column one place up, so a fixed number should not be used as an index into this list.
#define VQA_BATCHES_COLUMNS(C) VQA_ELEMENT_COLUMNS(C) VQA_BATCHES_OWN_COLUMNS(C)

// --- vouchers, installments, settlements, payments and exchanges --------------------------------

#define VQA_VOUCHERS_KEYED true
// Two pairs of amounts stand in one row, VouDebit with VouCredit and VouAccDebit with
// VouAccCredit. All four are Currency, so using the wrong pair compiles and shows up only in the
// figures. VouRefID is an Int64 and VouRefUID a Text, two separate references and not two forms of
// one column. VouMuniment is an Integer while VouMunNumber is Text, so the number must not be
// compared or sorted as if it were numeric: as texts, "10" comes before "9".
#define VQA_VOUCHERS_COLUMNS(C)                                                                                        \
    C(VouID, ID, Int64)                                                                                                \
    C(VouJournal, Journal, Int64)                                                                                      \
    C(VouMuniment, Muniment, Integer)                                                                                  \
    C(VouMunNumber, MunNumber, Text)                                                                                   \
    C(VouAccount, Account, Integer)                                                                                    \
    C(VouBranch, Branch, Integer)                                                                                      \
    C(VouSubAccount, SubAccount, Integer)                                                                              \
    C(VouBatch, Batch, Integer)                                                                                        \
    C(VouDate, Date, DateTime)                                                                                         \
    C(VouSession, Session, Int64)                                                                                      \
    C(VouDebit, Debit, Currency)                                                                                       \
    C(VouCredit, Credit, Currency)                                                                                     \
    C(VouNote, Note, Text)                                                                                             \
    C(VouRefID, RefID, Int64)                                                                                          \
    C(VouRefUID, RefUID, Text)                                                                                         \
    C(VouCreateDate, CreateDate, DateTime)                                                                             \
    C(VouIsHold, IsHold, Boolean)                                                                                      \
    C(VouAutoUnholdDate, AutoUnholdDate, DateTime)                                                                     \
    C(VouAccDebit, AccDebit, Currency)                                                                                 \
    C(VouAccCredit, AccCredit, Currency)                                                                               \
    C(VouAccDealer, AccDealer, Integer)                                                                                \
    C(VouDoc, Doc, Text)                                                                                               \
    C(VouCount, Count, Integer)

// The hold history: one row per hold and per release.
#define VQA_VOUHOLDS_KEYED false
// VuhMaster is no key, because it repeats: a voucher held, released and held again has three rows
// with the same VuhMaster. That is why the flag above is false although the first column is
// numeric. To learn the latest state, the rows of a voucher have to be put in order, for instance
// by VuhDate, and VuhIsHold read from the last.
#define VQA_VOUHOLDS_COLUMNS(C)                                                                                        \
    C(VuhMaster, Master, Int64)                                                                                        \
    C(VuhDate, Date, DateTime)                                                                                         \
    C(VuhIsHold, IsHold, Boolean)                                                                                      \
    C(VuhSession, Session, Int64)

// One row per voucher, kept by the database.
#define VQA_VOUINFO_KEYED false
// Journal, Count, Debit, Credit, AccDebit and AccCredit have the same field names and types here
// as in Vouchers, so the two records can be compared field by field. VonfCount and VonfItemCount
// are separate Integers that are easily confused. VonfMaster is an Int64 like VouID, and a row is
// reached through it by a condition, as the record has no select by key.
#define VQA_VOUINFO_COLUMNS(C)                                                                                         \
    C(VonfMaster, Master, Int64)                                                                                       \
    C(VonfJournal, Journal, Int64)                                                                                     \
    C(VonfCount, Count, Integer)                                                                                       \
    C(VonfItemCount, ItemCount, Integer)                                                                               \
    C(VonfDebit, Debit, Currency)                                                                                      \
    C(VonfCredit, Credit, Currency)                                                                                    \
    C(VonfAccDebit, AccDebit, Currency)                                                                                \
    C(VonfAccCredit, AccCredit, Currency)                                                                              \
    C(VonfElements, Elements, Text)                                                                                    \
    C(VonfEditDate, EditDate, DateTime)

// A line is (ItmMaster, ItmNumber). Its local amounts are doubles.
#define VQA_VOUITEMS_KEYED false
#define VQA_VOUITEMS_COLUMNS(C)                                                                                        \
    C(ItmMaster, Master, Int64)                                                                                        \
    C(ItmNumber, Number, Integer)                                                                                      \
    C(ItmMuniment, Muniment, Integer)                                                                                  \
    C(ItmAccount, Account, Integer)                                                                                    \
    C(ItmJournal, Journal, Int64)                                                                                      \
    C(ItmDate, Date, DateTime)                                                                                         \
    C(ItmCurDebit, CurDebit, Currency)                                                                                 \
    C(ItmCurCredit, CurCredit, Currency)                                                                               \
    C(ItmCur, Cur, Integer)                                                                                            \
    C(ItmEqu, Equ, Double)                                                                                             \
    C(ItmDebit, Debit, Double)                                                                                         \
    C(ItmCredit, Credit, Double)                                                                                       \
    C(ItmBranch, Branch, Integer)                                                                                      \
    C(ItmSubAccount, SubAccount, Integer)                                                                              \
    C(ItmAccDealer, AccDealer, Integer)                                                                                \
    C(ItmBatch, Batch, Integer)                                                                                        \
    C(ItmFace, Face, Integer)                                                                                          \
    C(ItmKind, Kind, Integer)                                                                                          \
    C(ItmNote, Note, Text)                                                                                             \
    C(ItmIsAuto, IsAuto, Boolean)                                                                                      \
    C(ItmDoc, Doc, Text)

// InstID is an Int64 and stands first. The dues in InstItems are tied to a document by IntmMaster,
// which has the same type, so a change of the key's type has to be made in both lists.
#define VQA_INSTALLMENTS_KEYED true
// Unlike Vouchers, the document itself carries a currency: InstCur, InstEqu and InstValue stand
// beside InstDebit and InstCredit. It has no batch, document text or creation time, so code that
// copies header fields between the two records cannot count on Batch, Doc or CreateDate.
#define VQA_INSTALLMENTS_COLUMNS(C)                                                                                    \
    C(InstID, ID, Int64)                                                                                               \
    C(InstJournal, Journal, Int64)                                                                                     \
    C(InstMuniment, Muniment, Integer)                                                                                 \
    C(InstMunNumber, MunNumber, Text)                                                                                  \
    C(InstAccount, Account, Integer)                                                                                   \
    C(InstBranch, Branch, Integer)                                                                                     \
    C(InstSubAccount, SubAccount, Integer)                                                                             \
    C(InstDate, Date, DateTime)                                                                                        \
    C(InstSession, Session, Int64)                                                                                     \
    C(InstDebit, Debit, Currency)                                                                                      \
    C(InstCredit, Credit, Currency)                                                                                    \
    C(InstNote, Note, Text)                                                                                            \
    C(InstCur, Cur, Integer)                                                                                           \
    C(InstEqu, Equ, Double)                                                                                            \
    C(InstValue, Value, Currency)                                                                                      \
    C(InstAccBroker, AccBroker, Integer)

// The dues of an installment document: (IntmMaster, IntmNumber).
#define VQA_INSTITEMS_KEYED false
// IntmParentJournal and IntmJournal are both Int64 and stand next to each other, so they are easy
// to swap without a compiler error. The amounts IntmDebit and IntmCredit are Currency, whereas the
// fields of the same name in VouItems are Double: a template that sums the lines of both tables
// has to take the type from the field. IntmIsPay belongs to the single due, so one document can
// hold dues with either value.
#define VQA_INSTITEMS_COLUMNS(C)                                                                                       \
    C(IntmMaster, Master, Int64)                                                                                       \
    C(IntmNumber, Number, Integer)                                                                                     \
    C(IntmMuniment, Muniment, Integer)                                                                                 \
    C(IntmParentJournal, ParentJournal, Int64)                                                                         \
    C(IntmJournal, Journal, Int64)                                                                                     \
    C(IntmAccount, Account, Integer)                                                                                   \
    C(IntmBranch, Branch, Integer)                                                                                     \
    C(IntmSubAccount, SubAccount, Integer)                                                                             \
    C(IntmDate, Date, DateTime)                                                                                        \
    C(IntmCurDebit, CurDebit, Currency)                                                                                \
    C(IntmCurCredit, CurCredit, Currency)                                                                              \
    C(IntmCur, Cur, Integer)                                                                                           \
    C(IntmEqu, Equ, Double)                                                                                            \
    C(IntmDebit, Debit, Currency)                                                                                      \
    C(IntmCredit, Credit, Currency)                                                                                    \
    C(IntmIsPay, IsPay, Boolean)                                                                                       \
    C(IntmNote, Note, Text)                                                                                            \
    C(IntmDoc, Doc, Text)

// AccpID is an Int64 key of the document. Its lines in the next list do not share the prefix Accp:
// they start with Aptm, so a line's column name cannot be built from the name of the document's
// column.
#define VQA_ACCPAYS_KEYED true
// The fields Cur, Equ and Value are the same as in Installments, but they stand after the texts
// here, and AccpBranch comes last. The order differs from table to table, so an index that fits
// one document table must not be used with another. There is no sub-account, batch or creation
// time in this list.
#define VQA_ACCPAYS_COLUMNS(C)                                                                                         \
    C(AccpID, ID, Int64)                                                                                               \
    C(AccpJournal, Journal, Int64)                                                                                     \
    C(AccpMuniment, Muniment, Integer)                                                                                 \
    C(AccpMunNumber, MunNumber, Text)                                                                                  \
    C(AccpAccount, Account, Integer)                                                                                   \
    C(AccpDate, Date, DateTime)                                                                                        \
    C(AccpSession, Session, Int64)                                                                                     \
    C(AccpDebit, Debit, Currency)                                                                                      \
    C(AccpCredit, Credit, Currency)                                                                                    \
    C(AccpDoc, Doc, Text)                                                                                              \
    C(AccpNote, Note, Text)                                                                                            \
    C(AccpCur, Cur, Integer)                                                                                           \
    C(AccpEqu, Equ, Double)                                                                                            \
    C(AccpValue, Value, Currency)                                                                                      \
    C(AccpBranch, Branch, Integer)

// The lines of a settlement: (AptmMaster, AptmNumber).
#define VQA_ACCPITEMS_KEYED false
// Besides the two pairs of amounts, a line stores two balances, AptmBalance and
// AptmAvailableBalance. They are columns like the others, so they keep the figure that was written
// and do not follow a later change of the amounts. All the amounts here are Currency, and no
// conversion from Double is needed when lines are added up.
#define VQA_ACCPITEMS_COLUMNS(C)                                                                                       \
    C(AptmMaster, Master, Int64)                                                                                       \
    C(AptmNumber, Number, Integer)                                                                                     \
    C(AptmMuniment, Muniment, Integer)                                                                                 \
    C(AptmAccount, Account, Integer)                                                                                   \
    C(AptmDate, Date, DateTime)                                                                                        \
    C(AptmCurDebit, CurDebit, Currency)                                                                                \
    C(AptmCurCredit, CurCredit, Currency)                                                                              \
    C(AptmCur, Cur, Integer)                                                                                           \
    C(AptmEqu, Equ, Double)                                                                                            \
    C(AptmDebit, Debit, Currency)                                                                                      \
    C(AptmCredit, Credit, Currency)                                                                                    \
    C(AptmBranch, Branch, Integer)                                                                                     \
    C(AptmDoc, Doc, Text)                                                                                              \
    C(AptmNote, Note, Text)                                                                                            \
    C(AptmBalance, Balance, Currency)                                                                                  \
    C(AptmAvailableBalance, AvailableBalance, Currency)

// The key PayID is not the only Int64 in this table: PaySession, PayJournal, PayRefID, PayLink and
// PayGroupID have the same type. Passing one of them where the payment's id is expected compiles,
// so name the field at the call.
#define VQA_PAYMENTS_KEYED true
// With 33 columns this is the longest list that is not joined with the element columns. Six
// Integer columns hold accounts: AccMove, AccBroker, Account, AccDealer, AccIncome and
// AccCommission. Branch and ToBranch are Integers as well, so a wrong choice among them is not
// caught by the compiler. Three columns speak of a group in three types or meanings:
// PayMunGroupNumber and PayGroupGuid are Text and PayGroupID is an Int64. PayCutRate and
// PayCommissionRate are Double, so an amount worked out with them has to be rounded to four
// decimals when it goes into a Currency field.
#define VQA_PAYMENTS_COLUMNS(C)                                                                                        \
    C(PayID, ID, Int64)                                                                                                \
    C(PaySession, Session, Int64)                                                                                      \
    C(PayJournal, Journal, Int64)                                                                                      \
    C(PayMuniment, Muniment, Integer)                                                                                  \
    C(PayMunNumber, MunNumber, Text)                                                                                   \
    C(PayDate, Date, DateTime)                                                                                         \
    C(PayAccMove, AccMove, Integer)                                                                                    \
    C(PayAccBroker, AccBroker, Integer)                                                                                \
    C(PayAccount, Account, Integer)                                                                                    \
    C(PayAccDealer, AccDealer, Integer)                                                                                \
    C(PayBranch, Branch, Integer)                                                                                      \
    C(PayBatch, Batch, Integer)                                                                                        \
    C(PayToBranch, ToBranch, Integer)                                                                                  \
    C(PaySubAccount, SubAccount, Integer)                                                                              \
    C(PayCur, Cur, Integer)                                                                                            \
    C(PayEqu, Equ, Double)                                                                                             \
    C(PayValue, Value, Currency)                                                                                       \
    C(PayDebit, Debit, Currency)                                                                                       \
    C(PayCredit, Credit, Currency)                                                                                     \
    C(PayDoc, Doc, Text)                                                                                               \
    C(PayNote, Note, Text)                                                                                             \
    C(PayMunGroupNumber, MunGroupNumber, Text)                                                                         \
    C(PayCreateDate, CreateDate, DateTime)                                                                             \
    C(PayDueDate, DueDate, DateTime)                                                                                   \
    C(PayRefID, RefID, Int64)                                                                                          \
    C(PayRefUID, RefUID, Text)                                                                                         \
    C(PayLink, Link, Int64)                                                                                            \
    C(PayGroupID, GroupID, Int64)                                                                                      \
    C(PayAccIncome, AccIncome, Integer)                                                                                \
    C(PayCutRate, CutRate, Double)                                                                                     \
    C(PayAccCommission, AccCommission, Integer)                                                                        \
    C(PayCommissionRate, CommissionRate, Double)                                                                       \
    C(PayGroupGuid, GroupGuid, Text)

// Keyed by the text CexgUID; CexgID, the numeric id, is the last column.
#define VQA_CUREXCHANGES_KEYED false
// The text key fills a field named UID, which would clash with the method UID() of a keyed record,
// so the flag above has to stay false for that reason too. The currency, the Equ and the value
// occur twice, once for Buy and once for Sale, and there is no plain Cur, Equ or Value as in
// Payments. CexgDebit and CexgCredit are Double, as in VouItems, while PayDebit and PayCredit are
// Currency. CexgID stands last, at index 25, so code that takes the first column for the numeric
// id gets the text instead.
#define VQA_CUREXCHANGES_COLUMNS(C)                                                                                    \
    C(CexgUID, UID, Text)                                                                                              \
    C(CexgSession, Session, Int64)                                                                                     \
    C(CexgJournal, Journal, Int64)                                                                                     \
    C(CexgMuniment, Muniment, Integer)                                                                                 \
    C(CexgDirection, Direction, Integer)                                                                               \
    C(CexgDate, Date, DateTime)                                                                                        \
    C(CexgAccMove, AccMove, Integer)                                                                                   \
    C(CexgAccBroker, AccBroker, Integer)                                                                               \
    C(CexgAccount, Account, Integer)                                                                                   \
    C(CexgAccDealer, AccDealer, Integer)                                                                               \
    C(CexgBranch, Branch, Integer)                                                                                     \
    C(CexgBatch, Batch, Integer)                                                                                       \
    C(CexgSubAccount, SubAccount, Integer)                                                                             \
    C(CexgBuyCur, BuyCur, Integer)                                                                                     \
    C(CexgBuyEqu, BuyEqu, Double)                                                                                      \
    C(CexgBuyValue, BuyValue, Currency)                                                                                \
    C(CexgSaleCur, SaleCur, Integer)                                                                                   \
    C(CexgSaleEqu, SaleEqu, Double)                                                                                    \
    C(CexgSaleValue, SaleValue, Currency)                                                                              \
    C(CexgDebit, Debit, Double)                                                                                        \
    C(CexgCredit, Credit, Double)                                                                                      \
    C(CexgDoc, Doc, Text)                                                                                              \
    C(CexgNote, Note, Text)                                                                                            \
    C(CexgCreateDate, CreateDate, DateTime)                                                                            \
    C(CexgRefUID, RefUID, Text)                                                                                        \
    C(CexgID, ID, Int64)

// --- operations, reconcilements, points, cycles, bundles and account users ----------------------

#define VQA_ACCSHEETS_KEYED true
// AcshData is passed on as plain Text, so this list says nothing of its format and whoever reads
// the record has to parse it. The field is named Data, next to Name and Note, which are Text too.
#define VQA_ACCSHEETS_COLUMNS(C)                                                                                       \
    C(AcshID, ID, Int64)                                                                                               \
    C(AcshName, Name, Text)                                                                                            \
    C(AcshData, Data, Text)                                                                                            \
    C(AcshNote, Note, Text)

// The key AcopID is an Integer, and AcptmMaster, ApvuOperation, AutmOperation and AppyOperation in
// the lists below have the same type. Widening the key would mean widening these four as well, or
// large ids would no longer fit.
#define VQA_ACCOPERATIONS_KEYED true
// IsBook, Parent, Name and Department are named like fields of the element list, but this table is
// not put together from it: the columns have the prefix Acop, and a new element column does not
// arrive here. Seven switches are separate Booleans, and the list sets no rule between them.
// AcopAcceptAccOpposite and AcopRequireAccOpposite, for example, can be stored in any combination,
// so code has to look at both.
#define VQA_ACCOPERATIONS_COLUMNS(C)                                                                                   \
    C(AcopID, ID, Integer)                                                                                             \
    C(AcopIsBook, IsBook, Boolean)                                                                                     \
    C(AcopParent, Parent, Integer)                                                                                     \
    C(AcopName, Name, Text)                                                                                            \
    C(AcopNote, Note, Text)                                                                                            \
    C(AcopDirection, Direction, Integer)                                                                               \
    C(AcopIndex, Index, Integer)                                                                                       \
    C(AcopColor, Color, Integer)                                                                                       \
    C(AcopDefAcc, DefAcc, Integer)                                                                                     \
    C(AcopDefGroup, DefGroup, Integer)                                                                                 \
    C(AcopSbaGroup, SbaGroup, Integer)                                                                                 \
    C(AcopUseAccDealer, UseAccDealer, Boolean)                                                                         \
    C(AcopAcceptAccOpposite, AcceptAccOpposite, Boolean)                                                               \
    C(AcopRequireAccOpposite, RequireAccOpposite, Boolean)                                                             \
    C(AcopIsDebt, IsDebt, Boolean)                                                                                     \
    C(AcopUseSubAccount, UseSubAccount, Boolean)                                                                       \
    C(AcopValue, Value, Currency)                                                                                      \
    C(AcopDepartment, Department, Integer)                                                                             \
    C(AcopIsDescriptorBothSides, IsDescriptorBothSides, Boolean)                                                       \
    C(AcopIsNewWay, IsNewWay, Boolean)

// The accounts of an operation: (AcptmMaster, AcptmNumber).
#define VQA_ACOPITEMS_KEYED false
// AcptmMaster is an Integer, whereas the other line tables have an Int64 Master; it follows
// AcopID. A template over line records must therefore not fix the type of Master. AcptmRate is
// Currency and keeps four decimals, unlike the Double rates of Payments: 0.33333 is stored as
// 0.3333. AcptmAccUseLocal and AcptmAcbUseLocal differ in one letter and have the same type, so
// check which one is meant.
#define VQA_ACOPITEMS_COLUMNS(C)                                                                                       \
    C(AcptmMaster, Master, Integer)                                                                                    \
    C(AcptmNumber, Number, Integer)                                                                                    \
    C(AcptmAccount, Account, Integer)                                                                                  \
    C(AcptmAccBenefit, AccBenefit, Integer)                                                                            \
    C(AcptmRate, Rate, Currency)                                                                                       \
    C(AcptmValue, Value, Currency)                                                                                     \
    C(AcptmIsPrinted, IsPrinted, Boolean)                                                                              \
    C(AcptmAccUseLocal, AccUseLocal, Boolean)                                                                          \
    C(AcptmAcbUseLocal, AcbUseLocal, Boolean)

// ApvuID is an Int64 like VouID, so the type does not tell an operation voucher's id from a
// voucher's. The table has to be known from the context.
#define VQA_ACOPVOUCHERS_KEYED true
// Shares many field names with Vouchers, but has no hold state, no references, no dealer, no count
// and no AccDebit or AccCredit. Code moved here from vouchers will fail to compile at those
// fields. ApvuOperation is added at the end, and the lines carry an operation of their own in
// AutmOperation, so the one in the header does not speak for each line.
#define VQA_ACOPVOUCHERS_COLUMNS(C)                                                                                    \
    C(ApvuID, ID, Int64)                                                                                               \
    C(ApvuJournal, Journal, Int64)                                                                                     \
    C(ApvuMuniment, Muniment, Integer)                                                                                 \
    C(ApvuMunNumber, MunNumber, Text)                                                                                  \
    C(ApvuAccount, Account, Integer)                                                                                   \
    C(ApvuBranch, Branch, Integer)                                                                                     \
    C(ApvuSubAccount, SubAccount, Integer)                                                                             \
    C(ApvuBatch, Batch, Integer)                                                                                       \
    C(ApvuDate, Date, DateTime)                                                                                        \
    C(ApvuSession, Session, Int64)                                                                                     \
    C(ApvuNote, Note, Text)                                                                                            \
    C(ApvuCreateDate, CreateDate, DateTime)                                                                            \
    C(ApvuDoc, Doc, Text)                                                                                              \
    C(ApvuDebit, Debit, Currency)                                                                                      \
    C(ApvuCredit, Credit, Currency)                                                                                    \
    C(ApvuOperation, Operation, Integer)

// The lines of an operation voucher: (AutmMaster, AutmNumber).
#define VQA_APVUITEMS_KEYED false
// AutmCurDebt and AutmCurDebit differ by one letter, are both Currency and stand next to each
// other: read the name twice before using either. The line has AutmCur and AutmEqu but no second
// pair of amounts such as ItmDebit and ItmCredit, so a local amount has to be worked out and
// cannot be selected. Branch and batch are missing too, as they are columns of the header.
#define VQA_APVUITEMS_COLUMNS(C)                                                                                       \
    C(AutmMaster, Master, Int64)                                                                                       \
    C(AutmNumber, Number, Integer)                                                                                     \
    C(AutmOperation, Operation, Integer)                                                                               \
    C(AutmAccount, Account, Integer)                                                                                   \
    C(AutmAccDealer, AccDealer, Integer)                                                                               \
    C(AutmSubAccount, SubAccount, Integer)                                                                             \
    C(AutmAccOpposite, AccOpposite, Integer)                                                                           \
    C(AutmCurDebt, CurDebt, Currency)                                                                                  \
    C(AutmCurDebit, CurDebit, Currency)                                                                                \
    C(AutmCurCredit, CurCredit, Currency)                                                                              \
    C(AutmCur, Cur, Integer)                                                                                           \
    C(AutmEqu, Equ, Double)                                                                                            \
    C(AutmDoc, Doc, Text)                                                                                              \
    C(AutmNote, Note, Text)

// AppyID is the numeric key, with AppySession and AppyJournal right behind it. These three first
// columns are all Int64, so values bound in the wrong order would be accepted.
#define VQA_ACOPPAYMENTS_KEYED true
// A shorter relative of Payments with 20 columns: it has AppyAccount and AppyAccDealer, but no
// AccMove, AccBroker, AccIncome or AccCommission, and AppyOperation is new. The common fields do
// not stand at the same indexes: Account is at index 6 here and at index 8 in Payments. Copy
// between the two records by field name.
#define VQA_ACOPPAYMENTS_COLUMNS(C)                                                                                    \
    C(AppyID, ID, Int64)                                                                                               \
    C(AppySession, Session, Int64)                                                                                     \
    C(AppyJournal, Journal, Int64)                                                                                     \
    C(AppyMuniment, Muniment, Integer)                                                                                 \
    C(AppyMunNumber, MunNumber, Text)                                                                                  \
    C(AppyDate, Date, DateTime)                                                                                        \
    C(AppyAccount, Account, Integer)                                                                                   \
    C(AppyOperation, Operation, Integer)                                                                               \
    C(AppyAccDealer, AccDealer, Integer)                                                                               \
    C(AppyBranch, Branch, Integer)                                                                                     \
    C(AppySubAccount, SubAccount, Integer)                                                                             \
    C(AppyBatch, Batch, Integer)                                                                                       \
    C(AppyCur, Cur, Integer)                                                                                           \
    C(AppyEqu, Equ, Double)                                                                                            \
    C(AppyValue, Value, Currency)                                                                                      \
    C(AppyDebit, Debit, Currency)                                                                                      \
    C(AppyCredit, Credit, Currency)                                                                                    \
    C(AppyDoc, Doc, Text)                                                                                              \
    C(AppyNote, Note, Text)                                                                                            \
    C(AppyCreateDate, CreateDate, DateTime)

// AccrID is the Int64 key. Columns of this table and those of Accounts both start with Acc, so a
// test for that prefix alone would take AccrID for a column of Accounts.
#define VQA_ACCRECONCILEMENT_KEYED true
// The header has no currency, only the totals AccrDebit and AccrCredit. The currencies stand in
// the lines, where each line has one for its From side and one for its To side, so a question
// about currencies has to go to AcrcItems.
#define VQA_ACCRECONCILEMENT_COLUMNS(C)                                                                                \
    C(AccrID, ID, Int64)                                                                                               \
    C(AccrJournal, Journal, Int64)                                                                                     \
    C(AccrMuniment, Muniment, Integer)                                                                                 \
    C(AccrMunNumber, MunNumber, Text)                                                                                  \
    C(AccrAccount, Account, Integer)                                                                                   \
    C(AccrBranch, Branch, Integer)                                                                                     \
    C(AccrSubAccount, SubAccount, Integer)                                                                             \
    C(AccrBatch, Batch, Integer)                                                                                       \
    C(AccrDate, Date, DateTime)                                                                                        \
    C(AccrDoc, Doc, Text)                                                                                              \
    C(AccrNote, Note, Text)                                                                                            \
    C(AccrSession, Session, Int64)                                                                                     \
    C(AccrCreateDate, CreateDate, DateTime)                                                                            \
    C(AccrDebit, Debit, Currency)                                                                                      \
    C(AccrCredit, Credit, Currency)

// The lines of a reconcilement: (AcrtmMaster, AcrtmNumber).
#define VQA_ACRCITEMS_KEYED false
// Two pairs of keys meet in a line. AcrtmMaster and AcrtmNumber name the line itself,
// AcrtmRefMaster and AcrtmRefNumber name another row, and the number alone is not enough for
// either. The sides are not symmetrical: From has a Doc and a Note of its own, while To has
// neither and is followed by the plain AcrtmDoc and AcrtmNote. Building column names by replacing
// From with To therefore fails for these two: there is no AcrtmToDoc.
#define VQA_ACRCITEMS_COLUMNS(C)                                                                                       \
    C(AcrtmMaster, Master, Int64)                                                                                      \
    C(AcrtmNumber, Number, Integer)                                                                                    \
    C(AcrtmRefMaster, RefMaster, Int64)                                                                                \
    C(AcrtmRefNumber, RefNumber, Integer)                                                                              \
    C(AcrtmAccount, Account, Integer)                                                                                  \
    C(AcrtmMuniment, Muniment, Integer)                                                                                \
    C(AcrtmDate, Date, DateTime)                                                                                       \
    C(AcrtmAccDealer, AccDealer, Integer)                                                                              \
    C(AcrtmSubAccount, SubAccount, Integer)                                                                            \
    C(AcrtmFromBranch, FromBranch, Integer)                                                                            \
    C(AcrtmFromCur, FromCur, Integer)                                                                                  \
    C(AcrtmFromEqu, FromEqu, Double)                                                                                   \
    C(AcrtmFromDebit, FromDebit, Currency)                                                                             \
    C(AcrtmFromCredit, FromCredit, Currency)                                                                           \
    C(AcrtmFromDoc, FromDoc, Text)                                                                                     \
    C(AcrtmFromNote, FromNote, Text)                                                                                   \
    C(AcrtmToBranch, ToBranch, Integer)                                                                                \
    C(AcrtmToCur, ToCur, Integer)                                                                                      \
    C(AcrtmToEqu, ToEqu, Double)                                                                                       \
    C(AcrtmToDebit, ToDebit, Currency)                                                                                 \
    C(AcrtmToCredit, ToCredit, Currency)                                                                               \
    C(AcrtmDoc, Doc, Text)                                                                                             \
    C(AcrtmNote, Note, Text)

// Movements of loyalty points; the points are doubles.
#define VQA_POINTDATA_KEYED false
// The text PntdGuid comes first and the number PntdID second, so the first column is no numeric
// key and the flag is false, as with CurExchanges. PntdValue and PntdRate are Currency while
// PntdDebit and PntdCredit are Double: the points can have more decimals than the value they are
// stored beside, and a total of them should be rounded before it is compared.
#define VQA_POINTDATA_COLUMNS(C)                                                                                       \
    C(PntdGuid, Guid, Text)                                                                                            \
    C(PntdID, ID, Int64)                                                                                               \
    C(PntdAccount, Account, Integer)                                                                                   \
    C(PntdMembership, Membership, Integer)                                                                             \
    C(PntdMuniment, Muniment, Integer)                                                                                 \
    C(PntdDate, Date, DateTime)                                                                                        \
    C(PntdValue, Value, Currency)                                                                                      \
    C(PntdRate, Rate, Currency)                                                                                        \
    C(PntdDebit, Debit, Double)                                                                                        \
    C(PntdCredit, Credit, Double)                                                                                      \
    C(PntdNote, Note, Text)                                                                                            \
    C(PntdCreateDate, CreateDate, DateTime)

// AcmpID names the row, not the account or the membership. The list does not say that an account
// has one row, so a select by AcmpAccount has to be ready for several.
#define VQA_ACCMEMBERSHIPS_KEYED true
// AcmpPntDebit and AcmpPntCredit are Currency, while PntdDebit and PntdCredit are Double. A
// movement of 1.23456 points does not fit here in full, since the fifth decimal is lost. The field
// names differ as well: PntDebit here and Debit there.
#define VQA_ACCMEMBERSHIPS_COLUMNS(C)                                                                                  \
    C(AcmpID, ID, Int64)                                                                                               \
    C(AcmpSession, Session, Int64)                                                                                     \
    C(AcmpAccount, Account, Integer)                                                                                   \
    C(AcmpMembership, Membership, Integer)                                                                             \
    C(AcmpPntDebit, PntDebit, Currency)                                                                                \
    C(AcmpPntCredit, PntCredit, Currency)                                                                              \
    C(AcmpNote, Note, Text)                                                                                            \
    C(AcmpCreateDate, CreateDate, DateTime)

// The financial years; AccyVouchers is a PostgreSQL array literal of voucher ids.
#define VQA_ACCCYCLES_KEYED true
// The prefix Accy starts with Acc, as do Accp and Accr, so code that finds a column's table by its
// prefix has to try the longer prefixes before the one of Accounts. AccyVouchers arrives as Text
// and has to be taken apart before use: {12,15} stands for two ids and {} for none. The ids are
// Int64 like VouID, so do not parse them as 32-bit numbers. AccClose, AccFinal and AccRound are
// three Integers in a row that can be swapped unnoticed.
#define VQA_ACCCYCLES_COLUMNS(C)                                                                                       \
    C(AccyID, ID, Integer)                                                                                             \
    C(AccyName, Name, Text)                                                                                            \
    C(AccyCode, Code, Text)                                                                                            \
    C(AccyBranch, Branch, Integer)                                                                                     \
    C(AccyDate, Date, DateTime)                                                                                        \
    C(AccySession, Session, Int64)                                                                                     \
    C(AccyDebit, Debit, Currency)                                                                                      \
    C(AccyCredit, Credit, Currency)                                                                                    \
    C(AccyDoc, Doc, Text)                                                                                              \
    C(AccyNote, Note, Text)                                                                                            \
    C(AccyAccClose, AccClose, Integer)                                                                                 \
    C(AccyAccFinal, AccFinal, Integer)                                                                                 \
    C(AccyAccRound, AccRound, Integer)                                                                                 \
    C(AccyVouchers, Vouchers, Text)

// The financial periods.
#define VQA_ACCYLOCKS_KEYED true
// The key is an Integer and the two bounds are both DateTime, the start before the end. A call
// that binds them in reverse order still compiles, and the period would then contain no date.
// AylcLocked belongs to the single period, so a date has to be matched to its period before the
// lock can be read.
#define VQA_ACCYLOCKS_COLUMNS(C)                                                                                       \
    C(AylcID, ID, Integer)                                                                                             \
    C(AylcFromDate, FromDate, DateTime)                                                                                \
    C(AylcToDate, ToDate, DateTime)                                                                                    \
    C(AylcLocked, Locked, Boolean)

// A bundle of payments a document settles at once.
#define VQA_MUNPAYS_KEYED true
// MnpyItems is Text within the bundle's own row, while the single items can be read as rows
// through VQA_VIEWMNPYITEMS_COLUMNS at the end of the lists. The dealer's field is Dealer here and
// AccDealer in Payments, so a template over both records cannot use one name. MnpyCount is an
// Integer stored beside the items, a column of its own that does not change by itself when the
// text does.
#define VQA_MUNPAYS_COLUMNS(C)                                                                                         \
    C(MnpyID, ID, Int64)                                                                                               \
    C(MnpyMuniment, Muniment, Integer)                                                                                 \
    C(MnpyDate, Date, DateTime)                                                                                        \
    C(MnpyAccount, Account, Integer)                                                                                   \
    C(MnpyBranch, Branch, Integer)                                                                                     \
    C(MnpySubAccount, SubAccount, Integer)                                                                             \
    C(MnpyDealer, Dealer, Integer)                                                                                     \
    C(MnpyDebit, Debit, Currency)                                                                                      \
    C(MnpyCredit, Credit, Currency)                                                                                    \
    C(MnpyDoc, Doc, Text)                                                                                              \
    C(MnpyNote, Note, Text)                                                                                            \
    C(MnpyItems, Items, Text)                                                                                          \
    C(MnpySession, Session, Int64)                                                                                     \
    C(MnpyCreateDate, CreateDate, DateTime)                                                                            \
    C(MnpyCount, Count, Integer)                                                                                       \
    C(MnpyLocation, Location, Text)

// Users attached to an account. AusrPassword holds the salted slow hash of the
// password and AusrToken the hash of the token, never the secrets themselves
// (TAccUsersRec, vqaElements.h).
#define VQA_ACCUSERS_KEYED false
// The first column is the account, and several users can belong to one, so it does not name a row
// and the flag is false. AusrAccount is an Integer and AusrAccounts a Text, two columns that
// differ in their last letter. AusrPassword and AusrToken are plain Text rows to the macros, so an
// expansion over this list treats them like AusrNote: code that shows or exports a record has to
// leave them out itself.
#define VQA_ACCUSERS_COLUMNS(C)                                                                                        \
    C(AusrAccount, Account, Integer)                                                                                   \
    C(AusrDisplayName, DisplayName, Text)                                                                              \
    C(AusrUsername, Username, Text)                                                                                    \
    C(AusrPassword, Password, Text)                                                                                    \
    C(AusrToken, Token, Text)                                                                                          \
    C(AusrAccounts, Accounts, Text)                                                                                    \
    C(AusrInfo, Info, Text)                                                                                            \
    C(AusrNote, Note, Text)

// The items of the payment bundles: a view, read by the accounting grids (no record).
#define VQA_VIEWMNPYITEMS_COLUMNS(C)                                                                                   \
    C(MptmMaster, Master, Int64)                                                                                       \
    C(MptmNumber, Number, Integer)                                                                                     \
    C(MptmMuniment, Muniment, Integer)                                                                                 \
    C(MptmDate, Date, DateTime)                                                                                        \
    C(MptmRefJournal, RefJournal, Int64)                                                                               \
    C(MptmRefID, RefID, Int64)                                                                                         \
    C(MptmRefMuniment, RefMuniment, Integer)                                                                           \
    C(MptmAccount, Account, Integer)                                                                                   \
    C(MptmAccMove, AccMove, Integer)                                                                                   \
    C(MptmBranch, Branch, Integer)                                                                                     \
    C(MptmDealer, Dealer, Integer)                                                                                     \
    C(MptmSubAccount, SubAccount, Integer)                                                                             \
    C(MptmPayID, PayID, Int64)                                                                                         \
    C(MptmPayMuniment, PayMuniment, Integer)                                                                           \
    C(MptmCurDebit, CurDebit, Currency)                                                                                \
    C(MptmCurCredit, CurCredit, Currency)                                                                              \
    C(MptmCur, Cur, Integer)                                                                                           \
    C(MptmEqu, Equ, Double)                                                                                            \
    C(MptmDoc, Doc, Text)                                                                                              \
    C(MptmNote, Note, Text)

// --- the column names ---------------------------------------------------------------------------

#define VQA_COLUMN_NAME(Column, Field, Type) std::string_view(#Column),

// VQA_COLUMN_NAME is passed by name without parentheses, so it is expanded only when the list's
// rows supply its arguments. Each row becomes a string_view and a comma, and the comma after the
// last one is allowed within braces. std::array deduces its type and its size, nine here, so no
// count has to be kept up to date. The views point at string literals and stay valid for the whole
// run, and inline gives the program one array however many files include the header.
inline constexpr std::array sCurrenciesFields{VQA_CURRENCIES_COLUMNS(VQA_COLUMN_NAME)};
// Holds eight names, in the order of the list. Code that pairs them with values has to go through
// the fields in that same order, for instance by expanding the same list with another C.
inline constexpr std::array sCurHistoryFields{VQA_CURHISTORY_COLUMNS(VQA_COLUMN_NAME)};
// The names are made with the # operator, which takes the column's spelling as it stands in the
// list. A typing error in a row is therefore not caught here: it compiles and fails when the
// database is asked for the column.
inline constexpr std::array sMembershipsFields{VQA_MEMBERSHIPS_COLUMNS(VQA_COLUMN_NAME)};
// Two names only, with neither ElmID nor ElmName. A select made from this array alone returns rows
// that cannot be told apart, so join it with the element columns.
inline constexpr std::array sRegionsFields{VQA_REGIONS_OWN_COLUMNS(VQA_COLUMN_NAME)};
// Twenty names, starting with AccFinal. Since the key is not among them, a loop that writes each
// name of the array does not touch ElmID, but the condition of an update has to name it
// separately.
inline constexpr std::array sAccountsFields{VQA_ACCOUNTS_OWN_COLUMNS(VQA_COLUMN_NAME)};
// Three own names. The element columns have to be put in front when the values are read in the
// order of VQA_SUBACCOUNTS_COLUMNS.
inline constexpr std::array sSubAccountsFields{VQA_SUBACCOUNTS_OWN_COLUMNS(VQA_COLUMN_NAME)};
// ActAccount is at index 0, so the account is part of this array. An update that loops over the
// names should skip it and use it in the condition.
inline constexpr std::array sAccTotalsFields{VQA_ACCTOTALS_COLUMNS(VQA_COLUMN_NAME)};
// Here the key AcpsID is included, at index 0, as this is not an element table. Code shared with
// the element arrays must not assume that index 0 is an ordinary column.
inline constexpr std::array sAccProcsFields{VQA_ACCPROCS_COLUMNS(VQA_COLUMN_NAME)};
// Built from the OWN list, like the arrays of the other element tables. Using VQA_BRANCHES_COLUMNS
// instead would compile and give 17 names, with the element columns doubled wherever they are
// added in front.
inline constexpr std::array sBranchesFields{VQA_BRANCHES_OWN_COLUMNS(VQA_COLUMN_NAME)};
// Nine names. The underscore of BatCreateDate_ is part of the text, since the name is taken over
// letter by letter, and SQL needs it in that form.
inline constexpr std::array sBatchesFields{VQA_BATCHES_OWN_COLUMNS(VQA_COLUMN_NAME)};

// 23 names with VouID at index 0 and VouCount at index 22. Use the array's size() in loops, so
// that a new column is picked up without a change.
inline constexpr std::array sVouchersFields{VQA_VOUCHERS_COLUMNS(VQA_COLUMN_NAME)};
// Four names and no id among them. VuhMaster alone matches the whole history of a voucher, so it
// is a condition for reading the rows, not for picking one.
inline constexpr std::array sVouHoldsFields{VQA_VOUHOLDS_COLUMNS(VQA_COLUMN_NAME)};
// Ten names. A join with Vouchers needs no table name in front of them, as the prefix Vonf differs
// from Vou followed by a capital letter.
inline constexpr std::array sVouInfoFields{VQA_VOUINFO_COLUMNS(VQA_COLUMN_NAME)};
// Indexes 0 and 1, ItmMaster and ItmNumber, form the key of a line. The 19 names after them are
// the ones a change of a line can write.
inline constexpr std::array sVouItemsFields{VQA_VOUITEMS_COLUMNS(VQA_COLUMN_NAME)};
// Sixteen names, from InstID to InstAccBroker. The prefix of the dues is Intm and not Inst, so the
// two arrays have no name in common and can be used in one select.
inline constexpr std::array sInstallmentsFields{VQA_INSTALLMENTS_COLUMNS(VQA_COLUMN_NAME)};
// Eighteen names, with the key of a due in the first two places, as in sVouItemsFields. The third
// is IntmMuniment in both tables' order, but the fourth differs: ItmAccount there and
// IntmParentJournal here.
inline constexpr std::array sInstItemsFields{VQA_INSTITEMS_COLUMNS(VQA_COLUMN_NAME)};
// Fifteen names, all starting with Accp. The array's own name looks close to sAccpItemsFields,
// whose names start with Aptm, so check which of the two is used.
inline constexpr std::array sAccPaysFields{VQA_ACCPAYS_COLUMNS(VQA_COLUMN_NAME)};
// Sixteen names, the stored balances at indexes 14 and 15. A select that needs just the amounts
// can stop before them.
inline constexpr std::array sAccpItemsFields{VQA_ACCPITEMS_COLUMNS(VQA_COLUMN_NAME)};
// 33 names. As the elements are constant expressions, a static_assert can check a position, for
// example that index 0 is "PayID", and so catch a moved row while compiling.
inline constexpr std::array sPaymentsFields{VQA_PAYMENTS_COLUMNS(VQA_COLUMN_NAME)};
// 26 names, the text key CexgUID at index 0 and CexgID at the end. Parameters for the first one
// have to be bound as text.
inline constexpr std::array sCurExchangesFields{VQA_CUREXCHANGES_COLUMNS(VQA_COLUMN_NAME)};

// Four names. AcshData is among them, so a list that shows just names and notes should pick its
// columns and not select the whole array.
inline constexpr std::array sAccSheetsFields{VQA_ACCSHEETS_COLUMNS(VQA_COLUMN_NAME)};
// Twenty names. AcopIndex is a column like the others and has nothing to do with the position of a
// name in this array.
inline constexpr std::array sAccOperationsFields{VQA_ACCOPERATIONS_COLUMNS(VQA_COLUMN_NAME)};
// Nine names, the first two being the key. AcptmMaster has to be bound as a 32-bit Integer, unlike
// the masters of the other line arrays.
inline constexpr std::array sAcopItemsFields{VQA_ACOPITEMS_COLUMNS(VQA_COLUMN_NAME)};
// Sixteen names, ApvuOperation at index 15. The array is named after the table, while its columns
// use the prefix Apvu, which the next array's name takes up for the lines.
inline constexpr std::array sAcopVouchersFields{VQA_ACOPVOUCHERS_COLUMNS(VQA_COLUMN_NAME)};
// Fourteen names with the prefix Autm. AutmCurDebt is at index 7 and AutmCurDebit at index 8, so a
// shift by one place swaps two amounts.
inline constexpr std::array sApvuItemsFields{VQA_APVUITEMS_COLUMNS(VQA_COLUMN_NAME)};
// Twenty names, with AppyCreateDate last. Payments ends differently, with PayGroupGuid, so the
// last element has no fixed meaning across the arrays.
inline constexpr std::array sAcopPaymentsFields{VQA_ACOPPAYMENTS_COLUMNS(VQA_COLUMN_NAME)};
// Fifteen names, the two totals at indexes 13 and 14. In Vouchers the totals stand at 10 and 11,
// one more reason to go by name.
inline constexpr std::array sAccReconcilementFields{VQA_ACCRECONCILEMENT_COLUMNS(VQA_COLUMN_NAME)};
// 23 names: four for the two keys, five common ones, seven for the From side, five for the To
// side, and then AcrtmDoc and AcrtmNote.
inline constexpr std::array sAcrcItemsFields{VQA_ACRCITEMS_COLUMNS(VQA_COLUMN_NAME)};
// Twelve names. PntdID is at index 1, so a search for a movement's number must not use the first
// element.
inline constexpr std::array sPointDataFields{VQA_POINTDATA_COLUMNS(VQA_COLUMN_NAME)};
// Eight names. The prefix Acmp differs from Mshp, so the columns of a membership and of its link
// to an account can stand in one select.
inline constexpr std::array sAccMembershipsFields{VQA_ACCMEMBERSHIPS_COLUMNS(VQA_COLUMN_NAME)};
// Fourteen names, AccyVouchers last. Its value needs the array literal's form when it is written
// back, braces included.
inline constexpr std::array sAccCyclesFields{VQA_ACCCYCLES_COLUMNS(VQA_COLUMN_NAME)};
// Four names, AylcLocked at index 3. To change the lock alone, write this one name and leave the
// dates as they are.
inline constexpr std::array sAccyLocksFields{VQA_ACCYLOCKS_COLUMNS(VQA_COLUMN_NAME)};
// Sixteen names. MnpyItems at index 11 can be long, as it holds the items of a bundle in one text.
inline constexpr std::array sMunPaysFields{VQA_MUNPAYS_COLUMNS(VQA_COLUMN_NAME)};
// Eight names, with AusrPassword and AusrToken at indexes 3 and 4. Looping over the whole array
// reads or writes both.
inline constexpr std::array sAccUsersFields{VQA_ACCUSERS_COLUMNS(VQA_COLUMN_NAME)};
// Twenty names of a view. There is no KEYED flag for it and the header plans no record, so the
// array serves to build selects, with MptmMaster and MptmNumber at the front to tell the items
// apart.
inline constexpr std::array sviewMnpyItemsFields{VQA_VIEWMNPYITEMS_COLUMNS(VQA_COLUMN_NAME)};

#undef VQA_COLUMN_NAME
