/*
 * Builds the boxes that tell the clerk which document a window is about, and fills them from the
 * register. The struct holds plain pointers and the window owns the widgets through Qt's parent
 * chain, so a DocumentHeader can be dropped, or put together again from the same pointers, before
 * load() is called.
 */
#include "circulation/document_header.h"

#include "platform/accessibility.h"
#include "platform/window_parts.h"
#include "tables/documents.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

QLineEdit *readOnlyBox(QGroupBox *group, const char *name, const QRect &place)
{
    auto *box = WindowParts::placed(new QLineEdit(group), name, place.x(), place.y(), place.width(), place.height());
    box->setReadOnly(true);
    return box;
}

} // namespace

DocumentHeader DocumentHeader::create(QWidget *window, const char *groupName, const QRect &place, const QSize &titleSize)
{
    DocumentHeader h;
    h.group = new QGroupBox(window);
    h.group->setObjectName(QString::fromUtf8(groupName));
    h.group->setGeometry(place);
    h.reference = readOnlyBox(h.group, "编辑框_来文字号", QRect(64, 16, 129, 24));
    h.unit = readOnlyBox(h.group, "编辑框_来文单位", QRect(280, 16, 280, 24));
    // A width of 496 ends at 64 + 496 = 560, level with the unit box at 280 + 280.
    h.title = readOnlyBox(h.group, "编辑框_来文标题", QRect(QPoint(64, 48), titleSize));
    WindowParts::caption(h.group, "标签1", QStringLiteral("来文字号"), h.reference);
    WindowParts::caption(h.group, "标签2", QStringLiteral("来文单位"), h.unit);
    WindowParts::caption(h.group, "标签3", QStringLiteral("来文标题"), h.title);
    return h;
}

void DocumentHeader::load(Connection &connection, const QString &document)
{
    const std::optional<Document> found = Documents::find(connection, document);
    // All three boxes are set even when nothing was found, so no earlier text remains.
    reference->setText(found ? found->text(QStringLiteral("来文字号")) : QString());
    unit->setText(found ? found->text(QStringLiteral("来文单位")) : QString());
    title->setText(found ? found->text(QStringLiteral("来文标题")) : QString());
    // setText leaves the cursor at the end, which would scroll a long title to its last
    // characters.
    title->setCursorPosition(0);
}
