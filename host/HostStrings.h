// The host's strings: reference counted, tagged with an encoding, and laid out as the record that
// plugins on old hosts read directly (word 1: a buffer whose text starts at its second byte; word
// 3: the byte count). A ledger of live strings lets a test check that every reference a plugin
// took was given back.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

using Word = intptr_t;
// A string handle, as plugins see it.
using Handle = void*;

// A new string holding a copy of the bytes, with one reference for the caller.
Handle NewString(std::string_view bytes, uint32_t encoding);
void Retain(Handle string);
// Gives back one reference; the last one frees the string.
void Release(Handle string);

bool IsLiveString(Handle string);
std::string StringBytes(Handle string);
// The byte count; 0 for a handle the host did not make.
size_t StringSize(Handle string);
// The address of the string's stored bytes (its buffer plus 1, a zero byte after them), valid
// while the string lives; null for a handle the host did not make.
const char* StoredBytes(Handle string);
uint32_t StringEncoding(Handle string);
void SetStringEncoding(Handle string, uint32_t encoding);
int References(Handle string);
// "s1", "s2", ... in order of creation since the last ResetStrings; "null" for the null handle.
std::string StringName(Handle string);

// Names of the strings still alive, oldest first.
std::vector<std::string> LiveStrings();
// Frees every string and restarts the numbering.
void ResetStrings();

}  // namespace host
