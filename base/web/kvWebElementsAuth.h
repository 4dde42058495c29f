#pragma once

// The log-in schema (a topic header of kvWebElements.h): a page with a log-in card
// that answers the log-in and log-out requests. The application derives its
// own schema and checks the credentials in DoLogin.
//
// Safety. Credentials are taken only over HTTPS or from the loopback
// interface: a log-in over plain HTTP from elsewhere is refused ("403"), as
// a digest made with a site-wide token is as good as the password to
// whoever reads it. A redirect target is followed only when it is a path of
// this site (kvWebElements::SameSitePath).

#include "base/web/kvWebElementsHTMLSet.h"

class TkvwAuthForm : public THTML::THTMLItem {
    KVW_ELEMENT_CLASS(TkvwAuthForm, "TkvwAuthForm", THTML::THTMLItem)
public:
    using THTML::THTMLItem::THTMLItem;
    // Makes the form.
    void Created() override;
    THTML::TForm* Form() const { return FForm; }
    bool JWTMode = false;

protected:
    // The inputs, the hint, the hidden fields and the button captions.
    void DoCompose(TkvwContext& Ctx) override;

private:
    THTML::TForm* FForm = nullptr;
};

class TkvwAuthSchema : public THTML {
    KVW_SCHEMA_CLASS(TkvwAuthSchema, "TkvwAuthSchema", THTML)
public:
    using THTML::THTML;
    // Makes the log-in card and its form holder.
    void Created() override;
    TkvwAuthForm* Auth() const { return FAuth; }

    void UserLogin(TkvwContext& Ctx);
    void UserLogout(TkvwContext& Ctx);

protected:
    // The application's check; Success, ErrorMsg and SessionID come back.
    virtual void DoLogin(TkvwContext& /*Ctx*/, bool& /*Success*/, std::string& /*ErrorMsg*/,
                         std::string& /*SessionID*/) {}
    virtual void DoLogout(TkvwContext& /*Ctx*/) {}
    void DoCompose(TkvwContext& Ctx) override;
    void DoRespondHeader(TkvwContext& Ctx) override;

public:
    // A post of the log-in form to any element of the schema signs in.
    void DoChildRespond(TkvwElement* Element, TkvwContext& Ctx) override;

private:
    TkvwAuthForm* FAuth = nullptr;
    THTML::TCard* FLoginCard = nullptr;
};

namespace kvWebElements {

// The request came over TLS or from the loopback interface.
bool IsSecureOrLoopback(const TkvwContext& Ctx);

} // namespace kvWebElements

// The element classes of the log-in schema above, whose factories kvWebElementsAuth.cpp instantiates.
#define KVW_AUTH_ELEMENTS(X) X(TkvwAuthForm)
KVW_AUTH_ELEMENTS(KVW_EXTERN_ELEMENT_FACTORY)
