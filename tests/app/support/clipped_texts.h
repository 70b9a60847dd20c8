#pragma once
// Finds the controls of a window whose text is cut: buttons, check boxes, radio
// buttons and one-line labels shown narrower than their text, in the fonts of the
// platform the tests run on.

#include <QStringList>

class QWidget;

// One line per control shown in `window` with a text wider than its room.
QStringList ClippedTexts(QWidget* window);
