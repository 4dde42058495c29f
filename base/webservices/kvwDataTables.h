#pragma once

// A table that DataTables fills from the JSON answer of the element's own
// source: a top-level array with one element per row.

#include "base/web/kvBootstraps.h"

class TJSONTableSource : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TJSONTableSource"; }
    // Writes the answer.
    TRespondProc OnAction;
};

class TJSONTableSources : public TkvNamedObjectList<TJSONTableSource> {
public:
    std::string ClassName() const override { return "TJSONTableSources"; }
};

class TJSONTable : public THTML::THTMLControl {
    KVW_ELEMENT_CLASS(TJSONTable, "TJSONTable", THTML::THTMLControl)
public:
    using THTMLControl::THTMLControl;
    ~TJSONTable() override;
    void Created() override;

    TJSONTableSources& Sources() { return *FSources; }
    TJSONTableSource* AddSource(const std::string& Name, TRespondProc OnAction);

protected:
    void DoRequired(TkvwContext& Ctx) override;
    // Every request that reaches the table is answered by its first source.
    void DoRespond(TkvwContext& Ctx) override;

private:
    std::unique_ptr<TJSONTableSources> FSources;
};

class TJSONTableRenderer : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TJSONTableRenderer, "TJSONTableRenderer", TBSRenderer::THTMLControl)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TDataTables_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "TDataTables_Library"; }
    void Created() override;
};

namespace kvwDataTables {

// The DataTables project's content network, the record of where the built-in
// copies come from.
inline const char* const DataTablesCDN = "https://cdn.datatables.net";

} // namespace kvwDataTables
