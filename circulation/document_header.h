#pragma once
// The header that the opinion, archive, circulation and circulation history windows
// begin with: a group box with the selected document's number, sender and title in
// three read-only boxes, so the clerk sees which document the window works on.
#include <QRect>

class QGroupBox;
class QLabel;
class QLineEdit;
class Connection;
class QWidget;

struct DocumentHeader {
    QGroupBox *group = nullptr;
    QLineEdit *reference = nullptr; // 编辑框_来文字号
    QLineEdit *unit = nullptr;      // 编辑框_来文单位
    QLineEdit *title = nullptr;     // 编辑框_来文标题

    // Builds the group box `groupName` at `place` in `window`, its three captioned
    // boxes on two lines; the title box is `titleSize` (its width and height differ
    // from window to window).
    static DocumentHeader create(QWidget *window, const char *groupName, const QRect &place, const QSize &titleSize);

    // Shows the document's 来文字号, 来文单位 and 来文标题; empty boxes when the
    // register holds no such document. Read through the window's connection.
    void load(Connection &connection, const QString &document);
};
