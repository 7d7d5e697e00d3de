#pragma once
// The one attached file of a document, kept in the attachment folder file/ under
// 登记号 + "-" + 来文字号 + the source's extension. The 登记号 a window shows is only
// proposed until its row is stored, and another clerk may store the same number first.
// So an upload copies the chosen file to a file of the window's own in file/ (a unique
// name no other window uses), and only after 保存 has stored the row under its final
// 登记号 does that copy take its final name. No upload and no renumbering ever
// replaces a file that another document's 存放路径 names or that another window
// uploaded; a re-upload replaces only the window's own copy, and at 保存 the
// document's own earlier file. Stored paths keep this form; they become disk paths only when a file is
// touched. Nothing ever leaves file/: no copy lands outside it, and only files inside
// it are opened. A register that keeps its files with its rows (on a server, see
// register/scan_cache.h) takes the same steps there: the upload is stored at once under
// a key of the window's own, and 保存 gives it the stored path.
#include <QString>

class Connection;

class Attachments {
public:
    // The extension of a source path: from its last "." to the end, "." included;
    // empty when there is no ".".
    static QString extensionOf(const QString &sourcePath);
    // "\file\" + number + "-" + reference + extension.
    static QString storedPathFor(const QString &number, const QString &reference, const QString &extension);
    // The file a stored path names, when it lies inside file/; empty otherwise.
    static QString diskPathOf(const QString &storedPath);

    // Shows the open-file chooser; the chosen full path, or empty when cancelled.
    static QString choose();

    // Copies `sourcePath` into the window's own file in file/ (or into the register
    // reached through `connection`, when it keeps its files), as the attachment of
    // `number`/`reference`, and makes "\file\" + number + "-" + reference + extension
    // the pending stored path. Shows "请先选择要上传的文件！" for an empty source,
    // "上传成功，请保存所登记的信息！" on success and "文件上传失败！" on any failure, in
    // which case the pending path and the window's copy keep their values.
    bool upload(const QString &sourcePath, const QString &number, const QString &reference, Connection &connection);

    // The stored path of the last successful upload, or of the copy placed at the last
    // save; empty when none.
    const QString &pending() const { return pending_; }
    void clearPending();

    // The 存放路径 to store with the row of `number`: the pending path renamed to
    // `number` when a copy waits to be placed. Should another document's 存放路径 name
    // that file already (only older registrations can), the name gets "(2)", "(3)" ...
    // before the extension. Read through `connection`.
    QString pathToStore(const QString &number, Connection &connection);
    // After the row naming `storedPath` is stored: the window's copy takes that name,
    // replacing what the document itself had there. True when no copy waits. On
    // failure shows "文件上传失败！" and writes `previous` back into 存放路径 of
    // `number`, so the row never names a missing file.
    bool place(const QString &storedPath, Connection &connection, const QString &number, const QString &previous);

    // Opens the attachment with the associated program, or tells why it cannot; read
    // through `connection` when the register keeps its files.
    static void open(Connection &connection, const QString &storedPath);
    // Opens the attachment of document `number`, read through `connection`.
    static void openForDocument(Connection &connection, const QString &number);
    // The main grid's "打开文件": the attachment of document `number`, read through a
    // connection of its own.
    static void openForDocument(const QString &number);

private:
    QString pending_;
    // The window's copy waiting for its final name (a file in file/, or the key it is
    // kept under in the register); empty when none.
    QString pendingFile_;
    QString reference_;   // 来文字号 and extension the copy was uploaded with
    QString extension_;
};
