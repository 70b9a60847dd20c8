// Errors raised in the handlers the program connects to the window toolkit, through
// the real controls (a key in an edit, a click, a menu item): each ends at its handler
// with the message the application's handler would show, the controls the handler
// locked come back, and nothing reaches the event dispatch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "adc_analysis/analysis_window.h"
#include "app/impedance/bodyfat_readings.h"
#include "app/support/program_fixture.h"
#include "block_panels/wave_generator.h"
#include "impedance/bodyfat_test_window.h"
#include "instruments/temperature_test.h"
#include "shell/main_panel.h"
#include "shell/memory_view.h"
#include "support/last_guard.h"
#include "support/system_reason.h"

namespace {

class HandlerErrors : public ProgramTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    StartProgram();
    Click("USBScan");
  }
  // Sets the text before the key press, so the edit's Return handler reads the new value.
  // sendEvent delivers the press synchronously, so the handler has finished when Enter returns.
  static void Enter(QLineEdit* e, const QString& text) {
    e->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(e, &enter);
  }
  // Which of the controls are enabled, the main window's menus first.
  std::vector<bool> Enabled(QObject* owner, std::initializer_list<const char*> names) const {
    std::vector<bool> e;
    // The same four menu items lead every result, so the lists taken before and after a raise line
    // up index by index.
    for (const char* m : {"Memu_File", "Menu_Option", "Menu_ReadRAM", "Menu_ReadAdc"})
      e.push_back(prog->MainPanel->MenuItem(m)->isEnabled());
    // The named children follow in the order given; an unknown name would make Find fail here, not
    // later.
    for (const char* n : names) e.push_back(Find<QWidget>(owner, n)->isEnabled());
    return e;
  }
};

TEST_F(HandlerErrors, EndAtTheirHandlerWithTheMessageAndTheControlsBack) {
  // One way of raising an error: arrange readies the state, raise fires the control, message
  // matches the single dialog, and controls is sampled before and after.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::function<void()> raise;  // through the control
    ::testing::Matcher<QString> message;
    std::function<std::vector<bool>()> controls;  // the handler locks them while it runs
    // Defaults to true for handlers that keep no busy flag of their own.
    std::function<bool()> idle = [] { return true; };
  };
  TWaveGenForm* gen = prog->WaveGenForm;
  TbodyFatForm* fat = prog->bodyFatForm;
  TAnxADC* anx = prog->AnxADC;
  TTMP* tmp = prog->TMP;
  const Case cases[] = {
      {"generator frequency 0 and Enter", [] {}, [&] { Enter(Find<QLineEdit>(gen, "T_FREQ"), "0"); },
       QString("Floating point division by zero"), [&] { return Enabled(gen, {"T_FREQ", "Button1"}); }},
      {"body-fat Impedance Test with I = 0",
       [&] {
         // Calculate needs its own scripted readings. The run readings are scripted only after
         // that click, so the Impedance Test click alone consumes them, four of IQ{0, 5} whatever
         // their arguments.
         ScriptReadings(sim.board, CalculateReadings());
         Find<QPushButton>(fat, "btnCalculate")->click();
         ScriptReadings(sim.board, RunReadings(4, [](int, int) { return IQ{0, 5}; }));
       },
       [&] { Find<QPushButton>(fat, "btnImpedanceTest")->click(); }, QString("Floating point division by zero"),
       [&] {
         return Enabled(fat, {"btnImpedanceTest", "btnCalculate", "btnAutoTest", "cbChannels", "scanTimer", "rbTime",
                              "edtAddr0"});
       },
       [&] { return prog->G.Impedance.BodyFat.TestIdle; }},
      {"analysis capture with a rate that is no number",
       [&] {
         anx->cbEKG->setChecked(true);
         anx->edtFactor->setText("fast");
       },
       [&] { anx->CatchADC->click(); }, QString("'fast' is not a valid integer value"),
       [&] { return Enabled(anx, {"SaveData", "ShowChart", "ChangeADI", "cbEKG", "NPointIndex", "TXScale", "CatchADC"}); },
       [&] { return anx->st.CaptureIdle && !prog->G.LiveChartFlag; }},
      {"oscillator trim without a clock range",
       [&] {
         Click("WaveGen");  // the firmware name enables the trim
         // Emptying every clock text leaves the trim parsing an empty string, hence the '' in the
         // expected message.
         for (QString& t : prog->G.ClockTexts) t.clear();
       },
       [&] { Find<QPushButton>(gen, "VodCorrection")->click(); }, QString("'' is not a valid integer value"),
       [&] { return Enabled(gen, {"VodCorrection", "edtActualClk"}); }},
      {"temperature steps from a start that is no number",
       [&] {
         // A valid count, so only the start value can fail to convert.
         tmp->ETempCount->setText("3");
         tmp->ETMPBG->setText("cold");
       },
       [&] { tmp->TMPCNTSET->click(); }, QString("'cold' is not a valid floating point value"),
       [&] { return Enabled(tmp, {"TMPCNTSET", "ETMPBG", "TBg", "TTest"}); }},
      {"memory view Load RAM of a file that cannot be read",
       [&] { sim.dialogs.openAnswers << Path("missing.ram"); },
       [&] { prog->Mx_RAM->findChild<QAction*>("LoadRam")->trigger(); },
       ThenTheSystemsReason("Cannot open file \"" + Path("missing.ram") + "\"."),
       [&] { return Enabled(prog->Mx_RAM, {"SGD"}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    // Cleared after arrange, so any dialog that arrange itself raised is not counted.
    sim.dialogs.messages.clear();
    // If this count stays the same across the raise, the error was caught by its handler and never
    // passed on to the last guard.
    const int atLastGuard = ErrorsAtLastGuard();
    // Sampled before the raise; equality afterwards means each control the handler locked was
    // unlocked again.
    const std::vector<bool> before = c.controls();
    c.raise();
    // ASSERT stops the case before messages[0] is read when no dialog appeared; exactly one also
    // rules out a second dialog.
    ASSERT_EQ(sim.dialogs.messages.size(), 1);
    EXPECT_THAT(sim.dialogs.messages[0].text, c.message);
    EXPECT_EQ(sim.dialogs.messages[0].caption, QCoreApplication::applicationName());
    EXPECT_EQ(sim.dialogs.messages[0].buttons, MB_OK);
    EXPECT_EQ(c.controls(), before);
    // Checked after the controls, so a handler that unlocks its controls but leaves its busy flag
    // set still fails.
    EXPECT_TRUE(c.idle());
    EXPECT_EQ(ErrorsAtLastGuard(), atLastGuard);
  }
}

}  // namespace
