/*
 * Runs a fixed-size dialog in which one document's opinion is written, saved and reopened for
 * correction. The constructor builds the controls, connects and then loads the stored text, so the
 * queries run on an open connection. A successful save locks the text until 修改 unlocks it. Each
 * way of closing leads to finish(), where finished_ lets the closing work run a single time.
 */
#include "register/opinion_window.h"

#include "circulation/document_header.h"
#include "platform/accessibility.h"
#include "session/main_list.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "tables/documents.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &text, int x)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(x, 248, 64, 32);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of them.
    b->setAutoDefault(false);
    return b;
}

} // namespace

OpinionWindow::OpinionWindow(const QString &document, QWidget *parent) : QDialog(parent), document_(document)
{
    setWindowTitle(QStringLiteral("拟办意见录入及修改"));
    setFixedSize(585, 328);
    createControls();

    // A window whose connection failed changed nothing, so it refreshes nothing.
    if (!WindowParts::connectWindow(this, 数据库连接1)) {
        finished_ = true;
        // load() is left out because it would query the connection that has just failed.
        return;
    }
    load();
}

OpinionWindow::~OpinionWindow() = default;

// QDialog sends accept() and reject() through here, so finish() needs no call in either. A visible
// window closed by its frame passes closeEvent() first and then comes here by way of reject(); the
// second finish() returns at once.
void OpinionWindow::done(int result)
{
    finish();
    QDialog::done(result);
}

void OpinionWindow::closeEvent(QCloseEvent *event)
{
    finish();
    QDialog::closeEvent(event);
}

// The window's connection is closed before the main list reconnects and reloads.
void OpinionWindow::finish()
{
    if (finished_)
        return;
    // Set before the refresh, so that a call arriving while the main list reloads finds the work
    // already taken.
    finished_ = true;
    数据库连接1.close();
    MainList::refresh();
}

void OpinionWindow::createControls()
{
    const DocumentHeader header = DocumentHeader::create(this, "分组框1", QRect(2, 0, 574, 104), QSize(494, 40));
    headerBox = header.group;
    编辑框_来文字号 = header.reference;
    编辑框_来文单位 = header.unit;
    编辑框_来文标题 = header.title;

    opinionBox = new QGroupBox(this);
    opinionBox->setObjectName(QStringLiteral("分组框2"));
    opinionBox->setGeometry(3, 104, 568, 136);
    编辑框_拟办意见 = new QPlainTextEdit(opinionBox);
    编辑框_拟办意见->setObjectName(QStringLiteral("编辑框_拟办意见"));
    编辑框_拟办意见->setGeometry(64, 16, 494, 112);
    // Tab moves on to 修改 instead of putting a tab character into the opinion.
    编辑框_拟办意见->setTabChangesFocus(true);
    auto *label = new QLabel(QStringLiteral("拟办意见"), opinionBox);
    label->setObjectName(QStringLiteral("标签4"));
    label->setGeometry(6, 16, 54, 24);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Accessibility::setCaption(label, 编辑框_拟办意见);

    按钮_修改 = button(this, "按钮_修改", QStringLiteral("修改"), 200);
    按钮_保存 = button(this, "按钮_保存", QStringLiteral("保存"), 280);
    connect(按钮_修改, &QPushButton::clicked, this, &OpinionWindow::allowChange);
    connect(按钮_保存, &QPushButton::clicked, this, &OpinionWindow::save);

    setTabOrder(编辑框_拟办意见, 按钮_修改);
    setTabOrder(按钮_修改, 按钮_保存);
    编辑框_拟办意见->setFocus();
    Accessibility::nameControls(this);
}

// An opinion saved before is shown, so it can be corrected.
void OpinionWindow::load()
{
    // createControls() keeps only the separate pointers, so the header is put together again from
    // them in order to fill its fields.
    DocumentHeader{headerBox, 编辑框_来文字号, 编辑框_来文单位, 编辑框_来文标题}.load(数据库连接1, document_);
    const std::optional<Document> found = Documents::find(数据库连接1, document_);
    // A document that is not found gives an empty box.
    编辑框_拟办意见->setPlainText(found ? found->text(QStringLiteral("拟办意见")) : QString());
}

void OpinionWindow::save()
{
    const QString opinion = 编辑框_拟办意见->toPlainText();
    if (opinion.isEmpty()) {
        services().inform(QStringLiteral("请填写拟办意见后再保存！"));
        return;
    }
    WindowParts::reconnectIfClosed(数据库连接1);
    if (!Documents::signOpinion(数据库连接1, document_, opinion)) {
        services().inform(QStringLiteral("拟办意见保存失败！"));
        // The controls stay enabled, so the text is kept and can be saved again.
        return;
    }
    setEditable(false);
}

void OpinionWindow::allowChange()
{
    setEditable(true);
    编辑框_拟办意见->setFocus();
}

// 保存 and 修改 exclude each other from the first call on; until then both are enabled, as
// createControls() leaves them.
void OpinionWindow::setEditable(bool editable)
{
    编辑框_拟办意见->setEnabled(editable);
    按钮_保存->setEnabled(editable);
    按钮_修改->setEnabled(!editable);
}
