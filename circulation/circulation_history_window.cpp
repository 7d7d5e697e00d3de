/*
 * Shows one document's hand-overs in a dialog that offers no editing, with a second dialog for its
 * log. The constructor builds all controls before it connects, so a failed connection still leaves
 * a complete window, only unfilled. Once connected, the header boxes, the list and the count are
 * filled in that order, and the log later reads through the same connection.
 */
#include "circulation/circulation_history_window.h"

#include "circulation/document_header.h"
#include "lists/fill_grid.h"
#include "platform/accessibility.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "records/audit_log.h"
#include "tables/hand_overs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CirculationHistoryWindow::CirculationHistoryWindow(const QString &document, QWidget *parent)
    : QDialog(parent), document_(document)
{
    setWindowTitle(QStringLiteral("文件传阅记录"));
    setFixedSize(594, 446);

    // The struct is only a local set of pointers; the boxes themselves live in the window, and the
    // members keep them reachable after the constructor.
    DocumentHeader header = DocumentHeader::create(this, "分组框1", QRect(8, 8, 574, 80), QSize(496, 24));
    headerBox = header.group;
    编辑框_来文字号 = header.reference;
    编辑框_来文单位 = header.unit;
    编辑框_来文标题 = header.title;

    handOverListBox = new QGroupBox(QStringLiteral("传阅信息明细"), this);
    handOverListBox->setObjectName(QStringLiteral("分组框3"));
    handOverListBox->setGeometry(7, 94, 576, 322);
    handOverGrid = new Grid(handOverListBox);
    handOverGrid->setObjectName(QStringLiteral("高级表格1"));
    handOverGrid->setGeometry(8, 22, 560, 260);
    标签_统计显示 = new QLabel(handOverListBox);
    标签_统计显示->setObjectName(QStringLiteral("标签_统计显示"));
    标签_统计显示->setGeometry(13, 290, 552, 24);
    handOverGrid->setAccessibleName(QStringLiteral("传阅信息明细"));
    按钮_操作日志 = new QPushButton(QStringLiteral("本文件操作日志"), this);
    按钮_操作日志->setObjectName(QStringLiteral("按钮_操作日志"));
    按钮_操作日志->setGeometry(462, 419, 120, 24);
    connect(按钮_操作日志, &QPushButton::clicked, this, &CirculationHistoryWindow::showDocumentLog);
    Accessibility::nameControls(this);

    if (!WindowParts::connectWindow(this, 数据库连接1))
        return;
    header.load(数据库连接1, document);
    FillGrid(handOverGrid, 数据库连接1, HandOvers::listQuery(document), false);
    // Counted from the filled grid, so it must follow FillGrid and always agrees with the list:
    // three rows read 当前文件共传阅过3人次.
    const int count = handOverGrid->grid()->rowCount();
    标签_统计显示->setText(QStringLiteral("当前文件共传阅过") + QString::number(count) + QStringLiteral("人次"));
}

CirculationHistoryWindow::~CirculationHistoryWindow() = default;

void CirculationHistoryWindow::showDocumentLog()
{
    QDialog log(this);
    log.setWindowTitle(QStringLiteral("操作日志：") + document_);
    log.resize(760, 360);
    auto *grid = new Grid(&log);
    grid->setObjectName(QStringLiteral("高级表格2"));
    grid->setAccessibleName(QStringLiteral("本文件操作日志"));
    grid->setGeometry(8, 8, 744, 344);
    // Without a connection the log still opens, with an empty grid.
    if (数据库连接1.isConnected())
        FillGrid(grid, 数据库连接1, AuditLog::documentStatement(document_), false);
    services().showModal(&log);
}

// The window lives on the stack, so it and its connection last only as long as this call.
void CirculationHistoryWindow::showFor(const QString &document, QWidget *parent)
{
    CirculationHistoryWindow window(document, parent);
    services().showModal(&window);
}
