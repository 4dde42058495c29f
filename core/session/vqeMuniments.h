#pragma once

// The ERP core's document kinds (unit vqeMuniments).
//
// TvqeMunimentItem is the kind every module derives: the kind settings the
// core knows (printing, locking, what follows opening and posting), kept as
// the kind row's "MunOptions" text, with Save and Delete over "Muniments".
// Its seed, TvqeMunimentSeed, opens the kind's properties dialog
// (TvqeMunPropsForm) for an administrator holding Shift; the dialog shows the
// pages registered for the kind's Guid (vqClasses::MunFormSupports), in list
// order, then the printing page (TvqePrintMunPropsForm). Main thread only.

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsPages.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/rtl/rtlPropTables.h"

#include <memory>
#include <string>
#include <vector>

class TvqeSession;
class TkvcSQLTransaction;
class TprmEdit;

// A published setting of a kind class: its getter, setter and field, which
// the kind's property table names. The field starts at Default, or at the
// type's empty value.
#define VQE_KIND_SETTING_DEFAULT(Type, Name, Default)                                                                  \
public:                                                                                                                \
    Type Name() const {                                                                                                \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(Type Value) {                                                                                       \
        F##Name = Value;                                                                                               \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type F##Name = Default;                                                                                            \
                                                                                                                       \
public:
#define VQE_KIND_SETTING(Type, Name) VQE_KIND_SETTING_DEFAULT(Type, Name, Type{})

// A configured kind of the firm database.
class TvqeMunimentItem : public TCustomMunimentItem {
public:
    std::string ClassName() const override { return "TvqeMunimentItem"; }
    // The published settings; a kind class's own table names this as parent
    // (vqeMuniments::RegisterMuniment makes one for a class without a table).
    static const TPropTable Props;

    bool AutoPrint() const { return FAutoPrint; }
    void SetAutoPrint(bool Value) { FAutoPrint = Value; }
    const std::string& ReportExt() const { return FReportExt; }
    void SetReportExt(const std::string& Value) { FReportExt = Value; }
    bool SupportLock() const { return FSupportLock; }
    void SetSupportLock(bool Value) { FSupportLock = Value; }
    bool AutoLock() const { return FAutoLock; }
    void SetAutoLock(bool Value) { FAutoLock = Value; }
    bool PrintAfterLock() const { return FPrintAfterLock; }
    void SetPrintAfterLock(bool Value) { FPrintAfterLock = Value; }
    bool DenyPrintWithoutLock() const { return FDenyPrintWithoutLock; }
    void SetDenyPrintWithoutLock(bool Value) { FDenyPrintWithoutLock = Value; }
    bool PrintOnce() const { return FPrintOnce; }
    void SetPrintOnce(bool Value) { FPrintOnce = Value; }
    bool ClearanceAfterLock() const { return FClearanceAfterLock; }
    void SetClearanceAfterLock(bool Value) { FClearanceAfterLock = Value; }
    bool NewAfterOpen() const { return FNewAfterOpen; }
    void SetNewAfterOpen(bool Value) { FNewAfterOpen = Value; }
    bool NewAfterPost() const { return FNewAfterPost; }
    void SetNewAfterPost(bool Value) { FNewAfterPost = Value; }
    // SupportLock, or the class locks its documents anyway.
    bool UseLock() const { return FSupportLock || DoUseLock(); }

    // The owning list's ERP session and its transaction; nullptr outside one.
    TvqeSession* Session() const;
    TkvcSQLTransaction* Transaction() const;

    // Writes the kind's row: an update by MunID, or for a new kind (ID 0) a
    // new ID from "SeqMunID" and an insert. The settings go as the object
    // text into "MunOptions", the JSON form into "MunData" (jsonb), the
    // options "MnoKind" and "MnoCosting" into "MunKind" and "MunCosting".
    // Raises outside a session.
    void Save() override;
    // Deletes the kind's row; nothing for ID 0.
    void Delete() override;

protected:
    virtual bool DoUseLock() const { return false; }
    // Writes "MunNumber" (a number text; one that holds no number writes 0).
    void DoChangeNumber(const std::string& NewNumber) override;
    // The core's seed: Shift opens the properties dialog for administrators.
    std::unique_ptr<TvqMunimentSeed> MunimentSeedClass(const std::string& vName) const override;

private:
    bool FAutoPrint = false;
    std::string FReportExt;
    bool FSupportLock = false;
    bool FAutoLock = false;
    bool FPrintAfterLock = false;
    bool FDenyPrintWithoutLock = false;
    bool FPrintOnce = false;
    bool FClearanceAfterLock = false;
    bool FNewAfterOpen = false;
    bool FNewAfterPost = false;
};

// The seed of a core kind. Holding Shift, an administrator gets the kind's
// properties dialog; anybody else nothing.
class TvqeMunimentSeed : public TvqMunimentSeed {
public:
    using TvqMunimentSeed::TvqMunimentSeed;
    std::string ClassName() const override { return "TvqeMunimentSeed"; }
    void Assign(const TSeedItem& Source) override;
    TvqeSession* Session() const { return FSession; }
    void SetSession(TvqeSession* Value) { FSession = Value; }

protected:
    // Shows the properties dialog of the kind (the seed's tag) modally for
    // an administrator; true when he accepted it.
    bool DoEditMuniment() override;
    std::unique_ptr<TSeedItem> NewInstance() const override;

private:
    TvqeSession* FSession = nullptr;
};

// The properties dialog of a kind: one page per registered page class of
// the kind's Guid, then the printing page. Accepting writes every page and
// saves the kind.
class TvqeMunPropsForm : public TvqAutoForm {
public:
    explicit TvqeMunPropsForm(TCustomMunimentItem* vMuniment);
    ~TvqeMunPropsForm() override;
    std::string ClassName() const override { return "TvqeMunPropsForm"; }

    TCustomMunimentItem* Muniment() const { return FMuniment; }
    // The pages in the order shown (the printing page last).
    const std::vector<TCustomMunForm*>& Pages() const { return FPages; }
    TprmPageControl* PageControl() const { return FPageControl.get(); }
    TprmImageButton* OkBtn() const { return FOkBtn.get(); }
    TprmCloseBtn* CloseButton() const { return FCloseBtn.get(); }
    // Every page's WriteData, then the kind's Save.
    void Apply();

protected:
    void InitControls() override;
    TColor DefaultColor() override { return clBtnFace; }
    // The dialog's direction goes to every control on it and on its pages.
    void BiDiModeChanged() override;

private:
    void AddPage(std::unique_ptr<TCustomMunForm> vPage);

    TCustomMunimentItem* FMuniment;
    std::unique_ptr<TprmPageControl> FPageControl;
    std::unique_ptr<TprmImageButton> FOkBtn;
    std::unique_ptr<TprmCloseBtn> FCloseBtn;
    std::vector<TCustomMunForm*> FPages;
};

// The printing and locking page of every core kind.
class TvqePrintMunPropsForm : public TMunForm<TvqeMunimentItem> {
public:
    TvqePrintMunPropsForm();
    ~TvqePrintMunPropsForm() override;
    std::string ClassName() const override { return "TvqePrintMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    // The check boxes in the order of the kind's settings, and the report's design name.
    const std::vector<TprmCheckBox*>& Checks() const { return FChecks; }
    TprmEdit* ReportExtEdit() const { return FReportExtEdit.get(); }

private:
    std::vector<std::unique_ptr<TprmCheckBox>> FOwnedChecks;
    std::vector<TprmCheckBox*> FChecks;
    std::unique_ptr<TLabel> FReportExtLbl;
    std::unique_ptr<TprmEdit> FReportExtEdit;
};

namespace vqeMuniments {

// Gives a kind class derived from TvqeMunimentItem without a property table
// of its own one whose parent is TvqeMunimentItem's.
void EnsureKindPropTable(const std::string& vClassName);

// Registers a module's kind class derived from TvqeMunimentItem, so that its
// text forms write the core kind's settings too.
template <std::derived_from<TvqeMunimentItem> T> void RegisterMuniment() {
    EnsureKindPropTable(rtl::New<T>()->ClassName());
    vqClasses::RegisterMuniments(TMunimentItemClass::Of<T>());
}

} // namespace vqeMuniments
