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
    Binary = 128,
    Numeric = 131,
    Timestamp = 135,
    VarChar = 200,
    VarWChar = 202,
    LongVarWChar = 203,
};

// The code for a column declared with `declaredType`; a computed column (no declared
// type) takes the code of the value it holds.
int fromDeclaredType(const QString &declaredType, const QVariant &sample);

} // namespace AdoType
