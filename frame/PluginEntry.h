// The plugin's entry and its registration of the module.
#pragma once
#include <cstdint>

#include "frame/HostServices.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolver resolver);

// The interface version a host of the given version reads: 12 from 2013.03, 11 from 2013.0, 10
// from 2012.0, else 9 (an unordered value included).
int32_t InterfaceVersionFor(double hostVersion);

void PluginEntry();
void MyREALRegisterModule(REALmoduleDefinition* definition);
