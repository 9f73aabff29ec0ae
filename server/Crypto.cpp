/*
 * Wraps OpenSSL calls so that callers pass and receive byte strings. Decoders and open report bad
 * input as nullopt, while randomBytes and seal throw, since their failure is not the caller's
 * data. seal joins a fresh nonce, the ciphertext and the tag into one string, and open cuts the
 * same three parts out again by their fixed sizes. Both need the same key and context to agree.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>
#include <stdexcept>

namespace zws {

namespace {
// These two sizes fix the layout of a sealed value, so changing either makes values already stored
// unreadable.
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;

// Gives 0 to 15 for a digit in either case, and -1 for any other character, which fromHex tests
// for.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Frees the context on every way out of seal and open, the throws and early returns included.
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;
}  // namespace

std::string toHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes are read as unsigned: a negative char would shift to a negative index. Byte 0xAF
    // gives digits 10 and 15, "af".
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::optional<std::string> fromHex(const std::string& hex) {
    if (hex.size() % 2) return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "4d" gives 4 * 16 + 13 = 77, the letter M.
        out += char(hi * 16 + lo);
    }
    return out;
}

std::optional<std::string> fromBase64(const std::string& text) {
    if (text.size() % 4) return std::nullopt;
    size_t padding = 0;
    // The text is checked here because EVP_DecodeBlock tolerates surrounding white space and does
    // not report how much padding it met. Once a '=' is seen, anything but another '=' is refused.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (c == '=') {
            // Only at the end, at most two.
            if (i + 2 < text.size()) return std::nullopt;
            ++padding;
        } else if ((!alnum && c != '+' && c != '/') || padding) {
            return std::nullopt;
        }
    }
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                  reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes, so they are cut off: "TQ==" decodes to 3
    // bytes, less 2 for padding, which leaves "M".
    out.resize(size_t(n) - padding);
    return out;
}

std::string toBase64(const std::string& bytes) {
    // Each started group of 3 bytes becomes 4 characters, and EVP_EncodeBlock also writes a
    // closing NUL, hence the extra 1. One byte needs (1 + 2) / 3 * 4 + 1 = 5; the resize then
    // drops the NUL.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

std::string sha256(const std::string& data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

std::string sha1Hex(const std::string& data) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return toHex(std::string(reinterpret_cast<char*>(digest), sizeof digest));
}

std::string hmacSha256(const std::string& key, const std::string& data) {
    // The buffer fits the largest digest OpenSSL has; length comes back as 32 for SHA-256.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), digest, &length);
    return std::string(reinterpret_cast<char*>(digest), length);
}

bool constantTimeEqual(const std::string& a, const std::string& b) {
    // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both strings.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string randomBytes(size_t count) {
    std::string out(count, '\0');
    // Failure throws, so a buffer still full of zeros can never pass for a nonce.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&out[0]), int(count)) != 1)
        throw std::runtime_error("no random bytes from OpenSSL");
    return out;
}

std::string seal(const std::string& key, const std::string& plain, const std::string& context) {
    const std::string nonce = randomBytes(kNonceBytes);
    Cipher ctx(EVP_CIPHER_CTX_new());
    std::string out = nonce;
    std::string body(plain.size(), '\0');
    int n = 0, total = 0;
    unsigned char tag[kTagBytes];
    auto* k = reinterpret_cast<const unsigned char*>(key.data());
    auto* iv = reinterpret_cast<const unsigned char*>(nonce.data());
    // The order matters: the key length is tested before OpenSSL reads 32 bytes from it, and the
    // context goes in before the text. A null output pointer marks the context as data to
    // authenticate but not encrypt.
    if (key.size() != 32 || !ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k, iv) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(context.data()),
                          int(context.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(&body[0]), &n,
                          reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size())) != 1)
        throw std::runtime_error("sealing failed");
    total = n;
    // The tag exists only after the final step, so it is fetched last.
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(&body[0]) + total, &n) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagBytes), tag) != 1)
        throw std::runtime_error("sealing failed");
    body.resize(size_t(total + n));
    // The result is 12 + 16 = 28 bytes longer than the text: 32 bytes seal to 60.
    return out + body + std::string(reinterpret_cast<char*>(tag), kTagBytes);
}

std::optional<std::string> open(const std::string& key, const std::string& sealed,
                                const std::string& context) {
    // Anything under 28 bytes cannot hold a nonce and a tag, and the subtractions below would
    // wrap. Exactly 28 is an empty text.
    if (key.size() != 32 || sealed.size() < kNonceBytes + kTagBytes) return std::nullopt;
    const std::string nonce = sealed.substr(0, kNonceBytes);
    const std::string body = sealed.substr(kNonceBytes, sealed.size() - kNonceBytes - kTagBytes);
    std::string tag = sealed.substr(sealed.size() - kTagBytes);
    Cipher ctx(EVP_CIPHER_CTX_new());
    std::string plain(body.size(), '\0');
    int n = 0, total = 0;
    auto* k = reinterpret_cast<const unsigned char*>(key.data());
    auto* iv = reinterpret_cast<const unsigned char*>(nonce.data());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k, iv) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(context.data()),
                          int(context.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(&plain[0]), &n,
                          reinterpret_cast<const unsigned char*>(body.data()), int(body.size())) != 1)
        return std::nullopt;
    total = n;
    // The expected tag must be set before the final step, which compares it. Until that succeeds
    // the decrypted bytes are unproven, so a wrong key, a wrong context or a changed byte gives
    // nullopt and no text.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagBytes), &tag[0]) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(&plain[0]) + total, &n) != 1)
        return std::nullopt;
    plain.resize(size_t(total + n));
    return plain;
}

}  // namespace zws
