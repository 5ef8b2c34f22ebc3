// The module SystemInformationTQX: its method rows, its constants and its definition record,
// static data of the plugin for the life of the process.
#pragma once
#include "frame/HostRecords.h"

extern REALmoduleDefinition SystemInformationTQXModule;
