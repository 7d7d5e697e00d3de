#pragma once
// What a write to a table of the register came to. The table modules never show
// anything: the caller shows its own message when a write was not stored.
#include <QString>

struct WriteResult {
    enum Outcome { Stored, Missing, Refused };

    Outcome outcome = Refused;
    QString error; // the engine's text of a refused write; empty otherwise

    static WriteResult stored() { return {Stored, {}}; }
    // The row to change is not (or no longer) in the register.
    static WriteResult missing() { return {Missing, {}}; }
    static WriteResult refused(const QString &engineText) { return {Refused, engineText}; }

    bool isStored() const { return outcome == Stored; }
    explicit operator bool() const { return isStored(); }
};
