#pragma once
// Attachments of a register that keeps them with its rows (on a server, where no disk
// is shared): uploading a file into the register, and opening one through a cache of
// the user's, $XDG_CACHE_HOME/velmora/<register>/, where each opening checks the size
// and SHA-256 the register keeps beside the bytes. A cached file that does not match
// them (another program changed it, another workstation replaced the scan) is read
// again; a file whose bytes do not match them is never handed out.
#include <QString>

namespace records {
class ScanStore;
}

namespace ScanCache {

// Stores the file at `sourcePath` under `key`, noting the signed-in user as its
// uploader; false when the file could not be read or the register refused it (nothing
// is kept then). A path in the register folder's file/ that names no file on this disk
// is a stored attachment, as the edit window shows it: its file is kept under `key`
// too.
bool upload(records::ScanStore &store, const QString &sourcePath, const QString &key);

// A key no other upload uses, for a file waiting for its final stored path.
QString pendingKey();

// The cache folder of the register the program works on.
QString folder();

// What opening `storedPath` came to.
enum class Opened { Yes, Missing, Failed };

// Opens the file kept under `storedPath` with the desktop's program for it, from the
// cache, reading it from the register when the cache lacks it or holds other bytes.
// Missing when the register keeps no file under that path (the caller says so, in the
// words it uses for a missing file); every other failure is told here.
Opened open(records::ScanStore &store, const QString &storedPath);

// Reads the file kept under `storedPath` into the file `path` (replaced), checked as an
// opening checks it, telling nobody: for work apart from the window.
Opened copyInto(records::ScanStore &store, const QString &storedPath, const QString &path);

} // namespace ScanCache
