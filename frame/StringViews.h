// Views of a host string's bytes for native functions: rbData gives the bytes as stored, rbText
// the text as zero-terminated UTF-8. A view is made and destroyed within one native function;
// what it gives stays valid until it is destroyed. Which way a view reaches the bytes depends on
// the host version: from 2013.0 (rbData) or 2012.0 (rbText) through the string-data services,
// before that by reading the host's string record directly.
#pragma once
#include <cstdint>

#include "frame/HostRecords.h"
#include "frame/StringData.h"

class rbData {
  public:
    // A null string makes an empty view, and its destructor calls no host service.
    explicit rbData(REALstring string);
    ~rbData();
    rbData(const rbData&) = delete;
    rbData& operator=(const rbData&) = delete;

    // The first byte, or null for an empty view.
    const void* Data() const { return data_; }
    // The byte count, 0 for an empty view.
    int32_t Length() const { return length_; }

  private:
    void Clear();

    REALstring locked_;  // the string this view holds a reference on (old hosts whose lock took)
    REALobject object_;  // null in every view of this system
    REALstringData record_;
    StringDataSource filledBy_;
    const void* data_;
    int32_t length_;
};

class rbText {
  public:
    // A null string gives the empty text.
    explicit rbText(REALstring string);
    ~rbText();
    rbText(const rbText&) = delete;
    rbText& operator=(const rbText&) = delete;

    // The text as zero-terminated UTF-8, never null; converted on the first call only.
    const char* GetUTF8();

  private:
    void ConvertUTF8();
    void Clear();

    static const char EmptyBuffer[1];

    REALstring source_;     // the string read
    bool holdsSource_;      // whether the view holds a reference on it (the lock reached the host)
    REALstring converted_;  // its UTF-8 conversion on old hosts, one reference held
    REALstringData record_;
    StringDataSource filledBy_;
    int32_t utf8Length_;  // -1 while not yet converted
    const char* utf8_;
    char* ownedCopy_;  // from AllocateClearMemory, freed by the view
};
