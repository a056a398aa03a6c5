#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace talvik::test {

// A key and a certificate for 127.0.0.1 signed by that key itself, made in memory: a TLS server
// that no client trusts unless it skips verification.
class SelfSignedCertificate {
public:
    SelfSignedCertificate();
    ~SelfSignedCertificate();
    SelfSignedCertificate(const SelfSignedCertificate&) = delete;
    SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

    // Null when making them failed.
    X509* Certificate() const { return Cert; }
    EVP_PKEY* Key() const { return PrivateKey; }

private:
    EVP_PKEY* PrivateKey = nullptr;
    X509* Cert = nullptr;
};

} // namespace talvik::test
