#pragma once

// A FullCalendar calendar whose events come as JSON from named sources that
// the element answers itself ("<element>/source/<name>"). A click on a day of
// the month grid opens that day; other day clicks and event clicks are
// posted to "<element>/date" and "<element>/event" through kvw.action.

#include "base/web/kvBootstraps.h"

class TCalendarSource : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TCalendarSource"; }
    // Writes the source's JSON answer: an array of events.
    TRespondProc OnRespond;
};

class TCalendarSources : public TkvNamedObjectList<TCalendarSource> {
public:
    std::string ClassName() const override { return "TCalendarSources"; }
};

class TCalendar : public THTML::THTMLControl {
    KVW_ELEMENT_CLASS(TCalendar, "TCalendar", THTML::THTMLControl)
public:
    using THTMLControl::THTMLControl;
    ~TCalendar() override;
    void Created() override;

    TCalendarSources& Sources() { return *FSources; }
    TCalendarSource* AddSource(const std::string& Name, TRespondProc OnRespond);

protected:
    void DoRequired(TkvwContext& Ctx) override;
    // "source/<name>" is answered by the source of that name (ignoring case).
    void DoRespondHeader(TkvwContext& Ctx) override;

private:
    std::unique_ptr<TCalendarSources> FSources;
};

class TCalendarRenderer : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TCalendarRenderer, "TCalendarRenderer", TBSRenderer::THTMLControl)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TFullCalendar_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "TFullCalendar_Library"; }
    void Created() override;
};
