/*
 * Turns two lists of OpenSSL function names into typed function pointers filled at run time, and
 * builds thin wrappers and owning pointers on them. Each list is expanded several times: here to
 * declare the variables, in the source file to define, clear and look them up, so one list entry
 * drives all of these steps. The inline routines translate a typed call into a control command or
 * a generic stack call and send it through those variables. The variables are shared by the whole
 * process, so the binder that fills a variable must have linked before a wrapper, owner or key
 * generator that uses it runs.
 */
#pragma once

// OpenSSL 3 bound at run time. Two binders load libssl.so.3 and libcrypto.so.3
// by name the first time OpenSSL is needed (kvOpenSSL::InitOpenSSL) and fill
// one entry-point variable per OpenSSL function the system calls. The
// variables live in namespace kvOpenSSL3API, carry the function's own name and
// are typed from OpenSSL's own headers; they are nullptr until the binder has
// linked:
//
//   kvOpenSSL::InitOpenSSL();
//   SSL_CTX* ctx = kvOpenSSL3API::SSL_CTX_new(kvOpenSSL3API::TLS_method());
//
// Beside the entry points the namespace offers OpenSSL's function-like macros
// as small routines of the same names (the header's macros are undefined
// here), typed stack helpers and two key generators.
//
// Nothing of the system links OpenSSL directly: a call of a global OpenSSL
// function fails to link, so every call goes through these variables.

#include "base/commons/kvLibraries.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/buffer.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <memory>

// The TLS library's entry points.
#define KV_OPENSSL_SSL_ENTRY_POINTS(X)                                                                                 \
    X(OPENSSL_init_ssl)                                                                                                \
    X(TLS_method)                                                                                                      \
    X(TLS_client_method)                                                                                               \
    X(TLS_server_method)                                                                                               \
    X(SSL_CTX_new)                                                                                                     \
    X(SSL_CTX_free)                                                                                                    \
    X(SSL_CTX_ctrl)                                                                                                    \
    X(SSL_CTX_set_options)                                                                                             \
    X(SSL_CTX_set_verify)                                                                                              \
    X(SSL_CTX_set_verify_depth)                                                                                        \
    X(SSL_CTX_load_verify_locations)                                                                                   \
    X(SSL_CTX_set_cipher_list)                                                                                         \
    X(SSL_CTX_use_certificate)                                                                                         \
    X(SSL_CTX_use_certificate_file)                                                                                    \
    X(SSL_CTX_use_certificate_chain_file)                                                                              \
    X(SSL_CTX_use_PrivateKey)                                                                                          \
    X(SSL_CTX_use_PrivateKey_file)                                                                                     \
    X(SSL_CTX_check_private_key)                                                                                       \
    X(SSL_CTX_set_info_callback)                                                                                       \
    X(SSL_CTX_set_msg_callback)                                                                                        \
    X(SSL_CTX_set_alpn_select_cb)                                                                                      \
    X(SSL_CTX_set_alpn_protos)                                                                                         \
    X(SSL_CTX_get_cert_store)                                                                                          \
    X(SSL_new)                                                                                                         \
    X(SSL_free)                                                                                                        \
    X(SSL_clear)                                                                                                       \
    X(SSL_ctrl)                                                                                                        \
    X(SSL_set_fd)                                                                                                      \
    X(SSL_set_bio)                                                                                                     \
    X(SSL_connect)                                                                                                     \
    X(SSL_accept)                                                                                                      \
    X(SSL_read)                                                                                                        \
    X(SSL_write)                                                                                                       \
    X(SSL_pending)                                                                                                     \
    X(SSL_has_pending)                                                                                                 \
    X(SSL_shutdown)                                                                                                    \
    X(SSL_set_shutdown)                                                                                                \
    X(SSL_get_error)                                                                                                   \
    X(SSL_set_verify)                                                                                                  \
    X(SSL_get_verify_result)                                                                                           \
    X(SSL_set_cipher_list)                                                                                             \
    X(SSL_get_version)                                                                                                 \
    X(SSL_use_certificate_chain_file)                                                                                  \
    X(SSL_get1_peer_certificate)                                                                                       \
    X(SSL_set_msg_callback)                                                                                            \
    X(SSL_select_next_proto)                                                                                           \
    X(SSL_get0_alpn_selected)                                                                                          \
    X(SSL_state_string)                                                                                                \
    X(SSL_state_string_long)                                                                                           \
    X(SSL_alert_type_string_long)                                                                                      \
    X(SSL_alert_desc_string_long)                                                                                      \
    X(BIO_new_ssl_connect)                                                                                             \
    /* peer identity, trust defaults, password prompts and reloads */                                                  \
    X(SSL_CTX_set_default_verify_paths)                                                                                \
    X(SSL_CTX_set_default_passwd_cb)                                                                                   \
    X(SSL_CTX_get0_certificate)                                                                                        \
    X(SSL_set1_host)                                                                                                   \
    X(SSL_get0_param)

// The crypto library's entry points.
#define KV_OPENSSL_CRYPTO_ENTRY_POINTS(X)                                                                              \
    X(OPENSSL_init_crypto)                                                                                             \
    X(OSSL_PROVIDER_load)                                                                                              \
    X(OSSL_PROVIDER_unload)                                                                                            \
    X(ERR_get_error)                                                                                                   \
    X(ERR_peek_error)                                                                                                  \
    X(ERR_error_string)                                                                                                \
    X(ERR_error_string_n)                                                                                              \
    X(RAND_bytes)                                                                                                      \
    X(CRYPTO_memcmp)                                                                                                   \
    X(OPENSSL_cleanse)                                                                                                 \
    X(X509_new)                                                                                                        \
    X(X509_free)                                                                                                       \
    X(X509_sign)                                                                                                       \
    X(X509_set_version)                                                                                                \
    X(X509_get_serialNumber)                                                                                           \
    X(X509_set_issuer_name)                                                                                            \
    X(X509_set_subject_name)                                                                                           \
    X(X509_get_subject_name)                                                                                           \
    X(X509_set_pubkey)                                                                                                 \
    X(X509_time_adj_ex)                                                                                                \
    X(X509_set1_notBefore)                                                                                             \
    X(X509_set1_notAfter)                                                                                              \
    X(X509_get0_notBefore)                                                                                             \
    X(X509_get0_notAfter)                                                                                              \
    X(X509_add_ext)                                                                                                    \
    X(X509_add1_ext_i2d)                                                                                               \
    X(X509_get0_extensions)                                                                                            \
    X(X509_to_X509_REQ)                                                                                                \
    X(X509_verify_cert_error_string)                                                                                   \
    X(d2i_X509)                                                                                                        \
    X(X509_REQ_new)                                                                                                    \
    X(X509_REQ_free)                                                                                                   \
    X(X509_REQ_set_version)                                                                                            \
    X(X509_REQ_get_subject_name)                                                                                       \
    X(X509_REQ_set_subject_name)                                                                                       \
    X(X509_REQ_set_pubkey)                                                                                             \
    X(X509_REQ_get_pubkey)                                                                                             \
    X(X509_REQ_sign)                                                                                                   \
    X(X509_REQ_add1_attr_by_txt)                                                                                       \
    X(X509_REQ_add_extensions)                                                                                         \
    X(X509_REQ_add_extensions_nid)                                                                                     \
    X(X509_NAME_new)                                                                                                   \
    X(X509_NAME_free)                                                                                                  \
    X(X509_NAME_add_entry_by_txt)                                                                                      \
    X(X509_NAME_add_entry_by_NID)                                                                                      \
    X(X509V3_set_ctx)                                                                                                  \
    X(X509V3_EXT_nconf)                                                                                                \
    X(X509V3_add1_i2d)                                                                                                 \
    X(X509_EXTENSION_free)                                                                                             \
    X(GENERAL_NAME_new)                                                                                                \
    X(GENERAL_NAME_set0_value)                                                                                         \
    X(GENERAL_NAME_free)                                                                                               \
    X(OBJ_create)                                                                                                      \
    X(OBJ_txt2nid)                                                                                                     \
    X(OBJ_nid2sn)                                                                                                      \
    X(X509_STORE_new)                                                                                                  \
    X(X509_STORE_add_cert)                                                                                             \
    X(X509_STORE_free)                                                                                                 \
    X(X509_STORE_CTX_get_error_depth)                                                                                  \
    X(ASN1_INTEGER_set)                                                                                                \
    X(ASN1_INTEGER_set_int64)                                                                                          \
    X(ASN1_TIME_free)                                                                                                  \
    X(ASN1_STRING_new)                                                                                                 \
    X(ASN1_STRING_set)                                                                                                 \
    X(ASN1_STRING_free)                                                                                                \
    X(ASN1_OCTET_STRING_new)                                                                                           \
    X(ASN1_OCTET_STRING_set)                                                                                           \
    X(ASN1_OCTET_STRING_free)                                                                                          \
    X(ASN1_IA5STRING_new)                                                                                              \
    X(ASN1_IA5STRING_free)                                                                                             \
    X(PEM_read_bio_X509)                                                                                               \
    X(PEM_read_bio_X509_REQ)                                                                                           \
    X(PEM_read_bio_PrivateKey)                                                                                         \
    X(PEM_read_bio_PUBKEY)                                                                                             \
    X(PEM_write_bio_X509)                                                                                              \
    X(PEM_write_bio_X509_REQ)                                                                                          \
    X(PEM_write_bio_PrivateKey)                                                                                        \
    X(PEM_write_bio_PUBKEY)                                                                                            \
    X(PEM_write_X509)                                                                                                  \
    X(PEM_X509_INFO_read_bio)                                                                                          \
    X(d2i_PKCS12_bio)                                                                                                  \
    X(PKCS12_parse)                                                                                                    \
    X(PKCS12_free)                                                                                                     \
    X(EVP_PKEY_new)                                                                                                    \
    X(EVP_PKEY_free)                                                                                                   \
    X(EVP_PKEY_get_size)                                                                                               \
    X(EVP_PKEY_get_bn_param)                                                                                           \
    X(EVP_PKEY_eq)                                                                                                     \
    X(EVP_PKEY_CTX_new_id)                                                                                             \
    X(EVP_PKEY_CTX_new)                                                                                                \
    X(EVP_PKEY_CTX_free)                                                                                               \
    X(EVP_PKEY_keygen_init)                                                                                            \
    X(EVP_PKEY_keygen)                                                                                                 \
    X(EVP_PKEY_CTX_set_rsa_keygen_bits)                                                                                \
    X(EVP_PKEY_CTX_set1_rsa_keygen_pubexp)                                                                             \
    X(EVP_PKEY_CTX_set_ec_paramgen_curve_nid)                                                                          \
    X(EVP_PKEY_sign_init)                                                                                              \
    X(EVP_PKEY_sign)                                                                                                   \
    X(EVP_PKEY_CTX_set_signature_md)                                                                                   \
    X(EVP_MD_fetch)                                                                                                    \
    X(EVP_MD_free)                                                                                                     \
    X(EVP_MD_CTX_new)                                                                                                  \
    X(EVP_MD_CTX_free)                                                                                                 \
    X(EVP_DigestInit_ex)                                                                                               \
    X(EVP_DigestUpdate)                                                                                                \
    X(EVP_DigestFinal_ex)                                                                                              \
    X(EVP_Digest)                                                                                                      \
    X(EVP_DigestSignInit)                                                                                              \
    X(EVP_DigestSign)                                                                                                  \
    X(EVP_DigestSignFinal)                                                                                             \
    X(EVP_md_null)                                                                                                     \
    X(EVP_md5)                                                                                                         \
    X(EVP_sha1)                                                                                                        \
    X(EVP_ripemd160)                                                                                                   \
    X(EVP_blake2b512)                                                                                                  \
    X(EVP_blake2s256)                                                                                                  \
    X(EVP_sha224)                                                                                                      \
    X(EVP_sha256)                                                                                                      \
    X(EVP_sha384)                                                                                                      \
    X(EVP_sha512)                                                                                                      \
    X(EVP_EncodeBlock)                                                                                                 \
    X(EVP_MAC_fetch)                                                                                                   \
    X(EVP_MAC_free)                                                                                                    \
    X(EVP_MAC_CTX_new)                                                                                                 \
    X(EVP_MAC_CTX_free)                                                                                                \
    X(EVP_MAC_init)                                                                                                    \
    X(EVP_MAC_update)                                                                                                  \
    X(EVP_MAC_final)                                                                                                   \
    X(EVP_aes_256_gcm)                                                                                                 \
    X(EVP_CIPHER_CTX_new)                                                                                              \
    X(EVP_CIPHER_CTX_free)                                                                                             \
    X(EVP_CIPHER_CTX_ctrl)                                                                                             \
    X(EVP_EncryptInit_ex)                                                                                              \
    X(EVP_EncryptUpdate)                                                                                               \
    X(EVP_EncryptFinal_ex)                                                                                             \
    X(EVP_DecryptInit_ex)                                                                                              \
    X(EVP_DecryptUpdate)                                                                                               \
    X(EVP_DecryptFinal_ex)                                                                                             \
    X(BIO_ctrl)                                                                                                        \
    X(BIO_new)                                                                                                         \
    X(BIO_new_fd)                                                                                                      \
    X(BIO_new_file)                                                                                                    \
    X(BIO_new_mem_buf)                                                                                                 \
    X(BIO_s_mem)                                                                                                       \
    X(BIO_f_base64)                                                                                                    \
    X(BIO_set_flags)                                                                                                   \
    X(BIO_test_flags)                                                                                                  \
    X(BIO_free)                                                                                                        \
    X(BIO_free_all)                                                                                                    \
    X(BIO_write)                                                                                                       \
    X(BIO_read)                                                                                                        \
    X(BIO_puts)                                                                                                        \
    X(BIO_gets)                                                                                                        \
    X(BIO_push)                                                                                                        \
    X(BN_new)                                                                                                          \
    X(BN_set_word)                                                                                                     \
    X(BN_free)                                                                                                         \
    X(BN_num_bits)                                                                                                     \
    X(BN_bn2bin)                                                                                                       \
    X(BN_bin2bn)                                                                                                       \
    X(OPENSSL_sk_new_null)                                                                                             \
    X(OPENSSL_sk_push)                                                                                                 \
    X(OPENSSL_sk_num)                                                                                                  \
    X(OPENSSL_sk_value)                                                                                                \
    X(OPENSSL_sk_free)                                                                                                 \
    X(OPENSSL_sk_pop_free)                                                                                             \
    /* the IP address a server certificate must name */                                                                \
    X(X509_VERIFY_PARAM_set1_ip_asc)                                                                                   \
    /* certificate requests and X.509 helpers: steps whose results are not examined drop their errors */               \
    X(ERR_clear_error)

// OpenSSL's function-like macros that this unit offers as routines.
#undef OpenSSL_add_all_algorithms
#undef SSL_CTX_set_min_proto_version
#undef SSL_CTX_set_max_proto_version
#undef SSL_CTX_add_extra_chain_cert
#undef SSL_CTX_clear_extra_chain_certs
#undef SSL_set_tlsext_host_name
#undef SSL_set_mode
#undef BIO_set_conn_hostname
#undef BIO_set_conn_port
#undef BIO_set_conn_address
#undef BIO_do_connect
#undef BIO_do_handshake
#undef BIO_set_nbio
#undef BIO_get_ssl
#undef BIO_get_mem_ptr
#undef BIO_get_mem_data
#undef BIO_flush
#undef BIO_set_close
#undef BIO_should_retry
#undef X509V3_set_ctx_nodb
#undef sk_X509_num
#undef sk_X509_value
#undef sk_GENERAL_NAME_new_null
#undef sk_GENERAL_NAME_push
#undef sk_GENERAL_NAME_free
#undef sk_GENERAL_NAME_pop_free
#undef sk_X509_EXTENSION_new_null
#undef sk_X509_EXTENSION_push
#undef sk_X509_EXTENSION_pop_free

// Binds the TLS library ("libssl-3-x64", libssl.so.3 here).
class TkvOpenSSLLib : public TkvLibrary {
public:
    // Only hands the library's name to the base class. No entry point is filled here, and a base
    // constructor could not reach this class's Link, because virtual calls do not dispatch to a
    // derived class whose construction has not begun. Linking therefore has to be started on the
    // finished object.
    TkvOpenSSLLib() : TkvLibrary("libssl-3-x64") {}
    // The text is written out by hand rather than derived from the type, so renaming the class
    // means changing this literal too.
    std::string ClassName() const override { return "TkvOpenSSLLib"; }

protected:
    // Looks up every entry point, raising at the first one missing.
    void Link() override;
};

// Binds the crypto library ("libcrypto-3-x64", libcrypto.so.3 here).
class TkvCryptoLib : public TkvLibrary {
public:
    // The name differs from the TLS binder's because the two libraries are loaded and linked
    // separately. Linking one binder leaves the other's variables as they were, so code that calls
    // both TLS and crypto functions needs both binders linked.
    TkvCryptoLib() : TkvLibrary("libcrypto-3-x64") {}
    // Overrides the base class so that code holding only a TkvLibrary reference can tell this
    // binder from the TLS one.
    std::string ClassName() const override { return "TkvCryptoLib"; }

protected:
    // Works in two passes over the crypto list: it sets all of the list's variables to nullptr,
    // then looks them up in list order with raising switched on. If the third name,
    // OSSL_PROVIDER_unload, is missing, OPENSSL_init_crypto and OSSL_PROVIDER_load are already set
    // while the rest stay nullptr. One non-null variable is therefore no proof that the whole list
    // was linked. Variables of the TLS list are not touched.
    void Link() override;
};

namespace kvOpenSSL3API {

// The process's two binders, made on first use. They are never released, so
// the libraries stay mapped until the process ends.
TkvOpenSSLLib& OpenSSLLib();
// A static local holds the object, so every call returns the same binder, and C++ guarantees that
// two threads making the first call at once still construct it once. That guarantee covers
// construction only. The entry points are plain pointers without a lock, so linking must be
// complete before other threads start calling through them.
TkvCryptoLib& CryptoLib();

// Inside decltype the global function is only named, never called or addressed at run time, so no
// link-time reference to OpenSSL arises. For SSL_free the line becomes a variable of type void
// (*)(SSL*). A listed name has to be a real function in OpenSSL's headers: a name that exists
// there only as a macro has no declaration for ::name to find, and the build stops.
#define KV_OPENSSL_DECLARE_ENTRY_POINT(name) extern decltype(&::name) name;
// These expansions must stay above the routines below. Inside the namespace an unqualified name
// such as SSL_ctrl then finds the variable, which hides the global function, and because a
// variable was found no argument-dependent lookup adds the global one again. The list an entry
// stands in decides which binder fills it. A name entered twice would pass here as a repeated
// extern declaration, but its second definition in the source file would not compile.
KV_OPENSSL_SSL_ENTRY_POINTS(KV_OPENSSL_DECLARE_ENTRY_POINT)
KV_OPENSSL_CRYPTO_ENTRY_POINTS(KV_OPENSSL_DECLARE_ENTRY_POINT)
#undef KV_OPENSSL_DECLARE_ENTRY_POINT

// OpenSSL 3's public records and callback types, as its headers declare them.
using TV3_ext_ctx = X509V3_CTX;
using TBuf_mem = BUF_MEM;
using TASN1_string = ASN1_STRING;
using TOSSL_PARAM = OSSL_PARAM;
using TOPENSSL_INIT_SETTINGS = OPENSSL_INIT_SETTINGS;
using TVerifyCallback = SSL_verify_cb;
using TInfoCallback = void (*)(const SSL* ssl, int where, int ret);
using TAlpnSelectCallback = SSL_CTX_alpn_select_cb_func;
using TMsgCallback = void (*)(int write_p, int version, int content_type, const void* buf, size_t len, SSL* ssl,
                              void* arg);

// Frees an OpenSSL object through an entry point, for std::unique_ptr:
//   TOpenSSLPtr<EVP_PKEY, EVP_PKEY_free> key(GenerateECKey(714));
template <auto& FreeFunction> struct TOpenSSLFree {
    // FreeFunction is a reference to the entry-point variable, not a copy of its value, so the
    // pointer is read when the object is freed. An owner type can therefore be named before the
    // library is linked. Any result of the free function, such as the int of BIO_free, is dropped.
    // std::unique_ptr does not call its deleter for nullptr, so an empty owner never reaches the
    // variable.
    template <typename T> void operator()(T* handle) const { FreeFunction(handle); }
};
// The free function is part of the type, so owners of the same T with different free functions do
// not convert into each other. It has to fit how the object was made: BIO_free releases a single
// BIO, while a chain joined with BIO_push needs TOpenSSLPtr<BIO, BIO_free_all>. When OpenSSL takes
// an object over, call release() on the owner, or the object is freed twice.
template <typename T, auto& FreeFunction> using TOpenSSLPtr = std::unique_ptr<T, TOpenSSLFree<FreeFunction>>;
// The owners the units use most.
using TKeyPtr = TOpenSSLPtr<EVP_PKEY, EVP_PKEY_free>;
using TCertPtr = TOpenSSLPtr<X509, X509_free>;
using TReqPtr = TOpenSSLPtr<X509_REQ, X509_REQ_free>;
using TBIOPtr = TOpenSSLPtr<BIO, BIO_free>;

// A password callback that never asks: reading an encrypted private key fails
// at once instead of waiting on a prompt at the terminal.
int NoPasswordCallback(char* buf, int size, int rwflag, void* userdata);

// OpenSSL's macros; each passes OpenSSL's result through.

// Adds all ciphers and digests and loads the configuration file.
inline int OpenSSL_add_all_algorithms() {
    // The three options are separate bits joined into one mask, and nullptr for the settings
    // selects the default configuration. OpenSSL carries out each initialisation step once, so
    // repeating the call is harmless. The result is 1 on success and 0 on failure. The call goes
    // through a crypto entry point, so the crypto binder must have linked first.
    return OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS | OPENSSL_INIT_LOAD_CONFIG,
                               nullptr);
}
// The #undef lines above make this definition possible: with OpenSSL's macro of the same name
// still in force, the preprocessor would rewrite the name and its parameters here into a call. A
// wrapper added for another macro needs its own #undef in that block.
inline long SSL_CTX_set_min_proto_version(SSL_CTX* ctx, long version) {
    // The version is a protocol constant such as TLS1_2_VERSION, and 0 means the lowest version
    // the library supports. The result is 1 when the bound was accepted and 0 otherwise, so an
    // ignored 0 leaves the old bound in force. SSL objects copy the bound when SSL_new makes them,
    // so set it before creating connections.
    return SSL_CTX_ctrl(ctx, SSL_CTRL_SET_MIN_PROTO_VERSION, version, nullptr);
}
// Upper counterpart of the routine above. Giving both the same constant, for example
// TLS1_3_VERSION, pins connections to that one version.
inline long SSL_CTX_set_max_proto_version(SSL_CTX* ctx, long version) {
    // Here 0 means the highest version the library supports, so passing 0 lifts an earlier limit
    // rather than forbidding everything. Success is again 1 and failure 0.
    return SSL_CTX_ctrl(ctx, SSL_CTRL_SET_MAX_PROTO_VERSION, version, nullptr);
}
// The context takes the certificate over when this succeeds.
inline long SSL_CTX_add_extra_chain_cert(SSL_CTX* ctx, X509* certificate) {
    // Ownership depends on the result. After 1 the context frees the certificate, so a TCertPtr
    // must give it up with release(). After 0 it still belongs to the caller, and releasing it
    // before looking at the result would leak it. Certificates are sent in the order added, so
    // intermediates go in starting with the issuer of the server or client certificate.
    return SSL_CTX_ctrl(ctx, SSL_CTRL_EXTRA_CHAIN_CERT, 0, certificate);
}
// Needed when a context is loaded with a new chain: adding appends to the existing list, so
// without this call the old intermediates would still be sent in front of the new ones.
inline long SSL_CTX_clear_extra_chain_certs(SSL_CTX* ctx) {
    // The context frees the certificates it took over, so raw pointers kept from earlier
    // SSL_CTX_add_extra_chain_cert calls are dangling afterwards. The context's own certificate
    // and private key are not part of this list and stay in place.
    return SSL_CTX_ctrl(ctx, SSL_CTRL_CLEAR_EXTRA_CHAIN_CERTS, 0, nullptr);
}
// The server name sent in the client hello.
inline long SSL_set_tlsext_host_name(SSL* ssl, const char* name) {
    // The control call takes an untyped, non-const pointer, which is why the const is cast away.
    // OpenSSL copies the text, so the caller's string need not outlive the call. The name has to
    // be set before the handshake starts, because the client hello carries it. It only tells the
    // server which host is wanted; checking the certificate against a name is set up separately,
    // with SSL_set1_host.
    return SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(name));
}
// Adds mode bits to those already set and does not replace them, so leaving a bit out of the
// argument does not switch it off.
inline long SSL_set_mode(SSL* ssl, long mode) {
    // The result is the complete mode mask after the change, not a success flag. With bit 1
    // already set, passing 4 returns 5.
    return SSL_ctrl(ssl, SSL_CTRL_MODE, mode, nullptr);
}
// Sets the target of a connect BIO. On a chain from BIO_new_ssl_connect the command is handed down
// from the SSL filter to the connect BIO beneath it, so the caller can use the head of the chain.
// The target must be set before BIO_do_connect.
inline long BIO_set_conn_hostname(BIO* bio, const char* text) {
    // Index 0 selects the host name among the connect parameters. The text may also carry a port:
    // "example.org:443" sets both, and that port replaces one set earlier. OpenSSL keeps its own
    // copy of the parts.
    return BIO_ctrl(bio, BIO_C_SET_CONNECT, 0, const_cast<char*>(text));
}
// Use this when host and port are held separately. Order matters if the host text contains a port
// too, since whichever call comes last decides.
inline long BIO_set_conn_port(BIO* bio, const char* text) {
    // Index 1 selects the port. It is passed as text, either a number such as "443" or a service
    // name such as "https", so an integer port has to be converted first. The text is copied.
    return BIO_ctrl(bio, BIO_C_SET_CONNECT, 1, const_cast<char*>(text));
}
inline long BIO_set_conn_address(BIO* bio, const char* text) {
    return BIO_ctrl(bio, BIO_C_SET_CONNECT, 2, const_cast<char*>(text));
}
// Establishes the connection now instead of leaving it to the first read or write, which would do
// it implicitly. On a BIO_new_ssl_connect chain this covers both the TCP connection and the TLS
// handshake, so host, port, server name and verification settings must be in place beforehand.
inline long BIO_do_connect(BIO* bio) {
    // 1 means the connection is established; zero or a negative value means it is not. On a
    // non-blocking BIO, ask BIO_should_retry before treating that as an error, and repeat the call
    // when it says true.
    return BIO_ctrl(bio, BIO_C_DO_STATE_MACHINE, 0, nullptr);
}
// The counterpart for a BIO whose transport is already connected, where only the TLS handshake
// remains.
inline long BIO_do_handshake(BIO* bio) {
    // This is the same command that BIO_do_connect sends: the BIO advances its state machine from
    // wherever it stands. The two routines are therefore interchangeable, and the name only tells
    // the reader which step is expected. On a non-blocking BIO the handshake can need several
    // calls.
    return BIO_ctrl(bio, BIO_C_DO_STATE_MACHINE, 0, nullptr);
}
// 1 selects non-blocking and 0 blocking operation. A connect BIO applies the setting when it
// creates its socket, so call this before BIO_do_connect.
inline long BIO_set_nbio(BIO* bio, long on) {
    // Once non-blocking is on, a result of zero or less from BIO_read, BIO_write or BIO_do_connect
    // no longer means failure by itself; callers have to ask BIO_should_retry.
    return BIO_ctrl(bio, BIO_C_SET_NBIO, on, nullptr);
}
// Reaches the SSL object inside a BIO chain, for example to set the server name or a mode between
// BIO_new_ssl_connect and BIO_do_connect.
inline long BIO_get_ssl(BIO* bio, SSL** ssl) {
    // The pointer written to ssl is borrowed: the BIO still owns the object, so it must not go to
    // SSL_free and is invalid once the chain is freed. If the chain has no SSL filter, nothing is
    // written, so start the variable at nullptr and test it.
    return BIO_ctrl(bio, BIO_C_GET_SSL, 0, ssl);
}
// Gives access to the buffer structure behind a memory BIO, with its length and data fields,
// without copying the content.
inline long BIO_get_mem_ptr(BIO* bio, BUF_MEM** buffer) {
    // The buffer stays the BIO's property and normally goes away with it. To keep it longer, call
    // BIO_set_close with BIO_NOCLOSE before freeing the BIO; the caller then has to free the
    // buffer itself.
    return BIO_ctrl(bio, BIO_C_GET_BUF_MEM_PTR, 0, buffer);
}
// The length of a memory BIO's content; its address goes to data.
inline long BIO_get_mem_data(BIO* bio, char** data) {
    // After BIO_puts(bio, "abc") on an empty memory BIO this returns 3. The bytes are not
    // zero-terminated, so build strings from address and length together. The address points into
    // the BIO and is good only until the BIO is written to, read from or freed; copy the content
    // first if it is needed later.
    return BIO_ctrl(bio, BIO_CTRL_INFO, 0, data);
}
// Essential at the end of base64 output: the BIO_f_base64 filter holds back input that does not
// yet fill a block, and the flush tells it that no more will come.
inline long BIO_flush(BIO* bio) {
    // Writing 4 bytes through a base64 filter must end as 8 characters with "==" at the end, and
    // that last padded group appears only with this call. Read the target BIO after the flush, not
    // before. The result is 1 on success and zero or negative on failure, where a non-blocking BIO
    // may ask for a retry.
    return BIO_ctrl(bio, BIO_CTRL_FLUSH, 0, nullptr);
}
// Decides whether freeing the BIO also releases what it wraps, such as a socket, a file or a
// memory buffer.
inline long BIO_set_close(BIO* bio, long flag) {
    // BIO_CLOSE makes the BIO release the resource and BIO_NOCLOSE leaves it to the caller. With
    // BIO_NOCLOSE on a memory BIO, a BUF_MEM obtained through BIO_get_mem_ptr survives BIO_free.
    return BIO_ctrl(bio, BIO_CTRL_SET_CLOSE, flag, nullptr);
}
// Time-outs of a datagram BIO in milliseconds.
long BIO_set_recv_timeout(BIO* bio, int32_t milliseconds);
// Splits the value into whole seconds and a microsecond rest: 1500 becomes 1 second and 500000
// microseconds, and 999 becomes 0 seconds and 999000 microseconds. The rest stays below one
// second, so the multiplication cannot overflow for any int32_t. A zero value gives a zero
// timeval, which for a socket time-out means waiting without limit, not returning at once.
long BIO_set_send_timeout(BIO* bio, int32_t milliseconds);
// Tells a temporary stop from a real failure after an operation on the BIO has returned zero or
// less. It has to be asked before the next operation on the same BIO, which resets the flags.
inline bool BIO_should_retry(BIO* bio) {
    // BIO_test_flags returns the bits that are set under the mask, not 0 or 1, so the comparison
    // turns the result into a plain bool. The flag says that repeating the same call may succeed,
    // for example once the socket is readable.
    return BIO_test_flags(bio, BIO_FLAGS_SHOULD_RETRY) > 0;
}
// Prepares an extension context for X509V3_EXT_nconf when no configuration database is in use. It
// complements X509V3_set_ctx, which fills in the certificates and the request but leaves this
// field alone.
inline void X509V3_set_ctx_nodb(X509V3_CTX* ctx) {
    // Writes the structure directly, so this routine works without a linked library. For a context
    // declared as a local variable the assignment matters: the field would otherwise hold an
    // indeterminate pointer, which an extension parser could follow as if it were a database.
    ctx->db = nullptr;
}

// Typed views of the generic stack functions.
inline int sk_X509_num(const STACK_OF(X509) * stack) {
    // The typed stack exists only in the type system; the object behind it is a generic
    // OPENSSL_STACK, so the cast changes no data. A null stack gives -1, not 0, so a loop with i <
    // count runs zero times, but a test for count == 0 would miss it.
    return OPENSSL_sk_num(reinterpret_cast<const OPENSSL_STACK*>(stack));
}
// Valid indexes run from 0 to sk_X509_num(stack) - 1.
inline X509* sk_X509_value(const STACK_OF(X509) * stack, int index) {
    // The generic function returns an untyped pointer, which the cast restores to X509. An index
    // out of range or a null stack gives nullptr. The certificate still belongs to the stack: do
    // not free it, and do not use it after the stack and its elements are freed.
    return static_cast<X509*>(OPENSSL_sk_value(reinterpret_cast<const OPENSSL_STACK*>(stack), index));
}
// Starts an empty list of names, for example the alternative names of a certificate, which can be
// filled and then encoded with X509V3_add1_i2d.
inline STACK_OF(GENERAL_NAME) * sk_GENERAL_NAME_new_null() {
    // Gives nullptr when memory runs out, so test the result before pushing. The stack has no
    // comparison function, so elements stay in the order in which they were pushed.
    return reinterpret_cast<STACK_OF(GENERAL_NAME)*>(OPENSSL_sk_new_null());
}
// Appends the pointer itself and makes no copy, so the name has to stay alive as long as the stack
// refers to it.
inline int sk_GENERAL_NAME_push(STACK_OF(GENERAL_NAME) * stack, GENERAL_NAME* name) {
    // The result is the new number of elements: 1 after the first push, 3 after the third. Zero or
    // less means failure, and the name is then not in the stack, so the caller has to free it
    // separately. After a successful push, an owning pointer must let go of the name if the stack
    // will later be freed with its elements.
    return OPENSSL_sk_push(reinterpret_cast<OPENSSL_STACK*>(stack), name);
}
// Frees the container and leaves its elements alone. It fits a stack whose names have other
// owners, or one that is still empty.
inline void sk_GENERAL_NAME_free(STACK_OF(GENERAL_NAME) * stack) {
    // Used on a stack that alone holds its names, this would leak them, since the only pointers to
    // them go with the container. A null stack is ignored.
    OPENSSL_sk_free(reinterpret_cast<OPENSSL_STACK*>(stack));
}
// Frees the names and then the container, which is the right end for a stack that took its names
// over. If an owning pointer still holds one of them, that name would be freed twice.
inline void sk_GENERAL_NAME_pop_free(STACK_OF(GENERAL_NAME) * stack, void (*freefunc)(GENERAL_NAME*)) {
    // OpenSSL calls freefunc for each element that is not null, passing an untyped pointer, hence
    // the cast to the generic callback type. The entry point GENERAL_NAME_free has exactly the
    // parameter type asked for, so it can be passed as it is once the crypto library is linked. A
    // null stack is ignored.
    OPENSSL_sk_pop_free(reinterpret_cast<OPENSSL_STACK*>(stack), reinterpret_cast<OPENSSL_sk_freefunc>(freefunc));
}
// Starts the list of extensions that X509_REQ_add_extensions takes to put them into a certificate
// request.
inline STACK_OF(X509_EXTENSION) * sk_X509_EXTENSION_new_null() {
    // The cast only gives the generic stack its element type. A nullptr result means that the
    // allocation failed, and pushing to it would fail as well.
    return reinterpret_cast<STACK_OF(X509_EXTENSION)*>(OPENSSL_sk_new_null());
}
// Takes extensions such as those X509V3_EXT_nconf creates. That function gives nullptr when it
// cannot parse its value, so check before pushing: the stack accepts a null pointer as an element
// without complaint.
inline int sk_X509_EXTENSION_push(STACK_OF(X509_EXTENSION) * stack, X509_EXTENSION* extension) {
    // Returns the new element count, or zero or less on failure. Only a successful push moves
    // responsibility for the extension to whoever frees the stack; otherwise the caller still has
    // to call X509_EXTENSION_free.
    return OPENSSL_sk_push(reinterpret_cast<OPENSSL_STACK*>(stack), extension);
}
// Ends a stack that owns its extensions, normally with X509_EXTENSION_free as freefunc.
// X509_REQ_add_extensions encodes the list into the request and does not keep the stack, so this
// call is still needed after it succeeds.
inline void sk_X509_EXTENSION_pop_free(STACK_OF(X509_EXTENSION) * stack, void (*freefunc)(X509_EXTENSION*)) {
    // Do not use this on the list from X509_get0_extensions: that one belongs to its certificate,
    // which would later free the same extensions again. A null stack is ignored, so one clean-up
    // path can serve both the case where the stack was made and the case where it was not.
    OPENSSL_sk_pop_free(reinterpret_cast<OPENSSL_STACK*>(stack), reinterpret_cast<OPENSSL_sk_freefunc>(freefunc));
}

// Key generators; the caller owns the key (EVP_PKEY_free). Any failing step
// gives nullptr and frees what it made.

// An RSA key of Bits bits; PublicExponent (nullptr: OpenSSL's default) stays
// the caller's.
EVP_PKEY* GenerateRSAKey(int32_t Bits, BIGNUM* PublicExponent = nullptr);
// An EC key on the curve of CurveNid (714 is secp256k1).
EVP_PKEY* GenerateECKey(int32_t CurveNid);

} // namespace kvOpenSSL3API
