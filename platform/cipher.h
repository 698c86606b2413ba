#pragma once
// MD5 digests and the RC4 stream cipher, from OpenSSL. RC4 lives in OpenSSL 3's legacy provider,
// which is loaded on first use; when it is missing, Rc4Stream reports that clearly instead of
// producing anything.
#include <QByteArray>
#include <QString>
#include <memory>

namespace qv {

QByteArray Md5Digest(const QByteArray& bytes);

// One RC4 key stream. Process() enciphers or deciphers (the same operation) in place and keeps
// the stream position between calls, so a file can be processed in pieces.
class Rc4Stream {
public:
    // nullptr with *error set when the cipher is not available.
    static std::unique_ptr<Rc4Stream> Create(const QByteArray& key, QString* error);
    ~Rc4Stream();
    Rc4Stream(const Rc4Stream&) = delete;
    Rc4Stream& operator=(const Rc4Stream&) = delete;

    bool Process(char* data, int length);

private:
    Rc4Stream() = default;
    void* m_context = nullptr; // EVP_CIPHER_CTX
};

} // namespace qv
