#pragma once
// The readers take paths, so each input is written to a file in a folder of this run's
// own (under TMPDIR), made on first use and removed at exit.
#include <QString>
#include <cstddef>
#include <cstdint>

namespace FuzzFile {

// Writes `size` bytes to `name` in the run's folder and returns its path. Aborts when
// it cannot: a harness that reads nothing would fuzz nothing.
QString write(const uint8_t *data, size_t size, const char *name);

// Stops the run with a message when a reader broke a promise of its interface.
[[noreturn]] void broken(const char *what);

} // namespace FuzzFile
