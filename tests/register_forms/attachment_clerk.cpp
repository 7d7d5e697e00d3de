// A second clerk in a process of its own, for the attachment tests: registers one
// document with an attachment in the register window of the program folder given.
//
//   attachment_clerk PROGRAM_FOLDER SCAN REFERENCE TITLE
//
// Prints the 登记号 the document was stored under, then every message shown.
#include "form_support.h"

#include "platform/paths.h"
#include "platform/register_location.h"
#include "register/register_window.h"
#include "session/session.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QPushButton>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    Paths::setProgramFolder(args[1]);
    RegisterLocation::use();
    FakeServices services;
    services.clock = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    resetSession();
    session().UserName = QStringLiteral("乙");
    RegisterWindow w;
    typeInto(w.编辑框_来文单位, QStringLiteral("省财政厅"));
    typeInto(w.编辑框_来文字号, args[3]);
    typeInto(w.编辑框_来文标题, args[4]);
    typeInto(w.编辑框_文件路径, args[2]);
    w.按钮_上传文件->click();
    w.按钮_保存->click();
    std::printf("%s\n", qPrintable(w.编辑框_登记号->text()));
    for (const QString &text : services.texts())
        std::printf("%s\n", qPrintable(text));
    return 0;
}
