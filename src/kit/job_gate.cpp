/*
 * Lets only one job run at a time. Start stamps each job with a new serial and returns a Hold that
 * carries it. The gate stays busy until the hold with that serial is released. A moved-from hold
 * carries no gate, so releasing it does nothing.
 */
#include "kit/job_gate.h"

#include <utility>

JobGate::Hold::Hold(Hold&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)), serial_(std::exchange(other.serial_, 0)) {}

JobGate::Hold& JobGate::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    // The job this hold owned ends before the hold takes over the other one, so assigning a new
    // hold to a busy one ends the old job.
    Release();
    gate_ = std::exchange(other.gate_, nullptr);
    serial_ = std::exchange(other.serial_, 0);
  }
  return *this;
}

void JobGate::Hold::Release() {
  if (JobGate* g = std::exchange(gate_, nullptr)) g->End(serial_);
}

JobGate::Hold JobGate::Start(const void* owner, const QString& name, std::function<void()> stop) {
  if (!Idle()) {
    // The refusal names the running job and says whether it can be stopped or must be waited for.
    if (Refused) Refused(RefusalText(name_, static_cast<bool>(stop_)));
    return {};
  }
  serial_ = ++lastSerial_;
  if (serial_ == 0) serial_ = ++lastSerial_;  // 0 means no job
  owner_ = owner;
  name_ = name;
  stop_ = std::move(stop);
  return Hold(this, serial_);
}

void JobGate::StopRunning() {
  // The stop may end the job at once (a timer's job), which clears what it left here.
  if (std::function<void()> stop = stop_) stop();
}

QString JobGate::RefusalText(const QString& running, bool stoppable) {
  return running + (stoppable ? QStringLiteral(" is running: stop it first")
                              : QStringLiteral(" is running: wait for it to end"));
}

void JobGate::End(unsigned serial) {
  // A serial that no longer matches comes from a hold whose job has already ended, so it leaves
  // any newer job running.
  if (serial != serial_) return;
  serial_ = 0;
  owner_ = nullptr;
  name_.clear();
  stop_ = nullptr;
}
