#pragma once

// The parameter forms of the documents reports, registered under the
// reports' names when the plug-in loads (RegisterReportForms): the documents
// form ("repDocuments", "repStatistics"), the attachments form
// ("repDocAttachments") and the stages form ("repMunStages",
// "repStageItems", "repUserStageItems"). Each gives the parameters its
// reports read by name; the reports check and bind them. Main thread only.

#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"
#include "modules/documents/vqrGrids.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

namespace vqrReportForms {
// Each form under its reports' names, unless they are registered already.
void RegisterReportForms();
} // namespace vqrReportForms

class TrepDocumentsForm : public TvqrReportForm {
    std::unique_ptr<TArchivesMunListBox> FArchivesBox;
    std::unique_ptr<TvqrSQLDescriptorsGrid> FSQLDescriptorsGrid;

public:
    TrepDocumentsForm();
    ~TrepDocumentsForm() override;
    std::string ClassName() const override { return "TrepDocumentsForm"; }

    TvqeElementsEdit ElementsEdit;
    TvqrDocumentsEdit DocumentsEdit;
    TprmEdit NameEdit;
    TprmEdit CodeEdit;
    TArchivesMunListBox& ArchivesBox;
    TvqeUsersEdit UsersEdit;
    TvqrDocTypesEdit DocTypesEdit;
    TvqeDepartmentsEdit DepartmentsEdit;
    TprmEdit AttTextEdit;
    TprmCheckBox ShowIconChk;
    TvqrSQLDescriptorsGrid& SQLDescriptorsGrid;

protected:
    // vWithPlace false: the attachments form, without department and element.
    explicit TrepDocumentsForm(bool vWithPlace);
    void DoShow() override;
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
    // The next free row.
    Integer FTop = 8;

private:
    void Build(bool vWithPlace);
    bool FWithPlace = true;
};

class TrepDocAttachmentsForm : public TrepDocumentsForm {
public:
    TrepDocAttachmentsForm();
    ~TrepDocAttachmentsForm() override;
    std::string ClassName() const override { return "TrepDocAttachmentsForm"; }

    TPanel AttBand;
    TprmEdit AttNameEdit;
    TprmEdit AttNumberEdit;
    TprmDateEdit AttDateEdit;
    TprmEdit AttNoteEdit;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

class TrepMunStagesForm : public TvqrReportForm {
public:
    TrepMunStagesForm();
    ~TrepMunStagesForm() override;
    std::string ClassName() const override { return "TrepMunStagesForm"; }

    TprmEdit NameEdit;
    TprmCheckBox HideFinishedChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
