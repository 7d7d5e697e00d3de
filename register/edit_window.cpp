/*
 * Builds the edit window's four groups of controls, fills them from one stored document and writes
 * the corrections back to the same row. The window opens editable; a successful save locks the
 * fields and closes the connection, and 修改 reconnects and unlocks them for another round. 修改 and
 * 保存 are enabled in turn to match.
 */
#include "register/edit_window.h"

#include "platform/accessibility.h"
#include "session/main_list.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "tables/documents.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

EditWindow::EditWindow(const QString &document, QWidget *parent)
    : DocumentForm(parent, DocumentFields::Window::Edit), document_(document)
{
    setWindowTitle(QStringLiteral("信息修改"));
    setFixedSize(615, 581);
    createControls();
    connectCommonControls();
    connect(按钮_修改, &QPushButton::clicked, this, &EditWindow::unlock);
    connect(按钮_保存, &QPushButton::clicked, this, &EditWindow::save);
    Accessibility::nameControls(this);
    // On failure the fields stay empty, since loading needs the open connection.
    if (!openConnectionAtCreation())
        return;
    load();
    按钮_修改->setEnabled(false);
    按钮_保存->setEnabled(true);
}

EditWindow::~EditWindow() = default;

void EditWindow::createControls()
{
    particularsBox = WindowParts::placed(new QGroupBox(this), "分组框1", 1, 0, 608, 136);
    createFields(1, particularsBox);
    // The number is the key that loading and saving use, taken from document_ and not from this
    // box.
    编辑框_登记号->setReadOnly(true);

    contentsBox = WindowParts::placed(new QGroupBox(this), "分组框2", 0, 136, 608, 192);
    createFields(2, contentsBox);
    编辑框_文件路径->setReadOnly(true);
    按钮_选择文件 = button(contentsBox, "按钮_选择文件", "选择文件", 484, 161, 56, 24);
    按钮_上传文件 = button(contentsBox, "按钮_上传文件", "上传文件", 543, 161, 56, 24);

    opinionBox = WindowParts::placed(new QGroupBox(QStringLiteral("拟办意见"), this), "分组框3", 0, 329, 608, 96);
    createFields(3, opinionBox);
    // entryOf casts without a check and finds only controls already created, so createFields for
    // the group must come first and the type must match.
    编辑框_拟办意见 = entryOf<QPlainTextEdit>("拟办意见");

    archiveBox = WindowParts::placed(new QGroupBox(QStringLiteral("存档信息"), this), "分组框4", 0, 426, 608, 80);
    createFields(4, archiveBox);
    编辑框_存档时间 = entryOf<QLineEdit>("存档时间");
    日期框_存档时间 = companionOf<QDateEdit>("存档时间");
    编辑框_存档编号 = entryOf<QLineEdit>("存档编号");
    编辑框_存档人 = entryOf<QLineEdit>("存档人");
    编辑框_存档位置 = entryOf<QLineEdit>("存档位置");

    按钮_修改 = button(this, "按钮_修改", "修改", 236, 517, 64, 28);
    按钮_保存 = button(this, "按钮_保存", "保存", 328, 517, 64, 28);
}

void EditWindow::load()
{
    编辑框_登记号->setText(document_);
    // When no row is found, only the number is shown and the other fields stay empty.
    if (const std::optional<Document> stored = Documents::find(数据库连接1, document_)) {
        readFields(*stored);
        编辑框_文件路径->setText(Paths::shownAttachmentPath(stored->storedPath()));
    }
}

void EditWindow::unlock()
{
    if (!WindowParts::reconnect(数据库连接1)) {
        services().inform(WindowParts::connectionFailedText());
        reject();
        return;
    }
    setLocked(entryControls(), false);
    按钮_保存->setEnabled(true);
    按钮_修改->setEnabled(false);
}

void EditWindow::save()
{
    // Tested before the connection or the upload is touched, so a rejected number leaves
    // everything as it was.
    if (!numbersAccepted())
        return;
    ensureConnected();
    const QString storedPath = attachments_.pathToStore(document_, 数据库连接1);
    Document corrected;
    writeFields(corrected);
    // Without an upload in this window the stored attachment stays.
    if (!storedPath.isEmpty())
        corrected.set(Document::kStoredPath, storedPath);
    // Takes the row's earlier values, whose stored path place() needs once the row already names
    // the new one.
    Document before;
    const WriteResult written = Documents::update(数据库连接1, document_, corrected, &before);
    // The upload is placed only after the row was written; a refused update leaves it unplaced.
    if (written && !storedPath.isEmpty())
        attachments_.place(storedPath, 数据库连接1, document_, before.storedPath());
    // A document deleted meanwhile, or a write the database refused, is said so.
    if (!written) {
        services().inform(saveFailedText());
        // Leaves the fields unlocked and 保存 enabled, so the user's entries remain for another try.
        return;
    }

    setLocked(entryControls(), true);
    按钮_保存->setEnabled(false);
    按钮_修改->setEnabled(true);

    closeConnection();
    MainList::refresh();
}
