#pragma once
// This process's memory as Linux reports it in /proc/self/status, for the benchmarks
// that print how much a piece of work makes the program grow.
#include <functional>

// Resident memory now (VmRSS), in MB.
double residentMb();
// The peak of resident memory (VmHWM) since the last resetPeak(), in MB.
double peakMb();
// Starts a new peak from the memory resident now.
void resetPeak();

// What one piece of work took: its time and how far resident memory rose above what
// it was before the work, at the peak.
struct Measure {
    double seconds = 0;
    double growthMb = 0;
};
Measure measure(const std::function<void()> &work);
