#include "support/SelfSignedCertificate.h"

#include <openssl/ec.h>
#include <openssl/x509v3.h>

namespace talvik::test {

namespace {

bool AddAddressName(X509* cert)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject, so the extension is built for a
    // self-issued certificate.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    const std::unique_ptr<X509_EXTENSION, decltype(&X509_EXTENSION_free)> extension(
        X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1"),
        &X509_EXTENSION_free);
    return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

bool Fill(X509* cert, EVP_PKEY* key)
{
    X509_NAME* name = X509_get_subject_name(cert);
    const auto* commonName = reinterpret_cast<const unsigned char*>("127.0.0.1");
    // Version 2 means X.509 v3, which the address extension needs. The certificate is valid from
    // an hour back to a day ahead, and the chain of && stops at the first step that fails.
    return X509_set_version(cert, 2) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(cert), 1) == 1
        && X509_gmtime_adj(X509_getm_notBefore(cert), -3600) != nullptr
        && X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600) != nullptr
        && X509_set_pubkey(cert, key) == 1
        && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, commonName, -1, -1, 0) == 1
        && X509_set_issuer_name(cert, name) == 1 && AddAddressName(cert)
        && X509_sign(cert, key, EVP_sha256()) > 0;
}

} // namespace

SelfSignedCertificate::SelfSignedCertificate()
{
    PrivateKey.reset(EVP_EC_gen("P-256"));
    Cert.reset(X509_new());
    if (!PrivateKey || !Cert || !Fill(Cert.get(), PrivateKey.get())) {
        Cert.reset();
        PrivateKey.reset();
    }
}

} // namespace talvik::test
