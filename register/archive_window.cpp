/*
 * Builds a fixed-size dialog, fills it for one document and hands the entered archive data to the
 * documents table. The constructor creates the controls, connects and loads in that order, since
 * load() writes into the controls and reads through the connection. After a successful save the
 * connection is closed, the main list refreshed and the dialog accepted. A refused or failed save
 * leaves the window open with what was entered, so the user can try again.
 */
#include "register/archive_window.h"

#include "circulation/document_header.h"
#include "platform/accessibility.h"
#include "platform/date_field.h"
#include "session/main_list.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "records/text/date_text.h"
#include "tables/documents.h"
#include "session/session.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using WindowParts::caption;
using WindowParts::placed;


ArchiveWindow::ArchiveWindow(const QString &document, QWidget *parent) : QDialog(parent), document_(document)
{
    setWindowTitle(QStringLiteral("存档登记"));
    setFixedSize(599, 272);
    createControls();

    // Returning here leaves the controls built but unfilled, because load() needs the connection.
    if (!WindowParts::connectWindow(this, 数据库连接1))
        return;
    load();
}

ArchiveWindow::~ArchiveWindow() = default;

void ArchiveWindow::createControls()
{
    const DocumentHeader header = DocumentHeader::create(this, "分组框1", QRect(8, 8, 574, 80), QSize(496, 24));
    headerBox = header.group;
    编辑框_来文字号 = header.reference;
    编辑框_来文单位 = header.unit;
    编辑框_来文标题 = header.title;

    archiveBox = placed(new QGroupBox(QStringLiteral("存档信息"), this), "分组框4", 8, 95, 576, 89);
    // The picker is created first, so the text field, a later sibling at the same position, lies
    // over it: 96 of its 112 pixels are covered and 16 stay free at the right.
    日期框_存档时间 = placed(new QDateEdit(archiveBox), "日期框_存档时间", 64, 20, 112, 24);
    编辑框_存档时间 = placed(new QLineEdit(archiveBox), "编辑框_存档时间", 64, 20, 96, 24);
    // The box is narrow for a two-digit month and day: no inner margins.
    编辑框_存档时间->setTextMargins(0, 0, 0, 0);
    编辑框_存档时间->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px; }"));
    DateField::pair(编辑框_存档时间, 日期框_存档时间, false);
    编辑框_存档编号 = placed(new QLineEdit(archiveBox), "编辑框_存档编号", 280, 21, 100, 24);
    编辑框_存档人 = placed(new QLineEdit(archiveBox), "编辑框_存档人", 464, 22, 96, 24);
    编辑框_存档位置 = placed(new QLineEdit(archiveBox), "编辑框_存档位置", 64, 54, 496, 24);
    caption(archiveBox, "标签4", QStringLiteral("存档时间"), 编辑框_存档时间);
    caption(archiveBox, "标签5", QStringLiteral("存档编号"), 编辑框_存档编号);
    caption(archiveBox, "标签6", QStringLiteral("存档人"), 编辑框_存档人);
    caption(archiveBox, "标签7", QStringLiteral("存档位置"), 编辑框_存档位置);

    按钮_保存 = placed(new QPushButton(QStringLiteral("保存"), this), "按钮_保存", 260, 200, 60, 28);
    // Buttons in a QDialog are auto-default, so Enter in a text field could otherwise press this
    // one and save too early.
    按钮_保存->setAutoDefault(false);
    connect(按钮_保存, &QPushButton::clicked, this, &ArchiveWindow::save);

    setTabOrder(编辑框_存档时间, 日期框_存档时间);
    setTabOrder(日期框_存档时间, 编辑框_存档编号);
    setTabOrder(编辑框_存档编号, 编辑框_存档人);
    setTabOrder(编辑框_存档人, 编辑框_存档位置);
    setTabOrder(编辑框_存档位置, 按钮_保存);
    Accessibility::nameControls(this);
}

// Today (the day only) and the signed-in user are proposed; number and place start
// empty.
void ArchiveWindow::load()
{
    // createControls() kept only the pointers, so the header is put together again from them;
    // their order must match the one DocumentHeader expects.
    DocumentHeader{headerBox, 编辑框_来文字号, 编辑框_来文单位, 编辑框_来文标题}.load(数据库连接1, document_);
    const QDate today = services().now().date();
    编辑框_存档时间->setText(DateText::toText(DateText::wallClock(today)));
    // setText() leaves the cursor at the end, which would scroll a long text in this narrow box;
    // position 0 shows its start.
    编辑框_存档时间->setCursorPosition(0);
    {
        // A changed date makes the picker emit dateChanged; blocking it keeps connected slots from
        // reacting while the window fills itself.
        QSignalBlocker quiet(日期框_存档时间);
        日期框_存档时间->setDate(today);
    }
    编辑框_存档人->setText(session().UserName);
    // The number is the one field save() insists on, and it starts empty.
    编辑框_存档编号->setFocus();
}

void ArchiveWindow::save()
{
    if (编辑框_存档编号->text().isEmpty()) {
        services().inform(QStringLiteral("存档编号必须填写！"));
        return;
    }
    // The window can stand open for a while before the button is pressed, so the connection is
    // checked again before writing.
    WindowParts::reconnectIfClosed(数据库连接1);
    const Documents::ArchiveEntry entry{DateText::fromText(编辑框_存档时间->text()), 编辑框_存档编号->text(),
                                        编辑框_存档人->text(), 编辑框_存档位置->text()};
    if (!Documents::archive(数据库连接1, document_, entry)) {
        services().inform(QStringLiteral("存档信息保存失败！"));
        return;
    }
    数据库连接1.close();
    MainList::refresh();
    accept();
}
