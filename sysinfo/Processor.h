// The processor: how many there are, how fast the processor and the bus run, and what the
// processor is called.
#pragma once
#include <cstdint>

#include "frame/HostRecords.h"

// Mode 0 (and any mode but 1 and 2): the processor count, 1 when it cannot be read. Mode 1: the
// physical count; mode 2: the logical count; 0 when the system does not know them.
int32_t ProcessorCount(int32_t mode);
// Clocks in hertz, or -1.0 when the system does not say.
double rbGetCPUSpeed();
double _GetCPUSpeed();
double rbGetBusSpeed();
// The bus clock in hertz as the system reports it, or -1.
int32_t _GetBusSpeed();
// The processor services' figures, unchanged.
int32_t _GetCPUCount();
int32_t _CurrentProcessorSpeed();
int32_t _MaximumProcessorSpeed();
int32_t _MinimumProcessorSpeed();
// The processor's name (ASCII), or null when the system does not give its type.
REALstring CPUBrandString();
// The same name in Mac Roman, with a shorter prefix for a type without a name.
REALstring _GetCPUName();
