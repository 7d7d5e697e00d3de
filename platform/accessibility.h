#pragma once
// Names for screen readers: every control of a window gets an accessible name.
#include <QString>

class QLabel;
class QWidget;

namespace Accessibility {

// Names the controls of `window`: a button by its text; an entry control (edit box,
// combo box, date or number box, text area, grid or list) by the text of the label
// whose buddy it is, otherwise by the part of its object name after the first "_"
// (编辑框_拟办意见 → 拟办意见). An entry control with neither keeps the name it has.
void nameControls(QWidget *window);

// Makes `label` the caption of `control`: the label's text names the control and its
// mnemonic moves the focus there.
void setCaption(QLabel *label, QWidget *control);

// Keeps `part`, a part of a control that the control itself announces (the date
// picker under a date field's edit box), out of what assistive technology announces:
// no name, no value, no children, not showing. Mouse and drawing are unchanged.
void hideFromAssistiveTechnology(QWidget *part);

// For each label of `container` that captions nothing yet, makes it the caption of the
// nearest entry control of the same parent to its right on the same line. Controls that
// already have a caption are left alone.
void linkCaptionsByPlace(QWidget *container);

// The name an entry control gets from its object name: the part after the first "_",
// empty when there is none.
QString nameFromObjectName(const QString &objectName);

} // namespace Accessibility
