// The few cryptographic pieces the server needs, over OpenSSL: digests, the HMAC that signs a
// player's submissions, authenticated encryption of the stored player keys, hex and base64.
#pragma once

#include <optional>
#include <string>

namespace zws {

std::string toHex(const std::string& bytes);
// nullopt when the text is not an even number of hex digits.
std::optional<std::string> fromHex(const std::string& hex);
// Standard base64 (padding required); nullopt on any other character or a bad length.
std::optional<std::string> fromBase64(const std::string& text);
std::string toBase64(const std::string& bytes);

std::string sha256(const std::string& data);                              // 32 raw bytes
std::string sha1Hex(const std::string& data);                             // Redis names its scripts by this
std::string hmacSha256(const std::string& key, const std::string& data);  // 32 raw bytes
// Compares without an early exit, so that timing tells nothing about where they differ.
bool constantTimeEqual(const std::string& a, const std::string& b);
std::string randomBytes(size_t count);

// AES-256-GCM with a random nonce: nonce | ciphertext | tag. The key is 32 bytes; `context` is
// authenticated too (a value sealed for one player cannot be moved to another).
std::string seal(const std::string& key, const std::string& plain, const std::string& context);
std::optional<std::string> open(const std::string& key, const std::string& sealed,
                                const std::string& context);

}  // namespace zws
