/*
 * Holds only compile-time lists of column names, with no logic of its own. The names are views of
 * string literals, so they stay valid for the whole run, and a column's position in its array is
 * part of what the array tells. Each length is written out: a name more than the length fails to
 * compile, while a length raised without a new name leaves an empty name at the end.
 */
#pragma once

// The column names of the documents tables (unit vqrConsts), one array per
// table in column order; the records of vqrElements read the same columns.

#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 3> sArcVersionsFields{"AvrID", "AvrDate", "AvrSession"};

inline constexpr std::array<std::string_view, 5> sDocTemplatesFields{"DcpID", "DcpName", "DcpDocType", "DcpDscGroup",
                                                                     "DcpNote"};

inline constexpr std::array<std::string_view, 6> sDcpItemsFields{"DptmMaster",  "DptmNumber",   "DptmName",
                                                                 "DptmDocType", "DptmDscGroup", "DptmNote"};

// "DocxJournal", with the x, is the column's name.
inline constexpr std::array<std::string_view, 18> sDocumentsFields{
    "DocID",      "DocName",     "DocCode", "DocMuniment",   "DocMunNumber",  "DocType",
    "DocParent",  "DocFullName", "DocExt",  "DocCreateDate", "DocSession",    "DocVersion",
    "DocElement", "DocLevel",    "DocNote", "DocxJournal",   "DocDepartment", "DocTemplateName"};

inline constexpr std::array<std::string_view, 5> sArcStagesFields{"AcsID", "AcsType", "AcsName", "AcsIsFinal",
                                                                  "AcsColor"};

inline constexpr std::array<std::string_view, 5> sAcsSignsFields{"AcssID", "AcssName", "AcssIsDeny", "AcssIsApprove",
                                                                 "AcssColor"};

// DtsType and DtsStage are the pair TvqrArcStagesEdit queries to offer only the stages of one
// document type.
inline constexpr std::array<std::string_view, 4> sDctStagesFields{"DtsType", "DtsStage", "DtsNumber", "DtsGroup"};

inline constexpr std::array<std::string_view, 8> sDctRoutesFields{
    "DtrID", "DtrType", "DtrStage", "DtrUser", "DtrUsers", "DtrIsUserDocs", "DtrUseDepartment", "DtrDscGroup"};

inline constexpr std::array<std::string_view, 8> sDtrActionsFields{
    "DraMaster", "DraNumber", "DraName", "DraStage", "DraSign", "DraDscGroup", "DraAction", "DraActionGuid"};

inline constexpr std::array<std::string_view, 12> sDocStageItemsFields{
    "DstmID",      "DstmMuniment",   "DstmRefID", "DstmPriorStage", "DstmStage", "DstmSign",
    "DstmSession", "DstmCreateDate", "DstmNote",  "DstmESign",      "DstmEHash", "DstmDraName"};

// The first two columns together name a document, kind and id, just as DstmMuniment and DstmRefID
// do for a stage item; the id alone would not tell two kinds apart.
inline constexpr std::array<std::string_view, 3> sMunCurrentStagesFields{"MctgMuniment", "MctgRefID", "MctgID"};

inline constexpr std::array<std::string_view, 4> sMunLocksFields{"MnlcUser", "MnlcMuniment", "MnlcID", "MnlcName"};
