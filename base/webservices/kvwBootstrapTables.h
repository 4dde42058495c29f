#pragma once

// A data table that loads its rows as JSON from the element's own source and
// shows them with bootstrap-table: paging, search, sortable columns, money
// formatting, per-row action links made from a key column, an optional title
// bar filled from the answer, and a long-press or double-click menu of row
// actions.

#include "base/web/kvBootstraps.h"

enum TBSColumnOption : int { bcoSortable, bcoKey, bcoCaption, bcoNumber, bcoMoney, bcoAction, bcoHidden };
using TBSColumnOptions = TSet<TBSColumnOption, 7>;

// A column; its Name is the JSON member it shows.
class TBSColumn : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TBSColumn"; }
    std::string Title;
    TBSColumnOptions Options;
    // Width in percent; zero or less means none.
    Integer Witdh = -1;
    // Icon classes of an action column's link.
    std::string Icon;
    // Address template of an action column; "{key}" stands for the row's key.
    std::string Action;
};

class TBSColumns : public TkvNamedObjectList<TBSColumn> {
public:
    std::string ClassName() const override { return "TBSColumns"; }
    TBSColumn* Add(const std::string& Name, const std::string& Title, Integer Width, TBSColumnOptions Options);
    TBSColumn* Add(const std::string& Name, const std::string& Title, TBSColumnOptions Options);
};

// A row action: its link is Target followed by the row's key.
class TBSAction : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TBSAction"; }
    std::string Title;
    std::string Target;
};

class TBSActions : public TkvNamedObjectList<TBSAction> {
public:
    std::string ClassName() const override { return "TBSActions"; }
    TBSAction* Add(const std::string& Name, const std::string& Title, const std::string& Target);
};

// The address the table loads its rows from and the procedure that answers.
class TBSTableSource : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TBSTableSource"; }
    TRespondProc OnAction;
};

class TBSTableSources : public TkvNamedObjectList<TBSTableSource> {
public:
    std::string ClassName() const override { return "TBSTableSources"; }
};

class TBSTable : public THTML::THTMLControl {
    KVW_ELEMENT_CLASS(TBSTable, "TBSTable", THTML::THTMLControl)
public:
    using THTMLControl::THTMLControl;
    ~TBSTable() override;
    void Created() override;

    TBSTableSources& Sources() { return *FSources; }
    TBSActions& Actions() { return *FActions; }
    TBSColumns& Columns() { return *FColumns; }
    TBSTableSource* AddSource(const std::string& Name, TRespondProc OnAction);

    // The key columns' names joined by "," when none was set; computed on
    // first read and kept.
    const std::string& KeyColumn();
    void SetKeyColumn(const std::string& Value) { FKeyColumn = Value; }
    // The first caption column's name when none was set; kept likewise.
    const std::string& CaptionColumn();
    void SetCaptionColumn(const std::string& Value) { FCaptionColumn = Value; }
    bool StickyHeader() const { return FStickyHeader; }
    void SetStickyHeader(bool Value) { FStickyHeader = Value; }
    bool ShowFooter() const { return FShowFooter; }
    void SetShowFooter(bool Value) { FShowFooter = Value; }
    bool ShowTitle() const { return FShowTitle; }
    void SetShowTitle(bool Value) { FShowTitle = Value; }

protected:
    void DoRequired(TkvwContext& Ctx) override;
    // Every request that reaches the table is answered by its first source.
    void DoRespondHeader(TkvwContext& Ctx) override;

private:
    std::unique_ptr<TBSColumns> FColumns;
    std::unique_ptr<TBSTableSources> FSources;
    bool FStickyHeader = true;
    bool FShowFooter = false;
    std::unique_ptr<TBSActions> FActions;
    std::string FKeyColumn;
    std::string FCaptionColumn;
    bool FShowTitle = false;
};

class TBSTableRenderer : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TBSTableRenderer, "TBSTableRenderer", TBSRenderer::THTMLControl)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBootstrapTable_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "TBootstrapTable_Library"; }
    void Created() override;
};
