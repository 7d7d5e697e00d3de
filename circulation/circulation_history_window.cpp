#include "circulation/circulation_history_window.h"

#include "circulation/document_header.h"
#include "lists/fill_grid.h"
#include "platform/accessibility.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "records/record_store.h"
#include "session/session.h"
#include "tables/hand_overs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

CirculationHistoryWindow::CirculationHistoryWindow(const QString &document, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("文件传阅记录"));
    setFixedSize(594, 446);

    DocumentHeader header = DocumentHeader::create(this, "分组框1", QRect(8, 8, 574, 80), QSize(496, 24));
    分组框1 = header.group;
    编辑框_来文字号 = header.reference;
    编辑框_来文单位 = header.unit;
    编辑框_来文标题 = header.title;

    分组框3 = new QGroupBox(QStringLiteral("传阅信息明细"), this);
    分组框3->setObjectName(QStringLiteral("分组框3"));
    分组框3->setGeometry(7, 94, 576, 322);
    高级表格1 = new Grid(分组框3);
    高级表格1->setObjectName(QStringLiteral("高级表格1"));
    高级表格1->setGeometry(8, 22, 560, 260);
    标签_统计显示 = new QLabel(分组框3);
    标签_统计显示->setObjectName(QStringLiteral("标签_统计显示"));
    标签_统计显示->setGeometry(13, 290, 552, 24);
    高级表格1->setAccessibleName(QStringLiteral("传阅信息明细"));
    Accessibility::nameControls(this);

    if (!WindowParts::connectWindow(this, 数据库连接1, 记录集1))
        return;
    header.load(记录集1, document);
    HandOvers::openList(记录集1, document);
    const int count = 记录集1.recordCount();
    FillGrid(高级表格1, 记录集1, false);
    标签_统计显示->setText(QStringLiteral("当前文件共传阅过") + QString::number(count) + QStringLiteral("人次"));
}

CirculationHistoryWindow::~CirculationHistoryWindow() = default;

void CirculationHistoryWindow::showForCurrentDocument(QWidget *parent)
{
    CirculationHistoryWindow window(session().CurrentDocument, parent);
    services().showModal(&window);
}
