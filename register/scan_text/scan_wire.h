#pragma once
// What velmora-scan-reader answers: for each page a frame kPage (whether the page was
// recognised, then its tidied text), and last a frame kEnd (the outcome's number and
// whether pages or text were left unread).
namespace ScanWire {

inline constexpr char kProgram[] = "velmora-scan-reader";
inline constexpr unsigned char kPage = 'P', kEnd = 'E';

} // namespace ScanWire
