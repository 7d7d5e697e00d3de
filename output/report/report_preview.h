#pragma once
// The print preview: one page at a time, painted when it is shown, so a list of
// thousands of pages opens at once; the page count follows while the rest is laid
// out in the background. From here the user prints (choosing the printer) or saves
// the pages as PDF.
#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QScrollArea;
class QTimer;
class ReportEngine;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(ReportEngine &engine, const QString &title, QWidget *parent = nullptr);

    int currentPage() const { return page_; }
    QString pageLabelText() const;
    // The page shown, as painted on screen (tests).
    QImage pageImage() const { return image_; }

    void showPage(int page);
    void print();
    void savePdf();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolbar();
    void paginateMore();
    void render();
    double pixelsPerMm() const;

    ReportEngine &engine_;
    int page_ = 0;
    QImage image_;
    QScrollArea *area_ = nullptr;
    QLabel *view_ = nullptr;
    QLabel *pageLabel_ = nullptr;
    QComboBox *zoom_ = nullptr;
    QTimer *background_ = nullptr;
};
