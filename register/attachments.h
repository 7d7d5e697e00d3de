#pragma once
// The one attached file of a document. An upload copies the chosen file into the
// attachment folder file/ under 登记号 + "-" + 来文字号 + the source's extension, and the
// window keeps "\file\" + that name as its pending stored path until 保存 writes it into
// 存放路径. Stored paths keep this form; they become disk paths only when a file is
// touched. Nothing ever leaves file/: no copy lands outside it, and only files inside
// it are opened.
#include <QString>

class Recordset;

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

    // Copies `sourcePath` into file/ as the attachment of `number`/`reference` and makes
    // it the pending stored path. Shows "请先选择要上传的文件！" for an empty source,
    // "上传成功，请保存所登记的信息！" on success and "文件上传失败！" on any failure, in
    // which case the pending path keeps its value. An existing file of the same name is
    // replaced; uploading the very file that is already in place copies nothing.
    bool upload(const QString &sourcePath, const QString &number, const QString &reference);

    // The stored path of the last successful upload; empty when none.
    const QString &pending() const { return pending_; }
    void clearPending() { pending_.clear(); }
    // Follows a change of the registration number made at save: the uploaded copy is
    // renamed to the new number. The pending path keeps naming the copy in any case.
    void renumber(const QString &oldNumber, const QString &newNumber);

    // Opens the attachment with the associated program, or tells why it cannot.
    static void open(const QString &storedPath);
    // Opens the attachment of document `number`, read through `recordset`.
    static void openForDocument(Recordset &recordset, const QString &number);
    // The main grid's "打开文件": the attachment of session().CurrentDocument, read
    // through a connection of its own.
    static void openForCurrentDocument();

private:
    QString pending_;
};
