// A stream capture on a board, driver or HID, that loses the reply of one command: the
// capture ends with what came before it and says so, nothing follows the lost reply,
// the shadow holds what the chip holds and the register and memory views show the
// shadow. So do they after every other capture of the window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <algorithm>
#include <functional>

#include "adc_analysis/switch_channel_test.h"
#include "analysis_program_fixture.h"
#include "app/support/views_show_shadow.h"
#include "support/board_faults.h"

namespace {

// The raw word an ADC capture decodes to v (positive words are halved).
uint32_t AdcWord(int v) { return static_cast<uint32_t>(2 * v) & 0xFFFFFF; }

struct CaptureFaults : AnalysisProgramTest {
  // Every sample 100, eleven a poll: 64 are kept after the first 13 are dropped.
  void SetUp() override {
    AnalysisProgramTest::SetUp();
    sim.board.samplesPerPoll = 11;
    sim.board.streamSource = [](uint64_t) { return static_cast<int32_t>(AdcWord(100)); };
  }
  // Connected anew (the link opened again, so register 02h is not read on it), the
  // interrupt enables cleared (so that each capture's stream start changes them), the
  // chip as the shadow.
  void Connect() {
    prog->Transport.CloseDevice(prog->G.Channels[0].Devc);
    Click("USBScan");
    ASSERT_EQ(prog->MainPanel->StatusBar1->Text(0), "USB On Line");
    ASSERT_TRUE(prog->Mx_UP->WriteReg(kIrqen, 0x00, 0));
    ChipFromShadow(sim.board.chip, prog->G.Channels[0].RegShadow);
    sim.board.ClearLog();
  }
  // Chip, shadow and views agree (the I/Q conversion results 06h..0Bh, which the chip
  // changes by itself, aside when told), and the views mark the interrupt enables as
  // changed when, and only when, the capture changed them.
  void ExpectViewsShowTheChip(bool besideConversionResults = false) const {
    std::vector<std::string> differ = ShadowAgainstChip(prog->G.Channels[0].RegShadow, sim.board.chip);
    if (besideConversionResults)
      std::erase_if(differ, [](const std::string& d) { return d >= "006h" && d < "00Ch"; });
    EXPECT_EQ(differ, std::vector<std::string>{});
    EXPECT_EQ(ViewsAgainstShadow(*prog), std::vector<std::string>{});
    EXPECT_EQ(prog->G.RegChanged[kIrqen] != 0, prog->G.Channels[0].RegShadow[kIrqen] != 0);
  }
  static constexpr int kIrqen = 0x01;
  // The values the grid shows that are not the stream's 100.
  std::vector<std::string> OtherValues() const {
    std::vector<std::string> out;
    for (int i = 0; i < prog->G.SampleCount; ++i)
      if (w->st.MemoryF.Text(i) != "100") out.push_back(std::to_string(i) + ": " + w->st.MemoryF.Text(i).toStdString());
    return out;
  }
};

TEST_F(CaptureFaults, ALostReplyEndsTheCaptureWithTheSamplesBeforeIt) {
  // Commands: the read of 02h (not read on this link: it is written with what the chip
  // holds), its two writes, the stream start, the write of 01h, the polls (seven of
  // eleven samples for the 13 dropped and 64 kept), the stop.
  const struct {
    const char* what;
    int command;
    int kept;  // samples kept when the reply is lost
  } points[] = {{"the read of 02h", 1, 0},
                {"the first write of 02h", 2, 0},
                {"the stream start", 4, 0},
                {"the write of 01h", 5, 0},
                {"the fourth poll", 9, 3 * 11 - 13}};
  // A command's own bytes, without what the packet buffer held after them.
  auto head = [](const Bytes& b) { return Bytes(b.begin(), b.begin() + std::min<size_t>(b.size(), 3)); };
  for (SimBoard::Kind kind : BoardKinds) {
    UseBoard(kind);
    Connect();
    ASSERT_EQ(ViewsAgainstShadow(*prog), std::vector<std::string>{}) << "before the capture";
    w->CatchADC->click();
    const std::vector<Bytes> clean = Sent();
    ASSERT_EQ(prog->G.SampleCount, 7 * 11 - 13);
    // The stream start set the interrupt enables.
    EXPECT_EQ(sim.board.chip.Peek(kIrqen), 0x14);
    ExpectViewsShowTheChip();
    for (const auto& p : points)
      for (BoardFault fault : AllReplyFaults) {
        SCOPED_TRACE(testing::Message() << KindName(kind) << ", " << p.what << ", " << FaultName(fault));
        sim.board.ClearFaults();
        Connect();
        FaultReplyOf(sim.board, p.command, fault);
        w->CatchADC->click();
        sim.board.ClearFaults();
        const std::vector<Bytes> sent = Sent();
        ASSERT_GE(sent.size(), static_cast<size_t>(p.command));
        EXPECT_EQ(head(sent[p.command - 1]), head(clean[p.command - 1]));
        EXPECT_EQ(OtherValues(), std::vector<std::string>{});
        ExpectViewsShowTheChip();
        if (!LosesTheAnswer(fault, clean[p.command - 1])) {
          // A poll cut by its last byte gives the ten samples before it, and the
          // capture goes on: eight polls bring 87 samples, 74 of them kept.
          EXPECT_EQ(prog->G.SampleCount, 8 * 11 - 1 - 13);
          EXPECT_EQ(prog->MainPanel->StatusBar1->Text(2), "Read Compelete");
          EXPECT_EQ(prog->MainPanel->StatusBar1->Text(0), "USB On Line");
          continue;
        }
        EXPECT_EQ(sent.size(), static_cast<size_t>(p.command));
        EXPECT_EQ(prog->G.SampleCount, p.kept);
        EXPECT_EQ(prog->MainPanel->StatusBar1->Text(2), "Read Error !!!!!");
        EXPECT_EQ(prog->MainPanel->StatusBar1->Text(0), "USB not Connect !!!");
        EXPECT_TRUE(w->CatchADC->isEnabled());
      }
  }
}

// Every other capture of the window, and the switched channel test's run, end with
// the views on the shadow, on either kind of board.
TEST_F(CaptureFaults, EveryCaptureEndsWithTheViewsOnTheShadow) {
  const struct {
    const char* what;
    std::function<void()> run;
    bool conversions = false;
  } captures[] = {
      {"I/Q capture",
       [&] {
         w->ChangeADI->setChecked(true);
         ASSERT_TRUE(prog->Mx_UP->WriteReg(13, 0x81, 0));
         w->CatchADC->click();
         EXPECT_EQ(prog->G.IQSampleCount, 64);
         w->ChangeADI->setChecked(false);
       },
       true},
      {"temperature capture",
       [&] {
         w->BFlashRD->click();
         EXPECT_GE(prog->G.SampleCount, 64);
       }},
      {"interleaved capture",
       [&] {
         w->BADC->click();
         EXPECT_GE(prog->G.SampleCount, 64);
       }},
      {"switched channel test",
       [&] {
         Click("MCALW");
         prog->WeightCAL->SwitCh[0]->setChecked(true);
         prog->WeightCAL->TestBegin->click();
         EXPECT_EQ(prog->MainPanel->StatusBar1->Text(2), "Test OK");
       }},
  };
  for (SimBoard::Kind kind : BoardKinds) {
    UseBoard(kind);
    for (const auto& c : captures) {
      SCOPED_TRACE(testing::Message() << KindName(kind) << ", " << c.what);
      Connect();
      c.run();
      ExpectViewsShowTheChip(c.conversions);
    }
  }
}

}  // namespace
