// The login, version and progress windows as they are laid out, the accessible names of
// window controls, the refillable combo box and the drawn pictures.
#include "platform/accessibility.h"
#include "platform/refill_combo_box.h"
#include "shell/export_progress_window.h"
#include "shell/init_progress_window.h"
#include "shell/login_window.h"
#include "shell/pictures.h"
#include "shell/version_window.h"
#include "tests/support/test_support.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>
#include <memory>

namespace {

// The window a layout row speaks of. The login window needs a program folder.
struct WindowUnderTest {
    // Members are destroyed in reverse order, so the window goes first, then the folder, and the
    // fake services last. Keep this order, so that a window being torn down still has both behind
    // it.
    FakeServices fake;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<QWidget> window;
};

// A kind other than the four below leaves the window pointer null, and the callers use it without
// a check. A new kind in a data table therefore needs its own branch here.
std::unique_ptr<WindowUnderTest> makeWindow(const QString &kind)
{
    auto w = std::make_unique<WindowUnderTest>();
    if (kind == QLatin1String("login")) {
        w->folder = std::make_unique<ProgramFolder>();
        w->window = std::make_unique<LoginWindow>();
    } else if (kind == QLatin1String("version")) {
        w->window = std::make_unique<VersionWindow>();
    } else if (kind == QLatin1String("export")) {
        w->window = std::make_unique<ExportProgressWindow>();
    } else if (kind == QLatin1String("init")) {
        w->window = std::make_unique<InitProgressWindow>();
    }
    return w;
}

// The casts follow inheritance, so a push button is read as a QAbstractButton and a refillable
// combo box as a QComboBox. Any other class, such as a text edit or a progress bar, gives an empty
// string, so a layout row for one of those has to leave its text empty.
QString shownText(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *box = qobject_cast<const QComboBox *>(w))
        return box->currentText();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    return {};
}

// "password", "editable", "readOnly" or empty: the one state a row asks about.
bool hasState(const QWidget *w, const QString &state)
{
    // The cast results are used unchecked, so each state word belongs to one class: "password" to
    // line edits, "editable" to combo boxes, "readOnly" to text edits. controlLayout compares the
    // class name before it calls this, so a control of another class ends the test there.
    if (state == QLatin1String("password"))
        return qobject_cast<const QLineEdit *>(w)->echoMode() == QLineEdit::Password;
    if (state == QLatin1String("editable"))
        return qobject_cast<const QComboBox *>(w)->isEditable();
    if (state == QLatin1String("readOnly"))
        return qobject_cast<const QTextEdit *>(w)->isReadOnly();
    // An unrecognised word also lands here and passes, so a misspelt state in a row would check
    // nothing.
    return true;
}

// Rendering to a QImage makes icons comparable: QImage's equality looks at the picture's contents,
// while QIcon has no such comparison.
QImage pictureOf(const QIcon &icon)
{
    return icon.pixmap(Pictures::kToolbarIconSize, Pictures::kToolbarIconSize).toImage();
}

} // namespace

// Qt Test calls a slot's _data partner first and then the slot once per row. The class has no
// fields, so each run builds its own windows and carries nothing over to the next.
class ShellWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void windowFrames_data();
    void windowFrames();
    void controlLayout_data();
    void controlLayout();
    void versionWindowShowsNameAndVersion();
    void loginControlNames_data();
    void loginControlNames();
    void nameControls_data();
    void nameControls();
    void captionsLinkedByPlace_data();
    void captionsLinkedByPlace();
    void refillHappensBeforeTheListShows();
    void toolbarPictures();
    void windowPictureSizes();
};

// An invalid QColor() in the last column means that the row makes no claim about the background,
// as for the version and initialisation windows.
void ShellWindowsTest::windowFrames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QColor>("background");
    QTest::newRow("login") << "login" << QSize(379, 251) << true << QString() << QColor(240, 201, 119);
    QTest::newRow("version") << "version" << QSize(290, 207) << false << QStringLiteral("版本及作者信息") << QColor();
    QTest::newRow("export progress") << "export" << QSize(562, 117) << true << QString() << QColor(0, 128, 0);
    QTest::newRow("initialisation progress") << "init" << QSize(514, 133) << true << QString() << QColor();
}

void ShellWindowsTest::windowFrames()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(bool, frameless);
    QFETCH(QString, title);
    QFETCH(QColor, background);
    auto w = makeWindow(kind);
    QWidget *window = w->window.get();

    // Minimum and maximum are both compared with the same size, which shows that the window cannot
    // be resized. Its current size alone would not show that.
    QCOMPARE(window->minimumSize(), size);
    QCOMPARE(window->maximumSize(), size);
    QCOMPARE(bool(window->windowFlags() & Qt::FramelessWindowHint), frameless);
    QCOMPARE(window->windowTitle(), title);
    // The palette colour counts only together with autoFillBackground, so both are checked.
    if (background.isValid()) {
        QVERIFY(window->autoFillBackground());
        QCOMPARE(window->palette().color(QPalette::Window), background);
    }
    // Merely constructing a window must not raise a message.
    QVERIFY(w->fake.messages.isEmpty());
}

void ShellWindowsTest::controlLayout_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("state");
    // Object names repeat between windows (透明标签1 is in three of them), so the row name joins kind
    // and control, as in "login 透明标签1". The control name is decoded as UTF-8 because it holds
    // Chinese characters. Without a state argument the state is empty, which hasState accepts.
    auto row = [](const char *kind, const char *control, const char *cls, QRect place, const QString &text,
                  const char *state = "") {
        QTest::addRow("%s %s", kind, control) << QString::fromLatin1(kind) << QString::fromUtf8(control)
                                              << QByteArray(cls) << place << text << QString::fromLatin1(state);
    };
    row("login", "透明标签1", "QLabel", QRect(24, 56, 328, 32), QStringLiteral("VelmoraV2.2"));
    row("login", "标签1", "QLabel", QRect(24, 93, 66, 20), QStringLiteral("用户名称"));
    row("login", "标签2", "QLabel", QRect(24, 118, 66, 20), QStringLiteral("用户密码"));
    row("login", "组合框_用户名称", "RefillComboBox", QRect(96, 93, 232, 20), QStringLiteral("admin"), "editable");
    row("login", "编辑框_用户密码", "QLineEdit", QRect(96, 118, 232, 20), QStringLiteral("kelup"), "password");
    row("login", "按钮_登录", "QPushButton", QRect(88, 200, 70, 25), QStringLiteral("登录"));
    row("login", "按钮_取消", "QPushButton", QRect(224, 200, 70, 25), QStringLiteral("取消"));
    // An empty text here means "not compared", not "must be empty". What the version window's
    // controls hold is checked in versionWindowShowsNameAndVersion.
    row("version", "图片框1", "QLabel", QRect(0, 3, 88, 104), QString());
    row("version", "编辑框1", "QTextEdit", QRect(90, 0, 190, 104), QString(), "readOnly");
    row("version", "编辑框2", "QTextEdit", QRect(8, 112, 272, 64), QString(), "readOnly");
    row("export", "透明标签1", "QLabel", QRect(32, 10, 512, 38), QStringLiteral("正在努力导出数据，请稍候哈...."));
    row("export", "进度条1", "QProgressBar", QRect(16, 64, 536, 16), QString());
    row("export", "进度条2", "QProgressBar", QRect(16, 88, 536, 16), QString());
    row("init", "进度条1", "QProgressBar", QRect(16, 26, 480, 24), QString());
    row("init", "透明标签1", "QLabel", QRect(104, 72, 304, 24), QStringLiteral("正在执行初始化，请稍候...."));
}

void ShellWindowsTest::controlLayout()
{
    QFETCH(QString, kind);
    QFETCH(QString, control);
    QFETCH(QByteArray, className);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(QString, state);
    auto w = makeWindow(kind);

    // The search goes through all levels of children, and exactly one match is required. That
    // catches a missing control as well as a duplicated name, and it makes first() valid.
    const QList<QWidget *> found = w->window->findChildren<QWidget *>(control);
    QCOMPARE(found.size(), 1);
    QWidget *c = found.first();
    // This compares the exact class, not a base class: a plain QComboBox in the place of the
    // RefillComboBox would fail here, though a cast to QComboBox would accept both.
    QCOMPARE(QByteArray(c->metaObject()->className()), className);
    QCOMPARE(c->geometry(), place);
    if (!text.isEmpty())
        QCOMPARE(shownText(c), text);
    QVERIFY(hasState(c, state));
}

void ShellWindowsTest::versionWindowShowsNameAndVersion()
{
    VersionWindow window;
    // The name is written with a space here, while the login caption in controlLayout_data is
    // expected without one. The two strings are checked separately.
    QVERIFY(window.aboutText->toPlainText().startsWith(QStringLiteral("Velmora V2.2")));
    QVERIFY(!window.authorText->toPlainText().isEmpty());
    QVERIFY(!window.picture->pixmap().isNull());
}

void ShellWindowsTest::loginControlNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("name box") << QStringLiteral("组合框_用户名称") << QStringLiteral("用户名称");
    QTest::newRow("password box") << QStringLiteral("编辑框_用户密码") << QStringLiteral("用户密码");
    QTest::newRow("login button") << QStringLiteral("按钮_登录") << QStringLiteral("登录");
    QTest::newRow("cancel button") << QStringLiteral("按钮_取消") << QStringLiteral("取消");
}

// The two fields are named by their captions, which are also their buddies.
void ShellWindowsTest::loginControlNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    // The fake services and the folder are declared before the window so that they exist when it
    // is constructed and outlive it.
    FakeServices fake;
    ProgramFolder folder;
    LoginWindow window;
    QWidget *c = window.findChild<QWidget *>(control);
    QVERIFY(c);
    QCOMPARE(c->accessibleName(), name);
    // Buttons carry their own text and need no caption, so only the two input fields go on to the
    // buddy check. Any field that is not the name box is taken to be the password box with 标签2.
    if (!qobject_cast<QAbstractButton *>(c)) {
        const QString captionName = c == window.组合框_用户名称 ? QStringLiteral("标签1") : QStringLiteral("标签2");
        QCOMPARE(window.findChild<QLabel *>(captionName)->buddy(), c);
    }
}

// The rows fix where a name comes from. The caption "&起始时间：" gives 起始时间, without the mnemonic sign
// and the colon, and wins over the 起始日期 in the object name. Without a caption or a button text,
// the part after the underscore is used, so 编辑框_拟办意见 becomes 拟办意见.
void ShellWindowsTest::nameControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("edit box with caption") << QStringLiteral("编辑框_起始日期") << QStringLiteral("起始时间");
    QTest::newRow("edit box without caption") << QStringLiteral("编辑框_拟办意见") << QStringLiteral("拟办意见");
    QTest::newRow("text area with caption") << QStringLiteral("编辑框_来文摘要") << QStringLiteral("摘要内容");
    QTest::newRow("combo box") << QStringLiteral("组合框_秘级") << QStringLiteral("秘级");
    QTest::newRow("date box") << QStringLiteral("日期框_来文时间") << QStringLiteral("来文时间");
    QTest::newRow("button with mnemonic") << QStringLiteral("按钮_保存") << QStringLiteral("保存");
    QTest::newRow("button without text") << QStringLiteral("按钮_选择") << QStringLiteral("选择");
    QTest::newRow("grid keeps its own name") << QStringLiteral("高级表格1") << QStringLiteral("文件列表");
    QTest::newRow("inner edit line of a combo box") << QStringLiteral("inner") << QString();
}

void ShellWindowsTest::nameControls()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QWidget window;
    // Setting the parent hands the widget to the window, which deletes it. The result is a plain
    // QWidget pointer, so a caller that needs the real class has to cast it back.
    auto add = [&window](QWidget *w, const char *objectName) {
        w->setParent(&window);
        w->setObjectName(QString::fromUtf8(objectName));
        return w;
    };
    auto *startCaption = new QLabel(QStringLiteral("&起始时间："), &window);
    startCaption->setBuddy(add(new QLineEdit, "编辑框_起始日期"));
    add(new QLineEdit, "编辑框_拟办意见");
    auto *summaryCaption = new QLabel(QStringLiteral("摘要内容"), &window);
    summaryCaption->setBuddy(add(new QPlainTextEdit, "编辑框_来文摘要"));
    auto *level = qobject_cast<QComboBox *>(add(new QComboBox, "组合框_秘级"));
    // A combo box has a line edit only once it is editable, so this must come before lineEdit() is
    // used. The object name set next lets the last row find that inner field and see that it was
    // left unnamed.
    level->setEditable(true);
    level->lineEdit()->setObjectName(QStringLiteral("inner"));
    add(new QDateEdit, "日期框_来文时间");
    add(new QPushButton(QStringLiteral("&保存")), "按钮_保存");
    add(new QPushButton, "按钮_选择");
    add(new QTableView, "高级表格1")->setAccessibleName(QStringLiteral("文件列表"));

    // This runs after all the controls, buddies and preset names are in place, because it works on
    // what the window holds at the time of the call.
    Accessibility::nameControls(&window);

    QWidget *c = window.findChild<QWidget *>(control);
    QVERIFY(c);
    QCOMPARE(c->accessibleName(), name);
}

// An empty control name stands for a caption that must end up without a buddy.
void ShellWindowsTest::captionsLinkedByPlace_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("control");
    QTest::newRow("caption left of a combo box") << QStringLiteral("查询字段") << QStringLiteral("组合框_查询字段");
    QTest::newRow("caption left of an edit box") << QStringLiteral("查询关键词") << QStringLiteral("编辑框_关键词");
    QTest::newRow("edit box lying over its date box") << QStringLiteral("起始时间")
                                                      << QStringLiteral("编辑框_起始日期");
    QTest::newRow("caption already set stays") << QStringLiteral("已设") << QStringLiteral("编辑框_已设");
    QTest::newRow("nothing to its right on its line") << QStringLiteral("孤立") << QString();
}

void ShellWindowsTest::captionsLinkedByPlace()
{
    QFETCH(QString, caption);
    QFETCH(QString, control);
    QWidget window;
    // The window has no layout and is never shown, so each control keeps exactly the rectangle
    // given here.
    auto put = [&window](QWidget *w, const char *name, QRect place) {
        w->setParent(&window);
        w->setObjectName(QString::fromUtf8(name));
        w->setGeometry(place);
        return w;
    };
    // The caption ends at x = 6 + 50 = 56 and its combo box starts at 60 with the same top and
    // height. The next two captions likewise end a few pixels before their fields.
    put(new QLabel(QStringLiteral("查询字段")), "透明标签1", QRect(6, 18, 50, 20));
    put(new QComboBox, "组合框_查询字段", QRect(60, 18, 108, 20));
    put(new QLabel(QStringLiteral("查询关键词")), "透明标签2", QRect(176, 16, 62, 24));
    put(new QLineEdit, "编辑框_关键词", QRect(242, 16, 96, 24));
    put(new QLabel(QStringLiteral("起始时间")), "透明标签3", QRect(180, 47, 60, 24));
    put(new QDateEdit, "日期框_起始日期", QRect(243, 47, 105, 24));
    // The edit box shares its top left corner with the date box and is narrower, 89 against 105
    // pixels. Added later, it lies on top, and it is the one the caption has to be linked to.
    put(new QLineEdit, "编辑框_起始日期", QRect(243, 47, 89, 24));
    auto *fixed = qobject_cast<QLabel *>(put(new QLabel(QStringLiteral("已设")), "透明标签4", QRect(6, 80, 50, 20)));
    // This buddy lies far from its caption, at y = 120, while 编辑框_近处 stands directly to the
    // caption's right at y = 80. Linking by place alone would choose the near one, so the row
    // shows that an existing buddy is kept.
    fixed->setBuddy(put(new QLineEdit, "编辑框_已设", QRect(300, 120, 80, 20)));
    put(new QLineEdit, "编辑框_近处", QRect(60, 80, 80, 20));
    put(new QLabel(QStringLiteral("孤立")), "透明标签5", QRect(400, 200, 50, 20));

    Accessibility::linkCaptionsByPlace(&window);

    QLabel *label = nullptr;
    // Labels are looked up by their text, which is what the row holds, so the caption texts in
    // this test must stay distinct.
    for (QLabel *l : window.findChildren<QLabel *>()) {
        if (l->text() == caption)
            label = l;
    }
    QVERIFY(label);
    // A missing buddy is turned into an empty string so that one comparison serves linked and
    // unlinked captions.
    QCOMPARE(label->buddy() ? label->buddy()->objectName() : QString(), control);
}

void ShellWindowsTest::refillHappensBeforeTheListShows()
{
    QWidget window;
    auto *box = new RefillComboBox(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Starting from true makes the test fail if the signal never comes, since only the handler can
    // set it to false.
    bool listVisibleAtSignal = true;
    QObject::connect(box, &RefillComboBox::aboutToDrop, box, [&] {
        listVisibleAtSignal = box->view()->isVisible();
        box->clear();
        box->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    });

    // The box is still empty here, and a QComboBox opens no list without items. The list can
    // therefore only appear if the handler has filled the box before the base class looks at its
    // count.
    box->showPopup();

    QVERIFY(!listVisibleAtSignal);
    QVERIFY(box->view()->isVisible());
    QCOMPARE(box->view()->model()->rowCount(), 2);
    // The popup is closed before the box and its window are destroyed.
    box->hidePopup();
}

// Each toolbar entry has a picture of its own; the separator has none.
void ShellWindowsTest::toolbarPictures()
{
    QList<QImage> pictures;
    // The range goes one step past each end, so -1 and 11 check that an index outside the toolbar
    // gives a null icon, as does the separator at 6. That leaves ten entries with pictures.
    for (int index = -1; index <= 11; ++index) {
        const QIcon icon = Pictures::toolbarIcon(index);
        const bool entry = index >= 0 && index <= 10 && index != 6;
        QCOMPARE(icon.isNull(), !entry);
        if (!entry)
            continue;
        const QImage picture = pictureOf(icon);
        QCOMPARE(picture.size(), QSize(Pictures::kToolbarIconSize, Pictures::kToolbarIconSize));
        // Each picture is compared with all earlier ones, which covers every pair once.
        for (const QImage &other : pictures)
            QVERIFY2(picture != other, qPrintable(QStringLiteral("index %1 repeats a picture").arg(index)));
        pictures << picture;
    }
}

// The sizes match the places the pictures fill: 379 by 251 is the login window's fixed size in
// windowFrames_data, and 88 by 104 is the picture label in the version window. A change to one
// needs the same change to the other.
void ShellWindowsTest::windowPictureSizes()
{
    QCOMPARE(Pictures::loginBackground().size(), QSize(379, 251));
    QCOMPARE(Pictures::versionPicture().size(), QSize(88, 104));
}

// The macro supplies main() with a QApplication, which widgets need. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(ShellWindowsTest)
#include "tst_shell_windows.moc"
