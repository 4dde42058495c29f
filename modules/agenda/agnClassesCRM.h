#pragma once

// The agenda's contact cache and the document kind of CRM items: part of the
// unit agnClasses; include "modules/agenda/agnClasses.h".

#include "core/model/vqeBuffers.h"
#include "core/session/vqeMuniments.h"

#include <memory>
#include <string>
#include <vector>

class IMiscParams;
class TkvcSQLTransaction;

// One cached contact.
class TCntBuffer : public TElmBuffer {
public:
    std::string ClassName() const override { return "TCntBuffer"; }
};

// The contacts the contact reports walk, loaded on the cache's transaction
// from "viewIsContacts" (rtl::New loads them): every contact, or with the
// parameter "Contact" that contact and the contacts under it; "DscCntFilter"
// (an integer array text of contact ids) keeps those ids; "FilterData" with
// items restricts their creation to the range "CntFromDate" .. "CntToDate".
// A user without the admin flag sees the contacts of his departments only.
class TCntBuffers : public TElmBuffers {
public:
    TCntBuffers(TkvcSQLTransaction* vTransaction, const std::shared_ptr<IMiscParams>& vParams)
        : TElmBuffers(vParams, vTransaction) {}
    std::string ClassName() const override { return "TCntBuffers"; }

    TCntBuffer* Find(Integer vID) const { return static_cast<TCntBuffer*>(TElmBuffers::Find(vID)); }
    TCntBuffer* GetCurrent() const { return static_cast<TCntBuffer*>(TElmBuffers::GetCurrent()); }
    TCntBuffer* GetParent(Integer vID) const { return static_cast<TCntBuffer*>(TElmBuffers::GetParent(vID)); }
    void SetCurrent(TCntBuffer* vBuffer) { TElmBuffers::SetCurrent(vBuffer); }

protected:
    void DoGetDscGUIDs(std::vector<std::string>& vGuids) override;
    void DoLoadBuffers() override;
    std::unique_ptr<TElmBuffer> DoCreateBuffer() const override { return std::make_unique<TCntBuffer>(); }
};

// The document kind of CRM items ("AgnCRM"), registered by the library.
class TagnCRMMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TagnCRMMuniment"; }

protected:
    // Guid "AgnCRM", group "Agenda", browsed by the seed "AgnCRMs", printed by "repAgnCRM".
    void DoFillMunData(TMunData& vData) const override;
    // The base's options, then "MnoCRM" (True).
    void DoEnumOptions(TMunOptions& vOptions) override;
};

namespace agnClasses {

// The contact and every contact under it as an integer array text
// ("{7,9,12}", each once also over a parent cycle); "" for a contact below
// 1, "{-1}" when no contact is found, so that a membership test over it
// matches none. The second form reads the parameter "Contact".
std::string CntArrayAgg(Integer vContact);
std::string CntArrayAgg(IMiscParams& vParams);

} // namespace agnClasses
