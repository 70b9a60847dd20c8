#pragma once
// The register API and the link watchdog. One hidden object owns them: every
// register change goes through WriteReg (write, read back, store, refresh), and a
// 10 ms timer keeps the link verified and paces the live chart of a capture.
// The link layer knows no window: the shell fills the refresh chains and hooks.

#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>

#include "common/handler_guard.h"
#include "link/board_commands.h"
#include "link/refresh_views.h"

class QTimer;

class TMx_UP : public QObject, public BoardCommands, public ErrorShow {
  Q_OBJECT
public:
  TMx_UP(Globals& g, UsbTransport& t, Clock& clock, QObject* parent = nullptr);
  ~TMx_UP() override;

  QString Caption() const { return QStringLiteral("uP Center"); }
  void FormCreate();

  // Register API.
  uint8_t GetReg(int address, int channel) const;
  // A shadow-only store (a file loaded into the views): the cell no longer holds the
  // chip's value as far as the program knows, so a field write reads it first.
  void SetRegShadow(int address, uint8_t value, int channel);
  // Stores a value read from the chip, without refresh (the bulk reads).
  void StoreRead(int address, uint8_t value, int channel);
  // Who makes a write: the user through a control (the panels, the register and
  // memory views, the keypad, the generator's selectors), or a job as its own step.
  enum class Writer { Hand, Job };
  // Writes one byte into the cell its address names and reads it back there (the
  // rule of PutCell: a RAM byte with its own bank selected and 7Fh put back; an
  // address that names no chip cell in the shadow only). A packet that did not go out
  // changes nothing. The windows refresh after every write, one that did not go out
  // included, so every control shows the shadow. True when every packet came through
  // (or the shadow alone took it). A write that found no board open says so in status
  // panel 0, as LinkOpenOrTell. A hand write whose packet went out counts in HandWrites.
  bool WriteReg(int address, uint8_t value, int channel, Writer writer = Writer::Hand);
  // WriteReg of an 8-bit chip address as the chip reads it (PutChipByte's rule): a RAM
  // byte goes to the bank 7Fh selects, without a bank switch.
  bool WriteChipReg(uint8_t address, uint8_t value, int channel, Writer writer = Writer::Hand);
  // WriteReg of a field: the bits of `field` take `bits`, the others the chip's value
  // (PutBits: a cell not read on this link is read first). The windows refresh after
  // it, one that did not go out included. True when every exchange came through.
  bool WriteField(int address, uint8_t field, uint8_t bits, int channel, Writer writer = Writer::Hand);
  // The hand writes that reached a chip cell since start-up (their packet went out).
  // A job that shows or saves figures notes the count as a measurement starts and
  // compares it as the measurement ends: a count that moved means the chip's set-up
  // changed under the measurement, which then gives no figure.
  uint64_t HandWrites() const { return handWrites_; }
  void UpdateReg(int address, uint8_t value, int channel);
  void UpdateRegADC(int address, uint8_t value, int channel);
  // Reads a run of result registers, the fields in address order from the first one's,
  // in one transfer. Only a reply with the status FAh is stored: each defined field's
  // byte by UpdateReg (a field the chip definition never named would put its byte into
  // register 0's shadow). Nothing is read when the first field is not defined.
  void ReadResultFields(std::initializer_list<const TRegField*> fields, int channel);
  bool TriggerTS();
  // A control's command that needs the board: true when channel 0's board is open,
  // else status panel 0 says "<what> Fail: the board is not connected; ..." and the
  // command sends nothing.
  bool LinkOpenOrTell(const QString& what);

  // Refreshes every register-driven window, the refresh chain UpdateReg runs after
  // storing.
  void RunRefreshChain();

  // Watchdog and connection.
  void Timer1Timer();
  bool CheckConnection();
  void USBConnect();
  void Disconnect();

  QTimer* Timer1 = nullptr;

  // Filled by the program at start-up: refreshes the named windows from the shadow,
  // in the refresh chain's order (RefreshChainViews after UpdateReg, AdcChainViews
  // after UpdateRegADC).
  std::function<void(RefreshViews views)> RefreshWindows;
  std::function<void(int panel, const QString& text)> ShowStatus;
  std::function<void()> USBClient;   // after a successful user connect
  std::function<void()> LiveChart;   // redraw of the analysis chart during a capture
  // Shows an error the watchdog's tick raised (the connect hook, the live chart).
  std::function<void(const QString& text)> ErrorBox;
  void ShowError(const QString& text) const override;

  static constexpr uint32_t IdleCheckTicks = 1000;
  static constexpr uint32_t ChartRedrawTicks = 25;

private:
  void Status(const QString& text);
  // The end of a single write of `address`: a hand write that went out counts, one
  // that found no board open says so in status panel 0, and the windows refresh. True
  // when every exchange came through.
  bool Written(int address, CellWrite w, bool linkOpen, Writer writer);

  uint64_t handWrites_ = 0;
};

// The hidden window that creates the register lists at start-up.
class TMx_BASE : public QObject {
  Q_OBJECT
public:
  explicit TMx_BASE(Globals& g, QObject* parent = nullptr) : QObject(parent), g_(g) {}
  void FormCreate();

private:
  Globals& g_;
};
