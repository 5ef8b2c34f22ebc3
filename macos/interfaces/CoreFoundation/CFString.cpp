// Strings as UTF-16 units; text crosses in UTF-8 or ASCII.
#include <map>
#include <memory>
#include <mutex>

#include "codecs/Unicode.h"
#include "codecs/Utf16.h"
#include "codecs/Utf8.h"
#include "macos/interfaces/CoreFoundation/CFObjects.h"
#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace macos {

// Without replaceInvalid a bad piece refuses the text, as CFStringCreateWithCString does; with
// it each byte of the piece becomes a U+FFFD of its own.
bool UTF8ToUTF16(const std::string& text, std::u16string& units, bool replaceInvalid) {
    // On a false return the output keeps the units decoded before the bad piece, so a caller must
    // not use it.
    units.clear();
    for (size_t at = 0; at < text.size();) {
        const codecs::DecodeStep step = codecs::UTF8At(text, at);
        if (step.valid) {
            codecs::AppendUTF16(units, step.code);
        } else {
            if (!replaceInvalid) return false;
            units.append(step.length, char16_t(codecs::kReplacementCharacter));
        }
        at += step.length;
    }
    return true;
}

bool UTF16ToUTF8(const std::u16string& units, std::string& text, bool replaceInvalid) {
    text.clear();
    for (size_t at = 0; at < units.size();) {
        const codecs::DecodeStep step = codecs::UTF16At(units, at);
        // As in the other direction, a refusal leaves the text converted so far in the output.
        if (!step.valid && !replaceInvalid) return false;
        codecs::AppendUTF8(text, step.valid ? step.code : codecs::kReplacementCharacter);
        at += step.length;
    }
    return true;
}

std::string CFStringObject::Describe() const {
    std::string text;
    // Replaces lone surrogates, because a description has no way to report failure.
    UTF16ToUTF8(units, text, true);
    return "CFString \"" + text + "\"";
}

bool CFStringObject::Equals(const CFObject& other) const {
    return static_cast<const CFStringObject&>(other).units == units;
}

// Hashes the same units that Equals compares, so equal strings have equal hashes.
CFHashCode CFStringObject::Hash() const { return std::hash<std::u16string>()(units); }

CFTypeID CFStringGetTypeID() { return kCFStringTypeID; }

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
    if (!text) {
        RecordMisuse("CFStringCreateWithCString of null");
        return nullptr;
    }
    // Copies up to the first zero byte, so a string made by this call cannot contain one.
    std::string bytes = text;
    std::u16string units;
    if (encoding == kCFStringEncodingASCII) {
        for (unsigned char c : bytes) {
            // One byte outside ASCII refuses the whole text. That is an ordinary null result, not
            // a recorded misuse.
            if (c >= 0x80) return nullptr;
            units.push_back(c);
        }
    } else if (encoding != kCFStringEncodingUTF8 || !UTF8ToUTF16(bytes, units, false)) {
        // Reached for an encoding other than the two supported, in which case no conversion is
        // tried, and for invalid UTF-8.
        return nullptr;
    }
    return Adopt(new CFStringObject(std::move(units)));
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* characters, CFIndex count) {
    if (count < 0 || (count > 0 && !characters)) {
        RecordMisuse("CFStringCreateWithCharacters with a bad buffer");
        return nullptr;
    }
    // The units are taken as they are, lone surrogates included; such a string can be made, but
    // CFStringGetCString will later refuse to give it as UTF-8.
    return Adopt(new CFStringObject(std::u16string(characters, characters + count)));
}

CFIndex CFStringGetLength(CFStringRef string) {
    auto object = CheckedAs<CFStringObject>(string, kCFStringTypeID, "CFStringGetLength");
    return object ? CFIndex(object->units.size()) : 0;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
    auto object = CheckedAs<CFStringObject>(string, kCFStringTypeID, "CFStringGetCString");
    RecordCall([&] {
        return "CFStringGetCString(" +
               (object ? std::to_string(object->units.size()) + " units" : std::string("null")) +
               ", " + std::to_string(bufferSize) + ")";
    });
    // Comes after the log entry, which is written for a bad reference too, with "null" in place of
    // the length.
    if (FailsOnRequest("CFStringGetCString")) return false;
    if (!object) return false;
    if (!buffer || bufferSize < 0) {
        RecordMisuse("CFStringGetCString with a bad buffer");
        return false;
    }
    std::string text;
    if (encoding == kCFStringEncodingASCII) {
        for (char16_t unit : object->units) {
            // A unit beyond ASCII fails the call instead of being replaced.
            if (unit >= 0x80) return false;
            text += char(unit);
        }
    } else if (encoding != kCFStringEncodingUTF8 || !UTF16ToUTF8(object->units, text, false)) {
        return false;
    }
    // Counts the closing zero: "abc" needs a size of 4. With 3 the call returns false and writes
    // nothing, so a caller never gets cut text.
    if (CFIndex(text.size()) + 1 > bufferSize) return false;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return true;
}

// Each distinct text has one object for the life of the program, so repeated calls give the same
// address and the caller need not release it. The text must not be null, as it becomes a
// std::string key.
CFStringRef CFSTR(const char* text) {
    static std::mutex lock;
    static std::map<std::string, CFStringObject*> constants;
    std::lock_guard<std::mutex> hold(lock);
    // A reference into the map, so the assignment below stores the new object there for later
    // calls.
    auto& constant = constants[text];
    if (!constant) {
        std::u16string units;
        UTF8ToUTF16(text, units, true);
        constant = new CFStringObject(std::move(units));
        // Takes the ledger's lock while this function's own is held; code that holds the ledger's
        // lock must therefore not call CFSTR.
        MakeImmortal(constant);
    }
    return constant;
}

// A bad reference gives empty text, just as an empty string does, but also records a misuse.
std::string CFStringText(CFStringRef string) {
    auto object = CheckedAs<CFStringObject>(string, kCFStringTypeID, "CFStringText");
    std::string text;
    if (object) UTF16ToUTF8(object->units, text, true);
    return text;
}

// Unlike CFStringCreateWithCString this refuses nothing and keeps zero bytes, since the length
// comes from the std::string. The caller owns the one reference.
CFStringRef CFStringFromText(const std::string& text) {
    std::u16string units;
    UTF8ToUTF16(text, units, true);
    return Adopt(new CFStringObject(std::move(units)));
}

}  // namespace macos
