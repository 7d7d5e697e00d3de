/*
 * Shows a dialog that takes a source file and replaces the program's data with that file's, with
 * two progress bars. The constructor builds the controls, connects to the program's database and
 * then fetches the table list. runRestore asks for consent, hands source and connection to
 * Restore::run, and either explains the refusal or closes the window. During the copy Restore::run
 * calls back into showProgress, which measures the table index against that list.
 */
#include "admin/restore_window.h"

#include "platform/accessibility.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/window_parts.h"
#include "records/copy/restore.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using WindowParts::placed;

namespace {

const QString kQuestion =
    QStringLiteral("此操作会替换掉程序中的数据，为防万一，建议先备份程序数据。现确定要执行此操作么？");
const QString kDone = QStringLiteral("数据导入完成！");

// What the user is told when the restore does not happen; nothing has changed then.
QString refusalText(const Restore::Outcome &o)
{
    switch (o.status) {
    case Restore::Status::Done:
        return kDone;
    case Restore::Status::SourceMissing:
        return QStringLiteral("源数据库文件不存在，请重新选择！未导入任何数据。");
    case Restore::Status::SourceIsTarget:
        return QStringLiteral("不能从程序自身正在使用的数据库导入，请选择备份的数据库文件！未导入任何数据。");
    case Restore::Status::SourceUnreadable:
        return QStringLiteral("源数据库无法打开：它不是本软件的数据库，或其数据库密码与本软件不同。未导入任何数据。");
    case Restore::Status::SourceDamaged:
        return QStringLiteral("源数据库文件已损坏或不完整，无法读取全部数据。未导入任何数据。");
    case Restore::Status::SourceEncoded:
        return QStringLiteral("源数据库是经Access编码（加密）的MDB文件，本软件无法读取其内容。请先在Access中对其解码后再导入。未导入任何数据。");
    case Restore::Status::ColumnUnknown:
        // The two-argument arg() fills both places in one pass, so a percent sign followed by a
        // digit in the table name is not taken for a place to fill.
        return QStringLiteral("源数据库数据表【%1】的列【%2】类型无法识别，数据库结构与本软件不一致。未导入任何数据。").arg(o.table, o.column);
    case Restore::Status::TextInvalid:
        return QStringLiteral("源数据库数据表【%1】中有无法识别的文字（不符合其编码），无法读取全部数据。未导入任何数据。").arg(o.table);
    case Restore::Status::TableMissing:
        return QStringLiteral("源数据库中缺少数据表【%1】，数据库结构与本软件不一致。未导入任何数据。").arg(o.table);
    case Restore::Status::TargetUnavailable:
        return QStringLiteral("程序数据库正被占用或无法打开，未导入任何数据，原有数据保持不变。");
    case Restore::Status::CopyFailed:
        return QStringLiteral("数据表【%1】导入失败，已撤销本次导入，原有数据保持不变。").arg(o.table);
    }
    // Reached only by a value that matches no case. As the switch has no default label, the
    // compiler can warn when a new status is added without a text.
    return {};
}

} // namespace

RestoreWindow::RestoreWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("数据导入"));
    setFixedSize(867, 210);
    createControls();
    // When this returns false the controls exist but RestoreTableList stays empty, which is why
    // showProgress never divides by the bare list size.
    if (!WindowParts::connectWindow(this, 数据库连接1))
        return;
    RestoreTableList = Restore::tableQueries();
}

RestoreWindow::~RestoreWindow()
{
    数据库连接1.close();
}

void RestoreWindow::createControls()
{
    编辑框_源数据库 = placed(new QLineEdit(this), "编辑框_源数据库", 80, 5, 712, 32);
    auto *caption = placed(new QLabel(QStringLiteral("源数据库："), this), "标签1", 8, 5, 70, 32);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Accessibility::setCaption(caption, 编辑框_源数据库);
    按钮_选择 = placed(new QPushButton(QStringLiteral("选择"), this), "按钮_选择", 797, 5, 56, 32);
    tableBar = placed(new QProgressBar(this), "进度条1", 8, 45, 848, 16);
    rowBar = placed(new QProgressBar(this), "进度条2", 8, 72, 848, 16);
    tableBar->setAccessibleName(QStringLiteral("数据表进度"));
    rowBar->setAccessibleName(QStringLiteral("数据行进度"));
    hint = placed(new QLabel(QStringLiteral("提示：只能导入MDB数据库，且数据库结构应与本软件数据库一致。"
                                             "一般要导入本软件此前所备份的MDB数据库。"),
                              this),
                   "标签2", 24, 92, 824, 32);
    hint->setWordWrap(true);
    按钮_执行导入 = placed(new QPushButton(QStringLiteral("执行导入"), this), "按钮_执行导入", 392, 128, 88, 40);
    // Push buttons in a QDialog are auto-default, so Enter in the path field would press one. With
    // that off, Enter neither opens the file chooser nor starts a restore.
    for (QPushButton *b : {按钮_选择, 按钮_执行导入})
        b->setAutoDefault(false);
    connect(按钮_选择, &QPushButton::clicked, this, &RestoreWindow::chooseSource);
    connect(按钮_执行导入, &QPushButton::clicked, this, &RestoreWindow::runRestore);
    Accessibility::nameControls(this);
}

void RestoreWindow::chooseSource()
{
    const QString path = services().chooseOpenFile(QStringLiteral("选择源数据库"), QStringLiteral("MDB数据库 (*.mdb)"));
    // A cancelled chooser gives an empty path; the one already entered is then kept.
    if (!path.isEmpty())
        编辑框_源数据库->setText(path);
}

void RestoreWindow::showProgress(int table, qint64 done, qint64 total)
{
    const int tables = RestoreTableList.size();
    // The table index counts from 0. With 5 tables, index 2 puts the upper bar at 100 * 2 / 5 = 40
    // while its rows are copied, and at 60 once done equals total.
    tableBar->setValue(100 * table / qMax(1, tables));
    // An empty table reports a total of 0, and a QProgressBar whose minimum and maximum are both 0
    // turns into a busy indicator. The maximum is therefore at least 1; the row bar stays at 0 for
    // such a table and the upper bar still moves on.
    rowBar->setMaximum(int(qMax<qint64>(total, 1)));
    rowBar->setValue(int(done));
    if (done == total)
        tableBar->setValue(100 * (table + 1) / qMax(1, tables));
    // The copy runs on this thread: the bars are painted now, not when it ends.
    tableBar->repaint();
    rowBar->repaint();
}

void RestoreWindow::runRestore()
{
    if (!services().ask(kQuestion))
        return;
    tableBar->setValue(0);
    rowBar->setValue(0);
    // The path can be typed as well as chosen, so blanks around it are dropped. Whether it names a
    // usable source is decided by Restore::run, whose status comes back as a refusal text.
    const QString source = 编辑框_源数据库->text().trimmed();
    const auto progress = [this](int table, qint64 done, qint64 total) { showProgress(table, done, total); };
    // The restore goes into the register the window is connected to.
    const Restore::Outcome outcome = Restore::run(source, 数据库连接1, Settings::databasePassword(), progress);
    // Every status but Done leaves the window open with the path still in its field, so the user
    // can correct it or choose another file and try again.
    if (outcome.status != Restore::Status::Done) {
        services().inform(refusalText(outcome));
        return;
    }
    services().inform(kDone);
    accept();
}
