// Physical memory the program may still use, for the checks that cap how much sound a recording or
// a media section may hold.
#pragma once

#include <cstdint>

// Bytes of physical memory available now (the kernel's MemAvailable); 4 GiB when it cannot be read.
uint64_t AvailablePhysicalMemory();
