// Installed, logical and free memory in bytes, or -1.0 when the system does not say.
#pragma once

double PhysicalRAM();
double LogicalRAM();
double AvailableRAM();
