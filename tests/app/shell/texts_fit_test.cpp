// Every window the program opens, at the size it opens with: no button, check box,
// radio button or one-line label shown in it is narrower than its text, in the fonts
// of the platform the tests run on.
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include "kit/form.h"
#include "shell/hex_keypad.h"
#include "shell/main_panel.h"
#include "shell/setup_dialog.h"
#include "app/support/clipped_texts.h"
#include "app/support/program_fixture.h"

namespace {

class TextsFit : public ProgramTest {};

TEST_F(TextsFit, EveryWindowAtItsOpeningSize) {
  StartProgram();
  ProgramWindow* main = prog->MainPanel;
  main->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(ClippedTexts(main).join("\n").toStdString(), "") << "main window";

  for (const auto& e : prog->HideOrder()) {
    auto* panel = qobject_cast<TPanelForm*>(e.form);
    if (!panel) continue;
    SCOPED_TRACE(panel->objectName().toStdString());
    main->OpenPanel(panel, e.index);
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel->Shown());
    EXPECT_EQ(ClippedTexts(panel).join("\n").toStdString(), "");
    panel->Frame()->close();
  }

  // The dialogs, checked while they are open.
  QStringList setup, keypad;
  QTimer::singleShot(0, prog->Option, [&] {
    setup = ClippedTexts(prog->Option);
    prog->Option->BtClose->click();
  });
  Click("SMenu_Option");
  EXPECT_EQ(setup.join("\n").toStdString(), "") << "Setup";
  QTimer::singleShot(0, prog->MxPopSelHex, [&] {
    keypad = ClippedTexts(prog->MxPopSelHex);
    prog->MxPopSelHex->reject();
  });
  int value = 0;
  prog->MxPopSelHex->PopupHex(0, 0, value, "FF", "00 - FF", "Register");
  EXPECT_EQ(keypad.join("\n").toStdString(), "") << "keypad";
}

}  // namespace
