#include "circulation/document_header.h"

#include "platform/accessibility.h"
#include "platform/window_parts.h"
#include "records/recordset.h"
#include "records/sql_text.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

QLineEdit *readOnlyBox(QGroupBox *group, const char *name, const QRect &place)
{
    auto *box = new QLineEdit(group);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(place);
    box->setReadOnly(true);
    WindowParts::takeWholeText(box);
    return box;
}

void caption(QGroupBox *group, const char *name, const QString &text, QWidget *control)
{
    auto *label = new QLabel(text, group);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(control->x() - 58, control->y(), 54, 24);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Accessibility::setCaption(label, control);
}

} // namespace

QString documentQuery(const QString &document)
{
    return QStringLiteral("select * from 收文登记表 where 登记号=") + SqlText::quoted(document);
}

DocumentHeader DocumentHeader::create(QWidget *window, const char *groupName, const QRect &place, const QSize &titleSize)
{
    DocumentHeader h;
    h.group = new QGroupBox(window);
    h.group->setObjectName(QString::fromUtf8(groupName));
    h.group->setGeometry(place);
    h.reference = readOnlyBox(h.group, "编辑框_来文字号", QRect(64, 16, 129, 24));
    h.unit = readOnlyBox(h.group, "编辑框_来文单位", QRect(280, 16, 280, 24));
    h.title = readOnlyBox(h.group, "编辑框_来文标题", QRect(QPoint(64, 48), titleSize));
    caption(h.group, "标签1", QStringLiteral("来文字号"), h.reference);
    caption(h.group, "标签2", QStringLiteral("来文单位"), h.unit);
    caption(h.group, "标签3", QStringLiteral("来文标题"), h.title);
    return h;
}

void DocumentHeader::load(Recordset &records, const QString &document)
{
    records.open(documentQuery(document));
    const bool found = records.recordCount() > 0;
    reference->setText(found ? records.text("来文字号") : QString());
    unit->setText(found ? records.text("来文单位") : QString());
    title->setText(found ? records.text("来文标题") : QString());
    title->setCursorPosition(0);
    records.close();
}
