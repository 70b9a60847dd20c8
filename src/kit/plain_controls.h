#pragma once
// Small helpers for a window's controls: shown, hidden, enabled or disabled by their
// names, a combo's item selected without a handler, a caption label.

#include <QString>
#include <initializer_list>

class QComboBox;
class QLabel;
class QObject;
class QWidget;

// Shows or hides, enables or disables the named controls of a window.
void SetNamedVisible(QObject* owner, std::initializer_list<const char*> names, bool visible);
void SetNamedEnabled(QObject* owner, std::initializer_list<const char*> names, bool enabled);

// Selects item `index` of a combo, or none when the index is out of its range; no
// handler runs (handlers run on the user's choices).
void SelectItem(QComboBox* box, int index);

// A caption before its control: a label aligned right and centred vertically.
QLabel* CaptionLabel(QWidget* parent, const QString& text);
