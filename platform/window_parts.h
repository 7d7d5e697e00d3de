#pragma once
// Pieces every window of the register is built from.
#include <QLineEdit>
#include <QString>

#include <type_traits>

class Connection;
class QDialog;
class QLabel;
class QRect;
class QWidget;

namespace WindowParts {

// What a window shows when it cannot reach the database as it opens.
const QString &connectionFailedText();

// What the user is told, once, when the database file turns out to be damaged.
const QString &damagedFileText();
// From now on, the first time any connection of the program finds the database file
// damaged, the user is told so (once, as soon as the current command has finished).
void watchForDamage();
// From now on, each time a connection to the register's server finds the server gone,
// the user is told connectionFailedText() once, as soon as the current command has
// finished (the next command tries the server again).
void watchForLostConnection();

// connectionFailedText(), followed by what the user can act on when the connection
// says why it failed (a server's reason; the password never appears in it).
QString connectionFailedText(const Connection &connection);

// Connects a window's connection as the window opens. When the database cannot be
// reached, shows the message and marks the window closed, so it is never shown; false
// then.
bool connectWindow(QDialog *window, Connection &connection);

// Before an edit or a save: a connection that is no longer open is opened again (the
// result is not tested; what is stored shows in the refresh that follows).
void reconnectIfClosed(Connection &connection);

// A one-line box takes the whole text its column can hold: the text columns have no
// length limit, so the box has none either (Qt's default cuts at 32,767 characters).
void takeWholeText(QLineEdit *edit);

// A control with its object name and place.
template <typename W>
W *placed(W *w, const char *name, int x, int y, int width, int height)
{
    w->setObjectName(QString::fromUtf8(name));
    w->setGeometry(x, y, width, height);
    if constexpr (std::is_base_of_v<QLineEdit, W>)
        takeWholeText(w);
    return w;
}

// Closes a window's connection and opens it again (the refresh after another window
// changed data); false when the database cannot be reached.
bool reconnect(Connection &connection);

// The caption label to the left of a control (54 px wide, 4 px before it), linked to
// it for screen readers.
QLabel *caption(QWidget *parent, const char *name, const QString &text, QWidget *control);
// A caption label at `place`, right-aligned; linked to `control` when one is given.
QLabel *captionAt(QWidget *parent, const char *name, const QString &text, const QRect &place,
                  QWidget *control = nullptr);

} // namespace WindowParts
