// Controls used while no board link is open, before the first "USB Scan" and after an
// unplug closed the link (the board plugged in again, not yet scanned): each sends
// nothing, the shadow and every view stay as they were (a control that showed the
// user's choice shows the shadow again), and the user is told once that the board is
// not connected and that "USB Scan" connects it: a single write or command in status
// panel 0, a job in one message box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <vector>

#include "adc_analysis/analysis_window.h"
#include "adc_analysis/switch_channel_test.h"
#include "app/support/keypad_driver.h"
#include "app/support/view_fixture.h"
#include "app/support/views_show_shadow.h"
#include "block_panels/adc_panel.h"
#include "block_panels/bodyfat_panel.h"
#include "block_panels/dac_panel.h"
#include "block_panels/opamp_panel.h"
#include "block_panels/panel_kit.h"
#include "block_panels/wave_generator.h"
#include "impedance/bodyfat_test_window.h"
#include "session.h"
#include "shell/memory_view.h"
#include "shell/register_view.h"
#include "support/board_faults.h"

namespace {

const QString kNotConnected = "the board is not connected; \"USB Scan\" connects it";

struct Control {
  const char* name;
  QString told;  // what the user is told: "<told> Fail: " and the reason
  bool box;      // in a message box, else in status panel 0
  std::function<void()> use;  // as the user does it
  // The control shows what the refused use would have made (a choice, a running job).
  std::function<bool()> showsTheUse = {};
  std::function<void()> prepare = {};
  bool onceEnabled = false;  // usable only after a calibration or the firmware name
};

class NoLink : public ::testing::Test {
protected:
  Session s{false};
  Program& P() const { return *s.prog; }
  QString Status() const { return P().MainPanel->StatusBar1->Text(0); }
  QAbstractButton* Button(QObject* owner, const char* name) const { return s.Find<QAbstractButton>(owner, name); }
  void SetRegister(int address, uint8_t value) const {
    P().Mx_UP->SetRegShadow(address, value, 0);
    P().Mx_UP->RunRefreshChain();
  }

  std::vector<Control> Controls() const {
    QObject* adc = P().ADCForm;
    QObject* bf = P().bodyFatForm;
    TWaveGenForm* gen = P().WaveGenForm;
    TAnxADC* anx = P().AnxADC;
    TIQForm* iq = P().IQForm;
    TWeightCAL* sw = P().WeightCAL;
    TMx_Reg2* reg = P().Mx_Reg2;
    TMx_RAM* ram = P().Mx_RAM;
    auto on = [this](QObject* panel, const char* glyph) { return !Button(panel, glyph)->isHidden(); };
    auto click = [this](QObject* owner, const char* name) { return [=, this] { Button(owner, name)->click(); }; };
    auto menu = [this](const char* item) { return [=, this] { s.Menu(item); }; };
    // Memory view cell of 85h (bank 0).
    const int col = 0x85 % 16 + 1, row = 0x85 / 16 + 1;
    return {
        // Single writes and commands of the panels, views and generator: status panel 0.
        {"ADC ENADC toggle", "Write", false, click(adc, "PENAD1"),
         [=, this] { return LookOf(Button(adc, "PENAD1")) == Look::ToggleOn; }},
        {"ADC IN1P glyph", "Write", false, click(adc, "IN1P0101off"), [=] { return on(adc, "IN1P0101on"); }},
        {"ADC OSR1 combo", "Write", false, [=, this] { Session::Choose(s.Find<QComboBox>(adc, "TXOSR1"), 3); },
         [=, this] { return s.Find<QComboBox>(adc, "TXOSR1")->currentIndex() == 3; }},
        {"op-amp ENOP1 toggle", "Write", false, click(P().OPForm, "pnlEnop1"),
         [this] { return LookOf(Button(P().OPForm, "pnlEnop1")) == Look::ToggleOn; }},
        {"DAC DAPS glyph", "Write", false, click(P().DACForm, "btnDapsOff1"),
         [=, this] { return on(P().DACForm, "btnDapsOn1"); }},
        {"body-fat panel SW12", "Write", false, click(P().bodyfatGUIForm, "btnSWOff12"),
         [=, this] { return on(P().bodyfatGUIForm, "btnSWOn12"); }},
        {"generator divider", "Write", false, [=] { Session::Choose(gen->CLKD_ComboBox, 3); },
         [=] { return gen->CLKD_ComboBox->currentIndex() == 3; },
         [this] { SetRegister(GeneratorControlRegister, 0x0C); }},
        {"register view byte", "Write", false,
         [=] {
           reg->SByteReg->setCurrentCell(1, 0);
           GridType(reg->SByteReg, "5a\r");
         },
         [=] { return reg->SByteReg->Cell(0, 1) == "5A"; }, [=, this] { P().MainPanel->OpenPanel(reg, 2); }},
        {"memory view keypad", "Write", false,
         [=, this] { TypeIntoKeypad(*P().MxPopSelHex, [=] { GridDoubleClick(ram->SGD, col, row); }, "5a"); },
         [=] { return ram->SGD->Cell(col, row) == "5A"; },
         [=, this] {
           P().MainPanel->OpenPanel(ram, 1);
           ram->PBankClick(0);
         }},
        {"Read ADC", "Read ADC", false, click(adc, "BRDADC1")},
        {"SLEEP", "SLEEP", false, menu("SLEEP1")},
        // Jobs: one message box.
        {"Catch ADC", "Catch ADC", true, [=] { anx->CatchADC->click(); }},
        {"Ca. Temp", "Ca. Temp", true, click(anx, "BFlashRD")},
        {"ADC-Temp", "ADC-Temp", true, click(anx, "BADC")},
        {"Int. ADC", "Int.  ADC", true, click(anx, "PreViewADC"), [=] { return anx->Timer1->isActive(); }},
        {"Restore ADC", "Restore ADC", true, menu("RestoreADC")},
        {"I/Q Calculate", "I/Q Test Calculate", true, [=] { iq->Pcalculate->click(); }},
        {"CAP TEST", "CAP TEST", true, [=] { iq->PCAPTEST->click(); }, {}, {}, true},
        {"I/Q OneShot", "OneShot", true, click(iq, "PIQTEST0")},
        {"I/Q Loop Test", "Loop Test", true, click(iq, "LoopTest"), [=] { return iq->Timer2->isActive(); }},
        {"body-fat Calculate", "Body fat Calculate", true, click(bf, "btnCalculate")},
        {"Impedance Test", "Impedance Test", true, click(bf, "btnImpedanceTest"), {}, {}, true},
        {"Rref(OHM)= label", "Impedance Test", true, [=, this] { Session::Release(s.Find<QLabel>(bf, "labRref")); },
         {}, {}, true},
        {"Auto Test", "Auto Test", true, click(bf, "btnAutoTest")},
        {"Switch Test Begin", "Switch Test", true, [=] { sw->TestBegin->click(); }},
        {"Switch Test Send", "Switch Test Send", true, [=] { sw->SendTO40Q26->click(); }},
        {"Switch Test Review", "Switch Test Review", true, [=] { Session::Release(sw->PReview[0]); }, {},
         [=] {
           sw->SwitCh[0]->setChecked(true);
           sw->SwitChClick(0);
         }},
        {"Generator", "Generator", true, [=] { gen->Button1->click(); }},
        {"Vod Correction", "Vod Correction", true, [=] { gen->VodCorrection->click(); }, {}, {}, true},
        {"Scan", "Scan", true, [=] { gen->btnScan->click(); }, [=] { return gen->btnScan->text() != "Scan"; }, {},
         true},
        {"Load RAM", "Load RAM", true, menu("LoadRAM")},
        {"Load Data(VI52R7718)", "Load Data(VI52R7718)", true, menu("LoadVI52R7718")},
    };
  }

  void ExpectRefused(const Control& c) {
    if (c.prepare) c.prepare();
    const std::vector<uint8_t> shadow = s.Shadow();
    s.sim.board.ClearLog();
    s.sim.dialogs.messages.clear();
    s.sim.dialogs.fileRequests.clear();
    P().MainPanel->StatusBar1->SetText(0, QString());
    c.use();
    EXPECT_EQ(s.Sent(), std::vector<Bytes>{});
    EXPECT_EQ(s.Shadow(), shadow);
    EXPECT_EQ(ViewsAgainstShadow(P()), std::vector<std::string>{});
    if (c.showsTheUse) {
      EXPECT_FALSE(c.showsTheUse());
    }
    const QString told = c.told + " Fail: " + kNotConnected;
    EXPECT_EQ(s.Messages(), c.box ? QStringList{told} : QStringList{});
    EXPECT_EQ(Status(), c.box ? QString() : told);
    EXPECT_TRUE(s.sim.dialogs.fileRequests.isEmpty());  // no file asked for
    EXPECT_TRUE(P().Jobs.Idle());
  }
};

TEST_F(NoLink, ControlsSendNothingAndSayTheBoardIsNotConnected) {
  const std::vector<Control> controls = Controls();
  ASSERT_EQ(P().G.Channels[0].Devc.Opened, 0);
  for (const Control& c : controls) {
    SCOPED_TRACE(testing::Message() << "before any scan, " << c.name);
    if (!c.onceEnabled) ExpectRefused(c);
  }

  // Connected: CAP TEST and Impedance Test offered by their calibrations, the trim and
  // the scan by the firmware name. Then the board is pulled out and the next read
  // closes the link; plugged in again, it waits for a scan.
  s.Menu("USBScan");
  s.Menu("Menu_ReadChip");
  P().IQForm->rbACMode->setChecked(true);
  P().IQForm->Pcalculate->click();
  Button(P().bodyFatForm, "btnCalculate")->click();
  s.Menu("WaveGen");
  ASSERT_TRUE(P().IQForm->PCAPTEST->isEnabled());
  ASSERT_TRUE(Button(P().bodyFatForm, "btnImpedanceTest")->isEnabled());
  ASSERT_TRUE(P().WaveGenForm->VodCorrection->isEnabled());
  s.sim.board.UnplugAll();
  s.Menu("Menu_ReadChip");
  ASSERT_EQ(P().G.Channels[0].Devc.Opened, 0);
  s.sim.board.ClearFaults();
  UseBoardKind(s.sim.board, SimBoard::Kind::Driver);
  for (const Control& c : controls) {
    SCOPED_TRACE(testing::Message() << "after an unplug, " << c.name);
    ExpectRefused(c);
  }

  // Scanned again: a panel's write reaches the chip, and nothing is said.
  s.Menu("USBScan");
  s.sim.board.ClearLog();
  P().MainPanel->StatusBar1->SetText(0, QString());
  Button(P().ADCForm, "PENAD1")->click();
  EXPECT_FALSE(s.Sent().empty());
  EXPECT_EQ(Status(), QString());
  EXPECT_EQ(LookOf(Button(P().ADCForm, "PENAD1")), Look::ToggleOn);
}

// A job runs while no board is open (the temperature test, which measures with its
// instruments alone when it finds none): another job's click is told of the running
// job, not of the board. Once it has ended, the click is told of the board.
TEST_F(NoLink, ARunningJobIsToldBeforeTheMissingBoard) {
  TemperatureOnAi1(s);
  s.sim.board.RemoveAll();
  s.sim.dialogs.messages.clear();
  bool clicked = false;
  QTimer poller;
  QObject::connect(&poller, &QTimer::timeout, [&] {
    if (clicked || !P().TMP->Running) return;
    clicked = true;
    P().AnxADC->CatchADC->click();
  });
  poller.start(0);
  P().TMP->TTest->click();
  ASSERT_TRUE(clicked);
  EXPECT_EQ(s.Notices(), QStringList{"T-Test is running: stop it first"});
  EXPECT_TRUE(s.Messages().isEmpty());

  s.ClearShown();
  s.sim.board.ClearLog();
  P().AnxADC->CatchADC->click();
  EXPECT_EQ(s.Messages(), QStringList{"Catch ADC Fail: " + kNotConnected});
  EXPECT_TRUE(s.Sent().empty());
}

}  // namespace
