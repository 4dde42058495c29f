#pragma once

// The e-invoice signer behind the library libzatca_api.so: it signs a UBL
// invoice the way the tax authority's security standard asks, and checks a
// signed one.
//
// Signing, in order:
//   1. the invoice hash: the document without ext:UBLExtensions, cac:Signature
//      and the QR cac:AdditionalDocumentReference, canonicalised with C14N 1.1
//      (libxml2), SHA-256, Base64;
//   2. the certificate digest: SHA-256 of the certificate's Base64 text, as
//      lower-case hex, in Base64 (the authority's form);
//   3. the XAdES signed properties: signing time (UTC, "yyyy-mm-ddThh:mm:ss"
//      with no zone letter, as the authority's samples write it), that
//      digest, issuer name and serial number; their digest is SHA-256 of the
//      element's text as it stands in the signed document's text, with
//      xmlns:xades declared on it and xmlns:ds first on each ds: element (the
//      form the authority's samples and portal hash), as hex, in Base64;
//   4. the signature: ECDSA over secp256k1 with SHA-256 of the 32 hash bytes,
//      DER, in Base64 (OpenSSL 3 EVP); the method "ecdsa-sha256";
//   5. the QR text: seller name, tax number, issue time, total with tax (the
//      payable amount when a payable rounding amount other than zero is
//      written), tax, invoice hash and signature as tags 1-7 of prmBytesTLV,
//      the public key as tag 8, and on a simplified invoice the certificate's
//      signature as tag 9.
//
// Checking rebuilds all of it from the signed document: the signed
// properties from the text handed in, the QR tags (read with prmReadTLV) by
// the same rule, each differing tag named.
//
// Requests and answers are JSON texts (UTF-8):
//   request  {"XML", "PublicKey", "PrivateKey", "Certificate", "PIH", "SigningTime"}
//            ("SigningTime", "yyyy-mm-ddThh:mm:ss", signs as at that time; the
//            present time when absent)
//   sign     {"SignedXML", "IsValid", "Validation": {"State", "Errors"}, "Hash", "QR"}
//   validate {"IsValid", "Validation": {"State", "Errors"}, "Hash"}
// "State" is "valid" or "error". Keys and certificates may be PEM text or the
// Base64 of their DER bytes. Secrets are never written anywhere.

#include <string>
#include <string_view>

namespace prmZatcaSigner {

// The sign answer for a request; never raises.
std::string Sign(std::string_view Request);
// The validate answer for a request whose "XML" is a signed document; never raises.
std::string Validate(std::string_view Request);

} // namespace prmZatcaSigner
