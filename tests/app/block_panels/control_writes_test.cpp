// Every control of the ADC, op-amp, DAC and body-fat panels that writes a register field,
// and a byte typed into the register view: a change writes its own field and keeps the
// register's other bits; a change whose write does not go out (its transfer fails, or
// the link is closed) leaves chip and shadow as they were, and the control shows the
// shadow again at once.
#include <QComboBox>
#include <QLabel>
#include <functional>
#include <utility>
#include <vector>

#include "app/block_panels/block_panel_fixture.h"
#include "app/support/view_fixture.h"
#include "block_panels/adc_panel.h"
#include "block_panels/adc_spots.h"
#include "block_panels/bodyfat_panel.h"
#include "block_panels/dac_panel.h"
#include "block_panels/opamp_panel.h"
#include "shell/register_view.h"
#include "shell/view_controls.h"
#include "support/board_faults.h"

namespace {

// One row of a control table: the register a control writes, the byte it must hold first, the byte
// the change must leave on chip and in the shadow, the user action, and what the control shows
// before and after.
struct ControlCase {
  const char* control;
  int address;
  uint8_t before, after;  // the register before the change, and the byte the change writes
  // Runs three times per row (a good write, a failed transfer, a closed link), each time from the
  // same settled register, so it must not depend on what an earlier run left.
  std::function<void()> change;
  std::function<QString()> shown;  // what the control shows
  // Also expected after each change whose write does not go out, since the control must fall back
  // to the shadow at once.
  const char* shownBefore;
  const char* shownAfter;
};

class ControlWrites : public BlockPanelTest {
protected:
  void SetUp() override {
    BlockPanelTest::SetUp();
    // Runs after the base SetUp, so it applies on top of whatever board state that set up.
    sim.board.analog.reset();  // a chip that converts nothing
  }

  // The register in the shadow and on the chip, and every window refreshed from it.
  void Settle(int address, uint8_t value) {
    ChipHolds(address, value);
    // Repaints every window from the settled shadow, so the shownBefore check sees the register
    // rather than a leftover from the previous row.
    Up().RunRefreshChain();
  }
  // The link counts as open only while the first channel's device reports Opened equal to 1.
  bool LinkOpen() const { return prog->G.Channels[0].Devc.Opened == 1; }

  // Each row runs in three passes in a fixed order. The failed-transfer pass is what closes the
  // link, and the closed-link pass relies on that. The next row then reopens the link before it
  // starts.
  void Run(const std::vector<ControlCase>& cases) {
    for (const ControlCase& c : cases) {
      SCOPED_TRACE(c.control);
      // Drops any fault still armed from the previous row, so a good write is not failed by it.
      sim.board.ClearFaults();
      // The previous row's last pass leaves the link closed; if reopening fails, the row stops
      // here instead of reporting every check as failed.
      if (!LinkOpen()) {
        ASSERT_TRUE(prog->Transport.OpenDevice(prog->G.Channels[0].Devc));
      }
      Settle(c.address, c.before);
      ASSERT_EQ(c.shown(), c.shownBefore);
      // Empties the log so Writes() holds only what this change sends.
      sim.board.ClearLog();
      c.change();
      // Exactly one write, to this row's register, carrying the whole byte. A write that disturbed
      // the register's other bits would show a different value here. For example, the IN1P glyph
      // turns 3Ah into 5Ah, so only the high nibble changes.
      EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{{c.address, c.after}}));
      EXPECT_EQ(Shadow(c.address), c.after);
      EXPECT_EQ(sim.board.chip.Peek(c.address), c.after);
      // The control must show the new value once the write has gone through.
      EXPECT_EQ(c.shown(), c.shownAfter);

      // The transfer of the write fails, which closes the link; then the same change
      // with the link closed.
      for (bool linkClosed : {false, true}) {
        SCOPED_TRACE(linkClosed ? "link closed" : "transfer failed");
        Settle(c.address, c.before);
        ASSERT_EQ(c.shown(), c.shownBefore);
        // Open in the transfer-failed pass; closed in the link-closed pass, because the failed
        // transfer before it closed the link.
        ASSERT_EQ(LinkOpen(), !linkClosed);
        sim.board.ClearLog();
        // A command failure is armed only while the link is open; in the closed-link pass, nothing
        // should reach the board at all.
        if (!linkClosed) FailCommandOf(sim.board, 1);
        c.change();
        if (linkClosed) {
          // With the link closed the change must not even try to send; a failed transfer, by
          // contrast, may have sent bytes before failing.
          EXPECT_TRUE(Sent().empty());
        }
        // Both passes end with the link closed: the failure closes it in the first pass, and the
        // second pass must not reopen it.
        EXPECT_FALSE(LinkOpen());
        // Chip and shadow keep the byte from before the change, and the control repaints from the
        // shadow without waiting for a refresh.
        EXPECT_EQ(sim.board.chip.Peek(c.address), c.before);
        EXPECT_EQ(Shadow(c.address), c.before);
        EXPECT_EQ(c.shown(), c.shownBefore);
      }
    }
  }

  // ---- Changes as the user makes them ----
  std::function<void()> Press(QObject* panel, const char* name) {
    // The button is looked up each time the change runs, not when the table is built.
    return [this, panel, name] { Button(panel, name)->click(); };
  }
  std::function<void()> Pick(QObject* panel, const char* combo, const char* text) {
    // Chooses the combo item by its text through the fixture's Choose, as a user pick would.
    return [this, panel, combo, text] { Choose(Find<QComboBox>(panel, combo), text); };
  }
  std::function<void()> PickIndex(QObject* panel, const char* combo, int index) {
    return [this, panel, combo, index] {
      QComboBox* c = Find<QComboBox>(panel, combo);
      // setCurrentIndex alone does not raise QComboBox::activated, which Qt emits only for a
      // user's choice, so that signal is emitted by hand after the index is set.
      c->setCurrentIndex(index);
      emit c->activated(index);
    };
  }

  // ---- What a control shows ----
  // A switch: "closed" or "open" ("both", "none" when its glyphs disagree).
  std::function<QString()> Switch(QObject* panel, QString closed, QString open) {
    return [this, panel, closed, open] {
      // A glyph counts as showing when it is not hidden. Every row expects "open" or "closed", so
      // a switch showing both glyphs or neither fails its row.
      const bool c = !Button(panel, closed)->isHidden(), o = !Button(panel, open)->isHidden();
      return c == o ? QString(c ? "both" : "none") : QString(c ? "closed" : "open");
    };
  }
  // A selector: the positions whose closed glyph shows, and its combo's text.
  std::function<QString()> Selector(QObject* panel, std::function<QString(int)> closedName, int count,
                                    const QString& combo) {
    return [this, panel, closedName, count, combo] {
      QStringList closed;
      for (int i = 0; i < count; ++i)
        if (!Button(panel, closedName(i))->isHidden()) closed << QString::number(i);
      return closed.join(",") + " " + Find<QComboBox>(panel, combo)->currentText();
    };
  }
  std::function<QString()> AdcSelector(const char* field, int count) {
    // AdcGlyphName with true supplies the closed glyph's name for position i.
    return Selector(prog->ADCForm, [field](int i) { return AdcGlyphName(field, i, true); }, count,
                    QString("TX") + field);
  }
  std::function<QString()> DacSelector(const QString& part, const QString& combo) {
    // Four positions whose closed glyphs are named btn<part>On0 to btn<part>On3, such as
    // btnDansOn2.
    return Selector(prog->DACForm, [part](int i) { return "btn" + part + "On" + QString::number(i); }, 4, combo);
  }
  // A toggle panel: "on" or "off".
  std::function<QString()> Toggle(QObject* panel, const char* name) {
    // Only Look::ToggleOn reads as "on"; every other look reads as "off".
    return [this, panel, name] { return QString(LookOf(Button(panel, name)) == Look::ToggleOn ? "on" : "off"); };
  }
  // A combo and the caption that goes with it.
  std::function<QString()> Captioned(QObject* panel, const char* combo, const char* caption) {
    return [this, panel, combo, caption] {
      // The combo's text, a space, then the caption label's text, such as "001 ADGN = X1/2".
      return Find<QComboBox>(panel, combo)->currentText() + " " + Label(panel, caption)->text();
    };
  }
  static std::function<QString()> Both(std::function<QString()> a, std::function<QString()> b) {
    // Static because it captures nothing from the fixture; it joins the two texts with a space.
    return [a, b] { return a() + " " + b(); };
  }
};

TEST_F(ControlWrites, AdcPanel) {
  QObject* adc = prog->ADCForm;
  // The selectors' combos are found by the field's name; TXIN1P and the others.
  const auto in1p = AdcSelector("IN1P", 16), in1n = AdcSelector("IN1N", 16);
  // Here VR1P is bits 7:6 of 14h and VR1N is bits 5:4. Picking "11" for VR1P turns 50h into D0h.
  const auto vr1p = AdcSelector("VR1P", 4), vr1n = AdcSelector("VR1N", 4);
  // The TXINX combo's text followed by the names of the visible INX widgets among the four. Each
  // row expects exactly one of them to be visible.
  const auto converter = [this, adc] {
    QStringList shown;
    for (const char* p : {"INX00", "INX01", "INX10", "INX11"})
      if (!Find<QWidget>(adc, p)->isHidden()) shown << p;
    return Find<QComboBox>(adc, "TXINX")->currentText() + " " + shown.join(",");
  };
  // Shared by the IN1SToff, IN1STon and PINIS rows, which all flip bit 3 of 0Ch (56h and 5Eh).
  const auto shortSwitch = Switch(adc, "IN1STon", "IN1SToff");
  // Shared by the PENAD1, OP3NET1_S1 and OP3NET1_S3 rows. All three set bit 7 of 0Ch (56h to D6h)
  // and are checked through the PENAD1 toggle.
  const auto enadc = Toggle(adc, "PENAD1");
  // 13h: IN1P 3, IN1N 10. 14h: VR1P 1, VR1N 1. 12h: VDDAX 5, INX 1. 0Ch: ENREFO, ENOP,
  // VR1GN, ENACM set. 10h: PGA 5, AD1GN 1, LDOM 2. 11h: DC1S 3, OSR1 5. 02h: HAOM 2,
  // CNTS 2, HAOSEL 1, DADC 1. 05h: TS, TPSCH set. 01h: IRQ mode 0, HS, IRQSEL set.
  const std::vector<ControlCase> cases = {
      {"IN1P glyph", 0x13, 0x3A, 0x5A, Press(adc, "IN1P0101off"), in1p, "3 0011", "5 0101"},
      {"TXIN1P", 0x13, 0x3A, 0x9A, PickIndex(adc, "TXIN1P", 9), in1p, "3 0011", "9 1001"},
      {"IN1N glyph", 0x13, 0x3A, 0x36, Press(adc, "IN1N0110off"), in1n, "10 1010", "6 0110"},
      {"TXIN1N", 0x13, 0x3A, 0x34, PickIndex(adc, "TXIN1N", 4), in1n, "10 1010", "4 0100"},
      {"VR1P glyph", 0x14, 0x50, 0x90, Press(adc, "VR1P10off"), vr1p, "1 01", "2 10"},
      {"TXVR1P", 0x14, 0x50, 0xD0, Pick(adc, "TXVR1P", "11"), vr1p, "1 01", "3 11"},
      {"VR1N glyph", 0x14, 0x50, 0x60, Press(adc, "VR1N10off"), vr1n, "1 01", "2 10"},
      {"TXVR1N", 0x14, 0x50, 0x40, Pick(adc, "TXVR1N", "00"), vr1n, "1 01", "0 00"},
      {"TXINX", 0x12, 0xA8, 0xB0, PickIndex(adc, "TXINX", 2), converter, "01 INX01", "10 INX10"},
      {"IN1SToff", 0x0C, 0x56, 0x5E, Press(adc, "IN1SToff"), shortSwitch, "open", "closed"},
      {"IN1STon", 0x0C, 0x5E, 0x56, Press(adc, "IN1STon"), shortSwitch, "closed", "open"},
      {"PINIS", 0x0C, 0x56, 0x5E, Press(adc, "PINIS"), shortSwitch, "open", "closed"},
      {"TXAD1GN", 0x10, 0xA6, 0xB6, PickIndex(adc, "TXAD1GN", 5), Captioned(adc, "TXAD1GN", "TXAD1GNS"),
       "001 ADGN = X1/2", "101 ADGN = X8"},
      {"LDOM1_ComboBox", 0x10, 0xA6, 0xA5, PickIndex(adc, "LDOM1_ComboBox", 1),
       Captioned(adc, "LDOM1_ComboBox", "TXLDOM1"), "10 LDOM=VDD(<1.5mA)", "01 LDOM=VDD"},
      {"TXDC1S", 0x11, 0x35, 0x95, PickIndex(adc, "TXDC1S", 9), Captioned(adc, "TXDC1S", "TXDC1SS"),
       "0011 S + VRE*3/8", "1001 S - VRE*1/8"},
      {"TXOSR1", 0x11, 0x35, 0x33, PickIndex(adc, "TXOSR1", 3), Captioned(adc, "TXOSR1", "TXOSR1S"),
       "0101 ADC_CK / 1000", "0011 ADC_CK / 250"},
      {"TXDADC1", 0x02, 0xA5, 0xA6, PickIndex(adc, "TXDADC1", 2), Captioned(adc, "TXDADC1", "TXDADCS1"),
       "01 6.4 MHz ÷8", "10 6.4 MHz ÷2"},
      {"TXVDDAX", 0x12, 0xA8, 0xC8, PickIndex(adc, "TXVDDAX", 6), Captioned(adc, "TXVDDAX", "TXVDDAS1"),
       "101 VDDAX=4.0 V", "110 VDDAX=4.5 V"},
      {"TXIRQM", 0x01, 0x0A, 0x2A, PickIndex(adc, "TXIRQM", 1), Captioned(adc, "TXIRQM", "LIRQM"),
       "00 IRQ MODE=Disable", "01 IRQ MODE=Low Level Mode"},
      {"PVR1GN", 0x0C, 0x56, 0x52, Press(adc, "PVR1GN"), Both(Toggle(adc, "PVR1GN"), [this, adc] {
         // Pairs the PVR1GN toggle's look with the TXVR1GN caption. Clearing bit 2 of 0Ch (56h to
         // 52h) must turn the toggle off and change the caption from "x 1/2" to "x 1".
         return Label(adc, "TXVR1GN")->text();
       }), "on VREGN = x 1/2", "off VREGN = x 1"},
      {"PENAD1", 0x0C, 0x56, 0xD6, Press(adc, "PENAD1"), enadc, "off", "on"},
      {"OP3NET1_S1", 0x0C, 0x56, 0xD6, Press(adc, "OP3NET1_S1"), enadc, "off", "on"},
      {"OP3NET1_S3", 0x0C, 0x56, 0xD6, Press(adc, "OP3NET1_S3"), enadc, "off", "on"},
      {"PAD1RST", 0x0C, 0x56, 0x57, Press(adc, "PAD1RST"), Toggle(adc, "PAD1RST"), "off", "on"},
      {"PENLDO", 0x0C, 0x56, 0x76, Press(adc, "PENLDO"), Toggle(adc, "PENLDO"), "off", "on"},
      {"PENREFO", 0x0C, 0x56, 0x16, Press(adc, "PENREFO"), Toggle(adc, "PENREFO"), "on", "off"},
      {"PENOP", 0x0C, 0x56, 0x46, Press(adc, "PENOP"), Toggle(adc, "PENOP"), "on", "off"},
      {"POSM", 0x02, 0xA5, 0xAD, Press(adc, "POSM"), Toggle(adc, "POSM"), "off", "on"},
      {"PENTPS", 0x05, 0x05, 0x07, Press(adc, "PENTPS"), Toggle(adc, "PENTPS"), "off", "on"},
      {"PTPSCH", 0x05, 0x05, 0x01, Press(adc, "PTPSCH"), Toggle(adc, "PTPSCH"), "on", "off"},
      {"PTS", 0x05, 0x05, 0x04, Press(adc, "PTS"), Toggle(adc, "PTS"), "on", "off"},
      {"PIRQSEL", 0x01, 0x0A, 0x08, Press(adc, "PIRQSEL"), Toggle(adc, "PIRQSEL"), "on", "off"},
      {"PIRQEN", 0x01, 0x0A, 0x1A, Press(adc, "PIRQEN"), Toggle(adc, "PIRQEN"), "off", "on"},
      {"PHS", 0x01, 0x0A, 0x02, Press(adc, "PHS"), Toggle(adc, "PHS"), "on", "off"},
  };
  Run(cases);
}

TEST_F(ControlWrites, OpAmpPanel) {
  QObject* op = prog->OPForm;
  // Builds the switch for the glyph pair <prefix>On<n> and <prefix>Off<n>. Pressing an open glyph
  // sets its bit: for example, btnOp1oOff2 turns A1h into B1h at 1Ch. Pressing a closed glyph
  // clears its bit: btnOp2pOn1 turns 5Ah into 58h at 21h.
  auto bank = [this, op](const char* prefix, int n) {
    return Switch(op, QString("%1On%2").arg(prefix).arg(n), QString("%1Off%2").arg(prefix).arg(n));
  };
  // 1Ch: OP1O 28h, RFB 1. 20h: OP2N89 1, OP2NET1 6, RFB2 2. 24h: SW Ah, ENOP 5.
  const std::vector<ControlCase> cases = {
      {"OP1O bank", 0x1C, 0xA1, 0xB1, Press(op, "btnOp1oOff2"), bank("btnOp1o", 2), "open", "closed"},
      {"OP1P bank", 0x1D, 0x5A, 0x7A, Press(op, "btnOp1pOff5"), bank("btnOp1p", 5), "open", "closed"},
      {"OP1N bank", 0x1E, 0x5A, 0x5B, Press(op, "btnOp1nOff0"), bank("btnOp1n", 0), "open", "closed"},
      {"OP2N bank", 0x1F, 0x5A, 0x5E, Press(op, "btnOp2nOff2"), bank("btnOp2n", 2), "open", "closed"},
      {"OP2N89 bank", 0x20, 0x5A, 0xDA, Press(op, "btnOp2nOff9"), bank("btnOp2n", 9), "open", "closed"},
      {"OP2NET1 bank", 0x20, 0x5A, 0x5E, Press(op, "btnOp2Net1Off4"), bank("btnOp2Net1", 4), "open", "closed"},
      {"OP2P bank", 0x21, 0x5A, 0x58, Press(op, "btnOp2pOn1"), bank("btnOp2p", 1), "closed", "open"},
      {"0P3N bank", 0x22, 0x5A, 0x7A, Press(op, "btnOp3nOff5"), bank("btnOp3n", 5), "open", "closed"},
      {"OP3P bank", 0x23, 0x5A, 0x5B, Press(op, "btnOp3pOff0"), bank("btnOp3p", 0), "open", "closed"},
      {"SW bank", 0x24, 0xA5, 0xB5, Press(op, "btnSwOff1"), bank("btnSw", 1), "open", "closed"},
      {"cmbRfb", 0x1C, 0xA1, 0xA3, Pick(op, "cmbRfb", "11"), Captioned(op, "cmbRfb", "lblRfb"), "01 50K", "11 500K"},
      {"cmbRfb2", 0x20, 0x5A, 0x58, Pick(op, "cmbRfb2", "00"), Captioned(op, "cmbRfb2", "lblRfb2"), "10 100K",
       "00 10K"},
      {"pnlEnop1", 0x24, 0xA5, 0xA4, Press(op, "pnlEnop1"), Toggle(op, "pnlEnop1"), "on", "off"},
      {"pnlEnop2", 0x24, 0xA5, 0xA7, Press(op, "pnlEnop2"), Toggle(op, "pnlEnop2"), "off", "on"},
      {"pnlEnop3", 0x24, 0xA5, 0xA1, Press(op, "pnlEnop3"), Toggle(op, "pnlEnop3"), "on", "off"},
  };
  Run(cases);
}

TEST_F(ControlWrites, DacPanel) {
  QObject* dac = prog->DACForm;
  // 15h and 19h: ENDA, DADCS set, DAPS 0, DANS 1. 16h: DAOE 2, DAOE2 1.
  const std::vector<ControlCase> cases = {
      {"DANS glyph", 0x15, 0xA1, 0xA2, Press(dac, "btnDansOff2"), DacSelector("Dans", "cmbDans"), "1 01", "2 10"},
      {"cmbDans", 0x15, 0xA1, 0xA0, Pick(dac, "cmbDans", "00"), DacSelector("Dans", "cmbDans"), "1 01", "0 00"},
      {"DAPS glyph", 0x15, 0xA1, 0xA5, Press(dac, "btnDapsOff1"), DacSelector("Daps", "cmbDaps"), "0 00", "1 01"},
      {"cmbDaps", 0x15, 0xA1, 0xA9, Pick(dac, "cmbDaps", "10"), DacSelector("Daps", "cmbDaps"), "0 00", "2 10"},
      {"DAOE glyph", 0x16, 0x90, 0x50, Press(dac, "btnDaoeOff1"), DacSelector("Daoe", "cmbDaoe"), "2 10", "1 01"},
      {"cmbDaoe", 0x16, 0x90, 0x10, Pick(dac, "cmbDaoe", "00"), DacSelector("Daoe", "cmbDaoe"), "2 10", "0 00"},
      {"DANS2 glyph", 0x19, 0xA1, 0xA2, Press(dac, "btnDans2Off2"), DacSelector("Dans2", "cmbDans2"), "1 01",
       "2 10"},
      {"cmbDans2", 0x19, 0xA1, 0xA0, Pick(dac, "cmbDans2", "00"), DacSelector("Dans2", "cmbDans2"), "1 01", "0 00"},
      {"DAPS2 glyph", 0x19, 0xA1, 0xA5, Press(dac, "btnDaps2Off1"), DacSelector("Daps2", "cmbDaps2"), "0 00",
       "1 01"},
      {"cmbDaps2", 0x19, 0xA1, 0xA9, Pick(dac, "cmbDaps2", "10"), DacSelector("Daps2", "cmbDaps2"), "0 00", "2 10"},
      {"DAOE2 glyph", 0x16, 0x90, 0xA0, Press(dac, "btnDaoe2Off2"), DacSelector("Daoe2", "cmbDaoe2"), "1 01",
       "2 10"},
      {"cmbDaoe2", 0x16, 0x90, 0x80, Pick(dac, "cmbDaoe2", "00"), DacSelector("Daoe2", "cmbDaoe2"), "1 01", "0 00"},
      {"pnlEnda", 0x15, 0xA1, 0x21, Press(dac, "pnlEnda"), Toggle(dac, "pnlEnda"), "on", "off"},
      {"pnlEnda2", 0x19, 0xA1, 0x21, Press(dac, "pnlEnda2"), Toggle(dac, "pnlEnda2"), "on", "off"},
      {"pnlDadcs", 0x15, 0xA1, 0x81, Press(dac, "pnlDadcs"), Toggle(dac, "pnlDadcs"), "on", "off"},
      {"pnlDadcs2", 0x19, 0xA1, 0x81, Press(dac, "pnlDadcs2"), Toggle(dac, "pnlDadcs2"), "on", "off"},
      {"DALH", 0x15, 0xA1, 0xE1, Press(dac, "btnDalhoff"), Switch(dac, "btnDalhOn", "btnDalhoff"), "open",
       "closed"},
      {"DALH2", 0x19, 0xA1, 0xE1, Press(dac, "btnDalh2Off"), Switch(dac, "btnDalh2On", "btnDalh2Off"), "open",
       "closed"},
  };
  // The rows for 15h and 19h use the same bytes. For example, the DANS glyph turns A1h into A2h
  // for either DAC, so both copies of the layout are held to one mapping.
  Run(cases);
}

TEST_F(ControlWrites, BodyfatPanel) {
  QObject* bf = prog->bodyfatGUIForm;
  // For example, sw("SW", 15) names btnSWOn15 and btnSWOff15. That switch sets bit 0 of 28h (2Ah
  // to 2Bh), while pressing btnSWOn12 clears bit 3 (2Ah to 22h).
  auto sw = [this, bf](const char* kind, int n) {
    return Switch(bf, QString("btn%1On%2").arg(kind).arg(n), QString("btn%1Off%2").arg(kind).arg(n));
  };
  // 25h: F_LOOP 5, AI8 set. 26h: DACCN3 9, LPF_O set. 27h: DAC2CN2 9. 28h: RAMBANK 2Ah.
  const std::vector<ControlCase> cases = {
      {"SW1", 0x25, 0x2A, 0xAA, Press(bf, "btnSWOff1"), sw("SW", 1), "open", "closed"},
      {"1F5", 0x25, 0x2A, 0x3A, Press(bf, "btn1FOff5"), sw("1F", 5), "open", "closed"},
      {"SW3", 0x26, 0x4A, 0x6A, Press(bf, "btnSWOff3"), sw("SW", 3), "open", "closed"},
      {"SW7", 0x27, 0x48, 0x58, Press(bf, "btnSWOff7"), sw("SW", 7), "open", "closed"},
      {"SW15", 0x28, 0x2A, 0x2B, Press(bf, "btnSWOff15"), sw("SW", 15), "open", "closed"},
      {"SW12", 0x28, 0x2A, 0x22, Press(bf, "btnSWOn12"), sw("SW", 12), "closed", "open"},
      {"SW9", 0x28, 0x2A, 0x6A, Press(bf, "btnSWOff9"), sw("SW", 9), "open", "closed"},
  };
  Run(cases);
}

// A byte typed into the register view's value cell of 30h (ADCP6, the eleventh byte
// register: column 1 of the second pair of rows) and entered.
TEST_F(ControlWrites, RegisterViewTypedByte) {
  TMx_Reg2* reg = prog->Mx_Reg2;
  // Stops the test if the grid does not hold ADCP6 where this layout puts it, since the typed cell
  // below would then belong to another register.
  ASSERT_EQ(reg->SByteReg->Cell(1, 2), "ADCP6");
  const std::vector<ControlCase> cases = {
      {"typed byte", 0x30, 0x5A, 0x3C,
       [reg] {
         reg->SByteReg->setCurrentCell(3, 1);  // row, column
         // The byte is typed in lowercase hex and entered with a carriage return; the cell must
         // then show it in uppercase as "3C".
         GridType(reg->SByteReg, "3c\r");
       },
       [reg] { return reg->SByteReg->Cell(1, 3); }, "5A", "3C"},
  };
  // The typed byte goes through the same three passes, so after a failed or unsent write the cell
  // must show "5A" again.
  Run(cases);
}

}  // namespace
