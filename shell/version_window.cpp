#include "shell/version_window.h"

#include "platform/accessibility.h"
#include "shell/pictures.h"

#include <QLabel>
#include <QTextEdit>

namespace {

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

    图片框1 = new QLabel(this);
    图片框1->setObjectName(QStringLiteral("图片框1"));
    图片框1->setGeometry(0, 3, 88, 104);
    图片框1->setPixmap(Pictures::versionPicture());

    编辑框1 = readOnlyText(this, "编辑框1",
                          QStringLiteral("Velmora V2.2\n收文登记管理系统：来文的登记、拟办、传阅、存档与查询。"),
                          QRect(90, 0, 190, 104));
    编辑框2 = readOnlyText(this, "编辑框2",
                          QStringLiteral("本软件由 Velmora 开发组设计、编写并维护。使用中如有问题或建议，请与本单位系统管理员联系。"),
                          QRect(8, 112, 272, 64));

    图片框1->setAccessibleName(QStringLiteral("程序图标"));
    编辑框1->setAccessibleName(QStringLiteral("版本信息"));
    编辑框2->setAccessibleName(QStringLiteral("作者信息"));
    Accessibility::nameControls(this);
}
