// Every test program records the service calls of both layers: the tests compare them. A test of
// the cost of a quiet host turns them off for itself.
#include "host/Runtime.h"
#include "macos/model/CallLog.h"

namespace {
struct CallLogsOn {
    CallLogsOn() {
        host::SetLogging(true);
        macos::SetCallLog(true);
    }
} gCallLogsOn;
}  // namespace
