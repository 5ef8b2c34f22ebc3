// The records the plugin and the host exchange, word by word. A word is pointer-sized, so on the
// 32-bit PowerPC target every record has exactly the 32-bit word count the host reads, and address
// words and number words line up on every build.
#pragma once
#include <cstdint>

typedef intptr_t REALword;

struct REALstringStruct;
typedef REALstringStruct* REALstring;  // null is the host's empty string
struct REALobjectStruct;
typedef REALobjectStruct* REALobject;
typedef void (*REALproc)(void);

// A method row: the native function, its declaration text and the row kind 4.
struct REALmethodDefinition {
    REALproc function;
    REALproc unused;  // null in every row of this plugin
    const char* declaration;
    REALword flags;  // 4 in every row of this plugin
    REALword reserved1;
    REALword reserved2;
};

// A constant row: "name = value".
struct REALconstant {
    const char* declaration;
    REALword reserved[4];
};

// Rows of the three tables this plugin leaves empty; only their widths matter here.
struct REALproperty {
    REALword words[12];
};
struct REALfourthTableRow {
    REALword words[6];
};
struct REALfifthTableRow {
    REALword words[7];
};

struct REALmoduleDefinition {
    REALword version;  // the plugin interface version
    const char* name;
    REALmethodDefinition* methods;
    REALword methodCount;
    REALconstant* constants;
    REALword constantCount;
    REALproperty* properties;
    REALword propertyCount;
    REALfourthTableRow* fourthTable;
    REALword fourthTableCount;
    REALfifthTableRow* fifthTable;
    REALword fifthTableCount;
    REALword reserved[4];
};

// The record the host's string-data service fills and its dispose service releases.
struct REALstringData {
    const void* data;
    REALword length;
    REALword encoding;
    REALword reserved[2];
};

// The same tables in the layout of hosts of interface version 9: the leading words of each row.
struct REALlegacyMethodDefinition {
    REALproc function;
    REALproc unused;
    const char* declaration;
    REALword flags;
};
struct REALlegacyConstant {
    const char* declaration;
    REALword reserved[2];
};
struct REALlegacyProperty {
    REALword words[10];
};
struct REALlegacyFourthTableRow {
    REALword words[4];
};
struct REALlegacyFifthTableRow {
    REALword words[5];
};

struct REALlegacyModuleDefinition {
    REALword version;
    const char* name;
    REALlegacyMethodDefinition* methods;
    REALword methodCount;
    REALlegacyConstant* constants;
    REALword constantCount;
    REALlegacyProperty* properties;
    REALword propertyCount;
    REALlegacyFourthTableRow* fourthTable;
    REALword fourthTableCount;
    REALlegacyFifthTableRow* fifthTable;
    REALword fifthTableCount;
};

template <typename Record, int Words>
constexpr bool kHasWords = sizeof(Record) == Words * sizeof(REALword) &&
                           sizeof(REALword) == sizeof(void*);

static_assert(kHasWords<REALmoduleDefinition, 16>);
static_assert(kHasWords<REALmethodDefinition, 6>);
static_assert(kHasWords<REALconstant, 5>);
static_assert(kHasWords<REALproperty, 12>);
static_assert(kHasWords<REALfourthTableRow, 6>);
static_assert(kHasWords<REALfifthTableRow, 7>);
static_assert(kHasWords<REALstringData, 5>);
static_assert(kHasWords<REALlegacyModuleDefinition, 12>);
static_assert(kHasWords<REALlegacyMethodDefinition, 4>);
static_assert(kHasWords<REALlegacyConstant, 3>);
static_assert(kHasWords<REALlegacyProperty, 10>);
static_assert(kHasWords<REALlegacyFourthTableRow, 4>);
static_assert(kHasWords<REALlegacyFifthTableRow, 5>);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(REALmoduleDefinition) == 64 && sizeof(REALlegacyModuleDefinition) == 48,
              "the 32-bit host reads 16- and 12-word records of 32-bit words");
#endif
