#include "platform/accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextEdit>

namespace Accessibility {

namespace {

bool isEntry(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractItemView *>(w);
}

// The inner parts of a control (a combo box's edit line and list, a grid's headers)
// are named through the control itself.
bool isPartOfControl(const QWidget *w, const QWidget *window)
{
    // The walk starts at the parent, so a control does not count as part of itself, and it stops
    // below the window.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (isEntry(p) || qobject_cast<const QAbstractButton *>(p))
            return true;
    }
    return false;
}

// A caption as it is read out: mnemonic markers and a trailing colon dropped.
QString spokenText(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    out = out.trimmed();
    while (out.endsWith(QChar(0xFF1A)) || out.endsWith(QLatin1Char(':')))
        out.chop(1);
    // A caption drawn as the dash of a range ("--截止时间") is read without the dash.
    while (out.startsWith(QLatin1Char('-')))
        out.remove(0, 1);
    return out.trimmed();
}

// Marks a widget whose accessible interface is a HiddenPart.
const char *const kHiddenPart = "velmoraHiddenFromAssistiveTechnology";

bool isHiddenPart(const QObject *o) { return o->property(kHiddenPart).toBool(); }

// What assistive technology is given for a hidden part: nothing to announce, no
// children, and not showing, as a hidden widget; the widget itself stays on screen and
// works with the mouse.
class HiddenPart : public QAccessibleWidget {
public:
    explicit HiddenPart(QWidget *w) : QAccessibleWidget(w, QAccessible::NoRole) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.focusable = false;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    QStringList actionNames() const override { return {}; }
};

QAccessibleInterface *hiddenPartFactory(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && isHiddenPart(object))
        return new HiddenPart(static_cast<QWidget *>(object));
    return nullptr;
}

QString captionOf(const QWidget *window, const QWidget *control)
{
    // If several labels have the same buddy, the first one found decides, even when its text is
    // empty.
    const auto labels = window->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->buddy() == control)
            return spokenText(label->text());
    }
    return {};
}

QString entryName(const QWidget *window, const QWidget *control)
{
    const QString caption = captionOf(window, control);
    return caption.isEmpty() ? nameFromObjectName(control->objectName()) : caption;
}

QString buttonName(const QAbstractButton *button)
{
    const QString text = spokenText(button->text());
    return text.isEmpty() ? nameFromObjectName(button->objectName()) : text;
}

// One shared pixel row is enough: a label over rows 10 to 29 and a box starting at row 25 are on
// the same line.
bool onSameLine(const QRect &a, const QRect &b) { return a.top() <= b.bottom() && b.top() <= a.bottom(); }

} // namespace

QString nameFromObjectName(const QString &objectName)
{
    // Only the first "_" splits, so "a_b_c" gives "b_c".
    const int cut = objectName.indexOf(QLatin1Char('_'));
    return cut < 0 ? QString() : objectName.mid(cut + 1);
}

void nameControls(QWidget *window)
{
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (isPartOfControl(w, window) || isHiddenPart(w))
            continue;
        QString name;
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            name = buttonName(button);
        else if (isEntry(w))
            name = entryName(window, w);
        if (!name.isEmpty())
            w->setAccessibleName(name);
    }
}

void setCaption(QLabel *label, QWidget *control) { label->setBuddy(control); }

void hideFromAssistiveTechnology(QWidget *part)
{
    static const bool installed = [] {
        QAccessible::installFactory(hiddenPartFactory);
        return true;
    }();
    Q_UNUSED(installed);
    part->setProperty(kHiddenPart, true);
    // Qt makes a widget's interface at its first change of value or name, with or
    // without assistive technology: one made before the mark is dropped, so that the
    // next one asked for is the hidden part.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(part);
    if (made && !dynamic_cast<HiddenPart *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void linkCaptionsByPlace(QWidget *container)
{
    const auto labels = container->findChildren<QLabel *>();
    // Existing links are gathered before any new one is made, so a control captioned by a label
    // late in the list is not taken by an earlier label.
    QSet<const QWidget *> captioned;
    for (const QLabel *label : labels) {
        if (label->buddy())
            captioned.insert(label->buddy());
    }
    for (QLabel *label : labels) {
        if (label->buddy() || spokenText(label->text()).isEmpty() || !label->parentWidget())
            continue;
        // Geometry is relative to the parent, which is why only direct children of that parent are
        // compared. Positions must already be set when this runs.
        const QRect place = label->geometry();
        QWidget *nearest = nullptr;
        const auto siblings = label->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *w : siblings) {
            // The limit is the label's centre, not its right edge, so a box overlapping the
            // label's right half still counts. For a label at x 10 and 80 wide the centre is 49: a
            // box at 60 qualifies, one at 40 does not.
            if (!isEntry(w) || captioned.contains(w) || !onSameLine(place, w->geometry()) ||
                w->x() < place.center().x())
                continue;
            // On a tie the later child wins: it lies on top (an edit box over its date box).
            if (!nearest || w->x() <= nearest->x())
                nearest = w;
        }
        if (nearest) {
            label->setBuddy(nearest);
            // Labels later in the list must look for another control.
            captioned.insert(nearest);
        }
    }
}

} // namespace Accessibility
