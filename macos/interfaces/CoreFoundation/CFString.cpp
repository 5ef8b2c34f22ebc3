// Strings as UTF-16 units; text crosses in UTF-8 or ASCII.
#include <map>
#include <memory>
#include <mutex>

#include "macos/interfaces/CoreFoundation/CFObjects.h"
#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace macos {

bool UTF8ToUTF16(const std::string& text, std::u16string& units, bool replaceInvalid) {
    units.clear();
    size_t i = 0;
    while (i < text.size()) {
        auto byte = [&](size_t k) { return k < text.size() ? UInt8(text[k]) : UInt8(0); };
        UInt8 lead = byte(i);
        UInt32 code = 0;
        size_t extra = 0;
        UInt32 minimum = 0;
        if (lead < 0x80) {
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            code = lead & 0x1F, extra = 1, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            code = lead & 0x0F, extra = 2, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            code = lead & 0x07, extra = 3, minimum = 0x10000;
        } else {
            extra = size_t(-1);
        }
        bool valid = extra != size_t(-1);
        for (size_t k = 1; valid && k <= extra; ++k) {
            UInt8 next = byte(i + k);
            valid = i + k < text.size() && (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        valid = valid && code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            if (!replaceInvalid) return false;
            units.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(char16_t(0xD800 + (code >> 10)));
            units.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(char16_t(code));
        }
    }
    return true;
}

bool UTF16ToUTF8(const std::u16string& units, std::string& text, bool replaceInvalid) {
    text.clear();
    for (size_t i = 0; i < units.size(); ++i) {
        UInt32 code = units[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            if (!replaceInvalid) return false;
            code = 0xFFFD;
        }
        if (code < 0x80) {
            text += char(code);
        } else if (code < 0x800) {
            text += char(0xC0 | (code >> 6));
            text += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += char(0xE0 | (code >> 12));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        } else {
            text += char(0xF0 | (code >> 18));
            text += char(0x80 | ((code >> 12) & 0x3F));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        }
    }
    return true;
}

std::string CFStringObject::Describe() const {
    std::string text;
    UTF16ToUTF8(units, text, true);
    return "CFString \"" + text + "\"";
}

bool CFStringObject::Equals(const CFObject& other) const {
    return static_cast<const CFStringObject&>(other).units == units;
}

CFHashCode CFStringObject::Hash() const { return std::hash<std::u16string>()(units); }

CFTypeID CFStringGetTypeID() { return kCFStringTypeID; }

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
    if (!text) {
        RecordMisuse("CFStringCreateWithCString of null");
        return nullptr;
    }
    std::string bytes = text;
    std::u16string units;
    if (encoding == kCFStringEncodingASCII) {
        for (unsigned char c : bytes) {
            if (c >= 0x80) return nullptr;
            units.push_back(c);
        }
    } else if (encoding != kCFStringEncodingUTF8 || !UTF8ToUTF16(bytes, units, false)) {
        return nullptr;
    }
    return Adopt(new CFStringObject(std::move(units)));
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* characters, CFIndex count) {
    if (count < 0 || (count > 0 && !characters)) {
        RecordMisuse("CFStringCreateWithCharacters with a bad buffer");
        return nullptr;
    }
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
    if (FailsOnRequest("CFStringGetCString")) return false;
    if (!object) return false;
    if (!buffer || bufferSize < 0) {
        RecordMisuse("CFStringGetCString with a bad buffer");
        return false;
    }
    std::string text;
    if (encoding == kCFStringEncodingASCII) {
        for (char16_t unit : object->units) {
            if (unit >= 0x80) return false;
            text += char(unit);
        }
    } else if (encoding != kCFStringEncodingUTF8 || !UTF16ToUTF8(object->units, text, false)) {
        return false;
    }
    if (CFIndex(text.size()) + 1 > bufferSize) return false;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return true;
}

CFStringRef CFSTR(const char* text) {
    static std::mutex lock;
    static std::map<std::string, CFStringObject*> constants;
    std::lock_guard<std::mutex> hold(lock);
    auto& constant = constants[text];
    if (!constant) {
        std::u16string units;
        UTF8ToUTF16(text, units, true);
        constant = new CFStringObject(std::move(units));
        MakeImmortal(constant);
    }
    return constant;
}

std::string CFStringText(CFStringRef string) {
    auto object = CheckedAs<CFStringObject>(string, kCFStringTypeID, "CFStringText");
    std::string text;
    if (object) UTF16ToUTF8(object->units, text, true);
    return text;
}

CFStringRef CFStringFromText(const std::string& text) {
    std::u16string units;
    UTF8ToUTF16(text, units, true);
    return Adopt(new CFStringObject(std::move(units)));
}

}  // namespace macos
