/*
 * Reads XML property lists into a tree of PlistValue and converts the values on request.
 * loadPlistFile finds and reads the file, parsePlist runs a Parser over the text, and the Parser
 * descends recursively, building each value from its children or from its text. Its methods share
 * one cursor, so each must leave it just past what it consumed. The typed getters take a fallback
 * and do not report errors. Base64 decoding serves data elements; inflating and number-list
 * parsing are independent helpers for packed bytes and brace-style text.
 */
#include "engine/render/Plist.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace eng {

// --- values

PlistValue PlistValue::makeScalar(Type type, std::string text) {
    PlistValue v;
    v.mType = type;
    v.mText = std::move(text);
    if (type == Type::Integer || type == Type::Real || type == Type::String) {
        // Taken from v.mText, since text has been moved from.
        const char* begin = v.mText.c_str();
        char* end = nullptr;
        // A leading number is enough: "12px" gives 12, while "px" leaves end at begin and counts
        // as no number, so asDouble returns its fallback.
        const double d = std::strtod(begin, &end);
        v.mIsNumber = end != begin && d == d;  // NaN helps nobody downstream
        if (v.mIsNumber) v.mNumber = d;
    }
    return v;
}
PlistValue PlistValue::makeData(std::vector<uint8_t> bytes) {
    PlistValue v;
    v.mType = Type::Data;
    v.mData = std::move(bytes);
    return v;
}
PlistValue PlistValue::makeBool(bool b) {
    PlistValue v;
    v.mType = Type::Bool;
    v.mBool = b;
    return v;
}
PlistValue PlistValue::makeArray(std::vector<PlistValue> items) {
    PlistValue v;
    v.mType = Type::Array;
    v.mArray = std::move(items);
    return v;
}
PlistValue PlistValue::makeDict(std::vector<std::pair<std::string, PlistValue>> entries) {
    PlistValue v;
    v.mType = Type::Dict;
    v.mDict = std::move(entries);
    return v;
}

std::string PlistValue::asString(const std::string& fallback) const {
    switch (mType) {
        case Type::String:
        case Type::Integer:
        case Type::Real:
        case Type::Date:
            // Numbers come back as written in the file, so "1.50" keeps its trailing zero.
            return mText;
        case Type::Bool:
            return mBool ? "true" : "false";
        default:
            return fallback;
    }
}

double PlistValue::asDouble(double fallback) const {
    switch (mType) {
        case Type::Integer:
        case Type::Real:
        case Type::String:
            return mIsNumber ? mNumber : fallback;
        case Type::Bool:
            return mBool ? 1.0 : 0.0;
        default:
            return fallback;
    }
}

int PlistValue::asInt(int fallback) const {
    double d = asDouble(double(fallback));
    // Clamped before the cast, because converting an out-of-range double to int is undefined.
    // "3000000000" gives 2147483647; values in range are cut toward zero, so "-2.7" gives -2.
    if (d > 2147483647.0) return 2147483647;
    if (d < -2147483648.0) return -2147483647 - 1;
    return int(d);
}

bool PlistValue::asBool(bool fallback) const {
    if (mType == Type::Bool) return mBool;
    // Any other text, "yes" included, is false; the fallback is for types that have no truth value
    // here, such as dates and arrays.
    if (mType == Type::String) return mText == "true" || mText == "1" || mText == "YES";
    if (mType == Type::Integer || mType == Type::Real) return asDouble() != 0.0;
    return fallback;
}

const PlistValue* PlistValue::find(std::string_view key) const {
    if (mType != Type::Dict) return nullptr;
    // Entries are kept in file order, duplicates included, so the first of two equal keys wins.
    // The result points into mDict and is valid only while this value stays unchanged.
    for (const auto& e : mDict)
        if (e.first == key) return &e.second;
    return nullptr;
}

double PlistValue::getDouble(std::string_view key, double fallback) const {
    const PlistValue* v = find(key);
    // The fallback covers both a missing key and a value that does not convert.
    return v ? v->asDouble(fallback) : fallback;
}
int PlistValue::getInt(std::string_view key, int fallback) const {
    const PlistValue* v = find(key);
    return v ? v->asInt(fallback) : fallback;
}
std::string PlistValue::getString(std::string_view key, const std::string& fallback) const {
    const PlistValue* v = find(key);
    return v ? v->asString(fallback) : fallback;
}
bool PlistValue::getBool(std::string_view key, bool fallback) const {
    const PlistValue* v = find(key);
    return v ? v->asBool(fallback) : fallback;
}

// --- base64 and inflate

bool decodeBase64(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            v = ch - '0' + 52;
        else if (ch == '+')
            v = 62;
        else if (ch == '/')
            v = 63;
        else if (ch == '=') {
            padding = true;
            continue;
        } else if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t')
            continue;
        else
            return false;
        if (padding) return false;  // data after padding
        // Each character adds 6 bits and a byte leaves as soon as 8 are waiting. For "TWFu", T=19
        // and W=22 make 1238 with 12 bits; shifting by 4 gives 77, 'M', and the 4 bits left start
        // the next byte. Used bits stay in acc, but the 0xff mask hides them and they drop off the
        // top in time.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((acc >> bits) & 0xff));
        }
    }
    // Leftover bits are dropped and padding is not required: "TQ" and "TQ==" both give the single
    // byte 77. When the result is false, out may hold the bytes decoded so far.
    return true;
}

bool inflateBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, size_t maxOutput) {
    out.clear();
    if (in.empty()) return false;
    z_stream zs;
    // Zeroed allocator fields make zlib use its default allocation functions.
    std::memset(&zs, 0, sizeof zs);
    // 15 + 32: zlib or gzip header, detected automatically.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    uint8_t buf[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        size_t got = sizeof buf - zs.avail_out;
        // Checked before the copy, so out never grows past maxOutput however far the input
        // expands. With a limit of 20000, a first chunk of 16384 fits and a second full one would
        // make 32768, so the call fails.
        if (out.size() + got > maxOutput) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), buf, buf + got);
        if (rc == Z_OK && got == 0 && zs.avail_in == 0) {
            rc = Z_DATA_ERROR;  // truncated input
            break;
        }
    }
    inflateEnd(&zs);
    // Only Z_STREAM_END proves the stream was complete; anything else discards the partial output,
    // so a caller sees the whole result or none.
    if (rc != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

bool parseFloatList(const std::string& text, std::vector<float>& out) {
    out.clear();
    const char* p = text.c_str();
    bool any = false;
    while (*p) {
        // Braces and commas are plain separators and nesting is not checked: "{{10,20},{30,40}}"
        // gives 10, 20, 30, 40. Text with separators alone returns false, as does a bad token,
        // which leaves the earlier numbers in out.
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
            ++p;
            continue;
        }
        char* end = nullptr;
        float f = std::strtof(p, &end);
        if (end == p || f != f) return false;
        out.push_back(f);
        any = true;
        p = end;
    }
    return any;
}

// --- XML

namespace {

// Bounds the recursion of parseValueBody, and with it the call stack. The top value has depth 0,
// so a value at depth 64 is accepted and one at 65 is refused.
constexpr int kMaxDepth = 64;

// Recursive-descent parser for a single pass over one text. Methods that return false may leave
// the cursor part way through, so a failure ends the parse and nothing is retried.
class Parser {
public:
    explicit Parser(const std::string& s) : mS(s) {}

    bool parseDocument(PlistValue& out, std::string& err) {
        skipProlog();
        std::string name;
        bool selfClosing = false;
        if (!readOpenTag(name, selfClosing)) return fail(err, "expected an element");
        if (name == "plist") {
            if (selfClosing) return fail(err, "empty plist");
            skipMisc();
            if (!parseValue(out, 0)) return fail(err, mError);
            skipMisc();
            // Whatever follows the closing tag is not looked at.
            if (!readCloseTag("plist")) return fail(err, "expected </plist>");
        } else {
            // A bare top-level value without the plist wrapper is accepted too.
            if (!parseValueBody(name, selfClosing, out, 0)) return fail(err, mError);
        }
        return true;
    }

private:
    bool fail(std::string& err, const std::string& what) {
        char where[48];
        std::snprintf(where, sizeof where, " (at byte %zu)", mPos);
        err = (what.empty() ? std::string("malformed property list") : what) + where;
        return false;
    }
    bool setError(const char* what) {
        // The first message wins. A failure deep inside is followed by vaguer ones as the callers
        // return: a bad entity in a string first sets "unknown entity", and the later "bad scalar
        // element" is ignored.
        if (mError.empty()) mError = what;
        return false;
    }
    bool atEnd() const { return mPos >= mS.size(); }
    // compare throws if mPos is beyond the size, so code that moves the cursor must not step past
    // the end. At the end itself this is simply false for a non-empty t.
    bool startsWith(const char* t) const { return mS.compare(mPos, std::strlen(t), t) == 0; }
    void skipSpace() {
        while (!atEnd() && (mS[mPos] == ' ' || mS[mPos] == '\t' || mS[mPos] == '\n' || mS[mPos] == '\r'))
            ++mPos;
    }
    bool skipUntil(const char* t) {
        size_t f = mS.find(t, mPos);
        if (f == std::string::npos) {
            // Moving to the end lets skipMisc ignore the result: its loop finds nothing more to
            // skip and stops, and the next read fails.
            mPos = mS.size();
            return false;
        }
        mPos = f + std::strlen(t);
        return true;
    }
    // Whitespace, comments, processing instructions and doctype.
    void skipMisc() {
        for (;;) {
            skipSpace();
            // Comments must be tested before the general "<!" case, which would match them too and
            // stop at the first '>' inside.
            if (startsWith("<!--"))
                skipUntil("-->");
            else if (startsWith("<?"))
                skipUntil("?>");
            else if (startsWith("<!"))
                skipUntil(">");
            else
                return;
        }
    }
    void skipProlog() {
        // A UTF-8 byte order mark would otherwise stand where readOpenTag expects '<'.
        if (startsWith("\xEF\xBB\xBF")) mPos += 3;
        skipMisc();
    }
    bool readOpenTag(std::string& name, bool& selfClosing) {
        skipMisc();
        if (atEnd() || mS[mPos] != '<' || startsWith("</")) return false;
        ++mPos;
        size_t start = mPos;
        while (!atEnd() &&
               (std::isalnum(static_cast<unsigned char>(mS[mPos])) || mS[mPos] == '_' || mS[mPos] == '-'))
            ++mPos;
        name = mS.substr(start, mPos - start);
        if (name.empty()) return false;
        // Attributes (plist version="1.0") are skipped, minding quotes.
        char quote = 0;
        // A '>' inside a quoted attribute does not end the tag. Self-closing is told by the
        // character just before the final '>', so "<true/>" and "<true />" both count.
        while (!atEnd()) {
            char c = mS[mPos];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                selfClosing = mPos > 0 && mS[mPos - 1] == '/';
                ++mPos;
                return true;
            }
            ++mPos;
        }
        return false;
    }
    bool readCloseTag(const char* name) {
        skipMisc();
        std::string t = std::string("</") + name;
        if (!startsWith(t.c_str())) return false;
        mPos += t.size();
        skipSpace();
        // Demanding '>' after the name rejects longer names: "</keys>" starts with "</key" but has
        // an 's' here.
        if (atEnd() || mS[mPos] != '>') return false;
        ++mPos;
        return true;
    }
    // Character data up to the next '<', entities decoded. CDATA sections are taken verbatim.
    bool readText(std::string& out) {
        out.clear();
        while (!atEnd()) {
            // CDATA and comments have to be handled before the plain '<' test, which ends the
            // text. A comment leaves no trace, so "a<!--x-->b" reads as "ab".
            if (startsWith("<![CDATA[")) {
                mPos += 9;
                size_t f = mS.find("]]>", mPos);
                if (f == std::string::npos) return setError("unterminated CDATA");
                out.append(mS, mPos, f - mPos);
                mPos = f + 3;
                continue;
            }
            if (startsWith("<!--")) {
                if (!skipUntil("-->")) return setError("unterminated comment");
                continue;
            }
            char c = mS[mPos];
            if (c == '<') return true;
            if (c == '&') {
                size_t semi = mS.find(';', mPos);
                // The length limit stops a stray '&' from pairing with a ';' much further on; up
                // to 11 characters fit between them.
                if (semi == std::string::npos || semi - mPos > 12) return setError("bad entity");
                std::string ent = mS.substr(mPos + 1, semi - mPos - 1);
                mPos = semi + 1;
                if (ent == "amp")
                    out += '&';
                else if (ent == "lt")
                    out += '<';
                else if (ent == "gt")
                    out += '>';
                else if (ent == "quot")
                    out += '"';
                else if (ent == "apos")
                    out += '\'';
                else if (ent.size() > 1 && ent[0] == '#') {
                    // "#x41" skips two characters and reads hexadecimal, "#65" skips one and reads
                    // decimal; both give 65, 'A'. No digits at all yield 0, which is refused
                    // below.
                    unsigned long cp = ent[1] == 'x' || ent[1] == 'X'
                                           ? std::strtoul(ent.c_str() + 2, nullptr, 16)
                                           : std::strtoul(ent.c_str() + 1, nullptr, 10);
                    if (cp == 0 || cp > 0x10FFFF) return setError("bad character reference");
                    appendUtf8(out, uint32_t(cp));
                } else {
                    return setError("unknown entity");
                }
                continue;
            }
            out += c;
            ++mPos;
        }
        return setError("unexpected end of text");
    }
    static void appendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // The lead byte holds the top 4 bits and two more hold 6 each: 0x20AC becomes E2 82
            // AC.
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    bool parseValue(PlistValue& out, int depth) {
        std::string name;
        bool selfClosing = false;
        if (!readOpenTag(name, selfClosing)) return setError("expected a value element");
        return parseValueBody(name, selfClosing, out, depth);
    }

    // Expects the opening tag to be consumed already, which lets parseDocument pass on a top-level
    // tag it has read. On success the cursor is past the matching closing tag, and out is assigned
    // only then.
    bool parseValueBody(const std::string& name, bool selfClosing, PlistValue& out, int depth) {
        if (depth > kMaxDepth) return setError("nesting too deep");
        if (name == "true" || name == "false") {
            if (!selfClosing && !readCloseTag(name.c_str())) return setError("bad boolean");
            out = PlistValue::makeBool(name == "true");
            return true;
        }
        if (name == "dict") {
            std::vector<std::pair<std::string, PlistValue>> entries;
            if (!selfClosing) {
                for (;;) {
                    skipMisc();
                    // Any closing tag ends the loop; the readCloseTag below checks that it is the
                    // right one. At the end of the text readOpenTag fails instead, so an unclosed
                    // dict cannot loop forever.
                    if (startsWith("</")) break;
                    std::string keyTag;
                    bool keyEmpty = false;
                    if (!readOpenTag(keyTag, keyEmpty) || keyTag != "key") return setError("expected <key>");
                    std::string key;
                    if (!keyEmpty) {
                        if (!readText(key) || !readCloseTag("key")) return setError("bad <key>");
                    }
                    PlistValue v;
                    // No message is set here, since parseValue has already recorded one.
                    if (!parseValue(v, depth + 1)) return false;
                    entries.emplace_back(std::move(key), std::move(v));
                }
                if (!readCloseTag("dict")) return setError("expected </dict>");
            }
            out = PlistValue::makeDict(std::move(entries));
            return true;
        }
        if (name == "array") {
            std::vector<PlistValue> items;
            if (!selfClosing) {
                for (;;) {
                    skipMisc();
                    if (startsWith("</")) break;
                    PlistValue v;
                    if (!parseValue(v, depth + 1)) return false;
                    items.push_back(std::move(v));
                }
                if (!readCloseTag("array")) return setError("expected </array>");
            }
            out = PlistValue::makeArray(std::move(items));
            return true;
        }
        PlistValue::Type type;
        if (name == "string")
            type = PlistValue::Type::String;
        else if (name == "integer")
            type = PlistValue::Type::Integer;
        else if (name == "real")
            type = PlistValue::Type::Real;
        else if (name == "date")
            type = PlistValue::Type::Date;
        else if (name == "data")
            type = PlistValue::Type::Data;
        else
            return setError("unknown element");
        // Stays empty for a self-closing element: <string/> is an empty string, and <integer/> is
        // accepted but has no number, so asInt gives the fallback.
        std::string text;
        if (!selfClosing) {
            if (!readText(text) || !readCloseTag(name.c_str())) return setError("bad scalar element");
        }
        if (type == PlistValue::Type::Data) {
            std::vector<uint8_t> bytes;
            if (!decodeBase64(text, bytes)) return setError("bad base64 data");
            out = PlistValue::makeData(std::move(bytes));
        } else {
            out = PlistValue::makeScalar(type, std::move(text));
        }
        return true;
    }

    const std::string& mS;
    size_t mPos = 0;
    std::string mError;
};

}  // namespace

bool parsePlist(const std::string& text, PlistValue& out, std::string& error) {
    Parser p(text);
    // Parsed into a local value, so out keeps its old content when the text is malformed.
    PlistValue v;
    if (!p.parseDocument(v, error)) return false;
    out = std::move(v);
    return true;
}

bool loadPlistFile(const std::string& name, PlistValue& out) {
    std::string full = FileUtils::instance().fullPathForFilename(name);
    if (full.empty()) {
        ENG_LOGE("plist: file not found: %s", name.c_str());
        return false;
    }
    std::string text = FileUtils::instance().getStringFromFile(full);
    std::string err;
    // Empty text skips the parser and leaves err empty, which picks the "empty file" message; a
    // failed parse always fills err.
    if (text.empty() || !parsePlist(text, out, err)) {
        ENG_LOGE("plist: cannot read %s: %s", name.c_str(), err.empty() ? "empty file" : err.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
