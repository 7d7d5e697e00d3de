#pragma once
// The register window ("来文登记") registers new documents one after another, and the
// common part of it and the edit window: the document's entry controls, the date and
// sender-unit fields, the attachment buttons and the window's own connection.
#include "records/connection.h"
#include "records/recordset.h"
#include "platform/window_parts.h"
#include "register/attachments.h"

#include <QDialog>
#include <QList>

class NumericEdit;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RefillComboBox;

// The entry controls both document windows share, with what they do alike.
class DocumentForm : public QDialog {
    Q_OBJECT
public:
    ~DocumentForm() override;

    QGroupBox *分组框1 = nullptr;
    QGroupBox *分组框2 = nullptr;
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

    static const QStringList &sourceItems();  // 来源途径
    static const QStringList &secrecyItems(); // 秘级
    static const QStringList &urgencyItems(); // 缓急程度

protected:
    explicit DocumentForm(QWidget *parent);

    // Control makers (placed with WindowParts::placed): each control gets its name as
    // object name; a caption is a label left of the control that names it for screen
    // readers.
    QLabel *caption(QWidget *control, const char *text);
    QLineEdit *edit(QWidget *in, const char *name, const char *captionText, int x, int y, int w, int h);
    NumericEdit *number(QWidget *in, const char *name, const char *captionText, int x, int y, int w, int h);
    QPlainTextEdit *text(QWidget *in, const char *name, const char *captionText, int x, int y, int w, int h);
    QComboBox *combo(QWidget *in, const char *name, const char *captionText, const QStringList &items, int x, int y,
                     int w, int h);
    QDateEdit *dateField(QLineEdit *edit, const char *pickerName, int pickerWidth);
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

    // Reads and writes 登记人, 来文时间, 发文时间, 来文单位, 来文字号, 来源途径, 来文份数,
    // 来文页数, 秘级, 缓急程度, 来文标题, 来文摘要, 附件说明 on the current row.
    void writeCommonFields(Recordset &rs) const;
    // False, with a message naming the box, when a number box holds no whole number
    // of the 32-bit range: it is never stored as another number.
    bool numbersAccepted() const;
    void readCommonFields(Recordset &rs);

    void setLocked(const QList<QWidget *> &controls, bool locked);
    // The entry controls of the table above, with their pickers.
    QList<QWidget *> commonEntryControls() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    Connection 数据库连接1;
    Recordset 记录集1;
    Attachments attachments_;

private:
    void chooseFile();
    void uploadFile();
    int labelCount_ = 0;
};


class RegisterWindow : public DocumentForm {
    Q_OBJECT
public:
    explicit RegisterWindow(QWidget *parent = nullptr);
    ~RegisterWindow() override;

    QPushButton *按钮_新增 = nullptr;

    // True while the next 保存 rewrites the registration just saved.
    bool correcting() const { return correcting_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void prepareNew();
    void startCorrection();
    void save();
    bool storeNew(QString &number);
    bool storeCorrection(const QString &number);
    // The fields a registration stores besides its number.
    void writeFields(Recordset &row, const QString &storedPath) const;
    // The Enter walk: the question for an empty field and the field that follows.
    struct Step {
        QWidget *field;
        QString question;
        QWidget *next;
    };
    const Step *stepFor(QObject *watched) const;
    void walkOn(const Step &step);

    QList<Step> walk_;
    bool correcting_ = false;
    QObject *keyPressedIn_ = nullptr; // where the last key went down
};
