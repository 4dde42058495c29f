#pragma once

// The accounting module's plain controls: the combo boxes of periods, hold
// states, account sorting and statement operations, the plain grid every
// accounting grid that is bound to no table derives from, and the tag strip
// of the accounting operation templates.
//
// The tag strip reads "AccOperations" on the ERP session's transaction with
// bound values only. Main thread only.

#include "modules/accounting/agent/vqaClasses.h"

#include "modules/documents/vqrCtrls.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/grids/prmTags.h"

#include "platform/rtl/rtlCurrency.h"

#include <functional>
#include <memory>
#include <string>

// ---------------------------------------------------------------- combo boxes

// The names of the periods cpDay ... cpYear, tags 0 to 4; the first chosen.
class TvqaPeriodBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TvqaPeriodBox"; }
    void RebuildItems() { CreateRuntimeItems(); }

protected:
    void DoCreateRuntimeItems() override;
};

// Any hold state (0), not held (1), held (2); the first chosen.
class TvqaVouHoldBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TvqaVouHoldBox"; }
    void RebuildItems() { CreateRuntimeItems(); }

protected:
    void DoCreateRuntimeItems() override;
};

// No order (0), by code (1), by name (2); the first chosen.
class TvqaAccSortBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TvqaAccSortBox"; }
    void RebuildItems() { CreateRuntimeItems(); }

protected:
    void DoCreateRuntimeItems() override;
};

// The statement operations add, minus, multiply and divide (tags 2 to 5)
// with the statement engine's captions; the first chosen.
class TvqaSheetOperationBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TvqaSheetOperationBox"; }
    void RebuildItems() { CreateRuntimeItems(); }

protected:
    void DoCreateRuntimeItems() override;
};

// ---------------------------------------------------------------- grids

// The plain grid (bound to no table) of the accounting screens.
class TvqaGrid : public TvqrGrid {
public:
    std::string ClassName() const override { return "TvqaGrid"; }
};

// ---------------------------------------------------------------- operation tags

class TvqaOperationsTagControl;

// One operation template: its count and total painted on the tile.
class TvqaOperationTag : public TCustomTag {
public:
    std::string ClassName() const override { return "TvqaOperationTag"; }
    Integer Count() const { return FCount; }
    void SetCount(Integer Value);
    Currency Total() const { return FTotal; }
    void SetTotal(Currency Value);

protected:
    // The total in bold maroon, centred and wrapped, when it is not 0.
    void DoPaintTagCode(TCanvas& Canvas, const TRect& Rect) override;
    // The count in red at the top left when not 0, the name in navy, centred and wrapped.
    void DoPaintTagInfo(TCanvas& Canvas, const TRect& Rect) override;

private:
    Integer FCount = 0;
    Currency FTotal;
};

// The operation templates of the control's parent (see DoReload).
class TvqaOperationTags : public TCustomTags {
public:
    std::string ClassName() const override { return "TvqaOperationTags"; }
    TvqaOperationsTagControl* OperationsControl() const;

protected:
    // Nothing while the parent is -1. With group operations a first tag
    // "all" (id 0, light grey); then the rows of "AccOperations" whose group
    // flag is the control's and, for a parent other than 0, of that parent,
    // by index and id, each the control accepts.
    void DoReload() override;
};

// Sender, operation id, operation name, accept flag (in and out).
using TOnAcceptOperation =
    std::function<void(TvqaOperationsTagControl* Sender, Integer vID, const std::string& vName, bool& vAccept)>;

// The strip of the non-group operation templates under one parent.
class TvqaOperationsTagControl : public TCustomTagsControl {
public:
    std::string ClassName() const override { return "TvqaOperationsTagControl"; }

    Integer AcopParent() const { return FAcopParent; }
    // A changed value reloads the tags.
    void SetAcopParent(Integer Value);
    TOnAcceptOperation OnAcceptOperation;
    // True unless OnAcceptOperation clears the flag.
    bool AcceptOperation(Integer vID, const std::string& vName);
    // Whether the strip shows group operations.
    bool IsBooks() const { return DoGetIsBooks(); }

protected:
    std::unique_ptr<TCustomTags> DoCreateTags() override;
    virtual bool DoGetIsBooks() const { return false; }

    Integer FAcopParent = -1;
};

// The group operations; starts on parent 0, so every group is listed at once.
class TvqaAcopBooksTagControl : public TvqaOperationsTagControl {
public:
    TvqaAcopBooksTagControl() { FAcopParent = 0; }
    std::string ClassName() const override { return "TvqaAcopBooksTagControl"; }

protected:
    bool DoGetIsBooks() const override { return true; }
};
