#pragma once
// Writing the fuzzing seeds and the inputs that once broke a reader (fuzz_inputs.cpp).
#include <QByteArray>
#include <QString>

namespace FuzzInputs {

// Writes `bytes` to `path`; false when it could not.
bool save(const QString &path, const QByteArray &bytes);

// The .xls files that once broke freexl, each made from a good fixture by changing a
// few bytes, written into `folder`. False when the fixture did not hold what is changed.
bool writeXlsRegressions(const QString &folder);

} // namespace FuzzInputs
