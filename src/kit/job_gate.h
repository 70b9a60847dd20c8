#pragma once
// One job at a time across the program. A job that writes the chip, reads its stream
// or rewrites what a running job reads is started here, and holds the gate until it
// ends: a start while another job runs is refused before anything of it happens, and
// the user is told which job runs. A job leaves the way its Stop button asks it to
// stop, so the program's close reaches whichever job runs.

#include <QString>
#include <functional>

class JobGate {
public:
  // The running job's hold: the job ends when its hold is released or destroyed, on
  // every way out of the job's scope, errors included. An empty hold is a refusal.
  class Hold {
  public:
    Hold() = default;
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { Release(); }

    // True while it holds the gate.
    explicit operator bool() const { return gate_ != nullptr; }
    // Ends the job now.
    void Release();

  private:
    friend class JobGate;
    Hold(JobGate* gate, unsigned serial) : gate_(gate), serial_(serial) {}
    JobGate* gate_ = nullptr;
    unsigned serial_ = 0;
  };

  JobGate() = default;
  JobGate(const JobGate&) = delete;
  JobGate& operator=(const JobGate&) = delete;

  // Starts the job `name` of the window `owner` unless a job runs: then the user is
  // told (Refused) and the hold returned is empty. `stop` asks the job to stop as its
  // Stop button does; a job without one ends by itself.
  [[nodiscard]] Hold Start(const void* owner, const QString& name, std::function<void()> stop = {});

  bool Idle() const { return serial_ == 0; }
  // A job of this window runs (its own buttons stop it).
  bool RunsFor(const void* owner) const { return !Idle() && owner_ == owner; }
  // The running job's name; empty when none runs.
  QString RunningName() const { return name_; }
  // Asks the running job to stop, as its Stop button would. Nothing when no job runs
  // or the running one ends by itself.
  void StopRunning();

  // What the user is told when a start is refused.
  static QString RefusalText(const QString& running, bool stoppable);
  // Shows a refusal; the program fills it.
  std::function<void(const QString& text)> Refused;

private:
  void End(unsigned serial);

  unsigned serial_ = 0;  // the running job's, 0 when none runs
  unsigned lastSerial_ = 0;
  const void* owner_ = nullptr;
  QString name_;
  std::function<void()> stop_;
};
