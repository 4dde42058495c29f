#pragma once

// Certificates from an ACME (RFC 8555) certificate authority, proving control
// of the domain with the http-01 challenge, and the dates of a certificate
// file.
//
//   AcmeRenewCertificate("shop.example", "admin@shop.example",
//                        "/etc/shop/cert.pem", "/etc/shop/key.pem",
//                        "/etc/shop/acme-account.key", "/etc/shop/acme-account.kid",
//                        "/srv/shop/well-known", Log, DirectoryURL);
//
// The call blocks for the whole exchange (up to two polls of a minute each)
// and keeps nothing between calls: the account key, the account URL, the new
// certificate key and the certificate live in the files named by the caller.

#include "platform/rtl/rtlDateTime.h"

#include <functional>
#include <string>

// Log procedure of a renewal; every line starts with "ACME: ".
using TacmeLog = std::function<void(const std::string& S)>;

// Obtains a certificate for Domain and writes it (the chain as received) to
// CertificateFile and its new private key to CertificateKeyFile. The account
// key is loaded from AccountKeyFile or created there; the account URL is read
// from and stored in AccountKidFile unless that name is empty. The challenge
// file goes into ChallengePath/acme-challenge, the folder the domain's web
// server publishes under /.well-known/. Raises Exception on every failure.
//
// The CA's challenge token names the challenge file, so it must be non-empty
// base64url text (A-Z a-z 0-9 - _); any other token raises "ACME: invalid
// http-01 challenge token" before a file is written. Domain and EMail go into
// the JSON payloads escaped. Both key files are created with mode 0600 (their
// folders made first); a key that needs a pass phrase is never prompted for:
// it does not load, and a new account key takes its place. The HTTPS
// connections verify the CA against OpenSSL's default trust (SSL_CERT_FILE
// and SSL_CERT_DIR are honoured).
void AcmeRenewCertificate(const std::string& Domain, const std::string& EMail, const std::string& CertificateFile,
                          const std::string& CertificateKeyFile, const std::string& AccountKeyFile,
                          const std::string& AccountKidFile, const std::string& ChallengePath, const TacmeLog& OnLog,
                          const std::string& DirectoryURL);

// notAfter of the first certificate of a PEM file (UTC, as written); 0 when the
// file is missing, holds no certificate or the time cannot be read.
TDateTime CertExpiryDate(const std::string& FileName);
TDateTime CertExpiryDateFromFile(const std::string& FileName);
// Whole days from UTC now until CertExpiryDate, truncated toward zero
// (negative once expired); 2147483647 when there is no date.
int CertDaysLeft(const std::string& FileName);
