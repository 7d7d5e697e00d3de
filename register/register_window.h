#pragma once
// The register window ("来文登记") registers new documents one after another.
#include "register/document_form.h"

#include <QList>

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
    // The fields a registration stores besides its number and its attachment.
    Document registration() const;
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
