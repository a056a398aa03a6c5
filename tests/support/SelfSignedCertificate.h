#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace talvik::test {

// A key and a certificate for 127.0.0.1 signed by that key itself, made in memory: a TLS server
// that no client trusts unless it skips verification.
class SelfSignedCertificate {
public:
    SelfSignedCertificate();

    // Null when making them failed.
    X509* Certificate() const { return Cert.get(); }
    EVP_PKEY* Key() const { return PrivateKey.get(); }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> PrivateKey { nullptr, &EVP_PKEY_free };
    std::unique_ptr<X509, decltype(&X509_free)> Cert { nullptr, &X509_free };
};

} // namespace talvik::test
