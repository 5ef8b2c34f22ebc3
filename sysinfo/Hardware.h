// Hardware identifiers from the I/O Kit registry: platform UUID, serial number and model, the
// primary Ethernet address raw and formatted, and a disk serial number. Each call searches the
// registry afresh and returns one reference to a new host string, or null when the fact is not
// available (an empty fact is null too).
#pragma once
#include "frame/HostRecords.h"
#include "macos/interfaces/CoreFoundation/CoreFoundation.h"

REALstring GetMacUUID();       // UTF-8
REALstring GetSerialNumber();  // UTF-8
REALstring GetMacModel();      // ASCII: GetData of "model"
// The platform expert's data property under the key, without its last byte, as ASCII.
REALstring GetData(macos::CFStringRef key);
REALstring GetMACAddressTQX();        // six bytes, no encoding (0xFFFF)
REALstring GetMACAddressStringTQX();  // "00:1F:A0:0C:9E:D7", ASCII
REALstring HardDiscSerial();          // UTF-8, as the device reports it
