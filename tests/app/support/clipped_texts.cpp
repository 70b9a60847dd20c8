/*
 * Lists the visible controls of a window whose one-line text is wider than the room they give it.
 * ClippedTexts walks every child widget of the window. For each button other than a tool button,
 * it measures the caption as drawn (ShownText drops the mnemonic '&') against the width TextRoom
 * gets from the widget's style. For each plain-text, unwrapped, single-line label, it measures the
 * text against the contents rectangle less both margins. Each overflow becomes one line that names
 * the object and gives the text, the room and the width needed.
 */
#include "app/support/clipped_texts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>

namespace {

// A caption as it is drawn: a single '&' marks the mnemonic and is not shown.
QString ShownText(const QString& caption) {
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // A '&' skips to the next character, so "&&" shows one '&' and "&File" shows "File"; a '&' at
    // the very end is kept.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

// The room a button's style gives its text: the contents beside the indicator of a
// check box or radio button, the inside of a push button's frame.
int TextRoom(QAbstractButton* b) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  // Any button that is not a check box or radio button is measured as a push button's contents.
  QStyle::SubElement element = QStyle::SE_PushButtonContents;
  if (qobject_cast<QCheckBox*>(b)) {
    element = QStyle::SE_CheckBoxContents;
  } else if (qobject_cast<QRadioButton*>(b)) {
    element = QStyle::SE_RadioButtonContents;
  } else if (auto* p = qobject_cast<QPushButton*>(b)) {
    // The push button's features go into the option, so the style works out the contents rectangle
    // for the button as it is drawn.
    if (p->isFlat()) opt.features |= QStyleOptionButton::Flat;
    if (p->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
    if (p->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
  }
  int room = b->style()->subElementRect(element, &opt, b).width();
  // An icon's width and 4 px more come off the room: a 100 px contents rectangle with a 16 px icon
  // leaves 80 px.
  if (!b->icon().isNull()) room -= b->iconSize().width() + 4;
  return room;
}

}  // namespace

QStringList ClippedTexts(QWidget* window) {
  QStringList clipped;
  auto note = [&](QWidget* w, const QString& text, int room) {
    // The width needed is the font's horizontal advance of the shown text, so a text of exactly
    // the room's width is not listed.
    const int need = w->fontMetrics().horizontalAdvance(text);
    if (need > room)
      clipped << QStringLiteral("%1 \"%2\": %3 px for %4").arg(w->objectName(), text).arg(room).arg(need);
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (!b->text().isEmpty() && !b->inherits("QToolButton")) note(b, ShownText(b->text()), TextRoom(b));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      const QString t = l->text();
      const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(t));
      // Rich text, word-wrapped and multi-line labels are skipped, because one line's advance does
      // not measure them.
      if (t.isEmpty() || rich || l->wordWrap() || t.contains('\n')) continue;
      const int m = l->margin();
      note(l, t, l->contentsRect().width() - 2 * m);
    }
  }
  return clipped;
}
