#include "platform/cipher.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <mutex>

namespace qv {

namespace {
// The providers loaded, unloaded when the process ends. The holder is made after the first load, that
// is after OpenSSL registered its own cleanup, so it goes first and OpenSSL finds nothing left over.
struct LoadedProviders {
    OSSL_PROVIDER* legacy = nullptr;
    OSSL_PROVIDER* base = nullptr;
    LoadedProviders(OSSL_PROVIDER* l, OSSL_PROVIDER* b) : legacy(l), base(b) {}
    ~LoadedProviders()
    {
        if (legacy)
            OSSL_PROVIDER_unload(legacy);
        if (base)
            OSSL_PROVIDER_unload(base);
    }
};

// The legacy provider (RC4) and the default one (everything else) are loaded once for the
// process; loading the legacy one alone would hide the default algorithms.
bool LoadProviders(QString* error)
{
    static std::once_flag once;
    static bool loaded = false;
    std::call_once(once, [] {
        OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
        static LoadedProviders held(legacy, base);
        loaded = legacy != nullptr && base != nullptr;
    });
    if (!loaded && error) {
        *error = QStringLiteral("The RC4 cipher is not available: OpenSSL's legacy provider could not be "
                                "loaded (is the package that holds ossl-modules/legacy.so installed?)");
    }
    return loaded;
}
} // namespace

QByteArray Md5Digest(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length, EVP_md5(), nullptr))
        return {};
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length));
}

std::unique_ptr<Rc4Stream> Rc4Stream::Create(const QByteArray& key, QString* error)
{
    if (!LoadProviders(error))
        return nullptr;
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
    if (!cipher) {
        if (error)
            *error = QStringLiteral("The RC4 cipher is not available in this OpenSSL.");
        return nullptr;
    }
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    bool ok = context && EVP_CipherInit_ex2(context, cipher, nullptr, nullptr, 1, nullptr) &&
              EVP_CIPHER_CTX_set_key_length(context, key.size()) &&
              EVP_CipherInit_ex2(context, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                 nullptr, 1, nullptr);
    EVP_CIPHER_free(cipher);
    if (!ok) {
        EVP_CIPHER_CTX_free(context);
        if (error)
            *error = QStringLiteral("The RC4 key could not be set.");
        return nullptr;
    }
    std::unique_ptr<Rc4Stream> stream(new Rc4Stream);
    stream->m_context = context;
    return stream;
}

Rc4Stream::~Rc4Stream()
{
    EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(m_context));
}

bool Rc4Stream::Process(char* data, int length)
{
    if (length <= 0)
        return true;
    auto* bytes = reinterpret_cast<unsigned char*>(data);
    int written = 0;
    return EVP_CipherUpdate(static_cast<EVP_CIPHER_CTX*>(m_context), bytes, &written, bytes, length) &&
           written == length;
}

} // namespace qv
