#pragma once
// Tells the records layer where the register lives: data/sw.mdb of the register
// folder, opened with the database password setting, or the server that the settings'
// section [postgresql] names. Every program that connects
// (Velmora, Tablift, the tests, the benchmarks) calls use() once before connecting.
namespace RegisterLocation {

void use();

} // namespace RegisterLocation
