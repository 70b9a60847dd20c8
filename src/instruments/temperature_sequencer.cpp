/*
 * Turns the temperature test's entries into a step grid and runs a chamber through those steps,
 * with no widget code of its own. LimitStepCount and FillStepGrid turn the count, start and
 * interval fields into grid rows. ChamberTenths, ProcessTenths and InBand convert values between
 * the grid, the chamber's words and the approach band. RunChamberSteps works through a
 * ChamberRunHost, which does all chamber traffic, measuring and display. For each step the run
 * loads the set point, then ApproachAndSoak waits until the chamber has stayed in the band for the
 * soak time, then the host measures. The host's step counter is the only cursor through the steps.
 */
#include "instruments/temperature_sequencer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "common/figure_text.h"
#include "common/errors.h"
#include "common/instrument_ports.h"
#include "common/number_text.h"
#include "common/waits.h"
#include "instruments/step_tables.h"
#include "instruments/temperature_files.h"
#include "instruments/temperature_measure.h"
#include "platform/clock.h"

namespace {
// Every wait in this file is Delay(clock, kSecond), so each poll of the chamber is one second
// apart.
constexpr double kSecond = 1.0 / 86400.0;  // one second as a day fraction
// Half-width of the approach band in tenths of a degree: 15 tenths is 1.5 degrees.
constexpr int kBandTenths = 15;
constexpr int64_t kUsPerMinute = 60'000'000;
}  // namespace

// ---- step grid ----

int LimitStepCount(int count, double start, double step, bool& rewrite) {
  // A count field that reads 0 or below still gives one step, so the grid is never empty before
  // the limit rule applies.
  if (count <= 0) count = 1;
  rewrite = false;
  // over(c) is the temperature c intervals after `start`, which is step c+1, compared with the
  // limit.
  auto over = [&](double c) { return start + c * step > StepTemperatureLimit; };
  if (over(count + 1.0)) {
    rewrite = true;
    if (step > 0) {
      // Lowering one by one from a count at which the last step is still above the
      // limit gives the same count, without counting down from a huge entry.
      const double high = std::floor((StepTemperatureLimit - start) / step) + 3;
      if (high < count) count = high > 0 ? static_cast<int>(high) : 0;
    } else if (over(count - 1.0)) {
      count = 0;  // with a step of 0 or below, fewer steps never end lower
    }
    while (count > 0 && over(count - 1.0)) --count;
  }
  // The grid and the result tables hold at most MaxTempSteps rows, so a longer count is cut and
  // the field is rewritten.
  if (count > MaxTempSteps) {
    count = MaxTempSteps;
    rewrite = true;
  }
  return count;
}

void TitleStepGrid(TextGrid& steps) {
  // Column 0 is a narrow step-number column. Columns 1 to 4 hold temperature, humidity and the two
  // slopes, in the order LoadTemp sends them to the chamber.
  steps.SetColCount(5);
  steps.SetColWidth(0, 20);
  for (int c = 1; c <= 4; ++c) steps.SetColWidth(c, 50);
  const char* titles[] = {"溫度", "濕度", "溫度斜率", "濕度斜率"};
  for (int c = 1; c <= 4; ++c) steps.SetCell(c, 0, QString::fromUtf8(titles[c - 1]));
}

void FillStepGrid(TextGrid& steps, TextGrid& results, int count, double start, double step) {
  // Row 0 keeps the titles, so a grid of `count` steps has count + 1 rows. The result grid gets
  // the same row count so that step s sits on row s in both.
  steps.SetRowCount(count + 1);
  results.SetRowCount(count + 1);
  for (int s = 1; s <= count; ++s) {
    steps.SetCell(0, s, QString::number(s));
    // Step s lies (s - 1) intervals from the start. With -40 and 10, five steps give -40, -30,
    // -20, -10 and 0.
    steps.SetCell(1, s, FormatF(start + (s - 1) * step));
    steps.SetCell(2, s, FormatF(0));
    steps.SetCell(3, s, FormatF(0));
    steps.SetCell(4, s, FormatF(5));
    results.SetCell(0, s, QString::number(s));
  }
}

// ---- chamber values ----

int ChamberTenths(const QString& cell) {
  // Rounding is downward, not toward zero: "-40.5" gives -41 and so -410 tenths.
  const double whole = std::floor(RealOrRaise(cell));
  // The range check keeps the multiplication by 10 from overflowing an int. A value whose tenths
  // would not fit raises the invalid-operation error instead of wrapping.
  if (whole < INT_MIN / 10 || whole > INT_MAX / 10) throw EMathError(kFloatInvalid);
  return static_cast<int>(whole) * 10;
}

// The chamber's word is read as a 16-bit signed value. Example: 0xFE70 is 65136, and 65136 - 65536
// gives -400 tenths, that is -40.0 degrees.
int ProcessTenths(uint16_t word) { return word > 0x8000 ? static_cast<int>(word) - 65536 : word; }

// Example: a reading of -395 against a target of -400 differs by 5 and is in the band. A
// difference of exactly 15 is outside it.
bool InBand(int pvTenths, double targetTenths) { return std::fabs(pvTenths - targetTenths) < kBandTenths; }

QString ElapsedText(int64_t elapsedUs) {
  // A negative elapsed time shows as 0:00:00. Example: 323,000,000 µs is 323 s, shown as
  // "0:05:23". Hours wrap at 24.
  const int64_t seconds = elapsedUs > 0 ? elapsedUs / 1'000'000 : 0;
  const int h = static_cast<int>((seconds / 3600) % 24);
  const int m = static_cast<int>((seconds / 60) % 60);
  const int s = static_cast<int>(seconds % 60);
  return QString("%1:%2:%3").arg(h).arg(m, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'));
}

bool TwoTries(Clock& clock, const std::function<bool()>& attempt) {
  // Returns at the first success, so at most two attempts and one wait are made.
  if (attempt()) return true;
  Delay(clock, kSecond);
  return attempt();
}

// ---- the instruments a run needs ----

QStringList InstrumentsNotOpen(const InstrumentPorts& ports, const StepInputs& in, int choice, bool chamberSteps) {
  // A mode in use whose row of the grid enables a command, as the measurement reads it.
  auto commands = [&in](const TextGrid* g) {
    // A mode counts when column 1 of its row, read as hexadecimal, is non-zero. Only rows 1 to
    // in.ModeCount are checked, so rows beyond the modes in use never require an instrument.
    for (int m = 1; m <= in.ModeCount; ++m)
      if (HexStrToInt(g->Cell(1, m)) != 0) return true;
    return false;
  };
  // One connected meter port is enough; which one is not checked.
  const bool meterOpen = std::any_of(std::begin(ports.BryMenPorts), std::end(ports.BryMenPorts),
                                     [](const DevcRS232& p) { return p.Connected != 0; });
  QStringList missing;
  if (chamberSteps && !ports.ChamberPort.Connected) missing << "Chamber";
  if (!ports.FlukePort.Connected && commands(in.Calibrator)) missing << "Fluke";
  if (!ports.PowerPort.Connected && commands(in.Power)) missing << "Power Supply";
  if (ReadsMeters(choice) && !meterOpen) missing << "BryMen meter";
  return missing;
}

// ---- the run ----

namespace {

enum class StepEnd { Soaked, ReadFailed, Stopped, TimedOut };

// Approach and soak of one step until the soak time has passed in the band.
StepEnd ApproachAndSoak(ChamberRunHost& host, Clock& clock, const ChamberRunSettings& set, int step) {
  // Both limits are in microseconds of the steady clock. With SoakMinutes 20 and the default 360,
  // a step may take 380 minutes from its first approach.
  const int64_t soakUs = static_cast<int64_t>(set.SoakMinutes) * kUsPerMinute;
  const int64_t limitUs = static_cast<int64_t>(set.ApproachLimitMinutes) * kUsPerMinute + soakUs;
  // Taken once per step, so time lost when the chamber leaves the band during a soak still counts
  // toward the limit.
  const int64_t stepStart = clock.SteadyUs();
  int pv = 0;
  for (;;) {
    host.Entered(RunState::Approach);
    double target = 0;
    for (;;) {
      host.ProcessMessages();
      if (host.Abandoned()) return StepEnd::Stopped;
      if (!host.ReadTemp(pv)) return StepEnd::ReadFailed;
      host.ShowTemperature(pv);
      // The target is read again every round, so an edit to the step's grid cell during the
      // approach moves the band.
      target = host.TargetTenths(step);
      if (InBand(pv, target)) break;
      if (!host.IsRunning()) return StepEnd::Stopped;
      // A chamber that never settles must not keep the run waiting for ever.
      if (clock.SteadyUs() - stepStart > limitUs) return StepEnd::TimedOut;
      Delay(clock, kSecond);
    }
    host.Entered(RunState::Soak);
    const int64_t t0 = clock.SteadyUs();
    bool left = false;
    for (;;) {
      // The soak waits before reading, so the first reading in the soak comes one second after the
      // approach ended. The target fixed at the end of the approach stays in use for the whole
      // soak.
      Delay(clock, kSecond);
      if (!host.ReadTemp(pv)) return StepEnd::ReadFailed;
      if (!InBand(pv, target)) {
        left = true;  // back to the approach; the next soak starts from zero
        break;
      }
      host.ProcessMessages();
      if (!host.IsRunning()) return StepEnd::Stopped;
      host.ShowTemperature(pv);
      const int64_t elapsed = clock.SteadyUs() - t0;
      host.ShowSoak(elapsed);
      // The soak ends only when the elapsed time exceeds the soak time. A soak time of 0 therefore
      // still needs one in-band reading after the wait.
      if (elapsed > soakUs) break;
    }
    if (!left) return StepEnd::Soaked;
  }
}

}  // namespace

RunOutcome RunChamberSteps(ChamberRunHost& host, Clock& clock, const ChamberRunSettings& set) {
  host.Entered(RunState::Starting);
  // The first set point goes out before the run command. If it fails, nothing has been started and
  // no result stream exists.
  if (!host.LoadTemp(host.CurrentStep())) return RunOutcome::SetPointFailed;
  if (!TwoTries(clock, [&] { return host.ChamberRun(); })) {
    host.RunCommandFailed();
    return RunOutcome::RunCommandFailed;
  }
  // Streams are created only after the chamber accepted the run command, so every outcome from
  // here on reaches CloseStreams unless an exception escapes.
  host.CreateStreams();
  RunOutcome outcome = RunOutcome::Completed;
  // MeasureStep advances CurrentStep, which is what moves this loop on to the next step.
  while (host.IsRunning() && host.CurrentStep() <= set.TempCount) {
    const int step = host.CurrentStep();
    const StepEnd end = ApproachAndSoak(host, clock, set, step);
    if (end != StepEnd::Soaked) {
      outcome = end == StepEnd::ReadFailed ? RunOutcome::ReadFailed
                : end == StepEnd::Stopped  ? RunOutcome::Stopped
                                           : RunOutcome::ApproachTimedOut;
      break;
    }
    host.Entered(RunState::Measuring);
    host.MeasureStep();
    if (host.Abandoned()) break;  // no set point for a step the run will not reach
    // After the last step there is no next set point to load, so the loop ends through its
    // condition with the outcome still Completed.
    if (host.CurrentStep() <= set.TempCount && !host.LoadTemp(host.CurrentStep())) {
      outcome = RunOutcome::NextSetPointFailed;
      break;
    }
  }
  // A run whose Running flag went false between steps, or during a measurement, reports Stopped
  // instead of Completed.
  if (outcome == RunOutcome::Completed && !host.IsRunning()) outcome = RunOutcome::Stopped;
  host.Entered(RunState::Closing);
  host.CloseStreams();
  return outcome;
}
