#pragma once
// The main window's controls as its tests reach them: by the object names the window
// gives them, as the other windows' tests, a screen reader and a user's scripts do.
#include "platform/grid.h"
#include "shell/main_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>

namespace Main {

// The main window's control of this type and object name. A test that asks for one
// the window lacks stops there, naming it, rather than going on with a null control.
template <class Control>
Control *control(const MainWindow &w, const char *objectName)
{
    const QString name = QString::fromUtf8(objectName);
    Control *c = w.findChild<Control *>(name);
    if (!c)
        qFatal("the main window has no %s named %s", Control::staticMetaObject.className(), objectName);
    return c;
}

inline QToolBar *toolbar(const MainWindow &w) { return control<QToolBar>(w, "工具条1"); }
inline QGroupBox *searchPanel(const MainWindow &w) { return control<QGroupBox>(w, "分组框1"); }
inline QGroupBox *listPanel(const MainWindow &w) { return control<QGroupBox>(w, "分组框2"); }
inline QTabBar *viewTabs(const MainWindow &w) { return control<QTabBar>(w, "高级选择夹1"); }
inline Grid *documentGrid(const MainWindow &w) { return control<Grid>(w, "高级表格1"); }
inline QMenu *右键操作功能(const MainWindow &w) { return control<QMenu>(w, "右键操作功能"); }
inline QLabel *透明标签_数据结果显示(const MainWindow &w) { return control<QLabel>(w, "透明标签_数据结果显示"); }
inline QLabel *透明标签_超期提示(const MainWindow &w) { return control<QLabel>(w, "透明标签_超期提示"); }

// The search panel.
inline QComboBox *组合框_查询字段(const MainWindow &w) { return control<QComboBox>(w, "组合框_查询字段"); }
inline QComboBox *组合框_排序字段(const MainWindow &w) { return control<QComboBox>(w, "组合框_排序字段"); }
inline QComboBox *组合框_日期类型(const MainWindow &w) { return control<QComboBox>(w, "组合框_日期类型"); }
inline QComboBox *组合框_排序方式(const MainWindow &w) { return control<QComboBox>(w, "组合框_排序方式"); }
inline QLineEdit *编辑框_关键词(const MainWindow &w) { return control<QLineEdit>(w, "编辑框_关键词"); }
inline QLineEdit *编辑框_起始日期(const MainWindow &w) { return control<QLineEdit>(w, "编辑框_起始日期"); }
inline QLineEdit *编辑框_终止日期(const MainWindow &w) { return control<QLineEdit>(w, "编辑框_终止日期"); }
inline QDateEdit *日期框_起始日期(const MainWindow &w) { return control<QDateEdit>(w, "日期框_起始日期"); }
inline QDateEdit *日期框_终止日期(const MainWindow &w) { return control<QDateEdit>(w, "日期框_终止日期"); }
inline QPushButton *按钮_关键词查询(const MainWindow &w) { return control<QPushButton>(w, "按钮_关键词查询"); }
inline QPushButton *按钮_时段查询(const MainWindow &w) { return control<QPushButton>(w, "按钮_时段查询"); }
inline QPushButton *按钮_时段查询1(const MainWindow &w) { return control<QPushButton>(w, "按钮_时段查询1"); }
inline QPushButton *按钮_清除查询(const MainWindow &w) { return control<QPushButton>(w, "按钮_清除查询"); }
inline QPushButton *按钮_执行全选(const MainWindow &w) { return control<QPushButton>(w, "按钮_执行全选"); }
inline QPushButton *按钮_清除全选(const MainWindow &w) { return control<QPushButton>(w, "按钮_清除全选"); }

} // namespace Main
