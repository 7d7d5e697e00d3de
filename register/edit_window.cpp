#include "register/edit_window.h"

#include "platform/accessibility.h"
#include "session/main_list.h"
#include "platform/numeric_edit.h"
#include "platform/paths.h"
#include "platform/refill_combo_box.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "records/date_text.h"
#include "records/record_store.h"
#include "tables/documents.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// What the file path box shows for a stored attachment path: the file in the register folder.
QString shownPath(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    QString relative = stored;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return Paths::registerFolder() + relative;
}

} // namespace

EditWindow::EditWindow(const QString &document, QWidget *parent) : DocumentForm(parent), document_(document)
{
    setWindowTitle(QStringLiteral("信息修改"));
    setFixedSize(615, 581);
    createControls();
    connectCommonControls();
    connect(按钮_修改, &QPushButton::clicked, this, &EditWindow::unlock);
    connect(按钮_保存, &QPushButton::clicked, this, &EditWindow::save);
    Accessibility::nameControls(this);
    if (!openConnectionAtCreation())
        return;
    load();
    按钮_修改->setEnabled(false);
    按钮_保存->setEnabled(true);
}

EditWindow::~EditWindow() = default;

void EditWindow::createControls()
{
    分组框1 = WindowParts::placed(new QGroupBox(this), "分组框1", 1, 0, 608, 136);
    编辑框_登记号 = edit(分组框1, "编辑框_登记号", "登记号", 80, 24, 104, 24);
    编辑框_登记号->setReadOnly(true);
    编辑框_来文时间 = edit(分组框1, "编辑框_来文时间", "来文时间", 261, 23, 110, 24);
    日期框_来文时间 = dateField(编辑框_来文时间, "日期框_来文时间", 129);
    编辑框_发文时间 = edit(分组框1, "编辑框_发文时间", "发文时间", 472, 24, 110, 24);
    日期框_发文时间 = dateField(编辑框_发文时间, "日期框_发文时间", 129);
    编辑框_来文单位 = edit(分组框1, "编辑框_来文单位", "来文单位", 80, 51, 295, 24);
    组合框_来文单位 = WindowParts::placed(new RefillComboBox(分组框1), "组合框_来文单位", 80, 51, 311, 24);
    编辑框_来文字号 = edit(分组框1, "编辑框_来文字号", "来文字号", 471, 51, 129, 24);
    组合框_来源途径 = combo(分组框1, "组合框_来源途径", "来源途径", sourceItems(), 79, 78, 129, 20);
    编辑框_来文份数 = number(分组框1, "编辑框_来文份数", "来文份数", 303, 78, 88, 24);
    编辑框_来文页数 = number(分组框1, "编辑框_来文页数", "来文页数", 472, 78, 128, 24);
    组合框_秘级 = combo(分组框1, "组合框_秘级", "秘级", secrecyItems(), 80, 106, 127, 20);
    组合框_缓急程度 = combo(分组框1, "组合框_缓急程度", "缓急程度", urgencyItems(), 304, 106, 88, 20);
    编辑框_登记人 = edit(分组框1, "编辑框_登记人", "登记人", 472, 104, 128, 24);

    分组框2 = WindowParts::placed(new QGroupBox(this), "分组框2", 0, 136, 608, 192);
    编辑框_来文标题 = text(分组框2, "编辑框_来文标题", "来文标题", 72, 16, 528, 40);
    编辑框_来文摘要 = text(分组框2, "编辑框_来文摘要", "来文摘要", 72, 60, 528, 52);
    编辑框_附件说明 = text(分组框2, "编辑框_附件说明", "附件说明", 72, 115, 528, 44);
    编辑框_文件路径 = edit(分组框2, "编辑框_文件路径", "文件路径", 72, 161, 408, 25);
    编辑框_文件路径->setReadOnly(true);
    按钮_选择文件 = button(分组框2, "按钮_选择文件", "选择文件", 484, 161, 56, 24);
    按钮_上传文件 = button(分组框2, "按钮_上传文件", "上传文件", 543, 161, 56, 24);

    分组框3 = WindowParts::placed(new QGroupBox(QStringLiteral("拟办意见"), this), "分组框3", 0, 329, 608, 96);
    编辑框_拟办意见 = text(分组框3, "编辑框_拟办意见", nullptr, 8, 24, 592, 64);

    分组框4 = WindowParts::placed(new QGroupBox(QStringLiteral("存档信息"), this), "分组框4", 0, 426, 608, 80);
    编辑框_存档时间 = edit(分组框4, "编辑框_存档时间", "存档时间", 64, 20, 96, 24);
    日期框_存档时间 = dateField(编辑框_存档时间, "日期框_存档时间", 112);
    编辑框_存档编号 = edit(分组框4, "编辑框_存档编号", "存档编号", 280, 21, 100, 24);
    编辑框_存档人 = edit(分组框4, "编辑框_存档人", "存档人", 503, 22, 96, 24);
    编辑框_存档位置 = edit(分组框4, "编辑框_存档位置", "存档位置", 64, 48, 536, 24);

    按钮_修改 = button(this, "按钮_修改", "修改", 236, 517, 64, 28);
    按钮_保存 = button(this, "按钮_保存", "保存", 328, 517, 64, 28);
}

QList<QWidget *> EditWindow::entryControls() const
{
    return commonEntryControls() + QList<QWidget *>{编辑框_拟办意见, 编辑框_存档时间, 日期框_存档时间,
                                                    编辑框_存档编号, 编辑框_存档人, 编辑框_存档位置};
}

void EditWindow::load()
{
    编辑框_登记号->setText(document_);
    if (Documents::find(记录集1, document_)) {
        readCommonFields(记录集1);
        编辑框_文件路径->setText(shownPath(记录集1.text("存放路径")));
        编辑框_拟办意见->setPlainText(记录集1.text("拟办意见"));
        编辑框_存档时间->setText(DateText::toDisplayText(记录集1.date("存档时间")));
        编辑框_存档编号->setText(记录集1.text("存档编号"));
        编辑框_存档人->setText(记录集1.text("存档人"));
        编辑框_存档位置->setText(记录集1.text("存档位置"));
    }
    记录集1.close();
}

void EditWindow::unlock()
{
    if (!WindowParts::reconnect(数据库连接1, 记录集1)) {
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
    if (!numbersAccepted())
        return;
    ensureConnected();
    const QString storedPath = attachments_.pathToStore(document_, 数据库连接1);
    QString previous;
    const WriteResult written = Documents::update(数据库连接1, document_, [&](Recordset &row) {
        writeCommonFields(row);
        previous = row.text("存放路径");
        // Without an upload in this window the stored attachment stays.
        if (!storedPath.isEmpty())
            row.setText("存放路径", storedPath);
        row.setText("拟办意见", 编辑框_拟办意见->toPlainText());
        // An emptied archive date keeps the date stored before.
        if (!编辑框_存档时间->text().isEmpty())
            row.setDate("存档时间", DateText::fromText(编辑框_存档时间->text()), true);
        row.setText("存档编号", 编辑框_存档编号->text());
        row.setText("存档人", 编辑框_存档人->text());
        row.setText("存档位置", 编辑框_存档位置->text());
    });
    if (written && !storedPath.isEmpty())
        attachments_.place(storedPath, 数据库连接1, document_, previous);
    // A document deleted meanwhile, or a write the database refused, is said so.
    if (!written) {
        services().inform(saveFailedText());
        return;
    }

    setLocked(entryControls(), true);
    按钮_保存->setEnabled(false);
    按钮_修改->setEnabled(true);

    closeConnection();
    MainList::refresh();
}
