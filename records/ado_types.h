#pragma once
// Column type codes as the recordset reports them (numbered as ADO numbers them).
#include <QString>
#include <QVariant>

namespace AdoType {

enum Code : int {
    Empty = 0,
    SmallInt = 2,
    Single = 4,
    Integer = 3,
    Double = 5,
    Currency = 6,
    Date = 7,
    Boolean = 11,
    UnsignedTinyInt = 17,
    BigInt = 20,
    Guid = 72,
    Binary = 128,
    Numeric = 131,
    Timestamp = 135,
    VarChar = 200,
    VarWChar = 202,
    LongVarWChar = 203,
    VarBinary = 204,
    LongVarBinary = 205,
};

// The code for a column declared with `declaredType`; a computed column (no declared
// type) takes the code of the value it holds.
int fromDeclaredType(const QString &declaredType, const QVariant &sample);

// A declared type that fromDeclaredType reads back as `code`: how a column of another
// store (an Access file) is described to the engine with the code it had there.
QString declaredType(int code);

} // namespace AdoType
