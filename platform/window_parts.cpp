#include "platform/window_parts.h"

#include "platform/accessibility.h"
#include "platform/services.h"
#include "records/connection.h"
#include "records/record_store.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>

#include <atomic>
#include <functional>
#include <limits>

namespace WindowParts {

const QString &connectionFailedText()
{
    static const QString text = QStringLiteral("数据库连接失败！请检查数据库sw.mdb文件是否被误删。");
    return text;
}

const QString &damagedFileText()
{
    static const QString text = QStringLiteral(
        "数据库文件sw.mdb已损坏，程序不再向其中写入任何内容。请关闭程序，从备份中恢复数据库文件后再使用。");
    return text;
}

namespace {

// Runs `what` on the program's main thread once the work in hand there is done,
// whichever thread's statement found the reason to.
void onMainThreadLater(std::function<void()> what)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(what), Qt::QueuedConnection);
}

} // namespace

void watchForDamage()
{
    // Told after the statement that found the damage has finished, never in the middle
    // of a list being read.
    Connection::setDamageListener([] { onMainThreadLater([] { services().inform(damagedFileText()); }); });
}

void watchForLostConnection()
{
    // Several connections (the list, a window) may find the same loss: one message.
    static std::atomic<bool> pending{false};
    Connection::setConnectionLostListener([] {
        if (pending.exchange(true))
            return;
        onMainThreadLater([] {
            pending = false;
            services().inform(connectionFailedText());
        });
    });
}

QString connectionFailedText(const Connection &connection)
{
    const QString reason = connection.failureReason();
    return reason.isEmpty() ? connectionFailedText() : connectionFailedText() + QLatin1Char('\n') + reason;
}

void takeWholeText(QLineEdit *edit)
{
    if (edit)
        edit->setMaxLength(std::numeric_limits<int>::max());
}

bool connectWindow(QDialog *window, Connection &connection)
{
    if (!RecordStore::connect(connection)) {
        services().inform(connectionFailedText(connection));
        markClosedAtCreation(window);
        return false;
    }
    return true;
}

void reconnectIfClosed(Connection &connection)
{
    if (!connection.isConnected())
        RecordStore::connect(connection);
}

bool reconnect(Connection &connection)
{
    connection.close();
    return RecordStore::connect(connection);
}

QLabel *captionAt(QWidget *parent, const char *name, const QString &text, const QRect &place, QWidget *control)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (control)
        Accessibility::setCaption(label, control);
    return label;
}

QLabel *caption(QWidget *parent, const char *name, const QString &text, QWidget *control)
{
    return captionAt(parent, name, text, QRect(control->x() - 58, control->y(), 54, 24), control);
}

} // namespace WindowParts
