#pragma once
// The part the register window and the edit window share: the document's entry
// controls built from the field table, the date and sender-unit fields, the attachment
// buttons and the window's own connection.
#include "platform/window_parts.h"
#include "records/connection.h"
#include "register/attachments.h"
#include "register/document_fields.h"

#include <QDialog>
#include <QList>
#include <memory>

class NumericEdit;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RefillComboBox;
struct Document;

// The entry controls both document windows share, with what they do alike.
class DocumentForm : public QDialog {
    Q_OBJECT
public:
    ~DocumentForm() override;

    QGroupBox *particularsBox = nullptr; // 分组框1: number, dates, sender, counts, registrar
    QGroupBox *contentsBox = nullptr;    // 分组框2: title, summary, attachment
    QLineEdit *编辑框_登记号 = nullptr;
    QLineEdit *编辑框_来文时间 = nullptr;
    QDateEdit *日期框_来文时间 = nullptr;
    QLineEdit *编辑框_发文时间 = nullptr;
    QDateEdit *日期框_发文时间 = nullptr;
    QLineEdit *编辑框_来文单位 = nullptr;
    RefillComboBox *组合框_来文单位 = nullptr;
    QLineEdit *编辑框_来文字号 = nullptr;
    QComboBox *组合框_来源途径 = nullptr;
    NumericEdit *编辑框_来文份数 = nullptr;
    NumericEdit *编辑框_来文页数 = nullptr;
    QComboBox *组合框_秘级 = nullptr;
    QComboBox *组合框_缓急程度 = nullptr;
    QLineEdit *编辑框_登记人 = nullptr;
    QPlainTextEdit *编辑框_来文标题 = nullptr;
    QPlainTextEdit *编辑框_来文摘要 = nullptr;
    QPlainTextEdit *编辑框_附件说明 = nullptr;
    QLineEdit *编辑框_文件路径 = nullptr;
    QPushButton *按钮_选择文件 = nullptr;
    QPushButton *按钮_上传文件 = nullptr;
    QPushButton *按钮_修改 = nullptr;
    QPushButton *按钮_保存 = nullptr;

    // The upload made for the document now in the window.
    const Attachments &attachments() const { return attachments_; }

protected:
    DocumentForm(QWidget *parent, DocumentFields::Window window);

    // Creates, inside `box`, the entry controls of the fields of `group` that this window
    // shows, each with its caption, in the order of the field table; then points the
    // members above at those of them they name.
    void createFields(int group, QWidget *box);
    // The entry control of the field stored in `column`, and the picker or drop-down
    // that goes with it; nullptr when the window has none (yet).
    template <typename W> W *entryOf(const char *column) const { return static_cast<W *>(placedOf(column).entry); }
    template <typename W> W *companionOf(const char *column) const
    {
        return static_cast<W *>(placedOf(column).companion);
    }
    QPushButton *button(QWidget *in, const char *name, const char *caption, int x, int y, int w, int h);
    // Wires the sender-unit field and the attachment buttons; call once the controls exist.
    void connectCommonControls();

    // Opens the window's connection at creation; on failure tells the user and marks the
    // window closed. False on failure.
    bool openConnectionAtCreation();
    // What a save the database refused tells the user.
    static const QString &saveFailedText();
    // Reopens a closed connection (the result is not tested, as before any save).
    void ensureConnected();
    void closeConnection();

    // Writes the fields the form stores (those of the field table this window shows,
    // but 登记号 and the file path) into `document`, and shows them from it.
    void writeFields(Document &document) const;
    void readFields(const Document &document);
    // False, with a message naming the box, when a number box holds no whole number
    // of the 32-bit range: it is never stored as another number.
    bool numbersAccepted() const;
    // Empties every field of the window, for a new registration.
    void clearFields();

    void setLocked(const QList<QWidget *> &controls, bool locked);
    // The controls of the fields the form stores, with their pickers and drop-downs.
    QList<QWidget *> entryControls() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    Connection 数据库连接1;
    Attachments attachments_;

private:
    // One field's controls in this window.
    struct Placed {
        const DocumentFields::Field *field;
        QWidget *entry;
        QWidget *companion; // the date picker or the drop-down of sender units; nullptr
    };
    Placed placedOf(const char *column) const;
    void createField(const DocumentFields::Field &field, QWidget *box);
    void nameCommonControls();
    QLabel *caption(QWidget *control, const char *text);
    void chooseFile();
    void uploadFile();

    DocumentFields::Window window_;
    QList<Placed> fields_;
    int labelCount_ = 0;
};
