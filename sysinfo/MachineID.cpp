// The digest input is the prefix, then the disk serial number, the platform serial number, the
// model and the processor name, each as the bytes of its host string, with nothing between them;
// a fact that is missing is left out. Nothing is cached: each call asks every source again.
#include "sysinfo/MachineID.h"

#include "digest/MD5.h"
#include "frame/HostServices.h"
#include "frame/StringBuild.h"
#include "frame/StringViews.h"
#include "sysinfo/Hardware.h"
#include "sysinfo/HexDigits.h"
#include "sysinfo/Processor.h"

namespace {

// The first nine bytes of every digest. Identifiers that programs have stored depend on them:
// this value must never change.
constexpr unsigned char kMachineIDPrefix[9] = {'S', 'y', 's', 'I', 'n', 'f', 'T', 'Q', 'X'};

}  // namespace

REALstring MachineID() {
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, kMachineIDPrefix, sizeof kMachineIDPrefix);

    REALstring pieces[4] = {HardDiscSerial(), GetSerialNumber(), GetMacModel(), CPUBrandString()};
    for (REALstring piece : pieces) {
        if (!piece) continue;
        rbData bytes(piece);
        if (bytes.Length() > 0)
            MD5Update(&context, static_cast<const unsigned char*>(bytes.Data()),
                      uint32_t(bytes.Length()));
    }
    for (REALstring piece : pieces)
        if (piece) REALUnlockString(piece);

    unsigned char digest[16];
    MD5Final(digest, &context);
    char text[33];
    for (int i = 0; i < 16; ++i) PutHexDigits(digest[i], text + 2 * i);
    text[32] = 0;
    return REALBuildUnicodeString(text, 32, kREALEncodingASCII);
}
