/*
 * Implements the dialog interface twice. QtDialogs shows real Qt message boxes, file dialogs and
 * colour dialogs, and hands files to the desktop. ScriptedDialogs records each request and answers
 * it from queues filled beforehand. QtFileFilter converts filters for the Qt file dialogs only.
 * WithDefaultExt runs on both save paths, so a scripted save gets the same added extension a real
 * one would.
 */
#include "platform/dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

QString QtFileFilter(const QString& filter) {
  // A filter without '|' is already in the toolkit's form and passes unchanged.
  if (!filter.contains('|')) return filter;
  QStringList parts = filter.split('|');
  QStringList out;
  // Items go in name/pattern pairs, and an odd trailing name is dropped. For example, "Text
  // (*.txt)|*.txt|Log|*.log;*.tmp" gives "Text (*.txt);;Log (*.log *.tmp)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    QString pattern = parts[i + 1];
    pattern.replace(';', ' ');
    out << (name.contains('(') ? name : name + " (" + pattern + ")");
  }
  return out.join(";;");
}

namespace {

QString WithDefaultExt(QString path, const QString& ext) {
  // Only a path with no suffix gets the extension. "data" with "ram" becomes "data.ram",
  // "data.bin" stays as it is, and an empty (cancelled) path stays empty.
  if (!path.isEmpty() && !ext.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += "." + ext;
  return path;
}

QString StartPath(const FileDialogRequest& r) {
  if (r.fileName.isEmpty()) return r.initialDir;
  if (r.initialDir.isEmpty()) return r.fileName;
  return QDir(r.initialDir).filePath(r.fileName);
}

}  // namespace

// Any button code not listed shows a single OK. A result that is not Ok, Yes or No, such as
// closing the box, maps to IDCANCEL.
int QtDialogs::MessageBox(QWidget* parent, const QString& text, const QString& caption, int buttons) {
  QMessageBox box(parent);
  box.setWindowTitle(caption);
  box.setText(text);
  switch (buttons) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MB_YES: box.setStandardButtons(QMessageBox::Yes); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
  }
}

void QtDialogs::Notice(QWidget* parent, const QString& text, const QString& caption) {
  // QPointer turns null once the box deletes itself on close, so the next notice builds a new box.
  // While one is still open, only its caption and text are replaced and the parent given here is
  // ignored.
  if (!notice_) {
    notice_ = new QMessageBox(parent);
    notice_->setAttribute(Qt::WA_DeleteOnClose);
    notice_->setModal(false);
    notice_->setStandardButtons(QMessageBox::Ok);
  }
  notice_->setWindowTitle(caption);
  notice_->setText(text);
  notice_->show();
  notice_->raise();
}

QString QtDialogs::OpenFileName(QWidget* parent, const FileDialogRequest& r) {
  return QFileDialog::getOpenFileName(parent, r.caption, StartPath(r), QtFileFilter(r.filter));
}

QString QtDialogs::SaveFileName(QWidget* parent, const FileDialogRequest& r) {
  QFileDialog::Options options;
  // FileDialogRequest::ForExtension leaves promptOverwrite false, so those saves are not confirmed
  // here; callers such as the RAM view ask the user themselves.
  if (!r.promptOverwrite) options |= QFileDialog::DontConfirmOverwrite;
  return WithDefaultExt(
      QFileDialog::getSaveFileName(parent, r.caption, StartPath(r), QtFileFilter(r.filter), nullptr, options),
      r.defaultExt);
}

bool QtDialogs::OpenWithDesktop(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QColor QtDialogs::ChooseColor(QWidget* parent, const QColor& initial) {
  QColor c = QColorDialog::getColor(initial, parent);
  // QColorDialog returns an invalid colour on cancel, which becomes the initial colour.
  return c.isValid() ? c : initial;
}

int ScriptedDialogs::MessageBox(QWidget*, const QString& text, const QString& caption, int buttons) {
  messages.append({text, caption, buttons});
  // Each queued answer is consumed by one box, whatever its buttons. With none left, boxes
  // offering Yes answer IDYES and all others IDOK.
  if (!answers.isEmpty()) return answers.takeFirst();
  return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL || buttons == MB_YES) ? IDYES : IDOK;
}

void ScriptedDialogs::Notice(QWidget*, const QString& text, const QString& caption) {
  notices.append({text, caption, MB_OK});
}

QString ScriptedDialogs::OpenFileName(QWidget*, const FileDialogRequest& r) {
  fileRequests.append(r);
  return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
}

QString ScriptedDialogs::SaveFileName(QWidget*, const FileDialogRequest& r) {
  fileRequests.append(r);
  // An empty queue answers cancel, and no extension is added to the empty path.
  return saveAnswers.isEmpty() ? QString() : WithDefaultExt(saveAnswers.takeFirst(), r.defaultExt);
}

bool ScriptedDialogs::OpenWithDesktop(const QString& path) {
  opened.append(path);
  return desktopAvailable;
}

QColor ScriptedDialogs::ChooseColor(QWidget*, const QColor& initial) {
  ++colorDialogs;
  return colorAnswers.isEmpty() ? initial : colorAnswers.takeFirst();
}
