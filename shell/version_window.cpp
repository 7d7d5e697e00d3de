/*
 * Builds the fixed-size version window in its constructor: a picture at the top left, a text box
 * beside it and a second text box below. The boxes come from one helper that makes them read-only.
 * Their texts are literals and the picture is drawn by Pictures, so opening the window reads no
 * settings and no records.
 */
#include "shell/version_window.h"

#include "platform/accessibility.h"
#include "shell/pictures.h"

#include <QLabel>
#include <QTextEdit>

namespace {

// The parent owns the box, so callers keep a plain pointer and never delete it.
QTextEdit *readOnlyText(QWidget *parent, const char *name, const QString &text, const QRect &place)
{
    auto *box = new QTextEdit(parent);
    box->setPlainText(text);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(place);
    box->setReadOnly(true);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return box;
}

} // namespace

VersionWindow::VersionWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("版本及作者信息"));
    setFixedSize(290, 207);

    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("图片框1"));
    picture->setGeometry(0, 3, 88, 104);
    picture->setPixmap(Pictures::versionPicture());

    aboutText = readOnlyText(this, "编辑框1",
                          QStringLiteral("Velmora V2.2\n收文登记管理系统：来文的登记、拟办、传阅、存档与查询。"),
                          QRect(90, 0, 190, 104));
    authorText = readOnlyText(this, "编辑框2",
                          QStringLiteral("本软件由 Velmora 开发组设计、编写并维护。使用中如有问题或建议，请与本单位系统管理员联系。"),
                          QRect(8, 112, 272, 64));

    // The picture and the boxes have no caption of their own; these names are set before
    // nameControls goes over the window.
    picture->setAccessibleName(QStringLiteral("程序图标"));
    aboutText->setAccessibleName(QStringLiteral("版本信息"));
    authorText->setAccessibleName(QStringLiteral("作者信息"));
    Accessibility::nameControls(this);
}
