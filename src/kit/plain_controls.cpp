/*
 * Looks up a window's controls by object name and skips any name that is not found. A combo's
 * selection is checked against its item count.
 */
#include "kit/plain_controls.h"

#include <QComboBox>
#include <QLabel>

void SetNamedVisible(QObject* owner, std::initializer_list<const char*> names, bool visible) {
  for (const char* n : names)
    if (auto* w = owner->findChild<QWidget*>(n)) w->setVisible(visible);
}

void SetNamedEnabled(QObject* owner, std::initializer_list<const char*> names, bool enabled) {
  for (const char* n : names)
    if (auto* w = owner->findChild<QWidget*>(n)) w->setEnabled(enabled);
}

void SelectItem(QComboBox* box, int index) {
  // An index outside 0..count-1 selects -1, which clears the combo. For example, a box with 3
  // items given index 5 shows nothing.
  if (box) box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

QLabel* CaptionLabel(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}
