/*
 * Implements the register API and link watchdog on top of BoardCommands. WriteReg, WriteChipReg
 * and WriteField send through PutCell or PutBits, then Written counts hand writes, reports a
 * closed board and runs the refresh chain. Shadow stores go through SetRegShadow, which makes
 * channel 0's cell no longer count as taken from the chip; StoreRead then marks it taken again. A
 * 10 ms timer checks a USB link every 1000 ticks and redraws the live chart every 26 ticks while a
 * capture runs. The shell fills the hooks, and each is called only when set.
 */
#include "link/mx_up.h"

#include <QTimer>
#include <algorithm>

#include "common/handler_guard.h"
#include "common/waits.h"
#include "link/register_files.h"

namespace {
const QString kOnLine = QStringLiteral("USB On Line");
const QString kNotConnected = QStringLiteral("USB not Connect !!!");
}  // namespace

TMx_UP::TMx_UP(Globals& g, UsbTransport& t, Clock& clock, QObject* parent)
    : QObject(parent), BoardCommands(g, t, clock) {
  setObjectName("Mx_UP");
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(10);
  connect(Timer1, &QTimer::timeout, this, GuardedSlot(*this, this, &TMx_UP::Timer1Timer));
  // A failed transfer has closed the board: status panel 0 says so at once, not only
  // at the watchdog's next check.
  t_.LinkLost = [this] { Status(kNotConnected); };
}

// The transport outlives this object, so its link-lost hook must not call into a destroyed one.
TMx_UP::~TMx_UP() { t_.LinkLost = nullptr; }

void TMx_UP::FormCreate() { Timer1->start(); }

void TMx_UP::ShowError(const QString& text) const {
  if (ErrorBox) ErrorBox(text);
  else qWarning("%s", qUtf8Printable(text));
}

void TMx_UP::Status(const QString& text) {
  if (ShowStatus) ShowStatus(0, text);
}

uint8_t TMx_UP::GetReg(int address, int channel) const {
  if (channel < 0 || channel > 2 || address < 0 || address >= RegShadowSize) return 0;
  return g_.Channels[channel].RegShadow[address];
}

void TMx_UP::SetRegShadow(int address, uint8_t value, int channel) {
  if (channel < 0 || channel > 2 || address < 0 || address >= RegShadowSize) return;
  g_.Channels[channel].RegShadow[address] = value;
  // Only channel 0's cells track whether they hold the chip's value.
  if (channel == 0) ForgetCell(address);
}

void TMx_UP::StoreRead(int address, uint8_t value, int channel) {
  SetRegShadow(address, value, channel);
  // SetRegShadow has just forgotten the cell, so the mark must come after it.
  if (channel == 0) MarkFromChip(address);
}

bool TMx_UP::WriteReg(int address, uint8_t value, int channel, Writer writer) {
  // Taken before the write because a failed transfer can close the board; "not connected" is then
  // reported only if the board was already closed.
  const bool linkOpen = Connected();
  return Written(address, PutCell(address, value, channel, true), linkOpen, writer);
}

bool TMx_UP::WriteChipReg(uint8_t address, uint8_t value, int channel, Writer writer) {
  return WriteReg(ChipCellOf(address), value, channel, writer);
}

bool TMx_UP::WriteField(int address, uint8_t field, uint8_t bits, int channel, Writer writer) {
  const bool linkOpen = Connected();
  return Written(address, PutBits(address, field, bits, channel, true), linkOpen, writer);
}

bool TMx_UP::Written(int address, CellWrite w, bool linkOpen, Writer writer) {
  // Unconfirmed and NotPutBack count too, since their byte reached the chip.
  if (writer == Writer::Hand && w != CellWrite::NotSent && CellAt(address) != Cell::None) ++handWrites_;
  if (w == CellWrite::NotSent && !linkOpen) Status(NotConnectedText(QStringLiteral("Write")));
  // Also after a write that did not go out: a control that showed its new value before
  // the write shows the shadow, what the chip holds, again at once.
  RunRefreshChain();
  // Unconfirmed and NotPutBack return false even though the chip took the byte.
  return w == CellWrite::Done;
}

bool TMx_UP::LinkOpenOrTell(const QString& what) {
  if (Connected()) return true;
  Status(NotConnectedText(what));
  return false;
}

void TMx_UP::RunRefreshChain() {
  if (RefreshWindows) RefreshWindows(RefreshChainViews);
}

void TMx_UP::UpdateReg(int address, uint8_t value, int channel) {
  StoreRead(address, value, channel);
  RunRefreshChain();
}

void TMx_UP::UpdateRegADC(int address, uint8_t value, int channel) {
  StoreRead(address, value, channel);
  if (RefreshWindows) RefreshWindows(AdcChainViews);
}

void TMx_UP::ReadResultFields(std::initializer_list<const TRegField*> fields, int channel) {
  const TRegField* first = *fields.begin();
  const int n = static_cast<int>(fields.size());
  // Qualified because Status(QString) hides the reply check, which needs FAh in PacketBuf[0] with
  // the data from byte 1.
  if (!first->Defined || !ReadRegs(first->Address, n, channel) || !BoardCommands::Status()) return;
  uint8_t reply[8] = {};
  // At most eight reply bytes are kept; fields past the eighth are skipped below.
  std::copy(g_.PacketBuf + 1, g_.PacketBuf + 1 + std::min(n, 8), reply);
  int k = 0;
  for (const TRegField* f : fields) {
    // k advances for undefined fields too, so each byte stays paired with its field's position.
    if (f->Defined && k < 8) UpdateReg(f->Address, reply[k], channel);
    ++k;
  }
}

bool TMx_UP::TriggerTS() {
  uint16_t a = g_.Fields.TS.Address;
  // SendBits sends from XferBuf at this address, so one outside the buffer is refused.
  if (a >= XferBufSize || !SendBits(a, 0x01)) return false;
  // More than 50 ms.
  Delay(clock_, 50.0 / 86'400'000.0);
  return true;
}

void TMx_UP::Timer1Timer() {
  g_.IdleTicks += 1;
  if (g_.IdleTicks >= IdleCheckTicks) {
    // Other link kinds keep counting, but nothing is reopened for them.
    if (g_.Channels[0].LinkKind == LinkKindUsb) CheckConnection();
    g_.IdleTicks = 0;
  }
  g_.ChartTicks += 1;
  if (g_.ChartTicks > ChartRedrawTicks) {
    if (g_.LiveChartFlag && LiveChart) LiveChart();
    g_.ChartTicks = 0;
  }
}

bool TMx_UP::CheckConnection() {
  Devc& d = g_.Channels[0].Devc;
  if (t_.OpenDevice(d)) {
    Status(kOnLine);
    return true;
  }
  // Closed on failure so the next check opens the device afresh.
  t_.CloseDevice(d);
  Status(kNotConnected);
  return false;
}

void TMx_UP::USBConnect() {
  Devc& d = g_.Channels[0].Devc;
  if (!t_.OpenDevice(d)) {
    Status(kNotConnected);
    return;
  }
  // Only a board whose firmware id checks out is reported on line and handed to USBClient.
  if (t_.CheckFirmwareId(d)) {
    Status(kOnLine);
    if (USBClient) USBClient();
  } else {
    Status(kNotConnected);
  }
}

void TMx_UP::Disconnect() {
  Devc& d = g_.Channels[0].Devc;
  // The firmware word 01h with FFFFh is sent only to a device that is actually open, just before
  // closing it.
  if (HandleValid(d.Handle) && d.Opened == 1) {
    uint16_t w = 0xFFFF;
    t_.FirmwareWord(d, 0x01, w);
    t_.CloseDevice(d);
  }
}

void TMx_BASE::FormCreate() {
  g_.RegBitList = std::make_unique<TCRREGBitPtr>();
  g_.RegByteList = std::make_unique<TCRREGBytePtr>();
  g_.RegWordList = std::make_unique<TCRREGWordPtr>();
}
