// On old hosts a string handle is the address of the host's string record: word 1 the address
// of a buffer whose text starts at its second byte, word 3 the byte count. Those two words are
// read and nothing is written.
//
// No view reads past the count it was given. Whether UTF-8 text can be used in place is decided by
// who handed it out, in ConvertUTF8: only the fallback promises a terminator inside its own block
// (four zeros after the n bytes); the host promises nothing after the counted bytes of a record or
// of a string, so its text is copied once into a zero-terminated block the view owns.
#include "frame/StringViews.h"

#include <cstring>

#include "frame/ClearMemory.h"
#include "frame/HostServices.h"
#include "frame/StringBuild.h"

namespace {

constexpr double kStringDataForBytes = 2013.0;
constexpr double kStringDataForText = 2012.0;

// Whether a count word says what a view's signed 32-bit length can; a 32-bit word always does
// when it is not negative.
template <typename Word>
bool IsCount(Word word) {
    if (word < 0) return false;
    if constexpr (sizeof(Word) > sizeof(int32_t)) return word <= INT32_MAX;
    return true;
}

REALword WordOf(REALstring string, int index) {
    REALword word;
    std::memcpy(&word, reinterpret_cast<const char*>(string) + index * sizeof(REALword),
                sizeof word);
    return word;
}

// The text and byte count of a host string record; null and 0 when it has no buffer or its
// count is negative.
void ReadStringRecord(REALstring string, const char*& text, int32_t& length) {
    REALword buffer = WordOf(string, 1);
    REALword count = WordOf(string, 3);
    text = nullptr;
    length = 0;
    if (!buffer || !IsCount(count)) return;
    text = reinterpret_cast<const char*>(buffer) + 1;
    length = int32_t(count);
}

}  // namespace

rbData::rbData(REALstring string) {
    Clear();
    if (!string) return;
    if (rbversion >= kStringDataForBytes) {
        filledBy_ = FillStringData(string, kREALEncodingNone, &record_);
        if (filledBy_ != StringDataSource::kNone && record_.data && record_.length > 0 &&
            IsCount(record_.length)) {
            data_ = record_.data;
            length_ = int32_t(record_.length);
        }
        return;
    }
    if (TakeStringReference(string)) locked_ = string;
    const char* text;
    ReadStringRecord(string, text, length_);
    data_ = text;
}

rbData::~rbData() {
    if (locked_) REALUnlockString(locked_);
    if (object_) REALUnlockObject(object_);
    ReleaseStringData(filledBy_, &record_);
    Clear();
}

void rbData::Clear() {
    locked_ = nullptr;
    object_ = nullptr;
    std::memset(&record_, 0, sizeof record_);
    filledBy_ = StringDataSource::kNone;
    data_ = nullptr;
    length_ = 0;
}

const char rbText::EmptyBuffer[1] = {0};

rbText::rbText(REALstring string) {
    Clear();
    if (!string) return;
    if (REALGetStringEncoding(string) == kREALEncodingNone) {
        // Bytes without an encoding are taken as Mac Roman text; the string handed in is only
        // read, through a byte view, and not locked.
        rbData bytes(string);
        source_ = REALBuildUnicodeString(bytes.Data(), bytes.Length(), kREALEncodingMacRoman);
        holdsSource_ = source_ != nullptr;
    } else {
        holdsSource_ = TakeStringReference(string);
        source_ = string;
    }
    utf8Length_ = -1;
}

rbText::~rbText() {
    if (source_ && holdsSource_) REALUnlockString(source_);
    if (converted_) REALUnlockString(converted_);
    ReleaseStringData(filledBy_, &record_);
    FreeMemoryNow(ownedCopy_);
    Clear();
}

const char* rbText::GetUTF8() {
    if (utf8Length_ < 0) ConvertUTF8();
    return utf8_;
}

void rbText::ConvertUTF8() {
    utf8Length_ = 0;
    utf8_ = EmptyBuffer;
    if (!source_) return;
    const char* text = nullptr;
    int32_t length = 0;
    if (rbversion >= kStringDataForText) {
        filledBy_ = FillStringData(source_, kREALEncodingUTF8, &record_);
        if (filledBy_ != StringDataSource::kNone && record_.data && IsCount(record_.length)) {
            text = static_cast<const char*>(record_.data);
            length = int32_t(record_.length);
        }
    } else {
        converted_ = REALConvertString(source_, kREALEncodingUTF8);
        if (converted_) ReadStringRecord(converted_, text, length);
    }
    if (!text || length == 0) return;
    utf8_ = text;
    utf8Length_ = length;
    if (filledBy_ == StringDataSource::kFallback) return;
    ownedCopy_ = static_cast<char*>(AllocateClearMemory(int64_t(length) + 4));
    if (!ownedCopy_) {
        utf8_ = EmptyBuffer;
        utf8Length_ = 0;
        return;
    }
    std::memcpy(ownedCopy_, text, size_t(length));
    utf8_ = ownedCopy_;
}

void rbText::Clear() {
    source_ = nullptr;
    holdsSource_ = false;
    converted_ = nullptr;
    std::memset(&record_, 0, sizeof record_);
    filledBy_ = StringDataSource::kNone;
    utf8Length_ = 0;
    utf8_ = EmptyBuffer;
    ownedCopy_ = nullptr;
}
