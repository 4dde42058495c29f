#pragma once

// The cards the archive browser and the workflow screens build on: the
// document types of the class "Documents" and the document templates with
// their items.
//
// Main thread only.

#include "modules/documents/vqrDBCtrls.h"
#include "modules/documents/vqrGrids.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

namespace vqrTypesScreens {
// The class of the archives' document types.
inline constexpr const char* DocumentsGuid = "Documents";
} // namespace vqrTypesScreens

// The document types of the class "Documents": navigation reaches no type of
// another class, and every type inserted here gets the class "Documents".
class TDocTypesCardForm : public TvqrDBForm {
    std::unique_ptr<TDBDocExtension> FDBDocExtension;

public:
    TDocTypesCardForm();
    ~TDocTypesCardForm() override;
    std::string ClassName() const override { return "TDocTypesCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDepartmentsEdit DepartmentsEdit;
    TDBDocExtension& DBDocExtension;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    TSQLText MakeInsertSQL(const TSQLGather& Gather) override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;
};

// The document templates: name, type (of "Documents"), descriptor group and
// the items a template makes under a new document. Deleting a template
// deletes its items with it (the items' key cascades).
class TDocTemplatesCardForm : public TvqeDBForm {
    std::unique_ptr<TvqrDcpItemsGrid> FDcpItemsGrid;

public:
    TDocTemplatesCardForm();
    ~TDocTemplatesCardForm() override;
    std::string ClassName() const override { return "TDocTemplatesCardForm"; }

    TvqeDBEdit NameEdit;
    TvqrDocTypesEdit DocTypeEdit;
    TvqrDscGroupsEdit DscGroupsEdit;
    TvqrDcpItemsGrid& DcpItemsGrid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};

// Every attachment, filtered by name, size, extensions and text, with the
// export of the listed files into a folder and the re-encoding of large
// images (asked first).
class TAttManagementsForm : public TvqrForm {
    std::unique_ptr<TvqrAttachmentsGrid> FAttachmentsGrid;

public:
    TAttManagementsForm();
    ~TAttManagementsForm() override;
    std::string ClassName() const override { return "TAttManagementsForm"; }

    static constexpr std::string_view WrnCompressImages = "wrnCompressImages";

    void Reload();
    // Into a folder the user picks; nothing without one.
    void ExportClick();
    // Asks first; answered no, nothing changes.
    void CompressImagesClick();

    TvqrAttachmentsGrid& AttachmentsGrid;
    TprmEdit NameEdit;
    TprmEdit SizeEdit;
    TprmEdit ExtensionsEdit;
    TprmEdit FilterEdit;
    TprmCheckBox OrderSizeChk;
    TprmButton ExportBtn;
    TprmButton CompressImagesBtn;

protected:
    void DoStartUp() override;
    std::string DefaultsProfileName() override { return {}; }
};

// The name and parent of a document made from a template: the parent among
// the kind's documents, and a name, which OK requires.
class TSelectDocTemplateNameForm : public TvqrForm {
public:
    TSelectDocTemplateNameForm();
    ~TSelectDocTemplateNameForm() override;
    std::string ClassName() const override { return "TSelectDocTemplateNameForm"; }

    static constexpr std::string_view MsgEmptyName = "archives->msgEmptyName";

    TvqrDocumentsEdit DocumentEdit;
    TprmEdit NameEdit;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }
};

namespace vqrTypesScreens {
// The name dialog over the documents of kind vMuniment, shown with vParent
// and vName: true on OK with the chosen parent and name; otherwise false
// with vParent 0 and vName empty.
bool SelectDocTemplateName(Integer vMuniment, Int64& vParent, std::string& vName);
} // namespace vqrTypesScreens
