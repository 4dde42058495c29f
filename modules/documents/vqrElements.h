#pragma once

// Records of the documents tables (unit vqrElements; schema:
// resource/documents.psq). Each is a plain struct of one field per column, in
// column order, on the core records' base TvqeRecord (core/session/vqeElements.h),
// so every record is made the same four ways:
//
//   TDocumentsRec a = TDocumentsRec::Create(transaction, 42); // select by "DocID"; cleared for 0 (no query) or no row
//   TDocumentsRec b = TDocumentsRec::Create(command);         // the columns present in the current row
//   TDocumentsRec c = TDocumentsRec::Create(params);          // LoadData: the bag's values by column name
//   TDocumentsRec d = TDocumentsRec::Create(json);            // the object's members by column name
//
// A field is its column's name without the table's prefix, except that a
// bare "Type" column is the field TypeFld. The records only read: the screens
// and services that own each table write it with SQL of their own.
//
// Seven tables are keyed by their first column (Documents, ArcVersions,
// DocTemplates, ArcStages, AcsSigns, DctRoutes, DocStageItems): UID() and
// Create(transaction, id) work on those; the other five raise.

#include "core/session/vqeElements.h"

struct TDocumentsRec : TvqeRecord<TDocumentsRec> {
    Int64 ID = 0;
    std::string Name;
    std::string Code;
    Integer Muniment = 0;
    std::string MunNumber;
    Integer TypeFld = 0; // column "DocType"
    Int64 Parent = 0;
    std::string FullName;
    std::string Ext;
    TDateTime CreateDate;
    Int64 Session = 0;
    Int64 Version = 0;
    Integer Element = 0;
    Integer Level = 0;
    std::string Note;
    Int64 xJournal = 0;
    Integer Department = 0;
    std::string TemplateName;
    static const vqeElements::TRecordTable<TDocumentsRec>& Table();
};

struct TArcVersionsRec : TvqeRecord<TArcVersionsRec> {
    Int64 ID = 0;
    TDateTime Date;
    Int64 Session = 0;
    static const vqeElements::TRecordTable<TArcVersionsRec>& Table();
};

struct TDocTemplatesRec : TvqeRecord<TDocTemplatesRec> {
    Integer ID = 0;
    std::string Name;
    Integer DocType = 0;
    Integer DscGroup = 0;
    std::string Note;
    static const vqeElements::TRecordTable<TDocTemplatesRec>& Table();
};

struct TDcpItemsRec : TvqeRecord<TDcpItemsRec> {
    Integer Master = 0;
    Integer Number = 0;
    std::string Name;
    Integer DocType = 0;
    Integer DscGroup = 0;
    std::string Note;
    static const vqeElements::TRecordTable<TDcpItemsRec>& Table();
};

struct TArcStagesRec : TvqeRecord<TArcStagesRec> {
    Integer ID = 0;
    Integer TypeFld = 0; // column "AcsType"
    std::string Name;
    bool IsFinal = false;
    Integer Color = 0;
    static const vqeElements::TRecordTable<TArcStagesRec>& Table();
};

struct TAcsSignsRec : TvqeRecord<TAcsSignsRec> {
    Integer ID = 0;
    std::string Name;
    bool IsDeny = false;
    bool IsApprove = false;
    Integer Color = 0;
    static const vqeElements::TRecordTable<TAcsSignsRec>& Table();
};

struct TDctStagesRec : TvqeRecord<TDctStagesRec> {
    Integer TypeFld = 0; // column "DtsType"
    Integer Stage = 0;
    Integer Number = 0;
    Integer Group = 0;
    static const vqeElements::TRecordTable<TDctStagesRec>& Table();
};

struct TDctRoutesRec : TvqeRecord<TDctRoutesRec> {
    Integer ID = 0;
    Integer TypeFld = 0; // column "DtrType"
    Integer Stage = 0;
    Integer User = 0;
    Integer Users = 0;
    bool IsUserDocs = false;
    bool UseDepartment = false;
    Integer DscGroup = 0;
    static const vqeElements::TRecordTable<TDctRoutesRec>& Table();
};

struct TDtrActionsRec : TvqeRecord<TDtrActionsRec> {
    Integer Master = 0;
    Integer Number = 0;
    std::string Name;
    Integer Stage = 0;
    Integer Sign = 0;
    Integer DscGroup = 0;
    Int64 Action = 0;
    std::string ActionGuid;
    static const vqeElements::TRecordTable<TDtrActionsRec>& Table();
};

struct TDocStageItemsRec : TvqeRecord<TDocStageItemsRec> {
    Int64 ID = 0;
    Integer Muniment = 0;
    Int64 RefID = 0;
    Integer PriorStage = 0;
    Integer Stage = 0;
    Integer Sign = 0;
    Int64 Session = 0;
    TDateTime CreateDate;
    std::string Note;
    std::string ESign;
    std::string EHash;
    std::string DraName;
    static const vqeElements::TRecordTable<TDocStageItemsRec>& Table();
};

struct TMunCurrentStagesRec : TvqeRecord<TMunCurrentStagesRec> {
    Integer Muniment = 0;
    Int64 RefID = 0;
    Int64 ID = 0;
    static const vqeElements::TRecordTable<TMunCurrentStagesRec>& Table();
};

struct TMunLocksRec : TvqeRecord<TMunLocksRec> {
    Integer User = 0;
    Integer Muniment = 0;
    Int64 ID = 0;
    std::string Name;
    static const vqeElements::TRecordTable<TMunLocksRec>& Table();
};
